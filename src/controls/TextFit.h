#pragma once
// Widgets keep their design sizes at the default font; where a larger
// desktop font needs more room for a text, they grow to it, so the text is
// whole. Each fit is made again whenever the widget's font or style changes:
// a style sheet's font reaches a widget only when it is polished, after its
// window was built, and the desktop may change its font at any time. The
// measures (ButtonTextWidth, WholeRowsSize, ...) read the font as it stands,
// for a window that fits itself once it is polished.

#include <QSize>

#include <functional>

class QAbstractButton;
class QLineEdit;
class QString;
class QTreeView;
class QTreeWidget;
class QWidget;

// The width Button needs to show its whole text (and its icon) at its font:
// the text with the style's margin and frame on either side.
int ButtonTextWidth(const QAbstractButton* button);

// The size Button needs to show its whole text: ButtonTextWidth wide, and as
// high as the font's line with the style's frame and a little air above and
// below.
QSize ButtonTextSize(const QAbstractButton* button);

// Button is at least as wide as it was made, and as its text needs.
void FitButtonToText(QAbstractButton* button);

// Every push button below Parent, as FitButtonToText.
void FitButtonsToText(QWidget* parent);

// The size that shows every row of View whole (the expanded branches' rows,
// the widest with its indentation), its heading too when shown, without
// scrolling.
QSize WholeRowsSize(const QTreeView* view);

// Tree is DesignHeight high, or as high as all its rows need when that is
// more, so no row is cut off at the bottom.
void FitTreeToRows(QTreeWidget* tree, int designHeight);

// The width Edit needs to show Sample whole, frame and margins included.
int EditWidthFor(const QLineEdit* edit, const QString& sample);

// Window keeps the size it was given (or, when it may be resized, its least
// size), and grows to what its layout needs whenever that is more: the
// texts of a larger font. A window of fixed size stays fixed.
void GrowToLayout(QWidget* window);

// What Window's layout needs at least, its menu bar included; an empty size
// when it has no layout.
QSize LayoutNeeds(const QWidget* window);

// The least height Page needs at Width, its wrapped texts wrapped there.
int PageHeightForWidth(const QWidget* page, int width);

// Runs Fit now, and again whenever Widget's font or style changes.
void KeepFitted(QWidget* widget, std::function<void()> fit);
