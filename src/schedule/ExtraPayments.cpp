#include "schedule/ExtraPayments.h"

#include "calc/FrequencyTable.h"
#include "schedule/LoanSolver.h"

#include "platform/NumberFormat.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

bool ExtraPayments::isEmpty() const
{
    return recurring == 0 && std::all_of(oneTime.cbegin(), oneTime.cend(),
                                         [](const OneTimeExtra& e) { return e.amount == 0; });
}

long double ExtraPayments::extraOn(qint32 number) const
{
    long double extra = number >= recurringFrom ? recurring : 0;
    for (const OneTimeExtra& e : oneTime) {
        if (e.number == number)
            extra += e.amount;
    }
    return extra;
}

QString ExtraPayments::problem() const
{
    if (!std::isfinite(recurring) || recurring < 0)
        return QStringLiteral("The extra payment with every payment must be 0 or more.");
    if (recurringFrom < 1)
        return QStringLiteral("The extra payment with every payment starts at payment 1 or later.");
    for (const OneTimeExtra& e : oneTime) {
        if (!std::isfinite(e.amount) || e.amount < 0)
            return QStringLiteral("A one-time extra payment must be 0 or more.");
        if (e.number < 1)
            return QStringLiteral("A one-time extra payment goes with payment 1 or later.");
    }
    return {};
}

QList<ExtraRun> ExtraPayments::runs(qint64 count) const
{
    QList<qint64> starts{1};
    if (recurring != 0 && recurringFrom > 1 && recurringFrom <= count)
        starts << recurringFrom;
    for (const OneTimeExtra& e : oneTime) {
        if (e.amount == 0 || e.number < 1 || e.number > count)
            continue;
        starts << e.number;
        if (e.number < count)
            starts << e.number + 1;
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    QList<ExtraRun> result;
    for (const qint64 first : starts) {
        const long double extra = extraOn(
            static_cast<qint32>(std::min<qint64>(first, std::numeric_limits<qint32>::max())));
        if (result.isEmpty() || result.last().extra != extra)
            result.append({first, extra});
    }
    return result;
}

QString ExtraPayments::description() const
{
    QStringList parts;
    if (recurring != 0)
        parts << QStringLiteral("%1 with every payment from payment %2")
                     .arg(NumberFormat::formatCurrency(recurring),
                          QLocale().toString(recurringFrom));
    long double sum = 0;
    qsizetype count = 0;
    for (const OneTimeExtra& e : oneTime) {
        if (e.amount != 0) {
            sum += e.amount;
            ++count;
        }
    }
    if (count == 1)
        parts << QStringLiteral("a one-time extra payment of %1")
                     .arg(NumberFormat::formatCurrency(sum));
    else if (count > 1)
        parts << QStringLiteral("%1 one-time extra payments, %2 in all")
                     .arg(QLocale().toString(count), NumberFormat::formatCurrency(sum));
    if (parts.isEmpty())
        return QStringLiteral("No extra payments");
    QString text = parts.join(QStringLiteral("; "));
    text[0] = text[0].toUpper();
    return text;
}

namespace {

struct Walked
{
    qint32 payoffNumber = 0;
    long double lastPayment = 0;
    long double totalPaid = 0;
    long double totalInterest = 0;
    long double totalExtra = 0;
};

// Past the last change of the payment, a tail of more payments than this is finished in closed
// form: a loan of up to 2,147,483,647 daily payments takes no longer than a short one.
constexpr qint32 longTail = 100000;

// Finishes a loan of `balance` after `made` payments when every payment left is `due`: the
// balance after j more is F + (balance - F)(1 + r)^j with F = due / r, so the payment that
// clears it is the first j with F / (F - balance) <= (1 + r)^j for a positive rate (>= for a
// negative one), both j >= ln(F / (F - balance)) / ln(1 + r).
void finish(const ExtraPaymentLoan& loan, long double r, long double balance, qint32 made,
            long double due, Walked& w)
{
    const qint32 left = loan.payments - made;
    const long double growth = std::log1p(r);
    // what payment j of the tail finds owing
    const auto owedAt = [&](qint32 j) -> long double {
        if (j == 1)
            return balance * (1 + r);
        if (r == 0)
            return balance - due * (j - 1);
        const long double grown = std::expm1((j - 1) * growth); // (1 + r)^(j - 1) - 1
        return (balance * (grown + 1) - due * grown / r) * (1 + r);
    };
    long double estimate = left;
    if (r == 0) {
        estimate = std::ceil(balance / due);
    } else {
        const long double f = due / r;
        const long double ratio = f / (f - balance);
        if (ratio > 0)
            estimate = std::ceil(std::log(ratio) / growth);
    }
    qint32 j = std::isfinite(estimate)
                   ? static_cast<qint32>(std::clamp(estimate, 1.0L, static_cast<long double>(left)))
                   : left;
    // the logarithm may land a payment or two off either way: settle it as the walk would
    for (int step = 0; step < 64 && j > 1 && owedAt(j - 1) <= due; ++step)
        --j;
    for (int step = 0; step < 64 && j < left && owedAt(j) > due; ++step)
        ++j;
    const long double last = owedAt(j);
    const long double extra = due - loan.payment;
    const long double paid = due * (j - 1) + last;
    w.payoffNumber = made + j;
    w.lastPayment = last;
    w.totalPaid += paid;
    w.totalInterest += paid - balance;
    w.totalExtra += extra * (j - 1) + std::clamp(last - loan.payment, 0.0L, extra);
}

// Pays the loan off payment by payment. `oneTime` is sorted by payment number.
Walked walk(const ExtraPaymentLoan& loan, long double r, const ExtraPayments& extras,
            const QList<OneTimeExtra>& oneTime)
{
    Walked w;
    long double balance = loan.amount;
    auto next = oneTime.cbegin();
    for (qint32 k = 1;; ++k) {
        const bool recurs = k >= extras.recurringFrom;
        if ((next == oneTime.cend() || next->number > loan.payments) &&
            (recurs || extras.recurring == 0) && loan.payments - k >= longTail) {
            finish(loan, r, balance, k - 1, loan.payment + (recurs ? extras.recurring : 0), w);
            return w;
        }
        long double extra = recurs ? extras.recurring : 0;
        for (; next != oneTime.cend() && next->number == k; ++next)
            extra += next->amount;
        const long double interest = balance * r;
        const long double owed = balance + interest;
        const long double due = loan.payment + extra;
        w.totalInterest += interest;
        if (k == loan.payments || owed <= due) {
            // the last payment: only what clears the balance
            w.payoffNumber = k;
            w.lastPayment = owed;
            w.totalPaid += owed;
            w.totalExtra += std::clamp(owed - loan.payment, 0.0L, extra);
            return w;
        }
        balance = owed - due;
        w.totalPaid += due;
        w.totalExtra += extra;
    }
}

// The loan without extras as its panel states it: the level payment every time, the panel's
// totals. A long loan whose payment hardly exceeds the interest cannot be followed payment by
// payment in any precision; its figures are the panel's.
Walked plainLoan(const ExtraPaymentLoan& loan)
{
    Walked w;
    w.payoffNumber = loan.payments;
    w.lastPayment = loan.payment;
    w.totalPaid = loan.payment * loan.payments;
    w.totalInterest = w.totalPaid - loan.amount;
    return w;
}

ExtraPaymentOutcome invalid(const QString& explanation)
{
    ExtraPaymentOutcome o;
    o.explanation = explanation;
    return o;
}

} // namespace

ExtraPaymentOutcome walkWithExtras(const ExtraPaymentLoan& loan, const ExtraPayments& extras)
{
    if (const QString problem = extras.problem(); !problem.isEmpty())
        return invalid(problem);
    if (loan.payments < 1)
        return invalid(QStringLiteral("The loan has no payments to add extra payments to."));
    if (!std::isfinite(loan.amount) || loan.amount <= 0)
        return invalid(QStringLiteral("Extra payments need a loan with an amount above 0."));
    if (!std::isfinite(loan.payment) || loan.payment <= 0)
        return invalid(QStringLiteral("Extra payments need a loan with a payment above 0."));
    if (!std::isfinite(loan.rate))
        return invalid(QStringLiteral("Extra payments need a loan with a rate that is a number."));
    const long double r = LoanSolver(loan.code).ratePerPeriod(loan.rate);
    if (!(r >= -1))
        return invalid(
            QStringLiteral("The rate per period is below -100%: the loan cannot be walked."));

    QList<OneTimeExtra> oneTime = extras.oneTime;
    std::stable_sort(
        oneTime.begin(), oneTime.end(),
        [](const OneTimeExtra& a, const OneTimeExtra& b) { return a.number < b.number; });
    const Walked with = walk(loan, r, extras, oneTime);
    const Walked without =
        loan.payments > longTail ? plainLoan(loan) : walk(loan, r, ExtraPayments{}, {});
    if (!std::isfinite(with.totalPaid) || !std::isfinite(without.totalPaid))
        return invalid(
            QStringLiteral("The balance of this loan grows beyond the range of numbers."));

    ExtraPaymentOutcome o;
    o.valid = true;
    o.payoffNumber = with.payoffNumber;
    o.lastPayment = with.lastPayment;
    o.totalPaid = with.totalPaid;
    o.totalInterest = with.totalInterest;
    o.totalExtra = with.totalExtra;
    o.plainPayoffNumber = without.payoffNumber;
    o.plainTotalPaid = without.totalPaid;
    o.plainInterest = without.totalInterest;
    o.interestSaved = without.totalInterest - with.totalInterest;
    o.paymentsSaved = without.payoffNumber - with.payoffNumber;
    o.yearsSaved =
        static_cast<long double>(o.paymentsSaved) / FrequencyTable::termDivisor(loan.code);
    return o;
}
