#pragma once

#include "schedule/ExtraPayments.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <vector>

// A loan as a lender bills it: the payment rounded to the cent, each period's interest rounded
// to the cent (ties to even), and the last payment whatever clears the balance; should the
// rounded payment clear it early, the payments after that are nothing. Extra payments add to
// the payments they go with. Amounts are kept in whole cents.
//
// A balance is followed in runs of payments with the same interest charge and the same payment,
// over which it falls by the same step: a run is crossed in one jump, found by searching for
// where the charge changes. A balance that the payment leaves unchanged stays so until the
// payment changes or the last payment comes. One pass
// at construction finds the totals and keeps the state at about 4096 evenly spaced payments;
// any payment is then reached from the nearest of them.
class BilledSchedule
{
public:
    struct State
    {
        qint64 done = 0;             // payments made
        long double balance = 0;     // cents, after them
        long double interestSum = 0; // cents, charged by them
    };

    struct Row
    {
        long double payment = 0;  // cents
        long double interest = 0; // cents
        State after;
    };

    // `extras`: the extra paid with each payment, in runs (the first from payment 1), each
    // rounded to the cent and added to the rounded payment; none for the level payment alone.
    BilledSchedule(long double amount, long double payment, long double rate, qint64 payments,
                   const QList<ExtraRun>& extras = {});

    QString failure() const { return m_failure; }
    long double paymentCents() const { return m_payment; }
    long double amountCents() const { return m_amount; }

    // The state after `done` payments (0 to the number of payments).
    State stateAfter(qint64 done) const;
    // Payment `number` (1 to the number of payments) and the state after it.
    Row row(qint64 number) const;
    // The totals' state: after the last payment.
    const State& end() const { return m_end; }
    // The payment after state `s` and the state it leaves.
    Row step(const State& s) const;

private:
    long double interestOn(long double balance) const;
    // What payment `number` is billed before the last one (cents), and the last payment number
    // billed the same.
    long double paymentOn(qint64 number) const;
    qint64 runEnd(qint64 number) const;
    State advance(State s, qint64 target, qint64* steps) const;
    qint64 regularRun(const State& s, long double interest, qint64 limit) const;

    long double m_amount;
    long double m_payment;
    // The payment in cents from each run's first payment on; one run without extras.
    QList<qint64> m_runFirst;
    QList<long double> m_runPayment;
    long double m_rate;
    qint64 m_count;
    qint64 m_spacing = 1;
    std::vector<State> m_marks;
    State m_end;
    QString m_failure;
};
