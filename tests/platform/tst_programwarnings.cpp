/*
 * Runs the binary twice to check how the program's own warning categories affect test results.
 * main starts TestProgramWarnings unless the child variable is set; that test reruns this same
 * binary with the variable set, so main runs TestPlantedWarnings instead. The planted copy emits
 * one kind of warning per function. The outer test reduces the copy's log to PASS/FAIL lines,
 * compares them with a fixed list, and then looks for each expected warning text in that log.
 */
#include "ChildRun.h"
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "platform/Logging.h"
#include "platform/MessageLayer.h"
#include "platform/RegistryStore.h"

#include <QtTest>

namespace {

// Environment variable that marks the second copy; main checks it to choose which test class to
// run.
const char kChildVariable[] = "WENDREL_PROGRAMWARNINGS_CHILD";

} // namespace

// Run in a second copy of the test: each function plants one kind of
// warning, and the copy's log tells which of them failed.
class TestPlantedWarnings : public QObject {
    Q_OBJECT

private slots:
    // A store-category warning with no ExpectedWarning declared, so the list expects this function
    // to FAIL.
    void unplannedStoreWarning() { qCWarning(lcStore, "planted refusal"); }
    // Two rows of the same function, so the outer test can see that a failure is charged to the
    // row that warned and not to the whole function.
    void unplannedWarningInADataRow_data() {
        QTest::addColumn<bool>("warn");
        QTest::newRow("quiet") << false;
        QTest::newRow("warns") << true;
    }
    void unplannedWarningInADataRow() {
        QFETCH(bool, warn);
        if (warn)
            qCWarning(lcSession, "planted tick failure");
    }
    // Both warnings match the declared category and pattern, so the function passes and seen()
    // counts 2; the second line must still appear in the log.
    void declaredWarning() {
        const ExpectedWarning expected("wendrel.line", QRegularExpression("^planted line"));
        qCWarning(lcLine, "planted line fault");
        qCWarning(lcLine, "planted line fault again");
        QCOMPARE(expected.seen(), 2);
    }
    // The pattern would match, but the category differs, so the clock warning counts as unplanned
    // and the declared line warning never comes: FAIL.
    void declaredInAnotherCategory() {
        const ExpectedWarning expected("wendrel.line", QRegularExpression("^planted"));
        qCWarning(lcClock, "planted clock fault");
    }
    // Declares a warning that is never emitted; the outer test expects a FAIL and the "never came"
    // message.
    void declaredWarningThatNeverCame() {
        const ExpectedWarning expected("wendrel.clock", QRegularExpression("^No time"));
    }
    // qWarning uses Qt's default category, not one of the program's, so the outer test expects it
    // to pass.
    void othersWarningsPass() { qWarning("planted plain warning"); }
    // The outer test expects a PASS and the log line "wendrel.windows: planted error box", with a
    // space where the box text has its carriage return.
    void errorBoxTheDoubleRecords() {
        RecordingMessages messages;
        MessageDlg("planted\rerror box", MsgDlgType::Error, mbOK);
        QCOMPARE(messages.boxes.size(), 1);
    }
    // A windows warning with no box after it is expected to FAIL with the "Unexpected
    // wendrel.windows warning" text.
    void windowsWarningNoBoxFollows() {
        RecordingMessages messages;
        qCWarning(lcWindows, "planted sound fault");
    }
    // The refused write throws RegistryError, and the list expects PASS, so the refusal
    // RefusedWrites plants must not fail the function.
    void refusedWriteItPlants() {
        TempStore db;
        const RefusedWrites refused(db.store());
        QVERIFY_THROWS_EXCEPTION(RegistryError, db.store().writeString("Key", "Name", "x"));
    }
};

// Checks the result of the planted copy from outside, because a failing function inside one QtTest
// run cannot be observed as a pass.
class TestProgramWarnings : public QObject {
    Q_OBJECT

private slots:
    // An unplanned warning of the program's own categories fails the test
    // function it came in, a declared one does not (but must come), and the
    // log keeps every warning and QtTest's own lines.
    void onlyPlannedProgramWarningsPass() {
        // The outer test must fail if the copy passed, since several planted functions are meant
        // to fail.
        const ChildResult child = runThisTestAsChild(kChildVariable);
        QVERIFY2(!child.passed, "the planted warnings failed nothing");
        QStringList results;
        // Reduces each result line to its verdict and function, e.g. "PASS   :
        // TestPlantedWarnings::declaredWarning() …" becomes "PASS declaredWarning()", and "FAIL!
        // : …::unplannedWarningInADataRow(warns) …" keeps its row tag.
        for (const QString& line : child.output.split('\n'))
            if (line.startsWith("PASS   : ") || line.startsWith("FAIL!  : "))
                results << line.section(' ', 0, 0) + ' ' + line.section("::", 1).section(' ', 0, 0);
        // QtTest reports functions in declaration order, with initTestCase and cleanupTestCase
        // added around them, so this list follows the slot order of TestPlantedWarnings.
        QCOMPARE(results, (QStringList{
                              "PASS initTestCase()",
                              "FAIL! unplannedStoreWarning()",
                              "PASS unplannedWarningInADataRow(quiet)",
                              "FAIL! unplannedWarningInADataRow(warns)",
                              "PASS declaredWarning()",
                              "FAIL! declaredInAnotherCategory()",
                              "FAIL! declaredWarningThatNeverCame()",
                              "PASS othersWarningsPass()",
                              "PASS errorBoxTheDoubleRecords()",
                              "FAIL! windowsWarningNoBoxFollows()",
                              "PASS refusedWriteItPlants()",
                              "PASS cleanupTestCase()",
                          }));
        // Each text must appear in the copy's log: the warnings themselves, plus the two messages
        // for an unplanned warning and for a declared one that never came.
        for (const char* printed :
             {"wendrel.store: planted refusal", "wendrel.line: planted line fault again",
              "planted plain warning", "wendrel.windows: planted error box",
              "Unexpected wendrel.windows warning (declare an ExpectedWarning if the test "
              "plants it): planted sound fault",
              "The expected wendrel.clock warning matching \"^No time\" never came"})
            QVERIFY2(child.output.contains(printed), printed);
    }
};

// The same executable serves as both the outer test and the planted copy; the environment variable
// decides which one runs.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        // Cleared before the planted tests run, so nothing they start inherits it.
        qunsetenv(kChildVariable);
        TestPlantedWarnings planted;
        return runTests(&planted, argc, argv);
    }
    TestProgramWarnings test;
    QTEST_SET_MAIN_SOURCE_PATH
    return runTests(&test, argc, argv);
}

#include "tst_programwarnings.moc"
