/*
 * Implements a tab strip that lays out and paints its own tabs, a string-list front end that edits
 * those tabs, a page control that pairs tabs with sheet widgets, and sheets that can be dragged
 * off by a grip into floating tool windows and docked back. Tab items live in the control's
 * m_items. Each showing sheet is stored as its tab's data, and a sheet's tab index is its position
 * among the showing sheets in m_pages. Edits end in TabsChanged, which realigns the pages and
 * repaints unless an update bracket is open. A floating sheet leaves its control and remembers it
 * in m_oldPageControl so that Dock can return it.
 */
#include "controls/TabControls.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QStyle>
#include <QStyleOptionTab>
#include <QToolTip>
#include <QVBoxLayout>
#include <qdrawutil.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Thickness in pixels of a sheet's grip strip, which is also the contents margin it reserves.
constexpr int kGripSize = 7;
// Length of the part of the grip that can start a drag; presses elsewhere on the grip start
// nothing.
constexpr int kGripHandle = 20;
// Space between buttons in button style, also counted in each button row's thickness.
constexpr int kButtonGap = 3;
// Pixels the mouse must move on either axis after a press before a drag starts.
constexpr int kDragThreshold = 4;

// Shared by measuring and drawing, so tab lengths match the drawn text, with '&' mnemonics
// measured as shown rather than as characters.
constexpr int kTextFlags = Qt::TextSingleLine | Qt::TextExpandTabs | Qt::TextShowMnemonic;

// The character after a single '&' ("&&" stands for '&' itself).
QChar AcceleratorOf(const QString& caption) {
    // Example: for "Sa&&ve &Now" the "&&" pair is skipped and 'N' is returned. A single '&' at the
    // very end has no next character, so the result is a null QChar.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] != '&')
            return caption[i + 1].toUpper();
        ++i;
    }
    return {};
}

} // namespace

// The tab list's range checks report through here by throwing EListError with the operation's name
// appended.
void RaiseTabAccessError(const QString& operationName) {
    throw EListError(QStringLiteral("Tab control access error\r\nViolation occured in ") +
                     operationName);
}

// ---------------------------------------------------------------------------
// TTabStrings: the tab list answers as the platform's tab control does: an
// insert past the end appends, the first tab inserted becomes the selection,
// and every access outside the list is refused.

int TTabStrings::GetCount() const {
    // The strings keep no list of their own: count, text and data are read from the control's
    // m_items.
    return int(m_control->m_items.size());
}

QString TTabStrings::Get(int index) const {
    if (index < 0 || index >= GetCount())
        RaiseTabAccessError(QStringLiteral("TTabStrings.Get"));
    // RaiseTabAccessError throws, so the index is in range by this point.
    return m_control->m_items[index].text;
}

QObject* TTabStrings::GetObject(int index) const {
    if (index < 0 || index >= GetCount())
        RaiseTabAccessError(QStringLiteral("TTabStrings.GetObject"));
    return m_control->m_items[index].data;
}

void TTabStrings::Put(int index, const QString& s) {
    if (index < 0 || index >= GetCount())
        RaiseTabAccessError(QStringLiteral("TTabStrings.Put"));
    m_control->m_items[index].text = s;
    // A new caption can change the tab's length, hence the relayout; PutObject changes no geometry
    // and skips it.
    m_control->TabsChanged();
}

void TTabStrings::PutObject(int index, QObject* object) {
    if (index < 0 || index >= GetCount())
        RaiseTabAccessError(QStringLiteral("TTabStrings.PutObject"));
    m_control->m_items[index].data = object;
}

void TTabStrings::Insert(int index, const QString& s) {
    if (index < 0)
        RaiseTabAccessError(QStringLiteral("TTabStrings.Insert"));
    auto& c = *m_control;
    // Example: with 3 tabs, Insert(10, s) appends at 3.
    index = std::min(index, GetCount());
    // A new tab starts with no data and image -1, which draws no picture.
    c.m_items.insert(index, TCustomTabExControl::TabItem{s, nullptr, -1});
    // The selection follows its tab: with tab 2 selected, an insert at 1 moves it to 3, while an
    // insert at 3 leaves it. The first tab added to an empty list becomes selected.
    if (c.m_items.size() == 1)
        c.m_selected = 0;
    else if (c.m_selected >= index)
        ++c.m_selected;
    c.TabsChanged();
}

void TTabStrings::InsertObject(int index, const QString& s, QObject* object) {
    Insert(index, s);
    // Insert may have clamped the index; min maps it to the same spot. Example: with 3 tabs, index
    // 10 was appended at 3, and min(10, 3) = 3.
    PutObject(std::min(index, GetCount() - 1), object);
}

void TTabStrings::Delete(int index) {
    if (index < 0 || index >= GetCount())
        RaiseTabAccessError(QStringLiteral("TTabStrings.Delete"));
    auto& c = *m_control;
    c.m_items.removeAt(index);
    // Deleting the selected tab leaves no selection; a selection after the deleted tab moves down
    // by one.
    if (c.m_selected == index)
        c.m_selected = -1;
    else if (c.m_selected > index)
        --c.m_selected;
    // The hot tab is cleared only when it now lies past the end; otherwise its index is kept
    // unchanged.
    if (c.m_hotTab >= GetCount())
        c.m_hotTab = -1;
    c.TabsChanged();
}

void TTabStrings::Clear() {
    m_control->m_items.clear();
    m_control->m_selected = -1;
    m_control->m_hotTab = -1;
    m_control->TabsChanged();
}

void TTabStrings::Move(int curIndex, int newIndex) {
    // Get and GetObject throw for a bad curIndex before anything is changed.
    const QString text = Get(curIndex);
    if (newIndex < 0)
        RaiseTabAccessError(QStringLiteral("TTabStrings.Insert"));
    auto& c = *m_control;
    QObject* object = GetObject(curIndex);
    const int image = c.m_items[curIndex].image;
    const int selected = c.m_selected;
    // The bracket holds back the relayouts of Delete and InsertObject, so the selection can be
    // fixed up before the single TabsChanged that EndUpdate makes.
    BeginUpdate();
    Delete(curIndex);
    // Clamped after the delete, so a newIndex past the end moves the tab to the last place.
    const int at = std::min(newIndex, GetCount());
    InsertObject(at, text, object);
    // The image travels with the tab, because Insert created it with -1.
    c.m_items[at].image = image;
    // The moved tab keeps its selection; an unselected list stays so.
    if (selected == curIndex)
        c.m_selected = at;
    else if (selected == -1)
        c.m_selected = -1;
    EndUpdate();
}

void TTabStrings::BeginUpdate() {
    // Nested brackets only count up; just the outermost BeginUpdate freezes painting.
    if (m_updateCount++ == 0)
        SetUpdateState(true);
}

void TTabStrings::EndUpdate() {
    // An EndUpdate with no open bracket does nothing; only the one that closes the last bracket
    // resumes painting.
    if (m_updateCount > 0 && --m_updateCount == 0)
        SetUpdateState(false);
}

void TTabStrings::SetUpdateState(bool updating) {
    if (updating) {
        m_control->m_updating = true;
        m_control->setUpdatesEnabled(false);
        return;
    }
    // Painting is re-enabled before m_updating is cleared, then one repaint and one TabsChanged
    // apply everything done inside the bracket.
    m_control->setUpdatesEnabled(true);
    m_control->m_updating = false;
    m_control->update();
    m_control->TabsChanged();
}

// ---------------------------------------------------------------------------
// TCustomTabExControl

TCustomTabExControl::TCustomTabExControl(QWidget* parent)
    : QWidget(parent), m_tabs(this), m_tabInactiveColor(0xA0, 0xA0, 0xA4),
      m_tabInactiveFontColor(Qt::black) {
    resize(289, 193);
    setFocusPolicy(Qt::StrongFocus);
    // Mouse tracking delivers moves with no button held, which hot tracking and the tab hints
    // depend on.
    setMouseTracking(true);
}

TCustomTabExControl::~TCustomTabExControl() = default;

void TCustomTabExControl::SetTabPosition(TTabExPosition value) {
    // While button style is on, any call is refused, even one that sets the current value.
    if (m_buttonStyle)
        throw EInvalidOperation(
            QStringLiteral("Buttons are only supported when aligned along the top"));
    if (value == m_tabPosition)
        return;
    m_tabPosition = value;
    RecreateTabs();
}

void TCustomTabExControl::SetVerticalTabs(bool value) {
    if (m_buttonStyle)
        throw EInvalidOperation(
            QStringLiteral("Buttons are only supported when aligned along the top"));
    if (value == m_verticalTabs)
        return;
    m_verticalTabs = value;
    RecreateTabs();
}

void TCustomTabExControl::SetButtonStyle(bool value) {
    if (value == m_buttonStyle)
        return;
    m_buttonStyle = value;
    // Switching button style either way resets to horizontal tabs at the top.
    m_verticalTabs = false;
    m_tabPosition = tpTopLeft;
    RecreateTabs();
}

void TCustomTabExControl::SetFlatButtons(bool value) {
    if (value == m_flatButtons)
        return;
    m_flatButtons = value;
    RecreateTabs();
}

void TCustomTabExControl::SetFlatSeperators(bool value) {
    m_flatSeperators = value;
    update();
}

void TCustomTabExControl::SetMultiLine(bool value) {
    if (value == m_multiLine)
        return;
    m_multiLine = value;
    // Leaving multi-line drops scrolling opposite, and SetScrollOpposite(true) turns multi-line
    // on, so the two never disagree.
    if (!value)
        m_scrollOpposite = false;
    RecreateTabs();
}

void TCustomTabExControl::SetScrollOpposite(bool value) {
    if (value == m_scrollOpposite)
        return;
    m_scrollOpposite = value;
    if (value)
        m_multiLine = true;
    RecreateTabs();
}

void TCustomTabExControl::SetMultiSelect(bool value) {
    if (value == m_multiSelect)
        return;
    m_multiSelect = value;
    RecreateTabs();
}

void TCustomTabExControl::SetFocusButtons(bool value) {
    if (value == m_focusButtons)
        return;
    m_focusButtons = value;
    RecreateTabs();
}

void TCustomTabExControl::SetTabWidth(int value) {
    // Values outside 0..32767 are refused, with the class name in the message. A width of 0 means
    // tabs sized from their text.
    if (value < 0 || value > 32767)
        throw EInvalidOperation(QStringLiteral("%1 property out of range")
                                    .arg(QLatin1String(metaObject()->className())));
    if (value == m_tabWidth)
        return;
    // Example: 40 to 60 only resizes, while 0 to 40 or 40 to 0 goes through RecreateTabs.
    const int old = m_tabWidth;
    m_tabWidth = value;
    // Only a switch between fixed and text-sized tabs changes the style.
    if (old != 0 && value != 0)
        UpdateTabSize();
    else
        RecreateTabs();
}

void TCustomTabExControl::SetTabHeight(int value) {
    if (value < 0 || value > 32767)
        throw EInvalidOperation(QStringLiteral("%1 property out of range")
                                    .arg(QLatin1String(metaObject()->className())));
    if (value == m_tabHeight)
        return;
    m_tabHeight = value;
    UpdateTabSize();
}

void TCustomTabExControl::SetTextRotation(TTextRotation value) {
    if (value == m_textRotation)
        return;
    m_textRotation = value;
    RecreateTabs();
}

void TCustomTabExControl::SetUseMSDrawing(bool value) {
    if (value == m_useMSDrawing)
        return;
    m_useMSDrawing = value;
    RecreateTabs();
}

void TCustomTabExControl::SetTabInactiveColor(const QColor& value) {
    if (value == m_tabInactiveColor)
        return;
    m_tabInactiveColor = value;
    update();
}

void TCustomTabExControl::SetTabInactiveFont(const QFont& value) {
    // Unlike the inactive colour, there is no equality test here, so every call repaints.
    m_tabInactiveFont = value;
    TabInactiveFontChanged();
}

void TCustomTabExControl::SetTabInactiveFontColor(const QColor& value) {
    m_tabInactiveFontColor = value;
    TabInactiveFontChanged();
}

void TCustomTabExControl::TabInactiveFontChanged() {
    update();
}

void TCustomTabExControl::SetImages(TImageList* value) {
    // Only this control's connections to the old list are dropped. A change to the new list
    // triggers a relayout, because image sizes feed into tab lengths and row thickness.
    if (m_images)
        disconnect(m_images, &TImageList::Changed, this, nullptr);
    m_images = value;
    if (value)
        connect(value, &TImageList::Changed, this, [this] { TabsChanged(); });
    TabsChanged();
}

void TCustomTabExControl::SetTabIndex(int index) {
    // -1 clears the selection and other out-of-range indexes are ignored. Unlike a click, neither
    // CanChange nor Change is called.
    if (index < -1 || index >= int(m_items.size()))
        return;
    m_selected = index;
    update();
}

void TCustomTabExControl::UpdateTabSize() {
    // A width or height of 0 in m_itemSize makes the layout measure that dimension itself.
    m_itemSize = QSize(m_tabWidth, m_tabHeight);
    TabsChanged();
}

void TCustomTabExControl::TabsChanged() {
    // Nothing happens inside a BeginUpdate/EndUpdate bracket; EndUpdate calls this once when the
    // bracket closes.
    if (m_updating)
        return;
    AlignControls();
    update();
}

void TCustomTabExControl::RecreateTabs() {
    // The tabs live in this object, so they survive; what a rebuilt tab
    // window loses is its item size, which is given again when set.
    ++m_recreateCount;
    // With both sizes 0 the item size stays invalid (-1 x -1), so row thickness and tab lengths
    // come from the font and images.
    m_itemSize = QSize();
    if (m_tabWidth != 0 || m_tabHeight != 0)
        m_itemSize = QSize(m_tabWidth, m_tabHeight);
    // A hook: the page control's version writes its sheets' image indexes back onto the tabs.
    TabsRecreated();
    TabsChanged();
}

bool TCustomTabExControl::CanChange() {
    // Change is allowed unless an OnChanging handler clears the flag.
    bool allow = true;
    if (OnChanging)
        OnChanging(this, allow);
    return allow;
}

void TCustomTabExControl::Change() {
    if (OnChange)
        OnChange(this);
}

// --- layout ---------------------------------------------------------------

int TCustomTabExControl::RowThickness() const {
    // Example: a 13 px font line with 16 px images gives max(13 + 6, 16 + 6) = 22.
    if (m_itemSize.height() > 0)
        return m_itemSize.height();
    int h = fontMetrics().height() + 6;
    if (m_images)
        h = std::max(h, m_images->Height() + 6);
    return h;
}

int TCustomTabExControl::TabLength(int index) const {
    if (m_itemSize.width() > 0)
        return m_itemSize.width();
    const auto& item = m_items[index];
    // Example: text 50 px wide with 16 px images gives 50 + 12 + 16 + 5 = 83. The text is trimmed,
    // as it is when drawn.
    int len = fontMetrics().size(kTextFlags, item.text.trimmed()).width() + 12;
    if (m_images && item.image >= 0)
        len += m_images->Width() + 5;
    return len;
}

// Computes every tab's rect and the pages' body from scratch on each call; painting, hit tests and
// TabRect each recompute it. Tabs run along the strip from a margin of 2 (0 for buttons) and wrap
// onto new rows when wrapping is on.
TCustomTabExControl::Layout TCustomTabExControl::ComputeLayout() const {
    Layout l;
    l.body = rect();
    const int n = int(m_items.size());
    l.rects.resize(n);
    if (n == 0)
        return l;

    const bool vertical = m_verticalTabs;
    const bool bottom = m_tabPosition == tpBottomRight;
    const int thick = RowThickness();
    const int gap = m_buttonStyle ? kButtonGap : 0;
    const int margin = m_buttonStyle ? 0 : 2;
    const int extentAlong = vertical ? height() : width();
    const int extentAcross = vertical ? width() : height();
    // Vertical tabs always wrap, as the platform's tab control does.
    const bool wrap = m_multiLine || vertical;

    QVector<int> row(n), along(n), len(n);
    int r = 0;
    int pos = margin;
    for (int i = 0; i < n; ++i) {
        len[i] = TabLength(i);
        // A tab wraps only when it is not first on its row, so a tab longer than the strip sits
        // alone there. Example: width 200 with three 80 px tabs puts them at 2 and 82, then wraps
        // the third, since 162 + 80 > 198.
        if (wrap && pos > margin && pos + len[i] > extentAlong - margin) {
            ++r;
            pos = margin;
        }
        row[i] = r;
        along[i] = pos;
        pos += len[i] + gap;
    }
    const int rows = r + 1;
    // The strip's depth: for tabs, each row plus 2 px for the raised selected tab; for buttons,
    // each row also takes one gap.
    const int strip = m_buttonStyle ? rows * (thick + gap) : rows * thick + 2;
    // The row of the selected tab stands next to the pages.
    const int selectedRow = (m_selected >= 0 && !m_buttonStyle) ? row[m_selected] : 0;

    for (int i = 0; i < n; ++i) {
        int across;
        if (m_buttonStyle) {
            across = row[i] * (thick + gap);
        } else {
            // Rows are rotated so the selected row is next to the body. Example: with 3 rows and
            // row 1 selected, rows 1, 2 and 0 get fromBody 0, 1 and 2; at the top, fromBody 0 sits
            // lowest, at strip - thick.
            const int fromBody = (row[i] - selectedRow + rows) % rows;
            across =
                bottom ? extentAcross - strip + fromBody * thick : strip - (fromBody + 1) * thick;
        }
        QRect rc = vertical ? QRect(across, along[i], thick, len[i])
                            : QRect(along[i], across, len[i], thick);
        // The selected tab grows by 2 px on the three sides away from the body, so it stands over
        // its neighbours.
        if (i == m_selected && !m_buttonStyle) {
            if (vertical)
                rc.adjust(bottom ? 0 : -2, -2, bottom ? 2 : 0, 2);
            else
                rc.adjust(-2, bottom ? 0 : -2, 2, bottom ? 2 : 0);
        }
        l.rects[i] = rc;
    }
    // The body gives up the strip on the tabs' side: left or top, unless the position is
    // bottom/right.
    if (vertical)
        l.body.adjust(bottom ? 0 : strip, 0, bottom ? -strip : 0, 0);
    else
        l.body.adjust(0, bottom ? 0 : strip, 0, bottom ? -strip : 0);
    return l;
}

QRect TCustomTabExControl::GetDisplayRect() const {
    QRect r = ComputeLayout().body;
    // Tab style also leaves room for the 2 px frame qDrawWinPanel draws; every style leaves 2 px
    // more at the top.
    if (!m_buttonStyle)
        r.adjust(2, 2, -2, -2);
    r.setTop(r.top() + 2);
    return r;
}

QRect TCustomTabExControl::TabRect(int index) const {
    if (index < 0 || index >= int(m_items.size()))
        return {};
    return ComputeLayout().rects[index];
}

int TCustomTabExControl::IndexOfTabAt(const QPoint& pos) const {
    const Layout l = ComputeLayout();
    // The selected tab stands over its neighbours.
    if (m_selected >= 0 && l.rects[m_selected].contains(pos))
        return m_selected;
    for (int i = 0; i < int(l.rects.size()); ++i)
        if (l.rects[i].contains(pos))
            return i;
    // -1 when no tab holds the point.
    return -1;
}

// --- painting -------------------------------------------------------------

void TCustomTabExControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Layout l = ComputeLayout();
    const bool vertical = m_verticalTabs;
    const bool bottom = m_tabPosition == tpBottomRight;
    // Background first, then the pages' frame, then the tabs, with the selected tab last so its
    // enlarged rect covers the frame and its neighbours.
    p.fillRect(rect(), palette().color(QPalette::Button));
    if (!m_buttonStyle)
        qDrawWinPanel(&p, l.body, palette(), false, nullptr);

    // DrawTab and DrawRotatedText paint through m_canvas, which points at this painter only during
    // this call.
    m_canvas = &p;
    auto drawOne = [&](int i) {
        const QRect r = l.rects[i];
        const bool selected = i == m_selected;
        // Content is the tab's rect less 2 px on each side, inside the raised edge.
        QRect content = r.adjusted(2, 2, -2, -2);
        if (m_buttonStyle) {
            if (!m_flatButtons || selected)
                qDrawWinButton(&p, r, palette(), selected, nullptr);
            if (m_flatButtons && m_flatSeperators) {
                // The separator sits in the middle of the gap after each button, as a dark line
                // beside a light one.
                const int x = r.right() + kButtonGap / 2 + 1;
                p.setPen(palette().color(QPalette::Dark));
                p.drawLine(x, r.top() + 2, x, r.bottom() - 2);
                p.setPen(palette().color(QPalette::Light));
                p.drawLine(x + 1, r.top() + 2, x + 1, r.bottom() - 2);
            }
        } else {
            // A raised edge open towards the pages; the selected tab covers
            // the pages' frame where it meets them.
            QRect edge = r;
            QRect clip = r;
            // The edge reaches 3 px past the tab into the body, so its body-side border lies
            // outside the clip. The clip lets a selected tab cover 2 px of the frame, while other
            // tabs stop at their own rect.
            const int into = selected ? 2 : 0;
            if (vertical && !bottom) {
                edge.setRight(r.right() + 3);
                clip.setRight(r.right() + into);
            } else if (vertical) {
                edge.setLeft(r.left() - 3);
                clip.setLeft(r.left() - into);
            } else if (!bottom) {
                edge.setBottom(r.bottom() + 3);
                clip.setBottom(r.bottom() + into);
            } else {
                edge.setTop(r.top() - 3);
                clip.setTop(r.top() - into);
            }
            p.save();
            p.setClipRect(clip);
            const QBrush face = palette().brush(QPalette::Button);
            qDrawWinPanel(&p, edge, palette(), false, &face);
            p.restore();
            // Unselected content is shifted toward the body, by 1 px at top/left or 2 px at
            // bottom/right.
            if (!selected) {
                if (vertical)
                    content.translate(bottom ? -2 : 1, 0);
                else
                    content.translate(0, bottom ? -2 : 1);
            }
        }
        // With m_useMSDrawing the style draws only the label, so images and OnDrawTab are
        // bypassed.
        if (m_useMSDrawing) {
            QStyleOptionTab opt;
            opt.initFrom(this);
            opt.rect = content;
            opt.text = m_items[i].text;
            opt.shape = vertical ? (bottom ? QTabBar::RoundedEast : QTabBar::RoundedWest)
                                 : (bottom ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
            if (selected)
                opt.state |= QStyle::State_Selected;
            style()->drawControl(QStyle::CE_TabBarTabLabel, &opt, &p, this);
        } else {
            DrawTab(m_items[i].text, i, content);
        }
    };
    for (int i = 0; i < int(m_items.size()); ++i)
        if (i != m_selected)
            drawOne(i);
    if (m_selected >= 0)
        drawOne(m_selected);
    // Cleared so that a DrawTab call made outside painting returns without drawing.
    m_canvas = nullptr;
}

void TCustomTabExControl::DrawTab(const QString& caption, int tabIndex, const QRect& rect) {
    // An OnDrawTab handler replaces all drawing, the image included. It receives the content rect
    // but not the painter.
    if (OnDrawTab) {
        OnDrawTab(this, caption, tabIndex, rect);
        return;
    }
    if (!m_canvas)
        return;
    int image = -1;
    if (m_images) {
        // The index is checked only when an image list is set.
        if (tabIndex < 0 || tabIndex >= int(m_items.size()))
            RaiseTabAccessError(QStringLiteral("TCustomTabExControl.DrawTab"));
        image = m_items[tabIndex].image;
    }

    QPainter& c = *m_canvas;
    c.save();
    const bool selected = tabIndex == m_selected;
    const bool vertical = m_verticalTabs;
    QColor textColor = selected ? palette().color(QPalette::WindowText) : m_tabInactiveFontColor;
    // Hot tracking overrides both the selected and the inactive text colour for the tab under the
    // mouse.
    if (m_hotTrack && tabIndex == m_hotTab)
        textColor = palette().color(QPalette::Highlight);
    // Filled with the window colour for the selected tab and m_tabInactiveColor for the others.
    c.fillRect(rect, selected ? palette().color(QPalette::Window) : m_tabInactiveColor);
    const QString text = caption.trimmed();

    // Offsets nudge the image and text. With an image, a selected horizontal tab moves 1 right and
    // 1 up, and an unselected one 1 down.
    int dx = selected ? 1 : 0;
    int dy = 0;
    if (image >= 0) {
        if (!vertical) {
            dx = selected ? 1 : 0;
            dy = selected ? -1 : 1;
        } else {
            dx = selected ? -1 : 1;
            dy = selected ? 1 : 0;
        }
    }
    QRect textRect = rect;
    if (image >= 0) {
        const int iw = m_images->Width();
        const int ih = m_images->Height();
        if (!vertical) {
            const int x = rect.left() + 5 + dx;
            // Example: rect top 10, height 22, 16 px image, unselected (dy 1) gives y = 10 + 11 -
            // 8 + 1 = 14. The text starts 5 px after the image.
            m_images->Draw(c, x, rect.top() + rect.height() / 2 - ih / 2 + dy, image);
            textRect.setLeft(x + 5 + iw);
        } else {
            const int y = rect.top() + 5 + dy;
            m_images->Draw(c, rect.left() + rect.width() / 2 - iw / 2 + dx, y, image);
            textRect.setTop(y + 5 + ih);
        }
    } else if (!vertical) {
        textRect.setLeft(rect.left() + 5 + dx);
    } else {
        textRect.setTop(rect.top() + 5 + dy);
    }

    // Unselected tabs draw in m_tabInactiveFont, while TabLength measures in the widget's font.
    c.setFont(selected ? font() : m_tabInactiveFont);
    c.setPen(textColor);
    if (m_textRotation == trVertical) {
        // Rotated text takes dx only; dy is applied to horizontal text below.
        DrawRotatedText(text, dx, textRect);
    } else {
        textRect.translate(0, dy);
        c.drawText(textRect, kTextFlags | Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    c.restore();
}

void TCustomTabExControl::DrawRotatedText(const QString& caption, int dx, const QRect& rect) {
    QPainter& c = *m_canvas;
    // The text is measured unrotated; the origin is then moved so the rotated box is centred
    // across its room and clipped to it.
    const QSize size = c.fontMetrics().size(kTextFlags, caption);
    const int w = size.width();
    const int h = size.height();
    c.save();
    c.setClipRect(rect, Qt::IntersectClip);
    if (m_tabPosition == tpTopLeft) {
        // 90 degrees: reads upwards, starting at the bottom of its room.
        c.translate(rect.left() + rect.width() / 2 - h / 2 + dx, rect.top() + w);
        c.rotate(-90);
    } else {
        // 270 degrees: reads downwards from the top.
        c.translate(rect.left() + rect.width() / 2 + h / 2 + dx, rect.top());
        c.rotate(90);
    }
    c.drawText(QRect(0, 0, w, h), kTextFlags | Qt::AlignLeft | Qt::AlignTop, caption);
    c.restore();
}

// --- mouse and other events -----------------------------------------------

void TCustomTabExControl::TrackHotTab(const QPoint& pos) {
    // OnTabTrack, the hint and the repaints fire only when the tab under the mouse changes,
    // including moves onto or off all tabs (-1).
    const int tab = IndexOfTabAt(pos);
    if (tab == m_hotTab)
        return;
    if (OnTabTrack)
        OnTabTrack(this, tab);
    UpdateTabHint(tab);
    if (m_hotTrack) {
        // Both the old and the new tab are repainted, since one gains the highlight and the other
        // loses it; TabRect(-1) is empty.
        update(TabRect(m_hotTab));
        update(TabRect(tab));
    }
    m_hotTab = tab;
}

void TCustomTabExControl::mousePressEvent(QMouseEvent* event) {
    // Hot tracking is updated for any button before a left click is considered.
    TrackHotTab(event->position().toPoint());
    if (event->button() != Qt::LeftButton)
        return;
    const int tab = IndexOfTabAt(event->position().toPoint());
    // Clicking the selected tab does nothing, and OnChanging may veto. Change runs only after the
    // new selection is set.
    if (tab < 0 || tab == m_selected || !CanChange())
        return;
    m_selected = tab;
    update();
    Change();
}

void TCustomTabExControl::mouseMoveEvent(QMouseEvent* event) {
    TrackHotTab(event->position().toPoint());
}

void TCustomTabExControl::mouseReleaseEvent(QMouseEvent* event) {
    TrackHotTab(event->position().toPoint());
}

void TCustomTabExControl::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (!m_hotTrack)
        return;
    // The hot tab is cleared on leaving only when hot tracking is on; otherwise it keeps its last
    // value.
    update(TabRect(m_hotTab));
    m_hotTab = -1;
}

void TCustomTabExControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    AlignControls();
    update();
}

void TCustomTabExControl::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A font change alters row thickness and tab lengths, so it gets a full relayout; a palette
    // change only needs a repaint.
    if (event->type() == QEvent::FontChange)
        TabsChanged();
    else if (event->type() == QEvent::PaletteChange)
        update();
}

// ---------------------------------------------------------------------------
// TPageExControl

TPageExControl::TPageExControl(QWidget* parent) : TCustomTabExControl(parent) {
    // Ctrl+Tab and the captions' accelerators work anywhere on the window.
    qApp->installEventFilter(this);
}

TPageExControl::~TPageExControl() {
    qApp->removeEventFilter(this);
    // Sheets are detached, not deleted, so their destructors no longer call RemovePage on this
    // control.
    for (TTabExSheet* sheet : std::as_const(m_pages))
        sheet->m_pageControl = nullptr;
    m_pages.clear();
}

TTabExSheet* TPageExControl::GetPage(int index) const {
    // m_pages holds every sheet in page order, tab-visible or not; only showing sheets have tabs.
    return index >= 0 && index < int(m_pages.size()) ? m_pages[index] : nullptr;
}

TTabExSheet* TPageExControl::SheetOfTab(int tabIndex) const {
    if (tabIndex < 0 || tabIndex >= Tabs().GetCount())
        return nullptr;
    // InsertTab stores the sheet as its tab's data, so the sheet is found by tab and not by page
    // index.
    return qobject_cast<TTabExSheet*>(Tabs().GetObject(tabIndex));
}

void TPageExControl::SetActivePage(TTabExSheet* page) {
    // A sheet of another control is ignored, and null clears the tab selection. If
    // ChangeActivePage refuses, it has already set the tab back to the old page.
    if (page && page->m_pageControl != this)
        return;
    ChangeActivePage(page);
    if (!page)
        SetTabIndex(-1);
    else if (page == m_activePage)
        SetTabIndex(page->TabIndex());
}

void TPageExControl::ChangeActivePage(TTabExSheet* page) {
    if (page == m_activePage)
        return;
    QWidget* form = window();
    TTabExSheet* old = m_activePage;
    auto holdsFocus = [form](QWidget* w) {
        QWidget* focus = form->focusWidget();
        return focus && (focus == w || w->isAncestorOf(focus));
    };
    // Focus is first pulled onto the old page itself. If it can't be taken off the page's child,
    // the switch is abandoned and the tab goes back to the old page.
    if (old && holdsFocus(old)) {
        old->setFocus();
        if (form->focusWidget() != old) {
            SetTabIndex(old->TabIndex());
            return;
        }
    }
    if (page) {
        // The new page is shown before the old one hides. Focus held by the old page moves to the
        // new page, or to this control when the new page can't take it.
        page->raise();
        page->show();
        if (old && form->focusWidget() == old) {
            if (page->isEnabled() && page->isVisible())
                page->setFocus();
            else
                setFocus();
        }
    }
    if (old)
        old->hide();
    m_activePage = page;
    // When the new page holds the focus itself, the focus is passed on, along the focus chain, to
    // its first enabled, visible, tab-focusable child.
    if (page && form->focusWidget() == page) {
        for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
            if (page->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(page) &&
                (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
}

void TPageExControl::UpdateActivePage() {
    // With no selected tab, the active page is left as it is.
    if (GetTabIndex() >= 0)
        SetActivePage(SheetOfTab(GetTabIndex()));
}

void TPageExControl::Change() {
    // The page switch comes before OnChange, so handlers see the new ActivePage.
    UpdateActivePage();
    TCustomTabExControl::Change();
}

TTabExSheet* TPageExControl::FindNextPage(TTabExSheet* curPage, bool goForward,
                                          bool checkTabVisible) const {
    const int n = int(m_pages.size());
    if (n == 0)
        return nullptr;
    // A current page not in the list starts from an end, so the first step lands on page 0 going
    // forward or on the last page going back.
    int start = int(m_pages.indexOf(curPage));
    if (start < 0)
        start = goForward ? n - 1 : 0;
    int i = start;
    // Walks the ring once, skipping pages with hidden tabs when asked. Example: 3 pages, current
    // 2, forward checks 0, 1, then 2, so curPage itself comes back when no other qualifies.
    do {
        if (goForward) {
            i = (i + 1) % n;
        } else {
            if (i == 0)
                i = n;
            --i;
        }
        if (!checkTabVisible || m_pages[i]->TabVisible())
            return m_pages[i];
    } while (i != start);
    return nullptr;
}

void TPageExControl::SelectNextPage(bool goForward) {
    TTabExSheet* page = FindNextPage(m_activePage, goForward, true);
    // The same page coming back, or a veto from OnChanging, leaves everything as it is.
    if (!page || page == m_activePage || !CanChange())
        return;
    SetTabIndex(page->TabIndex());
    Change();
}

void TPageExControl::ShowControl(QWidget* control) {
    if (auto* sheet = qobject_cast<TTabExSheet*>(control); sheet && m_pages.contains(sheet))
        SetActivePage(sheet);
}

bool TPageExControl::CanFloat() const {
    // The only page can float only when m_removeLastTab is set.
    return !(m_pages.size() == 1 && !m_removeLastTab);
}

void TPageExControl::InsertPage(TTabExSheet* sheet) {
    m_pages.append(sheet);
    sheet->m_pageControl = this;
    // The new page gets the display rect at once, then a tab if its tab is visible.
    sheet->setGeometry(GetDisplayRect());
    sheet->UpdateTabShowing();
}

void TPageExControl::RemovePage(TTabExSheet* sheet) {
    // The active page is dropped first, while the sheet still belongs here, so focus and
    // visibility are settled.
    if (sheet == m_activePage)
        SetActivePage(nullptr);
    // The tab must be deleted while TabIndex can still find this sheet in m_pages, so removal from
    // the list comes last.
    sheet->SetTabShowing(false);
    sheet->m_pageControl = nullptr;
    m_pages.removeOne(sheet);
}

void TPageExControl::InsertTab(TTabExSheet* sheet) {
    // The sheet's tab index counts the showing sheets before it in page order, so the tab lands at
    // the matching spot.
    Tabs().InsertObject(sheet->TabIndex(), sheet->Caption(), sheet);
    // Keeps ActivePage in step with the selection, which the insert or delete may have shifted.
    UpdateActivePage();
}

void TPageExControl::DeleteTab(TTabExSheet* sheet) {
    Tabs().Delete(sheet->TabIndex());
    UpdateActivePage();
}

void TPageExControl::MoveTab(int curIndex, int newIndex) {
    Tabs().Move(curIndex, newIndex);
}

void TPageExControl::UpdateTab(TTabExSheet* sheet) {
    Tabs().Put(sheet->TabIndex(), sheet->Caption());
}

void TPageExControl::RefreshTabImages() {
    // Painting is held while each showing sheet writes its stored image onto its tab, then returns
    // to its earlier state.
    const bool wasEnabled = updatesEnabled();
    setUpdatesEnabled(false);
    for (TTabExSheet* sheet : std::as_const(m_pages))
        if (sheet->TabShowing())
            sheet->SetImageIndex(sheet->m_imageIndex);
    setUpdatesEnabled(wasEnabled);
}

void TPageExControl::TabsRecreated() {
    RefreshTabImages();
}

void TPageExControl::AlignControls() {
    // Every sheet, shown or hidden, gets the same rect, so switching pages needs no resize.
    const QRect r = GetDisplayRect();
    for (TTabExSheet* sheet : std::as_const(m_pages))
        sheet->setGeometry(r);
}

void TPageExControl::UpdateTabHint(int tabIndex) {
    // Over a tab, that tab's sheet hint is shown; off the tabs, the active page's tool tip is
    // used. A blank hint clears the tool tip.
    QToolTip::hideText();
    QString hint;
    if (tabIndex >= 0) {
        if (TTabExSheet* sheet = SheetOfTab(tabIndex))
            hint = sheet->TabHint();
    } else if (m_activePage) {
        hint = m_activePage->toolTip();
    }
    setToolTip(hint.trimmed());
}

void TPageExControl::WMSheetFloated() {
    // Counts sheets floating off this control; WMSheetDocked counts back down.
    ++m_floatCount;
    if (OnFloatChange)
        OnFloatChange(this, fsFloating);
}

void TPageExControl::WMSheetDocked() {
    --m_floatCount;
    // Pages go back in the order of their static indexes; sheets with equal
    // indexes keep the order they have.
    QList<TTabExSheet*> order = m_pages;
    // Example: sheets with static indexes 2, 0, 1 are given page indexes so they stand in order 0,
    // 1, 2; raising indexes in turn leaves each sheet in its final place.
    std::stable_sort(order.begin(), order.end(), [](TTabExSheet* a, TTabExSheet* b) {
        return a->StaticPageIndex() < b->StaticPageIndex();
    });
    for (int i = 0; i < int(order.size()); ++i)
        order[i]->SetPageIndex(i);
    // Each showing tab then gets its sheet's stored image again.
    RefreshTabImages();
    if (OnFloatChange)
        OnFloatChange(this, fsDocked);
}

// Tab shifting: the active tab dragged onto another tab takes that tab's
// place. Tabs map to their sheets through the tab data, so hidden tabs do not
// shift the wrong sheet.
void TPageExControl::mousePressEvent(QMouseEvent* event) {
    // A shift starts only on the active page's own tab. HotTab is current because the base press
    // tracked it first.
    m_shiftSource = -1;
    TCustomTabExControl::mousePressEvent(event);
    if (m_allowTabShifting && event->button() == Qt::LeftButton && m_activePage && HotTab() >= 0 &&
        m_activePage->TabIndex() == HotTab())
        m_shiftSource = HotTab();
}

void TPageExControl::mouseMoveEvent(QMouseEvent* event) {
    TCustomTabExControl::mouseMoveEvent(event);
    if (!m_allowTabShifting)
        return;
    // Cursor during a shift: forbidden off the tabs, a move cursor over another tab, and the
    // normal cursor over the source tab or when no shift is under way.
    if (!(event->buttons() & Qt::LeftButton) || m_shiftSource < 0 || HotTab() == m_shiftSource)
        unsetCursor();
    else if (HotTab() < 0)
        setCursor(Qt::ForbiddenCursor);
    else
        setCursor(Qt::DragMoveCursor);
}

void TPageExControl::mouseReleaseEvent(QMouseEvent* event) {
    TCustomTabExControl::mouseReleaseEvent(event);
    if (!m_allowTabShifting || event->button() != Qt::LeftButton)
        return;
    // The source is taken and reset in one step, so each release ends the shift that its press
    // began.
    const int source = std::exchange(m_shiftSource, -1);
    unsetCursor();
    if (source < 0 || HotTab() < 0 || HotTab() == source)
        return;
    TTabExSheet* moving = SheetOfTab(source);
    TTabExSheet* target = SheetOfTab(HotTab());
    if (!moving || !target)
        return;
    // The moving sheet takes the target's page index; SetPageIndex then moves its tab through
    // MoveTab.
    moving->SetPageIndex(target->GetPageIndex());
    if (OnTabShift)
        OnTabShift(this);
}

bool TPageExControl::eventFilter(QObject* watched, QEvent* event) {
    // As an application-wide filter it sees every key press. Only presses for widgets in this
    // control's window are considered, and a handled key is consumed.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (DialogKey(key) || DialogChar(key))
            return true;
    }
    return TCustomTabExControl::eventFilter(watched, event);
}

bool TPageExControl::DialogKey(QKeyEvent* key) {
    if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) ||
        !(key->modifiers() & Qt::ControlModifier))
        return false;
    // Ctrl+Tab moves forward; Ctrl+Shift+Tab, or Ctrl with Backtab, moves back.
    SelectNextPage(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
    return true;
}

bool TPageExControl::DialogChar(QKeyEvent* key) {
    if (!(key->modifiers() & Qt::AltModifier))
        return false;
    QChar typed;
    // Key codes in the printable ASCII range are used directly, and others fall back to the key's
    // text. Example: Alt+N matches a caption "&New".
    if (key->key() >= Qt::Key_Space && key->key() <= Qt::Key_AsciiTilde)
        typed = QChar(key->key()).toUpper();
    else if (!key->text().isEmpty())
        typed = key->text().at(0).toUpper();
    if (typed.isNull() || !isEnabled() || !isVisible())
        return false;
    // The first sheet in page order with that accelerator wins, whether its tab is visible or not.
    for (TTabExSheet* sheet : std::as_const(m_pages)) {
        if (AcceleratorOf(sheet->Caption()) == typed) {
            SetActivePage(sheet);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// TTabExSheet

TTabExSheet::TTabExSheet(QWidget* parent) : QWidget(parent) {
    // Sheets start hidden; ChangeActivePage shows only the active one.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    hide();
    // A sheet created with a page control as its parent joins it straight away.
    if (auto* control = qobject_cast<TPageExControl*>(parent))
        SetPageControl(control);
}

TTabExSheet::~TTabExSheet() {
    // The floating window loses its link to this sheet before its deferred deletion, so its
    // destructor doesn't reach back into this sheet.
    if (m_floatingForm) {
        m_floatingForm->m_sheet = nullptr;
        m_floatingForm->deleteLater();
    }
    if (m_pageControl)
        m_pageControl->RemovePage(this);
}

void TTabExSheet::SetPageControl(TPageExControl* control) {
    if (control == m_pageControl)
        return;
    if (m_pageControl)
        m_pageControl->RemovePage(this);
    // Reparenting comes first, so the sheet is already the control's child when InsertPage gives
    // it the display rect. With null, the sheet becomes a hidden top-level widget.
    setParent(control);
    if (control)
        control->InsertPage(this);
    UpdateGripMargins();
}

int TTabExSheet::GetPageIndex() const {
    // -1 when the sheet is on no control.
    return m_pageControl ? int(m_pageControl->m_pages.indexOf(const_cast<TTabExSheet*>(this))) : -1;
}

void TTabExSheet::SetPageIndex(int value) {
    if (!m_pageControl)
        return;
    auto& pages = m_pageControl->m_pages;
    const int last = int(pages.size()) - 1;
    // Example: with 4 pages, 0..3 are accepted and 4 throws with the range in the message.
    if (value < 0 || value > last)
        throw EListError(QStringLiteral("%1 is an invalid PageIndex value.  PageIndex must be "
                                        "between 0 and %2")
                             .arg(value)
                             .arg(last));
    // The tab index is read before the move and again after, so the tab follows its page. A sheet
    // without a showing tab (-1) moves no tab.
    const int oldTab = TabIndex();
    pages.move(pages.indexOf(this), value);
    if (oldTab >= 0)
        m_pageControl->MoveTab(oldTab, TabIndex());
}

int TTabExSheet::TabIndex() const {
    if (!m_tabShowing || !m_pageControl)
        return -1;
    int index = 0;
    // Example: for pages A (tab hidden), B and C, C's tab index is 1.
    for (TTabExSheet* sheet : std::as_const(m_pageControl->m_pages)) {
        if (sheet == this)
            return index;
        if (sheet->m_tabShowing)
            ++index;
    }
    return -1;
}

void TTabExSheet::SetCaption(const QString& value) {
    if (value == m_caption)
        return;
    m_caption = value;
    // Only a showing tab is renamed; a hidden one gets the caption when its tab is inserted.
    if (m_tabShowing)
        m_pageControl->UpdateTab(this);
}

void TTabExSheet::SetTabVisible(bool value) {
    if (value == m_tabVisible)
        return;
    m_tabVisible = value;
    UpdateTabShowing();
}

void TTabExSheet::UpdateTabShowing() {
    // A tab shows only when the sheet is on a control and its tab is visible.
    SetTabShowing(m_pageControl && m_tabVisible);
}

void TTabExSheet::SetTabShowing(bool value) {
    // Tab changes are skipped while floating. Float removes the tab before setting m_floating, and
    // Dock clears it before rejoining, so both still take effect.
    if (m_floating || value == m_tabShowing)
        return;
    if (value) {
        // Set before InsertTab so that TabIndex counts this sheet; on removal it is cleared only
        // after DeleteTab has found the index.
        m_tabShowing = true;
        m_pageControl->InsertTab(this);
        // Writes the stored image onto the new tab, which Insert created with -1.
        SetImageIndex(m_imageIndex);
    } else {
        m_pageControl->DeleteTab(this);
        m_tabShowing = false;
    }
}

void TTabExSheet::SetImageIndex(int value) {
    // A hidden tab only keeps the value for when its tab appears.
    if (!m_tabShowing) {
        m_imageIndex = value;
        return;
    }
    const int tab = TabIndex();
    auto& items = m_pageControl->m_items;
    if (tab < 0 || tab >= int(items.size()))
        RaiseTabAccessError(QStringLiteral("TTabExSheet.SetImageIndex"));
    items[tab].image = value;
    m_imageIndex = value;
    m_pageControl->TabsChanged();
}

int TTabExSheet::GetImageIndex() {
    // Only a showing tab has an image to read; otherwise the stored value.
    if (m_tabShowing) {
        const int tab = TabIndex();
        const auto& items = m_pageControl->m_items;
        if (tab < 0 || tab >= int(items.size()))
            RaiseTabAccessError(QStringLiteral("TTabExSheet.GetImageIndex"));
        // Reading a showing tab refreshes the stored value from the tab item, picking up any image
        // set on the item directly.
        m_imageIndex = items[tab].image;
    }
    return m_imageIndex;
}

// --- grip, dragging and floating ------------------------------------------

void TTabExSheet::SetDragable(bool value) {
    if (value == m_dragable)
        return;
    m_dragable = value;
    UpdateGripMargins();
}

void TTabExSheet::SetGripAlign(TGripAlign value) {
    m_gripAlign = value;
    UpdateGripMargins();
}

void TTabExSheet::UpdateGripMargins() {
    QMargins m;
    // Margins keep child layouts off the grip strip; a floating or undraggable sheet reserves
    // none.
    if (m_dragable && !m_floating) {
        switch (m_gripAlign) {
        case gaLeft:
            m.setLeft(kGripSize);
            break;
        case gaRight:
            m.setRight(kGripSize);
            break;
        case gaTop:
            m.setTop(kGripSize);
            break;
        case gaBottom:
            m.setBottom(kGripSize);
            break;
        }
    }
    setContentsMargins(m);
    update();
}

QRect TTabExSheet::GetGripRect() const {
    if (!m_dragable || m_floating)
        return {};
    const int w = width();
    const int h = height();
    switch (m_gripAlign) {
    case gaLeft:
        return QRect(0, 0, kGripSize, h);
    case gaRight:
        return QRect(w - kGripSize, 0, kGripSize, h);
    case gaTop:
        return QRect(0, 0, w, kGripSize);
    case gaBottom:
        return QRect(0, h - kGripSize, w, kGripSize);
    }
    return {};
}

// The handle is the end of the grip a drag starts from: the top end for left grips, the bottom end
// for right grips, the right end for top grips and the left end for bottom grips.
QRect TTabExSheet::GetGripHandleRect() const {
    if (!m_dragable || m_floating)
        return {};
    const int w = width();
    const int h = height();
    switch (m_gripAlign) {
    case gaLeft:
        return QRect(0, 0, kGripSize, kGripHandle);
    case gaRight:
        return QRect(w - kGripSize, h - kGripHandle, kGripSize, kGripHandle);
    case gaTop:
        return QRect(w - kGripHandle, 0, kGripHandle, kGripSize);
    case gaBottom:
        return QRect(0, h - kGripSize, kGripHandle, kGripSize);
    }
    return {};
}

void TTabExSheet::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!m_dragable || m_floating)
        return;
    QPainter p(this);
    p.fillRect(GetGripRect(), palette().color(QPalette::Button));
    // The classic active and inactive caption colours.
    const QColor dots = isEnabled() ? QColor(0x00, 0x00, 0x80) : QColor(0x80, 0x80, 0x80);
    const QColor light = palette().color(QPalette::Light);
    // Each dot is a 2 x 2 square with its top-left pixel lit.
    auto dot = [&](int x, int y) {
        p.fillRect(x, y, 2, 2, dots);
        p.fillRect(x, y, 1, 1, light);
    };
    const int w = width();
    const int h = height();
    // Five pairs of dots, 4 px apart, at the handle's end of the grip; each pair's second dot is
    // offset 3 across and 2 along.
    for (int i = 0; i < 5; ++i) {
        QPoint start;
        bool alongY = true;
        switch (m_gripAlign) {
        case gaLeft:
            start = QPoint(0, 4 * i);
            break;
        case gaRight:
            start = QPoint(w - 5, h - 4 - 4 * i);
            break;
        case gaTop:
            start = QPoint(w - 4 - 4 * i, 0);
            alongY = false;
            break;
        case gaBottom:
            start = QPoint(4 * i, h - 5);
            alongY = false;
            break;
        }
        dot(start.x(), start.y());
        if (alongY)
            dot(start.x() + 3, start.y() + 2);
        else
            dot(start.x() + 2, start.y() + 3);
    }
}

void TTabExSheet::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // A page control that refuses floating ignores presses on its sheets' grips.
    if (auto* control = qobject_cast<TPageExControl*>(parentWidget());
        control && !control->CanFloat())
        return;
    const QPoint pt = event->position().toPoint();
    if (!m_floating && m_dragable && GetGripHandleRect().contains(pt)) {
        m_dragArmed = true;
        // The size and press point are kept so that the outline has the sheet's size and keeps the
        // grab offset while it moves.
        m_dragSize = size();
        m_lastPoint = m_pressPoint = pt;
    }
}

void TTabExSheet::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pt = event->position().toPoint();
    // The drag starts after moving kDragThreshold pixels on either axis. This first call shows the
    // outline at the last point, and the pair below hides it there and shows it at the new point.
    if (m_dragArmed && (std::abs(pt.x() - m_lastPoint.x()) >= kDragThreshold ||
                        std::abs(pt.y() - m_lastPoint.y()) >= kDragThreshold)) {
        m_dragging = true;
        m_dragArmed = false;
        DrawDragFrame(m_lastPoint);
    }
    if (m_dragging) {
        DrawDragFrame(m_lastPoint);
        m_lastPoint = pt;
        DrawDragFrame(m_lastPoint);
    }
}

void TTabExSheet::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (m_dragging) {
        // Hiding the outline also recomputes m_frameRect at the last point, which is where Float
        // places the window.
        DrawDragFrame(m_lastPoint);
        Float();
        m_dragging = false;
    } else if (m_dragArmed) {
        m_dragArmed = false;
        update();
    }
}

// Each call shows or takes away the outline, so two calls at one point
// leave nothing behind.
void TTabExSheet::DrawDragFrame(const QPoint& clientPoint) {
    // Example: pressed at (3, 10) on a sheet at global (100, 100) and now at client (53, 60), the
    // frame's top-left is (153, 160) - (3, 10) = (150, 150).
    m_frameRect = QRect(mapToGlobal(clientPoint) - m_pressPoint, m_dragSize);
    if (!m_outline)
        m_outline = std::make_unique<QRubberBand>(QRubberBand::Rectangle);
    m_frameShown = !m_frameShown;
    if (m_frameShown) {
        m_outline->setGeometry(m_frameRect);
        m_outline->show();
    } else {
        m_outline->hide();
    }
}

void TTabExSheet::Float() {
    // A sheet floats only from a control that allows it; a call while already floating does
    // nothing.
    if (m_floating || !m_pageControl || !m_pageControl->CanFloat())
        return;
    if (!m_dragging) {
        // Called from code: the window takes the sheet's own place and size.
        const QRect client = GetClientRect();
        // Example: a client rect with right 199 and bottom 99 gives a 200 x 100 window.
        m_dragSize = QSize(client.right() + 1, client.bottom() + 1);
        m_frameRect = QRect(mapToGlobal(QPoint(0, 0)), m_dragSize);
    }
    TPageExControl* old = m_pageControl;
    m_oldPageControl = old;
    const bool wasActive = old->ActivePage() == this;
    // Leaving the control removes the tab and the page; m_floating is set only afterwards, so
    // SetTabShowing still removes the tab.
    SetPageControl(nullptr);
    m_floating = true;
    UpdateGripMargins();
    // Only a control that lost its active page gets a new one.
    if (wasActive)
        old->SelectNextPage(true);
    old->WMSheetFloated();

    // The window is made once and kept across float and dock cycles; later floats only move it,
    // leaving its title and icon as first set.
    if (!m_floatingForm) {
        // With float-on-top the window is owned by the registered main form, as a tool window
        // above it; otherwise it is top-level.
        QWidget* owner = m_floatOnTop ? TFloatingForm::MainForm() : nullptr;
        m_floatingForm = new TFloatingForm(owner);
        if (old->Images() && m_imageIndex != -1)
            m_floatingForm->setWindowIcon(QIcon(old->Images()->Pixmap(m_imageIndex)));
        m_floatingForm->setWindowTitle(m_caption);
        m_floatingForm->resize(m_dragSize);
        m_floatingForm->m_sheet = this;
    }
    m_floatingForm->move(m_frameRect.topLeft());
    if (OnFloatChange)
        OnFloatChange(this, fsFloating);
    // Adding to the layout reparents the sheet into the window, which hides it, so it is shown
    // again afterwards.
    m_floatingForm->layout()->addWidget(this);
    m_floatingForm->show();
    show();
}

void TTabExSheet::Dock() {
    if (!m_floating)
        return;
    TPageExControl* control = m_oldPageControl;
    if (!control) // its page control is gone: the sheet stays where it is
        return;
    // The window is hidden, not closed, and kept for the next float.
    if (m_floatingForm)
        m_floatingForm->hide();
    // Cleared before rejoining so that SetTabShowing restores the tab.
    m_floating = false;
    SetPageControl(control);
    // The control re-sorts its pages by static index, which returns the sheet to its place, and
    // then makes it active.
    control->WMSheetDocked();
    control->SetActivePage(this);
    m_oldPageControl = nullptr;
    if (OnFloatChange)
        OnFloatChange(this, fsDocked);
}

void TTabExSheet::SetFloatOnTop(bool value) {
    if (value == m_floatOnTop)
        return;
    m_floatOnTop = value;
    if (!value || !m_floating || !m_floatingForm)
        return;
    TFloatingForm* form = m_floatingForm;
    const bool visible = form->isVisible();
    const QPoint pos = form->pos();
    // Reparenting a window hides it, so its position and visibility are saved and then restored.
    form->setParent(TFloatingForm::MainForm(), form->windowFlags());
    form->move(pos);
    if (visible)
        form->show();
}

// ---------------------------------------------------------------------------
// TFloatingForm

namespace {
QPointer<QWidget>& MainFormRef() {
    // A QPointer, so a destroyed main form reads back as null.
    static QPointer<QWidget> form;
    return form;
}
} // namespace

// Qt::Tool gives a small frame kept above its owner; the zero-margin layout lets the sheet fill
// the window.
TFloatingForm::TFloatingForm(QWidget* owner) : QWidget(owner, Qt::Tool) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

TFloatingForm::~TFloatingForm() {
    FloatingFormDestroy();
}

void TFloatingForm::SetMainForm(QWidget* form) {
    MainFormRef() = form;
}

QWidget* TFloatingForm::MainForm() {
    return MainFormRef();
}

void TFloatingForm::closeEvent(QCloseEvent* event) {
    FloatingFormClose(event);
}

void TFloatingForm::FloatingFormClose(QCloseEvent* event) {
    // Closing the window docks its sheet back.
    if (m_sheet)
        m_sheet->Dock();
    // A sheet that could not go back stays here, hidden, rather than being
    // freed with the window.
    if (!m_sheet || !m_sheet->Floating())
        setAttribute(Qt::WA_DeleteOnClose);
    // Accepting lets the close proceed: the window hides, and it is deleted only when
    // WA_DeleteOnClose was set above.
    event->accept();
}

void TFloatingForm::FloatingFormDestroy() {
    // Clears the sheet's link only while it still points at this window.
    if (m_sheet && m_sheet->m_floatingForm == this)
        m_sheet->m_floatingForm = nullptr;
}
