#include "schedule/LoanSolver.h"

#include "calc/FrequencyTable.h"
#include "calc/PaymentFormula.h"
#include "platform/Exceptions.h"
#include "platform/NumberFormat.h"

#include <QLocale>

#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <limits>

using PaymentFormula::CalcPayment;
using PaymentFormula::getPower;

namespace {

using Solution = LoanSolver::Solution;
using Status = LoanSolver::Status;

// The formula takes its power as exp(min(t, 88)): beyond that the payment stops falling as a
// negative rate falls further.
constexpr long double powerCap = 88;

// The rate field's decimals.
constexpr int rateDecimals = 3;

Solution withStatus(Status status, const QString& explanation)
{
    Solution s;
    s.status = status;
    s.explanation = explanation;
    return s;
}

Solution noSolution(const QString& explanation)
{
    return withStatus(Status::NoSolution, explanation);
}

Solution solved(long double value)
{
    Solution s;
    s.status = Status::Solved;
    s.value = static_cast<double>(value);
    return s;
}

bool fitsDouble(long double v)
{
    return std::isfinite(v) && std::fabs(v) <= DBL_MAX;
}

QString money(long double v)
{
    return NumberFormat::formatCurrency(v);
}

QString count(qint64 n)
{
    return QLocale().toString(n);
}

QString rateBelowMinusOne()
{
    return QStringLiteral("The rate per period is below -100%: the payment cannot be calculated.");
}

QString rateTooSmall()
{
    return QStringLiteral(
        "The rate is too close to 0 for the payment formula: the payment cannot be calculated.");
}

// The payment per amount, r / (1 - (1 + r)^-n), and its slope, with the formula's cap on the
// power. At r = 0 it is 1/n with slope (n + 1) / 2n. Doubles are enough here: the rate is held
// in a double, and the solution is checked with the formula itself.
struct Curve
{
    double value;
    double slope;
};

Curve paymentPerAmount(double r, qint32 n)
{
    if (r == 0)
        return {1.0 / n, (n + 1.0) / (2.0 * n)};
    const double t = -static_cast<double>(n) * std::log1p(r);
    if (t > static_cast<double>(powerCap)) {
        const double d = 1 - std::exp(static_cast<double>(powerCap));
        return {r / d, 1 / d};
    }
    const double e = std::expm1(t); // (1 + r)^-n - 1
    const double d = -e;
    const double dSlope = n * (e + 1) / (1 + r);
    return {r / d, (d - r * dSlope) / (d * d)};
}

// The rate per period r with paymentPerAmount(r) = q, where lo <= r <= hi bracket it: Newton's
// steps, with a halving of the bracket whenever a step would leave it, until the step or the
// miss is down to the rounding of the curve itself. Below the interest-free payment the curve
// falls off like a power of 1 + r, and Newton's steps go along its logarithm instead.
double solveCurve(qint32 n, double q, double lo, double hi, double start, bool logarithmic,
                  int& iterations)
{
    double r = start;
    if (!(r >= lo && r <= hi))
        r = lo + (hi - lo) / 2;
    const double lnQ = logarithmic ? std::log(q) : 0;
    constexpr int maxIterations = 200;
    for (iterations = 1; iterations <= maxIterations; ++iterations) {
        const Curve c = paymentPerAmount(r, n);
        const double miss = c.value - q;
        if (std::fabs(miss) <= 2 * DBL_EPSILON * q)
            break;
        if (miss < 0)
            lo = r;
        else
            hi = r;
        const double next =
            logarithmic ? r - (std::log(c.value) - lnQ) * c.value / c.slope : r - miss / c.slope;
        if (std::fabs(next - r) <= 2 * DBL_EPSILON * std::fabs(r))
            break; // Newton's step is down to the last digits: r is as good as it gets
        if (next > lo && next < hi) {
            r = next;
        } else {
            r = lo + (hi - lo) / 2;
            if (r == lo || r == hi)
                break;
        }
    }
    return r;
}

// The cents of an amount, rounded half to even as the currency fields show them.
long double cents(long double v)
{
    return std::rint(v * 100);
}

// The rate as the rate field holds it once set: rounded half away from zero to its decimals and
// read back. The product with 1000 is exact in extended precision, so the rounding is that of
// the decimal digits, and the quotient that of reading them.
double inTheRateField(double rate)
{
    static_assert(rateDecimals == 3);
    return static_cast<double>(std::round(rate * 1000.0L) / 1000.0L);
}

} // namespace

LoanSolver::LoanSolver(qint32 code) : m_code(code) {}

bool LoanSolver::sameToTheCent(long double a, long double b)
{
    if (cents(a) == cents(b))
        return true;
    // A half cent on either side of the two, or cents finer than a double holds: a few units in
    // the last place of a double are as near as the fields get.
    const double larger = static_cast<double>(std::fmax(std::fabs(a), std::fabs(b)));
    const double unit = std::nextafter(larger, std::numeric_limits<double>::infinity()) - larger;
    return std::fabs(a - b) <= 4.0L * unit;
}

long double LoanSolver::ratePerPeriod(long double rate) const
{
    return PaymentFormula::ratePerPeriod(m_code, rate);
}

long double LoanSolver::paymentFor(long double payments, long double amount, long double rate) const
{
    return PaymentFormula::paymentForPeriods(payments, m_code, amount, rate);
}

namespace {

// Runs a solve on finite figures and turns the formula's errors into the explanation.
template <typename Solve> Solution caught(std::initializer_list<long double> figures, Solve solve)
{
    for (long double figure : figures) {
        if (!std::isfinite(figure))
            return noSolution(QStringLiteral("The figures to solve from must be numbers."));
    }
    try {
        return solve();
    } catch (const EMathError& e) {
        return noSolution(
            QStringLiteral("The payment formula cannot be calculated for these figures (%1).")
                .arg(e.message()));
    } catch (const Exception& e) {
        return noSolution(e.message());
    }
}

} // namespace

LoanSolver::Solution LoanSolver::solveAmount(qint32 payments, long double rate,
                                             long double payment) const
{
    return caught({rate, payment}, [&] { return amountOrThrow(payments, rate, payment); });
}

LoanSolver::Solution LoanSolver::solvePayment(qint32 payments, long double amount,
                                              long double rate) const
{
    return caught({amount, rate},
                  [&] { return solved(CalcPayment(payments, m_code, amount, rate)); });
}

LoanSolver::Solution LoanSolver::solvePayments(long double amount, long double rate,
                                               long double payment) const
{
    return caught({amount, rate, payment}, [&] { return paymentsOrThrow(amount, rate, payment); });
}

LoanSolver::Solution LoanSolver::solveRate(qint32 payments, long double amount,
                                           long double payment) const
{
    return caught({amount, payment}, [&] { return rateOrThrow(payments, amount, payment); });
}

LoanSolver::Solution LoanSolver::amountOrThrow(qint32 payments, long double rate,
                                               long double payment) const
{
    if (payments == 0) {
        if (payment == 0)
            return withStatus(Status::AnyValue,
                              QStringLiteral("With no payments the payment is 0 for any amount."));
        return noSolution(QStringLiteral("With no payments the payment is always 0."));
    }
    long double amount;
    if (rate == 0) {
        amount = payment * payments;
    } else {
        // payment = amount * r / (1 - p), with p the formula's own power
        const long double r = ratePerPeriod(rate);
        if (r < -1)
            return noSolution(rateBelowMinusOne());
        const long double denominator = 1 - getPower(1 + r, -static_cast<long double>(payments));
        if (denominator == 0)
            return noSolution(rateTooSmall());
        amount = payment * denominator / r;
    }
    if (!fitsDouble(amount))
        return noSolution(QStringLiteral("The amount would be too large to hold."));
    // The amount field holds a double: take the nearest one whose payment is this payment.
    const auto fits = [&](double tried) {
        return sameToTheCent(CalcPayment(payments, m_code, tried, rate), payment);
    };
    double below = static_cast<double>(amount);
    double above = below;
    if (fits(below))
        return solved(below);
    for (int step = 0; step < 4; ++step) {
        below = std::nextafter(below, -DBL_MAX);
        if (fits(below))
            return solved(below);
        above = std::nextafter(above, DBL_MAX);
        if (fits(above))
            return solved(above);
    }
    return noSolution(QStringLiteral("No amount gives this payment to the cent."));
}

LoanSolver::Solution LoanSolver::paymentsOrThrow(long double amount, long double rate,
                                                 long double payment) const
{
    if (amount == 0) {
        if (payment == 0)
            return withStatus(
                Status::AnyValue,
                QStringLiteral("With no amount and no payment any number of payments fits."));
        return noSolution(
            QStringLiteral("No number of payments gives a payment on an amount of 0."));
    }
    if (payment == 0)
        return noSolution(QStringLiteral("A payment of 0 never repays the amount."));

    const long double r = rate == 0 ? 0 : ratePerPeriod(rate);
    if (r < -1)
        return noSolution(rateBelowMinusOne());
    if (r == -1) {
        if (sameToTheCent(payment, -amount))
            return withStatus(Status::AnyValue,
                              QStringLiteral("At -100% per period the payment is minus the amount "
                                             "for any number of payments."));
        return noSolution(
            QStringLiteral("At -100% per period the payment is always minus the amount."));
    }
    if ((amount > 0) != (payment > 0))
        return noSolution(
            QStringLiteral("A payment of the opposite sign to the amount never repays it."));

    // (1 + r)^-n = 1 - amount * r / payment, so n = -ln(1 - amount * r / payment) / ln(1 + r)
    long double payments;
    long double growth = 0; // ln(1 + r)
    if (r == 0) {
        payments = amount / payment;
    } else {
        if (1 + r == 1)
            return noSolution(rateTooSmall());
        growth = std::log1p(r);
        const long double power = 1 - amount * r / payment;
        if (power <= 0)
            return noSolution(QStringLiteral("The payment never repays the loan: it does not "
                                             "exceed one period's interest, %1.")
                                  .arg(money(amount * r)));
        const long double t = std::log(power);
        if (t > powerCap)
            return noSolution(QStringLiteral("At this negative rate no number of payments gives a "
                                             "payment this small."));
        payments = -t / growth;
    }
    constexpr qint32 most = std::numeric_limits<qint32>::max();
    if (!(payments > 0))
        return noSolution(QStringLiteral("The payment is too large for a number of payments."));
    if (std::ceil(payments) > most)
        return noSolution(QStringLiteral("It would take more than %1 payments.").arg(count(most)));
    if (!sameToTheCent(paymentFor(payments, amount, rate), payment))
        return noSolution(QStringLiteral("No number of payments gives this payment to the cent."));

    // The balance after k level payments: amount (1 + r)^k - payment ((1 + r)^k - 1) / r.
    const auto balanceAfter = [&](qint32 k) -> long double {
        if (r == 0)
            return amount - payment * k;
        const long double grown = std::expm1(k * growth);
        return amount * (grown + 1) - payment * grown / r;
    };
    // The last payment clears what the others leave; one that would be less than half a cent
    // is only the rounding of a whole number of payments and joins the one before.
    auto whole = static_cast<qint32>(std::ceil(payments));
    long double last = balanceAfter(whole - 1) * (1 + r);
    if (whole > 1 && cents(last) == 0) {
        --whole;
        last = balanceAfter(whole - 1) * (1 + r);
    }
    Solution s = solved(payments);
    s.wholePayments = whole;
    s.lastPayment = static_cast<double>(last);
    return s;
}

LoanSolver::Solution LoanSolver::rateOrThrow(qint32 payments, long double amount,
                                             long double payment) const
{
    if (payments < 0)
        return noSolution(QStringLiteral("The number of payments must not be negative."));
    if (payments == 0) {
        if (payment == 0)
            return withStatus(Status::AnyValue,
                              QStringLiteral("With no payments the payment is 0 at any rate."));
        return noSolution(QStringLiteral("With no payments the payment is always 0."));
    }
    if (amount == 0) {
        if (payment == 0)
            return withStatus(Status::AnyValue,
                              QStringLiteral("On an amount of 0 the payment is 0 at any rate."));
        return noSolution(QStringLiteral("No rate gives a payment on an amount of 0."));
    }

    const long double divisor = 100.0L * FrequencyTable::rateDivisor(m_code);
    const long double q = payment / amount;
    if (!fitsDouble(q))
        return noSolution(QStringLiteral("The rate would be too large to hold."));
    Solution s;
    double r;
    if (q * payments == 1) {
        r = 0;
        s.status = Status::Solved;
    } else if (q < 0 && sameToTheCent(payment, -amount)) {
        // The formula's one payment of the opposite sign: 1 + r = 0 gives minus the amount
        r = -1;
        s = withStatus(Status::NegativeRateOnly,
                       QStringLiteral("Only a rate of -100% per period gives minus the amount as "
                                      "the payment."));
    } else if (q <= 0) {
        return noSolution(QStringLiteral("A payment of 0 or of the opposite sign to the amount "
                                         "never repays it, at any rate."));
    } else if (q * payments > 1) {
        // Above the interest-free payment: a positive rate, at most q (the payment exceeds one
        // period's interest). The tangent at 0 lies below the convex curve, so Newton starts on
        // the far side of the root and walks down to it.
        const double tangent = static_cast<double>(2 * (q * payments - 1) / (payments + 1));
        const double most = static_cast<double>(q);
        r = solveCurve(payments, most, 0, most, std::fmin(tangent, most), false, s.iterations);
        s.status = Status::Solved;
    } else {
        // Below it: the payments add up to less than the amount, which only a negative rate
        // gives. Past the formula's cap on the power the payment stops falling.
        const double capped = std::expm1(-static_cast<double>(powerCap) / payments);
        if (q <= paymentPerAmount(capped, payments).value)
            return noSolution(QStringLiteral("The payment is too small: it never repays the "
                                             "amount, at any rate."));
        const double tangent = static_cast<double>(2 * (q * payments - 1) / (payments + 1));
        r = solveCurve(payments, static_cast<double>(q), capped, 0, tangent, true, s.iterations);
        s.status = Status::NegativeRateOnly;
    }
    const long double rate = r * divisor;
    if (!fitsDouble(rate))
        return noSolution(QStringLiteral("The rate would be too large to hold."));
    s.value = static_cast<double>(rate);
    if (r != 0 && inTheRateField(s.value) == 0 &&
        sameToTheCent(CalcPayment(payments, m_code, amount, 0), payment)) {
        // A hair off 0 only from rounding: the interest-free payment. (So close to 0 the
        // formula itself loses its digits, down to a division by zero.)
        r = 0;
        s.value = 0;
        s.status = Status::Solved;
    }
    if (!sameToTheCent(CalcPayment(payments, m_code, amount, s.value), payment))
        return noSolution(QStringLiteral("No rate gives this payment to the cent."));

    // What the rate field holds after the value is copied in, and the panel's payment from it.
    s.fieldRate = inTheRateField(s.value);
    s.fieldPayment = static_cast<double>(CalcPayment(payments, m_code, amount, s.fieldRate));
    if (s.status == Status::NegativeRateOnly && r > -1)
        s.explanation = QStringLiteral("No positive rate gives this payment: %1 payments of %2 "
                                       "add up to less than the amount.")
                            .arg(count(payments), money(payment));
    return s;
}
