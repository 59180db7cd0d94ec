/*
 * Builds an empty page whose single stretch fills its vertical layout.
 */
#include "OtherChargesPage.h"

#include <QVBoxLayout>

TOtherChargesPage::TOtherChargesPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet4"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
}
