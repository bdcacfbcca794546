/*
 * Tests LoanSchedule against figures computed independently: the panel's totals from
 * LoanCalculation, a period-by-period loop in extended precision (byLoop) and a loop that bills in
 * whole cents (billedLoop). Each schedule is read two ways, by random access through row(k, mode)
 * and in order through ScheduleCursor, and the two must agree in both Exact and AsBilled modes.
 * Rows must also add up to their year totals and to the schedule's total. Failing inputs, and
 * extras a loan cannot take, must leave a schedule that gives its reason in one line. Two tests on
 * 2,147,483,647 payments must finish within five seconds, so their rows cannot come from stepping
 * through every period.
 */
#include "calc/FrequencyTable.h"
#include "calc/LoanCalculation.h"
#include "platform/NumberFormat.h"
#include "schedule/LoanSchedule.h"

#include <QtTest>

#include <cmath>
#include <limits>

using Mode = LoanSchedule::Mode;

namespace {

// A sum shown to the cent, as the panels show their totals.
long double toCent(long double v)
{
    return NumberFormat::roundCurrency(v);
}

// Builds a schedule's inputs from the four panel figures; every caller either checks `failure`
// first or expects the schedule built from it to be invalid.
ScheduleInputs inputs(double amount, double term, double rate, qint32 code)
{
    return ScheduleInputs::fromPanel(amount, term, rate, code);
}

// "24:5000,60:2500": one-time extras by payment number.
QList<OneTimeExtra> oneTimeExtras(const QString& text)
{
    // Parses "number:amount" pairs split at commas, skipping empty parts, so an empty string gives
    // an empty list. Duplicate numbers are kept as separate entries: "6:1000,6:2500" gives two
    // extras on payment 6, which extraOn adds up to 3500.
    QList<OneTimeExtra> list;
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        list.append({parts[0].toInt(), static_cast<long double>(parts[1].toDouble())});
    }
    return list;
}

// The result of paying a loan off: the payment number that cleared it, that last payment, and the
// sums paid and charged as interest up to it.
struct Paid
{
    qint64 payoff = 0;
    long double last = 0;
    long double paid = 0;
    long double interest = 0;
};

// The extra due with payment k: the recurring extra once k reaches `recurringFrom`, plus every
// one-time extra numbered k. With recurring 150 from 13 and "24:5000", k = 12 gives 0, k = 13
// gives 150 and k = 24 gives 5150.
long double extraOn(const ExtraPayments& extras, qint64 k)
{
    long double extra = k >= extras.recurringFrom ? extras.recurring : 0;
    for (const OneTimeExtra& e : extras.oneTime)
        extra += e.number == k ? e.amount : 0;
    return extra;
}

// The loan paid off one period at a time in extended precision: interest on the balance, then
// the payment and its extras, the last payment only what is owed. `row` sees every payment.
template <typename Row> Paid byLoop(const ScheduleInputs& in, const ExtraPayments& extras, Row row)
{
    // The period rate, with the divisor held at 1 or more so that the division stays defined.
    const long double r = static_cast<long double>(in.annualRate) / 100 /
                          std::max(1, FrequencyTable::rows[in.code].rateDivisor);
    Paid p;
    long double balance = in.amount;
    // Each period charges interest on the opening balance before the payment is taken. With
    // balance 1000, r 0.01 and due 500, owed is 1010 and the next balance is 510.
    for (qint64 k = 1; k <= in.payments; ++k) {
        const long double extra = extraOn(extras, k);
        const long double interest = balance * r;
        const long double owed = balance + interest;
        const long double due = in.payment + extra;
        p.interest += interest;
        // The loop stops either at the last scheduled payment, which pays whatever is owed even if
        // that is more than a payment, or at the first payment that covers the whole amount owed.
        // In both cases the row is reported with a balance of 0.
        if (k == in.payments || owed <= due) {
            p.payoff = k;
            p.last = owed;
            p.paid += owed;
            row(k, owed, interest, 0.0L);
            return p;
        }
        // A payment that does not clear the loan pays exactly `due`, the payment plus that
        // period's extras.
        balance = owed - due;
        p.paid += due;
        row(k, due, interest, balance);
    }
    return p;
}

// The same as a lender bills it, in cents: the payment and each extra rounded to the cent, the
// interest rounded to the cent (ties to even), the last payment (the payoff) what clears it.
Paid billedLoop(const ScheduleInputs& in, const ExtraPayments& extras, qint64 payoff)
{
    const long double r = static_cast<long double>(in.annualRate) / 100 /
                          std::max(1, FrequencyTable::rows[in.code].rateDivisor);
    // Everything from here on is in cents. nearbyint uses the current rounding mode, which by
    // default rounds ties to even, so 0.125 dollars becomes 12 cents.
    const long double payment = std::nearbyint(in.payment * 100);
    long double balance = std::nearbyint(static_cast<long double>(in.amount) * 100);
    Paid p;
    // The loop runs to a payoff number the caller supplies (byLoop's payoff) instead of finding
    // its own, so its totals cover the same payments as the exact schedule.
    for (qint64 k = 1; k <= payoff; ++k) {
        // Interest on a balance of 100000 cents at r 0.005 is 500 cents, and any fraction of a
        // cent is rounded away.
        const long double interest = std::nearbyint(r * balance);
        long double due =
            k == payoff ? balance + interest : payment + std::nearbyint(extraOn(extras, k) * 100);
        long double next = balance + interest - due;
        // A payment that would carry a positive balance below zero is cut to what is owed: balance
        // 500, interest 3 and due 1000 give due 503 and a balance of 0. Once the balance is 0,
        // interest is 0 too, so any later row pays 0 and extras cannot take the balance negative.
        if ((balance > 0 && next < 0) || (balance == 0 && next != 0)) {
            due = balance + interest;
            next = 0;
        }
        p.interest += interest;
        p.paid += due;
        p.last = due;
        balance = next;
    }
    p.payoff = payoff;
    // The sums are turned back into currency units only at the end, so every addition above is
    // between whole numbers of cents.
    p.paid /= 100;
    p.interest /= 100;
    p.last /= 100;
    return p;
}

// Combines an absolute tolerance with one relative to b alone, so the test is not symmetric in its
// arguments. With b = 2.5e9 the tolerance is 1e-6 + 2.5e-3.
bool near(long double a, long double b)
{
    return std::fabs(a - b) <= 1e-6L + 1e-12L * std::fabs(b);
}

} // namespace

class tst_LoanSchedule : public QObject
{
    Q_OBJECT

private slots:
    // init runs before every test function, so each test starts in the US English locale whatever
    // an earlier test set.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void schedulesAddUpToThePanelsFigures_data();
    void schedulesAddUpToThePanelsFigures();
    void failingInputsSayWhy_data();
    void failingInputsSayWhy();
    void largestScheduleInConstantTime();
    void billedClearsEarlyWhenThePaymentRoundsUp();
    void billedLoanWhoseInterestChangesEveryPayment();
    void extraPaymentSchedules_data();
    void extraPaymentSchedules();
    void extrasOnTheLargestSchedule();
    void extrasLeftOutSayWhy();
};

void tst_LoanSchedule::schedulesAddUpToThePanelsFigures_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("term");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("code");

    // The rows cover every frequency code from 0 to 9, along with zero, negative and very high
    // rates, fractional amounts, a large amount, a tiny amount and a zero amount.
    QTest::newRow("defaults: 100000, monthly 360, 8.75") << 100000.0 << 360.0 << 8.75 << 6;
    QTest::newRow("zero rate") << 100000.0 << 360.0 << 0.0 << 6;
    // 1000 over 7 payments is 142.857…, which is not a whole number of cents. The billed schedule
    // therefore cannot simply repeat the payment.
    QTest::newRow("zero rate, payment not a whole cent") << 1000.0 << 7.0 << 0.0 << 6;
    QTest::newRow("code 0 Constant") << 5000.0 << 48.0 << 1.5 << 0;
    QTest::newRow("daily 365 over 30 years") << 250000.0 << 10950.0 << 6.5 << 1;
    QTest::newRow("daily 360") << 12000.0 << 720.0 << 9.0 << 2;
    QTest::newRow("weekly") << 30000.0 << 260.0 << 4.0 << 3;
    QTest::newRow("biweekly") << 30000.0 << 130.0 << 4.0 << 4;
    QTest::newRow("bimonthly") << 30000.0 << 120.0 << 4.0 << 5;
    QTest::newRow("quarterly, partial last year") << 20000.0 << 30.0 << 7.25 << 7;
    QTest::newRow("biannually") << 20000.0 << 21.0 << 7.25 << 8;
    QTest::newRow("annually") << 20000.0 << 25.0 << 7.25 << 9;
    QTest::newRow("one payment") << 1000.0 << 1.0 << 12.0 << 6;
    QTest::newRow("negative rate") << 50000.0 << 120.0 << -2.0 << 6;
    QTest::newRow("very high rate") << 10000.0 << 30.0 << 99.999 << 9;
    QTest::newRow("amount with fractions of a cent") << 1234.567 << 36.0 << 5.0 << 6;
    QTest::newRow("large amount") << 2.5e9 << 480.0 << 12.0 << 6;
    QTest::newRow("small amount, many payments") << 1.0 << 1000.0 << 3.0 << 6;
    QTest::newRow("zero amount") << 0.0 << 12.0 << 5.0 << 6;
}

// Every payment of the schedule added up, exactly as billed and exactly to the panel's payment.
void tst_LoanSchedule::schedulesAddUpToThePanelsFigures()
{
    QFETCH(double, amount);
    QFETCH(double, term);
    QFETCH(double, rate);
    QFETCH(int, code);
    // The inputs must be accepted and the schedule valid before any row is read; the schedule has
    // exactly the panel's number of payments, truncated to a whole number.
    const ScheduleInputs in = inputs(amount, term, rate, code);
    QVERIFY(in.failure.isEmpty());
    const LoanSchedule s(in);
    QVERIFY2(s.isValid(), qPrintable(s.failure()));
    QCOMPARE(s.paymentCount(), qint64(term));

    // The panel's totals are computed from the same payment and count, and serve as the reference
    // for Exact mode.
    const LoanCalculation::Totals panel = LoanCalculation::totals(in.payment, in.payments, amount);
    for (const Mode mode : {Mode::Exact, Mode::AsBilled}) {
        const char* modeName = mode == Mode::Exact ? "exact" : "as billed";
        long double paid = 0, interest = 0, principal = 0, yearPaid = 0, yearInterest = 0;
        ScheduleRow row;
        ScheduleCursor cursor(s, mode);
        // The cursor advances in the loop's increment, in step with k, so `walked` is always the
        // cursor's row for payment k.
        for (qint64 k = 1; k <= s.paymentCount(); ++k, cursor.next()) {
            row = s.row(k, mode);
            QCOMPARE(row.number, k);
            // Walking the rows in order gives the same rows.
            const ScheduleRow& walked = cursor.row();
            QVERIFY(!cursor.atEnd());
            QCOMPARE(walked.number, k);
            QCOMPARE(walked.year, row.year);
            // The tolerance grows with the amount: for 2.5e9 it is 1e-9 + 2.5e-6.
            const long double close = 1e-9L + 1e-15L * amount;
            QVERIFY2(std::fabs(walked.balance - row.balance) < close, modeName);
            QVERIFY2(std::fabs(walked.interest - row.interest) < close, modeName);
            QVERIFY2(std::fabs(walked.cumulativeInterest - row.cumulativeInterest) <
                         1e-6L + 1e-15L * amount,
                     modeName);
            // Years are counted from 1 in blocks of paymentsPerYear; with 12 a year, payment 13
            // falls in year 2.
            QCOMPARE(row.year, (k - 1) / s.paymentsPerYear() + 1);
            paid += row.payment;
            interest += row.interest;
            principal += row.principal;
            yearPaid += row.payment;
            yearInterest += row.interest;
            // Each row's payment splits exactly into its interest and its principal.
            QVERIFY(std::fabs(row.payment - row.interest - row.principal) < 1e-9L);
            QVERIFY2(std::fabs(row.cumulativeInterest - interest) < 1e-6L + 1e-15L * amount,
                     modeName);
            // A year ends at a multiple of paymentsPerYear or at the last payment. The last year's
            // totals can therefore cover a partial year, and its `last` field is that last
            // payment.
            const bool yearEnds = k % s.paymentsPerYear() == 0 || k == s.paymentCount();
            if (yearEnds) {
                const ScheduleTotals y = s.year(row.year, mode);
                QCOMPARE(y.first, (row.year - 1) * s.paymentsPerYear() + 1);
                QCOMPARE(y.last, k);
                QVERIFY2(std::fabs(y.payment - yearPaid) < 1e-6L + 1e-15L * amount, modeName);
                QVERIFY2(std::fabs(y.interest - yearInterest) < 1e-6L + 1e-15L * amount, modeName);
                QVERIFY(std::fabs(y.balance - row.balance) < 1e-9L + 1e-15L * amount);
                // Resets the running year sums only after they have been compared, so each year's
                // totals cover that year's rows alone.
                yearPaid = yearInterest = 0;
            }
        }
        QVERIFY(cursor.atEnd());
        // The final balance need only round to 0 in Exact mode; in billed mode it must be exactly
        // 0.
        QVERIFY2(toCent(row.balance) == 0, modeName);
        const ScheduleTotals all = s.total(mode);
        QCOMPARE(toCent(all.payment), toCent(paid));
        QCOMPARE(toCent(all.interest), toCent(interest));
        if (mode == Mode::Exact) {
            // The panel's figures to the cent.
            QCOMPARE(toCent(paid), toCent(panel.totalPaid));
            QCOMPARE(toCent(interest), toCent(panel.interestPaid));
            QCOMPARE(toCent(principal), toCent(amount));
        } else {
            // Whole cents throughout; the principal repays the amount to the cent exactly.
            QCOMPARE(row.balance, 0.0L);
            // The principal sums are compared as whole cents, so that an amount with fractions of
            // a cent, such as 1234.567, is checked at 123457 cents.
            QCOMPARE(std::nearbyint(principal * 100), std::nearbyint(amount * 100.0L));
            const long double billed = toCent(in.payment);
            // The last payment is skipped because it clears whatever remains. Rows with a balance
            // of 0 are skipped too, since after an early clearing they pay less than the billed
            // payment.
            for (qint64 k = 1; k < s.paymentCount(); ++k) {
                const ScheduleRow r = s.row(k, mode);
                QVERIFY(std::fabs(r.interest * 100 - std::nearbyint(r.interest * 100)) < 1e-6L);
                if (r.balance != 0)
                    QCOMPARE(toCent(r.payment), billed);
            }
        }
    }
}

void tst_LoanSchedule::failingInputsSayWhy_data()
{
    QTest::addColumn<double>("term");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("code");

    QTest::newRow("no payments") << 0.0 << 8.75 << 6;
    QTest::newRow("negative number of payments") << -12.0 << 8.75 << 6;
    // 3e9 payments exceed 2,147,483,647, the largest 32-bit count.
    QTest::newRow("more payments than a 32-bit count") << 3e9 << 8.75 << 6;
    QTest::newRow("rate below -100% a period") << 360.0 << -1300.0 << 6;
    QTest::newRow("negative rate the formula cuts short") << 3000.0 << -50.0 << 6;
    QTest::newRow("code 0, rate -100%") << 10.0 << -100.0 << 0;
}

void tst_LoanSchedule::failingInputsSayWhy()
{
    QFETCH(double, term);
    QFETCH(double, rate);
    QFETCH(int, code);
    // The amount is fixed at 100000; only the count, the rate and the code vary.
    const LoanSchedule s(inputs(100000, term, rate, code));
    QVERIFY(!s.isValid());
    QVERIFY(s.failure().startsWith(QLatin1String("The figures of this loan cannot be calculated")));
    QVERIFY(!s.failure().contains(QLatin1Char('\n')));
    // An invalid schedule reads as empty: no payments, no years, row 1 numbered 0 and a total
    // ending at payment 0.
    QCOMPARE(s.paymentCount(), 0);
    QCOMPARE(s.yearCount(), 0);
    QCOMPARE(s.row(1).number, 0);
    QCOMPARE(s.total().last, 0);
}

// 2,147,483,647 daily payments: rows and years anywhere, from closed forms, at once.
void tst_LoanSchedule::largestScheduleInConstantTime()
{
    // 2147483647 = 365 × 5883516 + 307, so the schedule has 5883517 years and the last year holds
    // 307 payments. The remainder is not 0, so n % 365 gives that partial year.
    const qint32 n = std::numeric_limits<qint32>::max();
    const ScheduleInputs in = inputs(100000, n, 8.75, 1);
    const LoanSchedule s(in);
    QVERIFY2(s.isValid(), qPrintable(s.failure()));
    QCOMPARE(s.paymentCount(), qint64(n));
    QCOMPARE(s.yearCount(), qint64(n) / 365 + 1);
    QCOMPARE(s.paymentsInYear(s.yearCount()), qint64(n) % 365);

    QElapsedTimer timer;
    timer.start();
    const ScheduleRow first = s.row(1);
    // The period rate this test expects for code 1.
    const long double r = 0.0875L / 365;
    QVERIFY(std::fabs(first.interest - 100000 * r) < 1e-9L);
    QVERIFY(std::fabs(first.balance - (100000 - first.principal)) < 1e-9L);

    // The rows probed are the start, the middle and the end. n - 400 lies in the year before the
    // last, which begins at payment 2147483341.
    for (const qint64 k : {qint64(2), qint64(n) / 2, qint64(n) - 400, qint64(n) - 1, qint64(n)}) {
        const ScheduleRow row = s.row(k);
        const ScheduleRow before = s.row(k - 1);
        QCOMPARE(row.year, (k - 1) / 365 + 1);
        // Each row follows from the one before it.
        QVERIFY(std::fabs(before.balance - row.principal - row.balance) < 1e-7L);
        QVERIFY(std::fabs(before.balance * r - row.interest) < 1e-7L);
        QVERIFY(std::fabs(row.cumulativeInterest - before.cumulativeInterest - row.interest) <
                1e-3L);
    }
    QCOMPARE(toCent(s.row(n).balance), 0.0L);
    // The last payment clears a balance b with b(1 + r) = payment, so its principal equals b =
    // payment / (1 + r).
    QVERIFY(std::fabs(s.row(n).principal - in.payment / (1 + r)) < 1e-9L);

    // The last year: its totals are the sum of its rows.
    const ScheduleTotals last = s.year(s.yearCount());
    long double interest = 0;
    // The last year has 307 rows, few enough to add up directly.
    for (qint64 k = last.first; k <= last.last; ++k)
        interest += s.row(k).interest;
    QVERIFY(std::fabs(last.interest - interest) < 1e-6L);
    QCOMPARE(last.last, qint64(n));

    // The whole: the panel's totals to the cent.
    const LoanCalculation::Totals panel = LoanCalculation::totals(in.payment, n, 100000);
    QCOMPARE(toCent(s.total().interest), toCent(panel.interestPaid));
    QCOMPARE(toCent(s.total().payment), toCent(panel.totalPaid));

    // As billed the daily charge equals the rounded payment: the balance stands until the last
    // payment, which clears it.
    const ScheduleRow billedMiddle = s.row(n / 2, Mode::AsBilled);
    // A daily charge equal to the rounded payment leaves no principal, so the billed balance stays
    // at the full amount until the final row.
    QCOMPARE(billedMiddle.balance, 100000.0L);
    const ScheduleRow billedLast = s.row(n, Mode::AsBilled);
    QCOMPARE(billedLast.balance, 0.0L);
    QCOMPARE(billedLast.payment, 100000 + billedLast.interest);
    // The time limit covers every row read since the timer started, including the rows near
    // payment n.
    QVERIFY2(timer.elapsed() < 5000, "a machine far too slow, or rows that are not closed forms");
}

void tst_LoanSchedule::billedClearsEarlyWhenThePaymentRoundsUp()
{
    // 1.00 over 150 payments without interest: 0.00667 billed as 0.01 clears after 100.
    const LoanSchedule s(inputs(1, 150, 0, 6));
    QVERIFY(s.isValid());
    // 1.00 / 150 is about 0.00667, which bills as one cent. Payment 100 takes the last cent, and
    // the rows after it pay nothing.
    QCOMPARE(s.row(100, Mode::AsBilled).payment, 0.01L);
    QCOMPARE(s.row(100, Mode::AsBilled).balance, 0.0L);
    QCOMPARE(s.row(101, Mode::AsBilled).payment, 0.0L);
    QCOMPARE(s.row(150, Mode::AsBilled).payment, 0.0L);
    QCOMPARE(s.total(Mode::AsBilled).payment, 1.0L);
}

// Half a million monthly payments on a large loan: the charge changes with almost every one.
void tst_LoanSchedule::billedLoanWhoseInterestChangesEveryPayment()
{
    // 5e9 at 12 over 500000 payments: the rounded interest changes from row to row, and every row
    // is read by random access.
    const LoanSchedule s(inputs(5e9, 500000, 12, 6));
    QVERIFY(s.isValid());
    QVERIFY(s.billedFailure().isEmpty());
    long double paid = 0, interest = 0;
    for (qint64 k = 1; k <= s.paymentCount(); ++k) {
        const ScheduleRow r = s.row(k, Mode::AsBilled);
        paid += r.payment;
        interest += r.interest;
        // Reading rows 1000 and 499999 a second time must give the same balance as the first read.
        if (k == 1000 || k == 499999)
            QCOMPARE(s.row(k, Mode::AsBilled).balance, r.balance);
    }
    // The principal repaid adds up to exactly 5e11 cents, the whole amount.
    QCOMPARE(std::nearbyint((paid - interest) * 100), 5e11L);
    QCOMPARE(s.row(s.paymentCount(), Mode::AsBilled).balance, 0.0L);
    QCOMPARE(toCent(s.total(Mode::AsBilled).interest), toCent(interest));
}

void tst_LoanSchedule::extraPaymentSchedules_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("term");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("recurring");
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("oneTime");

    // 150 is added to each payment from payment 13, with 5000 more on payment 24 and 2500 on
    // payment 60.
    QTest::newRow("defaults, 150 a month from payment 13 and two lump sums")
        << 100000.0 << 360.0 << 8.75 << 6 << 150.0 << 13 << "24:5000,60:2500";
    QTest::newRow("500 with every payment") << 250000.0 << 360.0 << 6.5 << 6 << 500.0 << 1 << "";
    QTest::newRow("one lump sum only") << 100000.0 << 360.0 << 8.75 << 6 << 0.0 << 1 << "12:20000";
    QTest::newRow("two lump sums on one payment")
        << 50000.0 << 120.0 << 5.0 << 6 << 0.0 << 1 << "6:1000,6:2500";
    QTest::newRow("a lump sum larger than the balance")
        << 10000.0 << 60.0 << 7.0 << 6 << 0.0 << 1 << "10:20000";
    QTest::newRow("a lump sum on the first payment")
        << 10000.0 << 60.0 << 7.0 << 6 << 0.0 << 1 << "1:2000";
    // Every extra here falls after payment 60, the last one; the schedule must still count as
    // having extras and match the plain loop.
    QTest::newRow("extras only after the last payment")
        << 10000.0 << 60.0 << 7.0 << 6 << 100.0 << 61 << "100:500";
    QTest::newRow("zero rate") << 12000.0 << 24.0 << 0.0 << 6 << 100.0 << 1 << "";
    QTest::newRow("negative rate") << 50000.0 << 120.0 << -2.0 << 6 << 200.0 << 1 << "";
    QTest::newRow("weekly, from the second year")
        << 30000.0 << 260.0 << 4.0 << 3 << 25.0 << 53 << "104:1000";
    QTest::newRow("daily 365 over 30 years")
        << 250000.0 << 10950.0 << 6.5 << 1 << 5.0 << 366 << "3650:10000";
    QTest::newRow("annually") << 20000.0 << 25.0 << 7.25 << 9 << 1000.0 << 5 << "";
    QTest::newRow("code 0 Constant") << 5000.0 << 48.0 << 1.5 << 0 << 50.0 << 1 << "";
    // Extras with fractions of a cent exercise billedLoop's rounding of each extra on its own.
    QTest::newRow("extras with fractions of a cent")
        << 1234.567 << 36.0 << 5.0 << 6 << 10.005 << 1 << "7:0.004,8:0.015";
    // A million rows: the lambda below compares most of them with the cursor alone, which keeps
    // the test fast.
    QTest::newRow("a million daily payments, an extra from the half")
        << 1e6 << 1e6 << 0.01 << 1 << 0.5 << 500000 << "250000:1000";
}

// Every row of the schedule with extras against the loan paid off one period at a time.
void tst_LoanSchedule::extraPaymentSchedules()
{
    QFETCH(double, amount);
    QFETCH(double, term);
    QFETCH(double, rate);
    QFETCH(int, code);
    QFETCH(double, recurring);
    QFETCH(int, from);
    QFETCH(QString, oneTime);
    ScheduleInputs in = inputs(amount, term, rate, code);
    QVERIFY(in.failure.isEmpty());
    ExtraPayments extras;
    extras.recurring = recurring;
    extras.recurringFrom = from;
    extras.oneTime = oneTimeExtras(oneTime);
    // The extras are attached to the inputs before the schedule is built; byLoop and billedLoop
    // get the same extras separately.
    in.extras = extras;
    const LoanSchedule s(in);
    QVERIFY2(s.isValid(), qPrintable(s.failure()));
    QVERIFY(s.hasExtras());
    QVERIFY(s.extrasFailure().isEmpty());

    ScheduleCursor cursor(s, Mode::Exact);
    long double yearPaid = 0;
    int misses = 0;
    // Mismatches are counted instead of compared in place, because a QCOMPARE failing inside the
    // lambda would only return from the lambda and the loop would carry on.
    const Paid loop = byLoop(
        in, extras, [&](qint64 k, long double payment, long double interest, long double balance) {
            const ScheduleRow& walked = cursor.row();
            // Random access is used on payments 1, 998, 1995 and so on and on the last three
            // payments; every other row is the walked one.
            const ScheduleRow row = k % 997 == 1 || k > s.paymentCount() - 3 ? s.row(k) : walked;
            if (walked.number != k || !near(row.payment, payment) ||
                !near(row.interest, interest) || !near(row.balance, balance) ||
                !near(walked.balance, row.balance))
                ++misses;
            yearPaid += payment;
            // Year totals are checked only at full years, so a partial last year is not compared
            // here.
            if (k % s.paymentsPerYear() == 0) {
                if (!near(s.year(row.year).payment, yearPaid))
                    ++misses;
                yearPaid = 0;
            }
            cursor.next();
        });
    QCOMPARE(misses, 0);
    QVERIFY(cursor.atEnd());

    // The payoff, its last payment and the totals.
    QCOMPARE(s.paymentCount(), loop.payoff);
    const ScheduleRow last = s.row(s.paymentCount());
    QVERIFY(near(last.payment, loop.last));
    QCOMPARE(last.balance, 0.0L);
    // The last payment covers at most the payment plus its extras, unless the loan runs to its
    // last scheduled payment, where byLoop pays whatever is owed.
    QVERIFY(last.payment <= in.payment + extraOn(extras, loop.payoff) + 1e-9L ||
            loop.payoff == in.payments);
    const ScheduleTotals all = s.total();
    QVERIFY(near(all.payment, loop.paid));
    QVERIFY(near(all.interest, loop.interest));
    QVERIFY(near(all.principal, amount));
    QCOMPARE(s.yearCount(), (loop.payoff - 1) / s.paymentsPerYear() + 1);

    // What they save against the loan without them.
    const Paid plain = byLoop(in, {}, [](qint64, long double, long double, long double) {});
    const ExtraPaymentOutcome* o = s.extraOutcome();
    QVERIFY(o);
    QCOMPARE(o->payoffNumber, loop.payoff);
    QCOMPARE(o->paymentsSaved, plain.payoff - loop.payoff);
    QVERIFY(near(o->interestSaved, plain.interest - loop.interest));
    QVERIFY(near(o->totalInterest, all.interest));

    // As billed: the same payoff, cents throughout, its last payment clearing the balance.
    const Paid billed = billedLoop(in, extras, loop.payoff);
    const ScheduleTotals billedAll = s.total(Mode::AsBilled);
    QVERIFY2(s.billedFailure().isEmpty(), qPrintable(s.billedFailure()));
    QCOMPARE(toCent(billedAll.payment), toCent(billed.paid));
    QCOMPARE(toCent(billedAll.interest), toCent(billed.interest));
    QCOMPARE(toCent(s.row(loop.payoff, Mode::AsBilled).payment), toCent(billed.last));
    QCOMPARE(s.row(loop.payoff, Mode::AsBilled).balance, 0.0L);
    QCOMPARE(std::nearbyint(billedAll.principal * 100), std::nearbyint(amount * 100.0L));
    // Walking the billed rows gives the same rows.
    long double walkedPaid = 0;
    // The billed rows read through a fresh cursor must add up to the billed total as well.
    for (ScheduleCursor c(s, Mode::AsBilled); !c.atEnd(); c.next())
        walkedPaid += c.row().payment;
    QCOMPARE(toCent(walkedPaid), toCent(billed.paid));
}

// 2,147,483,647 daily payments and an extra cent a day from the ten-thousandth: the payoff
// comes from the closed forms, and every part of the schedule agrees with it at once.
void tst_LoanSchedule::extrasOnTheLargestSchedule()
{
    const qint32 n = std::numeric_limits<qint32>::max();
    ScheduleInputs in = inputs(100000, n, 8.75, 1);
    // One cent extra each payment from 10000, and 1000 once on payment 5000.
    in.extras.recurring = 0.01;
    in.extras.recurringFrom = 10000;
    in.extras.oneTime = {{5000, 1000}};
    QElapsedTimer timer;
    timer.start();
    const LoanSchedule s(in);
    QVERIFY2(s.isValid(), qPrintable(s.failure()));
    const ExtraPaymentOutcome* o = s.extraOutcome();
    QVERIFY(o);
    const qint64 payoff = s.paymentCount();
    QCOMPARE(payoff, qint64(o->payoffNumber));
    // The payoff must fall after the recurring extra starts and before the full term.
    QVERIFY(payoff > 10000 && payoff < n);
    QCOMPARE(s.row(payoff).balance, 0.0L);
    QVERIFY(s.row(payoff - 1).balance > 0);
    QVERIFY(s.row(payoff).payment <= in.payment + 0.01L);
    // The probes sit on either side of the one-time extra at 5000 and of the start of the
    // recurring extra at 10000.
    for (const qint64 k : {qint64(4999), qint64(5000), qint64(5001), qint64(9999), qint64(10000),
                           payoff / 2, payoff - 1}) {
        const ScheduleRow row = s.row(k);
        const ScheduleRow before = s.row(k - 1);
        QVERIFY(std::fabs(before.balance - row.principal - row.balance) < 1e-6L);
        QVERIFY(std::fabs(before.balance * 0.0875L / 365 - row.interest) < 1e-6L);
    }
    // Payment 5000 carries the one-time extra; the recurring cent has not started yet.
    QCOMPARE(toCent(s.row(5000).payment), toCent(in.payment + 1000));
    QCOMPARE(toCent(s.total().interest), toCent(o->totalInterest));
    QCOMPARE(s.row(payoff, Mode::AsBilled).balance, 0.0L);
    QVERIFY2(timer.elapsed() < 5000, "a machine far too slow, or a schedule walked row by row");
}

// Extras that a loan cannot take leave it as its panel has it, with one line that says why.
void tst_LoanSchedule::extrasLeftOutSayWhy()
{
    // A negative amount with a recurring extra: the extras are refused, but the loan itself stays
    // valid.
    ScheduleInputs in = inputs(-5000, 12, 5, 6);
    in.extras.recurring = 100;
    const LoanSchedule s(in);
    QVERIFY(s.isValid());
    QVERIFY(!s.hasExtras());
    QVERIFY(!s.extraOutcome());
    QVERIFY(s.extrasFailure().startsWith(QLatin1String("The extra payments are left out: ")));
    QVERIFY(!s.extrasFailure().contains(QLatin1Char('\n')));
    // Without the extras the schedule keeps its 12 payments, and their total is 12 times the
    // payment.
    QCOMPARE(s.paymentCount(), 12);
    QCOMPARE(toCent(s.total().payment), toCent(12 * in.payment));
}

QTEST_GUILESS_MAIN(tst_LoanSchedule)

#include "tst_LoanSchedule.moc"
