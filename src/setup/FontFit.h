#pragma once
// The settings dialog and the wizard keep their design sizes at the default
// font. Where the desktop's font is larger, what needs more room grows: lists
// to show each item whole, edits and buttons to their texts, the pages and
// the window to what their layouts need. Measured once the window is
// polished, since a style sheet's font reaches the widgets only then.

#include <QSize>

class QAbstractButton;
class QLineEdit;
class QString;
class QTreeView;
class QWidget;

// The size that shows every row of a list or tree whole, its heading too,
// without scrolling.
QSize WholeItemsSize(const QTreeView* view);

// The width an edit needs to show Sample whole, frame and margins included.
int EditWidthFor(const QLineEdit* edit, const QString& sample);

// The size a push button needs to show its whole text.
QSize ButtonSizeFor(const QAbstractButton* button);

// The least height Page needs at Width, its wrapped texts wrapped there.
int PageHeightForWidth(const QWidget* page, int width);
