/*
 * Builds the fixed-size about dialog with every child at absolute coordinates: a background
 * picture, a sunken panel holding a second picture and the version label, two link labels and an
 * OK button. The link helper and NewVersionLabel set the fonts and colours those labels share.
 * Once built, the dialog centres itself on the primary screen, and registerAboutDialog gives
 * DialogShow a factory that makes a new form.
 */
#include "About.h"

#include "controls/JpegResource.h"
#include "controls/linklabel.h"
#include "core/State.h"
#include "gui/DialogShow.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

// The maker's addresses.
const QString WebAddress = QStringLiteral("www.ostrafel.example");
const QString MailAddress = QStringLiteral("wendrel@ostrafel.example");

TLinkLabel* link(const QString& caption, TLabelType type, const char* name, QWidget* parent) {
    auto* label = new TLinkLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->SetLabelType(type);
    // If this family is missing, Qt's font matching picks a substitute; a pixel size rather than a
    // point size keeps the text 11 pixels high.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    font.setUnderline(true);
    label->SetFont(font, Qt::blue);
    // The caller only moves the label, so its size must come from its text and font here, after
    // both are set.
    label->adjustSize();
    return label;
}

} // namespace

QLabel* NewVersionLabel(QWidget* parent, Qt::Alignment vertical) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("VersionLabel"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    label->setFont(font);
    // The attribute and the transparent style together keep the label from painting a background,
    // so only the white text covers the picture.
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    label->setAlignment(Qt::AlignRight | vertical);
    return label;
}

TAboutForm::TAboutForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About Wendrel"));
    // There is no layout, so the fixed size and the coordinates below are what keep every child
    // inside the window.
    setFixedSize(564, 259);

    BackGroundImage = new QLabel(this);
    BackGroundImage->setObjectName(QStringLiteral("BackGroundImage"));
    LoadJpegResource(3, BackGroundImage);
    BackGroundImage->move(0, 0);
    // Gives the label the loaded picture's size; without it the label would keep its default size.
    BackGroundImage->adjustSize();

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The panel spans x 8 to 384, which leaves room for the link labels placed at x 398 to its
    // right.
    Panel1->setGeometry(8, 8, 376, 200);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    LoadJpegResource(1, Image1);
    Image1->move(1, 1);
    Image1->adjustSize();

    VersionLabel = NewVersionLabel(Panel1, Qt::AlignTop);
    VersionLabel->setText(QStringLiteral("Version ") + ProgramVersion);
    // Right-aligned in a box from x 216 to 366, the version text ends 10 pixels inside the
    // 376-wide panel.
    VersionLabel->setGeometry(216, 8, 150, 16);

    LinkLabel1 = link(WebAddress, hmHTTP, "LinkLabel1", this);
    LinkLabel1->move(398, 96);
    LinkLabel2 = link(MailAddress, hmMAIL, "LinkLabel2", this);
    LinkLabel2->move(398, 116);

    OKButton = new QPushButton(QStringLiteral("&OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // The button's right edge at 556 and bottom at 251 leave 8 pixels to the window's 564 by 259
    // edges.
    OKButton->setGeometry(481, 226, 75, 25);
    connect(OKButton, &QPushButton::clicked, this, &TAboutForm::OKButtonClick);

    // Matches the centres: on a 1920 by 1040 available area, (959, 519) minus (281, 129) moves the
    // dialog to (678, 390). Without a primary screen, the window system places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TAboutForm::OKButtonClick() {
    close();
}

void registerAboutDialog(DialogShow& dialogs) {
    // The factory makes a new form with no parent each time it is called.
    dialogs.registerDialog(DialogId::About, [] { return new TAboutForm; });
}
