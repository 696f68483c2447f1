/*
 * Runs the UTF-8, UTF-16 and UTF-32 conversions over tables of short inputs and checks the result
 * code, the units written and the input consumed. The converters take the source and target
 * pointers by address and advance them, so the tests read the last two from where the pointers
 * stopped. Two functions that judge UTF-8 bytes are tried on edge sequences. The final test has
 * Python generate byte sequences with verdicts, holds the strict conversions to them and converts
 * accepted input back.
 */
#include "pythonrun.h"
#include "utfconvert.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytes(std::initializer_list<int> list)
{
    std::vector<uint8_t> out;
    for (int b : list)
        out.push_back(uint8_t(b));
    return out;
}

// Result and consumed are separate expectations because they vary independently: 0x110000 is
// reported as illegal yet is consumed and written as EF BF BD, while a strict 0xD800 is illegal
// and left unread.
struct Utf32To8Case {
    const char *what;
    uint32_t code;
    int flags;
    int room;
    int result;
    std::vector<uint8_t> written;
    int consumed;
};

TEST(UtfConvert, Utf32ToUtf8Cases)
{
    // 0x20AC is 0010 000010 101100 in bits, which gives E2 82 AC; with room for two bytes nothing
    // is written, not a partial sequence. 0x7FF fills a room of 2 exactly, so the limit is one
    // past the last usable byte.
    const Utf32To8Case cases[] = {
        {"euro", 0x20AC, UtfStrict, 8, UtfConversionOk, bytes({0xE2, 0x82, 0xAC}), 1},
        {"first supplementary", 0x10000, UtfStrict, 8, UtfConversionOk, bytes({0xF0, 0x90, 0x80, 0x80}), 1},
        {"past U+10FFFF", 0x110000, UtfStrict, 8, UtfSourceIllegal, bytes({0xEF, 0xBF, 0xBD}), 1},
        {"past U+10FFFF, lenient", 0x110000, UtfLenient, 8, UtfSourceIllegal, bytes({0xEF, 0xBF, 0xBD}), 1},
        {"surrogate, strict", 0xD800, UtfStrict, 8, UtfSourceIllegal, {}, 0},
        {"surrogate, lenient: three bytes", 0xD800, UtfLenient, 8, UtfConversionOk, bytes({0xED, 0xA0, 0x80}), 1},
        {"two bytes of room for three", 0x20AC, UtfStrict, 2, UtfTargetExhausted, {}, 0},
        {"ASCII", 0x41, UtfStrict, 1, UtfConversionOk, bytes({0x41}), 1},
        {"two bytes", 0x7FF, UtfStrict, 2, UtfConversionOk, bytes({0xDF, 0xBF}), 1},
    };
    for (const Utf32To8Case &c : cases) {
        SCOPED_TRACE(c.what);
        uint8_t out[8] = {};
        const uint32_t *source = &c.code;
        uint8_t *target = out;
        EXPECT_EQ(Utf32ToUtf8(&source, &c.code + 1, &target, out + c.room, c.flags), c.result);
        EXPECT_EQ(std::vector<uint8_t>(out, target), c.written);
        EXPECT_EQ(source - &c.code, c.consumed);
    }
}

struct Utf8To32Case {
    const char *what;
    std::vector<uint8_t> input;
    int flags;
    int result;
    std::vector<uint32_t> written;
    int consumed;
};

TEST(UtfConvert, Utf8ToUtf32Cases)
{
    // Conversion stops in front of the sequence it cannot take and keeps what came before: 41 E2
    // 82 gives 0x41 with one byte consumed. An encoded surrogate is refused even when lenient,
    // although the lenient way from UTF-32 writes those same bytes.
    const Utf8To32Case cases[] = {
        {"overlong C0 80", bytes({0xC0, 0x80}), UtfStrict, UtfSourceIllegal, {}, 0},
        {"cut sequence", bytes({0xE2, 0x82}), UtfStrict, UtfSourceExhausted, {}, 0},
        {"cut after a whole one", bytes({0x41, 0xE2, 0x82}), UtfLenient, UtfSourceExhausted, {0x41}, 1},
        {"encoded surrogate", bytes({0xED, 0xA0, 0x80}), UtfLenient, UtfSourceIllegal, {}, 0},
        {"last code point", bytes({0xF4, 0x8F, 0xBF, 0xBF}), UtfStrict, UtfConversionOk, {0x10FFFF}, 4},
        {"five-byte form", bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), UtfStrict, UtfSourceIllegal, {}, 0},
        {"stray trail byte", bytes({0x41, 0x80}), UtfStrict, UtfSourceIllegal, {0x41}, 1},
    };
    for (const Utf8To32Case &c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t out[8] = {};
        const uint8_t *source = c.input.data();
        uint32_t *target = out;
        EXPECT_EQ(Utf8ToUtf32(&source, c.input.data() + c.input.size(), &target, out + 8, c.flags), c.result);
        EXPECT_EQ(std::vector<uint32_t>(out, target), c.written);
        EXPECT_EQ(source - c.input.data(), c.consumed);
    }
}

struct Utf16Case {
    const char *what;
    std::vector<uint16_t> input;
    int flags;
    int room;
    int result;
    std::vector<uint32_t> written;
    int consumed;
};

TEST(UtfConvert, Utf16ToUtf32Cases)
{
    // The pair is 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. A high surrogate at the end is
    // exhausted even when lenient, since its other half may still follow; before a unit that is
    // not a low surrogate, lenient passes it through.
    const Utf16Case cases[] = {
        {"pair", {0xD83D, 0xDE00}, UtfStrict, 4, UtfConversionOk, {0x1F600}, 2},
        {"lone low, lenient", {0xDE00}, UtfLenient, 4, UtfConversionOk, {0xDE00}, 1},
        {"lone low, strict", {0xDE00}, UtfStrict, 4, UtfSourceIllegal, {}, 0},
        {"high at the end", {0x41, 0xD83D}, UtfLenient, 4, UtfSourceExhausted, {0x41}, 1},
        {"high before a non-low, lenient", {0xD83D, 0x41}, UtfLenient, 4, UtfConversionOk, {0xD83D, 0x41}, 2},
        {"high before a non-low, strict", {0xD83D, 0x41}, UtfStrict, 4, UtfSourceIllegal, {}, 0},
        {"no room", {0x41, 0x42}, UtfStrict, 1, UtfTargetExhausted, {0x41}, 1},
    };
    for (const Utf16Case &c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t out[4] = {};
        const uint16_t *source = c.input.data();
        uint32_t *target = out;
        EXPECT_EQ(Utf16ToUtf32(&source, c.input.data() + c.input.size(), &target, out + c.room, c.flags), c.result);
        EXPECT_EQ(std::vector<uint32_t>(out, target), c.written);
        EXPECT_EQ(source - c.input.data(), c.consumed);
    }
}

// The same illegal result can mean two different stops. A strict 0x110000 is skipped and the 0x41
// after it is still converted, so both codes are consumed; a strict 0xDC00 ends the conversion
// with the surrogate unread.
TEST(UtfConvert, Utf32ToUtf16SkipsPastTheRangeAndNeedsRoomForAPair)
{
    struct Case {
        const char *what;
        std::vector<uint32_t> input;
        int flags;
        int room;
        int result;
        std::vector<uint16_t> written;
        int consumed;
    };
    // Lenient writes U+FFFD for a surrogate here, where the UTF-8 direction encodes it. 0x1F600
    // less 0x10000 is 0xF600: the upper ten bits 0x3D make D83D, the lower ten 0x200 make DE00.
    // With one unit of room neither half is written.
    const Case cases[] = {
        {"past U+10FFFF skipped, strict", {0x110000, 0x41}, UtfStrict, 4, UtfSourceIllegal, {0x41}, 2},
        {"past U+10FFFF, lenient", {0x110000}, UtfLenient, 4, UtfConversionOk, {0xFFFD}, 1},
        {"surrogate, lenient", {0xDC00}, UtfLenient, 4, UtfConversionOk, {0xFFFD}, 1},
        {"surrogate, strict", {0x41, 0xDC00}, UtfStrict, 4, UtfSourceIllegal, {0x41}, 1},
        {"one unit for a pair", {0x1F600}, UtfStrict, 1, UtfTargetExhausted, {}, 0},
        {"pair", {0x1F600}, UtfStrict, 2, UtfConversionOk, {0xD83D, 0xDE00}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        uint16_t out[4] = {};
        const uint32_t *source = c.input.data();
        uint16_t *target = out;
        EXPECT_EQ(Utf32ToUtf16(&source, c.input.data() + c.input.size(), &target, out + c.room, c.flags), c.result);
        EXPECT_EQ(std::vector<uint16_t>(out, target), c.written);
        EXPECT_EQ(source - c.input.data(), c.consumed);
    }
}

TEST(UtfConvert, LegalSequences)
{
    struct Case {
        std::vector<uint8_t> input;
        bool legal;
    };
    // Rows sit on both sides of a limit: F4 8F BF BF is U+10FFFF and F4 90 would pass it; E0 A0 80
    // is U+0800 and E0 9F BF would be an overlong U+07FF.
    const Case cases[] = {
        {bytes({0xED, 0xA0, 0x80}), false},       {bytes({0xF4, 0x90, 0x80, 0x80}), false},
        {bytes({0xF4, 0x8F, 0xBF, 0xBF}), true},  {bytes({0xE0, 0x9F, 0xBF}), false},
        {bytes({0xE0, 0xA0, 0x80}), true},        {bytes({0xF0, 0x8F, 0xBF, 0xBF}), false},
        {bytes({0xC1, 0xBF}), false},             {bytes({0xC2, 0x80}), true},
        {bytes({0xF5, 0x80, 0x80, 0x80}), false}, {bytes({0x80}), false},
        // A lead byte that names another length is not one sequence.
        {bytes({0xC2, 0x80, 0x80}), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsLegalUtf8(c.input.data(), int(c.input.size())), c.legal) << int(c.input[0]);
        // Adds one for each threshold the lead byte reaches, giving the length it names: C2 gives
        // 2, E0 gives 3, F5 gives 4. Where that is not the input size the two functions may
        // differ, as on C2 80 80.
        if (c.input.size() == 1u + (c.input[0] >= 0xC0) + (c.input[0] >= 0xE0) + (c.input[0] >= 0xF0))
            EXPECT_EQ(IsLegalUtf8Sequence(c.input.data(), c.input.data() + c.input.size()), c.legal) << int(c.input[0]);
    }
    // The sequence function takes the length from the lead byte.
    const uint8_t longer[] = {0xC2, 0x80, 0x80};
    EXPECT_TRUE(IsLegalUtf8Sequence(longer, longer + 3));
    const uint8_t cut[] = {0xE2, 0x82};
    EXPECT_FALSE(IsLegalUtf8Sequence(cut, cut + 2));
    EXPECT_FALSE(IsLegalUtf8(cut, 0));
    // The array has two bytes, so a length of 5 must be refused from the number alone.
    EXPECT_FALSE(IsLegalUtf8(cut, 5));
}

// Python's strict UTF-8 decoder over every lead byte followed by trail bytes
// at the edges of the ranges the rules name: what it accepts as one whole
// input the strict conversions accept, and give back byte for byte.
TEST(UtfConvert, StrictConversionsAcceptWhatPythonAccepts)
{
    // Prints one line per sequence, its bytes in hex and then 1 or 0. An accepted input may hold
    // several characters, such as 41 7F, so the verdict is on the whole input.
    const std::string verdicts = runPython(R"(
edges = [0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0]
out = []
for lead in range(256):
    seqs = [bytes([lead])]
    seqs += [bytes([lead, a]) for a in edges]
    seqs += [bytes([lead, a, b]) for a in edges for b in (0x80, 0xBF, 0xC0)]
    seqs += [bytes([lead, a, 0x80, c]) for a in edges for c in (0x7F, 0x80, 0xBF)]
    for s in seqs:
        try:
            s.decode("utf-8", "strict")
            ok = 1
        except UnicodeDecodeError:
            ok = 0
        out.append(s.hex() + " " + str(ok))
print("\n".join(out))
)");
    std::istringstream lines(verdicts);
    std::string hex;
    int ok = 0, checked = 0, accepted = 0;
    while (lines >> hex >> ok) {
        std::vector<uint8_t> input;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            input.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
        const uint8_t *end = input.data() + input.size();
        uint32_t utf32[8] = {};
        const uint8_t *source = input.data();
        uint32_t *target32 = utf32;
        const int to32 = Utf8ToUtf32(&source, end, &target32, utf32 + 8, UtfStrict);
        uint16_t utf16[8] = {};
        source = input.data();
        uint16_t *target16 = utf16;
        const int to16 = Utf8ToUtf16(&source, end, &target16, utf16 + 8, UtfStrict);
        // A cut sequence and an illegal one are different results here but both are errors to
        // Python, so the comparison is just with UtfConversionOk. A mismatch ends the test, as the
        // way back needs a complete output.
        ASSERT_EQ(to32 == UtfConversionOk, ok == 1) << hex;
        ASSERT_EQ(to16 == UtfConversionOk, ok == 1) << hex;
        ++checked;
        if (!ok)
            continue;
        ++accepted;
        uint8_t back[32] = {};
        const uint32_t *from32 = utf32;
        uint8_t *out = back;
        ASSERT_EQ(Utf32ToUtf8(&from32, target32, &out, back + 32, UtfStrict), UtfConversionOk);
        ASSERT_EQ(std::vector<uint8_t>(back, out), input) << hex;
        const uint16_t *from16 = utf16;
        out = back;
        ASSERT_EQ(Utf16ToUtf8(&from16, target16, &out, back + 32, UtfStrict), UtfConversionOk);
        ASSERT_EQ(std::vector<uint8_t>(back, out), input) << hex;
    }
    // 64 sequences for each of 256 leads make 16384; without this check a Python run that printed
    // nothing would skip the loop unnoticed.
    EXPECT_EQ(checked, 256 * (1 + 9 + 27 + 27));
    // ASCII leads give 384 accepted inputs (the lead alone, with 00 and with 7F), so passing 800
    // needs multi-byte sequences too.
    EXPECT_GT(accepted, 800);
}

} // namespace
