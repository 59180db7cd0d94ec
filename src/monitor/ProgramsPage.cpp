/*
 * Lists the programs that start with a session as a two-column tree (an auto-close tick and a file
 * name) and hands each user action to the core functions AddProgram, RemoveProgram,
 * WriteProgramAutoClose(s) and ProgramFileName. The core refills the rows through SetProgramRows.
 * While it does, m_filling keeps itemChanged from writing ticks back, and m_fills counts refills
 * so a handler that waited on a dialog can tell its item is stale. Rows are 0-based in the view
 * and 1-based in the core calls: view row 0 is program 1.
 */
#include "ProgramsPage.h"

#include "controls/ColumnWidths.h"
#include "core/Extended.h"
#include "core/Programs.h"
#include "core/Settings.h"
#include "core/State.h"
#include "platform/MessageLayer.h"
#include "platform/StoreFiles.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TProgramsPage::TProgramsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet5"));
    auto* layout = new QVBoxLayout(this);

    Label5 = new QLabel(QStringLiteral("Below is a list of programs that will be executed when "
                                       "you open a session, ie when you connect to the internet. "
                                       "To add new programs, press the Add button."),
                        this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setWordWrap(true);
    layout->addWidget(Label5);

    ProgramsListView = new QTreeWidget(this);
    ProgramsListView->setObjectName(QStringLiteral("ProgramsListView"));
    ProgramsListView->setHeaderLabels({QStringLiteral("Auto Close"), QStringLiteral("File name")});
    SetColumnWidths(ProgramsListView, {65, 428});
    ProgramsListView->setRootIsDecorated(false);
    ProgramsListView->setItemsExpandable(false);
    ProgramsListView->setAllColumnsShowFocus(true);
    ProgramsListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ProgramsListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ProgramsListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ProgramsListView->header()->setSectionsMovable(false);
    // The viewport, not the tree itself, receives the mouse releases, so the filter is installed
    // there and eventFilter compares against the viewport.
    ProgramsListView->viewport()->installEventFilter(this);
    layout->addWidget(ProgramsListView, 1);
    connect(ProgramsListView, &QTreeWidget::itemChanged, this,
            &TProgramsPage::ProgramsListViewItemChanged);
    connect(ProgramsListView, &QTreeWidget::itemDoubleClicked, this,
            [this] { ProgramsListViewDblClick(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button16 = new QPushButton(QStringLiteral("&Add"), this);
    Button16->setObjectName(QStringLiteral("Button16"));
    buttons->addWidget(Button16);
    Button2 = new QPushButton(QStringLiteral("&Remove"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    connect(Button16, &QPushButton::clicked, this, [this] { Button16Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TProgramsPage::SetProgramRows(const QList<ProgramRow>& rows, int selected) {
    // Counted before clearing, so a Remove prompt still open when the rows are replaced sees a
    // different count afterwards.
    ++m_fills;
    // setCheckState below would otherwise emit itemChanged for every new row and write each tick
    // straight back to the store.
    m_filling = true;
    ProgramsListView->clear();
    for (const ProgramRow& row : rows) {
        auto* item = new QTreeWidgetItem(ProgramsListView, {QString(), row.FileName});
        // No ItemIsEditable: the name cannot be edited in place, and only the tick column changes
        // by user action.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, row.AutoClose ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
    RefitColumns(ProgramsListView);
    // topLevelItem gives null for an index outside the rows, such as -1 or rows.size(), and then
    // no row is made current.
    if (QTreeWidgetItem* item = ProgramsListView->topLevelItem(selected)) {
        ProgramsListView->setCurrentItem(item);
        ProgramsListView->scrollToItem(item);
    }
}

void TProgramsPage::Button16Click() {
    TRACK("Properties", "Button16Click");
    const QString fileName = Messages().openFileName(QStringLiteral("Add start-up program"),
                                                     QString(), QStringLiteral("Programs (*)"));
    // The dialog takes only a file that exists.
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile() ||
        StoreFiles::refuseStoreFile(fileName))
        return;
    // The count kept in NumberOfPrograms is what AddProgram returns.
    NumberOfPrograms = AddProgram(fileName);
    UpdateProgramsList();
}

void TProgramsPage::Button2Click() {
    TRACK("Properties", "Button2Click");
    QTreeWidgetItem* item = ProgramsListView->currentItem();
    // A row can be current without being selected; only a selected row is removed.
    if (!item || !item->isSelected())
        return;
    const int fills = m_fills;
    // Taken before the prompt and made 1-based for RemoveProgram: the first row gives index 1.
    const int index = ProgramsListView->indexOfTopLevelItem(item) + 1;
    if (DeletePrompt &&
        MessageDlg(QStringLiteral("Are you sure you want to remove this program from the list?"),
                   MsgDlgType::Confirmation, mbYes | mbNo) != mbYes)
        return;
    // The list may have been refilled for another user while the box was
    // open.
    if (m_fills != fills)
        return;
    // The row leaves the view only when the core reports the removal, so the view keeps matching
    // the store without a refill.
    if (RemoveProgram(index))
        delete item;
}

bool TProgramsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ProgramsListView->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // After the view has handled the click, so a tick it toggles counts.
        QMetaObject::invokeMethod(
            this, [this] { ProgramsListViewClick(); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void TProgramsPage::ProgramsListViewClick() {
    TRACK("Properties", "ProgramsListViewClick");
    // Every row in one commit.
    QList<bool> ticks;
    // One flag per row in row order, unchecked and partially checked both counting as false.
    for (int row = 0; row < ProgramsListView->topLevelItemCount(); ++row)
        ticks.append(ProgramsListView->topLevelItem(row)->checkState(0) == Qt::Checked);
    WriteProgramAutoCloses(ticks);
}

void TProgramsPage::ProgramsListViewItemChanged(QTreeWidgetItem* item, int column) {
    // Column 0 holds the tick; a change to the name column, or one made during a refill, stores
    // nothing.
    if (m_filling || column != 0)
        return;
    storeTick(ProgramsListView->indexOfTopLevelItem(item));
}

void TProgramsPage::storeTick(int row) {
    const QTreeWidgetItem* item = ProgramsListView->topLevelItem(row);
    // A null item (row -1 or past the end) or a CurrentUser below 1 makes no write.
    if (!item || CurrentUser < 1)
        return;
    WriteProgramAutoClose(row + 1, item->checkState(0) == Qt::Checked);
}

void TProgramsPage::ProgramsListViewDblClick() {
    TRACK("Properties", "ProgramsListViewDblClick");
    QTreeWidgetItem* item = ProgramsListView->currentItem();
    if (!item || !item->isSelected())
        return;
    // The 1-based row number picks the stored file name, as in Button2Click.
    const QString fileName = ProgramFileName(ProgramsListView->indexOfTopLevelItem(item) + 1);
    // Opened as a document, the database would go to another program.
    if (StoreFiles::refuseStoreFile(fileName))
        return;
    const int slash = fileName.lastIndexOf('/');
    // The folder is the path before the last slash, kept at least one character long. "/bin/tool"
    // gives "/bin", "/tool" gives "/" rather than an empty string, and a name without a slash
    // gives an empty folder.
    const QString folder = slash < 0 ? QString() : fileName.left(std::max(slash, 1));
    ShellExecuteOpen(fileName, QString(), folder, SW_SHOW);
}
