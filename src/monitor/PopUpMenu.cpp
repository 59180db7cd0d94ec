#include "PopUpMenu.h"

TPopupMenuForm* PopupMenuForm = nullptr;

TPopupMenuForm::TPopupMenuForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("PopupMenuForm"));
    PopupMenuForm = this;
}
