// Every fixed text of every window fits where it is shown: at 96 and 144 dpi,
// in an English and a German locale, at Qt's default font and at the larger
// fonts desktops set (10, 11 and 12 pt). Each case runs in a child under its
// own X server, since the font resolution is the display's. With
// WENDREL_SHOTS set, each window is also saved there as a picture, to be
// looked at.
//
// The desktop's font is given to the child as a desktop's platform theme
// gives it: the application font, set before any window exists, which every
// widget takes unless it sets a font of its own. The same sizes are also set
// the other way a user can, by Qt's style sheet "* { font-size: 11pt; }",
// which reaches the widgets' own fonts too and is applied as each widget is
// polished, after the window was built.

#include "ChildRun.h"
#include "CoreState.h"
#include "ListColumns.h"
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "UserSessions.h"
#include "app/Application.h"
#include "controls/TabControls.h"
#include "core/GlobalUnit.h"
#include "core/Settings.h"
#include "core/State.h"
#include "core/Tariff.h"
#include "gui/DialogShow.h"
#include "monitor/About.h"
#include "monitor/EditSession.h"
#include "monitor/Password.h"
#include "monitor/PopUpMenu.h"
#include "monitor/Properties.h"
#include "monitor/Splash.h"
#include "monitor/TaskBarWindow.h"
#include "monitor/Tip.h"
#include "platform/Locale.h"
#include "reports/Bill.h"
#include "reports/Report.h"
#include "reports/SessionPrint.h"
#include "setup/Alarm.h"
#include "setup/EditUser.h"
#include "setup/Holiday.h"
#include "setup/SaveTimeZone.h"
#include "setup/Settings.h"
#include "setup/TimeZone.h"
#include "setup/TimeZoneCopy.h"
#include "setup/TimezonePresets.h"
#include "setup/Wizard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

const char* const ChildVariable = "WENDREL_WINDOWTEXTS_CHILD";
// The desktop font's size in points (unset: Qt's default font), and how it
// is set: "font" (the application font) or "stylesheet".
const char* const PointsVariable = "WENDREL_WINDOWTEXTS_POINTS";
const char* const FormVariable = "WENDREL_WINDOWTEXTS_FONTFORM";

QString describe(const QWidget* widget) {
    QString path;
    for (const QObject* o = widget; o; o = o->parent()) {
        const QString name =
            o->objectName().isEmpty() ? o->metaObject()->className() : o->objectName();
        path = path.isEmpty() ? name : name + '/' + path;
        if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow())
            break;
    }
    return path;
}

// The widest line of a text as the widget's font draws it.
int textWidth(const QFontMetrics& fm, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

QString plain(const QLabel* label) {
    if (label->textFormat() == Qt::PlainText ||
        (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text())))
        return label->text();
    QTextDocument doc;
    doc.setHtml(label->text());
    return doc.toPlainText();
}

// What of one window's visible texts does not fit: labels, buttons, check
// boxes, group titles, combo items, list headers and tree items, and
// controls reaching past their parent.
QStringList clippedTexts(QWidget* window) {
    QStringList problems;
    const auto report = [&](const QWidget* w, const QString& text, int need, int have) {
        problems << QString("%1 \"%2\": needs %3 px, has %4")
                        .arg(describe(w), text.left(40))
                        .arg(need)
                        .arg(have);
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->window() != window)
            continue;
        const QFontMetrics fm = w->fontMetrics();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const QString text = plain(label);
            if (text.isEmpty() || !label->pixmap().isNull())
                continue;
            if (label->wordWrap()) {
                // Wrapped: its lines at its width must fit its height.
                const QMargins m = label->contentsMargins();
                const int need = label->heightForWidth(label->width()) - m.top() - m.bottom();
                const int have = label->contentsRect().height();
                if (need > have)
                    problems << QString("%1 \"%2\": needs %3 px high, has %4")
                                    .arg(describe(w), text.left(40))
                                    .arg(need)
                                    .arg(have);
                continue;
            }
            const int need = textWidth(fm, text) + 2 * label->margin() +
                             (label->indent() > 0 ? label->indent() : 0);
            const int have = label->contentsRect().width();
            if (need > have)
                report(w, text, need, have);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->text().isEmpty())
                continue;
            QString text = button->text();
            text.remove('&');
            int need = 0;
            if (auto* tool = qobject_cast<QToolButton*>(w)) {
                if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
                    continue;
                need = tool->sizeHint().width();
            } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
                // The style's own measure of the box or circle, gap and text.
                need = button->sizeHint().width();
            } else {
                // The text, the style's margins and frame, and the icon: not
                // the size hint, whose least width is a matter of looks.
                const QStyle* style = button->style();
                need = textWidth(fm, text) + 2 * style->pixelMetric(QStyle::PM_ButtonMargin) +
                       2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth) +
                       (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
            }
            if (need > button->width())
                report(w, text, need, button->width());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            QString title = group->title();
            title.remove('&');
            const int need = textWidth(fm, title) + fm.averageCharWidth() * 2;
            if (!title.isEmpty() && need > group->width())
                report(w, title, need, group->width());
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // A field's text as it stands (the times and sums the window
            // was filled with), inside the frame and the edit's own margin
            // of 2 px on either side, with room for the cursor.
            const QString text = edit->displayText();
            if (text.isEmpty() || !edit->isVisibleTo(window) ||
                qobject_cast<QComboBox*>(edit->parentWidget()))
                continue;
            const int frame =
                edit->hasFrame()
                    ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit)
                    : 0;
            const QMargins textMargins = edit->textMargins();
            const QMargins own = edit->contentsMargins();
            const int have = edit->width() - 2 * frame - 4 - textMargins.left() -
                             textMargins.right() - own.left() - own.right();
            const int need = fm.horizontalAdvance(text) + 1;
            if (need > have)
                report(w, text, need, have);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            if (combo->isEditable())
                continue;
            QStyleOptionComboBox option;
            option.initFrom(combo);
            const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                               QStyle::SC_ComboBoxEditField, combo);
            for (int i = 0; i < combo->count(); ++i) {
                const QString text = combo->itemText(i);
                const int need = textWidth(fm, text) +
                                 (combo->itemIcon(i).isNull() ? 0 : combo->iconSize().width() + 4);
                if (need > field.width()) {
                    report(w, text, need, field.width());
                    break;
                }
            }
        } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
            if (header->orientation() != Qt::Horizontal)
                continue;
            const QAbstractItemModel* model = header->model();
            for (int s = 0; model && s < header->count(); ++s) {
                if (header->isSectionHidden(s) || header->sectionSize(s) == 0)
                    continue;
                const QString text = model->headerData(s, Qt::Horizontal).toString();
                if (text.isEmpty())
                    continue;
                const int need = headingWidth(header, s);
                // Sort indicators and the last section's stretch aside, the
                // text itself and the style's padding must show.
                if (need > header->sectionSize(s))
                    report(w, text, need, header->sectionSize(s));
            }
        }
        // A control that reaches past its parent is cut off there.
        QWidget* parent = w->parentWidget();
        if (parent && parent != window && !qobject_cast<QAbstractScrollArea*>(parent) &&
            !parent->inherits("QAbstractScrollArea") && w->isWindow() == false &&
            (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
             qobject_cast<QComboBox*>(w)) &&
            !parent->rect().contains(w->geometry()) && !parent->inherits("QToolBar") &&
            !parent->inherits("QMenuBar") && !parent->inherits("QTabBar"))
            problems << QString("%1 reaches past its parent (%2 in %3)")
                            .arg(describe(w))
                            .arg(QString("%1,%2 %3x%4")
                                     .arg(w->x())
                                     .arg(w->y())
                                     .arg(w->width())
                                     .arg(w->height()))
                            .arg(QString("%1x%2").arg(parent->width()).arg(parent->height()));
    }
    // Tree items, such as the settings dialog's page names.
    for (QTreeWidget* tree : window->findChildren<QTreeWidget*>()) {
        if (!tree->isVisibleTo(window) || tree->columnCount() != 1)
            continue;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const QRect rect = tree->visualItemRect(*it);
            if (rect.isEmpty())
                continue;
            const int need = rect.x() + tree->fontMetrics().horizontalAdvance((*it)->text(0)) +
                             tree->iconSize().width() + 8;
            if (need > tree->viewport()->width())
                report(tree, (*it)->text(0), need, tree->viewport()->width());
            // A tree that cannot scroll, or is made as high as its rows,
            // shows every row whole.
            const bool fixedHeight = tree->minimumHeight() == tree->maximumHeight();
            if ((fixedHeight || !tree->verticalScrollBar()->isVisible()) &&
                rect.bottom() >= tree->viewport()->height())
                problems << QString("%1 \"%2\": needs %3 px high, has %4")
                                .arg(describe(tree), (*it)->text(0))
                                .arg(rect.bottom() + 1)
                                .arg(tree->viewport()->height());
        }
    }
    // The values of lists with columns (tree and table views), as the view's
    // delegate draws them: the rows on show, the first column's indentation
    // in a tree counted.
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        auto* tree = qobject_cast<QTreeView*>(view);
        auto* table = qobject_cast<QTableView*>(view);
        QHeaderView* header = tree ? tree->header() : table ? table->horizontalHeader() : nullptr;
        if (!header || !view->isVisibleTo(window) || header->isHidden() || !view->model())
            continue;
        const QAbstractItemModel* model = view->model();
        const int columns = model->columnCount(view->rootIndex());
        if (columns < 2)
            continue;
        QModelIndexList rows;
        const int bottom = view->viewport()->height();
        if (tree) {
            for (QModelIndex row = tree->indexAt(QPoint(1, 1));
                 row.isValid() && tree->visualRect(row).top() < bottom; row = tree->indexBelow(row))
                rows << row;
        } else {
            for (int r = table->rowAt(0); r >= 0 && r < model->rowCount(view->rootIndex()) &&
                                          table->rowViewportPosition(r) < bottom;
                 ++r)
                if (!table->isRowHidden(r))
                    rows << model->index(r, 0, view->rootIndex());
        }
        for (const QModelIndex& row : rows) {
            for (int c = 0; c < columns; ++c) {
                if (header->isSectionHidden(c) || header->sectionSize(c) == 0)
                    continue;
                const QModelIndex cell = row.siblingAtColumn(c);
                const QString text = cell.data().toString();
                if (text.isEmpty() && !cell.data(Qt::CheckStateRole).isValid())
                    continue;
                const int indent =
                    tree ? view->visualRect(cell).left() - tree->columnViewportPosition(c) : 0;
                const int need = indent + view->sizeHintForIndex(cell).width();
                if (need > header->sectionSize(c))
                    report(view, text.isEmpty() ? QString("(check box, column %1)").arg(c) : text,
                           need, header->sectionSize(c));
            }
        }
    }
    // Texts that lie on top of each other: labels and buttons side by side
    // in one parent, each where its text is drawn.
    QList<std::pair<QWidget*, QRect>> drawn;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->window() != window)
            continue;
        QRect rect;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const QString text = plain(label);
            if (text.isEmpty() || !label->pixmap().isNull())
                continue;
            const QRect contents = label->contentsRect();
            const int width = label->wordWrap()
                                  ? contents.width()
                                  : std::min(contents.width(), textWidth(w->fontMetrics(), text));
            const int height =
                std::min(contents.height(),
                         label->wordWrap() ? label->heightForWidth(contents.width())
                                           : w->fontMetrics().height() * int(text.count('\n') + 1));
            rect = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                       QSize(width, height), contents);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->text().isEmpty() || qobject_cast<QToolButton*>(w))
                continue;
            rect = button->rect();
        } else {
            continue;
        }
        drawn << std::pair{w, QRect(w->mapTo(window, rect.topLeft()), rect.size())};
    }
    for (int i = 0; i < drawn.size(); ++i)
        for (int j = i + 1; j < drawn.size(); ++j) {
            const auto& [a, ra] = drawn[i];
            const auto& [b, rb] = drawn[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a) || !ra.intersects(rb))
                continue;
            problems << QString("%1 and %2 lie on top of each other").arg(describe(a), describe(b));
        }
    // The window itself fits on the screen.
    const QRect screen = window->screen()->availableGeometry();
    if (window->frameGeometry().width() > screen.width() ||
        window->frameGeometry().height() > screen.height())
        problems << QString("%1 is larger than the screen").arg(describe(window));
    return problems;
}

// Every page of a window's stacked pages in turn, so each is laid out and
// seen: the page controls of our own, tab widgets and stacked widgets.
QList<std::function<void()>> pageSwitches(QWidget* window) {
    QList<std::function<void()>> switches;
    for (TPageExControl* pages : window->findChildren<TPageExControl*>())
        for (int i = 0; i < pages->GetPageCount(); ++i)
            switches << [pages, i] { pages->SetActivePage(pages->GetPage(i)); };
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            switches << [tabs, i] { tabs->setCurrentIndex(i); };
    for (QStackedWidget* stack : window->findChildren<QStackedWidget*>()) {
        if (stack->parentWidget() && stack->parentWidget()->inherits("QTabWidget"))
            continue;
        for (int i = 0; i < stack->count(); ++i)
            switches << [stack, i] { stack->setCurrentIndex(i); };
    }
    if (switches.isEmpty())
        switches << [] {};
    return switches;
}

} // namespace

class TestWindowTextsRun : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    std::unique_ptr<TempHome> home;
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<RecordingMessages> messages;
    std::unique_ptr<DialogShow> host;

    using Factory = std::function<QWidget*()>;

private slots:
    void initTestCase() {
        core.emplace();
        home = std::make_unique<TempHome>();
        clock = std::make_unique<FakeClock>(
            QDateTime(QDate(2026, 3, 15), QTime(12, 0), QTimeZone::utc()));
        messages = std::make_unique<RecordingMessages>();
        QVERIFY(OpenDatabase());
        ShowTipForm = false;
        host = std::make_unique<DialogShow>();
        setDialogHost(host.get());
        LogInMonthlyUser();
        // A session, so lists and the bill have rows with money in them.
        const QString today = DateToStr(QDate(2026, 3, 15));
        WriteSessionTimes(today, 1, "08:00:00", "10:30:00", "9000", "12.3456");
        SetDaySessionCount(today, 1);
    }
    void cleanupTestCase() {
        host.reset();
        CloseDatabase();
        messages.reset();
        clock.reset();
        home.reset();
        core.reset();
    }

    void everyTextFits_data() {
        QTest::addColumn<Factory>("make");
        QTest::newRow("account window") << Factory([] { return new TMainForm; });
        QTest::newRow("floating window") << Factory([] { return new TTaskBarWindowForm; });
        QTest::newRow("tray banner") << Factory([] { return new TPopupMenuForm; });
        QTest::newRow("login") << Factory([] { return new TLoginForm; });
        QTest::newRow("session editor") << Factory([] { return new TEditSessionForm; });
        QTest::newRow("tip") << Factory([] { return new TTipForm; });
        QTest::newRow("splash") << Factory([] { return new TSplashForm; });
        QTest::newRow("about") << Factory([] { return new TAboutForm; });
        QTest::newRow("settings") << Factory([] { return new TSettingsForm; });
        QTest::newRow("wizard") << Factory([] { return new TWizardForm; });
        QTest::newRow("user editor") << Factory([] { return new TEditUserForm; });
        QTest::newRow("time-zone editor") << Factory([] { return new TTimeZoneForm; });
        QTest::newRow("zone copy") << Factory([] { return new TTimeZoneCopyForm; });
        QTest::newRow("save preset") << Factory([] { return new TSaveTimeZoneForm; });
        QTest::newRow("load preset") << Factory([] { return new TTimeZonePresetsForm; });
        QTest::newRow("holidays") << Factory([] { return new THolidayForm; });
        QTest::newRow("alarm editor") << Factory([] { return new TAlarmForm; });
        QTest::newRow("report") << Factory([] { return new TReportForm; });
        QTest::newRow("printed list") << Factory([] { return new TSessionPrintForm; });
        QTest::newRow("bill") << Factory([] { return new TBillForm; });
    }
    void everyTextFits() {
        QFETCH(Factory, make);
        std::unique_ptr<QWidget> window(make());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QStringList problems;
        const QString shots = qEnvironmentVariable("WENDREL_SHOTS");
        const QString shotTag = QString(QTest::currentDataTag()).replace(' ', '-');
        int page = 0;
        for (const auto& show : pageSwitches(window.get())) {
            show();
            QTest::qWait(20);
            for (const QString& p : clippedTexts(window.get()))
                if (!problems.contains(p))
                    problems << p;
            if (!shots.isEmpty())
                window->grab().save(
                    QString("%1/%2-%3-%4.png")
                        .arg(shots, qEnvironmentVariable("WENDREL_SHOTS_TAG"), shotTag)
                        .arg(page, 2, 10, QChar('0')));
            ++page;
        }
        window->close();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }
};

// Outside: the cases above at each resolution, locale and font, each under
// its own X server. Three functions, so ctest runs them as three tests side
// by side.
class TestWindowTexts : public QObject {
    Q_OBJECT

    static void addLocales() {
        QTest::addColumn<QString>("locale");
        for (const char* locale : {"en_GB", "de_DE"})
            QTest::newRow(locale) << QString(locale);
    }

    // Points 0: Qt's default font. Form: "font" or "stylesheet".
    static void runAt(int dpi, int points, const QString& form) {
        QFETCH(QString, locale);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_FONT_DPI", QString::number(dpi));
        env.insert("LANG", locale + ".UTF-8");
        env.insert("LC_ALL", locale + ".UTF-8");
        QString shotsTag = QString("%1dpi-%2").arg(dpi).arg(locale);
        env.remove(PointsVariable);
        env.remove(FormVariable);
        if (points > 0) {
            env.insert(PointsVariable, QString::number(points));
            env.insert(FormVariable, form);
            shotsTag += QString("-%1pt%2").arg(points).arg(form == "stylesheet" ? "-css" : "");
        }
        env.insert("WENDREL_SHOTS_TAG", shotsTag);
        qInfo("%s", qPrintable(shotsTag));
        const ChildResult run = runThisTestAsChild(
            ChildVariable, env, QString("-screen 0 1280x1024x24 -dpi %1").arg(dpi), 240'000);
        QVERIFY2(run.passed, qPrintable(run.output));
        QVERIFY2(run.output.contains("Totals: 22 passed, 0 failed"), qPrintable(run.output));
    }

private slots:
    void defaultFont_data() { addLocales(); }
    void defaultFont() {
        if (const QString missing = missingXvfbRun(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        for (int dpi : {96, 144}) {
            runAt(dpi, 0, QString());
            if (QTest::currentTestFailed())
                return;
        }
    }
    void desktopFont_data() { addLocales(); }
    void desktopFont() {
        if (const QString missing = missingXvfbRun(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        for (int points : {10, 11, 12}) {
            runAt(96, points, "font");
            if (QTest::currentTestFailed())
                return;
        }
    }
    void styleSheetFont_data() { addLocales(); }
    void styleSheetFont() {
        if (const QString missing = missingXvfbRun(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        for (int points : {10, 11, 12}) {
            runAt(96, points, "stylesheet");
            if (QTest::currentTestFailed())
                return;
        }
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(ChildVariable)) {
        qunsetenv(ChildVariable);
        WendrelApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        if (const int points = qEnvironmentVariableIntValue(PointsVariable); points > 0) {
            if (qEnvironmentVariable(FormVariable) == "stylesheet") {
                app.setStyleSheet(QString("* { font-size: %1pt; }").arg(points));
            } else {
                QFont font = QApplication::font();
                font.setPointSize(points);
                QApplication::setFont(font);
            }
        }
        TestWindowTextsRun test;
        QTEST_SET_MAIN_SOURCE_PATH
        return runTests(&test, argc, argv);
    }
    QCoreApplication app(argc, argv);
    TestWindowTexts test;
    QTEST_SET_MAIN_SOURCE_PATH
    return runTests(&test, argc, argv);
}

#include "tst_windowtexts.moc"
