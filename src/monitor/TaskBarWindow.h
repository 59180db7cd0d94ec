#pragma once
// The small always-on-top window with the running time and cost of the
// session. It has no title bar and no taskbar entry; the user drags it by
// any of its texts and it snaps to the screen edges.

#include "core/Views.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

class QLabel;
class QMouseEvent;
class QRubberBand;

class TTaskBarWindowForm : public QWidget, public FloatingWindowView {
    Q_OBJECT
public:
    // A dragged edge this close to a screen edge, or closer, snaps onto it.
    static constexpr int SnapDistance = 20;

    explicit TTaskBarWindowForm(QWidget* parent = nullptr);
    ~TTaskBarWindowForm() override;

    // Sizes every text to its sample in the monitor font and stands the
    // shown ones left to right; the window takes their size. Also used by
    // the settings dialog after OK, shown or not.
    void ArrangeTaskBarWindow() override;

    void ShowMonitor() override;
    void HideMonitor() override;
    void SetMonitorText(const QString& control, const QString& text) override;

    // Where a window at `window` lands when dragged by `delta` on a screen
    // of `screen`: the top-left corner after snapping. Left is tested before
    // right and top before bottom, so on a window nearly as large as the
    // screen the right and bottom edges win.
    static QPoint SnappedPosition(const QRect& window, const QPoint& delta, const QRect& screen);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* addText(const char* name);
    void TimerFloatingTextMouseDown(QMouseEvent* event);
    void TimerFloatingTextMouseMove(QMouseEvent* event);
    void TimerFloatingTextMouseUp(QMouseEvent* event);
    void endDrag();

    QLabel* TimerFloatingText = nullptr;
    QLabel* AccountText = nullptr;
    QLabel* DailyText = nullptr;
    QLabel* ReceivedText = nullptr;
    QLabel* TransmittedText = nullptr;

    // Drag state. Mouse positions are in the pressed text's coordinates;
    // the window stays put during a drag, so their difference is the
    // distance dragged. The outline stands in for an inverted rectangle
    // drawn on the desktop.
    QPoint DragPoint;
    QPoint DragStartPoint;
    QRubberBand* Outline = nullptr;
    QRect FocusRect;
    bool Dragging = false;
    int NewTop = 0;
    int NewBottom = 0;
    int NewLeft = 0;
    int NewRight = 0;
};

extern TTaskBarWindowForm* TaskBarWindowForm;
