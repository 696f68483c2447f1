#pragma once
// A glyph's unscaled FreeType outline drawn into a character record through
// the path builder: QQ for a quadratic outline, BE for a cubic one. For the
// tests and benchmarks of the outline library.
#include "rwbcharacter.h"
#include "rwbheader.h"
#include "rwbpath.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_OUTLINE_H

#include <cstring>
#include <vector>

namespace ftoutlinepath {

inline RwbCharacter *record(void *user)
{
    return static_cast<RwbCharacter *>(user);
}

inline int moveTo(const FT_Vector *to, void *user)
{
    rwb_path_moveto(record(user), float(to->x), float(to->y));
    return 0;
}

inline int lineTo(const FT_Vector *to, void *user)
{
    rwb_path_lineto(record(user), float(to->x), float(to->y));
    return 0;
}

inline int cubicTo(const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *to, void *user)
{
    rwb_path_curveto(record(user), float(c1->x), float(c1->y), float(c2->x), float(c2->y), float(to->x),
                     float(to->y));
    return 0;
}

} // namespace ftoutlinepath

// CFF outlines are cubic, TrueType ones quadratic.
inline int ftRecordFormat(FT_Face face)
{
    const char *format = FT_Get_Font_Format(face);
    return format && std::strcmp(format, "CFF") == 0 ? RWB_FORMAT_BE : RWB_FORMAT_QQ;
}

// A quadratic outline keeps its points in the file's order, as the font
// interface reads them: consecutive off-curve points imply their midpoints,
// and each contour repeats its first point as its closing point, typed as a
// control point when the contour starts off the curve.
inline void ftDrawQuadratic(const FT_Outline &o, RwbCharacter *rec)
{
    std::vector<int16_t> types;
    std::vector<float> x, y;
    int first = 0;
    for (int c = 0; c < o.n_contours; ++c) {
        const int last = o.contours[c];
        for (int i = first; i <= last + 1; ++i) {
            const int k = i <= last ? i : first;
            const bool on = FT_CURVE_TAG(o.tags[k]) == FT_CURVE_TAG_ON;
            types.push_back(i == first ? int16_t(RWB_FIRST) : on ? int16_t(RWB_CORNER) : int16_t(RWB_CURVE));
            x.push_back(float(o.points[k].x));
            y.push_back(float(o.points[k].y));
        }
        first = last + 1;
    }
    rwb_set_points(rec, int(types.size()), types.data(), x.data(), y.data());
}

// Loads glyph g unscaled and draws it into rec with its number and advance;
// false when FreeType cannot load it or the builder reports a status.
inline bool ftFillRecord(FT_Face face, FT_UInt g, RwbCharacter *rec)
{
    if (FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP)
        || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    const FT_Glyph_Metrics &m = face->glyph->metrics;
    rwb_set_number_and_widths(rec, int(g), double(m.horiAdvance), double(m.horiBearingX));
    const int format = ftRecordFormat(face);
    if (format == RWB_FORMAT_QQ) {
        rwb_set_format(rec, format);
        ftDrawQuadratic(face->glyph->outline, rec);
        return rwb_get_status(rec) == 0;
    }
    rwb_path_begin(rec);
    rwb_set_format(rec, format);
    {
        // FreeType's decomposition hands a cubic outline over segment by
        // segment, as a drawing interface would.
        FT_Outline_Funcs funcs{};
        funcs.move_to = ftoutlinepath::moveTo;
        funcs.line_to = ftoutlinepath::lineTo;
        funcs.cubic_to = ftoutlinepath::cubicTo;
        if (FT_Outline_Decompose(&face->glyph->outline, &funcs, rec))
            return false;
    }
    rwb_path_end(rec);
    return rwb_get_status(rec) == 0;
}
