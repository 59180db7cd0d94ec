#include "CoreState.h"
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "core/Registry.h"
#include "core/SessionRecords.h"
#include "core/State.h"
#include "core/Totals.h"
#include "core/Views.h"
#include "platform/Locale.h"

#include <QtTest>

#include <sqlite3.h>

#include <limits>

namespace {

struct PanelRecorder final : AccountWindowView {
    QMap<int, QString> panels;
    void SetStatusPanel(int index, const QString& text) override { panels[index] = text; }
};

// Sessions of user 2 on one day: (seconds text, cost text) each.
void writeDay(const QString& date, const QList<QPair<QString, QString>>& sessions, int count = -1) {
    WriteRegInteger("NumberOfSessions", "User2\\Session Info\\" + date,
                    count < 0 ? int(sessions.size()) : count);
    for (int k = 1; k <= sessions.size(); ++k) {
        WriteToDataFile(2, date, k, "10:00:00", sfStartTime);
        WriteToDataFile(2, date, k, sessions[k - 1].first, sfTimeOnline);
        WriteToDataFile(2, date, k, sessions[k - 1].second, sfCost);
    }
}

// The totals of the days from start up to end, read day by day.
DayTotals walk(const QDate& start, const QDate& end) {
    DayReader reader(*RegistryObject);
    DayTotals sum;
    for (QDate day = start; day < end; day = day.addDays(1)) {
        const DayTotals d = reader.read(DateToStr(day));
        sum.sessions += d.sessions;
        sum.seconds += d.seconds;
        sum.cost += d.cost;
    }
    return sum;
}

} // namespace

class TestTotals : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    std::unique_ptr<TempStore> db;
    std::unique_ptr<FakeClock> clock;

private slots:
    void init() {
        core.emplace();
        db = std::make_unique<TempStore>();
        setFmt(FormatSettings::defaults());
        clock = std::make_unique<FakeClock>();
        clock->setLocal(QDate(2025, 3, 4), QTime(18, 0));
        CurrentUser = 2;
    }
    void cleanup() {
        setAccountWindowView(nullptr);
        clock.reset();
        db.reset();
        core.reset();
    }

    void durationTexts_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << "00:00:00";
        QTest::newRow("59 s") << 59 << "00:00:59";
        QTest::newRow("1 h 2 min 5 s") << 3725 << "01:02:05";
        QTest::newRow("a day, not wrapped") << 86400 << "24:00:00";
        QTest::newRow("three-digit hours") << 360000 << "100:00:00";
        QTest::newRow("largest") << 2147483647 << "596523:14:07";
        QTest::newRow("negative: one sign") << -3725 << "-01:02:05";
    }
    void durationTexts() {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(OnlineIntegerToString(seconds), text);
    }

    // Today's key only; an empty or unreadable cost adds nothing, but its
    // seconds still count.
    void dailyTotalsComeFromTodaysKey() {
        writeDay("03/03/2025", {{"1000", "9.99"}});
        writeDay("04/03/2025", {{"60", "1.25"}, {"30", ""}, {"x", "0.5"}, {"15", "abc"}});
        writeDay("05/03/2025", {{"1000", "9.99"}});
        CalculateDailyTotals();
        QCOMPARE(DailyTimeOnline, 105);
        QCOMPARE(DailyCost, 1.75);

        clock->setLocal(QDate(2025, 3, 6), QTime(0, 5));
        CalculateDailyTotals();
        QCOMPARE(DailyTimeOnline, 0);
        QCOMPARE(DailyCost, 0.0);
    }

    void accountTotalsOverAPeriod_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("sessions");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<double>("cost");
        QTest::newRow("seven days, the end day excluded") << "01/03/2025"
                                                          << "08/03/2025" << 5 << 5100 << 6.5;
        QTest::newRow("the end day opens the next period") << "08/03/2025"
                                                           << "15/03/2025" << 1 << 7000 << 7.0;
        QTest::newRow("one day") << "02/03/2025"
                                 << "03/03/2025" << 2 << 600 << 1.0;
        QTest::newRow("end is start") << "01/03/2025"
                                      << "01/03/2025" << 0 << 0 << 0.0;
        QTest::newRow("end before start") << "08/03/2025"
                                          << "01/03/2025" << 0 << 0 << 0.0;
        QTest::newRow("end no date") << "01/03/2025"
                                     << "never" << 0 << 0 << 0.0;
        QTest::newRow("across the year") << "28/02/2025"
                                         << "01/01/2026" << 6 << 12100 << 13.5;
    }
    void accountTotalsOverAPeriod() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, sessions);
        QFETCH(int, seconds);
        QFETCH(double, cost);
        writeDay("28/02/2025", {{"500", "1.00"}}, 0); // count 0: nothing counts
        writeDay("01/03/2025", {{"1200", "2.00"}});
        writeDay("02/03/2025", {{"300", "0.40"}, {"300", "0.60"}});
        // Sessions without a count count nothing, and do not stop the walk.
        WriteToDataFile(2, "03/03/2025", 1, "999", sfTimeOnline);
        WriteToDataFile(2, "03/03/2025", 1, "99", sfCost);
        writeDay("05/03/2025", {{"2400", ""}}); // an empty cost, its seconds count
        writeDay("07/03/2025", {{"900", "3.50"}});
        writeDay("08/03/2025", {{"7000", "7.00"}});
        AccountSessions = AccountTimeOnline = 99;
        AccountCost = 99;
        CalculateAccountTotals(start, end);
        QCOMPARE(AccountSessions, sessions);
        QCOMPARE(AccountTimeOnline, seconds);
        QCOMPARE(AccountCost, cost);
    }

    // Only what the record procedures write counts: the count as an integer
    // no larger than a day's seconds, the fields as strings of
    // "Session<k>-..." with k up to the count, the names in any case.
    void onlyWellFormedRecordsCount() {
        const QString key = ProductPath("User2\\Session Info\\10/03/2025");
        db->store().writeDword(key, "numberofsessions", 3);
        db->store().writeString(key, "SESSION1-TIME ONLINE", "100");
        db->store().writeString(key, "session1-cost", "1.5");
        db->store().writeDword(key, "Session2-Time Online", 200); // wrong type
        db->store().writeString(key, "Session2-Cost", "2");
        db->store().writeString(key, "Session03-Time Online", "300"); // no such name
        db->store().writeString(key, "Session4-Time Online", "400");  // beyond the count
        db->store().writeString(key, "Session4-Cost", "4");
        db->store().writeString(key, "Session3-Cost",
                                QString(RegistryStore::MaxStringLength + 1, '1'));
        db->store().writeDword(ProductPath("User2\\Session Info\\11/03/2025"), "NumberOfSessions",
                               2000000000);
        CalculateAccountTotals("10/03/2025", "12/03/2025");
        QCOMPARE(AccountTimeOnline, 100);
        QCOMPARE(AccountCost, 3.5);
        QCOMPARE(AccountSessions, 3);
    }

    // A damaged "NumberOfSessions" counts the sessions the day holds: cut to
    // them when larger, all of them when below 0. A count of 0, or one below
    // the records, stands: what lies beyond a count was removed. Alike
    // through the day walk, the kept totals of years, today's totals and the
    // core's own reader.
    void aDamagedCountCountsTheSessionsHeld_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("counted");
        QTest::newRow("5000 holding 3") << 5000 << 3 << 3;
        QTest::newRow("largest holding 3") << std::numeric_limits<int>::max() << 3 << 3;
        QTest::newRow("-1 holding 3") << -1 << 3 << 3;
        QTest::newRow("smallest holding 3") << std::numeric_limits<int>::min() << 3 << 3;
        QTest::newRow("0 holding 3") << 0 << 3 << 0;
        QTest::newRow("2 holding 3") << 2 << 3 << 2;
        QTest::newRow("5000 holding none") << 5000 << 0 << 0;
        QTest::newRow("-1 holding none") << -1 << 0 << 0;
        // More than are read with the count.
        QTest::newRow("100 holding 70") << 100 << 70 << 70;
        QTest::newRow("-1 holding 70") << -1 << 70 << 70;
    }
    void aDamagedCountCountsTheSessionsHeld() {
        QFETCH(int, count);
        QFETCH(int, held);
        QFETCH(int, counted);
        QList<QPair<QString, QString>> sessions;
        for (int k = 1; k <= held; ++k)
            sessions.append({"60", QString::number(k)});
        writeDay("04/03/2025", sessions);
        WriteRegInteger("NumberOfSessions", SessionDayKey(2, "04/03/2025"), count);
        const double cost = counted * (counted + 1) / 2;

        QCOMPARE(ReadSessionCount(SessionDayKey(2, "04/03/2025")), counted);
        QList<SessionRecord> records;
        const DayTotals day = DayReader(*RegistryObject, true).read("04/03/2025", &records);
        QCOMPARE(day.sessions, counted);
        QCOMPARE(records.size(), counted);
        QCOMPARE(day.cost, cost);
        CalculateDailyTotals();
        QCOMPARE(DailyTimeOnline, 60 * counted);
        QCOMPARE(DailyCost, cost);
        for (const QString from : {"01/03/2025", "01/01/2020"}) { // walked, read at once
            CalculateAccountTotals(from, "01/01/2026");
            QCOMPARE(AccountSessions, counted);
            QCOMPARE(AccountTimeOnline, 60 * counted);
            QCOMPARE(AccountCost, cost);
        }
    }

    // A stored cost that is no finite number, or beyond any money (1e15 and
    // more: two such costs could sum past the largest double), counts 0, as
    // text that is no number does: every total stays finite.
    void costsThatAreNoMoneyCountNothing_data() {
        QTest::addColumn<QStringList>("costs");
        QTest::newRow("infinity") << QStringList{"inf", "-INF", "Infinity"};
        QTest::newRow("not a number") << QStringList{"nan", "NaN"};
        QTest::newRow("beyond a double") << QStringList{"1e400", "-1e400"};
        QTest::newRow("two that sum past a double") << QStringList{"1e308", "1e308"};
        QTest::newRow("1e15 either way") << QStringList{"1e15", "-1E15", "1000000000000000"};
    }
    void costsThatAreNoMoneyCountNothing() {
        QFETCH(QStringList, costs);
        QList<QPair<QString, QString>> sessions{{"60", "1.5"}};
        for (const QString& cost : costs)
            sessions.append({"60", cost});
        writeDay("04/03/2025", sessions);
        writeDay("05/03/2025", {{"60", "999999999999.5"}});
        const double total = 1.5 + 999999999999.5;

        QList<SessionRecord> records;
        QCOMPARE(DayReader(*RegistryObject, true).read("04/03/2025", &records).cost, 1.5);
        for (const SessionRecord& record : records.sliced(1))
            QCOMPARE(record.Cost, 0.0);
        CalculateDailyTotals();
        QCOMPARE(DailyCost, 1.5);
        for (const QString from : {"01/03/2025", "01/01/2020"}) { // walked, read at once
            CalculateAccountTotals(from, "01/01/2026");
            QCOMPARE(AccountCost, total);
        }
        const QByteArray text =
            SessionInfoExportText("March", QDate(2025, 3, 1), QDate(2025, 4, 1));
        QVERIFY2(text.contains("\r\nTotal Cost : 1000000000001\r\n"), text.constData());
    }

    void theAccountCostPanelShowsTheTotal() {
        writeDay("01/03/2025", {{"60", "1234.5"}});
        PanelRecorder window;
        setAccountWindowView(&window);
        CalculateAccountTotals("01/03/2025", "02/03/2025");
        QCOMPARE(window.panels,
                 (QMap<int, QString>{{3, QString::fromUtf8("Account Cost : £1,234.50")}}));
    }

    // The kept totals agree with a walk of DayReader day by day, over damage
    // of every kind the reader tolerates.
    void keptTotalsMatchTheDayWalk() {
        RegistryStore& store = db->store();
        const QString info = ProductPath(QStringLiteral("User2\\Session Info\\"));
        writeDay("01/03/2025", {{"60", "1.25"}, {"30", ""}, {"x", "0.5"}, {"15", "abc"}});
        writeDay("02/03/2025", {{"100", "2"}}, 3);             // count beyond the records
        writeDay("03/03/2025", {{"100", "2"}, {"7", "1"}}, 1); // records beyond the count
        writeDay("04/03/2025", {{"5", "1"}}, 0);
        writeDay("05/03/2025", {{"5", "1"}}, 90000);
        WriteRegString("NumberOfSessions", "User2\\Session Info\\06/03/2025", "1");
        WriteToDataFile(2, "06/03/2025", 1, "9", sfTimeOnline);
        writeDay("07/03/2025", {{"11", "0.1"}});
        store.writeDword(info + "07/03/2025", "Session1-Cost", 5); // no text
        writeDay("08/03/2025", {{"12", "0.2"}});
        store.writeString(info + "08/03/2025", "SESSION1-TIME ONLINE", "13"); // same value
        store.writeString(info + "08/03/2025", "Session01-Cost", "9");        // another name
        writeDay("09/03/2025", {{"14", "0.3"}});
        store.writeString(info + "09/03/2025", "Session1-Time Online",
                          QString(RegistryStore::MaxStringLength, u' ') + u'7');
        store.writeDword(info + "10/03/2025", "NumberOfSessions", 1);
        store.writeString(info + "10/03/2025", "session1-time online", "16");
        store.writeString(info + "10/03/2025", "session1-cost", "0.4");
        store.createKey(info + "11/03/2025\\Below");
        store.writeDword(info + "11/03/2025\\Below", "NumberOfSessions", 1);
        writeDay("12/03/2025", {{"17", "0.5"}, {"18", "0.6"}});
        // Plain digits, many and beyond an int.
        writeDay("14/03/2025",
                 {{"0000000000060", "0.1"}, {"99999999999", "0.2"}, {"999999999", "0.3"}});
        // Texts beyond ASCII: a no-break space trims away, other digits are none.
        writeDay("13/03/2025", {{QString::fromUtf8("\u00a019"), QString::fromUtf8("0.7\u00a0")},
                                {"20", QString::fromUtf8("\u0663")},
                                {" +21\t", "1e1"},
                                {"-3", " 2.5 "}});

        // Years of days are read at once; later calls use what was read.
        CalculateAccountTotals("01/01/2024", "01/01/2026");
        const DayTotals all = walk(QDate(2024, 1, 1), QDate(2026, 1, 1));
        QCOMPARE(AccountSessions, all.sessions);
        QCOMPARE(AccountTimeOnline, all.seconds);
        QCOMPARE(AccountCost, all.cost);
        const QDate first(2025, 2, 27);
        for (int from = 0; from < 16; ++from) {
            for (int to = from; to < 17; ++to) {
                const QDate start = first.addDays(from), end = first.addDays(to);
                CalculateAccountTotals(DateToStr(start), DateToStr(end));
                const DayTotals expected = walk(start, end);
                QCOMPARE(AccountSessions, expected.sessions);
                QCOMPARE(AccountTimeOnline, expected.seconds);
                QCOMPARE(AccountCost, expected.cost);
            }
        }

        // The report's day bars come from the kept days too: the same
        // figures, the times read as the charts read them.
        const QDate start = first, end = first.addDays(17);
        for (const int field : {sfTimeOnline, sfCost}) {
            QList<double> bars;
            ReadPeriodDayBars(start, end, field, [&bars](double value) { bars.append(value); });
            QCOMPARE(bars.size(), start.daysTo(end));
            DayReader reader(store);
            for (int i = 0; i < bars.size(); ++i) {
                const DayTotals day = reader.read(DateToStr(start.addDays(i)));
                QCOMPARE(bars[i], field == sfCost ? day.cost : day.timeValue);
            }
        }

        // Costs read with one decimal separator are read again with another.
        FormatSettings comma = Fmt();
        comma.DecimalSeparator = u',';
        comma.ThousandSeparator = u'.';
        setFmt(comma);
        CalculateAccountTotals("01/01/2024", "01/01/2026");
        QCOMPARE(AccountCost, walk(QDate(2024, 1, 1), QDate(2026, 1, 1)).cost);
    }

    // Years of days are read in runs at once: every day counts once, in
    // whichever run it falls.
    void keptTotalsOfManyDaysMatchTheDayWalk() {
        const QDate first(2017, 1, 1), end(2025, 1, 1);
        {
            RegistryStore::Transaction transaction(db->store());
            for (QDate day = first; day < end; day = day.addDays(1)) {
                const int n = int(day.toJulianDay() % 3);
                QList<QPair<QString, QString>> sessions;
                for (int k = 0; k < n; ++k)
                    sessions.append({QString::number(60 * (k + 1)), QString::number(day.day())});
                writeDay(DateToStr(day), sessions);
            }
            transaction.commit();
        }
        const DayTotals walked = walk(first, end);
        QVERIFY(walked.sessions > 2048);
        CalculateAccountTotals(DateToStr(first), DateToStr(end));
        QCOMPARE(AccountSessions, walked.sessions);
        QCOMPARE(AccountTimeOnline, walked.seconds);
        QCOMPARE(AccountCost, walked.cost);
    }

    // The kept totals find every day under its name in the date format in
    // use: one-digit days and months, month and year ends, a leap day, and
    // texts between the numbers of any kind.
    void keptTotalsMatchTheDayWalkInEveryDateFormat_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QChar>("separator");
        QTest::newRow("day first") << "dd/MM/yyyy" << QChar(u'/');
        QTest::newRow("no leading zeros") << "d/M/yyyy" << QChar(u'/');
        QTest::newRow("year first") << "yyyy/MM/dd" << QChar(u'-');
        QTest::newRow("two-digit year") << "MM/dd/yy" << QChar(u'.');
        QTest::newRow("spaces around") << "d / M / yyyy" << QChar(u'/');
        QTest::newRow("a capital between") << "dd/MM/yyyy" << QChar(u'X');
        QTest::newRow("a capital beyond ASCII") << "dd/MM/yyyy" << QChar(u'\u00c4');
        QTest::newRow("month names") << "dd/MMM/yyyy" << QChar(u'/');
    }
    void keptTotalsMatchTheDayWalkInEveryDateFormat() {
        QFETCH(QString, picture);
        QFETCH(QChar, separator);
        FormatSettings formats = FormatSettings::defaults();
        formats.ShortDateFormat = picture;
        formats.DateSeparator = separator;
        setFmt(formats);
        const QList<QDate> days{{2023, 1, 1},  {2023, 9, 9},   {2023, 12, 31}, {2024, 1, 1},
                                {2024, 2, 29}, {2024, 10, 10}, {2025, 2, 28},  {2025, 3, 1}};
        for (int k = 0; k < days.size(); ++k)
            writeDay(DateToStr(days[k]), {{QString::number(60 + k), QString::number(k) + ".25"}});

        // Years of days are read at once; each day alone then comes from them.
        const QDate first(2022, 12, 1), end(2025, 4, 1);
        CalculateAccountTotals(DateToStr(first), DateToStr(end));
        const DayTotals all = walk(first, end);
        QCOMPARE(all.sessions, days.size());
        QCOMPARE(AccountSessions, all.sessions);
        QCOMPARE(AccountTimeOnline, all.seconds);
        QCOMPARE(AccountCost, all.cost);
        for (int k = 0; k < days.size(); ++k) {
            CalculateAccountTotals(DateToStr(days[k]), DateToStr(days[k].addDays(1)));
            QCOMPARE(AccountSessions, 1);
            QCOMPARE(AccountTimeOnline, 60 + k);
        }
    }

    // Days kept under the names of one date format are looked up under
    // those of the next one set, though a date may read the same in both.
    void keptTotalsFollowTheDateFormat() {
        writeDay("01/03/2025", {{"60", "1"}});
        writeDay("15/12/2025", {{"30", "2"}});
        CalculateAccountTotals("01/03/2024", "03/03/2026");
        QCOMPARE(AccountSessions, 2);
        FormatSettings formats = FormatSettings::defaults();
        formats.ShortDateFormat = "d/M/yyyy"; // 31/12/2001 in both
        setFmt(formats);
        CalculateAccountTotals("1/3/2024", "3/3/2026");
        QCOMPARE(AccountSessions, walk(QDate(2024, 3, 1), QDate(2026, 3, 3)).sessions);
        QCOMPARE(AccountSessions, 1);
        QCOMPARE(AccountTimeOnline, 30);
    }

    // Period after period, as the bill and the report ask for them: once
    // more days are asked for than are worth walking, the days are read at
    // once and later periods read nothing of the store's days.
    void shortPeriodsComeToBeReadAtOnce() {
        UserCreationDate = "01/01/2020";
        writeDay("15/01/2024", {{"60", "1"}});
        int statements = 0;
        sqlite3_trace_v2(
            db->store().handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* counter, void*, void*) {
                ++*static_cast<int*>(counter);
                return 0;
            },
            &statements);
        QDate start(2023, 1, 1);
        for (int period = 0; period < 16; ++period, start = start.addMonths(1))
            CalculateAccountTotals(DateToStr(start), DateToStr(start.addMonths(1)));
        statements = 0;
        CalculateAccountTotals("01/01/2024", "01/02/2024");
        sqlite3_trace_v2(db->store().handle(), 0, nullptr, nullptr);
        QCOMPARE(AccountSessions, 1);
        QVERIFY2(statements < 10, qPrintable(QString::number(statements)));
    }

    // A record written after the totals were read, by this program or by
    // another, counts at the next call; another user's records never do.
    void keptTotalsFollowChanges() {
        const QString from = "01/03/2024", to = "03/03/2026"; // read at once
        writeDay("01/03/2025", {{"60", "1"}});
        CalculateAccountTotals(from, to);
        QCOMPARE(AccountSessions, 1);

        writeDay("02/03/2025", {{"40", "2"}});
        CalculateAccountTotals(from, to);
        QCOMPARE(AccountSessions, 2);
        QCOMPARE(AccountTimeOnline, 100);

        {
            auto other = RegistryStore::open(db->store().filePath()).store;
            other->writeString(ProductPath("User2\\Session Info\\02/03/2025"), "Session1-Cost",
                               "4");
        }
        CalculateAccountTotals(from, to);
        QCOMPARE(AccountCost, 5.0);

        CurrentUser = 3;
        CalculateAccountTotals(from, to);
        QCOMPARE(AccountSessions, 0);
        CurrentUser = 2;
        DeleteRegKey("User2\\Session Info\\01/03/2025");
        CalculateAccountTotals(from, to);
        QCOMPARE(AccountSessions, 1);
        QCOMPARE(AccountCost, 4.0);
    }

    // Another database opened in the place of the first (a restore) has
    // its own totals, wherever its store happens to lie.
    void keptTotalsBelongToTheirDatabase() {
        writeDay("01/03/2025", {{"60", "1"}});
        CalculateAccountTotals("01/03/2024", "03/03/2026");
        QCOMPARE(AccountSessions, 1);
        db.reset();
        db = std::make_unique<TempStore>();
        writeDay("02/03/2025", {{"60", "1"}, {"30", "2"}});
        CalculateAccountTotals("01/03/2024", "03/03/2026");
        QCOMPARE(AccountSessions, 2);
    }
};

WENDREL_TEST_GUILESS_MAIN(TestTotals)
#include "tst_totals.moc"
