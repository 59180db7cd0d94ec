#pragma once
// The option list: a one-column list whose items carry image 1 (ticked) or
// 0 (unticked). A click, or Space, toggles the selected item unless it is
// marked "cut", which shows it ghosted and locked.

#include <QTreeWidget>

class TImageList;

class TOptionList : public QTreeWidget {
    Q_OBJECT
public:
    // The item's image index (0 or 1) and its "cut" mark, as item data.
    static constexpr int ImageRole = Qt::UserRole;
    static constexpr int CutRole = Qt::UserRole + 1;

    explicit TOptionList(const QString& column, QWidget* parent = nullptr);

    // The two tick images: 0 an empty box, 1 a ticked one.
    TImageList* Images() const { return m_images; }

    int addOption(const QString& text, bool ticked = false);
    bool isTicked(int row) const;
    void setTicked(int row, bool on);
    bool isCut(int row) const;
    void setCut(int row, bool on);
    // Toggles the selected item unless it is cut, as a click does.
    void toggleSelected();

signals:
    // The user toggled the item of this row.
    void optionToggled(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showImage(QTreeWidgetItem* item);

    TImageList* m_images;
};
