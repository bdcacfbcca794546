/*
 * Checks walkWithExtras, which pays a loan off with recurring and one-time extra payments, against
 * byLoop, a plain period-by-period loop in long double. panelLoan builds a loan whose payment
 * comes from PaymentFormula, and plan builds an ExtraPayments from a recurring amount, its first
 * payment and one-time entries. Outcomes are compared to the cent through
 * LoanSolver::sameToTheCent, both for the loan with extras and for the plain loan the savings are
 * measured from. Further tests cover hand-worked cases, very long loans, extraOn and runs, refused
 * plans and loans, and the locale-formatted description.
 */
#include "calc/FrequencyTable.h"
#include "calc/PaymentFormula.h"
#include "schedule/ExtraPayments.h"
#include "schedule/LoanSolver.h"

#include <QtTest>

#include <cmath>

// Lets QTest data columns carry these types by value.
Q_DECLARE_METATYPE(ExtraPayments)
Q_DECLARE_METATYPE(ExtraPaymentLoan)

namespace {

ExtraPaymentLoan panelLoan(qint32 code, qint32 n, double amount, double rate)
{
    // The payment is the formula's level payment for these terms, so without extras the walk
    // should end on payment n.
    return {amount, n, rate, code, PaymentFormula::CalcPayment(n, code, amount, rate)};
}

// recurring is added to every payment numbered from onwards; each one-time entry is a payment
// number and an amount.
ExtraPayments plan(double recurring, qint32 from, const QList<OneTimeExtra>& oneTime = {})
{
    ExtraPayments p;
    p.recurring = recurring;
    p.recurringFrom = from;
    p.oneTime = oneTime;
    return p;
}

// payoff is the number of the last payment made, last its amount, paid all money paid, interest
// all interest charged, and extra the part of the payments above the level payment.
struct Figures
{
    int payoff = 0;
    long double last = 0;
    long double paid = 0;
    long double interest = 0;
    long double extra = 0;
};

// The loan paid off one period at a time: interest on the balance, then the payment and the
// extras of that period, the last payment only what is owed.
Figures byLoop(const ExtraPaymentLoan& loan, const ExtraPayments& extras)
{
    // Yearly percent to rate per period; for code 6 the divisor is 12, as the hand-worked test's
    // 8.75 / 1200 shows.
    const long double r =
        static_cast<long double>(loan.rate) / 100 / FrequencyTable::rateDivisor(loan.code);
    Figures f;
    long double balance = loan.amount;
    for (int k = 1; k <= loan.payments; ++k) {
        long double extra = 0;
        // The recurring extra applies from payment recurringFrom on, and one-time extras on the
        // same number add up.
        if (k >= extras.recurringFrom)
            extra += extras.recurring;
        for (const OneTimeExtra& e : extras.oneTime) {
            if (e.number == k)
                extra += e.amount;
        }
        const long double interest = balance * r;
        f.interest += interest;
        const long double owed = balance + interest;
        // Stops on the last scheduled payment or as soon as payment and extras cover what is owed;
        // either way only what is owed is paid.
        if (k == loan.payments || owed <= loan.payment + extra) {
            f.payoff = k;
            f.last = owed;
            f.paid += owed;
            // Counts as extra only what the last payment takes beyond the level payment, kept
            // within 0..extra: owed 150 with payment 100 and extra 100 counts 50, owed 80 counts
            // 0.
            f.extra += std::max(0.0L, std::min(extra, owed - loan.payment));
            break;
        }
        // Extras cannot push the balance below zero here, because a period whose payment and
        // extras cover what is owed has already ended the loop above.
        balance = owed - loan.payment - extra;
        f.paid += loan.payment + extra;
        f.extra += extra;
    }
    return f;
}

bool toTheCent(long double a, long double b)
{
    return LoanSolver::sameToTheCent(a, b);
}

} // namespace

class tst_ExtraPayments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void walkMatchesALoop_data();
    void walkMatchesALoop();
    void withoutExtrasItIsThePanelsLoan_data();
    void withoutExtrasItIsThePanelsLoan();
    void longLoansFinishInClosedForm_data();
    void longLoansFinishInClosedForm();
    void interestFreeLoanByHand();
    void oneTimeExtraThatClearsTheBalance();
    void extrasAfterPayoffChangeNothing();
    void extraOnAddsEverythingOnThatPayment();
    void refusedPlansAndLoans_data();
    void refusedPlansAndLoans();
    void runsOfEqualExtras_data();
    void runsOfEqualExtras();
    void describedInTheUsersLocale_data();
    void describedInTheUsersLocale();
};

void tst_ExtraPayments::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void tst_ExtraPayments::walkMatchesALoop_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("rate");
    QTest::addColumn<ExtraPayments>("extras");

    QTest::newRow("100 a month from the start") << 6 << 360 << 100000.0 << 8.75 << plan(100, 1);
    QTest::newRow("200 a month from year 6") << 6 << 360 << 100000.0 << 8.75 << plan(200, 61);
    QTest::newRow("one bonus") << 6 << 360 << 100000.0 << 8.75 << plan(0, 1, {{12, 10000}});
    QTest::newRow("bonuses in any order, two on one payment")
        << 6 << 360 << 100000.0 << 8.75
        << plan(50, 13, {{120, 5000}, {24, 2500}, {24, 2500}, {1, 1000}});
    QTest::newRow("daily 365") << 1 << 10950 << 250000.0 << 6.125 << plan(5, 366, {{730, 20000}});
    QTest::newRow("biweekly") << 4 << 780 << 320000.0 << 4.875 << plan(150, 1);
    QTest::newRow("quarterly") << 7 << 40 << 500000.0 << 5.5
                               << plan(0, 1, {{4, 50000}, {8, 50000}});
    QTest::newRow("annually") << 9 << 30 << 1000000.0 << 2.5 << plan(10000, 10);
    QTest::newRow("code 0") << 0 << 24 << 100000.0 << 8.75 << plan(1000, 1);
    QTest::newRow("rate 0") << 6 << 360 << 100000.0 << 0.0 << plan(100, 1, {{60, 3000}});
    QTest::newRow("negative rate") << 6 << 360 << 100000.0 << -12.0 << plan(20, 1);
    QTest::newRow("extras larger than the payment") << 6 << 60 << 25000.0 << 3.9 << plan(1000, 1);
}

void tst_ExtraPayments::walkMatchesALoop()
{
    QFETCH(int, code);
    QFETCH(int, n);
    QFETCH(double, amount);
    QFETCH(double, rate);
    QFETCH(ExtraPayments, extras);
    const ExtraPaymentLoan loan = panelLoan(code, n, amount, rate);

    const ExtraPaymentOutcome o = walkWithExtras(loan, extras);
    QVERIFY2(o.valid, qPrintable(o.explanation));
    const Figures with = byLoop(loan, extras);
    // The same loop with no extras is the plain loan the saved interest and payments are measured
    // from.
    const Figures without = byLoop(loan, ExtraPayments{});

    QCOMPARE(o.payoffNumber, with.payoff);
    // Every row's extras are large enough to end the loan before its last scheduled payment.
    QVERIFY(o.payoffNumber < n);
    QVERIFY(toTheCent(o.lastPayment, with.last));
    QVERIFY(toTheCent(o.totalPaid, with.paid));
    QVERIFY(toTheCent(o.totalInterest, with.interest));
    QVERIFY(toTheCent(o.totalExtra, with.extra));
    // the extras and the payments repay the amount with its interest
    QVERIFY(toTheCent(o.totalPaid, amount + o.totalInterest));

    QCOMPARE(o.plainPayoffNumber, n);
    QVERIFY(toTheCent(o.plainInterest, without.interest));
    QVERIFY(toTheCent(o.interestSaved, without.interest - with.interest));
    QCOMPARE(o.paymentsSaved, n - with.payoff);
    // Saved payments over termDivisor: 6 monthly payments of code 6 give 0.5 years, as
    // interestFreeLoanByHand checks.
    QCOMPARE(o.yearsSaved,
             static_cast<long double>(n - with.payoff) / FrequencyTable::termDivisor(code));
    // With a zero or negative rate nothing is required of the saved interest, since there may be
    // none to save.
    if (rate > 0)
        QVERIFY(o.interestSaved > 0);
    // the last payment is only what clears the balance
    QVERIFY(o.lastPayment <= loan.payment + extras.extraOn(o.payoffNumber) + 0.005L);
}

void tst_ExtraPayments::withoutExtrasItIsThePanelsLoan_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("rate");

    QTest::newRow("initial loan") << 6 << 360 << 100000.0 << 8.75;
    QTest::newRow("code 0") << 0 << 24 << 100000.0 << 8.75;
    QTest::newRow("daily 360") << 2 << 10800 << 250000.0 << 6.125;
    QTest::newRow("rate 0") << 6 << 360 << 100000.0 << 0.0;
    QTest::newRow("negative rate") << 6 << 360 << 100000.0 << -12.0;
    // A single payment must equal the amount plus one period's interest, since the walk pays what
    // is owed on it.
    QTest::newRow("one payment") << 6 << 1 << 1000.0 << 12.0;
}

// No extras: the walk ends on the last payment, with the panel's "Total Interest Paid" and
// "Total Amount Paid" to the cent, and saves nothing.
void tst_ExtraPayments::withoutExtrasItIsThePanelsLoan()
{
    QFETCH(int, code);
    QFETCH(int, n);
    QFETCH(double, amount);
    QFETCH(double, rate);
    const ExtraPaymentLoan loan = panelLoan(code, n, amount, rate);

    const ExtraPaymentOutcome o = walkWithExtras(loan, ExtraPayments{});
    QVERIFY(o.valid);
    QCOMPARE(o.payoffNumber, n);
    QCOMPARE(o.plainPayoffNumber, n);
    QVERIFY(toTheCent(o.lastPayment, loan.payment));
    // The panel's total interest is n level payments less the amount: 360 payments of P on 100000
    // give 360P minus 100000.
    QVERIFY(toTheCent(o.totalInterest, loan.payment * n - loan.amount));
    QVERIFY(toTheCent(o.totalPaid, loan.payment * n));
    QCOMPARE(o.totalExtra, 0.0L);
    QCOMPARE(o.interestSaved, 0.0L);
    QCOMPARE(o.paymentsSaved, 0);
}

// Loans far longer than their extras: past the last change of the payment the walk finishes in
// closed form, and still agrees with the loop; the loan without extras is the panel's.
void tst_ExtraPayments::longLoansFinishInClosedForm_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("rate");
    QTest::addColumn<ExtraPayments>("extras");

    // n is the largest qint32; byLoop still ends soon because the extras pay the loan off far
    // earlier, while the plain figures run to n.
    QTest::newRow("largest daily loan, 1 a day more")
        << 1 << 2147483647 << 100000.0 << 8.75 << plan(1, 1);
    QTest::newRow("largest daily loan, from payment 150,000")
        << 1 << 2147483647 << 100000.0 << 8.75 << plan(2, 150000);
    QTest::newRow("one bonus on a long monthly loan")
        << 6 << 300000 << 100000.0 << 8.75 << plan(0, 1, {{1000, 10000}});
    // At rate 0 the level payment is 100000 / 1000000 = 0.1, and payment 5 also carries the 1000.
    QTest::newRow("rate 0") << 6 << 1000000 << 100000.0 << 0.0 << plan(0.5, 10, {{5, 1000}});
    QTest::newRow("negative rate") << 6 << 500000 << 100000.0 << -2.0 << plan(5, 1);
}

void tst_ExtraPayments::longLoansFinishInClosedForm()
{
    QFETCH(int, code);
    QFETCH(int, n);
    QFETCH(double, amount);
    QFETCH(double, rate);
    QFETCH(ExtraPayments, extras);
    const ExtraPaymentLoan loan = panelLoan(code, n, amount, rate);

    const ExtraPaymentOutcome o = walkWithExtras(loan, extras);
    QVERIFY2(o.valid, qPrintable(o.explanation));
    const Figures with = byLoop(loan, extras);
    QCOMPARE(o.payoffNumber, with.payoff);
    QVERIFY(toTheCent(o.lastPayment, with.last));
    QVERIFY(toTheCent(o.totalPaid, with.paid));
    QVERIFY(toTheCent(o.totalInterest, with.interest));
    QVERIFY(toTheCent(o.totalExtra, with.extra));

    QCOMPARE(o.plainPayoffNumber, n);
    // Exact equality, not to the cent: the plain interest over all n payments must be payment × n
    // − amount.
    QCOMPARE(o.plainInterest, loan.payment * n - loan.amount);
    QCOMPARE(o.interestSaved, o.plainInterest - o.totalInterest);
    QCOMPARE(o.paymentsSaved, n - with.payoff);
}

// 1,200 over 12 months without interest, 100 more each month: paid off after 6, half a year
// sooner, the last payment the full 200.
void tst_ExtraPayments::interestFreeLoanByHand()
{
    const ExtraPaymentOutcome o = walkWithExtras(panelLoan(6, 12, 1200, 0), plan(100, 1));
    QVERIFY(o.valid);
    QCOMPARE(o.payoffNumber, 6);
    QVERIFY(toTheCent(o.lastPayment, 200));
    QVERIFY(toTheCent(o.totalPaid, 1200));
    QVERIFY(toTheCent(o.totalExtra, 600));
    QCOMPARE(o.paymentsSaved, 6);
    QCOMPARE(o.yearsSaved, 0.5L);
    QVERIFY(toTheCent(o.interestSaved, 0));

    // from payment 7 on: 6 × 100 paid, 600 left, at 200 a month 3 more
    const ExtraPaymentOutcome later = walkWithExtras(panelLoan(6, 12, 1200, 0), plan(100, 7));
    QCOMPARE(later.payoffNumber, 9);
    QCOMPARE(later.paymentsSaved, 3);
    // 3 saved payments of a monthly loan are a quarter of a year.
    QCOMPARE(later.yearsSaved, 0.25L);
}

// A one-time extra larger than the balance: that payment clears it and is only what is owed.
void tst_ExtraPayments::oneTimeExtraThatClearsTheBalance()
{
    const ExtraPaymentLoan loan = panelLoan(6, 360, 100000, 8.75);
    const ExtraPaymentOutcome o = walkWithExtras(loan, plan(0, 1, {{25, 1e9}}));
    QVERIFY(o.valid);
    QCOMPARE(o.payoffNumber, 25);
    // the balance after 24 level payments, grown by a month's interest
    const long double r = 8.75L / 1200;
    const long double grown = std::pow(1 + r, 24.0L);
    const long double owed = (loan.amount * grown - loan.payment * (grown - 1) / r) * (1 + r);
    QVERIFY(toTheCent(o.lastPayment, owed));
    // The extra counted is only the part of that payment above the level payment, not the 1e9
    // asked for.
    QVERIFY(toTheCent(o.totalExtra, owed - loan.payment));
    QVERIFY(toTheCent(o.totalPaid, 24 * loan.payment + owed));
    // 360 − 25 = 335 payments saved.
    QCOMPARE(o.paymentsSaved, 335);
}

void tst_ExtraPayments::extrasAfterPayoffChangeNothing()
{
    const ExtraPaymentLoan loan = panelLoan(6, 360, 100000, 8.75);
    // The recurring extra from 361 and the bonus on 400 both fall after payment 360, the last, so
    // they are ignored rather than refused.
    const ExtraPaymentOutcome o = walkWithExtras(loan, plan(100, 361, {{400, 5000}}));
    QVERIFY(o.valid);
    QCOMPARE(o.payoffNumber, 360);
    QCOMPARE(o.totalInterest, o.plainInterest);
    QCOMPARE(o.totalExtra, 0.0L);
    QCOMPARE(o.interestSaved, 0.0L);
}

void tst_ExtraPayments::extraOnAddsEverythingOnThatPayment()
{
    // extraOn(10) is the recurring 25 plus the one-time 100 and 1, 126 in all; payment 9 gets
    // nothing because the recurring extra starts at 10.
    const ExtraPayments p = plan(25, 10, {{10, 100}, {3, 7}, {10, 1}});
    QCOMPARE(p.extraOn(1), 0.0L);
    QCOMPARE(p.extraOn(3), 7.0L);
    QCOMPARE(p.extraOn(9), 0.0L);
    QCOMPARE(p.extraOn(10), 126.0L);
    QCOMPARE(p.extraOn(11), 25.0L);
    QVERIFY(!p.isEmpty());
    // A plan whose amounts are all zero counts as empty, whatever its start or entry numbers.
    QVERIFY(plan(0, 5, {{3, 0}}).isEmpty());
}

void tst_ExtraPayments::refusedPlansAndLoans_data()
{
    QTest::addColumn<ExtraPaymentLoan>("loan");
    QTest::addColumn<ExtraPayments>("extras");

    const ExtraPaymentLoan good = panelLoan(6, 360, 100000, 8.75);
    // Each row breaks one rule: amounts must be non-negative numbers, payment numbers start at 1,
    // a loan needs payments and a positive amount, and its rate per period must be a number not
    // below −100%.
    QTest::newRow("negative recurring extra") << good << plan(-1, 1);
    QTest::newRow("recurring from payment 0") << good << plan(10, 0);
    QTest::newRow("one-time extra on payment 0") << good << plan(0, 1, {{0, 10}});
    QTest::newRow("negative one-time extra") << good << plan(0, 1, {{5, -10}});
    QTest::newRow("not a number") << good << plan(std::nan(""), 1);
    QTest::newRow("no payments") << panelLoan(6, 0, 100000, 8.75) << plan(10, 1);
    QTest::newRow("nothing borrowed") << panelLoan(6, 360, 0, 8.75) << plan(10, 1);
    QTest::newRow("negative amount") << panelLoan(6, 360, -100000, 8.75) << plan(10, 1);
    ExtraPaymentLoan belowMinusOne = good;
    // −1500% a year over 12 periods is −125% a period, below −100%.
    belowMinusOne.rate = -1500;
    QTest::newRow("rate per period below -100%") << belowMinusOne << plan(10, 1);
    ExtraPaymentLoan noRate = good;
    noRate.rate = std::nan("");
    QTest::newRow("rate not a number") << noRate << plan(10, 1);
}

void tst_ExtraPayments::refusedPlansAndLoans()
{
    QFETCH(ExtraPaymentLoan, loan);
    QFETCH(ExtraPayments, extras);

    const ExtraPaymentOutcome o = walkWithExtras(loan, extras);
    QVERIFY(!o.valid);
    QVERIFY(!o.explanation.isEmpty());
    // The explanation must be non-empty and on a single line.
    QVERIFY(!o.explanation.contains(QLatin1Char('\n')));
}

void tst_ExtraPayments::runsOfEqualExtras_data()
{
    QTest::addColumn<ExtraPayments>("extras");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("runs"); // first:extra, ...

    // runs(count) lists where the extra changes within payments 1..count, as the first payment of
    // each run and its extra; in every row the first run starts at 1, even with no extra.
    QTest::newRow("none") << plan(0, 1) << qint64(360) << "1:0";
    QTest::newRow("every payment") << plan(100, 1) << qint64(360) << "1:100";
    QTest::newRow("from payment 13") << plan(100, 13) << qint64(360) << "1:0,13:100";
    QTest::newRow("starting after the count") << plan(100, 400) << qint64(360) << "1:0";
    // 5 has 200 and 6 falls back to 0; 10 starts the 50; 12 is 50 + 1000 + 1 = 1051; 360 is 50 + 7
    // = 57; 361 lies beyond the count and is left out.
    QTest::newRow("lump sums in and out of the recurring run")
        << plan(50, 10, {{12, 1000}, {5, 200}, {12, 1}, {360, 7}, {361, 9}}) << qint64(360)
        << "1:0,5:200,6:0,10:50,12:1051,13:50,360:57";
    // A zero lump sum leaves the extra as it was, so it starts no run.
    QTest::newRow("lump sum of 0 makes no run") << plan(0, 1, {{7, 0}}) << qint64(360) << "1:0";
    // With count 3, payment 2 returns to 0 and payment 3 stays in that run.
    QTest::newRow("lump sum on the first payment")
        << plan(0, 1, {{1, 500}}) << qint64(3) << "1:500,2:0";
}

void tst_ExtraPayments::runsOfEqualExtras()
{
    QFETCH(ExtraPayments, extras);
    QFETCH(qint64, count);
    QFETCH(QString, runs);
    QStringList got;
    for (const ExtraRun& r : extras.runs(count))
        got << QStringLiteral("%1:%2").arg(r.first).arg(static_cast<double>(r.extra));
    QCOMPARE(got.join(QLatin1Char(',')), runs);
    // Every payment's extra is its run's.
    const QList<ExtraRun> list = extras.runs(count);
    // For each payment, scans back from the last run to the one starting at or before it; this
    // stops at index 0 because the first run starts at payment 1.
    for (qint64 k = 1; k <= count; ++k) {
        qsizetype i = list.size() - 1;
        while (list[i].first > k)
            --i;
        QCOMPARE(list[i].extra, extras.extraOn(static_cast<qint32>(k)));
    }
}

void tst_ExtraPayments::describedInTheUsersLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<ExtraPayments>("extras");
    QTest::addColumn<QString>("text");

    QTest::newRow("none") << "en_US" << plan(0, 1) << "No extra payments";
    QTest::newRow("recurring") << "en_US" << plan(150, 13)
                               << "$150.00 with every payment from payment 13";
    QTest::newRow("one lump sum") << "en_US" << plan(0, 1, {{24, 5000}})
                                  << "A one-time extra payment of $5,000.00";
    // German format: decimal comma, grouping dot, a no-break space before the euro sign, the
    // payment number grouped as 1.300, and the one-time extras summed, 5000 + 2500 = 7500.
    QTest::newRow("both, de_DE") << "de_DE" << plan(150.5, 1300, {{24, 5000}, {60, 2500}})
                                 << QStringLiteral(
                                        "150,50\u00a0\u20ac with every payment from payment "
                                        "1.300; 2 one-time extra payments, "
                                        "7.500,00\u00a0\u20ac in all");
}

void tst_ExtraPayments::describedInTheUsersLocale()
{
    QFETCH(QString, locale);
    QFETCH(ExtraPayments, extras);
    QFETCH(QString, text);
    // description formats amounts and numbers with QLocale's default, so the row's locale is set
    // first.
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(extras.description(), text);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

QTEST_GUILESS_MAIN(tst_ExtraPayments)
#include "tst_ExtraPayments.moc"
