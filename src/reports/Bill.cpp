#include "Bill.h"

TBillForm* BillForm = nullptr;

TBillForm::TBillForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("BillForm"));
    BillForm = this;
}

TBillForm::~TBillForm() {
    if (BillForm == this)
        BillForm = nullptr;
}
