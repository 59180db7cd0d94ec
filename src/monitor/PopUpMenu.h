#pragma once
// The narrow banner that stands beside the tray menu while it is open.

#include <QWidget>

class TPopupMenuForm : public QWidget {
    Q_OBJECT
public:
    explicit TPopupMenuForm(QWidget* parent = nullptr);
};

extern TPopupMenuForm* PopupMenuForm;
