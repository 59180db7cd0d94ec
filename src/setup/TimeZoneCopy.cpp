/*
 * Runs the dialog that copies the time zones of the displayed day type over those of other day
 * types. Eight rows name the day types, and row r stands for day type r + 1. Each opening by the
 * program clears every tick and cut mark, then marks the displayed day's row cut. Copy reads the
 * source's zone count into NumberOfTimeZones, gathers the ticked days other than the source and
 * passes them to CopyTimeZones in one call. A write failure is reported and leaves the dialog
 * open.
 */
#include "TimeZoneCopy.h"

#include "controls/Named.h"
#include "controls/OptionList.h"
#include "core/Registry.h"
#include "core/State.h"
#include "core/Tariff.h"
#include "gui/DialogShow.h"
#include "platform/MessageLayer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The order must match the day-type numbering: row 0 is day type 1 and the last row is
// PublicHoliday.
const QStringList DayRows = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                             "Friday", "Saturday", "Sunday",    "Public Holiday"};

} // namespace

TTimeZoneCopyForm::TTimeZoneCopyForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TimeZoneCopyForm"));
    setWindowTitle(QStringLiteral("Copy time-zones"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    Label1 = named(new QLabel(QStringLiteral("Please select which days you want to copy the "
                                             "timezones for this day to."),
                              this),
                   "Label1");
    Label1->setWordWrap(true);
    DaysListView = named(new TOptionList(QStringLiteral("Day of week"), this), "DaysListView");
    for (const QString& day : DayRows)
        DaysListView->addOption(day);
    // The list is at least nine row heights plus eight pixels tall, one row more than the eight
    // days.
    DaysListView->setMinimumHeight(DaysListView->sizeHintForRow(0) * 9 + 8);
    Label2 = named(new QLabel(QStringLiteral("Note : Time-zones defined on the days you are "
                                             "copying to will be over written"),
                              this),
                   "Label2");
    Label2->setWordWrap(true);
    Button2 = named(new QPushButton(QStringLiteral("&Copy"), this), "Button2");
    Button1 = named(new QPushButton(QStringLiteral("&Cancel"), this), "Button1");
    Button2->setAutoDefault(false);
    Button1->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(DaysListView);
    layout->addWidget(Label2);
    layout->addLayout(buttons);
    setFixedWidth(300);

    connect(Button2, &QPushButton::clicked, this, &TTimeZoneCopyForm::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &TTimeZoneCopyForm::Button1Click);
}

void TTimeZoneCopyForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormActivate();
}

void TTimeZoneCopyForm::FormActivate() {
    for (int row = 0; row < DayRows.size(); ++row) {
        DaysListView->setCut(row, false);
        DaysListView->setTicked(row, false);
    }
    // With DisplayedDayType 3 the cut mark lands on row 2, Wednesday.
    DaysListView->setCut(DisplayedDayType - 1, true);
}

void TTimeZoneCopyForm::Button2Click() {
    const int source = DisplayedDayType;
    // The count is read from the source before copying, so it stays that of the displayed day.
    NumberOfTimeZones = ReadTimeZoneCount(CurrentUser, source);
    QList<int> targets;
    // Day types 1 to PublicHoliday map to rows 0 to 7; the source is skipped even if its row is
    // ticked.
    for (int d = 1; d <= PublicHoliday; ++d) {
        if (d != source && DaysListView->isTicked(d - 1))
            targets << d;
    }
    // Every chosen day gets the whole copy or keeps its own zones.
    try {
        // The call is made even when no day is ticked, with an empty target list.
        CopyTimeZones(CurrentUser, source, targets);
    } catch (const RegistryError& error) {
        MessageDlg(QStringLiteral("The time-zones could not be copied because the database "
                                  "could not be written: %1\rNo day has been changed.")
                       .arg(QString::fromLocal8Bit(error.what())),
                   MsgDlgType::Error, mbOK);
        // The dialog stays open, so the ticks can be changed and Copy tried again.
        return;
    }
    accept();
}

void TTimeZoneCopyForm::Button1Click() {
    reject();
}

void registerTimeZoneCopyDialog(DialogShow& host) {
    host.registerDialog(DialogId::TimeZoneCopy, [] { return new TTimeZoneCopyForm; });
}
