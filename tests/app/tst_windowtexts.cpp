// Every fixed text of every window fits where it is shown: at 96 and 144 dpi,
// in an English and a German locale, with the desktop's own font. Each case
// runs in a child under its own X server, since the font resolution is the
// display's. With WENDREL_SHOTS set, each window is also saved there as a
// picture, to be looked at.

#include "ChildRun.h"
#include "CoreState.h"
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
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyleOptionComboBox>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const char* const ChildVariable = "WENDREL_WINDOWTEXTS_CHILD";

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
            if (text.isEmpty() || label->wordWrap() || !label->pixmap().isNull())
                continue;
            const int need = textWidth(fm, text) + 2 * label->margin() +
                             (label->indent() > 0 ? label->indent() : 0);
            const int have = label->contentsRect().width();
            if (need > have)
                report(w, text, need, have);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->text().isEmpty() || qobject_cast<QToolButton*>(w))
                continue;
            QString text = button->text();
            text.remove('&');
            int need = 0;
            if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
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
                QStyleOptionHeader option;
                option.initFrom(header);
                option.text = text;
                option.section = s;
                const int need =
                    header->style()
                        ->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header)
                        .width();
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
            !parent->inherits("QStatusBar") && !parent->inherits("QMenuBar") &&
            !parent->inherits("QTabBar"))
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
        }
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
        const QString tag = QString(QTest::currentDataTag()).replace(' ', '-');
        int page = 0;
        for (const auto& show : pageSwitches(window.get())) {
            show();
            QTest::qWait(20);
            for (const QString& p : clippedTexts(window.get()))
                if (!problems.contains(p))
                    problems << p;
            if (!shots.isEmpty())
                window->grab().save(QString("%1/%2-%3-%4.png")
                                        .arg(shots, qEnvironmentVariable("WENDREL_SHOTS_TAG"), tag)
                                        .arg(page, 2, 10, QChar('0')));
            ++page;
        }
        window->close();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }
};

// Outside: the cases above at each resolution and locale, each under its own
// X server.
class TestWindowTexts : public QObject {
    Q_OBJECT
private slots:
    void fitsAtEachResolutionAndLocale_data() {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QString>("locale");
        for (int dpi : {96, 144})
            for (const char* locale : {"en_GB.UTF-8", "de_DE.UTF-8"})
                QTest::addRow("%d dpi %s", dpi, locale) << dpi << QString(locale);
    }
    void fitsAtEachResolutionAndLocale() {
        QFETCH(int, dpi);
        QFETCH(QString, locale);
        if (const QString missing = missingXvfbRun(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_FONT_DPI", QString::number(dpi));
        env.insert("LANG", locale);
        env.insert("LC_ALL", locale);
        env.insert("WENDREL_SHOTS_TAG", QString("%1dpi-%2").arg(dpi).arg(locale.left(5)));
        const ChildResult run = runThisTestAsChild(
            ChildVariable, env, QString("-screen 0 1280x1024x24 -dpi %1").arg(dpi), 240'000);
        QVERIFY2(run.passed, qPrintable(run.output));
        QVERIFY2(run.output.contains("Totals: 22 passed, 0 failed"), qPrintable(run.output));
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(ChildVariable)) {
        qunsetenv(ChildVariable);
        WendrelApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        TestWindowTextsRun test;
        QTEST_SET_MAIN_SOURCE_PATH
        return QTest::qExec(&test, argc, argv);
    }
    QCoreApplication app(argc, argv);
    TestWindowTexts test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowtexts.moc"
