#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "core/Monitor.h"
#include "core/Views.h"
#include "platform/Locale.h"

#include <QtTest>

#include <stdexcept>

namespace {

struct Logged {
    QString category;
    QtMsgType type;
    QString text;
};
QList<Logged> logged;

void record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    logged.append({QString::fromLatin1(context.category), type, text});
}

// The warnings logged in one category.
QStringList warnings(const QString& category) {
    QStringList texts;
    for (const Logged& entry : logged) {
        if (entry.category == category && entry.type == QtWarningMsg)
            texts << entry.text;
    }
    return texts;
}

// An account window whose status bar cannot be written: a tick fails at its
// first step.
struct BrokenAccountWindow final : AccountWindowView {
    BrokenAccountWindow() { setAccountWindowView(this); }
    ~BrokenAccountWindow() override { setAccountWindowView(nullptr); }
    void SetStatusPanel(int, const QString&) override { throw std::runtime_error("no status bar"); }
};

} // namespace

class TestLogging : public QObject {
    Q_OBJECT
    QtMessageHandler previous = nullptr;

private slots:
    void init() {
        setFmt(FormatSettings::defaults());
        logged.clear();
        previous = qInstallMessageHandler(record);
    }
    void cleanup() { qInstallMessageHandler(previous); }

    // Every failing tick leaves a warning, though the user gets one box;
    // the box's text is logged as it was shown.
    void aFailingTickIsLoggedEachTime() {
        RecordingMessages messages;
        const BrokenAccountWindow window;
        SessionTick();
        SessionTick();
        QCOMPARE(messages.boxes.size(), 1);
        QCOMPARE(warnings("wendrel.session"), QStringList(2, "A tick failed: no status bar"));
        QCOMPARE(warnings("wendrel.windows"),
                 QStringList{QString(messages.boxes[0].text).replace('\r', ' ')});
    }

    // A write the store refuses is logged with SQLite's reason, and still
    // reaches the caller.
    void aRefusedWriteIsLogged() {
        TempStore db;
        {
            const RefusedWrites refused(db.store());
            QVERIFY_THROWS_EXCEPTION(RegistryError, db.store().writeString("Key", "Name", "x"));
        }
        const QStringList store = warnings("wendrel.store");
        QCOMPARE(store.size(), 1);
        QVERIFY2(store[0].startsWith("A write was refused: The registry database could not"),
                 qPrintable(store[0]));
        QVERIFY2(store[0].contains("readonly"), qPrintable(store[0]));
    }
};

WENDREL_TEST_GUILESS_MAIN(TestLogging)
#include "tst_logging.moc"
