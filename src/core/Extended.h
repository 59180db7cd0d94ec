#pragma once
// Small routines many parts share: conversions that never fail, the weekday
// numbering of the whole system, starting a file, and the record of where
// the program is, for the internal-error message.

#include <QDate>
#include <QString>

// The unit and procedure most recently entered; both start as "Unknown".
extern const char* CurrentUnitName;
extern const char* CurrentProcedureName;

// Records where the program is: two pointer stores, cheap enough for every
// tick.
#define TRACK(unit, procedure)                                                                     \
    do {                                                                                           \
        CurrentUnitName = unit;                                                                    \
        CurrentProcedureName = procedure;                                                          \
    } while (0)

// 1-based position of the first (FromEnd false) or last occurrence of Ch in S;
// 0 when it does not occur.
int CharPosition(QChar Ch, const QString& S, bool FromEnd);
// The first N characters of S (all of S when shorter; empty for N <= 0).
QString LeftString(const QString& S, int N);
// 1 = Monday .. 7 = Sunday.
int DayOfWeekMondayFirst(const QDate& Date);
// Minutes as "hh:mm", each part at least two digits ("24:00", "100:00");
// negative minutes carry one sign in front ("-01:15").
QString DecodeHoursMinutesString(int Minutes);

// Show commands of ShellExecuteOpen.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;

// Starts FileName with the parameters (split as a command line, quotes
// honoured) in Directory, and returns at once; failures are not reported.
// A file that is no program is opened as a document.
void ShellExecuteOpen(const QString& FileName, const QString& Parameters, const QString& Directory,
                      int ShowCmd);

// The text of the internal-error box for an error that nothing caught.
QString InternalErrorText(const QString& senderClassName, const QString& errorMessage);
