/*
 * Tests saving, loading, listing and deleting time-zone presets, the files that carry a user's
 * tariff of day-type zones and public holidays. Each test gets a fresh CoreState, a temporary
 * store whose home folder becomes AppDirectory, a recorder for message boxes and a fake clock. It
 * also sets up user 1 with a login name and the preset name "Before". Tests write a tariff to the
 * store, save or hand-write a preset file, load it, and compare a dump of the store before and
 * after, so a refused load must leave every stored value as it was. PresetLabelWindow stands in
 * for the account window while it exists and records which preset names are shown.
 */
#include "CoreState.h"
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "core/Presets.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "core/State.h"
#include "core/Tariff.h"
#include "core/Views.h"
#include "platform/DataFolder.h"
#include "platform/Locale.h"

#include <QtTest>

namespace {

// The account window, as far as loading a preset touches it.
class PresetLabelWindow final : public AccountWindowView, public PhoneChargesPageView {
public:
    // Every name passed to SetTimezonePresetLabel, in order, with duplicates kept.
    QStringList labels;
    // The window registers itself on construction and unregisters on destruction, so label calls
    // are seen only within the scope of the test that declares it.
    PresetLabelWindow() { setAccountWindowView(this); }
    ~PresetLabelWindow() override { setAccountWindowView(nullptr); }
    PhoneChargesPageView* PhoneChargesPage() override { return this; }
    void SetTimezonePresetLabel(const QString& name) override { labels << name; }
};

// The sentence that every refused load adds after its reason.
const QString Unchanged = "Your time-zones have not been changed.";

// The text with an empty section, count 0, added for each day type it lacks.
QByteArray withDays(const QByteArray& text) {
    QByteArray result = text;
    // Each day type from 1 through PublicHoliday is searched for in the original text, ignoring
    // case, so a "[mon]" section counts as present. For example, withDays("[Sun]\r\n") appends
    // empty sections for every other day type.
    for (int day = 1; day <= PublicHoliday; ++day) {
        const QByteArray header = '[' + DayTypeNames[day].toLatin1() + ']';
        if (!text.toLower().contains(header.toLower()))
            result += header + "\r\nNumberOfTimeZones=0\r\n";
    }
    return result;
}

} // namespace

// Preset files in a temporary program folder, loaded into user 1 of a real
// store.
class TestPresets : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    std::unique_ptr<TempStore> db;
    std::unique_ptr<RecordingMessages> messages;
    std::unique_ptr<FakeClock> clock;

    // A failed open is recorded by QVERIFY but returns only from this helper, so the test goes on
    // with the file unwritten.
    void writeFile(const QString& name, const QByteArray& content) {
        QFile file(AppDirectory + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray readFile(const QString& name) {
        QFile file(AppDirectory + name);
        // A file that cannot be opened reads as "(missing)", so it never compares equal to an
        // empty or valid preset.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    // Writes zone i of the given day type for user 1; start and end are minutes of the day.
    static void writeZone(int day, int i, int start, int end, const QString& cost,
                          const QString& fee, int feeType) {
        WriteTimeZone(1, day, i, {start, end, cost, fee, feeType});
    }
    // Everything stored below "User1", one line per value.
    QStringList dump(const QString& path = ProductPath("User1")) {
        // Values come before subkeys, and each subkey is dumped depth-first, so the order follows
        // the store's listing. Callers sort the lines when they compare them with lists built
        // another way.
        QStringList lines;
        for (const RegValue& v : db->store().values(path))
            lines << path + '|' + v.name + '=' +
                         (v.type == RegType::Dword ? QString::number(v.dword) : v.text);
        for (const QString& key : db->store().subKeys(path))
            lines << dump(path + '\\' + key);
        return lines;
    }
    int count(const QString& subKey, const QString& name) {
        // -1 stays when ReadRegInteger reads nothing, which tests use to show that a value is
        // absent.
        int value = -1;
        ReadRegInteger(name, subKey, value);
        return value;
    }
    // A tariff of some substance: two Monday zones, one on public holidays,
    // two holidays.
    void writeTariff() {
        WriteRegInteger("NumberOfTimeZones", "User1\\Mon", 2);
        // Monday zone 1 runs from minute 480 to 1079, 8:00 to 17:59, and zone 2 from 1080 to 479,
        // with its start after its end; 20:00 on a Monday falls in zone 2.
        writeZone(1, 1, 480, 1079, "0.0400", "0.0500", 0);
        writeZone(1, 2, 1080, 479, "0.015", "0", 3);
        WriteRegInteger("NumberOfTimeZones", "User1\\Public Holiday", 1);
        // Day type 8 is the public holiday type, as the count just written under "Public Holiday"
        // shows.
        writeZone(8, 1, 600, 600, "0.0100", "0.0000", 1);
        WriteRegInteger("NumberOfHolidays", "User1\\Holidays", 2);
        WriteRegString("Holiday1", "User1\\Holidays", "25/12/2026");
        WriteRegString("Holiday2", "User1\\Holidays", "01/01/2027");
    }

private slots:
    void init() {
        core.emplace();
        db = std::make_unique<TempStore>();
        messages = std::make_unique<RecordingMessages>();
        clock = std::make_unique<FakeClock>();
        setFmt(FormatSettings::defaults());
        // The trailing slash matters because the helpers join AppDirectory and file names by plain
        // concatenation.
        AppDirectory = db->home().path() + '/';
        CurrentUser = 1;
        // No test saves under this name, so a test can tell whether a load or save replaced it.
        CurrentTimezonePresetName = "Before";
        // Gives User1 one value outside the tariff, which dumps include.
        WriteRegString("Login Name", "User1", "ann");
    }
    void cleanup() {
        clock.reset();
        messages.reset();
        db.reset();
        core.reset();
    }

    void aSavedTariffLoadsBackUnchanged() {
        writeTariff();
        QVERIFY(SaveTimeZonePresets("My Tariff"));
        QCOMPARE(CurrentTimezonePresetName, QString("My Tariff"));
        const QByteArray file = readFile("My Tariff.tzp");
        QVERIFY(
            file.startsWith("[Mon]\r\nNumberOfTimeZones=2\r\nStartTime1=480\r\nEndTime1=1079\r\n"
                            "Cost1=0.0400\r\nConnectionFee1=0.0500\r\nConnectionFeeType1=0\r\n"
                            "StartTime2=1080\r\nEndTime2=479\r\nCost2=0.015\r\n"
                            "ConnectionFee2=0\r\nConnectionFeeType2=3\r\n[Tue]\r\n"
                            "NumberOfTimeZones=0\r\n"));
        QVERIFY(file.endsWith("[Public Holidays]\r\nNumberOfHolidays=2\r\nHoliday1=25/12/2026\r\n"
                              "Holiday2=01/01/2027\r\n"));
        // Loading gives every day type a count, 0 where it had no key.
        QStringList expected = dump();
        for (int day = 2; day <= 7; ++day)
            expected << ProductPath("User1\\" + DayTypeNames[day]) + "|NumberOfTimeZones=0";
        expected.sort();

        // Deleting the user removes the tariff, and the login name is written back, so the two
        // dumps differ only by what the load adds.
        DeleteRegKey("User1");
        WriteRegString("Login Name", "User1", "ann");
        CurrentTimezonePresetName.clear();
        PresetLabelWindow window;
        QVERIFY(LoadTimeZonePresets("My Tariff.tzp", CurrentUser));
        QCOMPARE(messages->texts(), QStringList());
        QStringList loaded = dump();
        loaded.sort();
        QCOMPARE(loaded, expected);
        QCOMPARE(CurrentTimezonePresetName, QString("My Tariff"));
        // Shown by the loader and again by the page's redraw; never another.
        QStringList shown = window.labels;
        shown.removeDuplicates();
        QCOMPARE(shown, QStringList{"My Tariff"});
        // The lookup sees the new tariff at once.
        QCOMPARE(
            DetermineCurrentTimeZone(QDateTime(QDate(2026, 3, 16), QTime(20, 0), QTimeZone::utc())),
            2);

        // Saved again under the same name with fewer zones: the old zone 2
        // stays in the file but is no longer counted.
        WriteRegInteger("NumberOfTimeZones", "User1\\Mon", 1);
        QVERIFY(SaveTimeZonePresets("My Tariff"));
        QVERIFY(readFile("My Tariff.tzp").contains("StartTime2=1080\r\n"));
        // The stored count is raised to 5 first, so a count of 1 after the load can only come from
        // the file.
        WriteRegInteger("NumberOfTimeZones", "User1\\Mon", 5);
        QVERIFY(LoadTimeZonePresets("My Tariff.tzp", CurrentUser));
        QCOMPARE(count("User1\\Mon", "NumberOfTimeZones"), 1);
    }

    // The wizard loads a preset into users who are not logged in: their
    // tariff and name change, the logged-in user's stay as they are.
    void loadingAnotherUsersTariffLeavesTheLoggedInUsers() {
        writeTariff();
        QVERIFY(SaveTimeZonePresets("Shared"));
        CurrentTimezonePresetName = "Before";
        WriteRegString("CurrentTimezonePresetName", "User1", "Before");
        const QStringList before = dump();
        PresetLabelWindow window;
        // Loading into user 2 writes under User2 only; the dump of User1, the global preset name
        // and the labels stay as they were.
        QVERIFY(LoadTimeZonePresets("Shared.tzp", 2));
        QCOMPARE(messages->texts(), QStringList());
        QCOMPARE(dump(), before);
        QCOMPARE(CurrentTimezonePresetName, QString("Before"));
        QCOMPARE(window.labels, QStringList());
        // Monday zone 2 must match value for value, with only the user key renamed.
        QCOMPARE(dump(ProductPath("User2\\Mon\\TimeZone2")),
                 dump(ProductPath("User1\\Mon\\TimeZone2")).replaceInStrings("User1", "User2"));
        QString name;
        ReadRegString("CurrentTimezonePresetName", "User2", name);
        QCOMPARE(name, QString("Shared"));
        // User 0 is refused.
        QVERIFY(!LoadTimeZonePresets("Shared.tzp", 0));
    }

    // A hand-written file: LF line ends, other letter case, days with a
    // count of 0 and no holidays clear them; money written with "," is
    // stored in this machine's form.
    void zeroCountsAndNoHolidaysClearThem() {
        writeTariff();
        // Saturday is given a stored zone count of 1, so the file's count of 0 is seen to clear
        // it.
        WriteRegInteger("NumberOfTimeZones", "User1\\Sat", 1);
        // Spaces around "=", lower-case keys and headers, a ";" comment line and bare LF line ends
        // all appear here; withDays("") appends a section for every day type.
        writeFile("Weekdays.tzp", "; weekdays only\n[mon]\nnumberoftimezones = 1\nSTARTTIME1=0\n"
                                  "EndTime1=0\nCost1=0,5\nconnectionfee1 = 1\n"
                                  "ConnectionFeeType1=0\n[public holidays]\nNumberOfHolidays=0\n" +
                                      withDays(""));
        QVERIFY(LoadTimeZonePresets("Weekdays.tzp", CurrentUser));
        QCOMPARE(messages->texts(), QStringList());
        QCOMPARE(count("User1\\Mon", "NumberOfTimeZones"), 1);
        // fee starts as "x", so a value that was never read cannot pass as "1".
        QString cost, fee = "x";
        ReadRegString("Cost", "User1\\Mon\\TimeZone1", cost);
        ReadRegString("ConnectionFee", "User1\\Mon\\TimeZone1", fee);
        // With the default formats, the comma in "0,5" is stored as a point.
        QCOMPARE(cost, QString("0.5"));
        QCOMPARE(fee, QString("1"));
        QCOMPARE(count("User1\\Mon\\TimeZone1", "ConnectionFeeType"), 0);
        for (int day = 2; day <= 8; ++day)
            QCOMPARE(count("User1\\" + DayTypeNames[day], "NumberOfTimeZones"), 0);
        QCOMPARE(count("User1\\Holidays", "NumberOfHolidays"), 0);
        QCOMPARE(CurrentTimezonePresetName, QString("Weekdays"));
    }

    // A shipped preset with CR, LF or CRLF line ends loads the same; cut off
    // anywhere, it either loads whole or is refused: never a day's zones
    // silently dropped.
    void lineEndsAndCutFiles() {
        QFile shipped(":/seed/Flat Rate.tzp");
        // The resource has to be registered before the file is opened, not before the QFile is
        // built.
        Q_INIT_RESOURCE(core);
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        const QByteArray crlf = shipped.readAll();
        QVERIFY(crlf.contains("\r\n"));
        QStringList loaded[3];
        // The CRLF original, then the same text with CR alone and with LF alone.
        const QByteArray forms[3] = {crlf, QByteArray(crlf).replace("\r\n", "\r"),
                                     QByteArray(crlf).replace("\r\n", "\n")};
        for (int f = 0; f < 3; ++f) {
            writeFile("Form.tzp", forms[f]);
            QVERIFY2(LoadTimeZonePresets("Form.tzp", CurrentUser),
                     qPrintable(messages->texts().join('|')));
            loaded[f] = dump();
            // Each of the three forms must give Sunday its one zone.
            QCOMPARE(count("User1\\Sun", "NumberOfTimeZones"), 1);
        }
        QCOMPARE(loaded[1], loaded[0]);
        QCOMPARE(loaded[2], loaded[0]);

        // Cut anywhere short of its last line's end, it is refused and
        // changes nothing; never a day's zones or a zone's price dropped.
        DeleteRegKey("User1");
        writeFile("Cut.tzp", forms[0]);
        QVERIFY(LoadTimeZonePresets("Cut.tzp", CurrentUser));
        const QStringList whole = dump();
        // Only the CRLF and CR forms are cut.
        for (const QByteArray& form : {forms[0], forms[1]}) {
            // 18 is the length of "NumberOfHolidays=0", so lastLineEnd is the offset just past the
            // last line's text. A cut there, which lacks only the line end, still loads.
            const qsizetype lastLineEnd = form.lastIndexOf("NumberOfHolidays=0") + 18;
            for (qsizetype cut = 0; cut < form.size(); ++cut) {
                DeleteRegKey("User1");
                // Boxes are cleared on each round, so the count checks this cut alone.
                messages->boxes.clear();
                writeFile("Cut.tzp", form.left(cut));
                const bool loaded = LoadTimeZonePresets("Cut.tzp", CurrentUser);
                QVERIFY2(loaded == (cut >= lastLineEnd), qPrintable(QString::number(cut)));
                if (loaded) {
                    QCOMPARE(dump(), whole);
                } else {
                    // A refused cut gives exactly one message and, since the user was deleted
                    // first, leaves nothing stored.
                    QCOMPARE(messages->boxes.size(), 1);
                    QCOMPARE(dump(), QStringList());
                }
            }
        }
    }

    void theShippedPresetsLoad() {
        Q_INIT_RESOURCE(core);
        DataFolder::seed();
        // A folder with a preset's extension must not be listed.
        QDir().mkdir(AppDirectory + "Folder.tzp"); // no preset
        const QStringList names = ListTimeZonePresets();
        // After seeding, the list holds exactly three names, sorted.
        QCOMPARE(names, (QStringList{"Evening and Weekend", "Flat Rate", "Standard Rate"}));
        for (const QString& name : names) {
            QVERIFY2(LoadTimeZonePresets(name + ".tzp", CurrentUser), qPrintable(name));
            QCOMPARE(messages->texts(), QStringList());
            // Every minute of every day has a price.
            for (int day = 16; day <= 22; ++day)
                for (const QTime time : {QTime(0, 0), QTime(7, 59), QTime(8, 0), QTime(17, 59),
                                         QTime(18, 0), QTime(23, 59)})
                    QVERIFY(DetermineCurrentTimeZone(
                                QDateTime(QDate(2026, 3, day), time, QTimeZone::utc())) > 0);
        }
    }

    void aBadPresetChangesNothingAndSaysSo_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content"); // "<dir>": a folder; "<none>": no file
        QTest::addColumn<QString>("text");
        // Read failures and invalid contents open with different texts, and each message ends with
        // "\r" and the Unchanged sentence.
        const QString notRead = "The time-zone preset file \"%1\" could not be read: %2.\r";
        const QString invalid = "The file \"%1\" is not a valid time-zone preset file: %2.\r";
        const auto bad = [&](const char* row, const QString& name, const QByteArray& content,
                             const QString& reason) {
            QTest::newRow(row) << name << content << invalid.arg(name, reason) + Unchanged;
        };
        // The same, in a file that has every day section it does not name.
        const auto badDays = [&](const char* row, const QString& name, const QByteArray& content,
                                 const QString& reason) {
            bad(row, name, withDays(content), reason);
        };
        // Building blocks: a Monday with one zone, then its minutes, then its cost and fee, so
        // each row adds only the piece its error is about.
        const QByteArray mon = "[Mon]\r\nNumberOfTimeZones=1\r\n";
        const QByteArray zone = mon + "StartTime1=0\r\nEndTime1=0\r\n";
        const QByteArray priced = zone + "Cost1=0.05\r\nConnectionFee1=0\r\n";
        QTest::newRow("missing file")
            << "Gone.tzp" << QByteArray("<none>")
            << notRead.arg("Gone.tzp", "the file does not exist") + Unchanged;
        QTest::newRow("directory")
            << "Dir.tzp" << QByteArray("<dir>")
            << notRead.arg("Dir.tzp", "it is not a regular file") + Unchanged;
        // 4 MiB of padding after the 7-byte header puts the file at 4,194,311 bytes, just over the
        // limit.
        QTest::newRow("too large")
            << "Big.tzp" << QByteArray("[Mon]\r\n") + QByteArray(4 * 1024 * 1024, ';')
            << notRead.arg("Big.tzp", "the file is larger than 4 MB") + Unchanged;
        bad("empty", "Empty.tzp", "", "it has none of the time-zone sections");
        bad("other text", "Notes.tzp", "[Settings]\nColour=blue\n",
            "it has none of the time-zone sections");
        // The explicit length keeps the NUL bytes, which would otherwise end the string literal
        // early.
        bad("binary junk", "Junk.tzp",
            QByteArray("\x7f"
                       "ELF\x02\x01\x00\x00[Mon]",
                       13),
            "it is not a text file");
        // The messages give the limits: zone counts from 0 to 1440, minutes from 0 to 1439 and
        // holiday counts from 0 to 10000.
        badDays("absurd zone count", "Huge.tzp", "[Mon]\nNumberOfTimeZones=2000000000\n",
                "the value of \"NumberOfTimeZones\" in section [Mon] is outside 0 to 1440");
        badDays("negative zone count", "Neg.tzp", "[Sun]\nNumberOfTimeZones=-1\n",
                "the value of \"NumberOfTimeZones\" in section [Sun] is outside 0 to 1440");
        badDays("junk count", "Word.tzp", "[Tue]\nNumberOfTimeZones=two\n",
                "the value of \"NumberOfTimeZones\" in section [Tue] is not a whole number");
        badDays("junk minute", "Am.tzp", mon + "StartTime1=8am\r\nEndTime1=600\r\n",
                "the value of \"StartTime1\" in section [Mon] is not a whole number");
        badDays("minute 1440", "Late.tzp", mon + "StartTime1=0\r\nEndTime1=1440\r\n",
                "the value of \"EndTime1\" in section [Mon] is outside 0 to 1439");
        badDays("negative minute", "Early.tzp", mon + "StartTime1=-5\r\nEndTime1=10\r\n",
                "the value of \"StartTime1\" in section [Mon] is outside 0 to 1439");
        badDays("missing minute", "Half.tzp", mon + "StartTime1=5\r\n",
                "the value of \"EndTime1\" in section [Mon] is missing");
        badDays("junk fee type", "Fee.tzp", priced + "ConnectionFeeType1=x\r\n",
                "the value of \"ConnectionFeeType1\" in section [Mon] is not a whole number");
        badDays("absurd holiday count", "Hol.tzp", "[Public Holidays]\nNumberOfHolidays=10001\n",
                "the value of \"NumberOfHolidays\" in section [Public Holidays] is outside 0 to "
                "10000");
        // Without "]" no header is recognised, so the file has no sections. In the CR row below,
        // [Mon] is read and the cut [Tue] is reported as missing.
        bad("unclosed header", "Cut.tzp", "[Mon", "it has none of the time-zone sections");
        bad("CR lines, unclosed header", "Cr.tzp", "[Mon]\rNumberOfTimeZones=0\r[Tue",
            "it has no section [Tue]");
        // withDays adds every section except [Sun], and the replace then removes the [Sun] it was
        // given.
        bad("missing day section", "Seven.tzp", withDays("[Sun]\r\n").replace("[Sun]\r\n", ""),
            "it has no section [Sun]");
        badDays("missing count", "Nocount.tzp", "[Wed]\nStartTime1=0\n",
                "the value of \"NumberOfTimeZones\" in section [Wed] is missing");
        badDays("empty count", "Empty count.tzp", "[Fri]\nNumberOfTimeZones=\n",
                "the value of \"NumberOfTimeZones\" in section [Fri] is missing");
        badDays("cost no number", "Abc.tzp", zone + "Cost1=abc\r\nConnectionFee1=0\r\n",
                "the value of \"Cost1\" in section [Mon] is not a number");
        // A value with both "." and "," is refused rather than read as a grouped number.
        badDays("fee with both separators", "Grouped.tzp",
                zone + "Cost1=0.05\r\nConnectionFee1=1.000,50\r\nConnectionFeeType1=0\r\n",
                "the value of \"ConnectionFee1\" in section [Mon] is not a number");
        badDays("cost with a symbol", "Euro.tzp", zone + "Cost1=0,05 EUR\r\n",
                "the value of \"Cost1\" in section [Mon] is not a number");
        badDays("missing fee type", "Notype.tzp", priced,
                "the value of \"ConnectionFeeType1\" in section [Mon] is missing");
        bad("missing holiday section", "Noholidays.tzp", withDays(""),
            "it has no section [Public Holidays]");
        badDays("missing holiday", "Oneholiday.tzp",
                "[Public Holidays]\r\nNumberOfHolidays=2\r\nHoliday1=25/12/2026\r\n",
                "the value of \"Holiday2\" in section [Public Holidays] is missing");
        // The name check fails before any file is read, so this message has no Unchanged sentence.
        QTest::newRow("path outside the folder")
            << "../Outside.tzp" << QByteArray("[Mon]\nNumberOfTimeZones=0\n")
            << "The preset name \"../Outside\" cannot be used: a preset name may not contain "
               "\"/\", \"\\\" or \"..\".";
    }
    void aBadPresetChangesNothingAndSaysSo() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QString, text);
        // The tariff makes the store non-empty, so a partly applied load would show in the dump.
        writeTariff();
        const QStringList before = dump();
        if (content == "<dir>")
            QVERIFY(QDir().mkdir(AppDirectory + fileName));
        else if (content != "<none>")
            writeFile(fileName, content);
        PresetLabelWindow window;

        // Each bad file gives exactly one message, changes no stored value, keeps the preset name
        // and shows no label.
        QVERIFY(!LoadTimeZonePresets(fileName, CurrentUser));
        QCOMPARE(messages->texts(), QStringList{text});
        QCOMPARE(dump(), before);
        QCOMPARE(CurrentTimezonePresetName, QString("Before"));
        QCOMPARE(window.labels, QStringList());
    }

    void saveRefusesANameOutsideTheFolder() {
        writeTariff();
        // A name with ".." is refused with a message, and no file appears beside the home folder.
        QVERIFY(!SaveTimeZonePresets("../Away"));
        QCOMPARE(messages->texts(),
                 QStringList{"The preset name \"../Away\" cannot be used: a preset name may not "
                             "contain \"/\", \"\\\" or \"..\"."});
        QVERIFY(!QFile::exists(db->home().path() + "/../Away.tzp"));
        // An empty name returns false without a message box, so the count stays at 1.
        QVERIFY(!SaveTimeZonePresets("")); // nothing happens, the dialog stays open
        QCOMPARE(messages->boxes.size(), 1);
        QCOMPARE(CurrentTimezonePresetName, QString("Before"));
    }

    // A saved preset cut short at each point that could leave a tariff: it
    // is refused, the tariff stays and the user is told why.
    void aCutPresetChangesNothing_data() {
        QTest::addColumn<QByteArray>("cutAfter"); // the file up to and with this text
        QTest::addColumn<QString>("reason");
        const auto row = [](const char* name, const QByteArray& cutAfter, const QString& reason) {
            QTest::newRow(name) << cutAfter << reason;
        };
        const QString ph = "in section [Public Holiday] is missing";
        // Each row cuts the saved file just after the given text; the cut points run through the
        // public holiday zone and the holiday list at the file's end.
        row("after the last zone's end",
            "[Public Holiday]\r\nNumberOfTimeZones=1\r\n"
            "StartTime1=600\r\nEndTime1=600\r\n",
            "the value of \"Cost1\" " + ph);
        row("in the last zone's cost key", "EndTime1=600\r\nCo", "the value of \"Cost1\" " + ph);
        row("after the last zone's cost key",
            "EndTime1=600\r\nCost1=", "the value of \"Cost1\" " + ph);
        row("after the last zone's cost", "EndTime1=600\r\nCost1=0.0100\r\n",
            "the value of \"ConnectionFee1\" " + ph);
        row("in the last zone's fee type", "ConnectionFee1=0.0000\r\nConnectionFeeTy",
            "the value of \"ConnectionFeeType1\" " + ph);
        row("before the holidays", "ConnectionFeeType1=1\r\n",
            "it has no section [Public Holidays]");
        row("in the holidays' header", "ConnectionFeeType1=1\r\n[Public Holi",
            "it has no section [Public Holidays]");
        row("before the holiday count", "[Public Holidays]\r\n",
            "the value of \"NumberOfHolidays\" in section [Public Holidays] is missing");
        row("after the holiday count", "NumberOfHolidays=2\r\n",
            "the value of \"Holiday1\" in section [Public Holidays] is missing");
        row("after the first holiday", "Holiday1=25/12/2026\r\n",
            "the value of \"Holiday2\" in section [Public Holidays] is missing");
    }
    void aCutPresetChangesNothing() {
        QFETCH(QByteArray, cutAfter);
        QFETCH(QString, reason);
        writeTariff();
        QVERIFY(SaveTimeZonePresets("Whole"));
        const QByteArray whole = readFile("Whole.tzp");
        const qsizetype at = whole.indexOf(cutAfter);
        // The text must occur in the saved file, or the row would test nothing.
        QVERIFY(at >= 0);
        writeFile("Cut.tzp", whole.left(at + cutAfter.size()));
        // Sunday's count changes after the save, so the store differs from the file and a partial
        // load would show.
        WriteRegInteger("NumberOfTimeZones", "User1\\Sun", 3);
        const QStringList before = dump();

        QVERIFY(!LoadTimeZonePresets("Cut.tzp", CurrentUser));
        QCOMPARE(messages->texts(),
                 QStringList{"The file \"Cut.tzp\" is not a valid time-zone preset file: " +
                             reason + ".\r" + Unchanged});
        QCOMPARE(dump(), before);
        // The name is still the one set by the save, since the failed load does not replace it.
        QCOMPARE(CurrentTimezonePresetName, QString("Whole"));
    }

    // A preset carries its writer's decimal separator: loaded anywhere, it
    // prices the same, stored in this machine's form.
    void moneyReadsWithEitherSeparator_data() {
        QTest::addColumn<QString>("separator"); // this machine's
        QTest::addColumn<QString>("inFile");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("price");
        QTest::newRow("point here, point there") << "."
                                                 << "0.0550"
                                                 << "0.0550" << 0.055;
        QTest::newRow("point here, comma there") << "."
                                                 << "0,0550"
                                                 << "0.0550" << 0.055;
        QTest::newRow("comma here, point there") << ","
                                                 << "0.0550"
                                                 << "0,0550" << 0.055;
        QTest::newRow("comma here, comma there") << ","
                                                 << "0,0550"
                                                 << "0,0550" << 0.055;
        QTest::newRow("whole number") << ","
                                      << "12"
                                      << "12" << 12.0;
        // The exponent is kept, with only the decimal separator changed to this machine's.
        QTest::newRow("exponent") << ","
                                  << "1.5E-6"
                                  << "1,5E-6" << 1.5e-6;
    }
    void moneyReadsWithEitherSeparator() {
        QFETCH(QString, separator);
        QFETCH(QString, inFile);
        QFETCH(QString, stored);
        QFETCH(double, price);
        FormatSettings formats = FormatSettings::defaults();
        formats.DecimalSeparator = separator[0];
        // The thousand separator is set to the other character, so the two separators never
        // coincide.
        formats.ThousandSeparator = separator == "," ? '.' : ',';
        setFmt(formats);
        writeFile("Money.tzp",
                  withDays("[Sat]\r\nNumberOfTimeZones=1\r\nStartTime1=0\r\n"
                           "EndTime1=0\r\nCost1=" +
                           inFile.toLatin1() + "\r\nConnectionFee1=" + inFile.toLatin1() +
                           "\r\nConnectionFeeType1=1\r\n"
                           "[Public Holidays]\r\nNumberOfHolidays=0\r\n"));
        QVERIFY2(LoadTimeZonePresets("Money.tzp", CurrentUser),
                 qPrintable(messages->texts().join('|')));
        // Day type 6 is Saturday, the only day with a zone in this file.
        const ZoneTariff tariff = ReadZoneTariff(6, 1);
        QCOMPARE(tariff.Cost, stored);
        QCOMPARE(tariff.Fee, stored);
        // Whatever separator is stored, the text converts back to the same number.
        QCOMPARE(SafeStrToFloat(tariff.Cost), price);
    }

    // Holidays written in another date form never match a day here: they
    // are left out, and the user is told how many.
    void holidaysInAnotherFormAreLeftOut_data() {
        QTest::addColumn<QByteArray>("holidays");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QString>("told");
        QTest::newRow("all dates here")
            << QByteArray("NumberOfHolidays=2\r\nHoliday1=25/12/2026\r\nHoliday2=01/01/2027\r\n")
            << QStringList{"25/12/2026", "01/01/2027"} << QString();
        // The default short date form reads day first, and "12/25/2026" has no month 25, so it is
        // left out.
        QTest::newRow("one in another form")
            << QByteArray("NumberOfHolidays=2\r\nHoliday1=12/25/2026\r\nHoliday2=01/01/2027\r\n")
            << QStringList{"01/01/2027"}
            << "1 public holiday in the time-zone preset \"Dates\" is not a date in this "
               "computer's date format and has been left out.";
        // The empty Holiday2 is one of the three left out, and the kept holiday is renumbered as
        // Holiday1.
        QTest::newRow("three in other forms")
            << QByteArray("NumberOfHolidays=4\r\nHoliday1=25.12.2026\r\nHoliday2=\r\n"
                          "Holiday3=1/1/2027\r\nHoliday4=26/12/2026\r\n")
            << QStringList{"26/12/2026"}
            << "3 public holidays in the time-zone preset \"Dates\" are not dates in this "
               "computer's date format and have been left out.";
    }
    void holidaysInAnotherFormAreLeftOut() {
        QFETCH(QByteArray, holidays);
        QFETCH(QStringList, kept);
        QFETCH(QString, told);
        writeFile("Dates.tzp", withDays("[Public Holidays]\r\n" + holidays));
        QVERIFY(LoadTimeZonePresets("Dates.tzp", CurrentUser));
        // No message appears when nothing is left out; otherwise there is exactly one, worded for
        // one holiday or for several.
        QCOMPARE(messages->texts(), told.isEmpty() ? QStringList() : QStringList{told});
        QCOMPARE(count("User1\\Holidays", "NumberOfHolidays"), int(kept.size()));
        for (int i = 1; i <= kept.size(); ++i) {
            QString holiday;
            ReadRegString("Holiday" + QString::number(i), "User1\\Holidays", holiday);
            QCOMPARE(holiday, kept[i - 1]);
        }
    }

    // The save writes the zones that are stored: a count above them, or a
    // counted zone without its minutes, never becomes a free whole-day zone.
    void theSaveWritesOnlyStoredZones() {
        writeTariff();
        // Counts above what is stored: the Public Holiday type counts 3 but holds one zone, and
        // the holidays count 5 but hold two.
        WriteRegInteger("NumberOfTimeZones", "User1\\Public Holiday", 3);
        WriteRegInteger("NumberOfTimeZones", "User1\\Sat", 3);
        WriteRegInteger("NumberOfHolidays", "User1\\Holidays", 5);
        writeZone(6, 1, 0, 100, "0.1", "0", 0);
        // Saturday zone 2 has a cost but no minutes, so zones 1 and 3 are saved as zones 1 and 2.
        WriteRegString("Cost", "User1\\Sat\\TimeZone2", "0.2"); // no minutes: no zone
        writeZone(6, 3, 200, 300, "0.3", "0", 0);
        QVERIFY(SaveTimeZonePresets("Counted"));
        const QByteArray file = readFile("Counted.tzp");
        QVERIFY(file.contains("[Public Holiday]\r\nNumberOfTimeZones=1\r\n"));
        QVERIFY(file.contains("[Sat]\r\nNumberOfTimeZones=2\r\nStartTime1=0\r\nEndTime1=100\r\n"
                              "Cost1=0.1\r\nConnectionFee1=0\r\nConnectionFeeType1=0\r\n"
                              "StartTime2=200\r\nEndTime2=300\r\nCost2=0.3\r\n"));
        QVERIFY(file.endsWith("NumberOfHolidays=2\r\nHoliday1=25/12/2026\r\n"
                              "Holiday2=01/01/2027\r\n"));
        DeleteRegKey("User1");
        QVERIFY(LoadTimeZonePresets("Counted.tzp", CurrentUser));
        QCOMPARE(count("User1\\Public Holiday", "NumberOfTimeZones"), 1);
        QCOMPARE(count("User1\\Sat", "NumberOfTimeZones"), 2);
        // The store key is "Start Time", while the file uses "StartTime1"; -1 shows that no second
        // zone was made.
        QCOMPARE(count("User1\\Public Holiday\\TimeZone2", "Start Time"), -1);
    }

    // The most zones a day may hold, on every day type: saved and loaded
    // back whole (the file is over 1 MB).
    void theLargestTariffSavesAndLoads() {
        {
            // The transaction groups the thousands of writes and is committed before the save
            // reads them.
            RegistryStore::Transaction transaction(db->store());
            for (int day = 1; day <= PublicHoliday; ++day) {
                WriteTimeZoneCount(1, day, MaxZonesPerDay);
                for (int i = 1; i <= MaxZonesPerDay; ++i)
                    writeZone(day, i, i - 1, i - 1, "0.0125", "0.0300", 1);
            }
            transaction.commit();
        }
        QVERIFY(SaveTimeZonePresets("Every Minute"));
        QCOMPARE(messages->texts(), QStringList());
        QVERIFY(QFileInfo(AppDirectory + "Every Minute.tzp").size() > 1024 * 1024);
        QStringList expected = dump();
        // The file does not carry the login name, and the load adds a holiday count of 0, so the
        // expected dump drops the one line and adds the other.
        expected.removeOne(ProductPath("User1") + "|Login Name=ann");
        expected << ProductPath("User1\\Holidays") + "|NumberOfHolidays=0";
        expected.sort();
        DeleteRegKey("User1");
        QVERIFY(LoadTimeZonePresets("Every Minute.tzp", CurrentUser));
        QCOMPARE(messages->texts(), QStringList());
        QStringList loaded = dump();
        loaded.sort();
        QCOMPARE(loaded, expected);
    }

    // The save keeps to the size the loader reads: a tariff whose file
    // would be larger is not saved, and the user is told.
    void aPresetTooLargeToLoadIsNotSaved() {
        // A cost of "0." followed by 60000 ones is 60002 characters. Seventy of them alone come to
        // 4,200,140 bytes, past the 4,194,304 of 4 MB.
        const QString cost = "0." + QString(60000, '1');
        {
            RegistryStore::Transaction transaction(db->store());
            WriteTimeZoneCount(1, 1, 70);
            for (int i = 1; i <= 70; ++i)
                writeZone(1, i, i, i, cost, "0", 0);
            transaction.commit();
        }
        QVERIFY(!SaveTimeZonePresets("Huge"));
        QCOMPARE(messages->texts(),
                 QStringList{"The time-zone preset file \"Huge.tzp\" could not be written: it "
                             "would be larger than 4 MB.\rThe preset has not been saved."});
        // Nothing is written when the size check fails, and the name stays "Before".
        QVERIFY(!QFile::exists(AppDirectory + "Huge.tzp"));
        QCOMPARE(CurrentTimezonePresetName, QString("Before"));
    }

    // One rule for preset file names, in the list, the load, the removal
    // and the save: ".tzp" in any case; hidden names are no presets.
    void presetFileNames_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("listed"); // empty: not a preset
        QTest::newRow("lower case") << "Tele.tzp"
                                    << "Tele";
        QTest::newRow("upper case") << "Tele.TZP"
                                    << "Tele";
        QTest::newRow("mixed case") << "Tele Co.Tzp"
                                    << "Tele Co";
        QTest::newRow("star") << "*.TZP"
                              << "*";
        QTest::newRow("hidden") << ".Tele.tzp"
                                << "";
        // ".tzp" alone is a hidden name with nothing before the extension.
        QTest::newRow("extension only") << ".tzp"
                                        << "";
        QTest::newRow("other extension") << "Tele.tzp.bak"
                                         << "";
    }
    void presetFileNames() {
        QFETCH(QString, file);
        QFETCH(QString, listed);
        writeFile(file, withDays("[Public Holidays]\r\nNumberOfHolidays=0\r\n"));
        QCOMPARE(ListTimeZonePresets(), listed.isEmpty() ? QStringList() : QStringList{listed});
        if (listed.isEmpty())
            return;
        // The load finds the file even though the name is given with ".tzp" in lower case.
        QVERIFY(LoadTimeZonePresets(listed + ".tzp", CurrentUser));
        QCOMPARE(CurrentTimezonePresetName, listed);
        // Saved again under its name, the same file is updated.
        QVERIFY(SaveTimeZonePresets(listed));
        // QDir name filters ignore case by default, so this shows that only the original file
        // remains and no lower-case copy was made.
        QCOMPARE(QDir(AppDirectory).entryList({"*.tzp"}, QDir::Files), QStringList{file});
        QVERIFY(DeleteTimeZonePreset(listed));
        QCOMPARE(messages->texts(), QStringList());
        // The delete removes the file under its own extension case.
        QVERIFY(!QFile::exists(AppDirectory + file));
    }

    void aHiddenNameIsRefused() {
        writeTariff();
        // Both names are refused by save, delete and load, each time with its own message box.
        for (const QString name : {".Tele", ".."}) {
            messages->boxes.clear();
            QVERIFY(!SaveTimeZonePresets(name));
            QVERIFY(!DeleteTimeZonePreset(name));
            QVERIFY(!LoadTimeZonePresets(name + ".tzp", CurrentUser));
            QCOMPARE(messages->boxes.size(), 3);
        }
        // The boxes left are those of the last name, "..", and the first of them gives the path
        // rule.
        QCOMPARE(messages->texts()[0], "The preset name \"..\" cannot be used: a preset name may "
                                       "not contain \"/\", \"\\\" or \"..\".");
        messages->boxes.clear();
        // ".Tele" on its own gives the hidden-name message instead.
        QVERIFY(!SaveTimeZonePresets(".Tele"));
        QCOMPARE(messages->texts(),
                 QStringList{"The preset name \".Tele\" cannot be used: a preset "
                             "name may not start with \".\"."});
        // No hidden preset file is left behind.
        QCOMPARE(QDir(AppDirectory).entryList(QDir::Files | QDir::Hidden).filter(".tzp"),
                 QStringList());
        QCOMPARE(CurrentTimezonePresetName, QString("Before"));
    }

    // Only regular files are presets: links to devices are neither listed
    // nor loaded; a link to a preset file is one.
    void onlyRegularFilesArePresets() {
        writeFile("Real.tzp", withDays("[Public Holidays]\r\nNumberOfHolidays=0\r\n"));
        // Links to devices and a dangling link are not listed, while a link to a regular preset
        // file is listed under the link's name.
        QVERIFY(QFile::link("/dev/zero", AppDirectory + "Zero.tzp"));
        QVERIFY(QFile::link("/dev/urandom", AppDirectory + "Random.tzp"));
        QVERIFY(QFile::link(AppDirectory + "Real.tzp", AppDirectory + "Linked.tzp"));
        QVERIFY(QFile::link(AppDirectory + "Gone", AppDirectory + "Dangling.tzp"));
        QCOMPARE(ListTimeZonePresets(), (QStringList{"Linked", "Real"}));
        // Loading a device link is refused with the not-a-regular-file message.
        QVERIFY(!LoadTimeZonePresets("Zero.tzp", CurrentUser));
        QCOMPARE(messages->texts(),
                 QStringList{"The time-zone preset file \"Zero.tzp\" could not be read: it is not "
                             "a regular file.\r" +
                             Unchanged});
        QVERIFY(LoadTimeZonePresets("Linked.tzp", CurrentUser));
    }
};

WENDREL_TEST_GUILESS_MAIN(TestPresets)
#include "tst_presets.moc"
