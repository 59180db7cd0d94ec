#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "reports/Chart.h"

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QSize Size(466, 345);
const QColor Bars(40, 120, 220);

// A plain white chart of the given values, 2-D, so pixels are easy to read.
void plain(TChart& chart, const QList<double>& values) {
    chart.resize(Size);
    chart.GradientVisible = true;
    chart.GradientStartColor = Qt::white;
    chart.GradientEndColor = Qt::white;
    chart.View3D = false;
    chart.Series1.SeriesColor = Bars;
    chart.Series1.Clear();
    for (int i = 0; i < values.size(); ++i)
        chart.Series1.Add(values[i], QString::number(i + 1));
}

// Pixels of the colour in column X between Top and Bottom.
int runOf(const QImage& image, int x, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        count += image.pixelColor(x, y) == colour;
    return count;
}

// Count bars of the report's kind: ragged day values, some tall, a few
// zero, labelled with their day of the month.
void manyBars(TChart& chart, int Count, QSize At, bool ThreeD, bool Negatives = false) {
    chart.resize(At);
    chart.View3D = ThreeD;
    chart.Title = {QStringLiteral("Online times for All Months")};
    chart.LeftAxisTitle = QStringLiteral("Time online (Minutes)");
    chart.BottomAxisTitle = QStringLiteral("Day");
    chart.Series1.SeriesColor = Bars;
    chart.Series1.Clear();
    const QDate first(1995, 3, 15);
    for (int i = 0; i < Count; ++i) {
        double value = (i * 37 % 3600) / 60.0 + (i * 7919 % 13) * 2.5;
        if (i % 29 == 0)
            value = 0;
        if (Negatives && i % 5 == 0)
            value = -value / 3;
        chart.Series1.Add(value, first.addDays(i).toString(QStringLiteral("dd")));
    }
}

// The chart drawn At a place in a larger picture, as a window's child is,
// on a screen of Density device pixels a pixel. A painter with a clip
// draws every face of every bar in turn, as on a metafile.
QImage drawnAt(const TChart& chart, QPoint At, qreal Density, bool EveryFace) {
    QImage image((chart.size() + QSize(At.x(), At.y())) * Density, QImage::Format_RGB32);
    image.setDevicePixelRatio(Density);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(At);
    const QRect area(QPoint(0, 0), chart.size());
    if (EveryFace)
        painter.setClipRect(area);
    chart.Draw(painter, area);
    return image;
}

void dragAcross(TChart& chart, QPoint From, QPoint To) {
    QTest::mousePress(&chart, Qt::LeftButton, {}, From);
    QTest::mouseMove(&chart, (From + To) / 2);
    QTest::mouseMove(&chart, To);
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, To);
}

int countOf(const QImage& image, const QColor& colour, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

} // namespace

class TestChart : public QObject {
    Q_OBJECT

private slots:
    // The drawn height of each bar is in proportion to its value, and the
    // full view starts at 0 and ends on a round number above the highest.
    void barHeightsFollowValues() {
        TChart chart;
        plain(chart, {60, 30, 0, 45});
        QCOMPARE(chart.FullView().MinY, 0.0);
        QVERIFY(chart.FullView().MaxY >= 60);
        QVERIFY(chart.FullView().MaxY <= 80);

        const QImage image = chart.ToImage();
        QCOMPARE(image.size(), Size);
        const QRect area(QPoint(0, 0), Size);
        int heights[4];
        for (int i = 0; i < 4; ++i) {
            const QRectF bar = chart.BarRect(i, area);
            heights[i] = bar.isEmpty() ? 0 : runOf(image, qRound(bar.center().x()), Bars);
        }
        QVERIFY(heights[0] > 100);
        QVERIFY(qAbs(heights[0] - 2 * heights[1]) <= 2);
        QVERIFY(qAbs(heights[3] * 4 - heights[0] * 3) <= 4);
        QCOMPARE(heights[2], 0);
        // Bars stand on the bottom of the plot and are 85 % of a slot wide.
        const QRectF plot = chart.PlotRect(area);
        const QRectF bar0 = chart.BarRect(0, area);
        QCOMPARE(bar0.bottom(), plot.bottom());
        QVERIFY(qAbs(bar0.width() - 0.85 * plot.width() / 4) < 0.01);
    }

    // 3-D: a darker side to the right of each bar and silver walls; none of
    // it in 2-D.
    void threeDimensionalLook() {
        TChart chart;
        plain(chart, {60, 30});
        const QRect area(QPoint(0, 0), Size);
        const QColor silver(192, 192, 192);

        QImage flat = chart.ToImage();
        QVERIFY(countOf(flat, silver, area) < 20); // a stray text pixel at most
        const QRectF flatBar = chart.BarRect(0, area);
        QCOMPARE(flat.pixelColor(qRound(flatBar.right()) + 3, qRound(flatBar.center().y())),
                 QColor(Qt::white));

        chart.View3D = true;
        const QImage deep = chart.ToImage();
        QVERIFY(countOf(deep, silver, area) > 500);
        const QRectF bar = chart.BarRect(0, area);
        QCOMPARE(deep.pixel(qRound(bar.right()) + 3, qRound(bar.center().y())),
                 Bars.darker(130).rgb());
        QCOMPARE(deep.pixel(qRound(bar.center().x()), qRound(bar.center().y())), Bars.rgb());
        // The front of the plot gives way to the depth.
        const double deepTop = chart.PlotRect(area).top();
        chart.View3D = false;
        QVERIFY(deepTop > chart.PlotRect(area).top() + 5);
    }

    // Value marks: a box the arrow's length above each bar top.
    void valueMarks() {
        TChart chart;
        plain(chart, {60, 30});
        const QRect area(QPoint(0, 0), Size);
        const QColor markBack(255, 255, 225);
        QCOMPARE(countOf(chart.ToImage(), markBack, area), 0);

        chart.Series1.MarksVisible = true;
        const QImage image = chart.ToImage();
        const QRectF bar = chart.BarRect(1, area);
        const int x = qRound(bar.center().x());
        // The arrow is black, 20 pixels up from the bar's top; the box sits
        // on its end.
        QVERIFY(countOf(image, Qt::black, QRect(x - 1, qRound(bar.top()) - 12, 3, 5)) >= 5);
        const QRect above(x - 10, qRound(bar.top()) - 20 - 14, 20, 12);
        QVERIFY(countOf(image, markBack, above) > 40);
    }

    // The gradient runs from the start colour at the top to the end colour
    // at the bottom; a picture instead is centred, unscaled.
    void backgrounds() {
        TChart chart;
        plain(chart, {});
        chart.GradientStartColor = QColor(255, 0, 0);
        chart.GradientEndColor = QColor(0, 0, 255);
        QImage image = chart.ToImage();
        const QColor top = image.pixelColor(5, 3);
        const QColor bottom = image.pixelColor(5, Size.height() - 4);
        QVERIFY(top.red() > 240 && top.blue() < 15);
        QVERIFY(bottom.blue() > 240 && bottom.red() < 15);

        chart.GradientVisible = false;
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(QColor(255, 0, 255));
        chart.BackImage = picture;
        image = chart.ToImage();
        QCOMPARE(image.pixelColor(5, 3), QColor(0xDF, 0xDF, 0xDF));
        const QRect centre(Size.width() / 2 - 30, Size.height() / 2 - 20, 60, 40);
        const int magenta = countOf(image, QColor(255, 0, 255), QRect(QPoint(0, 0), Size));
        QVERIFY(magenta > 60 * 40 * 8 / 10);
        QVERIFY(magenta <= 60 * 40);
        QVERIFY(countOf(image, QColor(255, 0, 255), centre.adjusted(-2, -2, 2, 2)) == magenta);
    }

    // Dragging from top left to bottom right zooms into the rectangle and
    // says so once; a click is a click; the other way round zooms nothing.
    void zoomByDragging() {
        TChart chart;
        plain(chart, {10, 20, 30, 40, 50, 60});
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        QSignalSpy zoomed(&chart, &TChart::zoomed);
        QSignalSpy clicked(&chart, &TChart::clicked);
        const QRectF plot = chart.PlotRect(chart.rect());
        const QPoint from = plot.topLeft().toPoint() + QPoint(10, 10);
        const QPoint to = plot.center().toPoint();

        // Bottom right to top left: no zoom.
        QTest::mousePress(&chart, Qt::LeftButton, {}, to);
        QTest::mouseMove(&chart, from);
        QTest::mouseRelease(&chart, Qt::LeftButton, {}, from);
        QCOMPARE(zoomed.count(), 0);
        QVERIFY(!chart.Zoomed());

        QTest::mousePress(&chart, Qt::LeftButton, {}, from);
        QTest::mouseMove(&chart, from + QPoint(20, 20));
        QTest::mouseMove(&chart, to);
        QTest::mouseRelease(&chart, Qt::LeftButton, {}, to);
        QCOMPARE(zoomed.count(), 1);
        QVERIFY(chart.Zoomed());
        const TChartView full = chart.FullView();
        const TChartView view = chart.CurrentView();
        QVERIFY(view.MinX > full.MinX && view.MaxX < full.MaxX);
        QVERIFY(view.MinY > full.MinY && view.MaxY < full.MaxY);
        // The middle of the plot was the bottom right corner.
        QVERIFY(qAbs(view.MaxX - (full.MinX + full.MaxX) / 2) < 0.05);
        QVERIFY(qAbs(view.MinY - (full.MinY + full.MaxY) / 2) < 0.5);

        const int clicksBefore = int(clicked.count());
        QTest::mouseClick(&chart, Qt::LeftButton, {}, to);
        QCOMPARE(clicked.count(), clicksBefore + 1);
        QCOMPARE(zoomed.count(), 1);

        chart.UndoZoom();
        QVERIFY(!chart.Zoomed());
        QCOMPARE(chart.CurrentView(), chart.FullView());

        // With zoom not allowed a drag zooms nothing.
        chart.AllowZoom = false;
        QTest::mousePress(&chart, Qt::LeftButton, {}, from);
        QTest::mouseMove(&chart, to);
        QTest::mouseRelease(&chart, Qt::LeftButton, {}, to);
        QCOMPARE(zoomed.count(), 1);
        QVERIFY(!chart.Zoomed());
    }

    // With many more bars than pixels across most faces are hidden by
    // those drawn after them and are left out: the picture is still the
    // one of every face drawn in turn, pixel for pixel, flat or deep,
    // zoomed, with bars below the axis, small or large.
    void manyBarsLookAsEveryFaceDrawn_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("threeD");
        QTest::addColumn<bool>("negatives");
        QTest::addColumn<bool>("zoomed");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<qreal>("density");
        const QPoint corner(0, 0);
        QTest::newRow("3-D") << 11000 << QSize(489, 382) << true << false << false << corner << 1.0;
        QTest::newRow("flat") << 11000 << QSize(489, 382) << false << false << false << corner
                              << 1.0;
        QTest::newRow("large and deep")
            << 6000 << QSize(1200, 800) << true << false << false << corner << 1.0;
        QTest::newRow("below the axis")
            << 4000 << QSize(489, 382) << true << true << false << corner << 1.0;
        QTest::newRow("smallest") << 3000 << QSize(200, 150) << true << false << false << corner
                                  << 1.0;
        QTest::newRow("zoomed") << 9000 << QSize(489, 382) << true << false << true << corner
                                << 1.0;
        QTest::newRow("in a window")
            << 11000 << QSize(489, 382) << true << false << false << QPoint(213, 57) << 1.0;
        QTest::newRow("high density")
            << 8000 << QSize(489, 382) << true << false << false << corner << 2.0;
        QTest::newRow("one and a half")
            << 8000 << QSize(489, 382) << true << false << true << QPoint(7, 3) << 1.5;
    }
    void manyBarsLookAsEveryFaceDrawn() {
        QFETCH(int, count);
        QFETCH(QSize, size);
        QFETCH(bool, threeD);
        QFETCH(bool, negatives);
        QFETCH(bool, zoomed);
        QFETCH(QPoint, at);
        QFETCH(qreal, density);
        TChart chart;
        manyBars(chart, count, size, threeD, negatives);
        if (zoomed) {
            chart.show();
            QVERIFY(QTest::qWaitForWindowExposed(&chart));
            const QRectF plot = chart.PlotRect(chart.rect());
            dragAcross(chart, plot.topLeft().toPoint() + QPoint(30, 40),
                       plot.center().toPoint() + QPoint(0, 60));
            QVERIFY(chart.Zoomed());
        }
        const QImage fast = drawnAt(chart, at, density, false);
        const QImage plain = drawnAt(chart, at, density, true);
        int differing = 0;
        for (int y = 0; y < fast.height(); ++y)
            for (int x = 0; x < fast.width(); ++x)
                differing += fast.pixel(x, y) != plain.pixel(x, y);
        QCOMPARE(differing, 0);
    }

    // Bars of a large chart keep their slots, and zooming or more bars move
    // them: nothing of the layout outlives the view or the data it was
    // made for.
    void largeChartGeometryFollowsZoomAndData() {
        TChart chart;
        manyBars(chart, 4000, Size, true);
        chart.AnimatedZoom = false;
        const QRect area(QPoint(0, 0), Size);
        QRectF plot = chart.PlotRect(area);
        double slot = plot.width() / 4000;
        for (int i : {0, 1234, 3999}) {
            const QRectF bar = chart.BarRect(i, area);
            if (bar.isEmpty())
                continue; // a zero bar
            QVERIFY(qAbs(bar.center().x() - (plot.left() + (i + 0.5) * slot)) < 1e-6);
            QVERIFY(qAbs(bar.width() - 0.85 * slot) < 1e-6);
            QCOMPARE(bar.bottom(), plot.bottom());
        }

        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        dragAcross(chart, QPoint(qRound(plot.left() + 1000.2 * slot), qRound(plot.top()) + 5),
                   QPoint(qRound(plot.left() + 1019.8 * slot), qRound(plot.bottom()) - 5));
        QVERIFY(chart.Zoomed());
        const TChartView view = chart.CurrentView();
        QVERIFY(view.MaxX - view.MinX < 30);
        plot = chart.PlotRect(area);
        slot = plot.width() / (view.MaxX - view.MinX);
        int inside = int(std::ceil(view.MinX + 1));
        while (chart.Series1.Values[inside] == 0)
            ++inside;
        const QRectF bar = chart.BarRect(inside, area);
        QVERIFY(qAbs(bar.center().x() - (plot.left() + (inside - view.MinX) * slot)) < 1e-6);
        QVERIFY(qAbs(bar.width() - 0.85 * slot) < 1e-6);
        // Out of view, or cut at the plot's left edge.
        const int before = int(std::ceil(view.MinX)) - 1;
        QVERIFY(chart.BarRect(before - 2, area).isEmpty());
        const QRectF cut = chart.BarRect(before, area);
        QVERIFY(cut.isEmpty() || cut.left() == plot.left());
        QVERIFY(chart.BarRect(3999, area).isEmpty());

        chart.UndoZoom();
        chart.Series1.Add(500, QStringLiteral("01"));
        plot = chart.PlotRect(area);
        QCOMPARE(chart.FullView().MaxX, 4000.5);
        QVERIFY(chart.FullView().MaxY >= 500);
        const QRectF last = chart.BarRect(4000, area);
        QVERIFY(qAbs(last.center().x() - (plot.right() - plot.width() / 4001 / 2)) < 1e-6);
        QVERIFY(last.top() >= plot.top());
        QVERIFY(last.top() < chart.BarRect(1234, area).top() - 100);
    }

    // Animated zoom passes through views between the old and the new one;
    // plain zoom jumps.
    void animatedZoom() {
        TChart chart;
        plain(chart, {10, 20, 30, 40, 50, 60});
        chart.AnimatedZoom = true;
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        const QRectF plot = chart.PlotRect(chart.rect());
        const QPoint from = plot.topLeft().toPoint() + QPoint(10, 10);
        const QPoint to = plot.center().toPoint();
        QList<double> widths;
        QTest::mousePress(&chart, Qt::LeftButton, {}, from);
        QTest::mouseMove(&chart, to);
        QTest::mouseRelease(&chart, Qt::LeftButton, {}, to);
        QVERIFY(chart.Zoomed());
        QCOMPARE(chart.CurrentView(), chart.FullView());
        QElapsedTimer waited;
        waited.start();
        while (chart.CurrentView() != chart.TargetView() && waited.elapsed() < 2000) {
            widths << chart.CurrentView().MaxX - chart.CurrentView().MinX;
            QTest::qWait(5);
        }
        QCOMPARE(chart.CurrentView(), chart.TargetView());
        const TChartView target = chart.TargetView();
        const double fullWidth = chart.FullView().MaxX - chart.FullView().MinX;
        const double targetWidth = target.MaxX - target.MinX;
        QVERIFY(std::any_of(widths.begin(), widths.end(), [&](double w) {
            return w < fullWidth - 0.01 && w > targetWidth + 0.01;
        }));

        chart.UndoZoom();
        QVERIFY(chart.CurrentView() != chart.FullView());
        QTRY_COMPARE_WITH_TIMEOUT(chart.CurrentView(), chart.FullView(), 2000);
    }
};

WENDREL_TEST_MAIN(TestChart)
#include "tst_chart.moc"
