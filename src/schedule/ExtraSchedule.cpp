/*
 * Splits a loan with extra payments into segments, one per change of the amount paid. Each segment
 * holds its first payment, its level payment, its opening balance and the sum paid before it. The
 * constructor chains the segments in order, taking each opening balance from the closed form of
 * the segment before. Every query then finds its segment by binary search and works from that
 * segment alone.
 */
#include "schedule/ExtraSchedule.h"

#include <algorithm>
#include <cmath>

ExtraSchedule::ExtraSchedule(long double amount, long double payment, long double rate,
                             const QList<ExtraRun>& runs, qint64 payoff)
    : m_rate(rate), m_logGrowth(std::log1p(rate)), m_payoff(std::max<qint64>(payoff, 1))
{
    Segment s;
    s.before = amount;
    s.due = payment;
    for (const ExtraRun& run : runs) {
        // Runs are taken in ascending order of first payment. A run that starts after the payoff
        // never applies, so the loop stops there and every later run is dropped too.
        if (run.first > m_payoff)
            break;
        // A run from payment 1 raises the first segment's payment rather than opening another
        // segment.
        if (run.first <= 1) {
            s.due = payment + run.extra;
            continue;
        }
        // The segment so far ends with the payment before this run.
        m_segments << s;
        Segment next;
        next.first = run.first;
        next.due = payment + run.extra;
        next.before = balanceIn(s, run.first - 1);
        next.paidBefore = s.paidBefore + s.due * static_cast<long double>(run.first - s.first);
        s = next;
    }
    m_segments << s;
    // The payoff clears the balance: what payment payoff - 1 leaves, plus one period's interest.
    // With payoff 1 this is the amount times 1 + rate.
    m_lastPayment = balanceAfter(m_payoff - 1) * (1 + m_rate);
}

const ExtraSchedule::Segment& ExtraSchedule::segmentOf(qint64 number) const
{
    const auto after = std::upper_bound(m_segments.cbegin(), m_segments.cend(), number,
                                        [](qint64 n, const Segment& s) { return n < s.first; });
    return after == m_segments.cbegin() ? m_segments.first() : *(after - 1);
}

long double ExtraSchedule::balanceIn(const Segment& s, qint64 number) const
{
    // After j payments of `due` from balance B: B (1 + r)^j - due ((1 + r)^j - 1) / r, written
    // so that a small rate loses no digits.
    const long double j = static_cast<long double>(number - s.first + 1);
    if (m_rate == 0)
        return s.before - s.due * j;
    const long double accumulated = std::expm1(j * m_logGrowth) / m_rate; // ((1 + r)^j - 1) / r
    return s.before + (s.before * m_rate - s.due) * accumulated;
}

long double ExtraSchedule::balanceAfter(qint64 number) const
{
    if (number >= m_payoff)
        return 0;
    if (number <= 0)
        return m_segments.first().before;
    return balanceIn(segmentOf(number), number);
}

long double ExtraSchedule::paymentOn(qint64 number) const
{
    if (number == m_payoff)
        return m_lastPayment;
    if (number < 1 || number > m_payoff)
        return 0;
    return segmentOf(number).due;
}

long double ExtraSchedule::paidThrough(qint64 number) const
{
    if (number <= 0)
        return 0;
    const qint64 regular = std::min(number, m_payoff - 1);
    long double paid = 0;
    if (regular >= 1) {
        const Segment& s = segmentOf(regular);
        paid = s.paidBefore + s.due * static_cast<long double>(regular - s.first + 1);
    }
    return number >= m_payoff ? paid + m_lastPayment : paid;
}
