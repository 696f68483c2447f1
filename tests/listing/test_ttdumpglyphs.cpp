// The glyph listings of small fonts built in memory: the short character
// listing, one glyph with its contours, components, instructions and
// coordinates, and the glyphs whose bytes do not hold what they claim.
#include "listingfixture.h"
#include <gtest/gtest.h>

#include "ttdumpglyphs.h"

#include <algorithm>
#include <array>

namespace {

// Positions are absolute here; simpleGlyph turns them into the differences a glyph stores, so a
// case can be written in the same numbers the listing is expected to show.
struct Point {
    int x, y;
    bool on;
};

// A simple glyph, every delta a 16-bit value; the box as given.
Bytes simpleGlyph(const std::vector<int> &ends, const std::vector<Point> &points, const Bytes &code = {},
                  std::vector<int> box = {0, 0, 0, 0})
{
    // The parts go out in the order of a simple glyph: contour count, box, last point of each
    // contour, instruction length and bytes, flags, x differences, y differences. The header takes
    // 10 bytes, so with one contour the end point lies in bytes 10 and 11, the instruction length
    // in 12 and 13 and the flags from 14 on. The damaged-glyph test patches bytes by these
    // positions. Nothing is padded here; glyphTables does that.
    TableBytes t;
    t.u16(unsigned(ends.size()));
    // The box is given as xMin, yMin, xMax, yMax, while the short listing prints both x values
    // before the y values. It is not worked out from the points, so a test may give any box it
    // likes.
    for (int v : box)
        t.u16(unsigned(v) & 0xFFFF);
    for (int e : ends)
        t.u16(unsigned(e));
    t.u16(unsigned(code.size())).bytes(code);
    // One flag byte for each point, with bit 0 for on the curve. The short-vector and repeat bits
    // stay clear, so a reader has to take a full signed word for each coordinate.
    for (const Point &p : points)
        t.u8(p.on ? 1 : 0);
    int last = 0;
    // The comma keeps both steps in the loop body: write the difference, then move on. For x
    // values 0, 100, 50 the words are 0, 100 and -50, the last stored as 0xFFCE. All x words come
    // before the first y word, hence the second loop that starts from 0 again.
    for (const Point &p : points)
        t.u16(unsigned(p.x - last) & 0xFFFF), last = p.x;
    last = 0;
    for (const Point &p : points)
        t.u16(unsigned(p.y - last) & 0xFFFF), last = p.y;
    return t.b;
}

// One component record. Bit 0x1 selects word arguments over byte ones, bit 0x2 says they are an x
// and y offset and not two point numbers, and 0x8, 0x40 and 0x80 ask for a scale after them. The
// bits for further components and for instructions are added by compositeGlyph and need not be
// given.
struct Part {
    unsigned flags; // 0x2 and 0x1 decide how the arguments are written
    unsigned glyph;
    int arg1, arg2;
};

Bytes compositeGlyph(const std::vector<Part> &parts, const Bytes &code = {}, std::vector<int> box = {0, 0, 0, 0})
{
    TableBytes t;
    // A contour count of 0xFFFF, which is -1 as a signed word, marks the glyph as composite. The
    // box follows as in a simple glyph, then the component records in place of end points.
    t.u16(0xFFFF);
    for (int v : box)
        t.u16(unsigned(v) & 0xFFFF);
    for (size_t i = 0; i < parts.size(); ++i) {
        // 0x20 tells the reader that another component follows, so the last one must not have it;
        // 0x100 on the last one announces the instructions. A first part given as 0x2 is therefore
        // listed with flags 22, as the component offset case expects.
        unsigned flags = parts[i].flags | (i + 1 < parts.size() ? 0x20 : 0) | (i + 1 == parts.size() && !code.empty() ? 0x100 : 0);
        t.u16(flags).u16(parts[i].glyph);
        if (flags & 1)
            t.u16(unsigned(parts[i].arg1) & 0xFFFF).u16(unsigned(parts[i].arg2) & 0xFFFF);
        else
            t.u8(unsigned(parts[i].arg1) & 0xFF).u8(unsigned(parts[i].arg2) & 0xFF);
        // The factors are all 1.0, which is 0x4000 in 2.14 fixed point: one word, two words, or
        // four words that form the identity matrix. The record grows by 2, 4 or 8 bytes that a
        // reader has to step over to find the next component.
        if (flags & 0x8)
            t.u16(0x4000);
        else if (flags & 0x40)
            t.u32(0x40004000);
        else if (flags & 0x80)
            t.u32(0x40000000).u32(0x00004000);
    }
    // The same condition as for the 0x100 bit above, so length and bytes are present exactly when
    // that bit announces them.
    if (!code.empty())
        t.u16(unsigned(code.size())).bytes(code);
    return t.b;
}

// One hmtx entry, matched to the glyphs by position.
struct Metric {
    unsigned advance;
    int lsb;
};

// head, hhea, maxp, hmtx, long loca and glyf of the glyphs; tables to leave
// out or to put in instead are named in the edits.
std::vector<std::pair<std::string, Bytes>> glyphTables(const std::vector<Bytes> &glyphs,
                                                       const std::vector<Metric> &metrics = {},
                                                       const std::vector<std::pair<std::string, Bytes>> &extra = {})
{
    // Offsets are taken before each glyph is appended, so 'loca' ends up with one entry more than
    // there are glyphs, the last being the length of 'glyf'. An empty glyph leaves two equal
    // offsets in a row, which is how a font says that a glyph has no outline.
    TableBytes glyf, loca;
    for (const Bytes &g : glyphs) {
        loca.u32(uint32_t(glyf.b.size()));
        glyf.bytes(g);
        // The padding counts as part of the glyph, since the next offset comes after it. A 29-byte
        // triangle takes 32 bytes, and a test that cuts a glyph short has to cut more than the
        // zeros added here would give back.
        while (glyf.b.size() % 4)
            glyf.u8(0);
    }
    loca.u32(uint32_t(glyf.b.size()));
    Bytes head(54, 0);
    // The low byte of indexToLocFormat: 1 stands for the 32-bit offsets written above.
    head[51] = 1;
    Bytes hhea(36, 0);
    // The number of metrics in hmtx, high byte first. It equals the glyph count, so each glyph has
    // a full entry with its own advance.
    hhea[34] = uint8_t(glyphs.size() >> 8);
    hhea[35] = uint8_t(glyphs.size());
    TableBytes hmtx;
    // A glyph without a given metric gets advance 500 and left side bearing 0, which lets tests
    // that do not look at metrics leave them out.
    for (size_t i = 0; i < glyphs.size(); ++i)
        hmtx.u16(i < metrics.size() ? metrics[i].advance : 500).u16(i < metrics.size() ? unsigned(metrics[i].lsb) & 0xFFFF : 0);
    const Bytes maxp = TableBytes().u32(0x00005000).u16(unsigned(glyphs.size())).b;
    std::vector<std::pair<std::string, Bytes>> tables = {{"head", head}, {"hhea", hhea}, {"maxp", maxp},
                                                         {"hmtx", hmtx.b}, {"loca", loca.b}, {"glyf", glyf.b}};
    // An edit with no bytes removes the table of that tag, one with bytes replaces it in place,
    // and a new tag such as cmap goes to the end. Replacing in place keeps the order of the list,
    // on which the test that patches 'loca' by its index relies.
    for (const auto &edit : extra) {
        const std::string &tag = edit.first;
        const Bytes &bytes = edit.second;
        auto it = std::find_if(tables.begin(), tables.end(), [&](const auto &t) { return t.first == tag; });
        if (it != tables.end() && bytes.empty())
            tables.erase(it);
        else if (it != tables.end())
            it->second = bytes;
        else
            tables.push_back({tag, bytes});
    }
    return tables;
}

// Lists one glyph into a file and returns the text. A caller that expects a failure passes a
// status pointer and checks the code itself; without one, a status other than 0 fails the test
// here.
std::string glyphListing(MemFont &font, uint16_t glyph, uint16_t *status = nullptr)
{
    ListingFile file;
    const uint16_t rc = ttdumpGlyph(font.font, file.path.c_str(), glyph);
    if (status)
        *status = rc;
    else
        EXPECT_EQ(rc, 0);
    return file.text();
}

const std::string kBanner = "   ****************************************\n";

std::string coordinateHead()
{
    return "\n   -------------------------------\n   Absolute Character Coordinates:\n"
           "   -------------------------------\n\n   Index:      Label:                X:           Y:\n"
           "   -----------------------------------------------------\n\n";
}

// The coordinate lines of a listing: point number, label, x, y.
std::vector<std::string> pointLines(const std::string &text)
{
    // Reduces a coordinate line to a short form that cases can write by hand: "      1
    // CORNER_POINT       100.00        0.00" becomes "1 CORNER_POINT 100 0". Lines that do not
    // give all four values are dropped, among them a contour heading, whose full stop after the
    // number cannot start a label.
    std::vector<std::string> out;
    for (const std::string &l : linesOf(text)) {
        int n = 0;
        char label[16] = {};
        float x = 0, y = 0;
        // The label is read with the blanks behind it, up to 13 characters, and %g below drops the
        // zeros after the point.
        if (sscanf(l.c_str(), "   %d          %13[A-Z_ ]    %f    %f", &n, label, &x, &y) == 4) {
            char buf[96];
            std::string lab(label);
            lab.erase(lab.find_last_not_of(' ') + 1);
            snprintf(buf, sizeof buf, "%d %s %g %g", n, lab.c_str(), double(x), double(y));
            out.push_back(buf);
        }
    }
    return out;
}

// Compares the whole text, so that spacing, blank lines and the order of the sections are fixed in
// one place; the other tests look at fragments or reduced lines. The program is a push of one
// byte, 7, and a CALL, three bytes listed as three fields.
TEST(GlyphListing, TriangleWithItsInstructionsInFull)
{
    const Bytes code = {0xB0, 0x07, 0x2B};
    MemFont font(glyphTables({simpleGlyph({2}, {{0, 0, true}, {100, 0, true}, {50, 80, true}}, code, {0, 0, 100, 80})}));
    const std::string expected = "\n" + kBanner + "   ************ glyph [     0] ************\n" + kBanner + "\n"
                                 "   EndPtsOfContours[     0]:       2\n\n"
                                 "   InstructionLength [bytes]:      3\n\n   Instructions:\n   -------------\n\n"
                                 "       PUSHB[000]             7        CALL[]\n\n"
                                 + coordinateHead()
                                 + "     1. Contour:\n   -------------\n"
                                   "      0          START_POINT          0.00        0.00\n"
                                   "      1          CORNER_POINT       100.00        0.00\n"
                                   "      2          CORNER_POINT        50.00       80.00\n"
                                   "\n\n\n";
    EXPECT_EQ(glyphListing(font, 0), expected);
}

TEST(GlyphListing, ContoursLabelsAndComponentOffsets)
{
    // Point 4 begins the second contour and is off the curve, yet its expected label is
    // START_POINT: the place in the contour goes before the flag. Point 1 is off the curve inside
    // a contour and shows as CURVE_POINT.
    const Bytes square = simpleGlyph({3, 7}, {{0, 0, true}, {10, 0, false}, {10, 10, true}, {0, 10, true},
                                              {20, 20, false}, {30, 20, true}, {30, 30, true}, {20, 30, true}});
    const Bytes tri = simpleGlyph({2}, {{0, 0, true}, {100, 0, true}, {50, 80, false}});
    // Each case lists one glyph of a small font and checks its points in full and some fragments
    // of the text. Where arguments are point numbers, the first counts through the points already
    // placed and the second through those of the new component. In the arguments are points case,
    // point 1 is (100,0) and point 2 of the new triangle is (50,80), so the triangle moves by
    // (50,-80). In the nested case the offsets add up: (10,0) inside and (0,5) outside put the
    // first point at (10,5).
    const struct Case {
        const char *name;
        std::vector<Bytes> glyphs;
        uint16_t glyph;
        std::vector<std::string> points;
        std::vector<std::string> fragments; // texts the listing holds
    } cases[] = {
        {"two contours ending at 3 and 7", {square}, 0,
         {"0 START_POINT 0 0", "1 CURVE_POINT 10 0", "2 CORNER_POINT 10 10", "3 CORNER_POINT 0 10",
          "4 START_POINT 20 20", "5 CORNER_POINT 30 20", "6 CORNER_POINT 30 30", "7 CORNER_POINT 20 30"},
         {"   EndPtsOfContours[     0]:       3\n   EndPtsOfContours[     1]:       7\n\n",
          "      3          CORNER_POINT         0.00       10.00\n\n     2. Contour:\n   -------------\n"
          "      4          START_POINT         20.00       20.00\n"}},
        {"components at (50,20) and (100,0)", {tri, compositeGlyph({{0x2, 0, 50, 20}, {0x3, 0, 100, 0}})}, 1,
         {"0 START_POINT 50 20", "1 CORNER_POINT 150 20", "2 CURVE_POINT 100 100", "3 START_POINT 100 0",
          "4 CORNER_POINT 200 0", "5 CURVE_POINT 150 80"},
         {"   Composite character\n   -------------------\n\n   Flags[hex]:               22\n"
          "   Index:                     0\n   Argument 1:               50\n   Argument 2:               20\n\n"
          "   Arguments are values !\n\n   Flags[hex]:                3\n",
          "     2. Contour:\n"}},
        // Point 2 of the second triangle put onto point 1 of the first.
        {"arguments are points", {tri, compositeGlyph({{0x2, 0, 0, 0}, {0x0, 0, 1, 2}})}, 1,
         {"0 START_POINT 0 0", "1 CORNER_POINT 100 0", "2 CURVE_POINT 50 80", "3 START_POINT 50 -80",
          "4 CORNER_POINT 150 -80", "5 CURVE_POINT 100 0"},
         {"   Arguments are points !\n"}},
        // Point 5 (second contour) of the first square onto point 4 of the
        // second: a shift of (10, 0).
        {"points in a second contour", {square, compositeGlyph({{0x2, 0, 0, 0}, {0x0, 0, 5, 4}})}, 1,
         {"0 START_POINT 0 0", "1 CURVE_POINT 10 0", "2 CORNER_POINT 10 10", "3 CORNER_POINT 0 10",
          "4 START_POINT 20 20", "5 CORNER_POINT 30 20", "6 CORNER_POINT 30 30", "7 CORNER_POINT 20 30",
          "8 START_POINT 10 0", "9 CURVE_POINT 20 0", "10 CORNER_POINT 20 10", "11 CORNER_POINT 10 10",
          "12 START_POINT 30 20", "13 CORNER_POINT 40 20", "14 CORNER_POINT 40 30", "15 CORNER_POINT 30 30"},
         {"     4. Contour:\n"}},
        // A point number above 127 in a byte is a point number, not -56; a
        // number that names no point leaves the component where it is.
        {"a point that is not there", {tri, compositeGlyph({{0x2, 0, 0, 0}, {0x0, 0, 200, 0}})}, 1,
         {"0 START_POINT 0 0", "1 CORNER_POINT 100 0", "2 CURVE_POINT 50 80", "3 START_POINT 0 0",
          "4 CORNER_POINT 100 0", "5 CURVE_POINT 50 80"},
         {"   Argument 1:              200\n"}},
        // A component that is itself composite lists its own components.
        {"nested composite", {tri, compositeGlyph({{0x2, 0, 10, 0}}), compositeGlyph({{0x2, 1, 0, 5}})}, 2,
         {"0 START_POINT 10 5", "1 CORNER_POINT 110 5", "2 CURVE_POINT 60 85"}, {}},
        // Word arguments as points are unsigned too; the metrics line.
        {"word points and metrics", {tri, compositeGlyph({{0x2, 0, 0, 0}, {0x201, 0, 40000, 0}})}, 1,
         {"0 START_POINT 0 0", "1 CORNER_POINT 100 0", "2 CURVE_POINT 50 80", "3 START_POINT 0 0",
          "4 CORNER_POINT 100 0", "5 CURVE_POINT 50 80"},
         {"   Argument 1:            40000\n", "   Arguments are points !\n\n   Use metrics of index:      0\n\n"}},
        {"scale read past, not applied", {tri, compositeGlyph({{0x8 | 0x2, 0, 1, 1}, {0x80 | 0x2, 0, 0, 0}})}, 1,
         {"0 START_POINT 1 1", "1 CORNER_POINT 101 1", "2 CURVE_POINT 51 81", "3 START_POINT 0 0",
          "4 CORNER_POINT 100 0", "5 CURVE_POINT 50 80"},
         {"   Scale this part !\n\n", "   Use 2x2 matrix for this part !\n\n"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MemFont font(glyphTables(c.glyphs));
        const std::string text = glyphListing(font, c.glyph);
        EXPECT_EQ(pointLines(text), c.points);
        for (const std::string &f : c.fragments)
            EXPECT_NE(text.find(f), std::string::npos) << f << "\n" << text;
        // Holds for the cases with point numbers 200 and 40000 too: a number that names no point
        // is not treated as damage.
        EXPECT_EQ(text.find("damaged"), std::string::npos);
    }
}

TEST(GlyphListing, InstructionFieldsRunFiveToALine)
{
    // Twelve one-byte pushes of different values make 24 bytes and 24 fields. Five fields to a
    // line gives four full lines and a last one of four, and as five is odd, some lines break
    // between a push and its value.
    Bytes code;
    for (int i = 0; i < 12; ++i)
        code.insert(code.end(), {0xB0, uint8_t(i)});
    // A composite's program follows its last component.
    const Bytes tri = simpleGlyph({2}, {{0, 0, true}, {100, 0, true}, {50, 80, true}});
    // The same program is put on a simple glyph and on a composite and must give the same block.
    // The glyph under test is the last of its font, as a composite needs the triangle before it.
    for (const auto &glyphs : {std::vector<Bytes>{simpleGlyph({0}, {{1, 1, true}}, code)},
                               std::vector<Bytes>{tri, compositeGlyph({{0x2, 0, 0, 0}}, code)}}) {
        MemFont font(glyphTables(glyphs));
        const std::string text = glyphListing(font, uint16_t(glyphs.size() - 1));
        std::string rows;
        for (int i = 0; i < 12; ++i) {
            char field[40];
            snprintf(field, sizeof field, "%14s%14d", "PUSHB[000]", i);
            rows += field;
        }
        std::string block = "   ";
        // A field is 14 characters wide, so 70 characters are one line of five. The line break and
        // the indent go between lines and not after the last one.
        for (size_t at = 0; at < rows.size(); at += 70)
            block += rows.substr(at, 70) + (at + 70 < rows.size() ? "\n   " : "");
        EXPECT_NE(text.find("   InstructionLength [bytes]:     24\n\n   Instructions:\n   -------------\n\n" + block + "\n"),
                  std::string::npos)
            << text;
    }
}

TEST(GlyphListing, EmptyGlyphAndMissingTables)
{
    const Bytes tri = simpleGlyph({2}, {{0, 0, true}, {100, 0, true}, {50, 80, true}});
    MemFont font(glyphTables({tri, {}}));
    // An empty glyph is no failure: glyphListing checks for status 0, and the banner is the whole
    // listing.
    EXPECT_EQ(glyphListing(font, 1), kBanner + "   ******* glyph [     1] is empty ********\n" + kBanner + "\n\n");
    const struct {
        const char *table;
        uint16_t status;
    } missing[] = {{"head", 3}, {"loca", 4}, {"glyf", 8}};
    // The empty byte list makes glyphTables drop the table. The listing has to be empty as well,
    // so the tables are checked before anything is written.
    for (const auto &m : missing) {
        MemFont without(glyphTables({tri}, {}, {{m.table, {}}}));
        uint16_t status = 0;
        EXPECT_EQ(glyphListing(without, 0, &status), "");
        EXPECT_EQ(status, m.status) << m.table;
    }
    // An index past 'loca': 4, nothing read or written.
    uint16_t status = 0;
    // The font has two glyphs and so three offsets; the third is only the end of glyph 1, and
    // glyph 2 would need a fourth.
    EXPECT_EQ(glyphListing(font, 2, &status), "");
    EXPECT_EQ(status, 4);
    // The largest index a caller can pass. One more than it is 0 in 16 bits, so a bound worked out
    // in that width would let it through.
    EXPECT_EQ(glyphListing(font, 65535, &status), "");
    EXPECT_EQ(status, 4);
    // Glyph 0 is good, so the status can only come from the output file that cannot be opened.
    EXPECT_EQ(ttdumpGlyph(font.font, "/nonexistent/dir/listing.txt", 0), 10);
}

TEST(GlyphListing, AllGlyphsFollowTheirBanner)
{
    const Bytes tri = simpleGlyph({2}, {{0, 0, true}, {100, 0, true}, {50, 80, true}});
    MemFont font(glyphTables({tri, {}, tri}));
    const Listed l = listed(ttdumpAllGlyphs, font.font);
    EXPECT_EQ(l.status, 0);
    const std::string one = glyphListing(font, 0);
    // The listing of glyph 2 is made from that of glyph 0, as both hold the same triangle. Only
    // the first "[     0]", the 8 characters in the banner, is exchanged; the later one belongs to
    // EndPtsOfContours and must stay 0.
    EXPECT_EQ(l.text, kBanner + "   ********* List of all Glyphs ***********\n" + kBanner + "\n" + one
                          + glyphListing(font, 1) + one.substr(0, one.find("[     0]")) + "[     2]"
                          + one.substr(one.find("[     0]") + 8));
    // Listing a single glyph is not tested against maxp, but the list of all glyphs reports its
    // absence with status 5.
    MemFont noMaxp(glyphTables({tri}, {}, {{"maxp", {}}}));
    EXPECT_EQ(listed(ttdumpAllGlyphs, noMaxp.font).status, 5);
}

// Glyph bytes that claim more than they hold, each between two good
// glyphs: the damaged glyph's listing ends with the line, the next glyph
// follows in both listings.
TEST(GlyphListing, DamagedGlyphsEndWithALineAndTheNextFollows)
{
    // The good neighbour has three points and one contour, the values looked for in the short
    // listing's line for glyph 2.
    const Bytes tri = simpleGlyph({2}, {{0, 0, true}, {100, 0, true}, {50, 80, true}}, {}, {0, 0, 100, 80});
    Bytes pastFlags = simpleGlyph({2}, {{0, 0, true}, {100, 0, true}, {50, 80, true}});
    pastFlags[11] = 40; // 41 points, 3 stored
    // One contour ending at point 2, no instructions, then flag 0x09, on the curve and repeated,
    // with a repeat count of 5. That makes six flags where the glyph has three points.
    Bytes repeats = TableBytes().u16(1).u16(0).u16(0).u16(0).u16(0).u16(2).u16(0).u8(0x09).u8(5).u16(0).b;
    Bytes longCode = simpleGlyph({2}, {{0, 0, true}, {100, 0, true}, {50, 80, true}});
    longCode[13] = 200; // instruction length past the glyph
    Bytes falling = simpleGlyph({3, 2}, {{0, 0, true}, {1, 0, true}, {1, 1, true}, {0, 1, true}});
    Bytes shortCoords = simpleGlyph({2}, {{0, 0, true}, {100, 0, true}, {50, 80, true}});
    // The whole glyph has 29 bytes. Less 3 it has 26, which glyphTables pads to 28, still one
    // short of the last y word.
    shortCoords.resize(shortCoords.size() - 3);
    // The first component is good and the second names glyph 9 in a font of three, so the damage
    // shows up after part of the composite has been read.
    const Bytes badComponent = compositeGlyph({{0x2, 0, 0, 0}, {0x2, 9, 0, 0}});
    Bytes cutComponent = compositeGlyph({{0x3, 0, 0, 0}});
    // The record with word arguments ends at byte 18. At 16 bytes the second argument is gone and
    // the length is already a multiple of 4, so no padding takes its place.
    cutComponent.resize(cutComponent.size() - 2);
    // A contour count of 1 and the first word of the box, where a header has 10 bytes.
    const Bytes header = {0, 1, 0, 0};
    // The short listing reads a composite's header only.
    const struct Case {
        const char *name;
        Bytes glyph;
        bool summaryDamaged;
    } cases[] = {
        {"end points past the flags", pastFlags, true}, {"repeat count past the points", repeats, true},
        {"instruction length past the glyph", longCode, true}, {"end points that fall", falling, true},
        {"coordinates cut short", shortCoords, true}, {"component index past the glyph count", badComponent, false},
        {"component record cut short", cutComponent, false}, {"header cut short", header, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MemFont font(glyphTables({tri, c.glyph, tri}));
        uint16_t status = 1;
        const std::string text = glyphListing(font, 1, &status);
        // Damage inside a glyph is told in the text and not by the status, so the list of all
        // glyphs can go on to the next one.
        EXPECT_EQ(status, 0);
        ASSERT_GE(text.size(), 24u);
        EXPECT_EQ(text.substr(text.size() - 25), "   damaged glyph data\n\n\n\n") << text;
        const Listed all = listed(ttdumpAllGlyphs, font.font);
        // Four line ends close the damaged glyph and a fifth opens the next, followed by the
        // banner of glyph 2.
        EXPECT_NE(all.text.find("   damaged glyph data\n\n\n\n\n" + kBanner + "   ************ glyph [     2]"),
                  std::string::npos);
        const Listed summary = listed(ttdumpGlyphSummary, font.font);
        EXPECT_EQ(summary.status, 0);
        // Compared with the case's flag in both directions: the two composites with bad components
        // must not be reported in the short listing, which does not look at their components.
        EXPECT_EQ(summary.text.find("\n   damaged glyph data\n      2        0         1      3") != std::string::npos,
                  c.summaryDamaged)
            << summary.text;
    }
}

TEST(GlyphListing, LocaPastGlyfAndComponentLoops)
{
    const Bytes tri = simpleGlyph({2}, {{0, 0, true}, {100, 0, true}, {50, 80, true}});
    // The second glyph's end offset lies past 'glyf'.
    auto tables = glyphTables({tri, tri, tri});
    // The index follows the order in which glyphTables builds its list, where 'loca' is the fifth
    // table. The reference changes the bytes in place, so the font has to be built after the
    // edits.
    Bytes &loca = tables[4].second;
    // Bytes 8 to 11 are the third offset, both the end of glyph 1 and the start of glyph 2. It
    // becomes 0x0FF0, or 4080, while 'glyf' holds three triangles of 32 bytes, 96 in all.
    loca[11] = 0xF0;
    loca[10] = 0x0F;
    MemFont font(tables);
    EXPECT_NE(glyphListing(font, 1).find("glyph [     1] ************\n" + kBanner + "\n   damaged glyph data\n"),
              std::string::npos);
    EXPECT_NE(listed(ttdumpGlyphSummary, font.font).text.find("   damaged glyph data\n"), std::string::npos);
    // A composite that names itself, and two that name each other.
    MemFont loops(glyphTables({tri, compositeGlyph({{0x2, 1, 0, 0}}), compositeGlyph({{0x2, 3, 0, 0}}),
                               compositeGlyph({{0x2, 2, 0, 0}})}));
    for (uint16_t g : {1, 2, 3})
        EXPECT_NE(glyphListing(loops, g).find("   damaged glyph data\n"), std::string::npos) << g;
}

// A format 4 subtable of segments (start, end, delta) and the final one.
Bytes cmapFormat4(const std::vector<std::array<unsigned, 3>> &segments)
{
    // Segments must come in ascending order, since they are written as given and the closing one
    // at 0xFFFF is added last. Its delta of 1 makes 0xFFFF + 1, which is 0 in 16 bits, so that
    // code leads to glyph 0.
    std::vector<std::array<unsigned, 3>> all = segments;
    all.push_back({0xFFFF, 0xFFFF, 1});
    const unsigned n = unsigned(all.size());
    TableBytes sub;
    // The length is 14 bytes of header, 2 of padding between the end and start codes, and four
    // words for each segment.
    sub.u16(4).u16(16 + 8 * n).u16(0).u16(2 * n).u16(2).u16(0).u16(0);
    for (const auto &s : all)
        sub.u16(s[1]);
    sub.u16(0);
    for (const auto &s : all)
        sub.u16(s[0]);
    for (const auto &s : all)
        sub.u16(s[2]);
    // A range offset of 0 means the glyph is the code plus the delta modulo 65536, with no glyph
    // array behind the segments.
    for (size_t i = 0; i < all.size(); ++i)
        sub.u16(0);
    // A cmap header with one record, platform 3 and encoding 1. The subtable starts at 12, after 4
    // bytes of header and 8 of record; the format 12 test cuts off the same 12 bytes.
    return TableBytes().u16(0).u16(1).u16(3).u16(1).u32(12).bytes(sub.b).b;
}

TEST(GlyphSummary, LinesOfSimpleCompositeAndEmptyGlyphs)
{
    const Bytes tri = simpleGlyph({2}, {{0, 0, true}, {100, 0, true}, {50, 80, true}}, {}, {-10, -20, 110, 90});
    // 'A' shows glyph 1, and the last segment maps 0xFFFF to glyph 0.
    const Bytes cmap = cmapFormat4({{0x41, 0x42, unsigned(1 - 0x41) & 0xFFFF}});
    MemFont font(glyphTables({tri, tri, compositeGlyph({{0x2, 0, 0, 0}}, {}, {1, 2, 3, 4}), {}},
                             {{600, 50}, {500, -10}, {700, 1}, {300, 20}}, {{"cmap", cmap}}));
    const Listed l = listed(ttdumpGlyphSummary, font.font);
    EXPECT_EQ(l.status, 0);
    // The right side bearing is the advance less the left side bearing and the box width: 600 - 50
    // - 120 = 430 for glyph 0, and 500 + 10 - 120 = 390 for glyph 1 with its negative bearing. The
    // composite shows -1 contours and 1 in the next column, the empty glyph zeros and a bearing of
    // 300 - 20 = 280. Glyph 0 keeps code 0 although 0xFFFF maps to it.
    EXPECT_EQ(l.text, kBanner + "   ******** Short character listing *******\n" + kBanner + "\n"
                          "   index Unicode   contours  #digs  totw   lsb   rsb   xmin   xmax   ymin   ymax\n"
                          "   -----------------------------------------------------------------------------\n\n"
                          "      0        0         1      3    600    50   430    -10    110    -20     90\n"
                          "      1       65         1      3    500   -10   390    -10    110    -20     90\n"
                          "      2       66        -1      1    700     1   697      1      3      2      4\n"
                          "      3        0         0      0    300    20   280      0      0      0      0\n");
    // Without a cmap every code is 0; each missing table has its status.
    MemFont bare(glyphTables({tri}));
    EXPECT_NE(listed(ttdumpGlyphSummary, bare.font).text.find("\n      0        0         1      3"), std::string::npos);
    const struct {
        const char *table;
        uint16_t status;
    } missing[] = {{"head", 3}, {"hhea", 7}, {"maxp", 5}, {"hmtx", 6}, {"loca", 4}, {"glyf", 8}};
    for (const auto &m : missing) {
        MemFont without(glyphTables({tri}, {}, {{m.table, {}}}));
        const Listed w = listed(ttdumpGlyphSummary, without.font);
        EXPECT_EQ(w.status, m.status) << m.table;
        EXPECT_EQ(w.text, "") << m.table;
    }
}

TEST(GlyphSummary, FormatTwelveGroupsGiveTheCodes)
{
    const Bytes tri = simpleGlyph({0}, {{0, 0, true}});
    // Format 4 maps 'A' to glyph 1; the format 12 subtable, which wins,
    // maps U+1F600 to glyph 1 and U+20000.. to glyphs 2 and 3 (a later
    // group that reaches glyph 2 again does not count).
    TableBytes twelve;
    // The header takes 16 bytes and each of the three groups 12: first code, last code, glyph of
    // the first code. 0x20001 is the second code of its group and so leads to glyph 3.
    twelve.u16(12).u16(0).u32(16 + 3 * 12).u32(0).u32(3);
    twelve.u32(0x1F600).u32(0x1F600).u32(1).u32(0x20000).u32(0x20001).u32(2).u32(0x30000).u32(0x30000).u32(2);
    const Bytes four = cmapFormat4({{0x41, 0x41, unsigned(1 - 0x41) & 0xFFFF}});
    // Drops the cmap header and record that cmapFormat4 puts in front, leaving the bare subtable
    // for a cmap of two records, whose subtables begin at 4 + 2 * 8 = 20.
    const Bytes fourBody(four.begin() + 12, four.end());
    const Bytes cmap = TableBytes().u16(0).u16(2).u16(3).u16(1).u32(20).u16(3).u16(10).u32(uint32_t(20 + fourBody.size()))
                           .bytes(fourBody).bytes(twelve.b).b;
    MemFont font(glyphTables({tri, tri, tri, tri}, {}, {{"cmap", cmap}}));
    std::vector<unsigned> codes;
    for (const std::string &line : linesOf(listed(ttdumpGlyphSummary, font.font).text)) {
        int g = 0;
        unsigned code = 0;
        if (sscanf(line.c_str(), "  %d %u", &g, &code) == 2)
            codes.push_back(code);
    }
    // One code for each glyph in order. Glyph 1 shows 0x1F600 and not 0x41, and glyph 2 keeps
    // 0x20000, the first code that reached it, over 0x30000.
    EXPECT_EQ(codes, (std::vector<unsigned>{0, 0x1F600, 0x20000, 0x20001}));
}

TEST(GlyphLabelledPoints, ClosesEveryContourAndRefusesWhatDoesNotFit)
{
    // Two contours: points 0 and 1, then point 2 alone, which checks that a contour of one point
    // is closed too.
    const Bytes glyph = simpleGlyph({1, 2}, {{5, 5, true}, {10, 5, false}, {7, 9, true}});
    std::vector<uint8_t> flags(8);
    std::vector<int16_t> types(8);
    std::vector<float> x(8), y(8);
    // Three points and one closing entry for each of the two contours. The call below returns 4,
    // the index of the last of these five entries, not their number.
    EXPECT_EQ(ttGlyphEntryCount(glyph.data(), uint32_t(glyph.size())), 5);
    ASSERT_EQ(ttGlyphLabelledPoints(glyph.data(), uint32_t(glyph.size()), flags.data(), types.data(), x.data(),
                                    y.data(), 8),
              4);
    // Entries 2 and 4 are the closing ones. They repeat the first point of their contour, (5,5)
    // and (7,9), but with the label of a corner instead of a start.
    EXPECT_EQ(std::vector<int16_t>(types.begin(), types.begin() + 5),
              (std::vector<int16_t>{TT_START_POINT, TT_CURVE_POINT, TT_CORNER_POINT, TT_START_POINT, TT_CORNER_POINT}));
    EXPECT_EQ(std::vector<float>(x.begin(), x.begin() + 5), (std::vector<float>{5, 10, 5, 7, 7}));
    EXPECT_EQ(std::vector<float>(y.begin(), y.begin() + 5), (std::vector<float>{5, 5, 5, 9, 9}));
    // Room for four entries where five are needed: the call refuses and does not fill in a part of
    // the outline.
    EXPECT_EQ(ttGlyphLabelledPoints(glyph.data(), uint32_t(glyph.size()), flags.data(), types.data(), x.data(),
                                    y.data(), 4),
              -1);
    // Without its last byte the glyph lacks half of the final y word.
    EXPECT_EQ(ttGlyphLabelledPoints(glyph.data(), uint32_t(glyph.size() - 1), flags.data(), types.data(), x.data(),
                                    y.data(), 8),
              -1);
    // A composite has no points of its own, so both calls give 0, which is distinct from the -1 of
    // a refusal.
    const Bytes composite = compositeGlyph({{0x2, 0, 0, 0}});
    EXPECT_EQ(ttGlyphEntryCount(composite.data(), uint32_t(composite.size())), 0);
    EXPECT_EQ(ttGlyphLabelledPoints(composite.data(), uint32_t(composite.size()), flags.data(), types.data(), x.data(),
                                    y.data(), 8),
              0);
}

} // namespace
