#pragma once
// The tab control and the page control built on it: our own widgets, painted
// here, because the page control must be able to show a page while no tab is
// selected, which Qt's tab bar cannot do. Tabs are drawn by the control
// (colours per state, images, turned text), follow the mouse (hot tracking
// with per-tab hints) and can be reordered by dragging; sheets can be dragged
// out into a floating tool window and docked again.
//
// Misuse raises EListError or EInvalidOperation (ControlErrors.h) with fixed
// texts. Everything runs in the GUI thread.

#include "controls/ControlErrors.h"
#include "controls/ImageList.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QPainter;
class QRubberBand;
class TCustomTabExControl;
class TPageExControl;
class TTabExSheet;
class TFloatingForm;

enum TTabExPosition { tpTopLeft, tpBottomRight };
enum TTextRotation { trHorizontal, trVertical };
enum TGripAlign { gaLeft, gaRight, gaTop, gaBottom };
enum TFloatState { fsFloating = 0, fsDocked = 1 };

using TNotifyEvent = std::function<void(QObject* sender)>;
using TTabChangingEvent = std::function<void(QObject* sender, bool& allowChange)>;
using TDrawTabExEvent = std::function<void(TCustomTabExControl* control, const QString& caption,
                                           int pageIndex, const QRect& rect)>;
using TTabExTabTrackEvent = std::function<void(QObject* sender, int tabIndex)>;
using TTabExFloatEvent = std::function<void(QObject* sender, TFloatState floatState)>;

// Raises EListError "Tab control access error\r\nViolation occured in <name>".
[[noreturn]] void RaiseTabAccessError(const QString& operationName);

// The tab texts of a control, as a string list. Every operation goes to the
// control's tab list; one that the list refuses raises the tab access error.
class TTabStrings {
public:
    explicit TTabStrings(TCustomTabExControl* control) : m_control(control) {}

    int GetCount() const;
    int Count() const { return GetCount(); }
    QString Get(int index) const;
    QObject* GetObject(int index) const;
    void Put(int index, const QString& s);
    void PutObject(int index, QObject* object);
    void Insert(int index, const QString& s);
    void InsertObject(int index, const QString& s, QObject* object);
    void Add(const QString& s) { Insert(GetCount(), s); }
    void Delete(int index);
    void Clear();
    // Keeps the tab's text, data and image; a selected tab stays selected.
    void Move(int curIndex, int newIndex);
    void BeginUpdate();
    void EndUpdate();

private:
    void SetUpdateState(bool updating);

    TCustomTabExControl* m_control;
    int m_updateCount = 0;
};

class TCustomTabExControl : public QWidget {
    Q_OBJECT
public:
    explicit TCustomTabExControl(QWidget* parent = nullptr);
    ~TCustomTabExControl() override;

    TTabStrings& Tabs() { return m_tabs; }
    const TTabStrings& Tabs() const { return m_tabs; }

    TTabExPosition TabPosition() const { return m_tabPosition; }
    void SetTabPosition(TTabExPosition value);
    bool VerticalTabs() const { return m_verticalTabs; }
    void SetVerticalTabs(bool value);
    bool ButtonStyle() const { return m_buttonStyle; }
    void SetButtonStyle(bool value);
    bool FlatButtons() const { return m_flatButtons; }
    void SetFlatButtons(bool value);
    bool GetFlatSeperators() const { return m_flatSeperators; }
    void SetFlatSeperators(bool value);
    bool MultiLine() const { return m_multiLine; }
    void SetMultiLine(bool value);
    bool ScrollOpposite() const { return m_scrollOpposite; }
    void SetScrollOpposite(bool value);
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool value);
    bool FocusButtons() const { return m_focusButtons; }
    void SetFocusButtons(bool value);
    int TabWidth() const { return m_tabWidth; }
    void SetTabWidth(int value);
    int TabHeight() const { return m_tabHeight; }
    void SetTabHeight(int value);
    TTextRotation TextRotation() const { return m_textRotation; }
    void SetTextRotation(TTextRotation value);
    bool UseMSDrawing() const { return m_useMSDrawing; }
    void SetUseMSDrawing(bool value);
    bool HotTrack() const { return m_hotTrack; }
    void SetHotTrack(bool value) { m_hotTrack = value; }
    QColor TabInactiveColor() const { return m_tabInactiveColor; }
    void SetTabInactiveColor(const QColor& value);
    QFont TabInactiveFont() const { return m_tabInactiveFont; }
    void SetTabInactiveFont(const QFont& value);
    // The text colour that goes with TabInactiveFont.
    QColor TabInactiveFontColor() const { return m_tabInactiveFontColor; }
    void SetTabInactiveFontColor(const QColor& value);
    TImageList* Images() const { return m_images; }
    void SetImages(TImageList* value);

    // The selected tab (-1: none); setting it notifies nobody.
    int GetTabIndex() const { return m_selected; }
    void SetTabIndex(int index);
    int HotTab() const { return m_hotTab; }
    bool Updating() const { return m_updating; }

    // Where the pages go: inside the frame, beside the tabs.
    QRect GetDisplayRect() const;
    // The rectangle of a tab on the control (empty for a bad index), and the
    // tab at a client point (-1: none).
    QRect TabRect(int index) const;
    int IndexOfTabAt(const QPoint& pos) const;

    void TabsChanged();
    void UpdateTabSize();
    void RecreateTabs();
    // How often the tab window was rebuilt by a style change.
    int RecreateCount() const { return m_recreateCount; }

    // Draws one tab; only valid while the control paints (Canvas() is set).
    void DrawTab(const QString& caption, int tabIndex, const QRect& rect);
    QPainter* Canvas() const { return m_canvas; }

    TTabChangingEvent OnChanging;
    TNotifyEvent OnChange;
    TDrawTabExEvent OnDrawTab;
    TTabExTabTrackEvent OnTabTrack;

protected:
    virtual bool CanChange();
    virtual void Change();
    virtual void AlignControls() {}
    virtual void TabInactiveFontChanged();
    // The tab under the mouse changed (-1: none).
    virtual void UpdateTabHint(int /*tabIndex*/) {}
    // Runs after the tab window was rebuilt.
    virtual void TabsRecreated() {}

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

    // Follows the mouse to the tab under it.
    void TrackHotTab(const QPoint& pos);

private:
    friend class TTabStrings;
    friend class TTabExSheet;
    struct TabItem {
        QString text;
        QPointer<QObject> data;
        int image = -1;
    };
    struct Layout {
        QVector<QRect> rects;
        QRect body; // the control less the tab strip
    };

    Layout ComputeLayout() const;
    int TabLength(int index) const;
    int RowThickness() const;
    void DrawRotatedText(const QString& caption, int dx, const QRect& rect);

    TTabStrings m_tabs;
    QList<TabItem> m_items;
    int m_selected = -1;
    int m_hotTab = -1;
    bool m_updating = false;
    int m_recreateCount = 0;
    QPainter* m_canvas = nullptr;

    TTabExPosition m_tabPosition = tpTopLeft;
    bool m_verticalTabs = false;
    bool m_buttonStyle = false;
    bool m_flatButtons = false;
    bool m_flatSeperators = true;
    bool m_multiLine = false;
    bool m_scrollOpposite = false;
    bool m_multiSelect = false;
    bool m_focusButtons = false;
    int m_tabWidth = 0;
    int m_tabHeight = 0;
    QSize m_itemSize;
    TTextRotation m_textRotation = trHorizontal;
    bool m_useMSDrawing = false;
    bool m_hotTrack = false;
    QColor m_tabInactiveColor;
    QFont m_tabInactiveFont;
    QColor m_tabInactiveFontColor;
    QPointer<TImageList> m_images;
};

class TPageExControl : public TCustomTabExControl {
    Q_OBJECT
public:
    explicit TPageExControl(QWidget* parent = nullptr);
    ~TPageExControl() override;

    TTabExSheet* ActivePage() const { return m_activePage; }
    void SetActivePage(TTabExSheet* page);
    TTabExSheet* GetPage(int index) const;
    int GetPageCount() const { return int(m_pages.size()); }

    void SelectNextPage(bool goForward);
    TTabExSheet* FindNextPage(TTabExSheet* curPage, bool goForward, bool checkTabVisible) const;
    // Makes one of the sheets the active page.
    void ShowControl(QWidget* control);

    bool CanFloat() const;
    int FloatCount() const { return m_floatCount; }
    bool RemoveLastTab() const { return m_removeLastTab; }
    void SetRemoveLastTab(bool value) { m_removeLastTab = value; }
    bool AllowTabShifting() const { return m_allowTabShifting; }
    void SetAllowTabShifting(bool value) { m_allowTabShifting = value; }

    TTabExFloatEvent OnFloatChange;
    TNotifyEvent OnTabShift;

protected:
    void Change() override;
    void AlignControls() override;
    void UpdateTabHint(int tabIndex) override;
    void TabsRecreated() override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TTabExSheet;

    void InsertPage(TTabExSheet* sheet);
    void RemovePage(TTabExSheet* sheet);
    void InsertTab(TTabExSheet* sheet);
    void DeleteTab(TTabExSheet* sheet);
    void MoveTab(int curIndex, int newIndex);
    void UpdateTab(TTabExSheet* sheet);
    void UpdateActivePage();
    void ChangeActivePage(TTabExSheet* page);
    void RefreshTabImages();
    void WMSheetFloated();
    void WMSheetDocked();
    TTabExSheet* SheetOfTab(int tabIndex) const;
    bool DialogKey(QKeyEvent* key);
    bool DialogChar(QKeyEvent* key);

    QList<TTabExSheet*> m_pages;
    TTabExSheet* m_activePage = nullptr;
    int m_floatCount = 0;
    bool m_removeLastTab = false;
    bool m_allowTabShifting = false;
    int m_shiftSource = -1;
};

class TTabExSheet : public QWidget {
    Q_OBJECT
public:
    // A sheet made with a page control as parent joins it.
    explicit TTabExSheet(QWidget* parent = nullptr);
    ~TTabExSheet() override;

    TPageExControl* PageControl() const { return m_pageControl; }
    void SetPageControl(TPageExControl* control);
    int GetPageIndex() const;
    void SetPageIndex(int value);
    // The sheet's position among the showing tabs (-1: its tab is not showing).
    int TabIndex() const;

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& value);
    bool TabVisible() const { return m_tabVisible; }
    void SetTabVisible(bool value);
    bool TabShowing() const { return m_tabShowing; }
    QString TabHint() const { return m_tabHint; }
    void SetTabHint(const QString& value) { m_tabHint = value; }
    int GetImageIndex();
    void SetImageIndex(int value);
    int StaticPageIndex() const { return m_staticPageIndex; }
    void SetStaticPageIndex(int value) { m_staticPageIndex = value; }

    bool Dragable() const { return m_dragable; }
    void SetDragable(bool value);
    TGripAlign GripAlign() const { return m_gripAlign; }
    void SetGripAlign(TGripAlign value);
    bool FloatOnTop() const { return m_floatOnTop; }
    void SetFloatOnTop(bool value);
    bool Floating() const { return m_floating; }
    TFloatingForm* FloatingForm() const { return m_floatingForm; }
    // Empty unless the sheet is dragable and docked.
    QRect GetGripRect() const;
    QRect GetGripHandleRect() const;
    // The client area less the grip strip.
    QRect GetClientRect() const { return contentsRect(); }
    // The screen rectangle of the drag outline last drawn.
    QRect FrameRect() const { return m_frameRect; }
    bool Dragging() const { return m_dragging; }

    void Float();
    void Dock();

    TTabExFloatEvent OnFloatChange;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class TPageExControl;
    friend class TFloatingForm;

    void SetTabShowing(bool value);
    void UpdateTabShowing();
    void UpdateGripMargins();
    void DrawDragFrame(const QPoint& clientPoint);

    QPointer<TPageExControl> m_pageControl;
    QString m_caption;
    bool m_tabVisible = true;
    bool m_tabShowing = false;
    QString m_tabHint;
    int m_imageIndex = -1;
    int m_staticPageIndex = -1;

    bool m_dragable = false;
    TGripAlign m_gripAlign = gaLeft;
    bool m_floatOnTop = false;
    bool m_floating = false;
    QPointer<TFloatingForm> m_floatingForm;
    QPointer<TPageExControl> m_oldPageControl;
    bool m_dragArmed = false;
    bool m_dragging = false;
    QPoint m_pressPoint;
    QPoint m_lastPoint;
    QSize m_dragSize;
    QRect m_frameRect;
    bool m_frameShown = false;
    std::unique_ptr<QRubberBand> m_outline;
};

// The small tool window a floating sheet lives in. Closing it docks the
// sheet and frees the window.
class TFloatingForm : public QWidget {
    Q_OBJECT
public:
    explicit TFloatingForm(QWidget* owner = nullptr);
    ~TFloatingForm() override;

    TTabExSheet* Sheet() const { return m_sheet; }

    // The window that floating windows with FloatOnTop stay above.
    static void SetMainForm(QWidget* form);
    static QWidget* MainForm();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    friend class TTabExSheet;
    void FloatingFormClose(QCloseEvent* event);
    void FloatingFormDestroy();

    QPointer<TTabExSheet> m_sheet;
};
