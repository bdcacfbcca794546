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

ScheduleInputs inputs(double amount, double term, double rate, qint32 code)
{
    return ScheduleInputs::fromPanel(amount, term, rate, code);
}

} // namespace

class tst_LoanSchedule : public QObject
{
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void schedulesAddUpToThePanelsFigures_data();
    void schedulesAddUpToThePanelsFigures();
    void failingInputsSayWhy_data();
    void failingInputsSayWhy();
    void largestScheduleInConstantTime();
    void billedClearsEarlyWhenThePaymentRoundsUp();
    void billedLoanWhoseInterestChangesEveryPayment();
};

void tst_LoanSchedule::schedulesAddUpToThePanelsFigures_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("term");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("code");

    QTest::newRow("defaults: 100000, monthly 360, 8.75") << 100000.0 << 360.0 << 8.75 << 6;
    QTest::newRow("zero rate") << 100000.0 << 360.0 << 0.0 << 6;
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
    const ScheduleInputs in = inputs(amount, term, rate, code);
    QVERIFY(in.failure.isEmpty());
    const LoanSchedule s(in);
    QVERIFY2(s.isValid(), qPrintable(s.failure()));
    QCOMPARE(s.paymentCount(), qint64(term));

    const LoanCalculation::Totals panel = LoanCalculation::totals(in.payment, in.payments, amount);
    for (const Mode mode : {Mode::Exact, Mode::AsBilled}) {
        const char* modeName = mode == Mode::Exact ? "exact" : "as billed";
        long double paid = 0, interest = 0, principal = 0, yearPaid = 0, yearInterest = 0;
        ScheduleRow row;
        ScheduleCursor cursor(s, mode);
        for (qint64 k = 1; k <= s.paymentCount(); ++k, cursor.next()) {
            row = s.row(k, mode);
            QCOMPARE(row.number, k);
            // Walking the rows in order gives the same rows.
            const ScheduleRow& walked = cursor.row();
            QVERIFY(!cursor.atEnd());
            QCOMPARE(walked.number, k);
            QCOMPARE(walked.year, row.year);
            const long double close = 1e-9L + 1e-15L * amount;
            QVERIFY2(std::fabs(walked.balance - row.balance) < close, modeName);
            QVERIFY2(std::fabs(walked.interest - row.interest) < close, modeName);
            QVERIFY2(std::fabs(walked.cumulativeInterest - row.cumulativeInterest) <
                         1e-6L + 1e-15L * amount,
                     modeName);
            QCOMPARE(row.year, (k - 1) / s.paymentsPerYear() + 1);
            paid += row.payment;
            interest += row.interest;
            principal += row.principal;
            yearPaid += row.payment;
            yearInterest += row.interest;
            QVERIFY(std::fabs(row.payment - row.interest - row.principal) < 1e-9L);
            QVERIFY2(std::fabs(row.cumulativeInterest - interest) < 1e-6L + 1e-15L * amount,
                     modeName);
            const bool yearEnds = k % s.paymentsPerYear() == 0 || k == s.paymentCount();
            if (yearEnds) {
                const ScheduleTotals y = s.year(row.year, mode);
                QCOMPARE(y.first, (row.year - 1) * s.paymentsPerYear() + 1);
                QCOMPARE(y.last, k);
                QVERIFY2(std::fabs(y.payment - yearPaid) < 1e-6L + 1e-15L * amount, modeName);
                QVERIFY2(std::fabs(y.interest - yearInterest) < 1e-6L + 1e-15L * amount, modeName);
                QVERIFY(std::fabs(y.balance - row.balance) < 1e-9L + 1e-15L * amount);
                yearPaid = yearInterest = 0;
            }
        }
        QVERIFY(cursor.atEnd());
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
            QCOMPARE(std::nearbyint(principal * 100), std::nearbyint(amount * 100.0L));
            const long double billed = toCent(in.payment);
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
    const LoanSchedule s(inputs(100000, term, rate, code));
    QVERIFY(!s.isValid());
    QVERIFY(s.failure().startsWith(QLatin1String("The figures of this loan cannot be calculated")));
    QVERIFY(!s.failure().contains(QLatin1Char('\n')));
    QCOMPARE(s.paymentCount(), 0);
    QCOMPARE(s.yearCount(), 0);
    QCOMPARE(s.row(1).number, 0);
    QCOMPARE(s.total().last, 0);
}

// 2,147,483,647 daily payments: rows and years anywhere, from closed forms, at once.
void tst_LoanSchedule::largestScheduleInConstantTime()
{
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
    const long double r = 0.0875L / 365;
    QVERIFY(std::fabs(first.interest - 100000 * r) < 1e-9L);
    QVERIFY(std::fabs(first.balance - (100000 - first.principal)) < 1e-9L);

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
    QVERIFY(std::fabs(s.row(n).principal - in.payment / (1 + r)) < 1e-9L);

    // The last year: its totals are the sum of its rows.
    const ScheduleTotals last = s.year(s.yearCount());
    long double interest = 0;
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
    QCOMPARE(billedMiddle.balance, 100000.0L);
    const ScheduleRow billedLast = s.row(n, Mode::AsBilled);
    QCOMPARE(billedLast.balance, 0.0L);
    QCOMPARE(billedLast.payment, 100000 + billedLast.interest);
    QVERIFY2(timer.elapsed() < 5000, "a machine far too slow, or rows that are not closed forms");
}

void tst_LoanSchedule::billedClearsEarlyWhenThePaymentRoundsUp()
{
    // 1.00 over 150 payments without interest: 0.00667 billed as 0.01 clears after 100.
    const LoanSchedule s(inputs(1, 150, 0, 6));
    QVERIFY(s.isValid());
    QCOMPARE(s.row(100, Mode::AsBilled).payment, 0.01L);
    QCOMPARE(s.row(100, Mode::AsBilled).balance, 0.0L);
    QCOMPARE(s.row(101, Mode::AsBilled).payment, 0.0L);
    QCOMPARE(s.row(150, Mode::AsBilled).payment, 0.0L);
    QCOMPARE(s.total(Mode::AsBilled).payment, 1.0L);
}

// Half a million monthly payments on a large loan: the charge changes with almost every one.
void tst_LoanSchedule::billedLoanWhoseInterestChangesEveryPayment()
{
    const LoanSchedule s(inputs(5e9, 500000, 12, 6));
    QVERIFY(s.isValid());
    QVERIFY(s.billedFailure().isEmpty());
    long double paid = 0, interest = 0;
    for (qint64 k = 1; k <= s.paymentCount(); ++k) {
        const ScheduleRow r = s.row(k, Mode::AsBilled);
        paid += r.payment;
        interest += r.interest;
        if (k == 1000 || k == 499999)
            QCOMPARE(s.row(k, Mode::AsBilled).balance, r.balance);
    }
    QCOMPARE(std::nearbyint((paid - interest) * 100), 5e11L);
    QCOMPARE(s.row(s.paymentCount(), Mode::AsBilled).balance, 0.0L);
    QCOMPARE(toCent(s.total(Mode::AsBilled).interest), toCent(interest));
}

QTEST_GUILESS_MAIN(tst_LoanSchedule)

#include "tst_LoanSchedule.moc"
