#pragma once
// The account window's Alarms page: the alarms that watch a session.

#include "core/Views.h"

#include <QWidget>

class QPushButton;

class TAlarmsPage final : public QWidget, public AlarmsPageView {
    Q_OBJECT
public:
    explicit TAlarmsPage(QWidget* parent = nullptr);

    QPushButton* Button12 = nullptr;
    QPushButton* Button14 = nullptr;
    QPushButton* Button13 = nullptr;
};
