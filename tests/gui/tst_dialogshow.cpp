#include "ProgramWarnings.h"
#include "WhenModal.h"
#include "core/Dialogs.h"
#include "gui/DialogShow.h"
#include "reports/Bill.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>

namespace {

void releaseDeferred() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestDialogShow : public QObject {
    Q_OBJECT
    std::unique_ptr<DialogShow> host;

private slots:
    void init() {
        host = std::make_unique<DialogShow>();
        setDialogHost(host.get());
    }
    void cleanup() {
        host.reset();
        QVERIFY(!Dialogs());
        releaseDeferred();
    }

    // An open dialog asked for again comes to the front; it is created once,
    // and once closed its variable is empty and the dialog released.
    void modalDialogIsCreatedOnceAndReleased() {
        int created = 0;
        host->registerDialog(DialogId::Settings, [&] {
            auto* dialog = new QDialog;
            // A second one would block the test: let it close itself.
            if (++created > 1)
                QTimer::singleShot(0, dialog, &QDialog::reject);
            return dialog;
        });
        QPointer<QDialog> shown;
        bool sameWhileOpen = false, countedWhileOpen = false, stillShown = false;
        WhenModal script([&](QDialog* modal) {
            shown = modal;
            countedWhileOpen = !NoDialogOpen();
            ShowSettingsForm();
            sameWhileOpen = SettingsForm == modal && created == 1;
            stillShown = modal->isVisible() && QApplication::activeModalWidget() == modal;
            modal->accept();
        });
        ShowSettingsForm();

        QVERIFY(shown);
        QVERIFY(countedWhileOpen);
        QVERIFY(sameWhileOpen);
        QVERIFY(stillShown);
        QVERIFY(SettingsForm.isNull());
        QVERIFY(NoDialogOpen());
        releaseDeferred();
        QVERIFY(shown.isNull());
    }

    // Dialogs whose windows are not built yet open nothing.
    void dialogWithoutCreatorOpensNothing() {
        ShowReportForm();
        QVERIFY(ReportForm.isNull());
        QVERIFY(NoDialogOpen());
    }

    // The splash is shown modally and closes itself by its own timer, which
    // the show procedure switches on.
    void splashTimerIsSwitchedOn() {
        bool closedByTimer = false;
        host->registerDialog(DialogId::Splash, [&] {
            auto* splash = new QDialog;
            auto* timer = new QTimer(splash);
            timer->setObjectName("Timer1");
            timer->setInterval(10);
            QObject::connect(timer, &QTimer::timeout, splash, [splash, timer, &closedByTimer] {
                timer->stop();
                closedByTimer = true;
                splash->close();
            });
            return splash;
        });
        // A splash whose timer stayed off would hang the test: close it late.
        WhenModal rescue([](QDialog* modal) { QTimer::singleShot(2000, modal, &QDialog::reject); });
        ShowSplashForm();
        QVERIFY(closedByTimer);
        QVERIFY(SplashForm.isNull());
    }

    // The account window is modeless, created once, kept between showings
    // and created afresh only after it has freed itself.
    void accountWindowIsModelessAndKept() {
        int created = 0;
        host->registerMainForm([&] {
            ++created;
            return new QWidget;
        });
        ShowMainForm();
        QVERIFY(MainForm);
        QVERIFY(MainForm->isVisible());
        QPointer<QWidget> first = MainForm;
        first->hide();
        ShowMainForm();
        QCOMPARE(created, 1);
        QCOMPARE(MainForm.data(), first.data());
        QVERIFY(first->isVisible());
        QVERIFY(NoDialogOpen());

        delete first.data(); // its close handler frees it
        QVERIFY(MainForm.isNull());
        ShowMainForm();
        QCOMPARE(created, 2);
        delete MainForm.data();
    }

    // Every counted variable, while set, makes NoDialogOpen false; the login
    // dialog, the splash and the account window do not count.
    void noDialogOpenCountsItsVariables() {
        struct Variable {
            const char* name;
            QPointer<QDialog>* form;
            bool counts;
        };
        const Variable variables[] = {
            {"EditSessionForm", &EditSessionForm, true},
            {"TimeZonePresetsForm", &TimeZonePresetsForm, true},
            {"TimeZoneCopyForm", &TimeZoneCopyForm, true},
            {"TimeZoneForm", &TimeZoneForm, true},
            {"SettingsForm", &SettingsForm, true},
            {"HolidayForm", &HolidayForm, true},
            {"AlarmForm", &AlarmForm, true},
            {"EditUserForm", &EditUserForm, true},
            {"TipForm", &TipForm, true},
            {"WizardForm", &WizardForm, true},
            {"SessionPrintForm", &SessionPrintForm, true},
            {"SaveTimeZoneForm", &SaveTimeZoneForm, true},
            {"ReportForm", &ReportForm, true},
            {"AboutForm", &AboutForm, true},
            {"LoginForm", &LoginForm, false},
            {"SplashForm", &SplashForm, false},
        };
        QVERIFY(NoDialogOpen());
        for (const Variable& v : variables) {
            QDialog dialog;
            *v.form = &dialog;
            if (NoDialogOpen() == v.counts)
                QFAIL(qPrintable(QStringLiteral("%1 counted wrongly").arg(v.name)));
            *v.form = nullptr;
        }
        QWidget account;
        MainForm = &account;
        QVERIFY(NoDialogOpen());
        MainForm = nullptr;
    }

    // The bill window counts while it is visible.
    void visibleBillCounts() {
        {
            TBillForm bill;
            QVERIFY(NoDialogOpen());
            bill.show();
            QVERIFY(!NoDialogOpen());
            bill.hide();
            QVERIFY(NoDialogOpen());
        }
        BillForm = nullptr;
    }
};

WENDREL_TEST_MAIN(TestDialogShow)
#include "tst_dialogshow.moc"
