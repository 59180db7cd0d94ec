/*
 * Checks how account periods are computed, listed and rolled over: month and year lengths, account
 * type texts, the period that contains a given day, the list of periods since a user's creation,
 * and the end-of-period check. Each test starts from a fresh CoreState, a temporary store and a
 * fake clock set to noon on Wednesday 18 March 2026, so "today" is fixed. addUser writes a user's
 * registry values and then sets the logged-in globals that the period code reads. The recording
 * views stand in for the account window and the bill, so a test can see what would have been
 * shown.
 */
#include "CoreState.h"
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "core/Periods.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "core/State.h"
#include "core/Views.h"
#include "platform/Locale.h"

#include <QtTest>

namespace {

// Records what the period code sends to the account window. Each SetAccountPeriodItems call is
// appended with its texts and selected index, so the size of periodItems counts how often the list
// was refilled, while panels keeps only the last text for each status panel index.
struct RecordingAccountWindow final : AccountWindowView, SessionsPageView {
    QList<QPair<QStringList, int>> periodItems;
    // The window serves as its own sessions page, so calls made through SessionsPage land in the
    // same recorder.
    SessionsPageView* SessionsPage() override { return this; }
    QMap<int, QString> panels;
    void SetStatusPanel(int index, const QString& text) override { panels[index] = text; }
    void SetAccountPeriodItems(const AccountPeriodItemList& items, int selected) override {
        periodItems.append({items.texts(), selected});
    }
};

// Counts end-of-period bills; IsBillVisible reports false every time, so a bill is never treated
// as already open.
struct RecordingBill final : BillView {
    int shown = 0;
    bool IsBillVisible() const override { return false; }
    void ShowEndOfPeriodBill() override { ++shown; }
};

// The account type integers in the order AccountTypeStringToInteger returns them, starting from
// Weekly as 0.
enum { Weekly, Monthly, Quarterly, Yearly };

} // namespace

class TestPeriods : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    std::unique_ptr<TempStore> db;
    std::unique_ptr<FakeClock> clock;

    // Sets up user 1 as logged in with the given account type, bill date and creation date.
    // CalculateEndAccountDate takes the start just computed, so the last two lines must stay in
    // this order.
    void addUser(const QString& type, const QString& billDate, const QDate& created) {
        WriteRegString("Account Type", "User1", type);
        WriteRegString("Bill Date", "User1", billDate);
        WriteRegString("Creation Date", "User1", DateToStr(created));
        CurrentUser = 1;
        LoggedIn = true;
        UserCreationDate = DateToStr(created);
        AccountStartDate = CalculateAccountStartDate();
        AccountEndDate = CalculateEndAccountDate(AccountStartDate);
    }

private slots:
    void init() {
        core.emplace();
        db = std::make_unique<TempStore>();
        setFmt(FormatSettings::defaults());
        clock = std::make_unique<FakeClock>();
        clock->setLocal(QDate(2026, 3, 18), QTime(12, 0));
    }
    // Views are detached before the objects they point to go away, and the rest is torn down in
    // reverse order of creation.
    void cleanup() {
        setAccountWindowView(nullptr);
        setBillView(nullptr);
        clock.reset();
        db.reset();
        core.reset();
    }

    void monthLengthsFollowTheGregorianRule_data() {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("days");
        // Month 0 gives 31, the length of the December before January.
        QTest::newRow("Dec before Jan") << 0 << 2024 << 31;
        QTest::newRow("Feb 1999") << 2 << 1999 << 28;
        // 2000 is a leap year as a multiple of 400, while 2100, a multiple of 100 only, is not.
        QTest::newRow("Feb 2000") << 2 << 2000 << 29;
        QTest::newRow("Feb 2024") << 2 << 2024 << 29;
        QTest::newRow("Feb 2028") << 2 << 2028 << 29;
        QTest::newRow("Feb 2100") << 2 << 2100 << 28;
        QTest::newRow("Apr 2031") << 4 << 2031 << 30;
        QTest::newRow("Dec 2031") << 12 << 2031 << 31;
    }
    void monthLengthsFollowTheGregorianRule() {
        QFETCH(int, month);
        QFETCH(int, year);
        QFETCH(int, days);
        QCOMPARE(DaysPerMonth(month, year), days);
        QCOMPARE(DaysPerYear(year), QDate::isLeapYear(year) ? 366 : 365);
    }

    void accountTypeTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("weekly") << "Weekly" << int(Weekly) << "Week";
        QTest::newRow("monthly any case") << "mONTHLY" << int(Monthly) << "Month";
        QTest::newRow("quarterly") << "QUARTERLY" << int(Quarterly) << "Quarter";
        QTest::newRow("yearly") << "yearly" << int(Yearly) << "Year";
        // Matching ignores letter case, and unknown or empty texts fall back to Weekly, whose
        // period name is "Week".
        QTest::newRow("unknown") << "Fortnightly" << int(Weekly) << "Week";
        QTest::newRow("empty") << "" << int(Weekly) << "Week";
    }
    void accountTypeTexts() {
        QFETCH(QString, text);
        QFETCH(int, type);
        QFETCH(QString, name);
        QCOMPARE(AccountTypeStringToInteger(text), type);
        QCOMPARE(AccountPeriodName(type), name);
    }

    // The period that contains a day, and its end (the first day after it).
    void periodContainingADay_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("bill");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        // Each row gives the account type, the bill text, a day, and the start and end of the
        // period expected to contain that day.
        const auto row = [](const char* name, int type, const char* bill, QDate day, QDate start,
                            QDate end) {
            QTest::newRow(name) << type << QString(bill) << day << start << end;
        };
        row("weekly, Monday on a Monday", Weekly, "1", {2024, 1, 1}, {2024, 1, 1}, {2024, 1, 8});
        row("weekly, Monday on a Sunday", Weekly, "1", {2024, 1, 7}, {2024, 1, 1}, {2024, 1, 8});
        // Bill day 5 is Friday: from Tuesday 2 January 2024 the start goes back to Friday 29
        // December 2023, and the end comes seven days later.
        row("weekly, Friday on a Tuesday", Weekly, "5", {2024, 1, 2}, {2023, 12, 29}, {2024, 1, 5});
        // Out of range: Monday, never a start in the future.
        row("weekly, day 9", Weekly, "9", {2024, 1, 3}, {2024, 1, 1}, {2024, 1, 8});
        row("weekly, day 0", Weekly, "0", {2024, 1, 3}, {2024, 1, 1}, {2024, 1, 8});
        row("weekly, no number", Weekly, "x", {2024, 1, 3}, {2024, 1, 1}, {2024, 1, 8});

        // A bill day of 31 is clamped to a month's last day. February 2024 ends on the 29th, so 10
        // February lies in the period from 31 January to 29 February.
        row("monthly 31, Feb 2024", Monthly, "31", {2024, 2, 10}, {2024, 1, 31}, {2024, 2, 29});
        row("monthly 31, Mar 2024", Monthly, "31", {2024, 3, 5}, {2024, 2, 29}, {2024, 3, 31});
        row("monthly 31, Feb 2000", Monthly, "31", {2000, 2, 15}, {2000, 1, 31}, {2000, 2, 29});
        row("monthly 31, Feb 2023", Monthly, "31", {2023, 2, 15}, {2023, 1, 31}, {2023, 2, 28});
        // 29 February 2028 is itself a clamped start, so the day is its own period start.
        row("monthly 31, 29 Feb 2028", Monthly, "31", {2028, 2, 29}, {2028, 2, 29}, {2028, 3, 31});
        row("monthly 31, 28 Feb 2028", Monthly, "31", {2028, 2, 28}, {2028, 1, 31}, {2028, 2, 29});
        // 2100 is a common year, so 28 February is the clamped start there.
        row("monthly 31, 28 Feb 2100", Monthly, "31", {2100, 2, 28}, {2100, 2, 28}, {2100, 3, 31});
        row("monthly 31, 15 Apr", Monthly, "31", {2024, 4, 15}, {2024, 3, 31}, {2024, 4, 30});
        row("monthly 31, 30 Apr", Monthly, "31", {2024, 4, 30}, {2024, 4, 30}, {2024, 5, 31});
        row("monthly 1, 1 Jan", Monthly, "1", {2025, 1, 1}, {2025, 1, 1}, {2025, 2, 1});
        row("monthly 1, 31 Dec", Monthly, "1", {2024, 12, 31}, {2024, 12, 1}, {2025, 1, 1});
        row("monthly 15, Jan", Monthly, "15", {2031, 1, 10}, {2030, 12, 15}, {2031, 1, 15});
        // Bill day 0 behaves as day 1, while 99 is clamped like 31, here to 30 April.
        row("monthly 0", Monthly, "0", {2025, 3, 10}, {2025, 3, 1}, {2025, 4, 1});
        row("monthly 99", Monthly, "99", {2025, 4, 30}, {2025, 4, 30}, {2025, 5, 31});

        // Quarters run every three months from the bill date's month, here February, May, August
        // and November, so 10 May still lies in the quarter from 15 February.
        row("quarterly 15 Feb, on 10 May", Quarterly, "15/02/1998", {2025, 5, 10}, {2025, 2, 15},
            {2025, 5, 15});
        row("quarterly 15 Feb, on 15 May", Quarterly, "15/02/1998", {2025, 5, 15}, {2025, 5, 15},
            {2025, 8, 15});
        row("quarterly 15 Feb, on 20 Nov", Quarterly, "15/02/1998", {2025, 11, 20}, {2025, 11, 15},
            {2026, 2, 15});
        // Before the year's first quarter start, the period is the one from 15 November of the
        // year before.
        row("quarterly 15 Feb, on 10 Jan", Quarterly, "15/02/1998", {2025, 1, 10}, {2024, 11, 15},
            {2025, 2, 15});
        // From a bill date of 31 January the quarters start in January, April, July and October,
        // each clamped to its month's end, as with 30 April.
        row("quarterly 31 Jan, on 30 Apr", Quarterly, "31/01/1998", {2025, 4, 30}, {2025, 4, 30},
            {2025, 7, 31});
        row("quarterly 31 Jan, in Feb 2028", Quarterly, "31/01/1998", {2028, 2, 10}, {2028, 1, 31},
            {2028, 4, 30});

        row("yearly 15 Mar, on 10 Jan", Yearly, "15/03/1998", {2025, 1, 10}, {2024, 3, 15},
            {2025, 3, 15});
        row("yearly 15 Mar, on 15 Mar", Yearly, "15/03/1998", {2025, 3, 15}, {2025, 3, 15},
            {2026, 3, 15});
        // A year after a start in 1999 or 2000 is where the next one starts,
        // whatever the days in between.
        row("yearly 15 Mar, 1999", Yearly, "15/03/1998", {1999, 6, 1}, {1999, 3, 15},
            {2000, 3, 15});
        row("yearly 15 Mar, 2000", Yearly, "15/03/1998", {2000, 6, 1}, {2000, 3, 15},
            {2001, 3, 15});
        row("yearly 15 Jan, 2000", Yearly, "15/01/1998", {2000, 6, 1}, {2000, 1, 15},
            {2001, 1, 15});
        // A 29 February bill date starts on 28 February in common years and on 29 February in leap
        // years.
        row("yearly 29 Feb, common year", Yearly, "29/02/2000", {2025, 2, 28}, {2025, 2, 28},
            {2026, 2, 28});
        row("yearly 29 Feb, before it", Yearly, "29/02/2000", {2025, 2, 27}, {2024, 2, 29},
            {2025, 2, 28});
        row("yearly 29 Feb, into a leap year", Yearly, "29/02/2000", {2027, 3, 1}, {2027, 2, 28},
            {2028, 2, 29});
        row("yearly 29 Feb, 2100", Yearly, "29/02/2000", {2100, 3, 1}, {2100, 2, 28},
            {2101, 2, 28});
    }
    void periodContainingADay() {
        QFETCH(int, type);
        QFETCH(QString, bill);
        QFETCH(QDate, day);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        // The end is computed from the expected start, not from the day, so each row checks
        // AccountPeriodEnd on its own.
        QCOMPARE(AccountPeriodStart(type, bill, day), start);
        QCOMPARE(AccountPeriodEnd(type, bill, start), end);
    }

    // Over forty years every period ends where the next starts, and each of
    // its days, and no other, finds it as the period that contains it.
    void periodsMeetWithoutGapsOrOverlaps_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("bill");
        QTest::newRow("weekly Sunday") << int(Weekly) << "7";
        QTest::newRow("monthly 31") << int(Monthly) << "31";
        QTest::newRow("monthly 29") << int(Monthly) << "29";
        QTest::newRow("quarterly 30 Nov") << int(Quarterly) << "30/11/1998";
        QTest::newRow("yearly 15 Mar") << int(Yearly) << "15/03/1998";
        QTest::newRow("yearly 29 Feb") << int(Yearly) << "29/02/2000";
        QTest::newRow("yearly 31 Dec") << int(Yearly) << "31/12/1998";
    }
    void periodsMeetWithoutGapsOrOverlaps() {
        QFETCH(int, type);
        QFETCH(QString, bill);
        // The walk starts at the period containing 1 January 1999, which may begin in 1998.
        const QDate first = AccountPeriodStart(type, bill, QDate(1999, 1, 1));
        QDate start = first;
        while (start < QDate(2040, 1, 1)) {
            const QDate end = AccountPeriodEnd(type, bill, start);
            // An end that is not after its start would make the walk loop forever; the message
            // names the failing start.
            QVERIFY2(end > start, qPrintable(start.toString(Qt::ISODate)));
            for (QDate day = start; day < end; day = day.addDays(1))
                QCOMPARE(AccountPeriodStart(type, bill, day), start);
            // The end day must open the next period, not belong to this one.
            QCOMPARE(AccountPeriodStart(type, bill, end), end);
            start = end;
        }
    }

    // Two-digit years in the stored dates and in the list texts.
    void listsEveryPeriodSinceCreationAndSelectsTheCurrent() {
        FormatSettings fs = FormatSettings::defaults();
        fs.ShortDateFormat = "dd/MM/yy";
        setFmt(fs);
        RecordingAccountWindow window;
        setAccountWindowView(&window);
        // Created 20 January 1999 with bill day 15, the first period is 15 January to 15 February
        // 1999; with today 18 March 2026, the last is 15 March to 15 April 2026.
        addUser("Monthly", "15", QDate(1999, 1, 20));
        QCOMPARE(UserCreationDate, QString("20/01/99"));
        QCOMPARE(AccountStartDate, QString("15/03/26"));

        FillAccountComboBox();
        QCOMPARE(window.periodItems.size(), 1);
        const QStringList items = window.periodItems[0].first;
        // Twelve months for each of the 27 years from 1999 to 2025, three more for January to
        // March 2026, and one "All Months" entry make 328.
        QCOMPARE(items.size(), 1 + 27 * 12 + 3);
        // The current period, the last entry, is the selected one.
        QCOMPARE(window.periodItems[0].second, int(items.size()) - 1);
        QCOMPARE(items[0], QString("All Months"));
        QCOMPARE(items[1], QString("Month 1 : 15 Jan 99 - 15 Feb 99"));
        QCOMPARE(items[3], QString("Month 3 : 15 Mar 99 - 15 Apr 99"));
        QCOMPARE(items.last(), QString("Month 327 : 15 Mar 26 - 15 Apr 26"));
        // AccountPeriods keeps one entry for each list text, the "All" entry included, so index 3
        // is "Month 3".
        QCOMPARE(AccountPeriods.size(), items.size());
        QCOMPARE(AccountPeriods[3].StartDate, QDate(1999, 3, 15));
        QCOMPARE(AccountPeriods[3].EndDate, QDate(1999, 4, 15));
        QCOMPARE(AccountPeriods.last().EndDate, StrToDate(AccountEndDate));
    }

    // The first monthly period steps back a month when the bill day comes
    // after the creation day, even when it is clamped in that month.
    void firstMonthlyPeriodOfAUserCreatedBeforeTheBillDay() {
        // In February 2026 the bill day 31 clamps to the 28th, which is the creation day itself,
        // yet the list starts at 31 January.
        addUser("Monthly", "31", QDate(2026, 2, 28));
        const QStringList items = AccountPeriodItems();
        QCOMPARE(items, QStringList({"All Months", "Month 1 : 31 Jan 26 - 28 Feb 26",
                                     "Month 2 : 28 Feb 26 - 31 Mar 26"}));
    }

    void aUserCreatedTodayHasOnePeriodSelected() {
        RecordingAccountWindow window;
        setAccountWindowView(&window);
        // Created today on the bill date, so only the period starting today is listed, at index 1,
        // and it is selected.
        addUser("Yearly", "18/03/1998", clock->Today());
        FillAccountComboBox();
        QCOMPARE(window.periodItems.size(), 1);
        QCOMPARE(window.periodItems[0].first,
                 QStringList({"All Years", "Year 1 : 18 Mar 26 - 18 Mar 27"}));
        QCOMPARE(window.periodItems[0].second, 1);
    }

    // Far more than the 700 periods a fixed table would hold.
    void listsOverAThousandWeeks() {
        // Bill day 3 is Wednesday, the weekday of both the creation day and today, so every week
        // starts on a Wednesday and the last one starts today.
        addUser("Weekly", "3", QDate(2005, 6, 1)); // a Wednesday
        const QStringList items = AccountPeriodItems();
        // One period for each whole seven days since creation, plus the one that contains today.
        const qint64 weeks = QDate(2005, 6, 1).daysTo(clock->Today()) / 7 + 1;
        QVERIFY(weeks > 1000);
        QCOMPARE(items.size(), weeks + 1);
        QCOMPARE(AccountPeriods.size(), weeks + 1);
        QCOMPARE(items[1], QString("Week 1 : 01 Jun 05 - 08 Jun 05"));
        QCOMPARE(AccountPeriods.last().StartDate, QDate(2026, 3, 18));
        QCOMPARE(AccountPeriods[700].EndDate, AccountPeriods[701].StartDate);
    }

    void nobodyLoggedInLeavesTheListAlone() {
        RecordingAccountWindow window;
        setAccountWindowView(&window);
        // There is no addUser call, so nobody is logged in. AccountPeriods is filled beforehand to
        // show that neither call clears it.
        AccountPeriods = {TAccountPeriod{}, {QDate(2020, 1, 1), QDate(2020, 2, 1)}};
        QVERIFY(AccountPeriodItems().isEmpty());
        FillAccountComboBox();
        QVERIFY(window.periodItems.isEmpty());
        QCOMPARE(AccountPeriods.size(), 2);
    }

    void anUnreadableCreationDateStartsAtTheCurrentPeriod() {
        addUser("Monthly", "1", QDate(2020, 1, 1));
        // An unreadable creation date leaves only the period containing today, 1 March to 1 April
        // 2026.
        UserCreationDate = "no date";
        QCOMPARE(AccountPeriodItems(),
                 QStringList({"All Months", "Month 1 : 01 Mar 26 - 01 Apr 26"}));
    }

    // With a four-digit year a damaged creation date may lie centuries
    // back: the list reaches back a hundred years at the most.
    void aCreationDateCenturiesBackListsAHundredYears() {
        FormatSettings fs = FormatSettings::defaults();
        fs.ShortDateFormat = "dd/MM/yyyy";
        setFmt(fs);
        addUser("Yearly", "18/03/1998", QDate(2020, 3, 18));
        UserCreationDate = "18/03/0100";
        const QStringList items = AccountPeriodItems();
        // The 102 entries are "All Years" plus the 101 yearly periods from 18 March 1926 to 18
        // March 2026.
        QCOMPARE(items.size(), 102);
        QCOMPARE(AccountPeriods[1].StartDate, QDate(1926, 3, 18));
        QCOMPARE(AccountPeriods.last().StartDate, QDate(2026, 3, 18));
    }

    void endOfPeriodShowsTheBillOnceAndMovesOn_data() {
        QTest::addColumn<bool>("display");
        QTest::addColumn<bool>("billWindow");
        QTest::addColumn<int>("shown");
        QTest::newRow("bill on") << true << true << 1;
        QTest::newRow("bill off") << false << true << 0;
        QTest::newRow("no bill window") << true << false << 0;
    }
    void endOfPeriodShowsTheBillOnceAndMovesOn() {
        QFETCH(bool, display);
        QFETCH(bool, billWindow);
        QFETCH(int, shown);
        // The bill is shown only when DisplayBillWindow is on and a bill view is set; the rows
        // cover each of the two missing.
        DisplayBillWindow = display;
        RecordingBill bill;
        if (billWindow)
            setBillView(&bill);
        RecordingAccountWindow window;
        setAccountWindowView(&window);
        // Logged in on 10 March 2000, in the year from 15 March 1999.
        clock->setLocal(QDate(2000, 3, 10), QTime(9, 0));
        // Created 1 January 1998 with a yearly bill date of 15 March, so on 10 March 2000 the
        // current year runs from 15 March 1999 to 15 March 2000.
        addUser("Yearly", "15/03/1998", QDate(1998, 1, 1));
        QCOMPARE(AccountEndDate, QString("15/03/2000"));
        // Sessions are recorded under the new period's first day, and the rollover is expected to
        // report them as the new period's totals.
        WriteRegInteger("NumberOfSessions", "User1\\Session Info\\15/03/2000", 1);
        WriteToDataFile(1, "15/03/2000", 1, "2.50", sfCost);
        WriteToDataFile(1, "15/03/2000", 1, "600", sfTimeOnline);

        // 14 March is still the old year's last day.
        clock->setLocal(QDate(2000, 3, 14), QTime(9, 0));
        CheckEndOfAccountPeriod();
        QCOMPARE(bill.shown, 0);
        QVERIFY(window.periodItems.isEmpty());

        clock->setLocal(QDate(2000, 3, 15), QTime(9, 0));
        // On 15 March the end date is reached: the period moves on a year, and the totals, the
        // cost panel and the period list are taken afresh.
        CheckEndOfAccountPeriod();
        QCOMPARE(bill.shown, shown);
        QCOMPARE(AccountStartDate, QString("15/03/2000"));
        QCOMPARE(AccountEndDate, QString("15/03/2001"));
        QCOMPARE(AccountSessions, 1);
        QCOMPARE(AccountTimeOnline, 600);
        QCOMPARE(window.panels.value(3), QString::fromUtf8("Account Cost : £2.50"));
        QCOMPARE(window.periodItems.size(), 1);
        // Counting years from 15 March 1997, the year that contains the creation day, makes the
        // year from 15 March 2000 the fourth.
        QCOMPARE(window.periodItems[0].first.last(), QString("Year 4 : 15 Mar 00 - 15 Mar 01"));

        // Later the same day the new period holds: no second bill.
        clock->advanceSecs(3600);
        CheckEndOfAccountPeriod();
        QCOMPARE(bill.shown, shown);
        QCOMPARE(window.periodItems.size(), 1);
    }

    void periodsMoveOnWhenNobodyIsLoggedInWithoutTotals() {
        addUser("Weekly", "1", QDate(2026, 1, 1));
        // The end date lies far in the past and nobody is logged in, so the period jumps to the
        // week containing today, Monday 16 to Monday 23 March, not merely to the next week.
        AccountEndDate = "01/01/2026";
        LoggedIn = false;
        AccountSessions = 7;
        CheckEndOfAccountPeriod();
        QCOMPARE(AccountStartDate, QString("16/03/2026"));
        QCOMPARE(AccountEndDate, QString("23/03/2026"));
        // Totals are not recalculated while nobody is logged in, so the sessions count stays as
        // set.
        QCOMPARE(AccountSessions, 7);
    }
};

WENDREL_TEST_GUILESS_MAIN(TestPeriods)
#include "tst_periods.moc"
