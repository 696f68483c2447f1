/*
 * Writes the instruction codes of a hinting glyph as readable hint text, one command per line
 * ended by a carriage return. hint_text_build goes through the code records kind by kind, y before
 * x: anchors, then stems, then on x the side bearings. Cvt looks up the control value number a
 * command may name, segments and contour_family_range find further lines at the same level to be
 * aligned, and Text collects the output. Text remembers a failed allocation, so the commands are
 * written unchecked and failure is tested once at the end.
 */
#include "hinttext.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// A text that grows as it is written; failed is set when memory ran out.
struct Text {
    char *b = nullptr;
    size_t length = 0, capacity = 0;
    bool failed = false;

    void add(const char *format, ...)
    {
        // After a failure each further call does nothing, which keeps a text with a gap in it from
        // being handed out.
        if (failed)
            return;
        char line[160];
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        if (n <= 0)
            return;
        // vsnprintf returns the full length even when it had to cut the line, so the copy is held
        // to the 159 characters really there. The terminating zero is not copied.
        const size_t k = size_t(n) < sizeof line ? size_t(n) : sizeof line - 1;
        if (!reserve(length + k))
            return;
        std::memcpy(b + length, line, k);
        length += k;
    }
    bool reserve(size_t n)
    {
        if (n <= capacity)
            return true;
        size_t c = capacity ? capacity : 1024;
        while (c < n)
            c *= 2;
        // On failure realloc leaves the old block alone, so b stays valid and is freed by
        // hint_text_build.
        auto *grown = static_cast<char *>(std::realloc(b, c));
        if (!grown) {
            failed = true;
            return false;
        }
        b = grown;
        capacity = c;
        return true;
    }
};

// Contours lie one after another in the point array and store only their last index, so a contour
// starts one past the end of the one before.
int firstHint(const HintGlyph *g, int k)
{
    return k == 0 ? 0 : g->contours[k - 1].last + 1;
}

// Takes the first contour whose last point is not before h, which relies on the ends rising. An h
// past all ends counts as part of the last contour.
int contourOf(const HintGlyph *g, int h)
{
    for (uint32_t k = 0; k < g->contourCount; ++k)
        if (h <= g->contours[k].last)
            return int(k);
    return int(g->contourCount) - 1;
}

bool onCurve(const HintGlyph *g, int h)
{
    return !tt_off_curve(g, h);
}

// Segment starts R at the level of p in contour c (axis 1 horizontal).
template <class Take> void segments(const HintGlyph *g, int c, int p, int axis, Take take)
{
    // s and e are the first and closing points of the contour. When p is the closing point the
    // scan starts at s + 1, leaving out the segment that begins at the contour's first point.
    const int s = firstHint(g, c), e = g->contours[c].last;
    const float level = tt_coord(g, axis, p);
    for (int r = (p == e ? s + 1 : s); r < e; ++r) {
        // Segments that touch p are passed over, as p already has its own command. Both ends must
        // be on-curve and, below, match the level exactly, with no tolerance.
        if (r == p || r + 1 == p || !onCurve(g, r) || !onCurve(g, r + 1))
            continue;
        if (tt_coord(g, axis, r) == level && tt_coord(g, axis, r + 1) == level)
            take(r);
    }
}

struct Preferred {
    int kind;
    int k[4][2]; // classes 2, 3, 4 and any other; -1 for none
};

// List entries tried before the general scan, by code kind and glyph class. When several entries
// hold the wanted value, these decide which number is named. For a RELHORIZLINE in class 3,
// entries 20 and 21 are tried in that order.
const Preferred kPreferred[] = {
    {TT_RELHORIZLINE, {{7, 8}, {20, 21}, {36, 37}, {49, 50}}},
    {TT_RELHORCURVE, {{9, 10}, {22, 23}, {38, 39}, {51, 52}}},
    {TT_RELVERTLINE, {{3, 4}, {16, 17}, {32, 33}, {45, 46}}},
    {TT_RELVERTCURVE, {{5, 6}, {18, 19}, {34, 35}, {47, 48}}},
    {TT_RELLINEFOGL, {{2, 8}, {6, 10}, {4, 12}, {-1, -1}}},
    {TT_RELCURVFOGL, {{2, 8}, {6, 10}, {4, 12}, {-1, -1}}},
};

int classColumn(int glyphClass)
{
    return glyphClass == 2 ? 0 : glyphClass == 3 ? 1 : glyphClass == 4 ? 2 : 3;
}

// Finds control value numbers in the two lists; -1 means none, and the command is then written
// without a number. Numbers for list 1 are the entry itself, or the entry plus 1 for curve
// heights; those for list 0 are the entry plus 65. Null lists make every lookup give -1.
struct Cvt {
    const HintLists *lists;
    int glyphClass;

    const QjPairList *list(int i) const
    {
        return lists ? &lists->list[i] : nullptr;
    }
    // Entry k of an array of a list, when the list holds it.
    static bool at(const QjPairList *l, bool second, int k, int *v)
    {
        // An entry must lie within both count and capacity. On false *v is left untouched, so
        // callers test the result before the value.
        if (!l || k < 0 || k >= l->count || k >= l->capacity)
            return false;
        const int16_t *a = second ? l->second : l->first;
        if (!a)
            return false;
        *v = a[k];
        return true;
    }
    // Looks at one entry only, chosen by class, and accepts it only when it equals y exactly. In
    // class 3 that is entry 10.
    int absolute(float y) const
    {
        static const int k[4] = {8, 10, 12, 10};
        int h = 0;
        const int i = k[classColumn(glyphClass)];
        return at(list(1), false, i, &h) && float(h) == y ? i : -1;
    }
    // The preferred entries go first, then a scan from entry from; the first match wins and offset
    // is added to its position. A match in a preferred entry is thus found even when it lies below
    // from.
    int search(int kind, const QjPairList *l, bool second, int v, int from, int offset) const
    {
        for (const Preferred &p : kPreferred)
            if (p.kind == kind)
                for (int i : p.k[classColumn(glyphClass)]) {
                    int w = 0;
                    if (i >= 0 && at(l, second, i, &w) && w == v)
                        return i + offset;
                }
        for (int i = from; l && i < l->count && i < l->capacity; ++i) {
            int w = 0;
            if (at(l, second, i, &w) && w == v)
                return i + offset;
        }
        return -1;
    }
    // Same order as search, but it compares the first array with a coordinate and adds no offset.
    int height(float y) const
    {
        const QjPairList *l = list(1);
        for (const Preferred &p : kPreferred)
            if (p.kind == TT_RELLINEFOGL)
                for (int i : p.k[classColumn(glyphClass)]) {
                    int w = 0;
                    if (i >= 0 && at(l, false, i, &w) && float(w) == y)
                        return i;
                }
        for (int i = 0; l && i < l->count && i < l->capacity; ++i) {
            int w = 0;
            if (at(l, false, i, &w) && float(w) == y)
                return i;
        }
        return -1;
    }
    int curveHeight(int v) const
    {
        const QjPairList *l = list(1);
        if (!l || v < 0 || v >= l->count)
            return -1;
        return search(TT_RELCURVFOGL, l, true, v, 0, 1);
    }
    // v is looked up as a value in the second array, not used as a position. With v 7 for a
    // RELHORIZLINE in class 2, a match in entry 8 gives 73; failing entries 7 and 8, a match in
    // entry 95 gives 160.
    int width(int kind, int v) const
    {
        const QjPairList *l = list(0);
        if (!l || v < 0 || v >= l->count)
            return -1;
        return search(kind, l, true, v, 92, 65);
    }
};

} // namespace

// Finds the run of contours around c that belong together by nesting. An odd value is rounded down
// to even, and the contour at that index supplies the key; the nearest contours with that key on
// either side bound the run, included for odd values and left out for even ones. A side without a
// match ends at c. For nestings 0, 1, 1, 0 contour 1 gives 0 to 3 and contour 0 gives 0 to 2. The
// order of the contours therefore matters.
void contour_family_range(const HintGlyph *g, int c, int *first, int *last)
{
    *first = *last = c;
    const int n = int(g->contourCount);
    if (c < 0 || c >= n)
        return;
    const int v = g->contours[c].nesting;
    // A negative value stays negative here, -1 giving -2, so the next test leaves the range at c
    // alone.
    const int j = v >= 0 ? v & ~1 : -((-v + 1) & ~1);
    if (j < 0 || j >= n)
        return;
    const int key = g->contours[j].nesting;
    const bool odd = v & 1;
    for (int i = c - 1; i >= 0; --i)
        if (g->contours[i].nesting == key) {
            *first = odd ? i : i + 1;
            break;
        }
    for (int i = c + 1; i < n; ++i)
        if (g->contours[i].nesting == key) {
            *last = odd ? i : i - 1;
            break;
        }
}

// Works on a checked set of blocks put into the glyph for the duration, so that the record readers
// see only that set and the sorts leave the glyph's own codes in their order. The own blocks are
// put back before the text is finished; a return added in between would leave the glyph with the
// wrong ones. A glyph without blocks, points or contours gives 0 and no text.
int hint_text_build(const HintLists *lists, HintGlyph *glyph, GlyfRecord *record)
{
    record->stackDepth = 0;
    record->instructionLength = 0;
    if (!glyph->blocks || !glyph->pointCount || !glyph->contourCount)
        return 0;
    // Unfit contours are no error here, they just give no text.
    if (tt_contours_fit(glyph))
        return 0;
    uint32_t skipped = 0;
    QjInstrBlock *checked = tt_checked_blocks(glyph, &skipped);
    if (!checked)
        return GLYF_NO_MEMORY;
    record->skippedRecords += skipped;
    QjInstrBlock *own = glyph->blocks;
    glyph->blocks = checked;
    HintGlyph *g = glyph;
    const Cvt cvt{lists, record->glyphClass};
    Text t;
    const auto gp = [g](int h) { return hint_to_glyf_point(g, h); };

    // 1. Anchors on y.
    for (int r = 0; r < tt_records(g, TT_ABSHORIZLINE); ++r) {
        const int p = tt_record(g, TT_ABSHORIZLINE, r)[0];
        const int n = cvt.absolute(g->points[p].y);
        // Other segments at this level share the y of p, so they take the same number n.
        const auto anchor = [&](int h) {
            if (n >= 0)
                t.add("YAnchor(%d,%d)\r", gp(h), n);
            else
                t.add("YAnchor(%d)\r", gp(h));
        };
        anchor(p);
        segments(g, contourOf(g, p), p, 1, anchor);
    }
    for (int r = 0; r < tt_records(g, TT_RELLINEFOGL); ++r) {
        const int p = tt_record(g, TT_RELLINEFOGL, r)[0];
        // Looked up by the point's own y, whereas the RELCURVFOGL records below carry the value to
        // look for in their second word.
        const int n = cvt.height(g->points[p].y);
        const auto anchor = [&](int h) {
            if (n >= 0)
                t.add("YAnchor(%d,%d)\r", gp(h), n);
            else
                t.add("YAnchor(%d)\r", gp(h));
        };
        anchor(p);
        segments(g, contourOf(g, p), p, 1, anchor);
    }
    for (int r = 0; r < tt_records(g, TT_HORCURVEXTR); ++r)
        t.add("YAnchor(%d)\r", gp(tt_record(g, TT_HORCURVEXTR, r)[0]));
    for (int r = 0; r < tt_records(g, TT_RELCURVFOGL); ++r) {
        const uint16_t *rec = tt_record(g, TT_RELCURVFOGL, r);
        const int n = cvt.curveHeight(int16_t(rec[1]));
        if (n >= 0)
            t.add("YAnchor(%d,%d)\r", gp(rec[0]), n);
        else
            t.add("YAnchor(%d)\r", gp(rec[0]));
    }

    // 2. Stems on y.
    if (tt_records(g, TT_RELHORIZLINE))
        code_block_sort(&g->blocks[TT_RELHORIZLINE - 1]);
    for (int r = 0; r < tt_records(g, TT_RELHORIZLINE); ++r) {
        const uint16_t *rec = tt_record(g, TT_RELHORIZLINE, r);
        // The reference point is the second word of the record but comes first in the command,
        // followed by the point placed from it.
        const int p = rec[0], ref = rec[1];
        const int n = cvt.width(TT_RELHORIZLINE, int16_t(rec[2]));
        if (n >= 0)
            t.add("YLink(%d,%d,%d,>=)\r", gp(ref), gp(p), n);
        else
            t.add("YDist(%d,%d,>=)\r", gp(ref), gp(p));
        const int c = contourOf(g, p);
        segments(g, c, p, 1, [&](int s) { t.add("YDist(%d,%d) /* line in same contour */\r", gp(p), gp(s)); });
        int first = c, last = c;
        contour_family_range(g, c, &first, &last);
        // Lines of neighbouring contours at the same level are tied to p as well, so that they
        // move together with the stem edge.
        for (int o = first; o <= last; ++o)
            if (o != c && o >= 0 && o < int(g->contourCount))
                segments(g, o, p, 1, [&](int s) {
                    if (n >= 0)
                        t.add("YDist(%d,%d) /* found another line segment */ \r", gp(p), gp(s));
                    else
                        t.add("YDist(%d,%d)   /* found another line segment */ \r", gp(p), gp(s));
                });
    }
    if (tt_records(g, TT_RELHORCURVE))
        code_block_sort(&g->blocks[TT_RELHORCURVE - 1]);
    for (int r = 0; r < tt_records(g, TT_RELHORCURVE); ++r) {
        const uint16_t *rec = tt_record(g, TT_RELHORCURVE, r);
        const int n = cvt.width(TT_RELHORCURVE, int16_t(rec[2]));
        if (n >= 0)
            t.add("YLink(%d,%d,%d,>=)\r", gp(rec[1]), gp(rec[0]), n);
        else
            t.add("YDist(%d,%d,>=)\r", gp(rec[1]), gp(rec[0]));
    }

    // 3. Side extremes.
    int left = -1, right = -1;
    // Set when the extreme is the reference point of its stem, the second word of the record. Step
    // 6 needs this to choose the direction of the side bearing command.
    bool leftRef = false, rightRef = false;
    for (int kind : {TT_RELVERTLINE, TT_RELVERTCURVE})
        for (int r = 0; r < tt_records(g, kind); ++r) {
            const uint16_t *rec = tt_record(g, kind, r);
            for (int w = 0; w < 2; ++w) {
                const int h = rec[w];
                // The comparison is strict, so among points with equal x the first one met is
                // kept, along with its role.
                if (left < 0 || g->points[h].x < g->points[left].x) {
                    left = h;
                    leftRef = w == 1;
                }
                if (right < 0 || g->points[h].x > g->points[right].x) {
                    right = h;
                    rightRef = w == 1;
                }
            }
        }
    // No vertical stem, or one point serving as both extremes: the extremes are then taken over
    // all points and both count as references.
    if (left < 0 || left == right) {
        left = right = 0;
        for (uint32_t h = 1; h < g->pointCount; ++h) {
            if (g->points[h].x < g->points[left].x)
                left = int(h);
            if (g->points[h].x > g->points[right].x)
                right = int(h);
        }
        leftRef = rightRef = true;
    }
    // The two side bearing points are numbered right after the outline. The last hinting point is
    // a closing point and is written first in its contour, so the one before it has the highest
    // number: a single contour held with 5 points has outline points 0 to 3 and side points 4 and
    // 5.
    const int leftSide = (g->pointCount >= 2 ? gp(int(g->pointCount) - 2) : 0) + 1, rightSide = leftSide + 1;
    bool leftWritten = false, rightWritten = false;
    // A point level with an extreme that is a reference is tied to that extreme; any other is
    // anchored by itself. The left side is tested first. count is true for points named by a
    // record and false for segments found beside them, so only the former can make step 6 skip a
    // side bearing.
    const auto choose = [&](int h, bool count) {
        if (g->points[h].x == g->points[left].x && leftRef) {
            t.add("XDist(%d,%d)\r", gp(left), gp(h));
            leftWritten = leftWritten || count;
        } else if (g->points[h].x == g->points[right].x && rightRef) {
            t.add("XDist(%d,%d)\r", gp(right), gp(h));
            rightWritten = rightWritten || count;
        } else {
            t.add("XAnchor(%d)\r", gp(h));
        }
    };

    // 4. Anchors on x.
    for (int r = 0; r < tt_records(g, TT_ABSVERTLINE); ++r) {
        const int p = tt_record(g, TT_ABSVERTLINE, r)[0];
        choose(p, true);
        segments(g, contourOf(g, p), p, 0, [&](int s) { choose(s, false); });
    }
    for (int r = 0; r < tt_records(g, TT_VERTCURVEXTR); ++r)
        choose(tt_record(g, TT_VERTCURVEXTR, r)[0], true);

    // 5. Stems on x.
    if (tt_records(g, TT_RELVERTLINE))
        code_block_sort(&g->blocks[TT_RELVERTLINE - 1]);
    for (int r = 0; r < tt_records(g, TT_RELVERTLINE); ++r) {
        const uint16_t *rec = tt_record(g, TT_RELVERTLINE, r);
        // Read as on y: the link runs from the second word to the first, and the third word
        // selects the width.
        const int p = rec[0], ref = rec[1];
        const int n = cvt.width(TT_RELVERTLINE, int16_t(rec[2]));
        if (n >= 0)
            t.add("XLink(%d,%d,%d,>=)/* RELVERTLINE */\r", gp(ref), gp(p), n);
        else
            t.add("XDist(%d,%d,>=)/* RELVERTLINE */\r", gp(ref), gp(p));
        const int c = contourOf(g, p);
        segments(g, c, p, 0, [&](int s) {
            if (n >= 0)
                t.add("XDist(%d,%d) /* line in same contour */\r", gp(p), gp(s));
            else
                t.add("XDist(%d,%d) /* align (same contour) */\r", gp(p), gp(s));
        });
        int first = c, last = c;
        contour_family_range(g, c, &first, &last);
        for (int o = first; o <= last; ++o)
            if (o != c && o >= 0 && o < int(g->contourCount))
                segments(g, o, p, 0,
                         [&](int s) { t.add("XDist(%d,%d) /* found another line segment */\r", gp(p), gp(s)); });
    }
    if (tt_records(g, TT_RELVERTCURVE))
        code_block_sort(&g->blocks[TT_RELVERTCURVE - 1]);
    for (int r = 0; r < tt_records(g, TT_RELVERTCURVE); ++r) {
        const uint16_t *rec = tt_record(g, TT_RELVERTCURVE, r);
        const int n = cvt.width(TT_RELVERTCURVE, int16_t(rec[2]));
        if (n >= 0)
            t.add("XLink(%d,%d,%d,>=)\r", gp(rec[1]), gp(rec[0]), n);
        else
            t.add("XDist(%d,%d,>=)\r", gp(rec[1]), gp(rec[0]));
    }

    // 6. The side bearings.
    if (!leftWritten) {
        if (leftRef)
            t.add("XDist(%d,%d)\r", leftSide, gp(left));
        else
            t.add("XDist(%d,%d)\r", gp(left), leftSide);
    }
    if (!rightWritten) {
        if (rightRef)
            t.add("XDist(%d,%d)\r", rightSide, gp(right));
        else
            t.add("XDist(%d,%d)\r", gp(right), rightSide);
    }

    // Must come before the checked blocks are freed, or the glyph would be left pointing at freed
    // memory.
    glyph->blocks = own;
    qj_instr_blocks_free(checked);
    std::free(checked);

    // 7. Smooth, even length.
    if (t.length)
        t.add("Smooth()\r");
    // Room for the even length is taken first, so the padding cannot run past the block: 41
    // characters become 42. If that fails, failed is set and the next test catches it.
    if (!t.failed && t.length && t.reserve((t.length + 1) / 2 * 2))
        while (t.length & 1)
            t.b[t.length++] = '\r';
    if (t.failed) {
        std::free(t.b);
        return GLYF_NO_MEMORY;
    }
    // An earlier hintText in the record is left as it is in this case.
    if (!t.length) {
        std::free(t.b);
        return 0;
    }
    // If the shrinking fails the larger block is still valid and is kept.
    auto *shrunk = static_cast<char *>(std::realloc(t.b, t.length));
    // The record owns its text, so any earlier one is freed before it is replaced; hintText must
    // be null or a malloc block on entry.
    std::free(record->hintText);
    record->hintText = shrunk ? shrunk : t.b;
    record->hintTextLength = uint32_t(t.length);
    return 0;
}
