#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class BilledSchedule;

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

    qint64 paymentCount() const { return isValid() ? m_in.payments : 0; }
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
