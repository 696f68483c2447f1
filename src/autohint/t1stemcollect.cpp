/*
 * Builds the horizontal and vertical stem tables of a glyph from point pairs and gives the records
 * on a stem's edge that stem's number. t1hints_collect_stems turns the pairs into stems, adds
 * reference stems for lines, marks and overshoots on the horizontal side, and sorts each table at
 * the end. Axis lets the same marking and sorting code serve y with hstem and x with vstem. The
 * numbers are 1-based places in the tables, so a table may only be reordered together with its
 * records, as sortAxis does. A full table does not stop the work; it shows in the returned status.
 */
#include "t1stemcollect.h"

#include <algorithm>
#include <cstdlib>

namespace {

enum { G = T1_REFERENCE_WIDTH, OVERSHOOT = 20 };

// A view of the caller's records in one direction. Its const methods still write stem numbers,
// through the pointer.
struct Axis {
    T1Point *r;
    int n;
    bool vertical;
    int coord(int i) const { return vertical ? r[i].x : r[i].y; }
    int16_t &number(int i) const { return vertical ? r[i].vstem : r[i].hstem; }
    // Contour starts and T1P_END records count as on the curve too.
    bool on(int i) const { return r[i].type != 14; }

    int contourEnd(int i) const
    {
        for (int k = i + 1; k < n; ++k)
            if (r[k].type == T1P_END)
                return k;
        return -1;
    }
    int contourStart(int i) const
    {
        for (int k = i - 1; k >= 0; --k)
            if (r[k].type == 12)
                return k;
        return -1;
    }
    // The range check lets callers pass i - 1 or i + 1 at either end of the records.
    bool sameLine(int k, int i) const { return k >= 0 && k < n && on(k) && coord(k) == coord(i); }

    // Record i and its neighbours on the same line carry stem k.
    void mark(int i, int k) const
    {
        // Overwrites an earlier number, so the last pair to touch a point wins; byEdges, in
        // contrast, fills only blanks.
        number(i) = int16_t(k);
        const int16_t type = r[i].type;
        // The start and end records of a contour are the same place, so one takes the number with
        // the other, and the start's neighbour backwards is the record before the end. With types
        // 12, 13, 13, -1 at 0 to 3, marking 0 also marks 3 and tests 1 and 2.
        if (type == 12) {
            if (sameLine(i + 1, i))
                number(i + 1) = int16_t(k);
            const int e = contourEnd(i);
            if (e >= 0) {
                number(e) = int16_t(k);
                if (sameLine(e - 1, i))
                    number(e - 1) = int16_t(k);
            }
        } else if (type == T1P_END) {
            if (sameLine(i - 1, i))
                number(i - 1) = int16_t(k);
            const int s = contourStart(i);
            if (s >= 0) {
                number(s) = int16_t(k);
                if (sameLine(s + 1, i))
                    number(s + 1) = int16_t(k);
            }
        } else {
            if (sameLine(i - 1, i)) {
                number(i - 1) = int16_t(k);
                if (r[i - 1].type == 12)
                    if (const int e = contourEnd(i - 1); e >= 0)
                        number(e) = int16_t(k);
            }
            if (sameLine(i + 1, i)) {
                number(i + 1) = int16_t(k);
                if (r[i + 1].type == T1P_END)
                    if (const int s = contourStart(i + 1); s >= 0)
                        number(s) = int16_t(k);
            }
        }
    }
};

bool hasEdge(const T1StemTable *t, int v)
{
    for (int s = 0; s < t->count; ++s)
        if (t->stems[s].position == v || t->stems[s].position + t->stems[s].width == v)
            return true;
    return false;
}

int find(const T1StemTable *t, int p, int w)
{
    // Returns the number as the records store it, index plus one, which leaves 0 for not found.
    for (int s = 0; s < t->count; ++s)
        if (t->stems[s].position == p && t->stems[s].width == w)
            return s + 1;
    return 0;
}

// The new stem's number, 0 when the table is full (and *full set).
int append(T1StemTable *t, int p, int w, bool *full)
{
    // Position and width are stored in 16 bits, so a value outside that range is refused like a
    // stem too many and raises the same flag.
    if (t->count >= T1_STEM_ROOM || p < -32768 || p > 32767 || w < -32768 || w > 32767) {
        *full = true;
        return 0;
    }
    t->stems[t->count] = T1Stem{int16_t(p), int16_t(w)};
    return ++t->count;
}

// Records not off-curve without a number take the first stem with an edge
// at their coordinate.
void byEdges(const Axis &a, const T1StemTable *t)
{
    for (int i = 0; i < a.n; ++i) {
        if (!a.on(i) || a.number(i))
            continue;
        for (int s = 0; s < t->count; ++s) {
            const T1Stem &st = t->stems[s];
            if (st.position == a.coord(i) || st.position + st.width == a.coord(i)) {
                a.number(i) = int16_t(s + 1);
                break;
            }
        }
    }
}

// Orders by position, then width; a width stays below 100000 and cannot reach the next position's
// keys. 700 with width 20 gives 70000020 and -200 with width 20 gives -20000020, so at one
// negative position the wider stem comes first.
long long keyOf(const T1Stem &s)
{
    // Wider than 32 bits: positions beyond 21474 would wrap there.
    return s.position >= 0 ? s.position * 100000LL + s.width : s.position * 100000LL - s.width;
}

void sortAxis(const Axis &a, T1StemTable *t)
{
    int order[T1_STEM_ROOM];
    for (int s = 0; s < t->count; ++s)
        order[s] = s;
    std::stable_sort(order, order + t->count,
                     [&](int p, int q) { return stem_key_compare(&t->stems[p], &t->stems[q]) < 0; });
    // order maps new places to old ones; place is the inverse, in 1-based numbers. Stems at 700
    // and 0 give order {1, 0}, so place[1] = 2 and place[2] = 1, and records numbered 1 become 2.
    int16_t place[T1_STEM_ROOM + 1] = {0};
    T1Stem sorted[T1_STEM_ROOM];
    for (int s = 0; s < t->count; ++s) {
        sorted[s] = t->stems[order[s]];
        place[order[s] + 1] = int16_t(s + 1);
    }
    std::copy(sorted, sorted + t->count, t->stems);
    for (int i = 0; i < a.n; ++i) {
        const int k = a.number(i);
        // A number outside the table is reset to 0 rather than used as an index.
        a.number(i) = k >= 1 && k <= t->count ? place[k] : 0;
    }
}

// The line a code names, or false for a value that is no code.
bool lineOf(uint16_t code, const T1Lines *l, int *v)
{
    switch (code) {
    case T1_CODE_CAPLINE: *v = l->cap; return true;
    case T1_CODE_XLINE: *v = l->xline; return true;
    case T1_CODE_BASELINE: *v = 0; return true;
    case T1_CODE_DESCENDER: *v = l->descender; return true;
    default: return false;
    }
}

// A record's reference value as a full code, or 0: a narrow stream carries
// the codes as their low byte.
uint16_t codeOf(uint16_t reference, int n)
{
    if (reference >= T1_CODE_DESCENDER)
        return reference;
    // The test against n keeps a real point reference from being read as a code: 253 in a glyph of
    // 100 points becomes 0xFFFD, in one of 300 points it gives 0.
    if (reference >= 252 && reference <= 255 && reference >= n)
        return uint16_t(reference | 0xFF00);
    return 0;
}

} // namespace

int stem_key_compare(const void *a, const void *b)
{
    const long long ka = keyOf(*static_cast<const T1Stem *>(a)), kb = keyOf(*static_cast<const T1Stem *>(b));
    return ka < kb ? -1 : ka > kb ? 1 : 0;
}

// The hstem and vstem fields of the records should be 0 on entry, as extbs_decode leaves them,
// since byEdges keeps any number it finds. The tables are emptied here.
int t1hints_collect_stems(T1Point *records, const T1Metrics *metrics, const T1Lines *lines, int ignoreBaselines,
                          const StemPairList *horizontal, const StemPairList *vertical, T1StemTable *hstems,
                          T1StemTable *vstems)
{
    const int n = metrics->n;
    const int C = lines->cap, X = lines->xline, D = lines->descender;
    const int ymin = metrics->ymin, ymax = metrics->ymax;
    hstems->count = vstems->count = 0;
    bool full = false;
    const Axis h{records, n, false}, v{records, n, true};

    // Horizontal 1 to 3: the pairs.
    bool xFlag = false, capFlag = false;
    auto lies = [&](int value) {
        for (int i = 0; i < n; ++i)
            if (records[i].y == value)
                return true;
        return false;
    };
    for (int p = 0; p < horizontal->count && p < T1_PAIR_ROOM; ++p) {
        // An entry below n is a record index, anything else is tried as a line code. An entry that
        // is neither leaves its has at false.
        const uint16_t e[2] = {horizontal->entries[2 * p], horizontal->entries[2 * p + 1]};
        int value[2] = {0, 0};
        bool has[2] = {false, false};
        for (int k = 0; k < 2; ++k) {
            if (e[k] < n) {
                value[k] = records[e[k]].y;
                has[k] = true;
            } else if (lineOf(e[k], lines, &value[k])) {
                // A line serves as an edge only if some record, on or off the curve, lies exactly
                // at its height.
                has[k] = lies(value[k]);
            }
        }
        // If the first entry is on the x or cap line and the second gave no edge, the baseline is
        // taken as the partner, even though no record lies there.
        if (has[0] && !has[1] && (value[0] == X || value[0] == C)) {
            value[1] = 0;
            has[1] = true;
        }
        if (!has[0] || !has[1] || value[0] == value[1])
            continue;
        const int P = std::min(value[0], value[1]), W = std::abs(value[0] - value[1]);
        // An equal stem is reused, so several pairs can number their points with one entry. Only
        // new stems are held to the glyph's height.
        int k = find(hstems, P, W);
        if (!k && W <= ymax - ymin) {
            if (P == 0 && (P + W == X || P + W == C)) {
                // A baseline-to-line stem stands for the line's reference stem.
                xFlag = xFlag || P + W == X;
                // The flag makes step 4 add a stem just below the line: with a cap line of 700,
                // the pair 0 to 700 is dropped here and 700 - G to 700 is added instead. Its
                // points get their numbers from byEdges.
                capFlag = capFlag || P + W == C;
                continue;
            }
            k = append(hstems, P, W, &full);
        }
        // A line code has no record to mark, so only entries below n are passed on.
        if (k)
            for (int j = 0; j < 2; ++j)
                if (e[j] < n)
                    h.mark(e[j], k);
    }
    // 4. Reference stems.
    if (!ignoreBaselines) {
        // Stems for the cap and x lines hang below the line, those for the baseline and descender
        // stand on it. Each is added only if no stem has an edge there yet, and the baseline stem
        // needs no other condition.
        if ((ymax == C || capFlag) && !hasEdge(hstems, C))
            append(hstems, C - G, G, &full);
        if ((ymax == X || xFlag) && !hasEdge(hstems, X))
            append(hstems, X - G, G, &full);
        if (!hasEdge(hstems, 0))
            append(hstems, 0, G, &full);
        if (ymin == D && !hasEdge(hstems, D))
            append(hstems, D, G, &full);
    }
    // 5. Points on the stems' edges.
    byEdges(h, hstems);
    if (!ignoreBaselines) {
        // 6. Reference-line marks of points.
        for (int i = 0; i < n; ++i) {
            const uint16_t code = codeOf(records[i].reference, n);
            if (!code)
                continue;
            // A marked point beyond its line takes the stem with it: with an x line of 500, a mark
            // at y = 510 puts the upper edge at 510, while one at 490 leaves it at 500.
            const int y = records[i].y;
            int P = 0;
            bool add = false;
            switch (code) {
            case T1_CODE_DESCENDER: P = std::min(y, D); add = !hasEdge(hstems, P); break;
            case T1_CODE_XLINE: P = std::max(y, X) - G; add = !hasEdge(hstems, P + G); break;
            case T1_CODE_CAPLINE: P = std::max(y, C) - G; add = !hasEdge(hstems, P + G); break;
            default: P = std::min(y, 0); add = !hasEdge(hstems, P); break;
            }
            if (!add)
                continue;
            const int k = append(hstems, P, G, &full);
            // A point that ends up on neither edge, such as the one at 490, stays without this
            // stem's number.
            if (k && (y == P || y == P + G) && !records[i].hstem)
                records[i].hstem = int16_t(k);
        }
        // 7. Overshoots beyond the lines.
        auto overshoot = [&](int P) {
            // The loop condition tests k, so a refused stem numbers no points.
            const int k = append(hstems, P, G, &full);
            for (int i = 0; k && i < n; ++i)
                if (h.on(i) && !records[i].hstem && (records[i].y == P || records[i].y == P + G))
                    records[i].hstem = int16_t(k);
        };
        // The window is open at both ends: a ymin of -19 to -1 counts as an overshoot, -20 does
        // not.
        if (-OVERSHOOT < ymin && ymin < 0 && !hasEdge(hstems, ymin))
            overshoot(ymin);
        if (C < ymax && ymax < C + OVERSHOOT && !hasEdge(hstems, ymax))
            overshoot(ymax - G);
        if (X < ymax && ymax < X + OVERSHOOT && !hasEdge(hstems, ymax))
            overshoot(ymax - G);
        // Unlike the other windows this one includes the line itself, so ymin == D qualifies if no
        // stem has an edge there.
        if (D - OVERSHOOT < ymin && ymin <= D && !hasEdge(hstems, ymin))
            overshoot(ymin);
    }
    // Sorting waits until here because the steps above write numbers in the order of appending.
    sortAxis(h, hstems);

    // Vertical 1: the pairs.
    for (int p = 0; p < vertical->count && p < T1_PAIR_ROOM; ++p) {
        const uint16_t a = vertical->entries[2 * p], b = vertical->entries[2 * p + 1];
        // The lines are heights and mean nothing for x, so a pair with a line code is passed over.
        if (a >= n || b >= n)
            continue;
        const int P = std::min(records[a].x, records[b].x), W = std::abs(records[a].x - records[b].x);
        int k = find(vstems, P, W);
        if (!k && W <= metrics->xsize)
            k = append(vstems, P, W, &full);
        if (k) {
            v.mark(a, k);
            v.mark(b, k);
        }
    }
    // 2, 3. Points on the edges; without stems the glyph's width, which its
    // leftmost and rightmost points then carry.
    byEdges(v, vstems);
    if (!vstems->count) {
        // The fallback stem runs from 0, where intbs2extbs puts the leftmost point, to xsize. For
        // a width of 600, the points at x = 0 and x = 600 get number 1, which takes a second pass
        // of byEdges as the first met an empty table.
        append(vstems, 0, metrics->xsize, &full);
        byEdges(v, vstems);
    }
    sortAxis(v, vstems);
    // The tables and numbers are usable with this status too; they just lack the refused stems.
    return full ? T1_STEMS_FULL : 0;
}
