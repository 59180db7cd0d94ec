/*
 * Builds the tip-of-the-day dialog: a white panel with a bulb picture, a heading and a
 * word-wrapped tip label, above a row with the start-up checkbox and the Next Tip and Close
 * buttons. The constructor copies TipTexts into Tips from index 1 and counts them in TipCount.
 * Each show the program asks for centres the dialog, sets the checkbox from ShowTipForm and
 * advances TipNumber to the next tip, wrapping back to 1. Close, and Escape, write the checkbox
 * back to ShowTipForm and accept the dialog.
 */
#include "Tip.h"

#include "controls/AppIcon.h"
#include "controls/Named.h"
#include "core/Settings.h"
#include "core/State.h"
#include "gui/DialogShow.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <iterator>

namespace {

// Written as captions: labelText turns each "&&" into one "&" before the label shows it.
const char* const TipTexts[] = {
    "If you can't see all of the online timer on the taskbar then hold the mouse pointer over it "
    "for a second and a tooltip will pop up.",
    "You can save time && effort by saving your time-zone information as a preset.",
    "The easiest way to define your time-zones is to define them for one day and then copy them "
    "to the other days of the week.",
    "Security options on the settings window allow you to restrict internet access. Useful for "
    "parents!",
    "Timezone presets are saved as '.tzp' files in the wendrel directory. Please email these to "
    "ostrafel to help build a database of time-zones.",
    "You can quickly correct your bill date from the account bill window, accessable from the "
    "toolbar.",
    "You can set Wendrel up to automatically run email programs etc., when you connect to the "
    "internet. This can be done from the 'Programs' tab on the main accounts window.",
    "Even if you are not charged for local phone calls, wendrel is still useful in keeping track "
    "of your internet usage. You can also account for your ISP costs.",
    "You can easily access frequently used functions by right clicking on the Wendrel icon on "
    "the system tray in the bottom right of your screen.",
    "When creating multiple user accounts, set the admin account up first and then you can copy "
    "all the timezones and alarms etc to each new account.",
    "You can edit previous sessions to make any necessary adjustments. Click the edit button on "
    "the 'sessions' page.",
    "The majority of phone companies use weekend rates on public holidays. Wendrel can "
    "automatically detect holidays, you can define any holidays on the 'phone charges' page.",
    "Wendrel can automatically 'hang-up' the phone if you haven't used the internet after so "
    "many minutes. See the 'advanced' online settings options on the settings window.",
};

// Tips is filled from index 1, so it needs at least one slot more than there are texts; this fails
// the build otherwise.
static_assert(std::size(TipTexts) < std::size(Tips));

// Pixel sizes keep the text inside the fixed geometry whatever the screen's DPI setting.
QFont arial(int pixels, bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Without auto-fill a child widget does not paint its palette's Window colour.
void fill(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// A caption as a label shows it: "&&" is one "&", a single "&" marks the
// next character and is not shown.
QString labelText(const QString& caption) {
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // "time && effort" becomes "time & effort" and "&Next" becomes "Next"; a lone "&" as the
        // last character is kept, since nothing follows it.
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        text += caption[i];
    }
    return text;
}

} // namespace

TTipForm::TTipForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("TipForm"));
    setWindowTitle(QStringLiteral("Tip of the day"));
    setFixedSize(411, 228);

    Panel1 = named(new QFrame(this), "Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setGeometry(7, 7, 397, 181);
    fill(Panel1, Qt::white);

    Panel2 = named(new QFrame(Panel1), "Panel2");
    // A grey strip down the left, inside the panel's one-pixel border.
    Panel2->setGeometry(1, 1, 65, 179);
    fill(Panel2, QColor(128, 128, 128));
    Image1 = named(new QLabel(Panel2), "Image1");
    Image1->setPixmap(ResourcePng(QStringLiteral(":/tip/bulb.png")));
    Image1->setGeometry(10, 12, 45, 53);

    Label1 = named(new QLabel(QStringLiteral("Did you know..."), Panel1), "Label1");
    Label1->setFont(arial(13, true));
    Label1->setGeometry(76, 12, 312, 20);
    Bevel1 = named(new QFrame(Panel1), "Bevel1");
    // One pixel high and filled grey, so it draws a dividing line under the heading.
    Bevel1->setGeometry(76, 38, 312, 1);
    fill(Bevel1, QColor(128, 128, 128));
    TipLabel = named(new QLabel(Panel1), "TipLabel");
    TipLabel->setFont(arial(11));
    TipLabel->setWordWrap(true);
    TipLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    TipLabel->setGeometry(76, 48, 317, 121);

    // The row below the panel is in the desktop's font, whatever its size.
    auto* row = new QWidget(this);
    row->setGeometry(7, 194, 397, 28);
    ShowTipCheck =
        named(new QCheckBox(QStringLiteral("Show tips on start-up"), row), "ShowTipCheck");
    Button2 = named(new QPushButton(QStringLiteral("&Next Tip"), row), "Button2");
    Button2->setMinimumWidth(75);
    // Keeps Enter going to Close even while Next Tip has the focus.
    Button2->setAutoDefault(false);
    Button1 = named(new QPushButton(QStringLiteral("&Close"), row), "Button1");
    Button1->setMinimumWidth(75);
    Button1->setDefault(true);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(2, 0, 0, 0);
    rowLayout->addWidget(ShowTipCheck);
    rowLayout->addStretch(1);
    rowLayout->addWidget(Button2);
    rowLayout->addSpacing(4);
    rowLayout->addWidget(Button1);
    connect(Button2, &QPushButton::clicked, this, &TTipForm::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &TTipForm::Button1Click);
    setTabOrder(ShowTipCheck, Button2);
    setTabOrder(Button2, Button1);

    // The pre-increment puts the first text at Tips[1]: the 13 texts fill Tips[1] to Tips[13] and
    // leave TipCount at 13.
    TipCount = 0;
    for (const char* tip : TipTexts)
        Tips[++TipCount] = QString::fromUtf8(tip);
}

void TTipForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormShow();
}

void TTipForm::keyPressEvent(QKeyEvent* event) {
    // QDialog's own Escape handling would reject without saving the checkbox; going through Close
    // saves it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Button1->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TTipForm::FormShow() {
    ShowTipCheck->setChecked(ShowTipForm);
    ShowNextTip();
}

void TTipForm::ShowNextTip() {
    // With no tips the label keeps whatever it shows.
    if (TipCount < 1)
        return;
    ++TipNumber;
    // The lower bound also repairs a TipNumber that starts out of range. With 13 tips, 13 goes to
    // 14 and wraps to 1.
    if (TipNumber > TipCount || TipNumber < 1)
        TipNumber = 1;
    TipLabel->setText(labelText(Tips[TipNumber]));
}

void TTipForm::Button2Click() {
    ShowNextTip();
}

void TTipForm::Button1Click() {
    // ShowTipForm is written only here, on Close or Escape.
    ShowTipForm = ShowTipCheck->isChecked();
    accept();
}

void registerTipDialog(DialogShow& dialogs) {
    dialogs.registerDialog(DialogId::TipOfTheDay, [] { return new TTipForm; });
}
