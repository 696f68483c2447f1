/*
 * Turns glyphs fed through a table of callbacks into a CFF font, held in memory until the set ends
 * and then written to the caller's stream. Calls nest: begin set, begin font, glyphs, end font,
 * end set. Ending a glyph encodes it into a pool shared by the font; ending the font adds strings,
 * widths and dictionaries, repeats the layout until its offsets settle, then runs one emitter
 * twice, to measure and to fill. A rebuild may instead copy charstrings and subroutines from a
 * source font. Replacing charstrings in finished font bytes is a separate path that needs no
 * writer.
 */
#include "cffwriter.h"

#include "cffnames.h"
#include "cffsubrs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <vector>

namespace {

// The stream id handed to the open callback when the set ends.
constexpr int kDstStream = 11;
// The depth of the Type 2 argument stack: an operator has to be written before more operands than
// this pile up.
constexpr int kMaxArgs = 48;
// Marks an absent string id or offset. Zero cannot do so, as it is a valid value for both.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Bytes taken off the measured size before the data pass, so that the overflow check in buildFont
// can be made to fire. It holds for the whole process, not for one writer.
long measureShortfall = 0;
uint32_t subroutineLimit = CFF_SUBR_MAX_COUNT;
// When set, found subroutines are kept even where they save no bytes.
bool keepFound = false;

// A growable byte or record buffer over the caller's memory callbacks.
struct Buf {
    // Obtained through the memory callbacks and null until the first reserve. A Buf may also be
    // laid over a local array, as widthOperand does; such a one must never grow or be dropped.
    uint8_t *p;
    // Bytes in use and bytes allocated, with len never above cap.
    size_t len, cap;
};

// Makes room for more bytes past len, doubling from 256. With cap 256, len 250 and more 300, the
// room is 6, then 262, then 774, so cap ends at 1024. Success may move the bytes, so pointers
// taken into the buffer before are stale; failure leaves the buffer as it was.
bool reserve(CffMemCallbacks *mem, Buf *b, size_t more)
{
    // Compared by subtraction, since len + more could wrap.
    if (more <= b->cap - b->len)
        return true;
    size_t cap = b->cap ? b->cap : 256;
    while (cap - b->len < more) {
        // One more doubling would wrap, and the loop would never find enough room.
        if (cap > (SIZE_MAX >> 1))
            return false;
        cap <<= 1;
    }
    // One callback does all memory work here: a null pointer allocates, a size of 0 frees,
    // anything else resizes. The result goes to b only once it is known not to be null, so the old
    // block is not lost.
    void *p = mem->manage(mem, b->p, cap);
    if (!p)
        return false;
    b->p = static_cast<uint8_t *>(p);
    b->cap = cap;
    return true;
}

// Frees the block and clears the record, so that dropping twice or dropping an unused buffer does
// nothing.
void drop(CffMemCallbacks *mem, Buf *b)
{
    if (b->p)
        mem->manage(mem, b->p, 0);
    *b = Buf{};
}

enum OpKind : uint8_t { kMove, kLine, kCurve, kFlex };

// One path step in absolute coordinates. A move or line uses v[0] and v[1], a curve the first six
// values, a flex twelve coordinates and then its depth in v[12]. The size is fixed so that steps
// can be indexed in a Buf.
struct PathOp {
    uint8_t kind;
    float v[13]; // points; a flex's depth last
};

// A stem as fed, its edges absolute. The same stem may come again in several groups; declaredStems
// merges the repeats.
struct StemRec {
    float e0, e1;
    int32_t group; // -1: a counter-mask stem
    uint8_t vert;
};

// One hint group: its first path op.
struct GroupRec {
    // The number of path ops recorded when the group was opened, hence the index of the first op
    // it governs.
    uint32_t firstOp;
};

// One accepted glyph; its place in the glyph buffer is its glyph index in the font.
struct GlyphRec {
    uint64_t csOffset; // body bytes in the charstring pool
    uint32_t csLength;
    float width;
    // Also 0 for a copied charstring, whose bytes already hold whatever width they need.
    uint8_t hasWidth;
    // The index into the FD array. buildFont sets it to 0 in a name-keyed font, which has a single
    // Private DICT.
    uint8_t fd;
    uint16_t cid;
    uint32_t name;      // offset in the name pool, kNone for none
    uint32_t firstCode; // into the code pool
    uint16_t codeCount;
    uint16_t sid;
    uint8_t raw; // copied as the source font has it: no width prefix
};

struct KeptSource;

} // namespace

struct CffWriter {
    // The writer's memory comes from the callback and is cleared with memset, with no constructor
    // run. Each field must therefore be valid when all its bits are zero, and anything with a
    // constructor is held by pointer.
    CffMemCallbacks mem;
    CffStmCallbacks stm;
    CffGlyphCallbacks cb;
    // The nesting of calls: a glyph opens only inside a font and a font only inside a set.
    int inSet, inFont, inGlyph;
    long setFlags;
    // The first failure of the glyph being fed. It is cleared when a glyph begins, not when one
    // ends, so the caller can still ask for it after the end callback.
    int glyphStatus;
    int fontStatus; // the first glyph failure of the font
    int cidKeyed;   // of the glyphs fed: a CID-keyed font

    // The glyph being fed.
    Buf ops, stems, groups;
    float width;
    int hasWidth;
    // A flat copy of the caller's record. The name and codes are taken from infoName and infoCodes
    // instead.
    CffGlyphInfo info;
    Buf infoName;
    Buf infoCodes;

    // The font's glyphs so far.
    Buf glyphs, charstrings, names, codes;
    // Counts accepted glyphs only and so matches the records in glyphs.
    uint32_t glyphCount;

    Buf font; // the finished font, after end font

    // The font rebuilt, whose subroutines the new font keeps (borrowed
    // bytes, null for none), and a charstring being copied from it.
    KeptSource *kept;
    // Set only while cffWriterCopySourceGlyph runs; it tells cbEnd to copy bytes rather than
    // encode the path.
    const uint8_t *raw;
    uint32_t rawLength;

    // The font's charstrings and subroutines found anew (begin-set flag
    // CFF_WRITE_SUBRIZE), null when none were found or they saved nothing;
    // subrStatus says why none were found.
    CffSubrResult *subrized;
    int subrStatus;
};

namespace {

// Views a buffer as an array. The pointer holds only until the buffer next grows.
template <class T> T *items(Buf &b) { return reinterpret_cast<T *>(b.p); }
template <class T> size_t count(const Buf &b) { return b.len / sizeof(T); }

// Appends one record by bytes. The value must not lie inside b itself, since growing may move the
// buffer before the copy is made.
template <class T> bool push(CffWriter *h, Buf *b, const T &v)
{
    if (!reserve(&h->mem, b, sizeof(T)))
        return false;
    std::memcpy(b->p + b->len, &v, sizeof(T));
    b->len += sizeof(T);
    return true;
}

bool append(CffWriter *h, Buf *b, const void *p, size_t n)
{
    // An empty piece allocates nothing and may come with a null pointer, which memcpy would not
    // allow.
    if (!n)
        return true;
    if (!reserve(&h->mem, b, n))
        return false;
    std::memcpy(b->p + b->len, p, n);
    b->len += n;
    return true;
}

// Writes the low eight bits of v, so callers can pass shifted values without masking them.
bool byte(CffWriter *h, Buf *b, int v)
{
    const uint8_t c = uint8_t(v);
    return append(h, b, &c, 1);
}

// The callback table sits inside the writer, and cffWriterNew points direct_ctx back at it.
CffWriter *writerOf(CffGlyphCallbacks *cb)
{
    return static_cast<CffWriter *>(cb->direct_ctx);
}

// The first failure stays, because later ones are often only its consequences.
void fail(CffWriter *h, int status)
{
    if (!h->glyphStatus)
        h->glyphStatus = status;
}

// Refuses NaN, infinities and magnitudes above 1e7. A value that passes can still be too large for
// a 16.16 operand, which quantize checks later.
bool finite(std::initializer_list<float> values)
{
    for (float v : values)
        if (!std::isfinite(v) || std::fabs(v) > 1e7f)
            return false;
    return true;
}

// ---- glyph callbacks

int cbBegin(CffGlyphCallbacks *cb, CffGlyphInfo *info)
{
    // Opens a glyph. The buffers of the one before are emptied but keep their memory, so a run of
    // glyphs settles into no further allocation. A call out of order is refused without touching a
    // glyph that is open.
    CffWriter *h = writerOf(cb);
    if (!h->inFont || h->inGlyph) {
        h->glyphStatus = cffwErrState;
        return CFF_GLYPH_FAIL;
    }
    // Glyph counts are stored in 16 bits, in the CharStrings INDEX among other places.
    if (h->glyphCount >= 65535) {
        h->glyphStatus = cffwErrTooManyGlyphs;
        return CFF_GLYPH_FAIL;
    }
    h->inGlyph = 1;
    h->glyphStatus = 0;
    h->ops.len = h->stems.len = h->groups.len = 0;
    h->infoName.len = h->infoCodes.len = 0;
    h->width = 0;
    h->hasWidth = 0;
    h->info = info ? *info : CffGlyphInfo{};
    h->info.gname.ptr = nullptr;
    // The caller's information lives only as long as this call: its name
    // and codes are kept here.
    if (info && info->gname.ptr && !append(h, &h->infoName, info->gname.ptr, std::strlen(info->gname.ptr) + 1))
        fail(h, cffwErrNoMemory);
    // The cap ends the walk even on a chain that loops back on itself, and keeps the number of
    // codes well inside the 16-bit codeCount.
    int links = 0;
    // The first link is part of the information record and so is there even for a glyph without
    // codes. A code outside 0 to 255 is passed over and does not end the chain.
    for (const CffSupCode *c = info ? &info->encoding : nullptr; c && links < 256; c = c->next, ++links)
        if (c->code >= 0 && c->code <= 255 && !push<int32_t>(h, &h->infoCodes, int32_t(c->code)))
            fail(h, cffwErrNoMemory);
    // Feeding goes on even after a failure above: the status is kept, and cbEnd then discards the
    // glyph.
    return CFF_GLYPH_CONTINUE;
}

// A bad width is stored as well, but it has already failed the glyph and so is never written.
// hasWidth tells a width of 0 from no width at all.
void cbWidth(CffGlyphCallbacks *cb, float w)
{
    CffWriter *h = writerOf(cb);
    if (!h->inGlyph)
        return;
    if (!finite({w}))
        fail(h, cffwErrBadValue);
    h->width = w;
    h->hasWidth = 1;
}

// The common path of the outline callbacks. Steps outside a glyph are ignored, and a refused step
// fails the whole glyph, since leaving it out would change the shape.
void addOp(CffWriter *h, uint8_t kind, std::initializer_list<float> v)
{
    if (!h->inGlyph)
        return;
    if (!finite(v)) {
        fail(h, cffwErrBadValue);
        return;
    }
    // Only the first step needs this test: once a move is recorded, the later ones have a current
    // point.
    if (kind != kMove && h->ops.len == 0) {
        fail(h, cffwErrBadPath);
        return;
    }
    // Cleared first, so that the values a shorter step does not use are zero.
    PathOp op{};
    op.kind = kind;
    int i = 0;
    for (float x : v)
        op.v[i++] = x;
    if (!push(h, &h->ops, op))
        fail(h, cffwErrNoMemory);
}

void cbMove(CffGlyphCallbacks *cb, float x, float y) { addOp(writerOf(cb), kMove, {x, y}); }
void cbLine(CffGlyphCallbacks *cb, float x, float y) { addOp(writerOf(cb), kLine, {x, y}); }

void cbCurve(CffGlyphCallbacks *cb, float x1, float y1, float x2, float y2, float x3, float y3)
{
    addOp(writerOf(cb), kCurve, {x1, y1, x2, y2, x3, y3});
}

void cbFlex(CffGlyphCallbacks *cb, float depth, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
            float y4, float x5, float y5, float x6, float y6)
{
    // The depth comes first in the call but goes last here, where the flex operator takes it.
    addOp(writerOf(cb), kFlex, {x1, y1, x2, y2, x3, y3, x4, y4, x5, y5, x6, y6, depth});
}

// Records a stem and the group it belongs to. Ordinary stems join the newest group; one flagged as
// new hints opens another at the current path position. With stems fed at the start and new hints
// after five ops, the groups begin at ops 0 and 5. Counter stems get group -1 and open nothing;
// stems flagged as stem3 are dropped.
void cbStem(CffGlyphCallbacks *cb, int flags, float e0, float e1)
{
    CffWriter *h = writerOf(cb);
    if (!h->inGlyph || (flags & CFF_STEM_STEM3))
        return;
    if (!finite({e0, e1})) {
        fail(h, cffwErrBadValue);
        return;
    }
    int32_t group = -1;
    if (!(flags & CFF_STEM_CNTR)) {
        const uint32_t at = uint32_t(count<PathOp>(h->ops));
        const size_t n = count<GroupRec>(h->groups);
        // A new mask, or the first stems of the glyph.
        if (n == 0 || (flags & CFF_STEM_NEW_HINTS)) {
            if (!push(h, &h->groups, GroupRec{at})) {
                fail(h, cffwErrNoMemory);
                return;
            }
        }
        group = int32_t(count<GroupRec>(h->groups) - 1);
    }
    if (!push(h, &h->stems, StemRec{e0, e1, group, uint8_t(flags & CFF_STEM_VERT ? 1 : 0)}))
        fail(h, cffwErrNoMemory);
}

// Other operators are accepted and have no effect on the glyph.
void cbGenop(CffGlyphCallbacks *, int, float *, int) {}

// ---- charstring encoding

// The integer forms of 1 to 3 bytes that charstrings and DICTs share; *fits
// is false, and nothing written, when v needs a longer form.
bool shortInt(CffWriter *h, Buf *b, int64_t v, bool *fits)
{
    *fits = true;
    // One byte covers -107 to 107: 0 becomes 139, and 100 becomes 239.
    if (v >= -107 && v <= 107)
        return byte(h, b, int(v + 139));
    // Two bytes, with 108 taken off first. For 500 that leaves 392, written as 248 and 136; a
    // reader computes 1 * 256 + 136 + 108.
    if (v >= 108 && v <= 1131)
        return byte(h, b, int((v - 108) >> 8) + 247) && byte(h, b, int((v - 108) & 0xFF));
    // The mirror of the form above: -500 gives 392 again, written as 252 and 136.
    if (v >= -1131 && v <= -108)
        return byte(h, b, int((-v - 108) >> 8) + 251) && byte(h, b, int((-v - 108) & 0xFF));
    // Marker 28 and a big-endian two's complement value: -2000 becomes 28, 0xF8, 0x30.
    if (v >= -32768 && v <= 32767)
        return byte(h, b, 28) && byte(h, b, int((v >> 8) & 0xFF)) && byte(h, b, int(v & 0xFF));
    *fits = false;
    return true;
}

// Type 2 operands: integers in 1 to 3 bytes, anything else 16.16 fixed.
bool csNumber(CffWriter *h, Buf *b, int64_t q)
{
    // q is a 16.16 number that must fit in 32 bits. A whole number in that range always has a
    // short form, so the five-byte form below is reached by fractions: 1.5 is 98304, written as
    // 255, 0, 1, 128, 0.
    if (q % 65536 == 0) {
        bool fits = false;
        const bool ok = shortInt(h, b, q / 65536, &fits);
        if (fits)
            return ok;
    }
    const uint32_t u = uint32_t(int32_t(q));
    const uint8_t bytes[5] = {255, uint8_t(u >> 24), uint8_t(u >> 16), uint8_t(u >> 8), uint8_t(u)};
    return append(h, b, bytes, 5);
}

// The length csNumber gives the same value. The two must agree, because the CharStrings offsets
// are computed from this length while the bytes come from csNumber. A whole 107 takes one byte,
// 108 takes two and 1132 three; a fraction takes five.
int csNumberLength(int64_t q)
{
    if (q % 65536 == 0) {
        const int64_t v = q / 65536;
        if (v >= -107 && v <= 107)
            return 1;
        if (v >= -1131 && v <= 1131)
            return 2;
        if (v >= -32768 && v <= 32767)
            return 3;
    }
    return 5;
}

// The operand that moves cur to target, as the reader adds it up in float.
bool quantize(double delta, int64_t *q)
{
    // Rounds to the nearest 1/65536, the finest step a charstring operand can hold.
    const double s = std::nearbyint(delta * 65536.0);
    // Written as a negated test so that NaN is refused too. A distance of 32768 gives 2147483648
    // and is out of range.
    if (!(std::fabs(s) <= 2147483647.0))
        return false;
    *q = int64_t(s);
    return true;
}

// The state of one charstring being written. The first failure stays in status and turns the later
// steps into no-ops, so encodeGlyph need not test each call.
struct Encoder {
    CffWriter *h;
    Buf *out;
    // Operands written since the last operator, which is how full the reader's stack is at this
    // point.
    int args;
    bool first; // the first operator leaves room for the width
    int status;
};

// Writes the distance from *cur to target, then moves *cur by what was really written instead of
// setting it to target. A step to 0.1 is stored as 6554/65536, about 0.100006, and the next one is
// measured from there. Rounding errors thus do not add up along the path.
void operand(Encoder *e, double target, float *cur)
{
    int64_t q = 0;
    if (e->status)
        return;
    if (!quantize(double(target) - double(*cur), &q)) {
        e->status = cffwErrBadValue;
        return;
    }
    if (!csNumber(e->h, e->out, q)) {
        e->status = cffwErrNoMemory;
        return;
    }
    *cur = *cur + float(double(q) / 65536.0);
    ++e->args;
}

// Writes a value as it is, with no current position behind it.
void raw(Encoder *e, double v)
{
    int64_t q = 0;
    if (e->status)
        return;
    if (!quantize(v, &q)) {
        e->status = cffwErrBadValue;
        return;
    }
    if (!csNumber(e->h, e->out, q))
        e->status = cffwErrNoMemory;
    ++e->args;
}

// Writes an operator after its operands. Codes from 0x0c00 on take two bytes, so 0x0c23 becomes 12
// and 35. The operator empties the reader's stack, so the count starts again.
void op(Encoder *e, int code)
{
    if (e->status)
        return;
    const bool ok = code >= 0x0c00 ? byte(e->h, e->out, 12) && byte(e->h, e->out, code & 0xFF)
                                   : byte(e->h, e->out, code);
    if (!ok)
        e->status = cffwErrNoMemory;
    e->args = 0;
    e->first = false;
}

// Operands that still fit on the stack. Before the first operator one place is held back for the
// width, which is put in front only when the font is written.
int room(const Encoder *e)
{
    return kMaxArgs - (e->first ? 1 : 0) - e->args;
}

// Exact comparison is enough, as a repeated stem is fed with the same floats. The group is left
// out on purpose: a stem used in two groups is declared once.
bool sameStem(const StemRec &a, const StemRec &b)
{
    return a.vert == b.vert && a.e0 == b.e0 && a.e1 == b.e1;
}

// The declared stems: every distinct stem of the glyph, horizontal ones
// first, each direction by its first edge.
int declaredStems(CffWriter *h, StemRec *out, int *hCount, int *vCount)
{
    // An insertion sort that drops repeats, run once per direction. Stems (80,160), (20,60),
    // (80,120), (20,60) come out as (20,60), (80,120), (80,160). The place of a stem in out is
    // also its bit in every mask, so horizontal ones come first there too.
    const StemRec *s = items<StemRec>(h->stems);
    const size_t n = count<StemRec>(h->stems);
    int k = 0;
    *hCount = *vCount = 0;
    for (int vert = 0; vert < 2; ++vert) {
        const int start = k;
        for (size_t i = 0; i < n; ++i) {
            if (s[i].vert != vert)
                continue;
            bool known = false;
            // Searches only the part of out that belongs to this direction; the other one can hold
            // no match.
            for (int j = start; j < k && !known; ++j)
                known = sameStem(out[j], s[i]);
            if (known)
                continue;
            if (k >= CFF_WRITE_MAX_STEMS)
                return cffwErrTooManyStems;
            int j = k++;
            // Type 2 wants stems in rising order. Larger entries move up one place until the new
            // one fits; equal first edges are ordered by the second.
            while (j > start && (out[j - 1].e0 > s[i].e0 || (out[j - 1].e0 == s[i].e0 && out[j - 1].e1 > s[i].e1))) {
                out[j] = out[j - 1];
                --j;
            }
            out[j] = s[i];
        }
        (vert ? *vCount : *hCount) = k - start;
    }
    return 0;
}

// Writes a mask operator and the bits of one group's stems, the first declared stem in the top
// bit. With five stems declared and a group using numbers 0 and 3, the single byte is 0x80 | 0x10,
// or 0x90.
void mask(Encoder *e, const StemRec *declared, int total, int32_t group, int code)
{
    const StemRec *s = items<StemRec>(e->h->stems);
    const size_t n = count<StemRec>(e->h->stems);
    // Room for 96 stems, the limit the error text names.
    uint8_t bits[12] = {};
    for (size_t i = 0; i < n; ++i) {
        if (s[i].group != group)
            continue;
        for (int j = 0; j < total; ++j)
            if (sameStem(declared[j], s[i]))
                bits[j >> 3] |= uint8_t(0x80 >> (j & 7));
    }
    op(e, code);
    // The mask bytes follow the operator as plain data. A reader works out their number from the
    // stems declared, so it must be exactly total / 8 rounded up: 11 stems take two bytes.
    if (!e->status && !append(e->h, e->out, bits, size_t(total + 7) / 8))
        e->status = cffwErrNoMemory;
}

// The charstring of the glyph fed, without its width.
int encodeGlyph(CffWriter *h, Buf *out)
{
    // Writes the stems, then the counter mask, then the path with its hint masks, then endchar.
    // The order is fixed: a mask can only be measured once all stems are declared, and stems must
    // come before the first move. The font's default width is not known yet, so the width operand
    // is left out and only its stack place is kept free.
    StemRec declared[CFF_WRITE_MAX_STEMS];
    int hCount = 0, vCount = 0;
    int status = declaredStems(h, declared, &hCount, &vCount);
    if (status)
        return status;
    const int total = hCount + vCount;
    const GroupRec *groups = items<GroupRec>(h->groups);
    const size_t groupCount = count<GroupRec>(h->groups);
    bool counters = false;
    for (size_t i = 0; i < count<StemRec>(h->stems); ++i)
        counters = counters || items<StemRec>(h->stems)[i].group < 0;
    // With one group and no counter stems, all declared stems hold for the whole glyph and no mask
    // is needed.
    const bool masks = groupCount > 1 || counters;

    Encoder e{h, out, 0, true, 0};
    // The same order as in declaredStems, so that mask bits and declarations line up.
    for (int vert = 0; vert < 2; ++vert) {
        const int from = vert ? hCount : 0, to = vert ? total : hCount;
        if (from == to)
            continue;
        // Many stems take several operators, each edge still counted from
        // the one before.
        float edge = 0;
        for (int j = from; j < to && !e.status; ++j) {
            // 18 and 23 are the stem operators for charstrings with masks, 1 and 3 the plain ones.
            // Since a place is kept for the width, the first operator takes at most 23 stems (46
            // operands) and later ones 24.
            if (room(&e) < 2)
                op(&e, vert ? (masks ? 23 : 3) : (masks ? 18 : 1));
            // Both edges are written relative to the edge before: stems (0,20) and (500,520)
            // become 0 20 480 20.
            operand(&e, declared[j].e0, &edge);
            operand(&e, declared[j].e1, &edge);
        }
        op(&e, vert ? (masks ? 23 : 3) : (masks ? 18 : 1));
    }
    // All counter stems go into one mask, which has to stand after the stems and before the path.
    if (counters)
        mask(&e, declared, total, -1, 20);

    // The hint group in force before each op: the last one starting there.
    size_t nextGroup = 0;
    // Steps nextGroup forward, so it must be called once per op with rising positions. It yields
    // -1 while no new group starts. When two groups start at the same op, the later one wins and
    // the earlier is never written.
    auto groupAt = [&](uint32_t at) -> int32_t {
        int32_t g = -1;
        while (nextGroup < groupCount && groups[nextGroup].firstOp <= at)
            g = int32_t(nextGroup++);
        return g;
    };
    const PathOp *ops = items<PathOp>(h->ops);
    const size_t n = count<PathOp>(h->ops);
    float x = 0, y = 0;
    int pending = -1; // the operator whose operands are on the stack
    // Holding an operator back lets a run of lines or of curves share one.
    auto flush = [&]() {
        if (pending >= 0)
            op(&e, pending);
        pending = -1;
    };
    for (size_t i = 0; i < n && !e.status; ++i) {
        const PathOp &p = ops[i];
        if (masks) {
            const int32_t g = groupAt(uint32_t(i));
            if (g >= 0) {
                // Pending path operands go out first, or the mask operator would take them from
                // the stack as stems.
                flush();
                mask(&e, declared, total, g, 19);
            }
        }
        // Operands per step, then the operator: rmoveto, rlineto, rrcurveto and the two-byte flex.
        const int want = p.kind == kMove ? 2 : p.kind == kLine ? 2 : p.kind == kCurve ? 6 : 13;
        const int code = p.kind == kMove ? 21 : p.kind == kLine ? 5 : p.kind == kCurve ? 8 : 0x0c23;
        // A run also ends when the next step would overfill the stack: eight curves of six
        // operands fill the 48 places, so the ninth starts a new rrcurveto.
        if (pending != code || p.kind == kMove || p.kind == kFlex || room(&e) < want)
            flush();
        switch (p.kind) {
        case kMove:
        case kLine:
            operand(&e, p.v[0], &x);
            operand(&e, p.v[1], &y);
            break;
        case kCurve:
            // Each point is relative to the one before, control points included, so x and y move
            // along with them.
            for (int k = 0; k < 6; k += 2) {
                operand(&e, p.v[k], &x);
                operand(&e, p.v[k + 1], &y);
            }
            break;
        case kFlex:
            for (int k = 0; k < 12; k += 2) {
                operand(&e, p.v[k], &x);
                operand(&e, p.v[k + 1], &y);
            }
            // The depth is not relative to anything, so it must not touch x or y.
            raw(&e, p.v[12]);
            break;
        }
        pending = code;
        // A move or a flex takes exactly one set of operands and cannot be joined to the next.
        if (p.kind == kMove || p.kind == kFlex)
            flush();
    }
    flush();
    op(&e, 14); // endchar
    return e.status;
}

// Closes the glyph and, if nothing failed, adds it to the font. A failed glyph is taken back out:
// the charstring pool is cut to its old length, no record is added, and the font remembers the
// first such failure, which cffWriterEndFont then reports.
void cbEnd(CffGlyphCallbacks *cb)
{
    CffWriter *h = writerOf(cb);
    if (!h->inGlyph)
        return;
    h->inGlyph = 0;
    // The first accepted glyph decides the kind of the whole font. If it fails, the count stays 0
    // and the next glyph decides.
    if (!h->glyphStatus && h->glyphCount == 0)
        h->cidKeyed = (h->info.flags & CFF_GLYPH_CID) != 0;
    GlyphRec g{};
    g.csOffset = h->charstrings.len;
    g.raw = h->raw ? 1 : 0;
    // The bytes of a copied glyph go in unchanged; path and stems are not looked at.
    if (!h->glyphStatus && h->raw) {
        if (!append(h, &h->charstrings, h->raw, h->rawLength))
            fail(h, cffwErrNoMemory);
    } else if (!h->glyphStatus) {
        const int status = encodeGlyph(h, &h->charstrings);
        if (status)
            fail(h, status);
    }
    // The length is kept in 32 bits, and the limit leaves headroom for the width operand added
    // later.
    if (!h->glyphStatus && h->charstrings.len - g.csOffset > 0xFFFF0000u)
        fail(h, cffwErrTooLarge);
    if (h->glyphStatus) {
        h->charstrings.len = size_t(g.csOffset);
        if (!h->fontStatus)
            h->fontStatus = h->glyphStatus;
        return;
    }
    g.csLength = uint32_t(h->charstrings.len - g.csOffset);
    g.width = h->width;
    g.hasWidth = uint8_t(h->hasWidth && !g.raw);
    g.fd = h->info.iFD;
    g.cid = h->info.cid;
    g.name = kNone;
    if (h->infoName.len) {
        // Taken before the append, so it is where this name will begin. The stored text includes
        // its closing zero and can be used as a C string.
        g.name = uint32_t(h->names.len);
        if (h->names.len > 0xFFFF0000u || !append(h, &h->names, h->infoName.p, h->infoName.len))
            fail(h, cffwErrNoMemory);
    }
    // An index in codes, not a byte offset, and likewise read before the codes are added.
    g.firstCode = uint32_t(count<int32_t>(h->codes));
    g.codeCount = uint16_t(count<int32_t>(h->infoCodes));
    if (!append(h, &h->codes, h->infoCodes.p, h->infoCodes.len) || !push(h, &h->glyphs, g))
        fail(h, cffwErrNoMemory);
    if (h->glyphStatus) {
        h->charstrings.len = size_t(g.csOffset);
        if (!h->fontStatus)
            h->fontStatus = h->glyphStatus;
        return;
    }
    // Counted last, so that an early return above leaves the count in step with the records.
    ++h->glyphCount;
}

// ---- DICT encoding

bool dictInt(CffWriter *h, Buf *b, int64_t v)
{
    // Outside the short forms a DICT uses marker 29 and 32 bits, where a charstring would use 255
    // and a fixed-point value. 100000 becomes 29, 0, 1, 134, 160.
    bool fits = false;
    const bool ok = shortInt(h, b, v, &fits);
    if (fits)
        return ok;
    const uint32_t u = uint32_t(int32_t(v));
    const uint8_t bytes[5] = {29, uint8_t(u >> 24), uint8_t(u >> 16), uint8_t(u >> 8), uint8_t(u)};
    return append(h, b, bytes, 5);
}

// The shortest decimal that reads back as the same single-precision value,
// as the nibbles of a real operand.
bool dictReal(CffWriter *h, Buf *b, double v)
{
    char text[40];
    const float f = float(v);
    // Tries one digit, then two, and stops at the first text that reads back as the same float;
    // nine digits are enough for any. 0.039625 stops at five digits and gives the bytes 30, 0x0a,
    // 0x03, 0x96, 0x25, 0xff.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, double(f));
        if (float(std::strtod(text, nullptr)) == f)
            break;
    }
    uint8_t nibbles[40];
    int k = 0;
    // Stops early enough to leave room for the closing nibbles.
    for (const char *p = text; *p && k < 36; ++p) {
        if (*p >= '0' && *p <= '9')
            nibbles[k++] = uint8_t(*p - '0');
        else if (*p == '.')
            nibbles[k++] = 0xa;
        else if (*p == '-')
            nibbles[k++] = 0xe;
        else if (*p == 'e' || *p == 'E') {
            // The exponent sign is part of its nibble: 0xc stands for "E-" and 0xb for "E". 1e-05
            // becomes 1, c, 5 and then the closing f.
            ++p;
            if (*p == '-') {
                nibbles[k++] = 0xc;
                ++p;
            } else {
                nibbles[k++] = 0xb;
                if (*p == '+')
                    ++p;
            }
            // Drops the zeros printf pads an exponent with, but keeps the last digit even if it is
            // 0.
            while (*p == '0' && p[1])
                ++p;
            // The loop's own step then lands on the first digit of the exponent.
            --p;
        }
    }
    // 0xf closes the number, and a second one fills the last byte when the count is odd.
    nibbles[k++] = 0xf;
    if (k & 1)
        nibbles[k++] = 0xf;
    if (!byte(h, b, 30))
        return false;
    for (int i = 0; i < k; i += 2)
        if (!byte(h, b, nibbles[i] << 4 | nibbles[i + 1]))
            return false;
    return true;
}

// Whole numbers within 32 bits go out as integers, which are exact; only the rest needs decimal
// digits.
bool dictNumber(CffWriter *h, Buf *b, double v)
{
    if (v == std::floor(v) && std::fabs(v) <= 2147483647.0)
        return dictInt(h, b, int64_t(v));
    return dictReal(h, b, v);
}

// The same one-byte and two-byte operators as in charstrings, with 12 as the escape.
bool dictOp(CffWriter *h, Buf *b, int code)
{
    return code >= 0x0c00 ? byte(h, b, 12) && byte(h, b, code & 0xFF) : byte(h, b, code);
}

// ---- strings

struct StringTable {
    // Custom strings are numbered 391 and up in the order they first appear, which is also their
    // order in the String INDEX. Offsets are kept instead of pointers because the pool moves as it
    // grows.
    Buf offsets; // uint32 into pool, per custom string
    Buf pool;    // zero-terminated texts
    Buf slots;   // open-addressing hash: custom string index + 1, 0 empty
    // Always a power of two once set, so that a hash can be masked to a slot.
    size_t slotCount;
};

// A simple hash over the bytes that wraps at 32 bits. Different texts may share a value, so a hit
// still has to be compared.
uint32_t hashText(const char *s)
{
    uint32_t v = 2166136261u;
    for (; *s; ++s)
        v = (v ^ uint8_t(*s)) * 16777619u;
    return v;
}

// The standard strings by name, sorted once.
const uint16_t *standardOrder()
{
    // Filled on the first call and shared by all writers from then on.
    static uint16_t order[391];
    static bool ready = false;
    if (!ready) {
        for (int i = 0; i < 391; ++i)
            order[i] = uint16_t(i);
        std::qsort(order, 391, sizeof(uint16_t), [](const void *a, const void *b) {
            return std::strcmp(CffStandardString(*static_cast<const uint16_t *>(a)),
                               CffStandardString(*static_cast<const uint16_t *>(b)));
        });
        ready = true;
    }
    return order;
}

// Binary search through the sorted order, yielding the standard string's id or -1. The comparison
// must be the one the order was sorted with.
int standardSid(const char *s)
{
    const uint16_t *order = standardOrder();
    int lo = 0, hi = 390;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = std::strcmp(CffStandardString(order[mid]), s);
        if (c == 0)
            return order[mid];
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

// Builds a table twice as large, or of 1024 slots at first, and enters all custom strings again,
// since their slots depend on the size. The old table goes only after the new one is allocated, so
// a failure loses nothing.
bool growSlots(CffWriter *h, StringTable *t)
{
    const size_t n = t->slotCount ? t->slotCount * 2 : 1024;
    Buf slots{};
    if (!reserve(&h->mem, &slots, n * sizeof(uint32_t)))
        return false;
    std::memset(slots.p, 0, n * sizeof(uint32_t));
    slots.len = n * sizeof(uint32_t);
    uint32_t *s = items<uint32_t>(slots);
    const uint32_t *offs = items<uint32_t>(t->offsets);
    for (size_t i = 0; i < count<uint32_t>(t->offsets); ++i) {
        size_t k = hashText(reinterpret_cast<const char *>(t->pool.p) + offs[i]) & (n - 1);
        // A taken slot sends the search to the next one. It ends because the table is never more
        // than half full.
        while (s[k])
            k = (k + 1) & (n - 1);
        // Stored plus one, as 0 marks an empty slot.
        s[k] = uint32_t(i + 1);
    }
    drop(&h->mem, &t->slots);
    t->slots = slots;
    t->slotCount = n;
    return true;
}

// The string id of a text: a standard string, or a custom one added once.
int internString(CffWriter *h, StringTable *t, const char *s, uint32_t *sid)
{
    // Standard strings are never stored. Looking them up first also keeps their fixed ids, which
    // predefined charsets and encodings rely on.
    const int std = standardSid(s);
    if (std >= 0) {
        *sid = uint32_t(std);
        return 0;
    }
    // Keeps at least half of the slots empty: the 513th custom string makes the table grow from
    // 1024 to 2048. The first one creates it.
    if ((count<uint32_t>(t->offsets) + 1) * 2 > t->slotCount && !growSlots(h, t))
        return cffwErrNoMemory;
    uint32_t *slots = items<uint32_t>(t->slots);
    const size_t mask = t->slotCount - 1;
    size_t k = hashText(s) & mask;
    // Without a match, k ends at the empty slot where the new string belongs.
    for (; slots[k]; k = (k + 1) & mask) {
        const uint32_t i = slots[k] - 1;
        if (std::strcmp(reinterpret_cast<const char *>(t->pool.p) + items<uint32_t>(t->offsets)[i], s) == 0) {
            *sid = 391 + i;
            return 0;
        }
    }
    const uint32_t i = uint32_t(count<uint32_t>(t->offsets));
    // String ids are written as 16-bit numbers in the charset, so the table is closed well within
    // that range.
    if (391 + i > 65000)
        return cffwErrTooLarge;
    if (!push(h, &t->offsets, uint32_t(t->pool.len)) || !append(h, &t->pool, s, std::strlen(s) + 1))
        return cffwErrNoMemory;
    slots[k] = i + 1;
    *sid = 391 + i;
    return 0;
}

// The narrowest width that holds the largest offset of an INDEX. Offsets count from 1, so callers
// pass the data length plus one: 254 bytes of data still need one byte per offset, 255 already
// need two.
int offSizeOf(uint64_t maxOffset)
{
    return maxOffset < 0x100 ? 1 : maxOffset < 0x10000 ? 2 : maxOffset < 0x1000000 ? 3 : 4;
}

// An INDEX of count elements whose lengths a function gives.
template <class Len> uint64_t indexSize(uint32_t n, Len len)
{
    // An empty INDEX is nothing but its count. Otherwise the size is count, offset width, n + 1
    // offsets and data: three elements of ten bytes in all make 3 + 4 + 10 = 17. putIndex must
    // write exactly as many.
    if (n == 0)
        return 2;
    uint64_t data = 0;
    for (uint32_t i = 0; i < n; ++i)
        data += len(i);
    return 3 + uint64_t(n + 1) * uint64_t(offSizeOf(data + 1)) + data;
}

// ---- the bounded sink of the two passes

struct Sink {
    // One writing routine serves both passes: without memory only the position moves, with memory
    // bytes are stored up to cap. The two sizes can then differ only if the data changed in
    // between.
    uint8_t *p; // null: the size pass
    uint64_t cap;
    uint64_t pos;
    // Once set, it stays, and later writes are dropped.
    bool over;
};

void put(Sink *s, const void *bytes, uint64_t n)
{
    // Empty buffers arrive here with a null pointer.
    if (n == 0)
        return;
    if (s->p) {
        // Tested by subtraction, as pos + n could wrap. The last test catches the case where that
        // subtraction itself has wrapped.
        if (s->over || n > s->cap - s->pos || s->pos > s->cap) {
            s->over = true;
            return;
        }
        std::memcpy(s->p + s->pos, bytes, size_t(n));
    }
    s->pos += n;
}

void putByte(Sink *s, int v)
{
    const uint8_t c = uint8_t(v);
    put(s, &c, 1);
}

// An offset of size bytes, big-endian, at o.
void offsetBytes(uint8_t *o, uint64_t v, int size)
{
    // The highest byte goes first: 0x1234 in three bytes is 00 12 34.
    for (int i = 0; i < size; ++i)
        o[i] = uint8_t(v >> (8 * (size - 1 - i)));
}

// Also writes the 16-bit counts in front of each INDEX. The size may not exceed four.
void putOff(Sink *s, uint64_t v, int size)
{
    uint8_t b[4];
    offsetBytes(b, v, size);
    put(s, b, uint64_t(size));
}

// Asks for each length twice and then for the data, so len must answer the same every time and
// data must write exactly that many bytes. Lengths 3, 0 and 5 give the offsets 1, 4, 4 and 9.
template <class Len, class Data> void putIndex(Sink *s, uint32_t n, Len len, Data data)
{
    putOff(s, n, 2);
    if (n == 0)
        return;
    uint64_t total = 0;
    for (uint32_t i = 0; i < n; ++i)
        total += len(i);
    const int size = offSizeOf(total + 1);
    putByte(s, size);
    // Offsets count from the byte before the data, so the first is 1.
    uint64_t at = 1;
    putOff(s, at, size);
    for (uint32_t i = 0; i < n; ++i) {
        at += len(i);
        putOff(s, at, size);
    }
    for (uint32_t i = 0; i < n; ++i)
        data(i, s);
}

// ---- the font

struct FdWidths {
    // A glyph of the default width writes no width; any other writes its distance from the nominal
    // one.
    float dflt, nominal;
};

// Widths are compared as 16.16 numbers, so two floats that would be written alike count as one
// width.
int64_t widthQ(float w) { return int64_t(std::nearbyint(double(w) * 65536.0)); }

// The default width: the most common one; the nominal width: the one that
// makes the other widths' operands shortest.
FdWidths chooseWidths(CffWriter *h, uint32_t fd, Buf *scratch)
{
    // Sorts the FD's widths, counts equal ones, then tries nominal widths by the bytes they would
    // cost. With 500 ten times, 600 three times and 620 twice, the default is 500. A nominal width
    // of 500 would cost 3 * 1 + 2 * 2 = 7 bytes and one of 600 costs 5, so 600 is taken.
    scratch->len = 0;
    const GlyphRec *g = items<GlyphRec>(h->glyphs);
    for (uint32_t i = 0; i < h->glyphCount; ++i)
        if (g[i].fd == fd && g[i].hasWidth && !push(h, scratch, g[i].width))
            return FdWidths{0, 0};
    float *w = items<float>(*scratch);
    const size_t n = count<float>(*scratch);
    if (n == 0)
        return FdWidths{0, 0};
    std::qsort(w, n, sizeof(float), [](const void *a, const void *b) {
        const float x = *static_cast<const float *>(a), y = *static_cast<const float *>(b);
        return x < y ? -1 : x > y ? 1 : 0;
    });
    // Distinct widths with their counts, in place.
    struct Run {
        float w;
        uint32_t n;
    };
    Buf runs{};
    // The list is sorted, so equal widths stand together and each run gives one entry.
    for (size_t i = 0; i < n;) {
        size_t j = i;
        while (j < n && w[j] == w[i])
            ++j;
        if (!push(h, &runs, Run{w[i], uint32_t(j - i)})) {
            drop(&h->mem, &runs);
            return FdWidths{0, 0};
        }
        i = j;
    }
    const Run *r = items<Run>(runs);
    const size_t d = count<Run>(runs);
    size_t best = 0;
    // Among equally common widths the smallest wins, as a later one must beat the count.
    for (size_t i = 1; i < d; ++i)
        if (r[i].n > r[best].n)
            best = i;
    FdWidths out{r[best].w, r[best].w};
    // Candidates: every distinct width, or an even sample of many.
    const size_t step = d > 512 ? d / 512 : 1;
    uint64_t bestCost = UINT64_MAX;
    // The sample keeps the double loop bounded: 1300 distinct widths give a step of 2 and 650
    // candidates.
    for (size_t c = 0; c < d; c += step) {
        uint64_t cost = 0;
        // Stops as soon as a candidate can no longer win. Glyphs of the default width cost nothing
        // and are skipped.
        for (size_t i = 0; i < d && cost < bestCost; ++i)
            if (i != best)
                cost += uint64_t(r[i].n) * uint64_t(csNumberLength(widthQ(r[i].w) - widthQ(r[c].w)));
        if (cost < bestCost) {
            bestCost = cost;
            out.nominal = r[c].w;
        }
    }
    drop(&h->mem, &runs);
    return out;
}

// The kept font's parts (defined with the source reading below).
bool keptGlobal(const CffWriter *h, const uint8_t **bytes, uint32_t *length);
bool keptLocal(const CffWriter *h, uint32_t fd, const uint8_t **bytes, uint32_t *length);
bool keptWidths(const CffWriter *h, uint32_t fd, float *dflt, float *nominal);
uint32_t keptFdCount(const CffWriter *h);
void dropKept(CffWriter *h);
// An fd of -1 asks for the global subroutines.
void keptSpans(const CffWriter *h, int fd, std::vector<CffSpan> *out);

// The subroutines the font carries: found anew, else those kept.
bool globalSubrs(const CffWriter *h, const uint8_t **bytes, uint32_t *length)
{
    // Yields a complete INDEX, borrowed from whoever owns it, or false when there is none. Found
    // subroutines replace the kept ones entirely, because the charstrings found with them no
    // longer call those of the source.
    if (h->subrized) {
        *bytes = h->subrized->global.data();
        *length = uint32_t(h->subrized->global.size());
        return h->subrized->globalCount > 0;
    }
    return keptGlobal(h, bytes, length);
}

bool localSubrs(const CffWriter *h, uint32_t fd, const uint8_t **bytes, uint32_t *length)
{
    // False means the Private DICT gets no Subrs operator at all, rather than one leading to an
    // empty INDEX.
    if (h->subrized) {
        if (fd >= h->subrized->locals.size() || h->subrized->localCounts[fd] == 0)
            return false;
        *bytes = h->subrized->locals[fd].data();
        *length = uint32_t(h->subrized->locals[fd].size());
        return true;
    }
    return keptLocal(h, fd, bytes, length);
}

// All that one build works out, cleared at the start and freed by freeLayout whether the build
// succeeds or not. Its offsets count from the first byte of the font.
struct Layout {
    StringTable strings;
    Buf nameBytes;    // the Name INDEX entry
    Buf charset, encoding, fdSelect;
    Buf topDict, fdDicts; // fdDicts: all FD dicts back to back
    Buf fdDictEnds;       // uint64 per FD
    Buf privates;         // all Private DICTs back to back
    Buf privateEnds;      // uint64 per FD, its subroutines included
    Buf privateSizes;     // uint64 per FD: the DICT alone
    Buf widths;           // FdWidths per FD
    Buf prefixes;         // per glyph: the width operand's length (0 none)
    uint32_t fdCount;
    // 0, 1 and 2 for the charset, 0 and 1 for the encoding, name a predefined table in place of an
    // offset. kNone says that the table built here is used, at offCharset or offEncoding.
    uint32_t charsetOffset, encodingOffset; // predefined ones, or kNone
    // The whole CharStrings INDEX, and its elements alone.
    uint64_t charstringsSize, charstringsData;
    uint64_t offCharset, offEncoding, offFdSelect, offCharStrings, offFdArray, offPrivate;
    uint64_t total;
    const CffTopDict *top;
    // The positions are those of the texts array in buildFont: 6 is the PostScript text, 7 the
    // base font name, 8 and 9 the registry and ordering.
    uint32_t sids[11]; // the top dictionary's strings, kNone when absent
    Buf fdNameSids;    // uint32 per FD
    Buf postscript;    // the PostScript text written
};

void freeLayout(CffWriter *h, Layout *l)
{
    // A buffer added to Layout has to be named here as well, or it leaks. Those never used are
    // simply passed over.
    for (Buf *b : {&l->strings.offsets, &l->strings.pool, &l->strings.slots, &l->nameBytes, &l->charset, &l->encoding,
                   &l->fdSelect, &l->topDict, &l->fdDicts, &l->fdDictEnds, &l->privates, &l->privateEnds,
                   &l->privateSizes, &l->widths,
                   &l->prefixes, &l->fdNameSids, &l->postscript})
        drop(&h->mem, b);
}

// Each value is written relative to the one before: -12, 0, 500, 512 become -12 12 500 12. An
// empty array writes no operator either.
bool deltaArray(CffWriter *h, Buf *b, const float *v, long n, int code)
{
    if (n <= 0)
        return true;
    double prev = 0;
    for (long i = 0; i < n; ++i) {
        if (!dictNumber(h, b, double(v[i]) - prev))
            return false;
        prev = double(v[i]);
    }
    return dictOp(h, b, code);
}

// Values equal to what a reader assumes are left out. The Subrs operator is missing on purpose:
// buildFont adds it at the end, when the size of the DICT is known.
bool privateDict(CffWriter *h, Buf *b, const CffPrivateDict &p, FdWidths w)
{
    bool ok = deltaArray(h, b, p.BlueValues.array, p.BlueValues.cnt, 6)
              && deltaArray(h, b, p.OtherBlues.array, p.OtherBlues.cnt, 7)
              && deltaArray(h, b, p.FamilyBlues.array, p.FamilyBlues.cnt, 8)
              && deltaArray(h, b, p.FamilyOtherBlues.array, p.FamilyOtherBlues.cnt, 9);
    auto real = [&](float v, float dflt, int code) {
        if (ok && v != dflt)
            ok = dictNumber(h, b, double(v)) && dictOp(h, b, code);
    };
    real(p.BlueScale, 0.039625f, 0x0c09);
    real(p.BlueShift, 7, 0x0c0a);
    real(p.BlueFuzz, 1, 0x0c0b);
    real(p.StdHW, 0, 10);
    real(p.StdVW, 0, 11);
    ok = ok && deltaArray(h, b, p.StemSnapH.array, p.StemSnapH.cnt, 0x0c0c)
         && deltaArray(h, b, p.StemSnapV.array, p.StemSnapV.cnt, 0x0c0d);
    real(float(p.ForceBold ? 1 : 0), 0, 0x0c0e);
    real(float(p.LanguageGroup), 0, 0x0c11);
    real(p.ExpansionFactor, 0.06f, 0x0c12);
    real(p.initialRandomSeed, 0, 0x0c13);
    real(w.dflt, 0, 20);
    real(w.nominal, 0, 21);
    return ok;
}

bool isDefaultMatrix(const CffFontMatrix &m)
{
    static const float unit[6] = {0.001f, 0, 0, 0.001f, 0, 0};
    // A matrix that is not given counts as the default one.
    if (m.cnt != 6)
        return true;
    for (int i = 0; i < 6; ++i)
        if (std::fabs(m.array[i] - unit[i]) > 1e-9f)
            return false;
    return true;
}

bool matrixOp(CffWriter *h, Buf *b, const float *v)
{
    for (int i = 0; i < 6; ++i)
        if (!dictNumber(h, b, double(v[i])))
            return false;
    return dictOp(h, b, 0x0c07);
}

// The PostScript text with the font's FSType in it when one is set.
int postscriptText(CffWriter *h, const CffTopDict *top, Buf *out)
{
    const char *ps = top->PostScript.ptr ? top->PostScript.ptr : "";
    const char *at = std::strstr(ps, "/FSType");
    char fs[40] = "";
    // A negative FSType means none is set, and fs stays empty.
    if (top->FSType >= 0)
        std::snprintf(fs, sizeof fs, "/FSType %ld def", top->FSType);
    // Nothing to replace: the text is kept whole, with the FSType put in front when there is one.
    // The result always carries a closing zero, so with nothing given it is an empty string, which
    // buildFont then leaves out.
    if (!at || !fs[0]) {
        if (fs[0] && !at) {
            // The space is needed only when more text follows.
            if (!append(h, out, fs, std::strlen(fs)) || (ps[0] && !byte(h, out, ' ')))
                return cffwErrNoMemory;
        }
        return append(h, out, ps, std::strlen(ps) + 1) ? 0 : cffwErrNoMemory;
    }
    // Replace "/FSType <n> def" where it stands.
    const char *end = std::strstr(at, "def");
    // "/FSType 4 def /X 1 def" with an FSType of 8 becomes "/FSType 8 def /X 1 def". If no "def"
    // follows, only the seven characters of the key are replaced.
    end = end ? end + 3 : at + 7;
    if (!append(h, out, ps, size_t(at - ps)) || !append(h, out, fs, std::strlen(fs))
        || !append(h, out, end, std::strlen(end) + 1))
        return cffwErrNoMemory;
    return 0;
}

// Encodes the top dictionary with the offsets as they stand in the layout. buildFont calls it in
// every round, so it starts from an empty buffer, and only the offsets, with the lengths of their
// operands, differ between rounds.
int encodeTopDict(CffWriter *h, Layout *l, Buf *b)
{
    const CffTopDict *t = l->top;
    b->len = 0;
    bool ok = true;
    auto sid = [&](int k, int code) {
        if (ok && l->sids[k] != kNone)
            ok = dictInt(h, b, l->sids[k]) && dictOp(h, b, code);
    };
    // A value equal to the reader's default is not written.
    auto num = [&](double v, double dflt, int code) {
        if (ok && v != dflt)
            ok = dictNumber(h, b, v) && dictOp(h, b, code);
    };
    const bool cid = h->cidKeyed;
    // Registry, ordering and supplement must come first: their operator is what tells a reader
    // that the font is CID-keyed.
    if (cid)
        ok = dictInt(h, b, l->sids[8]) && dictInt(h, b, l->sids[9]) && dictInt(h, b, t->cid.Supplement)
             && dictOp(h, b, 0x0c1e);
    sid(0, 0);
    sid(1, 1);
    sid(2, 0x0c00);
    sid(3, 2);
    sid(4, 3);
    sid(5, 4);
    num(double(t->isFixedPitch ? 1 : 0), 0, 0x0c01);
    num(double(t->ItalicAngle), 0, 0x0c02);
    num(double(t->UnderlinePosition), -100, 0x0c03);
    num(double(t->UnderlineThickness), 50, 0x0c04);
    const CffFontDict *fd0 = t->FDArray.cnt > 0 ? &t->FDArray.array[0] : nullptr;
    // A name-keyed font has no FD dictionaries, so the paint type and matrix of its single FD
    // belong here.
    if (!cid && fd0) {
        num(double(fd0->PaintType), 0, 0x0c05);
        if (ok && !isDefaultMatrix(fd0->FontMatrix))
            ok = matrixOp(h, b, fd0->FontMatrix.array);
    }
    if (cid) {
        bool any = false;
        // encodeFdDicts makes the same test, and the two must agree. One matrix without the other
        // would scale the glyphs wrongly.
        for (long i = 0; i < t->FDArray.cnt; ++i)
            any = any || !isDefaultMatrix(t->FDArray.array[i].FontMatrix);
        // The FD matrices are whole; the top one leaves them as they are.
        static const float identity[6] = {1, 0, 0, 1, 0, 0};
        if (ok && any)
            ok = matrixOp(h, b, identity);
    }
    num(double(t->UniqueID), -1, 13);
    if (ok) {
        for (int i = 0; i < 4 && ok; ++i)
            ok = dictNumber(h, b, double(t->FontBBox[i]));
        ok = ok && dictOp(h, b, 5);
    }
    num(double(t->StrokeWidth), 0, 0x0c08);
    if (ok && t->XUID.cnt > 0) {
        // At most 16 elements are written; further ones are cut off.
        for (long i = 0; i < t->XUID.cnt && i < 16 && ok; ++i)
            ok = dictInt(h, b, t->XUID.array[i]);
        ok = ok && dictOp(h, b, 14);
    }
    sid(6, 0x0c15);
    sid(7, 0x0c16);
    if (ok && t->BaseFontBlend.cnt > 0)
        ok = deltaArray(h, b, t->BaseFontBlend.array, t->BaseFontBlend.cnt < 16 ? t->BaseFontBlend.cnt : 16, 0x0c17);
    if (cid) {
        num(double(t->cid.CIDFontVersion), 0, 0x0c1f);
        num(double(t->cid.CIDFontRevision), 0, 0x0c20);
        num(double(t->cid.CIDFontType), 0, 0x0c21);
        num(double(t->cid.CIDCount), 8720, 0x0c22);
        num(double(t->cid.UIDBase), -1, 0x0c23);
    }
    // An own charset is given by its offset and a predefined one by its number. Number 0 is what a
    // reader assumes, so it is not written.
    if (ok && l->charsetOffset == kNone)
        ok = dictInt(h, b, int64_t(l->offCharset)) && dictOp(h, b, 15);
    else if (ok && l->charsetOffset != 0)
        ok = dictInt(h, b, l->charsetOffset) && dictOp(h, b, 15);
    // CID-keyed fonts have no encoding.
    if (!cid) {
        if (ok && l->encodingOffset == kNone)
            ok = dictInt(h, b, int64_t(l->offEncoding)) && dictOp(h, b, 16);
        else if (ok && l->encodingOffset != 0)
            ok = dictInt(h, b, l->encodingOffset) && dictOp(h, b, 16);
    }
    ok = ok && dictInt(h, b, int64_t(l->offCharStrings)) && dictOp(h, b, 17);
    if (cid) {
        ok = ok && dictInt(h, b, int64_t(l->offFdArray)) && dictOp(h, b, 0x0c24);
        ok = ok && dictInt(h, b, int64_t(l->offFdSelect)) && dictOp(h, b, 0x0c25);
    } else {
        // The DICT alone: its subroutines follow it but are not part of this size.
        const uint64_t size = items<uint64_t>(l->privateSizes)[0];
        ok = ok && dictInt(h, b, int64_t(size)) && dictInt(h, b, int64_t(l->offPrivate)) && dictOp(h, b, 18);
    }
    return ok ? 0 : cffwErrNoMemory;
}

// Encodes the FD dictionaries one after the other, again from the start in every round because the
// Private offsets move. The end of each is noted, which gives the elements of the FD array INDEX.
int encodeFdDicts(CffWriter *h, Layout *l)
{
    l->fdDicts.len = l->fdDictEnds.len = 0;
    const CffTopDict *t = l->top;
    bool any = false;
    for (long i = 0; i < t->FDArray.cnt; ++i)
        any = any || !isDefaultMatrix(t->FDArray.array[i].FontMatrix);
    static const float unit[6] = {0.001f, 0, 0, 0.001f, 0, 0};
    const uint64_t *ends = items<uint64_t>(l->privateEnds);
    for (uint32_t i = 0; i < l->fdCount; ++i) {
        const CffFontDict &fd = t->FDArray.array[i];
        Buf *b = &l->fdDicts;
        const uint32_t nameSid = items<uint32_t>(l->fdNameSids)[i];
        bool ok = true;
        if (nameSid != kNone)
            ok = dictInt(h, b, nameSid) && dictOp(h, b, 0x0c26);
        if (ok && fd.PaintType != 0)
            ok = dictInt(h, b, fd.PaintType) && dictOp(h, b, 0x0c05);
        // Once one FD has a matrix of its own, the top dictionary holds the identity, so every FD
        // has to bring its full matrix, the usual one included.
        if (ok && any)
            ok = matrixOp(h, b, fd.FontMatrix.cnt == 6 ? fd.FontMatrix.array : unit);
        // Private DICTs lie back to back, each with its subroutines behind it, so one begins where
        // the previous one's share ends.
        const uint64_t start = i ? ends[i - 1] : 0;
        const uint64_t size = items<uint64_t>(l->privateSizes)[i];
        ok = ok && dictInt(h, b, int64_t(size)) && dictInt(h, b, int64_t(l->offPrivate + start))
             && dictOp(h, b, 18) && push(h, &l->fdDictEnds, uint64_t(l->fdDicts.len));
        if (!ok)
            return cffwErrNoMemory;
    }
    return 0;
}

// Charset formats 0, 1 and 2 by size; ids of glyphs 1 on.
int encodeCharset(CffWriter *h, const uint16_t *ids, uint32_t n, Buf *b)
{
    // Counts what each format would need. If glyphs 1 to 300 carry the ids 1 to 300, format 0
    // takes 601 bytes, format 1 two ranges and 7 bytes, format 2 one range and 5 bytes, so format
    // 2 is chosen. Ties go to the lower format.
    uint64_t ranges8 = 0, ranges16 = 0;
    for (uint32_t i = 1; i < n;) {
        uint32_t j = i + 1;
        while (j < n && ids[j] == ids[j - 1] + 1)
            ++j;
        const uint32_t run = j - i;
        ranges8 += (run + 255) / 256;
        ranges16 += (run + 65535) / 65536;
        i = j;
    }
    const uint64_t f0 = 1 + 2 * uint64_t(n ? n - 1 : 0), f1 = 1 + 3 * ranges8, f2 = 1 + 4 * ranges16;
    const int format = f0 <= f1 && f0 <= f2 ? 0 : f1 <= f2 ? 1 : 2;
    bool ok = byte(h, b, format);
    if (format == 0) {
        for (uint32_t i = 1; i < n && ok; ++i)
            ok = byte(h, b, ids[i] >> 8) && byte(h, b, ids[i] & 0xFF);
        return ok ? 0 : cffwErrNoMemory;
    }
    // The glyphs one range can cover, its first included; the field behind the id counts only
    // those after the first.
    const uint32_t most = format == 1 ? 256 : 65536;
    for (uint32_t i = 1; i < n && ok;) {
        uint32_t j = i + 1;
        // Longer runs are cut at the limit, just as the counts above assumed.
        while (j < n && j - i < most && ids[j] == ids[j - 1] + 1)
            ++j;
        const uint32_t left = j - i - 1;
        ok = byte(h, b, ids[i] >> 8) && byte(h, b, ids[i] & 0xFF)
             && (format == 1 ? byte(h, b, int(left)) : byte(h, b, int(left >> 8)) && byte(h, b, int(left & 0xFF)));
        i = j;
    }
    return ok ? 0 : cffwErrNoMemory;
}

// The glyph every code names, by the glyphs' own codes (first claim wins).
void codeMap(CffWriter *h, int32_t map[256])
{
    // Codes can index the map directly, since cbBegin keeps only those from 0 to 255. Glyph 0 is
    // left out, as a code without a glyph leads to it anyway.
    for (int c = 0; c < 256; ++c)
        map[c] = -1;
    const GlyphRec *g = items<GlyphRec>(h->glyphs);
    const int32_t *codes = items<int32_t>(h->codes);
    for (uint32_t i = 1; i < h->glyphCount; ++i)
        for (uint32_t k = 0; k < g[i].codeCount; ++k) {
            const int32_t c = codes[g[i].firstCode + k];
            if (map[c] < 0)
                map[c] = int32_t(i);
        }
}

// The glyph of each code as a reader of a predefined encoding finds it: by
// the name the encoding gives the code.
void predefinedMap(CffWriter *h, const uint16_t *sids, uint32_t encoding, int32_t out[256])
{
    for (int c = 0; c < 256; ++c) {
        const int32_t sid = CffPredefinedEncodingSid(encoding, uint32_t(c));
        out[c] = -1;
        // An id of 0 is .notdef and counts as no glyph. If several glyphs share an id, the first
        // one is found.
        for (uint32_t i = 1; sid > 0 && i < h->glyphCount && out[c] < 0; ++i)
            if (sids[i] == sid)
                out[c] = int32_t(i);
    }
}

// A custom encoding in the form every reader takes (fontTools and
// ots-sanitize refuse supplements): one code for each of glyphs 1 to 255,
// code 0 standing for none. A glyph's further codes, codes of glyphs past
// 255 and code 0 itself cannot be told, and are left out. The glyph of
// each code as read back goes to out.
void customCodes(CffWriter *h, const int32_t map[256], int32_t primary[256], int32_t out[256])
{
    (void)h;
    for (int i = 0; i < 256; ++i)
        primary[i] = out[i] = -1;
    for (int c = 1; c < 256; ++c) {
        const int32_t g = map[c];
        // With glyph 5 at codes 65 and 97, the lower code is kept as its primary one and 97 stays
        // without a glyph in out.
        if (g > 0 && g <= 255 && primary[g] < 0) {
            primary[g] = c;
            out[c] = g;
        }
    }
}

// Counts every code that would lead elsewhere than asked. That includes codes a predefined
// encoding gives to glyphs that had none.
int codesLost(const int32_t want[256], const int32_t got[256])
{
    int n = 0;
    for (int c = 0; c < 256; ++c)
        n += want[c] != got[c];
    return n;
}

// Format 0, or format 1 where its ranges are shorter and leave no glyph
// without a code (a range cannot skip one).
int encodeEncoding(CffWriter *h, const int32_t primary[256], Buf *b)
{
    // The highest glyph with a code. Both formats describe glyphs from 1 up to a last one, so
    // those beyond it need no entry.
    int last = 0;
    bool gaps = false;
    for (int g = 1; g < 256; ++g)
        if (primary[g] >= 0)
            last = g;
    for (int g = 1; g <= last; ++g)
        gaps = gaps || primary[g] < 0;
    int ranges = 0;
    for (int g = 1; g <= last;) {
        int j = g + 1;
        // A range covers glyphs whose codes rise by one along with them.
        while (j <= last && primary[j] == primary[g] + (j - g))
            ++j;
        ++ranges;
        g = j;
    }
    // Both formats have two bytes before their entries, so only the entries are compared. Glyphs 1
    // to 26 at codes 65 to 90 take 26 bytes in format 0 and 2 in format 1.
    const int format = gaps || last <= 2 * ranges ? 0 : 1;
    bool ok = byte(h, b, format);
    if (format == 0) {
        ok = ok && byte(h, b, last);
        // A glyph without a code gets 0, which stands for none.
        for (int g = 1; g <= last && ok; ++g)
            ok = byte(h, b, primary[g] < 0 ? 0 : primary[g]);
    } else {
        ok = ok && byte(h, b, ranges);
        for (int g = 1; g <= last && ok;) {
            int j = g + 1;
            while (j <= last && primary[j] == primary[g] + (j - g))
                ++j;
            // The first code, then how many more glyphs follow in the range.
            ok = byte(h, b, primary[g]) && byte(h, b, j - g - 1);
            g = j;
        }
    }
    return ok ? 0 : cffwErrNoMemory;
}

int encodeFdSelect(CffWriter *h, Buf *b)
{
    const GlyphRec *g = items<GlyphRec>(h->glyphs);
    const uint32_t n = h->glyphCount;
    uint32_t ranges = 0;
    for (uint32_t i = 0; i < n; ++i)
        ranges += i == 0 || g[i].fd != g[i - 1].fd;
    // Format 3 takes 5 bytes and 3 per run of equal FDs, format 0 one byte per glyph and one more.
    // For 100 glyphs in two runs that is 11 against 101.
    const bool format3 = 5 + 3 * uint64_t(ranges) < 1 + uint64_t(n);
    bool ok = byte(h, b, format3 ? 3 : 0);
    if (!format3) {
        for (uint32_t i = 0; i < n && ok; ++i)
            ok = byte(h, b, g[i].fd);
    } else {
        ok = ok && byte(h, b, int(ranges >> 8)) && byte(h, b, int(ranges & 0xFF));
        for (uint32_t i = 0; i < n && ok; ++i)
            if (i == 0 || g[i].fd != g[i - 1].fd)
                ok = byte(h, b, int(i >> 8)) && byte(h, b, int(i & 0xFF)) && byte(h, b, g[i].fd);
        // The closing entry is the glyph count, which ends the last range.
        ok = ok && byte(h, b, int(n >> 8)) && byte(h, b, int(n & 0xFF));
    }
    return ok ? 0 : cffwErrNoMemory;
}

// The bytes in front of a glyph's charstring: none for a glyph without a width or with the default
// one, else what widthOperand will write. The const_cast is there only because items takes a plain
// reference.
uint32_t prefixLength(const Layout *l, const GlyphRec &g)
{
    const FdWidths &w = items<FdWidths>(const_cast<Buf &>(l->widths))[g.fd];
    if (!g.hasWidth || widthQ(g.width) == widthQ(w.dflt))
        return 0;
    return uint32_t(csNumberLength(widthQ(g.width) - widthQ(w.nominal)));
}

// The width operand of a glyph written whole, into five bytes: its length.
uint32_t widthOperand(CffWriter *h, const Layout *l, const GlyphRec &g, uint8_t bytes[5])
{
    // Called only for glyphs whose prefix length is not 0. A width of 600 over a nominal width of
    // 580 is written as 20, the single byte 159.
    const FdWidths &w = items<FdWidths>(const_cast<Buf &>(l->widths))[g.fd];
    Buf tmp{bytes, 0, 5};
    // Five bytes at most: the buffer never grows.
    csNumber(h, &tmp, widthQ(g.width) - widthQ(w.nominal));
    return uint32_t(tmp.len);
}

// Everything after the header, in file order, to the sink.
void emitFont(CffWriter *h, Layout *l, Sink *s)
{
    // Version 1.0, a header of four bytes, and four-byte offsets. The function runs once per pass
    // and must not change anything, and its order must be the one buildFont lays the offsets out
    // by.
    const uint8_t header[4] = {1, 0, 4, 4};
    put(s, header, 4);
    putIndex(s, 1, [&](uint32_t) { return uint64_t(l->nameBytes.len); },
             [&](uint32_t, Sink *o) { put(o, l->nameBytes.p, l->nameBytes.len); });
    putIndex(s, 1, [&](uint32_t) { return uint64_t(l->topDict.len); },
             [&](uint32_t, Sink *o) { put(o, l->topDict.p, l->topDict.len); });
    const uint32_t *offs = items<uint32_t>(l->strings.offsets);
    const uint32_t ns = uint32_t(count<uint32_t>(l->strings.offsets));
    auto strLen = [&](uint32_t i) {
        // Without the closing zero: an INDEX carries the lengths itself.
        return uint64_t(std::strlen(reinterpret_cast<const char *>(l->strings.pool.p) + offs[i]));
    };
    putIndex(s, ns, strLen, [&](uint32_t i, Sink *o) { put(o, l->strings.pool.p + offs[i], strLen(i)); });
    const uint8_t *global = nullptr;
    uint32_t globalLength = 0;
    if (globalSubrs(h, &global, &globalLength))
        put(s, global, globalLength);
    else
        putOff(s, 0, 2); // no global subroutines
    // These three are empty where a predefined table, or the kind of font, makes them needless,
    // and then add nothing.
    put(s, l->charset.p, l->charset.len);
    put(s, l->encoding.p, l->encoding.len);
    put(s, l->fdSelect.p, l->fdSelect.len);
    const GlyphRec *g = items<GlyphRec>(h->glyphs);
    const uint8_t *prefix = l->prefixes.p;
    // Charstrings found anew already begin with their width, which was written in before the
    // search. Adding the prefix again would give them two.
    if (const CffSubrResult *r = h->subrized) {
        const uint32_t *ends = r->ends.data();
        putIndex(s, h->glyphCount, [&](uint32_t i) { return uint64_t(ends[i] - (i ? ends[i - 1] : 0)); },
                 [&](uint32_t i, Sink *o) {
                     const uint32_t a = i ? ends[i - 1] : 0;
                     put(o, r->charstrings.data() + a, ends[i] - a);
                 });
    } else {
        // The width operand and the stored body form one element. The body is never changed in the
        // pool.
        putIndex(s, h->glyphCount, [&](uint32_t i) { return uint64_t(prefix[i]) + g[i].csLength; },
                 [&](uint32_t i, Sink *o) {
                     if (prefix[i]) {
                         uint8_t bytes[5];
                         put(o, bytes, widthOperand(h, l, g[i], bytes));
                     }
                     put(o, h->charstrings.p + g[i].csOffset, g[i].csLength);
                 });
    }
    if (h->cidKeyed) {
        const uint64_t *ends = items<uint64_t>(l->fdDictEnds);
        putIndex(s, l->fdCount, [&](uint32_t i) { return ends[i] - (i ? ends[i - 1] : 0); },
                 [&](uint32_t i, Sink *o) {
                     const uint64_t a = i ? ends[i - 1] : 0;
                     put(o, l->fdDicts.p + a, ends[i] - a);
                 });
    }
    // Already holds each Private DICT with its local subroutines behind it.
    put(s, l->privates.p, l->privates.len);
}

void dropSubrized(CffWriter *h)
{
    // Made with new, not through the memory callbacks, so it must be freed with delete.
    delete h->subrized;
    h->subrized = nullptr;
}

// Finds subroutines for the font's glyphs, each flattened first (the
// width operand written in, a kept charstring's calls replaced by what
// they reach), and keeps them where the charstrings and subroutines then
// take fewer bytes than before. A charstring that cannot be flattened
// leaves every glyph as it is, with the reason in subrStatus.
void subroutinizeFont(CffWriter *h, const Layout *l)
{
    // Needs the widths and prefixes of the layout, so buildFont calls it after both are known and
    // before it writes the Private DICTs, which depend on the outcome.
    dropSubrized(h);
    const GlyphRec *g = items<GlyphRec>(h->glyphs);
    const uint32_t n = h->glyphCount;
    // Owned here until it is handed to the writer. The pointer is then cleared, so that the delete
    // at the end does nothing.
    auto *result = new (std::nothrow) CffSubrResult;
    if (!result) {
        h->subrStatus = cffsErrNoMemory;
        return;
    }
    int status = 0;
    // Vectors report missing memory by throwing. It is caught here and becomes a status, and the
    // font is written without new subroutines.
    try {
        std::vector<CffFlat> flats(n);
        std::vector<uint8_t> fds(n);
        std::vector<CffSpan> global;
        std::vector<std::vector<CffSpan>> locals(l->fdCount);
        keptSpans(h, -1, &global);
        for (uint32_t fd = 0; fd < l->fdCount; ++fd)
            keptSpans(h, int(fd), &locals[fd]);
        std::vector<uint8_t> whole;
        uint64_t before = 0;
        for (uint32_t i = 0; i < n && !status; ++i) {
            whole.clear();
            if (l->prefixes.p[i]) {
                uint8_t bytes[5];
                whole.insert(whole.end(), bytes, bytes + widthOperand(h, l, g[i], bytes));
            }
            // The body follows its width, so the flattened charstring is complete in itself.
            whole.insert(whole.end(), h->charstrings.p + g[i].csOffset,
                         h->charstrings.p + g[i].csOffset + g[i].csLength);
            before += whole.size();
            fds[i] = g[i].fd;
            const std::vector<CffSpan> &local = locals[g[i].fd];
            // Only copied charstrings can call subroutines of the source. Those encoded here
            // contain no calls and are given none.
            status = g[i].raw ? cffFlattenCharstring(whole.data(), uint32_t(whole.size()), global.data(),
                                                     uint32_t(global.size()), local.data(), uint32_t(local.size()),
                                                     &flats[i])
                              : cffFlattenCharstring(whole.data(), uint32_t(whole.size()), nullptr, 0, nullptr, 0,
                                                     &flats[i]);
        }
        if (!status)
            status = cffSubroutinize(flats.data(), fds.data(), n, l->fdCount, subroutineLimit, result);
        if (!status) {
            // What each side writes of charstrings and subroutines.
            const uint8_t *bytes = nullptr;
            uint32_t length = 0;
            // An empty global INDEX still takes 2 bytes. Local subroutines add their INDEX and 6
            // bytes for the Subrs entry, a five-byte operand and its operator. The offsets of the
            // CharStrings INDEX are left out on both sides.
            before += keptGlobal(h, &bytes, &length) ? length : 2;
            for (uint32_t fd = 0; fd < l->fdCount; ++fd)
                before += keptLocal(h, fd, &bytes, &length) ? length + 6 : 0;
            uint64_t after = result->charstrings.size() + (result->globalCount ? result->global.size() : 2);
            for (uint32_t fd = 0; fd < l->fdCount; ++fd)
                after += result->localCounts[fd] ? result->locals[fd].size() + 6 : 0;
            // An equal size is no gain, and the charstrings then stay as they were.
            if (after < before || keepFound) {
                h->subrized = result;
                result = nullptr;
            }
        }
    } catch (const std::bad_alloc &) {
        status = cffsErrNoMemory;
    }
    delete result;
    // Stays 0 when the search worked but saved nothing.
    h->subrStatus = status;
}

// Gathers strings, charset, encoding, FDSelect, widths, subroutines and Private DICTs, then
// settles the offsets and writes the font into h->font. The steps depend on each other: glyph
// names must be interned before the charset can be chosen, widths before prefixes, prefixes before
// subroutines, those before the Private DICTs. Failures in the first part only set status, so that
// the temporary buffers are still dropped.
int buildFont(CffWriter *h, const CffTopDict *top, Layout *l)
{
    const bool cid = h->cidKeyed;
    l->top = top;
    if (h->glyphCount == 0)
        return cffwErrNoGlyphs;
    // Even a name-keyed font needs one FD, since its Private DICT comes from there. An FD index is
    // one byte, hence at most 256.
    if (top->FDArray.cnt < 1 || !top->FDArray.array || top->FDArray.cnt > 256)
        return cffwErrBadFD;
    l->fdCount = cid ? uint32_t(top->FDArray.cnt) : 1;
    GlyphRec *g = items<GlyphRec>(h->glyphs);
    for (uint32_t i = 0; i < h->glyphCount; ++i) {
        // The FD a caller may have given is ignored, as only one exists.
        if (!cid)
            g[i].fd = 0;
        else if (g[i].fd >= l->fdCount)
            return cffwErrBadFD;
    }

    // Strings: the top dictionary's, the FD names, the glyph names.
    int status = 0;
    const CffString *texts[11] = {&top->version,     &top->Notice,       &top->Copyright, &top->FullName,
                                  &top->FamilyName,  &top->Weight,       nullptr,         &top->BaseFontName,
                                  &top->cid.Registry, &top->cid.Ordering, nullptr};
    if ((status = postscriptText(h, top, &l->postscript)))
        return status;
    for (int k = 0; k < 11 && !status; ++k) {
        const char *s = k == 6 ? reinterpret_cast<const char *>(l->postscript.p) : texts[k] ? texts[k]->ptr : nullptr;
        l->sids[k] = kNone;
        // Empty texts are left out, except for registry and ordering, whose operator needs a value
        // in each place.
        if (s && (s[0] || k == 8 || k == 9))
            status = internString(h, &l->strings, s, &l->sids[k]);
    }
    // A CID-keyed font needs both, so a missing one is filled in. When both are missing, the first
    // call sets the registry and the second the ordering; when only one is, the first call alone
    // is enough.
    if (cid && !status && (l->sids[8] == kNone || l->sids[9] == kNone)) {
        status = internString(h, &l->strings, l->sids[8] == kNone ? "Adobe" : "Identity",
                              l->sids[8] == kNone ? &l->sids[8] : &l->sids[9]);
        if (!status && l->sids[9] == kNone)
            status = internString(h, &l->strings, "Identity", &l->sids[9]);
    }
    for (uint32_t i = 0; i < l->fdCount && !status; ++i) {
        uint32_t sid = kNone;
        const char *name = top->FDArray.array[i].FontName.ptr;
        if (cid && name && name[0])
            status = internString(h, &l->strings, name, &sid);
        // An FD without a name still gets its entry, so that the list can be indexed by FD.
        if (!status && !push(h, &l->fdNameSids, sid))
            status = cffwErrNoMemory;
    }
    Buf ids{};
    // The charset comparison and the encoder both want the ids as one plain array.
    if (!status && !reserve(&h->mem, &ids, size_t(h->glyphCount) * 2))
        status = cffwErrNoMemory;
    uint16_t *id = reinterpret_cast<uint16_t *>(ids.p);
    for (uint32_t i = 0; i < h->glyphCount && !status; ++i) {
        // Glyph 0 keeps the id 0 of .notdef in a name-keyed font, whatever name it was fed with.
        uint32_t sid = 0;
        if (cid)
            sid = g[i].cid;
        else if (i > 0)
            status = internString(h, &l->strings,
                                  g[i].name != kNone ? reinterpret_cast<const char *>(h->names.p) + g[i].name
                                                     : ".notdef",
                                  &sid);
        id[i] = uint16_t(sid);
        g[i].sid = uint16_t(sid);
    }

    // Charset, encoding, FDSelect.
    l->charsetOffset = kNone;
    l->encodingOffset = kNone;
    for (uint32_t c = 0; !cid && c < 3 && l->charsetOffset == kNone && !status; ++c) {
        // A predefined charset fits only if it has an entry for the last glyph and gives each
        // glyph from 1 on the same id in the same place. A match saves the whole table.
        bool match = CffPredefinedCharsetSid(c, h->glyphCount - 1) >= 0;
        for (uint32_t i = 1; i < h->glyphCount && match; ++i)
            match = CffPredefinedCharsetSid(c, i) == int32_t(id[i]);
        if (match)
            l->charsetOffset = c;
    }
    if (!status && l->charsetOffset == kNone)
        status = encodeCharset(h, id, h->glyphCount, &l->charset);
    if (!status && !cid) {
        // The encoding that keeps the most of the glyphs' codes, a
        // predefined one where it keeps as many as a custom one.
        int32_t map[256], standard[256], expert[256], primary[256], custom[256];
        // Works out which glyph each code reaches under the standard, the expert and an own
        // encoding, and compares the three with what the glyphs asked for.
        codeMap(h, map);
        predefinedMap(h, id, 0, standard);
        predefinedMap(h, id, 1, expert);
        customCodes(h, map, primary, custom);
        const int lost[3] = {codesLost(map, standard), codesLost(map, expert), codesLost(map, custom)};
        if (lost[0] <= lost[1] && lost[0] <= lost[2])
            l->encodingOffset = 0;
        else if (lost[1] <= lost[2])
            l->encodingOffset = 1;
        else
            status = encodeEncoding(h, primary, &l->encoding);
    }
    // Reached on failure as well, because the steps above only skip ahead when status is set.
    drop(&h->mem, &ids);
    if (!status && cid)
        status = encodeFdSelect(h, &l->fdSelect);

    // Widths and Private DICTs.
    // Charstrings copied from a kept font hold their widths against its
    // width defaults, and call its subroutines, which follow each Private
    // DICT (a fixed five-byte offset operand: the DICT's size).
    if (!status && h->kept && keptFdCount(h) != l->fdCount)
        status = cffwErrBadFD;
    Buf scratch{};
    for (uint32_t i = 0; i < l->fdCount && !status; ++i) {
        FdWidths w{};
        if (!h->kept || !keptWidths(h, i, &w.dflt, &w.nominal))
            w = chooseWidths(h, i, &scratch);
        if (!push(h, &l->widths, w))
            status = cffwErrNoMemory;
    }
    drop(&h->mem, &scratch);
    if (status)
        return status;
    if (!reserve(&h->mem, &l->prefixes, h->glyphCount))
        return cffwErrNoMemory;
    l->charstringsData = 0;
    for (uint32_t i = 0; i < h->glyphCount; ++i) {
        // The width operand is a 16.16 number off the nominal width.
        const FdWidths &w = items<FdWidths>(l->widths)[g[i].fd];
        const double delta = double(widthQ(g[i].width)) - double(widthQ(w.nominal));
        // A larger difference would be cut to 32 bits in csNumber and turn into another width, so
        // it is refused here.
        if (g[i].hasWidth && !(std::fabs(delta) <= 2147483647.0))
            return cffwErrBadValue;
        l->prefixes.p[i] = uint8_t(prefixLength(l, g[i]));
        l->charstringsData += l->prefixes.p[i] + uint64_t(g[i].csLength);
    }
    l->prefixes.len = h->glyphCount;
    if (h->setFlags & CFF_WRITE_SUBRIZE)
        subroutinizeFont(h, l);
    // The found charstrings contain their widths, so this one length replaces the sum above.
    if (h->subrized)
        l->charstringsData = h->subrized->charstrings.size();
    for (uint32_t i = 0; i < l->fdCount && !status; ++i) {
        const FdWidths w = items<FdWidths>(l->widths)[i];
        const uint64_t start = l->privates.len;
        const uint8_t *subrs = nullptr;
        uint32_t subrsLength = 0;
        bool ok = privateDict(h, &l->privates, top->FDArray.array[i].Private, w);
        if (ok && localSubrs(h, i, &subrs, &subrsLength)) {
            // The operand counts from the start of the DICT, and the subroutines come right behind
            // it, so it equals the finished size of the DICT. The 6 is this entry itself: after 40
            // bytes of other entries the value is 46.
            const uint64_t size = l->privates.len - start + 6;
            // Always the long form, even for small values, or the entry's own length would change
            // the value it holds.
            ok = byte(h, &l->privates, 29) && byte(h, &l->privates, int(size >> 24 & 0xFF))
                 && byte(h, &l->privates, int(size >> 16 & 0xFF)) && byte(h, &l->privates, int(size >> 8 & 0xFF))
                 && byte(h, &l->privates, int(size & 0xFF)) && byte(h, &l->privates, 19);
            // The size is noted before the subroutines are added, the end after them.
            ok = ok && push(h, &l->privateSizes, uint64_t(l->privates.len - start))
                 && append(h, &l->privates, subrs, subrsLength);
        } else {
            ok = ok && push(h, &l->privateSizes, uint64_t(l->privates.len - start));
        }
        if (!ok || !push(h, &l->privateEnds, uint64_t(l->privates.len)))
            status = cffwErrNoMemory;
    }
    if (status)
        return status;
    // The same sum as in indexSize, from a total already at hand.
    l->charstringsSize = 3 + uint64_t(h->glyphCount + 1) * uint64_t(offSizeOf(l->charstringsData + 1))
                         + l->charstringsData;
    const char *fontName = cid ? top->cid.CIDFontName.ptr : top->FDArray.array[0].FontName.ptr;
    // The Name INDEX needs an entry, so a missing name is filled from the first FD or, failing
    // that, with a fixed one.
    if (!fontName || !fontName[0])
        fontName = cid && top->FDArray.array[0].FontName.ptr ? top->FDArray.array[0].FontName.ptr : "Untitled";
    if (!append(h, &l->nameBytes, fontName, std::strlen(fontName)))
        return cffwErrNoMemory;

    // The offsets in the top dictionary and the FD dicts move what follows
    // them: encode until their sizes no longer change.
    const uint32_t ns = uint32_t(count<uint32_t>(l->strings.offsets));
    const uint32_t *offs = items<uint32_t>(l->strings.offsets);
    const uint64_t stringsSize = indexSize(ns, [&](uint32_t i) {
        return uint64_t(std::strlen(reinterpret_cast<const char *>(l->strings.pool.p) + offs[i]));
    });
    const uint64_t nameSize = indexSize(1, [&](uint32_t) { return uint64_t(l->nameBytes.len); });
    const uint8_t *global = nullptr;
    uint32_t globalLength = 0;
    const uint64_t globalSize = globalSubrs(h, &global, &globalLength) ? globalLength : 2;
    uint64_t topLen = 0, fdLen = 0;
    // Lays the font out with the dictionary lengths of the round before, encodes the dictionaries
    // with those offsets, and stops when the lengths come out unchanged, as the offsets inside are
    // then the true ones. The first round starts from length 0 and so can never be the last. A
    // larger offset may take a longer operand and push everything once more.
    for (int round = 0;; ++round) {
        if (round > 32)
            return cffwErrTooLarge;
        const uint64_t topSize = indexSize(1, [&](uint32_t) { return topLen; });
        uint64_t at = 4 + nameSize + topSize + stringsSize + globalSize;
        l->offCharset = at;
        at += l->charset.len;
        l->offEncoding = at;
        at += l->encoding.len;
        l->offFdSelect = at;
        at += l->fdSelect.len;
        l->offCharStrings = at;
        at += l->charstringsSize;
        l->offFdArray = at;
        if (cid) {
            const uint64_t *ends = items<uint64_t>(l->fdDictEnds);
            // The ends are still those of the previous round, as encodeFdDicts clears them further
            // down. Before there are any, the INDEX is counted with empty elements and one-byte
            // offsets.
            at += fdLen ? indexSize(l->fdCount, [&](uint32_t i) { return ends[i] - (i ? ends[i - 1] : 0); })
                        : 3 + uint64_t(l->fdCount + 1);
        }
        l->offPrivate = at;
        l->total = at + l->privates.len;
        // The sums follow the order of emitFont. The dictionaries are encoded last, when all
        // offsets of this round are set.
        if ((status = encodeTopDict(h, l, &l->topDict)) || (cid && (status = encodeFdDicts(h, l))))
            return status;
        const uint64_t newFd = cid ? l->fdDicts.len : 0;
        if (l->topDict.len == topLen && newFd == fdLen && round > 0)
            break;
        topLen = l->topDict.len;
        fdLen = newFd;
    }
    // Offsets are DICT integers: 32 bits, signed.
    if (l->total > 0x7FFFFFF0u)
        return cffwErrTooLarge;

    // Size pass, then the data pass into exactly the bytes measured.
    Sink measure{nullptr, UINT64_MAX, 0, false};
    emitFont(h, l, &measure);
    uint64_t size = measure.pos;
    // Only when a shortfall is set does the buffer come out smaller than measured, never below 0.
    if (measureShortfall > 0)
        size = size > uint64_t(measureShortfall) ? size - uint64_t(measureShortfall) : 0;
    drop(&h->mem, &h->font);
    // At least one byte, so that a finished font never has a null pointer; end set takes null for
    // no font.
    if (!reserve(&h->mem, &h->font, size_t(size ? size : 1)))
        return cffwErrNoMemory;
    Sink data{h->font.p, size, 0, false};
    emitFont(h, l, &data);
    // The data pass must have filled the buffer exactly, and the size must also match the layout
    // the offsets were computed from. Otherwise the offsets would lead to wrong places, and no
    // font is given out.
    if (data.over || data.pos != size || size != l->total) {
        drop(&h->mem, &h->font);
        return cffwErrOverflow;
    }
    h->font.len = size_t(size);
    return 0;
}

// Forgets the glyphs but keeps the memory of their buffers. h->font is not touched, since end font
// calls this after a build and the finished font still waits for end set.
void resetFont(CffWriter *h)
{
    dropKept(h);
    dropSubrized(h);
    h->glyphs.len = h->charstrings.len = h->names.len = h->codes.len = 0;
    h->glyphCount = 0;
    h->fontStatus = 0;
    h->glyphStatus = 0;
    h->cidKeyed = 0;
    h->inGlyph = 0;
}

// In the order of the status codes from cffwErrNoMemory on. A new code needs its text at the same
// place, because cffWriterErrStr indexes by the difference.
const char *const kErrors[] = {
    "no memory",
    "cannot open or write the output stream",
    "interface version not supported",
    "operation out of order",
    "no glyphs",
    "more than 65535 glyphs",
    "a coordinate, width or stem edge out of range",
    "a path that does not begin with a move",
    "more than 96 stems",
    "an FD index outside the FD array",
    "font too large",
    "the data pass outgrew the measured size",
    "no font",
    "the source font's structure cannot be followed",
};

} // namespace

CffWriter *cffWriterNew(CffMemCallbacks *mem, CffStmCallbacks *stm, long version)
{
    // The close callback is the only one that may be missing. The version must match exactly.
    if (!mem || !mem->manage || !stm || !stm->open || !stm->write || version != CFF_WRITER_VERSION)
        return nullptr;
    auto *h = static_cast<CffWriter *>(mem->manage(mem, nullptr, sizeof(CffWriter)));
    if (!h)
        return nullptr;
    // Zero is the valid starting state of all fields: empty buffers, no font open, nothing kept.
    std::memset(static_cast<void *>(h), 0, sizeof(CffWriter));
    h->mem = *mem;
    h->stm = *stm;
    // The table points at the writer that contains it, so a writer must not be copied or moved.
    h->cb.direct_ctx = h;
    h->cb.beg = cbBegin;
    h->cb.width = cbWidth;
    h->cb.move = cbMove;
    h->cb.line = cbLine;
    h->cb.curve = cbCurve;
    h->cb.stem = cbStem;
    h->cb.flex = cbFlex;
    h->cb.genop = cbGenop;
    h->cb.seac = nullptr;
    h->cb.end = cbEnd;
    return h;
}

// May be called at any time and throws away whatever font was open or finished.
int cffWriterBeginSet(CffWriter *h, long flags)
{
    if (!h)
        return cffwErrState;
    h->inSet = 1;
    h->inFont = 0;
    h->setFlags = flags;
    drop(&h->mem, &h->font);
    resetFont(h);
    return 0;
}

// A font finished earlier in the same set is dropped, so end set writes the last one only.
int cffWriterBeginFont(CffWriter *h)
{
    if (!h || !h->inSet || h->inFont)
        return cffwErrState;
    resetFont(h);
    drop(&h->mem, &h->font);
    h->inFont = 1;
    h->subrStatus = 0;
    return 0;
}

// The table belongs to the writer and is good until the writer is freed.
CffGlyphCallbacks *cffWriterGlyphCallbacks(CffWriter *h)
{
    return h ? &h->cb : nullptr;
}

int cffWriterGlyphStatus(const CffWriter *h)
{
    return h ? h->glyphStatus : cffwErrState;
}

// Drops the open glyph without counting it or failing the font. cbEnd must not be called for it;
// if it is, it finds no open glyph and does nothing.
void cffWriterAbandonGlyph(CffWriter *h)
{
    if (h && h->inGlyph) {
        h->inGlyph = 0;
        h->ops.len = h->stems.len = h->groups.len = 0;
    }
}

// Builds the font from the glyphs fed, or discards them when top is null. Either way the font is
// closed, and another may be begun in the same set.
int cffWriterEndFont(CffWriter *h, const CffTopDict *top)
{
    if (!h || !h->inFont)
        return cffwErrState;
    h->inFont = 0;
    // A glyph still open is an error of order; otherwise the first glyph failure decides, and a
    // font with one is not built.
    int status = h->inGlyph ? cffwErrState : h->fontStatus;
    if (!top) {
        resetFont(h);
        return status;
    }
    if (!status) {
        // All buffers start empty, so freeLayout works after a build that broke off anywhere.
        Layout l{};
        status = buildFont(h, top, &l);
        freeLayout(h, &l);
    }
    if (status)
        drop(&h->mem, &h->font);
    resetFont(h);
    // Now the glyph memory is given back too, and only the finished font stays until end set.
    for (Buf *b : {&h->glyphs, &h->charstrings, &h->names, &h->codes})
        drop(&h->mem, b);
    return status;
}

// Hands the finished font over in a single write. The set is closed and the font freed even if the
// stream fails, so a second try needs a new set.
int cffWriterEndSet(CffWriter *h)
{
    if (!h || !h->inSet || h->inFont)
        return cffwErrState;
    h->inSet = 0;
    if (!h->font.p)
        return cffwErrNoFont;
    void *stream = h->stm.open(&h->stm, kDstStream, h->font.len);
    int status = 0;
    if (!stream)
        status = cffwErrDstStream;
    else if (h->stm.write(&h->stm, stream, h->font.len, reinterpret_cast<char *>(h->font.p)) != h->font.len)
        status = cffwErrDstStream;
    // Also closed after a short write.
    if (stream && h->stm.close)
        h->stm.close(&h->stm, stream);
    drop(&h->mem, &h->font);
    return status;
}

int cffWriterFree(CffWriter *h)
{
    if (!h)
        return 0;
    for (Buf *b : {&h->ops, &h->stems, &h->groups, &h->infoName, &h->infoCodes, &h->glyphs, &h->charstrings,
                   &h->names, &h->codes, &h->font})
        drop(&h->mem, b);
    dropKept(h);
    dropSubrized(h);
    // The callbacks are copied out first, because they lie in the very block being freed.
    CffMemCallbacks mem = h->mem;
    mem.manage(&mem, h, 0);
    return 0;
}

const char *cffWriterErrStr(int status)
{
    if (status == 0)
        return "no error";
    // Anything outside the known range gets a fixed text and never reads past the array.
    if (status >= cffwErrNoMemory && status < cffwErrEnd)
        return kErrors[status - cffwErrNoMemory];
    return "unknown error";
}

// Acts on all writers of the process, as do the other two setters below.
void cffWriterSetMeasureShortfall(long bytes)
{
    measureShortfall = bytes;
}

// Tells why no subroutines were searched out for the last font. A value of success does not mean
// that any were kept.
int cffWriterSubroutineStatus(const CffWriter *h)
{
    return h ? h->subrStatus : cffsSuccess;
}

void cffWriterSetSubroutineLimit(uint32_t count)
{
    subroutineLimit = count;
}

void cffWriterSetKeepFoundSubroutines(int keep)
{
    keepFound = keep != 0;
}

// Gives a fed glyph's charstring with its width written against widths the caller chooses. It
// works only until end font, which empties the glyph list. *length is always the full size needed:
// bytes are copied only if capacity allows, and a buffer too small still returns 0, so the caller
// must compare the two.
int cffWriterGlyphCharstring(const CffWriter *h, uint32_t index, float defaultWidth, float nominalWidth, uint8_t *out,
                             uint32_t capacity, uint32_t *length)
{
    if (length)
        *length = 0;
    if (!h || !length || index >= h->glyphCount)
        return cffwErrState;
    const GlyphRec &g = reinterpret_cast<const GlyphRec *>(h->glyphs.p)[index];
    uint8_t prefix[5];
    size_t prefixLen = 0;
    // Copied charstrings have no width on record and come out just as stored.
    if (g.hasWidth && widthQ(g.width) != widthQ(defaultWidth)) {
        const double delta = double(widthQ(g.width)) - double(widthQ(nominalWidth));
        if (!(std::fabs(delta) <= 2147483647.0))
            return cffwErrBadValue;
        Buf tmp{prefix, 0, sizeof prefix};
        // Five bytes at most: the buffer never grows.
        csNumber(const_cast<CffWriter *>(h), &tmp, widthQ(g.width) - widthQ(nominalWidth));
        prefixLen = tmp.len;
    }
    *length = uint32_t(prefixLen + g.csLength);
    if (out && capacity >= *length) {
        std::memcpy(out, prefix, prefixLen);
        std::memcpy(out + prefixLen, h->charstrings.p + g.csOffset, g.csLength);
    }
    return 0;
}

namespace {

// ---- following a font as read, for the charstring replacement

struct SrcIndex {
    // A view into font bytes owned elsewhere. base lies one byte before the data, because offsets
    // count from 1.
    uint32_t start, end; // the whole INDEX
    uint32_t count, offSize, base; // element i: base + offset i
    const uint8_t *offsets;
};

uint32_t readOffset(const uint8_t *p, uint32_t size)
{
    uint32_t v = 0;
    for (uint32_t i = 0; i < size; ++i)
        v = v << 8 | p[i];
    return v;
}

// Checks the whole offset table once, so that elementStart can later read without tests. For an
// INDEX at 10 with two elements and one-byte offsets, the table is at 13 to 15, base is 15 and the
// first element starts at 16.
bool readIndex(const uint8_t *p, uint32_t n, uint32_t at, SrcIndex *x)
{
    *x = SrcIndex{at, at, 0, 0, 0, nullptr};
    // The first test must come first, or n - at would wrap.
    if (at > n || n - at < 2)
        return false;
    x->count = uint32_t(p[at]) << 8 | p[at + 1];
    // An empty INDEX ends after its count and has no offsets, so no element may be asked of it.
    if (x->count == 0) {
        x->end = at + 2;
        return true;
    }
    if (n - at < 3)
        return false;
    x->offSize = p[at + 2];
    if (x->offSize < 1 || x->offSize > 4)
        return false;
    const uint64_t table = uint64_t(x->count + 1) * x->offSize;
    if (table > n - at - 3)
        return false;
    x->offsets = p + at + 3;
    x->base = uint32_t(at + 3 + table - 1);
    uint32_t prev = 0;
    for (uint32_t i = 0; i <= x->count; ++i) {
        const uint32_t o = readOffset(x->offsets + uint64_t(i) * x->offSize, x->offSize);
        // The first offset must be 1, none may fall back, and none may lead past the font. Element
        // lengths are thus never negative.
        if ((i == 0 && o != 1) || o < prev || uint64_t(x->base) + o > n)
            return false;
        prev = o;
    }
    x->end = x->base + prev;
    return true;
}

// i may equal the count, which gives the end of the last element.
uint32_t elementStart(const SrcIndex &x, uint32_t i)
{
    return x.base + readOffset(x.offsets + uint64_t(i) * x.offSize, x.offSize);
}

// The CharStrings INDEX with the edits (ascending, each glyph of the INDEX
// once) in place of their glyphs; data: the new data's length. The glyphs
// between two edits are one run of the source, copied at once.
void putEditedCharstrings(Sink *s, const uint8_t *p, const SrcIndex &cs, const CffCharstringEdit *edits,
                          uint32_t editCount, uint64_t data)
{
    // The count stays, since edits replace glyphs and never add or remove any.
    putOff(s, cs.count, 2);
    const int size = offSizeOf(data + 1);
    putByte(s, size);
    const uint64_t table = uint64_t(cs.count + 1) * uint64_t(size);
    // The offset table is stored directly and not through put, so the room for it is checked here.
    if (s->p && (s->over || s->pos > s->cap || table > s->cap - s->pos)) {
        s->over = true;
        return;
    }
    // An offset moves by what the edits before it add or take away.
    int64_t shift = 0;
    uint32_t next = 0;
    for (uint32_t i = 0; i <= cs.count; ++i) {
        // With lengths 10, 20, 30 and glyph 1 changed to 25 bytes, the offsets 1, 11, 31, 61
        // become 1, 11, 36, 66.
        const uint32_t old = readOffset(cs.offsets + uint64_t(i) * cs.offSize, cs.offSize);
        if (s->p)
            offsetBytes(s->p + s->pos + uint64_t(i) * uint64_t(size), uint64_t(int64_t(old) + shift), size);
        // The shift changes after offset i is written, as an edit moves only what comes behind its
        // glyph.
        if (next < editCount && edits[next].glyph == i) {
            shift += int64_t(edits[next].length) - int64_t(elementStart(cs, i + 1) - elementStart(cs, i));
            ++next;
        }
    }
    s->pos += table;
    uint32_t from = elementStart(cs, 0);
    for (uint32_t k = 0; k < editCount; ++k) {
        const uint32_t g = edits[k].glyph;
        // For two edits in a row this stretch is empty.
        put(s, p + from, elementStart(cs, g) - from);
        put(s, edits[k].bytes, edits[k].length);
        from = elementStart(cs, g + 1);
    }
    put(s, p + from, elementStart(cs, cs.count) - from);
}

// One operator of a DICT: the bytes from its first operand to its end, and
// up to two integer operands.
struct DictEntry {
    // Offsets into the font, so an entry that needs no change can be copied without encoding it
    // again.
    uint32_t start, end;
    int op;
    int args;
    bool integers;
    // Further operands are only counted in args. A real number leaves 0 here and clears integers.
    int64_t value[2];
};

constexpr int kMaxDictEntries = 64;

// The entries of DICT bytes [start, end); false for a malformed DICT.
bool readDict(const uint8_t *p, uint32_t start, uint32_t end, DictEntry *out, int *count)
{
    *count = 0;
    // Operands gather until an operator closes the entry. The bytes 139, 15 give one entry with
    // operator 15, one operand and the value 0.
    uint32_t at = start, from = start;
    int args = 0;
    bool integers = true;
    int64_t value[2] = {0, 0};
    while (at < end) {
        const uint8_t b = p[at];
        int64_t v = 0;
        bool isInt = true;
        // Bytes up to 21 are operators; the escape 12 takes a second byte and becomes 0x0c00 plus
        // that byte.
        if (b <= 21) {
            int op = b;
            ++at;
            if (b == 12) {
                if (at >= end)
                    return false;
                op = 0x0c00 | p[at++];
            }
            if (*count >= kMaxDictEntries)
                return false;
            out[(*count)++] = DictEntry{from, at, op, args, integers, {value[0], value[1]}};
            from = at;
            args = 0;
            integers = true;
            value[0] = value[1] = 0;
            continue;
        }
        if (b == 28) {
            if (end - at < 3)
                return false;
            // The detour through 16 bits restores the sign.
            v = int16_t(uint16_t(p[at + 1] << 8 | p[at + 2]));
            at += 3;
        } else if (b == 29) {
            if (end - at < 5)
                return false;
            v = int32_t(readOffset(p + at + 1, 4));
            at += 5;
        } else if (b == 30) {
            isInt = false;
            ++at;
            bool done = false;
            // A real number ends at the first nibble 0xf. Its value is not needed, only its
            // length.
            while (at < end && !done) {
                const uint8_t c = p[at++];
                done = (c >> 4) == 0xf || (c & 0xf) == 0xf;
            }
            if (!done)
                return false;
        } else if (b >= 32 && b <= 246) {
            v = int(b) - 139;
            ++at;
        } else if (b >= 247 && b <= 254) {
            if (end - at < 2)
                return false;
            // The inverse of shortInt: 248, 136 is 1 * 256 + 136 + 108 = 500, and 252, 136 is
            // -500.
            v = b <= 250 ? (int(b) - 247) * 256 + p[at + 1] + 108 : -(int(b) - 251) * 256 - p[at + 1] - 108;
            at += 2;
        } else {
            return false;
        }
        if (args < 2)
            value[args] = v;
        integers = integers && isInt;
        if (++args > 48)
            return false;
    }
    // Operands left at the end without an operator make the DICT malformed.
    return at == end && from == end;
}

// A part of the font as read that the copy writes anew; everything between
// such parts is copied as it is.
struct Replaced {
    uint32_t start, end; // in the font as read
    // Where the part lies in the copy and how long it will be. Both are fixed before anything is
    // written, because the dictionaries quote them.
    uint64_t newStart, newSize;
};

struct Relocation {
    // In rising order and without overlap, which relocate needs. There are two parts, or three
    // with an FD array.
    Replaced parts[3];
    int count;
};

// Where a position of the font as read lies in the copy: inside a copied
// stretch, or at the start of a part written anew.
bool relocate(const Relocation &m, uint64_t o, uint64_t *to)
{
    // Keeps the ends of the last part passed, in both fonts. If [100, 150) becomes 60 bytes at
    // 100, position 200 lies 50 behind the part and moves to 160 + 50 = 210, while 120 lies inside
    // it and is refused.
    uint64_t origAt = 0, newAt = 0;
    for (int i = 0; i < m.count; ++i) {
        const Replaced &r = m.parts[i];
        if (o < r.start) {
            *to = newAt + (o - origAt);
            return true;
        }
        if (o == r.start) {
            *to = r.newStart;
            return true;
        }
        if (o < r.end)
            return false;
        origAt = r.end;
        newAt = r.newStart + r.newSize;
    }
    *to = newAt + (o - origAt);
    return true;
}

// Small charset and encoding values are numbers of predefined tables and must not be moved like
// offsets.
bool isOffsetOp(int op, int64_t value)
{
    return (op == 15 && value > 2) || (op == 16 && value > 1) || op == 17 || op == 18 || op == 0x0c24
           || op == 0x0c25;
}

// A DICT again, every offset operand as a five-byte integer so that its
// size does not hang on where things land.
uint64_t dictSize(const DictEntry *e, int n)
{
    // The size putDict will write, known before any new position is. This breaks the circle in
    // which positions depend on sizes and sizes on positions.
    uint64_t size = 0;
    for (int i = 0; i < n; ++i)
        size += isOffsetOp(e[i].op, e[i].value[0]) ? uint64_t(5 * e[i].args + (e[i].op >= 0x0c00 ? 2 : 1))
                                                   : uint64_t(e[i].end - e[i].start);
    return size;
}

void put5(Sink *s, int64_t v)
{
    const uint32_t u = uint32_t(int32_t(v));
    const uint8_t b[5] = {29, uint8_t(u >> 24), uint8_t(u >> 16), uint8_t(u >> 8), uint8_t(u)};
    put(s, b, 5);
}

// Writes the DICT with its offsets moved. It fails if one of them leads into the middle of a part
// written anew, where the old position has no meaning.
bool putDict(Sink *s, const uint8_t *p, const DictEntry *e, int n, const Relocation &m)
{
    for (int i = 0; i < n; ++i) {
        if (!isOffsetOp(e[i].op, e[i].value[0])) {
            put(s, p + e[i].start, e[i].end - e[i].start);
            continue;
        }
        // Private: the size, then the offset.
        for (int k = 0; k < e[i].args; ++k) {
            uint64_t v = uint64_t(e[i].value[k]);
            // The size of the Private DICT is not a position and goes out as it is.
            if (!(e[i].op == 18 && k == 0) && !relocate(m, v, &v))
                return false;
            // DICT integers are signed 32-bit numbers.
            if (v > 0x7FFFFFFFu)
                return false;
            put5(s, int64_t(v));
        }
        if (e[i].op >= 0x0c00) {
            putByte(s, 12);
            putByte(s, e[i].op & 0xFF);
        } else {
            putByte(s, e[i].op);
        }
    }
    return true;
}

// Offset operators take integers, one each (two for Private).
// An offset operator given twice is refused: readers take the last one and
// findOp the first, so a copy would follow other data than the font shows.
bool offsetsWellFormed(const DictEntry *e, int n, uint32_t length)
{
    static constexpr int kOffsetOps[] = {15, 16, 17, 18, 0x0c24, 0x0c25};
    // One bit per offset operator already met.
    unsigned seen = 0;
    for (int i = 0; i < n; ++i) {
        const int *at = std::find(std::begin(kOffsetOps), std::end(kOffsetOps), e[i].op);
        if (at != std::end(kOffsetOps)) {
            const unsigned bit = 1u << (at - std::begin(kOffsetOps));
            if (seen & bit)
                return false;
            seen |= bit;
            const int want = e[i].op == 18 ? 2 : 1;
            if (e[i].args != want || !e[i].integers)
                return false;
            // No offset may be negative or lie past the font, so later code can turn them into
            // unsigned 32-bit values.
            for (int k = 0; k < want; ++k)
                if (e[i].value[k] < 0 || e[i].value[k] > int64_t(length))
                    return false;
        }
    }
    return true;
}

// The first entry with this operator, or null.
const DictEntry *findOp(const DictEntry *e, int n, int op)
{
    for (int i = 0; i < n; ++i)
        if (e[i].op == op)
            return &e[i];
    return nullptr;
}

// A Private DICT and its local subroutines stay together: both lie in one
// copied stretch, so that the Subrs offset, relative to the DICT, holds.
bool privateKept(const uint8_t *p, uint32_t n, const DictEntry *priv, const Relocation &m)
{
    // A dictionary without a Private entry has nothing to keep together.
    if (!priv)
        return true;
    const uint64_t size = uint64_t(priv->value[0]), at = uint64_t(priv->value[1]);
    if (at + size > n)
        return false;
    DictEntry e[kMaxDictEntries];
    int count = 0;
    if (!readDict(p, uint32_t(at), uint32_t(at + size), e, &count))
        return false;
    uint64_t lo = at, hi = at + size;
    const DictEntry *subrs = findOp(e, count, 19);
    // A second Subrs entry is refused: readers may pick either.
    if (subrs && findOp(subrs + 1, int(e + count - subrs - 1), 19))
        return false;
    if (subrs) {
        if (subrs->args != 1 || !subrs->integers || subrs->value[0] < 0 || at + uint64_t(subrs->value[0]) > n)
            return false;
        SrcIndex x{};
        if (!readIndex(p, n, uint32_t(at + uint64_t(subrs->value[0])), &x))
            return false;
        // Widens the stretch to cover the DICT, its subroutines and whatever lies between. The
        // relative offset holds only if no length changes anywhere in there.
        lo = std::min<uint64_t>(lo, x.start);
        hi = std::max<uint64_t>(hi, x.end);
    }
    for (int i = 0; i < m.count; ++i)
        if (lo < m.parts[i].end && m.parts[i].start < hi)
            return false;
    return true;
}

// The length of a charset, encoding or FDSelect of a font of glyphs
// glyphs at byte at, 0 when it runs past the font.
uint64_t charsetLength(const uint8_t *p, uint32_t n, uint32_t at, uint32_t glyphs)
{
    if (at >= n)
        return 0;
    const uint8_t format = p[at];
    // Glyph 0 has no entry. The length may exceed the font here; spanCopied checks that.
    if (format == 0)
        return 1 + 2 * uint64_t(glyphs ? glyphs - 1 : 0);
    if (format != 1 && format != 2)
        return 0;
    const uint32_t entry = format == 1 ? 3 : 4;
    // Ranges are followed until all glyphs are covered, as their number is stored nowhere. With
    // 300 glyphs, one format 2 range of 299 glyphs lifts covered from 1 to 300 and gives a length
    // of 5.
    uint64_t pos = at + 1, covered = 1;
    while (covered < glyphs) {
        if (pos + entry > n)
            return 0;
        covered += 1 + (format == 1 ? p[pos + 2] : (uint32_t(p[pos + 2]) << 8 | p[pos + 3]));
        pos += entry;
    }
    return pos - at;
}

uint64_t encodingLength(const uint8_t *p, uint32_t n, uint32_t at)
{
    if (at + 1 >= n)
        return 0;
    const uint8_t format = p[at] & 0x7f;
    if (format > 1)
        return 0;
    // One byte per glyph in format 0, two per range in format 1.
    uint64_t len = 2 + uint64_t(p[at + 1]) * (format == 0 ? 1 : 2);
    // The top bit announces supplements: a count, then three bytes each.
    if (p[at] & 0x80) {
        if (at + len >= n)
            return 0;
        len += 1 + 3 * uint64_t(p[at + len]);
    }
    return len;
}

uint64_t fdSelectLength(const uint8_t *p, uint32_t n, uint32_t at, uint32_t glyphs)
{
    if (at >= n)
        return 0;
    if (p[at] == 0)
        return 1 + uint64_t(glyphs);
    if (p[at] != 3 || n - at < 3)
        return 0;
    // Format byte, 16-bit count, three bytes per range and the 16-bit closing entry.
    return 5 + 3 * uint64_t(uint32_t(p[at + 1]) << 8 | p[at + 2]);
}

// Bytes [at, at + len) lie inside the font and in one copied stretch.
bool spanCopied(const Relocation &m, uint32_t n, uint64_t at, uint64_t len)
{
    // The length functions return 0 for a table they cannot follow, which is refused here.
    if (len == 0 || at + len > n)
        return false;
    for (int i = 0; i < m.count; ++i)
        if (at < m.parts[i].end && m.parts[i].start < at + len)
            return false;
    return true;
}

} // namespace

// Copies a font with some charstrings exchanged. The Top DICT INDEX, the CharStrings and the FD
// array are written anew and the rest is copied, with offsets moved to match. Edits must name
// rising, distinct glyphs. On success *out is malloc memory that the caller frees; on failure it
// stays null.
int cffWriterReplaceCharstrings(const uint8_t *font, uint32_t length, const CffCharstringEdit *edits,
                                uint32_t editCount, uint8_t **out, uint32_t *outLength)
{
    if (out)
        *out = nullptr;
    if (outLength)
        *outLength = 0;
    if (!font || !out || !outLength || (editCount && !edits))
        return cffwErrState;
    const uint8_t *p = font;
    const uint32_t n = length;
    // Version 1 only. Byte 2 is the header size, which tells where the Name INDEX starts.
    if (n < 4 || p[0] != 1 || p[2] < 4 || p[2] > n)
        return cffwErrBadSource;
    SrcIndex names{}, tops{}, strings{}, gsubrs{}, charstrings{}, fdArray{};
    // The four leading INDEXes touch, each starting where the one before ends. Only a file with a
    // single font is taken.
    if (!readIndex(p, n, p[2], &names) || !readIndex(p, n, names.end, &tops) || tops.count != 1
        || !readIndex(p, n, tops.end, &strings) || !readIndex(p, n, strings.end, &gsubrs))
        return cffwErrBadSource;
    DictEntry top[kMaxDictEntries];
    int topCount = 0;
    if (!readDict(p, elementStart(tops, 0), elementStart(tops, 1), top, &topCount)
        || !offsetsWellFormed(top, topCount, n))
        return cffwErrBadSource;
    const DictEntry *cs = findOp(top, topCount, 17);
    const DictEntry *fda = findOp(top, topCount, 0x0c24);
    // The CharStrings must lie behind the leading INDEXes, and so cannot overlap them.
    if (!cs || cs->value[0] < int64_t(gsubrs.end) || !readIndex(p, n, uint32_t(cs->value[0]), &charstrings)
        || charstrings.count == 0)
        return cffwErrBadSource;
    // putEditedCharstrings walks glyphs and edits side by side and would miss an edit out of
    // order. An edit without bytes needs no pointer.
    for (uint32_t i = 0; i < editCount; ++i)
        if (edits[i].glyph >= charstrings.count || (i && edits[i].glyph <= edits[i - 1].glyph)
            || (edits[i].length && !edits[i].bytes))
            return cffwErrBadSource;

    // The FD dicts, when there are any.
    constexpr uint32_t kMaxFds = 256;
    static_assert(kMaxFds * kMaxDictEntries * sizeof(DictEntry) < (8u << 20));
    DictEntry *fds = nullptr;
    int *fdCounts = nullptr;
    if (fda) {
        if (fda->value[0] < int64_t(gsubrs.end) || !readIndex(p, n, uint32_t(fda->value[0]), &fdArray)
            || fdArray.count == 0 || fdArray.count > kMaxFds)
            return cffwErrBadSource;
        // One fixed stretch of kMaxDictEntries per FD, too much for the stack with 256 of them.
        fds = static_cast<DictEntry *>(std::malloc(sizeof(DictEntry) * kMaxDictEntries * fdArray.count));
        fdCounts = static_cast<int *>(std::malloc(sizeof(int) * fdArray.count));
        if (!fds || !fdCounts) {
            std::free(fds);
            std::free(fdCounts);
            return cffwErrNoMemory;
        }
    }
    // The exits from here on go through this, so that both arrays are freed.
    auto done = [&](int status) {
        std::free(fds);
        std::free(fdCounts);
        return status;
    };
    for (uint32_t i = 0; fda && i < fdArray.count; ++i) {
        DictEntry *e = fds + i * kMaxDictEntries;
        if (!readDict(p, elementStart(fdArray, i), elementStart(fdArray, i + 1), e, &fdCounts[i])
            || !offsetsWellFormed(e, fdCounts[i], n))
            return done(cffwErrBadSource);
        for (int k = 0; k < fdCounts[i]; ++k)
            if (e[k].op != 18 && isOffsetOp(e[k].op, e[k].value[0]))
                return done(cffwErrBadSource);
    }

    // The new sizes of the parts written anew.
    uint64_t csData = elementStart(charstrings, charstrings.count) - elementStart(charstrings, 0);
    for (uint32_t i = 0; i < editCount; ++i)
        csData = csData + edits[i].length
                 - (elementStart(charstrings, edits[i].glyph + 1) - elementStart(charstrings, edits[i].glyph));
    auto indexBytes = [](uint32_t count, uint64_t data) {
        return count ? 3 + uint64_t(count + 1) * uint64_t(offSizeOf(data + 1)) + data : 2;
    };
    const uint64_t topData = dictSize(top, topCount);
    uint64_t fdData = 0;
    for (uint32_t i = 0; fda && i < fdArray.count; ++i)
        fdData += dictSize(fds + i * kMaxDictEntries, fdCounts[i]);

    Relocation m{};
    // The new starts are filled in below, once the parts are in order.
    const Replaced parts[3] = {{tops.start, tops.end, 0, indexBytes(1, topData)},
                               {charstrings.start, charstrings.end, 0, indexBytes(charstrings.count, csData)},
                               {fdArray.start, fdArray.end, 0, fda ? indexBytes(fdArray.count, fdData) : 0}};
    for (int i = 0; i < (fda ? 3 : 2); ++i) {
        // Parts can come in any order in a font, so each is inserted by its start.
        int at = m.count++;
        while (at > 0 && m.parts[at - 1].start > parts[i].start) {
            m.parts[at] = m.parts[at - 1];
            --at;
        }
        m.parts[at] = parts[i];
    }
    uint64_t origAt = 0, newAt = 0;
    for (int i = 0; i < m.count; ++i) {
        if (m.parts[i].start < origAt)
            return done(cffwErrBadSource); // parts that overlap
        // The stretch copied in between keeps its length. If [20, 60) grows to 50 bytes, the copy
        // stands at 70 behind it, and a part at 500 moves to 70 + 440 = 510.
        m.parts[i].newStart = newAt + (m.parts[i].start - origAt);
        newAt = m.parts[i].newStart + m.parts[i].newSize;
        origAt = m.parts[i].end;
    }
    const uint64_t total = newAt + (n - origAt);
    if (total > 0x7FFFFFF0u)
        return done(cffwErrTooLarge);

    // Every Private DICT keeps its subroutines beside it, and every offset
    // lands on something copied or written anew.
    // The charset, encoding and FDSelect are copied: no byte of theirs may
    // lie in a part written anew.
    bool ok = true;
    // Values up to 2 name a predefined charset, which has no bytes in the font.
    if (const DictEntry *e = findOp(top, topCount, 15); ok && e && e->value[0] > 2)
        ok = spanCopied(m, n, uint64_t(e->value[0]),
                        charsetLength(p, n, uint32_t(e->value[0]), charstrings.count));
    if (const DictEntry *e = findOp(top, topCount, 16); ok && e && e->value[0] > 1)
        ok = spanCopied(m, n, uint64_t(e->value[0]), encodingLength(p, n, uint32_t(e->value[0])));
    if (const DictEntry *e = findOp(top, topCount, 0x0c25); ok && e)
        ok = spanCopied(m, n, uint64_t(e->value[0]),
                        fdSelectLength(p, n, uint32_t(e->value[0]), charstrings.count));
    ok = ok && privateKept(p, n, findOp(top, topCount, 18), m);
    // Each FD's Private DICT has to pass by itself, for it has subroutines of its own.
    for (uint32_t i = 0; ok && fda && i < fdArray.count; ++i)
        ok = privateKept(p, n, findOp(fds + i * kMaxDictEntries, fdCounts[i], 18), m);
    if (!ok)
        return done(cffwErrBadSource);

    auto *buffer = static_cast<uint8_t *>(std::malloc(size_t(total ? total : 1)));
    if (!buffer)
        return done(cffwErrNoMemory);
    // Exactly the computed size, so one byte too many is caught by the sink and one too few by the
    // test at the end.
    Sink s{buffer, total, 0, false};
    origAt = 0;
    for (int i = 0; i < m.count && ok; ++i) {
        const Replaced &r = m.parts[i];
        put(&s, p + origAt, r.start - origAt);
        const uint64_t before = s.pos;
        // Parts do not overlap, so the start is enough to tell which one this is.
        if (r.start == tops.start) {
            // An INDEX with one element: count, offset width, the offsets 1 and length + 1, then
            // the DICT.
            putOff(&s, 1, 2);
            const int size = offSizeOf(topData + 1);
            putByte(&s, size);
            putOff(&s, 1, size);
            putOff(&s, topData + 1, size);
            ok = putDict(&s, p, top, topCount, m);
        } else if (r.start == charstrings.start) {
            putEditedCharstrings(&s, p, charstrings, edits, editCount, csData);
        } else {
            putOff(&s, fdArray.count, 2);
            const int size = offSizeOf(fdData + 1);
            putByte(&s, size);
            uint64_t at = 1;
            putOff(&s, at, size);
            for (uint32_t k = 0; k < fdArray.count; ++k) {
                // The offsets go out before the dictionaries, from the sizes dictSize foretells.
                at += dictSize(fds + k * kMaxDictEntries, fdCounts[k]);
                putOff(&s, at, size);
            }
            for (uint32_t k = 0; k < fdArray.count && ok; ++k)
                ok = putDict(&s, p, fds + k * kMaxDictEntries, fdCounts[k], m);
        }
        // Positions already written assume this size, so any difference spoils the copy.
        ok = ok && s.pos - before == r.newSize;
        origAt = r.end;
    }
    // What lies behind the last rewritten part is copied as well.
    put(&s, p + origAt, n - origAt);
    if (!ok || s.over || s.pos != total) {
        std::free(buffer);
        return done(cffwErrBadSource);
    }
    *out = buffer;
    *outLength = uint32_t(total);
    return done(0);
}

namespace {

// The font a rebuild comes from, as far as its charstrings copied and the
// subroutines they call need it.
struct KeptSource {
    // Borrowed: the caller's bytes must stay in place until end font, because the indexes below
    // point into them and the subroutines are copied from them at that point.
    const uint8_t *font;
    uint32_t length;
    SrcIndex global, charstrings;
    uint32_t fdCount;
    SrcIndex local[256];
    float dflt[256], nominal[256];
    // 0 can serve as the mark, since the header stands at the start of the font.
    uint32_t fdSelect; // its offset; 0 for a name-keyed font
};

// The whole INDEX is handed over unchanged, so subroutine numbers in copied charstrings stay
// right.
bool keptGlobal(const CffWriter *h, const uint8_t **bytes, uint32_t *length)
{
    const KeptSource *k = h->kept;
    if (!k || k->global.count == 0)
        return false;
    *bytes = k->font + k->global.start;
    *length = k->global.end - k->global.start;
    return true;
}

bool keptLocal(const CffWriter *h, uint32_t fd, const uint8_t **bytes, uint32_t *length)
{
    const KeptSource *k = h->kept;
    if (!k || fd >= k->fdCount || k->local[fd].count == 0)
        return false;
    *bytes = k->font + k->local[fd].start;
    *length = k->local[fd].end - k->local[fd].start;
    return true;
}

bool keptWidths(const CffWriter *h, uint32_t fd, float *dflt, float *nominal)
{
    // Copied charstrings hold their widths as distances from these, so the new Private DICT must
    // state the same two values.
    const KeptSource *k = h->kept;
    if (!k || fd >= k->fdCount)
        return false;
    *dflt = k->dflt[fd];
    *nominal = k->nominal[fd];
    return true;
}

uint32_t keptFdCount(const CffWriter *h)
{
    return h->kept ? h->kept->fdCount : 0;
}

void keptSpans(const CffWriter *h, int fd, std::vector<CffSpan> *out)
{
    out->clear();
    const KeptSource *k = h->kept;
    if (!k || (fd >= 0 && uint32_t(fd) >= k->fdCount))
        return;
    const SrcIndex &x = fd < 0 ? k->global : k->local[fd];
    // Growing the list may throw; subroutinizeFont, which calls this, catches it.
    out->reserve(x.count);
    for (uint32_t i = 0; i < x.count; ++i) {
        const uint32_t a = elementStart(x, i), b = elementStart(x, i + 1);
        out->push_back(CffSpan{k->font + a, b - a});
    }
}

void dropKept(CffWriter *h)
{
    if (h->kept)
        h->mem.manage(&h->mem, h->kept, 0);
    h->kept = nullptr;
}

// The FD of a glyph of the kept font, -1 where its FDSelect says none.
int keptFd(const KeptSource *k, uint32_t glyph)
{
    // A name-keyed font has FD 0 only.
    if (!k->fdSelect)
        return 0;
    const uint8_t *p = k->font;
    const uint32_t at = k->fdSelect;
    if (p[at] == 0)
        return glyph < k->charstrings.count ? p[at + 1 + glyph] : -1;
    // Format 3, checked when kept: ranges of first glyph and FD, ascending.
    const uint32_t ranges = uint32_t(p[at + 1]) << 8 | p[at + 2];
    // Keeps the range lo at or before the glyph and hi behind it. With ranges starting at 0, 100
    // and 250 and glyph 120, range 1 is at or before it, range 2 behind it, and the answer is the
    // FD of range 1.
    uint32_t lo = 0, hi = ranges;
    while (hi - lo > 1) {
        const uint32_t mid = (lo + hi) / 2;
        const uint32_t first = uint32_t(p[at + 3 + 3 * mid]) << 8 | p[at + 4 + 3 * mid];
        (first <= glyph ? lo : hi) = mid;
    }
    return p[at + 5 + 3 * lo];
}

// The FD and Private DICT entries of one font dictionary: its Subrs INDEX.
bool readLocal(const uint8_t *p, uint32_t n, const DictEntry *e, int count, SrcIndex *local)
{
    *local = SrcIndex{};
    // Neither a missing Private DICT nor missing subroutines are an error. The INDEX then stays
    // empty and keptLocal reports none.
    const DictEntry *priv = findOp(e, count, 18);
    if (!priv)
        return true;
    const uint64_t size = uint64_t(priv->value[0]), at = uint64_t(priv->value[1]);
    if (at + size > n)
        return false;
    DictEntry pe[kMaxDictEntries];
    int pc = 0;
    if (!readDict(p, uint32_t(at), uint32_t(at + size), pe, &pc))
        return false;
    const DictEntry *subrs = findOp(pe, pc, 19);
    if (!subrs)
        return true;
    if (subrs->args != 1 || !subrs->integers || subrs->value[0] < 0 || at + uint64_t(subrs->value[0]) > n)
        return false;
    return readIndex(p, n, uint32_t(at + uint64_t(subrs->value[0])), local);
}

// Checks the table fully here, so that keptFd can index it with no tests of its own.
bool fdSelectWellFormed(const uint8_t *p, uint32_t n, uint32_t at, uint32_t glyphs, uint32_t fdCount)
{
    if (at >= n)
        return false;
    if (p[at] == 0) {
        if (n - at - 1 < glyphs)
            return false;
        for (uint32_t g = 0; g < glyphs; ++g)
            if (p[at + 1 + g] >= fdCount)
                return false;
        return true;
    }
    if (p[at] != 3 || n - at < 5)
        return false;
    const uint32_t ranges = uint32_t(p[at + 1]) << 8 | p[at + 2];
    if (ranges == 0 || uint64_t(n - at) < 5 + 3 * uint64_t(ranges))
        return false;
    uint32_t prev = 0;
    // Goes one past the last range to read the closing entry. Starts must begin at 0 and rise, the
    // closing entry must equal the glyph count, and each FD must exist.
    for (uint32_t r = 0; r <= ranges; ++r) {
        const uint32_t first = uint32_t(p[at + 3 + 3 * r]) << 8 | p[at + 4 + 3 * r];
        if ((r == 0 && first != 0) || (r > 0 && first <= prev) || (r < ranges && p[at + 5 + 3 * r] >= fdCount))
            return false;
        prev = first;
    }
    return prev == glyphs;
}

} // namespace

// Takes over the subroutines of a source font for the font being built. It has to be called after
// begin font and before the first glyph, and a second call replaces the first. The caller gives
// the default and nominal width of each FD, in the order of the FDs.
int cffWriterKeepSubroutines(CffWriter *h, const uint8_t *font, uint32_t length, const float *defaultWidths,
                             const float *nominalWidths, uint32_t fdCount)
{
    if (!h || !h->inFont || h->glyphCount || !font || !defaultWidths || !nominalWidths || fdCount == 0
        || fdCount > 256)
        return cffwErrState;
    dropKept(h);
    const uint8_t *p = font;
    const uint32_t n = length;
    if (n < 4 || p[0] != 1 || p[2] < 4 || p[2] > n)
        return cffwErrBadSource;
    auto *k = static_cast<KeptSource *>(h->mem.manage(&h->mem, nullptr, sizeof(KeptSource)));
    if (!k)
        return cffwErrNoMemory;
    std::memset(k, 0, sizeof *k);
    k->font = font;
    k->length = length;
    k->fdCount = fdCount;
    // Used by the error exits below in place of the general fail. It frees the half-filled record,
    // which the writer does not know of yet.
    auto fail = [&](int status) {
        h->mem.manage(&h->mem, k, 0);
        return status;
    };
    SrcIndex names{}, tops{}, strings{}, fdArray{};
    if (!readIndex(p, n, p[2], &names) || !readIndex(p, n, names.end, &tops) || tops.count != 1
        || !readIndex(p, n, tops.end, &strings) || !readIndex(p, n, strings.end, &k->global))
        return fail(cffwErrBadSource);
    DictEntry top[kMaxDictEntries];
    int topCount = 0;
    if (!readDict(p, elementStart(tops, 0), elementStart(tops, 1), top, &topCount)
        || !offsetsWellFormed(top, topCount, n))
        return fail(cffwErrBadSource);
    const DictEntry *cs = findOp(top, topCount, 17);
    const DictEntry *fda = findOp(top, topCount, 0x0c24);
    const DictEntry *fds = findOp(top, topCount, 0x0c25);
    if (!cs || !readIndex(p, n, uint32_t(cs->value[0]), &k->charstrings) || k->charstrings.count == 0)
        return fail(cffwErrBadSource);
    if (!fda) {
        // A name-keyed font keeps its Private entry in the top dictionary and counts as one FD.
        if (fdCount != 1 || !readLocal(p, n, top, topCount, &k->local[0]))
            return fail(cffwErrBadSource);
    } else {
        if (!fds || !readIndex(p, n, uint32_t(fda->value[0]), &fdArray) || fdArray.count != fdCount
            || !fdSelectWellFormed(p, n, uint32_t(fds->value[0]), k->charstrings.count, fdCount))
            return fail(cffwErrBadSource);
        // Stored only once it is checked.
        k->fdSelect = uint32_t(fds->value[0]);
        for (uint32_t i = 0; i < fdCount; ++i) {
            DictEntry e[kMaxDictEntries];
            int count = 0;
            if (!readDict(p, elementStart(fdArray, i), elementStart(fdArray, i + 1), e, &count)
                || !offsetsWellFormed(e, count, n) || !readLocal(p, n, e, count, &k->local[i]))
                return fail(cffwErrBadSource);
        }
    }
    for (uint32_t i = 0; i < fdCount; ++i) {
        if (!std::isfinite(defaultWidths[i]) || !std::isfinite(nominalWidths[i]))
            return fail(cffwErrBadValue);
        k->dflt[i] = defaultWidths[i];
        k->nominal[i] = nominalWidths[i];
    }
    // The writer learns of the record last, so it never holds one that is incomplete.
    h->kept = k;
    return 0;
}

// Adds a glyph of the kept font by its bytes. It runs the usual begin and end with raw set, so
// names, codes and counting work as for a fed glyph and only the encoding is replaced. With ownFd
// the glyph takes its FD from the source instead of from info.
int cffWriterCopySourceGlyph(CffWriter *h, const CffGlyphInfo *info, uint32_t glyph, int ownFd)
{
    if (!h || !h->kept || !info || h->inGlyph)
        return cffwErrState;
    const KeptSource *k = h->kept;
    if (glyph >= k->charstrings.count)
        return cffwErrState;
    CffGlyphInfo copy = *info;
    if ((info->flags & CFF_GLYPH_CID) && ownFd)
        copy.iFD = uint8_t(keptFd(k, glyph));
    else if ((info->flags & CFF_GLYPH_CID) && keptFd(k, glyph) != int(info->iFD))
        return cffwErrBadFD;
    const uint32_t start = elementStart(k->charstrings, glyph), end = elementStart(k->charstrings, glyph + 1);
    // An empty element is no charstring, as even a blank glyph has an endchar.
    if (end <= start)
        return cffwErrBadSource;
    h->raw = k->font + start;
    h->rawLength = end - start;
    const int r = cbBegin(&h->cb, &copy);
    if (r == CFF_GLYPH_CONTINUE)
        cbEnd(&h->cb);
    // Cleared at once, or the next glyph fed through the callbacks would get these bytes in place
    // of its own path.
    h->raw = nullptr;
    h->rawLength = 0;
    // When begin refuses, the reason it recorded is returned, and never 0.
    return r == CFF_GLYPH_CONTINUE ? h->glyphStatus : (h->glyphStatus ? h->glyphStatus : cffwErrState);
}
