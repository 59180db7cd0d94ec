/*
 * Builds account period lists with AccountPeriodList for four account types and checks that a
 * plain QComboBox, set up through UseAccountPeriodModel and SetAccountPeriodItems, shows exactly
 * the texts AccountPeriodTexts makes. It then checks the width helpers. The samples from
 * WidestAccountPeriodSamples must be at least as wide as the widest real text, and no wider than
 * that text with each digit turned into the font's widest digit. The combo and list widths must be
 * at least what Qt measures item by item. A fixed end date keeps the lists the same on every run.
 */
#include "ProgramWarnings.h"
#include "controls/PeriodCombo.h"
#include "core/Periods.h"
#include "platform/Locale.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QtTest>

namespace {

// Account type values that the rows pass as int; AccountPeriodList and AccountPeriodTexts take
// them as the type.
enum { Weekly, Monthly, Quarterly, Yearly };

// Returns text with each digit 0 to 9 replaced by the digit that has the largest horizontal
// advance in metrics; on a tie the lower digit stays, since only a strictly wider one replaces it.
// No digit swap can make the text wider, so this is the upper bound for the samples.
QString widestDigits(QString text, const QFontMetrics& metrics) {
    QChar widest = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest))
            widest = QChar(digit);
    }
    for (QChar& c : text) {
        if (c >= u'0' && c <= u'9')
            c = widest;
    }
    return text;
}

} // namespace

class TestPeriodCombo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setFmt(FormatSettings::defaults()); }

    // The combo shows the list's texts, made as they are shown, and the
    // texts it is sized by are as wide as its widest item at the least, and
    // no wider than that item with the font's widest digits.
    void aComboShowsAndFitsEveryPeriod_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("billDate");
        QTest::addColumn<QDate>("creation");
        // The rows span short and long ranges up to the fixed end date; the bill date is a single
        // number for weekly and monthly, and a full date for quarterly and yearly.
        QTest::newRow("weekly, 21 years") << int(Weekly) << "3" << QDate(2005, 6, 1);
        QTest::newRow("monthly, 60 years") << int(Monthly) << "31" << QDate(1966, 2, 10);
        QTest::newRow("monthly, a month") << int(Monthly) << "15" << QDate(2026, 3, 1);
        QTest::newRow("quarterly") << int(Quarterly) << "18/03/1998" << QDate(1990, 1, 1);
        QTest::newRow("yearly") << int(Yearly) << "29/02/2000" << QDate(1970, 7, 7);
    }
    void aComboShowsAndFitsEveryPeriod() {
        QFETCH(int, type);
        QFETCH(QString, billDate);
        QFETCH(QDate, creation);
        AccountPeriodItemList items;
        items.AccountType = type;
        items.Periods = AccountPeriodList(type, billDate, creation, QDate(2026, 3, 18));
        const QStringList texts = AccountPeriodTexts(type, items.Periods);

        QComboBox combo;
        UseAccountPeriodModel(&combo);
        // Selects the last item, so the current text must be the last text.
        SetAccountPeriodItems(&combo, items, int(items.count()) - 1);
        QCOMPARE(combo.count(), texts.size());
        for (int i = 0; i < combo.count(); ++i)
            QCOMPARE(combo.itemText(i), texts[i]);
        QCOMPARE(combo.currentText(), texts.last());

        const QFontMetrics metrics = combo.fontMetrics();
        int widest = 0, bound = 0;
        for (const QString& text : texts) {
            // Both bounds and the samples are measured with boundingRect, so they are compared
            // alike.
            widest = std::max(widest, metrics.boundingRect(text).width());
            bound = std::max(bound, metrics.boundingRect(widestDigits(text, metrics)).width());
        }
        int sampled = 0;
        for (const QString& sample : WidestAccountPeriodSamples(metrics, items))
            sampled = std::max(sampled, metrics.boundingRect(sample).width());
        QVERIFY2(sampled >= widest, qPrintable(QString("%1 < %2").arg(sampled).arg(widest)));
        QVERIFY2(sampled <= bound, qPrintable(QString("%1 > %2").arg(sampled).arg(bound)));
        // As wide as a combo that measures every item would make itself.
        QComboBox measured;
        // With AdjustToContents, sizeHint covers each item, which gives the reference width for
        // AccountPeriodComboWidth.
        measured.setSizeAdjustPolicy(QComboBox::AdjustToContents);
        measured.addItems(texts);
        const int width = AccountPeriodComboWidth(&combo, items);
        QVERIFY2(width >= measured.sizeHint().width(),
                 qPrintable(QString("%1 < %2").arg(width).arg(measured.sizeHint().width())));
        // Its list as wide as one that measures every item.
        const int list = AccountPeriodListWidth(&combo, items);
        // The view's column hint measures each item the popup holds.
        const int listed = combo.view()->sizeHintForColumn(0);
        QVERIFY2(list >= listed, qPrintable(QString("%1 < %2").arg(list).arg(listed)));

        // Nobody logged in: no items.
        SetAccountPeriodItems(&combo, AccountPeriodItemList{}, -1);
        QCOMPARE(combo.count(), 0);
        QCOMPARE(combo.currentIndex(), -1);
        // No items give no samples, so nothing is measured for an empty combo.
        QVERIFY(WidestAccountPeriodSamples(metrics, AccountPeriodItemList{}).isEmpty());
    }
};

WENDREL_TEST_MAIN(TestPeriodCombo)
#include "tst_periodcombo.moc"
