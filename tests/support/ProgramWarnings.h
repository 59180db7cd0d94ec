#pragma once
// Every test fails on a warning of the program's own categories (wendrel.*)
// that it did not declare: an unplanned refused write or failing tick is a
// fault, not noise in the log. A test that plants a fault declares the
// warning it expects with an ExpectedWarning. The warnings are printed
// either way, and the rest of the log (Qt's own warnings, QtTest's
// messages) goes on as before.

#include <QObject>
#include <QRegularExpression>
#include <QtTest>

// Runs the test object as QTest::qExec does, watching the program's
// warnings in every test function. Returns the number of failed tests.
int runTests(QObject* testObject, int argc, char** argv);

// While it lives, warnings of Category whose text matches Pattern are
// expected: they fail nothing. At its end the test fails unless at least
// one came (when MustCome), since a planted fault that leaves no trace in
// the log is a fault too. Declare it in the test function (or the block)
// that plants the fault.
class ExpectedWarning {
public:
    ExpectedWarning(const char* category, const QRegularExpression& pattern, bool mustCome = true);
    ~ExpectedWarning();
    ExpectedWarning(const ExpectedWarning&) = delete;
    ExpectedWarning& operator=(const ExpectedWarning&) = delete;

    // How many matching warnings came so far.
    int seen() const;

private:
    QByteArray m_category;
    QRegularExpression m_pattern;
    bool m_mustCome;
    int m_seen = 0;
    friend struct WarningWatch;
};

// The message layer's double: while one is installed, the trace an error
// box leaves (logged just before the box opens) is expected once the double
// records that box, since the test reads the boxes it shows. A trace no
// box follows stays unexpected.
void boxDoubleInstalled(bool installed);
void errorBoxRecorded(const QString& text);

// QTEST_MAIN and QTEST_GUILESS_MAIN, run through runTests.
#define WENDREL_TEST_MAIN_WRAPPER(TestObject, ...)                                                 \
    int main(int argc, char* argv[]) {                                                             \
        QTest::Internal::callInitMain<TestObject>();                                               \
        __VA_ARGS__                                                                                \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return runTests(&tc, argc, argv);                                                          \
    }
#define WENDREL_TEST_MAIN(TestObject) WENDREL_TEST_MAIN_WRAPPER(TestObject, QTEST_MAIN_SETUP())
#define WENDREL_TEST_GUILESS_MAIN(TestObject)                                                      \
    WENDREL_TEST_MAIN_WRAPPER(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
