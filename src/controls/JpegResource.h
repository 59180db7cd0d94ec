#pragma once
// The program's own JPEG pictures, numbered as the windows name them:
// 1 is the 373 x 197 logo of the splash and about windows, 3 the 713 x 518
// background of the about and report windows.

#include <QImage>

class QLabel;

// The picture; null when there is none of that number.
QImage JpegResource(int ResourceId);
// Shows the picture in the label (nothing when there is none).
void LoadJpegResource(int ResourceId, QLabel* Image);
