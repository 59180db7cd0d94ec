/*
 * Builds the settings dialog: a tree of page names on the left, and on the right a page control
 * whose tab-less sheets each hold one group box of controls, with OK, Cancel and Help below. The
 * Option tables link each option list's rows to global boolean settings by position, and fillList,
 * loadList and saveList all walk them by index. On each show the program requests, FormShow copies
 * the global settings into the controls. OK runs applySettings to copy them back and refresh any
 * open report, tray, account and floating windows, then writes them to the database. When the form
 * carries the report caption it opens on the report pages, and for a locked-out non-admin user
 * only those pages stay in the tree.
 */
#include "Settings.h"

#include "controls/ImageList.h"
#include "controls/Named.h"
#include "controls/OptionList.h"
#include "controls/TabControls.h"
#include "controls/TextFit.h"
#include "controls/linklabel.h"
#include "core/Alarms.h"
#include "core/GlobalUnit.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "core/State.h"
#include "core/Totals.h"
#include "core/Views.h"
#include "gui/DialogShow.h"
#include "platform/Help.h"
#include "platform/Locale.h"
#include "platform/MessageLayer.h"
#include "platform/StoreFiles.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>
#include <limits>
#include <tuple>
#include <unistd.h>
#include <utility>

// The full paths of the two sound files. FormShow loads them and applySettings stores them back;
// in between only Browse changes them, and the edits show just their file names.
QString ConnectionSoundPath;
QString DisconnectionSoundPath;

// The caption is the flag that FormShow and registerSettingsDialog share. The form is a
// report-settings form exactly when its window title equals ReportCaption.
const QString TSettingsForm::Caption = QStringLiteral("Wendrel Settings");
const QString TSettingsForm::ReportCaption = QStringLiteral("Wendrel Report Settings");

namespace {

// The address of the dial-up update the byte monitors need.
const QString DialUpUpdatePage = QStringLiteral("www.ostrafel.example/dialup");

// One row of an option list: its caption and the global boolean the row's tick reads and writes.
struct Option {
    const char* caption;
    bool* setting;
};

// Entry i of each table is row i of its option list. fillList adds rows in table order, and
// loadList and saveList address them by the same index, so a table's order alone decides where
// each setting appears.
const Option GeneralOptions[] = {
    {"Ask 'are you sure?' on remove", &DeletePrompt},
    {"Show grid lines on session display", &ShowGridLines},
    {"Load wendrel on windows start-up", &LoadAtStartUp},
    {"Seperate days in session list", &SeperateDays},
    {"Display bill window at end of account period", &DisplayBillWindow},
    {"Use standard buttons on toolbar", &UseStandardToolbar},
    {"Show splash form when Wendrel loads", &ShowSplashFormSetting},
    {"Prompt 'Are you sure?' on exit", &PromptOnExit},
};
const Option SessionOptions[] = {
    {"Auto log in last user (Single user mode)", &AutoLogonLastUser},
    {"Auto open session on modem connection", &AutoOpenSession},
    {"Only run programs when fully connected", &ProgramRunOnFullConnect},
    {"Use only session start timezone rates", &SessionChargesStartTimeZone},
};
const Option MonitorOptions[] = {
    {"Display session cost before time", &ShowCostsBeforeTime},
    {"Display connection time", &ShowMonitorSessionTime},
    {"Display daily total", &ShowMonitorDailyCost},
    {"Display account total", &ShowMonitorAccountCost},
    {"Display bytes received", &ShowMonitorReceived},
    {"Display bytes transmitted", &ShowMonitorTransmitted},
};
const Option GraphOptions[] = {
    {"Display graph as 3D", &DisplayGraphAs3D},
    {"Show value markers on graph", &ShowValueMarkers},
    {"Animate graph zoom", &AnimatedZoom},
    {"Fill background with textured pattern", &FillGraphBackground},
};
const Option SecurityOptions[] = {
    {"Disconnect internet connection on exit", &DisconnectOnExit},
    {"Allow wendrel to be exited", &AllowToBeExited},
    {"Disable dial-up access until user login", &DisableDialUp},
    {"Only allow administrator to change settings", &AdminSettingsLockOut},
    {"Always prompt for user password", &AlwaysPromptPassword},
    {"Don't backup database as a reg file on exit", &DontBackupDatabase},
    {"Prevent system clock tampering", &CheckClockTamper},
};

// Clears the list first, so filling it a second time does not append duplicate rows.
template <size_t N> void fillList(TOptionList* list, const Option (&options)[N]) {
    list->clear();
    for (const Option& option : options)
        list->addOption(QLatin1String(option.caption));
}

// Expects the list to have been filled from the same table. Row i takes the value behind entry i's
// pointer.
template <size_t N> void loadList(TOptionList* list, const Option (&options)[N]) {
    for (size_t i = 0; i < N; ++i)
        list->setTicked(int(i), *options[i].setting);
}

// Writes each tick straight into its global. Within this file it is reached only through
// applySettings, so the globals change only when OK is pressed.
template <size_t N> void saveList(const TOptionList* list, const Option (&options)[N]) {
    for (size_t i = 0; i < N; ++i)
        *options[i].setting = list->isTicked(int(i));
}

// The part of a path after its last separator; paths from a store brought
// over from elsewhere may use backslashes.
QString fileNamePart(const QString& path) {
    // lastIndexOf gives -1 when a separator is absent. With no separator at all, cut + 1 is 0 and
    // the whole string comes back. For C:\snd\ring.wav the backslash gives the larger index, so
    // ring.wav is returned.
    const qsizetype cut = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    return path.mid(cut + 1);
}

// A whole number as the edits hold it; no number is 0, one beyond the
// range is its nearest end.
int editNumber(const QString& text) {
    bool ok = false;
    // The text is parsed as 64 bits first, so a value above the int range is clamped rather than
    // rejected. For example, "3000000000" gives 2147483647, and text that is not a number gives 0.
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return 0;
    return int(std::clamp<qlonglong>(value, std::numeric_limits<int>::min(),
                                     std::numeric_limits<int>::max()));
}

// Refuses any text that is no currency symbol, typed or pasted.
class CurrencySymbolValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        // Never answers Intermediate. Any keystroke or paste that leaves text IsCurrencySymbol
        // rejects is refused at once, so the edit only ever holds text that passes the test as a
        // whole.
        return IsCurrencySymbol(input) ? Acceptable : Invalid;
    }
};

QColor asQColor(int value) {
    // Reads the int as 0xBBGGRR, with red in the low byte. For example, 0x0000FF paints pure red
    // and 0xFF0000 pure blue; any bits above 24 are ignored.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// The tree's pictures: a folder for a group of pages, a sheet for a page.
QPixmap nodePicture(bool folder) {
    QPixmap picture(16, 16);
    // A transparent fill, so only the drawn shape shows over the tree's background.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    if (folder) {
        p.setPen(QColor(150, 110, 20));
        p.setBrush(QColor(240, 200, 90));
        // A tab and a body drawn as two rounded rectangles. The half-pixel offsets place the
        // one-pixel antialiased pen on whole pixels instead of blurring it over two.
        p.drawRoundedRect(QRectF(1.5, 3.5, 6, 3), 1, 1);
        p.drawRoundedRect(QRectF(1.5, 5.5, 13, 8.5), 1, 1);
    } else {
        p.setPen(QColor(70, 90, 130));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 1.5, 9, 13));
        p.setPen(QColor(110, 140, 190));
        // Four ruled lines at y 5, 7, 9 and 11, each shifted half a pixel for the same sharpness.
        for (int y = 5; y <= 11; y += 2)
            p.drawLine(QPointF(5.5, y + 0.5), QPointF(10.5, y + 0.5));
    }
    return picture;
}

// The page tree. A group node hands the selection on to its first page, so
// the keyboard passes over the groups: landing on one from below would send
// the caret straight back down, and the pages above it could not be reached.
class SettingsTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        const QModelIndex next = QTreeWidget::moveCursor(action, modifiers);
        // A move that lands on a page is taken as Qt computed it. Only a landing on a group is
        // redirected.
        if (!isGroup(next))
            return next;
        // Up, Previous and PageUp look above the group for the nearest page. If they find none,
        // they fall through to the downward search and take the group's first page.
        if (action == MoveUp || action == MovePrevious || action == MovePageUp)
            for (QModelIndex above = indexAbove(next); above.isValid(); above = indexAbove(above))
                if (!isGroup(above))
                    return above;
        // Down, Home, End, or nothing above the group: its first page shown.
        for (QModelIndex below = indexBelow(next); below.isValid(); below = indexBelow(below))
            if (!isGroup(below))
                return below;
        // Reached only for a group with no page anywhere below it in the visible rows.
        return next;
    }

private:
    bool isGroup(const QModelIndex& index) const {
        // Any node with children counts as a group. In this form's tree only the Online and Report
        // nodes are given children.
        return index.isValid() && model()->hasChildren(index);
    }
};

} // namespace

TColorPanel::TColorPanel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setCursor(Qt::PointingHandCursor);
    // A fixed 41 by 41 swatch with a pointing-hand cursor. It only shows a colour and emits
    // clicked; its owner does the choosing.
    setFixedSize(41, 41);
}

void TColorPanel::SetColor(int value) {
    // Only the low 24 bits are kept, so the stored value is a plain 0xBBGGRR. For example,
    // 0x12FF0000 is stored as 0xFF0000.
    m_color = value & 0xFFFFFF;
    update();
}

// Painted by hand: a style may fill a sunken panel with its own colour.
void TColorPanel::paintEvent(QPaintEvent* event) {
    {
        // The painter sits in its own scope so it is closed before QFrame paints. Two painters
        // must not be active on one widget at the same time, and the frame's border is drawn over
        // the fill.
        QPainter painter(this);
        painter.fillRect(contentsRect(), asQColor(m_color));
    }
    QFrame::paintEvent(event);
}

void TColorPanel::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // Emits only for a left-button release that is still inside the panel. Dragging off before
    // releasing cancels the click, as it does on a button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

TSettingsForm::TSettingsForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("SettingsForm"));
    setWindowTitle(Caption);
    setProperty("helpContext", HelpContext);

    // Icon 0 is the folder and icon 1 the sheet; the tree loop below picks between them by that
    // index.
    ImageList1 = new TImageList(16, 16, this);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));
    ImageList1->Add(nodePicture(true));
    ImageList1->Add(nodePicture(false));

    SettingsTreeView = named(new SettingsTree(this), "SettingsTreeView");
    SettingsTreeView->setHeaderHidden(true);
    SettingsTreeView->setRootIsDecorated(false);
    SettingsTreeView->setItemsExpandable(false);
    SettingsTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SettingsTreeView->setSelectionMode(QAbstractItemView::SingleSelection);
    SettingsTreeView->setIndentation(14);
    SettingsTreeView->setFixedWidth(TreeWidth);
    // Each entry's position must equal its node constant, because SettingsTreeViewChange, FormShow
    // and the selection handler all compare these indices. A parent must also come before its
    // children, so that m_nodes[parent] already exists when a child is attached to it.
    const struct {
        const char* caption;
        int parent;
    } nodes[NodeCount] = {
        {"Miscellaneous Settings", -1},   {"Online Settings", -1},
        {"General", OnlineNode},          {"Modem Detection", OnlineNode},
        {"Clock Correction", OnlineNode}, {"Session Monitor", OnlineNode},
        {"Sounds", OnlineNode},           {"Advanced", OnlineNode},
        {"Report Settings", -1},          {"General", ReportNode},
        {"Colours", ReportNode},          {"Security Settings", -1},
    };
    for (int i = 0; i < NodeCount; ++i) {
        // Only these two nodes are treated as groups: they get the folder icon, and the tree
        // redirects the keyboard and selection away from them.
        const bool group = i == OnlineNode || i == ReportNode;
        auto* item = nodes[i].parent < 0 ? new QTreeWidgetItem(SettingsTreeView)
                                         : new QTreeWidgetItem(m_nodes[nodes[i].parent]);
        item->setText(0, QLatin1String(nodes[i].caption));
        item->setIcon(0, ImageList1->Pixmap(group ? 0 : 1));
        m_nodes[i] = item;
    }
    // Each change of current item shows the matching sheet, and this includes the moves the tree
    // and the handler below make themselves.
    connect(SettingsTreeView, &QTreeWidget::currentItemChanged, this,
            &TSettingsForm::SettingsTreeViewChange);
    // A click makes the group current before it selects it, so the move to
    // its first child is made again once the group is selected; otherwise
    // the group stays highlighted over its child's page.
    connect(SettingsTreeView, &QTreeWidget::itemSelectionChanged, this, [this] {
        for (const auto& [group, child] :
             {std::pair{OnlineNode, OnlineGeneralNode}, std::pair{ReportNode, ReportGeneralNode}})
            if (m_nodes[group]->isSelected())
                SettingsTreeView->setCurrentItem(m_nodes[child]);
    });

    PageControl1 = named(new TPageExControl(this), "PageControl1");
    // All sheets must exist before FitToFont measures them and before FormShow fills their
    // controls.
    BuildGeneralSheet();
    BuildOnlineSheets();
    BuildReportSheets();
    BuildSecuritySheet();
    // The pages are small: the groups keep their margins narrow.
    for (QGroupBox* group : PageControl1->findChildren<QGroupBox*>())
        if (QLayout* inside = group->layout())
            inside->setContentsMargins(8, 4, 8, 6);

    Button1 = named(new QPushButton(QStringLiteral("&OK"), this), "Button1");
    Button2 = named(new QPushButton(QStringLiteral("&Cancel"), this), "Button2");
    Button3 = named(new QPushButton(QStringLiteral("&Help"), this), "Button3");
    Button1->setDefault(true);
    // 75 by 25 is only the starting size. FitToFont later widens any button whose text needs more
    // room at the current font.
    for (QPushButton* button : {Button1, Button2, Button3})
        button->setFixedSize(75, 25);
    connect(Button1, &QPushButton::clicked, this, &TSettingsForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TSettingsForm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TSettingsForm::Button3Click);

    auto* body = new QHBoxLayout;
    // The same BodySpacing enters FitToFont's page-width sum, so changing it here keeps the two in
    // step.
    body->setSpacing(BodySpacing);
    body->addWidget(SettingsTreeView);
    // The page control takes all the spare width; the tree keeps its fixed width.
    body->addWidget(PageControl1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    // Runs after every widget and layout exists, because it measures them all.
    FitToFont();
    // Centres the dialog on the primary screen using the fixed size FitToFont has just set. With
    // no screen, the position is left to the window system.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

// Sizes the dialog to its contents at the current font: it polishes every widget, fits the tree,
// lists, edits and buttons to their text, then sizes the page control from its widest page and, at
// the resulting width, its tallest page.
void TSettingsForm::FitToFont() {
    // A style sheet's font reaches each widget as it is polished; a widget
    // added below one polished before is not polished with it.
    ensurePolished();
    for (QWidget* child : findChildren<QWidget*>())
        child->ensurePolished();
    // The tree shows every page name whole, and every node at once.
    SettingsTreeView->expandAll();
    const QSize tree = WholeRowsSize(SettingsTreeView);
    // Never narrower than TreeWidth, and wider when a page name needs it.
    SettingsTreeView->setFixedWidth(std::max(TreeWidth, tree.width()));
    SettingsTreeView->setMinimumHeight(tree.height());
    // The option lists show every option whole, all of them at once.
    for (TOptionList* list : {GeneralListView, SessionListView, SessionMonitorListView,
                              GraphListView, SecurityListView})
        list->setMinimumSize(WholeRowsSize(list));
    // All six monitor options in view, without scrolling.
    SessionMonitorListView->setFixedHeight(SessionMonitorListView->minimumHeight());
    // The edits show what they are made for: a currency symbol, the seconds,
    // a count of bytes; the time server list its longest host.
    Edit3->setFixedWidth(
        std::max(60, EditWidthFor(Edit3, QString(MaxCurrencySymbolLength, QLatin1Char('M')))));
    // Two digits, matching Edit1's maximum length of 2.
    Edit1->setFixedWidth(std::max(30, EditWidthFor(Edit1, QStringLiteral("99"))));
    // Eight digits for a byte count, and at least 70 pixels.
    Edit2->setFixedWidth(std::max(70, EditWidthFor(Edit2, QStringLiteral("99999999"))));
    ComboBox1->setFixedWidth(std::max(220, ComboBox1->sizeHint().width()));
    for (QPushButton* button : {Button1, Button2, Button3})
        button->setFixedSize(ButtonTextSize(button).expandedTo(QSize(75, 25)));
    for (QPushButton* button : {Button4, Button5})
        button->setMinimumSize(ButtonTextSize(button));

    // Nested layouts keep what they measured before: they measure anew.
    for (QLayout* nested : findChildren<QLayout*>())
        nested->invalidate();

    // The page control as wide as its widest page needs, and as high as the
    // highest needs at the width it then gets.
    PageControl1->resize(DesignWidth, DesignHeight);
    const QSize frame = PageControl1->size() - PageControl1->GetDisplayRect().size();
    int pageWidth = 0;
    for (int i = 0; i < PageControl1->GetPageCount(); ++i)
        pageWidth = std::max(pageWidth, PageControl1->GetPage(i)->minimumSizeHint().width());
    PageControl1->setMinimumWidth(pageWidth + frame.width());
    // The dialog's width is the design width, or more if the freshly measured minimum is wider.
    const int width = std::max(DesignWidth, layout()->totalMinimumSize().width());
    const QMargins margins = layout()->contentsMargins();
    // The width a page really gets: the dialog width less the outer margins, the tree, the spacing
    // and the frame. For example, 500 − 8 − 8 − 150 − 6 − 10 gives 318.
    const int pageAt = width - margins.left() - margins.right() - SettingsTreeView->width() -
                       BodySpacing - frame.width();
    int pageHeight = 0;
    for (int i = 0; i < PageControl1->GetPageCount(); ++i)
        pageHeight = std::max(pageHeight, PageHeightForWidth(PageControl1->GetPage(i), pageAt));
    PageControl1->setMinimumHeight(pageHeight + frame.height());
    // The nested layouts measured again with it.
    layout()->activate();
    // Both dimensions are fixed, so the user cannot resize the dialog; the height is never below
    // DesignHeight.
    setFixedSize(width, std::max(DesignHeight, layout()->totalMinimumSize().height()));
}

// Makes a hidden, tab-less sheet in the page control that holds one titled group box, and returns
// that box through body for the caller to fill. The Build methods reuse one box variable for every
// sheet they make.
TTabExSheet* TSettingsForm::addSheet(const char* name, const QString& group, QWidget*& body) {
    auto* sheet = named(new TTabExSheet(PageControl1), name);
    // The tree replaces the tabs. That is why ShowSheet hides the other pages itself.
    sheet->SetTabVisible(false);
    sheet->hide();
    auto* box = new QGroupBox(group, sheet);
    auto* sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(2, 0, 2, 2);
    sheetLayout->addWidget(box);
    body = box;
    return sheet;
}

void TSettingsForm::BuildGeneralSheet() {
    QWidget* box = nullptr;
    GeneralSheet = addSheet("GeneralSheet", QStringLiteral("Miscellaneous"), box);
    auto* note = new QLabel(QStringLiteral("These settings apply to all users. Any changes made "
                                           "here will effect all users."),
                            box);
    note->setWordWrap(true);
    GeneralListView =
        named(new TOptionList(QStringLiteral("General Options"), box), "GeneralListView");
    fillList(GeneralListView, GeneralOptions);
    CheckBox3 =
        named(new QCheckBox(QStringLiteral("Override windows default currency symbol  with:"), box),
              "CheckBox3");
    Edit3 = named(new QLineEdit(box), "Edit3");
    Edit3->setFixedWidth(60);
    // A symbol of a few characters, as the money texts and the windows
    // that show them have room for; a character beyond 16 bits takes two.
    Edit3->setMaxLength(2 * MaxCurrencySymbolLength);
    Edit3->setValidator(new CurrencySymbolValidator(Edit3));
    // Connected to toggled, which fires only when the state changes. FormShow therefore also calls
    // CheckBox3Click directly after loading the value.
    connect(CheckBox3, &QCheckBox::toggled, this, &TSettingsForm::CheckBox3Click);

    // The symbol under the check box's text, so no font cuts the text off.
    auto* currency = new QHBoxLayout;
    currency->setContentsMargins(20, 0, 0, 0);
    currency->addWidget(Edit3);
    currency->addStretch(1);
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(4);
    layout->addWidget(note);
    layout->addWidget(GeneralListView, 1);
    layout->addWidget(CheckBox3);
    layout->addLayout(currency);
}

void TSettingsForm::BuildOnlineSheets() {
    QWidget* box = nullptr;

    GeneralOnlineSheet =
        addSheet("GeneralOnlineSheet", QStringLiteral("General Online Settings"), box);
    SessionListView = named(new TOptionList(QStringLiteral("User internet session options"), box),
                            "SessionListView");
    fillList(SessionListView, SessionOptions);
    (new QVBoxLayout(box))->addWidget(SessionListView);

    OnlineModemSheet =
        addSheet("OnlineModemSheet", QStringLiteral("Modem connection detection"), box);
    RadioButton1 = named(new QRadioButton(QStringLiteral("On modem dial"), box), "RadioButton1");
    RadioButton2 =
        named(new QRadioButton(QStringLiteral("On password verification"), box), "RadioButton2");
    RadioButton3 =
        named(new QRadioButton(QStringLiteral("On internet connection"), box), "RadioButton3");
    auto* detection = new QButtonGroup(box);
    for (QRadioButton* radio : {RadioButton1, RadioButton2, RadioButton3})
        detection->addButton(radio);
    // RadioButton1 is the starting choice. The button group makes the three exclusive, and
    // FormShow leaves this choice when ModemDetectionType matches none of its cases.
    RadioButton1->setChecked(true);
    Edit1 = named(new QLineEdit(box), "Edit1");
    Edit1->setFixedWidth(30);
    // With the digit-only validator below, this allows 0 to 99 seconds.
    Edit1->setMaxLength(2);
    // Seconds added to a session: a sign or a letter would make no sense.
    Edit1->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit1));
    {
        auto* layout = new QVBoxLayout(box);
        layout->addWidget(RadioButton1);
        layout->addWidget(RadioButton2);
        layout->addWidget(RadioButton3);
        layout->addSpacing(12);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("When opening a session add"), box));
        row->addWidget(Edit1);
        row->addWidget(new QLabel(QStringLiteral("seconds of call"), box));
        row->addStretch(1);
        layout->addLayout(row);
        layout->addStretch(1);
    }

    OnlineClockSheet = addSheet("OnlineClockSheet", QStringLiteral("System clock correction"), box);
    RadioButton4 = named(new QRadioButton(QStringLiteral("When you connect to the internet"), box),
                         "RadioButton4");
    RadioButton5 = named(new QRadioButton(QStringLiteral("Never"), box), "RadioButton5");
    Label14 =
        named(new QLabel(QStringLiteral("Please select which internet time server to use :"), box),
              "Label14");
    ComboBox1 = named(new QComboBox(box), "ComboBox1");
    // Editable, so any host can be typed, not only one from the presets. NoInsert keeps typed text
    // out of the list, and applySettings reads the trimmed currentText.
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems(PresetTimeServers);
    ComboBox1->setFixedWidth(220);
    // Reacts only when the button is switched on. Each click then runs one handler, not also the
    // other button's switch-off.
    connect(RadioButton4, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioButton4Click();
    });
    connect(RadioButton5, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioButton5Click();
    });
    {
        auto* layout = new QVBoxLayout(box);
        layout->addWidget(RadioButton4);
        layout->addWidget(RadioButton5);
        layout->addSpacing(12);
        layout->addWidget(Label14);
        layout->addWidget(ComboBox1);
        layout->addStretch(1);
    }

    OnlineConnectionSheet =
        addSheet("OnlineConnectionSheet", QStringLiteral("Session Monitor"), box);
    EnableSessionMonitorCheck =
        named(new QCheckBox(QStringLiteral("Enable session monitor floating window"), box),
              "EnableSessionMonitorCheck");
    SessionMonitorListView =
        named(new TOptionList(QStringLiteral("Session Monitor"), box), "SessionMonitorListView");
    fillList(SessionMonitorListView, MonitorOptions);
    Label23 = named(new QLabel(QStringLiteral("Font size:"), box), "Label23");
    SpinEdit3 = named(new QSpinBox(box), "SpinEdit3");
    // The monitor font size is limited to 6 to 20 points; a stored value outside that range is
    // clamped when FormShow loads it.
    SpinEdit3->setRange(6, 20);
    FontBoldCheck = named(new QCheckBox(QStringLiteral("Enable bold"), box), "FontBoldCheck");
    auto* note = new QLabel(QStringLiteral("Note : Dial up networking 1.2 or greater needs to be "
                                           "installed for the 'bytes received & transmitted' "
                                           "monitors to function."),
                            box);
    note->setWordWrap(true);
    LinkLabel1 = named(new TLinkLabel(DialUpUpdatePage, box), "LinkLabel1");
    LinkLabel1->SetLabelType(hmHTTP);
    // Like CheckBox3, this runs on toggled and is also called directly from FormShow, for the case
    // where the state does not change.
    connect(EnableSessionMonitorCheck, &QCheckBox::toggled, this,
            &TSettingsForm::EnableSessionMonitorCheckClick);
    {
        auto* layout = new QVBoxLayout(box);
        layout->setSpacing(4);
        layout->addWidget(EnableSessionMonitorCheck);
        layout->addWidget(SessionMonitorListView, 1);
        auto* font = new QHBoxLayout;
        font->addWidget(Label23);
        font->addWidget(SpinEdit3);
        font->addSpacing(16);
        font->addWidget(FontBoldCheck);
        font->addStretch(1);
        layout->addLayout(font);
        layout->addWidget(note);
        auto* link = new QHBoxLayout;
        link->addWidget(new QLabel(QStringLiteral("Download"), box));
        link->addWidget(LinkLabel1);
        link->addStretch(1);
        layout->addLayout(link);
    }

    OnlineSoundsSheet = addSheet("OnlineSoundsSheet", QStringLiteral("Online sounds"), box);
    ConnectionSoundCheck =
        named(new QCheckBox(QStringLiteral("Play sound on internet connection."), box),
              "ConnectionSoundCheck");
    ConnectionSoundString = named(new QLineEdit(box), "ConnectionSoundString");
    Button4 = named(new QPushButton(QStringLiteral("Browse..."), box), "Button4");
    DisconnectionSoundCheck =
        named(new QCheckBox(QStringLiteral("Play sound on internet disconnection."), box),
              "DisconnectionSoundCheck");
    DisconnectionSoundString = named(new QLineEdit(box), "DisconnectionSoundString");
    Button5 = named(new QPushButton(QStringLiteral("Browse..."), box), "Button5");
    // Read-only, so only Browse changes the paths, and the name shown always comes from the path
    // kept in the file-level string.
    ConnectionSoundString->setReadOnly(true);
    DisconnectionSoundString->setReadOnly(true);
    connect(Button4, &QPushButton::clicked, this, &TSettingsForm::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TSettingsForm::Button5Click);
    {
        auto* layout = new QVBoxLayout(box);
        // Both sound rows share one layout: check box, then an indented row holding the file name
        // and its Browse button.
        const std::tuple<QCheckBox*, QLineEdit*, QPushButton*> rows[] = {
            {ConnectionSoundCheck, ConnectionSoundString, Button4},
            {DisconnectionSoundCheck, DisconnectionSoundString, Button5}};
        for (const auto& [check, shown, browse] : rows) {
            layout->addWidget(check);
            auto* row = new QHBoxLayout;
            row->setContentsMargins(20, 0, 0, 0);
            row->addWidget(shown, 1);
            row->addWidget(browse);
            layout->addLayout(row);
            layout->addSpacing(10);
        }
        layout->addStretch(1);
    }

    AdvancedOnlineSheet =
        addSheet("AdvancedOnlineSheet", QStringLiteral("Advanced Online Settings"), box);
    CheckBox1 =
        named(new QCheckBox(QStringLiteral("Hang up connection if less than"), box), "CheckBox1");
    Edit2 = named(new QLineEdit(box), "Edit2");
    Edit2->setFixedWidth(70);
    // A count of bytes: digits only.
    Edit2->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit2));
    SpinEdit4 = named(new QSpinBox(box), "SpinEdit4");
    // Between 0 and 999 minutes.
    SpinEdit4->setRange(0, 999);
    {
        auto* layout = new QVBoxLayout(box);
        auto* first = new QHBoxLayout;
        first->addWidget(CheckBox1);
        first->addWidget(Edit2);
        first->addStretch(1);
        auto* second = new QHBoxLayout;
        second->setContentsMargins(20, 0, 0, 0);
        second->addWidget(new QLabel(QStringLiteral("bytes is received in"), box));
        second->addWidget(SpinEdit4);
        second->addWidget(new QLabel(QStringLiteral("minutes"), box));
        second->addStretch(1);
        layout->addLayout(first);
        layout->addLayout(second);
        layout->addStretch(1);
    }
}

void TSettingsForm::BuildReportSheets() {
    QWidget* box = nullptr;
    ReportGeneralSheet = addSheet("ReportGeneralSheet", QStringLiteral("Report Settings"), box);
    GraphListView = named(new TOptionList(QStringLiteral("Graph options"), box), "GraphListView");
    fillList(GraphListView, GraphOptions);
    (new QVBoxLayout(box))->addWidget(GraphListView);

    ReportColourSheet = addSheet("ReportColourSheet", QStringLiteral("Graph colours"), box);
    ShadedColorPanel = named(new TColorPanel(box), "ShadedColorPanel");
    FinishShadedColorPanel = named(new TColorPanel(box), "FinishShadedColorPanel");
    SeriesColorPanel = named(new TColorPanel(box), "SeriesColorPanel");
    connect(ShadedColorPanel, &TColorPanel::clicked, this, &TSettingsForm::ShadedColorPanelClick);
    connect(FinishShadedColorPanel, &TColorPanel::clicked, this,
            &TSettingsForm::FinishShadedColorPanelClick);
    connect(SeriesColorPanel, &TColorPanel::clicked, this, &TSettingsForm::SeriesColorPanelClick);
    auto* panels = new QGridLayout;
    panels->setHorizontalSpacing(8);
    panels->setVerticalSpacing(10);
    panels->addWidget(new QLabel(QStringLiteral("Background shaded colors :"), box), 0, 0);
    panels->addWidget(ShadedColorPanel, 0, 1);
    panels->addWidget(FinishShadedColorPanel, 0, 2);
    panels->addWidget(new QLabel(QStringLiteral("Data series color :"), box), 1, 0);
    panels->addWidget(SeriesColorPanel, 1, 1);
    // The empty fourth column takes the spare width, keeping the labels and swatches packed to the
    // left.
    panels->setColumnStretch(3, 1);
    auto* layout = new QVBoxLayout(box);
    layout->addLayout(panels);
    layout->addSpacing(12);
    layout->addWidget(
        new QLabel(QStringLiteral("Click on the coloured panel to change the colour."), box));
    layout->addStretch(1);
}

void TSettingsForm::BuildSecuritySheet() {
    QWidget* box = nullptr;
    SecuritySheet = addSheet("SecuritySheet", QStringLiteral("Security"), box);
    SecurityListView =
        named(new TOptionList(QStringLiteral("Security Options"), box), "SecurityListView");
    fillList(SecurityListView, SecurityOptions);
    (new QVBoxLayout(box))->addWidget(SecurityListView);
}

QTreeWidgetItem* TSettingsForm::Node(int index) const {
    // An index outside the node table gives null instead of reading past m_nodes.
    return index >= 0 && index < NodeCount ? m_nodes[index] : nullptr;
}

void TSettingsForm::ShowSheet(TTabExSheet* sheet) {
    // The page control keeps a page that holds the focus; the tree takes it.
    if (TTabExSheet* active = PageControl1->ActivePage();
        active && active != sheet && active->isAncestorOf(focusWidget()))
        SettingsTreeView->setFocus();
    // The active page is set before the others are hidden, so the page being shown is never among
    // those hidden.
    PageControl1->SetActivePage(sheet);
    // The tabs are hidden, so nothing else hides the other pages.
    for (int i = 0; i < PageControl1->GetPageCount(); ++i)
        if (TTabExSheet* page = PageControl1->GetPage(i); page != sheet)
            page->hide();
}

void TSettingsForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // As in the time-zone dialog, only shows the program asks for reload the settings, so a window
    // restored by the system keeps its unsaved edits.
    if (!event->spontaneous())
        FormShow();
}

// Copies every global setting into its control. It runs on each requested show, so reopening the
// dialog drops edits that OK never applied.
void TSettingsForm::FormShow() {
    // The report's Graph Setup must not become a way round the lock-out.
    m_reportPagesOnly = windowTitle() == ReportCaption && AdminSettingsLockOut && !IsAdmin;
    // In that case only indices ReportNode through ColoursNode stay visible, which relies on the
    // report nodes being consecutive in the node table.
    for (int i = 0; i < NodeCount; ++i)
        m_nodes[i]->setHidden(m_reportPagesOnly && (i < ReportNode || i > ColoursNode));

    SettingsTreeView->expandAll();
    if (!m_reportPagesOnly) {
        ShowSheet(GeneralSheet);
        if (GeneralSheet->isVisible())
            SettingsTreeView->setCurrentItem(m_nodes[MiscellaneousNode]);
    }

    loadList(GeneralListView, GeneralOptions);
    CheckBox3->setChecked(OverrideCurrency);
    Edit3->setText(OverrideCurrencyString);
    // Called directly because setChecked emits nothing when the state is unchanged. With the
    // override off, it also replaces the text just set with OriginalCurrencyString.
    CheckBox3Click();

    loadList(SecurityListView, SecurityOptions);
    loadList(SessionListView, SessionOptions);

    EnableSessionMonitorCheck->setChecked(ShowFloatingWindow);
    EnableSessionMonitorCheckClick();

    loadList(SessionMonitorListView, MonitorOptions);
    SpinEdit3->setValue(SessionMonitorFontSize);
    FontBoldCheck->setChecked(SessionMonitorFontBold);

    CheckBox1->setChecked(AutoHangupConnection);
    Edit2->setText(QString::number(HangupMinimumBytes));
    SpinEdit4->setValue(HangupTime);

    (AutoClockCorrect ? RadioButton4 : RadioButton5)->setChecked(true);
    AutoClockCorrect ? RadioButton4Click() : RadioButton5Click();
    ComboBox1->setEditText(NTPClockServer);

    ConnectionSoundCheck->setChecked(PlaySoundOnConnect);
    DisconnectionSoundCheck->setChecked(PlaySoundOnDisconnect);
    // Loaded into the file-level strings, so a Browse that is then cancelled by the dialog's
    // Cancel never reaches ConnectionSound or DisconnectionSound.
    ConnectionSoundPath = ConnectionSound;
    DisconnectionSoundPath = DisconnectionSound;
    ConnectionSoundString->setText(fileNamePart(ConnectionSoundPath));
    DisconnectionSoundString->setText(fileNamePart(DisconnectionSoundPath));

    Edit1->setText(QString::number(ModemCorrectionFactor));

    // The stored values map 0 to password verification, 1 to modem dial and 2 to internet
    // connection. applySettings writes the same mapping back.
    switch (ModemDetectionType) {
    case 0:
        RadioButton2->setChecked(true);
        break;
    case 1:
        RadioButton1->setChecked(true);
        break;
    case 2:
        RadioButton3->setChecked(true);
        break;
    default: // RadioButton1 stays as it was made
        break;
    }

    ShadedColorPanel->SetColor(StartGraphColor);
    FinishShadedColorPanel->SetColor(FinishGraphColor);
    SeriesColorPanel->SetColor(GraphSeriesColor);
    loadList(GraphListView, GraphOptions);

    // On a report-captioned form, the report graph page is shown whether or not the other pages
    // were hidden above.
    if (windowTitle() == ReportCaption) {
        SettingsTreeView->setCurrentItem(m_nodes[ReportGeneralNode]);
        ShowSheet(ReportGeneralSheet);
    }
}

// Finds the current item's index by identity. A null or unknown item leaves -1, and nothing
// changes. Choosing a group shows its first page and makes that page current, which calls this
// method again for the child.
void TSettingsForm::SettingsTreeViewChange() {
    const QTreeWidgetItem* item = SettingsTreeView->currentItem();
    int index = -1;
    for (int i = 0; i < NodeCount; ++i)
        if (m_nodes[i] == item)
            index = i;
    switch (index) {
    case MiscellaneousNode:
        ShowSheet(GeneralSheet);
        break;
    case OnlineNode:
        ShowSheet(GeneralOnlineSheet);
        SettingsTreeView->setCurrentItem(m_nodes[OnlineGeneralNode]);
        break;
    case OnlineGeneralNode:
        ShowSheet(GeneralOnlineSheet);
        break;
    case ModemNode:
        ShowSheet(OnlineModemSheet);
        break;
    case ClockNode:
        ShowSheet(OnlineClockSheet);
        break;
    case MonitorNode:
        ShowSheet(OnlineConnectionSheet);
        break;
    case SoundsNode:
        ShowSheet(OnlineSoundsSheet);
        break;
    case AdvancedNode:
        ShowSheet(AdvancedOnlineSheet);
        break;
    case ReportNode:
        ShowSheet(ReportGeneralSheet);
        SettingsTreeView->setCurrentItem(m_nodes[ReportGeneralNode]);
        break;
    case ReportGeneralNode:
        ShowSheet(ReportGeneralSheet);
        break;
    case ColoursNode:
        ShowSheet(ReportColourSheet);
        break;
    case SecurityNode:
        ShowSheet(SecuritySheet);
        break;
    default:
        break;
    }
}

// Marks the monitor rows and enables the font controls in step with the check box. The list stays
// usable, and its ticks are still loaded and saved either way.
void TSettingsForm::EnableSessionMonitorCheckClick() {
    const bool on = EnableSessionMonitorCheck->isChecked();
    for (int row = 0; row < SessionMonitorListView->topLevelItemCount(); ++row)
        SessionMonitorListView->setCut(row, !on);
    FontBoldCheck->setEnabled(on);
    SpinEdit3->setEnabled(on);
    Label23->setEnabled(on);
}

void TSettingsForm::CheckBox3Click() {
    if (CheckBox3->isChecked()) {
        Edit3->setEnabled(true);
    } else {
        Edit3->setEnabled(false);
        // With the override off, the edit shows OriginalCurrencyString. applySettings then stores
        // that text as OverrideCurrencyString.
        Edit3->setText(OriginalCurrencyString);
    }
}

void TSettingsForm::RadioButton4Click() {
    Label14->setEnabled(true);
    ComboBox1->setEnabled(true);
}

void TSettingsForm::RadioButton5Click() {
    Label14->setEnabled(false);
    ComboBox1->setEnabled(false);
}

void TSettingsForm::browseSound(QString& path, QLineEdit* shown) {
    // The file dialog opens at the current path. A cancel, which returns an empty name, or a file
    // refuseStoreFile rejects leaves both the path and the shown name as they were.
    const QString chosen = Messages().openFileName(QStringLiteral("Alarm wave file"), path,
                                                   QStringLiteral("Wave files (*.wav)"));
    if (chosen.isEmpty() || StoreFiles::refuseStoreFile(chosen))
        return;
    // The path is held by reference, so this updates the file-level string that applySettings
    // copies into the settings.
    path = chosen;
    shown->setText(fileNamePart(chosen));
}

void TSettingsForm::Button4Click() {
    browseSound(ConnectionSoundPath, ConnectionSoundString);
}

void TSettingsForm::Button5Click() {
    browseSound(DisconnectionSoundPath, DisconnectionSoundString);
}

// which: 0 the gradient's start, 1 its end, 2 the bars.
void TSettingsForm::chooseColour(TColorPanel* panel, int which) {
    // The colour dialog starts from the panel's current colour, and cancelling it changes nothing.
    // An open report shows the chosen colour at once, while StartGraphColor and the other globals
    // change only in applySettings.
    int colour = panel->Color();
    if (!Messages().chooseColour(colour))
        return;
    panel->SetColor(colour);
    if (ReportView* report = Report())
        report->ShowChartColour(which, quint32(panel->Color()));
}

void TSettingsForm::ShadedColorPanelClick() {
    chooseColour(ShadedColorPanel, 0);
}

void TSettingsForm::FinishShadedColorPanelClick() {
    chooseColour(FinishShadedColorPanel, 1);
}

void TSettingsForm::SeriesColorPanelClick() {
    chooseColour(SeriesColorPanel, 2);
}

namespace {

// Copies the controls back into the global settings, in the same groups FormShow reads them, then
// brings whichever windows are open up to date.
void applySettings(TSettingsForm& form) {
    saveList(form.GeneralListView, GeneralOptions);

    OverrideCurrency = form.CheckBox3->isChecked();
    OverrideCurrencyString = form.Edit3->text();
    // The symbol in use before any change, kept to decide below whether texts showing money must
    // be redrawn.
    const QString symbolBefore = Fmt().CurrencyString;
    Fmt().CurrencyString = OverrideCurrency ? OverrideCurrencyString : OriginalCurrencyString;

    saveList(form.SecurityListView, SecurityOptions);
    // Runs after the security list is saved, so AllowToBeExited already holds the new value. It
    // passes 0 when exiting is allowed and 1 when it is not.
    RegisterAsServiceProcess(static_cast<int>(getpid()), AllowToBeExited ? 0 : 1);
    saveList(form.SessionListView, SessionOptions);

    // Edit1 and Edit2 accept only digits, but an empty edit still reaches editNumber and is stored
    // as 0.
    ModemCorrectionFactor = editNumber(form.Edit1->text());

    ShowFloatingWindow = form.EnableSessionMonitorCheck->isChecked();
    saveList(form.SessionMonitorListView, MonitorOptions);
    SessionMonitorFontSize = form.SpinEdit3->value();
    SessionMonitorFontBold = form.FontBoldCheck->isChecked();

    AutoHangupConnection = form.CheckBox1->isChecked();
    HangupMinimumBytes = editNumber(form.Edit2->text());
    HangupTime = form.SpinEdit4->value();

    AutoClockCorrect = form.RadioButton4->isChecked();
    // Trimmed, so spaces typed around a host name are not stored.
    NTPClockServer = form.ComboBox1->currentText().trimmed();

    PlaySoundOnConnect = form.ConnectionSoundCheck->isChecked();
    PlaySoundOnDisconnect = form.DisconnectionSoundCheck->isChecked();
    ConnectionSound = ConnectionSoundPath;
    DisconnectionSound = DisconnectionSoundPath;

    // The reverse of FormShow's mapping: modem dial is 1, password verification 0 and internet
    // connection 2.
    if (form.RadioButton1->isChecked())
        ModemDetectionType = 1;
    else if (form.RadioButton2->isChecked())
        ModemDetectionType = 0;
    else if (form.RadioButton3->isChecked())
        ModemDetectionType = 2;

    saveList(form.GraphListView, GraphOptions);
    StartGraphColor = form.ShadedColorPanel->Color();
    FinishGraphColor = form.FinishShadedColorPanel->Color();
    GraphSeriesColor = form.SeriesColorPanel->Color();

    // The running windows follow at once.
    if (ReportView* report = Report())
        report->ApplyChartSettings();
    // A user barred from online detection (restriction bit 0), or nobody
    // logged in, does not get the command back from a setting.
    const bool detection = AutoOpenSession && LoggedIn && (IsAdmin || (Restrictions & 1) == 0);
    // Follows detection above. For example, a non-admin whose Restrictions has bit 0 set loses the
    // tray item even with AutoOpenSession on, while an admin keeps it. The Exit item follows
    // AllowToBeExited.
    if (TrayMenuView* tray = TrayMenu()) {
        tray->SetTrayItemEnabled(TrayItem::AutomaticOnlineDetection, detection);
        tray->SetTrayItemEnabled(TrayItem::Exit, AllowToBeExited);
    }
    // Compared after all settings are copied, so only a real change of symbol redraws the account
    // window, alarms and report graph.
    const bool symbolChanged = Fmt().CurrencyString != symbolBefore;
    if (AccountWindowView* window = AccountWindow()) {
        window->SetControlEnabled(AccountControl::Disableautosessionopenclose2, detection);
        window->ApplyToolbarStyle();
        UpdateSessionInfoList();
        window->ApplyExitItem();
        // Every text that shows money takes the new symbol at once.
        if (symbolChanged) {
            window->ApplyCurrency();
            UpdateAlarmsList();
        }
    }
    if (symbolChanged)
        if (ReportView* report = Report())
            report->RefreshReportGraph();
    if (FloatingWindowView* floating = FloatingWindow()) {
        // Rearranged first, then refilled with the open session's figures.
        floating->ArrangeTaskBarWindow();
        // Laid out with its samples: the session's own figures go back in.
        if (SessionOpen)
            UpdateSessionMonitor();
    }
}

} // namespace

// The settings take effect before the write, so a failed save leaves them in use for this run. The
// dialog closes in either case.
void TSettingsForm::Button1Click() {
    applySettings(*this);
    // Saved now, so a crash or a power cut later does not take them back.
    try {
        WriteSettingsToDatabase();
    } catch (const std::exception& e) {
        MessageDlg(QStringLiteral("The settings are in use, but could not be saved in the "
                                  "database: %1\rWendrel tries again when it next saves its "
                                  "settings.")
                       .arg(QString::fromLocal8Bit(e.what())),
                   MsgDlgType::Error, mbOK);
    }
    accept();
}

void TSettingsForm::Button2Click() {
    reject();
}

QString TSettingsForm::HelpTopic() const {
    // Looks up the active page. Both report pages share one topic, and a missing or unlisted page
    // falls back to the general settings topic.
    const TTabExSheet* page = PageControl1->ActivePage();
    const std::pair<const TTabExSheet*, const char*> topics[] = {
        {GeneralSheet, "IDH_wendrel_settings"},
        {GeneralOnlineSheet, "IDH_settings_window_general_online"},
        {OnlineModemSheet, "IDH_settings_window_modem_detection"},
        {OnlineClockSheet, "IDH_settings_window_clock_correction"},
        {OnlineConnectionSheet, "IDH_settings_window_session_monitor"},
        {OnlineSoundsSheet, "IDH_settings_window_online_sounds"},
        {AdvancedOnlineSheet, "IDH_settings_window_online_advanced"},
        {ReportGeneralSheet, "IDH_settings_window_reports"},
        {ReportColourSheet, "IDH_settings_window_reports"},
        {SecuritySheet, "IDH_settings_window_security"},
    };
    for (const auto& [sheet, topic] : topics)
        if (sheet == page)
            return QLatin1String(topic);
    return QStringLiteral("IDH_wendrel_settings");
}

void TSettingsForm::Button3Click() {
    ShowHelpTopic(HelpTopic());
}

void registerSettingsDialog(DialogShow& dialogs) {
    dialogs.registerDialog(DialogId::Settings, [] {
        auto* form = new TSettingsForm;
        // The caption is set before the first show, because FormShow reads it to pick the report
        // pages and apply the lock-out.
        if (SettingsOpenedFromReport())
            form->setWindowTitle(TSettingsForm::ReportCaption);
        return form;
    });
}
