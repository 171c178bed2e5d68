// SPDX-License-Identifier: GPL-3.0-or-later
// Input as a screen reader makes it, kept to what the player meant: one act
// for the clicks and press of one gesture, no action behind a modal box, the
// keypad left to the screen reader, and keys on X11 paced as a finger types
// them; and a line for input the game ignores.
#include "AccessibleLayer.h"

#include <QAbstractNativeEventFilter>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <xcb/xcb.h>

namespace a11y {
namespace {

// An accessible action within this long after a left press on the same
// control belongs to that press's gesture.
constexpr qint64 kGestureMs = 800;
// A click the window system holds down no longer than this was made by a
// program (a person's finger holds a button tens of milliseconds); another
// such click on the same control starting within kRepeatMs of its release
// is the same gesture repeated. Orca clicks again as soon as it has judged
// its click failed, which on a busy machine takes it tens of milliseconds
// (a sanitizer build under a full test run: past 40 ms); no one presses the
// screen reader's click key twice on one control within a quarter second.
constexpr qulonglong kSynthesizedHoldMs = 2;
constexpr qulonglong kRepeatMs = 250;

// Whether the last left press was a whole click made by a program.
bool ProgramClick() {
    const TLastPress& last = Layer().lastPress;
    return last.released && last.releaseStamp - last.pressStamp <= kSynthesizedHoldMs;
}

// The keypad without Num Lock is the screen reader's: Orca reviews the
// screen with it (KP_Up reads the current line, KP_Insert is its modifier).
// Qt's AT-SPI bridge hands every key to the screen reader first and waits a
// fixed 100 ms for it to claim the key; a busy screen reader (Orca building
// its review) answers later, and Qt then gives the key to the window as
// well. A keypad arrow would then move the level choice. While assistive
// technology listens, such keys do nothing in the game; keypad digits (Num
// Lock on) and every other key are left alone.
class TKeypadGuard : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease &&
            type != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & Qt::KeypadModifier) || !QAccessible::isActive()) return false;
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Clear:
        case Qt::Key_Insert:
        case Qt::Key_Delete:
            return true;
        default:
            return false;
        }
    }
};

// Watches the input of windows that hold a board, for a screen reader:
// - a left press on the control the last one pressed, when both clicks were
//   made by a program (held down at most kSynthesizedHoldMs) and the second
//   starts within kRepeatMs of the first's release, is dropped with its
//   release. Orca clicks again so when it judged its first click failed.
//   Only while a screen reader listens; a person's clicks are held far longer.
// - input the game ignores (a press on a given, on the board with no game,
//   a digit with nothing selected or no game) gets a line saying so;
// - the window's activation names the board and says whether a game is on.
// It never takes other input, and changes nothing on the screen.
class TInputWatcher : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return Pressed(watched, static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
            return Released(watched, static_cast<QMouseEvent*>(event));
        case QEvent::KeyPress:
            Typed(watched, static_cast<QKeyEvent*>(event));
            return false;
        case QEvent::WindowActivate:
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
                if (TSudokuPuzzle* board = BoardIn(static_cast<QWidget*>(watched)))
                    SayLater(board, BoardIntroduction(*board), TSay::AsFocus);
            return false;
        default:
            return false;
        }
    }

  private:
    bool Pressed(QObject* watched, QMouseEvent* event) {
        TLayerState& layer = Layer();
        if (layer.ownPress || !watched->isWidgetType() || event->button() != Qt::LeftButton)
            return false;
        TLastPress& last = layer.lastPress;
        auto* w = static_cast<QWidget*>(watched);
        const qulonglong stamp = event->timestamp();
        if (ScreenReaderListens() && last.widget == w && ProgramClick() &&
            stamp >= last.releaseStamp && stamp - last.releaseStamp <= kRepeatMs) {
            layer.droppedPress = w;
            return true;
        }
        last.widget = w;
        last.since.start();
        last.pressStamp = stamp;
        last.released = false;
        if (auto* cell = dynamic_cast<TSudokuCell*>(w))
            if (auto* board = dynamic_cast<TSudokuPuzzle*>(cell->parentWidget())) {
                const QPoint at = event->position().toPoint();
                if (PtInRect(cell->MarkRect(0), TPoint{at.x(), at.y()})) layer.clearing = cell;
                SayLater(board, IgnoredPressText(*cell, at.x(), at.y()), TSay::InPlace);
            }
        return false;
    }

    bool Released(QObject* watched, QMouseEvent* event) {
        TLayerState& layer = Layer();
        if (layer.ownPress || event->button() != Qt::LeftButton) return false;
        if (layer.droppedPress && layer.droppedPress == watched) {
            layer.droppedPress = nullptr;
            return true;
        }
        TLastPress& last = layer.lastPress;
        if (last.widget == watched && !last.released) {
            last.released = true;
            last.releaseStamp = event->timestamp();
        }
        return false;
    }

    // As the window takes a digit: once, at the key's first receiver, and
    // not with Control, Alt or the logo key.
    void Typed(QObject* watched, QKeyEvent* key) {
        if (!watched->isWidgetType() || !ScreenReaderListens()) return;
        auto* w = static_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        if (focus ? w != focus : !w->isWindow()) return;
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return;
        const QString text = key->text();
        if (text.size() != 1 || text[0] < u'0' || text[0] > u'9') return;
        if (TSudokuPuzzle* board = BoardIn(w->window()))
            SayLater(board, IgnoredDigitText(*board), TSay::InPlace);
    }
};

// Keys on X11 as a finger types them, for a screen reader: a key's release
// reaches the game no sooner than kMinHoldMs after its press.
//
// Qt hands each key press and release to the screen reader (through the
// accessibility registry) as soon as it reads them, without waiting for the
// answer to the one before. Tapped fast (xdotool key: a release a few ms after
// its press), a release then reaches the registry right behind its press.
// The registry waits for the screen reader to answer the release while Orca
// 43, acting on the press, waits for the registry to make its click (a
// release reaching the registry first blocks both until the registry gives
// up, 3 s later); Orca then finds the pointer not yet moved, judges its click
// failed, and clicks again and presses the control's action. Held keys never
// meet this: the click is made before the release comes.
//
// So while assistive technology listens, a release that comes too soon after
// its press is held back, and every key event behind it with it, in order;
// each goes back to the window through the X server once it is due, as the
// same event. Nothing else sees a difference: the game acts on presses.
class TKeyPacer : public QAbstractNativeEventFilter {
  public:
    TKeyPacer() {
        FTimer.setSingleShot(true);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Release(); });
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t kind = event->response_type & 0x7f;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        // One of ours coming back, or another program's: as it is.
        if (event->response_type & 0x80) {
            if (!FSent.empty() && FSent.front().detail == key->detail &&
                FSent.front().time == key->time && (FSent.front().response_type & 0x7f) == kind) {
                FSent.pop_front();
                if (FSent.empty()) {
                    FTimer.stop();
                    Schedule();
                }
            }
            return false;
        }
        if (Idle() && !QAccessible::isActive()) return false;
        if (FSent.empty() && FHeld.empty()) {
            if (kind == XCB_KEY_PRESS) {
                FPressedAt[key->detail] = Clock::now();
                return false;
            }
            if (!Early(*key)) return false;
        }
        FHeld.push_back(*key);
        Schedule();
        return true;
    }

  private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kMinHoldMs{100};
    static constexpr std::chrono::milliseconds kBackMs{200};

    bool Early(const xcb_key_press_event_t& release) const {
        const auto pressed = FPressedAt.find(release.detail);
        return pressed != FPressedAt.end() && Clock::now() < pressed->second + kMinHoldMs;
    }

    // Nothing held back and nothing on its way back from the X server. A key
    // that comes while ours are on their way waits behind them: the server
    // may hand it over first.
    bool Idle() const { return FHeld.empty() && FSent.empty(); }

    // Ours should come back at once; one that never does (its window gone)
    // holds nothing up for long.
    bool Awaiting() {
        if (!FSent.empty() && Clock::now() >= FSentAt + kBackMs) FSent.clear();
        return !FSent.empty();
    }

    void Schedule() {
        if (FHeld.empty() || FTimer.isActive()) return;
        if (Awaiting()) {
            FTimer.start(kBackMs);
            return;
        }
        const xcb_key_press_event_t& next = FHeld.front();
        auto wait = std::chrono::milliseconds(0);
        if ((next.response_type & 0x7f) == XCB_KEY_RELEASE) {
            const auto pressed = FPressedAt.find(next.detail);
            if (pressed != FPressedAt.end())
                wait = std::max(wait, std::chrono::ceil<std::chrono::milliseconds>(
                                          pressed->second + kMinHoldMs - Clock::now()));
        }
        FTimer.start(wait);
    }

    // Sends the held events that are due back to their windows.
    void Release() {
        auto* x11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (Awaiting()) {
            Schedule();
            return;
        }
        while (!FHeld.empty()) {
            xcb_key_press_event_t key = FHeld.front();
            const bool release = (key.response_type & 0x7f) == XCB_KEY_RELEASE;
            if (release && Early(key)) break;
            FHeld.pop_front();
            if (!release) FPressedAt[key.detail] = Clock::now();
            if (!x11) continue;
            char bytes[32] = {};
            static_assert(sizeof(key) == sizeof(bytes));
            std::memcpy(bytes, &key, sizeof(key));
            xcb_send_event(x11->connection(), false, key.event,
                           release ? XCB_EVENT_MASK_KEY_RELEASE : XCB_EVENT_MASK_KEY_PRESS, bytes);
            FSent.push_back(key);
            FSentAt = Clock::now();
        }
        if (x11) xcb_flush(x11->connection());
        Schedule();
    }

    std::deque<xcb_key_press_event_t> FHeld;
    std::deque<xcb_key_press_event_t> FSent; // on their way back, in order
    Clock::time_point FSentAt;
    std::map<xcb_keycode_t, Clock::time_point> FPressedAt;
    QTimer FTimer;
};

} // namespace

TSudokuPuzzle* BoardIn(QWidget* window) {
    if (!window) return nullptr;
    if (auto* board = dynamic_cast<TSudokuPuzzle*>(window)) return board;
    for (QObject* child : window->children()) {
        if (!child->isWidgetType()) continue;
        if (auto* board = BoardIn(static_cast<QWidget*>(child))) return board;
    }
    return nullptr;
}

bool ActionRefused(QWidget* w) {
    if (QWidget* modal = QApplication::activeModalWidget())
        if (w->window() != modal && !modal->isAncestorOf(w)) return true;
    const TLastPress& last = Layer().lastPress;
    return ScreenReaderListens() && last.widget == w && ProgramClick() &&
           !last.since.hasExpired(kGestureMs);
}

void InstallInputGuards() {
    qApp->installEventFilter(new TKeypadGuard(qApp));
    qApp->installEventFilter(new TInputWatcher(qApp));
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // Kept to the end: Qt still reads events while it closes.
        static TKeyPacer* const pacer = new TKeyPacer;
        qApp->installNativeEventFilter(pacer);
    }
}

} // namespace a11y
