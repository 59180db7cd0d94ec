/*
 * Tests the dialog that adds one time zone to the shown day type: each test types "HH:MM" times
 * into the four hour and minute edits, can tick All Day, presses a button, and then checks the
 * zones stored for day 2, the shown messages and whether the dialog stayed open. Times are minutes
 * after midnight, so 08:00 is 8*60 = 480. A refused zone leaves the dialog open with exactly one
 * message and the stored zones unchanged. An accepted zone closes the dialog, is appended after
 * the existing zones and raises NumberOfTimeZones by one.
 */
#include "ProgramWarnings.h"
#include "RecordingHelp.h"
#include "TariffFixture.h"
#include "controls/TimeEdit.h"
#include "gui/HelpWindow.h"
#include "setup/TimeZone.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {

// The refusal texts are compared whole, so any change to the dialog's wording must be made here
// too.
const QString EndBeforeStart = "The end time is set to be before the start time!";
const QString Overlaps = "The timezone specified overlaps with an existing timezone!";

} // namespace

// The editor adds a zone to the shown day type (Tuesday) of user 1.
class TestTimeZone : public QObject {
    Q_OBJECT
    std::unique_ptr<TariffFixture> f;
    std::unique_ptr<TTimeZoneForm> form;

    // Assumes the "HH:MM" layout: the hours are the first two characters and the minutes the two
    // after the colon, so "09:30" gives "09" and "30".
    void enter(const QString& start, const QString& end) {
        form->StartTimeHoursEdit->setText(start.left(2));
        form->StartTimeMinutesEdit->setText(start.mid(3, 2));
        form->EndTimeHoursEdit->setText(end.left(2));
        form->EndTimeMinutesEdit->setText(end.mid(3, 2));
    }

private slots:
    void init() {
        f = std::make_unique<TariffFixture>();
        // Every read and write below uses day 2 to match this shown day type.
        DisplayedDayType = 2;
        form = std::make_unique<TTimeZoneForm>();
        form->show();
    }
    void cleanup() {
        form.reset();
        f.reset();
    }

    // Checks the window title, each control's caption and the instruction text, then that OK is
    // the default button.
    void theTexts() {
        const QStringList differences =
            textDifferences(form.get(), "Add time zone",
                            {{"GroupBox1", "Time-zone"},
                             {"Label1", "Start time :"},
                             {"Label2", "End time :"},
                             {"CheckBox1", "All Day"},
                             {"Button1", "&OK"},
                             {"Button2", "&Cancel"},
                             {"Button3", "&Help"}},
                            {"Please set the start and end time for this time zone."});
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join("; ")));
        QVERIFY(form->Button1->isDefault());
    }

    // Existing zones, the entry, and the zone stored (or the refusal).
    void addingAZone_data() {
        // The stored start and end are only checked when refusal is empty, so refused rows carry
        // 0, 0.
        QTest::addColumn<QList<Zone>>("existing");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("storedStart");
        QTest::addColumn<int>("storedEnd");
        const QList<Zone> none;
        const QList<Zone> day{{480, 1080}};   // 08:00-18:00
        const QList<Zone> night{{1320, 360}}; // 22:00-06:00
        const QList<Zone> whole{{600, 600}};  // all day
        QTest::newRow("all day") << none << "09:30"
                                 << "17:00" << true << "" << 0 << 1439;
        // An end of 00:00 is stored as minute 1439 rather than 0, so 18:00-00:00 becomes
        // 1080..1439.
        QTest::newRow("an end of 00:00 ends the day") << none << "18:00"
                                                      << "00:00" << false << "" << 1080 << 1439;
        // A new zone that crosses midnight is refused, although the night rows show that stored
        // zones may cross it.
        QTest::newRow("end before start") << none << "22:00"
                                          << "06:00" << false << EndBeforeStart << 0 << 0;
        // With no zones present, equal start and end are accepted and stored as they are,
        // 300..300.
        QTest::newRow("start equal to end, no zones") << none << "05:00"
                                                      << "05:00" << false << "" << 300 << 300;
        // Zones that only share an end minute do not overlap: 1080..1200 sits after 480..1080.
        QTest::newRow("touching the end of a zone") << day << "18:00"
                                                    << "20:00" << false << "" << 1080 << 1200;
        QTest::newRow("touching the start of a zone") << day << "06:00"
                                                      << "08:00" << false << "" << 360 << 480;
        QTest::newRow("across a zone's start") << day << "07:00"
                                               << "09:00" << false << Overlaps << 0 << 0;
        QTest::newRow("inside a zone") << day << "09:00"
                                       << "10:00" << false << Overlaps << 0 << 0;
        QTest::newRow("inside a zone across midnight") << night << "23:00"
                                                       << "23:30" << false << Overlaps << 0 << 0;
        QTest::newRow("after a zone across midnight") << night << "06:00"
                                                      << "08:00" << false << "" << 360 << 480;
        QTest::newRow("before a zone across midnight") << night << "20:00"
                                                       << "22:00" << false << "" << 1200 << 1320;
        QTest::newRow("all day over a zone") << day << "00:00"
                                             << "00:00" << true << Overlaps << 0 << 0;
        // The stored zone {600, 600} covers the whole day, so 11:00-12:00 is refused.
        QTest::newRow("any band over a whole-day zone") << whole << "11:00"
                                                        << "12:00" << false << Overlaps << 0 << 0;
        // The only band the test expects to be accepted over that zone starts at its own minute
        // 600.
        QTest::newRow("only the whole-day zone's own minute")
            << whole << "10:00"
            << "10:01" << false << "" << 600 << 601;
        // OK pressed by its shortcut leaves no edit: the hours are clamped
        // all the same, never stored as minute 5940.
        QTest::newRow("hours never left") << none << "99:75"
                                          << "00:00" << false << "" << 1439 << 1439;
    }
    void addingAZone() {
        QFETCH(QList<Zone>, existing);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(bool, allDay);
        QFETCH(QString, refusal);
        QFETCH(int, storedStart);
        QFETCH(int, storedEnd);
        // The existing zones are written before the entry, so the dialog's overlap check sees
        // them.
        writeZones(2, existing);
        enter(start, end);
        if (allDay)
            form->CheckBox1->click();
        form->Button1->click();
        if (!refusal.isEmpty()) {
            QCOMPARE(f->messages.texts(), QStringList{refusal});
            QVERIFY(form->isVisible());
            // A refusal must not write anything, so the stored zones equal the ones written
            // before.
            QCOMPARE(readZones(2), existing);
            return;
        }
        QCOMPARE(f->messages.texts(), QStringList());
        QVERIFY(!form->isVisible());
        QCOMPARE(form->result(), int(QDialog::Accepted));
        const QList<Zone> expected = existing + QList<Zone>{Zone{storedStart, storedEnd}};
        QCOMPARE(readZones(2), expected);
        // Checks the program's global count as well as the stored zones.
        QCOMPARE(NumberOfTimeZones, existing.size() + 1);
    }

    void aDayWithoutACountGetsZoneOne() {
        enter("08:00", "09:00");
        form->Button1->click();
        // With no count stored for the day, the new zone is numbered 1 and the count becomes 1.
        QCOMPARE(regInt(dayKey(2), "NumberOfTimeZones"), 1);
        QCOMPARE(readZone(2, 1), (Zone{480, 540}));
    }

    // A count far beyond the zones stored: the new zone follows the stored
    // ones, where the day finds it.
    void aDamagedCountStillAddsAShownZone() {
        writeZones(2, {{480, 540}});
        // Stores the largest 32-bit int as the count while only one zone is stored.
        WriteRegInteger("NumberOfTimeZones", dayKey(2), 2147483647);
        enter("10:00", "11:00");
        form->Button1->click();
        // The new zone becomes zone 2, right after the one stored zone, and the count is rewritten
        // to 2 instead of being raised from the damaged value.
        QCOMPARE(regInt(dayKey(2), "NumberOfTimeZones"), 2);
        QCOMPARE(readZones(2), (QList<Zone>{{480, 540}, {600, 660}}));
    }

    // Ticking All Day disables the time edits and their labels and clears the times. Unticking
    // enables them again but does not bring back the 07:15 that was entered.
    void allDayLocksTheTimes() {
        enter("07:15", "08:45");
        form->CheckBox1->click();
        QVERIFY(!form->StartTimeHoursEdit->isEnabled());
        QVERIFY(!form->Label2->isEnabled());
        QCOMPARE(form->EndTimeMinutesEdit->text(), "00");
        form->CheckBox1->click();
        QVERIFY(form->StartTimeHoursEdit->isEnabled());
        QCOMPARE(form->StartTimeHoursEdit->text(), "00");
    }

    void enterInATimeEditPressesNoButton() {
        enter("08:00", "09:00");
        // One digit is typed so that the test can see Return pad it to two.
        form->EndTimeHoursEdit->setText("7");
        QTest::keyClick(form->EndTimeHoursEdit, Qt::Key_Return);
        QCOMPARE(form->EndTimeHoursEdit->text(), "07");
        QVERIFY(form->isVisible());
        // Return in an edit only pads the text: the dialog stays open and no count is written,
        // which the check reads back as -1.
        QCOMPARE(regInt(dayKey(2), "NumberOfTimeZones"), -1);
    }

    void cancelEscAndHelp() {
        enter("08:00", "09:00");
        form->Button2->click();
        QVERIFY(!form->isVisible());
        form->show();
        // Reopening after Cancel shows zeros rather than the 08:00 typed before.
        QCOMPARE(form->StartTimeHoursEdit->text(), "00"); // each opening starts afresh
        enter("08:00", "09:00");
        QTest::keyClick(form.get(), Qt::Key_Escape);
        QVERIFY(!form->isVisible());
        QCOMPARE(regInt(dayKey(2), "NumberOfTimeZones"), -1);

        // RecordingHelp collects the help requests so they can be checked instead of opening real
        // help.
        RecordingHelp help;
        form->Button3->click();
        QCOMPARE(help.topics, QStringList{"IDH_time_zone_settings"});
        form->show();
        HelpKeyFilter f1;
        // F1 is only turned into a help request while the HelpKeyFilter is installed on the
        // application.
        qApp->installEventFilter(&f1);
        QTest::keyClick(form->StartTimeHoursEdit, Qt::Key_F1);
        QCOMPARE(help.contexts, QList<int>{1020});
    }
};

WENDREL_TEST_MAIN(TestTimeZone)
#include "tst_timezone.moc"
