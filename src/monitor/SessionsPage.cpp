/*
 * The sessions page of the account window: a period combo, a table of the logged-in user's
 * sessions for that period, and Edit and Remove commands reached by buttons, a context menu and
 * double-click. SetAccountPeriodItems and SetSessionRows fill it; SessionListModel keeps the rows
 * and makes cell texts only when asked, and UpdateLiveSessionRow rewrites the open session's row
 * in place and flips its highlight. Edit and remove start from SelectedSessionRow and refuse while
 * a session is open. Column widths are refitted from sample texts after every new list.
 */
#include "SessionsPage.h"

#include "controls/ColumnWidths.h"
#include "controls/ExportFile.h"
#include "controls/PeriodCombo.h"
#include "core/Dialogs.h"
#include "core/Extended.h"
#include "core/SessionList.h"
#include "core/SessionRecords.h"
#include "core/Settings.h"
#include "core/State.h"
#include "core/Totals.h"
#include "platform/Locale.h"
#include "platform/MessageLayer.h"
#include "platform/StoreFiles.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shown when Edit or Remove is asked for while a session is open, both before and after the remove
// question.
const QString CloseSessionFirst = QStringLiteral("Please close the current session first.");

struct Column {
    const char* caption;
    int width;
};
// Captions and design widths in the order of SessionListText's columns; FitColumns starts from
// these widths and widens them to the sample texts.
constexpr Column Columns[] = {
    {"Day", 40},         {"Date", 68},         {"Start time", 60},  {"End time", 60},
    {"Time Online", 67}, {"Session Cost", 87}, {"Daily Total", 75}, {"List Total", 77},
};
constexpr int ColumnCount = int(std::size(Columns));
// Checks only that the counts agree, not that the captions follow SessionListText's column order.
static_assert(ColumnCount == SessionListColumnCount);
// Index 7, the last column, whose design width depends on whether the list scrolls.
constexpr int ListTotalColumn = ColumnCount - 1;

// AccountComboBox is at least this many characters wide.
constexpr int PeriodComboCharacters = 24;

} // namespace

// The rows of SessionInfoListView. A model over the rows' figures, whose
// texts are made only for the cells painted, so that decades of sessions
// fill and scroll at once.
class SessionListModel final : public QAbstractTableModel {
public:
    using List = SessionsPageView::SessionList;
    using Row = SessionsPageView::SessionRow;

    explicit SessionListModel(QObject* parent) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        // A flat table: only the invalid root index has rows, so no cell has children.
        return parent.isValid() ? 0 : int(m_list.Rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : ColumnCount;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        // Guards against indexes the view still holds for rows past the end of the current list.
        if (!index.isValid() || index.row() >= m_list.Rows.size())
            return {};
        if (role == Qt::DisplayRole)
            return SessionListText(m_list, index.row(), index.column());
        // Only the live row, and only while its highlight is on, gets explicit colours; every
        // other cell uses the view's palette.
        if (index.row() == m_liveRow && m_liveHighlighted) {
            if (role == Qt::BackgroundRole)
                return m_highlight;
            if (role == Qt::ForegroundRole)
                return m_highlightedText;
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < ColumnCount)
            return QString::fromLatin1(Columns[section].caption);
        if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    // Drops the live row and its highlight too, so a highlight from the old list is never carried
    // onto a row of the new one.
    void setList(const List& list) {
        beginResetModel();
        m_list = list;
        m_liveRow = -1;
        m_liveHighlighted = false;
        endResetModel();
    }
    const List& list() const { return m_list; }
    int liveRow() const { return m_liveRow; }

    // The open session's row: its new figures and the highlight flipped.
    void updateLive(int row, const Row& live, const QBrush& highlight,
                    const QBrush& highlightedText) {
        // The caller passes a row inside the list. Session and date stay as they were; only the
        // times and money change.
        Row& r = m_list.Rows[row];
        r.StartTime = live.StartTime;
        r.EndTime = live.EndTime;
        r.Seconds = live.Seconds;
        r.Cost = live.Cost;
        r.DailyTotal = live.DailyTotal;
        // The row is the last session row and carries the live session's date, so it is the last
        // of its day and shows the daily total.
        r.LastOfDay = true;
        r.ListTotal = live.ListTotal;
        // The same row flips on each call, so it blinks; a different row starts highlighted.
        // Example: calls on row 5 give on, off, on; a call on row 6 then gives on.
        m_liveHighlighted = m_liveRow == row ? !m_liveHighlighted : true;
        m_liveRow = row;
        m_highlight = highlight;
        m_highlightedText = highlightedText;
        // Repaints every cell of that one row, from column 0 to column 7.
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    }

private:
    List m_list;
    int m_liveRow = -1;
    bool m_liveHighlighted = false;
    QBrush m_highlight, m_highlightedText;
};

TSessionsPage::TSessionsPage(QWidget* parent) : QWidget(parent) {
    // The object name by which the page is known as a sheet of the account window.
    setObjectName(QStringLiteral("TabSheet2"));
    auto* layout = new QVBoxLayout(this);

    auto* periodRow = new QHBoxLayout;
    Label2 = new QLabel(QStringLiteral("Online session information for time period :"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    periodRow->addWidget(Label2);
    AccountComboBox = new QComboBox(this);
    AccountComboBox->setObjectName(QStringLiteral("AccountComboBox"));
    // Sized by the widest text its items can have (AccountPeriodComboWidth), not by
    // measuring each of them.
    UseAccountPeriodModel(AccountComboBox);
    periodRow->addWidget(AccountComboBox);
    periodRow->addStretch();
    layout->addLayout(periodRow);

    m_model = new SessionListModel(this);
    SessionInfoListView = new QTableView(this);
    SessionInfoListView->setObjectName(QStringLiteral("SessionInfoListView"));
    SessionInfoListView->setModel(m_model);
    SessionInfoListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SessionInfoListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    SessionInfoListView->setSelectionMode(QAbstractItemView::SingleSelection);
    SessionInfoListView->setWordWrap(false);
    SessionInfoListView->setShowGrid(false);
    SessionInfoListView->setCornerButtonEnabled(false);
    SessionInfoListView->verticalHeader()->hide();
    // Every row as high as the font (kept so by the column fitting): no row
    // is measured, however many.
    SessionInfoListView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    SessionInfoListView->horizontalHeader()->setHighlightSections(false);
    SessionInfoListView->horizontalHeader()->setSectionsClickable(false);
    // With the list still empty, the widths come from the sample texts alone.
    fitColumns();
    // The selection stays as visible when the list has no focus.
    QPalette palette = SessionInfoListView->palette();
    // Copies the active colours into the inactive group, so the selection and the live row's
    // highlight look the same without focus.
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setBrush(QPalette::Inactive, role, palette.brush(QPalette::Active, role));
    SessionInfoListView->setPalette(palette);
    SessionInfoListView->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(SessionInfoListView, 1);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Edit3 = PopupMenu2->addAction(QStringLiteral("&Edit"));
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Remove1 = PopupMenu2->addAction(QStringLiteral("&Remove"));
    Remove1->setObjectName(QStringLiteral("Remove1"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button7 = new QPushButton(QStringLiteral("&Edit"), this);
    Button7->setObjectName(QStringLiteral("Button7"));
    buttons->addWidget(Button7);
    Button18 = new QPushButton(QStringLiteral("&Remove"), this);
    Button18->setObjectName(QStringLiteral("Button18"));
    buttons->addWidget(Button18);
    layout->addLayout(buttons);

    // activated fires only on the user's choice, so setting the items and index from code does not
    // refill the list.
    connect(AccountComboBox, &QComboBox::activated, this, [this] { AccountComboBoxChange(); });
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    connect(Button18, &QPushButton::clicked, this, [this] { Button18Click(); });
    connect(Edit3, &QAction::triggered, this, [this] { Edit3Click(); });
    connect(Remove1, &QAction::triggered, this, [this] { Remove1Click(); });
    connect(SessionInfoListView, &QTableView::doubleClicked, this,
            [this] { SessionInfoListViewDblClick(); });
    connect(SessionInfoListView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) {
                // The position arrives in viewport coordinates, so the viewport maps it to the
                // screen.
                PopupMenu2->popup(SessionInfoListView->viewport()->mapToGlobal(pos));
            });
}

TSessionsPage::~TSessionsPage() = default;

void TSessionsPage::fitColumns() {
    // Separator rows (Session == -1) take no part. Index 0 holds the largest figure and index 1
    // the smallest, whose minus sign can make it the widest.
    const SessionList& list = m_model->list();
    // The widest texts a column can show: money in the symbol in use, at the
    // least the samples' amounts, and the list's own largest figures, which
    // "All" periods can make long.
    double costs[2] = {8888.8888, 0}, days[2] = {88888.88, 0}, totals[2] = {88888.88, 0};
    int seconds = 0;
    // Example: a cost of 12345.5 raises costs[0] above 8888.8888. The minimum starts at 0, so only
    // negative amounts lower it.
    for (const SessionRow& row : list.Rows) {
        if (row.Session == -1)
            continue;
        costs[0] = std::max(costs[0], row.Cost);
        costs[1] = std::min(costs[1], row.Cost);
        if (row.LastOfDay) {
            days[0] = std::max(days[0], row.DailyTotal);
            days[1] = std::min(days[1], row.DailyTotal);
        }
        totals[0] = std::max(totals[0], row.ListTotal);
        totals[1] = std::min(totals[1], row.ListTotal);
        seconds = std::max(seconds, row.Seconds);
    }
    QStringList weekdays, dates;
    // Day 28 of every month gives each month's date text. January 3 to 9 gives seven consecutive
    // days, each weekday once.
    for (int month = 1; month <= 12; ++month) {
        const QDate date(2000, month, 28);
        dates << DateToStr(date);
        if (month <= 7)
            weekdays << FormatDateTime(QStringLiteral("ddd"),
                                       QDateTime(QDate(2000, 1, 2 + month), QTime(0, 0)));
    }
    // A morning and an evening time, so a 12-hour format is measured with both of its day markers.
    const QStringList times = {TimeToStr(QTime(11, 58, 58)), TimeToStr(QTime(23, 58, 58))};
    const auto money = [](const double(&range)[2]) {
        return QStringList{FormatCurrency(range[0]), FormatCurrency(range[1])};
    };
    // One list of samples per column, in the order of Columns.
    const QList<QStringList> samples = {
        weekdays,
        dates,
        times,
        times,
        {OnlineIntegerToString(999 * 3600 + 59 * 60 + 59), OnlineIntegerToString(seconds)},
        {SessionCostText(costs[0]), SessionCostText(costs[1])},
        money(days),
        money(totals),
    };
    QList<ColumnFit> columns;
    for (int c = 0; c < ColumnCount; ++c)
        columns.append(ColumnFit{Columns[c].width, samples[c]});
    // The list total's design width leaves room for the scroll bar once the
    // list scrolls.
    columns[ListTotalColumn].Width = list.Rows.size() > 9 ? 70 : 80;
    // The rows are not measured; only the samples set the widths.
    FitColumns(SessionInfoListView, columns, ColumnValues::Sampled);
}

void TSessionsPage::SetSessionRows(const SessionList& list, bool gridLines) {
    // The grid is set before the list goes in, then the columns are fitted to the new figures.
    SessionInfoListView->setShowGrid(gridLines);
    m_model->setList(list);
    fitColumns();
    // Any selection is cleared after the reset. A non-empty list then shows its last rows, the
    // latest sessions.
    SessionInfoListView->clearSelection();
    if (!list.Rows.isEmpty())
        SessionInfoListView->scrollToBottom();
}

void TSessionsPage::SetAccountPeriodItems(const AccountPeriodItemList& items, int selected) {
    ::SetAccountPeriodItems(AccountComboBox, items, selected);
    // As wide as its widest item, and PeriodComboCharacters wide at the least.
    AccountComboBox->setMinimumWidth(
        AccountPeriodComboWidth(AccountComboBox, items, PeriodComboCharacters));
}

int TSessionsPage::SelectedAccountPeriod() const {
    return AccountComboBox->currentIndex();
}

int TSessionsPage::AccountPeriodCount() const {
    return AccountComboBox->count();
}

// The current period is the last combo item, and at least two items are needed. Example: with 5
// items, index 4 goes on and index 3 returns.
void TSessionsPage::UpdateLiveSessionRow(const QString& DateText, const SessionRow& Live) {
    // Only while the current period is shown.
    const int items = AccountComboBox->count();
    if (items < 2 || AccountComboBox->currentIndex() != items - 1)
        return;
    // The last session row: the last row, or the one before a separator.
    const SessionList& list = m_model->list();
    int row = int(list.Rows.size()) - 1;
    // A trailing separator is skipped once. The row must be a session row of DateText, or nothing
    // changes.
    if (row >= 0 && list.Rows[row].Session == -1)
        --row;
    if (row < 0 || list.Rows[row].Session == -1 || list.DateText(row) != DateText)
        return;
    const QPalette& palette = SessionInfoListView->palette();
    // The brushes are taken from the active group so the blink looks the same with or without
    // focus.
    m_model->updateLive(row, Live, palette.brush(QPalette::Active, QPalette::Highlight),
                        palette.brush(QPalette::Active, QPalette::HighlightedText));
}

// The view allows one selected row, so the first selected row is the selection. A separator row
// also returns true, with Session -1, so callers check it.
bool TSessionsPage::SelectedSessionRow(QString& DateText, int& Session) const {
    const QModelIndexList selected = SessionInfoListView->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return false;
    const int row = selected.first().row();
    const SessionList& list = m_model->list();
    // A selection left over from a replaced list may point past its end.
    if (row < 0 || row >= list.Rows.size())
        return false;
    DateText = list.DateText(row);
    Session = list.Rows[row].Session;
    return true;
}

const SessionsPageView::SessionList& TSessionsPage::List() const {
    return m_model->list();
}

const QList<SessionsPageView::SessionRow>& TSessionsPage::Rows() const {
    return m_model->list().Rows;
}

int TSessionsPage::LiveRow() const {
    return m_model->liveRow();
}

// Bit 16 of Restrictions locks session editing for every user but an administrator.
bool TSessionsPage::SessionEditingLocked() {
    constexpr int DisableSessionEditing = 16;
    return (Restrictions & DisableSessionEditing) && !IsAdmin;
}

void TSessionsPage::AccountComboBoxChange() {
    TRACK("Properties", "AccountComboBoxChange");
    UpdateSessionInfoList();
}

void TSessionsPage::Button7Click() {
    TRACK("Properties", "Button7Click");
    editSelected();
}

void TSessionsPage::Edit3Click() {
    TRACK("Properties", "Edit3Click");
    // The lock is checked on this path before editSelected runs.
    if (!SessionEditingLocked())
        editSelected();
}

void TSessionsPage::SessionInfoListViewDblClick() {
    if (!SessionEditingLocked())
        editSelected();
}

void TSessionsPage::Button18Click() {
    TRACK("Properties", "Button18Click");
    removeSelected();
}

void TSessionsPage::Remove1Click() {
    TRACK("Properties", "Remove1Click");
    if (!SessionEditingLocked())
        removeSelected();
}

void TSessionsPage::editSelected() {
    QString dateText;
    int session = -1;
    // Order: a selection is needed first, then an open session refuses with a message, and a
    // separator row is then ignored without one.
    if (!SelectedSessionRow(dateText, session))
        return;
    if (SessionOpen) {
        MessageDlg(CloseSessionFirst, MsgDlgType::Confirmation, mbOK);
        return;
    }
    // The editor reads the selected row itself, and takes it when shown.
    if (session != -1)
        ShowEditSessionForm();
}

void TSessionsPage::removeSelected() {
    QString dateText;
    int session = -1;
    if (!SelectedSessionRow(dateText, session))
        return;
    if (SessionOpen) {
        MessageDlg(CloseSessionFirst, MsgDlgType::Confirmation, mbOK);
        return;
    }
    if (session == -1)
        return;
    // The session and its user are those of the moment of the command: the
    // ticks run on while the question is open, and may open a session,
    // refill the list or change the user.
    const int user = CurrentUser;
    bool remove = true;
    // With DeletePrompt off the removal goes ahead without a question.
    if (DeletePrompt) {
        remove =
            MessageDlg(QStringLiteral("Are you sure you want to remove the selected sessions?"),
                       MsgDlgType::Confirmation, mbYes | mbNo) == mbYes;
    }
    if (remove) {
        // Checked again after the question, because a session may have opened while it was up.
        if (SessionOpen) {
            MessageDlg(CloseSessionFirst, MsgDlgType::Confirmation, mbOK);
            return;
        }
        // Nothing is removed if the user logged out or changed meanwhile.
        if (!LoggedIn || CurrentUser != user)
            return;
        RemoveSessionRecord(user, dateText, session);
    }
    // The page may have gone with its window meanwhile; the core's list
    // procedures reach the window only while it exists.
    CalculateAccountTotals(AccountStartDate, AccountEndDate);
    UpdateSessionInfoList();
}

void TSessionsPage::Savesessioninfoas1Click() {
    TRACK("Properties", "Savesessioninfoas1Click");
    const int user = CurrentUser;
    // The save dialog can outlast the page, so the pointer tells whether it still exists
    // afterwards.
    QPointer<TSessionsPage> self(this);
    const QString fileName = Messages().saveFileName(
        QString(), LoginName + QStringLiteral(" Session info.txt"), QStringLiteral("*.txt"));
    // An empty name means the dialog was cancelled. A lost page, a logout or another user also
    // ends the command.
    if (fileName.isEmpty() || !self || !LoggedIn || CurrentUser != user)
        return;
    // A name that StoreFiles::refuseStoreFile refuses ends the command without writing.
    if (StoreFiles::refuseStoreFile(fileName))
        return;
    QDate start, end;
    // The text covers the dates of the period selected now, with the combo's text as its heading.
    AccountPeriodRange(SelectedAccountPeriod(), AccountPeriodCount(), start, end);
    const QByteArray text = SessionInfoExportText(AccountComboBox->currentText(), start, end);
    // Written aside and put in place only when whole: a failed write leaves
    // any file of that name as it was.
    QString reason;
    if (!WriteExportFile(fileName, text, &reason))
        MessageDlg(QStringLiteral("Cannot write %1: %2").arg(fileName, reason), MsgDlgType::Error,
                   mbOK);
}
