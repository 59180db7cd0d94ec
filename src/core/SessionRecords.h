#pragma once
// Changes to recorded sessions from the account window: reading and
// correcting one, removing one, and the text export of a period's sessions.

#include "Totals.h"

#include <QByteArray>
#include <QDate>
#include <QString>

// The number of sessions recorded on the day DateText of user UserNumber:
// its count bounded by the records the day holds (ReadSessionCount).
int RecordedSessionCount(int UserNumber, const QString& DateText);

// Session Session of the day DateText of user UserNumber as stored, whether
// or not the day counts it: missing texts are empty, a time online that is
// no whole number is 0, a cost as StoredCost reads it.
SessionRecord ReadSessionRecord(int UserNumber, const QString& DateText, int Session);

// Writes Record's start time, end time and cost (its float text) over
// session Record.Session of the day DateText of user UserNumber, and its
// time online (Seconds) when WithTimeOnline, else the stored one stays. The
// whole correction or nothing: a write the store refuses throws
// RegistryError and leaves the record as it was. False, with nothing
// written, when the day has no such session.
bool CorrectSessionRecord(int UserNumber, const QString& DateText, const SessionRecord& Record,
                          bool WithTimeOnline);

// Removes session Session of the day DateText of user UserNumber: its values
// go, every later session of the day moves down by one number and the day's
// count becomes one less. One transaction, so a crash leaves the day as it
// was or as it will be, never with a gap or a session twice. False, with
// nothing changed, when the day has no such session.
bool RemoveSessionRecord(int UserNumber, const QString& DateText, int Session);

// The text export of the logged-in user's sessions from Start up to, not
// including, End, headed by PeriodText (the chosen period's item text) and
// the totals of the sessions exported. Lines end with CR LF.
QByteArray SessionInfoExportText(const QString& PeriodText, const QDate& Start, const QDate& End);
