/*
 * Builds the report dialog and redraws its bar chart from the choices made in it. The two trees
 * set the file-wide GraphFormat and GraphTotalsMode, and the combos give the account period, month
 * and year. Every redraw goes through RefreshReportGraph, which enables the combos the mode uses
 * and calls drawGraph. drawGraph sets the titles, and FillReportSeries reads the bars through a
 * callback and writes the totals to the status panels. ReportInitialising keeps the constructor's
 * own tree selections from drawing. A program-made show runs FormShow, which loads the periods,
 * applies the chart settings and draws once.
 */
#include "Report.h"

#include "platform/Help.h"

#include "Chart.h"
#include "controls/ExportFile.h"
#include "controls/JpegResource.h"
#include "controls/PeriodCombo.h"
#include "controls/TextFit.h"
#include "core/Dialogs.h"
#include "core/Extended.h"
#include "core/Periods.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "core/State.h"
#include "core/Totals.h"
#include "gui/DialogShow.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "platform/MessageLayer.h"
#include "platform/StoreFiles.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <limits>

int GraphFormat = 0;
int GraphTotalsMode = 0;
// True only while the constructor runs, so the tree slots it triggers set the format and mode
// without drawing.
bool ReportInitialising = false;
int ReportMonth = 1;
// Overwritten with today's year by the constructor; drawGraph also falls back to FirstYear when
// the year text does not parse.
int ReportYear = 1998;
int ReportTotalConnections = 0;
int ReportTotalTimeOnline = 0;
double ReportTotalCost = 0;
// Entry 0 is empty so a month number 1..12 indexes its label directly, as the pre-incremented bar
// counter does in FillReportSeries.
const QStringList ReportMonthLabels = {QString(),
                                       QStringLiteral("Jan"),
                                       QStringLiteral("Feb"),
                                       QStringLiteral("Mar"),
                                       QStringLiteral("Apr"),
                                       QStringLiteral("May"),
                                       QStringLiteral("Jun"),
                                       QStringLiteral("Jul"),
                                       QStringLiteral("Aug"),
                                       QStringLiteral("Sep"),
                                       QStringLiteral("Oct"),
                                       QStringLiteral("Nov"),
                                       QStringLiteral("Dec")};
// The window's size at creation, kept as its minimum size.
int ReportDesignWidth = 0;
int ReportDesignHeight = 0;

const QString TReportForm::HelpTopic = QStringLiteral("IDH_reports");
const QString TReportForm::Caption = QStringLiteral("Wendrel report for user : ");
const QString TReportForm::SaveTitle = QStringLiteral("Save report graph as");
// Names on Linux tell case apart: both spellings of each extension.
const QString TReportForm::SaveFilter =
    QStringLiteral("Graphic (*.BMP *.WMF *.EMF *.bmp *.wmf *.emf)");

namespace {

// The first year the year list offers; item i is year FirstYear + i.
constexpr int FirstYear = 1998;

// Unpacks a setting with red in the low byte, green in the next and blue in the third; the top
// byte is ignored, so 0x0000FF gives pure red and 0xFF0000 pure blue.
QColor settingColour(int Value) {
    return QColor(Value & 0xFF, (Value >> 8) & 0xFF, (Value >> 16) & 0xFF);
}

// Clamps a 64-bit total into int range before it is stored in an int global; 3,000,000,000 becomes
// 2,147,483,647.
int saturated(qint64 Value) {
    constexpr qint64 low = std::numeric_limits<int>::min();
    constexpr qint64 high = std::numeric_limits<int>::max();
    return int(qBound(low, Value, high));
}

// A tree that reads as a fixed two-level list: no header, no expand buttons, no editing, one
// selected node; its indentation also counts in the left column's width.
QTreeWidget* makeTree(QWidget* parent, const QString& name) {
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(name);
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(false); // no buttons
    tree->setItemsExpandable(false);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setIndentation(14);
    return tree;
}

QComboBox* makeCombo(QWidget* parent, const QString& name) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(false);
    return combo;
}

// The hourglass while the chart is filled, back to normal on every way out.
class WaitCursor {
public:
    // Qt stacks override cursors, so each construction is paired with exactly one restore in the
    // destructor.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

TReportForm::TReportForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ReportForm"));
    setWindowTitle(Caption);
    setProperty("helpContext", HelpContext);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    // Cleared again at the end of the constructor, after the initial tree selections have set the
    // format and mode.
    ReportInitialising = true;
    // The destructor clears this registration only while it still points at this window.
    setReportView(this);

    // Menu.
    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
    QMenu* exportAs = file->addMenu(QStringLiteral("&Export as..."));
    Bitmap1 = exportAs->addAction(QStringLiteral("&Bitmap"));
    Bitmap1->setObjectName(QStringLiteral("Bitmap1"));
    WindowsMetaFileWMF1 = exportAs->addAction(QStringLiteral("&Windows Meta File (WMF)"));
    WindowsMetaFileWMF1->setObjectName(QStringLiteral("WindowsMetaFileWMF1"));
    EnhancedMetaFileEMF1 = exportAs->addAction(QStringLiteral("Enhanced Meta File (EMF)"));
    EnhancedMetaFileEMF1->setObjectName(QStringLiteral("EnhancedMetaFileEMF1"));
    file->addSeparator();
    Close1 = file->addAction(QStringLiteral("&Close"));
    Close1->setObjectName(QStringLiteral("Close1"));
    QMenu* edit = menuBar->addMenu(QStringLiteral("&Edit"));
    GraphSetup1 = edit->addAction(QStringLiteral("&Graph Setup"));
    GraphSetup1->setObjectName(QStringLiteral("GraphSetup1"));
    QMenu* help = menuBar->addMenu(QStringLiteral("&Help"));
    Wendrelreportshelp1 = help->addAction(QStringLiteral("Wendrel reports &help"));
    Wendrelreportshelp1->setObjectName(QStringLiteral("Wendrelreportshelp1"));

    GroupBox1 = new QFrame(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setFrameShape(QFrame::HLine);
    GroupBox1->setFrameShadow(QFrame::Sunken);
    GroupBox1->setFixedHeight(7);

    // Never shown itself: it holds the picture behind the chart's bars.
    BackGroundImage = new QLabel(this);
    BackGroundImage->setObjectName(QStringLiteral("BackGroundImage"));
    BackGroundImage->setScaledContents(true);
    BackGroundImage->hide();
    // The picture ApplyChartSettings copies into the chart when FillGraphBackground is set.
    LoadJpegResource(3, BackGroundImage);

    // The two trees.
    GraphTreeView = makeTree(this, QStringLiteral("GraphTreeView"));
    // Absolute indices: "Graph format" 0, "Time online" 1, "Online cost" 2; GraphTreeViewChange
    // turns index minus one into GraphFormat.
    auto* format = new QTreeWidgetItem(GraphTreeView, {QStringLiteral("Graph format")});
    new QTreeWidgetItem(format, {QStringLiteral("Time online")});
    new QTreeWidgetItem(format, {QStringLiteral("Online cost")});
    TreeView1 = makeTree(this, QStringLiteral("TreeView1"));
    // Absolute indices: "Graph Totals" 0, its three children 1 to 3, "Graph Averages" 4, its child
    // 5; TreeView1Change maps 1, 2, 3 and 5 to modes 0, 1, 2 and 3.
    auto* totals = new QTreeWidgetItem(TreeView1, {QStringLiteral("Graph Totals")});
    new QTreeWidgetItem(totals, {QStringLiteral("Total for selected account")});
    new QTreeWidgetItem(totals, {QStringLiteral("Total for selected month")});
    new QTreeWidgetItem(totals, {QStringLiteral("Total for selected year")});
    auto* averages = new QTreeWidgetItem(TreeView1, {QStringLiteral("Graph Averages")});
    new QTreeWidgetItem(averages, {QStringLiteral("Average usage through week")});
    GraphTreeView->expandAll();
    TreeView1->expandAll();
    FitTreeToRows(GraphTreeView, 64);
    FitTreeToRows(TreeView1, 118);

    AccountComboBox = makeCombo(this, QStringLiteral("AccountComboBox"));
    MonthComboBox = makeCombo(this, QStringLiteral("MonthComboBox"));
    MonthComboBox->addItems(
        {QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
         QStringLiteral("April"), QStringLiteral("May"), QStringLiteral("June"),
         QStringLiteral("July"), QStringLiteral("August"), QStringLiteral("September"),
         QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")});
    YearComboBox = makeCombo(this, QStringLiteral("YearComboBox"));
    // Every year up to the current one, so this year can always be shown.
    const QDate today = TheClock().Today();
    // The std::max keeps FirstYear in the list even if the clock reads an earlier year; item i is
    // year FirstYear + i, so in 2024 the list runs 1998 to 2024, 27 items.
    for (int year = FirstYear; year <= std::max(today.year(), FirstYear); ++year)
        YearComboBox->addItem(QString::number(year));
    AccountComboBox->setMaxVisibleItems(16);
    // Decades of periods: their texts are made as they are shown. The list
    // shows the periods' whole texts even where the box cuts them.
    UseAccountPeriodModel(AccountComboBox);

    auto* accountLabel = new QLabel(QStringLiteral("Account Period"), this);
    accountLabel->setObjectName(QStringLiteral("Label1"));
    auto* monthLabel = new QLabel(QStringLiteral("Month"), this);
    monthLabel->setObjectName(QStringLiteral("Label2"));
    auto* yearLabel = new QLabel(QStringLiteral("Year"), this);
    yearLabel->setObjectName(QStringLiteral("Label3"));

    Chart1 = new TChart(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->Color = QColor(0xDF, 0xDF, 0xDF);
    Chart1->BevelWidth = 2;
    Chart1->Chart3DPercent = 20;
    Chart1->Series1.BarWidthPercent = 85;
    Chart1->Series1.MarksArrowLength = 20;
    Chart1->Series1.MarksVisible = false;
    Chart1->AnimatedZoom = true;
    Chart1->setMinimumSize(200, 150);
    Chart1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    Button2 = new QPushButton(QStringLiteral("Zoom &out"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    Button1 = new QPushButton(QStringLiteral("&Close"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Enter closes the window; the zoom button is kept from becoming the default when focused.
    Button1->setDefault(true);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(true);
    // Placeholders until the first fill, which writes the totals after these labels.
    const QString designTexts[3] = {QStringLiteral("Total Connections : "),
                                    QStringLiteral("Total Time Online : "),
                                    QStringLiteral("Total cost :")};
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(designTexts[i], StatusBar1);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanels[i]->setTextFormat(Qt::PlainText); // the cost carries the currency symbol
        // The last panel takes the rest of the bar, as a status bar's last
        // panel does; the others are 200 wide, or as wide as a larger
        // font's text needs.
        if (i < 2) {
            StatusPanels[i]->setMinimumWidth(200);
            StatusPanels[i]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        }
        // Stretch 0 for the first two panels, 1 for the last, so only the last takes the spare
        // width.
        StatusBar1->addWidget(StatusPanels[i], i < 2 ? 0 : 1);
    }

    // Layout: the trees and combos on the left, the chart on the right with
    // its buttons under it, the status bar at the bottom.
    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    left->addWidget(GraphTreeView);
    left->addWidget(TreeView1);
    left->addSpacing(6);
    left->addWidget(accountLabel);
    left->addWidget(AccountComboBox);
    left->addWidget(monthLabel);
    left->addWidget(MonthComboBox);
    left->addWidget(yearLabel);
    left->addWidget(YearComboBox);
    left->addStretch(1);
    auto* leftBox = new QWidget(this);
    leftBox->setLayout(left);
    left->setContentsMargins(0, 0, 0, 0);
    // Wide enough for the longest node and the period texts' start.
    const int longest =
        TreeView1->fontMetrics().horizontalAdvance(QStringLiteral("Average usage through week"));
    // At least 196 pixels; a 170-pixel longest text with indentation 14 gives 170 + 14 + 24 = 208.
    leftBox->setFixedWidth(std::max(196, longest + TreeView1->indentation() + 24));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    auto* right = new QVBoxLayout;
    right->addWidget(Chart1, 1);
    right->addLayout(buttons);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(8, 4, 8, 4);
    middle->addWidget(leftBox);
    middle->addLayout(right, 1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->setMenuBar(menuBar);
    outer->addWidget(GroupBox1);
    outer->addLayout(middle, 1);
    outer->addWidget(StatusBar1);

    // QComboBox::activated fires only on the user's choice, not on setCurrentIndex, so the combos'
    // programmatic changes never redraw. The account and month combos share one handler.
    connect(GraphTreeView, &QTreeWidget::currentItemChanged, this,
            &TReportForm::GraphTreeViewChange);
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, &TReportForm::TreeView1Change);
    connect(MonthComboBox, &QComboBox::activated, this, &TReportForm::MonthComboBoxChange);
    connect(AccountComboBox, &QComboBox::activated, this, &TReportForm::MonthComboBoxChange);
    connect(YearComboBox, &QComboBox::activated, this, &TReportForm::YearComboBoxChange);
    connect(Button1, &QPushButton::clicked, this, &TReportForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TReportForm::Button2Click);
    connect(Close1, &QAction::triggered, this, &TReportForm::Close1Click);
    // A zoom turns zooming off, and a click on the chart then zooms back out (see Chart1Zoom and
    // Chart1Click).
    connect(Chart1, &TChart::zoomed, this, &TReportForm::Chart1Zoom);
    connect(Chart1, &TChart::clicked, this, &TReportForm::Chart1Click);
    connect(Bitmap1, &QAction::triggered, this, &TReportForm::Bitmap1Click);
    connect(WindowsMetaFileWMF1, &QAction::triggered, this, &TReportForm::WindowsMetaFileWMF1Click);
    connect(EnhancedMetaFileEMF1, &QAction::triggered, this,
            &TReportForm::EnhancedMetaFileEMF1Click);
    connect(GraphSetup1, &QAction::triggered, this, &TReportForm::GraphSetup1Click);
    connect(Wendrelreportshelp1, &QAction::triggered, this, &TReportForm::Wendrelreportshelp1Click);

    // FormCreate's own steps.
    ReportYear = today.year();
    ReportMonth = today.month();
    // The loop above always lists the current year, so the index is in range. A clock earlier than
    // FirstYear gives a negative index and no year chosen, and drawGraph then draws FirstYear.
    YearComboBox->setCurrentIndex(
        ReportYear - FirstYear < YearComboBox->count() ? ReportYear - FirstYear : -1);
    // The month list is in calendar order, so month m is item m - 1.
    MonthComboBox->setCurrentIndex(ReportMonth - 1);
    // Selects "Time online" and "Total for selected account"; with ReportInitialising set, the
    // slots only set the globals, which are reset to 0 below anyway.
    GraphTreeView->setCurrentItem(NodeAt(GraphTreeView, 1));
    TreeView1->setCurrentItem(NodeAt(TreeView1, 1));

    resize(686, 460);
    ReportDesignWidth = width();
    ReportDesignHeight = height();
    // Never smaller than at creation, nor than a larger font's texts need.
    setMinimumSize(ReportDesignWidth, ReportDesignHeight);
    FitButtonsToText(this);
    GrowToLayout(this);
    // Centres on the primary screen's available area; without a primary screen the window stays
    // where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    GraphFormat = 0;
    GraphTotalsMode = 0;
    ReportInitialising = false;
}

TReportForm::~TReportForm() {
    // Only clears the registered view when it is this window, so one registered after it is left
    // in place.
    if (Report() == this)
        setReportView(nullptr);
}

// The left column widens for the longest period text (a long date format, a
// locale's long month names), and the window with it, so the chart keeps
// its room.
void TReportForm::FitAccountPeriods(const AccountPeriodItemList& Periods) {
    // Only widens: a column of 200 needing 260 grows by 60, and the window's minimum and current
    // width grow by the same 60; a shorter need changes nothing.
    QWidget* column = AccountComboBox->parentWidget();
    const int needed = AccountPeriodComboWidth(AccountComboBox, Periods);
    const int grow = needed - column->width();
    if (grow <= 0)
        return;
    column->setFixedWidth(column->width() + grow);
    setMinimumWidth(minimumWidth() + grow);
    resize(width() + grow, height());
}

// Counts top-level items and their direct children in pre-order, so in TreeView1 index 4 is "Graph
// Averages" and 5 its child; deeper nodes are never reached, and an index past the end gives
// nullptr.
QTreeWidgetItem* TReportForm::NodeAt(QTreeWidget* Tree, int Index) {
    int at = 0;
    for (int i = 0; i < Tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = Tree->topLevelItem(i);
        if (at++ == Index)
            return top;
        for (int j = 0; j < top->childCount(); ++j)
            if (at++ == Index)
                return top->child(j);
    }
    return nullptr;
}

// The inverse of NodeAt over the same two levels; a null item or one not found, such as a
// grandchild, gives -1.
int TReportForm::AbsoluteIndex(const QTreeWidgetItem* Item) {
    if (!Item)
        return -1;
    const QTreeWidget* tree = Item->treeWidget();
    int at = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* top = tree->topLevelItem(i);
        if (top == Item)
            return at;
        ++at;
        for (int j = 0; j < top->childCount(); ++j, ++at)
            if (top->child(j) == Item)
                return at;
    }
    return -1;
}

void TReportForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Non-spontaneous shows come from the program's own show(), so a window restored by the window
    // system does not reload its periods or redraw.
    if (!event->spontaneous())
        FormShow();
}

void TReportForm::FormShow() {
    setWindowTitle(Caption + LoginName);
    GraphTreeView->expandAll();
    TreeView1->expandAll();
    const AccountPeriodItemList periods = FillAccountPeriods();
    // The last period's index is passed as the third argument; it is -1 when the list is empty.
    SetAccountPeriodItems(AccountComboBox, periods, int(periods.count()) - 1);
    // The popup list gets 24 pixels beyond its widest text, so whole period texts show there even
    // where the closed box cuts them.
    AccountComboBox->view()->setMinimumWidth(AccountPeriodListWidth(AccountComboBox, periods) + 24);
    FitAccountPeriods(periods);
    ApplyChartSettings();
    // For account types 2 and 3 the window opens on the month view. The blocker keeps
    // TreeView1Change from drawing here, since ReportInitialising is already false, and its index
    // 2 would set the same mode 1.
    if (AccountType == 2 || AccountType == 3) {
        GraphTotalsMode = 1;
        // The one drawing follows below.
        const QSignalBlocker blocker(TreeView1);
        TreeView1->setCurrentItem(NodeAt(TreeView1, 2));
    }
    RefreshReportGraph();
}

void TReportForm::ApplyChartSettings() {
    // The textured background and the gradient are exclusive: one is on whenever the other is off.
    if (FillGraphBackground) {
        Chart1->GradientVisible = false;
        Chart1->BackImage = BackGroundImage->pixmap().toImage();
    } else {
        Chart1->GradientVisible = true;
        Chart1->BackImage = QImage();
    }
    Chart1->Series1.SeriesColor = settingColour(GraphSeriesColor);
    Chart1->GradientStartColor = settingColour(StartGraphColor);
    Chart1->GradientEndColor = settingColour(FinishGraphColor);
    Chart1->AnimatedZoom = AnimatedZoom;
    Chart1->Series1.MarksVisible = ShowValueMarkers;
    Chart1->View3D = DisplayGraphAs3D;
    Chart1->Refresh();
}

// 0 sets the gradient start, 1 the end, and any other value the series colour; only the chart's
// properties change here.
void TReportForm::ShowChartColour(int which, quint32 Colour) {
    const QColor shown = settingColour(int(Colour));
    if (which == 0)
        Chart1->GradientStartColor = shown;
    else if (which == 1)
        Chart1->GradientEndColor = shown;
    else
        Chart1->Series1.SeriesColor = shown;
    Chart1->Refresh();
}

void TReportForm::RefreshReportGraph() {
    // Made before the login check, so the cursor is restored on the early return as well.
    const WaitCursor hourglass;
    // Not logged in: the combos' states and the chart are left as they were.
    if (!LoggedIn)
        return;
    AccountComboBox->setEnabled(true);
    MonthComboBox->setEnabled(true);
    YearComboBox->setEnabled(true);
    // Enabled after this: mode 0 the account combo only, mode 1 month and year, modes 2 and 3 year
    // only; any other mode leaves all three enabled.
    switch (GraphTotalsMode) {
    case 0:
        MonthComboBox->setEnabled(false);
        YearComboBox->setEnabled(false);
        break;
    case 1:
        AccountComboBox->setEnabled(false);
        break;
    case 2:
    case 3:
        AccountComboBox->setEnabled(false);
        MonthComboBox->setEnabled(false);
        break;
    }
    // A format other than 0 or 1 draws nothing, but the zoom is still undone.
    if (GraphFormat == 0)
        DrawTimeOnlineGraph();
    else if (GraphFormat == 1)
        DrawOnlineCostGraph();
    // The new bars are shown unzoomed.
    Chart1->UndoZoom();
}

void TReportForm::DrawTimeOnlineGraph() {
    drawGraph(sfTimeOnline);
}

void TReportForm::DrawOnlineCostGraph() {
    drawGraph(sfCost);
}

void TReportForm::drawGraph(int Field) {
    // With no month chosen the index is -1 and ReportMonth becomes 0.
    ReportMonth = MonthComboBox->currentIndex() + 1;
    bool isYear = false;
    const int year = YearComboBox->currentText().toInt(&isYear);
    // Text that is not a number, including the empty text of no selection, gives FirstYear.
    ReportYear = isYear ? year : FirstYear;

    // The old zoom is undone before the bars are replaced.
    Chart1->UndoZoom();
    const bool time = Field == sfTimeOnline;
    Chart1->LeftAxisTitle = time ? QStringLiteral("Time online (Minutes)")
                                 : QStringLiteral("Cost (") + Fmt().CurrencyString + ')';
    Chart1->Title.clear();
    Chart1->Series1.Clear();
    const QString lead =
        time ? QStringLiteral("Online times for ") : QStringLiteral("Online cost for ");
    // The title is cleared above, so it always holds exactly one line for a mode from 0 to 3.
    switch (GraphTotalsMode) {
    case 0:
        Chart1->BottomAxisTitle = QStringLiteral("Day");
        Chart1->Title << lead + AccountComboBox->currentText();
        break;
    case 1:
        Chart1->BottomAxisTitle = QStringLiteral("Day");
        Chart1->Title << lead + MonthComboBox->currentText();
        break;
    case 2:
        Chart1->BottomAxisTitle = QStringLiteral("Month");
        Chart1->Title << lead + YearComboBox->currentText();
        break;
    case 3:
        Chart1->BottomAxisTitle = QStringLiteral("Day");
        Chart1->Title << (time ? QStringLiteral("Average internet usage through the week")
                               : QStringLiteral("Average internet costs through the week"));
        break;
    }
    FillReportSeries(Field);
}

void TReportForm::FillReportSeries(int Field) {
    ReportTotalConnections = 0;
    ReportTotalTimeOnline = 0;
    ReportTotalCost = 0;
    TBarSeries& series = Chart1->Series1;
    series.Clear();
    // Time-online values are divided by 60 to match the axis in minutes: 5400 becomes a bar of 90.
    // Cost values are used as they are.
    const double scale = GraphFormat == 0 ? 1.0 / 60 : 1.0;
    ReportTotals totals;
    // Pre-incremented in the callbacks, so the first bar is labelled 1, "Jan" or DayTypeNames[1].
    int bar = 0; // the bars so far

    switch (GraphTotalsMode) {
    case 0: {
        const int k = AccountComboBox->currentIndex();
        const int count = AccountComboBox->count();
        QDate start, end;
        // A chosen period k from 1 up covers its own dates. Any other choice, 0 included, spans
        // from period 1's start to the last listed period's end when the list holds them.
        // Otherwise both dates stay null.
        if (k > 0 && k < AccountPeriods.size()) {
            start = AccountPeriods[k].StartDate;
            end = AccountPeriods[k].EndDate;
        } else if (count >= 2 && count - 1 < AccountPeriods.size()) {
            start = AccountPeriods[1].StartDate;
            end = AccountPeriods[count - 1].EndDate;
        }
        // Each bar is labelled with its day of the month, two digits: the
        // 31 texts are made once and shared by all the bars.
        QStringList days;
        for (int day = 1; day <= 31; ++day)
            days << QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
        // Advanced once per callback, so the nth bar gets the day of month of start plus n - 1
        // days; from 30 January the labels run 30, 31, 01.
        QDate day = start;
        totals = ReadPeriodDayBars(start, end, Field, [&](double Value) {
            series.Add(Value * scale, days[day.day() - 1]);
            day = day.addDays(1);
        });
        break;
    }
    case 1:
        totals = ReadMonthDayBars(ReportMonth, ReportYear, Field, [&](double Value) {
            // Bars are numbered 1, 2, 3, ... in callback order.
            series.Add(Value * scale, QString::number(++bar));
        });
        break;
    case 2:
        totals = ReadYearMonthBars(ReportYear, Field, [&](double Value) {
            // The nth bar takes the nth month's short name.
            series.Add(Value * scale, ReportMonthLabels[++bar]);
        });
        break;
    case 3:
        totals = ReadYearWeekdayBars(ReportYear, Field, [&](double Value) {
            // The nth bar takes DayTypeNames[n].
            series.Add(Value * scale, DayTypeNames[++bar]);
        });
        break;
    }
    // The totals are 64-bit and are clamped before going into the int globals.
    ReportTotalConnections = saturated(totals.Sessions);
    ReportTotalTimeOnline = saturated(totals.Seconds);
    ReportTotalCost = totals.Cost;
    Chart1->Refresh();

    // Rewritten after every fill, replacing the design-time placeholders.
    StatusPanels[0]->setText(QStringLiteral("Total Connections : ") +
                             QString::number(ReportTotalConnections));
    StatusPanels[1]->setText(QStringLiteral("Total Time Online : ") +
                             OnlineIntegerToString(ReportTotalTimeOnline));
    StatusPanels[2]->setText(QStringLiteral("Total Cost : ") + FormatCurrency(ReportTotalCost));
}

void TReportForm::GraphTreeViewChange() {
    QTreeWidgetItem* item = GraphTreeView->currentItem();
    const int index = AbsoluteIndex(item);
    if (index < 0)
        return;
    // Choosing the header selects its first child. That re-emits currentItemChanged and re-enters
    // this slot with index 1, which sets the format.
    if (index == 0) {
        // The header stands for its first child, whose own change redraws.
        GraphTreeView->setCurrentItem(NodeAt(GraphTreeView, 1));
        return;
    }
    GraphFormat = index - 1;
    if (!ReportInitialising)
        RefreshReportGraph();
}

void TReportForm::TreeView1Change() {
    QTreeWidgetItem* item = TreeView1->currentItem();
    const int index = AbsoluteIndex(item);
    if (index < 0)
        return;
    // Either header, index 0 or 4, passes selection to the node just after it, and the re-entered
    // slot handles that child.
    if (index == 0 || index == 4) {
        TreeView1->setCurrentItem(NodeAt(TreeView1, index + 1));
        return;
    }
    // Skips the second header: 1, 2 and 3 become 0, 1 and 2, and 5 becomes 3.
    GraphTotalsMode = index >= 4 ? index - 2 : index - 1;
    if (!ReportInitialising)
        RefreshReportGraph();
}

void TReportForm::MonthComboBoxChange() {
    RefreshReportGraph();
}

void TReportForm::YearComboBoxChange() {
    RefreshReportGraph();
}

void TReportForm::Button1Click() {
    close();
}

void TReportForm::Close1Click() {
    close();
}

void TReportForm::Button2Click() {
    // Turns zooming back on and shows the whole chart.
    Chart1->AllowZoom = true;
    Chart1->UndoZoom();
}

void TReportForm::Chart1Zoom() {
    // One zoom at a time: further zooms are off until zoom out is asked for.
    Chart1->AllowZoom = false;
}

void TReportForm::Chart1Click() {
    // While zoomed, a click on the chart works as the zoom out button.
    if (!Chart1->AllowZoom)
        Button2Click();
}

void TReportForm::Bitmap1Click() {
    exportAs(ChartPictureFormat::Bitmap, QStringLiteral("BMP"),
             QStringLiteral("Wendrel Report Graph.bmp"));
}

void TReportForm::WindowsMetaFileWMF1Click() {
    exportAs(ChartPictureFormat::Wmf, QStringLiteral("WMF"),
             QStringLiteral("Wendrel Report Graph.wmf"));
}

void TReportForm::EnhancedMetaFileEMF1Click() {
    exportAs(ChartPictureFormat::Emf, QStringLiteral("EMF"),
             QStringLiteral("Wendrel Report Graph.emf"));
}

void TReportForm::exportAs(ChartPictureFormat Format, const QString& DefaultExt,
                           const QString& DefaultName) {
    // An empty name, as from a cancelled dialog, exports nothing.
    const QString typed = Messages().saveFileName(SaveTitle, DefaultName, SaveFilter);
    if (typed.isEmpty())
        return;
    // Adds DefaultExt when the typed name needs one. An empty result or a name refused as a store
    // file ends the export without a message.
    const QString name = WithDefaultExtension(typed, DefaultExt);
    if (name.isEmpty() || StoreFiles::refuseStoreFile(name))
        return;
    QString error;
    // On failure the message gives the name and the exporter's error text.
    if (!SaveChartPicture(*Chart1, name, Format, &error))
        MessageDlg(QStringLiteral("The report graph could not be saved as ") + name +
                       QStringLiteral(".\r") + error,
                   MsgDlgType::Error, mbOK);
}

void TReportForm::GraphSetup1Click() {
    // An open settings dialog only comes to the front, captioned as it is.
    SetSettingsOpenedFromReport(!SettingsForm);
    ShowSettingsForm();
    // Cleared once the dialog call returns, so later openings from elsewhere are not taken as
    // coming from the report.
    SetSettingsOpenedFromReport(false);
}

void TReportForm::Wendrelreportshelp1Click() {
    // Emits the request and also shows the topic directly.
    emit helpRequested(HelpTopic);
    ShowHelpTopic(HelpTopic);
}

void registerReportDialog(DialogShow& dialogs) {
    // Each request makes a new parentless report window.
    dialogs.registerDialog(DialogId::Report, [] { return new TReportForm; });
}
