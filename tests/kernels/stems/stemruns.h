#pragma once
// The engine's stem-adjust runs driven as the Stem Adjust back-end drives
// them: each run after a fresh set-up on the same tables, contours whose
// sense is not -1 reversed for the engine and back, the run's two factors
// in the grid-step fields, a run whose factors are both 0 skipped, the
// points and their types read back, and whole coordinates at the end.
#include "stemengine.h"
#include "stemfixture.h"
#include "stemgeometry.h"
#include "stemglyphs.h"

#include <cmath>
#include <vector>

struct StemRunStep {
    int16_t mode;
    float m, n; // the factors for vertical (x) and horizontal (y) stems
};

// The status of the first run that fails, else 0; g takes the moved points.
inline int stemRuns(StemGlyph &g, const std::vector<StemRunStep> &steps, float unit)
{
    const int n = g.n();
    StemRecords r(n);
    if (r.status)
        return r.status;
    StemOutline o;
    for (const StemRunStep &s : steps) {
        if (s.m == 0 && s.n == 0)
            continue;
        o.types = g.types;
        o.x = g.x;
        o.y = g.y;
        o.first = g.nestings;
        o.second = g.senses;
        setUp(r, o, unit);
        auto reverse = [&] {
            for (int c = 0; c < r.points.contourCount; ++c)
                if (g.senses[size_t(c)] != -1) {
                    int first, last;
                    contour_bounds(r.points.contourEnds, c, &first, &last);
                    stem_reverse_range(first, last, reinterpret_cast<int *>(r.points.points.flags),
                                       r.points.points.x, r.points.points.y);
                }
        };
        reverse();
        r.params.hGridStep = s.m;
        r.params.vGridStep = s.n;
        r.params.hGridCount = r.params.vGridCount = int(unit + 0.5f);
        int16_t mode = s.mode;
        const float zones[4] = {};
        if (int st = stemengine(&mode, &r.points, &r.w2, &r.w1, &r.w3, &r.list, &r.params, &r.scratch, zones)
                     & 0xFFFF)
            return st;
        reverse();
        for (int i = 0; i < n; ++i) {
            g.x[size_t(i)] = float(r.points.points.x[i]);
            g.y[size_t(i)] = float(r.points.points.y[i]);
            const int32_t f = r.points.points.flags[i];
            g.types[size_t(i)] = f & 0x100 ? 13 : f & 0x200 ? 14 : f & 0x400 ? 15 : 12;
        }
    }
    for (int i = 0; i < n; ++i) {
        g.x[size_t(i)] = std::round(g.x[size_t(i)]);
        g.y[size_t(i)] = std::round(g.y[size_t(i)]);
    }
    return 0;
}

// The runs of a width change of d units on every straight and round stem.
inline std::vector<StemRunStep> widenRuns(float d)
{
    const float v = d - 30000;
    return {{9957, v, v}, {9980, v, 0}, {9980, 0, v}, {9970, v, 0}, {9970, 0, v}};
}
