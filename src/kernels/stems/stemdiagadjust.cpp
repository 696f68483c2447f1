/*
 * Changes the width of a glyph's diagonal stems by moving their two edges at right angles to
 * themselves, on a copy of the outline. diagstem_adjust runs it all: it turns stem records into
 * pairs of edge lines, displaces them stem by stem, measures the result and, when a width is off,
 * repeats once from the old outline. The table keeps the old coordinates until the final
 * write-back, and shared edges are measured from them. The working arrays are file-wide, so one
 * glyph can be worked on at a time, and they must be allocated before the other steps.
 */
#include "stemdiagadjust.h"

#include "stemworklists.h"
#include "zovalloc.h"

#include <cmath>
#include <vector>
#include <initializer_list>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Made by diagstem_alloc and freed by diagstem_release. The count is first the number allocated,
// then the number diagstem_collect filled.
DiagStem *stems = nullptr;
int stemCount = 0;
// Per stem record, what its change of width is corrected by in a second
// pass (see diagstem_adjust); empty in the first.
std::vector<double> corrections;
// Indexed like the table's points, but filled contour by contour in diagstem_contour_points.
DiagPoint *points = nullptr;
int pointCount = 0;

const char *const kMessages[13] = {
    " ecd error: %4u ",
    " Memory allocation failed ",
    " Release of memory failed ",
    " Memory reallocation failed ",
    " Buffer overflow by memory allocation for XECS_STEM-buffer ",
    " Release of memory for XECS_STEM-buffer failed ",
    " Failure in stem-administration ",
    " There are no diagonal stems in the current character ",
    " Wrong data in diagonalstem-administration ",
    " Wrong data in absolute line-administration ",
    " Wrong data in relative line-administration ",
    " Buffer overflow by memory allocation for XECS_POINT-buffer ",
    " Release of memory for XECS_POINT-buffer failed ",
};

// The message of a raw status as one line padded to width columns. The
// texts are printed as text: the first one's field is filled here, never
// left to a format string without its argument.
void printMessage(int status, int width)
{
    // A line of up to 79 columns, its line feed and the end of the string.
    char line[96];
    const int n = status - 1000;
    if (n >= 1 && n <= 12)
        std::snprintf(line, sizeof line, "%s", kMessages[n]);
    else
        std::snprintf(line, sizeof line, " ecd error: %4u ", unsigned(status));
    size_t len = std::strlen(line);
    while (len < size_t(width) && len + 2 < sizeof line)
        line[len++] = ' ';
    line[len++] = '\n';
    line[len] = 0;
    std::fputs(line, stdout);
}

int pointsIn(const StemPointTable *t) { return t->count < t->points.count ? t->count : t->points.count; }

// The first contour (from 1) holding both points, with its point range.
int contourOf(const StemPointTable *t, int p, int q, int *first, int *last)
{
    // Contour ends are inclusive: with ends 3 and 7, points 5 and 6 lie in contour 2, range 4 ..
    // 7. A contour with an impossible end is passed over; 0 means no common contour.
    const int n = pointsIn(t);
    int start = 0;
    for (int k = 0; k < t->contourCount; ++k) {
        const int end = t->contourEnds[k];
        if (end >= n || end < start) {
            start = end + 1;
            continue;
        }
        if (p >= start && p <= end && q >= start && q <= end) {
            *first = start;
            *last = end;
            return k + 1;
        }
        start = end + 1;
    }
    return 0;
}

// The first bit found decides. 14 is the type the edge moves treat as a curve point.
int16_t typeOf(int32_t f)
{
    if (f & 0x80)
        return 12;
    if (f & 0x100)
        return 13;
    if (f & 0x200)
        return 14;
    if (f & 0x400)
        return 15;
    return 99;
}

// For a unit u this is the signed distance of d from the line along u.
double cross(double ux, double uy, double dx, double dy) { return ux * dy - uy * dx; }

struct Xy {
    double x, y;
};

// The gap between line a (points pa, qa) and line b, measured across the
// longer of the two.
double gap(Xy a1, Xy a2, double aLen, double aux, double auy, Xy b1, Xy b2, double bLen, double bux, double buy)
{
    // The mean distance of the shorter line's ends from the longer line: 40 and 44 give 42. Either
    // point of the longer line may be subtracted, as both lie on it.
    double dp, dq;
    if (bLen >= aLen) {
        dp = cross(bux, buy, a1.x - b1.x, a1.y - b1.y);
        dq = cross(bux, buy, a2.x - b2.x, a2.y - b2.y);
    } else {
        dp = cross(aux, auy, b1.x - a1.x, b1.y - a1.y);
        dq = cross(aux, auy, b2.x - a2.x, b2.y - a2.y);
    }
    return (std::fabs(dp) + std::fabs(dq)) / 2;
}

Xy own(int i) { return {points[i].x, points[i].y}; }
Xy table(const StemPointTable *t, int i) { return {t->points.x[i], t->points.y[i]}; }

// The shifted position of an end point; false for a bad sign.
bool shifted(const DiagLine *l, Xy e, Xy *out)
{
    // Moves the point by d at right angles to the edge: for an edge straight up, sign 1 adds d to
    // x and sign -1 takes it away. One coordinate is rounded to float and the other is not, which
    // affects the last digits.
    const float d = l->displacement;
    if (l->sign == 1) {
        out->x = float(float(e.x) + d * float(l->uy));
        out->y = e.y - d * l->ux;
    } else if (l->sign == -1) {
        out->x = e.x - d * l->uy;
        out->y = float(float(e.y) + d * float(l->ux));
    } else {
        return false;
    }
    return true;
}

// The curve case: control points from n (exclusive of r) follow the edge.
int moveCurve(DiagLine *l, int e, int n, int dir)
{
    // e is the edge's end, n its neighbour off the edge and dir the step away from it. The shift
    // falls off towards r, which itself stays, so the curve keeps its joint there.
    const int cf = l->contourFirst, cl = l->contourLast;
    const int len = cl - cf; // distinct points
    // The last point repeats the first, so neighbours wrap over len points: in contour 10 .. 20, 9
    // becomes 19 and 21 becomes 11.
    auto wrap = [&](int i) {
        if (len <= 0)
            return cf;
        while (i < cf)
            i += len;
        while (i >= cl)
            i -= len;
        return i;
    };
    auto isCurve = [](int16_t type) { return type == 14 || type == 114; };
    // Marks extremes of x or y with 114 to stop the walk below. A neighbour already marked still
    // counts as curve, hence the two values in isCurve.
    for (int j = cf; j <= cl; ++j) {
        if (!isCurve(points[j].type))
            continue;
        const int a = wrap(j - 1), b = wrap(j + 1);
        if (!isCurve(points[a].type) || !isCurve(points[b].type))
            continue;
        const DiagPoint &P = points[j], &A = points[a], &B = points[b];
        if ((P.x < A.x && P.x < B.x) || (P.x > A.x && P.x > B.x) || (P.y < A.y && P.y < B.y)
            || (P.y > A.y && P.y > B.y))
            points[j].type = 114;
    }
    int r = n;
    // Stops at the first point that is not a plain curve point, or at the contour's end. If n
    // itself is marked, r is n and only e moves.
    for (int guard = 0; guard <= len && points[r].type == 14; ++guard) {
        const int next = r + dir;
        if (next < cf || next > cl)
            break;
        r = next;
    }
    Xy moved;
    if (!shifted(l, own(e), &moved))
        return diagstem_report(1006);
    const Xy E = own(e), R = own(r);
    double dx = std::fabs(R.x - E.x), dy = std::fabs(R.y - E.y);
    double sx = R.x - E.x < 0 ? -1 : 1, sy = R.y - E.y < 0 ? -1 : 1;
    for (int j = n; j != r; j += dir) {
        dx = std::fmax(dx, std::fabs(points[j].x - E.x));
        dy = std::fmax(dy, std::fabs(points[j].y - E.y));
    }
    sx *= l->sign;
    sy *= l->sign;
    const double d = l->displacement;
    // With E.x 0, R.x 100, sign 1, uy 1 and d 8, a point at x 25 moves by 8 * 0.75 = 6. An axis
    // without extent is left alone.
    for (int j = n; j != r; j += dir) {
        if (dx != 0)
            points[j].x += d * ((R.x - points[j].x) * sx / dx) * l->uy;
        if (dy != 0)
            points[j].y -= d * ((R.y - points[j].y) * sy / dy) * l->ux;
    }
    points[e].x = moved.x;
    points[e].y = moved.y;
    // The marks serve this walk alone; left in place, they would hide these points from the curve
    // test for the next edge.
    for (int j = cf; j <= cl; ++j)
        if (points[j].type == 114)
            points[j].type = 14;
    return 1;
}

} // namespace

const char *diagstem_message(int n) { return n >= 0 && n <= 12 ? kMessages[n] : kMessages[0]; }

// The array stays owned here and is valid until the next diagstem_alloc or diagstem_release.
DiagStem *diagstem_stems(int *count)
{
    *count = stemCount;
    return stems;
}

DiagPoint *diagstem_points(int *count)
{
    *count = pointCount;
    return points;
}

// 1000 stands for a failure already printed, so a status handed up through several calls prints
// one line.
int diagstem_report(int status)
{
    if (status == 1 || status == 999 || status == 1000)
        return status;
    printMessage(status, 78);
    return 1000;
}

int diagstem_release()
{
    zovfree(&stems);
    zovfree(&points);
    stemCount = pointCount = 0;
    return 1;
}

// Turns the inner status into the caller's: 0 for success, 2 for failure, 3 for 999. After a
// failure the arrays are still held and are released here.
int diagstem_finish(int status)
{
    if (status == 1)
        return 0;
    int result = 2;
    if (status == 999)
        result = 3;
    else if (status != 1000)
        printMessage(status, 79);
    if (diagstem_release() != 1)
        result = 3;
    return result;
}

// Subtype 0 takes a factor, 1 a target width, 2 an amount to add. 10 means too small a change to
// make, such as a factor of 1.005. !(v > 0) also rejects a NaN.
int diagstem_value_check(const int *subtype, const float *value)
{
    const float v = *value;
    switch (*subtype & 3) {
    case 0: return !(v > 0) ? 1008 : (v >= 0.99f && v <= 1.01f) ? 10 : 1;
    case 1: return (v >= 15000 || !(v > 0)) ? 1008 : 1;
    case 2: return (v >= 15000 || v <= -15000 || v != v) ? 1008 : (v >= -0.01f && v <= 0.01f) ? 10 : 1;
    default: return 1;
    }
}

int diagstem_unit_vector(double x1, double y1, double x2, double y2, double *length, double *ux, double *uy)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double len = std::sqrt(dx * dx + dy * dy);
    // Points closer than 0.01 get length 0 and direction (1, 0) instead of a division by almost
    // nothing; the negated test catches a NaN too.
    if (!(len >= 0.01)) {
        *length = 0;
        *ux = 1;
        *uy = 0;
    } else {
        *length = len;
        *ux = dx / len;
        *uy = dy / len;
    }
    return 1;
}

int diagstem_alloc(const StemList *list, const StemPointTable *t)
{
    const int k = list->counters[STEMS_DIAGONAL] + list->counters[STEMS_CURVE11];
    if (k <= 0)
        return diagstem_report(1007);
    diagstem_release();
    stems = static_cast<DiagStem *>(stemalloc(k * int(sizeof(DiagStem))));
    if (!stems)
        return diagstem_report(1004);
    stemCount = k;
    const int n = pointsIn(t);
    if (n < 0 || n > STEM_MAX_POINTS / int(sizeof(DiagPoint)))
        return diagstem_report(1011);
    points = static_cast<DiagPoint *>(stemalloc((n + 24) * int(sizeof(DiagPoint))));
    if (!points)
        return diagstem_report(1011);
    pointCount = n + 24;
    // diagstem_contour_points takes nonzero flags as a sign of earlier use, so they must start at
    // zero.
    for (int i = 0; i < n; ++i)
        points[i].flags = 0;
    return 1;
}

int diagstem_contour_points(const int *p, const int *q, const StemPointTable *t)
{
    int first, last;
    const int n = pointsIn(t);
    if (*p < 0 || *q < 0 || *p >= n || *q >= n)
        return 1008;
    const int c = contourOf(t, *p, *q, &first, &last);
    if (!c)
        return 1008;
    DiagPoint &P = points[*p];
    // The first use stores the contour number and the role, 0x1000 for p or 0x2000 for q; a later
    // use adds 0x4000. In contour 3 that is 0x1003, then 0x5003.
    P.flags = P.flags ? int16_t(P.flags | 0x5000) : int16_t(c | 0x1000);
    DiagPoint &Q = points[*q];
    Q.flags = Q.flags ? int16_t(Q.flags | 0x6000) : int16_t(c | 0x2000);
    // Copies the whole contour afresh, undoing any move in it, so all stems must be collected
    // before the first edge moves.
    for (int i = first; i <= last; ++i) {
        points[i].type = typeOf(t->points.flags[i]);
        points[i].x = t->points.x[i];
        points[i].y = t->points.y[i];
    }
    return 1;
}

int diagstem_line_setup(int line, const int *pp, const int *qq, const StemPointTable *t, DiagLine *l)
{
    *l = DiagLine{};
    if (line != 1 && line != 2)
        return diagstem_report(1008);
    // 2 marks an absolute line, 4 a relative one. Bit 1, set at the end, confirms the marks at
    // both ends, and 0x100 says the line is shared.
    l->flags = line == 1 ? 2 : 4;
    int p = *pp, q = *qq;
    int first, last;
    const int c = contourOf(t, p, q, &first, &last);
    if (!c || last - first < 2)
        return diagstem_report(1008);
    diagstem_unit_vector(points[p].x, points[p].y, points[q].x, points[q].y, &l->length, &l->ux, &l->uy);
    l->contour = c;
    l->contourFirst = first;
    l->contourLast = last;
    l->sign = t->firstWords[c - 1] != 0 ? 1 : -1;
    // Point order lets diagstem_collect recognise the same line in two stems. The direction turns
    // round with the ends, and the marks change places so that 0x1000 stays with the first.
    if (p > q) {
        std::swap(p, q);
        l->ux = -l->ux;
        l->uy = -l->uy;
        std::swap(points[p].flags, points[q].flags);
    }
    // A closed contour's last point repeats its first: an end there is taken
    // at the repeat, so that the points before and after it are its own.
    if (p == first) {
        // In contour 0 .. 4 the edge 0, 1 becomes 4, 1 with neighbours 3 and 2.
        points[last].flags = points[p].flags;
        p = last;
    }
    if (q == last) {
        points[first].flags = points[q].flags;
        q = first;
    }
    l->first = p;
    l->last = q;
    const int fp = points[p].flags, fq = points[q].flags;
    // Shared only if both ends were used before; one common corner is not enough.
    if ((fp & 0x5000) == 0x5000 && (fq & 0x6000) == 0x6000)
        l->flags = int16_t(l->flags | 0x101);
    else if ((fp & 0x1000) && (fq & 0x2000))
        l->flags = int16_t(l->flags | 1);
    return 1;
}

int diagstem_collect(const StemList *list, const StemPointTable *t)
{
    int r = 0;
    for (int i = 0; i < list->stemCount && r < stemCount; ++i) {
        const int kind = list->kind[i];
        if (kind != 5 && kind != 11)
            continue;
        // Points 0 and 1 of a record form the absolute edge, 2 and 3 the relative one. Each
        // contour is copied before its line is set up, because the set-up reads the copy and its
        // marks.
        DiagStem &s = stems[r++];
        s = DiagStem{};
        s.type = kind == 5 ? 1 : 2;
        s.width = float(list->width[i]);
        const int p1 = list->p[0][i], p2 = list->p[1][i], p3 = list->p[2][i], p4 = list->p[3][i];
        int st = diagstem_contour_points(&p1, &p2, t);
        if (st != 1)
            return diagstem_report(st);
        if ((st = diagstem_line_setup(1, &p1, &p2, t, &s.absolute)) != 1)
            return st;
        if ((st = diagstem_contour_points(&p3, &p4, t)) != 1)
            return diagstem_report(st);
        if ((st = diagstem_line_setup(2, &p3, &p4, t, &s.relative)) != 1)
            return st;
    }
    stemCount = r;
    // Numbers the latest earlier stem with the same line: 2 * i for its absolute line, one more
    // for its relative line, so the relative line of stem 3 is 7.
    auto partnerOf = [&](int j, const DiagLine &l) -> int16_t {
        int16_t partner = l.partner;
        for (int i = 0; i < j; ++i) {
            if (stems[i].absolute.first == l.first && stems[i].absolute.last == l.last)
                partner = int16_t(2 * i);
            else if (stems[i].relative.first == l.first && stems[i].relative.last == l.last)
                partner = int16_t(2 * i + 1);
        }
        return partner;
    };
    for (int j = 0; j < stemCount; ++j) {
        DiagLine &a = stems[j].absolute, &b = stems[j].relative;
        if ((a.flags & 3) != 3)
            return diagstem_report(1009);
        if (a.flags & 0x100)
            a.partner = partnerOf(j, a);
        if ((b.flags & 5) != 5)
            return diagstem_report(1010);
        if (b.flags & 0x100)
            b.partner = partnerOf(j, b);
    }
    return 1;
}

int diagstem_offsets(const int *subtype, const float *value, const StemPointTable *t, DiagStem *R)
{
    DiagLine &A = R->absolute, &B = R->relative;
    if ((A.flags & 3) != 3)
        return diagstem_report(1009);
    const int s = *subtype & 3;
    const double v = *value;
    const size_t index = size_t(R - stems);
    // The place of R in stems picks its correction, so R must be an element of that array.
    const double extra = s != 3 && index < corrections.size() ? corrections[index] : 0.0;
    // The change asked of width w: 80 with factor 1.1 gives 8, with target 90 gives 10. Without a
    // shared edge each side takes half.
    auto change = [&](double w) { return (s == 0 ? w * (v - 1) : s == 1 ? v - w : s == 2 ? v : 0.0) + extra; };
    const double w = gap(own(A.first), own(A.last), A.length, A.ux, A.uy, own(B.first), own(B.last), B.length,
                         B.ux, B.uy);
    double dA = change(w) / 2, dB = dA;
    if ((s == 0 || s == 1) && (A.flags & 0x100)) {
        // The shared edge has already moved with an earlier stem. The width is measured from its
        // old place in the table, and the other edge takes the change less that move: 10 asked and
        // 5 made leave 5. Stems must therefore be handled in order.
        if (A.partner % 2 != 0 || A.partner / 2 >= stemCount)
            return diagstem_report(1009);
        const DiagLine &P = stems[A.partner / 2].absolute;
        const double wp = gap(table(t, P.first), table(t, P.last), P.length, P.ux, P.uy, own(B.first),
                              own(B.last), B.length, B.ux, B.uy);
        dA = 0;
        dB = change(wp) - P.displacement;
    } else if ((s == 0 || s == 1) && (B.flags & 0x100)) {
        if (B.partner % 2 != 1 || B.partner / 2 >= stemCount)
            return diagstem_report(1010);
        const DiagLine &P = stems[B.partner / 2].relative;
        double dp, dq;
        const Xy a1 = own(A.first), a2 = own(A.last), p1 = table(t, P.first), p2 = table(t, P.last);
        if (A.length <= P.length) {
            dp = cross(P.ux, P.uy, a1.x - p1.x, a1.y - p1.y);
            dq = cross(P.ux, P.uy, a2.x - p2.x, a2.y - p2.y);
        } else {
            dp = cross(A.ux, A.uy, p1.x - a1.x, p1.y - a1.y);
            dq = cross(A.ux, A.uy, p2.x - a2.x, p2.y - a2.y);
        }
        const double wp = (std::fabs(dp) + std::fabs(dq)) / 2;
        dA = change(wp) - P.displacement;
        dB = 0;
    }
    A.displacement = float(dA);
    B.displacement = float(dB);
    return 1;
}

int diagstem_move_line(const StemPointTable *, DiagLine *l)
{
    // A shared line moved with the stem that used it first; moving it again
    // would give both of its stems the change twice over.
    if ((l->flags & 0x101) == 0x101)
        return 1;
    const int p = l->first, q = l->last;
    const int a = p - 1, b = q + 1;
    // An edge without a neighbour on both sides inside its contour stays put, and this is no
    // failure.
    if (a < l->contourFirst || b > l->contourLast)
        return 1;
    const double ux = l->ux, uy = l->uy, d = l->displacement;
    double la, uax, uay, lb, ubx, uby;
    diagstem_unit_vector(points[a].x, points[a].y, points[p].x, points[p].y, &la, &uax, &uay);
    diagstem_unit_vector(points[q].x, points[q].y, points[b].x, points[b].y, &lb, &ubx, &uby);
    // A sine below 0.1 means the neighbour is nearly parallel; the corner would slide by about ten
    // displacements or more, so that end keeps its place unless it adjoins a curve.
    const double sinA = std::fabs(uay * ux - uax * uy), cosA = uax * ux + uay * uy;
    const double sinB = std::fabs(uby * ux - ubx * uy), cosB = ubx * ux + uby * uy;
    const Xy P = own(p);
    Xy newQ = own(q), newP = own(p);
    // The end q, by the point after it.
    if (points[b].type == 14) {
        if (int st = moveCurve(l, q, b, +1); st != 1)
            return st;
        newQ = own(q);
    } else if (sinB >= 0.1) {
        Xy m;
        if (!shifted(l, own(q), &m))
            return diagstem_report(1006);
        // Slides the shifted end along the edge until it meets the neighbour's line. An edge along
        // x ending at (100, 0), shifted up 10, with the next point at (130, 30), has both on one
        // side and k = 10, so the end goes to (110, 10). Opposite sides slide it back.
        const double t1 = (m.y - P.y) * ux - (m.x - P.x) * uy;
        const double t2 = (points[b].y - P.y) * ux - (points[b].x - P.x) * uy;
        const double k = cosB / sinB * std::fabs(d);
        newQ = t1 * t2 >= 0 ? Xy{m.x + k * ux, m.y + k * uy} : Xy{m.x - k * ux, m.y - k * uy};
    }
    // The end p, by the point before it.
    if (points[a].type == 14) {
        if (int st = moveCurve(l, p, a, -1); st != 1)
            return st;
        newP = own(p);
    } else if (sinA >= 0.1) {
        Xy m;
        if (!shifted(l, own(p), &m))
            return diagstem_report(1006);
        // Mirrored, since the edge runs away from this end: agreeing sides slide it against the
        // direction.
        const double t1 = (points[a].y - P.y) * ux - (points[a].x - P.x) * uy;
        const double t2 = (m.y - P.y) * ux - (m.x - P.x) * uy;
        const double k = cosA / sinA * std::fabs(d);
        newP = t1 * t2 >= 0 ? Xy{m.x - k * ux, m.y - k * uy} : Xy{m.x + k * ux, m.y + k * uy};
    }
    const int cf = l->contourFirst, cl = l->contourLast;
    // A closed contour's repeat follows an end it stands for.
    const Xy oldP = own(p), oldQ = own(q);
    // Ends set at the repeat are known by index; comparing coordinates finds an end that merely
    // lies on the closing point.
    auto follow = [&](int e, Xy was, Xy v) {
        points[e].x = v.x;
        points[e].y = v.y;
        if (e == cl || (points[cf].x == was.x && points[cf].y == was.y && e != cf)) {
            points[cf].x = v.x;
            points[cf].y = v.y;
        }
        if (e == cf || (points[cl].x == was.x && points[cl].y == was.y && e != cl)) {
            points[cl].x = v.x;
            points[cl].y = v.y;
        }
    };
    follow(p, oldP, newP);
    follow(q, oldQ, newQ);
    return 1;
}

int diagstem_write_back(StemPointTable *t, const int *count)
{
    for (int r = 0; r < *count; ++r)
        for (DiagLine *l : {&stems[r].absolute, &stems[r].relative}) {
            if (!l->contour)
                continue;
            // Clearing the number in this line and those after it makes each contour copy once. It
            // also uses the lines up, so they cannot be written back again.
            const int c = l->contour;
            for (int i = l->contourFirst; i <= l->contourLast; ++i) {
                t->points.x[i] = points[i].x;
                t->points.y[i] = points[i].y;
            }
            for (int k = r; k < *count; ++k)
                for (DiagLine *o : {&stems[k].absolute, &stems[k].relative})
                    if (o->contour == c)
                        o->contour = 0;
        }
    return 1;
}

void diagstem_adjust(const int *subtype, const float *value, StemPointTable *t, StemList *list, int *status)
{
    *status = 0;
    int st = diagstem_value_check(subtype, value);
    // Too small a change ends here with status 0 and nothing allocated.
    if (st == 10)
        return;
    if (st == 1)
        st = diagstem_alloc(list, t);
    if (st == 1)
        st = diagstem_collect(list, t);
    corrections.clear();
    const auto pass = [&]() {
        for (int r = 0; st == 1 && r < stemCount; ++r) {
            st = diagstem_offsets(subtype, value, t, &stems[r]);
            if (st == 1)
                st = diagstem_move_line(t, &stems[r].absolute);
            if (st == 1)
                st = diagstem_move_line(t, &stems[r].relative);
        }
    };
    pass();
    // An edge end that follows its neighbour slides along the edge, and
    // across a tapered stem the width at the new ends is not the width
    // asked (up to 2 units on a bold v): the widths as moved are measured
    // as the offsets measure them, and when one is off by more than a
    // quarter unit, the edges are moved once more from the outline as it
    // was, each change corrected by what its stem missed.
    const int s = *subtype & 3;
    if (st == 1 && s != 3) {
        const double v = *value;
        std::vector<double> missed(size_t(stemCount), 0.0);
        bool off = false;
        const auto widthOf = [](Xy a1, Xy a2, Xy b1, Xy b2) {
            // Directions are computed anew because those in the lines belong to the outline before
            // the move.
            double la = 0, lb = 0, ax = 1, ay = 0, bx = 1, by = 0;
            diagstem_unit_vector(a1.x, a1.y, a2.x, a2.y, &la, &ax, &ay);
            diagstem_unit_vector(b1.x, b1.y, b2.x, b2.y, &lb, &bx, &by);
            return gap(a1, a2, la, ax, ay, b1, b2, lb, bx, by);
        };
        for (int r = 0; r < stemCount; ++r) {
            const DiagLine &A = stems[r].absolute, &B = stems[r].relative;
            const double w0 = widthOf(table(t, A.first), table(t, A.last), table(t, B.first), table(t, B.last));
            const double w1 = widthOf(own(A.first), own(A.last), own(B.first), own(B.last));
            // A width of 80 with factor 1.1 asks for 88; if 87 is measured, 1 is missed.
            const double asked = s == 0 ? w0 * v : s == 1 ? double(v) : w0 + v;
            missed[size_t(r)] = asked - w1;
            off = off || std::fabs(missed[size_t(r)]) > 0.25;
        }
        if (off) {
            // Collecting again restores the old outline, which the table still holds. The second
            // pass is the last, and its widths are not measured.
            st = diagstem_alloc(list, t);
            if (st == 1)
                st = diagstem_collect(list, t);
            // Corrections go by stem index, so both collections must agree in number.
            if (st == 1 && size_t(stemCount) == missed.size()) {
                corrections = missed;
                pass();
            }
            corrections.clear();
        }
    }
    // The table is first written here, so a failure in either pass leaves the outline as it was.
    if (st == 1) {
        const int count = stemCount;
        diagstem_write_back(t, &count);
        st = diagstem_release();
    }
    *status = diagstem_finish(st);
}
