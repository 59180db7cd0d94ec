#pragma once
// The program's log categories, one per layer. Warnings are on and debug and
// info off unless QT_LOGGING_RULES says otherwise. What is logged: every
// error box the user sees, and every error caught and dropped.

#include <QLoggingCategory>

// The registry store: refused writes, transactions SQLite ended itself.
Q_DECLARE_LOGGING_CATEGORY(lcStore)
// The session records: failing ticks, records and tariffs that cannot be read.
Q_DECLARE_LOGGING_CATEGORY(lcSession)
// The dial-up line and its watching.
Q_DECLARE_LOGGING_CATEGORY(lcLine)
// The clock's correction from a time server.
Q_DECLARE_LOGGING_CATEGORY(lcClock)
// The windows and the message layer.
Q_DECLARE_LOGGING_CATEGORY(lcWindows)
