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

inline RwbCharacter *recordOf(FT_Face face, unsigned g)
{
    if (FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_points == 0)
        return nullptr;
    // Kept from glyph to glyph: growing fresh arrays point by point for
    // every glyph cost more than filling them.
    thread_local Points p;
    p.t.clear();
    p.x.clear();
    p.y.clear();
    p.last = {0, 0};
    const FT_Outline_Funcs funcs{moveTo, lineTo, conicTo, cubicTo, 0, 0};
    if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &p) != 0)
        return nullptr;
    RwbCharacter *r = rwb_new();
    rwb_set_points(r, int(p.t.size()), p.t.data(), p.x.data(), p.y.data());
    rwb_set_format(r, RWB_FORMAT_BE);
    rwb_set_unit(r, int(face->units_per_EM));
    return r;
}

} // namespace interpolationrecords
