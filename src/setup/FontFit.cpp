#include "FontFit.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTreeView>

#include <algorithm>

QSize WholeItemsSize(const QTreeView* view) {
    const QAbstractItemModel* model = view->model();
    // The widest row with its indentation, and every row's height, as the
    // view lays them out (expanded branches only).
    int width = static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(0);
    int height = 0;
    for (QModelIndex row = model->index(0, 0, view->rootIndex()); row.isValid();
         row = view->indexBelow(row))
        height += view->sizeHintForIndex(row).height();
    const QHeaderView* header = view->header();
    if (!header->isHidden()) {
        width = std::max(width, header->sectionSizeHint(0));
        height += header->sizeHint().height();
    }
    const int frame = 2 * view->frameWidth();
    return {width + frame, height + frame};
}

int EditWidthFor(const QLineEdit* edit, const QString& sample) {
    // As the edit measures its own size hint: the text, its margins and the
    // style's frame, and a pixel for the caret.
    constexpr int innerMargin = 2;
    const QMargins text = edit->textMargins();
    const QMargins contents = edit->contentsMargins();
    const int width = edit->fontMetrics().horizontalAdvance(sample) + 2 * innerMargin + 1 +
                      text.left() + text.right() + contents.left() + contents.right();
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    return edit->style()
        ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, edit->fontMetrics().height()),
                           edit)
        .width();
}

QSize ButtonSizeFor(const QAbstractButton* button) {
    const QStyle* style = button->style();
    const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    // The text as shown: "&&" is one ampersand, another "&" only marks the
    // mnemonic.
    QString shown;
    const QString text = button->text();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&'))
                shown += text[++i];
            continue;
        }
        shown += text[i];
    }
    const QFontMetrics fm = button->fontMetrics();
    // The text with the style's margin and frame beside it, and its frame
    // and a little air above and below.
    return {fm.horizontalAdvance(shown) + 2 * (margin + frame), fm.height() + 2 * frame + 4};
}

int PageHeightForWidth(const QWidget* page, int width) {
    const QLayout* layout = page->layout();
    if (!layout)
        return page->minimumSizeHint().height();
    const int least = layout->totalMinimumSize().height();
    return layout->hasHeightForWidth() ? std::max(least, layout->totalMinimumHeightForWidth(width))
                                       : least;
}
