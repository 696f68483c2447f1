// CFF outlines of the repository: FreeType's unscaled, unhinted outline of
// the glyph, taken segment by segment as a cubic outline.
#include "uglglyfoutline.h"

#include "rwbcharacter.h"
#include "rwbtangentmark.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace {

struct Sink {
    int capacity;
    int count;
    int start; // first point of the open contour, -1 before the first
    float *x;
    float *y;
    int16_t *types;
    bool full;
};

bool put(Sink *s, const FT_Vector *v, int16_t type)
{
    if (s->count >= s->capacity) {
        s->full = true;
        return false;
    }
    s->x[s->count] = float(v->x);
    s->y[s->count] = float(v->y);
    s->types[s->count] = type;
    ++s->count;
    return true;
}

// A contour ends on its first point, as a drawing closes it.
bool closeContour(Sink *s)
{
    if (s->start < 0)
        return true;
    const int last = s->count - 1;
    if (s->x[last] == s->x[s->start] && s->y[last] == s->y[s->start])
        return true;
    const FT_Vector first{FT_Pos(s->x[s->start]), FT_Pos(s->y[s->start])};
    return put(s, &first, RWB_CORNER);
}

int moveTo(const FT_Vector *to, void *user)
{
    auto *s = static_cast<Sink *>(user);
    if (!closeContour(s))
        return 1;
    s->start = s->count;
    return put(s, to, RWB_FIRST) ? 0 : 1;
}

int lineTo(const FT_Vector *to, void *user)
{
    return put(static_cast<Sink *>(user), to, RWB_CORNER) ? 0 : 1;
}

int conicTo(const FT_Vector *control, const FT_Vector *to, void *user)
{
    auto *s = static_cast<Sink *>(user);
    return put(s, control, RWB_CURVE) && put(s, to, RWB_CORNER) ? 0 : 1;
}

int cubicTo(const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *to, void *user)
{
    auto *s = static_cast<Sink *>(user);
    return put(s, c1, RWB_CURVE) && put(s, c2, RWB_CURVE) && put(s, to, RWB_CORNER) ? 0 : 1;
}

FT_Face openFace(UGLRepository *r)
{
    if (r->ftFace)
        return static_cast<FT_Face>(r->ftFace);
    if (!r->ftLibrary) {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library))
            return nullptr;
        r->ftLibrary = library;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(static_cast<FT_Library>(r->ftLibrary), r->path, r->faceIndex < 0 ? 0 : r->faceIndex, &face))
        return nullptr;
    r->ftFace = face;
    return face;
}

} // namespace

SfntStatus uglCffPoints(UGLRepository *r, int glyph, int capacity, int *count, float *x, float *y, int16_t *types)
{
    FT_Face face = openFace(r);
    if (!face)
        return SFNT_OPEN_FAILED;
    if (FT_Load_Glyph(face, FT_UInt(glyph), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)
        || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return UGL_NO_OUTLINE;
    Sink sink{capacity, 0, -1, x, y, types, false};
    FT_Outline_Funcs funcs{};
    funcs.move_to = moveTo;
    funcs.line_to = lineTo;
    funcs.conic_to = conicTo;
    funcs.cubic_to = cubicTo;
    const bool ok = FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink) == 0 && closeContour(&sink);
    if (!ok)
        return sink.full ? SfntStatus(UGL_TOO_MANY_POINTS) : SfntStatus(UGL_NO_OUTLINE);
    // Smooth joins show as tangent points, as in every cubic outline.
    marktangentpoints(types, x, y, sink.count);
    *count = sink.count;
    return 0;
}

void uglCloseFace(UGLRepository *r)
{
    if (r->ftFace)
        FT_Done_Face(static_cast<FT_Face>(r->ftFace));
    if (r->ftLibrary)
        FT_Done_FreeType(static_cast<FT_Library>(r->ftLibrary));
    r->ftFace = nullptr;
    r->ftLibrary = nullptr;
}
