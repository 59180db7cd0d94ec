#pragma once
// What of a list's headings and cells its columns cut off, measured as the
// view draws them: a heading's text with the style's padding; a cell's text
// with the font's own advance between the item's text margins (and a
// table's grid line, a tree's indentation). Each problem reads
// "<column heading> "<text>": needs N px, has M". And the desktop fonts and
// locales such a test runs at.

#include "platform/Locale.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QStringList>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTreeView>
#include <QtTest>

#include <initializer_list>
#include <utility>

// The width a heading needs: its text with the header's font and the
// style's padding (these lists never sort: no room for a sort mark).
inline int headingWidth(const QHeaderView* header, int section) {
    QStyleOptionHeader option;
    option.initFrom(header);
    option.section = section;
    option.text = header->model()->headerData(section, Qt::Horizontal).toString();
    return header->style()
        ->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header)
        .width();
}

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
        const int headingNeed = headingWidth(header, c);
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

// The rows of a test of a list's columns: in each locale with the currency
// symbol given for it, at Qt's default font (0 points), at the desktop's
// larger fonts set as the application's font (10, 11 and 12 pt), and at
// 12 pt by a style sheet. Columns: locale, symbol, points, styleSheet.
inline void
addDesktopFontRows(std::initializer_list<std::pair<const char*, const char*>> localeSymbols) {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<int>("points"); // 0: the default font
    QTest::addColumn<bool>("styleSheet");
    for (const auto& [locale, symbol] : localeSymbols) {
        QTest::addRow("%s default font", locale)
            << QString(locale) << QString(symbol) << 0 << false;
        for (int points : {10, 11, 12})
            QTest::addRow("%s %d pt", locale, points)
                << QString(locale) << QString(symbol) << points << false;
        QTest::addRow("%s 12 pt style sheet", locale)
            << QString(locale) << QString(symbol) << 12 << true;
    }
}

// In a test with those rows: the row's locale, with its currency symbol, as
// the formats in use.
inline void useRowFormats() {
    QFETCH(QString, locale);
    QFETCH(QString, symbol);
    FormatSettings formats = FormatSettings::fromLocale(QLocale(locale));
    formats.CurrencyString = symbol;
    setFmt(formats);
}
