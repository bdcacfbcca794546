#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

// A loan as a lender bills it: the payment rounded to the cent, each period's interest rounded
// to the cent (ties to even), and the last payment whatever clears the balance; should the
// rounded payment clear it early, the payments after that are nothing. Amounts are kept in
// whole cents.
//
// A balance is followed in runs of payments with the same interest charge, over which it falls
// by the same step: a run is crossed in one jump, found by searching for where the charge
// changes. A balance that the payment leaves unchanged stays so until the last payment. One pass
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

    BilledSchedule(long double amount, long double payment, long double rate, qint64 payments);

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
    State advance(State s, qint64 target, qint64* steps) const;
    qint64 regularRun(const State& s, long double interest, qint64 limit) const;

    long double m_amount;
    long double m_payment;
    long double m_rate;
    qint64 m_count;
    qint64 m_spacing = 1;
    std::vector<State> m_marks;
    State m_end;
    QString m_failure;
};
