#include "ColumnWidths.h"

#include <QHeaderView>
#include <QStyleOptionHeader>
#include <QTreeView>

#include <algorithm>

void SetColumnWidths(QTreeView* view, std::initializer_list<int> widths) {
    QHeaderView* header = view->header();
    int column = 0;
    for (const int width : widths) {
        // The heading's text and the style's padding; these lists never sort,
        // so no room is kept for a sort mark.
        QStyleOptionHeader option;
        option.initFrom(header);
        option.section = column;
        option.text = header->model()->headerData(column, Qt::Horizontal).toString();
        const int needed =
            header->style()
                ->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header)
                .width();
        view->setColumnWidth(column, std::max(width, needed));
        ++column;
    }
}
