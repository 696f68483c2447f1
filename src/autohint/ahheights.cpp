#include "ahheights.h"

#include "instrcodes.h"

#include <cstdint>
#include <initializer_list>

namespace {

bool onCurve(const HintPoint &p)
{
    return (p.type & 0xF) != 14;
}

// The first point of a horizontal segment at level y, or -1.
int segmentAt(const HintGlyph *g, float y)
{
    for (uint32_t k = 0; k < g->contourCount; ++k) {
        const int s = k == 0 ? 0 : g->contours[k - 1].last + 1, e = g->contours[k].last;
        for (int h = s; h < e && e < int(g->pointCount); ++h) {
            const HintPoint &a = g->points[h], &b = g->points[h + 1];
            if (onCurve(a) && onCurve(b) && a.y == y && b.y == y && a.x != b.x)
                return h;
        }
    }
    return -1;
}

const uint16_t *records(const HintGlyph *g, int kind, int *count)
{
    *count = 0;
    if (!g->blocks)
        return nullptr;
    const QjInstrBlock &b = g->blocks[kind - 1];
    *count = b.data ? b.usNumOfInstr : 0;
    return b.data;
}

} // namespace

int autohint_height_lines(HintGlyph *g)
{
    if (!g->pointCount || !g->contourCount || uint32_t(g->contours[g->contourCount - 1].last) >= g->pointCount)
        return 0;
    float top = 0, bottom = 0;
    bool any = false;
    for (uint32_t i = 0; i < g->pointCount; ++i) {
        if (!onCurve(g->points[i]))
            continue;
        if (!any || g->points[i].y > top)
            top = g->points[i].y;
        if (!any || g->points[i].y < bottom)
            bottom = g->points[i].y;
        any = true;
    }
    if (!any)
        return 0;
    int added = 0;
    for (const float level : {top, bottom}) {
        if (level == bottom && top == bottom && added)
            break;
        // A round top or bottom (no segment there) is anchored at its
        // extreme, as the straight ones are at their segment; marked as a
        // curve's extreme, it may join its level though it lies in line
        // with its controls.
        int h = segmentAt(g, level);
        bool round = false;
        for (uint32_t i = 0; h < 0 && i < g->pointCount; ++i)
            if (onCurve(g->points[i]) && g->points[i].y == level) {
                h = int(i);
                round = true;
            }
        if (h < 0)
            continue;
        int count = 0;
        // Stems and curve stems whose point lies on the line are placed from
        // it instead.
        for (int kind : {4, 9})
            if (uint16_t *stems = const_cast<uint16_t *>(records(g, kind, &count)))
                for (int r = 0; r < count; ++r) {
                    uint16_t *rec = stems + 3 * r;
                    if (rec[0] < g->pointCount && rec[1] < g->pointCount && g->points[rec[0]].y == level &&
                        g->points[rec[1]].y != level) {
                        const uint16_t p = rec[0];
                        rec[0] = rec[1];
                        rec[1] = p;
                    }
                }
        bool anchored = false;
        const uint16_t *lines = records(g, 1, &count);
        for (int r = 0; r < count && !anchored; ++r)
            anchored = lines[r] < g->pointCount && g->points[lines[r]].y == level;
        if (anchored)
            continue;
        const int16_t record[4] = {int16_t(h), 0, 0, 0};
        if (round && AppInst(6, record, g))
            return -1;
        if (AppInst(1, record, g))
            return -1;
        ++added;
    }
    return added;
}
