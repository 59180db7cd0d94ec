// Removing users and giving a new user the administrator's set-up, and the
// store's copy of a key with its subkeys under both.
#include "CoreState.h"
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "core/State.h"
#include "core/UserRecords.h"

#include <QtTest>

namespace {

// Every key below Path with its values, as "sub\key|name=value" lines,
// relative to Path, in a stable order; names in lower case, since the store
// compares them without case.
QStringList subtree(const QString& Path) {
    // Keys are walked breadth-first from a queue of paths relative to Path. Each key adds a bare
    // "relative|" line so that a key with no values still shows. For example, Path\Alarm1 holding
    // AllowanceTime 30 gives "alarm1|" and "alarm1|allowancetime=30", and Path itself gives "|"
    // lines.
    QStringList lines;
    // The empty relative path stands for Path itself.
    QStringList pending{QString()};
    while (!pending.isEmpty()) {
        const QString relative = pending.takeFirst();
        const QString full = relative.isEmpty() ? Path : Path + '\\' + relative;
        lines << relative.toLower() + '|';
        // A DWORD is written as its decimal number and every other type as its text, so a string
        // "30" and a DWORD 30 give the same line.
        for (const RegValue& value : RegistryObject->values(full))
            lines << relative.toLower() + '|' + value.name.toLower() + '=' +
                         (value.type == RegType::Dword ? QString::number(value.dword) : value.text);
        // Children are queued with their path relative to Path, so lines from two different roots
        // can be compared directly.
        for (const QString& name : RegistryObject->subKeys(full))
            pending << (relative.isEmpty() ? name : relative + '\\' + name);
    }
    // Sorting makes the result independent of the order in which the store lists subkeys.
    lines.sort(Qt::CaseInsensitive);
    return lines;
}

// The string starts empty, so a user whose key has no Login Name compares as "".
QString loginName(int User) {
    QString name;
    ReadRegString("Login Name", UserKey(User), name);
    return name;
}

// Users are numbered from 1, so names[0] goes to UserKey(1). Each user also gets a session record
// whose Bill Date holds its own login name, which lets a test check that subkeys moved with their
// owner. The stored and the in-memory user counts are both set, since the tests check both
// afterwards.
void writeUsers(const QStringList& names) {
    for (int i = 0; i < names.size(); ++i) {
        WriteRegString("Login Name", UserKey(i + 1), names[i]);
        WriteRegInteger("NumberOfAlarms", UserKey(i + 1), 0);
        WriteRegString("Bill Date", UserKey(i + 1) + "\\Session Info\\01/02/2026", names[i]);
    }
    WriteRegInteger("NumberOfUsers", "General", int(names.size()));
    NumberOfUsers = int(names.size());
}

} // namespace

// init creates a fresh CoreState and TempStore for each test function, and cleanup destroys them
// in the reverse order.
class TestUserAccounts : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    std::unique_ptr<TempStore> db;

private slots:
    void init() {
        core.emplace();
        db = std::make_unique<TempStore>();
    }
    void cleanup() {
        db.reset();
        core.reset();
    }

    // The users after the removed one move down with all their data, and
    // the logged-in user and "PreviousUser" follow their accounts.
    void removingAUserRenumbersTheRest_data() {
        // The columns are the number to remove, CurrentUser and PreviousUser before the removal,
        // the login names expected on users 1 to 3, and the expected CurrentUser and PreviousUser
        // afterwards.
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("previous");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("currentAfter");
        QTest::addColumn<int>("previousAfter");
        const QStringList all{"Admin", "bob", "cat", "dan"};
        // Removing 2 from Admin, bob, cat and dan moves cat from 3 to 2 and dan from 4 to 3. The
        // current user 4 (dan) becomes 3 and the previous user 3 (cat) becomes 2.
        QTest::newRow("first but admin")
            << 2 << 4 << 3 << QStringList{"Admin", "cat", "dan"} << 3 << 2;
        // User 1 is below the removed user and keeps its number, while PreviousUser 4 (dan) drops
        // to 3.
        QTest::newRow("middle") << 3 << 1 << 4 << QStringList{"Admin", "bob", "dan"} << 1 << 3;
        // Removing the last user shifts nobody, so user 2 keeps its number in both roles.
        QTest::newRow("last") << 4 << 2 << 2 << QStringList{"Admin", "bob", "cat"} << 2 << 2;
        // When the removed user is the previous one, PreviousUser becomes 0, while the current
        // user 1 stays.
        QTest::newRow("the previous user")
            << 2 << 1 << 2 << QStringList{"Admin", "cat", "dan"} << 1 << 0;
    }
    void removingAUserRenumbersTheRest() {
        QFETCH(int, removed);
        QFETCH(int, current);
        QFETCH(int, previous);
        QFETCH(QStringList, left);
        QFETCH(int, currentAfter);
        QFETCH(int, previousAfter);
        writeUsers({"Admin", "bob", "cat", "dan"});
        CurrentUser = current;
        PreviousUser = previous;
        // PreviousUser is set both in memory and in the store, because both are compared after the
        // removal.
        WriteRegInteger("PreviousUser", "General", previous);

        QVERIFY(RemoveUser(removed));

        QStringList names;
        for (int i = 1; i <= 4; ++i)
            names << loginName(i);
        // The old last slot must read as an empty name after the renumbering.
        QCOMPARE(names, left + QStringList{""});
        // The highest user key must be deleted from the store, not only emptied.
        QVERIFY(!RegistryObject->keyExists(ProductPath(UserKey(4))));
        int count = 0, storedPrevious = -1;
        ReadRegInteger("NumberOfUsers", "General", count);
        ReadRegInteger("PreviousUser", "General", storedPrevious);
        QCOMPARE(count, 3);
        QCOMPARE(NumberOfUsers, 3);
        QCOMPARE(CurrentUser, currentAfter);
        QCOMPARE(PreviousUser, previousAfter);
        QCOMPARE(storedPrevious, previousAfter);
        // The session records went with their users.
        for (int i = 1; i <= 3; ++i) {
            QString owner;
            ReadRegString("Bill Date", UserKey(i) + "\\Session Info\\01/02/2026", owner);
            QCOMPARE(owner, left[i - 1]);
        }
    }

    // A write refused at the last step leaves every user where it was.
    void aRefusedRemovalChangesNothing() {
        writeUsers({"Admin", "bob", "cat"});
        CurrentUser = 3;
        // A snapshot of the whole product subtree is taken before the removal; comparing against
        // it afterwards shows that any renumbering already done was undone.
        const QStringList before = subtree(ProductPath(""));
        const RefusedWrites refused(db->store(), "PreviousUser");
        // The refused write must surface as a RegistryError and not as a false return.
        QVERIFY_THROWS_EXCEPTION(RegistryError, RemoveUser(2));
        QCOMPARE(subtree(ProductPath("")), before);
        QCOMPARE(NumberOfUsers, 3);
        QCOMPARE(CurrentUser, 3);
        // User numbers outside 1..NumberOfUsers (0, and 4 with three users) return false without
        // throwing, even while the refusal is active.
        QVERIFY(!RemoveUser(0));
        QVERIFY(!RemoveUser(4));
    }

    // The administrator (UserKey(1)) is given alarms, a program, time zones for Mon and Public
    // Holiday, a preset and a holiday list. User 2 then receives a copy of them.
    void aNewUserGetsTheAdministratorsSetUp() {
        writeUsers({"Admin", "bob"});
        const QString admin = UserKey(1);
        WriteRegInteger("NumberOfAlarms", admin, 2);
        WriteRegInteger("AllowanceTime", admin + "\\Alarm1", 30);
        WriteRegString("TotalCost", admin + "\\Alarm2", "2.5000");
        WriteRegInteger("NumberOfPrograms", admin, 1);
        WriteRegString("Filename", admin + "\\Programs1", "/usr/bin/true");
        WriteRegBool("AutoProgramClose", admin + "\\Programs1", true);
        WriteRegInteger("NumberOfTimeZones", admin + "\\Mon", 2);
        WriteRegString("Cost", admin + "\\Mon\\TimeZone1", "0.01");
        // This key is spelled "Timezone2". subtree lowers key names, so the comparison holds
        // however the copy spells it.
        WriteRegString("Cost", admin + "\\Mon\\Timezone2", "0.02");
        WriteRegInteger("NumberOfTimeZones", admin + "\\Public Holiday", 1);
        WriteRegString("Cost", admin + "\\Public Holiday\\TimeZone1", "0.03");
        WriteRegString("CurrentTimezonePresetName", admin, "Evening");
        WriteRegInteger("NumberOfHolidays", admin + "\\Holidays", 1);
        WriteRegString("Holiday1", admin + "\\Holidays", "25/12/2026");
        // The new user has an empty account of its own.
        WriteRegInteger("NumberOfAlarms", UserKey(2), 0);
        WriteRegInteger("NumberOfPrograms", UserKey(2), 0);

        CopyAdminDataToUser(2);

        // part takes a user number given as text and returns the subtree under that user's item
        // key.
        const auto part = [](const QString& user, const QString& item) {
            return subtree(ProductPath(UserKey(user.toInt()) + '\\' + item));
        };
        // Each copied item must match the administrator's key by key and value by value.
        for (const QString item : {"Alarm1", "Alarm2", "Programs1", "Mon", "Public Holiday"})
            QCOMPARE(part("2", item), part("1", item));
        // Days with no key in the administrator's account must still appear in the new user, each
        // with a time-zone count of 0.
        for (const QString day : {"Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}) {
            int zones = -1;
            QVERIFY(ReadRegInteger("NumberOfTimeZones", UserKey(2) + '\\' + day, zones));
            QCOMPARE(zones, 0);
        }
        int alarms = 0, programs = 0;
        ReadRegInteger("NumberOfAlarms", UserKey(2), alarms);
        ReadRegInteger("NumberOfPrograms", UserKey(2), programs);
        // The counts come from the administrator (2 alarms, 1 program) and replace the 0s written
        // for user 2.
        QCOMPARE(alarms, 2);
        QCOMPARE(programs, 1);
        QString preset;
        ReadRegString("CurrentTimezonePresetName", UserKey(2), preset);
        QCOMPARE(preset, "Evening");
        // Holidays are not copied.
        QVERIFY(!RegistryObject->keyExists(ProductPath(UserKey(2) + "\\Holidays")));
        // The target keeps its own login name.
        QCOMPARE(loginName(2), "bob");
        // The source is left as it was.
        QCOMPARE(part("1", "Alarm1"), QStringList({"|", "|allowancetime=30"}));
    }

    // The copy keeps empty keys and deep ones, merges into what is there,
    // and refuses to copy a key below itself.
    void theStoreCopiesAKeyWithItsSubkeys() {
        RegistryStore& store = db->store();
        // The path goes 300 levels below A, so the copy has to handle deep nesting.
        QString deep = "HKEY_LOCAL_MACHINE\\A";
        for (int level = 0; level < 300; ++level)
            deep += "\\k";
        store.writeDword(deep, "depth", 300);
        // This key has no values. It must still reach B, where subtree shows it as an "empty|"
        // line.
        store.createKey("HKEY_LOCAL_MACHINE\\A\\empty");
        // B already holds a value at its root and a key named "empty" with a value of its own. The
        // copy has to merge into both.
        store.writeString("HKEY_LOCAL_MACHINE\\B", "kept", "yes");
        store.writeString("HKEY_LOCAL_MACHINE\\B\\empty", "kept", "too");

        copyRegKey(store, "HKEY_LOCAL_MACHINE\\A", "HKEY_LOCAL_MACHINE\\B");

        QStringList copied = subtree("HKEY_LOCAL_MACHINE\\B");
        // Once B's own values are removed, exactly A's lines must remain, including the "empty|"
        // line that B's existing key shares with A.
        copied.removeAll("|kept=yes");
        copied.removeAll("empty|kept=too");
        QCOMPARE(copied, subtree("HKEY_LOCAL_MACHINE\\A"));
        // A fresh copy lists its keys in the order of the source.
        copyRegKey(store, "HKEY_LOCAL_MACHINE\\A", "HKEY_LOCAL_MACHINE\\D");
        QCOMPARE(store.subKeys("HKEY_LOCAL_MACHINE\\D"), store.subKeys("HKEY_LOCAL_MACHINE\\A"));
        // The source's deepest value must survive being copied.
        QVERIFY(store.readValue(deep, "depth"));
        // The destination is spelled with a lower-case "a". Because the store compares names
        // without case, this counts as a key below A and must throw.
        QVERIFY_THROWS_EXCEPTION(
            RegistryError, copyRegKey(store, "HKEY_LOCAL_MACHINE\\A", "HKEY_LOCAL_MACHINE\\a\\x"));
        // The refused copy must not create the destination key.
        QVERIFY(!store.keyExists("HKEY_LOCAL_MACHINE\\A\\x"));
        // A missing source copies nothing and does not create the destination.
        copyRegKey(store, "HKEY_LOCAL_MACHINE\\missing", "HKEY_LOCAL_MACHINE\\C");
        QVERIFY(!store.keyExists("HKEY_LOCAL_MACHINE\\C"));
    }
};

WENDREL_TEST_GUILESS_MAIN(TestUserAccounts)
#include "tst_useraccounts.moc"
