/*
 * Paints thousands of random bar faces with Qt's raster engine and checks that no painted pixel
 * falls outside the FaceFootprint built from the same four corners. The corners helper produces a
 * face the way the chart draws it. Each round clears the image, paints one face, then scans a
 * padded box around the corners. Any pixel with nonzero alpha must lie inside the footprint's
 * column range and, for its column, between the rows it reports. Failures are counted, and only
 * the first is kept as text so its exact bar can be rebuilt.
 */
#include "ProgramWarnings.h"
#include "reports/HiddenFaces.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

namespace {

// The test casts n % 3 to Kind, so these must stay 0, 1 and 2 in this order.
enum Kind { Front, Side, Top };

// A bar's face the way the chart draws it: the front, or the 3-D side or
// top of a bar Depth deep.
void corners(Kind kind, const QRectF& bar, double depth, QPointF (&c)[4]) {
    // Back runs up and to the right, because screen y grows downward: with depth 10, a top right
    // corner at (50, 20) moves to (60, 10).
    const QPointF back(depth, -depth);
    switch (kind) {
    // Each face lists its corners in order around its edge, so drawPolygon gets a quadrilateral
    // whose edges do not cross.
    case Front:
        c[0] = bar.topLeft();
        c[1] = bar.topRight();
        c[2] = bar.bottomRight();
        c[3] = bar.bottomLeft();
        break;
    case Side:
        c[0] = bar.topRight();
        c[1] = bar.topRight() + back;
        c[2] = bar.bottomRight() + back;
        c[3] = bar.bottomRight();
        break;
    case Top:
        c[0] = bar.topLeft();
        c[1] = bar.topLeft() + back;
        c[2] = bar.topRight() + back;
        c[3] = bar.topRight();
        break;
    }
}

} // namespace

class TestHiddenFaces : public QObject {
    Q_OBJECT

private slots:
    // A face is left out of the chart on what its footprint says it may
    // paint: the raster engine must paint nothing outside it, for faces
    // narrower than a pixel, on pixel edges and halves, short and tall.
    void footprintHoldsWhatTheEnginePaints() {
        QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
        // The fixed seed makes every run draw the same bars, so a failure can be repeated.
        QRandomGenerator random(20240306);
        int outside = 0;
        QString first;
        for (int n = 0; n < 6000; ++n) {
            // Whole, half, eighth and 64th pixels, or anything.
            const double grid = std::array<double, 5>{0, 1, 2, 8, 64}[random.bounded(5)];
            // A grid of 0 leaves the value as it is; otherwise it is rounded to the nearest 1/grid
            // pixel. For example, grid 8 turns 3.3 into round(26.4) / 8 = 3.25.
            auto snap = [grid](double v) { return grid ? std::round(v * grid) / grid : v; };
            const int spread = random.bounded(3);
            // The width scale is picked from below 0.05, below 0.5 or below 8 pixels, so faces
            // narrower than a pixel come up often.
            const double width = snap(random.generateDouble() * (spread == 0   ? 0.05
                                                                 : spread == 1 ? 0.5
                                                                               : 8));
            // bounded(4) is nonzero three times in four, which gives bars up to 120 tall;
            // otherwise the bar is under 2 pixels tall.
            const double height = snap(random.generateDouble() * (random.bounded(4) ? 120 : 2));
            const QRectF bar(QPointF(snap(60 + random.generateDouble() * 150),
                                     snap(60 + random.generateDouble() * 100)),
                             QSizeF(width, height));
            // Snapping can round the width or height to zero, and an empty rectangle paints
            // nothing to check.
            if (bar.isEmpty())
                continue;
            const Kind kind = Kind(n % 3);
            // bounded(29) gives 0 to 28, so the depth runs from 2 to 30.
            const double depth = 2 + random.bounded(29);
            QPointF c[4];
            corners(kind, bar, depth, c);

            // Without clearing, pixels from earlier faces would be checked against this face's
            // footprint.
            image.fill(0);
            {
                // The painter is scoped so that painting ends before the pixels are read.
                QPainter painter(&image);
                // A pen of width 0 is Qt's cosmetic one-pixel outline, so the outline must also
                // stay inside the footprint.
                painter.setPen(QPen(Qt::black, 0));
                painter.setBrush(QColor(40, 120, 220));
                if (kind == Front)
                    painter.drawRect(bar);
                else
                    painter.drawPolygon(QPolygonF({c[0], c[1], c[2], c[3]}));
            }
            // The flag tells the footprint this is the front face, which was painted with drawRect
            // rather than as a polygon.
            const FaceFootprint footprint(c, kind == Front);
            // The engine paints within a few pixels of the corners.
            const QRect near = QPolygonF({c[0], c[1], c[2], c[3]})
                                   .boundingRect()
                                   .toAlignedRect()
                                   .adjusted(-4, -4, 4, 4);
            // Bars start at 60 or more, so x reaches at most 60 + 150 + 8 + 30 + 4 = 252 and y
            // stays between 26 and 284. The scan therefore stays inside the 300 × 300 image.
            for (int y = near.top(); y <= near.bottom(); ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                for (int x = near.left(); x <= near.right(); ++x) {
                    // The image was filled with 0, so alpha 0 means the engine did not touch this
                    // pixel.
                    if (!qAlpha(line[x]))
                        continue;
                    // The rows are inclusive, and they only count once the column itself is within
                    // firstColumn to lastColumn.
                    const auto [top, bottom] = footprint.rows(x);
                    if (x >= footprint.firstColumn() && x <= footprint.lastColumn() && y >= top &&
                        y <= bottom)
                        continue;
                    // The post-increment means only the first escaping pixel builds a message.
                    // Printing with 'g' and 17 digits keeps each double exact for rebuilding the
                    // bar.
                    if (!outside++)
                        first =
                            QStringLiteral("face %1 of (%2, %3) %4 x %5, depth %6: pixel %7, %8")
                                .arg(kind)
                                .arg(bar.x(), 0, 'g', 17)
                                .arg(bar.y(), 0, 'g', 17)
                                .arg(bar.width(), 0, 'g', 17)
                                .arg(bar.height(), 0, 'g', 17)
                                .arg(depth)
                                .arg(x)
                                .arg(y);
                }
            }
        }
        QVERIFY2(outside == 0, qPrintable(first));
    }
};

WENDREL_TEST_MAIN(TestHiddenFaces)
#include "tst_hiddenfaces.moc"
