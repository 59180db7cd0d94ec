/*
 * Draws one series as bars, flat or with a 3D depth, onto the widget or any painter, and zooms
 * into a rectangle dragged over it. Every draw and hit test first builds a Layout from the area,
 * the fonts and the view: the data ranges shown, the front plot rectangle, the depth and the tick
 * step, and every position goes through its x and y. The view is FullView unless zoomed, then
 * m_target, and while an animation runs m_view, stepped from the old view towards the target.
 * Press, move and release track a drag and turn its corners into data through the same layout;
 * anything else is a click.
 */
#include "Chart.h"

#include "HiddenFaces.h"
#include "platform/Locale.h"

#include <QFontMetricsF>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QColor WallColor(192, 192, 192); // silver
const QColor MarkBackColor(255, 255, 225);
// Sizes in pixels, not points, so the chart measures the same on screen and in ToImage's image.
constexpr int LabelPixels = 11;
constexpr int TitlePixels = 16;
// A press that moves less than this is a click, not a drag.
constexpr int DragThreshold = 4;

// Asked for by family name; when missing, Qt's font matching picks another, and every measure uses
// the same font as the drawing.
QFont chartFont(int Pixels, bool Bold = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(Pixels);
    font.setBold(Bold);
    return font;
}

// 1, 2 or 5 times a power of ten, at least Raw.
double niceStep(double Raw) {
    // Zero, negative, NaN (which fails Raw > 0) and infinities give 1. Example: Raw 2.125 has
    // power 1, where 1 and 2 fall short, so 5; Raw 0.37 has power 0.1 and gives 0.5.
    if (!(Raw > 0) || !std::isfinite(Raw))
        return 1;
    const double power = std::pow(10.0, std::floor(std::log10(Raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= Raw)
            return factor * power;
    return 10 * power;
}

int decimalsFor(double Step) {
    // Example: step 0.5 gives ceil(0.301) = 1 decimal, 0.05 gives 2; the epsilon keeps 0.1, whose
    // log10 may round just past −1, at 1. At most 6.
    if (Step >= 1)
        return 0;
    return qBound(0, int(std::ceil(-std::log10(Step) - 1e-9)), 6);
}

// A mark's text: up to three decimals, no trailing zeros.
QString markText(double Value) {
    // Zeros are cut only when a separator is present, so 100 keeps its own: 2.500 becomes 2.5 and
    // 3.000 becomes 3.
    QString text = FormatFixed(Value, 3);
    const QChar separator = Fmt().DecimalSeparator;
    if (text.contains(separator)) {
        while (text.endsWith('0'))
            text.chop(1);
        if (text.endsWith(separator))
            text.chop(1);
    }
    return text;
}

// The indices 0 .. Count - 1 that may lie between From and To (a little
// wider: callers test each), empty when none.
std::pair<int, int> indexRange(double From, double To, int Count) {
    // Example: From −0.85, To 3.2, Count 3 give floor −1 clamped to 0 and ceil 4 clamped to 2, so
    // 0 to 2; Count 0 gives 0 to −1, which loops skip.
    const double first = std::clamp(std::floor(From), 0.0, double(Count));
    const double last = std::clamp(std::ceil(To), -1.0, double(Count) - 1);
    return {int(first), int(last)};
}

// Each bound moves linearly: T 0 gives A, T 1 gives B.
TChartView lerp(const TChartView& A, const TChartView& B, double T) {
    auto mix = [T](double a, double b) { return a + (b - a) * T; };
    return {mix(A.MinX, B.MinX), mix(A.MaxX, B.MaxX), mix(A.MinY, B.MinY), mix(A.MaxY, B.MaxY)};
}

} // namespace

// Built afresh by layoutFor for every draw, bar query and mouse release, so all place things alike
// for the same area and view.
struct TChart::Layout {
    QRect inner;  // inside the bevel
    QRectF front; // the plot area's front plane
    double depth = 0;
    TChartView view;
    double step = 1; // between the left axis' ticks

    double x(double DataX) const {
        const double span = view.MaxX - view.MinX;
        // A view with no width puts every x at the front's middle.
        return front.left() + (span > 0 ? (DataX - view.MinX) / span : 0.5) * front.width();
    }
    double y(double DataY) const {
        const double span = view.MaxY - view.MinY;
        // A view with no height puts every y on the front's bottom edge.
        return front.bottom() - (span > 0 ? (DataY - view.MinY) / span : 0) * front.height();
    }
    // The first index from From to Last whose x is at X or right of it
    // (Last + 1 when none): x grows with the index.
    int firstAtOrRightOf(double X, int From, int Last) const {
        // Binary search over From to Last + 1; e.g. with x(5) = 90 and x(6) = 104, X 103 gives 6.
        // It needs x to grow with the index, so a positive span.
        int low = From, high = Last + 1;
        while (low < high) {
            const int mid = low + (high - low) / 2;
            if (x(mid) >= X)
                high = mid;
            else
                low = mid + 1;
        }
        return low;
    }
};

// Mouse tracking off: move events come only while a button is held, which is all the drag needs.
TChart::TChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Chart1"));
    setCursor(Qt::CrossCursor);
    setMouseTracking(false);
}

TChart::~TChart() = default;

void TChart::Refresh() {
    update();
}

TChartView TChart::FullView() const {
    TChartView view;
    const int n = Series1.Count();
    // Each bar's slot is one unit wide and centred on its index, so n bars span −0.5 to n − 0.5;
    // no bars give −0.5 to 0.5.
    view.MinX = -0.5;
    view.MaxX = n > 0 ? n - 0.5 : 0.5;
    // Starting both at 0 keeps zero inside the range; NaN and infinite values are ignored.
    double low = 0, high = 0;
    for (double v : Series1.Values) {
        if (!std::isfinite(v))
            continue;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // All values zero, or none at all: a range of 0 to 1.
    if (high <= low)
        high = low + 1;
    // A round top, so the highest tick sits on the plot's edge.
    const double step = niceStep((high - low) / 8);
    // Example: values 3 and 17 give step niceStep(2.125) = 5 and a range of 0 to 20; adding −3
    // gives niceStep(2.5) = 5 and −5 to 20.
    view.MinY = low < 0 ? std::floor(low / step) * step : 0;
    view.MaxY = std::ceil(high / step) * step;
    if (view.MaxY <= view.MinY)
        view.MaxY = view.MinY + step;
    return view;
}

TChartView TChart::TargetView() const {
    return m_zoomed ? m_target : FullView();
}

TChartView TChart::CurrentView() const {
    // While the animation runs, the in-between view; once it stops or finishes, the target at
    // once.
    if (m_animation && m_animation->state() == QAbstractAnimation::Running)
        return m_view;
    return TargetView();
}

TChart::Layout TChart::layoutFor(const QRect& Area) const {
    Layout l;
    l.view = CurrentView();
    l.inner = Area.adjusted(BevelWidth, BevelWidth, -BevelWidth, -BevelWidth);

    const QFontMetricsF labels(chartFont(LabelPixels));
    const QFontMetricsF title(chartFont(TitlePixels, true));
    double top = l.inner.top() + 6;
    // One title-font line per Title entry, as Draw stacks them.
    top += Title.size() * title.height();
    top += 6;
    // Room for the marks of the highest bars.
    if (Series1.MarksVisible)
        top += Series1.MarksArrowLength + labels.height() + 2;
    double left = l.inner.left() + 6;
    if (!LeftAxisTitle.isEmpty())
        left += labels.height() + 4;

    // The ticks' labels depend on the step, which depends on the height:
    // take the step from an estimate of the height first.
    double bottom = l.inner.bottom() - 6 - labels.height() - 4;
    if (!BottomAxisTitle.isEmpty())
        bottom -= labels.height() + 2;
    // The estimate asks for a tick about every 30 pixels: a view of 0 to 20 over 300 pixels gives
    // niceStep(2) = 2. At least 20 pixels and one interval.
    const double estimate = std::max(20.0, bottom - top);
    l.step = niceStep((l.view.MaxY - l.view.MinY) / std::max(1.0, estimate / 30));
    // Unzoomed, the axis ends on a tick.
    if (!m_zoomed && !(m_animation && m_animation->state() == QAbstractAnimation::Running))
        l.view.MaxY = std::ceil(l.view.MaxY / l.step - 1e-9) * l.step;
    const int decimals = decimalsFor(l.step);
    // The widest tick label sets the left margin, measured over the very ticks Draw will label.
    double widest = 0;
    for (double v = std::ceil(l.view.MinY / l.step) * l.step; v <= l.view.MaxY + l.step * 1e-9;
         v += l.step)
        widest = std::max(widest, labels.horizontalAdvance(FormatFixed(v, decimals)));
    left += widest + 6;

    double right = l.inner.right() - 12;
    const double plotW = std::max(10.0, right - left);
    const double plotH = std::max(10.0, bottom - top);
    // Example: a 200 × 100 plot at Chart3DPercent 15 is round(100 × 15 / 400) = 4 pixels deep.
    l.depth = View3D ? std::round(std::min(plotW, plotH) * Chart3DPercent / 400.0) : 0;
    // The front is pushed down and narrowed by the depth, so the back plane, d right and d up from
    // it, stays inside.
    l.front = QRectF(QPointF(left, top + l.depth), QPointF(right - l.depth, bottom));
    // At least one pixel each way, which also keeps toData's divisions off zero.
    if (l.front.width() < 1)
        l.front.setWidth(1);
    if (l.front.height() < 1)
        l.front.setHeight(1);
    return l;
}

QRectF TChart::PlotRect(const QRect& Area) const {
    return layoutFor(Area).front;
}

QRectF TChart::BarRect(int Index, const QRect& Area) const {
    // An index out of range gives an empty rectangle.
    if (Index < 0 || Index >= Series1.Count())
        return {};
    return barRect(layoutFor(Area), Index);
}

QRectF TChart::barRect(const Layout& L, int Index) const {
    // Example: BarWidthPercent 70 makes half 0.35, so bar 2 covers 1.65 to 2.35, cut to the view's
    // X range.
    const double half = Series1.BarWidthPercent / 200.0;
    const double x0 = std::max(Index - half, L.view.MinX);
    const double x1 = std::min(Index + half, L.view.MaxX);
    const double value = Series1.Values[Index];
    // Bars grow from zero, or from the nearer edge of the view when zero lies outside it; NaN and
    // infinities count as zero.
    const double base = std::clamp(0.0, L.view.MinY, L.view.MaxY);
    const double tip = std::clamp(std::isfinite(value) ? value : 0.0, L.view.MinY, L.view.MaxY);
    // Empty when the bar lies wholly outside the view sideways, or when its value is zero or
    // clamped to the same edge as its base.
    if (x1 <= x0 || tip == base)
        return {};
    return QRectF(QPointF(L.x(x0), L.y(std::max(base, tip))),
                  QPointF(L.x(x1), L.y(std::min(base, tip))));
}

void TChart::Draw(QPainter& P, const QRect& Area) const {
    const Layout l = layoutFor(Area);
    P.save();
    P.setRenderHint(QPainter::Antialiasing, false);

    // Lowered bevel, then the background inside it.
    P.setPen(Qt::NoPen);
    // Grey on top and left, white on bottom and right, each BevelWidth thick, so the frame looks
    // sunken.
    P.setBrush(QColor(128, 128, 128));
    P.drawRect(QRect(Area.left(), Area.top(), Area.width(), BevelWidth));
    P.drawRect(QRect(Area.left(), Area.top(), BevelWidth, Area.height()));
    P.setBrush(Qt::white);
    P.drawRect(QRect(Area.left(), Area.bottom() - BevelWidth + 1, Area.width(), BevelWidth));
    P.drawRect(QRect(Area.right() - BevelWidth + 1, Area.top(), BevelWidth, Area.height()));
    if (GradientVisible) {
        QLinearGradient gradient(l.inner.topLeft(), l.inner.bottomLeft());
        gradient.setColorAt(0, GradientStartColor);
        gradient.setColorAt(1, GradientEndColor);
        P.setBrush(gradient);
    } else {
        P.setBrush(Color);
    }
    P.drawRect(l.inner);
    // The image is centred in the inner rectangle and cropped to it, never scaled.
    if (!BackImage.isNull()) {
        const QRect target(l.inner.center() - QPoint(BackImage.width() / 2, BackImage.height() / 2),
                           BackImage.size());
        P.drawImage(target.intersected(l.inner),
                    BackImage.copy(target.intersected(l.inner).translated(-target.topLeft())));
    }

    const QRectF& f = l.front;
    const double d = l.depth;
    const QRectF back = f.translated(d, -d);
    const QFont labelFont = chartFont(LabelPixels);
    const QFontMetricsF labels(labelFont);

    // Walls: the back one clear, the left and bottom ones silver.
    P.setPen(QPen(Qt::black, 0));
    // Without depth no walls are filled; the back plane then coincides with the front.
    if (d > 0) {
        P.setBrush(WallColor);
        P.drawPolygon(QPolygonF({f.bottomLeft(), f.topLeft(), back.topLeft(), back.bottomLeft()}));
        P.drawPolygon(
            QPolygonF({f.bottomLeft(), f.bottomRight(), back.bottomRight(), back.bottomLeft()}));
    }
    P.setBrush(Qt::NoBrush);
    P.drawRect(back);

    // The left axis: ticks, labels and the grid on the back wall.
    const int decimals = decimalsFor(l.step);
    P.setFont(labelFont);
    // Ticks run from the first multiple of the step at or above MinY to MaxY, with a tolerance so
    // a tick landing on MaxY through rounding is kept.
    for (double v = std::ceil(l.view.MinY / l.step) * l.step; v <= l.view.MaxY + l.step * 1e-9;
         v += l.step) {
        const double y = l.y(v);
        P.setPen(QPen(QColor(128, 128, 128), 0, Qt::DotLine));
        if (d > 0)
            P.drawLine(QPointF(f.left(), y), QPointF(back.left(), y - d));
        P.drawLine(QPointF(back.left(), y - d), QPointF(back.right(), y - d));
        P.setPen(QPen(Qt::black, 0));
        P.drawLine(QPointF(f.left() - 4, y), QPointF(f.left(), y));
        // Values within a billionth of a step of zero print as 0, so rounding accumulated in v
        // cannot show a signed zero.
        const QString text = FormatFixed(std::abs(v) < l.step * 1e-9 ? 0.0 : v, decimals);
        P.drawText(
            QPointF(f.left() - 6 - labels.horizontalAdvance(text), y + labels.ascent() / 2 - 1),
            text);
    }
    P.setPen(QPen(Qt::black, 0));
    P.drawLine(f.topLeft(), f.bottomLeft());
    P.drawLine(f.bottomLeft(), f.bottomRight());

    // The bars, left to right, so each hides its left neighbour's side.
    const QColor colour = Series1.SeriesColor;
    const QColor sideColour = colour.darker(130);
    const QColor topColour = colour.lighter(115);
    const double half = Series1.BarWidthPercent / 200.0;
    // Widened by half a bar, so a bar whose centre is outside the view but part of it inside is
    // still drawn.
    const auto [firstBar, lastBar] =
        indexRange(l.view.MinX - half, l.view.MaxX + half, Series1.Count());
    // The right face runs from the bar's right edge d right and d up; the top face does the same
    // from its top edge.
    const auto side = [d](const QRectF& Bar, QPointF(&Corners)[4]) {
        Corners[0] = Bar.topRight();
        Corners[1] = Bar.topRight() + QPointF(d, -d);
        Corners[2] = Bar.bottomRight() + QPointF(d, -d);
        Corners[3] = Bar.bottomRight();
    };
    const auto top = [d](const QRectF& Bar, QPointF(&Corners)[4]) {
        Corners[0] = Bar.topLeft();
        Corners[1] = Bar.topLeft() + QPointF(d, -d);
        Corners[2] = Bar.topRight() + QPointF(d, -d);
        Corners[3] = Bar.topRight();
    };
    P.setPen(QPen(Qt::black, 0));
    QPointF corners[4];
    // With bars narrower than a pixel, most hide behind those drawn after
    // them: looked at last first, the faces that don't show are left out
    // and those that do are drawn only where they may show, to the same
    // pixels. (The faces' outline reaches a pixel left of their corner when
    // they are less than two pixels deep.)
    enum Face : quint8 { Side, Top, Front }; // the order a bar is drawn in
    struct Shown {
        int bar;
        Face face;
        QRect clip; // null: none
    };
    std::vector<Shown> shown; // last first
    // Example: 2000 bars on a front 600 pixels wide qualify, as 2000 ≥ 1200; the colour must also
    // be opaque and the depth zero or at least two pixels.
    const bool hide = lastBar - firstBar >= 2 * f.width() && colour.alpha() == 255 &&
                      (d == 0 || d >= 2) && HiddenFaces::Usable(P);
    if (hide) {
        // The area covers the front and the depth band above and right of it, where faces can
        // land.
        HiddenFaces hidden(P, QRectF(f.left(), f.top() - d, f.width() + d, f.height() + d),
                           m_hiddenMask);
        // Visited last bar first and, within a bar, front, top, side: the reverse of drawing
        // order, so each face is tested against those drawn after it.
        for (int i = lastBar; i >= firstBar; --i) {
            const QRectF bar = barRect(l, i);
            if (bar.isEmpty())
                continue;
            if (const auto clip = hidden.Rect(bar))
                shown.push_back({i, Front, *clip});
            if (d > 0) {
                top(bar, corners);
                if (const auto clip = hidden.Polygon(corners))
                    shown.push_back({i, Top, *clip});
                side(bar, corners);
                if (const auto clip = hidden.Polygon(corners))
                    shown.push_back({i, Side, *clip});
            }
        }
        // Replayed in reverse, which is drawing order again: bars left to right, each side, top,
        // then front.
        for (auto s = shown.rbegin(); s != shown.rend(); ++s) {
            const QRectF bar = barRect(l, s->bar);
            if (s->clip.isNull())
                P.setClipping(false);
            else
                P.setClipRect(s->clip);
            if (s->face == Front) {
                P.setBrush(colour);
                P.drawRect(bar);
                continue;
            }
            if (s->face == Side)
                side(bar, corners);
            else
                top(bar, corners);
            P.setBrush(s->face == Side ? sideColour : topColour);
            P.drawPolygon(QPolygonF({corners[0], corners[1], corners[2], corners[3]}));
        }
        // Clipping off again before the labels and marks.
        P.setClipping(false);
    } else {
        for (int i = firstBar; i <= lastBar; ++i) {
            const QRectF bar = barRect(l, i);
            if (bar.isEmpty())
                continue;
            // Side and top before the front, so the front's outline lies over their edges.
            if (d > 0) {
                P.setBrush(sideColour);
                side(bar, corners);
                P.drawPolygon(QPolygonF({corners[0], corners[1], corners[2], corners[3]}));
                P.setBrush(topColour);
                top(bar, corners);
                P.drawPolygon(QPolygonF({corners[0], corners[1], corners[2], corners[3]}));
            }
            P.setBrush(colour);
            P.drawRect(bar);
        }
    }

    // The bottom axis' labels, skipping those that would overlap. A label
    // whose position is left of the last one's end (plus the gap) overlaps
    // whatever its width, so those are passed over unmeasured.
    P.setPen(Qt::black);
    // lastRight starts far left so the first label always fits; widths measures each distinct text
    // once.
    double lastRight = -1e9;
    QHash<QString, double> widths;
    const auto [firstLabel, lastLabel] =
        indexRange(l.view.MinX, l.view.MaxX, int(Series1.Labels.size()));
    for (int i = firstLabel; i <= lastLabel; ++i) {
        // The range is a little wide; indices outside the view are skipped.
        if (i < l.view.MinX || i > l.view.MaxX)
            continue;
        if (l.x(i) < lastRight + 3) {
            // Example: lastRight 100 asks for 103; with x(i) at 101, i jumps to the last index
            // left of 103 and the loop's ++i lands on the first at or beyond it.
            i = l.firstAtOrRightOf(lastRight + 3, i, lastLabel) - 1;
            continue;
        }
        const QString& text = Series1.Labels[i];
        auto known = widths.constFind(text);
        if (known == widths.cend())
            known = widths.insert(text, labels.horizontalAdvance(text));
        const double w = *known;
        const double x = l.x(i) - w / 2;
        // Centring can still reach back over the previous label; then this one is dropped.
        if (x < lastRight + 3)
            continue;
        P.drawText(QPointF(x, f.bottom() + 4 + labels.ascent()), text);
        lastRight = x + w;
    }

    // Value marks: a box above each bar, joined to it by an arrow.
    if (Series1.MarksVisible) {
        const auto [firstMark, lastMark] = indexRange(l.view.MinX, l.view.MaxX, Series1.Count());
        for (int i = firstMark; i <= lastMark; ++i) {
            if (i < l.view.MinX || i > l.view.MaxX)
                continue;
            const double value = Series1.Values[i];
            if (!std::isfinite(value) || value < l.view.MinY || value > l.view.MaxY)
                continue;
            // The arrow starts half the depth right and up from the bar's top, the middle of its
            // 3D top face, and rises MarksArrowLength.
            const QPointF tip(l.x(i) + d / 2, l.y(value) - d / 2);
            const QPointF end = tip - QPointF(0, Series1.MarksArrowLength);
            P.setPen(QPen(Qt::black, 0));
            P.drawLine(tip, end);
            const QString text = markText(value);
            // Three pixels of room each side of the text; the box sits centred on the arrow's end.
            const double w = labels.horizontalAdvance(text) + 6;
            const double h = labels.height() + 2;
            const QRectF box(end.x() - w / 2, end.y() - h, w, h);
            P.setBrush(MarkBackColor);
            P.drawRect(box);
            P.drawText(QPointF(box.left() + 3, box.top() + 1 + labels.ascent()), text);
        }
    }

    // Axis titles and the chart's title.
    P.setPen(Qt::black);
    if (!BottomAxisTitle.isEmpty()) {
        const double w = labels.horizontalAdvance(BottomAxisTitle);
        P.drawText(
            QPointF(f.center().x() - w / 2, f.bottom() + 4 + labels.height() + 2 + labels.ascent()),
            BottomAxisTitle);
    }
    if (!LeftAxisTitle.isEmpty()) {
        const double w = labels.horizontalAdvance(LeftAxisTitle);
        P.save();
        // Origin at the text's baseline start, then a quarter turn anticlockwise, so the title
        // reads bottom to top, centred on the front's height.
        P.translate(l.inner.left() + 6 + labels.ascent(), f.center().y() + w / 2);
        P.rotate(-90);
        P.drawText(QPointF(0, 0), LeftAxisTitle);
        P.restore();
    }
    const QFont titleFont = chartFont(TitlePixels, true);
    const QFontMetricsF title(titleFont);
    P.setFont(titleFont);
    // Each title line is centred across the inner rectangle, in the room layoutFor reserved from
    // the same top.
    double y = l.inner.top() + 6;
    for (const QString& line : Title) {
        const double w = title.horizontalAdvance(line);
        P.drawText(QPointF(l.inner.center().x() - w / 2, y + title.ascent()), line);
        y += title.height();
    }
    P.restore();
}

QImage TChart::ToImage(QSize Size) const {
    // An invalid size means the widget's own; the image starts white and gets no drag rectangle,
    // which only paintEvent adds.
    if (!Size.isValid())
        Size = size();
    QImage image(Size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Draw(painter, QRect(QPoint(0, 0), Size));
    return image;
}

void TChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Draw(painter, rect());
    // The drag rectangle in widget pixels, from the press to the pointer, whichever way the drag
    // goes.
    if (m_dragging) {
        painter.setPen(QPen(Qt::black, 0, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(m_pressAt, m_dragTo).normalized());
    }
}

QPointF TChart::toData(const Layout& L, const QPointF& Pt) const {
    const TChartView& v = L.view;
    // The inverse of Layout::x and y, so it needs the layout the user saw: a view of 0 to 10 over
    // a front 100 pixels wide from x 50 maps pixel 75 to 2.5.
    const double x = v.MinX + (Pt.x() - L.front.left()) / L.front.width() * (v.MaxX - v.MinX);
    const double y = v.MinY + (L.front.bottom() - Pt.y()) / L.front.height() * (v.MaxY - v.MinY);
    return {x, y};
}

void TChart::mousePressEvent(QMouseEvent* event) {
    // Other buttons are ignored altogether: no drag and no click.
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_dragging = false;
    m_pressAt = event->position().toPoint();
    m_dragTo = m_pressAt;
}

void TChart::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed || !AllowZoom)
        return;
    m_dragTo = event->position().toPoint();
    if ((m_dragTo - m_pressAt).manhattanLength() >= DragThreshold)
        m_dragging = true;
    if (m_dragging)
        update();
}

void TChart::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    const QPoint to = event->position().toPoint();
    // Tested on the release point too, since move events may never have crossed the threshold, as
    // when AllowZoom is off.
    const bool dragged = m_dragging || (to - m_pressAt).manhattanLength() >= DragThreshold;
    m_dragging = false;
    update();
    // Only a drag from top left to bottom right zooms.
    if (AllowZoom && dragged && to.x() > m_pressAt.x() && to.y() > m_pressAt.y()) {
        const Layout l = layoutFor(rect());
        const QPointF a = toData(l, m_pressAt);
        const QPointF b = toData(l, to);
        // Example: press at (50, 40) and release at (200, 150) zooms; the corners map through the
        // current view, so a zoom while zoomed narrows further.
        TChartView zoom{std::min(a.x(), b.x()), std::max(a.x(), b.x()), std::min(a.y(), b.y()),
                        std::max(a.y(), b.y())};
        if (zoom.MaxX > zoom.MinX && zoom.MaxY > zoom.MinY) {
            // Taken before the target changes, so the animation starts from what was on screen.
            const TChartView from = CurrentView();
            m_zoomed = true;
            m_target = zoom;
            setViewAnimated(from);
            emit zoomed();
            return;
        }
    }
    // Also reached by a drag in any other direction, by any drag without AllowZoom, and by a
    // rectangle with no extent in data.
    emit clicked();
}

void TChart::UndoZoom() {
    // Not zoomed: nothing happens; otherwise back to the full view, with no signal.
    if (!m_zoomed)
        return;
    const TChartView from = CurrentView();
    m_zoomed = false;
    setViewAnimated(from);
}

// Moves the drawing from the view From to TargetView(): in steps when
// AnimatedZoom is on, at once otherwise.
void TChart::setViewAnimated(const TChartView& From) {
    // Stopped first, so CurrentView no longer returns m_view; without AnimatedZoom the next paint
    // simply shows the target.
    if (m_animation)
        m_animation->stop();
    if (!AnimatedZoom) {
        update();
        return;
    }
    // Created once and reused; the duration is set on each start, so a changed AnimatedZoomMs
    // applies next time.
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            // In a few whole steps rather than a glide.
            const double t =
                std::floor(v.toDouble() * AnimatedZoomSteps + 1e-9) / AnimatedZoomSteps;
            // Example: AnimatedZoomSteps 4 and progress 0.6 give floor(2.4) / 4 = 0.5; the epsilon
            // lets progress 1 reach exactly 1.
            m_view = lerp(m_animFrom, TargetView(), t);
            update();
        });
        // Once finished, CurrentView turns to the target, so a last repaint shows it, with MaxY
        // rounded again when unzoomed.
        connect(m_animation, &QVariantAnimation::finished, this, [this] { update(); });
    }
    m_animFrom = From;
    // Set at once, so a paint before the first value change shows From.
    m_view = From;
    m_animation->setDuration(AnimatedZoomMs);
    m_animation->start();
}
