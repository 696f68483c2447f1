// Copying and comparing whole records.
#include "rwbcharacter.h"

#include "rwbextra.h"
#include "rwbheader.h"
#include "rwbqueries.h"
#include "rwbselect.h"

#include "zovalloc.h"

#include <cstring>

namespace {

// The count is in elements of size bytes each. With nothing to compare, the pointers are not
// looked at, so a null array equals a non-null one. Otherwise two nulls are equal and a single
// null differs. Floats are compared as bytes, so 0.0 and -0.0 differ.
bool bytesDiffer(const void *a, const void *b, long long count, size_t size)
{
    if (count <= 0)
        return false;
    if (!a || !b)
        return a != b;
    return std::memcmp(a, b, size_t(count) * size) != 0;
}

// The selection flags follow the source: a fresh zeroed array holding the
// flags in use, or none.
// dst's arrays already hold src's points.
int copySelection(RwbCharacter *dst, const RwbCharacter *src)
{
    rwb_set_selection_mode(dst, rwb_get_selection_mode(src));
    // Neither has flags: nothing to drop or make, as most copies go.
    if (!src->selection && !dst->selection) {
        dst->status = RWB_OK;
        return RWB_OK;
    }
    if (!src->selection)
        return rwb_set_selection(dst, nullptr, rwb_get_selection_mode(src));
    // The old array goes first, so that no flag of dst survives beyond the ones copied below.
    zovfree(&dst->selection);
    if (!rwb_selection(dst, RWB_SELECTION_CREATE))
        return rwb_get_status(dst);
    int count = rwb_selection_count(src);
    // The count comes from src, so it is held to dst's own point capacity before it sizes the
    // memcpy.
    if (count > dst->pointCapacity)
        count = dst->pointCapacity;
    if (count > 0)
        std::memcpy(dst->selection, src->selection, size_t(count) * sizeof(int32_t));
    return RWB_OK;
}

} // namespace

namespace {

// rwb_copy, or with outline false all of it but the points, their types and
// the contour table, for which dst gets room.
int copyRecord(RwbCharacter *dst, const RwbCharacter *src, bool outline)
{
    if (!dst)
        return RWB_NO_RECORD;
    // A self copy must stop here, since memcpy does not allow overlapping arrays.
    if (dst == src) {
        dst->status = RWB_OK;
        return RWB_OK;
    }
    // A null source empties dst instead of failing.
    if (!src)
        return rwb_clear(dst);
    const int n = rwb_used_slots(src);
    // Room is made before any field is copied, because the memcpy calls below write n points
    // without checking dst's size again.
    if (rwb_resize_points(dst, 1, n))
        return rwb_get_status(dst);
    const int contours = rwb_get_contour_count(src);
    if (rwb_resize_contours(dst, 1, contours))
        return rwb_get_status(dst);
    if (dst->header && src->header)
        std::memcpy(dst->header, src->header, RWB_HEADER_SIZE * sizeof(float));
    // The table takes 6 entries per contour plus 2, so 3 contours copy 20 values. A source table
    // shorter than that is not read.
    if (outline && dst->contours && src->contours && src->contourCapacity >= 6 * contours + 2)
        std::memcpy(dst->contours, src->contours, size_t(6 * contours + 2) * sizeof(int16_t));
    if (outline && n > 0 && src->types && src->x && src->y) {
        std::memcpy(dst->types, src->types, size_t(n) * sizeof(int16_t));
        std::memcpy(dst->x, src->x, size_t(n) * sizeof(float));
        std::memcpy(dst->y, src->y, size_t(n) * sizeof(float));
    }
    dst->unit = src->unit;
    dst->number = src->number;
    // Set even when outline is false, so the count then describes points that the caller still has
    // to write.
    dst->pointCount = src->pointCount;
    dst->width = src->width;
    dst->lsb = src->lsb;
    dst->height = src->height;
    dst->tsb = src->tsb;
    dst->pathStart = src->pathStart;
    dst->flags = src->flags;
    // On failure here dst already has the copied fields, but not yet src's selection.
    if (rwb_set_extra(dst, src->extra))
        return rwb_get_status(dst);
    dst->status = copySelection(dst, src);
    return dst->status;
}

} // namespace

int rwb_copy(RwbCharacter *dst, const RwbCharacter *src)
{
    return copyRecord(dst, src, true);
}

int rwb_copy_all_but_points(RwbCharacter *dst, const RwbCharacter *src)
{
    return copyRecord(dst, src, false);
}

RwbCharacter *rwb_clone(const RwbCharacter *src)
{
    // The result is null only when no record could be made. If the copy fails, the record is still
    // returned, so check its status.
    RwbCharacter *copy = rwb_new();
    if (copy)
        rwb_copy(copy, src);
    return copy;
}

// Returns 0 for a match. Two null records count as different, because the null test comes before
// the identity test.
int rwb_compare(const RwbCharacter *a, const RwbCharacter *b, int with_number)
{
    if (!a || !b)
        return 1;
    if (a == b)
        return 0;
    if (a->unit != rwb_get_unit(b, a->unit))
        return 1;
    if (a->width != b->width || a->lsb != b->lsb || a->height != b->height || a->tsb != b->tsb)
        return 1;
    if (a->pointCount != b->pointCount)
        return 1;
    if (with_number && a->number != b->number)
        return 1;
    if (rwb_kxytype(a) != rwb_kxytype(b) || rwb_get_mark(a) != rwb_get_mark(b))
        return 1;
    // Bitmaps are settled entirely inside this branch; the points and extra data are compared for
    // the other formats only.
    if (rwb_kxytype(a) == RWB_FORMAT_BITMAP) {
        const int32_t *ta = a->bitmapTable;
        const int32_t *tb = b->bitmapTable;
        if (!ta || !tb)
            return ta != tb ? 1 : 0;
        if (a->bitmapTableCapacity < 2 || b->bitmapTableCapacity < 2)
            return a->bitmapTableCapacity != b->bitmapTableCapacity ? 1 : 0;
        // Once the two leading counts match, a's counts can stand for both records below.
        if (bytesDiffer(ta, tb, 2, sizeof(int32_t)))
            return 1;
        // Counts from the table are held to both records' storage.
        const auto within = [](long long wanted, long long held) { return wanted < held ? wanted : held; };
        // With ta[1] at 40 and table capacities of 34 and 50, 40 is cut to 32 and stays 32 against
        // 48, so 32 entries are compared.
        const long long rows = within(within(ta[1], a->bitmapTableCapacity - 2), b->bitmapTableCapacity - 2);
        const long long runs = within(within(ta[0], a->bitmapRunCapacity), b->bitmapRunCapacity);
        return bytesDiffer(ta + 2, tb + 2, rows, sizeof(int32_t))
                || bytesDiffer(a->bitmapRuns, b->bitmapRuns, runs, sizeof(uint16_t))
            ? 1
            : 0;
    }
    const int n = a->pointCount;
    if (bytesDiffer(a->types, b->types, n, sizeof(int16_t)) || bytesDiffer(a->x, b->x, n, sizeof(float))
        || bytesDiffer(a->y, b->y, n, sizeof(float)))
        return 1;
    return extra_compare(a->extra, b->extra);
}
