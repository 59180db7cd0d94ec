/*
 * Opens the tip of the day, splash and about windows through their Show procedures and checks each
 * from inside a WhenModal callback, which gets every modal dialog as it opens. Every test starts
 * with a fresh CoreState and a DialogShow that is set as the dialog host and has all three dialogs
 * registered on it. Cleanup tears these down again, so settings such as TipNumber and ShowTipForm
 * start from CoreState's defaults in each test.
 */
#include "CoreState.h"
#include "ProgramWarnings.h"
#include "WhenModal.h"
#include "controls/linklabel.h"
#include "core/Dialogs.h"
#include "core/Settings.h"
#include "core/State.h"
#include "gui/DialogShow.h"
#include "monitor/About.h"
#include "monitor/Splash.h"
#include "monitor/Tip.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QString Tip1 = "If you can't see all of the online timer on the taskbar then hold the mouse "
                     "pointer over it for a second and a tooltip will pop up.";
// The label shows a single ampersand, while the stored tip in Tips[2] holds a doubled one.
const QString Tip2Shown =
    "You can save time & effort by saving your time-zone information as a preset.";
const QString Tip13 = "Wendrel can automatically 'hang-up' the phone if you haven't used the "
                      "internet after so many minutes. See the 'advanced' online settings options "
                      "on the settings window.";

} // namespace

// The tip of the day, splash and about windows, opened as the program opens
// them: through their show procedures.
class TestSmallWindows : public QObject {
    Q_OBJECT
    std::optional<CoreState> core;
    // Reset in cleanup before core, so the dialog host goes before the state it serves.
    std::unique_ptr<DialogShow> host;

    // Opens the tip window, runs the script inside it and returns the tip
    // shown when it opened.
    QString openTip(const std::function<void(TTipForm*)>& script) {
        QString first;
        bool ran = false;
        // Any modal that is not the tip form is rejected, so it cannot block ShowTipOfTheDayForm
        // from returning.
        WhenModal inside([&](QDialog* modal) {
            auto* tip = qobject_cast<TTipForm*>(modal);
            if (!tip) {
                modal->reject();
                return;
            }
            ran = true;
            first = tip->TipLabel->text();
            script(tip);
            // If the script left the window open, Close ends it, so the modal loop returns.
            if (tip->isVisible())
                tip->Button1->click();
        });
        ShowTipOfTheDayForm();
        // If ran stays false, first stays empty, so the caller's comparison against a tip fails as
        // well.
        if (!ran)
            qWarning("the tip window did not open");
        return first;
    }

private slots:
    void init() {
        core.emplace();
        host = std::make_unique<DialogShow>();
        // The host must be set before the dialogs are registered on it and before any Show
        // procedure runs.
        setDialogHost(host.get());
        registerTipDialog(*host);
        registerSplashDialog(*host);
        registerAboutDialog(*host);
    }
    void cleanup() {
        host.reset();
        // Flushes forms queued with deleteLater so they are destroyed while core still exists; the
        // isNull checks on the form pointers rely on this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        core.reset();
    }

    // Tip 1 after start-up; Next Tip runs through all thirteen and round to
    // tip 1; the next opening goes on where the last one stopped.
    void tipsRotateAcrossOpenings() {
        QStringList seen;
        const QString first = openTip([&](TTipForm* tip) {
            QCOMPARE(tip->windowTitle(), QString("Tip of the day"));
            QCOMPARE(tip->size(), QSize(411, 228));
            QCOMPARE(tip->Label1->text(), QString("Did you know..."));
            QVERIFY(tip->ShowTipCheck->isChecked());
            QCOMPARE(tip->ShowTipCheck->text(), QString("Show tips on start-up"));
            QCOMPARE(tip->Button2->text(), QString("&Next Tip"));
            QCOMPARE(tip->Button1->text(), QString("&Close"));
            QVERIFY(tip->Button1->isDefault());
            // The window opens on tip 1, so thirteen Next Tip clicks show tips 2 through 13
            // (indexes 0 to 11) and then wrap to tip 1 at index 12.
            for (int i = 0; i < 13; ++i) {
                tip->Button2->click();
                seen << tip->TipLabel->text();
            }
        });
        QCOMPARE(first, Tip1);
        QCOMPARE(TipCount, 13);
        QCOMPARE(Tips[2], QString("You can save time && effort by saving your time-zone "
                                  "information as a preset."));
        QCOMPARE(seen.value(0), Tip2Shown);
        QCOMPARE(seen.value(11), Tip13);
        QCOMPARE(seen.value(12), Tip1);
        // The procedure has closed the form and cleared its pointer by the time it returns.
        QVERIFY(TipForm.isNull());

        // The last opening stopped on tip 1, so this one moves on to tip 2 and leaves TipNumber at
        // 2.
        QCOMPARE(openTip([](TTipForm*) {}), Tip2Shown);
        QCOMPARE(TipNumber, 2);
    }

    // Close (and Esc, which is Close) stores the check box in ShowTipForm.
    void closeStoresTheCheckBox_data() {
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("byEscape");
        // before is the stored ShowTipForm when the window opens, and ticked is what the user sets
        // the box to.
        QTest::newRow("untick, Close") << true << false << false;
        QTest::newRow("untick, Esc") << true << false << true;
        QTest::newRow("tick again, Close") << false << true << false;
    }
    void closeStoresTheCheckBox() {
        QFETCH(bool, before);
        QFETCH(bool, ticked);
        QFETCH(bool, byEscape);
        ShowTipForm = before;
        bool shownAsStored = false;
        openTip([&](TTipForm* tip) {
            // The box must open showing the stored setting, before the script changes it.
            shownAsStored = tip->ShowTipCheck->isChecked() == before;
            tip->ShowTipCheck->setChecked(ticked);
            if (byEscape)
                QTest::keyClick(tip, Qt::Key_Escape);
        });
        QVERIFY(shownAsStored);
        QCOMPARE(ShowTipForm, ticked);
    }

    // The splash shows the version and closes itself after two seconds.
    void splashClosesItself() {
        QString version;
        QSize picture;
        bool visible = false;
        WhenModal inside([&](QDialog* modal) {
            auto* splash = qobject_cast<TSplashForm*>(modal);
            if (!splash)
                return;
            visible = splash->isVisible();
            version = splash->VersionLabel->text();
            picture = splash->Image1->pixmap().size();
            // A splash that never closes would hang the test.
            QTimer::singleShot(6000, splash, &QDialog::reject);
        });
        QElapsedTimer shown;
        shown.start();
        // Blocks in the splash's modal loop until its own timer closes it, or the 6000 ms fallback
        // rejects it.
        ShowSplashForm();
        const qint64 elapsed = shown.elapsed();
        QVERIFY(visible);
        QCOMPARE(version, QString("Version 2.10"));
        QCOMPARE(picture, QSize(373, 197));
        // The splash timer runs for 2000 ms, so the check allows 100 ms of slack below that. The
        // 5000 ms ceiling lies below the 6000 ms fallback, so a splash that only closed through
        // the fallback fails here.
        QVERIFY2(elapsed >= 1900 && elapsed < 5000, qPrintable(QString::number(elapsed)));
        QVERIFY(SplashForm.isNull());
    }

    void splashIsBorderlessAndWaitsForItsTimer() {
        // Built directly rather than through ShowSplashForm, so the constructor alone must leave
        // Timer1 stopped.
        TSplashForm splash;
        QCOMPARE(splash.size(), QSize(376, 199));
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(splash.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(splash.Timer1->interval(), 2000);
        QVERIFY(!splash.Timer1->isActive());
        splash.show();
        splash.Timer1->start();
        // Calls the timer handler directly instead of waiting two seconds. The handler must both
        // stop the timer and hide the window.
        splash.Timer1Timer();
        QVERIFY(!splash.Timer1->isActive());
        QVERIFY(!splash.isVisible());
    }

    void aboutWindow() {
        QStringList opened;
        // Link clicks are recorded instead of opened. The opener is restored to nullptr after the
        // window closes.
        TLinkLabel::SetUrlOpener([&](const QString& url) { opened << url; });
        bool checked = false;
        WhenModal inside([&](QDialog* modal) {
            auto* about = qobject_cast<TAboutForm*>(modal);
            if (!about) {
                modal->reject();
                return;
            }
            // Closed however the checks below end.
            QTimer::singleShot(0, about, &QDialog::reject);
            QCOMPARE(about->windowTitle(), QString("About Wendrel"));
            QCOMPARE(about->size(), QSize(564, 259));
            QVERIFY(!(about->windowFlags() & Qt::WindowCloseButtonHint));
            QCOMPARE(about->VersionLabel->text(), QString("Version 2.10"));
            QCOMPARE(about->BackGroundImage->pixmap().size(), QSize(713, 518));
            QCOMPARE(about->Image1->pixmap().size(), QSize(373, 197));
            QCOMPARE(about->OKButton->text(), QString("&OK"));
            // Each link label hands its URL to the opener, so the order of the clicks sets the
            // order of opened.
            QTest::mouseClick(about->LinkLabel1, Qt::LeftButton);
            QTest::mouseClick(about->LinkLabel2, Qt::LeftButton);
            checked = true;
            // OK closes the window normally. The queued reject has the form as its context object,
            // so it is dropped once the form is destroyed.
            about->OKButton->click();
        });
        ShowAboutForm();
        TLinkLabel::SetUrlOpener(nullptr);
        QVERIFY(checked);
        QVERIFY(AboutForm.isNull());
        // The web link comes first, then the mail link, matching the click order.
        QCOMPARE(opened,
                 QStringList({"http://www.ostrafel.example", "mailto:wendrel@ostrafel.example"}));
    }
};

WENDREL_TEST_MAIN(TestSmallWindows)
#include "tst_smallwindows.moc"
