// The arithmetic and mathematical operators: integers wrap in 32 bits, reals are 32-bit floats
// computed through doubles, angles in degrees with the interpreter's rounded pi.
#include "psoperators.h"

#include "pserror.h"
#include "psopshared.h"

#include <cmath>
#include <cstdio>

namespace {

// Carries out PostScript arithmetic on the operand stack: an operator checks its operands, reads
// them, computes, and only then replaces them with the result, so a failed check returns before
// this code has dropped anything. A null return means success, otherwise the error item is passed
// up. Add, sub and mul keep integers as integers and turn to reals once either operand is real;
// the division and transcendental operators fix their result type themselves. The random operators
// share one generator state across the process, so a seed set through one environment also steers
// the others.
constexpr int kNumber = PS_TYPE_INTEGER | PS_TYPE_REAL;
constexpr double kPi = 3.141592654, kTwoPi = 6.283185308, kLn10 = 2.302585092994046;

// The process-wide generator state of rand.
uint32_t randomState = 0;

// Depth counts from the top starting at 1, so in "a b sub" b is depth 1 and a is depth 2.
double value(PS_Environment *env, int32_t depth)
{
    return double(PS_Number_Value(PS_Get_Operand(env, depth)));
}

// Reads both items directly, so the operand check must come first.
bool bothIntegers(PS_Environment *env)
{
    return PS_Get_Operand(env, 1)->type == PS_TYPE_INTEGER && PS_Get_Operand(env, 2)->type == PS_TYPE_INTEGER;
}

// The caller builds the result as an argument, so it exists before the drops and may still be
// computed from the old operands.
void replaceTwo(PS_Environment *env, PS_Item *result)
{
    PS_Drop_Operand(env);
    PS_Drop_Operand(env);
    PS_Push_New(env, result);
}

void replaceOne(PS_Environment *env, PS_Item *result)
{
    PS_Drop_Operand(env);
    PS_Push_New(env, result);
}

// The deeper of two operands when only the stack holds it and it is a plain number (literal,
// no access limit): it takes the result in place of a new item, which is the same to every
// holder there is.
PS_Item *reusableSecond(PS_Environment *env)
{
    PS_Item *a = PS_Get_Operand(env, 2);
    // Writing into an item with another reference would change the value its other holder sees,
    // and an executable or access-limited item would pass those attributes on to the result.
    return a->refs == 1 && a->refsBeyond == 0 && a->executable == 0 && a->access == 0 && !a->function ? a : nullptr;
}

// The result overwrites the deeper operand, so dropping the top one alone leaves it on top.
// Callers must have computed r from both operands already.
void replaceTwoInteger(PS_Environment *env, int32_t r)
{
    if (PS_Item *a = reusableSecond(env)) {
        a->type = PS_TYPE_INTEGER;
        a->value.integer = r;
        PS_Drop_Operand(env);
        return;
    }
    replaceTwo(env, PS_Create_Integer_Item(env, r));
}

void replaceTwoReal(PS_Environment *env, float r)
{
    if (PS_Item *a = reusableSecond(env)) {
        // The reused item may have been an integer: in "7 2 div" the item holding 7 becomes the
        // real 3.5.
        a->type = PS_TYPE_REAL;
        a->value.real = r;
        PS_Drop_Operand(env);
        return;
    }
    replaceTwo(env, PS_Create_Real_Item(env, r));
}

enum class Op { Add, Sub, Mul };

PS_Item *binary(PS_Environment *env, Op op)
{
    if (PS_Item *e = PS_Check_Operands(env, kNumber, kNumber))
        return e;
    if (bothIntegers(env)) {
        // Signed overflow is undefined in C++, while unsigned arithmetic wraps: 2147483647 plus 1
        // becomes the bit pattern of -2147483648.
        const uint32_t a = uint32_t(PS_Get_Operand(env, 2)->value.integer);
        const uint32_t b = uint32_t(PS_Get_Operand(env, 1)->value.integer);
        const uint32_t r = op == Op::Add ? a + b : op == Op::Sub ? a - b : a * b;
        replaceTwoInteger(env, int32_t(r));
        return nullptr;
    }
    const double a = value(env, 2), b = value(env, 1);
    const double r = op == Op::Add ? a + b : op == Op::Sub ? a - b : a * b;
    replaceTwoReal(env, float(r));
    return nullptr;
}

// A real's integral value through a 32-bit integer; past 32 bits the float is integral already
// (and infinities and NaN stay as they are), so it is its own result.
float integral(double x, double (*f)(double))
{
    const double r = f(x);
    // The range test must precede the cast, which is undefined for values outside 32 bits; NaN
    // fails both comparisons and skips it too. Passing through an integer also drops the sign of
    // zero, so the ceiling of -0.5 is 0.0 and not -0.0.
    if (r >= -2147483648.0 && r <= 2147483647.0)
        return float(int32_t(r));
    return float(r);
}

// std::round would move halves away from zero. Adding in double matters as well: for the float
// just below 0.5 a float sum would round up to 1.
double roundHalfUp(double x)
{
    return std::floor(x + 0.5);
}

PS_Item *rounding(PS_Environment *env, double (*f)(double))
{
    if (PS_Item *e = PS_Check_Operands(env, kNumber))
        return e;
    const PS_Item *a = PS_Get_Operand(env, 1);
    // An integer is its own rounding and stays on the stack untouched; a real stays real, so 3.2
    // ceiling gives 4.0.
    if (a->type == PS_TYPE_INTEGER)
        return nullptr;
    replaceOne(env, PS_Create_Real_Item(env, integral(double(a->value.real), f)));
    return nullptr;
}

PS_Item *unaryReal(PS_Environment *env, double (*f)(double), bool (*domain)(double))
{
    if (PS_Item *e = PS_Check_Operands(env, kNumber))
        return e;
    const double a = value(env, 1);
    // A null domain accepts every number. The domain tests are written as what is allowed, so NaN
    // fails them and is reported.
    if (domain && !domain(a))
        return PS_Error(env, "undefinedresult");
    replaceOne(env, PS_Create_Real_Item(env, float(f(a))));
    return nullptr;
}

PS_Item *integerDivision(PS_Environment *env, bool remainder)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_INTEGER, PS_TYPE_INTEGER))
        return e;
    const int32_t a = PS_Get_Operand(env, 2)->value.integer, b = PS_Get_Operand(env, 1)->value.integer;
    if (b == 0)
        return PS_Error(env, "undefinedresult");
    // The most negative integer by -1 wraps as the other integer operators do: the quotient is
    // itself and the remainder 0.
    const int64_t q = int64_t(a) / b, r = int64_t(a) % b;
    // Division truncates toward zero and the remainder takes the sign of the dividend: -7 and 2
    // give -3 and -1.
    replaceTwoInteger(env, remainder ? int32_t(r) : int32_t(uint32_t(uint64_t(q))));
    return nullptr;
}

} // namespace

PS_Item *PS_Function_add(PS_Environment *env) { return binary(env, Op::Add); }
PS_Item *PS_Function_sub(PS_Environment *env) { return binary(env, Op::Sub); }
PS_Item *PS_Function_mul(PS_Environment *env) { return binary(env, Op::Mul); }

PS_Item *PS_Function_div(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, kNumber, kNumber))
        return e;
    const double a = value(env, 2), b = value(env, 1);
    // Negative zero compares equal to 0 and is refused too.
    if (b == 0)
        return PS_Error(env, "undefinedresult");
    replaceTwoReal(env, float(a / b));
    return nullptr;
}

PS_Item *PS_Function_idiv(PS_Environment *env) { return integerDivision(env, false); }
PS_Item *PS_Function_mod(PS_Environment *env) { return integerDivision(env, true); }

PS_Item *PS_Function_abs(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, kNumber))
        return e;
    const PS_Item *a = PS_Get_Operand(env, 1);
    if (a->type == PS_TYPE_INTEGER) {
        // Negating in unsigned keeps the most negative integer defined: it has no positive
        // counterpart and comes back unchanged.
        const uint32_t v = uint32_t(a->value.integer);
        replaceOne(env, PS_Create_Integer_Item(env, int32_t(a->value.integer < 0 ? 0u - v : v)));
    } else {
        replaceOne(env, PS_Create_Real_Item(env, std::fabs(a->value.real)));
    }
    return nullptr;
}

PS_Item *PS_Function_neg(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, kNumber))
        return e;
    const PS_Item *a = PS_Get_Operand(env, 1);
    if (a->type == PS_TYPE_INTEGER)
        replaceOne(env, PS_Create_Integer_Item(env, int32_t(0u - uint32_t(a->value.integer))));
    else
        replaceOne(env, PS_Create_Real_Item(env, -a->value.real));
    return nullptr;
}

// The parameter type of rounding selects the double overload of the library function.
PS_Item *PS_Function_ceiling(PS_Environment *env) { return rounding(env, std::ceil); }
PS_Item *PS_Function_floor(PS_Environment *env) { return rounding(env, std::floor); }
PS_Item *PS_Function_truncate(PS_Environment *env) { return rounding(env, std::trunc); }
// As in the PostScript language: halves go up, so -2.5 gives -2.0.
PS_Item *PS_Function_round(PS_Environment *env) { return rounding(env, roundHalfUp); }

PS_Item *PS_Function_sqrt(PS_Environment *env)
{
    return unaryReal(env, [](double a) { return std::sqrt(a); }, [](double a) { return a >= 0; });
}

PS_Item *PS_Function_atan(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, kNumber, kNumber))
        return e;
    const double num = value(env, 2), den = value(env, 1);
    // std::atan2 would quietly return 0 here, so the undefined case is caught first.
    if (num == 0 && den == 0)
        return PS_Error(env, "undefinedresult");
    double angle = std::atan2(num, den);
    // atan2 yields -pi to pi; a full turn moves the negative half up, so "-1 0 atan" goes from -90
    // to 270 degrees.
    if (angle < 0)
        angle += kTwoPi;
    replaceTwo(env, PS_Create_Real_Item(env, float(angle * 180 / kPi)));
    return nullptr;
}

PS_Item *PS_Function_cos(PS_Environment *env)
{
    // With the rounded pi, 90 cos is about -2e-10 instead of exactly 0.
    return unaryReal(env, [](double a) { return std::cos(a * kPi / 180); }, nullptr);
}

PS_Item *PS_Function_sin(PS_Environment *env)
{
    return unaryReal(env, [](double a) { return std::sin(a * kPi / 180); }, nullptr);
}

PS_Item *PS_Function_exp(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, kNumber, kNumber))
        return e;
    const double base = value(env, 2), exponent = value(env, 1);
    double r;
    if (base >= 0) {
        // 0 to a negative power is a division by zero.
        if (base == 0 && exponent < 0)
            return PS_Error(env, "undefinedresult");
        r = std::pow(base, exponent);
    } else {
        const double whole = std::trunc(exponent);
        // A negative base has a real power only for a whole exponent.
        if (exponent - whole != 0)
            return PS_Error(env, "undefinedresult");
        r = std::pow(-base, exponent);
        // The sign is restored for odd exponents: -2 to the 3 is computed as 8, then negated. fmod
        // gives -1 for negative odd exponents, hence the comparison with 0 and not 1.
        if (std::fmod(whole, 2) != 0)
            r = -r;
    }
    replaceTwo(env, PS_Create_Real_Item(env, float(r)));
    return nullptr;
}

PS_Item *PS_Function_ln(PS_Environment *env)
{
    // Zero is excluded because its logarithm is minus infinity.
    return unaryReal(env, [](double a) { return std::log(a); }, [](double a) { return a > 0; });
}

PS_Item *PS_Function_log(PS_Environment *env)
{
    return unaryReal(env, [](double a) { return std::log(a) / kLn10; }, [](double a) { return a > 0; });
}

PS_Item *PS_Function_rand(PS_Environment *env)
{
    const double r = double(PS_MTH_Random(&randomState));
    PS_Push_New(env, PS_Create_Integer_Item(env, int32_t(r * 2147483647.0)));
    return nullptr;
}

// As in the PostScript language, srand seeds the generator and rrand reports its state.
PS_Item *PS_Function_srand(PS_Environment *env)
{
    if (!env) {
        std::printf("(PS_Arith_Operator : srand) Fatal Environment NIL!!\n");
        return nullptr;
    }
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_INTEGER))
        return e;
    // The seed is kept as a bit pattern, so a negative one survives: after "-1 srand", rrand
    // returns -1.
    randomState = uint32_t(PS_Get_Operand(env, 1)->value.integer);
    PS_Drop_Operand(env);
    return nullptr;
}

PS_Item *PS_Function_rrand(PS_Environment *env)
{
    if (!env) {
        std::printf("(PS_Arith_Operator : rrand) Fatal Environment NIL!!\n");
        return nullptr;
    }
    PS_Push_New(env, PS_Create_Integer_Item(env, int32_t(randomState)));
    return nullptr;
}
