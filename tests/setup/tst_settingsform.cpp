/*
 * Tests the settings dialog. It checks that each control's change reaches its variable, the
 * "Properties" store and the open windows on OK, and that Cancel changes nothing. It also checks
 * how edits, radio buttons and the currency override keep values in range, how the tree chooses
 * pages and help topics, and who may open the dialog. Each test gets fresh core state, a temporary
 * store and recorders for message boxes and sounds, with defaults stored and the administrator
 * logged in. A second class runs in a child process on a desktop of its own, where xdotool sends
 * real key presses and clicks to the tree; main picks that class when the child variable is set.
 */
#include "CoreState.h"
#include "Desktop.h"
#include "ProgramWarnings.h"
#include "RecordingHelp.h"
#include "TestSupport.h"
#include "WhenModal.h"
#include "controls/OptionList.h"
#include "controls/TabControls.h"
#include "core/Alarms.h"
#include "core/Extended.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/State.h"
#include "gui/DialogShow.h"
#include "gui/HelpWindow.h"
#include "monitor/AlarmsPage.h"
#include "monitor/MainApp.h"
#include "monitor/Properties.h"
#include "monitor/TaskBarWindow.h"
#include "platform/Locale.h"
#include "reports/Chart.h"
#include "reports/Report.h"
#include "setup/Settings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

namespace {

// Set in the child process's environment; main clears it and runs the keyboard class instead of
// TestSettingsForm.
constexpr const char* ChildVariable = "WENDREL_SETTINGSFORM_CHILD";

// One setting with a control: how a user changes it on its page, its
// variable, and (where one shows it) what the running windows show.
struct Change {
    const char* name; // its value under "Properties"
    int node;         // the tree node of its page
    // Makes the change on the open form as a user would, answering any colour or file dialog
    // through the recording messages.
    std::function<void(TSettingsForm&, RecordingMessages&)> change;
    // Reads the variable's value at the moment of the call, for the before and after snapshots.
    std::function<QVariant()> variable;
    // Empty where no window shows the setting; otherwise it returns true once the window shows the
    // new value.
    std::function<bool()> windowFollows;
    std::function<void()> before = {}; // a starting point other than the defaults
};

// Captures the variable's address, so each call reads its current value, not the value it had when
// the table was built.
template <typename T> std::function<QVariant()> var(T* v) {
    return [v] { return QVariant::fromValue(*v); };
}

// Scrolls the row into view first, so the click lands inside the viewport; a missing row fails the
// test before any click.
void clickOption(TOptionList* list, int row) {
    QTreeWidgetItem* item = list->topLevelItem(row);
    QVERIFY(item);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// A click on a check box's or radio button's mark, as a user makes it.
void tick(QAbstractButton* button) {
    // At x 8, half-way down, the click lands on the indicator, so it toggles the control the way a
    // user's click does.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// Binds a pointer to member, so one table row can name which list of the form to click, resolved
// again on each new form.
std::function<void(TSettingsForm&, RecordingMessages&)> option(TOptionList* TSettingsForm::*list,
                                                               int row) {
    return [list, row](TSettingsForm& f, RecordingMessages&) { clickOption(f.*list, row); };
}

// Clears the old text with select-all and Delete, then types one character at a time, so the edit
// filters the keys as it would a user's.
std::function<void(TSettingsForm&, RecordingMessages&)> type(QLineEdit* TSettingsForm::*edit,
                                                             const QString& text) {
    return [edit, text](TSettingsForm& f, RecordingMessages&) {
        (f.*edit)->selectAll();
        QTest::keyClick(f.*edit, Qt::Key_Delete);
        QTest::keyClicks(f.*edit, text);
    };
}

// Queues the colour that the recording colour dialog will return, then clicks the panel that opens
// it.
std::function<void(TSettingsForm&, RecordingMessages&)> colour(TColorPanel* TSettingsForm::*panel,
                                                               int chosen) {
    return [panel, chosen](TSettingsForm& f, RecordingMessages& m) {
        m.colours = {chosen};
        QTest::mouseClick(f.*panel, Qt::LeftButton);
    };
}

// Reads the value back from "Properties", seeded with a value of the same type that differs from
// like: negated, plus one, or with ? appended. Should the read leave the seed in place, the result
// cannot equal like. Example: like true seeds false, so a missing entry gives false and the
// comparison fails.
QVariant stored(const QVariant& like, const char* name) {
    switch (like.typeId()) {
    case QMetaType::Bool: {
        bool b = !like.toBool();
        ReadRegBool(name, "Properties", b);
        return b;
    }
    case QMetaType::Int: {
        int i = like.toInt() + 1;
        ReadRegInteger(name, "Properties", i);
        return i;
    }
    default: {
        QString s = like.toString() + "?";
        ReadRegString(name, "Properties", s);
        return s;
    }
    }
}

// The visible state of a floating-window text.
bool textShown(const char* name) {
    // Uses isHidden rather than isVisible, so the answer does not depend on whether the floating
    // window itself is shown.
    return !TaskBarWindowForm->findChild<QLabel*>(name)->isHidden();
}

QAction* trayItem(const char* name) {
    return MainAppForm->findChild<QAction*>(name);
}

// The numbers, as strings, of the tree nodes not hidden, in index order; compared with lists such
// as {"8","9","10"}.
QStringList visibleNodes(const TSettingsForm& form) {
    QStringList shown;
    for (int i = 0; i < TSettingsForm::NodeCount; ++i)
        if (!form.Node(i)->isHidden())
            shown << QString::number(i);
    return shown;
}

} // namespace

class TestSettingsForm : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    std::unique_ptr<TempStore> db;
    std::unique_ptr<RecordingMessages> messages;
    std::unique_ptr<RecordingSound> sound;

    // Resets every setting, sets the currency to the pound sign, the time server to the first
    // preset and the sounds to files in the temporary home, then stores all of it, so each table
    // row starts from the same stored and in-memory state.
    void defaults() {
        SetDefaultSettings();
        OriginalCurrencyString = QStringLiteral("£");
        OverrideCurrencyString = OriginalCurrencyString;
        NTPClockServer = PresetTimeServers.first();
        Fmt().CurrencyString = OriginalCurrencyString;
        ConnectionSound = db->home().file("Ringin.wav");
        DisconnectionSound = db->home().file("Ringout.wav");
        WriteSettingsToDatabase();
    }

    // User 0 is the administrator and user 1 is Alice; LoggedIn is always set true here, and a
    // test may clear it afterwards.
    void logIn(bool admin) {
        LoggedIn = true;
        CurrentUser = admin ? 0 : 1;
        IsAdmin = admin;
        LoginName = admin ? QStringLiteral("ADMIN") : QStringLiteral("Alice");
    }

private slots:
    void init() {
        core.emplace();
        db = std::make_unique<TempStore>();
        messages = std::make_unique<RecordingMessages>();
        sound = std::make_unique<RecordingSound>();
        // The format settings are reset before defaults(), which then overwrites their currency
        // symbol.
        Fmt() = FormatSettings::defaults();
        defaults();
        logIn(true);
    }
    // Torn down in the reverse order of init.
    void cleanup() {
        sound.reset();
        messages.reset();
        db.reset();
        core.reset();
    }

    // Each setting changed on its page and confirmed with OK: the variable,
    // the database and the running windows follow, and nothing else moves.
    void okAppliesAndSavesEverySetting() {
        // The tray, floating, account and report windows exist so that windowFollows can look at
        // what they show.
        TMainAppForm tray;
        TTaskBarWindowForm floating;
        TMainForm account;
        MainForm = &account;
        TReportForm report;
        ReportForm = &report;
        // Declared after the windows, so the guard clears MainForm and ReportForm before those
        // locals are destroyed.
        const auto forget = qScopeGuard([] {
            MainForm = nullptr;
            ReportForm = nullptr;
        });
        QToolButton* toolButton = account.findChild<QToolButton*>("ToolButton1");
        QVERIFY(toolButton);
        TChart& chart = *report.Chart1;
        const QString wave = db->home().file("bell.wav");

        using F = TSettingsForm;
        using N = TSettingsForm::NodeIndex;
        // One row per setting that has a control. A row whose change would do nothing from the
        // defaults supplies before; for example, the currency string ticks the override first so
        // its edit is enabled.
        const QList<Change> table = {
            {"DeletePrompt",
             N::MiscellaneousNode,
             option(&F::GeneralListView, 0),
             var(&DeletePrompt),
             {}},
            {"ShowGridLines",
             N::MiscellaneousNode,
             option(&F::GeneralListView, 1),
             var(&ShowGridLines),
             {}},
            {"LoadAtStartUp",
             N::MiscellaneousNode,
             option(&F::GeneralListView, 2),
             var(&LoadAtStartUp),
             {}},
            {"SeperateDays",
             N::MiscellaneousNode,
             option(&F::GeneralListView, 3),
             var(&SeperateDays),
             {}},
            {"DisplayBillWindow",
             N::MiscellaneousNode,
             option(&F::GeneralListView, 4),
             var(&DisplayBillWindow),
             {}},
            {"UseStandardToolbar", N::MiscellaneousNode, option(&F::GeneralListView, 5),
             var(&UseStandardToolbar), [&] { return !toolButton->autoRaise(); }},
            {"ShowSplashForm",
             N::MiscellaneousNode,
             option(&F::GeneralListView, 6),
             var(&ShowSplashFormSetting),
             {}},
            {"PromptOnExit",
             N::MiscellaneousNode,
             option(&F::GeneralListView, 7),
             var(&PromptOnExit),
             {}},
            {"OverrideCurrency",
             N::MiscellaneousNode,
             [](F& f, RecordingMessages&) { tick(f.CheckBox3); },
             var(&OverrideCurrency),
             {}},
            {"OverrideCurrencyString", N::MiscellaneousNode, type(&F::Edit3, "EUR"),
             var(&OverrideCurrencyString), [] { return Fmt().CurrencyString == "EUR"; },
             [] { OverrideCurrency = true; }},
            {"AutoLogonLastUser",
             N::OnlineGeneralNode,
             option(&F::SessionListView, 0),
             var(&AutoLogonLastUser),
             {}},
            {"AutoOpenSession", N::OnlineGeneralNode, option(&F::SessionListView, 1),
             var(&AutoOpenSession),
             [&] {
                 // After the change, the automatic session command is disabled in both the tray
                 // and the account window.
                 return !trayItem("Disableautosessionopenclose1")->isEnabled() &&
                        !account.findChild<QAction*>("Disableautosessionopenclose2")->isEnabled();
             }},
            {"ProgramRunOnFullConnect",
             N::OnlineGeneralNode,
             option(&F::SessionListView, 2),
             var(&ProgramRunOnFullConnect),
             {}},
            {"SessionChargesStartTimeZone",
             N::OnlineGeneralNode,
             option(&F::SessionListView, 3),
             var(&SessionChargesStartTimeZone),
             {}},
            {"ModemDetectionType",
             N::ModemNode,
             [](F& f, RecordingMessages&) { tick(f.RadioButton3); },
             var(&ModemDetectionType),
             {}},
            {"ModemCorrectionFactor",
             N::ModemNode,
             type(&F::Edit1, "25"),
             var(&ModemCorrectionFactor),
             {}},
            {"AutoClockCorrect",
             N::ClockNode,
             [](F& f, RecordingMessages&) { tick(f.RadioButton5); },
             var(&AutoClockCorrect),
             {}},
            {"NTPClockServer",
             N::ClockNode,
             [](F& f, RecordingMessages&) {
                 // Picks the server by its text, so the row does not depend on the combo box's
                 // order.
                 f.ComboBox1->setCurrentIndex(f.ComboBox1->findText("asia.pool.ntp.org"));
             },
             var(&NTPClockServer),
             {}},
            {"ShowFloatingWindow",
             N::MonitorNode,
             [](F& f, RecordingMessages&) { tick(f.EnableSessionMonitorCheck); },
             var(&ShowFloatingWindow),
             {}},
            {"ShowCostsBeforeTime",
             N::MonitorNode,
             option(&F::SessionMonitorListView, 0),
             var(&ShowCostsBeforeTime),
             {}},
            {"ShowMonitorSessionTime",
             N::MonitorNode,
             option(&F::SessionMonitorListView, 1),
             var(&ShowMonitorSessionTime),
             {}},
            {"ShowMonitorDailyCost", N::MonitorNode, option(&F::SessionMonitorListView, 2),
             var(&ShowMonitorDailyCost), [] { return !textShown("DailyText"); }},
            {"ShowMonitorAccountCost", N::MonitorNode, option(&F::SessionMonitorListView, 3),
             var(&ShowMonitorAccountCost), [] { return !textShown("AccountText"); }},
            {"ShowMonitorReceived", N::MonitorNode, option(&F::SessionMonitorListView, 4),
             var(&ShowMonitorReceived), [] { return textShown("ReceivedText"); }},
            {"ShowMonitorTransmitted", N::MonitorNode, option(&F::SessionMonitorListView, 5),
             var(&ShowMonitorTransmitted), [] { return textShown("TransmittedText"); }},
            {"SessionMonitorFontSize", N::MonitorNode,
             [](F& f, RecordingMessages&) { f.SpinEdit3->setValue(14); },
             var(&SessionMonitorFontSize),
             [] {
                 // The floating timer text's font takes the size set on the page.
                 return TaskBarWindowForm->findChild<QLabel*>("TimerFloatingText")
                            ->font()
                            .pointSize() == 14;
             }},
            {"SessionMonitorFontBold", N::MonitorNode,
             [](F& f, RecordingMessages&) { tick(f.FontBoldCheck); }, var(&SessionMonitorFontBold),
             [] {
                 return TaskBarWindowForm->findChild<QLabel*>("TimerFloatingText")->font().bold();
             }},
            {"PlaySoundOnConnect",
             N::SoundsNode,
             [](F& f, RecordingMessages&) { tick(f.ConnectionSoundCheck); },
             var(&PlaySoundOnConnect),
             {}},
            {"PlaySoundOnDisconnect",
             N::SoundsNode,
             [](F& f, RecordingMessages&) { tick(f.DisconnectionSoundCheck); },
             var(&PlaySoundOnDisconnect),
             {}},
            {"ConnectionSound",
             N::SoundsNode,
             [wave](F& f, RecordingMessages& m) {
                 // The recording file dialog answers with bell.wav, and the edit shows the file
                 // name only, not its folder.
                 m.fileNames = {wave};
                 QTest::mouseClick(f.Button4, Qt::LeftButton);
                 QCOMPARE(f.ConnectionSoundString->text(), QString("bell.wav"));
             },
             var(&ConnectionSound),
             {}},
            {"DisconnectionSound",
             N::SoundsNode,
             [wave](F& f, RecordingMessages& m) {
                 m.fileNames = {wave};
                 QTest::mouseClick(f.Button5, Qt::LeftButton);
                 QCOMPARE(f.DisconnectionSoundString->text(), QString("bell.wav"));
             },
             var(&DisconnectionSound),
             {}},
            {"AutoHangupConnection",
             N::AdvancedNode,
             [](F& f, RecordingMessages&) { tick(f.CheckBox1); },
             var(&AutoHangupConnection),
             {}},
            {"HangupMinimumBytes",
             N::AdvancedNode,
             type(&F::Edit2, "5000"),
             var(&HangupMinimumBytes),
             {}},
            {"HangupTime",
             N::AdvancedNode,
             [](F& f, RecordingMessages&) { f.SpinEdit4->setValue(45); },
             var(&HangupTime),
             {}},
            {"DisplayGraphAs3D", N::ReportGeneralNode, option(&F::GraphListView, 0),
             var(&DisplayGraphAs3D), [&] { return !chart.View3D; }},
            {"ShowValueMarkers", N::ReportGeneralNode, option(&F::GraphListView, 1),
             var(&ShowValueMarkers), [&] { return chart.Series1.MarksVisible; }},
            {"AnimatedZoom", N::ReportGeneralNode, option(&F::GraphListView, 2), var(&AnimatedZoom),
             [&] { return chart.AnimatedZoom; }},
            {"FillGraphBackground", N::ReportGeneralNode, option(&F::GraphListView, 3),
             var(&FillGraphBackground),
             [&] { return chart.GradientVisible && chart.BackImage.isNull(); }},
            {"StartGraphColor", N::ColoursNode, colour(&F::ShadedColorPanel, 0x0000FF),
             var(&StartGraphColor), [&] { return chart.GradientStartColor == Qt::red; }},
            {"FinishGraphColor", N::ColoursNode, colour(&F::FinishShadedColorPanel, 0x00FF00),
             var(&FinishGraphColor), [&] { return chart.GradientEndColor == Qt::green; }},
            {"GraphSeriesColor", N::ColoursNode, colour(&F::SeriesColorPanel, 0xFF0000),
             var(&GraphSeriesColor), [&] { return chart.Series1.SeriesColor == Qt::blue; }},
            {"DisconnectOnExit",
             N::SecurityNode,
             option(&F::SecurityListView, 0),
             var(&DisconnectOnExit),
             {}},
            {"AllowToBeExited", N::SecurityNode, option(&F::SecurityListView, 1),
             var(&AllowToBeExited),
             [&] {
                 // After the change, Exit is disabled in both the tray and the account window.
                 return !trayItem("Exit")->isEnabled() &&
                        !account.findChild<QAction*>("CloseandexitWendrel1")->isEnabled();
             }},
            {"DisableDialUp",
             N::SecurityNode,
             option(&F::SecurityListView, 2),
             var(&DisableDialUp),
             {}},
            {"AdminSettingsLockOut",
             N::SecurityNode,
             option(&F::SecurityListView, 3),
             var(&AdminSettingsLockOut),
             {}},
            {"AlwaysPromptPassword",
             N::SecurityNode,
             option(&F::SecurityListView, 4),
             var(&AlwaysPromptPassword),
             {}},
            {"DontBackupDatabase",
             N::SecurityNode,
             option(&F::SecurityListView, 5),
             var(&DontBackupDatabase),
             {}},
            {"CheckClockTamper",
             N::SecurityNode,
             option(&F::SecurityListView, 6),
             var(&CheckClockTamper),
             {}},
        };

        // Every value under "Properties" that has a control, by name.
        auto snapshot = [&] {
            // The value of each table variable, keyed by its store name.
            QVariantMap all;
            for (const Change& c : table)
                all.insert(c.name, c.variable());
            return all;
        };
        // Each row starts from stored defaults, opens a fresh form on its page, makes its change
        // and presses OK.
        for (const Change& c : table) {
            defaults();
            if (c.before)
                c.before();
            const QVariantMap before = snapshot();
            {
                // The form lives only inside this block, so whatever happens when it is destroyed
                // has happened before the after snapshot.
                TSettingsForm form;
                form.show();
                // Selecting the row's node shows its page, so its controls can be clicked.
                form.SettingsTreeView->setCurrentItem(form.Node(c.node));
                c.change(form, *messages);
                QTest::mouseClick(form.Button1, Qt::LeftButton);
                QVERIFY2(form.result() == QDialog::Accepted, c.name);
            }
            QVariantMap after = snapshot();
            // The changed setting must differ from its value before OK.
            QVERIFY2(after.value(c.name) != before.value(c.name), c.name);
            // The store must hold the new value, read with a seed that differs from it.
            QCOMPARE(stored(after.value(c.name), c.name), after.value(c.name));
            // Putting back the old value of the changed setting lets one map comparison show that
            // no other setting moved.
            after.insert(c.name, before.value(c.name));
            QCOMPARE(after, before); // nothing else moved
            if (c.windowFollows)
                QVERIFY2(c.windowFollows(), c.name);
        }
        // No row raised a message box.
        QVERIFY(messages->boxes.isEmpty());
        // Browsing chooses a sound; it does not play it.
        QVERIFY(sound->played.isEmpty());
    }

    // OK gives the online detection command back only to those who may use it.
    void okKeepsTheOnlineDetectionRestriction() {
        TMainAppForm tray;
        QAction* detection = tray.findChild<QAction*>("Disableautosessionopenclose1");
        // The lock-out is off in every row, so only the login, the administrator flag and
        // Restrictions vary.
        AdminSettingsLockOut = false;
        const auto unrestrict = qScopeGuard([] { Restrictions = 0; });
        // In the rows, the command ends disabled only for a logged-in plain user with Restrictions
        // 1, or when no one is logged in; Restrictions 2 for a plain user leaves it enabled.
        const struct {
            bool loggedIn, admin;
            int restrictions;
            bool enabled;
        } cases[] = {
            {true, true, 1, true},  {true, false, 0, true},   {true, false, 1, false},
            {true, false, 2, true}, {false, false, 0, false},
        };
        for (const auto& c : cases) {
            logIn(c.admin);
            LoggedIn = c.loggedIn;
            Restrictions = c.restrictions;
            // Starts the command in the opposite state, so the comparison proves that OK set it.
            detection->setEnabled(!c.enabled);
            TSettingsForm form;
            form.show();
            form.Button1->click();
            QCOMPARE(detection->isEnabled(), c.enabled);
        }
    }

    // Cancel keeps every setting, in memory and stored, while the chart
    // keeps the colour it previewed until its window applies the settings.
    void cancelChangesNothingButThePreview() {
        TReportForm report;
        ReportForm = &report;
        const auto forget = qScopeGuard([] { ReportForm = nullptr; });
        TSettingsForm form;
        form.show();
        // Four settings and the series colour are changed on the form, but none of them is
        // confirmed.
        clickOption(form.GeneralListView, 0);
        clickOption(form.SecurityListView, 3);
        tick(form.RadioButton5);
        form.SpinEdit4->setValue(99);
        messages->colours = {0x0000FF};
        QTest::mouseClick(form.SeriesColorPanel, Qt::LeftButton);
        // The colour dialog opened once, starting from the series colour's current value.
        QCOMPARE(messages->colourDialogStarts, QList<int>{13172661});
        // The chart already shows the chosen colour as a preview before any OK.
        QCOMPARE(report.Chart1->Series1.SeriesColor, QColor(Qt::red));
        // Escape rejects the dialog.
        QTest::keyClick(&form, Qt::Key_Escape);
        QCOMPARE(form.result(), int(QDialog::Rejected));

        QVERIFY(DeletePrompt && AdminSettingsLockOut && AutoClockCorrect);
        QCOMPARE(HangupTime, 30);
        QCOMPARE(GraphSeriesColor, 13172661);
        // Defaults are loaded and the three flags cleared first, so reading the store back can set
        // them only if they were stored.
        SetDefaultSettings();
        DeletePrompt = AdminSettingsLockOut = AutoClockCorrect = false;
        ReadSettingsFromDatabase();
        QVERIFY(DeletePrompt && AdminSettingsLockOut && AutoClockCorrect);
        QCOMPARE(GraphSeriesColor, 13172661);
        QCOMPARE(report.Chart1->Series1.SeriesColor, QColor(Qt::red));
        // A colour dialog that is cancelled changes nothing.
        TSettingsForm again;
        again.show();
        // No colour is queued here, and the panel keeps StartGraphColor.
        QTest::mouseClick(again.ShadedColorPanel, Qt::LeftButton);
        QCOMPARE(again.ShadedColorPanel->Color(), StartGraphColor);
    }

    // The edits take digits only, the seconds edit two of them; no number
    // becomes 0, and a detection type the dialog does not know becomes "On
    // modem dial".
    void editsAndRadiosKeepTheirValuesSane() {
        // An edit, the keys typed, what the edit then shows, the variable it sets and the value OK
        // stores there.
        struct Case {
            QLineEdit* TSettingsForm::*edit;
            QString typed;
            QString shown;
            int* setting;
            int stored;
        };
        // Edit1 keeps at most two digits and drops the minus sign; Edit2 drops letters; text with
        // no digits stores 0; eleven nines, shown in full in Edit2, store the largest int rather
        // than overflowing.
        const QList<Case> cases = {
            {&TSettingsForm::Edit1, "123", "12", &ModemCorrectionFactor, 12},
            {&TSettingsForm::Edit1, "-5", "5", &ModemCorrectionFactor, 5},
            {&TSettingsForm::Edit1, "ab", "", &ModemCorrectionFactor, 0},
            {&TSettingsForm::Edit2, "12a3", "123", &HangupMinimumBytes, 123},
            {&TSettingsForm::Edit2, "-", "", &HangupMinimumBytes, 0},
            {&TSettingsForm::Edit2, "99999999999", "99999999999", &HangupMinimumBytes,
             std::numeric_limits<int>::max()},
        };
        for (const Case& c : cases) {
            TSettingsForm form;
            form.show();
            // A fresh form for each case; type clears the edit before typing.
            type(c.edit, c.typed)(form, *messages);
            QCOMPARE((form.*c.edit)->text(), c.shown);
            form.Button1->click();
            QCOMPARE(*c.setting, c.stored);
        }

        // An unknown type falls back to the first radio button, so OK stores 1 in place of 3.
        ModemDetectionType = 3;
        TSettingsForm form;
        form.show();
        QVERIFY(form.RadioButton1->isChecked());
        form.Button1->click();
        QCOMPARE(ModemDetectionType, 1);
    }

    // Without the floating window its options are ghosted and locked, yet
    // keep their ticks through OK.
    void monitorOptionsGhostWithTheFloatingWindow() {
        ShowMonitorReceived = true;
        TSettingsForm form;
        form.show();
        form.SettingsTreeView->setCurrentItem(form.Node(TSettingsForm::MonitorNode));
        QVERIFY(form.SpinEdit3->isEnabled());
        // Unticking the floating window ghosts all six monitor rows and the font controls.
        tick(form.EnableSessionMonitorCheck);
        for (int row = 0; row < 6; ++row)
            QVERIFY(form.SessionMonitorListView->isCut(row));
        QVERIFY(!form.SpinEdit3->isEnabled() && !form.FontBoldCheck->isEnabled() &&
                !form.Label23->isEnabled());
        // Clicks on rows 4 and 5 of the ghosted list leave their ticks alone: Received stays
        // ticked and Transmitted unticked.
        clickOption(form.SessionMonitorListView, 4);
        clickOption(form.SessionMonitorListView, 5);
        form.Button1->click();
        QVERIFY(!ShowFloatingWindow);
        QVERIFY(ShowMonitorReceived && !ShowMonitorTransmitted && ShowMonitorDailyCost);
    }

    // The dialog records no tracking names: they keep naming the window
    // handler that opened it.
    void showingKeepsTheTrackingNames() {
        // Set as if the handler that opens the dialog had just run; showing the form and changing
        // its page must leave both names as they are.
        CurrentUnitName = "Properties";
        CurrentProcedureName = "Settings1Click";
        TSettingsForm form;
        form.show();
        form.SettingsTreeView->setCurrentItem(form.Node(TSettingsForm::ReportNode));
        QCOMPARE(CurrentUnitName, "Properties");
        QCOMPARE(CurrentProcedureName, "Settings1Click");
    }

    // Unticked, the currency edit shows the locale's symbol, which OK keeps.
    void currencyOverrideFallsBackToTheLocaleSymbol() {
        OverrideCurrency = true;
        OverrideCurrencyString = QStringLiteral("EUR");
        TSettingsForm form;
        form.show();
        QVERIFY(form.Edit3->isEnabled());
        QCOMPARE(form.Edit3->text(), QString("EUR"));
        // Unticking ghosts the edit and shows the locale's symbol, here the pound sign from
        // defaults().
        tick(form.CheckBox3);
        QVERIFY(!form.Edit3->isEnabled());
        QCOMPARE(form.Edit3->text(), QString("£"));
        form.Button1->click();
        QVERIFY(!OverrideCurrency);
        QCOMPARE(OverrideCurrencyString, QString("£"));
        QCOMPARE(Fmt().CurrencyString, QString("£"));
    }

    // The override takes a few characters of plain text, and OK puts it
    // into every text that shows money at once, as text, never as markup.
    void aNewCurrencySymbolReachesEveryMoneyText() {
        TTaskBarWindowForm floating;
        TMainForm account;
        MainForm = &account;
        // Clears MainForm and the session state this test sets.
        const auto forget = qScopeGuard([] {
            MainForm = nullptr;
            SessionOpen = false;
            SessionCost = AccountCost = DailyCost = 0;
        });
        // An alarm on session cost gives the alarms list a money column to check.
        AlarmValues alarm;
        alarm.AlarmType = atSessionCost;
        alarm.TotalCost = "2.5";
        AppendAlarm(CurrentUser, alarm);
        UpdateAlarmsList();
        SessionOpen = true;
        SessionCost = 0.25;
        AccountCost = 12.5;
        // The panels are filled with the pound sign before the change, so the later texts show
        // that OK rewrote them.
        account.SetStatusPanel(2, "Session Cost : " + FormatCurrency(SessionCost, 3));
        account.SetStatusPanel(3, "Account Cost : " + FormatCurrency(AccountCost));
        UpdateSessionMonitor();
        QCOMPARE(account.StatusPanelText(3), QString("Account Cost : £12.50"));

        TSettingsForm form;
        form.show();
        tick(form.CheckBox3);
        // Markup and 46 characters are typed; the edit keeps only the first five, markup included.
        type(&TSettingsForm::Edit3, "<b>xyz" + QString(40, 'W'))(form, *messages);
        QCOMPARE(form.Edit3->text(), QString("<b>xy"));
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(Fmt().CurrencyString, QString("<b>xy"));

        const QString s = "<b>xy";
        // The session cost keeps its three decimals: 0.25 shows as 0.250.
        QCOMPARE(account.StatusPanelText(2), "Session Cost : " + s + "0.250");
        QCOMPARE(account.StatusPanelText(3), "Account Cost : " + s + "12.50");
        QCOMPARE(account.findChild<QLabel*>("Label9")->text(), "Cost per minute : " + s);
        QCOMPARE(account.findChild<QLabel*>("Label8")->text(), "Connection fee : " + s);
        QCOMPARE(account.findChild<TAlarmsPage*>()->AlarmListView->topLevelItem(0)->text(1),
                 s + " 2.5");
        QCOMPARE(floating.findChild<QLabel*>("AccountText")->text(), "Account " + s + "12.50");
        // The daily text is built through FormatCurrency, so it follows the new symbol as well.
        QCOMPARE(floating.findChild<QLabel*>("DailyText")->text(),
                 "Daily " + FormatCurrency(DailyCost));
        // Every label that shows the symbol shows it as it is.
        for (QWidget* window : std::initializer_list<QWidget*>{&account, &floating})
            for (const QLabel* label : window->findChildren<QLabel*>())
                if (label->text().contains(s))
                    QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->text()));
    }

    // The sound edits show the file's name; a cancelled browse keeps it.
    void soundsShowTheirFileNames() {
        // A full path is set, so the edit must show the file name alone.
        ConnectionSound = QStringLiteral("C:\\Windows\\Media\\ding.wav");
        TSettingsForm form;
        form.show();
        QCOMPARE(form.ConnectionSoundString->text(), QString("ding.wav"));
        QCOMPARE(form.DisconnectionSoundString->text(), QString("Ringout.wav"));
        form.Button5->click(); // cancelled
        // The cancelled browse still shows its caption and its wave-file filter.
        QCOMPARE(messages->fileDialogCaptions, QStringList{"Alarm wave file"});
        QCOMPARE(messages->fileDialogFilters, QStringList{"Wave files (*.wav)"});
        // The database's journal is no sound: refused, the choice kept.
        const QString journal = db->home().file("wendrel.db-wal");
        // The file dialog answers with the store's journal, which is refused with a message and
        // not taken as the sound.
        messages->fileNames = {journal};
        form.Button4->click();
        QCOMPARE(
            messages->texts(),
            QStringList{journal + " is one of Wendrel's own database files and cannot be used."});
        QCOMPARE(form.ConnectionSoundString->text(), QString("ding.wav"));
        QVERIFY(sound->played.isEmpty());
        // OK keeps the sound chosen before the refused browse, and the other sound is untouched.
        form.Button1->click();
        QCOMPARE(ConnectionSound, QString("C:\\Windows\\Media\\ding.wav"));
        QCOMPARE(DisconnectionSound, db->home().file("Ringout.wav"));
    }

    // The group nodes hand on to their first page, which is then the one
    // shown selected; help follows the page.
    void treeChoosesThePageAndItsHelp() {
        RecordingHelp help;
        QStringList pages;
        // Collects every help page name, so each topic asked for must have a page.
        for (const auto& page : HelpTopicPages())
            pages << page.first;
        TSettingsForm form;
        form.show();
        QCOMPARE(form.windowTitle(), QString("Wendrel Settings"));
        QCOMPARE(form.PageControl1->ActivePage(), form.GeneralSheet);
        QCOMPARE(form.SettingsTreeView->currentItem(), form.Node(TSettingsForm::MiscellaneousNode));
        // The group nodes 1 and 8 land on their first pages, 2 and 9; every other node lands on
        // itself. Nodes 8 and 10 share the reports topic, and node 0 comes last to go back to the
        // top.
        const struct {
            int node;
            int landsOn;
            TTabExSheet* TSettingsForm::*sheet;
            const char* topic;
        } cases[] = {
            {1, 2, &TSettingsForm::GeneralOnlineSheet, "IDH_settings_window_general_online"},
            {3, 3, &TSettingsForm::OnlineModemSheet, "IDH_settings_window_modem_detection"},
            {4, 4, &TSettingsForm::OnlineClockSheet, "IDH_settings_window_clock_correction"},
            {5, 5, &TSettingsForm::OnlineConnectionSheet, "IDH_settings_window_session_monitor"},
            {6, 6, &TSettingsForm::OnlineSoundsSheet, "IDH_settings_window_online_sounds"},
            {7, 7, &TSettingsForm::AdvancedOnlineSheet, "IDH_settings_window_online_advanced"},
            {8, 9, &TSettingsForm::ReportGeneralSheet, "IDH_settings_window_reports"},
            {10, 10, &TSettingsForm::ReportColourSheet, "IDH_settings_window_reports"},
            {11, 11, &TSettingsForm::SecuritySheet, "IDH_settings_window_security"},
            {0, 0, &TSettingsForm::GeneralSheet, "IDH_wendrel_settings"},
        };
        for (const auto& c : cases) {
            help.topics.clear();
            QTreeWidget* tree = form.SettingsTreeView;
            // Scrolled into view so that the click's rectangle is on screen.
            tree->scrollToItem(form.Node(c.node));
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                              tree->visualItemRect(form.Node(c.node)).center());
            QCOMPARE(tree->currentItem(), form.Node(c.landsOn));
            QCOMPARE(tree->selectedItems(), QList<QTreeWidgetItem*>{form.Node(c.landsOn)});
            QCOMPARE(form.PageControl1->ActivePage(), form.*c.sheet);
            QVERIFY((form.*c.sheet)->isVisible());
            // Only the active sheet is visible; every other page is hidden.
            for (int i = 0; i < form.PageControl1->GetPageCount(); ++i)
                if (form.PageControl1->GetPage(i) != form.*c.sheet)
                    QVERIFY(!form.PageControl1->GetPage(i)->isVisible());
            // Button3 asks for help on the page shown.
            QTest::mouseClick(form.Button3, Qt::LeftButton);
            QCOMPARE(help.topics, QStringList{c.topic});
            QVERIFY2(pages.contains(c.topic), c.topic); // and the help has its page
        }
    }

    // The tray and the account window refuse anyone but the administrator
    // while the settings are locked; the administrator gets the dialog.
    void lockedSettingsAreForTheAdministrator() {
        // Dialogs open through this host with the settings dialog registered, so the tray and
        // account commands take the same path as in the program.
        DialogShow dialogs;
        setDialogHost(&dialogs);
        registerSettingsDialog(dialogs);
        TMainAppForm tray;
        TMainForm account;
        // The defaults have the lock-out on.
        QVERIFY(AdminSettingsLockOut);
        logIn(false);
        tray.findChild<QAction*>("Settings")->trigger();
        account.findChild<QAction*>("Settings1")->trigger();
        account.findChild<QToolButton*>("ToolButton10")->click();
        // Each of the three ways in is refused with the same message.
        QCOMPARE(messages->texts(), QStringList(3, "Only the administrator can change settings!"));

        logIn(true);
        QStringList shown;
        // Records the modal's title and whether SettingsForm points at it, then cancels it.
        WhenModal script([&](QDialog* modal) {
            shown << modal->windowTitle() << QString::number(SettingsForm == modal);
            qobject_cast<TSettingsForm*>(modal)->Button2->click();
        });
        tray.findChild<QAction*>("Settings")->trigger();
        QCOMPARE(shown, (QStringList{"Wendrel Settings", "1"}));
        // SettingsForm is cleared once the dialog has closed.
        QVERIFY(!SettingsForm);
        // The administrator got no new message; the three are from before.
        QCOMPARE(messages->boxes.size(), 3);
        setDialogHost(nullptr);
    }

    // From the report's Graph Setup the dialog starts on the report pages;
    // while the settings are locked, someone other than the administrator
    // reaches only those.
    void graphSetupOpensTheReportPages() {
        DialogShow dialogs;
        setDialogHost(&dialogs);
        const auto unhost = qScopeGuard([] { setDialogHost(nullptr); });
        registerSettingsDialog(dialogs);
        TReportForm report;
        ReportForm = &report;
        const auto forget = qScopeGuard([] { ReportForm = nullptr; });
        const QStringList all = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
        // A plain user under lock-out sees only the report group and its two pages; the
        // administrator, or anyone without the lock-out, sees all twelve nodes.
        const struct {
            bool admin;
            bool locked;
            QStringList nodes;
        } cases[] = {
            {false, true, {"8", "9", "10"}},
            {true, true, all},
            {false, false, all},
        };
        for (const auto& c : cases) {
            logIn(c.admin);
            AdminSettingsLockOut = c.locked;
            QStringList nodes;
            QString caption;
            bool onReportPage = false;
            bool keyedOut = true;
            WhenModal script([&](QDialog* modal) {
                auto* form = qobject_cast<TSettingsForm*>(modal);
                caption = form->windowTitle();
                nodes = visibleNodes(*form);
                // Graph Setup starts on node 9, the report's general page, with its sheet shown.
                onReportPage = form->SettingsTreeView->currentItem() == form->Node(9) &&
                               form->PageControl1->ActivePage() == form->ReportGeneralSheet &&
                               form->ReportGeneralSheet->isVisible();
                // The keyboard walks only over the nodes shown.
                for (int i = 0; i < 14; ++i) {
                    // Fourteen Down presses are more than the twelve nodes, so the walk reaches
                    // the end; reaching the security sheet means the keys left the report pages.
                    QTest::keyClick(form->SettingsTreeView, Qt::Key_Down);
                    if (form->PageControl1->ActivePage() == form->SecuritySheet)
                        keyedOut = false;
                }
                form->Button2->click();
            });
            report.GraphSetup1->trigger();
            QCOMPARE(caption, QString("Wendrel Report Settings"));
            QCOMPARE(nodes, c.nodes);
            QVERIFY(onReportPage);
            // keyedOut stays true only when the keys never reached the security page, as with
            // three nodes.
            QCOMPARE(keyedOut, c.nodes.size() == 3);
        }
        // Opened another way, the dialog is all there and starts at the top.
        logIn(false);
        AdminSettingsLockOut = false;
        QString caption;
        WhenModal script([&](QDialog* modal) {
            auto* form = qobject_cast<TSettingsForm*>(modal);
            caption = form->windowTitle() + '/' +
                      QString::number(form->PageControl1->ActivePage() == form->GeneralSheet);
            form->Button2->click();
        });
        // Opened this way by a plain user without the lock-out, it has the ordinary caption and
        // starts on the general sheet.
        ShowSettingsForm();
        QCOMPARE(caption, QString("Wendrel Settings/1"));
    }

    // A database that refuses the settings is told about; the settings are
    // still in use.
    void aRefusedSaveIsReported() {
        TSettingsForm form;
        form.show();
        clickOption(form.GeneralListView, 0);
        {
            // Every write is refused while OK runs; the guard ends before the checks.
            const RefusedWrites refused(db->store());
            form.Button1->click();
        }
        // The setting is in use in memory even though the store refused it.
        QVERIFY(!DeletePrompt);
        QCOMPARE(messages->boxes.size(), 1);
        QVERIFY(messages->boxes[0].text.startsWith(
            "The settings are in use, but could not be saved in the database: "));
        QCOMPARE(messages->boxes[0].type, MsgDlgType::Error);
        // The dialog still closes as accepted.
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }

    // Pictures of every page, for looking at, when WENDREL_SHOTS names a folder.
    void everyPageDraws() {
        TSettingsForm form;
        form.show();
        const QString folder = qEnvironmentVariable("WENDREL_SHOTS");
        for (int node = 0; node < TSettingsForm::NodeCount; ++node) {
            // Nodes 1 and 8 are groups that hand on to their first page, so they have no page of
            // their own to draw.
            if (node == 1 || node == 8)
                continue;
            form.SettingsTreeView->setCurrentItem(form.Node(node));
            const QImage picture = form.grab().toImage();
            // On the colours page, the series panel's centre must show the colour the defaults
            // give it; the point is scaled by the device pixel ratio.
            if (node == TSettingsForm::ColoursNode) {
                const QPoint centre =
                    form.SeriesColorPanel->mapTo(&form, form.SeriesColorPanel->rect().center());
                QCOMPARE(picture.pixelColor(centre * picture.devicePixelRatio()),
                         QColor(0xB5, 0xFF, 0xC8));
            }
            // Every page draws at the same logical size of 556 by 335.
            QCOMPARE(picture.size(), QSize(556, 335) * picture.devicePixelRatio());
            if (!folder.isEmpty())
                QVERIFY(picture.save(
                    QStringLiteral("%1/settings-%2.png").arg(folder).arg(node, 2, 10, QChar('0'))));
        }
        // The report pages alone, as a user who is not the administrator
        // gets them from Graph Setup.
        logIn(false);
        TSettingsForm reportOnly;
        // With the report caption and a plain user under the lock-out, the form shows the report
        // pages only.
        reportOnly.setWindowTitle(TSettingsForm::ReportCaption);
        reportOnly.show();
        QVERIFY(reportOnly.ReportPagesOnly());
        const QImage picture = reportOnly.grab().toImage();
        if (!folder.isEmpty())
            QVERIFY(picture.save(folder + "/settings-report-only.png"));
    }

    // The tree walked and clicked by real key and mouse events, under a
    // desktop of its own.
    void theTreeIsWalkedByRealKeysAndClicks() { RUN_CHILD_ON_DESKTOP(ChildVariable, 43); }
};

// Inside: the dialog on a real desktop, driven from outside by xdotool.
class TestSettingsTreeByKeys : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    std::unique_ptr<TempStore> db;
    std::unique_ptr<RecordingMessages> messages;
    // One form is shared by every test in the class; each test sets its own starting node.
    std::unique_ptr<TSettingsForm> form;
    int released = 0; // key releases the tree has seen

    // Counts releases on the tree only; returns false, so the tree still handles every event.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease)
            ++released;
        return false;
    }

    // A key pressed and released on the desktop; back once the tree had it.
    void press(const char* key) {
        // Waits up to five seconds for a release counted after this point, so the checks do not
        // run before the tree has handled the key.
        const int before = released;
        QCOMPARE(QProcess::execute("xdotool", {"key", key}), 0);
        QVERIFY2(QTest::qWaitFor([&] { return released > before; }, 5000), key);
    }

private slots:
    void initTestCase() {
        core.emplace();
        db = std::make_unique<TempStore>();
        messages = std::make_unique<RecordingMessages>();
        SetDefaultSettings();
        form = std::make_unique<TSettingsForm>();
        form->show();
        // Activation is awaited so that the keys sent to the desktop reach this window.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->SettingsTreeView->installEventFilter(this);
        // The dialog opens with the caret in the tree.
        QTRY_VERIFY(form->SettingsTreeView->hasFocus());
    }
    void cleanupTestCase() {
        form.reset();
        messages.reset();
        db.reset();
        core.reset();
    }

    // From every page each of Up, Down, Home and End lands on the page it
    // names; the group nodes are passed over, so every page is reached.
    void everyPageIsReachedByKeys_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("landsOn");
        using F = TSettingsForm;
        // The ten page nodes in tree order, without the two groups.
        const int pages[] = {F::MiscellaneousNode, F::OnlineGeneralNode, F::ModemNode,
                             F::ClockNode,         F::MonitorNode,       F::SoundsNode,
                             F::AdvancedNode,      F::ReportGeneralNode, F::ColoursNode,
                             F::SecurityNode};
        const int last = int(std::size(pages)) - 1;
        for (int i = 0; i <= last; ++i) {
            const int from = pages[i];
            // Up from the first page and Down from the last stay where they are; for example, Up
            // from MiscellaneousNode lands on it again.
            QTest::addRow("%d Up", from) << from << "Up" << pages[std::max(i - 1, 0)];
            QTest::addRow("%d Down", from) << from << "Down" << pages[std::min(i + 1, last)];
            QTest::addRow("%d Home", from) << from << "Home" << pages[0];
            QTest::addRow("%d End", from) << from << "End" << pages[last];
        }
    }
    void everyPageIsReachedByKeys() {
        QFETCH(int, from);
        QFETCH(QString, key);
        QFETCH(int, landsOn);
        QTreeWidget* tree = form->SettingsTreeView;
        tree->setCurrentItem(form->Node(from));
        press(qPrintable(key));
        QCOMPARE(tree->currentItem(), form->Node(landsOn));
        QCOMPARE(tree->selectedItems(), QList<QTreeWidgetItem*>{form->Node(landsOn)});
        verifyPage(landsOn);
    }

    // A click on a group shows its first page, that page highlighted.
    void aClickOnAGroupShowsItsFirstPage() {
        using F = TSettingsForm;
        for (const auto& [group, first] : {std::pair{F::OnlineNode, F::OnlineGeneralNode},
                                           std::pair{F::ReportNode, F::ReportGeneralNode}}) {
            QTreeWidget* tree = form->SettingsTreeView;
            tree->setCurrentItem(form->Node(F::SecurityNode));
            // Global coordinates, because xdotool moves the desktop's pointer.
            const QPoint at =
                tree->viewport()->mapToGlobal(tree->visualItemRect(form->Node(group)).center());
            QCOMPARE(QProcess::execute("xdotool", {"mousemove", QString::number(at.x()),
                                                   QString::number(at.y()), "click", "1"}),
                     0);
            // Waited for, because the click arrives through the desktop.
            QTRY_COMPARE(tree->currentItem(), form->Node(first));
            QCOMPARE(tree->selectedItems(), QList<QTreeWidgetItem*>{form->Node(first)});
            verifyPage(first);
        }
    }

private:
    // Finds the sheet of a page node and checks that it is active and visible; a node without an
    // entry, such as a group, is not checked.
    void verifyPage(int node) {
        using F = TSettingsForm;
        const std::pair<int, TTabExSheet * F::*> sheets[] = {
            {F::MiscellaneousNode, &F::GeneralSheet},
            {F::OnlineGeneralNode, &F::GeneralOnlineSheet},
            {F::ModemNode, &F::OnlineModemSheet},
            {F::ClockNode, &F::OnlineClockSheet},
            {F::MonitorNode, &F::OnlineConnectionSheet},
            {F::SoundsNode, &F::OnlineSoundsSheet},
            {F::AdvancedNode, &F::AdvancedOnlineSheet},
            {F::ReportGeneralNode, &F::ReportGeneralSheet},
            {F::ColoursNode, &F::ReportColourSheet},
            {F::SecurityNode, &F::SecuritySheet}};
        for (const auto& [n, sheet] : sheets)
            if (n == node) {
                QCOMPARE(form->PageControl1->ActivePage(), form.get()->*sheet);
                QVERIFY((form.get()->*sheet)->isVisible());
            }
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true); // as QTEST_MAIN has it
    // A process started with the child variable set clears it and runs only the keyboard class;
    // otherwise the main class runs.
    if (qEnvironmentVariableIsSet(ChildVariable)) {
        qunsetenv(ChildVariable);
        TestSettingsTreeByKeys test;
        QTEST_SET_MAIN_SOURCE_PATH
        return runTests(&test, argc, argv);
    }
    TestSettingsForm test;
    QTEST_SET_MAIN_SOURCE_PATH
    return runTests(&test, argc, argv);
}
#include "tst_settingsform.moc"
