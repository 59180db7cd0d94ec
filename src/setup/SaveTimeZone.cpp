/*
 * Shows a small dialog that asks for a name and saves the current time-zone presets under that
 * name. The constructor builds the labels, the name edit, a mail link and two buttons, and
 * connects the buttons to the save and cancel handlers. Each show the program requests fills the
 * edit with CurrentTimezonePresetName, so the dialog opens with the name already in use. Save
 * passes the name to SaveTimeZonePresets and closes the dialog only when that call returns true.
 * registerSaveTimeZoneDialog gives a DialogShow host a way to create the dialog when it is needed.
 */
#include "SaveTimeZone.h"

#include "controls/Named.h"
#include "controls/linklabel.h"
#include "core/Presets.h"
#include "core/Settings.h"
#include "gui/DialogShow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Where users send in their preset files.
const QString PresetMail = QStringLiteral("presets@ostrafel.example");

} // namespace

TSaveTimeZoneForm::TSaveTimeZoneForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SaveTimeZoneForm"));
    setWindowTitle(QStringLiteral("Save time-zones"));

    Label1 = named(new QLabel(QStringLiteral("Please enter a description for this time-zone group. "
                                             "It is recommended that you call it the same name as "
                                             "your phone company"),
                              this),
                   "Label1");
    Label1->setWordWrap(true);
    Edit1 = named(new QLineEdit(this), "Edit1");
    Label2 = named(new QLabel(QStringLiteral("This will be saved as a '.tzp' file in the directory "
                                             "you installed Wendrel. To help build up a database "
                                             "of phone companys, please could you email this file "
                                             "to :"),
                              this),
                   "Label2");
    Label2->setWordWrap(true);
    LinkLabel1 = named(new TLinkLabel(PresetMail, this), "LinkLabel1");
    // The link is given hmMAIL as its type, and its font is set to blue and underlined so it looks
    // like a link.
    LinkLabel1->SetLabelType(hmMAIL);
    QFont linkFont = LinkLabel1->font();
    linkFont.setUnderline(true);
    LinkLabel1->SetFont(linkFont, Qt::blue);

    Button1 = named(new QPushButton(QStringLiteral("&Save"), this), "Button1");
    Button2 = named(new QPushButton(QStringLiteral("&Cancel"), this), "Button2");
    // Save is the default button, so Return in the name edit starts a save. Cancel never becomes
    // the default when it takes focus.
    Button1->setDefault(true);
    Button2->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addSpacing(8);
    layout->addWidget(Label2);
    layout->addWidget(LinkLabel1);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setFixedWidth(380);

    connect(Button1, &QPushButton::clicked, this, &TSaveTimeZoneForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TSaveTimeZoneForm::Button2Click);
}

void TSaveTimeZoneForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example when a minimised window is
    // restored. Only shows the program asks for refill the edit, so a name the user is typing is
    // not overwritten.
    if (!event->spontaneous())
        FormShow();
}

void TSaveTimeZoneForm::FormShow() {
    Edit1->setText(CurrentTimezonePresetName);
}

void TSaveTimeZoneForm::Button1Click() {
    // An empty name does nothing and leaves the dialog open.
    const QString name = Edit1->text();
    if (name.isEmpty())
        return;
    // A refused name or a failed write has been reported; the dialog stays
    // so the user can choose another name.
    if (SaveTimeZonePresets(name))
        accept();
}

void TSaveTimeZoneForm::Button2Click() {
    reject();
}

void registerSaveTimeZoneDialog(DialogShow& host) {
    // The host receives a factory, not a dialog. Each call creates a new dialog with no parent.
    host.registerDialog(DialogId::SaveTimeZone, [] { return new TSaveTimeZoneForm; });
}
