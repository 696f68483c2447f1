/*
 * Writes outlines and bitmaps in the packings of the character files and reads them back,
 * comparing points, header values and the stored words or bytes. Outline and Bitmap hold the
 * arrays the access functions expect, outlineOf and bitmapOf fill them, and io picks the outline
 * function by packing name. A test creates a file first, because the later calls share its slot,
 * header buffer and access kind. storedB and storedHeader fetch a record without unpacking it,
 * which shows the stored form beside the one read back.
 */
#include "dachar.h"
#include "dafixture.h"
#include "dapack.h"
#include "ftoutlinepath.h"
#include "realfonts.h"
#include "rwbcharacter.h"
#include "rwbcontours.h"
#include "rwbheader.h"

#include <cmath>
#include <cstring>
#include <random>

namespace {

// h is the header, a the contour table, and types, x and y run in parallel with one element per
// point. io may enlarge these three, so after a read the point count is h[7], not their size.
struct Outline {
    std::vector<float> h = std::vector<float>(ZR_HEADER_FLOATS, 0.0f);
    std::vector<int16_t> a = std::vector<int16_t>(6000, 0);
    std::vector<int16_t> types;
    std::vector<float> x, y;
};

// An outline of the given points with the header the outline library keeps.
Outline outlineOf(int number, const std::vector<int> &types, const std::vector<float> &x,
                  const std::vector<float> &y)
{
    RwbCharacter *rec = rwb_new();
    rwb_set_number_and_widths(rec, number, 500, 0);
    std::vector<int16_t> t(types.begin(), types.end());
    rwb_set_points(rec, int(t.size()), t.data(), x.data(), y.data());
    rwb_update_header(rec, 0, 1);
    Outline o;
    std::memcpy(o.h.data(), rec->header, sizeof(float) * ZR_HEADER_FLOATS);
    // The first two words of the table join to its length in words, which sets how much is copied.
    // Both copies must be made before rwb_delete ends the record.
    std::memcpy(o.a.data(), rec->contours, sizeof(int16_t) * size_t(rwbJoinWords(rec->contours)));
    o.types = t;
    o.x = x;
    o.y = y;
    rwb_delete(&rec);
    return o;
}

struct DaPackTest : dafix::DaFileTest {
    std::vector<int16_t> b = std::vector<int16_t>(70000, 0);

    // Writes or reads o through the access operation of the file type.
    int io(const char *mode, const char *type, Outline &o, int *number, int pointCapacity = 0)
    {
        int acap = int(o.a.size()), bcap = int(b.size()), st = -1;
        int np = pointCapacity;
        // Without a given capacity the arrays grow to at least 30000 points, so a read has room
        // and a caller must trim them before comparing sizes. A given capacity is passed on as it
        // is, and the caller has to supply arrays of that length.
        if (!np) {
            np = std::max<int>(int(o.types.size()), 30000);
            o.types.resize(size_t(np));
            o.x.resize(size_t(np));
            o.y.resize(size_t(np));
        }
        // The packing name, not the type of the file, selects the function: these two names go
        // through bechar_io and the rest, known or not, through zrchar_io.
        if (std::strcmp(type, "be") == 0 || std::strcmp(type, "qq") == 0) {
            const int limit = 0;
            bechar_io(mode, &slot, number, &kind, header.data(), &capacity, o.h.data(), o.a.data(),
                      &acap, b.data(), &bcap, o.types.data(), o.x.data(), o.y.data(), &np, type,
                      &limit, &st);
        } else {
            zrchar_io(mode, &slot, number, &kind, type, header.data(), &capacity, o.h.data(),
                      o.a.data(), &acap, b.data(), &bcap, o.types.data(), o.x.data(), o.y.data(),
                      &np, &st);
        }
        if (st == 0 && !std::strchr("WwNnAa", mode[0]))
            pointCapacity = np;
        return st;
    }
    // The stored words of a character: its B array as written.
    std::vector<int16_t> storedB(int number)
    {
        std::vector<float> h(ZR_HEADER_FLOATS);
        std::vector<int16_t> a(6000), words(70000);
        int acap = int(a.size()), bcap = int(words.size()), st = -1;
        zrrecord_io("READ", &slot, &number, &kind, header.data(), &capacity, h.data(), a.data(),
                    &acap, words.data(), &bcap, &st);
        EXPECT_EQ(st, 0);
        // Trims the buffer to the length given by its first two words, which are included in it.
        words.resize(size_t(rwbJoinWords(words.data())));
        return words;
    }
    std::vector<float> storedHeader(int number)
    {
        std::vector<float> h(ZR_HEADER_FLOATS);
        std::vector<int16_t> a(6000), words(70000);
        int acap = int(a.size()), bcap = int(words.size()), st = -1;
        zrrecord_io("READ", &slot, &number, &kind, header.data(), &capacity, h.data(), a.data(),
                    &acap, words.data(), &bcap, &st);
        return h;
    }
};

// Real glyphs of a cubic and a quadratic font go through every outline
// packing and read back as they were; the caller's record is left alone.
TEST_F(DaPackTest, RealGlyphsReadBackEqual)
{
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    struct Case {
        const char *fileType;
        const char *packing;
    } cases[] = {{"zr", "ZR"}, {"zr", "ro"}, {"zr", "SB"}, {"be", "be"}, {"qq", "qq"}};
    int fileNo = 0;
    for (const char *font : {kFreeSerif, kLiberationMono}) {
        FT_Face face;
        ASSERT_EQ(FT_New_Face(library, font, 0, &face), 0) << font;
        std::vector<Outline> glyphs;
        // Steps through the font by sevens until 25 glyphs with points are found, so the sample
        // spreads beyond the first few.
        for (FT_UInt g = 1; g < FT_UInt(face->num_glyphs) && glyphs.size() < 25; g += 7) {
            RwbCharacter *rec = rwb_new();
            if (ftFillRecord(face, g, rec) && rwb_get_point_count(rec) > 0) {
                rwb_update_header(rec, 1, 1);
                Outline o;
                std::memcpy(o.h.data(), rec->header, sizeof(float) * ZR_HEADER_FLOATS);
                std::memcpy(o.a.data(), rec->contours, sizeof(int16_t) * size_t(rwbJoinWords(rec->contours)));
                const int n = rwb_get_point_count(rec);
                o.types.assign(rec->types, rec->types + n);
                o.x.assign(rec->x, rec->x + n);
                o.y.assign(rec->y, rec->y + n);
                glyphs.push_back(o);
            }
            rwb_delete(&rec);
        }
        ASSERT_GT(glyphs.size(), 10u) << font;
        for (const Case &c : cases) {
            const std::string p = path(("real" + std::to_string(++fileNo) + "." + c.fileType).c_str());
            createFile(p, c.fileType);
            for (size_t i = 0; i < glyphs.size(); ++i) {
                // io enlarges the point arrays it is given, so it works on a copy, and x is cut
                // back to its old length before it is compared.
                Outline copy = glyphs[i];
                int number = int(i) + 1;
                ASSERT_EQ(io("WRITE", c.packing, copy, &number), 0) << font << c.packing << i;
                EXPECT_EQ(copy.h, glyphs[i].h) << c.packing;
                copy.x.resize(glyphs[i].x.size());
                copy.a.resize(glyphs[i].a.size());
                EXPECT_EQ(copy.x, glyphs[i].x) << c.packing;
                EXPECT_EQ(copy.a, glyphs[i].a) << c.packing;
            }
            // Writing back, closing and opening again makes the reads start from the file and not
            // from what the writes left in the buffer.
            ASSERT_EQ(control(3, p), 0);
            ASSERT_EQ(control(5, p), 0);
            kind = ' ';
            ASSERT_EQ(control(1, p), 0);
            for (size_t i = 0; i < glyphs.size(); ++i) {
                const Outline &want = glyphs[i];
                Outline got;
                int number = int(i) + 1;
                ASSERT_EQ(io("READ", c.packing, got, &number), 0) << font << c.packing << i;
                const size_t n = want.types.size();
                ASSERT_EQ(got.h[7], float(n)) << font << c.packing << i;
                for (size_t k = 0; k < n; ++k) {
                    int type = want.types[k];
                    // The packings "be" and "qq" keep a 15 when it follows a 14; elsewhere, or as
                    // the first point, it returns as 13. The packings used with "zr" files keep
                    // the type as it is.
                    if (c.fileType[0] != 'z' && type == 15 && (k == 0 || want.types[k - 1] != 14))
                        type = 13;
                    ASSERT_EQ(got.types[k], type) << font << c.packing << i << " " << k;
                    ASSERT_EQ(got.x[k], want.x[k]) << font << c.packing << i << " " << k;
                    ASSERT_EQ(got.y[k], want.y[k]) << font << c.packing << i << " " << k;
                }
                // The header stores these values as whole numbers, so the expected ones are
                // rounded first.
                for (int k = 8; k < 16; ++k)
                    EXPECT_EQ(got.h[size_t(k)], std::nearbyint(want.h[size_t(k)])) << k;
                EXPECT_EQ(got.h[16], 1.0f);
            }
            control(5, p);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}

TEST_F(DaPackTest, LargeOutlineIsScaled)
{
    createFile(path("large.zr"), "zr");
    // x runs from -20000 to 40000, and the width of 60000 exceeds 32767, the largest signed 16-bit
    // value. Shifted to start at 0 and divided by 2 it ends at 30000, which the stored header must
    // show.
    Outline o = outlineOf(3, {12, 13, 14, 15}, {-20000, 40000, 10000, -20000}, {0, 100, 30000, -500});
    const Outline before = o;
    int number = 3;
    ASSERT_EQ(io("WRITE", "ZR", o, &number), 0);
    // The shift and the division happen on copies.
    EXPECT_EQ(o.h, before.h);
    EXPECT_EQ(std::vector<float>(o.x.begin(), o.x.begin() + 4), before.x);
    const std::vector<float> stored = storedHeader(3);
    EXPECT_EQ(stored[16], 2.0f);
    EXPECT_EQ(stored[12], 0.0f);
    EXPECT_EQ(stored[13], 30000.0f); // xmax - xmin, halved
    const std::vector<int16_t> words = storedB(3);
    ASSERT_EQ(words.size(), 10u);
    // The offset from xmin is stored plus 1, since a 0 couldn't carry the minus sign that marks
    // the start point.
    EXPECT_EQ(words[2], -1); // the point on xmin packs as 1, marked first
    Outline got;
    ASSERT_EQ(io("READ", "ZR", got, &number), 0);
    // The points return multiplied by the scale but still counted from xmin: -20000 becomes 0 and
    // 40000 becomes 60000. y keeps its origin, and the tolerance of 2 covers what the halving
    // rounds off.
    const float wantX[] = {0, 60000, 30000, 0};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(got.types[size_t(k)], o.types[size_t(k)]);
        EXPECT_NEAR(got.x[size_t(k)], wantX[k], 2.0f) << k;
        EXPECT_NEAR(got.y[size_t(k)], o.y[size_t(k)], 2.0f) << k;
    }
}

TEST_F(DaPackTest, TangentAfterCornerReadsAsCorner)
{
    struct Case {
        const char *packing;
        std::vector<int> types;
        // In the first row the 15 after 13 and the 15 after 12 come back as 13, while the one
        // after 14 survives. In "qq" the last 15 follows another 15, not a 14, and changes as
        // well.
        std::vector<int> back;
    } cases[] = {
        {"be", {12, 13, 15, 14, 15, 12, 15}, {12, 13, 13, 14, 15, 12, 13}},
        {"qq", {12, 14, 15, 15}, {12, 14, 15, 13}},
        {"ZR", {12, 13, 15, 14, 15}, {12, 13, 15, 14, 15}},
    };
    createFile(path("tangent.be"), "be");
    int number = 0;
    for (const Case &c : cases) {
        ++number;
        std::vector<float> x, y;
        for (size_t k = 0; k < c.types.size(); ++k) {
            x.push_back(float(10 * k));
            y.push_back(float((k * 37) % 11));
        }
        Outline o = outlineOf(number, c.types, x, y);
        int n = number;
        ASSERT_EQ(io("WRITE", c.packing, o, &n), 0) << c.packing;
        Outline got;
        ASSERT_EQ(io("READ", c.packing, got, &n), 0) << c.packing;
        got.types.resize(c.back.size());
        EXPECT_EQ(std::vector<int>(got.types.begin(), got.types.end()), c.back) << c.packing;
    }
}

TEST_F(DaPackTest, ReadingRefusesTooFewPoints)
{
    createFile(path("few.zr"), "zr");
    Outline o = outlineOf(4, {12, 14, 14, 14, 14}, {0, 10, 20, 30, 40}, {0, 5, 9, 5, 0});
    int number = 4;
    ASSERT_EQ(io("WRITE", "ZR", o, &number), 0);
    struct Case {
        const char *packing;
        int capacity;
        // Five points need a capacity of 5; one less gives 17. With the name "XX", which is no
        // known packing, a capacity of 1 is enough, so the limit isn't applied there.
        int status;
    } cases[] = {{"ZR", 4, 17}, {"ZR", 5, 0}, {"SB", 4, 17}, {"XX", 1, 0}};
    for (const Case &c : cases) {
        Outline got;
        got.types.resize(5);
        got.x.resize(5);
        got.y.resize(5);
        EXPECT_EQ(io("READ", c.packing, got, &number, c.capacity), c.status) << c.packing;
    }
    Outline check = o;
    EXPECT_EQ(io("CHECK", "ZR", check, &number), 0);
    Outline tooBig = outlineOf(5, {12, 14}, {0, 10}, {0, 5});
    // The header now claims 40000 points while the arrays hold 2. Passing the capacity 2 keeps io
    // from enlarging them, and the write is refused on the mismatch.
    tooBig.h[7] = 40000;
    number = 5;
    EXPECT_EQ(io("WRITE", "ZR", tooBig, &number, 2), 17);
}

// A bitmap of scan lines; each line a list of column positions.
struct Bitmap {
    // Column positions of the lines one after another. 32000 closes a line, so it can't be used as
    // a column.
    std::vector<uint16_t> r = std::vector<uint16_t>(4000, 0);
    // s[0] is the number of entries used in r, s[1] the number of lines, and s[2 + l] the 1-based
    // start of line l in r.
    std::vector<int32_t> s = std::vector<int32_t>(1000, 0);
};

Bitmap bitmapOf(const std::vector<std::vector<int>> &lines)
{
    Bitmap bm;
    int used = 0;
    bm.s[1] = int32_t(lines.size());
    for (size_t l = 0; l < lines.size(); ++l) {
        bm.s[2 + l] = used + 1;
        for (int v : lines[l])
            bm.r[size_t(used++)] = uint16_t(v);
        bm.r[size_t(used++)] = 32000;
    }
    bm.s[0] = used;
    return bm;
}

std::vector<std::vector<int>> linesOf(const Bitmap &bm)
{
    std::vector<std::vector<int>> out;
    for (int l = 0; l < bm.s[1]; ++l) {
        std::vector<int> line;
        for (int k = bm.s[size_t(2 + l)] - 1; bm.r[size_t(k)] != 32000; ++k)
            line.push_back(bm.r[size_t(k)]);
        out.push_back(line);
    }
    return out;
}

TEST_F(DaPackTest, BitmapLinesPackAsByteStreams)
{
    using Lines = std::vector<std::vector<int>>;
    struct Case {
        const char *what;
        const char *mode;
        Lines lines;
        std::vector<int> bytes;
    } cases[] = {
        {"distances", "WRITE", {{1, 4, 10, 11}}, {0, 3, 6, 1, 0}},
        {"long distance", "write", {{5, 305}}, {4, 130, 44, 0}},
        {"folded", "WWRF", {{2, 3}, {2, 3}, {2, 3}}, {1, 1, 2, 0}},
        {"unfolded", "WRITE", {{2, 3}, {2, 3}, {2, 3}}, {1, 1, 0, 1, 1, 0, 1, 1, 0}},
        {"empty line", "WRITE", {{}}, {0, 0}},
        {"two empty folded", "wwrf", {{}, {}}, {1, 0}},
        {"mixed", "WWRF", {{}, {7, 9}, {7, 9}, {1, 2}}, {0, 0, 6, 2, 1, 0, 0, 1, 0}},
    };
    createFile(path("bits.sc"), "sc");
    int number = 0;
    for (const Case &c : cases) {
        ++number;
        Bitmap bm = bitmapOf(c.lines);
        const Bitmap before = bm;
        Outline o = outlineOf(number, {}, {}, {});
        int acap = int(o.a.size()), bcap = int(b.size()), rcap = int(bm.r.size()),
            scap = int(bm.s.size()), st = -1, n = number;
        scchar_io(c.mode, &slot, &n, &kind, header.data(), &capacity, o.h.data(), o.a.data(), &acap,
                  b.data(), &bcap, bm.r.data(), &rcap, bm.s.data(), &scap, &st);
        ASSERT_EQ(st, 0) << c.what;
        EXPECT_EQ(bm.r, before.r) << c.what;
        const std::vector<int16_t> words = storedB(number);
        std::vector<int> bytes;
        // Words 0 and 1 are the length; the stream follows, high byte of a word first. An odd
        // stream is filled up with a zero byte, which is checked before it is cut off.
        for (size_t w = 2; w < words.size(); ++w) {
            bytes.push_back(uint16_t(words[w]) >> 8);
            bytes.push_back(uint16_t(words[w]) & 0xFF);
        }
        if (c.bytes.size() % 2)
            EXPECT_EQ(bytes.back(), 0) << c.what;
        bytes.resize(c.bytes.size());
        EXPECT_EQ(bytes, c.bytes) << c.what;

        Bitmap got;
        rcap = int(got.r.size());
        scap = int(got.s.size());
        n = number;
        scchar_io("READ", &slot, &n, &kind, header.data(), &capacity, o.h.data(), o.a.data(), &acap,
                  b.data(), &bcap, got.r.data(), &rcap, got.s.data(), &scap, &st);
        ASSERT_EQ(st, 0) << c.what;
        EXPECT_EQ(linesOf(got), c.lines) << c.what;
    }
}

TEST_F(DaPackTest, BitmapRefusals)
{
    createFile(path("refuse.sc"), "sc");
    struct Case {
        const char *what;
        float width;
        int rcap;
        int scap;
        // With their end marks the four lines take 4 * 3 = 12 entries in r, and 2 + 4 = 6 in s, so
        // 5 and 4 are too few. A width of 40000 doesn't fit a signed 16-bit word and stops the
        // write with 21.
        int status;
    } cases[] = {
        {"wide", 40000, 4000, 1000, 21},
        {"few runs", 500, 5, 1000, 17},
        {"few lines", 500, 4000, 4, 17},
        {"fits", 500, 4000, 1000, 0},
    };
    int number = 0;
    for (const Case &c : cases) {
        Bitmap bm = bitmapOf({{1, 5}, {1, 5}, {2, 9}, {4, 6}});
        Outline o = outlineOf(++number, {}, {}, {});
        o.h[8] = c.width;
        int acap = int(o.a.size()), bcap = int(b.size()), rcap = int(bm.r.size()),
            scap = int(bm.s.size()), st = -1, n = number;
        scchar_io("WRITE", &slot, &n, &kind, header.data(), &capacity, o.h.data(), o.a.data(),
                  &acap, b.data(), &bcap, bm.r.data(), &rcap, bm.s.data(), &scap, &st);
        if (c.status == 21) {
            EXPECT_EQ(st, 21) << c.what;
            continue;
        }
        ASSERT_EQ(st, 0) << c.what;
        Bitmap got;
        rcap = c.rcap;
        scap = c.scap;
        scchar_io("READ", &slot, &n, &kind, header.data(), &capacity, o.h.data(), o.a.data(), &acap,
                  b.data(), &bcap, got.r.data(), &rcap, got.s.data(), &scap, &st);
        EXPECT_EQ(st, c.status) << c.what;
    }
}

// Damaged contour tables, point arrays and bitmap streams give status
// codes, never a fault.
TEST_F(DaPackTest, DamagedCharactersNeverCrash)
{
    const std::string p = path("damaged.zr");
    createFile(p, "zr");
    Outline o = outlineOf(1, {12, 14, 15, 13, 12, 14, 14}, {0, 50, 90, 40, 10, 20, 30},
                          {0, 60, 10, -20, 5, 25, 5});
    int number = 1;
    ASSERT_EQ(io("WRITE", "ZR", o, &number), 0);
    Bitmap bm = bitmapOf({{1, 5}, {1, 5}, {}, {300, 302}});
    Outline bh = outlineOf(2, {}, {}, {});
    int acap = int(bh.a.size()), bcap = int(b.size()), rcap = int(bm.r.size()),
        scap = int(bm.s.size()), st = -1, n = 2;
    scchar_io("WWRF", &slot, &n, &kind, header.data(), &capacity, bh.h.data(), bh.a.data(), &acap,
              b.data(), &bcap, bm.r.data(), &rcap, bm.s.data(), &scap, &st);
    ASSERT_EQ(st, 0);
    // The new file ends at word 1024 and the two characters follow it in the buffer. A round
    // starts from this copy, so the damage of one round doesn't add to that of the next.
    const std::vector<int16_t> image(header.begin(), header.begin() + 4096);
    std::mt19937 random(105);
    for (int round = 0; round < 300; ++round) {
        std::copy(image.begin(), image.end(), header.begin());
        // One to four words change. About two in three get a value from 0 to 39, which can pass
        // for a small length or coordinate, and the rest get 16 random bits.
        for (int i = 0, changes = 1 + int(random() % 4); i < changes; ++i)
            header[1025 + random() % 80] = int16_t(random() % 3 ? random() % 40 : random());
        Outline got;
        got.types.resize(12);
        got.x.resize(12);
        got.y.resize(12);
        int m = random() % 2 + 1;
        const char *packing[] = {"ZR", "RO", "SB", "be"};
        // The capacity of 1 to 12 stays within the arrays of 12 points. The status isn't compared:
        // a round passes when the calls return.
        if (m == 1)
            io("READ", packing[random() % 4], got, &m, int(random() % 12) + 1);
        Bitmap into;
        rcap = int(random() % 40);
        scap = int(random() % 12);
        m = 2;
        scchar_io("READ", &slot, &m, &kind, header.data(), &capacity, bh.h.data(), bh.a.data(),
                  &acap, b.data(), &bcap, into.r.data(), &rcap, into.s.data(), &scap, &st);
    }
}

} // namespace
