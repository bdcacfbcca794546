// Rates solved per second by LoanSolver over 100,000 varied loans, on one core, and how many of
// them miss the rate the loan was computed from, at the rate field's three decimals. The rate is
// counted per second of the thread's processor time, which a machine busy with other work does
// not dilute, and per second of wall-clock time beside it.
#include "calc/FrequencyTable.h"
#include "calc/PaymentFormula.h"
#include "schedule/LoanSolver.h"

#include <QLocale>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

namespace {

struct Loan
{
    qint32 code;
    qint32 n;
    double amount;
    double rate; // three decimals, as the rate field holds it
    double payment;
};

// Every frequency, one to forty years (code 0: one to 480 payments), amounts from 1,000 to
// 1,000,000 in cents, rates from 0.001 to 36.000 with a few zero and negative ones. Negative
// rates stay clear of the formula's cap on the power, past which two rates give one payment.
std::vector<Loan> loans(std::size_t count)
{
    std::mt19937_64 random(20041220);
    const auto uniform = [&](qint64 low, qint64 high) {
        return std::uniform_int_distribution<qint64>(low, high)(random);
    };
    std::vector<Loan> v;
    v.reserve(count);
    while (v.size() < count) {
        Loan loan{};
        loan.code = static_cast<qint32>(uniform(0, 9));
        loan.n = loan.code == 0
                     ? static_cast<qint32>(uniform(1, 480))
                     : static_cast<qint32>(uniform(1, 40) * FrequencyTable::termDivisor(loan.code));
        loan.amount = static_cast<double>(uniform(100000, 100000000)) / 100;
        const qint64 kind = uniform(0, 99);
        const qint64 thousandths =
            kind < 2 ? 0 : (kind < 8 ? -uniform(1, 20000) : uniform(1, 36000));
        loan.rate = static_cast<double>(thousandths) / 1000;
        const long double r =
            static_cast<long double>(loan.rate) / 100 / FrequencyTable::rateDivisor(loan.code);
        if (-loan.n * std::log1p(r) > 80)
            continue;
        loan.payment = static_cast<double>(
            PaymentFormula::CalcPayment(loan.n, loan.code, loan.amount, loan.rate));
        v.push_back(loan);
    }
    return v;
}

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

bool withinTheField(const Loan& loan, const LoanSolver::Solution& s)
{
    return s.found() && s.fieldRate == loan.rate &&
           LoanSolver::sameToTheCent(
               PaymentFormula::CalcPayment(loan.n, loan.code, loan.amount, s.value), loan.payment);
}

} // namespace

int main()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    constexpr std::size_t count = 100000;
    const std::vector<Loan> set = loans(count);
    std::vector<LoanSolver> solvers;
    for (qint32 code = 0; code <= 9; ++code)
        solvers.emplace_back(code);

    constexpr int rounds = 5;
    std::vector<double> perSecond;
    std::vector<double> perWallSecond;
    std::vector<LoanSolver::Solution> solutions(set.size());
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = threadSeconds();
        for (std::size_t i = 0; i < set.size(); ++i) {
            const Loan& loan = set[i];
            solutions[i] = solvers[loan.code].solveRate(loan.n, loan.amount, loan.payment);
        }
        const double seconds = threadSeconds() - startCpu;
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        perSecond.push_back(set.size() / seconds);
        perWallSecond.push_back(set.size() / wall);
    }
    std::sort(perSecond.begin(), perSecond.end());
    std::sort(perWallSecond.begin(), perWallSecond.end());

    int failures = 0;
    int mostIterations = 0;
    long long iterations = 0;
    for (std::size_t i = 0; i < set.size(); ++i) {
        const Loan& loan = set[i];
        const LoanSolver::Solution& s = solutions[i];
        iterations += s.iterations;
        mostIterations = std::max(mostIterations, s.iterations);
        if (withinTheField(loan, s))
            continue;
        ++failures;
        std::printf("  missed: code %d, %d payments, amount %.2f, rate %.3f, payment %.17g -> "
                    "rate %.9f (field %.3f), %s\n",
                    loan.code, loan.n, loan.amount, loan.rate, loan.payment, s.value, s.fieldRate,
                    qPrintable(s.explanation));
    }
    std::printf("rate solving: %.0f solves/s of processor time, %.0f/s of wall-clock time "
                "(median of %d rounds, %zu loans, %.1f steps on average, at most %d)"
                "   bar: >= 200000/s\n",
                perSecond[rounds / 2], perWallSecond[rounds / 2], rounds, set.size(),
                static_cast<double>(iterations) / set.size(), mostIterations);
    std::printf("rate solving: %d of %zu off the rate field's three decimals   bar: 0\n", failures,
                set.size());
    return 0;
}
