/*
 * Builds a loan's amortization from its inputs and answers for rows and for totals over any run of
 * payments, in two modes. The exact mode uses closed forms in extended precision, or ExtraSchedule
 * when extras apply. The billed mode uses BilledSchedule, whose cents are divided by 100. The
 * constructor checks the inputs in order and stops at the first failure, leaving the schedule
 * invalid, so every later query returns zeroed results. ScheduleCursor steps through rows one
 * after another and recomputes exact rows from the closed forms at fixed points.
 */
#include "schedule/LoanSchedule.h"

#include "calc/FrequencyTable.h"
#include "calc/LoanCalculation.h"
#include "calc/PaymentFormula.h"
#include "platform/Exceptions.h"
#include "schedule/BilledSchedule.h"
#include "schedule/ExtraSchedule.h"

#include <cmath>

namespace {

const QString cannotCalculate =
    QStringLiteral("The figures of this loan cannot be calculated from the values entered.");

} // namespace

ScheduleInputs ScheduleInputs::fromPanel(double amount, double termValue, double annualRate,
                                         qint32 code)
{
    ScheduleInputs in;
    in.amount = amount;
    in.annualRate = annualRate;
    in.code = code;
    // Either step may throw. The record then carries the message, and the schedule built from it
    // is invalid.
    try {
        in.payments = LoanCalculation::paymentCount(termValue);
        in.payment = PaymentFormula::CalcPayment(in.payments, code, amount, annualRate);
    } catch (const Exception&) {
        in.failure = cannotCalculate;
    }
    return in;
}

LoanSchedule::LoanSchedule(const ScheduleInputs& inputs) : m_in(inputs)
{
    // A divisor of 0 or below counts as one payment a year, so yearOf never divides by zero.
    m_perYear = std::max(1, FrequencyTable::termDivisor(m_in.code));
    m_rate = PaymentFormula::ratePerPeriod(m_in.code, m_in.annualRate);
    if (!m_in.failure.isEmpty()) {
        m_failure = m_in.failure;
        return;
    }
    if (m_in.payments <= 0) {
        m_failure = QStringLiteral("The figures of this loan cannot be calculated: it needs at "
                                   "least one payment.");
        return;
    }
    // The negated test also rejects a NaN rate. At -1 or below, ln(1 + r) is undefined.
    if (!(m_rate > -1)) {
        m_failure = cannotCalculate;
        return;
    }
    m_logGrowth = std::log1p(m_rate);
    // The payment must repay the amount over the payments. It does up to the rounding of a
    // double, unless the formula had to cut its power short (a steeply negative rate).
    const long double repaid = m_in.payment * annuityFactor(m_in.payments);
    const long double amount = m_in.amount;
    // The tolerance is relative plus half a cent. For example, on an amount of 100000, a repaid
    // sum off by more than 0.0051 fails.
    if (!std::isfinite(repaid) || std::fabs(repaid - amount) > 1e-9L * std::fabs(amount) + 0.005L) {
        m_failure = QStringLiteral("The figures of this loan cannot be calculated: its payment "
                                   "does not repay the amount.");
        return;
    }
    if (!m_in.extras.isEmpty()) {
        const ExtraPaymentOutcome o = walkWithExtras(
            {amount, m_in.payments, m_in.annualRate, m_in.code, m_in.payment}, m_in.extras);
        // Extras that cannot be applied are left out: the reason is kept apart, and the loan stays
        // valid with its own payments and count.
        if (o.valid) {
            // The runs are cut at the payoff, so both schedules get the same extras and end on the
            // same payment.
            const QList<ExtraRun> runs = m_in.extras.runs(o.payoffNumber);
            m_outcome = o;
            m_extra =
                std::make_unique<ExtraSchedule>(amount, m_in.payment, m_rate, runs, o.payoffNumber);
            m_billed = std::make_unique<BilledSchedule>(amount, m_in.payment, m_rate,
                                                        o.payoffNumber, runs);
            return;
        }
        m_extrasFailure = QStringLiteral("The extra payments are left out: %1").arg(o.explanation);
    }
    // Every valid path sets m_billed, which billedRow and billedRange rely on. On a failed path it
    // stays null, and billedFailure reports the loan's own failure.
    m_billed = std::make_unique<BilledSchedule>(amount, m_in.payment, m_rate, m_in.payments);
}

LoanSchedule::~LoanSchedule() = default;
LoanSchedule::LoanSchedule(LoanSchedule&&) noexcept = default;
LoanSchedule& LoanSchedule::operator=(LoanSchedule&&) noexcept = default;

QString LoanSchedule::billedFailure() const
{
    return m_billed ? m_billed->failure() : m_failure;
}

qint64 LoanSchedule::paymentCount() const
{
    if (!isValid())
        return 0;
    return m_extra ? m_extra->count() : m_in.payments;
}

qint64 LoanSchedule::yearCount() const
{
    const qint64 n = paymentCount();
    return n == 0 ? 0 : yearOf(n);
}

qint64 LoanSchedule::paymentsInYear(qint64 year) const
{
    if (year < 1 || year > yearCount())
        return 0;
    const qint64 first = (year - 1) * m_perYear + 1;
    // For example, with 12 payments a year and 30 payments, year 3 starts at 25 and ends at
    // min(30, 36), so it holds 6 payments.
    return std::min<qint64>(paymentCount(), first + m_perYear - 1) - first + 1;
}

// (1 - (1 + r)^-m) / r: the present value of m payments of 1; m itself without interest.
long double LoanSchedule::annuityFactor(qint64 remaining) const
{
    const long double m = static_cast<long double>(remaining);
    if (m_rate == 0)
        return m;
    // expm1 keeps the digits of (1 + r)^-m - 1 when the rate is tiny.
    return -std::expm1(-m * m_logGrowth) / m_rate;
}

long double LoanSchedule::balanceAfter(qint64 number) const
{
    if (m_extra)
        return m_extra->balanceAfter(number);
    if (number <= 0)
        return m_in.amount;
    if (number >= m_in.payments)
        return 0;
    // Without extras, the balance is the present value of the level payments still to come.
    return m_in.payment * annuityFactor(m_in.payments - number);
}

ScheduleRow LoanSchedule::row(qint64 number, Mode mode) const
{
    if (!isValid() || number < 1 || number > paymentCount())
        return {};
    if (mode == Mode::AsBilled)
        return billedRow(number);
    ScheduleRow r;
    r.number = number;
    r.year = yearOf(number);
    if (m_extra) {
        r.payment = m_extra->paymentOn(number);
        r.balance = m_extra->balanceAfter(number);
        // Principal is how far the balance fell, and interest is the rest of the payment. This
        // also holds for the payoff's row, whose payment differs.
        r.principal = m_extra->balanceAfter(number - 1) - r.balance;
        r.interest = r.payment - r.principal;
        // Interest so far is everything paid through this payment, less the principal repaid.
        r.cumulativeInterest = m_extra->paidThrough(number) - (m_in.amount - r.balance);
        return r;
    }
    r.payment = m_in.payment;
    r.balance = balanceAfter(number);
    // The principal part of a later payment is the payment discounted over the payments still
    // to come; the first one takes what is left of the amount, so the principal adds up to it.
    if (number == 1)
        r.principal = m_in.amount - r.balance;
    else
        r.principal = m_in.payment *
                      (m_rate == 0 ? 1 : std::exp(-(m_in.payments - number + 1) * m_logGrowth));
    r.interest = r.payment - r.principal;
    r.cumulativeInterest = number * m_in.payment - (m_in.amount - r.balance);
    return r;
}

ScheduleTotals LoanSchedule::range(qint64 first, qint64 last, Mode mode) const
{
    // Bounds are cut to 1..paymentCount. A run left empty, or any query on an invalid schedule,
    // gives zeroed totals.
    first = std::max<qint64>(first, 1);
    last = std::min(last, paymentCount());
    if (!isValid() || first > last)
        return {};
    if (mode == Mode::AsBilled)
        return billedRange(first, last);
    ScheduleTotals t;
    t.first = first;
    t.last = last;
    // For example, payments 13 to 24 sum to paidThrough(24) - paidThrough(12); for first 1 the
    // subtracted term is 0.
    const long double paidThrough = m_extra ? m_extra->paidThrough(last) : last * m_in.payment;
    t.payment =
        m_extra ? paidThrough - m_extra->paidThrough(first - 1) : (last - first + 1) * m_in.payment;
    t.balance = balanceAfter(last);
    // The run's principal is the fall in balance from before its first payment to after its last.
    t.principal = balanceAfter(first - 1) - t.balance;
    t.interest = t.payment - t.principal;
    t.cumulativeInterest = paidThrough - (m_in.amount - t.balance);
    return t;
}

ScheduleTotals LoanSchedule::year(qint64 year, Mode mode) const
{
    const qint64 first = (year - 1) * m_perYear + 1;
    // A year past the last one has no payments, so last becomes first - 1 and range returns zeroed
    // totals.
    return range(first, first + paymentsInYear(year) - 1, mode);
}

ScheduleTotals LoanSchedule::total(Mode mode) const
{
    return range(1, paymentCount(), mode);
}

ScheduleRow LoanSchedule::billedRow(qint64 number) const
{
    // A billed failure yields an empty row, while the exact rows remain available.
    if (!m_billed->failure().isEmpty())
        return {};
    const BilledSchedule::Row b = m_billed->row(number);
    ScheduleRow r;
    r.number = number;
    r.year = yearOf(number);
    r.payment = b.payment / 100;
    r.interest = b.interest / 100;
    // The billed principal is what the rounded payment leaves after the rounded interest.
    r.principal = (b.payment - b.interest) / 100;
    r.balance = b.after.balance / 100;
    r.cumulativeInterest = b.after.interestSum / 100;
    return r;
}

ScheduleTotals LoanSchedule::billedRange(qint64 first, qint64 last) const
{
    if (!m_billed->failure().isEmpty())
        return {};
    const BilledSchedule::State before = m_billed->stateAfter(first - 1);
    const BilledSchedule::State after =
        last == paymentCount() ? m_billed->end() : m_billed->stateAfter(last);
    ScheduleTotals t;
    t.first = first;
    t.last = last;
    t.interest = (after.interestSum - before.interestSum) / 100;
    t.principal = (before.balance - after.balance) / 100;
    // The run's payment is its interest plus its principal, so the three totals agree with each
    // other.
    t.payment = (after.interestSum - before.interestSum + before.balance - after.balance) / 100;
    t.balance = after.balance / 100;
    t.cumulativeInterest = after.interestSum / 100;
    return t;
}

namespace {

// Sets how often the cursor replaces a stepped exact row with one from the closed forms.
constexpr qint64 anchorEvery = 4096;

} // namespace

ScheduleCursor::ScheduleCursor(const LoanSchedule& schedule, LoanSchedule::Mode mode, qint64 first)
    : m_schedule(schedule), m_mode(mode), m_growth(1 + schedule.ratePerPeriod())
{
    m_row = schedule.row(first, mode);
    // For billed rows, the cursor keeps the billed state after its first row, and each next()
    // steps once from it.
    if (mode == LoanSchedule::Mode::AsBilled && schedule.billed() && !atEnd()) {
        const BilledSchedule::State s = schedule.billed()->stateAfter(first);
        m_billedDone = s.done;
        m_billedBalance = s.balance;
        m_billedInterest = s.interestSum;
    }
}

void ScheduleCursor::next()
{
    const qint64 number = m_row.number + 1;
    const qint64 count = m_schedule.paymentCount();
    // Moving past the count leaves number beyond it, which atEnd reports.
    if (number > count) {
        m_row.number = number;
        return;
    }
    if (m_mode == LoanSchedule::Mode::AsBilled) {
        const BilledSchedule::Row b =
            m_schedule.billed()->step({m_billedDone, m_billedBalance, m_billedInterest});
        m_billedDone = b.after.done;
        m_billedBalance = b.after.balance;
        m_billedInterest = b.after.interestSum;
        m_row.number = number;
        m_row.year = m_schedule.yearOf(number);
        m_row.payment = b.payment / 100;
        m_row.interest = b.interest / 100;
        m_row.principal = (b.payment - b.interest) / 100;
        m_row.balance = b.after.balance / 100;
        m_row.cumulativeInterest = b.after.interestSum / 100;
        return;
    }
    // The second row and every few thousandth come from the closed forms, as does the last;
    // with extras, whose payments change, every row does.
    if (number == 2 || number == count || number % anchorEvery == 0 || m_schedule.hasExtras()) {
        m_row = m_schedule.row(number, m_mode);
        return;
    }
    const long double payment = m_row.payment;
    m_row.number = number;
    m_row.year = m_schedule.yearOf(number);
    // Without extras, each principal is the one before times 1 + r, since payment k's principal is
    // the payment discounted over n - k + 1 periods. The interest, balance and running interest
    // follow from it.
    m_row.principal *= m_growth;
    m_row.interest = payment - m_row.principal;
    m_row.balance -= m_row.principal;
    m_row.cumulativeInterest += m_row.interest;
}
