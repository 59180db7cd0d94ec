#pragma once
// Pictures read by a named format: a reader left to guess the format asks
// every image plugin first, which loads them all for the rest of the run.

#include <QImage>
#include <QPixmap>
#include <QString>

// Null when the picture is missing or not of that format ("png", "jpeg").
QImage ReadPicture(const QString& path, const char* format);
QPixmap ReadPixmap(const QString& path, const char* format);
