#pragma once
// A glyph of a FreeType face as a BE outline record, quadratic arcs raised
// to cubic ones: the input of the interpolation bench and its dump.
#include "rwbcharacter.h"
#include "rwbheader.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdint>
#include <vector>

namespace interpolationrecords {

struct Points {
    std::vector<int16_t> t;
    std::vector<float> x, y;
    FT_Vector last{0, 0};
    void add(int16_t type, double px, double py)
    {
        t.push_back(type);
        x.push_back(float(px));
        y.push_back(float(py));
    }
};

inline int moveTo(const FT_Vector *to, void *user)
{
    auto *p = static_cast<Points *>(user);
    p->add(12, double(to->x), double(to->y));
    p->last = *to;
    return 0;
}

inline int lineTo(const FT_Vector *to, void *user)
{
    auto *p = static_cast<Points *>(user);
    p->add(13, double(to->x), double(to->y));
    p->last = *to;
    return 0;
}

inline int conicTo(const FT_Vector *c, const FT_Vector *to, void *user)
{
    auto *p = static_cast<Points *>(user);
    p->add(14, p->last.x + 2.0 / 3 * double(c->x - p->last.x), p->last.y + 2.0 / 3 * double(c->y - p->last.y));
    p->add(14, to->x + 2.0 / 3 * double(c->x - to->x), to->y + 2.0 / 3 * double(c->y - to->y));
    p->add(13, double(to->x), double(to->y));
    p->last = *to;
    return 0;
}

inline int cubicTo(const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *to, void *user)
{
    auto *p = static_cast<Points *>(user);
    p->add(14, double(c1->x), double(c1->y));
    p->add(14, double(c2->x), double(c2->y));
    p->add(13, double(to->x), double(to->y));
    p->last = *to;
    return 0;
}

// The points FT_Outline_Decompose hands the callbacks above, written
// straight into the record's arrays: for an outline of on-curve and conic
// points only, with contour ends in order (every TrueType glyph). The same
// walk as FreeType's (a first conic point starts at the last point when that
// lies on the curve, else at their integer middle; two conic points meet at
// their integer middle; the contour closes by a line or a last conic) and
// the same double sums as conicTo. False for anything else, left to the
// callbacks. Each source point gives at most three points, each contour two
// more: bound is that count, checked by the caller against the capacity.
inline bool walkConics(const FT_Outline &o, int16_t *t, float *x, float *y, int *count)
{
    int n = 0;
    FT_Vector last{0, 0};
    auto add = [&](int16_t type, double px, double py) {
        t[n] = type;
        x[n] = float(px);
        y[n] = float(py);
        ++n;
    };
    auto line = [&](const FT_Vector &to) {
        add(13, double(to.x), double(to.y));
        last = to;
    };
    auto conic = [&](const FT_Vector &c, const FT_Vector &to) {
        add(14, last.x + 2.0 / 3 * double(c.x - last.x), last.y + 2.0 / 3 * double(c.y - last.y));
        add(14, to.x + 2.0 / 3 * double(c.x - to.x), to.y + 2.0 / 3 * double(c.y - to.y));
        add(13, double(to.x), double(to.y));
        last = to;
    };
    int first = 0;
    for (int c = 0; c < o.n_contours; ++c) {
        const int end = o.contours[c];
        if (end < first || end >= o.n_points)
            return false;
        for (int i = first; i <= end; ++i)
            if (FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_CUBIC)
                return false;
        const FT_Vector *pt = o.points;
        FT_Vector start = pt[first];
        int limit = end, k = first;
        if (FT_CURVE_TAG(o.tags[first]) == FT_CURVE_TAG_CONIC) {
            if (FT_CURVE_TAG(o.tags[end]) == FT_CURVE_TAG_ON) {
                start = pt[end];
                --limit;
            } else {
                start.x = (start.x + pt[end].x) / 2;
                start.y = (start.y + pt[end].y) / 2;
            }
            --k;
        }
        add(12, double(start.x), double(start.y));
        last = start;
        bool closed = false;
        while (k < limit) {
            ++k;
            if (FT_CURVE_TAG(o.tags[k]) == FT_CURVE_TAG_ON) {
                line(pt[k]);
                continue;
            }
            FT_Vector control = pt[k];
            while (true) {
                if (k >= limit) {
                    conic(control, start);
                    closed = true;
                    break;
                }
                ++k;
                const FT_Vector v = pt[k];
                if (FT_CURVE_TAG(o.tags[k]) == FT_CURVE_TAG_ON) {
                    conic(control, v);
                    break;
                }
                const FT_Vector middle{(control.x + v.x) / 2, (control.y + v.y) / 2};
                conic(control, middle);
                control = v;
            }
            if (closed)
                break;
        }
        if (!closed)
            line(start);
        first = end + 1;
    }
    *count = n;
    return true;
}

inline RwbCharacter *recordOf(FT_Face face, unsigned g)
{
    if (FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_points == 0)
        return nullptr;
    const FT_Outline &outline = face->glyph->outline;
    RwbCharacter *r = rwb_new();
    if (!r)
        return nullptr;
    // Written in place, the points skip a copy and three growing arrays.
    const long long bound = 3LL * outline.n_points + 2LL * outline.n_contours;
    int n = 0;
    if (bound <= RWB_INITIAL_POINTS && rwb_resize_points(r, 1, int(bound)) == 0 &&
        walkConics(outline, r->types, r->x, r->y, &n)) {
        rwb_set_points(r, n, r->types, r->x, r->y);
    } else {
        // Kept from glyph to glyph: growing fresh arrays point by point for
        // every glyph cost more than filling them.
        thread_local Points p;
        p.t.clear();
        p.x.clear();
        p.y.clear();
        p.last = {0, 0};
        const FT_Outline_Funcs funcs{moveTo, lineTo, conicTo, cubicTo, 0, 0};
        if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &p) != 0) {
            rwb_delete(&r);
            return nullptr;
        }
        rwb_set_points(r, int(p.t.size()), p.t.data(), p.x.data(), p.y.data());
    }
    rwb_set_format(r, RWB_FORMAT_BE);
    rwb_set_unit(r, int(face->units_per_EM));
    return r;
}

} // namespace interpolationrecords
