#include "ColumnWidths.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTreeView>

#include <algorithm>

namespace {

// Lists longer than this are sized by their samples alone, so a long list
// fills at once.
constexpr int MeasuredRowsAtMost = 500;

QHeaderView* headerOf(const QAbstractItemView* view) {
    if (auto* tree = qobject_cast<const QTreeView*>(view))
        return tree->header();
    if (auto* table = qobject_cast<const QTableView*>(view))
        return table->horizontalHeader();
    return nullptr;
}

// The option the view's delegate starts from, as the view makes it.
QStyleOptionViewItem viewItemOption(const QAbstractItemView* view) {
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.textElideMode = view->textElideMode();
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.decorationAlignment = Qt::AlignCenter;
    const QSize icons = view->iconSize();
    const int small = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
    option.decorationSize = icons.isValid() ? icons : QSize(small, small);
    return option;
}

// Room a cell's text cannot use: a table's grid line, a tree's indentation.
int cellExtra(const QAbstractItemView* view, int column) {
    if (auto* table = qobject_cast<const QTableView*>(view))
        return table->showGrid() ? 1 : 0;
    if (auto* tree = qobject_cast<const QTreeView*>(view))
        return column == 0 && tree->rootIsDecorated() ? tree->indentation() : 0;
    return 0;
}

// What a cell needs to show Text whole, as the view's delegate sizes it.
int textWidth(const QAbstractItemView* view, const QString& text) {
    QStyleOptionViewItem option = viewItemOption(view);
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = text;
    return view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), view).width();
}

// The width a heading needs with the header's font and the style's padding.
int headingWidth(const QAbstractItemView* view, int column) {
    QHeaderView* header = headerOf(view);
    if (!header || !header->model())
        return 0;
    // The heading's text and the style's padding; these lists never sort,
    // so no room is kept for a sort mark.
    QStyleOptionHeader option;
    option.initFrom(header);
    option.section = column;
    option.text = header->model()->headerData(column, Qt::Horizontal).toString();
    return header->style()
        ->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header)
        .width();
}

// Keeps a view's columns fitted: holds the design widths and samples, and
// refits when the view's or its header's font or style changes.
class ColumnFitter final : public QObject {
public:
    explicit ColumnFitter(QAbstractItemView* view) : QObject(view), m_view(view) {
        view->installEventFilter(this);
        if (QHeaderView* header = headerOf(view))
            header->installEventFilter(this);
    }

    void set(const QList<ColumnFit>& columns, ColumnValues values) {
        m_columns = columns;
        m_values = values;
        refit();
    }

    void refit() {
        QAbstractItemView* view = m_view;
        QHeaderView* header = headerOf(view);
        if (!header || !view->model())
            return;
        const QAbstractItemModel* model = view->model();
        const int rows = model->rowCount(view->rootIndex());
        const bool measureRows = m_values == ColumnValues::Measured && rows <= MeasuredRowsAtMost;
        QStyleOptionViewItem option = viewItemOption(view);
        for (int c = 0; c < int(m_columns.size()); ++c) {
            int width = std::max(m_columns[c].Width, headingWidth(view, c));
            const int extra = cellExtra(view, c);
            for (const QString& sample : m_columns[c].Samples)
                width = std::max(width, textWidth(view, sample) + extra);
            if (measureRows) {
                for (int r = 0; r < rows; ++r) {
                    const QModelIndex index = model->index(r, c, view->rootIndex());
                    QAbstractItemDelegate* delegate = view->itemDelegateForIndex(index);
                    width = std::max(width, delegate->sizeHint(option, index).width() + extra);
                }
            }
            if (header->sectionSize(c) != width)
                header->resizeSection(c, width);
        }
        // A table's rows of one fixed height are as high as its font's line.
        if (auto* table = qobject_cast<QTableView*>(view)) {
            QHeaderView* rowsHeader = table->verticalHeader();
            if (rowsHeader->count() == 0 || rowsHeader->sectionResizeMode(0) == QHeaderView::Fixed)
                rowsHeader->setDefaultSectionSize(view->fontMetrics().height() + 4);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::Polish:
            refit();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractItemView* m_view;
    QList<ColumnFit> m_columns;
    ColumnValues m_values = ColumnValues::Measured;
};

ColumnFitter* fitterOf(const QAbstractItemView* view) {
    for (QObject* child : view->children())
        if (auto* fitter = dynamic_cast<ColumnFitter*>(child))
            return fitter;
    return nullptr;
}

} // namespace

void FitColumns(QAbstractItemView* view, const QList<ColumnFit>& columns, ColumnValues values) {
    ColumnFitter* fitter = fitterOf(view);
    if (!fitter)
        fitter = new ColumnFitter(view);
    fitter->set(columns, values);
}

void RefitColumns(QAbstractItemView* view) {
    if (ColumnFitter* fitter = fitterOf(view))
        fitter->refit();
}

void SetColumnWidths(QTreeView* view, std::initializer_list<int> widths) {
    QList<ColumnFit> columns;
    for (const int width : widths)
        columns.append(ColumnFit{width, {}});
    FitColumns(view, columns);
}
