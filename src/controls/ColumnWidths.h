#pragma once
// List columns keep their design widths, but never narrower than their
// heading and their values need with the view's font, so no text is cut
// off. The widths follow the font: a desktop font, or a style sheet whose
// font reaches the view only when it is polished, refits them by itself.

#include <QList>
#include <QStringList>

#include <initializer_list>

class QAbstractItemView;
class QTreeView;

struct ColumnFit {
    int Width = 0;       // the design width
    QStringList Samples; // the widest texts the column can show
};

enum class ColumnValues {
    Measured, // every row's value is measured too (short lists)
    Sampled,  // the samples stand for the values (long lists)
};

// Sets the columns' widths and keeps them fitted. Called again (new
// samples, such as money in a new currency symbol) it refits at once.
void FitColumns(QAbstractItemView* view, const QList<ColumnFit>& columns,
                ColumnValues values = ColumnValues::Measured);
// Refits with the columns last given, after the rows changed.
void RefitColumns(QAbstractItemView* view);
// Design widths alone, the values measured.
void SetColumnWidths(QTreeView* view, std::initializer_list<int> widths);
