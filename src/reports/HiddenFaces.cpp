#include "HiddenFaces.h"

#include <QPaintEngine>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// floor and round of a pixel coordinate, without a library call.
int floorOf(double V) {
    const int i = int(V);
    return V < i ? i - 1 : i;
}

int roundOf(double V) {
    return floorOf(V + 0.5);
}

} // namespace

FaceFootprint::FaceFootprint(const QPointF (&Corners)[4], bool Rect) : m_rect(Rect) {
    double left = Corners[0].x(), right = left;
    double top = Corners[0].y(), bottom = top;
    for (const QPointF& c : Corners) {
        left = std::min(left, c.x());
        right = std::max(right, c.x());
        top = std::min(top, c.y());
        bottom = std::max(bottom, c.y());
    }
    m_first = floorOf(left);
    if (m_rect) {
        // The last column only when the top and bottom sides end in it: a
        // rectangle crossing the middle of a column, or one whose top and
        // bottom sides fall on one row and are drawn on past its corners.
        const bool flat = roundOf(top) == roundOf(bottom);
        const bool crossesMiddle =
            roundOf(left) != roundOf(right) && roundOf(right) > floorOf(right);
        m_last = floorOf(right) + (flat || crossesMiddle ? 1 : 0);
        // The outline's corner reaches a row down when the rectangle
        // crosses from one column into the next.
        m_rectRows = {floorOf(top), roundOf(bottom) + (floorOf(left) != floorOf(right) ? 1 : 0)};
        return;
    }
    m_last = floorOf(right) + 1;
    for (int k = 0; k < 4; ++k) {
        QPointF a = Corners[k];
        QPointF b = Corners[(k + 1) % 4];
        if (a.x() > b.x())
            std::swap(a, b);
        if (a.x() == b.x()) {
            Upright& e = m_upright[m_uprights++];
            e.column = floorOf(a.x());
            e.low = std::min(a.y(), b.y());
            e.high = std::max(a.y(), b.y());
            continue;
        }
        // Slanted sides are taken on from a pixel before their left end to
        // half a pixel past their right end.
        Slanted& e = m_slanted[m_slants++];
        e.from = a.x() - 1;
        e.to = b.x() + 0.5;
        e.slope = (b.y() - a.y()) / (b.x() - a.x());
        e.y0 = a.y() - e.slope * a.x();
    }
}

std::pair<int, int> FaceFootprint::rows(int Column) const {
    if (m_rect)
        return m_rectRows;
    double low = INFINITY, high = -INFINITY;
    for (int k = 0; k < m_uprights; ++k) {
        const Upright& e = m_upright[k];
        if (e.column == Column) {
            low = std::min(low, e.low);
            high = std::max(high, e.high);
        }
    }
    for (int k = 0; k < m_slants; ++k) {
        const Slanted& e = m_slanted[k];
        const double start = std::max(e.from, double(Column));
        const double end = std::min(e.to, Column + 0.5);
        if (start > end)
            continue;
        const double y0 = e.y0 + e.slope * start;
        const double y1 = e.y0 + e.slope * end;
        low = std::min(low, std::min(y0, y1));
        high = std::max(high, std::max(y0, y1));
    }
    if (!(low <= high))
        return {1, 0};
    return {floorOf(low), floorOf(high)};
}

bool HiddenFaces::Usable(const QPainter& P) {
    const QPaintEngine* engine = P.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice())
        return false;
    // A whole-pixel shift, or a scale the same both ways (a high-density
    // screen): the faces' sides stay upright and at 45 degrees.
    const QTransform t = P.deviceTransform();
    const bool shift = t.type() <= QTransform::TxTranslate && t.dx() == std::round(t.dx()) &&
                       t.dy() == std::round(t.dy());
    const bool scale = t.type() == QTransform::TxScale && t.m11() == t.m22() && t.m11() > 0;
    return (shift || scale) && !P.testRenderHint(QPainter::Antialiasing) && P.opacity() == 1 &&
           P.compositionMode() == QPainter::CompositionMode_SourceOver &&
           P.pen().color().alpha() == 255 && !P.hasClipping();
}

HiddenFaces::HiddenFaces(const QPainter& P, const QRectF& Bounds, QImage& Mask)
    : m_mask(&Mask), m_toDevice(P.deviceTransform()), m_fromDevice(m_toDevice.inverted()),
      m_shift(m_toDevice.type() <= QTransform::TxTranslate
                  ? std::optional<QPoint>(QPoint(int(m_toDevice.dx()), int(m_toDevice.dy())))
                  : std::nullopt) {
    const QRectF device = m_toDevice.mapRect(Bounds);
    const QPaintDevice* target = P.paintEngine()->paintDevice();
    // A margin for the outline, within the device: faces never reach out
    // of it, so the mask, as large, clips nothing the device would not.
    m_bounds =
        QRect(QPoint(int(std::floor(device.left())) - 3, int(std::floor(device.top())) - 3),
              QPoint(int(std::floor(device.right())) + 3, int(std::floor(device.bottom())) + 3)) &
        QRect(0, 0, target->width(), target->height());
    if (m_bounds.isEmpty())
        return;
    // Kept from drawing to drawing: a fresh picture of the size costs more
    // than the drawing. Pixels outside the bounds are neither painted nor
    // read.
    if (Mask.format() != QImage::Format_ARGB32_Premultiplied || Mask.width() <= m_bounds.right() ||
        Mask.height() <= m_bounds.bottom())
        Mask = QImage(m_bounds.right() + 1, m_bounds.bottom() + 1,
                      QImage::Format_ARGB32_Premultiplied);
    for (int y = m_bounds.top(); y <= m_bounds.bottom(); ++y)
        std::memset(m_mask->scanLine(y) + m_bounds.left() * 4, 0, size_t(m_bounds.width()) * 4);
    m_top.assign(size_t(m_bounds.width()), INT_MAX);
    m_bottom.assign(size_t(m_bounds.width()), INT_MIN);
    m_painter.begin(m_mask);
    m_painter.setRenderHints(P.renderHints());
    m_painter.setTransform(m_toDevice);
    m_painter.setPen(P.pen());
    m_painter.setBrush(P.pen().color());
}

HiddenFaces::~HiddenFaces() {
    if (m_painter.isActive())
        m_painter.end();
}

bool HiddenFaces::painted(int X, int Y) const {
    return qAlpha(reinterpret_cast<const QRgb*>(m_mask->constScanLine(Y))[X]) != 0;
}

QRect HiddenFaces::unpainted(const FaceFootprint& F) const {
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    for (int c = F.firstColumn(); c <= F.lastColumn(); ++c) {
        auto [from, to] = F.rows(c);
        if (from > to)
            continue;
        if (c >= m_bounds.left() && c <= m_bounds.right()) {
            const size_t i = size_t(c - m_bounds.left());
            const int runTop = m_top[i];
            const int runBottom = m_bottom[i];
            if (runTop <= runBottom && runTop <= to && runBottom >= from) {
                if (runTop <= from && to <= runBottom)
                    continue;
                // Rows above the run, below it, or both.
                const int above = from < runTop ? from : runBottom + 1;
                const int below = to > runBottom ? to : runTop - 1;
                from = above;
                to = below;
            }
        }
        left = std::min(left, c);
        right = std::max(right, c);
        top = std::min(top, from);
        bottom = std::max(bottom, to);
    }
    return left <= right ? QRect(QPoint(left, top), QPoint(right, bottom)) : QRect();
}

// After a face was drawn: the painted run of each of its columns grows by
// what is painted next to it, or gives way to a longer one the face made.
void HiddenFaces::grow(const FaceFootprint& F, const QRect& Drawn) {
    const int first = std::max(Drawn.left(), m_bounds.left());
    const int last = std::min(Drawn.right(), m_bounds.right());
    for (int c = first; c <= last; ++c) {
        auto [top, bottom] = F.rows(c);
        top = std::max(top, m_bounds.top());
        bottom = std::min(bottom, m_bounds.bottom());
        const size_t i = size_t(c - m_bounds.left());
        int& runTop = m_top[i];
        int& runBottom = m_bottom[i];
        if (runTop <= runBottom && runTop <= bottom + 1 && runBottom >= top - 1) {
            while (runTop > m_bounds.top() && painted(c, runTop - 1))
                --runTop;
            while (runBottom < m_bounds.bottom() && painted(c, runBottom + 1))
                ++runBottom;
            continue;
        }
        for (int y = top; y <= bottom; ++y) {
            if (!painted(c, y))
                continue;
            int from = y, to = y;
            while (from > m_bounds.top() && painted(c, from - 1))
                --from;
            while (to < m_bounds.bottom() && painted(c, to + 1))
                ++to;
            if (runTop > runBottom || to - from > runBottom - runTop) {
                runTop = from;
                runBottom = to;
            }
            y = to;
        }
    }
}

void HiddenFaces::clipTo(const QRect& Device) {
    // Any clip will do for the mask, which only gathers pixels the faces
    // that show paint: the faces are drawn whole or within Device.
    if (m_shift)
        m_painter.setClipRect(Device.translated(-*m_shift));
    else
        m_painter.setClipRect(m_fromDevice.mapRect(QRectF(Device)));
}

// A clip in P's coordinates that is exactly Device is had only from a
// whole-pixel shift; scaled, the face is drawn whole.
QRect HiddenFaces::drawnIn(const QRect& Device) const {
    return m_shift ? Device.translated(-*m_shift) : QRect();
}

std::optional<QRect> HiddenFaces::Rect(const QRectF& Face) {
    if (!m_painter.isActive())
        return QRect();
    const QPointF corners[4] = {m_toDevice.map(Face.topLeft()), m_toDevice.map(Face.topRight()),
                                m_toDevice.map(Face.bottomRight()),
                                m_toDevice.map(Face.bottomLeft())};
    const FaceFootprint footprint(corners, true);
    const QRect shows = unpainted(footprint);
    if (shows.isEmpty())
        return std::nullopt;
    clipTo(shows);
    m_painter.drawRect(Face);
    grow(footprint, shows);
    return drawnIn(shows);
}

std::optional<QRect> HiddenFaces::Polygon(const QPointF (&Corners)[4]) {
    if (!m_painter.isActive())
        return QRect();
    QPointF device[4];
    for (int k = 0; k < 4; ++k)
        device[k] = m_toDevice.map(Corners[k]);
    const FaceFootprint footprint(device, false);
    const QRect shows = unpainted(footprint);
    if (shows.isEmpty())
        return std::nullopt;
    clipTo(shows);
    m_painter.drawPolygon(QPolygonF({Corners[0], Corners[1], Corners[2], Corners[3]}));
    grow(footprint, shows);
    return drawnIn(shows);
}
