#pragma once
// The account window's Programs page: the programs started with a session.

#include "core/Views.h"

#include <QWidget>

class QPushButton;

class TProgramsPage final : public QWidget, public ProgramsPageView {
    Q_OBJECT
public:
    explicit TProgramsPage(QWidget* parent = nullptr);

    QPushButton* Button16 = nullptr;
    QPushButton* Button2 = nullptr;
};
