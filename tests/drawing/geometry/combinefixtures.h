#pragma once
// Helpers for the tests of combination and offsetting: axis-parallel squares as line chains,
// the signed area and the box of a line and arc chain, and a whole tree's contours in order.
#include "geometryfixtures.h"
#include "tgfboxes.h"
#include "tgfprimitives.h"

#include <cmath>
#include <vector>

// A square from (x0, y0) to (x1, y1), counterclockwise unless cw.
inline TGF_Contour *squareContour(float x0, float y0, float x1, float y1, bool cw = false, int tag = -1)
{
    std::vector<El> els = {{0, x0, y0, 0}, {0, x1, y0, 0}, {0, x1, y1, 0}, {0, x0, y1, 0}, {0, x0, y0, 0}};
    if (cw)
        els = {{0, x0, y0, 0}, {0, x0, y1, 0}, {0, x1, y1, 0}, {0, x1, y0, 0}, {0, x0, y0, 0}};
    TGF_Contour *c = lcContour(els);
    c->colorIndex = tag;
    TGF_Contour_Bounds(c);
    return c;
}

// Signed area of a closed element chain (positive counterclockwise); arcs add their circular
// segment between chord and arc.
inline double chainArea(const TGF_Element *first)
{
    double a = 0;
    for (const TGF_Element *p = first, *e = first ? first->next : nullptr; e; p = e, e = e->next) {
        a += 0.5 * (double(p->x) * e->y - double(e->x) * p->y);
        if (e->type == 1 && e->radius != 0) {
            double cx, cy;
            if (!TGF_Circle_Center_D(p->x, p->y, e->x, e->y, e->radius, &cx, &cy))
                continue;
            const double r = std::fabs(e->radius);
            double th = std::atan2(e->y - cy, e->x - cx) - std::atan2(p->y - cy, p->x - cx);
            if (e->radius > 0)
                while (th < 0)
                    th += 2 * M_PI;
            else
                while (th > 0)
                    th -= 2 * M_PI;
            a += 0.5 * r * r * (th - std::sin(th));
        }
    }
    return a;
}

inline double contourArea(const TGF_Contour *c)
{
    return chainArea(static_cast<const TGF_Element *>(c->data));
}

inline std::vector<const TGF_Contour *> treeContours(const TGF_Contour *level)
{
    std::vector<const TGF_Contour *> out;
    for (const TGF_Contour *c = level; c; c = c->next) {
        out.push_back(c);
        for (const TGF_Contour *k : treeContours(c->children))
            out.push_back(k);
    }
    return out;
}
