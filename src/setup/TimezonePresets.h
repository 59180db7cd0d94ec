#pragma once
// The preset dialog: the time-zone preset files of the program's folder, to
// load one into the logged-in user's tariff or to delete one.

#include <QDialog>

class DialogShow;
class QLabel;
class QPushButton;
class QTreeWidget;
class TLinkLabel;

class TTimeZonePresetsForm final : public QDialog {
    Q_OBJECT
public:
    explicit TTimeZonePresetsForm(QWidget* parent = nullptr);

    void FormShow();
    void PresetListViewChange();
    void Button1Click(); // load
    void PresetListViewDblClick();
    void Button3Click(); // remove
    void Button2Click(); // cancel

    QTreeWidget* PresetListView = nullptr;
    QLabel* Label27 = nullptr;
    TLinkLabel* LinkLabel1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The caption of the selected row; empty with none.
    QString SelectedPreset() const;
};

void registerTimezonePresetsDialog(DialogShow& host);
