#include "TaskBarWindow.h"

#include "core/GlobalUnit.h"
#include "platform/Locale.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScreen>

#include <algorithm>
#include <utility>

TTaskBarWindowForm* TaskBarWindowForm = nullptr;

namespace {
// Each text keeps the size of its sample, so the window does not jump about
// as the figures change. The currency symbol in force, a pound sign at the
// least, goes between the two halves of the money samples.
const std::pair<QString, QString> TimerSample = {QStringLiteral("Cost "),
                                                 QStringLiteral("0000.0000 Time 00:00:00")};
const std::pair<QString, QString> AccountSample = {QStringLiteral("Account "),
                                                   QStringLiteral("0000.0000")};
const std::pair<QString, QString> DailySample = {QStringLiteral("Daily "),
                                                 QStringLiteral("0000.0000")};
const QString ReceivedSample = QStringLiteral("Rec 000.00K/s");
const QString TransmittedSample = QStringLiteral("Tran 000.00K/s");

const QColor Silver(192, 192, 192);
} // namespace

TTaskBarWindowForm::TTaskBarWindowForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("TaskBarWindowForm"));
    // A session opening must not take the focus from what the user is doing.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setCursor(Qt::SizeAllCursor);
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);

    TimerFloatingText = addText("TimerFloatingText");
    AccountText = addText("AccountText");
    DailyText = addText("DailyText");
    ReceivedText = addText("ReceivedText");
    TransmittedText = addText("TransmittedText");

    // Laid out from the start, so that start-up centres it by its true width.
    ArrangeTaskBarWindow();
    TaskBarWindowForm = this;
    setFloatingWindowView(this);
}

TTaskBarWindowForm::~TTaskBarWindowForm() {
    delete Outline;
    if (FloatingWindow() == this)
        setFloatingWindowView(nullptr);
    if (TaskBarWindowForm == this)
        TaskBarWindowForm = nullptr;
}

QLabel* TTaskBarWindowForm::addText(const char* name) {
    auto* text = new QLabel(this);
    text->setObjectName(QString::fromLatin1(name));
    // The currency symbol is the user's text, not markup.
    text->setTextFormat(Qt::PlainText);
    text->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    text->setLineWidth(1);
    text->setAlignment(Qt::AlignCenter);
    QPalette silver = text->palette();
    silver.setColor(QPalette::Window, Silver);
    text->setPalette(silver);
    text->setAutoFillBackground(true);
    text->setCursor(Qt::SizeAllCursor);
    text->installEventFilter(this);
    return text;
}

void TTaskBarWindowForm::ArrangeTaskBarWindow() {
    TRACK("TaskBarWindow", "ArrangeTaskBarWindow");
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(std::max(1, SessionMonitorFontSize));
    font.setBold(SessionMonitorFontBold);

    const QString symbol =
        Fmt().CurrencyString.size() > 1 ? Fmt().CurrencyString : QStringLiteral("£");
    const auto money = [&symbol](const std::pair<QString, QString>& sample) {
        return sample.first + symbol + sample.second;
    };
    const std::pair<QLabel*, QString> samples[] = {
        {TimerFloatingText, money(TimerSample)}, {AccountText, money(AccountSample)},
        {DailyText, money(DailySample)},         {ReceivedText, ReceivedSample},
        {TransmittedText, TransmittedSample},
    };
    for (const auto& [text, sample] : samples) {
        text->setFont(font);
        text->setText(sample);
        text->resize(text->sizeHint());
        text->move(text->x(), 0);
    }

    AccountText->hide();
    DailyText->hide();
    ReceivedText->hide();
    TransmittedText->hide();
    TimerFloatingText->move(0, 0);

    int x = TimerFloatingText->width() + 1;
    const std::pair<QLabel*, bool> optional[] = {
        {AccountText, ShowMonitorAccountCost},
        {DailyText, ShowMonitorDailyCost},
        {ReceivedText, ShowMonitorReceived},
        {TransmittedText, ShowMonitorTransmitted},
    };
    for (const auto& [text, shown] : optional) {
        if (!shown)
            continue;
        text->move(x, 0);
        x += text->width() + 1;
        text->show();
    }
    resize(x, TransmittedText->height() + 1);
}

void TTaskBarWindowForm::ShowMonitor() {
    setWindowTitle(QString());
    if (isVisible())
        raise();
    else
        show(); // raised on showing
}

void TTaskBarWindowForm::HideMonitor() {
    hide();
}

void TTaskBarWindowForm::SetMonitorText(const QString& control, const QString& text) {
    for (QLabel* label :
         {TimerFloatingText, AccountText, DailyText, ReceivedText, TransmittedText}) {
        if (label->objectName() == control) {
            label->setText(text);
            return;
        }
    }
}

void TTaskBarWindowForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    raise();
    move(TaskBarWindowX, TaskBarWindowY);
    ArrangeTaskBarWindow();
}

void TTaskBarWindowForm::hideEvent(QHideEvent* event) {
    // A session that closes in the middle of a drag leaves no outline behind.
    if (Dragging)
        endDrag();
    QWidget::hideEvent(event);
}

bool TTaskBarWindowForm::eventFilter(QObject* watched, QEvent* event) {
    auto* text = qobject_cast<QLabel*>(watched);
    if (text && text->parentWidget() == this) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: // the second press of a double click
            TimerFloatingTextMouseDown(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseMove:
            TimerFloatingTextMouseMove(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseButtonRelease:
            TimerFloatingTextMouseUp(static_cast<QMouseEvent*>(event));
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QPoint TTaskBarWindowForm::SnappedPosition(const QRect& window, const QPoint& delta,
                                           const QRect& screen) {
    const int width = window.width();
    const int height = window.height();
    const int screenLeft = screen.x();
    const int screenTop = screen.y();
    const int screenRight = screen.x() + screen.width();
    const int screenBottom = screen.y() + screen.height();

    int left = window.x() + delta.x();
    int top = window.y() + delta.y();
    if (left < screenLeft + SnapDistance)
        left = screenLeft;
    if (left + width > screenRight - SnapDistance)
        left = screenRight - width;
    if (top < screenTop + SnapDistance)
        top = screenTop;
    if (top + height > screenBottom - SnapDistance)
        top = screenBottom - height;
    return {left, top};
}

// The mouse stays with the pressed text until the button is let go (Qt's
// implicit grab), so moves outside the window still arrive here.
void TTaskBarWindowForm::TimerFloatingTextMouseDown(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    DragPoint = event->position().toPoint();
    DragStartPoint = DragPoint;
    FocusRect = geometry();
    if (!Outline) {
        // Made at the first drag, which most runs never see. Without a
        // parent the outline is a window of its own and can stand anywhere
        // on the screen.
        Outline = new QRubberBand(QRubberBand::Rectangle);
        Outline->setObjectName(QStringLiteral("DragOutline"));
    }
    Outline->setGeometry(FocusRect);
    Outline->show();
    Dragging = true;
}

void TTaskBarWindowForm::TimerFloatingTextMouseMove(QMouseEvent* event) {
    if (!Dragging)
        return;
    DragPoint = event->position().toPoint();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect screenRect = screen ? screen->geometry() : QRect(pos(), size());
    const QPoint target = SnappedPosition(geometry(), DragPoint - DragStartPoint, screenRect);
    NewLeft = target.x();
    NewTop = target.y();
    NewRight = NewLeft + width();
    NewBottom = NewTop + height();
    FocusRect = QRect(NewLeft, NewTop, width(), height());
    Outline->setGeometry(FocusRect);
}

void TTaskBarWindowForm::TimerFloatingTextMouseUp(QMouseEvent* event) {
    // A release without our press (another button started it) must not
    // move the window to an old outline.
    if (event->button() != Qt::LeftButton || !Dragging)
        return;
    const QPoint target = FocusRect.topLeft();
    endDrag();
    move(target);
    TaskBarWindowX = x();
    TaskBarWindowY = y();
}

void TTaskBarWindowForm::endDrag() {
    if (Outline)
        Outline->hide();
    Dragging = false;
}
