// TrueType autohinting of one glyph: the codes of its stems in the glyph's
// own points, the lists that go with them, and the failures that leave
// nothing handed out.
#include "ahcontours.h"
#include "ahglyph.h"
#include "instrcodes.h"
#include "pythonrun.h"
#include "testpaths.h"
#include "wholefonts.h"
#include "zovalloc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

// The expected widths and the stored code dump further down belong to DejaVu Sans; Liberation Sans
// is used only for the run over many glyphs. Both have to be installed at these paths.
const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *kLiberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// A vertical bar 1500 wide and a horizontal bar 1200 high beside it.
AhGlyph twoBars()
{
    // Points 0 to 4 are the vertical bar and 5 to 9 the horizontal one, each closed by its repeat.
    // The number 7 and the advance 13000 are values the tests look for again in the glyph handed
    // out.
    AhGlyph g;
    g.box(1000, 0, 2500, 10000).box(4000, 0, 12000, 1200);
    g.finish(7, 13000);
    return g;
}

// The coordinate pair of each record's two point words, in the glyph's own
// points.
std::vector<std::pair<float, float>> ends(const AhResult &r, int kind, bool alongX)
{
    // A record is three words, two points and a closing word, so the loop steps by three and stops
    // before an incomplete record. Coordinates are returned instead of point numbers, which lets
    // glyphs with differently numbered points be compared.
    std::vector<std::pair<float, float>> out;
    const std::vector<uint16_t> w = r.words(kind);
    for (size_t i = 0; i + 2 < w.size(); i += 3) {
        const HintPoint &a = r.glyph->points[w[i]], &b = r.glyph->points[w[i + 1]];
        out.push_back(alongX ? std::pair{a.x, b.x} : std::pair{a.y, b.y});
    }
    return out;
}

// The dump goes to standard output, so it is captured to get it as a string.
std::string dumped(const QjInstrBlock *blocks)
{
    testing::internal::CaptureStdout();
    code_blocks_dump(blocks);
    return testing::internal::GetCapturedStdout();
}

} // namespace

TEST(Autohint, CodesAndListsFollowTheFlags)
{
    // Flags 1 and 2 govern the codes, and bit 8 the heights. With 0xF the list still has its four
    // values and its capacity, and only the count drops to 0; the value checks below therefore
    // hold in every case.
    struct Case {
        const char *name;
        uint32_t flags;
        int straight, heights;
    } cases[] = {
        {"straight and curve stems", 0x7, 1, 4},
        {"flags 1 and 2 clear", 0x4, 0, 4},
        {"baselines ignored", 0xF, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AhGlyph g = twoBars();
        AhResult r;
        testing::internal::CaptureStdout();
        r.status = g.hint(ahParams(c.flags), &r.lists, &r.glyph);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_EQ(r.status, 0);
        ASSERT_NE(r.glyph, nullptr);
        ASSERT_NE(r.lists, nullptr);
        // Kinds 4 and 5 are the horizontal and the vertical stem, kinds 1 and 2 their anchors.
        // Going through all 26 kinds also shows that no other code was made.
        for (int kind = 1; kind <= 26; ++kind) {
            const bool made = kind == 1 || kind == 2 || kind == 4 || kind == 5;
            EXPECT_EQ(r.block(kind).usNumOfInstr, made ? c.straight : 0) << "kind " << kind;
        }
        if (c.straight) {
            // The two sides of the vertical bar are at x 1000 and 2500, the two edges of the
            // horizontal one at y 0 and 1200.
            EXPECT_EQ(ends(r, 5, true), (std::vector<std::pair<float, float>>{{1000, 2500}}));
            EXPECT_EQ(ends(r, 4, false), (std::vector<std::pair<float, float>>{{0, 1200}}));
            // The anchor is the stem's second edge.
            EXPECT_EQ(r.words(2), std::vector<uint16_t>{r.words(5)[1]});
            EXPECT_EQ(r.words(1), std::vector<uint16_t>{r.words(4)[1]});
        }
        // The count of 0 says that no stem widths are listed. The four entries still present are
        // the values that follow such widths, which is why capacity and count differ.
        const QjPairList &widths = r.lists->list[0], &heights = r.lists->list[1];
        EXPECT_EQ(widths.capacity, 4);
        EXPECT_EQ(widths.count, 0);
        EXPECT_EQ(std::vector<int16_t>(widths.first, widths.first + 4), (std::vector<int16_t>{1200, 1200, 64, 64}));
        EXPECT_EQ(std::vector<int16_t>(widths.second, widths.second + 4), (std::vector<int16_t>{48, 48, 0, 0}));
        // The parameters hold 10900.4, 8000.7 and -3000.9. Rounding would give 8001 and -3001 for
        // the last two, and rounding down would also give -3001, so the values below can come only
        // from truncation.
        EXPECT_EQ(heights.capacity, 4);
        EXPECT_EQ(heights.count, c.heights);
        // Cap height, x-height, 0, descender, truncated toward zero.
        EXPECT_EQ(std::vector<int16_t>(heights.first, heights.first + 4),
                  (std::vector<int16_t>{10900, 8000, 0, -3000}));
        EXPECT_EQ(std::vector<int16_t>(heights.second, heights.second + 4), (std::vector<int16_t>{0, 0, 0, 0}));
        // The image glyph: the input's header and its own points.
        EXPECT_EQ(r.glyph->number, 7u);
        // Two contours of four corners and a closing repeat make ten points, so the first contour
        // ends at point 4.
        EXPECT_EQ(r.glyph->numPoints, 10u);
        EXPECT_EQ(r.glyph->pointCount, 10u);
        EXPECT_EQ(r.glyph->contourCount, 2u);
        EXPECT_EQ(r.glyph->contours[0].last, 4);
        EXPECT_EQ(r.glyph->width, 13000.0f);
        EXPECT_EQ(r.glyph->xMax, 12000.0f);
        // The lists are handed out separately and the glyph does not refer to them. AhResult can
        // therefore free both without freeing anything twice.
        EXPECT_EQ(r.glyph->lists, nullptr);
    }
    // Without result addresses the call still runs and keeps nothing.
    AhGlyph g = twoBars();
    EXPECT_EQ(g.hint(ahParams(), nullptr, nullptr), 0);
}

TEST(Autohint, EitherSenseOfRotationGivesTheSameCodesInItsOwnPoints)
{
    // The bars drawn clockwise, then the vertical one counter-clockwise
    // (sense +1), which the recognition takes reversed.
    AhGlyph cw = twoBars();
    AhGlyph ccw;
    ccw.contour({{1000, 0}, {2500, 0}, {2500, 10000}, {1000, 10000}}).box(4000, 0, 12000, 1200);
    ccw.finish(7, 13000);
    // The senses are read back from the contour table before hinting, so the test fails here if a
    // glyph does not have the direction it is meant to have.
    int sense = 0, nesting = 0, first = 0, last = 0, st = 0;
    const int one = 1;
    zr4poi(ccw.table.data(), &one, &sense, &nesting, &first, &last, &st);
    ASSERT_EQ(sense, 1);
    // And left open (sense 0): its sides from the bottom left, no closing
    // side; the recognition makes no stem of it.
    AhGlyph open;
    // Added point by point because contour() would close the shape. This contour has only four
    // points, so the bar behind it starts at point 4 instead of 5.
    for (auto [px, py] : {std::pair{1000.0f, 0.0f}, {1000.0f, 10000.0f}, {2500.0f, 10000.0f}, {2500.0f, 0.0f}})
        open.add(px == 1000.0f && py == 0.0f ? 12 : 13, px, py);
    open.box(4000, 0, 12000, 1200);
    open.finish(7, 13000);
    zr4poi(open.table.data(), &one, &sense, &nesting, &first, &last, &st);
    ASSERT_EQ(sense, 0);
    AhResult a, b, c;
    a.status = cw.hint(ahParams(), &a.lists, &a.glyph);
    b.status = ccw.hint(ahParams(), &b.lists, &b.glyph);
    c.status = open.hint(ahParams(), &c.lists, &c.glyph);
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(b.status, 0);
    ASSERT_EQ(c.status, 0);
    // The first comparison covers the coordinate across the stem and the second the one along it,
    // so both ends must be the same corners. Point numbers would not do: (2500, 0) is point 3 when
    // drawn clockwise and point 1 the other way round.
    for (int kind : {4, 5}) {
        EXPECT_EQ(ends(a, kind, kind == 5), ends(b, kind, kind == 5)) << kind;
        EXPECT_EQ(ends(a, kind, kind == 4), ends(b, kind, kind == 4)) << kind;
    }
    EXPECT_EQ(b.block(5).usNumOfInstr, 1);
    // The open contour, reversed and back, leaves the bar after it as it was.
    EXPECT_EQ(ends(c, 4, false), ends(a, 4, false));
    EXPECT_EQ(ends(c, 4, true), ends(a, 4, true));
}

TEST(Autohint, PointsOfReversedContoursMapBack)
{
    AhGlyph g;
    g.box(0, 0, 10, 10).box(20, 0, 30, 10).box(40, 0, 50, 10);
    g.finish();
    // Only the middle contour, points 5 to 9, is marked as reversed. There a point p becomes 5 + 9
    // - p: 5 turns into 9, 6 into 8, and 7 stays. Points of the other contours, and numbers
    // outside the table such as 15 and -1, come back unchanged.
    const int marks[3] = {0, 1, 0};
    struct Case {
        int p, mapped;
    } cases[] = {{0, 0}, {4, 4}, {5, 9}, {6, 8}, {7, 7}, {9, 5}, {10, 10}, {14, 14}, {15, 15}, {-1, -1}};
    for (const Case &c : cases) {
        int p = c.p;
        hintglyph_map_point(&p, marks, g.table.data());
        EXPECT_EQ(p, c.mapped) << c.p;
    }
}

TEST(Autohint, SmoothPointsBecomeOnCurvePointsButTheStartStays)
{
    AhGlyph g;
    g.contour({{1000, 0}, {1000, 10000}, {2500, 10000}, {2500, 0}});
    g.types[0] = 12;
    // Type 15 marks a smooth on-curve point. It is set on an inner point and on the closing one,
    // next to the start, which must keep its 12.
    g.types[2] = 15;
    g.types[4] = 15; // the closing repeat
    g.finish();
    AhResult r;
    r.status = g.hint(ahParams(), &r.lists, &r.glyph);
    ASSERT_EQ(r.status, 0);
    // The call rewrites the caller's own type array, so the input is checked here as well as the
    // glyph handed out. A glyph that is to be hinted twice is not the same input the second time.
    EXPECT_EQ(g.types, (std::vector<int16_t>{12, 13, 13, 13, 13}));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(r.glyph->points[i].type, i == 0 ? 12 : 13) << i;
}

TEST(Autohint, StemCodesPassOverRepeatsAndWidthZeroAndFailOnALostCode)
{
    // Recognition points of two contours, 0..4 and 5..9; the second is
    // marked as reversed.
    AhGlyph g;
    g.box(0, 0, 10, 10).box(20, 0, 30, 10);
    g.finish();
    const int marks[2] = {0, 1};
    struct Stem {
        int kind;
        float width;
        int p1, p3;
    };
    // The k lists are the words expected for each kind. In the first case the vertical stem runs
    // from point 2 to point 6; point 6 is in the reversed contour and becomes 5 + 9 - 6 = 8, so
    // the stem is {2, 8, 0xFFFF} and its anchor {8}. In the curve case 5 becomes 9 in the same
    // way, while 7 is the middle and stays.
    struct Case {
        const char *name;
        std::vector<Stem> stems;
        std::vector<CurveStemPair> y, x;
        uint32_t flags;
        std::vector<uint16_t> k1, k2, k4, k5, k9, k10;
    } cases[] = {
        {"a stem of each axis", {{1, 200, 1, 3}, {2, 150, 2, 6}}, {}, {}, 0x3, {3}, {8}, {1, 3, 0xFFFF}, {2, 8, 0xFFFF},
         {}, {}},
        {"a repeated P1", {{1, 200, 1, 3}, {1, 300, 1, 4}}, {}, {}, 0x3, {3}, {}, {1, 3, 0xFFFF}, {}, {}, {}},
        {"width 0 and other kinds", {{1, 0, 1, 3}, {5, 100, 2, 3}, {8, 100, 2, 3}}, {}, {}, 0x3, {}, {}, {}, {}, {},
         {}},
        {"a point past the glyph", {{2, 100, 1, 12}}, {}, {}, 0x3, {}, {}, {}, {}, {}, {}},
        {"curve pairs", {}, {{1, 3}, {7, 2}}, {{5, 0}}, 0x3, {}, {}, {}, {}, {1, 3, 0xFFFF, 7, 2, 0xFFFF},
         {9, 0, 0xFFFF}},
        {"flag 1 only", {{1, 200, 1, 3}}, {{1, 3}}, {}, 0x1, {3}, {}, {1, 3, 0xFFFF}, {}, {}, {}},
        {"flag 2 only", {{1, 200, 1, 3}}, {{1, 3}}, {}, 0x2, {}, {}, {}, {}, {1, 3, 0xFFFF}, {}},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> kinds, points;
        std::vector<float> widths;
        for (const Stem &s : c.stems) {
            kinds.push_back(s.kind);
            widths.push_back(s.width);
            // Each stem takes four point entries, of which the first and the third are its two
            // edges. The others are filled with -1, and none of the expected codes contains them.
            points.insert(points.end(), {s.p1, -1, s.p3, -1});
        }
        // The pairs point into the vectors of the case, which keep ownership, so this list must
        // not be passed to curvestempairs_free.
        CurveStemPairs pairs{int(c.y.size()), c.y.data(), int(c.x.size()), c.x.data()};
        AhResult r;
        r.glyph = hint_glyph_new(2, 10);
        EXPECT_EQ(autohint_stem_codes(r.glyph, 10, int(kinds.size()), kinds.data(), widths.data(), points.data(),
                                      &pairs, c.flags, marks, g.table.data()),
                  0);
        EXPECT_EQ(r.words(1), c.k1);
        EXPECT_EQ(r.words(2), c.k2);
        EXPECT_EQ(r.words(4), c.k4);
        EXPECT_EQ(r.words(5), c.k5);
        EXPECT_EQ(r.words(9), c.k9);
        EXPECT_EQ(r.words(10), c.k10);
    }
    // A record that cannot be stored fails the call: its glyph would lack it.
    for (int k = 0; k < 2; ++k) {
        // A single stem with flag 1 needs an anchor and a stem record. Failing the first and then
        // the second allocation reaches two different storing functions, and each is told by the
        // name in its printed line.
        AhResult r;
        r.glyph = hint_glyph_new(2, 10);
        const int kind = 1, point[4] = {1, -1, 3, -1};
        const float width = 200;
        const CurveStemPairs none{};
        testing::internal::CaptureStdout();
        zovSetAllocFailAfter(k);
        const int status =
            autohint_stem_codes(r.glyph, 10, 1, &kind, &width, point, &none, 0x3, marks, g.table.data());
        // Switched off before the checks, so that no later allocation is made to fail by this
        // setting.
        zovSetAllocFailAfter(-1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  k == 0 ? "Status insinsbe_stripped 17\n" : "Status AppInst 17\n");
        EXPECT_EQ(status, 1);
    }
}

TEST(Autohint, AStemOnAFirstControlPointHasNoPointOfItsOwn)
{
    // Start, off-curve, on-curve, off-curve, start: cubic points 0 to 6, of
    // which 1 and 4 (the first controls) stand for no point of the glyph.
    AhGlyph g;
    // The two off-curve points each become two cubic points, so five points turn into 3 + 2 * 2 =
    // 7.
    g.contour({{0, 0}, {60, 90}, {120, 0}, {60, -90}}, {1, 3});
    g.finish();
    const int n = g.n(), room = 2 * n;
    std::vector<int16_t> ct(static_cast<size_t>(room));
    std::vector<float> cx(static_cast<size_t>(room)), cy(static_cast<size_t>(room));
    std::vector<int> map(static_cast<size_t>(n));
    int count = 0, status = 0;
    qq_to_be_points(g.table.data(), &n, g.types.data(), g.x.data(), g.y.data(), ct.data(), cx.data(), cy.data(),
                    map.data(), &room, &count, &status);
    ASSERT_EQ(status, 0);
    // The map counts from 1, but the code words count points from 0, so each entry is lowered
    // before it is used on codes.
    for (int &e : map)
        e -= 1;
    EXPECT_EQ(map, (std::vector<int>{0, 2, 3, 5, 6}));
    AhResult format;
    format.glyph = hint_glyph_new(1, uint32_t(count));
    // In cubic points the horizontal stem joins 1 and 3 and the vertical one 2 and 6. By the map,
    // 3 is the glyph's point 2, 2 is its point 1 and 6 its point 4, while 1 has no entry.
    const int kinds[2] = {1, 2}, points[8] = {1, -1, 3, -1, 2, -1, 6, -1};
    const float widths[2] = {100, 100};
    const CurveStemPairs none{};
    const int marks[1] = {0};
    AhGlyph cubic;
    cubic.types = ct;
    cubic.x = cx;
    cubic.y = cy;
    // The arrays were given room for ten points; they are cut to the seven in use before finish()
    // builds the table from their length.
    cubic.types.resize(size_t(count));
    cubic.x.resize(size_t(count));
    cubic.y.resize(size_t(count));
    cubic.finish();
    ASSERT_EQ(autohint_stem_codes(format.glyph, count, 2, kinds, widths, points, &none, 0x1, marks,
                                  cubic.table.data()),
              0);
    QjInstrBlock *image = nullptr;
    // The result is -1 here, where one stem has no counterpart, yet the image is still filled with
    // the codes that could be carried over. Blocks are indexed by kind minus one, so image[3]
    // holds kind 4.
    EXPECT_EQ(reinstr(format.glyph->blocks, &image, n, map.data()), -1);
    // The horizontal stem on point 1 is gone, its anchor on 3 stays; the
    // vertical one is in the glyph's points 1 and 4.
    EXPECT_EQ(image[3].usNumOfInstr, 0);
    EXPECT_EQ(image[0].usNumOfInstr, 1);
    EXPECT_EQ(image[0].data[0], 2);
    ASSERT_EQ(image[4].usNumOfInstr, 1);
    EXPECT_EQ(std::vector<uint16_t>(image[4].data, image[4].data + 3), (std::vector<uint16_t>{1, 4, 0xFFFF}));
    qj_instr_blocks_free(image);
    std::free(image);
}

TEST(Autohint, BadInputGivesStatusOneAndNothing)
{
    // Status 1 is for contours that cannot be converted. An empty glyph and contours whose points
    // all coincide are accepted: they yield a glyph and lists, merely without codes unless another
    // contour has a stem.
    struct Case {
        const char *name;
        AhGlyph g;
        int status;
    } cases[] = {
        {"ends off the curve (open)", [] {
             AhGlyph g;
             g.add(12, 0, 0);
             g.add(13, 3000, 0);
             g.add(14, 3000, 3000);
             return g;
         }(), 1},
        {"two off-curve points in a row", AhGlyph().contour({{0, 0}, {0, 3000}, {1500, 4000}, {3000, 3000}, {3000, 0}},
                                                             {1, 2}), 1},
        {"empty", AhGlyph(), 0},
        {"equal points", AhGlyph().contour({{500, 500}, {500, 500}, {500, 500}, {500, 500}}), 0},
        {"equal points beside a bar", AhGlyph().contour({{500, 500}, {500, 500}, {500, 500}}).box(1000, 0, 2500, 9000), 0},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.g.finish();
        AhResult r;
        // These addresses are not null and not valid. If the call returned without resetting them,
        // the checks for null would fail and the destructor would try to free them.
        r.lists = reinterpret_cast<HintLists *>(8); // set to null first
        r.glyph = reinterpret_cast<HintGlyph *>(8);
        r.status = c.g.hint(ahParams(), &r.lists, &r.glyph);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.lists == nullptr, c.status != 0);
        EXPECT_EQ(r.glyph == nullptr, c.status != 0);
        if (r.glyph) {
            EXPECT_EQ(int(r.glyph->pointCount), c.g.n());
            // Of the accepted glyphs only the one with a real bar has codes; the coinciding points
            // beside it must not prevent them.
            EXPECT_EQ(hint_glyph_has_codes(r.glyph), std::string(c.name) == "equal points beside a bar");
        }
    }
    // A table that names points the header does not hold is not followed.
    AhGlyph g = twoBars();
    // Header entry 7 is the point count. The table still ends at the tenth point, so it now
    // reaches one past what the header admits.
    g.header[7] = 9;
    AhResult r;
    EXPECT_EQ(g.hint(ahParams(), &r.lists, &r.glyph), 1);
    EXPECT_EQ(r.glyph, nullptr);
}

TEST(Autohint, MoreContoursThanTheNestingHoldsKeepTheirStoredOrder)
{
    // A hole stored before its outer contour, then small boxes: up to 100
    // contours the outer contour comes first, beyond that the stored order
    // stays (and the glyph is still hinted).
    for (int contours : {100, 101}) {
        // Both sides of the limit are run. 100 is the largest number of contours the ordering step
        // accepts, and 101 makes it give up without an order.
        SCOPED_TRACE(contours);
        AhGlyph g;
        g.contour({{1500, 1500}, {8500, 1500}, {8500, 8500}, {1500, 8500}}); // the hole, counter-clockwise
        g.box(0, 0, 10000, 10000);
        for (int k = 2; k < contours; ++k)
            g.box(float(11000 + 400 * k), 0, float(11200 + 400 * k), 200);
        g.finish();
        const std::vector<float> x = g.x;
        AhResult r;
        r.status = g.hint(ahParams(), &r.lists, &r.glyph);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.glyph->contourCount, uint32_t(contours));
        // The first point shows which contour leads: x is 0 for the outer box and 1500 for the
        // hole that was stored first.
        EXPECT_EQ(r.glyph->points[0].x, contours == 100 ? 0.0f : 1500.0f);
        EXPECT_TRUE(hint_glyph_has_codes(r.glyph));
    }
}

TEST(Autohint, EachAllocationFailedInTurnLeavesNothing)
{
    // An undisturbed run supplies the codes that the first successful run in the loop has to
    // match.
    AhGlyph plain = twoBars();
    AhResult full;
    full.status = plain.hint(ahParams(), &full.lists, &full.glyph);
    ASSERT_EQ(full.status, 0);
    bool failed = false;
    for (int k = 0; k < 2000; ++k) {
        // The glyph is built anew in each round, because hinting changes the input arrays and a
        // failed call could have left them altered.
        AhGlyph g = twoBars();
        AhResult r;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        zovSetAllocFailAfter(k);
        r.status = g.hint(ahParams(), &r.lists, &r.glyph);
        zovSetAllocFailAfter(-1);
        // Both captures are ended before anything is checked, so that messages from failed checks
        // are not swallowed.
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        if (r.status == 0) {
            // Success only with every code: nothing lost on the way.
            ASSERT_TRUE(failed);
            for (int kind = 1; kind <= 26; ++kind)
                EXPECT_EQ(r.words(kind), full.words(kind)) << kind;
            EXPECT_EQ(out, "");
            return;
        }
        failed = true;
        ASSERT_EQ(r.status, 1) << k;
        EXPECT_EQ(r.lists, nullptr);
        EXPECT_EQ(r.glyph, nullptr);
        // A work array of the call says so on standard error.
        if (err.find("<zovmalloc>") != std::string::npos && out.empty())
            EXPECT_NE(err.find("malloc failed !\n"), std::string::npos) << k;
    }
    // Reached only if none of the 2000 rounds succeeded; a successful round returns from the test.
    FAIL() << "never succeeded";
}

// Every fourth glyph unless whole fonts are asked for.
TEST(AutohintRealGlyphs, EverySimpleGlyphGetsCodesOfItsOwnPoints)
{
    for (const char *path : {kDejaVuSans, kLiberationSans}) {
        SCOPED_TRACE(path);
        int glyphs = 0, coded = 0;
        const auto start = std::chrono::steady_clock::now();
        testing::internal::CaptureStdout();
        // The visitor returns nothing, as the ASSERT macros inside it require. A failed one leaves
        // only the current glyph's visit: the failure is recorded and the walk goes on with the
        // next glyph.
        const bool opened = forEachSimpleGlyph(path, [&](int gid, AhGlyph &g) {
            const int n = g.n();
            AhResult r;
            r.status = g.hint(ahParams(), &r.lists, &r.glyph);
            ++glyphs;
            ASSERT_EQ(r.status, 0) << "glyph " << gid;
            ASSERT_NE(r.glyph, nullptr);
            ASSERT_EQ(int(r.glyph->pointCount), n);
            bool any = false;
            for (int kind = 1; kind <= 26; ++kind) {
                const QjInstrBlock &b = r.block(kind);
                // The mask has bit w set when word w of the kind is a point number. Only those
                // words are compared with the point count; the closing 0xFFFF of a stem record
                // would fail that comparison.
                const int words = b.usNumOfBytes / 2, points = instr_point_words(kind);
                any = any || b.usNumOfInstr > 0;
                if (b.usNumOfInstr)
                    ASSERT_TRUE(kind == 1 || kind == 2 || kind == 4 || kind == 5 || kind == 9 || kind == 10) << kind;
                for (int i = 0; i < b.usNumOfInstr; ++i)
                    for (int w = 0; w < words; ++w)
                        if (points & (1 << w))
                            ASSERT_LT(int(b.data[i * words + w]), n) << "glyph " << gid << " kind " << kind;
            }
            coded += any;
        }, kyvSampleStep(1, 4));
        // The capture spans the whole walk, so a line printed for any glyph makes the check for
        // silence below fail. It has to end before the summary is printed, or that would be
        // captured too.
        const std::string out = testing::internal::GetCapturedStdout();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_TRUE(opened);
        std::printf("%d glyphs, %d with codes, %.1f s\n", glyphs, coded, seconds);
        EXPECT_GT(coded, glyphs / 2);
        EXPECT_EQ(out, "") << out.substr(0, 2000);
    }
}


namespace {

// fontTools' points of a glyph (font units), one "x y" per point.
std::set<std::pair<int, int>> fontToolsPoints(const char *path, char ch)
{
    // The coordinates come from a second reader of the font, independent of the FreeType path that
    // builds the glyphs. They are the stored points in font units, kept as a set because their
    // order and repeats do not matter here.
    const std::string text = runPython(R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1]); g = f['glyf']; name = f.getBestCmap()[ord(sys.argv[2])]
for x, y in g[name].getCoordinates(g)[0]:
    print(x, y)
)PY", {path, std::string(1, ch)});
    std::set<std::pair<int, int>> out;
    std::istringstream in(text);
    for (int x, y; in >> x >> y;)
        out.insert({x, y});
    return out;
}

template <class Visit> void forChar(const char *path, char ch, Visit visit)
{
    FT_Library lib = nullptr;
    FT_Init_FreeType(&lib);
    FT_Face face = nullptr;
    FT_New_Face(lib, path, 0, &face);
    // The character is turned into a glyph number first, because the walk below knows glyphs only
    // by number.
    const int gid = int(FT_Get_Char_Index(face, FT_ULong(ch)));
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    bool seen = false;
    // Uses the default step of 1, since a larger one could pass over the glyph wanted. A composite
    // glyph is not visited either, and then the final check fails.
    forEachSimpleGlyph(path, [&](int g, AhGlyph &glyph) {
        if (g == gid) {
            seen = true;
            visit(glyph);
        }
    });
    EXPECT_TRUE(seen) << ch;
}

} // namespace

TEST(AutohintRealGlyphs, StraightStemsJoinTheEdgesFontToolsReads)
{
    // Stem widths in font units (2048) as fontTools' coordinates give them
    // (T's stem is 727 - 524).
    struct Case {
        char ch;
        std::set<int> horizontal, vertical;
    } cases[] = {
        {'H', {170}, {202}},
        {'E', {170}, {202}},
        {'l', {}, {184}},
        {'T', {170}, {203}},
    };
    // One font unit is about 7.32 units here, so T's stem of 203 becomes roughly 1487. Dividing by
    // this factor and rounding gives back the font's own integers.
    const float s = 15000.0f / 2048.0f;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ch);
        const std::set<std::pair<int, int>> points = fontToolsPoints(kDejaVuSans, c.ch);
        ASSERT_FALSE(points.empty());
        forChar(kDejaVuSans, c.ch, [&](AhGlyph &g) {
            AhResult r;
            r.status = g.hint(ahParams(), &r.lists, &r.glyph);
            ASSERT_EQ(r.status, 0);
            for (int kind : {4, 5}) {
                // A set, so that equal stems count once: both uprights of H leave the single entry
                // 202. For l the horizontal set must stay empty.
                std::set<int> found;
                const std::vector<uint16_t> w = r.words(kind);
                for (size_t i = 0; i + 2 < w.size(); i += 3) {
                    const HintPoint &a = r.glyph->points[w[i]], &b = r.glyph->points[w[i + 1]];
                    const std::pair<int, int> fa{int(std::lround(a.x / s)), int(std::lround(a.y / s))},
                        fb{int(std::lround(b.x / s)), int(std::lround(b.y / s))};
                    // Comparing the widths alone would accept a stem between wrong points of the
                    // right distance; this asks that both ends are points the font really stores.
                    EXPECT_TRUE(points.count(fa) && points.count(fb)) << "a point of the glyph";
                    const int width = kind == 4 ? std::abs(fa.second - fb.second) : std::abs(fa.first - fb.first);
                    found.insert(width);
                    const float scaled = kind == 4 ? std::fabs(a.y - b.y) : std::fabs(a.x - b.x);
                    EXPECT_NEAR(scaled, float(width) * s, 1.0f);
                }
                EXPECT_EQ(found, kind == 4 ? c.horizontal : c.vertical) << "kind " << kind;
            }
        });
    }
}

TEST(AutohintRealGlyphs, RoundStemsOfOJoinTheExtremesOfItsContours)
{
    forChar(kDejaVuSans, 'o', [&](AhGlyph &g) {
        AhResult r;
        r.status = g.hint(ahParams(), &r.lists, &r.glyph);
        ASSERT_EQ(r.status, 0);
        ASSERT_EQ(r.glyph->contourCount, 2u);
        // The first point of the second contour, used to tell which of the two contours a point
        // belongs to.
        const int split = r.glyph->contours[0].last + 1;
        // The extremes of each contour along each axis.
        auto extreme = [&](int p, bool alongX) {
            const int c = p < split ? 0 : 1;
            const int first = c == 0 ? 0 : split, last = r.glyph->contours[c].last;
            float lo = 1e9f, hi = -1e9f;
            for (int i = first; i <= last; ++i) {
                const float v = alongX ? r.glyph->points[i].x : r.glyph->points[i].y;
                lo = std::fmin(lo, v);
                hi = std::fmax(hi, v);
            }
            const float v = alongX ? r.glyph->points[p].x : r.glyph->points[p].y;
            // Exact comparison is right here, because lo and hi were taken from these same stored
            // values without any arithmetic.
            return v == lo || v == hi;
        };
        for (int kind : {9, 10}) {
            const std::vector<uint16_t> w = r.words(kind);
            ASSERT_EQ(w.size(), 6u) << "two records of kind " << kind;
            for (size_t i = 0; i < w.size(); i += 3) {
                // Exactly one of the two points must lie before the split, which means that a
                // round stem joins the outer and the inner contour.
                EXPECT_NE(w[i] < split, w[i + 1] < split) << "one point on each contour";
                EXPECT_TRUE(extreme(w[i], kind == 10) && extreme(w[i + 1], kind == 10));
                EXPECT_EQ(w[i + 2], 0xFFFF);
            }
        }
    });
}

TEST(AutohintRealGlyphs, CodeDumpOfH)
{
    forChar(kDejaVuSans, 'H', [&](AhGlyph &g) {
        AhResult r;
        r.status = g.hint(ahParams(), &r.lists, &r.glyph);
        ASSERT_EQ(r.status, 0);
        const std::string text = dumped(r.glyph->blocks);
        std::ifstream in(std::string(KYV_TEST_DATA) + "/autohint/DejaVuSans-H.codes");
        // Checked before reading, so that a missing file is reported as such and not as a
        // difference in the text.
        ASSERT_TRUE(in.good());
        std::stringstream golden;
        golden << in.rdbuf();
        // The dump is compared as a whole, so any change to the codes, their order or the dump's
        // layout shows up here and calls for a new stored text if it is intended.
        EXPECT_EQ(text, golden.str());
    });
}
