// The database's own files chosen in the real file dialogs under a real X
// server: as an export (the session list as text, its print as a PDF, the
// report's chart as a picture) and as an alarm sound.
#include "ChildRun.h"
#include "CoreState.h"
#include "FileLocks.h"
#include "ProgramHome.h"
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "UserSessions.h"
#include "core/Alarms.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "core/State.h"
#include "gui/DialogShow.h"
#include "gui/QtMessageLayer.h"
#include "gui/QtSound.h"
#include "monitor/Properties.h"
#include "platform/DataFolder.h"
#include "platform/InstanceLock.h"
#include "platform/RegFile.h"
#include "reports/Report.h"
#include "reports/SessionPrint.h"
#include "setup/Alarm.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QtTest>

namespace {

constexpr const char* ChildVariable = "WENDREL_STOREFILEGUARD_CHILD";

// The user at the keyboard: types Typed into the file dialog and presses
// Enter, answers Yes to the question whether to replace the file, and OK to
// any other box, whose text it keeps.
class User : public QObject {
public:
    explicit User(const QString& typed) : m_typed(typed) {
        // Two: a timer does not fire again while its own handler runs, and
        // the file dialog's handler waits in the question it asks.
        for (QTimer* timer : {&m_timer, &m_inner}) {
            connect(timer, &QTimer::timeout, this, [this] { poll(); });
            timer->start(50);
        }
    }
    QStringList boxes; // the texts of the boxes answered, in order
    int fileDialogs = 0;

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        // The file dialog's handler is still at work in the other timer's.
        if (!modal || modal == m_fileDialog)
            return;
        if (QPointer<QFileDialog> dialog = qobject_cast<QFileDialog*>(modal)) {
            m_fileDialog = dialog;
            ++fileDialogs;
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (edit) {
                dialog->activateWindow();
                (void)QTest::qWaitForWindowActive(dialog);
                edit->setFocus();
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(edit, m_typed);
                // A first Enter may only close the completer's list.
                for (int i = 0; i < 3 && dialog && dialog->isVisible(); ++i) {
                    QTest::keyClick(edit, Qt::Key_Return);
                    QTest::qWait(100);
                }
            }
            if (dialog && dialog->isVisible())
                dialog->reject();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes << box->text();
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            QAbstractButton* answer = yes ? yes : box->button(QMessageBox::Ok);
            if (answer)
                QTest::mouseClick(answer, Qt::LeftButton);
            else
                box->reject();
        }
    }

    QString m_typed;
    QTimer m_timer, m_inner;
    QPointer<QFileDialog> m_fileDialog;
};

const QString ProductKey = RegFile::ProductKey;

} // namespace

// Inside: the real windows and dialogs under a real X server.
class TestStoreFileGuardRun : public QObject {
    Q_OBJECT

private slots:
    // Typed over the database with Yes to the question whether to replace
    // it, an export used to be renamed over it: the program wrote on into
    // the deleted file and the next Exit's backup found no database. Now the
    // choice is refused in words naming the file and nothing is written: the
    // database is whole and Exit's backup holds the user.
    void anExportNamedAfterTheDatabaseIsRefused_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("Save Session Info As") << "save";
        QTest::newRow("Print, no printer") << "print";
        QTest::newRow("the chart's Export as Bitmap") << "export";
    }
    void anExportNamedAfterTheDatabaseIsRefused() {
        QFETCH(QString, command);
        ProgramHome program;
        QVERIFY(program.opened());
        InstanceLock running;
        QCOMPARE(running.acquire(), InstanceLock::State::Acquired);
        QuietSettings();
        ShowFloatingWindow = false;
        DontBackupDatabase = false;
        DisconnectOnExit = false;
        LoadAtStartUp = false;
        program.clock.setLocal(QDate(2025, 3, 20), QTime(12, 0));
        LogInMonthlyUser();
        IsAdmin = true;
        SetDaySessionCount("03/03/2025", 1);
        WriteSessionTimes("03/03/2025", 1, "10:00:00", "10:20:00", "1200", "0.5");
        const QString db = DataFolder::databaseFile();
        const quint64 inode = inodeOf(db);
        QVERIFY(holdsRecordLock(db));

        QtMessageLayer layer;
        setMessageLayer(&layer);
        DialogShow dialogs;
        setDialogHost(&dialogs);
        User user(db);
        if (command == "save") {
            TMainForm window;
            window.show();
            window.Savesessioninfoas1Click();
        } else if (command == "print") {
            SessionPrinter().setOutputFormat(QPrinter::PdfFormat);
            SessionPrinter().setOutputFileName(QString());
            TSessionPrintForm form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QTest::mouseClick(form.Button3, Qt::LeftButton);
        } else {
            TReportForm form;
            form.show();
            form.Bitmap1Click();
        }
        setMessageLayer(&program.messages);
        setDialogHost(nullptr);

        // The program writes on, into the file that is the database.
        WriteRegString("Login Name", "User2", "later");
        // Exit's tidy-up has the registry editor write the backup; it is
        // found beside the program, here on the path.
        qputenv("PATH", qgetenv("WENDREL_BIN_DIR") + ':' + qgetenv("PATH"));
        ResetTidyUp();
        CloseAppAndTidy();
        const auto backup = [] {
            QFile file(AppDirectory + "Wendrel Backup Database.reg");
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QTRY_VERIFY_WITH_TIMEOUT(backup().contains("\"Login Name\"=\"later\""), 20'000);
        QVERIFY(backup().contains("\"Login Name\"=\"ann\""));
        QCOMPARE(inodeOf(db), inode);
        QVERIFY(holdsRecordLock(db));
        {
            std::unique_ptr<RegistryStore> reader = RegistryStore::open(db).store;
            QVERIFY(reader);
            QCOMPARE(
                reader->readValue(ProductKey + "\\User1", "Login Name").value_or(RegValue()).text,
                QString("ann"));
            QCOMPARE(
                reader->readValue(ProductKey + "\\User2", "Login Name").value_or(RegValue()).text,
                QString("later"));
        }
        QCOMPARE(user.fileDialogs, 1);
        // The file dialog's own question, then the refusal.
        QCOMPARE(user.boxes.size(), 2);
        QVERIFY2(user.boxes[0].contains("already exists"), qPrintable(user.boxes[0]));
        QCOMPARE(user.boxes[1], db + " is one of Wendrel's own database files and cannot be used.");
        // Nothing was begun beside it, and nothing set aside.
        QCOMPARE(QDir(AppDirectory).entryList({"wendrel.db.*"}, QDir::Files), QStringList());
    }

    // The database chosen as an alarm sound is refused in the dialog, and
    // Play on it (an alarm stored so before) never opens it: the locks
    // SQLite holds on it stay.
    void theDatabaseIsNoAlarmSound() {
        ProgramHome program;
        QVERIFY(program.opened());
        QuietSettings();
        LogInMonthlyUser();
        const QString db = DataFolder::databaseFile();
        WriteRegString("Login Name", "User2", "later");
        QVERIFY(holdsRecordLock(db));
        OpenWatch watch({db});
        QVERIFY(watch.watching());
        QtSoundPlayer player;
        setSoundPlayer(&player);
        QtMessageLayer layer;
        setMessageLayer(&layer);

        // The dialog opens in the data folder.
        User user("wendrel.db");
        TAlarmForm form;
        form.setWindowTitle("Edit alarm");
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.CheckBox1->setChecked(true);
        form.CheckBox1Click();
        form.AlarmWaveFileLabel->setText(db);
        QTest::mouseClick(form.Button3, Qt::LeftButton);
        QTest::qWait(1500); // a sound loads in the background
        QCOMPARE(watch.opened(), QStringList());
        QVERIFY(holdsRecordLock(db));

        form.AlarmWaveFileLabel->setText(NoAlarmSound);
        QTest::mouseClick(form.BrowseButton, Qt::LeftButton);
        QCOMPARE(user.fileDialogs, 1);
        QCOMPARE(form.AlarmWaveFileLabel->text(), NoAlarmSound);
        setMessageLayer(&program.messages);
        setSoundPlayer(nullptr);
        const QString refusal = db + " is one of Wendrel's own database files and cannot be used.";
        QCOMPARE(user.boxes, QStringList({refusal, refusal}));
        QCOMPARE(watch.opened(), QStringList());
    }
};

// Outside: runs the above under its own X server.
class TestStoreFileGuard : public QObject {
    Q_OBJECT
private slots:
    void underARealXServer() { RUN_CHILD_UNDER_XVFB(ChildVariable, 6, "-screen 0 1024x768x24"); }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(ChildVariable)) {
        qunsetenv(ChildVariable);
        QApplication app(argc, argv);
        TestStoreFileGuardRun test;
        QTEST_SET_MAIN_SOURCE_PATH
        return runTests(&test, argc, argv);
    }
    QCoreApplication app(argc, argv);
    TestStoreFileGuard test;
    QTEST_SET_MAIN_SOURCE_PATH
    return runTests(&test, argc, argv);
}

#include "tst_storefileguard.moc"
