/*
 * Turns the chart into the bytes of a picture file: a BMP made from the chart's own image, or a
 * Windows or enhanced metafile. For the metafiles, the chart's one drawing routine paints onto a
 * recording device. Its paint engine draws nothing but turns each call into a Shape in device
 * pixels. An EmfWriter or WmfWriter then writes those shapes, in drawing order, as records through
 * the uwmf library. Both writers share Selection so that an unchanged pen, brush, font or text
 * colour is not selected again. Any record that fails makes the whole result empty.
 * SaveChartPicture makes the bytes at the widget's size and hands them to the export file writer.
 */
#include "ChartExport.h"

#include "Chart.h"
#include "controls/ExportFile.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cmath>
#include <memory>
#include <vector>

#include <uwmf.h> // brings the EMF half of the library too

namespace {

// ---------------------------------------------------------------------------
// What the chart drew, in device pixels: the few kinds of shape both
// metafile formats hold as records.

struct Stroke {
    // Set by stroke(): false for a NoPen style or a fully transparent colour, and the writers then
    // select a null pen.
    bool visible = false;
    QColor colour;
    int width = 1;
    bool dotted = false;
    // Compares all four fields, so two invisible pens of different colour still count as different
    // in Selection.
    bool operator==(const Stroke&) const = default;
};

// Which fields matter depends on kind. Rect uses rect, fill and pen. Polygon and Polyline use
// points, and a Polyline is never filled. Text uses points[0] as its baseline start, the text
// fields and the pen colour. Image uses rect and image.
struct Shape {
    enum Kind { Rect, Polygon, Polyline, Text, Image } kind = Rect;
    QRect rect; // Rect: left, top, right, bottom as the GDI takes them; Image: target
    QPolygon points;
    bool filled = false;
    QColor fill;
    Stroke pen;
    // Text: baseline start, font, angle in tenths of a degree counter-clockwise.
    QString text;
    QString family;
    int pixelSize = 12;
    bool bold = false;
    int escapement = 0;
    // Whole-pixel step from each character to the next, one per QChar; they sum to the rounded
    // width of the whole run.
    std::vector<int> advances;
    QImage image;
};

// Keeps the latest pen, brush, transform and font. Each drawing call becomes Shapes, mapped
// through the transform to device pixels and appended to shapes, and the writers paint them in
// that order.
class RecordingEngine final : public QPaintEngine {
public:
    // Every feature, so QPainter hands each call over as it is and never
    // turns a gradient or a transform into a bitmap behind our back.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    std::vector<Shape> shapes;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // QPainter passes only the parts of its state that changed; the others keep the value last
    // set.
    void updateState(const QPaintEngineState& state) override {
        const DirtyFlags dirty = state.state();
        if (dirty & DirtyPen)
            m_pen = state.pen();
        if (dirty & DirtyBrush)
            m_brush = state.brush();
        if (dirty & DirtyTransform)
            m_transform = state.transform();
        if (dirty & DirtyFont)
            m_font = state.font();
    }

    // Each rectangle goes through drawRect, where a plain transform and a linear gradient get
    // their own handling.
    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i)
            drawRect(rects[i]);
    }
    void drawRects(const QRect* rects, int count) override {
        for (int i = 0; i < count; ++i)
            drawRect(QRectF(rects[i]));
    }

    // Points are mapped through the current transform and rounded to whole pixels. A shape with
    // neither a solid fill nor a visible pen is dropped, so a polyline with no visible pen makes
    // no record.
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        QPolygon polygon;
        for (int i = 0; i < count; ++i)
            polygon << m_transform.map(points[i]).toPoint();
        Shape s;
        s.points = polygon;
        s.pen = stroke();
        // Polylines are never filled, whatever the brush.
        if (mode == PolylineMode) {
            s.kind = Shape::Polyline;
        } else {
            s.kind = Shape::Polygon;
            s.filled = solidFill(s.fill);
        }
        if (s.filled || s.pen.visible)
            shapes.push_back(std::move(s));
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override {
        // Integer points are widened and take the same path, transform included.
        std::vector<QPointF> converted(points, points + count);
        drawPolygon(converted.data(), count, mode);
    }

    // Each line becomes its own two-point polyline, so a run of lines gives a run of records.
    void drawLines(const QLineF* lines, int count) override {
        for (int i = 0; i < count; ++i) {
            const QPointF ends[2] = {lines[i].p1(), lines[i].p2()};
            drawPolygon(ends, 2, PolylineMode);
        }
    }
    void drawLines(const QLine* lines, int count) override {
        for (int i = 0; i < count; ++i)
            drawLines(std::vector<QLineF>{QLineF(lines[i])}.data(), 1);
    }

    // Qt flattens curves into polygons here; each polygon is then filled and outlined with the
    // current brush and pen.
    void drawPath(const QPainterPath& path) override {
        for (const QPolygonF& polygon : path.toFillPolygons())
            drawPolygon(polygon.constData(), int(polygon.size()), OddEvenMode);
    }

    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        Shape s;
        s.kind = Shape::Text;
        s.text = item.text();
        // Empty runs make no record.
        if (s.text.isEmpty())
            return;
        const QFont font = item.font();
        s.family = font.family();
        // A font given in points is turned into pixels at 96 dpi; for example, 9 pt gives 12 px.
        s.pixelSize =
            font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * 96.0 / 72.0);
        s.bold = font.bold();
        s.pen.colour = m_pen.color();
        s.pen.visible = true;
        s.points << m_transform.map(at).toPoint();
        // The angle is read from the transform. Qt's y axis points down, so a turn of -90 degrees
        // (m11 0, m12 -1) gives an angle of -90 and an escapement of 900: text running upwards, as
        // on a left axis title.
        const double angle = std::atan2(m_transform.m12(), m_transform.m11()) * 180.0 / M_PI;
        s.escapement = qRound(-angle * 10);
        const QFontMetricsF metrics(font);
        // Advances come from rounded running positions, so rounding errors do not add up. Steps of
        // 6.4 give positions 6, 13 and 19, and advances 6, 7 and 6.
        double x = 0;
        int placed = 0;
        for (const QChar ch : s.text) {
            x += metrics.horizontalAdvance(ch);
            s.advances.push_back(qRound(x) - placed);
            placed = qRound(x);
        }
        shapes.push_back(std::move(s));
    }

    void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) override {
        // Pixmaps go through drawImage as images.
        drawImage(target, pixmap.toImage(), source, Qt::AutoColor);
    }
    void drawImage(const QRectF& target, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags) override {
        Shape s;
        s.kind = Shape::Image;
        s.rect = m_transform.mapRect(target).toRect();
        // Only the source part is kept. It is converted to 8-bit RGB, dropping any alpha, which
        // matches the three bytes per pixel, in R, G, B order, that Dib reads.
        s.image = image.copy(source.toRect()).convertToFormat(QImage::Format_RGB888);
        if (!s.rect.isEmpty() && !s.image.isNull())
            shapes.push_back(std::move(s));
    }

private:
    // Width is rounded with a floor of 1, so a width-0 cosmetic pen becomes 1 pixel. Only
    // Qt::DotLine counts as dotted; other dash styles are written solid.
    Stroke stroke() const {
        Stroke s;
        s.visible = m_pen.style() != Qt::NoPen && m_pen.color().alpha() > 0;
        s.colour = m_pen.color();
        s.width = std::max(1, qRound(m_pen.widthF()));
        s.dotted = m_pen.style() == Qt::DotLine;
        return s;
    }

    // Writes the fill colour into colour and answers whether there is a fill at all. A gradient
    // brush that reaches here (any shape but an axis-aligned rectangle) fills with the colour of
    // its first stop.
    bool solidFill(QColor& colour) const {
        if (m_brush.style() == Qt::NoBrush || m_brush.color().alpha() == 0)
            return false;
        colour = m_brush.color();
        if (m_brush.gradient() && !m_brush.gradient()->stops().isEmpty())
            colour = m_brush.gradient()->stops().first().second;
        return true;
    }

    // Needs non-empty stops; both callers check this. Interpolates linearly between the stops
    // around t and drops alpha. With stops at 0 (128, 255, 255) and 1 (white), t 0.5 gives red
    // about 191.
    static QColor colourAt(const QGradientStops& stops, double t) {
        if (t <= stops.first().first)
            return stops.first().second;
        for (int i = 1; i < stops.size(); ++i) {
            if (t <= stops[i].first) {
                const double span = stops[i].first - stops[i - 1].first;
                const double f = span > 0 ? (t - stops[i - 1].first) / span : 1;
                const QColor a = stops[i - 1].second, b = stops[i].second;
                return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * f,
                                        a.greenF() + (b.greenF() - a.greenF()) * f,
                                        a.blueF() + (b.blueF() - a.blueF()) * f);
            }
        }
        return stops.last().second;
    }

    // The GDI's rectangle: the outline covers left to right - 1; filled
    // alone it covers one pixel less, which is what Qt fills.
    static QRect gdiRect(const QRectF& device) {
        // Example: a QRectF at x 10 with width 5 has right() 15, so the record gets left 10 and
        // right 16. Outlined, it covers 10 to 15; filled alone, it covers 10 to 14, the five
        // pixels Qt fills.
        return QRect(QPoint(qRound(device.left()), qRound(device.top())),
                     QPoint(qRound(device.right()) + 1, qRound(device.bottom()) + 1));
    }

    void drawRect(const QRectF& rect) {
        // Only translation and scaling keep a rectangle axis-aligned. Anything else, a rotation
        // for example, goes out as a four-corner polygon with the first-stop fill.
        const bool plain = m_transform.type() <= QTransform::TxScale;
        if (!plain) {
            const QPolygonF corners(rect);
            drawPolygon(corners.constData(), 4, ConvexMode);
            return;
        }
        const QRectF device = m_transform.mapRect(rect);
        const QGradient* gradient = m_brush.gradient();
        if (gradient && gradient->type() == QGradient::LinearGradient &&
            !gradient->stops().isEmpty()) {
            // A metafile holds no gradient: bands of solid colour stand in.
            const auto* linear = static_cast<const QLinearGradient*>(gradient);
            const QPointF a = m_transform.map(linear->start());
            const QPointF b = m_transform.map(linear->finalStop());
            // The bands run along whichever axis the gradient's two ends differ more in.
            const bool vertical = std::abs(b.y() - a.y()) >= std::abs(b.x() - a.x());
            // Each band takes the gradient's colour at the band's middle, clamped to 0..1 where
            // the rectangle reaches past the ends. For a vertical gradient from y 0 to y 640 over
            // a 640-pixel rectangle, band 0 spans 0 to 10 and gets t of about 0.008.
            constexpr int Bands = 64;
            for (int i = 0; i < Bands; ++i) {
                QRectF band = device;
                double t0;
                double t1;
                if (vertical) {
                    band.setTop(device.top() + device.height() * i / Bands);
                    band.setBottom(device.top() + device.height() * (i + 1) / Bands);
                    t0 = (band.top() - a.y()) / (b.y() - a.y());
                    t1 = (band.bottom() - a.y()) / (b.y() - a.y());
                } else {
                    band.setLeft(device.left() + device.width() * i / Bands);
                    band.setRight(device.left() + device.width() * (i + 1) / Bands);
                    t0 = (band.left() - a.x()) / (b.x() - a.x());
                    t1 = (band.right() - a.x()) / (b.x() - a.x());
                }
                Shape s;
                s.kind = Shape::Rect;
                s.rect = gdiRect(band);
                s.filled = true;
                s.fill = colourAt(gradient->stops(), std::clamp((t0 + t1) / 2, 0.0, 1.0));
                if (!s.rect.isEmpty())
                    shapes.push_back(std::move(s));
            }
            // The pen is drawn once over all the bands, as an unfilled rectangle.
            Shape outline;
            outline.kind = Shape::Rect;
            outline.rect = gdiRect(device);
            outline.pen = stroke();
            if (outline.pen.visible)
                shapes.push_back(std::move(outline));
            return;
        }
        // Solid brush, no brush, or a non-linear gradient reduced to its first stop by solidFill.
        Shape s;
        s.kind = Shape::Rect;
        s.rect = gdiRect(device);
        s.filled = solidFill(s.fill);
        s.pen = stroke();
        if (s.filled || s.pen.visible)
            shapes.push_back(std::move(s));
    }

    QPen m_pen;
    QBrush m_brush;
    QTransform m_transform;
    QFont m_font;
};

// A paint device of a fixed pixel size at 96 dpi whose engine records rather than draws. The
// engine is mutable because paintEngine() is const but must hand it out for painting.
class RecordingDevice final : public QPaintDevice {
public:
    explicit RecordingDevice(QSize size) : m_size(size) {}
    ~RecordingDevice() override = default;
    QPaintEngine* paintEngine() const override { return &m_engine; }
    std::vector<Shape>& shapes() { return m_engine.shapes; }

protected:
    // Physical size follows from 96 dpi; for example, 960 pixels wide gives 254 mm.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return qRound(m_size.width() * 25.4 / 96);
        case PdmHeightMM:
            return qRound(m_size.height() * 25.4 / 96);
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
    mutable RecordingEngine m_engine;
};

// The painter is closed in its own scope before the shapes are taken, so painting has ended. The
// shapes are then moved out of the device, which dies on return.
std::vector<Shape> recordChart(const TChart& Chart, QSize Size) {
    RecordingDevice device(Size);
    {
        QPainter painter(&device);
        Chart.Draw(painter, QRect(QPoint(0, 0), Size));
    }
    return std::move(device.shapes());
}

// Alpha is dropped; the colour references hold red, green and blue only.
U_COLORREF colorRef(const QColor& c) {
    return colorref3_set(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}

// A 24-bit bottom-up DIB of the picture: the library's bitmap info (null
// when it could not be made) and the pixel rows.
struct Dib {
    struct Free {
        void operator()(void* p) const { free(p); }
    };
    std::unique_ptr<U_BITMAPINFO, Free> info;
    std::vector<char> pixels;
    // Expects Format_RGB888, as drawImage makes it. Each row is padded to a multiple of 4 bytes;
    // width 5 gives 15 bytes, rounded up to 16. Rows are stored bottom-up, so DIB row 0 is the
    // image's last row. Each pixel's bytes are written in blue, green, red order.
    explicit Dib(const QImage& image) {
        const int w = image.width(), h = image.height();
        const int row = (w * 3 + 3) & ~3;
        pixels.assign(size_t(row) * h, 0);
        for (int y = 0; y < h; ++y) {
            const uchar* src = image.constScanLine(h - 1 - y);
            char* dst = pixels.data() + size_t(row) * y;
            for (int x = 0; x < w; ++x) {
                dst[3 * x] = char(src[3 * x + 2]);
                dst[3 * x + 1] = char(src[3 * x + 1]);
                dst[3 * x + 2] = char(src[3 * x]);
            }
        }
        // 3780 pixels per metre is 96 dpi.
        info.reset(bitmapinfo_set(
            bitmapinfoheader_set(w, h, 1, 24, U_BI_RGB, uint32_t(pixels.size()), 3780, 3780, 0, 0),
            nullptr));
    }
};

// Text for the 8-bit records: the ANSI code page, with the euro sign where
// Windows keeps it; characters it lacks become "?".
QByteArray ansiText(const QString& text) {
    // One byte is written per QChar, so the result is exactly as long as text.
    QByteArray out;
    for (const QChar ch : text) {
        if (ch.unicode() < 256)
            out.append(char(ch.unicode()));
        else if (ch.unicode() == 0x20AC)
            out.append(char(0x80));
        else
            out.append('?');
    }
    return out;
}

// What a metafile writer last selected, so that a run of shapes with the
// same pen, brush, font or text colour writes its object once. Each call
// answers whether the writer must select anew, and takes the new one as
// selected.
class Selection {
public:
    bool newPen(const Stroke& pen) {
        if (m_penSet && pen == m_pen)
            return false;
        m_pen = pen;
        m_penSet = true;
        return true;
    }
    // Two unfilled brushes match whatever their colours.
    bool newBrush(bool filled, const QColor& colour) {
        if (m_brushSet && filled == m_filled && (!filled || colour == m_fill))
            return false;
        m_brushSet = true;
        m_filled = filled;
        m_fill = colour;
        return true;
    }
    // Fonts are compared by a key made of family, size, boldness and escapement. The key is never
    // empty, so the first text always selects a font.
    bool newFont(const Shape& s) {
        const QString key = QStringLiteral("%1|%2|%3|%4")
                                .arg(s.family)
                                .arg(s.pixelSize)
                                .arg(s.bold)
                                .arg(s.escapement);
        if (key == m_fontKey)
            return false;
        m_fontKey = key;
        return true;
    }
    bool newTextColour(const QColor& colour) {
        if (m_textColourSet && colour == m_textColour)
            return false;
        m_textColourSet = true;
        m_textColour = colour;
        return true;
    }

private:
    bool m_penSet = false, m_brushSet = false, m_filled = false, m_textColourSet = false;
    Stroke m_pen;
    QColor m_fill, m_textColour;
    QString m_fontKey;
};

// ---------------------------------------------------------------------------
// The enhanced metafile.

class EmfWriter {
public:
    // One writer makes one file. The library's track and handle table live in it and are freed
    // when it is destroyed.
    explicit EmfWriter(QSize size) : m_size(size) {}
    ~EmfWriter() {
        if (m_track)
            emf_free(&m_track);
        if (m_handles)
            emf_htable_free(&m_handles);
    }

    QByteArray write(const std::vector<Shape>& shapes) {
        // The library writes its file at the end; the bytes are taken from
        // memory instead, so that the caller's temporary file gets them.
        if (emf_start("/dev/null", 65536, 65536, &m_track) ||
            emf_htable_create(128, 128, &m_handles))
            return {};
        // bounds are inclusive device pixels. frame is in hundredths of a millimetre at 96 dpi;
        // for example, 960 pixels gives 25400 - 1 = 25399.
        const int w = m_size.width(), h = m_size.height();
        const U_RECTL bounds = rectl_set(point32_set(0, 0), point32_set(w - 1, h - 1));
        const U_RECTL frame =
            rectl_set(point32_set(0, 0),
                      point32_set(qRound(w * 2540.0 / 96) - 1, qRound(h * 2540.0 / 96) - 1));
        // A 96 dpi reference device, so one logical unit is one pixel.
        const U_SIZEL device = sizel_set(1024, 768);
        const U_SIZEL millimetres = sizel_set(271, 203);
        // The description is UTF-16 in two parts, each ended by a null, with a further null
        // closing the list.
        const QString description = QStringLiteral("Wendrel") + QChar(0) +
                                    QStringLiteral("Report Graph") + QChar(0) + QChar(0);
        std::vector<uint16_t> desc(description.utf16(), description.utf16() + description.size());
        // The header must come first. MM_TEXT keeps one logical unit to one pixel, a transparent
        // background leaves the area behind text unpainted, and baseline alignment matches the
        // baseline start recorded for each text.
        bool ok = add(U_EMRHEADER_set(bounds, frame, nullptr, U_CBSTR(desc.size()), desc.data(),
                                      device, millimetres, 0));
        ok = ok && add(U_EMRSETMAPMODE_set(U_MM_TEXT));
        ok = ok && add(U_EMRSETBKMODE_set(U_TRANSPARENT));
        ok = ok && add(U_EMRSETTEXTALIGN_set(U_TA_BASELINE));
        // Drawing stops at the first record that fails, and any failure empties the result.
        for (const Shape& s : shapes) {
            if (!ok)
                break;
            ok = draw(s);
        }
        ok = ok && add(U_EMREOF_set(0, nullptr, m_track));
        if (!ok || emf_finish(m_track, m_handles))
            return {};
        // The bytes are copied out of the library's buffer before the destructor frees it.
        return QByteArray(m_track->buf, qsizetype(m_track->used));
    }

private:
    // A null record, which is what a failed set call gives, counts as failure. With U_REC_FREE the
    // library frees the record once it is appended.
    bool add(char* record) {
        return record &&
               emf_append(reinterpret_cast<PU_ENHMETARECORD>(record), m_track, U_REC_FREE) == 0;
    }

    // Selects a new object and deletes the one it replaces.
    bool replace(uint32_t& current, char* create, uint32_t created) {
        // The old object is deleted only after the new one is selected, because GDI will not
        // delete an object that is still selected. Stock objects and the starting handle 0 are
        // never deleted.
        if (!add(create) || !add(selectobject_set(created, m_handles)))
            return false;
        bool ok = true;
        if (current && !(current & U_STOCK_OBJECT))
            ok = add(deleteobject_set(&current, m_handles));
        current = created;
        return ok;
    }

    // An invisible pen selects the stock null pen, which needs no create record; the old created
    // pen is then deleted.
    bool selectPen(const Stroke& pen) {
        if (!m_selected.newPen(pen))
            return true;
        if (!pen.visible) {
            if (!add(selectobject_set(U_NULL_PEN, m_handles)))
                return false;
            if (m_penHandle && !(m_penHandle & U_STOCK_OBJECT) &&
                !add(deleteobject_set(&m_penHandle, m_handles)))
                return false;
            m_penHandle = U_NULL_PEN;
            return true;
        }
        uint32_t handle = 0;
        const U_LOGPEN logpen = logpen_set(pen.dotted ? U_PS_DOT : U_PS_SOLID,
                                           point32_set(pen.width, 0), colorRef(pen.colour));
        char* create = createpen_set(&handle, m_handles, logpen);
        return replace(m_penHandle, create, handle);
    }

    bool selectBrush(bool filled, const QColor& colour) {
        if (!m_selected.newBrush(filled, colour))
            return true;
        // An unfilled brush selects the stock null brush, in the same way as the null pen.
        if (!filled) {
            if (!add(selectobject_set(U_NULL_BRUSH, m_handles)))
                return false;
            if (m_brushHandle && !(m_brushHandle & U_STOCK_OBJECT) &&
                !add(deleteobject_set(&m_brushHandle, m_handles)))
                return false;
            m_brushHandle = U_NULL_BRUSH;
            return true;
        }
        uint32_t handle = 0;
        char* create = createbrushindirect_set(&handle, m_handles,
                                               logbrush_set(U_BS_SOLID, colorRef(colour), 0));
        return replace(m_brushHandle, create, handle);
    }

    bool selectFont(const Shape& s) {
        if (!m_selected.newFont(s))
            return true;
        // The face name is cut or padded with nulls to the fixed UTF-16 field, and always ends in
        // a null.
        std::vector<uint16_t> face(s.family.utf16(), s.family.utf16() + s.family.size());
        face.resize(U_LF_FACESIZE - 1, 0);
        face.push_back(0);
        // The negative height asks for a character height of pixelSize. Escapement and orientation
        // both take the text's angle.
        const U_LOGFONT font = logfont_set(
            -s.pixelSize, 0, s.escapement, s.escapement, s.bold ? U_FW_BOLD : U_FW_NORMAL, 0, 0, 0,
            U_DEFAULT_CHARSET, U_OUT_DEFAULT_PRECIS, U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY,
            U_DEFAULT_PITCH | U_FF_SWISS, face.data());
        uint32_t handle = 0;
        char* create = extcreatefontindirectw_set(&handle, m_handles,
                                                  reinterpret_cast<const char*>(&font), nullptr);
        return replace(m_fontHandle, create, handle);
    }

    static U_RECTL boundsOf(const QPolygon& points) {
        const QRect r = points.boundingRect();
        return rectl_set(point32_set(r.left(), r.top()), point32_set(r.right(), r.bottom()));
    }

    bool draw(const Shape& s) {
        switch (s.kind) {
        case Shape::Rect:
            return selectPen(s.pen) && selectBrush(s.filled, s.fill) &&
                   add(U_EMRRECTANGLE_set(rectl_set(point32_set(s.rect.left(), s.rect.top()),
                                                    point32_set(s.rect.right(), s.rect.bottom()))));
        case Shape::Polygon:
        case Shape::Polyline: {
            std::vector<U_POINT16> points;
            for (const QPoint& p : s.points)
                points.push_back(point16_set(int16_t(p.x()), int16_t(p.y())));
            if (!selectPen(s.pen))
                return false;
            if (s.kind == Shape::Polyline)
                return add(U_EMRPOLYLINE16_set(boundsOf(s.points), uint32_t(points.size()),
                                               points.data()));
            return selectBrush(s.filled, s.fill) &&
                   add(U_EMRPOLYGON16_set(boundsOf(s.points), uint32_t(points.size()),
                                          points.data()));
        }
        case Shape::Text: {
            if (!selectFont(s))
                return false;
            if (m_selected.newTextColour(s.pen.colour) &&
                !add(U_EMRSETTEXTCOLOR_set(colorRef(s.pen.colour))))
                return false;
            // UTF-16 text with a trailing null, and one advance per character as drawTextItem
            // measured them.
            std::vector<uint16_t> text(s.text.utf16(), s.text.utf16() + s.text.size());
            text.push_back(0);
            std::vector<uint32_t> dx(s.advances.begin(), s.advances.end());
            char* emrText =
                emrtext_set(point32_set(s.points[0].x(), s.points[0].y()), U_NUM_STR(s.text.size()),
                            2, text.data(), U_ETO_NONE,
                            rectl_set(point32_set(0, 0), point32_set(-1, -1)), dx.data());
            if (!emrText)
                return false;
            // The empty rectangle and ETO_NONE ask for neither clipping nor an opaque box. emrText
            // is freed here once the record has been added.
            const bool ok = add(U_EMREXTTEXTOUTW_set(
                rectl_set(point32_set(0, 0), point32_set(-1, -1)), U_GM_COMPATIBLE, 1.0f, 1.0f,
                reinterpret_cast<PU_EMRTEXT>(emrText)));
            free(emrText);
            return ok;
        }
        case Shape::Image: {
            // The whole image is stretched into rect and copied as it is.
            Dib dib(s.image);
            if (!dib.info)
                return false;
            const QRect& r = s.rect;
            return add(U_EMRSTRETCHDIBITS_set(
                rectl_set(point32_set(r.left(), r.top()), point32_set(r.right(), r.bottom())),
                point32_set(r.left(), r.top()), point32_set(r.width(), r.height()),
                point32_set(0, 0), point32_set(s.image.width(), s.image.height()), U_DIB_RGB_COLORS,
                U_SRCCOPY, dib.info.get(), uint32_t(dib.pixels.size()), dib.pixels.data()));
        }
        }
        // Only an unknown kind reaches here, and it fails the file.
        return false;
    }

    QSize m_size;
    EMFTRACK* m_track = nullptr;
    EMFHANDLES* m_handles = nullptr;
    // Handles of the objects selected now; 0 before any has been selected, or a stock handle in
    // the EMF case.
    uint32_t m_penHandle = 0, m_brushHandle = 0, m_fontHandle = 0;
    Selection m_selected;
};

// ---------------------------------------------------------------------------
// The Windows metafile: 16-bit coordinates, a placeable header, no stock
// objects (the null pen and brush are made like any other).

class WmfWriter {
public:
    // Same flow as EmfWriter, but in the 16-bit record set with a placeable header.
    explicit WmfWriter(QSize size) : m_size(size) {}
    ~WmfWriter() {
        if (m_track)
            wmf_free(&m_track);
        if (m_handles)
            wmf_htable_free(&m_handles);
    }

    QByteArray write(const std::vector<Shape>& shapes) {
        // The window extent and every coordinate are 16-bit, so a size over 32767 gives no file.
        if (m_size.width() > 32767 || m_size.height() > 32767)
            return {};
        if (wmf_start("/dev/null", 65536, 65536, &m_track) ||
            wmf_htable_create(128, 128, &m_handles))
            return {};
        // The placeable header holds the size in inches at 96 units per inch; 960 by 480 pixels is
        // 10 by 5 inches. The inch pair is freed once the header is built.
        U_PAIRF* inches = U_PAIRF_set(float(m_size.width() / 96.0), float(m_size.height() / 96.0));
        char* header = U_WMRHEADER_set(inches, 96);
        free(inches);
        bool ok =
            header && wmf_header_append(reinterpret_cast<U_METARECORD*>(header), m_track, 1) == 0;
        // A window extent equal to the pixel size under MM_ANISOTROPIC maps one logical unit to
        // one pixel of the header's frame.
        ok = ok && add(U_WMRSETWINDOWEXT_set(
                       point16_set(int16_t(m_size.width()), int16_t(m_size.height()))));
        ok = ok && add(U_WMRSETWINDOWORG_set(point16_set(0, 0)));
        ok = ok && add(U_WMRSETMAPMODE_set(U_MM_ANISOTROPIC));
        ok = ok && add(U_WMRSETBKMODE_set(U_TRANSPARENT));
        ok = ok && add(U_WMRSETTEXTALIGN_set(U_TA_BASELINE));
        for (const Shape& s : shapes) {
            if (!ok)
                break;
            ok = draw(s);
        }
        ok = ok && add(U_WMREOF_set());
        if (!ok || wmf_finish(m_track))
            return {};
        return QByteArray(m_track->buf, qsizetype(m_track->used));
    }

private:
    bool add(char* record) {
        return record &&
               wmf_append(reinterpret_cast<U_METARECORD*>(record), m_track, U_REC_FREE) == 0;
    }

    // With no stock objects, every non-zero handle is a created object, so it is deleted after the
    // new one is selected.
    bool replace(uint32_t& current, char* create, uint32_t created) {
        if (!add(create) || !add(wselectobject_set(created, m_handles)))
            return false;
        bool ok = true;
        if (current)
            ok = add(wdeleteobject_set(&current, m_handles));
        current = created;
        return ok;
    }

    bool selectPen(const Stroke& pen) {
        if (!m_selected.newPen(pen))
            return true;
        uint32_t handle = 0;
        // An invisible pen is still a created object, of style PS_NULL; an unfilled brush is
        // likewise a BS_NULL brush.
        const uint16_t style = !pen.visible ? U_PS_NULL : pen.dotted ? U_PS_DOT : U_PS_SOLID;
        char* create = wcreatepenindirect_set(
            &handle, m_handles, U_PEN_set(style, uint16_t(pen.width), colorRef(pen.colour)));
        return replace(m_penHandle, create, handle);
    }

    bool selectBrush(bool filled, const QColor& colour) {
        if (!m_selected.newBrush(filled, colour))
            return true;
        uint32_t handle = 0;
        char* create = wcreatebrushindirect_set(
            &handle, m_handles,
            U_WLOGBRUSH_set(filled ? U_BS_SOLID : U_BS_NULL, colorRef(colour), 0));
        return replace(m_brushHandle, create, handle);
    }

    bool selectFont(const Shape& s) {
        if (!m_selected.newFont(s))
            return true;
        // Face names are Latin-1, cut to 31 bytes.
        QByteArray face = s.family.toLatin1().left(31);
        U_FONT* font = U_FONT_set(int16_t(-s.pixelSize), 0, int16_t(s.escapement),
                                  int16_t(s.escapement), s.bold ? U_FW_BOLD : U_FW_NORMAL, 0, 0, 0,
                                  U_ANSI_CHARSET, U_OUT_DEFAULT_PRECIS, U_CLIP_DEFAULT_PRECIS,
                                  U_DEFAULT_QUALITY, U_DEFAULT_PITCH | U_FF_SWISS, face.data());
        if (!font)
            return false;
        uint32_t handle = 0;
        char* create = wcreatefontindirect_set(&handle, m_handles, font);
        free(font);
        return replace(m_fontHandle, create, handle);
    }

    // Clamps rather than wraps: 40000 gives 32767 and -40000 gives -32768.
    static int16_t c16(int v) { return int16_t(std::clamp(v, -32768, 32767)); }

    bool draw(const Shape& s) {
        switch (s.kind) {
        case Shape::Rect:
            return selectPen(s.pen) && selectBrush(s.filled, s.fill) &&
                   add(U_WMRRECTANGLE_set(
                       U_RECT16_set(point16_set(c16(s.rect.left()), c16(s.rect.top())),
                                    point16_set(c16(s.rect.right()), c16(s.rect.bottom())))));
        case Shape::Polygon:
        case Shape::Polyline: {
            std::vector<U_POINT16> points;
            for (const QPoint& p : s.points)
                points.push_back(point16_set(c16(p.x()), c16(p.y())));
            if (!selectPen(s.pen))
                return false;
            if (s.kind == Shape::Polyline)
                return add(U_WMRPOLYLINE_set(uint16_t(points.size()), points.data()));
            return selectBrush(s.filled, s.fill) &&
                   add(U_WMRPOLYGON_set(uint16_t(points.size()), points.data()));
        }
        case Shape::Text: {
            if (!selectFont(s))
                return false;
            if (m_selected.newTextColour(s.pen.colour) &&
                !add(U_WMRSETTEXTCOLOR_set(colorRef(s.pen.colour))))
                return false;
            // ansiText keeps one byte per QChar, so the byte count matches the number of advances.
            const QByteArray text = ansiText(s.text);
            std::vector<int16_t> dx;
            for (int a : s.advances)
                dx.push_back(c16(a));
            return add(U_WMREXTTEXTOUT_set(point16_set(c16(s.points[0].x()), c16(s.points[0].y())),
                                           int16_t(text.size()), 0, text.constData(), dx.data(),
                                           U_RECT16{0, 0, 0, 0}));
        }
        case Shape::Image: {
            Dib dib(s.image);
            if (!dib.info)
                return false;
            const QRect& r = s.rect;
            // The target is rect's top-left corner and size; the source is the whole image.
            return add(U_WMRSTRETCHDIB_set(
                point16_set(c16(r.left()), c16(r.top())),
                point16_set(c16(r.width()), c16(r.height())), point16_set(0, 0),
                point16_set(c16(s.image.width()), c16(s.image.height())), U_DIB_RGB_COLORS,
                U_SRCCOPY, dib.info.get(), uint32_t(dib.pixels.size()), dib.pixels.data()));
        }
        }
        return false;
    }

    QSize m_size;
    WMFTRACK* m_track = nullptr;
    WMFHANDLES* m_handles = nullptr;
    uint32_t m_penHandle = 0, m_brushHandle = 0, m_fontHandle = 0;
    Selection m_selected;
};

} // namespace

// An invalid Size means the widget's own size. An empty size, or any failure in making the
// picture, gives an empty array, which callers take as failure. A bitmap is the chart's own image
// saved as BMP in memory; a metafile records the drawing at Size and writes it.
QByteArray ChartPictureBytes(const TChart& Chart, ChartPictureFormat Format, QSize Size) {
    if (!Size.isValid())
        Size = Chart.size();
    if (Size.isEmpty())
        return {};
    switch (Format) {
    case ChartPictureFormat::Bitmap: {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!Chart.ToImage(Size).save(&buffer, "BMP"))
            return {};
        return bytes;
    }
    case ChartPictureFormat::Emf:
        return EmfWriter(Size).write(recordChart(Chart, Size));
    case ChartPictureFormat::Wmf:
        return WmfWriter(Size).write(recordChart(Chart, Size));
    }
    return {};
}

// Always uses the widget's size. Error may be null; fail sets it only when it is given, and
// returns false.
bool SaveChartPicture(const TChart& Chart, const QString& FileName, ChartPictureFormat Format,
                      QString* Error) {
    auto fail = [Error](const QString& reason) {
        if (Error)
            *Error = reason;
        return false;
    };
    const QByteArray bytes = ChartPictureBytes(Chart, Format);
    if (bytes.isEmpty())
        return fail(QStringLiteral("The picture could not be made."));
    // The result of writing the file is returned as it is, with the same Error pointer.
    return WriteExportFile(FileName, bytes, Error);
}
