#include "CoreState.h"
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "core/GlobalUnit.h"
#include "core/Session.h"
#include "monitor/PopUpMenu.h"
#include "monitor/TaskBarWindow.h"
#include "platform/Locale.h"

#include <QLabel>
#include <QMenu>
#include <QRubberBand>
#include <QScreen>
#include <QtTest>

namespace {

const char* const OptionalTexts[] = {"AccountText", "DailyText", "ReceivedText", "TransmittedText"};

QLabel* text(const QWidget& form, const char* name) {
    auto* label = form.findChild<QLabel*>(QString::fromLatin1(name));
    if (!label)
        qFatal("no text %s", name);
    return label;
}

void setShown(bool account, bool daily, bool received, bool transmitted) {
    ShowMonitorAccountCost = account;
    ShowMonitorDailyCost = daily;
    ShowMonitorReceived = received;
    ShowMonitorTransmitted = transmitted;
}

// The drag outline is a window of its own.
QRubberBand* findOutline() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == "DragOutline")
            return qobject_cast<QRubberBand*>(window);
    return nullptr;
}

QRect screenRect() {
    return QGuiApplication::primaryScreen()->geometry();
}

// Moves carry the held button, as a real drag's do.
void sendMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, const QPoint& at) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button);
    QMouseEvent event(type, at, target->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// A full drag on one of the texts: press, one move by `delta`, release.
void drag(QWidget* grip, const QPoint& delta, Qt::MouseButton button = Qt::LeftButton) {
    const QPoint start(5, 5);
    sendMouse(grip, QEvent::MouseButtonPress, button, start);
    sendMouse(grip, QEvent::MouseMove, button, start + delta);
    sendMouse(grip, QEvent::MouseButtonRelease, button, start + delta);
}

} // namespace

class TestTaskBarWindow : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;

private slots:
    void init() {
        core.emplace();
        TaskBarWindowX = 100;
        TaskBarWindowY = 100;
    }
    void cleanup() { core.reset(); }

    void layoutFollowsShownTexts_data() {
        QTest::addColumn<bool>("account");
        QTest::addColumn<bool>("daily");
        QTest::addColumn<bool>("received");
        QTest::addColumn<bool>("transmitted");
        for (int mask = 0; mask < 16; ++mask) {
            const QByteArray name = QByteArray("account ") + (mask & 1 ? "on" : "off") +
                                    ", daily " + (mask & 2 ? "on" : "off") + ", received " +
                                    (mask & 4 ? "on" : "off") + ", transmitted " +
                                    (mask & 8 ? "on" : "off");
            QTest::newRow(name.constData())
                << bool(mask & 1) << bool(mask & 2) << bool(mask & 4) << bool(mask & 8);
        }
    }
    // The shown texts stand left to right in a fixed order, 1 pixel apart,
    // with a 1-pixel margin at the right and the bottom.
    void layoutFollowsShownTexts() {
        QFETCH(bool, account);
        QFETCH(bool, daily);
        QFETCH(bool, received);
        QFETCH(bool, transmitted);
        setShown(account, daily, received, transmitted);
        TTaskBarWindowForm form;
        form.ArrangeTaskBarWindow();

        QLabel* timer = text(form, "TimerFloatingText");
        QVERIFY(!timer->isHidden());
        QCOMPARE(timer->pos(), QPoint(0, 0));
        int x = timer->width() + 1;
        const bool shown[] = {account, daily, received, transmitted};
        for (int i = 0; i < 4; ++i) {
            QLabel* label = text(form, OptionalTexts[i]);
            QCOMPARE(label->isHidden(), !shown[i]);
            QCOMPARE(label->y(), 0);
            QCOMPARE(label->height(), timer->height());
            if (shown[i]) {
                QCOMPARE(label->x(), x);
                x += label->width() + 1;
            }
        }
        QCOMPARE(form.size(), QSize(x, timer->height() + 1));
    }

    // Every text is as large as its sample in the monitor font, whatever is
    // shown in it later, and the window's height follows the font.
    void fontSizeAndBoldSizeEveryText() {
        setShown(true, true, true, true);
        TTaskBarWindowForm form;
        const QString samples[] = {
            QStringLiteral("Cost £0000.0000 Time 00:00:00"), QStringLiteral("Account £0000.0000"),
            QStringLiteral("Daily £0000.0000"), QStringLiteral("Rec 000.00K/s"),
            QStringLiteral("Tran 000.00K/s")};
        const char* names[] = {"TimerFloatingText", "AccountText", "DailyText", "ReceivedText",
                               "TransmittedText"};

        QList<QSize> previous;
        const std::pair<int, bool> fonts[] = {{8, false}, {8, true}, {12, true}};
        for (const auto& [size, bold] : fonts) {
            SessionMonitorFontSize = size;
            SessionMonitorFontBold = bold;
            form.ArrangeTaskBarWindow();
            QList<QSize> sizes;
            for (int i = 0; i < 5; ++i) {
                QLabel* label = text(form, names[i]);
                QCOMPARE(label->font().family(), QString("Arial"));
                QCOMPARE(label->font().pointSize(), size);
                QCOMPARE(label->font().bold(), bold);
                QCOMPARE(label->text(), samples[i]);
                const QFontMetrics metrics(label->font());
                QVERIFY(label->contentsRect().width() >= metrics.horizontalAdvance(samples[i]));
                QVERIFY(label->contentsRect().height() >= metrics.height());
                sizes << label->size();
                if (!previous.isEmpty())
                    QVERIFY2(label->width() > previous[i].width(), names[i]);
            }
            QCOMPARE(form.height(), sizes.last().height() + 1);
            if (!previous.isEmpty() && size > 8)
                QVERIFY(form.height() > previous.last().height() + 1);
            previous = sizes;
        }
    }

    // The session opens the window where it was left, and each tick writes
    // the core's texts into the sample-sized texts.
    void showsWhereStoredAndTakesTheCoresTexts() {
        TempHome home;
        QVERIFY(OpenDatabase());
        SetDefaultSettings();
        {
            TTaskBarWindowForm form;
            QCOMPARE(FloatingWindow(), static_cast<FloatingWindowView*>(&form));
            QVERIFY(form.isHidden());

            setShown(true, true, true, true);
            TaskBarWindowX = 120;
            TaskBarWindowY = 40;
            form.setWindowTitle("stale");
            FloatingWindow()->ShowMonitor();
            QVERIFY(form.isVisible());
            QVERIFY(form.windowTitle().isEmpty());
            QCOMPARE(form.pos(), QPoint(120, 40));
            const QSize laidOut = form.size();
            QCOMPARE(laidOut.width(), text(form, "TransmittedText")->geometry().right() + 2);

            ShowTaskBarWindow = true;
            ShowCostsBeforeTime = true;
            SessionCost = 1.2345;
            SessionSeconds = 3725;
            AccountCost = 12.5;
            DailyCost = 3.25;
            ReceivedDelta = 3000;
            TransmittedDelta = 500;
            UpdateSessionMonitor();
            QCOMPARE(text(form, "TimerFloatingText")->text(),
                     "Cost " + FormatCurrency(1.2345) + "  Time 01:02:05");
            QCOMPARE(text(form, "AccountText")->text(), "Account " + FormatCurrency(12.5));
            QCOMPARE(text(form, "DailyText")->text(), "Daily " + FormatCurrency(3.25));
            QCOMPARE(text(form, "ReceivedText")->text(), QString("Rec 1.50K/S"));
            QCOMPARE(text(form, "TransmittedText")->text(), QString("Tran 0.25K/S"));
            QCOMPARE(form.size(), laidOut);

            // The same figures again: a window laid out anew with its samples
            // takes them back, and a changed order shows at once.
            form.ArrangeTaskBarWindow();
            ShowCostsBeforeTime = false;
            UpdateSessionMonitor();
            QCOMPARE(text(form, "TimerFloatingText")->text(),
                     "Time 01:02:05  Cost " + FormatCurrency(1.2345));
            QCOMPARE(text(form, "AccountText")->text(), "Account " + FormatCurrency(12.5));
            QCOMPARE(text(form, "TransmittedText")->text(), QString("Tran 0.25K/S"));

            if (qEnvironmentVariableIsSet("WENDREL_SCREENSHOTS"))
                QVERIFY(form.grab().save("/tmp/floating.png"));

            // A name the window does not know changes nothing.
            FloatingWindow()->SetMonitorText("Label1", "x");
            FloatingWindow()->HideMonitor();
            QVERIFY(form.isHidden());
        }
        QCOMPARE(FloatingWindow(), nullptr);
        CloseDatabase();
    }

    void dragSnapsToScreenEdges_data() {
        QTest::addColumn<QString>("edge");
        QTest::addColumn<int>("gap");
        QTest::addColumn<bool>("snaps");
        for (const char* edge : {"left", "top", "right", "bottom"}) {
            QTest::addRow("%s edge 19 px away snaps", edge) << QString(edge) << 19 << true;
            QTest::addRow("%s edge 20 px away stays", edge) << QString(edge) << 20 << false;
        }
        QTest::newRow("left edge past the screen") << QString("left") << -50 << true;
        QTest::newRow("bottom-right past the corner") << QString("corner") << -40 << true;
    }
    // The outline follows the drag and snaps; the window moves only when the
    // button is let go, and its new place is kept in the settings.
    void dragSnapsToScreenEdges() {
        QFETCH(QString, edge);
        QFETCH(int, gap);
        QFETCH(bool, snaps);
        TTaskBarWindowForm form;
        form.ShowMonitor();
        const QPoint start = form.pos();
        const QSize size = form.size();
        const QRect screen = screenRect();

        // Where the dragged edge is `gap` pixels inside the screen edge, and
        // where the window ends up.
        QPoint target = start, expected = start;
        if (edge == "left") {
            target.setX(screen.left() + gap);
            expected.setX(snaps ? screen.left() : target.x());
        } else if (edge == "top") {
            target.setY(screen.top() + gap);
            expected.setY(snaps ? screen.top() : target.y());
        } else if (edge == "right") {
            target.setX(screen.right() + 1 - gap - size.width());
            expected.setX(snaps ? screen.right() + 1 - size.width() : target.x());
        } else if (edge == "bottom") {
            target.setY(screen.bottom() + 1 - gap - size.height());
            expected.setY(snaps ? screen.bottom() + 1 - size.height() : target.y());
        } else {
            target = screen.bottomRight() + QPoint(1 - gap, 1 - gap) -
                     QPoint(size.width(), size.height());
            expected = screen.bottomRight() + QPoint(1, 1) - QPoint(size.width(), size.height());
        }

        QLabel* grip = text(form, "DailyText");
        const QPoint at(5, 5);
        sendMouse(grip, QEvent::MouseButtonPress, Qt::LeftButton, at);
        auto* outline = findOutline();
        QVERIFY(outline);
        QVERIFY(outline->isVisible());
        QCOMPARE(outline->geometry(), form.geometry());

        sendMouse(grip, QEvent::MouseMove, Qt::LeftButton, at + (target - start));
        QCOMPARE(form.pos(), start);
        QCOMPARE(outline->geometry(), QRect(expected, size));

        sendMouse(grip, QEvent::MouseButtonRelease, Qt::LeftButton, at + (target - start));
        QVERIFY(!outline->isVisible());
        QCOMPARE(form.pos(), expected);
        QCOMPARE(QPoint(TaskBarWindowX, TaskBarWindowY), expected);
    }

    // A window nearly as wide or as tall as the screen meets both tests of a
    // direction: the right and the bottom edges win.
    void nearlyScreenSizedWindowSnapsRightAndBottom() {
        const QRect screen(0, 0, 800, 600);
        QCOMPARE(TTaskBarWindowForm::SnappedPosition(QRect(5, 5, 790, 590), {0, 0}, screen),
                 QPoint(10, 10));
    }

    // A click without a move leaves the window where it is; other buttons
    // and a drag cut short by the window hiding move nothing.
    void onlyALeftButtonDragMovesTheWindow() {
        TTaskBarWindowForm form;
        form.ShowMonitor();
        QLabel* grip = text(form, "TimerFloatingText");
        TaskBarWindowX = TaskBarWindowY = -1;
        drag(grip, {0, 0});
        QCOMPARE(form.pos(), QPoint(100, 100));
        QCOMPARE(QPoint(TaskBarWindowX, TaskBarWindowY), QPoint(100, 100));

        TaskBarWindowX = TaskBarWindowY = -1;
        drag(grip, {150, 150}, Qt::RightButton);
        QCOMPARE(form.pos(), QPoint(100, 100));
        // A left release ending a right-button drag is no drag of ours.
        sendMouse(grip, QEvent::MouseButtonRelease, Qt::LeftButton, {155, 155});
        QCOMPARE(form.pos(), QPoint(100, 100));
        QCOMPARE(QPoint(TaskBarWindowX, TaskBarWindowY), QPoint(-1, -1));

        // A session that closes mid-drag: the next release moves nothing.
        sendMouse(grip, QEvent::MouseButtonPress, Qt::LeftButton, {5, 5});
        sendMouse(grip, QEvent::MouseMove, Qt::LeftButton, {155, 155});
        auto* outline = findOutline();
        QVERIFY(outline && outline->isVisible());
        form.HideMonitor();
        QVERIFY(!outline->isVisible());
        sendMouse(grip, QEvent::MouseButtonRelease, Qt::LeftButton, {155, 155});
        QCOMPARE(form.pos(), QPoint(100, 100));
        QCOMPARE(QPoint(TaskBarWindowX, TaskBarWindowY), QPoint(-1, -1));
    }

    // The dragged place holds at the next session and, once the settings are
    // saved, at the next start.
    void draggedPlaceOutlivesSessionAndRun() {
        TempHome home;
        QVERIFY(OpenDatabase());
        SetDefaultSettings();
        TaskBarWindowX = TaskBarWindowY = 100;
        {
            TTaskBarWindowForm form;
            form.ShowMonitor();
            drag(text(form, "AccountText"), {60, 30});
            QCOMPARE(form.pos(), QPoint(160, 130));
            form.HideMonitor();
            form.ShowMonitor();
            QCOMPARE(form.pos(), QPoint(160, 130));
        }
        WriteSettingsToDatabase();
        TaskBarWindowX = TaskBarWindowY = 0;
        ReadSettingsFromDatabase();
        TTaskBarWindowForm next;
        next.ShowMonitor();
        QCOMPARE(next.pos(), QPoint(160, 130));
        CloseDatabase();
    }

    // The banner stands in a strip down the menu's left edge while the menu
    // is open, and the menu is as before once it has closed.
    void bannerStandsDownTheMenusLeftEdge() {
        TPopupMenuForm banner;
        QCOMPARE(PopupMenuForm, &banner);
        banner.show();
        QCOMPARE(banner.size(), QSize(27, 182));
        banner.hide();

        QMenu menu; // as the tray's
        for (const char* item :
             {"Account Details", "User Log In", "User Log Out", "", "Automatic Online Detection",
              "Open Session.", "Close Session", "", "Settings", "", "Exit"}) {
            if (*item)
                menu.addAction(item);
            else
                menu.addSeparator();
        }
        QAction* first = menu.actions().first();
        const int itemLeft = menu.actionGeometry(first).left();
        const int plainWidth = menu.sizeHint().width();

        for (bool closeByHand : {false, true}) {
            banner.ShowBeside(&menu);
            menu.popup(QPoint(300, 200));
            QVERIFY(QTest::qWaitForWindowExposed(&menu));
            QCOMPARE(banner.parentWidget(), &menu);
            QVERIFY(banner.isVisible());
            QCOMPARE(banner.geometry(), QRect(0, 0, 27, menu.height()));
            QCOMPARE(menu.actionGeometry(first).left(), itemLeft + 27);
            QCOMPARE(menu.width(), plainWidth + 27);

            // The strip shows the banner's picture, not the menu's face.
            const QImage shot = menu.grab().toImage();
            const QColor strip = shot.pixelColor(12, shot.height() / 2);
            QVERIFY2(strip.blue() > strip.red() + 40, qPrintable(strip.name()));
            if (qEnvironmentVariableIsSet("WENDREL_SCREENSHOTS"))
                QVERIFY(shot.save("/tmp/traybanner.png"));

            if (closeByHand)
                banner.CloseBanner();
            menu.hide();
            QCOMPARE(banner.Menu(), nullptr);
            QCOMPARE(banner.parentWidget(), nullptr);
            QVERIFY(banner.isHidden());
            QCOMPARE(menu.actionGeometry(first).left(), itemLeft);
            QCOMPARE(menu.sizeHint().width(), plainWidth);
        }
    }
};

WENDREL_TEST_MAIN(TestTaskBarWindow)
#include "tst_taskbarwindow.moc"
