/*
 * Manages the memory of one stem recognition and loads an outline into it. Each record's arrays
 * are obtained and released as a unit, and a take gathers all six records, either lent from a set
 * the thread keeps or freshly obtained. The set-up then writes the points, finds contour ends and
 * the bounding box, scales the default lengths and zeroes the row counts. Those counts matter
 * because lent arrays can still hold rows of an earlier outline. A take therefore comes first, the
 * set-up second, the recognition after it, and the give last, on the same thread.
 */
#include "stemtables.h"

#include "zovalloc.h"

#include <sanitizer/asan_interface.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// Obtains the arrays one after another, zero-filled; at the first failure
// the rest stay empty and the status is 1.
struct Obtain {
    int n;
    // Sticky: once set, no later call obtains anything, so one check at the end covers the whole
    // run.
    bool failed = false;

    template <class T> void operator()(T *&array)
    {
        // Arrays after the failing one are not even assigned. They keep the null of a cleared
        // record, and freeing null does nothing, so the matching release works on a half-obtained
        // record too.
        if (failed)
            return;
        // A negative count asks for 0 entries; converted to unsigned as it stands, it would become
        // an enormous size.
        array = ttCallocArray<T>(static_cast<unsigned long long>(n < 0 ? 0 : n));
        failed = array == nullptr;
    }
    template <class T, int N> void all(T *(&arrays)[N])
    {
        for (T *&a : arrays)
            (*this)(a);
    }
};

// Setting the pointer to null makes a second release of the same record harmless.
template <class T> void release(T *&array)
{
    std::free(array);
    array = nullptr;
}

template <class T, int N> void releaseAll(T *(&arrays)[N])
{
    for (T *&a : arrays)
        release(a);
}

// The bound is 268435455, so eight-byte entries stay below 2^31 bytes in total. Negative counts
// pass here and are treated as 0 later.
bool tooMany(int n)
{
    return n > STEM_MAX_POINTS;
}

} // namespace

int16_t stempoints_alloc(StemPointTable *t, int n)
{
    if (tooMany(n))
        return 1;
    Obtain get{n};
    get(t->groupEnds);
    get(t->contourEnds);
    get(t->contourFlags);
    get(t->firstWords);
    get(t->secondWords);
    get(t->points.flags);
    get(t->points.partner);
    get(t->points.x);
    get(t->points.y);
    get(t->spare);
    return get.failed ? 1 : 0;
}

void stempoints_free(StemPointTable *t)
{
    release(t->groupEnds);
    release(t->contourEnds);
    release(t->contourFlags);
    release(t->firstWords);
    release(t->secondWords);
    release(t->points.flags);
    release(t->points.partner);
    release(t->points.x);
    release(t->points.y);
    release(t->spare);
}

int16_t stemtab1_alloc(StemWorkTable1 *t, int n)
{
    if (tooMany(n))
        return 1;
    Obtain get{n};
    get.all(t->ints1);
    get.all(t->ints3);
    get.all(t->ints2);
    get.all(t->doubles1);
    get.all(t->ints4);
    get.all(t->doubles2);
    return get.failed ? 1 : 0;
}

void stemtab1_free(StemWorkTable1 *t)
{
    releaseAll(t->ints1);
    releaseAll(t->ints2);
    releaseAll(t->doubles1);
    releaseAll(t->ints3);
    releaseAll(t->ints4);
    releaseAll(t->doubles2);
}

int16_t stemtab2_alloc(StemWorkTable2 *t, int n)
{
    if (tooMany(n))
        return 1;
    Obtain get{n};
    get.all(t->ints1);
    get(t->ints2);
    get.all(t->coords);
    get(t->ints3);
    return get.failed ? 1 : 0;
}

void stemtab2_free(StemWorkTable2 *t)
{
    releaseAll(t->ints1);
    release(t->ints2);
    releaseAll(t->coords);
    release(t->ints3);
}

int16_t stemtab3_alloc(StemWorkTable3 *t, int n)
{
    if (tooMany(n))
        return 1;
    Obtain get{n};
    for (StemAxisRows *rows : {&t->horizontal, &t->vertical}) {
        get.all(rows->p);
        get.all(rows->c);
    }
    return get.failed ? 1 : 0;
}

void stemtab3_free(StemWorkTable3 *t)
{
    for (StemAxisRows *rows : {&t->horizontal, &t->vertical}) {
        releaseAll(rows->p);
        releaseAll(rows->c);
    }
}

int16_t stemlist_alloc(StemList *t, int n)
{
    if (tooMany(n))
        return 1;
    // Set before the arrays are obtained, so it is no sign of success; the returned status is.
    t->room = n < 0 ? 0 : n;
    Obtain get{n};
    get.all(t->p);
    get.all(t->c);
    get(t->width);
    get.all(t->t);
    get(t->kind);
    get.all(t->slanted);
    get(t->yExtremes);
    get(t->xExtremes);
    get(t->yPeaks);
    get(t->xPeaks);
    get.all(t->slantedXY);
    get.all(t->yExtXY);
    get.all(t->xExtXY);
    get.all(t->yPeakXY);
    get.all(t->xPeakXY);
    return get.failed ? 1 : 0;
}

void stemlist_free(StemList *t)
{
    releaseAll(t->p);
    releaseAll(t->c);
    release(t->width);
    releaseAll(t->t);
    release(t->kind);
    releaseAll(t->slanted);
    release(t->yExtremes);
    release(t->xExtremes);
    release(t->yPeaks);
    release(t->xPeaks);
    releaseAll(t->slantedXY);
    releaseAll(t->yExtXY);
    releaseAll(t->xExtXY);
    releaseAll(t->yPeakXY);
    releaseAll(t->xPeakXY);
    t->room = 0;
}

// Makes a scratch record that was not cleared fit for allocation and release, by setting its
// pointers to null.
void stemscratch_init(StemScratch *s)
{
    for (double *&a : s->a)
        a = nullptr;
    s->size = 0;
}

int16_t stemscratch_alloc(StemScratch *s, int n)
{
    if (tooMany(n))
        return 1004;
    Obtain get{n};
    get.all(s->a);
    if (get.failed)
        return 1004;
    // Reached only when every array was obtained, so after a failure the size keeps its earlier
    // value.
    s->size = n;
    return 0;
}

void stemscratch_free(StemScratch *s)
{
    s->size = 0;
    releaseAll(s->a);
}

namespace {

// Every array of the six records, in the order of their allocation.
template <class F> void eachArray(StemRecordSet *r, F f)
{
    StemPointTable &t = r->points;
    // A braced list in a loop needs elements of one type, hence the separate loops for int and
    // int16_t arrays. An array added to a record belongs here as well as in its allocation and
    // release, or the address marking of lent sets passes it by.
    for (auto a : {&t.groupEnds, &t.contourEnds})
        f(*a);
    for (auto a : {&t.contourFlags, &t.firstWords, &t.secondWords})
        f(*a);
    f(t.points.flags);
    f(t.points.partner);
    f(t.points.x);
    f(t.points.y);
    f(t.spare);
    // Taking the array by reference keeps its length, so the loop follows the declared number of
    // columns.
    auto all = [&](auto &arrays) {
        for (auto &a : arrays)
            f(a);
    };
    all(r->w1.ints1);
    all(r->w1.ints3);
    all(r->w1.ints2);
    all(r->w1.doubles1);
    all(r->w1.ints4);
    all(r->w1.doubles2);
    all(r->w2.ints1);
    f(r->w2.ints2);
    all(r->w2.coords);
    f(r->w2.ints3);
    StemList &l = r->list;
    all(l.p);
    all(l.c);
    f(l.width);
    all(l.t);
    f(l.kind);
    all(l.slanted);
    for (auto a : {&l.yExtremes, &l.xExtremes, &l.yPeaks, &l.xPeaks})
        f(*a);
    all(l.slantedXY);
    all(l.yExtXY);
    all(l.xExtXY);
    all(l.yPeakXY);
    all(l.xPeakXY);
    for (StemAxisRows *rows : {&r->w3.horizontal, &r->w3.vertical}) {
        all(rows->p);
        all(rows->c);
    }
    all(r->scratch.a);
}

// The arrays a recognition may read before it writes them, which a lent set
// must have cleared: the point table's contour and group arrays, and the
// scratch (a tangent solve reads what earlier solves left). The rest are
// written before they are read, every read bounded by a count the set-up or
// the pass that fills them clears first: the point coordinates, flags and
// partners (the set-up fills all n), the curve pieces and straight
// segments of a curve pass with their measures and marks, the diagonal
// segments, the stem rows of the three work tables (each row written whole
// as its count grows) and the stem list (every entry written whole below
// its counter). Those are most of a set: clearing them took more than
// recognising many a glyph.
template <class F> void eachReadFirst(StemRecordSet *r, F f)
{
    StemPointTable &t = r->points;
    for (auto a : {&t.groupEnds, &t.contourEnds, &t.spare})
        f(*a);
    for (auto a : {&t.contourFlags, &t.firstWords, &t.secondWords})
        f(*a);
    for (auto &a : r->scratch.a)
        f(a);
}

// Longer outlines get arrays of their own, which bounds the memory a thread holds on to between
// recognitions.
enum { kKeptPoints = 4096 };

// Stops at the first record that fails, leaving the earlier ones obtained for the caller to
// release. The scratch comes last and its 1004 becomes 2; a failing table gives 1.
int16_t obtainAll(StemRecordSet *r, int n)
{
    int16_t s = stempoints_alloc(&r->points, n);
    if (!s)
        s = stemtab1_alloc(&r->w1, n);
    if (!s)
        s = stemtab2_alloc(&r->w2, n);
    if (!s)
        s = stemlist_alloc(&r->list, n);
    if (!s)
        s = stemtab3_alloc(&r->w3, n);
    if (s)
        return 1;
    return stemscratch_alloc(&r->scratch, n) ? 2 : 0;
}

void releaseAllRecords(StemRecordSet *r)
{
    stempoints_free(&r->points);
    stemtab1_free(&r->w1);
    stemtab2_free(&r->w2);
    stemlist_free(&r->list);
    stemtab3_free(&r->w3);
    stemscratch_free(&r->scratch);
}

// The records kept for a thread, with the number of points they hold.
struct KeptRecords {
    StemRecordSet r{};
    // Entries in each kept array; 0 means that nothing is held.
    int capacity = 0;
    // True from a lending take until its give.
    bool busy = false;
    ~KeptRecords()
    {
        if (capacity > 0) {
            // The last take may have left the end of each array marked unreachable; the mark is
            // lifted over the full capacity before the arrays go back to the allocator.
            eachArray(&r, [&](auto *a) { ASAN_UNPOISON_MEMORY_REGION(a, size_t(capacity) * sizeof(*a)); });
            releaseAllRecords(&r);
        }
    }
};

// One set per thread, so no locking is needed. A give clears the mark of the thread it runs on, so
// a lent set has to be given back where it was taken.
KeptRecords &keptRecords()
{
    thread_local KeptRecords kept;
    return kept;
}

} // namespace

int16_t stemrecords_take(StemRecordSet *r, int n)
{
    const int count = n < 0 ? 0 : n;
    KeptRecords &kept = keptRecords();
    // A second take while the set is out falls through to arrays of its own, so two recognitions
    // in one thread never share storage.
    if (!kept.busy && !zovAllocFailArmed() && count <= kKeptPoints) {
        // The test for 0 lets a first take of no points still obtain the set.
        if (kept.capacity < count || kept.capacity == 0) {
            if (kept.capacity > 0)
                eachArray(&kept.r, [&](auto *a) { ASAN_UNPOISON_MEMORY_REGION(a, size_t(kept.capacity) * sizeof(*a)); });
            // Growing drops the old contents instead of copying them, as no recognition is using
            // them at this point.
            releaseAllRecords(&kept.r);
            kept.r = StemRecordSet{};
            stemscratch_init(&kept.r.scratch);
            // Room for ordinary glyphs at once, so that few takes grow it.
            const int capacity = count > 256 ? count : 256;
            // Takes of 0 or 100 points obtain 256 entries; one of 300 obtains exactly 300, and a
            // later one of 301 obtains the set anew. On failure the capacity becomes 0, the
            // partial set is released, and the take goes on to try arrays of its own below.
            kept.capacity = obtainAll(&kept.r, capacity) ? 0 : capacity;
            if (!kept.capacity)
                releaseAllRecords(&kept.r);
        }
        if (kept.capacity > 0 && kept.capacity >= count) {
            // The whole array is opened first because the previous take may have been shorter:
            // after 100 points, a take of 200 needs entries 100 to 199 back.
            eachArray(&kept.r, [&](auto *a) {
                // The part past the n entries stays out of reach, as past a fresh array.
                ASAN_UNPOISON_MEMORY_REGION(a, size_t(kept.capacity) * sizeof(*a));
                ASAN_POISON_MEMORY_REGION(a + count, size_t(kept.capacity - count) * sizeof(*a));
            });
            // Clears just the entries in use, so the cost follows the outline and not the
            // capacity.
            eachReadFirst(&kept.r, [&](auto *a) { std::memset(a, 0, size_t(count) * sizeof(*a)); });
            // The kept set holds the arrays and, beside them, only the values
            // of a fresh set: a copy lends them whole.
            *r = kept.r;
            // The copy carries the kept capacity here and in the scratch size; both become the
            // count asked for, so that code bounded by them stays within the reachable part.
            r->list.room = count;
            r->scratch.size = count;
            // Tells the give to leave the arrays alone, since the thread's set still owns them.
            r->kept = true;
            kept.busy = true;
            return 0;
        }
    }
    *r = StemRecordSet{};
    stemscratch_init(&r->scratch);
    // A failure leaves the arrays already obtained in the record, so the give is due after a
    // nonzero status too.
    return obtainAll(r, count);
}

// The pointers are wiped in both cases, so the caller can't reach arrays that were freed or may be
// lent again, and a second give finds nothing to release.
void stemrecords_give(StemRecordSet *r)
{
    if (r->kept)
        keptRecords().busy = false;
    else
        releaseAllRecords(r);
    *r = StemRecordSet{};
}

// Returns a view: the pointers lead into the table's own arrays, so writes through them change the
// table, and they end with its release. The kind must be 8 to 11, as it is used for indexing
// unchecked.
StemRowList stemtab1_rows(const StemWorkTable1 *t, int kind)
{
    StemRowList r{};
    if (kind == 8) {
        for (int k = 0; k < 4; ++k)
            r.p[k] = t->ints1[2 + k];
        for (int k = 0; k < 8; ++k)
            r.c[k] = t->doubles1[10 + k];
        r.width = t->doubles1[18];
        return r;
    }
    const int j = kind - 9; // 0, 1, 2 for kinds 9, 10, 11
    // Each kind takes four point columns and nine double columns, the ninth being the width. Kind
    // 11 gives j = 2: points in ints4[10] to [13], coordinates in doubles2[22] to [29], width in
    // doubles2[30], the last one.
    for (int k = 0; k < 4; ++k)
        r.p[k] = t->ints4[2 + 4 * j + k];
    for (int k = 0; k < 8; ++k)
        r.c[k] = t->doubles2[4 + 9 * j + k];
    r.width = t->doubles2[4 + 9 * j + 8];
    return r;
}

StemRowList stemtab2_rows(const StemWorkTable2 *t)
{
    // The width stays null, as this list has none; test it before use when handling both kinds of
    // list alike.
    StemRowList r{};
    for (int k = 0; k < 4; ++k)
        r.p[k] = t->ints1[2 + k];
    for (int k = 0; k < 8; ++k)
        r.c[k] = t->coords[k];
    return r;
}

void stemsetup(StemPointTable *pt, StemWorkTable1 *w1, StemWorkTable2 *w2, StemWorkTable3 *w3,
               StemList *list, StemParams *params, int n, const int16_t *types, const float *x,
               const float *y, const int *firstWords, const int *secondWords, int nwords,
               float unit)
{
    // The comparison also fails for a unit that is not a number, which then gets 15000.
    const double u = unit > 0 ? double(unit) : 15000.0;
    // Scale of the default lengths, which are written for a unit of 15000: a unit of 1000 turns
    // the stem length of 150 into 10.
    const double s = u / 15000.0;
    if (n < 0)
        n = 0;

    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    // Starting from the first point keeps the origin out of the box; with no points the box stays
    // all zero.
    if (n > 0) {
        xmin = xmax = x[0];
        ymin = ymax = y[0];
    }
    for (int p = 0; p < n; ++p) {
        if (x[p] > xmax)
            xmax = x[p];
        if (x[p] < xmin)
            xmin = x[p];
        if (y[p] > ymax)
            ymax = y[p];
        if (y[p] < ymin)
            ymin = y[p];
    }

    // Contours started so far, which is also the index the next one gets.
    int c = 0;
    for (int p = 0; p < n; ++p) {
        pt->points.x[p] = x[p];
        pt->points.y[p] = y[p];
        pt->points.partner[p] = 0;
        int32_t flags = 0;
        switch (types[p]) {
        case 12: {
            // The word arrays may be null or shorter than the contour count.
            const int first = c < nwords && firstWords ? firstWords[c] : 0;
            const int second = c < nwords && secondWords ? secondWords[c] : 0;
            pt->firstWords[c] = int16_t(first);
            pt->secondWords[c] = int16_t(second);
            // An odd first word gives 5, an even or absent one 6.
            pt->contourFlags[c] = int16_t(((pt->firstWords[c] & 1) ? 1 : 2) | 4);
            // A contour's end is known only once the next one starts. With starts at 0 and 4 among
            // 9 points, the end 3 is written here and the end 8 after the loop.
            if (c > 0)
                pt->contourEnds[c - 1] = p - 1;
            flags = int32_t(kStemContourStart);
            ++c;
            break;
        }
        case 13: flags = int32_t(kStemCornerPoint); break;
        case 14: flags = int32_t(kStemCurvePoint); break;
        case 15: flags = int32_t(kStemTangentPoint); break;
        default: break;
        }
        pt->points.flags[p] = flags;
    }
    if (c > 0)
        pt->contourEnds[c - 1] = n - 1;
    pt->contourCount = c;

    pt->tag = 1;
    pt->marker1 = pt->marker2 = 1;
    pt->count = pt->points.count = pt->count3 = n;
    pt->rightEdge = xmax;
    pt->xExtent = xmax - xmin;
    pt->zero1 = pt->zero2 = 0;
    pt->xmin = xmin;
    pt->xmax = xmax;
    pt->ymin = ymin;
    pt->ymax = ymax;
    pt->groupCount = 0;
    // With no points the array has no entry to write.
    if (n > 0)
        pt->groupEnds[0] = 0;

    // The engine arrays, the zone arrays and the bands are not assigned here; they keep what the
    // caller's record held.
    StemParams &q = *params;
    q.flags = 0x14;
    q.countC = 4;
    q.axisTolerance = 0;
    q.overlapFactor = 10.0;
    q.secondFactor = 20.0;
    q.halfXExtent = (xmax - xmin) / 2;
    q.halfYExtent = (ymax - ymin) / 2;
    q.stemLength = 150 * s;
    q.zoneDepth = 1700 * s;
    q.zoneTolerance = 340 * s;
    q.limitB = 100 * s;
    q.hGridStep = q.vGridStep = 1.0;
    q.unitSize = u;
    // Cosine and sine of one degree.
    q.dirCos = 0.9998476951563903;
    q.dirSin = 0.017452406432237513;
    q.engineCount1 = q.engineCount2 = 0;
    q.zoneCapacity = q.zoneCount = 0;
    // Converting a double beyond the int range is undefined, so large units are capped first; a
    // fraction is dropped.
    q.hGridCount = q.vGridCount = u >= 2147483647.0 ? 2147483647 : int(u);

    w1->workCount1 = w1->count8 = w1->workCount2 = 0;
    w1->workCount3 = w1->count9 = w1->count10 = w1->count11 = 0;
    // Reads the axis tolerance, so the parameters have to be filled before this table.
    const double c1[8] = {250 * s, 4.0, 1.666, 0, 0, 0.6, q.axisTolerance, 0.6};
    for (int k = 0; k < 8; ++k)
        w1->constants[k] = c1[k];
    w2->count5 = 0;
    const double c2[4] = {0, 250 * s, 0, 0.6};
    for (int k = 0; k < 4; ++k)
        w2->constants[k] = c2[k];
    for (int &counter : list->counters)
        counter = 0;
    list->stemCount = 0;
    // With the counts at 0, rows left in lent arrays are out of use until a pass writes new ones.
    w3->horizontalCount = w3->verticalCount = 0;
}
