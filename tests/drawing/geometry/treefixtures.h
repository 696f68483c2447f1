#pragma once
// Helpers for the tests of the contour tree operations: the shape of a tree as text, a Signet
// owning a given tree, containment served by the drawing import for one scope, and the distance
// of a point from a line and arc chain.
#include "geometryfixtures.h"
#include "tgfboxes.h"
#include "tgfgeometry.h"
#include "tgfprimitives.h"

#include <cmath>
#include <string>

struct UseDrawingServices {
    const TGF_Services *before = TGF_Registered_Services();
    UseDrawingServices() { TGF_Register_Drawing_Services(); }
    ~UseDrawingServices() { TGF_Register_Services(before); }
};

// The tree as nested colour tags: "1(2 3) 4" is contour 1 holding 2 and 3, then 4.
inline std::string shapeOf(const TGF_Contour *c)
{
    std::string out;
    for (; c; c = c->next) {
        if (!out.empty())
            out += ' ';
        out += std::to_string(c->colorIndex);
        if (c->children)
            out += '(' + shapeOf(c->children) + ')';
    }
    return out;
}

inline TGF_Contour *tagged(TGF_Contour *c, int tag)
{
    c->colorIndex = tag;
    return c;
}

inline TGF_Signet *signetWith(TGF_Contour *tree, const char *name = "sig")
{
    TGF_Signet *s = nullptr;
    TGF_Create_Signet(s, name);
    s->contours = tree;
    TGF_Signet_Bounds(s);
    return s;
}

inline const TGF_Point *pointsOf(const TGF_Contour *c)
{
    return static_cast<const TGF_Point *>(c->data);
}

inline const TGF_Element *elementsOfContour(const TGF_Contour *c)
{
    return static_cast<const TGF_Element *>(c->data);
}

// The distance of (px, py) from the chain, arcs taken with their centres; an arc without a
// centre counts as its chord.
inline double distanceToChain(const TGF_Element *first, double px, double py)
{
    double best = HUGE_VAL;
    for (const TGF_Element *p = first, *e = first ? first->next : nullptr; e; p = e, e = e->next) {
        float cx, cy;
        if (e->type == 1 && TGF_Drawing_Circle_Center(p->x, p->y, e->x, e->y, e->radius, &cx, &cy)) {
            const double a0 = std::atan2(p->y - cy, p->x - cx), a1 = std::atan2(e->y - cy, e->x - cx),
                         a = std::atan2(py - cy, px - cx);
            auto sweep = [&](double from, double to) {
                double d = e->radius > 0 ? to - from : from - to;
                while (d < 0)
                    d += 2 * M_PI;
                return d;
            };
            if (sweep(a0, a) <= sweep(a0, a1))
                best = std::fmin(best, std::fabs(std::hypot(px - cx, py - cy) - std::fabs(e->radius)));
            best = std::fmin(best, std::fmin(std::hypot(px - p->x, py - p->y), std::hypot(px - e->x, py - e->y)));
            continue;
        }
        const double dx = e->x - p->x, dy = e->y - p->y, L = dx * dx + dy * dy;
        double t = L > 0 ? ((px - p->x) * dx + (py - p->y) * dy) / L : 0;
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        best = std::fmin(best, std::hypot(px - (p->x + t * dx), py - (p->y + t * dy)));
    }
    return best;
}
