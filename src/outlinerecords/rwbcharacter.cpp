#include "rwbcharacter.h"

#include "rwbcontours.h"
#include "rwbextra.h"
#include "rwbround.h"

#include "zovalloc.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The arrays of records of the initial capacities, kept for the next record
// of this thread: a glyph taken and dropped would otherwise have the heap
// handed back to the system and fetched again, which costs more than the
// glyph itself.
struct SpareArrays {
    float *header;
    int16_t *contours;
    int16_t *types;
    float *x;
    float *y;
    // The contour table's words from the start that may not be 0: all of
    // them, unless the record's owner vouched that only table builds wrote
    // there, which stop at the table's length.
    int dirtyWords;
};

// Unused arrays are poisoned, so that the sanitizers still see a use after
// the record let them go.
void poison(const SpareArrays &a, bool on)
{
    void *const blocks[] = {a.header, a.contours, a.types, a.x, a.y};
    const size_t sizes[] = {RWB_HEADER_SIZE * sizeof(float), RWB_INITIAL_CONTOUR_WORDS * sizeof(int16_t),
                            RWB_INITIAL_POINTS * sizeof(int16_t), RWB_INITIAL_POINTS * sizeof(float),
                            RWB_INITIAL_POINTS * sizeof(float)};
    for (int i = 0; i < 5; ++i) {
        if (on)
            ASAN_POISON_MEMORY_REGION(blocks[i], sizes[i]);
        else
            ASAN_UNPOISON_MEMORY_REGION(blocks[i], sizes[i]);
    }
}

void freeArrays(const SpareArrays &a)
{
    poison(a, false);
    std::free(a.header);
    std::free(a.contours);
    std::free(a.types);
    std::free(a.x);
    std::free(a.y);
}

SpareArrays arraysOf(const RwbCharacter *rec, int dirtyWords = RWB_INITIAL_CONTOUR_WORDS)
{
    return {rec->header, rec->contours, rec->types, rec->x, rec->y, dirtyWords};
}

bool hasInitialArrays(const RwbCharacter *rec)
{
    return rec->header && rec->contours && rec->types && rec->x && rec->y && rec->pointCapacity == RWB_INITIAL_POINTS
        && rec->contourCapacity == RWB_INITIAL_CONTOUR_WORDS;
}

struct SparePool {
    enum { kSize = 4 };
    SpareArrays sets[kSize];
    int count = 0;
    // Records let go, for the next ones: a glyph's outline takes one and
    // drops it again.
    RwbCharacter *records[kSize];
    int recordCount = 0;
    // Built records with their arrays still on, for rwb_new_allocated:
    // apart, the record and its arrays would each be cleared and set again.
    struct Built {
        RwbCharacter *rec;
        int dirtyWords;
    };
    Built built[kSize];
    int builtCount = 0;
    // Gone with its thread: a record deleted after that is freed.
    bool closed = false;
    SparePool() = default;
    SparePool(const SparePool &) = delete;
    SparePool &operator=(const SparePool &) = delete;
    ~SparePool()
    {
        closed = true;
        while (builtCount > 0) {
            RwbCharacter *rec = built[--builtCount].rec;
            ASAN_UNPOISON_MEMORY_REGION(rec, sizeof *rec);
            freeArrays(arraysOf(rec));
            std::free(rec);
        }
        while (recordCount > 0) {
            RwbCharacter *rec = records[--recordCount];
            ASAN_UNPOISON_MEMORY_REGION(rec, sizeof *rec);
            std::free(rec);
        }
        while (count > 0)
            freeArrays(sets[--count]);
    }
};

SparePool &sparePool()
{
    static thread_local SparePool pool;
    return pool;
}

// Takes the record's arrays when they have the initial capacities and
// there is room; false leaves them with the record. dirtyWords: the contour
// table's words that may have been written.
bool keepArrays(RwbCharacter *rec, int dirtyWords = RWB_INITIAL_CONTOUR_WORDS)
{
    SparePool &pool = sparePool();
    if (pool.count >= SparePool::kSize || !hasInitialArrays(rec))
        return false;
    SpareArrays &a = pool.sets[pool.count++];
    a = arraysOf(rec, std::clamp(dirtyWords, 2, int(RWB_INITIAL_CONTOUR_WORDS)));
    poison(a, true);
    rec->header = nullptr;
    rec->contours = nullptr;
    rec->types = nullptr;
    rec->x = rec->y = nullptr;
    return true;
}

// Arrays a of the initial capacities on rec as rwb_allocate leaves fresh
// ones: the header and the contour table zeroed (as far as it can hold
// anything), the point arrays left unset.
void clearArrays(RwbCharacter *rec, const SpareArrays &a)
{
    std::memset(a.header, 0, RWB_HEADER_SIZE * sizeof(float));
    std::memset(a.contours, 0, size_t(a.dirtyWords) * sizeof(int16_t));
    rec->header = a.header;
    rec->contours = a.contours;
    rec->types = a.types;
    rec->x = a.x;
    rec->y = a.y;
    rec->contourCapacity = RWB_INITIAL_CONTOUR_WORDS;
    rec->pointCapacity = RWB_INITIAL_POINTS;
    pointBitmapViews(rec);
    rec->pointCount = 0;
}

// Kept arrays for a record, cleared as fresh ones would be: the header and
// the contour table zeroed (as far as it can hold anything), the point
// arrays left unset.
bool takeArrays(RwbCharacter *rec)
{
    SparePool &pool = sparePool();
    if (pool.count == 0 || zovAllocFailArmed())
        return false;
    SpareArrays &a = pool.sets[--pool.count];
    poison(a, false);
    clearArrays(rec, a);
    return true;
}

bool isBitmap(const RwbCharacter *rec)
{
    return rec && (rec->flags & RWB_FORMAT_MASK) == RWB_FORMAT_BITMAP;
}

float headerAt(const RwbCharacter *rec, int i)
{
    return rec && rec->header ? rec->header[i] : 0.0f;
}

// A new array of count elements holding the first keep of old; null when
// it cannot be had.
template <class T> T *resizedCopy(const T *old, int keep, int count)
{
    T *fresh = ttCallocArray<T>((unsigned long long)count);
    if (fresh && old && keep > 0)
        std::memcpy(fresh, old, size_t(keep) * sizeof(T));
    return fresh;
}

} // namespace

// The bitmap views always alias the point storage.
void pointBitmapViews(RwbCharacter *rec)
{
    rec->bitmapRuns = reinterpret_cast<uint16_t *>(rec->x);
    rec->bitmapRunCapacity = 2 * rec->pointCapacity;
    rec->bitmapTable = reinterpret_cast<int32_t *>(rec->y);
    rec->bitmapTableCapacity = rec->pointCapacity;
}

RwbCharacter *rwb_new()
{
    SparePool &pool = sparePool();
    RwbCharacter *rec = nullptr;
    if (pool.recordCount > 0 && !zovAllocFailArmed()) {
        rec = pool.records[--pool.recordCount];
        ASAN_UNPOISON_MEMORY_REGION(rec, sizeof *rec);
    } else {
        // Not calloc: it passes the thread's cache of small blocks by, and
        // every field is set below.
        rec = static_cast<RwbCharacter *>(zovrealloc(nullptr, sizeof(RwbCharacter)));
    }
    if (rec)
        rwb_init(rec);
    return rec;
}

void rwb_delete(RwbCharacter **rec)
{
    if (!rec || !*rec)
        return;
    rwb_free_arrays(*rec);
    zovfree(rec);
}

void rwb_delete_built(RwbCharacter **rec)
{
    if (!rec || !*rec)
        return;
    SparePool &pool = sparePool();
    if (pool.builtCount < SparePool::kSize && !pool.closed && hasInitialArrays(*rec) && !(*rec)->selection
        && !(*rec)->extra) {
        const int dirtyWords = std::clamp(rwbJoinWords((*rec)->contours), 2, int(RWB_INITIAL_CONTOUR_WORDS));
        poison(arraysOf(*rec), true);
        ASAN_POISON_MEMORY_REGION(*rec, sizeof **rec);
        pool.built[pool.builtCount++] = {*rec, dirtyWords};
        *rec = nullptr;
        return;
    }
    if ((*rec)->contours)
        keepArrays(*rec, rwbJoinWords((*rec)->contours));
    rwb_free_arrays(*rec);
    // The record itself serves the next one too.
    if (pool.recordCount < SparePool::kSize && !pool.closed) {
        ASAN_POISON_MEMORY_REGION(*rec, sizeof **rec);
        pool.records[pool.recordCount++] = *rec;
        *rec = nullptr;
        return;
    }
    zovfree(rec);
}

RwbCharacter *rwb_new_allocated()
{
    SparePool &pool = sparePool();
    if (pool.builtCount > 0 && !zovAllocFailArmed()) {
        const SparePool::Built b = pool.built[--pool.builtCount];
        RwbCharacter *rec = b.rec;
        ASAN_UNPOISON_MEMORY_REGION(rec, sizeof *rec);
        const SpareArrays a = arraysOf(rec, b.dirtyWords);
        poison(a, false);
        rwb_init(rec);
        clearArrays(rec, a);
        return rec;
    }
    RwbCharacter *rec = rwb_new();
    // A failure shows in the record's status, as the next call of
    // rwb_allocate would report it.
    rwb_allocate(rec);
    return rec;
}

void rwb_init(RwbCharacter *rec)
{
    if (!rec)
        return;
    *rec = RwbCharacter{};
    rec->number = -1;
}

void rwb_free_arrays(RwbCharacter *rec)
{
    if (!rec)
        return;
    keepArrays(rec);
    zovfree(&rec->header);
    zovfree(&rec->contours);
    zovfree(&rec->types);
    zovfree(&rec->x);
    zovfree(&rec->y);
    zovfree(&rec->selection);
    extra_free(&rec->extra);
    rwb_init(rec);
}

int rwb_allocate(RwbCharacter *rec)
{
    if (!rec)
        return RWB_NO_RECORD;
    rec->status = RWB_OK;
    if (rec->header)
        return RWB_OK;
    if (takeArrays(rec))
        return RWB_OK;
    rec->header = ttCallocArray<float>(RWB_HEADER_SIZE);
    rec->contours = ttCallocArray<int16_t>(RWB_INITIAL_CONTOUR_WORDS);
    // Point arrays are left unset: clearing 300 KB for every glyph taken
    // would cost more than reading the glyph.
    rec->types = static_cast<int16_t *>(zovrealloc(nullptr, RWB_INITIAL_POINTS * sizeof(int16_t)));
    rec->x = static_cast<float *>(zovrealloc(nullptr, RWB_INITIAL_POINTS * sizeof(float)));
    rec->y = static_cast<float *>(zovrealloc(nullptr, RWB_INITIAL_POINTS * sizeof(float)));
    if (!rec->header || !rec->contours || !rec->types || !rec->x || !rec->y) {
        rwb_free_arrays(rec);
        rec->status = RWB_NO_MEMORY;
        return rec->status;
    }
    rec->contourCapacity = RWB_INITIAL_CONTOUR_WORDS;
    rec->pointCapacity = RWB_INITIAL_POINTS;
    pointBitmapViews(rec);
    rec->pointCount = 0;
    return RWB_OK;
}

int rwb_resize_points(RwbCharacter *rec, int mode, int n)
{
    if (rwb_allocate(rec))
        return rwb_get_status(rec);
    if (n < 1)
        n = 1;
    // Shrinking stops at the slots in use: the point count stays, and every
    // reader trusts it to lie within the arrays.
    const int used = rwb_used_slots(rec);
    if (n < used && n < rec->pointCapacity)
        n = used < rec->pointCapacity ? used : rec->pointCapacity;
    const int capacity = rec->pointCapacity;
    int status = RWB_OK;
    if ((capacity < n && (mode & 1)) || (n < capacity && (mode & 2))) {
        // All new arrays are made before any old one goes, so that a failure
        // leaves the record as it was.
        const int keep = capacity < n ? capacity : n;
        int16_t *types = resizedCopy(rec->types, keep, n);
        float *x = resizedCopy(rec->x, keep, n);
        float *y = resizedCopy(rec->y, keep, n);
        int32_t *selection = rec->selection ? resizedCopy(rec->selection, keep, n) : nullptr;
        if (!types || !x || !y || (rec->selection && !selection)) {
            std::free(types);
            std::free(x);
            std::free(y);
            std::free(selection);
            status = RWB_NO_MEMORY;
        } else {
            std::free(rec->types);
            std::free(rec->x);
            std::free(rec->y);
            std::free(rec->selection);
            rec->types = types;
            rec->x = x;
            rec->y = y;
            rec->selection = selection;
            rec->pointCapacity = n;
            pointBitmapViews(rec);
        }
    } else if (capacity < n) {
        status = RWB_POINT_CAPACITY;
    }
    rec->status = status;
    return status;
}

int rwb_resize_contours(RwbCharacter *rec, int mode, int n)
{
    if (rwb_allocate(rec))
        return rwb_get_status(rec);
    // Counted in 64 bits: a huge n must not wrap into a small table.
    const long long wanted = 6LL * n + 2;
    const int capacity = rec->contourCapacity;
    int status = RWB_OK;
    if ((capacity < wanted && (mode & 1)) || (wanted < capacity && (mode & 2))) {
        const int needed = wanted < 2 ? 2 : int(wanted);
        if (wanted > 0x7FFFFFFFLL / int(sizeof(int16_t))) {
            status = RWB_NO_MEMORY;
        } else if (int16_t *table = resizedCopy(rec->contours, capacity < needed ? capacity : needed, needed)) {
            std::free(rec->contours);
            rec->contours = table;
            rec->contourCapacity = needed;
        } else {
            status = RWB_NO_MEMORY;
        }
    } else if (capacity < wanted) {
        status = RWB_CONTOUR_CAPACITY;
    }
    rec->status = status;
    return status;
}

int rwb_used_slots(const RwbCharacter *rec)
{
    if (!rec)
        return 0;
    if (!isBitmap(rec) || !rec->bitmapTable || rec->bitmapTableCapacity < 2)
        return rec->pointCount;
    // The table words may come from a file: the answer never leaves the
    // storage, so that copies stay inside it.
    const long long runs = rec->bitmapTable[0] / 2 + 1LL;
    const long long rows = rec->bitmapTable[1] + 3LL;
    const long long used = runs > rows ? runs : rows;
    return int(used < 0 ? 0 : used > rec->pointCapacity ? rec->pointCapacity : used);
}

int rwb_get_status(const RwbCharacter *rec)
{
    return rec ? rec->status : RWB_NO_RECORD;
}

int rwb_set_user_status(RwbCharacter *rec, int n)
{
    if (!rec)
        return RWB_NO_RECORD;
    rec->status = RWB_USER_STATUS + n;
    return rec->status;
}

int rwb_get_user_status(const RwbCharacter *rec)
{
    return rec && rec->status >= RWB_USER_STATUS ? rec->status - RWB_USER_STATUS : 0;
}

int rwb_is_not_found(const RwbCharacter *rec)
{
    return rec && rec->status == RWB_NOT_FOUND ? 1 : 0;
}

int rwb_get_flags(const RwbCharacter *rec)
{
    return rec ? int(rec->flags) : 0;
}

int rwb_set_flags(RwbCharacter *rec, int value)
{
    if (!rec)
        return RWB_NO_RECORD;
    rec->flags = uint32_t(value);
    rec->status = RWB_OK;
    return RWB_OK;
}

void rwb_change_flags(RwbCharacter *rec, int bits, int on)
{
    if (!rec)
        return;
    if (on)
        rec->flags |= uint32_t(bits);
    else
        rec->flags &= ~uint32_t(bits);
}

int rwb_kxytype(const RwbCharacter *rec)
{
    return rec ? int(rec->flags & RWB_FORMAT_MASK) : 0;
}

void rwb_set_format(RwbCharacter *rec, int f)
{
    if (rec)
        rec->flags = (rec->flags & ~uint32_t(RWB_FORMAT_MASK)) | uint32_t(f & RWB_FORMAT_MASK);
}

int rwb_get_selection_mode(const RwbCharacter *rec)
{
    return rec ? int(rec->flags & RWB_SELECTION_MODE_MASK) : 0;
}

void rwb_set_selection_mode(RwbCharacter *rec, int m)
{
    if (rec)
        rec->flags = (rec->flags & ~uint32_t(RWB_SELECTION_MODE_MASK)) | uint32_t(m & RWB_SELECTION_MODE_MASK);
}

int rwb_get_mark(const RwbCharacter *rec)
{
    return rec ? int(rec->flags & RWB_MARK) : 0;
}

void rwb_set_mark(RwbCharacter *rec, int on)
{
    rwb_change_flags(rec, RWB_MARK, on);
}

float *rwb_get_header(RwbCharacter *rec)
{
    return rwb_allocate(rec) ? nullptr : rec->header;
}

int16_t *rwb_get_contours(RwbCharacter *rec)
{
    return rwb_allocate(rec) ? nullptr : rec->contours;
}

int32_t *rwb_get_contour_capacity(RwbCharacter *rec)
{
    return rwb_allocate(rec) ? nullptr : &rec->contourCapacity;
}

int16_t *rwb_get_types(RwbCharacter *rec)
{
    return rwb_allocate(rec) ? nullptr : rec->types;
}

float *rwb_get_x(RwbCharacter *rec)
{
    return rwb_allocate(rec) ? nullptr : rec->x;
}

float *rwb_get_y(RwbCharacter *rec)
{
    return rwb_allocate(rec) ? nullptr : rec->y;
}

int rwb_get_point_capacity(RwbCharacter *rec)
{
    return rwb_allocate(rec) ? 0 : rec->pointCapacity;
}

int rwb_get_point_count(const RwbCharacter *rec)
{
    return rec ? rec->pointCount : 0;
}

void *rwb_get_extra(const RwbCharacter *rec)
{
    return rec ? rec->extra : nullptr;
}

int rwb_get_unit(const RwbCharacter *rec, int dflt)
{
    return rec && rec->unit > 0 ? rec->unit : dflt;
}

int rwb_get_number(const RwbCharacter *rec)
{
    return rec ? rec->number : -1;
}

double rwb_get_width(const RwbCharacter *rec)
{
    return rec ? rec->width : 0.0;
}

double rwb_get_lsb(const RwbCharacter *rec)
{
    return rec ? rec->lsb : 0.0;
}

double rwb_get_height(const RwbCharacter *rec)
{
    return rec ? rec->height : 0.0;
}

double rwb_get_tsb(const RwbCharacter *rec)
{
    return rec ? rec->tsb : 0.0;
}

float rwb_get_xsize(const RwbCharacter *rec)
{
    return headerAt(rec, RWB_H_XSIZE);
}

float rwb_get_rsb(const RwbCharacter *rec)
{
    return headerAt(rec, RWB_H_RSB);
}

float rwb_get_xmin(const RwbCharacter *rec)
{
    return headerAt(rec, RWB_H_XMIN);
}

float rwb_get_xmax(const RwbCharacter *rec)
{
    return headerAt(rec, RWB_H_XMAX);
}

float rwb_get_ymin(const RwbCharacter *rec)
{
    return headerAt(rec, RWB_H_YMIN);
}

float rwb_get_ymax(const RwbCharacter *rec)
{
    return headerAt(rec, RWB_H_YMAX);
}

float rwb_get_ysize(const RwbCharacter *rec)
{
    return headerAt(rec, RWB_H_YMAX) - headerAt(rec, RWB_H_YMIN);
}

float rwb_get_bsb(const RwbCharacter *rec)
{
    return float(rwb_get_height(rec) - rwb_get_tsb(rec)) - rwb_get_ysize(rec);
}

void rwb_get_bbox(const RwbCharacter *rec, double *xmin, double *xmax, double *ymin, double *ymax)
{
    if (xmin)
        *xmin = headerAt(rec, RWB_H_XMIN);
    if (xmax)
        *xmax = headerAt(rec, RWB_H_XMAX);
    if (ymin)
        *ymin = headerAt(rec, RWB_H_YMIN);
    if (ymax)
        *ymax = headerAt(rec, RWB_H_YMAX);
}

int rwb_get_header_value4(const RwbCharacter *rec)
{
    return rwbRoundInt(headerAt(rec, 4));
}

int rwb_get_header_value6(const RwbCharacter *rec)
{
    return rwbRoundInt(headerAt(rec, 6));
}

int rwb_get_header_value16(const RwbCharacter *rec)
{
    return rwbRoundInt(headerAt(rec, RWB_H_SCALE));
}

uint16_t *rwb_get_bitmap_runs(const RwbCharacter *rec)
{
    return isBitmap(rec) ? rec->bitmapRuns : nullptr;
}

int rwb_get_bitmap_run_count(const RwbCharacter *rec)
{
    return isBitmap(rec) && rec->bitmapTable ? rec->bitmapTable[0] : 0;
}

int rwb_get_bitmap_rows(const RwbCharacter *rec)
{
    return isBitmap(rec) && rec->bitmapTable ? rec->bitmapTable[1] : 0;
}

int32_t *rwb_get_bitmap_row_index(const RwbCharacter *rec)
{
    return isBitmap(rec) && rec->bitmapTable ? rec->bitmapTable + 2 : nullptr;
}

int rwb_get_bitmap_capacity(RwbCharacter *rec)
{
    if (rwb_allocate(rec) || !isBitmap(rec))
        return 0;
    return rec->bitmapRunCapacity;
}

int rwb_get_bitmap_size(RwbCharacter *rec)
{
    if (rwb_allocate(rec) || !isBitmap(rec) || rec->bitmapTableCapacity < 2)
        return 0;
    return rec->bitmapTableCapacity - 2;
}

int rwb_set_unit(RwbCharacter *rec, int unit)
{
    if (!rec)
        return RWB_NO_RECORD;
    rec->unit = unit;
    rec->status = RWB_OK;
    return RWB_OK;
}

int rwb_set_number(RwbCharacter *rec, int n)
{
    const int status = rwb_resize_points(rec, 0, 0);
    if (status)
        return status;
    rec->number = n;
    rec->header[RWB_H_NUMBER] = float(n);
    return status;
}

int rwb_set_height(RwbCharacter *rec, double h)
{
    if (!rec)
        return RWB_NO_RECORD;
    rec->height = h;
    rec->status = RWB_OK;
    return RWB_OK;
}

int rwb_set_tsb(RwbCharacter *rec, double t)
{
    if (!rec)
        return RWB_NO_RECORD;
    rec->tsb = t;
    rec->status = RWB_OK;
    return RWB_OK;
}

int rwb_set_extra(RwbCharacter *rec, const void *block)
{
    if (!rec)
        return RWB_NO_RECORD;
    if (extra_copy(&rec->extra, block))
        rec->status = RWB_NO_MEMORY;
    return rec->status;
}

const char *rwb_default_name(const RwbCharacter *rec)
{
    static char name[32];
    if (rec && rec->number >= 0)
        std::snprintf(name, sizeof name, "ZOV%ld", long(rec->number));
    else
        std::snprintf(name, sizeof name, "ZOVNONAME");
    return name;
}
