#pragma once
// The locale unit: the short date text that names a day's session records,
// money in the currency format ("%m"), float text for stored money, and the
// two-digit-year window. The formats are read from the system locale once,
// when the database is created, and kept in the store under
// HKEY_CURRENT_USER "Control Panel\International" with the value names the
// desktop uses there, so stored records stay findable when the desktop's
// locale changes.

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

class RegistryStore;

struct FormatSettings {
    // The desktop's picture texts, as the store keeps them: "dd/MM/yyyy" ("sShortDate"; d, dd, M,
    // MM, MMM, MMMM, yy, yyyy; "/" in the picture prints DateSeparator) and "HH:mm:ss"
    // ("sTimeFormat"; H, HH, h, hh, m, mm, s, ss, tt).
    QString ShortDateFormat = "dd/MM/yyyy"; // "sShortDate"
    QChar DateSeparator = '/';              // "sDate"
    QString TimeFormat = "HH:mm:ss";        // "sTimeFormat"
    QChar TimeSeparator = ':';              // "sTime"
    QChar DecimalSeparator = '.';           // "sDecimal"
    QChar ThousandSeparator = ',';          // "sThousand"
    QString CurrencyString;                 // "sCurrency"; the symbol in use
    int CurrencyFormat = 0;                 // "iCurrency" 0..3: $1, 1$, $ 1, 1 $
    int NegCurrFormat = 1;                  // "iNegCurr" 0..15
    int CurrencyDecimals = 2;               // "iCurrDigits"
    QString LocaleName = "en_GB";           // "LocaleName": month and day names
    int TwoDigitYearCenturyWindow = 50;

    // en_GB formats, used when the system locale is C or POSIX.
    static FormatSettings defaults();
    // From a Qt locale (C and POSIX give defaults()).
    static FormatSettings fromLocale(const QLocale& locale);
    // Reads the formats from the store; when the key is missing, takes them
    // from the system locale and writes them there first. Texts are kept as
    // REG_SZ and the i* numbers as REG_DWORD. Each value is checked as it is
    // read: one of another type, out of range or not a sane format (see
    // IsSeparator, IsCurrencySymbol) reads as missing, and the system
    // locale's value stands in for it.
    static FormatSettings loadOrCreate(RegistryStore& store);
    // The same with the system locale's formats given.
    static FormatSettings loadOrCreate(RegistryStore& store, const FormatSettings& system);
    static constexpr const char* StoreKey = "HKEY_CURRENT_USER\\Control Panel\\International";

    QString shortMonthName(int month) const; // 1..12, in LocaleName
    QString longMonthName(int month) const;
    QString shortDayName(int dayOfWeek) const; // 1 = Monday .. 7 = Sunday
};

// A currency symbol is plain text of at most this many characters: the
// longest symbol of any locale is four or five characters ("FCFA", "ج.م."
// with its direction mark), and a longer one would only crowd the money
// texts and widen the windows that show them.
constexpr int MaxCurrencySymbolLength = 5;
// Empty, or up to MaxCurrencySymbolLength characters (not UTF-16 units)
// with no control characters or line breaks.
bool IsCurrencySymbol(const QString& symbol);
// One character that is no digit, no control character and no line break.
bool IsSeparator(const QString& text);

// The formats in use (defaults() until the program or a test sets them).
FormatSettings& Fmt();
void setFmt(const FormatSettings& settings);

// Short date text, e.g. "15/03/1999".
QString DateToStr(const QDate& date);
// Parses a short date text by the order of ShortDateFormat: numbers split on
// DateSeparator; two numbers take the current year; a two-digit year falls in
// the window of TwoDigitYearCenturyWindow years before the clock's year. An
// invalid result when the text is no date.
QDate StrToDate(const QString& text);
// Time text "hh:nn:ss" style, with TimeSeparator.
QString TimeToStr(const QTime& time);
// A date and time by a picture text: d dd ddd dddd (day, day name),
// m mm mmm mmmm (month, month name), yy yyyy, h hh, n nn (minutes), s ss;
// "/" and ":" print the separators, text in quotes is copied.
QString FormatDateTime(const QString& picture, const QDateTime& dateTime);

// Float text as stored in the registry: up to 15 significant digits, the
// locale's decimal separator, no thousands separator ("0.1", "12.5", "3");
// an exponent only outside 1e-5 <= |value| < 1e15 ("1E-6", "1.5E20").
QString FloatToStr(double value);
// 0.0 for empty or malformed text; only the locale's decimal separator is
// accepted; "inf", "nan", hex and exponents without digits are malformed.
double SafeStrToFloat(const QString& text);
// The same for text known to be Latin-1 (a number read as bytes).
double SafeStrToFloat(QLatin1String text);
// Money in the currency format with CurrencyDecimals decimals, rounded half
// away from zero ("£1.25", "-£0.10").
QString FormatCurrency(double value);
// The same with an explicit number of decimals (the "+1 decimal" form).
QString FormatCurrency(double value, int decimals);
// Fixed-point text with the locale's decimal separator, rounded half away
// from zero: FormatFixed(0.125, 2) = "0.13". width pads on the left with
// blanks ("%5.4f" is FormatFixed(v, 4, 5)).
QString FormatFixed(double value, int decimals, int width = 0);
// Rounds half away from zero on the decimal expansion.
double RoundHalfAway(double value, int decimals);
