/*
 * Checks that buttons, windows and trees keep their design sizes at a small font and grow only
 * when a larger font's text needs more room. Each test sets a design size, calls one fitting
 * function, asserts the size is kept at 11 px, then raises the font with setFont or a style sheet
 * and asserts the new size against Qt's own metrics. The button test also returns to the small
 * font to check that the design width is restored.
 */
#include "ProgramWarnings.h"
#include "controls/TextFit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

// Widgets keep their design sizes at a small font and grow to a larger
// font's texts, also when that font reaches them after they were made (a
// style sheet's font comes only as they are polished).
class TestTextFit : public QObject {
    Q_OBJECT

    static QFont pixels(int size) {
        // The font size is set in pixels, so text widths do not depend on the screen's DPI.
        QFont font("DejaVu Sans");
        font.setPixelSize(size);
        return font;
    }

    // A font whose size is in a style sheet, as Qt's -stylesheet gives it.
    static void styleFont(QWidget* widget, int pixelSize) {
        widget->setStyleSheet(
            QString("* { font-family: 'DejaVu Sans'; font-size: %1px; }").arg(pixelSize));
        // Every child is polished as well, because the tests compare fonts and sizes without
        // showing the window first.
        widget->ensurePolished();
        for (QWidget* child : widget->findChildren<QWidget*>())
            child->ensurePolished();
    }

private slots:
    void buttonsKeepTheirWidthOrTheirTextsNeed_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // The shown column is the text as drawn: a single '&' marks a mnemonic and is dropped, and
        // '&&' draws one '&'.
        QTest::newRow("mnemonic") << "&Browse..."
                                  << "Browse...";
        QTest::newRow("mnemonic inside") << "Zoom &out"
                                         << "Zoom out";
        QTest::newRow("an ampersand shown") << "Save && &close"
                                            << "Save & close";
    }
    void buttonsKeepTheirWidthOrTheirTextsNeed() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QWidget window;
        window.setFont(pixels(11));
        auto* layout = new QHBoxLayout(&window);
        auto* button = new QPushButton(text, &window);
        button->setFixedWidth(120); // the design width
        layout->addWidget(button);
        FitButtonToText(button);
        QCOMPARE(button->minimumWidth(), 120);
        QCOMPARE(button->maximumWidth(), 120);

        // This is recomputed on every call, because each font change alters the text's advance and
        // may alter the style's margins.
        const auto needs = [&] {
            const QStyle* style = button->style();
            return button->fontMetrics().horizontalAdvance(shown) +
                   2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                   2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        };
        QCOMPARE(ButtonTextWidth(button), needs());
        // At 11 px the text fits, so the fixed 120 px design width must win.
        QVERIFY(needs() < 120);

        // A font set later, then one from a style sheet: the button grows
        // to each, and stays fixed.
        window.setFont(pixels(30));
        QVERIFY(needs() > 120);
        // Both bounds move to the text's need, so the button is still fixed in width but wider
        // than its design.
        QCOMPARE(button->minimumWidth(), needs());
        QCOMPARE(button->maximumWidth(), needs());
        styleFont(&window, 40);
        QCOMPARE(button->font().pixelSize(), 40);
        QCOMPARE(button->minimumWidth(), needs());
        // Back at a small font, the design width again.
        window.setStyleSheet(QString());
        window.setFont(pixels(11));
        // After the large fonts, the 120 px design width comes back, so it must be remembered and
        // not overwritten by the grown width.
        QCOMPARE(button->minimumWidth(), 120);
    }

    void windowsGrowToTheirLayout_data() {
        QTest::addColumn<bool>("fixed");
        QTest::newRow("fixed size") << true;
        QTest::newRow("resizable, with a least size") << false;
    }
    void windowsGrowToTheirLayout() {
        QFETCH(bool, fixed);
        QWidget window;
        window.setFont(pixels(11));
        auto* layout = new QHBoxLayout(&window);
        auto* label = new QLabel("Total Time Online : 02:30:00", &window);
        layout->addWidget(label);
        if (fixed)
            window.setFixedSize(400, 60);
        else
            window.setMinimumSize(400, 60);
        GrowToLayout(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // At 11 px the label fits, so neither the size nor the least size may change.
        QCOMPARE(window.minimumSize(), QSize(400, 60));
        QCOMPARE(window.size(), QSize(400, 60));

        styleFont(&window, 40);
        // QTRY_VERIFY keeps processing events until this holds, since the growth may arrive after
        // the style sheet change returns.
        QTRY_VERIFY(window.minimumWidth() > 400);
        // The size is expanded in each dimension: a layout needing 700x50 gives a least size of
        // 700x60.
        QCOMPARE(window.minimumSize(), LayoutNeeds(&window).expandedTo(QSize(400, 60)));
        // Only a fixed window gets its maximum raised to match; a resizable one keeps its open
        // maximum.
        QCOMPARE(window.maximumSize() == window.minimumSize(), fixed);
        QTRY_VERIFY(window.width() >= window.minimumWidth());
        QVERIFY(label->contentsRect().width() >=
                label->fontMetrics().horizontalAdvance(label->text()));
    }

    // The visible rows are the two top items and the two children of the expanded one; the
    // collapsed item's child adds no row.
    void treesShowEveryRow() {
        QTreeWidget tree;
        tree.setHeaderHidden(true);
        tree.setFont(pixels(11));
        auto* top = new QTreeWidgetItem(&tree, {"Graph format"});
        new QTreeWidgetItem(top, {"Time online"});
        new QTreeWidgetItem(top, {"Online cost"});
        auto* hidden = new QTreeWidgetItem(&tree, {"Graph Averages"});
        new QTreeWidgetItem(hidden, {"Average usage through week"}); // collapsed: no row
        tree.expandItem(top);
        FitTreeToRows(&tree, 64);
        // At 11 px, four rows fit within the requested 64 px, so that height is kept.
        QCOMPARE(tree.height(), 64);
        QCOMPARE(tree.minimumHeight(), tree.maximumHeight());

        tree.setFont(pixels(30));
        // At 30 px, the height is four row heights plus the frame at top and bottom.
        QCOMPARE(tree.height(), 4 * tree.sizeHintForRow(0) + 2 * tree.frameWidth());
        tree.resize(200, tree.height());
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        // The last visible row must end inside the viewport, so no row is cut off.
        QVERIFY(tree.visualItemRect(hidden).bottom() < tree.viewport()->height());
    }
};

WENDREL_TEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
