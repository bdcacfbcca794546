#include "schedule/ScheduleCsv.h"

#include <QFileInfo>

#include <charconv>
#include <cmath>

namespace {

QByteArray quoted(const QString& field, QChar separator)
{
    QByteArray text = field.toUtf8();
    if (field.contains(separator) || field.contains(QLatin1Char('"')) ||
        field.contains(QLatin1Char('\r')) || field.contains(QLatin1Char('\n')))
        text = '"' + text.replace('"', "\"\"") + '"';
    return text;
}

void appendInteger(QByteArray& out, qint64 value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end - digits);
}

} // namespace

ScheduleCsv::ScheduleCsv(const QList<Part>& parts, LoanSchedule::Mode mode, const QLocale& locale)
    : m_parts(parts), m_mode(mode)
{
    const bool decimalComma = locale.decimalPoint() == QLatin1String(",");
    m_fieldSeparator = decimalComma ? QLatin1Char(';') : QLatin1Char(',');
    m_decimalSeparator = decimalComma ? QLatin1Char(',') : QLatin1Char('.');
    for (const Part& p : m_parts)
        m_rowCount += p.schedule ? p.schedule->paymentCount() : 0;
}

ScheduleCsv::~ScheduleCsv() = default;

QStringList ScheduleCsv::headers()
{
    return {QStringLiteral("Loan"),     QStringLiteral("Payment Number"),
            QStringLiteral("Year"),     QStringLiteral("Payment"),
            QStringLiteral("Interest"), QStringLiteral("Principal"),
            QStringLiteral("Balance"),  QStringLiteral("Cumulative Interest")};
}

bool ScheduleCsv::open(const QString& fileName)
{
    m_file = std::make_unique<QSaveFile>(fileName);
    if (!m_file->open(QIODevice::WriteOnly)) {
        m_error = m_file->errorString();
        m_file.reset();
        return false;
    }
    QByteArray header;
    const QStringList names = headers();
    for (int i = 0; i < names.size(); ++i) {
        if (i > 0)
            header.append(m_fieldSeparator.toLatin1());
        header.append(quoted(names[i], m_fieldSeparator));
    }
    header.append("\r\n");
    return flush(header);
}

void ScheduleCsv::appendMoney(QByteArray& out, long double value) const
{
    const long double cents = std::nearbyint(value * 100);
    if (!(std::fabs(cents) < 9e18L)) {
        QString text = QLocale::c().toString(static_cast<double>(value), 'f', 2);
        text.replace(QLatin1Char('.'), m_decimalSeparator);
        out.append(text.toLatin1());
        return;
    }
    const qint64 whole = static_cast<qint64>(cents);
    if (whole < 0)
        out.append('-');
    const quint64 magnitude = whole < 0 ? 0 - static_cast<quint64>(whole) : whole;
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, magnitude / 100).ptr;
    out.append(digits, end - digits);
    out.append(m_decimalSeparator.toLatin1());
    const unsigned fraction = magnitude % 100;
    out.append(static_cast<char>('0' + fraction / 10));
    out.append(static_cast<char>('0' + fraction % 10));
}

bool ScheduleCsv::flush(QByteArray& out)
{
    if (m_file->write(out) != out.size()) {
        m_error = m_file->errorString();
        return false;
    }
    m_bytes += out.size();
    out.clear();
    return true;
}

bool ScheduleCsv::atEnd() const
{
    return m_written >= m_rowCount;
}

bool ScheduleCsv::writeSome(qint64 rows)
{
    if (!m_file)
        return false;
    QByteArray out;
    out.reserve(static_cast<qsizetype>(std::min<qint64>(rows, 4096) * 96));
    const char separator = m_fieldSeparator.toLatin1();
    while (rows > 0 && m_part < m_parts.size()) {
        const Part& part = m_parts[m_part];
        const qint64 count = part.schedule ? part.schedule->paymentCount() : 0;
        if (m_next > count) {
            ++m_part;
            m_next = 1;
            continue;
        }
        const ScheduleRow r = part.schedule->row(m_next, m_mode);
        appendInteger(out, part.loan);
        out.append(separator);
        appendInteger(out, r.number);
        out.append(separator);
        appendInteger(out, r.year);
        for (const long double v :
             {r.payment, r.interest, r.principal, r.balance, r.cumulativeInterest}) {
            out.append(separator);
            appendMoney(out, v);
        }
        out.append("\r\n", 2);
        ++m_next;
        ++m_written;
        --rows;
        if (out.size() > (1 << 18) && !flush(out))
            return false;
    }
    return flush(out);
}

bool ScheduleCsv::commit()
{
    if (!m_file)
        return false;
    const bool ok = m_file->commit();
    if (!ok)
        m_error = m_file->errorString();
    m_file.reset();
    return ok;
}

void ScheduleCsv::cancel()
{
    if (m_file)
        m_file->cancelWriting();
    m_file.reset();
}

bool ScheduleCsv::write(const QString& fileName)
{
    if (!open(fileName))
        return false;
    while (!atEnd()) {
        if (!writeSome(1 << 16)) {
            cancel();
            return false;
        }
    }
    return commit();
}
