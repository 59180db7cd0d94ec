/*
 * Tests the export and import of REGEDIT4-style text files between RegFile and a RegistryStore,
 * and the wendrel-regedit program, which is run as a separate process without a display. Most
 * tests build an in-memory store inside a TempHome and write .reg files there. fill puts every
 * kind of value into a store, and dump renders the product subtree as text. Comparing dumps taken
 * before and after shows that a refused import changed nothing and that a round trip lost nothing.
 * The last tests drive the program against a file database while an InstanceLock marks the program
 * as running.
 */
#include "ProgramWarnings.h"
#include "platform/InstanceLock.h"
#include "platform/RegFile.h"
#include "platform/RegistryStore.h"

#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>

namespace {
// Root of the subtree every test exports and imports; the refusal rows expect keys outside it to
// be rejected as "outside".
const QString Product = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Ostrafel\\Wendrel");

// Builds a path below the product key, e.g. key("User1") gives
// "HKEY_LOCAL_MACHINE\Software\Ostrafel\Wendrel\User1".
QString key(const QString& sub) {
    return Product + u'\\' + sub;
}

// Returns an empty array when the file cannot be opened, so a missing file compares like an empty
// one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY only returns from this helper on failure; the test that called it records the failure
// but keeps running.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A store holding every kind of content the export must carry.
void fill(RegistryStore& store) {
    // PreviousUser is negative, so the dword's sign has to survive export and import.
    store.writeDword(key("General"), "NumberOfUsers", 2);
    store.writeDword(key("General"), "PreviousUser", -1);
    // Quotes and backslashes in the text check escaping; the empty name is the key's default
    // value, exported as "@".
    store.writeString(key("User1"), "Login Name", "Zoë \"the\" \\admin\\");
    store.writeString(key("User1"), "", "default ✓");
    store.writeString(key("User1"), "Password", "");
    // Text with CR LF inside, and binary values of 40 bytes and of none.
    store.writeString(key("User1\\Alarm1"), "CustomMessage", "Two\r\nlines");
    store.writeBinary(key("User1\\Alarm1"), "Blob", QByteArray(40, '\xab'));
    store.writeBinary(key("User1\\Alarm1"), "Empty", {});
    // Slashes in a key name, a key with no values, and below it names with quotes, a backslash and
    // non-ASCII letters.
    store.writeString(key("User1\\Session Info\\31/12/2025"), "Session1-Cost", "1,5");
    store.createKey(key("User1\\Empty Key"));
    store.writeString(key("Weird \"name\" ü"), "a\\b", "x");
    // Lies outside the product key, so the round trip can show that export stays inside the
    // subtree it is given.
    store.writeString("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                      "Wendrel", "/usr/bin/wendrel");
}

// Everything below the product key, as text, to see that nothing changed.
QString dump(const RegistryStore& store, const QString& path = Product) {
    // One header line per key, then one line per value: name, type number, dword, text and binary
    // as hex.
    QString out = QStringLiteral("[%1]\n").arg(path);
    for (const RegValue& v : store.values(path))
        out += QStringLiteral("%1 %2 %3 %4 %5\n")
                   .arg(v.name)
                   .arg(int(v.type))
                   .arg(v.dword)
                   .arg(v.text, QString::fromLatin1(v.binary.toHex()));
    // Recurses into each subkey with its full path, so renamed or missing keys show up as
    // differences too.
    for (const QString& sub : store.subKeys(path))
        out += dump(store, path + u'\\' + sub);
    return out;
}

// The file's inode, 0 when there is none.
quint64 inodeOf(const QString& path) {
    struct stat st {};
    // Returns 0 when stat fails, so a missing journal file reads as inode 0.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

// Runs wendrel-regedit without a display; its exit code, -1 when it did not end.
int runEditor(const QStringList& args, QByteArray* err = nullptr) {
    // WENDREL_BIN_DIR must point at the built programs; an empty value makes this a path at the
    // filesystem root.
    const QString program = qEnvironmentVariable("WENDREL_BIN_DIR") + "/wendrel-regedit";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing every display setting means the program has to run its command-line paths without a
    // GUI platform.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    // Waits at most 30 seconds and returns -1 if the program has not finished by then.
    if (!p.waitForFinished(30000))
        return -1;
    if (err)
        *err = p.readAllStandardError();
    // A crash also gives -1, so it cannot be mistaken for an exit code.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

const QByteArray Head =
    "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Ostrafel\\Wendrel\\General]\r\n";
} // namespace

class TestRegFile : public QObject {
    Q_OBJECT
private slots:
    // Export keeps the stored spelling of each key: "general" was created first, so the later
    // key("General") write lands in the same section. The path asked for in any case still
    // matches.
    void exportWritesRegedit4() {
        TempHome home;
        auto store = RegistryStore::openInMemory();
        store->writeDword(key("general"), "NumberOfUsers", 10);
        store->writeString(key("General"), "", "C:\\x \"y\" é");
        store->writeBinary(key("General"), "Bin", "\x01\xff");
        store->createKey(key("User1\\Session Info\\1/2/2026"));
        const QString file = home.file("out.reg");
        QVERIFY(
            RegFile::exportKey(*store, "hkey_local_machine\\SOFTWARE\\ostrafel\\wendrel", file).ok);
        QCOMPARE(readAll(file),
                 QByteArray("REGEDIT4\r\n\r\n"
                            "[HKEY_LOCAL_MACHINE\\Software\\Ostrafel\\Wendrel]\r\n\r\n"
                            "[HKEY_LOCAL_MACHINE\\Software\\Ostrafel\\Wendrel\\general]\r\n"
                            "\"NumberOfUsers\"=dword:0000000a\r\n"
                            "@=\"C:\\\\x \\\"y\\\" \xc3\xa9\"\r\n"
                            "\"Bin\"=hex:01,ff\r\n\r\n"
                            "[HKEY_LOCAL_MACHINE\\Software\\Ostrafel\\Wendrel\\User1]\r\n\r\n"
                            "[HKEY_LOCAL_MACHINE\\Software\\Ostrafel\\Wendrel\\User1\\Session "
                            "Info]\r\n\r\n"
                            "[HKEY_LOCAL_MACHINE\\Software\\Ostrafel\\Wendrel\\User1\\Session "
                            "Info\\1/2/2026]\r\n\r\n"));
    }

    // Export, import into a new store, and export again must give identical bytes and an identical
    // dump.
    void roundTripGivesSameBytes() {
        TempHome home;
        auto original = RegistryStore::openInMemory();
        fill(*original);
        const QString first = home.file("first.reg");
        const QString second = home.file("second.reg");
        QVERIFY(RegFile::exportKey(*original, Product, first).ok);

        auto restored = RegistryStore::openInMemory();
        const RegFile::Result imported = RegFile::importFile(*restored, first);
        QVERIFY2(imported.ok, qPrintable(imported.message));
        QVERIFY(RegFile::exportKey(*restored, Product, second).ok);
        QCOMPARE(readAll(second), readAll(first));
        QCOMPARE(dump(*restored), dump(*original));
        // CR LF inside a text value must come back unchanged, not split or normalised.
        QCOMPARE(restored->readValue(key("User1\\Alarm1"), "CustomMessage")->text,
                 QString("Two\r\nlines"));
        // The Run value in fill was outside the exported subtree, so no Microsoft key may appear
        // after the import.
        QVERIFY(!restored->keyExists("HKEY_LOCAL_MACHINE\\Software\\Microsoft"));
    }

    // Exporting a key that does not exist fails with a message naming the key and leaves any
    // existing file at the target untouched.
    void exportOfMissingKeyKeepsOldFile() {
        TempHome home;
        auto store = RegistryStore::openInMemory();
        const QString file = home.file("backup.reg");
        writeFile(file, "good backup");
        const RegFile::Result r = RegFile::exportKey(*store, Product, file);
        QVERIFY(!r.ok);
        QVERIFY(r.message.contains(Product));
        QCOMPARE(readAll(file), QByteArray("good backup"));
    }

    void acceptsHandWrittenForms() {
        TempHome home;
        auto store = RegistryStore::openInMemory();
        store->writeString(key("Old"), "x", "gone soon");
        store->writeString(key("General"), "Stale", "gone soon");
        const QString file = home.file("in.reg");
        // Hand-written input with LF-only line ends, a comment, blank lines, spaces around the key
        // and around "=", lower-case root names, "=-" to delete a value, hex continuation lines, a
        // "[-key]" deletion and a last line with no line end.
        writeFile(file, "REGEDIT4\n"
                        "; a comment\n"
                        "\n"
                        "  [hkey_local_machine\\software\\ostrafel\\wendrel\\General]  \n"
                        "\"Spaced\" = \"a\"\n"
                        "\"Stale\"=-\n"
                        "\"Word\"=DWORD:FFFFFFFE\n"
                        "\"Small\"=dword:a\n"
                        "\"Four\"=hex(4):01,00,00,00\n"
                        "\"Text\"=hex(1):41,0a,42,00\n"
                        "\"Bytes\"=hex:01,\\\n"
                        "    02,\\\n"
                        "    03\n"
                        "[-HKEY_LOCAL_MACHINE\\Software\\Ostrafel\\Wendrel\\Old]\n"
                        "[HKEY_LOCAL_MACHINE\\Software\\Ostrafel\\Wendrel\\Last]\n"
                        "\"Complete\"=\"without line end\"");
        const RegFile::Result r = RegFile::importFile(*store, file);
        QVERIFY2(r.ok, qPrintable(r.message));
        const QString general = key("General");
        // Reading "spaced" finds "Spaced", so value names match without regard to case.
        QCOMPARE(store->readValue(general, "spaced")->text, QString("a"));
        QVERIFY(!store->readValue(general, "Stale"));
        // FFFFFFFE reads back as -2, and the short "a" pads to 10.
        QCOMPARE(store->readValue(general, "Word")->dword, -2);
        QCOMPARE(store->readValue(general, "Small")->dword, 10);
        // hex(4) bytes are little-endian, so 01,00,00,00 is 1; the hex(1) text 41,0a,42,00 loses
        // its final NUL and becomes "A\nB".
        QCOMPARE(store->readValue(general, "Four")->dword, 1);
        QCOMPARE(store->readValue(general, "Text")->text, QString("A\nB"));
        QCOMPARE(store->readValue(general, "Bytes")->binary, QByteArray("\x01\x02\x03"));
        QVERIFY(!store->keyExists(key("Old")));
        QCOMPARE(store->readValue(key("Last"), "Complete")->text, QString("without line end"));
    }

    // The same value in four encodings, and each must decode to "café".
    void decodesUtf8Latin1AndUtf16_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("UTF-8") << QByteArray(Head + "\"Name\"=\"caf\xc3\xa9\"\r\n");
        QTest::newRow("UTF-8 with BOM")
            << QByteArray("\xef\xbb\xbf" + Head + "\"Name\"=\"caf\xc3\xa9\"\r\n");
        QTest::newRow("Latin-1") << QByteArray(Head + "\"Name\"=\"caf\xe9\"\r\n");
        const QString v5 = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n[%1]\r\n"
                                          "\"Name\"=\"café\"\r\n")
                               .arg(key("General"));
        QByteArray utf16("\xff\xfe");
        // Writes each UTF-16 unit low byte first after the FF FE mark, e.g. é (U+00E9) becomes
        // e9,00.
        for (QChar c : v5)
            utf16 += char(c.unicode() & 0xff), utf16 += char(c.unicode() >> 8);
        QTest::newRow("UTF-16 version 5") << utf16;
    }
    void decodesUtf8Latin1AndUtf16() {
        QFETCH(QByteArray, bytes);
        TempHome home;
        auto store = RegistryStore::openInMemory();
        writeFile(home.file("in.reg"), bytes);
        const RegFile::Result r = RegFile::importFile(*store, home.file("in.reg"));
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(store->readValue(key("General"), "Name")->text, QString("café"));
    }

    // Each row gives the file bytes, the line the error must be reported on, and a phrase the
    // message must contain.
    void refusesBadFilesAndChangesNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("says");
        // Every file first writes a good value, so a partial import would show.
        const QByteArray good = Head + "\"NumberOfUsers\"=dword:00000009\r\n";
        QTest::newRow("empty file") << QByteArray() << 1 << "REGEDIT4";
        QTest::newRow("no header") << QByteArray("REGEDIT5\r\n" + good.mid(10)) << 1 << "REGEDIT4";
        QTest::newRow("cut in text") << QByteArray(good + "\"Real Name\"=\"Ann") << 5 << "cut off";
        QTest::newRow("cut in name") << QByteArray(good + "\"Real Na") << 5 << "cut off";
        QTest::newRow("cut in key")
            << QByteArray(good + "[HKEY_LOCAL_MACHINE\\Soft") << 5 << "cut off";
        QTest::newRow("cut in dword") << QByteArray(good + "\"Days\"=dword:0000") << 5 << "cut off";
        QTest::newRow("cut in byte") << QByteArray(good + "\"Blob\"=hex:01,0") << 5 << "cut off";
        QTest::newRow("cut after comma") << QByteArray(good + "\"Blob\"=hex:01,") << 5 << "cut off";
        QTest::newRow("continued at end")
            << QByteArray(good + "\"Blob\"=hex:01,\\\r\n") << 5 << "cut off";
        QTest::newRow("unclosed text")
            << QByteArray(good + "\"Real Name\"=\"Ann\r\n\r\n") << 5 << "not closed";
        QTest::newRow("NUL bytes")
            << QByteArray(good + "\"A\"=\"x\"\r\n" + QByteArray("\0\0\x01\x02", 4)) << 6
            << "binary";
        QTest::newRow("NUL in text")
            << QByteArray(good + "\"A\"=\"x\"\r\n\"B\"=\"a" + QByteArray(1, '\0') + "\"\r\n") << 6
            << "binary";
        QTest::newRow("control junk") << QByteArray(good + "\x01\x02\x03\x04\r\n") << 5 << "binary";
        QTest::newRow("other key")
            << QByteArray(good + "[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n") << 5 << "outside";
        QTest::newRow("longer name")
            << QByteArray(good + "[HKEY_LOCAL_MACHINE\\Software\\Ostrafel\\WendrelX]\r\n") << 5
            << "outside";
        QTest::newRow("other root")
            << QByteArray(good + "[HKEY_CURRENT_USER\\Software\\Ostrafel\\Wendrel]\r\n") << 5
            << "outside";
        QTest::newRow("delete outside")
            << QByteArray(good + "[-HKEY_LOCAL_MACHINE\\Software]\r\n") << 5 << "outside";
        // A dword takes one to eight hex digits with no sign; nine digits, a non-hex letter or a
        // minus sign are all refused.
        QTest::newRow("dword too long")
            << QByteArray(good + "\"D\"=dword:123456789\r\n") << 5 << "8 hex digits";
        QTest::newRow("dword not hex")
            << QByteArray(good + "\"D\"=dword:12g4\r\n") << 5 << "8 hex digits";
        QTest::newRow("dword sign")
            << QByteArray(good + "\"D\"=dword:-1\r\n") << 5 << "8 hex digits";
        // Each hex byte must have two digits, and the message quotes the bad one.
        QTest::newRow("bad byte") << QByteArray(good + "\"B\"=hex:01,2,03\r\n") << 5 << "\"2\"";
        // The file holds a backslash followed by t, which the parser refuses as an escape.
        QTest::newRow("bad escape") << QByteArray(good + "\"P\"=\"C:\\temp\"\r\n") << 5 << "escape";
        QTest::newRow("unknown type")
            << QByteArray(good + "\"P\"=hex(7):00,00\r\n") << 5 << "hex(7)";
        QTest::newRow("junk line") << QByteArray(good + "hello\r\n") << 5 << "neither";
        QTest::newRow("value first")
            << QByteArray("REGEDIT4\r\n\"A\"=\"b\"\r\n") << 2 << "before any [key]";
        QTest::newRow("text after value")
            << QByteArray(good + "\"A\"=\"b\" c\r\n") << 5 << "after the closing quote";
        // Depth counts every name of the path, the root key's included.
        const auto deep = [](int levels) {
            QByteArray path = Product.toLatin1();
            // Appends "\k" for each name beyond the product key's four, so deep(513) adds 509 of
            // them and gives 513 names in all.
            for (int i = 4; i < levels; ++i)
                path += "\\k";
            return '[' + path + "]\r\n";
        };
        QTest::newRow("513 levels") << QByteArray(good + deep(513)) << 5 << "at most 512";
        QTest::newRow("35,000 levels") << QByteArray(good + deep(35000)) << 5 << "at most 512";
        // A single key name of 256 characters is refused; 255 is the longest allowed.
        QTest::newRow("name of 256 characters")
            << QByteArray(good + "[" + Product.toLatin1() + "\\" + QByteArray(256, 'n') + "]\r\n")
            << 5 << "longer than 255";
        QTest::newRow("CR line ends")
            << QByteArray(good).replace("\r\n", "\r") << 1 << "carriage return (CR) alone";
    }
    // The store is filled first so that a partial import would change its dump.
    void refusesBadFilesAndChangesNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, line);
        QFETCH(QString, says);
        TempHome home;
        auto store = RegistryStore::openInMemory();
        fill(*store);
        const QString before = dump(*store);
        const QString file = home.file("bad.reg");
        writeFile(file, bytes);

        const RegFile::Result r = RegFile::importFile(*store, file);
        QVERIFY(!r.ok);
        QCOMPARE(r.line, line);
        QVERIFY2(r.message.contains(QString("Line %1: ").arg(line)), qPrintable(r.message));
        QVERIFY2(r.message.contains(says), qPrintable(r.message));
        // The message also has to name the file, so a user knows which import failed.
        QVERIFY(r.message.contains(file));
        QCOMPARE(dump(*store), before);
    }

    // An import the store refuses half-way is rolled back whole, and leaves
    // nothing the next import could trip on: that one's new keys take the
    // ids the refused one's had, and its export holds just what it made.
    void aRefusedImportLeavesNothingForTheNext() {
        TempHome home;
        auto store = RegistryStore::openInMemory();
        fill(*store);
        const QString before = dump(*store);
        const QString refused = home.file("refused.reg");
        // The key is new, and Days comes before Refused, so the store has already taken writes
        // when the refusal happens.
        writeFile(refused, "REGEDIT4\r\n\r\n[" + key("User3\\Alarm1").toUtf8() +
                               "]\r\n\"Days\"=dword:00000001\r\n\"Refused\"=\"x\"\r\n");
        {
            // The guard lasts only for this block, so the second import below runs with no refusal
            // in place.
            const RefusedWrites refuse(*store, "Refused");
            const RegFile::Result r = RegFile::importFile(*store, refused);
            QVERIFY(!r.ok);
            QVERIFY2(r.message.contains("could not be written"), qPrintable(r.message));
        }
        // The failed import must leave the store exactly as it was, including the User3 keys it
        // had created.
        QCOMPARE(dump(*store), before);

        const QString accepted = home.file("accepted.reg");
        writeFile(accepted, "REGEDIT4\r\n\r\n[" + key("User4\\Alarm1").toUtf8() +
                                "]\r\n\"Days\"=dword:00000002\r\n\r\n");
        QVERIFY(RegFile::importFile(*store, accepted).ok);
        QVERIFY(!store->keyExists(key("User3\\Alarm1")));
        QCOMPARE(store->readValue(key("User4\\Alarm1"), "Days")->dword, 2);
        const QString out = home.file("out.reg");
        QVERIFY(RegFile::exportKey(*store, key("User4"), out).ok);
        // The expected export is the User4 header and an empty section, followed by the accepted
        // file minus its first 12 bytes, "REGEDIT4\r\n\r\n".
        QCOMPARE(readAll(out), "REGEDIT4\r\n\r\n[" + key("User4").toUtf8() + "]\r\n\r\n" +
                                   readAll(accepted).mid(12));
    }

    // Deep keys go through lookup, import, export, move and delete on a
    // small stack: nothing recurses per level.
    void deepKeysNeedNoDeepStack() {
        TempHome home;
        auto store = RegistryStore::openInMemory();
        QString deepest = Product;
        // Builds a path of 512 names (the product key's 4 plus 508), the most an import accepts.
        for (int i = 4; i < 512; ++i)
            deepest += "\\K" + QString::number(i % 10);
        const QString file = home.file("deep.reg");
        // The deepest key carries a value name of 255 characters, and a second key has a name of
        // 255 characters, both at their limits.
        writeFile(file, Head + "[" + deepest.toUtf8() + "]\r\n\"" + QByteArray(255, 'v') +
                            "\"=dword:00000001\r\n[" + Product.toUtf8() + "\\" +
                            QByteArray(255, 'n') + "]\r\n");
        const RegFile::Result imported = RegFile::importFile(*store, file);
        QVERIFY2(imported.ok, qPrintable(imported.message));

        QString deeper = deepest;
        // Adds 3000 more levels through the store API directly; the test expects the store to
        // accept paths beyond the import limit.
        for (int i = 0; i < 3000; ++i)
            deeper += "\\d";
        bool done = false;
        // A failing QCOMPARE or QVERIFY inside the lambda only returns from the lambda, so done
        // stays false and the check after wait reports it.
        QThread* worker = QThread::create([&] {
            store->writeDword(deeper, "Bottom", 7);
            QCOMPARE(store->readValue(deeper, "bottom")->dword, 7);
            QVERIFY(store->keyExists(deeper));
            const RegFile::Result exported =
                RegFile::exportKey(*store, Product, home.file("out.reg"));
            QVERIFY2(exported.ok, qPrintable(exported.message));
            // Moves the deep chain twice, the second time onto an existing Copy key, and expects
            // the two to merge so the Bottom value ends up under Copy.
            store->moveKey(key("K4"), key("General\\Moved"));
            store->writeDword(key("Copy\\K5"), "Other", 1);
            store->moveKey(key("General\\Moved"), key("Copy")); // merges
            QCOMPARE(
                store->readValue(QString(deeper).replace(key("K4"), key("Copy")), "Bottom")->dword,
                7);
            store->deleteKey(key("Copy"));
            QVERIFY(!store->keyExists(key("Copy\\K5")));
            done = true;
        });
        // A 256 KiB stack, so any recursion per level over thousands of levels would overflow it.
        worker->setStackSize(256 * 1024);
        worker->start();
        QVERIFY(worker->wait(120000));
        delete worker;
        QVERIFY(done);
        const QByteArray out = readAll(home.file("out.reg"));
        QVERIFY(out.contains("\r\n\"Bottom\"=dword:00000007\r\n"));
        // The export ran before the moves: one header each for the product key, General and the
        // long-named key, 508 for K4 to K511, and 3000 for the d levels, each preceded by CR LF.
        QCOMPARE(out.count("\r\n["), 3 + 512 - 4 + 3000);
    }

    void importAskingGoesThroughMessages() {
        TempHome home;
        RecordingMessages messages;
        auto store = RegistryStore::openInMemory();
        const QString good = home.file("good.reg");
        const QString bad = home.file("bad.reg");
        writeFile(good, Head + "\"NumberOfUsers\"=dword:00000003\r\n");
        writeFile(bad, "REGEDIT4\r\n[HKEY_CURRENT_USER\\x]\r\n");

        // Answers are used in order: No to the first question, Yes and OK for the good import,
        // then Yes and OK for the bad one.
        messages.answers = {mbNo, mbYes, mbOK, mbYes, mbOK};
        QVERIFY(!RegFile::importAsking(*store, good));
        // Answering No must leave the store untouched.
        QVERIFY(!store->keyExists(Product));
        QVERIFY(RegFile::importAsking(*store, good));
        QCOMPARE(store->readValue(key("General"), "NumberOfUsers")->dword, 3);
        QVERIFY(!RegFile::importAsking(*store, bad));

        QCOMPARE(messages.boxes.size(), 5);
        const QString ask =
            QString("Are you sure you want to add the information in %1 to the registry?");
        QCOMPARE(messages.boxes[0].text, ask.arg(good));
        QCOMPARE(messages.boxes[0].type, MsgDlgType::Confirmation);
        QCOMPARE(messages.boxes[0].buttons, mbYes | mbNo);
        QCOMPARE(messages.boxes[2].text,
                 QString("Information in %1 has been successfully entered into the registry.")
                     .arg(good));
        QCOMPARE(messages.boxes[2].type, MsgDlgType::Information);
        QCOMPARE(messages.boxes[3].text, ask.arg(bad));
        QCOMPARE(messages.boxes[4].type, MsgDlgType::Error);
        QVERIFY(messages.boxes[4].text.contains("Line 2: "));
        QVERIFY(messages.boxes[4].text.contains("HKEY_CURRENT_USER"));
    }

    // Switches are given in both cases, so the program is expected to accept /s, /S, /e and /E
    // alike.
    void programImportsAndExportsWithoutDisplay() {
        TempHome home;
        const QString program = qEnvironmentVariable("WENDREL_BIN_DIR") + "/wendrel-regedit";
        QVERIFY2(QFile::exists(program), qPrintable(program));

        auto source = RegistryStore::openInMemory();
        fill(*source);
        const QString backup = home.file("Wendrel Backup Database.reg");
        QVERIFY(RegFile::exportKey(*source, Product, backup).ok);

        QCOMPARE(runEditor({"/s", backup}), 0);
        const QString again = home.file("again.reg");
        QCOMPARE(runEditor({"/E", again, Product}), 0);
        QCOMPARE(readAll(again), readAll(backup));

        const QString bad = home.file("bad.reg");
        writeFile(bad, readAll(backup) + "[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n");
        QByteArray err;
        QVERIFY(runEditor({"/S", bad}, &err) != 0);
        QVERIFY2(err.contains("outside"), err.constData());
        // Exporting a missing key exits with 1 and must leave the earlier export unchanged; the
        // unknown /x switch exits with 2.
        QCOMPARE(
            runEditor({"/e", again, "HKEY_LOCAL_MACHINE\\Software\\Ostrafel\\Wendrel\\Nothing"},
                      &err),
            1);
        QCOMPARE(readAll(again), readAll(backup));
        QCOMPARE(runEditor({"/x", bad}), 2);
    }

    // The editor run while the program uses the database (the export at its
    // exit) leaves the program's journal where it is, even when a stray open
    // and close of the file in the program has dropped SQLite's locks: the
    // program's later writes reach the file. Once the program has gone, the
    // editor plays the journal into the file and leaves none behind.
    void theEditorLeavesARunningProgramsJournalAlone() {
        TempHome home;
        const QString db = home.file("wendrel.db");
        // The held lock makes the editor treat the program as running.
        InstanceLock running;
        QCOMPARE(running.acquire(), InstanceLock::State::Acquired);
        std::unique_ptr<RegistryStore> store = RegistryStore::open(db).store;
        store->writeString(key("User1"), "Login Name", "Before");
        // Records the inode of the write-ahead log, to show later that the editor neither removed
        // nor replaced it.
        const quint64 journal = inodeOf(db + "-wal");
        QVERIFY(journal != 0);
        {
            QFile stray(db); // closing it releases the process's record locks
            QVERIFY(stray.open(QIODevice::ReadOnly));
        }
        const QString exported = home.file("backup.reg");
        QCOMPARE(runEditor({"/E", exported, Product}), 0);
        QVERIFY(readAll(exported).contains("\"Login Name\"=\"Before\""));
        QCOMPARE(inodeOf(db + "-wal"), journal);
        // The shared-memory index must also still be there while the program runs.
        QVERIFY(QFile::exists(db + "-shm"));

        store->writeString(key("User2"), "Login Name", "After");
        // Closing the last connection and releasing the lock ends the program's use of the
        // database, after which no journal may remain.
        store.reset();
        running.release();
        QVERIFY(!QFile::exists(db + "-wal"));
        store = RegistryStore::open(db).store;
        QCOMPARE(store->readValue(key("User2"), "Login Name").value_or(RegValue()).text,
                 QString("After"));
        store.reset();

        // Now that no program holds the lock, the editor's export must see the later write and
        // leave neither journal file behind.
        QCOMPARE(runEditor({"/E", exported, Product}), 0);
        QVERIFY(readAll(exported).contains("\"Login Name\"=\"After\""));
        QVERIFY(!QFile::exists(db + "-wal"));
        QVERIFY(!QFile::exists(db + "-shm"));
    }
};

// Generates a main for TestRegFile.
WENDREL_TEST_GUILESS_MAIN(TestRegFile)
#include "tst_regfile.moc"
