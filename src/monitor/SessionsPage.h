#pragma once
// The account window's Sessions page: the sessions of a period, day by day.

#include "core/Views.h"

#include <QWidget>

class QPushButton;

class TSessionsPage final : public QWidget, public SessionsPageView {
    Q_OBJECT
public:
    explicit TSessionsPage(QWidget* parent = nullptr);

    // "Save Session Info As...": the session list as a text file.
    void Savesessioninfoas1Click();

    QPushButton* Button7 = nullptr;
    QPushButton* Button18 = nullptr;
};
