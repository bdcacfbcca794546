// The payment formula for any number of payments, frequency code, amount and rate: it returns a
// finite payment that a double holds, or raises one of the math errors it is defined to raise.

#include "FuzzInput.h"

#include "calc/PaymentFormula.h"
#include "platform/Exceptions.h"

#include <cmath>
#include <limits>

namespace {

// Mostly the values that sit on an edge, otherwise any long double.
long double takeOperand(FuzzInput& in)
{
    using limits = std::numeric_limits<long double>;
    const std::uint8_t pick = in.takeByte();
    switch (pick % 16) {
    case 0:
        return 0.0L;
    case 1:
        return -0.0L;
    case 2:
        return limits::quiet_NaN();
    case 3:
        return limits::infinity();
    case 4:
        return -limits::infinity();
    case 5:
        return limits::denorm_min() * (pick >> 4);
    case 6:
        return std::numeric_limits<double>::max() * (1 + (pick >> 4) * 0x1p-54L);
    case 7:
        return std::numeric_limits<double>::denorm_min();
    case 8:
        return limits::max();
    case 9:
    case 10:
        return in.take<double>();
    case 11:
        return in.take<std::int32_t>() / 100.0L; // a typed amount or rate
    default:
        return in.takeLongDouble();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const std::uint8_t shape = in.takeByte();
    // The table's codes and their neighbours most of the time, any code otherwise.
    const auto n = (shape & 1) ? in.take<std::int32_t>() : in.takeInt(-400, 400);
    const auto code = (shape & 2) ? in.take<std::int32_t>() : in.takeInt(-2, 12);
    const long double amount = takeOperand(in);
    const long double rate = takeOperand(in);

    const QString call = QStringLiteral("CalcPayment(%1, %2, %3, %4)")
                             .arg(n)
                             .arg(code)
                             .arg(double(amount), 0, 'g', 17)
                             .arg(double(rate), 0, 'g', 17);
    try {
        const long double payment = PaymentFormula::CalcPayment(n, code, amount, rate);
        FUZZ_CHECK(std::isfinite(payment), call);
        FUZZ_CHECK(payment == static_cast<long double>(static_cast<double>(payment)), call);
    } catch (const EInvalidOp&) {
    } catch (const EZeroDivide&) {
    } catch (const EOverflow&) {
    }
    // Any other error, EUnderflow included, leaves here and stops the run.
    return 0;
}
