// SPDX-License-Identifier: GPL-3.0-or-later

#include "Unit1.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QRadioButton>
#include <QStringDecoder>
#include <QStyle>
#include <QStyleOptionButton>

#include "SudokuAccessible.h"
#include "platform/application.h"
#include "ui_Unit1.h"

namespace {

// The two verdicts as the program holds them: Windows Thai (code page 874)
// bytes, one per character. Qt's text is Unicode, so WinMessage and
// LoseMessage decode them (Qt's CP874 codec) before the message box shows them.
constexpr char kWinMessage874[] = "\xC2\xD4\xB9\xB4\xD5\xB4\xE9\xC7\xC2\x20\xA4\xD8\xB3\xE0"
                                  "\xC5\xE8\xB9\xE4\xB4\xE9\xE0\xA1\xE8\xA7\xC1\xD2\xA1";
constexpr char kLoseMessage874[] = "\xE0\xCA\xD5\xC2\xE3\xA8\xB4\xE9\xC7\xC2\xC2\xD1\xA7\xE4"
                                   "\xC1\xE8\xB6\xD9\xA1\xB5\xE9\xCD\xA7";
static_assert(sizeof(kWinMessage874) - 1 == 27);
static_assert(sizeof(kLoseMessage874) - 1 == 23);

QString DecodeThai(const char* bytes) {
    QStringDecoder decoder("CP874");
    return decoder(QByteArrayView(bytes));
}

const char kStatusText[] = " Valtrane - https://www.valtrane.example/";

// Screen readers show the main window as a frame named by its caption, as
// with other desktop programs; Qt takes a plain top-level widget for a filler.
QAccessibleInterface* FormAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("TForm1") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), FUi(new Ui::TForm1) {
    static const bool accessible = (QAccessible::installFactory(FormAccessible), true);
    (void)accessible;
    // Before the board exists: screen readers follow its cells from the start.
    InstallSudokuAccessibility();
    setFont(WindowFont());
    FUi->setupUi(this);
    SpeedButton1 = FUi->SpeedButton1;
    SpeedButton2 = FUi->SpeedButton2;
    SpeedButton3 = FUi->SpeedButton3;
    Label1 = FUi->Label1;
    Label2 = FUi->Label2;
    GroupBox1 = FUi->GroupBox1;
    RadioButton1 = FUi->RadioButton1;
    RadioButton2 = FUi->RadioButton2;
    RadioButton3 = FUi->RadioButton3;
    StatusBar1 = FUi->StatusBar1;
    for (QRadioButton* level : {RadioButton1, RadioButton2, RadioButton3})
        FitLevelChoice(level);

    // Fixed frame: close and minimise, no maximise, no resizing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(708, 567);
    // The status bar keeps the system font rather than the window's.
    StatusBar1->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    StatusBar1->showMessage(QString::fromLatin1(kStatusText));

    connect(SpeedButton1, &QPushButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TForm1::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TForm1::SpeedButton3Click);
    qApp->installEventFilter(this);

    FormCreate();

    // Centred on the screen, frame included, when first shown.
    CentreOnScreen(this);
}

TForm1::~TForm1() {
    delete FUi;
}

void TForm1::FormCreate() {
    FPuzzle = new TSudokuPuzzle(this);
    FPuzzle->SetParent(this);
    FPuzzle->SetLeft(4);
    FPuzzle->SetTop(4);
    FPuzzle->SetWidth(538);
    FPuzzle->SetHeight(538);
    FPuzzle->SetBgColor(clWhite);
    FPuzzle->SetFgColor(clGray);
}

std::int32_t TForm1::LevelDraws() const {
    if (RadioButton1->isChecked()) return 80;
    if (RadioButton2->isChecked()) return 60;
    return 40;
}

void TForm1::SpeedButton1Click() {
    FPuzzle->NewGame(LevelDraws());
    const std::int32_t level = RadioButton1->isChecked() ? 1 : RadioButton2->isChecked() ? 2 : 3;
    AnnounceToScreenReader(FPuzzle, NewGameSummary(level, *FPuzzle));
}

void TForm1::SpeedButton2Click() {
    const bool playing = FPuzzle->Mode() == smPlay;
    FPuzzle->GiveUp();
    if (playing) AnnounceToScreenReader(FPuzzle, GiveUpSummary());
}

void TForm1::SpeedButton3Click() {
    const QString text = FPuzzle->CheckBoard() ? WinMessage() : LoseMessage();
    ShowMessage(ApplicationTitle(QCoreApplication::applicationFilePath()), text, this);
}

void TForm1::FormKeyPress(const QString& key) {
    if (key.size() == 1 && key[0] >= u'0' && key[0] <= u'9')
        FPuzzle->EnterNumber(key[0].unicode() - u'0');
}

void TForm1::FitLevelChoice(QRadioButton* choice) {
    QStyleOptionButton option;
    option.initFrom(choice);
    option.text = choice->text();
    const QRect label =
        choice->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, choice);
    const int needed = label.left() + choice->fontMetrics().horizontalAdvance(choice->text()) + 1;
    if (needed > choice->width()) choice->resize(needed, choice->height());
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::StyleChange)
        for (QRadioButton* level : {RadioButton1, RadioButton2, RadioButton3})
            if (watched == level) FitLevelChoice(level);
    // Key events climb from the focused widget to its parents, passing this
    // filter each time: take each one only at its first receiver.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        const bool first = focus ? w == focus : w == this;
        if (first && w->window() == this) {
            // With Control, Alt or the logo key held a key press types no
            // character, so Ctrl+1 is no digit. Shift and AltGr (a group
            // switch, not Alt) count by the character they produce.
            const auto* key = static_cast<QKeyEvent*>(event);
            const Qt::KeyboardModifiers commands =
                Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
            if (!(key->modifiers() & commands)) FormKeyPress(key->text());
        }
    }
    return false;
}

QFont TForm1::WindowFont() {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(16);
    return font;
}

QString TForm1::WinMessage() {
    return DecodeThai(kWinMessage874);
}

QString TForm1::LoseMessage() {
    return DecodeThai(kLoseMessage874);
}

QString TForm1::ApplicationTitle(const QString& executablePath) {
    return TApplication::TitleOf(executablePath);
}
