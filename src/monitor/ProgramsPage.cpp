#include "ProgramsPage.h"

#include <QPushButton>
#include <QVBoxLayout>

TProgramsPage::TProgramsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet5"));
    auto* layout = new QVBoxLayout(this);
    Button16 = new QPushButton(QStringLiteral("&Add"), this);
    Button16->setObjectName(QStringLiteral("Button16"));
    layout->addWidget(Button16);
    Button2 = new QPushButton(QStringLiteral("&Remove"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    layout->addWidget(Button2);
    layout->addStretch();
}
