#pragma once
// The small always-on-top window with the running time and cost of the
// session.

#include <QWidget>

class TTaskBarWindowForm : public QWidget {
    Q_OBJECT
public:
    explicit TTaskBarWindowForm(QWidget* parent = nullptr);
};

extern TTaskBarWindowForm* TaskBarWindowForm;
