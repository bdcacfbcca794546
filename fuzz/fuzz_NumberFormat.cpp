// Number conversion, every form and every reader, under the C, en_US and de_DE locales of Qt
// and with the C library's numbers first in the C locale, then in de_DE (decimal comma): the
// results never depend on the C library's locale. A number's general form reads back to the
// number rounded to its digits, a fixed form lies within half its last digit of the number, and
// a reader agrees with std::from_chars on every text both accept.

#include "FuzzInput.h"

#include "platform/Exceptions.h"
#include "platform/NumberFormat.h"

#include <QLocale>
#include <QStringList>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

using namespace NumberFormat;

namespace {

const char* const commaLocale = "de_DE.UTF-8";

QString bits(long double value)
{
    unsigned char bytes[10];
    std::memcpy(bytes, &value, sizeof bytes);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), 10).toHex());
}

QString show(const std::optional<long double>& value)
{
    return value ? bits(*value) : QStringLiteral("none");
}

template <typename F> QString orError(F&& f)
{
    try {
        return f();
    } catch (const EConvertError& e) {
        return QStringLiteral("EConvertError ") + e.message();
    }
}

// The value rounded to `digits` significant digits, half away from zero on its decimal digits,
// read back; from the standard library's conversions, which use no locale. Like the general
// form, it looks at the first 26 significant digits, enough to decide every rounding of an
// 80-bit value to 18 digits or fewer.
long double rounded(long double value, int digits)
{
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, std::fabs(value),
                                       std::chars_format::scientific, 25);
    FUZZ_CHECK(written.ec == std::errc(), QString());
    const std::string_view all(text, written.ptr - text);
    std::string mantissa = std::string(all.substr(0, 1)) + std::string(all.substr(2, 25));
    int exponent = 0;
    const std::size_t e = all.find('e');
    const char* exponentStart = text + e + 1 + (text[e + 1] == '+' ? 1 : 0);
    std::from_chars(exponentStart, written.ptr, exponent);

    const bool up = mantissa[std::size_t(digits)] >= '5';
    mantissa.resize(std::size_t(digits));
    if (up) {
        int i = digits - 1;
        while (i >= 0 && mantissa[std::size_t(i)] == '9')
            mantissa[std::size_t(i--)] = '0';
        if (i >= 0) {
            ++mantissa[std::size_t(i)];
        } else {
            mantissa.insert(mantissa.begin(), '1');
            ++exponent;
        }
    }
    const std::string decimal =
        (std::signbit(value) ? "-0." : "0.") + mantissa + 'e' + std::to_string(exponent + 1);
    long double back = 0;
    const auto read = std::from_chars(decimal.data(), decimal.data() + decimal.size(), back);
    FUZZ_CHECK(read.ec == std::errc() || read.ec == std::errc::result_out_of_range,
               QString::fromStdString(decimal));
    if (read.ec == std::errc::result_out_of_range)
        return std::numeric_limits<long double>::quiet_NaN(); // no comparison for these
    return back;
}

// The text in std::from_chars's terms (point for the separator, no plus sign), or nothing when
// the text holds anything else than blanks, a sign, digits, one kind of separator and an
// exponent. A plus sign goes only when a digit or the separator follows it: "+-1" is no number,
// though "-1" is.
std::optional<QByteArray> standardForm(const QString& text, QChar point)
{
    QString t = text.trimmed();
    if (t.startsWith(u'+')) {
        t.remove(0, 1);
        if (t.startsWith(u'-') || t.startsWith(u'+'))
            return std::nullopt;
    }
    QByteArray out;
    for (const QChar c : t) {
        if (c == point)
            out += '.';
        else if ((c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'e' || c == u'E')
            out += char(c.unicode());
        else
            return std::nullopt;
    }
    return out;
}

void checkReader(const QString& text, QChar point, const std::optional<long double>& value)
{
    const auto form = standardForm(text, point);
    if (!form || form->isEmpty())
        return;
    long double expected = 0;
    const auto read =
        std::from_chars(form->constData(), form->constData() + form->size(), expected);
    if (read.ec == std::errc::result_out_of_range)
        return; // beyond the range or below the smallest normal: the readers may differ there
    const bool whole = read.ec == std::errc() && read.ptr == form->constData() + form->size();
    FUZZ_CHECK(whole == value.has_value(),
               QStringLiteral("%1 with %2: read %3").arg(visible(text), point, show(value)));
    if (whole)
        FUZZ_CHECK(*value == expected, QStringLiteral("%1 with %2 reads %3, not %4")
                                           .arg(visible(text), point, show(value), bits(expected)));
}

void checkGeneral(long double value, int precision)
{
    if (!std::isfinite(value))
        return;
    const long double expected = rounded(value, precision);
    if (std::isnan(expected))
        return; // rounded beyond the range, or to a subnormal: no number to read back
    const QString text = formatGeneral(value, precision);
    const auto back = tryParseFloat(text);
    FUZZ_CHECK(back, QStringLiteral("general form %1 does not read").arg(visible(text)));
    FUZZ_CHECK(
        *back == expected,
        QStringLiteral("%1 (%2 digits) reads back as %3, not %4, with LC_NUMERIC %5")
            .arg(visible(text))
            .arg(precision)
            .arg(bits(*back), bits(expected), QLatin1String(std::setlocale(LC_NUMERIC, nullptr))));
}

void checkFixed(long double value, int precision, int decimals)
{
    if (!std::isfinite(value) || std::fabs(value) >= std::pow(10.0L, precision))
        return;
    const QString text = formatFixed(value, precision, decimals);
    const auto back = tryParseFloat(text);
    FUZZ_CHECK(back, QStringLiteral("fixed form %1 does not read").arg(visible(text)));
    // The number of digits before the point: 10^(exponent - 1) <= |value| < 10^exponent
    int exponent = value == 0 ? 0 : int(std::floor(std::log10(std::fabs(value)))) + 1;
    if (value != 0 && std::pow(10.0L, exponent - 1) > std::fabs(value))
        --exponent;
    if (value != 0 && std::pow(10.0L, exponent) <= std::fabs(value))
        ++exponent;
    const long double unit = std::pow(10.0L, std::max(-decimals, exponent - precision));
    // half a unit of the last digit shown, and the rounding of the text read back
    const long double tolerance = unit * 0.5L + std::fabs(value) * 0x1p-62L;
    FUZZ_CHECK(std::fabs(*back - value) <= tolerance,
               QStringLiteral("fixed form %1 of %2").arg(visible(text), bits(value)));

    // The grouped form is the fixed one with the group separators
    if (std::fabs(value) < 1e17L) {
        QString grouped = formatGrouped(value, decimals);
        grouped.remove(groupSeparator());
        const auto groupedBack = tryParseFloat(grouped);
        const auto fixedBack = tryParseFloat(formatFixed(value, 18, decimals));
        FUZZ_CHECK(groupedBack && fixedBack && *groupedBack == *fixedBack, visible(grouped));
    }
}

// Every conversion's result for this input under the present locales.
QStringList outcomes(FuzzInput in)
{
    const long double value = in.takeLongDouble();
    const double number = in.take<double>();
    const int precision = in.takeInt(1, 18);
    const int decimals = in.takeInt(0, 6);
    const auto whole = in.take<qint64>();
    const QString text = QString::fromUtf8(in.takeRest());

    QStringList out;
    for (const long double v : {value, static_cast<long double>(number)}) {
        out << formatGeneral(v) << formatGeneral(v, precision)
            << formatFixed(v, precision, decimals) << formatCurrency(v) << bits(roundCurrency(v))
            << formatGrouped(v, decimals);
        checkGeneral(v, 15);
        checkGeneral(v, precision);
        checkFixed(v, precision, decimals);
    }
    const QChar point = decimalSeparator();
    for (const QChar p : {point, QChar(u'.'), QChar(u',')}) {
        const auto read = tryParseFloat(text, p);
        out << show(read);
        checkReader(text, p, read);
    }
    out << show(tryParseFloat(text));
    out << orError([&] { return bits(parseFloat(text)); });
    const auto integer = tryParseInteger(text);
    out << (integer ? QString::number(*integer) : QStringLiteral("none"));
    FUZZ_CHECK(!integer || std::abs(*integer) <= (qint64(1) << 40), visible(text));
    out << orError([&] { return QString::number(parseInt32(text)); });

    const auto small = static_cast<qint32>(whole);
    FUZZ_CHECK(parseInt32(QString::number(small)) == small, QString::number(small));
    if (small >= 0)
        FUZZ_CHECK(parseInt32(QStringLiteral("$") + QString::number(small, 16)) == small,
                   QString::number(small));
    QString thousands = FormatThousands(whole);
    out << thousands;
    FUZZ_CHECK(thousands.remove(u',') == QString::number(whole), QString::number(whole));
    out << point << groupSeparator();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool commaLocaleThere = std::setlocale(LC_NUMERIC, commaLocale) != nullptr;
    FUZZ_CHECK(commaLocaleThere,
               QStringLiteral("the C library has no %1 locale (generate it with localedef)")
                   .arg(QLatin1String(commaLocale)));

    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        std::setlocale(LC_NUMERIC, "C");
        const QStringList plain = outcomes(FuzzInput(data, size));
        std::setlocale(LC_NUMERIC, commaLocale);
        const QStringList comma = outcomes(FuzzInput(data, size));
        for (qsizetype i = 0; i < plain.size(); ++i) {
            FUZZ_CHECK(
                plain.at(i) == comma.at(i),
                QStringLiteral("in %1, result %2 is %3 with the C library's C locale "
                               "and %4 with %5")
                    .arg(locale.name())
                    .arg(i)
                    .arg(visible(plain.at(i)), visible(comma.at(i)), QLatin1String(commaLocale)));
        }
    }
    std::setlocale(LC_NUMERIC, "C");
    return 0;
}
