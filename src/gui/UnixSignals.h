#pragma once
// Turns the process signals that end a desktop program into Qt signals on
// the GUI thread: SIGTERM and SIGINT ask the program to close, SIGHUP says
// the desktop session is ending.

#include <QObject>

class QSocketNotifier;

class UnixSignals : public QObject {
    Q_OBJECT
public:
    explicit UnixSignals(QObject* parent = nullptr);
    ~UnixSignals() override;

signals:
    void closeRequested();
    void endSessionRequested();

private:
    void readSignal();
    QSocketNotifier* m_notifier = nullptr;
};
