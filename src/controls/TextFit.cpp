/*
 * Measures the room that buttons, tree views, line edits and laid-out pages need at the widget's
 * current font, and keeps widgets sized to those measures. KeepFitted attaches a FitKeeper, which
 * runs its fit function once at once and again on each FontChange or StyleChange of the widget it
 * watches. FitButtonToText and FitTreeToRows hand it lambdas that capture the design sizes read at
 * call time. GrowToLayout attaches a LayoutFollower that raises the window's least or fixed size
 * to its layout's total minimum whenever the window is shown or asks for a new layout. Both
 * helpers are children of the widget they watch, so they are deleted with it.
 */
#include "TextFit.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTreeWidget>

#include <algorithm>

namespace {

// A button's text as it is shown: "&&" is one ampersand, another "&" only
// marks the mnemonic.
QString shownText(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            // "&&" appends the second ampersand and skips past it, while a lone "&" is dropped;
            // for example "Save && &Quit" becomes "Save & Quit", and a trailing "&" vanishes.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&'))
                shown += text[++i];
            continue;
        }
        shown += text[i];
    }
    return shown;
}

// The width of the widest '\n'-separated line; empty text splits into one empty line and gives 0.
int widestLine(const QFontMetrics& fm, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

class FitKeeper final : public QObject {
public:
    // The fit runs in the constructor, so the first size holds before any change event arrives.
    FitKeeper(QWidget* widget, std::function<void()> fit) : QObject(widget), m_fit(std::move(fit)) {
        widget->installEventFilter(this);
        m_fit();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter sees the change after the widget's font or style was
        // set, before the widget handles it.
        if (watched == parent() &&
            (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
            m_fit();
        // Returning false lets the widget still handle the font or style change itself.
        return false;
    }

private:
    std::function<void()> m_fit;
};

class LayoutFollower final : public QObject {
public:
    explicit LayoutFollower(QWidget* window) : QObject(window) {
        window->installEventFilter(this);
        // Grown at once, so a window that is already laid out fits before any event.
        grow(window);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() &&
            (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show))
            grow(static_cast<QWidget*>(watched));
        return false;
    }

private:
    static void grow(QWidget* window) {
        const QSize need = LayoutNeeds(window);
        // An empty size, including QSize() from a window without a layout, leaves the window
        // untouched.
        if (need.isEmpty())
            return;
        // A width is fixed when its least and most are equal. setFixedWidth raises both, so the
        // window stays fixed, while a resizable one only gets a higher minimum. Sizes only grow:
        // for example, a 300-by-300 fixed window whose layout needs 340 wide becomes fixed at 340,
        // and a need of 280 changes nothing.
        const bool fixedWidth = window->minimumWidth() == window->maximumWidth();
        const bool fixedHeight = window->minimumHeight() == window->maximumHeight();
        if (need.width() > window->minimumWidth()) {
            if (fixedWidth)
                window->setFixedWidth(need.width());
            else
                window->setMinimumWidth(need.width());
        }
        if (need.height() > window->minimumHeight()) {
            if (fixedHeight)
                window->setFixedHeight(need.height());
            else
                window->setMinimumHeight(need.height());
        }
    }
};

} // namespace

QSize LayoutNeeds(const QWidget* window) {
    const QLayout* layout = window->layout();
    return layout ? layout->totalMinimumSize() : QSize();
}

void GrowToLayout(QWidget* window) {
    // The follower is the window's child, so the window deletes it.
    new LayoutFollower(window);
}

void KeepFitted(QWidget* widget, std::function<void()> fit) {
    new FitKeeper(widget, std::move(fit));
}

int ButtonTextWidth(const QAbstractButton* button) {
    const QStyle* style = button->style();
    // For example, 20-pixel text with a margin of 6 and a frame of 2 gives 20 + 12 + 4 = 36, and a
    // 16-pixel icon adds 20 more, for 56.
    int width = widestLine(button->fontMetrics(), shownText(button->text())) +
                2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    if (!button->icon().isNull())
        width += button->iconSize().width() + 4;
    return width;
}

QSize ButtonTextSize(const QAbstractButton* button) {
    const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    return {ButtonTextWidth(button), button->fontMetrics().height() + 2 * frame + 4};
}

void FitButtonToText(QAbstractButton* button) {
    // What the window made it: its least and, when fixed, its most width.
    const int least = button->minimumWidth();
    const int most = button->maximumWidth();
    KeepFitted(button, [button, least, most] {
        const int need = ButtonTextWidth(button);
        button->setMinimumWidth(std::max(least, need));
        // The maximum is raised only for a button that had one. For example, least and most of 75
        // with a need of 90 give 90 for both, while an unbounded maximum stays unbounded.
        if (most < QWIDGETSIZE_MAX)
            button->setMaximumWidth(std::max(most, need));
    });
}

void FitButtonsToText(QWidget* parent) {
    // findChildren searches all descendants, and buttons without text are skipped, so icon-only
    // buttons keep their size.
    for (QPushButton* button : parent->findChildren<QPushButton*>())
        if (!button->text().isEmpty())
            FitButtonToText(button);
}

QSize WholeRowsSize(const QTreeView* view) {
    const QAbstractItemModel* model = view->model();
    if (!model)
        return {};
    // The widest row with its indentation, and every row's height, as the
    // view lays them out: the rows on show, from the first not hidden, down
    // through the expanded branches.
    int width = static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(0);
    int height = 0;
    QModelIndex row = model->index(0, 0, view->rootIndex());
    // Leading hidden top-level rows are skipped by hand; after that, indexBelow follows the view's
    // own visible order, past hidden and collapsed rows, and turns invalid after the last.
    while (row.isValid() && view->isRowHidden(row.row(), row.parent()))
        row = row.siblingAtRow(row.row() + 1);
    for (; row.isValid(); row = view->indexBelow(row))
        height += view->sizeHintForIndex(row).height();
    const QHeaderView* header = view->header();
    if (!header->isHidden()) {
        width = std::max(width, header->sectionSizeHint(0));
        height += header->sizeHint().height();
    }
    // The frame is on both sides of each dimension.
    const int frame = 2 * view->frameWidth();
    return {width + frame, height + frame};
}

void FitTreeToRows(QTreeWidget* tree, int designHeight) {
    KeepFitted(tree, [tree, designHeight] {
        // Fixed, not a minimum, so the layout cannot squeeze the tree below its rows; designHeight
        // is the floor.
        tree->setFixedHeight(std::max(designHeight, WholeRowsSize(tree).height()));
    });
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
    // The style adds its frame to the contents only when the edit draws one.
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    return edit->style()
        ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, edit->fontMetrics().height()),
                           edit)
        .width();
}

int PageHeightForWidth(const QWidget* page, int width) {
    const QLayout* layout = page->layout();
    if (!layout)
        return page->minimumSizeHint().height();
    const int least = layout->totalMinimumSize().height();
    // A height-for-width layout, such as one with wrapping labels, can need more than its plain
    // minimum at a narrow width; the max keeps at least that minimum.
    return layout->hasHeightForWidth() ? std::max(least, layout->totalMinimumHeightForWidth(width))
                                       : least;
}
