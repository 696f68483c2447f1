/*
 * Appends contours point by point at the end of the record's arrays, with pathStart holding the
 * index of the open contour's first point. Steps that add points pass rwb_path_reserve, which
 * checks status and flags and grows the arrays, before put writes anything. Begin or continue
 * comes first, a moveto opens a new contour, and close, snap_close, the next moveto or end
 * finishes it. Failures stay in the record's status, so a sequence can run through and be checked
 * once afterwards.
 */
#include "rwbpath.h"

#include "rwbheader.h"

#include <algorithm>

namespace {

const int kPathBits = RWB_PATH_OPEN | RWB_CONTOUR_OPEN | RWB_AUTO_CLOSE | RWB_PATH_BLOCKED;
const int kAddPattern = RWB_PATH_OPEN | RWB_CONTOUR_OPEN;
const int kMovePattern = RWB_PATH_OPEN;
const int kGrowStep = 30000;

void clearPathBits(RwbCharacter *rec)
{
    rec->flags &= ~uint32_t(kPathBits);
}

void setFlag(RwbCharacter *rec, int bit, bool on)
{
    if (on)
        rec->flags |= uint32_t(bit);
    else
        rec->flags &= ~uint32_t(bit);
}

// Room must have been reserved.
void put(RwbCharacter *rec, float x, float y, int type)
{
    const int at = rec->pointCount++;
    rec->types[at] = int16_t(type);
    rec->x[at] = x;
    rec->y[at] = y;
}

bool append(RwbCharacter *rec, float x, float y, int type)
{
    if (rwb_path_reserve(rec, 1, kAddPattern))
        return false;
    put(rec, x, y, type);
    return true;
}

void appendCurve(RwbCharacter *rec, float x1, float y1, float x2, float y2, float x3, float y3)
{
    // Room for all three points is taken at once, so a failure never leaves part of a curve
    // behind.
    if (rwb_path_reserve(rec, 3, kAddPattern))
        return;
    put(rec, x1, y1, RWB_CURVE);
    put(rec, x2, y2, RWB_CURVE);
    put(rec, x3, y3, RWB_CORNER);
}

// Compares exactly: ends that differ by a rounding error count as apart, and rwb_path_close then
// adds a closing point.
bool samePoint(const RwbCharacter *rec, int a, int b)
{
    return rec->x[a] == rec->x[b] && rec->y[a] == rec->y[b];
}

// Ends the open contour as moveto and end do: closed with auto-close on,
// else left open.
void endContour(RwbCharacter *rec)
{
    if (!(rec->flags & RWB_CONTOUR_OPEN))
        return;
    if (rec->flags & RWB_AUTO_CLOSE)
        rwb_path_close(rec);
    else
        setFlag(rec, RWB_CONTOUR_OPEN, false);
}

} // namespace

int rwb_path_reserve(RwbCharacter *rec, int k, int pattern)
{
    if (!rec)
        return RWB_NO_RECORD;
    if (rec->status)
        return rec->status;
    // The XOR keeps the bits where flags and pattern disagree. Neither pattern used here holds
    // RWB_PATH_BLOCKED, so a set blocking bit fails as well.
    if ((rec->flags ^ uint32_t(pattern)) & uint32_t(RWB_PATH_OPEN | RWB_CONTOUR_OPEN | RWB_PATH_BLOCKED)) {
        rec->status = RWB_PATH_STATE;
        return rec->status;
    }
    // Summed in 64 bits, since pointCount + k could overflow an int before the range test.
    const int64_t need = int64_t(rec->pointCount) + k;
    if (k < 0 || need > INT32_MAX) {
        rec->status = RWB_POINT_CAPACITY;
        return rec->status;
    }
    if (rec->pointCapacity < need) {
        // The shortfall is rounded up to whole steps: capacity 30000 and need 30001 give one step
        // and a capacity of 60000.
        const int64_t steps = (need - rec->pointCapacity + kGrowStep - 1) / kGrowStep;
        const int64_t grown = rec->pointCapacity + kGrowStep * steps;
        rwb_resize_points(rec, 1, int(std::min<int64_t>(grown, INT32_MAX)));
    }
    return rec->status;
}

void rwb_path_begin(RwbCharacter *rec)
{
    if (!rec || rwb_resize_points(rec, 0, 0))
        return;
    rec->pointCount = 0;
    rec->pathStart = 0;
    // Also drops a contour-open bit left by an unfinished path, which would make the next moveto
    // try to close it.
    clearPathBits(rec);
    rec->flags |= RWB_AUTO_CLOSE | RWB_PATH_OPEN;
}

void rwb_path_continue(RwbCharacter *rec, int autoclose)
{
    if (!rec || rwb_resize_points(rec, 0, 0))
        return;
    int start = rec->pointCount - 1;
    while (start >= 0 && rec->types[start] != RWB_FIRST)
        --start;
    // Without a first point there is no contour to resume, so the record starts empty; begin turns
    // auto-close on, hence the caller's choice is set after it.
    if (start < 0) {
        rwb_path_begin(rec);
        setFlag(rec, RWB_AUTO_CLOSE, autoclose != 0);
        return;
    }
    clearPathBits(rec);
    setFlag(rec, RWB_AUTO_CLOSE, autoclose != 0);
    rec->flags |= RWB_PATH_OPEN;
    const int last = rec->pointCount - 1;
    // A lone first point would match itself; last > start keeps it an open contour that can still
    // grow.
    if (last > start && samePoint(rec, start, last)) {
        // A closed last contour: the next step must be a moveto.
        rec->pathStart = 0;
    } else {
        rec->pathStart = start;
        rec->flags |= RWB_CONTOUR_OPEN;
    }
}

void rwb_path_moveto(RwbCharacter *rec, float x, float y)
{
    if (!rec)
        return;
    // Must precede the reserve, whose pattern demands that no contour is open. If closing fails,
    // the reserve returns that status.
    endContour(rec);
    if (rwb_path_reserve(rec, 1, kMovePattern))
        return;
    rec->pathStart = rec->pointCount;
    put(rec, x, y, RWB_FIRST);
    rec->flags |= RWB_CONTOUR_OPEN;
}

void rwb_path_lineto(RwbCharacter *rec, float x, float y)
{
    append(rec, x, y, RWB_CORNER);
}

void rwb_path_offcurve(RwbCharacter *rec, float x, float y)
{
    append(rec, x, y, RWB_CURVE);
}

void rwb_path_add_point(RwbCharacter *rec, float x, float y, int type)
{
    append(rec, x, y, type);
}

void rwb_path_curveto(RwbCharacter *rec, float x1, float y1, float x2, float y2, float x3, float y3)
{
    appendCurve(rec, x1, y1, x2, y2, x3, y3);
}

void rwb_path_append_points(RwbCharacter *rec, float x0, float y0, const int16_t *types,
                            const float *xs, const float *ys, int n)
{
    if (!rec || n <= 0 || rwb_path_reserve(rec, n, kAddPattern))
        return;
    // The n <= 0 test above guards xs[0]. With x0 = 100 and xs = 10, 30 the shift is 90, giving
    // 100 and 120.
    const float dx = x0 - xs[0], dy = y0 - ys[0];
    for (int k = 0; k < n; ++k)
        put(rec, xs[k] + dx, ys[k] + dy, types[k]);
}

// Curve clicks at A, then B, then D store A A A, then A B B, then A B D: handles A and B, end D.
// While a curve is pending, type is not read.
int rwb_path_add_be_point(RwbCharacter *rec, float x, float y, int type)
{
    if (rwb_path_reserve(rec, 0, kAddPattern))
        return 0;
    const int n = rec->pointCount;
    if (n - rec->pathStart >= 4 && rec->types[n - 3] == RWB_CURVE && rec->types[n - 2] == RWB_CURVE
        && samePoint(rec, n - 2, n - 1)) {
        // A pending curve: handle H, handle G, end E.
        const float hx = rec->x[n - 3], hy = rec->y[n - 3], gx = rec->x[n - 2], gy = rec->y[n - 2];
        const bool hOnEnd = samePoint(rec, n - 3, n - 1);
        rec->pointCount -= 3;
        if (hOnEnd) {
            appendCurve(rec, hx, hy, x, y, x, y);
            return 1;
        }
        appendCurve(rec, hx, hy, gx, gy, x, y);
        return 0;
    }
    if (type == RWB_CORNER || type == RWB_TANGENT) {
        append(rec, x, y, type);
    } else if (type == RWB_CURVE) {
        appendCurve(rec, x, y, x, y, x, y);
        return 2;
    }
    return 0;
}

void rwb_path_close(RwbCharacter *rec)
{
    if (rwb_path_reserve(rec, 0, kAddPattern))
        return;
    // A contour of one point has start equal to last and closes without an added point.
    const int start = rec->pathStart, last = rec->pointCount - 1;
    if (!samePoint(rec, start, last)) {
        // The closing point needs room of its own.
        const float x = rec->x[start], y = rec->y[start];
        if (!append(rec, x, y, RWB_CORNER))
            return;
    }
    setFlag(rec, RWB_CONTOUR_OPEN, false);
}

void rwb_path_snap_close(RwbCharacter *rec, float d2)
{
    if (rwb_path_reserve(rec, 0, kAddPattern))
        return;
    const int start = rec->pathStart, last = rec->pointCount - 1;
    if (last - start + 1 < 4)
        return;
    const float dx = rec->x[last] - rec->x[start], dy = rec->y[last] - rec->y[start];
    // d2 is a squared distance: a gap of 3 by 4 snaps when d2 is at least 25. A wider gap leaves
    // the contour open without an error.
    if (dx * dx + dy * dy > d2)
        return;
    rec->x[last] = rec->x[start];
    rec->y[last] = rec->y[start];
    setFlag(rec, RWB_CONTOUR_OPEN, false);
}

void rwb_path_end(RwbCharacter *rec)
{
    if (!rec || rec->status)
        return;
    if (!(rec->flags & RWB_PATH_OPEN) || (rec->flags & RWB_PATH_BLOCKED)) {
        rec->status = RWB_PATH_STATE;
        return;
    }
    // Auto-close may add a point, so this comes before the header is rebuilt from the points.
    endContour(rec);
    if (rec->status)
        return;
    rwb_update_header(rec, 0, 1);
    clearPathBits(rec);
    rec->pathStart = 0;
}
