#include "CoreState.h"
#include "ExportTargets.h"
#include "ListColumns.h"
#include "ProgramWarnings.h"
#include "SettingsSymbol.h"
#include "TestSupport.h"
#include "UserSessions.h"
#include "WhenModal.h"
#include "controls/MoneyEdit.h"
#include "core/Periods.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/SessionRecords.h"
#include "core/Settings.h"
#include "core/State.h"
#include "core/Tariff.h"
#include "core/Totals.h"
#include "gui/DialogShow.h"
#include "monitor/EditSession.h"
#include "monitor/Properties.h"
#include "monitor/SessionsPage.h"
#include "platform/Locale.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QWindow>
#include <QtTest>

#include <signal.h>
#include <sys/resource.h>

namespace {

// One zone of a day type over the whole day.
void writeZone(int dayType, const QString& cost, const QString& fee, int feeType) {
    const QString dayKey = "User1\\" + DayTypeNames[dayType];
    WriteRegInteger("NumberOfTimeZones", dayKey, 1);
    const QString key = dayKey + "\\TimeZone1";
    WriteRegInteger("Start Time", key, 0);
    WriteRegInteger("End Time", key, 0);
    WriteRegString("Cost", key, cost);
    WriteRegString("ConnectionFee", key, fee);
    WriteRegInteger("ConnectionFeeType", key, feeType);
}

} // namespace

class TestSessionsPage : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    std::unique_ptr<TempStore> db;
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<RecordingMessages> messages;
    std::unique_ptr<RecordingSound> sound;
    std::unique_ptr<DialogShow> dialogs;
    std::unique_ptr<TMainForm> window;
    TSessionsPage* page = nullptr;
    QTableView* list = nullptr;

    QString cell(int row, int column) const {
        return list->model()->index(row, column).data().toString();
    }
    void select(int row) { list->selectRow(row); }
    // The list's row of session K of Date; -1 when none shows it.
    int rowOf(const QString& date, int k) const {
        const auto& list = page->List();
        for (int row = 0; row < int(list.Rows.size()); ++row) {
            if (list.DateText(row) == date && list.Rows[row].Session == k)
                return row;
        }
        return -1;
    }
    // Every value of a day's key as stored: names, types and texts.
    static QStringList dayValues(const QString& date) {
        QStringList values;
        for (const RegValue& value : RegistryObject->values(ProductPath(SessionDayKey(1, date))))
            values << value.name + '=' + QString::number(int(value.type)) + ':' + value.text +
                          QString::number(value.dword);
        return values;
    }
    // Types Text into Edit as a user does: a click gives it the focus,
    // Ctrl+A selects what it holds, and each key goes to the editor's
    // window, which hands it to the focused edit.
    static void typeInto(QLineEdit* edit, const QString& text) {
        edit->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(edit->window()));
        QTest::mouseClick(edit, Qt::LeftButton);
        QVERIFY(edit->hasFocus());
        QWindow* window = edit->window()->windowHandle();
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }
    // A new account window in place of the open one.
    void reopen() {
        window.reset();
        window = std::make_unique<TMainForm>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        page = window->findChild<TSessionsPage*>("TabSheet2");
        list = page->findChild<QTableView*>("SessionInfoListView");
    }
    // Twelve days of the current period with a costly session each: more
    // than nine rows, and a list total in the ten thousands.
    static void writeCostlyDays() {
        for (int day = 1; day <= 12; ++day) {
            const QString date = DateToStr(QDate(2025, 3, day));
            SetDaySessionCount(date, 1);
            WriteSessionTimes(date, 1, TimeToStr(QTime(23, 58, 58)), TimeToStr(QTime(23, 59, 59)),
                              "359999", "1234.5678");
        }
    }
    // Every heading and value whole, and every column in the list's view.
    void verifyTheColumnsFit() {
        VERIFY_COLUMNS_FIT(list);
        QCOMPARE(columnsBeyondView(list), 0);
    }
    void choosePeriod(int item) {
        page->AccountComboBox->setCurrentIndex(item);
        page->AccountComboBoxChange();
    }

private slots:
    void init() {
        core.emplace();
        db = std::make_unique<TempStore>();
        setFmt(FormatSettings::defaults());
        QuietSettings();
        ShowFloatingWindow = false;
        clock = std::make_unique<FakeClock>();
        clock->setLocal(QDate(2025, 3, 20), QTime(12, 0)); // a Thursday
        messages = std::make_unique<RecordingMessages>();
        sound = std::make_unique<RecordingSound>();
        dialogs = std::make_unique<DialogShow>();
        setDialogHost(dialogs.get());
        registerEditSessionDialog(*dialogs);

        LogInMonthlyUser();
        IsAdmin = true;
        for (int day = 1; day <= 8; ++day)
            writeZone(day, "0.06", "0.10", 0);

        SetDaySessionCount("10/01/2025", 1);
        WriteSessionTimes("10/01/2025", 1, "08:00:00", "08:30:00", "1800", "0.25");
        SetDaySessionCount("03/03/2025", 3); // a Monday
        WriteSessionTimes("03/03/2025", 1, "10:00:00", "10:20:00", "1200", "0.5");
        WriteSessionTimes("03/03/2025", 2, "12:00:00", "12:01:02", "62", "1.5");
        WriteSessionTimes("03/03/2025", 3, "23:30:00", "00:15:00", "2700", "0.25");
        SetDaySessionCount("20/03/2025", 1);
        WriteSessionTimes("20/03/2025", 1, "11:00:00", "11:01:01", "61", "0.1");

        window = std::make_unique<TMainForm>();
        window->show();
        page = window->findChild<TSessionsPage*>("TabSheet2");
        QVERIFY(page);
        list = page->findChild<QTableView*>("SessionInfoListView");
        QVERIFY(list);
    }
    void cleanup() {
        CloseSession();
        window.reset();
        setDialogHost(nullptr);
        dialogs.reset();
        sound.reset();
        messages.reset();
        clock.reset();
        db.reset();
        core.reset();
    }

    // The window opens on the current period; all periods and a past one
    // can be chosen; the columns carry their captions.
    void theListShowsTheChosenPeriod() {
        QStringList heads;
        for (int c = 0; c < list->model()->columnCount(); ++c)
            heads << list->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(heads, (QStringList{"Day", "Date", "Start time", "End time", "Time Online",
                                     "Session Cost", "Daily Total", "List Total"}));
        QCOMPARE(page->AccountComboBox->currentIndex(), 3);
        QCOMPARE(list->model()->rowCount(), 6);
        QCOMPARE(cell(0, 0), "Mon");
        QCOMPARE(cell(2, 6), "£2.25");
        QCOMPARE(cell(4, 5), "£0.100");
        QCOMPARE(cell(4, 7), "£2.35");
        QVERIFY(list->selectionModel()->selectedRows().isEmpty());

        SeperateDays = false;
        ShowGridLines = true;
        choosePeriod(0);
        QCOMPARE(list->model()->rowCount(), 5);
        QVERIFY(list->showGrid());
        QCOMPARE(cell(4, 7), "£2.60");
        choosePeriod(2);
        QCOMPARE(list->model()->rowCount(), 0);
    }

    // A period of more than 3000 rows lists every session, and a row past
    // that mark still names its own session.
    void aLongListKeepsEveryRow() {
        {
            RegistryStore::Transaction transaction(*RegistryObject);
            for (const QString day : {"04/03/2025", "05/03/2025"}) {
                SetDaySessionCount(day, 1600);
                for (int k = 1; k <= 1600; ++k)
                    WriteSessionTimes(day, k, "09:00:00", "09:01:00", "60", "0.01");
            }
            transaction.commit();
        }
        choosePeriod(3);
        // Four days with sessions, each closed by a separator row.
        QCOMPARE(list->model()->rowCount(), 3 + 1 + 1600 + 1 + 1600 + 1 + 1 + 1);
        QCOMPARE(page->List().DateText(3204), "05/03/2025");
        QCOMPARE(page->Rows()[3204].Session, 1600);
        QCOMPARE(cell(3206, 1), "20/03/2025");
        QCOMPARE(cell(3206, 7), "£34.35");

        DeletePrompt = false;
        select(3204);
        page->Button18->click();
        QCOMPARE(DaySessionCount("05/03/2025"), 1599);
        QCOMPARE(list->model()->rowCount(), 3207);
    }

    // The open session's row follows each tick: the last session row (the
    // one before the separator), blinking; not while another period shows.
    void theLiveRowFollowsTheSession() {
        OpenSession();
        QVERIFY(SessionOpen);
        QCOMPARE(list->model()->rowCount(), 7);
        const int live = 5;
        QCOMPARE(cell(live, 1), "20/03/2025");
        for (int tick = 1; tick <= 3; ++tick) {
            clock->advanceSecs(60);
            CurrentTimeZone = DetermineCurrentTimeZone();
            UpdateSessionInformation();
            QCOMPARE(page->LiveRow(), live);
            QCOMPARE(cell(live, 4), OnlineIntegerToString(SessionSeconds));
            QCOMPARE(cell(live, 3), QTime(12, tick).toString("hh:mm:ss"));
            QCOMPARE(cell(live, 5), SessionCostText(SessionCost));
            QCOMPARE(cell(live, 7), FormatCurrency(AccountCost));
            const bool lit = list->model()->index(live, 0).data(Qt::BackgroundRole).isValid();
            QCOMPARE(lit, tick % 2 == 1);
        }
        // Without separators the live row is the last, also when it is the
        // only one.
        CloseSession();
        for (const QString day : {"10/01/2025", "03/03/2025", "20/03/2025"}) {
            while (DaySessionCount(day) > 0)
                RemoveSessionRecord(1, day, 1);
        }
        SeperateDays = false;
        OpenSession();
        QCOMPARE(list->model()->rowCount(), 1);
        clock->advanceSecs(1);
        UpdateSessionInformation();
        QCOMPARE(page->LiveRow(), 0);
        QCOMPARE(cell(0, 4), OnlineIntegerToString(SessionSeconds));

        choosePeriod(1);
        const QString before = cell(0, 4);
        clock->advanceSecs(5);
        UpdateSessionInformation();
        QCOMPARE(cell(0, 4), before);
        QCOMPARE(page->LiveRow(), -1);
    }

    // Remove asks first; No keeps the session, Yes removes it and refills;
    // a separator or no selection does nothing.
    void removingFromThePage() {
        select(1);
        messages->answers = {mbNo};
        page->Button18->click();
        QCOMPARE(messages->texts(),
                 QStringList{"Are you sure you want to remove the selected sessions?"});
        QCOMPARE(DaySessionCount("03/03/2025"), 3);

        select(1);
        messages->answers = {mbYes};
        page->Button18->click();
        QCOMPARE(DaySessionCount("03/03/2025"), 2);
        QCOMPARE(SessionField("03/03/2025", 2, sfStartTime), "23:30:00");
        QCOMPARE(list->model()->rowCount(), 5);
        QCOMPARE(cell(1, 6), "£0.75");

        messages->boxes.clear();
        bool edited = false;
        WhenModal editor([&](QDialog* dialog) {
            edited = true;
            dialog->reject();
        });
        select(2); // a separator
        page->Button18->click();
        page->Button7->click();
        page->SessionInfoListViewDblClick();
        list->clearSelection();
        page->Button18->click();
        page->Button7->click();
        QVERIFY(messages->boxes.isEmpty());
        QVERIFY(!edited);
        QCOMPARE(DaySessionCount("03/03/2025"), 2);

        // Without the question; the last session of today.
        DeletePrompt = false;
        select(3);
        page->Button18->click();
        QCOMPARE(DaySessionCount("20/03/2025"), 0);
        QCOMPARE(list->model()->rowCount(), 3);
        QVERIFY(messages->boxes.isEmpty());
    }

    // Removing a session works the account's totals out again: the
    // figures the alarms and the bill use, and the status bar's cost.
    void removingASessionRecomputesTheAccountTotals() {
        CalculateAccountTotals(AccountStartDate, AccountEndDate);
        QCOMPARE(AccountSessions, 4);
        QCOMPARE(AccountCost, 2.35);
        DeletePrompt = false;
        select(rowOf("03/03/2025", 2));
        page->Button18->click();
        QCOMPARE(DaySessionCount("03/03/2025"), 2);
        QCOMPARE(AccountSessions, 3);
        QCOMPARE(AccountTimeOnline, 1200 + 2700 + 61);
        QCOMPARE(AccountCost, 0.85);
        QCOMPARE(window->StatusPanelText(3), QString::fromUtf8("Account Cost : £0.85"));
    }

    // While a session is open nothing is removed or edited; a session that
    // opens while the question is open stops the removal.
    void noChangesWhileASessionIsOpen() {
        select(0);
        messages->answers = {mbYes};
        messages->whileOpen = [](const RecordingMessages::Box& box) {
            if (box.text.startsWith("Are you sure"))
                OpenSession();
        };
        page->Button18->click();
        QVERIFY(SessionOpen);
        QCOMPARE(messages->texts(),
                 (QStringList{"Are you sure you want to remove the selected sessions?",
                              "Please close the current session first."}));
        QCOMPARE(DaySessionCount("03/03/2025"), 3);
        messages->whileOpen = nullptr;

        messages->boxes.clear();
        select(0);
        page->Button7->click();
        page->Button18->click();
        QCOMPARE(messages->texts(), (QStringList{"Please close the current session first.",
                                                 "Please close the current session first."}));
        QVERIFY(!EditSessionForm);
    }

    // A user whose session editing is locked can't reach the editor or the
    // removal through the pop-up menu or a double click.
    void lockedEditingIgnoresThePopupAndDoubleClick() {
        IsAdmin = false;
        Restrictions = 16;
        messages->answers = {mbYes};
        select(0);
        page->Remove1->trigger();
        page->SessionInfoListViewDblClick();
        page->Edit3->trigger();
        QVERIFY(messages->boxes.isEmpty());
        QCOMPARE(DaySessionCount("03/03/2025"), 3);
        Restrictions = 0;
        page->Remove1->trigger();
        QCOMPARE(DaySessionCount("03/03/2025"), 2);
    }

    // The export: the file as the core writes it; a failed write says so and
    // leaves the file that was there.
    void savingTheSessionInfo() {
        const QString name = db->home().file("out.txt");
        messages->fileNames = {name};
        window->Savesessioninfoas1Click();
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        file.close();
        QDate start, end;
        QVERIFY(AccountPeriodRange(3, 4, start, end));
        QCOMPARE(written, SessionInfoExportText(page->AccountComboBox->itemText(3), start, end));
        QVERIFY(written.startsWith("Wendrel Session Information for User : ann\r\n"));
        // The owner's alone, whatever the umask.
        QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());

        // Files may grow no larger than a few bytes: the write fails.
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &small);
        messages->fileNames = {name};
        window->Savesessioninfoas1Click();
        setrlimit(RLIMIT_FSIZE, &old);
        QCOMPARE(messages->boxes.size(), 1);
        QVERIFY2(messages->boxes[0].text.startsWith("Cannot write " + name),
                 qPrintable(messages->boxes[0].text));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), written);
        QCOMPARE(QDir(db->home().path()).entryList({"out.txt*"}, QDir::Files),
                 QStringList{"out.txt"});

        messages->fileNames = {};
        window->Savesessioninfoas1Click(); // cancelled: nothing
        QCOMPARE(messages->boxes.size(), 1);
    }

    // A pipe of the export's name is refused at once, never opened (that
    // waits for a reader) and left as it was.
    void savingToAPipeIsRefused() {
        const QString name = db->home().file("out.txt");
        PipeTarget pipe(name);
        QVERIFY2(pipe.error().isEmpty(), qPrintable(pipe.error()));
        messages->fileNames = {name};
        QElapsedTimer timer;
        timer.start();
        window->Savesessioninfoas1Click();
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(messages->texts(), QStringList{"Cannot write " + name + ": Not a regular file"});
        QCOMPARE(pipe.finish(), 0);
        QVERIFY(pipe.stillAPipe());
        QCOMPARE(QDir(db->home().path()).entryList({"out.txt*"}, QDir::AllEntries | QDir::System),
                 QStringList{"out.txt"});
    }

    // The editor on the selected session: its texts, the time online from
    // the two times, and OK writing the record and refilling the list.
    void editingASession() {
        select(2);
        WhenModal script([this](QDialog* dialog) {
            auto* editor = qobject_cast<TEditSessionForm*>(dialog);
            QVERIFY(editor);
            QCOMPARE(editor->windowTitle(), "Edit Session");
            QCOMPARE(editor->GroupBox1->title(), "Session information - Monday 03/03/2025");
            QCOMPARE(editor->StartTimeMaskEdit->text(), "23:30:00");
            QCOMPARE(editor->EndTimeMaskEdit->text(), "00:15:00");
            QCOMPARE(editor->TimeOnlineMaskEdit->text(), "00:45:00");
            QVERIFY(!editor->TimeOnlineMaskEdit->isEnabled());
            QCOMPARE(editor->CostEdit->text(), "0.25");
            editor->StartTimeMaskEdit->setText("22:00:00");
            QCOMPARE(editor->TimeOnlineMaskEdit->text(), "02:15:00");
            editor->CostEdit->clear();
            QTest::keyClicks(editor->CostEdit, "-1.75");
            QCOMPARE(editor->CostEdit->text(), "1.75");
            editor->Button1->click();
        });
        page->Button7->click();
        QCOMPARE(SessionField("03/03/2025", 3, sfStartTime), "22:00:00");
        QCOMPARE(SessionField("03/03/2025", 3, sfTimeOnline), "8100");
        QCOMPARE(SessionField("03/03/2025", 3, sfCost), "1.75");
        QCOMPARE(cell(2, 4), "02:15:00");
        QCOMPARE(cell(2, 6), "£3.75");
        QCOMPARE(AccountCost, 3.85);
    }

    // Opening the editor and pressing OK with nothing edited keeps the
    // session as stored, whatever its length: the time online is not the
    // span between its two times of day when it ran for more than a day or
    // across a change of the clocks. Editing a time works it out again.
    void theEditorKeepsTheStoredTimeOnline_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("newEnd");
        QTest::addColumn<QString>("newSeconds");
        QTest::newRow("30 hours") << "10/03/2025"
                                  << "10:00:00"
                                  << "16:00:00"
                                  << "108000"
                                  << "30:00:00"
                                  << "17:00:00"
                                  << "25200";
        QTest::newRow("100 hours") << "11/03/2025"
                                   << "08:00:00"
                                   << "12:00:00"
                                   << "360000"
                                   << "100:00:00"
                                   << "08:30:00"
                                   << "1800";
        // The clocks went forward at 01:00: two hours online, three on the
        // clock.
        QTest::newRow("clocks forward") << "30/03/2025"
                                        << "00:30:00"
                                        << "03:30:00"
                                        << "7200"
                                        << "02:00:00"
                                        << "03:00:00"
                                        << "9000";
    }
    void theEditorKeepsTheStoredTimeOnline() {
        QFETCH(QString, date);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, seconds);
        QFETCH(QString, shown);
        QFETCH(QString, newEnd);
        QFETCH(QString, newSeconds);
        SetDaySessionCount(date, 1);
        WriteSessionTimes(date, 1, start, end, seconds, "6.5");
        WriteToDataFile(1, date, 1, date, sfEndDate);
        UpdateSessionInfoList();
        const QStringList stored = dayValues(date);

        select(rowOf(date, 1));
        QString online;
        WhenModal unchanged([&](QDialog* dialog) {
            const auto close = qScopeGuard([dialog] {
                if (dialog->isVisible())
                    dialog->reject();
            });
            auto* editor = qobject_cast<TEditSessionForm*>(dialog);
            online = editor->TimeOnlineMaskEdit->text();
            QTest::mouseClick(editor->Button1, Qt::LeftButton);
        });
        page->Button7->click();
        QCOMPARE(online, shown);
        QVERIFY(!EditSessionForm);
        QCOMPARE(dayValues(date), stored);

        select(rowOf(date, 1));
        WhenModal edited([&](QDialog* dialog) {
            // A failed check leaves the script early: the editor closes.
            const auto close = qScopeGuard([dialog] {
                if (dialog->isVisible())
                    dialog->reject();
            });
            auto* editor = qobject_cast<TEditSessionForm*>(dialog);
            typeInto(editor->EndTimeMaskEdit, newEnd);
            QCOMPARE(editor->EndTimeMaskEdit->text(), newEnd);
            online = editor->TimeOnlineMaskEdit->text();
            QTest::mouseClick(editor->Button1, Qt::LeftButton);
        });
        page->Button7->click();
        QCOMPARE(online, OnlineIntegerToString(newSeconds.toInt()));
        QCOMPARE(SessionField(date, 1, sfEndTime), newEnd);
        QCOMPARE(SessionField(date, 1, sfTimeOnline), newSeconds);
        QCOMPARE(SessionField(date, 1, sfStartTime), start);
    }

    // Bad times give their messages and write nothing; the editor stays.
    void invalidTimesAreRefused() {
        select(0);
        WhenModal script([this](QDialog* dialog) {
            auto* editor = qobject_cast<TEditSessionForm*>(dialog);
            editor->StartTimeMaskEdit->setText("25:00:00");
            editor->EndTimeMaskEdit->setText("10:61:00");
            editor->Button1->click();
            QVERIFY(editor->isVisible());
            QCOMPARE(messages->texts(),
                     (QStringList{"Invalid Start Time Entered", "Invalid End Time Entered"}));
            editor->Button3->click();
            QCOMPARE(messages->texts().last(), "An invalid start or end time has been entered.");
            editor->Button2->click();
        });
        page->Button7->click();
        QCOMPARE(SessionField("03/03/2025", 1, sfStartTime), "10:00:00");
    }

    // Calculate prices by the zone of the start minute: a minimum charge or
    // an added fee; a public holiday is priced by the holiday's zones.
    void calculatingTheCost_data() {
        QTest::addColumn<int>("feeType");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("holiday");
        QTest::addColumn<double>("cost");
        QTest::newRow("minimum, 60 s") << 0 << "10:01:00" << false << 0.1;
        QTest::newRow("minimum, 600 s") << 0 << "10:10:00" << false << 0.6;
        QTest::newRow("added, 60 s") << 1 << "10:01:00" << false << 0.16;
        QTest::newRow("added, 600 s") << 1 << "10:10:00" << false << 0.7;
        QTest::newRow("holiday") << 0 << "10:10:00" << true << 6.0;
    }
    void calculatingTheCost() {
        QFETCH(int, feeType);
        QFETCH(QString, end);
        QFETCH(bool, holiday);
        QFETCH(double, cost);
        writeZone(1, "0.06", "0.10", feeType);
        writeZone(PublicHoliday, "0.6", "0.10", feeType);
        if (holiday) {
            WriteRegInteger("NumberOfHolidays", "User1\\Holidays", 1);
            WriteRegString("Holiday1", "User1\\Holidays", "03/03/2025");
        }
        select(0);
        double calculated = -1;
        WhenModal script([&](QDialog* dialog) {
            auto* editor = qobject_cast<TEditSessionForm*>(dialog);
            editor->StartTimeMaskEdit->setText("10:00:00");
            editor->EndTimeMaskEdit->setText(end);
            editor->Button3->click();
            calculated = editor->CostEdit->value();
            editor->Button2->click();
        });
        page->Button7->click();
        QVERIFY(qAbs(calculated - cost) < 1e-9);
        QCOMPARE(SessionField("03/03/2025", 1, sfCost), "0.5"); // Cancel writes nothing
    }

    // A session that opens while the editor is open stops OK; once it is
    // closed, OK writes the session taken when the editor was shown, though
    // the list was refilled meanwhile.
    void theEditorKeepsItsSession() {
        select(1);
        WhenModal script([this](QDialog* dialog) {
            auto* editor = qobject_cast<TEditSessionForm*>(dialog);
            OpenSession();
            editor->EndTimeMaskEdit->setText("12:30:00");
            editor->CostEdit->setText("abc"); // OK before the edit was left
            editor->Button1->click();
            QCOMPARE(messages->texts(), QStringList{"Please close the current session first."});
            QVERIFY(editor->isVisible());
            CloseSession();
            QVERIFY(list->selectionModel()->selectedRows().isEmpty());
            editor->Button1->click();
        });
        page->Button7->click();
        QCOMPARE(SessionField("03/03/2025", 2, sfEndTime), "12:30:00");
        QCOMPARE(SessionField("03/03/2025", 2, sfTimeOnline), "1800");
        QCOMPARE(SessionField("03/03/2025", 2, sfCost), "0");
        QCOMPARE(SessionField("20/03/2025", 2, sfEndTime), "12:00:00");
    }

    // The columns fit their headings and every value they show, in either
    // locale, with a long currency symbol, at the default font and at the
    // desktop's larger fonts, set as the application's font or by a style
    // sheet (whose font reaches the list only when the window is polished);
    // on the current period and on "All" periods, whose list total runs
    // long; and they stay in the list's view.
    void theColumnsFitTheFontAndTheSymbol_data() {
        addDesktopFontRows({{"en_GB", "Bs.F."}, {"de_DE", "FCFA"}});
    }
    void theColumnsFitTheFontAndTheSymbol() {
        QFETCH(int, points);
        QFETCH(bool, styleSheet);
        useRowFormats();
        writeCostlyDays();
        const int defaultPoints = QApplication::font().pointSize();
        const DesktopFont desktopFont(points, styleSheet);
        reopen();
        QCOMPARE(list->font().pointSize(), points > 0 ? points : defaultPoints);
        for (const int item : {page->AccountComboBox->count() - 1, 0}) {
            choosePeriod(item);
            QVERIFY(list->model()->rowCount() > 9);
            verifyTheColumnsFit();
        }
    }

    // A new currency symbol chosen in the settings refits the money columns
    // of the open window at once, and of the window opened again.
    void theMoneyColumnsFollowTheSymbol() {
        writeCostlyDays();
        reopen();
        verifyTheColumnsFit();
        const int before = list->columnWidth(7);
        chooseCurrencySymbol("Bs.F.");
        QCOMPARE(cell(0, 7).left(5), "Bs.F.");
        QVERIFY(list->columnWidth(7) > before);
        verifyTheColumnsFit();
        reopen();
        verifyTheColumnsFit();
    }
};

WENDREL_TEST_MAIN(TestSessionsPage)
#include "tst_sessionspage.moc"
