/*
 * Drives the two-digit hours or minutes edit with key clicks and synthetic focus-out events. While
 * typing, it should hold at most two accepted characters and emit nothing. Leaving by Tab or
 * pressing Enter pads the text, clamps it to the given maximum and emits exited once. Losing focus
 * because the window deactivates or a popup opens leaves the text alone. Inside a dialog, Enter
 * must not press the default button, and a click should select the whole text.
 */
#include "ProgramWarnings.h"
#include "controls/TimeEdit.h"

#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

// The hours and minutes edit: what typing keeps, and what leaving or Enter
// makes of it.
class TestTimeEdit : public QObject {
    Q_OBJECT
private:
    // The focus-out event is sent straight to the widget, so a reason can be chosen without a real
    // focus change; Tab is the default because it counts as leaving.
    static void leave(QWidget* w, Qt::FocusReason reason = Qt::TabFocusReason) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(w, &out);
    }

private slots:
    void leavingOrEnterNormalises_data() {
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("value");
        // Each row is max, typed, byEnter, shown, value: "1" pads to "01"; "99" clamps to 23;
        // "123" stops at "12"; "a7b" keeps only 7.
        QTest::newRow("one digit") << 23 << "1" << false << "01" << 1;
        QTest::newRow("hours clamped, by Enter") << 23 << "99" << true << "23" << 23;
        QTest::newRow("minutes clamped") << 59 << "75" << false << "59" << 59;
        QTest::newRow("third digit cut") << 59 << "123" << true << "12" << 12;
        QTest::newRow("letters refused") << 59 << "a7b" << false << "07" << 7;
        QTest::newRow("nothing is 0") << 23 << "" << false << "00" << 0;
    }
    void leavingOrEnterNormalises() {
        QFETCH(int, max);
        QFETCH(QString, typed);
        QFETCH(bool, byEnter);
        QFETCH(QString, shown);
        QFETCH(int, value);
        TTimeEdit edit(max);
        QSignalSpy exited(&edit, &TTimeEdit::exited);
        edit.clear();
        QTest::keyClicks(&edit, typed);
        // Limiting and filtering happen as keys arrive, not on leaving.
        QVERIFY(edit.text().size() <= 2);
        QCOMPARE(exited.count(), 0);
        if (byEnter)
            QTest::keyClick(&edit, Qt::Key_Return);
        else
            leave(&edit);
        QCOMPARE(edit.text(), shown);
        QCOMPARE(edit.value(), value);
        QCOMPARE(exited.count(), 1);
    }

    void theWindowLosingFocusIsNoLeaving() {
        TTimeEdit edit(23);
        QSignalSpy exited(&edit, &TTimeEdit::exited);
        edit.setText("7");
        // Neither reason counts as leaving, so "7" stays unpadded and exited is not emitted.
        leave(&edit, Qt::ActiveWindowFocusReason);
        leave(&edit, Qt::PopupFocusReason);
        QCOMPARE(edit.text(), QString("7"));
        QCOMPARE(exited.count(), 0);
    }

    void enterPressesNoButtonAndAClickSelects() {
        QDialog dialog;
        auto* edit = new TTimeEdit(59, &dialog);
        auto* ok = new QPushButton("OK", &dialog);
        ok->setDefault(true);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(edit);
        layout->addWidget(ok);
        QSignalSpy pressed(ok, &QPushButton::clicked);
        dialog.show();
        edit->setFocus();
        edit->setText("5");
        // The edit consumes Enter: the default OK button is not clicked, the dialog stays open,
        // and "5" still becomes "05".
        QTest::keyClick(edit, Qt::Key_Enter);
        QCOMPARE(pressed.count(), 0);
        QVERIFY(dialog.isVisible());
        QCOMPARE(edit->text(), QString("05"));

        edit->deselect();
        // The selection is cleared first, so the whole-text selection seen afterwards can only
        // come from the click.
        QTest::mouseClick(edit, Qt::LeftButton);
        QCOMPARE(edit->selectedText(), QString("05"));
    }
};

WENDREL_TEST_MAIN(TestTimeEdit)
#include "tst_timeedit.moc"
