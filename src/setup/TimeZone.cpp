/*
 * Builds and runs the dialog that adds one time zone to the day type in DisplayedDayType. The
 * constructor lays out two hour:minute fields, an All Day box and OK, Cancel and Help buttons.
 * Each opening by the program, rather than by the window system, focuses the start hours and
 * resets all four edits to 00. OK turns the edits into minutes of the day, refuses an end before
 * the start or an overlap with an existing zone, then stores the zone with AddTimeZone, keeps its
 * returned count in NumberOfTimeZones, refreshes the zone list and closes the dialog accepted.
 */
#include "TimeZone.h"

#include "controls/Named.h"
#include "controls/TimeEdit.h"
#include "core/Registry.h"
#include "core/State.h"
#include "core/Tariff.h"
#include "gui/DialogShow.h"
#include "platform/Help.h"
#include "platform/Locale.h"
#include "platform/MessageLayer.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

const QString TTimeZoneForm::HelpTopic = QStringLiteral("IDH_time_zone_settings");

namespace {

// Two borderless edits on one framed field, so hours and minutes read as
// one time.
QFrame* timeField(TTimeEdit* hours, TTimeEdit* minutes, QWidget* parent) {
    auto* field = new QFrame(parent);
    field->setFrameShape(QFrame::StyledPanel);
    field->setFrameShadow(QFrame::Sunken);
    field->setAutoFillBackground(true);
    field->setBackgroundRole(QPalette::Base);
    auto* layout = new QHBoxLayout(field);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(0);
    for (TTimeEdit* edit : {hours, minutes}) {
        edit->setParent(field);
        edit->setFrame(false);
        // Each edit is fixed to the width of three digits plus four pixels, so two digits fit
        // without a visible frame.
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 4);
    }
    layout->addWidget(hours);
    layout->addWidget(new QLabel(QStringLiteral(":"), field));
    layout->addWidget(minutes);
    // The field is fixed to its own hint so the grid cannot widen it.
    field->setFixedWidth(field->sizeHint().width());
    return field;
}

} // namespace

TTimeZoneForm::TTimeZoneForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TimeZoneForm"));
    setWindowTitle(QStringLiteral("Add time zone"));
    setProperty("helpContext", HelpContext);

    auto* group = named(new QGroupBox(QStringLiteral("Time-zone"), this), "GroupBox1");
    auto* intro =
        new QLabel(QStringLiteral("Please set the start and end time for this time zone."), group);
    intro->setWordWrap(true);
    Label1 = named(new QLabel(QStringLiteral("Start time :"), group), "Label1");
    Label2 = named(new QLabel(QStringLiteral("End time :"), group), "Label2");
    StartTimeHoursEdit = named(new TTimeEdit(23, group), "StartTimeHoursEdit");
    StartTimeMinutesEdit = named(new TTimeEdit(59, group), "StartTimeMinutesEdit");
    EndTimeHoursEdit = named(new TTimeEdit(23, group), "EndTimeHoursEdit");
    EndTimeMinutesEdit = named(new TTimeEdit(59, group), "EndTimeMinutesEdit");
    CheckBox1 = named(new QCheckBox(QStringLiteral("All Day"), group), "CheckBox1");
    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(timeField(StartTimeHoursEdit, StartTimeMinutesEdit, group), 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(timeField(EndTimeHoursEdit, EndTimeMinutesEdit, group), 1, 1);
    grid->addWidget(CheckBox1, 2, 1);
    // The empty third column takes all spare width, keeping the labels and fields packed at the
    // left.
    grid->setColumnStretch(2, 1);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(intro);
    groupLayout->addLayout(grid);

    Button1 = named(new QPushButton(QStringLiteral("&OK"), this), "Button1");
    Button2 = named(new QPushButton(QStringLiteral("&Cancel"), this), "Button2");
    Button3 = named(new QPushButton(QStringLiteral("&Help"), this), "Button3");
    Button1->setDefault(true);
    Button2->setAutoDefault(false);
    Button3->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // The dialog takes the layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(CheckBox1, &QCheckBox::toggled, this, &TTimeZoneForm::CheckBox1Click);
    connect(Button1, &QPushButton::clicked, this, &TTimeZoneForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TTimeZoneForm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TTimeZoneForm::Button3Click);
}

// Showing runs once per opening: the dialog's own boxes do not show it
// again, so a refused entry stays for correction.
void TTimeZoneForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Focus is set first and the values reset after, so each opening starts at 00:00 with the
    // cursor in the start hours.
    FormShow();
    FormActivate();
}

void TTimeZoneForm::FormShow() {
    StartTimeHoursEdit->setFocus();
}

void TTimeZoneForm::FormActivate() {
    for (TTimeEdit* edit :
         {StartTimeHoursEdit, EndTimeHoursEdit, StartTimeMinutesEdit, EndTimeMinutesEdit}) {
        edit->setText(QStringLiteral("00"));
        edit->normalise();
    }
}

// Ticking disables both labels and all four edits and sets the edits to 00; OK then reads 00:00 to
// 00:00, which becomes start 0 and end 1439, the whole day. Unticking re-enables them but leaves
// the zeros.
void TTimeZoneForm::CheckBox1Click() {
    const bool allDay = CheckBox1->isChecked();
    for (QWidget* control :
         std::initializer_list<QWidget*>{Label1, Label2, StartTimeHoursEdit, StartTimeMinutesEdit,
                                         EndTimeHoursEdit, EndTimeMinutesEdit})
        control->setEnabled(!allDay);
    if (allDay) {
        for (TTimeEdit* edit :
             {StartTimeHoursEdit, StartTimeMinutesEdit, EndTimeHoursEdit, EndTimeMinutesEdit})
            edit->setText(QStringLiteral("00"));
    }
}

void TTimeZoneForm::Button1Click() {
    // The edits are made whole first: OK pressed by its shortcut leaves no
    // edit, and an hour of 99 must not become a minute past the day.
    for (TTimeEdit* edit :
         {StartTimeHoursEdit, StartTimeMinutesEdit, EndTimeHoursEdit, EndTimeMinutesEdit})
        edit->normalise();
    // Times become minutes from midnight: 08:30 gives 30 + 60 × 8 = 510.
    const int start = StartTimeMinutesEdit->value() + 60 * StartTimeHoursEdit->value();
    int end = EndTimeMinutesEdit->value() + 60 * EndTimeHoursEdit->value();
    // An end of 00:00 is the end of the day.
    if (end == 0)
        end = 1439;
    // Zones cannot cross midnight: 22:00 to 06:00 gives 1320 > 360 and is refused. Equal start and
    // end pass this check.
    if (start > end) {
        MessageDlg(QStringLiteral("The end time is set to be before the start time!"),
                   MsgDlgType::Information, mbOK);
        return;
    }
    // The overlap check runs against the zones of the displayed day type only.
    if (CheckTimeZoneOverLap(start, end, DisplayedDayType)) {
        MessageDlg(QStringLiteral("The timezone specified overlaps with an existing timezone!"),
                   MsgDlgType::Information, mbOK);
        return;
    }
    try {
        NumberOfTimeZones = AddTimeZone(CurrentUser, DisplayedDayType, start, end);
    } catch (const RegistryError& error) {
        // The assignment above never ran, so NumberOfTimeZones keeps its old value, the list is
        // not refreshed and the dialog stays open.
        MessageDlg(QStringLiteral("The time zone could not be added because the database could "
                                  "not be written: %1")
                       .arg(QString::fromLocal8Bit(error.what())),
                   MsgDlgType::Error, mbOK);
        return;
    }
    // The list is refreshed before accept so it already shows the new zone when the dialog closes.
    UpdateTimeZoneList();
    accept();
}

void TTimeZoneForm::Button2Click() {
    reject();
}

void TTimeZoneForm::Button3Click() {
    // The Help button opens the topic by name; the number set as the helpContext property is a
    // separate key.
    ShowHelpTopic(HelpTopic);
}

void registerTimeZoneDialog(DialogShow& host) {
    // The factory makes a new form each time it is called.
    host.registerDialog(DialogId::TimeZone, [] { return new TTimeZoneForm; });
}
