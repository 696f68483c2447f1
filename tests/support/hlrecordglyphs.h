#pragma once
// Real glyphs as outline records (TrueType quadratics as QQ, CFF cubics as
// BE, in font units), the hidden-lines back-end over them, and the text
// that tests/support/hlunioncheck.py reads to measure the results against
// fontTools, shapely and fontforge.
#include "ftglyphs.h"
#include "hiddenlinesdriver.h"
#include "rwbcharacter.h"
#include "rwbcontourorder.h"
#include "rwbheader.h"
#include "rwbselect.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

struct HlRecordDeleter {
    void operator()(RwbCharacter *r) const { rwb_delete(&r); }
};
using HlRecord = std::unique_ptr<RwbCharacter, HlRecordDeleter>;

// A record of format (1, 2 or 4) from points: a start (12) per contour,
// the start repeated at the end of each closed one.
inline HlRecord hlRecordOf(int format, int unit, const std::vector<int16_t> &t, const std::vector<float> &x,
                           const std::vector<float> &y)
{
    HlRecord r(rwb_new());
    rwb_set_unit(r.get(), unit);
    rwb_set_points(r.get(), int(t.size()), t.data(), x.data(), y.data());
    rwb_set_format(r.get(), format);
    rwb_update_header(r.get(), 0, 1);
    return r;
}

// The glyph as a record: on-curve points 13, controls 14; consecutive
// quadratic controls get their implied on-curve point between them, and a
// quadratic contour that FreeType starts on a control starts at its first
// on-curve point (or the implied one) instead.
inline HlRecord hlGlyphRecord(const FT_Outline &o, bool cubic, int unit)
{
    std::vector<int16_t> t;
    std::vector<float> x, y;
    int start = 0;
    for (int c = 0; c < o.n_contours; ++c) {
        const int end = o.contours[c], m = end - start + 1;
        struct P {
            bool on;
            float x, y;
        };
        std::vector<P> p;
        for (int i = start; i <= end; ++i)
            p.push_back({bool(o.tags[i] & 1), float(o.points[i].x), float(o.points[i].y)});
        start = end + 1;
        if (m < 2)
            continue;
        std::vector<P> q;
        for (int i = 0; i < m; ++i) {
            const P &a = p[size_t(i)], &b = p[size_t((i + 1) % m)];
            q.push_back(a);
            if (!cubic && !a.on && !b.on)
                q.push_back({true, (a.x + b.x) / 2, (a.y + b.y) / 2});
        }
        size_t first = 0;
        while (first < q.size() && !q[first].on)
            ++first;
        if (first == q.size())
            continue;
        for (size_t k = 0; k <= q.size(); ++k) {
            const P &a = q[(first + k) % q.size()];
            t.push_back(k == 0 ? 12 : a.on ? 13 : 14);
            x.push_back(a.x);
            y.push_back(a.y);
        }
    }
    return hlRecordOf(cubic ? RWB_FORMAT_BE : RWB_FORMAT_QQ, unit, t, x, y);
}

inline bool hlSamePoints(const RwbCharacter *a, const RwbCharacter *b)
{
    const int n = rwb_get_point_count(a);
    if (n != rwb_get_point_count(b))
        return false;
    for (int i = 0; i < n; ++i)
        if (a->types[i] != b->types[i] || a->x[i] != b->x[i] || a->y[i] != b->y[i])
            return false;
    return true;
}

inline void hlWritePoints(std::ostream &out, const char *tag, const RwbCharacter *r)
{
    out << tag;
    for (int i = 0; i < rwb_get_point_count(r); ++i)
        out << ' ' << r->types[i] << ' ' << r->x[i] << ' ' << r->y[i];
    out << '\n';
}

// Runs the back-end in mode on every step-th glyph of the font, every
// contour selected, and writes per glyph "G gid status unchanged" and the
// result's points ("R ..."): what hlunioncheck.py reads. unchanged is 1
// when the record's points are as they were. Returns the glyphs run, -1
// when the font cannot be opened.
inline int hlRunFont(const std::string &path, int step, long mode, std::ostream &out)
{
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return -1;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) {
        FT_Done_FreeType(lib);
        return -1;
    }
    const bool cubic = path.size() > 4 && path.compare(path.size() - 4, 4, ".otf") == 0;
    int glyphs = 0;
    for (int gid = 0; gid < int(face->num_glyphs); gid += step) {
        if (FT_Load_Glyph(face, FT_UInt(gid), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
            continue;
        HlRecord r = hlGlyphRecord(face->glyph->outline, cubic, int(face->units_per_EM));
        HlRecord before(rwb_clone(r.get()));
        rwb_selection(r.get(), RWB_SELECTION_ALL);
        rwb_set_selection_mode(r.get(), RWB_SELECT_CONTOURS);
        const int status = rwb_hidden_lines(r.get(), mode);
        out << "G " << gid << ' ' << status << ' ' << (hlSamePoints(r.get(), before.get()) ? 1 : 0) << '\n';
        hlWritePoints(out, "R", r.get());
        ++glyphs;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return glyphs;
}
