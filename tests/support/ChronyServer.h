#pragma once
// A real time server for the tests: chronyd on a free loopback port,
// serving this machine's clock and never setting it (-x).

#include "platform/TimeClient.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class ChronyServer {
public:
    static const QString Program;

    // Why no chronyd can run here (not installed, or not root); empty when
    // it can. For QSKIP.
    static QString unavailable();

    ChronyServer();
    // Stops it, however the test ends.
    ~ChronyServer();
    ChronyServer(const ChronyServer&) = delete;
    ChronyServer& operator=(const ChronyServer&) = delete;

    // Writes its configuration into a folder of its own and starts it;
    // false with errorString() when that fails.
    bool start();
    // Asks it for the time until it answers, it ends or the time is up; the
    // last answer.
    TimeResult waitUntilServing(int timeoutMs = 10000);

    quint16 port() const { return m_port; }
    QString errorString() const { return m_error; }
    // What it has said so far (stdout and stderr).
    QString output();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};
