#pragma once
// The bill window: lives for the whole run, shown when an account period
// ends.

#include <QDialog>

class TBillForm : public QDialog {
    Q_OBJECT
public:
    explicit TBillForm(QWidget* parent = nullptr);
    ~TBillForm() override;
};

extern TBillForm* BillForm;
