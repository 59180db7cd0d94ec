/*
 * Tests the stored user records: login names, password checks, adding and editing a user through
 * AddEditUser with a TUserInfo, rollback when a write is refused, and how UpdateUsersList fills a
 * recording account window. init gives each test a fresh CoreState, TempStore and FakeClock, and
 * cleanup destroys them in reverse. The helpers write the User1 to User3 keys directly and read
 * values back, so each test checks exactly what reached the store.
 */
#include "CoreState.h"
#include "ProgramWarnings.h"
#include "RecordingViews.h"
#include "TestSupport.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "core/State.h"
#include "core/UserRecords.h"
#include "platform/Locale.h"

#include <QtTest>

class TestUserRecords : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    std::unique_ptr<TempStore> db;
    std::unique_ptr<FakeClock> clock;

    // The result is an empty string when the value is absent.
    QString value(const QString& key, const QString& name) {
        QString text;
        ReadRegString(name, key, text);
        return text;
    }
    int number(const QString& key, const QString& name) {
        // The -1 start lets a missing value be told apart from a stored 0.
        int n = -1;
        ReadRegInteger(name, key, n);
        return n;
    }
    // Real Name is written only when it is given. The Creation Date becomes "0n/02/1999", so user
    // 2 gets "02/02/1999". This form only holds for single-digit n.
    void seedUser(int n, const QString& login, const QString& realName) {
        const QString key = QStringLiteral("User%1").arg(n);
        WriteRegString("Login Name", key, login);
        if (!realName.isEmpty())
            WriteRegString("Real Name", key, realName);
        WriteRegString("Account Type", key, "Monthly");
        WriteRegString("Creation Date", key, QStringLiteral("0%1/02/1999").arg(n));
    }
    void seedThreeUsers() {
        seedUser(1, "admin", "Administrator");
        seedUser(2, "bob", "Bob Smith");
        seedUser(3, "carol", "Carol Jones");
        // Only User2 gets nonzero counts and a preset, so editing it can show that these values
        // are kept.
        WriteRegInteger("NumberOfAlarms", "User2", 3);
        WriteRegInteger("NumberOfPrograms", "User2", 2);
        WriteRegInteger("NumberOfTimeZones", "User2", 5);
        WriteRegString("CurrentTimezonePresetName", "User2", "Evening");
        WriteRegInteger("NumberOfUsers", "General", 3);
        NumberOfUsers = 3;
    }
    // isEdit chooses between adding and editing. userNumber names the record that an edit changes.
    static TUserInfo dave(bool isEdit, int userNumber) {
        TUserInfo info;
        info.LoginName = "dave";
        info.RealName = "Dave Brown";
        info.Password = "Secret";
        info.AccountType = "Quarterly";
        info.BillDate = "15/03/1998";
        info.Restrictions = 34;
        info.UserNumber = userNumber;
        info.IsEdit = isEdit;
        return info;
    }

private slots:
    void init() {
        core.emplace();
        db = std::make_unique<TempStore>();
        clock = std::make_unique<FakeClock>(); // 15 March 2026, noon
    }
    void cleanup() {
        clock.reset();
        db.reset();
        core.reset();
    }

    void theLoginNamesAndPasswordsAreTheStoredOnes() {
        seedThreeUsers();
        WriteRegString("Password", "User2", "Secret");
        // The User4 key lies beyond the count of 3. LoginNames must not list it, so the list ends
        // at NumberOfUsers.
        WriteRegString("Login Name", "User4", "beyond the count");
        QCOMPARE(LoginNames(), (QStringList{"admin", "bob", "carol"}));
        QVERIFY(PasswordMatches(2, "Secret"));
        QVERIFY(!PasswordMatches(2, "secret")); // letter case counts
        QVERIFY(!PasswordMatches(2, ""));
        QVERIFY(PasswordMatches(3, "")); // no password stored: the empty one
        // User 4 is beyond the count and user 0 is below 1, so neither matches, not even with an
        // empty password.
        QVERIFY(!PasswordMatches(4, ""));
        QVERIFY(!PasswordMatches(0, ""));
    }

    void addingWritesTheNextUserWithTodaysCreationDate() {
        seedThreeUsers();
        QVERIFY(AddEditUser(dave(false, 2))); // the number is not used when adding

        QCOMPARE(NumberOfUsers, 4);
        QCOMPARE(number("General", "NumberOfUsers"), 4);
        QCOMPARE(value("User4", "Login Name"), QString("dave"));
        QCOMPARE(value("User4", "Real Name"), QString("Dave Brown"));
        QCOMPARE(value("User4", "Password"), QString("Secret"));
        QCOMPARE(value("User4", "Account Type"), QString("Quarterly"));
        QCOMPARE(value("User4", "Bill Date"), QString("15/03/1998"));
        QCOMPARE(number("User4", "Restrictions"), 34);
        // The creation date comes from the fake clock, formatted with DateToStr.
        QCOMPARE(value("User4", "Creation Date"), DateToStr(QDate(2026, 3, 15)));
        // A result of 0 rather than -1 shows that the counts were written explicitly.
        QCOMPARE(number("User4", "NumberOfTimeZones"), 0);
        QCOMPARE(number("User4", "NumberOfAlarms"), 0);
        QCOMPARE(number("User4", "NumberOfPrograms"), 0);
        // The preset has to exist as an empty value of type Sz. It is read from the store
        // directly, because value() cannot tell an empty string from a missing one.
        const auto preset =
            db->store().readValue(ProductPath("User4"), "CurrentTimezonePresetName");
        QVERIFY(preset && preset->type == RegType::Sz && preset->text.isEmpty());
        // Adding a user leaves the existing users untouched.
        QCOMPARE(value("User2", "Login Name"), QString("bob"));
    }

    void editingKeepsCreationDateCountsAndPreset() {
        seedThreeUsers();
        QVERIFY(AddEditUser(dave(true, 2)));

        QCOMPARE(NumberOfUsers, 3);
        QCOMPARE(number("General", "NumberOfUsers"), 3);
        QCOMPARE(value("User2", "Login Name"), QString("dave"));
        QCOMPARE(value("User2", "Real Name"), QString("Dave Brown"));
        QCOMPARE(value("User2", "Password"), QString("Secret"));
        QCOMPARE(value("User2", "Account Type"), QString("Quarterly"));
        QCOMPARE(value("User2", "Bill Date"), QString("15/03/1998"));
        QCOMPARE(number("User2", "Restrictions"), 34);
        // The editable fields are replaced, but the creation date, counts and preset written by
        // seedUser and seedThreeUsers stay.
        QCOMPARE(value("User2", "Creation Date"), QString("02/02/1999"));
        QCOMPARE(number("User2", "NumberOfAlarms"), 3);
        QCOMPARE(number("User2", "NumberOfPrograms"), 2);
        QCOMPARE(number("User2", "NumberOfTimeZones"), 5);
        QCOMPARE(value("User2", "CurrentTimezonePresetName"), QString("Evening"));
        // An edit adds no record.
        QVERIFY(!db->store().keyExists(ProductPath("User4")));
    }

    // A write refused half-way leaves neither part of a user nor a raised
    // count in memory.
    void aRefusedWriteLeavesNoHalfUser() {
        seedThreeUsers();
        // Writes of the Password value are refused, so an add fails partway through.
        RefusedWrites refused(db->store(), "Password");

        QVERIFY_THROWS_EXCEPTION(RegistryError, AddEditUser(dave(false, 0)));

        // Neither the in-memory count, the stored count nor a User4 key may show the failed add.
        QCOMPARE(NumberOfUsers, 3);
        QCOMPARE(number("General", "NumberOfUsers"), 3);
        QVERIFY(!db->store().keyExists(ProductPath("User4")));
    }

    void listsWithNoUsersStayEmpty() {
        // With no users stored and someone logged in, both lists stay empty and neither has a
        // selection (-1).
        RecordingAccountWindow window;
        LoggedIn = true;
        UpdateUsersList();
        QCOMPARE(window.userNames, QStringList());
        QCOMPARE(window.userNameSelected, -1);
        QVERIFY(window.userRows.isEmpty());
        QCOMPARE(window.userRowSelected, -1);
    }

    // LoggedIn is left as CoreState sets it, so only the login-name selector is filled, with its
    // first entry selected.
    void loggedOutOnlyTheSelectorIsFilled() {
        seedThreeUsers();
        RecordingAccountWindow window;
        UpdateUsersList();
        QCOMPARE(window.userNames, (QStringList{"admin", "bob", "carol"}));
        QCOMPARE(window.userNameSelected, 0);
        QVERIFY(window.userRows.isEmpty());
        QCOMPARE(window.userRowSelected, -1);
    }

    void loggedInRowsFollowTheUserNumbers() {
        seedThreeUsers();
        // User 3's Real Name is removed, so its row must show a null string.
        DeleteRegValue("User3", "Real Name");
        RecordingAccountWindow window;
        LoggedIn = true;
        UpdateUsersList();
        QCOMPARE(window.userNames, (QStringList{"admin", "bob", "carol"}));
        QCOMPARE(window.userRows.size(), 3);
        // Rows are indexed from 0, so row 1 is user 2.
        const auto& bob = window.userRows[1];
        QCOMPARE(bob.loginName, QString("bob"));
        QCOMPARE(bob.realName, QString("Bob Smith"));
        QCOMPARE(bob.accountType, QString("Monthly"));
        QCOMPARE(bob.creationDate, QString("02/02/1999"));
        QCOMPARE(window.userRows[2].loginName, QString("carol"));
        QCOMPARE(window.userRows[2].realName, QString());
        QCOMPARE(window.userRowSelected, 0);
    }
};

WENDREL_TEST_GUILESS_MAIN(TestUserRecords)
#include "tst_userrecords.moc"
