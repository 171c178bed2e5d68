// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/application.h"

#include <QAbstractButton>
#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include <xcb/xcb.h>

namespace {

// Qt's own texts for a Thai locale, where Debian ships no Qt translation:
// the one the game shows, the message box's button.
class TThaiQtTexts : public QTranslator {
  public:
    QString translate(const char* context, const char* sourceText, const char*,
                      int) const override {
        if (qstrcmp(context, "QPlatformTheme") == 0 && qstrcmp(sourceText, "OK") == 0)
            return QStringLiteral("ตกลง");
        return {};
    }
    bool isEmpty() const override { return false; }
};

// What the window manager is asked and tells through the X server, by EWMH.
class TXWindowManager {
  public:
    // The X connection's, or none where the game does not run on X11.
    static std::optional<TXWindowManager> Of(QWidget* window) {
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->connection() || !window->windowHandle()) return std::nullopt;
        return TXWindowManager(x11->connection(), xcb_window_t(window->winId()));
    }

    // A window manager runs: the root names its check window, which names itself.
    bool Running() const {
        const auto check = Property(FRoot, Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
        if (check.size() != 1) return false;
        const auto self = Property(check[0], Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
        return self.size() == 1 && self[0] == check[0];
    }

    // The frame the manager will give the window, asked for before it is
    // mapped; none when the manager does not tell in time (or at all).
    std::optional<QMargins> FrameAhead() const {
        const xcb_atom_t request = Atom("_NET_REQUEST_FRAME_EXTENTS");
        const auto supported = Property(FRoot, Atom("_NET_SUPPORTED"), XCB_ATOM_ATOM);
        if (std::find(supported.begin(), supported.end(), request) == supported.end())
            return std::nullopt;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = FWindow;
        message.type = request;
        xcb_send_event(FConnection, 0, FRoot,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(FConnection);
        // A manager answers within a round trip or two; a loaded one later,
        // and then the window is moved once its frame shows.
        const xcb_atom_t extents = Atom("_NET_FRAME_EXTENTS");
        QElapsedTimer since;
        since.start();
        do {
            const auto e = Property(FWindow, extents, XCB_ATOM_CARDINAL);
            if (e.size() == 4) return QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3]));
            QThread::msleep(1);
        } while (!since.hasExpired(kFrameAheadWaitMs));
        return std::nullopt;
    }

    // The X input focus is on the window.
    bool HasFocus() const {
        xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr);
        const bool focused = reply && reply->focus == FWindow;
        free(reply);
        return focused;
    }

    // A compositing manager draws the screen: a window it is told to show
    // fully transparent is not seen.
    bool Compositing() const {
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            FConnection, xcb_get_selection_owner(FConnection, Atom("_NET_WM_CM_S0")), nullptr);
        const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
        free(reply);
        return owned;
    }

  private:
    TXWindowManager(xcb_connection_t* connection, xcb_window_t window)
        : FConnection(connection), FWindow(window) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        FRoot = tree ? xcb_window_t(tree->root)
                     : xcb_window_t(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root);
        free(tree);
    }

    xcb_atom_t Atom(const char* name) const {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            FConnection, xcb_intern_atom(FConnection, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    }

    // A property's 32-bit values; empty where it is missing or of another type.
    std::vector<uint32_t> Property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            FConnection, xcb_get_property(FConnection, 0, window, name, type, 0, 1024), nullptr);
        std::vector<uint32_t> values;
        if (reply && reply->type == type && reply->format == 32) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        free(reply);
        return values;
    }

    static constexpr qint64 kFrameAheadWaitMs = 500;

    xcb_connection_t* FConnection;
    xcb_window_t FWindow;
    xcb_window_t FRoot = XCB_WINDOW_NONE;
};

// Keeps a top-level window centred on its screen, frame included, on X11.
// Under a window manager the frame exists only once the window is mapped, and
// Qt sends no event when it learns the frame's size: the manager is asked for
// the frame ahead, so that the window is mapped where it ends up, and once
// the frame is there the window is moved once more if it turned out another.
// Without a window manager there is no frame and the client area is centred.
class TScreenCentring : public QObject {
  public:
    explicit TScreenCentring(QWidget* window) : QObject(window), FWindow(window) {
        setObjectName(QStringLiteral("ScreenCentring"));
        window->installEventFilter(this);
        FPoll.setInterval(20);
        connect(&FPoll, &QTimer::timeout, this, [this] {
            const QWindow* handle = FWindow->windowHandle();
            if (Framed()) {
                Centre();
                Finish();
            } else if (FHidden && FSinceShown.hasExpired(kHiddenMs)) {
                Reveal(); // the frame is late: better a move than no window
            } else if (handle && handle->isExposed() && ++FPollsExposed > kPollsExposed) {
                Finish(); // a manager frames a window before it maps it: none came
            } else if (FSinceShown.hasExpired(kFrameWaitMs)) {
                Finish(); // no frame is coming
            }
        });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show && event->type() != QEvent::Resize) return false;
        QWindow* handle = FWindow->windowHandle();
        if (watched == FWindow && event->type() == QEvent::Show && handle) {
            const auto manager = TXWindowManager::Of(FWindow);
            if (manager && manager->Running()) {
                // The frame is asked for once the widget has taken its size,
                // just before the window is mapped (its window's own show).
                handle->installEventFilter(this);
            } else {
                // No frame is coming: once shown, the client area is where it stays.
                QTimer::singleShot(0, this, &TScreenCentring::Finish);
            }
        }
        if (watched == handle && event->type() == QEvent::Show) {
            handle->removeEventFilter(this);
            const auto manager = TXWindowManager::Of(FWindow);
            const auto ahead = manager->FrameAhead();
            FAhead = ahead.value_or(QMargins());
            // A manager that does not tell the frame ahead (KWin) frames the
            // window where the client area was placed; until it is moved to
            // its place the window is kept from view, where a compositor can.
            if (!ahead && manager->Compositing()) {
                FWindow->setWindowOpacity(0);
                FHidden = true;
            }
            FSinceShown.start();
            FPoll.start();
        }
        Centre(); // the size may settle while the window is being shown
        return false;
    }

  private:
    QMargins Frame() const {
        const QWindow* handle = FWindow->windowHandle();
        const QMargins known = handle ? handle->frameMargins() : QMargins();
        return Framed(known) ? known : FAhead;
    }
    // A frame puts the client area below a title bar or right of a border.
    // Margins only to the right or below are no frame: without a window
    // manager Qt derives them from the window's size on the server against
    // its own, which differ for a moment while a resize is on its way, and
    // moving by them would push the window off the centre for good.
    static bool Framed(const QMargins& frame) { return frame.top() > 0 || frame.left() > 0; }
    bool Framed() const {
        const QWindow* handle = FWindow->windowHandle();
        return handle && Framed(handle->frameMargins());
    }

    void Centre() {
        QScreen* s = FWindow->screen();
        if (!s || !FWindow->isVisible()) return;
        const QMargins margins = Frame();
        const QSize frame = FWindow->size().grownBy(margins);
        const QPoint corner = s->geometry().center() - QRect(QPoint(), frame).center();
        // Placed by its client area: Qt's own frame position for a shown
        // window goes by a frame size that it may not have updated yet.
        const QRect geometry(corner + QPoint(margins.left(), margins.top()), FWindow->size());
        if (geometry != FWindow->geometry()) FWindow->setGeometry(geometry);
    }

    void Reveal() {
        if (FHidden) FWindow->setWindowOpacity(1);
        FHidden = false;
    }

    void Finish() {
        Reveal();
        FPoll.stop();
        FWindow->removeEventFilter(this);
        if (QWindow* handle = FWindow->windowHandle()) handle->removeEventFilter(this);
        deleteLater();
    }

    // How long to wait for the window manager's frame: on a loaded machine
    // it can come seconds after the window is shown.
    static constexpr qint64 kFrameWaitMs = 30000;
    // Polls once the window is on the screen, for a manager that frames it
    // to tell the frame (some set it just after mapping it).
    static constexpr int kPollsExposed = 5;
    // How long a window is kept from view at most while its frame is awaited.
    static constexpr qint64 kHiddenMs = 1000;

    QWidget* FWindow;
    QMargins FAhead; // the frame the manager told before the window was mapped
    bool FHidden = false;
    int FPollsExposed = 0;
    QTimer FPoll;
    QElapsedTimer FSinceShown;
};

// What a title bar takes beside the caption: the window's icon and buttons.
constexpr int kTitleButtonsRoom = 100;

// Qt indents a message that has no icon: a spacer stands where the icon
// would, beside the text. Without it the text spans the box as the buttons
// do, with the box's own margin on either side.
void EvenTextMargins(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (box.icon() != QMessageBox::NoIcon || !grid || !label || grid->indexOf(label) < 0) return;
    int row, column, rows, columns;
    for (int i = grid->count() - 1; i >= 0; --i) {
        grid->getItemPosition(i, &row, &column, &rows, &columns);
        if (QSpacerItem* spacer = grid->itemAt(i)->spacerItem(); spacer && column == 0) {
            grid->removeItem(spacer);
            delete spacer;
        }
    }
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
    grid->removeWidget(label);
    grid->addWidget(label, row, 0, rows, grid->columnCount());
    // Room for the caption in a title bar beside its buttons, as the box had
    // with the indent; a short text is centred in it.
    label->setMinimumWidth(QFontMetrics(box.font()).horizontalAdvance(box.windowTitle()) +
                           kTitleButtonsRoom);
    label->setAlignment(Qt::AlignCenter);
}

// Tells when the X server gives a window the focus: Qt passes the focus of a
// window that a modal dialog blocks on to the dialog, and reports nothing.
class TXFocusWatch : public QAbstractNativeEventFilter {
  public:
    TXFocusWatch(WId window, std::function<void()> focused)
        : FWindow(xcb_window_t(window)), FFocused(std::move(focused)) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_FOCUS_IN) return false;
        const auto* in = reinterpret_cast<const xcb_focus_in_event_t*>(event);
        if (in->event == FWindow && in->mode == XCB_NOTIFY_MODE_NORMAL &&
            in->detail != XCB_NOTIFY_DETAIL_POINTER)
            FFocused();
        return false;
    }

  private:
    xcb_window_t FWindow;
    std::function<void()> FFocused;
};

// How long after the game took the focus from its verdict box the box is
// shown anew (see ShowMessage).
constexpr int kReopenAfterMs = 150;

// Placement is the compositor's: no program positions its own windows.
bool CompositorPlaces() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

void CentreOnScreen(QWidget* window) {
    if (!CompositorPlaces()) new TScreenCentring(window);
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Qt's own texts in the player's language: Qt's translation where there
    // is one, for Thai our own.
    auto qtTexts = std::make_unique<QTranslator>();
    if (qtTexts->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        FQtTexts = std::move(qtTexts);
    else if (QLocale().language() == QLocale::Thai)
        FQtTexts = std::make_unique<TThaiQtTexts>();
    if (FQtTexts) installTranslator(FQtTexts.get());
}

TApplication::~TApplication() = default;

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        // An error box, as the platform reports an error.
        ShowMessage(Title(), QString::fromLocal8Bit(e.what()), nullptr, QMessageBox::Critical);
    } catch (...) {
        ShowMessage(Title(), QStringLiteral("Unknown exception"), nullptr, QMessageBox::Critical);
    }
    return false;
}

QString TApplication::Title() {
    return TitleOf(applicationFilePath());
}

QString TApplication::TitleOf(const QString& executablePath) {
    QString name = QFileInfo(executablePath).fileName();
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0) name.truncate(dot);
    if (name.size() > 1) name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString TApplication::OkText() {
    // Platform themes name the button themselves (GNOME's "&OK", KDE's own
    // translation), past the translation of Qt's generic text.
    return QCoreApplication::translate("QPlatformTheme", "OK");
}

QByteArray QtPlatformFor(const TSession& session) {
    if (!session.qpaPlatform.isEmpty() || !session.wayland || !session.x11) return {};
    if (session.qt >= QVersionNumber(6, 5)) return {};
    // GNOME draws no window decorations for Wayland clients; Qt draws its own.
    for (const QByteArray& desktop : session.currentDesktop.split(':'))
        if (desktop.compare("GNOME", Qt::CaseInsensitive) == 0) return "xcb";
    return {};
}

TSession CurrentSession() {
    TSession session;
    session.qt = QVersionNumber::fromString(QLatin1String(qVersion()));
    session.qpaPlatform = qgetenv("QT_QPA_PLATFORM");
    session.currentDesktop = qgetenv("XDG_CURRENT_DESKTOP");
    session.wayland =
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
    session.x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    return session;
}

void ChooseQtPlatform() {
    const QByteArray platform = QtPlatformFor(CurrentSession());
    if (!platform.isEmpty()) qputenv("QT_QPA_PLATFORM", platform);
}

void ShowMessage(const QString& caption, const QString& text, QWidget* parent,
                 QMessageBox::Icon icon) {
    // Kept with the window it speaks for: the window manager or compositor
    // keeps a box with a parent above it and places it with it.
    QWidget* owner = parent ? parent->window() : QApplication::activeWindow();
    QMessageBox box(icon, caption, text, QMessageBox::Ok, owner);
    QAbstractButton* ok = box.button(QMessageBox::Ok);
    // The same plain button under every platform theme: its text in the
    // player's language, no picture.
    ok->setText(TApplication::OkText());
    ok->setIcon(QIcon());
    EvenTextMargins(box);
    // A text to read, not to select, under every style.
    box.setTextInteractionFlags(Qt::NoTextInteraction);
    // Newer screen readers (Orca 47) speak a message box by its title and its
    // focused button only; the button carries the message so it is heard.
    ok->setAccessibleDescription(text);
    // Centred on the screen rather than on its parent.
    CentreOnScreen(&box);
    // A compositor that does not keep a dialog above its parent (sway, also
    // for X11 programs) gives the game the focus and raises it over the box
    // when the game is clicked, and the box, still modal, is lost behind it.
    // Window managers that keep the focus on a modal dialog never do. Shown
    // anew, the box is a new window on top with the focus. Not at once: the
    // click that moved the focus is still on its way, and must meet the
    // modal box, not the game.
    bool reopen = false;
    QTimer later;
    later.setSingleShot(true);
    later.setInterval(kReopenAfterMs);
    QObject::connect(&later, &QTimer::timeout, &box, [&box, &reopen] {
        const auto x11 = TXWindowManager::Of(&box);
        const QWindow* focus = QGuiApplication::focusWindow();
        const bool lost = x11 ? !x11->HasFocus() : focus && focus != box.windowHandle();
        if (box.isVisible() && lost) {
            reopen = true;
            box.hide(); // ends exec
        }
    });
    const QMetaObject::Connection watch = QObject::connect(
        qApp, &QGuiApplication::focusWindowChanged, &box, [&box, &later](QWindow* focus) {
            if (focus && focus != box.windowHandle() &&
                QGuiApplication::modalWindow() == box.windowHandle())
                later.start();
        });
    std::optional<TXFocusWatch> xFocus;
    if (owner && qApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xFocus.emplace(owner->winId(), [&later] { later.start(); });
        qApp->installNativeEventFilter(&*xFocus);
    }
    do {
        reopen = false;
        box.exec();
    } while (reopen);
    QObject::disconnect(watch);
    if (xFocus) qApp->removeNativeEventFilter(&*xFocus);
}
