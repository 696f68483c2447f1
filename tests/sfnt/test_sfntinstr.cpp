/*
 * Runs TrueType instruction streams through SfntMakeInstructionMnemonics and checks that the
 * result has one line of text per byte of code, opcodes and pushed data alike. Short streams with
 * known text cover the push forms, streams that end early, a second run on the same struct and
 * failing allocations. The last test takes programs from an installed font and compares the lines
 * with instructionStarts, which finds the opcodes without the functions under test.
 */
#include "realfonts.h"
#include <gtest/gtest.h>

#include "sfntfile.h"
#include "sfntinstr.h"
#include "zovalloc.h"

#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;
typedef std::vector<std::string> Lines;

// Copies the lines into strings before the mnemonics are freed, so callers own what they get. The
// length field is 16 bits, so a stream must stay within 65535 bytes. A std::string can't be built
// from a null pointer, hence "<null>".
Lines makeLines(Bytes bytes, SfntStatus *status = nullptr)
{
    InstructionCode ic = {static_cast<uint16_t>(bytes.size()), bytes.empty() ? nullptr : bytes.data(), nullptr};
    const SfntStatus s = SfntMakeInstructionMnemonics(&ic);
    if (status)
        *status = s;
    Lines out;
    if (ic.lines)
        for (int i = 0; i < ic.length; ++i)
            out.push_back(ic.lines[i] ? ic.lines[i] : "<null>");
    SfntFreeInstructionMnemonics(&ic);
    EXPECT_EQ(ic.lines, nullptr);
    return out;
}

TEST(SfntInstructionMnemonics, OneLinePerCodeByte)
{
    // Both bytes of a word show the value of the whole word: 0x01 0x02 gives 1 * 256 + 2 = 258.
    // Words are unsigned, so 0xFF 0xFE is 65534 and not -2.
    struct Case {
        Bytes bytes;
        Lines lines;
    } cases[] = {
        {{0x40, 0x02, 0x05, 0x06},
         {"instruction NPUSHB[2]", "push count parameter 2", "data byte 5", "data byte 6"}},
        {{0xB8, 0x01, 0x02}, {"instruction PUSHW[000]", "high byte of data word 258", "low byte of data word 258"}},
        {{0xB8, 0xFF, 0xFE, 0x2B}, {"instruction PUSHW[000]", "high byte of data word 65534",
                                     "low byte of data word 65534", "instruction CALL[]"}},
        {{0x00, 0x91, 0xCD, 0x40, 0x00, 0x6B},
         {"instruction SVTCA[0]", "instruction UNKOWN: 0x91", "instruction MDRP[01101]", "instruction NPUSHB[0]",
          "push count parameter 0", "instruction ROUND[11]"}},
        // Streams that end inside a push: lines up to the end, nothing read beyond.
        {{0x40}, {"instruction NPUSHB[]"}},
        {{0x41, 0x03}, {"instruction NPUSHW[3]", "push count parameter 3"}},
        {{0x41, 0x03, 0x01, 0x02, 0x03},
         {"instruction NPUSHW[3]", "push count parameter 3", "high byte of data word 258", "low byte of data word 258",
          "unidentified data byte"}},
        {{0xB2, 0x07}, {"instruction PUSHB[010]", "data byte 7"}},
        {{0x20, 0xB9, 0x00}, {"instruction DUP[]", "instruction PUSHW[001]", "unidentified data byte"}},
        {{}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines.empty() ? "" : c.lines[0]);
        SfntStatus status = 1;
        EXPECT_EQ(makeLines(c.bytes, &status), c.lines);
        EXPECT_EQ(status, SFNT_OK);
    }
}

TEST(SfntInstructionMnemonics, RemakingReplacesTheLines)
{
    // 0xB0 pushes one byte, so the first run takes 0x91 as data. With 0x20 in its place, which has
    // no data, the second run must take 0x91 as an opcode, so lines left from the first run would
    // be noticed.
    Bytes bytes = {0xB0, 0x91, 0x2B};
    InstructionCode ic = {3, bytes.data(), nullptr};
    ASSERT_EQ(SfntMakeInstructionMnemonics(&ic), SFNT_OK);
    bytes[0] = 0x20;
    ASSERT_EQ(SfntMakeInstructionMnemonics(&ic), SFNT_OK); // the sanitizer catches a leak of the first set
    ASSERT_TRUE(ic.lines);
    EXPECT_STREQ(ic.lines[0], "instruction DUP[]");
    EXPECT_STREQ(ic.lines[1], "instruction UNKOWN: 0x91");
    EXPECT_STREQ(ic.lines[2], "instruction CALL[]");
    SfntFreeInstructionMnemonics(&ic);
    SfntFreeInstructionMnemonics(&ic);
    EXPECT_EQ(ic.lines, nullptr);
}

TEST(SfntInstructionMnemonics, RunningOutOfMemoryFreesEveryLine)
{
    Bytes bytes = {0x40, 0x02, 0x05, 0x06, 0x2B};
    for (int failAfter : {0, 1, 3, 5}) {
        SCOPED_TRACE(failAfter);
        InstructionCode ic = {static_cast<uint16_t>(bytes.size()), bytes.data(), nullptr};
        zovSetAllocFailAfter(failAfter);
        const SfntStatus status = SfntMakeInstructionMnemonics(&ic);
        // Lifted before the checks, so that the limit covers this one call and does not reach the
        // next round or test.
        zovSetAllocFailAfter(-1);
        EXPECT_EQ(status, SFNT_NO_MEMORY);
        EXPECT_EQ(ic.lines, nullptr);
    }
}

uint16_t be16(const uint8_t *p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
// The cast comes before the shift: a uint16_t would be promoted to int, where 0x8000 << 16 does
// not fit.
uint32_t be32(const uint8_t *p) { return uint32_t(be16(p)) << 16 | be16(p + 2); }

// Where each instruction starts, by the opcode lengths of TrueType alone.
std::vector<size_t> instructionStarts(const Bytes &code)
{
    std::vector<size_t> starts;
    for (size_t i = 0; i < code.size();) {
        starts.push_back(i);
        const uint8_t op = code[i];
        // The count byte gives the size: 0x41 0x03 takes 2 + 3 * 2 = 8 bytes, and a missing count
        // is taken as 0. Below, the opcode itself holds the count: 0xB2 takes 1 + 3 bytes, 0xB9
        // takes 1 + 2 * 2. A cut push moves i past the end, which ends the loop.
        if (op == 0x40 || op == 0x41)
            i += 2 + (i + 1 < code.size() ? code[i + 1] : 0) * (op == 0x41 ? 2 : 1);
        else if (op >= 0xB0 && op <= 0xB7)
            i += 1 + (op - 0xB0 + 1);
        else if (op >= 0xB8 && op <= 0xBF)
            i += 1 + 2 * (op - 0xB8 + 1);
        else
            i += 1;
    }
    return starts;
}

TEST(SfntInstructionMnemonics, RealFontGlyphProgramsHaveALinePerByte)
{
    const char *path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    SfntFont *font = nullptr;
    if (SfntRead(&font, path) != SFNT_OK)
        GTEST_SKIP() << path << " is not installed";
    SfntTableEntry *head = nullptr, *loca = nullptr, *glyf = nullptr, *fpgm = nullptr;
    SfntFindTable(font, be32(reinterpret_cast<const uint8_t *>("head")), &head);
    SfntFindTable(font, be32(reinterpret_cast<const uint8_t *>("loca")), &loca);
    SfntFindTable(font, be32(reinterpret_cast<const uint8_t *>("glyf")), &glyf);
    SfntFindTable(font, be32(reinterpret_cast<const uint8_t *>("fpgm")), &fpgm);
    ASSERT_TRUE(head && loca && glyf && fpgm && head->length >= 54);
    std::vector<Bytes> programs = {Bytes(fpgm->data, fpgm->data + fpgm->length)};
    const bool longLoca = be16(head->data + 50) == 1;
    // loca has one entry more than there are glyphs, so reading entry g + 1 below stays inside the
    // table.
    const size_t glyphs = loca->length / (longLoca ? 4 : 2) - 1;
    for (size_t g = 0; g < glyphs; g += 53) {
        const uint8_t *l = loca->data;
        // Short entries store half the offset.
        const size_t at = longLoca ? be32(l + g * 4) : size_t(be16(l + g * 2)) * 2;
        const size_t next = longLoca ? be32(l + g * 4 + 4) : size_t(be16(l + g * 2 + 2)) * 2;
        // Skips glyphs with no data beyond the 10-byte header, and composite ones, whose contour
        // count is negative. The range checks come first because the count is read from glyf.
        if (next <= at + 10 || next > glyf->length || static_cast<int16_t>(be16(glyf->data + at)) <= 0)
            continue;
        // The header is followed by one 16-bit end point per contour and then the program length:
        // with 2 contours it is at + 14.
        const size_t lengthAt = at + 10 + 2 * size_t(be16(glyf->data + at));
        if (lengthAt + 2 > next || lengthAt + 2 + be16(glyf->data + lengthAt) > next)
            continue;
        const uint8_t *code = glyf->data + lengthAt + 2;
        programs.emplace_back(code, code + be16(glyf->data + lengthAt));
    }
    SfntClose(&font);
    size_t instructions = 0;
    for (size_t n = 0; n < programs.size(); ++n) {
        SCOPED_TRACE(n);
        const Bytes &code = programs[n];
        const Lines lines = makeLines(code);
        ASSERT_EQ(lines.size(), code.size());
        const std::vector<size_t> starts = instructionStarts(code);
        size_t s = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            // The starts ascend, so one cursor is enough to tell opcodes from data.
            const bool start = s < starts.size() && starts[s] == i;
            EXPECT_EQ(lines[i].rfind("instruction ", 0) == 0, start) << i << ": " << lines[i];
            EXPECT_EQ(lines[i].find("unidentified"), std::string::npos) << i;
            if (start) {
                ++s;
                ++instructions;
            } else if (lines[i].rfind("data byte ", 0) == 0) {
                EXPECT_EQ(lines[i], "data byte " + std::to_string(code[i]));
            } else if (lines[i].rfind("high byte of data word ", 0) == 0) {
                ASSERT_LT(i + 1, code.size());
                EXPECT_EQ(lines[i], "high byte of data word " + std::to_string(be16(&code[i])));
                EXPECT_EQ(lines[i + 1], "low byte of data word " + std::to_string(be16(&code[i])));
            }
        }
        EXPECT_EQ(s, starts.size());
    }
    // Without these floors the test would pass even if nearly every glyph had been skipped.
    EXPECT_GT(programs.size(), 20u);
    EXPECT_GT(instructions, 500u);
}

} // namespace
