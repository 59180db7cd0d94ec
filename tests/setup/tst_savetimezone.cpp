/*
 * Checks the dialog that writes user 1's tariff to a .tzp preset file in the application's folder,
 * named after the text in Edit1. Each test builds a fresh TariffFixture, sets the current preset
 * name to "Old Co" and shows a new form; cleanup drops the form before the fixture. The file
 * helper reads a written file whole, or returns the text (missing) when it cannot be opened, so a
 * comparison still runs. The tests cover the wording, a byte-for-byte comparison with a reference
 * file, and empty, refused and cancelled names.
 */
#include "ProgramWarnings.h"
#include "TariffFixture.h"
#include "setup/SaveTimeZone.h"

#include <QLineEdit>
#include <QPushButton>

// Saves user 1's tariff as a preset file in the program's folder.
class TestSaveTimeZone : public QObject {
    Q_OBJECT
    std::unique_ptr<TariffFixture> f;
    std::unique_ptr<TSaveTimeZoneForm> form;

    QByteArray file(const QString& path) {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(missing)");
    }

private slots:
    void init() {
        f = std::make_unique<TariffFixture>();
        // The edit starts with this name, and a refused name must leave it unchanged.
        CurrentTimezonePresetName = "Old Co";
        form = std::make_unique<TSaveTimeZoneForm>();
        form->show();
    }
    void cleanup() {
        form.reset();
        f.reset();
    }

    void theTexts() {
        const QStringList differences = textDifferences(
            form.get(), "Save time-zones",
            {{"Label1", "Please enter a description for this time-zone group. It is recommended "
                        "that you call it the same name as your phone company"},
             {"Label2", "This will be saved as a '.tzp' file in the directory you installed "
                        "Wendrel. To help build up a database of phone companys, please could you "
                        "email this file to :"},
             {"Button1", "&Save"},
             {"Button2", "&Cancel"}});
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join("; ")));
        // Save is the default button, so Enter saves.
        QVERIFY(form->Button1->isDefault());
        QVERIFY(form->findChild<QWidget*>("LinkLabel1"));
        QVERIFY(form->findChild<QLineEdit*>("Edit1"));
    }

    // The file, byte for byte, against one written by hand in the format.
    void theSavedFileHoldsTheWholeTariff() {
        QCOMPARE(form->Edit1->text(), "Old Co");
        // Zones and two holidays are stored first, so the saved file has to carry both; the
        // reference file under data/ holds the same content.
        writeZones(1, {{480, 1079, "0.0400", "0.0500", 0}, {1080, 479, "0,0150", "", 1}});
        writeZones(8, {{600, 600, "0.0100", "0.0000", 1}});
        WriteRegInteger("NumberOfHolidays", "User1\\Holidays", 2);
        WriteRegString("Holiday1", "User1\\Holidays", "25/12/2026");
        WriteRegString("Holiday2", "User1\\Holidays", "01/01/2027");
        form->Edit1->setText("Tele Co");
        form->Button1->click();
        QVERIFY(!form->isVisible());
        // Compared as bytes, so any difference in order, separators or line endings fails.
        QCOMPARE(file(AppDirectory + "Tele Co.tzp"), file(QFINDTESTDATA("data/telco.tzp")));
        QCOMPARE(CurrentTimezonePresetName, "Tele Co");
        // The new name is both current in memory and stored for user 1.
        QCOMPARE(regString("User1", "CurrentTimezonePresetName"), "Tele Co");
    }

    void anEmptyNameDoesNothing() {
        // With an empty name, Save neither writes a file, shows a message nor closes.
        form->Edit1->clear();
        form->Button1->click();
        QVERIFY(form->isVisible());
        QCOMPARE(f->messages.texts(), QStringList());
        QCOMPARE(QDir(AppDirectory).entryList({"*.tzp"}), QStringList());
    }

    // A name that leaves the folder, or would make a hidden file the list
    // never shows, is refused; the dialog stays for another.
    void aRefusedNameKeepsTheDialog_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // A path through the parent folder and a name that starts with a dot are each refused with
        // their own message.
        QTest::newRow("leaves the folder")
            << "../Tele Co"
            << "The preset name \"../Tele Co\" cannot be used: a preset name may not contain "
               "\"/\", \"\\\" or \"..\".";
        QTest::newRow("hidden") << ".Tele Co"
                                << "The preset name \".Tele Co\" cannot be used: a preset name "
                                   "may not start with \".\".";
    }
    void aRefusedNameKeepsTheDialog() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        form->Edit1->setText(name);
        form->Button1->click();
        QVERIFY(form->isVisible());
        QCOMPARE(f->messages.texts(), QStringList{text});
        // Hidden files are listed too, so a file named .Tele Co.tzp would be found.
        QCOMPARE(QDir(AppDirectory).entryList({"*.tzp"}, QDir::Files | QDir::Hidden),
                 QStringList());
        // Nothing was written in the folder above either.
        QVERIFY(!QFile::exists(AppDirectory + "../Tele Co.tzp"));
        QCOMPARE(CurrentTimezonePresetName, "Old Co");
    }

    void cancelSavesNothing() {
        // Cancel closes the dialog without writing any preset.
        form->Button2->click();
        QVERIFY(!form->isVisible());
        QCOMPARE(QDir(AppDirectory).entryList({"*.tzp"}), QStringList());
    }
};

WENDREL_TEST_MAIN(TestSaveTimeZone)
#include "tst_savetimezone.moc"
