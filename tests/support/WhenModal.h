#pragma once
// For tests that link Qt Widgets: scripting a modal dialog from inside its
// exec().

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

// Runs the script once the next modal dialog is up (inside its exec()).
// The timer dies with the test, so a dialog that never opens leaves nothing
// behind to fire later.
class WhenModal {
public:
    explicit WhenModal(std::function<void(QDialog*)> script) {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this, script] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!modal) {
                m_timer.start(0);
                return;
            }
            script(modal);
        });
        m_timer.start(0);
    }

private:
    QTimer m_timer;
};
