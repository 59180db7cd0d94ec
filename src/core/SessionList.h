#pragma once
// The account window's session list: its rows as figures, made from the
// days read, and each cell's text, made only when the cell is shown.

#include "Totals.h"
#include "Views.h"

#include <QDate>
#include <QList>
#include <QString>

// SessionInfoListView's columns, in order.
enum SessionListColumn {
    slDay,
    slDate,
    slStartTime,
    slEndTime,
    slTimeOnline,
    slSessionCost,
    slDailyTotal,
    slListTotal,
    SessionListColumnCount
};

// The rows of Days, day by day, each day followed by a separator row when
// SeparateDays. Their strings are moved out of Days.
SessionsPageView::SessionList MakeSessionList(QList<SessionDay>&& Days, bool SeparateDays);

// The list of the logged-in user's sessions from Start up to, not
// including, End, as MakeSessionList makes it of ReadSessionDays' days,
// read at once when that is sooner. Sets SessionCount to the sessions of
// the last day, as the read does.
SessionsPageView::SessionList ReadSessionList(const QDate& Start, const QDate& End,
                                              bool SeparateDays);

// The text of one cell of the list: the day's name on a day's first row,
// its daily total on its last, nothing on a separator row.
QString SessionListText(const SessionsPageView::SessionList& List, qsizetype Row, int Column);
// A stored time's text, as stored.
QString StoredTimeText(const SessionsPageView::StoredTime& Time);

// The logged-in user's sessions from Start up to, not including, End, as
// ReadSessionDays gives them, read from every day the user has in one pass
// of the store rather than day by day, when the days are many. False, with
// Days untouched, when they are better walked (a span of a year or so, a
// date text that names no key of its own) or could not be read whole (a
// write by another program meanwhile, a failed read). Sets SessionCount to
// the sessions of the last day, as the walk does.
bool ReadSessionDaysAtOnce(const QDate& Start, const QDate& End, QList<SessionDay>& Days);
