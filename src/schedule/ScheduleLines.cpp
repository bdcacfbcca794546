/*
 * Maps the row index of a schedule table to a payment line or a year line, and back, and renders a
 * line's seven texts. In the full layout each year takes a block of paymentsPerYear + 1 indices:
 * the year's payments first, then its totals line. In the years-only layout, index i is year i +
 * 1. Every lookup is arithmetic on that block; texts asks the schedule for the row or the year
 * totals.
 */
#include "schedule/ScheduleLines.h"

#include "platform/NumberFormat.h"

#include <QLocale>

QStringList ScheduleLines::headers()
{
    return {QStringLiteral("No."),
            QStringLiteral("Year"),
            QStringLiteral("Payment"),
            QStringLiteral("Interest"),
            QStringLiteral("Principal"),
            QStringLiteral("Balance"),
            QStringLiteral("Cumulative Interest")};
}

ScheduleLines::ScheduleLines(const LoanSchedule* schedule, bool yearsOnly)
    : m_schedule(schedule), m_yearsOnly(yearsOnly)
{}

qint64 ScheduleLines::count() const
{
    if (!m_schedule || !m_schedule->isValid())
        return 0;
    const qint64 years = m_schedule->yearCount();
    // The full layout has one line per payment plus one per year.
    return m_yearsOnly ? years : m_schedule->paymentCount() + years;
}

ScheduleLines::Line ScheduleLines::line(qint64 index) const
{
    if (m_yearsOnly)
        return {Kind::Year, index + 1};
    const qint64 block = m_schedule->paymentsPerYear() + 1;
    // With 12 per year the block is 13. Index 14 gives year 2, offset 1, which is payment 14.
    // Index 25 gives offset 12, which is year 2's totals line. In a short last year, any offset
    // past its payments is the year line.
    const qint64 year = index / block + 1;
    const qint64 offset = index % block;
    if (offset < m_schedule->paymentsInYear(year))
        return {Kind::Payment, (year - 1) * m_schedule->paymentsPerYear() + offset + 1};
    return {Kind::Year, year};
}

qint64 ScheduleLines::indexOfPayment(qint64 number) const
{
    if (m_yearsOnly)
        return m_schedule->yearOf(number) - 1;
    const qint64 year = m_schedule->yearOf(number);
    // (number - 1) % paymentsPerYear is the payment's position within its year's block.
    return (year - 1) * (m_schedule->paymentsPerYear() + 1) +
           (number - 1) % m_schedule->paymentsPerYear();
}

qint64 ScheduleLines::indexOfYear(qint64 year) const
{
    if (m_yearsOnly)
        return year - 1;
    return (year - 1) * (m_schedule->paymentsPerYear() + 1) + m_schedule->paymentsInYear(year);
}

QStringList ScheduleLines::texts(qint64 index, LoanSchedule::Mode mode) const
{
    const QLocale locale;
    const Line l = line(index);
    const auto money = [](long double v) { return NumberFormat::formatCurrency(v); };
    if (l.kind == Kind::Payment) {
        const ScheduleRow r = m_schedule->row(l.number, mode);
        return {locale.toString(r.number),  locale.toString(r.year), money(r.payment),
                money(r.interest),          money(r.principal),      money(r.balance),
                money(r.cumulativeInterest)};
    }
    const ScheduleTotals t = m_schedule->year(l.number, mode);
    return {QStringLiteral("Year %1").arg(locale.toString(l.number)),
            locale.toString(l.number),
            money(t.payment),
            money(t.interest),
            money(t.principal),
            money(t.balance),
            money(t.cumulativeInterest)};
}
