// bench_report: the report window's graphs on a copy of the benchmark
// database, each timed from the command to the chart painted and on the
// screen (the window's paint and its flush, and on a display the server
// having taken it): a year's month bars, the weekday average of a year and
// "All Months", every day since the user's creation, picked as the
// account combo's first item.
//
// Each graph's first drawing is the first thing a fresh process does after
// opening the report window (as the program opens it, on the current
// period), so no class, font or cache of the process is warm (bar 50 ms):
// one child process for each of N runs. The database file is in the page
// cache, as a running program's file is; the process's own caches are cold.
// In the same child the graph is then drawn again a few times, from the
// program's caches (no bar), and the All Months chart, with its bars in
// place, is repainted: from update() to the paint on the screen (bar 16 ms
// on a real display; none offscreen, which draws into memory alone). Every
// row names its platform. Prints "measure, bar, figure" lines.
//
//     bench_report [data folder] [--runs N] [-platform offscreen|xcb]
//
// Without a folder a ten-year database is generated in a temporary folder.

#include "BenchData.h"

#include "core/Periods.h"
#include "core/Settings.h"
#include "core/State.h"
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
constexpr double PaintBarMs = 16;
constexpr int AgainCalls = 3; // the cached drawings after a first one, in each child
constexpr int Paints = 5;     // the All Months chart's repaints, in each child

const char* const Graphs[] = {"months", "weekday", "allmonths"};

// Handles events until the chart has painted after Before paints, and the
// pass of the event loop that painted it (the window's flush) is done; on a
// display until the server has taken the flush too. False when no paint
// came within five seconds.
bool waitForPaint(const PaintCounter& counter, int before) {
    QElapsedTimer waited;
    waited.start();
    while (counter.paints == before && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QGuiApplication::sync();
    return counter.paints > before;
}

// The child: the report window opened, then one graph's first drawing, its
// drawings again and, for All Months, the chart's repaints.
int child(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString graph = args.value(2);
    const BenchRun run({args.value(0), args.value(3)}, 1, false);
    if (!run.opened())
        return 1;
    ReadSettingsFromDatabase();
    LogInBenchUser();

    TReportForm form;
    PaintCounter counter;
    form.Chart1->installEventFilter(&counter);
    form.show();
    if (!waitForPaint(counter, 0)) {
        std::fprintf(stderr, "The report window did not paint\n");
        return 1;
    }
    // What the window manager does with a new window (placing, focus) done.
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Last year: a whole year of sessions.
    form.YearComboBox->setCurrentIndex(std::max(0, form.YearComboBox->count() - 2));

    QComboBox* periods = form.AccountComboBox;
    const int current = periods->count() - 1;
    const auto pick = [periods](int item) {
        periods->setCurrentIndex(item);
        emit periods->activated(item);
    };
    const auto node = [&form](int index) {
        form.TreeView1->setCurrentItem(TReportForm::NodeAt(form.TreeView1, index));
    };
    // The command, and the one that leaves the graph before it is drawn again
    // (the month, or the current period).
    std::function<void()> command, away;
    if (graph == QLatin1String("months")) {
        command = [&] { node(3); };
        away = [&] { node(2); };
    } else if (graph == QLatin1String("weekday")) {
        command = [&] { node(5); };
        away = [&] { node(2); };
    } else if (graph == QLatin1String("allmonths")) {
        command = [&] { pick(0); };
        away = [&] { pick(current); };
    } else {
        std::fprintf(stderr, "No graph %s\n", qPrintable(graph));
        return 2;
    }

    // From the command to the chart on the screen; Ready, when given, gets
    // the time to the bars being in the chart.
    const auto draw = [&](double* ready) {
        const int before = counter.paints;
        QElapsedTimer timer;
        timer.start();
        command();
        if (ready)
            *ready = MsSince(timer);
        const bool painted = waitForPaint(counter, before);
        const double ms = MsSince(timer);
        if (!painted || form.Chart1->Series1.Count() == 0)
            std::fprintf(stderr, "The %s graph drew no bars\n", qPrintable(graph));
        return ms;
    };
    double ready = 0;
    const double first = draw(&ready);
    const int bars = form.Chart1->Series1.Count();
    std::vector<double> again;
    for (int i = 0; i < AgainCalls; ++i) {
        const int before = counter.paints;
        away();
        waitForPaint(counter, before);
        again.push_back(draw(nullptr));
    }
    ReportToParent("first", {first});
    ReportToParent("ready", {ready});
    ReportToParent("again", again);
    ReportToParent("bars", {double(bars)});
    ReportToParent("chart", {double(form.Chart1->width()), double(form.Chart1->height())});
    if (graph == QLatin1String("allmonths")) {
        std::vector<double> paints;
        for (int i = 0; i < Paints; ++i) {
            const int before = counter.paints;
            QElapsedTimer timer;
            timer.start();
            form.Chart1->update();
            waitForPaint(counter, before);
            paints.push_back(MsSince(timer));
        }
        ReportToParent("paint", paints);
    }
    return 0;
}

struct Figures {
    std::vector<double> first, ready, again, paint;
    QString bars, chart;
};

int parent(const BenchArguments& given, const BenchCopy& copy) {
    const auto& [folder, runs, platform] = given;

    Figures figures[std::size(Graphs)];
    // The graphs in turns, so the machine's drift touches each alike.
    for (int i = 0; i < runs; ++i) {
        for (size_t g = 0; g < std::size(Graphs); ++g) {
            const auto values = RunFreshChild({Graphs[g], copy.folder()}, platform);
            if (values.contains("error"))
                return 1;
            Figures& f = figures[g];
            for (const auto& [key, into] : {std::pair{"first", &f.first},
                                            {"ready", &f.ready},
                                            {"again", &f.again},
                                            {"paint", &f.paint}}) {
                const std::vector<double> more = ChildFigures(values, key);
                into->insert(into->end(), more.begin(), more.end());
            }
            const std::vector<double> chart = ChildFigures(values, "chart");
            f.bars = QString::number(ChildFigures(values, "bars").at(0));
            if (chart.size() == 2)
                f.chart = QStringLiteral("%1x%2").arg(chart[0]).arg(chart[1]);
        }
    }

    const QByteArray on = " (" + platform.toUtf8() + ')';
    std::printf("Report window on a copy of %s, platform %s: %d fresh processes a graph\n",
                folder.isEmpty() ? "a generated ten-year database" : qPrintable(folder),
                qPrintable(platform), runs);
    std::printf("All Months: %s bars, chart %s\n", qPrintable(figures[2].bars),
                qPrintable(figures[2].chart));
    const char* names[] = {"report year months", "report weekday average",
                           "report all months fill"};
    for (size_t g = 0; g < std::size(Graphs); ++g) {
        const QByteArray name = names[g] + on;
        PrintRuns(name + " first (fresh process)", FillBarMs, figures[g].first, 1);
        if (g == 2)
            PrintRuns(name + " first (fresh process), to the bars ready", 0, figures[g].ready, 1);
        PrintRuns(name + " again, cached", 0, figures[g].again, 1);
    }
    PrintRuns("report all months paint" + on, platform == QLatin1String("xcb") ? PaintBarMs : 0,
              figures[2].paint, 2);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return BenchMain(argc, argv, child, parent);
}
