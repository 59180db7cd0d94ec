/*
 * Tests the time-zone preset dialog against a temporary program folder that TariffFixture
 * provides. Each test starts from the same folder: a one-zone Monday tariff at 0.0100, two valid
 * presets, a malformed preset, a file with another extension and a directory whose name ends in
 * .tzp, with a fresh dialog shown. The tests pick rows by caption, then click Button1 (Load) or
 * Button3 (Remove). They check the listed captions, the zones read back with readZones, the boxes
 * and queued answers held in the fixture's messages, and the files left on disk. Because open()
 * replaces the dialog, a test that writes files after init reopens it to see them.
 */
#include "ProgramWarnings.h"
#include "TariffFixture.h"
#include "setup/TimezonePresets.h"

#include <QPushButton>
#include <QTreeWidget>

namespace {

// Compared verbatim against the recorded box texts, so any change to the dialog's wording breaks
// every removal test.
const QString DeleteQuestion = "Are you sure you want to delete the selected preset?";

// A preset with one Monday zone costing Cost.
QByteArray preset(const QByteArray& cost) {
    // Builds the file in the INI layout with CRLF line ends: Monday has one zone over minutes 0 to
    // 1439, and every other day type has none. For example, preset("0.0200") loads as readZones(1)
    // == {{0, 1439, "0.0200", "0", 0}}.
    QByteArray text =
        "[Mon]\r\nNumberOfTimeZones=1\r\nStartTime1=0\r\nEndTime1=1439\r\nCost1=" + cost +
        "\r\nConnectionFee1=0\r\nConnectionFeeType1=0\r\n";
    // Every remaining day type, the holiday day type included, gets its own section. The wizard's
    // tests show that a file missing a section such as [Tue] is refused as not a preset.
    for (const char* day : {"Tue", "Wed", "Thu", "Fri", "Sat", "Sun", "Public Holiday"})
        text += QByteArray("[") + day + "]\r\nNumberOfTimeZones=0\r\n";
    return text + "[Public Holidays]\r\nNumberOfHolidays=0\r\n";
}

} // namespace

// The preset files of the program's folder: listed, loaded, deleted.
class TestTimeZonePresets : public QObject {
    Q_OBJECT
    std::unique_ptr<TariffFixture> f;
    // Declared after the fixture, and reset before it in cleanup, so the dialog never outlives the
    // folder it was created against.
    std::unique_ptr<TTimeZonePresetsForm> form;

    // Overwrites any file of that name. A failed QVERIFY here returns from this helper only, so
    // the failure is recorded but the calling test goes on.
    void writeFile(const QString& name, const QByteArray& content) {
        QFile out(AppDirectory + name);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    // Captions in display order, so comparisons check the sort as well as which files are listed.
    QStringList rows() {
        QStringList names;
        for (int i = 0; i < form->PresetListView->topLevelItemCount(); ++i)
            names << form->PresetListView->topLevelItem(i)->text(0);
        return names;
    }
    // Needs exactly one row with that caption, matched case-sensitively. Making it current is what
    // enables Load and Remove.
    void select(const QString& name) {
        const auto items = form->PresetListView->findItems(name, Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        form->PresetListView->setCurrentItem(items[0]);
    }
    // The old dialog is destroyed when the new one is assigned. The new dialog lists the folder as
    // it is at that moment.
    void open() {
        form = std::make_unique<TTimeZonePresetsForm>();
        form->show();
    }

private slots:
    void init() {
        f = std::make_unique<TariffFixture>();
        writeZones(1, {{0, 1439, "0.0100"}});
        writeFile("b.tzp", preset("0.0200"));
        writeFile("A.tzp", preset("0.0300"));
        // This file's zone count is not a number, so it is listed but refused on Load.
        writeFile("c.tzp", "[Mon]\r\nNumberOfTimeZones=x\r\n");
        writeFile("notes.txt", "");
        // A directory with the preset extension: it is never listed, and removing other presets
        // leaves it in place.
        QVERIFY(QDir(AppDirectory).mkdir("folder.tzp"));
        open();
    }
    void cleanup() {
        form.reset();
        f.reset();
    }

    void theTexts() {
        // textDifferences returns one entry per component whose caption differs from the expected
        // text; the entries are joined into the failure message.
        const QStringList differences = textDifferences(form.get(), "Presets",
                                                        {{"PresetListView", "Time-zone presets"},
                                                         {"Label27", "Download presets :"},
                                                         {"Button1", "&Load"},
                                                         {"Button3", "&Remove"},
                                                         {"Button2", "&Cancel"}});
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join("; ")));
        // Only the link label's existence is checked, not its text.
        QVERIFY(form->findChild<QWidget*>("LinkLabel1"));
    }

    void onlyPresetFilesAreListed() {
        // Only .tzp files are listed, with the extension dropped, sorted without regard to case
        // ("A" before "b"). notes.txt and folder.tzp are absent.
        QCOMPARE(rows(), (QStringList{"A", "b", "c"}));
        QCOMPARE(form->PresetListView->columnWidth(0), 268);
        // With no row selected, both Load and Remove are disabled.
        QVERIFY(!form->Button1->isEnabled());
        QVERIFY(!form->Button3->isEnabled());
        select("b");
        QVERIFY(form->Button1->isEnabled());
        QVERIFY(form->Button3->isEnabled());

        // Four more presets bring the list to seven rows. The width check that follows expects the
        // first column to narrow from 268 to 250.
        for (const char* name : {"d", "e", "f", "g"})
            writeFile(QString(name) + ".tzp", preset("1"));
        // The existing dialog does not notice new files, hence the reopen.
        open();
        QCOMPARE(rows().size(), 7);
        QCOMPARE(form->PresetListView->columnWidth(0), 250);
    }

    // The rows in the core's order, without regard to case; a preset whose
    // extension is in capitals loads and is removed like any other.
    void rowsSortWithoutCaseAndAnyExtensionCaseWorks() {
        writeFile("D.TZP", preset("0.0400"));
        writeFile("e.Tzp", preset("0.0500"));
        open();
        // The captions lose their extension whatever its case, and "D" and "e" sort among the
        // lower-case names.
        QCOMPARE(rows(), (QStringList{"A", "b", "c", "D", "e"}));
        // Saves a screenshot only when the screenshot variable is set in the environment; ordinary
        // runs skip it.
        if (qEnvironmentVariableIsSet("WENDREL_SCREENSHOTS"))
            QVERIFY(form->grab().save("/tmp/presets-dialog.png"));
        select("D");
        // Loading shows no box, hides the dialog and replaces Monday's 0.0100 zone with the file's
        // zone at 0.0400.
        form->Button1->click();
        QCOMPARE(f->messages.texts(), QStringList());
        QVERIFY(!form->isVisible());
        QCOMPARE(readZones(1), (QList<Zone>{{0, 1439, "0.0400", "0", 0}}));
        // Loading hid the dialog, so a new one is opened for the removal.
        open();
        select("e");
        // The queued mbYes answers the delete question, so the file under its mixed-case name is
        // deleted and its row dropped.
        f->messages.answers = {mbYes};
        form->Button3->click();
        QCOMPARE(f->messages.texts(), QStringList{DeleteQuestion});
        QVERIFY(!QFile::exists(AppDirectory + "e.Tzp"));
        QCOMPARE(rows(), (QStringList{"A", "b", "c", "D"}));
    }

    void loadReplacesTheTariff() {
        // Besides the zones, the chosen caption is kept both in the global and under User1 in the
        // store.
        select("b");
        form->Button1->click();
        QVERIFY(!form->isVisible());
        QCOMPARE(readZones(1), (QList<Zone>{{0, 1439, "0.0200", "0", 0}}));
        QCOMPARE(CurrentTimezonePresetName, "b");
        QCOMPARE(regString("User1", "CurrentTimezonePresetName"), "b");
    }

    // The file the save dialog's test matches, loaded back: the tariff it
    // was saved from.
    void theSavedFormatLoadsBack() {
        // QFINDTESTDATA finds the file beside the test source. It is copied under a name with a
        // space, which then appears as the caption.
        QVERIFY(QFile::copy(QFINDTESTDATA("data/telco.tzp"), AppDirectory + "Tele Co.tzp"));
        open();
        select("Tele Co");
        form->Button1->click();
        QCOMPARE(f->messages.texts(), QStringList());
        // The second Monday zone runs from 1080 to 479, wrapping past midnight.
        QCOMPARE(readZones(1),
                 (QList<Zone>{{480, 1079, "0.0400", "0.0500", 0}, {1080, 479, "0.0150", "0", 1}}));
        // Day types 2 to 7 come back empty, and the eighth day type gets the file's one holiday
        // zone.
        for (int day = 2; day <= 7; ++day)
            QCOMPARE(readZones(day), QList<Zone>());
        QCOMPARE(readZones(8), (QList<Zone>{{600, 600, "0.0100", "0.0000", 1}}));
        // The holiday list goes under User1\Holidays.
        QCOMPARE(regInt("User1\\Holidays", "NumberOfHolidays"), 2);
        QCOMPARE(regString("User1\\Holidays", "Holiday2"), "01/01/2027");
        QCOMPARE(CurrentTimezonePresetName, "Tele Co");
    }

    // A file that is not a preset changes nothing, says so, and leaves the
    // dialog open for another choice.
    void aFileThatIsNoPresetChangesNothing() {
        select("c");
        // The non-numeric zone count makes Load show exactly one box. The dialog stays open and
        // Monday keeps init's zone.
        form->Button1->click();
        QCOMPARE(f->messages.boxes.size(), 1);
        QVERIFY(f->messages.texts()[0].contains("is not a valid time-zone preset file"));
        QVERIFY(form->isVisible());
        QCOMPARE(readZones(1), (QList<Zone>{{0, 1439, "0.0100"}}));
    }

    void removeAsksWhateverTheSetting() {
        // The question is asked even with the prompt setting off. Answers are used in order: mbNo
        // keeps the file on the first click, mbYes deletes it on the second.
        DeletePrompt = false;
        select("A");
        f->messages.answers = {mbNo, mbYes};
        form->Button3->click();
        QCOMPARE(f->messages.texts(), QStringList{DeleteQuestion});
        QVERIFY(QFile::exists(AppDirectory + "A.tzp"));
        form->Button3->click();
        QVERIFY(!QFile::exists(AppDirectory + "A.tzp"));
        QCOMPARE(rows(), (QStringList{"b", "c"}));
        // After removal no row is current, so Remove is disabled again.
        QVERIFY(!form->Button3->isEnabled());
        QVERIFY(QDir(AppDirectory).exists("folder.tzp"));
    }

    // A preset that has become something else since it was listed is not
    // removed, and the user is told.
    void aFailedRemovalIsReported() {
        select("b");
        // The listed file is swapped for a directory of the same name. The question is still
        // asked, a second box reports the failure, the directory stays, and the row is dropped
        // anyway.
        QVERIFY(QFile::remove(AppDirectory + "b.tzp"));
        QVERIFY(QDir(AppDirectory).mkdir("b.tzp"));
        form->Button3->click();
        QCOMPARE(f->messages.texts(),
                 (QStringList{DeleteQuestion, "The time-zone preset file \"b.tzp\" could not be "
                                              "deleted: it is not a regular file."}));
        QVERIFY(QDir(AppDirectory).exists("b.tzp"));
        QCOMPARE(rows(), (QStringList{"A", "c"}));
    }
};

WENDREL_TEST_MAIN(TestTimeZonePresets)
#include "tst_timezonepresets.moc"
