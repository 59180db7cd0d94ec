/*
 * Drives the report window TReportForm against a temporary store, a fake clock and recorded
 * message boxes and file dialogs; init builds these fresh for each test and cleanup drops them in
 * reverse. Each test logs user 1 in with an account type, writes sessions per day, opens the form
 * and picks tree nodes, months and years the way a user would. It then compares the chart's bar
 * labels, values and titles and the status panels with numbers worked out from those sessions.
 * Other tests cover zooming by mouse, the three export commands and their failures, opening
 * through the dialog host, and how the graph settings reach the chart.
 */
#include "CoreState.h"
#include "ExportTargets.h"
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "WhenModal.h"
#include "controls/JpegResource.h"
#include "core/Periods.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "core/State.h"
#include "gui/DialogShow.h"
#include "platform/Locale.h"
#include "reports/Chart.h"
#include "reports/Report.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Sessions of user 1 on a day: (seconds, cost) each.
void writeDay(const QDate& day, const QList<QPair<int, double>>& sessions) {
    // Sessions are keyed by the date string, and the count under User1\Session Info\<date> says
    // how many numbered entries, from 1, the form should read.
    const QString date = DateToStr(day);
    WriteRegInteger("NumberOfSessions", "User1\\Session Info\\" + date, int(sessions.size()));
    for (int k = 1; k <= sessions.size(); ++k) {
        // Every session starts at 10:00:00; only the duration and the cost differ between
        // sessions.
        WriteToDataFile(1, date, k, "10:00:00", sfStartTime);
        WriteToDataFile(1, date, k, QString::number(sessions[k - 1].first), sfTimeOnline);
        // FloatToStr writes the cost with the format settings set up in init.
        WriteToDataFile(1, date, k, FloatToStr(sessions[k - 1].second), sfCost);
    }
}

QStringList items(const QComboBox* combo) {
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}

QStringList dayLabels(int from, int to, bool twoDigits) {
    QStringList labels;
    for (int d = from; d <= to; ++d)
        labels << (twoDigits ? QStringLiteral("%1").arg(d, 2, 10, QChar('0')) : QString::number(d));
    return labels;
}

} // namespace

class TestReport : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    std::unique_ptr<TempStore> db;
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<RecordingMessages> messages;

    // A logged-in user 1 with the given account, created on Created.
    void logIn(const QString& type, const QString& billDate, const QDate& created) {
        // The account is written to the store and also set in the login globals, so the form sees
        // a user exactly as if login had run.
        WriteRegString("Account Type", "User1", type);
        WriteRegString("Bill Date", "User1", billDate);
        LoggedIn = true;
        CurrentUser = 1;
        LoginName = QStringLiteral("Alice");
        AccountType = AccountTypeStringToInteger(type);
        UserCreationDate = DateToStr(created);
    }

    // The window as it is opened, shown (FormShow has run).
    std::unique_ptr<TReportForm> open() {
        auto form = std::make_unique<TReportForm>();
        form->show();
        return form;
    }

    // Picks a totals node, a month and a year the way a user would.
    static void choose(TReportForm& form, int node, int month = -1, int year = 0) {
        // A month of -1 and a year of 0 leave those boxes alone and only pick the node.
        if (month >= 0) {
            form.MonthComboBox->setCurrentIndex(month);
            // setCurrentIndex does not emit activated, which Qt sends only for user choices, so
            // the signal is sent by hand to run the form's handler.
            emit form.MonthComboBox->activated(month);
        }
        if (year) {
            const int index = form.YearComboBox->findText(QString::number(year));
            // A failing QVERIFY returns from this helper only: the node is then not picked, and
            // the calling test fails.
            QVERIFY(index >= 0);
            form.YearComboBox->setCurrentIndex(index);
            emit form.YearComboBox->activated(index);
        }
        // Making the node current runs the form's selection handling, which switches the totals
        // mode and redraws.
        form.TreeView1->setCurrentItem(TReportForm::NodeAt(form.TreeView1, node));
    }

private slots:
    void init() {
        core.emplace();
        db = std::make_unique<TempStore>();
        FormatSettings fmt = FormatSettings::defaults();
        // The currency is set so that cost texts can be compared with £ amounts.
        fmt.CurrencyString = QStringLiteral("£");
        setFmt(fmt);
        clock = std::make_unique<FakeClock>();
        // The form takes today's month and year from this clock: March 2024.
        clock->setLocal(QDate(2024, 3, 6), QTime(12, 0));
        messages = std::make_unique<RecordingMessages>();
        FillGraphBackground = false;
        AnimatedZoom = false;
    }
    void cleanup() {
        // Objects are dropped in reverse order of creation, so the core state goes last.
        messages.reset();
        clock.reset();
        db.reset();
        core.reset();
    }

    // Opening: the caption, the trees on their first children, today's month
    // and year, the last account period, and its days drawn.
    void opensOnTheLastPeriod() {
        // The first weekly period starts on Monday 19 February, and the last runs from 4 March up
        // to 11 March.
        logIn("Weekly", "1", QDate(2024, 2, 20)); // Mondays; created on a Tuesday
        // 600 + 300 seconds is 15 minutes, and 1.5 + 0.25 is the £1.75 shown below.
        writeDay(QDate(2024, 3, 4), {{600, 1.5}, {300, 0.25}});
        writeDay(QDate(2024, 3, 11), {{9999, 9}}); // the first day after the period
        // This day lies in the first period, so it shows only once item 0 is chosen.
        writeDay(QDate(2024, 2, 19), {{120, 0.5}});
        auto form = open();
        QCOMPARE(form->windowTitle(), QStringLiteral("Wendrel report for user : Alice"));
        QCOMPARE(form->GraphTreeView->currentItem()->text(0), QStringLiteral("Time online"));
        QCOMPARE(form->TreeView1->currentItem()->text(0),
                 QStringLiteral("Total for selected account"));
        QCOMPARE(form->MonthComboBox->currentText(), QStringLiteral("March"));
        QCOMPARE(form->YearComboBox->currentText(), QStringLiteral("2024"));
        QCOMPARE(form->AccountComboBox->count(), 4);
        // The last item, the latest period, is current on opening.
        QCOMPARE(form->AccountComboBox->currentIndex(), 3);
        QVERIFY(form->AccountComboBox->isEnabled());
        // In account totals mode only the account box is usable.
        QVERIFY(!form->MonthComboBox->isEnabled());
        QVERIFY(!form->YearComboBox->isEnabled());

        // Seven days, the end day left out; minutes, fractional.
        const TBarSeries& bars = form->Chart1->Series1;
        QCOMPARE(bars.Labels, dayLabels(4, 10, true));
        // Only 4 March has sessions: 900 seconds / 60 = 15. 11 March would be an eighth bar but is
        // not drawn.
        QCOMPARE(bars.Values, (QList<double>{15, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(form->Chart1->Title,
                 QStringList{"Online times for " + form->AccountComboBox->currentText()});
        QCOMPARE(form->Chart1->LeftAxisTitle, QStringLiteral("Time online (Minutes)"));
        QCOMPARE(form->Chart1->BottomAxisTitle, QStringLiteral("Day"));
        QCOMPARE(form->StatusPanels[0]->text(), QStringLiteral("Total Connections : 2"));
        // The 900 seconds are shown as hours:minutes:seconds.
        QCOMPARE(form->StatusPanels[1]->text(), QStringLiteral("Total Time Online : 00:15:00"));
        QCOMPARE(form->StatusPanels[2]->text(), QStringLiteral("Total Cost : £1.75"));

        // Item 0: every day from the first period's start to the last's end,
        // 29 February included.
        form->AccountComboBox->setCurrentIndex(0);
        emit form->AccountComboBox->activated(0);
        // 19 to 29 February is 11 days and 1 to 10 March is 10 more, 21 in all.
        QCOMPARE(bars.Count(), 21);
        QCOMPARE(bars.Labels.mid(0, 11), dayLabels(19, 29, true));
        QCOMPARE(bars.Labels.last(), QStringLiteral("10"));
        // 120 seconds on 19 February make 2 minutes.
        QCOMPARE(bars.Values[0], 2.0);
        // The two sessions of 4 March plus the one of 19 February; 11 March is still past the end.
        QCOMPARE(form->StatusPanels[0]->text(), QStringLiteral("Total Connections : 3"));

        // Cost: money, not minutes.
        form->GraphTreeView->setCurrentItem(TReportForm::NodeAt(form->GraphTreeView, 2));
        QCOMPARE(GraphFormat, 1);
        QCOMPARE(bars.Values[0], 0.5);
        // Index 14 is 4 March: 0 to 10 are 19 to 29 February, and 11 is 1 March.
        QCOMPARE(bars.Values[14], 1.75);
        QCOMPARE(form->Chart1->LeftAxisTitle, QStringLiteral("Cost (£)"));
        QVERIFY(form->Chart1->Title.first().startsWith("Online cost for "));
    }

    // A month has one bar per day by the Gregorian calendar; the title
    // spells the month right.
    void monthBars_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("days");
        QTest::newRow("2000, a leap year") << 2000 << 29;
        QTest::newRow("2001") << 2001 << 28;
        QTest::newRow("2100 is no leap year") << 2100 << 28;
        QTest::newRow("2024") << 2024 << 29;
    }
    void monthBars() {
        QFETCH(int, year);
        QFETCH(int, days);
        // The year list runs only up to the clock's year, so 2100 needs the clock moved forward.
        if (year > 2024)
            clock->setLocal(QDate(year, 3, 1), QTime(12, 0));
        logIn("Monthly", "1", QDate(1999, 1, 1));
        // The month's last day carries 90 + 30 seconds, the 2 minutes checked in its bar; the 1
        // March session must not appear.
        writeDay(QDate(year, 2, days), {{90, 0.1}, {30, 0.2}});
        writeDay(QDate(year, 3, 1), {{600, 1}});
        auto form = open();
        // Node 2 is the month totals node, and month index 1 is February.
        choose(*form, 2, 1, year);
        QCOMPARE(GraphTotalsMode, 1);
        // In month mode the account box is disabled.
        QVERIFY(!form->AccountComboBox->isEnabled());
        const TBarSeries& bars = form->Chart1->Series1;
        QCOMPARE(bars.Labels, dayLabels(1, days, false));
        QCOMPARE(bars.Values.last(), 2.0);
        QCOMPARE(form->Chart1->Title, QStringList{"Online times for February"});
        QCOMPARE(form->StatusPanels[0]->text(), QStringLiteral("Total Connections : 2"));
    }

    // A year: twelve bars, zero for months without sessions.
    void yearBars() {
        logIn("Monthly", "1", QDate(1999, 1, 1));
        // January gets 600 + 1200 seconds = 30 minutes and December gets 60 seconds = 1. The 2002
        // session is left out, so the cost is 1 + 2 + 0.5 = £3.50.
        writeDay(QDate(2001, 1, 31), {{600, 1}});
        writeDay(QDate(2001, 1, 1), {{1200, 2}});
        writeDay(QDate(2001, 12, 31), {{60, 0.5}});
        writeDay(QDate(2002, 1, 1), {{6000, 5}});
        auto form = open();
        // Node 3 is the year totals node; the month is left as it is.
        choose(*form, 3, -1, 2001);
        QCOMPARE(GraphTotalsMode, 2);
        QVERIFY(!form->MonthComboBox->isEnabled());
        QVERIFY(form->YearComboBox->isEnabled());
        const TBarSeries& bars = form->Chart1->Series1;
        QCOMPARE(bars.Labels, (QStringList{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug",
                                           "Sep", "Oct", "Nov", "Dec"}));
        QCOMPARE(bars.Values, (QList<double>{30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
        QCOMPARE(form->Chart1->BottomAxisTitle, QStringLiteral("Month"));
        QCOMPARE(form->Chart1->Title, QStringList{"Online times for 2001"});
        QCOMPARE(form->StatusPanels[2]->text(), QStringLiteral("Total Cost : £3.50"));
    }

    // The weekday average is over the days of that weekday that have
    // sessions; the totals are the whole year's.
    void weekdayAverage() {
        logIn("Monthly", "1", QDate(1999, 1, 1));
        // The Monday total is 5400 + 1800 seconds over two Mondays with sessions, which averages
        // 3600 seconds = 60 minutes. Sunday's single 600 seconds gives 10.
        writeDay(QDate(2001, 1, 1), {{3600, 1}, {1800, 1}}); // Monday
        writeDay(QDate(2001, 1, 8), {{1800, 2}});            // Monday
        writeDay(QDate(2001, 1, 7), {{600, 0.4}});           // Sunday
        auto form = open();
        // Node 5 is the weekday averages node; node 4 is its header, as the next test shows.
        choose(*form, 5, -1, 2001);
        QCOMPARE(GraphTotalsMode, 3);
        QCOMPARE(form->TreeView1->currentItem()->text(0),
                 QStringLiteral("Average usage through week"));
        const TBarSeries& bars = form->Chart1->Series1;
        QCOMPARE(bars.Labels, (QStringList{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
        QCOMPARE(bars.Values, (QList<double>{60, 0, 0, 0, 0, 0, 10}));
        QCOMPARE(form->Chart1->Title, QStringList{"Average internet usage through the week"});
        QCOMPARE(form->StatusPanels[0]->text(), QStringLiteral("Total Connections : 4"));
        // All four sessions together are 7800 seconds, which is 2 hours 10 minutes.
        QCOMPARE(form->StatusPanels[1]->text(), QStringLiteral("Total Time Online : 02:10:00"));

        form->GraphTreeView->setCurrentItem(TReportForm::NodeAt(form->GraphTreeView, 2));
        // The cost averages are (1 + 1 + 2) / 2 = 2 for Monday and 0.4 for Sunday.
        QCOMPARE(bars.Values, (QList<double>{2, 0, 0, 0, 0, 0, 0.4}));
        QCOMPARE(form->Chart1->Title, QStringList{"Average internet costs through the week"});
    }

    // Headers stand for their first child.
    void headersSelectTheirFirstChild() {
        logIn("Monthly", "1", QDate(2023, 1, 1));
        auto form = open();
        // The cost node is picked first so that picking the header has to switch the format back
        // to 0.
        form->GraphTreeView->setCurrentItem(TReportForm::NodeAt(form->GraphTreeView, 2));
        form->GraphTreeView->setCurrentItem(TReportForm::NodeAt(form->GraphTreeView, 0));
        QCOMPARE(form->GraphTreeView->currentItem()->text(0), QStringLiteral("Time online"));
        QCOMPARE(GraphFormat, 0);
        // Node 4 is a header, and selecting it moves the selection to its first child.
        form->TreeView1->setCurrentItem(TReportForm::NodeAt(form->TreeView1, 4));
        QCOMPARE(form->TreeView1->currentItem()->text(0),
                 QStringLiteral("Average usage through week"));
        QCOMPARE(GraphTotalsMode, 3);
        form->TreeView1->setCurrentItem(TReportForm::NodeAt(form->TreeView1, 0));
        QCOMPARE(form->TreeView1->currentItem()->text(0),
                 QStringLiteral("Total for selected account"));
        QCOMPARE(GraphTotalsMode, 0);
    }

    // The year list runs to this year and shows it; every day of a long
    // span gets its bar; a span that does not go forward draws no bar and
    // ends at once.
    void yearsDaysAndSpans() {
        // The clock is set to Saturday 12 December 2026, so the last weekly period ends on Monday
        // 14 December. The session of the 13th is therefore its last bar.
        clock->setLocal(QDate(2026, 12, 12), QTime(12, 0));
        logIn("Weekly", "1", QDate(2017, 1, 2));
        writeDay(QDate(2017, 1, 2), {{60, 0.1}});
        writeDay(QDate(2026, 12, 13), {{60, 0.1}});
        auto form = open();
        // The list starts at 1998, whatever the account's creation date.
        QCOMPARE(form->YearComboBox->itemText(0), QStringLiteral("1998"));
        QCOMPARE(items(form->YearComboBox).last(), QStringLiteral("2026"));
        QCOMPARE(form->YearComboBox->currentText(), QStringLiteral("2026"));
        QCOMPARE(form->MonthComboBox->itemText(1), QStringLiteral("February"));

        form->AccountComboBox->setCurrentIndex(0);
        emit form->AccountComboBox->activated(0);
        const TBarSeries& bars = form->Chart1->Series1;
        // The first period sits at index 1. The bar count is the days from its start to the last
        // end, with the end day left out.
        const QDate first = AccountPeriods[1].StartDate;
        const QDate end = AccountPeriods.last().EndDate;
        QCOMPARE(bars.Count(), int(first.daysTo(end)));
        QVERIFY(bars.Count() > 3500);
        QCOMPARE(bars.Values.first(), 1.0);
        QCOMPARE(bars.Values.last(), 1.0);

        // Changing the global periods directly makes the form's next redraw use them.
        AccountPeriods[1].EndDate = AccountPeriods[1].StartDate;
        form->AccountComboBox->setCurrentIndex(1);
        emit form->AccountComboBox->activated(1);
        QCOMPARE(bars.Count(), 0);
        // A span that ends before it starts is redrawn directly, and it must also give no bar and
        // zero totals.
        AccountPeriods[1].EndDate = AccountPeriods[1].StartDate.addDays(-3);
        form->RefreshReportGraph();
        QCOMPARE(bars.Count(), 0);
        QCOMPARE(form->StatusPanels[0]->text(), QStringLiteral("Total Connections : 0"));
    }

    // Quarterly and yearly accounts open on the month.
    void longAccountsOpenOnTheMonth() {
        // Longer accounts take a full date as their bill date.
        logIn("Quarterly", "01/01/1998", QDate(2023, 1, 1));
        auto form = open();
        QCOMPARE(GraphTotalsMode, 1);
        QCOMPARE(form->TreeView1->currentItem()->text(0),
                 QStringLiteral("Total for selected month"));
        // The clock's month is March, which has 31 days.
        QCOMPARE(form->Chart1->Series1.Count(), 31);
    }

    // Nobody logged in: nothing drawn, the status bar as it was.
    void notLoggedInDrawsNothing() {
        // With no login call, the form draws no bars.
        auto form = open();
        QCOMPARE(form->Chart1->Series1.Count(), 0);
        // The status panel keeps its starting text, which differs from the "Total Cost : " text a
        // drawing writes.
        QCOMPARE(form->StatusPanels[2]->text(), QStringLiteral("Total cost :"));
    }

    // After a zoom a second drag does nothing; a click zooms out and allows
    // zooming again; a redraw undoes the zoom but keeps that state.
    void zoomOnceThenClick() {
        logIn("Monthly", "1", QDate(2023, 1, 1));
        writeDay(QDate(2024, 3, 4), {{6000, 1}});
        writeDay(QDate(2024, 3, 5), {{3000, 1}});
        auto form = open();
        // The month view has bars for 4 and 5 March, so the plot has something to zoom into.
        choose(*form, 2);
        TChart* chart = form->Chart1;
        // Mouse events need the chart laid out and on screen for PlotRect and the drag positions
        // to be real.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        auto drag = [chart] {
            // The drag runs from just inside the plot's top left corner to its centre, downward
            // and to the right.
            const QRectF plot = chart->PlotRect(chart->rect());
            const QPoint from = plot.topLeft().toPoint() + QPoint(5, 5);
            const QPoint to = plot.center().toPoint();
            QTest::mousePress(chart, Qt::LeftButton, {}, from);
            QTest::mouseMove(chart, to);
            QTest::mouseRelease(chart, Qt::LeftButton, {}, to);
        };
        drag();
        QVERIFY(chart->Zoomed());
        // One zoom uses up the permission to zoom.
        QVERIFY(!chart->AllowZoom);
        // The first zoomed view is kept so the later zoom can be compared with it.
        const TChartView zoomed = chart->CurrentView();

        // A redraw restores the full view but does not give the permission back.
        form->RefreshReportGraph();
        QVERIFY(!chart->Zoomed());
        QVERIFY(!chart->AllowZoom);

        drag(); // a drag without zoom is a click: it zooms out
        QVERIFY(!chart->Zoomed());
        QVERIFY(chart->AllowZoom);
        drag();
        QVERIFY(chart->Zoomed());
        // With the same drag on the same data, the second zoom must reach exactly the first view.
        QCOMPARE(chart->CurrentView(), zoomed);
        // A plain click at the centre also zooms out and allows zooming again.
        QTest::mouseClick(chart, Qt::LeftButton, {}, chart->rect().center());
        QVERIFY(!chart->Zoomed());
        QVERIFY(chart->AllowZoom);

        drag();
        // Button2 likewise leaves the chart unzoomed with zooming allowed.
        form->Button2->click();
        QVERIFY(!chart->Zoomed());
        QVERIFY(chart->AllowZoom);
    }

    // The three export commands: the dialog's title, filter and proposed
    // name, and the picture of the command whatever the name's extension.
    void exportCommands() {
        logIn("Monthly", "1", QDate(2023, 1, 1));
        auto form = open();
        // This name ends in .emf but is given to the bitmap command, so its bytes must still be a
        // bitmap.
        const QString bmpAsEmf = db->home().file("graph.emf");
        const QString wmf = db->home().file("graph.wmf");
        const QString emfNoExt = db->home().file("picture");
        // The names answer the four dialogs in order. The empty last one makes the fourth command
        // write nothing.
        messages->fileNames = {bmpAsEmf, wmf, emfNoExt, QString()};
        form->Bitmap1->trigger();
        form->WindowsMetaFileWMF1->trigger();
        form->EnhancedMetaFileEMF1->trigger();
        form->Bitmap1->trigger(); // cancelled
        // QStringList(4, text) is four copies: every dialog has the same caption and filter.
        QCOMPARE(messages->fileDialogCaptions, QStringList(4, "Save report graph as"));
        QCOMPARE(messages->fileDialogFilters,
                 QStringList(4, "Graphic (*.BMP *.WMF *.EMF *.bmp *.wmf *.emf)"));
        // The proposed name follows each command's format, even for the cancelled one.
        QCOMPARE(messages->fileDialogFolders,
                 (QStringList{"Wendrel Report Graph.bmp", "Wendrel Report Graph.wmf",
                              "Wendrel Report Graph.emf", "Wendrel Report Graph.bmp"}));
        auto head = [](const QString& name, int n) {
            QFile file(name);
            return file.open(QIODevice::ReadOnly) ? file.read(n) : QByteArray();
        };
        // "BM" opens every bitmap file.
        QVERIFY(head(bmpAsEmf, 2) == "BM");
        QCOMPARE(head(wmf, 4), QByteArray::fromHex("d7cdc69a"));
        // The name typed without an extension is written with ".EMF" added, and bytes 40 to 43 of
        // an enhanced metafile header hold " EMF".
        QCOMPARE(head(emfNoExt + ".EMF", 44).mid(40), QByteArray(" EMF"));
        // No box means every save went through and the cancel passed silently.
        QCOMPARE(messages->boxes.size(), 0);
    }

    // A failed export says so, naming the file, and leaves nothing there.
    void failedExportIsReported() {
        logIn("Monthly", "1", QDate(2023, 1, 1));
        auto form = open();
        // The folder does not exist, so opening the file fails.
        const QString name = db->home().file("no such folder/graph.bmp");
        messages->fileNames = {name};
        form->Bitmap1->trigger();
        QCOMPARE(messages->boxes.size(), 1);
        // The message names the file, then "\r" and the failure's detail.
        QVERIFY(messages->boxes[0].text.startsWith("The report graph could not be saved as " +
                                                   name + ".\r"));
        QCOMPARE(messages->boxes[0].type, MsgDlgType::Error);
        QVERIFY(!QFileInfo::exists(name));

        // A pipe of that name: refused at once, never opened (that waits
        // for a reader) and left as it was.
        const QString pipeName = db->home().file("graph.bmp");
        PipeTarget pipe(pipeName);
        QVERIFY2(pipe.error().isEmpty(), qPrintable(pipe.error()));
        messages->fileNames = {pipeName};
        QElapsedTimer timer;
        timer.start();
        form->Bitmap1->trigger();
        // A save that opened the pipe would block waiting for a reader, so it must return well
        // within 2 seconds.
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(messages->boxes.size(), 2);
        QCOMPARE(messages->boxes[1].text,
                 "The report graph could not be saved as " + pipeName + ".\rNot a regular file");
        QCOMPARE(pipe.finish(), 0);
        QVERIFY(pipe.stillAPipe());
    }

    // A name typed without an extension is written with one, and the
    // question about replacing a file is asked for that name: No leaves the
    // file as it was, Yes replaces it.
    void theExtensionAddedIsAskedAbout() {
        logIn("Monthly", "1", QDate(2023, 1, 1));
        auto form = open();
        const QString typed = db->home().file("picture");
        const QString written = typed + ".EMF";
        auto contents = [](const QString& name) {
            QFile file(name);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        {
            QFile file(written);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("before") == 6);
        }
        // The same typed name answers both commands, and the answers go to the two replace
        // questions in turn.
        messages->fileNames = {typed, typed};
        messages->answers = {mbNo, mbYes};
        form->EnhancedMetaFileEMF1->trigger();
        // After the first command, the one question names picture.EMF, the name with the extension
        // added, not the name typed.
        QCOMPARE(messages->texts(),
                 QStringList{"picture.EMF already exists.\rDo you want to replace it?"});
        QCOMPARE(messages->boxes[0].type, MsgDlgType::Warning);
        QCOMPARE(messages->boxes[0].buttons, mbYes | mbNo);
        // The No answer leaves the file's old six bytes in place.
        QCOMPARE(contents(written), QByteArray("before"));
        form->EnhancedMetaFileEMF1->trigger();
        QCOMPARE(messages->boxes.size(), 2);
        // After Yes, the file holds an enhanced metafile.
        QCOMPARE(contents(written).mid(40, 4), QByteArray(" EMF"));
        QVERIFY(!QFileInfo::exists(typed));
    }

    // Opened by ShowReportForm, modally, with its form variable set while
    // open; help asks for its topic; Graph Setup opens the settings dialog.
    void openedThroughTheDialogHost() {
        logIn("Monthly", "1", QDate(2023, 1, 1));
        DialogShow dialogs;
        // With the host set, ShowReportForm goes through dialogs. It is reset at the end so that
        // later tests open nothing through it.
        setDialogHost(&dialogs);
        registerReportDialog(dialogs);
        int settingsShown = 0;
        dialogs.registerDialog(DialogId::Settings, [&] {
            // The count is 1 only if the report flag was set when the settings dialog was built;
            // otherwise it adds 100.
            settingsShown += SettingsOpenedFromReport() ? 1 : 100;
            auto* settings = new QDialog;
            // The settings dialog rejects itself once the event loop runs, so its modal run
            // returns at once.
            QTimer::singleShot(0, settings, &QDialog::reject);
            return settings;
        });
        QStringList topics;
        bool sawForm = false;
        // The callback gets the modal dialog and checks that the global ReportForm points to it.
        // It then asks for help, opens Graph Setup and clicks Button1, which ends the modal run
        // here.
        WhenModal script([&](QDialog* modal) {
            auto* form = qobject_cast<TReportForm*>(modal);
            QVERIFY(form);
            sawForm = ReportForm == form;
            connect(form, &TReportForm::helpRequested, [&](const QString& t) { topics << t; });
            form->Wendrelreportshelp1->trigger();
            form->GraphSetup1->trigger();
            form->Button1->click();
        });
        ShowReportForm();
        QVERIFY(sawForm);
        // Once the form has closed, the global is cleared.
        QVERIFY(!ReportForm);
        QCOMPARE(topics, QStringList{"IDH_reports"});
        QCOMPARE(settingsShown, 1);
        // The report flag is cleared again after the settings dialog closes.
        QVERIFY(!SettingsOpenedFromReport());
        setDialogHost(nullptr);
    }

    // The graph settings reach the chart: colours as the store keeps them
    // (red in the low byte), background, marks, 3-D and zoom animation.
    void settingsReachTheChart() {
        logIn("Monthly", "1", QDate(2023, 1, 1));
        GraphSeriesColor = 0x0000FF; // red
        StartGraphColor = 0xFF0000;  // blue
        FinishGraphColor = 0x00FF00; // green
        DisplayGraphAs3D = false;
        ShowValueMarkers = true;
        AnimatedZoom = true;
        FillGraphBackground = true;
        auto form = open();
        TChart* chart = form->Chart1;
        // The stored 0x0000FF becomes red on the chart, because the stored colour keeps red in the
        // low byte.
        QCOMPARE(chart->Series1.SeriesColor, QColor(255, 0, 0));
        QCOMPARE(chart->GradientStartColor, QColor(0, 0, 255));
        QCOMPARE(chart->GradientEndColor, QColor(0, 255, 0));
        QVERIFY(!chart->View3D);
        QVERIFY(chart->Series1.MarksVisible);
        QVERIFY(chart->AnimatedZoom);
        // With the background fill on, the gradient is hidden and the picture is drawn instead.
        QVERIFY(!chart->GradientVisible);
        QVERIFY(!chart->BackImage.isNull());
        // The window's own background picture, the one the about window shows.
        QCOMPARE(chart->BackImage, JpegResource(3).convertToFormat(chart->BackImage.format()));
        // The form's own background label is hidden, since the chart now draws the picture.
        QVERIFY(form->findChild<QLabel*>("BackGroundImage")->isHidden());

        FillGraphBackground = false;
        // ApplyChartSettings reads the globals again without reopening the form, so the gradient
        // comes back and the picture goes.
        form->ApplyChartSettings();
        QVERIFY(chart->GradientVisible);
        QVERIFY(chart->BackImage.isNull());
    }
};

WENDREL_TEST_MAIN(TestReport)
#include "tst_report.moc"
