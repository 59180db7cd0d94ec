/*
 * Exercises the Phone Charges page of the real account window against a temporary store and a
 * fixed clock. Zones are written straight into the store with writeZones; the page is then driven
 * by choosing a day and clicking points on its pie. Results are read back from the store, from the
 * globals SelectedTimeZone and HighlightedTimeZone, from pixels of the pie image and from the
 * recorded boxes, beeps and dialogs. init builds every dependency before the frame that uses it,
 * and cleanup destroys them in reverse order, so the window goes before the store, clock and
 * recorders it writes to.
 */
#include "CoreState.h"
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "controls/MoneyEdit.h"
#include "core/Dialogs.h"
#include "core/Extended.h"
#include "core/Presets.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/State.h"
#include "core/Tariff.h"
#include "monitor/PhoneChargesPage.h"
#include "monitor/Properties.h"
#include "platform/Locale.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <cmath>

namespace {

// The real account window, shown on its Phone Charges page.
class PageFrame {
public:
    TMainForm window;
    TPhoneChargesPage& page;
    // window is declared before page, so it is fully built when findChild looks the page up by
    // name.
    PageFrame() : page(*window.findChild<TPhoneChargesPage*>("TabSheet3")) {
        window.show();
        // Shows the Phone Charges tab so its controls are laid out and able to take clicks.
        window.ShowPage(AccountPage::TabSheet3);
    }
};

// Records the dialogs the page opens.
class RecordingHost final : public DialogHost {
public:
    // Installs itself as the global dialog host; the destructor removes it again so no freed host
    // stays registered.
    RecordingHost() { setDialogHost(this); }
    ~RecordingHost() override { setDialogHost(nullptr); }
    // Records the id instead of opening a dialog, so a test can check both which dialogs were
    // requested and in what order.
    void ShowDialog(DialogId id) override { shown.append(id); }
    // Reports that no dialog is open at any time, so the page never waits for one to close.
    bool NoDialogOpen() const override { return true; }
    QList<DialogId> shown;
};

// Minutes of the day, 0 to 1439; start may be after end for a zone that crosses midnight, such as
// 1320 to 360.
struct Zone {
    int start, end;
};

// Day numbers are 1-based here, matching both DayTypeNames and the page's day list shifted by one.
QString dayKey(int day) {
    return "User1\\" + DayTypeNames[day];
}

// Zone i costs i cents a minute, with a fee of i tenths and fee type i % 2.
void writeZones(int day, const QList<Zone>& zones) {
    // The count is written first and the zones are numbered from 1, so zone i reads entry i - 1 of
    // the list.
    WriteRegInteger("NumberOfTimeZones", dayKey(day), int(zones.size()));
    for (int i = 1; i <= zones.size(); ++i) {
        const QString key = TimeZoneKey(day, i);
        WriteRegInteger("Start Time", key, zones[i - 1].start);
        WriteRegInteger("End Time", key, zones[i - 1].end);
        // For example, zone 3 gets a cost of 0.03 and a fee of 0.3, stored as "0.0300" and
        // "0.3000", with fee type 1.
        WriteRegString("Cost", key, FormatFixed(i / 100.0, 4, 5));
        WriteRegString("ConnectionFee", key, FormatFixed(i / 10.0, 4, 5));
        WriteRegInteger("ConnectionFeeType", key, i % 2);
    }
}

QString regString(const QString& key, const QString& name) {
    // The fallback differs from any value the tests write, so an absent entry shows up as a
    // mismatch.
    QString value = "(missing)";
    ReadRegString(name, key, value);
    return value;
}

int regInt(const QString& key, const QString& name) {
    int value = -1;
    ReadRegInteger(name, key, value);
    return value;
}

QColor colour(quint32 c) {
    // Byte 0 is red, byte 1 green, byte 2 blue.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QColor darker(quint32 c) {
    const QColor plain = colour(c);
    // Each channel drops by 64, so a light red of 255, 128, 128 becomes 191, 64, 64.
    return QColor(plain.red() - 64, plain.green() - 64, plain.blue() - 64);
}

// The pie image's pixel at a time of day and a distance from the centre.
QPoint piePoint(int minute, double radius) {
    // minute / 60 gives hours and π / 12 per hour makes a full turn in 24 hours; for example,
    // minute 360 gives a = π / 2.
    const double a = minute / 60.0 * M_PI / 12;
    // The centre is (69, 69), the middle of the 138-pixel pie; y subtracts the cosine because
    // screen y grows downward. Midnight is therefore at the top and the day runs clockwise, so
    // 06:00 at radius 40 is (109, 69).
    return QPoint(int(std::lround(69 + radius * std::sin(a))),
                  int(std::lround(69 - radius * std::cos(a))));
}

// A minute and the zone whose slice lies there (0: a gap).
struct Probe {
    int minute, zone;
};

} // namespace

// Registered so QFETCH can carry these lists as data columns.
Q_DECLARE_METATYPE(QList<Zone>)
Q_DECLARE_METATYPE(QList<Probe>)

// The Phone Charges page on a real store, user 1 logged in, on Monday
// 16 March 2026 at noon.
class TestPhoneChargesPage : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    std::unique_ptr<TempStore> db;
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<RecordingMessages> messages;
    std::unique_ptr<RecordingHost> host;
    std::unique_ptr<PageFrame> frame;

    TPhoneChargesPage& page() { return frame->page; }
    // The combo index is the day minus one; the page's click handler is then called directly, as a
    // user's choice would call it.
    void showDay(int day) {
        page().DayComboBox->setCurrentIndex(day - 1);
        page().DayComboBoxClick();
    }
    QColor pixel(int minute, double radius) {
        // Reads the page's pie image itself rather than the screen, so no repaint is needed before
        // the check.
        return page().PieImage->Picture().pixelColor(piePoint(minute, radius));
    }
    void clickPie(int minute) {
        // Radius 40 lies inside a slice, away from the ring at radius 65 that surrounds the
        // highlighted zone.
        QTest::mouseClick(page().PieImage, Qt::LeftButton, {}, piePoint(minute, 40));
    }

private slots:
    void init() {
        core.emplace();
        db = std::make_unique<TempStore>();
        clock = std::make_unique<FakeClock>(
            QDateTime(QDate(2026, 3, 16), QTime(12, 0), QTimeZone::utc()));
        messages = std::make_unique<RecordingMessages>();
        host = std::make_unique<RecordingHost>();
        // Fixed defaults keep the currency symbol and the money texts the same on every machine.
        setFmt(FormatSettings::defaults());
        // Preset files are looked up here, so the one written by anOpenSessionKeepsItsTariff lands
        // in the temporary home.
        AppDirectory = db->home().path() + '/';
        NumberOfUsers = 1;
        CurrentUser = 1;
        LoggedIn = true;
        ShowTipForm = false;
        // Written before the frame is built, so the window finds user 1's name when it is created.
        WriteRegString("Login Name", "User1", "ann");
        frame = std::make_unique<PageFrame>();
    }
    // Reverse order of init: the window goes first, while the store, clock and recorders it writes
    // to still exist.
    void cleanup() {
        frame.reset();
        host.reset();
        messages.reset();
        clock.reset();
        db.reset();
        core.reset();
    }

    // Every caption as the window shows it, the charges' labels with the
    // currency symbol in use.
    void theCaptionsAndNames() {
        const QString currency = Fmt().CurrencyString;
        const QList<std::pair<const char*, QString>> texts = {
            {"GroupBox4", "Daily time-zones"},
            {"GroupBox1", "Day to view / edit"},
            {"GroupBox5", "Edit && add timezones for this day"},
            {"Label7", "Day"},
            {"Label9", "Cost per minute : " + currency},
            {"Label8", "Connection fee : " + currency},
            {"Label1", "Click on the pie sections to view / edit the charges for that period of "
                       "time."},
            {"MinimumChargeRadio", "Minimum charge"},
            {"StandingChargeRadio", "Base charge"},
            {"Button6", "&Load..."},
            {"Button8", "&Save..."},
            {"Button15", "&Holidays..."},
            {"Button3", "&Add..."},
            {"Button4", "&Remove"},
            {"Button5", "&Copy"},
            {"Add1", "&Add"},
            {"Remove2", "&Remove"},
            {"Copy1", "&Copy"},
        };
        // Each name must exist and show its text, whichever of the four widget kinds it is; any
        // other kind leaves shown empty, and the comparison fails.
        for (const auto& [name, text] : texts) {
            QObject* object = page().findChild<QObject*>(name);
            QVERIFY2(object, name);
            QString shown;
            if (auto* box = qobject_cast<QGroupBox*>(object))
                shown = box->title();
            else if (auto* label = qobject_cast<QLabel*>(object))
                shown = label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(object))
                shown = button->text();
            else if (auto* action = qobject_cast<QAction*>(object))
                shown = action->text();
            QCOMPARE(shown, text);
        }
        QStringList days;
        for (int i = 0; i < page().DayComboBox->count(); ++i)
            days << page().DayComboBox->itemText(i);
        // Eight day types, with public holidays at index 7 after the seven weekdays.
        QCOMPARE(days, (QStringList{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                                    "Saturday", "Sunday", "Public Holidays"}));
        for (const char* name : {"PieImage", "ClockImage", "CurrentTimezoneLabel", "CostEdit",
                                 "ConnectionEdit", "PopupMenu3"})
            QVERIFY2(page().findChild<QObject*>(name), name);
        // 138 pixels square, which puts the centre used by piePoint at 69.
        QCOMPARE(page().PieImage->size(), QSize(138, 138));
        QCOMPARE(page().findChild<QWidget*>("ClockImage")->size(), QSize(185, 183));
    }

    // The window opened on a day without zones, so nothing is selected;
    // zones written since must not be shifted by a Remove.
    void removeBeforeAnySelectionRemovesNothing() {
        // Written after the window opened on an empty day, so the page still has no selection of
        // its own.
        writeZones(1, {{0, 479}, {480, 1439}});
        // No question box is shown, so Remove would act at once if it had a selection.
        DeletePrompt = false;
        page().Button4->click();
        QCOMPARE(regInt(dayKey(1), "NumberOfTimeZones"), 2);
        QCOMPARE(regInt(TimeZoneKey(1, 1), "End Time"), 479);
        QCOMPARE(regInt(TimeZoneKey(1, 2), "Start Time"), 480);
    }

    void thePieShowsAndSelectsEachZone_data() {
        QTest::addColumn<QList<Zone>>("zones");
        QTest::addColumn<QList<Probe>>("probes");
        // Zone 1 wraps past midnight, so 23:00 and 01:00 both fall in it; 07:00 lies between 360
        // and 480 and 20:00 between 1080 and 1320, both gaps.
        QTest::newRow("across midnight, with gaps")
            << QList<Zone>{{1320, 360}, {480, 1080}}
            << QList<Probe>{{1380, 1}, {60, 1}, {780, 2}, {420, 0}, {1200, 0}};
        // Equal start and end make the zone cover the whole day.
        QTest::newRow("the whole day")
            << QList<Zone>{{600, 600}} << QList<Probe>{{0, 1}, {300, 1}, {900, 1}, {1300, 1}};
        QList<Zone> ten;
        QList<Probe> middles;
        for (int i = 1; i <= 10; ++i) {
            // Each zone spans 144 minutes and the last one is capped at 1439; for example, i = 3
            // gives 288 to 432, probed at 360.
            ten << Zone{(i - 1) * 144, qMin(i * 144, 1439)};
            middles << Probe{(i - 1) * 144 + 72, i};
        }
        QTest::newRow("ten zones") << ten << middles;
    }
    void thePieShowsAndSelectsEachZone() {
        QFETCH(QList<Zone>, zones);
        QFETCH(QList<Probe>, probes);
        writeZones(2, zones);
        showDay(2);
        // Day 2 is not the clock's day, so showing it selects and highlights zone 1.
        QCOMPARE(SelectedTimeZone, 1);
        QCOMPARE(HighlightedTimeZone, 1);
        // Zone 1 is drawn darker and inset, a ring of its own colour round it.
        for (const Probe& p : probes) {
            const QColor expected = p.zone == 0   ? QColor(Qt::white)
                                    : p.zone == 1 ? darker(ZoneColour(1))
                                                  : colour(ZoneColour(p.zone));
            QCOMPARE(pixel(p.minute, 40), expected);
            if (p.zone == 1)
                QCOMPARE(pixel(p.minute, 65), colour(ZoneColour(1)));
        }
        // Zone 1 is light red.
        QCOMPARE(pixel(probes[0].minute, 65), QColor(255, 128, 128));
        // Zones 6 to 10 repeat the colours of 1 to 5.
        QCOMPARE(ZoneColour(7), ZoneColours[2]);

        // A gap beeps once and keeps the selection; a zone becomes selected and highlighted, and
        // the edits show its stored values.
        for (const Probe& p : probes) {
            const int selected = SelectedTimeZone;
            const int beeps = messages->beeps;
            clickPie(p.minute);
            if (p.zone == 0) {
                QCOMPARE(messages->beeps, beeps + 1);
                QCOMPARE(SelectedTimeZone, selected);
                continue;
            }
            QCOMPARE(messages->beeps, beeps);
            QCOMPARE(SelectedTimeZone, p.zone);
            QCOMPARE(HighlightedTimeZone, p.zone);
            QCOMPARE(pixel(p.minute, 40), darker(ZoneColour(p.zone)));
            QCOMPARE(page().CostEdit->text(), FormatFixed(p.zone / 100.0, 4, 5));
            QCOMPARE(page().ConnectionEdit->text(), FormatFixed(p.zone / 10.0, 4, 5));
            // Odd zones were written with fee type 1, so zone 3 checks the standing-charge radio
            // and zone 2 does not.
            QCOMPARE(page().StandingChargeRadio->isChecked(), p.zone % 2 == 1);
            // Once another zone is picked, zone 1 is drawn plainly at radius 40; a single zone
            // stays highlighted, so it is skipped.
            if (p.zone != 1 && zones.size() > 1) // the old highlight is plain again
                QCOMPARE(pixel(probes[0].minute, 40), colour(ZoneColour(1)));
        }
    }

    void aDayWithoutZonesIsABlankDial() {
        writeZones(1, {{0, 1439}});
        // Day 1 is shown first so that day 3, which has no zones, replaces a page that did have a
        // selection.
        showDay(1);
        showDay(3);
        QCOMPARE(SelectedTimeZone, 0);
        for (int minute : {0, 360, 900})
            QCOMPARE(pixel(minute, 40), QColor(Qt::white));
        QCOMPARE(page().CostEdit->text(), "0");
        QCOMPARE(page().ConnectionEdit->text(), "0");
        for (QWidget* control :
             std::initializer_list<QWidget*>{page().CostEdit, page().ConnectionEdit,
                                             page().MinimumChargeRadio, page().StandingChargeRadio})
            QVERIFY(!control->isEnabled());
        // A click on a blank dial beeps and selects nothing.
        clickPie(600);
        QCOMPARE(messages->beeps, 1);
        QCOMPARE(SelectedTimeZone, 0);
    }

    // Today's day type selects the zone in force; another selects zone 1.
    void theDayChoosesItsZone() {
        writeZones(1, {{0, 479}, {480, 1439}});
        writeZones(2, {{0, 479}, {480, 1439}});
        // The stored preset name is what the page's current-timezone label shows.
        WriteRegString("CurrentTimezonePresetName", "User1", "Evening Rates");
        showDay(1);
        // The clock's day is Monday, day 1, and noon is minute 720, which falls in zone 2 (480 to
        // 1439).
        QCOMPARE(SelectedTimeZone, 2);
        QCOMPARE(page().CurrentTimezoneLabel->text(), "Evening Rates");
        showDay(2);
        QCOMPARE(SelectedTimeZone, 1);
        QCOMPARE(DisplayedDayType, 2);
    }

    void theEditsStoreWholeMoney() {
        writeZones(2, {{0, 1439}});
        showDay(2);
        // The window must be active for focus to move between the edits, since storing waits for
        // the edit to be left.
        frame->window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame->window));
        page().CostEdit->setFocus();
        page().CostEdit->selectAll();
        // No minus sign can be typed; 1234.5000 is cut to seven characters.
        QTest::keyClicks(page().CostEdit, "-1234.5");
        QCOMPARE(page().CostEdit->text(), "1234.5");
        QCOMPARE(QString(CurrentProcedureName), "CostEditChange");
        // Leaving the edit completes 1234.5 to two decimals and stores that value.
        page().ConnectionEdit->setFocus();
        QCOMPARE(page().CostEdit->text(), "1234.50");
        QCOMPARE(regString(TimeZoneKey(2, 1), "Cost"), "1234.50");
        QTest::mouseClick(page().ConnectionEdit, Qt::LeftButton);
        QCOMPARE(QString(CurrentProcedureName), "ConnectionEditClick");

        // Text typed and not yet left is made whole before a pie click
        // stores it, never kept as text that prices at 0 unseen.
        page().ConnectionEdit->selectAll();
        // Letters typed into the fee edit are still unfinished text when the pie is clicked.
        QTest::keyClicks(page().ConnectionEdit, "abc");
        clickPie(600);
        QCOMPARE(regString(TimeZoneKey(2, 1), "ConnectionFee"), "0.0000");
        QCOMPARE(regString(TimeZoneKey(2, 1), "Cost"), "1234.50");

        page().MinimumChargeRadio->click();
        // The minimum-charge radio stores 0 and the base-charge radio stores 1.
        QCOMPARE(regInt(TimeZoneKey(2, 1), "ConnectionFeeType"), 0);
        page().StandingChargeRadio->click();
        QCOMPARE(regInt(TimeZoneKey(2, 1), "ConnectionFeeType"), 1);
    }

    void removeTheSelectedZone_data() {
        QTest::addColumn<bool>("prompt");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("removed");
        QTest::newRow("asked, Yes") << true << int(mbYes) << true;
        QTest::newRow("asked, No") << true << int(mbNo) << false;
        // With no question asked, the queued answer is never used.
        QTest::newRow("not asked") << false << int(mbNo) << true;
    }
    void removeTheSelectedZone() {
        QFETCH(bool, prompt);
        QFETCH(int, answer);
        QFETCH(bool, removed);
        writeZones(2, {{0, 299}, {300, 599}, {600, 899}, {900, 1439}});
        showDay(2);
        // Minute 450 (07:30) lies in zone 2, 300 to 599.
        clickPie(450);
        QCOMPARE(SelectedTimeZone, 2);
        DeletePrompt = prompt;
        // The recorder hands this answer to the question box if one is shown.
        messages->answers.push_back(answer);
        page().Button4->click();
        QCOMPARE(messages->texts(),
                 prompt ? QStringList{"Are you sure you want to remove the selected timezone?"}
                        : QStringList());
        // The selection returns to zone 1 whether or not the zone was removed.
        QCOMPARE(SelectedTimeZone, 1);
        if (!removed) {
            QCOMPARE(regInt(dayKey(2), "NumberOfTimeZones"), 4);
            QCOMPARE(regInt(TimeZoneKey(2, 2), "Start Time"), 300);
            return;
        }
        QCOMPARE(regInt(dayKey(2), "NumberOfTimeZones"), 3);
        QCOMPARE(regInt(TimeZoneKey(2, 1), "Start Time"), 0);
        QCOMPARE(regString(TimeZoneKey(2, 1), "Cost"), "0.0100");
        // The former zones 3 and 4, with all their values, are 2 and 3.
        QCOMPARE(regInt(TimeZoneKey(2, 2), "Start Time"), 600);
        QCOMPARE(regInt(TimeZoneKey(2, 2), "End Time"), 899);
        QCOMPARE(regString(TimeZoneKey(2, 2), "Cost"), "0.0300");
        QCOMPARE(regString(TimeZoneKey(2, 2), "ConnectionFee"), "0.3000");
        // The former zone 3 keeps its fee type 3 % 2 = 1 after moving down to 2.
        QCOMPARE(regInt(TimeZoneKey(2, 2), "ConnectionFeeType"), 1);
        QCOMPARE(regInt(TimeZoneKey(2, 3), "Start Time"), 900);
        QCOMPARE(regString(TimeZoneKey(2, 3), "Cost"), "0.0400");
        // The slice at 07:30 is now a gap.
        QCOMPARE(pixel(450, 40), QColor(Qt::white));
    }

    // Restriction bit 0: the pop-up does nothing for a user, everything for
    // the administrator; the edits stay disabled after every selection.
    void thePopUpHonoursTheRestriction() {
        writeZones(2, {{0, 599}, {600, 1439}});
        DeletePrompt = false;
        // Sets only bit 0 of the restrictions.
        Restrictions = 1;
        showDay(2);
        clickPie(900);
        QCOMPARE(SelectedTimeZone, 2);
        QVERIFY(!page().CostEdit->isEnabled());
        QVERIFY(!page().StandingChargeRadio->isEnabled());
        // Each item records itself even when it does nothing.
        for (QAction* item : {page().Add1, page().Copy1, page().Remove2}) {
            // Both names are reset so that each trigger must write them itself.
            CurrentUnitName = CurrentProcedureName = "Unknown";
            item->trigger();
            QCOMPARE(CurrentUnitName, "Properties");
            QCOMPARE(QString(CurrentProcedureName), item->objectName() + "Click");
        }
        // No zone was removed and no dialog opened while restricted.
        QCOMPARE(regInt(dayKey(2), "NumberOfTimeZones"), 2);
        QVERIFY(host->shown.isEmpty());

        IsAdmin = true;
        clickPie(900);
        QVERIFY(page().CostEdit->isEnabled());
        // As administrator, Add and Copy open their dialogs, and Remove takes zone 2 away at once
        // because DeletePrompt is off, leaving one zone.
        page().Add1->trigger();
        page().Copy1->trigger();
        page().Remove2->trigger();
        QCOMPARE(regInt(dayKey(2), "NumberOfTimeZones"), 1);
        QCOMPARE(host->shown, (QList<DialogId>{DialogId::TimeZone, DialogId::TimeZoneCopy}));
    }

    void theButtonsOpenTheirDialogs() {
        page().Button6->click();
        page().Button8->click();
        page().Button15->click();
        page().Button5->click();
        page().Button3->click();
        // Load, Save, Holidays, Copy and Add, in the order they were clicked.
        QCOMPARE(host->shown,
                 (QList<DialogId>{DialogId::TimezonePresets, DialogId::SaveTimeZone,
                                  DialogId::Holiday, DialogId::TimeZoneCopy, DialogId::TimeZone}));
        // With no users, Add shows a message instead of a dialog, so the count of requested
        // dialogs stays at 5.
        NumberOfUsers = 0;
        page().Button3->click();
        QCOMPARE(messages->texts(), QStringList{"Please add a user first. Time-zones are "
                                                "specific to different users."});
        QCOMPARE(host->shown.size(), 5);
    }

    // A session opened at a cent a second goes on at that rate while its
    // zone is removed through the page and while a preset replaces the
    // tariff.
    void anOpenSessionKeepsItsTariff() {
        writeZones(1, {{0, 1439}});
        // 0.6 per minute is one cent per second.
        WriteRegString("Cost", TimeZoneKey(1, 1), "0.6");
        WriteRegString("ConnectionFee", TimeZoneKey(1, 1), "0");
        WriteRegInteger("ConnectionFeeType", TimeZoneKey(1, 1), 1);
        SessionChargesStartTimeZone = true;
        ModemCorrectionFactor = 0;
        AccountStartDate = DateToStr(QDate(2026, 1, 1));
        AccountEndDate = DateToStr(QDate(2027, 1, 1));
        showDay(1);
        OpenSession();
        QVERIFY(SessionOpen);
        clock->advanceSecs(9);
        UpdateSessionInformation();
        // QCOMPARE on doubles is a fuzzy comparison that is unreliable near zero, so both sides
        // are shifted by 1.
        QCOMPARE(SessionCost + 1, 0.10 + 1);

        DeletePrompt = false;
        page().Button4->click();
        // The day now has no zones at all, yet the session keeps charging at its opening rate.
        QCOMPARE(regInt(dayKey(1), "NumberOfTimeZones"), 0);
        clock->advanceSecs(10);
        UpdateSessionInformation();
        // Ten more seconds at a cent each take the cost from 0.10 to 0.20.
        QCOMPARE(SessionCost + 1, 0.20 + 1);

        QFile preset(AppDirectory + "Dear.tzp");
        QVERIFY(preset.open(QIODevice::WriteOnly));
        QByteArray text;
        // Every day type gets one all-day zone at 60 per minute, a rate a hundred times the
        // session's.
        for (int day = 1; day <= 8; ++day)
            text += "[" + DayTypeNames[day].toLatin1() +
                    "]\r\nNumberOfTimeZones=1\r\nStartTime1=0\r\nEndTime1=1439\r\nCost1=60\r\n"
                    "ConnectionFee1=5\r\nConnectionFeeType1=1\r\n";
        // A public-holidays section with no holidays closes the file.
        preset.write(text + "[Public Holidays]\r\nNumberOfHolidays=0\r\n");
        preset.close();
        QVERIFY(LoadTimeZonePresets("Dear.tzp", CurrentUser));
        // The page shows the loaded preset, proving that the new tariff reached it.
        QCOMPARE(page().CostEdit->text(), "60.0000");
        clock->advanceSecs(10);
        UpdateSessionInformation();
        // The session still gains only 0.10 over ten seconds, so it kept its opening rate of a
        // cent a second.
        QCOMPARE(SessionCost + 1, 0.30 + 1);
        CloseSession();
    }
};

WENDREL_TEST_MAIN(TestPhoneChargesPage)
#include "tst_phonechargespage.moc"
