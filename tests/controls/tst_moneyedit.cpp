/*
 * Types, pastes and clicks into a TMoneyEdit, and sends it a focus-out event, to check how it
 * limits and reformats its text. initTestCase installs the default format settings first, because
 * the text shown after leaving depends on them. The two constructor numbers are a length limit and
 * the length that typing is cut back to once that limit is passed.
 */
#include "ProgramWarnings.h"
#include "controls/MoneyEdit.h"

#include "platform/Locale.h"

#include <QSignalSpy>
#include <QtTest>

// The money edit: what typing keeps and what leaving makes of the text.
class TestMoneyEdit : public QObject {
    Q_OBJECT
private:
    // A focus-out with the Tab reason, sent directly, so the widget need not be shown or focused
    // for its leave handling to run.
    static void leave(QWidget* w) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &out);
    }

private slots:
    void initTestCase() { setFmt(FormatSettings::defaults()); }

    void typingIsCutAtTheLimit_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("cutTo");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Longer than 8 keeps 7 (7, not 8).
        QTest::newRow("default, 8 kept") << 0 << 0 << "12345678"
                                         << "12345678";
        // Default edit: the ninth key passes the limit of 8, and the text is cut back to its first
        // 7 characters, 1234567.
        QTest::newRow("default, 9th cuts to 7") << 0 << 0 << "123456789"
                                                << "1234567";
        // When the limit and the cut length are both 5, the sixth key only loses itself.
        QTest::newRow("5 of 5") << 5 << 5 << "123456"
                                << "12345";
        // The minus key is dropped, while the rest of -1.5 is kept as 1.5.
        QTest::newRow("minus can't be typed") << 0 << 0 << "-1.5"
                                              << "1.5";
    }
    void typingIsCutAtTheLimit() {
        QFETCH(int, limit);
        QFETCH(int, cutTo);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        // A row with a zero limit uses the default constructor; the other rows pass both numbers.
        std::unique_ptr<TMoneyEdit> edit(limit ? new TMoneyEdit(limit, cutTo) : new TMoneyEdit);
        QTest::keyClicks(edit.get(), typed);
        QCOMPARE(edit->text(), kept);
        // The cursor must sit at the end of what was kept, not where the extra key was typed.
        QCOMPARE(edit->cursorPosition(), kept.size());
    }

    // insert stands in for a paste: text that holds a minus is refused whole rather than stripped,
    // unlike typing.
    void aPastedMinusIsRefused() {
        TMoneyEdit edit;
        edit.insert("-3");
        QCOMPARE(edit.text(), QString());
        edit.insert("3");
        QCOMPARE(edit.text(), QString("3"));
    }

    void leavingReformats_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("value");
        // Each row gives the limit, the typed text, the text after leaving and value(); with a
        // limit of 8 the number is shown with four decimals.
        QTest::newRow("2.5") << 8 << "2.5"
                             << "2.5000" << 2.5;
        QTest::newRow("no number is 0") << 8 << "abc"
                                        << "0.0000" << 0.0;
        // 0.12345 is shown rounded to 0.1235, and value() returns the rounded number too.
        QTest::newRow("rounded to four places") << 8 << "0.12345"
                                                << "0.1235" << 0.1235;
        // With a limit of 5, 12.5 is shown as 12.50, five characters, instead of with four places.
        QTest::newRow("cut to 5 after") << 5 << "12.5"
                                        << "12.50" << 12.5;
    }
    void leavingReformats() {
        QFETCH(int, limit);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(double, value);
        // cutTo is limit - 1 for the limit of 8, which matches the default cut to 7, and 5 for the
        // limit of 5.
        TMoneyEdit edit(limit, limit == 5 ? 5 : limit - 1);
        QSignalSpy exited(&edit, &TMoneyEdit::exited);
        QTest::keyClicks(&edit, typed);
        leave(&edit);
        QCOMPARE(edit.text(), shown);
        QCOMPARE(edit.value(), value);
        // exited fires once for one leave.
        QCOMPARE(exited.count(), 1);
    }

    void aClickSelectsAll() {
        TMoneyEdit edit;
        // The edit is shown so the click reaches a visible widget, and after the click the whole
        // text must be selected.
        edit.show();
        edit.setText("1.2500");
        QTest::mouseClick(&edit, Qt::LeftButton);
        QCOMPARE(edit.selectedText(), QString("1.2500"));
    }
};

WENDREL_TEST_MAIN(TestMoneyEdit)
#include "tst_moneyedit.moc"
