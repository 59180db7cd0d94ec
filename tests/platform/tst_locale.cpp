/*
 * Tests the program's format settings and the functions that print and read dates, times, numbers
 * and currency through them. The settings are global: setFmt installs a FormatSettings and Fmt()
 * gives access to the installed one, so init resets them before every test function. Dates with
 * two-digit or missing years depend on the year set by FakeClock. FormatSettings::fromLocale
 * derives settings from a QLocale. loadOrCreate reads them from a RegistryStore key, writes the
 * system locale's values when the key is missing, and falls back field by field when a stored
 * value fails its check.
 */
#include "ProgramWarnings.h"
#include "platform/Locale.h"
#include "platform/RegistryStore.h"

#include "TestSupport.h"

#include <QtTest>

namespace {

// The defaults act as the en_GB profile: day-first dates with four-digit years, as in
// "05/03/1999".
FormatSettings enGB() {
    return FormatSettings::defaults();
}

// US profile: month-first dates without padding, a 12-hour clock with AM/PM, and negative form 0,
// which the currency table shows as "(£1,234.50)".
FormatSettings enUS() {
    FormatSettings fs = FormatSettings::defaults();
    fs.ShortDateFormat = "M/d/yy";
    fs.TimeFormat = "h:mm:ss tt";
    fs.CurrencyString = "$";
    fs.NegCurrFormat = 0;
    fs.LocaleName = "en_US";
    return fs;
}

// German profile: dots in dates, a decimal comma and dot grouping. Currency form 3 puts the symbol
// after the number with a space, and negative form 8 adds a leading minus, giving "-1.234.567,89
// €".
FormatSettings german() {
    FormatSettings fs = FormatSettings::defaults();
    fs.ShortDateFormat = "dd.MM.yy";
    fs.DateSeparator = '.';
    fs.DecimalSeparator = ',';
    fs.ThousandSeparator = '.';
    fs.CurrencyString = QString::fromUtf8("€");
    fs.CurrencyFormat = 3;
    fs.NegCurrFormat = 8;
    fs.LocaleName = "de_DE";
    return fs;
}

// "MMM" prints the short month name, so 5 March 1999 becomes "05-Mar-99".
FormatSettings monthNames() {
    FormatSettings fs = FormatSettings::defaults();
    fs.ShortDateFormat = "dd-MMM-yy";
    fs.DateSeparator = '-';
    return fs;
}

// A system locale unlike both the stored formats and en_GB in every field.
FormatSettings otherSystem() {
    // loadOrCreate is given these settings as the system's, so any field that falls back shows up
    // as a change from the German values stored.
    FormatSettings fs = FormatSettings::defaults();
    fs.ShortDateFormat = "yyyy-MM-dd";
    fs.DateSeparator = '-';
    fs.TimeFormat = "H.mm.ss";
    fs.TimeSeparator = '.';
    fs.DecimalSeparator = QChar(0x066B);
    fs.ThousandSeparator = QChar(0x066C);
    fs.CurrencyString = "kr";
    fs.CurrencyFormat = 2;
    fs.NegCurrFormat = 9;
    fs.CurrencyDecimals = 3;
    fs.LocaleName = "sv_SE";
    return fs;
}

// Maps the profile column of the data tables to settings; "en_GB" and any name not listed give the
// defaults.
FormatSettings profile(const QString& name) {
    if (name == "en_US")
        return enUS();
    if (name == "de")
        return german();
    if (name == "names")
        return monthNames();
    return enGB();
}

// Noon UTC on 15 June falls in the same year in every time zone, so the clock's year never depends
// on the machine.
QDateTime midYear(int year) {
    return QDateTime(QDate(year, 6, 15), QTime(12, 0), QTimeZone::utc());
}

// The settings by the value names they are stored under.
QMap<QString, QString> asStored(const FormatSettings& fs) {
    // Numbers become decimal text so that whole settings compare as one map. Names starting with
    // 'i' are the numeric fields, which store() relies on.
    return {{"sShortDate", fs.ShortDateFormat},
            {"sDate", fs.DateSeparator},
            {"sTimeFormat", fs.TimeFormat},
            {"sTime", fs.TimeSeparator},
            {"sDecimal", fs.DecimalSeparator},
            {"sThousand", fs.ThousandSeparator},
            {"sCurrency", fs.CurrencyString},
            {"iCurrency", QString::number(fs.CurrencyFormat)},
            {"iNegCurr", QString::number(fs.NegCurrFormat)},
            {"iCurrDigits", QString::number(fs.CurrencyDecimals)},
            {"LocaleName", fs.LocaleName}};
}

// 'i' values go in as DWORDs and the rest as strings, matching the types loadOrCreate is shown to
// write on first use.
void store(RegistryStore& store, const FormatSettings& fs) {
    const QMap<QString, QString> values = asStored(fs);
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (it.key().startsWith('i'))
            store.writeDword(FormatSettings::StoreKey, it.key(), it.value().toInt());
        else
            store.writeString(FormatSettings::StoreKey, it.key(), it.value());
    }
}

// Builds one string value for the table of damaged entries.
RegValue sz(const QString& name, const QString& text) {
    RegValue v;
    v.name = name;
    v.type = RegType::Sz;
    v.text = text;
    return v;
}

// Builds one DWORD value, used where a field is stored with the wrong type or a number out of
// range.
RegValue dword(const QString& name, qint32 value) {
    RegValue v;
    v.name = name;
    v.type = RegType::Dword;
    v.dword = value;
    return v;
}

} // namespace

// Lets RegValue be held in a QTest data column.
Q_DECLARE_METATYPE(RegValue)

class TestLocale : public QObject {
    Q_OBJECT
private slots:
    // Earlier rows and tests leave their own settings installed, so each test function starts
    // again from the defaults.
    void init() { setFmt(FormatSettings::defaults()); }
    // Leaves the defaults in place for whatever runs after this class.
    void cleanupTestCase() { setFmt(FormatSettings::defaults()); }

    void dateToStr_data() {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("en_GB") << "en_GB" << QDate(1999, 3, 5) << "05/03/1999";
        QTest::newRow("en_US") << "en_US" << QDate(1999, 3, 5) << "3/5/99";
        QTest::newRow("en_US 2000s") << "en_US" << QDate(2007, 12, 25) << "12/25/07";
        QTest::newRow("german") << "de" << QDate(2026, 3, 5) << "05.03.26";
        QTest::newRow("month names") << "names" << QDate(1999, 3, 5) << "05-Mar-99";
    }
    void dateToStr() {
        QFETCH(QString, profile);
        QFETCH(QDate, date);
        QFETCH(QString, text);
        // The fetched QString named profile hides the function, hence the global qualifier.
        setFmt(::profile(profile));
        QCOMPARE(DateToStr(date), text);
        // With the clock in 2026, "3/5/99" reads back as 1999 and "05.03.26" as 2026, so each
        // printed text parses back to its date.
        FakeClock clock(midYear(2026));
        QCOMPARE(StrToDate(text), date);
    }

    // "/" in the date picture prints DateSeparator, and reading then accepts only that separator.
    void slashPrintsTheDateSeparator() {
        FormatSettings fs = enGB();
        fs.DateSeparator = '.';
        setFmt(fs);
        QCOMPARE(DateToStr(QDate(1999, 3, 15)), QString("15.03.1999"));
        QCOMPARE(StrToDate("15.03.1999"), QDate(1999, 3, 15));
        QVERIFY(!StrToDate("15/03/1999").isValid());
    }

    void strToDate_data() {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("clockYear");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        // A default QDate is invalid and marks the rows that StrToDate must reject.
        const QDate invalid;
        QTest::newRow("four-digit year") << "en_GB" << 2026 << "15/03/1999" << QDate(1999, 3, 15);
        QTest::newRow("blanks, one digit") << "en_GB" << 2026 << " 1 / 2 /03 " << QDate(2003, 2, 1);
        // With only two numbers the year comes from the clock. Day and month are taken in the
        // order of the profile's picture, so en_US reads "3/15" month first.
        QTest::newRow("two numbers: this year") << "en_GB" << 2026 << "15/3" << QDate(2026, 3, 15);
        QTest::newRow("two numbers, en_US") << "en_US" << 1999 << "3/15" << QDate(1999, 3, 15);
        QTest::newRow("en_US order") << "en_US" << 2026 << "3/15/99" << QDate(1999, 3, 15);
        QTest::newRow("german") << "de" << 2026 << "15.03.26" << QDate(2026, 3, 15);
        // The window is the 100 years from clockYear - 50.
        QTest::newRow("1999: 49") << "en_GB" << 1999 << "01/01/49" << QDate(1949, 1, 1);
        // For 1999 the window runs from 1949 to 2048, so "49" is 1949 and "48" is 2048. For 2026
        // it runs from 1976 to 2075, so "75" is 2075 and "76" is 1976.
        QTest::newRow("1999: 48") << "en_GB" << 1999 << "01/01/48" << QDate(2048, 1, 1);
        QTest::newRow("1999: 75") << "en_GB" << 1999 << "01/01/75" << QDate(1975, 1, 1);
        QTest::newRow("2026: 75") << "en_GB" << 2026 << "01/01/75" << QDate(2075, 1, 1);
        QTest::newRow("2026: 76") << "en_GB" << 2026 << "01/01/76" << QDate(1976, 1, 1);
        QTest::newRow("2026: 26") << "en_GB" << 2026 << "01/01/26" << QDate(2026, 1, 1);
        // 2000 is a leap year, so 29 February is valid there.
        QTest::newRow("2026: 00") << "en_GB" << 2026 << "29/02/00" << QDate(2000, 2, 29);
        // Month names match regardless of case, in short or long form, and a number is accepted in
        // their place.
        QTest::newRow("month by name") << "names" << 2026 << "05-mar-99" << QDate(1999, 3, 5);
        QTest::newRow("long month name") << "names" << 2026 << "05-March-99" << QDate(1999, 3, 5);
        QTest::newRow("month by number") << "names" << 2026 << "05-03-99" << QDate(1999, 3, 5);
        QTest::newRow("unknown month") << "names" << 2026 << "05-Foo-99" << invalid;
        QTest::newRow("empty") << "en_GB" << 2026 << "" << invalid;
        QTest::newRow("word") << "en_GB" << 2026 << "today" << invalid;
        QTest::newRow("one number") << "en_GB" << 2026 << "15" << invalid;
        QTest::newRow("extra field") << "en_GB" << 2026 << "15/03/1999/1" << invalid;
        QTest::newRow("empty field") << "en_GB" << 2026 << "15//1999" << invalid;
        QTest::newRow("letters in field") << "en_GB" << 2026 << "15/0x3/1999" << invalid;
        // Fields must be plain digits. A sign, a hex prefix, an empty field or a fourth field
        // rejects the whole text.
        QTest::newRow("sign") << "en_GB" << 2026 << "15/+3/1999" << invalid;
        QTest::newRow("other separator") << "en_GB" << 2026 << "15-03-1999" << invalid;
        QTest::newRow("31 February") << "en_GB" << 2026 << "31/02/1999" << invalid;
        // 2100 is not a leap year, so 29 February does not exist in it.
        QTest::newRow("29 February 2100") << "en_GB" << 2026 << "29/02/2100" << invalid;
        QTest::newRow("day 32") << "en_GB" << 2026 << "32/01/2000" << invalid;
        QTest::newRow("month 13") << "en_GB" << 2026 << "01/13/2000" << invalid;
        QTest::newRow("en_GB text in en_US") << "en_US" << 2026 << "15/3/99" << invalid;
        // Year 0 and years of more than four digits are refused.
        QTest::newRow("year 0") << "en_GB" << 2026 << "01/01/0000" << invalid;
        QTest::newRow("five-digit year") << "en_GB" << 2026 << "01/01/19999" << invalid;
    }
    void strToDate() {
        QFETCH(QString, profile);
        QFETCH(int, clockYear);
        QFETCH(QString, text);
        QFETCH(QDate, date);
        setFmt(::profile(profile));
        // The fake clock fixes the current year for texts with two-digit or missing years.
        FakeClock clock(midYear(clockYear));
        QCOMPARE(StrToDate(text), date);
    }

    void timeTexts() {
        const QDateTime when(QDate(1999, 3, 5), QTime(13, 5, 9));
        // The defaults give a 24-hour clock with ':'.
        QCOMPARE(TimeToStr(when.time()), QString("13:05:09"));
        // In FormatDateTime "mm" is the month and "nn" the minutes. Single letters print without
        // padding, "ddd" gives the short day name, and quoted text is copied as it stands.
        QCOMPARE(FormatDateTime("dd/mm/yyyy hh:nn:ss", when), QString("05/03/1999 13:05:09"));
        QCOMPARE(FormatDateTime("ddd d mmm yy 'at' h:n", when), QString("Fri 5 Mar 99 at 13:5"));

        setFmt(enUS());
        // "tt" gives AM or PM on a 12-hour clock, where midnight shows as 12.
        QCOMPARE(TimeToStr(when.time()), QString("1:05:09 PM"));
        QCOMPARE(TimeToStr(QTime(0, 0, 0)), QString("12:00:00 AM"));

        FormatSettings fs = german();
        fs.TimeSeparator = '.';
        setFmt(fs);
        QCOMPARE(TimeToStr(when.time()), QString("13.05.09"));
        // "/" and ":" in the picture print the installed date and time separators.
        QCOMPARE(FormatDateTime("dd/mm/yy hh:nn:ss", when), QString("05.03.99 13.05.09"));
        // "mmmm" gives the full month name in the language of the installed LocaleName.
        QCOMPARE(FormatDateTime("dd mmmm", when), QString::fromUtf8("05 März"));
    }

    void floatToStr_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0";
        // Negative zero prints without a sign.
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("0.1") << 0.1 << "0.1";
        // Only 15 significant digits are printed, so the binary error in 0.1 + 0.2 does not show.
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << "0.3";
        QTest::newRow("integer") << 3.0 << "3";
        QTest::newRow("negative") << -12.5 << "-12.5";
        QTest::newRow("third") << 1.0 / 3 << "0.333333333333333";
        QTest::newRow("two thirds") << 2.0 / 3 << "0.666666666666667";
        QTest::newRow("large money") << 123456789012.34 << "123456789012.34";
        QTest::newRow("15 digits") << 999999999999999.0 << "999999999999999";
        // From 1E15 upward and below 1E-5 the exponent form with a capital E is used, while
        // 999999999999999 still fits in 15 digits.
        QTest::newRow("1e15") << 1e15 << "1E15";
        QTest::newRow("1.5e20") << 1.5e20 << "1.5E20";
        QTest::newRow("1e-5") << 1e-5 << "0.00001";
        QTest::newRow("1e-6") << 1e-6 << "1E-6";
        QTest::newRow("-2.5e-7") << -2.5e-7 << "-2.5E-7";
        QTest::newRow("rounds to 15") << 0.1234567890123456 << "0.123456789012346";
        QTest::newRow("carries") << 9.9999999999999999 << "10";
    }
    void floatToStr() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(FloatToStr(value), text);
        setFmt(german());
        // The German settings expect the same text with a comma; the exponent form has no point to
        // replace.
        QCOMPARE(FloatToStr(value), QString(text).replace('.', ','));
        // What is written reads back (to the 15 digits kept).
        QCOMPARE(SafeStrToFloat(FloatToStr(value)),
                 SafeStrToFloat(QString(text).replace('.', ',')));
        // Fifteen significant digits keep the relative error near 1e-15. For example,
        // 0.333333333333333 differs from 1/3 by about 3.3e-16.
        QVERIFY(qAbs(SafeStrToFloat(FloatToStr(value)) - value) <= qAbs(value) * 1e-14);
    }

    void safeStrToFloat_data() {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        // A text with nothing in it reads as 0. Every rejected text below also gives 0.0, so these
        // rows check only for that value.
        QTest::newRow("empty") << "."
                               << "" << 0.0;
        QTest::newRow("blanks only") << "."
                                     << "   " << 0.0;
        QTest::newRow("plain") << "."
                               << "1.5" << 1.5;
        QTest::newRow("blanks around") << "."
                                       << " \t2.5 " << 2.5;
        QTest::newRow("signs") << "."
                               << "-0.25" << -0.25;
        QTest::newRow("plus") << "."
                              << "+3" << 3.0;
        QTest::newRow("no integer part") << "."
                                         << ".5" << 0.5;
        QTest::newRow("no fraction") << "."
                                     << "5." << 5.0;
        QTest::newRow("exponent") << "."
                                  << "1e3" << 1000.0;
        QTest::newRow("signed exponent") << "."
                                         << "-1.5E-2" << -0.015;
        // Only the installed DecimalSeparator counts as a decimal point. The other mark, thousands
        // grouping and a second separator all make the text invalid.
        QTest::newRow("comma locale") << ","
                                      << "1,5" << 1.5;
        QTest::newRow("word") << "."
                              << "abc" << 0.0;
        QTest::newRow("comma in dot locale") << "."
                                             << "1,5" << 0.0;
        QTest::newRow("dot in comma locale") << ","
                                             << "1.5" << 0.0;
        QTest::newRow("thousands") << "."
                                   << "1,000.50" << 0.0;
        QTest::newRow("two separators") << "."
                                        << "1.2.3" << 0.0;
        // Infinity, NaN, hex notation and results beyond the range of a double are all refused.
        QTest::newRow("inf") << "."
                             << "inf" << 0.0;
        QTest::newRow("infinity") << "."
                                  << "-Infinity" << 0.0;
        QTest::newRow("nan") << "."
                             << "nan" << 0.0;
        QTest::newRow("hex") << "."
                             << "0x1A" << 0.0;
        QTest::newRow("exponent without digits") << "."
                                                 << "1e" << 0.0;
        QTest::newRow("exponent sign only") << "."
                                            << "1e+" << 0.0;
        QTest::newRow("separator only") << "."
                                        << "." << 0.0;
        QTest::newRow("sign only") << "."
                                   << "-" << 0.0;
        QTest::newRow("two signs") << "."
                                   << "--1" << 0.0;
        QTest::newRow("inner blank") << "."
                                     << "1 5" << 0.0;
        QTest::newRow("trailing text") << "."
                                       << "12abc" << 0.0;
        QTest::newRow("overflow") << "."
                                  << "1e400" << 0.0;
        // Only ASCII digits are read as digits.
        QTest::newRow("arabic digits") << "." << QString::fromUtf8("١٢") << 0.0;
    }
    void safeStrToFloat() {
        QFETCH(QString, separator);
        QFETCH(QString, text);
        QFETCH(double, value);
        FormatSettings fs = enGB();
        // The separator column holds one character, and it is the only change from en_GB.
        fs.DecimalSeparator = separator.at(0);
        setFmt(fs);
        QCOMPARE(SafeStrToFloat(text), value);
        // Bytes read straight from the store go the same way.
        if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
            const QByteArray bytes = text.toLatin1();
            QCOMPARE(SafeStrToFloat(QLatin1String(bytes)), value);
        }
    }

    void rounding_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("rounded");
        // Ties round away from zero on the decimal value as written. 2.675 and 1.005, whose
        // doubles lie just below the tie, still give 2.68 and 1.01.
        QTest::newRow("0.125") << 0.125 << 2 << "0.13" << 0.13;
        QTest::newRow("0.005") << 0.005 << 2 << "0.01" << 0.01;
        QTest::newRow("2.675") << 2.675 << 2 << "2.68" << 2.68;
        QTest::newRow("1.005") << 1.005 << 2 << "1.01" << 1.01;
        QTest::newRow("-0.125") << -0.125 << 2 << "-0.13" << -0.13;
        QTest::newRow("below half") << 0.1249 << 2 << "0.12" << 0.12;
        QTest::newRow("0.5 to integer") << 0.5 << 0 << "1" << 1.0;
        QTest::newRow("-2.5 to integer") << -2.5 << 0 << "-3" << -3.0;
        // Rounding can carry into a new integer digit: 9.995 becomes 10.00.
        QTest::newRow("carry") << 9.995 << 2 << "10.00" << 10.0;
        // A negative value that rounds to zero gives positive zero, so "0.00" is printed without a
        // minus sign.
        QTest::newRow("negative to zero") << -0.004 << 2 << "0.00" << 0.0;
        QTest::newRow("pads") << 1.5 << 4 << "1.5000" << 1.5;
        // FormatFixed pads with zeros up to the requested number of decimals.
        QTest::newRow("tiny") << 1e-7 << 4 << "0.0000" << 0.0;
        QTest::newRow("large") << 1234567.125 << 2 << "1234567.13" << 1234567.13;
    }
    void rounding() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QFETCH(double, rounded);
        QCOMPARE(FormatFixed(value, decimals), text);
        QCOMPARE(RoundHalfAway(value, decimals), rounded);
        // This holds for every row: RoundHalfAway must not return negative zero.
        QVERIFY(!std::signbit(RoundHalfAway(-0.004, 2)));
    }

    void fixedWidthAndSeparator() {
        // The third argument is a minimum width. 1.5000 is padded with two spaces to 8 characters,
        // while a text longer than the width is left whole.
        QCOMPARE(FormatFixed(1.5, 4, 8), QString("  1.5000"));
        QCOMPARE(FormatFixed(-12.345, 2, 3), QString("-12.35"));
        setFmt(german());
        // FormatFixed uses the decimal separator but no thousands grouping.
        QCOMPARE(FormatFixed(1234.5, 2), QString("1234,50"));
    }

    void currency_data() {
        QTest::addColumn<int>("currencyFormat");
        QTest::addColumn<int>("negCurrFormat");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // The index is CurrencyFormat: 0 puts the symbol before the number and 1 after it, while 2
        // and 3 do the same with a space between.
        const QString forms[4] = {"£1,234.50", "1,234.50£", "£ 1,234.50", "1,234.50 £"};
        for (int f = 0; f < 4; ++f)
            QTest::addRow("positive %d", f) << f << 0 << 1234.5 << forms[f];
        // The index is NegCurrFormat. Each form sets where the minus sign or parentheses, the
        // symbol and any space go.
        const QString negative[16] = {"(£1,234.50)", "-£1,234.50",  "£-1,234.50",   "£1,234.50-",
                                      "(1,234.50£)", "-1,234.50£",  "1,234.50-£",   "1,234.50£-",
                                      "-1,234.50 £", "-£ 1,234.50", "1,234.50 £-",  "£ 1,234.50-",
                                      "£ -1,234.50", "1,234.50- £", "(£ 1,234.50)", "(1,234.50 £)"};
        for (int f = 0; f < 16; ++f)
            QTest::addRow("negative %d", f) << 0 << f << -1234.5 << negative[f];
        // Without an argument two decimals are used, with ties away from zero, so 0.125 gives 0.13
        // and -0.125 gives -0.13.
        QTest::newRow("half away") << 0 << 1 << 0.125 << "£0.13";
        QTest::newRow("negative half away") << 0 << 1 << -0.125 << "-£0.13";
        // -0.004 rounds to zero and is printed as a plain zero, without the parentheses that form
        // 0 uses for negatives.
        QTest::newRow("rounds to zero") << 0 << 0 << -0.004 << "£0.00";
        QTest::newRow("millions") << 0 << 1 << -1234567.891 << "-£1,234,567.89";
        // Grouping is applied after rounding: 999.999 becomes 1000.00 and so gains a thousands
        // separator.
        QTest::newRow("under a thousand") << 0 << 1 << 999.999 << "£1,000.00";
    }
    void currency() {
        QFETCH(int, currencyFormat);
        QFETCH(int, negCurrFormat);
        QFETCH(double, value);
        QFETCH(QString, text);
        FormatSettings fs = enGB();
        fs.CurrencyFormat = currencyFormat;
        fs.NegCurrFormat = negCurrFormat;
        setFmt(fs);
        QCOMPARE(FormatCurrency(value), text);
    }

    void currencyDecimalsAndSymbol() {
        // The second argument sets the decimals. 0.0125 to three places is a tie and goes away
        // from zero; 12.5 to none gives 13.
        QCOMPARE(FormatCurrency(0.0125, 3), QString("£0.013"));
        QCOMPARE(FormatCurrency(12.5, 0), QString("£13"));
        setFmt(german());
        QCOMPARE(FormatCurrency(-1234567.891), QString::fromUtf8("-1.234.567,89 €"));
        // The settings' override replaces only the symbol.
        Fmt().CurrencyString = "EUR";
        QCOMPARE(FormatCurrency(0.5), QString("0,50 EUR"));
        Fmt().CurrencyDecimals = 1;
        // With one decimal, 0.25 rounds half away from zero to 0.3.
        QCOMPARE(FormatCurrency(0.25), QString("0,3 EUR"));
    }

    void fromLocale_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shortDate");
        QTest::addColumn<QString>("dateSeparator");
        QTest::addColumn<QString>("timeFormat");
        QTest::addColumn<QString>("separators"); // decimal, thousand
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("currencyFormat");
        QTest::addColumn<int>("negCurrFormat");
        QTest::addColumn<QString>("localeName");
        // C and POSIX yield the same settings as the defaults, locale name en_GB included.
        QTest::newRow("C") << "C"
                           << "dd/MM/yyyy"
                           << "/"
                           << "HH:mm:ss"
                           << ".,"
                           << "£" << 0 << 1 << "en_GB";
        QTest::newRow("POSIX") << "POSIX"
                               << "dd/MM/yyyy"
                               << "/"
                               << "HH:mm:ss"
                               << ".,"
                               << "£" << 0 << 1 << "en_GB";
        QTest::newRow("en_US") << "en_US"
                               << "M/d/yy"
                               << "/"
                               << "h:mm:ss tt"
                               << ".,"
                               << "$" << 0 << 0 << "en_US";
        QTest::newRow("de_DE") << "de_DE"
                               << "dd.MM.yy"
                               << "."
                               << "HH:mm:ss"
                               << ",."
                               << "€" << 3 << 8 << "de_DE";
        // Swedish groups digits with a no-break space, which is the second character of the
        // separators column.
        QTest::newRow("sv_SE") << "sv_SE"
                               << "yyyy-MM-dd"
                               << "-"
                               << "HH:mm:ss" << QString::fromUtf8(",\u00a0") << "kr" << 3 << 8
                               << "sv_SE";
    }
    void fromLocale() {
        QFETCH(QString, name);
        QFETCH(QString, shortDate);
        QFETCH(QString, dateSeparator);
        QFETCH(QString, timeFormat);
        QFETCH(QString, separators);
        QFETCH(QString, symbol);
        QFETCH(int, currencyFormat);
        QFETCH(int, negCurrFormat);
        QFETCH(QString, localeName);
        const FormatSettings fs = FormatSettings::fromLocale(QLocale(name));
        QCOMPARE(fs.ShortDateFormat, shortDate);
        QCOMPARE(fs.DateSeparator, dateSeparator.at(0));
        QCOMPARE(fs.TimeFormat, timeFormat);
        // Every locale in the table gets ':' as time separator and two currency decimals.
        QCOMPARE(fs.TimeSeparator, QChar(':'));
        QCOMPARE(fs.DecimalSeparator, separators.at(0));
        QCOMPARE(fs.ThousandSeparator, separators.at(1));
        QCOMPARE(fs.CurrencyString, symbol);
        QCOMPARE(fs.CurrencyFormat, currencyFormat);
        QCOMPARE(fs.NegCurrFormat, negCurrFormat);
        QCOMPARE(fs.CurrencyDecimals, 2);
        QCOMPARE(fs.LocaleName, localeName);
        // Whatever the locale, its own dates read back.
        setFmt(fs);
        FakeClock clock(midYear(2026));
        // 31 is above 12, so a date whose day and month were swapped could not read back as the
        // same date.
        QCOMPARE(StrToDate(DateToStr(QDate(2026, 12, 31))), QDate(2026, 12, 31));
    }
    void loadOrCreateWritesOnceThenReads() {
        auto reg = RegistryStore::openInMemory();
        const char* key = FormatSettings::StoreKey;
        // The store is empty, so the key is created from the system locale and what is written is
        // returned.
        const FormatSettings created = FormatSettings::loadOrCreate(*reg);
        const QMap<QString, QString> expected =
            asStored(FormatSettings::fromLocale(QLocale::system()));
        QCOMPARE(asStored(created), expected);
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            const auto value = reg->readValue(key, it.key());
            QVERIFY2(value, qPrintable(it.key()));
            // 'i' values must be stored as DWORDs and the others as strings.
            if (it.key().startsWith('i')) {
                QCOMPARE(value->type, RegType::Dword);
                QCOMPARE(QString::number(value->dword), it.value());
            } else {
                QCOMPARE(value->type, RegType::Sz);
                QCOMPARE(value->text, it.value());
            }
        }

        // Once the key exists its values hold, whatever the desktop's locale.
        store(*reg, german());
        QCOMPARE(asStored(FormatSettings::loadOrCreate(*reg)), asStored(german()));
    }

    // Each stored value is checked as it is read; one that is no sane
    // format reads as missing and the system locale's value stands.
    void loadOrCreateFallsBackPerField_data() {
        QTest::addColumn<RegValue>("bad");
        QTest::addColumn<bool>("kept");
        const auto bad = [](const char* name, const RegValue& value) {
            // A refused value is replaced by the fallback settings' value for that field.
            QTest::newRow(name) << value << false;
        };
        const auto good = [](const char* name, const RegValue& value) {
            // An accepted value is returned as it was stored.
            QTest::newRow(name) << value << true;
        };
        // A separator must be a single character that is not a digit in any script, a blank or a
        // control character.
        bad("digit as decimal", sz("sDecimal", "5"));
        bad("arabic digit as decimal", sz("sDecimal", QString(QChar(0x0665))));
        bad("digit as thousands", sz("sThousand", "0"));
        bad("digit as date separator", sz("sDate", "1"));
        bad("digit as time separator", sz("sTime", "9"));
        bad("empty decimal", sz("sDecimal", ""));
        bad("two-character decimal", sz("sDecimal", ",,"));
        bad("tab as thousands", sz("sThousand", "\t"));
        bad("line break as date separator", sz("sDate", "\n"));
        // The thousands separator may not equal the decimal comma of the German settings.
        bad("thousands same as decimal", sz("sThousand", ","));
        // A currency symbol may have at most five characters and no line breaks or control
        // characters. Values of 1 MB are refused outright.
        bad("1 MB symbol", sz("sCurrency", QString(1 << 20, '$')));
        bad("six-character symbol", sz("sCurrency", "ABCDEF"));
        bad("symbol with a line break", sz("sCurrency", "E\nU"));
        bad("symbol with a control character", sz("sCurrency", QString("E") + QChar(0x1B)));
        bad("1 MB date picture", sz("sShortDate", "dd/MM/yyyy" + QString(1 << 20, ' ')));
        bad("time picture with a line break", sz("sTimeFormat", "HH:mm\nss"));
        bad("1 MB locale name", sz("LocaleName", QString(1 << 20, 'x')));
        good("no-break space as thousands", sz("sThousand", QString(QChar(0x00A0))));
        good("empty symbol", sz("sCurrency", ""));
        // Five characters that include a direction mark pass, so that mark is not treated as a
        // control character.
        good("five characters with a direction mark",
             sz("sCurrency", QString::fromUtf8("ج.م.\u200F")));
        // Four characters outside the 16-bit range pass although they take eight UTF-16 units, so
        // the limit is counted in characters.
        good("four characters beyond 16 bits",
             sz("sCurrency", QString::fromUtf8("𞤊𞤅𞤊𞤀")));
        // A value of the wrong type is refused just as a malformed one is.
        bad("picture as number", dword("sShortDate", 1));
        bad("empty picture", sz("sShortDate", ""));
        // A date picture must contain a year.
        bad("picture without year", sz("sShortDate", "dd.MM"));
        bad("long date separator", sz("sDate", "--"));
        bad("empty time picture", sz("sTimeFormat", " "));
        bad("decimal as number", dword("sDecimal", 44));
        bad("empty thousands", sz("sThousand", ""));
        bad("symbol as number", dword("sCurrency", 1));
        bad("format as text", sz("iCurrency", "3"));
        // Currency form 4, negative forms 16 and -1, and ten currency digits are all outside the
        // accepted values.
        bad("format 4", dword("iCurrency", 4));
        bad("negative form 16", dword("iNegCurr", 16));
        bad("negative form -1", dword("iNegCurr", -1));
        bad("10 decimals", dword("iCurrDigits", 10));
        bad("empty locale name", sz("LocaleName", ""));
    }
    void loadOrCreateFallsBackPerField() {
        QFETCH(RegValue, bad);
        QFETCH(bool, kept);
        auto reg = RegistryStore::openInMemory();
        store(*reg, german());
        // A single stored value is overwritten after the complete German set.
        reg->writeValue(FormatSettings::StoreKey, bad);
        QMap<QString, QString> expected = asStored(german());
        // The expected map is German apart from the damaged field. That field holds the stored
        // text when kept, or otherwise the otherSystem value. Every DWORD row is marked as not
        // kept, so its empty text is never used.
        expected[bad.name] = kept ? bad.text : asStored(otherSystem()).value(bad.name);
        // The second argument supplies the settings that refused fields fall back to.
        QCOMPARE(asStored(FormatSettings::loadOrCreate(*reg, otherSystem())), expected);
    }

    // Every locale's own formats pass the checks, so the limits refuse only
    // damage.
    void everyLocalePassesTheChecks() {
        const QList<QLocale> all = QLocale::matchingLocales(
            QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
        // More than 100 locales must be checked for the result to cover real variety.
        QVERIFY(all.size() > 100);
        for (const QLocale& locale : all) {
            const FormatSettings fs = FormatSettings::fromLocale(locale);
            // A failing locale is named in the message.
            QVERIFY2(IsCurrencySymbol(fs.CurrencyString), qPrintable(locale.name()));
            for (QChar c : {fs.DateSeparator, fs.TimeSeparator, fs.DecimalSeparator})
                QVERIFY2(IsSeparator(c), qPrintable(locale.name()));
        }
    }
};

WENDREL_TEST_GUILESS_MAIN(TestLocale)
#include "tst_locale.moc"
