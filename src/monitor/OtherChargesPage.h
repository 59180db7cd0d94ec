#pragma once
// The account window's Other Charges page: empty, and its tab is never shown.

#include <QWidget>

class TOtherChargesPage final : public QWidget {
    Q_OBJECT
public:
    explicit TOtherChargesPage(QWidget* parent = nullptr);
};
