// The type, attribute and conversion operators.
#include "psoperators.h"

#include "pscopy.h"
#include "pserror.h"
#include "psopshared.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The type codes are bits, so a set of accepted types is their OR. These are the types whose
// access level can be changed and queried here.
constexpr int kAttributes = PS_TYPE_ARRAY | PS_TYPE_STRING | PS_TYPE_DICT | PS_TYPE_FILE;
constexpr int kConvertible = PS_TYPE_INTEGER | PS_TYPE_REAL | PS_TYPE_STRING;

// Returns a string literal, so the pointer outlives the item it was asked for; null for a type not
// listed.
const char *typeName(uint16_t type)
{
    switch (type) {
    case PS_TYPE_INTEGER: return "integertype";
    case PS_TYPE_REAL: return "realtype";
    case PS_TYPE_BOOLEAN: return "booleantype";
    case PS_TYPE_ARRAY: return "arraytype";
    case PS_TYPE_STRING: return "stringtype";
    case PS_TYPE_NAME: return "nametype";
    case PS_TYPE_DICT: return "dicttype";
    case PS_TYPE_OpCode: return "operatortype";
    case PS_TYPE_FILE: return "filetype";
    case PS_TYPE_MARK: return "marktype";
    case PS_TYPE_NULL: return "nulltype";
    case PS_TYPE_PROC: return "proctype";
    default: return nullptr;
    }
}

// Sets the executable flag on a copy, so other holders of the original item don't see it change.
PS_Item *convertedCopy(PS_Environment *env, int32_t executable)
{
    if (PS_Item *e = PS_Check_Count(env, 1))
        return e;
    PS_Item *item = PS_Pop_Operand(env);
    PS_Item *copy = PS_Copy_Item(env, item);
    // The operand is popped already, so a failed copy has to put it back before the error is
    // reported.
    if (!copy) {
        PS_Push_Back(env, item);
        return PS_Error(env, "VMerror");
    }
    copy->executable = executable;
    // Carried over explicitly, so that cvx or cvlit can't lift an access restriction.
    copy->access = item->access;
    PS_Push_Operand(env, copy);
    PS_Release_Item(env, &item);
    return nullptr;
}

PS_Item *setAccess(PS_Environment *env, int32_t to)
{
    if (PS_Item *e = PS_Check_Operands(env, kAttributes))
        return e;
    PS_Item *item = PS_Get_Operand(env, 1);
    if (item->access == 0)
        item->access = to;
    return nullptr;
}

// Access levels rise with the restriction: 0 is unrestricted, 1 readonly, 2 executeonly, 3
// noaccess. One comparison therefore answers both checks: at level 1, rcheck tests 1 <= 1 and
// gives true, while wcheck tests 1 <= 0 and gives false.
PS_Item *checkAccess(PS_Environment *env, int32_t highest)
{
    if (PS_Item *e = PS_Check_Operands(env, kAttributes))
        return e;
    // Read before the drop, which may release the item.
    const bool allowed = PS_Get_Operand(env, 1)->access <= highest;
    PS_Drop_Operand(env);
    PS_Push_New(env, PS_Create_Boolean_Item(env, allowed));
    return nullptr;
}

// A number read from the start of a string as "%g" reads it; false when there is none.
bool numberOfText(PS_Environment *env, const PS_Item *string, double *out)
{
    PS_Charge_Work(env, PS_String_Length(string));
    const PS_String text = PS_String_Text(string);
    // An empty string may have no buffer, and sscanf must not be given a null pointer.
    if (text.isEmpty())
        return false;
    float f = 0;
    // The format also accepts words such as "inf" and "nan"; the finite test rejects them, so the
    // caller reports a syntaxerror.
    if (std::sscanf(text.data(), "%g", &f) != 1 || !std::isfinite(f))
        return false;
    *out = double(f);
    return true;
}

// Shared by cvi and cvr. An operand that already has the wanted type stays as it is, and errors
// return while the operand is still on the stack.
PS_Item *convertNumber(PS_Environment *env, bool toInteger)
{
    if (PS_Item *e = PS_Check_Operands(env, kConvertible))
        return e;
    const PS_Item *a = PS_Get_Operand(env, 1);
    if (a->type == (toInteger ? PS_TYPE_INTEGER : PS_TYPE_REAL))
        return nullptr;
    double v;
    if (a->type == PS_TYPE_STRING) {
        if (a->access != 0)
            return PS_Error(env, "invalidaccess");
        if (!numberOfText(env, a, &v))
            return PS_Error(env, "syntaxerror");
    } else {
        v = double(PS_Number_Value(a));
    }
    PS_Item *result;
    if (toInteger) {
        // Truncation goes toward zero, so -3.7 becomes -3. The range is tested in double because
        // 2147483647 has no exact float form, and the negated condition also catches a NaN, for
        // which both comparisons are false.
        const double t = std::trunc(v);
        // As in the PostScript language: a value that no integer holds is a rangecheck.
        if (!(t >= -2147483648.0 && t <= 2147483647.0))
            return PS_Error(env, "rangecheck");
        result = PS_Create_Integer_Item(env, int32_t(t));
    } else {
        result = PS_Create_Real_Item(env, float(v));
    }
    PS_Drop_Operand(env);
    PS_Push_New(env, result);
    return nullptr;
}

// The text cvs makes of an object.
PS_String textOf(const PS_Item *item)
{
    // Large enough for any float in "%0.5f": a sign, 39 digits, the point and 5 decimals make 46
    // characters.
    char b[64];
    switch (item->type) {
    case PS_TYPE_INTEGER:
        std::snprintf(b, sizeof b, "%ld", long(item->value.integer));
        return PS_String(b);
    case PS_TYPE_REAL: {
        const int n = std::snprintf(b, sizeof b, "%0.5f", double(item->value.real));
        // Trailing zeros go, but one digit stays after the point: "2.50000" becomes "2.5", and
        // "3.00000" is cut back to "3." and then gets one zero back, "3.0". Text without a point,
        // such as "inf", is left as printed.
        if (n > 0 && n < int(sizeof b) && std::strchr(b, '.')) {
            int end = n;
            while (end > 0 && b[end - 1] == '0')
                --end;
            if (end > 0 && b[end - 1] == '.')
                ++end;
            b[end] = 0;
        }
        return PS_String(b);
    }
    case PS_TYPE_BOOLEAN:
        return PS_String(item->value.boolean ? "true" : "false");
    case PS_TYPE_STRING:
        return PS_String_Text(item);
    case PS_TYPE_NAME:
        return item->value.name ? PS_String(*item->value.name) : PS_String();
    // The placeholder has 16 characters, so cvs needs a target string at least that long for these
    // types.
    default:
        return PS_String("--nonstringval--");
    }
}

// Digits of a number in a radix as the PostScript language gives them: the value as an
// unsigned 32-bit integer in upper-case digits (a real is truncated first); radix 10 reads as
// cvs reads the number.
bool radixText(const PS_Item *num, int32_t radix, PS_String &out)
{
    // Here a real keeps its fraction: 2.5 gives "2.5" in radix 10 but "2" in radix 16.
    if (radix == 10)
        return out = textOf(num), true;
    int64_t v;
    if (num->type == PS_TYPE_INTEGER) {
        v = num->value.integer;
    } else {
        const double t = std::trunc(double(num->value.real));
        if (!(t >= -2147483648.0 && t <= 2147483647.0))
            return false;
        v = int64_t(t);
    }
    // Negative values wrap modulo 2^32, so -1 becomes 4294967295, which is FFFFFFFF in radix 16.
    uint32_t u = uint32_t(v);
    // Radix 2 gives the longest text, 32 digits.
    char b[40];
    int n = 0;
    // Digits come out lowest first and are appended in reverse below: 26 in radix 16 gives 'A',
    // then '1', and so "1A". Testing at the end lets zero produce one digit.
    do {
        const uint32_t d = u % uint32_t(radix);
        b[n++] = char(d < 10 ? '0' + d : 'A' + d - 10);
        u /= uint32_t(radix);
    } while (u);
    out = "";
    while (n > 0)
        out += b[--n];
    return true;
}

// Overwrites the front of the string's interval in place; bytes after the text keep their old
// values. There is no length check here, so callers must first make sure that the text fits.
void storeText(PS_Item *string, const PS_String &text)
{
    const PS_String_Interval *iv = string->value.string;
    std::memcpy(iv->body->text[iv->start], text.data(), size_t(text.length()));
}

} // namespace

PS_Item *PS_Function_type(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Count(env, 1))
        return e;
    const char *name = typeName(PS_Get_Operand(env, 1)->type);
    PS_Drop_Operand(env);
    if (name)
        PS_Push_New(env, PS_Create_Exec_Name_Item(env, PS_String(name)));
    return nullptr;
}

PS_Item *PS_Function_cvlit(PS_Environment *env) { return convertedCopy(env, 0); }
PS_Item *PS_Function_cvx(PS_Environment *env) { return convertedCopy(env, 1); }

PS_Item *PS_Function_xcheck(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Count(env, 1))
        return e;
    const bool executable = PS_Get_Operand(env, 1)->executable == 1;
    PS_Drop_Operand(env);
    PS_Push_New(env, PS_Create_Boolean_Item(env, executable));
    return nullptr;
}

PS_Item *PS_Function_executeonly(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, kAttributes))
        return e;
    PS_Item *item = PS_Get_Operand(env, 1);
    if (item->access == 0 || item->access == 2)
        item->access = 2;
    return nullptr;
}

PS_Item *PS_Function_noaccess(PS_Environment *env) { return setAccess(env, 3); }
PS_Item *PS_Function_readonly(PS_Environment *env) { return setAccess(env, 1); }
PS_Item *PS_Function_rcheck(PS_Environment *env) { return checkAccess(env, 1); }
PS_Item *PS_Function_wcheck(PS_Environment *env) { return checkAccess(env, 0); }
PS_Item *PS_Function_cvi(PS_Environment *env) { return convertNumber(env, true); }
PS_Item *PS_Function_cvr(PS_Environment *env) { return convertNumber(env, false); }

// The name takes its executable flag from the string. It is made while the string is still on the
// stack, so a VMerror leaves the operand there.
PS_Item *PS_Function_cvn(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_STRING))
        return e;
    const PS_Item *s = PS_Get_Operand(env, 1);
    if (s->access != 0)
        return PS_Error(env, "invalidaccess");
    PS_Charge_Work(env, PS_String_Length(s));
    const PS_String text = PS_String_Text(s);
    PS_Item *name = s->executable == 1 ? PS_Create_Exec_Name_Item(env, text) : PS_Create_Name_Item(env, text);
    if (!name)
        return PS_Error(env, "VMerror");
    PS_Drop_Operand(env);
    PS_Push_New(env, name);
    return nullptr;
}

// Operands from the top down are the target string, the radix and the number. The checks that can
// give a rangecheck come before storeText, so a rejected call leaves the target unchanged.
PS_Item *PS_Function_cvrs(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_STRING, PS_TYPE_INTEGER, PS_TYPE_INTEGER | PS_TYPE_REAL))
        return e;
    PS_Item *string = PS_Get_Operand(env, 1);
    const int32_t radix = PS_Get_Operand(env, 2)->value.integer;
    if (string->access != 0)
        return PS_Error(env, "invalidaccess");
    // 36 is the limit because the digits are 0 to 9 followed by A to Z.
    if (radix < 2 || radix > 36)
        return PS_Error(env, "rangecheck");
    PS_String text;
    if (!radixText(PS_Get_Operand(env, 3), radix, text) || text.length() > PS_String_Length(string))
        return PS_Error(env, "rangecheck");
    storeText(string, text);
    PS_Item *result = PS_Create_String_Item(env, text);
    if (!result)
        return PS_Error(env, "VMerror");
    for (int i = 0; i < 3; ++i)
        PS_Drop_Operand(env);
    PS_Push_New(env, result);
    return nullptr;
}

PS_Item *PS_Function_cvs(PS_Environment *env)
{
    // The mask ~0 accepts an object of any type below the target string.
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_STRING, ~0))
        return e;
    PS_Item *string = PS_Get_Operand(env, 1);
    if (string->access != 0)
        return PS_Error(env, "invalidaccess");
    PS_Charge_Work(env, PS_Value_Length(PS_Get_Operand(env, 2)));
    // The text has its own buffer, so the copy into the target works even when source and target
    // are the same string.
    const PS_String text = textOf(PS_Get_Operand(env, 2));
    if (text.isEmpty() || text.length() > PS_String_Length(string))
        return PS_Error(env, "rangecheck");
    storeText(string, text);
    PS_Item *result = PS_Create_String_Item(env, text);
    if (!result)
        return PS_Error(env, "VMerror");
    PS_Drop_Operand(env);
    PS_Drop_Operand(env);
    PS_Push_New(env, result);
    return nullptr;
}
