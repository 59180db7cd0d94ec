#pragma once
// The account window's Programs page: the programs started with a session.

#include "core/Views.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TProgramsPage final : public QWidget, public ProgramsPageView {
    Q_OBJECT
public:
    explicit TProgramsPage(QWidget* parent = nullptr);

    void SetProgramRows(const QList<ProgramRow>& rows, int selected) override;

    // Handlers.
    void Button16Click(); // Add
    void Button2Click();  // Remove
    // Any click in the list: stores every row's tick.
    void ProgramsListViewClick();
    // Runs the selected program now, apart from the session.
    void ProgramsListViewDblClick();

    QLabel* Label5 = nullptr;
    QTreeWidget* ProgramsListView = nullptr;
    QPushButton* Button16 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Counts the refills, so a handler can tell its rows are still the ones
    // it looked at.
    int m_fills = 0;
    // A tick changed by mouse or keyboard is stored at once.
    void ProgramsListViewItemChanged(QTreeWidgetItem* item, int column);
    void storeTick(int row);

    bool m_filling = false;
};
