/*
 * Checks the guideline list: its default words, adding, comparing, removing, moving, copying and
 * dumping entries, and measuring the distance from a point to horizontal, vertical, diagonal and
 * parabolic lines. Entries are addressed by index in the order they were added, and several tests
 * rely on that order. A distance of -1 means that nothing could be measured, and callers have to
 * look at it, because some searches return an index even then.
 */
#include "rwbguidelines.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// A record that frees its list when the test ends.
struct Set {
    ZovGuidelines g;
    Set() { guidelines_defaults(&g); }
    ~Set() { guidelines_clear(&g); }
    // Lets &s go straight to functions that take a ZovGuidelines pointer. The g member is still
    // there for direct field access.
    ZovGuidelines *operator&() { return &g; }
};

int32_t word(const ZovGuidelines &g, int i)
{
    // memcpy reads the bits of word i whatever its field type is; a cast to an int pointer would
    // break the aliasing rules for float fields.
    int32_t w;
    std::memcpy(&w, reinterpret_cast<const char *>(&g) + 4 * i, 4);
    return w;
}

std::string dumped(const ZovGuidelines *g)
{
    testing::internal::CaptureStdout();
    guidelines_dump(g);
    return testing::internal::GetCapturedStdout();
}

const double kPi = 3.14159265358979323846;

} // namespace

TEST(Guidelines, DefaultsByWord)
{
    ZovGuidelines g;
    // Filling with a pattern first exposes a word that guidelines_defaults leaves unset.
    std::memset(&g, 0x5A, sizeof g);
    guidelines_defaults(&g);
    const int32_t expected[] = {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX,
                                1,       1,       0,       0,       0,       0,       INT_MAX, INT_MAX,
                                INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0,       0,
                                0,       0,       90,      0,       2,       0,       0,       10,
                                10,      1,       0};
    // Ties the list to the record's size, so a word added to the record stops the build until its
    // default is listed here.
    static_assert(sizeof expected / sizeof expected[0] == GUIDELINES_WORDS);
    for (int i = 0; i < int(GUIDELINES_WORDS); ++i)
        EXPECT_EQ(word(g, i), expected[i]) << "word " << i;
    EXPECT_EQ(g.italicAngle, 0.0f);
    EXPECT_EQ(guidelines_count(&g), 0u);
    EXPECT_EQ(g.list.entries, nullptr);
}

TEST(Guidelines, AddKeepsOneOfEqualEntriesAndOrdersByKind)
{
    Set s;
    EXPECT_EQ(guidelines_add_horizontal(&s, 100), 0);
    EXPECT_EQ(guidelines_add_horizontal(&s, 100), 0);
    EXPECT_EQ(guidelines_count(&s), 1u);
    EXPECT_EQ(guidelines_add_vertical(&s, 100), 0);
    // (10, 10) and (20, 20) both lie at 45 degrees from the origin, so the second line counts as
    // equal and is not stored.
    EXPECT_EQ(guidelines_add_diagonal(&s, 0, 0, 10, 10), 0);
    EXPECT_EQ(guidelines_add_diagonal(&s, 0, 0, 20, 20), 0); // same point, same angle
    EXPECT_EQ(guidelines_add_parabolic(&s, 0, 0, 1, 0, 100, 100, 0, 1), 0);
    EXPECT_EQ(guidelines_add_parabolic(&s, 0, 0, 1, 0, 100, 100, 0, 1), 0);
    // One entry of each kind is left from the seven calls.
    EXPECT_EQ(guidelines_count(&s), 4u);
    EXPECT_EQ(guidelines_add(nullptr, guidelines_entry(&s, 0)), 4);

    ZovGuideline h, v, zero, unknownA, unknownB;
    for (ZovGuideline *e : {&h, &v, &zero, &unknownA, &unknownB})
        guideline_zero(e);
    h.kind = GUIDELINE_HORIZONTAL;
    h.a = 5;
    v.kind = GUIDELINE_VERTICAL;
    v.a = 1;
    unknownA.kind = unknownB.kind = 16;
    unknownA.a = 1;
    unknownB.a = 2;
    // Differs from h only in position, so the comparison has to go past the kind. A zeroed entry
    // sorts behind a horizontal one, and two entries of unknown kind 16 compare equal although
    // their positions differ.
    ZovGuideline h2 = h;
    h2.a = 6;
    struct Case {
        const ZovGuideline *a, *b;
        int result;
    } cases[] = {
        {&h, &v, -1},          {&v, &h, 1},      {&h, &h2, -1}, {&h2, &h, 1}, {&h, &h, 0},
        {&zero, &h, 1},        {&h, &zero, -1},  {&zero, &zero, 0},
        {&unknownA, &unknownB, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(guideline_compare(c.a, c.b), c.result);
}

TEST(Guidelines, DistanceBySnapMode)
{
    Set s;
    guidelines_add_horizontal(&s, 100);
    guidelines_add_vertical(&s, 50);
    guidelines_add_diagonal(&s, 0, 0, 10, 10);
    guidelines_add_diagonal(&s, 0, 0, 10000, 10); // about 0.057 degrees
    // Indices follow the order of the calls above, not the kind.
    const ZovGuideline *h = guidelines_entry(&s, 0), *v = guidelines_entry(&s, 1), *d = guidelines_entry(&s, 2),
                       *flat = guidelines_entry(&s, 3);
    ASSERT_TRUE(h && v && d && flat);
    // Mode 1 moves the point sideways, 2 up or down, 3 at right angles to the line. From (0, 10)
    // to the 45 degree diagonal that is 10, 10 and 10 / sqrt(2), about 7.07, with the foot at (5,
    // 5). A line that the mode cannot reach gives -1 and a snap point of (0, 0).
    struct Case {
        const char *what;
        const ZovGuideline *g;
        float x, y;
        int mode;
        float dist, sx, sy;
    } cases[] = {
        {"horizontal, vertical move", h, 10, 130, 2, 30, 10, 100},
        {"horizontal, orthogonal", h, 10, 70, 3, 30, 10, 100},
        {"horizontal never snaps sideways", h, 10, 70, 1, -1, 0, 0},
        {"horizontal, unknown mode", h, 10, 70, 7, -1, 0, 0},
        {"vertical, sideways", v, 80, 3, 1, 30, 50, 3},
        {"vertical never snaps up", v, 80, 3, 2, -1, 0, 0},
        {"diagonal, sideways", d, 0, 10, 1, 10, 10, 10},
        {"diagonal, vertical move", d, 0, 10, 2, 10, 0, 0},
        {"diagonal, orthogonal", d, 0, 10, 3, float(10 / std::sqrt(2.0)), 5, 5},
        {"diagonal, unknown mode is orthogonal", d, 0, 10, 9, float(10 / std::sqrt(2.0)), 5, 5},
        {"nearly flat diagonal never snaps sideways", flat, 5, 10, 1, -1, 0, 0},
    };
    for (const Case &c : cases) {
        // Starting at 99 shows that the snap point is set to (0, 0) even when there is no
        // distance.
        float sx = 99, sy = 99;
        const float dist = guideline_distance(c.g, c.x, c.y, c.mode, &sx, &sy);
        EXPECT_NEAR(dist, c.dist, 1e-3) << c.what;
        EXPECT_NEAR(sx, c.sx, 1e-3) << c.what;
        EXPECT_NEAR(sy, c.sy, 1e-3) << c.what;
    }
}

TEST(Guidelines, NearestTiesAndUnmeasurable)
{
    Set s;
    guidelines_add_horizontal(&s, 10);
    guidelines_add_horizontal(&s, -10);
    float dist = 0;
    EXPECT_EQ(guidelines_nearest(&s, 0, 0, &dist), 0); // equal distances: the earlier one
    EXPECT_FLOAT_EQ(dist, 10);
    // The distances are 14 and 6, so the second line wins.
    EXPECT_EQ(guidelines_nearest(&s, 0, -4, &dist), 1);

    // A parabola with parallel tangents has no geometry.
    Set p;
    guidelines_add_parabolic(&p, 0, 0, 0, 1, 100, 0, 0, 1);
    // With nothing measurable the result is the number of entries, here 1, which is one past the
    // last valid index; the empty set below gives 0 in the same way.
    EXPECT_EQ(guidelines_nearest(&p, 5, 5, &dist), 1);
    EXPECT_EQ(dist, -1);
    // Nothing could be measured, so nothing may be removed.
    guidelines_remove_nearest(&p, 5, 5);
    EXPECT_EQ(guidelines_count(&p), 1u);

    Set empty;
    EXPECT_EQ(guidelines_nearest(&empty, 0, 0, &dist), 0);
    EXPECT_EQ(dist, -1);
    EXPECT_EQ(guidelines_nearest(nullptr, 0, 0, &dist), 0);
}

TEST(Guidelines, IndicesPastTheEndTouchNothing)
{
    Set s;
    guidelines_add_vertical(&s, 1);
    guidelines_add_vertical(&s, 2);
    // -1 and 2 are the first indices outside a list of two, the others lie far beyond.
    for (int n : {-1, 2, 1000, INT_MAX})
        guidelines_remove(&s, n);
    EXPECT_EQ(guidelines_count(&s), 2u);
    EXPECT_EQ(guidelines_entry(&s, 2), nullptr);
    EXPECT_EQ(guidelines_entry(&s, -1), nullptr);
    // Removing entry 0 moves the second one down to index 0, so indices and entry pointers taken
    // before a removal should not be reused.
    guidelines_remove(&s, 0);
    ASSERT_EQ(guidelines_count(&s), 1u);
    EXPECT_EQ(guidelines_entry(&s, 0)->a, 2);
}

TEST(Guidelines, MoveCopiesTheNearestGuideline)
{
    Set s;
    guidelines_add_horizontal(&s, 100);
    EXPECT_EQ(guidelines_move(&s, 0, 100, 0, 300), -1); // a click on the line
    EXPECT_EQ(guidelines_count(&s), 1u);
    // (0, 90) picks the line at y = 100, and the copy goes to y = 300. The original stays in the
    // list, so the count grows to 2.
    EXPECT_EQ(guidelines_move(&s, 0, 90, 0, 300), 0);
    ASSERT_EQ(guidelines_count(&s), 2u);
    EXPECT_EQ(guidelines_entry(&s, 1)->a, 300);

    Set d;
    guidelines_add_diagonal(&d, 10, 20, 11, 21);
    EXPECT_EQ(guidelines_move(&d, 0, 30, 100, 100), 0);
    ASSERT_EQ(guidelines_count(&d), 2u);
    // The copy is taken after the move, as the list may have been reallocated by the added entry.
    const ZovGuideline *moved = guidelines_entry(&d, 1);
    EXPECT_NEAR(moved->angle, kPi / 4, 1e-6);
    // The copy's own anchor point lies 20000 from the target (100, 100), not on it. What must hold
    // is that the angle is unchanged and the line still passes through the target.
    EXPECT_NEAR(std::hypot(moved->a - 100.0, moved->b - 100.0), 20000, 0.1);
    EXPECT_NEAR(guideline_distance(moved, 100, 100, 3, nullptr, nullptr), 0, 0.05);
    const std::string text = dumped(&d);
    // The first search finds the original followed by another diagonal, which shows that the
    // original is still listed before its copy.
    EXPECT_NE(text.find("angle 45.000038\nDiagonal"), std::string::npos) << text;
    EXPECT_NE(text.rfind("angle 45.0000"), std::string::npos) << text;
}

TEST(Guidelines, DumpLines)
{
    Set diagonal;
    guidelines_add_diagonal(&diagonal, 10, 20, 30, 40);
    EXPECT_EQ(dumped(&diagonal),
              "Number of character guidelines = 1:Diagonal Guideline tru x 10.000000 y 20.000000 angle 45.000038\n\n");

    Set all;
    guidelines_add_horizontal(&all, 1.5f);
    guidelines_add_vertical(&all, -2);
    guidelines_add_parabolic(&all, 1, 2, 0, 1, 3, 4, 1, 0);
    ZovGuideline odd;
    guideline_zero(&odd);
    // A kind with no name of its own is still stored, and the dump gives it the unknown line.
    odd.kind = 32;
    guidelines_add(&all, &odd);
    EXPECT_EQ(dumped(&all), "Number of character guidelines = 4:Horizontal Guideline at y=1.500000\n"
                            "Vertical Guideline at x=-2.000000\n"
                            "Parabolic Guideline tru x 1.000000 y 2.000000 and x 3.000000 y 4.000000\n"
                            "Unknown Guideline !!!\n\n");
    EXPECT_EQ(dumped(nullptr), "Number of character guidelines = 0:\n");
}

TEST(Guidelines, CopiesOwnTheirEntries)
{
    ZovGuidelines a, b;
    guidelines_defaults(&a);
    guidelines_defaults(&b);
    // A value away from the default, so that it shows whether guidelines_copy overwrites the words
    // as well as the list.
    b.emSize = 777;
    guidelines_add_vertical(&a, 5);
    guidelines_add_horizontal(&a, 6);
    ASSERT_EQ(guidelines_copy(&b, &a), 0);
    EXPECT_EQ(b.emSize, 777); // the words stay
    // Equal bytes in different blocks: the copy has its own storage.
    EXPECT_NE(b.list.entries, a.list.entries);
    EXPECT_EQ(std::memcmp(b.list.entries, a.list.entries, 2 * sizeof(ZovGuideline)), 0);

    ZovGuidelines c;
    guidelines_defaults(&c);
    ASSERT_EQ(guidelines_assign(&c, &a), 0);
    EXPECT_EQ(c.emSize, 0);
    ZovGuidelines *d = guidelines_duplicate(&a);
    ASSERT_NE(d, nullptr);

    // Freeing the source leaves every copy readable (the sanitizer would
    // see a shared block here).
    guidelines_reset(&a);
    for (ZovGuidelines *copy : {&b, &c, d}) {
        ASSERT_EQ(guidelines_count(copy), 2u);
        EXPECT_EQ(guidelines_entry(copy, 0)->a, 5);
        EXPECT_EQ(guidelines_entry(copy, 1)->kind, GUIDELINE_HORIZONTAL);
    }
    // Takes the pointer's address, releases the duplicated record and sets the pointer to null,
    // whereas b and c are locals and only have their lists cleared.
    guidelines_free(&d);
    EXPECT_EQ(d, nullptr);
    guidelines_clear(&b);
    guidelines_clear(&c);
    // Source and target may be the same record, here with an already cleared list.
    EXPECT_EQ(guidelines_copy(&c, &c), 0);
}

TEST(Guidelines, ParabolaFollowsTheExtendedCurve)
{
    // P0 (0, 0) leaving along +x, P2 (100, 100) arriving along +y: the
    // control point is (100, 0).
    float cx = 0, cy = 0;
    EXPECT_EQ(line_point(0, 0, 1, 0, 100, 100, 0, 1, &cx, &cy), 0);
    EXPECT_FLOAT_EQ(cx, 100);
    EXPECT_FLOAT_EQ(cy, 0);
    // (1, 0) and (2, 0) are parallel, so the tangents meet nowhere and the call returns 1.
    EXPECT_EQ(line_point(0, 0, 1, 0, 0, 5, 2, 0, &cx, &cy), 1);
    float x, y;
    // At t = 0.5 the weights are 0.25, 0.5 and 0.25: x = 0.5 * 100 + 0.25 * 100 = 75 and y = 0.25
    // * 100 = 25.
    parabola_point(0, 0, 100, 100, 100, 0, 0.5f, &x, &y);
    EXPECT_FLOAT_EQ(x, 75);
    EXPECT_FLOAT_EQ(y, 25);

    Set s;
    // The tangent pairs go in with y first: 0, 1 is along +x and 1, 0 along +y, the reverse of
    // line_point above. Only then is this the curve with control point (100, 0) that
    // parabola_point samples below.
    guidelines_add_parabolic(&s, 0, 0, 0, 1, 100, 100, 1, 0);
    const ZovGuideline *g = guidelines_entry(&s, 0);
    struct Case {
        float t; // the curve point looked at, also outside 0..1
        float offset;
    } cases[] = {{0.5f, 3}, {-2.0f, 5}, {3.5f, -5}};
    for (const Case &c : cases) {
        parabola_point(0, 0, 100, 100, 100, 0, c.t, &x, &y);
        float sx, sy;
        // The probe is offset in x and by the opposite amount in y, so it lies sqrt(2) times the
        // offset from the curve point. For 3 that is about 4.24, under the limit of 4.5.
        const float dist = guideline_distance(g, x + c.offset, y - c.offset, 3, &sx, &sy);
        EXPECT_GE(dist, 0) << c.t;
        EXPECT_LT(dist, std::fabs(c.offset) * 1.5f) << c.t;
        // The snapped point lies near the curve point.
        EXPECT_LT(std::hypot(sx - x, sy - y), 80) << c.t;
    }
    float sx, sy, shift;
    parabola_point(0, 0, 100, 100, 100, 0, 0.5f, &x, &y);
    // Mode 1 keeps y and moves sideways: from 10 left of (75, 25) the point returns to x = 75 with
    // a shift of 10. Mode 3 names no axis and is refused with 1.
    EXPECT_EQ(parabola_axis_snap(1, 0, 0, 0, 1, 100, 100, 1, 0, x - 10, y, &sx, &sy, &shift), 0);
    EXPECT_NEAR(sx, x, 0.5);
    EXPECT_FLOAT_EQ(sy, y);
    EXPECT_NEAR(shift, 10, 0.5);
    EXPECT_EQ(parabola_axis_snap(3, 0, 0, 0, 1, 100, 100, 1, 0, x, y, &sx, &sy, &shift), 1);
    // The sampled curve never reaches this far left.
    EXPECT_EQ(parabola_axis_snap(2, 0, 0, 0, 1, 100, 100, 1, 0, -100000, 0, &sx, &sy, &shift), 1);
}

TEST(Guidelines, NearestOfKindsAndSegments)
{
    Set s;
    // A font line, kept in the record's words and not in the list.
    s.g.horizontalLines[0] = 40;
    guidelines_add_vertical(&s, 100);
    guidelines_add_horizontal(&s, 500);
    ZovGlAdjustParam adjust = {3, 0, 0, -100000.0f, -100000.0f};
    float sx = 0, sy = 0, dist = 0;
    // From (90, 50) the vertical at 100 is 10 away and the horizontal at 500 is 450 away.
    // Restricted to horizontals, the search has to take the far one.
    EXPECT_EQ(guidelines_nearest_of_kinds(&s, &adjust, 90, 50, GUIDELINE_HORIZONTAL | GUIDELINE_VERTICAL, &sx, &sy,
                                          &dist),
              0);
    EXPECT_FLOAT_EQ(dist, 10);
    EXPECT_EQ(guidelines_nearest_of_kinds(&s, &adjust, 90, 50, GUIDELINE_HORIZONTAL, &sx, &sy, &dist), 1);
    adjust.includeFontLines = 1;
    // The font line at y = 40 is numbered after the two guidelines, so the index 2 returned here
    // is not valid for guidelines_entry on this set.
    EXPECT_EQ(guidelines_nearest_of_kinds(&s, &adjust, 90, 50, GUIDELINE_HORIZONTAL, &sx, &sy, &dist), 2);
    EXPECT_FLOAT_EQ(sy, 40);
    EXPECT_EQ(guidelines_count(&s), 2u); // the font line went into a copy only
    // No diagonal is present, and unlike guidelines_nearest this search returns -1 for that.
    EXPECT_EQ(guidelines_nearest_of_kinds(&s, &adjust, 90, 50, GUIDELINE_DIAGONAL, &sx, &sy, &dist), -1);
    EXPECT_EQ(dist, -1);

    float x1, y1, x2, y2;
    // The vertical comes back as a segment at x = 100 that reaches 20000 both ways.
    EXPECT_EQ(guidelines_nearest_segment(&s, 90, 50, &x1, &y1, &x2, &y2), 0);
    EXPECT_EQ(x1, 100);
    EXPECT_EQ(y1, -20000);
    EXPECT_EQ(y2, 20000);
    EXPECT_EQ(guidelines_nearest_segment(&s, 100, 50, &x1, &y1, &x2, &y2), -1); // exactly on it
}
