// The CFF build context over small fonts built here and over FreeSerif:
// memory streams, font and glyph accessors, outline records and stems.
#include "cffbuild.h"
#include "cffcharstrings.h"
#include "cffoutline.h"
#include "rwbcharacter.h"
#include "rwbpath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

using namespace cfftest;

// Opens a build context over its own copy of the font bytes and closes it on destruction. The
// context's source stream borrows these bytes rather than copying them, so they must live as long
// as c. The destructor body runs before the members go, which keeps that order. The result of the
// open stays in code for the test to assert on before it uses c.
struct Context {
    Bytes bytes;
    CffBuildContext *c = nullptr;
    int code = -1;
    explicit Context(Bytes b) : bytes(std::move(b)) { code = cffBuildOpen(bytes.data(), uint32_t(bytes.size()), &c); }
    ~Context() { cffBuildClose(&c); }
};

// Sets only the charstrings. Where a test needs string ids, CID keying or font dicts, it fills in
// those fields before building.
FontSpec glyphs(std::vector<std::string> cs)
{
    FontSpec s;
    s.glyphs = std::move(cs);
    return s;
}

// Owns one outline record. points() turns each point into a "type x y" string, so a whole outline
// compares as a list and a mismatch prints readably.
struct Record {
    RwbCharacter *r = rwb_new();
    ~Record() { rwb_delete(&r); }
    std::vector<std::string> points() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < r->pointCount; ++i) {
            char buf[64];
            // %g drops trailing zeros, so a point of type 13 at (110, 10) reads "13 110 10".
            std::snprintf(buf, sizeof buf, "%d %g %g", r->types[i], r->x[i], r->y[i]);
            out.emplace_back(buf);
        }
        return out;
    }
};

// The repository's framing of one glyph read into a BE record.
int readOutline(CffBuildContext *c, int tag, Record &rec)
{
    rwb_path_begin(rec.r);
    rwb_set_format(rec.r, 2);
    rwb_set_unit(rec.r, 1000);
    // The code is held back until the path has been ended, so the record is framed the same way
    // whether or not the glyph reads.
    const int rc = cffReadGlyphToRwb(c, tag, rec.r);
    rwb_path_end(rec.r);
    return rc;
}

} // namespace

// Takes one stream through its states in order: borrowed bytes, an own buffer after the resize,
// growth by writing, and empty after the detach. Each step relies on the position and size left by
// the one before.
TEST(CffMemStream, ResizeSeekWriteAndDetach)
{
    const uint8_t data[] = {1, 2, 3, 4, 5};
    CffMemStream s;
    cffMemStreamInit(&s, data, 5);
    EXPECT_EQ(s.borrowed, data);
    char *p = nullptr;
    EXPECT_EQ(cffMemStreamRead(&s, &p), 5u);
    // The read hands out a pointer into the caller's bytes, not a copy, and moves the position
    // past all five.
    EXPECT_EQ(reinterpret_cast<uint8_t *>(p), data);
    EXPECT_EQ(cffMemStreamRead(&s, &p), 0u); // at the end

    // Borrowed bytes become an own buffer, the new bytes zero.
    ASSERT_EQ(cffMemStreamResize(&s, 7), 0);
    EXPECT_EQ(s.borrowed, nullptr);
    ASSERT_NE(s.buffer, nullptr);
    EXPECT_EQ(Bytes(s.buffer, s.buffer + 7), (Bytes{1, 2, 3, 4, 5, 0, 0}));

    // Seeking past the end fails, lands at the end and sets the error.
    EXPECT_EQ(cffMemStreamSeek(&s, 8), -1);
    EXPECT_EQ(s.position, 7u);
    EXPECT_EQ(s.error, -1);
    // The error stays set until it is cleared, so the test resets it by hand after each failed
    // seek. A seek below zero lands at the start, just as one too far lands at the end.
    s.error = 0;
    EXPECT_EQ(cffMemStreamSeek(&s, -1), -1);
    EXPECT_EQ(s.position, 0u);
    s.error = 0;

    ASSERT_EQ(cffMemStreamSeek(&s, 6), 0);
    // Writing three bytes at 6 in a stream of 7 overwrites the last byte and grows the size to 9.
    // Byte 5 keeps the zero it got from the resize.
    EXPECT_EQ(cffMemStreamWrite(&s, 3, "abc"), 3u);
    EXPECT_EQ(cffMemStreamSize(&s), 9u);
    EXPECT_EQ(cffMemStreamTell(&s), 9);
    const uint8_t *borrowed = data;
    uint8_t *buffer = nullptr;
    uint32_t size = 0;
    // Detaching passes the buffer to the caller, who must release it with free, and leaves the
    // stream empty. The borrowed pointer comes back null because the stream had switched to its
    // own buffer.
    cffMemStreamDetach(&s, &borrowed, &buffer, &size);
    EXPECT_EQ(borrowed, nullptr);
    EXPECT_EQ(size, 9u);
    EXPECT_EQ(Bytes(buffer, buffer + 9), (Bytes{1, 2, 3, 4, 5, 0, 'a', 'b', 'c'}));
    EXPECT_EQ(cffMemStreamSize(&s), 0u);
    std::free(buffer);
    EXPECT_EQ(cffMemStreamTell(nullptr), -1);
}

TEST(CffBuild, StreamsTheReaderAndAWriterAreHanded)
{
    Context ctx(buildFont(glyphs({"endchar", "endchar"})).bytes);
    ASSERT_EQ(ctx.code, 0);
    CffStmCallbacks *stm = &ctx.c->stm;
    // The destination id gives the context's own output stream, so what a writer sends through the
    // callbacks can be read back from the context.
    void *out = stm->open(stm, CFF_DST_STREAM_ID, 0);
    ASSERT_EQ(out, cffBuildOutputStream(ctx.c));
    EXPECT_EQ(stm->write(stm, out, 13, const_cast<char *>("thirteen byte")), 13u);
    // Status depends on the position: 2 at the end, 0 when bytes remain, and 1 once a seek has
    // failed, here to 14 in a stream of 13 bytes.
    EXPECT_EQ(stm->status(stm, out), 2);
    EXPECT_EQ(stm->seek(stm, out, 0), 0);
    EXPECT_EQ(stm->status(stm, out), 0);
    EXPECT_EQ(stm->seek(stm, out, 14), -1);
    EXPECT_EQ(stm->status(stm, out), 1);
    // Opened again, the stream starts empty.
    EXPECT_EQ(stm->open(stm, CFF_DST_STREAM_ID, 0), out);
    EXPECT_EQ(cffMemStreamSize(cffBuildOutputStream(ctx.c)), 0u);
    void *tmp = stm->open(stm, CFF_TMP_STREAM_ID, 0);
    ASSERT_NE(tmp, nullptr);
    EXPECT_NE(tmp, out);
    // An id that is not one of the known streams gives null instead of a new stream.
    EXPECT_EQ(stm->open(stm, 13, 0), nullptr);
    EXPECT_EQ(stm->open(stm, CFF_SRC_STREAM_ID, 0), cffBuildSourceStream(ctx.c));
    EXPECT_EQ(cffBuildSourceStream(ctx.c)->borrowed, ctx.bytes.data());
}

TEST(CffBuild, OpenCodesAndTheFontInfoCopy)
{
    // The pointer starts as a non-null dummy, so the null check below proves that a failed open
    // overwrites it.
    CffBuildContext *c = reinterpret_cast<CffBuildContext *>(1);
    const Bytes junk = {9, 9, 9, 9, 9, 9};
    EXPECT_EQ(cffBuildOpen(junk.data(), uint32_t(junk.size()), &c), 4);
    EXPECT_EQ(c, nullptr);
    // With nowhere to put the context the result is 0, even for bytes that gave 4 above, so 0
    // alone does not mean the font was readable.
    EXPECT_EQ(cffBuildOpen(junk.data(), uint32_t(junk.size()), nullptr), 0);

    FontSpec s = glyphs({"endchar", "endchar", "endchar"});
    s.cid = true;
    s.fdCount = 3;
    s.sids = {1200, 7};
    // These are raw FDSelect bytes: format 0 first, then one font dict index per glyph. Glyphs 0,
    // 1 and 2 therefore use dicts 0, 1 and 2. The sids above start at glyph 1, since glyph 0 has
    // no charset entry.
    s.fdSelect = {0, 0, 1, 2};
    Context ctx(buildFont(s).bytes);
    ASSERT_EQ(ctx.code, 0);
    CffFontInfo *info = cffBuildFontInfo(ctx.c);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->cid.Registry.ptr, "Adobe");
    // The font info is a deep copy: its strings and arrays have addresses of their own, apart from
    // the reader's top dict. A string the font lacks stays null.
    EXPECT_NE(info->cid.Registry.ptr, ctx.c->top->cid.Registry.ptr);
    EXPECT_EQ(info->cid.Registry.impl, -1);
    EXPECT_EQ(info->version.ptr, nullptr);
    EXPECT_NE(info->FDArray.array, ctx.c->top->FDArray.array);
    EXPECT_EQ(cffArrayCount(&info->FDArray.cnt), 3);
    EXPECT_EQ(cffArrayItems(&info->FDArray.cnt, 1), info->FDArray.array);
    EXPECT_EQ(cffArrayItems(&info->XUID.cnt, 0), info->XUID.array);
    EXPECT_EQ(cffBuildIsCid(ctx.c), 1);
    EXPECT_EQ(cffBuildGlyphCount(ctx.c), 3);
    EXPECT_EQ(cffBuildFontDictCount(ctx.c), 3);
    EXPECT_EQ(cffBuildFontDict(ctx.c, 3), nullptr);

    struct Want {
        int tag, cid, fd;
        const char *name;
    };
    // The order inside the loop matters. Looking up the CID makes the glyph current, and
    // cffBuildGlyphFd, which takes no tag, then answers for that glyph.
    for (const Want &w : {Want{1, 1200, 1, "CID1200"}, Want{2, 7, 2, "CID7"}, Want{0, 0, 0, "CID0"}}) {
        EXPECT_EQ(cffBuildCidOfGlyph(ctx.c, w.tag), w.cid);
        EXPECT_EQ(cffBuildGlyphFd(ctx.c), w.fd);
        EXPECT_STREQ(cffBuildNameOfGlyph(ctx.c, w.tag), w.name);
    }
    // Tag 3 is one past the last glyph. The failed lookup also replaces the current glyph with the
    // placeholder, which the next checks look at.
    EXPECT_EQ(cffBuildCidOfGlyph(ctx.c, 3), -1);
    // The placeholder of a CID-keyed font has no name.
    EXPECT_EQ(cffBuildGlyphInfo(ctx.c)->gname.ptr, nullptr);
    EXPECT_EQ(cffBuildGlyphInfo(ctx.c)->flags & CFF_GLYPH_CID, CFF_GLYPH_CID);
}

TEST(CffBuild, NameKeyedGlyphsAndThePlaceholder)
{
    FontSpec s = glyphs({"endchar", "endchar", "endchar"});
    // Standard string ids 34 and 66 are "A" and "a", so glyph 1 is named "A" and has code 65 in
    // the standard encoding.
    s.sids = {34, 66};
    Context ctx(buildFont(s).bytes);
    ASSERT_EQ(ctx.code, 0);
    EXPECT_EQ(cffBuildFontDictCount(ctx.c), 1);
    EXPECT_EQ(cffBuildCidOfGlyph(ctx.c, 1), -1);
    EXPECT_STREQ(cffBuildNameOfGlyph(ctx.c, 1), "A");
    EXPECT_EQ(cffBuildGlyphFd(ctx.c), 0);
    EXPECT_EQ(cffBuildGlyphInfo(ctx.c)->encoding.code, 65);
    // The current glyph is not read again.
    ASSERT_EQ(cffReaderResetGlyphs(cffBuildReader(ctx.c)), 0);
    // The reset cleared the reader's read marks, and reading glyph 1 would set its mark again. The
    // mark still being 0 after this load shows that the context answered from its current glyph.
    // Once that glyph is forgotten, the same load goes to the reader.
    EXPECT_EQ(cffBuildLoadGlyph(ctx.c, 1), 0);
    EXPECT_EQ(cffReaderGlyphIsRead(cffBuildReader(ctx.c), 1), 0);
    cffBuildForgetGlyph(ctx.c);
    EXPECT_EQ(cffBuildLoadGlyph(ctx.c, 1), 0);
    EXPECT_EQ(cffReaderGlyphIsRead(cffBuildReader(ctx.c), 1), 1);
    // A failed load leaves the placeholder.
    EXPECT_NE(cffBuildLoadGlyph(ctx.c, 9), 0);
    EXPECT_STREQ(cffBuildGlyphName(ctx.c), "void");
    EXPECT_EQ(cffBuildGlyphCid(ctx.c), -1);
    EXPECT_EQ(cffBuildGlyphMetrics(ctx.c)->hAdv, 0);
    EXPECT_EQ(cffBuildLoadGlyph(nullptr, 0), -1);
    EXPECT_EQ(cffBuildIsCid(nullptr), 0);
    EXPECT_EQ(cffBuildFontDictCount(nullptr), 1);
}

TEST(CffBuild, UnitsPerEmFromTheFontMatrix)
{
    Context ctx(buildFont(glyphs({"endchar"})).bytes);
    ASSERT_EQ(ctx.code, 0);
    CffFontDict *fd = cffBuildFontDict(ctx.c, 0);
    ASSERT_NE(fd, nullptr);
    struct Case {
        long cnt;
        float m[6];
        double units;
    };
    // The size is the length of (a, c) over the determinant, rounded. For the sheared row that is
    // sqrt(0.0005² + 0.0002²) = 0.0005385 over 0.00000025, or 2154. An empty matrix gives the
    // default of 1000, and a singular one gives 0, not a division by zero.
    const Case cases[] = {
        {6, {0.001f, 0, 0, 0.001f, 0, 0}, 1000},
        {6, {1.f / 2048, 0, 0, 1.f / 2048, 0, 0}, 2048},
        {6, {0.0005f, 0, 0.0002f, 0.0005f, 0, 0}, 2154}, // sheared: sqrt(a² + c²) / det
        {5, {0.001f, 0, 0, 0.001f, 0, 0}, 1000},
        {0, {}, 1000},
        {6, {0.001f, 0.001f, 0.001f, 0.001f, 0, 0}, 0},
    };
    for (const Case &c : cases) {
        // The matrix is changed in the reader's live dict, so the units have to be worked out anew
        // on each call for these cases to pass.
        fd->FontMatrix.cnt = c.cnt;
        std::copy(c.m, c.m + 6, fd->FontMatrix.array);
        EXPECT_EQ(cffBuildUnitsPerEm(ctx.c, 0), c.units) << c.m[0] << " " << c.cnt;
    }
    EXPECT_EQ(cffBuildUnitsPerEm(ctx.c, 1), 0);
    EXPECT_EQ(cffBuildUnitsPerEm(nullptr, 0), 0);
}

TEST(CffBuild, GlyphMetricsHoldTheCurvesExtremes)
{
    // A curve from (0, 0) to (100, 0) bulging to y = 75 at its middle.
    Context ctx(buildFont(glyphs({"endchar", "30 0 0 rmoveto 0 100 100 0 0 -100 rrcurveto endchar"})).bytes);
    ASSERT_EQ(ctx.code, 0);
    ASSERT_EQ(cffBuildLoadGlyph(ctx.c, 1), 0);
    const CffGlyphMetrics *m = cffBuildGlyphMetrics(ctx.c);
    EXPECT_FLOAT_EQ(m->left, 0);
    EXPECT_FLOAT_EQ(m->right, 100);
    EXPECT_FLOAT_EQ(m->bottom, 0);
    // The handles reach y = 100, but the curve peaks at 3/8 · 100 + 3/8 · 100 = 75, so the box
    // follows the curve and not its control points. The leading 30 in the charstring is a width
    // relative to the nominal 100, hence the advance of 130.
    EXPECT_FLOAT_EQ(m->top, 75);
    EXPECT_FLOAT_EQ(m->hAdv, 130);
}

TEST(CffOutline, CharstringsBecomeBePoints)
{
    // A glyph's tag is its place in this list, starting from 0, and the cases below refer to it.
    Context ctx(buildFont(glyphs({
                              "endchar",
                              "10 10 rmoveto 100 0 rlineto 0 100 rlineto -100 0 rlineto endchar",
                              "10 10 rmoveto 100 0 rlineto 0 100 rlineto -100 -100 rlineto endchar",
                              "0 0 rmoveto 1 2 3 4 5 6 7 8 9 10 11 -42 50 flex endchar",
                              "250 endchar",
                              "10 20 hstemhm hintmask:80 5 0 rmoveto 10 10 rlineto cntrmask:80 endchar",
                              "10 10 rlineto endchar",
                          }))
                    .bytes);
    ASSERT_EQ(ctx.code, 0);
    struct Case {
        const char *what;
        int tag;
        std::vector<std::string> points;
        double width, lsb;
    };
    // Charstring deltas add up to absolute points: in the flex, (1, 2) then (3, 4) gives (1, 2)
    // and (4, 6). Contours are closed by a line to the start unless the last point is already
    // there. Glyphs without a width get the default of 500, while "250 endchar" gives 250 + 100 =
    // 350.
    const std::vector<Case> cases = {
        {"move, three lines and the closing point", 1,
         {"12 10 10", "13 110 10", "13 110 110", "13 10 110", "13 10 10"}, 500, 10},
        {"last line on the start point", 2, {"12 10 10", "13 110 10", "13 110 110", "13 10 10"}, 500, 10},
        {"flex as two curves", 3,
         {"12 0 0", "14 1 2", "14 4 6", "13 9 12", "14 16 20", "14 25 30", "13 36 -12", "13 0 0"}, 500, 0},
        {"no contours", 4, {}, 350, 0},
        {"hints leave no trace", 5, {"12 5 0", "13 15 10", "13 5 0"}, 500, 5},
    };
    for (const Case &c : cases) {
        Record rec;
        EXPECT_EQ(readOutline(ctx.c, c.tag, rec), 0) << c.what;
        EXPECT_EQ(rec.points(), c.points) << c.what;
        EXPECT_EQ(rec.r->width, c.width) << c.what;
        EXPECT_EQ(rec.r->lsb, c.lsb) << c.what;
        // The callbacks must not keep a pointer to the record, which is destroyed at the end of
        // each pass.
        EXPECT_EQ(cffBuildGlyphCallbacks(ctx.c)->info, nullptr) << c.what;
    }
    // A line before any move: the path builder's state fault, nothing added.
    Record rec;
    // The read still returns 0 here, so a caller learns of the fault only by asking the record for
    // its status.
    EXPECT_EQ(readOutline(ctx.c, 6, rec), 0);
    EXPECT_EQ(rwb_get_status(rec.r), 108);
    EXPECT_EQ(rec.r->pointCount, 0);
    EXPECT_EQ(readOutline(ctx.c, 7, rec), cffErrBadTag);
    EXPECT_EQ(cffReadGlyphToRwb(nullptr, 1, rec.r), 0);
    EXPECT_EQ(cffReadGlyphToRwb(ctx.c, 1, nullptr), 0);
}

TEST(CffStems, CountedAndCollectedInCharstringOrder)
{
    Context ctx(buildFont(glyphs({
                              "endchar",
                              "10 20 40 40 hstem 30 40 vstem 0 0 rmoveto endchar",
                              "10 20 hstem 30 40 vstem cntrmask:c0 0 0 rmoveto endchar",
                              "10 20 hstemhm 30 40 vstemhm hintmask:c0 0 0 rmoveto hintmask:40 endchar",
                              "0 0 rmoveto endchar",
                              "0 0 rmoveto 5 rlineto endchar",
                          }))
                    .bytes);
    ASSERT_EQ(ctx.code, 0);
    struct Case {
        const char *what;
        int tag;
        std::vector<float> h, v;
    };
    // Stems come out as pairs of absolute edges, so the counts are twice the number of stems. In
    // glyph 1, "10 20 40 40" gives 10 to 30, then 30 + 40 = 70 to 110. Mask bits run from the high
    // end: c0 selects both declared stems, and the later 40 only the second, so just the vertical
    // pair repeats.
    const std::vector<Case> cases = {
        {"two horizontal stems and one vertical", 1, {10, 30, 70, 110}, {30, 70}},
        // The counter mask's stems are skipped, the hints are not.
        {"a counter mask beside the hints", 2, {10, 30}, {30, 70}},
        {"stems repeated by a second hint mask", 3, {10, 30}, {30, 70, 30, 70}},
        {"no hints", 4, {}, {}},
    };
    for (const Case &c : cases) {
        StemArrays *s = nullptr;
        ASSERT_EQ(cffBuildGlyphStems(ctx.c, c.tag, &s), 0) << c.what;
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(std::vector<float>(StemArraysH(s), StemArraysH(s) + StemArraysHCount(s)), c.h) << c.what;
        EXPECT_EQ(std::vector<float>(StemArraysV(s), StemArraysV(s) + StemArraysVCount(s)), c.v) << c.what;
        // A direction without stems has a null array, not an allocated empty one.
        EXPECT_EQ(StemArraysH(s) == nullptr, c.h.empty()) << c.what;
        EXPECT_EQ(cffBuildHasStems(ctx.c, c.tag), c.h.empty() && c.v.empty() ? 0 : 1) << c.what;
        StemArraysFree(&s);
        EXPECT_EQ(s, nullptr);
    }
    // The dummy value shows that a failed collection sets the result to null, leaving the caller
    // nothing to free.
    StemArrays *s = reinterpret_cast<StemArrays *>(1);
    EXPECT_EQ(cffBuildGlyphStems(ctx.c, 5, &s), cffErrStackUnderflow);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(cffBuildGlyphStems(nullptr, 1, &s), 0);
    EXPECT_EQ(StemArraysHCount(s), 0u);
    StemArraysFree(&s);
    EXPECT_EQ(cffBuildHasStems(nullptr, 1), 0);
}

TEST(CffStems, OnlyCounterStemsAreNoHintsAndPrinting)
{
    Context ctx(buildFont(glyphs({"endchar", "10 20 hstem cntrmask:80 endchar"})).bytes);
    ASSERT_EQ(ctx.code, 0);
    // Without a drawing operator the declared stem is still sent at endchar.
    StemArrays *s = nullptr;
    ASSERT_EQ(cffBuildGlyphStems(ctx.c, 1, &s), 0);
    EXPECT_EQ(StemArraysHCount(s), 2u);
    StemArraysFree(&s);

    CffGlyphCallbacks cb{};
    StemArrays only{};
    // The callbacks are driven by hand here, in two passes over the same arrays: 1 counts the
    // edges and 3 stores them. Counter and stem3 stems add nothing to the count.
    ASSERT_EQ(stemCallbacksSetup(&cb, &only, 1), 0);
    cb.stem(&cb, CFF_STEM_CNTR, 1, 2);
    cb.stem(&cb, CFF_STEM_STEM3 | CFF_STEM_VERT, 1, 2);
    EXPECT_EQ(only.hCount + only.vCount, 0u);
    cb.stem(&cb, CFF_STEM_VERT | CFF_STEM_NEW_HINTS, 30, 70);
    ASSERT_EQ(stemCallbacksSetup(&cb, &only, 3), 0);
    // The edge 70.25 differs from the 70 seen while counting, so the printed values must come from
    // this second pass.
    cb.stem(&cb, CFF_STEM_VERT, 30, 70.25f);
    cb.stem(&cb, CFF_STEM_VERT, 1, 2); // more than counted: dropped
    testing::internal::CaptureStdout();
    StemArraysPrint(&only);
    StemArraysPrint(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "v[2] = 30.000 70.250\n");
    // The struct lives on the stack, so its arrays are released with StemArraysClear, which also
    // nulls them, and not with StemArraysFree.
    StemArraysClear(&only);
    EXPECT_EQ(only.v, nullptr);
}
