/*
 * Checks the bill-date editor across its four account types, numbered 0 to 3, by comparing what
 * each one shows with what it hands back to store. Weekly (0) and monthly (1) show a pick list in
 * ComboBox1, and billDate() gives the chosen number as text. Quarterly (2) and yearly (3) show day
 * and month edits instead, and billDate() gives a full day/month/year text whose year is always
 * 1998 here, whatever today is. Each test builds a fresh editor and calls setAccountType before
 * anything else, because that call fills the edits from the given day.
 */
#include "ProgramWarnings.h"
#include "controls/BillDateEdit.h"

#include "platform/Locale.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

// The bill-date editor: what each account type shows and what it gives to
// store.
class TestBillDateEdit : public QObject {
    Q_OBJECT
private:
    // Because this is a Sunday, the weekly list selects "Sun" and stores "7". The day and month
    // edits show "15" and "03".
    const QDate today{2026, 3, 15}; // a Sunday
    static TBillDateEdit* editor() {
        // The period label is looked up later by its name, "Label8", so that name must stay second
        // in this list.
        return new TBillDateEdit({"Label7", "Label8", "Label9", "Label10"});
    }

private slots:
    // The expected date texts such as "15/03/1998" depend on the default format settings set here.
    void initTestCase() { setFmt(FormatSettings::defaults()); }

    void theAccountTypeBuildsTheEditor_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("period");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("stored");
        QTest::newRow("weekly") << 0 << "Bill Date"
                                << "of each week" << 7 << "Sun"
                                << "7";
        QTest::newRow("monthly") << 1 << "Bill Date"
                                 << "of each month" << 31 << "15th"
                                 << "15";
        QTest::newRow("quarterly") << 2 << "Next Bill Date"
                                   << "of each quarter" << 0 << ""
                                   << "15/03/1998";
        QTest::newRow("yearly") << 3 << "Bill Date"
                                << "of each year" << 0 << ""
                                << "15/03/1998";
    }
    void theAccountTypeBuildsTheEditor() {
        QFETCH(int, type);
        QFETCH(QString, title);
        QFETCH(QString, period);
        QFETCH(int, items);
        QFETCH(QString, selected);
        QFETCH(QString, stored);
        std::unique_ptr<TBillDateEdit> e(editor());
        // Showing the yearly layout first proves that each type rebuilds the widgets, instead of
        // relying on a fresh editor.
        e->setAccountType(3, today); // whatever was shown before is rebuilt
        e->setAccountType(type, today);
        QCOMPARE(e->TitleLabel->text(), title);
        QCOMPARE(e->findChild<QLabel*>("Label8")->text(), period);
        QCOMPARE(e->ComboBox1->count(), items);
        // The list and its period label are hidden exactly when the type has no list items. The
        // day and month widgets are hidden in the opposite case.
        QCOMPARE(e->ComboBox1->isHidden(), items == 0);
        QCOMPARE(e->PeriodLabel->isHidden(), items == 0);
        for (QWidget* w :
             std::initializer_list<QWidget*>{e->DayEdit, e->MonthEdit, e->DayLabel, e->MonthLabel})
            QCOMPARE(w->isHidden(), items != 0);
        QCOMPARE(e->ComboBox1->currentText(), selected);
        // The day and month edits are filled from today even for list types, and the month keeps
        // its leading zero.
        QCOMPARE(e->DayEdit->text(), QString("15"));
        QCOMPARE(e->MonthEdit->text(), QString("03"));
        QCOMPARE(e->billDate(), stored);
    }

    void aDayAndMonthOfNoDateGiveNothingToStore_data() {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("stored");
        // A month typed without a leading zero is still read, so "05" and "4" store "05/04/1998".
        QTest::newRow("5 April") << "05"
                                 << "4"
                                 << "05/04/1998";
        QTest::newRow("28 February") << "28"
                                     << "02"
                                     << "28/02/1998";
        // 1998 is not a leap year, so 29 February is no date and nothing is stored.
        QTest::newRow("29 February, 1998") << "29"
                                           << "02"
                                           << "";
        QTest::newRow("31 April") << "31"
                                  << "04"
                                  << "";
        QTest::newRow("day 0") << "0"
                               << "04"
                               << "";
        QTest::newRow("month 13") << "01"
                                  << "13"
                                  << "";
        QTest::newRow("empty day") << ""
                                   << "04"
                                   << "";
    }
    void aDayAndMonthOfNoDateGiveNothingToStore() {
        QFETCH(QString, day);
        QFETCH(QString, month);
        QFETCH(QString, stored);
        std::unique_ptr<TBillDateEdit> e(editor());
        e->setAccountType(3, today);
        e->DayEdit->setText(day);
        e->MonthEdit->setText(month);
        QCOMPARE(e->billDate(), stored);
        // isValid() holds exactly when billDate() has something to store.
        QCOMPARE(e->isValid(), !stored.isEmpty());
    }

    void aStoredBillDateIsShown_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("month");
        QTest::newRow("weekly 3") << 0 << "3"
                                  << "Wed"
                                  << "15"
                                  << "03";
        // A weekly text that is not a number, or is outside 1 to 7, leaves the list with no
        // selection while the edits keep today.
        QTest::newRow("weekly no number") << 0 << "x"
                                          << ""
                                          << "15"
                                          << "03";
        QTest::newRow("weekly out of range") << 0 << "9"
                                             << ""
                                             << "15"
                                             << "03";
        // Monthly items carry ordinal suffixes, so a stored "31" selects "31st".
        QTest::newRow("monthly 31") << 1 << "31"
                                    << "31st"
                                    << "15"
                                    << "03";
        QTest::newRow("yearly") << 3 << "05/04/1998"
                                << ""
                                << "05"
                                << "04";
        // A stored text that is no date leaves today's day and month.
        QTest::newRow("yearly no date") << 3 << "junk"
                                        << ""
                                        << "15"
                                        << "03";
    }
    void aStoredBillDateIsShown() {
        QFETCH(int, type);
        QFETCH(QString, stored);
        QFETCH(QString, selected);
        QFETCH(QString, day);
        QFETCH(QString, month);
        std::unique_ptr<TBillDateEdit> e(editor());
        e->setAccountType(type, today);
        e->showBillDate(stored);
        QCOMPARE(e->ComboBox1->currentText(), selected);
        QCOMPARE(e->DayEdit->text(), day);
        QCOMPARE(e->MonthEdit->text(), month);
    }

    void theEditsKeepTwoDigitsAndSignalLeaving() {
        std::unique_ptr<TBillDateEdit> e(editor());
        // With this switched off, setAccountType(2) keeps the custom title instead of setting
        // "Next Bill Date".
        e->setTitleFollowsType(false);
        e->TitleLabel->setText("Bill date :");
        e->setAccountType(2, today);
        QCOMPARE(e->TitleLabel->text(), QString("Bill date :"));
        QSignalSpy exited(e.get(), &TBillDateEdit::dateExited);
        QSignalSpy chosen(e.get(), &TBillDateEdit::dayChosen);
        e->DayEdit->clear();
        // The "x" is rejected and the third digit is dropped, so the day edit keeps at most two
        // digits.
        QTest::keyClicks(e->DayEdit, "x123");
        QCOMPARE(e->DayEdit->text(), QString("12"));
        // Leaving by Tab emits dateExited. Losing focus because the window is deactivated does
        // not, so the count stays at 1.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(e->DayEdit, &out);
        QFocusEvent deactivated(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(e->MonthEdit, &deactivated);
        QCOMPARE(exited.count(), 1);

        e->setAccountType(0, today);
        e->ComboBox1->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, so the signal is raised by hand to stand in for
        // a user choice.
        emit e->ComboBox1->activated(0);
        QCOMPARE(chosen.count(), 1);
        // The first weekly item, index 0, is stored as "1".
        QCOMPARE(e->billDate(), QString("1"));
        e->setEditable(false);
        QVERIFY(!e->ComboBox1->isEnabled() && !e->DayEdit->isEnabled());
    }
};

WENDREL_TEST_MAIN(TestBillDateEdit)
#include "tst_billdateedit.moc"
