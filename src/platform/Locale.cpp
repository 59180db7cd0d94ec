/*
 * Formats and parses dates, times, money and float text by one shared FormatSettings, which Fmt()
 * hands out and setFmt() replaces; before any setFmt it holds defaults(). Numbers go through
 * Decimal, the digit string that std::to_chars gives for the shortest round-trip text, so
 * rounding, grouping and padding work on decimal digits, not on binary fractions. Date and time
 * pictures are walked one character at a time: runs of a field letter give one field, quoted text
 * is copied as it stands, and '/' and ':' print the separators. The settings come from a QLocale
 * through fromLocale and are kept in a RegistryStore by loadOrCreate, which checks each value it
 * reads back.
 */
#include "Locale.h"

#include "Clock.h"
#include "Logging.h"
#include "RegistryStore.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

namespace {

// A finite double as its shortest round-trip decimal expansion:
// value = (negative ? -1 : 1) * 0.<digits> * 10^point. digits has no leading
// zero and is empty for zero. Rounding works on these digits, so a value
// typed as "2.675" rounds like the text, not like its binary neighbour.
struct Decimal {
    bool negative = false;
    std::string digits;
    // Exponent of the leading digit: 12.5 is digits "125", point 2; 0.05 is digits "5", point -1.
    int point = 0;

    bool isZero() const { return digits.empty(); }
};

Decimal toDecimal(double value) {
    Decimal d;
    if (!std::isfinite(value) || value == 0.0)
        return d;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string text(buf, res.ptr);
    std::size_t i = 0;
    if (text[i] == '-') {
        d.negative = true;
        ++i;
    }
    const std::size_t e = text.find('e');
    for (; i < e; ++i)
        if (text[i] != '.')
            d.digits += text[i];
    // Scientific text has one digit before its point, while Decimal puts every digit after it,
    // hence the +1; atoi reads the sign of "e+01" or "e-05" itself.
    d.point = std::atoi(text.c_str() + e + 1) + 1;
    // Trailing zeros are stripped so that digits.size() - point is the true count of decimals, as
    // FloatToStr relies on.
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Keeps `keep` leading digits, rounding half away from zero on the next one.
void roundDigits(Decimal& d, int keep) {
    // Asking for at least as many digits as there are changes nothing.
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    // A negative keep means the rounding place lies more than one digit above the leading digit,
    // so the value is below half a unit there and rounds to zero. Example: 0.06 to 0 decimals has
    // digits "6", point -1 and keep -1.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        // Carry runs through trailing 9s. Example: 0.995 to 2 decimals has digits "995" and keep
        // 2; the dropped '5' rounds up, "99" becomes "00", and the carry falls off the front, so
        // '1' is inserted and point becomes 1, which gives 1.
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') {
            d.digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[static_cast<std::size_t>(i)];
        } else {
            // keep 0 lands here too: 0.6 to 0 decimals has digits "6" and point 0, so the digits
            // become "1" with point 1.
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        }
    }
    // Carries leave zeros such as "100", which are stripped again. A fully emptied result resets
    // point so that zero has one form.
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.point = 0;
}

// point + decimals digits reach the decimals-th place after the point. Example: 2.675 to 2
// decimals has digits "2675" and point 1, so 3 digits are kept and the '5' rounds them to "268",
// which is 2.68, even though the nearest double lies below 2.675.
Decimal roundedTo(double value, int decimals) {
    Decimal d = toDecimal(value);
    if (!d.isZero())
        roundDigits(d, d.point + decimals);
    if (d.isZero())
        d.negative = false; // a value that rounds to zero is not negative
    return d;
}

// Places before the leading digit or past the last one read as zeros, so callers may index freely
// on both sides.
char digitAt(const Decimal& d, int index) {
    return index >= 0 && index < static_cast<int>(d.digits.size())
               ? d.digits[static_cast<std::size_t>(index)]
               : '0';
}

// Digits "125" with point 2 give "12"; digits "5" with point 3 give "500"; point 0 or below
// (|value| < 1) gives "0".
QString integerPart(const Decimal& d) {
    if (d.point <= 0)
        return QStringLiteral("0");
    QString s;
    s.reserve(d.point);
    for (int i = 0; i < d.point; ++i)
        s += QLatin1Char(digitAt(d, i));
    return s;
}

// Always exactly `decimals` characters, zero-padded on both sides. Example: digits "5" with point
// -1 and 3 decimals reads indices -1, 0 and 1, which gives "050", that is 0.050.
QString fractionPart(const Decimal& d, int decimals) {
    QString s;
    s.reserve(decimals);
    for (int i = 0; i < decimals; ++i)
        s += QLatin1Char(digitAt(d, d.point + i));
    return s;
}

// A separator goes before each digit whose remaining count, itself included, is a multiple of
// three: "1234567" becomes "1,234,567". A null separator, which loadOrCreate can set, leaves the
// digits ungrouped.
QString grouped(const QString& digits, QChar separator) {
    if (separator.isNull())
        return digits;
    QString out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

int clampDecimals(int decimals) {
    // Bounds the decimals of FormatCurrency and FormatFixed, so the reserve and the digit loop in
    // fractionPart stay small.
    return std::clamp(decimals, 0, 20);
}

// Digits by hand: dates are written thousands of times over a long list,
// and QString::arg parses its pattern on every call.
QString pad(int value, int width) {
    // Negative values and widths above 10 go through QString::arg. Otherwise a non-negative int
    // has at most 10 digits, which fits the buffer.
    if (value < 0 || width > 10)
        return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
    char16_t digits[10];
    int n = 0;
    // Digits are collected least significant first and then written right to left into a
    // zero-filled string: pad(7, 2) gives "07".
    do {
        digits[n++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value > 0);
    const int length = std::max(n, width);
    QString out(length, QChar(u'0'));
    QChar* d = out.data() + length;
    for (int i = 0; i < n; ++i)
        *--d = QChar(digits[i]);
    return out;
}

QString twoDigitYear(int year) {
    // C++ % keeps the sign of a negative year, so 100 is added first to keep the result in 0..99:
    // 1999 gives "99" and -5 gives "95".
    return pad(((year % 100) + 100) % 100, 2);
}

// Runs of one letter in a picture: the letter and how often it repeats.
int runLength(const QString& picture, int i) {
    int n = 1;
    while (i + n < picture.size() && picture[i + n] == picture[i])
        ++n;
    return n;
}

// Copies quoted text ('...' or "...") from a picture; returns the index after it.
int copyQuoted(const QString& picture, int i, QString& out) {
    // An unterminated quote copies the rest of the picture; a closing quote is skipped; "''"
    // copies nothing.
    const QChar quote = picture[i];
    int j = i + 1;
    while (j < picture.size() && picture[j] != quote)
        out += picture[j++];
    return j < picture.size() ? j + 1 : j;
}

QLocale namesLocale(const FormatSettings& fs) {
    return QLocale(fs.LocaleName);
}

// A day, month or year field of a date picture: field is 'd', 'm' or 'y'
// and n how often its letter repeats (3 and more give names).
QString dateField(const FormatSettings& fs, QChar field, int n, const QDate& date) {
    // One or two y give the two-digit year; three or more give it padded to four digits.
    if (field == 'y')
        return n <= 2 ? twoDigitYear(date.year()) : pad(date.year(), 4);
    const int number = field == 'd' ? date.day() : date.month();
    if (n == 1)
        return QString::number(number);
    if (n == 2)
        return pad(number, 2);
    // Three letters give the short name and four or more the long one. The long day name is taken
    // straight from the locale, since FormatSettings has no such member.
    if (field == 'd')
        return n == 3 ? fs.shortDayName(date.dayOfWeek())
                      : namesLocale(fs).dayName(date.dayOfWeek(), QLocale::LongFormat);
    return n == 3 ? fs.shortMonthName(date.month()) : fs.longMonthName(date.month());
}

// Field letters are case-sensitive here: only d, M and y count, so a lowercase 'm' is copied as
// text. Any other character advances by one.
QString formatShortDate(const FormatSettings& fs, const QDate& date) {
    const QString& pic = fs.ShortDateFormat;
    QString out;
    int i = 0;
    while (i < pic.size()) {
        const QChar c = pic[i];
        if (c == '\'' || c == '"') {
            i = copyQuoted(pic, i, out);
            continue;
        }
        const int n = (c == 'd' || c == 'M' || c == 'y') ? runLength(pic, i) : 1;
        if (c == 'd' || c == 'M' || c == 'y') {
            out += dateField(fs, c.toLower(), n, date);
        } else if (c == '/') {
            out += fs.DateSeparator;
        } else {
            out += c;
        }
        i += n;
    }
    return out;
}

// The order of day, month and year in a short date picture ("dmy", "mdy",
// "ymd", ...); empty when one of them is missing.
QString fieldOrder(const QString& picture) {
    // Each field is recorded on its first appearance and quoted text is skipped: "dd/MM/yyyy"
    // gives "dmy" and "yyyy-MM-dd" gives "ymd". Only uppercase M counts as the month.
    QString order;
    bool inQuote = false;
    QChar quote;
    for (QChar c : picture) {
        if (inQuote) {
            inQuote = c != quote;
            continue;
        }
        if (c == '\'' || c == '"') {
            inQuote = true;
            quote = c;
            continue;
        }
        const QChar f = c == 'd' ? 'd' : c == 'M' ? 'm' : c == 'y' ? 'y' : QChar();
        if (!f.isNull() && !order.contains(f))
            order += f;
    }
    return order.size() == 3 ? order : QString();
}

bool allAsciiDigits(const QString& s) {
    // Only '0' to '9' count, and empty text fails, so StrToDate rejects signs, blanks and other
    // scripts' digits.
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Compared without case against the short and the long name of each month in LocaleName; 0 means
// no month matched.
int monthByName(const FormatSettings& fs, const QString& text) {
    for (int m = 1; m <= 12; ++m) {
        if (text.compare(fs.shortMonthName(m), Qt::CaseInsensitive) == 0 ||
            text.compare(fs.longMonthName(m), Qt::CaseInsensitive) == 0)
            return m;
    }
    return 0;
}

int windowedYear(int twoDigits, int window) {
    const int current = TheClock().Today().year();
    // A window of 0 or less puts the year in the clock's own century.
    if (window <= 0)
        return current / 100 * 100 + twoDigits;
    // The result lies in [pivot, pivot + 99]. With the year 2024 and a window of 50 the pivot is
    // 1974: 99 gives 1999, while 10 first gives 1910, which is below the pivot and so becomes
    // 2010.
    const int pivot = current - window;
    int year = pivot / 100 * 100 + twoDigits;
    if (year < pivot)
        year += 100;
    return year;
}

// A date-and-time picture; its letters count in either case.
QString formatByPicture(const FormatSettings& fs, const QString& pic, const QDateTime& dt) {
    const QDate date = dt.date();
    const QTime time = dt.time();
    QString out;
    int i = 0;
    while (i < pic.size()) {
        const QChar c = pic[i];
        if (c == '\'' || c == '"') {
            i = copyQuoted(pic, i, out);
            continue;
        }
        const QChar l = c.toLower();
        int n = 1;
        if (l == 'd' || l == 'm' || l == 'y' || l == 'h' || l == 'n' || l == 's') {
            while (i + n < pic.size() && pic[i + n].toLower() == l)
                ++n;
        }
        if (l == 'd' || l == 'm' || l == 'y') {
            out += dateField(fs, l, n, date);
        } else if (l == 'h') {
            out += n == 1 ? QString::number(time.hour()) : pad(time.hour(), 2);
        } else if (l == 'n') {
            out += n == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
        } else if (l == 's') {
            out += n == 1 ? QString::number(time.second()) : pad(time.second(), 2);
        } else if (c == '/') {
            out += fs.DateSeparator;
        } else if (c == ':') {
            out += fs.TimeSeparator;
        } else {
            out += c;
        }
        i += n;
    }
    return out;
}

// The picture and separator from Qt's short date format, normalised to
// d/dd, M/MM and yy/yyyy joined by one separator character.
bool datePictureFromQt(const QString& qt, QString& picture, QChar& separator) {
    QStringList fields;
    QChar sep;
    int i = 0;
    while (i < qt.size()) {
        const QChar c = qt[i];
        if (c == '\'') {
            QString ignored;
            i = copyQuoted(qt, i, ignored);
            continue;
        }
        const int n = runLength(qt, i);
        if (c == 'd')
            fields << (n == 1 ? "d" : "dd");
        else if (c == 'M')
            fields << (n == 1 ? "M" : "MM");
        else if (c == 'y')
            fields << (n == 2 ? "yy" : "yyyy");
        else if (sep.isNull() && !fields.isEmpty() && !c.isSpace() && !c.isLetter() &&
                 c.category() != QChar::Other_Format)
            sep = c;
        i += n;
    }
    // Two day fields or a missing field fail here or in fieldOrder; a false return leaves the
    // en_GB picture in place.
    if (fields.size() != 3 || sep.isNull())
        return false;
    picture = fields.join(sep);
    if (fieldOrder(picture).isEmpty())
        return false;
    separator = sep;
    return true;
}

// The time picture from Qt's long time format, without the time zone.
bool timePictureFromQt(const QString& qt, QString& picture, QChar& separator) {
    QString out;
    QChar sep;
    int i = 0;
    while (i < qt.size()) {
        const QChar c = qt[i];
        if (c == '\'') {
            QString ignored;
            i = copyQuoted(qt, i, ignored);
            continue;
        }
        const int n = runLength(qt, i);
        if (c == 'H' || c == 'h' || c == 'm' || c == 's') {
            out += QString(std::min(n, 2), c);
        } else if (c == 'A' || c == 'a') {
            out += QStringLiteral("tt");
            // With the run of 'A' and this extra step, "AP" is consumed as one designator and
            // yields one "tt".
            if (i + n < qt.size() && (qt[i + n] == 'P' || qt[i + n] == 'p'))
                ++i; // "AP" is one designator
        } else if (c == 't' || c == 'z' || c.category() == QChar::Other_Format) {
            // time zone and fractions are not shown; bidi marks are dropped
        } else if (c.isSpace()) {
            out += QString(n, QLatin1Char(' '));
        } else {
            if (sep.isNull() && !c.isLetter())
                sep = c;
            out += QString(n, c);
        }
        i += n;
    }
    out = out.simplified();
    if (!out.contains('H') && !out.contains('h'))
        return false;
    picture = out;
    separator = sep.isNull() ? QChar(':') : sep;
    return true;
}

// Where Qt puts the symbol and the sign, as one of the 16 negative forms.
int negativeFormFromQt(const QLocale& locale, const QString& symbol, int currencyFormat) {
    static const char* const forms[16] = {"(SN)", "-SN",  "S-N",   "SN-",  "(NS)", "-NS",
                                          "N-S",  "NS-",  "-N S",  "-S N", "N S-", "S N-",
                                          "S -N", "N- S", "(S N)", "(N S)"};
    QString text = locale.toCurrencyString(-1.0);
    QString pattern;
    if (!symbol.isEmpty())
        text.replace(symbol, QStringLiteral("\x01"));
    const QString minus = locale.negativeSign();
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        QChar token;
        if (c == QChar(0x01))
            token = 'S';
        else if (c.isDigit() ||
                 (pattern.endsWith('N') && i + 1 < text.size() && text[i + 1].isDigit() &&
                  (QString(c) == locale.decimalPoint() || QString(c) == locale.groupSeparator())))
            token = 'N';
        else if (c.isSpace())
            token = ' ';
        else if (c == '-' || c == QChar(0x2212) || minus.contains(c))
            token = '-';
        else if (c == '(' || c == ')')
            token = c;
        if (!token.isNull() && !((token == 'N' || token == ' ') && pattern.endsWith(token)))
            pattern += token;
    }
    pattern = pattern.trimmed();
    for (int f = 0; f < 16; ++f)
        if (pattern == QLatin1String(forms[f]))
            return f;
    // With no match, the minus goes first with the positive layout kept: currency formats 0..3 map
    // to "-SN", "-NS", "-S N" and "-N S". currencyFormat must be 0..3, as fromLocale sets it.
    static const int signFirst[4] = {1, 5, 9, 8};
    return signFirst[currencyFormat];
}

FormatSettings& current() {
    // Initialised once, on first use, and shared by Fmt and setFmt.
    static FormatSettings settings = FormatSettings::defaults();
    return settings;
}

// Value names under StoreKey, the same as the desktop's.
const char* const keyShortDate = "sShortDate";
const char* const keyDate = "sDate";
const char* const keyTimeFormat = "sTimeFormat";
const char* const keyTime = "sTime";
const char* const keyDecimal = "sDecimal";
const char* const keyThousand = "sThousand";
const char* const keyCurrency = "sCurrency";
const char* const keyCurrencyFormat = "iCurrency";
const char* const keyNegCurr = "iNegCurr";
const char* const keyCurrDigits = "iCurrDigits";
const char* const keyLocaleName = "LocaleName";

std::optional<QString> readText(const std::optional<RegValue>& v) {
    // A value of any other type reads as missing.
    if (!v || v->type != RegType::Sz)
        return std::nullopt;
    return v->text;
}

// No picture or locale name of any desktop comes near this; a longer one is
// damage, and would be walked through for every date shown.
constexpr int MaxPictureLength = 80;

// Line and paragraph separators are caught as well as control characters, so no stored text can
// break a line.
bool hasControl(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        const auto category = c.category();
        return category == QChar::Other_Control || category == QChar::Separator_Line ||
               category == QChar::Separator_Paragraph;
    });
}

// Blank, overlong or control-bearing text leaves the field at its current value.
void readPicture(const std::optional<RegValue>& v, QString& field) {
    if (const auto t = readText(v);
        t && !t->trimmed().isEmpty() && t->size() <= MaxPictureLength && !hasControl(*t))
        field = *t;
}

void readChar(const std::optional<RegValue>& v, QChar& field) {
    if (const auto t = readText(v); t && IsSeparator(*t))
        field = t->at(0);
}

void readInt(const std::optional<RegValue>& v, int low, int high, int& field) {
    // Only a REG_DWORD within [low, high] replaces the field.
    if (v && v->type == RegType::Dword && v->dword >= low && v->dword <= high)
        field = v->dword;
}

} // namespace

FormatSettings FormatSettings::defaults() {
    FormatSettings fs;
    // CurrencyString has no member initialiser; the default symbol is the pound sign.
    fs.CurrencyString = QString(QChar(0x00A3));
    return fs;
}

FormatSettings FormatSettings::fromLocale(const QLocale& locale) {
    // Every field starts from defaults() and is replaced only when Qt's text for it converts.
    if (locale.language() == QLocale::C || locale.name() == QLatin1String("C"))
        return defaults();
    FormatSettings fs = defaults();
    QString picture;
    QChar separator;
    if (datePictureFromQt(locale.dateFormat(QLocale::ShortFormat), picture, separator)) {
        fs.ShortDateFormat = picture;
        fs.DateSeparator = separator;
    }
    if (timePictureFromQt(locale.timeFormat(QLocale::LongFormat), picture, separator)) {
        fs.TimeFormat = picture;
        fs.TimeSeparator = separator;
    }
    // Multi-character separators cannot be held in a QChar, so the default stays for them.
    if (locale.decimalPoint().size() == 1)
        fs.DecimalSeparator = locale.decimalPoint().at(0);
    if (locale.groupSeparator().size() == 1)
        fs.ThousandSeparator = locale.groupSeparator().at(0);
    fs.CurrencyString = locale.currencySymbol(QLocale::CurrencySymbol);
    const QString& symbol = fs.CurrencyString;
    // The layout is taken from how the locale writes 1. With the symbol before the first ASCII
    // digit the format is 0, or 2 when whitespace lies between them; with it after the last digit
    // it is 1, or 3. Example: "1,00 €" gives 3. Without a symbol or an ASCII digit the format
    // stays 0.
    const QString one = locale.toCurrencyString(1.0);
    fs.CurrencyFormat = 0;
    if (!symbol.isEmpty()) {
        const qsizetype at = one.indexOf(symbol);
        const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
        const qsizetype firstDigit = std::find_if(one.cbegin(), one.cend(), isDigit) - one.cbegin();
        if (at >= 0 && firstDigit < one.size()) {
            if (at < firstDigit) {
                const QString between =
                    one.mid(at + symbol.size(), firstDigit - at - symbol.size());
                fs.CurrencyFormat = between.trimmed().size() < between.size() ? 2 : 0;
            } else {
                const qsizetype lastDigit =
                    one.crend() - std::find_if(one.crbegin(), one.crend(), isDigit) - 1;
                const QString between = one.mid(lastDigit + 1, at - lastDigit - 1);
                fs.CurrencyFormat = between.trimmed().size() < between.size() ? 3 : 1;
            }
        }
    }
    fs.NegCurrFormat = negativeFormFromQt(locale, symbol, fs.CurrencyFormat);
    // Fixed at two, whatever the locale uses.
    fs.CurrencyDecimals = 2;
    fs.LocaleName = locale.name();
    return fs;
}

bool IsCurrencySymbol(const QString& symbol) {
    if (hasControl(symbol))
        return false;
    qsizetype characters = 0;
    // Counts code points, not UTF-16 units: a surrogate pair is one character and a lone surrogate
    // fails. Empty text passes.
    for (qsizetype i = 0; i < symbol.size(); ++i) {
        const QChar c = symbol[i];
        if (c.isLowSurrogate())
            return false; // without its high half
        if (c.isHighSurrogate()) {
            if (i + 1 == symbol.size() || !symbol[i + 1].isLowSurrogate())
                return false;
            ++i;
        }
        if (++characters > MaxCurrencySymbolLength)
            return false;
    }
    return true;
}

bool IsSeparator(const QString& text) {
    // Surrogates are rejected because one half alone cannot stand in a QChar field.
    return text.size() == 1 && !text[0].isNumber() && !text[0].isSurrogate() && !hasControl(text);
}

FormatSettings FormatSettings::loadOrCreate(RegistryStore& store) {
    return loadOrCreate(store, fromLocale(QLocale::system()));
}

// All texts are kept as REG_SZ and the three numbers (iCurrency, iNegCurr,
// iCurrDigits) as REG_DWORD. A value of another type, missing, out of range
// or no sane format leaves that field at the system locale's value.
FormatSettings FormatSettings::loadOrCreate(RegistryStore& store, const FormatSettings& system) {
    // All eleven values go through one Transaction, which is committed only after the last write.
    // If a write throws, the error is logged and the system formats are still returned.
    if (!store.keyExists(StoreKey)) {
        const FormatSettings fs = system;
        try {
            RegistryStore::Transaction tx(store);
            store.writeString(StoreKey, keyShortDate, fs.ShortDateFormat);
            store.writeString(StoreKey, keyDate, fs.DateSeparator);
            store.writeString(StoreKey, keyTimeFormat, fs.TimeFormat);
            store.writeString(StoreKey, keyTime, fs.TimeSeparator);
            store.writeString(StoreKey, keyDecimal, fs.DecimalSeparator);
            store.writeString(StoreKey, keyThousand, fs.ThousandSeparator);
            store.writeString(StoreKey, keyCurrency, fs.CurrencyString);
            store.writeDword(StoreKey, keyCurrencyFormat, fs.CurrencyFormat);
            store.writeDword(StoreKey, keyNegCurr, fs.NegCurrFormat);
            store.writeDword(StoreKey, keyCurrDigits, fs.CurrencyDecimals);
            store.writeString(StoreKey, keyLocaleName, fs.LocaleName);
            tx.commit();
        } catch (const RegistryError& e) {
            // The formats still apply to this run; writing is tried again on
            // the next start.
            qCWarning(lcStore, "The formats could not be kept for the next start: %s", e.what());
        }
        return fs;
    }
    // Every value in one read of the key.
    const QStringList names{keyShortDate, keyDate,       keyTimeFormat, keyTime,
                            keyDecimal,   keyThousand,   keyCurrency,   keyCurrencyFormat,
                            keyNegCurr,   keyCurrDigits, keyLocaleName};
    const QList<std::optional<RegValue>> stored = store.readValues(StoreKey, names);
    const auto value = [&](const char* name) -> const std::optional<RegValue>& {
        return stored[names.indexOf(QString::fromLatin1(name))];
    };
    // Fields start at the system's values, so a value rejected by its reader keeps the system's,
    // and so does TwoDigitYearCenturyWindow, which is never stored.
    FormatSettings fs = system;
    readPicture(value(keyShortDate), fs.ShortDateFormat);
    // A picture lacking day, month or year could not be parsed back by StrToDate, so the system's
    // picture replaces it.
    if (fieldOrder(fs.ShortDateFormat).isEmpty())
        fs.ShortDateFormat = system.ShortDateFormat;
    readChar(value(keyDate), fs.DateSeparator);
    readPicture(value(keyTimeFormat), fs.TimeFormat);
    readChar(value(keyTime), fs.TimeSeparator);
    readChar(value(keyDecimal), fs.DecimalSeparator);
    readChar(value(keyThousand), fs.ThousandSeparator);
    // A thousands separator that is also the decimal one makes every amount
    // over a thousand unreadable; without one the digits stand ungrouped.
    if (fs.ThousandSeparator == fs.DecimalSeparator)
        fs.ThousandSeparator =
            system.ThousandSeparator != fs.DecimalSeparator ? system.ThousandSeparator : QChar();
    if (const auto t = readText(value(keyCurrency)); t && IsCurrencySymbol(*t))
        fs.CurrencyString = *t;
    readInt(value(keyCurrencyFormat), 0, 3, fs.CurrencyFormat);
    readInt(value(keyNegCurr), 0, 15, fs.NegCurrFormat);
    readInt(value(keyCurrDigits), 0, 9, fs.CurrencyDecimals);
    // The locale name gets the same length and control checks as a picture.
    readPicture(value(keyLocaleName), fs.LocaleName);
    return fs;
}

QString FormatSettings::shortMonthName(int month) const {
    // A QLocale is built from LocaleName on each call.
    return QLocale(LocaleName).monthName(month, QLocale::ShortFormat);
}

QString FormatSettings::longMonthName(int month) const {
    return QLocale(LocaleName).monthName(month, QLocale::LongFormat);
}

QString FormatSettings::shortDayName(int dayOfWeek) const {
    return QLocale(LocaleName).dayName(dayOfWeek, QLocale::ShortFormat);
}

FormatSettings& Fmt() {
    // Returns the shared settings by reference, so changes through it reach every later format and
    // parse.
    return current();
}

void setFmt(const FormatSettings& settings) {
    current() = settings;
}

QString DateToStr(const QDate& date) {
    // An invalid date gives empty text.
    if (!date.isValid())
        return QString();
    return formatShortDate(Fmt(), date);
}

QDate StrToDate(const QString& text) {
    const FormatSettings& fs = Fmt();
    const QString order = fieldOrder(fs.ShortDateFormat);
    if (order.isEmpty())
        return QDate();
    // Fields are taken in the order of ShortDateFormat. With two parts the year is dropped from
    // that order and the clock's year stands.
    const QStringList parts = text.trimmed().split(fs.DateSeparator);
    if (parts.size() != 2 && parts.size() != 3)
        return QDate();
    const QString used = parts.size() == 3 ? order : QString(order).remove('y');
    // Month names are accepted only when the picture shows them; a numeric month still parses
    // then.
    const bool monthNames = fs.ShortDateFormat.contains(QLatin1String("MMM"));
    int day = 0, month = 0, year = TheClock().Today().year();
    for (int i = 0; i < parts.size(); ++i) {
        const QString part = parts[i].trimmed();
        const QChar field = used[i];
        if (field == 'm' && monthNames && !allAsciiDigits(part)) {
            month = monthByName(fs, part);
            if (month == 0)
                return QDate();
            continue;
        }
        // Each numeric part has one to four ASCII digits, which keeps toInt far from overflow.
        if (!allAsciiDigits(part) || part.size() > 4)
            return QDate();
        const int n = part.toInt();
        if (field == 'd')
            day = n;
        else if (field == 'm')
            month = n;
        else
            year = part.size() <= 2 ? windowedYear(n, fs.TwoDigitYearCenturyWindow) : n;
    }
    // Range checks and dates such as 31/02 are left to QDate::isValid, which rejects them.
    if (!QDate::isValid(year, month, day))
        return QDate();
    return QDate(year, month, day);
}

QString TimeToStr(const QTime& time) {
    const FormatSettings& fs = Fmt();
    const QString& pic = fs.TimeFormat;
    QString out;
    int i = 0;
    while (i < pic.size()) {
        const QChar c = pic[i];
        if (c == '\'' || c == '"') {
            i = copyQuoted(pic, i, out);
            continue;
        }
        // Letters are case-sensitive: H is the 24-hour clock and h the 12-hour one; lowercase n is
        // no field here.
        const bool letter = c == 'H' || c == 'h' || c == 'm' || c == 's' || c == 't';
        const int n = letter ? runLength(pic, i) : 1;
        // On the 12-hour clock hours 0 and 12 both show as 12 and 13 shows as 1.
        const int h12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
        if (c == 'H')
            out += n == 1 ? QString::number(time.hour()) : pad(time.hour(), 2);
        else if (c == 'h')
            out += n == 1 ? QString::number(h12) : pad(h12, 2);
        else if (c == 'm')
            out += n == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
        else if (c == 's')
            out += n == 1 ? QString::number(time.second()) : pad(time.second(), 2);
        else if (c == 't') {
            const QLocale names = namesLocale(fs);
            const QString ampm = time.hour() < 12 ? names.amText() : names.pmText();
            // A single t gives the first letter of the locale's AM or PM text; tt or more gives
            // all of it.
            out += n == 1 ? ampm.left(1) : ampm;
        } else if (c == ':')
            out += fs.TimeSeparator;
        else
            out += c;
        i += n;
    }
    return out;
}

QString FormatDateTime(const QString& picture, const QDateTime& dateTime) {
    return formatByPicture(Fmt(), picture, dateTime);
}

// General format: up to 15 significant digits, no trailing zeros; plain
// digits for 1e-5 <= |v| < 1e15, else "1.5E20" / "1E-6". Non-finite values
// are written as "0", which is what reading them back would give anyway.
QString FloatToStr(double value) {
    Decimal d = toDecimal(value);
    // Rounds to 15 significant digits, not decimals. Example: 0.1 + 0.2 has shortest text
    // "3.0000000000000004e-01", 17 digits; 15 of them round to "300000000000000", which strips to
    // "3" with point 0 and prints "0.3".
    roundDigits(d, 15);
    if (d.isZero())
        return QStringLiteral("0");
    const QChar sep = Fmt().DecimalSeparator;
    QString out = d.negative ? QStringLiteral("-") : QString();
    // point above 15 means |value| of at least 1e15 and point below -4 means under 1e-5. Example:
    // 1.5e20 has digits "15" and point 21, which gives "1.5E20"; 1e-6 has digits "1" and point -5,
    // which gives "1E-6".
    if (d.point > 15 || d.point < -4) {
        out += QLatin1Char(d.digits[0]);
        if (d.digits.size() > 1)
            out += sep + QString::fromLatin1(d.digits.substr(1));
        out += QLatin1Char('E') + QString::number(d.point - 1);
        return out;
    }
    out += integerPart(d);
    // Digits past the point: "125" with point 2 gives 1 decimal, "12.5"; 1e-5, with point -4,
    // gives 5 decimals, "0.00001".
    const int decimals = static_cast<int>(d.digits.size()) - d.point;
    if (decimals > 0)
        out += sep + fractionPart(d, decimals);
    return out;
}

namespace {

// The text trimmed already; T is a QStringView or a QLatin1String.
template <class T> double safeFloat(T t) {
    // Builds the ASCII text that from_chars reads: the sign ('+' is dropped), digits with at most
    // one locale separator turned into '.', then an optional exponent that needs digits. Example
    // with ',': "-1,5E3" becomes "-1.5e3", which is -1500.
    if (t.isEmpty())
        return 0.0;
    const auto at = [&t](int k) { return QChar(t[k]); };
    const QChar sep = Fmt().DecimalSeparator;
    // The number as from_chars reads it: on the stack for any number of
    // sensible length.
    QVarLengthArray<char, 64> plain;
    plain.reserve(t.size() + 1);
    int i = 0;
    const int n = static_cast<int>(t.size());
    if (at(i) == '+' || at(i) == '-') {
        if (at(i) == '-')
            plain += '-';
        ++i;
    }
    int mantissaDigits = 0;
    bool seenSeparator = false;
    for (; i < n; ++i) {
        const QChar c = at(i);
        if (c >= u'0' && c <= u'9') {
            plain += static_cast<char>(c.unicode());
            ++mantissaDigits;
        } else if (c == sep && !seenSeparator) {
            plain += '.';
            seenSeparator = true;
        } else {
            break;
        }
    }
    // A sign or separator alone, such as "-" or ".", has no digits and gives 0.
    if (mantissaDigits == 0)
        return 0.0;
    if (i < n && (at(i) == 'E' || at(i) == 'e')) {
        plain += 'e';
        ++i;
        if (i < n && (at(i) == '+' || at(i) == '-')) {
            if (at(i) == '-')
                plain += '-';
            ++i;
        }
        int exponentDigits = 0;
        for (; i < n && at(i) >= '0' && at(i) <= '9'; ++i) {
            plain += static_cast<char>(at(i).unicode());
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return 0.0;
    }
    // Any character left over, a letter or a blank inside the number, makes the whole text
    // malformed.
    if (i != n)
        return 0.0;
    double value = 0.0;
    const char* begin = plain.data();
    const char* end = begin + plain.size();
    const auto res = std::from_chars(begin, end, value, std::chars_format::general);
    // Out-of-range exponents, which make from_chars report an error, and non-finite results both
    // give 0.
    if (res.ec != std::errc() || res.ptr != end || !std::isfinite(value))
        return 0.0;
    // "-0" and underflowing negatives read as plain 0.0, not -0.0.
    return value == 0.0 ? 0.0 : value;
}

} // namespace

double SafeStrToFloat(const QString& text) {
    return safeFloat(QStringView(text).trimmed());
}

double SafeStrToFloat(QLatin1String text) {
    return safeFloat(text.trimmed());
}

QString FormatCurrency(double value) {
    return FormatCurrency(value, Fmt().CurrencyDecimals);
}

QString FormatCurrency(double value, int decimals) {
    const FormatSettings& fs = Fmt();
    decimals = clampDecimals(decimals);
    const Decimal d = roundedTo(value, decimals);
    // Example with the defaults: 1234.5 becomes "1,234" and then "1,234.50", then "£1,234.50" by
    // CurrencyFormat 0. -0.104 rounds to "0.10" and NegCurrFormat 1 gives "-£0.10", while -0.004
    // rounds to zero and prints as a positive "£0.00". Non-finite values print as zero.
    QString n = grouped(integerPart(d), fs.ThousandSeparator);
    if (decimals > 0)
        n += fs.DecimalSeparator + fractionPart(d, decimals);
    const QString& s = fs.CurrencyString;
    if (!d.negative) {
        switch (fs.CurrencyFormat) {
        case 1:
            return n + s;
        case 2:
            return s + ' ' + n;
        case 3:
            return n + ' ' + s;
        default:
            return s + n;
        }
    }
    // Each case builds the layout of negativeFormFromQt's form with that index; values outside
    // 0..15 fall to "-SN".
    switch (fs.NegCurrFormat) {
    case 0:
        return '(' + s + n + ')';
    case 2:
        return s + '-' + n;
    case 3:
        return s + n + '-';
    case 4:
        return '(' + n + s + ')';
    case 5:
        return '-' + n + s;
    case 6:
        return n + '-' + s;
    case 7:
        return n + s + '-';
    case 8:
        return '-' + n + ' ' + s;
    case 9:
        return '-' + s + ' ' + n;
    case 10:
        return n + ' ' + s + '-';
    case 11:
        return s + ' ' + n + '-';
    case 12:
        return s + " -" + n;
    case 13:
        return n + "- " + s;
    case 14:
        return "(" + s + ' ' + n + ')';
    case 15:
        return '(' + n + ' ' + s + ')';
    default:
        return '-' + s + n;
    }
}

QString FormatFixed(double value, int decimals, int width) {
    decimals = clampDecimals(decimals);
    const Decimal d = roundedTo(value, decimals);
    QString out = d.negative ? QStringLiteral("-") : QString();
    out += integerPart(d);
    if (decimals > 0)
        out += Fmt().DecimalSeparator + fractionPart(d, decimals);
    // Padding only: text longer than width is not cut. Example: FormatFixed(-2.5, 0, 4) rounds
    // digits "25" to "3" and gives "  -3".
    return out.rightJustified(width, QLatin1Char(' '));
}

double RoundHalfAway(double value, int decimals) {
    // Infinities and NaN come back unchanged.
    if (!std::isfinite(value))
        return value;
    // decimals is not clamped here, so it may be negative: 1250 with -2 has digits "125" and point
    // 4, keeps 2 digits, rounds to "13" and gives 1300.
    const Decimal d = roundedTo(value, decimals);
    if (d.isZero())
        return 0.0;
    // The rounded digits are rebuilt as "0.<digits>e<point>", for example "0.268e1", which
    // from_chars reads as the double nearest 2.68.
    std::string text = d.negative ? "-0." : "0.";
    text += d.digits;
    text += 'e';
    text += std::to_string(d.point);
    double result = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}
