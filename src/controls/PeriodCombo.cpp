#include "PeriodCombo.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QSet>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QtMath>

int AccountPeriodModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_items.count());
}

QVariant AccountPeriodModel::data(const QModelIndex& index, int role) const {
    // Only the text is made, and only when asked for: a combo asks every
    // item for its icon when it sizes itself.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return m_items.text(index.row());
}

void AccountPeriodModel::setItems(const AccountPeriodItemList& items) {
    beginResetModel();
    m_items = items;
    endResetModel();
}

void UseAccountPeriodModel(QComboBox* Combo) {
    Combo->setModel(new AccountPeriodModel(Combo));
    Combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Combo->setMinimumContentsLength(0);
    // Its items have no icons: no room for one, in its height either.
    Combo->setIconSize(QSize(0, 0));
}

void SetAccountPeriodItems(QComboBox* Combo, const AccountPeriodItemList& Items, int Selected) {
    auto* model = qobject_cast<AccountPeriodModel*>(Combo->model());
    Q_ASSERT(model);
    if (!model)
        return;
    model->setItems(Items);
    Combo->setCurrentIndex(Selected);
}

QStringList WidestAccountPeriodSamples(const QFontMetrics& Metrics,
                                       const AccountPeriodItemList& Items) {
    QStringList samples;
    if (Items.count() == 0)
        return samples;
    samples << Items.text(0);
    QChar widest = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
        if (Metrics.horizontalAdvance(QChar(digit)) > Metrics.horizontalAdvance(widest))
            widest = QChar(digit);
    }
    // Items differ in their digits and the months their dates name; the last
    // ones have the most digits, and a year of periods names every pair of
    // months there is.
    constexpr qsizetype ItemsOfAYear = 60;
    QSet<int> pairs;
    const qsizetype last = Items.count() - 1;
    for (qsizetype k = last; k >= 1 && k > last - ItemsOfAYear; --k) {
        const TAccountPeriod& period = Items.Periods[k - 1];
        const int pair = period.StartDate.month() * 100 + period.EndDate.month();
        if (pairs.contains(pair))
            continue;
        pairs.insert(pair);
        QString text = Items.text(k);
        for (QChar& c : text) {
            if (c >= u'0' && c <= u'9')
                c = widest;
        }
        samples << text;
    }
    return samples;
}

int AccountPeriodComboWidth(const QComboBox* Combo, const AccountPeriodItemList& Items,
                            int MinimumCharacters) {
    const QFontMetrics metrics = Combo->fontMetrics();
    int text = MinimumCharacters * metrics.horizontalAdvance(QLatin1Char('X'));
    for (const QString& sample : WidestAccountPeriodSamples(metrics, Items))
        text = qMax(text, metrics.boundingRect(sample).width());
    QStyleOptionComboBox option;
    option.initFrom(Combo);
    option.editable = Combo->isEditable();
    option.frame = Combo->hasFrame();
    const QSize contents(text, qMax(qCeil(QFontMetricsF(metrics).height()), 14) + 2);
    return Combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, Combo).width();
}

int AccountPeriodListWidth(const QComboBox* Combo, const AccountPeriodItemList& Items) {
    if (Items.count() == 0)
        return 0;
    // The list adds the same margin to every item's text: measured on one.
    const QAbstractItemView* view = Combo->view();
    const QFontMetrics metrics = view->fontMetrics();
    const qsizetype last = Items.count() - 1;
    const int margin = view->sizeHintForIndex(view->model()->index(int(last), 0)).width() -
                       metrics.horizontalAdvance(Items.text(last));
    int text = 0;
    for (const QString& sample : WidestAccountPeriodSamples(metrics, Items))
        text = qMax(text, metrics.horizontalAdvance(sample));
    return text + margin;
}
