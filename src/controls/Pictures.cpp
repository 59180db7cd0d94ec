/*
 * Reads images only through the named format's plugin; ReadPixmap converts that result into a
 * pixmap.
 */
#include "Pictures.h"

#include <QImageReader>

QImage ReadPicture(const QString& path, const char* format) {
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QPixmap ReadPixmap(const QString& path, const char* format) {
    return QPixmap::fromImage(ReadPicture(path, format));
}
