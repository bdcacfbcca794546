#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// Extra payments on a loan: an extra amount with every payment from a chosen payment number on,
// and any number of one-time extras, each on a chosen payment. Widget-free.
struct OneTimeExtra
{
    qint32 number = 1; // the payment it goes with, counted from 1
    long double amount = 0;

    friend bool operator==(const OneTimeExtra&, const OneTimeExtra&) = default;
};

// Payments from `first` on, up to the next run, that carry the same extra.
struct ExtraRun
{
    qint64 first = 1;
    long double extra = 0;
};

struct ExtraPayments
{
    long double recurring = 0; // with every payment from recurringFrom on
    qint32 recurringFrom = 1;
    QList<OneTimeExtra> oneTime; // in any order; two on one payment add up

    bool isEmpty() const;

    // The extra that goes with payment `number`: the recurring one from its start on, plus the
    // one-time extras on that payment.
    long double extraOn(qint32 number) const;

    // Empty when the plan can be walked, otherwise one line that says what is wrong with it.
    QString problem() const;

    // The extras of payments 1 to `count` as runs of equal extras, the first from payment 1:
    // as many runs as there are changes, however many payments they cover.
    QList<ExtraRun> runs(qint64 count) const;

    // One line that says what the plan pays, in the user's locale ("$100.00 with every payment
    // from payment 13; 2 one-time extra payments, $1,500.00 in all").
    QString description() const;

    friend bool operator==(const ExtraPayments&, const ExtraPayments&) = default;
};

// The loan as its panel has it: the amount, the number of payments, the annual rate in percent,
// the frequency code and the payment the panel computed (the unrounded double).
struct ExtraPaymentLoan
{
    long double amount = 0;
    qint32 payments = 0;
    long double rate = 0;
    qint32 code = 0;
    long double payment = 0;
};

// The loan paid off with its extras, beside the same loan without them. Each payment is the
// level payment plus its extras, and the last one only what clears the balance.
struct ExtraPaymentOutcome
{
    bool valid = false;
    QString explanation; // one line when not valid

    qint32 payoffNumber = 0;     // the payment that clears the balance
    long double lastPayment = 0; // what that payment is, its extras included
    long double totalPaid = 0;   // every payment with its extras
    long double totalInterest = 0;
    long double totalExtra = 0; // the extras paid: beyond the balance they are not

    qint32 plainPayoffNumber = 0; // without the extras
    long double plainTotalPaid = 0;
    long double plainInterest = 0;

    long double interestSaved = 0;
    qint32 paymentsSaved = 0;
    long double yearsSaved = 0; // the payments saved over the frequency's payments a year
};

// Walks the loan payment by payment in extended precision, with the extras and without them.
// Takes as many steps as the loan has payments until it is paid off.
ExtraPaymentOutcome walkWithExtras(const ExtraPaymentLoan& loan, const ExtraPayments& extras);
