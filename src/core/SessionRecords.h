#pragma once
// Changes to recorded sessions from the account window: removing one, and
// the text export of a period's sessions.

#include <QByteArray>
#include <QDate>
#include <QString>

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
