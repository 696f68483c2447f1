// The glyph program of a hinting glyph: the pushes, the fixed frame
// (SMD, SVTCA[y], IUP), the marks, and the ten phases of each axis, each
// case a small glyph with the code records that show it.
#include "hintglyphfixture.h"
#include "ttcurvelinks.h"
#include "ttlinelinks.h"
#include "ttreferences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Ops = std::vector<uint8_t>;
using Values = std::vector<int>;


} // namespace

TEST(TtProgram, PushesAreWrittenInRunsFromTheLastValue)
{
    const auto encode = [](const Values &v, int size, int *status) {
        std::vector<int32_t> values(v.begin(), v.end());
        std::vector<uint8_t> out(size_t(size) + 1, 0xEE);
        int end = 0;
        *status = tt_push_encode(values.data(), int(values.size()), out.data(), &end, size);
        out.resize(size_t(end));
        return out;
    };
    Values bytes300;
    for (int i = 0; i < 300; ++i)
        bytes300.push_back(i % 200);
    const struct {
        const char *what;
        Values values;
        Ops head; // the program's first bytes
        size_t length;
    } cases[] = {
        {"three bytes", {1, 2, 3}, {0xB2, 3, 2, 1}, 4},
        {"minus one is a word", {-1}, {0xB8, 0xFF, 0xFF}, 3},
        {"a word", {300}, {0xB8, 0x01, 0x2C}, 3},
        {"alternating classes", {5, 300, 5}, {0xB0, 5, 0xB8, 0x01, 0x2C, 0xB0, 5}, 7},
        {"300 bytes: the last 255 first", bytes300, {0x40, 255, uint8_t(299 % 200), uint8_t(298 % 200)}, 2 + 255 + 2 + 45},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        int status = -1;
        const std::vector<uint8_t> out = encode(c.values, 1000, &status);
        EXPECT_EQ(status, 0);
        ASSERT_EQ(out.size(), c.length);
        EXPECT_EQ(Ops(out.begin(), out.begin() + long(c.head.size())), c.head);
        const ReadProgram back = readProgram(out.data(), int(out.size()));
        EXPECT_EQ(back.values, c.values);
    }
    // The second run of the 300: NPUSHB 45 with the first 45, the first on top.
    int status = -1;
    const std::vector<uint8_t> out = encode(bytes300, 1000, &status);
    EXPECT_EQ(out[257], 0x40);
    EXPECT_EQ(out[258], 45);
    EXPECT_EQ(out.back(), 0);
    // Room: none at all, a run of n values in n bytes, a run one byte short.
    const struct {
        int size, status;
    } rooms[] = {{0, TT_CODE_FULL}, {3, TT_VALUES_FULL}, {4, 0}};
    for (const auto &r : rooms) {
        int s = -1;
        encode({1, 2, 3}, r.size, &s);
        EXPECT_EQ(s, r.status) << r.size;
    }
    encode({300, 301}, 4, &status);
    EXPECT_EQ(status, TT_CODE_FULL);
    // Eight values are the longest PUSHB: its nine bytes fill a buffer of
    // nine exactly, with nothing written past it.
    const std::vector<int32_t> eight{1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<uint8_t> exact(9);
    int end = 0;
    EXPECT_EQ(tt_push_encode(eight.data(), 8, exact.data(), &end, 9), 0);
    EXPECT_EQ(end, 9);
    EXPECT_EQ(exact, (Ops{0xB7, 8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST(TtProgram, FrameAndMinimumDistances)
{
    {
        HintFixture f({box(0, 0, 100, 100)});
        qj_instr_blocks_free(f.g->blocks);
        std::free(f.g->blocks);
        f.g->blocks = nullptr;
        const ReadProgram r = buildProgram(f);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.bytes.empty()) << "no code blocks, no program";
    }
    {
        // Blocks without a record that yields instructions, and no point
        // that needs one (off-curve points are in-line): SVTCA[y] IUP[x]
        // IUP[y] is dropped.
        HintFixture f({{{0, 0, false}, {100, 0, false}, {50, 100, false}}});
        f.code(16, {0, 1, 0}); // a SPUR becomes nothing
        const ReadProgram r = buildProgram(f);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.bytes.empty()) << testing::PrintToString(r.values) << testing::PrintToString(r.ops);
    }
    // One vertical line on the left of a box (points 0 and 3): on x the
    // line, then points 1 and 2 moved from it; on y no level, so every point
    // is touched.
    const Ops touches = {0x2E, 0x2E, 0x2E, 0x2E, 0x31, 0x30};
    const struct {
        int16_t mdY, mdX;
        Values values;
        Ops ops;
    } cases[] = {
        {64, 64, {1, 0, 3, 0, 1, 2, 0, 1, 2, 3}, {0x17, 0x2F, 0x3C, 0x10, 0xC0, 0xC0, 0x00}},
        {64, 32, {32, 1, 0, 3, 0, 1, 2, 64, 0, 1, 2, 3}, {0x1A, 0x17, 0x2F, 0x3C, 0x10, 0xC0, 0xC0, 0x00, 0x1A}},
        {48, 64, {1, 0, 3, 0, 1, 2, 48, 0, 1, 2, 3}, {0x17, 0x2F, 0x3C, 0x10, 0xC0, 0xC0, 0x00, 0x1A}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "minimum distances y " << c.mdY << " x " << c.mdX);
        HintFixture f({box(0, 0, 100, 100)});
        f.setWidths({}, 0, 0, c.mdY, c.mdX);
        f.code(TT_ABSVERTLINE, {0});
        const ReadProgram r = buildProgram(f);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.values, c.values);
        Ops ops = c.ops;
        ops.insert(ops.end(), touches.begin(), touches.end());
        EXPECT_EQ(r.ops, ops);
        EXPECT_EQ(r.depth, r.values.size());
    }
}

TEST(TtProgram, MarksAreClearedAndPointNumbersSkipClosingPoints)
{
    HintFixture f({box(0, 0, 100, 100), box(20, 20, 80, 80)});
    f.code(TT_HORCURVEXTR, {2}).code(TT_RELHORCURVE, {6, 1, -1}).code(TT_HORIZSERIF, {0, 3, -1, -1});
    f.code(TT_VERTPEAK, {7, 0}).code(TT_HORPEAK, {8});
    std::vector<int16_t> before;
    for (uint32_t i = 0; i < f.g->pointCount; ++i)
        before.push_back(f.g->points[i].type);
    tt_mark_points(f.g);
    EXPECT_TRUE(f.g->points[2].type & MARK_YTOUCH);
    EXPECT_TRUE(f.g->points[6].type & MARK_CURVE_LINK);
    EXPECT_TRUE(f.g->points[0].type & MARK_SERIF_START);
    EXPECT_TRUE(f.g->points[4].type & MARK_SERIF_START) << "the closing point shares its first point's marks";
    tt_clear_marks(f.g);
    const ReadProgram r = buildProgram(f);
    EXPECT_EQ(r.status, 0);
    for (uint32_t i = 0; i < f.g->pointCount; ++i)
        EXPECT_EQ(f.g->points[i].type, before[i]) << i;
    // Hint points 0..4 and 5..9; the closing points stand for the first.
    const int hints[] = {0, 3, 4, 5, 8, 9};
    const int glyph[] = {0, 3, 0, 4, 7, 4};
    for (size_t i = 0; i < std::size(hints); ++i)
        EXPECT_EQ(hint_to_glyf_point(f.g, hints[i]), glyph[i]) << hints[i];
    for (int p : {0, 3, 4, 7})
        EXPECT_EQ(hint_to_glyf_point(f.g, glyf_to_hint_point(f.g, p)), p);
}

// Phase 1 and 2 groups: every point of the glyph on the record's line.
TEST(TtProgram, LineGroupsOfTwoThreeAndFive)
{
    struct Case {
        const char *what;
        std::vector<std::vector<HPoint>> contours;
        int kind;
        Values values;
        Ops ops;
    };
    const std::vector<HPoint> three = {{0, 0}, {50, 0}, {100, 0}, {100, 100}, {0, 100}};
    const std::vector<HPoint> five = {{0, 0}, {25, 0}, {50, 0}, {75, 0}, {100, 0}, {100, 100}, {0, 100}};
    const Case cases[] = {
        {"a line of two points", {box(0, 0, 100, 100)}, TT_ABSHORIZLINE, {1, 0, 1}, {0x17, 0x2F, 0x3C}},
        {"three on a height", {three}, TT_RELLINEFOGL, {2, 0, 1, 2}, {0x3F, 0x3C, 0x3C}},
        {"five on a height", {five}, TT_RELLINEFOGL, {4, 2, 0, 1, 2, 3, 4}, {0x17, 0x3F, 0x3C}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HintFixture f(c.contours);
        f.setHeights({700, 500, 0});
        // Points in a row on a line are in-line, the ends are not; the
        // line's middle points still join as they lie on it.
        f.code(c.kind, {0, 2});
        const ReadProgram r = buildProgram(f);
        ASSERT_EQ(r.status, 0);
        const Ops y = axisOps(r, 1);
        ASSERT_GE(y.size(), c.ops.size());
        EXPECT_EQ(Ops(y.begin(), y.begin() + long(c.ops.size())), c.ops);
        // The y values follow the x axis's touches of every candidate.
        const size_t xValues = axisOps(r, 0).size();
        ASSERT_GE(r.values.size(), xValues + c.values.size());
        EXPECT_EQ(Values(r.values.begin() + long(xValues), r.values.begin() + long(xValues + c.values.size())),
                  c.values);
    }
}

// Stem links: distance types by spot records, MIRP with a control value,
// the single width around the links, and a stem without anchored reference.
TEST(TtProgram, StemLinksTakeTheirDistanceTypeAndSingleWidth)
{
    const struct {
        const char *what;
        int spot; // 0 none, 20 left, 21 right
        float top; // the stem's point above (100) or below (-100) the reference
        int width; // stem-width index
        uint8_t move;
    } cases[] = {
        {"above, no spot: gray", 0, 100, -1, 0xD4},
        {"above, right: white", 21, 100, -1, 0xD6},
        {"above, left: black", 20, 100, -1, 0xDD},
        {"below, right: black", 21, -100, -1, 0xDD},
        {"below, left: white", 20, -100, -1, 0xD6},
        {"above, no spot, control value", 0, 100, 0, 0xF4},
        {"below, right, control value", 21, -100, 0, 0xFD},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        HintFixture f({box(0, 0, 100, c.top)});
        f.setWidths({150}, 0, 0, 64, 64);
        f.setHeights({0, 0});
        f.code(TT_ABSHORIZLINE, {0}).code(TT_RELHORIZLINE, {2, 0, int16_t(c.width)});
        if (c.spot)
            f.code(c.spot, {2});
        const ReadProgram r = buildProgram(f);
        ASSERT_EQ(r.status, 0);
        const Ops y = axisOps(r, 1);
        const Ops link = c.width < 0 ? Ops{0x10, 0x17, c.move, 0x3C} : Ops{0x10, 0x17, c.move, 0x3C};
        ASSERT_GE(y.size(), 7u);
        EXPECT_EQ(Ops(y.begin() + 3, y.begin() + 7), link);
    }
    {
        // The autohinter's single width: SSW 1200, SSWCI 48 before the links
        // of each axis, 0 and 0 after them.
        HintFixture f({box(0, 0, 100, 100)});
        f.setWidths({}, 1200, 48, 64, 64);
        f.code(TT_ABSHORIZLINE, {0}).code(TT_RELHORIZLINE, {2, 0, -1});
        const ReadProgram r = buildProgram(f);
        ASSERT_EQ(r.status, 0);
        const Ops y = axisOps(r, 1);
        EXPECT_EQ(Ops(y.begin() + 3, y.begin() + 11), (Ops{0x1F, 0x1E, 0x10, 0x17, 0xD4, 0x3C, 0x1F, 0x1E}));
        const size_t x = axisOps(r, 0).size();
        EXPECT_EQ(Values(r.values.begin() + long(x) + 3, r.values.begin() + long(x) + 5), (Values{1200, 48}));
        EXPECT_EQ(Values(r.values.begin() + long(x) + 9, r.values.begin() + long(x) + 11), (Values{0, 0}));
    }
    {
        // A stem whose reference is anchored nowhere gets no instructions.
        HintFixture f({box(0, 0, 100, 100)});
        f.code(TT_RELHORIZLINE, {2, 0, -1});
        testing::internal::CaptureStderr();
        const ReadProgram r = buildProgram(f);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), ">>> ERROR: absolute reference stem not found !\n");
        EXPECT_EQ(r.status, 0);
        for (uint8_t op : r.ops)
            EXPECT_FALSE(op >= 0xC0) << "no MDRP or MIRP";
    }
    {
        // A chain: the second stem's reference is the first stem's point,
        // whatever order the records were stored in.
        HintFixture f({box(0, 0, 100, 100), box(0, 200, 100, 300)});
        f.code(TT_ABSHORIZLINE, {0}).code(TT_RELHORIZLINE, {7, 2, -1}).code(TT_RELHORIZLINE, {2, 0, -1});
        const ReadProgram r = buildProgram(f);
        ASSERT_EQ(r.status, 0);
        int links = 0;
        for (uint8_t op : axisOps(r, 1))
            links += op == 0xD4;
        EXPECT_EQ(links, 2);
    }
}

// Phases 4 to 6 and 8: points below, above and between the levels.
TEST(TtProgram, PointsOutsideAndBetweenTheLevels)
{
    // A glyph with lines at 0 and 700 and points at 350, 800 and -100.
    const std::vector<HPoint> shape = {{0, 0}, {100, 0}, {150, 350}, {100, 700}, {0, 700}, {-40, 800}, {-50, -100}};
    HintFixture f({shape});
    f.code(TT_ABSHORIZLINE, {0}).code(TT_ABSHORIZLINE, {3});
    TtAxis a{&f.lists, f.g, 1, 0, {}, {}, {}};
    std::vector<TtEntry> room(64);
    TtEntries absolute{room.data(), 0, 32}, scratch{room.data() + 32, 0, 32};
    a.absolute = absolute;
    tt_mark_points(f.g);
    collect_absolute_lines(&a, &a.absolute);
    ASSERT_EQ(a.absolute.count, 4);
    TtLevel low{}, high{};
    ASSERT_TRUE(lowest_reference(&a, &low));
    ASSERT_TRUE(highest_reference(&a, &high));
    EXPECT_EQ(low.coordinate, 0);
    EXPECT_EQ(high.coordinate, 700);
    const struct {
        const char *what;
        void (*collect)(const TtAxis *, TtEntries *);
        std::vector<int> points;
    } phases[] = {
        {"below", collect_below_lowest, {6}},
        {"above", collect_above_highest, {5}},
        {"between", collect_between_levels, {2}},
        {"unreferenced", collect_unreferenced, {}},
    };
    for (const auto &p : phases) {
        SCOPED_TRACE(p.what);
        scratch.count = 0;
        p.collect(&a, &scratch);
        std::vector<int> got;
        for (int i = 0; i < scratch.count; ++i)
            got.push_back(scratch.e[i].point);
        EXPECT_EQ(got, p.points);
    }
    // Between: SRP1 on the first point at 0, SRP2 on the first at 700, IP.
    scratch.count = 0;
    collect_between_levels(&a, &scratch);
    std::vector<int32_t> v(64);
    std::vector<uint8_t> b(64);
    TtValues values{v.data(), 0, 64};
    TtCode code{b.data(), 0, 64};
    ASSERT_EQ(emit_interpolations(&a, &scratch, &values, &code), 0);
    EXPECT_EQ(Values(v.begin(), v.begin() + values.count), (Values{0, 3, 2}));
    EXPECT_EQ(Ops(b.begin(), b.begin() + code.length), (Ops{0x11, 0x12, 0x39}));
    // A room check: two values are not enough.
    TtValues small{v.data(), 0, 2};
    for (int i = 0; i < scratch.count; ++i)
        scratch.e[i].done = false;
    EXPECT_EQ(emit_interpolations(&a, &scratch, &small, &code), TT_VALUES_FULL);
    tt_clear_marks(f.g);
}

TEST(TtProgram, HeightLevelsUseTwilightPoints)
{
    // A VERTPEAK naming height 1 (y 700) is the only level of the y axis.
    HintFixture f({{{0, 100}, {100, 100}, {50, 800}}});
    f.setHeights({0, 700});
    f.code(TT_VERTPEAK, {2, 1});
    const ReadProgram r = buildProgram(f);
    ASSERT_EQ(r.status, 0);
    const Ops y = axisOps(r, 1);
    // Below 700: SZP0 0, SRP0 twilight 1, MDRP on 0 and 1, SZP0 1; above:
    // point 2 (the peak, flag 2: no rounding).
    EXPECT_EQ(Ops(y.begin(), y.begin() + 5), (Ops{0x13, 0x10, 0xC0, 0xC0, 0x13}));
    EXPECT_EQ(Ops(y.begin() + 5, y.end()), (Ops{0x13, 0x10, 0xC0, 0x13}));
    const size_t x = axisOps(r, 0).size();
    EXPECT_EQ(Values(r.values.begin() + long(x), r.values.begin() + long(x) + 5), (Values{0, 1, 0, 1, 1}));
}

TEST(TtProgram, SerifsCurveAnchorsAndCurveLinks)
{
    {
        // HORIZSERIF (a, b): y moves b from a, x moves a from b.
        HintFixture f({box(0, 0, 100, 100)});
        f.code(TT_HORIZSERIF, {1, 2, -1, -1});
        const ReadProgram r = buildProgram(f);
        ASSERT_EQ(r.status, 0);
        const Ops x = axisOps(r, 0), y = axisOps(r, 1);
        ASSERT_GE(x.size(), 2u);
        EXPECT_EQ(Ops(x.begin(), x.begin() + 2), (Ops{0x10, 0xC0}));
        EXPECT_EQ(Values(r.values.begin(), r.values.begin() + 2), (Values{2, 1}));
        size_t at = x.size();
        EXPECT_EQ(Ops(y.begin(), y.begin() + 2), (Ops{0x10, 0xC0}));
        EXPECT_EQ(Values(r.values.begin() + long(at), r.values.begin() + long(at) + 2), (Values{1, 2}));
    }
    for (const int height : {3, 4}) {
        // MIAP for height 3 of four; height 4 gives nothing.
        SCOPED_TRACE(height);
        HintFixture f({{{0, 0}, {100, 0}, {50, 90}, {-10, 40}}});
        f.setHeights({0, 0, 0, 0}, false);
        f.code(TT_RELCURVFOGL, {2, int16_t(height)});
        const ReadProgram r = buildProgram(f);
        ASSERT_EQ(r.status, 0);
        const Ops y = axisOps(r, 1);
        const bool miap = !y.empty() && y.back() == 0x3F;
        EXPECT_EQ(miap, height == 3);
        if (miap)
            EXPECT_EQ(Values(r.values.end() - 2, r.values.end()), (Values{3, 2}));
    }
    const struct {
        const char *what;
        int spot;
        float y; // of the linked point, the reference at 50
        uint8_t move;
    } links[] = {
        {"gray", 0, 90, 0xC4},
        {"black: below, right", 21, 10, 0xCD},
        {"white: above, right", 21, 90, 0xC6},
    };
    for (const auto &c : links) {
        SCOPED_TRACE(c.what);
        HintFixture f({{{0, 50}, {100, 0}, {50, c.y}, {-10, 40}}});
        f.setWidths({}, 1200, 48, 64, 64);
        f.code(TT_RELHORCURVE, {2, 0, -1});
        if (c.spot)
            f.code(c.spot, {2});
        const ReadProgram r = buildProgram(f);
        ASSERT_EQ(r.status, 0);
        const Ops y = axisOps(r, 1);
        ASSERT_GE(y.size(), 6u);
        EXPECT_EQ(Ops(y.end() - 6, y.end()), (Ops{0x1F, 0x1E, 0x10, c.move, 0x1F, 0x1E}));
        EXPECT_EQ(Values(r.values.end() - 6, r.values.end()), (Values{1200, 48, 0, 2, 0, 0}));
    }
}

// Records that name points the glyph does not hold, of kinds no phase
// reads, or on contours of fewer than two hint points: passed over and
// counted, never read or marked past the points.
TEST(TtProgram, BadRecordsAreSkippedAndCounted)
{
    // The second contour holds one hint point: no glyph point of its own.
    HintFixture f({box(0, 0, 100, 100), {{500, 500}}});
    f.g->contours[1].last = 5;
    f.g->pointCount = 6;
    const int16_t n = int16_t(f.g->pointCount);
    f.code(TT_ABSHORIZLINE, {n}).code(TT_RELHORIZLINE, {2, int16_t(n + 5), -1});
    f.code(TT_HORIZSERIF, {1, -3, 0, 0}).code(TT_HORCURVEXTR, {5}).code(TT_HORCURVEXTR, {6});
    for (int kind = 22; kind <= 26; ++kind)
        f.code(kind, {0, 1, 2, int16_t(n + 1)});
    f.code(22, {0, 1, 2, 3});
    uint8_t *program = nullptr;
    GlyfRecord record{};
    EXPECT_EQ(tt_program_build(&f.lists, f.g, &program, &record), 0);
    std::free(program);
    // Two past the points, one negative, two on the one-point contour or
    // past it, and the five four-point records past the points.
    EXPECT_EQ(record.skippedRecords, 10u);
    // The block as stored is left as it was.
    EXPECT_EQ(f.g->blocks[TT_ABSHORIZLINE - 1].usNumOfInstr, 1);
    // The description leaves the one-point contour out.
    uint8_t *bytes = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(glyf_build(&f.lists, f.g, &bytes, &length), 0);
    ASSERT_GE(length, 12u);
    EXPECT_EQ(bytes[1], 1) << "one contour";
    std::free(bytes);
    // A contour without any hint point: a status.
    f.g->contours[1].last = 4;
    EXPECT_EQ(tt_program_build(&f.lists, f.g, &program, &record), GLYF_OUT_OF_RANGE);
    EXPECT_EQ(glyf_build(&f.lists, f.g, &bytes, &length), GLYF_OUT_OF_RANGE);
    EXPECT_EQ(bytes, nullptr);
}
