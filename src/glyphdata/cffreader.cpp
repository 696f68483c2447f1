/*
 * Reads a CFF font and plays its glyphs to callbacks. cffReaderBeginFont takes the bytes from the
 * caller's stream, checks the structure once and fills the CffReader with tables per glyph and per
 * font dictionary. For each glyph, readGlyph then looks these up, asks the begin callback how to
 * go on and starts runCharstring, whose Run state sends width, stems and path to the callbacks.
 * The glyph code indexes those tables without testing again, so the checks made at the start must
 * stay complete. After cffReaderEndFont the reader can begin another font.
 */
#include "cffreader.h"

#include "cffnames.h"
#include "sfntcause.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace {

// readGlyph's answer when the begin callback asked to stop iterating.
constexpr int kQuit = -1;

// These limits are also the sizes of fixed arrays. Code that fills one compares with its limit
// first and reports an error instead of writing past the end.
constexpr int kMaxDictOperands = 48;
constexpr int kMaxStack = 48;
constexpr int kMaxCallDepth = 10;
constexpr int kMaxStems = 96;
constexpr int kTransientSize = 32;
// Operators one glyph may run, subroutines included: a few thousand for
// real glyphs; a hostile font that fans out calls ten levels deep is cut off.
constexpr long kMaxGlyphOps = 1L << 20;
constexpr float kMaxArithmetic = 1e7f;
// DICT operands beyond this are no font's values.
constexpr double kMaxDictValue = 1e30;

// An INDEX whose offsets were all checked when the font began: element i
// spans [data + off(i), data + off(i + 1)) inside the font.
struct Index {
    uint32_t count;
    uint32_t offSize;
    const uint8_t *offsets;
    const uint8_t *data; // one before the first element (offsets count from 1)
    uint32_t end;        // position after the INDEX
};

// Big-endian value of n bytes: 01 00 05 gives 65541. readIndex has limited n to 1 to 4.
uint32_t readOff(const uint8_t *p, uint32_t n)
{
    uint32_t v = 0;
    for (uint32_t i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Gives element i as a pointer into the font, not a copy. It tests nothing: readIndex has checked
// the offsets, and the caller must keep i below count, since offset i + 1 is read too. Equal
// offsets give length 0.
void element(const Index &x, uint32_t i, const uint8_t **p, uint32_t *len)
{
    const uint32_t a = readOff(x.offsets + size_t(i) * x.offSize, x.offSize);
    const uint32_t b = readOff(x.offsets + size_t(i + 1) * x.offSize, x.offSize);
    *p = x.data + a;
    *len = b - a;
}

// Charstrings store subroutine numbers less this bias, so that short operands reach more of them.
// With 1000 subroutines it is 107: operand -107 calls number 0 and operand 20 calls number 127.
uint32_t subrBias(uint32_t count)
{
    return count < 1240 ? 107 : count < 33900 ? 1131 : 32768;
}

// Local subroutines of one font dictionary. Without any, count stays 0 and no subroutine number is
// in range.
struct FdLocal {
    Index subrs;
    uint32_t bias;
};

} // namespace

// One reader and its current font. mem and stm are copies that outlast a font; freeFont wipes the
// rest. The INDEXes point into the font's bytes, which must stay readable until the font ends,
// while the tables built from them are blocks of their own.
struct CffReader {
    CffMemCallbacks mem;
    CffStmCallbacks stm;
    void *stream;
    // First byte of the font itself, with the origin already added. It may therefore lie inside
    // ownData, which keeps the address to release.
    const uint8_t *data;
    uint32_t length;
    // Set only when the source came in several blocks; null while data points into the stream's
    // own block.
    uint8_t *ownData;
    int begun;
    CffTopDict top;
    Index names, topDicts, strings, gsubrs, charStrings;
    uint32_t gsubrBias;
    char *stringPool;        // every font string, zero-terminated
    uint32_t *stringStarts;  // strings.count entries into stringPool
    // One entry per font dictionary. A name-keyed font has a single one made from the top
    // dictionary, so glyphs of both kinds find theirs through iFD.
    CffFontDict *fds;
    FdLocal *locals;
    uint16_t *charset;  // string id (name-keyed) or CID of every glyph
    uint8_t *fdSelect;  // FD of every glyph; null for a name-keyed font
    CffSupCode *codes;  // encoding chain head of every glyph
    // Pool for the second and later codes of glyphs. Chain links point into it, so it is allocated
    // once at full size and never moved.
    CffSupCode *extraCodes;
    uint32_t extraCodeCount;
    uint8_t *readMarks;
    int32_t stdGlyphs[256]; // glyph of each Standard Encoding code, for seac; -1 none
    int stdGlyphsReady;
    // Reused for each glyph: what a callback was given is overwritten when the next glyph is read.
    CffGlyphInfo info;
};

namespace {

// The manage callback does all memory work: a null pointer with a size allocates, a pointer with a
// size resizes, size 0 frees. Blocks from here are zeroed; the cleanup of a half-read font relies
// on it, as fds[0].FontName.ptr is then null until it is set.
void *allocate(CffReader *h, size_t size)
{
    void *p = h->mem.manage(&h->mem, nullptr, size);
    if (p)
        std::memset(p, 0, size);
    return p;
}

void release(CffReader *h, void *p)
{
    if (p)
        h->mem.manage(&h->mem, p, 0);
}

// ---- reading the font's structure

struct Cursor {
    const uint8_t *data;
    uint32_t length;
    uint32_t pos;
    bool ok;
};

// A read past the end gives 0 and clears ok for good, so several reads in a row can be tested once
// afterwards.
uint32_t u8(Cursor *c)
{
    if (!c->ok || c->pos >= c->length) {
        c->ok = false;
        return 0;
    }
    return c->data[c->pos++];
}

uint32_t u16(Cursor *c)
{
    const uint32_t a = u8(c);
    return (a << 8) | u8(c);
}

// Reads the INDEX at pos in place. A position past the end is no precondition failure: the cursor
// starts with ok false and the call returns false. On success x->end is the first byte behind the
// INDEX.
bool readIndex(const uint8_t *data, uint32_t length, uint32_t pos, Index *x)
{
    *x = Index{};
    Cursor c{data, length, pos, pos <= length};
    x->count = u16(&c);
    if (!c.ok)
        return false;
    // With count 0 there is no offSize and no offset: the INDEX is two bytes long and its pointers
    // stay null.
    if (x->count == 0) {
        x->end = c.pos;
        return true;
    }
    x->offSize = u8(&c);
    if (!c.ok || x->offSize < 1 || x->offSize > 4)
        return false;
    // count + 1 offsets, the last giving the end of the data: 10 elements with offSize 2 need 22
    // bytes. The size is compared with what is left before a pointer is formed from it.
    const uint64_t offBytes = uint64_t(x->count + 1) * x->offSize;
    if (offBytes > length - c.pos)
        return false;
    x->offsets = data + c.pos;
    const uint64_t dataStart = c.pos + offBytes; // position of offset 1
    // Offsets count from 1, so the largest valid one is the number of bytes left plus 1. With 5
    // bytes behind the offsets, 6 is allowed and marks their end.
    const uint64_t room = length - dataStart + 1;
    uint32_t previous = 1;
    for (uint32_t i = 0; i <= x->count; ++i) {
        const uint32_t off = readOff(x->offsets + size_t(i) * x->offSize, x->offSize);
        // First offset 1, none falling, none past the room: element subtracts neighbours on the
        // strength of this.
        if ((i == 0 && off != 1) || off < previous || off > room)
            return false;
        previous = off;
    }
    x->data = data + dataStart - 1;
    // previous now holds the end offset; less the 1 it counts from, it leads to the byte after the
    // data.
    x->end = uint32_t(dataStart - 1 + previous);
    return true;
}

// A DICT's operands as numbers, with a note of which were integers.
struct DictOp {
    int op; // byte, or 0x0c00 + second byte
    int count;
    double values[kMaxDictOperands];
};

// Reads a real operand's nibbles from p; 0 when malformed.
bool readReal(const uint8_t **p, const uint8_t *end, double *out)
{
    char text[64];
    int n = 0;
    for (;;) {
        if (*p >= end)
            return false;
        const uint8_t b = *(*p)++;
        // Two nibbles a byte, the high one first: 0 to 9 are digits, a the point, b an E, c an E
        // with a minus, e a minus sign, f the end. Bytes 3A 5F spell 3.5.
        for (int k = 0; k < 2; ++k) {
            const int nib = k == 0 ? b >> 4 : b & 0xf;
            if (nib == 0xf) {
                text[n] = 0;
                char *stop = nullptr;
                *out = std::strtod(text, &stop);
                // strtod must use up the whole text, so a second point or a lone sign fails. The
                // finite test refuses an exponent too large for a double.
                return n > 0 && stop == text + n && std::isfinite(*out);
            }
            const char *piece = nib <= 9 ? nullptr : nib == 0xa ? "." : nib == 0xb ? "E" : nib == 0xc ? "E-" : nib == 0xe ? "-" : "";
            if (nib == 0xd)
                return false;
            char digit[2] = {char('0' + nib), 0};
            if (!piece)
                piece = digit;
            for (; *piece; ++piece) {
                // One place is kept for the terminating zero, so a real of more than 63 characters
                // is refused.
                if (n >= int(sizeof text) - 1)
                    return false;
                text[n++] = *piece;
            }
        }
    }
}

// Calls visit(op) for every operator of the DICT; false for a malformed one.
template <class Visit> bool walkDict(const uint8_t *p, uint32_t length, Visit visit)
{
    const uint8_t *end = p + length;
    // One DictOp serves the whole walk: operands pile up until an operator byte, visit sees them,
    // then the count is reset. visit must copy what it wants to keep.
    DictOp op{};
    while (p < end) {
        const uint8_t b = *p++;
        double v;
        if (b <= 21) {
            op.op = b;
            if (b == 12) {
                if (p >= end)
                    return false;
                // 12 7 becomes 0x0c07, out of reach of the one-byte operators.
                op.op = 0x0c00 | *p++;
            }
            if (!visit(op))
                return false;
            op.count = 0;
            continue;
        }
        if (b == 28) {
            if (end - p < 2)
                return false;
            v = int16_t(uint16_t(p[0] << 8 | p[1]));
            p += 2;
        } else if (b == 29) {
            if (end - p < 4)
                return false;
            v = int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
            p += 4;
        } else if (b == 30) {
            if (!readReal(&p, end, &v))
                return false;
        } else if (b >= 32 && b <= 246) {
            v = int(b) - 139;
        } else if (b >= 247 && b <= 254) {
            if (p >= end)
                return false;
            // 247 0 is 108, 250 255 is 3 * 256 + 255 + 108 = 1131, and 254 255 is -1131.
            v = b <= 250 ? (int(b) - 247) * 256 + *p + 108 : -(int(b) - 251) * 256 - *p - 108;
            ++p;
        } else {
            return false; // 22-27, 31 and 255 are reserved
        }
        if (op.count >= kMaxDictOperands || !(std::fabs(v) <= kMaxDictValue))
            return false;
        op.values[op.count++] = v;
    }
    return op.count == 0; // operands without an operator
}

// Operands are doubles. A field that needs an integer is tested here before its cast, since
// casting a double outside the target's range is undefined in C++.
bool isInt(double v, double lo, double hi)
{
    return v == std::floor(v) && v >= lo && v <= hi;
}

// Dictionary values needed only while the font is being read. -1 marks an offset that was not
// given, as 0 could be a real one; charset and encoding start at 0, their default when the
// operator is absent.
struct TopValues {
    double charset = 0, encoding = 0, charStrings = -1, privateSize = -1, privateOffset = -1;
    double fdArray = -1, fdSelect = -1;
    double charstringType = 2;
    bool hasMatrix = false;
    double matrix[6] = {};
    long paintType = 0;
    CffString fontName{nullptr, -1};
};

// Turns a string id into a pointer, with the id itself in impl. The font's own strings come from
// stringPool, so the pool must be built before a dictionary is read. Receivers must not free the
// pointer: it leads into the pool or to a standard string.
bool stringOf(CffReader *h, double sid, CffString *s)
{
    if (!isInt(sid, 0, 65535) || sid >= CFF_STANDARD_STRING_COUNT + double(h->strings.count))
        return false;
    const uint32_t id = uint32_t(sid);
    s->impl = long(id);
    // Ids go on from the standard strings: with 391 of those, id 393 is number 2 of the font's
    // own.
    s->ptr = id < uint32_t(CFF_STANDARD_STRING_COUNT) ? const_cast<char *>(CffStandardString(id))
                                                      : h->stringPool + h->stringStarts[id - CFF_STANDARD_STRING_COUNT];
    return true;
}

// Operators common to the top dictionary and the FD dictionaries.
bool fontDictOp(const DictOp &op, TopValues *t, CffReader *h)
{
    switch (op.op) {
    case 0x0c05:
        if (op.count < 1 || !isInt(op.values[0], 0, 255))
            return false;
        t->paintType = long(op.values[0]);
        return true;
    case 0x0c07:
        if (op.count != 6)
            return false;
        for (int i = 0; i < 6; ++i)
            t->matrix[i] = op.values[i];
        t->hasMatrix = true;
        return true;
    case 18:
        // Size comes first, then the offset. Each is only held against the font's length here;
        // readPrivate tests whether the two together fit.
        if (op.count != 2 || !isInt(op.values[0], 0, h->length) || !isInt(op.values[1], 0, h->length))
            return false;
        t->privateSize = op.values[0];
        t->privateOffset = op.values[1];
        return true;
    case 0x0c26:
        return op.count >= 1 && stringOf(h, op.values[0], &t->fontName);
    default:
        // Operators without a case are passed over with their operands, so they do not make the
        // font fail.
        return true;
    }
}

// Handles one operator of the top dictionary. Values for the caller go straight into h->top, while
// offsets and whatever needs later work go into t. False stops walkDict and fails the whole font,
// so a missing operand is a fault and not a default.
bool topDictOp(const DictOp &op, TopValues *t, CffReader *h)
{
    CffTopDict &d = h->top;
    const double *v = op.values;
    auto str = [&](CffString *s) { return op.count >= 1 && stringOf(h, v[0], s); };
    auto real = [&](float *f) {
        if (op.count < 1)
            return false;
        *f = float(v[0]);
        return true;
    };
    // Bounds the offset by the font's length, so the later cast to 32 bits keeps its value. What
    // lies at that place is tested when the structure is read.
    auto offset = [&](double *o) {
        if (op.count < 1 || !isInt(v[0], 0, h->length))
            return false;
        *o = v[0];
        return true;
    };
    switch (op.op) {
    case 0: return str(&d.version);
    case 1: return str(&d.Notice);
    case 0x0c00: return str(&d.Copyright);
    case 2: return str(&d.FullName);
    case 3: return str(&d.FamilyName);
    case 4: return str(&d.Weight);
    case 0x0c01:
        if (op.count < 1)
            return false;
        d.isFixedPitch = v[0] != 0;
        return true;
    case 0x0c02: return real(&d.ItalicAngle);
    case 0x0c03: return real(&d.UnderlinePosition);
    case 0x0c04: return real(&d.UnderlineThickness);
    case 0x0c06:
        if (op.count < 1)
            return false;
        t->charstringType = v[0];
        return true;
    case 13:
        if (op.count < 1 || !isInt(v[0], -2147483648.0, 2147483647.0))
            return false;
        d.UniqueID = long(v[0]);
        return true;
    case 5:
        if (op.count != 4)
            return false;
        for (int i = 0; i < 4; ++i)
            d.FontBBox[i] = float(v[i]);
        return true;
    case 0x0c08: return real(&d.StrokeWidth);
    case 14:
        // Tested before the loop, which writes op.count entries without looking at a limit.
        if (op.count > 16)
            return false;
        d.XUID.cnt = op.count;
        for (int i = 0; i < op.count; ++i) {
            if (!isInt(v[i], -2147483648.0, 2147483647.0))
                return false;
            d.XUID.array[i] = long(v[i]);
        }
        return true;
    case 15: return offset(&t->charset);
    case 16: return offset(&t->encoding);
    case 17: return offset(&t->charStrings);
    case 0x0c15: return str(&d.PostScript);
    case 0x0c16: return str(&d.BaseFontName);
    case 0x0c17: {
        if (op.count > 16)
            return false;
        double acc = 0;
        d.BaseFontBlend.cnt = op.count;
        // Stored as differences, each added to the sum so far: operands 10 5 5 become 10, 15, 20.
        for (int i = 0; i < op.count; ++i)
            d.BaseFontBlend.array[i] = float(acc += v[i]);
        return true;
    }
    case 0x0c1e:
        if (op.count != 3 || !stringOf(h, v[0], &d.cid.Registry) || !stringOf(h, v[1], &d.cid.Ordering)
            || !isInt(v[2], 0, 2147483647.0))
            return false;
        d.cid.Supplement = long(v[2]);
        // This flag decides from here on whether the font counts as CID-keyed. The charset, the
        // font dictionaries and the glyph names all depend on it, so the top dictionary has to be
        // read before them.
        d.sup.flags |= CFF_SUP_CID;
        return true;
    case 0x0c1f: return real(&d.cid.CIDFontVersion);
    case 0x0c20:
    case 0x0c21:
    case 0x0c22:
    case 0x0c23: {
        if (op.count < 1 || !isInt(v[0], -2147483648.0, 2147483647.0))
            return false;
        // The four operators share test and cast and differ only in the field they set.
        long *field = op.op == 0x0c20 ? &d.cid.CIDFontRevision : op.op == 0x0c21 ? &d.cid.CIDFontType
                    : op.op == 0x0c22 ? &d.cid.CIDCount : &d.cid.UIDBase;
        *field = long(v[0]);
        return true;
    }
    case 0x0c24: return offset(&t->fdArray);
    case 0x0c25: return offset(&t->fdSelect);
    // What remains may be an operator that font dictionaries use as well: matrix, paint type,
    // Private or font name.
    default: return fontDictOp(op, t, h);
    }
}

// Undoes the delta coding: -15 15 500 12 become -15, 0, 500, 512. More operands than the field
// holds fail before anything is written.
bool deltaArray(const DictOp &op, float *out, long *cnt, int capacity)
{
    if (op.count > capacity)
        return false;
    double acc = 0;
    for (int i = 0; i < op.count; ++i)
        out[i] = float(acc += op.values[i]);
    *cnt = op.count;
    return true;
}

// Values that hold when an operator is absent. They are set before the DICT is walked, so that a
// given value overwrites its default.
void privateDefaults(CffPrivateDict *p)
{
    *p = CffPrivateDict{};
    p->BlueScale = 0.039625f;
    p->BlueShift = 7;
    p->BlueFuzz = 1;
    p->ExpansionFactor = 0.06f;
}

// The Private DICT of one FD and its local subroutines.
int readPrivate(CffReader *h, const TopValues &t, CffPrivateDict *p, FdLocal *local)
{
    privateDefaults(p);
    *local = FdLocal{};
    if (t.privateOffset < 0)
        return cffSuccess; // no Private DICT: every value its default
    const uint32_t start = uint32_t(t.privateOffset), size = uint32_t(t.privateSize);
    // Written as a subtraction because start + size could pass 32 bits and wrap to a small number.
    if (start > h->length || size > h->length - start)
        return cffErrBadPrivate;
    double subrs = -1;
    // A fault found by the visitor comes out as cffErrBadPrivate. The visitor only notes the
    // offset of the local subroutines; they are read after the walk.
    const bool ok = walkDict(h->data + start, size, [&](const DictOp &op) {
        const double *v = op.values;
        auto real = [&](float *f) {
            if (op.count < 1)
                return false;
            *f = float(v[0]);
            return true;
        };
        switch (op.op) {
        case 6: return deltaArray(op, p->BlueValues.array, &p->BlueValues.cnt, 14);
        case 7: return deltaArray(op, p->OtherBlues.array, &p->OtherBlues.cnt, 10);
        case 8: return deltaArray(op, p->FamilyBlues.array, &p->FamilyBlues.cnt, 14);
        case 9: return deltaArray(op, p->FamilyOtherBlues.array, &p->FamilyOtherBlues.cnt, 10);
        case 0x0c09: return real(&p->BlueScale);
        case 0x0c0a: return real(&p->BlueShift);
        case 0x0c0b: return real(&p->BlueFuzz);
        case 10: return real(&p->StdHW);
        case 11: return real(&p->StdVW);
        case 0x0c0c: return deltaArray(op, p->StemSnapH.array, &p->StemSnapH.cnt, 12);
        case 0x0c0d: return deltaArray(op, p->StemSnapV.array, &p->StemSnapV.cnt, 12);
        case 0x0c0e:
            if (op.count < 1)
                return false;
            p->ForceBold = v[0] != 0;
            return true;
        case 0x0c11:
            if (op.count < 1 || !isInt(v[0], 0, 1))
                return false;
            p->LanguageGroup = long(v[0]);
            return true;
        case 0x0c12: return real(&p->ExpansionFactor);
        case 0x0c13: return real(&p->initialRandomSeed);
        case 19:
            // Relative to the Private DICT's own start.
            if (op.count < 1 || !isInt(v[0], 0, double(h->length - start)))
                return false;
            subrs = v[0];
            return true;
        case 20: return real(&p->defaultWidthX);
        case 21: return real(&p->nominalWidthX);
        default: return true;
        }
    });
    if (!ok)
        return cffErrBadPrivate;
    // -1 means that there are none. The sum stays within the font, as the visitor held subrs
    // against what lies behind start.
    if (subrs >= 0) {
        if (!readIndex(h->data, h->length, start + uint32_t(subrs), &local->subrs))
            return cffErrBadIndex;
        local->bias = subrBias(local->subrs.count);
    }
    return cffSuccess;
}

// Joins the matrix of the top dictionary with that of a font dictionary. If just one is given it
// is copied, and with neither cnt stays 0 to say that the font gave none.
void setMatrix(CffFontMatrix *m, const TopValues &top, const TopValues *fd)
{
    m->cnt = 0;
    const bool a = top.hasMatrix, b = fd && fd->hasMatrix;
    if (!a && !b)
        return;
    const double *t = top.matrix, *f = b ? fd->matrix : nullptr;
    // An FD scale of 0.5 under a top scale of 0.002 gives 0.001. The FD's shift in f[4], f[5] also
    // passes through the top matrix before the top's own shift is added.
    double r[6];
    if (a && b) {
        // The FD's matrix applied first, then the top dictionary's.
        r[0] = f[0] * t[0] + f[1] * t[2];
        r[1] = f[0] * t[1] + f[1] * t[3];
        r[2] = f[2] * t[0] + f[3] * t[2];
        r[3] = f[2] * t[1] + f[3] * t[3];
        r[4] = f[4] * t[0] + f[5] * t[2] + t[4];
        r[5] = f[4] * t[1] + f[5] * t[3] + t[5];
    } else {
        std::memcpy(r, a ? t : f, sizeof r);
    }
    m->cnt = 6;
    for (int i = 0; i < 6; ++i)
        m->array[i] = float(r[i]);
}

// Fills h->charset, which has room for n ids. n is at least 1, because beginFont refuses a font
// without glyphs, so ids[0] can be set without a test.
int readCharset(CffReader *h, uint32_t offset, uint32_t n, bool cid)
{
    uint16_t *ids = h->charset;
    // Predefined charsets list string ids, so only a name-keyed font uses them. Running out of ids
    // before the last glyph is a fault.
    if (!cid && offset <= 2) {
        for (uint32_t g = 0; g < n; ++g) {
            const int32_t sid = CffPredefinedCharsetSid(offset, g);
            if (sid < 0)
                return cffErrBadCharset;
            ids[g] = uint16_t(sid);
        }
        return cffSuccess;
    }
    // A CID font with charset offset 0 numbers its glyphs by position: glyph 7 is CID 7.
    if (cid && offset == 0) {
        for (uint32_t g = 0; g < n; ++g)
            ids[g] = uint16_t(g);
        return cffSuccess;
    }
    Cursor c{h->data, h->length, offset, offset < h->length};
    const uint32_t format = u8(&c);
    // Glyph 0 is not in the stored table; it gets id 0 and the reading starts at glyph 1.
    uint32_t g = 1;
    ids[0] = 0;
    if (format == 0) {
        for (; g < n && c.ok; ++g)
            ids[g] = uint16_t(u16(&c));
    } else if (format == 1 || format == 2) {
        while (g < n && c.ok) {
            const uint32_t first = u16(&c);
            const uint32_t left = format == 1 ? u8(&c) : u16(&c);
            // The last id must fit in 16 bits, else the ids at the end of the range would wrap
            // round to 0.
            if (!c.ok || first + left > 65535)
                return cffErrBadCharset;
            // left is the number of glyphs after the first: first 100 with left 3 covers ids 100
            // to 103. A range longer than the remaining glyphs is cut at n.
            for (uint32_t k = 0; k <= left && g < n; ++k)
                ids[g++] = uint16_t(first + k);
        }
    } else {
        return cffErrBadCharset;
    }
    if (!c.ok)
        return cffErrBadCharset;
    // CIDs are free numbers, but a string id must name a string. Since that is settled here,
    // readGlyph can leave the result of stringOf for a glyph's name unread.
    if (!cid)
        for (g = 0; g < n; ++g)
            if (ids[g] >= CFF_STANDARD_STRING_COUNT + h->strings.count)
                return cffErrBadCharset;
    return cffSuccess;
}

// The FDSelect's fault in words for the message window; its status.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
int badFdSelect(const char *format, ...)
{
    char text[160];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts at the buffer's size and still terminates the text, so a long message only
    // loses its end.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // cffReaderBeginFont does not replace a cause that is already set, so this wording is kept
    // over its general one.
    SfntSetCause("CFF : FDSelect %s", text);
    return cffErrBadFDSelect;
}

// Fills h->fdSelect so that each of the n glyphs has a number below fdCount. readGlyph indexes fds
// and locals with these numbers and does not test them.
int readFdSelect(CffReader *h, uint32_t offset, uint32_t n, uint32_t fdCount)
{
    Cursor c{h->data, h->length, offset, offset < h->length};
    const uint32_t format = u8(&c);
    if (!c.ok)
        return badFdSelect("at offset %u lies past the end of the table", offset);
    if (format == 0) {
        for (uint32_t g = 0; g < n && c.ok; ++g) {
            const uint32_t fd = u8(&c);
            if (c.ok && fd >= fdCount)
                return badFdSelect("gives glyph %u font dictionary %u, past the %u of the FDArray", g, fd, fdCount);
            h->fdSelect[g] = uint8_t(fd);
        }
        return c.ok ? cffSuccess : badFdSelect("runs past the end of the table");
    }
    if (format != 3)
        return badFdSelect("format %u is neither 0 nor 3", format);
    // Format 3: each range gives its font dictionary and then the first glyph of the next range;
    // the last of these must be the glyph count. Ten glyphs, 0 to 2 in dictionary 0 and 3 to 9 in
    // dictionary 1, are stored as 2, 0, 0, 3, 1, 10.
    const uint32_t ranges = u16(&c);
    uint32_t first = u16(&c);
    if (!c.ok)
        return badFdSelect("runs past the end of the table");
    if (ranges == 0 || first != 0)
        return badFdSelect("ranges do not start at glyph 0");
    for (uint32_t r = 0; r < ranges; ++r) {
        const uint32_t fd = u8(&c);
        const uint32_t next = u16(&c);
        if (!c.ok)
            return badFdSelect("runs past the end of the table");
        if (fd >= fdCount)
            return badFdSelect("range %u gives font dictionary %u, past the %u of the FDArray", r, fd,
                               fdCount);
        // These two tests come before the memset: next at most n keeps it inside the table, and
        // next above first keeps its length from wrapping.
        if (next > n)
            return badFdSelect("range past the glyph count (range %u ends at glyph %u of %u)", r, next, n);
        if (next <= first)
            return badFdSelect("range %u is empty or out of order (glyphs %u to %u)", r, first, next);
        std::memset(h->fdSelect + first, int(fd), next - first);
        first = next;
    }
    // Ranges that stop early would leave the remaining glyphs on dictionary 0 unnoticed, since the
    // table starts zeroed.
    return first == n ? cffSuccess
                      : badFdSelect("ranges end at glyph %u, short of the glyph count %u", first, n);
}

// Adds a code to a glyph's chain. The first goes into the glyph's own entry, later ones into nodes
// from extraCodes linked behind it. A code already in the chain is success without a new node;
// false means that the pool is used up.
bool addCode(CffReader *h, uint32_t gid, uint32_t code, uint32_t capacity)
{
    CffSupCode *link = &h->codes[gid];
    if (link->code < 0) {
        link->code = long(code);
        return true;
    }
    for (;; link = link->next) {
        if (link->code == long(code))
            return true;
        if (!link->next)
            break;
    }
    if (h->extraCodeCount >= capacity)
        return false;
    // Nodes are handed out in order and not given back one by one; freeFont releases the pool as a
    // whole.
    CffSupCode *fresh = &h->extraCodes[h->extraCodeCount++];
    fresh->code = long(code);
    fresh->next = nullptr;
    link->next = fresh;
    return true;
}

// First glyph with that string id, or -1, found by walking the charset, which must have been read
// before.
int32_t glyphOfSid(const CffReader *h, uint32_t sid)
{
    for (uint32_t g = 0; g < h->charStrings.count; ++g)
        if (h->charset[g] == sid)
            return int32_t(g);
    return -1;
}

int readEncoding(CffReader *h, uint32_t offset, uint32_t n)
{
    // Each code 0-255 is given at most once by the format and once by a
    // supplement.
    constexpr uint32_t capacity = 512;
    h->extraCodes = static_cast<CffSupCode *>(allocate(h, capacity * sizeof(CffSupCode)));
    if (!h->extraCodes)
        return cffErrNoMemory;
    if (offset <= 1) {
        // A predefined encoding maps codes to string ids, and the charset turns these into glyphs.
        // A code whose string no glyph carries is left out, as is one that leads to glyph 0.
        for (uint32_t code = 0; code < 256; ++code) {
            const uint32_t sid = offset == 0 ? cffStdEncodingSid(code) : cffExpertEncodingSid(code);
            const int32_t g = sid ? glyphOfSid(h, sid) : -1;
            if (g > 0 && !addCode(h, uint32_t(g), code, capacity))
                return cffErrBadEncoding;
        }
        return cffSuccess;
    }
    Cursor c{h->data, h->length, offset, offset < h->length};
    const uint32_t format = u8(&c);
    if ((format & 0x7f) == 0) {
        const uint32_t count = u8(&c);
        // Entry i belongs to glyph i + 1, as glyph 0 has none. Entries beyond the glyph count are
        // still read, so that a supplement behind them is found.
        for (uint32_t i = 0; i < count && c.ok; ++i) {
            const uint32_t code = u8(&c);
            // Code 0 fills the place of a glyph without a code, as
            // fontTools reads it.
            if (code != 0 && i + 1 < n && !addCode(h, i + 1, code, capacity))
                return cffErrBadEncoding;
        }
    } else if ((format & 0x7f) == 1) {
        const uint32_t ranges = u8(&c);
        uint32_t g = 1;
        for (uint32_t r = 0; r < ranges && c.ok; ++r) {
            const uint32_t first = u8(&c), left = u8(&c);
            // Codes are single bytes: first 250 with left 6 would reach 256, and the encoding is
            // refused.
            if (first + left > 255)
                return cffErrBadEncoding;
            // g also counts over glyphs the font does not have, which keeps later ranges in step.
            // A first range with left 4 takes glyphs 1 to 5, and the next starts at glyph 6.
            for (uint32_t k = 0; k <= left && c.ok; ++k, ++g)
                if (g < n && !addCode(h, g, first + k, capacity))
                    return cffErrBadEncoding;
        }
    } else {
        return cffErrBadEncoding;
    }
    // The top bit of the format byte announces pairs of code and string id, through which a glyph
    // can get further codes.
    if (c.ok && (format & 0x80)) {
        const uint32_t sups = u8(&c);
        for (uint32_t i = 0; i < sups && c.ok; ++i) {
            const uint32_t code = u8(&c), sid = u16(&c);
            const int32_t g = c.ok ? glyphOfSid(h, sid) : -1;
            if (g > 0 && !addCode(h, uint32_t(g), code, capacity))
                return cffErrBadEncoding;
        }
    }
    return c.ok ? cffSuccess : cffErrBadEncoding;
}

// Opens the source and sets data and length to its bytes. The stream's read returns the size of
// the next block with a pointer to it, and 0 when there is no more.
int readSource(CffReader *h)
{
    h->stream = h->stm.open(&h->stm, CFF_SRC_STREAM_ID, 0);
    if (!h->stream || h->stm.seek(&h->stm, h->stream, 0) != 0)
        return cffErrSrcStream;
    char *block = nullptr;
    size_t got = h->stm.read(&h->stm, h->stream, &block);
    if (got == 0 || !block)
        return cffErrSrcStream;
    // One block is used where it lies; several are gathered into one buffer.
    const uint8_t *first = reinterpret_cast<const uint8_t *>(block);
    size_t total = got;
    char *more = nullptr;
    size_t next = h->stm.read(&h->stm, h->stream, &more);
    if (next == 0) {
        // Positions in the font are 32-bit numbers, so a larger source is refused.
        if (total > 0xffffffffu)
            return cffErrSrcStream;
        // Nothing is copied: data points at the block the stream handed out, which is why the
        // stream stays open until freeFont.
        h->data = first;
        h->length = uint32_t(total);
        return cffSuccess;
    }
    // Twice what is needed now, so a source in many small blocks is not moved again for each of
    // them.
    size_t capacity = (total + next) * 2;
    uint8_t *buffer = static_cast<uint8_t *>(allocate(h, capacity));
    if (!buffer)
        return cffErrNoMemory;
    std::memcpy(buffer, first, total);
    while (next > 0 && more) {
        if (total + next > 0xffffffffu) {
            release(h, buffer);
            return cffErrSrcStream;
        }
        if (total + next > capacity) {
            capacity = (total + next) * 2;
            uint8_t *grown = static_cast<uint8_t *>(h->mem.manage(&h->mem, buffer, capacity));
            if (!grown) {
                // The old buffer still exists after a failed resize. It has not reached ownData
                // yet, so freeFont would not find it.
                release(h, buffer);
                return cffErrNoMemory;
            }
            buffer = grown;
        }
        std::memcpy(buffer + total, more, next);
        total += next;
        next = h->stm.read(&h->stm, h->stream, &more);
    }
    // The reader takes ownership only now. The failures above have released the buffer themselves,
    // and with ownData set earlier it would be released twice.
    h->ownData = buffer;
    h->data = buffer;
    h->length = uint32_t(total);
    return cffSuccess;
}

// Releases a font, whether complete or half read, as release passes over null pointers. The
// FontName of a name-keyed font is the exception: it hangs on fds[0], so the caller has to release
// it before fds goes.
void freeFont(CffReader *h)
{
    release(h, h->ownData);
    release(h, h->stringPool);
    release(h, h->stringStarts);
    release(h, h->fds);
    release(h, h->locals);
    release(h, h->charset);
    release(h, h->fdSelect);
    release(h, h->codes);
    release(h, h->extraCodes);
    release(h, h->readMarks);
    release(h, h->top.cid.CIDFontName.ptr);
    // close may be missing. Once the stream is closed, data must not be used any more, as it may
    // point into the stream's block.
    if (h->stream && h->stm.close)
        h->stm.close(&h->stm, h->stream);
    // The callbacks are carried over the wipe, so the reader is as good as new for the next font.
    // The zeros also make a second call harmless.
    const CffMemCallbacks mem = h->mem;
    const CffStmCallbacks stm = h->stm;
    std::memset(h, 0, sizeof *h);
    h->mem = mem;
    h->stm = stm;
}

// Builds the tables in the order in which they need each other: strings before the dictionaries
// that name them, the glyph count before the tables per glyph, the charset before the encoding. It
// returns at the first fault and leaves the cleaning up to cffReaderBeginFont.
int beginFont(CffReader *h, long origin)
{
    int status = readSource(h);
    if (status)
        return status;
    // Tested before the shift below, so at least one byte remains and the subtraction cannot wrap.
    if (origin < 0 || uint64_t(origin) >= h->length)
        return cffErrBadHeader;
    // The font's offsets count from its own first byte.
    h->data += origin;
    h->length -= uint32_t(origin);
    Cursor c{h->data, h->length, 0, true};
    const uint32_t major = u8(&c);
    u8(&c);
    const uint32_t hdrSize = u8(&c);
    u8(&c);
    if (!c.ok)
        return cffErrBadHeader;
    // Version 2 gets a status of its own; any other version counts as a bad header.
    if (major != 1)
        return major == 2 ? cffErrCharstringType : cffErrBadHeader;
    if (hdrSize < 4 || hdrSize > h->length)
        return cffErrBadHeader;
    // The four INDEXes lie back to back behind the header, and each one's end is the start of the
    // next, so they can only be read in this order.
    if (!readIndex(h->data, h->length, hdrSize, &h->names) || !readIndex(h->data, h->length, h->names.end, &h->topDicts)
        || !readIndex(h->data, h->length, h->topDicts.end, &h->strings)
        || !readIndex(h->data, h->length, h->strings.end, &h->gsubrs))
        return cffErrBadIndex;
    if (h->names.count == 0 || h->topDicts.count == 0)
        return cffErrNoGlyphs;
    h->gsubrBias = subrBias(h->gsubrs.count);

    // The strings, each zero-terminated, so that names can be handed out.
    const uint32_t sc = h->strings.count;
    // One byte even when there are no strings: a size of 0 means free to the manage callback.
    uint32_t poolSize = 1;
    if (sc) {
        const uint8_t *p;
        uint32_t len;
        element(h->strings, 0, &p, &len);
        // All string bytes plus one zero per string: strings of 3 and 5 bytes need 10.
        poolSize = uint32_t(h->strings.end - uint32_t(p - h->data)) + sc;
    }
    h->stringPool = static_cast<char *>(allocate(h, poolSize));
    h->stringStarts = static_cast<uint32_t *>(allocate(h, (sc + 1) * sizeof(uint32_t)));
    if (!h->stringPool || !h->stringStarts)
        return cffErrNoMemory;
    for (uint32_t i = 0, at = 0; i < sc; ++i) {
        const uint8_t *p;
        uint32_t len;
        element(h->strings, i, &p, &len);
        h->stringStarts[i] = at;
        std::memcpy(h->stringPool + at, p, len);
        // The zero is there already, because allocate cleared the pool; at only steps over it.
        at += len + 1;
    }

    CffTopDict &d = h->top;
    // Defaults for operators the dictionary may leave out, set before the walk so that given
    // values win. An impl of -1 marks a string that was not given.
    d.UnderlinePosition = -100;
    d.UnderlineThickness = 50;
    d.UniqueID = -1;
    d.cid.CIDCount = 8720;
    d.cid.UIDBase = -1;
    d.sup.nGlyphs = -1;
    d.FSType = -1;
    for (CffString *s : {&d.version, &d.cid.CIDFontName, &d.Notice, &d.Copyright, &d.FullName, &d.FamilyName, &d.Weight, &d.PostScript,
                         &d.BaseFontName, &d.cid.Registry, &d.cid.Ordering})
        s->impl = -1;
    TopValues t;
    const uint8_t *tp;
    uint32_t tlen;
    element(h->topDicts, 0, &tp, &tlen);
    if (!walkDict(tp, tlen, [&](const DictOp &op) { return topDictOp(op, &t, h); }))
        return cffErrBadDict;
    if (t.charstringType != 2)
        return cffErrCharstringType;
    // The embedding bits travel in the PostScript string.
    if (const char *fs = d.PostScript.ptr ? std::strstr(d.PostScript.ptr, "/FSType") : nullptr) {
        // In a text such as /FSType 8 def, strtol starts behind the seven characters of the key,
        // skips the space and yields 8. Without digits end does not move, and FSType stays -1.
        char *end = nullptr;
        const long v = std::strtol(fs + 7, &end, 10);
        if (end != fs + 7 && v >= 0 && v <= 0xFFFF)
            d.FSType = v;
    }
    if (t.charStrings < 0)
        return cffErrNoGlyphs;
    if (!readIndex(h->data, h->length, uint32_t(t.charStrings), &h->charStrings))
        return cffErrBadIndex;
    const uint32_t n = h->charStrings.count;
    if (n == 0)
        return cffErrNoGlyphs;
    d.sup.nGlyphs = long(n);
    const bool cid = (d.sup.flags & CFF_SUP_CID) != 0;

    h->charset = static_cast<uint16_t *>(allocate(h, n * sizeof(uint16_t)));
    h->codes = static_cast<CffSupCode *>(allocate(h, n * sizeof(CffSupCode)));
    h->readMarks = static_cast<uint8_t *>(allocate(h, n));
    if (!h->charset || !h->codes || !h->readMarks)
        return cffErrNoMemory;
    // -1 is what addCode takes for an empty entry; the zero left by allocate would read as code 0.
    for (uint32_t g = 0; g < n; ++g)
        h->codes[g].code = -1;
    if ((status = readCharset(h, uint32_t(t.charset), n, cid)))
        return status;

    if (cid) {
        Index fdIndex;
        // A CID font needs both: the array holds the dictionaries and the select says which of
        // them a glyph uses.
        if (t.fdArray < 0 || t.fdSelect < 0)
            return cffErrBadDict;
        const uint8_t *np;
        uint32_t nlen;
        element(h->names, 0, &np, &nlen);
        // Copied out of the Name INDEX to get a terminating zero. The copy is a block of its own,
        // unlike the other strings of the top dictionary, and is released separately.
        if (!(d.cid.CIDFontName.ptr = static_cast<char *>(allocate(h, nlen + 1))))
            return cffErrNoMemory;
        std::memcpy(d.cid.CIDFontName.ptr, np, nlen);
        if (!readIndex(h->data, h->length, uint32_t(t.fdArray), &fdIndex))
            return cffErrBadIndex;
        // fdSelect keeps one byte per glyph, so a dictionary past number 255 could not be chosen.
        if (fdIndex.count == 0 || fdIndex.count > 256)
            return cffErrBadDict;
        h->fds = static_cast<CffFontDict *>(allocate(h, fdIndex.count * sizeof(CffFontDict)));
        h->locals = static_cast<FdLocal *>(allocate(h, fdIndex.count * sizeof(FdLocal)));
        h->fdSelect = static_cast<uint8_t *>(allocate(h, n));
        if (!h->fds || !h->locals || !h->fdSelect)
            return cffErrNoMemory;
        for (uint32_t i = 0; i < fdIndex.count; ++i) {
            // Fresh for each dictionary, so one that leaves out its matrix or Private does not
            // inherit the previous one's.
            TopValues f;
            const uint8_t *p;
            uint32_t len;
            element(fdIndex, i, &p, &len);
            if (!walkDict(p, len, [&](const DictOp &op) { return fontDictOp(op, &f, h); }))
                return cffErrBadDict;
            CffFontDict &fd = h->fds[i];
            fd.FontName = f.fontName;
            fd.PaintType = f.paintType;
            setMatrix(&fd.FontMatrix, t, &f);
            if ((status = readPrivate(h, f, &fd.Private, &h->locals[i])))
                return status;
        }
        d.FDArray.cnt = long(fdIndex.count);
        // Read after the FDArray, whose count is the limit for the numbers in it.
        if ((status = readFdSelect(h, uint32_t(t.fdSelect), n, fdIndex.count)))
            return status;
    } else {
        h->fds = static_cast<CffFontDict *>(allocate(h, sizeof(CffFontDict)));
        h->locals = static_cast<FdLocal *>(allocate(h, sizeof(FdLocal)));
        // The font's name is its entry in the Name INDEX, kept as a string.
        const uint8_t *np;
        uint32_t nlen;
        element(h->names, 0, &np, &nlen);
        char *name = static_cast<char *>(allocate(h, nlen + 1));
        if (!h->fds || !h->locals || !name) {
            // name is not stored in the font yet, so a later cleanup could not find it.
            release(h, name);
            return cffErrNoMemory;
        }
        std::memcpy(name, np, nlen);
        // Kept beside the strings: freed with the pool's neighbours below.
        h->fds[0].FontName.ptr = name;
        h->fds[0].FontName.impl = -1;
        h->fds[0].PaintType = t.paintType;
        setMatrix(&h->fds[0].FontMatrix, t, nullptr);
        d.FDArray.cnt = 1;
        if ((status = readPrivate(h, t, &h->fds[0].Private, &h->locals[0])))
            return status;
        // Has to follow readCharset, as the encoding looks up glyphs by their string ids.
        if ((status = readEncoding(h, uint32_t(t.encoding), n)))
            return status;
    }
    d.FDArray.array = h->fds;
    // -1 means no glyph. The real entries are filled in by seacGlyph when an accented glyph first
    // asks for them.
    for (int i = 0; i < 256; ++i)
        h->stdGlyphs[i] = -1;
    return cffSuccess;
}

// ---- charstrings

struct Stem {
    float e0, e1;
    bool vert;
};

// State of one charstring, shared by the subroutines it calls, so that operands, position and
// stems carry over between them. A seac component gets a Run of its own.
struct Run {
    CffReader *h;
    CffGlyphCallbacks *cb;
    const FdLocal *local;
    const CffPrivateDict *priv;
    float stack[kMaxStack];
    int sp;
    float x, y;
    float dx, dy;       // where a seac accent is drawn
    bool component;     // drawing a seac component: outline only
    bool widthOnly;
    bool widthDone;
    bool hintsSent;     // some stems were reported
    bool maskSeen;
    bool ended;
    int nStems;
    Stem stems[kMaxStems];
    // The last edge reached in each direction, from which the next stem operator counts on.
    float hEdge, vEdge;
    float transient[kTransientSize];
    // Steps taken so far. drawComponent passes the number in and takes it back, so an accented
    // glyph has one budget for all its parts.
    long ops;
    uint32_t seed;
};

// A charstring holds its width only as one operand too many at the bottom of the stack of its
// first stem, move or endchar operator. With nominalWidthX 500 and a surplus operand of 56 the
// width is 556; without one it is defaultWidthX. It is settled once, and later calls return at
// once.
void sendWidth(Run *r, bool hasWidth)
{
    if (r->widthDone)
        return;
    // Set for a component too, so that its width operand is recognised and passed over, though not
    // reported.
    r->widthDone = true;
    if (r->component)
        return;
    const float w = hasWidth ? r->priv->nominalWidthX + r->stack[0] : r->priv->defaultWidthX;
    if (r->cb->width)
        r->cb->width(r->cb, w);
    // For a caller who wants the width alone the work is done; ended makes the interpreter stop
    // after this operator.
    if (r->widthOnly)
        r->ended = true;
}

// The stems whose bits the mask sets (all stems for a null mask).
void sendStems(Run *r, const uint8_t *mask, int flags)
{
    if (r->component || !r->cb->stem)
        return;
    bool first = true;
    for (int i = 0; i < r->nStems; ++i) {
        // One bit per stem in the order of declaration, highest bit first: the stem with index 9
        // is bit 0x40 of byte 1.
        if (mask && !(mask[i >> 3] & (0x80 >> (i & 7))))
            continue;
        int f = (flags & ~CFF_STEM_NEW_HINTS) | (r->stems[i].vert ? CFF_STEM_VERT : 0);
        // Only the first stem sent carries the flag, so a receiver can tell where a new set of
        // hints begins.
        if (first)
            f |= flags & CFF_STEM_NEW_HINTS;
        first = false;
        r->cb->stem(r->cb, f, r->stems[i].e0, r->stems[i].e1);
    }
}

// Before the first drawing operator: every declared stem, when no hint mask
// chose among them.
bool beforeDrawing(Run *r)
{
    // A path without a move first still reports its width first.
    if (!r->widthDone)
        sendWidth(r, false);
    // Happens once per glyph. A hint mask has already sent its own choice, and components start
    // with hintsSent true.
    if (!r->hintsSent && !r->maskSeen && r->nStems > 0) {
        sendStems(r, nullptr, 0);
        r->hintsSent = true;
    }
    // False when only the width was wanted; the path operators then draw nothing.
    return !r->ended;
}

void moveTo(Run *r, float x, float y)
{
    beforeDrawing(r);
    // The position is kept without dx and dy. Adding the accent's shift only in the call keeps it
    // from piling up with each relative step.
    r->x = x;
    r->y = y;
    if (r->cb->move)
        r->cb->move(r->cb, x + r->dx, y + r->dy);
}

void lineTo(Run *r, float x, float y)
{
    // The position moves on even without a callback, since the next operator is relative to it.
    r->x = x;
    r->y = y;
    if (r->cb->line)
        r->cb->line(r->cb, x + r->dx, y + r->dy);
}

void curveTo(Run *r, float x1, float y1, float x2, float y2, float x3, float y3)
{
    r->x = x3;
    r->y = y3;
    if (r->cb->curve)
        r->cb->curve(r->cb, x1 + r->dx, y1 + r->dy, x2 + r->dx, y2 + r->dy, x3 + r->dx, y3 + r->dy);
}

// A flex of two curves through absolute points p[0..11].
void flexTo(Run *r, float depth, const float *p)
{
    r->x = p[10];
    r->y = p[11];
    // Without a flex callback its two curves are sent on their own: the outline is the same and
    // only the depth is lost.
    if (r->cb->flex) {
        const float dx = r->dx, dy = r->dy;
        r->cb->flex(r->cb, depth, p[0] + dx, p[1] + dy, p[2] + dx, p[3] + dy, p[4] + dx, p[5] + dy, p[6] + dx,
                    p[7] + dy, p[8] + dx, p[9] + dy, p[10] + dx, p[11] + dy);
    } else if (r->cb->curve) {
        r->cb->curve(r->cb, p[0] + r->dx, p[1] + r->dy, p[2] + r->dx, p[3] + r->dy, p[4] + r->dx, p[5] + r->dy);
        r->cb->curve(r->cb, p[6] + r->dx, p[7] + r->dy, p[8] + r->dx, p[9] + r->dy, p[10] + r->dx, p[11] + r->dy);
    }
}

// Operands come in pairs of gap and width, so an odd count means that the glyph's width lies at
// the bottom; once that is settled, an odd count is a fault. Each gap counts from the end of the
// stem before: 20 30 100 40 declare stems from 20 to 50 and from 150 to 190.
int addStems(Run *r, bool vert)
{
    const bool odd = r->sp % 2 != 0;
    if (!r->widthDone)
        sendWidth(r, odd);
    else if (odd)
        return cffErrBadCharstring;
    float edge = vert ? r->vEdge : r->hEdge;
    for (int i = odd ? 1 : 0; i + 1 < r->sp; i += 2) {
        if (r->nStems >= kMaxStems)
            return cffErrBadCharstring;
        const float e0 = edge + r->stack[i], e1 = e0 + r->stack[i + 1];
        r->stems[r->nStems++] = Stem{e0, e1, vert};
        edge = e1;
    }
    (vert ? r->vEdge : r->hEdge) = edge;
    r->sp = 0;
    return cffSuccess;
}

// Finds the glyph for a Standard Encoding code of an accented glyph. CID fonts are refused,
// because their charset holds CIDs, in which a string id cannot be looked up.
int seacGlyph(Run *r, int code, int32_t *gid)
{
    CffReader *h = r->h;
    if (code < 0 || code > 255 || h->top.sup.flags & CFF_SUP_CID)
        return cffErrBadSeac;
    // Filled once per font on first use, as each glyphOfSid walks the charset. A font without such
    // glyphs does not pay for it.
    if (!h->stdGlyphsReady) {
        for (int c = 0; c < 256; ++c) {
            const uint32_t sid = cffStdEncodingSid(uint32_t(c));
            h->stdGlyphs[c] = sid ? glyphOfSid(h, sid) : -1;
        }
        h->stdGlyphsReady = 1;
    }
    *gid = h->stdGlyphs[code];
    return *gid < 0 ? cffErrBadSeac : cffSuccess;
}

int runCharstring(Run *r, const uint8_t *p, uint32_t length, int depth);

// Draws one part of an accented glyph through the same callbacks. The new Run has an empty stack
// and its own ended flag, so the part's endchar does not end the whole glyph. The call depth
// starts at 0 again, which stays bounded because endChar refuses a component made of components.
int drawComponent(Run *r, int32_t gid, float dx, float dy)
{
    Run sub{};
    sub.h = r->h;
    sub.cb = r->cb;
    sub.local = r->local;
    sub.priv = r->priv;
    sub.component = true;
    sub.hintsSent = true;
    sub.dx = dx;
    sub.dy = dy;
    sub.ops = r->ops;
    const uint8_t *p;
    uint32_t len;
    element(r->h->charStrings, uint32_t(gid), &p, &len);
    const int status = runCharstring(&sub, p, len, 0);
    r->ops = sub.ops;
    return status;
}

// Ends the glyph. Four operands describe an accented glyph: x shift, y shift, base code, accent
// code. One operand below them, or one alone, is the width.
int endChar(Run *r)
{
    if (r->sp != 0 && r->sp != 1 && r->sp != 4 && r->sp != 5)
        return cffErrBadCharstring;
    const bool hasWidth = r->sp == 1 || r->sp == 5;
    if (!r->widthDone)
        sendWidth(r, hasWidth);
    else if (hasWidth)
        return cffErrBadCharstring;
    // Reading for the width alone stops here, before stems or components are sent.
    if (r->ended)
        return cffSuccess;
    // Lets a glyph without a path still report its stems.
    beforeDrawing(r);
    if (r->sp >= 4) {
        const float *a = r->stack + (r->sp - 4);
        if (r->component)
            return cffErrBadSeac; // an accent of an accent
        // Standard Encoding codes, checked before they become integers.
        for (int k = 2; k < 4; ++k)
            if (!(a[k] >= 0 && a[k] <= 255) || a[k] != std::floor(a[k]))
                return cffErrBadSeac;
        const int bchar = int(a[2]), achar = int(a[3]);
        // With a seac callback the receiver gets the two codes and no outline. Without one, the
        // base and then the accent, moved by a[0] and a[1], are drawn into the same outline, as
        // cffReadGlyphToRwb needs it.
        if (r->cb->seac) {
            r->cb->seac(r->cb, a[0], a[1], bchar, achar);
        } else {
            int32_t base, accent;
            int status = seacGlyph(r, bchar, &base);
            if (!status)
                status = seacGlyph(r, achar, &accent);
            if (!status)
                status = drawComponent(r, base, 0, 0);
            if (!status)
                status = drawComponent(r, accent, a[0], a[1]);
            if (status)
                return status;
        }
    }
    r->sp = 0;
    r->ended = true;
    return cffSuccess;
}

// A move may carry the width below its own operands.
int takeWidth(Run *r, int expected)
{
    // One operand more than expected is the width: the first rmoveto of a glyph has it with 3
    // operands and lacks it with 2. Too few operands are left for the caller to report.
    if (!r->widthDone)
        sendWidth(r, r->sp > expected);
    return r->sp > expected + 1 ? cffErrBadCharstring : cffSuccess;
}

// The interpreter's loop runs up to a tenth slower when code placed before
// it moves its start off a cache line, so the start is fixed to one.
[[gnu::aligned(64)]] int runCharstring(Run *r, const uint8_t *p, uint32_t length, int depth)
{
    const uint8_t *end = p + length;
    float *s = r->stack;
    while (p < end) {
        // Operands count here as well as operators, across subroutines, so the work spent on one
        // glyph is bounded.
        if (++r->ops > kMaxGlyphOps)
            return cffErrBadCharstring;
        const uint8_t b = *p++;
        if (b >= 32 || b == 28) {
            float v;
            if (b <= 246) {
                if (b == 28) {
                    if (end - p < 2)
                        return cffErrBadCharstring;
                    // Byte 28 starts a signed 16-bit number: FF 9C is -100.
                    v = float(int16_t(uint16_t(p[0] << 8 | p[1])));
                    p += 2;
                } else {
                    v = float(int(b) - 139);
                }
            } else if (b <= 254) {
                if (p >= end)
                    return cffErrBadCharstring;
                v = float(b <= 250 ? (int(b) - 247) * 256 + *p + 108 : -(int(b) - 251) * 256 - *p - 108);
                ++p;
            } else {
                if (end - p < 4)
                    return cffErrBadCharstring;
                // Byte 255, reserved in a DICT, starts a 16.16 fixed number here: 00 01 80 00 is
                // 98304 / 65536 = 1.5.
                const int32_t fixed = int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
                v = float(fixed / 65536.0);
                p += 4;
            }
            if (r->sp >= kMaxStack)
                return cffErrStackOverflow;
            s[r->sp++] = v;
            continue;
        }
        int status = cffSuccess;
        const int n = r->sp;
        switch (b) {
        case 1:  // hstem
        case 18: // hstemhm
            status = addStems(r, false);
            break;
        case 3:  // vstem
        case 23: // vstemhm
            status = addStems(r, true);
            break;
        case 19: // hintmask
        case 20: { // cntrmask
            // Operands in front of a mask are vertical stems declared without an operator of their
            // own. They must be added first, because the length of the mask depends on the number
            // of stems.
            if (n > 0 && (status = addStems(r, true)))
                return status;
            if (!r->widthDone)
                sendWidth(r, false);
            // One bit per stem, rounded up to whole bytes: 9 stems take 2. With a wrong length,
            // bytes of the mask would run as operators.
            const int bytes = (r->nStems + 7) / 8;
            if (end - p < bytes)
                return cffErrBadCharstring;
            if (!r->ended) {
                if (b == 19) {
                    // The first mask starts the hints; each later one replaces them and is flagged
                    // as new.
                    sendStems(r, p, r->hintsSent ? CFF_STEM_NEW_HINTS : 0);
                    r->hintsSent = true;
                    r->maskSeen = true;
                } else {
                    // A counter mask leaves hintsSent alone: its stems are sent in addition, and
                    // the ordinary set is still due.
                    sendStems(r, p, CFF_STEM_CNTR);
                }
            }
            p += bytes;
            r->sp = 0;
            break;
        }
        case 21: // rmoveto
            if ((status = takeWidth(r, 2)) || r->ended)
                break;
            if (r->sp < 2)
                return cffErrStackUnderflow;
            // The operands are taken from the top of the stack, so a width lying below them need
            // not be removed.
            moveTo(r, r->x + s[r->sp - 2], r->y + s[r->sp - 1]);
            r->sp = 0;
            break;
        case 22: // hmoveto
        case 4:  // vmoveto
            if ((status = takeWidth(r, 1)) || r->ended)
                break;
            if (r->sp < 1)
                return cffErrStackUnderflow;
            if (b == 22)
                moveTo(r, r->x + s[r->sp - 1], r->y);
            else
                moveTo(r, r->x, r->y + s[r->sp - 1]);
            r->sp = 0;
            break;
        case 5: // rlineto
            if (n < 2 || n % 2)
                return n < 2 ? cffErrStackUnderflow : cffErrBadCharstring;
            if (!beforeDrawing(r))
                break;
            for (int i = 0; i < n; i += 2)
                lineTo(r, r->x + s[i], r->y + s[i + 1]);
            r->sp = 0;
            break;
        case 6: // hlineto
        case 7: // vlineto
            if (n < 1)
                return cffErrStackUnderflow;
            if (!beforeDrawing(r))
                break;
            for (int i = 0; i < n; ++i) {
                // Directions alternate, hlineto starting horizontally and vlineto vertically.
                // hlineto with 10 20 30 goes 10 right, 20 up and 30 right.
                if ((i % 2 == 0) == (b == 6))
                    lineTo(r, r->x + s[i], r->y);
                else
                    lineTo(r, r->x, r->y + s[i]);
            }
            r->sp = 0;
            break;
        case 8: // rrcurveto
            if (n < 6 || n % 6)
                return n < 6 ? cffErrStackUnderflow : cffErrBadCharstring;
            if (!beforeDrawing(r))
                break;
            for (int i = 0; i < n; i += 6) {
                // Each point is relative to the one before, not to the start of the curve. From
                // 0,0 the operands 10 0 10 10 0 10 give 10,0 then 20,10 then 20,20.
                const float x1 = r->x + s[i], y1 = r->y + s[i + 1], x2 = x1 + s[i + 2], y2 = y1 + s[i + 3];
                curveTo(r, x1, y1, x2, y2, x2 + s[i + 4], y2 + s[i + 5]);
            }
            r->sp = 0;
            break;
        case 24: // rcurveline
            // Curves of six operands, then a line of two: 14 operands are two curves and a line.
            if (n < 8 || (n - 2) % 6)
                return n < 8 ? cffErrStackUnderflow : cffErrBadCharstring;
            if (!beforeDrawing(r))
                break;
            for (int i = 0; i < n - 2; i += 6) {
                const float x1 = r->x + s[i], y1 = r->y + s[i + 1], x2 = x1 + s[i + 2], y2 = y1 + s[i + 3];
                curveTo(r, x1, y1, x2, y2, x2 + s[i + 4], y2 + s[i + 5]);
            }
            lineTo(r, r->x + s[n - 2], r->y + s[n - 1]);
            r->sp = 0;
            break;
        case 25: { // rlinecurve
            // Lines of two operands, then a curve of six: 10 operands are two lines and a curve.
            if (n < 8 || (n - 6) % 2)
                return n < 8 ? cffErrStackUnderflow : cffErrBadCharstring;
            if (!beforeDrawing(r))
                break;
            int i = 0;
            for (; i < n - 6; i += 2)
                lineTo(r, r->x + s[i], r->y + s[i + 1]);
            const float x1 = r->x + s[i], y1 = r->y + s[i + 1], x2 = x1 + s[i + 2], y2 = y1 + s[i + 3];
            curveTo(r, x1, y1, x2, y2, x2 + s[i + 4], y2 + s[i + 5]);
            r->sp = 0;
            break;
        }
        case 26: // vvcurveto
        case 27: { // hhcurveto
            if (n < 4 || (n % 4 != 0 && n % 4 != 1))
                return n < 4 ? cffErrStackUnderflow : cffErrBadCharstring;
            if (!beforeDrawing(r))
                break;
            int i = 0;
            float first = 0;
            // A surplus operand at the bottom gives the first control point its sideways part. It
            // is set to 0 after the first curve, so the others start straight.
            if (n % 4 == 1)
                first = s[i++];
            for (; i < n; i += 4) {
                float x1, y1;
                if (b == 26) {
                    x1 = r->x + first;
                    y1 = r->y + s[i];
                } else {
                    x1 = r->x + s[i];
                    y1 = r->y + first;
                }
                const float x2 = x1 + s[i + 1], y2 = y1 + s[i + 2];
                // vvcurveto ends vertically, so its end point keeps x2; hhcurveto ends
                // horizontally and keeps y2.
                if (b == 26)
                    curveTo(r, x1, y1, x2, y2, x2, y2 + s[i + 3]);
                else
                    curveTo(r, x1, y1, x2, y2, x2 + s[i + 3], y2);
                first = 0;
            }
            r->sp = 0;
            break;
        }
        case 30: // vhcurveto
        case 31: { // hvcurveto
            if (n < 4 || (n % 4 != 0 && n % 4 != 1))
                return n < 4 ? cffErrStackUnderflow : cffErrBadCharstring;
            if (!beforeDrawing(r))
                break;
            // Curves start horizontally and vertically in turn and end in the other direction, so
            // four operands are enough for each.
            bool horizontal = b == 31;
            for (int i = 0; i + 4 <= n; i += 4) {
                // An operand left over after the groups of four gives the last end point its
                // missing coordinate. With n 9 the second curve has i 4, and 4 + 4 == 9 - 1 holds;
                // with n 8 this is never true and extra stays 0.
                const bool last = i + 4 == n - 1;
                const float extra = last ? s[n - 1] : 0;
                if (horizontal) {
                    const float x1 = r->x + s[i], y1 = r->y, x2 = x1 + s[i + 1], y2 = y1 + s[i + 2];
                    curveTo(r, x1, y1, x2, y2, x2 + extra, y2 + s[i + 3]);
                } else {
                    const float x1 = r->x, y1 = r->y + s[i], x2 = x1 + s[i + 1], y2 = y1 + s[i + 2];
                    curveTo(r, x1, y1, x2, y2, x2 + s[i + 3], y2 + extra);
                }
                horizontal = !horizontal;
            }
            r->sp = 0;
            break;
        }
        case 10: // callsubr
        case 29: { // callgsubr
            if (n < 1)
                return cffErrStackUnderflow;
            // Local and global calls differ only in the INDEX and its bias.
            const Index &subrs = b == 10 ? r->local->subrs : r->h->gsubrs;
            const uint32_t bias = b == 10 ? r->local->bias : r->h->gsubrBias;
            // Only the number is popped; what lies below it stays on the stack as operands for the
            // subroutine.
            const float v = s[--r->sp] + float(bias);
            // The range is tested before the cast, and the number must be whole, since arithmetic
            // can leave a fraction. An empty INDEX refuses every number.
            if (!(v >= 0 && v < float(subrs.count)) || v != std::floor(v))
                return cffErrBadSubr;
            // This is also what stops a subroutine that calls itself.
            if (depth + 1 > kMaxCallDepth)
                return cffErrSubrDepth;
            const uint8_t *sp;
            uint32_t slen;
            element(subrs, uint32_t(v), &sp, &slen);
            if ((status = runCharstring(r, sp, slen, depth + 1)))
                return status;
            // endchar inside a subroutine ends the glyph, so nothing behind the call may run.
            if (r->ended)
                return cffSuccess;
            break;
        }
        case 11: // return
            // Only a subroutine has a caller to return to.
            if (depth == 0)
                return cffErrBadCharstring;
            return cffSuccess;
        case 14: // endchar
            return endChar(r);
        case 12: {
            if (p >= end)
                return cffErrBadCharstring;
            const uint8_t e = *p++;
            auto need = [&](int k) { return r->sp >= k; };
            switch (e) {
            case 0: // dotsection
                // Passed on as a general operator. It draws nothing, and it is kept back while a
                // component is drawn.
                if (r->cb->genop && !r->component && !r->ended)
                    r->cb->genop(r->cb, n, s, 0x0c00);
                r->sp = 0;
                break;
            case 35: { // flex
                // Six relative points and the flex depth. The steps are summed one after another,
                // because flexTo takes absolute points.
                if (n != 13)
                    return n < 13 ? cffErrStackUnderflow : cffErrBadCharstring;
                if (!beforeDrawing(r))
                    break;
                float pts[12];
                float x = r->x, y = r->y;
                for (int i = 0; i < 12; i += 2) {
                    x += s[i];
                    y += s[i + 1];
                    pts[i] = x;
                    pts[i + 1] = y;
                }
                flexTo(r, s[12], pts);
                r->sp = 0;
                break;
            }
            case 34: { // hflex
                // A flex that starts and ends at height y0 needs seven operands: the single y step
                // s[2] moves the points in the middle, and the last ones go back to y0.
                if (n != 7)
                    return n < 7 ? cffErrStackUnderflow : cffErrBadCharstring;
                if (!beforeDrawing(r))
                    break;
                const float x0 = r->x, y0 = r->y;
                float pts[12];
                pts[0] = x0 + s[0];
                pts[1] = y0;
                pts[2] = pts[0] + s[1];
                pts[3] = y0 + s[2];
                pts[4] = pts[2] + s[3];
                pts[5] = pts[3];
                pts[6] = pts[4] + s[4];
                pts[7] = pts[3];
                pts[8] = pts[6] + s[5];
                pts[9] = y0;
                pts[10] = pts[8] + s[6];
                pts[11] = y0;
                // This operator brings no depth, so a fixed 50 is passed; hflex1 and flex1 do the
                // same.
                flexTo(r, 50, pts);
                r->sp = 0;
                break;
            }
            case 36: { // hflex1
                // Like hflex, but the outer control points have y steps of their own. The end is
                // set to y0 outright, so it returns there whatever these steps add up to.
                if (n != 9)
                    return n < 9 ? cffErrStackUnderflow : cffErrBadCharstring;
                if (!beforeDrawing(r))
                    break;
                const float x0 = r->x, y0 = r->y;
                float pts[12];
                pts[0] = x0 + s[0];
                pts[1] = y0 + s[1];
                pts[2] = pts[0] + s[2];
                pts[3] = pts[1] + s[3];
                pts[4] = pts[2] + s[4];
                pts[5] = pts[3];
                pts[6] = pts[4] + s[5];
                pts[7] = pts[3];
                pts[8] = pts[6] + s[6];
                pts[9] = pts[7] + s[7];
                pts[10] = pts[8] + s[8];
                pts[11] = y0;
                flexTo(r, 50, pts);
                r->sp = 0;
                break;
            }
            case 37: { // flex1
                if (n != 11)
                    return n < 11 ? cffErrStackUnderflow : cffErrBadCharstring;
                if (!beforeDrawing(r))
                    break;
                const float x0 = r->x, y0 = r->y;
                float pts[12];
                float x = x0, y = y0;
                for (int i = 0; i < 10; i += 2) {
                    x += s[i];
                    y += s[i + 1];
                    pts[i] = x;
                    pts[i + 1] = y;
                }
                // The last operand continues along the longer of the two distances covered, and
                // the other coordinate returns to the start. After 100 across and 5 up it is a
                // step in x and the end lies at y0. A tie counts as vertical.
                const float ddx = std::fabs(x - x0), ddy = std::fabs(y - y0);
                if (ddx > ddy) {
                    pts[10] = x + s[10];
                    pts[11] = y0;
                } else {
                    pts[10] = x0;
                    pts[11] = y + s[10];
                }
                flexTo(r, 50, pts);
                r->sp = 0;
                break;
            }
            // Arithmetic and storage: on the stack only.
            case 3: // and
            case 4: // or
            case 10: // add
            case 11: // sub
            case 12: // div
            case 24: // mul
            case 15: { // eq
                if (!need(2))
                    return cffErrStackUnderflow;
                // a is the lower of the two operands: 10 4 gives 6 with sub and 2.5 with div. The
                // result takes the place of both.
                const float a = s[r->sp - 2], c = s[r->sp - 1];
                float v;
                if (e == 3)
                    v = (a != 0 && c != 0) ? 1.f : 0.f;
                else if (e == 4)
                    v = (a != 0 || c != 0) ? 1.f : 0.f;
                else if (e == 10)
                    v = a + c;
                else if (e == 11)
                    v = a - c;
                else if (e == 12) {
                    if (c == 0)
                        return cffErrBadCharstring;
                    v = a / c;
                } else if (e == 24)
                    v = a * c;
                else
                    v = a == c ? 1.f : 0.f;
                // Far beyond any coordinate: the sums that follow stay finite.
                if (!(std::fabs(v) <= kMaxArithmetic))
                    return cffErrBadCharstring;
                s[r->sp - 2] = v;
                --r->sp;
                break;
            }
            case 5:  // not
            case 9:  // abs
            case 14: // neg
            case 26: { // sqrt
                if (!need(1))
                    return cffErrStackUnderflow;
                // A reference into the stack: the result overwrites the operand and sp does not
                // change.
                float &v = s[r->sp - 1];
                if (e == 5)
                    v = v == 0 ? 1.f : 0.f;
                else if (e == 9)
                    v = std::fabs(v);
                else if (e == 14)
                    v = -v;
                else {
                    if (v < 0)
                        return cffErrBadCharstring;
                    v = std::sqrt(v);
                }
                break;
            }
            case 18: // drop
                if (!need(1))
                    return cffErrStackUnderflow;
                --r->sp;
                break;
            case 27: // dup
                if (!need(1))
                    return cffErrStackUnderflow;
                if (r->sp >= kMaxStack)
                    return cffErrStackOverflow;
                s[r->sp] = s[r->sp - 1];
                ++r->sp;
                break;
            case 28: // exch
                if (!need(2))
                    return cffErrStackUnderflow;
                std::swap(s[r->sp - 1], s[r->sp - 2]);
                break;
            case 29: { // index
                if (!need(1))
                    return cffErrStackUnderflow;
                const float v = s[r->sp - 1];
                // Index 0 means the element just below the index, and a negative index counts as
                // 0. With 10 20 30 on the stack, index 1 fetches 20, which then replaces the
                // index.
                int i = v < 0 ? 0 : int(v);
                if (!(v < float(kMaxStack)) || i > r->sp - 2)
                    return cffErrStackUnderflow;
                s[r->sp - 1] = s[r->sp - 2 - i];
                break;
            }
            case 30: { // roll
                if (!need(2))
                    return cffErrStackUnderflow;
                const float fn = s[r->sp - 2], fj = s[r->sp - 1];
                r->sp -= 2;
                // Tested after the two operands are popped: the group to be rolled may not be
                // larger than what is left.
                if (!(fn >= 0 && fn <= float(r->sp)) || !(std::fabs(fj) < 1e6f))
                    return cffErrStackUnderflow;
                const int cnt = int(fn);
                if (cnt > 0) {
                    // Moves the top cnt elements up by j places in a circle: a b c becomes c a b
                    // with j 1 and b c a with j -1. The remainder of a negative number is not
                    // positive in C++, hence the cnt added below.
                    int j = int(fj) % cnt;
                    if (j < 0)
                        j += cnt;
                    float tmp[kMaxStack];
                    float *base = s + r->sp - cnt;
                    for (int i = 0; i < cnt; ++i)
                        tmp[(i + j) % cnt] = base[i];
                    std::memcpy(base, tmp, sizeof(float) * size_t(cnt));
                }
                break;
            }
            case 20: { // put
                if (!need(2))
                    return cffErrStackUnderflow;
                const float i = s[r->sp - 1];
                if (!(i >= 0 && i < float(kTransientSize)))
                    return cffErrBadCharstring;
                // The index lies on top, the value below it. The storage starts at zero with each
                // Run, so a get without an earlier put gives 0.
                r->transient[int(i)] = s[r->sp - 2];
                r->sp -= 2;
                break;
            }
            case 21: { // get
                if (!need(1))
                    return cffErrStackUnderflow;
                const float i = s[r->sp - 1];
                if (!(i >= 0 && i < float(kTransientSize)))
                    return cffErrBadCharstring;
                s[r->sp - 1] = r->transient[int(i)];
                break;
            }
            case 22: { // ifelse
                if (!need(4))
                    return cffErrStackUnderflow;
                const float *a = s + r->sp - 4;
                // Takes the first operand when the third is not above the fourth, else the second:
                // 7 8 1 2 leaves 7.
                const float v = a[2] <= a[3] ? a[0] : a[1];
                r->sp -= 4;
                s[r->sp++] = v;
                break;
            }
            case 23: { // random: a value in (0, 1], the same for the same glyph
                if (r->sp >= kMaxStack)
                    return cffErrStackOverflow;
                // The upper 24 bits are used, and the 1 added before the division shuts out 0 and
                // lets 1 in. The repeatable seed matters to callers that read a glyph twice, first
                // counting and then storing.
                r->seed = r->seed * 1103515245u + 12345u;
                s[r->sp++] = float((r->seed >> 8) + 1) / float(1 << 24);
                break;
            }
            default:
                return cffErrBadCharstring;
            }
            break;
        }
        default: // 0, 2, 9, 13, 15, 16, 17: reserved
            return cffErrBadCharstring;
        }
        // Cases that leave by break arrive here: a fault comes first, then the end of the glyph,
        // so a run for the width alone stops before the next operator.
        if (status)
            return status;
        if (r->ended)
            return cffSuccess;
    }
    // A charstring ends with endchar; a subroutine may end without return.
    return depth > 0 ? cffSuccess : cffErrBadCharstring;
}

// Looks up the glyph, lets the begin callback choose and runs the charstring. Besides a status it
// can return kQuit, which the public functions turn into success.
int readGlyph(CffReader *h, uint32_t tag, CffGlyphCallbacks *cb)
{
    if (tag >= h->charStrings.count)
        return cffErrBadTag;
    CffGlyphInfo &info = h->info;
    info = CffGlyphInfo{};
    const bool cid = (h->top.sup.flags & CFF_SUP_CID) != 0;
    info.tag = uint16_t(tag);
    info.encoding.code = -1;
    info.gname.impl = -1;
    if (cid) {
        info.flags = CFF_GLYPH_CID;
        info.cid = h->charset[tag];
        info.iFD = h->fdSelect[tag];
    } else {
        // iFD stays 0, the only dictionary of a name-keyed font. The first code is copied into
        // info, and further ones hang on its next pointer.
        stringOf(h, h->charset[tag], &info.gname);
        info.encoding = h->codes[tag];
    }
    const uint8_t *p;
    uint32_t len;
    element(h->charStrings, tag, &p, &len);
    // Counted from the first byte of the font, not of the stream, which differ when the origin is
    // not 0.
    info.sup.begin = long(p - h->data);
    info.sup.end = info.sup.begin + long(len);
    cb->info = &info;
    // Marked before the callback is asked, so a glyph it skips counts as read too.
    h->readMarks[tag] = 1;
    int answer = cb->beg ? cb->beg(cb, &info) : CFF_GLYPH_CONTINUE;
    // A skipped glyph gets no end callback. Quit needs a value of its own, so that the iteration
    // can tell it from a finished glyph.
    if (answer == CFF_GLYPH_SKIP)
        return cffSuccess;
    if (answer == CFF_GLYPH_QUIT)
        return kQuit;
    if (answer != CFF_GLYPH_CONTINUE && answer != CFF_GLYPH_WIDTH)
        return cffErrCallback;
    Run r{};
    r.h = h;
    r.cb = cb;
    r.local = &h->locals[info.iFD];
    r.priv = &h->fds[info.iFD].Private;
    r.widthOnly = answer == CFF_GLYPH_WIDTH;
    uint32_t seedBits;
    // The bits of the float serve as an integer; memcpy is the way to take them without breaking
    // the aliasing rules of C++.
    std::memcpy(&seedBits, &r.priv->initialRandomSeed, sizeof seedBits);
    r.seed = uint32_t(tag) * 2654435761u ^ seedBits;
    const int status = runCharstring(&r, p, len, 0);
    if (status)
        return status;
    // Reached only after a complete run. On a fault the end callback is not called, so a receiver
    // must be able to drop a glyph that has begun.
    if (cb->end)
        cb->end(cb);
    return cffSuccess;
}

// Indexed by status, so a new status needs its text at the same position.
const char *const kErrors[cffErrCount] = {
    "success",
    "out of memory",
    "the source stream cannot be read",
    "unsupported interface version",
    "bad CFF header",
    "bad INDEX",
    "bad DICT",
    "bad charset",
    "bad encoding",
    "bad FDSelect",
    "bad Private DICT",
    "no glyphs",
    "unsupported charstring type",
    "bad charstring",
    "charstring stack overflow",
    "charstring stack underflow",
    "subroutines nested too deep",
    "subroutine number out of range",
    "bad seac component",
    "glyph tag out of range",
    "no font begun",
    "a glyph callback failed",
};

} // namespace

CffReader *cffReaderNew(CffMemCallbacks *mem, CffStmCallbacks *stm, long version)
{
    // The stream's close function is not asked for here, as freeFont does without it; the others
    // are required.
    if (!mem || !mem->manage || !stm || !stm->open || !stm->seek || !stm->read || version != CFF_READER_VERSION)
        return nullptr;
    auto *h = static_cast<CffReader *>(mem->manage(mem, nullptr, sizeof(CffReader)));
    if (!h)
        return nullptr;
    // The block comes straight from the callback, not through allocate. begun must be 0 and the
    // pointers null before the first font.
    std::memset(h, 0, sizeof *h);
    h->mem = *mem;
    h->stm = *stm;
    return h;
}

int cffReaderBeginFont(CffReader *h, long flags, long origin, CffTopDict **top)
{
    (void)flags;
    if (!h)
        return cffErrNoFont;
    // A reader holds one font at a time, so beginning another ends the current one.
    if (h->begun)
        cffReaderEndFont(h);
    const int status = beginFont(h, origin);
    if (status) {
        // Said in words for the message window, unless a finer cause is
        // there already.
        if (!*SfntCause())
            SfntSetCause("CFF : %s", cffReaderErrStr(status));
        // Only a name-keyed font owns its FontName. In a CID font the names are strings handed out
        // by stringOf, and releasing one would free memory that is not a block of its own.
        char *name = h->fds && !(h->top.sup.flags & CFF_SUP_CID) ? h->fds[0].FontName.ptr : nullptr;
        release(h, name);
        release(h, h->top.cid.CIDFontName.ptr);
        // freeFont releases this pointer as well, so it must be null by then.
        h->top.cid.CIDFontName.ptr = nullptr;
        freeFont(h);
        if (top)
            *top = nullptr;
        return status;
    }
    h->begun = 1;
    // Points into the reader, so it holds only until the font ends.
    if (top)
        *top = &h->top;
    return cffSuccess;
}

int cffReaderGetGlyphByTag(CffReader *h, unsigned short tag, CffGlyphCallbacks *cb)
{
    if (!h || !h->begun)
        return cffErrNoFont;
    if (!cb)
        return cffErrCallback;
    const int status = readGlyph(h, tag, cb);
    // With a single glyph there is nothing to stop, so a request to quit is no failure.
    return status == kQuit ? cffSuccess : status;
}

int cffReaderIterateGlyphs(CffReader *h, CffGlyphCallbacks *cb)
{
    if (!h || !h->begun)
        return cffErrNoFont;
    if (!cb)
        return cffErrCallback;
    // Glyphs come in ascending order. The first fault ends the loop with its status, a request to
    // quit ends it with success.
    for (uint32_t g = 0; g < h->charStrings.count; ++g) {
        const int status = readGlyph(h, g, cb);
        if (status == kQuit)
            return cffSuccess;
        if (status)
            return status;
    }
    return cffSuccess;
}

int cffReaderResetGlyphs(CffReader *h)
{
    if (!h || !h->begun)
        return cffErrNoFont;
    // Clears the marks alone; the font and its tables stay as they are.
    std::memset(h->readMarks, 0, h->charStrings.count);
    return cffSuccess;
}

int cffReaderGlyphIsRead(const CffReader *h, unsigned short tag)
{
    return h && h->begun && tag < h->charStrings.count && h->readMarks[tag] ? 1 : 0;
}

int cffReaderEndFont(CffReader *h)
{
    if (!h || !h->begun)
        return cffErrNoFont;
    // Must come before freeFont, which releases fds and with it the only pointer to the name.
    if (!(h->top.sup.flags & CFF_SUP_CID) && h->fds)
        release(h, h->fds[0].FontName.ptr);
    release(h, h->top.cid.CIDFontName.ptr);
    h->top.cid.CIDFontName.ptr = nullptr;
    freeFont(h);
    return cffSuccess;
}

int cffReaderFree(CffReader *h)
{
    if (!h)
        return cffSuccess;
    if (h->begun)
        cffReaderEndFont(h);
    // Copied to the stack first, because h itself holds the callback that frees h.
    CffMemCallbacks mem = h->mem;
    mem.manage(&mem, h, 0);
    return cffSuccess;
}

const char *cffReaderErrStr(int status)
{
    // A number outside the table gets a fixed text, so the result is never null.
    return status >= 0 && status < cffErrCount ? kErrors[status] : "unknown CFF reader status";
}
