/*
 * Exercises IniFile, which parses text into named sections of key/value lines and writes changed
 * values back into that same text, along with its file loading and saving and the IniInteger
 * parser. Parsing and lookups are checked on in-memory bytes. Writes are checked by comparing
 * toBytes() with the exact expected text. Each load failure has its own Status, and files linked
 * to the program's database are refused for both reading and writing.
 */
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "platform/IniFile.h"

#include <QtTest>

#include <sys/stat.h>

// The INI reader and writer of the preset files.
class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    void readsThePlatformsFormat() {
        IniFile ini;
        // Lines before the first header belong to no section and cannot be reached. Key and
        // section names compare without case, and blanks around names and values are trimmed. A
        // second HOLIDAY1 in the same section does not replace the first.
        ini.parse("\xEF\xBB\xBF; comment\r\nlost=before any section\r\n[Mon]\r\n"
                  "NumberOfTimeZones = 2 \r\nCost1=0,05 \"x\"\r\n\r\n"
                  "[ Public Holiday ]\nholiday1=25/12/2026\nHOLIDAY1=second wins never\n"
                  "=no key\n[mon]\nCost2=ignored: a second [Mon]\n");
        // A section name that repeats in another case is still listed, but lookups stop at the
        // first match. That is why Cost2 from [mon] is not found under Mon below.
        QCOMPARE(ini.sections(), (QStringList{"Mon", "Public Holiday", "mon"}));
        QVERIFY(ini.hasSection("MON") && !ini.hasSection("Tue"));
        QCOMPARE(ini.value("mon", "numberoftimezones"), std::optional<QString>("2"));
        QCOMPARE(ini.readString("Mon", "Cost1"), QString("0,05 \"x\""));
        QCOMPARE(ini.readString("public holiday", "Holiday1"), QString("25/12/2026"));
        QCOMPARE(ini.value("Mon", "Cost2"), std::nullopt);
        QCOMPARE(ini.value("Mon", "lost"), std::nullopt);
        QCOMPARE(ini.readString("Tue", "x", "default"), QString("default"));
        // Latin-1 when the bytes are no UTF-8.
        ini.parse("[Mon]\nName=caf\xe9\n");
        // The byte after "caf" is not valid UTF-8, so the text is decoded as Latin-1.
        QCOMPARE(ini.readString("Mon", "Name"), QString::fromUtf8("café"));
    }

    // CR alone ends a line as LF and CRLF do; a "[" line that never closes
    // is no section header.
    void lineEndsAndUnclosedHeaders() {
        IniFile ini;
        // "[Wed" has no closing bracket, so C=3 stays in Tue. The CR followed by CRLF after [Thu]
        // gives one blank line, and the last line is read although no line end follows it.
        ini.parse("[Mon]\rA=1\r[Tue]\nB=2\r\n[Wed\r\nC=3\r\n[Thu]\r\r\nD=4");
        QCOMPARE(ini.sections(), (QStringList{"Mon", "Tue", "Thu"}));
        QCOMPARE(ini.value("Mon", "A"), std::optional<QString>("1"));
        QCOMPARE(ini.value("Tue", "B"), std::optional<QString>("2"));
        QCOMPARE(ini.value("Tue", "C"), std::optional<QString>("3"));
        QCOMPARE(ini.value("Thu", "D"), std::optional<QString>("4"));
        // A new parse discards the earlier sections, and an unclosed header on its own yields
        // none.
        ini.parse("[Mon");
        QVERIFY(ini.sections().isEmpty());
    }

    void writesInPlaceKeepingOrderWithCrlf() {
        IniFile ini;
        ini.parse("; kept\n[Mon]\nNumberOfTimeZones=3\nCost1=1\n\n[Tue]\nX=1\n");
        // The existing key keeps its spelling and its place although it is addressed in another
        // case. Cost2 goes after Mon's last key, ahead of its blank line. The unknown Sun section
        // is appended at the end, the line break in its value becomes a space, and every line is
        // written with CRLF.
        ini.writeInteger("MON", "numberoftimezones", 1);
        ini.writeString("Mon", "Cost2", "0.0500");
        ini.writeString("Sun", "Note", "two\nlines");
        QCOMPARE(ini.toBytes(), QByteArray("; kept\r\n[Mon]\r\nNumberOfTimeZones=1\r\nCost1=1\r\n"
                                           "Cost2=0.0500\r\n\r\n[Tue]\r\nX=1\r\n[Sun]\r\n"
                                           "Note=two lines\r\n"));
        // Keys added before a section's blank lines are found again, and
        // where a name occurs twice the first is the one written.
        ini.writeString("mon", "COST2", "0.0600");
        ini.writeString("Mon", "cost1", "2");
        // Parsing again adds a second [Tue] whose x differs only in case. Writing X then changes
        // the first section's X and leaves the appended x=2 as it is.
        ini.parse(ini.toBytes() + "[Tue]\r\nx=2\r\n");
        ini.writeString("Tue", "X", "3");
        QCOMPARE(ini.toBytes(), QByteArray("; kept\r\n[Mon]\r\nNumberOfTimeZones=1\r\nCost1=2\r\n"
                                           "Cost2=0.0600\r\n\r\n[Tue]\r\nX=3\r\n[Sun]\r\n"
                                           "Note=two lines\r\n[Tue]\r\nx=2\r\n"));
        TempHome home;
        QVERIFY(ini.save(home.file("a.tzp")));
        IniFile back;
        QCOMPARE(back.load(home.file("a.tzp")), IniFile::Status::Ok);
        QCOMPARE(back.toBytes(), ini.toBytes());
        // save() returns false when the target folder does not exist.
        QVERIFY(!ini.save(home.file("no/such/folder.tzp")));
    }

    void readingFailsCleanly() {
        TempHome home;
        const auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile file(home.file(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        // The explicit length keeps the NUL byte and the newline after it, which the C-string
        // constructor would cut off.
        write("nul.tzp", QByteArray("[Mon]\nA=1\n\0\n", 12));
        write("big.tzp", QByteArray(IniFile::MaxFileSize + 1, 'a'));
        write("locked.tzp", "[Mon]\n");
        QFile::setPermissions(home.file("locked.tzp"), QFileDevice::Permissions());
        QDir().mkdir(home.file("dir.tzp"));
        QFile::link(home.file("gone"), home.file("dangling.tzp"));

        IniFile ini;
        ini.parse("[Mon]\nA=1\n");
        // A failed load also clears what was parsed before.
        QCOMPARE(ini.load(home.file("missing.tzp")), IniFile::Status::Missing);
        QVERIFY(ini.sections().isEmpty());
        QCOMPARE(ini.load(home.file("dir.tzp")), IniFile::Status::NotAFile);
        QCOMPARE(ini.load(home.file("dangling.tzp")), IniFile::Status::NotAFile);
        QCOMPARE(ini.load(home.file("nul.tzp")), IniFile::Status::NotText);
        QCOMPARE(ini.load(home.file("big.tzp")), IniFile::Status::TooLarge);
        // Only meaningful for a user whom file permissions bind.
        if (!QFileInfo(home.file("locked.tzp")).isReadable())
            QCOMPARE(ini.load(home.file("locked.tzp")), IniFile::Status::ReadError);
    }

    // A preset name linked to the database is neither read nor written: an
    // open and close in this process would drop SQLite's locks, and a save
    // would replace the database.
    void theDatabaseIsNoPreset() {
        TempStore store;
        const QString database = store.home().file("wendrel.db");
        QVERIFY(QFile::link(database, store.home().file("db.tzp")));
        QVERIFY(QFile::link(database + "-wal", store.home().file("wal.tzp")));
        struct stat before {};
        // The inode and size taken here are compared after the refused saves; a save that replaced
        // or rewrote the database would show as a change.
        QCOMPARE(::stat(QFile::encodeName(database).constData(), &before), 0);

        IniFile ini;
        QCOMPARE(ini.load(store.home().file("db.tzp")), IniFile::Status::StoreFile);
        QCOMPARE(ini.load(store.home().file("wal.tzp")), IniFile::Status::StoreFile);
        ini.parse("[Mon]\nA=1\n");
        QVERIFY(!ini.save(store.home().file("db.tzp")));
        QVERIFY(!ini.save(database));

        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(database).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_size, before.st_size);
        // The preset name must still be a link and not a regular file.
        QVERIFY(QFileInfo(store.home().file("db.tzp")).isSymLink());
    }

    void integers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "1439" << 1439 << true;
        QTest::newRow("blanks and sign") << " -5 " << -5 << true;
        QTest::newRow("plus") << "+7" << 7 << true;
        // Only optional blanks, an optional sign and decimal digits are accepted. Anything after
        // the digits, a decimal point or a thousands separator makes the whole text invalid.
        QTest::newRow("trailing junk") << "5abc" << 0 << false;
        QTest::newRow("decimal") << "1.5" << 0 << false;
        QTest::newRow("empty") << "" << 0 << false;
        // 2147483648 is one more than the largest 32-bit int, so it is refused rather than
        // wrapped.
        QTest::newRow("beyond int") << "2147483648" << 0 << false;
        QTest::newRow("thousands") << "1,000" << 0 << false;
    }
    void integers() {
        QFETCH(QString, text);
        QFETCH(int, value);
        QFETCH(bool, valid);
        const std::optional<int> number = IniInteger(text);
        QCOMPARE(number.has_value(), valid);
        if (valid)
            QCOMPARE(*number, value);
    }
};

WENDREL_TEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
