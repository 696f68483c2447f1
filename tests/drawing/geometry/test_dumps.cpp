// The contour geometry listings, compared as whole texts (spaces count): null records, a fresh
// Signet, a tree of two levels in both forms, the field widths 2, 18 and 100, the short forms and
// every element kind, with point types outside the name table and missing coefficient arrays.
#include "geometryfixtures.h"
#include "tgfdumps.h"
#include "tgfgeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

// Runs f with standard output redirected by googletest and returns what it printed, which turns
// printing functions into text that can be compared. Googletest allows one stdout capture at a
// time, so f must not call captured() itself.
std::string captured(const std::function<void()> &f)
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// Takes the limits in the order of the box fields, XMin, XMax, YMin, YMax, and hands back the same
// contour, so that a call can wrap the expression that builds it. No copy is made.
TGF_Contour *withBox(TGF_Contour *c, float x0, float x1, float y0, float y1, int32_t colour)
{
    c->box = {x0, x1, y0, y1};
    c->colorIndex = colour;
    return c;
}

// A segment of a kind-5 chain with the fields the listing shows.
TGF_Segment *segment(int32_t type, double sx, double sy, double ex, double ey, double ax, double ay, double r)
{
    TGF_Segment *s = nullptr;
    // Fields not set below are expected to be zero after this call: the segment listing further
    // down shows colour 0 for the arc and FALSE for the cusps of the line, though neither value is
    // ever assigned.
    VM_New(int32_t(sizeof(TGF_Segment)), &s, nullptr);
    s->type = type;
    s->sx = sx;
    s->sy = sy;
    s->ex = ex;
    s->ey = ey;
    s->ax = ax;
    s->ay = ay;
    s->radius = r;
    // The sweep is what the full listing prints after "Te": 90 for an arc (type 1) and 1 for the
    // other types.
    s->sweep = type == 1 ? 90 : 1;
    // The box spans the two end points only, so the arc from (10,0) to (0,0) gets the same box as
    // the line between them, without its bulge.
    s->box = {std::fmin(sx, ex), std::fmax(sx, ex), std::fmin(sy, ey), std::fmax(sy, ey)};
    return s;
}

} // namespace

TEST(ContourDumps, NullRecordsAndAFreshSignet)
{
    // A null record gives a single line and no end marker, even when the full form is asked for.
    EXPECT_EQ(captured([] { TGF_Drawing_Dump_Signet(nullptr, 1); }), "!? Signet is nich !?\n");
    EXPECT_EQ(captured([] { TGF_Dump_Contour(nullptr, true, 2, 1); }), "!! Ptr_to_TGF_Contour = Nil !!\n");
    TGF_Signet *s = nullptr;
    TGF_Create_Signet(s, "fresh");
    // TRUE is right-aligned to the five characters of FALSE, hence the two blanks before it. The
    // boxes and side bearings of a fresh record print as not set, while LMin and RMax print as
    // plain zeros.
    EXPECT_EQ(captured([&] { TGF_Drawing_Dump_Signet(s, 0); }), "Signet : fresh\n"
                                                                " EE XMin,XMax : *** nicht gesetzt ***\n"
                                                                " EE YMin,YMax : *** nicht gesetzt ***\n"
                                                                " BB XMin,XMax : *** nicht gesetzt ***\n"
                                                                " BB YMin,YMax : *** nicht gesetzt ***\n"
                                                                " LSB, RSB     : *** nicht gesetzt ***\n"
                                                                " LMin,RMax    : 0 0\n"
                                                                " REF Count    : 1\n"
                                                                " Copy on REF  :  TRUE\n"
                                                                "        --<< Ende >>--\n");
    // The records' own entry reaches the listing once the services are registered.
    const TGF_Services *before = TGF_Registered_Services();
    // The table registered so far was remembered just above, because this call replaces it for the
    // whole process.
    TGF_Register_Drawing_Services();
    s->copyOnRef = 0;
    const std::string text = captured([&] { TGF_Dump_Signet(s, 0); });
    // Put back right after the capture and before the check, so the previous registration holds
    // again whatever the comparison finds.
    TGF_Register_Services(before);
    // Searches for one line instead of comparing the whole listing; on failure the full text is
    // printed to show what came instead.
    EXPECT_NE(text.find(" Copy on REF  : FALSE\n"), std::string::npos) << text;
    TGF_Release_Signet(s);
}

TEST(ContourDumps, ATreeOfTwoLevelsInBothForms)
{
    TGF_Signet *s = nullptr;
    TGF_Create_Signet(s, "Sq");
    s->EE = {0, 10, 0, 10};
    s->LSB = 1;
    s->RSB = 11;
    // LMin and RMax are chosen for the number format: a negative fraction prints as it is, and 1e7
    // has more digits than the six significant ones shown, so it turns into 1e+07.
    s->LMin = -2.5f;
    s->RMax = 1e7f;
    // Only the displayed count matters here; no second holder of the record exists, which is why
    // it is set back before the release.
    s->refs = 2;
    // A counter-clockwise square of lines, and inside it an open point contour with a point type
    // that the name table does not have.
    s->contours = withBox(lcContour({{0, 0, 0, 0}, {0, 10, 0, 0}, {0, 10, 10, 0}, {0, 0, 10, 0}, {0, 0, 0, 0}}), 0,
                          10, 0, 10, 3);
    // Being a child makes this the "Inner Contour" of the listing. The types 1 and 2 print as
    // Start and Corner, while 12 prints as question marks. The final false leaves the contour
    // open.
    s->contours->children = withBox(pointsContour({{1, 2, 2}, {2, 4, 2}, {12, 4, 5}}, false), 2, 4, 2, 5, -1);
    s->contours->children->orientation = TGF_CCW_ORIENTED; // stored, not shown: open is unknown
    // Everything up to the element rows is the same in the short and the full form, so both
    // comparisons share this text. BB was never assigned and still prints as not set.
    const std::string head = "Signet : Sq\n"
                             " EE XMin,XMax : 0 10\n"
                             " EE YMin,YMax : 0 10\n"
                             " BB XMin,XMax : *** nicht gesetzt ***\n"
                             " BB YMin,YMax : *** nicht gesetzt ***\n"
                             " LSB, RSB     : 1 11\n"
                             " LMin,RMax    : -2.5 1e+07\n"
                             " REF Count    : 2\n"
                             " Copy on REF  :  TRUE\n"
                             "\n"
                             "Outer Contour\n"
                             "Color_Index  : 3\n"
                             "XMin,XMax    : 0 10\n"
                             "YMin,YMax    : 0 10\n"
                             "Orientierung : TGF_CCW_ORIENTED\n"
                             "Closed       : TRUE\n"
                             "N            : 5\n";
    // The attributes of the child follow the rows of its parent, after a blank line. The NIL line
    // comes with the point listing and stands before the first point in both forms.
    const std::string inner = "\n"
                              "Inner Contour\n"
                              "Color_Index  : -1\n"
                              "XMin,XMax    : 2 4\n"
                              "YMin,YMax    : 2 5\n"
                              "Orientierung : TGF_UNKNOWN_ORIENTED\n"
                              "Closed       : FALSE\n"
                              "N            : 3\n"
                              "LC_Rpec == NIL !\n";
    // Form 0 lists just the first and the last element. The square ends where it starts, so its
    // two rows are equal; the point contour loses its middle Corner row.
    EXPECT_EQ(captured([&] { TGF_Drawing_Dump_Signet(s, 0); }), head +
                                                                   "Line   0 0\n"
                                                                   "Line   0 0\n" +
                                                                   inner +
                                                                   "Start     2 2\n"
                                                                   "???????   4 5\n"
                                                                   "        --<< Ende >>--\n");
    // Form 1 lists every element with one more value. For the lines it matches the turn at that
    // point: 0 at the start, then 90 at each left turn, the last row being the closing corner. For
    // the points it matches the distance from the previous one: (2,2) to (4,2) gives 2, and (4,2)
    // to (4,5) gives 3.
    EXPECT_EQ(captured([&] { TGF_Drawing_Dump_Signet(s, 1); }), head +
                                                                   "Line   0 0     0\n"
                                                                   "Line   10 0     90\n"
                                                                   "Line   10 10     90\n"
                                                                   "Line   0 10     90\n"
                                                                   "Line   0 0     90\n" +
                                                                   inner +
                                                                   "Start     2 2\n"
                                                                   "Corner    4 2 2\n"
                                                                   "???????   4 5 3\n"
                                                                   "        --<< Ende >>--\n");
    // Back to the count of a fresh record, so that the single release below matches the single
    // reference the test really holds.
    s->refs = 1;
    TGF_Release_Signet(s);
}

TEST(ContourDumps, FieldWidthsAndShortForms)
{
    // A single point is enough here: the short form shows one row for it, so each expected text
    // stays small and the indentation stands out.
    TGF_Contour *one = withBox(pointsContour({{4, 1.5f, -0.25f}}), 1.5f, 1.5f, -0.25f, -0.25f, 7);
    struct Case {
        // The width the heading and labels are right-aligned in. At 18 the 13 characters of "Outer
        // Contour" get 5 blanks and the 15 of "Color_Index  : " get 3. At 2 the texts are wider
        // than the field and start at the margin, and 100 gives the same listing as 2.
        int32_t w;
        const char *text;
    } widths[] = {
        {2, "\n"
            "Outer Contour\n"
            "Color_Index  : 7\n"
            "XMin,XMax    : 1.5 1.5\n"
            "YMin,YMax    : -0.25 -0.25\n"
            "Orientierung : TGF_UNKNOWN_ORIENTED\n"
            "Closed       : TRUE\n"
            "N            : 1\n"
            "LC_Rpec == NIL !\n"
            "Tangent   1.5 -0.25\n"},
        {18, "\n"
             "     Outer Contour\n"
             "   Color_Index  : 7\n"
             "   XMin,XMax    : 1.5 1.5\n"
             "   YMin,YMax    : -0.25 -0.25\n"
             "   Orientierung : TGF_UNKNOWN_ORIENTED\n"
             "   Closed       : TRUE\n"
             "   N            : 1\n"
             "   LC_Rpec == NIL !\n"
             "          Tangent   1.5 -0.25\n"},
        {100, "\n"
              "Outer Contour\n"
              "Color_Index  : 7\n"
              "XMin,XMax    : 1.5 1.5\n"
              "YMin,YMax    : -0.25 -0.25\n"
              "Orientierung : TGF_UNKNOWN_ORIENTED\n"
              "Closed       : TRUE\n"
              "N            : 1\n"
              "LC_Rpec == NIL !\n"
              "Tangent   1.5 -0.25\n"},
    };
    for (const Case &c : widths)
        EXPECT_EQ(captured([&] { TGF_Dump_Contour(one, true, c.w, 0); }), c.text) << c.w;
    // The one point once in the short form, and once in the full form too.
    EXPECT_EQ(captured([&] { TGF_Dump_Points(one, 2, 1); }), "LC_Rpec == NIL !\nTangent   1.5 -0.25\n");
    // A chain of one element twice; of three its ends.
    TGF_Contour *single = lcContour({{1, 3, 4, -2}}, false);
    // The first and the last element are the same one here, and the short form does not merge
    // them. A circle row shows a third value after the point, the signed radius -2.
    EXPECT_EQ(captured([&] { TGF_Dump_LCx(single, 2, 0); }), "Circle 3 4 -2\nCircle 3 4 -2\n");
    TGF_Contour *three = lcContour({{0, 0, 0, 0}, {0, 5, 0, 0}, {0, 5, 5, 0}}, false);
    // The element name fills a column of six characters, so a width of 8 leaves two blanks in
    // front of it.
    EXPECT_EQ(captured([&] { TGF_Dump_LCx(three, 8, 0); }), "  Line   0 0\n  Line   5 5\n");
    // A contour without data lists its attributes alone.
    TGF_Contour *empty = nullptr;
    // The new contour keeps its initial box, with the minimum at 1e+35 and the maximum at -1e+35.
    // Unlike the signet listing, the contour listing prints such limits as they are.
    TGF_Create_Contour(empty, TGF_KIND_SEGMENTS, nullptr);
    // The second argument selects the heading: false gives "Inner Contour", true gave "Outer
    // Contour" above.
    EXPECT_EQ(captured([&] { TGF_Dump_Contour(empty, false, 2, 1); }), "\n"
                                                                       "Inner Contour\n"
                                                                       "Color_Index  : -1\n"
                                                                       "XMin,XMax    : 1e+35 -1e+35\n"
                                                                       "YMin,YMax    : 1e+35 -1e+35\n"
                                                                       "Orientierung : TGF_UNKNOWN_ORIENTED\n"
                                                                       "Closed       : FALSE\n"
                                                                       "N            : 0\n");
    // None of the four is a child of another, so each has to be deleted on its own.
    for (TGF_Contour *c : {one, single, three, empty})
        TGF_Delete_Contour(c, nullptr);
}

TEST(ContourDumps, ArraysPolynomialsBSplinesAndSegments)
{
    // Kind 2: 1-based indices right-aligned in w.
    TGF_Contour *arrays = nullptr;
    TGF_Create_Contour(arrays, TGF_KIND_POLYGON, nullptr);
    // The data pointer is read after this call, since the call provides the X and Y arrays for the
    // three points.
    TGF_Contour_Alloc_Polygon(arrays, 3, nullptr);
    auto *pg = static_cast<TGF_Polygon *>(arrays->data);
    for (int i = 0; i < 3; ++i) {
        pg->X[i] = float(i) * 0.5f;
        pg->Y[i] = 100.f * float(i);
    }
    // The short form keeps the first and last rows with their true indices, 1 and 3. The full form
    // adds the middle row and closes with a blank line.
    EXPECT_EQ(captured([&] { TGF_Dump_Arrays(arrays, 3, 0); }), "  1 0 0\n  3 1 200\n");
    EXPECT_EQ(captured([&] { TGF_Dump_Arrays(arrays, 3, 1); }), "  1 0 0\n  2 0.5 100\n  3 1 200\n\n");

    // Kind 3: a missing array shows no values whatever its degree, no polynomial (-1) none.
    TGF_Contour *polys = nullptr;
    TGF_Create_Contour(polys, TGF_KIND_POLY, nullptr);
    TGF_Poly_Segment *p = nullptr;
    // The four numbers are the degrees of x, y, z and w. A degree d has d + 1 coefficients: two
    // for x, three for y, none for z at -1, and one for w.
    TGF_Create_Poly_Segment(nullptr, p, 1, 2, -1, 0);
    p->PA = 0;
    p->PE = 1;
    p->coeff[0][0] = 1;
    p->coeff[0][1] = 2;
    // The size has to match the allocation, three floats for degree 2. The degree itself stays at
    // 2, so the listing has to look at the array, not at the degree, to leave the y row blank.
    VM_Delete(3 * int32_t(sizeof(float)), &p->coeff[1], nullptr);
    p->coeff[3][0] = 0.125f;
    // From here the contour holds the polynomial, and the test deletes p only through it.
    polys->data = p;
    // A chain of one polynomial is listed once even in the short form, unlike the element chain
    // above.
    EXPECT_EQ(captured([&] { TGF_Dump_Polys(polys, 2, 0); }), "   PA,PE,x,y,z,w 0 1 1 2 -1 0\n"
                                                              "  X[0] = 1  X[1] = 2\n"
                                                              "\n"
                                                              "\n"
                                                              "  W[0] = 0.125\n");
    // With one polynomial the full form adds nothing; the wider field just moves the coefficient
    // rows from two blanks to four, and the header row stays where it was.
    EXPECT_EQ(captured([&] { TGF_Dump_Polys(polys, 6, 1); }), "   PA,PE,x,y,z,w 0 1 1 2 -1 0\n"
                                                              "    X[0] = 1  X[1] = 2\n"
                                                              "\n"
                                                              "\n"
                                                              "    W[0] = 0.125\n");

    // Kind 4: n = 4, k = 4 gives 8 knot lines and 4 de Boor points of the coordinates present.
    TGF_Contour *bsp = nullptr;
    TGF_Create_Contour(bsp, TGF_KIND_BSPLINE, nullptr);
    TGF_Contour_Alloc_BSpline(nullptr, bsp, 4, 4);
    auto *b = static_cast<TGF_BSpline_Segment *>(bsp->data);
    // Four equal knots at each end clamp the curve, which leaves one cubic span from 0 to 1.
    const float knots[8] = {0, 0, 0, 0, 1, 1, 1, 1}, xs[4] = {0, 1, 2, 3}, ys[4] = {0, 1, 1, 0};
    for (int i = 0; i < 8; ++i)
        b->knots[i] = knots[i];
    for (int i = 0; i < 4; ++i) {
        b->X[i] = xs[i];
        b->Y[i] = ys[i];
    }
    // Without the Z and W arrays each de Boor row shows its index and two values only.
    VM_Delete(4 * int32_t(sizeof(float)), &b->Z, nullptr);
    VM_Delete(4 * int32_t(sizeof(float)), &b->W, nullptr);
    // Ta is left as allocated and is expected to print as 0.
    b->Te = 1;
    const std::string record = "Segment 1\n"
                               "=======\n"
                               "Dimension 4\n"
                               "Order     4\n"
                               "[Ta,Te]   0 1\n"
                               "Periodic  FALSE\n"
                               "\n"
                               " 1 0\n 2 0\n 3 0\n 4 0\n 5 1\n 6 1\n 7 1\n 8 1\n"
                               "de Boor points\n"
                               " 1 0 0\n 2 1 1\n 3 2 1\n 4 3 0\n";
    EXPECT_EQ(captured([&] { TGF_Dump_BSplines(bsp, 1, 0); }), record);
    b->periodic = 1;
    std::string periodic = record;
    // Both texts are 15 characters long, because TRUE is padded to the width of FALSE; the rest of
    // the record stays in place.
    periodic.replace(periodic.find("Periodic  FALSE"), 15, "Periodic   TRUE");
    // Form 1 differs from form 0 by the blank line in front; the knots and points are complete in
    // both.
    EXPECT_EQ(captured([&] { TGF_Dump_BSplines(bsp, 1, 1); }), "\n" + periodic);

    // Kind 5: a ring of a line and an arc.
    TGF_Segment *line = segment(0, 0, 0, 10, 0, 10, 0, 0);
    TGF_Segment *arc = segment(1, 10, 0, 0, 0, 5, 0, -5);
    // With two segments, each is both the successor and the predecessor of the other, so a walk
    // along next returns to the head and never meets null.
    line->next = line->prev = arc;
    arc->next = arc->prev = line;
    line->colorIndex = 4;
    // The colour is set on the line only and this flag on the arc only, so the full listing shows
    // both a set and an unset value for each field.
    arc->flags[0] = 1;
    TGF_Contour *segs = nullptr;
    TGF_Create_Contour(segs, TGF_KIND_SEGMENTS, nullptr);
    segs->data = line;
    // The chain was linked by hand, so its count has to be set by hand too.
    segs->N = 2;
    // A line row holds start and end, while the short circle row holds start, centre and radius
    // and leaves out the end point.
    EXPECT_EQ(captured([&] { TGF_Dump_Segments(segs, 2, 0); }), " - Line   0 0 10 0\n"
                                                                " - Circle 10 0 5 0 -5\n");
    // The bounds print as lower corner, then upper corner: the stored 0, 10, 0, 0 appears as 0 0
    // 10 0. The full circle row has the end point between start and centre.
    EXPECT_EQ(captured([&] { TGF_Dump_Segments(segs, 9, 1); }), "- Line    0 0 10 0  Farbe  4\n"
                                                                "  Cusps  FALSE\n"
                                                                "  Bounds 0 0 10 0  Te     1\n"
                                                                "- Circle  10 0 0 0 5 0 -5  Farbe  0\n"
                                                                "  Cusps   TRUE\n"
                                                                "  Bounds 0 0 10 0  Te     90\n");
    // polys and bsp arrive here with some of their arrays already released, so the deletion also
    // runs over records with missing arrays.
    for (TGF_Contour *c : {arrays, polys, bsp, segs})
        TGF_Delete_Contour(c, nullptr);
}
