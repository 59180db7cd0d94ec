/*
 * Drives the setup wizard through its pages against a real store opened in a temporary home
 * folder. The fixtures are a fake clock, recorded message boxes and a host that records which
 * dialog opens after Finish. init opens the database and then seeds the data folder, which
 * supplies the shipped presets and the sound file the tests expect; cleanup closes the database
 * and tears down the fixtures in reverse order. Components are reached by object name through
 * child(): Button3 is Next, Button5 is Back, Button4 is Finish and Button2 is Help. Tests that
 * start mid-wizard set WizardPageIndex and call ShowWizardPage together, then check the boxes
 * shown, the page reached and what the store holds.
 */
#include "CoreState.h"
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "controls/linklabel.h"
#include "core/GlobalUnit.h"
#include "core/UserRecords.h"
#include "platform/DataFolder.h"
#include "platform/IniFile.h"
#include "platform/Locale.h"
#include "setup/Wizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

// Q_INIT_RESOURCE cannot be used inside a namespace, hence this free function. initTestCase calls
// it once, before any test.
static void initSeedResources() {
    Q_INIT_RESOURCE(core);
}

namespace {

// Records the dialogs the wizard opens after Finish.
class RecordingHost final : public DialogHost {
public:
    // The host is installed only for this object's lifetime. shown collects each dialog id in the
    // order the wizard asks for it.
    RecordingHost() { setDialogHost(this); }
    ~RecordingHost() override { setDialogHost(nullptr); }
    void ShowDialog(DialogId id) override { shown.append(id); }
    bool NoDialogOpen() const override { return true; }
    QList<DialogId> shown;
};

// The helper takes (key, name), while ReadRegString takes (name, key). The result of the read is
// ignored.
QString regString(const QString& key, const QString& name) {
    QString value;
    ReadRegString(name, key, value);
    return value;
}

int regInt(const QString& key, const QString& name) {
    // A missing entry reads as -1: several tests compare against -1 to prove nothing was written.
    int value = -1;
    ReadRegInteger(name, key, value);
    return value;
}

// The wizard's texts, copied character for character, because the comparisons are exact.
const QString InvalidBillDate = "Bill date entered is invalid.";
const QString PasswordsDiffer = "Passwords do not match, please re-enter.";
const QString NoPreset = "You have not chosen any timezone presets, you will need to manually "
                         "define them if your phone company was'nt in the list.";

} // namespace

// The setup wizard driven through its pages by component name, against a
// real store in a temporary data folder.
class TestWizard : public QObject {
    Q_OBJECT
private:
    // Emplaced fresh in each init and reset in each cleanup, so no test sees another's core state.
    std::optional<CoreState> core;
    std::unique_ptr<TempHome> home;
    std::unique_ptr<FakeClock> clock; // Sunday 15 March 2026
    std::unique_ptr<RecordingMessages> messages;
    std::unique_ptr<RecordingHost> host;

    // qFatal ends the whole run, so a renamed component stops every test rather than failing just
    // one.
    template <typename T> static T* child(QWidget& w, const char* name) {
        T* found = w.findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no component %s", name);
        return found;
    }
    static QLineEdit* edit(QWidget& w, const char* name) { return child<QLineEdit>(w, name); }
    // Going through QAbstractButton lets the same helper press push buttons, check boxes and radio
    // buttons.
    static void click(QWidget& w, const char* name) { child<QAbstractButton>(w, name)->click(); }
    static int page(TWizardForm& w) { return w.PageControl1->currentIndex(); }
    // setCurrentIndex does not emit activated, which Qt emits only on user interaction. It is
    // emitted here so the wizard rebuilds its bill-date controls.
    static void chooseAccount(TWizardForm& w, int index) {
        w.AccountComboBox->setCurrentIndex(index);
        emit w.AccountComboBox->activated(index);
    }
    static void selectPreset(TWizardForm& w, const QString& name) {
        const auto items = w.PresetListView->findItems(name, Qt::MatchExactly);
        QVERIFY(items.size() == 1);
        w.PresetListView->setCurrentItem(items.first());
    }
    // Clicks the centre of the row in the viewport, because options toggle on a mouse click rather
    // than on selection.
    static void clickOption(TWizardForm& w, int row) {
        QTreeWidget* list = w.SecurityListView;
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Column 0's UserRole holds each option's state, 1 ticked and 0 not. For example,
    // DisableDialUp set true shows as 1 at index 2.
    static QList<int> optionImages(TWizardForm& w) {
        QList<int> images;
        for (int i = 0; i < w.SecurityListView->topLevelItemCount(); ++i)
            images << w.SecurityListView->topLevelItem(i)->data(0, Qt::UserRole).toInt();
        return images;
    }
    // Sends a focus-out straight to the edit, so its leaving handler runs without moving focus
    // anywhere.
    static void leave(QLineEdit* e) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(e, &out);
    }
    // Writes a [Mon] section only. The file is listed, but Finish refuses it for the missing later
    // sections.
    static void writePreset(const QString& name) {
        QFile file(AppDirectory + name + ".tzp");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Mon]\r\nNumberOfTimeZones=1\r\nStartTime1=0\r\nEndTime1=1439\r\n"
                   "Cost1=0.0100\r\nConnectionFee1=0\r\nConnectionFeeType1=0\r\n");
    }
    // Writes the user straight to the store through AddEditUser, to set up a later run. Three
    // calls give users 1 to 3.
    void addUser(const QString& login) {
        TUserInfo info;
        info.LoginName = info.RealName = login;
        info.AccountType = "Monthly";
        info.BillDate = "1";
        QVERIFY(AddEditUser(info));
    }
    // Walks pages 0 to 5 with valid input; the wizard ends on page 6.
    static void walkToLastPage(TWizardForm& w, const QString& login, int account,
                               const QString& preset) {
        // Page 0 goes to the admin passwords, then to the user page with login, passwords and
        // account index, then to the preset page. Pages 4 and 5 are passed with their defaults.
        click(w, "Button3");
        edit(w, "PasswordText")->setText("Secret1");
        edit(w, "ConfirmPasswordText")->setText("Secret1");
        click(w, "Button3");
        edit(w, "LoginNameText")->setText(login);
        edit(w, "UserPasswordText")->setText("pw");
        edit(w, "ConfirmUserPasswordText")->setText("pw");
        chooseAccount(w, account);
        click(w, "Button3");
        // An empty name leaves no preset chosen, so Next on page 3 shows the no-preset box and
        // moves on; callers must clear or expect it.
        if (!preset.isEmpty())
            selectPreset(w, preset);
        click(w, "Button3");
        click(w, "Button3");
        click(w, "Button3");
    }

private slots:
    void initTestCase() { initSeedResources(); }

    // The home folder and fakes exist before the database is opened, and seeding comes after
    // opening.
    void init() {
        core.emplace();
        home = std::make_unique<TempHome>();
        clock = std::make_unique<FakeClock>();
        messages = std::make_unique<RecordingMessages>();
        host = std::make_unique<RecordingHost>();
        QVERIFY(OpenDatabase());
        DataFolder::seed();
    }
    void cleanup() {
        CloseDatabase();
        host.reset();
        messages.reset();
        clock.reset();
        home.reset();
        core.reset();
    }

    void theFirstPageIsTheWelcome() {
        TWizardForm w;
        w.show();
        QCOMPARE(w.windowTitle(), QString("Wendrel Setup Wizard"));
        QCOMPARE(w.size(), QSize(455, 365));
        QCOMPARE(page(w), 0);
        QVERIFY(!w.Button5->isEnabled());
        QVERIFY(w.Memo1->toPlainText().startsWith("Welcome to the Wendrel setup wizard."));
        QVERIFY(w.Memo1->toPlainText().endsWith("Please press 'Next' to continue."));
        QVERIFY(!w.BackgroundImage->pixmap().isNull());
        QVERIFY(!w.Image1->pixmap().isNull());
        // Back stays on page 0; Help asks for the wizard's topic.
        click(w, "Button5");
        QCOMPARE(page(w), 0);
        // The spy's first emission carries the help topic as its first argument.
        QSignalSpy help(&w, &TWizardForm::helpRequested);
        click(w, "Button2");
        QCOMPARE(help.value(0).value(0).toString(), QString("IDH_setup_wizard"));
        // The download link opens the maker's page through the shell.
        QStringList opened;
        // Replaces link opening with a lambda that collects URLs. It is reset to nullptr
        // afterwards, so nothing later calls a lambda whose captured list is gone.
        TLinkLabel::SetUrlOpener([&](const QString& a) { opened << a; });
        QTest::mouseClick(w.LinkLabel1, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened.first().startsWith("http://"));
        TLinkLabel::SetUrlOpener(nullptr);

        if (qEnvironmentVariableIsSet("WENDREL_SCREENSHOTS"))
            QVERIFY(w.grab().save("/tmp/wizard-page1.png"));
    }

    void aFirstRunCreatesAdminAndFirstUser() {
        // Every option starts off except DisableDialUp, which gives the starting images {0, 0, 1,
        // 0, 0, 0}.
        DisconnectOnExit = AllowToBeExited = AlwaysPromptPassword = DontBackupDatabase =
            CheckClockTamper = false;
        DisableDialUp = true; // shown ticked, and unticked below
        TWizardForm w;
        w.show();
        QCOMPARE(optionImages(w), (QList<int>{0, 0, 1, 0, 0, 0}));
        click(w, "Button3");
        edit(w, "PasswordText")->setText("Secret1");
        edit(w, "ConfirmPasswordText")->setText("Secret1");
        click(w, "RadioButton2");
        click(w, "Button3");
        edit(w, "LoginNameText")->setText("alice");
        edit(w, "UserPasswordText")->setText("pw");
        edit(w, "ConfirmUserPasswordText")->setText("pw");
        // Index 2 is stored as "Quarterly". For it, a day and month pair replaces the combo,
        // prefilled from the fake clock's 15 March.
        chooseAccount(w, 2);
        QCOMPARE(w.Label29->text(), QString("Next Bill Date"));
        QVERIFY(w.DayEdit->isVisibleTo(&w) && !w.ComboBox1->isVisibleTo(&w));
        QCOMPARE(w.DayEdit->text(), QString("15"));
        QCOMPARE(w.MonthEdit->text(), QString("03"));
        // 05/04 is stored as DateToStr(QDate(1998, 4, 5)), with the year fixed whatever the clock
        // says.
        w.DayEdit->setText("05");
        w.MonthEdit->setText("04");
        click(w, "Button3");
        QCOMPARE(page(w), 3);
        selectPreset(w, "Standard Rate");
        click(w, "Button3");
        // The hang-up box is enabled only once the time limit is ticked.
        click(w, "TimeOnlineCheck");
        QVERIFY(w.TimeOnlineHangCheck->isEnabled());
        click(w, "TimeOnlineHangCheck");
        // 1 h 30 min is stored as AllowanceTime 90 in each alarm, and 2.5 is reshown as "2.500"
        // when Next leaves the page.
        w.AllowanceTimeHours->setText("1");
        w.AllowanceTimeMinutes->setText("30");
        click(w, "SessionCostCheck");
        w.AllowanceEdit->setText("2.5");
        click(w, "Button3");
        QCOMPARE(w.AllowanceEdit->text(), QString("2.500"));
        QCOMPARE(page(w), 5);
        clickOption(w, 1); // allow to be exited: on
        clickOption(w, 2); // disable dial-up: off
        clickOption(w, 5); // clock tamper: on
        click(w, "Button3");
        QCOMPARE(page(w), 6);
        // On the last page Next is disabled and Button4 reads Finish.
        QVERIFY(!w.Button3->isEnabled());
        QCOMPARE(w.Button4->text(), QString("&Finish"));
        click(w, "Button4");

        // Finish shows no box and hides the wizard. The admin becomes user 1 and the new user
        // becomes user 2, with the count also stored under General.
        QCOMPARE(messages->texts(), QStringList());
        QVERIFY(!w.isVisible());
        QCOMPARE(NumberOfUsers, 2);
        int stored = 0;
        QVERIFY(ReadRegInteger("NumberOfUsers", "General", stored));
        QCOMPARE(stored, 2);
        const QString billDate = DateToStr(QDate(1998, 4, 5));
        struct Expected {
            QString login, password;
            int restrictions;
        };
        // The admin keeps restrictions 0 and the second user gets 2; account type, bill date,
        // preset and alarms are the same for both.
        const Expected users[] = {{"Admin", "Secret1", 0}, {"alice", "pw", 2}};
        for (int n = 1; n <= 2; ++n) {
            const QString key = QString("User%1").arg(n);
            QCOMPARE(regString(key, "Login Name"), users[n - 1].login);
            QCOMPARE(regString(key, "Real Name"), users[n - 1].login);
            QCOMPARE(regString(key, "Password"), users[n - 1].password);
            QCOMPARE(regInt(key, "Restrictions"), users[n - 1].restrictions);
            QCOMPARE(regString(key, "Account Type"), QString("Quarterly"));
            QCOMPARE(regString(key, "Bill Date"), billDate);
            // The preset, in both.
            QCOMPARE(regString(key, "CurrentTimezonePresetName"), QString("Standard Rate"));
            QCOMPARE(regInt(key + "\\Mon", "NumberOfTimeZones"), 2);
            QCOMPARE(regInt(key + "\\Mon\\TimeZone1", "Start Time"), 480);
            QCOMPARE(regString(key + "\\Mon\\TimeZone2", "Cost"), QString("0.0150"));
            // The two reminders.
            QCOMPARE(regInt(key, "NumberOfAlarms"), 2);
            // Each user gets two alarms: alarm k has AlarmType k - 1, and only the first hangs up,
            // since the hang-up box was ticked.
            for (int k = 1; k <= 2; ++k) {
                const QString alarm = key + QString("\\Alarm%1").arg(k);
                QCOMPARE(regInt(alarm, "Use TimeZone"), 0);
                QCOMPARE(regInt(alarm, "Days"), 255);
                QCOMPARE(regInt(alarm, "Start Time"), 0);
                QCOMPARE(regInt(alarm, "End Time"), 0);
                QCOMPARE(regInt(alarm, "AlarmType"), k - 1);
                QCOMPARE(regInt(alarm, "HangUpPhone"), k == 1 ? 1 : 0);
                QCOMPARE(regInt(alarm, "AllowanceTime"), 90);
                QCOMPARE(regString(alarm, "TotalCost"), QString("2.500"));
                // The sound path is the seeded file in AppDirectory, and the file must exist.
                const QString sound = regString(alarm, "AlarmWaveFile");
                QCOMPARE(sound, AppDirectory + "Uh oh.wav");
                QVERIFY(QFile::exists(sound));
            }
        }
        QVERIFY(!AdminSettingsLockOut);
        // The six options in list order. Three clicks turned two of them on and one off.
        QCOMPARE((QList<bool>{DisconnectOnExit, AllowToBeExited, DisableDialUp,
                              AlwaysPromptPassword, DontBackupDatabase, CheckClockTamper}),
                 (QList<bool>{false, true, false, false, false, true}));
        // A first run ends by showing the login dialog.
        QCOMPARE(PreviousUser, 1);
        QCOMPARE(host->shown, QList<DialogId>{DialogId::Login});
    }

    void aLaterRunOverwritesUserOneAndAddsOne() {
        for (const char* login : {"Admin", "bob", "carol"})
            addUser(login);
        // User 1 already has two alarms, so the wizard's reminder becomes Alarm3.
        WriteRegInteger("NumberOfAlarms", "User1", 2);
        // Carol is logged in with her own tariff.
        CurrentUser = 3;
        LoggedIn = true;
        AccountType = 1;
        CurrentTimezonePresetName = "Carol's";
        TWizardForm w;
        w.show();
        // Account 0 is stored as "Weekly". The combo selects today's day name from the fake clock,
        // and Finish stores Sun as Bill Date "7".
        walkToLastPage(w, "dave", 0, QString());
        messages->boxes.clear(); // the warning of the page without a preset
        QCOMPARE(w.ComboBox1->currentText(), QString("Sun")); // today
        // Back to the alarm and preset pages.
        click(w, "Button5");
        click(w, "Button5");
        click(w, "TimeOnlineCheck");
        w.AllowanceTimeMinutes->setText("01");
        click(w, "Button5");
        selectPreset(w, "Flat Rate");
        for (int i = 0; i < 3; ++i)
            click(w, "Button3");
        QCOMPARE(page(w), 6);
        click(w, "Button4");

        QCOMPARE(messages->texts(), QStringList());
        // User 1 is overwritten and the new user is added as user 4, while users 2 and 3 keep
        // their logins.
        QCOMPARE(NumberOfUsers, 4);
        QCOMPARE(regString("User1", "Login Name"), QString("Admin"));
        QCOMPARE(regString("User1", "Password"), QString("Secret1"));
        QCOMPARE(regString("User1", "Account Type"), QString("Weekly"));
        QCOMPARE(regString("User1", "Bill Date"), QString("7"));
        QCOMPARE(regString("User4", "Login Name"), QString("dave"));
        QCOMPARE(regString("User4", "Bill Date"), QString("7"));
        QCOMPARE(regString("User2", "Login Name"), QString("bob"));
        // The reminder follows user 1's two alarms and is user 4's first.
        QCOMPARE(regInt("User1", "NumberOfAlarms"), 3);
        QCOMPARE(regInt("User1\\Alarm3", "AllowanceTime"), 1);
        QCOMPARE(regInt("User4", "NumberOfAlarms"), 1);
        QCOMPARE(regInt("User4\\Alarm1", "AllowanceTime"), 1);
        // The unticked cost reminder leaves its design text as the limit.
        QCOMPARE(regString("User4\\Alarm1", "TotalCost"), QString("00.00"));
        for (const char* user : {"User1", "User4"})
            QCOMPARE(regString(user, "CurrentTimezonePresetName"), QString("Flat Rate"));
        QCOMPARE(regInt("User3", "NumberOfTimeZones"), 0);
        // The logged-in user keeps her number, tariff name and account type.
        QCOMPARE(CurrentUser, 3);
        QCOMPARE(CurrentTimezonePresetName, QString("Carol's"));
        QCOMPARE(AccountType, 1);
        // A later run ends by showing the main dialog instead of the login.
        QCOMPARE(host->shown, QList<DialogId>{DialogId::Main});
    }

    // Each row gives the start page, the inputs, the boxes expected in order, and the page after
    // one Next. "account=N" chooses an account and "preset" selects Flat Rate.
    void nextChecksThePage_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<QStringList>("fields"); // component=text, or a component to click
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("after");
        // The password comparison is case-sensitive: "Pass" and "pass" are refused.
        QTest::newRow("admin passwords differ")
            << 1 << QStringList{"PasswordText=a", "ConfirmPasswordText=b"}
            << QStringList{PasswordsDiffer} << 1;
        QTest::newRow("admin passwords differ in case")
            << 1 << QStringList{"PasswordText=Pass", "ConfirmPasswordText=pass"}
            << QStringList{PasswordsDiffer} << 1;
        // Two empty admin passwords match, so the page passes.
        QTest::newRow("empty admin password") << 1 << QStringList{} << QStringList{} << 2;
        // One Next reports both faults, the password mismatch first.
        QTest::newRow("user passwords differ and no login")
            << 2 << QStringList{"UserPasswordText=x"}
            << QStringList{PasswordsDiffer, "You must enter a login name."} << 2;
        // 29 February is refused for a quarterly bill date while 28 February passes; 31 April is
        // refused for a yearly one, as is an empty day.
        QTest::newRow("29 February quarterly")
            << 2 << QStringList{"LoginNameText=al", "account=2", "DayEdit=29", "MonthEdit=02"}
            << QStringList{InvalidBillDate} << 2;
        QTest::newRow("31 April yearly")
            << 2 << QStringList{"LoginNameText=al", "account=3", "DayEdit=31", "MonthEdit=4"}
            << QStringList{InvalidBillDate} << 2;
        QTest::newRow("empty day") << 2 << QStringList{"LoginNameText=al", "account=3", "DayEdit="}
                                   << QStringList{InvalidBillDate} << 2;
        QTest::newRow("28 February quarterly")
            << 2 << QStringList{"LoginNameText=al", "account=2", "DayEdit=28", "MonthEdit=02"}
            << QStringList{} << 3;
        QTest::newRow("no preset warns and goes on")
            << 3 << QStringList{} << QStringList{NoPreset} << 4;
        QTest::newRow("a preset") << 3 << QStringList{"preset"} << QStringList{} << 4;
        QTest::newRow("00:00 time limit")
            << 4 << QStringList{"TimeOnlineCheck"}
            << QStringList{"00:00 is an invalid online time limit."} << 4;
        // Values set with setText and never left still count as 00:00, so the check does not
        // depend on the edits' leaving handlers.
        QTest::newRow("time limit never left its edits")
            << 4 << QStringList{"TimeOnlineCheck", "AllowanceTimeHours=0", "AllowanceTimeMinutes="}
            << QStringList{"00:00 is an invalid online time limit."} << 4;
        QTest::newRow("zero cost limit") << 4 << QStringList{"SessionCostCheck", "AllowanceEdit=0"}
                                         << QStringList{"0 is an invalid session cost limit."} << 4;
        // Both limits are reported in one Next, time first, and "abc" is reported as a cost of 0.
        QTest::newRow("both limits invalid")
            << 4 << QStringList{"TimeOnlineCheck", "SessionCostCheck", "AllowanceEdit=abc"}
            << QStringList{"00:00 is an invalid online time limit.",
                           "0 is an invalid session cost limit."}
            << 4;
        QTest::newRow("00:01 and a cost")
            << 4
            << QStringList{"TimeOnlineCheck", "AllowanceTimeMinutes=01", "SessionCostCheck",
                           "AllowanceEdit=0.5"}
            << QStringList{} << 5;
        // With both limits unticked, their edits are not checked.
        QTest::newRow("limits unticked") << 4 << QStringList{} << QStringList{} << 5;
    }
    void nextChecksThePage() {
        QFETCH(int, start);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, expected);
        QFETCH(int, after);
        TWizardForm w;
        w.show();
        WizardPageIndex = start;
        w.ShowWizardPage(start);
        // section('=', 1) keeps everything after the first '=', so "DayEdit=" sets empty text. An
        // entry without '=' is clicked.
        for (const QString& field : fields) {
            const QString name = field.section('=', 0, 0);
            const QString value = field.section('=', 1);
            if (name == "account")
                chooseAccount(w, value.toInt());
            else if (name == "preset")
                selectPreset(w, "Flat Rate");
            else if (field.contains('='))
                edit(w, qPrintable(name))->setText(value);
            else
                click(w, qPrintable(name));
        }
        click(w, "Button3");
        QCOMPARE(messages->texts(), expected);
        // The global index and the page shown must agree.
        QCOMPARE(WizardPageIndex, after);
        QCOMPARE(page(w), after);
    }

    // Each row gives the edit, the keys typed, whether Enter or a focus-out ends the typing, and
    // the text left afterwards.
    void theNumberEditsAreMadeWholeOnLeaving_data() {
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QString>("shown");
        QTest::newRow("hours 1") << "AllowanceTimeHours"
                                 << "1" << false << "01";
        // Out-of-range values are clamped: hours 99 becomes 23 and minutes 75 becomes 59.
        QTest::newRow("hours 99 by Enter") << "AllowanceTimeHours"
                                           << "99" << true << "23";
        QTest::newRow("minutes 75") << "AllowanceTimeMinutes"
                                    << "75" << false << "59";
        // Keys past two characters are refused, so 123 leaves 12. Letters are refused too, and "7"
        // is padded to "07".
        QTest::newRow("minutes 123 cut") << "AllowanceTimeMinutes"
                                         << "123" << true << "12";
        QTest::newRow("letters refused") << "AllowanceTimeMinutes"
                                         << "a7b" << false << "07";
        QTest::newRow("nothing") << "AllowanceTimeHours"
                                 << "" << false << "00";
        // A cost that fits is shown with three decimals. The 123456 row keeps only five
        // characters, 12345, with no decimals added.
        QTest::newRow("cost 0") << "AllowanceEdit"
                                << "0" << false << "0.000";
        QTest::newRow("cost 2.5") << "AllowanceEdit"
                                  << "2.5" << false << "2.500";
        QTest::newRow("cost cut to 5") << "AllowanceEdit"
                                       << "123456" << false << "12345";
        QTest::newRow("day cut to 2") << "DayEdit"
                                      << "123" << false << "12";
        QTest::newRow("day digits only") << "DayEdit"
                                         << "x1" << false << "1";
    }
    void theNumberEditsAreMadeWholeOnLeaving() {
        QFETCH(QString, component);
        QFETCH(QString, typed);
        QFETCH(bool, byEnter);
        QFETCH(QString, shown);
        TWizardForm w;
        w.show();
        // Both limits are ticked so their edits take keys. keyClicks goes through key events, so
        // the edits' input limits apply, unlike with setText.
        click(w, "TimeOnlineCheck");
        click(w, "SessionCostCheck");
        QLineEdit* e = edit(w, qPrintable(component));
        e->clear();
        QTest::keyClicks(e, typed);
        if (byEnter)
            QTest::keyClick(e, Qt::Key_Return);
        else
            leave(e);
        QCOMPARE(e->text(), shown);
        QVERIFY(w.isVisible()); // Enter pressed no button
    }

    // Each row gives the account index, the two label texts and the combo's selected text. An
    // empty selection means the day and month edits replace the combo.
    void theAccountTypeRebuildsTheBillDate_data() {
        QTest::addColumn<int>("account");
        QTest::addColumn<QString>("label22");
        QTest::addColumn<QString>("label29");
        QTest::addColumn<QString>("selected");
        // Weekly selects Sun and monthly selects 15th, both from the fake clock's Sunday 15 March.
        QTest::newRow("weekly") << 0 << "of each week"
                                << "Bill Date"
                                << "Sun";
        QTest::newRow("monthly") << 1 << "of each month"
                                 << "Bill Date"
                                 << "15th";
        QTest::newRow("quarterly") << 2 << "of each quarter"
                                   << "Next Bill Date"
                                   << "";
        QTest::newRow("yearly") << 3 << "of each year"
                                << "Bill Date"
                                << "";
    }
    void theAccountTypeRebuildsTheBillDate() {
        QFETCH(int, account);
        QFETCH(QString, label22);
        QFETCH(QString, label29);
        QFETCH(QString, selected);
        TWizardForm w;
        w.show();
        // Monthly is the default account.
        QCOMPARE(w.AccountComboBox->currentText(), QString("Monthly"));
        chooseAccount(w, account);
        QCOMPARE(w.Label22->text(), label22);
        QCOMPARE(w.Label29->text(), label29);
        QCOMPARE(w.ComboBox1->isHidden(), selected.isEmpty());
        QCOMPARE(w.Label22->isHidden(), selected.isEmpty());
        for (QWidget* dayMonth :
             std::initializer_list<QWidget*>{w.DayEdit, w.MonthEdit, w.Label28, w.Label30})
            QCOMPARE(dayMonth->isHidden(), !selected.isEmpty());
        if (!selected.isEmpty())
            QCOMPARE(w.ComboBox1->currentText(), selected);
        // The combo holds the 7 days for weekly, the 31 days for monthly, and nothing otherwise.
        QCOMPARE(w.ComboBox1->count(), account == 0 ? 7 : account == 1 ? 31 : 0);
    }

    // A first run in a comma-decimal locale prices every shipped preset as
    // its file states, as it does in en_GB: the presets are written with
    // ".", and each zone is stored in the machine's own form.
    void aFirstRunPricesEachShippedPresetAsInEnGb_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("preset");
        // Six rows: each of the two locales with each of the three shipped presets.
        for (const char* locale : {"en_GB", "de_DE"})
            for (const char* preset : {"Evening and Weekend", "Flat Rate", "Standard Rate"})
                QTest::addRow("%s, %s", locale, preset) << locale << preset;
    }
    void aFirstRunPricesEachShippedPresetAsInEnGb() {
        QFETCH(QString, locale);
        QFETCH(QString, preset);
        // Switches the program's number format to the locale's, so de_DE formats with a comma.
        setFmt(FormatSettings::fromLocale(QLocale(locale)));
        // The shipped file is read separately as the reference, and its numbers are parsed with
        // QLocale::c() because the files use ".".
        IniFile file;
        QCOMPARE(file.load(AppDirectory + preset + ".tzp"), IniFile::Status::Ok);
        TWizardForm w;
        w.show();
        walkToLastPage(w, "alice", 1, preset);
        click(w, "Button4");
        QCOMPARE(messages->texts(), QStringList());
        QCOMPARE(NumberOfUsers, 2);
        // Both users get the same tariff, so every day type of each is checked against the file.
        for (int user = 1; user <= 2; ++user) {
            for (int day = 1; day <= 8; ++day) {
                const QString& name = DayTypeNames[day];
                const QString dayKey = QString("User%1\\").arg(user) + name;
                const int zones = file.readString(name, "NumberOfTimeZones").toInt();
                QCOMPARE(regInt(dayKey, "NumberOfTimeZones"), zones);
                for (int i = 1; i <= zones; ++i) {
                    const QString zone = dayKey + QString("\\TimeZone%1").arg(i);
                    const double cost =
                        QLocale::c().toDouble(file.readString(name, QString("Cost%1").arg(i)));
                    const double fee = QLocale::c().toDouble(
                        file.readString(name, QString("ConnectionFee%1").arg(i)));
                    // A positive cost rules out a parse failure on both sides passing as 0 == 0.
                    QVERIFY(cost > 0);
                    // The formatted comparison below catches a stored value that parses to a
                    // different number from the one the tariff page would show.
                    QCOMPARE(SafeStrToFloat(regString(zone, "Cost")), cost);
                    QCOMPARE(SafeStrToFloat(regString(zone, "ConnectionFee")), fee);
                    // As the tariff page shows it.
                    QCOMPARE(FormatFixed(SafeStrToFloat(regString(zone, "Cost")), 4, 5),
                             FormatFixed(cost, 4, 5));
                }
            }
        }
    }

    // A chosen file that is no preset is told once, not once a user, and
    // Finish goes on without a tariff.
    void aRefusedPresetIsToldOnce() {
        // The preset's name is entered on the preset page like any shipped one.
        writePreset("Broken"); // Monday only
        TWizardForm w;
        w.show();
        walkToLastPage(w, "alice", 1, "Broken");
        click(w, "Button4");
        // One box for two users, with its two lines joined by \r.
        QCOMPARE(messages->texts(),
                 QStringList{"The file \"Broken.tzp\" is not a valid time-zone preset file: it has "
                             "no section [Tue].\rYour time-zones have not been changed."});
        QCOMPARE(NumberOfUsers, 2);
        // -1 means Monday's zone count was never written for either user, yet both users are
        // created.
        for (const char* user : {"User1\\Mon", "User2\\Mon"})
            QCOMPARE(regInt(user, "NumberOfTimeZones"), -1);
        // A refused preset does not stop Finish from going on to the login dialog.
        QCOMPARE(host->shown, QList<DialogId>{DialogId::Login});
    }

    void thePresetListIsBuiltOncePerShowing() {
        TWizardForm w;
        w.show();
        // The three shipped presets are listed, and the column is 248 wide.
        QCOMPARE(w.PresetListView->topLevelItemCount(), 3);
        QCOMPARE(w.PresetListView->columnWidth(0), 248);
        // Hiding and showing again rebuilds the list: seven rows sorted without regard to case, a
        // column of 230 and no selection.
        w.hide();
        for (const char* name : {"zeta", "Alpha", "mid", "Beta"})
            writePreset(name);
        w.show();
        QStringList captions;
        for (int i = 0; i < w.PresetListView->topLevelItemCount(); ++i)
            captions << w.PresetListView->topLevelItem(i)->text(0);
        QCOMPARE(captions, (QStringList{"Alpha", "Beta", "Evening and Weekend", "Flat Rate", "mid",
                                        "Standard Rate", "zeta"}));
        QCOMPARE(w.PresetListView->columnWidth(0), 230);
        QVERIFY(w.PresetListView->selectedItems().isEmpty());

        // A box or another window re-activating the wizard keeps the choice.
        selectPreset(w, "mid");
        writePreset("newer");
        // Activation alone does not rebuild the list: "newer" stays unlisted and the selection is
        // kept.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&w, &activate);
        QCOMPARE(w.PresetListView->topLevelItemCount(), 7);
        QCOMPARE(w.PresetListView->selectedItems().value(0)->text(0), QString("mid"));
    }

    void theSecurityOptionsToggleOnClick() {
        DontBackupDatabase = false;
        TWizardForm w;
        w.show();
        WizardPageIndex = 5;
        w.ShowWizardPage(5);
        QCOMPARE(w.SecurityListView->topLevelItem(4)->text(0),
                 QString("Don't backup database as a reg file on exit"));
        // Two clicks on the same row turn its image 1 and then back to 0.
        clickOption(w, 4);
        QCOMPARE(optionImages(w).value(4), 1);
        clickOption(w, 4);
        QCOMPARE(optionImages(w).value(4), 0);
        // A click beside the items toggles nothing.
        w.SecurityListView->clearSelection();
        w.SecurityListView->setCurrentItem(nullptr);
        QTest::mouseClick(w.SecurityListView->viewport(), Qt::LeftButton, {},
                          QPoint(5, w.SecurityListView->viewport()->height() - 3));
        QCOMPARE(optionImages(w).value(4), 0);
    }

    // users 0 means a first run. The answer is queued for the box that Escape brings up, and
    // closed and programEnds say whether the wizard hid and whether the close signal fired.
    void cancel_data() {
        QTest::addColumn<int>("users");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("programEnds");
        const QString firstRun = "You have to complete the setup wizard when you first run "
                                 "Wendrel.\rTo continue with the setup wizard press OK, else "
                                 "press Cancel.";
        const QString quit = "You haven't completed the setup wizard. Are you sure you want to "
                             "quit?";
        // On a first run, OK returns to the wizard, while Cancel closes it and asks for the main
        // window to close.
        QTest::newRow("first run, back to the wizard")
            << 0 << 0 << int(mbOK) << firstRun << false << false;
        QTest::newRow("first run, end the program")
            << 0 << 3 << int(mbCancel) << firstRun << true << true;
        // A later run closes from page 0 without a question. On other pages it asks; Yes closes
        // and No stays.
        QTest::newRow("later run, page 0") << 1 << 0 << 0 << QString() << true << false;
        QTest::newRow("later run, quit") << 1 << 3 << int(mbYes) << quit << true << false;
        QTest::newRow("later run, stay") << 1 << 5 << int(mbNo) << quit << false << false;
    }
    void cancel() {
        QFETCH(int, users);
        QFETCH(int, start);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(bool, closed);
        QFETCH(bool, programEnds);
        if (users)
            addUser("Admin");
        TWizardForm w;
        QSignalSpy ends(&w, &TWizardForm::mainWindowCloseRequested);
        w.show();
        WizardPageIndex = start;
        w.ShowWizardPage(start);
        // In the page-0 row the queued answer is left unused, since no box appears.
        messages->answers.push_back(answer);
        QTest::keyClick(&w, Qt::Key_Escape); // the Cancel button
        QCOMPARE(messages->texts(), question.isEmpty() ? QStringList{} : QStringList{question});
        QCOMPARE(!w.isVisible(), closed);
        QCOMPARE(ends.size(), programEnds ? 1 : 0);
        // Cancelling never stores a user and shows no dialog.
        QCOMPARE(NumberOfUsers, users);
        QVERIFY(host->shown.isEmpty());
    }

    void anInvalidBillDateStopsFinishBeforeWriting() {
        TWizardForm w;
        w.show();
        walkToLastPage(w, "al", 3, "Flat Rate");
        // A bill date valid during the walk is changed on the last page. Finish checks it again
        // and stops before storing any user.
        w.DayEdit->setText("30");
        w.MonthEdit->setText("02");
        click(w, "Button4");
        QCOMPARE(messages->texts(), QStringList{InvalidBillDate});
        QCOMPARE(NumberOfUsers, 0);
        QVERIFY(w.isVisible());
    }

    void anAdminThatCannotBeStoredStopsFinish() {
        TWizardForm w;
        w.show();
        walkToLastPage(w, "al", 1, "Flat Rate");
        {
            // The store refuses writes while this object is in scope. The braces end it before the
            // checks read the store.
            const RefusedWrites refused(*RegistryObject);
            click(w, "Button4");
        }
        // The admin cannot be stored, so Finish stops: no users, no count under General, the
        // wizard stays open and no dialog is shown.
        QCOMPARE(messages->texts(),
                 QStringList{"An error has occured creating the Admin account!"});
        QCOMPARE(NumberOfUsers, 0);
        QCOMPARE(regInt("General", "NumberOfUsers"), -1);
        QVERIFY(w.isVisible());
        QVERIFY(host->shown.isEmpty());
    }
};

WENDREL_TEST_MAIN(TestWizard)
#include "tst_wizard.moc"
