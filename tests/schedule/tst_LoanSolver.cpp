/*
 * Tests LoanSolver, which finds one of amount, payment, number of payments or rate from the other
 * three, against PaymentFormula's CalcPayment. The round-trip tests share one data table: they
 * compute the payment for a loan, solve back for each figure, and require the payment to come out
 * the same to the cent under LoanSolver::sameToTheCent. Further tests cover payments typed to the
 * cent, the rate field's three decimals, inputs with no solution or with any value as the
 * solution, math errors from the formula, NaN and infinity, and explanations formatted for the
 * current locale. lastPaymentByWalk gives an independent check of the last payment by stepping
 * through the balance period by period.
 */
#include "calc/FrequencyTable.h"
#include "calc/PaymentFormula.h"
#include "schedule/LoanSolver.h"

#include <QtTest>

#include <cmath>

using PaymentFormula::CalcPayment;
using Status = LoanSolver::Status;

// Registering the type lets LoanSolver::Status serve as a data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(LoanSolver::Status)

namespace {

// The rate per period as the payment formula forms it, for the independent checks below.
long double periodRate(qint32 code, double rate)
{
    // Unlike byLoop in the schedule test, the divisor is used here without a lower bound.
    return static_cast<long double>(rate) / 100 / FrequencyTable::rateDivisor(code);
}

// `level` payments of `payment`, then whatever clears the balance, walked one period at a time.
long double lastPaymentByWalk(double amount, qint32 code, double rate, double payment, qint32 count)
{
    const long double r = periodRate(code, rate);
    long double balance = amount;
    // count - 1 level payments come first. With amount 1000, rate 0, payment 300 and count 4, the
    // balance goes 700, 400, 100, and the last payment is 100.
    for (qint32 k = 1; k < count; ++k)
        balance = balance * (1 + r) - payment;
    // The last payment is the remaining balance plus one period's interest, leaving nothing
    // behind.
    return balance * (1 + r);
}

} // namespace

class tst_LoanSolver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void roundTrip_data();
    // Each round-trip test reuses the one table, so every loan in it is solved for each figure.
    void amountRoundTrip_data() { roundTrip_data(); }
    void amountRoundTrip();
    void paymentIsThePanels_data() { roundTrip_data(); }
    void paymentIsThePanels();
    void paymentsRoundTrip_data() { roundTrip_data(); }
    void paymentsRoundTrip();
    void rateRoundTrip_data() { roundTrip_data(); }
    void rateRoundTrip();

    void typedPaymentsTakeAWholeNumber_data();
    void typedPaymentsTakeAWholeNumber();
    void rateFromATypedPayment_data();
    void rateFromATypedPayment();
    void onlyANegativeRate();

    void amountWithoutSolution_data();
    void amountWithoutSolution();
    void paymentsWithoutSolution_data();
    void paymentsWithoutSolution();
    void rateWithoutSolution_data();
    void rateWithoutSolution();
    void formulaErrorsBecomeExplanations_data();
    void formulaErrorsBecomeExplanations();
    void explanationFollowsTheLocale();
    void figuresThatAreNoNumbers();
    void sameToTheCent_data();
    void sameToTheCent();
};

// Runs once, before the first test; explanationFollowsTheLocale changes the locale and sets it
// back itself.
void tst_LoanSolver::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Loans that the panels compute: every frequency, code 0, rate 0, negative rates and amounts.
// `termExact`: the payment pins the number of payments down to the whole number (false where
// the payment hardly changes with the number of payments, so that many give it to the cent).
void tst_LoanSolver::roundTrip_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("rate");
    QTest::addColumn<bool>("termExact");

    QTest::newRow("initial loan") << 6 << 360 << 100000.0 << 8.75 << true;
    QTest::newRow("code 0, 24 payments") << 0 << 24 << 100000.0 << 8.75 << true;
    QTest::newRow("code 0, 360 payments") << 0 << 360 << 100000.0 << 8.75 << false;
    QTest::newRow("daily 365") << 1 << 10950 << 250000.0 << 6.125 << true;
    QTest::newRow("daily 360") << 2 << 10800 << 250000.0 << 6.125 << true;
    QTest::newRow("weekly") << 3 << 520 << 18000.0 << 11.99 << true;
    QTest::newRow("biweekly") << 4 << 780 << 320000.0 << 4.875 << true;
    QTest::newRow("bimonthly") << 5 << 360 << 95000.0 << 7.25 << true;
    QTest::newRow("monthly, car loan") << 6 << 60 << 25000.0 << 3.9 << true;
    QTest::newRow("quarterly") << 7 << 40 << 500000.0 << 5.5 << true;
    QTest::newRow("biannually") << 8 << 20 << 75000.0 << 9.0 << true;
    QTest::newRow("annually") << 9 << 30 << 1000000.0 << 2.5 << true;
    QTest::newRow("one payment") << 6 << 1 << 1000.0 << 12.0 << true;
    QTest::newRow("rate 0") << 6 << 360 << 100000.0 << 0.0 << true;
    QTest::newRow("rate 0, code 0") << 0 << 24 << 5000.0 << 0.0 << true;
    QTest::newRow("rate 0.001") << 6 << 120 << 40000.0 << 0.001 << true;
    QTest::newRow("negative rate -12") << 6 << 360 << 100000.0 << -12.0 << true;
    QTest::newRow("negative rate -3.5 annually") << 9 << 10 << 50000.0 << -3.5 << true;
    QTest::newRow("negative rate daily") << 1 << 3650 << 80000.0 << -0.5 << true;
    QTest::newRow("negative amount") << 6 << 60 << -50000.0 << 6.0 << true;
    QTest::newRow("high rate") << 9 << 5 << 10000.0 << 99.999 << true;
    QTest::newRow("credit card") << 6 << 48 << 3000.0 << 24.99 << true;
    QTest::newRow("large loan") << 6 << 480 << 1.0e9 << 4.875 << true;
    QTest::newRow("small loan") << 3 << 26 << 12.5 << 18.0 << false;
}

void tst_LoanSolver::amountRoundTrip()
{
    QFETCH(int, code);
    QFETCH(int, n);
    QFETCH(double, amount);
    QFETCH(double, rate);
    // The payment is rounded to a double, as the panel holds it, before it is solved from.
    const double payment = static_cast<double>(CalcPayment(n, code, amount, rate));

    const LoanSolver::Solution s = LoanSolver(code).solveAmount(n, rate, payment);
    QCOMPARE(s.status, Status::Solved);
    QVERIFY(s.explanation.isEmpty());
    QVERIFY2(LoanSolver::sameToTheCent(CalcPayment(n, code, s.value, rate), payment),
             qPrintable(QString::number(s.value, 'f', 6)));
    // The solved amount must also lie within a relative 1e-9 of the original, not merely give the
    // same payment to the cent.
    QVERIFY(std::fabs(s.value - amount) <= 1e-9 * std::fabs(amount));
}

void tst_LoanSolver::paymentIsThePanels()
{
    QFETCH(int, code);
    QFETCH(int, n);
    QFETCH(double, amount);
    QFETCH(double, rate);

    const LoanSolver::Solution s = LoanSolver(code).solvePayment(n, amount, rate);
    QCOMPARE(s.status, Status::Solved);
    // the very double the panel shows, not a recomputation of it
    QCOMPARE(s.value, static_cast<double>(CalcPayment(n, code, amount, rate)));
}

void tst_LoanSolver::paymentsRoundTrip()
{
    QFETCH(int, code);
    QFETCH(int, n);
    QFETCH(double, amount);
    QFETCH(double, rate);
    QFETCH(bool, termExact);
    const double payment = static_cast<double>(CalcPayment(n, code, amount, rate));
    const LoanSolver solver(code);

    // The number of payments comes back with a fraction, `value`, along with `wholePayments` and
    // the `lastPayment` that clears the balance.
    const LoanSolver::Solution s = solver.solvePayments(amount, rate, payment);
    QCOMPARE(s.status, Status::Solved);
    // the number with its fraction, put into the formula, gives the payment again
    QVERIFY(LoanSolver::sameToTheCent(solver.paymentFor(s.value, amount, rate), payment));
    // and so does the whole number of payments with its last payment
    QVERIFY(s.wholePayments >= 1);
    // `wholePayments` is at least 1 and lies between the floor and the ceiling of the fractional
    // count.
    QVERIFY(s.wholePayments >= std::floor(s.value));
    QVERIFY(s.wholePayments <= std::ceil(s.value));
    if (termExact) {
        // (where the payment hardly depends on the term, the balance is the small difference of
        // two huge numbers, in the walk as in the closed form, and its cents are noise)
        QVERIFY(LoanSolver::sameToTheCent(
            lastPaymentByWalk(amount, code, rate, payment, s.wholePayments), s.lastPayment));
        // Where the term is pinned down, the fraction must come back within 1e-6 of n, and the
        // last payment must match a full payment.
        QVERIFY2(std::fabs(s.value - n) < 1e-6, qPrintable(QString::number(s.value, 'f', 9)));
        QCOMPARE(s.wholePayments, n);
        QVERIFY(LoanSolver::sameToTheCent(s.lastPayment, payment));
        QVERIFY(
            LoanSolver::sameToTheCent(CalcPayment(s.wholePayments, code, amount, rate), payment));
    }
}

void tst_LoanSolver::rateRoundTrip()
{
    QFETCH(int, code);
    QFETCH(int, n);
    QFETCH(double, amount);
    QFETCH(double, rate);
    const double payment = static_cast<double>(CalcPayment(n, code, amount, rate));

    const LoanSolver::Solution s = LoanSolver(code).solveRate(n, amount, payment);
    QVERIFY2(s.found(), qPrintable(s.explanation));
    // A negative rate is still found, but is reported as NegativeRateOnly rather than Solved.
    QCOMPARE(s.status, rate < 0 ? Status::NegativeRateOnly : Status::Solved);
    QVERIFY(LoanSolver::sameToTheCent(CalcPayment(n, code, amount, s.value), payment));
    // found to the rate field's three decimals, which give the panel's own payment back
    QVERIFY2(std::fabs(s.value - rate) < 0.0005, qPrintable(QString::number(s.value, 'f', 9)));
    // `fieldRate` is the rate as the three-decimal field would hold it, and `fieldPayment` is the
    // payment at that rate, here equal to the one solved from.
    QCOMPARE(s.fieldRate, rate);
    QCOMPARE(s.fieldPayment, payment);
}

// A payment typed to the cent: paid as typed, it leaves a remainder for one more, smaller
// payment; the last payment is what an independent walk of the balance leaves.
void tst_LoanSolver::typedPaymentsTakeAWholeNumber_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("payment");
    QTest::addColumn<int>("whole");

    // 786.70 is the initial loan's payment shown, 0.000406 below its own
    QTest::newRow("shown payment of the initial loan") << 6 << 100000.0 << 8.75 << 786.70 << 361;
    QTest::newRow("round payment") << 6 << 100000.0 << 8.75 << 1000.0 << 180;
    // 1000 at 0% with 300 a payment: three payments of 300 and a fourth of 100, so 4 payments in
    // all.
    QTest::newRow("rate 0") << 6 << 1000.0 << 0.0 << 300.0 << 4;
    QTest::newRow("rate 0, exact") << 6 << 1200.0 << 0.0 << 100.0 << 12;
    QTest::newRow("weekly") << 3 << 5000.0 << 10.0 << 60.0 << 91;
    QTest::newRow("negative rate") << 6 << 10000.0 << -6.0 << 250.0 << 37;
    QTest::newRow("code 0") << 0 << 10000.0 << 5.0 << 2000.0 << 6;
    // 500 is more than 100 plus one period's interest, so a single, smaller payment clears the
    // loan.
    QTest::newRow("less than one payment") << 6 << 100.0 << 12.0 << 500.0 << 1;
}

void tst_LoanSolver::typedPaymentsTakeAWholeNumber()
{
    QFETCH(int, code);
    QFETCH(double, amount);
    QFETCH(double, rate);
    QFETCH(double, payment);
    QFETCH(int, whole);
    const LoanSolver solver(code);

    const LoanSolver::Solution s = solver.solvePayments(amount, rate, payment);
    QCOMPARE(s.status, Status::Solved);
    QVERIFY(LoanSolver::sameToTheCent(solver.paymentFor(s.value, amount, rate), payment));
    QCOMPARE(s.wholePayments, whole);
    const long double last = lastPaymentByWalk(amount, code, rate, payment, whole);
    QVERIFY2(LoanSolver::sameToTheCent(s.lastPayment, last),
             qPrintable(QString::number(s.lastPayment, 'f', 6)));
    // The last payment shows as at least a cent and at most the typed payment, to within half a
    // cent.
    QVERIFY(s.lastPayment > 0.005);
    QVERIFY(s.lastPayment <= payment + 0.005);
    // one payment fewer would not clear the balance
    if (whole > 1)
        QVERIFY(lastPaymentByWalk(amount, code, rate, payment, whole - 1) > payment + 0.005);
}

// A payment typed to the cent gives a rate that gives it back to the cent.
void tst_LoanSolver::rateFromATypedPayment_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("payment");
    QTest::addColumn<double>("fieldRate");

    QTest::newRow("initial loan's shown payment") << 6 << 360 << 100000.0 << 786.70 << 8.75;
    QTest::newRow("car loan quote") << 6 << 60 << 20000.0 << 399.0 << 7.315;
    QTest::newRow("interest-free") << 6 << 10 << 1000.0 << 100.0 << 0.0;
    QTest::newRow("code 0") << 0 << 12 << 1000.0 << 150.0 << 10.448;
    // A rate far above the data table's rates, to test that the search reaches it.
    QTest::newRow("huge rate") << 9 << 3 << 100.0 << 1000.0 << 999.247;
}

void tst_LoanSolver::rateFromATypedPayment()
{
    QFETCH(int, code);
    QFETCH(int, n);
    QFETCH(double, amount);
    QFETCH(double, payment);
    QFETCH(double, fieldRate);

    const LoanSolver::Solution s = LoanSolver(code).solveRate(n, amount, payment);
    QCOMPARE(s.status, Status::Solved);
    QVERIFY(LoanSolver::sameToTheCent(CalcPayment(n, code, amount, s.value), payment));
    QCOMPARE(s.fieldRate, fieldRate);
    // The field's payment is recomputed at the rounded rate, so it can differ from the typed
    // payment by less than a cent.
    QCOMPARE(s.fieldPayment, static_cast<double>(CalcPayment(n, code, amount, fieldRate)));
    // The solver reports how many iterations it took; this test expects between 0 and 60.
    QVERIFY(s.iterations >= 0 && s.iterations <= 60);
}

// 360 payments of 250.00 add up to less than 100,000: no positive rate gives them, and the
// solver says so while it still names the negative rate that does.
void tst_LoanSolver::onlyANegativeRate()
{
    // 360 × 250 = 90000, less than the 100000 borrowed, so only a negative rate repays it.
    const LoanSolver::Solution s = LoanSolver(6).solveRate(360, 100000, 250);
    QCOMPARE(s.status, Status::NegativeRateOnly);
    QVERIFY(!s.explanation.isEmpty());
    QVERIFY(s.explanation.contains(QStringLiteral("No positive rate")));
    // The explanation shows the payment as currency in the US format set in initTestCase.
    QVERIFY(s.explanation.contains(QStringLiteral("$250.00")));
    QVERIFY(s.value < 0);
    QVERIFY(LoanSolver::sameToTheCent(CalcPayment(360, 6, 100000, s.value), 250));

    // minus the amount: the formula's rate of -100% per period, 1200% a year monthly
    const LoanSolver::Solution minusAll = LoanSolver(6).solveRate(360, 100000, -100000);
    QCOMPARE(minusAll.status, Status::NegativeRateOnly);
    QCOMPARE(minusAll.value, -1200.0);
    QCOMPARE(static_cast<double>(CalcPayment(360, 6, 100000, minusAll.value)), -100000.0);
}

void tst_LoanSolver::amountWithoutSolution_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("payment");
    QTest::addColumn<LoanSolver::Status>("status");

    // With no payments, only a payment of 0 is consistent, and then any amount is; any other
    // payment has no solution.
    QTest::newRow("no payments, a payment") << 6 << 0 << 8.75 << 100.0 << Status::NoSolution;
    QTest::newRow("no payments, no payment") << 6 << 0 << 8.75 << 0.0 << Status::AnyValue;
    QTest::newRow("rate per period below -100%")
        << 9 << 12 << -150.0 << 100.0 << Status::NoSolution;
    QTest::newRow("rate too small for the formula")
        << 6 << 12 << 1e-18 << 100.0 << Status::NoSolution;
    // 360 annual payments at -50% make the amount grow past a double's range for a payment of
    // 1e300.
    QTest::newRow("amount beyond a double") << 9 << 360 << -50.0 << 1e300 << Status::NoSolution;
}

void tst_LoanSolver::amountWithoutSolution()
{
    QFETCH(int, code);
    QFETCH(int, n);
    QFETCH(double, rate);
    QFETCH(double, payment);
    QFETCH(LoanSolver::Status, status);

    const LoanSolver::Solution s = LoanSolver(code).solveAmount(n, rate, payment);
    QCOMPARE(s.status, status);
    // Each failure comes with a one-line explanation, including AnyValue, where there is nothing
    // to solve.
    QVERIFY(!s.explanation.isEmpty());
    QVERIFY(!s.explanation.contains(QLatin1Char('\n')));
}

void tst_LoanSolver::paymentsWithoutSolution_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("payment");
    QTest::addColumn<LoanSolver::Status>("status");
    QTest::addColumn<QString>("says");

    // 729 is less than one period's interest on 100000, so the balance never falls.
    QTest::newRow("below one period's interest")
        << 6 << 100000.0 << 8.75 << 729.0 << Status::NoSolution << "never repays";
    // 120000 at 12 charges exactly 1200 a period, so a payment of 1200 only covers the interest;
    // the explanation names that figure as $1,200.00.
    QTest::newRow("one period's interest exactly")
        << 6 << 120000.0 << 12.0 << 1200.0 << Status::NoSolution << "$1,200.00";
    QTest::newRow("payment 0") << 6 << 100000.0 << 8.75 << 0.0 << Status::NoSolution
                               << "payment of 0";
    QTest::newRow("opposite sign")
        << 6 << 100000.0 << 8.75 << -500.0 << Status::NoSolution << "opposite sign";
    QTest::newRow("nothing borrowed, nothing paid")
        << 6 << 0.0 << 8.75 << 0.0 << Status::AnyValue << "any number";
    QTest::newRow("nothing borrowed, a payment")
        << 6 << 0.0 << 8.75 << 10.0 << Status::NoSolution << "amount of 0";
    // 100000 / 0.00001 is 1e10 payments, more than the 2,147,483,647 the count can hold.
    QTest::newRow("more payments than the field holds")
        << 6 << 100000.0 << 0.0 << 0.00001 << Status::NoSolution << "2,147,483,647";
    // At -100% per period the balance vanishes after one period, so a payment of minus the amount
    // fits any count; any other payment fits none.
    QTest::newRow("-100% per period, minus the amount")
        << 6 << 100000.0 << -1200.0 << -100000.0 << Status::AnyValue << "-100%";
    QTest::newRow("-100% per period, another payment")
        << 6 << 100000.0 << -1200.0 << 5.0 << Status::NoSolution << "-100%";
    QTest::newRow("rate per period below -100%")
        << 9 << 100000.0 << -150.0 << 5.0 << Status::NoSolution << "below -100%";
    // At a negative rate no count gives a payment this close to 0, so the explanation says the
    // payment is too small.
    QTest::newRow("below the smallest payment at a negative rate")
        << 9 << 100000.0 << -50.0 << 1e-40 << Status::NoSolution << "this small";
    QTest::newRow("rate too small for the formula")
        << 6 << 100000.0 << 1e-18 << 500.0 << Status::NoSolution << "too close to 0";
}

void tst_LoanSolver::paymentsWithoutSolution()
{
    QFETCH(int, code);
    QFETCH(double, amount);
    QFETCH(double, rate);
    QFETCH(double, payment);
    QFETCH(LoanSolver::Status, status);
    QFETCH(QString, says);

    const LoanSolver::Solution s = LoanSolver(code).solvePayments(amount, rate, payment);
    QCOMPARE(s.status, status);
    QVERIFY2(s.explanation.contains(says), qPrintable(s.explanation));
    QVERIFY(!s.explanation.contains(QLatin1Char('\n')));
}

void tst_LoanSolver::rateWithoutSolution_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("payment");
    QTest::addColumn<LoanSolver::Status>("status");
    QTest::addColumn<QString>("says");

    QTest::newRow("payment 0") << 6 << 360 << 100000.0 << 0.0 << Status::NoSolution
                               << "never repays";
    QTest::newRow("opposite sign")
        << 6 << 360 << 100000.0 << -786.70 << Status::NoSolution << "opposite sign";
    // With no payments the payment is always 0 whatever the rate, so 786.70 cannot be reached.
    QTest::newRow("no payments, a payment")
        << 6 << 0 << 100000.0 << 786.70 << Status::NoSolution << "always 0";
    QTest::newRow("no payments, no payment")
        << 6 << 0 << 100000.0 << 0.0 << Status::AnyValue << "any rate";
    QTest::newRow("nothing borrowed, a payment")
        << 6 << 360 << 0.0 << 786.70 << Status::NoSolution << "amount of 0";
    QTest::newRow("nothing borrowed, nothing paid")
        << 6 << 360 << 0.0 << 0.0 << Status::AnyValue << "any rate";
    // A negative count gives a NoSolution status whose explanation contains "negative".
    QTest::newRow("negative number of payments")
        << 6 << -12 << 1200.0 << -94.62 << Status::NoSolution << "negative";
    QTest::newRow("below the smallest payment of any rate")
        << 6 << 360 << 100000.0 << 1e-45 << Status::NoSolution << "too small";
}

void tst_LoanSolver::rateWithoutSolution()
{
    QFETCH(int, code);
    QFETCH(int, n);
    QFETCH(double, amount);
    QFETCH(double, payment);
    QFETCH(LoanSolver::Status, status);
    QFETCH(QString, says);

    const LoanSolver::Solution s = LoanSolver(code).solveRate(n, amount, payment);
    QCOMPARE(s.status, status);
    QVERIFY2(s.explanation.contains(says), qPrintable(s.explanation));
    QVERIFY(!s.explanation.contains(QLatin1Char('\n')));
}

// The payment formula's own math errors come back as an explanation, never as an exception.
void tst_LoanSolver::formulaErrorsBecomeExplanations_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("says");

    // Each case makes CalcPayment raise a math error; the solver must return NoSolution with the
    // error's text.
    QTest::newRow("rate per period below -100%")
        << 9 << 12 << 1000.0 << -150.0 << "Invalid floating point operation";
    QTest::newRow("rate too small, an amount")
        << 6 << 12 << 1000.0 << 1e-18 << "Floating point division by zero";
    QTest::newRow("rate too small, no amount")
        << 6 << 12 << 0.0 << 1e-18 << "Invalid floating point operation";
    QTest::newRow("payment beyond a double") << 9 << 1 << 1e305 << 1e10 << "overflow";
}

void tst_LoanSolver::formulaErrorsBecomeExplanations()
{
    QFETCH(int, code);
    QFETCH(int, n);
    QFETCH(double, amount);
    QFETCH(double, rate);
    QFETCH(QString, says);

    LoanSolver::Solution s;
    // The call is wrapped so that an exception escaping the solver fails this row instead of
    // ending the test run.
    try {
        s = LoanSolver(code).solvePayment(n, amount, rate);
    } catch (...) {
        QFAIL("an exception left the solver");
    }
    QCOMPARE(s.status, Status::NoSolution);
    QVERIFY2(s.explanation.contains(says), qPrintable(s.explanation));
}

void tst_LoanSolver::explanationFollowsTheLocale()
{
    // The German locale is set only for the call and restored before any QCOMPARE, since a failing
    // comparison returns and would otherwise leave the next tests in German.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const LoanSolver::Solution s = LoanSolver(6).solvePayments(100000, 8.75, 729);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(s.status, Status::NoSolution);
    // The explanation names a figure with a decimal comma, following the default locale at the
    // time of the call.
    QVERIFY2(s.explanation.contains(QStringLiteral("729,17")), qPrintable(s.explanation));
}

void tst_LoanSolver::figuresThatAreNoNumbers()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const LoanSolver solver(6);
    // Nine calls, each with a NaN or an infinite input in a different argument, must all give the
    // same fixed explanation.
    for (const LoanSolver::Solution& s :
         {solver.solveAmount(360, nan, 786.70), solver.solveAmount(360, 8.75, inf),
          solver.solvePayment(360, inf, 8.75), solver.solvePayment(360, 100000, nan),
          solver.solvePayments(nan, 8.75, 786.70), solver.solvePayments(100000, inf, 786.70),
          solver.solvePayments(100000, 8.75, -inf), solver.solveRate(360, inf, 786.70),
          solver.solveRate(360, 100000, nan)}) {
        QCOMPARE(s.status, Status::NoSolution);
        QCOMPARE(s.explanation, QStringLiteral("The figures to solve from must be numbers."));
    }
}

// The yardstick of every round trip above: equal when the payment field shows them alike.
void tst_LoanSolver::sameToTheCent_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<bool>("same");

    QTest::newRow("shown alike") << 786.700406 << 786.70 << true;
    QTest::newRow("a cent apart") << 786.70 << 786.71 << false;
    // 786.7049 and 786.7051 fall on either side of half a cent, so they show as 786.70 and 786.71
    // and are not the same.
    QTest::newRow("either side of a half cent") << 786.7049 << 786.7051 << false;
    // These are expected to compare equal, so a difference of one unit in the last place at a half
    // cent does not tip the comparison.
    QTest::newRow("a unit in the last place either side of a half cent")
        << 786.705 << std::nextafter(786.705, 1000.0) << true;
    QTest::newRow("negative") << -94.6184 << -94.62 << true;
    QTest::newRow("sign differs") << 0.004 << -0.006 << false;
    // Doubles near 1e20 are 16384 apart, far more than a cent, so neighboring doubles count as the
    // same.
    QTest::newRow("beyond the cents of a double") << 1e20 << std::nextafter(1e20, 0.0) << true;
    // These differ by 1e13, far more than the spacing of doubles there, so they are not the same.
    QTest::newRow("far beyond them, apart") << 1e20 << 1.0000001e20 << false;
}

void tst_LoanSolver::sameToTheCent()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(bool, same);
    QCOMPARE(LoanSolver::sameToTheCent(a, b), same);
    // Both argument orders must agree, so the comparison is checked for symmetry.
    QCOMPARE(LoanSolver::sameToTheCent(b, a), same);
}

QTEST_GUILESS_MAIN(tst_LoanSolver)
#include "tst_LoanSolver.moc"
