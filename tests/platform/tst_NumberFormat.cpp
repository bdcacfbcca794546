/*
 * Checks NumberFormat's conversions between numbers and text. On output it covers general, fixed,
 * grouped, currency and thousands formats; on input it covers the float and integer readers, which
 * throw EConvertError or return an empty optional. Most rows set QLocale's default, and cleanup
 * puts en_US back after each one. CommaCLocale switches the C library's LC_NUMERIC to a decimal
 * comma for a scope, so ignoresCLocale and longDoubleRoundTrip can show that the conversions
 * follow QLocale and not the C library. longDoubleRoundTrip and readsAsCLibraryDoes compare long
 * doubles bit for bit through sameBits; readsAsCLibraryDoes takes its expected values from
 * strtold_l in the "C" locale.
 */
#include "platform/Exceptions.h"
#include "platform/NumberFormat.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QtTest>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

using namespace NumberFormat;

namespace {

// The C library's number format set to a decimal comma, as on a German desktop, for the
// lifetime of the object: its printf would write "8,75" and its strtod stop at "8.75".
class CommaCLocale
{
public:
    // setlocale with a null name only queries; the returned string can be overwritten by the next
    // setlocale call, which is why it is copied into a QByteArray.
    CommaCLocale() : m_previous(std::setlocale(LC_NUMERIC, nullptr))
    {
        // Active only if the locale exists and its decimal point really is a comma;
        // QVERIFY_COMMA_C_LOCALE fails the test otherwise.
        m_active = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr &&
                   std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    }
    // Restores the saved name even when the switch failed.
    ~CommaCLocale() { std::setlocale(LC_NUMERIC, m_previous.constData()); }
    // A copy would restore the locale a second time when it was destroyed.
    CommaCLocale(const CommaCLocale&) = delete;
    CommaCLocale& operator=(const CommaCLocale&) = delete;

    bool active() const { return m_active; }

private:
    QByteArray m_previous;
    bool m_active = false;
};

// Fails the test, rather than letting it pass under a period-using C library, when the comma
// locale is missing.
#define QVERIFY_COMMA_C_LOCALE(guard)                                                              \
    QVERIFY2((guard).active(), "the C library has no de_DE.UTF-8 locale; "                         \
                               "scripts/install-deps.sh generates it")

// Unlike ==, a bitwise match also tells -0 from +0.
bool sameBits(long double a, long double b)
{
    // The 80 bits of the x87 format; the padding after them is not part of the value.
    return std::memcmp(&a, &b, 10) == 0;
}

} // namespace

class tst_NumberFormat : public QObject
{
    Q_OBJECT

private slots:
    // Each row sets its own default locale; restoring en_US here keeps one de_DE row from changing
    // the next.
    void cleanup() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void general_data();
    void general();
    void fixedTerm_data();
    void fixedTerm();
    void currency_data();
    void currency();
    void parseFloat_data();
    void parseFloat();
    void parseInteger_data();
    void parseInteger();
    void parseInt32Range();
    void formatThousands_data();
    void formatThousands();
    void ignoresCLocale_data();
    void ignoresCLocale();
    void longDoubleRoundTrip_data();
    void longDoubleRoundTrip();
    void readsAsCLibraryDoes();
};

void tst_NumberFormat::general_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("100000") << "en_US" << 100000.0 << "100000";
    QTest::newRow("8.75") << "en_US" << 8.75 << "8.75";
    QTest::newRow("786.7") << "en_US" << 786.7 << "786.7";
    QTest::newRow("8,75 with a decimal comma") << "de_DE" << 8.75 << "8,75";
    QTest::newRow("zero") << "en_US" << 0.0 << "0";
    QTest::newRow("1E20") << "en_US" << 1e20 << "1E20";
    QTest::newRow("1.5E-5") << "en_US" << 1.5e-5 << "1.5E-5";
    QTest::newRow("1,5E-5") << "de_DE" << 1.5e-5 << "1,5E-5";
    QTest::newRow("-0.0001 stays plain") << "en_US" << -0.0001 << "-0.0001";
    // Plain notation reaches down to 0.0001; 0.00001 turns scientific, with an upper-case E and no
    // padding of the exponent.
    QTest::newRow("0.00001 is scientific") << "en_US" << 0.00001 << "1E-5";
    // Plain up to 15 integer digits; 10^15 has 16 and turns scientific.
    QTest::newRow("just below 10^15 stays plain")
        << "en_US" << 999999999999999.0 << "999999999999999";
    QTest::newRow("10^15 is scientific") << "en_US" << 1e15 << "1E15";
    // 0.1 + 0.2 is slightly above 0.3 in binary; rounded to 15 significant digits it becomes 0.3,
    // and the trailing zeros drop.
    QTest::newRow("15 digits, no trailing zeros") << "en_US" << 0.1 + 0.2 << "0.3";
    QTest::newRow("negative exponent sign only") << "en_US" << -2.5e30 << "-2.5E30";
    // Rounded to 15 significant digits: 786.700406427565.
    QTest::newRow("payment 786.700406...") << "en_US" << 786.70040642756459 << "786.700406427565";
}

void tst_NumberFormat::general()
{
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(formatGeneral(value), text);
}

void tst_NumberFormat::fixedTerm_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("30.00") << "en_US" << 30.0 << "30.00";
    // Unlike formatCurrency, formatFixed rounds a half away from zero: 0.125 gives 0.13 and -0.125
    // gives -0.13.
    QTest::newRow("0.125 rounds half away to 0.13") << "en_US" << 0.125 << "0.13";
    QTest::newRow("-0.125 rounds to -0.13") << "en_US" << -0.125 << "-0.13";
    // 364/365 is about 0.99726 and rounds up to 1.00.
    QTest::newRow("0.997 shows 1.00") << "en_US" << 364.0 / 365 << "1.00";
    QTest::newRow("1,00 with a decimal comma") << "de_DE" << 1.0 << "1,00";
    QTest::newRow("0.5") << "en_US" << 0.5 << "0.50";
    QTest::newRow("zero") << "en_US" << 0.0 << "0.00";
    QTest::newRow("no grouping") << "en_US" << 1234567.0 << "1234567.00";
    // 123456789012.345 has 12 integer digits, which use up all 12 significant digits, so the
    // decimals print as 00.
    QTest::newRow("12 significant digits") << "en_US" << 123456789012.345 << "123456789012.00";
    // Beyond 12 integer digits the text falls back to general notation.
    QTest::newRow("beyond 12 integer digits: general") << "en_US" << 1e13 << "1E13";
    // 9.999 rounds to 10.00, gaining an integer digit.
    QTest::newRow("carry into a new digit") << "en_US" << 9.999 << "10.00";
}

void tst_NumberFormat::fixedTerm()
{
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(locale));
    // 12 significant digits and 2 decimals, the pair the rows are written for.
    QCOMPARE(formatFixed(value, 12, 2), text);
}

void tst_NumberFormat::currency_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("$786.70") << "en_US" << 786.700406 << "$786.70";
    QTest::newRow("$183,212.15") << "en_US" << 183212.146 << "$183,212.15";
    QTest::newRow("negative in the locale's form") << "en_US" << -100000.0 << "($100,000.00)";
    // Both values are exact in binary, so these are true ties: 0.125 goes to 0.12 and 0.375 to
    // 0.38, the even cent.
    QTest::newRow("ties to even 0.125 -> 0.12") << "en_US" << 0.125 << "$0.12";
    QTest::newRow("ties to even 0.375 -> 0.38") << "en_US" << 0.375 << "$0.38";
    QTest::newRow("zero") << "en_US" << 0.0 << "$0.00";
    // -0.001 rounds to zero cents and shows without the negative form.
    QTest::newRow("tiny negative rounds to zero") << "en_US" << -0.001 << "$0.00";
    QTest::newRow("1E13 in general notation") << "en_US" << 1e13 << "1E13";
    QTest::newRow("12 integer digits") << "en_US" << 999999999999.0 << "$999,999,999,999.00";
    QTest::newRow("de_DE") << "de_DE" << 786.700406 << QString::fromUtf8("786,70\u00a0€");
    QTest::newRow("de_DE grouping")
        << "de_DE" << 183212.146 << QString::fromUtf8("183.212,15\u00a0€");
    QTest::newRow("de_DE negative")
        << "de_DE" << -100000.0 << QString::fromUtf8("-100.000,00\u00a0€");
}

void tst_NumberFormat::currency()
{
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(formatCurrency(value), text);
}

void tst_NumberFormat::parseFloat_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");

    QTest::newRow("8.75") << "en_US"
                          << "8.75" << true << 8.75;
    QTest::newRow("blanks and sign") << "en_US"
                                     << "  -8.75 " << true << -8.75;
    QTest::newRow("exponent") << "en_US"
                              << "1.5E-5" << true << 1.5e-5;
    QTest::newRow("lower-case exponent") << "en_US"
                                         << "2e3" << true << 2000.0;
    QTest::newRow("trailing point") << "en_US"
                                    << "5." << true << 5.0;
    QTest::newRow("8,75 under de_DE") << "de_DE"
                                      << "8,75" << true << 8.75;
    // Only the default locale's decimal separator is accepted, so a comma fails under en_US and a
    // period fails under de_DE.
    QTest::newRow("8,75 under en_US") << "en_US"
                                      << "8,75" << false << 0.0;
    QTest::newRow("8.75 under de_DE") << "de_DE"
                                      << "8.75" << false << 0.0;
    // Group separators are refused when reading, though output uses them.
    QTest::newRow("grouping") << "en_US"
                              << "100,000" << false << 0.0;
    QTest::newRow("empty") << "en_US"
                           << "" << false << 0.0;
    QTest::newRow("letters") << "en_US"
                             << "abc" << false << 0.0;
    QTest::newRow("sign alone") << "en_US"
                                << "-" << false << 0.0;
    QTest::newRow("two points") << "en_US"
                                << "1.2.3" << false << 0.0;
    QTest::newRow("exponent without digits") << "en_US"
                                             << "1E" << false << 0.0;
    QTest::newRow("NaN") << "en_US"
                         << "NaN" << false << 0.0;
    // 1E5000 is too large for a long double and is refused, while 1E-5000 is too small and reads
    // as 0.
    QTest::newRow("beyond extended range") << "en_US"
                                           << "1E5000" << false << 0.0;
    QTest::newRow("below extended range: zero") << "en_US"
                                                << "1E-5000" << true << 0.0;
    QTest::newRow("plus sign") << "en_US"
                               << "+8.75E+1" << true << 87.5;
    // Digits may start right after the separator: -,5 is -0.5 under de_DE.
    QTest::newRow("leading point") << "de_DE"
                                   << "-,5" << true << -0.5;
    QTest::newRow("leading zeros") << "en_US"
                                   << "00012.5e-0002" << true << 0.125;
    // An exponent with twenty digits still reads, underflowing to 0.
    QTest::newRow("exponent far beyond any bound") << "en_US"
                                                   << "1E-99999999999999999999" << true << 0.0;
    QTest::newRow("hexadecimal is no float") << "en_US"
                                             << "0x10" << false << 0.0;
    QTest::newRow("infinity is no float") << "en_US"
                                          << "inf" << false << 0.0;
}

void tst_NumberFormat::parseFloat()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    QLocale::setDefault(QLocale(locale));
    if (valid) {
        // Compared as double, since each expected value is a double literal.
        QCOMPARE(static_cast<double>(NumberFormat::parseFloat(text)), value);
    } else {
        QVERIFY_THROWS_EXCEPTION(EConvertError, NumberFormat::parseFloat(text));
    }
}

void tst_NumberFormat::parseInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("value");

    // tryParseInteger returns an empty optional instead of throwing; it accepts 0x, 0X and $
    // prefixes but no decimals.
    QTest::newRow("1") << "1" << true << qint64(1);
    QTest::newRow("2") << "2" << true << qint64(2);
    QTest::newRow("0x1") << "0x1" << true << qint64(1);
    QTest::newRow("0X1F") << "0X1F" << true << qint64(31);
    QTest::newRow("$1") << "$1" << true << qint64(1);
    QTest::newRow("negative") << "-7" << true << qint64(-7);
    QTest::newRow("yes") << "yes" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("1.5") << "1.5" << false << qint64(0);
    QTest::newRow("0x alone") << "0x" << false << qint64(0);
}

void tst_NumberFormat::parseInteger()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, value);
    const auto parsed = tryParseInteger(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QCOMPARE(*parsed, value);
}

void tst_NumberFormat::parseInt32Range()
{
    // Exactly the qint32 range: 2147483648 is one past the maximum and throws, and so does 1E20.
    QCOMPARE(parseInt32(QStringLiteral("2147483647")), std::numeric_limits<qint32>::max());
    QCOMPARE(parseInt32(QStringLiteral("-2147483648")), std::numeric_limits<qint32>::min());
    QVERIFY_THROWS_EXCEPTION(EConvertError, parseInt32(QStringLiteral("2147483648")));
    QVERIFY_THROWS_EXCEPTION(EConvertError, parseInt32(QStringLiteral("1E20")));
}

void tst_NumberFormat::formatThousands_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("0") << "en_US" << qint64(0) << "0";
    QTest::newRow("999") << "en_US" << qint64(999) << "999";
    QTest::newRow("1000") << "en_US" << qint64(1000) << "1,000";
    QTest::newRow("1234567") << "en_US" << qint64(1234567) << "1,234,567";
    // Still grouped with commas under de_DE: FormatThousands does not follow the default locale.
    QTest::newRow("de_DE keeps the comma") << "de_DE" << qint64(1500000) << "1,500,000";
    QTest::newRow("six digits") << "en_US" << qint64(100000) << "100,000";
    QTest::newRow("beyond 32 bits") << "de_DE" << qint64(4294967296) << "4,294,967,296";
    QTest::newRow("largest") << "en_US" << std::numeric_limits<qint64>::max()
                             << "9,223,372,036,854,775,807";
    QTest::newRow("negative") << "en_US" << qint64(-1234) << "-1,234";
    // The most negative qint64 has no positive counterpart, and its digits must still come out
    // right.
    QTest::newRow("most negative")
        << "en_US" << std::numeric_limits<qint64>::min() << "-9,223,372,036,854,775,808";
}

void tst_NumberFormat::formatThousands()
{
    QFETCH(QString, locale);
    QFETCH(qint64, value);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(FormatThousands(value), text);
}

void tst_NumberFormat::ignoresCLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("general");  // formatGeneral(8.75)
    QTest::addColumn<QString>("fixed");    // formatFixed(30.125, 12, 2)
    QTest::addColumn<QString>("grouped");  // formatGrouped(123456.789, 2)
    QTest::addColumn<QString>("currency"); // formatCurrency(786.700406)
    QTest::addColumn<QString>("payment");  // text of 786.700406, read back

    QTest::newRow("en_US") << "en_US"
                           << "8.75"
                           << "30.13"
                           << "123,456.79"
                           << "$786.70"
                           << "786.700406";
    // 30.125 is exact in binary; fixed rounding takes the half away from zero, giving 30.13.
    QTest::newRow("de_DE") << "de_DE"
                           << "8,75"
                           << "30,13"
                           << "123.456,79" << QString::fromUtf8("786,70\u00a0€") << "786,700406";
}

void tst_NumberFormat::ignoresCLocale()
{
    // Every conversion under a decimal-comma C library, whatever the user's own format.
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    // Switched after the QLocale default is set, and put back when comma leaves scope at the end
    // of the row.
    const CommaCLocale comma;
    QVERIFY_COMMA_C_LOCALE(comma);

    QTEST(formatGeneral(8.75), "general");
    QTEST(formatFixed(30.125, 12, 2), "fixed");
    QTEST(formatGrouped(123456.789, 2), "grouped");
    QTEST(formatCurrency(786.700406), "currency");
    // The expectation swaps the point for decimalSeparator(), so one line fits both rows.
    QCOMPARE(formatGeneral(1.5e-5),
             QString(QStringLiteral("1.5E-5")).replace('.', decimalSeparator()));

    QFETCH(QString, payment);
    // payment is the locale's own text of 786.700406 and must read back under the comma C library.
    QCOMPARE(NumberFormat::parseFloat(payment), 786.700406L);
    QCOMPARE(NumberFormat::parseFloat(formatGeneral(8.75)), 8.75L);
    // With an explicit separator, tryParseFloat reads a period or a comma text in both rows,
    // whichever default locale is set.
    QCOMPARE(tryParseFloat(QStringLiteral("8.75"), QLatin1Char('.')).value_or(0), 8.75L);
    QCOMPARE(tryParseFloat(QStringLiteral("6,125"), QLatin1Char(',')).value_or(0), 6.125L);
    QCOMPARE(NumberFormat::parseFloat(QStringLiteral("1E3")), 1000.0L);
    QCOMPARE(parseInt32(QStringLiteral("-2147483648")), std::numeric_limits<qint32>::min());
    // Commas in both rows, matching formatThousands above.
    QCOMPARE(FormatThousands(1234567), QStringLiteral("1,234,567"));
}

void tst_NumberFormat::longDoubleRoundTrip_data()
{
    QTest::addColumn<long double>("value");
    using L = std::numeric_limits<long double>;
    QTest::newRow("0.1") << 0.1L;
    QTest::newRow("1/3") << 1.0L / 3;
    QTest::newRow("payment") << 786.70040642756459L;
    // One step above 1, the finest difference at that size that the 21-digit text must keep.
    QTest::newRow("next after 1") << std::nextafter(1.0L, 2.0L);
    QTest::newRow("largest") << L::max();
    QTest::newRow("negative largest") << -L::max();
    QTest::newRow("smallest normal") << L::min();
    // min() minus denorm_min() is the largest subnormal; denorm_min and its multiples sit where
    // precision is lowest.
    QTest::newRow("largest subnormal") << L::min() - L::denorm_min();
    QTest::newRow("smallest subnormal") << L::denorm_min();
    QTest::newRow("three smallest subnormals") << -3 * L::denorm_min();
    // Below min(), about 3.4E-4932, so this too is subnormal.
    QTest::newRow("subnormal 1E-4940") << 1e-4940L;
}

void tst_NumberFormat::longDoubleRoundTrip()
{
    // 21 significant digits name every 80-bit value; its text reads back to the same bits in
    // either of the user's formats and under a decimal-comma C library.
    QFETCH(long double, value);
    const CommaCLocale comma;
    QVERIFY_COMMA_C_LOCALE(comma);
    // Both user formats run inside one row, under the same CommaCLocale.
    for (const char* locale : {"en_US", "de_DE"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        // The second argument asks for 21 significant digits.
        const QString text = formatGeneral(value, 21);
        const auto read = tryParseFloat(text);
        QVERIFY2(read.has_value(), qPrintable(text));
        // On a mismatch the message shows the text and what it read back as, both at 21 digits.
        QVERIFY2(sameBits(*read, value),
                 qPrintable(text + QStringLiteral(" reads back as ") + formatGeneral(*read, 21)));
    }
}

void tst_NumberFormat::readsAsCLibraryDoes()
{
    // The nearest long double, as the C library's own reader in its "C" locale finds it: texts
    // of random digits over the whole range, the subnormal one and just beyond both ends.
    locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    QVERIFY(cLocale != locale_t(0));
    // A fixed seed gives the same 4000 texts on every run, so a failure repeats.
    QRandomGenerator random(20260412);
    int compared = 0;
    for (int round = 0; round < 4000; ++round) {
        QByteArray text;
        // Up to 30 digits, more than 21, so many texts fall between two long doubles and must be
        // rounded to the nearer one.
        const int digits = 1 + random.bounded(30);
        for (int k = 0; k < digits; ++k)
            text += char('0' + random.bounded(10));
        // Half the texts get a point, anywhere from before the first digit to after the last.
        if (random.bounded(2))
            text.insert(random.bounded(digits + 1), '.');
        int exponent;
        // round % 4 cycles through four exponent ranges, so each one gets 1000 texts.
        switch (round % 4) {
        case 0:
            exponent = random.bounded(-60, 60);
            break;
        case 1:
            exponent = random.bounded(-4990, -4900); // the subnormal range and below it
            break;
        case 2:
            exponent = random.bounded(4900, 4940); // up to and beyond the largest value
            break;
        default:
            exponent = random.bounded(-4960, 4960);
            break;
        }
        text += 'e' + QByteArray::number(exponent);
        const long double expected = strtold_l(text.constData(), nullptr, cLocale);
        const auto read = tryParseFloat(QString::fromLatin1(text), QLatin1Char('.'));
        // Where the C reader overflows to infinity, tryParseFloat must refuse the text.
        if (std::isinf(expected)) {
            QVERIFY2(!read.has_value(), text.constData());
            continue;
        }
        QVERIFY2(read.has_value(), text.constData());
        QVERIFY2(sameBits(*read, expected), text.constData());
        ++compared;
    }
    freelocale(cLocale);
    // At least 3000 of the 4000 texts must have read as finite values, so refused overflow texts
    // cannot make up most of the run.
    QVERIFY(compared > 3000);
}

QTEST_GUILESS_MAIN(tst_NumberFormat)
#include "tst_NumberFormat.moc"
