/*
 * Builds the Alarms page: a list of alarm rows, a pop-up menu on the list and a row of Add, Edit
 * and Remove buttons. The core fills the list through SetAlarmRows, which counts each refill in
 * m_fills. Add and Edit open TAlarmForm modally and delete it when exec returns. Remove asks for
 * confirmation and then calls RemoveAlarm. List rows count from 0 and alarms from 1, so row r is
 * alarm r + 1. The pop-up items and the double click check AlarmEditingAllowed first; the buttons
 * call their handlers with no such check.
 */
#include "AlarmsPage.h"

#include "controls/ColumnWidths.h"
#include "core/Alarms.h"
#include "core/Extended.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "core/State.h"
#include "gui/DialogShow.h"
#include "platform/Locale.h"
#include "platform/MessageLayer.h"
#include "setup/Alarm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TAlarmsPage::TAlarmsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet1"));
    auto* layout = new QVBoxLayout(this);

    Label4 = new QLabel(QStringLiteral("An alarm can be used to give reminders or set limts for "
                                       "online time, online cost etc. To add a new alarm press the "
                                       "add button."),
                        this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setWordWrap(true);
    layout->addWidget(Label4);

    AlarmListView = new QTreeWidget(this);
    AlarmListView->setObjectName(QStringLiteral("AlarmListView"));
    AlarmListView->setHeaderLabels({QStringLiteral("Description"), QStringLiteral("Limit"),
                                    QStringLiteral("Hang Up"), QStringLiteral("Start"),
                                    QStringLiteral("End"), QStringLiteral("Days")});
    // Fitted before any row exists, so the headings and sample values set the widths even while
    // the list is empty.
    fitColumns();
    AlarmListView->setRootIsDecorated(false);
    AlarmListView->setItemsExpandable(false);
    AlarmListView->setAllColumnsShowFocus(true);
    AlarmListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    AlarmListView->setSelectionMode(QAbstractItemView::SingleSelection);
    AlarmListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AlarmListView->header()->setSectionsMovable(false);
    layout->addWidget(AlarmListView, 1);
    // The double click goes through AlarmListViewDblClick, which checks the permission and the
    // selection before editing.
    connect(AlarmListView, &QTreeWidget::itemDoubleClicked, this,
            [this] { AlarmListViewDblClick(); });

    PopupMenu4 = new QMenu(this);
    PopupMenu4->setObjectName(QStringLiteral("PopupMenu4"));
    Add2 = PopupMenu4->addAction(QStringLiteral("&Add"));
    Add2->setObjectName(QStringLiteral("Add2"));
    Edit4 = PopupMenu4->addAction(QStringLiteral("&Edit"));
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Remove3 = PopupMenu4->addAction(QStringLiteral("&Remove"));
    Remove3->setObjectName(QStringLiteral("Remove3"));
    connect(Add2, &QAction::triggered, this, [this] { Add2Click(); });
    connect(Edit4, &QAction::triggered, this, [this] { Edit4Click(); });
    connect(Remove3, &QAction::triggered, this, [this] { Remove3Click(); });
    AlarmListView->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, so it is mapped from the viewport to place the
    // menu under the pointer.
    connect(AlarmListView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu4->popup(AlarmListView->viewport()->mapToGlobal(at));
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button12 = new QPushButton(QStringLiteral("&Add"), this);
    Button12->setObjectName(QStringLiteral("Button12"));
    buttons->addWidget(Button12);
    Button14 = new QPushButton(QStringLiteral("&Edit"), this);
    Button14->setObjectName(QStringLiteral("Button14"));
    buttons->addWidget(Button14);
    Button13 = new QPushButton(QStringLiteral("&Remove"), this);
    Button13->setObjectName(QStringLiteral("Button13"));
    buttons->addWidget(Button13);
    layout->addLayout(buttons);
    connect(Button12, &QPushButton::clicked, this, [this] { Button12Click(); });
    connect(Button14, &QPushButton::clicked, this, [this] { Button14Click(); });
    connect(Button13, &QPushButton::clicked, this, [this] { Button13Click(); });
}

void TAlarmsPage::SetAlarmRows(const QList<AlarmRow>& rows, int selected) {
    // Counted before clear() deletes the old items, so a handler waiting in a modal box can tell
    // its item pointer is stale.
    ++m_fills;
    AlarmListView->clear();
    for (const AlarmRow& row : rows)
        new QTreeWidgetItem(AlarmListView,
                            {row.Description, row.Limit, row.HangUp, row.Start, row.End, row.Days});
    // Refitted on every fill, because the Limit column's width depends on the currency symbol in
    // use at that moment.
    fitColumns();
    // topLevelItem gives null for an index out of range, such as -1 or the row count, so then no
    // row is selected.
    if (QTreeWidgetItem* item = AlarmListView->topLevelItem(selected)) {
        AlarmListView->setCurrentItem(item);
        AlarmListView->scrollToItem(item);
    }
}

void TAlarmsPage::fitColumns() {
    // A cost limit is the symbol in use and at most five characters, as the
    // alarm editor keeps it; a time limit runs to hundreds of hours.
    const QString cost = Fmt().CurrencyString + QStringLiteral(" 0.000");
    const QString time = QStringLiteral("100:00");
    const QString clock = QStringLiteral("00:00");
    // One entry per column, in the order of the six headings.
    FitColumns(AlarmListView, {{150, AlarmTypeNames},
                               {68, {cost, time}},
                               {54, {QStringLiteral("Yes"), QStringLiteral("No")}},
                               {50, {clock}},
                               {50, {clock}},
                               {180, {QStringLiteral("Mon, Tue, Wed, Thu, Fri, Sat, Sun")}}});
}

int TAlarmsPage::SelectedRow() const {
    QTreeWidgetItem* item = AlarmListView->currentItem();
    // A current item that is no longer selected counts as no selection, giving -1.
    if (!item || !item->isSelected())
        return -1;
    return AlarmListView->indexOfTopLevelItem(item);
}

bool TAlarmsPage::AlarmEditingAllowed() {
    // Only the bit of value 4 matters: Restrictions 6 has it, so only an admin passes, while 3
    // lacks it and everyone passes.
    return (Restrictions & 4) == 0 || IsAdmin;
}

void TAlarmsPage::Button12Click() {
    TRACK("Properties", "Button12Click");
    auto* form = new TAlarmForm(window());
    AlarmForm = form;
    form->setWindowTitle(QStringLiteral("Add new alarm"));
    form->exec();
    delete form;
}

void TAlarmsPage::Button14Click() {
    TRACK("Properties", "Button14Click");
    const int row = SelectedRow();
    // Editing needs at least one stored alarm and a selected row; otherwise nothing opens.
    if (NumberOfAlarms == 0 || row < 0)
        return;
    auto* form = new TAlarmForm(window());
    AlarmForm = form;
    // Row 0 loads alarm 1.
    form->LoadAlarm(row + 1);
    form->setWindowTitle(QStringLiteral("Edit alarm"));
    form->exec();
    delete form;
}

void TAlarmsPage::Button13Click() {
    TRACK("Properties", "Button13Click");
    const int row = SelectedRow();
    if (row < 0)
        return;
    // The item is taken before the confirmation box, which is why the refill check below must come
    // before it is used.
    QTreeWidgetItem* item = AlarmListView->topLevelItem(row);
    const int fills = m_fills;
    // With DeletePrompt off, removal goes ahead at once; with it on, only Yes goes on.
    if (DeletePrompt && MessageDlg(QStringLiteral("Are you sure you want to remove the alarm?"),
                                   MsgDlgType::Confirmation, mbYes | mbNo) != mbYes)
        return;
    // The list may have been refilled for another user while the box was
    // open.
    if (m_fills != fills)
        return;
    // The row is removed from the list only when RemoveAlarm reports success; deleting the item
    // takes it out of the tree.
    if (RemoveAlarm(row + 1))
        delete item;
}

void TAlarmsPage::AlarmListViewDblClick() {
    TRACK("Properties", "AlarmListViewDblClick");
    // A double click on empty space with no selection does nothing; Button14Click checks the
    // selection again.
    if (AlarmEditingAllowed() && SelectedRow() >= 0)
        Button14Click();
}

void TAlarmsPage::Add2Click() {
    TRACK("Properties", "Add2Click");
    // The Add item only runs while the user may edit alarms.
    if (AlarmEditingAllowed())
        Button12Click();
}

void TAlarmsPage::Edit4Click() {
    TRACK("Properties", "Edit4Click");
    // The Edit item only runs while the user may edit alarms.
    if (AlarmEditingAllowed())
        Button14Click();
}

void TAlarmsPage::Remove3Click() {
    TRACK("Properties", "Remove3Click");
    // The Remove item only runs while the user may edit alarms.
    if (AlarmEditingAllowed())
        Button13Click();
}
