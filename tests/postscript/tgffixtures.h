#pragma once
// Contour records for the tests: square point contours, Signets built from them, and a services
// table of the tests' own whose containment is that of the squares' boxes, so that the tree
// operations are seen apart from the drawing import's geometry.
#include "tgfboxes.h"
#include "tgfrecords.h"
#include "tgfservices.h"

#include <string>
#include <vector>

struct TestServices {
    static inline int horner = 0, bspline = 0, inside = 0;
    static bool contourInside(const TGF_Contour *outer, const TGF_Contour *inner)
    {
        ++inside;
        if (!outer || !inner || !outer->closed)
            return false;
        const TGF_Box &o = outer->box, &i = inner->box;
        return o.XMin < i.XMin && i.XMax < o.XMax && o.YMin < i.YMin && i.YMax < o.YMax;
    }
    static float hornerValue(const float *c, int32_t degree, float x)
    {
        ++horner;
        float v = 0;
        for (int32_t i = degree; c && i >= 0; --i)
            v = v * x + c[i];
        return v;
    }
    // The parameter itself, so that samples show where they were taken.
    static float bsplineValue(const float *, const float *, int32_t, int32_t, float t, int32_t)
    {
        ++bspline;
        return t;
    }
    static const TGF_Services *table()
    {
        static const TGF_Services services = {contourInside, nullptr, hornerValue, bsplineValue, nullptr};
        return &services;
    }
};

// Registers the tests' table for one scope and puts back what was there.
struct UseTestServices {
    const TGF_Services *before = TGF_Registered_Services();
    UseTestServices() { TGF_Register_Services(TestServices::table()); }
    ~UseTestServices() { TGF_Register_Services(before); }
};

// A closed square of points with its box set, colour index as a tag.
inline TGF_Contour *square(float x0, float y0, float side, int tag, bool closed = true)
{
    TGF_Contour *c = nullptr;
    TGF_Create_Contour(c, TGF_KIND_POINTS, nullptr);
    TGF_Contour_Alloc_Points(nullptr, c, 5);
    auto *p = static_cast<TGF_Point *>(c->data);
    const float xs[5] = {x0, x0 + side, x0 + side, x0, x0}, ys[5] = {y0, y0, y0 + side, y0 + side, y0};
    for (int i = 0; i < 5; ++i)
        p[i] = {i == 0 ? TGF_POINT_START : TGF_POINT_CORNER, xs[i], ys[i]};
    c->closed = closed;
    c->colorIndex = tag;
    TGF_Contour_Bounds(c);
    return c;
}

// A level of contours linked in the given order.
inline TGF_Contour *level(const std::vector<TGF_Contour *> &cs)
{
    for (size_t i = 0; i + 1 < cs.size(); ++i)
        cs[i]->next = cs[i + 1];
    return cs.empty() ? nullptr : cs[0];
}

// The tree of a small test as text: tags, children in brackets.
inline std::string treeText(const TGF_Contour *c)
{
    std::string s;
    for (; c; c = c->next) {
        if (!s.empty())
            s += " ";
        s += std::to_string(c->colorIndex);
        if (c->children)
            s += "(" + treeText(c->children) + ")";
    }
    return s;
}
