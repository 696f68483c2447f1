/*
 * Feeds stored TrueType outlines to the path builder. glyf_draw_simple first sums the point deltas
 * into absolute positions, then per contour picks a start, lists the points that follow it and
 * sends them on as move, line and off-curve calls. glyf_component_transform stands apart and only
 * converts the numbers of one composite component.
 */
#include "glyfdraw.h"

#include "rwbpath.h"

#include <cstddef>
#include <vector>

using std::size_t;

int glyf_draw_simple(RwbCharacter *rec, const GlyfGlyph *glyph)
{
    const GlyfSimple *s = glyfSimple(glyph);
    if (!rec || !s || !s->contours)
        return 0;
    // With no points n is 0, so the range test below stops at the first contour.
    const int n = s->points ? s->pointCount : 0;
    // Running coordinates over all points, as the description stores them.
    std::vector<float> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    std::vector<bool> on(static_cast<size_t>(n));
    int32_t rx = 0, ry = 0;
    for (int i = 0; i < n; ++i) {
        rx += s->points[i].x;
        ry += s->points[i].y;
        x[size_t(i)] = float(rx);
        y[size_t(i)] = float(ry);
        on[size_t(i)] = s->points[i].flags & 1;
    }
    for (uint16_t c = 0; c < s->contourCount; ++c) {
        const int first = s->contours[c].first, last = s->contours[c].last;
        // A bad range ends the drawing, but contours already sent stay in the record.
        if (first < 0 || last < first || last >= n)
            break;
        // The points drawn after the start, in order.
        std::vector<size_t> seq;
        float sx = x[size_t(first)], sy = y[size_t(first)];
        if (on[size_t(first)]) {
            for (int i = first + 1; i <= last; ++i)
                seq.push_back(size_t(i));
        } else if (on[size_t(last)]) {
            sx = x[size_t(last)];
            sy = y[size_t(last)];
            for (int i = first; i < last; ++i)
                seq.push_back(size_t(i));
        } else {
            sx = (x[size_t(last)] + x[size_t(first)]) / 2.0f;
            sy = (y[size_t(last)] + y[size_t(first)]) / 2.0f;
            for (int i = first; i <= last; ++i)
                seq.push_back(size_t(i));
        }
        rwb_path_moveto(rec, sx, sy);
        bool previousOff = false;
        float lx = sx, ly = sy;
        for (size_t p : seq) {
            const bool off = !on[p];
            // The implied point must go out before the second off-curve point: (0,100) and
            // (100,100) give (50,100).
            if (off && previousOff)
                rwb_path_lineto(rec, (lx + x[p]) / 2.0f, (ly + y[p]) / 2.0f);
            if (off)
                rwb_path_offcurve(rec, x[p], y[p]);
            else
                rwb_path_lineto(rec, x[p], y[p]);
            previousOff = off;
            lx = x[p];
            ly = y[p];
        }
        // Closes the contour. After a final off-curve point the start serves as the end of that
        // curve, so no further midpoint is needed.
        rwb_path_lineto(rec, sx, sy);
    }
    return 0;
}

int glyf_component_transform(const GlyfComponent *k, double *a, double *b, double *c, double *d, double *dx,
                             double *dy)
{
    double v[6] = {1, 0, 0, 1, 0, 0};
    if (k) {
        // Scales are 2.14 fixed point: 8192 gives 0.5. A null component leaves the identity.
        v[0] = k->xscale / 16384.0;
        v[1] = k->scale01 / 16384.0;
        v[2] = k->scale10 / 16384.0;
        v[3] = k->yscale / 16384.0;
        // Without this flag the arguments are point numbers, not distances, so the offset stays 0.
        if (k->flags & GLYF_ARGS_ARE_XY_VALUES) {
            v[4] = k->argument1;
            v[5] = k->argument2;
        }
    }
    double *out[6] = {a, b, c, d, dx, dy};
    for (int i = 0; i < 6; ++i)
        if (out[i])
            *out[i] = v[i];
    return 0;
}
