#pragma once
// Small contours for the contour geometry's tests: line and arc chains from a list of
// elements, point contours from typed points, and their release.
#include "tgfrecords.h"

#include <vector>

struct El {
    int32_t type; // 0 line, 1 circle
    float x, y, r;
};

inline TGF_Element *chainOf(const std::vector<El> &els)
{
    TGF_Element *first = nullptr;
    for (const El &e : els)
        TGF_Add_Element(first, e.type, e.x, e.y, e.r, nullptr);
    return first;
}

inline std::vector<El> elementsOf(const TGF_Element *e)
{
    std::vector<El> out;
    for (; e; e = e->next)
        out.push_back({e->type, e->x, e->y, e->radius});
    return out;
}

inline TGF_Contour *lcContour(const std::vector<El> &els, bool closed = true)
{
    TGF_Contour *c = nullptr;
    TGF_Create_Contour(c, TGF_KIND_LC, nullptr);
    c->data = chainOf(els);
    c->N = int32_t(els.size());
    c->closed = closed;
    return c;
}

inline TGF_Contour *pointsContour(const std::vector<TGF_Point> &pts, bool closed = true)
{
    TGF_Contour *c = nullptr;
    TGF_Create_Contour(c, TGF_KIND_POINTS, nullptr);
    TGF_Contour_Alloc_Points(nullptr, c, int32_t(pts.size()));
    auto *p = static_cast<TGF_Point *>(c->data);
    for (size_t i = 0; i < pts.size(); ++i)
        p[i] = pts[i];
    c->closed = closed;
    return c;
}
