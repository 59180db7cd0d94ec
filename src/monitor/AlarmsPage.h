#pragma once
// The account window's Alarms page: the alarms that watch a session.

#include "core/Views.h"

#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;

class TAlarmsPage final : public QWidget, public AlarmsPageView {
    Q_OBJECT
public:
    explicit TAlarmsPage(QWidget* parent = nullptr);

    void SetAlarmRows(const QList<AlarmRow>& rows, int selected) override;

    // Handlers.
    void Button12Click(); // Add
    void Button14Click(); // Edit
    void Button13Click(); // Remove
    void AlarmListViewDblClick();
    void Add2Click();
    void Edit4Click();
    void Remove3Click();

    QLabel* Label4 = nullptr;
    QTreeWidget* AlarmListView = nullptr;
    QPushButton* Button12 = nullptr;
    QPushButton* Button14 = nullptr;
    QPushButton* Button13 = nullptr;
    QMenu* PopupMenu4 = nullptr;
    QAction* Add2 = nullptr;
    QAction* Edit4 = nullptr;
    QAction* Remove3 = nullptr;

private:
    // Counts the refills, so a handler can tell its rows are still the ones
    // it looked at.
    int m_fills = 0;
    // The pop-up items and the double click: only while alarm editing is not
    // denied to the user.
    static bool AlarmEditingAllowed();
    int SelectedRow() const;
    // The columns as wide as their headings and values need, a cost limit
    // in the currency symbol in use.
    void fitColumns();
};
