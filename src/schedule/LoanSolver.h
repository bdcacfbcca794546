#pragma once

#include <QString>
#include <QtGlobal>

// Solves a loan for its one unknown figure: given three of the amount, the number of payments,
// the annual rate (percent) and the payment, with the loan's frequency code, it finds the fourth
// through the panels' own payment formula, so that the solved figure, put back into the formula,
// gives the payment again to the cent. Widget-free; nothing it does throws: a figure that cannot
// be found comes back with a status and a one-line explanation.
class LoanSolver
{
public:
    enum class Status
    {
        Solved,           // `value` holds the figure
        NegativeRateOnly, // rate: only a negative rate gives the payment; `value` holds it
        AnyValue,         // every value gives the payment (no amount and no payment, say)
        NoSolution,       // no value gives the payment; `explanation` says why
    };

    struct Solution
    {
        Status status = Status::NoSolution;
        // The amount, the payment, the number of payments with its fraction, or the annual
        // rate in percent, as the panel's fields hold it (a double).
        double value = 0;
        // One line for every status but a plain Solved.
        QString explanation;

        // Number of payments: the whole number that the panel would take, and the last of them,
        // smaller than the others when the number has a fraction.
        qint32 wholePayments = 0;
        double lastPayment = 0;

        // Rate: the value rounded to the rate field's three decimals, the payment the panel
        // computes from that, and the Newton/bisection steps taken.
        double fieldRate = 0;
        double fieldPayment = 0;
        int iterations = 0;

        bool found() const
        {
            return status == Status::Solved || status == Status::NegativeRateOnly;
        }
    };

    explicit LoanSolver(qint32 code);

    qint32 code() const { return m_code; }

    Solution solveAmount(qint32 payments, long double rate, long double payment) const;
    Solution solvePayment(qint32 payments, long double amount, long double rate) const;
    Solution solvePayments(long double amount, long double rate, long double payment) const;
    Solution solveRate(qint32 payments, long double amount, long double payment) const;

    // The payment field's figures of both are the same when shown to the cent.
    static bool sameToTheCent(long double a, long double b);

    // The payment formula with a number of payments that may have a fraction (the closed form
    // that the number of payments is solved from), rounded to double like the formula's result.
    // Throws the formula's math errors.
    long double paymentFor(long double payments, long double amount, long double rate) const;

    // The rate per period of an annual rate in percent, exactly as the payment formula forms it.
    long double ratePerPeriod(long double rate) const;

private:
    Solution amountOrThrow(qint32 payments, long double rate, long double payment) const;
    Solution paymentsOrThrow(long double amount, long double rate, long double payment) const;
    Solution rateOrThrow(qint32 payments, long double amount, long double payment) const;

    qint32 m_code;
};
