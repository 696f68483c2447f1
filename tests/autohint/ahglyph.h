#pragma once
// A quadratic glyph as the glyph data builder hands it to the autohinter:
// the header, contour table and point arrays of an outline record at 15000
// units, implied on-curve points made explicit, every contour closed by a
// repeat of its first point. Made from points, or read with FreeType.
#include "autohintqq.h"
#include "rwbcontours.h"
#include "sfntimplied.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

struct AhGlyph {
    std::vector<float> header = std::vector<float>(100, 0.0f);
    std::vector<int16_t> table;
    std::vector<int16_t> types;
    std::vector<float> x, y;

    // The table and header from the points; false when fkhzr_ refuses.
    bool finish(int number = 1, float advance = 1000)
    {
        const int n = int(types.size());
        const int capacity = 2 + 6 * (n + 1);
        table.assign(size_t(capacity), 0);
        int status = 0;
        fkhzr_(types.data(), x.data(), y.data(), &n, table.data(), &capacity, &status);
        header[3] = float(number);
        header[7] = float(n);
        header[8] = advance;
        if (n > 0) {
            header[12] = *std::min_element(x.begin(), x.end());
            header[13] = *std::max_element(x.begin(), x.end());
            header[14] = *std::min_element(y.begin(), y.end());
            header[15] = *std::max_element(y.begin(), y.end());
            header[9] = header[12];
            header[10] = header[13] - header[12];
            header[11] = advance - header[13];
        }
        return status == 0;
    }
    void add(int16_t type, float px, float py)
    {
        types.push_back(type);
        x.push_back(px);
        y.push_back(py);
    }
    // A closed contour; off marks the off-curve points.
    AhGlyph &contour(const std::vector<std::pair<float, float>> &pts, const std::vector<int> &off = {})
    {
        for (size_t k = 0; k <= pts.size(); ++k) {
            const size_t i = k % pts.size();
            const bool control = std::find(off.begin(), off.end(), int(i)) != off.end();
            add(k == 0 ? 12 : control ? 14 : 13, pts[i].first, pts[i].second);
        }
        return *this;
    }
    // Corners clockwise (y up) from the bottom left.
    AhGlyph &box(float x0, float y0, float x1, float y1)
    {
        return contour({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
    }
    int n() const { return int(types.size()); }

    int hint(const AutohintParams &params, HintLists **lists, HintGlyph **glyph)
    {
        const int capacity = int(table.size());
        const float unit = 15000;
        return autohintqq_glyph(header.data(), table.data(), &capacity, types.data(), x.data(), y.data(), &unit,
                                &params, lists, glyph);
    }
};

// Flags 1, 2 and 4, tolerance 0, length 150; heights in 15000 units, some
// of them fractional.
inline AutohintParams ahParams(uint32_t flags = 0x7)
{
    AutohintParams p{flags, 0, 150, 15000, {}};
    const float heights[11] = {0, -100, 11000, 11100, 8000.7f, 8100, 10900.4f, 11000, 10900, 11000, -3000.9f};
    std::copy(heights, heights + 11, p.heights);
    return p;
}

// Owns what the autohinter hands out.
struct AhResult {
    HintLists *lists = nullptr;
    HintGlyph *glyph = nullptr;
    int status = -1;
    ~AhResult()
    {
        if (lists)
            qjlists_free(lists);
        std::free(lists);
        if (glyph)
            hint_glyph_free(glyph);
        std::free(glyph);
    }
    const QjInstrBlock &block(int kind) const { return glyph->blocks[kind - 1]; }
    std::vector<uint16_t> words(int kind) const
    {
        const QjInstrBlock &b = block(kind);
        return b.data ? std::vector<uint16_t>(b.data, b.data + b.usNumOfInstr * b.usNumOfBytes / 2)
                      : std::vector<uint16_t>{};
    }
};

// The simple glyphs of a TrueType font, each as the builder gives it at
// 15000 units; composites are passed over. visit(gid, glyph).
template <class Visit> bool forEachSimpleGlyph(const std::string &path, Visit visit, int step = 1)
{
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib))
        return false;
    FT_Face face = nullptr;
    const bool opened = FT_New_Face(lib, path.c_str(), 0, &face) == 0;
    if (opened) {
        const float s = 15000.0f / float(face->units_per_EM);
        for (FT_Long gid = 0; gid < face->num_glyphs; gid += step) {
            if (FT_Load_Glyph(face, FT_UInt(gid), FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE | FT_LOAD_NO_HINTING)
                || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
                continue;
            const FT_Outline &o = face->glyph->outline;
            AhGlyph g;
            int first = 0;
            for (int c = 0; c < o.n_contours; ++c) {
                const int last = o.contours[c];
                for (int i = first; i <= last + 1; ++i) {
                    const int k = i <= last ? i : first;
                    const bool on = FT_CURVE_TAG(o.tags[k]) == FT_CURVE_TAG_ON;
                    g.add(i == first ? 12 : on ? 13 : 14, float(o.points[k].x), float(o.points[k].y));
                }
                first = last + 1;
            }
            int count = g.n(), capacity = 2 * count + 1;
            g.types.resize(size_t(capacity));
            g.x.resize(size_t(capacity));
            g.y.resize(size_t(capacity));
            if (count > 0 && ttInsertImpliedPoints(&count, g.types.data(), g.x.data(), g.y.data(), &capacity))
                continue;
            g.types.resize(size_t(count));
            g.x.resize(size_t(count));
            g.y.resize(size_t(count));
            for (int i = 0; i < count; ++i) {
                g.x[size_t(i)] *= s;
                g.y[size_t(i)] *= s;
            }
            if (!g.finish(int(gid), float(face->glyph->metrics.horiAdvance) * s))
                continue;
            visit(int(gid), g);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return opened;
}
