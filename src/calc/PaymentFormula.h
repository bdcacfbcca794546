#pragma once

#include <QtGlobal>

// The level payment of an annuity loan, in 80-bit extended arithmetic (long double on x86).
// Invalid operations, divisions by zero and overflows throw the matching math error; underflow
// passes silently. Both are pure functions.
namespace PaymentFormula {

// x raised to y as exp(min(y * ln x rounded to double, 88)); 0 when x is exactly 0.
long double getPower(long double x, long double y);

// The payment per period for n payments at the frequency `code`, amount A and annual rate R in
// percent. The result always holds a finite double: a payment beyond the double range raises
// EOverflow, with a zero rate too.
long double CalcPayment(qint32 n, qint32 code, long double A, long double R);

// The rate per period of the annual rate R in percent at the frequency `code`, as the payment
// is computed with it.
long double ratePerPeriod(qint32 code, long double R);

// The formula itself for a number of payments that may have a fraction (what the number of
// payments is solved from), with the same errors and the same rounding to double.
long double paymentForPeriods(long double n, qint32 code, long double A, long double R);

} // namespace PaymentFormula
