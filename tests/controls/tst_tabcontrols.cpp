/*
 * Tests the tab controls: the TTabStrings list behind a TCustomTabExControl, the style setters,
 * hot tracking and painting, and a TPageExControl whose TTabExSheet pages can be reordered,
 * stepped through, floated into a TFloatingForm and docked again. Mouse and leave events are built
 * by hand and sent straight to the widgets, so no real pointer is needed. Painting is checked by
 * grabbing the widget and counting exact pixel colours, with an unantialiased font so glyph pixels
 * match the pen colour exactly. The Pages helper holds a form, one page control on it and the
 * sheets, each named by its caption, so page and tab order read as strings. Exceptions are caught
 * by errorOf and compared by message.
 */
#include "ProgramWarnings.h"
#include "controls/TabControls.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Prefix that each EListError message from TTabStrings carries, followed by the method name, as
// the tabListOperations rows show; it must match the control's text character for character.
const QString kAccessError = QStringLiteral("Tab control access error\r\nViolation occured in ");

// Builds a mouse event with its global position mapped from pos and delivers it at once; button is
// the one that changed, and buttons are those held after the event.
void sendMouse(QWidget* w, QEvent::Type type, const QPoint& pos,
               Qt::MouseButton button = Qt::NoButton, Qt::MouseButtons buttons = Qt::NoButton) {
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}
// A move with the given buttons held; pass Qt::LeftButton to drag.
void moveTo(QWidget* w, const QPoint& pos, Qt::MouseButtons held = Qt::NoButton) {
    sendMouse(w, QEvent::MouseMove, pos, Qt::NoButton, held);
}
void press(QWidget* w, const QPoint& pos) {
    sendMouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
}
// The release reports no button held afterwards.
void release(QWidget* w, const QPoint& pos) {
    sendMouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}
void leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}

// A fixed family and pixel size with no antialiasing give text whose pixels are exactly the pen
// colour, so countColor and inkBox can match them by equality.
QFont testFont(int pixels) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// Counts the pixels in area, clipped to the image, whose RGB equals color; comparing rgb() ignores
// alpha, and an area wholly outside the image gives 0.
int countColor(const QImage& img, const QRect& area, const QColor& color) {
    int n = 0;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixelColor(x, y).rgb() == color.rgb())
                ++n;
    return n;
}

// Returns the smallest rectangle that holds each pixel of ink in area, or an empty QRect if there
// is none; uniting 1 by 1 rectangles grows it pixel by pixel.
QRect inkBox(const QImage& img, const QRect& area, const QColor& ink) {
    QRect box;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixelColor(x, y).rgb() == ink.rgb())
                box |= QRect(x, y, 1, 1);
    return box;
}

// Runs f and returns the Message of an exception of type E, or an empty string if nothing is
// thrown; exceptions of other types pass through.
template <class E, class F> QString errorOf(F f) {
    try {
        f();
    } catch (const E& e) {
        return e.Message();
    }
    return {};
}

// A page control on a form with sheets named by their captions.
struct Pages {
    // Parent of the control, 400 by 300, so the control goes away with the Pages.
    QWidget form;
    TPageExControl* control;
    QList<TTabExSheet*> sheets;

    // tabsVisible applies to each sheet made here.
    explicit Pages(const QStringList& captions, bool tabsVisible = true) {
        form.resize(400, 300);
        control = new TPageExControl(&form);
        control->setGeometry(0, 0, 400, 300);
        for (const QString& caption : captions)
            add(caption, tabsVisible);
    }
    // The sheet joins the control last; its object name is the caption, so order() can spell the
    // page order.
    TTabExSheet* add(const QString& caption, bool tabVisible = true) {
        auto* sheet = new TTabExSheet;
        sheet->SetCaption(caption);
        sheet->setObjectName(caption);
        sheet->SetTabVisible(tabVisible);
        sheet->SetPageControl(control);
        sheets << sheet;
        return sheet;
    }
    // Joins the object names of the pages in page order, such as ABC.
    QString order() const {
        QString s;
        for (int i = 0; i < control->GetPageCount(); ++i)
            s += control->GetPage(i)->objectName();
        return s;
    }
    // Joins the tab texts; a sheet without a visible tab has no entry, so this can be shorter than
    // order().
    QString tabOrder() const {
        QString s;
        for (int i = 0; i < control->Tabs().Count(); ++i)
            s += control->Tabs().Get(i);
        return s;
    }
    // Centre of a tab by tab index, which skips hidden tabs, not by sheet.
    QPoint tabCentre(int tab) const { return control->TabRect(tab).center(); }
};

} // namespace

class TestTabControls : public QObject {
    Q_OBJECT
private slots:
    void tabListOperations_data();
    void tabListOperations();
    void styleRules();
    void hotTrackingAndHints();
    void paintsSelectedInactiveAndHotTabs();
    void drawTabHandlerReplacesDrawing();
    void rotatedText_data();
    void rotatedText();
    void captionDropsBlanksAndUnderlinesAccelerator();

    void activePageWithoutTabs();
    void keyboardSteps();
    void pageIndexBounds_data();
    void pageIndexBounds();
    void tabShifting_data();
    void tabShifting();
    void tabShiftNeedsPressOnActiveTab();
    void imageIndexWaitsForTab();
    void focusFollowsActivePage();

    void floatAndDock_data();
    void floatAndDock();
    void floatingNonActiveSheetKeepsActivePage();
    void floatedSheetKeepsItsControls();
    void gripStripAndClientArea();
    void dragByGrip_data();
    void dragByGrip();
    void floatOnTop();
};

// --- tab list ---------------------------------------------------------------

void TestTabControls::tabListOperations_data() {
    // ops is a list of commands separated by semicolons, run in order on tabs A, B and C with B
    // selected; texts is the tab texts joined, selected is the tab index afterwards, and error is
    // the method name the exception must name, or empty.
    QTest::addColumn<QString>("ops");
    QTest::addColumn<QString>("texts");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("error");

    // Start: tabs A, B, C with B selected.
    QTest::newRow("insert before selection") << "insert 0 X"
                                             << "XABC" << 2 << "";
    // Inserting after the selected index leaves the selection where it is; inserting before it
    // moves it along, so 1 became 2 in the row above.
    QTest::newRow("insert after selection") << "insert 2 X"
                                            << "ABXC" << 1 << "";
    // An index past the end appends rather than throwing.
    QTest::newRow("insert past end appends") << "insert 9 X"
                                             << "ABCX" << 1 << "";
    QTest::newRow("insert negative") << "insert -1 X"
                                     << "ABC" << 1 << "TTabStrings.Insert";
    // After clear nothing is selected, and the first tab inserted into the empty list becomes
    // selected, index 0.
    QTest::newRow("first tab is selected") << "clear;insert 0 X"
                                           << "X" << 0 << "";
    QTest::newRow("delete before selection") << "delete 0"
                                             << "BC" << 0 << "";
    // Deleting the selected tab leaves no selection, -1, rather than selecting a neighbour.
    QTest::newRow("delete selection") << "delete 1"
                                      << "AC" << -1 << "";
    QTest::newRow("delete out of range") << "delete 3"
                                         << "ABC" << 1 << "TTabStrings.Delete";
    // The selection follows the moved tab: B goes from 1 to 2, and the selected index becomes 2.
    QTest::newRow("move selected tab") << "move 1 2"
                                       << "ACB" << 2 << "";
    // Moving A from 0 to 2 shifts B down to 0, and the selection follows B.
    QTest::newRow("move other tab") << "move 0 2"
                                    << "BCA" << 0 << "";
    QTest::newRow("move with none selected") << "select -1;move 0 2"
                                             << "BCA" << -1 << "";
    // An out-of-range source is reported as Get and a negative target as Insert, not as Move; the
    // list stays as it was in both cases.
    QTest::newRow("move from out of range") << "move 3 0"
                                            << "ABC" << 1 << "TTabStrings.Get";
    QTest::newRow("move to negative") << "move 0 -1"
                                      << "ABC" << 1 << "TTabStrings.Insert";
    QTest::newRow("get out of range") << "get 3"
                                      << "ABC" << 1 << "TTabStrings.Get";
    QTest::newRow("get object negative") << "getobject -1"
                                         << "ABC" << 1 << "TTabStrings.GetObject";
    QTest::newRow("put") << "put 2 Z"
                         << "ABZ" << 1 << "";
    QTest::newRow("put out of range") << "put 3 Z"
                                      << "ABC" << 1 << "TTabStrings.Put";
    QTest::newRow("put object out of range") << "putobject 5"
                                             << "ABC" << 1 << "TTabStrings.PutObject";
    QTest::newRow("select") << "select 2"
                            << "ABC" << 2 << "";
    QTest::newRow("select none") << "select -1"
                                 << "ABC" << -1 << "";
    // An out-of-range selection is ignored without error, while -1 clears it.
    QTest::newRow("select out of range ignored") << "select 3"
                                                 << "ABC" << 1 << "";
    QTest::newRow("clear") << "clear"
                           << "" << -1 << "";
}

void TestTabControls::tabListOperations() {
    QFETCH(QString, ops);
    QFETCH(QString, texts);
    QFETCH(int, selected);
    QFETCH(QString, error);

    TCustomTabExControl control;
    TTabStrings& tabs = control.Tabs();
    QObject a, b, c;
    a.setObjectName("A");
    b.setObjectName("B");
    c.setObjectName("C");
    tabs.InsertObject(0, "A", &a);
    tabs.InsertObject(1, "B", &b);
    tabs.InsertObject(2, "C", &c);
    control.SetTabIndex(1);

    // Commands run until one throws; the rest are skipped, and the state at that point is what
    // gets compared.
    const QString message = errorOf<EListError>([&] {
        for (const QString& op : ops.split(';')) {
            const QStringList w = op.split(' ');
            if (w[0] == "insert")
                tabs.Insert(w[1].toInt(), w[2]);
            else if (w[0] == "delete")
                tabs.Delete(w[1].toInt());
            else if (w[0] == "move")
                tabs.Move(w[1].toInt(), w[2].toInt());
            else if (w[0] == "get")
                tabs.Get(w[1].toInt());
            else if (w[0] == "getobject")
                tabs.GetObject(w[1].toInt());
            else if (w[0] == "put")
                tabs.Put(w[1].toInt(), w[2]);
            else if (w[0] == "putobject")
                tabs.PutObject(w[1].toInt(), nullptr);
            else if (w[0] == "select")
                control.SetTabIndex(w[1].toInt());
            else if (w[0] == "clear")
                tabs.Clear();
        }
    });
    // An empty error means no exception; otherwise the whole message is the prefix plus the method
    // name.
    QCOMPARE(message, error.isEmpty() ? QString() : kAccessError + error);

    QString got;
    for (int i = 0; i < tabs.Count(); ++i) {
        got += tabs.Get(i);
        // Item data travels with its tab (a new text keeps the old data).
        if (QObject* data = tabs.GetObject(i); data && !ops.startsWith("put "))
            QCOMPARE(data->objectName(), tabs.Get(i));
    }
    QCOMPARE(got, texts);
    QCOMPARE(control.GetTabIndex(), selected);
}

void TestTabControls::styleRules() {
    TPageExControl control;
    control.Tabs().Add("Tab");
    control.SetTabPosition(tpBottomRight);
    control.SetVerticalTabs(true);

    // Turning buttons on forces the tabs back to the top and to horizontal, the only layout
    // buttons allow.
    control.SetButtonStyle(true);
    QCOMPARE(control.TabPosition(), tpTopLeft);
    QCOMPARE(control.VerticalTabs(), false);
    const QString buttons = QStringLiteral("Buttons are only supported when aligned along the top");
    // Even the present value is refused while tabs are buttons.
    QCOMPARE(errorOf<EInvalidOperation>([&] { control.SetTabPosition(tpTopLeft); }), buttons);
    QCOMPARE(errorOf<EInvalidOperation>([&] { control.SetVerticalTabs(true); }), buttons);
    QCOMPARE(control.VerticalTabs(), false);

    // Width taken from the text while no tab width is set, kept to compare after the width goes
    // back to 0.
    const int textWidth = control.TabRect(0).width();
    // RecreateCount counts rebuilds: going from 0 to a fixed width rebuilds once, changing one
    // fixed width to another does not, and going back to 0 rebuilds again.
    const int rebuilt = control.RecreateCount();
    control.SetTabWidth(60);
    QCOMPARE(control.RecreateCount(), rebuilt + 1);
    QCOMPARE(control.TabRect(0).width(), 60);
    control.SetTabWidth(80);
    QCOMPARE(control.RecreateCount(), rebuilt + 1);
    QCOMPARE(control.TabRect(0).width(), 80);
    control.SetTabWidth(0);
    QCOMPARE(control.RecreateCount(), rebuilt + 2);
    QCOMPARE(control.TabRect(0).width(), textWidth);
    control.SetTabHeight(30);
    QCOMPARE(control.TabRect(0).height(), 30);

    // Negative sizes throw and keep the values already set, width 0 and height 30.
    const QString range = QStringLiteral("TPageExControl property out of range");
    QCOMPARE(errorOf<EInvalidOperation>([&] { control.SetTabWidth(-1); }), range);
    QCOMPARE(errorOf<EInvalidOperation>([&] { control.SetTabHeight(-1); }), range);
    QCOMPARE(control.TabWidth(), 0);
    QCOMPARE(control.TabHeight(), 30);

    // ScrollOpposite needs MultiLine, so setting it turns MultiLine on, and turning MultiLine off
    // clears it.
    control.SetScrollOpposite(true);
    QVERIFY(control.MultiLine());
    control.SetMultiLine(false);
    QVERIFY(!control.ScrollOpposite());
}

void TestTabControls::hotTrackingAndHints() {
    Pages p({"A", "B", "C"});
    TPageExControl* pc = p.control;
    pc->SetButtonStyle(true); // buttons leave gaps between tabs
    // Hints are shown trimmed; off any tab the control shows the active page's hint, also trimmed,
    // and over a tab without a hint it shows nothing.
    p.sheets[0]->SetTabHint("  first ");
    p.sheets[1]->SetTabHint("second");
    p.sheets[0]->setToolTip(" page hint ");
    pc->SetHotTrack(true);
    QList<int> tracked;
    pc->OnTabTrack = [&](QObject* sender, int tab) {
        QCOMPARE(sender, pc);
        tracked << tab;
    };

    // Sweeps x one pixel at a time along the tabs' centre line from tab 0 to tab 2; hints records
    // each change of tooltip, and OnTabTrack reports each change of hot tab, -1 in the gaps.
    const int y = pc->TabRect(0).center().y();
    QStringList hints;
    for (int x = pc->TabRect(0).center().x(); x <= pc->TabRect(2).center().x(); ++x) {
        moveTo(pc, QPoint(x, y));
        if (hints.isEmpty() || hints.last() != pc->toolTip())
            hints << pc->toolTip();
    }
    QCOMPARE(tracked, (QList<int>{0, -1, 1, -1, 2}));
    QCOMPARE(hints, (QStringList{"first", "page hint", "second", "page hint", ""}));
    QCOMPARE(pc->HotTab(), 2);

    // Leaving clears the hot tab without another OnTabTrack call, so there are still five calls.
    leave(pc);
    QCOMPARE(pc->HotTab(), -1);
    QCOMPARE(tracked.size(), 5);
}

void TestTabControls::paintsSelectedInactiveAndHotTabs() {
    TCustomTabExControl c;
    c.resize(300, 100);
    c.setFont(testFont(14));
    // The same font for active and inactive tabs, so colour is their only difference.
    c.SetTabInactiveFont(testFont(14));
    QPalette pal = c.palette();
    pal.setColor(QPalette::Window, QColor(0, 128, 0));
    pal.setColor(QPalette::WindowText, Qt::black);
    pal.setColor(QPalette::Highlight, Qt::red);
    c.setPalette(pal);
    c.SetTabInactiveColor(Qt::blue);
    c.SetTabInactiveFontColor(Qt::yellow);
    c.Tabs().Add("One");
    c.Tabs().Add("Two");
    QCOMPARE(c.GetTabIndex(), 0);

    // Inset by 2 to keep clear of the tab borders.
    const QRect one = c.TabRect(0).adjusted(2, 2, -2, -2);
    const QRect two = c.TabRect(1).adjusted(2, 2, -2, -2);
    QImage img = c.grab().toImage();
    // Near the right edge of each tab, away from the text: the selected tab has the window colour,
    // green, and the inactive tab has the inactive colour, blue.
    QCOMPARE(img.pixelColor(one.right() - 1, one.center().y()), QColor(0, 128, 0));
    QCOMPARE(img.pixelColor(two.right() - 1, two.center().y()), QColor(Qt::blue));
    // The selected tab's text is in WindowText black, the inactive tab's in the inactive font
    // colour, yellow.
    QVERIFY(countColor(img, one, Qt::black) > 0);
    QCOMPARE(countColor(img, one, Qt::yellow), 0);
    QVERIFY(countColor(img, two, Qt::yellow) > 0);

    // Hot tracking shows the tab under the mouse in the highlight colour.
    c.SetHotTrack(true);
    moveTo(&c, two.center());
    img = c.grab().toImage();
    // The hot tab's text turns red, the highlight colour, with no yellow left, and the selected
    // tab stays as it was.
    QVERIFY(countColor(img, two, Qt::red) > 0);
    QCOMPARE(countColor(img, two, Qt::yellow), 0);
    QCOMPARE(countColor(img, one, Qt::red), 0);
    leave(&c);
    img = c.grab().toImage();
    QCOMPARE(countColor(img, two, Qt::red), 0);
    QVERIFY(countColor(img, two, Qt::yellow) > 0);
}

void TestTabControls::drawTabHandlerReplacesDrawing() {
    TCustomTabExControl c;
    c.resize(300, 100);
    c.Tabs().Add(" One");
    c.Tabs().Add("Two");
    QStringList calls;
    // The handler paints each tab magenta on the control's canvas and records caption and index;
    // the caption arrives as stored, leading blank included.
    c.OnDrawTab = [&](TCustomTabExControl* control, const QString& caption, int index,
                      const QRect& rect) {
        calls << QString("%1:%2").arg(caption).arg(index);
        control->Canvas()->fillRect(rect, Qt::magenta);
    };
    const QImage img = c.grab().toImage();
    // Sorted, because the order in which tabs are drawn is not what is tested.
    calls.sort();
    QCOMPARE(calls, (QStringList{" One:0", "Two:1"}));
    // Each pixel inside this inset must be magenta, so none of the default drawing is left.
    const QRect two = c.TabRect(1).adjusted(2, 3, -2, -1);
    QCOMPARE(countColor(img, two, Qt::magenta), two.width() * two.height());
}

void TestTabControls::rotatedText_data() {
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<TTabExPosition>("position");
    QTest::addColumn<TTextRotation>("rotation");
    QTest::newRow("horizontal") << false << tpTopLeft << trHorizontal;
    // Vertical tabs on the left read upwards, and on the right downwards.
    QTest::newRow("90 degrees, tabs on the left") << true << tpTopLeft << trVertical;
    QTest::newRow("270 degrees, tabs on the right") << true << tpBottomRight << trVertical;
}

void TestTabControls::rotatedText() {
    QFETCH(bool, vertical);
    QFETCH(TTabExPosition, position);
    QFETCH(TTextRotation, rotation);

    TCustomTabExControl c;
    c.resize(300, 300);
    c.setFont(testFont(20));
    QPalette pal = c.palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    c.setPalette(pal);
    c.SetVerticalTabs(vertical);
    c.SetTabPosition(position);
    c.SetTextRotation(rotation);
    // A tall letter first, then dots that sit on the baseline.
    c.Tabs().Add("H.....");

    const QRect tab = c.TabRect(0);
    // The ink box is measured 2 pixels inside the tab frame.
    const QRect ink = inkBox(c.grab().toImage(), tab.adjusted(2, 2, -2, -2), Qt::black);
    QVERIFY(!ink.isEmpty());
    if (!vertical) {
        // Horizontal text is wider than it is tall.
        QVERIFY(ink.width() > ink.height());
        return;
    }
    QVERIFY(ink.height() > ink.width());
    QVERIFY(tab.contains(ink));
    const QImage img = c.grab().toImage();
    // A quarter of the ink height marks off each end; the dots sit at one end and the H at the
    // other, so the H end holds more black pixels.
    const int quarter = ink.height() / 4;
    if (position == tpTopLeft) {
        // Reads upwards: the dots are at the top, on the baseline at the right.
        const QRect top(ink.left(), ink.top(), ink.width(), quarter);
        QVERIFY(inkBox(img, top, Qt::black).left() > ink.center().x());
        QVERIFY(countColor(img, QRect(ink.left(), ink.bottom() - quarter, ink.width(), quarter),
                           Qt::black) > countColor(img, top, Qt::black));
    } else {
        // Reads downwards: the dots are at the bottom, on the baseline at the left.
        const QRect bottom(ink.left(), ink.bottom() - quarter + 1, ink.width(), quarter);
        QVERIFY(inkBox(img, bottom, Qt::black).right() < ink.center().x());
        QVERIFY(countColor(img, QRect(ink.left(), ink.top(), ink.width(), quarter), Qt::black) >
                countColor(img, bottom, Qt::black));
    }
}

void TestTabControls::captionDropsBlanksAndUnderlinesAccelerator() {
    auto render = [](const QString& caption, QRect* ink) {
        TCustomTabExControl c;
        c.resize(200, 60);
        c.setFont(testFont(16));
        // A fixed tab width keeps the tab rectangle the same for both captions, so their pixels
        // can be compared.
        c.SetTabWidth(100);
        QPalette pal = c.palette();
        pal.setColor(QPalette::Window, Qt::white);
        pal.setColor(QPalette::WindowText, Qt::black);
        c.setPalette(pal);
        c.Tabs().Add(caption);
        const QImage img = c.grab().toImage();
        *ink = inkBox(img, c.TabRect(0).adjusted(2, 2, -2, -2), Qt::black);
        return img;
    };
    QRect marked, plain;
    const QImage a = render(" &Ab", &marked);
    const QImage b = render("Ab", &plain);
    QCOMPARE(marked.left(), plain.left()); // no blank, no '&' drawn
    QCOMPARE(marked.top(), plain.top());
    QVERIFY(marked.bottom() > plain.bottom()); // the underline
    // Inside the plain caption's ink box the two images match; the marked caption adds only the
    // underline below it.
    QCOMPARE(a.copy(plain), b.copy(plain));
}

// --- page control -----------------------------------------------------------

void TestTabControls::activePageWithoutTabs() {
    // All three sheets are made without tabs, and two captions carry accelerators.
    Pages p({"&General", "Sounds", "&Extra"}, false);
    // A focusable widget outside the pages to send keys from.
    auto* edit = new QLineEdit(&p.form);
    edit->move(0, 280);
    p.form.show();
    TPageExControl* pc = p.control;
    int changing = 0, changed = 0;
    pc->OnChanging = [&](QObject*, bool&) { ++changing; };
    pc->OnChange = [&](QObject*) { ++changed; };
    // With no visible tab, nothing is active at first and the tab list is empty.
    QCOMPARE(pc->ActivePage(), nullptr);
    QCOMPARE(pc->Tabs().Count(), 0);

    pc->SetActivePage(p.sheets[1]);
    QCOMPARE(pc->ActivePage(), p.sheets[1]);
    QVERIFY(p.sheets[1]->isVisible());
    // An active page without a tab leaves the tab index at -1.
    QCOMPARE(pc->GetTabIndex(), -1);
    // The active sheet fills the display rect.
    QCOMPARE(p.sheets[1]->geometry(), pc->GetDisplayRect());
    pc->SetActivePage(p.sheets[0]);
    QVERIFY(p.sheets[0]->isVisible());
    QVERIFY(!p.sheets[1]->isVisible());

    // Ctrl+Tab finds no sheet with a tab.
    QTest::keyClick(edit, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(pc->ActivePage(), p.sheets[0]);

    // The accelerators reach tab-less sheets.
    QTest::keyClick(edit, Qt::Key_E, Qt::AltModifier);
    QCOMPARE(pc->ActivePage(), p.sheets[2]);
    QCOMPARE(pc->GetTabIndex(), -1);

    // A sheet of another control is ignored.
    TPageExControl other;
    auto* foreign = new TTabExSheet(&other);
    // A sheet of another control is refused, and neither handler has run after any of the
    // activations above, the accelerator one included.
    pc->SetActivePage(foreign);
    QCOMPARE(pc->ActivePage(), p.sheets[2]);
    QCOMPARE(changing + changed, 0);

    // The active sheet leaves: nothing is active and nothing shows.
    p.sheets[2]->SetPageControl(nullptr);
    QCOMPARE(pc->ActivePage(), nullptr);
    QCOMPARE(pc->GetTabIndex(), -1);
    QVERIFY(!p.sheets[0]->isVisible() && !p.sheets[1]->isVisible());
    // The sheet no longer belongs to the control, so the test deletes it.
    delete p.sheets[2];
}

void TestTabControls::keyboardSteps() {
    Pages p({"A", "B", "C"});
    // A fourth sheet without a tab, which Ctrl+Tab must pass over.
    p.add("Hidden", false);
    auto* edit = new QLineEdit(p.sheets[0]);
    p.form.show();
    TPageExControl* pc = p.control;
    QCOMPARE(pc->ActivePage(), p.sheets[0]); // the first tab is selected
    int changed = 0;
    bool allow = true;
    pc->OnChange = [&](QObject*) { ++changed; };
    // allow is handed back through the bool reference; false vetoes the change.
    pc->OnChanging = [&](QObject*, bool& a) { a = allow; };

    // Sent to an edit on a page, Ctrl+Tab still reaches the control.
    QTest::keyClick(edit, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(pc->ActivePage(), p.sheets[1]);
    QCOMPARE(pc->GetTabIndex(), 1);
    // From B the steps go to C, then past Hidden back round to A.
    QTest::keyClick(pc, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(pc, Qt::Key_Tab, Qt::ControlModifier); // skips the tab-less sheet
    QCOMPARE(pc->ActivePage(), p.sheets[0]);
    // Ctrl+Shift+Tab steps back from A round to C; four changes so far: A to B, B to C, C to A, A
    // to C.
    QTest::keyClick(pc, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(pc->ActivePage(), p.sheets[2]);
    QCOMPARE(changed, 4);

    allow = false;
    // With the veto, C stays active and OnChange does not run.
    QTest::keyClick(pc, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(pc->ActivePage(), p.sheets[2]);
    QCOMPARE(changed, 4);

    // A single sheet with a tab, already active: nothing to step to.
    allow = true;
    Pages one({"Only"});
    one.form.show();
    QTest::keyClick(one.control, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(one.control->ActivePage(), one.sheets[0]);
}

void TestTabControls::pageIndexBounds_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("error");
    // Moving A to index 4 puts it last, BCDEA; the valid range is 0 to 4 for five pages, counting
    // D although its tab is hidden.
    QTest::newRow("last position") << 4 << "BCDEA"
                                   << "";
    QTest::newRow("first position") << 0 << "ABCDE"
                                    << "";
    // Out-of-range indexes throw with a message that names the range, and the order stays as it
    // was.
    QTest::newRow("one past the last")
        << 5 << "ABCDE"
        << "5 is an invalid PageIndex value.  PageIndex must be between 0 and 4";
    QTest::newRow("negative")
        << -1 << "ABCDE"
        << "-1 is an invalid PageIndex value.  PageIndex must be between 0 and 4";
}

void TestTabControls::pageIndexBounds() {
    QFETCH(int, index);
    QFETCH(QString, order);
    QFETCH(QString, error);
    Pages p({"A", "B", "C", "D", "E"});
    // D has no tab, so the tab order is the page order without D.
    p.sheets[3]->SetTabVisible(false);
    QCOMPARE(errorOf<EListError>([&] { p.sheets[0]->SetPageIndex(index); }), error);
    QCOMPARE(p.order(), order);
    // The tabs follow the pages; the active sheet keeps its selected tab.
    QCOMPARE(p.tabOrder(), QString(order).remove('D'));
    QCOMPARE(p.control->GetTabIndex(), p.sheets[0]->TabIndex());
}

void TestTabControls::tabShifting_data() {
    QTest::addColumn<bool>("firstTabHidden");
    QTest::addColumn<int>("pressTab");   // -1: on the pages
    QTest::addColumn<int>("releaseTab"); // -1: off the tabs
    QTest::addColumn<QString>("order");
    QTest::addColumn<int>("shifts");
    // Pressing active A and releasing over C moves A to C's place, BCAD; pressing B, which is not
    // active, first activates it and then moves it over D, ACDB.
    QTest::newRow("active tab onto another") << false << 0 << 2 << "BCAD" << 1;
    QTest::newRow("pressed tab becomes active and moves") << false << 1 << 3 << "ACDB" << 1;
    QTest::newRow("released on its own tab") << false << 0 << 0 << "ABCD" << 0;
    QTest::newRow("released off the tabs") << false << 0 << -1 << "ABCD" << 0;
    QTest::newRow("pressed on the pages") << false << -1 << 2 << "ABCD" << 0;
    // With A's tab hidden, tab 0 is B and tab 2 is D, so B moves after D: ACDB.
    QTest::newRow("with a hidden tab") << true << 0 << 2 << "ACDB" << 1;
}

void TestTabControls::tabShifting() {
    QFETCH(bool, firstTabHidden);
    QFETCH(int, pressTab);
    QFETCH(int, releaseTab);
    QFETCH(QString, order);
    QFETCH(int, shifts);

    Pages p({});
    for (const QString c : {"A", "B", "C", "D"})
        p.add(c, !(firstTabHidden && c == "A"));
    TPageExControl* pc = p.control;
    pc->SetAllowTabShifting(true);
    int shifted = 0;
    pc->OnTabShift = [&](QObject* sender) {
        QCOMPARE(sender, pc);
        ++shifted;
    };
    // The centre of the display rect stands for a press or release on the pages, off the tabs.
    const QPoint body = pc->GetDisplayRect().center();
    const QPoint from = pressTab < 0 ? body : p.tabCentre(pressTab);
    const QPoint to = releaseTab < 0 ? body : p.tabCentre(releaseTab);
    moveTo(pc, from);
    press(pc, from);
    moveTo(pc, to, Qt::LeftButton);
    // During the drag the cursor shows a move over another tab and a forbidden sign off the tabs.
    if (releaseTab >= 0 && releaseTab != pressTab && pressTab >= 0)
        QCOMPARE(pc->cursor().shape(), Qt::DragMoveCursor);
    if (releaseTab < 0 && pressTab >= 0)
        QCOMPARE(pc->cursor().shape(), Qt::ForbiddenCursor);
    release(pc, to);

    QCOMPARE(p.order(), order);
    QCOMPARE(shifted, shifts);
    // After the release the cursor is the arrow again, and the selected tab still matches the
    // active page.
    QCOMPARE(pc->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(pc->GetTabIndex(), pc->ActivePage()->TabIndex());
}

void TestTabControls::tabShiftNeedsPressOnActiveTab() {
    Pages p({"A", "B", "C"});
    TPageExControl* pc = p.control;
    pc->SetAllowTabShifting(true);
    // A is active, so the first drag from its tab onto C moves it last.
    moveTo(pc, p.tabCentre(0));
    press(pc, p.tabCentre(0));
    moveTo(pc, p.tabCentre(2), Qt::LeftButton);
    release(pc, p.tabCentre(2));
    QCOMPARE(p.order(), QString("BCA"));
    // A later drag that starts on the pages shifts nothing.
    moveTo(pc, pc->GetDisplayRect().center());
    press(pc, pc->GetDisplayRect().center());
    moveTo(pc, p.tabCentre(0), Qt::LeftButton);
    release(pc, p.tabCentre(0));
    QCOMPARE(p.order(), QString("BCA"));
}

void TestTabControls::imageIndexWaitsForTab() {
    TTabExSheet loose;
    QCOMPARE(loose.GetImageIndex(), -1); // no page control: the stored value, no error

    Pages p({"A"});
    // An 8 by 8 image list: index 0 green, index 1 red.
    TImageList images(8, 8);
    QPixmap green(8, 8), red(8, 8);
    green.fill(Qt::green);
    red.fill(Qt::red);
    images.Add(green);
    images.Add(red);
    p.control->SetImages(&images);
    TTabExSheet* b = p.add("B", false);
    // B has no tab yet; the index is kept and reported back, but nothing red is drawn.
    b->SetImageIndex(1);
    QCOMPARE(b->GetImageIndex(), 1);
    QCOMPARE(countColor(p.control->grab().toImage(), p.control->rect(), Qt::red), 0);

    b->SetTabVisible(true);
    QCOMPARE(b->GetImageIndex(), 1);
    const QImage img = p.control->grab().toImage();
    // Once B's tab shows, its whole red image, 8 by 8 or 64 pixels, is drawn in B's tab and none
    // of it in A's.
    QCOMPARE(countColor(img, p.control->TabRect(b->TabIndex()), Qt::red), 64);
    QCOMPARE(countColor(img, p.control->TabRect(0), Qt::red), 0);
}

void TestTabControls::focusFollowsActivePage() {
    Pages p({"A", "B"});
    auto* first = new QLineEdit(p.sheets[0]);
    auto* second = new QLineEdit(p.sheets[1]);
    p.form.show();
    first->setFocus();
    QCOMPARE(p.form.focusWidget(), first);
    // Activating B hides A's page and moves focus to B's edit.
    p.control->SetActivePage(p.sheets[1]);
    QCOMPARE(p.form.focusWidget(), second);
    QVERIFY(!p.sheets[0]->isVisible());
}

// --- floating sheets --------------------------------------------------------

void TestTabControls::floatAndDock_data() {
    // staticIndexes gives each sheet's static page index; orderAfterDock is the page order once A
    // comes back.
    QTest::addColumn<QList<int>>("staticIndexes");
    QTest::addColumn<QString>("orderAfterDock");
    QTest::newRow("static order") << QList<int>{0, 1, 2} << "ABC";
    // Static indexes 2, 0 and 1 for A, B and C sort them as B, C, A.
    QTest::newRow("static order differs") << QList<int>{2, 0, 1} << "BCA";
    // Equal indexes keep their order; the returning sheet comes last.
    QTest::newRow("no static order") << QList<int>{-1, -1, -1} << "BCA";
}

void TestTabControls::floatAndDock() {
    QFETCH(QList<int>, staticIndexes);
    QFETCH(QString, orderAfterDock);
    Pages p({"A", "B", "C"});
    p.form.show();
    TPageExControl* pc = p.control;
    QStringList events;
    // Control and sheet events go into one list so their order is checked; st shows as 0 on
    // floating and 1 on docking.
    pc->OnFloatChange = [&](QObject* s, TFloatState st) {
        QCOMPARE(s, pc);
        events << QString("control %1").arg(st);
    };
    for (int i = 0; i < 3; ++i) {
        p.sheets[i]->SetStaticPageIndex(staticIndexes[i]);
        p.sheets[i]->OnFloatChange = [&, i](QObject* s, TFloatState st) {
            QCOMPARE(s, p.sheets[i]);
            events << QString("sheet %1").arg(st);
        };
    }
    TTabExSheet* a = p.sheets[0];
    QCOMPARE(pc->ActivePage(), a);

    // Floating the active sheet activates the next one, B, whose tab is now 0, and the control's
    // handler runs before the sheet's.
    a->Float();
    QVERIFY(a->Floating());
    QCOMPARE(pc->ActivePage(), p.sheets[1]);
    QCOMPARE(pc->GetTabIndex(), 0);
    QCOMPARE(pc->FloatCount(), 1);
    QCOMPARE(p.order(), QString("BC"));
    QCOMPARE(events, (QStringList{"control 0", "sheet 0"}));
    // A QPointer, so the test can see the window being deleted.
    QPointer<TFloatingForm> window = a->FloatingForm();
    QVERIFY(window && window->isVisible());
    QCOMPARE(a->window(), window.data());
    QCOMPARE(window->Sheet(), a);

    // Closing the window docks the sheet, which becomes active again and takes its place by static
    // index.
    window->close();
    QVERIFY(!a->Floating());
    QCOMPARE(pc->ActivePage(), a);
    QCOMPARE(pc->GetTabIndex(), a->TabIndex());
    QCOMPARE(pc->FloatCount(), 0);
    QCOMPARE(p.order(), orderAfterDock);
    QCOMPARE(p.tabOrder(), orderAfterDock);
    QCOMPARE(events, (QStringList{"control 0", "sheet 0", "control 1", "sheet 1"}));
    // The deletion is deferred; sending the posted DeferredDelete events runs it now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window); // closing frees the window
    QCOMPARE(a->FloatingForm(), nullptr);
}

void TestTabControls::floatingNonActiveSheetKeepsActivePage() {
    Pages p({"A", "B", "C"});
    // C is not active, so floating it leaves A active; it is docked again before the test ends.
    p.sheets[2]->Float();
    QCOMPARE(p.control->ActivePage(), p.sheets[0]);
    QCOMPARE(p.control->GetTabIndex(), 0);
    p.sheets[2]->Dock();
}

void TestTabControls::floatedSheetKeepsItsControls() {
    Pages p({"A", "B", "C"});
    TTabExSheet* a = p.sheets[0];
    auto* layout = new QVBoxLayout(a);
    auto* edit = new QLineEdit("hello", a);
    auto* check = new QCheckBox("Check", a);
    layout->addWidget(edit);
    layout->addWidget(check);
    check->setChecked(true);
    p.form.show();

    // The sheet and its child widgets move into the floating form; the widgets stay the sheet's
    // children, so their state lasts through the float and the dock.
    a->Float();
    TFloatingForm* window = a->FloatingForm();
    QCOMPARE(edit->window(), window);
    QVERIFY(edit->isVisible());
    edit->setText("changed while floating");

    a->Dock(); // from code: the window is only hidden
    QCOMPARE(edit->parentWidget(), a);
    QCOMPARE(check->parentWidget(), a);
    QCOMPARE(edit->text(), QString("changed while floating"));
    QVERIFY(check->isChecked());
    QVERIFY(edit->isVisible());
    QCOMPARE(a->window(), &p.form);
    QVERIFY(!window->isVisible());

    a->Float(); // reuses the hidden window
    QCOMPARE(a->FloatingForm(), window);
    QCOMPARE(edit->window(), window);
    a->Dock();
}

void TestTabControls::gripStripAndClientArea() {
    Pages p({"A", "B"});
    TTabExSheet* a = p.sheets[0];
    // There is no grip until the sheet is made draggable.
    QCOMPARE(a->GetGripRect(), QRect());
    a->SetDragable(true);
    // The grip is a 7-pixel strip down the left, its handle is the top 20 pixels, and the client
    // area starts after the strip.
    QCOMPARE(a->GetGripRect(), QRect(0, 0, 7, a->height()));
    QCOMPARE(a->GetGripHandleRect(), QRect(0, 0, 7, 20));
    QCOMPARE(a->GetClientRect(), a->rect().adjusted(7, 0, 0, 0));

    const QColor light = a->palette().color(QPalette::Light);
    const QColor dot(0, 0, 0x80);
    QImage img = a->grab().toImage();
    // Sampled pixels of the handle: light and dot colours at fixed spots, light again at y 16
    // inside the 20-pixel handle, and the button colour at x 6.
    QCOMPARE(img.pixelColor(0, 0), light);
    QCOMPARE(img.pixelColor(1, 1), dot);
    QCOMPARE(img.pixelColor(3, 2), light);
    QCOMPARE(img.pixelColor(4, 3), dot);
    QCOMPARE(img.pixelColor(0, 16), light);
    QCOMPARE(img.pixelColor(6, 1), a->palette().color(QPalette::Button));

    // Aligned to the bottom, the strip is 7 pixels tall along the bottom edge, and the handle is
    // its leftmost 20 pixels.
    a->SetGripAlign(gaBottom);
    QCOMPARE(a->GetGripHandleRect(), QRect(0, a->height() - 7, 20, 7));
    QCOMPARE(a->GetClientRect(), a->rect().adjusted(0, 0, 0, -7));
    a->setEnabled(false);
    img = a->grab().toImage();
    // While the sheet is disabled, the dots are drawn grey.
    QCOMPARE(img.pixelColor(1, a->height() - 4), QColor(0x80, 0x80, 0x80));
}

void TestTabControls::dragByGrip_data() {
    QTest::addColumn<int>("pages");
    QTest::addColumn<QPoint>("pressAt");
    QTest::addColumn<QPoint>("moveBy");
    QTest::addColumn<bool>("floats");
    // The drag must pass a distance before the sheet floats: a move of 3 by 3 stays docked, while
    // a move of 4 on one axis floats it.
    QTest::newRow("moved 3 pixels") << 2 << QPoint(3, 10) << QPoint(3, 3) << false;
    QTest::newRow("moved 4 pixels") << 2 << QPoint(3, 10) << QPoint(0, 4) << true;
    QTest::newRow("far") << 2 << QPoint(3, 10) << QPoint(60, 40) << true;
    // A press at y 50 is on the strip but below the 20-pixel handle, so nothing floats.
    QTest::newRow("strip outside the handle") << 2 << QPoint(3, 50) << QPoint(60, 40) << false;
    // The only page of a control cannot float.
    QTest::newRow("last page") << 1 << QPoint(3, 10) << QPoint(60, 40) << false;
}

void TestTabControls::dragByGrip() {
    QFETCH(int, pages);
    QFETCH(QPoint, pressAt);
    QFETCH(QPoint, moveBy);
    QFETCH(bool, floats);
    Pages p(QStringList{"A", "B"}.mid(0, pages));
    p.form.show();
    TTabExSheet* a = p.sheets[0];
    a->SetDragable(true);
    const QPoint to = pressAt + moveBy;
    // The window must land so the pressed point stays under the cursor: the global release point
    // minus the press offset.
    const QPoint expectedPos = a->mapToGlobal(to) - pressAt;

    press(a, pressAt);
    // A first small move starts the drag, and the second reaches the target.
    moveTo(a, pressAt + QPoint(1, 1), Qt::LeftButton);
    moveTo(a, to, Qt::LeftButton);
    // Dragging is true while the button is still held, and only in the rows that float.
    QCOMPARE(a->Dragging(), floats);
    release(a, to);

    QCOMPARE(a->Floating(), floats);
    QVERIFY(!a->Dragging());
    if (floats) {
        QCOMPARE(a->FrameRect(), QRect(expectedPos, a->FloatingForm()->size()));
        QCOMPARE(a->FloatingForm()->pos(), expectedPos);
        a->Dock();
    } else {
        a->Float(); // nothing either when the control cannot lose its last page
        QCOMPARE(a->Floating(), pages > 1);
    }
}

void TestTabControls::floatOnTop() {
    QWidget mainForm;
    // Windows of float-on-top sheets are parented to the main form set here; it is cleared at the
    // end so later tests find none.
    TFloatingForm::SetMainForm(&mainForm);
    Pages p({"A", "B", "C"});
    p.sheets[0]->SetFloatOnTop(true);
    p.sheets[0]->Float();
    QCOMPARE(p.sheets[0]->FloatingForm()->parentWidget(), &mainForm);

    TTabExSheet* b = p.sheets[1];
    b->Float();
    // Without float-on-top the window has no parent; turning it on later reparents the open
    // window, which stays visible and stays a window.
    QCOMPARE(b->FloatingForm()->parentWidget(), nullptr);
    b->SetFloatOnTop(true);
    QCOMPARE(b->FloatingForm()->parentWidget(), &mainForm);
    QVERIFY(b->FloatingForm()->isVisible());
    QVERIFY(b->FloatingForm()->isWindow());

    p.sheets[0]->Dock();
    b->Dock();
    TFloatingForm::SetMainForm(nullptr);
}

WENDREL_TEST_MAIN(TestTabControls)
#include "tst_tabcontrols.moc"
