#pragma once
// The report window: the logged-in user's time online or cost as a bar
// chart, per day of an account period or a month, per month of a year, or
// as the average of each weekday over a year; the chart saved as a picture.

#include "ChartExport.h"
#include "core/Views.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class DialogShow;
class QAction;
class QComboBox;
struct AccountPeriodItemList;
class QFrame;
class QLabel;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;
class TChart;

// The window's state, kept between openings as the program keeps it.
extern int GraphFormat;     // 0 time online, 1 online cost
extern int GraphTotalsMode; // 0 account period, 1 month, 2 year, 3 weekday average
extern bool ReportInitialising;
extern int ReportMonth; // 1..12
extern int ReportYear;
extern int ReportTotalConnections;
extern int ReportTotalTimeOnline; // seconds
extern double ReportTotalCost;
extern const QStringList ReportMonthLabels; // index 1..12: "Jan".."Dec"
extern int ReportDesignWidth;
extern int ReportDesignHeight;

class TReportForm : public QDialog, public ReportView {
    Q_OBJECT
public:
    static constexpr int HelpContext = 1040;
    static const QString HelpTopic; // "IDH_reports"
    static const QString Caption;   // "Wendrel report for user : "
    // The save dialog's title and filter.
    static const QString SaveTitle;
    static const QString SaveFilter;

    // FormCreate.
    explicit TReportForm(QWidget* parent = nullptr);
    ~TReportForm() override;

    QTreeWidget* GraphTreeView = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QComboBox* AccountComboBox = nullptr;
    QComboBox* MonthComboBox = nullptr;
    QComboBox* YearComboBox = nullptr;
    TChart* Chart1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanels[3] = {};
    QPushButton* Button1 = nullptr; // Close
    QPushButton* Button2 = nullptr; // Zoom out
    QFrame* GroupBox1 = nullptr;
    QLabel* BackGroundImage = nullptr; // hidden: the chart's textured background
    QAction* Bitmap1 = nullptr;
    QAction* WindowsMetaFileWMF1 = nullptr;
    QAction* EnhancedMetaFileEMF1 = nullptr;
    QAction* Close1 = nullptr;
    QAction* GraphSetup1 = nullptr;
    QAction* Wendrelreportshelp1 = nullptr;

    // Redraws the chart for the format, the totals mode and the combos.
    void RefreshReportGraph() override;
    void DrawTimeOnlineGraph();
    void DrawOnlineCostGraph();
    // Fills the bars from session field Field (sfTimeOnline or sfCost).
    void FillReportSeries(int Field);
    // Takes the graph settings into the chart: colours, background, marks,
    // 3-D and animated zoom. The settings dialog calls it after a change.
    void ApplyChartSettings() override;
    void ShowChartColour(int which, quint32 Colour) override;

    // A node of a tree by its absolute index (parents before children).
    static QTreeWidgetItem* NodeAt(QTreeWidget* Tree, int Index);
    static int AbsoluteIndex(const QTreeWidgetItem* Item);

public slots:
    void FormShow();
    void GraphTreeViewChange();
    void TreeView1Change();
    void MonthComboBoxChange();
    void YearComboBoxChange();
    void Button1Click();
    void Close1Click();
    void Button2Click();
    void Chart1Zoom();
    void Chart1Click();
    void Bitmap1Click();
    void WindowsMetaFileWMF1Click();
    void EnhancedMetaFileEMF1Click();
    void GraphSetup1Click();
    void Wendrelreportshelp1Click();

signals:
    // The help command asks the help window for this topic.
    void helpRequested(const QString& topic);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Widens the period column to its longest text.
    void FitAccountPeriods(const AccountPeriodItemList& Periods);
    void exportAs(ChartPictureFormat Format, const QString& DefaultExt, const QString& DefaultName);
    void drawGraph(int Field);
};

// Makes ShowReportForm open this window.
void registerReportDialog(DialogShow& dialogs);
