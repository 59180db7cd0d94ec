// The Users page of the account window and the user editor it opens.
#include "CoreState.h"
#include "ProgramWarnings.h"
#include "RecordingHelp.h"
#include "TestSupport.h"
#include "WhenModal.h"
#include "controls/OptionList.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "core/State.h"
#include "core/UserRecords.h"
#include "core/Users.h"
#include "gui/DialogShow.h"
#include "monitor/Properties.h"
#include "monitor/UsersPage.h"
#include "platform/Help.h"
#include "platform/Locale.h"
#include "setup/EditUser.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Gathers the text of column col from each top-level row in order, so a whole column of the list
// can be compared with one expected list; an empty list gives an empty QStringList.
QStringList column(const QTreeWidget* list, int col) {
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(col);
    return texts;
}

// Reads one named string value from the key of user number User. The text starts empty, so a read
// that leaves it untouched yields an empty string.
QString stored(int User, const char* Name) {
    QString text;
    ReadRegString(QLatin1String(Name), UserKey(User), text);
    return text;
}

// Starts at -1, so a read that does not set the value shows as -1 and not as a stored 0.
int storedNumber(const QString& Key, const char* Name) {
    int value = -1;
    ReadRegInteger(QLatin1String(Name), Key, value);
    return value;
}

// Every key below Path with its values, names in lower case.
QStringList subtree(const QString& Path) {
    // Walks the keys under Path breadth first. It gives one line per value, in the form "relative
    // key|value name=value". For example, a Sun key with NumberOfTimeZones=1 at its root and
    // Cost=0.05 under TimeZone1 gives "|numberoftimezones=1" and "timezone1|cost=0.05". Two
    // subtrees compare equal whatever their absolute paths are.
    QStringList lines;
    // The one empty relative path stands for Path itself, so its own values are listed first,
    // before any subkey's.
    QStringList pending{QString()};
    while (!pending.isEmpty()) {
        const QString relative = pending.takeFirst();
        // Subkeys are joined to Path with a backslash, as the registry paths elsewhere in this
        // file are.
        const QString full = relative.isEmpty() ? Path : Path + '\\' + relative;
        for (const RegValue& value : RegistryObject->values(full))
            lines << relative.toLower() + '|' + value.name.toLower() + '=' +
                         (value.type == RegType::Dword ? QString::number(value.dword) : value.text);
        for (const QString& name : RegistryObject->subKeys(full))
            pending << (relative.isEmpty() ? name : relative + '\\' + name);
    }
    // Sorting makes the result independent of the order in which the registry enumerates values
    // and subkeys.
    lines.sort();
    return lines;
}

} // namespace

// Before each test, init() sets up fresh core state, a temporary store, a fake clock and recorded
// message boxes, then adds four users. Admin becomes user 1 with no restrictions. bob, cat and dan
// become users 2 to 4 with mask 2, numbered in the order they are added.
class TestUsersPage : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    // Holds the users' registry data for one test; it is released in cleanup() before the core
    // state is.
    std::unique_ptr<TempStore> db;
    std::unique_ptr<FakeClock> clock;
    // Records each message box shown and answers it from the answers list, so confirmations can be
    // scripted.
    std::unique_ptr<RecordingMessages> messages;
    // Becomes null once the form is deleted, which lets a test wait for the window to close itself
    // and lets cleanup() delete it only if it still exists.
    QPointer<TMainForm> window;

    // By default the user is Monthly, with bill date "1" and restriction mask 2, which is "Disable
    // user editing". The real name is the login name plus " Real", and the password is the login
    // name plus "pw".
    void addUser(const QString& name, const QString& type = "Monthly",
                 const QString& billDate = "1", int restrictions = 2) {
        TUserInfo info;
        info.LoginName = name;
        info.RealName = name + " Real";
        info.Password = name + "pw";
        info.AccountType = type;
        info.BillDate = billDate;
        info.Restrictions = restrictions;
        QVERIFY(AddEditUser(info));
    }
    // Logs user in (the administrator when it is user 1) and opens the
    // account window on the Users page.
    void logIn(int user) {
        // The second argument is true only for user 1, so only the administrator logs in as
        // administrator here.
        LogInAs(user, user == 1);
        QVERIFY(LoggedIn);
        // The window is built after the login, so it is laid out for the user now logged in.
        window = new TMainForm;
        window->show();
        QVERIFY(page());
    }
    // Searches the whole window for the page, and gives null once the window is gone.
    TUsersPage* page() const { return window ? window->findChild<TUsersPage*>() : nullptr; }
    QTreeWidget* list() const { return page()->UsersListView; }
    // The page's Edit and Remove buttons act on the current item, so selecting a row means making
    // it current.
    void select(int row) { list()->setCurrentItem(list()->topLevelItem(row)); }

    // Runs the page's handler with a script for the editor it opens.
    void withEditor(const std::function<void()>& open,
                    const std::function<void(TEditUserForm*)>& script) {
        // Set from inside the modal callback, so that after open() returns the test knows whether
        // the handler really showed the user editor.
        bool opened = false;
        // The callback receives the dialog that open() shows and runs the script on it while it is
        // open.
        WhenModal modal([&](QDialog* dialog) {
            auto* form = qobject_cast<TEditUserForm*>(dialog);
            opened = form != nullptr;
            // The global EditUserForm must point to the very dialog that is shown.
            QVERIFY(EditUserForm == form);
            if (form)
                script(form);
            // A script whose OK was refused leaves the dialog open; rejecting it lets open()
            // return instead of waiting forever.
            if (dialog->isVisible())
                dialog->reject();
        });
        open();
        QVERIFY(opened);
        // The global is cleared once the editor has closed, whatever way it closed.
        QVERIFY(!EditUserForm);
    }
    // Both password fields get the same text, so the confirmation check passes unless a test
    // changes one of them afterwards.
    void fill(TEditUserForm* form, const QString& name, const QString& password) {
        form->LoginNameText->setText(name);
        form->RealNameText->setText(name + " Real");
        form->PasswordText->setText(password);
        form->ConfirmPasswordText->setText(password);
    }

private slots:
    void init() {
        // The core state is set up first and, in cleanup(), torn down last, so everything else is
        // built on it and freed before it.
        core.emplace();
        db = std::make_unique<TempStore>();
        clock = std::make_unique<FakeClock>(); // 15 March 2026
        messages = std::make_unique<RecordingMessages>();
        ShowTipForm = false;
        // Admin is added first so that it is user 1, and it is added with no restrictions; the
        // other three get mask 2.
        addUser("Admin", "Monthly", "1", 0);
        addUser("bob");
        addUser("cat");
        addUser("dan");
    }
    void cleanup() {
        // The window is deleted while the store and core still exist. Deleting a null pointer does
        // nothing, so a window that has already closed itself is harmless here.
        delete window;
        messages.reset();
        clock.reset();
        db.reset();
        core.reset();
    }

    void thePageListsEveryUser() {
        logIn(1);
        QCOMPARE(column(list(), 0), (QStringList{"Admin", "bob", "cat", "dan"}));
        QCOMPARE(column(list(), 1),
                 (QStringList{"Admin Real", "bob Real", "cat Real", "dan Real"}));
        QCOMPARE(column(list(), 2).value(1), "Monthly");
        // The creation date is the fake clock's day, written with DateToStr.
        QCOMPARE(column(list(), 3).value(1), DateToStr(QDate(2026, 3, 15)));
        QStringList headings;
        QList<int> widths;
        for (int c = 0; c < 4; ++c) {
            headings << list()->headerItem()->text(c);
            widths << list()->columnWidth(c);
        }
        QCOMPARE(headings,
                 (QStringList{"User login name", "Real name", "Account type", "Creation Date"}));
        QCOMPARE(widths, (QList<int>{145, 190, 110, 106}));
        QCOMPARE(page()->findChild<QLabel*>("Label3")->text(), "Current users in database :");
        QStringList captions;
        // Button10, Button9 and Button11 are Add, Edit and Remove, which the later tests click.
        // The context-menu actions carry the same captions.
        for (const char* name : {"Button10", "Button9", "Button11"})
            captions << page()->findChild<QPushButton*>(name)->text();
        for (const char* name : {"Add3", "Edit5", "Remove4"})
            captions << page()->findChild<QAction*>(name)->text();
        QCOMPARE(captions, (QStringList{"&Add", "&Edit", "&Remove", "&Add", "&Edit", "&Remove"}));
    }

    // Removing a user while another is logged in moves the later users
    // down, and the logged-in user and "PreviousUser" with them.
    void removingRenumbersTheUsers_data() {
        // removed is the row index of the user to remove, left is the login names expected
        // afterwards, and current is dan's user number after the removal.
        QTest::addColumn<int>("removed"); // its row
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("current"); // "dan", switched to as user 4
        // Removing row 1 (bob, user 2) moves cat to 2, dan to 3 and eve to 4, so dan becomes user
        // 3. Removing row 4 (eve, user 5) leaves dan at 4.
        QTest::newRow("first after the administrator")
            << 1 << QStringList{"Admin", "cat", "dan", "eve"} << 3;
        QTest::newRow("middle") << 2 << QStringList{"Admin", "bob", "dan", "eve"} << 3;
        QTest::newRow("last") << 4 << QStringList{"Admin", "bob", "cat", "dan"} << 4;
    }
    void removingRenumbersTheUsers() {
        QFETCH(int, removed);
        QFETCH(QStringList, left);
        QFETCH(int, current);
        // eve is added as user 5 so that there is always a user after dan to be renumbered.
        addUser("eve");
        logIn(1);
        page()->UserNameComboClick("dan");
        QCOMPARE(CurrentUser, 4);
        QCOMPARE(LoginName, "dan");
        QVERIFY(IsAdmin);
        // PreviousUser is set both in memory and in the store, so the test can check that both
        // follow the renumbering.
        PreviousUser = 4;
        WriteRegInteger("PreviousUser", "General", 4);
        // Answers Yes to the removal confirmation.
        messages->answers = {mbYes};

        select(removed);
        page()->Button11->click();

        QCOMPARE(messages->texts(), QStringList{"Are you sure you want to remove the user?"});
        QCOMPARE(column(list(), 0), left);
        // The user count drops from 5 to 4 both in memory and under the General key.
        QCOMPARE(NumberOfUsers, 4);
        QCOMPARE(storedNumber("General", "NumberOfUsers"), 4);
        QCOMPARE(CurrentUser, current);
        QCOMPARE(PreviousUser, current);
        QCOMPARE(storedNumber("General", "PreviousUser"), current);
        // dan's record is now stored under its new number.
        QCOMPARE(stored(current, "Login Name"), "dan");
        QStringList names;
        // The window's user selector is rebuilt to list the users who are left, in order.
        for (int i = 0; i < window->findChild<QComboBox*>("UserNameCombo")->count(); ++i)
            names << window->findChild<QComboBox*>("UserNameCombo")->itemText(i);
        QCOMPARE(names, left);
    }

    void theAdministratorCannotBeRemoved() {
        // Protected as user 1, whatever the account is called.
        WriteRegString("Login Name", UserKey(1), "boss");
        logIn(1);
        select(0);
        page()->Button11->click();
        QCOMPARE(messages->texts(), QStringList{"You cannot remove the Admin user!"});
        QCOMPARE(NumberOfUsers, 4);
    }

    void removingTheLoggedInUserLogsOutFirst() {
        // Mask 2 would forbid bob from editing users, so it is cleared to let him use the page.
        WriteRegInteger("Restrictions", UserKey(2), 0);
        logIn(2);
        // With no prompt, the only message is the logout notice.
        DeletePrompt = false;
        select(1);
        page()->Button11->click();
        QCOMPARE(messages->texts(),
                 QStringList{"You are trying to delete the currently logged in user. You will be "
                             "logged out first."});
        QVERIFY(!LoggedIn);
        QCOMPARE(CurrentUser, 0);
        QCOMPARE(NumberOfUsers, 3);
        // cat moves down from user 3 to user 2.
        QCOMPARE(stored(2, "Login Name"), "cat");
        // The window closes itself a little later, so the test retries until the QPointer turns
        // null.
        QTRY_VERIFY(!window);
    }

    void usersAreNotChangedDuringASession() {
        logIn(1);
        SessionOpen = true;
        select(2);
        page()->Button10->click();
        page()->Button9->click();
        page()->Button11->click();
        QCOMPARE(messages->texts(),
                 QStringList(3, "You cannot edit users while a session is open."));
        QVERIFY(!EditUserForm);
        QCOMPARE(NumberOfUsers, 4);

        // The switch goes back to the user logged in.
        page()->UserNameComboClick("dan");
        QCOMPARE(messages->texts().last(), "Please close this session first.");
        // The close-session message is a plain box with no type icon.
        QCOMPARE(messages->boxes.last().type, MsgDlgType::Plain);
        QCOMPARE(CurrentUser, 1);
        // The selector goes back to index 0, which is Admin, the user still logged in.
        QCOMPARE(window->findChild<QComboBox*>("UserNameCombo")->currentIndex(), 0);

        // A session that opens while the removal is being confirmed stops
        // it.
        SessionOpen = false;
        // Clearing the boxes makes texts() start empty, since the texts are taken from the
        // recorded boxes.
        messages->boxes.clear();
        messages->answers = {mbYes};
        // Runs while the confirmation box is up, so the session becomes open between the question
        // and the removal; the removal must check again after the answer.
        messages->whileOpen = [](const RecordingMessages::Box&) { SessionOpen = true; };
        page()->Button11->click();
        QCOMPARE(messages->texts(),
                 (QStringList{"Are you sure you want to remove the user?",
                              "You cannot edit users while a session is open."}));
        QCOMPARE(NumberOfUsers, 4);
        // cat is still user 3, so nothing was renumbered.
        QCOMPARE(stored(3, "Login Name"), "cat");
    }

    void theSwitchFindsUsersByTheirExactName() {
        logIn(1);
        // "Dan" differs from "dan" only in case, and still is not found.
        page()->UserNameComboClick("Dan");
        QCOMPARE(messages->texts(), QStringList{"User Dan was not found in the database."});
        QCOMPARE(CurrentUser, 1);
        // Chosen in the window's selector: logged in without a password.
        auto* combo = window->findChild<QComboBox*>("UserNameCombo");
        QCOMPARE(combo->itemText(3), "dan");
        combo->setCurrentIndex(3);
        // setCurrentIndex alone does not emit activated, so the signal is sent by hand, as a
        // user's choice would send it.
        emit combo->activated(3);
        QCOMPARE(CurrentUser, 4);
        QCOMPARE(LoginName, "dan");
        QVERIFY(IsAdmin);
        // The one box is the earlier not-found message; choosing dan asked for no password.
        QCOMPARE(messages->boxes.size(), 1);
    }

    // A new user with the administrator's tariff, alarms and programs.
    void addingAUserCopiesTheAdministratorsSetUp_data() {
        QTest::addColumn<int>("answer");
        // Answers to the question whether the administrator's set-up should be copied to the new
        // user.
        QTest::newRow("copy") << int(mbYes);
        QTest::newRow("no copy") << int(mbNo);
    }
    void addingAUserCopiesTheAdministratorsSetUp() {
        QFETCH(int, answer);
        const QString admin = UserKey(1);
        // The administrator gets one alarm, one program, one Sunday time zone and a holiday.
        // Holidays must not be copied in either case.
        WriteRegInteger("NumberOfAlarms", admin, 1);
        WriteRegInteger("AllowanceTime", admin + "\\Alarm1", 30);
        WriteRegInteger("NumberOfPrograms", admin, 1);
        WriteRegString("Filename", admin + "\\Programs1", "/bin/true");
        WriteRegInteger("NumberOfTimeZones", admin + "\\Sun", 1);
        WriteRegString("Cost", admin + "\\Sun\\TimeZone1", "0.05");
        WriteRegString("Holiday1", admin + "\\Holidays", "25/12/2026");
        logIn(1);
        messages->answers = {answer};

        withEditor([&] { page()->Button10->click(); },
                   [&](TEditUserForm* form) {
                       QCOMPARE(form->windowTitle(), "Add new user");
                       QCOMPARE(form->AccountComboBox->currentText(), "Monthly");
                       // Only "Disable user editing" is ticked for a new user.
                       QCOMPARE(form->RestrictionMask(), 2);
                       QVERIFY(form->LoginNameText->text().isEmpty());
                       fill(form, "eve", "secret");
                       form->ComboBox1->setCurrentIndex(30); // "31st"
                       form->Button1->click();
                       // An accepted OK closes the editor.
                       QVERIFY(!form->isVisible());
                   });

        QCOMPARE(messages->texts(),
                 QStringList{"Would you like to copy the timezones, alarms etc. from the admin "
                             "account to this new account?."});
        // The new user is numbered 5, after the four made in init().
        QCOMPARE(NumberOfUsers, 5);
        QCOMPARE(stored(5, "Login Name"), "eve");
        QCOMPARE(stored(5, "Password"), "secret");
        // The bill date is stored as the text of the day chosen, not as the combo index.
        QCOMPARE(stored(5, "Bill Date"), "31");
        QCOMPARE(storedNumber(UserKey(5), "Restrictions"), 2);
        QCOMPARE(column(list(), 0).last(), "eve");
        const QString user = UserKey(5);
        if (answer == mbYes) {
            // The copied alarm, program and Sunday keys match the administrator's value for value,
            // whatever the paths.
            for (const QString item : {"Alarm1", "Programs1", "Sun"})
                QCOMPARE(subtree(ProductPath(user + '\\' + item)),
                         subtree(ProductPath(admin + '\\' + item)));
            QCOMPARE(storedNumber(user, "NumberOfAlarms"), 1);
            QCOMPARE(storedNumber(user, "NumberOfPrograms"), 1);
        } else {
            // Without the copy, the new user has no alarms or programs and no Sunday key at all.
            QCOMPARE(storedNumber(user, "NumberOfAlarms"), 0);
            QCOMPARE(storedNumber(user, "NumberOfPrograms"), 0);
            QVERIFY(!RegistryObject->keyExists(ProductPath(user + "\\Sun")));
        }
        // Holidays stay with the administrator whichever answer was given.
        QVERIFY(!RegistryObject->keyExists(ProductPath(user + "\\Holidays")));
    }

    // What OK refuses, each with its message; the dialog stays open and
    // nothing is stored.
    void theEditorRefusesBadInput_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<int>("type");
        // day selects a date case: "29" sets 29 February and "13" sets month 13; an empty day
        // leaves the fields as they are.
        QTest::addColumn<QString>("day");
        QTest::addColumn<QStringList>("texts");
        const QString fine = "pw";
        // A missing name and a password mismatch are both reported on one OK, the name first.
        QTest::newRow("no name, passwords differ")
            << ""
            << "other" << 1 << ""
            << QStringList{"You must enter a login name.",
                           "Passwords do not match, please re-enter."};
        // The name check ignores case, and the message quotes the name as typed.
        QTest::newRow("a name in use, other case")
            << "BOB" << fine << 1 << ""
            << QStringList{"The login name BOB is already used by another user. Please choose "
                           "another login name."};
        QTest::newRow("the administrator's name")
            << "admin" << fine << 1 << ""
            << QStringList{"The login name admin is already used by another user. Please choose "
                           "another login name."};
        // Type 3 is Yearly, and a yearly bill date is a day in 1998, which has no 29 February.
        QTest::newRow("29 February")
            << "eve" << fine << 3 << "29" << QStringList{"Bill date entered is invalid."};
        // Type 2 is Quarterly, and there the month 13 is refused.
        QTest::newRow("month 13") << "eve" << fine << 2 << "13"
                                  << QStringList{"Bill date entered is invalid."};
    }
    void theEditorRefusesBadInput() {
        QFETCH(QString, name);
        QFETCH(QString, confirm);
        QFETCH(int, type);
        QFETCH(QString, day);
        QFETCH(QStringList, texts);
        logIn(1);
        withEditor([&] { page()->Button10->click(); },
                   [&](TEditUserForm* form) {
                       fill(form, name, "pw");
                       form->ConfirmPasswordText->setText(confirm);
                       form->AccountComboBox->setCurrentIndex(type);
                       form->AccountComboBoxChange();
                       if (day == "29") {
                           form->DayEdit->setText("29");
                           form->MonthEdit->setText("02");
                       } else if (day == "13") {
                           form->MonthEdit->setText("13");
                       }
                       form->Button1->click();
                       // A refused OK leaves the editor open.
                       QVERIFY(form->isVisible());
                   });
        QCOMPARE(messages->texts(), texts);
        QCOMPARE(NumberOfUsers, 4);
        // Nothing at all was written under user 5.
        QVERIFY(!RegistryObject->keyExists(ProductPath(UserKey(5))));
    }

    // The editor's texts as the user sees them; its Help button and F1
    // reach the users' help.
    void theEditorsTextsAndHelp() {
        logIn(1);
        // Records the help topics that are asked for, so the Help button's effect can be checked.
        RecordingHelp help;
        withEditor(
            [&] { page()->Button10->click(); },
            [&](TEditUserForm* form) {
                QCOMPARE(form->windowTitle(), "Add new user");
                QStringList texts;
                for (int i = 0; i < 2; ++i)
                    texts << form->PageControl1->tabText(i);
                for (QLabel* label : {form->Label1, form->Label2, form->Label3, form->Label4,
                                      form->Label5, form->Label6, form->Label7, form->Label8})
                    texts << label->objectName() + '=' + label->text();
                for (QPushButton* button : {form->Button1, form->Button2, form->Button3})
                    texts << button->objectName() + '=' + button->text();
                texts << form->RestrictionsListView->headerItem()->text(0);
                for (int i = 0; i < form->RestrictionsListView->topLevelItemCount(); ++i)
                    texts << form->RestrictionsListView->topLevelItem(i)->text(0);
                for (int i = 0; i < form->AccountComboBox->count(); ++i)
                    texts << form->AccountComboBox->itemText(i);
                QCOMPARE(texts, (QStringList{"Identification",
                                             "Restrictions",
                                             "Label1=Login name",
                                             "Label2=Real name",
                                             "Label3=Password",
                                             "Label4=Confirm password",
                                             "Label5=Account type",
                                             "Label6=Set the options to restrict the actions of "
                                             "this user. ",
                                             "Label7=Bill Date",
                                             "Label8=of each month",
                                             "Button1=&OK",
                                             "Button2=&Cancel",
                                             "Button3=&Help",
                                             "User security restrictions",
                                             "Disable timezone editing",
                                             "Disable user editing",
                                             "Disable alarm editing",
                                             "Disable logon outside of timezones",
                                             "Disable session editing",
                                             "Disable session programs editing",
                                             "Weekly",
                                             "Monthly",
                                             "Quarterly",
                                             "Yearly"}));
                QCOMPARE(form->RestrictionsListView->columnWidth(0), 192);
                QVERIFY(form->Button1->isDefault());
                // The form's helpContext property maps to the users' topic. Clicking Help should
                // ask for that same topic exactly once.
                QCOMPARE(HelpContextTopic(form->property("helpContext").toInt()), "IDH_users");
                form->Button3->click();
            });
        QCOMPARE(help.topics, QStringList{"IDH_users"});
    }

    // A yearly bill date is the short date text of the day in 1998.
    void editingFillsTheEditorAndStoresTheChanges() {
        WriteRegString("Account Type", UserKey(3), "Yearly");
        WriteRegString("Bill Date", UserKey(3), DateToStr(QDate(1998, 2, 28)));
        // Masks map row i of the restrictions list to bit 1<<i. 4|16 are the alarm and session
        // editing rows.
        WriteRegInteger("Restrictions", UserKey(3), 4 | 16);
        logIn(1);
        select(2);
        withEditor([&] { page()->Button9->click(); },
                   [&](TEditUserForm* form) {
                       QCOMPARE(form->windowTitle(), "Edit user");
                       QCOMPARE(form->LoginNameText->text(), "cat");
                       QCOMPARE(form->RealNameText->text(), "cat Real");
                       QCOMPARE(form->PasswordText->text(), "catpw");
                       QCOMPARE(form->ConfirmPasswordText->text(), "catpw");
                       // Index 3 is Yearly, in the combo's order Weekly, Monthly, Quarterly,
                       // Yearly.
                       QCOMPARE(form->AccountComboBox->currentIndex(), 3);
                       // The stored date text is split into a day and a zero-padded month.
                       QCOMPARE(form->DayEdit->text(), "28");
                       QCOMPARE(form->MonthEdit->text(), "02");
                       QCOMPARE(form->RestrictionMask(), 4 | 16);
                       QVERIFY(form->LoginNameText->isEnabled());
                       form->RealNameText->setText("Cathy");
                       // Ticking row 0 adds bit 1, so 4|16 = 20 becomes 1|4|16 = 21.
                       form->RestrictionsListView->setTicked(0, true);
                       form->Button1->click();
                       QVERIFY(!form->isVisible());
                   });
        QCOMPARE(messages->texts(), QStringList());
        QCOMPARE(NumberOfUsers, 4);
        QCOMPARE(stored(3, "Real Name"), "Cathy");
        QCOMPARE(storedNumber(UserKey(3), "Restrictions"), 1 | 4 | 16);
        // The unchanged date is stored back as the same text.
        QCOMPARE(stored(3, "Bill Date"), DateToStr(QDate(1998, 2, 28)));
        QCOMPARE(column(list(), 1).value(2), "Cathy");
    }

    // User 1's names and restrictions are locked, its password is not.
    void theAdministratorsNamesAndRestrictionsAreLocked() {
        WriteRegInteger("Restrictions", UserKey(1), 0);
        logIn(1);
        select(0);
        withEditor([&] { page()->Button9->click(); },
                   [&](TEditUserForm* form) {
                       QVERIFY(!form->LoginNameText->isEnabled());
                       QVERIFY(!form->RealNameText->isEnabled());
                       // All six restriction rows of user 1 are cut.
                       for (int i = 0; i < 6; ++i)
                           QVERIFY(form->RestrictionsListView->isCut(i));
                       // Even ticked by code, the administrator stays free.
                       form->RestrictionsListView->setTicked(1, true);
                       form->PasswordText->setText("new");
                       form->ConfirmPasswordText->setText("new");
                       form->Button1->click();
                   });
        QCOMPARE(stored(1, "Password"), "new");
        // The tick made by code is dropped, and the mask stays 0.
        QCOMPARE(storedNumber(UserKey(1), "Restrictions"), 0);
    }

    // The logged-in user's restrictions change the window at once, and
    // only once they are stored.
    void ownRestrictionsTakeEffectAfterTheSave() {
        WriteRegInteger("Restrictions", UserKey(2), 0);
        logIn(2);
        // Button12 is shown while the logged-in user may edit alarms.
        QVERIFY(!window->findChild<QPushButton*>("Button12")->isHidden());
        select(1);
        withEditor([&] { page()->Button9->click(); },
                   [&](TEditUserForm* form) {
                       // Row 2 is bit 4.
                       form->RestrictionsListView->setTicked(2, true); // no alarm editing
                       // A refused bill date stores nothing and restricts
                       // nothing.
                       form->ComboBox1->setCurrentIndex(-1);
                       form->Button1->click();
                       // The refused save leaves the live mask unchanged, and the window still
                       // shows Button12.
                       QCOMPARE(Restrictions, 0);
                       QVERIFY(!window->findChild<QPushButton*>("Button12")->isHidden());
                       // Index 4 is the fifth day, stored as "5".
                       form->ComboBox1->setCurrentIndex(4);
                       form->Button1->click();
                   });
        QCOMPARE(messages->texts(), QStringList{"Bill date entered is invalid."});
        // After the accepted save, the live mask is 4 and the window hides Button12 at once.
        QCOMPARE(Restrictions, 4);
        QVERIFY(window->findChild<QPushButton*>("Button12")->isHidden());
        QCOMPARE(stored(2, "Bill Date"), "5");
    }

    // The new user and its copy of the administrator's set-up are stored
    // together: a refused write in the copy leaves no user behind.
    void aRefusedCopyLeavesNoNewUser() {
        // The administrator has one alarm, so the copy has an AllowanceTime value to write, and
        // that write is the one refused.
        WriteRegInteger("NumberOfAlarms", UserKey(1), 1);
        WriteRegInteger("AllowanceTime", UserKey(1) + "\\Alarm1", 30);
        logIn(1);
        messages->answers = {mbYes};
        withEditor([&] { page()->Button10->click(); },
                   [&](TEditUserForm* form) {
                       fill(form, "eve", "pw");
                       // While refused is in scope, writes of AllowanceTime fail. Button1Click is
                       // called directly so that the RegistryError reaches
                       // QVERIFY_THROWS_EXCEPTION.
                       const RefusedWrites refused(db->store(), "AllowanceTime");
                       QVERIFY_THROWS_EXCEPTION(RegistryError, form->Button1Click());
                   });
        // Neither the count in memory nor the stored count moved, and there is no user 5 key.
        QCOMPARE(NumberOfUsers, 4);
        QCOMPARE(storedNumber("General", "NumberOfUsers"), 4);
        QVERIFY(!RegistryObject->keyExists(ProductPath(UserKey(5))));
    }

    // A session opened while the editor was up stops its OK.
    void theEditorRechecksTheSessionAtOk() {
        logIn(1);
        select(1);
        withEditor([&] { page()->Button9->click(); },
                   [&](TEditUserForm* form) {
                       // The session opens after the editor has opened, so only a check made at OK
                       // can see it.
                       SessionOpen = true;
                       form->RealNameText->setText("changed");
                       form->Button1->click();
                       // Cleared inside the script, so the checks after the editor has closed run
                       // with no session open.
                       SessionOpen = false;
                   });
        QCOMPARE(messages->texts(), QStringList{"You cannot edit users while a session is open."});
        // bob's real name is as stored by init().
        QCOMPARE(stored(2, "Real Name"), "bob Real");
    }
};

WENDREL_TEST_MAIN(TestUsersPage)
#include "tst_userspage.moc"
