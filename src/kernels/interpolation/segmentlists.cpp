/*
 * Turns outline points into rows of the shared record seg (lines, curves, corners, inflections)
 * and then measures, marks, joins, rotates, moves and compacts those rows. The builders append
 * from firstseg on and give back the last row used, so two outlines can stand one behind the other
 * as rows f1..l1 and f2..l2. A builder may leave a curve's turn unsummed: seg.dphi then holds only
 * a value of the right sign, and seglist_turn has to run before the amount is used. Rows and
 * points are numbered from 1, and all state is global, so nothing here is reentrant.
 */
#include "segmentlists.h"

#include "rungeometry.h"
#include "segmentequalize.h"
#include "rwbgeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Row 0 is never built; rows run from 1 to kSegCapacity.
SegRecord seg;

namespace {

// Curve turns that seglist_build_open left to be summed when a decision
// needs them: the cubic's points and bounds of its sum, by segment.
struct OpenTurn {
    // A copy of the four points, so the sum can still be made after the caller's arrays have
    // changed.
    float x[4], y[4];
    // Already widened by kOpenTurnError, so neither bound reaches 0.
    double lo, hi;
};
// While set, openTurn of that row is valid and seg.dphi is just a signed placeholder.
bool turnOpen[kSegCapacity + 1];
OpenTurn openTurn[kSegCapacity + 1];

// Only the value 2 makes this module print.
int listing = 0;
// More than 15 degrees makes a corner; the margin keeps a turn of exactly
// 15 degrees, as float arithmetic computes it, from counting as more.
const float kCornerTurn = 15.0f * 3.14159265f / 180.0f + 1e-6f;

// Kinds outside 1..6, such as 0 for an empty row or -1 for a removed one, come out as question
// marks.
const char *kindName(int art)
{
    static const char *names[] = {"?????", "ecke", "ger.", "kurv", "-wp-", "-re-", "wger"};
    return art >= 1 && art <= 6 ? names[art] : names[0];
}

// Resets turnOpen too; otherwise a later seglist_turn would write the former curve's turn into the
// new row.
void clearSegment(int s)
{
    seg.art[s] = seg.anf[s] = seg.end[s] = seg.kr[s] = seg.lgv[s] = seg.partner[s] = 0;
    seg.laenge[s] = seg.richtung[s] = seg.dphi[s] = 0;
    turnOpen[s] = false;
}

// The pending turn travels with the row, so a copied curve can still be summed at its new place.
// Without withPartner the target keeps the partner it had.
void copySegment(int to, int from, bool withPartner)
{
    seg.art[to] = seg.art[from];
    seg.anf[to] = seg.anf[from];
    seg.end[to] = seg.end[from];
    seg.kr[to] = seg.kr[from];
    seg.lgv[to] = seg.lgv[from];
    seg.laenge[to] = seg.laenge[from];
    seg.richtung[to] = seg.richtung[from];
    seg.dphi[to] = seg.dphi[from];
    if (withPartner)
        seg.partner[to] = seg.partner[from];
    turnOpen[to] = turnOpen[from];
    if (turnOpen[from])
        openTurn[to] = openTurn[from];
}

void closeTurns(int from, int to)
{
    for (int s = std::max(from, 1); s <= to && s <= kSegCapacity; ++s)
        seglist_turn(s);
}

// Direction angle of the cubic ending at point i (points i - 3 .. i), or of
// the line into i when that is what precedes it.
float endTangent(const int16_t *types, const float *x, const float *y, int i, int first)
{
    // types[i - 2] belongs to point i - 1: a control point there means a cubic from i - 3 ends at
    // i, and its tangent is taken at parameter 1.
    if (i - 3 >= first && types[i - 2] == 14) {
        int s = i - 3;
        float t = 1, a = 0;
        beztangent(x, y, &s, &t, &a);
        return a;
    }
    if (i - 1 >= first)
        return std::atan2(y[i - 1] - y[i - 2], x[i - 1] - x[i - 2]);
    return 0;
}

// Lists from row 1, not from the builder's first row. Pending turns are summed first, or the
// placeholders would be printed as angles. Angles are shown in degrees.
void listRows(int upto)
{
    closeTurns(1, upto);
    std::printf(" nr. art anf end kr  lgv    laenge  richtung  dphi  \n ");
    for (int s = 1; s <= upto; ++s)
        std::printf("# %3d %s %5d %5d %5d %5d %5f %5f %5f\n", s, kindName(seg.art[s]), seg.anf[s],
                    seg.end[s], seg.kr[s], seg.lgv[s], seg.laenge[s],
                    seg.richtung[s] * 180.0 / 3.1415, seg.dphi[s] * 180.0 / 3.1415);
}

} // namespace

int set_contour_listing(const int *value)
{
    listing = *value;
    return 0;
}

int contour_listing() { return listing; }

int seglist_clear()
{
    // Every field of every segment is an int or a float, whose zero is all
    // bits clear: one fill of the record clears it as clearSegment would.
    static_assert(sizeof(SegRecord) == 9 * (kSegCapacity + 1) * sizeof(int) && sizeof(float) == sizeof(int));
    // Row 0 and the partners are cleared along with the rest.
    std::memset(&seg, 0, sizeof seg);
    std::memset(turnOpen, 0, sizeof turnOpen);
    return 0;
}

// Sums a pending turn once, from the saved points, and stores it in seg.dphi; later calls just
// return the stored value.
float seglist_turn(int s)
{
    if (s >= 1 && s <= kSegCapacity && turnOpen[s]) {
        const int one = 1;
        bezstartangle(openTurn[s].x, openTurn[s].y, &one, &seg.dphi[s]);
        turnOpen[s] = false;
    }
    return seg.dphi[s];
}

// Lets a caller decide from bounds without paying for the sum: true means the turn is still
// pending and lies between lo and hi, false that both are the final value.
bool seglist_turnbounds(int s, double *lo, double *hi)
{
    if (s >= 1 && s <= kSegCapacity && turnOpen[s]) {
        *lo = openTurn[s].lo;
        *hi = openTurn[s].hi;
        return true;
    }
    *lo = *hi = seg.dphi[s];
    return false;
}

// Signed angle from the direction into point i to the direction out of it, in radians. Directions
// (1,0) in and (0,1) out give atan2(1, 0), a quarter turn, positive. Types are not needed: beside
// a cubic's end point the neighbour is its control point, which gives the tangent.
int pointangle_cyclic(const int16_t *types, const float *x, const float *y, const int *i,
                      const int *first, const int *last, float *angle)
{
    (void)types;
    *angle = 0;
    // The last point is taken as a repeat of the first, so the cycle runs over first..last - 1.
    const int f = *first, l = *last - 1;
    if (l <= f)
        return 0;
    // Neighbours that coincide with the point give no direction: step past them.
    int p = *i, q = *i;
    // At most l - f steps, which visits every other point once; if all coincide the loop still
    // ends and the angle stays 0.
    for (int k = 0; k < l - f; ++k) {
        p = p <= f ? l : p - 1;
        if (x[p - 1] != x[*i - 1] || y[p - 1] != y[*i - 1])
            break;
    }
    for (int k = 0; k < l - f; ++k) {
        q = q >= l ? f : q + 1;
        if (x[q - 1] != x[*i - 1] || y[q - 1] != y[*i - 1])
            break;
    }
    const float ax = x[*i - 1] - x[p - 1], ay = y[*i - 1] - y[p - 1];
    const float bx = x[q - 1] - x[*i - 1], by = y[q - 1] - y[*i - 1];
    if ((ax == 0 && ay == 0) || (bx == 0 && by == 0))
        return 0;
    *angle = std::atan2(ax * by - ay * bx, ax * bx + ay * by);
    return 0;
}

namespace {

// bezturnquick's sum lies within 1e-3 of the float sum: a turn is left open
// only when its bounds keep it this far from 0, so that its sign is known.
const double kOpenTurnError = 2e-3;

// Each end point yields a line or curve row and then, where needed, a corner or inflection row for
// the join. Status 1 means fewer than two points, 2 that the rows ran out; in both cases lastseg
// stays firstseg - 1, although rows may already have been written.
int buildBe(const int16_t *types, const float *x, const float *y, const int *first,
            const int *last, const int *firstseg, int *lastseg, int *status, bool leaveOpen)
{
    *status = 0;
    const int f = *first, l = *last;
    int s = *firstseg - 1;
    *lastseg = s;
    if (f >= l) {
        *status = 1;
        return 0;
    }
    // Clearing first matters because the code below sets only the fields its kind of row needs.
    auto append = [&]() {
        if (s + 1 > kSegCapacity) {
            *status = 2;
            return false;
        }
        clearSegment(++s);
        return true;
    };
    // Each cubic's total turn is asked for up to three times (as a segment,
    // and on both sides of a smooth join): the last two are kept by start.
    // A turn left open has its quick value and the sign that is the sum's.
    struct Turn {
        float value;
        double quick;
        bool open;
    };
    // Start 0 marks a free slot, as points count from 1. With cubics at 1 and 4, the join at 4
    // asks for both; the cubic at 4 is then found again when its own row is built, and the one at
    // 7 replaces that at 1.
    int keptAt[2] = {0, 0}, nextKept = 0;
    Turn keptTurn[2] = {};
    auto startAngle = [&](int a) {
        for (int k = 0; k < 2; ++k)
            if (keptAt[k] == a)
                return keptTurn[k];
        Turn t{0, 0, false};
        int sure = 0;
        if (leaveOpen)
            bezturnquick(x, y, &a, &t.quick, &sure);
        // A quick value of 0.005 is left open with bounds 0.003 to 0.007; one of 0.003 is too near
        // 0 and is summed at once.
        if (sure && std::fabs(t.quick) > 2 * kOpenTurnError) {
            t.open = true;
            t.value = t.quick < 0 ? -1.0f : 1.0f;
        } else {
            bezstartangle(x, y, &a, &t.value);
        }
        keptAt[nextKept] = a;
        keptTurn[nextKept] = t;
        nextKept = 1 - nextKept;
        return t;
    };
    float turn = 0;
    // The join at the start point is tested before the loop, so its corner row comes first and
    // takes its direction from the segment that closes the contour.
    pointangle_cyclic(types, x, y, &f, &f, &l, &turn);
    if (std::fabs(turn) > kCornerTurn) {
        if (!append())
            return 0;
        seg.art[s] = SEG_CORNER;
        seg.anf[s] = seg.end[s] = f;
        seg.dphi[s] = turn;
        seg.richtung[s] = endTangent(types, x, y, l, f);
    }
    for (int i = f + 1; i <= l; ++i) {
        // Control points are passed over; the last point ends a segment whatever its type.
        if (types[i - 1] != 13 && types[i - 1] != 15 && i != l)
            continue;
        if (!append())
            return 0;
        if (types[i - 2] == 14 && i - 3 >= f) {
            int a = i - 3;
            float len = 0, t0 = 0, r = 0;
            const Turn curveTurn = startAngle(a);
            const float d = curveTurn.value;
            bezlength(x, y, &a, &len);
            beztangent(x, y, &a, &t0, &r);
            seg.art[s] = SEG_CURVE;
            seg.anf[s] = a;
            seg.end[s] = i;
            seg.dphi[s] = d;
            // A turn of exactly 0 counts as positive here, unlike in seglist_build_zr, where it
            // gives 0.
            seg.kr[s] = d < 0 ? -1 : 1;
            seg.laenge[s] = len;
            seg.richtung[s] = r;
            if (curveTurn.open) {
                turnOpen[s] = true;
                OpenTurn &o = openTurn[s];
                std::copy(x + a - 1, x + a + 3, o.x);
                std::copy(y + a - 1, y + a + 3, o.y);
                o.lo = curveTurn.quick - kOpenTurnError;
                o.hi = curveTurn.quick + kOpenTurnError;
            }
        } else {
            const float dx = x[i - 1] - x[i - 2], dy = y[i - 1] - y[i - 2];
            seg.art[s] = SEG_LINE;
            seg.anf[s] = i - 1;
            seg.end[s] = i;
            seg.laenge[s] = std::sqrt(dx * dx + dy * dy);
            seg.richtung[s] = std::atan2(dy, dx);
        }
        // The last point closes the contour, and its join was handled as the start point's.
        if (i == l)
            break;
        pointangle_cyclic(types, x, y, &i, &f, &l, &turn);
        if (std::fabs(turn) > kCornerTurn) {
            if (!append())
                return 0;
            seg.art[s] = SEG_CORNER;
            seg.anf[s] = seg.end[s] = i;
            seg.dphi[s] = turn;
            seg.richtung[s] = endTangent(types, x, y, i, f);
        } else if (i + 1 <= l && types[i - 2] == 14 && types[i] == 14 && i - 3 >= f &&
                   i + 3 <= l) {
            // Only signs are compared, so the placeholders of open turns are enough. A cubic with
            // turn 0 on either side makes no inflection.
            const float d1 = startAngle(i - 3).value, d2 = startAngle(i).value;
            if ((d1 < 0 && d2 > 0) || (d1 > 0 && d2 < 0)) {
                if (!append())
                    return 0;
                seg.art[s] = SEG_INFLECTION;
                seg.anf[s] = seg.end[s] = i;
            }
        }
    }
    *lastseg = s;
    // Listing sums all open turns, so nothing stays deferred after it.
    if (listing == 2)
        listRows(s);
    return 0;
}

} // namespace

// Every turn is summed during the build, so seg.dphi can be read directly afterwards.
int seglist_build(const int16_t *types, const float *x, const float *y, const int *first,
                  const int *last, const int *firstseg, int *lastseg, int *status)
{
    return buildBe(types, x, y, first, last, firstseg, lastseg, status, false);
}

// Curve rows may keep an open turn: read them through seglist_turn or seglist_turnbounds, not from
// seg.dphi.
int seglist_build_open(const int16_t *types, const float *x, const float *y, const int *first,
                       const int *last, const int *firstseg, int *lastseg, int *status)
{
    return buildBe(types, x, y, first, last, firstseg, lastseg, status, true);
}

// Builds rows for outlines whose type 14 points lie on the curve, using ready-made chords and
// tangents. A run of such points becomes one or more curve rows, split where the bend changes
// sense or the tangent changes quadrant. Turns are always summed here. Status and lastseg behave
// as in buildBe.
int seglist_build_zr(const int *first, const int *last, const int16_t *types, const float *x,
                     const float *y, const float *tx, const float *ty, const float *work,
                     const float *cdx, const float *cdy, const float *clen, const int *firstseg,
                     int *lastseg, int *status)
{
    *status = 0;
    const int f = *first, l = *last;
    int s = *firstseg - 1;
    *lastseg = s;
    if (f >= l) {
        *status = 1;
        return 0;
    }
    auto append = [&]() {
        if (s + 1 > kSegCapacity) {
            *status = 2;
            return false;
        }
        clearSegment(++s);
        return true;
    };
    int i = f;
    while (i < l) {
        // j stops at the next point that is not of type 14, or at the last one. With type 14 at
        // points 5 and 6, i = 4 leads to j = 7 and three chords; j = i + 1 is a plain line.
        int j = i + 1;
        while (j < l && types[j - 1] == 14)
            ++j;
        if (j == i + 1) {
            if (!append())
                return 0;
            seg.art[s] = SEG_LINE;
            seg.anf[s] = i;
            seg.end[s] = j;
            seg.laenge[s] = clen[i - 1];
            seg.richtung[s] = std::atan2(cdy[i - 1], cdx[i - 1]);
        } else {
            bool open = false;
            for (int k = i; k < j; ++k) {
                float angle = 0, turn = 0, len = 0, radius = 0;
                int sense = 0;
                segdirections(&k, types, x, y, tx, ty, work, cdx, cdy, clen, &angle, &turn, &len,
                              &radius, &sense);
                const int sign = turn > 0 ? 1 : (turn < 0 ? -1 : 0);
                bool fresh = !open;
                if (open && k > i) {
                    // A tangent component that changes sign has passed an extreme, so a new curve
                    // row starts there. A component of exactly 0 has no sign and does not split.
                    const bool flip = (tx[k - 1] > 0 && tx[k - 2] < 0) ||
                                      (tx[k - 1] < 0 && tx[k - 2] > 0) ||
                                      (ty[k - 1] > 0 && ty[k - 2] < 0) ||
                                      (ty[k - 1] < 0 && ty[k - 2] > 0);
                    // Compared with the sense of the whole row so far, not of the last chord. It
                    // goes before the quadrant test because it needs an inflection row as well as
                    // a new curve row.
                    const bool signChange = sign != 0 && seg.kr[s] != 0 && sign != seg.kr[s];
                    if (signChange) {
                        if (!append())
                            return 0;
                        seg.art[s] = SEG_INFLECTION;
                        seg.anf[s] = seg.end[s] = k;
                        fresh = true;
                    } else if (flip) {
                        fresh = true;
                    }
                }
                if (fresh) {
                    if (!append())
                        return 0;
                    seg.art[s] = SEG_CURVE;
                    seg.anf[s] = k;
                    seg.richtung[s] = angle;
                    open = true;
                }
                seg.end[s] = k + 1;
                // Turn and length add up chord by chord, while the direction stays that of the
                // row's first chord.
                seg.dphi[s] += turn;
                seg.laenge[s] += len;
                seg.kr[s] = seg.dphi[s] > 0 ? 1 : (seg.dphi[s] < 0 ? -1 : 0);
            }
        }
        if (types[j - 1] == 13 || (j == l && types[f - 1] == 12 && types[j - 1] != 14 &&
                                    types[j - 1] != 15 && types[f] != 14)) {
            if (types[j - 1] == 13 || j != l) {
                // The incoming direction is the chord into j, unless j ends a curved run and work
                // holds a non-zero direction for it.
                float inx = cdx[j - 2], iny = cdy[j - 2];
                if (j - i > 1 && j >= 3 && (work[j - 3] != 0 || work[j - 2] != 0)) {
                    inx = work[j - 3];
                    iny = work[j - 2];
                }
                // The closing point leaves in the direction of the first point.
                const int o = j == l ? f : j;
                const float outx = tx[o - 1], outy = ty[o - 1];
                if (!append())
                    return 0;
                seg.art[s] = SEG_CORNER;
                seg.anf[s] = seg.end[s] = j;
                seg.dphi[s] = std::atan2(inx * outy - iny * outx, inx * outx + iny * outy);
                seg.richtung[s] = std::atan2(iny, inx);
                seg.kr[s] = seg.dphi[s] > 0 ? 1 : (seg.dphi[s] < 0 ? -1 : 0);
            }
        }
        i = j;
    }
    *lastseg = s;
    return 0;
}

// Lays a grid over the bounding box of the points and stores in lgv the cell holding the mean of
// each segment's points, control points included. With a box of 0 to 100 and 5 by 5 cells, a mean
// of (50, 90) falls in column 3, row 5 and gives 53.
int seglist_length(const int *first, const int *last, const float *x, const float *y,
                   const int *firstseg, const int *lastseg, int *columns, int *rows,
                   float *diagonal)
{
    // The defaults are written back, so the caller sees the grid that was used.
    if (*columns <= 0)
        *columns = 5;
    if (*rows <= 0)
        *rows = 5;
    // These start values suit coordinates between -20000 and 60000.
    float xmin = 60000, ymin = 60000, xmax = -20000, ymax = -20000;
    for (int p = *first; p <= *last; ++p) {
        xmin = std::min(xmin, x[p - 1]);
        xmax = std::max(xmax, x[p - 1]);
        ymin = std::min(ymin, y[p - 1]);
        ymax = std::max(ymax, y[p - 1]);
    }
    *diagonal = *first <= *last ? std::hypot(xmax - xmin, ymax - ymin) : 0;
    const float cw = (xmax - xmin) / *columns, ch = (ymax - ymin) / *rows;
    for (int s = *firstseg; s <= *lastseg && s <= kSegCapacity; ++s) {
        float sx = 0, sy = 0;
        int n = 0;
        for (int p = seg.anf[s]; p <= seg.end[s]; ++p, ++n) {
            sx += x[p - 1];
            sy += y[p - 1];
        }
        // A row whose end lies before its start has no points and keeps its old lgv.
        if (n == 0)
            continue;
        sx /= n;
        sy /= n;
        // A flat box has a single column (or row).
        int col = cw > 0 ? int((sx - xmin) / cw) + 1 : 1;
        int row = ch > 0 ? int((sy - ymin) / ch) + 1 : 1;
        // A mean on the upper edge computes one cell too far, 100 / 20 + 1 = 6, and is put back to
        // 5.
        col = std::clamp(col, 1, *columns);
        row = std::clamp(row, 1, *rows);
        seg.lgv[s] = col + 10 * row;
    }
    return 0;
}

// Prints two row ranges, with angles in radians, unlike listRows. Pending turns are summed only
// when something is printed.
int seglist_print(const int *contour, const int *f1, const int *l1, const int *f2, const int *l2)
{
    if (listing != 2)
        return 0;
    auto row = [](int s) {
        std::printf("%4d %4d %s %4d %4d %4d %4d      %10f %10f %10f\n", s, seg.art[s],
                    kindName(seg.art[s]), seg.anf[s], seg.end[s], seg.kr[s], seg.lgv[s],
                    seg.laenge[s], seg.richtung[s], seg.dphi[s]);
    };
    closeTurns(*f1, *l1);
    closeTurns(*f2, *l2);
    std::printf("contour number %d\n", *contour);
    std::printf("  nr. art        anf  end   kr  lgv         laenge   richtung  dphi \n");
    for (int s = *f1; s <= *l1; ++s)
        row(s);
    std::printf("2. buchstabe\n");
    for (int s = *f2; s <= *l2; ++s)
        row(s);
    return 0;
}

// A partner is packed as class * 1000 + row number, so row numbers must stay below 1000. After
// removal of row 12, 2015 becomes 2014, while 2012 and lower numbers stay.
int seglist_renumber(const int *f1, const int *l1, const int *f2, const int *l2, const int *removed)
{
    (void)f2;
    (void)l2;
    for (int s = *f1; s <= *l1; ++s) {
        const int cls = seg.partner[s] / 1000, p = seg.partner[s] % 1000;
        if (p > *removed)
            seg.partner[s] = cls * 1000 + p - 1;
    }
    return 0;
}

// Drops rows whose kind is 0 or negative and slides the rest down to row 1, updating all four
// bounds. With ranges 1..4 and 5..8 and row 3 removed, they become 1..3 and 4..7, and row 8 is
// cleared. Going upwards is sound because a row never moves to a higher number.
int seglist_compact(int *f1, int *l1, int *f2, int *l2)
{
    int out = 0;
    int newl1 = 0;
    for (int s = *f1; s <= *l2 && s <= kSegCapacity; ++s) {
        // Rows kept before the second range starts make up the first one.
        if (s == *f2)
            newl1 = out;
        if (seg.art[s] <= 0)
            continue;
        ++out;
        if (out != s)
            copySegment(out, s, true);
    }
    // With an empty second range the loop never meets f2.
    if (*f2 > *l2)
        newl1 = out;
    for (int s = out + 1; s <= *l2 && s <= kSegCapacity; ++s)
        clearSegment(s);
    *f1 = 1;
    *l1 = newl1;
    *f2 = newl1 + 1;
    *l2 = out;
    return 0;
}

// Joins row s into its successor, wrapping from the last row of its outline to the first; an
// outline of one row is left alone. Rows are renumbered and the bounds rewritten, so row numbers
// held by the caller are stale afterwards.
int seglist_merge_next(int *f1, int *l1, int *f2, int *l2, const int *s)
{
    const int last = *s <= *l1 ? *l1 : *l2, first = *s <= *l1 ? *f1 : *f2;
    const int n = *s >= last ? first : *s + 1;
    if (n == *s)
        return 0;
    // Both turns must be final before they are added: a placeholder would spoil the sum, and a
    // turn still open would later overwrite it.
    seglist_turn(n);
    seglist_turn(*s);
    // The start moves back by the points s covered: 3 for a cubic, 1 for a line, none for a corner
    // or inflection. A successor starting at 7 after a cubic starts at 4.
    seg.anf[n] -= seg.art[*s] == SEG_CURVE ? 3 : (seg.art[*s] == SEG_LINE ? 1 : 0);
    seg.dphi[n] += seg.dphi[*s];
    seg.laenge[n] += seg.laenge[*s];
    // The joined row now begins where s began, so it takes that direction.
    seg.richtung[n] = seg.richtung[*s];
    // The mark that makes seglist_compact drop the row.
    seg.art[*s] = -1;
    seglist_renumber(f1, l1, f2, l2, s);
    seglist_compact(f1, l1, f2, l2);
    return 0;
}

// Mirror of seglist_merge_next: the predecessor takes s over by moving its end forward, and keeps
// its own direction because its start is unchanged.
int seglist_merge_prev(int *f1, int *l1, int *f2, int *l2, const int *s)
{
    const int last = *s <= *l1 ? *l1 : *l2, first = *s <= *l1 ? *f1 : *f2;
    const int p = *s <= first ? last : *s - 1;
    if (p == *s)
        return 0;
    seglist_turn(p);
    seglist_turn(*s);
    seg.end[p] += seg.art[*s] == SEG_CURVE ? 3 : (seg.art[*s] == SEG_LINE ? 1 : 0);
    seg.dphi[p] += seg.dphi[*s];
    seg.laenge[p] += seg.laenge[*s];
    seg.art[*s] = -1;
    seglist_renumber(f1, l1, f2, l2, s);
    seglist_compact(f1, l1, f2, l2);
    return 0;
}

// Makes row newfirst the first of the range: 1 2 3 4 5 with newfirst 3 becomes 3 4 5 1 2. Partners
// are not turned along; they stay at their positions. A newfirst equal to first or outside the
// range changes nothing.
int seglist_rotate(const int *first, const int *last, const int *newfirst)
{
    const int f = *first, l = *last, m = *newfirst;
    if (!(f < m && m <= l) || l > kSegCapacity)
        return 0;
    auto rot = [&](auto *a) { std::rotate(a + f, a + m, a + l + 1); };
    rot(seg.art);
    rot(seg.anf);
    rot(seg.end);
    rot(seg.kr);
    rot(seg.lgv);
    rot(seg.laenge);
    rot(seg.richtung);
    rot(seg.dphi);
    // The flags and the saved cubics must turn with the rows, or a pending turn would be summed
    // into the wrong one.
    rot(turnOpen);
    rot(openTurn);
    return 0;
}

// Moves count rows, partners included, and leaves the vacated ones empty; a range outside
// 1..kSegCapacity moves nothing.
int seglist_move(const int *from, const int *count, const int *to)
{
    const int n = *count;
    if (n <= 0 || *from < 1 || *to < 1 || *from + n - 1 > kSegCapacity || *to + n - 1 > kSegCapacity)
        return 0;
    // The ranges may overlap: moving down copies from the front, moving up from the back, so no
    // row is overwritten before it is read.
    if (*to < *from)
        for (int k = 0; k < n; ++k)
            copySegment(*to + k, *from + k, true);
    else
        for (int k = n - 1; k >= 0; --k)
            copySegment(*to + k, *from + k, true);
    // Only source rows outside the target are cleared: moving 3..6 to 5..8 clears 3 and 4.
    for (int k = 0; k < n; ++k) {
        const int s = *from + k;
        if (s < *to || s >= *to + n)
            clearSegment(s);
    }
    return 0;
}

// Marks small, strongly bent curves by changing their kind; no rows are joined or renumbered. A
// tolerance that is not positive marks nothing.
int seglist_merge(const int *f1, const int *l1, const int *f2, const int *l2, const int *mode,
                  const float *tolerance, int *status)
{
    (void)mode;
    *status = 0;
    if (!(*tolerance > 0))
        return 0;
    for (int s = *f1; s <= *l2 && s <= kSegCapacity; ++s) {
        if (s > *l1 && s < *f2)
            continue;
        // The turn must exceed about 80 degrees, and the length may be at most a quarter circle of
        // radius tolerance: with tolerance 10, up to about 15.7. The test sums the open turn of
        // each curve it meets.
        if (seg.art[s] == SEG_CURVE && std::fabs(seglist_turn(s)) > 1.3962667f &&
            seg.laenge[s] <= *tolerance * 1.5708f)
            seg.art[s] = SEG_MARKED;
    }
    return 0;
}
