/*
 * Builds a one-column tree widget whose items keep a tick state and a cut mark as item data. Both
 * are drawn through a two-picture image list made in the constructor. A click (itemClicked) and an
 * unmodified Space both go to toggleSelected, which flips the tick through setTicked and emits
 * optionToggled. Every state change goes through showImage, which refreshes the item's icon and
 * text colour.
 */
#include "OptionList.h"

#include "ImageList.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

namespace {

// Draws a 16 x 16 rounded box on a transparent pixmap, adding a tick stroke when asked. The size
// matches the image list, so Add keeps the picture unscaled.
QPixmap tickPicture(bool ticked) {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 80, 120), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
    if (ticked) {
        p.setPen(QPen(QColor(20, 130, 40), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.8), QPointF(11.8, 4.8)}));
    }
    return picture;
}

} // namespace

TOptionList::TOptionList(const QString& column, QWidget* parent)
    : QTreeWidget(parent), m_images(new TImageList(16, 16, this)) {
    // The order matters: the empty box becomes image 0 and the ticked one image 1, the two values
    // stored under ImageRole.
    m_images->Add(tickPicture(false));
    m_images->Add(tickPicture(true));
    setColumnCount(1);
    setHeaderLabels({column});
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setSectionsClickable(false);
    setIconSize(QSize(16, 16));
    connect(this, &QTreeWidget::itemClicked, this, &TOptionList::toggleSelected);
}

int TOptionList::addOption(const QString& text, bool ticked) {
    auto* item = new QTreeWidgetItem(this, {text});
    item->setData(0, ImageRole, ticked ? 1 : 0);
    showImage(item);
    // Items are only ever added at top level, so the returned top-level index is the row the other
    // methods take.
    return indexOfTopLevelItem(item);
}

bool TOptionList::isTicked(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item && item->data(0, ImageRole).toInt() == 1;
}

void TOptionList::setTicked(int row, bool on) {
    if (QTreeWidgetItem* item = topLevelItem(row)) {
        item->setData(0, ImageRole, on ? 1 : 0);
        showImage(item);
    }
}

bool TOptionList::isCut(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item && item->data(0, CutRole).toBool();
}

void TOptionList::setCut(int row, bool on) {
    if (QTreeWidgetItem* item = topLevelItem(row)) {
        item->setData(0, CutRole, on);
        showImage(item);
    }
}

void TOptionList::toggleSelected() {
    QTreeWidgetItem* item = currentItem();
    // With no selected current item, or with a cut one, nothing changes and nothing is emitted.
    if (!item || !item->isSelected() || item->data(0, CutRole).toBool())
        return;
    const int row = indexOfTopLevelItem(item);
    setTicked(row, !isTicked(row));
    emit optionToggled(row);
}

void TOptionList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        toggleSelected();
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void TOptionList::showImage(QTreeWidgetItem* item) {
    const bool cut = item->data(0, CutRole).toBool();
    // Any ImageRole value other than 1 shows image 0.
    QPixmap picture = m_images->Pixmap(item->data(0, ImageRole).toInt() == 1 ? 1 : 0);
    if (cut) {
        // Ghosted: the disabled look of the image and a grey text.
        picture = QIcon(picture).pixmap(picture.size(), QIcon::Disabled);
        item->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
    } else {
        // Clearing the foreground role lets an item that was ghosted fall back to the view's
        // normal text colour.
        item->setData(0, Qt::ForegroundRole, QVariant());
    }
    item->setIcon(0, QIcon(picture));
}
