/*
 * Drives the user log-in dialog and the start-up log-on against a fresh program home for each
 * test. Users are stored through AddEditUser, and globals such as PreviousUser, SessionOpen and
 * IsAdmin are set before the form is built or clicked. Results are read back from those same
 * globals, from the recorded message boxes and from the dialog's visibility and result. init
 * builds the home and points messages at its recorder, and cleanup clears that pointer before the
 * home it points into is destroyed.
 */
#include "ProgramHome.h"
#include "ProgramWarnings.h"
#include "RecordingHelp.h"
#include "TestSupport.h"
#include "WhenModal.h"
#include "core/GlobalUnit.h"
#include "core/UserRecords.h"
#include "gui/DialogShow.h"
#include "monitor/Password.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// Collects every entry's text in index order, so a comparison catches a missing user and a wrong
// order alike; an empty combo gives an empty list.
QStringList comboItems(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

} // namespace

// Each slot runs between init and cleanup, so program is a new home for every test and every data
// row.
class TestLogin : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramHome> program;
    // Points into program's recorder, so it is valid only while program lives and must be cleared
    // before program is reset.
    RecordingMessages* messages = nullptr;

    // Stores users given as "name:password", as user 1, 2, ...
    void addUsers(const QStringList& users) {
        // Users are numbered by insertion order, so the first string here becomes user 1, the
        // administrator in the tests below.
        for (const QString& user : users) {
            TUserInfo info;
            // section(':', 0, 0) keeps the text before the first colon, so "Admin:root" gives the
            // name "Admin".
            info.LoginName = user.section(':', 0, 0);
            // section(':', 1) keeps everything after the first colon, so "carol:" gives an empty
            // password and a password containing colons stays whole.
            info.Password = user.section(':', 1);
            // Every test user gets the same monthly account and bill date; only names and
            // passwords differ between rows.
            info.AccountType = "Monthly";
            info.BillDate = "1";
            // A failed QVERIFY returns from this helper only, so the calling test goes on but is
            // already marked as failed.
            QVERIFY(AddEditUser(info));
        }
    }

private slots:
    void init() {
        program = std::make_unique<ProgramHome>();
        messages = &program->messages;
        // A store that fails to open stops each test here, before any user is written to it.
        QVERIFY(program->opened());
        ShowSplashFormSetting = false;
    }
    // The pointer is dropped first so nothing can reach the recorder while the home is being
    // destroyed.
    void cleanup() {
        messages = nullptr;
        program.reset();
    }

    void formComponents() {
        TLoginForm form;
        QCOMPARE(form.objectName(), QString("LoginForm"));
        QCOMPARE(form.windowTitle(), QString("Wendrel - User Login"));
        QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
        // Without a close button the dialog can be left only through its own buttons.
        QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
        // A missing label yields an empty string, so the comparison below fails with a readable
        // mismatch instead of dereferencing null.
        auto label = [&](const char* name) {
            const QLabel* l = form.findChild<QLabel*>(name);
            return l ? l->text() : QString();
        };
        QCOMPARE(label("Label1"), QString("Please enter your user name and password. Please note "
                                          "that all entries are case sensitive."));
        QCOMPARE(label("Label2"), QString("User Name"));
        QCOMPARE(label("Label3"), QString("Password"));
        QVERIFY(form.findChild<QLabel*>("Image4"));
        // Comparing the found child with the member proves the member is the widget that carries
        // that object name.
        QCOMPARE(form.findChild<QComboBox*>("UserNameCombo"), form.UserNameCombo);
        QVERIFY(!form.UserNameCombo->isEditable());
        QCOMPARE(form.findChild<QLineEdit*>("PasswordText"), form.PasswordText);
        QCOMPARE(form.PasswordText->echoMode(), QLineEdit::Password);
        QCOMPARE(form.findChild<QPushButton*>("Button1")->text(), QString("&OK"));
        QCOMPARE(form.findChild<QPushButton*>("Button2")->text(), QString("&Cancel"));
        QCOMPARE(form.findChild<QPushButton*>("Button3")->text(), QString("&Help"));
        // As the default button, OK is pressed by Enter in the password field.
        QVERIFY(form.Button1->isDefault());
    }

    // Each activation lists the users afresh, chooses the previous user when
    // there is one and empties the password.
    void activationFillsTheList_data() {
        // previous is a 1-based user number (0: none); selected is the 0-based combo index
        // expected afterwards (-1: nothing).
        QTest::addColumn<int>("previous");
        QTest::addColumn<int>("selected");
        QTest::newRow("no previous user") << 0 << -1;
        // User 2 is bob, at combo index 1.
        QTest::newRow("previous user") << 2 << 1;
        // User 3 does not exist among two users, so nothing is selected.
        QTest::newRow("previous user gone") << 3 << -1;
    }
    void activationFillsTheList() {
        QFETCH(int, previous);
        QFETCH(int, selected);
        addUsers({"Admin:root", "bob:pw"});
        PreviousUser = previous;
        TLoginForm form;
        // The text is set before show so the check below proves that activation empties it.
        form.PasswordText->setText("typed");
        form.show();
        QCOMPARE(comboItems(form.UserNameCombo), QStringList({"Admin", "bob"}));
        QCOMPARE(form.UserNameCombo->currentIndex(), selected);
        QVERIFY(form.PasswordText->text().isEmpty());

        // carol is stored after the first activation and must appear on the next one, so the list
        // is not kept from the earlier fill.
        addUsers({"carol:"});
        form.FormActivate();
        QCOMPARE(comboItems(form.UserNameCombo), QStringList({"Admin", "bob", "carol"}));
    }

    // chosen is a combo index, while loggedIn is the 1-based user number expected afterwards (0:
    // nobody); boxes lists every message text in order.
    void okChecksNameAndPassword_data() {
        QTest::addColumn<QStringList>("users");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("sessionOpen");
        QTest::addColumn<QString>("renamedTo"); // the chosen user's name after the list was filled
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("loggedIn");

        const QStringList two = {"Admin:root", "bob:Secret"};
        // Two users share the name sam, so the login tries each of them in turn and reports every
        // password that does not match.
        const QStringList twins = {"Admin:root", "sam:one", "sam:two"};
        const QString samWrong = "Password entered is incorrect for user sam.";
        QTest::newRow("right password")
            << two << 1 << "Secret" << false << "" << QStringList() << 2;
        QTest::newRow("administrator") << two << 0 << "root" << false << "" << QStringList() << 1;
        QTest::newRow("password case")
            << two << 1 << "secret" << false << ""
            << QStringList{"Password entered is incorrect for user bob."} << 0;
        QTest::newRow("empty password")
            << QStringList{"Admin:root", "carol:"} << 1 << "" << false << "" << QStringList() << 2;
        QTest::newRow("same name, first matches")
            << twins << 1 << "one" << false << "" << QStringList() << 2;
        // The first sam refuses "two" with one box, then the second sam (user 3) accepts it.
        QTest::newRow("same name, second matches")
            << twins << 1 << "two" << false << "" << QStringList{samWrong} << 3;
        QTest::newRow("same name, none matches")
            << twins << 1 << "three" << false << "" << QStringList{samWrong, samWrong} << 0;
        // Bob and bob are different users: index 2 with "y" logs on user 3.
        QTest::newRow("name case") << QStringList{"Admin:root", "Bob:x", "bob:y"} << 2 << "y"
                                   << false << "" << QStringList() << 3;
        // The stored name of user 2 is changed to bobby after the list was filled, so the name
        // shown in the combo no longer matches any user.
        QTest::newRow("name gone") << two << 1 << "Secret" << false << "bobby"
                                   << QStringList{"User bob was not found in the database."} << 0;
        QTest::newRow("session open")
            << two << 1 << "Secret" << true << ""
            << QStringList{"Please close this session before loging on as a different user"} << 0;
    }
    void okChecksNameAndPassword() {
        QFETCH(QStringList, users);
        QFETCH(int, chosen);
        QFETCH(QString, password);
        QFETCH(bool, sessionOpen);
        QFETCH(QString, renamedTo);
        QFETCH(QStringList, boxes);
        QFETCH(int, loggedIn);
        addUsers(users);
        IsAdmin = true; // a log-in must set it afresh either way
        TLoginForm form;
        form.show();
        // Chosen after show, because showing fills the list and resets the selection.
        form.UserNameCombo->setCurrentIndex(chosen);
        form.PasswordText->setText(password);
        if (!renamedTo.isEmpty())
            WriteRegString("Login Name", QStringLiteral("User%1").arg(chosen + 1), renamedTo);
        // Set after show so the open session is seen only by the OK click.
        SessionOpen = sessionOpen;

        QTest::mouseClick(form.Button1, Qt::LeftButton);

        QCOMPARE(messages->texts(), boxes);
        for (const RecordingMessages::Box& box : messages->boxes) {
            QCOMPARE(box.type, MsgDlgType::Information);
            QCOMPARE(box.buttons, int(mbOK));
        }
        if (loggedIn) {
            QVERIFY(!form.isVisible());
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QCOMPARE(CurrentUser, loggedIn);
            QCOMPARE(PreviousUser, loggedIn);
            QCOMPARE(IsAdmin, loggedIn == 1);
            QVERIFY(LoggedIn);
            // loggedIn - 1 turns the user number back into an index into the row's users.
            QCOMPARE(LoginName, users.at(loggedIn - 1).section(':', 0, 0));
        } else {
            // The dialog stays for another try, refilled as on activation.
            QVERIFY(form.isVisible());
            QVERIFY(!LoggedIn);
            QCOMPARE(CurrentUser, 0);
            QVERIFY(form.PasswordText->text().isEmpty());
        }
        // Set back by hand because the test changed this global.
        SessionOpen = false;
    }

    // With no users the combo is empty, so OK shows no box, logs nobody on and leaves the dialog
    // open.
    void okWithoutUsersDoesNothing() {
        TLoginForm form;
        form.show();
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QVERIFY(form.isVisible());
        QVERIFY(messages->boxes.isEmpty());
        QVERIFY(!LoggedIn);
    }

    void cancelAndHelp() {
        addUsers({"Admin:"});
        TLoginForm form;
        form.show();
        form.UserNameCombo->setCurrentIndex(0);
        // Records the help topics requested while it exists, instead of opening help.
        RecordingHelp help;
        QTest::mouseClick(form.Button3, Qt::LeftButton);
        QCOMPARE(help.topics.size(), 1);
        QCOMPARE(help.topics.at(0), QString("IDH_login_window"));
        QVERIFY(form.isVisible());

        // Cancel closes the dialog as rejected even though a user is selected.
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QVERIFY(!LoggedIn);
    }

    // Start-up logs the previous user on without a password, unless every
    // start must ask; then the login dialog opens through ShowLoginForm.
    void startUpLogOn_data() {
        QTest::addColumn<bool>("autoLogon");
        QTest::addColumn<bool>("alwaysPrompt");
        QTest::addColumn<int>("previous");
        // -1 means that the dialog opened with nothing selected.
        QTest::addColumn<int>("dialogSelected"); // -2: no dialog
        QTest::addColumn<int>("loggedIn");
        QTest::addColumn<bool>("admin");
        QTest::newRow("previous user") << true << false << 2 << -2 << 2 << false;
        QTest::newRow("previous administrator") << true << false << 1 << -2 << 1 << true;
        QTest::newRow("always prompt") << true << true << 2 << 1 << 2 << false;
        QTest::newRow("always prompt, administrator") << true << true << 1 << 0 << 1 << true;
        // With no previous user the dialog opens empty; the script below then picks bob, so user 2
        // is logged on.
        QTest::newRow("no previous user") << true << false << 0 << -1 << 2 << false;
        QTest::newRow("no automatic log-on") << false << false << 2 << -2 << 0 << false;
    }
    void startUpLogOn() {
        QFETCH(bool, autoLogon);
        QFETCH(bool, alwaysPrompt);
        QFETCH(int, previous);
        QFETCH(int, dialogSelected);
        QFETCH(int, loggedIn);
        QFETCH(bool, admin);
        addUsers({"Admin:root", "bob:pw"});
        AutoLogonLastUser = autoLogon;
        AlwaysPromptPassword = alwaysPrompt;
        PreviousUser = previous;
        // The login dialog is registered with this host so ShowLoginForm opens it through the host
        // and the script below can reach it.
        DialogShow dialogs;
        registerLoginDialog(dialogs);
        setDialogHost(&dialogs);

        // The starting values fail the checks unless the script actually ran: counted starts true
        // and selected -3 matches no row.
        bool shown = false, heldInVariable = false, counted = true;
        int selected = -3;
        // Runs on each modal dialog; any dialog other than the login form is rejected so start-up
        // cannot block on it.
        WhenModal script([&](QDialog* modal) {
            auto* form = qobject_cast<TLoginForm*>(modal);
            if (!form) {
                modal->reject();
                return;
            }
            shown = true;
            // The LoginForm global must hold the form while it is shown.
            heldInVariable = LoginForm == form;
            // While the login dialog is shown, NoDialogOpen must report that a dialog is open.
            counted = !NoDialogOpen();
            selected = form->UserNameCombo->currentIndex();
            // Nothing selected: bob (index 1) is chosen, as the "no previous user" row expects.
            if (selected < 0)
                form->UserNameCombo->setCurrentIndex(1);
            // Each user gets the right password: index 0 takes "root", every other index takes
            // "pw".
            form->PasswordText->setText(form->UserNameCombo->currentIndex() == 0 ? "root" : "pw");
            QTest::mouseClick(form->Button1, Qt::LeftButton);
            if (form->isVisible()) // refused: end the showing, the checks below fail
                form->reject();
        });
        // Runs the whole start-up sequence, which either logs on by itself or opens the dialog
        // that the script answers.
        InitialiseApplication();

        QCOMPARE(shown, dialogSelected != -2);
        if (shown) {
            QCOMPARE(selected, dialogSelected);
            QVERIFY(heldInVariable);
            QVERIFY(!counted);
            // The global is cleared once the dialog has ended.
            QVERIFY(LoginForm.isNull());
        }
        QCOMPARE(CurrentUser, loggedIn);
        QCOMPARE(LoggedIn, loggedIn != 0);
        if (loggedIn) {
            QCOMPARE(IsAdmin, admin);
            QCOMPARE(LoginName, QString(loggedIn == 1 ? "Admin" : "bob"));
        }
        // No row expects a message, whether or not the dialog was used.
        QVERIFY(messages->boxes.isEmpty());
    }
};

WENDREL_TEST_MAIN(TestLogin)
#include "tst_login.moc"
