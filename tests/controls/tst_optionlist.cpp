/*
 * Clicks and key presses on a shown TOptionList check which rows change their tick and when
 * optionToggled fires. addOption returns the new row's index. setCut marks a row that user input
 * may not toggle. setTicked changes a row from code, with no signal.
 */
#include "ProgramWarnings.h"
#include "controls/OptionList.h"

#include <QSignalSpy>
#include <QtTest>

// The option list: clicks and Space toggle the selected item, never a cut
// one.
class TestOptionList : public QObject {
    Q_OBJECT
private:
    // Clicks the centre of the row's rectangle on the viewport, which is the widget that takes the
    // list's mouse input.
    static void click(TOptionList& list, int row) {
        const QRect r = list.visualItemRect(list.topLevelItem(row));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, r.center());
    }

private slots:
    void clicksAndSpaceToggleAllButCutItems() {
        TOptionList list("Options");
        list.addOption("first", false);
        list.addOption("second", true);
        QCOMPARE(list.addOption("third", false), 2);
        list.setCut(2, true);
        list.show();
        // Row rectangles only hold once the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy toggled(&list, &TOptionList::optionToggled);

        click(list, 0);
        QVERIFY(list.isTicked(0));
        // A ticked row also holds 1 under ImageRole.
        QCOMPARE(list.topLevelItem(0)->data(0, TOptionList::ImageRole).toInt(), 1);
        click(list, 1);
        QVERIFY(!list.isTicked(1));
        click(list, 2); // cut: stays as it is
        QVERIFY(!list.isTicked(2));
        QVERIFY(list.isCut(2));

        list.setCurrentItem(list.topLevelItem(0));
        QTest::keyClick(&list, Qt::Key_Space);
        QVERIFY(!list.isTicked(0));
        // The three user toggles came in order: row 0, row 1, then row 0 again; the click on the
        // cut row sent nothing.
        QCOMPARE(toggled.count(), 3);
        QCOMPARE(toggled.at(0).at(0).toInt(), 0);
        QCOMPARE(toggled.at(1).at(0).toInt(), 1);
        QCOMPARE(toggled.at(2).at(0).toInt(), 0);

        // Set by the program: no signal, and a cut item can still be set.
        list.setTicked(2, true);
        QVERIFY(list.isTicked(2));
        // Once it is no longer cut, a click toggles row 2 off and sends the fourth signal.
        list.setCut(2, false);
        click(list, 2);
        QVERIFY(!list.isTicked(2));
        QCOMPARE(toggled.count(), 4);
    }

    void aClickBesideTheItemsTogglesNothing() {
        TOptionList list("Options");
        list.addOption("only", true);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // A point 3 pixels above the viewport's bottom lies below the only row, so no item is hit
        // and the tick stays.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          QPoint(5, list.viewport()->height() - 3));
        QVERIFY(list.isTicked(0));
    }
};

WENDREL_TEST_MAIN(TestOptionList)
#include "tst_optionlist.moc"
