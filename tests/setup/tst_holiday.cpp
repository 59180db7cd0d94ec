/*
 * Drives the public-holiday dialog through its calendar, its Add, Remove and OK buttons and its
 * month arrows. It checks the list the dialog shows against the NumberOfHolidays count and the
 * Holiday1 to HolidayN strings stored under User1\Holidays. Each test starts from a fresh
 * TariffFixture holding one stored holiday and a newly opened form, and cleanup destroys the form
 * before the fixture. storedHolidays reads the stored list back apart from the dialog, and the
 * tariff's view is checked through CalculateCurrentDay. Data rows cover stored counts out of step
 * with the stored strings, and refused writes cover a store that fails part-way.
 */
#include "ProgramWarnings.h"
#include "TariffFixture.h"
#include "setup/Holiday.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

namespace {

// The section both the test's direct writes and storedHolidays use, so what the dialog stored can
// be read back without the dialog.
const QString Holidays = "User1\\Holidays";

// Reads Holiday1 up to the stored count, in order, so tests compare against what OK wrote rather
// than what the form shows. The count is read again on each pass, and a count of 0 or below gives
// an empty list.
QStringList storedHolidays() {
    QStringList dates;
    for (int i = 1; i <= regInt(Holidays, "NumberOfHolidays"); ++i)
        dates << regString(Holidays, "Holiday" + QString::number(i));
    return dates;
}

} // namespace

// The holiday list of user 1 on a calendar of 2026 (today is 16 March).
class TestHoliday : public QObject {
    Q_OBJECT
    std::unique_ptr<TariffFixture> f;
    // Replaced by open(), so a test can reopen the dialog and see what it reads from the store.
    std::unique_ptr<THolidayForm> form;

    // The dates exactly as the list widget shows them, in row order, with no sorting.
    QStringList rows() {
        QStringList dates;
        for (int i = 0; i < form->DatesList->count(); ++i)
            dates << form->DatesList->item(i)->text();
        return dates;
    }
    // Selects the date and then presses Add, as a user would.
    void add(const QDate& date) {
        form->Calendar1->setSelectedDate(date);
        form->Button2->click();
    }
    // Assigning a new form destroys any earlier one first, so each open reads the store afresh.
    void open() {
        form = std::make_unique<THolidayForm>();
        form->show();
    }

private slots:
    // One holiday with a count of 1 is stored before the dialog opens, so every test starts with
    // 01/01/2026 listed.
    void init() {
        f = std::make_unique<TariffFixture>();
        WriteRegInteger("NumberOfHolidays", Holidays, 1);
        WriteRegString("Holiday1", Holidays, "01/01/2026");
        open();
    }
    // The form goes before the fixture whose store and message recorder it uses.
    void cleanup() {
        form.reset();
        f.reset();
    }

    // Compares the caption, each named control's text and the free help text with the expected
    // wording; any differences are joined into the failure message.
    void theTexts() {
        const QStringList differences = textDifferences(
            form.get(), "Public Holidays",
            {{"GroupBox1", "Define Public Holidays"},
             {"Label1", "Month :"},
             {"MonthLabel", "March"},
             {"Button3", "<---"},
             {"Button4", "--->"},
             {"Button2", "&Add"},
             {"Button5", "&Remove"},
             {"Button1", "&OK"}},
            {"Please select a public holiday on the calendar and then press the 'Add' button to "
             "add it to the list. To remove a date, select it from the list and press the "
             "'Remove' button."});
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join("; ")));
    }

    void addRemoveStoreAndReadBack() {
        // The fixture's today is 16 March 2026, so the calendar and the month label start there.
        QCOMPARE(form->Calendar1->selectedDate(), QDate(2026, 3, 16));
        QCOMPARE(form->MonthLabel->text(), "March");
        QCOMPARE(rows(), QStringList{"01/01/2026"});
        add(QDate(2026, 12, 25));
        add(QDate(2026, 4, 3));
        // A second 25/12/2026 is refused by one plain message box and leaves the rows as they
        // were.
        add(QDate(2026, 12, 25));
        QCOMPARE(f->messages.texts(), QStringList{"That holiday has already been added."});
        QCOMPARE(f->messages.boxes.last().type, MsgDlgType::Plain);
        // In the order added, not sorted.
        QCOMPARE(rows(), (QStringList{"01/01/2026", "25/12/2026", "03/04/2026"}));
        // Row 0 holds the holiday stored at the start, so removing it shows that OK rewrites the
        // stored list as well as appending to it.
        form->DatesList->setCurrentRow(0);
        form->Button5->click();
        form->Button1->click();
        QVERIFY(!form->isVisible());
        QCOMPARE(storedHolidays(), (QStringList{"25/12/2026", "03/04/2026"}));
        open();
        QCOMPARE(rows(), (QStringList{"25/12/2026", "03/04/2026"}));
        // Good Friday is now a public holiday for the tariff.
        QCOMPARE(CalculateCurrentDay(QDate(2026, 4, 3)), PublicHoliday);

        // Removes from the top until the list is empty; each Remove acts on the current row, so
        // row 0 is set again before each click.
        while (form->DatesList->count() > 0) {
            form->DatesList->setCurrentRow(0);
            form->Button5->click();
        }
        form->Button1->click();
        // An empty list stores a count of 0.
        QCOMPARE(regInt(Holidays, "NumberOfHolidays"), 0);
    }

    // A damaged count lists the holidays stored, no empty rows and none
    // left out; OK stores them under their own count, and the tariff reads
    // them alike.
    void aDamagedCountListsTheStoredHolidays_data() {
        // count is the damaged NumberOfHolidays; listed is what the dialog must show and then
        // store.
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("listed");
        const QStringList both{"01/01/2026", "03/04/2026"};
        // A count that is larger than the stored strings, or negative, still lists the two dates
        // present, so the largest int, 5, -3 and the smallest int all give both dates.
        QTest::newRow("largest") << 0x7fffffff << both;
        QTest::newRow("beyond the values") << 5 << both;
        QTest::newRow("negative") << -3 << both;
        QTest::newRow("smallest") << int(0x80000000) << both;
        // A count of 0 lists none, and a count of 1 lists only Holiday1 even though Holiday2
        // exists.
        QTest::newRow("0") << 0 << QStringList{};
        QTest::newRow("below the values") << 1 << QStringList{"01/01/2026"};
    }
    void aDamagedCountListsTheStoredHolidays() {
        QFETCH(int, count);
        QFETCH(QStringList, listed);
        // Holiday2 is written directly, so the store holds two strings whatever the count says.
        WriteRegString("Holiday2", Holidays, "03/04/2026");
        WriteRegInteger("NumberOfHolidays", Holidays, count);
        open();
        QCOMPARE(rows(), listed);
        // The tariff counts 3 April as a public holiday exactly when the dialog lists it.
        QCOMPARE(CalculateCurrentDay(QDate(2026, 4, 3)) == PublicHoliday, listed.size() == 2);
        form->Button1->click();
        QVERIFY(!form->isVisible());
        // OK rewrites the count to match the rows listed.
        QCOMPARE(regInt(Holidays, "NumberOfHolidays"), listed.size());
        QCOMPARE(storedHolidays(), listed);
        // In every row the section still holds exactly three values, the count and both holiday
        // strings, so strings past the new count are left in place rather than deleted.
        QCOMPARE(RegistryObject->values(ProductPath(Holidays)).size(), 3);
    }

    // Closing the window instead of pressing OK keeps the stored list, even though a date was
    // added.
    void closingStoresNothing() {
        add(QDate(2026, 5, 1));
        form->close();
        QCOMPARE(storedHolidays(), QStringList{"01/01/2026"});
    }

    void theMonthsWrapWithinTheYear() {
        // Nine clicks on Button4 take the form from March to December.
        for (int i = 0; i < 9; ++i)
            form->Button4->click();
        QCOMPARE(form->MonthLabel->text(), "December");
        // A tenth click wraps to January of the same year and selects the 1st.
        form->Button4->click();
        QCOMPARE(CalendarMonth, 1);
        QCOMPARE(form->MonthLabel->text(), "January");
        QCOMPARE(form->Calendar1->selectedDate(), QDate(2026, 1, 1));
        QCOMPARE(form->Calendar1->monthShown(), 1);
        // Starting from 31 January shows that a month change selects the 1st rather than keeping
        // the day: Button3 wraps back to 1 December, still in 2026.
        form->Calendar1->setSelectedDate(QDate(2026, 1, 31));
        form->Button3->click();
        QCOMPARE(form->MonthLabel->text(), "December");
        QCOMPARE(form->Calendar1->selectedDate(), QDate(2026, 12, 1));
        QCOMPARE(form->Calendar1->yearShown(), 2026);
    }

    // The keyboard moves within the year only, and the month shown keeps
    // its name.
    void theKeyboardStaysInTheYear() {
        // The calendar's grid is its child table view, which takes the key presses.
        QTableView* grid = form->Calendar1->findChild<QTableView*>();
        QVERIFY(grid);
        // From 31 December, moves that would leave the year end inside 2026.
        form->Calendar1->setSelectedDate(QDate(2026, 12, 31));
        for (Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_End})
            QTest::keyClick(grid, key);
        QCOMPARE(form->Calendar1->selectedDate().year(), 2026);
        QCOMPARE(form->Calendar1->yearShown(), 2026);
        form->Calendar1->setSelectedDate(QDate(2026, 1, 31));
        // Right from 31 January crosses into February, and the label and CalendarMonth follow the
        // keyboard as they follow the arrows.
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(form->Calendar1->selectedDate(), QDate(2026, 2, 1));
        QCOMPARE(form->MonthLabel->text(), "February");
        QCOMPARE(CalendarMonth, 2);
        // From 1 January, the backward moves likewise end inside 2026.
        form->Calendar1->setSelectedDate(QDate(2026, 1, 1));
        for (Qt::Key key : {Qt::Key_Left, Qt::Key_Up, Qt::Key_PageUp, Qt::Key_Home})
            QTest::keyClick(grid, key);
        QCOMPARE(form->Calendar1->selectedDate().year(), 2026);
        QCOMPARE(form->Calendar1->yearShown(), 2026);
    }

    // A store that fails part-way keeps the whole old list, and says so.
    void aFailedStoreKeepsTheOldList() {
        add(QDate(2026, 5, 1));
        add(QDate(2026, 5, 25));
        form->DatesList->setCurrentRow(0);
        form->Button5->click(); // rows: 01/05, 25/05; Holiday1 is rewritten
        // Writes of Holiday2 are refused while this guard lives, so OK's store fails after
        // Holiday1 has been written.
        const RefusedWrites refused(f->db.store(), "Holiday2");
        form->Button1->click();
        // Exactly one message box reports the failure.
        QCOMPARE(f->messages.boxes.size(), 1);
        QVERIFY(f->messages.texts()[0].startsWith("The public holidays could not be stored"));
        // The dialog stays open after a failed store.
        QVERIFY(form->isVisible());
        // The stored list is still the single original date, so the partial write of Holiday1 was
        // not kept.
        QCOMPARE(storedHolidays(), QStringList{"01/01/2026"});
    }
};

WENDREL_TEST_MAIN(TestHoliday)
#include "tst_holiday.moc"
