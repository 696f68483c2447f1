// The CFF reader over small fonts built here: what each charstring operator
// reports, the glyph info and top dictionary, and damaged fonts and
// charstrings, each giving its status without a read outside the bytes.
#include "cffcharstrings.h"
#include "cffreaderprobe.h"
#include "sfntcause.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace cfftest;

// The first glyph drawn after ".notdef", as text, with its status.
std::string draw(const FontSpec &spec, int *rc, bool flex = true, bool seac = false, unsigned tag = 1)
{
    FontSpec s = spec;
    const Built b = buildFont(s);
    CffProbe probe(b.bytes);
    // A font that fails at begin is reported as 1000 plus its status, so a test that expects a
    // glyph status such as cffErrBadSubr cannot pass by mistake on a begin failure with the same
    // number. The text is then empty.
    if (probe.status != 0) {
        *rc = 1000 + probe.status;
        return {};
    }
    return probe.glyph(tag, rc, flex, seac);
}

// The charstring under test becomes glyph 1, behind a bare .notdef at glyph 0, which matches the
// default tag of draw().
FontSpec oneGlyph(const std::string &cs)
{
    FontSpec s;
    s.glyphs = {"endchar", cs};
    return s;
}

} // namespace

// The expected text has one letter per callback: W width, M move, L line, C curve, F flex with its
// depth first, S stem with flags and two edges, O other operator, E end. Coordinates are absolute
// while the operands are relative, so 10 20 rmoveto followed by 100 0 rlineto gives L 110 20. A
// width operand is added to the nominal width, 100 here: 50 gives 150 and -20 gives 80. Without
// one, the default 500 is reported.
TEST(CffReader, CharstringOperatorsReportAbsolutePointsInOrder)
{
    struct Case {
        const char *what;
        std::string charstring;
        std::string expected;
    };
    // In the stem rows flag 1 marks a vertical stem, 2 a counter stem and 8 the first of a new set
    // of hints. The operands are deltas: 10 20 40 40 gives edges 10 to 30, then 70 to 110. Mask
    // bits run from the high end, so e0 picks all three stems and 40 picks the second. Operands
    // left before the first hintmask, 50 10, count as a vertical stem.
    const std::vector<Case> cases = {
        {"move and three lines, default width", "10 20 rmoveto 100 0 rlineto 0 100 rlineto -100 0 rlineto endchar",
         "W 500 M 10 20 L 110 20 L 110 120 L 10 120 E"},
        {"width over the nominal width", "50 10 20 rmoveto endchar", "W 150 M 10 20 E"},
        {"width before hmoveto", "-20 5 hmoveto endchar", "W 80 M 5 0 E"},
        {"width alone", "7 endchar", "W 107 E"},
        {"alternating lines", "0 0 rmoveto 10 20 30 hlineto 5 6 vlineto endchar",
         "W 500 M 0 0 L 10 0 L 10 20 L 40 20 L 40 25 L 46 25 E"},
        {"curves", "0 0 rmoveto 1 2 3 4 5 6 rrcurveto 5 1 2 3 4 hhcurveto 5 1 2 3 4 vvcurveto endchar",
         "W 500 M 0 0 C 1 2 4 6 9 12 C 10 17 12 20 16 20 C 21 21 23 24 23 28 E"},
        {"hvcurveto with a last coordinate", "0 0 rmoveto 10 20 30 40 50 60 70 80 9 hvcurveto endchar",
         "W 500 M 0 0 C 10 0 30 30 30 70 C 30 120 90 190 170 199 E"},
        {"vhcurveto", "0 0 rmoveto 10 20 30 40 vhcurveto endchar", "W 500 M 0 0 C 0 10 20 40 60 40 E"},
        {"rcurveline and rlinecurve", "0 0 rmoveto 1 1 1 1 1 1 5 0 rcurveline 0 5 1 1 1 1 1 1 rlinecurve endchar",
         "W 500 M 0 0 C 1 1 2 2 3 3 L 8 3 L 8 8 C 9 9 10 10 11 11 E"},
        {"fixed-point operand", "0 0 rmoveto 1.5 -2.25 rlineto endchar", "W 500 M 0 0 L 1.5 -2.25 E"},
        {"flex", "0 0 rmoveto 1 2 3 4 5 6 7 8 9 10 11 12 50 flex endchar",
         "W 500 M 0 0 F 50 1 2 4 6 9 12 16 20 25 30 36 42 E"},
        {"hflex", "0 0 rmoveto 1 2 3 4 5 6 7 hflex endchar", "W 500 M 0 0 F 50 1 0 3 3 7 3 12 3 18 0 25 0 E"},
        {"hflex1", "0 0 rmoveto 1 2 3 4 5 6 7 8 9 hflex1 endchar", "W 500 M 0 0 F 50 1 2 4 6 9 6 15 6 22 14 31 0 E"},
        {"flex1 mostly horizontal", "0 0 rmoveto 10 1 10 1 10 1 10 1 10 1 10 flex1 endchar",
         "W 500 M 0 0 F 50 10 1 20 2 30 3 40 4 50 5 60 0 E"},
        {"stems before the first move", "10 20 hstem 30 40 vstem 0 0 rmoveto endchar",
         "W 500 S 0 10 30 S 1 30 70 M 0 0 E"},
        {"hint masks choose stems, later ones flagged new",
         "10 20 40 40 hstemhm 50 10 hintmask:e0 0 0 rmoveto 100 0 rlineto hintmask:40 0 100 rlineto endchar",
         "W 500 S 0 10 30 S 0 70 110 S 1 50 60 M 0 0 L 100 0 S 8 70 110 L 100 100 E"},
        {"counter mask stems", "10 20 hstem 30 40 vstem cntrmask:c0 0 0 rmoveto endchar",
         "W 500 S 2 10 30 S 3 30 70 S 0 10 30 S 1 30 70 M 0 0 E"},
        {"local and global subroutines", "0 0 rmoveto -107 callsubr -107 callgsubr endchar",
         "W 500 M 0 0 L 100 0 L 100 50 E"},
        {"endchar inside a subroutine", "0 0 rmoveto -106 callsubr", "W 500 M 0 0 L 1 1 E"},
        {"arithmetic on the stack", "0 0 rmoveto 3 4 mul 2 sub 6 rlineto 5 6 2 1 roll rlineto endchar",
         "W 500 M 0 0 L 10 6 L 16 11 E"},
        {"storage and ifelse", "0 0 rmoveto 7 0 put 0 get 1 2 3 4 ifelse rlineto endchar", "W 500 M 0 0 L 7 1 E"},
        {"dotsection as a general operator", "0 0 rmoveto dotsection endchar", "W 500 M 0 0 O 3072 E"},
    };
    // The rows share one set of subroutines. With so few of them the bias is 107, so operand -107
    // calls number 0 and -106 calls number 1, the one that ends the glyph itself without a return.
    for (const Case &c : cases) {
        FontSpec s = oneGlyph(c.charstring);
        s.subrs = {"100 0 rlineto return", "1 1 rlineto endchar"};
        s.gsubrs = {"0 50 rlineto return"};
        int rc = -1;
        EXPECT_EQ(draw(s, &rc), c.expected) << c.what;
        EXPECT_EQ(rc, 0) << c.what;
    }
}

TEST(CffReader, FlexWithoutItsCallbackIsTwoCurves)
{
    // The final false switches the flex callback off. The twelve deltas then arrive as two
    // ordinary curves with the same points, and the flex depth 50 is dropped.
    int rc = -1;
    EXPECT_EQ(draw(oneGlyph("0 0 rmoveto 1 2 3 4 5 6 7 8 9 10 11 12 50 flex endchar"), &rc, false),
              "W 500 M 0 0 C 1 2 4 6 9 12 C 16 20 25 30 36 42 E");
    EXPECT_EQ(rc, 0);
}

// Glyph 3 is "Aacute" from "A" (code 65) and "acute" (code 194).
TEST(CffReader, SeacDrawsItsComponentsUnlessTheCallbackTakesIt)
{
    FontSpec s;
    // Glyph 1 carries its own width operand, 20, which would give 120. The composite is still
    // expected to report its own default 500, and one W and one E in all, so the width and end of
    // a component must not leak through.
    s.glyphs = {"endchar", "20 0 0 rmoveto 10 0 rlineto endchar", "5 5 rmoveto 0 3 rlineto endchar",
                "300 400 65 194 endchar", "0 0 66 194 endchar"};
    // The list starts at glyph 1, since .notdef has no entry in a charset. Code 65 leads through
    // Standard Encoding to string id 34 and so to glyph 1, and code 194 to id 125 and glyph 2.
    s.sids = {34, 125, 158, 160};
    int rc = -1;
    // The accent is moved by the first two operands: its start 5 5 becomes 305 405. The base stays
    // at the origin.
    EXPECT_EQ(draw(s, &rc, true, false, 3), "W 500 M 0 0 L 10 0 M 305 405 L 305 408 E");
    EXPECT_EQ(rc, 0);
    // With the seac callback set, the four operands are handed over as they stand and neither
    // component is drawn.
    EXPECT_EQ(draw(s, &rc, true, true, 3), "W 500 A 300 400 65 194 E");
    EXPECT_EQ(rc, 0);
    // Code 66 stands for string id 35, which the list above lacks. The text drawn up to that point
    // is not checked.
    draw(s, &rc, true, false, 4); // "B" is not in the font
    EXPECT_EQ(rc, cffErrBadSeac);
}

// The text is ignored here and the status alone is compared. Failures that lie close together are
// kept apart: one operand for rlineto is an underflow, while three are enough for a point but
// leave one over, which is a bad charstring.
TEST(CffReader, BadCharstringsGiveTheirStatus)
{
    // Subroutine k calls subroutine k + 1 twenty times, ten levels down.
    std::vector<std::string> fanning;
    // The bias is 107 for ten subroutines, so the operand k + 1 - 107 selects subroutine k + 1;
    // for k = 0 that is -106. The nesting stays within the depth limit, which is why the expected
    // status is not cffErrSubrDepth: the total amount of work has to be bounded separately.
    for (int k = 0; k < 9; ++k) {
        std::string t;
        for (int i = 0; i < 20; ++i)
            t += std::to_string(k + 1 - 107) + " callsubr ";
        fanning.push_back(t + "return");
    }
    // The innermost subroutine, number 9, draws a line of no length, so neither coordinates nor
    // operands pile up however often it runs.
    fanning.push_back("0 0 rlineto return");
    std::string overflow;
    // The Type 2 operand stack holds 48 entries, so the 49th number overflows it before endchar is
    // reached.
    for (int i = 0; i < 49; ++i)
        overflow += "1 ";
    overflow += "endchar";
    struct Case {
        const char *what;
        std::string charstring;
        std::vector<std::string> subrs, gsubrs;
        int status;
    };
    // Charstrings that start with x: are raw hexadecimal bytes, for input that operator names
    // cannot express. For example, 1c opens a number of two more bytes, of which 1c00 supplies
    // one.
    const std::vector<Case> cases = {
        {"a subroutine calling itself", "0 0 rmoveto -107 callsubr endchar", {"-107 callsubr return"}, {}, cffErrSubrDepth},
        {"local and global calling each other", "-107 callsubr endchar", {"-107 callgsubr return"},
         {"-107 callsubr return"}, cffErrSubrDepth},
        {"subroutine number past the INDEX", "5 callsubr endchar", {"return"}, {}, cffErrBadSubr},
        {"global subroutine without any", "0 callgsubr endchar", {}, {}, cffErrBadSubr},
        {"fractional subroutine number", "-106.5 callsubr endchar", {"return", "return"}, {}, cffErrBadSubr},
        // 20^9 calls: cut off, not run to the end.
        {"calls fanning out", "-107 callsubr endchar", fanning, {}, cffErrBadCharstring},
        {"stack overflow", overflow, {}, {}, cffErrStackOverflow},
        {"too few operands", "0 0 rmoveto 5 rlineto endchar", {}, {}, cffErrStackUnderflow},
        {"odd operands of rlineto", "0 0 rmoveto 5 6 7 rlineto endchar", {}, {}, cffErrBadCharstring},
        {"no endchar", "0 0 rmoveto", {}, {}, cffErrBadCharstring},
        {"return outside a subroutine", "return", {}, {}, cffErrBadCharstring},
        {"hint mask cut off", "10 20 hstemhm hintmask", {}, {}, cffErrBadCharstring},
        {"number cut off", "x:1c00", {}, {}, cffErrBadCharstring},
        {"reserved operator", "x:02", {}, {}, cffErrBadCharstring},
        {"escape at the end", "x:0c", {}, {}, cffErrBadCharstring},
        {"division by zero", "1 0 div endchar", {}, {}, cffErrBadCharstring},
        {"a product beyond any coordinate", "30000 30000 mul endchar", {}, {}, cffErrBadCharstring},
        {"seac code beyond 255", "0 0 300 194 endchar", {}, {}, cffErrBadSeac},
        {"fractional seac code", "0 0 65.5 194 endchar", {}, {}, cffErrBadSeac},
        {"more than 96 stems",
         [] {
             std::string t;
             // Each round pushes 24 pairs, 48 operands, which just fills the stack, and hstemhm
             // then clears it. Four rounds make 96 stems, still allowed, and the fifth goes past
             // the limit. More pairs in a round would end in a stack overflow instead of the stem
             // error.
             for (int k = 0; k < 5; ++k) {
                 for (int i = 0; i < 24; ++i)
                     t += "1 1 ";
                 t += "hstemhm ";
             }
             return t + "endchar";
         }(),
         {}, {}, cffErrBadCharstring},
        {"roll beyond the stack", "1 2 5 1 roll endchar", {}, {}, cffErrStackUnderflow},
        {"put outside the transient array", "1 40 put endchar", {}, {}, cffErrBadCharstring},
    };
    for (const Case &c : cases) {
        FontSpec s = oneGlyph(c.charstring);
        s.subrs = c.subrs;
        s.gsubrs = c.gsubrs;
        int rc = -1;
        draw(s, &rc);
        EXPECT_EQ(rc, c.status) << c.what << ": " << cffReaderErrStr(rc);
    }
}

// Puts a format 3 FDSelect in place of a font's format 0 one of two
// glyphs (three bytes): first glyph, FD, ..., the end. The table grows at
// its end, where the FDSelect lies.
void setRanges(Built &b, std::vector<int> ranges)
{
    // Cutting at fdSelectAt drops the old table entirely, so the new one starts at the same offset
    // and the top dictionary's pointer to it stays right.
    b.bytes.resize(b.fdSelectAt);
    // The list has an odd length because the closing glyph has no FD after it, and the division
    // drops that last entry. So {0, 0, 1, 1, 9} counts as two ranges and is written as 3, 0 2, 0 0
    // 0, 0 1 1, 0 9.
    const size_t count = ranges.size() / 2;
    b.bytes.insert(b.bytes.end(), {3, uint8_t(count >> 8), uint8_t(count)});
    for (size_t k = 0; k < ranges.size(); ++k) {
        // Even positions are glyph numbers, two bytes with the high one first. Odd positions are
        // font dictionary numbers of one byte.
        if (k % 2 == 0)
            b.bytes.insert(b.bytes.end(), {uint8_t(ranges[k] >> 8), uint8_t(ranges[k])});
        else
            b.bytes.push_back(uint8_t(ranges[k]));
    }
}

TEST(CffReader, DamagedFontsGiveTheirStatusAtBegin)
{
    FontSpec cid = oneGlyph("endchar");
    cid.cid = true;
    cid.fdCount = 2;
    struct Case {
        const char *what;
        FontSpec spec;
        std::function<void(Built &)> damage;
        int status;
        // Rows that leave this out expect the general text of the status behind the table name.
        // The FDSelect rows spell out a line of their own, because those failures name the glyph,
        // range or dictionary at fault.
        const char *cause = nullptr; // the line left for the message window; the status's text when null
    };
    const FontSpec plain = oneGlyph("endchar");
    // The damage works on fixed positions. Bytes 0 and 2 are the major version and header size;
    // the Name INDEX follows the four-byte header, so its offset size is byte 6 and its first
    // offset byte 7. In a format 0 FDSelect the format byte comes first, so fdSelectAt + 2 is the
    // entry of glyph 1.
    const std::vector<Case> cases = {
        {"CFF2 header", plain, [](Built &b) { b.bytes[0] = 2; }, cffErrCharstringType},
        {"header size past the end", plain, [](Built &b) { b.bytes[2] = 250; }, cffErrBadHeader},
        {"offset size 5", plain, [](Built &b) { b.bytes[6] = 5; }, cffErrBadIndex},
        {"first INDEX offset not 1", plain, [](Built &b) { b.bytes[7] = 2; }, cffErrBadIndex},
        {"CharStrings offsets falling", plain,
         [](Built &b) {
             // count 2, offSize 1: offsets 1, 2, 3 -> 1, 3, 2
             b.bytes[b.charStringsAt + 4] = 3;
             // The offsets lie behind two count bytes and the offset size, at +3, +4 and +5. Glyph
             // 1 would now run from 3 back to 2.
             b.bytes[b.charStringsAt + 5] = 2;
         },
         cffErrBadIndex},
        {"CharStrings offset past the end", plain, [](Built &b) { patch32(b.bytes, b.topDictAt + 7, 0x7fffffff); },
         cffErrBadDict},
        {"reserved DICT byte", plain, [](Built &b) { b.bytes[b.topDictAt] = 255; }, cffErrBadDict},
        {"charset string id past the strings", plain,
         [](Built &b) {
             // A format 0 charset has its string ids right after the format byte, high byte first.
             // This makes glyph 1's id 0x0300, or 768, well past the 391 standard strings and the
             // few this font can add.
             b.bytes[b.charsetAt + 1] = 0x03;
             b.bytes[b.charsetAt + 2] = 0x00;
         },
         cffErrBadCharset},
        {"charset format 3", plain, [](Built &b) { b.bytes[b.charsetAt] = 3; }, cffErrBadCharset},
        {"Private DICT past the end", plain,
         [](Built &b) { patch32(b.bytes, b.topDictAt + 18, uint32_t(b.bytes.size())); }, cffErrBadPrivate},
        {"FDSelect naming a missing FD", cid, [](Built &b) { b.bytes[b.fdSelectAt + 2] = 2; }, cffErrBadFDSelect,
         "CFF : FDSelect gives glyph 1 font dictionary 2, past the 2 of the FDArray"},
        {"FDSelect format 4", cid, [](Built &b) { b.bytes[b.fdSelectAt] = 4; }, cffErrBadFDSelect,
         "CFF : FDSelect format 4 is neither 0 nor 3"},
        {"FDSelect cut off", cid, [](Built &b) { b.bytes.pop_back(); }, cffErrBadFDSelect,
         "CFF : FDSelect runs past the end of the table"},
        // Format 3 over the two glyphs: ranges from glyph 0, then the end.
        {"FDSelect ranges past the glyph count", cid, [](Built &b) { setRanges(b, {0, 0, 1, 1, 9}); },
         cffErrBadFDSelect, "CFF : FDSelect range past the glyph count (range 1 ends at glyph 9 of 2)"},
        {"FDSelect ranges short of the glyph count", cid, [](Built &b) { setRanges(b, {0, 0, 1}); },
         cffErrBadFDSelect, "CFF : FDSelect ranges end at glyph 1, short of the glyph count 2"},
        {"FDSelect ranges out of order", cid, [](Built &b) { setRanges(b, {0, 0, 1, 1, 1}); },
         cffErrBadFDSelect, "CFF : FDSelect range 1 is empty or out of order (glyphs 1 to 1)"},
        {"FDSelect first range past glyph 0", cid, [](Built &b) { setRanges(b, {1, 0, 2}); }, cffErrBadFDSelect,
         "CFF : FDSelect ranges do not start at glyph 0"},
        {"FDSelect range naming a missing FD", cid, [](Built &b) { setRanges(b, {0, 5, 2}); }, cffErrBadFDSelect,
         "CFF : FDSelect range 0 gives font dictionary 5, past the 2 of the FDArray"},
        {"Type 1 charstrings", plain,
         [](Built &b) {
             // The top dictionary's first operand becomes CharstringType 1.
             Bytes &x = b.bytes;
             // One-byte DICT integers are stored as the value plus 139, so 140 means 1, and the
             // two bytes 12 6 are the CharstringType operator.
             x[b.topDictAt] = 139 + 1;
             x[b.topDictAt + 1] = 12;
             x[b.topDictAt + 2] = 6;
             x[b.topDictAt + 3] = 139;
             x[b.topDictAt + 4] = 139;
             // Two zeros and operator 15, charset, fill up the six bytes overwritten. Nothing is
             // inserted, so later entries and all offsets in the font stay valid and the
             // charstring type is what stops the reader.
             x[b.topDictAt + 5] = 15;
         },
         cffErrCharstringType},
    };
    for (const Case &c : cases) {
        Built b = buildFont(c.spec);
        {
            // The font must open before it is damaged; otherwise a mistake in the builder could
            // pass for the failure expected below. The block ends this probe before the bytes
            // change.
            CffProbe good(b.bytes);
            ASSERT_EQ(good.status, 0) << c.what;
        }
        c.damage(b);
        // The cause outlives a single reader, so it is cleared here to keep a line left by an
        // earlier row from satisfying the check.
        SfntClearCause();
        CffProbe probe(b.bytes);
        EXPECT_EQ(probe.status, c.status) << c.what << ": " << cffReaderErrStr(probe.status);
        // A failed begin must not hand out a top dictionary.
        EXPECT_EQ(probe.top, nullptr) << c.what;
        const std::string cause = c.cause ? c.cause : "CFF : " + std::string(cffReaderErrStr(c.status));
        EXPECT_EQ(std::string(SfntCause()), cause) << c.what;
    }
}

// Every cut of a font that uses subroutines, hints, FDSelect and an own
// encoding: a status at begin or at the glyph, never a read past the cut
// (the sanitizer would stop the test).
TEST(CffReader, TruncatedFontsNeverReadPastTheirEnd)
{
    // The two kinds of font end in different tables, so both are needed to have each table as the
    // one cut last.
    for (bool cid : {false, true}) {
        FontSpec s = oneGlyph("10 20 hstemhm hintmask:80 0 0 rmoveto -107 callsubr -107 callgsubr endchar");
        s.subrs = {"100 0 rlineto return"};
        s.gsubrs = {"0 50 rlineto return"};
        s.cid = cid;
        s.fdCount = 2;
        // A format 0 encoding whose high bit announces a supplement: one code, 65 for glyph 1,
        // then one extra pair giving code 66 to string id 34.
        if (!cid)
            s.encoding = {0x80, 1, 65, 1, 66, 0, 34};
        const Bytes whole = buildFont(s).bytes;
        int begun = 0;
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            // Every prefix gets a vector of its own length, from zero bytes to one short of the
            // whole. Passing a smaller size over the full buffer would hide an overrun, since the
            // bytes behind the cut would still be valid memory.
            const Bytes part(whole.begin(), whole.begin() + long(cut));
            CffProbe probe(part.data(), part.size());
            if (probe.status != 0)
                continue;
            ++begun;
            // Should a cut font open after all, both glyphs are drawn so that a read past the end
            // shows up there too, besides the count failing below.
            for (unsigned g = 0; g < 2; ++g)
                probe.glyph(g);
        }
        // The last part (Subrs or FDSelect) is cut by every cut.
        EXPECT_EQ(begun, 0) << (cid ? "CID" : "name-keyed");
    }
}

TEST(CffReader, GlyphInfoOfNameKeyedAndCidKeyedFonts)
{
    FontSpec named;
    named.glyphs = {"endchar", "endchar", "endchar"};
    named.sids = {34, 66};
    {
        // Standard Encoding: "A" is code 65, "a" code 97.
        const Built b = buildFont(named);
        CffProbe probe(b.bytes);
        ASSERT_EQ(probe.status, 0);
        CffGlyphInfo info{};
        probe.glyph(1, nullptr, true, false, &info);
        EXPECT_STREQ(info.gname.ptr, "A");
        // For a standard name impl holds the string id itself, 34 for A.
        EXPECT_EQ(info.gname.impl, 34);
        EXPECT_EQ(info.flags & CFF_GLYPH_CID, 0);
        EXPECT_EQ(info.tag, 1);
        EXPECT_EQ(info.encoding.code, 65);
        EXPECT_EQ(info.encoding.next, nullptr);
        probe.glyph(2, nullptr, true, false, &info);
        EXPECT_STREQ(info.gname.ptr, "a");
        EXPECT_EQ(info.encoding.code, 97);
        probe.glyph(0, nullptr, true, false, &info);
        EXPECT_STREQ(info.gname.ptr, ".notdef");
        // A glyph that no code reaches is marked by code -1, not 0, as 0 is a possible character
        // code.
        EXPECT_EQ(info.encoding.code, -1);
        // A name-keyed font has no FDArray of its own, yet is presented as having one entry, so
        // callers can take the Private values from the same place for both kinds.
        EXPECT_EQ(probe.top->FDArray.cnt, 1);
        EXPECT_STREQ(probe.top->FDArray.array[0].FontName.ptr, "T");
        EXPECT_EQ(probe.top->sup.nGlyphs, 3);
        EXPECT_EQ(probe.top->sup.flags & CFF_SUP_CID, 0);
        EXPECT_EQ(probe.top->FDArray.array[0].Private.defaultWidthX, 500);
    }
    {
        // Format 0 with a supplement: glyph 1 has code 40, glyph 2 code 41,
        // and the supplement gives "A" (glyph 1) code 200 as well.
        named.encoding = {0x80, 2, 40, 41, 1, 200, 0, 34};
        const Built b = buildFont(named);
        CffProbe probe(b.bytes);
        ASSERT_EQ(probe.status, 0);
        CffGlyphInfo info{};
        probe.glyph(1, nullptr, true, false, &info);
        EXPECT_EQ(info.encoding.code, 40);
        // The code from the main table comes first and the supplement's code is chained behind it.
        // The assertion stops the test before the null pointer would be followed.
        ASSERT_NE(info.encoding.next, nullptr);
        EXPECT_EQ(info.encoding.next->code, 200);
        EXPECT_EQ(info.encoding.next->next, nullptr);
    }
    FontSpec cid;
    cid.glyphs = {"endchar", "endchar", "endchar"};
    // In a CID-keyed font the same charset values are CIDs, not string ids. They need not rise
    // with the glyph number: glyph 1 is CID 1200 and glyph 2 is CID 7.
    cid.sids = {1200, 7};
    cid.cid = true;
    cid.fdCount = 3;
    cid.fdSelect = {3, 0, 2, 0, 0, 0, 0, 2, 2, 0, 3}; // format 3: glyphs 0-1 FD 0, glyph 2 FD 2
    const Built b = buildFont(cid);
    CffProbe probe(b.bytes);
    ASSERT_EQ(probe.status, 0);
    EXPECT_EQ(probe.top->sup.flags & CFF_SUP_CID, CFF_SUP_CID);
    EXPECT_EQ(probe.top->FDArray.cnt, 3);
    EXPECT_STREQ(probe.top->cid.Registry.ptr, "Adobe");
    EXPECT_STREQ(probe.top->cid.Ordering.ptr, "Id");
    struct Want {
        unsigned tag, cid, fd;
    };
    for (const Want &w : {Want{0, 0, 0}, Want{1, 1200, 0}, Want{2, 7, 2}}) {
        CffGlyphInfo info{};
        int rc = -1;
        probe.glyph(w.tag, &rc, true, false, &info);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(info.flags & CFF_GLYPH_CID, CFF_GLYPH_CID);
        EXPECT_EQ(info.cid, w.cid) << w.tag;
        EXPECT_EQ(info.iFD, w.fd) << w.tag;
        EXPECT_EQ(info.gname.ptr, nullptr);
    }
    // Tag 3 is also past the last glyph, 2, so this result shows that missing callbacks are
    // noticed before the tag is checked. With callbacks given, the same tag is reported as bad.
    EXPECT_EQ(cffReaderGetGlyphByTag(probe.reader, 3, nullptr), cffErrCallback);
    CffProbeGlyph g;
    CffGlyphCallbacks cb = cffProbeCallbacks(&g);
    EXPECT_EQ(cffReaderGetGlyphByTag(probe.reader, 3, &cb), cffErrBadTag);
}

// The begin callback's answers, and the read marks that iteration leaves.
TEST(CffReader, BeginAnswersAndReadMarks)
{
    FontSpec s;
    s.glyphs = {"endchar", "50 0 0 rmoveto 10 0 rlineto endchar", "endchar"};
    const Built b = buildFont(s);
    CffProbe probe(b.bytes);
    ASSERT_EQ(probe.status, 0);
    for (int answer : {int(CFF_GLYPH_CONTINUE), int(CFF_GLYPH_WIDTH), int(CFF_GLYPH_SKIP)}) {
        struct Ctx {
            int answer;
            std::string text;
        } ctx{answer, {}};
        // Callbacks left null are skipped: the glyph starts with an rmoveto, but no move callback
        // is set and the call still succeeds.
        CffGlyphCallbacks cb{};
        cb.direct_ctx = &ctx;
        // These lambdas capture nothing, as they must turn into plain function pointers. Their
        // state travels through direct_ctx, so ctx has to outlive the call below.
        cb.beg = [](CffGlyphCallbacks *c, CffGlyphInfo *info) {
            auto *x = static_cast<Ctx *>(c->direct_ctx);
            x->text += "B" + std::to_string(info->tag) + " ";
            return x->answer;
        };
        cb.width = [](CffGlyphCallbacks *c, float w) { static_cast<Ctx *>(c->direct_ctx)->text += "W" + std::to_string(int(w)) + " "; };
        cb.line = [](CffGlyphCallbacks *c, float, float) { static_cast<Ctx *>(c->direct_ctx)->text += "L "; };
        cb.end = [](CffGlyphCallbacks *c) { static_cast<Ctx *>(c->direct_ctx)->text += "E "; };
        EXPECT_EQ(cffReaderGetGlyphByTag(probe.reader, 1, &cb), 0);
        // The width is 150 from operand 50 and nominal width 100. CFF_GLYPH_WIDTH leaves out the
        // outline but still ends the glyph, while CFF_GLYPH_SKIP brings nothing after begin, not
        // even the end callback.
        const char *want = answer == CFF_GLYPH_CONTINUE ? "B1 W150 L E " : answer == CFF_GLYPH_WIDTH ? "B1 W150 E " : "B1 ";
        EXPECT_EQ(ctx.text, want) << answer;
    }
    // The loop above has read glyph 1, so the marks must be cleared before the iteration can be
    // judged by them.
    ASSERT_EQ(cffReaderResetGlyphs(probe.reader), 0);
    for (unsigned g = 0; g < 3; ++g)
        EXPECT_EQ(cffReaderGlyphIsRead(probe.reader, uint16_t(g)), 0);
    struct Quit {
        int seen = 0;
    } q;
    CffGlyphCallbacks cb{};
    cb.direct_ctx = &q;
    cb.beg = [](CffGlyphCallbacks *c, CffGlyphInfo *) {
        auto *x = static_cast<Quit *>(c->direct_ctx);
        // The count is raised before the comparison, so glyph 0 is continued and the second glyph
        // offered, glyph 1, quits.
        return ++x->seen == 2 ? int(CFF_GLYPH_QUIT) : int(CFF_GLYPH_CONTINUE);
    };
    // Quitting is a normal way to stop and gives status 0, unlike CFF_GLYPH_FAIL further down.
    // Glyph 2 is never reached, so its mark stays clear.
    EXPECT_EQ(cffReaderIterateGlyphs(probe.reader, &cb), 0);
    EXPECT_EQ(q.seen, 2);
    EXPECT_EQ(cffReaderGlyphIsRead(probe.reader, 0), 1);
    EXPECT_EQ(cffReaderGlyphIsRead(probe.reader, 2), 0);
    cb.beg = [](CffGlyphCallbacks *, CffGlyphInfo *) { return int(CFF_GLYPH_FAIL); };
    EXPECT_EQ(cffReaderIterateGlyphs(probe.reader, &cb), cffErrCallback);
}

TEST(CffReader, PredefinedEncodingsAndNullArguments)
{
    EXPECT_EQ(cffStdEncodingSid(65), 34u);  // A
    EXPECT_EQ(cffStdEncodingSid(225), 138u); // AE
    // Codes past 255 give string id 0, the id of .notdef, instead of reading beyond the table.
    EXPECT_EQ(cffStdEncodingSid(300), 0u);
    EXPECT_EQ(cffExpertEncodingSid(33), 229u); // exclamsmall
    EXPECT_EQ(cffExpertEncodingSid(175), 313u);
    EXPECT_EQ(cffExpertEncodingSid(255), 378u);
    // The memory callbacks are complete, so the null reader below can be put down to the empty
    // stream callbacks.
    CffMemCallbacks mem{nullptr, cffProbeManage};
    CffStmCallbacks stm{};
    EXPECT_EQ(cffReaderNew(&mem, &stm, CFF_READER_VERSION), nullptr); // no stream callbacks
    EXPECT_EQ(cffReaderBeginFont(nullptr, 0, 0, nullptr), cffErrNoFont);
    EXPECT_EQ(cffReaderGetGlyphByTag(nullptr, 0, nullptr), cffErrNoFont);
    EXPECT_EQ(cffReaderFree(nullptr), 0);
    EXPECT_STREQ(cffReaderErrStr(cffErrSubrDepth), "subroutines nested too deep");
}

// The bias steps from 107 to 1131 at 1240 subroutines and to 32768 at 33900:
// the call that reaches subroutine 0 at one count misses it at the next.
TEST(CffReader, SubroutineBiasStepsAtItsCounts)
{
    struct Case {
        size_t count;
        int bias;
    } cases[] = {{1239, 107}, {1240, 1131}, {1241, 1131}, {33899, 1131}, {33900, 32768}, {33901, 32768}};
    // A call with operand -bias reaches subroutine 0 if the reader uses that same bias. At 1239
    // subroutines a reader wrongly using 1131 would turn -107 into 1024, an empty subroutine, and
    // the line would be missing. At 1240, wrongly using 107 would turn -1131 into -1024, which is
    // no subroutine at all.
    for (const Case &c : cases) {
        for (bool global : {false, true}) {
            // All entries but the first just return, so the expected line can come from subroutine
            // 0 alone. The last bias needs operand -32768, the lowest a 16-bit charstring integer
            // can hold.
            std::vector<std::string> subrs(c.count, "return");
            subrs[0] = "100 0 rlineto return";
            const std::string call = std::to_string(-c.bias) + (global ? " callgsubr" : " callsubr");
            FontSpec s = oneGlyph("0 0 rmoveto " + call + " endchar");
            (global ? s.gsubrs : s.subrs) = subrs;
            int rc = -1;
            EXPECT_EQ(draw(s, &rc), "W 500 M 0 0 L 100 0 E") << c.count << " " << call;
            EXPECT_EQ(rc, 0) << c.count << " " << call;
        }
    }
}
