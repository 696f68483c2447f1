/*
 * Tests ttInstructionDisassemble, which decodes one TrueType instruction per call, moves the
 * stream pointer past it and adds pushed values to a list. Hand-written byte strings go through
 * decode, which makes a single call and records all its results. Programs cut from a real font's
 * tables go through disassemble, which repeats the call up to the end of the code. Its result is
 * either turned back into bytes and compared with the original, or written in fontTools' notation
 * and compared with what fontTools prints. The tests on real programs are skipped when the font
 * cannot be read.
 */
#include "realfonts.h"
#include <gtest/gtest.h>

#include "sfntfile.h"
#include "ttinstr.h"

#include <bitset>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Decoded {
    std::string text;
    // Number of bytes by which the call moved the stream pointer.
    long length;
    std::vector<int32_t> values;
    SfntStatus status;
};

// A count above 0 stands for a list that already holds values; those entries read back as -1, the
// fill value, unless the call overwrites them. The capacity passed in must not exceed the 2048
// entries allocated here.
Decoded decode(const Bytes &bytes, int count = 0, int capacity = 2048)
{
    std::vector<int32_t> values(2048, -1);
    const uint8_t *p = bytes.data();
    // Starts at something other than SFNT_OK, so success is seen only if the call really writes
    // it.
    SfntStatus status = 1;
    Decoded d;
    d.text = ttInstructionDisassemble(&p, bytes.data() + bytes.size(), values.data(), &count, capacity, &status);
    d.length = p - bytes.data();
    d.values.assign(values.begin(), values.begin() + count);
    d.status = status;
    return d;
}

// Opcodes 0x00-0xAF in order; "?" marks an opcode without an instruction.
const char *const kPlainNames[0xB0] = {
    "SVTCA[0]", "SVTCA[1]", "SPVTCA[0]", "SPVTCA[1]", "SFVTCA[0]", "SFVTCA[1]", "SPVTL[0]", "SPVTL[1]",
    "SFVTL[0]", "SFVTL[1]", "SPVFS[]", "SFVFS[]", "GPV[]", "GFV[]", "SFVTPV[]", "ISECT[]",
    "SRP0[]", "SRP1[]", "SRP2[]", "SZP0[]", "SZP1[]", "SZP2[]", "SZPS[]", "SLOOP[]",
    "RTG[]", "RTHG[]", "SMD[]", "ELSE[]", "JMPR[]", "SCVTCI[]", "SSWCI[]", "SSW[]",
    "DUP[]", "POP[]", "CLEAR[]", "SWAP[]", "DEPTH[]", "CINDEX[]", "MINDEX[]", "ALIGNPTS[]",
    "?", "UTP[]", "LOOPCALL[]", "CALL[]", "FDEF[]", "ENDF[]", "MDAP[0]", "MDAP[1]",
    "IUP[0]", "IUP[1]", "SHP[0]", "SHP[1]", "SHC[0]", "SHC[1]", "SHZ[0]", "SHZ[1]",
    "SHPIX[]", "IP[]", "MSIRP[0]", "MSIRP[1]", "ALIGNRP[]", "RTDG[]", "MIAP[0]", "MIAP[1]",
    "NPUSHB[2]", "NPUSHW[2]", "WS[]", "RS[]", "WCVTP[]", "RCVT[]", "GC[0]", "GC[1]",
    "SCFS[]", "MD[0]", "MD[1]", "MPPEM[]", "MPS[]", "FLIPON[]", "FLIPOFF[]", "DEBUG[]",
    "LT[]", "LTEQ[]", "GT[]", "GTEQ[]", "EQ[]", "NEQ[]", "ODD[]", "EVEN[]",
    "IF[]", "EIF[]", "AND[]", "OR[]", "NOT[]", "DELTAP1[]", "SDB[]", "SDS[]",
    "ADD[]", "SUB[]", "DIV[]", "MUL[]", "ABS[]", "NEG[]", "FLOOR[]", "CEILING[]",
    "ROUND[00]", "ROUND[01]", "ROUND[10]", "ROUND[11]", "NROUND[00]", "NROUND[01]", "NROUND[10]", "NROUND[11]",
    "WCVTF[]", "DELTAP2[]", "DELTAP3[]", "DELTAC1[]", "DELTAC2[]", "DELTAC3[]", "SROUND[]", "S45ROUND[]",
    "JROT[]", "JROF[]", "ROFF[]", "?", "RUTG[]", "RDTG[]", "SANGW[]", "AA[]",
    "FLIPPT[]", "FLIPRGON[]", "FLIPRGOFF[]", "?", "?", "SCANCTRL[]", "SDPVTL[0]", "SDPVTL[1]",
    "GETINFO[]", "IDEF[]", "ROLL[]", "MAX[]", "MIN[]", "SCANTYPE[]", "INSTCTRL[]", "?",
    "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",
    "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",
};

TEST(TtInstructionDisassemble, EveryOpcodeHasItsMnemonicAndLength)
{
    int unknown = 0;
    for (int op = 0; op < 256; ++op) {
        SCOPED_TRACE(op);
        // A count byte of 2 and plenty of data after every opcode.
        Bytes bytes(40, 0);
        bytes[0] = static_cast<uint8_t>(op);
        bytes[1] = 2;
        std::string want;
        long length = 1;
        if (op < 0xB0) {
            want = kPlainNames[op];
            if (want == "?") {
                char buf[32];
                snprintf(buf, sizeof buf, "UNKOWN: 0x%X", op);
                want = buf;
                ++unknown;
            }
            // The opcode and count byte are followed by two items: 1 + 1 + 2 bytes for NPUSHB, and
            // 1 + 1 + 4 for NPUSHW.
            if (op == 0x40)
                length = 4;
            if (op == 0x41)
                length = 6;
        } else {
            const char *name = op < 0xB8 ? "PUSHB[" : op < 0xC0 ? "PUSHW[" : op < 0xE0 ? "MDRP[" : "MIRP[";
            // The bitset keeps only the low bits of the opcode, so 0xB9 gives "PUSHW[001]" and
            // 0xD3 gives "MDRP[10011]".
            want = std::string(name) + (op < 0xC0 ? std::bitset<3>(op).to_string() : std::bitset<5>(op).to_string()) + "]";
            // The low three bits hold the number of items less one: 0xBA pushes three words and
            // takes 1 + 3 * 2 = 7 bytes. The longest, 0xBF, takes 17 and still fits the buffer of
            // 40.
            if (op < 0xC0)
                length = 1 + ((op & 7) + 1) * (op < 0xB8 ? 1 : 2);
        }
        const Decoded d = decode(bytes);
        EXPECT_EQ(d.text, want);
        EXPECT_EQ(d.length, length);
        EXPECT_EQ(d.status, SFNT_OK);
        const bool push = op == 0x40 || op == 0x41 || (op >= 0xB0 && op < 0xC0);
        EXPECT_EQ(d.values.empty(), !push);
    }
    // These are 0x28, 0x7B, 0x83, 0x84, 0x8F and the 32 opcodes from 0x90 to 0xAF.
    EXPECT_EQ(unknown, 37);
}

TEST(TtInstructionDisassemble, PushesStoreTheirValues)
{
    struct Case {
        Bytes bytes;
        // Entries taken in the list before the call; new values are stored behind them.
        int count;
        int capacity;
        std::string text;
        long length;
        std::vector<int32_t> values; // the whole list after the call
    } cases[] = {
        {{0xB1, 0x05, 0x07}, 0, 2048, "PUSHB[001]", 3, {5, 7}},
        {{0x41, 0x02, 0x01, 0x00, 0xFF, 0xFE}, 0, 2048, "NPUSHW[2]", 6, {256, 65534}},
        {{0x40, 0x00}, 0, 2048, "NPUSHB[0]", 2, {}},
        {{0xB8, 0x80, 0x00, 0x99}, 0, 2048, "PUSHW[000]", 3, {32768}},
        // The list already full: nothing stored, the data still skipped.
        {{0x40, 0x03, 0x0A, 0x0B, 0x0C}, 2, 2, "NPUSHB[3]", 5, {-1, -1}},
        // Room for one more: only the first item is stored.
        {{0xB2, 0x01, 0x02, 0x03}, 1, 2, "PUSHB[010]", 4, {-1, 1}},
    };
    // Words are read high byte first and stored unsigned, so FF FE becomes 65534. The length
    // covers one instruction only: in the PUSHW case the trailing 0x99 stays unread.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Decoded d = decode(c.bytes, c.count, c.capacity);
        EXPECT_EQ(d.text, c.text);
        EXPECT_EQ(d.length, c.length);
        EXPECT_EQ(d.values, c.values);
        EXPECT_EQ(d.status, SFNT_OK);
    }
}

// The complete items before the break are still stored, half a word is consumed but dropped, and
// the pointer ends at the end of the stream. So 41 02 01 00 FF yields the single value 256, a
// length of 5 and SFNT_INVALID. Without a count byte the brackets stay empty.
TEST(TtInstructionDisassemble, TruncatedPushesStopAtTheEndOfTheStream)
{
    struct Case {
        Bytes bytes;
        std::string text;
        std::vector<int32_t> values;
    } cases[] = {
        {{0x40}, "NPUSHB[]", {}},
        {{0x41}, "NPUSHW[]", {}},
        {{0x40, 0x03, 0x01, 0x02}, "NPUSHB[3]", {1, 2}},
        {{0x41, 0x02, 0x01, 0x00, 0xFF}, "NPUSHW[2]", {256}},
        {{0x41, 0xFF}, "NPUSHW[255]", {}},
        {{0xB7, 0x01}, "PUSHB[111]", {1}},
        {{0xB0}, "PUSHB[000]", {}},
        {{0xB8, 0x12}, "PUSHW[000]", {}},
        {{0xB9, 0x12, 0x34, 0x56}, "PUSHW[001]", {0x1234}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Copied into a block of its own so that a read past the end is caught.
        const Decoded d = decode(Bytes(c.bytes));
        EXPECT_EQ(d.text, c.text);
        EXPECT_EQ(d.length, static_cast<long>(c.bytes.size()));
        EXPECT_EQ(d.values, c.values);
        EXPECT_EQ(d.status, SFNT_INVALID);
    }
    // At the end already: nothing read, nothing moved.
    const Bytes empty;
    const uint8_t *p = empty.data();
    int count = 0;
    // Starts at 0 here, the opposite of decode, because this call is expected to report an error.
    SfntStatus status = 0;
    EXPECT_STREQ(ttInstructionDisassemble(&p, p, nullptr, &count, 0, &status), "");
    EXPECT_EQ(status, SFNT_INVALID);
    EXPECT_EQ(p, empty.data());
}

// The programs of a real font, taken from the table bytes.
struct Program {
    // Is "fpgm", "prep" or "glyph " with the glyph number; the tests tell glyph programs by this
    // prefix and read the number from behind it.
    std::string name;
    Bytes code;
};

uint16_t be16(const uint8_t *p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
// The upper half is widened before the shift, since shifting a promoted signed int by 16 could
// overflow.
uint32_t be32(const uint8_t *p) { return uint32_t(be16(p)) << 16 | be16(p + 2); }

Bytes tableBytes(SfntFont *font, const char *tag)
{
    SfntTableEntry *e = nullptr;
    // Packs the four characters of the tag high byte first, so "fpgm" becomes 0x6670676D.
    const uint32_t t = be32(reinterpret_cast<const uint8_t *>(tag));
    if (!SfntFindTable(font, t, &e) || !e)
        return {};
    // A copy, so the bytes remain usable after programs has closed the font.
    return Bytes(e->data, e->data + e->length);
}

// Returns the font program, the control value program and the code of every glyphStep-th simple
// glyph that has a well-formed instruction field. The first two entries are present even when
// their tables are missing, and the tests rely on these positions. An empty list means that the
// font could not be read.
std::vector<Program> programs(const char *path, int glyphStep)
{
    std::vector<Program> out;
    SfntFont *font = nullptr;
    if (SfntRead(&font, path) != SFNT_OK)
        return out;
    out.push_back({"fpgm", tableBytes(font, "fpgm")});
    out.push_back({"prep", tableBytes(font, "prep")});
    const Bytes head = tableBytes(font, "head"), loca = tableBytes(font, "loca"), glyf = tableBytes(font, "glyf");
    // The 16-bit field at offset 50 of the head table selects the loca format: 1 means 32-bit
    // offsets, 0 means 16-bit ones that store half the offset.
    const bool longLoca = head.size() >= 52 && be16(&head[50]) == 1;
    // The loca table has one entry more than there are glyphs, so that the last glyph has an end
    // too.
    const size_t glyphs = loca.size() / (longLoca ? 4 : 2) - 1;
    for (size_t g = 0; g < glyphs; g += glyphStep) {
        const size_t at = longLoca ? be32(&loca[g * 4]) : size_t(be16(&loca[g * 2])) * 2;
        const size_t next = longLoca ? be32(&loca[g * 4 + 4]) : size_t(be16(&loca[g * 2 + 2])) * 2;
        // Equal offsets mark a glyph without an outline. Anything under 10 bytes cannot hold the
        // glyph header.
        if (next <= at || next > glyf.size() || next - at < 10)
            continue;
        const int16_t contours = static_cast<int16_t>(be16(&glyf[at]));
        // A negative count marks a composite glyph, whose data is laid out differently.
        if (contours <= 0)
            continue;
        // The instruction length follows the 10 header bytes and one 16-bit end point per contour.
        // For a glyph at 100 with two contours it is at 114, and the code starts at 116.
        const size_t lengthAt = at + 10 + 2 * size_t(contours);
        if (lengthAt + 2 > next)
            continue;
        const size_t length = be16(&glyf[lengthAt]);
        if (lengthAt + 2 + length > next)
            continue;
        out.push_back({"glyph " + std::to_string(g),
                       Bytes(glyf.begin() + lengthAt + 2, glyf.begin() + lengthAt + 2 + length)});
    }
    SfntClose(&font);
    return out;
}

// Builds the bytes back from the mnemonics and values alone.
Bytes reassemble(const std::vector<std::pair<std::string, std::vector<int32_t>>> &listing)
{
    std::map<std::string, uint8_t> opcodes;
    for (int op = 0; op < 256; ++op) {
        const uint8_t b = static_cast<uint8_t>(op);
        const uint8_t *p = &b;
        int count = 0;
        // Disassembling each opcode alone gives the table from mnemonic to byte. Pushes appear in
        // it only in their truncated form and are not looked up there; they are rebuilt from their
        // text below.
        opcodes[ttInstructionDisassemble(&p, &b + 1, nullptr, &count, 0)] = b;
    }
    Bytes out;
    for (const auto &[text, values] : listing) {
        if (text.rfind("NPUSH", 0) == 0) {
            out.push_back(text[5] == 'B' ? 0x40 : 0x41);
            // The count comes from the brackets and not from the number of values, so a value lost
            // in the listing shows up as a difference in the bytes.
            out.push_back(static_cast<uint8_t>(std::stoi(text.substr(7))));
        } else if (text.rfind("PUSH", 0) == 0) {
            // For "PUSHW[010]" the binary digits give 2 and the opcode is 0xB8 | 2 = 0xBA.
            out.push_back(static_cast<uint8_t>((text[4] == 'B' ? 0xB0 : 0xB8) | std::stoi(text.substr(6, 3), nullptr, 2)));
        } else {
            EXPECT_TRUE(opcodes.count(text)) << text;
            out.push_back(opcodes[text]);
        }
        const bool words = text[text.find('[') - 1] == 'W';
        for (int32_t v : values) {
            if (words)
                out.push_back(static_cast<uint8_t>(v >> 8));
            out.push_back(static_cast<uint8_t>(v));
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::vector<int32_t>>> disassemble(const Bytes &code)
{
    std::vector<std::pair<std::string, std::vector<int32_t>>> out;
    const uint8_t *p = code.data(), *end = code.data() + code.size();
    // No push has more than 255 items, so the list cannot fill up within one instruction.
    std::vector<int32_t> values(2048);
    while (p < end) {
        // Reset for each instruction, so that the values stored with a mnemonic are its own.
        int count = 0;
        SfntStatus status = 1;
        const char *text = ttInstructionDisassemble(&p, end, values.data(), &count, 2048, &status);
        EXPECT_EQ(status, SFNT_OK) << text;
        out.push_back({text, std::vector<int32_t>(values.begin(), values.begin() + count)});
    }
    // Shows that the last instruction ended exactly at the end of the code. Empty code passes
    // without entering the loop.
    EXPECT_EQ(p, end);
    return out;
}

TEST(TtInstructionDisassemble, RealFontProgramsReassembleByteForByte)
{
    const std::vector<Program> list = programs(kDejaVuSans, 37);
    if (list.empty())
        GTEST_SKIP() << kDejaVuSans << " is not installed";
    size_t glyphPrograms = 0;
    for (const Program &program : list) {
        SCOPED_TRACE(program.name);
        EXPECT_EQ(reassemble(disassemble(program.code)), program.code);
        // Counts only glyphs that have instructions, because an empty program reassembles
        // trivially.
        glyphPrograms += program.name.rfind("glyph", 0) == 0 && !program.code.empty();
    }
    EXPECT_FALSE(list[0].code.empty());
    EXPECT_FALSE(list[1].code.empty());
    EXPECT_GT(glyphPrograms, 20u);
}

// Our listing in fontTools' notation: pushes without their count, no
// spaces in brackets, words as signed values.
std::string tokens(const Bytes &code)
{
    std::string out;
    for (const auto &[text, values] : disassemble(code)) {
        const bool push = text.find("PUSH") != std::string::npos;
        out += push ? text.substr(0, text.find('[')) + "[]" : text;
        // The conversion to int16_t turns the word 65534 into -2, as fontTools prints it. Byte
        // values stay between 0 and 255.
        for (int32_t v : values)
            out += " " + std::to_string(text.find("PUSHW") != std::string::npos ? int16_t(v) : v);
        out += " ";
    }
    return out;
}

TEST(TtInstructionDisassemble, MatchesFontToolsOnRealPrograms)
{
    const std::vector<Program> list = programs(kDejaVuSans, 211);
    if (list.empty())
        GTEST_SKIP() << kDejaVuSans << " is not installed";
    // The glyph numbers are passed on in the order of the list, after the script's own fpgm and
    // prep, so output line i belongs to program i. The script drops the empty item that the final
    // comma leaves.
    std::string glyphIds;
    for (const Program &program : list)
        if (program.name.rfind("glyph ", 0) == 0)
            glyphIds += program.name.substr(6) + ",";
    // The script stands in single quotes for the shell and may therefore contain none itself.
    // Error output is merged in, so that the skip message below can show it.
    const std::string command = std::string("/usr/bin/python3 -c '"
        "import sys\n"
        "from fontTools.ttLib import TTFont\n"
        "f = TTFont(sys.argv[1])\n"
        "progs = [f[\"fpgm\"].program, f[\"prep\"].program]\n"
        "order = f.getGlyphOrder()\n"
        "progs += [f[\"glyf\"][order[int(g)]].program for g in sys.argv[2].split(\",\") if g]\n"
        "for p in progs:\n"
        "    out = []\n"
        "    for line in p.getAssembly():\n"
        "        out.append(line.split(\"/*\")[0].strip().replace(\" \", \"\"))\n"
        "    print(\" \".join(out) + \" \")\n"
        "' ") + kDejaVuSans + " " + glyphIds + " 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string output;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, pipe))
        output.append(buf, n);
    if (pclose(pipe) != 0)
        GTEST_SKIP() << "fontTools did not run: " << output.substr(0, 300);
    std::istringstream lines(output);
    std::string line;
    size_t i = 0, hinted = 0;
    for (; std::getline(lines, line) && i < list.size(); ++i) {
        SCOPED_TRACE(list[i].name);
        // Both sides end in a blank, and an empty program is nothing else; trimming reduces that
        // case to an empty string.
        const auto trim = [](std::string s) {
            s.erase(0, s.find_first_not_of(' '));
            s.erase(s.find_last_not_of(' ') + 1);
            return s;
        };
        EXPECT_EQ(trim(tokens(list[i].code)), trim(line));
        hinted += i >= 2 && !trim(line).empty();
    }
    EXPECT_GT(hinted, 3u);
    // Fails if fontTools printed fewer lines than there are programs, which would leave the rest
    // uncompared.
    EXPECT_EQ(i, list.size());
    EXPECT_GT(list.size(), 5u);
}

} // namespace
