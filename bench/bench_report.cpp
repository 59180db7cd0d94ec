// bench_report: the report window's graphs on the benchmark database, each
// timed from the command to the chart's data being ready: a year's month
// bars and the weekday average of a year (bar 50 ms); then "All Months",
// every day since the user's creation, from the command to its bars being
// ready and painted (bar 50 ms), the core's day walk behind it alone (no
// bar), and one repaint of that chart at the window's size (bar 16 ms).
// The first call of each graph is timed apart (nothing cached yet), then
// the median and spread of further calls. Prints "measure, bar, figure"
// lines.
//
//     bench_report [data folder] [--runs N]
//
// A given folder's database is copied first; without a folder one is
// generated in a temporary folder.

#include "BenchData.h"

#include "core/Periods.h"
#include "core/Registry.h"
#include "core/State.h"
#include "core/Totals.h"
#include "reports/Chart.h"
#include "reports/Report.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr double FillBarMs = 50;
constexpr double RepaintBarMs = 16;

struct Figures {
    double first = 0;
    std::vector<double> runs;
};

double timed(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// Runs Prepare untimed, then times Work, Runs + 1 times; the first apart.
Figures measure(int runs, const std::function<void()>& prepare, const std::function<void()>& work,
                const TReportForm& form) {
    Figures figures;
    for (int i = 0; i <= runs; ++i) {
        prepare();
        const double ms = timed(work);
        if (form.Chart1->Series1.Count() == 0)
            std::fprintf(stderr, "no bars drawn\n");
        if (i == 0)
            figures.first = ms;
        else
            figures.runs.push_back(ms);
    }
    return figures;
}

// Selects the totals node (3 year, 5 weekday average) and times each
// drawing up to the bars being in the chart.
Figures measureNode(TReportForm& form, int node, int runs) {
    return measure(
        runs,
        // Another node first, so the one measured is a change again.
        [&] { form.TreeView1->setCurrentItem(TReportForm::NodeAt(form.TreeView1, 2)); },
        [&] { form.TreeView1->setCurrentItem(TReportForm::NodeAt(form.TreeView1, node)); }, form);
}

void print(const char* measure, double bar, const Figures& f) {
    std::printf("%s first ms, %.0f, %.1f\n", measure, bar, f.first);
    PrintRuns(measure, bar, f.runs, 1);
}

} // namespace

int main(int argc, char** argv) {
    DefaultToOffscreen();
    QApplication app(argc, argv);
    const BenchRun run(app.arguments(), 15, true);
    if (!run.opened())
        return 1;
    const int runs = run.runs;
    LogInBenchUser();

    {
        TReportForm form;
        form.show();
        // Painted only once the window is on the (offscreen) screen.
        QElapsedTimer waited;
        waited.start();
        while (!(form.windowHandle() && form.windowHandle()->isExposed()) &&
               waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::processEvents();
        // Last year: a whole year of sessions.
        const int lastYear = form.YearComboBox->count() - 2;
        form.YearComboBox->setCurrentIndex(std::max(0, lastYear));
        std::printf("Year %s of the database in %s\n", qPrintable(form.YearComboBox->currentText()),
                    qPrintable(run.folder));
        print("report year months", FillBarMs, measureNode(form, 3, runs));
        print("report weekday average", FillBarMs, measureNode(form, 5, runs));

        // "All Months": the account period node, the combo's first item, as
        // the user picks it; the current period in between.
        form.TreeView1->setCurrentItem(TReportForm::NodeAt(form.TreeView1, 1));
        QComboBox* periods = form.AccountComboBox;
        const int current = periods->count() - 1;
        auto pick = [periods](int item) {
            periods->setCurrentIndex(item);
            emit periods->activated(item);
        };
        const Figures fill = measure(
            runs, [&] { pick(current); },
            [&] {
                pick(0);
                form.Chart1->repaint();
            },
            form);
        std::printf("All Months: %d bars, chart %dx%d\n", form.Chart1->Series1.Count(),
                    form.Chart1->width(), form.Chart1->height());
        print("report all months fill", FillBarMs, fill);
        // The core's day walk alone, the same days, for comparison (no bar:
        // part of the fill).
        const QDate from = AccountPeriods[1].StartDate;
        const QDate to = AccountPeriods[periods->count() - 1].EndDate;
        std::vector<double> walks;
        for (int i = 0; i < runs; ++i)
            walks.push_back(
                timed([&] { ReadPeriodDayBars(from, to, sfTimeOnline, [](double) {}); }));
        std::sort(walks.begin(), walks.end());
        std::printf("report all months day walk ms, -, %.1f\n", walks[walks.size() / 2]);
        std::printf("report all months day walk spread ms, -, %.1f .. %.1f\n", walks.front(),
                    walks.back());
        std::vector<double> repaints;
        for (int i = 0; i < std::max(runs, 5); ++i)
            repaints.push_back(timed([&] { form.Chart1->repaint(); }));
        PrintRuns("report all months repaint", RepaintBarMs, repaints, 2);
    }
    return 0;
}
