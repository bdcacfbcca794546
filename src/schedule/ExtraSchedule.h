#pragma once

#include "schedule/ExtraPayments.h"

#include <QList>
#include <QtGlobal>

// The exact schedule of a loan with extra payments, in extended precision. Between two changes
// of what is paid, the balance follows the closed form of a level payment, so a payment, a run
// of payments or the totals take a search among the changes and a power: the schedule keeps
// one record per change of the extras, however many payments the loan has. The last payment
// (the payoff, found by walkWithExtras) only clears the balance.
class ExtraSchedule
{
public:
    // amount, payment: the loan's; rate: per period; runs: the extras in runs from payment 1
    // (ExtraPayments::runs); payoff: the payment that clears the balance.
    ExtraSchedule(long double amount, long double payment, long double rate,
                  const QList<ExtraRun>& runs, qint64 payoff);

    qint64 count() const { return m_payoff; }
    // The balance after `number` payments: the amount for 0, nothing from the payoff on.
    long double balanceAfter(qint64 number) const;
    // What payment `number` is, its extra included.
    long double paymentOn(qint64 number) const;
    // The payments 1 to `number` together.
    long double paidThrough(qint64 number) const;

private:
    struct Segment
    {
        qint64 first = 1;       // its first payment
        long double due = 0;    // each of its payments
        long double before = 0; // the balance before its first payment
        long double paidBefore = 0;
    };

    const Segment& segmentOf(qint64 number) const;
    // The balance after the payments of `s` up to and including `number`.
    long double balanceIn(const Segment& s, qint64 number) const;

    long double m_rate;
    long double m_logGrowth; // ln(1 + rate)
    qint64 m_payoff;
    QList<Segment> m_segments;
    long double m_lastPayment = 0;
};
