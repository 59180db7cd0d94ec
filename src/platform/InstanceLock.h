#pragma once
// Guards against a second copy running on the same database: an exclusive
// flock on wendrel.lock in the data folder, beside wendrel.db. The kernel
// releases it when the process ends, even by a crash.
//
// wendrel-regedit takes the same lock for every write to the database, and
// while it does it also holds wendrel-regedit.lock, so that a program that
// finds the lock taken can tell a short import (which it waits for) from a
// running copy (to which it gives way).

#include <QString>

class InstanceLock {
public:
    enum class State {
        Acquired,    // we hold the lock
        HeldByOther, // another copy of the program runs (or, for the tool, any holder)
        Failed,      // the lock file could not be opened or locked: see failure()
    };
    enum class Holder { Program, Tool };

    explicit InstanceLock(Holder holder = Holder::Program) : m_holder(holder) {}
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Tries to take the lock once. A program waits while the tool holds it
    // for a write; the tool waits while another tool does.
    State acquire();
    // Tries again until the lock is ours or the time is up (used by the copy
    // that a restart starts while the old one is still ending).
    State acquireWithin(int milliseconds);
    void release();
    // After Failed: the lock file and the reason, in plain words.
    QString failure() const { return m_failure; }

    static QString lockFilePath();
    // The file the tool holds beside the lock while it writes.
    static QString toolLockFilePath();
    // Whether another process holds the lock, that is, whether the program
    // runs. Read from the kernel's table of locks, since trying the lock
    // would, for that moment, keep a starting copy out. True when the table
    // cannot be read.
    static bool heldElsewhere();

private:
    State tryOnce();

    Holder m_holder;
    int m_fd = -1;
    int m_toolFd = -1;
    QString m_failure;
};
