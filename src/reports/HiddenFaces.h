#pragma once
// Finding the bar faces that don't show. Faces are opaque, aliased and
// outlined with a hairline, so a pixel shows the last face drawn over it: a
// face all of whose pixels later faces paint can be left out, to the same
// picture. On a chart with more bars than pixels across, most of them.

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>

#include <optional>
#include <utility>
#include <vector>

// The device pixels the raster engine may paint when it fills and outlines
// (aliased, hairline pen) a bar's face: a rectangle, or a 3-D face, a
// parallelogram with two sides at 45 degrees and two vertical or
// horizontal ones, at least two pixels deep.
//  - A rectangle: the columns from that of its left side to that of its
//    right side, one more when it crosses the middle of a column or is
//    less than a row high; the rows from that of its top to its bottom
//    rounded, one more when it crosses from one column into the next.
//  - A 3-D face: the columns from that of its leftmost corner to one past
//    that of its rightmost; in each, the rows its outline spans over the
//    left half of the column, the slanted sides taken on from a pixel
//    before their left end to half a pixel past their right end, and a
//    vertical side in the column whole.
// Found from the engine's output over millions of random faces, tight
// where bars meet; tests/reports checks it against the engine. A face is
// left out only on what it says.
class FaceFootprint {
public:
    FaceFootprint(const QPointF (&Corners)[4], bool Rect);
    int firstColumn() const { return m_first; }
    int lastColumn() const { return m_last; }
    // First and last row of Column.
    std::pair<int, int> rows(int Column) const;

private:
    struct Upright { // a vertical side
        int column = 0;
        double low = 0, high = 0;
    };
    struct Slanted { // y = y0 + slope * x, drawn over from .. to
        double from = 0, to = 0, slope = 0, y0 = 0;
    };
    bool m_rect;
    int m_first, m_last;
    std::pair<int, int> m_rectRows;
    int m_uprights = 0, m_slants = 0;
    Upright m_upright[4];
    Slanted m_slanted[4];
};

class HiddenFaces {
public:
    // Whether the finder can stand in for drawing on P: a raster device
    // reached by a whole-pixel shift or an even scale, aliased, painting
    // opaquely. Elsewhere (metafiles, printers) every face is drawn.
    static bool Usable(const QPainter& P);

    // Faces will lie within Bounds (P's logical coordinates) and be drawn
    // with P's pen and hints. Mask holds what the faces that show paint; it
    // is made or grown as needed, and may be kept for the next finder.
    HiddenFaces(const QPainter& P, const QRectF& Bounds, QImage& Mask);
    ~HiddenFaces();
    HiddenFaces(const HiddenFaces&) = delete;
    HiddenFaces& operator=(const HiddenFaces&) = delete;

    // The faces in the reverse of the order they are drawn in, the last
    // first: none when the face doesn't show, else the clip to draw it with
    // (P's coordinates; null: none). Drawn so, or left out, it leaves the
    // same pixels: faces drawn after it paint the rest.
    std::optional<QRect> Rect(const QRectF& Face);
    std::optional<QRect> Polygon(const QPointF (&Corners)[4]);

private:
    // The pixels F may paint that are not known painted: their bounds.
    QRect unpainted(const FaceFootprint& F) const;
    void grow(const FaceFootprint& F, const QRect& Drawn);
    bool painted(int X, int Y) const;
    void clipTo(const QRect& Device);
    QRect drawnIn(const QRect& Device) const;

    QImage* m_mask;
    QTransform m_toDevice;
    QTransform m_fromDevice;
    std::optional<QPoint> m_shift; // from P's coordinates to the device's, if a shift
    QRect m_bounds;                // device pixels the faces may paint
    QPainter m_painter;
    // Per column of m_bounds: rows known painted, first and last (none
    // when first > last). Paint is never taken away, so what was seen
    // painted stays painted.
    std::vector<int> m_top, m_bottom;
};
