/*
 * Tests the bill window and the session print form against a fresh core state, temporary store and
 * fake clock that init builds before each test and cleanup tears down in reverse order. Every test
 * starts logged in as a monthly admin, with a clock fixed at noon on 20 March 2025 and sessions
 * written straight to the store. Modal dialogs are driven by WhenModal scripts, which receive each
 * dialog as it runs and must be declared before the click that opens it. PDF output is read back
 * through the external pdftotext tool, so those checks need it installed.
 */
#include "CoreState.h"
#include "ExportTargets.h"
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "UserSessions.h"
#include "WhenModal.h"
#include "controls/BillDateEdit.h"
#include "core/Extended.h"
#include "core/Periods.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "core/State.h"
#include "core/Totals.h"
#include "core/Views.h"
#include "gui/DialogShow.h"
#include "platform/Locale.h"
#include "reports/Bill.h"
#include "reports/SessionPrint.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

namespace {

// Writes session k of a day with its end time derived from the start, e.g. 10:00:00 plus 3725 s
// gives 11:02:05, then sets the day's count to k rather than adding one, so callers write k = 1,
// 2, … in order; writing an existing day and k again replaces that session.
void writeSession(const QDate& day, int k, const QTime& start, int seconds, const QString& cost) {
    const QString date = DateToStr(day);
    WriteSessionTimes(date, k, start.toString("hh:mm:ss"),
                      start.addSecs(seconds).toString("hh:mm:ss"), QString::number(seconds), cost);
    SetDaySessionCount(date, k);
}

// The account window's status bar, and its session list's period.
struct AccountWindowStub final : AccountWindowView, SessionsPageView {
    QMap<int, QString> panels;
    int fills = 0;
    QStringList items;
    // Stays -1 until the core sets period items.
    int selected = -1;
    // Returns itself, so the sessions page and the account window are one object.
    SessionsPageView* SessionsPage() override { return this; }
    void SetStatusPanel(int index, const QString& text) override { panels[index] = text; }
    // Counts fills only; the rows themselves are not kept.
    void SetSessionRows(const SessionList&, bool) override { ++fills; }
    void SetAccountPeriodItems(const AccountPeriodItemList& i, int s) override {
        items = i.texts();
        selected = s;
    }
    int SelectedAccountPeriod() const override { return selected; }
    int AccountPeriodCount() const override { return int(items.size()); }
};

// Runs pdftotext in layout mode to standard output, waiting at most 30 s; a missing tool or a
// failed run yields an empty string. Pages in the result are separated by form feeds.
QString pdfText(const QString& pdf) {
    QProcess process;
    process.start("pdftotext", {"-layout", pdf, "-"});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class TestBillPrint : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    // Recreated per test in init, so no stored setting or session leaks between tests.
    std::unique_ptr<TempStore> db;
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<RecordingMessages> messages;
    std::unique_ptr<DialogShow> dialogs;
    std::unique_ptr<TBillForm> bill;

    // Stores the account type and bill date for "User1", then recomputes the period: the start
    // date first, since the end date is derived from it.
    void logIn(const QString& type, const QString& billDate) {
        WriteRegString("Account Type", "User1", type);
        WriteRegString("Bill Date", "User1", billDate);
        AccountStartDate = CalculateAccountStartDate();
        AccountEndDate = CalculateEndAccountDate(AccountStartDate);
    }
    QString storedBillDate() {
        QString value;
        ReadRegString("Bill Date", "User1", value);
        return value;
    }

private slots:
    // Order matters here: the core and store exist before settings and sessions are written, and
    // the dialog host is set before the session print dialog is registered with it.
    void init() {
        core.emplace();
        db = std::make_unique<TempStore>();
        setFmt(FormatSettings::defaults());
        clock = std::make_unique<FakeClock>();
        clock->setLocal(QDate(2025, 3, 20), QTime(12, 0)); // a Thursday
        messages = std::make_unique<RecordingMessages>();
        dialogs = std::make_unique<DialogShow>();
        setDialogHost(dialogs.get());
        registerSessionPrintDialog(*dialogs);
        LogInMonthlyUser();
        IsAdmin = true;
        // Sessions of 0.50 on the 3rd and 0.25 on the 4th of every month,
        // and one on the 17th.
        for (QDate day(2025, 1, 15); day <= QDate(2025, 4, 30); day = day.addDays(1)) {
            if (day.day() == 3)
                writeSession(day, 1, QTime(10, 0), 3725, "0.5");
            if (day.day() == 4)
                writeSession(day, 1, QTime(11, 0), 60, "0.25");
        }
        writeSession(QDate(2025, 3, 17), 1, QTime(9, 0), 600, "1");
        bill = std::make_unique<TBillForm>();
    }
    // Tears down in the reverse order of init; the host is cleared before the dialog object it
    // points to is destroyed.
    void cleanup() {
        bill.reset();
        setDialogHost(nullptr);
        dialogs.reset();
        messages.reset();
        clock.reset();
        db.reset();
        core.reset();
    }

    // The end of a monthly or weekly period shows the bill with the notice
    // and that period's figures, when "DisplayBillWindow" is on; the period
    // moves on either way.
    void theBillAtThePeriodsEnd_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("billDate");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<bool>("display");
        QTest::addColumn<int>("sessions");
        QTest::addColumn<QString>("cost");
        QTest::newRow("monthly") << "Monthly"
                                 << "1" << QDate(2025, 4, 1) << true << 3 << "£1.75";
        QTest::newRow("monthly, no bill") << "Monthly"
                                          << "1" << QDate(2025, 4, 1) << false << 3 << "";
        QTest::newRow("weekly") << "Weekly"
                                << "1" << QDate(2025, 3, 24) << true << 1 << "£1.00";
        QTest::newRow("weekly, no bill") << "Weekly"
                                         << "1" << QDate(2025, 3, 24) << false << 1 << "";
    }
    // Weekly with bill date "1" ends on Monday 24 March, so the week holds only the session of the
    // 17th (£1.00); monthly with "1" ends on 1 April and holds March's three.
    void theBillAtThePeriodsEnd() {
        QFETCH(QString, type);
        QFETCH(QString, billDate);
        QFETCH(QDate, end);
        QFETCH(bool, display);
        QFETCH(int, sessions);
        QFETCH(QString, cost);
        logIn(type, billDate);
        QCOMPARE(StrToDate(AccountEndDate), end);
        DisplayBillWindow = display;
        // Five seconds into the end day, so the period check finds the period over.
        clock->setLocal(end, QTime(0, 0, 5));
        QStringList shown;
        // Reads the bill's fields while it is modal, then closes it with Button1; with the bill
        // off this never runs and shown stays empty.
        WhenModal script([&](QDialog* dialog) {
            QCOMPARE(dialog, bill.get());
            QVERIFY(Bill()->IsBillVisible());
            shown << bill->ConnectionsText->text() << bill->CostText->text()
                  << QString::number(bill->Label1->isVisible())
                  << bill->AccountComboBox->currentText() << bill->Label2->text();
            bill->Button1->click();
        });
        CheckEndOfAccountPeriod();
        // The old end date becomes the new start in both cases, whether the bill was shown or not.
        QCOMPARE(StrToDate(AccountStartDate), end);
        if (!display) {
            QVERIFY(shown.isEmpty());
            return;
        }
        QCOMPARE(shown.value(0), QString::number(sessions));
        QCOMPARE(shown.value(1), cost);
        QCOMPARE(shown.value(2), "1");
        // The current period item ends with the end date, e.g. "01 Apr 25".
        QVERIFY(shown.value(3).endsWith(FormatDateTime("dd mmm yy", QDateTime(end, QTime()))));
        // Drops the last two letters of the type: "Monthly" gives "month", "Weekly" gives "week".
        QCOMPARE(shown.value(4), "Statistics for this " + type.left(type.size() - 2).toLower() +
                                     " are shown below :");
    }

    // Item 0 shows every period's totals; afterwards the core and the
    // account window hold the current period's again.
    void allPeriodsAndBackToTheCurrent() {
        AccountWindowStub window;
        // Registers the stub so the status panel and period items reach it; it is unregistered
        // before the stub goes out of scope.
        setAccountWindowView(&window);
        bill->show();
        QCOMPARE(bill->CostText->text(), "£1.75");
        bill->AccountComboBox->setCurrentIndex(0);
        // setCurrentIndex alone does not run the handler, so it is called directly.
        bill->AccountComboBoxClick();
        // February's two, March's three; April's sessions fall after 1 April and are left out.
        QCOMPARE(bill->ConnectionsText->text(), "5"); // 1 January .. 1 April
        QCOMPARE(bill->OnlineText->text(), OnlineIntegerToString(2 * 3725 + 2 * 60 + 600));
        QCOMPARE(bill->CostText->text(), "£2.50");
        // The all-periods view leaves the core's current cost and the status panel on March's
        // figures.
        QCOMPARE(AccountCost, 1.75);
        QCOMPARE(window.panels.value(3), "Account Cost : £1.75");
        bill->hide();
        setAccountWindowView(nullptr);
    }

    // The bill date as stored, shown by account type; a choice is stored at
    // once; showing stores nothing.
    void theBillDateEditor_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("periodLabel");
        // Weekly days count from Monday, so "3" shows as "Wed".
        QTest::newRow("weekly 3") << "Weekly"
                                  << "3"
                                  << "Wed"
                                  << "of each week";
        QTest::newRow("monthly 31") << "Monthly"
                                    << "31"
                                    << "31st"
                                    << "of each month";
        QTest::newRow("monthly, no number") << "Monthly"
                                            << "x"
                                            << ""
                                            << "of each month";
    }
    void theBillDateEditor() {
        QFETCH(QString, type);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, periodLabel);
        logIn(type, stored);
        bill->show();
        // Showing the form must leave the stored value as written, even the "x" that shows blank.
        QCOMPARE(storedBillDate(), stored);
        QCOMPARE(bill->BillDate->ComboBox1->currentText(), shown);
        QCOMPARE(bill->findChild<QLabel*>("Label8")->text(), periodLabel);
        QVERIFY(bill->BillDate->ComboBox1->isVisibleTo(bill.get()));
        QVERIFY(!bill->BillDate->DayEdit->isVisibleTo(bill.get()));
        bill->BillDate->ComboBox1->setCurrentIndex(0);
        // Setting the index emits no activated signal, so it is emitted by hand; item 0 stores
        // "1".
        emit bill->BillDate->ComboBox1->activated(0);
        QCOMPARE(storedBillDate(), "1");
        bill->hide();
    }

    // Quarterly and yearly: a day and a month, stored as a date of 1998 when
    // an edit is left; a day and month that form no date store nothing.
    void theYearlyBillDate() {
        // Yearly dates keep the year 1998 as stored; only the day and month matter.
        logIn("Yearly", "15/03/1998");
        bill->Label1->show();
        bill->show();
        QCOMPARE(bill->BillDate->DayEdit->text(), "15");
        QCOMPARE(bill->BillDate->MonthEdit->text(), "03");
        QVERIFY(!bill->BillDate->ComboBox1->isVisibleTo(bill.get()));
        bill->BillDate->DayEdit->setText("05");
        bill->BillDate->MonthEdit->setText("04");
        bill->MonthEditExit();
        QCOMPARE(storedBillDate(), "05/04/1998");
        // 5 April 2025 is still ahead of 20 March 2025, so the period runs from 5 April 2024.
        QCOMPARE(StrToDate(AccountStartDate), QDate(2024, 4, 5));
        QVERIFY(!bill->Label1->isVisibleTo(bill.get()));

        // 1998 is no leap year, so 29/02 forms no date: the message is shown and the stored value
        // kept.
        bill->BillDate->DayEdit->setText("29");
        bill->BillDate->MonthEdit->setText("02");
        bill->DayEditExit();
        QCOMPARE(messages->texts(), QStringList{"Bill date entered is invalid."});
        QCOMPARE(storedBillDate(), "05/04/1998");
        bill->hide();

        // A stored date that is no date shows today's day and month.
        WriteRegString("Bill Date", "User1", "soon");
        bill->show();
        QCOMPARE(bill->BillDate->DayEdit->text(), "20");
        QCOMPARE(bill->BillDate->MonthEdit->text(), "03");
        bill->hide();
    }

    // The day and month edits' aids and Esc record their handlers' names.
    void theEditAidsAndEscRecordTheirHandlers() {
        logIn("Yearly", "15/03/1998");
        bill->show();
        const struct {
            QLineEdit* edit;
            const char* click;
        } edits[] = {{bill->BillDate->DayEdit, "DayEditClick"},
                     {bill->BillDate->MonthEdit, "MonthEditClick"}};
        // A click records the edit's own click handler and selects all its text; a change in
        // either edit records MonthEditChange.
        for (const auto& e : edits) {
            CurrentUnitName = CurrentProcedureName = "Unknown";
            QTest::mouseClick(e.edit, Qt::LeftButton);
            QCOMPARE(CurrentUnitName, "Bill");
            QCOMPARE(CurrentProcedureName, e.click);
            QCOMPARE(e.edit->selectedText(), e.edit->text());
            CurrentUnitName = CurrentProcedureName = "Unknown";
            e.edit->setText("123");
            // Only two characters are kept of the three typed.
            QCOMPARE(e.edit->text(), "12");
            QCOMPARE(CurrentUnitName, "Bill");
            QCOMPARE(CurrentProcedureName, "MonthEditChange");
        }
        // Esc closes the window through OK's handler.
        QTest::keyClick(bill.get(), Qt::Key_Escape);
        QVERIFY(!bill->isVisible());
        QCOMPARE(CurrentProcedureName, "Button1Click");
    }

    void restrictedUsersCannotChangeTheBillDate() {
        // A restricted non-admin gets a disabled selector; admin rights re-enable it though
        // Restrictions stays 1.
        IsAdmin = false;
        Restrictions = 1;
        bill->show();
        QVERIFY(!bill->BillDate->ComboBox1->isEnabled());
        bill->hide();
        IsAdmin = true;
        bill->show();
        QVERIFY(bill->BillDate->ComboBox1->isEnabled());
        bill->hide();
    }

    // Print from the bill opens the printed list on the bill's period.
    void printFromTheBillTakesItsPeriod() {
        int printPeriod = -1;
        // Runs while the bill is modal: it picks period 2, then Button2 opens the print form
        // inside it, whose nested script records the period and closes it before Button1 closes
        // the bill.
        WhenModal script([&](QDialog*) {
            bill->AccountComboBox->setCurrentIndex(2);
            bill->AccountComboBoxClick();
            // Declared before Button2's click so it is in place when the nested print form runs.
            WhenModal print([&](QDialog* dialog) {
                auto* form = qobject_cast<TSessionPrintForm*>(dialog);
                QVERIFY(form);
                printPeriod = form->AccountComboBox->currentIndex();
                form->Button1->click();
            });
            bill->Button2->click();
            bill->Button1->click();
        });
        bill->exec();
        QCOMPARE(printPeriod, 2);
        // From elsewhere: the current period.
        WhenModal print([&](QDialog* dialog) {
            printPeriod = qobject_cast<TSessionPrintForm*>(dialog)->AccountComboBox->currentIndex();
            dialog->reject();
        });
        // Opened without the bill, the print form starts on item 3, the current period here.
        ShowSessionPrintForm();
        QCOMPARE(printPeriod, 3);
    }

    // The memo: one line a session, fields joined by runs of blanks, the
    // running total last.
    void theMemoLines() {
        TSessionPrintForm form;
        form.show();
        form.BuildSessionPrintMemo();
        QCOMPARE(form.ReportTitle(), "Wendrel Session Information for User : ann");
        // Period 3 of the monthly account, 1 March to 1 April.
        QCOMPARE(form.ReportPeriod(), "Month 3 : 01 Mar 25 - 01 Apr 25");
        // The last column is the running total: 0.50, then 0.75, then 1.75.
        QCOMPARE(form.MemoLines(),
                 (QStringList{"03/03/2025        10:00:00                11:02:05                "
                              "01:02:05                £0.50                  £0.50",
                              "04/03/2025        11:00:00                11:01:00                "
                              "00:01:00                £0.25                  £0.75",
                              "17/03/2025        09:00:00                09:10:00                "
                              "00:10:00                £1.00                  £1.75"}));
        form.AccountComboBox->setCurrentIndex(0);
        form.BuildSessionPrintMemo();
        // Item 0 covers every period: the same five sessions the bill counts.
        QCOMPARE(form.MemoLines().size(), 5);
    }

    // The preview shows the pages the print would have; the printer set-up
    // is the print dialog on the one printer of the run.
    void previewAndPrinterSetup() {
        // Ten sessions a day from 1 to 12 March replace init's sessions of the 3rd and 4th, giving
        // 120 plus the one of the 17th, the 121 lines checked below.
        for (QDate day(2025, 3, 1); day < QDate(2025, 3, 13); day = day.addDays(1)) {
            for (int k = 1; k <= 10; ++k)
                writeSession(day, k, QTime(k, 0), 60, "0.01");
        }
        TSessionPrintForm form;
        form.show();
        int pages = -1;
        // Reads the page count from the preview widget, then closes the preview without printing.
        WhenModal preview([&](QDialog* dialog) {
            if (auto* widget = dialog->findChild<QPrintPreviewWidget*>())
                pages = widget->pageCount();
            dialog->reject();
        });
        form.Button4->click();
        QCOMPARE(form.MemoLines().size(), 121);
        QCOMPARE(pages, 3);
        QPrinter* shown = nullptr;
        // Captures the printer the print dialog was opened on.
        WhenModal setup([&](QDialog* dialog) {
            if (auto* print = qobject_cast<QPrintDialog*>(dialog))
                shown = print->printer();
            dialog->reject();
        });
        form.Button2->click();
        QCOMPARE(shown, &SessionPrinter());
    }

    // With no printer, the preview's Print does what the Print button does:
    // the file's name asked for, the PDF written for the owner alone, and
    // where it went said; no print dialog writes into the file itself.
    void printFromThePreview() {
        const QString pdf = db->home().file("preview.pdf");
        // Preset answer for the file name dialog the print will ask.
        messages->fileNames = {pdf};
        TSessionPrintForm form;
        form.show();
        QCOMPARE(SessionPrinter().outputFormat(), QPrinter::PdfFormat);
        bool printDialog = false;
        // Polls every 10 ms while Print runs, since any print dialog would open inside the
        // action's trigger; one found is noted and closed.
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                printDialog = true;
                dialog->reject();
            }
        });
        WhenModal preview([&](QDialog* dialog) {
            poll.start(10);
            for (QAction* action : dialog->findChildren<QAction*>()) {
                if (action->text() == "Print") {
                    action->trigger();
                    break;
                }
            }
            poll.stop();
            // Closes the preview only if Print left it open.
            if (dialog->isVisible())
                dialog->reject();
        });
        form.Button4->click();
        QVERIFY(!printDialog);
        QCOMPARE(messages->fileDialogFilters, QStringList{"*.pdf"});
        QCOMPARE(messages->texts(),
                 QStringList{"The session information was written to " + pdf + "."});
        QVERIFY(pdfText(pdf).contains("Wendrel Session Information for User : ann"));
        // Neither group nor others may read the file.
        QCOMPARE(QFile::permissions(pdf) & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
    }

    // A name typed without an extension is written with ".pdf", as the
    // chart's exports add theirs; whether to replace a file is asked for the
    // name written: No keeps it as it was, Yes replaces it.
    void aNameWithoutExtensionGetsPdf() {
        // Replaces init's session 1 of 3 March with a 600 s one.
        writeSession(QDate(2025, 3, 3), 1, QTime(10, 0), 600, "0.5");
        const QString typed = db->home().file("my list");
        const QString pdf = typed + ".pdf";
        const QString written = "The session information was written to " + pdf + ".";
        // The question names only the file's base name, with the ".pdf" added.
        const QString replace = "my list.pdf already exists.\rDo you want to replace it?";
        TSessionPrintForm form;
        form.show();
        messages->fileNames = {typed};
        form.Button3->click();
        QCOMPARE(messages->texts(), QStringList{written});
        QVERIFY(!QFileInfo::exists(typed));
        QVERIFY(pdfText(pdf).contains("Wendrel Session Information for User : ann"));

        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("kept");
        file.close();
        // The file first holds "kept": No leaves it, so pdftotext finds no title; Yes writes the
        // list over it and tells where.
        for (const int answer : {int(mbNo), int(mbYes)}) {
            messages->boxes.clear();
            messages->fileNames = {typed};
            messages->answers = {answer};
            form.Button3->click();
            const QStringList told =
                answer == mbNo ? QStringList{replace} : QStringList{replace, written};
            QCOMPARE(messages->texts(), told);
            QCOMPARE(messages->boxes[0].type, MsgDlgType::Warning);
            QCOMPARE(pdfText(pdf).contains("Wendrel Session Information"), answer == mbYes);
        }
        QVERIFY(!QFileInfo::exists(typed));
    }

    // About 300 sessions printed to PDF: the heading on every page, and
    // every session in order over the pages.
    void aLongListPrintsOnSeveralPages() {
        // 31 days of ten sessions each replace init's March sessions; each day costs 0.01 + … +
        // 0.10 = 0.55, so the total is 31 × 0.55 = £17.05.
        for (QDate day(2025, 3, 1); day < QDate(2025, 4, 1); day = day.addDays(1)) {
            for (int k = 1; k <= 10; ++k)
                writeSession(day, k, QTime(k, day.day()), 60 * k, QString::number(k * 0.01));
        }
        const QString pdf = db->home().file("list.pdf");
        messages->fileNames = {pdf};
        TSessionPrintForm form;
        form.show();
        QCOMPARE(SessionPrinter().outputFormat(), QPrinter::PdfFormat);
        form.Button3->click();
        QCOMPARE(messages->texts(),
                 QStringList{"The session information was written to " + pdf + "."});
        QCOMPARE(messages->boxes[0].type, MsgDlgType::Information);
        // The owner's alone, as every export.
        QCOMPARE(QFile::permissions(pdf) & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
        QCOMPARE(form.MemoLines().size(), 310);
        const QString text = pdfText(pdf);
        QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
        // pdftotext ends each page with a form feed; one more page is counted when the text does
        // not end in one.
        const int pages = int(text.count(QChar('\f'))) + (text.endsWith('\f') ? 0 : 1);
        QVERIFY2(pages >= 5, qPrintable(QString::number(pages)));
        QCOMPARE(int(text.count("Wendrel Session Information for User : ann")), pages);
        QCOMPARE(int(text.count("Month 3 : 01 Mar 25 - 01 Apr 25")), pages);
        for (int page = 1; page <= pages; ++page)
            QVERIFY(text.contains("Page - " + QString::number(page)));
        const QStringList pageTexts = text.split('\f');
        // The column headings repeat even on the last page.
        for (const char* head : {"Date", "Start time", "End time", "Time online", "Total cost"})
            QVERIFY(pageTexts.value(pages - 1).contains(head));
        qsizetype at = 0;
        for (const QString& line : form.MemoLines()) {
            // Matches each memo line's date and start time in the PDF text in order, searching
            // only forward from the last match, so the sessions must appear in memo order.
            const QString start = line.section(' ', 0, 0) + ' ';
            const QString time = line.simplified().section(' ', 1, 1);
            at = text.indexOf(start, at);
            QVERIFY2(at >= 0, qPrintable(line));
            QVERIFY2(text.mid(at, 80).contains(time), qPrintable(line));
            at += start.size();
        }
        QVERIFY(text.contains("£17.05"));
        // A file that cannot be written says so.
        messages->boxes.clear();
        // A folder that does not exist gives the system's error after the path.
        messages->fileNames = {db->home().file("no/such/folder/list.pdf")};
        form.Button3->click();
        QCOMPARE(messages->texts(),
                 QStringList{"Cannot write " + db->home().file("no/such/folder/list.pdf") +
                             ": No such file or directory"});
    }

    // A PDF that cannot be written is told, naming the file, and what was
    // there stays: on a full disk the file printed before, byte for byte; a
    // pipe is refused at once and never opened (that waits for a reader).
    void aPdfThatCannotBeWritten_data() {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("full disk") << true;
        QTest::newRow("pipe") << false;
    }
    void aPdfThatCannotBeWritten() {
        QFETCH(bool, fullDisk);
        const QString folder = db->home().file("out");
        QVERIFY(QDir().mkdir(folder));
        const QString pdf = folder + "/list.pdf";
        const QByteArray before("%PDF-1.4 the list printed before\n");
        std::unique_ptr<PipeTarget> pipe;
        // Unmounts the private tmpfs at the end of the full-disk case; the pipe case dismisses it,
        // since nothing is mounted there.
        auto unmount = qScopeGuard([folder] { unmountPrivateTmpfs(folder); });
        if (fullDisk) {
            // Skips when the private mount cannot be made, reporting why.
            if (const QString why = mountPrivateTmpfs(folder, "size=256k"); !why.isEmpty())
                QSKIP(qPrintable(why));
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(before) == before.size());
            file.close();
            // Fills the 256 KiB mount after the earlier PDF is in place, so the new print runs out
            // of space.
            QVERIFY(fillDisk(folder + "/filler") > 0);
        } else {
            unmount.dismiss();
            pipe = std::make_unique<PipeTarget>(pdf);
            QVERIFY2(pipe->error().isEmpty(), qPrintable(pipe->error()));
        }
        messages->fileNames = {pdf};
        TSessionPrintForm form;
        form.show();
        QElapsedTimer timer;
        timer.start();
        form.Button3->click();
        const qint64 took = timer.elapsed();
        QCOMPARE(messages->texts(),
                 QStringList{"Cannot write " + pdf + ": " +
                             (fullDisk ? "No space left on device" : "Not a regular file")});
        QCOMPARE(messages->boxes[0].type, MsgDlgType::Error);
        if (pipe) {
            // Two seconds at most shows the pipe was refused without blocking on an open that
            // waits for a reader.
            QVERIFY2(took < 2000, qPrintable(QString::number(took)));
            QCOMPARE(pipe->finish(), 0);
            QVERIFY(pipe->stillAPipe());
        } else {
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), before);
            // Hidden files are listed too, so no temporary file may remain beside the kept PDF.
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                     (QStringList{"filler", "list.pdf"}));
        }
    }
};

WENDREL_TEST_MAIN(TestBillPrint)
#include "tst_billprint.moc"
