/*
 * Chains a message handler in front of QtTest's: each message is passed on, and a wendrel.*
 * warning or critical that no live ExpectedWarning matches fails the current test. While a box
 * double is installed, an unmatched wendrel.windows warning is held as a pending trace until an
 * error box with the same text is recorded; any later message, the double's removal or the end of
 * the run fails it instead. All state is static in WarningWatch.
 */
#include "ProgramWarnings.h"

#include <QMutex>

#include <cstdio>
#include <optional>
#include <utility>

struct WarningWatch {
    static inline QMutex mutex;
    static inline QList<ExpectedWarning*> expected;
    static inline QtMessageHandler testLibHandler = nullptr;
    static inline bool outsideTestFunction = false; // an unexpected warning came between tests
    // The number of installed box doubles; traces are held only while it is above zero.
    static inline int boxDoubles = 0;
    // An unexpected wendrel.windows warning waiting for the box it may be the
    // trace of, with where it was logged.
    struct Pending {
        QString text;
        QByteArray file;
        int line = 0;
    };
    static inline std::optional<Pending> pendingTrace;

    static bool isProgramWarning(QtMsgType type, const char* category) {
        return (type == QtWarningMsg || type == QtCriticalMsg) && category &&
               qstrncmp(category, "wendrel.", 8) == 0;
    }

    // Whether a declared expectation takes the warning (counting it).
    static bool take(const char* category, const QString& text) {
        const QMutexLocker lock(&mutex);
        bool taken = false;
        // Every matching expectation is counted, so two overlapping ones both see the same
        // warning.
        for (ExpectedWarning* expectation : std::as_const(expected)) {
            if (expectation->m_category == category &&
                expectation->m_pattern.match(text).hasMatch()) {
                ++expectation->m_seen;
                taken = true;
            }
        }
        return taken;
    }

    static void fail(const char* category, const QString& text, const char* file, int line) {
        // No test function is running, so no failure can be attached; runTests reports it at the
        // end.
        if (!QTest::currentTestFunction()) {
            outsideTestFunction = true;
            return;
        }
        const QByteArray why =
            QByteArray("Unexpected ") + category +
            " warning (declare an ExpectedWarning if the test plants it): " + text.toLocal8Bit();
        // context.file may be null, so this file's location is used then.
        QTest::qFail(why.constData(), file ? file : __FILE__, file ? line : __LINE__);
    }

    // A pending trace no error box claimed is unexpected after all.
    static void settlePending() {
        if (!pendingTrace)
            return;
        // Cleared before failing, so the same trace cannot be reported twice.
        const Pending pending = *std::exchange(pendingTrace, std::nullopt);
        fail("wendrel.windows", pending.text,
             pending.file.isEmpty() ? nullptr : pending.file.data(), pending.line);
    }

    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        // Any new message settles the held trace first: its error box must be recorded before
        // anything else is logged.
        settlePending();
        const bool unexpected =
            isProgramWarning(type, context.category) && !take(context.category, text);
        // QtTest's own handler prints it (or drops it under QTest::ignoreMessage).
        testLibHandler(type, context, text);
        if (!unexpected)
            return;
        if (boxDoubles > 0 && qstrcmp(context.category, "wendrel.windows") == 0)
            pendingTrace = Pending{text, context.file, context.line};
        else
            fail(context.category, text, context.file, context.line);
    }
};

void boxDoubleInstalled(bool installed) {
    WarningWatch::boxDoubles += installed ? 1 : -1;
    if (!installed)
        WarningWatch::settlePending();
}

void errorBoxRecorded(const QString& text) {
    // The box text is compared with carriage returns turned into spaces; on a mismatch the trace
    // stays, and the next line fails it.
    if (WarningWatch::pendingTrace &&
        WarningWatch::pendingTrace->text == QString(text).replace(u'\r', u' '))
        WarningWatch::pendingTrace.reset();
    WarningWatch::settlePending();
}

int runTests(QObject* testObject, int argc, char** argv) {
    QTest::qInit(testObject, argc, argv);
    // Over QtTest's handler, which qInit installed.
    WarningWatch::testLibHandler = qInstallMessageHandler(WarningWatch::handle);
    int failed = QTest::qRun();
    // A trace still held after the last test would otherwise go unreported.
    WarningWatch::settlePending();
    qInstallMessageHandler(WarningWatch::testLibHandler);
    QTest::qCleanup();
    if (WarningWatch::outsideTestFunction) {
        std::fprintf(stderr, "FAIL: an unexpected wendrel.* warning came between test functions\n");
        ++failed;
    }
    return failed;
}

ExpectedWarning::ExpectedWarning(const char* category, const QRegularExpression& pattern,
                                 bool mustCome)
    : m_category(category), m_pattern(pattern), m_mustCome(mustCome) {
    const QMutexLocker lock(&WarningWatch::mutex);
    WarningWatch::expected.append(this);
}

ExpectedWarning::~ExpectedWarning() {
    {
        const QMutexLocker lock(&WarningWatch::mutex);
        WarningWatch::expected.removeOne(this);
    }
    // Fails only inside a test function that has not already failed, so one fault does not add a
    // second failure.
    if (m_mustCome && m_seen == 0 && QTest::currentTestFunction() && !QTest::currentTestFailed()) {
        const QByteArray why = "The expected " + m_category + " warning matching \"" +
                               m_pattern.pattern().toLocal8Bit() + "\" never came";
        QTest::qFail(why.constData(), __FILE__, __LINE__);
    }
}

int ExpectedWarning::seen() const {
    const QMutexLocker lock(&WarningWatch::mutex);
    return m_seen;
}
