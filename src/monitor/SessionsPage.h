#pragma once
// The account window's Sessions page: the sessions of a period, day by day.

#include "core/Views.h"

#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class SessionListModel;

class TSessionsPage final : public QWidget, public SessionsPageView {
    Q_OBJECT
public:
    explicit TSessionsPage(QWidget* parent = nullptr);
    ~TSessionsPage() override;

    // SessionsPageView
    void SetSessionRows(const SessionList& list, bool gridLines) override;
    void SetAccountPeriodItems(const AccountPeriodItemList& items, int selected) override;
    int SelectedAccountPeriod() const override;
    int AccountPeriodCount() const override;
    void UpdateLiveSessionRow(const QString& DateText, const SessionRow& Live) override;
    bool SelectedSessionRow(QString& DateText, int& Session) const override;

    // The rows as the list shows them, and their days.
    const SessionList& List() const;
    const QList<SessionRow>& Rows() const;
    // The open session's row while it blinks (-1: none).
    int LiveRow() const;

    // Handlers.
    void AccountComboBoxChange();
    void Button7Click();
    void Button18Click();
    void Edit3Click();
    void Remove1Click();
    void SessionInfoListViewDblClick();
    // The File menu's "&Save Session Info As...".
    void Savesessioninfoas1Click();

    QLabel* Label2 = nullptr;
    QComboBox* AccountComboBox = nullptr;
    QTableView* SessionInfoListView = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* Button18 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* Edit3 = nullptr;
    QAction* Remove1 = nullptr;

private:
    // Restriction bit 4 ("Disable session editing") for a user who is not
    // the administrator.
    static bool SessionEditingLocked();
    void editSelected();
    void removeSelected();
    // The columns as wide as their headings and the widest texts they can
    // show need, in the font and currency symbol in use.
    void fitColumns();

    SessionListModel* m_model = nullptr;
};
