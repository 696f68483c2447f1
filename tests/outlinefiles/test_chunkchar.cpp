// Characters of chunked files as outline-record arrays.
#include "chunkchar.h"
#include "chunkfixtures.h"
#include "dachar.h"
#include "realfonts.h"
#include "sfntfile.h"
#include "sfntglyf.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The arrays of one character: contours of the given points each.
constexpr int kPoints = 2048, kContours = 200;

// Caller-side buffers for qjchar_io, either filled from test contours or left blank to receive a
// character. The raw pointers lead into the object's own vectors, which are declared first because
// members are initialised in that order. A copy would still point into the vectors of its source,
// so pass the object by reference.
struct Arrays {
    std::vector<float> header = std::vector<float>(ZR_HEADER_FLOATS), xs = std::vector<float>(kPoints),
                       ys = std::vector<float>(kPoints);
    std::vector<int16_t> table = std::vector<int16_t>(6 * kContours + 2), kinds = std::vector<int16_t>(kPoints);
    float *h = header.data(), *x = xs.data(), *y = ys.data();
    int16_t *c = table.data(), *types = kinds.data();

    // Lays the contours out as one character, without bounds checks: there may be at most
    // kContours of them, with at most the given number of points in total. Without contours the
    // point count is 0 and the object serves as a target for reading.
    explicit Arrays(const std::vector<std::vector<TestPoint>> &contours = {}, float width = 600,
                    size_t points = kPoints)
    {
        // Resizing can move the storage of the vectors, so the three pointers are taken again. h
        // and c stay valid because their vectors keep their size.
        if (points != kPoints) {
            xs.resize(points);
            ys.resize(points);
            kinds.resize(points);
            x = xs.data();
            y = ys.data();
            types = kinds.data();
        }
        int n = 0;
        float box[4] = {1e9f, -1e9f, 1e9f, -1e9f};
        for (size_t k = 0; k < contours.size(); ++k) {
            int16_t *w = c + 2 + 6 * k;
            // Position of the contour's first point, counted from 3 with 2 for each point before
            // it and split in base 2048 to fit 16-bit words. A contour that follows 4 points gets
            // 11, stored as 0 and 11.
            const int address = 2 * n + 3;
            w[0] = int16_t(address / 2048);
            w[1] = int16_t(address % 2048);
            w[2] = k == 0 ? 1 : -1;
            w[3] = int16_t(k);
            // A count above 32767 turns negative in this word, 40000 into -25536, so it has to be
            // read back through uint16_t.
            w[5] = int16_t(contours[k].size());
            for (const TestPoint &p : contours[k]) {
                types[n] = p.type;
                x[n] = p.x;
                y[n] = p.y;
                box[0] = std::min(box[0], p.x);
                box[1] = std::max(box[1], p.x);
                box[2] = std::min(box[2], p.y);
                box[3] = std::max(box[3], p.y);
                ++n;
            }
        }
        // The length includes these two words, so two contours give 14. Even kContours contours
        // need just 1202 words, below 2048, which lets the tests take c[1] alone as the length.
        const int words = int(6 * contours.size() + 2);
        c[0] = int16_t(words / 2048);
        c[1] = int16_t(words % 2048);
        h[7] = float(n);
        h[8] = width;
        // Word 9 takes Xmin, and words 12 to 15 the box in the order Xmin, Xmax, Ymin, Ymax.
        // Without points the box still holds its seeds of 1e9, so zeros are written instead.
        h[9] = n ? box[0] : 0;
        for (int i = 0; i < 4; ++i)
            h[12 + i] = n ? box[i] : 0;
    }

    // Runs one mode of qjchar_io on these arrays: 1 reads, 2 and 7 step to the next and previous
    // character, 3 stores, 4 adds, 5 appends, 6 deletes and 8 compares. Modes 2, 5 and 7 return
    // the number they reached through the pointer. The default point capacity does not follow a
    // resized object, so pass the real size there.
    int io(int mode, QjFontFile *f, uint32_t *number, int32_t contourCapacity = 6 * kContours + 2,
           int32_t pointCapacity = kPoints)
    {
        // Starts at -1 so that a call which returns 0 without setting the status fails the
        // comparison.
        int status = -1;
        const int rc = qjchar_io(mode, f, number, h, c, contourCapacity, types, x, y, pointCapacity, &status);
        EXPECT_EQ(rc, status);
        return rc;
    }
};

// The simple glyphs of a TrueType font as contours of points: the first
// point of a contour is the start point, on-curve points are type 14, an
// off-curve point 15, an off-curve point after another 13.
std::vector<std::vector<std::vector<TestPoint>>> fontGlyphs(const char *path, uint32_t from, uint32_t count)
{
    // Failing to read the font or find its tables leaves this list empty, which the caller notices
    // by the number of glyphs. Skipped glyphs leave no gap, so an index here is not a glyph
    // number.
    std::vector<std::vector<std::vector<TestPoint>>> out;
    SfntFont *font = nullptr;
    if (SfntRead(&font, path) != 0)
        return out;
    SfntTableEntry *head = nullptr, *loca = nullptr, *glyf = nullptr;
    if (SfntFindTable(font, 0x68656164, &head) && SfntFindTable(font, 0x6C6F6361, &loca) &&
        SfntFindTable(font, 0x676C7966, &glyf) && head->length >= 54) {
        LocaTable offsets = {};
        // This big-endian word of the head table tells whether loca holds 16-bit or 32-bit
        // offsets. It is the reason for checking the table length first.
        const int16_t format = int16_t((head->data[50] << 8) | head->data[51]);
        if (SfntExtIntLoca(&offsets, loca->data, loca->length, format, glyf->length) == 0) {
            for (uint32_t g = from; g < from + count; ++g) {
                uint32_t length = 0;
                const uint8_t *bytes =
                    ttGlyphData(glyf->data, glyf->length, offsets.offsets, offsets.count, g, &length);
                GlyfGlyph glyph = {};
                if (!bytes || SfntExtIntGlyf(&glyph, bytes, length) != 0)
                    continue;
                if (const GlyfSimple *simple = glyfSimple(&glyph)) {
                    std::vector<std::vector<TestPoint>> contours;
                    // The stored coordinates are differences from the previous point, and that
                    // chain runs on from one contour to the next. The sums therefore start anew
                    // for a glyph but not for a contour.
                    int x = 0, y = 0;
                    for (int k = 0; k < simple->contourCount; ++k) {
                        std::vector<TestPoint> points;
                        bool offBefore = false;
                        for (int i = simple->contours[k].first; i <= simple->contours[k].last; ++i) {
                            x += simple->points[i].x;
                            y += simple->points[i].y;
                            const bool on = simple->points[i].flags & 1;
                            // The start point gets 12 whether or not it lies on the curve, yet it
                            // still counts as the point before the next one. On, off, off, on
                            // becomes 12, 15, 13, 14.
                            const int16_t type = points.empty() ? 12 : on ? 14 : offBefore ? 13 : 15;
                            points.push_back({type, float(x), float(y)});
                            offBefore = !on;
                        }
                        contours.push_back(points);
                    }
                    out.push_back(contours);
                }
                SfntFreeGlyf(&glyph);
            }
            SfntFreeLoca(&offsets);
        }
    }
    SfntClose(&font);
    return out;
}

const std::vector<TestPoint> kInner = {{12, 200, 100}, {15, 300, 150}, {13, 250, 300}, {14, 220, 310}};

TEST(ChunkChar, CharactersReadBackEqual)
{
    struct Case {
        const char *name;
        std::vector<std::vector<TestPoint>> contours;
    };
    const Case cases[] = {
        {"one contour", {kSquare}},
        {"outer and inner contours of every point type", {kSquare, kInner}},
        {"below the baseline and left of the origin", {{{12, -80, -210}, {14, 40, -210}, {15, 40, 90}}}},
        {"coordinates beyond 16 bits", {{{12, 0, -40000}, {13, 70000, 0}, {14, 35000, 50000}}}},
        {"no points", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        int status = -1;
        QjFontFile *f = openQj(2, dir.file("chars.qj"), &status);
        Arrays in(c.contours);
        uint32_t number = 0x41;
        ASSERT_EQ(in.io(3, f, &number), 0);
        closeQj(&f);
        // Opening the file again makes the comparison depend on its bytes and not on state left in
        // memory by the store.
        f = openQj(4, dir.file("chars.qj"), &status);
        ASSERT_EQ(status, 0);
        Arrays out;
        ASSERT_EQ(out.io(1, f, &number), 0);
        const int n = int(in.h[7]);
        ASSERT_EQ(out.h[7], n);
        EXPECT_EQ(out.h[3], 0x41);
        EXPECT_EQ(out.h[8], in.h[8]);
        // Storing has also shifted the arrays of the source, so both sides are compared after the
        // move. The case that runs from -80 to 40 ends as 0 to 120.
        EXPECT_EQ(out.h[12], 0);
        // Large coordinates are stored divided by a whole scale. The largest value here, 70000,
        // takes scale 3, so rounding moves a value by up to 1.5, within the tolerance of 2.
        for (int i = 13; i <= 15; ++i)
            EXPECT_NEAR(out.h[i], in.h[i], 2) << i; // half a scale step
        EXPECT_EQ(out.h[10], out.h[13]);
        ASSERT_EQ(out.c[1], in.c[1]);
        for (int w = 2; w < in.c[1]; ++w)
            EXPECT_EQ(out.c[w], in.c[w]) << w;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(out.types[i], in.types[i]) << i;
            EXPECT_NEAR(out.x[i], in.x[i], 2) << i; // in.x was moved so that Xmin is 0
            EXPECT_NEAR(out.y[i], in.y[i], 2) << i;
        }
        closeQj(&f);
    }
}

// Contour point counts are unsigned 16-bit values: a contour of more than
// 32767 points keeps its count, and the next contour its first point.
TEST(ChunkChar, ContoursOfMoreThan32767PointsReadBackEqual)
{
    constexpr int kLong = 40000;
    std::vector<TestPoint> longContour;
    // Rows of 1000 points keep the values small: the last point, i = 39999, lies at 1099, 139. The
    // scale stays 1 and the test is about counts alone.
    for (int i = 0; i < kLong; ++i)
        longContour.push_back({14, float(100 + i % 1000), float(100 + i / 1000)});
    const std::vector<std::vector<TestPoint>> contours = {longContour, kSquare};
    const size_t total = kLong + kSquare.size();
    struct Case {
        const char *name;
        bool writeRecord, readRecord; // as record arrays, else as a hinted glyph
    };
    const Case cases[] = {
        {"record arrays", true, true},
        {"record arrays read as a hinted glyph", true, false},
        {"hinted glyph", false, false},
        {"hinted glyph read as record arrays", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        int status = -1;
        QjFontFile *f = openQj(2, dir.file("long.qj"), &status);
        ASSERT_EQ(status, 0);
        uint32_t number = 7;
        if (c.writeRecord) {
            Arrays in(contours, 600, total);
            ASSERT_EQ(in.io(3, f, &number, 6 * kContours + 2, int32_t(total)), 0);
        } else {
            HintGlyph *g = hint_glyph_new(2, uint32_t(total));
            g->lists = f->lists;
            g->pointCount = uint32_t(total);
            g->contourCount = 2;
            // A hinted glyph gives the index of a contour's last point, counted through the whole
            // glyph, where the record arrays give a start address and a count. Here the two
            // indexes are 39999 and 40003.
            g->contours[0] = HintContour{kLong - 1, 1, 0, 0};
            g->contours[1] = HintContour{int32_t(total) - 1, -1, 1, 0};
            g->xMin = g->yMin = 1e9f;
            g->xMax = g->yMax = -1e9f;
            size_t i = 0;
            for (const auto &contour : contours)
                for (const TestPoint &p : contour) {
                    g->points[i++] = HintPoint{p.type, p.x, p.y};
                    g->xMin = std::min(g->xMin, p.x);
                    g->xMax = std::max(g->xMax, p.x);
                    g->yMin = std::min(g->yMin, p.y);
                    g->yMax = std::max(g->yMax, p.y);
                }
            g->width = 600;
            g->lsb = g->xMin;
            ASSERT_EQ(qj_hint_glyph_io(3, f, g, &number), 0);
            deleteGlyph(g);
        }
        if (c.readRecord) {
            Arrays out({}, 600, total);
            ASSERT_EQ(out.io(1, f, &number, 6 * kContours + 2, int32_t(total)), 0);
            ASSERT_EQ(out.h[7], float(total));
            ASSERT_EQ(out.c[1], 14);
            EXPECT_EQ(uint16_t(out.c[2 + 5]), kLong);
            // The second contour starts after 40000 points, at 80003, stored as 39 and 131. Had
            // the first count been taken as negative, this address would be wrong.
            EXPECT_EQ(out.c[2 + 6] * 2048 + out.c[2 + 7], 2 * kLong + 3);
            EXPECT_EQ(out.c[2 + 6 + 5], 4);
            for (size_t i = 0; i < kSquare.size(); ++i) {
                EXPECT_EQ(out.types[kLong + i], kSquare[i].type) << i;
                EXPECT_NEAR(out.y[kLong + i], kSquare[i].y, 2) << i;
            }
        } else {
            // An empty glyph is enough here, since reading gives it room for all 40004 points. The
            // record arrays must instead be sized by the caller.
            HintGlyph *back = hint_glyph_new(0, 0);
            ASSERT_EQ(qj_hint_glyph_io(1, f, back, &number), 0);
            ASSERT_EQ(back->contourCount, 2u);
            EXPECT_EQ(back->contours[0].last, kLong - 1);
            EXPECT_EQ(back->contours[1].last, int32_t(total) - 1);
            ASSERT_EQ(back->pointCount, total);
            for (size_t i = 0; i < kSquare.size(); ++i) {
                EXPECT_EQ(back->points[kLong + i].type, kSquare[i].type) << i;
                EXPECT_NEAR(back->points[kLong + i].y, kSquare[i].y, 2) << i;
            }
            deleteGlyph(back);
        }
        closeQj(&f);
    }
}

TEST(ChunkChar, RealGlyphsReadBackEqual)
{
    for (const char *path : {kLiberationMono, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
        SCOPED_TRACE(path);
        const auto glyphs = fontGlyphs(path, 3, 120);
        // Guards against an empty or tiny sample, with which the comparisons below would pass
        // while checking next to nothing.
        ASSERT_GT(glyphs.size(), 60u);
        ScratchDir dir;
        int status = -1;
        QjFontFile *f = openQj(2, dir.file("real.qj"), &status, 300000);
        // Kept until the file is read back, because storing shifts x and the box. The file has to
        // equal these shifted arrays, not the glyphs as they came from the font.
        std::vector<std::unique_ptr<Arrays>> written;
        for (size_t g = 0; g < glyphs.size(); ++g) {
            written.push_back(std::make_unique<Arrays>(glyphs[g]));
            uint32_t number = uint32_t(g + 1);
            ASSERT_EQ(written.back()->io(3, f, &number), 0) << g;
        }
        ASSERT_EQ(qjfile_control(3, &f, nullptr, nullptr, &status), 0);
        closeQj(&f);
        f = openQj(4, dir.file("real.qj"), &status);
        ASSERT_EQ(status, 0);
        size_t kinds[16] = {};
        for (size_t g = 0; g < glyphs.size(); ++g) {
            const Arrays &in = *written[g];
            Arrays out;
            uint32_t number = uint32_t(g + 1);
            ASSERT_EQ(out.io(1, f, &number), 0);
            ASSERT_EQ(out.h[7], in.h[7]);
            // Real glyphs have whole coordinates that fit 16 bits without scaling, so nothing is
            // rounded and the values must be equal exactly.
            EXPECT_EQ(out.h[13], in.h[13]);
            EXPECT_EQ(out.h[14], in.h[14]);
            EXPECT_EQ(out.h[15], in.h[15]);
            EXPECT_TRUE(std::equal(in.c, in.c + in.c[1], out.c)) << g;
            for (int i = 0; i < int(in.h[7]); ++i) {
                ++kinds[in.types[i]];
                ASSERT_EQ(out.types[i], in.types[i]) << g << " " << i;
                ASSERT_EQ(out.x[i], in.x[i]) << g << " " << i;
                ASSERT_EQ(out.y[i], in.y[i]) << g << " " << i;
            }
        }
        // Makes sure that the sample contained each point type, without which the loop above would
        // prove less than it seems to.
        for (int type : {12, 13, 14, 15})
            EXPECT_GT(kinds[type], 0u) << type;
        closeQj(&f);
    }
}

TEST(ChunkChar, ScaleFactorFollowsTheLargestValue)
{
    struct Case {
        const char *name;
        float word, value;
        int scale;
    };
    // The scale is the quotient by 32767 rounded up: 40000 / 32767 is about 1.22 and gives 2,
    // 70000 / 32767 is about 2.14 and gives 3.
    const Case cases[] = {
        {"all within 16 bits", 15, 32767, 1},
        {"Ymin of -40000", 14, -40000, 2},
        {"width of 70000", 8, 70000, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Arrays a({kSquare});
        a.h[int(c.word)] = c.value;
        int scale = 0;
        zrtoqj_scale(a.h, &scale);
        EXPECT_EQ(scale, c.scale);
    }
}

TEST(ChunkChar, WritingMovesTheCharacterToXminZero)
{
    ScratchDir dir;
    int status = -1;
    QjFontFile *f = openQj(2, dir.file("move.qj"), &status);
    Arrays a({{{12, 120, 0}, {14, 520, 0}, {14, 520, 700}}});
    uint32_t number = 1;
    uint32_t contourSize = 0;
    // Called directly rather than through qjchar_io, so that the encoded parts can be inspected in
    // f->writeParts.
    ASSERT_EQ(record_to_qj(f, number, a.h, a.c, &contourSize, a.x, a.y, a.types), 0);
    EXPECT_EQ(a.h[12], 0);
    EXPECT_EQ(a.h[13], 400);
    EXPECT_EQ(a.x[0], 0);
    EXPECT_EQ(a.x[1], 400);
    const uint8_t *hp = f->writeParts.part[0] + 4;
    EXPECT_EQ(int16_t(qj_rd16(f, hp + 14)), 0);
    EXPECT_EQ(int16_t(qj_rd16(f, hp + 16)), 400);
    // A start point at Xmin is stored as -1, the others as magnitudes of 1 and up.
    const uint8_t *pp = f->writeParts.part[2] + 4;
    // A point takes two 16-bit numbers, x before y. Adding 1 to the value lets even a 0 carry a
    // sign: y = 0 is stored as 1, x = 400 as 401 and y = 700 as 701.
    EXPECT_EQ(int16_t(qj_rd16(f, pp)), -1);
    EXPECT_EQ(int16_t(qj_rd16(f, pp + 2)), 1);
    EXPECT_EQ(int16_t(qj_rd16(f, pp + 4)), 401);
    EXPECT_EQ(int16_t(qj_rd16(f, pp + 10)), 701);
    EXPECT_EQ(contourSize, 16u);
    closeQj(&f);
}

TEST(ChunkChar, ReadingCorrectsAWrongHeaderBoxWithoutWritingTheFile)
{
    ScratchDir dir;
    const std::string path = dir.file("box.qj");
    int status = -1;
    QjFontFile *f = openQj(2, path, &status);
    Arrays a({{{12, 0, 0}, {14, 400, 0}, {14, 400, 710}}});
    uint32_t number = 8;
    ASSERT_EQ(a.io(3, f, &number), 0);
    QjCharLocation loc;
    ASSERT_EQ(GetActQJChar(f, 8, &loc), 0);
    // File position of Ymax: the start of the chunk, the record's offset within it, 4 bytes ahead
    // of the header words and 20 bytes from there to Ymax.
    const uint32_t ymaxAt = f->chunk[QJ_ZRDT].offset + loc.offset + 4 + 20;
    closeQj(&f);
    Bytes bytes = fileBytes(path);
    // The file is little-endian, so the low byte goes first: 700 is 0x2BC, written as BC 02. The
    // points still reach up to 710.
    bytes[ymaxAt] = 700 & 0xFF;
    bytes[ymaxAt + 1] = 700 >> 8;
    writeFileBytes(path, bytes);
    // A read-only file gives the header as stored, 700, while one open for update gives the limit
    // of the points, 710. Neither may change the file.
    for (int mode : {4, 1}) {
        SCOPED_TRACE(mode);
        f = openQj(mode, path, &status);
        ASSERT_EQ(status, 0);
        // Taken after the open, because opening for update can itself rewrite parts of the file.
        const Bytes before = fileBytes(path);
        Arrays out;
        ASSERT_EQ(out.io(1, f, &number), 0);
        EXPECT_EQ(out.h[15], mode == 4 ? 700 : 710);
        EXPECT_EQ(out.y[2], 710);
        closeQj(&f);
        EXPECT_EQ(fileBytes(path), before);
    }
}

TEST(ChunkChar, UnchangedCharactersAreNotWrittenAgain)
{
    ScratchDir dir;
    int status = -1;
    QjFontFile *f = openQj(2, dir.file("same.qj"), &status);
    // Stored with instruction blocks, which the comparison leaves out.
    HintGlyph *g = makeGlyph(kSquare);
    g->lists = f->lists;
    QjInstrBlock &slot = g->blocks[0];
    slot.data = static_cast<uint16_t *>(std::calloc(1, 2));
    slot.capacity = slot.usNumOfInstr = 1;
    uint32_t number = 4;
    ASSERT_EQ(qj_hint_glyph_io(3, f, g, &number), 0);
    deleteGlyph(g);
    Arrays a;
    ASSERT_EQ(a.io(1, f, &number), 0);
    outfile_reset_failures();
    // Storing an equal character returns 0 as usual but skips the write. Mode 8 reports the same
    // equality without storing, and it treats an absent character as different.
    ASSERT_EQ(a.io(3, f, &number), 0);
    EXPECT_EQ(a.io(8, f, &number), 0);
    EXPECT_EQ(outfile_count(OUTFILE_OP_WRITE), 0);
    a.y[1] += 5;
    EXPECT_EQ(a.io(8, f, &number), QJ_DIFFERS);
    uint32_t absent = 99;
    EXPECT_EQ(a.io(8, f, &absent), QJ_DIFFERS);
    EXPECT_EQ(outfile_count(OUTFILE_OP_WRITE), 0);
    ASSERT_EQ(a.io(3, f, &number), 0);
    EXPECT_GT(outfile_count(OUTFILE_OP_WRITE), 0);
    closeQj(&f);
}

TEST(ChunkChar, ModesAndTheirStatusCodes)
{
    ScratchDir dir;
    const std::string path = dir.file("modes.qj");
    int status = -1;
    QjFontFile *f = openQj(2, path, &status);
    Arrays a({kSquare, kInner});
    uint32_t number = 5;
    ASSERT_EQ(a.io(4, f, &number), 0);
    EXPECT_EQ(a.io(4, f, &number), QJ_CHAR_EXISTS);
    // Mode 5 takes the number above the highest one, here 6, and hands it back, where mode 4
    // insists on the number it was given.
    ASSERT_EQ(a.io(5, f, &number), 0);
    EXPECT_EQ(number, 6u);
    number = 0;
    Arrays b;
    ASSERT_EQ(b.io(2, f, &number), 0);
    EXPECT_EQ(number, 5u);
    number = 9;
    ASSERT_EQ(b.io(7, f, &number), 0);
    EXPECT_EQ(number, 6u);
    // Contour table and point arrays one short of the character.
    EXPECT_EQ(b.io(1, f, &number, 6 * 2 + 1), QJ_SMALL_ARRAYS);
    EXPECT_EQ(b.io(1, f, &number, 6 * 2 + 2, 7), QJ_SMALL_ARRAYS);
    // Two contours need 14 table words and their points 8 places. Capacities of exactly that size
    // must pass.
    EXPECT_EQ(b.io(1, f, &number, 6 * 2 + 2, 8), 0);
    ASSERT_EQ(b.io(6, f, &number), 0);
    EXPECT_EQ(b.io(1, f, &number), QJ_NO_CHAR);
    closeQj(&f);
    f = openQj(4, path, &status);
    // Mode 8 is refused as well although it stores nothing, so a comparison needs a file that is
    // open for writing.
    for (int mode : {3, 4, 5, 8}) {
        number = 20;
        EXPECT_EQ(a.io(mode, f, &number), QJ_READ_ONLY) << mode;
    }
    closeQj(&f);
}

} // namespace
