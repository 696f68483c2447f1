/*
 * Builds the TrueType program of one glyph from its hint records and width lists. tt_program_build
 * swaps a checked copy of the records into the glyph, marks the points, runs tt_axis_program for x
 * and then y, and joins the value pushes with the code. The marks sit in the upper bits of the
 * point types and steer which points the phases pick up, so they are set before the phases and
 * cleared after them. In the hint outline a contour's last point stands for its first again, which
 * is why hint and glyf numbers drift apart by one per contour.
 */
#include "ttprogram.h"

#include "instrcodes.h"
#include "rwbgeometry.h"
#include "ttcurvelinks.h"
#include "ttlinelinks.h"
#include "ttreferences.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// The low four bits of the type word are the point type; the twelve bits above them hold the
// marks.
constexpr uint16_t kMarks = 0xFFF0;

int firstHint(const HintGlyph *g, uint32_t k)
{
    return k == 0 ? 0 : g->contours[k - 1].last + 1;
}

bool offCurve(const HintGlyph *g, int h)
{
    return tt_off_curve(g, h) != 0;
}

uint16_t &word(HintGlyph *g, int h)
{
    return reinterpret_cast<uint16_t &>(g->points[h].type);
}

uint16_t marksOf(const HintGlyph *g, int h)
{
    return uint16_t(g->points[h].type) & kMarks;
}

void setMark(HintGlyph *g, int h, uint16_t m)
{
    // An index outside the glyph is ignored, so nothing is written beyond the points.
    if (h >= 0 && uint32_t(h) < g->pointCount)
        word(g, h) |= m;
}

// Each of the two gets the other's marks.
void merge(HintGlyph *g, int s, int e)
{
    // A contour's start and closing hint point are the same glyf point, so a mark found on one
    // must also be found on the other.
    const uint16_t m = uint16_t(marksOf(g, s) | marksOf(g, e));
    word(g, s) |= m;
    word(g, e) |= m;
}

bool plain(const HintGlyph *g, int h)
{
    return !offCurve(g, h) && !(marksOf(g, h) & (MARK_XTOUCH | MARK_YTOUCH | MARK_CURVE_FOGL));
}

int compareRecords(const uint16_t *a, const uint16_t *b)
{
    // Word 0 is the point a record places, word 1 its reference; -1 says that b is measured from
    // a's point. Unrelated records give 0 and the relation is not transitive, so it does not suit
    // an ordinary comparison sort.
    if (a[0] == b[1])
        return -1;
    if (a[1] == b[0])
        return 1;
    return 0;
}

} // namespace

int tt_off_curve(const HintGlyph *g, int h)
{
    const int type = g->points[h].type & 0xF;
    if (type == 14)
        return 1;
    if (type != 12)
        return 0;
    // A contour's start stands for its closing point, whose type says
    // whether the first point lies on the curve.
    for (uint32_t k = 0; k < g->contourCount; ++k) {
        const int s = firstHint(g, k), e = g->contours[k].last;
        if (s == h)
            return e > s && e < int(g->pointCount) && (g->points[e].type & 0xF) == 14;
        if (s > h)
            break;
    }
    return 0;
}

int hintglyph_contour_points(const HintGlyph *g, int i)
{
    // The closing point is counted too, so a triangle gives 4. An empty contour gives -1.
    const int first = firstHint(g, uint32_t(i));
    const int end = g->contours[i].last;
    return end < first ? -1 : end - first + 1;
}

int tt_contours_fit(const HintGlyph *g)
{
    if (g->contourCount && !g->contours)
        return GLYF_OUT_OF_RANGE;
    int previous = -1;
    for (uint32_t k = 0; k < g->contourCount; ++k) {
        const int32_t end = g->contours[k].last;
        // A contour without hint points would shift the numbers of the
        // points after it.
        if (end <= previous || uint32_t(end) >= g->pointCount)
            return GLYF_OUT_OF_RANGE;
        previous = end;
    }
    return 0;
}

float tt_coord(const HintGlyph *g, int axis, int hint)
{
    return axis ? g->points[hint].y : g->points[hint].x;
}

int tt_height_count(const HintGlyph *g)
{
    if (!g->lists)
        return 0;
    const QjPairList &h = g->lists->list[1];
    if (!h.first)
        return 0;
    // The smaller of count and capacity is used, because tt_height reads its index without a test.
    const int n = h.count;
    return h.capacity < n ? (h.capacity > 0 ? h.capacity : 0) : n;
}

int tt_height(const HintGlyph *g, int i)
{
    return g->lists->list[1].first[i];
}

int tt_records(const HintGlyph *g, int kind)
{
    // Kinds count from 1 and blocks from 0. A block without data reports 0 records, so loops
    // bounded by this function may call tt_record, which tests nothing.
    if (!g->blocks || kind < 1 || kind > QJ_INSTR_CODES)
        return 0;
    const QjInstrBlock &b = g->blocks[kind - 1];
    return b.data ? b.usNumOfInstr : 0;
}

const uint16_t *tt_record(const HintGlyph *g, int kind, int r)
{
    const QjInstrBlock &b = g->blocks[kind - 1];
    // The size is in bytes and data points to words, hence the halving: record 2 of a kind with
    // 6-byte records starts at word 6.
    return b.data + size_t(r) * size_t(qj_instr_size(kind) / 2);
}

int hint_to_glyf_point(const HintGlyph *g, int hint)
{
    if (!g->contourCount)
        return hint;
    // Each earlier contour has one closing point that glyf does not store, so its number is
    // subtracted. With contours ending at 4 and 9, hint point 6 becomes 5, and the closing point 9
    // becomes 4, the start of the second contour.
    uint32_t i = 0;
    while (i + 1 < g->contourCount && g->contours[i].last < hint)
        ++i;
    if (hint == g->contours[i].last)
        return i == 0 ? 0 : g->contours[i - 1].last + 1 - int(i);
    return hint - int(i);
}

int glyf_to_hint_point(const HintGlyph *g, int point)
{
    // The way back adds one for each closing point passed: with ends 4 and 9, point 3 stays 3 and
    // point 4 becomes 5. It yields a contour's start, not its closing point.
    int h = point;
    for (uint32_t k = 0; k < g->contourCount; ++k) {
        if (g->contours[k].last > h)
            break;
        ++h;
    }
    return h;
}

void tt_mark_points(HintGlyph *g)
{
    if (!g->contourCount || g->contours[g->contourCount - 1].last == 0)
        return;
    // 1. From the code records.
    const struct {
        int kind;
        int wordIndex;
        uint16_t mark;
    } from[] = {
        {TT_HORCURVEXTR, 0, MARK_YTOUCH},
        {TT_VERTCURVEXTR, 0, MARK_XTOUCH},
        {TT_RELCURVFOGL, 0, MARK_CURVE_FOGL},
        {TT_RELHORCURVE, 0, MARK_YTOUCH | MARK_CURVE_LINK},
        {TT_RELVERTCURVE, 0, MARK_XTOUCH | MARK_CURVE_LINK},
        {TT_HORPEAK, 0, MARK_HPEAK},
        {TT_VERTPEAK, 0, MARK_VPEAK},
        {TT_HORIZSERIF, 0, MARK_SERIF_START},
        {TT_HORIZSERIF, 1, MARK_SERIF_END},
    };
    for (const auto &f : from)
        for (int r = 0; r < tt_records(g, f.kind); ++r)
            setMark(g, tt_record(g, f.kind, r)[f.wordIndex], f.mark);

    for (uint32_t k = 0; k < g->contourCount; ++k) {
        const int s = firstHint(g, k), e = g->contours[k].last;
        if (e < s)
            continue;
        // 2. In-line points.
        merge(g, s, e);
        if (e - s > 2) {
            for (int p1 = s; p1 < e; ++p1) {
                // The closing point e is the start again, so the point before s is e - 1.
                const int p0 = p1 == s ? e - 1 : p1 - 1, p2 = p1 + 1;
                const HintPoint &a = g->points[p0], &b = g->points[p1], &c = g->points[p2];
                float d = 0;
                // A point that is off the curve, touched or on a guideline keeps d at 0 and gets
                // the in-line mark unmeasured; tt_point_on_level then admits it by a touch mark at
                // most. The test ignores the in-line mark itself, so marking as the loop goes does
                // not affect later points.
                if (plain(g, p1)) {
                    // An exactly level or upright edge to a plain neighbour makes the point an end
                    // of a line. The value 2 lies above the limit of 1.5 and keeps it free of the
                    // in-line mark.
                    if (plain(g, p0) && (a.x == b.x || a.y == b.y))
                        d = 2;
                    else if (plain(g, p2) && (c.x == b.x || c.y == b.y))
                        d = 2;
                    else {
                        float ux = 0, uy = 0;
                        float px = b.x, py = b.y, x1 = a.x, y1 = a.y, x2 = c.x, y2 = c.y;
                        sidedist(&px, &py, &x1, &y1, &x2, &y2, &d, &ux, &uy);
                        d = std::fabs(d);
                    }
                }
                if (d < 1.5f)
                    word(g, p1) |= MARK_INLINE;
            }
        }
        merge(g, s, e);
        // 3. Serif spans.
        if (e - s > 2) {
            // A start and an end mark in either order enclose a span, both ends included: marks at
            // 4 and 7 put 4 to 7 in it. Of two marks of the same kind in a row the later one
            // counts, and a completed pair is not reused for the next span.
            int remembered = -1;
            for (int p = s; p <= e; ++p) {
                const uint16_t m = marksOf(g, p);
                if (!(m & (MARK_SERIF_START | MARK_SERIF_END)))
                    continue;
                if (remembered >= 0) {
                    const uint16_t r = marksOf(g, remembered);
                    if (((m & MARK_SERIF_START) && (r & MARK_SERIF_END)) ||
                        ((m & MARK_SERIF_END) && (r & MARK_SERIF_START))) {
                        for (int q = remembered; q <= p; ++q)
                            word(g, q) |= MARK_SERIF_SPAN;
                        remembered = -1;
                        continue;
                    }
                }
                remembered = p;
            }
        }
        merge(g, s, e);
        // 4. Run borders.
        if (e - s > 2) {
            // Start and closing point share their marks after the merge, so the state at e is also
            // the state at s. For an in-line run from 3 to 5, point 2 gets the mark before the run
            // and point 6 the mark after it.
            bool inLine = marksOf(g, e) & MARK_INLINE;
            for (int p = s + 1; p <= e; ++p) {
                const bool mark = marksOf(g, p) & MARK_INLINE;
                if (inLine && !mark) {
                    word(g, p) |= MARK_AFTER_INLINE;
                    inLine = false;
                } else if (!inLine && mark) {
                    word(g, p - 1) |= MARK_BEFORE_INLINE;
                    inLine = true;
                }
            }
        }
        merge(g, s, e);
    }
}

void tt_clear_marks(HintGlyph *g)
{
    if (!g->contourCount || g->contours[g->contourCount - 1].last == 0)
        return;
    // Keeping the low four bits restores the plain types. The early return uses the same condition
    // as tt_mark_points, which sets nothing in that case.
    for (uint32_t h = 0; h < g->pointCount; ++h)
        word(g, int(h)) &= 0xF;
}

int tt_point_on_level(const HintGlyph *g, int axis, int hint, float coordinate)
{
    // The comparison is exact; a point a fraction of a unit off the line does not belong to it.
    if (tt_coord(g, axis, hint) != coordinate || offCurve(g, hint))
        return 0;
    const uint16_t m = marksOf(g, hint);
    const uint16_t touch = axis ? MARK_YTOUCH : MARK_XTOUCH;
    const uint16_t excluded = axis ? (MARK_SERIF_END | MARK_VPEAK) : (MARK_SERIF_START | MARK_HPEAK);
    const uint16_t lifts = axis ? MARK_SERIF_START : MARK_SERIF_END;
    // An in-line point is normally left to interpolation. It counts if it is touched on this axis,
    // unless a curve link is going to place it.
    if ((m & MARK_INLINE) && !((m & touch) && !(m & MARK_CURVE_LINK)))
        return 0;
    if (m & excluded)
        return 0;
    // Inside a serif span just the point that leads the pair on this axis is allowed: the start in
    // y, the end in x. collect_serifs places the other one from it.
    if ((m & MARK_SERIF_SPAN) && !(m & lifts))
        return 0;
    return 1;
}

int code_block_sort(QjInstrBlock *block)
{
    const int kind = block->code;
    // The code below steps by three words with the point in word 0 and the reference in word 1, so
    // a kind may be listed here only if its records have that shape.
    if (kind != 4 && kind != 5 && kind != 9 && kind != 10 && kind != 11 && kind != 12)
        return 1;
    if (!block->data || block->usNumOfInstr < 2)
        return 0;
    // A record goes before every record whose reference point is its point:
    // a depth-first order over that relation, otherwise the order as stored;
    // a cycle is cut where it closes.
    const int n = block->usNumOfInstr;
    uint16_t *d = block->data;
    std::vector<uint8_t> state(size_t(n), 0);
    // The scan position is kept per record. A record that has left state 0 does not return to it,
    // so a resumed scan need not look again at those it passed.
    std::vector<int> scan(size_t(n), 0), stack, order;
    order.reserve(size_t(n));
    for (int j = 0; j < n; ++j) {
        if (state[size_t(j)])
            continue;
        stack.push_back(j);
        state[size_t(j)] = 1;
        while (!stack.empty()) {
            const int t = stack.back();
            int &i = scan[size_t(t)];
            // This looks for an unvisited record that places the reference of t. For (5, 3) stored
            // before (3, 1), the first is pushed, the second is found and finished before it, and
            // the order becomes (3, 1), (5, 3).
            while (i < n && !(state[size_t(i)] == 0 && compareRecords(d + 3 * i, d + 3 * t) < 0))
                ++i;
            if (i < n) {
                state[size_t(i)] = 1;
                stack.push_back(i);
                continue;
            }
            // Nothing unvisited has to precede t any more, so it takes the next place. In a cycle
            // the closing record is already in state 1 and is not pushed twice.
            state[size_t(t)] = 2;
            order.push_back(t);
            stack.pop_back();
        }
    }
    std::vector<uint16_t> sorted(size_t(n) * 3);
    for (int k = 0; k < n; ++k)
        std::memcpy(sorted.data() + 3 * k, d + 3 * order[size_t(k)], 3 * sizeof(uint16_t));
    std::memcpy(d, sorted.data(), sorted.size() * sizeof(uint16_t));
    return 0;
}

int tt_push_encode(const int32_t *values, int count, uint8_t *program, int *end, int size)
{
    // Encoding starts at the last value so that the first one ends on top of the stack. For 5,
    // 300, -1, 7 the bytes are B0 07, B9 FF FF 01 2C, B0 05, and the code pops 5 first.
    int i = count - 1;
    while (i >= 0) {
        // Pushed bytes are zero-extended and words sign-extended, so a negative value has to go as
        // a word. A run ends where the kind changes or at 255, the most a count byte can hold.
        const bool bytes = values[i] >= 0 && values[i] <= 255;
        int n = 0;
        while (i - n >= 0 && n < 255 && ((values[i - n] >= 0 && values[i - n] <= 255) == bytes))
            ++n;
        const int left = size - *end;
        if (left <= 0)
            return TT_CODE_FULL;
        if (left <= n)
            return TT_VALUES_FULL;
        // Up to 8 values the count is part of the opcode; beyond that a count byte follows it.
        // Nine words take 2 + 18 = 20 bytes.
        const int need = (n <= 8 ? 1 : 2) + n * (bytes ? 1 : 2);
        if (need > left)
            return TT_CODE_FULL;
        uint8_t *p = program + *end;
        if (n <= 8) {
            *p++ = uint8_t((bytes ? 0xB0 : 0xB8) + n - 1);
        } else {
            *p++ = bytes ? 0x40 : 0x41;
            *p++ = uint8_t(n);
        }
        for (int k = 0; k < n; ++k) {
            const int32_t v = values[i - k];
            if (bytes) {
                *p++ = uint8_t(v);
            } else {
                *p++ = uint8_t((uint32_t(v) >> 8) & 0xFF);
                *p++ = uint8_t(uint32_t(v) & 0xFF);
            }
        }
        *end += need;
        i -= n;
    }
    return 0;
}

int tt_append_code(const uint8_t *code, int length, uint8_t *program, int *end, int size)
{
    // The length is tested before copying, so on failure neither the program nor its end changes.
    if (length > size - *end)
        return TT_CODE_FULL;
    if (length > 0)
        std::memcpy(program + *end, code, size_t(length));
    *end += length;
    return 0;
}

void tt_debug_print(int quiet, const char *text)
{
    if (!quiet && text)
        std::fputs(text, stdout);
}

QjInstrBlock *tt_checked_blocks(const HintGlyph *g, uint32_t *skipped)
{
    // The caller owns the result and releases it in two steps, the block contents with
    // qj_instr_blocks_free and then the array itself.
    QjInstrBlock *out = qj_instr_blocks_new();
    if (!out)
        return nullptr;
    // Hint points of contours that reach the description.
    const auto usable = [g](uint16_t p) {
        if (p >= g->pointCount)
            return false;
        for (uint32_t k = 0; k < g->contourCount; ++k) {
            const int s = firstHint(g, k), e = g->contours[k].last;
            // The contour ends must rise, which tt_contours_fit has confirmed by then, so the
            // first end not below p decides. Points behind the last contour and those of a contour
            // with a single hint point are refused.
            if (int(p) <= e)
                return int(p) >= s && e - s + 1 >= 2;
        }
        return false;
    };
    for (int kind = 1; kind <= QJ_INSTR_CODES && g->blocks; ++kind) {
        const QjInstrBlock &b = g->blocks[kind - 1];
        if (!b.data || !b.usNumOfInstr)
            continue;
        const int words = qj_instr_size(kind) / 2;
        // A block whose record size is not its kind's cannot be read safely.
        if (words < 1 || b.usNumOfBytes != qj_instr_size(kind)) {
            *skipped += b.usNumOfInstr;
            continue;
        }
        QjInstrBlock &d = out[kind - 1];
        d.data = static_cast<uint16_t *>(std::malloc(size_t(b.usNumOfInstr) * size_t(words) * 2));
        if (!d.data) {
            qj_instr_blocks_free(out);
            std::free(out);
            return nullptr;
        }
        // The copy can at most be as long as the source, so the appends below need no test of
        // their own.
        d.capacity = b.usNumOfInstr;
        const int points = instr_point_words(kind);
        for (int r = 0; r < b.usNumOfInstr; ++r) {
            const uint16_t *rec = b.data + size_t(r) * size_t(words);
            bool ok = true;
            // Bit w of the mask says that word w is a point index. With a mask of 3, words 0 and 1
            // are tested and a third word, such as a width index, is copied as it is. One unusable
            // point drops the whole record.
            for (int w = 0; w < words && ok; ++w)
                if (points & (1 << w))
                    ok = usable(rec[w]);
            if (!ok) {
                ++*skipped;
                continue;
            }
            std::memcpy(d.data + size_t(d.usNumOfInstr) * size_t(words), rec, size_t(words) * 2);
            ++d.usNumOfInstr;
        }
    }
    return out;
}

int tt_entry_add(TtEntries *list, const TtEntry &entry)
{
    // A full list drops the entry and reports 0; tt_enter_level ignores that result.
    if (list->count >= list->capacity)
        return 0;
    list->e[list->count++] = entry;
    return 1;
}

int tt_entry_find(const TtEntries *list, int point)
{
    for (int i = 0; i < list->count; ++i)
        if (list->e[i].point == point)
            return i;
    return -1;
}

int tt_group_point(const TtAxis *a, int group)
{
    // The first entry of a group is the point its emitter placed directly, with the rest aligned
    // to it. -1 means that the group received no point.
    for (const TtEntries *l : {&a->absolute, &a->link, &a->guide})
        for (int i = 0; i < l->count; ++i)
            if (l->e[i].group == group)
                return l->e[i].point;
    return -1;
}

void tt_enter_level(TtAxis *a, TtEntries *list, float coordinate, const TtEntry &base)
{
    const HintGlyph *g = a->glyph;
    for (uint32_t k = 0; k < g->contourCount; ++k) {
        const int s = firstHint(g, k), e = g->contours[k].last;
        // The closing point e is left out because it would repeat s. Subtracting the contour
        // number gives the glyf number, as in hint_to_glyf_point.
        for (int h = s; h < e; ++h) {
            if (!tt_point_on_level(g, a->axis, h, coordinate))
                continue;
            const int point = h - int(k);
            // A point stays in the first group that took it within this list, so two records on
            // the same line do not place it twice.
            if (tt_entry_find(list, point) >= 0)
                continue;
            TtEntry entry = base;
            entry.point = point;
            entry.hint = h;
            tt_entry_add(list, entry);
        }
    }
}

int tt_spot_type(const HintGlyph *g, int axis, int point, int reference)
{
    bool left = false, right = false;
    for (int r = 0; r < tt_records(g, TT_LEFTSPOT); ++r)
        left = left || tt_record(g, TT_LEFTSPOT, r)[0] == point;
    for (int r = 0; r < tt_records(g, TT_RIGHTSPOT); ++r)
        right = right || tt_record(g, TT_RIGHTSPOT, r)[0] == point;
    // If a point has both spots, the right one counts.
    if (right)
        left = false;
    // Above means the larger coordinate on the axis, so to the right in x. The result is the
    // distance type in the opcode: 1 is black, 2 white, 0 neither. A point at 500 with a left spot
    // and its reference at 430 gives 1, and the emitters add the minimum distance.
    const bool above = tt_coord(g, axis, point) > tt_coord(g, axis, reference);
    if ((above && right) || (!above && left))
        return 2;
    if ((above && left) || (!above && right))
        return 1;
    return 0;
}

int tt_value(TtValues *values, int32_t v)
{
    if (values->count >= values->capacity)
        return TT_VALUES_FULL;
    values->v[values->count++] = v;
    return 0;
}

int tt_byte(TtCode *code, uint8_t b)
{
    // The phases that measure their output first ignore this status; callers that do not must look
    // at it.
    if (code->length >= code->capacity)
        return TT_CODE_FULL;
    code->b[code->length++] = b;
    return 0;
}

int tt_axis_program(const HintLists *lists, HintGlyph *glyph, int axis, int singleWidth, int cutIn, TtCode *code,
                    TtValues *values)
{
    // Entries beyond this room would be dropped without an error, so it is set well above one
    // entry per point.
    const int room = 5 * int(glyph->pointCount) + 5;
    TtEntries scratch{};
    TtAxis a{lists, glyph, axis, 0, {}, {}, {}};
    int status = 0;
    TtEntries *all[] = {&a.guide, &a.absolute, &a.link, &scratch};
    // Entries are whole when added and none is read past the count: the
    // room is not cleared (clearing it took a tenth of a save).
    for (TtEntries *l : all) {
        l->e = static_cast<TtEntry *>(std::malloc(size_t(room) * sizeof(TtEntry)));
        l->capacity = room;
        if (!l->e)
            status = GLYF_NO_MEMORY;
    }
    // The code length and value count reach the caller only when every
    // phase succeeded.
    TtCode c = *code;
    // These copies share the caller's buffers and have private lengths. What a failed phase wrote
    // lies beyond the caller's length and count and has no effect.
    TtValues v = *values;
    const auto run = [&](auto collect, auto emit) {
        // After a failure the remaining phases do nothing, so the first status is the one
        // returned. The scratch list is emptied for each phase, since its entries are not needed
        // once emitted.
        if (status)
            return;
        scratch.count = 0;
        collect(scratch);
        if (scratch.count)
            status = emit(scratch);
    };
    if (!status) {
        // The guide, absolute and link lists outlive their phases: later ones look up in them
        // which points already stand. The order matters too, as a stem is measured from a group
        // placed before it.
        collect_guideline_lines(&a, &a.guide);
        if (a.guide.count)
            status = emit_anchor_groups(&a.guide, &v, &c);
    }
    if (!status) {
        collect_absolute_lines(&a, &a.absolute);
        if (a.absolute.count)
            status = emit_align_groups(&a.absolute, &v, &c);
    }
    if (!status) {
        collect_line_links(&a, &a.link);
        if (a.link.count)
            status = emit_link_groups(&a, &a.link, singleWidth, cutIn, &v, &c);
    }
    run([&](TtEntries &s) { collect_below_lowest(&a, &s); }, [&](TtEntries &s) { return emit_below_lowest(&a, &s, &v, &c); });
    run([&](TtEntries &s) { collect_above_highest(&a, &s); }, [&](TtEntries &s) { return emit_above_highest(&a, &s, &v, &c); });
    run([&](TtEntries &s) { collect_between_levels(&a, &s); }, [&](TtEntries &s) { return emit_interpolations(&a, &s, &v, &c); });
    // The remaining phases place single points and come after the lines, so that the references
    // they measure from have moved first.
    run([&](TtEntries &s) { collect_serifs(&a, &s); }, [&](TtEntries &s) { return emit_serif_links(&s, &v, &c); });
    run([&](TtEntries &s) { collect_unreferenced(&a, &s); }, [&](TtEntries &s) { return emit_touches(&s, &v, &c); });
    run([&](TtEntries &s) { collect_curve_guidelines(&a, &s); }, [&](TtEntries &s) { return emit_cvt_anchors(&s, &v, &c); });
    run([&](TtEntries &s) { collect_curve_links(&a, &s); },
        [&](TtEntries &s) { return emit_curve_links(&s, singleWidth, cutIn, &v, &c); });
    if (!status) {
        *code = c;
        *values = v;
    }
    for (TtEntries *l : all)
        std::free(l->e);
    return status;
}

int tt_program_build(const HintLists *lists, HintGlyph *glyph, uint8_t **program, GlyfRecord *record)
{
    *program = nullptr;
    record->stackDepth = 0;
    record->instructionLength = 0;
    int swY = 0, cutY = 0, swX = 0, cutX = 0, mdY = 64, mdX = 64;
    if (lists) {
        const QjPairList &l = lists->list[0];
        const int c = l.count;
        // Lists without the four entries after the widths keep the defaults.
        if (l.first && l.second && l.capacity >= c + 4) {
            swY = l.first[c];
            cutY = l.second[c];
            swX = l.first[c + 1];
            cutX = l.second[c + 1];
            mdY = l.first[c + 2];
            mdX = l.first[c + 3];
        }
    }
    if (!glyph->blocks || !glyph->pointCount)
        return 0;
    // This has to precede the copy and the marking, both of which index points through the contour
    // ends.
    if (int rc = tt_contours_fit(glyph))
        return rc;
    // The records are read through a checked copy: no phase meets a point
    // the glyph does not hold.
    uint32_t skipped = 0;
    QjInstrBlock *checked = tt_checked_blocks(glyph, &skipped);
    if (!checked)
        return GLYF_NO_MEMORY;
    record->skippedRecords += skipped;
    // The phases read and sort the glyph's blocks in place, so they work on the copy and the
    // caller's records keep their order. From here to the restoring below, failures set status
    // instead of returning.
    QjInstrBlock *own = glyph->blocks;
    glyph->blocks = checked;
    tt_mark_points(glyph);

    const long long np = glyph->pointCount;
    const long long valueRoom = 20 * np, codeRoom = 20 * np;
    // Room for every value as a word behind its push, then the code.
    const long long programRoom = 3 * valueRoom + codeRoom + 16;
    int status = 0;
    TtValues values{};
    TtCode code{};
    uint8_t *out = nullptr;
    int end = 0;
    // The sizes are passed on as int, so a total that int cannot hold is refused before the
    // allocations.
    if (programRoom > 0x7FFFFFFF)
        status = TT_CODE_FULL;
    if (!status) {
        values.v = static_cast<int32_t *>(std::malloc(size_t(valueRoom) * sizeof(int32_t)));
        code.b = static_cast<uint8_t *>(std::malloc(size_t(codeRoom)));
        out = static_cast<uint8_t *>(std::malloc(size_t(programRoom)));
        values.capacity = int(valueRoom);
        code.capacity = int(codeRoom);
        if (!values.v || !code.b || !out)
            status = GLYF_NO_MEMORY;
    }
    // 64 is one pixel in 26.6 units and the default minimum distance, so SMD is written just for
    // another value.
    if (!status && mdX != 64 && !(status = tt_value(&values, mdX)))
        status = tt_byte(&code, 0x1A);
    // The x axis goes first because a glyph program starts with its vectors on x; the 0x00 after
    // it, SVTCA, turns them to y.
    if (!status)
        status = tt_axis_program(lists, glyph, 0, swX, cutX, &code, &values);
    if (!status)
        status = tt_byte(&code, 0x00);
    // The minimum distance set for x stays in force, so y needs its own SMD even at 64 if x had
    // changed it: 48 for x and 64 for y writes both.
    if (!status && (mdX != 64 || mdY != 64) && !(status = tt_value(&values, mdY)))
        status = tt_byte(&code, 0x1A);
    if (!status)
        status = tt_axis_program(lists, glyph, 1, swY, cutY, &code, &values);
    if (!status) {
        if (code.capacity - code.length < 2) {
            status = TT_CODE_FULL;
        } else {
            // IUP for x and then y moves the untouched points along with the touched ones, so it
            // has to follow the last phase of both axes.
            code.b[code.length++] = 0x31;
            code.b[code.length++] = 0x30;
        }
    }
    // The pushes go in front of the code, so the stack is filled once and the code just pops from
    // it.
    if (!status)
        status = tt_push_encode(values.v, values.count, out, &end, int(programRoom));
    if (!status)
        status = tt_append_code(code.b, code.length, out, &end, int(programRoom));
    // The record stores the length in 16 bits.
    if (!status && end > 0xFFFF)
        status = TT_CODE_FULL;
    if (!status) {
        // If shrinking fails, the old block is still valid and out still points to it; the status
        // makes the code below free it.
        auto *shrunk = static_cast<uint8_t *>(std::realloc(out, size_t(end > 0 ? end : 1)));
        if (!shrunk)
            status = GLYF_NO_MEMORY;
        else
            out = shrunk;
    }
    tt_clear_marks(glyph);
    glyph->blocks = own;
    qj_instr_blocks_free(checked);
    std::free(checked);
    std::free(values.v);
    std::free(code.b);
    // With no values the code is just the axis switch and the two IUPs, 3 bytes that move nothing.
    // Such a program is dropped, and the result is 0 with a null program.
    if (status || end < 4) {
        std::free(out);
        return status;
    }
    *program = out;
    record->instructionLength = uint16_t(end);
    // The values are pushed before the first of them is popped, so their number is the greatest
    // depth. It is capped to fit 16 bits.
    record->stackDepth = uint16_t(values.count > 0xFFFF ? 0xFFFF : values.count);
    return 0;
}
