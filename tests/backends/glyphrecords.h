#pragma once
// Glyphs of real fonts as outline records: FreeType's unscaled outline,
// TrueType quadratics as a QQ record, CFF cubics as a BE record.
#include "rwbcharacter.h"
#include "rwbheader.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <memory>
#include <vector>

struct RecordDeleter {
    void operator()(RwbCharacter *r) const { rwb_delete(&r); }
};
using Record = std::unique_ptr<RwbCharacter, RecordDeleter>;

// The glyph's points as the glyph model gives them: a start (12) per
// contour, on-curve points 13, controls 14, the start repeated at the end;
// consecutive quadratic controls get their implied on-curve point between
// them. False for an outline with a contour that starts on a control point
// or has fewer than three points.
inline bool glyphPoints(const FT_Outline &o, bool cubic, std::vector<int16_t> &t, std::vector<float> &x,
                        std::vector<float> &y)
{
    int start = 0;
    for (int c = 0; c < o.n_contours; ++c) {
        const int end = o.contours[c];
        if (!(o.tags[start] & 1) || end - start < 2)
            return false;
        for (int i = start; i <= end; ++i) {
            const bool on = o.tags[i] & 1;
            if (!cubic && !on && i > start && !(o.tags[i - 1] & 1)) {
                t.push_back(13);
                x.push_back(float(o.points[i - 1].x + o.points[i].x) / 2);
                y.push_back(float(o.points[i - 1].y + o.points[i].y) / 2);
            }
            t.push_back(i == start ? 12 : on ? 13 : 14);
            x.push_back(float(o.points[i].x));
            y.push_back(float(o.points[i].y));
        }
        t.push_back(13);
        x.push_back(float(o.points[start].x));
        y.push_back(float(o.points[start].y));
        start = end + 1;
    }
    return true;
}

// The glyph as a record of those points; null where glyphPoints fails.
inline Record glyphRecord(const FT_Outline &o, bool cubic, int unit)
{
    std::vector<int16_t> t;
    std::vector<float> x, y;
    if (!glyphPoints(o, cubic, t, x, y))
        return nullptr;
    Record r(rwb_new());
    rwb_set_unit(r.get(), unit);
    rwb_set_points(r.get(), int(t.size()), t.data(), x.data(), y.data());
    rwb_set_format(r.get(), cubic ? RWB_FORMAT_BE : RWB_FORMAT_QQ);
    rwb_update_header(r.get(), 0, 1);
    return r;
}


// Every glyph of the font's first face that has contours and makes a
// record, handed to take(gid, record, slot) in glyph order.
template <class Take> void eachFontRecord(const char *path, bool cubic, Take &&take)
{
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path, 0, &face) == 0) {
        for (FT_Long gid = 0; gid < face->num_glyphs; ++gid) {
            if (FT_Load_Glyph(face, FT_UInt(gid), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0
                || face->glyph->outline.n_contours == 0)
                continue;
            if (Record r = glyphRecord(face->glyph->outline, cubic, face->units_per_EM))
                take(FT_UInt(gid), std::move(r), face->glyph);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
}
