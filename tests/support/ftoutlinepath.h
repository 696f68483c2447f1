#pragma once
// A glyph's unscaled FreeType outline drawn into a character record through
// the path builder: QQ for a quadratic outline, BE for a cubic one. For the
// tests and benchmarks of the outline library.
#include "rwbheader.h"
#include "rwbpath.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_OUTLINE_H

#include <cstring>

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

// A quadratic outline keeps its points as they stand, consecutive off-curve
// points implying their midpoints; each contour starts at an on-curve point
// (or the implied midpoint of a contour without one).
inline void ftDrawQuadratic(const FT_Outline &o, RwbCharacter *rec)
{
    int first = 0;
    for (int c = 0; c < o.n_contours; ++c) {
        const int last = o.contours[c], n = last - first + 1;
        int start = first;
        while (start <= last && FT_CURVE_TAG(o.tags[start]) != FT_CURVE_TAG_ON)
            ++start;
        int from = 0;
        if (start > last) {
            rwb_path_moveto(rec, (float(o.points[last].x) + float(o.points[first].x)) / 2,
                            (float(o.points[last].y) + float(o.points[first].y)) / 2);
            start = first;
        } else {
            rwb_path_moveto(rec, float(o.points[start].x), float(o.points[start].y));
            from = 1;
        }
        for (int k = from; k < n; ++k) {
            const int i = first + (start - first + k) % n;
            const float x = float(o.points[i].x), y = float(o.points[i].y);
            if (FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_ON)
                rwb_path_lineto(rec, x, y);
            else
                rwb_path_offcurve(rec, x, y);
        }
        rwb_path_close(rec);
        first = last + 1;
    }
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
    rwb_path_begin(rec);
    rwb_set_format(rec, format);
    if (format == RWB_FORMAT_QQ) {
        ftDrawQuadratic(face->glyph->outline, rec);
    } else {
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
