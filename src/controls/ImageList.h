#pragma once
// A list of equally sized images, addressed by index, that tells its users
// when it changes.

#include <QObject>
#include <QPixmap>
#include <QVector>

class QPainter;

class TImageList : public QObject {
    Q_OBJECT
public:
    TImageList(int width, int height, QObject* parent = nullptr);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Count() const { return int(m_images.size()); }

    // Scales the pixmap to the list's size; returns its index.
    int Add(const QPixmap& pixmap);
    QPixmap Pixmap(int index) const;
    // An index outside the list draws nothing.
    void Draw(QPainter& painter, int x, int y, int index, bool enabled = true) const;

signals:
    void Changed();

private:
    int m_width;
    int m_height;
    QVector<QPixmap> m_images;
};
