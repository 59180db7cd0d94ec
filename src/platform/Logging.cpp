/*
 * Defines the five log categories declared in the header; each shows warnings and above by
 * default.
 */
#include "Logging.h"

Q_LOGGING_CATEGORY(lcStore, "wendrel.store", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSession, "wendrel.session", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLine, "wendrel.line", QtWarningMsg)
Q_LOGGING_CATEGORY(lcClock, "wendrel.clock", QtWarningMsg)
Q_LOGGING_CATEGORY(lcWindows, "wendrel.windows", QtWarningMsg)
