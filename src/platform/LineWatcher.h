#pragma once
// Tells when the kernel's dial-up line may have changed, so that nobody has
// to poll it while nothing happens: network interfaces appearing, changing
// or going (a route netlink socket), and pid files written, moved or removed
// in the run folders and their "pppd" subfolders (inotify), where pppd says
// it is dialling before any interface exists.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QSocketNotifier;

class LineWatcher final : public QObject {
    Q_OBJECT
public:
    explicit LineWatcher(const QStringList& runDirs, QObject* parent = nullptr);
    ~LineWatcher() override;
    LineWatcher(const LineWatcher&) = delete;
    LineWatcher& operator=(const LineWatcher&) = delete;

    // Both kinds of change reach us. False (not Linux, no netlink or inotify
    // to be had): the line has to be polled.
    bool isActive() const { return m_netlink >= 0 && m_inotify >= 0; }

signals:
    // Something the line is read from changed; changes that arrive together
    // give one signal.
    void changed();

private:
    void readNetlink();
    void readInotify();
    void watchFolder(const QString& folder);

    int m_netlink = -1;
    int m_inotify = -1;
    QSocketNotifier* m_netlinkNotifier = nullptr;
    QSocketNotifier* m_inotifyNotifier = nullptr;
    QHash<int, QString> m_folders; // inotify watch -> folder
};
