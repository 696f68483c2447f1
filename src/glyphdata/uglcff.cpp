// CFF sources of the repository: the charset read by the project's own
// reader, outlines and metrics through FreeType, which opens the table's
// bytes as a bare CFF font.
#include "uglglyfoutline.h"

#include "cffnames.h"
#include "rwbcharacter.h"
#include "rwbheader.h"
#include "rwbtangentmark.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Sink {
    std::vector<float> x, y;
    std::vector<int16_t> types;
    int start = -1; // first point of the open contour
};

void put(Sink *s, const FT_Vector *v, int16_t type)
{
    s->x.push_back(float(v->x));
    s->y.push_back(float(v->y));
    s->types.push_back(type);
}

// A contour ends on its first point, as a drawing closes it.
void closeContour(Sink *s)
{
    if (s->start < 0)
        return;
    const size_t last = s->x.size() - 1, first = size_t(s->start);
    if (s->x[last] == s->x[first] && s->y[last] == s->y[first])
        return;
    s->x.push_back(s->x[first]);
    s->y.push_back(s->y[first]);
    s->types.push_back(RWB_CORNER);
}

int moveTo(const FT_Vector *to, void *user)
{
    auto *s = static_cast<Sink *>(user);
    closeContour(s);
    s->start = int(s->x.size());
    put(s, to, RWB_FIRST);
    return 0;
}

int lineTo(const FT_Vector *to, void *user)
{
    put(static_cast<Sink *>(user), to, RWB_CORNER);
    return 0;
}

int conicTo(const FT_Vector *control, const FT_Vector *to, void *user)
{
    auto *s = static_cast<Sink *>(user);
    put(s, control, RWB_CURVE);
    put(s, to, RWB_CORNER);
    return 0;
}

int cubicTo(const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *to, void *user)
{
    auto *s = static_cast<Sink *>(user);
    put(s, c1, RWB_CURVE);
    put(s, c2, RWB_CURVE);
    put(s, to, RWB_CORNER);
    return 0;
}

FT_Face faceOf(UGLCffSource *s)
{
    if (s->ftFace)
        return static_cast<FT_Face>(s->ftFace);
    if (!s->ftLibrary) {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library))
            return nullptr;
        s->ftLibrary = library;
    }
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(static_cast<FT_Library>(s->ftLibrary), s->bytes, FT_Long(s->length), 0, &face))
        return nullptr;
    s->ftFace = face;
    return face;
}

// FreeType takes a bare CID-keyed font's glyph by its CID.
bool loadGlyph(UGLCffSource *s, uint32_t gid)
{
    FT_Face face = faceOf(s);
    if (!face || gid >= s->names->glyphCount)
        return false;
    const FT_UInt index = s->names->isCid && gid ? FT_UInt(s->names->ids[gid]) : FT_UInt(gid);
    return FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0
           && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
}

} // namespace

SfntStatus uglCffSourceNew(const uint8_t *bytes, uint32_t length, UGLCffSource **out)
{
    if (!out)
        return 1;
    *out = nullptr;
    auto *s = static_cast<UGLCffSource *>(std::calloc(1, sizeof(UGLCffSource)));
    if (!s) {
        std::free(const_cast<uint8_t *>(bytes));
        return 1;
    }
    // The source owns the bytes from here.
    s->bytes = const_cast<uint8_t *>(bytes);
    s->length = length;
    SfntStatus rc = CffExtIntGlyphNames(bytes, length, &s->names);
    FT_Face face = rc == 0 ? faceOf(s) : nullptr;
    if (!face) {
        uglCffSourceFree(&s);
        return rc ? rc : SfntStatus(SFNT_BAD_FORMAT);
    }
    s->unitsPerEm = face->units_per_EM;
    *out = s;
    return 0;
}

void uglCffSourceFree(UGLCffSource **source)
{
    if (!source || !*source)
        return;
    UGLCffSource *s = *source;
    if (s->ftFace)
        FT_Done_Face(static_cast<FT_Face>(s->ftFace));
    if (s->ftLibrary)
        FT_Done_FreeType(static_cast<FT_Library>(s->ftLibrary));
    CffFreeGlyphNames(&s->names);
    std::free(s->bytes);
    std::free(s);
    *source = nullptr;
}

SfntStatus uglCffDrawGlyph(UGLCffSource *s, uint32_t gid, RwbCharacter *outline)
{
    if (!s || !outline)
        return SFNT_INVALID;
    if (!loadGlyph(s, gid))
        return SFNT_INVALID;
    FT_Face face = static_cast<FT_Face>(s->ftFace);
    Sink sink;
    FT_Outline_Funcs funcs{};
    funcs.move_to = moveTo;
    funcs.line_to = lineTo;
    funcs.conic_to = conicTo;
    funcs.cubic_to = cubicTo;
    if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink))
        return SFNT_INVALID;
    closeContour(&sink);
    const int n = int(sink.x.size());
    // Smooth joins show as tangent points, as in every cubic outline.
    marktangentpoints(sink.types.data(), sink.x.data(), sink.y.data(), n);
    rwb_set_flags(outline, RWB_FORMAT_BE);
    rwb_set_unit(outline, s->unitsPerEm > 0 ? s->unitsPerEm : 1000);
    if (rwb_set_points(outline, n, sink.types.data(), sink.x.data(), sink.y.data()))
        return SFNT_NO_MEMORY;
    rwb_update_header(outline, 0, 1);
    return 0;
}

const char *uglCffGlyphName(UGLCffSource *s, uint32_t gid)
{
    static char name[128];
    if (!s || CffGlyphNameText(s->names, gid, name, sizeof name) < 0)
        return "null";
    return name;
}

int uglCffGlyphCid(const UGLCffSource *s, uint32_t gid)
{
    if (!s || !s->names->isCid || gid >= s->names->glyphCount)
        return -1;
    return s->names->ids[gid];
}

int uglCffGlyphFd(const UGLCffSource *, uint32_t)
{
    return 0;
}

int32_t uglCffGlyphCode(const UGLCffSource *, uint32_t)
{
    return -1;
}

SfntStatus uglCffGlyphMetrics(UGLCffSource *s, uint32_t gid, double metrics[5])
{
    if (!s || !loadGlyph(s, gid))
        return 1;
    FT_Face face = static_cast<FT_Face>(s->ftFace);
    FT_BBox box;
    if (FT_Outline_Get_BBox(&face->glyph->outline, &box))
        return 1;
    metrics[0] = double(box.xMin);
    metrics[1] = double(box.yMin);
    metrics[2] = double(box.xMax);
    metrics[3] = double(box.yMax);
    metrics[4] = double(face->glyph->metrics.horiAdvance);
    return 0;
}
