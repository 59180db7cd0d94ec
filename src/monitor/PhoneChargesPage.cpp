#include "PhoneChargesPage.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TPhoneChargesPage::TPhoneChargesPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet3"));
    auto* layout = new QVBoxLayout(this);
    CostEdit = new QLineEdit(this);
    CostEdit->setObjectName(QStringLiteral("CostEdit"));
    layout->addWidget(CostEdit);
    ConnectionEdit = new QLineEdit(this);
    ConnectionEdit->setObjectName(QStringLiteral("ConnectionEdit"));
    layout->addWidget(ConnectionEdit);
    MinimumChargeRadio = new QRadioButton(QStringLiteral("Minimum charge"), this);
    MinimumChargeRadio->setObjectName(QStringLiteral("MinimumChargeRadio"));
    layout->addWidget(MinimumChargeRadio);
    StandingChargeRadio = new QRadioButton(QStringLiteral("Base charge"), this);
    StandingChargeRadio->setObjectName(QStringLiteral("StandingChargeRadio"));
    layout->addWidget(StandingChargeRadio);
    Button3 = new QPushButton(QStringLiteral("&Add..."), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    layout->addWidget(Button3);
    Button4 = new QPushButton(QStringLiteral("&Remove"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    layout->addWidget(Button4);
    Button5 = new QPushButton(QStringLiteral("&Copy"), this);
    Button5->setObjectName(QStringLiteral("Button5"));
    layout->addWidget(Button5);
    Button6 = new QPushButton(QStringLiteral("&Load..."), this);
    Button6->setObjectName(QStringLiteral("Button6"));
    layout->addWidget(Button6);
    Button8 = new QPushButton(QStringLiteral("&Save..."), this);
    Button8->setObjectName(QStringLiteral("Button8"));
    layout->addWidget(Button8);
    Button15 = new QPushButton(QStringLiteral("&Holidays..."), this);
    Button15->setObjectName(QStringLiteral("Button15"));
    layout->addWidget(Button15);
    layout->addStretch();
}
