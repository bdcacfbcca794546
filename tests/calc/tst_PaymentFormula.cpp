/*
 * Checks CalcPayment, which for a nonzero rate gives the level payment A·r / (1 − (1 + r)^−n) for
 * an amount A over n periods, and for rate 0 gives A / n. Here r is the annual percentage over
 * 100, divided by FrequencyTable::rateDivisor(code) unless code is 0. Table rows pin known
 * payments and edge cases. The math-error rows expect EInvalidOp, EZeroDivide or EOverflow, and
 * the zero-rate rows feed long double amounts past the double range. The last test sweeps rates
 * and compares each result bit for bit with the same formula written out through getPower.
 */
#include "calc/FrequencyTable.h"
#include "calc/PaymentFormula.h"
#include "platform/Exceptions.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

using PaymentFormula::CalcPayment;
using PaymentFormula::getPower;

class tst_PaymentFormula : public QObject
{
    Q_OBJECT

private slots:
    void payment_data();
    void payment();
    void mathErrors_data();
    void mathErrors();
    void zeroRateBeyondTheDoubleRange_data();
    void zeroRateBeyondTheDoubleRange();
    void resultHoldsADouble();
    void powerOfZeroIsZero();
    void matchesFormulaWithGetPower_data();
    void matchesFormulaWithGetPower();
};

// Columns: number of payments, frequency code, amount A, annual rate in percent, the expected
// payment and the largest allowed difference; a tolerance of 0 sends the row through QCOMPARE
// instead.
void tst_PaymentFormula::payment_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("tolerance");

    QTest::newRow("initial loan 786.700406") << 360 << 6 << 100000.0 << 8.75 << 786.700406 << 5e-7;
    QTest::newRow("no payments, any rate") << 0 << 6 << 100000.0 << 8.75 << 0.0 << 0.0;
    QTest::newRow("no payments, rate 0") << 0 << 6 << 100000.0 << 0.0 << 0.0 << 0.0;
    // With rate 0 the payment is A / n, 100000 / 360 ≈ 277.78, and the next row shows code 9 gives
    // the same.
    QTest::newRow("rate 0 is A over n") << 360 << 6 << 100000.0 << 0.0 << 100000.0 / 360 << 0.0;
    QTest::newRow("rate 0 ignores the code")
        << 360 << 9 << 100000.0 << 0.0 << 100000.0 / 360 << 0.0;
    // Code 0 skips the divisor: r = 0.0875 per period, (1.0875)^−360 is almost 0, so the payment
    // is A·r ≈ 8750.
    QTest::newRow("code 0 applies the annual rate per period")
        << 360 << 0 << 100000.0 << 8.75 << 8750.0 << 0.005;
    // r = 12 / 100 / 12 = 0.01, and 1000 · 0.01 / (1 − 1/1.01) = 1010.
    QTest::newRow("one month: principal plus interest")
        << 1 << 6 << 1000.0 << 12.0 << 1010.0 << 1e-9;
    QTest::newRow("negative amount changes the sign")
        << 360 << 6 << -100000.0 << 8.75 << -786.700406 << 5e-7;
    QTest::newRow("negative rate -12") << 360 << 6 << 100000.0 << -12.0 << 27.57 << 0.005;
    // Code 9 with −50 gives r = −0.5, so (1 + r)^−360 = 2^360 is clamped to e^88, and −50000 / (1
    // − e^88) ≈ 3.0e−34.
    QTest::newRow("power clamped at e^88") << 360 << 9 << 100000.0 << -50.0 << 3.0e-34 << 0.1e-34;
    // 1 + r is 0 here, getPower(0, −360) is 0, so A·(−1) / (1 − 0) = −A exactly.
    QTest::newRow("rate per period -1 annually gives -A")
        << 360 << 9 << 100000.0 << -100.0 << -100000.0 << 0.0;
    QTest::newRow("rate per period -1 monthly gives -A")
        << 360 << 6 << 100000.0 << -1200.0 << -100000.0 << 0.0;
    // r = 0.01 and n = −12 make the power (1.01)^12 ≈ 1.1268, so 12 / (1 − 1.1268) ≈ −94.62.
    QTest::newRow("negative number of payments") << -12 << 6 << 1200.0 << 12.0 << -94.62 << 0.005;
    // (1 + r)^−100000 is negligible, leaving A·r = 100000 · 0.0875 / 12 ≈ 729.17.
    QTest::newRow("very many payments approach A*r")
        << 100000 << 6 << 100000.0 << 8.75 << 729.17 << 0.005;
    QTest::newRow("daily 365") << 365 << 1 << 10000.0 << 5.0 << 28.0 << 0.5;
}

void tst_PaymentFormula::payment()
{
    QFETCH(int, n);
    QFETCH(int, code);
    QFETCH(double, amount);
    QFETCH(double, rate);
    QFETCH(double, expected);
    QFETCH(double, tolerance);

    // The payment comes back as a long double; every check here compares it after narrowing to
    // double.
    const long double p = CalcPayment(n, code, amount, rate);
    if (tolerance == 0)
        QCOMPARE(static_cast<double>(p), expected);
    else
        QVERIFY2(std::fabs(static_cast<double>(p) - expected) <= tolerance,
                 qPrintable(QString::number(static_cast<double>(p), 'g', 17)));
}

void tst_PaymentFormula::mathErrors_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("kind");

    // r = −1.5 makes 1 + r negative, for which the row expects EInvalidOp.
    QTest::newRow("rate per period below -1 is invalid")
        << 360 << 9 << 100000.0 << -150.0 << "invalid";
    QTest::newRow("rate far below -1200 monthly") << 360 << 6 << 100000.0 << -1300.0 << "invalid";
    // r = 1e−20 is lost when added to 1, so 1 − (1 + r)^−n is 0 and the nonzero A·r is divided by
    // it.
    QTest::newRow("1+r rounds to 1: division by zero")
        << 360 << 9 << 100000.0 << 1e-18 << "zerodivide";
    // With A = 0 the quotient is 0 / 0, which raises invalid rather than division by zero.
    QTest::newRow("1+r rounds to 1 with A 0: invalid") << 360 << 9 << 0.0 << 1e-18 << "invalid";
    // One payment at r = 1e8 is A·r / (1 − 1/(1 + r)) = A·(1 + r) ≈ 1e316, past the largest
    // double.
    QTest::newRow("quotient beyond the double range overflows")
        << 1 << 9 << 1e308 << 1e10 << "overflow";
}

void tst_PaymentFormula::mathErrors()
{
    QFETCH(int, n);
    QFETCH(int, code);
    QFETCH(double, amount);
    QFETCH(double, rate);
    QFETCH(QString, kind);

    // Reaching QFAIL means no error was raised; otherwise the caught exception type must match the
    // row's kind.
    try {
        CalcPayment(n, code, amount, rate);
        QFAIL("no math error");
    } catch (const EInvalidOp&) {
        QCOMPARE(kind, QStringLiteral("invalid"));
    } catch (const EZeroDivide&) {
        QCOMPARE(kind, QStringLiteral("zerodivide"));
    } catch (const EOverflow&) {
        QCOMPARE(kind, QStringLiteral("overflow"));
    }
}

// Amounts a double cannot hold: A / n either fits a double and is the payment, or overflows.
void tst_PaymentFormula::zeroRateBeyondTheDoubleRange_data()
{
    // A long double column lets rows hold amounts past the largest double.
    QTest::addColumn<long double>("amount");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("kind"); // empty: the payment is A / n

    constexpr long double max = std::numeric_limits<double>::max();
    const long double halfUnit = std::ldexp(1.0L, 970); // half a unit in the last place of max
    QTest::newRow("2^1100 in one payment") << std::ldexp(1.0L, 1100) << 1 << "overflow";
    QTest::newRow("-2^1100 in one payment") << -std::ldexp(1.0L, 1100) << 1 << "overflow";
    // 2^1100 / 2^20 = 2^1080 is still beyond the double range, and so is the quotient for −2
    // payments.
    QTest::newRow("2^1100 in 2^20 payments") << std::ldexp(1.0L, 1100) << (1 << 20) << "overflow";
    QTest::newRow("2^1100 in -2 payments") << std::ldexp(1.0L, 1100) << -2 << "overflow";
    // 2^1030 / 2^8 = 2^1022 fits a double, so the payment is that quotient.
    QTest::newRow("2^1030 in 2^8 payments fits") << std::ldexp(1.0L, 1030) << 256 << "";
    // max has all mantissa bits set, so adding exactly half its last unit is a tie that rounds to
    // the even neighbour 2^1024 and overflows, while a quarter unit rounds back to max.
    QTest::newRow("max plus half a unit rounds beyond") << max + halfUnit << 1 << "overflow";
    QTest::newRow("max plus a quarter unit rounds to max") << max + halfUnit / 2 << 1 << "";
    QTest::newRow("infinite amount")
        << std::numeric_limits<long double>::infinity() << 12 << "overflow";
    // A NaN amount must raise EInvalidOp rather than return NaN.
    QTest::newRow("NaN amount") << std::numeric_limits<long double>::quiet_NaN() << 12 << "invalid";
}

void tst_PaymentFormula::zeroRateBeyondTheDoubleRange()
{
    QFETCH(long double, amount);
    QFETCH(int, n);
    QFETCH(QString, kind);

    try {
        // With rate 0 the code 6 does not matter; only A and n decide the result.
        const long double p = CalcPayment(n, 6, amount, 0);
        QVERIFY2(kind.isEmpty(), "no math error");
        // The payment must equal A / n computed in long double and then rounded once to double.
        QCOMPARE(p, static_cast<long double>(static_cast<double>(amount / n)));
        QVERIFY(std::isfinite(p));
    } catch (const EOverflow&) {
        QCOMPARE(kind, QStringLiteral("overflow"));
    } catch (const EInvalidOp&) {
        QCOMPARE(kind, QStringLiteral("invalid"));
    }
}

void tst_PaymentFormula::resultHoldsADouble()
{
    // CalcPayment returns a long double, yet the value must survive a round trip through double
    // unchanged, so it carries no extra precision.
    const long double p = CalcPayment(360, 6, 100000, 8.75);
    QCOMPARE(p, static_cast<long double>(static_cast<double>(p)));
}

void tst_PaymentFormula::powerOfZeroIsZero()
{
    // A base of 0 with a negative exponent gives 0, not infinity, which is what lets a rate per
    // period of −1 yield −A.
    QCOMPARE(getPower(0, -360), 0.0L);
    // e^88 at most, also for an exponent far beyond it
    const long double clamped = getPower(0.5L, -1000);
    // 0.5^−1000 would be 2^1000; the result must be e^88 to within a relative 1e−17.
    QVERIFY(std::fabs(clamped / std::exp(88.0L) - 1) < 1e-17L);
}

void tst_PaymentFormula::matchesFormulaWithGetPower_data()
{
    // Annual rates swept from `from` to `to`; `decimals` < 0 sweeps them geometrically instead.
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<int>("decimals");

    // Linear sweeps round each rate to `decimals` digits.
    QTest::newRow("monthly, everyday rates") << 6 << 0.001 << 30.0 << 3;
    QTest::newRow("monthly, negative rates") << 6 << -599.999 << -0.001 << 3;
    // Monthly rates near 600 put r near 0.5, and the next row's rates near −600 put it near −0.5.
    QTest::newRow("rate per period across 0.5") << 6 << 590.0 << 610.0 << 3;
    QTest::newRow("rate per period across -0.5") << 6 << -610.0 << -590.0 << 3;
    QTest::newRow("constant, rate used per period") << 0 << 0.001 << 49.999 << 3;
    QTest::newRow("daily, rates with any digits") << 1 << 0.0001 << 30.0 << -1;
    // Tiny annual rates make 1 − (1 + r)^−n lose most of its digits, where a different order of
    // operations would show up at once.
    QTest::newRow("annually, tiny rates") << 9 << 1e-15 << 1e-6 << -1;
}

// Every payment equals the formula written out with getPower, to the last bit.
void tst_PaymentFormula::matchesFormulaWithGetPower()
{
    QFETCH(int, code);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(int, decimals);

    // The reference computes in long double like the code under test and rounds to double only at
    // the end.
    const auto formula = [code](qint32 n, long double A, long double R) {
        long double r = R / 100;
        if (code != 0)
            r = r / FrequencyTable::rateDivisor(code);
        const long double p = getPower(1 + r, -static_cast<long double>(n));
        return static_cast<double>(A * r / (1 - p));
    };
    // 4001 rates per row, each tried with five terms and two amounts.
    constexpr int steps = 4000;
    const qint32 terms[] = {1, 12, 360, 10000, -12};
    const long double amounts[] = {100000.0L, 1234567.89L};
    for (int step = 0; step <= steps; ++step) {
        // Geometric steps run from from·(to/from)^0 = from to from·(to/from)^1 = to, spreading
        // rates evenly over decades; both geometric rows keep from and to positive.
        double R = decimals < 0 ? from * std::pow(to / from, double(step) / steps)
                                : from + (to - from) * step / steps;
        if (decimals >= 0)
            R = std::round(R * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
        for (qint32 n : terms) {
            for (long double A : amounts) {
                const double expected = formula(n, A, R);
                const double actual = static_cast<double>(CalcPayment(n, code, A, R));
                // memcmp compares the bits, so even −0 against +0 fails, which == would accept.
                if (std::memcmp(&actual, &expected, sizeof(double)) != 0)
                    QFAIL(qPrintable(QStringLiteral("n %1, R %2: %3 instead of %4")
                                         .arg(n)
                                         .arg(R, 0, 'g', 17)
                                         .arg(actual, 0, 'g', 17)
                                         .arg(expected, 0, 'g', 17)));
            }
        }
    }
}

// Runs the tests under a core application object, without a GUI.
QTEST_GUILESS_MAIN(tst_PaymentFormula)
#include "tst_PaymentFormula.moc"
