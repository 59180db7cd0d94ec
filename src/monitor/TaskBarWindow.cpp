#include "TaskBarWindow.h"

TTaskBarWindowForm* TaskBarWindowForm = nullptr;

TTaskBarWindowForm::TTaskBarWindowForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("TaskBarWindowForm"));
    resize(141, 20);
    TaskBarWindowForm = this;
}
