/*
 * Keeps the selection flags of a record and answers what they cover. One array serves both modes:
 * it has a slot for every point the record has room for, and rwb_selection_count says how many of
 * them mean something in the present mode. Code here that reads flags stops at that count, while
 * filling or clearing runs over the whole capacity. The record owns the array, which is made on
 * first need.
 */
#include "rwbselect.h"

#include "rwbqueries.h"

#include "zovalloc.h"

#include <cstring>

namespace {

// The flags always have one entry per point slot, whatever they index.
bool createFlags(RwbCharacter *rec)
{
    if (rec->selection)
        return true;
    if (rwb_allocate(rec))
        return false;
    // zovmalloc takes an int, so the size is worked out in a wider type and checked first. At four
    // bytes a flag the largest capacity that passes is 536870911.
    const unsigned long long bytes = (unsigned long long)rec->pointCapacity * sizeof(int32_t);
    rec->selection = bytes <= 0x7FFFFFFFull ? static_cast<int32_t *>(zovmalloc(int(bytes))) : nullptr;
    if (!rec->selection)
        rec->status = RWB_NO_MEMORY;
    return rec->selection != nullptr;
}

void setAll(RwbCharacter *rec, int32_t value)
{
    for (int i = 0; i < rec->pointCapacity; ++i)
        rec->selection[i] = value;
}

bool anySelected(const RwbCharacter *rec)
{
    const int count = rwb_selection_count(rec);
    for (int i = 0; i < count; ++i)
        if (rec->selection[i])
            return true;
    return false;
}

void widen(float box[4], float xmin, float xmax, float ymin, float ymax, bool first)
{
    // The box starts as zeros, so the first item must replace it; a lone point at x 50 would
    // otherwise give a minimum of 0.
    if (first || xmin < box[0])
        box[0] = xmin;
    if (first || xmax > box[1])
        box[1] = xmax;
    if (first || ymin < box[2])
        box[2] = ymin;
    if (first || ymax > box[3])
        box[3] = ymax;
}

} // namespace

int32_t *rwb_selection(RwbCharacter *rec, int op)
{
    if (!rec)
        return nullptr;
    rec->status = RWB_OK;
    switch (op) {
    case RWB_SELECTION_CREATE:
        createFlags(rec);
        break;
    case RWB_SELECTION_DROP_EMPTY:
        // Flags beyond the count are ignored, so a leftover there does not keep the array.
        if (rec->selection && !anySelected(rec))
            zovfree(&rec->selection);
        break;
    case RWB_SELECTION_CLEAR:
        if (rec->selection)
            setAll(rec, 0);
        else
            createFlags(rec);
        break;
    case RWB_SELECTION_FREE:
        zovfree(&rec->selection);
        break;
    case RWB_SELECTION_ALL:
        if (createFlags(rec))
            setAll(rec, 1);
        break;
    default:
        break;
    }
    return rec->selection;
}

int rwb_set_selection(RwbCharacter *rec, const int32_t *flags, int mode)
{
    if (rwb_resize_points(rec, 0, 0))
        return rwb_get_status(rec);
    // The mode comes first because it decides how many flags are read from the caller. flags must
    // not be the record's own array, which is cleared before the copy.
    rwb_set_selection_mode(rec, mode);
    if (!flags) {
        zovfree(&rec->selection);
    } else if (createFlags(rec)) {
        setAll(rec, 0);
        std::memcpy(rec->selection, flags, size_t(rwb_selection_count(rec)) * sizeof *flags);
    }
    return rec->status;
}

void rwb_invert_selection(RwbCharacter *rec)
{
    if (!rec || !rec->selection)
        return;
    const int count = rwb_selection_count(rec);
    for (int i = 0; i < count; ++i)
        rec->selection[i] = rec->selection[i] ? 0 : 1;
}

int rwb_selection_count(const RwbCharacter *rec)
{
    if (!rec)
        return 0;
    // Never more than the flags the array holds, whatever the table says.
    int count = 0;
    if (rwb_get_selection_mode(rec) == RWB_SELECT_CONTOURS)
        count = rwb_get_contour_count(rec);
    else if (rwb_get_selection_mode(rec) == RWB_SELECT_POINTS)
        count = rec->pointCount;
    return count < rec->pointCapacity ? count : rec->pointCapacity;
}

int rwb_selection_bbox(const RwbCharacter *rec, float *xmin, float *xmax, float *ymin, float *ymax)
{
    float box[4] = {0, 0, 0, 0};
    int covered = 0;
    bool any = false;
    if (rec && rec->pointCount > 0 && rec->selection) {
        const int mode = rwb_get_selection_mode(rec);
        const int count = rwb_selection_count(rec);
        for (int i = 0; i < count; ++i) {
            if (!rec->selection[i])
                continue;
            if (mode == RWB_SELECT_POINTS) {
                widen(box, rec->x[i], rec->x[i], rec->y[i], rec->y[i], !any);
                any = true;
                ++covered;
            } else if (mode == RWB_SELECT_CONTOURS) {
                float c[4];
                // covered counts points in both modes, so a contour adds its own number of points.
                const int points = rwb_contour_bbox(rec, i, &c[0], &c[1], &c[2], &c[3]);
                widen(box, c[0], c[1], c[2], c[3], !any);
                any = true;
                covered += points;
            }
        }
    }
    float *const outputs[] = {xmin, xmax, ymin, ymax};
    // Each output may be null, and with nothing selected the others get 0.
    for (int i = 0; i < 4; ++i)
        if (outputs[i])
            *outputs[i] = box[i];
    return covered;
}
