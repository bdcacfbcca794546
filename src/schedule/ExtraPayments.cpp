#include "schedule/ExtraPayments.h"

#include "calc/FrequencyTable.h"
#include "schedule/LoanSolver.h"

#include <algorithm>
#include <cmath>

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

namespace {

struct Walked
{
    qint32 payoffNumber = 0;
    long double lastPayment = 0;
    long double totalPaid = 0;
    long double totalInterest = 0;
    long double totalExtra = 0;
};

// Pays the loan off payment by payment. `oneTime` is sorted by payment number.
Walked walk(const ExtraPaymentLoan& loan, long double r, const ExtraPayments& extras,
            const QList<OneTimeExtra>& oneTime)
{
    Walked w;
    long double balance = loan.amount;
    auto next = oneTime.cbegin();
    for (qint32 k = 1;; ++k) {
        long double extra = k >= extras.recurringFrom ? extras.recurring : 0;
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
    const long double r = LoanSolver(loan.code).ratePerPeriod(loan.rate);
    if (!(r >= -1))
        return invalid(
            QStringLiteral("The rate per period is below -100%: the loan cannot be walked."));

    QList<OneTimeExtra> oneTime = extras.oneTime;
    std::stable_sort(
        oneTime.begin(), oneTime.end(),
        [](const OneTimeExtra& a, const OneTimeExtra& b) { return a.number < b.number; });
    const Walked with = walk(loan, r, extras, oneTime);
    const Walked without = walk(loan, r, ExtraPayments{}, {});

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
