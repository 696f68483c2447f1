/*
 * Pins down how QZOVValidator turns typed text into stored values and back, judges unfinished
 * input, repairs it and reports ranges. Most tests walk a table, build a validator from type, mode
 * and length for each row, and name the row when it fails. Values travel as plain int whatever the
 * type, so an unsigned 4294967295 appears as -1. The display override and its changed flag are
 * static and shared by all validators, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include "qzovvalidator.h"

#include <climits>
#include <cmath>

namespace {

using V = QZOVValidator;

// Gives the states names, so that a failed comparison prints words instead of numbers. Acceptable
// is the one state left for the default branch.
const char *stateName(QValidator::State s)
{
    switch (s) {
    case QValidator::Invalid:
        return "Invalid";
    case QValidator::Intermediate:
        return "Intermediate";
    default:
        return "Acceptable";
    }
}

// validate takes its text and cursor by reference and may change them, so it gets a copy here and
// the caller's text stays constant.
QValidator::State validateText(const V &v, const QString &text)
{
    QString s = text;
    int pos = 0;
    return v.validate(s, pos);
}

// The override is process-wide: every test starts from and leaves the state
// of a fresh run.
class Validator : public ::testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Writes the static fields directly. Going through setDisplayOverride would raise the changed
    // flag whenever the value differs, and the next test would then start with validators that
    // report a change.
    static void reset()
    {
        V::displayOverride = 0;
        V::displayOverrideChanged = false;
    }
};

// 2082844800 is the number of seconds from 1904 to 1970, which moves a Unix time to the 1904 epoch
// of LONGDATETIME. The sum, 3663547506, is too large for int, so it is added unsigned and stored
// as the negative int with the same bits.
const int kDate2020 = int(1580702706u + 2082844800u); // 2020-Feb-03 04:05:06 UTC

} // namespace

// The order of the attempts decides the result: text that reads as hexadecimal is taken before the
// floating form is tried. So "1e5" is 0x1e5 = 485, while "1.5e10" can only be floating and fails
// because it exceeds 32 bits.
TEST_F(Validator, TextToIntReadsEveryNumberForm)
{
    // The value is compared only in rows where ok is true; the 0 in the others is a filler.
    struct Case { int type; int mode; const char *text; int value; bool ok; };
    // Halves round upwards, so 2.5 gives 3 and -2.5 gives -2. Range is not checked here: 70000
    // passes for a 16-bit type and 256 for a signed byte, while 255 becomes -1. A pair is high *
    // 65536 + low, so "3;4" is 196612, and a half that is too large turns the whole pair into 0
    // without failing. In the special modes each piece of "none" counts, even the empty text, but
    // a number goes first, so "e" is 14. Short quoted codes are filled up with blanks.
    const Case cases[] = {
        // Decimal, then hexadecimal with or without prefix, then floating.
        {V::VT_USHORT, V::MODE_DEC, "0x1f", 31, true},
        {V::VT_USHORT, V::MODE_DEC, "1f", 31, true},
        {V::VT_USHORT, V::MODE_DEC, "31", 31, true},
        {V::VT_USHORT, V::MODE_DEC, "1e5", 485, true},
        {V::VT_USHORT, V::MODE_DEC, "70000", 70000, true},
        {V::VT_USHORT, V::MODE_DEC, "2.5", 3, true},
        {V::VT_USHORT, V::MODE_DEC, "-5", 0, false},
        {V::VT_USHORT, V::MODE_DEC, "1e-5", 0, false},
        {V::VT_USHORT, V::MODE_DEC, "x", 0, false},
        {V::VT_LONG, V::MODE_DEC, "010", 10, true},
        {V::VT_LONG, V::MODE_DEC, "-2.5", -2, true},
        // Narrow signed types take their unsigned bit patterns.
        {V::VT_CHAR, V::MODE_DEC, "255", -1, true},
        {V::VT_CHAR, V::MODE_DEC, "0xff", -1, true},
        {V::VT_CHAR, V::MODE_DEC, "-129", -129, true},
        {V::VT_CHAR, V::MODE_DEC, "256", 256, true},
        {V::VT_SHORT, V::MODE_DEC, "0xffff", -1, true},
        {V::VT_SHORT, V::MODE_DEC, "0;65535", -1, true},
        // Whole numbers for fixed-point types mean the real value, hex the raw bits.
        {V::VT_FIXED, V::MODE_DEC, "2", 131072, true},
        {V::VT_FIXED, V::MODE_DEC, "0x20000", 131072, true},
        {V::VT_FIXED, V::MODE_DEC, "1.5", 98304, true},
        {V::VT_F2DOT14, V::MODE_DEC, "1", 16384, true},
        {V::VT_F2DOT14, V::MODE_DEC, "0xc000", -16384, true},
        {V::VT_F2DOT14, V::MODE_DEC, "-0.5", -8192, true},
        // Pairs.
        {V::VT_ULONG, V::MODE_DEC, "3;4", 196612, true},
        {V::VT_ULONG, V::MODE_DEC, " 3;4 ", 196612, true},
        {V::VT_ULONG, V::MODE_DEC, "70000;1", 0, true},
        {V::VT_ULONG, V::MODE_DEC, "1;99999999999999999999", 0, true},
        // 32-bit limits: unsigned-only values keep their bits, beyond that fails.
        {V::VT_ULONG, V::MODE_DEC, "4294967295", -1, true},
        {V::VT_ULONG, V::MODE_DEC, "4294967296", 0, false},
        {V::VT_ULONG, V::MODE_DEC, "0x100000000", 0, false},
        {V::VT_LONG, V::MODE_DEC, "-2147483648", INT_MIN, true},
        {V::VT_LONG, V::MODE_DEC, "2147483648", INT_MIN, true},
        {V::VT_LONG, V::MODE_DEC, "-2147483649", 0, false},
        {V::VT_LONG, V::MODE_DEC, "1e10", 0x1e10, true},
        {V::VT_LONG, V::MODE_DEC, "1.5e10", 0, false},
        {V::VT_LONG, V::MODE_DEC, "-1.5e10", 0, false},
        {V::VT_ULONG, V::MODE_DEC, "3.5e9", -794967296, true},
        {V::VT_LONG, V::MODE_DEC, "nan", 0, false},
        {V::VT_LONG, V::MODE_DEC, "inf", 0, false},
        {V::VT_LONG, V::MODE_DEC, "", 0, false},
        // Special texts.
        {V::VT_USHORT, V::MODE_DEC | V::MODE_SPECIAL_ZERO, "none", 0, true},
        {V::VT_USHORT, V::MODE_DEC | V::MODE_SPECIAL_ZERO, "", 0, true},
        {V::VT_USHORT, V::MODE_DEC | V::MODE_SPECIAL_ZERO, "no", 0, true},
        {V::VT_USHORT, V::MODE_DEC | V::MODE_SPECIAL_ZERO, "one", 0, true},
        {V::VT_USHORT, V::MODE_DEC | V::MODE_SPECIAL_ZERO, "e", 14, true},
        {V::VT_USHORT, V::MODE_DEC | V::MODE_SPECIAL_ZERO, "NONE", 0, false},
        {V::VT_USHORT, V::MODE_DEC | V::MODE_SPECIAL_MINUS1, "none", -1, true},
        {V::VT_LONG, V::MODE_DEC | V::MODE_SPECIAL_MAX, "on", INT_MAX, true},
        // Codes: unquoted hex digits are a number, anything else characters.
        {V::VT_CHAR4, V::MODE_DEC, "cmap", 0x636d6170, true},
        {V::VT_CHAR4, V::MODE_DEC, "abcd", 0xabcd, true},
        {V::VT_CHAR4, V::MODE_DEC, "'abcd'", 0x61626364, true},
        {V::VT_CHAR4, V::MODE_DEC, "'cvt'", 0x63767420, true},
        {V::VT_CHAR4, V::MODE_DEC, "", 0, true},
        {V::VT_CHAR4, V::MODE_HEX, "", 0, false},
        {V::VT_CHAR4, V::MODE_HEX, "0x4f532f32", 0x4f532f32, true},
        {V::VT_CHAR4, V::MODE_DEC, "1;2", 0x00010002, true},
        {V::VT_CHAR2, V::MODE_DEC, "'AB'", 0x4142, true},
        {V::VT_CHAR2, V::MODE_DEC, "'A'", 0x4120, true},
        {V::VT_CHAR2, V::MODE_DEC, "'\xFF\xFF'", -1, true},
        {V::VT_CHAR1, V::MODE_DEC, "'A'", 65, true},
        {V::VT_CHAR1, V::MODE_DEC, "'\xE9'", -23, true},
        // Dates, and dates LONGDATETIME cannot hold.
        {V::VT_LONGDATETIME, V::MODE_DEC, "2020-Feb-03 04:05:06", kDate2020, true},
        {V::VT_LONGDATETIME, V::MODE_DEC, "5", 5, true},
        {V::VT_LONGDATETIME, V::MODE_DEC, "2020-Feb-03", 0, false},
        {V::VT_LONGDATETIME, V::MODE_DEC, "1950-Jan-01 00:00:00", int(2082844800u - 631152000u), true},
        {V::VT_LONGDATETIME, V::MODE_DEC, "1904-Jan-01 00:00:00", 0, true},
        {V::VT_LONGDATETIME, V::MODE_DEC, "1903-Dec-31 23:59:59", 0, false},
        {V::VT_LONGDATETIME, V::MODE_DEC, "2150-Jan-01 00:00:00", 0, false},
        // No number in free text or strings.
        {V::VT_TEXT, V::MODE_DEC, "12", 0, false},
        {V::VT_RAW, V::MODE_DEC, "12", 0, false},
    };
    for (const Case &c : cases) {
        V v(nullptr, c.type, c.mode, 0);
        // Starts as the opposite of the expected answer, so a call that leaves the flag alone
        // fails the test.
        bool ok = !c.ok;
        // Latin-1 maps each byte to one character, which keeps codes such as 0xE9 intact.
        const int value = v.textToInt(QString::fromLatin1(c.text), &ok);
        EXPECT_EQ(ok, c.ok) << "type " << c.type << " mode " << c.mode << " text [" << c.text << "]";
        if (c.ok) {
            EXPECT_EQ(value, c.value) << "type " << c.type << " mode " << c.mode << " text [" << c.text << "]";
        }
    }
}

// A Qt line edit refuses a keystroke that makes the text Invalid, so that state is kept for text
// that cannot grow into a value. Unfinished text and values out of range must be Intermediate, or
// the user could not type through them.
TEST_F(Validator, ValidateJudgesTextWhileTyping)
{
    using S = QValidator::State;
    // The length matters here only for the raw type, where it limits the number of characters
    // between the quotes.
    struct Case { int type; int mode; unsigned length; const char *text; S state; };
    // "0x", "3;" and "1e" are beginnings of numbers, while "-5" is hopeless for an unsigned type.
    // 255 is accepted for a signed byte because it is the bit pattern of -1. 16777216 is 2^24, one
    // more than three bytes can hold. 1e39 is too large for a float but not for a double, which in
    // turn cannot hold 1e400. A quoted code with five characters is too long for four bytes.
    const Case cases[] = {
        {V::VT_USHORT, V::MODE_DEC, 0, "0x1f", S::Acceptable},
        {V::VT_USHORT, V::MODE_DEC, 0, "1f", S::Acceptable},
        {V::VT_USHORT, V::MODE_DEC, 0, "31", S::Acceptable},
        {V::VT_USHORT, V::MODE_DEC, 0, "-5", S::Invalid},
        {V::VT_USHORT, V::MODE_DEC, 0, "70000", S::Intermediate},
        {V::VT_USHORT, V::MODE_DEC, 0, "", S::Intermediate},
        {V::VT_USHORT, V::MODE_DEC, 0, "0x", S::Intermediate},
        {V::VT_USHORT, V::MODE_DEC, 0, "3;", S::Intermediate},
        {V::VT_USHORT, V::MODE_DEC, 0, "+", S::Intermediate},
        {V::VT_USHORT, V::MODE_DEC, 0, "zz", S::Invalid},
        {V::VT_USHORT, V::MODE_DEC | V::MODE_SPECIAL_ZERO, 0, "none", S::Acceptable},
        {V::VT_USHORT, V::MODE_DEC | V::MODE_SPECIAL_MINUS1, 0, "none", S::Acceptable},
        {V::VT_SHORT, V::MODE_DEC, 0, "32767", S::Acceptable},
        {V::VT_SHORT, V::MODE_DEC, 0, "-32768", S::Acceptable},
        {V::VT_SHORT, V::MODE_DEC, 0, "-32769", S::Intermediate},
        {V::VT_CHAR, V::MODE_DEC, 0, "-129", S::Intermediate},
        {V::VT_CHAR, V::MODE_DEC, 0, "255", S::Acceptable},
        {V::VT_CHAR, V::MODE_DEC, 0, "-", S::Intermediate},
        {V::VT_CHAR, V::MODE_DEC, 0, "-0x", S::Intermediate},
        {V::VT_UINT24, V::MODE_DEC, 0, "16777216", S::Intermediate},
        {V::VT_ULONG, V::MODE_DEC, 0, "4294967295", S::Acceptable},
        {V::VT_LONG, V::MODE_DEC, 0, "99999999999", S::Intermediate},
        {V::VT_RAW, V::MODE_DEC, 4, "'abcde'", S::Intermediate},
        {V::VT_RAW, V::MODE_DEC, 4, "'abcd'", S::Acceptable},
        {V::VT_CHAR4, V::MODE_DEC, 0, "'cmapx'", S::Intermediate},
        {V::VT_CHAR4, V::MODE_DEC, 0, "cmap", S::Acceptable},
        {V::VT_LONGDATETIME, V::MODE_DEC, 0, "5", S::Acceptable},
        {V::VT_LONGDATETIME, V::MODE_DEC, 0, "2082844800", S::Acceptable},
        {V::VT_LONGDATETIME, V::MODE_DEC, 0, "2020-Feb-03 04:05:06", S::Acceptable},
        {V::VT_LONGDATETIME, V::MODE_DEC, 0, "2020-Feb-03", S::Intermediate},
        {V::VT_LONGDATETIME, V::MODE_DEC, 0, "2150-Jan-01 00:00:00", S::Intermediate},
        {V::VT_FLOAT, V::MODE_DEC, 0, "1e39", S::Intermediate},
        {V::VT_FLOAT, V::MODE_DEC, 0, "1.5", S::Acceptable},
        {V::VT_FLOAT, V::MODE_DEC, 0, "1e", S::Intermediate},
        {V::VT_FLOAT, V::MODE_DEC, 0, "-", S::Intermediate},
        {V::VT_FLOAT, V::MODE_DEC, 0, "1x", S::Invalid},
        {V::VT_FLOAT, V::MODE_DEC, 0, "nan", S::Intermediate},
        {V::VT_DOUBLE, V::MODE_DEC, 0, "1e39", S::Acceptable},
        {V::VT_DOUBLE, V::MODE_DEC, 0, "1e400", S::Intermediate},
        {V::VT_TEXT, V::MODE_DEC, 0, "anything", S::Acceptable},
    };
    for (const Case &c : cases) {
        V v(nullptr, c.type, c.mode, c.length);
        // Compares the contents of the two names; comparing the pointers would depend on where the
        // literals are stored.
        EXPECT_STREQ(stateName(validateText(v, QString::fromLatin1(c.text))), stateName(c.state))
            << "type " << c.type << " mode " << c.mode << " text [" << c.text << "]";
    }
}

// The value is first cut to the width of the type and then read as signed or unsigned: 0x18000 as
// a signed 16-bit value keeps 0x8000 and shows as -32768.
TEST_F(Validator, IntToTextShowsEachTypeInDecimal)
{
    struct Case { int type; int mode; int value; const char *text; };
    // A code shows as characters only if all its bytes are printable, so 0x0041 falls back to 65
    // because its high byte is zero. Dates are read as unsigned seconds from 1904, which puts -1
    // in the year 2040. The text "none" replaces only the one special value, even in hexadecimal
    // mode; with the maximum as that value, 0 still shows as "0".
    const Case cases[] = {
        {V::VT_CHAR, V::MODE_DEC, 0xFF, "-1"},
        {V::VT_CHAR1, V::MODE_DEC, 65, "'A'"},
        {V::VT_CHAR1, V::MODE_DEC, -1, "'\xFF'"},
        {V::VT_CHAR1, V::MODE_DEC, 0x1F, "31"},
        {V::VT_CHAR1, V::MODE_DEC, -123, "-123"}, // 0x85 is a control character
        {V::VT_BYTE, V::MODE_DEC, -1, "255"},
        {V::VT_SHORT, V::MODE_DEC, 0xFFFF, "-1"},
        {V::VT_FWORD, V::MODE_DEC, 0x18000, "-32768"},
        {V::VT_CHAR2, V::MODE_DEC, 0x4142, "'AB'"},
        {V::VT_CHAR2, V::MODE_DEC, 0x0041, "65"},
        {V::VT_F2DOT14, V::MODE_DEC, 16384, "1.000000"},
        {V::VT_F2DOT14, V::MODE_DEC, -16384, "-1.000000"},
        {V::VT_USHORT, V::MODE_DEC, -1, "65535"},
        {V::VT_UINT24, V::MODE_DEC, -1, "16777215"},
        {V::VT_LONG, V::MODE_DEC, -1, "-1"},
        {V::VT_CHAR4, V::MODE_DEC, 0x636d6170, "'cmap'"},
        {V::VT_CHAR4, V::MODE_DEC, 0x01020304, "16909060"},
        {V::VT_FIXED, V::MODE_DEC, 98304, "1.500"},
        {V::VT_LONGDATETIME, V::MODE_DEC, kDate2020, "2020-Feb-03 04:05:06"},
        {V::VT_LONGDATETIME, V::MODE_DEC, 0, "1904-Jan-01 00:00:00"},
        {V::VT_LONGDATETIME, V::MODE_DEC, 2082844799, "1969-Dec-31 23:59:59"},
        {V::VT_LONGDATETIME, V::MODE_DEC, -1, "2040-Feb-06 06:28:15"},
        {V::VT_ULONG, V::MODE_DEC, -1, "4294967295"},
        {V::VT_ULONG, V::MODE_PAIR, 196612, "3;4"},
        {V::VT_ULONG, V::MODE_PAIR, -1, "65535;65535"},
        {V::VT_USHORT, V::MODE_DEC | V::MODE_SPECIAL_ZERO, 0, "none"},
        {V::VT_USHORT, V::MODE_HEX | V::MODE_SPECIAL_ZERO, 0, "none"},
        {V::VT_LONG, V::MODE_DEC | V::MODE_SPECIAL_MINUS1, -1, "none"},
        {V::VT_LONG, V::MODE_DEC | V::MODE_SPECIAL_MAX, INT_MAX, "none"},
        {V::VT_LONG, V::MODE_DEC | V::MODE_SPECIAL_MAX, 0, "0"},
    };
    for (const Case &c : cases) {
        V v(nullptr, c.type, c.mode, 0);
        EXPECT_EQ(v.intToText(c.value), QString::fromLatin1(c.text)) << "type " << c.type << " value " << c.value;
    }
}

// The digits of 0x12345678 all differ, so the text reveals which bytes were kept. It must be the
// low ones, with two digits for each byte of the type.
TEST_F(Validator, HexDisplayIsZeroPaddedToTheTypeWidth)
{
    struct Case { int type; const char *text; };
    const Case cases[] = {
        {V::VT_CHAR, "0x78"}, {V::VT_CHAR1, "0x78"}, {V::VT_BYTE, "0x78"},
        {V::VT_SHORT, "0x5678"}, {V::VT_CHAR2, "0x5678"}, {V::VT_FWORD, "0x5678"}, {V::VT_F2DOT14, "0x5678"},
        {V::VT_USHORT, "0x5678"}, {V::VT_UFWORD, "0x5678"},
        {V::VT_UINT24, "0x345678"},
        {V::VT_LONG, "0x12345678"}, {V::VT_CHAR4, "0x12345678"}, {V::VT_FIXED, "0x12345678"},
        {V::VT_LONGDATETIME, "0x12345678"}, {V::VT_ULONG, "0x12345678"},
    };
    for (const Case &c : cases) {
        V v(nullptr, c.type, V::MODE_HEX, 0);
        EXPECT_EQ(v.intToText(0x12345678), QString::fromLatin1(c.text)) << "type " << c.type;
    }
    // A small value shows the padding, which the long one above cannot.
    EXPECT_EQ(V(nullptr, V::VT_CHAR, V::MODE_HEX, 0).intToText(5), QStringLiteral("0x05"));
    EXPECT_EQ(V(nullptr, V::VT_CHAR4, V::MODE_HEX, 0).intToText(0x4f532f32), QStringLiteral("0x4f532f32"));
    // Hexadecimal display wins over the pair form.
    EXPECT_EQ(V(nullptr, V::VT_ULONG, V::MODE_HEX | V::MODE_PAIR, 0).intToText(0x00030004),
              QStringLiteral("0x00030004"));
}

// An editor shows the text of a value and reads it back, so a value that nobody edited must
// survive the trip unchanged.
TEST_F(Validator, TextsRoundTripThroughTheStoredValue)
{
    struct Case { int type; int mode; int value; };
    // Signed values in hexadecimal depend on both directions: -1 in a byte is written as its bit
    // pattern and has to be read back as -1. The fixed-point rows use values that are exact in the
    // few decimals shown; a step of 1/65536 would be lost in three decimals.
    const Case cases[] = {
        {V::VT_CHAR, V::MODE_DEC, -128}, {V::VT_CHAR, V::MODE_HEX, -1},
        {V::VT_CHAR1, V::MODE_DEC, 'A'}, {V::VT_CHAR1, V::MODE_DEC, -23},
        {V::VT_SHORT, V::MODE_HEX, -2}, {V::VT_CHAR2, V::MODE_DEC, 0x4142},
        {V::VT_F2DOT14, V::MODE_DEC, -16384}, {V::VT_F2DOT14, V::MODE_DEC, 8192},
        {V::VT_UINT24, V::MODE_HEX, 0xABCDEF},
        {V::VT_LONG, V::MODE_DEC, INT_MIN}, {V::VT_LONG, V::MODE_HEX, INT_MIN},
        {V::VT_CHAR4, V::MODE_DEC, 0x4f532f32}, {V::VT_CHAR4, V::MODE_HEX, 0x4f532f32},
        {V::VT_FIXED, V::MODE_DEC, 98304}, {V::VT_FIXED, V::MODE_DEC, -65536},
        {V::VT_LONGDATETIME, V::MODE_DEC, 2082844800}, {V::VT_LONGDATETIME, V::MODE_DEC, kDate2020},
        {V::VT_LONGDATETIME, V::MODE_DEC, -2}, {V::VT_LONGDATETIME, V::MODE_HEX, kDate2020},
        {V::VT_ULONG, V::MODE_DEC, -1}, {V::VT_ULONG, V::MODE_PAIR, 0x00030004},
        {V::VT_USHORT, V::MODE_DEC | V::MODE_SPECIAL_ZERO, 0},
    };
    for (const Case &c : cases) {
        V v(nullptr, c.type, c.mode, 0);
        // The text comes from the validator itself, so the row depends on no particular spelling.
        const QString text = v.intToText(c.value);
        bool ok = false;
        EXPECT_EQ(v.textToInt(text, &ok), c.value) << "type " << c.type << " text " << text.toStdString();
        EXPECT_TRUE(ok) << "type " << c.type << " text " << text.toStdString();
        // The validator must also accept its own output, or an untouched field would count as
        // unfinished.
        EXPECT_EQ(validateText(v, text), QValidator::Acceptable) << "type " << c.type << " text " << text.toStdString();
    }
}

// For floating types the length selects the format instead of a size.
TEST_F(Validator, DoubleTextFollowsTheLength)
{
    struct Case { int type; unsigned length; double x; const char *text; };
    // A length of 2 gives two fixed decimals and 999 gives none, so 2.6 becomes "3". With 106
    // there are six significant digits and no trailing zeros. With 0 the type decides: ten
    // significant digits for a double, six for a float. An integer type rounds to a whole number.
    const Case cases[] = {
        {V::VT_DOUBLE, 999, 2.6, "3"},
        {V::VT_DOUBLE, 2, 2.6, "2.60"},
        {V::VT_DOUBLE, 106, 2.6, "2.6"},
        {V::VT_FLOAT, 106, 1234567.0, "1.23457e+06"},
        {V::VT_DOUBLE, 0, 1.0 / 3.0, "0.3333333333"},
        {V::VT_FLOAT, 0, 1.0 / 3.0, "0.333333"},
        {V::VT_LONG, 0, 2.6, "3"},
    };
    for (const Case &c : cases) {
        V v(nullptr, c.type, V::MODE_DEC, c.length);
        EXPECT_EQ(v.doubleToText(c.x), QString::fromLatin1(c.text)) << "type " << c.type << " length " << c.length;
    }
    // Whole numbers given to a floating type follow the same length rule.
    EXPECT_EQ(V(nullptr, V::VT_FLOAT, V::MODE_DEC, 2).intToText(3), QStringLiteral("3.00"));
    // A huge length must not ask for an absurd precision.
    EXPECT_EQ(V(nullptr, V::VT_DOUBLE, V::MODE_DEC, UINT_MAX).doubleToText(0.5), QStringLiteral("0.5"));
}

// The text on display can hold fewer digits than the stored value, so reading it back plainly
// would lose precision even when nothing was edited.
TEST_F(Validator, TextToDoubleKeepsAnUntouchedStoredValue)
{
    V v(nullptr, V::VT_FLOAT, V::MODE_DEC, 2);
    bool ok = false;
    EXPECT_DOUBLE_EQ(v.textToDouble(QStringLiteral("2.5"), &ok), 2.5);
    EXPECT_TRUE(ok);
    // With two decimals 2.6049 shows as "2.60". Getting that text back means no edit, so the full
    // stored value must return and not 2.6.
    EXPECT_DOUBLE_EQ(v.textToDoubleDefault(QStringLiteral("2.60"), 2.6049, &ok), 2.6049);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(v.textToDoubleDefault(QStringLiteral("2.7"), 2.6049, &ok), 2.7);
    // Unreadable text also returns the stored value, but with ok cleared, so the two cases differ
    // only in the flag.
    EXPECT_DOUBLE_EQ(v.textToDoubleDefault(QStringLiteral("x"), 2.6049, &ok), 2.6049);
    EXPECT_FALSE(ok);
    // An integer type has no floating value: the result is 0 even for text that looks fine.
    V notFloat(nullptr, V::VT_LONG, V::MODE_DEC, 0);
    EXPECT_EQ(notFloat.textToDouble(QStringLiteral("2.5"), &ok), 0.0);
    EXPECT_FALSE(ok);
}

// Showing bytes fills them up with blanks or cuts them to the length, while reading text back only
// removes the enclosing quotes.
TEST_F(Validator, BytesShowAsQuotedTextOfTheLength)
{
    V raw(nullptr, V::VT_RAW, V::MODE_DEC, 4);
    EXPECT_EQ(raw.rawToText("ab"), QStringLiteral("'ab  '"));
    EXPECT_EQ(raw.rawToText("abcdef"), QStringLiteral("'abcd'"));
    EXPECT_EQ(raw.rawToText(QByteArray()), QStringLiteral("'    '"));
    // The result has two bytes, not four, so a caller that needs the full length has to pad it.
    EXPECT_EQ(raw.textToRaw(QStringLiteral("'ab'")), QByteArray("ab"));
    // A quote inside the text is data and stays.
    EXPECT_EQ(raw.textToRaw(QStringLiteral("a'b")), QByteArray("a'b"));

    V tag(nullptr, V::VT_CHAR4, V::MODE_DEC, 0);
    EXPECT_EQ(tag.rawToText("cmap"), QStringLiteral("'cmap'"));
    V hexTag(nullptr, V::VT_CHAR4, V::MODE_HEX, 0);
    // The first byte becomes the highest: "OS/2" is 4f, 53, 2f, 32.
    EXPECT_EQ(hexTag.rawToText("OS/2"), QStringLiteral("0x4f532f32"));
    // The stored length of a code type does not count.
    V longTag(nullptr, V::VT_CHAR4, V::MODE_DEC, 10);
    // Checks and display use the effective length, while length() still reports the number that
    // was set.
    EXPECT_EQ(longTag.effectiveLength(), 4u);
    EXPECT_EQ(longTag.length(), 10u);
    EXPECT_TRUE(longTag.fitsLength("abcd"));
    EXPECT_FALSE(longTag.fitsLength("abcde"));
    // The cast selects the overload for C strings; a null string counts as one that fits.
    EXPECT_TRUE(longTag.fitsLength(static_cast<const char *>(nullptr)));
    EXPECT_FALSE(raw.fitsLength(QByteArray("abcde")));

    // Code bytes may hold NULs; they count as bytes, not as the end.
    V code(nullptr, V::VT_CHAR2, V::MODE_DEC, 0);
    // The explicit size is needed because the constructor would otherwise stop at the leading NUL.
    EXPECT_EQ(code.codeFromText(QByteArray("\0A", 2)), 0x0041);
    EXPECT_EQ(code.codeFromText(QByteArray()), 0);
    // The NUL in third place keeps its position and gives 0x61620063.
    EXPECT_EQ(tag.codeFromText(QByteArray("ab\0c", 4)), 0x61620063);
}

// Repair removes what cannot belong to the type and keeps the rest as typed; it does not convert
// the value to its canonical text.
TEST_F(Validator, FixupRepairsTheText)
{
    struct Case { int type; int mode; unsigned length; const char *text; const char *fixed; };
    // The minus goes for an unsigned type but stays for a signed one. Blanks inside a number are
    // dropped, so " 1 2;3 " becomes "12;3". Raw text gets its quotes and is cut to the length, but
    // is not padded. A date is rewritten only when it is complete, and a piece of "none" stays in
    // a mode that allows it.
    const Case cases[] = {
        {V::VT_USHORT, V::MODE_DEC, 0, "-0x1fz", "0x1f"},
        {V::VT_SHORT, V::MODE_DEC, 0, "-0x1fz", "-0x1f"},
        {V::VT_USHORT, V::MODE_DEC, 0, " 1 2;3 ", "12;3"},
        {V::VT_USHORT, V::MODE_DEC | V::MODE_SPECIAL_ZERO, 0, "no", "no"},
        {V::VT_FLOAT, V::MODE_DEC, 0, "-1.5e3 kg", "-1.5e3"},
        {V::VT_RAW, V::MODE_DEC, 4, "'abcde'", "'abcd'"},
        {V::VT_RAW, V::MODE_DEC, 4, "ab", "'ab'"},
        {V::VT_CHAR4, V::MODE_DEC, 0, "'cmapx'", "'cmap'"},
        {V::VT_LONGDATETIME, V::MODE_DEC, 0, "2020-feb-03 04:05:06", "2020-Feb-03 04:05:06"},
        {V::VT_LONGDATETIME, V::MODE_DEC, 0, "2020-Feb-03", "2020-Feb-03"},
        {V::VT_TEXT, V::MODE_DEC, 0, "free text", "free text"},
    };
    for (const Case &c : cases) {
        V v(nullptr, c.type, c.mode, c.length);
        // fixup edits the string in place, so every row needs its own.
        QString s = QString::fromLatin1(c.text);
        v.fixup(s);
        EXPECT_EQ(s, QString::fromLatin1(c.fixed)) << "type " << c.type << " text [" << c.text << "]";
    }
}

// Goes from text to value and back to text, so every spelling of a value ends up the same.
// Unreadable text becomes the text of zero.
TEST_F(Validator, NormalizeTextGivesTheCanonicalForm)
{
    struct Case { int type; int mode; unsigned length; const char *text; const char *normal; };
    // The code "abcd" consists of hexadecimal digits and is read as 0xabcd = 43981. Its two high
    // bytes are zero and not printable, so it comes back as a decimal number. For a date, zero is
    // the first second of 1904. Raw text is padded here, unlike in fixup, and free text keeps even
    // its outer blanks.
    const Case cases[] = {
        {V::VT_USHORT, V::MODE_DEC, 0, "0x1f", "31"},
        {V::VT_USHORT, V::MODE_HEX, 0, "31", "0x001f"},
        {V::VT_USHORT, V::MODE_DEC, 0, "zz", "0"},
        {V::VT_CHAR4, V::MODE_DEC, 0, "cmap", "'cmap'"},
        {V::VT_CHAR4, V::MODE_DEC, 0, "abcd", "43981"},
        {V::VT_FIXED, V::MODE_DEC, 0, "2", "2.000"},
        {V::VT_LONGDATETIME, V::MODE_DEC, 0, "garbage", "1904-Jan-01 00:00:00"},
        {V::VT_DOUBLE, V::MODE_DEC, 2, "x", "0.00"},
        {V::VT_DOUBLE, V::MODE_DEC, 2, "1.234", "1.23"},
        {V::VT_RAW, V::MODE_DEC, 4, "ab", "'ab  '"},
        {V::VT_TEXT, V::MODE_DEC, 0, " free ", " free "},
    };
    for (const Case &c : cases) {
        V v(nullptr, c.type, c.mode, c.length);
        EXPECT_EQ(v.normalizeText(QString::fromLatin1(c.text)), QString::fromLatin1(c.normal))
            << "type " << c.type << " text [" << c.text << "]";
    }
}

TEST_F(Validator, RangesAndSpecialValues)
{
    int lo = 0, hi = 0;
    V date(nullptr, V::VT_LONGDATETIME, V::MODE_DEC, 0);
    // Both bounds come back as int, even for a type whose values are unsigned.
    date.range(lo, hi);
    // Dates keep the whole field: fonts hold dates before 1970, 0 among them.
    EXPECT_EQ(lo, 0);
    // The upper bound is 4294967295 seen as an int. Comparing it as signed would leave an empty
    // range from 0 to -1.
    EXPECT_EQ(hi, -1);
    EXPECT_TRUE(date.isIntInRange(-1));
    EXPECT_TRUE(date.isIntInRange(0));
    EXPECT_TRUE(date.isIntInRange(2082844799));

    V ulong(nullptr, V::VT_ULONG, V::MODE_DEC, 0);
    EXPECT_TRUE(ulong.isIntInRange(-1));
    // INT_MIN has the bits of 2147483648, which is well inside the unsigned range.
    EXPECT_TRUE(ulong.isIntInRange(INT_MIN));
    V ushort(nullptr, V::VT_USHORT, V::MODE_DEC, 0);
    // Only the 32-bit types take a negative int as a bit pattern; for 16 bits -1 is not another
    // way to write 65535.
    EXPECT_FALSE(ushort.isIntInRange(-1));
    // The special value is allowed in addition to the range of the type.
    ushort.setMode(V::MODE_DEC | V::MODE_SPECIAL_MINUS1);
    EXPECT_TRUE(ushort.isIntInRange(-1));
    // Both ends of every 16-bit signed type, and one past each.
    for (int type : {V::VT_SHORT, V::VT_FWORD, V::VT_CHAR2, V::VT_F2DOT14}) {
        V v(nullptr, type, V::MODE_DEC, 0);
        EXPECT_TRUE(v.isIntInRange(-32768)) << type;
        EXPECT_TRUE(v.isIntInRange(32767)) << type;
        EXPECT_FALSE(v.isIntInRange(32768)) << type;
        EXPECT_FALSE(v.isIntInRange(-32769)) << type;
    }

    EXPECT_TRUE(V(nullptr, V::VT_DOUBLE, V::MODE_DEC, 0).isDoubleInRange(1e300));
    EXPECT_FALSE(V(nullptr, V::VT_FLOAT, V::MODE_DEC, 0).isDoubleInRange(1e300));
    // Infinity is refused even for a double, so a value in range is also finite.
    EXPECT_FALSE(V(nullptr, V::VT_DOUBLE, V::MODE_DEC, 0).isDoubleInRange(INFINITY));
    // The value 1.0 is small enough, but an integer type has no floating range at all.
    EXPECT_FALSE(V(nullptr, V::VT_LONG, V::MODE_DEC, 0).isDoubleInRange(1.0));
}

// Uses plain numbers in place of the named constants, so renumbering the types makes the test
// fail.
TEST_F(Validator, TypeTablesAndNames)
{
    // The index is the type number; -1 marks a type without a fixed size.
    const int sizes[] = {-1, -1, -1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 4, 4, 4, 4, 4, -1, -1, -1};
    for (int t = 0; t <= 20; ++t)
        EXPECT_EQ(valueTypeSize(t), sizes[t]) << t;
    struct Case { int width; bool isSigned; int type; };
    // The result is 0 where no type fits, as for a signed value of three bytes or a width of 8.
    const Case cases[] = {
        {1, true, 3}, {1, false, 5}, {2, true, 6}, {2, false, 10}, {3, true, 0}, {3, false, 12},
        {4, true, 13}, {4, false, 17}, {0, false, 0}, {8, true, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(valueTypeFor(c.width, c.isSigned), c.type) << c.width << " " << c.isSigned;

    // The length appears in the name only for the raw type; the code type names its own fixed
    // size.
    EXPECT_EQ(V::typeName(V::VT_RAW, 4), QStringLiteral("CHAR[4]"));
    EXPECT_EQ(V::typeName(V::VT_CHAR4, 0), QStringLiteral("CHAR(4)"));
    EXPECT_EQ(V::typeName(V::VT_LONGDATETIME, 0), QStringLiteral("LONGDATETIME"));
    EXPECT_EQ(V::typeName(V::VT_DOUBLE, 0), QStringLiteral("void"));
    // An unknown number gives an empty name.
    EXPECT_TRUE(V::typeName(42, 0).isEmpty());

    // The entries that are not zero belong to the character codes, whose default length is their
    // size in bytes: 1, 2 and 4.
    const unsigned defaults[] = {0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0};
    for (int t = 0; t <= 19; ++t) {
        EXPECT_EQ(V::defaultLength(t), defaults[t]) << t;
        // A length of 0 passed to the constructor means the default of the type.
        EXPECT_EQ(V(nullptr, t, V::MODE_DEC, 0).length(), defaults[t]) << t;
    }
    // A length given explicitly is stored even where it differs from the size of the type.
    EXPECT_EQ(V(nullptr, V::VT_CHAR4, V::MODE_DEC, 7).length(), 7u);
}

// The prefix sits between the sign and the digits, so both helpers have to step over the sign
// first.
TEST_F(Validator, HexPrefixHelpersKeepTheSign)
{
    EXPECT_EQ(V::stripHexPrefix(QStringLiteral("-0x1f")), QStringLiteral("-1f"));
    EXPECT_EQ(V::stripHexPrefix(QStringLiteral("+0x1f")), QStringLiteral("+1f"));
    // Only the lower-case prefix is recognised; other text comes back unchanged.
    EXPECT_EQ(V::stripHexPrefix(QStringLiteral("0X1f")), QStringLiteral("0X1f"));
    EXPECT_EQ(V::stripHexPrefix(QStringLiteral("1f")), QStringLiteral("1f"));
    EXPECT_EQ(V::addHexPrefix(QStringLiteral("-1f")), QStringLiteral("-0x1f"));
    EXPECT_EQ(V::addHexPrefix(QStringLiteral("1f")), QStringLiteral("0x1f"));
}

TEST_F(Validator, SettersRaiseChangedOnlyOnRealChange)
{
    V v(nullptr, V::VT_USHORT, V::MODE_DEC, 0);
    EXPECT_FALSE(v.isChanged());
    // Setting the values it already has must not raise the flag, or an editor would rebuild its
    // text for nothing.
    v.setType(V::VT_USHORT);
    v.setMode(V::MODE_DEC);
    v.setLength(0);
    EXPECT_FALSE(v.isChanged());
    v.setMode(V::MODE_HEX);
    EXPECT_TRUE(v.isChanged());
    // The flag is lowered after each step, so the next setter has to raise it by itself.
    v.setChanged(false);
    v.setLength(3);
    EXPECT_TRUE(v.isChanged());
    v.setChanged(false);
    v.setType(V::VT_LONG);
    EXPECT_TRUE(v.isChanged());
    v.setChanged(false);
    // Without an argument the call raises the flag.
    v.setChanged();
    EXPECT_TRUE(v.isChanged());

    // A QObject deletes its children when it goes out of scope, so the child below needs no
    // delete.
    QObject owner;
    V *child = new V(&owner, V::VT_CHAR4, V::MODE_HEX, 0);
    EXPECT_EQ(child->parent(), &owner);
    V copy(*child);
    // The copy lives on the stack and must not inherit the parent, which would try to delete it.
    EXPECT_EQ(copy.parent(), nullptr);
    EXPECT_EQ(copy.type(), V::VT_CHAR4);
    EXPECT_EQ(copy.mode(), int(V::MODE_HEX));
    EXPECT_EQ(copy.length(), 4u);
    EXPECT_FALSE(copy.isChanged());

    V other(nullptr, V::VT_RAW, V::MODE_DEC, 8);
    // Takes over type, mode and length together, and raises the flag because they differ from its
    // own.
    EXPECT_EQ(other.copySettings(copy), &other);
    EXPECT_EQ(other.type(), V::VT_CHAR4);
    EXPECT_EQ(other.mode(), int(V::MODE_HEX));
    EXPECT_EQ(other.length(), 4u);
    EXPECT_TRUE(other.isChanged());

    // The slots are reachable through the meta-object, as editors connect them.
    V viaMeta(nullptr, V::VT_USHORT, V::MODE_DEC, 0);
    // The call is looked up by name at run time and returns false if no such slot or argument type
    // is registered. Both objects live in one thread, so it runs at once and its effect can be
    // checked on the next line.
    EXPECT_TRUE(QMetaObject::invokeMethod(&viaMeta, "setMode", Q_ARG(int, V::MODE_HEX)));
    EXPECT_EQ(viaMeta.mode(), int(V::MODE_HEX));
    EXPECT_TRUE(QMetaObject::invokeMethod(&viaMeta, "setLength", Q_ARG(unsigned, 5u)));
    EXPECT_EQ(viaMeta.length(), 5u);
}

// Value 1 forces decimal, 2 forces hexadecimal and 0 gives each validator its own mode back. The
// stored modes are not touched, which is what makes the way back possible.
TEST_F(Validator, DisplayOverrideForcesTheBaseEverywhere)
{
    V hex(nullptr, V::VT_USHORT, V::MODE_HEX, 0);
    V dec(nullptr, V::VT_USHORT, V::MODE_DEC, 0);
    V pair(nullptr, V::VT_ULONG, V::MODE_PAIR, 0);
    V tag(nullptr, V::VT_CHAR4, V::MODE_DEC, 0);
    EXPECT_EQ(hex.intToText(31), QStringLiteral("0x001f"));
    EXPECT_FALSE(hex.isChanged());

    V::setDisplayOverride(1);
    EXPECT_TRUE(V::displayOverrideChanged);
    // Neither validator was touched; they report a change because the shared flag counts for all
    // of them.
    EXPECT_TRUE(hex.isChanged());
    EXPECT_TRUE(dec.isChanged());
    EXPECT_FALSE(hex.isHexMode());
    EXPECT_EQ(hex.intToText(31), QStringLiteral("31"));
    // Forced decimal also switches off the pair form, so 3 * 65536 + 4 shows as one number.
    EXPECT_EQ(pair.intToText(0x00030004), QStringLiteral("196612"));

    V::setDisplayOverride(2);
    EXPECT_TRUE(dec.isHexMode());
    EXPECT_FALSE(pair.isPairMode());
    EXPECT_EQ(dec.intToText(31), QStringLiteral("0x001f"));
    EXPECT_EQ(pair.intToText(0x00030004), QStringLiteral("0x00030004"));
    // Under forced hexadecimal an empty tag text is a number, not four blanks.
    EXPECT_EQ(tag.rawToText("OS/2"), QStringLiteral("0x4f532f32"));
    // Starts as true so that the failure has to be reported actively.
    bool ok = true;
    tag.textToInt(QString(), &ok);
    EXPECT_FALSE(ok);

    // Back to each validator's own mode; the texts must still be rebuilt.
    V::setDisplayOverride(0);
    EXPECT_EQ(hex.intToText(31), QStringLiteral("0x001f"));
    EXPECT_EQ(pair.intToText(0x00030004), QStringLiteral("3;4"));
    // Lowering the validator's own flag does not help while the shared one is up, so it still
    // reports a change.
    dec.setChanged(false);
    EXPECT_TRUE(dec.isChanged());
    // Even a validator built after the switch reports a change.
    V later(nullptr, V::VT_LONG, V::MODE_DEC, 0);
    EXPECT_TRUE(later.isChanged());
}

// Choosing the override already in force raises nothing. This holds only because the fixture has
// set it to 0 before the test.
TEST_F(Validator, DisplayOverrideUnchangedLeavesValidatorsClean)
{
    V::setDisplayOverride(0);
    EXPECT_FALSE(V::displayOverrideChanged);
    EXPECT_FALSE(V(nullptr, V::VT_LONG, V::MODE_DEC, 0).isChanged());
}
