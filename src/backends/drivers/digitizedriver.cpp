#include "digitizedriver.h"

#include "rwbcharacter.h"
#include "rwbheader.h"
#include "rwbpath.h"
#include "rwbpointedit.h"
#include "rwbqq.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr uint32_t kPathBits = RWB_PATH_OPEN | RWB_CONTOUR_OPEN | RWB_AUTO_CLOSE | RWB_PATH_BLOCKED;

bool usable(const RwbCharacter *rec, float x, float y)
{
    return rec && std::isfinite(x) && std::isfinite(y);
}

// A NaN snap would pass the path builder's distance test and close every
// contour: it closes none.
float snapOf(float snap)
{
    return std::isnan(snap) ? -1.0f : snap;
}

// What a click must put back when it adds nothing: a status left in the
// record would make every copy of the glyph's outline invalid, and a path
// left open would refuse the next edit of another tool.
struct Entry {
    explicit Entry(const RwbCharacter *rec)
        : count(rec->pointCount), status(rec->status), pathStart(rec->pathStart), pathBits(rec->flags & kPathBits)
    {
    }

    // True when the click failed without adding a point: the record is as
    // it came. A failure after points went in keeps them, with the header
    // recomputed and the status that says what failed.
    bool failed(RwbCharacter *rec) const
    {
        if (rec->status == RWB_OK)
            return false;
        rec->flags = (rec->flags & ~kPathBits) | (rec->pointCount == count ? pathBits : 0u);
        rec->pathStart = rec->pointCount == count ? pathStart : 0;
        if (rec->pointCount == count) {
            rec->status = status;
            return true;
        }
        const int s = rec->status;
        rec->status = RWB_OK;
        rwb_update_header(rec, 0, 1);
        rec->status = s;
        return false;
    }

    int count, status, pathStart;
    uint32_t pathBits;
};

// Reopens the last contour for appending, automatic closing off; one whose
// last point lies on its start stays closed. Points without any contour
// start are kept: the path builder would begin afresh and drop them.
void reopen(RwbCharacter *rec)
{
    if (rwb_resize_points(rec, 0, 0))
        return;
    bool start = false;
    for (int i = rec->pointCount - 1; i >= 0 && !start; --i)
        start = rec->types[i] == RWB_FIRST;
    if (rec->pointCount > 0 && !start) {
        rec->flags = (rec->flags & ~kPathBits) | uint32_t(RWB_PATH_OPEN);
        rec->pathStart = 0;
        return;
    }
    rwb_path_continue(rec, 0);
}

bool contourOpen(const RwbCharacter *rec)
{
    return (rec->flags & RWB_CONTOUR_OPEN) != 0;
}

// The label change finds its point by position; its own failure (no point
// there) is no failure of the click and must not block the path.
void relabel(RwbCharacter *rec, int i)
{
    if (i < 0 || i >= rec->pointCount)
        return;
    const int status = rec->status;
    rwb_change_point_label(rec, rec->x[i], rec->y[i]);
    rec->status = status;
}

} // namespace

int rwb_digitize(RwbCharacter *rec, int kind, float x, float y, float snap)
{
    if (!usable(rec, x, y))
        return 0;
    switch (rec->flags & RWB_FORMAT_MASK) {
    case RWB_FORMAT_ZR: return rwb_digitize_zr(rec, kind, x, y, snap);
    case RWB_FORMAT_BE: return rwb_digitize_be(rec, kind, x, y, snap);
    case RWB_FORMAT_QQ: return rwb_digitize_qq(rec, kind, x, y, snap);
    default: return 0;
    }
}

int rwb_digitize_zr(RwbCharacter *rec, int kind, float x, float y, float snap)
{
    if (!usable(rec, x, y) || kind < 1 || kind > 5)
        return 0;
    snap = snapOf(snap);
    const Entry entry(rec);
    int base = rec->pointCount;
    reopen(rec);
    if (kind == 1) {
        rwb_path_moveto(rec, x, y);
    } else if (kind <= 4) {
        if (kind == 2)
            rwb_path_lineto(rec, x, y);
        else
            rwb_path_add_point(rec, x, y, kind == 3 ? RWB_CURVE : RWB_TANGENT);
        rwb_path_snap_close(rec, snap);
    } else {
        const bool open = rec->status == RWB_OK && contourOpen(rec);
        rwb_path_snap_close(rec, snap);
        if (contourOpen(rec))
            rwb_path_close(rec);
        else if (open)
            --base; // the snap moved the last point onto the start
    }
    rwb_path_end(rec);
    if (entry.failed(rec))
        return 0;
    return rec->pointCount - base;
}

int rwb_digitize_be(RwbCharacter *rec, int kind, float x, float y, float snap)
{
    if (!usable(rec, x, y) || kind < 1 || kind > 5)
        return 0;
    if (kind == 1 || kind == 5)
        return rwb_digitize_zr(rec, kind, x, y, snap);
    snap = snapOf(snap);
    const Entry entry(rec);
    int base = rec->pointCount;
    reopen(rec);
    const int r = rwb_path_add_be_point(rec, x, y, kind == 3 ? RWB_CURVE : RWB_CORNER);
    if (entry.failed(rec))
        return 0;
    if (rec->pointCount == base)
        base -= 3; // a pending curve rewritten in place
    if (kind == 2) {
        if (r == 0)
            rwb_path_snap_close(rec, snap);
    } else if (r == 0) {
        // The join before the new end becomes smooth, and so does the start
        // when the end closes the contour. The label change rebuilds the
        // contour table it reads itself: a rebuild here would only double
        // the cost of the click.
        if (base >= 1 && rec->types[base - 1] == RWB_CORNER)
            relabel(rec, base - 1);
        rwb_path_snap_close(rec, snap);
        if (kind == 4 && rec->pointCount - base == 3)
            base += 2;
        if (!contourOpen(rec))
            relabel(rec, kind == 3 ? base + 2 : base);
    }
    rwb_path_end(rec);
    if (entry.failed(rec))
        return 0;
    return rec->pointCount - base;
}

int rwb_digitize_qq(RwbCharacter *rec, int kind, float x, float y, float snap)
{
    if (!usable(rec, x, y))
        return 0;
    const int base = rec->pointCount;
    switch (kind) {
    case 1: return rwb_digitize_zr(rec, kind, x, y, snap) != 0 ? 1 : 0;
    case 2:
    case 3: {
        const Entry entry(rec);
        reopen(rec);
        if (kind == 2)
            rwb_path_lineto(rec, x, y);
        else
            rwb_path_offcurve(rec, x, y);
        if (entry.failed(rec))
            return 0;
        rwb_path_snap_close(rec, snapOf(snap));
        if (!contourOpen(rec))
            rwb_qq_reduce(rec);
        rwb_path_end(rec);
        entry.failed(rec);
        return rec->pointCount > base ? 1 : 0;
    }
    case 4:
        std::printf("qq tangent points not yet supported\n");
        std::fflush(stdout);
        return 0;
    case 5:
        // A snap that closes the contour moves a point without adding one:
        // still a change.
        if (rwb_digitize_zr(rec, kind, x, y, snap) == 0)
            return 0;
        rwb_qq_reduce(rec);
        return 1;
    default: return 0;
    }
}
