/*
 * Makes two glyph outlines compatible point by point and blends them into a third record.
 * rwb_interpol_prepare first has sorcon put the contours of outline 2 in the order of their
 * partners in outline 1, directly for BE and through kxycor_zr for ZR. That order must stand
 * before anything else, because kxycor and kxycor_zr take contour k of both sides as a pair, match
 * their segments and insert points where one side has fewer. Both passes keep the segments of the
 * two sides in one shared record, outline 1 first and outline 2 behind it. The verdict is a plain
 * comparison of point types, and rwb_interpolate relies on that same agreement when it mixes the
 * coordinates.
 */
#include "interpolationdrivers.h"

#include "contourident.h"
#include "contouridentify.h"
#include "keptways.h"
#include "segmentlists.h"
#include "segmentmatch.h"
#include "zrequalize.h"
#include "pointarrays.h"
#include "rwbcharacter.h"
#include "rwbcontours.h"
#include "rwbbetozr.h"
#include "rwbdetail.h"
#include "rwbheader.h"
#include "rwbkernels.h"
#include "rwbselect.h"
#include "rwbzrprepare.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Scratch space for rewrite and for the reorder calls in sorcon, which is why sorcon refuses
// outlines of more than kSorconMaxPoints points. It is shared by all threads, unlike the kept
// arrays of kxycor, so two calls of sorcon must not overlap.
int16_t workTypes[kSorconMaxPoints];
float workX[kSorconMaxPoints], workY[kSorconMaxPoints];

// The number of the last point the table covers. Points count from 1, so it serves as the point
// count too.
int lastPoint(const int16_t *table)
{
    int n = 0, np = 0;
    contourcount(table, &n, &np);
    return np;
}

// A contour table has two words of head and then six words per contour; nesting is the fourth of
// the six. For contour 2 that is word 2 + 6 + 3 = 11.
int nestingOf(const int16_t *table, int c) { return table[2 + 6 * (c - 1) + 3]; }

// Identification with the second attempt: the minor-axes weights off once.
void identify(const int16_t *types1, const float *x1, const float *y1, int n1,
              const int16_t *types2, const float *x2, const float *y2, int n2, int32_t *partner,
              int *count, int *status)
{
    char message[kSorconMessageLength];
    const int length = kSorconMessageLength;
    sorcon_identify(types1, x1, y1, &n1, types2, x2, y2, &n2, partner, count, status, message,
                    &length);
    if (*status == 0)
        return;
    *status = 0;
    // The weights are state kept outside this function. The first call sets four zeros and hands
    // the former values back in o1 to o4; the last call restores them whatever the second attempt
    // gave, and d1 to d4 merely take the zeros and are dropped.
    const float zero = 0;
    float o1, o2, o3, o4, d1, d2, d3, d4;
    sorcon_axisweights(&zero, &zero, &zero, &zero, &o1, &o2, &o3, &o4);
    sorcon_identify(types1, x1, y1, &n1, types2, x2, y2, &n2, partner, count, status, message,
                    &length);
    sorcon_axisweights(&o1, &o2, &o3, &o4, &d1, &d2, &d3, &d4);
}

// Contours first..first + count - 1 of outline 2 rewritten in partner order.
bool rewrite(int16_t *table, int16_t *types, float *x, float *y, const int *capacity,
             int firstContour, int count, const int32_t *partner)
{
    // The contours are gathered in partner order in the work arrays and copied back only when
    // complete, since writing straight into the outline would overwrite contours still to be read.
    // A false return before the copy leaves the outline as it was; a failing segmap leaves it
    // already reordered.
    const int np = lastPoint(table);
    if (np > kSorconMaxPoints)
        return false;
    int f0 = 0, l0 = 0, fe = 0, le = 0;
    const int last = firstContour + count - 1;
    khead_range(&firstContour, table, &f0, &l0);
    khead_range(&last, table, &fe, &le);
    int out = 0;
    for (int i = 0; i < count; ++i) {
        // Partners count from 1 within the block, not within the outline: with firstContour 3,
        // partner 2 means contour 4.
        const int c = firstContour + partner[i] - 1;
        int f, l;
        khead_range(&c, table, &f, &l);
        if (f < 1 || l > np)
            return false;
        for (int p = f; p <= l; ++p, ++out) {
            workTypes[out] = types[p - 1];
            workX[out] = x[p - 1];
            workY[out] = y[p - 1];
        }
    }
    // The block must keep its length, or the copy would run into the contour behind it. Contours
    // of 4, 6 and 5 points taken in the order 3, 1, 2 give 5 + 4 + 6 = 15 points, the same 15
    // places.
    if (out != le - f0 + 1)
        return false;
    std::memcpy(types + f0 - 1, workTypes, sizeof(int16_t) * out);
    std::memcpy(x + f0 - 1, workX, sizeof(float) * out);
    std::memcpy(y + f0 - 1, workY, sizeof(float) * out);
    int st = 0;
    // The table still describes the old order here; it is made anew from the points so that later
    // range lookups find the moved contours.
    segmap(types, x, y, &np, table, capacity, &st);
    return st == 0;
}

// True when partner is a permutation of 1 to count: 2, 1, 3 passes, 2, 2, 3 does not. The length
// test in rewrite cannot replace this, because naming one of two equally long contours twice would
// keep the length and lose the other contour.
bool validPartners(const int32_t *partner, int count)
{
    std::vector<char> seen(count + 1, 0);
    for (int i = 0; i < count; ++i) {
        if (partner[i] < 1 || partner[i] > count || seen[partner[i]])
            return false;
        seen[partner[i]] = 1;
    }
    return true;
}

} // namespace

// Works from the outermost contours inwards: pair the outer ones, then the inner ones level by
// level. Status starts at 1 and becomes 0 only at the very end, so each early return reports
// failure; the return value is 0 either way. Both outlines may already be reordered when it fails,
// and a caller that needs them unchanged must keep a copy, as kxycor_zr does.
int sorcon(int16_t *table1, int16_t *types1, float *x1, float *y1, const int *capacity1,
           int16_t *table2, int16_t *types2, float *x2, float *y2, const int *capacity2,
           int *status)
{
    *status = 1;
    int count = 0, st = 0;
    sorcon_counts(table1, table2, &count, &st);
    if (st != 0)
        return 0;
    // Contradicting relative positions leave no sound pairing.
    sorcon_labels(table1, types1, x1, y1, table2, types2, x2, y2, &count, &st);
    if (st != 0)
        return 0;
    if (lastPoint(table1) > kSorconMaxPoints || lastPoint(table2) > kSorconMaxPoints)
        return 0;
    const int total = rwbContourTotal(table1);
    int fc1 = 0, fp1 = 0, fc2 = 0, fp2 = 0;
    const int cap = kSorconMaxPoints, all1 = total, all2 = rwbContourTotal(table2);
    // Level -1 handles the outermost contours, by the rule of the loop below, where level L pairs
    // contours of nesting L + 1. fc1 and fp1 say how many contours and points at the front take
    // part, and both sides must bring the same number of contours.
    int level = -1;
    sorcon_reorder(&level, &all1, table1, capacity1, types1, x1, y1, workTypes, workX, workY, &cap,
                   &fc1, &fp1, &st);
    if (st == 0)
        sorcon_reorder(&level, &all2, table2, capacity2, types2, x2, y2, workTypes, workX, workY,
                       &cap, &fc2, &fp2, &st);
    if (st != 0 || fc1 != fc2)
        return 0;
    int32_t partner[kAfMaxContours + 1] = {};
    int identified = 0;
    identify(types1, x1, y1, fp1, types2, x2, y2, fp2, partner, &identified, &st);
    if (st != 0 || !validPartners(partner, fc1))
        return 0;
    if (!rewrite(table2, types2, x2, y2, capacity2, 1, fc1, partner))
        return 0;
    // Each round reorders both outlines for the next level and then pairs the contours of nesting
    // level + 1. Outline 2 already follows outline 1 on the levels above, so the same contour
    // number can be compared on both sides.
    for (level = 0; level <= total; ++level) {
        sorcon_reorder(&level, &all1, table1, capacity1, types1, x1, y1, workTypes, workX, workY,
                       &cap, &fc1, &fp1, &st);
        if (st == 0)
            sorcon_reorder(&level, &all2, table2, capacity2, types2, x2, y2, workTypes, workX,
                           workY, &cap, &fc2, &fp2, &st);
        if (st != 0)
            return 0;
        for (int a = 1; a <= fc1;) {
            if (nestingOf(table1, a) != level + 1) {
                ++a;
                continue;
            }
            // Takes the longest run of neighbouring contours of this nesting. At level 0, nestings
            // 0 1 1 0 1 give the runs 2 to 3 and 5 to 5. Pairing run by run keeps a contour from
            // being matched with one that belongs to another run.
            int b = a;
            while (b + 1 <= fc1 && nestingOf(table1, b + 1) == level + 1)
                ++b;
            // Outline 2 must have contours of the same nesting at the same numbers; otherwise the
            // run has no counterpart and the matching gives up.
            for (int c = a; c <= b; ++c)
                if (c > rwbContourTotal(table2) || nestingOf(table2, c) != level + 1)
                    return 0;
            // A run of one contour has just one possible partner and needs no identification. For
            // a longer run the arrays are passed from its first point on, so the partners count
            // from 1 within the run and rewrite gets a as the base.
            if (b > a) {
                int f1, l1, f2, l2, e1, e2, g1, g2;
                khead_range(&a, table1, &f1, &e1);
                khead_range(&b, table1, &g1, &l1);
                khead_range(&a, table2, &f2, &e2);
                khead_range(&b, table2, &g2, &l2);
                identify(types1 + f1 - 1, x1 + f1 - 1, y1 + f1 - 1, l1 - f1 + 1, types2 + f2 - 1,
                         x2 + f2 - 1, y2 + f2 - 1, l2 - f2 + 1, partner, &identified, &st);
                if (st != 0 || !validPartners(partner, b - a + 1))
                    return 0;
                if (!rewrite(table2, types2, x2, y2, capacity2, a, b - a + 1, partner))
                    return 0;
            }
            a = b + 1;
        }
        // The reorder now takes in all contours of outline 1, so no deeper level is left to pair.
        if (fc1 >= total)
            break;
    }
    *status = 0;
    return 0;
}

// The pairwise pass for BE outlines: optional start-point step, then segment matching and point
// insertion for contours whose types still differ. Status is 10 for unequal contour counts and 1
// for a bad range or a failed segment build. A contour that could not be equalized is only
// reported on standard output with status left at 0, so the caller has to compare the types
// afterwards. Changes made before a failure stay in place.
int kxycor(KxyOutline *a, KxyOutline *b, const int *unit, const int *mode, int *status)
{
    (void)unit;
    *status = 0;
    elblo_dummy_for_linker();
    const int n = rwbContourTotal(a->table);
    if (n != rwbContourTotal(b->table)) {
        *status = 10;
        return 0;
    }
    int st = 0;
    kxy_typecheck(a->table, a->types, a->x, a->y, b->table, b->types, b->x, b->y, &st);
    // The ZR form of each outline as it stands at contour k, for kxy_contour.
    // Each contour converts on its own, as the conversion of the whole
    // outline walks it, so only a contour changed since its last conversion
    // converts again; the pieces are laid end to end as the whole outline's
    // conversion lays them. Kept from call to call: fresh arrays of this
    // size each time cost more than the correction itself. Every array is
    // zero outside what the last use wrote, as fresh ones would be.
    struct Piece {
        // beTypes, beX and beY with the capacity are the key, the contour before conversion;
        // types, x, y and status are the result that belongs to it.
        bool valid = false;
        int capacity = 0, status = 0;
        std::vector<int16_t> beTypes, types;
        std::vector<float> beX, beY, x, y;
    };
    // used is how far types, x and y were last written, and fitFrom to fitTo is the part of the
    // fit arrays that may be non-zero; both tell prepare what to clear. first and last are the
    // 1-based range of the current contour. view holds bare pointers into these vectors, so it has
    // to be set again after they may have grown.
    struct Zr {
        std::vector<int16_t> table, types, btypes, otypes;
        std::vector<float> x, y, bx, by, ox, oy, tx, ty, work, cdx, cdy, clen;
        std::vector<Piece> pieces;
        int used = 0, fitFrom = 0, fitTo = 0, first = 0, last = 0;
        KxyZr view{};
    };
    static thread_local Zr zr[2];
    // Conversions of earlier calls, by their contour's bits: the same
    // contour comes back in other outlines (an accented letter keeps its
    // base letter's contours in place), and its conversion reads nothing but
    // its own points and the capacity.
    constexpr size_t kKeptPieces = 4096;
    static thread_local KeptWays<Piece> keptPieces(kKeptPieces);
    // Pieces belong to the outlines of one call. A contour that comes back from an earlier call is
    // found in keptPieces instead.
    for (Zr &z : zr)
        for (Piece &piece : z.pieces)
            piece.valid = false;
    // Only enlarges: old values stay and new places are zero, which the clearing by used and
    // fitFrom to fitTo depends on.
    auto grow = [](auto &v, int size) {
        if (int(v.size()) < size)
            v.resize(size_t(size), 0);
    };
    // Compares bits, not values: 0 and -0 count as different, and a NaN matches the same NaN. A
    // kept result is therefore reused only for exactly the input it was made from.
    auto sameBits = [](const auto &kept, const auto *now, int n) {
        return int(kept.size()) == n && std::memcmp(kept.data(), now, sizeof(*now) * size_t(n)) == 0;
    };
    // Contour c of be as the whole outline's conversion makes it.
    auto convert = [&](Zr &z, const KxyOutline *be, int c, int capacity) -> Piece & {
        if (int(z.pieces.size()) < n)
            z.pieces.resize(size_t(n));
        Piece &piece = z.pieces[size_t(c - 1)];
        int f = 0, l = 0;
        khead_range(&c, be->table, &f, &l);
        const int m = l - f + 1;
        const int16_t *types = be->types + f - 1;
        const float *x = be->x + f - 1, *y = be->y + f - 1;
        // The usual case while kxycor walks the contours: nothing changed here since the last
        // conversion. The capacity is part of the test because the conversion depends on it.
        if (piece.valid && piece.capacity == capacity && sameBits(piece.beTypes, types, m) &&
            sameBits(piece.beX, x, m) && sameBits(piece.beY, y, m))
            return piece;
        // Each point goes in as one 64-bit word, x in the upper half and y in the lower, followed
        // by its type. The hash only finds candidates; the lookup compares the full bits, so two
        // contours with one hash cannot be mixed up.
        uint64_t h = 1469598103934665603ull ^ uint32_t(capacity);
        for (int p = 0; p < m; ++p) {
            uint32_t wx, wy;
            std::memcpy(&wx, x + p, sizeof wx);
            std::memcpy(&wy, y + p, sizeof wy);
            h = (h ^ (uint64_t(wx) << 32 ^ wy)) * 1099511628211ull;
            h = (h ^ uint16_t(types[p])) * 1099511628211ull;
        }
        if (const Piece *seen = keptPieces.find(h, [&](const Piece &e) {
                return e.valid && e.capacity == capacity && sameBits(e.beTypes, types, m) &&
                       sameBits(e.beX, x, m) && sameBits(e.beY, y, m);
            })) {
            // Copied into the contour's own place, so the next round finds it by the direct
            // comparison above.
            piece = *seen;
            return piece;
        }
        piece.beTypes.assign(types, types + m);
        piece.beX.assign(x, x + m);
        piece.beY.assign(y, y + m);
        // The conversion cleans the cubics it walks in place: it works on a
        // copy, at the contour's own place.
        std::copy(types, types + m, z.btypes.begin() + (f - 1));
        std::copy(x, x + m, z.bx.begin() + (f - 1));
        std::copy(y, y + m, z.by.begin() + (f - 1));
        // A table for this contour alone: two words of head for the size 8, then its six words.
        // For contour 3 those are words 14 to 19 of the full table. The point range in them is
        // unchanged, which is why the copies above must lie at the contour's own place.
        int16_t one[8] = {};
        rwbSplitWords(8, one);
        std::copy(be->table + 2 + 6 * (c - 1), be->table + 2 + 6 * c, one + 2);
        grow(z.otypes, capacity);
        grow(z.ox, capacity);
        grow(z.oy, capacity);
        const float scale = 1.0f;
        int count = 0;
        betozrkernel(one, &scale, z.btypes.data(), z.bx.data(), z.by.data(), z.otypes.data(),
                     z.ox.data(), z.oy.data(), &capacity, &count, &piece.status);
        piece.types.assign(z.otypes.begin(), z.otypes.begin() + count);
        piece.x.assign(z.ox.begin(), z.ox.begin() + count);
        piece.y.assign(z.oy.begin(), z.oy.begin() + count);
        piece.capacity = capacity;
        piece.valid = true;
        // A failed conversion is kept as well, with its status, so the same contour fails again
        // without being converted again.
        keptPieces.slot(h, [](const Piece &e) { return e.valid; }) = piece;
        return piece;
    };
    auto prepare = [&](Zr &z, const KxyOutline *be, int k) {
        // Up to 1242 points the result is 10000, as 8 * 1242 + 64 = 10000. Below that, inserted
        // points leave the capacity alone and the kept conversions stay usable; above it, each
        // change of the count changes the capacity and with it the key of every contour.
        const int capacity = std::max(10000, 8 * *be->count + 64);
        z.table.assign(6 * (n + 2) + 8, 0);
        for (auto *v : {&z.types, &z.btypes})
            grow(*v, capacity);
        for (auto *v : {&z.x, &z.y, &z.bx, &z.by, &z.tx, &z.ty, &z.work, &z.cdx, &z.cdy, &z.clen})
            grow(*v, capacity);
        // The whole outline's conversion fails when its points outgrow the
        // capacity, whichever contour they come from.
        int count = 0;
        for (int c = 1; c <= n; ++c) {
            const Piece &piece = convert(z, be, c, capacity);
            const int m = int(piece.types.size());
            // status covers a contour that failed by itself, the second test the sum of them all.
            // used is raised after each piece, so an early return still leaves a true record of
            // what has been written.
            if (piece.status != 0 || m > capacity - count)
                return false;
            std::copy(piece.types.begin(), piece.types.end(), z.types.begin() + count);
            std::copy(piece.x.begin(), piece.x.end(), z.x.begin() + count);
            std::copy(piece.y.begin(), piece.y.end(), z.y.begin() + count);
            count += m;
            z.used = std::max(z.used, count);
        }
        // Clears what a longer earlier outline left behind. If the last use wrote 120 points and
        // this one 100, places 100 to 119 become zero and used drops to 100.
        std::fill(z.types.begin() + count, z.types.begin() + z.used, 0);
        std::fill(z.x.begin() + count, z.x.begin() + z.used, 0.0f);
        std::fill(z.y.begin() + count, z.y.begin() + z.used, 0.0f);
        z.used = count;
        // kxy_contour asks the table for contour ranges only.
        int tcap = int(z.table.size()), s = 0;
        contourranges(z.types.data(), z.x.data(), z.y.data(), &count, z.table.data(), &tcap, &s);
        int sense, nest, f, l;
        // The comma expression looks up contour k only once the ranges were made without error.
        // Sense and nesting are not used here.
        if (s != 0 || (zr4poi(z.table.data(), &k, &sense, &nest, &f, &l, &s), s != 0) || f < 1 ||
            l > count)
            return false;
        // The fit writes only the contour's own points (a short run's
        // arriving tangent two before its end): the margins cover that.
        for (auto *v : {&z.tx, &z.ty, &z.work, &z.cdx, &z.cdy, &z.clen})
            std::fill(v->begin() + z.fitFrom, v->begin() + z.fitTo, 0.0f);
        // Four places of margin on each side. A contour from point 20 to 30 has indices 19 to 29,
        // and the range kept is 15 up to but not including 34. The clearing above used the range
        // of the previous contour, so it must come before these lines.
        z.fitFrom = std::max(0, f - 5);
        z.fitTo = std::min(capacity, l + 4);
        z.first = f;
        z.last = l;
        z.view = {z.table.data(), z.types.data(), z.x.data(), z.y.data(), z.tx.data(),
                  z.ty.data(),    z.work.data(),  z.cdx.data(), z.cdy.data(), z.clen.data()};
        return true;
    };
    // Sets the 1-based range of contour k and tells whether it is non-empty and inside the point
    // count.
    auto range = [](const KxyOutline *be, int k, int *f, int *l) {
        khead_range(&k, be->table, f, l);
        return *f >= 1 && *l <= *be->count && *f <= *l;
    };
    // Needs a successful prepare first, which sets the range and leaves the fit arrays zero.
    auto fit = [](Zr &z) {
        fitcontour(&z.first, &z.last, z.types.data(), z.x.data(), z.y.data(), z.tx.data(),
                   z.ty.data(), z.work.data(), z.cdx.data(), z.cdy.data(), z.clen.data());
    };
    // The start-point steps of earlier contour pairs, by the bits of the BE
    // and ZR contours of both sides: the step reads nothing else (the fit of
    // a ZR contour is made from its own points, zero elsewhere), and it
    // changes nothing but the points of the two BE contours. Another
    // accented letter asks for the pairs of its base letter again.
    struct Step {
        bool valid = false;
        // The sizes are in the order BE contour of a, BE contour of b, ZR contour of a, ZR contour
        // of b, and types, x and y hold the four end to end. The after arrays hold only the two BE
        // contours as the step left them.
        int sizes[4] = {};
        std::vector<int16_t> types, afterTypes;
        std::vector<float> x, y, afterX, afterY;
    };
    constexpr size_t kKeptSteps = 2048;
    static thread_local KeptWays<Step> keptSteps(kKeptSteps);
    // The key of the step now being asked for: filled by askFor, read by hashAsked and sameStep,
    // and valid until the next askFor. Being kept, it does not allocate anew for each contour.
    static thread_local Step asked;
    // The pair's key into asked; false when the BE ranges are not whole
    // contours (the step then refuses on its own).
    auto askFor = [&](int k, int *fa, int *la, int *fb, int *lb) {
        const int total = rwbContourTotal(a->table);
        if (k > total || total != rwbContourTotal(b->table) || !range(a, k, fa, la) ||
            !range(b, k, fb, lb))
            return false;
        int zn0 = 0, zp0 = 0, zn1 = 0, zp1 = 0;
        contourcount(zr[0].table.data(), &zn0, &zp0);
        contourcount(zr[1].table.data(), &zn1, &zp1);
        if (zr[0].last > zp0 || zr[1].last > zp1)
            return false;
        asked.types.clear();
        asked.x.clear();
        asked.y.clear();
        // Appends points f to l, counted from 1, so the half-open range runs from t + f - 1 to t +
        // l.
        auto put = [&](int slot, const int16_t *t, const float *x, const float *y, int f, int l) {
            asked.sizes[slot] = l - f + 1;
            asked.types.insert(asked.types.end(), t + f - 1, t + l);
            asked.x.insert(asked.x.end(), x + f - 1, x + l);
            asked.y.insert(asked.y.end(), y + f - 1, y + l);
        };
        put(0, a->types, a->x, a->y, *fa, *la);
        put(1, b->types, b->x, b->y, *fb, *lb);
        put(2, zr[0].types.data(), zr[0].x.data(), zr[0].y.data(), zr[0].first, zr[0].last);
        put(3, zr[1].types.data(), zr[1].x.data(), zr[1].y.data(), zr[1].first, zr[1].last);
        return true;
    };
    auto hashAsked = [&]() {
        uint64_t h = 1469598103934665603ull;
        for (size_t p = 0; p < asked.types.size(); ++p) {
            uint32_t wx, wy;
            std::memcpy(&wx, &asked.x[p], sizeof wx);
            std::memcpy(&wy, &asked.y[p], sizeof wy);
            h = (h ^ (uint64_t(wx) << 32 ^ wy)) * 1099511628211ull;
            h = (h ^ uint16_t(asked.types[p])) * 1099511628211ull;
        }
        // The sizes count too: contours of 4 and 6 points laid end to end can hold the same points
        // as two of 5.
        for (int size : asked.sizes)
            h = (h ^ uint32_t(size)) * 1099511628211ull;
        return h;
    };
    auto sameStep = [&](const Step &e) {
        return e.valid && std::equal(e.sizes, e.sizes + 4, asked.sizes) &&
               sameBits(e.types, asked.types.data(), int(asked.types.size())) &&
               sameBits(e.x, asked.x.data(), int(asked.x.size())) &&
               sameBits(e.y, asked.y.data(), int(asked.y.size()));
    };
    // The start-point step of contour k; its status as kxy_contour gives it.
    auto startStep = [&](int k) {
        int fallback = 0, st = 0, fa = 0, la = 0, fb = 0, lb = 0;
        // With the contour listing at 2 the step is neither looked up nor kept; kxy_contour then
        // runs each time.
        const bool keyed = contour_listing() != 2 && askFor(k, &fa, &la, &fb, &lb);
        const uint64_t h = keyed ? hashAsked() : 0;
        if (keyed) {
            if (const Step *kept = keptSteps.find(h, sameStep)) {
                const Step &e = *kept;
                // The step keeps the number of points, so the first sizes[0] results go back to
                // contour k of a and the rest to contour k of b, without moving any other contour.
                const size_t na = size_t(e.sizes[0]);
                std::copy(e.afterTypes.begin(), e.afterTypes.begin() + na, a->types + fa - 1);
                std::copy(e.afterX.begin(), e.afterX.begin() + na, a->x + fa - 1);
                std::copy(e.afterY.begin(), e.afterY.begin() + na, a->y + fa - 1);
                std::copy(e.afterTypes.begin() + na, e.afterTypes.end(), b->types + fb - 1);
                std::copy(e.afterX.begin() + na, e.afterX.end(), b->x + fb - 1);
                std::copy(e.afterY.begin() + na, e.afterY.end(), b->y + fb - 1);
                return 0;
            }
        }
        // Fitting is put off until here because a kept step does not need it.
        fit(zr[0]);
        fit(zr[1]);
        kxy_contour(&k, a, b, &zr[0].view, &zr[1].view, &fallback, &st);
        // Failed steps are not kept and run again when asked for again.
        if (!keyed || st != 0)
            return st;
        Step &e = keptSteps.slot(h, [](const Step &s) { return s.valid; });
        e.valid = true;
        std::copy(asked.sizes, asked.sizes + 4, e.sizes);
        // The key was taken before kxy_contour changed the points, whereas the after arrays are
        // read from the outlines now. Taking the key here would file the result under the wrong
        // input.
        e.types = asked.types;
        e.x = asked.x;
        e.y = asked.y;
        e.afterTypes.assign(a->types + fa - 1, a->types + la);
        e.afterTypes.insert(e.afterTypes.end(), b->types + fb - 1, b->types + lb);
        e.afterX.assign(a->x + fa - 1, a->x + la);
        e.afterX.insert(e.afterX.end(), b->x + fb - 1, b->x + lb);
        e.afterY.assign(a->y + fa - 1, a->y + la);
        e.afterY.insert(e.afterY.end(), b->y + fb - 1, b->y + lb);
        return 0;
    };
    for (int k = 1; k <= n; ++k) {
        if (*mode) {
            st = 0;
            // Prepared again for each k, because the insertion for an earlier contour changes
            // points and moves the contours behind it. Contours that stayed the same come from
            // their pieces.
            if (!prepare(zr[0], a, k) || !prepare(zr[1], b, k))
                st = 2;
            else
                st = startStep(k);
            if (st != 0) {
                // The contour is left without segment matching and the walk goes on. Status stays
                // 0, so such a pair shows up only in the later comparison of types.
                std::printf("error in startpoint correction %d!\n", st);
                continue;
            }
        }
        int f1, l1, f2, l2;
        if (!range(a, k, &f1, &l1) || !range(b, k, &f2, &l2)) {
            *status = 1;
            return 0;
        }
        // Equal length and equal types in order. The ranges are captured by reference, so the call
        // after the insertion sees the ranges read again there.
        auto same = [&]() {
            if (l1 - f1 != l2 - f2)
                return false;
            for (int i = 0; i <= l1 - f1; ++i)
                if (a->types[f1 + i - 1] != b->types[f2 + i - 1])
                    return false;
            return true;
        };
        if (same())
            continue;
        // No whole clear of the segment record: the matching and the point
        // insertion read only segments 1 to e2, each cleared as a build
        // appends it.
        int one = 1, e1 = 0, s2 = 0, e2 = 0, cols = 5, rows = 5;
        float d1 = 0, d2 = 0;
        seglist_build_open(a->types, a->x, a->y, &f1, &l1, &one, &e1, &st);
        if (st == 0) {
            // The segments of b follow those of a in the one record: if a has 6 segments, b starts
            // at segment 7.
            s2 = e1 + 1;
            seglist_build_open(b->types, b->x, b->y, &f2, &l2, &s2, &e2, &st);
        }
        if (st != 0) {
            *status = 1;
            return 0;
        }
        seglist_length(&f1, &l1, a->x, a->y, &one, &e1, &cols, &rows, &d1);
        seglist_length(&f2, &l2, b->x, b->y, &s2, &e2, &cols, &rows, &d2);
        seglist_print(&k, &one, &e1, &s2, &e2);
        seglist_level3(&one, &e1, &s2, &e2, &d1, &d2);
        kxy_level3(&k, &one, &e1, &s2, &e2, &st);
        kxy_insertpoints(a, b, &one, &e1, &s2, &e2, &st);
        // The insertion may have lengthened either contour, so the old ranges no longer hold.
        if (!range(a, k, &f1, &l1) || !range(b, k, &f2, &l2))
            continue;
        if (l1 - f1 != l2 - f2) {
            std::printf("different number of digs %d/%d in contour %d\n", l1 - f1 + 1, l2 - f2 + 1,
                        k);
            std::printf("could not prepare contour %d successfully\n", k);
        } else if (!same()) {
            for (int i = 0; i <= l1 - f1; ++i)
                if (a->types[f1 + i - 1] != b->types[f2 + i - 1])
                    std::printf("different type of digs (digs # %d/%d) in contour %d \n", i + 1,
                                i + 1, k);
            std::printf("could not prepare contour %d successfully\n", k);
        }
    }
    return 0;
}

// The pairwise pass for ZR outlines, all or nothing: any failure puts both outlines, their tables
// and the saved header value back. With code 55 the contour matching is skipped and the contours
// are paired in the order they come in. Status is 1 for unequal contour counts, 3 for a contour of
// sense 0, 4 for a bad range or failed segments, and otherwise what sorcon or seglist_equalize
// gave. The return value is 0 in every case, so read the status.
int kxycor_zr(const int *code, float *header1, KxyOutline *a, float *header2, KxyOutline *b,
              const int *columns, const int *rows, const float *tolerance, int *status)
{
    *status = 0;
    // What the outlines were, for a failure halfway.
    struct Saved {
        std::vector<int16_t> table, types;
        std::vector<float> x, y;
        int count;
        float points;
    };
    auto save = [](const KxyOutline *o, const float *h) {
        return Saved{std::vector<int16_t>(o->table, o->table + o->tableCapacity),
                     std::vector<int16_t>(o->types, o->types + *o->count),
                     std::vector<float>(o->x, o->x + *o->count),
                     std::vector<float>(o->y, o->y + *o->count), *o->count, h ? h[7] : 0};
    };
    auto restore = [](KxyOutline *o, float *h, const Saved &s) {
        // Points inserted since then may still lie behind the restored count; only the count marks
        // them as not part of the outline.
        std::copy(s.table.begin(), s.table.end(), o->table);
        std::copy(s.types.begin(), s.types.end(), o->types);
        std::copy(s.x.begin(), s.x.end(), o->x);
        std::copy(s.y.begin(), s.y.end(), o->y);
        *o->count = s.count;
        if (h)
            h[7] = s.points;
    };
    // Has to come before sorcon, which reorders the contours of both outlines in place.
    const Saved savedA = save(a, header1), savedB = save(b, header2);
    auto fail = [&](int st) {
        restore(a, header1, savedA);
        restore(b, header2, savedB);
        *status = st;
        return 0;
    };
    if (*code != 55) {
        int st = 0;
        // sorcon_curvepoints hands back the former setting, which is restored before the status is
        // looked at, so a failed matching does not leave the switch changed for others.
        const int onOutline = 1, before = sorcon_curvepoints(&onOutline);
        sorcon(a->table, a->types, a->x, a->y, &a->tableCapacity, b->table, b->types, b->x, b->y,
               &b->tableCapacity, &st);
        sorcon_curvepoints(&before);
        if (st != 0)
            return fail(st);
    }
    const int n = rwbContourTotal(a->table);
    if (n != rwbContourTotal(b->table))
        return fail(1);
    struct Fit {
        std::vector<float> tx, ty, work, cdx, cdy, clen;
    };
    static thread_local Fit fit[2];
    for (Fit *f : {&fit[0], &fit[1]}) {
        // Sized by capacity and not by count, since equalizing may insert points up to the
        // capacity.
        const int cap = f == &fit[0] ? a->capacity : b->capacity;
        for (auto *v : {&f->tx, &f->ty, &f->work, &f->cdx, &f->cdy, &f->clen})
            v->assign(size_t(std::max(cap, 1)), 0.0f);
    }
    for (int k = 1; k <= n; ++k) {
        int s1 = 0, n1 = 0, fa = 0, la = 0, s2 = 0, n2 = 0, fb = 0, lb = 0, st = 0;
        zr4poi(a->table, &k, &s1, &n1, &fa, &la, &st);
        if (st == 0)
            zr4poi(b->table, &k, &s2, &n2, &fb, &lb, &st);
        // Also refuses a contour of a single point, because fa must be less than la.
        if (st != 0 || fa < 1 || la > *a->count || fb < 1 || lb > *b->count || fa >= la || fb >= lb)
            return fail(4);
        if (s1 == 0 || s2 == 0)
            return fail(3);
        // Both contours must run the same way round before their segments can be paired. The one
        // in b is turned and its sense word, the third of its six, follows: word 2 + 6 + 2 = 10
        // for contour 2.
        if (s1 != s2) {
            reversecontour(&fb, &lb, b->types, b->x, b->y);
            b->table[2 + 6 * (k - 1) + 2] = int16_t(s1);
        }
        Fit &A = fit[0], &B = fit[1];
        // Fitted after the turn, because the tangents and lengths follow the order of the points.
        fitcontour(&fa, &la, a->types, a->x, a->y, A.tx.data(), A.ty.data(), A.work.data(),
                   A.cdx.data(), A.cdy.data(), A.clen.data());
        fitcontour(&fb, &lb, b->types, b->x, b->y, B.tx.data(), B.ty.data(), B.work.data(),
                   B.cdx.data(), B.cdy.data(), B.clen.data());
        seglist_clear();
        // Here f2 and e2 are segment numbers, those of b behind the segments of a; the point
        // ranges are fa to la and fb to lb.
        int one = 1, e1 = 0, f2 = 0, e2 = 0, mode = 3, cols = *columns, rws = *rows;
        float d1 = 0, d2 = 0;
        seglist_build_zr(&fa, &la, a->types, a->x, a->y, A.tx.data(), A.ty.data(), A.work.data(),
                         A.cdx.data(), A.cdy.data(), A.clen.data(), &one, &e1, &st);
        if (st == 0) {
            f2 = e1 + 1;
            seglist_build_zr(&fb, &lb, b->types, b->x, b->y, B.tx.data(), B.ty.data(),
                             B.work.data(), B.cdx.data(), B.cdy.data(), B.clen.data(), &f2, &e2,
                             &st);
        }
        if (st == 0)
            seglist_merge(&one, &e1, &f2, &e2, &mode, tolerance, &st);
        if (st != 0 || e1 < 1 || e2 < f2)
            return fail(4);
        seglist_length(&fa, &la, a->x, a->y, &one, &e1, &cols, &rws, &d1);
        seglist_length(&fb, &lb, b->x, b->y, &f2, &e2, &cols, &rws, &d2);
        seglist_print(&k, &one, &e1, &f2, &e2);
        int p1 = 0, p2 = 0;
        seglist_pair(&p1, &p2, &one, &e1, &f2, &e2, &d1, &d2, a->x, a->y, b->x, b->y);
        // No pair of starting segments was found, so both contours keep their first segment as the
        // start.
        if (p1 == 0 || p2 == 0) {
            p1 = one;
            p2 = f2;
        }
        // The count and the range go in by address, so rotating and equalizing can report inserted
        // points back through a->count, fa and la.
        ZrSide za{a->types, a->x, a->y, A.tx.data(), A.ty.data(), A.work.data(), A.cdx.data(),
                  A.cdy.data(), A.clen.data(), a->count, a->capacity, &fa, &la};
        ZrSide zb{b->types, b->x, b->y, B.tx.data(), B.ty.data(), B.work.data(), B.cdx.data(),
                  B.cdy.data(), B.clen.data(), b->count, b->capacity, &fb, &lb};
        seglist_startrotate(&p1, &p2, &za, &zb, &one, &e1, &f2, &e2);
        seglist_level3(&one, &e1, &f2, &e2, &d1, &d2);
        seglist_equalize(&za, &zb, &one, &e1, &f2, &e2, &st);
        // A failed walk may have inserted points already.
        if (st != 0)
            return fail(st);
        // Brings the table and header in line with the new range before the next round reads
        // contour k + 1 from that table.
        khead_setcount(&k, &n, &fa, &la, a->count, header1, a->table);
        khead_setcount(&k, &n, &fb, &lb, b->count, header2, b->table);
    }
    return 0;
}

// Runs zrtobe_prepare and then shifts the outline so that x counts from the header's xmin: with
// xmin 30 and xmax 530 the header ends at 0 and 500. The shift and the point count are done
// whatever the status. The tolerance is cut to a whole number, so 20.7 acts as 20. prepareZr
// depends on the shift when it adds the left bearing afterwards.
int zrcurveprep(float *x, float *y, int16_t *types, float *tx, float *ty, float *o, float *ex,
                float *ey, float *h, float *header, int16_t *table, const int *capacity,
                const int *mode, int *count, const float *tolerance)
{
    int margin = int(*tolerance);
    const int status = zrtobe_prepare(x, y, types, tx, ty, o, ex, ey, h, header, table, capacity,
                                      mode, count, &margin);
    const float xmin = header[RWB_H_XMIN];
    if (xmin != 0) {
        for (int i = 0; i < *count; ++i)
            x[i] -= xmin;
        header[RWB_H_XMAX] -= xmin;
        header[RWB_H_XMIN] = 0;
    }
    header[RWB_H_POINT_COUNT] = float(*count);
    return status;
}

namespace {

// Two ZR records made point-compatible. The steps work on copies of the
// headers: the points end in drawing coordinates, and the records' own
// headers are brought in line with them at the end.
void prepareZr(RwbCharacter *a, RwbCharacter *b)
{
    enum { kHeaderValues = 17 };
    struct Source {
        RwbCharacter *rec;
        float header[kHeaderValues];
        int count, capacity;
        std::vector<float> fit[6];
        // The table from the types when the count moved; sense and nesting
        // stay, as no contour start merges or goes in.
        void recount(int before)
        {
            // With an unchanged count the table is still right and is left alone.
            if (count == before)
                return;
            int st = 0;
            contourtable(rec->types, &count, rec->contours, &rec->contourCapacity, &st);
            header[RWB_H_POINT_COUNT] = float(count);
        }
    };
    Source src[2];
    RwbCharacter *recs[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        Source &s = src[i];
        s.rec = recs[i];
        std::copy(s.rec->header, s.rec->header + kHeaderValues, s.header);
        s.count = rwb_get_point_count(s.rec);
        s.capacity = s.rec->pointCapacity;
        for (std::vector<float> &f : s.fit)
            f.assign(size_t(std::max(s.capacity, 1)), 0.0f);
    }
    // Only points at one place merge.
    const float merge = 0;
    for (Source &s : src) {
        const int before = s.count;
        mergeclosepoints(&s.count, s.rec->types, s.rec->x, s.rec->y, &merge);
        s.recount(before);
    }
    const int curveMode = 2;
    const float curveTolerance = 20;
    for (Source &s : src) {
        const int before = s.count;
        RwbCharacter *r = s.rec;
        zrcurveprep(r->x, r->y, r->types, s.fit[0].data(), s.fit[1].data(), s.fit[2].data(),
                    s.fit[3].data(), s.fit[4].data(), s.fit[5].data(), s.header, r->contours,
                    &s.capacity, &curveMode, &s.count, &curveTolerance);
        s.recount(before);
    }
    // zrcurveprep left x measured from xmin, so adding the left bearing puts both outlines on a
    // common origin. An outline with bearing 40 now has its left edge at 40.
    for (Source &s : src)
        for (int i = 0; i < s.count; ++i)
            s.rec->x[i] += s.header[RWB_H_LSB];
    // Code 0 makes kxycor_zr match the contours itself. When it fails it puts the outlines back,
    // so the header update below fits either outcome, and the final comparison in
    // rwb_interpol_prepare decides.
    int code = 0, cols = 5, rows = 5, st = 0;
    const float tolerance = 0;
    KxyOutline ka{a->contours, a->contourCapacity, a->types, a->x, a->y, &src[0].count,
                  src[0].capacity};
    KxyOutline kb{b->contours, b->contourCapacity, b->types, b->x, b->y, &src[1].count,
                  src[1].capacity};
    kxycor_zr(&code, src[0].header, &ka, src[1].header, &kb, &cols, &rows, &tolerance, &st);
    // The points moved and may have gone beyond the box: a header left as
    // it came would place the outline elsewhere.
    for (Source &s : src) {
        rwb_set_lsb(s.rec, double(s.header[RWB_H_LSB]));
        rwb_set_point_count(s.rec, s.count);
        rwb_update_header(s.rec, 0, 1);
    }
}

} // namespace

// Returns 1 when both records have the same format, the same number of points above zero and the
// same type at each place. Coordinates and contour tables play no part. Contour starts agree as
// well, since they are points of type 12.
int rwb_interpol_compatible(const RwbCharacter *a, const RwbCharacter *b)
{
    if (!a || !b || !a->types || !b->types)
        return 0;
    if ((rwb_get_flags(a) & RWB_FORMAT_MASK) != (rwb_get_flags(b) & RWB_FORMAT_MASK))
        return 0;
    const int n = rwb_get_point_count(a);
    if (n <= 0 || n != rwb_get_point_count(b))
        return 0;
    return std::equal(a->types, a->types + n, b->types) ? 1 : 0;
}

// Changes both records in place. The result comes from the comparison at the end, 0 for compatible
// and 1 for not, so an error printed on the way does not by itself decide it. Records of a format
// other than BE or ZR are compared without being changed.
int rwb_interpol_prepare(RwbCharacter *a, RwbCharacter *b)
{
    if (!a || !b)
        return 1;
    const int na = rwb_get_point_count(a), nb = rwb_get_point_count(b);
    const int fa = rwb_get_flags(a) & RWB_FORMAT_MASK, fb = rwb_get_flags(b) & RWB_FORMAT_MASK;
    bool ok = true;
    if (na == 0 && nb == 0) {
        std::printf("No digs. Nothing to prepare\n");
        ok = false;
    }
    if (na == 0 || nb == 0 || fa != fb) {
        std::printf("One contour has no digs\n ");
        ok = false;
    }
    if (ok && (!a->types || !b->types || !a->contours || !b->contours))
        ok = false;
    if (ok && (fa == RWB_FORMAT_BE || fa == RWB_FORMAT_ZR)) {
        // Smooth BE points count as corners here; ZR keeps its tangent points.
        auto smooth = [fa](RwbCharacter *r, int n) {
            for (int i = 0; i < n && fa == RWB_FORMAT_BE; ++i)
                if (r->types[i] == 15)
                    r->types[i] = 13;
        };
        smooth(a, na);
        smooth(b, nb);
        int st = 0, ca = a->contourCapacity, cb = b->contourCapacity;
        // ZR curve points lie on the outline: the contours nest as the
        // matching will see them.
        const int onOutline = fa == RWB_FORMAT_ZR, before = sorcon_curvepoints(&onOutline);
        segmap(a->types, a->x, a->y, &na, a->contours, &ca, &st);
        if (st == 0)
            segmap(b->types, b->x, b->y, &nb, b->contours, &cb, &st);
        sorcon_curvepoints(&before);
        // Only BE is matched here. ZR goes through prepareZr first, which merges points and
        // prepares the curves, and is matched after that.
        if (st == 0 && fa == RWB_FORMAT_BE)
            sorcon(a->contours, a->types, a->x, a->y, &ca, b->contours, b->types, b->x, b->y, &cb,
                   &st);
        if (st == 0 && fa == RWB_FORMAT_ZR) {
            prepareZr(a, b);
        } else if (st != 0) {
            std::printf("<rwb_interpol_prepare> bad status sorcon %ld\n", long(st));
        } else if (fa == RWB_FORMAT_BE) {
            // Point counts that kxycor raises through the pointers in ka and kb. They are written
            // back to the records even when it reports an error, because points may have been
            // inserted before that.
            int ca2 = na, cb2 = nb;
            KxyOutline ka{a->contours, ca, a->types, a->x, a->y, &ca2, a->pointCapacity};
            KxyOutline kb{b->contours, cb, b->types, b->x, b->y, &cb2, b->pointCapacity};
            const int unit = rwb_get_unit(a, 15000), mode = 1;
            kxycor(&ka, &kb, &unit, &mode, &st);
            if (st != 0)
                std::printf("<rwb_interpol_prepare> status kxycorrect or kxycorr_level_3 %ld\n",
                            long(st));
            // Needed a second time, over the new counts, because the final comparison takes 13 and
            // 15 for different types.
            smooth(a, ca2);
            smooth(b, cb2);
            rwb_set_point_count(a, ca2);
            rwb_set_point_count(b, cb2);
        }
    }
    return rwb_interpol_compatible(a, b) ? 0 : 1;
}

// Appends the blend to the points t already has. A factor of 0 gives a and 1 gives b, and values
// outside that range extrapolate, as nothing limits them. The two low bits of mode choose an
// anchor and bit 4 the blended width. The point types must agree throughout; rwb_interpol_prepare
// brings that about.
int rwb_interpolate(RwbCharacter *t, RwbCharacter *a, RwbCharacter *b, const float *fx,
                    const float *fy, const float *dx, const float *dy, const unsigned *mode)
{
    if (!t || !a || !b)
        return RWB_BAD_ARGUMENT;
    const int n = rwb_get_point_count(a);
    if (n < 1 || rwb_get_point_count(b) != n || !a->types || !b->types)
        return RWB_BAD_ARGUMENT;
    const int nt = rwb_get_point_count(t);
    const int grown = rwb_resize_points(t, 1, nt + n);
    if (grown != 0)
        return grown;
    const float cx = 1 - *fx, cy = 1 - *fy;
    // The x where the left bearing starts: xmin 100 with bearing 40 gives 60. If the origin of t
    // is 10, the points of a move by 10 - 60 = -50, so all three records share one origin.
    auto origin = [](const RwbCharacter *r) { return rwb_get_xmin(r) - float(rwb_get_lsb(r)); };
    const float sA = origin(t) - origin(a), sB = origin(t) - origin(b);
    float ox = *dx, oy = *dy;
    // Keeps the lower left corner in place while the factors change. With corners at x 100 and 200
    // and a factor of 0.25, the blended corner is at 125; mode 1 moves it by -25 to the corner of
    // a, mode 2 by 75 to that of b, and mode 3 by 25 to the middle. dx and dy are added on top.
    if (*mode & 3) {
        const float RA = rwb_get_xmin(a) + sA, RB = rwb_get_xmin(b) + sB;
        const float VA = rwb_get_ymin(a), VB = rwb_get_ymin(b);
        const float X = cx * RA + *fx * RB, Y = cy * VA + *fy * VB;
        float Z = RA, W = VA;
        if ((*mode & 3) == 2) {
            Z = RB;
            W = VB;
        } else if ((*mode & 3) == 3) {
            Z = (RA + RB) / 2;
            W = (VA + VB) / 2;
        }
        ox = Z - X + *dx;
        oy = W - Y + *dy;
    }
    const int32_t *selection = rwb_selection(a, RWB_SELECTION_GET);
    // Check every point before the first is appended: a mismatch leaves t as it was.
    int j = -1;
    for (int k = 0; k < n; ++k) {
        if (a->types[k] == 12)
            ++j;
        // Refusing points ahead of the first contour start, where j is still -1, also keeps the
        // selection lookup below from reading in front of its array.
        if (j < 0 || b->types[k] != a->types[k])
            return RWB_BAD_ARGUMENT;
    }
    int out = nt;
    j = -1;
    for (int k = 0; k < n; ++k) {
        if (a->types[k] == 12)
            ++j;
        // The selection has one entry per contour and j is the contour's number from 0. Without a
        // selection every contour is taken.
        if (selection && selection[j] == 0)
            continue;
        t->types[out] = a->types[k];
        t->x[out] = (a->x[k] + sA) * cx + (b->x[k] + sB) * *fx + ox;
        t->y[out] = a->y[k] * cy + b->y[k] * *fy + oy;
        ++out;
    }
    // Only now do the new points belong to t. With a selection there are fewer than the n places
    // made for them.
    rwb_set_point_count(t, out);
    // Uses the x factor alone: widths 500 and 700 at 0.25 give 550. Without this bit the width is
    // not set here.
    if (*mode & 4)
        rwb_set_width(t, double(cx) * rwb_get_width(a) + double(*fx) * rwb_get_width(b));
    return 0;
}
