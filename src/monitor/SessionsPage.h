#pragma once
// The account window's Sessions page: the sessions of a period, day by day.

#include "core/Views.h"

#include <QWidget>

class QPushButton;

class TSessionsPage final : public QWidget, public SessionsPageView {
    Q_OBJECT
public:
    explicit TSessionsPage(QWidget* parent = nullptr);

    QPushButton* Button7 = nullptr;
    QPushButton* Button18 = nullptr;
};
