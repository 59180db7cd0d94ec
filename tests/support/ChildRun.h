#pragma once
// Window tests that need a real X server run their cases in a second copy of
// themselves on that server: the copy is told apart by an environment
// variable, and its QtTest output becomes part of this test's log (where the
// sanitizer reports of the child are looked for too).

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ChildResult {
    // Ended by itself, with status 0 and no test failed.
    bool passed = false;
    QString output;
};

// What is missing to run a child under xvfb-run (with the packages to
// install), for QSKIP; empty when nothing is.
QString missingXvfbRun();

// The warnings of the program's own categories (wendrel.*) among the lines
// a real copy of the program wrote to standard error, for a test of the
// whole program to fail on one it did not plant, as an in-process test
// does. Writes the lines on to this test's standard error, so they stay in
// its log.
QStringList programWarnings(const QByteArray& standardError);

// Runs this executable with ChildVariable set in Env (else this process's
// environment), under xvfb-run with the given server arguments when they are
// not empty, else directly (on a display Env names). Waits up to TimeoutMs.
ChildResult runThisTestAsChild(const char* childVariable,
                               QProcessEnvironment env = QProcessEnvironment::systemEnvironment(),
                               const QString& xvfbServerArguments = QString(),
                               int timeoutMs = 120'000);

// In a test function: runs this test's child cases (told apart by
// ChildVariable) under an X server of their own with the given server
// arguments, and fails unless all Cases of them passed; skips when
// xvfb-run is missing.
#define RUN_CHILD_UNDER_XVFB(childVariable, cases, serverArguments)                                \
    do {                                                                                           \
        if (const QString missing_ = missingXvfbRun(); !missing_.isEmpty())                        \
            QSKIP(qPrintable(missing_));                                                           \
        const ChildResult run_ = runThisTestAsChild(                                               \
            childVariable, QProcessEnvironment::systemEnvironment(), serverArguments);             \
        QVERIFY2(run_.passed, qPrintable(run_.output));                                            \
        QVERIFY2(run_.output.contains(QStringLiteral("Totals: %1 passed, 0 failed").arg(cases)),   \
                 qPrintable(run_.output));                                                         \
    } while (false)
