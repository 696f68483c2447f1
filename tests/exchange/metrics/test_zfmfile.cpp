// The ZFM metrics file of a small font built field by field, changed one
// field per case, of damaged fonts, and of real fonts against a fontTools
// computation of every line.
#include "metricsfixture.h"
#include "pythonrun.h"
#include "realfonts.h"

#include "metricszfm.h"
#include "ttcfile.h"

#include <map>
#include <set>

namespace {

using namespace metrics;

// Widens a byte string to big-endian 16-bit units with a zero high byte, so the result is twice as
// long as the text and covers Latin-1 alone. The byte \xe9 becomes 00 E9, which is U+00E9.
Bytes utf16(const std::string &text)
{
    Bytes out;
    for (unsigned char c : text) {
        out.push_back(0);
        out.push_back(c);
    }
    return out;
}

// The fields a case changes; the rest is a consistent font of five glyphs:
// .notdef, H, 5, x and underscore.
struct Spec {
    // The expected lines are font units times 15000 / unitsPerEm: 1000 gives a factor of 15, 2048
    // gives 7.32421875 and 6000 gives 2.5. With 0 the cases expect a factor of 1.
    uint16_t unitsPerEm = 1000;
    // Selects the loca entry size as head states it: 1 writes 32-bit byte offsets, other values
    // write 16-bit offsets divided by two.
    int16_t locFormat = 0;
    // A 16.16 fixed-point number of degrees, as the post table stores it. The case with -12 *
    // 65536 expects a Slant of -120, so the line counts tenths of a degree.
    int32_t italicAngle = 0;
    uint16_t weight = 400;
    // The class is in the high byte and the subclass in the low byte: 0x0805 is expected as "8 5".
    uint16_t familyClass = 0x0105;
    int16_t typoDescender = -200;
    int16_t typoLineGap = 90;
    // Goes into maxp and hhea alone. The glyf, loca and cmap tables keep describing five glyphs,
    // so a value of 3 puts x (glyph 3) and underscore (glyph 4) out of range.
    uint16_t numGlyphs = 5;
    bool format4 = true;
    // Raises loca entry 2 by 400 bytes, far past the 60 bytes of glyf. That entry is both the end
    // of H and the start of 5, so both lose their boxes while x keeps its own.
    bool locaPastGlyf = false;
    bool shortGlyph = false; // 'H' 4 bytes long, shorter than a glyph header
    std::set<std::string> dropped;
    // Maps a tag to the length in bytes the finished table is resized to. Lengths stored in other
    // tables are not adjusted.
    std::map<std::string, size_t> truncated;
    // Keyed by name ID. The map's ascending order matters, because tablesOf writes the records in
    // it and a name table is to be sorted by ID.
    std::map<uint16_t, Bytes> names = {
        {0, utf16("Copyright Sample")}, {1, utf16("Sample")},       {2, utf16("Bold Italic")},
        {3, utf16("Caf\xe9 1.0")},      {6, utf16("Sample-BoldItalic")},
    };
};

// The members are in the order of a glyph header. The glyph_bounds functions tested below fill
// their array differently, as xMin, xMax, yMin, yMax.
struct Box {
    int16_t xMin, yMin, xMax, yMax;
};

// Indexed by glyph number. The expected lines come from these boxes: H reaches 700, so CapHeight
// is 700 * 15 = 10500, and x reaches 500, so XHeight is 7500.
const Box kBoxes[5] = {{0, 0, 500, 700}, {10, 0, 600, 700}, {20, -10, 500, 710}, {0, 0, 500, 500}, {0, -150, 500, -100}};

// Builds the tables as tag and byte pairs from one Spec. The dropping and cutting come last, on
// finished tables, so the remaining ones still agree with the complete font.
std::vector<std::pair<std::string, Bytes>> tablesOf(const Spec &s)
{
    std::vector<std::pair<std::string, Bytes>> t;
    Bytes head(54, 0);
    put32(head, 0, 0x00010000);
    put32(head, 4, 0x00018000); // 1.5
    put32(head, 12, 0x5F0F3CF5);
    put16(head, 18, s.unitsPerEm);
    // This is macStyle, where bit 0 is bold and bit 1 italic, so 3 agrees with the subfamily name
    // "Bold Italic". The next value is the smallest readable size.
    put16(head, 44, 3);
    put16(head, 46, 9);
    put16(head, 50, uint16_t(s.locFormat));
    t.push_back({"head", head});

    Bytes os2(96, 0);
    put16(os2, 0, 4);
    put16(os2, 2, 480);
    put16(os2, 4, s.weight);
    put16(os2, 6, 5);
    put16(os2, 8, 8);
    // Four subscript values followed by four superscript values, each group being x size, y size,
    // x offset and y offset. They fill the bytes from 10 to 25.
    const int16_t scripts[8] = {650, 600, 0, 75, 650, 600, 0, 350};
    for (int i = 0; i < 8; ++i)
        put16(os2, 10 + 2 * i, uint16_t(scripts[i]));
    put16(os2, 26, 50);
    put16(os2, 28, 250);
    put16(os2, 30, s.familyClass);
    // The byte 0x82 is there for its top bit: the Panose line is expected to show it as a signed
    // number, 0x82 - 256 = -126.
    const uint8_t panose[10] = {2, 11, 6, 4, 3, 5, 4, 4, 0x82, 4};
    std::copy(panose, panose + 10, os2.begin() + 32);
    // Exactly four characters are copied, because the vendor field has no room for a terminator
    // and the next field follows at byte 62.
    std::copy_n("SMPL", 4, os2.begin() + 58);
    put16(os2, 68, 750);
    put16(os2, 70, uint16_t(s.typoDescender));
    put16(os2, 72, uint16_t(s.typoLineGap));
    put16(os2, 74, 900);
    put16(os2, 76, 250);
    t.push_back({"OS/2", os2});

    Bytes hhea(36, 0);
    put32(hhea, 0, 0x00010000);
    put16(hhea, 4, 800);
    put16(hhea, 6, uint16_t(-200));
    put16(hhea, 8, 67);
    put16(hhea, 34, s.numGlyphs);
    t.push_back({"hhea", hhea});

    Bytes post(32, 0);
    // Version 3 of post carries no glyph names, so the 32-byte header is the whole table.
    put32(post, 0, 0x00030000);
    put32(post, 4, uint32_t(s.italicAngle));
    put16(post, 8, uint16_t(-75));
    put16(post, 10, 50);
    t.push_back({"post", post});

    LayoutAsm name;
    // The header is the format, the record count and the start of the strings, which follow the
    // 6-byte header and 12 bytes per record. Five names put them at 6 + 60 = 66.
    name.w({0, uint16_t(s.names.size()), uint16_t(6 + 12 * s.names.size())});
    uint16_t at = 0;
    for (const auto &[id, text] : s.names) {
        name.w({3, 1, 0x409, id, uint16_t(text.size()), at});
        at = uint16_t(at + text.size());
    }
    for (const auto &[id, text] : s.names)
        name.b.insert(name.b.end(), text.begin(), text.end());
    t.push_back({"name", name.b});

    t.push_back({"maxp", maxpTable(s.numGlyphs)});

    // '5' -> 2, 'H' -> 1, '_' -> 4, 'x' -> 3 and the closing segment.
    LayoutAsm cmap;
    // A cmap with a single subtable for platform 3, encoding 1. It starts at byte 12, after the
    // 4-byte header and one 8-byte encoding record.
    cmap.w({0, 1, 3, 1}).l(12);
    if (s.format4) {
        // Format 4 needs its segments in ascending order of character code, which is why the glyph
        // numbers beside them are out of order.
        const uint16_t codes[5] = {0x35, 0x48, 0x5F, 0x78, 0xFFFF};
        const uint16_t glyphs[5] = {2, 1, 4, 3, 0};
        // The length is 16 bytes of fixed fields plus four 2-byte values for each of the 5
        // segments, 56 in all. The search fields follow from 5 segments: twice the count is 10,
        // twice the largest power of two within 5 is 8, its exponent is 2, and 10 - 8 leaves 2.
        cmap.w({4, uint16_t(16 + 5 * 8), 0, 10, 8, 2, 2});
        // The end codes with their padding word, then the start codes. Both lists are equal
        // because a segment covers a single character.
        cmap.w({codes[0], codes[1], codes[2], codes[3], codes[4], 0});
        cmap.w({codes[0], codes[1], codes[2], codes[3], codes[4]});
        // The delta is added to the code modulo 65536. For '5' it is 2 - 0x35 = -51, stored as
        // 65485, and 65485 + 53 = 65538 wraps to glyph 2. The closing segment uses 1, so 0xFFFF
        // wraps to glyph 0.
        for (int i = 0; i < 5; ++i)
            cmap.w({uint16_t(i == 4 ? 1 : glyphs[i] - codes[i])});
        // Range offsets of zero make a reader take the glyph from the delta, so no glyph array
        // follows.
        cmap.w({0, 0, 0, 0, 0});
    } else {
        // A format 6 subtable that is well formed, 14 bytes long, and maps 0x48 and 0x49 to glyphs
        // 0 and 1. It makes the font lack a format 4 subtable without lacking a cmap.
        cmap.w({6, 10 + 2 * 2, 0, 0x48, 2, 0, 1});
    }
    t.push_back({"cmap", cmap.b});

    Bytes glyf, loca;
    // Runs once more than there are glyphs, because loca needs a closing entry with the end of the
    // last glyph. The undamaged offsets are 0, 12, 24, 36, 48 and 60.
    for (int g = 0; g <= 5; ++g) {
        uint32_t offset = uint32_t(glyf.size()) + (s.locaPastGlyf && g == 2 ? 400 : 0);
        // Entry 2 moves from 24 to 16, so H spans bytes 12 to 16. The glyph after it then starts
        // inside H's data, which is why the case names no FigureSize line.
        if (s.shortGlyph && g == 2)
            offset -= 8;
        if (s.locFormat == 1) {
            loca.resize(loca.size() + 4);
            put32(loca, loca.size() - 4, offset);
        } else {
            loca.resize(loca.size() + 2);
            // The short format stores half the offset, which loses nothing here because the glyphs
            // are 12 bytes long and start at even offsets.
            put16(loca, loca.size() - 2, uint16_t(offset / 2));
        }
        if (g == 5)
            break;
        // A 10-byte glyph header and two bytes of padding, with no outline behind it. That is
        // enough because the lines depend on the box in the header. One contour marks it as a
        // simple glyph, since a negative count would mean a composite.
        Bytes glyph(12, 0);
        put16(glyph, 0, 1);
        put16(glyph, 2, uint16_t(kBoxes[g].xMin));
        put16(glyph, 4, uint16_t(kBoxes[g].yMin));
        put16(glyph, 6, uint16_t(kBoxes[g].xMax));
        put16(glyph, 8, uint16_t(kBoxes[g].yMax));
        glyf.insert(glyf.end(), glyph.begin(), glyph.end());
    }
    t.push_back({"glyf", glyf});
    t.push_back({"loca", loca});

    std::vector<std::pair<std::string, Bytes>> kept;
    // Taken by reference, since resize changes the bytes in place before they are copied to the
    // result. A tag that is both dropped and truncated is dropped.
    for (auto &[tag, bytes] : t) {
        if (s.dropped.count(tag))
            continue;
        if (s.truncated.count(tag))
            bytes.resize(s.truncated.at(tag));
        kept.push_back({tag, bytes});
    }
    return kept;
}

// What one call of ttf2zfm leaves behind: its status, the text of the file and what it printed to
// both output streams.
struct Written {
    int status;
    std::string text;
    Captured streams;
};

// Runs ttf2zfm into the scratch folder and collects the results. The file is read and then
// removed, because ttf2zfm goes on to a name ending in "_1" when its target exists, and a second
// call with the same scratch folder would then read the text of the first font.
Written zfmOf(SfntFont *font, int cffMode, const Scratch &scratch, const std::string &name = "out.zfm")
{
    Written w{};
    const std::string path = scratch.file(name);
    w.streams = captureStreams([&] { ttf2zfm(cffMode, "sample.ttf", font, path.c_str(), &w.status); });
    w.text = fileText(path);
    unlink(path.c_str());
    return w;
}

// For built fonts: cffMode is 0 because their outlines are in glyf, and the scratch folder lasts
// for this one call.
Written zfmOf(const Spec &spec)
{
    MemFont font(tablesOf(spec));
    Scratch scratch;
    return zfmOf(font.get(), 0, scratch);
}

// Compares whole lines and not parts of them, so trailing blanks count, as in "Weight Bold Italic
// ", and "Descender -3" does not match "Descender -3000".
bool hasLine(const std::string &text, const std::string &line)
{
    for (const std::string &l : linesOf(text))
        if (l == line)
            return true;
    return false;
}

TEST(ZfmFile, TheSampleFontGivesTheSixtyTwoLinesInOrder)
{
    const Written w = zfmOf(Spec{});
    EXPECT_EQ(w.status, 0);
    std::vector<std::string> keywords;
    // A line without a blank, such as EndFontMetrics, is taken whole, because find returns npos
    // and substr then runs to the end.
    for (const std::string &l : linesOf(w.text))
        keywords.push_back(l.substr(0, l.find(' ')));
    const std::vector<std::string> expected = {
        "StartFontMetrics", "Copyright", "Notice", "Version", "FontName", "FullName", "Weight", "IsFixedPitch",
        "Ascender", "Descender", "UnderlinePosition", "UnderlineThickness", "Bodysize", "CapHeight",
        "FigureSize", "XHeight", "MacFileName", "FondName", "MacStyle", "FondAscender", "FondDescender",
        "FondLeading", "FaceName", "PCWeight", "PitchAndFamily", "SubScript", "SubScriptSize", "SubscriptXSize",
        "SuperScript", "SuperScriptSize", "SuperscriptXSize", "UnderlineOffset", "UnderlineWidth",
        "DoubleUpperUnderlineOffset", "DoubleUpperUnderlineWidth", "DoubleLowerUnderlineOffset",
        "DoubleLowerUnderlineWidth", "StrikeOutOffset", "StrikeOutWidth", "InternalLeading", "ExternalLeading",
        "Slant", "FontFamilyName", "FamilyName", "SubfamilyName", "TrueTypeID", "WidthClass", "FamilyClass",
        "Panose", "VendID", "TypoAscender", "TypoDescender", "TypoLineGap", "AscenderHHEA", "DescenderHHEA",
        "LineGapHHEA", "LowestRecPpem", "XavgCharWidth", "WinAscent", "WinDescent", "FsType", "EndFontMetrics"};
    EXPECT_EQ(keywords, expected);
    // Values that show a derivation. The underscore box runs from -150 to -100, so its middle
    // gives -125 * 15 = -1875 and its height 50 * 15 = 750. The e with acute in name 3 becomes a
    // blank, and MacFileName has five letters of the first word and three of both others.
    for (const char *line : {"Version 1.5000", "FullName Sample Bold Italic", "Weight Bold Italic ",
                             "IsFixedPitch false", "Ascender 10500", "MacFileName SamplBolIta",
                             "FondName SampleBold Italic", "MacStyle 3", "TrueTypeID Caf  1.0",
                             "UnderlineOffset -1875", "UnderlineWidth 750", "DoubleLowerUnderlineOffset -4125",
                             "Panose 2 11 6 4 3 5 4 4 -126 4", "VendID SMPL", "LowestRecPpem 9", "FsType 8"})
        EXPECT_TRUE(hasLine(w.text, line)) << line << "\n" << w.text;
    EXPECT_EQ(w.streams.out, "");
    // The font has an underscore glyph, so the notes about default underline values must not
    // appear.
    EXPECT_EQ(w.streams.err.find("underscore"), std::string::npos);
}

TEST(ZfmFile, FieldsAndScalesGiveTheirLines)
{
    // Applies one change to a fresh Spec, so the cases cannot influence each other. The parameter
    // is generic to accept lambdas with and without captures.
    const auto with = [](auto change) {
        Spec s;
        change(s);
        return s;
    };
    const std::string longName(300, 'N');
    // The out and err members are parts that must occur somewhere in the captured streams, not
    // their full content. The present and absent members are complete lines.
    struct Case {
        const char *what;
        Spec spec;
        std::vector<std::string> present;
        std::vector<std::string> absent;
        std::string out;
        std::string err;
    } cases[] = {
        {"unitsPerEm 1000: times 15", Spec{}, {"Descender -3000", "CapHeight 10500", "FondLeading 1350"}, {}, "", ""},
        {"unitsPerEm 2048: times 7.32421875", with([](Spec &s) { s.unitsPerEm = 2048; }),
         {"Descender -1465", "CapHeight 5127", "XHeight 3662", "FigureSize 5200"}, {}, "", ""},
        {"-2.5 rounds to -3, 2.5 to 3", with([](Spec &s) {
             // The factor is 15000 / 6000 = 2.5, so the values 1 and -1 land exactly on halves.
             // The negative one tells rounding away from zero from adding 0.5 and flooring, which
             // would give -2.
             s.unitsPerEm = 6000;
             s.typoDescender = -1;
             s.typoLineGap = 1;
         }),
         {"Descender -3", "TypoLineGap 3"}, {}, "", ""},
        {"no head: scale 1, 16-bit loca, no head lines", with([](Spec &s) { s.dropped = {"head"}; }),
         {"CapHeight 700", "Descender -200"}, {"Version 1.5000", "MacStyle 3", "LowestRecPpem 9"},
         "Warning: cannot get Font Header Table !!!", ""},
        {"32-bit loca", with([](Spec &s) { s.locFormat = 1; }), {"CapHeight 10500", "XHeight 7500"}, {}, "", ""},
        {"unitsPerEm 0: scale 1", with([](Spec &s) { s.unitsPerEm = 0; }), {"CapHeight 700"}, {}, "", ""},
        {"italic angle -12", with([](Spec &s) { s.italicAngle = -12 * 65536; }), {"Slant -120"}, {}, "", ""},
        {"weight 650", with([](Spec &s) { s.weight = 650; }), {"PCWeight 6"}, {}, "", ""},
        {"family class 8, subclass 5", with([](Spec &s) { s.familyClass = 0x0805; }), {"FamilyClass 8 5"}, {},
         "", ""},
        {"no format 4 cmap: defaults and six notes", with([](Spec &s) { s.format4 = false; }),
         {"Ascender 10000", "CapHeight 10000", "FigureSize 10000", "XHeight 10000", "UnderlineOffset 10000",
          "UnderlineWidth 100", "DoubleUpperUnderlineOffset -1591", "DoubleUpperUnderlineWidth 792",
          "DoubleLowerUnderlineOffset -5103", "DoubleLowerUnderlineWidth 100"},
         {}, "",
         "underscore not found, using default UnderlineOffset\n"
         "underscore not found, using default UnderlineWidth\n"
         "underscore not found, using default DoubleUpperUnderlineOffset\n"
         "underscore not found, using default DoubleUpperUnderlineWidth\n"
         "underscore not found, using default DoubleLowerUnderlineOffset\n"
         "underscore not found, using default DoubleLowerUnderlineWidth\n"},
        {"a cmap glyph at or past numGlyphs: the default line", with([](Spec &s) { s.numGlyphs = 3; }),
         {"CapHeight 10500", "XHeight 10000", "UnderlineWidth 100"}, {}, "", "underscore not found"},
        {"loca past glyf: the default line", with([](Spec &s) { s.locaPastGlyf = true; }),
         {"Ascender 10000", "CapHeight 10000", "FigureSize 10000", "XHeight 7500"}, {}, "", ""},
        {"a glyph shorter than its header: the default line", with([](Spec &s) { s.shortGlyph = true; }),
         {"Ascender 10000", "CapHeight 10000", "XHeight 7500"}, {}, "", ""},
        {"no glyf: defaults with a warning", with([](Spec &s) { s.dropped = {"glyf"}; }), {"CapHeight 10000"},
         {}, "Warning: cannot get GLYPH_DATA_TABLE  !!!\n", "underscore not found"},
        {"no loca", with([](Spec &s) { s.dropped = {"loca"}; }), {"CapHeight 10000"}, {},
         "Warning: cannot get LOCA Table !!!\n", ""},
        {"no maxp: boxes still read", with([](Spec &s) { s.dropped = {"maxp"}; }), {"CapHeight 10500"}, {},
         "Warning: cannot get MAXP Table !!!\n", ""},
        {"missing tables leave their lines out",
         with([](Spec &s) { s.dropped = {"OS/2", "hhea", "name", "post"}; }),
         {"Bodysize 15000", "CapHeight 10500", "MacStyle 3"},
         {"Descender -3000", "AscenderHHEA 12000", "FullName Sample Bold Italic", "Slant 0"},
         "Warning: cannot get OS/2 Table !!!\nWarning: cannot get HHEA Table !!!\n"
         "Warning: cannot get NAME Table !!!\nWarning: cannot get POST Table !!!\n",
         ""},
        {"300-byte names: cut to 255 inside lines, whole on their own", with([&](Spec &s) {
             // The 300 letters take 600 bytes in the table. FullName joins the family cut to 255
             // letters with the untouched " Bold Italic", while FaceName prints the name at full
             // length.
             s.names[1] = utf16(longName);
         }),
         {"FullName " + longName.substr(0, 255) + " Bold Italic", "FaceName " + longName}, {}, "", ""},
    };
    // The status is 0 for the whole list, also where a table is missing, and the closing line is
    // still written. The next test has the other outcome, for tables that are there but cannot be
    // decoded.
    for (const Case &c : cases) {
        const Written w = zfmOf(c.spec);
        EXPECT_EQ(w.status, 0) << c.what;
        for (const std::string &line : c.present)
            EXPECT_TRUE(hasLine(w.text, line)) << c.what << ": " << line << "\n" << w.text;
        for (const std::string &line : c.absent)
            EXPECT_FALSE(hasLine(w.text, line)) << c.what << ": " << line;
        EXPECT_NE(w.streams.out.find(c.out), std::string::npos) << c.what << ": " << w.streams.out;
        EXPECT_NE(w.streams.err.find(c.err), std::string::npos) << c.what << ": " << w.streams.err;
        EXPECT_EQ(linesOf(w.text).back(), "EndFontMetrics") << c.what;
    }
}

TEST(ZfmFile, ATableThatDoesNotDecodeEndsTheFileWithItsStatus)
{
    for (const char *tag : {"head", "OS/2", "hhea", "post"}) {
        Spec s;
        // Ten bytes are fewer than the fixed fields of these four tables need. The expected file
        // has its first and last line and nothing between, so no metric line precedes the failure.
        s.truncated[tag] = 10;
        const Written w = zfmOf(s);
        EXPECT_EQ(w.status, 7006) << tag;
        EXPECT_EQ(w.text, "StartFontMetrics\nEndFontMetrics\n") << tag;
        EXPECT_NE(w.streams.out.find(">>> ERROR: during processing ! (7006) \n\n"), std::string::npos) << tag;
    }
    Spec s;
    // Four bytes do not hold the 6-byte header of a name table. This failure has its own status,
    // 7015 and not 7006.
    s.truncated["name"] = 4;
    EXPECT_EQ(zfmOf(s).status, 7015);
    // Damaged tables the boxes read: the default lines.
    for (const char *tag : {"maxp", "cmap"}) {
        Spec d;
        // Three bytes are too few for either table. The error is printed, yet the status stays 0
        // and H gets its default height. A maxp that is absent behaves differently: the case above
        // still expects the real box.
        d.truncated[tag] = 3;
        const Written w = zfmOf(d);
        EXPECT_EQ(w.status, 0) << tag;
        EXPECT_TRUE(hasLine(w.text, "CapHeight 10000")) << tag;
        EXPECT_NE(w.streams.out.find(">>> ERROR: during processing ! ("), std::string::npos) << tag;
    }
}

TEST(ZfmFile, AnExistingFileIsKeptAndTheNextNameTaken)
{
    MemFont font(tablesOf(Spec{}));
    Scratch scratch;
    const std::string path = scratch.file("kept.zfm");
    {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before ttf2zfm looks at it.
        std::ofstream(path) << "keep me\n";
    }
    int status = -1;
    const Captured c = captureStreams([&] { ttf2zfm(0, "sample.ttf", font.get(), path.c_str(), &status); });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fileText(path), "keep me\n");
    // The full set of lines is in the file with the suffix, so the change of name costs no
    // content.
    EXPECT_EQ(linesOf(fileText(path + "_1")).size(), 62u);
    EXPECT_NE(c.err.find("ttf2zfm: " + path + " exists already, trying to create " + path + "_1\n"),
              std::string::npos);
    EXPECT_NE(c.err.find("\n\nttf2zfm: created zfm file " + path + "_1\n"), std::string::npos);

    // The folder does not exist, so the file cannot be created. This gives status 1 and a single
    // error line, with no attempt at another name.
    const std::string nowhere = scratch.file("missing/folder.zfm");
    const Captured failed = captureStreams([&] { ttf2zfm(0, "sample.ttf", font.get(), nowhere.c_str(), &status); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(failed.err, " ttf2zfm: failed to open " + nowhere + "\n");
}

TEST(ZfmFile, NamesOfTheWindowsEnglishRecords)
{
    // Three of the four records have ID 1 but just the first and the last are for platform 3,
    // encoding 1, language 0x409. The Mac and German ones must be passed over.
    NameRecord records[] = {
        {3, 1, 0x409, 1, 0, (uint8_t *)"First"}, {1, 0, 0, 1, 0, (uint8_t *)"Mac"},
        {3, 1, 0x407, 1, 0, (uint8_t *)"German"}, {3, 1, 0x409, 1, 0, (uint8_t *)"Last\xa9"},
    };
    NameStrings names{0, 4, records};
    char buffer[kZfmNameSize];
    // Copying keeps one value, and with two matching records it is the later one. Printing, tested
    // further down, writes a line for both. In either case the byte \xa9 becomes a blank.
    zfm_copy_name(&names, 1, "FaceName", buffer);
    EXPECT_STREQ(buffer, "Last ");
    // No record has ID 5. The buffer still holds "Last " from the call above, so the check shows
    // that a miss clears it.
    zfm_copy_name(&names, 5, "FaceName", buffer);
    EXPECT_STREQ(buffer, "");
    char *text = nullptr;
    size_t size = 0;
    // A memory stream sets text and size when it is flushed or closed, so they are read after
    // fclose. The buffer then belongs to the caller, hence the free.
    FILE *f = open_memstream(&text, &size);
    zfm_print_name(&names, 1, "FaceName", f);
    fclose(f);
    EXPECT_EQ(std::string(text, size), "FaceName First\nFaceName Last \n");
    free(text);
}

TEST(ZfmFile, RealFontsAgreeWithFontTools)
{
    if (!missingRealFonts().empty())
        GTEST_SKIP() << missingRealFonts();
    // The listed lines are fixed values beside the Python comparison, so an error shared by both
    // computations would still show. DejaVu Sans has 2048 units per em: a capital height of 1493 *
    // 7.32421875 gives 10935.
    const struct {
        const char *path;
        int member;
        std::vector<std::string> lines;
    } fonts[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0,
         {"CapHeight 10935", "XHeight 8203", "Descender -3604", "UnderlineOffset -3014"}},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf", 0, {"Slant -110"}},
        {"/usr/share/fonts/opentype/freefont/FreeSerif.otf", 0, {"CapHeight 9930", "FamilyClass 1 5"}},
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0, {}},
    };
    Scratch scratch;
    for (const auto &f : fonts) {
        const bool collection = std::string(f.path).find(".ttc") != std::string::npos;
        SfntFont *font = nullptr;
        TTCFont *ttc = nullptr;
        // The font is borrowed from the collection here, so ttc is what gets closed at the end and
        // SfntClose is kept for a font read on its own.
        if (collection) {
            ASSERT_EQ(TTCRead(&ttc, f.path), 0) << f.path;
            font = ttc->header->fonts[f.member];
        } else {
            ASSERT_EQ(SfntRead(&font, f.path), 0) << f.path;
        }
        SfntTableEntry *cff = nullptr;
        // The mode follows from the presence of the table, not from the file name, so it also fits
        // a collection. The tag needs its trailing blank to be four characters long.
        const int cffMode = SfntFindTable(font, SfntStringToTag("CFF "), &cff) ? 1 : 0;
        const Written w = zfmOf(font, cffMode, scratch);
        // Closing has to wait until zfmOf has returned, because the conversion reads from the open
        // font.
        if (ttc)
            TTCClose(&ttc);
        else
            SfntClose(&font);
        EXPECT_EQ(w.status, 0) << f.path;
        EXPECT_EQ(w.streams.out, "") << f.path;
        // The script takes its arguments from sys.argv, so the wrapper puts the script name in
        // front of them before it runs the file as the main program.
        const std::string expected = runPython(
            "import runpy, sys\nsys.argv = ['metricsoracle.py'] + sys.argv[1:]\nrunpy.run_path('" KYV_TEST_DATA
            "/metricsoracle.py', run_name='__main__')\n",
            {"zfm", f.path, std::to_string(f.member)});
        // The Python output is compared without its last newline, so one is added back. The whole
        // file must match, not just the lines in the table above.
        EXPECT_EQ(w.text, expected + "\n") << f.path;
        for (const std::string &line : f.lines)
            EXPECT_TRUE(hasLine(w.text, line)) << f.path << ": " << line;
    }
}

TEST(ZfmFile, GlyphBoundsOfRealFontsAgreeWithFontTools)
{
    for (const char *path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/opentype/freefont/FreeSerif.otf"}) {
        SfntFont *font = nullptr;
        ASSERT_EQ(SfntRead(&font, path), 0) << path;
        const bool cff = std::string(path).find(".otf") != std::string::npos;
        std::string ours;
        // H, 5, x and underscore are the characters the metrics depend on. The last code tests one
        // outside Latin. Where the cmap lacks a code, the Python side measures the first glyph of
        // the font and still prints 1 as the result.
        for (int code : {0x48, 0x35, 0x78, 0x5F, 0x2603}) {
            double box[4];
            const int found = cff ? glyph_bounds_from_cff(path, font, code, box) : glyph_bounds_from_glyf(font, code, box);
            char line[128];
            // Both sides print with %g, so the comparison is of equal text at six significant
            // digits. The order is xMin, xMax, yMin, yMax, and the script reorders the fontTools
            // box to match.
            snprintf(line, sizeof line, "%d %g %g %g %g\n", found, box[0], box[1], box[2], box[3]);
            ours += line;
        }
        SfntClose(&font);
        const std::string theirs = runPython(
            "import sys\n"
            "from fontTools.ttLib import TTFont\n"
            "f = TTFont(sys.argv[1])\n"
            "t = next(t for t in f['cmap'].tables if t.format == 4)\n"
            "for code in (0x48, 0x35, 0x78, 0x5F, 0x2603):\n"
            "    name = t.cmap.get(code, f.getGlyphOrder()[0])\n"
            "    if 'CFF ' in f:\n"
            "        top = f['CFF '].cff.topDictIndex[0]\n"
            "        b = top.CharStrings[name].calcBounds(top.CharStrings) or (0, 0, 0, 0)\n"
            "        print(1, '%g %g %g %g' % (b[0], b[2], b[1], b[3]))\n"
            "    else:\n"
            "        g = f['glyf'][name]\n"
            "        print(1, '%g %g %g %g' % (g.xMin, g.xMax, g.yMin, g.yMax) if hasattr(g, 'xMin') else '0 0 0 0')\n",
            {path});
        EXPECT_EQ(ours, theirs + "\n") << path;
    }
}

} // namespace
