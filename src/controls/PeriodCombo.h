#pragma once
// The account-period combos: a model over the periods that makes an item's
// text only when it is shown, and the texts to size a combo by, so that
// decades of periods cost no more than a few.

#include "core/Periods.h"

#include <QAbstractListModel>

class QComboBox;
class QFontMetrics;

class AccountPeriodModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit AccountPeriodModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void setItems(const AccountPeriodItemList& items);
    const AccountPeriodItemList& items() const { return m_items; }

private:
    AccountPeriodItemList m_items;
};

// Gives Combo an AccountPeriodModel in place of its own items, and a size
// that never measures them: its width is then the layout's, or as set.
void UseAccountPeriodModel(QComboBox* Combo);
// Combo's items become Items (Combo has an AccountPeriodModel), and
// Selected (-1: none) is selected.
void SetAccountPeriodItems(QComboBox* Combo, const AccountPeriodItemList& Items, int Selected);

// The width Combo needs to show any item of Items whole, frame and arrow
// included, and to show MinimumCharacters "X"s at the least; measured from
// a few samples, never from every item.
int AccountPeriodComboWidth(const QComboBox* Combo, const AccountPeriodItemList& Items,
                            int MinimumCharacters = 0);

// The width the widest item of Items takes in Combo's drop-down list, as
// the list measures an item; from the same few samples.
int AccountPeriodListWidth(const QComboBox* Combo, const AccountPeriodItemList& Items);

// Texts at least as wide in Metrics as any item of Items: item 0, and for
// each pair of months the last items name (every pair the list holds) the
// last such item with each digit written as the font's widest one.
QStringList WidestAccountPeriodSamples(const QFontMetrics& Metrics,
                                       const AccountPeriodItemList& Items);
