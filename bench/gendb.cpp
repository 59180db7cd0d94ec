// wendrel-bench-gendb <data folder> [years]: writes the benchmark database
// there, its user created that many years ago (ten unless told).

#include "BenchData.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool yearsOk = true;
    const int years = args.size() == 3 ? args[2].toInt(&yearsOk) : 10;
    if (args.size() < 2 || args.size() > 3 || !yearsOk || years < 1 || years > 100) {
        std::fprintf(stderr, "usage: wendrel-bench-gendb <data folder> [years, 1 to 100]\n");
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    int days = 0;
    if (!WriteBenchDatabase(args[1], &days, years)) {
        std::fprintf(stderr, "%s already holds a wendrel.db; nothing written.\n",
                     qPrintable(args[1]));
        return 1;
    }
    std::printf("%d days, %d sessions written in %lld ms\n", days, days * 3,
                static_cast<long long>(timer.elapsed()));
    return 0;
}
