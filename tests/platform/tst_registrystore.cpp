#include "ProgramWarnings.h"
#include "platform/RegistryStore.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Root path that every test key lives under. For example, `key("User1")` gives this path followed
// by a backslash and `User1`.
const QString Product = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Ostrafel\\Wendrel");

QString key(const QString& sub) {
    return Product + u'\\' + sub;
}

// Runs SQL directly on the store's sqlite handle, bypassing the store's own calls. If the QCOMPARE
// fails, it returns from this helper only, and the failure is still recorded for the running test.
void exec(RegistryStore& store, const char* sql) {
    QCOMPARE(sqlite3_exec(store.handle(), sql, nullptr, nullptr, nullptr), SQLITE_OK);
}

QString pragma(RegistryStore& store, const char* sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(store.handle(), sql, -1, &st, nullptr);
    QString result;
    if (sqlite3_step(st) == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return result;
}

// A file that cannot be opened reads as an empty array, so a missing file compares equal to an
// empty one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates first, so the file holds exactly `bytes` afterwards.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
} // namespace

// Lets `RegValue` be a QTest data column and be fetched with QFETCH in `valuesKeepTypeAndOrder`.
Q_DECLARE_METATYPE(RegValue)

namespace {
// What readChildValues hands over, a line a value, sorted; the runs it used
// in Runs. Each key's values must come together within their run.
QStringList childValues(RegistryStore& store, const QString& path, int maxRuns,
                        int* Runs = nullptr) {
    // The callback can run on several runs at the same time, which `manyChildrenAreReadInRuns`
    // expects when threads are available. This mutex guards `seen`, `lastKey`, `keysMet` and
    // `apart`.
    QMutex lock;
    QStringList seen;
    // Per run, the id of the key whose values that run handed over last.
    QHash<int, qint64> lastKey;
    // Every key id that has started a group of values in any run.
    QSet<qint64> keysMet;
    bool apart = false;
    const int runs =
        store.readChildValues(path, maxRuns, [&](int run, const RegistryStore::ChildValue& v) {
            // Integer values are shown as numbers, everything else as its text. In the tests,
            // writeDword values show type 4 and writeString values show type 1.
            const QString data =
                v.integer() ? QString::number(*v.integer()) : QString::fromUtf8(v.text());
            // Gives one line per value, "key name type data". For example, a dword of 2 named
            // NumberOfSessions under child key 01/02/2026 shows as "01/02/2026 numberofsessions 4
            // 2". The name appears in folded case, as the expected lists show.
            const QString line = QString::fromUtf8(v.key) + " " + QString::fromUtf8(v.name) + " " +
                                 QString::number(v.type()) + " " + data;
            const QMutexLocker locked(&lock);
            // A new key in this run must not have been met before in any run. For example, run 0
            // hands over key 5, then key 7, then key 5 again: at the second 5, `keysMet` already
            // holds 5, so `apart` is set.
            if (lastKey.value(run) != v.keyId) {
                apart = apart || keysMet.contains(v.keyId);
                keysMet.insert(v.keyId);
                lastKey[run] = v.keyId;
            }
            seen << line;
        });
    // The run count is only written out when the caller asks for it.
    if (Runs)
        *Runs = runs;
    // This extra line makes the comparison with any expected list fail, and it names the reason in
    // the diff.
    if (apart)
        seen << "a key's values came apart";
    // Runs interleave in no fixed order, so the lines are sorted before anyone compares them.
    seen.sort();
    return seen;
}
} // namespace

namespace {
// The open's failure text, or empty when it opened.
QString openFailure(const QString& file) {
    // The `OpenResult` is discarded at once, so a store that did open is closed again right here.
    // Only `RegistryError` is caught; any other exception passes through.
    try {
        RegistryStore::open(file);
    } catch (const RegistryError& e) {
        return QString::fromStdString(e.what());
    }
    return {};
}

// Without `QDir::Hidden`, hidden entries are not listed.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

// Inside the private mount namespace.
void refusedWritesInNamespace() {
    // Every check below works on a fresh tmpfs mounted at `mnt` inside this home, and each one
    // unmounts it again before the next begins.
    TempHome home;
    const QString mnt = home.file("mnt");
    QVERIFY(QDir().mkdir(mnt));
    // The `mount` system calls need the path as local 8-bit bytes.
    const QByteArray where = QFile::encodeName(mnt);
    const QString file = mnt + "/wendrel.db";
    const auto mountTmpfs = [&](unsigned long flags, const char* options) {
        return ::mount("tmpfs", where.constData(), "tmpfs", flags, options) == 0;
    };
    // Changes the flags of the tmpfs already mounted, keeping its files, for example to make it
    // read-only after a database is on it.
    const auto remount = [&](unsigned long flags) {
        return ::mount(nullptr, where.constData(), nullptr, MS_REMOUNT | flags, nullptr) == 0;
    };
    // `MNT_DETACH` unmounts even while something still holds a file open there.
    const auto unmount = [&] { return ::umount2(where.constData(), MNT_DETACH) == 0; };
    // Writes 4096-byte blocks until a write or a flush comes up short, which means the tmpfs is
    // full.
    const auto fill = [&] {
        QFile filler(mnt + "/filler");
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    };
    // The store is destroyed when this lambda returns, which is an orderly close and leaves the
    // `-clean` file beside the database, as checked below.
    const auto makeDatabase = [&] {
        auto store = RegistryStore::open(file).store;
        store->writeString(key("User1"), "Login Name", "ann");
    };
    // Every refusal below must start with this text, which names the file.
    const QString told = "The Wendrel database " + file + " could not be opened: ";

    // Read-only, no database yet.
    if (!mountTmpfs(MS_RDONLY, "size=1m"))
        QSKIP(qPrintable(QString("cannot mount a tmpfs: %1").arg(strerror(errno))));
    // The open must fail without creating anything on the read-only mount.
    QCOMPARE(openFailure(file), told + "it lies on a read-only file system.");
    QCOMPARE(entries(mnt), QStringList());
    QVERIFY(unmount());

    // Read-only, with a database.
    QVERIFY(mountTmpfs(0, "size=1m"));
    makeDatabase();
    const QByteArray stored = readAll(file);
    // From here the same bytes must still be on disk after the failed open.
    QVERIFY(remount(MS_RDONLY));
    QCOMPARE(openFailure(file), told + "it lies on a read-only file system.");
    // The mark of the orderly close before stays: it could not be taken.
    QCOMPARE(entries(mnt), (QStringList{"wendrel.db", "wendrel.db-clean"}));
    QCOMPARE(readAll(file), stored);
    QVERIFY(unmount());

    // Full, no database yet.
    QVERIFY(mountTmpfs(0, "size=64k"));
    fill();
    QCOMPARE(openFailure(file), told + "the disk is full.");
    // A full disk must not be taken for damage, so no "damaged" copy appears.
    QVERIFY(entries(mnt).filter("damaged").isEmpty());
    QVERIFY(unmount());

    // Full, with a database.
    QVERIFY(mountTmpfs(0, "size=512k"));
    makeDatabase();
    fill();
    const QByteArray before = readAll(file);
    QCOMPARE(openFailure(file), told + "the disk is full.");
    QVERIFY(entries(mnt).filter("damaged").isEmpty());
    QCOMPARE(readAll(file), before);
    // Once space is freed, the same file opens and still holds the value written before the disk
    // filled.
    QFile::remove(mnt + "/filler");
    QCOMPARE(RegistryStore::open(file).store->readValue(key("User1"), "Login Name")->text,
             QString("ann"));
    QVERIFY(unmount());
}
} // namespace

// Each slot is a separate case. Most open their own in-memory store, and those that need a real
// file open it under a `TempHome`.
class TestRegistryStore : public QObject {
    Q_OBJECT
private slots:
    // Key and value names match in any case. The case of the first writing is kept, while a later
    // write still replaces the data.
    void namesIgnoreCaseAndKeepFirstCase() {
        auto store = RegistryStore::openInMemory();
        store->writeString(key("User1\\Alarm1"), "CustomMessage", "first");
        store->writeString(key("USER1\\alarm1"), "CUSTOMMESSAGE", "second");
        store->writeDword(key("user1\\ALARM1"), "Days", 3);

        // All three paths named the same key, so User1 has exactly one child, Alarm1, in its first
        // case.
        QCOMPARE(store->subKeys(key("user1")), QStringList{"Alarm1"});
        QCOMPARE(store->subKeys(Product), QStringList{"User1"});
        const QList<RegValue> values = store->values(key("User1\\Alarm1"));
        // CustomMessage was written twice but counts once. Values list in the order they were
        // first written.
        QCOMPARE(values.size(), 2);
        QCOMPARE(values[0].name, QString("CustomMessage"));
        QCOMPARE(values[0].text, QString("second"));
        QCOMPARE(values[1].name, QString("Days"));
        // Doubled, leading and trailing backslashes name the same key.
        QVERIFY(store->keyExists("\\hkey_local_machine\\\\SOFTWARE\\ostrafel\\wendrel\\user1\\"));
        // `readValue` gives an optional, so `->` reads the found value.
        QCOMPARE(store->readValue(key("uSeR1\\aLaRm1"), "days")->dword, 3);
    }

    // Each asked name gets its value in its own place, found as readValue
    // finds it: in any case, stored case kept, absent ones left empty.
    void readValuesAnswersEachNameInItsPlace() {
        auto store = RegistryStore::openInMemory();
        const QString day = key("User1\\Session Info\\01/02/2026");
        store->writeDword(day, "NumberOfSessions", 2);
        store->writeString(day, "Session1-Cost", "1.50");
        store->writeString(day, QString::fromUtf8("Ärger"), "non-ASCII");
        store->writeBinary(day, "Session2-Cost", "\x01");
        store->writeString(day, "Session1-Start Time", "10:00:00");

        // The list includes a missing name and two names that differ only in case. So answers must
        // follow this list, with repeats, and not the stored order.
        const QStringList names{"session2-COST",    "Missing",
                                "NUMBEROFSESSIONS", QString::fromUtf8("äRGER"),
                                "Session1-Cost",    "session1-cost"};
        const QList<std::optional<RegValue>> read = store->readValues(day, names);
        QCOMPARE(read.size(), names.size());
        // Each answer must match, field by field, what a single `readValue` of the same name
        // gives.
        for (int i = 0; i < names.size(); ++i) {
            const std::optional<RegValue> single = store->readValue(day, names[i]);
            QCOMPARE(read[i].has_value(), single.has_value());
            if (single) {
                QCOMPARE(read[i]->name, single->name);
                QCOMPARE(read[i]->type, single->type);
                QCOMPARE(read[i]->dword, single->dword);
                QCOMPARE(read[i]->text, single->text);
                QCOMPARE(read[i]->binary, single->binary);
            }
        }
        // Index 1 is "Missing".
        QVERIFY(!read[1]);
        QCOMPARE(read[2]->name, QString("NumberOfSessions"));
        QCOMPARE(read[2]->dword, 2);
        QCOMPARE(read[3]->text, QString("non-ASCII"));
        QCOMPARE(read[5]->text, QString("1.50"));

        // A key that does not exist answers every name with an empty result.
        const auto none = store->readValues(key("User1\\Session Info\\02/02/2026"), names);
        QCOMPARE(none.size(), names.size());
        QVERIFY(
            std::none_of(none.begin(), none.end(), [](const auto& v) { return v.has_value(); }));
        // Asking a key that does not exist does not create it.
        QVERIFY(!store->keyExists(key("User1\\Session Info\\02/02/2026")));
        QVERIFY(store->readValues(day, {}).isEmpty());
    }

    // The children's values, each with its key, whatever other keys' ids
    // lie between theirs; the key's own values, grandchildren and other
    // keys are not handed over.
    void readChildValuesHandsOverTheChildrensValues() {
        auto store = RegistryStore::openInMemory();
        const QString info = key("User1\\Session Info");
        store->writeDword(info + "\\01/02/2026", "NumberOfSessions", 2);
        // A key of another user made between the children, so their key ids are not consecutive.
        store->writeString(key("User2\\Session Info\\01/02/2026"), "Session1-Cost", "9");
        store->writeString(info, "Own", "not a child's");
        store->writeString(info + "\\01/02/2026\\Below", "Deep", "a grandchild's");
        store->writeString(info + "\\02/02/2026", "Session1-COST", "1.50");
        store->writeString(info + "\\01/02/2026", "Session1-Cost", QString::fromUtf8("2,5 €"));
        // A child with no values adds no line.
        store->createKey(info + "\\03/02/2026");

        // Only the two children's values appear: not Own, which belongs to the key itself, not
        // Deep, a grandchild's value, and not User2's.
        QCOMPARE(childValues(*store, info, 4),
                 (QStringList{"01/02/2026 numberofsessions 4 2",
                              QString::fromUtf8("01/02/2026 session1-cost 1 2,5 €"),
                              "02/02/2026 session1-cost 1 1.50"}));
        // Under a missing key the callback is never called and the count of runs is 0.
        QCOMPARE(
            store->readChildValues(key("User3\\Session Info"), 4,
                                   [](int, const RegistryStore::ChildValue&) { QFAIL("a value"); }),
            0);
    }

    // Thousands of keys of a file are read in runs at once; the values are
    // those read key by key. In a transaction one run sees its writes.
    void manyChildrenAreReadInRuns() {
        TempHome home;
        auto store = RegistryStore::open(home.file("wendrel.db")).store;
        const QString info = key("User1\\Session Info");
        // 3000 day keys with two values each, 6000 lines in all.
        constexpr int Days = 3000;
        {
            RegistryStore::Transaction transaction(*store);
            for (int day = 0; day < Days; ++day) {
                const QString dayKey = info + QStringLiteral("\\%1").arg(day);
                store->writeDword(dayKey, "NumberOfSessions", day % 3);
                store->writeString(dayKey, "Session1-Cost", QString::number(day));
                // Every hundredth day also makes one key elsewhere, 30 in all, so their ids lie
                // among the days' ids.
                if (day % 100 == 0) // keys of others among the days'
                    store->writeString(key("User2\\Info\\%1").arg(day), "Other", "x");
            }
            transaction.commit();
        }
        QStringList expected;
        for (int day = 0; day < Days; ++day) {
            // Builds the lines `childValues` should give. For example, day 5 gives "5
            // numberofsessions 4 2" and "5 session1-cost 1 5".
            expected << QStringLiteral("%1 numberofsessions 4 %2").arg(day).arg(day % 3)
                     << QStringLiteral("%1 session1-cost 1 %1").arg(day);
        }
        expected.sort();
        int runs = 0;
        QCOMPARE(childValues(*store, info, 4, &runs), expected);
        // The run count stays between 1 and the `maxRuns` of 4.
        QVERIFY(runs >= 1 && runs <= 4);
        if (QThread::idealThreadCount() > 1)
            QVERIFY(runs > 1);

        // This transaction is never committed, so it and its write are dropped when the test ends.
        RegistryStore::Transaction transaction(*store);
        store->writeString(info + "\\0", "Session1-Cost", "changed");
        const QStringList inside = childValues(*store, info, 4, &runs);
        // Inside a transaction the read uses a single run, which sees the uncommitted "changed".
        QCOMPARE(runs, 1);
        QVERIFY(inside.contains("0 session1-cost 1 changed"));
    }

    // A store opened later is told apart from one closed before it, even
    // at the same address.
    void eachStoreHasItsOwnIdentity() {
        QSet<quint64> seen;
        for (int i = 0; i < 3; ++i) {
            // Each store is destroyed at the end of its iteration before the next one opens, so
            // the next may take the same address. Its identity must still be non-zero and new.
            auto store = RegistryStore::openInMemory();
            QVERIFY(store->identity() != 0);
            QVERIFY(!seen.contains(store->identity()));
            seen.insert(store->identity());
        }
    }

    // Reads and failed edits of missing keys must not create those keys.
    void readingCreatesNothing() {
        auto store = RegistryStore::openInMemory();
        store->createKey(Product);
        QVERIFY(!store->readValue(key("User7\\Session Info\\1/2/2026"), "NumberOfSessions"));
        QVERIFY(!store->readValue(Product, "Missing"));
        QVERIFY(store->subKeys(key("User7")).isEmpty());
        QVERIFY(store->values(key("User7")).isEmpty());
        QVERIFY(!store->keyExists(key("User7")));
        QVERIFY(!store->deleteValue(key("User7"), "x"));
        QVERIFY(!store->renameValue(key("User7"), "x", "y"));
        // Product was made with createKey, and it still has no children after all those misses.
        QVERIFY(store->subKeys(Product).isEmpty());
        QVERIFY(store->keyExists(Product));
    }

    void valuesKeepTypeAndOrder_data() {
        QTest::addColumn<RegValue>("value");
        // Fills every field, though the test only compares the one that matches `type`.
        const auto make = [](const QString& name, RegType type, qint32 dword, const QString& text,
                             const QByteArray& binary) {
            RegValue v;
            v.name = name;
            v.type = type;
            v.dword = dword;
            v.text = text;
            v.binary = binary;
            return v;
        };
        QTest::newRow("dword min") << make("Cost", RegType::Dword, INT32_MIN, {}, {});
        QTest::newRow("dword max") << make("Cost", RegType::Dword, INT32_MAX, {}, {});
        QTest::newRow("dword -1") << make("Cost", RegType::Dword, -1, {}, {});
        // Covers an empty string, quotes, a backslash, CR LF and non-ASCII text, plus an empty
        // name, a backslash inside a value name, and binary data holding NUL bytes.
        QTest::newRow("empty text") << make("Real Name", RegType::Sz, 0, "", {});
        QTest::newRow("text") << make("Real Name", RegType::Sz, 0, "Zoë \"Ångström\" C:\\x\r\n",
                                      {});
        QTest::newRow("default value") << make("", RegType::Sz, 0, "default", {});
        QTest::newRow("name with backslash") << make("a\\b", RegType::Sz, 0, "v", {});
        QTest::newRow("empty binary") << make("Blob", RegType::Binary, 0, {}, {});
        // The explicit length of 3 keeps the leading NUL, which would otherwise end the C string.
        QTest::newRow("binary") << make("Blob", RegType::Binary, 0, {},
                                        QByteArray("\0\xff\x01", 3));
    }
    void valuesKeepTypeAndOrder() {
        QFETCH(RegValue, value);
        auto store = RegistryStore::openInMemory();
        const QString path = key("User2\\Mon\\TimeZone1");
        store->writeString(path, "Before", "1");
        store->writeDword(path, value.name, 12345); // replaced below, keeps its place
        store->writeString(path, "After", "2");
        // Replaces the dword placeholder, which may change its type, for example from Dword to Sz,
        // in the same place.
        store->writeValue(path, value);

        // The parent key User2\Mon came into being when the first value was written below it.
        QVERIFY(store->keyExists(key("User2\\Mon")));
        const std::optional<RegValue> read = store->readValue(path, value.name);
        QVERIFY(read);
        QCOMPARE(read->type, value.type);
        QCOMPARE(read->name, value.name);
        // Only the field that belongs to the type is compared.
        switch (value.type) {
        case RegType::Dword:
            QCOMPARE(read->dword, value.dword);
            break;
        case RegType::Sz:
            QCOMPARE(read->text, value.text);
            break;
        case RegType::Binary:
            QCOMPARE(read->binary, value.binary);
            break;
        }
        QStringList names;
        for (const RegValue& v : store->values(path))
            names << v.name;
        // The replaced value keeps its middle place between Before and After.
        QCOMPARE(names, (QStringList{"Before", value.name, "After"}));
    }

    void renameValue_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("renamed");
        QTest::addColumn<QStringList>("names");
        // Renaming Holiday3 to the free name Holiday2 keeps its second place.
        QTest::newRow("moves down") << "Holiday3"
                                    << "Holiday2" << true << QStringList{"Holiday1", "Holiday2"};
        QTest::newRow("old missing") << "Holiday9"
                                     << "Holiday2" << false << QStringList{"Holiday1", "Holiday3"};
        // The new name matches Holiday1 when case is ignored, so the rename is refused.
        QTest::newRow("new exists") << "Holiday3"
                                    << "HOLIDAY1" << false << QStringList{"Holiday1", "Holiday3"};
        // A rename that changes only the case is refused, and the stored name "Holiday3" is kept.
        QTest::newRow("case only") << "holiday3"
                                   << "HOLIDAY3" << false << QStringList{"Holiday1", "Holiday3"};
    }
    void renameValue() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, renamed);
        QFETCH(QStringList, names);
        auto store = RegistryStore::openInMemory();
        const QString path = key("User1\\Holidays");
        store->writeString(path, "Holiday1", "1/1/2026");
        store->writeString(path, "Holiday3", "25/12/2026");
        QCOMPARE(store->renameValue(path, from, to), renamed);
        QStringList got;
        for (const RegValue& v : store->values(path))
            got << v.name;
        QCOMPARE(got, names);
        // The last listed name holds Holiday3's date, whether it was renamed or not.
        QCOMPARE(store->readValue(path, names.last())->text, QString("25/12/2026"));
    }

    void deleteKeyRemovesSubtree() {
        auto store = RegistryStore::openInMemory();
        store->writeDword(key("User1\\Alarm1\\Deep"), "x", 1);
        store->writeDword(key("User1\\Alarm1"), "Days", 1);
        store->writeDword(key("User1\\Alarm2"), "Days", 2);
        // Deleting is case-insensitive and takes the subkey Deep with it.
        store->deleteKey(key("user1\\alarm1"));
        store->deleteKey(key("User1\\Alarm9")); // missing: no error
        QCOMPARE(store->subKeys(key("User1")), QStringList{"Alarm2"});
        QVERIFY(!store->keyExists(key("User1\\Alarm1\\Deep")));
        // A new key of the old name starts empty.
        store->createKey(key("User1\\Alarm1"));
        QVERIFY(store->values(key("User1\\Alarm1")).isEmpty());
        QVERIFY(store->subKeys(key("User1\\Alarm1")).isEmpty());
        // Subkeys list in the order they were made, so the remade Alarm1 comes after Alarm2.
        QCOMPARE(store->subKeys(key("User1")), (QStringList{"Alarm2", "Alarm1"}));
        // Only Alarm2's Days is left, so the deleted subtree's values are gone from the `vals`
        // table too.
        QCOMPARE(pragma(*store, "SELECT count(*) FROM vals"), QString("1"));
    }

    void moveKeyToNewName() {
        // Removing alarm 2 of 4 shifts 3 and 4 down.
        auto store = RegistryStore::openInMemory();
        for (int i = 1; i <= 4; ++i) {
            store->writeDword(key(QString("User1\\Alarm%1").arg(i)), "AlarmType", i);
            store->writeDword(key(QString("User1\\Alarm%1\\Sub").arg(i)), "x", i);
        }
        {
            // The delete and both moves commit together or not at all.
            RegistryStore::Transaction t(*store);
            store->deleteKey(key("User1\\Alarm2"));
            store->moveKey(key("User1\\Alarm3"), key("User1\\Alarm2"));
            store->moveKey(key("User1\\Alarm4"), key("User1\\Alarm3"));
            t.commit();
        }
        QCOMPARE(store->subKeys(key("User1")), (QStringList{"Alarm1", "Alarm2", "Alarm3"}));
        // Alarm2 now holds the old Alarm3's value 3, and subkeys move along, as Alarm3\Sub's x of
        // 4 shows.
        QCOMPARE(store->readValue(key("User1\\Alarm2"), "AlarmType")->dword, 3);
        QCOMPARE(store->readValue(key("User1\\Alarm3\\Sub"), "x")->dword, 4);
        QVERIFY(!store->keyExists(key("User1\\Alarm4")));

        // Into a parent that does not exist yet, and a missing source.
        store->moveKey(key("User1\\Alarm1"), key("User9\\Old\\Alarm1"));
        // Missing parents on the way to the target are created.
        QCOMPARE(store->readValue(key("User9\\Old\\Alarm1\\Sub"), "x")->dword, 1);
        // Moving a key that does not exist changes nothing and makes no target.
        store->moveKey(key("User1\\Nothing"), key("User1\\Alarm7"));
        QVERIFY(!store->keyExists(key("User1\\Alarm7")));
        // Moving a key into its own subtree, named in another case, throws and leaves the key
        // where it was.
        QVERIFY_THROWS_EXCEPTION(RegistryError,
                                 store->moveKey(key("User1\\Alarm2"), key("user1\\alarm2\\x")));
        QVERIFY(store->keyExists(key("User1\\Alarm2\\Sub")));
    }

    void moveKeyMergesIntoExisting() {
        auto store = RegistryStore::openInMemory();
        store->writeString(key("A"), "Kept", "a");
        store->writeString(key("A"), "Shared", "old");
        store->writeString(key("A\\Child"), "c1", "a");
        store->writeString(key("B"), "shared", "new");
        store->writeString(key("B\\CHILD"), "c2", "b");
        store->writeString(key("B\\Other"), "o", "b");
        // B goes into the existing A, named here in lower case.
        store->moveKey(key("B"), key("a"));

        // A keeps Kept. B's "shared" replaces A's "Shared". B\CHILD merges into A\Child, which
        // then holds both c1 and c2. Other is added.
        QVERIFY(!store->keyExists(key("B")));
        QCOMPARE(store->readValue(key("A"), "Kept")->text, QString("a"));
        QCOMPARE(store->readValue(key("A"), "Shared")->text, QString("new"));
        QCOMPARE(store->subKeys(key("A")), (QStringList{"Child", "Other"}));
        QCOMPARE(store->values(key("A\\Child")).size(), 2);
    }

    void transactions() {
        auto store = RegistryStore::openInMemory();
        {
            RegistryStore::Transaction t(*store);
            store->writeDword(key("General"), "NumberOfUsers", 1);
            {
                RegistryStore::Transaction inner(*store);
                store->writeDword(key("User1"), "Restrictions", 5);
            } // inner rolled back alone
            {
                RegistryStore::Transaction inner(*store);
                store->writeDword(key("User2"), "Restrictions", 6);
                inner.commit();
            }
            t.commit();
        }
        QVERIFY(store->readValue(key("General"), "NumberOfUsers"));
        QVERIFY(!store->keyExists(key("User1")));
        QVERIFY(store->keyExists(key("User2")));
        {
            // Dropped at the end of the block without commit, so it rolls back.
            RegistryStore::Transaction t(*store);
            store->writeDword(key("User3\\Alarm1"), "Days", 1);
            QVERIFY(store->keyExists(key("User3\\Alarm1")));
        }
        // The keys created in the rolled-back transaction are gone, and
        // no cached id of them is used again.
        QVERIFY(!store->keyExists(key("User3\\Alarm1")));
        store->writeDword(key("User3\\Alarm1"), "Days", 2);
        QCOMPARE(store->readValue(key("User3\\Alarm1"), "Days")->dword, 2);
        // User1 was rolled back, so only these three children remain, in the order they were made.
        QCOMPARE(store->subKeys(Product), (QStringList{"General", "User2", "User3"}));
    }

    void refusedWriteThrowsAndRollsBack_data() {
        QTest::addColumn<QByteArray>("refuse");
        QTest::addColumn<QByteArray>("allow");
        // `query_only` refuses every write. A `max_page_count` of 1 refuses any growth, as a full
        // disk would. Each "allow" statement lifts its refusal.
        QTest::newRow("read-only")
            << QByteArray("PRAGMA query_only = 1") << QByteArray("PRAGMA query_only = 0");
        QTest::newRow("disk full") << QByteArray("PRAGMA max_page_count = 1")
                                   << QByteArray("PRAGMA max_page_count = 1000000");
    }
    void refusedWriteThrowsAndRollsBack() {
        QFETCH(QByteArray, refuse);
        QFETCH(QByteArray, allow);
        // The store must log a warning beginning "A write was refused" in the `wendrel.store`
        // category.
        const ExpectedWarning refused("wendrel.store", QRegularExpression("^A write was refused"));
        TempHome home;
        auto store = RegistryStore::open(home.file("wendrel.db")).store;
        store->writeString(key("General"), "Kept", "yes");
        // 64 KiB of data, so the write needs new pages.
        const QByteArray big(64 * 1024, 'x');

        const QString sessions = key("User1\\Session Info\\1/2/2026");
        // A refused write outside any transaction throws and leaves nothing of itself, not even
        // the key path it would have made.
        exec(*store, refuse.constData());
        QVERIFY_THROWS_EXCEPTION(RegistryError, store->writeBinary(sessions, "Big", big));
        QVERIFY(!store->keyExists(sessions));
        exec(*store, allow.constData());
        {
            RegistryStore::Transaction t(*store);
            // This delete succeeds before the refusal is set, so it is part of what the failure
            // must undo.
            QVERIFY(store->deleteValue(key("General"), "Kept"));
            // For a full disk, the cap is set to the current page count: the database cannot grow,
            // so the big write fails.
            if (QTest::currentDataTag() == QByteArray("disk full"))
                exec(*store, ("PRAGMA max_page_count = " + pragma(*store, "PRAGMA page_count"))
                                 .toUtf8()
                                 .constData());
            else
                exec(*store, refuse.constData());
            QVERIFY_THROWS_EXCEPTION(RegistryError, store->writeBinary(sessions, "Big", big));
            // The transaction is over: later writes of it are refused too.
            QVERIFY_THROWS_EXCEPTION(RegistryError, store->writeDword(key("General"), "x", 1));
            // Commit also throws, because the transaction already ended with the refusal.
            QVERIFY_THROWS_EXCEPTION(RegistryError, t.commit());
        }
        exec(*store, allow.constData());
        // The delete inside the failed transaction was undone, so Kept is still "yes".
        QCOMPARE(store->readValue(key("General"), "Kept")->text, QString("yes"));
        QVERIFY(!store->keyExists(sessions));
        // Once writes are allowed again, the same write goes through.
        store->writeBinary(sessions, "Big", big);
        QCOMPARE(store->readValue(sessions, "Big")->binary, big);
    }

    // Every way a write is undone leaves nothing of it in what the store
    // remembers: a key made and looked up in the undone part is gone, its
    // id (which SQLite gives the next new key) names no key of that path,
    // and a count read in the undone part no longer stands.
    void everyRollbackForgetsWhatItUndid_data() {
        // Each kind is one way a write can be undone. The checks after the switch are the same for
        // all of them.
        QTest::addColumn<int>("kind");
        QTest::newRow("transaction dropped") << 0;
        QTest::newRow("read snapshot that wrote, dropped") << 1;
        QTest::newRow("nested transaction dropped, outer kept") << 2;
        QTest::newRow("write refused in a transaction") << 3;
        QTest::newRow("write refused in a nested transaction") << 4;
        QTest::newRow("write refused alone") << 5;
        // As after a full disk or an I/O error met by a read.
        QTest::newRow("transaction ended by SQLite itself") << 6;
    }
    void everyRollbackForgetsWhatItUndid() {
        QFETCH(int, kind);
        TempHome home;
        auto store = RegistryStore::open(home.file("wendrel.db")).store;
        store->writeDword(key("Kept"), "v", 0);
        // The count of changes is watched over the Gone subtree. `gone` sits one level below, so
        // writing it makes both Gone and Gone\Deeper.
        const QStringList watched{key("Gone")};
        const QString gone = key("Gone\\Deeper");
        quint64 inside = 0;
        // Makes the key, looks it up (so its id is remembered) and reads the
        // count a cache filled now would be kept with.
        const auto makeGone = [&] {
            store->writeDword(gone, "v", 1);
            QVERIFY(store->keyExists(gone));
            inside = store->changesUnder(watched);
        };
        // While the `RefusedWrites` guard is in scope, writing the value "Refused" must throw
        // `RegistryError`.
        const auto refuse = [&] {
            const RefusedWrites refused(*store, "Refused");
            QVERIFY_THROWS_EXCEPTION(RegistryError, store->writeDword(gone, "Refused", 1));
        };
        switch (kind) {
        case 0: {
            RegistryStore::Transaction t(*store);
            makeGone();
            // Leaving the block drops `t` without commit.
            break;
        }
        case 1: {
            // A transaction of the Read kind, which still writes here.
            RegistryStore::Transaction t(*store, RegistryStore::Transaction::Read);
            makeGone();
            break;
        }
        case 2: {
            RegistryStore::Transaction t(*store);
            store->writeDword(key("Kept"), "w", 2);
            {
                // The nested transaction is dropped, while the outer one and its write of Kept\w
                // are committed.
                RegistryStore::Transaction nested(*store);
                makeGone();
            }
            t.commit();
            QCOMPARE(store->readValue(key("Kept"), "w")->dword, 2);
            break;
        }
        case 3: {
            RegistryStore::Transaction t(*store);
            makeGone();
            // The refused write ends the whole transaction, including `makeGone`'s writes.
            refuse();
            break;
        }
        case 4: {
            RegistryStore::Transaction t(*store);
            // Both transactions are dropped, and the refusal happens inside the nested one.
            RegistryStore::Transaction nested(*store);
            makeGone();
            refuse();
            break;
        }
        case 5: {
            // The key is made and remembered within the refused write.
            inside = store->changesUnder(watched);
            // The guard names "v", the very value being written, so the one write that would make
            // the key is refused.
            const RefusedWrites refused(*store, "v");
            QVERIFY_THROWS_EXCEPTION(RegistryError, store->writeDword(gone, "v", 1));
            break;
        }
        case 6: {
            const ExpectedWarning ended(
                "wendrel.store", QRegularExpression("^SQLite ended a transaction on its own"));
            const ExpectedWarning refused("wendrel.store",
                                          QRegularExpression("^A write was refused: The registry "
                                                             "database refused an earlier write"));
            RegistryStore::Transaction t(*store);
            makeGone();
            // The rollback is run on the handle behind the store's back, and the store must notice
            // that its transaction ended.
            exec(*store, "ROLLBACK");
            // Nothing more of it is written, nor kept.
            QVERIFY_THROWS_EXCEPTION(RegistryError, store->writeDword(key("Kept"), "x", 1));
            QVERIFY_THROWS_EXCEPTION(RegistryError, t.commit());
            // The refused write of x left nothing behind.
            QVERIFY(!store->readValue(key("Kept"), "x"));
            break;
        }
        }
        // A count read inside the undone part must not equal the count now, or a cache filled then
        // would still look current.
        QVERIFY(store->changesUnder(watched) != inside);
        QVERIFY(!store->keyExists(gone));
        QVERIFY(!store->keyExists(key("Gone")));
        // New keys take the ids the undone ones had.
        store->writeDword(key("Other\\Key"), "v", 7);
        QVERIFY(!store->keyExists(gone));
        QVERIFY(!store->readValue(gone, "v"));
        QVERIFY(store->subKeys(key("Gone")).isEmpty());
        store->writeDword(gone, "v", 3);
        QCOMPARE(store->readValue(key("Other\\Key"), "v")->dword, 7);
        QCOMPARE(store->readValue(gone, "v")->dword, 3);
        // Gone is listed last because it was made last, after Other.
        QCOMPARE(store->subKeys(Product), (QStringList{"Kept", "Other", "Gone"}));
    }

    void openUsesWalAndKeepsData() {
        TempHome home;
        const QString file = home.file("wendrel.db");
        {
            // An empty `setAsideName` means no file was set aside as damaged.
            RegistryStore::OpenResult r = RegistryStore::open(file);
            QVERIFY(r.setAsideName.isEmpty());
            QCOMPARE(pragma(*r.store, "PRAGMA journal_mode"), QString("wal"));
            QCOMPARE(pragma(*r.store, "PRAGMA synchronous"), QString("2")); // FULL
            r.store->writeDword(key("General"), "NumberOfUsers", 2);
        }
        RegistryStore::OpenResult r = RegistryStore::open(file);
        QVERIFY(r.setAsideName.isEmpty());
        QCOMPARE(r.store->readValue(key("General"), "NumberOfUsers")->dword, 2);
    }

    // A new value costs the same whatever its key holds, also in a database
    // made before the values were indexed by their order. Counted in SQLite's
    // virtual-machine steps, which no machine's load changes.
    void writeCostDoesNotGrowWithTheKey_data() {
        QTest::addColumn<bool>("oldFile");
        QTest::newRow("new database") << false;
        QTest::newRow("database of the first format") << true;
    }
    void writeCostDoesNotGrowWithTheKey() {
        QFETCH(bool, oldFile);
        TempHome home;
        const QString file = home.file("wendrel.db");
        // Builds a database by hand in the first format: the same tables without any index on
        // `seq`, and `user_version` 1. The store must open it without setting it aside.
        if (oldFile) {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db,
                                  "CREATE TABLE keys(id INTEGER PRIMARY KEY, parent INTEGER NOT "
                                  "NULL, name TEXT NOT NULL, name_fold TEXT NOT NULL, "
                                  "UNIQUE(parent, name_fold));"
                                  "CREATE TABLE vals(key_id INTEGER NOT NULL, name_fold TEXT NOT "
                                  "NULL, seq INTEGER NOT NULL, name TEXT NOT NULL, type INTEGER "
                                  "NOT NULL, data BLOB, PRIMARY KEY(key_id, name_fold)) WITHOUT "
                                  "ROWID; PRAGMA user_version = 1;",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
        }
        RegistryStore::OpenResult opened = RegistryStore::open(file);
        QVERIFY(opened.setAsideName.isEmpty());
        RegistryStore& store = *opened.store;
        {
            RegistryStore::Transaction t(store);
            // One key gets 20000 values and another gets 10, all in a single commit.
            for (int i = 1; i <= 20000; ++i)
                store.writeString(key("User1\\Holidays"), "Holiday" + QString::number(i), "x");
            for (int i = 1; i <= 10; ++i)
                store.writeString(key("User2\\Holidays"), "Holiday" + QString::number(i), "x");
            t.commit();
        }
        // A progress handler with a period of 1 is called about once for each virtual-machine
        // instruction, so `count` measures two writes: one new value and one replaced value.
        const auto steps = [&](const QString& path) {
            int count = 0;
            sqlite3_progress_handler(
                store.handle(), 1, [](void* n) { return ++*static_cast<int*>(n), 0; }, &count);
            store.writeString(path, "Holiday0", "new");
            store.writeString(path, "Holiday1", "again");
            // Removes the handler so later writes are not counted.
            sqlite3_progress_handler(store.handle(), 0, nullptr, nullptr);
            return count;
        };
        const int small = steps(key("User2\\Holidays"));
        const int large = steps(key("User1\\Holidays"));
        // The large key's two writes must take fewer than twice the small key's steps.
        QVERIFY2(large < small * 2,
                 qPrintable(QString("%1 steps, %2 for a small key").arg(large).arg(small)));
        // New values still list last, in the order written.
        QCOMPARE(store.values(key("User1\\Holidays")).last().name, QString("Holiday0"));
        // Holiday1 was rewritten in User2 but keeps its first place.
        QCOMPARE(store.values(key("User2\\Holidays")).first().name, QString("Holiday1"));
    }

    // What moves the count a cache of one subtree watches, and what not.
    void theChangeCountOfASubtree() {
        TempHome home;
        auto store = RegistryStore::open(home.file("wendrel.db")).store;
        // A second connection to the same file, whose writes the count must also see.
        auto other = RegistryStore::open(home.file("wendrel.db")).store;
        const QStringList watched{key("User1\\Alarm")};
        store->writeDword(key("User1\\Alarm1"), "Days", 1);
        store->writeDword(key("User1\\Session Info\\1/1/2026"), "NumberOfSessions", 1);
        // Baseline count after the setup writes.
        quint64 count = store->changesUnder(watched);
        // Compares with the last count and then stores the new one, so each check covers only what
        // happened since the one before.
        const auto moved = [&] {
            const quint64 now = store->changesUnder(watched);
            const bool result = now != count;
            count = now;
            return result;
        };
        QVERIFY(!moved());

        store->writeString(key("User1\\Session Info\\1/1/2026"), "Session1-Cost", "1");
        store->writeDword(key("User2\\Alarm1"), "Days", 1);
        store->createKey(key("User1\\Mon"));
        // Writing under Session Info, under another user's alarm and a new key User1\Mon must all
        // leave the count alone.
        QVERIFY2(!moved(), "writes beside the subtree");

        store->writeDword(key("User1\\ALARM2"), "Days", 1);
        QVERIFY2(moved(), "a key of it, named in another case");
        store->writeDword(key("User1"), "NumberOfAlarms", 2);
        QVERIFY2(moved(), "a value of the key above");
        QVERIFY(store->deleteValue(key("User1\\Alarm2"), "Days"));
        QVERIFY2(moved(), "a value deleted");
        // User3 does not exist yet, so this move changes nothing.
        store->moveKey(key("User3"), key("User1"));
        QVERIFY2(!moved(), "a move of a missing key");
        store->writeDword(key("User3"), "NumberOfAlarms", 0);
        // User3 now exists and is merged onto User1, which counts.
        store->moveKey(key("User3"), key("User1"));
        QVERIFY2(moved(), "a key moved onto the one above");
        store->deleteKey(key("User1"));
        QVERIFY2(moved(), "the key above deleted");
        {
            RegistryStore::Transaction t(*store);
            // The write is to User2, outside the subtree, and it is dropped with the transaction.
            store->writeDword(key("User2"), "Days", 1);
        }
        // Even so, the rollback moves the count.
        QVERIFY2(moved(), "a write rolled back, wherever it was");
        // A write by the other connection moves the count, wherever it lands.
        other->writeDword(key("User2"), "Days", 1);
        QVERIFY2(moved(), "another connection's write, wherever it was");
        // Nothing has happened since the last check, so the count stands.
        QVERIFY(!moved());
    }

    void damagedFileIsSetAside_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text file") << "text";
        QTest::newRow("broken pages") << "broken";
        QTest::newRow("other program's database") << "foreign";
        // Header bytes: the schema format, and the version number, which no
        // build of ours ever wrote other than 1.
        for (int offset : {47, 60, 61, 62, 63})
            QTest::newRow(qPrintable(QString("header byte %1").arg(offset)))
                << QString("header %1").arg(offset);
    }
    void damagedFileIsSetAside() {
        QFETCH(QString, kind);
        TempHome home;
        const QString file = home.file("wendrel.db");
        if (kind == "text") {
            // A text file with a stale `-wal` file beside it. The set-aside must take the `-wal`
            // along, as checked below.
            writeFile(file, "REGEDIT4\r\n\r\nnot a database at all\r\n");
            writeFile(file + "-wal", "stale journal");
        } else if (kind == "broken") {
            {
                // 200 users with 200-character names, so the file spans several 4096-byte pages.
                auto store = RegistryStore::open(file).store;
                RegistryStore::Transaction t(*store);
                for (int i = 0; i < 200; ++i)
                    store->writeString(key(QString("User%1").arg(i)), "Real Name",
                                       QString(200, QChar('a' + i % 26)));
                t.commit();
            }
            QByteArray bytes = readAll(file);
            QVERIFY(bytes.size() > 3 * 4096);
            // Overwrites the first 64 bytes of each page from the second page on, leaving the
            // first page as it was.
            for (qsizetype i = 4096; i < bytes.size() - 100; i += 4096)
                bytes.replace(i, 64, QByteArray(64, '\x5a'));
            writeFile(file, bytes);
        } else if (kind.startsWith("header")) {
            RegistryStore::open(file).store->writeDword(key("General"), "NumberOfUsers", 1);
            QByteArray bytes = readAll(file);
            const int offset = kind.mid(7).toInt();
            // XOR with 0xff flips every bit of that byte.
            bytes[offset] = char(bytes[offset] ^ 0xff);
            writeFile(file, bytes);
        } else {
            // A sound SQLite file that holds only an unrelated table.
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
            sqlite3_exec(db, "CREATE TABLE songs(title TEXT)", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        // The bytes the set-aside copy must keep.
        const QByteArray original = readAll(file);

        // A second program beside the one that owns the file (which may be
        // running on it) leaves it as it is, and says so. (SQLite may have
        // made the journal files a reader needs: those stay.)
        const QByteArray journal = readAll(file + "-wal");
        try {
            // Opening only an existing file must fail with the "left as it is" text, and change
            // neither file nor journal.
            RegistryStore::open(file, RegistryStore::OpenMode::ExistingOnly);
            QFAIL("opened");
        } catch (const RegistryError& e) {
            QCOMPARE(QString(e.what()),
                     QString("The Wendrel database %1 looks damaged. It has been left as it is.")
                         .arg(file));
        }
        QCOMPARE(QDir(home.path()).entryList({"*damaged*"}), QStringList());
        QCOMPARE(readAll(file), original);
        QCOMPARE(readAll(file + "-wal"), journal);

        // A normal open renames the file to `wendrel.db.damaged-` followed by eight and six
        // digits, and starts a new, empty database.
        RegistryStore::OpenResult r = RegistryStore::open(file);
        QVERIFY(r.store);
        QVERIFY2(QRegularExpression("^wendrel\\.db\\.damaged-\\d{8}-\\d{6}$")
                     .match(r.setAsideName)
                     .hasMatch(),
                 qPrintable(r.setAsideName));
        QCOMPARE(readAll(home.file(r.setAsideName)), original);
        if (kind == "text")
            QCOMPARE(readAll(home.file(r.setAsideName + "-wal")), QByteArray("stale journal"));
        // The new database is empty, and writable.
        QVERIFY(r.store->subKeys("HKEY_LOCAL_MACHINE").isEmpty());
        r.store->writeDword(key("General"), "NumberOfUsers", 0);
        // Closes the new database before reopening it.
        r.store.reset();

        // The new database is sound, and the set-aside file never replaced.
        RegistryStore::OpenResult again = RegistryStore::open(file);
        // The new database passes the checks, so nothing more is set aside.
        QVERIFY(again.setAsideName.isEmpty());
        QVERIFY(again.store->readValue(key("General"), "NumberOfUsers"));
        QCOMPARE(readAll(home.file(r.setAsideName)), original);
    }

    // Nor does a second program start a database where there is none.
    void aSecondProgramStartsNoDatabase() {
        TempHome home;
        const QString file = home.file("wendrel.db");
        try {
            RegistryStore::open(file, RegistryStore::OpenMode::ExistingOnly);
            QFAIL("opened");
        } catch (const RegistryError& e) {
            QCOMPARE(QString(e.what()),
                     QString("The Wendrel database %1 could not be opened: the file does not "
                             "exist.")
                         .arg(file));
        }
        // Nothing was created in the folder, not even a journal file.
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // A run that did not end in an orderly close (killed, here) leaves no
    // mark, so the next open checks the whole file, even one that looks
    // exactly as the last orderly close left it.
    void aDamagedFileAfterAnUncleanEndIsSetAside() {
        TempHome home;
        const QString file = home.file("wendrel.db");
        {
            auto store = RegistryStore::open(file).store;
            RegistryStore::Transaction t(*store);
            for (int i = 0; i < 200; ++i)
                store->writeString(key(QString("User%1").arg(i)), "Real Name",
                                   QString(200, QChar('a' + i % 26)));
            t.commit();
        }
        // An orderly close leaves the `-clean` mark.
        QVERIFY(QFile::exists(file + "-clean"));
        // The child opens the file and releases the store, so its destructor never runs. `_exit`
        // then ends the child without running any exit handlers.
        const pid_t child = fork();
        if (child == 0) {
            RegistryStore::open(file).store.release(); // never closed
            _exit(0);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // The open in the child removed the mark, and nothing put it back.
        QVERIFY(!QFile::exists(file + "-clean"));
        // Removes the journal files the killed child left, so the next open reads only the main
        // file.
        QFile::remove(file + "-wal");
        QFile::remove(file + "-shm");

        // Broken pages, the file's size and time as they were.
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &before), 0);
        QByteArray bytes = readAll(file);
        for (qsizetype i = 4096; i < bytes.size() - 100; i += 4096)
            bytes.replace(i, 64, QByteArray(64, '\x5a'));
        writeFile(file, bytes);
        // Restores the access and modify times. The size did not change, since equal-length bytes
        // were replaced.
        const timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);

        RegistryStore::OpenResult r = RegistryStore::open(file);
        // Without the mark, the damage is found and the file set aside.
        QVERIFY(!r.setAsideName.isEmpty());
        QCOMPARE(readAll(home.file(r.setAsideName)), bytes);
    }

    // A file that cannot be used for some other reason than damage is
    // told in plain words naming it, and nothing is set aside.
    void unusablePlacesAreToldAndKept_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder") << "folder"
                                << "it is a folder, not a file";
        QTest::newRow("link to /dev/null")
            << "null"
            << "it is a link to /dev/null, which is not a regular file";
    }
    void unusablePlacesAreToldAndKept() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TempHome home;
        const QString file = home.file("wendrel.db");
        if (kind == "folder")
            QVERIFY(QDir().mkdir(file));
        else
            QVERIFY(QFile::link("/dev/null", file));
        // `QDir::System` is needed so the link to a device file is listed too.
        const QStringList before = QDir(home.path()).entryList(QDir::AllEntries | QDir::System);
        try {
            RegistryStore::open(file);
            QFAIL("opened");
        } catch (const RegistryError& e) {
            QCOMPARE(QString(e.what()),
                     QString("The Wendrel database %1 could not be opened: %2.").arg(file, reason));
        }
        // The folder holds exactly what it held before the open.
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::System), before);
    }

    // Refused writes, as root in a private mount namespace: a read-only and
    // a full tmpfs, with and without a database on it.
    void refusedWritesAreToldPlainly() {
        // In the child copy started below, with the environment variable set, the work runs
        // directly.
        if (qEnvironmentVariableIsSet("WENDREL_MOUNT_CHILD")) {
            refusedWritesInNamespace();
            return;
        }
        if (geteuid() != 0)
            QSKIP("mounting a tmpfs in a private mount namespace needs root");
        // `unshare -m` gives the child its own mount namespace, so its tmpfs mounts stay out of
        // the host's.
        const QString unshare = QStandardPaths::findExecutable("unshare");
        if (unshare.isEmpty())
            QSKIP("unshare (util-linux) is not installed");
        QProcess probe;
        // A trial run shows whether private mount namespaces work here at all.
        probe.start(unshare, {"-m", "true"});
        if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
            QSKIP(qPrintable("no private mount namespace here: " +
                             QString::fromLocal8Bit(probe.readAllStandardError())));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("WENDREL_MOUNT_CHILD", "1");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Reruns this binary with only this test function, inside a private namespace, with
        // propagation private.
        child.start(unshare,
                    {"-m", "--propagation", "private", QCoreApplication::applicationFilePath(),
                     "refusedWritesAreToldPlainly"});
        QVERIFY(child.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable(output));
        // If the child skipped, this test skips with the child's reason. The 9 is the length of
        // "SKIP   : ", and the next two lines are kept.
        if (const qsizetype skip = output.indexOf("SKIP   : "); skip >= 0)
            QSKIP(qPrintable(output.mid(skip + 9).section('\n', 0, 1)));
        // The child must report a pass line for this function, not just exit with 0.
        QVERIFY2(output.contains("PASS   : TestRegistryStore::refusedWritesAreToldPlainly()"),
                 qPrintable(output));
    }

    void strangeRowsReadSafely() {
        auto store = RegistryStore::openInMemory();
        store->createKey(key("General"));
        // Rows inserted behind the store: type 99, which no write call uses, and type 4 holding
        // text.
        exec(*store,
             "INSERT INTO vals(key_id, seq, name, name_fold, type, data) SELECT id, 9, 'Odd', "
             "'odd', 99, x'0102' FROM keys WHERE name = 'General'");
        exec(*store,
             "INSERT INTO vals(key_id, seq, name, name_fold, type, data) SELECT id, 9, 'Word', "
             "'word', 4, 'twelve' FROM keys WHERE name = 'General'");
        // Type 4 with an integer too large for 32 bits.
        exec(*store,
             "INSERT INTO vals(key_id, seq, name, name_fold, type, data) SELECT id, 9, 'Wide', "
             "'wide', 4, 1099511627776 FROM keys WHERE name = 'General'");
        // Type 1 with three million random bytes, and then type 1 with NULL data.
        exec(*store,
             "INSERT INTO vals(key_id, seq, name, name_fold, type, data) SELECT id, 9, 'Big', "
             "'big', 1, randomblob(3000000) FROM keys WHERE name = 'General'");
        exec(*store,
             "INSERT INTO vals(key_id, seq, name, name_fold, type, data) SELECT id, 9, 'Null', "
             "'null', 1, NULL FROM keys WHERE name = 'General'");
        // An unknown type, and dword data that does not fit, are read as Binary.
        for (const char* name : {"Odd", "Word", "Wide"})
            QCOMPARE(store->readValue(key("General"), name)->type, RegType::Binary);
        QCOMPARE(store->readValue(key("General"), "Odd")->binary, QByteArray("\x01\x02"));
        const std::optional<RegValue> big = store->readValue(key("General"), "Big");
        // The oversized text still reads as Sz, and it is longer than `MaxStringLength`.
        QCOMPARE(big->type, RegType::Sz);
        QVERIFY(big->text.size() > RegistryStore::MaxStringLength);
        // NULL data reads as empty text.
        QCOMPARE(store->readValue(key("General"), "Null")->text, QString());
        // All five odd rows are listed.
        QCOMPARE(store->values(key("General")).size(), 5);
    }

    void anotherConnectionsChangesAreSeen() {
        // The registry editor may replace keys while the program runs.
        TempHome home;
        const QString file = home.file("wendrel.db");
        auto mine = RegistryStore::open(file).store;
        auto other = RegistryStore::open(file).store;
        mine->writeString(key("User1"), "Real Name", "Ann");
        mine->writeString(key("User2"), "Real Name", "Cy");
        // These reads let `mine` learn the ids of User1 and User2.
        QCOMPARE(mine->readValue(key("User1"), "Real Name")->text, QString("Ann"));
        QVERIFY(mine->keyExists(key("User2")));
        // Deleted and made again elsewhere: the ids mine has seen now name
        // other keys or none.
        other->deleteKey(key("User1"));
        other->deleteKey(key("User2"));
        // `mine` sees the other connection's delete.
        QVERIFY(!mine->keyExists(key("User2")));
        // A key made after the deletes, whose id may be one that `mine` has seen before.
        other->writeString(key("Unrelated"), "x", "y");
        other->writeString(key("User1"), "Real Name", "Bob");
        QCOMPARE(mine->readValue(key("User1"), "Real Name")->text, QString("Bob"));
        other->moveKey(key("User1"), key("User3"));
        other->writeString(key("User1"), "Real Name", "Dee");
        // `mine` writes to the new User1 made by `other`, not to the key that moved to User3.
        mine->writeDword(key("User1"), "Restrictions", 1);
        // The new User1 holds Real Name and Restrictions. User3 holds only the moved Real Name.
        QCOMPARE(other->values(key("User1")).size(), 2);
        QCOMPARE(other->values(key("User3")).size(), 1);
        {
            RegistryStore::Transaction t(*mine, RegistryStore::Transaction::Read);
            QCOMPARE(mine->readValue(key("User3"), "Real Name")->text, QString("Bob"));
            other->deleteKey(key("User3"));
            // A read transaction keeps its snapshot.
            QCOMPARE(mine->readValue(key("User3"), "Real Name")->text, QString("Bob"));
        }
        // Once the read transaction ends, the delete is seen.
        QVERIFY(!mine->readValue(key("User3"), "Real Name"));
    }
};

// The test class is declared in this .cpp file, so its moc output is included after it.
WENDREL_TEST_GUILESS_MAIN(TestRegistryStore)
#include "tst_registrystore.moc"
