#pragma once
// Running this test executable again inside a private network namespace,
// and the tun device that stands in for a ppp link in there (the test
// kernel has no ppp).

#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A tool on PATH, or in the sbin folders a non-root PATH often lacks.
QString findTool(const QString& name);

// Runs iproute2's ip; whether it succeeded.
bool runIp(const QStringList& arguments);

// Why this test cannot build a network namespace with a tun device in it
// (root, iproute2's ip, /dev/net/tun); empty when it can. For QSKIP.
QString namespaceUnavailable();

// A fresh network namespace named Prefix-<pid>-<random>, deleted again
// whatever happens.
class NetworkNamespace {
public:
    explicit NetworkNamespace(const QString& prefix);
    ~NetworkNamespace();
    NetworkNamespace(const NetworkNamespace&) = delete;
    NetworkNamespace& operator=(const NetworkNamespace&) = delete;

    bool added() const { return m_added; }
    QString error() const { return m_error; } // ip's complaint when not added
    QString name() const { return m_name; }

private:
    QString m_ip;
    QString m_name;
    bool m_added = false;
    QString m_error;
};

// How the copy inside the namespace is run.
struct NamespaceChild {
    NamespaceChild(const char* variable, const QString& value) : variable(variable), value(value) {}

    // Set in the copy's environment: the mode the copy recognises itself by.
    const char* variable;
    QString value;
    // What this executable is run under inside the namespace (e.g. an X
    // server's wrapper); empty: run directly.
    QStringList wrapper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    int timeoutMs = 30000;
};

struct NamespaceChildResult {
    bool started = false;
    bool finished = false;  // started but not finished: timed out, and killed
    bool succeeded = false; // finished normally with exit code 0
    int exitCode = -1;
    QString output; // stdout
    QString errors; // stderr
    // The output's "key=value" lines.
    QMap<QString, QString> values() const;
};

// Runs this executable again inside the namespace and waits for it. The
// copy gets a process group of its own, so on a time-out everything it
// started goes with it.
NamespaceChildResult runInNamespace(const NetworkNamespace& ns, const NamespaceChild& child);

// A tun device in this process's network namespace, a point-to-point link
// as pppd makes. It exists while it is open; closing it removes it.
class TunLine {
public:
    explicit TunLine(const QString& name = QStringLiteral("ppp0"));
    ~TunLine();
    TunLine(const TunLine&) = delete;
    TunLine& operator=(const TunLine&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    QString error() const { return m_error; } // why it could not be created
    QString name() const { return m_name; }

    // ip addr add Local/32 peer Peer dev Name
    bool setAddresses(const QString& local, const QString& peer);
    // ip link set Name up
    bool setUp();
    void close();

private:
    QString m_name;
    int m_fd = -1;
    QString m_error;
};
