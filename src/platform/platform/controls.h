// SPDX-License-Identifier: GPL-3.0-or-later

// Control bases on QWidget with the hooks our controls override: Paint,
// Resize and mouse press/move/release, the OnMouseDown event, position and
// size as Left/Top/Width/Height, a Tag, owner and parent, the opaque style
// and an immediate repaint.
#pragma once

#include "platform/graphics.h"
#include "platform/types.h"

#include <QSize>
#include <QWidget>
#include <cstdint>
#include <functional>

using TObject = QObject;
// The owner of a control; in Qt the parent widget owns its children, so the
// owner is the widget the control is first created under.
using TComponent = QWidget;

// mb: a mouse button; ss: a key or button held during a mouse event.
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift,
                                       std::int32_t X, std::int32_t Y)>;

class TControl : public QWidget {
  public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TComponent* Owner() const { return FOwner; }
    QWidget* Parent() const { return parentWidget(); }
    // Makes the control a child of parent and shows it with it.
    void SetParent(QWidget* parent);

    std::int32_t Left() const { return x(); }
    std::int32_t Top() const { return y(); }
    std::int32_t Width() const { return width(); }
    std::int32_t Height() const { return height(); }
    void SetLeft(std::int32_t value) { SetBounds(value, Top(), Width(), Height()); }
    void SetTop(std::int32_t value) { SetBounds(Left(), value, Width(), Height()); }
    void SetWidth(std::int32_t value) { SetBounds(Left(), Top(), value, Height()); }
    void SetHeight(std::int32_t value) { SetBounds(Left(), Top(), Width(), value); }
    void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    TRect ClientRect() const { return TRect{0, 0, Width(), Height()}; }

    std::intptr_t Tag() const { return FTag; }
    void SetTag(std::intptr_t value) { FTag = value; }

    const TMouseEvent& OnMouseDown() const { return FOnMouseDown; }
    void SetOnMouseDown(TMouseEvent handler) { FOnMouseDown = std::move(handler); }

    // Paints the control now, before returning; nothing while it is not visible.
    void Repaint() { repaint(); }

  protected:
    // The canvas of the control; bound to the screen only inside Paint.
    TCanvas& Canvas() { return FCanvas; }
    // The opaque style: Paint covers every pixel, so nothing is erased first
    // and the parent's painting leaves the control's area out.
    void SetOpaque(bool opaque) { setAttribute(Qt::WA_OpaquePaintEvent, opaque); }

    virtual void Paint() {}
    // Called after every change of the control's size.
    virtual void Resize() {}
    // Left, right and middle presses; the second press of a double click
    // arrives here too, with ssDouble. The base fires OnMouseDown.
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y);
    virtual void MouseMove(TShiftState Shift, std::int32_t X, std::int32_t Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y);
    // The device pixel ratio may have changed: the control was shown, or its
    // window moved to another screen.
    virtual void DevicePixelRatioChanged() {}

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void NotifyResize();
    void DeliverPress(QMouseEvent* event, bool isDouble);
    TControl* Captor(QMouseEvent* event, QPoint& pos);

    TComponent* FOwner = nullptr;
    std::intptr_t FTag = 0;
    TMouseEvent FOnMouseDown;
    TCanvas FCanvas;
    QSize FNotifiedSize;
};

// A control that draws inside its parent (Qt's child widgets are windowless).
class TGraphicControl : public TControl {
  public:
    explicit TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}
};

// A control that hosts child controls and paints its own surface.
class TCustomControl : public TControl {
  public:
    explicit TCustomControl(TComponent* AOwner) : TControl(AOwner) {}
};
