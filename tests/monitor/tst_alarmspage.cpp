// The Alarms page of the account window and the alarm editor it opens.
#include "CoreState.h"
#include "ListColumns.h"
#include "ProgramWarnings.h"
#include "RecordingHelp.h"
#include "SettingsSymbol.h"
#include "TestSupport.h"
#include "WhenModal.h"
#include "controls/MoneyEdit.h"
#include "controls/OptionList.h"
#include "controls/TimeEdit.h"
#include "core/Alarms.h"
#include "core/Extended.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/State.h"
#include "core/UserRecords.h"
#include "core/Users.h"
#include "gui/DialogShow.h"
#include "monitor/AlarmsPage.h"
#include "monitor/Properties.h"
#include "platform/Help.h"
#include "platform/Locale.h"
#include "setup/Alarm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

using Values = std::map<QString, QVariant>;

// Appends an alarm to user 1 as the editor stores it.
void addAlarm(const Values& values) {
    // The new alarm takes the number one past the stored count: with two alarms stored it is
    // written under User1\Alarm3, and the count becomes 3.
    int count = 0;
    ReadRegInteger("NumberOfAlarms", "User1", count);
    const QString key = "User1\\Alarm" + QString::number(++count);
    // These are the defaults for every stored value. Days 255 sets every day bit, TotalCost is
    // kept as text and AlarmWaveFile "None" means no sound. Each test passes only the values it
    // cares about.
    Values all = {
        {"Use TimeZone", 0},   {"Start Time", 0},        {"End Time", 0},      {"Days", 255},
        {"AlarmType", 0},      {"HangUpPhone", 0},       {"AllowanceTime", 0}, {"TotalCost", "0"},
        {"CustomMessage", ""}, {"AlarmWaveFile", "None"}};
    // A given value replaces the default of the same name; a name that is not among the defaults
    // is added as an extra value.
    for (const auto& [name, value] : values)
        all[name] = value;
    // The QVariant's type picks the kind of registry value. Int values become integers and
    // everything else becomes a string, so a TotalCost of "2.5" is stored as text, as the editor
    // stores it.
    for (const auto& [name, value] : all) {
        if (value.typeId() == QMetaType::Int)
            WriteRegInteger(name, key, value.toInt());
        else
            WriteRegString(name, key, value.toString());
    }
    // The count is written only after all of the alarm's values are in place.
    WriteRegInteger("NumberOfAlarms", "User1", count);
}

// Reads straight from the registry object, so a missing value gives an invalid QVariant rather
// than a default. The test of refused cost limits relies on this to show that Alarm1 was never
// written.
QVariant storedValue(int alarm, const QString& name) {
    const auto value =
        RegistryObject->readValue(ProductPath("User1\\Alarm" + QString::number(alarm)), name);
    if (!value)
        return {};
    // DWORD values come back as numbers and any other type as its text, matching how addAlarm
    // writes integers and strings.
    return value->type == RegType::Dword ? QVariant(value->dword) : QVariant(value->text);
}

int storedCount() {
    // The count starts at -1 rather than 0, so any count a test compares against was read and not
    // assumed.
    int count = -1;
    ReadRegInteger("NumberOfAlarms", "User1", count);
    return count;
}

// What the editor shows, control by control.
QStringList editorState(const TAlarmForm* form) {
    // One 0 or 1 per row of the days list, Monday first, so Monday and Sunday alone read
    // "1000001".
    QStringList days;
    for (int i = 0; i < 7; ++i)
        days << QString::number(form->DaysListView->isTicked(i));
    // The twelve entries keep a fixed order: the type, the allowance hours, minutes and cost, the
    // hang-up, message and sound boxes, the wave path, the all-the-time box, the days, and the
    // start and end times. A test can therefore compare whole states or pick one entry by index.
    return {QString::number(form->AlarmTypeComboBox->currentIndex()),
            form->AllowanceTimeHours->text(),
            form->AllowanceTimeMinutes->text(),
            form->AllowanceEdit->text(),
            QString::number(form->HangUpCheck->isChecked()),
            form->CustomMessageEdit->text(),
            QString::number(form->CheckBox1->isChecked()),
            form->AlarmWaveFileLabel->text(),
            QString::number(form->AlarmAllCheck->isChecked()),
            days.join(""),
            form->StartTimeHoursEdit->text() + ":" + form->StartTimeMinutesEdit->text(),
            form->EndTimeHoursEdit->text() + ":" + form->EndTimeMinutesEdit->text()};
}

} // namespace

class TestAlarmsPage : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    // Each helper is made anew in init and destroyed in cleanup, so no state crosses from one test
    // to the next.
    std::unique_ptr<TempStore> db;
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<RecordingMessages> messages;
    std::unique_ptr<RecordingSound> sound;
    // A QPointer goes null if the window is destroyed elsewhere, so the delete in cleanup is then
    // a no-op instead of a double delete.
    QPointer<TMainForm> window;

    void logIn(int restrictions = 0) {
        // Restrictions must be stored before the log-in for them to apply to the session; a value
        // of 4 denies alarm editing.
        WriteRegInteger("Restrictions", "User1", restrictions);
        LogInAs(1);
        QVERIFY(LoggedIn);
        // Each call makes a new main window, so a test that deletes the window can log in again to
        // rebuild the page from stored data.
        window = new TMainForm;
        window->show();
    }
    // The page is found among the window's children, so page(), list() and select() are only valid
    // while a window exists.
    TAlarmsPage* page() const { return window->findChild<TAlarmsPage*>(); }
    QTreeWidget* list() const { return page()->AlarmListView; }
    // The row must exist; an out-of-range row yields a null item and clears the selection.
    void select(int row) { list()->setCurrentItem(list()->topLevelItem(row)); }
    // Runs the opener with a script for the editor it opens; false when no
    // editor opened.
    bool withEditor(const std::function<void()>& open,
                    const std::function<void(TAlarmForm*)>& script) {
        bool opened = false;
        // The callback runs while the modal dialog is open, so the script drives the live editor
        // before the opener returns.
        WhenModal modal([&](QDialog* dialog) {
            auto* form = qobject_cast<TAlarmForm*>(dialog);
            // Counts as opened only when the dialog is an alarm editor and is the one the global
            // AlarmForm points to. Any other modal dialog runs no script and leaves opened false.
            opened = form && AlarmForm == form;
            if (form)
                script(form);
            // A script that pressed OK successfully has already closed the dialog; otherwise the
            // dialog is rejected so open() can return.
            if (dialog->isVisible())
                dialog->reject();
        });
        open();
        return opened;
    }

private slots:
    void init() {
        // The core state is emplaced first and reset last, bracketing everything else the test
        // builds.
        core.emplace();
        db = std::make_unique<TempStore>();
        // The fixed time matters to the firing tests: a Sunday noon alarm with a Sunday-only
        // window from 09:00 to 17:30 is inside its window.
        clock = std::make_unique<FakeClock>(); // Sunday 15 March 2026, 12:00
        messages = std::make_unique<RecordingMessages>();
        sound = std::make_unique<RecordingSound>();
        ShowTipForm = false;
        // The trailing slash matters because the default wave path is expected to read as the home
        // path followed by "/Uh oh.wav".
        AppDirectory = db->home().path() + '/';
        FormatSettings formats = FormatSettings::defaults();
        // The pound sign shows up in the Limit column as "£ 2.5" and in the editor's cost labels
        // as "Online cost limit :£".
        formats.CurrencyString = QStringLiteral("£");
        setFmt(formats);
        // This account is user 1, under whose key every alarm here is stored.
        TUserInfo admin;
        admin.LoginName = "ann";
        admin.AccountType = "Monthly";
        admin.BillDate = "1";
        QVERIFY(AddEditUser(admin));
    }
    void cleanup() {
        // The window goes first because it may still use the helpers reset after it; the rest are
        // torn down in the reverse order of init.
        delete window;
        sound.reset();
        messages.reset();
        clock.reset();
        db.reset();
        core.reset();
    }

    // The Days bits run from Monday: 31 sets bits 0 to 4, Monday to Friday, and 0 shows no days.
    // Times are in minutes: 540 and 1020 show as 09:00 and 17:00, and an allowance of 6000 shows
    // as 100:00.
    void theListShowsEachAlarm() {
        addAlarm({{"AlarmType", 1}, {"TotalCost", "2.5"}, {"HangUpPhone", 1}});
        addAlarm({{"AlarmType", 0},
                  {"AllowanceTime", 45},
                  {"Days", 31},
                  {"Start Time", 540},
                  {"End Time", 1020}});
        addAlarm({{"AlarmType", 4}, {"AllowanceTime", 6000}, {"Days", 0}});
        logIn();
        // Reads the six column texts of one row.
        const auto row = [&](int r) {
            QStringList texts;
            for (int c = 0; c < 6; ++c)
                texts << list()->topLevelItem(r)->text(c);
            return texts;
        };
        // Cost types put the limit behind the currency symbol and a space; time types show hours
        // and minutes.
        QCOMPARE(row(0), (QStringList{"Session cost limit", "£ 2.5", "Yes", "00:00", "00:00",
                                      "Mon, Tue, Wed, Thu, Fri, Sat, Sun"}));
        QCOMPARE(row(1), (QStringList{"Session time limit", "00:45", "No", "09:00", "17:00",
                                      "Mon, Tue, Wed, Thu, Fri"}));
        QCOMPARE(row(2), (QStringList{"Daily time limit", "100:00", "No", "00:00", "00:00", ""}));
        QStringList headings;
        for (int c = 0; c < 6; ++c)
            headings << list()->headerItem()->text(c);
        QCOMPARE(headings,
                 (QStringList{"Description", "Limit", "Hang Up", "Start", "End", "Days"}));
        // The design widths, or what the heading ("Hang Up" may), the
        // longest alarm type ("Custom message time limit") or every day
        // needs.
        QCOMPARE(list()->columnWidth(1), 68);
        // The first and last columns have lower bounds only, since their widths depend on the
        // longest type name and the full day list.
        QVERIFY(list()->columnWidth(0) >= 150 && list()->columnWidth(5) >= 180);
        // The Hang Up column may widen past its design width of 54, but by no more than 20.
        QVERIFY(list()->columnWidth(2) >= 54 && list()->columnWidth(2) <= 54 + 20);
        VERIFY_COLUMNS_FIT(list());
        QCOMPARE(page()->Label4->text(),
                 "An alarm can be used to give reminders or set limts for online time, online cost "
                 "etc. To add a new alarm press the add button.");
        // Both the page's buttons and its pop-up actions carry the same three labels.
        QCOMPARE((QStringList{page()->Button12->text(), page()->Button14->text(),
                              page()->Button13->text(), page()->Add2->text(), page()->Edit4->text(),
                              page()->Remove3->text()}),
                 (QStringList{"&Add", "&Edit", "&Remove", "&Add", "&Edit", "&Remove"}));
        // After a refill the last alarm is selected.
        QCOMPARE(list()->currentItem(), list()->topLevelItem(2));
        // The global alarm count matches the three alarms stored.
        QCOMPARE(NumberOfAlarms, 3);
    }

    // The editor's texts, the limit's label by type, its help, and the
    // handlers recording themselves as the editor's.
    void theEditorsTextsHelpAndTracking() {
        logIn();
        RecordingHelp help;
        QVERIFY(withEditor(
            [&] { page()->Button12->click(); },
            [&](TAlarmForm* form) {
                // Collects the texts of tabs, group boxes, labels, buttons, the type list and the
                // day rows. Only membership is checked, not order.
                QStringList texts{form->PageControl1->tabText(0), form->PageControl1->tabText(1)};
                for (const QGroupBox* group : form->findChildren<QGroupBox*>())
                    texts << group->title();
                // Named labels are prefixed with their object name so that repeated texts such as
                // "(hrs : mins)" can be told apart.
                for (const QLabel* label : form->findChildren<QLabel*>())
                    texts << (label->objectName().isEmpty()
                                  ? label->text()
                                  : label->objectName() + '=' + label->text());
                for (const QAbstractButton* button : form->findChildren<QAbstractButton*>())
                    texts << button->objectName() + '=' + button->text();
                for (int i = 0; i < form->AlarmTypeComboBox->count(); ++i)
                    texts << form->AlarmTypeComboBox->itemText(i);
                texts << form->DaysListView->headerItem()->text(0);
                for (int i = 0; i < form->DaysListView->topLevelItemCount(); ++i)
                    texts << form->DaysListView->topLevelItem(i)->text(0);
                const QStringList expected{
                    "General",
                    "Time-zone",
                    "Alarms",
                    "Alarm Settings",
                    "Alarm indicator",
                    "Time zone",
                    "Please select the type of alarm :",
                    "Please set which days and the period of the day for which this alarm will be "
                    "used.",
                    "Label8=(hrs : mins)",
                    "Label5=Message :",
                    "Label1=Start time :",
                    "Label10=(hrs : mins)",
                    "Label2=End time :",
                    "Label9=(hrs : mins)",
                    "HangUpCheck=Hang up phone / close session",
                    "CheckBox1=Play a wave (.wav) file.",
                    "BrowseButton=&Browse...",
                    "Button3=&Play",
                    "AlarmAllCheck=Alarm active all the time",
                    "Button4=&Help",
                    "Button1=&OK",
                    "Button2=&Cancel",
                    "Session time limit",
                    "Session cost limit",
                    "Account cost limit",
                    "Custom message time limit",
                    "Daily time limit",
                    "Daily cost limit",
                    "Day of week",
                    "Monday",
                    "Tuesday",
                    "Wednesday",
                    "Thursday",
                    "Friday",
                    "Saturday",
                    "Sunday"};
                // QVERIFY2 names the first text that is missing from the editor.
                for (const QString& text : expected)
                    QVERIFY2(texts.contains(text), qPrintable(text));
                QStringList limits;
                // Types 1, 2 and 5 are the cost types, whose labels end in the currency symbol;
                // the other three ask for a time.
                for (int type = 0; type < 6; ++type) {
                    form->AlarmTypeComboBox->setCurrentIndex(type);
                    limits << form->AllowanceLabel->text();
                }
                QCOMPARE(limits, (QStringList{"Time online limit :", "Online cost limit :£",
                                              "Total cost limit :£", "Time online limit :",
                                              "Daily time limit :", "Daily cost limit :£"}));
                QCOMPARE(HelpContextTopic(form->property("helpContext").toInt()),
                         "IDH_online_alarms");

                // Each handler records its unit and procedure names in these globals when it runs,
                // so the last handler to fire can be read back.
                const auto tracked = [] {
                    return QString(CurrentUnitName) + '.' + CurrentProcedureName;
                };
                // The time edits are disabled while the all-the-time box is checked, so it is
                // unchecked on the second tab before they are clicked.
                form->PageControl1->setCurrentIndex(1);
                form->AlarmAllCheck->setChecked(false);
                QTest::mouseClick(form->StartTimeHoursEdit, Qt::LeftButton);
                QCOMPARE(tracked(), "Alarm.StartTimeHoursEditClick");
                // Keys in the end-time edits record start-time handler names, so the start and end
                // edits share their change, exit and key-press handlers.
                QTest::keyClick(form->EndTimeMinutesEdit, Qt::Key_5);
                QCOMPARE(tracked(), "Alarm.StartTimeHoursEditChange");
                QTest::keyClick(form->EndTimeMinutesEdit, Qt::Key_Return);
                QCOMPARE(tracked(), "Alarm.StartTimeMinutesEditExit");
                QTest::keyClick(form->EndTimeHoursEdit, Qt::Key_Return);
                QCOMPARE(tracked(), "Alarm.StartTimeHoursEditExit");
                QTest::keyClick(form->EndTimeHoursEdit, Qt::Key_Left);
                QCOMPARE(tracked(), "Alarm.StartTimeHoursEditKeyPress");
                // A click on the viewport is what reaches the list's own click handler.
                QTest::mouseClick(form->DaysListView->viewport(), Qt::LeftButton);
                QCOMPARE(tracked(), "Alarm.DaysListViewClick");
                form->PageControl1->setCurrentIndex(0);
                // A cost type is chosen first because the cost edit is hidden for the session-time
                // type.
                form->AlarmTypeComboBox->setCurrentIndex(1);
                QTest::mouseClick(form->AllowanceEdit, Qt::LeftButton);
                QCOMPARE(tracked(), "Alarm.AllowanceEditClick");
                form->AllowanceEdit->setText("3");
                QCOMPARE(tracked(), "Alarm.AllowanceEditChange");
                // The Help button opens the editor's help context; afterwards the recorder holds
                // exactly one topic.
                form->Button4->click();
                QCOMPARE(tracked(), "Alarm.Button4Click");
            }));
        QCOMPARE(help.topics, QStringList{"IDH_online_alarms"});
    }

    void aNewAlarmOpensWithItsDefaults() {
        logIn();
        QVERIFY(withEditor([&] { page()->Button12->click(); },
                           [&](TAlarmForm* form) {
                               QCOMPARE(form->windowTitle(), "Add new alarm");
                               // A new alarm is a session-time alarm of 00:00 and 0.0000, plays
                               // the default wave, is active all the time and covers all seven
                               // days.
                               QCOMPARE(editorState(form),
                                        (QStringList{"0", "00", "00", "0.0000", "0", "", "1",
                                                     db->home().path() + "/Uh oh.wav", "1",
                                                     "1111111", "00:00", "00:00"}));
                               // While the alarm is active all the time, every day row shows as
                               // cut and the time controls are disabled.
                               for (int i = 0; i < 7; ++i)
                                   QVERIFY(form->DaysListView->isCut(i));
                               QVERIFY(!form->StartTimeHoursEdit->isEnabled());
                               QVERIFY(!form->Label2->isEnabled());
                               QVERIFY(form->BrowseButton->isEnabled());
                               QVERIFY(!form->AllowanceEdit->isVisibleTo(form));
                               QCOMPARE(form->AllowanceLabel->text(), "Time online limit :");
                               // A session-time alarm of nothing is refused, and the dialog
                               // stays.
                               form->Button1->click();
                               QVERIFY(form->isVisible());
                           }));
        // The refusal is one message box, and nothing reaches the registry.
        QCOMPARE(messages->texts(), QStringList{"00:00 is not a valid time online limit."});
        QCOMPARE(storedCount(), 0);
    }

    // Each type made in the editor is stored as shown, reads back into the
    // editor unchanged, and fires as stored.
    void eachTypeRoundTripsAndFires_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        // The money text is built the way the alarm builds it, for the cost of 3 that the test
        // sets before firing.
        const QString spent = "You have spent " + FormatFixed(3, 2, 6) + ". ";
        QTest::newRow("session time") << 0 << "You have been online for 01:30. Limit exceeded!";
        QTest::newRow("session cost") << 1 << spent + "Limit exceeded!";
        QTest::newRow("account cost") << 2 << spent + "Limit exceeded!";
        // A custom-message alarm shows its own message rather than a limit text.
        QTest::newRow("custom message") << 3 << "Time for tea";
        QTest::newRow("daily time") << 4 << "You have been online for 01:30. Daily limit exceeded!";
        QTest::newRow("daily cost") << 5 << spent + "Daily limit exceeded!";
    }
    void eachTypeRoundTripsAndFires() {
        QFETCH(int, type);
        QFETCH(QString, message);
        logIn();
        const QString wave = db->home().file("ding.wav");
        // The queued name is what the Browse file dialog returns, so ding.wav becomes the chosen
        // sound.
        messages->fileNames = {wave};
        QStringList shown;
        QVERIFY(withEditor([&] { page()->Button12->click(); },
                           [&](TAlarmForm* form) {
                               form->AlarmTypeComboBox->setCurrentIndex(type);
                               form->AllowanceTimeHours->setText("1");
                               form->AllowanceTimeMinutes->setText("30");
                               form->AllowanceEdit->setText("2.5");
                               form->CustomMessageEdit->setText("Time for tea");
                               form->BrowseButton->click();
                               form->AlarmAllCheck->setChecked(false);
                               // Unticking the first six rows leaves Sunday alone, stored as Days
                               // 64, which is bit 6.
                               for (int day = 0; day < 6; ++day)
                                   form->DaysListView->setTicked(day, false); // Sunday only
                               // The start of 9 becomes 540 minutes and the end of 17:30 becomes
                               // 1050; the allowance of 1:30 becomes 90.
                               form->StartTimeHoursEdit->setText("9");
                               form->EndTimeHoursEdit->setText("17");
                               form->EndTimeMinutesEdit->setText("30");
                               form->Button1->click();
                               QVERIFY(!form->isVisible());
                               // The state is read after OK, while the form object still exists,
                               // so the edit that follows can be compared with it.
                               shown = editorState(form);
                           }));
        QCOMPARE(messages->fileDialogCaptions, QStringList{"Alarm wave file"});
        QCOMPARE(storedCount(), 1);
        // Every type stores both the time allowance and the cost, with the cost always to four
        // decimals. Use TimeZone is stored as 1 here because the alarm is not active all the time.
        const QList<QVariant> expected{1,  540,      1050,           64,  type, 0,
                                       90, "2.5000", "Time for tea", wave};
        const QStringList names{"Use TimeZone",  "Start Time",   "End Time",      "Days",
                                "AlarmType",     "HangUpPhone",  "AllowanceTime", "TotalCost",
                                "CustomMessage", "AlarmWaveFile"};
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(storedValue(1, names[i]), expected[i]);
        QCOMPARE(list()->topLevelItem(0)->text(0), AlarmTypeNames[type]);

        // Editing and pressing OK again rewrites Alarm1 in place, keeping the count at 1 and the
        // cost unchanged.
        select(0);
        QVERIFY(withEditor([&] { page()->Button14->click(); },
                           [&](TAlarmForm* form) {
                               QCOMPARE(form->windowTitle(), "Edit alarm");
                               QCOMPARE(editorState(form), shown);
                               form->Button1->click();
                           }));
        QCOMPARE(storedCount(), 1);
        QCOMPARE(storedValue(1, "TotalCost"), QVariant("2.5000"));

        // Ninety minutes meets the 1:30 allowance, and a cost of 3 passes the 2.5 limit, so
        // whichever type was stored is over its limit.
        SessionSeconds = DailyTimeOnline = 90 * 60;
        SessionCost = AccountCost = DailyCost = 3;
        // Fire counts are cleared so the alarm is free to fire on this check.
        ResetAlarmFireCounts();
        CheckAlarms();
        // Exactly one message and one played sound show that the alarm fired once, with the chosen
        // wave.
        QCOMPARE(messages->texts(), QStringList{message});
        QCOMPARE(sound->played, QStringList{wave});
    }

    // The cost limit is the number rounded to four decimals, never the text
    // cut short.
    void costLimitsAreRoundedToFourDecimals_data() {
        // Typed keys go through the edit's own input handling, which is why a word stores 0.0000
        // and the minus sign of "-5" is dropped.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("12.5") << "12.5"
                              << "12.5000";
        QTest::newRow("123.45") << "123.45"
                                << "123.4500";
        // 0.123456 rounds to 0.1235 rather than being cut to 0.1234.
        QTest::newRow("rounded") << "0.123456"
                                 << "0.1235";
        QTest::newRow("1e6") << "1000000"
                             << "1000000.0000";
        QTest::newRow("a word") << "word"
                                << "0.0000";
        QTest::newRow("no minus") << "-5"
                                  << "5.0000";
        QTest::newRow("largest") << "9999999999.9999"
                                 << "9999999999.9999";
        // An exponent is taken as a number, so 1.5e3 stores as 1500.0000.
        QTest::newRow("exponent") << "1.5e3"
                                  << "1500.0000";
    }
    void costLimitsAreRoundedToFourDecimals() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        logIn();
        QVERIFY(withEditor([&] { page()->Button12->click(); },
                           [&](TAlarmForm* form) {
                               form->AlarmTypeComboBox->setCurrentIndex(1);
                               // The edit is cleared and focused so the keys replace its default
                               // 0.0000 instead of adding to it.
                               form->AllowanceEdit->clear();
                               form->AllowanceEdit->setFocus();
                               QTest::keyClicks(form->AllowanceEdit, typed);
                               form->Button1->click();
                           }));
        QCOMPARE(storedValue(1, "TotalCost"), QVariant(stored));
    }

    // A cost limit too large for the edit to hold with its decimals is
    // refused, not cut to another number; the editor stays open with it.
    void costLimitsTooLargeAreRefused_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("typed");
        // Each typed value exceeds the largest limit that is accepted, 9999999999.9999, whatever
        // the cost type.
        QTest::newRow("1e20") << 1 << "1e20";
        QTest::newRow("1e10, account") << 2 << "1e10";
        QTest::newRow("eleven digits, daily") << 5 << "10000000000";
    }
    void costLimitsTooLargeAreRefused() {
        QFETCH(int, type);
        QFETCH(QString, typed);
        logIn();
        QVERIFY(withEditor([&] { page()->Button12->click(); },
                           [&](TAlarmForm* form) {
                               form->AlarmTypeComboBox->setCurrentIndex(type);
                               form->AllowanceEdit->clear();
                               form->AllowanceEdit->setFocus();
                               QTest::keyClicks(form->AllowanceEdit, typed);
                               form->Button1->click();
                               QVERIFY(form->isVisible());
                               // The refused text stays in the edit exactly as typed.
                               QCOMPARE(form->AllowanceEdit->text(), typed);
                           }));
        QCOMPARE(messages->texts(), QStringList{"Cost limit entered is too large."});
        // The refusal is an information box, and no TotalCost is written under Alarm1.
        QCOMPARE(messages->boxes.value(0).type, MsgDlgType::Information);
        QCOMPARE(storedCount(), 0);
        QVERIFY(!storedValue(1, "TotalCost").isValid());
    }

    // Active all the time stores no window and every day, whatever the
    // rows show; an edit keeps its number and the count.
    void theWindowAndTheDaysAsStored() {
        addAlarm({{"AlarmType", 4}, {"AllowanceTime", 10}});
        // Days 65 sets bits 0 and 6, Monday and Sunday. Start 600 is 10:00, and end 60 is 01:00,
        // earlier than the start.
        addAlarm({{"AlarmType", 0},
                  {"AllowanceTime", 20},
                  {"Use TimeZone", 1},
                  {"Days", 65},
                  {"Start Time", 600},
                  {"End Time", 60},
                  {"AlarmWaveFile", "None"}});
        logIn();
        select(1);
        QVERIFY(withEditor([&] { page()->Button14->click(); },
                           [&](TAlarmForm* form) {
                               // Because this stored alarm has a window, the all-the-time box
                               // opens unchecked.
                               QVERIFY(!form->AlarmAllCheck->isChecked());
                               QCOMPARE(editorState(form).value(9), "1000001"); // Monday and Sunday
                               QCOMPARE(form->StartTimeHoursEdit->text(), "10");
                               QCOMPARE(form->EndTimeHoursEdit->text(), "01");
                               // "None": no sound, and nothing to browse or play.
                               QVERIFY(!form->CheckBox1->isChecked());
                               QVERIFY(!form->BrowseButton->isEnabled());
                               QVERIFY(!form->Button3->isEnabled());
                               // Play is disabled, so the click plays nothing; the sound recorder
                               // stays empty.
                               form->Button3->click();
                               // Once active all the time, the alarm is stored with no window and
                               // every day, whatever the rows and time edits show.
                               form->AlarmAllCheck->setChecked(true);
                               form->Button1->click();
                           }));
        QVERIFY(sound->played.isEmpty());
        // The edit keeps Alarm2 in place and leaves the count at 2, and the first alarm's
        // allowance is unchanged.
        QCOMPARE(storedCount(), 2);
        QCOMPARE(storedValue(2, "Use TimeZone"), QVariant(0));
        QCOMPARE(storedValue(2, "Start Time"), QVariant(0));
        QCOMPARE(storedValue(2, "End Time"), QVariant(0));
        QCOMPARE(storedValue(2, "Days"), QVariant(255));
        QCOMPARE(storedValue(2, "AlarmWaveFile"), QVariant("None"));
        QCOMPARE(storedValue(1, "AllowanceTime"), QVariant(10));
    }

    // What was typed and not yet left counts as it will once left: no time
    // past the day's end, no allowance beyond 23:59.
    void okTakesTheTimesAsTheyWillShow() {
        logIn();
        QVERIFY(withEditor([&] { page()->Button12->click(); },
                           [&](TAlarmForm* form) {
                               form->AlarmAllCheck->setChecked(false);
                               // Bad or overlong parts are clamped on OK as if each edit had been
                               // left. Hours of 99 with minutes of "x" become 23:00, that is 1380
                               // minutes.
                               form->AllowanceTimeHours->setText("99");
                               form->AllowanceTimeMinutes->setText("x");
                               // A start of 99:75 clamps to 23:59, which is 1439 minutes. The end
                               // keeps its hours of 00 and stores its 7 minutes.
                               form->StartTimeHoursEdit->setText("99");
                               form->StartTimeMinutesEdit->setText("75");
                               form->EndTimeMinutesEdit->setText("7");
                               form->Button1->click();
                               QVERIFY(!form->isVisible());
                           }));
        QCOMPARE(storedValue(1, "AllowanceTime"), QVariant(23 * 60));
        QCOMPARE(storedValue(1, "Start Time"), QVariant(23 * 60 + 59));
        QCOMPARE(storedValue(1, "End Time"), QVariant(7));
    }

    void playPlaysTheChosenSound() {
        logIn();
        QVERIFY(withEditor([&] { page()->Button12->click(); },
                           [&](TAlarmForm* form) {
                               // With no sound chosen, Play plays the default wave found under the
                               // application directory.
                               form->Button3->click();
                               // Unchecking the sound box disables Play.
                               form->CheckBox1->setChecked(false);
                               QVERIFY(!form->Button3->isEnabled());
                           }));
        QCOMPARE(sound->played, QStringList{db->home().path() + "/Uh oh.wav"});
    }

    void removeAsksWhenDeletePromptIsSet() {
        for (int minutes : {10, 20, 30})
            addAlarm({{"AllowanceTime", minutes}});
        logIn();
        // A list refilled while the question was up may no longer show the
        // alarm the question was about: nothing is removed.
        select(1);
        // The queued answers are taken in order by successive message boxes.
        messages->answers = {mbYes};
        // Refilling the list while the question is up leaves the page unable to match the answer
        // to an alarm, so even Yes removes nothing.
        messages->whileOpen = [](const RecordingMessages::Box&) { UpdateAlarmsList(); };
        page()->Button13->click();
        QCOMPARE(storedCount(), 3);
        messages->whileOpen = nullptr;
        // Boxes are cleared so that only the next two questions are counted.
        messages->boxes.clear();

        select(1);
        messages->answers = {mbNo};
        page()->Button13->click();
        QCOMPARE(storedCount(), 3);
        messages->answers = {mbYes};
        page()->Button13->click();
        QCOMPARE(messages->texts(), QStringList(2, "Are you sure you want to remove the alarm?"));
        // Removing the second alarm moves the third down into Alarm2, and the list is refilled to
        // match.
        QCOMPARE(storedCount(), 2);
        QCOMPARE(storedValue(2, "AllowanceTime"), QVariant(30));
        QCOMPARE(list()->topLevelItemCount(), 2);
        QCOMPARE(list()->topLevelItem(1)->text(1), "00:30");

        // With the prompt off the removal asks nothing, so the box count stays at 2.
        DeletePrompt = false;
        select(1);
        page()->Button13->click();
        QCOMPARE(messages->boxes.size(), 2);
        QCOMPARE(storedCount(), 1);
        QCOMPARE(list()->topLevelItemCount(), 1);
    }

    // Removing an alarm during a session leaves each later alarm its own
    // firing count.
    void removalDuringASessionKeepsTheFiringCounts() {
        addAlarm({{"AllowanceTime", 1}});
        addAlarm({{"AllowanceTime", 5}});
        logIn();
        ResetAlarmFireCounts();
        // Only the 1-minute alarm is over its limit at one and at two minutes, and both checks
        // show a box.
        for (int minute = 1; minute <= 2; ++minute) {
            SessionSeconds = minute * 60;
            CheckAlarms();
        }
        QCOMPARE(messages->boxes.size(), 2);
        DeletePrompt = false;
        select(0);
        // Removing the first alarm moves the 5-minute one into Alarm1. Its firing count moves with
        // it, so it fires at five minutes as the third box.
        page()->Button13->click();
        SessionSeconds = 5 * 60;
        CheckAlarms();
        QCOMPARE(messages->texts().value(2), "You have been online for 00:05. Limit exceeded!");
    }

    // Alarm editing denied: the pop-up items and the double click do
    // nothing; the administrator is never denied.
    void deniedAlarmEditingSilencesThePopUpAndTheDoubleClick() {
        addAlarm({{"AllowanceTime", 10}});
        // Restriction 4 denies alarm editing, which hides the Add button.
        logIn(4);
        select(0);
        QVERIFY(page()->Button12->isHidden());
        // Each records itself though it does nothing.
        const auto tracked = [](const char* name) {
            return QString(CurrentUnitName) + "." + CurrentProcedureName ==
                   QString("Properties.") + name;
        };
        // Opened is combined across the three attempts, so one editor appearing anywhere fails the
        // check.
        bool opened = withEditor([&] { page()->Add2->trigger(); }, [](TAlarmForm*) {});
        QVERIFY(tracked("Add2Click"));
        opened |= withEditor([&] { page()->Edit4->trigger(); }, [](TAlarmForm*) {});
        QVERIFY(tracked("Edit4Click"));
        opened |= withEditor([&] { page()->AlarmListViewDblClick(); }, [](TAlarmForm*) {});
        QVERIFY(tracked("AlarmListViewDblClick"));
        QVERIFY(!opened);
        // Remove asks nothing and removes nothing, so no box is shown and the count stays 1.
        page()->Remove3->trigger();
        QVERIFY(tracked("Remove3Click"));
        QCOMPARE(storedCount(), 1);
        QVERIFY(messages->boxes.isEmpty());

        // Once administrator, the same Edit item opens the editor despite the restriction.
        IsAdmin = true;
        QVERIFY(withEditor([&] { page()->Edit4->trigger(); }, [](TAlarmForm*) {}));
    }

    // The columns fit their headings and every value, a cost limit in a long
    // currency symbol among them, at the default font and the desktop's
    // larger ones (an application font or a style sheet's), in either
    // locale; and they stay in the list's view.
    void theColumnsFitTheFontAndTheSymbol_data() {
        // Adds rows for each locale with its currency symbol, at each desktop font size, with and
        // without a style sheet.
        addDesktopFontRows({{"en_GB", "FCFA"}, {"de_DE", "Bs.F."}});
    }
    void theColumnsFitTheFontAndTheSymbol() {
        QFETCH(QString, symbol);
        QFETCH(int, points);
        QFETCH(bool, styleSheet);
        // Applies the current row's locale and symbol before any alarm text is formatted.
        useRowFormats();
        // Every type, the longest limits the editor stores, every day.
        for (int type = 0; type < 6; ++type)
            addAlarm({{"AlarmType", type},
                      {"AllowanceTime", 6000},
                      {"TotalCost", FormatFixed(55555.5, 4).left(5)},
                      {"HangUpPhone", 1},
                      {"Start Time", 1439},
                      {"End Time", 1439},
                      {"Days", 127}});
        // The desktop font is set before the window is made, so the columns are sized with it.
        const DesktopFont desktopFont(points, styleSheet);
        logIn();
        // The page is shown and the window waited on so the widths checked are those of a
        // laid-out, visible list.
        window->ShowPage(AccountPage::TabSheet1);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Row 1 is the session-cost alarm, showing the row's symbol before the cost text.
        QCOMPARE(list()->topLevelItem(1)->text(1), symbol + ' ' + FormatFixed(55555.5, 4).left(5));
        VERIFY_COLUMNS_FIT(list());
        QCOMPARE(columnsBeyondView(list()), 0);
    }

    // A new currency symbol chosen in the settings refits the Limit column
    // of the open window at once, and of the window opened again.
    void theLimitColumnFollowsTheSymbol() {
        addAlarm({{"AlarmType", 2}, {"TotalCost", "123.4"}});
        logIn();
        // The width is taken before the longer symbol is chosen.
        const int before = list()->columnWidth(1);
        // Choosing the symbol in the settings reformats and refits the open list at once.
        chooseCurrencySymbol("Bs.F.");
        QCOMPARE(list()->topLevelItem(0)->text(1), "Bs.F. 123.4");
        QVERIFY(list()->columnWidth(1) > before);
        VERIFY_COLUMNS_FIT(list());
        // Deleting the window and logging in again checks that a newly built list is also fitted.
        delete window;
        logIn();
        VERIFY_COLUMNS_FIT(list());
    }
};

// Builds the test entry point for this class.
WENDREL_TEST_MAIN(TestAlarmsPage)
#include "tst_alarmspage.moc"
