#pragma once

#include "schedule/LoanSchedule.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QSaveFile>
#include <QString>

#include <memory>

// Writes schedules as comma-separated values (RFC 4180: a header row, CRLF line ends, fields
// quoted where they hold a separator, a quote or a line break). Numbers carry no grouping; where
// the locale writes a decimal comma the fields are separated by ";" and the decimals by ",", as
// that locale's spreadsheets read them. The file is written beside its target and renamed over
// it only when complete, so an existing file is replaced whole or not at all. Rows are written
// in slices, so that a caller can show progress and stay responsive in between.
class ScheduleCsv
{
public:
    struct Part
    {
        int loan = 1; // the loan's number, written in the first column
        const LoanSchedule* schedule = nullptr;
    };

    ScheduleCsv(const QList<Part>& parts, LoanSchedule::Mode mode,
                const QLocale& locale = QLocale());
    ~ScheduleCsv();

    static QStringList headers();
    QChar fieldSeparator() const { return m_fieldSeparator; }
    QChar decimalSeparator() const { return m_decimalSeparator; }

    bool open(const QString& fileName);
    // Writes up to `rows` further rows; false on a write error.
    bool writeSome(qint64 rows);
    bool atEnd() const;
    qint64 rowCount() const { return m_rowCount; }
    qint64 rowsWritten() const { return m_written; }
    qint64 bytesWritten() const { return m_bytes; }
    // Renames the finished file over its target; false (and the target untouched) on failure.
    bool commit();
    // Drops the side file; the target stays as it was.
    void cancel();
    QString errorString() const { return m_error; }

    // Writes the whole file at once.
    bool write(const QString& fileName);

private:
    // Writes the value with two decimals at `at` (at most 64 characters); returns the end.
    char* writeMoney(char* at, long double value) const;
    bool flush(QByteArray& out);

    QList<Part> m_parts;
    LoanSchedule::Mode m_mode;
    QChar m_fieldSeparator;
    QChar m_decimalSeparator;
    std::unique_ptr<QSaveFile> m_file;
    qint64 m_rowCount = 0;
    qint64 m_written = 0;
    qint64 m_bytes = 0;
    int m_part = 0;
    std::unique_ptr<ScheduleCursor> m_cursor; // within the current part
    QString m_error;
};
