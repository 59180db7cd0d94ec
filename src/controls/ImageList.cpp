/*
 * Holds pixmaps at one fixed size in the order they were added, so the index Add returns keeps
 * naming its picture. Each Add emits Changed. A lookup or draw with an index outside the list
 * gives a null pixmap or draws nothing.
 */
#include "controls/ImageList.h"

#include <QIcon>
#include <QPainter>

TImageList::TImageList(int width, int height, QObject* parent)
    : QObject(parent), m_width(width), m_height(height) {}

int TImageList::Add(const QPixmap& pixmap) {
    m_images.append(
        pixmap.size() == QSize(m_width, m_height)
            ? pixmap
            : pixmap.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    emit Changed();
    return Count() - 1;
}

QPixmap TImageList::Pixmap(int index) const {
    return index >= 0 && index < Count() ? m_images[index] : QPixmap();
}

void TImageList::Draw(QPainter& painter, int x, int y, int index, bool enabled) const {
    if (index < 0 || index >= Count())
        return;
    if (enabled)
        painter.drawPixmap(x, y, m_images[index]);
    else
        painter.drawPixmap(x, y,
                           QIcon(m_images[index]).pixmap(m_images[index].size(), QIcon::Disabled));
}
