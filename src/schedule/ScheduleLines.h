#pragma once

#include "schedule/LoanSchedule.h"

#include <QStringList>

// The lines a schedule shows: each year's payments followed by a line with the year's totals,
// or the year lines alone. A line is found from its index by arithmetic, so a schedule of any
// length costs nothing to lay out.
class ScheduleLines
{
public:
    enum class Kind
    {
        Payment,
        Year
    };

    struct Line
    {
        Kind kind = Kind::Payment;
        qint64 number = 0; // the payment's number, or the year's
    };

    enum Column
    {
        Number,
        Year,
        Payment,
        Interest,
        Principal,
        Balance,
        CumulativeInterest
    };
    static constexpr int columnCount = 7;
    static QStringList headers();

    ScheduleLines() = default;
    ScheduleLines(const LoanSchedule* schedule, bool yearsOnly);

    qint64 count() const;
    Line line(qint64 index) const;
    qint64 indexOfPayment(qint64 number) const;
    qint64 indexOfYear(qint64 year) const;

    // The line's texts in the user's locale: money in the currency form.
    QStringList texts(qint64 index, LoanSchedule::Mode mode) const;

private:
    const LoanSchedule* m_schedule = nullptr;
    bool m_yearsOnly = false;
};
