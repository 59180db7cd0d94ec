/*
 * Reads, corrects and removes the sessions recorded for one user's day, and builds the text export
 * of a span of days. A day is a key holding a session count and, for each session number, named
 * values for start, end, time online and cost. The count decides which numbers are live. Both
 * changes check the number against the count, then make all their writes inside one
 * StoreTransaction that is committed only after the last write, so an exception thrown midway
 * skips the commit.
 */
#include "SessionRecords.h"

#include "Extended.h"
#include "Registry.h"
#include "State.h"
#include "StoredNames.h"
#include "Totals.h"
#include "platform/Locale.h"

#include <limits>

namespace {

// The values a removal deletes and moves, in the order it moves them.
constexpr int MovedFields[] = {sfCost, sfEndDate, sfEndTime, sfStartTime, sfTimeOnline};

} // namespace

int RecordedSessionCount(int UserNumber, const QString& DateText) {
    return ReadSessionCount(SessionDayKey(UserNumber, DateText));
}

SessionRecord ReadSessionRecord(int UserNumber, const QString& DateText, int Session) {
    QString online, cost;
    SessionRecord record;
    record.Session = Session;
    GetFromDataFile(UserNumber, DateText, Session, online, sfTimeOnline);
    GetFromDataFile(UserNumber, DateText, Session, record.StartTime, sfStartTime);
    GetFromDataFile(UserNumber, DateText, Session, record.EndTime, sfEndTime);
    GetFromDataFile(UserNumber, DateText, Session, cost, sfCost);
    bool isNumber = false;
    // Trimmed first, so padded text such as " 90 " reads as 90. Text that is no whole number, such
    // as "1:30", sets isNumber to false and the seconds to 0.
    record.Seconds = online.trimmed().toInt(&isNumber);
    if (!isNumber)
        record.Seconds = 0;
    record.Cost = StoredCost(cost);
    return record;
}

bool CorrectSessionRecord(int UserNumber, const QString& DateText, const SessionRecord& Record,
                          bool WithTimeOnline) {
    const int session = Record.Session;
    // The count is read only for a session number of 1 or more. Session 0, or session 3 on a day
    // of 2, returns false before any transaction is opened, so nothing is written.
    const int count = session >= 1 ? RecordedSessionCount(UserNumber, DateText) : 0;
    if (session < 1 || session > count)
        return false;
    StoreTransaction transaction;
    WriteToDataFile(UserNumber, DateText, session, Record.StartTime, sfStartTime);
    WriteToDataFile(UserNumber, DateText, session, Record.EndTime, sfEndTime);
    if (WithTimeOnline)
        WriteToDataFile(UserNumber, DateText, session, QString::number(Record.Seconds),
                        sfTimeOnline);
    WriteToDataFile(UserNumber, DateText, session, FloatToStr(Record.Cost), sfCost);
    // Reached only when every write above has returned; an exception leaves the transaction
    // uncommitted.
    transaction.commit();
    return true;
}

bool RemoveSessionRecord(int UserNumber, const QString& DateText, int Session) {
    const QString key = SessionDayKey(UserNumber, DateText);
    StoreTransaction transaction;
    // Bounded by the records the day holds: a damaged count walks no further.
    const int count = ReadSessionCount(key);
    if (Session < 1 || Session > count)
        return false;
    // The last session's values stay beyond the count, where the day's next
    // session writes over them.
    if (Session < count) {
        // The removed session's values are deleted first, so the first rename finds its target
        // name free. Example: with a count of 4, removing Session 2 deletes session 2's values,
        // renames 3 to 2 and 4 to 3, then stores a count of 3.
        for (const int field : MovedFields)
            DeleteRegValue(key, SessionValueName(Session, field));
        for (int j = Session; j < count; ++j) {
            for (const int field : MovedFields)
                RenameRegValue(key, SessionValueName(j + 1, field), SessionValueName(j, field));
        }
    }
    // When Session is the last one, nothing moves and only the count drops.
    WriteRegInteger(StoredName::NumberOfSessions, key, count - 1);
    transaction.commit();
    return true;
}

QByteArray SessionInfoExportText(const QString& PeriodText, const QDate& Start, const QDate& End) {
    const QList<SessionDay> days = ReadSessionDays(Start, End);
    const QString gap(8, QLatin1Char(' '));
    QStringList sessionLines;
    qint64 sessions = 0, seconds = 0;
    double total = 0;
    for (const SessionDay& day : days) {
        for (const SessionRecord& session : day.Sessions) {
            ++sessions;
            seconds += session.Seconds;
            // total runs over every exported session, so the last column of each row is the sum up
            // to that row.
            total += session.Cost;
            sessionLines << day.DateText + gap + session.StartTime + gap + session.EndTime + gap +
                                OnlineIntegerToString(session.Seconds) + gap +
                                FormatCurrency(session.Cost) + gap + FormatCurrency(total);
        }
    }
    // The totals of what is exported, whichever period that is.
    QStringList lines;
    // Seconds are summed as a 64-bit value so that many sessions cannot overflow, and the sum is
    // capped at the largest int before it is turned into text.
    lines << QStringLiteral("Wendrel Session Information for User : ") + LoginName << QString()
          << QStringLiteral("Account Period : ") + PeriodText << QString()
          << QStringLiteral("Number of connections : ") + QString::number(sessions)
          << QStringLiteral("Total Time Online : ") +
                 OnlineIntegerToString(int(qMin<qint64>(seconds, std::numeric_limits<int>::max())))
          << QStringLiteral("Total Cost : ") + FloatToStr(total) << QString() << QString()
          << QStringLiteral("Date            Start Time      End Time      Time Online       Cost"
                            "       List Total")
          << QString(85, QLatin1Char('-'));
    lines << sessionLines;
    QByteArray text;
    for (const QString& line : lines)
        text += line.toUtf8() + "\r\n";
    return text;
}
