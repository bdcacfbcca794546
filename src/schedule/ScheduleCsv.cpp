/*
 * Streams schedules into a CSV file through a QSaveFile. The constructor fixes the separators from
 * the locale and counts the rows of every part. open writes the header, writeSome formats rows
 * from each part's ScheduleCursor into a byte buffer, and commit or cancel ends the file. Calls go
 * open, then writeSome until atEnd, then commit, or cancel after a failure; write runs that
 * sequence in one go. m_part and m_cursor keep the position between writeSome calls.
 */
#include "schedule/ScheduleCsv.h"

#include <QFileInfo>

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Quotes are added only when needed, and inner quotes are doubled: say "hi" becomes "say ""hi""".
QByteArray quoted(const QString& field, QChar separator)
{
    QByteArray text = field.toUtf8();
    if (field.contains(separator) || field.contains(QLatin1Char('"')) ||
        field.contains(QLatin1Char('\r')) || field.contains(QLatin1Char('\n')))
        text = '"' + text.replace('"', "\"\"") + '"';
    return text;
}

} // namespace

ScheduleCsv::ScheduleCsv(const QList<Part>& parts, LoanSchedule::Mode mode, const QLocale& locale)
    : m_parts(parts), m_mode(mode)
{
    // A locale whose decimal point is a comma gets ";" between fields and "," in numbers; any
    // other locale gets "," and ".".
    const bool decimalComma = locale.decimalPoint() == QLatin1String(",");
    m_fieldSeparator = decimalComma ? QLatin1Char(';') : QLatin1Char(',');
    m_decimalSeparator = decimalComma ? QLatin1Char(',') : QLatin1Char('.');
    // A part without a schedule adds no rows.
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
    // Each open makes a new save file. On failure the file is dropped, so writeSome and commit
    // return false afterwards.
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

char* ScheduleCsv::writeMoney(char* at, long double value) const
{
    const long double scaled = value * 100;
    // Cent counts at or beyond 9e18 would not fit in qint64, and a NaN fails the comparison. Both
    // take this slower path, which formats through the C locale, swaps in the decimal separator
    // and keeps at most 60 characters.
    if (!(std::fabs(scaled) < 9e18L)) {
        QString text = QLocale::c().toString(static_cast<double>(value), 'f', 2);
        text.replace(QLatin1Char('.'), m_decimalSeparator);
        const QByteArray latin = text.left(60).toLatin1();
        std::memcpy(at, latin.constData(), static_cast<std::size_t>(latin.size()));
        return at + latin.size();
    }
    const qint64 cents = std::llrint(scaled); // ties to even, as the currency form rounds
    if (cents < 0)
        *at++ = '-';
    // The magnitude is negated in unsigned arithmetic, so the sign is written only once.
    const quint64 magnitude = cents < 0 ? 0 - static_cast<quint64>(cents) : cents;
    // Example: 0.125 scales to exactly 12.5 cents, which rounds to even as 12 and is written as
    // 0.12.
    at = std::to_chars(at, at + 24, magnitude / 100).ptr;
    *at++ = m_decimalSeparator.toLatin1();
    // Both cent digits are always written, so 5 cents becomes "05".
    const unsigned fraction = magnitude % 100;
    *at++ = static_cast<char>('0' + fraction / 10);
    *at++ = static_cast<char>('0' + fraction % 10);
    return at;
}

bool ScheduleCsv::flush(QByteArray& out)
{
    // A short write counts as a failure; the buffer is kept and the error text saved.
    if (m_file->write(out) != out.size()) {
        m_error = m_file->errorString();
        return false;
    }
    // m_bytes counts only bytes that were written.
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
    // The reservation assumes about 96 bytes per row and is capped at 4096 rows.
    out.reserve(static_cast<qsizetype>(std::min<qint64>(rows, 4096) * 96));
    const char separator = m_fieldSeparator.toLatin1();
    while (rows > 0 && m_part < m_parts.size()) {
        const Part& part = m_parts[m_part];
        // The cursor is made lazily for the current part. A part with no schedule gets none and is
        // skipped by the next test.
        if (!m_cursor && part.schedule)
            m_cursor = std::make_unique<ScheduleCursor>(*part.schedule, m_mode);
        if (!m_cursor || m_cursor->atEnd()) {
            ++m_part;
            m_cursor.reset();
            continue;
        }
        const ScheduleRow& r = m_cursor->row();
        // Three integers of at most 24 characters, five amounts of at most 64, separators and CRLF
        // all fit in 512 bytes.
        char line[512];
        char* at = line;
        at = std::to_chars(at, line + 24, part.loan).ptr;
        *at++ = separator;
        at = std::to_chars(at, at + 24, r.number).ptr;
        *at++ = separator;
        at = std::to_chars(at, at + 24, r.year).ptr;
        for (const long double v :
             {r.payment, r.interest, r.principal, r.balance, r.cumulativeInterest}) {
            *at++ = separator;
            at = writeMoney(at, v);
        }
        *at++ = '\r';
        *at++ = '\n';
        out.append(line, at - line);
        m_cursor->next();
        ++m_written;
        --rows;
        // The buffer is flushed whenever it passes 256 KiB, which keeps memory bounded during
        // large slices.
        if (out.size() > (1 << 18) && !flush(out))
            return false;
    }
    return flush(out);
}

bool ScheduleCsv::commit()
{
    if (!m_file)
        return false;
    // The file is released whether or not the rename succeeds, so a second commit returns false.
    const bool ok = m_file->commit();
    if (!ok)
        m_error = m_file->errorString();
    m_file.reset();
    return ok;
}

void ScheduleCsv::cancel()
{
    // Cancelling discards the side file, and reset closes it; the target is not touched.
    if (m_file)
        m_file->cancelWriting();
    m_file.reset();
}

bool ScheduleCsv::write(const QString& fileName)
{
    if (!open(fileName))
        return false;
    while (!atEnd()) {
        // Slices are 65536 rows. A failed slice cancels so that no partial file replaces the
        // target.
        if (!writeSome(1 << 16)) {
            cancel();
            return false;
        }
    }
    return commit();
}
