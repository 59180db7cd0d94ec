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
    QStringList labels;
    PresetLabelWindow() { setAccountWindowView(this); }
    ~PresetLabelWindow() override { setAccountWindowView(nullptr); }
    PhoneChargesPageView* PhoneChargesPage() override { return this; }
    void SetTimezonePresetLabel(const QString& name) override { labels << name; }
};

const QString Unchanged = "Your time-zones have not been changed.";

// The text with an empty section, count 0, added for each day type it lacks.
QByteArray withDays(const QByteArray& text) {
    QByteArray result = text;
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
    std::unique_ptr<TempStore> db;
    std::unique_ptr<RecordingMessages> messages;
    std::unique_ptr<FakeClock> clock;

    void writeFile(const QString& name, const QByteArray& content) {
        QFile file(AppDirectory + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray readFile(const QString& name) {
        QFile file(AppDirectory + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    static void writeZone(int day, int i, int start, int end, const QString& cost,
                          const QString& fee, int feeType) {
        WriteTimeZone(1, day, i, {start, end, cost, fee, feeType});
    }
    // Everything stored below "User1", one line per value.
    QStringList dump(const QString& path = ProductPath("User1")) {
        QStringList lines;
        for (const RegValue& v : db->store().values(path))
            lines << path + '|' + v.name + '=' +
                         (v.type == RegType::Dword ? QString::number(v.dword) : v.text);
        for (const QString& key : db->store().subKeys(path))
            lines << dump(path + '\\' + key);
        return lines;
    }
    int count(const QString& subKey, const QString& name) {
        int value = -1;
        ReadRegInteger(name, subKey, value);
        return value;
    }
    // A tariff of some substance: two Monday zones, one on public holidays,
    // two holidays.
    void writeTariff() {
        WriteRegInteger("NumberOfTimeZones", "User1\\Mon", 2);
        writeZone(1, 1, 480, 1079, "0.0400", "0.0500", 0);
        writeZone(1, 2, 1080, 479, "0,015", "", 3);
        WriteRegInteger("NumberOfTimeZones", "User1\\Public Holiday", 1);
        writeZone(8, 1, 600, 600, "0.0100", "0.0000", 1);
        WriteRegInteger("NumberOfHolidays", "User1\\Holidays", 2);
        WriteRegString("Holiday1", "User1\\Holidays", "25/12/2026");
        WriteRegString("Holiday2", "User1\\Holidays", "01/01/2027");
    }

private slots:
    void init() {
        db = std::make_unique<TempStore>();
        messages = std::make_unique<RecordingMessages>();
        clock = std::make_unique<FakeClock>();
        setFmt(FormatSettings::defaults());
        AppDirectory = db->home().path() + '/';
        CurrentUser = 1;
        CurrentTimezonePresetName = "Before";
        WriteRegString("Login Name", "User1", "ann");
    }
    void cleanup() {
        clock.reset();
        messages.reset();
        db.reset();
        CurrentUser = 0;
    }

    void aSavedTariffLoadsBackUnchanged() {
        writeTariff();
        QVERIFY(SaveTimeZonePresets("My Tariff"));
        QCOMPARE(CurrentTimezonePresetName, QString("My Tariff"));
        const QByteArray file = readFile("My Tariff.tzp");
        QVERIFY(
            file.startsWith("[Mon]\r\nNumberOfTimeZones=2\r\nStartTime1=480\r\nEndTime1=1079\r\n"
                            "Cost1=0.0400\r\nConnectionFee1=0.0500\r\nConnectionFeeType1=0\r\n"
                            "StartTime2=1080\r\nEndTime2=479\r\nCost2=0,015\r\n"
                            "ConnectionFee2=\r\nConnectionFeeType2=3\r\n[Tue]\r\n"
                            "NumberOfTimeZones=0\r\n"));
        QVERIFY(file.endsWith("[Public Holidays]\r\nNumberOfHolidays=2\r\nHoliday1=25/12/2026\r\n"
                              "Holiday2=01/01/2027\r\n"));
        // Loading gives every day type a count, 0 where it had no key.
        QStringList expected = dump();
        for (int day = 2; day <= 7; ++day)
            expected << ProductPath("User1\\" + DayTypeNames[day]) + "|NumberOfTimeZones=0";
        expected.sort();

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
        QVERIFY(LoadTimeZonePresets("Shared.tzp", 2));
        QCOMPARE(messages->texts(), QStringList());
        QCOMPARE(dump(), before);
        QCOMPARE(CurrentTimezonePresetName, QString("Before"));
        QCOMPARE(window.labels, QStringList());
        QCOMPARE(dump(ProductPath("User2\\Mon\\TimeZone2")),
                 dump(ProductPath("User1\\Mon\\TimeZone2")).replaceInStrings("User1", "User2"));
        QString name;
        ReadRegString("CurrentTimezonePresetName", "User2", name);
        QCOMPARE(name, QString("Shared"));
        QVERIFY(!LoadTimeZonePresets("Shared.tzp", 0));
    }

    // A hand-written file: LF line ends, other letter case, days with a
    // count of 0, no holiday section, money that is no number kept as its
    // text.
    void zeroCountsAndMissingHolidaysClearThem() {
        writeTariff();
        WriteRegInteger("NumberOfTimeZones", "User1\\Sat", 1);
        writeFile("Weekdays.tzp", "; weekdays only\n[mon]\nnumberoftimezones = 1\nSTARTTIME1=0\n"
                                  "EndTime1=0\nCost1=abc\n" +
                                      withDays(""));
        QVERIFY(LoadTimeZonePresets("Weekdays.tzp", CurrentUser));
        QCOMPARE(messages->texts(), QStringList());
        QCOMPARE(count("User1\\Mon", "NumberOfTimeZones"), 1);
        QString cost, fee = "x";
        ReadRegString("Cost", "User1\\Mon\\TimeZone1", cost);
        ReadRegString("ConnectionFee", "User1\\Mon\\TimeZone1", fee);
        QCOMPARE(cost, QString("abc"));
        QCOMPARE(fee, QString());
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
        Q_INIT_RESOURCE(core);
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        const QByteArray crlf = shipped.readAll();
        QVERIFY(crlf.contains("\r\n"));
        QStringList loaded[3];
        const QByteArray forms[3] = {crlf, QByteArray(crlf).replace("\r\n", "\r"),
                                     QByteArray(crlf).replace("\r\n", "\n")};
        for (int f = 0; f < 3; ++f) {
            writeFile("Form.tzp", forms[f]);
            QVERIFY2(LoadTimeZonePresets("Form.tzp", CurrentUser),
                     qPrintable(messages->texts().join('|')));
            loaded[f] = dump();
            QCOMPARE(count("User1\\Sun", "NumberOfTimeZones"), 1);
        }
        QCOMPARE(loaded[1], loaded[0]);
        QCOMPARE(loaded[2], loaded[0]);

        int accepted = 0;
        for (const QByteArray& form : {forms[0], forms[1]}) {
            for (qsizetype cut = 0; cut < form.size(); ++cut) {
                DeleteRegKey("User1");
                messages->boxes.clear();
                writeFile("Cut.tzp", form.left(cut));
                if (!LoadTimeZonePresets("Cut.tzp", CurrentUser)) {
                    QCOMPARE(messages->boxes.size(), 1);
                    QCOMPARE(count("User1\\Mon", "NumberOfTimeZones"), -1);
                    continue;
                }
                ++accepted;
                for (int day = 1; day <= 8; ++day) {
                    const QString zone = "User1\\" + DayTypeNames[day] + "\\TimeZone1";
                    QCOMPARE(count("User1\\" + DayTypeNames[day], "NumberOfTimeZones"), 1);
                    QCOMPARE(count(zone, "Start Time"), 0);
                    QCOMPARE(count(zone, "End Time"), 0);
                }
            }
        }
        // Only cuts within the last day's last zone or the holiday section.
        QVERIFY2(accepted > 0 && accepted < 200, qPrintable(QString::number(accepted)));
    }

    void theShippedPresetsLoad() {
        Q_INIT_RESOURCE(core);
        DataFolder::seed();
        QDir().mkdir(AppDirectory + "Folder.tzp"); // no preset
        const QStringList names = ListTimeZonePresets();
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
        const QByteArray mon = "[Mon]\r\nNumberOfTimeZones=1\r\n";
        QTest::newRow("missing file")
            << "Gone.tzp" << QByteArray("<none>")
            << notRead.arg("Gone.tzp", "the file does not exist") + Unchanged;
        QTest::newRow("directory")
            << "Dir.tzp" << QByteArray("<dir>")
            << notRead.arg("Dir.tzp", "it is not a regular file") + Unchanged;
        QTest::newRow("too large")
            << "Big.tzp" << QByteArray("[Mon]\r\n") + QByteArray(1024 * 1024, ';')
            << notRead.arg("Big.tzp", "the file is larger than 1 MB") + Unchanged;
        bad("empty", "Empty.tzp", "", "it has none of the time-zone sections");
        bad("other text", "Notes.tzp", "[Settings]\nColour=blue\n",
            "it has none of the time-zone sections");
        bad("binary junk", "Junk.tzp",
            QByteArray("\x7f"
                       "ELF\x02\x01\x00\x00[Mon]",
                       13),
            "it is not a text file");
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
        badDays("junk fee type", "Fee.tzp",
                mon + "StartTime1=0\r\nEndTime1=0\r\nConnectionFeeType1=x\r\n",
                "the value of \"ConnectionFeeType1\" in section [Mon] is not a whole number");
        badDays("absurd holiday count", "Hol.tzp", "[Public Holidays]\nNumberOfHolidays=10001\n",
                "the value of \"NumberOfHolidays\" in section [Public Holidays] is outside 0 to "
                "10000");
        bad("unclosed header", "Cut.tzp", "[Mon", "it has none of the time-zone sections");
        bad("CR lines, unclosed header", "Cr.tzp", "[Mon]\rNumberOfTimeZones=0\r[Tue",
            "it has no section [Tue]");
        bad("missing day section", "Seven.tzp", withDays("[Sun]\r\n").replace("[Sun]\r\n", ""),
            "it has no section [Sun]");
        badDays("missing count", "Nocount.tzp", "[Wed]\nStartTime1=0\n",
                "the value of \"NumberOfTimeZones\" in section [Wed] is missing");
        badDays("empty count", "Empty count.tzp", "[Fri]\nNumberOfTimeZones=\n",
                "the value of \"NumberOfTimeZones\" in section [Fri] is missing");
        QTest::newRow("path outside the folder")
            << "../Outside.tzp" << QByteArray("[Mon]\nNumberOfTimeZones=0\n")
            << "The preset name \"../Outside.tzp\" cannot be used: a preset name may not contain "
               "\"/\", \"\\\" or \"..\".";
    }
    void aBadPresetChangesNothingAndSaysSo() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QString, text);
        writeTariff();
        const QStringList before = dump();
        if (content == "<dir>")
            QVERIFY(QDir().mkdir(AppDirectory + fileName));
        else if (content != "<none>")
            writeFile(fileName, content);
        PresetLabelWindow window;

        QVERIFY(!LoadTimeZonePresets(fileName, CurrentUser));
        QCOMPARE(messages->texts(), QStringList{text});
        QCOMPARE(dump(), before);
        QCOMPARE(CurrentTimezonePresetName, QString("Before"));
        QCOMPARE(window.labels, QStringList());
    }

    void saveRefusesANameOutsideTheFolder() {
        writeTariff();
        QVERIFY(!SaveTimeZonePresets("../Away"));
        QCOMPARE(messages->texts(),
                 QStringList{"The preset name \"../Away\" cannot be used: a preset name may not "
                             "contain \"/\", \"\\\" or \"..\"."});
        QVERIFY(!QFile::exists(db->home().path() + "/../Away.tzp"));
        QVERIFY(!SaveTimeZonePresets("")); // nothing happens, the dialog stays open
        QCOMPARE(messages->boxes.size(), 1);
        QCOMPARE(CurrentTimezonePresetName, QString("Before"));
    }
};

QTEST_GUILESS_MAIN(TestPresets)
#include "tst_presets.moc"
