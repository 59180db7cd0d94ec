#pragma once
// The settings dialog: every setting that has a control, for all users, on
// pages chosen from a tree. OK puts the controls into the settings, applies
// them to the running windows at once and saves them; Cancel drops them,
// except the colours the report chart already previewed.

#include <QDialog>
#include <QFrame>
#include <QString>

class DialogShow;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;
class TImageList;
class TLinkLabel;
class TOptionList;
class TPageExControl;
class TTabExSheet;

// Full paths of the two sounds while the dialog is open; the browse buttons
// replace them and OK copies them into the settings.
extern QString ConnectionSoundPath;
extern QString DisconnectionSoundPath;

// A panel that shows a colour and is clicked to change it.
class TColorPanel : public QFrame {
    Q_OBJECT
public:
    explicit TColorPanel(QWidget* parent = nullptr);
    // The colour as the settings keep it: 0x00BBGGRR.
    int Color() const { return m_color; }
    void SetColor(int value);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_color = 0;
};

class TSettingsForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 1045;
    static const QString Caption;       // "Wendrel Settings"
    static const QString ReportCaption; // "Wendrel Report Settings"
    // The tree's nodes by absolute index.
    enum NodeIndex {
        MiscellaneousNode,
        OnlineNode,
        OnlineGeneralNode,
        ModemNode,
        ClockNode,
        MonitorNode,
        SoundsNode,
        AdvancedNode,
        ReportNode,
        ReportGeneralNode,
        ColoursNode,
        SecurityNode,
        NodeCount
    };

    // FormCreate.
    explicit TSettingsForm(QWidget* parent = nullptr);

    QTreeWidget* SettingsTreeView = nullptr;
    TImageList* ImageList1 = nullptr;
    TPageExControl* PageControl1 = nullptr;
    QPushButton* Button1 = nullptr; // OK
    QPushButton* Button2 = nullptr; // Cancel
    QPushButton* Button3 = nullptr; // Help

    TTabExSheet* GeneralSheet = nullptr;
    TTabExSheet* GeneralOnlineSheet = nullptr;
    TTabExSheet* OnlineModemSheet = nullptr;
    TTabExSheet* OnlineClockSheet = nullptr;
    TTabExSheet* OnlineConnectionSheet = nullptr;
    TTabExSheet* OnlineSoundsSheet = nullptr;
    TTabExSheet* AdvancedOnlineSheet = nullptr;
    TTabExSheet* ReportGeneralSheet = nullptr;
    TTabExSheet* ReportColourSheet = nullptr;
    TTabExSheet* SecuritySheet = nullptr;

    TOptionList* GeneralListView = nullptr;
    TOptionList* SessionListView = nullptr;
    TOptionList* SessionMonitorListView = nullptr;
    TOptionList* GraphListView = nullptr;
    TOptionList* SecurityListView = nullptr;

    // Miscellaneous
    QCheckBox* CheckBox3 = nullptr;
    QLineEdit* Edit3 = nullptr;
    // Modem detection
    QRadioButton* RadioButton1 = nullptr; // on modem dial
    QRadioButton* RadioButton2 = nullptr; // on password verification
    QRadioButton* RadioButton3 = nullptr; // on internet connection
    QLineEdit* Edit1 = nullptr;
    // Clock correction
    QRadioButton* RadioButton4 = nullptr;
    QRadioButton* RadioButton5 = nullptr;
    QLabel* Label14 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    // Session monitor
    QCheckBox* EnableSessionMonitorCheck = nullptr;
    QLabel* Label23 = nullptr;
    QSpinBox* SpinEdit3 = nullptr;
    QCheckBox* FontBoldCheck = nullptr;
    TLinkLabel* LinkLabel1 = nullptr;
    // Sounds
    QCheckBox* ConnectionSoundCheck = nullptr;
    QLineEdit* ConnectionSoundString = nullptr;
    QPushButton* Button4 = nullptr;
    QCheckBox* DisconnectionSoundCheck = nullptr;
    QLineEdit* DisconnectionSoundString = nullptr;
    QPushButton* Button5 = nullptr;
    // Advanced
    QCheckBox* CheckBox1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QSpinBox* SpinEdit4 = nullptr;
    // Graph colours
    TColorPanel* ShadedColorPanel = nullptr;
    TColorPanel* FinishShadedColorPanel = nullptr;
    TColorPanel* SeriesColorPanel = nullptr;

    QTreeWidgetItem* Node(int index) const;
    // The help topic of the page shown.
    QString HelpTopic() const;
    // Opened from the report's Graph Setup while the settings are locked to
    // the administrator and someone else is logged in: only the report pages
    // can be reached.
    bool ReportPagesOnly() const { return m_reportPagesOnly; }

    void FormShow();
    void SettingsTreeViewChange();
    void EnableSessionMonitorCheckClick();
    void CheckBox3Click();
    void RadioButton4Click();
    void RadioButton5Click();
    void Button4Click();
    void Button5Click();
    void ShadedColorPanelClick();
    void FinishShadedColorPanelClick();
    void SeriesColorPanelClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The design: the client area, the tree's width and the gap beside it.
    static constexpr int DesignWidth = 556;
    static constexpr int DesignHeight = 335;
    static constexpr int TreeWidth = 170;
    static constexpr int BodySpacing = 6;

    // Grows what the desktop's font needs larger; the default font keeps
    // the design.
    void FitToFont();
    TTabExSheet* addSheet(const char* name, const QString& group, QWidget*& body);
    void BuildGeneralSheet();
    void BuildOnlineSheets();
    void BuildReportSheets();
    void BuildSecuritySheet();
    void ShowSheet(TTabExSheet* sheet);
    void chooseColour(TColorPanel* panel, int which);
    void browseSound(QString& path, QLineEdit* shown);

    QTreeWidgetItem* m_nodes[NodeCount] = {};
    bool m_reportPagesOnly = false;
};

// Makes ShowSettingsForm open this dialog.
void registerSettingsDialog(DialogShow& dialogs);
