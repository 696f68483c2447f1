#pragma once
// The simple glyphs of a font as the stem display hands them to the stem
// recognition front, shared by the stem bench and the stem dump.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdint>
#include <vector>

// One simple glyph: each contour opens with type 12 and repeats its start,
// on-curve points 13, off-curve 14.
struct StemGlyph {
    unsigned gid;
    std::vector<int16_t> types;
    std::vector<float> x, y;
    std::vector<int> first, second;
};

inline std::vector<StemGlyph> stemSimpleGlyphs(FT_Face face)
{
    std::vector<StemGlyph> glyphs;
    for (FT_Long gid = 0; gid < face->num_glyphs; ++gid) {
        if (FT_Load_Glyph(face, FT_UInt(gid), FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE)
            || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_contours <= 0)
            continue;
        const FT_Outline &o = face->glyph->outline;
        StemGlyph g;
        g.gid = unsigned(gid);
        int start = 0;
        for (int c = 0; c < o.n_contours; ++c) {
            const int end = o.contours[c];
            for (int i = start; i <= end; ++i) {
                g.types.push_back(i == start ? 12 : (o.tags[i] & 1) ? 13 : 14);
                g.x.push_back(float(o.points[i].x));
                g.y.push_back(float(o.points[i].y));
            }
            g.types.push_back(13);
            g.x.push_back(float(o.points[start].x));
            g.y.push_back(float(o.points[start].y));
            // As the stem display hands a TrueType glyph over: one contour
            // group (odd words) and every contour reversed, so that outlines
            // run counter-clockwise and counters clockwise.
            // CFF outlines already run the PostScript way. The start stays
            // first (and repeated last): the points after it are reversed.
            if (!(o.flags & FT_OUTLINE_REVERSE_FILL)) {
                std::reverse(g.types.end() - 1 - (end - start) + 1, g.types.end() - 1);
                std::reverse(g.x.end() - 1 - (end - start) + 1, g.x.end() - 1);
                std::reverse(g.y.end() - 1 - (end - start) + 1, g.y.end() - 1);
            }
            g.first.push_back(1);
            g.second.push_back(0);
            start = end + 1;
        }
        glyphs.push_back(std::move(g));
    }
    return glyphs;
}
