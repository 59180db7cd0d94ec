// bench_report: the report window's two year-long graphs on the benchmark
// database, each timed from the command to the chart's data being ready:
// a year's month bars and the weekday average of a year. The first call of
// each is timed apart (nothing cached yet), then the median and spread of
// further calls. Prints "measure, bar, figure" lines; the bar is 50 ms.
//
//     bench_report [data folder] [--runs N]
//
// Without a folder the database is generated in a temporary folder first.

#include "BenchData.h"

#include "core/State.h"
#include "reports/Chart.h"
#include "reports/Report.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double BarMs = 50;

struct Figures {
    double first = 0;
    std::vector<double> runs;
};

// Selects the totals node (3 year, 5 weekday average) and times each
// drawing up to the bars being in the chart.
Figures measure(TReportForm& form, int node, int runs) {
    Figures figures;
    for (int i = 0; i <= runs; ++i) {
        // Another node first, so the one measured is a change again.
        form.TreeView1->setCurrentItem(TReportForm::NodeAt(form.TreeView1, 2));
        QElapsedTimer timer;
        timer.start();
        form.TreeView1->setCurrentItem(TReportForm::NodeAt(form.TreeView1, node));
        const double ms = timer.nsecsElapsed() / 1e6;
        if (form.Chart1->Series1.Count() == 0)
            std::fprintf(stderr, "no bars drawn\n");
        if (i == 0)
            figures.first = ms;
        else
            figures.runs.push_back(ms);
    }
    std::sort(figures.runs.begin(), figures.runs.end());
    return figures;
}

void print(const char* measure, const Figures& f) {
    std::printf("%s first ms, %.0f, %.1f\n", measure, BarMs, f.first);
    PrintRuns(measure, BarMs, f.runs, 1);
}

} // namespace

int main(int argc, char** argv) {
    DefaultToOffscreen();
    QApplication app(argc, argv);
    const BenchRun run(app.arguments(), 15, false);
    if (!run.opened())
        return 1;
    const int runs = run.runs;
    LogInBenchUser();

    {
        TReportForm form;
        form.show();
        // Last year: a whole year of sessions.
        const int lastYear = form.YearComboBox->count() - 2;
        form.YearComboBox->setCurrentIndex(std::max(0, lastYear));
        std::printf("Year %s of the database in %s\n", qPrintable(form.YearComboBox->currentText()),
                    qPrintable(run.folder));
        print("report year months", measure(form, 3, runs));
        print("report weekday average", measure(form, 5, runs));
    }
    return 0;
}
