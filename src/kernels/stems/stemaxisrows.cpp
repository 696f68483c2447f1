// The straight axis stems of a contour group into the rows of the third work
// table: every edge not attached to another gives one row per edge attached
// to it, or one row repeating itself (a stem of width 0) when it has none.
#include "stemaxisedges.h"
#include "stemphases.h"

namespace {

enum : int16_t { kAttached = 0x10, kExtremeLinked = 0x1000 };

struct Rows {
    StemAxisRows &rows;
    int &count;
    int room;
};

// along is 0 for horizontal edges (a row keeps y of its edges' first points)
// and 1 for vertical ones.
int addRow(const StemPointTable *t, Rows &r, int along, int a, int b, int c, int d)
{
    if (r.count < 0 || r.count >= r.room)
        return STEM_EDGES_FULL;
    const StemPointPart &p = t->points;
    const double *u = along == 0 ? p.x : p.y; // along the edge
    const double *v = along == 0 ? p.y : p.x; // across it
    const int row = r.count++;
    const int pts[4] = {a, b, c, d};
    for (int k = 0; k < 4; ++k)
        r.rows.p[k][row] = pts[k];
    // c holds x1, y1, x2, y2, x3, y3, x4, y4.
    const int ui = along == 0 ? 0 : 1, vi = 1 - ui;
    r.rows.c[2 * 0 + ui][row] = u[a];
    r.rows.c[2 * 1 + ui][row] = u[b];
    r.rows.c[2 * 2 + ui][row] = u[c];
    r.rows.c[2 * 3 + ui][row] = u[d];
    r.rows.c[2 * 0 + vi][row] = r.rows.c[2 * 1 + vi][row] = v[a];
    r.rows.c[2 * 2 + vi][row] = r.rows.c[2 * 3 + vi][row] = v[c];
    return 0;
}

bool validPoint(const StemPointTable *t, int q)
{
    return q >= 0 && q < t->points.count;
}

int rowsOf(const StemPointTable *t, Rows &r, const StemEdgeList *list, int along)
{
    for (int i = 0; list->edges && i < list->count; ++i) {
        const StemEdge &e = list->edges[i];
        if (e.flags & kAttached)
            continue;
        const bool extreme = (e.flags & kExtremeLinked) != 0;
        // A horizontal edge linked to a y extreme leaves its stem to the extreme.
        if (extreme && along == 0)
            continue;
        const int a = e.firstPoint, b = e.secondPoint;
        if (!validPoint(t, a) || !validPoint(t, b))
            continue;
        int made = 0;
        for (int k = 0; !extreme && e.links && k < e.linkCount && k < e.linkCapacity; ++k) {
            const int g = e.links[k];
            if (g < 0 || g >= list->count)
                continue;
            const StemEdge &o = list->edges[g];
            if (!validPoint(t, o.firstPoint) || !validPoint(t, o.secondPoint))
                continue;
            if (int s = addRow(t, r, along, a, b, o.firstPoint, o.secondPoint))
                return s;
            ++made;
        }
        if (!made)
            if (int s = addRow(t, r, along, a, b, a, b))
                return s;
    }
    return 0;
}

} // namespace

int stemaxisrows(StemPointTable *t, StemWorkTable3 *w3, StemEdgeList *horizontal, StemEdgeList *vertical)
{
    // The rows of every group accumulate in tables made for the outline's points.
    const int room = t->points.count;
    Rows h{w3->horizontal, w3->horizontalCount, room};
    if (int s = rowsOf(t, h, horizontal, 0))
        return s;
    Rows v{w3->vertical, w3->verticalCount, room};
    return rowsOf(t, v, vertical, 1);
}
