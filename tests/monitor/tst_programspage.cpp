// The Programs page of the account window.
#include "CoreState.h"
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "core/Programs.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "core/State.h"
#include "core/UserRecords.h"
#include "core/Users.h"
#include "monitor/ProgramsPage.h"
#include "monitor/Properties.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Program numbers start at 1, matching the keys that setPrograms writes under User1\ProgramsN as i
// + 1; the name is returned as read and stays empty unless the read sets it.
QString storedFile(int program) {
    QString name;
    ReadRegString("Filename", "User1\\Programs" + QString::number(program), name);
    return name;
}

// A value that cannot be read gives -1, so a missing tick is told apart from a stored false (0); a
// stored true converts to 1.
int storedTick(int program) {
    bool tick = false;
    if (!ReadRegBool("AutoProgramClose", "User1\\Programs" + QString::number(program), tick))
        return -1;
    return tick;
}

// Starts at -1 so that a count the read never sets shows as -1 rather than as an empty list of 0.
int storedCount() {
    int count = -1;
    ReadRegInteger("NumberOfPrograms", "User1", count);
    return count;
}

// Answers the file dialog with one name and keeps what it was asked.
class FileDialogLayer final : public MessageLayer {
public:
    // Installs itself as the message layer for as long as it lives; the destructor puts nullptr
    // back, so the layer must outlive every click it is meant to answer.
    explicit FileDialogLayer(QString answer) : m_answer(std::move(answer)) {
        setMessageLayer(this);
    }
    ~FileDialogLayer() override { setMessageLayer(nullptr); }
    // Answers any message box with the buttons value it was given.
    int messageDlg(const QString&, MsgDlgType, int buttons, int) override { return buttons; }
    // Records the caption and then the filter, so asked holds one pair per dialog in call order.
    QString openFileName(const QString& caption, const QString&, const QString& filter) override {
        asked << caption << filter;
        return m_answer;
    }
    // A save dialog gets an empty name, as if cancelled.
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    void beep() override {}
    QStringList asked;

private:
    QString m_answer;
};

} // namespace

// Each test runs between init and cleanup, so every test starts with a fresh core state, store,
// clock and message recorder.
class TestProgramsPage : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    std::unique_ptr<TempStore> db;
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<RecordingMessages> messages;
    // A QPointer reads null if the window is destroyed elsewhere, which keeps the delete in
    // cleanup harmless.
    QPointer<TMainForm> window;

    // Creates any missing parent folders and leaves the file owner-only with execute permission so
    // it can run; returns an empty path if the file cannot be opened.
    QString writeScript(const QString& name, const QByteArray& text) {
        const QString path = db->home().file(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(text);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // Writes the count first, then one key set per program numbered from 1. Every tick is true
    // except the second program's (i == 1), so {a, b, c} stores ticks 1, 0, 1.
    void setPrograms(const QStringList& files) {
        WriteRegInteger("NumberOfPrograms", "User1", int(files.size()));
        for (int i = 0; i < files.size(); ++i) {
            WriteRegString("Filename", "User1\\Programs" + QString::number(i + 1), files[i]);
            WriteRegBool("AutoProgramClose", "User1\\Programs" + QString::number(i + 1), i != 1);
        }
    }
    // Tests call setPrograms before this, so the window is built over programs that are already
    // stored.
    void logIn() {
        LogInAs(1);
        QVERIFY(LoggedIn);
        window = new TMainForm;
        window->show();
    }
    TProgramsPage* page() const { return window->findChild<TProgramsPage*>(); }
    QTreeWidget* list() const { return page()->ProgramsListView; }
    // Reads column 1 of each top-level row; column 0 carries only the tick.
    QStringList files() const {
        QStringList names;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            names << list()->topLevelItem(i)->text(1);
        return names;
    }

private slots:
    // The user added here becomes User1, whose keys the helpers read and write and whom logIn logs
    // in as.
    void init() {
        core.emplace();
        db = std::make_unique<TempStore>();
        clock = std::make_unique<FakeClock>();
        messages = std::make_unique<RecordingMessages>();
        ShowTipForm = false;
        TUserInfo user;
        user.LoginName = "ann";
        user.AccountType = "Monthly";
        user.BillDate = "1";
        QVERIFY(AddEditUser(user));
    }
    // Tears down in reverse order of creation, with the window going before the store and core it
    // reads.
    void cleanup() {
        delete window;
        messages.reset();
        clock.reset();
        db.reset();
        core.reset();
    }

    void theListShowsEachProgramWithItsTick() {
        setPrograms({"/bin/a", "/bin/b", "/bin/c"});
        logIn();
        QCOMPARE(files(), (QStringList{"/bin/a", "/bin/b", "/bin/c"}));
        QCOMPARE(list()->topLevelItem(0)->checkState(0), Qt::Checked);
        QCOMPARE(list()->topLevelItem(1)->checkState(0), Qt::Unchecked);
        QCOMPARE(list()->currentItem(), list()->topLevelItem(0));
        QCOMPARE(list()->headerItem()->text(0), "Auto Close");
        QCOMPARE(list()->headerItem()->text(1), "File name");
        // The design widths, or what the heading needs ("Auto Close" does).
        QVERIFY(list()->columnWidth(0) >= 65);
        // The first column must be between 65 and 85 pixels wide.
        QVERIFY(list()->columnWidth(0) <= 65 + 20);
        QCOMPARE(list()->columnWidth(1), 428);
        QCOMPARE(page()->findChild<QLabel*>("Label5")->text(),
                 "Below is a list of programs that will be executed when you open a session, ie "
                 "when you connect to the internet. To add new programs, press the Add button.");
        QCOMPARE(page()->findChild<QPushButton*>("Button16")->text(), "&Add");
        QCOMPARE(page()->findChild<QPushButton*>("Button2")->text(), "&Remove");
    }

    // A new program is ticked; a cancelled dialog adds nothing.
    void addTakesAnExistingFile() {
        const QString script = writeScript("bin/tool", "#!/bin/sh\n");
        logIn();
        // The database's lock, refused in words that name it.
        const QString lock = db->home().file("wendrel.lock");
        QVERIFY(QFile(lock).open(QIODevice::WriteOnly));
        // The four clicks take these answers in order: an empty name (cancel), a missing file, the
        // lock and the script. Only the lock produces a message and only the script is stored, so
        // the count ends at 1.
        messages->fileNames = {"", db->home().file("missing"), lock, script};
        for (int i = 0; i < 4; ++i)
            page()->Button16->click();
        QCOMPARE(messages->fileDialogCaptions, QStringList(4, "Add start-up program"));
        QCOMPARE(messages->texts(),
                 QStringList{lock + " is one of Wendrel's own database files and cannot be used."});
        QCOMPARE(storedCount(), 1);
        QCOMPARE(storedFile(1), script);
        QCOMPARE(storedTick(1), 1);
        QCOMPARE(files(), QStringList{script});
        QCOMPARE(list()->topLevelItem(0)->checkState(0), Qt::Checked);
        QCOMPARE(NumberOfPrograms, 1);

        // Linux programs carry no extension: the dialog shows every file.
        FileDialogLayer layer(script);
        page()->Button16->click();
        QCOMPARE(layer.asked, (QStringList{"Add start-up program", "Programs (*)"}));
        QCOMPARE(storedCount(), 2);
    }

    // A tick is stored when it changes, by keyboard as by mouse; a click
    // anywhere in the list stores every row's tick.
    void ticksAreStoredAsTheyChange() {
        setPrograms({"/bin/a", "/bin/b"});
        logIn();
        list()->setFocus();
        list()->setCurrentItem(list()->topLevelItem(1));
        QTest::keyClick(list(), Qt::Key_Space);
        QCOMPARE(list()->topLevelItem(1)->checkState(0), Qt::Checked);
        QCOMPARE(storedTick(2), 1);

        // Changed behind the store's back, then a click in empty space.
        window->ShowPage(AccountPage::TabSheet5);
        // Waits for the layout so that a point 5 pixels above the viewport's bottom is a real spot
        // to click.
        QTRY_VERIFY(list()->viewport()->height() > 100);
        // The stored tick of program 1 is set false while its row still shows Checked; because the
        // click stores every row's tick, the value returns to 1.
        WriteRegBool("AutoProgramClose", "User1\\Programs1", false);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          QPoint(10, list()->viewport()->height() - 5));
        QTRY_COMPARE(storedTick(1), 1);
    }

    void removeMovesTheLaterProgramsDown() {
        setPrograms({"/bin/a", "/bin/b", "/bin/c"});
        logIn();
        // What a session started moves with its program.
        ProgramsRunning = true;
        // Only the third slot gets an id. After the second program is removed, that id must sit at
        // index 1.
        ProgramProcesses.resize(3);
        ProgramProcesses[2].ProcessId = 333;
        list()->setCurrentItem(list()->topLevelItem(1));
        messages->answers = {mbYes};
        page()->Button2->click();
        QCOMPARE(messages->texts(),
                 QStringList{"Are you sure you want to remove this program from the list?"});
        QCOMPARE(storedCount(), 2);
        QCOMPARE(storedFile(2), "/bin/c");
        QCOMPARE(storedTick(2), 1);
        QCOMPARE(files(), (QStringList{"/bin/a", "/bin/c"}));
        QCOMPARE(ProgramProcesses.size(), size_t(2));
        QCOMPARE(ProgramProcesses[1].ProcessId, 333);

        // With no prompt, no new box appears and the count of boxes stays at the one from the
        // first removal.
        DeletePrompt = false;
        list()->setCurrentItem(list()->topLevelItem(1));
        page()->Button2->click();
        QCOMPARE(messages->boxes.size(), 1);
        QCOMPARE(storedCount(), 1);
        QCOMPARE(files(), QStringList{"/bin/a"});
        ProgramsRunning = false;
    }

    // A double click runs the program now, in its own folder.
    void doubleClickRunsTheProgram() {
        const QString script = writeScript("tools/run.sh", "#!/bin/sh\npwd > \"$0.ran\"\n");
        setPrograms({script});
        logIn();
        list()->setCurrentItem(list()->topLevelItem(0));
        // The script writes its working directory to "$0.ran". The comparison with the tools
        // folder shows that it ran in its own folder.
        page()->ProgramsListViewDblClick();
        QTRY_COMPARE(QFile::exists(script + ".ran"), true);
        QFile ran(script + ".ran");
        // Waits for content as well, since the file can exist before pwd's output is written to
        // it.
        QTRY_VERIFY(ran.size() > 0);
        QVERIFY(ran.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLocal8Bit(ran.readAll().trimmed()), db->home().file("tools"));
        // Not a session program.
        QVERIFY(ProgramProcesses.empty());
    }
};

// The moc include below is needed because the class declares Q_OBJECT inside this source file.
WENDREL_TEST_MAIN(TestProgramsPage)
#include "tst_programspage.moc"
