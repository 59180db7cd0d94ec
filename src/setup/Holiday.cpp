/*
 * Edits the logged-in user's public holiday dates. A calendar limited to the current year picks a
 * day, Add appends it unless its text is already listed, Remove deletes the selected row, and OK
 * writes the whole list. Each showing from code resets the calendar to today and reloads the
 * stored dates. The month shown lives in the global CalendarMonth, which the arrow buttons step
 * and the calendar's own page changes update, and MonthLabel shows its name. A failed write is
 * reported and keeps the dialog open.
 */
#include "Holiday.h"

#include "controls/Named.h"
#include "core/Registry.h"
#include "core/State.h"
#include "gui/DialogShow.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "platform/MessageLayer.h"

#include <QCalendarWidget>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

// Shared by the dialog's handlers: 1 until a showing sets it to today's month.
int CalendarMonth = 1;
// The empty entry at index 0 lets a month number index the list directly: MonthNames[3] is
// "March".
const QStringList MonthNames = {QString(),
                                QStringLiteral("January"),
                                QStringLiteral("February"),
                                QStringLiteral("March"),
                                QStringLiteral("April"),
                                QStringLiteral("May"),
                                QStringLiteral("June"),
                                QStringLiteral("July"),
                                QStringLiteral("August"),
                                QStringLiteral("September"),
                                QStringLiteral("October"),
                                QStringLiteral("November"),
                                QStringLiteral("December")};

THolidayForm::THolidayForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HolidayForm"));
    setWindowTitle(QStringLiteral("Public Holidays"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    auto* group = named(new QGroupBox(QStringLiteral("Define Public Holidays"), this), "GroupBox1");
    auto* intro = new QLabel(
        QStringLiteral("Please select a public holiday on the calendar and then press the 'Add' "
                       "button to add it to the list. To remove a date, select it from the list "
                       "and press the 'Remove' button."),
        group);
    intro->setWordWrap(true);

    // The calendar shows one month of the current year; our own buttons move
    // it, and its range keeps the keyboard and the grey days of the
    // neighbouring months inside the year.
    Calendar1 = named(new QCalendarWidget(group), "Calendar1");
    Calendar1->setFirstDayOfWeek(Qt::Sunday);
    Calendar1->setNavigationBarVisible(false);
    Calendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    Calendar1->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    // Also fires when the calendar turns the page itself, as when the keyboard moves past a
    // month's last day, so CalendarMonth and the label follow it; the year is ignored because the
    // range fixes it. value() gives an empty name for an index outside 0..12 rather than failing.
    connect(Calendar1, &QCalendarWidget::currentPageChanged, this, [this](int, int month) {
        CalendarMonth = month;
        MonthLabel->setText(MonthNames.value(CalendarMonth));
    });

    Label1 = named(new QLabel(QStringLiteral("Month :"), group), "Label1");
    MonthLabel = named(new QLabel(group), "MonthLabel");
    QFont bold = MonthLabel->font();
    bold.setBold(true);
    MonthLabel->setFont(bold);
    // Sized to "September" plus 4 pixels so changing months does not resize the row.
    MonthLabel->setMinimumWidth(MonthLabel->fontMetrics().horizontalAdvance("September") + 4);
    Button3 = named(new QPushButton(QStringLiteral("<---"), group), "Button3");
    Button4 = named(new QPushButton(QStringLiteral("--->"), group), "Button4");
    for (QPushButton* button : {Button3, Button4}) {
        button->setAutoDefault(false);
        button->setMaximumWidth(button->fontMetrics().horizontalAdvance("--->") + 24);
    }

    DatesList = named(new QListWidget(group), "DatesList");
    // With sorting off, the dates keep the order they were added in, which is the order OK stores.
    DatesList->setSortingEnabled(false);
    Button2 = named(new QPushButton(QStringLiteral("&Add"), group), "Button2");
    Button5 = named(new QPushButton(QStringLiteral("&Remove"), group), "Button5");
    Button1 = named(new QPushButton(QStringLiteral("&OK"), this), "Button1");
    // With autoDefault off, Enter does not press a focused Add or Remove button; it goes to OK.
    for (QPushButton* button : {Button2, Button5})
        button->setAutoDefault(false);
    Button1->setDefault(true);

    auto* monthRow = new QHBoxLayout;
    monthRow->addWidget(Label1);
    monthRow->addWidget(MonthLabel);
    monthRow->addStretch();
    monthRow->addWidget(Button3);
    monthRow->addWidget(Button4);
    auto* calendarColumn = new QVBoxLayout;
    calendarColumn->addLayout(monthRow);
    calendarColumn->addWidget(Calendar1);
    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(DatesList);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(Button2);
    listButtons->addWidget(Button5);
    listColumn->addLayout(listButtons);
    auto* columns = new QHBoxLayout;
    columns->addLayout(calendarColumn, 3);
    columns->addLayout(listColumn, 2);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(intro);
    groupLayout->addLayout(columns);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button3, &QPushButton::clicked, this, &THolidayForm::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &THolidayForm::Button4Click);
    connect(Button2, &QPushButton::clicked, this, &THolidayForm::Button2Click);
    connect(Button5, &QPushButton::clicked, this, &THolidayForm::Button5Click);
    connect(Button1, &QPushButton::clicked, this, &THolidayForm::Button1Click);
}

void THolidayForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as on restoring after minimising;
    // skipping them keeps those from resetting the calendar and dropping unsaved list changes.
    if (!event->spontaneous())
        FormShow();
}

void THolidayForm::FormShow() {
    const QDate today = TheClock().Today();
    // The range is set before the date so today falls inside it, and it is renewed on each
    // showing, so a dialog kept past a year end follows the new year.
    Calendar1->setDateRange(QDate(today.year(), 1, 1), QDate(today.year(), 12, 31));
    CalendarMonth = today.month();
    Calendar1->setSelectedDate(today);
    Calendar1->setCurrentPage(today.year(), CalendarMonth);
    MonthLabel->setText(MonthNames.value(CalendarMonth));

    // Cleared first so a second showing does not add the stored dates again.
    DatesList->clear();
    // Bounded by the holidays stored: a damaged count lists no empty rows,
    // which OK would store.
    DatesList->addItems(ReadHolidays(CurrentUser));
}

// The month opens on its 1st, so no day such as 31 February can arise; the
// year never changes.
void THolidayForm::ShowCalendarMonth() {
    // The range's first day gives the year FormShow chose.
    const int year = Calendar1->minimumDate().year();
    Calendar1->setSelectedDate(QDate(year, CalendarMonth, 1));
    Calendar1->setCurrentPage(year, CalendarMonth);
    MonthLabel->setText(MonthNames.value(CalendarMonth));
}

void THolidayForm::Button4Click() {
    // December wraps to January of the same year, since the range allows no other.
    CalendarMonth = CalendarMonth >= 12 ? 1 : CalendarMonth + 1;
    ShowCalendarMonth();
}

void THolidayForm::Button3Click() {
    CalendarMonth = CalendarMonth <= 1 ? 12 : CalendarMonth - 1;
    ShowCalendarMonth();
}

void THolidayForm::Button2Click() {
    // The list holds dates as DateToStr text, so a duplicate is found by comparing text.
    const QString date = DateToStr(Calendar1->selectedDate());
    bool listed = false;
    for (int row = 0; row < DatesList->count(); ++row) {
        if (DatesList->item(row)->text() == date) {
            listed = true;
            MessageDlg(QStringLiteral("That holiday has already been added."), MsgDlgType::Plain,
                       mbOK);
        }
    }
    if (!listed)
        DatesList->addItem(date);
}

void THolidayForm::Button5Click() {
    const int row = DatesList->currentRow();
    // A current row that is not selected removes nothing; takeItem hands the item back, so it is
    // deleted here.
    if (row >= 0 && DatesList->item(row)->isSelected())
        delete DatesList->takeItem(row);
}

void THolidayForm::Button1Click() {
    // A failure leaves the old list whole.
    QStringList holidays;
    // Gathered in list order, which is the order written.
    for (int row = 0; row < DatesList->count(); ++row)
        holidays.append(DatesList->item(row)->text());
    try {
        // WriteHolidays reports failure by throwing RegistryError; the dialog then stays open with
        // the list intact, so OK can be tried again.
        WriteHolidays(CurrentUser, holidays);
    } catch (const RegistryError& error) {
        MessageDlg(QStringLiteral("The public holidays could not be stored because the database "
                                  "could not be written: %1")
                       .arg(QString::fromLocal8Bit(error.what())),
                   MsgDlgType::Error, mbOK);
        return;
    }
    accept();
}

void registerHolidayDialog(DialogShow& host) {
    // The factory makes a new form with no parent.
    host.registerDialog(DialogId::Holiday, [] { return new THolidayForm; });
}
