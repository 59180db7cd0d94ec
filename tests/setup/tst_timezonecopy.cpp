/*
 * Tests the dialog that copies the shown day type's zones over the day types ticked in a list. Row
 * i of the list stands for day i+1, so rows 0 to 7 cover days 1 to 8. Each test starts with three
 * zones on day 1 and five on days 3 and 6, ticks rows by clicking them, presses Copy or Cancel and
 * reads back the stored zones.
 */
#include "ProgramWarnings.h"
#include "TariffFixture.h"
#include "controls/OptionList.h"
#include "setup/TimeZoneCopy.h"

#include <QPushButton>

// Copies the shown day type's zones (Monday) over the chosen ones.
class TestTimeZoneCopy : public QObject {
    Q_OBJECT
    std::unique_ptr<TariffFixture> f;
    std::unique_ptr<TTimeZoneCopyForm> form;

    // Fields are compared as stored, so the comma in "0,0250" and the empty string must survive
    // the copy unchanged.
    const QList<Zone> monday{{0, 479, "0.0100", "0.1000", 0},
                             {480, 1079, "0,0250", "", 1},
                             {1080, 0, "0.0300", "0.3000", 2}};
    const QList<Zone> five{{0, 99}, {100, 199}, {200, 299}, {300, 399}, {400, 1439}};

    // Clicks the centre of the row in the list's viewport, so the list's own mouse handling does
    // the ticking.
    void clickRow(int row) {
        TOptionList* list = form->DaysListView;
        const QRect rect = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

private slots:
    void init() {
        f = std::make_unique<TariffFixture>();
        writeZones(1, monday);
        writeZones(3, five);
        writeZones(6, five);
        form = std::make_unique<TTimeZoneCopyForm>();
        form->show();
    }
    void cleanup() {
        form.reset();
        f.reset();
    }

    void theTexts() {
        const QStringList differences = textDifferences(
            form.get(), "Copy time-zones",
            {{"DaysListView", "Day of week"},
             {"Label1", "Please select which days you want to copy the timezones for this day "
                        "to."},
             {"Label2", "Note : Time-zones defined on the days you are copying to will be over "
                        "written"},
             {"Button2", "&Copy"},
             {"Button1", "&Cancel"}});
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join("; ")));
        QStringList days;
        for (int i = 0; i < form->DaysListView->topLevelItemCount(); ++i)
            days << form->DaysListView->topLevelItem(i)->text(0);
        QCOMPARE(days, (QStringList{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                                    "Saturday", "Sunday", "Public Holiday"}));
    }

    void copyMondayToTheOtherWeekdays() {
        // Row 0 is marked as the source, so clicking it in the loop below leaves it unticked.
        QVERIFY(form->DaysListView->isCut(0));
        for (int row = 0; row <= 4; ++row)
            clickRow(row);
        QVERIFY(!form->DaysListView->isTicked(0)); // the source can't be chosen
        form->Button2->click();
        QVERIFY(!form->isVisible());
        for (int day = 2; day <= 5; ++day)
            QCOMPARE(readZones(day), monday);
        // Wednesday's zones 4 and 5 remain as keys but are no longer counted.
        QCOMPARE(readZone(3, 4), five[3]);
        QCOMPARE(readZones(6), five);
        // Day 7 was not ticked, so no count is written for it.
        QCOMPARE(regInt(dayKey(7), "NumberOfTimeZones"), -1);
        QCOMPARE(readZones(1), monday);
    }

    void aDamagedCountCopiesOnlyTheStoredZones() {
        // The count on the source claims 1440 zones while only three are stored.
        WriteRegInteger("NumberOfTimeZones", dayKey(1), 1440);
        clickRow(1);
        form->Button2->click();
        // Only the three stored zones reach Tuesday.
        QCOMPARE(readZones(2), monday);
    }

    void fromADayWithoutZonesNothingChanges() {
        DisplayedDayType = 2;
        // FormActivate is called again so the dialog reads the new source day, which has no zones.
        form->FormActivate();
        clickRow(2);
        form->Button2->click();
        // Copying from an empty day does not clear Wednesday's five zones, yet the dialog still
        // closes.
        QCOMPARE(readZones(3), five);
        QVERIFY(!form->isVisible());
    }

    // A store that fails on the last day's last zone leaves every chosen
    // day as it was.
    void aFailedCopyChangesNoDay() {
        // Makes the store refuse the write to this one zone key while rows 1, 2 and 5 (days 2, 3
        // and 6) are being copied.
        const RefusedWrites refused(f->db.store(), QString(), TimeZoneKey(2, 3));
        for (int row : {1, 2, 5})
            clickRow(row);
        form->Button2->click();
        // A single message box reports the failure.
        QCOMPARE(f->messages.boxes.size(), 1);
        QVERIFY(f->messages.texts()[0].startsWith("The time-zones could not be copied"));
        // None of the chosen days changes: Tuesday still has no count, and Wednesday and Saturday
        // keep their five zones.
        QCOMPARE(regInt(dayKey(2), "NumberOfTimeZones"), -1);
        QCOMPARE(readZones(3), five);
        QCOMPARE(readZones(6), five);
    }

    void cancelCopiesNothing() {
        clickRow(1);
        form->Button1->click();
        QVERIFY(!form->isVisible());
        QCOMPARE(regInt(dayKey(2), "NumberOfTimeZones"), -1);
    }
};

WENDREL_TEST_MAIN(TestTimeZoneCopy)
#include "tst_timezonecopy.moc"
