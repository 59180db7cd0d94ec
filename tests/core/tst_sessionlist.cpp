#include "CoreState.h"
#include "ProgramWarnings.h"
#include "RecordingViews.h"
#include "TestSupport.h"
#include "UserSessions.h"
#include "core/Periods.h"
#include "core/Registry.h"
#include "core/SessionList.h"
#include "core/SessionRecords.h"
#include "core/Settings.h"
#include "core/State.h"
#include "core/Totals.h"
#include "platform/Locale.h"

#include <QProcess>
#include <QtTest>

#include <limits>
#include <signal.h>

namespace {

using Row = SessionsPageView::SessionRow;

// A row's texts as the list shows them.
QStringList rowTexts(const SessionsPageView::SessionList& list, qsizetype row) {
    QStringList texts;
    for (int column = 0; column < SessionListColumnCount; ++column)
        texts << SessionListText(list, row, column);
    return texts;
}

// A session of user 1; its times and cost as given, ending on its day.
void writeSession(const QString& date, int k, const QString& start, const QString& end,
                  const QString& seconds, const QString& cost) {
    WriteSessionTimes(date, k, start, end, seconds, cost);
    WriteToDataFile(1, date, k, date, sfEndDate);
}

// A day of Count sessions whose fields all name their number: start
// "10:00:0<k>"-like texts, cost "<k>".
void writeNumberedDay(const QString& date, int count) {
    SetDaySessionCount(date, count);
    for (int k = 1; k <= count; ++k) {
        const QString n = QString::number(k);
        writeSession(date, k, "S" + n, "E" + n, n, n);
        WriteToDataFile(1, date, k, "D" + n, sfEndDate);
    }
}

// The numbers the day's sessions carry, in order, if every field of each
// names the same number; an empty list with a note otherwise.
QList<int> numberedSessions(const QString& date) {
    QList<int> numbers;
    for (int k = 1; k <= DaySessionCount(date); ++k) {
        const QString n = SessionField(date, k, sfCost);
        if (SessionField(date, k, sfStartTime) != "S" + n ||
            SessionField(date, k, sfEndTime) != "E" + n ||
            SessionField(date, k, sfEndDate) != "D" + n ||
            SessionField(date, k, sfTimeOnline) != n) {
            qWarning("session %d of %s is a mix", k, qPrintable(date));
            return {};
        }
        numbers << n.toInt();
    }
    return numbers;
}

// Every session of Days, a line each: the day, its key and the session's
// fields.
QStringList sessionLines(const QList<SessionDay>& days) {
    QStringList lines;
    for (const SessionDay& day : days) {
        for (const SessionRecord& s : day.Sessions)
            lines << QStringList{day.Date.toString(Qt::ISODate),
                                 day.DateText,
                                 QString::number(s.Session),
                                 s.StartTime,
                                 s.EndTime,
                                 QString::number(s.Seconds),
                                 QString::number(s.Cost, 'g', 17)}
                         .join('|');
    }
    return lines;
}

// Years of days with none to a few sessions each, and days damaged in every
// way the day reader tolerates, with times of every shape.
void writeYearsOfDays() {
    RegistryStore& store = *RegistryObject;
    const auto dayPath = [](const QString& date) { return ProductPath(SessionDayKey(1, date)); };
    RegistryStore::Transaction transaction(store);
    const QStringList times{"08:05:10",  "23:59:59",  "9:05:00",
                            "10:00",     " 10:00:00", "ab:cd:ef",
                            "10:00:00 ", "",          QString::fromUtf8("\u0661\u0660:00:00"),
                            "99:99:99"};
    for (QDate day(2017, 1, 1); day < QDate(2025, 1, 1); day = day.addDays(1)) {
        const int n = int(day.toJulianDay() % 4);
        if (n == 3)
            continue; // no key at all
        const QString date = DateToStr(day);
        SetDaySessionCount(date, n);
        for (int k = 1; k <= n; ++k) {
            const qint64 i = day.toJulianDay() + k;
            writeSession(date, k, times[i % times.size()], times[(i + 3) % times.size()],
                         QString::number(60 * k + day.day()), QString::number(day.month() + k));
        }
    }
    const auto write = [&](const QString& date, const QString& name, const QString& text) {
        store.writeString(dayPath(date), name, text);
    };
    writeNumberedDay("02/02/2023", 3);
    SetDaySessionCount("02/02/2023", 5); // beyond the records
    writeNumberedDay("03/02/2023", 3);
    SetDaySessionCount("03/02/2023", 1); // records beyond it
    writeNumberedDay("04/02/2023", 2);
    SetDaySessionCount("04/02/2023", -1); // damaged below 0
    writeNumberedDay("05/02/2023", 2);
    SetDaySessionCount("05/02/2023", 90000);
    writeNumberedDay("06/02/2023", 2);
    write("06/02/2023", "NumberOfSessions", "2"); // a count that is text
    writeNumberedDay("07/02/2023", 2);
    store.writeDword(dayPath("07/02/2023"), "Session1-Cost", 5);          // no text
    store.writeDword(dayPath("07/02/2023"), "Session2-Start Time", 1000); // no text
    writeNumberedDay("08/02/2023", 2);
    write("08/02/2023", "SESSION1-TIME ONLINE", "13"); // the same value
    write("08/02/2023", "Session01-Cost", "9");        // another name
    write("08/02/2023", "Session2-Start TimeX", "x");  // another name
    writeNumberedDay("09/02/2023", 1);
    write("09/02/2023", "Session1-End Time", QString(RegistryStore::MaxStringLength + 1, u'1'));
    store.writeDword(dayPath("10/02/2023"), "NumberOfSessions", 2);
    write("10/02/2023", "session2-end date", "x"); // a session with no listed value
    write("10/02/2023", "session1-cost", "0.4");
    store.createKey(dayPath("11/02/2023") + "\\Below");
    store.writeDword(dayPath("11/02/2023") + "\\Below", "NumberOfSessions", 1);
    writeNumberedDay("12/02/2023", 70); // more than are read with a day's count
    transaction.commit();
}

const char* ChildVariable = "WENDREL_SESSIONLIST_CHILD";
constexpr int KillDaySessions = 400;

// The removing program: a day of many sessions, its first session removed
// again and again, each removal reported on stdout, until killed.
int runRemovalChild(const QString& path) {
    auto store = RegistryStore::open(path).store;
    RegistryObject = store.get();
    {
        RegistryStore::Transaction t(*RegistryObject);
        writeNumberedDay("03/03/2025", KillDaySessions);
        t.commit();
    }
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    while (RemoveSessionRecord(1, "03/03/2025", 1))
        out << "removed" << Qt::endl;
    return 0;
}

} // namespace

class TestSessionList : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    std::unique_ptr<TempStore> db;
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<RecordingAccountWindow> window;

    // Month n of the list.
    void choosePeriod(int item) { window->accountSelected = item; }

private slots:
    void init() {
        core.emplace();
        db = std::make_unique<TempStore>();
        setFmt(FormatSettings::defaults());
        clock = std::make_unique<FakeClock>();
        clock->setLocal(QDate(2025, 3, 20), QTime(12, 0)); // a Thursday
        LogInMonthlyUser();
        window = std::make_unique<RecordingAccountWindow>();
        FillAccountComboBox();
        QCOMPARE(window->accountItems.size(), 4); // all, January .. March
        QCOMPARE(window->accountSelected, 3);

        SetDaySessionCount("31/12/2024", 1); // before the first period
        writeSession("31/12/2024", 1, "09:00:00", "09:10:00", "600", "9");
        SetDaySessionCount("10/01/2025", 1);
        writeSession("10/01/2025", 1, "08:00:00", "08:30:00", "1800", "0.25");
        SetDaySessionCount("03/03/2025", 3); // a Monday
        writeSession("03/03/2025", 1, "10:00:00", "10:20:00", "1200", "0.5");
        writeSession("03/03/2025", 2, "12:00:00", "12:01:02", "62", "1.5");
        writeSession("03/03/2025", 3, "23:30:00", "00:15:00", "2700", "abc");
        SetDaySessionCount("20/03/2025", 1);
        writeSession("20/03/2025", 1, "11:00:00", "11:01:01", "61", "0.1");
        SetDaySessionCount("01/04/2025", 1); // the next period
        writeSession("01/04/2025", 1, "07:00:00", "07:10:00", "600", "7");
    }
    void cleanup() {
        window.reset();
        clock.reset();
        db.reset();
        core.reset();
    }

    // The current period, day by day with separators: the columns' texts,
    // the daily totals on each day's last row, the running total, and the
    // session number of each row.
    void theCurrentPeriodWithSeparators() {
        SeperateDays = true;
        ShowGridLines = true;
        DailyCost = 99;
        UpdateSessionInfoList();
        const QList<Row>& rows = window->sessionList.Rows;
        QCOMPARE(rows.size(), 6);
        QVERIFY(window->sessionGridLines);
        const QStringList expected[] = {
            {"Mon", "03/03/2025", "10:00:00", "10:20:00", "00:20:00", "£0.500", "", "£0.50"},
            {"", "03/03/2025", "12:00:00", "12:01:02", "00:01:02", "£1.500", "", "£2.00"},
            {"", "03/03/2025", "23:30:00", "00:15:00", "00:45:00", "£0.000", "£2.00", "£2.00"},
            {"", "", "", "", "", "", "", ""},
            {"Thu", "20/03/2025", "11:00:00", "11:01:01", "00:01:01", "£0.100", "£0.10", "£2.10"},
            {"", "", "", "", "", "", "", ""},
        };
        const int sessions[] = {1, 2, 3, -1, 1, -1};
        for (int r = 0; r < rows.size(); ++r) {
            QCOMPARE(rowTexts(window->sessionList, r), expected[r]);
            QCOMPARE(rows[r].Session, sessions[r]);
        }
        // Today's figures come from the list's last day, which is today.
        QCOMPARE(DailyCost, 0.1);
        QCOMPARE(DailyTimeOnline, 61);
    }

    // All periods run from the first day of the first period to the last of
    // the last; without separators; the list total is every listed cost.
    void allPeriodsWithoutSeparators() {
        SeperateDays = false;
        choosePeriod(0);
        UpdateSessionInfoList();
        const SessionsPageView::SessionList& list = window->sessionList;
        const QList<Row>& rows = list.Rows;
        QCOMPARE(rows.size(), 5);
        QCOMPARE(list.DateText(0), "10/01/2025");
        QCOMPARE(SessionListText(list, 0, slDay), "Fri");
        QCOMPARE(list.DateText(4), "20/03/2025");
        QCOMPARE(SessionListText(list, 4, slListTotal), "£2.35");
        for (const Row& row : rows)
            QVERIFY(row.Session > 0);
    }

    // A past period: its rows, and no figures for today.
    void aPastPeriodGivesNoDailyFigures() {
        choosePeriod(1);
        DailyCost = 5;
        DailyTimeOnline = 5;
        UpdateSessionInfoList();
        QCOMPARE(window->sessionList.Rows.size(), SeperateDays ? 2 : 1);
        QCOMPARE(window->sessionList.DateText(0), "10/01/2025");
        QCOMPARE(DailyCost, 0.0);
        QCOMPARE(DailyTimeOnline, 0);
        // February has no sessions: an empty list.
        choosePeriod(2);
        UpdateSessionInfoList();
        QVERIFY(window->sessionList.Rows.isEmpty());
    }

    // Logged out, the list keeps what it shows; no window, nothing at all.
    void nothingWithoutUserOrWindow() {
        UpdateSessionInfoList();
        QCOMPARE(window->sessionFills, 1);
        LoggedIn = false;
        UpdateSessionInfoList();
        QCOMPARE(window->sessionFills, 1);
        LoggedIn = true;
        window.reset();
        DailyCost = 7;
        UpdateSessionInfoList();
        QCOMPARE(DailyCost, 7.0);
    }

    // Removing renumbers the later sessions of the day, all five values
    // together, and counts one less.
    void removingASession_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QList<int>>("left");
        QTest::newRow("first of four") << "04/03/2025" << 4 << 1 << QList<int>{2, 3, 4};
        QTest::newRow("second of four") << "04/03/2025" << 4 << 2 << QList<int>{1, 3, 4};
        QTest::newRow("last of four") << "04/03/2025" << 4 << 4 << QList<int>{1, 2, 3};
        QTest::newRow("the only one") << "04/03/2025" << 1 << 1 << QList<int>{};
        QTest::newRow("middle of today") << "20/03/2025" << 3 << 2 << QList<int>{1, 3};
    }
    void removingASession() {
        QFETCH(QString, date);
        QFETCH(int, count);
        QFETCH(int, removed);
        QFETCH(QList<int>, left);
        writeNumberedDay(date, count);
        QVERIFY(RemoveSessionRecord(1, date, removed));
        QCOMPARE(DaySessionCount(date), count - 1);
        QCOMPARE(numberedSessions(date), left);
    }

    void removingNoSuchSessionChangesNothing() {
        writeNumberedDay("04/03/2025", 2);
        for (int k : {0, 3, -1})
            QVERIFY(!RemoveSessionRecord(1, "04/03/2025", k));
        QVERIFY(!RemoveSessionRecord(1, "05/03/2025", 1));
        QCOMPARE(numberedSessions("04/03/2025"), (QList<int>{1, 2}));
    }

    // A correction writes the times and the cost, the time online only when
    // asked, and the whole record or nothing. A session the day does not
    // hold, by its number or beyond the records of a damaged count, is left
    // alone.
    void correctingASession() {
        const QString date = "04/03/2025";
        writeNumberedDay(date, 3);
        SessionRecord record{2, "S9", "E9", 9, 9.5};
        {
            RefusedWrites refused(db->store(), "Session2-Cost");
            QVERIFY_THROWS_EXCEPTION(RegistryError, CorrectSessionRecord(1, date, record, true));
        }
        QCOMPARE(numberedSessions(date), (QList<int>{1, 2, 3}));

        QVERIFY(CorrectSessionRecord(1, date, record, false));
        QCOMPARE(SessionField(date, 2, sfTimeOnline), "2");
        QVERIFY(CorrectSessionRecord(1, date, record, true));
        const SessionRecord read = ReadSessionRecord(1, date, 2);
        QCOMPARE(read.StartTime, "S9");
        QCOMPARE(read.EndTime, "E9");
        QCOMPARE(read.Seconds, 9);
        QCOMPARE(read.Cost, 9.5);
        QCOMPARE(SessionField(date, 2, sfCost), "9.5");
        QCOMPARE(SessionField(date, 2, sfEndDate), "D2");

        SetDaySessionCount(date, 5000);
        QCOMPARE(RecordedSessionCount(1, date), 3);
        const auto dayValues = [this](const QString& day) {
            QStringList texts;
            for (const RegValue& v : db->store().values(ProductPath(SessionDayKey(1, day))))
                texts << v.name + '=' + v.text + QString::number(v.dword);
            return texts;
        };
        const QStringList stored = dayValues(date);
        for (int k : {0, -1, 4, 5000}) {
            record.Session = k;
            QVERIFY(!CorrectSessionRecord(1, date, record, true));
        }
        record.Session = 1;
        QVERIFY(!CorrectSessionRecord(1, "05/03/2025", record, true));
        QCOMPARE(dayValues(date), stored);
        QCOMPARE(dayValues("05/03/2025"), QStringList());
    }

    // A damaged count walks only the sessions the day holds.
    void aRemovalWalksOnlyTheSessionsThatExist() {
        writeNumberedDay("06/03/2025", 3);
        SetDaySessionCount("06/03/2025", 0x7fffffff);
        QVERIFY(RemoveSessionRecord(1, "06/03/2025", 1));
        QCOMPARE(DaySessionCount("06/03/2025"), 2);
        QCOMPARE(numberedSessions("06/03/2025"), (QList<int>{2, 3}));
    }

    // A removal killed part-way leaves the day as it was before a removal
    // or after it: the sessions a run of whole removals leaves, never a gap,
    // a mix of two sessions or one twice.
    void aKilledRemovalLeavesAConsistentDay() {
        const QString path = db->home().file("kill.db");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(ChildVariable, path);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        // Killed half-way through a removal: the time of one removal measured
        // on the two before it.
        QByteArray output;
        QElapsedTimer timer;
        qint64 firstDone = -1;
        while (output.count("removed") < 2 && child.waitForReadyRead(60000)) {
            output += child.readAllStandardOutput();
            if (firstDone < 0 && output.count("removed") >= 1)
                firstDone = timer.isValid() ? timer.elapsed() : 0;
            if (!timer.isValid())
                timer.start();
        }
        QVERIFY2(output.count("removed") >= 2, output.constData());
        const qint64 removal = qMax<qint64>(2, timer.elapsed() - qMax<qint64>(0, firstDone));
        QThread::msleep(quint64(removal / 2));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());

        auto store = RegistryStore::open(path).store;
        RegistryStore* const previous = RegistryObject;
        RegistryObject = store.get();
        const int count = DaySessionCount("03/03/2025");
        const QList<int> numbers = numberedSessions("03/03/2025");
        RegistryObject = previous;
        QVERIFY(count <= KillDaySessions - 2);
        QCOMPARE(numbers.size(), count);
        const int first = KillDaySessions - count + 1;
        for (int k = 0; k < count; ++k)
            QCOMPARE(numbers[k], first + k);
    }

    // A damaged count lists the sessions the day holds, no blank rows and
    // none left out, and the export counts the same.
    void aDamagedCountListsTheSessionsHeld_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("listed");
        QTest::newRow("5000") << 5000 << 3;
        QTest::newRow("largest") << std::numeric_limits<int>::max() << 3;
        QTest::newRow("negative") << -7 << 3;
        QTest::newRow("0") << 0 << 0;
    }
    void aDamagedCountListsTheSessionsHeld() {
        QFETCH(int, count);
        QFETCH(int, listed);
        SetDaySessionCount("03/03/2025", count);
        SeperateDays = false;
        UpdateSessionInfoList();
        const SessionsPageView::SessionList& list = window->sessionList;
        QCOMPARE(list.Rows.size(), listed + 1);
        for (int r = 0; r < listed; ++r) {
            QCOMPARE(list.DateText(r), "03/03/2025");
            QCOMPARE(list.Rows[r].Session, r + 1);
        }
        QCOMPARE(list.DateText(listed), "20/03/2025");
        QDate start, end;
        QVERIFY(AccountPeriodRange(3, 4, start, end));
        const QByteArray text = SessionInfoExportText(window->accountItems[3], start, end);
        QVERIFY(text.contains("\r\nNumber of connections : " + QByteArray::number(listed + 1) +
                              "\r\n"));
    }

    // The export: the chosen period's sessions and their own totals, byte
    // for byte, CR LF. An empty period gives the eleven heading lines.
    void theExportText_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<QByteArray>("expected");
        // The totals' line end, two empty lines, the heading and its rule.
        const QByteArray heading =
            "\r\n\r\n\r\n"
            "Date            Start Time      End Time      Time Online       Cost       List Total"
            "\r\n" +
            QByteArray(85, '-') + "\r\n";
        QTest::newRow("March") << 3
                               << QByteArray("Wendrel Session Information for User : ann\r\n\r\n"
                                             "Account Period : Month 3 : 01 Mar 25 - 01 Apr 25\r\n"
                                             "\r\n"
                                             "Number of connections : 4\r\n"
                                             "Total Time Online : 01:07:03\r\n"
                                             "Total Cost : 2.1") +
                                      heading +
                                      "03/03/2025        10:00:00        10:20:00        00:20:00"
                                      "        \xC2\xA3"
                                      "0.50        \xC2\xA3"
                                      "0.50\r\n"
                                      "03/03/2025        12:00:00        12:01:02        00:01:02"
                                      "        \xC2\xA3"
                                      "1.50        \xC2\xA3"
                                      "2.00\r\n"
                                      "03/03/2025        23:30:00        00:15:00        00:45:00"
                                      "        \xC2\xA3"
                                      "0.00        \xC2\xA3"
                                      "2.00\r\n"
                                      "20/03/2025        11:00:00        11:01:01        00:01:01"
                                      "        \xC2\xA3"
                                      "0.10        \xC2\xA3"
                                      "2.10\r\n";
        // The totals are February's own, not the current period's.
        QTest::newRow("empty February")
            << 2
            << QByteArray("Wendrel Session Information for User : ann\r\n\r\n"
                          "Account Period : Month 2 : 01 Feb 25 - 01 Mar 25\r\n\r\n"
                          "Number of connections : 0\r\n"
                          "Total Time Online : 00:00:00\r\n"
                          "Total Cost : 0") +
                   heading;
    }
    void theExportText() {
        QFETCH(int, item);
        QFETCH(QByteArray, expected);
        CalculateAccountTotals(AccountStartDate, AccountEndDate);
        QDate start, end;
        QVERIFY(AccountPeriodRange(item, 4, start, end));
        const QByteArray text = SessionInfoExportText(window->accountItems[item], start, end);
        QCOMPARE(text, expected);
        QCOMPARE(text.count("\r\n"), text.count('\n'));
    }

    // All periods of a user of years: the list's rows and texts, its
    // separators and running total, and today's figures.
    void allPeriodsOfYears() {
        UserCreationDate = "15/01/2022";
        FillAccountComboBox();
        QCOMPARE(window->accountItems.size(), 40);
        SeperateDays = true;
        choosePeriod(0);
        UpdateSessionInfoList();
        const SessionsPageView::SessionList& list = window->sessionList;
        QCOMPARE(list.Rows.size(), 10);
        QCOMPARE(rowTexts(list, 0), (QStringList{"Tue", "31/12/2024", "09:00:00", "09:10:00",
                                                 "00:10:00", "£9.000", "£9.00", "£9.00"}));
        QCOMPARE(rowTexts(list, 1), QStringList(8, QString()));
        QCOMPARE(list.Rows[1].Session, -1);
        QCOMPARE(rowTexts(list, 6), (QStringList{"", "03/03/2025", "23:30:00", "00:15:00",
                                                 "00:45:00", "£0.000", "£2.00", "£11.25"}));
        QCOMPARE(SessionListText(list, 8, slListTotal), "£11.35");
        QCOMPARE(DailyCost, 0.1);
        QCOMPARE(DailyTimeOnline, 61);
    }

    // Years of sessions are read from every day at once: the days, the
    // list's texts and the last day's count are what walking the days one
    // by one gives, over damage of every kind the day reader tolerates.
    void yearsReadAtOnceAreWhatTheDayWalkGives() {
        writeYearsOfDays();
        // Enough days to be read in runs at once.
        QVERIFY(RegistryObject->subKeys(ProductPath(SessionDayKey(1, QString()))).size() > 2048);
        const QDate start(2016, 12, 30), end(2025, 1, 1);
        QList<SessionDay> atOnce;
        QVERIFY(ReadSessionDaysAtOnce(start, end, atOnce));
        const int lastCount = SessionCount;
        const SessionsPageView::SessionList list = ReadSessionList(start, end, true);

        SessionCount = -1;
        QList<SessionDay> walked = WalkSessionDays(start, end);
        QCOMPARE(SessionCount, lastCount);
        QCOMPARE(sessionLines(atOnce), sessionLines(walked));

        const SessionsPageView::SessionList expected = MakeSessionList(std::move(walked), true);
        QCOMPARE(list.Rows.size(), expected.Rows.size());
        for (qsizetype row = 0; row < list.Rows.size(); ++row) {
            QCOMPARE(rowTexts(list, row), rowTexts(expected, row));
            QCOMPARE(list.Rows[row].Session, expected.Rows[row].Session);
        }
    }

    void periodRanges() {
        QDate start, end;
        QVERIFY(AccountPeriodRange(0, 4, start, end));
        QCOMPARE(start, QDate(2025, 1, 1));
        QCOMPARE(end, QDate(2025, 4, 1));
        QVERIFY(AccountPeriodRange(2, 4, start, end));
        QCOMPARE(start, QDate(2025, 2, 1));
        QCOMPARE(end, QDate(2025, 3, 1));
        QVERIFY(!AccountPeriodRange(4, 4, start, end));
        QVERIFY(!AccountPeriodRange(-1, 4, start, end));
        QVERIFY(!start.isValid());
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(ChildVariable))
        return runRemovalChild(qEnvironmentVariable(ChildVariable));
    QCoreApplication app(argc, argv);
    TestSessionList test;
    QTEST_SET_MAIN_SOURCE_PATH
    return runTests(&test, argc, argv);
}

#include "tst_sessionlist.moc"
