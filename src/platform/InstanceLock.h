#pragma once
// Guards against a second copy running on the same database: an exclusive
// flock on wendrel.lock in the data folder, beside wendrel.db. The kernel
// releases it when the process ends, even by a crash.

#include <QString>

class InstanceLock {
public:
    enum class State {
        Acquired,    // we hold the lock
        HeldByOther, // another copy runs
        Unguarded,   // no lock file could be opened: run without the guard
    };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Tries to take the lock once.
    State acquire();
    // Tries again until the lock is ours or the time is up (used by the copy
    // that a restart starts while the old one is still ending).
    State acquireWithin(int milliseconds);
    void release();

    static QString lockFilePath();
    // Whether another process holds the lock, that is, whether the program
    // runs. Read from the kernel's table of locks, since trying the lock
    // would, for that moment, keep a starting copy out. True when the table
    // cannot be read.
    static bool heldElsewhere();

private:
    int m_fd = -1;
};
