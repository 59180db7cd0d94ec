#pragma once
// The report's bar chart: one bar series drawn on QPainter with axis titles,
// a title of several lines, a gradient or a centred picture behind it, an
// optional 3-D look, value marks with arrows, and zoom by dragging a
// rectangle. One drawing routine paints the screen, pictures and metafiles.

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

class QPainter;
class QVariantAnimation;

// The bars: one value and one label each, all in the series' colour.
struct TBarSeries {
    QColor SeriesColor = QColor(255, 0, 0);
    int BarWidthPercent = 85;
    bool MarksVisible = false;
    int MarksArrowLength = 20;

    QList<double> Values;
    QStringList Labels;

    void Clear() {
        Values.clear();
        Labels.clear();
    }
    void Add(double Value, const QString& Label) {
        Values.append(Value);
        Labels.append(Label);
    }
    int Count() const { return int(Values.size()); }
};

// The part of the data that is in view: bar positions (bar i is centred on
// i) across, values up.
struct TChartView {
    double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
    bool operator==(const TChartView&) const = default;
};

class TChart : public QWidget {
    Q_OBJECT
public:
    explicit TChart(QWidget* parent = nullptr);
    ~TChart() override;

    TBarSeries Series1;
    QString LeftAxisTitle;
    QString BottomAxisTitle;
    QStringList Title;

    QColor Color = QColor(0xDF, 0xDF, 0xDF);
    bool GradientVisible = true;
    QColor GradientStartColor = QColor(128, 255, 255);
    QColor GradientEndColor = Qt::white;
    // Drawn centred, unscaled, when set (the gradient is then usually off).
    QImage BackImage;
    bool View3D = true;
    int Chart3DPercent = 20;
    int BevelWidth = 2;

    bool AllowZoom = true;
    bool AnimatedZoom = false;
    // Steps of an animated zoom, and the time they take.
    static constexpr int AnimatedZoomSteps = 8;
    static constexpr int AnimatedZoomMs = 200;

    // Redraws after the model or the look changed; undoes nothing.
    void Refresh();
    void UndoZoom();
    bool Zoomed() const { return m_zoomed; }
    // The part of the data in view now (mid-animation too), and where the
    // view is going.
    TChartView CurrentView() const;
    TChartView TargetView() const;
    // The whole of the data: every bar, values from 0 (or the lowest value)
    // up to a round number above the highest.
    TChartView FullView() const;

    // The one drawing routine: paints the whole chart into Area of any
    // painter (screen, picture, metafile).
    void Draw(QPainter& Painter, const QRect& Area) const;
    // The chart as a picture of the given size (the widget's by default).
    QImage ToImage(QSize Size = QSize()) const;

    // Geometry of a drawing into Area, for hit tests and checks: the plot
    // area's front rectangle, and bar i's front face (empty when out of view).
    QRectF PlotRect(const QRect& Area) const;
    QRectF BarRect(int Index, const QRect& Area) const;

signals:
    // A rectangle was dragged and the chart zoomed into it.
    void zoomed();
    // A click that was no drag.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Layout;
    Layout layoutFor(const QRect& Area) const;
    QRectF barRect(const Layout& L, int Index) const;
    void setViewAnimated(const TChartView& To);
    QPointF toData(const Layout& L, const QPointF& P) const;

    // Kept between drawings of many bars (see HiddenFaces.h).
    mutable QImage m_hiddenMask;
    TChartView m_view;     // while an animation runs
    TChartView m_animFrom; // where it started
    TChartView m_target;   // while zoomed
    bool m_zoomed = false;
    QVariantAnimation* m_animation = nullptr;
    // Drag state.
    bool m_pressed = false;
    QPoint m_pressAt;
    QPoint m_dragTo;
    bool m_dragging = false;
};
