#pragma once
// What of a list's headings and cells its columns cut off, measured as the
// view draws them: a heading's text with the style's padding; a cell's text
// with the font's own advance between the item's text margins (and a
// table's grid line, a tree's indentation). Each problem reads
// "<column heading> "<text>": needs N px, has M".

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QStringList>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTreeView>
#include <QtTest>

inline QStringList cutColumnTexts(const QAbstractItemView* view, int rowsAtMost = 3000) {
    QStringList problems;
    const auto* tree = qobject_cast<const QTreeView*>(view);
    const auto* table = qobject_cast<const QTableView*>(view);
    const QHeaderView* header = tree ? tree->header() : table ? table->horizontalHeader() : nullptr;
    const QAbstractItemModel* model = view->model();
    if (!header || !model)
        return {QStringLiteral("no list with columns")};
    const int textMargin =
        view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const QFontMetrics fm(view->font());
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString heading = model->headerData(c, Qt::Horizontal).toString();
        const int have = header->sectionSize(c);
        const auto report = [&](const QString& text, int need) {
            problems << QStringLiteral("%1 \"%2\": needs %3 px, has %4")
                            .arg(heading, text)
                            .arg(need)
                            .arg(have);
        };
        QStyleOptionHeader option;
        option.initFrom(header);
        option.section = c;
        option.text = heading;
        const int headingNeed =
            header->style()
                ->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header)
                .width();
        if (headingNeed > have)
            report(heading, headingNeed);
        const int extra = (table && table->showGrid() ? 1 : 0) +
                          (tree && c == 0 && tree->rootIsDecorated() ? tree->indentation() : 0);
        int widest = 0;
        QString widestText;
        for (int r = 0; r < std::min(model->rowCount(), rowsAtMost); ++r) {
            const QString text = model->index(r, c).data().toString();
            const int need = fm.horizontalAdvance(text) + 2 * textMargin + extra;
            if (need > widest) {
                widest = need;
                widestText = text;
            }
        }
        if (widest > have)
            report(widestText, widest);
    }
    return problems;
}

// Fails the test with what is cut, when anything is.
#define VERIFY_COLUMNS_FIT(view)                                                                   \
    do {                                                                                           \
        const QStringList cut_ = cutColumnTexts(view);                                             \
        QVERIFY2(cut_.isEmpty(), qPrintable(cut_.join(QLatin1Char('\n'))));                        \
    } while (false)

// The columns' total beyond what the list shows without scrolling sideways
// (0: every column is in view).
inline int columnsBeyondView(const QAbstractItemView* view) {
    const auto* tree = qobject_cast<const QTreeView*>(view);
    const auto* table = qobject_cast<const QTableView*>(view);
    const QHeaderView* header = tree ? tree->header() : table->horizontalHeader();
    // The last column of a tree stretches into the room left; what it needs
    // is its width as set, not as stretched.
    int total = 0;
    for (int c = 0; c < header->count(); ++c)
        total += header->sectionSize(c);
    return std::max(0, total - view->viewport()->width());
}

// The desktop's font for as long as it lives: Qt's default (0 points), a
// larger application font, or a style sheet's, which reaches each widget
// only when the widget is polished.
class DesktopFont {
public:
    DesktopFont(int points, bool styleSheet) : m_font(QApplication::font()) {
        if (styleSheet) {
            qApp->setStyleSheet(QStringLiteral("* { font-size: %1pt; }").arg(points));
        } else if (points > 0) {
            QFont larger = m_font;
            larger.setPointSize(points);
            QApplication::setFont(larger);
        }
    }
    ~DesktopFont() {
        qApp->setStyleSheet(QString());
        QApplication::setFont(m_font);
    }
    DesktopFont(const DesktopFont&) = delete;
    DesktopFont& operator=(const DesktopFont&) = delete;

private:
    QFont m_font;
};
