#pragma once

#include "schedule/ExtraPayments.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

class BilledSchedule;
class ExtraSchedule;

// What a schedule is made from: the loan's inputs as a panel holds them and the payment the
// panel computed from them. Everything a schedule needs comes through this one record, so that
// further kinds of input (extra payments) join it without changing the schedule's callers.
struct ScheduleInputs
{
    double amount = 0;
    double annualRate = 0;   // percent a year
    qint32 payments = 0;     // number of payments
    qint32 code = 0;         // payment frequency code
    long double payment = 0; // the panel's own payment, unrounded
    QString failure;         // why the panel could not compute its figures; empty when it could
    ExtraPayments extras;    // paid beside the payments; none for the loan as the panel has it

    // Runs the panel's own steps on its field values: the number of payments as the formula
    // takes it and the payment from the payment formula. A step that fails leaves `failure` set.
    static ScheduleInputs fromPanel(double amount, double termValue, double annualRate,
                                    qint32 code);
};

struct ScheduleRow
{
    qint64 number = 0; // 1 to the number of payments
    qint64 year = 0;   // 1 for the first payments-per-year payments
    long double payment = 0;
    long double interest = 0;
    long double principal = 0;
    long double balance = 0; // after this payment
    long double cumulativeInterest = 0;
};

// The sums over a run of payments (a year, or the whole loan).
struct ScheduleTotals
{
    qint64 first = 0; // payment numbers, both included
    qint64 last = 0;
    long double payment = 0;
    long double interest = 0;
    long double principal = 0;
    long double balance = 0; // after the run's last payment
    long double cumulativeInterest = 0;
};

// The amortization of one loan: any payment, any year and the whole loan in constant time, from
// closed forms. The exact schedule follows the panel's unrounded payment in extended precision:
// its payments and interest add up to the panel's totals and the balance after the last payment
// is 0. The billed schedule rounds the payment and every interest charge to the cent and lets
// the last payment clear what is left.
//
// With extra payments the schedule ends with the payment that clears the balance (the payoff
// that walkWithExtras finds); each payment carries its extras, and the last one only what is
// owed. The exact rows then come from closed forms between the changes of the extras
// (ExtraSchedule), the billed ones from the billed schedule with the extras rounded to the cent
// and the same payoff as its last payment.
class LoanSchedule
{
public:
    enum class Mode
    {
        Exact,
        AsBilled
    };

    explicit LoanSchedule(const ScheduleInputs& inputs);
    ~LoanSchedule();
    LoanSchedule(LoanSchedule&&) noexcept;
    LoanSchedule& operator=(LoanSchedule&&) noexcept;

    const ScheduleInputs& inputs() const { return m_in; }

    // Empty when the schedule can be shown, otherwise one line that says why not.
    QString failure() const { return m_failure; }
    bool isValid() const { return m_failure.isEmpty(); }
    // Why the billed schedule cannot be shown while the exact one can; empty when it can.
    QString billedFailure() const;

    // The payments the schedule shows: with extras, up to the one that clears the balance.
    qint64 paymentCount() const;
    int paymentsPerYear() const { return m_perYear; }
    qint64 yearCount() const;
    qint64 yearOf(qint64 number) const { return (number - 1) / m_perYear + 1; }
    qint64 paymentsInYear(qint64 year) const;
    long double ratePerPeriod() const { return m_rate; }

    ScheduleRow row(qint64 number, Mode mode = Mode::Exact) const;
    ScheduleTotals year(qint64 year, Mode mode = Mode::Exact) const;
    ScheduleTotals range(qint64 first, qint64 last, Mode mode = Mode::Exact) const;
    ScheduleTotals total(Mode mode = Mode::Exact) const;

    // The exact balance after `number` payments (the amount for 0).
    long double balanceAfter(qint64 number) const;

    const BilledSchedule* billed() const { return m_billed.get(); }

    // With extra payments: the payoff and what they save; nullptr without any.
    const ExtraPaymentOutcome* extraOutcome() const { return m_outcome ? &*m_outcome : nullptr; }
    bool hasExtras() const { return m_extra != nullptr; }
    // Why the extras entered are left out of this loan; empty when they are not.
    QString extrasFailure() const { return m_extrasFailure; }

private:
    long double annuityFactor(qint64 remaining) const;
    ScheduleRow billedRow(qint64 number) const;
    ScheduleTotals billedRange(qint64 first, qint64 last) const;

    ScheduleInputs m_in;
    QString m_failure;
    int m_perYear = 12;
    long double m_rate = 0;
    long double m_logGrowth = 0; // ln(1 + rate)
    std::unique_ptr<BilledSchedule> m_billed;
    std::unique_ptr<ExtraSchedule> m_extra;
    std::optional<ExtraPaymentOutcome> m_outcome;
    QString m_extrasFailure;
};

// Walks a schedule's rows in order, each from the one before: far quicker than asking for rows
// one by one when all of them are wanted (an export). The exact rows are taken from the closed
// forms again every few thousand rows, so that no rounding builds up.
class ScheduleCursor
{
public:
    ScheduleCursor(const LoanSchedule& schedule, LoanSchedule::Mode mode, qint64 first = 1);

    bool atEnd() const { return m_row.number > m_schedule.paymentCount() || m_row.number < 1; }
    const ScheduleRow& row() const { return m_row; }
    void next();

private:
    const LoanSchedule& m_schedule;
    LoanSchedule::Mode m_mode;
    ScheduleRow m_row;
    long double m_growth = 1; // 1 + the rate per period
    qint64 m_billedDone = 0;
    long double m_billedBalance = 0;
    long double m_billedInterest = 0;
};
