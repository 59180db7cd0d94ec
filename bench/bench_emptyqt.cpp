// bench_emptyqt MODE [warm-up ms] [window ms]: the empty Qt programs Wendrel
// is compared with. It links Qt Widgets alone, so it loads no more than an
// empty program would. Modes:
//   startup     shows a tray icon and reports the time since the parent's
//               start stamp (WENDREL_BENCH_START_NS), then ends;
//   tray        a tray icon and nothing else, measured over the window;
//   tray-label  a tray icon and one shown label redrawn twice a second;
//   widget      one hidden widget.

#include "BenchProcess.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTime>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

QIcon plainIcon() {
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::darkGreen);
    return QIcon(pixmap);
}

} // namespace

int main(int argc, char** argv) {
    const qint64 startNs = qEnvironmentVariable("WENDREL_BENCH_START_NS").toLongLong();
    const qint64 mainNs = MonotonicNs() - startNs;
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);

    if (mode == "startup") {
        QSystemTrayIcon tray(plainIcon());
        tray.show();
        Report("tray_ns", double(MonotonicNs() - startNs));
        Report("main_ns", double(mainNs));
        return 0;
    }

    const int warmupMs = args.value(2, QStringLiteral("5000")).toInt();
    const int windowMs = args.value(3, QStringLiteral("20000")).toInt();
    QSystemTrayIcon tray(plainIcon());
    std::unique_ptr<QLabel> label;
    std::unique_ptr<QWidget> hidden;
    QTimer redraw;
    if (mode == "tray" || mode == "tray-label")
        tray.show();
    if (mode == "tray-label") {
        label = std::make_unique<QLabel>(QStringLiteral("Cost £0.0000 Time 00:00:00"));
        // The text changes at every tick, as the floating window's does.
        QObject::connect(
            &redraw, &QTimer::timeout, label.get(), [text = label.get(), n = 0]() mutable {
                ++n;
                text->setText(
                    QStringLiteral("Cost £%1 Time %2")
                        .arg(n * 0.0125 / 120, 0, 'f', 4)
                        .arg(QTime(0, 0).addSecs(n / 2).toString(QStringLiteral("hh:mm:ss"))));
            });
        label->show();
        redraw.start(500);
    } else if (mode == "widget") {
        hidden = std::make_unique<QWidget>();
    } else if (mode != "tray") {
        std::fprintf(stderr, "usage: bench_emptyqt startup|tray|tray-label|widget "
                             "[warm-up ms] [window ms]\n");
        return 2;
    }

    WindowMeasurement measurement(
        warmupMs, windowMs, [] { return true; },
        [](bool ok) { QCoreApplication::exit(ok ? 0 : 1); });
    measurement.start();
    return QApplication::exec();
}
