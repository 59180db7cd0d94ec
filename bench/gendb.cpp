// wendrel-bench-gendb <data folder>: writes the benchmark database there.

#include "BenchData.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: wendrel-bench-gendb <data folder>\n");
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    int days = 0;
    if (!WriteBenchDatabase(args[1], &days)) {
        std::fprintf(stderr, "%s already holds a wendrel.db; nothing written.\n",
                     qPrintable(args[1]));
        return 1;
    }
    std::printf("%d days, %d sessions written in %lld ms\n", days, days * 3,
                static_cast<long long>(timer.elapsed()));
    return 0;
}
