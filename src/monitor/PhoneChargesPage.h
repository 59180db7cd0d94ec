#pragma once
// The account window's Phone Charges page: the tariff of one day type as a
// 24-hour pie, and the selected zone's charges.

#include "core/Views.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QRadioButton;

class TPhoneChargesPage final : public QWidget, public PhoneChargesPageView {
    Q_OBJECT
public:
    explicit TPhoneChargesPage(QWidget* parent = nullptr);

    QLineEdit* CostEdit = nullptr;
    QLineEdit* ConnectionEdit = nullptr;
    QRadioButton* MinimumChargeRadio = nullptr;
    QRadioButton* StandingChargeRadio = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* Button8 = nullptr;
    QPushButton* Button15 = nullptr;
};
