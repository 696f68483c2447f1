/*
 * Prints a Signet and its contour tree as text on standard output. The Signet's own values come
 * first, then two routines that call each other walk the tree: one steps along siblings, the other
 * prints a contour and descends to its children with a wider indent and the outer flag flipped.
 * For each contour the common attributes precede the elements, and its kind selects the routine
 * that reads the data pointer as the matching record type. Those element routines check for a
 * missing contour or missing data themselves, so they can also be called directly.
 */
#include "tgfdumps.h"

#include "tgfcorners.h"
#include "tgforientation.h"

#include <cmath>
#include <cstdio>

namespace {

// Indexed by point type, so the order is tied to the type values. Each entry is padded to nine
// characters, which keeps the coordinates after it in one column.
const char *const kTypeNames[9] = {"???????  ", "Start    ", "Corner   ", "Curve    ", "Tangent  ",
                                   "S-Start  ", "S-Corner ", "S-Curve  ", "S-Tangent"};
const char *const kOrientations[3] = {"TGF_UNKNOWN_ORIENTED", "TGF_CW_ORIENTED", "TGF_CCW_ORIENTED"};

// Past 80 the indent drops to 0 instead of staying at 80. The tree starts at 2 and adds 4 a level,
// so twenty levels indent from 2 to 78 and the next, at 82, is back at the left edge.
int32_t width(int32_t w)
{
    return w < 0 || w > 80 ? 0 : w;
}

// Element lines called on their own: a negative width would turn printf's alignment around.
int32_t notNegative(int32_t w)
{
    return w < 0 ? 0 : w;
}

// A line's first item right-aligned in w columns; a longer one is written as it is.
void item(int32_t w, const char *text)
{
    // The width is a minimum, so small indents don't show on long labels: the 13 characters of
    // "Outer Contour" start at the left edge for w = 2, 6 and 10 and get their first blank at w =
    // 14.
    std::printf("%*s", int(w), text);
}

void number(double v)
{
    std::printf("%g", v);
}

const char *flagText(bool on)
{
    return on ? " TRUE" : "FALSE";
}

void pointLine(int32_t w, const TGF_Point &p)
{
    item(w + 1, TGF_Point_Type_Name(p.type));
    std::printf(" %g %g", double(p.x), double(p.y));
}

// Leaves the line open so that the caller can add a turning angle or just the line end. A type
// other than 0 or 1 writes nothing here, but the caller's part still appears.
void lcxLine(int32_t w, const TGF_Element *e)
{
    if (e->type == 0) {
        item(w + 1, "Line   ");
        std::printf("%g %g", double(e->x), double(e->y));
    } else if (e->type == 1) {
        item(w + 1, "Circle ");
        std::printf("%g %g %g", double(e->x), double(e->y), double(e->radius));
    }
}

// An arc is shown by start, centre (ax, ay) and radius, without its end point. In a line ax and ay
// hold the vector from start to end, not a centre.
void segmentShort(int32_t w, const TGF_Segment *s)
{
    if (s->type == 1) {
        item(w, " - Circle ");
        std::printf("%g %g %g %g %g\n", s->sx, s->sy, s->ax, s->ay, s->radius);
    } else {
        item(w, " - Line   ");
        std::printf("%g %g %g %g\n", s->sx, s->sy, s->ex, s->ey);
    }
}

void segmentFull(int32_t w, const TGF_Segment *s)
{
    if (s->type == 1) {
        item(w, "- Circle  ");
        std::printf("%g %g %g %g %g %g %g", s->sx, s->sy, s->ex, s->ey, s->ax, s->ay, s->radius);
    } else {
        item(w, "- Line    ");
        std::printf("%g %g %g %g", s->sx, s->sy, s->ex, s->ey);
    }
    item(w, "Farbe  ");
    std::printf("%d\n", int(s->colorIndex));
    item(w, "Cusps  ");
    std::printf("%s\n", flagText(s->flags[0]));
    // Corner by corner, minimum then maximum, whereas a contour's box is listed axis by axis.
    item(w, "Bounds ");
    std::printf("%g %g %g %g", s->box.XMin, s->box.YMin, s->box.XMax, s->box.YMax);
    item(w, "Te     ");
    std::printf("%g\n", s->sweep);
}

// Each axis is judged on its own, and a maximum equal to the minimum already counts as not set. A
// box with X from 5 to 5 and Y from 0 to 10 gets the marker on its X line and numbers on its Y
// line.
void boxLines(const char *x, const char *y, const TGF_Box &b)
{
    if (b.XMax <= b.XMin)
        std::printf("%s*** nicht gesetzt ***\n", x);
    else
        std::printf("%s%g %g\n", x, double(b.XMin), double(b.XMax));
    if (b.YMax <= b.YMin)
        std::printf("%s*** nicht gesetzt ***\n", y);
    else
        std::printf("%s%g %g\n", y, double(b.YMin), double(b.YMax));
}

} // namespace

const char *TGF_Point_Type_Name(int32_t type)
{
    return kTypeNames[type >= 0 && type <= 8 ? type : 0];
}

void TGF_Drawing_Dump_Signet(const TGF_Signet *s, int32_t full)
{
    if (!s) {
        std::printf("!? Signet is nich !?\n");
        return;
    }
    std::printf("Signet : ");
    // Written by length, not as a C string, so a zero byte inside the name doesn't cut it short.
    if (const char *name = s->name.data())
        std::fwrite(name, 1, s->name.length(), stdout);
    std::printf("\n");
    boxLines(" EE XMin,XMax : ", " EE YMin,YMax : ", s->EE);
    boxLines(" BB XMin,XMax : ", " BB YMin,YMax : ", s->BB);
    if (s->RSB <= s->LSB)
        std::printf(" LSB, RSB     : *** nicht gesetzt ***\n");
    else
        std::printf(" LSB, RSB     : %g %g\n", double(s->LSB), double(s->RSB));
    std::printf(" LMin,RMax    : %g %g\n", double(s->LMin), double(s->RMax));
    std::printf(" REF Count    : %d\n", int(s->refs));
    std::printf(" Copy on REF  : %s\n", flagText(s->copyOnRef));
    TGF_Dump_Tree(s->contours, true, 2, full);
    std::printf("        --<< Ende >>--\n");
}

void TGF_Dump_Tree(const TGF_Contour *c, bool outer, int32_t w, int32_t full)
{
    for (; c; c = c->next)
        TGF_Dump_Branch(c, outer, w, full);
}

void TGF_Dump_Branch(const TGF_Contour *c, bool outer, int32_t w, int32_t full)
{
    TGF_Dump_Contour(c, outer, w, full);
    // Builds on its own w, not the value TGF_Dump_Contour has limited; otherwise levels past 80
    // would begin to indent again from 4.
    if (c)
        TGF_Dump_Tree(c->children, !outer, w + 4, full);
}

void TGF_Dump_Contour(const TGF_Contour *c, bool outer, int32_t w, int32_t full)
{
    if (!c) {
        std::printf("!! Ptr_to_TGF_Contour = Nil !!\n");
        return;
    }
    std::printf("\n");
    w = width(w);
    item(w, outer ? "Outer Contour" : "Inner Contour");
    std::printf("\n");
    item(w, "Color_Index  : ");
    std::printf("%d\n", int(c->colorIndex));
    item(w, "XMin,XMax    : ");
    std::printf("%g %g\n", double(c->box.XMin), double(c->box.XMax));
    item(w, "YMin,YMax    : ");
    std::printf("%g %g\n", double(c->box.YMin), double(c->box.YMax));
    const int32_t o = TGF_Contour_Orientation(c);
    item(w, "Orientierung : ");
    std::printf("%s\n", kOrientations[o >= 0 && o <= 2 ? o : 0]);
    item(w, "Closed       : ");
    std::printf("%s\n", c->closed ? "TRUE" : "FALSE");
    item(w, "N            : ");
    std::printf("%d\n", int(c->N));
    // The kind alone tells what c->data points to, so it must agree with the record stored there
    // or the casts read the wrong layout. A kind not listed ends after the attributes.
    switch (c->kind) {
    case TGF_KIND_POINTS:
        TGF_Dump_Points(c, w, full);
        break;
    case TGF_KIND_LC:
        TGF_Dump_LCx(c, w, full);
        break;
    case TGF_KIND_POLYGON:
        TGF_Dump_Arrays(c, w, full);
        break;
    case TGF_KIND_POLY:
        TGF_Dump_Polys(c, w, full);
        break;
    case TGF_KIND_BSPLINE:
        TGF_Dump_BSplines(c, w, full);
        break;
    case TGF_KIND_SEGMENTS:
        TGF_Dump_Segments(c, w, full);
        break;
    default:
        break;
    }
}

void TGF_Dump_Points(const TGF_Contour *c, int32_t w, int32_t full)
{
    if (!c)
        return;
    w = width(w);
    item(w + 1, c->LC ? "LC_Rpec <> NIL !" : "LC_Rpec == NIL !");
    std::printf("\n");
    const TGF_Point *p = static_cast<const TGF_Point *>(c->data);
    const int32_t n = c->N;
    if (!p || n <= 0)
        return;
    if (!full) {
        // A single point is both first and last and is printed once.
        if (n != 1) {
            pointLine(w, p[0]);
            std::printf("\n");
        }
        pointLine(w, p[n - 1]);
        std::printf("\n");
        return;
    }
    pointLine(w, p[0]);
    std::printf("\n");
    for (int32_t i = 1; i < n; ++i) {
        pointLine(w, p[i]);
        // Distance from the previous point, subtracted in double: (0, 0) followed by (3, 4) gives
        // 5. The way from the last point back to the first is not listed, even for a closed
        // contour.
        std::printf(" %g\n", std::hypot(double(p[i].x) - p[i - 1].x, double(p[i].y) - p[i - 1].y));
    }
}

void TGF_Dump_LCx(const TGF_Contour *c, int32_t w, int32_t full)
{
    if (!c)
        return;
    w = notNegative(w);
    const TGF_Element *first = static_cast<const TGF_Element *>(c->data);
    if (!first)
        return;
    if (!full) {
        const TGF_Element *last = first;
        // The chain must end in null; a ring would keep this loop running. With one element, first
        // and last are the same and its line appears twice.
        while (last->next)
            last = last->next;
        for (const TGF_Element *e : {first, last}) {
            lcxLine(w, e);
            std::printf("\n");
        }
        return;
    }
    for (const TGF_Element *e = first; e; e = e->next) {
        lcxLine(w, e);
        std::printf("     ");
        number(TGF_Turn_Angle(first, e));
        std::printf("\n");
    }
}

void TGF_Dump_Arrays(const TGF_Contour *c, int32_t w, int32_t full)
{
    const TGF_Polygon *a = c ? static_cast<const TGF_Polygon *>(c->data) : nullptr;
    if (!a || !a->X || !a->Y || c->N <= 0)
        return;
    const int32_t n = c->N;
    w = notNegative(w);
    // The index is printed counting from 1 and takes the field width itself, in place of a label.
    auto line = [&](int32_t i) { std::printf("%*d %g %g\n", int(w), int(i + 1), double(a->X[i]), double(a->Y[i])); };
    if (!full) {
        line(0);
        line(n - 1);
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        line(i);
    std::printf("\n");
}

// The full flag is ignored: both forms list every segment with its coefficients.
void TGF_Dump_Polys(const TGF_Contour *c, int32_t w, int32_t)
{
    if (!c)
        return;
    w = notNegative(w);
    static const char *const kLabels[4] = {"  X[", "  Y[", "  Z[", "  W["};
    for (const TGF_Poly_Segment *s = static_cast<const TGF_Poly_Segment *>(c->data); s; s = s->next) {
        item(w, "   PA,PE,x,y,z,w ");
        std::printf("%g %g %d %d %d %d\n", double(s->PA), double(s->PE), int(s->degree[0]), int(s->degree[1]),
                    int(s->degree[2]), int(s->degree[3]));
        for (int a = 0; a < 4; ++a) {
            // A missing array has no values to show, whatever its degree says.
            for (int32_t i = 0; s->coeff[a] && i <= s->degree[a]; ++i) {
                // A degree of 3 means four coefficients, 0 to 3. The first label carries the
                // indent and the others follow on the same line.
                if (i == 0)
                    item(w, kLabels[a]);
                else
                    std::printf("%s", kLabels[a]);
                std::printf("%d] = %g", int(i), double(s->coeff[a][i]));
            }
            std::printf("\n");
        }
    }
}

void TGF_Dump_BSplines(const TGF_Contour *c, int32_t w, int32_t full)
{
    if (!c)
        return;
    w = notNegative(w);
    // The flag affects nothing but this blank line; knots and points are listed in both forms.
    if (full)
        std::printf("\n");
    int32_t count = 0;
    for (const TGF_BSpline_Segment *s = static_cast<const TGF_BSpline_Segment *>(c->data); s; s = s->next) {
        ++count;
        item(w + 1, "Segment");
        std::printf(" %d\n", int(count));
        item(w + 1, "=======");
        std::printf("\n");
        item(w + 1, "Dimension ");
        std::printf("%d\n", int(s->n));
        item(w + 1, "Order     ");
        std::printf("%d\n", int(s->k));
        item(w + 1, "[Ta,Te]   ");
        std::printf("%g %g\n", double(s->Ta), double(s->Te));
        item(w + 1, "Periodic  ");
        std::printf("%s\n\n", flagText(s->periodic));
        // A spline of n points and order k has n + k knots, so 4 points of order 3 give 7. The sum
        // is formed in 64 bits so that large counts can't overflow.
        const int64_t knots = int64_t(s->n) + s->k;
        for (int64_t i = 1; s->knots && i <= knots; ++i)
            std::printf("%*d %g\n", int(w + 1), int(i), double(s->knots[i - 1]));
        item(w + 1, "de Boor points");
        std::printf("\n");
        for (int32_t i = 0; i < s->n; ++i) {
            std::printf("%*d", int(w + 1), int(i + 1));
            // An absent coordinate array is skipped without a placeholder, so with Y missing the
            // second number is Z.
            for (const float *a : {s->X, s->Y, s->Z, s->W})
                if (a)
                    std::printf(" %g", double(a[i]));
            std::printf("\n");
        }
    }
}

void TGF_Dump_Segments(const TGF_Contour *c, int32_t w, int32_t full)
{
    const TGF_Segment *head = c ? static_cast<const TGF_Segment *>(c->data) : nullptr;
    if (!head)
        return;
    w = notNegative(w);
    if (!full) {
        const TGF_Segment *last = head;
        // The chain may be open, ending in null, or a ring back to head; both tests are needed to
        // stop at the last segment.
        while (last->next && last->next != head)
            last = last->next;
        segmentShort(w, head);
        segmentShort(w, last);
        return;
    }
    for (const TGF_Segment *s = head; s;) {
        segmentFull(w, s);
        s = s->next;
        // Tested after the step, since s equals head at the start too and a ring would otherwise
        // print nothing.
        if (s == head)
            break;
    }
}
