#pragma once
// For tests that link Qt Widgets: scripting a modal dialog from inside its
// exec().

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <functional>

// Runs the script once the next modal dialog is up (inside its exec()).
// The timer dies with the test, so a dialog that never opens leaves nothing
// behind to fire later.
//
// A modal dialog must never wait for ctest's timeout: when a check fails
// inside the script, the dialog is closed as soon as the script returns, and
// while this lives any modal dialog that nothing answers within
// `unansweredMs` (one the script left open, or one nobody expected) fails
// the test and is closed.
class WhenModal {
public:
    explicit WhenModal(std::function<void(QDialog*)> script, int unansweredMs = 5000)
        : m_script(std::move(script)), m_unansweredMs(unansweredMs) {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(0);
    }

private:
    static QDialog* activeModal() {
        return qobject_cast<QDialog*>(QApplication::activeModalWidget());
    }

    static void close(QDialog* modal) {
        modal->done(QDialog::Rejected);
        modal->hide();
    }

    void poll() {
        QDialog* modal = activeModal();
        if (!m_ran && modal) {
            // Once only: the dialog may be freed once closed, and a later
            // one is another script's.
            m_ran = true;
            running().append(modal);
            // Keeps watching for dialogs the script opens.
            m_timer.start(50);
            const QPointer<QDialog> scripted(modal); // the script may free it
            m_script(modal);
            running().removeOne(modal);
            // A failed check returned from the script early.
            if (scripted && scripted->isVisible() && QTest::currentTestFailed())
                close(scripted);
            modal = activeModal();
        }
        watch(modal);
        // Quick while waiting for the dialog, then a watch that costs nothing.
        m_timer.start(m_ran ? 50 : 0);
    }

    // The dialogs whose scripts are running, this helper's or another's.
    static QList<QDialog*>& running() {
        static QList<QDialog*> dialogs;
        return dialogs;
    }

    // A dialog a script is working in may wait for anything; any other one
    // is answered at once by its own script, or not at all.
    void watch(QDialog* modal) {
        if (!modal || running().contains(modal)) {
            m_waiting = nullptr;
            return;
        }
        if (modal != m_waiting) {
            m_waiting = modal;
            m_since.start();
            return;
        }
        if (m_since.elapsed() < m_unansweredMs)
            return;
        m_waiting = nullptr;
        const QByteArray what = "A modal dialog (" + QByteArray(modal->metaObject()->className()) +
                                " \"" + modal->windowTitle().toUtf8() +
                                "\") was left open with nothing to answer it";
        QTest::qFail(what.constData(), __FILE__, __LINE__);
        close(modal);
    }

    std::function<void(QDialog*)> m_script;
    int m_unansweredMs;
    QTimer m_timer;
    bool m_ran = false;
    QPointer<QDialog> m_waiting;
    QElapsedTimer m_since;
};
