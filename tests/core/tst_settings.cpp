/*
 * Tests how the program's global settings are read from and written to a throwaway store: the
 * defaults left by an empty database, a full save and load, the order values are stored in, the
 * currency override, bounds on stored numbers, and empty texts falling back. Before each test,
 * init builds a fresh CoreState and TempStore and points AppDirectory at the store's home. Most
 * tests write raw values with the WriteReg helpers, call ReadSettingsFromDatabase, and then
 * inspect the globals or Fmt().CurrencyString. The rest call WriteSettingsToDatabase and inspect
 * the store directly.
 */
#include "CoreState.h"
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "platform/Locale.h"

#include <QtTest>

class TestSettings : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    // Owns the temporary store that the Reg helpers and ReadSettingsFromDatabase work on during
    // one test.
    std::unique_ptr<TempStore> db;

    // Counts the values stored under one key of the product path, for example 55 under Properties
    // after a full write.
    int count(const QString& key) { return db->store().values(ProductPath(key)).size(); }

private slots:
    // CoreState is built before the store, and cleanup tears them down in the reverse order.
    void init() {
        core.emplace();
        db = std::make_unique<TempStore>();
        // The trailing slash lets sound defaults be formed as AppDirectory followed by a bare file
        // name.
        AppDirectory = db->home().path() + '/';
        // The currency in force when no override applies; the currency tests expect "£" back
        // whenever the override is off.
        OriginalCurrencyString = QString::fromUtf8("£");
    }
    // The store is dropped before the core state, the reverse of init.
    void cleanup() {
        db.reset();
        core.reset();
    }

    // The whole settings table: each setting's value after reading an empty
    // database. The window position is start-up's, kept as assigned.
    void anEmptyDatabaseLeavesTheDefaults_data() {
        // The expected value is a QVariant so that ints, bools and strings share one column; the
        // test compares them as text.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("expected");
        const QList<std::pair<const char*, QVariant>> table = {
            {"NumberOfUsers", 0},
            {"PreviousUser", 0},
            {"DeletePrompt", true},
            {"ShowGridLines", true},
            {"LoadAtStartUp", true},
            {"SeperateDays", true},
            {"DisplayBillWindow", true},
            {"UseStandardToolbar", false},
            {"ShowSplashForm", true},
            {"AutoWebUpdate", true},
            {"PromptOnExit", true},
            {"OverrideCurrency", false},
            {"OverrideCurrencyString", QString()},
            {"DisconnectOnExit", false},
            {"AllowToBeExited", true},
            {"DisableDialUp", false},
            {"AdminSettingsLockOut", true},
            {"AlwaysPromptPassword", false},
            {"DontBackupDatabase", false},
            {"CheckClockTamper", false},
            {"ShowTaskBarWindow", true},
            {"TaskBarWindowX", 330},
            {"TaskBarWindowY", 0},
            {"AutoLogonLastUser", true},
            {"ModemDetectionType", 1},
            {"AutoOpenSession", true},
            {"ProgramRunOnFullConnect", true},
            {"ShowCostsBeforeTime", false},
            {"ShowFloatingWindow", true},
            {"ModemCorrectionFactor", 10},
            {"SessionChargesStartTimeZone", true},
            {"ShowMonitorSessionCost", true},
            {"ShowMonitorSessionTime", true},
            {"ShowMonitorDailyCost", true},
            {"ShowMonitorAccountCost", true},
            {"ShowMonitorReceived", false},
            {"ShowMonitorTransmitted", false},
            {"SessionMonitorFontSize", 8},
            {"SessionMonitorFontBold", false},
            {"AutoClockCorrect", true},
            {"NTPClockServer", PresetTimeServers.first()},
            {"PlaySoundOnConnect", true},
            {"PlaySoundOnDisconnect", true},
            {"ConnectionSound", "Ringin.wav"},     // in the data folder
            {"DisconnectionSound", "Ringout.wav"}, // in the data folder
            {"AutoHangupConnection", false},
            {"HangupMinimumBytes", 1000},
            {"HangupTime", 30},
            {"StartGraphColor", 0xFFFF80},
            {"FinishGraphColor", 0xFFFFFF},
            {"GraphSeriesColor", 0xC8FFB5},
            {"DisplayGraphAs3D", true},
            {"ShowValueMarkers", false},
            {"AnimatedZoom", false},
            {"FillGraphBackground", true},
            {"ShowTipForm", true},
        };
        // Guards the table size: 54 Properties settings plus the two General counts. A setting
        // added here without updating the count fails this check.
        QCOMPARE(table.size(), 56);
        // Each row is named after its setting, so a failure names the setting at fault.
        for (const auto& [name, expected] : table)
            QTest::newRow(name) << QString(name) << expected;
    }
    void anEmptyDatabaseLeavesTheDefaults() {
        QFETCH(QString, name);
        QFETCH(QVariant, expected);
        // The window position is assigned before reading because an empty database keeps whatever
        // start-up set; the expected 330 and 0 are those assigned values.
        TaskBarWindowX = 330;
        TaskBarWindowY = 0;
        ReadSettingsFromDatabase();
        // Sound defaults are read back as AppDirectory plus the file name, so "Ringin.wav" becomes
        // the temporary home path with "/Ringin.wav" appended.
        if (name.endsWith("Sound"))
            expected = AppDirectory + expected.toString();
        // Built after the read, so each entry holds the value the read left in its global.
        const QMap<QString, QVariant> read = {
            {"NumberOfUsers", NumberOfUsers},
            {"PreviousUser", PreviousUser},
            {"DeletePrompt", DeletePrompt},
            {"ShowGridLines", ShowGridLines},
            {"LoadAtStartUp", LoadAtStartUp},
            {"SeperateDays", SeperateDays},
            {"DisplayBillWindow", DisplayBillWindow},
            {"UseStandardToolbar", UseStandardToolbar},
            {"ShowSplashForm", ShowSplashFormSetting},
            {"AutoWebUpdate", AutoWebUpdate},
            {"PromptOnExit", PromptOnExit},
            {"OverrideCurrency", OverrideCurrency},
            {"OverrideCurrencyString", OverrideCurrencyString},
            {"DisconnectOnExit", DisconnectOnExit},
            {"AllowToBeExited", AllowToBeExited},
            {"DisableDialUp", DisableDialUp},
            {"AdminSettingsLockOut", AdminSettingsLockOut},
            {"AlwaysPromptPassword", AlwaysPromptPassword},
            {"DontBackupDatabase", DontBackupDatabase},
            {"CheckClockTamper", CheckClockTamper},
            {"ShowTaskBarWindow", ShowTaskBarWindow},
            {"TaskBarWindowX", TaskBarWindowX},
            {"TaskBarWindowY", TaskBarWindowY},
            {"AutoLogonLastUser", AutoLogonLastUser},
            {"ModemDetectionType", ModemDetectionType},
            {"AutoOpenSession", AutoOpenSession},
            {"ProgramRunOnFullConnect", ProgramRunOnFullConnect},
            {"ShowCostsBeforeTime", ShowCostsBeforeTime},
            {"ShowFloatingWindow", ShowFloatingWindow},
            {"ModemCorrectionFactor", ModemCorrectionFactor},
            {"SessionChargesStartTimeZone", SessionChargesStartTimeZone},
            {"ShowMonitorSessionCost", ShowMonitorSessionCost},
            {"ShowMonitorSessionTime", ShowMonitorSessionTime},
            {"ShowMonitorDailyCost", ShowMonitorDailyCost},
            {"ShowMonitorAccountCost", ShowMonitorAccountCost},
            {"ShowMonitorReceived", ShowMonitorReceived},
            {"ShowMonitorTransmitted", ShowMonitorTransmitted},
            {"SessionMonitorFontSize", SessionMonitorFontSize},
            {"SessionMonitorFontBold", SessionMonitorFontBold},
            {"AutoClockCorrect", AutoClockCorrect},
            {"NTPClockServer", NTPClockServer},
            {"PlaySoundOnConnect", PlaySoundOnConnect},
            {"PlaySoundOnDisconnect", PlaySoundOnDisconnect},
            {"ConnectionSound", ConnectionSound},
            {"DisconnectionSound", DisconnectionSound},
            {"AutoHangupConnection", AutoHangupConnection},
            {"HangupMinimumBytes", HangupMinimumBytes},
            {"HangupTime", HangupTime},
            {"StartGraphColor", StartGraphColor},
            {"FinishGraphColor", FinishGraphColor},
            {"GraphSeriesColor", GraphSeriesColor},
            {"DisplayGraphAs3D", DisplayGraphAs3D},
            {"ShowValueMarkers", ShowValueMarkers},
            {"AnimatedZoom", AnimatedZoom},
            {"FillGraphBackground", FillGraphBackground},
            {"ShowTipForm", ShowTipForm},
        };
        // Fails with the setting's name when a table row has no matching global in this map.
        QVERIFY2(read.contains(name), qPrintable(name));
        // Compared as text so ints, bools and colours compare alike; for example, 0xFFFF80 and the
        // read colour both become "16777088".
        QCOMPARE(read.value(name).toString(), expected.toString());
    }

    void readingAnEmptyDatabaseWritesNothing() {
        // Reading must not create anything: the currency stays at the original "£" and no
        // Properties key appears in the store.
        ReadSettingsFromDatabase();
        QCOMPARE(Fmt().CurrencyString, QString::fromUtf8("£"));
        QVERIFY(!db->store().keyExists(ProductPath("Properties")));
    }

    // Every setting survives a save and a load: flip each from its default,
    // save, put the defaults back, load, and find the flipped values.
    void everySettingSurvivesASaveAndLoad() {
        // Each setting is given a value different from its default, so a setting that is not saved
        // or loaded shows up after the defaults are put back.
        DeletePrompt = ShowGridLines = LoadAtStartUp = SeperateDays = DisplayBillWindow = false;
        UseStandardToolbar = true;
        ShowSplashFormSetting = AutoWebUpdate = PromptOnExit = false;
        OverrideCurrency = true;
        OverrideCurrencyString = "EUR";
        DisconnectOnExit = true;
        AllowToBeExited = false;
        DisableDialUp = true;
        AdminSettingsLockOut = false;
        AlwaysPromptPassword = DontBackupDatabase = CheckClockTamper = true;
        ShowTaskBarWindow = false;
        TaskBarWindowX = -12;
        TaskBarWindowY = 700;
        AutoLogonLastUser = false;
        ModemDetectionType = 2;
        AutoOpenSession = ProgramRunOnFullConnect = false;
        ShowCostsBeforeTime = true;
        ShowFloatingWindow = false;
        ModemCorrectionFactor = 3;
        SessionChargesStartTimeZone = ShowMonitorSessionCost = ShowMonitorSessionTime = false;
        ShowMonitorDailyCost = ShowMonitorAccountCost = false;
        ShowMonitorReceived = ShowMonitorTransmitted = true;
        SessionMonitorFontSize = 14;
        SessionMonitorFontBold = true;
        AutoClockCorrect = false;
        NTPClockServer = "127.0.0.1";
        PlaySoundOnConnect = PlaySoundOnDisconnect = false;
        ConnectionSound = "/tmp/in.wav";
        DisconnectionSound = "/tmp/out.wav";
        AutoHangupConnection = true;
        HangupMinimumBytes = 5;
        HangupTime = 999;
        StartGraphColor = 1;
        FinishGraphColor = 2;
        GraphSeriesColor = 3;
        DisplayGraphAs3D = false;
        ShowValueMarkers = AnimatedZoom = true;
        FillGraphBackground = ShowTipForm = false;
        NumberOfUsers = 3;
        PreviousUser = 2;
        // Not a setting in the table, but it is written with them; the check at the end reads it
        // back directly.
        CurrentTimezonePresetName = "Cheap";

        // Writes 55 values under Properties (54 settings plus the preset name) and 2 under General
        // (NumberOfUsers and PreviousUser).
        WriteSettingsToDatabase();
        QCOMPARE(count("Properties"), 55);
        QCOMPARE(count("General"), 2);

        // NumberOfUsers is 3, and the read caps the count at the login names that exist, so three
        // are written; with fewer, the value read back would shrink.
        for (int n = 1; n <= 3; ++n) // the count is bounded by the users that exist
            WriteRegString("Login Name", QString("User%1").arg(n), QString("user%1").arg(n));
        // Resets the globals to their defaults, so only the read that follows can bring the
        // flipped values back.
        SetDefaultSettings();
        ReadSettingsFromDatabase();
        QVERIFY(!DeletePrompt && !ShowGridLines && !LoadAtStartUp && !SeperateDays);
        QVERIFY(!DisplayBillWindow && UseStandardToolbar && !ShowSplashFormSetting);
        QVERIFY(!AutoWebUpdate && !PromptOnExit && OverrideCurrency);
        QCOMPARE(OverrideCurrencyString, QString("EUR"));
        QVERIFY(DisconnectOnExit && !AllowToBeExited && DisableDialUp && !AdminSettingsLockOut);
        QVERIFY(AlwaysPromptPassword && DontBackupDatabase && CheckClockTamper);
        QVERIFY(!ShowTaskBarWindow);
        QCOMPARE(TaskBarWindowX, -12);
        QCOMPARE(TaskBarWindowY, 700);
        QVERIFY(!AutoLogonLastUser);
        QCOMPARE(ModemDetectionType, 2);
        QVERIFY(!AutoOpenSession && !ProgramRunOnFullConnect && ShowCostsBeforeTime);
        QVERIFY(!ShowFloatingWindow);
        QCOMPARE(ModemCorrectionFactor, 3);
        QVERIFY(!SessionChargesStartTimeZone && !ShowMonitorSessionCost);
        QVERIFY(!ShowMonitorSessionTime && !ShowMonitorDailyCost && !ShowMonitorAccountCost);
        QVERIFY(ShowMonitorReceived && ShowMonitorTransmitted);
        QCOMPARE(SessionMonitorFontSize, 14);
        QVERIFY(SessionMonitorFontBold && !AutoClockCorrect);
        QCOMPARE(NTPClockServer, QString("127.0.0.1"));
        QVERIFY(!PlaySoundOnConnect && !PlaySoundOnDisconnect);
        QCOMPARE(ConnectionSound, QString("/tmp/in.wav"));
        QCOMPARE(DisconnectionSound, QString("/tmp/out.wav"));
        QVERIFY(AutoHangupConnection);
        QCOMPARE(HangupMinimumBytes, 5);
        QCOMPARE(HangupTime, 999);
        QCOMPARE(StartGraphColor, 1);
        QCOMPARE(FinishGraphColor, 2);
        QCOMPARE(GraphSeriesColor, 3);
        QVERIFY(!DisplayGraphAs3D && ShowValueMarkers && AnimatedZoom);
        QVERIFY(!FillGraphBackground && !ShowTipForm);
        QCOMPARE(NumberOfUsers, 3);
        QCOMPARE(PreviousUser, 2);
        // The preset name is written with the settings but belongs to the
        // user record: it is never read back from here.
        QString preset;
        // Reads the preset name straight from Properties, because ReadSettingsFromDatabase does
        // not restore it.
        ReadRegString("CurrentTimezonePresetName", "Properties", preset);
        QCOMPARE(preset, QString("Cheap"));
        // The value name is stored exactly as SeperateDays, and nothing is stored under the other
        // spelling.
        QVERIFY(db->store().readValue(ProductPath("Properties"), "SeperateDays"));
        QVERIFY(!db->store().readValue(ProductPath("Properties"), "SeparateDays"));
    }

    // Written from a fresh state's defaults. The checks pin neighbours in the stored sequence:
    // SessionChargesStartTimeZone sits between ProgramRunOnFullConnect and ShowCostsBeforeTime,
    // and the preset name follows DisconnectionSound.
    void theStoredOrderKeepsTheSessionRateSettingEarly() {
        WriteSettingsToDatabase();
        QStringList names;
        for (const RegValue& v : db->store().values(ProductPath("Properties")))
            names << v.name;
        QCOMPARE(names.indexOf("ProgramRunOnFullConnect") + 1,
                 names.indexOf("SessionChargesStartTimeZone"));
        QCOMPARE(names.indexOf("SessionChargesStartTimeZone") + 1,
                 names.indexOf("ShowCostsBeforeTime"));
        QCOMPARE(names.indexOf("DisconnectionSound") + 1,
                 names.indexOf("CurrentTimezonePresetName"));
        // The first and last stored names fix both ends of the order.
        QCOMPARE(names.first(), QString("DeletePrompt"));
        QCOMPARE(names.last(), QString("ShowTipForm"));
    }

    void theCurrencyOverrideTakesEffectAndIsUndone() {
        // With the override on and "DM" stored, the read replaces the currency symbol, and
        // formatted amounts such as 1.5 carry it.
        WriteRegBool("OverrideCurrency", "Properties", true);
        WriteRegString("OverrideCurrencyString", "Properties", "DM");
        ReadSettingsFromDatabase();
        QCOMPARE(Fmt().CurrencyString, QString("DM"));
        QVERIFY(FormatCurrency(1.5).contains("DM"));

        // Turning the override off restores the original "£", not the last override.
        WriteRegBool("OverrideCurrency", "Properties", false);
        ReadSettingsFromDatabase();
        QCOMPARE(Fmt().CurrencyString, QString::fromUtf8("£"));

        // Override on with no symbol: money is shown with none.
        WriteRegBool("OverrideCurrency", "Properties", true);
        // Override on but no string stored: the currency symbol becomes empty rather than falling
        // back to "£".
        DeleteRegValue("Properties", "OverrideCurrencyString");
        ReadSettingsFromDatabase();
        QCOMPARE(Fmt().CurrencyString, QString());
    }

    // The override is plain text of at most five characters; a longer one,
    // or one with a line break, reads as missing.
    void theStoredOverrideIsAFewCharacters_data() {
        // The rows cover a five-character string that is kept, markup of nine characters, forty
        // characters, 1,048,576 characters, and a three-character string rejected only for its
        // line break.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read");
        QTest::newRow("five") << "EURO$"
                              << "EURO$";
        QTest::newRow("markup") << "<b>DM</b>" << QString();
        QTest::newRow("forty") << QString(40, 'W') << QString();
        QTest::newRow("1 MB") << QString(1 << 20, 'W') << QString();
        QTest::newRow("line break") << "D\nM" << QString();
    }
    void theStoredOverrideIsAFewCharacters() {
        QFETCH(QString, stored);
        QFETCH(QString, read);
        WriteRegBool("OverrideCurrency", "Properties", true);
        WriteRegString("OverrideCurrencyString", "Properties", stored);
        ReadSettingsFromDatabase();
        QCOMPARE(OverrideCurrencyString, read);
        // The active currency follows the override string read, so it is empty whenever the stored
        // string is rejected.
        QCOMPARE(Fmt().CurrencyString, read);
    }

    // A damaged or hostile database: a count is bounded by the keys that
    // exist, and a number outside its sane range reads as missing.
    void storedNumbersAreBounded_data() {
        QTest::addColumn<QString>("name");
        // Stored as qint32 so the full 32-bit range, including 0x7fffffff, can be written.
        QTest::addColumn<qint32>("stored");
        QTest::addColumn<int>("expected");
        // 2147483647, the largest qint32, used to probe each upper bound.
        const qint32 huge = 0x7fffffff;
        // The test writes two login names, so a huge user count reads as 2.
        QTest::newRow("users beyond the user keys") << "NumberOfUsers" << huge << 2;
        QTest::newRow("users below 0") << "NumberOfUsers" << -3 << 0;
        // PreviousUser must fall within the two users: 99 reads as 0, while 2 is kept.
        QTest::newRow("previous user beyond the users") << "PreviousUser" << 99 << 0;
        QTest::newRow("previous user in range") << "PreviousUser" << 2 << 2;
        // Out-of-range correction factors (huge or negative) read as the default 10; 60 lies
        // inside the range and is kept.
        QTest::newRow("correction of decades") << "ModemCorrectionFactor" << huge << 10;
        QTest::newRow("negative correction") << "ModemCorrectionFactor" << -5 << 10;
        QTest::newRow("correction of a minute") << "ModemCorrectionFactor" << 60 << 60;
        // Detection stage 7 is unknown and reads as the default 1.
        QTest::newRow("unknown detection stage") << "ModemDetectionType" << 7 << 1;
        QTest::newRow("idle minutes below 0") << "HangupTime" << -1 << 30;
        QTest::newRow("idle bytes below 0") << "HangupMinimumBytes" << -1 << 1000;
        QTest::newRow("font size of 0") << "SessionMonitorFontSize" << 0 << 8;
        // 13172661 is the default 0xC8FFB5; a value above 0xFFFFFF is rejected.
        QTest::newRow("colour beyond white") << "GraphSeriesColor" << huge << 13172661;
        // The expected 330 is the position assigned before the read, which a rejected stored value
        // leaves untouched.
        QTest::newRow("window far off") << "TaskBarWindowX" << huge << 330;
    }
    void storedNumbersAreBounded() {
        QFETCH(QString, name);
        QFETCH(qint32, stored);
        QFETCH(int, expected);
        // Pointers to the globals let one test body check whichever setting the row names.
        const QMap<QString, int*> variables = {
            {"NumberOfUsers", &NumberOfUsers},
            {"PreviousUser", &PreviousUser},
            {"ModemCorrectionFactor", &ModemCorrectionFactor},
            {"ModemDetectionType", &ModemDetectionType},
            {"HangupTime", &HangupTime},
            {"HangupMinimumBytes", &HangupMinimumBytes},
            {"SessionMonitorFontSize", &SessionMonitorFontSize},
            {"GraphSeriesColor", &GraphSeriesColor},
            {"TaskBarWindowX", &TaskBarWindowX},
        };
        // Two users with two login names make 2 the bound for NumberOfUsers and PreviousUser.
        WriteRegInteger("NumberOfUsers", "General", 2);
        WriteRegString("Login Name", "User1", "Admin");
        WriteRegString("Login Name", "User2", "ann");
        // The user count and previous user live under General; every other row's setting lives
        // under Properties.
        const bool general = name == "NumberOfUsers" || name == "PreviousUser";
        WriteRegInteger(name, general ? "General" : "Properties", stored);
        // Sets the position the window row expects to survive the read.
        TaskBarWindowX = 330;
        ReadSettingsFromDatabase();
        QCOMPARE(*variables.value(name), expected);
    }

    // An empty NTP server falls back to the first preset, and an empty connection sound to the
    // default file in AppDirectory. A non-empty path such as "/x/bye.wav" is kept as stored, with
    // no AppDirectory prefix.
    void emptyStoredTextsFallBackToTheirDefaults() {
        WriteRegString("NTPClockServer", "Properties", "");
        WriteRegString("ConnectionSound", "Properties", "");
        WriteRegString("DisconnectionSound", "Properties", "/x/bye.wav");
        ReadSettingsFromDatabase();
        QCOMPARE(NTPClockServer, PresetTimeServers.first());
        QCOMPARE(ConnectionSound, AppDirectory + "Ringin.wav");
        QCOMPARE(DisconnectionSound, QString("/x/bye.wav"));
    }
};

WENDREL_TEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
