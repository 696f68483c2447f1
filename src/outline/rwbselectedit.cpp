/*
 * Edits a record through its selection: removing, copying, joining, reversing and reordering
 * contours or points, and moving a contour's start. The splice functions shift the point arrays
 * and the flags separately, so a caller must apply both and then call rwb_update_header to bring
 * the contour table back in line. Several edits call rwb_update_origin before the points change
 * and rwb_set_bearings_from_origin after, so that the bearings follow from the origin of the
 * outline as it was. Edits that work on the selection return 0 without a change when its mode is
 * not the one they need.
 */
#include "rwbselectedit.h"

#include "pointarrays.h"
#include "rwbcontours.h"
#include "rwbconvert.h"
#include "rwbheader.h"
#include "rwbpath.h"
#include "rwbqueries.h"
#include "rwbremove.h"
#include "rwbselect.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

// The origin is taken while the points are still complete, since the bearings are worked out from
// it at the end. The flags are cleared because the numbers they stand for have shifted, and status
// is stored last because rwb_selection sets it to RWB_OK.
int rwb_remove_selected_points(RwbCharacter *rec)
{
    if (!rec)
        return RWB_NO_RECORD;
    if (!rec->header || !rec->selection || rwb_get_selection_mode(rec) != RWB_SELECT_POINTS)
        return 0;
    rwb_update_origin(rec);
    const int format = rwb_kxytype(rec);
    int n = rec->pointCount;
    const int result = dropselected(&format, &n, rec->types, rec->x, rec->y, &rec->pointCapacity,
                                    rec->contours, &rec->contourCapacity, rec->selection);
    rec->pointCount = n;
    rwb_selection(rec, RWB_SELECTION_CLEAR);
    rwb_update_header(rec, 0, 1);
    rwb_set_bearings_from_origin(rec);
    rec->status = result;
    return result;
}

namespace {

constexpr int16_t kStart = 12, kCorner = 13, kControl = 14, kTangent = 15;

bool contourMode(const RwbCharacter *rec)
{
    return rec && rec->header && rec->selection && rwb_get_selection_mode(rec) == RWB_SELECT_CONTOURS;
}

bool pointMode(const RwbCharacter *rec)
{
    return rec && rec->header && rec->selection && rwb_get_selection_mode(rec) == RWB_SELECT_POINTS;
}

int finish(RwbCharacter *rec, int status)
{
    rec->status = status;
    return status;
}

} // namespace

// Inserts zeroed elements when count is positive and removes elements when it is negative. count
// is also an output: it comes back as the number really removed, so callers must reset it before
// the next array. length is the number of elements in use, not the capacity, and pointCount is
// left to the caller.
int rwb_array_splice(RwbCharacter *rec, void **array, int length, int elementSize, int position,
                     int *count)
{
    if (!rec)
        return RWB_NO_RECORD;
    if (!array || !count || length < 0 || elementSize <= 0)
        return finish(rec, RWB_BAD_ARGUMENT);
    if (*count < 0) {
        if (position < 0 || position >= length) {
            *count = 0;
            return finish(rec, RWB_OK);
        }
        // A removal stops at the end of the data. With length 10, position 8 and count -5, count
        // becomes -2.
        if (-*count > length - position)
            *count = -(length - position);
        char *a = static_cast<char *>(*array);
        const size_t e = size_t(elementSize);
        std::memmove(a + size_t(position) * e, a + size_t(position - *count) * e,
                     size_t(length - position + *count) * e);
        return finish(rec, RWB_OK);
    }
    if (*count == 0)
        return finish(rec, RWB_OK);
    if (position < 0)
        position = 0;
    if (position > length)
        position = length;
    // The count is subtracted from the limit instead of added to length, so the test itself cannot
    // overflow.
    if (length > RWB_INITIAL_POINTS * 100 - *count)
        return finish(rec, RWB_POINT_CAPACITY);
    if (rwb_resize_points(rec, 1, length + *count))
        return rwb_get_status(rec);
    if (rec->pointCapacity < length + *count)
        return finish(rec, RWB_POINT_CAPACITY);
    // The array address is read only now, because the resize above may have moved the array.
    char *a = static_cast<char *>(*array);
    const size_t e = size_t(elementSize);
    std::memmove(a + size_t(position + *count) * e, a + size_t(position) * e,
                 size_t(length - position) * e);
    std::memset(a + size_t(position) * e, 0, size_t(*count) * e);
    return finish(rec, RWB_OK);
}

int rwb_points_splice(RwbCharacter *rec, int position, int count)
{
    if (!rec)
        return RWB_NO_RECORD;
    if (rwb_allocate(rec))
        return rwb_get_status(rec);
    if (position < 0)
        position = 0;
    const int length = rec->pointCount;
    int c = count;
    int s = rwb_array_splice(rec, reinterpret_cast<void **>(&rec->types), length, 2, position, &c);
    if (s == 0) {
        c = count;
        s = rwb_array_splice(rec, reinterpret_cast<void **>(&rec->x), length, 4, position, &c);
    }
    if (s == 0) {
        c = count;
        s = rwb_array_splice(rec, reinterpret_cast<void **>(&rec->y), length, 4, position, &c);
    }
    // The last c is what was really inserted or removed, so 10 points with a request of -5 at
    // position 8 leave 8.
    if (s == 0)
        rec->pointCount = length + c;
    pointBitmapViews(rec);
    return s;
}

int rwb_selection_splice(RwbCharacter *rec, int position, int count)
{
    if (!rec)
        return RWB_NO_RECORD;
    if (!rec->selection || count == 0 || position < 0 || position >= rec->pointCapacity)
        return 0;
    const int cap = rec->pointCapacity;
    int32_t *f = rec->selection;
    if (count > 0) {
        // The whole capacity is shifted, not just the flags in use. With capacity 10, position 4
        // and count 3, flags 4 to 6 move to 7 to 9, the old 7 to 9 fall off the end and 4 to 6
        // become 0.
        const int keep = cap - position - count;
        if (keep > 0)
            std::memmove(f + position + count, f + position, size_t(keep) * sizeof *f);
        const int clear = count < cap - position ? count : cap - position;
        std::memset(f + position, 0, size_t(clear) * sizeof *f);
    } else {
        const int remove = -count < cap - position ? -count : cap - position;
        std::memmove(f + position, f + position + remove, size_t(cap - position - remove) * sizeof *f);
        std::memset(f + cap - remove, 0, size_t(remove) * sizeof *f);
    }
    return 0;
}

// The range must be read before the points go, as the table is brought up to date only at the end.
// Point flags lose as many entries as the contour had points, contour flags just one; in another
// mode the flags are cleared.
int rwb_delete_contour(RwbCharacter *rec, int n)
{
    if (!rec)
        return RWB_NO_RECORD;
    int first = 0, last = -1;
    if (rwb_get_contour_range(rec, n, &first, &last, nullptr) != 0 || last < first)
        return finish(rec, RWB_BAD_ARGUMENT);
    const int c = last - first + 1;
    const int mode = rwb_get_selection_mode(rec);
    if (const int s = rwb_points_splice(rec, first, -c))
        return s;
    if (rec->selection) {
        if (mode == RWB_SELECT_POINTS)
            rwb_selection_splice(rec, first, -c);
        else if (mode == RWB_SELECT_CONTOURS)
            rwb_selection_splice(rec, n, -1);
        else
            rwb_selection(rec, RWB_SELECTION_CLEAR);
    }
    return rwb_update_header(rec, 0, 1);
}

int rwb_remove_selected_contours(RwbCharacter *rec)
{
    if (!rec)
        return RWB_NO_RECORD;
    if (!contourMode(rec))
        return 0;
    rwb_update_origin(rec);
    const int total = rwb_get_contour_count(rec);
    int gone = 0;
    for (int j = 0; j < total; ++j) {
        // Each deletion moves the later contours and their flags down by one. With contours 1 and
        // 2 of three selected, contour 1 goes first, and the old contour 2 is then found at 2 - 1
        // = 1.
        if (!rec->selection[j - gone])
            continue;
        if (const int s = rwb_delete_contour(rec, j - gone))
            return s;
        ++gone;
    }
    rwb_set_bearings_from_origin(rec);
    return finish(rec, 0);
}

// dest and src must be different records, since the flags of dest are freed before those of src
// are read. On success dest is in contour mode, and contours that were added are the selected
// ones.
int rwb_append_selected_contours(RwbCharacter *dest, const RwbCharacter *src)
{
    if (!dest)
        return RWB_NO_RECORD;
    if (!contourMode(src))
        return 0;
    if (rwb_allocate(dest))
        return rwb_get_status(dest);
    RwbCharacter *clone = nullptr;
    const RwbCharacter *from = src;
    if (rwb_get_unit(src, 0) != rwb_get_unit(dest, 0) || rwb_kxytype(src) != rwb_kxytype(dest)) {
        clone = rwb_clone(src);
        if (!clone)
            return finish(dest, RWB_NO_MEMORY);
        const int s = rwb_convert(clone, rwb_get_unit(dest, 15000), rwb_kxytype(dest));
        if (s) {
            rwb_delete(&clone);
            return finish(dest, s);
        }
        from = clone;
    }
    // Lines up the two origins, each being xmin less the left bearing. With 100 - 40 = 60 in dest
    // and 30 - 10 = 20 in the source, every copied x moves by 40; y is not shifted.
    const double offset = (rwb_get_xmin(dest) - rwb_get_lsb(dest)) - (rwb_get_xmin(from) - rwb_get_lsb(from));
    const int before = rwb_get_contour_count(dest);
    rwb_update_origin(dest);
    rwb_selection(dest, RWB_SELECTION_FREE);
    // The flags belong to src's contours; a converted clone keeps them.
    const int contours = rwb_get_contour_count(from);
    // The points are counted first, so the room is made in one step and no array moves during the
    // copy. The sum is a long long and is checked against the limit before it is cut to int.
    long long total = dest->pointCount;
    for (int c = 0; c < contours && c < rwb_selection_count(src); ++c) {
        int first = 0, last = -1;
        if (src->selection[c] && rwb_get_contour_range(from, c, &first, &last, nullptr) == 0)
            total += last - first + 1;
    }
    int status = 0;
    if (total > 0x7FFFFFF)
        status = RWB_POINT_CAPACITY;
    else if (rwb_resize_points(dest, 1, int(total)) || dest->pointCapacity < total)
        status = rwb_get_status(dest) ? rwb_get_status(dest) : RWB_POINT_CAPACITY;
    if (status == 0) {
        int at = dest->pointCount;
        for (int c = 0; c < contours && c < rwb_selection_count(src); ++c) {
            int first = 0, last = -1;
            if (!src->selection[c] || rwb_get_contour_range(from, c, &first, &last, nullptr) != 0)
                continue;
            for (int i = first; i <= last && i < from->pointCount; ++i, ++at) {
                dest->types[at] = from->types[i];
                dest->x[at] = float(from->x[i] + offset);
                dest->y[at] = from->y[i];
            }
        }
        rwb_set_point_count(dest, at);
        rwb_update_header(dest, 0, 1);
        const int after = rwb_get_contour_count(dest);
        if (after > before) {
            int32_t *flags = rwb_selection(dest, RWB_SELECTION_CLEAR);
            if (flags)
                for (int c = before; c < after && c < dest->pointCapacity; ++c)
                    flags[c] = 1;
        }
        rwb_set_selection_mode(dest, RWB_SELECT_CONTOURS);
        rwb_set_bearings_from_origin(dest);
        status = rwb_get_status(dest);
    }
    rwb_delete(&clone);
    return finish(dest, status);
}

// A selected control pulls in its whole curve. In P0 c1 c2 P3 with only c1 selected, c1 flags c2
// and P0, then the loop reaches c2 and flags P3. On-curve points pass nothing on, so the spread
// ends there.
void rwb_extend_curve_selection(RwbCharacter *rec)
{
    if (!pointMode(rec) || rwb_kxytype(rec) != RWB_FORMAT_BE || rec->pointCount <= 0)
        return;
    int32_t *f = rec->selection;
    const int16_t *t = rec->types;
    for (int i = 0; i < rec->pointCount; ++i) {
        if (!f[i] || t[i] != kControl)
            continue;
        if (i + 1 < rec->pointCount && t[i + 1] != kStart)
            f[i + 1] = 1;
        if (i > 0)
            f[i - 1] = 1;
        if (i > 1 && t[i - 1] == kControl)
            f[i - 2] = 1;
    }
}

// Returns the highest selected number, or -1. If that is the closing point of a closed contour the
// start is returned instead, as both are the same place: with 8 closing a contour that begins at
// 0, the answer is 0.
int rwb_last_selected_point(const RwbCharacter *rec)
{
    if (!pointMode(rec) || rec->pointCount <= 0)
        return -1;
    int i = -1;
    for (int k = rec->pointCount - 1; k >= 0; --k)
        if (rec->selection[k]) {
            i = k;
            break;
        }
    if (i < 0)
        return -1;
    const int c = rwb_contour_of_point(rec, i);
    int first = 0, last = -1, closed = 0;
    if (c >= 0 && rwb_get_contour_range(rec, c, &first, &last, &closed) == 0 && i == last
        && last > first && closed)
        return first;
    return i;
}

int rwb_first_open_contour(const RwbCharacter *rec, int *first, int *last)
{
    *first = *last = -1;
    if (!rec || !rec->header)
        return -1;
    const int contours = rwb_get_contour_count(rec);
    for (int c = 0; c < contours; ++c) {
        int f = 0, l = -1, closed = 0;
        if (rwb_get_contour_range(rec, c, &f, &l, &closed) == 0 && l > f && l < rec->pointCount && !closed) {
            *first = f;
            *last = l;
            return c;
        }
    }
    return -1;
}

// Moves one open contour from src into dest, behind the last selected point. It is shifted so that
// its first point falls on that point, which is why the first point itself is not copied: points 2
// to 5 of src give n = 3 new points. With no open contour or no selected point it returns 0 and
// changes nothing.
int rwb_join_first_open_contour(RwbCharacter *dest, RwbCharacter *src)
{
    if (!dest || !src)
        return 0;
    int f = -1, l = -1;
    const int c = rwb_first_open_contour(src, &f, &l);
    if (c < 0)
        return 0;
    const int i = rwb_last_selected_point(dest);
    if (i < 0)
        return 0;
    const float dx = dest->x[i] - src->x[f], dy = dest->y[i] - src->y[f];
    const int n = l - f;
    if (const int s = rwb_points_splice(dest, i + 1, n))
        return s;
    rwb_selection_splice(dest, i + 1, n);
    for (int k = 0; k < n; ++k) {
        dest->types[i + 1 + k] = src->types[f + 1 + k];
        dest->x[i + 1 + k] = src->x[f + 1 + k] + dx;
        dest->y[i + 1 + k] = src->y[f + 1 + k] + dy;
    }
    rwb_update_header(dest, 0, 1);
    return rwb_delete_contour(src, c);
}

// Copies selected runs of src as paths into a temporary record and brings it to the unit and
// format of dest. The first open one is joined to the last selected point of dest and so leaves
// the temporary record; the contours that remain are appended. In a BE record the flags of src are
// widened to whole curves.
int rwb_append_selected_points(RwbCharacter *dest, RwbCharacter *src)
{
    if (!dest || !src)
        return RWB_NO_RECORD;
    if (!pointMode(src) || rwb_get_contour_count(src) == 0)
        return 0;
    RwbCharacter *tmp = rwb_new();
    if (!tmp)
        return finish(dest, RWB_NO_MEMORY);
    rwb_set_format(tmp, rwb_kxytype(src));
    rwb_set_unit(tmp, rwb_get_unit(src, 15000));
    rwb_set_lsb(tmp, rwb_get_lsb(src));
    rwb_set_origin_from(tmp, src);
    rwb_resize_points(tmp, 1, src->pointCount + 1);
    rwb_extend_curve_selection(src);
    rwb_path_continue(tmp, 0);
    const int32_t *sel = src->selection;
    const int contours = rwb_get_contour_count(src);
    for (int c = 0; c < contours; ++c) {
        int f = 0, l = -1, closed = 0;
        if (rwb_get_contour_range(src, c, &f, &l, &closed) != 0 || l < f || l >= src->pointCount)
            continue;
        int e = l + 1;
        if (closed)
            while (e > f && sel[e - 1])
                --e;
        for (int pos = f; pos < e;) {
            int s = pos;
            while (s < e && !sel[s])
                ++s;
            if (s >= e)
                break;
            int p = s;
            while (p < e && sel[p])
                ++p;
            if (s != f || e > l) {
                rwb_path_moveto(tmp, src->x[s], src->y[s]);
                if (p - s - 1 > 0)
                    rwb_path_append_points(tmp, src->x[s + 1], src->y[s + 1], src->types + s + 1,
                                           src->x + s + 1, src->y + s + 1, p - s - 1);
            } else {
                // The run wraps round the start: its tail first.
                if (e <= l) {
                    // With a closed contour 0 to 8 and points 7, 8, 0 and 1 selected, e is 7. The
                    // path runs 7, 8, 1; point 0 is left out because 8 repeats it.
                    rwb_path_moveto(tmp, src->x[e], src->y[e]);
                    if (l - e > 0)
                        rwb_path_append_points(tmp, src->x[e + 1], src->y[e + 1], src->types + e + 1,
                                               src->x + e + 1, src->y + e + 1, l - e);
                } else {
                    rwb_path_moveto(tmp, src->x[f], src->y[f]);
                }
                if (p - f - 1 > 0)
                    rwb_path_append_points(tmp, src->x[f + 1], src->y[f + 1], src->types + f + 1,
                                           src->x + f + 1, src->y + f + 1, p - f - 1);
            }
            pos = p;
        }
    }
    rwb_path_end(tmp);
    int status = rwb_get_status(tmp);
    if (status == 0) {
        rwb_set_bearings_from_origin(tmp);
        status = rwb_convert(tmp, rwb_get_unit(dest, 15000), rwb_kxytype(dest));
    }
    if (status == 0)
        status = rwb_join_first_open_contour(dest, tmp);
    if (status == 0 && rwb_get_contour_count(tmp) > 0) {
        rwb_set_selection_mode(tmp, RWB_SELECT_CONTOURS);
        rwb_selection(tmp, RWB_SELECTION_ALL);
        status = rwb_append_selected_contours(dest, tmp);
    }
    rwb_delete(&tmp);
    return finish(dest, status);
}

// A start or corner will do in any format. ZR and QQ accept every point, while BE also takes
// tangent points but no controls.
int rwb_is_start_candidate(const RwbCharacter *rec, int n)
{
    if (!rec || !rec->types || n < 0 || n >= rec->pointCount)
        return 0;
    const int16_t t = rec->types[n];
    if (t == kStart || t == kCorner)
        return 1;
    const int format = rwb_kxytype(rec);
    if (format == RWB_FORMAT_ZR || format == RWB_FORMAT_QQ)
        return 1;
    return format == RWB_FORMAT_BE && t == kTangent ? 1 : 0;
}

// Contours and points are numbered from 1 here, while flags starts at 0. Modes 1 and 2 force one
// sense, 0 turns each selected contour round, and 3 and 4 choose by nesting: in mode 3 nesting 2
// gives -1 and nesting 1 gives 1. Mode 5 acts as 4 for BE and as 3 otherwise.
int setsense(const int *format, int16_t *types, float *x, float *y, int16_t *table,
             const int *tableCapacity, const int32_t *flags, const int *mode)
{
    const int contours = rwbContourTotal(table);
    bool reversed = false;
    int result = 0;
    for (int c = 1; c <= contours; ++c) {
        if (!flags[c - 1])
            continue;
        int sense, nesting, first, last, status;
        zr4poi(table, &c, &sense, &nesting, &first, &last, &status);
        if (status)
            continue;
        const bool odd = nesting % 2 != 0;
        int want;
        switch (*mode) {
        case 0: want = -sense; break;
        case 1: want = -1; break;
        case 2: want = 1; break;
        case 3: want = odd ? 1 : -1; break;
        case 4: want = odd ? -1 : 1; break;
        case 5: want = *format == RWB_FORMAT_BE ? (odd ? -1 : 1) : (odd ? 1 : -1); break;
        default: result = 1; break;
        }
        if (result)
            break;
        if (want != sense) {
            reversecontour(&first, &last, types, x, y);
            reversed = true;
        }
    }
    // One rebuild after the loop is enough, as each reversal works inside its contour's own range
    // of points. The point count is taken from the table because it is not an argument.
    if (reversed) {
        int status = 0, n = 0, count = 0;
        contourcount(table, &count, &n);
        fkhzr_(types, x, y, &n, table, tableCapacity, &status);
    }
    return result;
}

int rwb_set_contour_sense(RwbCharacter *rec, int mode)
{
    if (!rec)
        return RWB_NO_RECORD;
    if (!contourMode(rec))
        return 0;
    const int contours = rwb_get_contour_count(rec);
    // The selection has pointCapacity entries, so more contours than that would be read past its
    // end.
    if (contours > rec->pointCapacity)
        return finish(rec, RWB_BAD_DATA);
    const int format = rwb_kxytype(rec);
    const int s = setsense(&format, rec->types, rec->x, rec->y, rec->contours, &rec->contourCapacity,
                           rec->selection, &mode);
    rwb_update_header(rec, 0, 1);
    return finish(rec, s);
}

int rwb_sort_contours_by_nesting(RwbCharacter *rec, int flag)
{
    if (!rec)
        return RWB_NO_RECORD;
    if (rwb_get_contour_count(rec) < 2)
        return 0;
    if (flag != 0)
        return finish(rec, RWB_BAD_CONVERSION);
    if (rwb_update_header(rec, 0, 1))
        return rwb_get_status(rec);
    const int contours = rwb_get_contour_count(rec);
    std::vector<int16_t> t;
    std::vector<float> px, py;
    try {
        t.reserve(size_t(rec->pointCount));
        px.reserve(size_t(rec->pointCount));
        py.reserve(size_t(rec->pointCount));
        int maxLevel = 0;
        std::vector<int> level(size_t(contours), 0);
        for (int c = 0; c < contours; ++c) {
            short sense = 0, nesting = 0, reserved = 0;
            unsigned short points = 0;
            int first = 0;
            if (rwb_contour_access(rec, c, 0, &sense, &nesting, &reserved, &points, &first))
                level[size_t(c)] = nesting > 0 ? nesting : 0;
            maxLevel = std::max(maxLevel, level[size_t(c)]);
        }
        // Contours are gathered level by level and keep their order within a level: nestings 1, 0,
        // 2, 0 give the order 1, 3, 0, 2. They go into separate vectors first, so running out of
        // memory leaves the points of the record unchanged.
        for (int j = 0; j <= maxLevel; ++j)
            for (int c = 0; c < contours; ++c) {
                int first = 0, last = -1;
                if (level[size_t(c)] != j || rwb_get_contour_range(rec, c, &first, &last, nullptr))
                    continue;
                for (int i = first; i <= last && i < rec->pointCount; ++i) {
                    t.push_back(rec->types[i]);
                    px.push_back(rec->x[i]);
                    py.push_back(rec->y[i]);
                }
            }
    } catch (const std::bad_alloc &) {
        return finish(rec, RWB_NO_MEMORY);
    }
    rwb_update_origin(rec);
    const int s = rwb_set_points(rec, int(t.size()), t.data(), px.data(), py.data());
    rwb_update_header(rec, 0, 1);
    rwb_set_bearings_from_origin(rec);
    return finish(rec, s);
}

// Returns the number the new start had before the move, or -1 for an open contour or a bad number.
// The start itself then stands at the contour's first position.
int rwb_move_start_point(RwbCharacter *rec, int n)
{
    if (!rec || !rec->header || n < 0 || n >= rec->pointCount)
        return -1;
    const int c = rwb_contour_of_point(rec, n);
    int f = 0, l = -1, closed = 0;
    if (c < 0 || rwb_get_contour_range(rec, c, &f, &l, &closed) != 0 || !closed || l >= rec->pointCount)
        return -1;
    if (n == f || n == l)
        return n;
    if (!rwb_is_start_candidate(rec, n)) {
        int i = -1, b = -1;
        for (int k = n + 1; k <= l; ++k)
            if (rwb_is_start_candidate(rec, k)) {
                i = k;
                break;
            }
        for (int k = n - 1; k >= f; --k)
            if (rwb_is_start_candidate(rec, k)) {
                b = k;
                break;
            }
        if (b < 0) {
            if (i < 0)
                return -1;
            n = i;
        } else {
            // The nearer candidate wins and a tie goes to the earlier one. For n = 5 with
            // candidates 7 and 4 the distances are 2 and 1, so 4 is taken.
            n = i >= 0 && i - n < n - b ? i : b;
        }
        if (n == l)
            n = f;
        if (n == f)
            return f;
    }
    // The old start takes its own type back from the closing point before it becomes an ordinary
    // point. The rotation leaves out l, which is rewritten afterwards: with n at 2, A B C D A
    // becomes C D A B C. The closing type must be copied before the first is set to kStart, or the
    // new start's own type would be lost.
    rec->types[f] = rec->types[l];
    std::rotate(rec->types + f, rec->types + n, rec->types + l);
    std::rotate(rec->x + f, rec->x + n, rec->x + l);
    std::rotate(rec->y + f, rec->y + n, rec->y + l);
    rec->types[l] = rec->types[f];
    rec->x[l] = rec->x[f];
    rec->y[l] = rec->y[f];
    rec->types[f] = kStart;
    rwb_update_header(rec, 0, 1);
    return n;
}
