/*
 * Checks the core's small helpers: finding a character from either end, taking a left substring,
 * writing minutes as hours and minutes, naming a day's tariff type, building the internal error
 * text from the tracked unit and procedure, and ShellExecuteOpen. ShellExecuteOpen is checked
 * through a RecordingShell, which records each program start and each document opened so the tests
 * compare what was asked for.
 */
#include "ProgramWarnings.h"
#include "core/Extended.h"
#include "core/State.h"
#include "platform/Shell.h"

#include "RecordingShell.h"
#include "TestSupport.h"

#include <QFile>
#include <QtTest>

class TestExtended : public QObject {
    Q_OBJECT
private slots:
    void charPosition_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fromEnd");
        QTest::addColumn<int>("position");
        const QString path = "C:\\Program Files\\Wendrel\\wendrel.exe";
        // Positions count from 1 and 0 means absent: in "C:\Program Files\..." the first backslash
        // is the third character, and the last, before "wendrel.exe", is the 25th.
        QTest::newRow("first backslash") << path << false << 3;
        QTest::newRow("last backslash: the folder") << path << true << 25;
        QTest::newRow("only one") << "a\\b" << true << 2;
        QTest::newRow("absent") << "wendrel.exe" << false << 0;
        QTest::newRow("absent from end") << "wendrel.exe" << true << 0;
        QTest::newRow("empty") << "" << true << 0;
    }
    void charPosition() {
        QFETCH(QString, text);
        QFETCH(bool, fromEnd);
        QFETCH(int, position);
        QCOMPARE(CharPosition('\\', text, fromEnd), position);
        // Since positions count from 1, the left string of that length ends on the backslash
        // itself; this only holds when one was found.
        if (position > 0)
            QCOMPARE(LeftString(text, position).back(), QChar('\\'));
    }

    void leftString() {
        // A count past the end gives the whole string; zero or a negative count gives an empty
        // one.
        QCOMPARE(LeftString("abc", 5), QString("abc"));
        QCOMPARE(LeftString("abc", 0), QString());
        QCOMPARE(LeftString("abc", -1), QString());
    }

    void decodeHoursMinutes_data() {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << "00:00";
        QTest::newRow("75") << 75 << "01:15";
        QTest::newRow("1439") << 1439 << "23:59";
        QTest::newRow("1440") << 1440 << "24:00";
        // Hours are not wrapped at 24 and may take more than two digits.
        QTest::newRow("6000") << 6000 << "100:00";
        // A negative count is written as a minus before its magnitude: -75 gives "-01:15".
        QTest::newRow("-75") << -75 << "-01:15";
        QTest::newRow("-5") << -5 << "-00:05";
        // The magnitude 2147483648 minutes is 35791394 hours and 8 minutes, so it must be formed
        // without overflowing int.
        QTest::newRow("int min") << std::numeric_limits<int>::min() << "-35791394:08";
    }
    void decodeHoursMinutes() {
        QFETCH(int, minutes);
        QFETCH(QString, text);
        QCOMPARE(DecodeHoursMinutesString(minutes), text);
    }

    // The weekday number is the tariff's day type: it names the day's key
    // for every day of a week, across a month's end and a leap day.
    void theWeekdayNumberNamesTheDayType() {
        const QStringList week = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        // 27 February 2000 is a Sunday, so the seven days pass the leap day 29 February and 1
        // March, and day i matches week[i].
        const QDate sunday(2000, 2, 27);
        for (int i = 0; i < 7; ++i)
            QCOMPARE(DayTypeNames.value(DayOfWeekMondayFirst(sunday.addDays(i))), week[i]);
    }

    void internalErrorText() {
        TRACK("Global Unit", "OpenSession");
        const QString tail = "\r\rError : List index out of bounds (3)\r\r"
                             "Please make a note of the above information and report it to "
                             "Ostrafel.\r\rsupport@wendrel.example";
        QCOMPARE(InternalErrorText("TTimer", "List index out of bounds (3)"),
                 "An internal error has occured in Wendrel.\r\rProcedure : OpenSession\r"
                 "Unit : Global Unit\rClass Name : TTimer" +
                     tail);
        // The second TRACK replaces the first, so the text names only the latest unit and
        // procedure.
        TRACK("MainApp", "Timer1Timer");
        // An empty class name is reported as "Unknown".
        QCOMPARE(InternalErrorText(QString(), "List index out of bounds (3)"),
                 "An internal error has occured in Wendrel.\r\rProcedure : Timer1Timer\r"
                 "Unit : MainApp\rClass Name : Unknown" +
                     tail);
    }

    void shellExecuteStartsPrograms() {
        RecordingShell shell;
        shell.onlyFoundPrograms = true;
        const QString longArgument(3000, 'x');
        // The argument string is split shell-style: the quoted part becomes one argument without
        // its quotes, and the 3000-character argument passes whole.
        ShellExecuteOpen("sh", "-c \"echo 'a b'\" " + longArgument, "/tmp", SW_HIDE);
        QCOMPARE(shell.starts.size(), 1);
        QCOMPARE(shell.starts[0].program, QString("sh"));
        QCOMPARE(shell.starts[0].arguments, QStringList({"-c", "echo 'a b'", longArgument}));
        QCOMPARE(shell.starts[0].directory, QString("/tmp"));
        QVERIFY(shell.documents.isEmpty());
    }

    void shellExecuteOpensDocuments() {
        TempHome home;
        QFile report(home.file("report.txt"));
        QVERIFY(report.open(QIODevice::WriteOnly));
        report.close();
        RecordingShell shell;
        shell.onlyFoundPrograms = true;
        // An existing file is opened as a document and its arguments are dropped; a URL goes to
        // the opener as it is.
        ShellExecuteOpen(report.fileName(), "ignored", home.path(), SW_SHOW);
        ShellExecuteOpen("https://wendrel.example/", "", "", SW_SHOW);
        // A relative name is resolved against the given directory, so it records the same full
        // path as the first call.
        ShellExecuteOpen("report.txt", "", home.path(), SW_SHOW);
        QVERIFY(shell.starts.isEmpty());
        QCOMPARE(shell.documents,
                 QStringList({report.fileName(), "https://wendrel.example/", report.fileName()}));
    }

    // A program that can't be found fails silently: never handed to the
    // document opener, which would look up a bare name as it likes.
    void aMissingProgramFailsSilently() {
        TempHome home;
        RecordingShell shell;
        shell.onlyFoundPrograms = true;
        ShellExecuteOpen("wendrel-no-such-program", "/E \"x.reg\"", home.path(), SW_HIDE);
        // Neither a bare name off the search path nor an absolute path to a missing file is
        // recorded anywhere.
        ShellExecuteOpen(home.file("missing.exe"), "", "", SW_SHOW);
        QVERIFY(shell.starts.isEmpty());
        QCOMPARE(shell.documents, QStringList());
    }
};

WENDREL_TEST_GUILESS_MAIN(TestExtended)
#include "tst_extended.moc"
