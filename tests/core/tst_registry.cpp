/*
 * Checks the registry helpers against a real store. Each test slot gets a fresh TempStore from
 * init and drops it in cleanup, so no test sees another's keys. Tests write and read through the
 * helper functions, then inspect the raw store through db->store() and ProductPath to see which
 * keys and values the helpers actually made. The data-driven slots pair a _data method that builds
 * rows with a body that fetches them. The holiday and removal tests also cover damaged counts and
 * a write refused partway through a transaction.
 */
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "core/Registry.h"
#include "core/Tariff.h"

#include <QtTest>

// The database helpers over a real store in a temporary folder.
class TestRegistry : public QObject {
    Q_OBJECT
    std::unique_ptr<TempStore> db;

private slots:
    // Qt Test calls init before every slot and cleanup after it, so each test starts on an empty
    // store.
    void init() { db = std::make_unique<TempStore>(); }
    void cleanup() { db.reset(); }

    // Failed integer and bool reads leave the caller's variable as it was. ReadRegString instead
    // puts an empty string in place of the old text. None of these reads may create the key it
    // looked in.
    void readsOfMissingValuesChangeNothingAndCreateNothing() {
        int number = 42;
        QVERIFY(!ReadRegInteger("NumberOfUsers", "General", number));
        QCOMPARE(number, 42);
        bool flag = true;
        QVERIFY(!ReadRegBool("DeletePrompt", "Properties", flag));
        QVERIFY(flag);
        QString text = "left over";
        ReadRegString("Login Name", "User7", text);
        QCOMPARE(text, QString());
        // keyExists on the raw store shows the reads above made no key, not even the parent
        // "User7".
        QVERIFY(!db->store().keyExists(ProductPath("User7")));
        QVERIFY(!db->store().keyExists(ProductPath("General")));
    }

    // Writing to "User3\\Alarm1" must also create its parent "User3", which did not exist before.
    void writesCreateTheKeyAndItsParents() {
        WriteRegInteger("AlarmType", "User3\\Alarm1", 4);
        QVERIFY(db->store().keyExists(ProductPath("User3")));
        int type = 0;
        QVERIFY(ReadRegInteger("AlarmType", "User3\\Alarm1", type));
        QCOMPARE(type, 4);
        WriteRegBool("AutoProgramClose", "User3\\Programs1", true);
        bool close = false;
        QVERIFY(ReadRegBool("AutoProgramClose", "User3\\Programs1", close));
        QVERIFY(close);
        // A bool is kept as a dword, with true stored as 1, so the raw readValue sees the number 1
        // rather than text.
        QCOMPARE(db->store().readValue(ProductPath("User3\\Programs1"), "AutoProgramClose")->dword,
                 1);
    }

    // Key paths and value names match whatever their case. A write in another case updates the
    // existing value rather than adding a second one.
    void namesCompareWithoutCase() {
        WriteRegInteger("Start Time", "User1\\Mon\\TimeZone1", 480);
        int start = 0;
        QVERIFY(ReadRegInteger("start time", "user1\\MON\\Timezone1", start));
        QCOMPARE(start, 480);
        WriteRegInteger("START TIME", "User1\\Mon\\TIMEZONE1", 540);
        // subKeys returning only "TimeZone1" shows the upper-case write reused the key and kept
        // its first spelling.
        QCOMPARE(db->store().subKeys(ProductPath("User1\\Mon")), QStringList{"TimeZone1"});
        QVERIFY(ReadRegInteger("Start Time", "User1\\Mon\\TimeZone1", start));
        QCOMPARE(start, 540);
    }

    // A value of another type, or a string over 64 KiB, cannot be what the
    // program wrote: it reads as missing.
    void wrongTypesAndHugeStringsReadAsMissing() {
        // These writes go straight to the store, around the helpers, to plant what the helpers
        // would not write: a string where an integer is read, and a dword where a string is read.
        db->store().writeString(ProductPath("General"), "NumberOfUsers", "3");
        int users = 9;
        QVERIFY(!ReadRegInteger("NumberOfUsers", "General", users));
        QCOMPARE(users, 9);
        db->store().writeDword(ProductPath("User1"), "Login Name", 5);
        QString name = "x";
        ReadRegString("Login Name", "User1", name);
        QCOMPARE(name, QString());
        // A string of MaxStringLength + 1 characters reads as empty, while exactly MaxStringLength
        // reads whole, so the limit includes its own value.
        db->store().writeString(ProductPath("User1"), "Real Name",
                                QString(RegistryStore::MaxStringLength + 1, 'a'));
        ReadRegString("Real Name", "User1", name);
        QCOMPARE(name, QString());
        db->store().writeString(ProductPath("User1"), "Real Name",
                                QString(RegistryStore::MaxStringLength, 'a'));
        ReadRegString("Real Name", "User1", name);
        QCOMPARE(name.size(), RegistryStore::MaxStringLength);
    }

    // A key read whole answers every name as the single reads do: in any
    // case, wrong types and huge strings as missing, a missing key as empty.
    void keyReadWholeAnswersAsSingleReads() {
        // The names cover another case, "GRÖSSE" against the stored "Größe", an over-long string
        // and a name never written. The outer loop runs once over the written key and once over
        // "User9\\Alarm1", which is never created.
        const QString key = "User1\\Alarm1";
        WriteRegInteger("AlarmType", key, 2);
        WriteRegString("TotalCost", key, "12.5");
        WriteRegString("ALARMWAVEFILE", key, "None");
        WriteRegString("Days", key, "3");
        WriteRegInteger("CustomMessage", key, 7);
        WriteRegString("Größe", key, "groß");
        WriteRegString("Huge", key, QString(RegistryStore::MaxStringLength + 1, 'a'));
        const QStringList names = {"alarmtype", "TotalCost",     "AlarmWaveFile",
                                   "Days",      "CUSTOMMESSAGE", "GRÖSSE",
                                   "größe",     "Huge",          "Missing"};
        for (const QString& subKey : {key, QString("User9\\Alarm1")}) {
            const RegKeyValues whole(subKey);
            for (const QString& name : names) {
                int single = -1;
                int fromWhole = -1;
                // Both outputs start at -1, so an output left untouched on a miss must also match
                // between the two ways of reading.
                QCOMPARE(whole.ReadInteger(name, fromWhole), ReadRegInteger(name, subKey, single));
                QCOMPARE(fromWhole, single);
                QString singleText = "left over";
                QString wholeText = "left over";
                ReadRegString(name, subKey, singleText);
                whole.ReadString(name, wholeText);
                QCOMPARE(wholeText, singleText);
            }
        }
        // Besides agreeing with the single reads, a freshly built RegKeyValues must find values by
        // names given in another case.
        int type = 0;
        QVERIFY(RegKeyValues(key).ReadInteger("ALARMTYPE", type));
        QCOMPARE(type, 2);
        QString sound;
        RegKeyValues(key).ReadString("alarmwavefile", sound);
        QCOMPARE(sound, QString("None"));
    }

    // A path starting with a backslash is placed under HKEY_LOCAL_MACHINE rather than under the
    // product path, as the raw readValue shows.
    void absoluteWritesGoBelowTheMachineRoot() {
        WriteRegStringAbsolute("\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Wendrel",
                               "/usr/bin/wendrel");
        const auto v = db->store().readValue(
            "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Wendrel");
        QVERIFY(v);
        QCOMPARE(v->text, QString("/usr/bin/wendrel"));
    }

    // Fields are stored under "User<n>\\Session Info\\<date>" as values named like
    // "Session3-Cost". Field 6 is out of range and writes nothing, so the key ends with two
    // values. A field of -1 leaves the output as it was, while a date with no record clears it.
    void sessionFieldsAndOutOfRangeFields() {
        WriteToDataFile(2, "15/03/1999", 3, "12:00:01", sfStartTime);
        WriteToDataFile(2, "15/03/1999", 3, "0.25", sfCost);
        WriteToDataFile(2, "15/03/1999", 3, "ignored", 6);
        QString value;
        GetFromDataFile(2, "15/03/1999", 3, value, sfStartTime);
        QCOMPARE(value, QString("12:00:01"));
        QVERIFY(
            db->store().readValue(ProductPath("User2\\Session Info\\15/03/1999"), "Session3-Cost"));
        QCOMPARE(db->store().values(ProductPath("User2\\Session Info\\15/03/1999")).size(), 2);
        value = "kept";
        GetFromDataFile(2, "15/03/1999", 3, value, -1);
        QCOMPARE(value, QString("kept"));
        GetFromDataFile(2, "16/03/1999", 3, value, sfEndTime);
        QCOMPARE(value, QString());
    }

    // MoveRegKey carries subkeys along and removes the source. DeleteRegKey removes the whole tree
    // under "User1", and deleting it a second time must not throw.
    void moveRenameAndDelete() {
        WriteRegString("Filename", "User1\\Programs2", "/bin/true");
        WriteRegString("Extra", "User1\\Programs2\\Sub", "x");
        MoveRegKey("User1\\Programs2", "User1\\Programs1");
        QVERIFY(!db->store().keyExists(ProductPath("User1\\Programs2")));
        QString value;
        ReadRegString("Extra", "User1\\Programs1\\Sub", value);
        QCOMPARE(value, QString("x"));
        RenameRegValue("User1\\Programs1", "Filename", "File");
        ReadRegString("File", "User1\\Programs1", value);
        QCOMPARE(value, QString("/bin/true"));
        DeleteRegValue("User1\\Programs1", "File");
        ReadRegString("File", "User1\\Programs1", value);
        QCOMPARE(value, QString());
        DeleteRegKey("User1");
        QVERIFY(!db->store().keyExists(ProductPath("User1")));
        DeleteRegKey("User1"); // a missing key is no error
    }

    // The holiday list every reader takes (the tariff, the editor, the
    // preset save): a damaged count gives the holidays stored, no more.
    void theHolidayListIsBoundedByTheStoredHolidays_data() {
        QTest::addColumn<QList<int>>("stored"); // "Holiday<i>" = "d<i>"
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("listed");
        // The list is as long as the holidays stored. A count of 0x7fffffff or -3 gives both, and
        // a count of 1 cuts the list. In "a gap", two holidays are stored, so Holiday2 reads as
        // empty and Holiday3 is left out.
        const QList<int> two{1, 2};
        const QStringList both{"d1", "d2"};
        QTest::newRow("as counted") << two << 2 << both;
        QTest::newRow("largest") << two << 0x7fffffff << both;
        QTest::newRow("negative") << two << -3 << both;
        QTest::newRow("0") << two << 0 << QStringList{};
        QTest::newRow("below the values") << two << 1 << QStringList{"d1"};
        QTest::newRow("a gap") << QList<int>{1, 3} << 3 << QStringList{"d1", ""};
        QList<int> many;
        QStringList most;
        // The last row stores MaxHolidays + 1 holidays with a matching count, and expects only the
        // first MaxHolidays of them.
        for (int i = 1; i <= MaxHolidays + 1; ++i) {
            many << i;
            if (i <= MaxHolidays)
                most << "d" + QString::number(i);
        }
        QTest::newRow("beyond the most a list holds") << many << MaxHolidays + 1 << most;
    }
    void theHolidayListIsBoundedByTheStoredHolidays() {
        QFETCH(QList<int>, stored);
        QFETCH(int, count);
        QFETCH(QStringList, listed);
        {
            // All holidays and the count are written in one transaction, committed before
            // ReadHolidays reads them.
            RegistryStore::Transaction transaction(db->store());
            for (int i : stored)
                WriteRegString("Holiday" + QString::number(i), "User1\\Holidays",
                               "d" + QString::number(i));
            WriteRegInteger("NumberOfHolidays", "User1\\Holidays", count);
            transaction.commit();
        }
        QCOMPARE(ReadHolidays(1), listed);
    }

    void removingAListItemRenumbersTheRest_data() {
        // Each of the four items holds its own number as text. Removing item n shifts each later
        // item down by one, so "remaining" lists the old numbers in their new places.
        QTest::addColumn<int>("removed");
        QTest::addColumn<QStringList>("remaining"); // the old numbers, in new order
        QTest::newRow("first") << 1 << QStringList{"2", "3", "4"};
        QTest::newRow("second of four") << 2 << QStringList{"1", "3", "4"};
        QTest::newRow("last") << 4 << QStringList{"1", "2", "3"};
    }
    void removingAListItemRenumbersTheRest() {
        QFETCH(int, removed);
        QFETCH(QStringList, remaining);
        for (int i = 1; i <= 4; ++i) {
            WriteRegString("CustomMessage", QString("User1\\Alarm%1").arg(i), QString::number(i));
            WriteRegString(QString("Holiday%1").arg(i), "User1\\Holidays", QString::number(i));
        }
        WriteRegInteger("NumberOfAlarms", "User1", 4);
        WriteRegInteger("NumberOfHolidays", "User1\\Holidays", 4);

        // RemoveNumberedKey moves whole "User1\\Alarm<i>" keys, while RemoveNumberedValue renames
        // "Holiday<i>" values. Both must lower their count from 4 to 3.
        RemoveNumberedKey("User1", "Alarm", "NumberOfAlarms", "User1", removed);
        RemoveNumberedValue("User1\\Holidays", "Holiday", "NumberOfHolidays", removed);

        int count = 0;
        QVERIFY(ReadRegInteger("NumberOfAlarms", "User1", count));
        QCOMPARE(count, 3);
        QVERIFY(ReadRegInteger("NumberOfHolidays", "User1\\Holidays", count));
        QCOMPARE(count, 3);
        for (int i = 1; i <= 3; ++i) {
            QString message, holiday;
            ReadRegString("CustomMessage", QString("User1\\Alarm%1").arg(i), message);
            ReadRegString(QString("Holiday%1").arg(i), "User1\\Holidays", holiday);
            QCOMPARE(message, remaining[i - 1]);
            QCOMPARE(holiday, remaining[i - 1]);
        }
        // The freed last slot must be gone, not left behind as a copy of the item moved down into
        // slot 3.
        QVERIFY(!db->store().keyExists(ProductPath("User1\\Alarm4")));
        QString gone = "x";
        ReadRegString("Holiday4", "User1\\Holidays", gone);
        QCOMPARE(gone, QString());
    }

    // The delete, the shifts and the count are one transaction: a write
    // refused at the count leaves the whole list as it was.
    void aRemovalRefusedHalfWayLeavesTheListAsItWas() {
        for (int i = 1; i <= 3; ++i) {
            WriteRegString("CustomMessage", QString("User1\\Alarm%1").arg(i), QString::number(i));
            WriteRegString(QString("Holiday%1").arg(i), "User1\\Holidays", QString::number(i));
        }
        WriteRegInteger("NumberOfAlarms", "User1", 3);
        WriteRegInteger("NumberOfHolidays", "User1\\Holidays", 3);
        {
            // RefusedWrites makes the store refuse writes of the named value, so each removal
            // throws RegistryError at the count. The checks after both blocks show that no item
            // was lost or moved and that neither count changed.
            RefusedWrites refused(db->store(), "NumberOfAlarms");
            QVERIFY_THROWS_EXCEPTION(
                RegistryError, RemoveNumberedKey("User1", "Alarm", "NumberOfAlarms", "User1", 1));
        }
        {
            RefusedWrites refused(db->store(), "NumberOfHolidays");
            QVERIFY_THROWS_EXCEPTION(
                RegistryError,
                RemoveNumberedValue("User1\\Holidays", "Holiday", "NumberOfHolidays", 1));
        }
        for (int i = 1; i <= 3; ++i) {
            QString message, holiday;
            ReadRegString("CustomMessage", QString("User1\\Alarm%1").arg(i), message);
            ReadRegString(QString("Holiday%1").arg(i), "User1\\Holidays", holiday);
            QCOMPARE(message, QString::number(i));
            QCOMPARE(holiday, QString::number(i));
        }
        int count = 0;
        ReadRegInteger("NumberOfAlarms", "User1", count);
        QCOMPARE(count, 3);
        ReadRegInteger("NumberOfHolidays", "User1\\Holidays", count);
        QCOMPARE(count, 3);
    }

    // A damaged count walks only the items that exist.
    void aRemovalWalksOnlyTheItemsThatExist() {
        // With a count of 0x7fffffff and three items stored, removing item 1 leaves a count of 2,
        // the items that remain. Alarm2 then holds what was Alarm3.
        for (int i = 1; i <= 3; ++i) {
            WriteRegString("CustomMessage", QString("User1\\Alarm%1").arg(i), QString::number(i));
            WriteRegString(QString("Holiday%1").arg(i), "User1\\Holidays", QString::number(i));
        }
        WriteRegInteger("NumberOfAlarms", "User1", 0x7fffffff);
        WriteRegInteger("NumberOfHolidays", "User1\\Holidays", 0x7fffffff);
        RemoveNumberedKey("User1", "Alarm", "NumberOfAlarms", "User1", 1);
        RemoveNumberedValue("User1\\Holidays", "Holiday", "NumberOfHolidays", 1);
        int count = 0;
        ReadRegInteger("NumberOfAlarms", "User1", count);
        QCOMPARE(count, 2);
        ReadRegInteger("NumberOfHolidays", "User1\\Holidays", count);
        QCOMPARE(count, 2);
        QString message;
        ReadRegString("CustomMessage", "User1\\Alarm2", message);
        QCOMPARE(message, QString("3"));
    }

    // Item 2 lies beyond a count of 1 and item 0 lies below the first item, so both calls leave
    // the count and Alarm1 alone.
    void removingAnItemOutsideTheListChangesNothing() {
        WriteRegString("CustomMessage", "User1\\Alarm1", "1");
        WriteRegInteger("NumberOfAlarms", "User1", 1);
        RemoveNumberedKey("User1", "Alarm", "NumberOfAlarms", "User1", 2);
        RemoveNumberedKey("User1", "Alarm", "NumberOfAlarms", "User1", 0);
        int count = 0;
        ReadRegInteger("NumberOfAlarms", "User1", count);
        QCOMPARE(count, 1);
        QVERIFY(db->store().keyExists(ProductPath("User1\\Alarm1")));
    }
};

// The test class declares Q_OBJECT inside this .cpp file, so the moc output for it is included
// after this point.
WENDREL_TEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
