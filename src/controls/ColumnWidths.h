#pragma once
// List columns keep their design widths, but never narrower than their
// heading needs with the desktop's font, so no heading is cut off.

#include <initializer_list>

class QTreeView;

void SetColumnWidths(QTreeView* view, std::initializer_list<int> widths);
