/*
 * Makes and recycles the working lists of a stem run and converts outline records and hinting
 * settings to and from the engine's tables. List blocks, edge records and link blocks are borrowed
 * from per-thread stores and go back there on release. A creation function that fails leaves its
 * list in a state the matching release function accepts. Settings are turned into parameters
 * first, because the zone list rounds heights to the grid step found there, and the horizontal
 * edge list is sized with the resulting zone count. A record is read in the order header,
 * coordinates, contours, types.
 */
#include "stemworklists.h"

#include "rwbcharacter.h"
#include "zovalloc.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Sizes reach stemalloc as int, so the count is checked by division first: for eight-byte doubles
// the largest count accepted is 268435455, and a larger or negative one gives null instead of a
// wrapped size.
template <class T> T *obtain(int count)
{
    if (count < 0 || (count > 0 && size_t(count) > size_t(0x7FFFFFFF) / sizeof(T)))
        return nullptr;
    return static_cast<T *>(stemalloc(int(size_t(count) * sizeof(T))));
}

// edgelist_new depends on this clearing: records it has not reached yet must hold null link
// pointers.
template <class T> T *obtainZeroed(int count)
{
    T *p = obtain<T>(count);
    if (p)
        std::memset(static_cast<void *>(p), 0, size_t(count) * sizeof(T));
    return p;
}

// Takes the pointer by reference and nulls it, so releasing the same list twice frees nothing the
// second time.
template <class T> void release(T *&p)
{
    std::free(p);
    p = nullptr;
}

// The blocks of fifty entries that every width and range list starts with,
// kept for the thread: an engine run makes fourteen such lists and gives
// them all back, and the allocator's zeroed blocks cost more than the run
// spends on them. Blocks grown since stay blocks of at least fifty entries.
struct SpareBlocks {
    // Once 64 blocks are stored, further ones go back to the allocator, which bounds what a thread
    // holds.
    static const int kKept = 64;
    void *blocks[kKept];
    int count = 0;
    // Runs at the end of the thread and frees the stored blocks; a block on loan is not in the
    // array and stays with its list.
    ~SpareBlocks()
    {
        while (count > 0)
            std::free(blocks[--count]);
    }
};
// Doubles and ints need separate stores because a stored block carries no size: fifty ints would
// not hold fifty doubles.
thread_local SpareBlocks spareDoubles, spareInts;

// Stored blocks are reused on the strength of this number alone: releaseStart turns away smaller
// ones, and obtainStart clears exactly this many entries.
const int kListStart = 50;

// The general template has no body, so a list with another entry type does not link until it is
// given a store of its own.
template <class T> SpareBlocks &spareFor();
template <> SpareBlocks &spareFor<double>() { return spareDoubles; }
template <> SpareBlocks &spareFor<int>() { return spareInts; }

// While the failure hook counts, every block comes from the allocator.
template <class T> T *obtainStart()
{
    SpareBlocks &spare = spareFor<T>();
    if (spare.count > 0 && !zovAllocFailArmed()) {
        T *p = static_cast<T *>(spare.blocks[--spare.count]);
        // A stored block still holds the values of its last list, so it is cleared before it is
        // lent again.
        std::memset(static_cast<void *>(p), 0, size_t(kListStart) * sizeof(T));
        return p;
    }
    return obtain<T>(kListStart);
}

// capacity is the room the list claims for every block it holds.
template <class T> void releaseStart(T *&p, int capacity)
{
    // A list whose creation failed halfway still has capacity 0, so its blocks are freed here
    // rather than stored.
    SpareBlocks &spare = spareFor<T>();
    if (p && capacity >= kListStart && spare.count < SpareBlocks::kKept) {
        spare.blocks[spare.count++] = p;
        p = nullptr;
        return;
    }
    release(p);
}

// The edge records and link blocks of the edge lists, kept for the thread:
// an engine run makes four lists, each edge with a block of five links, and
// gives them all back, and the allocator's calls cost more than the run
// spends on them. Like the list blocks above, they are lent only while the
// failure hook is not counting.
struct SpareEdges {
    static const int kArrays = 8, kLinks = 4096;
    StemEdge *arrays[kArrays];
    // The number of records arrays[k] can be relied on to hold; it has to move together with the
    // pointer.
    int room[kArrays];
    int arrayCount = 0;
    int *links[kLinks];
    int linkCount = 0;
    ~SpareEdges()
    {
        while (arrayCount > 0)
            std::free(arrays[--arrayCount]);
        while (linkCount > 0)
            std::free(links[--linkCount]);
    }
};
thread_local SpareEdges spareEdges;

// Takes the first stored block with room for n records, not the best fitting one, and goes to the
// allocator when none is large enough.
StemEdge *takeEdges(int n)
{
    SpareEdges &spare = spareEdges;
    if (!zovAllocFailArmed())
        for (int k = 0; k < spare.arrayCount; ++k) {
            if (spare.room[k] < n)
                continue;
            StemEdge *p = spare.arrays[k];
            // The last stored block fills the gap, so the entries below arrayCount stay
            // contiguous; if k was the last, it is copied onto itself.
            --spare.arrayCount;
            spare.arrays[k] = spare.arrays[spare.arrayCount];
            spare.room[k] = spare.room[spare.arrayCount];
            // Clearing n records is enough, since edgelist_new records n as the capacity even when
            // the block is larger. A block of 40 lent for 25 is then known as one of 25.
            std::memset(static_cast<void *>(p), 0, size_t(n) * sizeof(StemEdge));
            return p;
        }
    return obtainZeroed<StemEdge>(n);
}

// room is the number of records the block holds (the list's capacity).
void giveEdges(StemEdge *&p, int room)
{
    SpareEdges &spare = spareEdges;
    if (p && room > 0) {
        int slot = spare.arrayCount;
        if (slot == SpareEdges::kArrays) {
            // Full: the smallest kept block makes way for a larger one.
            slot = 0;
            for (int k = 1; k < SpareEdges::kArrays; ++k)
                if (spare.room[k] < spare.room[slot])
                    slot = k;
            // With eight blocks stored and the smallest holding 10 records, a block of 25 replaces
            // it; a block of 10 or fewer replaces nothing and is freed below.
            if (spare.room[slot] >= room)
                slot = -1;
            else
                std::free(spare.arrays[slot]);
        } else {
            ++spare.arrayCount;
        }
        if (slot >= 0) {
            spare.arrays[slot] = p;
            spare.room[slot] = room;
            // The store owns the block from here on, so the list's pointer is nulled just as
            // release would do.
            p = nullptr;
            return;
        }
    }
    release(p);
}

int *takeLinks()
{
    SpareEdges &spare = spareEdges;
    if (spare.linkCount > 0 && !zovAllocFailArmed()) {
        int *p = spare.links[--spare.linkCount];
        // A stored block may have grown past five links, but edgelist_new grants a capacity of
        // five, so five are cleared.
        std::memset(p, 0, 5 * sizeof(int));
        return p;
    }
    return obtainZeroed<int>(5);
}

// capacity is the edge's link capacity: the block holds at least that many.
void giveLinks(int *&p, int capacity)
{
    SpareEdges &spare = spareEdges;
    if (p && capacity >= 5 && spare.linkCount < SpareEdges::kLinks) {
        spare.links[spare.linkCount++] = p;
        p = nullptr;
        return;
    }
    release(p);
}

// Rounds to the nearest multiple of step, halves away from zero: with step 10, 25 gives 30 and -25
// gives -30. The step must not be 0.
double onGrid(double height, double step)
{
    const double q = height / step;
    return (q >= 0 ? std::floor(q + 0.5) : std::ceil(q - 0.5)) * step;
}

} // namespace

void *stemalloc(int size)
{
    if (size < 0)
        return nullptr;
    // The allocator's failure hook reaches these blocks too.
    return ttCalloc(size);
}

// Bytes are copied in ascending order, so where the blocks overlap the result is right only if the
// target starts below the source.
void *stemcopy(const void *source, void *target, int n)
{
    const unsigned char *s = static_cast<const unsigned char *>(source);
    unsigned char *t = static_cast<unsigned char *>(target);
    for (int i = 0; i < n; ++i)
        t[i] = s[i];
    return target;
}

// A count of 0 or less means equal; cast to size_t, a negative count would become a huge length.
int stemcompare(const void *a, const void *b, int n)
{
    return n <= 0 ? 0 : std::memcmp(a, b, size_t(n));
}

// For 3, 9 and 5 the extremes are 3 and 9, so the centre is 6 and the half extent 3.
void dminmax(const double *values, int count, double *centre, double *half)
{
    if (count <= 0) {
        *centre = *half = 0;
        return;
    }
    double hi = values[0], lo = values[0];
    for (int i = 1; i < count; ++i) {
        if (values[i] > hi)
            hi = values[i];
        if (values[i] < lo)
            lo = values[i];
    }
    *centre = (hi + lo) / 2;
    *half = (hi - lo) / 2;
}

// Leaves capacity and count unset; valuelist_free reads the capacity only when one of the two
// pointers is set.
void valuelist_init(StemWidthList *list)
{
    list->widths = nullptr;
    list->ids = nullptr;
}

// The ids are asked for only once the widths are there. After a failure both pointers are either
// null or a valid block, and valuelist_free can be called.
int valuelist_new(StemWidthList *list)
{
    list->capacity = kListStart;
    list->count = 0;
    list->widths = obtainStart<double>();
    list->ids = list->widths ? obtainStart<int>() : nullptr;
    return list->widths && list->ids ? 0 : STEM_NO_MEMORY;
}

void valuelist_free(StemWidthList *list)
{
    // Only the blocks are read: a list left at its init has no capacity.
    const int room = list->widths || list->ids ? list->capacity : 0;
    releaseStart(list->widths, room);
    releaseStart(list->ids, room);
}

// Lists after the failing one are not touched, so a caller that releases all seven must have
// passed them through valuelist_init before.
int valuelists_new7(StemWidthList *lists)
{
    for (int k = 0; k < 7; ++k)
        if (int status = valuelist_new(&lists[k]))
            return status;
    return 0;
}

void rangelist_init(StemRangeList *list)
{
    list->capacity = list->count = 0;
    list->first = list->second = nullptr;
    list->codes = nullptr;
}

// Each block is requested only if the one before was obtained, so a null codes pointer stands for
// a failure at any of the three steps.
int rangelist_new50(StemRangeList *list)
{
    rangelist_init(list);
    list->first = obtainStart<double>();
    list->second = list->first ? obtainStart<double>() : nullptr;
    list->codes = list->second ? obtainStart<int>() : nullptr;
    if (!list->codes) {
        rangelist_free(list);
        return STEM_NO_MEMORY;
    }
    // Set last: until then capacity is 0, and the release in the failure branch frees the blocks
    // instead of storing them.
    list->capacity = kListStart;
    return 0;
}

void rangelist_free(StemRangeList *list)
{
    releaseStart(list->first, list->capacity);
    releaseStart(list->second, list->capacity);
    releaseStart(list->codes, list->capacity);
}

// The length is the target's count, not the source's, so that count must be set and all three
// arrays must have the room beforehand.
void rangelist_copy(const StemRangeList *source, StemRangeList *target)
{
    for (int i = 0; i < target->count; ++i) {
        target->first[i] = source->first[i];
        target->second[i] = source->second[i];
        target->codes[i] = source->codes[i];
    }
}

// The count is set first because rangelist_copy takes its length from it; growing is repeated
// until the capacity reaches that count.
int rangelist_assign(const StemRangeList *source, StemRangeList *target)
{
    target->count = source->count;
    while (target->capacity < target->count)
        if (growpairs(target))
            return STEM_NO_MEMORY;
    rangelist_copy(source, target);
    return 0;
}

int stemrange_new(StemRangeList *list, double lo, double hi)
{
    if (int status = rangelist_new50(list))
        return status;
    list->first[0] = lo;
    list->first[1] = hi;
    list->second[0] = list->second[1] = 0;
    list->count = 2;
    return 0;
}

// First values 10 and 30 with second values 2 and 4 give centre 20 and half extent 10 + 4 = 14. An
// empty list gives the band 0, 0.
void stemrange_band(double *band, StemRangeList *list, int flags)
{
    band[0] = band[1] = 0;
    dminmax(list->first, list->count, &band[0], &band[1]);
    double c2 = 0, h2 = 0;
    dminmax(list->second, list->count, &c2, &h2);
    // Centre plus half extent is the maximum, so this adds the largest second value: for 2 and 4
    // it is 3 + 1.
    band[1] += c2 + h2;
    // This overwrites the list itself, so a second reduction of the same list would widen the band
    // again.
    if (flags & (0x4 | 0x8))
        for (int i = 0; i < list->count; ++i)
            list->second[i] = band[1];
}

// The block comes straight from the allocator and goes back to it; short lists have no per-thread
// store.
int shortlist_new(StemShortList *list)
{
    list->count = 0;
    list->capacity = 50;
    list->entries = obtain<int16_t>(50);
    return list->entries ? 0 : STEM_NO_MEMORY;
}

void shortlist_free(StemShortList *list)
{
    release(list->entries);
}

// n is room, not content: count stays 0 until the caller fills records. With n of 0 or less the
// list is empty and this counts as success.
int edgelist_new(StemEdgeList *list, int n)
{
    list->edges = nullptr;
    list->capacity = list->count = 0;
    if (n <= 0)
        return 0;
    list->edges = takeEdges(n);
    if (!list->edges)
        return STEM_NO_MEMORY;
    for (int i = 0; i < n; ++i) {
        StemEdge &e = list->edges[i];
        e.linkCount = e.linkCapacity = 0;
        e.links = takeLinks();
        if (!e.links) {
            // The capacity lets edgelist_free walk the records and return the link blocks made so
            // far; the rest hold null pointers.
            list->capacity = n;
            return STEM_NO_MEMORY;
        }
        e.linkCapacity = 5;
    }
    list->capacity = n;
    return 0;
}

// Link blocks go back before the records that point to them. Afterwards edges is null, so a second
// call does nothing.
void edgelist_free(StemEdgeList *list)
{
    for (int i = 0; list->edges && i < list->capacity; ++i) {
        StemEdge &e = list->edges[i];
        giveLinks(e.links, e.linkCapacity);
        e.linkCapacity = 0;
    }
    giveEdges(list->edges, list->capacity);
}

// Runs over the capacity rather than the count, so unused records are reset as well; the link
// blocks stay in place for refilling.
void edgelist_clear_links(StemEdgeList *list)
{
    for (int i = 0; list->edges && i < list->capacity; ++i)
        list->edges[i].linkCount = 0;
}

// The horizontal list gets one extra record per zone, so the zone list must be built first. At a
// failure the lists that follow are left untouched.
int edgelists_new4(const StemSegmentCounts *counts, StemEdgeList *vertical, StemEdgeList *horizontal,
                   StemEdgeList *xExtremes, StemEdgeList *yExtremes, const StemParams *params)
{
    if (int s = edgelist_new(vertical, counts->vertical))
        return s;
    if (int s = edgelist_new(horizontal, counts->horizontal + params->zoneCount))
        return s;
    if (int s = edgelist_new(xExtremes, counts->xExtremes))
        return s;
    return edgelist_new(yExtremes, counts->yExtremes);
}

// Has to come before the first use of the parameters, so that stemparams_free_arrays finds null
// pointers instead of stray ones.
void stemparams_clear_arrays(StemParams *params)
{
    params->engineArray1 = params->engineArray2 = nullptr;
    params->zones = nullptr;
    params->zoneKinds = nullptr;
    params->engineCount1 = params->engineCount2 = 0;
    params->zoneCapacity = params->zoneCount = 0;
}

// Only the pointers are reset; the counts and the zone capacity keep their old values.
void stemparams_free_arrays(StemParams *params)
{
    release(params->engineArray1);
    release(params->engineArray2);
    release(params->zones);
    release(params->zoneKinds);
}

// Variant 1 with neither zone setting gives 0x10, variant 2 gives 0x16; variant 2 with both zone
// settings gives 0x156.
int16_t stemflags_from_settings(const StemHintSettings *settings)
{
    int flags = 0x14;
    if (settings->variant == 1)
        flags &= ~0x4;
    else if (settings->variant == 2)
        flags |= 0x2;
    if (settings->zoneRequest == 1)
        flags |= 0x100;
    if (settings->zoneData)
        flags |= 0x40;
    return int16_t(flags);
}

void stemparams_from_settings(StemParams *params, const StemHintSettings *settings)
{
    StemParams &q = *params;
    const StemHintSettings &s = *settings;
    q.flags = stemflags_from_settings(settings);
    q.countC = s.countC;
    q.axisTolerance = s.axisTolerance;
    q.stemLength = s.stemLength;
    q.zoneDepth = s.zoneDepth;
    q.unitSize = s.unitSize;
    q.zoneTolerance = s.zoneDepth / 5;
    q.overlapFactor = 10.0;
    q.secondFactor = 300.0;
    q.limitB = s.switchValue == 1.0 ? 0 : 100.0;
    q.halfYExtent = 0.22 * s.unitSize;
    q.dirCos = 0.9998476951563903;
    q.dirSin = 0.017452406432237513;
    // Limits the unit size to the int range before the cast, which is undefined outside it; a
    // negative or NaN size gives 0.
    const int unitCount = s.unitSize >= 2147483647.0 ? 2147483647 : s.unitSize > 0 ? int(s.unitSize) : 0;
    q.hGridCount = s.modeCode == 26 ? unitCount : s.hGridCount;
    q.vGridCount = s.modeCode == 26 ? unitCount : s.vGridCount;
    // A count of 0 has no step of its own; 1.0 leaves the grid at the units.
    q.hGridStep = q.hGridCount > 0 ? s.unitSize / q.hGridCount : 1.0;
    // A unit size of 1000 with 200 grid rows gives a step of 5.
    q.vGridStep = q.vGridCount > 0 ? s.unitSize / q.vGridCount : 1.0;
}

int stemzones_build(StemParams *params, const StemHintSettings *settings, double top1, double top2,
                    double descender, const int16_t *data, int ndata, int room,
                    const double *bottoms, int nbottoms, const double *tops, int ntops)
{
    StemParams &q = *params;
    // Room for at least four zones, so the four header zones below always fit whatever the caller
    // passed.
    const int capacity = room < 4 ? 4 : room;
    q.zones = obtainZeroed<double>(2 * capacity);
    q.zoneKinds = q.zones ? obtainZeroed<int16_t>(capacity) : nullptr;
    if (!q.zoneKinds)
        return STEM_NO_MEMORY;
    q.zoneCapacity = capacity;
    q.zoneCount = 0;
    // onGrid divides by the step, so 0, an infinity or NaN is replaced by 1.0.
    const double step = q.vGridStep != 0 && std::isfinite(q.vGridStep) ? q.vGridStep : 1.0;
    // Stores a height beside its rounded height, at 2z and 2z + 1. Once the list is full, further
    // zones are dropped without an error status.
    auto append = [&](double height, int16_t kind) {
        if (q.zoneCount >= q.zoneCapacity)
            return;
        q.zones[2 * q.zoneCount] = height;
        q.zones[2 * q.zoneCount + 1] = onGrid(height, step);
        q.zoneKinds[q.zoneCount] = kind;
        ++q.zoneCount;
    };
    const bool kinds = settings->switchWord == 0;
    // The header zones are appended without a search for equal heights, so two of them may share a
    // grid height.
    append(0, 2);
    append(top1, kinds ? 1 : 0);
    append(top2, kinds ? 1 : 0);
    append(-std::fabs(descender), kinds ? 2 : 0);
    if ((q.flags & 0x40) && data && ndata > 0) {
        // The count is the data's own word: only what the data holds is read.
        const int count = data[0] < 0 ? 0 : data[0];
        // data[0] is the count, so heights start at index 1: a count of 5 in an array of 3 values
        // yields data[1] and data[2].
        for (int k = 1; k <= count && k < ndata; ++k)
            append(data[k], 0);
    }
    // Exact comparison works because both sides come from onGrid with the same step. With step 10,
    // a top at 702 marks a zone at 698, since both round to 700.
    auto mark = [&](double height, int16_t kind) {
        const double g = onGrid(height, step);
        for (int z = 0; z < q.zoneCount; ++z)
            if (q.zones[2 * z + 1] == g) {
                // Kinds are bits, 1 for top and 2 for bottom, so a zone marked as both ends up as
                // 3. Only the first zone of that grid height is changed.
                q.zoneKinds[z] = int16_t(q.zoneKinds[z] | kind);
                return;
            }
        append(height, kind);
    };
    for (int k = 0; k < nbottoms; ++k)
        mark(bottoms[k], 2);
    for (int k = 0; k < ntops; ++k)
        mark(tops[k], 1);
    return 0;
}

// Flags are assigned, not added, so whatever a point's flags held before is lost.
int stemflags_from_types(StemPointTable *t, const int16_t *types, int n)
{
    for (int i = 0; i < n; ++i) {
        switch (types[i]) {
        case 12: t->points.flags[i] = int32_t(kStemContourStart); break;
        case 13: t->points.flags[i] = int32_t(kStemCornerPoint); break;
        case 14: t->points.flags[i] = int32_t(kStemCurvePoint); break;
        case 15: t->points.flags[i] = int32_t(kStemTangentPoint); break;
        default: return 1012;
        }
    }
    return 0;
}

// The first two words hold the length in base 2048: 0 and 14 mean 14 words, hence (14 - 2) / 6 = 2
// contours. Point counts 4 and 3 then give the ends 3 and 6.
int stemcontours_from_table(StemPointTable *t, const int16_t *table, int n)
{
    const int length = table[0] * 2048 + table[1];
    const int count = length >= 2 ? (length - 2) / 6 : 0;
    if (count > n)
        return 1;
    int sum = 0;
    for (int c = 0; c < count; ++c) {
        const int16_t *w = table + 2 + 6 * c;
        sum += w[5];
        // Tested before the contour is stored, so no end beyond point n - 1 is written.
        if (w[5] < 0 || sum > n)
            return 1;
        t->contourEnds[c] = sum - 1;
        t->firstWords[c] = w[3];
        t->secondWords[c] = w[4];
        // An odd w[3] with a negative w[2] gives 1 | 4 = 5; an even one with w[2] equal to 0 gives
        // 2 | 16 = 18.
        t->contourFlags[c] = int16_t(((w[3] & 1) ? 1 : 2) | (w[2] < 0 ? 4 : w[2] > 0 ? 8 : 16));
    }
    // Set after the last contour, so a rejected table leaves the previous count although some
    // entries are already overwritten.
    t->contourCount = count;
    return 0;
}

namespace {

const int kHeaderValues = 12;

// The first of the twelve header values: the place after the one that the
// header's third value names; -1 when they would not all lie in the header.
int headerStart(const float *header)
{
    const float at = header[2];
    // Written as a negated range test so that NaN is refused too; the cast below is reached only
    // with a whole number in range. A value of 3 gives start 4.
    if (!(at >= 0 && at <= float(RWB_HEADER_SIZE)) || at != std::floor(at))
        return -1;
    const int start = int(at) + 1;
    return start + kHeaderValues <= RWB_HEADER_SIZE ? start : -1;
}

// False for NaN and the infinities, so a value that passes can be cast without overflow.
bool fitsInt(float v, double lo, double hi)
{
    return v >= lo && v <= hi;
}

} // namespace

int stempoints_header(StemPointTable *t, const float *header)
{
    if (!header)
        return 1;
    const int start = headerStart(header);
    if (start < 0)
        return 1;
    const float *h = header + start;
    // 2147483520 is the largest float below 2 to the power 31; the int maximum itself would round
    // up to that power.
    if (!fitsInt(h[0], -2147483648.0, 2147483520.0) || !fitsInt(h[1], -32768, 32767) ||
        !fitsInt(h[2], -32768, 32767) || !fitsInt(h[3], -2147483648.0, 2147483520.0))
        return 1;
    for (int k = 4; k < kHeaderValues; ++k)
        if (!std::isfinite(h[k]))
            return 1;
    // Nothing is stored until all twelve values have passed, which is what leaves the table
    // unchanged on failure.
    t->tag = int(h[0]);
    t->marker1 = int16_t(h[1]);
    t->marker2 = int16_t(h[2]);
    t->count = int(h[3]);
    t->rightEdge = h[4];
    t->zero1 = h[5];
    t->xExtent = h[6];
    t->zero2 = h[7];
    t->xmin = h[8];
    t->xmax = h[9];
    t->ymin = h[10];
    t->ymax = h[11];
    return 0;
}

int stempoints_header_out(const StemPointTable *t, float *header)
{
    if (!header)
        return 1;
    const int start = headerStart(header);
    if (start < 0)
        return 1;
    const double values[kHeaderValues] = {double(t->tag), double(t->marker1), double(t->marker2), double(t->count),
                                          t->rightEdge,   t->zero1,           t->xExtent,         t->zero2,
                                          t->xmin,        t->xmax,            t->ymin,            t->ymax};
    for (int k = 0; k < kHeaderValues; ++k)
        header[start + k] = float(values[k]);
    return 0;
}

// The table's arrays must already have room for the record's points. A failure in the contours or
// types comes after the header and coordinates have been stored.
int stempoints_from_record(StemPointTable *t, RwbCharacter *record)
{
    const int n = rwb_get_point_count(record);
    const int16_t *types = rwb_get_types(record);
    const float *x = rwb_get_x(record), *y = rwb_get_y(record);
    const int16_t *table = rwb_get_contours(record);
    const float *header = rwb_get_header(record);
    if (n < 0 || (n > 0 && (!types || !x || !y)) || !table || !header)
        return 1;
    // The copy shares the arrays but has its own header fields, so a count that disagrees with the
    // record is found before the table changes.
    StemPointTable read = *t;
    if (stempoints_header(&read, header) || (read.count != n && read.count != -n))
        return 1;
    *t = read;
    // These counts are the record's n, while t->count keeps the header's sign: a header count of
    // -20 leaves 20 here.
    t->points.count = t->count3 = n;
    for (int i = 0; i < n; ++i) {
        t->points.x[i] = x[i];
        t->points.y[i] = y[i];
    }
    t->groupCount = 0;
    if (int status = stemcontours_from_table(t, table, n))
        return status;
    return stemflags_from_types(t, types, n);
}

void stempoints_to_arrays(const StemPointTable *t, int16_t *types, float *x, float *y)
{
    for (int i = 0; i < t->points.count; ++i) {
        const int32_t f = t->points.flags[i];
        // The first matching flag wins, so a point with both 0x80 and 0x200 is written as type 12.
        types[i] = f & int32_t(kStemContourStart)  ? 12
            : f & int32_t(kStemCornerPoint)        ? 13
            : f & int32_t(kStemCurvePoint)         ? 14
            : f & int32_t(kStemTangentPoint)       ? 15
                                                   : 0;
        x[i] = float(t->points.x[i]);
        y[i] = float(t->points.y[i]);
    }
}

// The capacity is tested before the first write, so status 17 leaves the table untouched.
int stemcontours_to_table(const StemPointTable *t, int16_t *table, int capacity)
{
    const int length = 2 + 6 * t->contourCount;
    if (length > capacity)
        return 17;
    table[0] = int16_t(length / 2048);
    table[1] = int16_t(length % 2048);
    for (int c = 0; c < t->contourCount; ++c) {
        const int first = c == 0 ? 0 : t->contourEnds[c - 1] + 1;
        // The first point, numbered from 0, is turned into an address split at 2048: point 1500
        // gives 2 * 1501 + 1 = 3003, stored as 1 and 955.
        const int address = 2 * (first + 1) + 1;
        const int16_t f = t->contourFlags[c];
        int16_t *w = table + 2 + 6 * c;
        w[0] = int16_t(address >> 11);
        w[1] = int16_t(address & 0x7FF);
        // Only the sign comes back: a sense word read as -7 is written as -1.
        w[2] = int16_t(f & 4 ? -1 : f & 8 ? 1 : 0);
        w[3] = t->firstWords[c];
        w[4] = t->secondWords[c];
        w[5] = int16_t(t->contourEnds[c] - first + 1);
    }
    return 0;
}

void stempoints_release(StemPointTable *t)
{
    stempoints_free(t);
}

// A negative count is taken as 0, and a missing second array gives second values of 0. When
// growing fails, the list keeps its blocks for the caller to release.
int stemrange_from_arrays(StemRangeList *list, const StemRangeArrays *group)
{
    if (int status = rangelist_new50(list))
        return status;
    const int count = group->count < 0 ? 0 : group->count;
    while (list->capacity < count)
        if (growpairs(list))
            return STEM_NO_MEMORY;
    for (int i = 0; i < count; ++i) {
        list->first[i] = group->first[i];
        list->second[i] = group->second ? group->second[i] : 0;
        list->codes[i] = 0;
    }
    // The count is set once the entries are filled, so it stays 0 if growing fails.
    list->count = count;
    return 0;
}

int stemranges_from_arrays(StemRangeList *lists, const StemRangeArrays *groups)
{
    for (int k = 0; k < 7; ++k)
        if (int status = stemrange_from_arrays(&lists[k], &groups[k]))
            return status;
    return 0;
}

int stembands_from_arrays(StemParams *params, const StemRangeArrays *groups)
{
    StemRangeList lists[7];
    // stemranges_from_arrays stops at the first failure, so all seven lists are made releasable
    // before it runs.
    for (StemRangeList &l : lists)
        rangelist_init(&l);
    const int status = stemranges_from_arrays(lists, groups);
    if (!status) {
        // Bands are numbered from 1: the first group goes to bands[1], the second to bands[0].
        // None is written unless all seven lists were made.
        const int bandOf[7] = {2, 1, 4, 3, 5, 6, 7};
        for (int k = 0; k < 7; ++k)
            stemrange_band(params->bands[bandOf[k] - 1], &lists[k], params->flags);
    }
    // Runs on failure as well. The second values that stemrange_band may overwrite belong to these
    // lists, so the caller's arrays stay unchanged.
    for (StemRangeList &l : lists)
        rangelist_free(&l);
    return status;
}
