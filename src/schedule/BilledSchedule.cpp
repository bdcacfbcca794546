#include "schedule/BilledSchedule.h"

#include <algorithm>
#include <cmath>

namespace {

// The pass at construction gives up beyond this many steps: a loan whose billed balance moves
// by a different interest charge at every one of hundreds of millions of payments.
constexpr qint64 stepBudget = 50'000'000;
constexpr qint64 marksWanted = 4096;
constexpr long double balanceLimit = 1e30L;

// The nearest whole number, ties to even (the default rounding mode). llrint is a single
// instruction where nearbyint saves and restores the floating-point state.
long double whole(long double value)
{
    if (std::fabs(value) < 9e18L)
        return static_cast<long double>(std::llrint(value));
    return std::nearbyint(value);
}

long double cents(long double value)
{
    return whole(value * 100);
}

} // namespace

BilledSchedule::BilledSchedule(long double amount, long double payment, long double rate,
                               qint64 payments, const QList<ExtraRun>& extras)
    : m_amount(cents(amount)), m_payment(cents(payment)), m_rate(rate), m_count(payments)
{
    m_runFirst << 1;
    m_runPayment << m_payment;
    for (const ExtraRun& run : extras) {
        const long double billed = m_payment + cents(run.extra);
        if (run.first <= 1) {
            m_runPayment.first() = billed;
        } else if (billed != m_runPayment.last()) {
            m_runFirst << run.first;
            m_runPayment << billed;
        }
    }
    m_spacing = std::max<qint64>(1, m_count / marksWanted);
    State s{0, m_amount, 0};
    m_marks.reserve(static_cast<std::size_t>(m_count / m_spacing + 1));
    m_marks.push_back(s);
    qint64 steps = 0;
    for (qint64 target = m_spacing; target <= m_count; target += m_spacing) {
        s = advance(s, target, &steps);
        if (!std::isfinite(s.balance) || std::fabs(s.balance) > balanceLimit) {
            m_failure = QStringLiteral("As billed, the balance of this loan grows without bound.");
            break;
        }
        if (steps > stepBudget) {
            m_failure = QStringLiteral(
                "As billed, this loan changes its interest at too many payments to follow.");
            break;
        }
        m_marks.push_back(s);
    }
    if (m_failure.isEmpty())
        m_end = advance(s, m_count, &steps);
}

long double BilledSchedule::interestOn(long double balance) const
{
    return whole(m_rate * balance);
}

long double BilledSchedule::paymentOn(qint64 number) const
{
    if (m_runFirst.size() == 1)
        return m_runPayment.first();
    const auto after = std::upper_bound(m_runFirst.cbegin(), m_runFirst.cend(), number);
    return m_runPayment[std::max<qsizetype>(0, after - m_runFirst.cbegin() - 1)];
}

qint64 BilledSchedule::runEnd(qint64 number) const
{
    const auto after = std::upper_bound(m_runFirst.cbegin(), m_runFirst.cend(), number);
    return after == m_runFirst.cend() ? m_count : *after - 1;
}

BilledSchedule::Row BilledSchedule::step(const State& s) const
{
    const long double interest = interestOn(s.balance);
    const bool last = s.done + 1 >= m_count;
    long double payment = last ? s.balance + interest : paymentOn(s.done + 1);
    long double next = s.balance + interest - payment;
    // A payment never carries the balance past zero: the one that would clears it instead.
    if ((s.balance > 0 && next < 0) || (s.balance < 0 && next > 0) ||
        (s.balance == 0 && next != 0)) {
        payment = s.balance + interest;
        next = 0;
    }
    return {payment, interest, {s.done + 1, next, s.interestSum + interest}};
}

qint64 BilledSchedule::regularRun(const State& s, long double interest, qint64 limit) const
{
    // Payments s.done + 1 + j for j < the result all charge `interest`, pay the full payment and
    // leave a balance of the same sign. Each condition holds from j = 0 up to some point.
    const long double fall = paymentOn(s.done + 1) - interest;
    const long double b0 = s.balance;
    const auto regular = [&](qint64 j) {
        const long double b = b0 - static_cast<long double>(j) * fall;
        if (interestOn(b) != interest)
            return false;
        const long double next = b - fall;
        return b0 > 0 ? next >= 0 : next <= 0;
    };
    limit = std::min(limit, m_count - 1 - s.done);        // the last payment is never regular
    limit = std::min(limit, runEnd(s.done + 1) - s.done); // nor one that pays otherwise
    if (limit <= 0 || !regular(0))
        return 0;
    qint64 good = 0;
    qint64 bad = limit;
    for (qint64 stride = 1; good + stride < bad; stride *= 2) {
        if (!regular(good + stride)) {
            bad = good + stride;
            break;
        }
        good += stride;
    }
    while (bad - good > 1) {
        const qint64 mid = good + (bad - good) / 2;
        if (regular(mid))
            good = mid;
        else
            bad = mid;
    }
    return good + 1;
}

BilledSchedule::State BilledSchedule::advance(State s, qint64 target, qint64* steps) const
{
    while (s.done < target) {
        if (steps)
            ++*steps;
        const long double interest = interestOn(s.balance);
        const qint64 beforeLast = m_count - 1;
        // A cleared balance stays until the last payment, one that the payment leaves as it is
        // until the payment changes.
        if (s.done < beforeLast && (s.balance == 0 || paymentOn(s.done + 1) == interest)) {
            qint64 until = std::min(target, beforeLast);
            if (s.balance != 0)
                until = std::min(until, runEnd(s.done + 1));
            const qint64 count = until - s.done;
            s.done += count;
            s.interestSum += static_cast<long double>(count) * interest;
            continue;
        }
        const qint64 run = regularRun(s, interest, target - s.done);
        if (run == 0) {
            s = step(s).after;
            continue;
        }
        const long double payment = paymentOn(s.done + 1);
        s.done += run;
        s.balance -= static_cast<long double>(run) * (payment - interest);
        s.interestSum += static_cast<long double>(run) * interest;
        if (!std::isfinite(s.balance) || std::fabs(s.balance) > balanceLimit)
            break;
    }
    return s;
}

BilledSchedule::State BilledSchedule::stateAfter(qint64 done) const
{
    done = std::clamp<qint64>(done, 0, m_count);
    const std::size_t mark =
        std::min(static_cast<std::size_t>(done / m_spacing), m_marks.size() - 1);
    return advance(m_marks[mark], done, nullptr);
}

BilledSchedule::Row BilledSchedule::row(qint64 number) const
{
    return step(stateAfter(number - 1));
}
