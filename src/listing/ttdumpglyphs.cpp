// The glyph listings of 'glyf' with 'loca': every glyph read through one
// bounds-checked cursor over its own bytes, its points kept in stores sized
// from its own point and contour counts.
#include "ttdumpglyphs.h"

#include "sfntcmap.h"
#include "sfntcursor.h"
#include "sfntfile.h"
#include "sfnthead.h"
#include "sfntmetrics.h"
#include "sfntnum.h"
#include "sfntstatus.h"
#include "ttcmaplookup.h"
#include "ttdumpwrite.h"
#include "ttinstr.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

const char kDamaged[] = "   damaged glyph data";

// Nested composites deeper than this, or expanding to more entries or
// component visits than these, count as damaged: a loop of components, or
// components shared at every level, would otherwise never end.
constexpr int kMaxDepth = 16;
constexpr size_t kMaxEntries = size_t(1) << 20;
constexpr int kMaxComponentVisits = 1 << 16;
// The same for the listing of every glyph in all: overlapping 'loca' ranges
// could make each of thousands of glyphs a composite that expands up to
// the limits above. Real fonts stay far below (DejaVu Sans: 0.2 million).
constexpr int64_t kAllGlyphsBudget = int64_t(1) << 27;

enum : uint16_t {
    ARG_1_AND_2_ARE_WORDS = 0x1,
    ARGS_ARE_XY_VALUES = 0x2,
    WE_HAVE_A_SCALE = 0x8,
    MORE_COMPONENTS = 0x20,
    WE_HAVE_AN_X_AND_Y_SCALE = 0x40,
    WE_HAVE_A_TWO_BY_TWO = 0x80,
    WE_HAVE_INSTRUCTIONS = 0x100,
    USE_MY_METRICS = 0x200,
};

bool locaHolds(const TtGlyphTables *t, uint32_t g)
{
    const uint64_t size = t->indexToLocFormat == 1 ? 4 : 2;
    return t->loca && (uint64_t(g) + 2) * size <= t->locaLength;
}

uint32_t locaOffset(const TtGlyphTables *t, uint32_t g)
{
    const uint8_t *p = t->loca + size_t(g) * (t->indexToLocFormat == 1 ? 4 : 2);
    if (t->indexToLocFormat == 1)
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    return uint32_t(p[0] << 8 | p[1]) * 2;
}

// The glyph's bytes: false when its offsets lie past 'loca', fall, or run
// past 'glyf'. An empty glyph has length 0.
bool glyphRange(const TtGlyphTables *t, uint32_t g, uint32_t *offset, uint32_t *length)
{
    if (!locaHolds(t, g))
        return false;
    const uint32_t from = locaOffset(t, g), to = locaOffset(t, g + 1);
    if (to == from) {
        *offset = from;
        *length = 0;
        return true;
    }
    if (to < from || to > t->glyfLength || !t->glyf)
        return false;
    *offset = from;
    *length = to - from;
    return true;
}

struct PointStore {
    std::vector<int16_t> types;
    std::vector<float> x, y;
    std::vector<uint8_t> flags; // scratch, one per point
    std::vector<size_t> closings; // indices of the closing entries, rising
    size_t size() const { return types.size(); }
};

struct SimpleHeader {
    int16_t contours;
    uint32_t points;
    SfntCursor cursor; // after the end points
};

// Header and end points of a glyph; false when they do not read or an end
// point does not rise above the one before it.
bool readHeader(const uint8_t *glyph, uint32_t length, SimpleHeader *h)
{
    h->cursor = sfntCursor(glyph, length);
    h->contours = sfntS16(&h->cursor);
    sfntSkip(&h->cursor, 8);
    h->points = 0;
    if (h->cursor.failed)
        return false;
    int32_t previous = -1;
    for (int c = 0; c < h->contours; ++c) {
        const int32_t end = sfntU16(&h->cursor);
        if (h->cursor.failed || end <= previous)
            return false;
        previous = end;
    }
    h->points = uint32_t(previous + 1);
    return true;
}

// Appends a simple glyph's entries, contour by contour, each closed by a
// copy of its first point; false when the glyph is damaged (the store keeps
// only what it held before).
bool appendSimple(const uint8_t *glyph, uint32_t length, PointStore *s)
{
    SimpleHeader h;
    if (!readHeader(glyph, length, &h))
        return false;
    if (h.contours <= 0)
        return true;
    SfntCursor c = h.cursor;
    const uint16_t instructions = sfntU16(&c);
    sfntSkip(&c, instructions);
    const uint32_t n = h.points;
    if (c.failed || s->size() + n + uint32_t(h.contours) > kMaxEntries)
        return false;
    std::vector<uint8_t> &flags = s->flags;
    flags.resize(n);
    for (uint32_t i = 0; i < n;) {
        const uint8_t flag = sfntU8(&c);
        uint32_t copies = 1;
        if (flag & 0x08)
            copies += sfntU8(&c);
        if (c.failed || copies > n - i)
            return false;
        memset(&flags[i], flag, copies);
        i += copies;
    }
    // Deltas first into the new entries, then summed; the closing copies
    // are put in when the contours are laid out.
    std::vector<float> dx(n), dy(n);
    for (int axis = 0; axis < 2; ++axis) {
        const uint8_t shortBit = axis ? 0x04 : 0x02, sameBit = axis ? 0x20 : 0x10;
        std::vector<float> &d = axis ? dy : dx;
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t flag = flags[i];
            if (flag & shortBit) {
                const int v = sfntU8(&c);
                d[i] = float(flag & sameBit ? v : -v);
            } else {
                d[i] = flag & sameBit ? 0.0f : float(sfntS16(&c));
            }
        }
    }
    if (c.failed)
        return false;
    SfntCursor ends = sfntCursor(glyph, length, 10);
    const size_t base = s->size();
    // Sized from the glyph's own counts; a composite's further components
    // grow the store as vectors grow, not by their exact size each time.
    if (base == 0) {
        s->types.reserve(n + size_t(h.contours));
        s->x.reserve(n + size_t(h.contours));
        s->y.reserve(n + size_t(h.contours));
    }
    float x = 0, y = 0;
    uint32_t first = 0;
    for (int k = 0; k < h.contours; ++k) {
        const uint32_t end = sfntU16(&ends);
        const size_t start = s->size();
        for (uint32_t i = first; i <= end; ++i) {
            x += dx[i];
            y += dy[i];
            s->types.push_back(flags[i] & 1 ? TT_CORNER_POINT : TT_CURVE_POINT);
            s->x.push_back(x);
            s->y.push_back(y);
        }
        s->closings.push_back(s->size());
        s->types.push_back(s->types[start]);
        s->x.push_back(s->x[start]);
        s->y.push_back(s->y[start]);
        s->types[start] = TT_START_POINT;
        first = end + 1;
    }
    return true;
}

// Store index of point p of the entries [from, to), counted without their
// closing entries; -1 when there is no such point. Point p lies after the j
// closing entries of the range that come before it, j the first count whose
// next closing entry lies past from + p + j.
long pointEntry(const PointStore *s, size_t from, size_t to, uint32_t p)
{
    const auto lo = std::lower_bound(s->closings.begin(), s->closings.end(), from);
    const auto hi = std::lower_bound(lo, s->closings.end(), to);
    size_t a = 0, b = size_t(hi - lo);
    while (a < b) {
        const size_t j = (a + b) / 2;
        if (lo[long(j)] > from + p + j)
            b = j;
        else
            a = j + 1;
    }
    const size_t e = from + p + a;
    return e < to ? long(e) : -1;
}

struct Component {
    uint16_t flags;
    uint16_t glyph;
    int32_t arg1, arg2;
};

// One component record; false when it runs past the glyph. Point numbers
// are unsigned, offsets signed.
bool readComponent(SfntCursor *c, Component *out)
{
    out->flags = sfntU16(c);
    out->glyph = sfntU16(c);
    const bool points = !(out->flags & ARGS_ARE_XY_VALUES);
    if (out->flags & ARG_1_AND_2_ARE_WORDS) {
        const uint16_t a = sfntU16(c), b = sfntU16(c);
        out->arg1 = points ? a : int16_t(a);
        out->arg2 = points ? b : int16_t(b);
    } else {
        const uint8_t a = sfntU8(c), b = sfntU8(c);
        out->arg1 = points ? a : int8_t(a);
        out->arg2 = points ? b : int8_t(b);
    }
    return !c->failed;
}

size_t scaleBytes(uint16_t flags)
{
    return flags & WE_HAVE_A_SCALE ? 2 : flags & WE_HAVE_AN_X_AND_Y_SCALE ? 4 : flags & WE_HAVE_A_TWO_BY_TWO ? 8 : 0;
}

// Moves the component's entries [base, end) by its offset, or so that its
// point arg2 lies on point arg1 of the entries before it from glyphStart.
// Scales and matrices are not applied.
void place(PointStore *s, size_t glyphStart, size_t base, const Component &k, bool first)
{
    float dx = 0, dy = 0;
    if (k.flags & ARGS_ARE_XY_VALUES) {
        dx = float(k.arg1);
        dy = float(k.arg2);
    } else {
        if (first)
            return;
        const long a = pointEntry(s, glyphStart, base, uint32_t(k.arg1));
        const long b = pointEntry(s, base, s->size(), uint32_t(k.arg2));
        if (a < 0 || b < 0)
            return;
        dx = s->x[size_t(a)] - s->x[size_t(b)];
        dy = s->y[size_t(a)] - s->y[size_t(b)];
    }
    for (size_t i = base; i < s->size(); ++i) {
        s->x[i] += dx;
        s->y[i] += dy;
    }
}

struct Expansion {
    const TtGlyphTables *tables;
    PointStore *store;
    int visits;
    int64_t *budget; // component visits and entries left, or null
};

bool appendGlyph(Expansion *e, uint32_t g, int depth);

// The components of a composite glyph appended and placed in order.
bool appendComponents(Expansion *e, SfntCursor c, int depth)
{
    const size_t glyphStart = e->store->size();
    for (bool first = true;; first = false) {
        Component k;
        if (!readComponent(&c, &k) || !sfntSkip(&c, scaleBytes(k.flags)) || k.glyph >= e->tables->glyphCount)
            return false;
        if (++e->visits > kMaxComponentVisits || (e->budget && --*e->budget < 0))
            return false;
        const size_t base = e->store->size();
        if (!appendGlyph(e, k.glyph, depth + 1))
            return false;
        if (e->budget && (*e->budget -= int64_t(e->store->size() - base)) < 0)
            return false;
        place(e->store, glyphStart, base, k, first);
        if (!(k.flags & MORE_COMPONENTS))
            return true;
    }
}

bool appendGlyph(Expansion *e, uint32_t g, int depth)
{
    uint32_t offset = 0, length = 0;
    if (depth > kMaxDepth || !glyphRange(e->tables, g, &offset, &length))
        return false;
    if (length == 0)
        return true;
    const uint8_t *glyph = e->tables->glyf + offset;
    SfntCursor c = sfntCursor(glyph, length);
    const int16_t contours = sfntS16(&c);
    if (!sfntSkip(&c, 8))
        return false;
    if (contours >= 0)
        return appendSimple(glyph, length, e->store);
    return appendComponents(e, c, depth);
}

// The text of one glyph's listing, built whole and written at once: the
// listing of every glyph writes some 200000 coordinate lines, which the C
// library's formatting would take most of the time over.
struct Text {
    std::string s;
    void put(const char *format, ...) __attribute__((format(printf, 2, 3)));
    void line(const char *text)
    {
        s += text;
        s += '\n';
    }
    void nl() { s += '\n'; }
    void raw(const char *text) { s += text; }
    // text right-aligned in width columns.
    void field(const char *text, size_t length, size_t width)
    {
        if (length < width)
            s.append(width - length, ' ');
        s.append(text, length);
    }
    void number(long v, size_t width)
    {
        char digits[24];
        char *d = digits + sizeof digits;
        unsigned long u = v < 0 ? 0ul - (unsigned long)v : (unsigned long)v;
        do
            *--d = char('0' + u % 10);
        while (u /= 10);
        if (v < 0)
            *--d = '-';
        field(d, size_t(digits + sizeof digits - d), width);
    }
    // "%8.2f" of a coordinate: whole numbers (all that glyph data gives)
    // without the C library.
    void fixed2(float v, size_t width)
    {
        const long whole = long(v);
        if (float(whole) == v && v > -1e9f && v < 1e9f && !(v == 0 && std::signbit(v))) {
            char digits[24];
            char *d = digits + sizeof digits;
            *--d = '0';
            *--d = '0';
            *--d = '.';
            unsigned long u = whole < 0 ? 0ul - (unsigned long)whole : (unsigned long)whole;
            do
                *--d = char('0' + u % 10);
            while (u /= 10);
            if (whole < 0)
                *--d = '-';
            field(d, size_t(digits + sizeof digits - d), width);
            return;
        }
        char text[64];
        const int n = snprintf(text, sizeof text, "%*.2f", int(width), double(v));
        if (n > 0)
            s.append(text, size_t(n) < sizeof text ? size_t(n) : sizeof text - 1);
    }
    void writeTo(FILE *f)
    {
        fwrite(s.data(), 1, s.size(), f);
        s.clear();
    }
};

void Text::put(const char *format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n > 0)
        s.append(text, size_t(n) < sizeof text ? size_t(n) : sizeof text - 1);
}

// Mnemonics in fields of 14 columns, each push followed by the values it
// appended, the last first; five fields to a line after three blanks. The
// value count runs on over the whole program, so pushes past the capacity
// show without values.
void instructionBlock(Text &o, const uint8_t *code, uint32_t length)
{
    o.raw("   ");
    int column = 3;
    const auto advance = [&] {
        column += 14;
        if (column > 70) {
            o.raw("\n   ");
            column = 3;
        }
    };
    std::vector<int32_t> values(2048);
    int count = 0;
    const uint8_t *cursor = code, *end = code + length;
    while (cursor < end) {
        const int before = count;
        const char *mnemonic = ttInstructionDisassemble(&cursor, end, values.data(), &count, int(values.size()));
        o.field(mnemonic, strlen(mnemonic), 14);
        advance();
        for (int i = count; i-- > before;) {
            o.number(values[size_t(i)], 14);
            advance();
        }
    }
}

void instructionSection(Text &o, const uint8_t *code, uint32_t length)
{
    o.put("   InstructionLength [bytes]: %6d\n", int(length));
    o.nl();
    o.line("   Instructions:");
    o.line("   -------------");
    o.nl();
    instructionBlock(o, code, length);
}

void coordinates(Text &o, const PointStore &s)
{
    o.nl();
    o.line("   -------------------------------");
    o.line("   Absolute Character Coordinates:");
    o.line("   -------------------------------");
    o.nl();
    o.line("   Index:      Label:                X:           Y:");
    o.line("   -----------------------------------------------------");
    o.nl();
    int contour = 1;
    o.put("   %3d. Contour:\n", contour);
    o.line("   -------------");
    static const char *const labels[4] = {"START_POINT  ", "CORNER_POINT ", "CURVE_POINT  ", "TANGENT_POINT"};
    size_t skipped = 0;
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (i != 0 && s.types[i + 1] == TT_START_POINT) {
            ++skipped;
            ++contour;
            o.nl();
            o.put("   %3d. Contour:\n", contour);
            o.line("   -------------");
            continue;
        }
        const int16_t type = s.types[i];
        // "   %4d          %s    %8.2f    %8.2f"
        o.raw("   ");
        o.number(long(i - skipped), 4);
        o.raw("          ");
        o.raw(type >= 12 && type <= 15 ? labels[type - 12] : "             ");
        o.raw("    ");
        o.fixed2(s.x[i], 8);
        o.raw("    ");
        o.fixed2(s.y[i], 8);
        o.nl();
    }
}

uint16_t damaged(Text &o)
{
    o.line(kDamaged);
    return SFNT_INVALID;
}

uint16_t compositeBody(const TtGlyphTables *t, const uint8_t *glyph, uint32_t length, Text &o, int64_t *budget)
{
    o.line("   Composite character");
    o.line("   -------------------");
    o.nl();
    PointStore store;
    Expansion e{t, &store, 0, budget};
    SfntCursor c = sfntCursor(glyph, length, 10);
    Component k{};
    for (bool first = true;; first = false) {
        if (!readComponent(&c, &k) || k.glyph >= t->glyphCount)
            return damaged(o);
        o.put("   Flags[hex]:           %6x\n", k.flags);
        o.put("   Index:                %6d\n", k.glyph);
        o.put("   Argument 1:           %6d\n", int(k.arg1));
        o.put("   Argument 2:           %6d\n", int(k.arg2));
        o.nl();
        o.line(k.flags & ARGS_ARE_XY_VALUES ? "   Arguments are values !" : "   Arguments are points !");
        o.nl();
        if (k.flags & USE_MY_METRICS) {
            o.put("   Use metrics of index: %6d\n", k.glyph);
            o.nl();
        }
        if (!sfntSkip(&c, scaleBytes(k.flags)))
            return damaged(o);
        if (k.flags & WE_HAVE_A_SCALE)
            o.line("   Scale this part !");
        else if (k.flags & WE_HAVE_AN_X_AND_Y_SCALE)
            o.line("   Scale this part in x and y !");
        else if (k.flags & WE_HAVE_A_TWO_BY_TWO)
            o.line("   Use 2x2 matrix for this part !");
        if (scaleBytes(k.flags))
            o.nl();
        const size_t base = store.size();
        if ((budget && --*budget < 0) || !appendGlyph(&e, k.glyph, 1)
            || (budget && (*budget -= int64_t(store.size() - base)) < 0))
            return damaged(o);
        place(&store, 0, base, k, first);
        if (!(k.flags & MORE_COMPONENTS))
            break;
    }
    if (k.flags & WE_HAVE_INSTRUCTIONS) {
        const uint16_t n = sfntU16(&c);
        if (c.failed || !sfntFits(&c, n))
            return damaged(o);
        o.nl();
        instructionSection(o, glyph + c.pos, n);
    }
    coordinates(o, store);
    return 0;
}

uint16_t simpleBody(const uint8_t *glyph, uint32_t length, Text &o)
{
    SfntCursor c = sfntCursor(glyph, length);
    const int16_t contours = sfntS16(&c);
    sfntSkip(&c, 8);
    int32_t previous = -1;
    for (int k = 0; k < contours; ++k) {
        const int32_t end = sfntU16(&c);
        if (c.failed || end <= previous)
            return damaged(o);
        o.put("   EndPtsOfContours[%6d]:  %6d\n", k, int(end));
        previous = end;
    }
    o.nl();
    const uint16_t n = sfntU16(&c);
    if (c.failed || !sfntFits(&c, n))
        return damaged(o);
    instructionSection(o, glyph + c.pos, n);
    o.raw("\n\n");
    PointStore store;
    if (!appendSimple(glyph, length, &store))
        return damaged(o);
    coordinates(o, store);
    return 0;
}

uint16_t glyphBody(const TtGlyphTables *tables, uint16_t glyph, Text &o, int64_t *budget = nullptr)
{
    uint32_t offset = 0, length = 0;
    if (!glyphRange(tables, glyph, &offset, &length) || length < 10)
        return damaged(o);
    const uint8_t *bytes = tables->glyf + offset;
    const int16_t contours = int16_t(bytes[0] << 8 | bytes[1]);
    return contours < 0 ? compositeBody(tables, bytes, length, o, budget) : simpleBody(bytes, length, o);
}

// One glyph's listing, banner to the closing line feeds.
void glyphListing(const TtGlyphTables *t, uint16_t glyph, Text &o, int64_t *budget = nullptr)
{
    uint32_t offset = 0, length = 0;
    if (glyphRange(t, glyph, &offset, &length) && length == 0) {
        o.line("   ****************************************");
        o.put("   ******* glyph [%6d] is empty ********\n", glyph);
        o.line("   ****************************************");
        o.raw("\n\n");
        return;
    }
    o.nl();
    o.line("   ****************************************");
    o.put("   ************ glyph [%6d] ************\n", glyph);
    o.line("   ****************************************");
    o.nl();
    glyphBody(t, glyph, o, budget);
    o.raw("\n\n\n");
}

// Per glyph the code SfntCmapLookup gives it: through the first format 12
// subtable (the first group in order that reaches the glyph decides), else
// the first format 4 subtable. Built once for the whole listing.
SfntStatus glyphCodes(const CmapRawTable *cmap, uint32_t glyphs, std::vector<uint32_t> *codes)
{
    codes->assign(glyphs, 0);
    const CmapRawSubtable *twelve = nullptr, *four = nullptr;
    for (uint16_t i = 0; cmap->subtables && i < cmap->numTables; ++i) {
        const CmapRawSubtable *s = &cmap->subtables[i];
        if (s->format == 12 && !twelve)
            twelve = s;
        if (s->format == 4 && !four)
            four = s;
    }
    if (!twelve) {
        std::unique_ptr<uint16_t[]> codes16(new (std::nothrow) uint16_t[65536]);
        if (!codes16)
            return SFNT_NO_MEMORY;
        const SfntStatus st = SfntCmapFormat4GlyphCodes(four, codes16.get());
        for (uint32_t g = 0; g < glyphs; ++g)
            (*codes)[g] = codes16[g];
        return st;
    }
    const auto *w = reinterpret_cast<const uint32_t *>(twelve->data);
    uint64_t groups = twelve->data ? twelve->dataLength / 12 : 0;
    if (groups > twelve->numGroups)
        groups = twelve->numGroups;
    if (glyphs == 0)
        return 0;
    // Each glyph painted once: next[g] is the first unpainted glyph from g.
    std::vector<uint32_t> next(glyphs + 1);
    for (uint32_t g = 0; g <= glyphs; ++g)
        next[g] = g;
    const auto free = [&](uint32_t g) {
        while (next[g] != g) {
            next[g] = next[next[g]];
            g = next[g];
        }
        return g;
    };
    for (uint64_t i = 0; i < groups; ++i) {
        const uint32_t startCode = w[3 * i], endCode = w[3 * i + 1], startGlyph = w[3 * i + 2];
        if (endCode < startCode || startGlyph >= glyphs)
            continue;
        const uint64_t last = std::min<uint64_t>(uint64_t(startGlyph) + (endCode - startCode), glyphs - 1);
        for (uint32_t g = free(startGlyph); g <= last; g = free(g)) {
            (*codes)[g] = startCode + (g - startGlyph);
            next[g] = g + 1;
        }
    }
    return 0;
}

template <typename T> struct Owned {
    T *p = nullptr;
    void (*release)(T **);
    explicit Owned(void (*r)(T **)) : release(r) {}
    Owned(const Owned &) = delete;
    Owned &operator=(const Owned &) = delete;
    ~Owned() { release(&p); }
};

} // namespace

int32_t ttGlyphEntryCount(const uint8_t *glyph, uint32_t length)
{
    SimpleHeader h;
    if (!readHeader(glyph, length, &h))
        return -1;
    return h.contours <= 0 ? 0 : int32_t(h.points) + h.contours;
}

int32_t ttGlyphLabelledPoints(const uint8_t *glyph, uint32_t length, uint8_t *flags, int16_t *types, float *x,
                              float *y, int32_t capacity)
{
    PointStore s;
    if (!appendSimple(glyph, length, &s))
        return -1;
    if (s.size() == 0)
        return 0;
    if (s.size() > size_t(capacity < 0 ? 0 : capacity))
        return -1;
    memcpy(flags, s.flags.data(), s.flags.size());
    memcpy(types, s.types.data(), s.size() * sizeof(int16_t));
    memcpy(x, s.x.data(), s.size() * sizeof(float));
    memcpy(y, s.y.data(), s.size() * sizeof(float));
    return int32_t(s.size() - 1);
}

uint16_t ttdumpGlyphBody(const TtGlyphTables *tables, uint16_t glyph, FILE *f)
{
    Text o;
    const uint16_t status = glyphBody(tables, glyph, o);
    o.writeTo(f);
    return status;
}

namespace {

// 'head', 'loca', 'glyf' and, when there, the 'maxp' glyph count: 0 or the
// missing table's status (3, 4, 8) or the 'head' codec's.
uint16_t glyphTables(SfntFont *font, TtGlyphTables *t)
{
    SfntTableEntry *head = nullptr, *loca = nullptr, *glyf = nullptr, *maxp = nullptr;
    if (!font || !SfntFindTable(font, SfntStringToTag("head"), &head))
        return 3;
    Owned<HeadRecord> h(SfntFreeHead);
    if (const SfntStatus st = SfntExtIntHead(head->data, head->length, &h.p))
        return st;
    if (!SfntFindTable(font, SfntStringToTag("loca"), &loca))
        return 4;
    if (!SfntFindTable(font, SfntStringToTag("glyf"), &glyf))
        return 8;
    *t = TtGlyphTables{loca->data, loca->data ? loca->length : 0, h.p->indexToLocFormat,
                       glyf->data, glyf->data ? glyf->length : 0, 0};
    const uint32_t entries = t->locaLength / (t->indexToLocFormat == 1 ? 4 : 2);
    t->glyphCount = entries ? entries - 1 : 0;
    if (SfntFindTable(font, SfntStringToTag("maxp"), &maxp) && maxp->data && maxp->length >= 6) {
        const uint32_t n = uint32_t(maxp->data[4] << 8 | maxp->data[5]);
        if (n < t->glyphCount)
            t->glyphCount = n;
    }
    return 0;
}

} // namespace

uint16_t ttdumpGlyph(SfntFont *font, const char *path, uint16_t glyph)
{
    FILE *f = fopen(path, "a+");
    if (!f)
        return 10;
    TtGlyphTables t{};
    uint16_t status = glyphTables(font, &t);
    if (status == 0 && !locaHolds(&t, glyph))
        status = 4;
    if (status) {
        fclose(f);
        return status;
    }
    Text o;
    glyphListing(&t, glyph, o);
    o.writeTo(f);
    return fclose(f) == 0 ? 0 : 40;
}

// The banner, then each glyph as ttdumpGlyph lists it, on one open file:
// the same text without opening the file and reading 'head' per glyph.
uint16_t ttdumpAllGlyphs(SfntFont *font, const char *path)
{
    FILE *f = fopen(path, "a+");
    if (!f)
        return 10;
    SfntTableEntry *entry = nullptr;
    if (!font || !SfntFindTable(font, SfntStringToTag("maxp"), &entry)) {
        fclose(f);
        return 5;
    }
    Owned<MaxpRecord> m(SfntFreeMaxp);
    if (const SfntStatus st = SfntExtIntMaxp(entry->data, &m.p, entry->length)) {
        fclose(f);
        return st;
    }
    const uint32_t glyphs = m.p->numGlyphs;
    Text o;
    o.line("   ****************************************");
    o.line("   ********* List of all Glyphs ***********");
    o.line("   ****************************************");
    o.nl();
    o.writeTo(f);
    if (fclose(f) != 0)
        return 40;
    // What ttdumpGlyph would find missing or short lists nothing.
    TtGlyphTables t{};
    if (glyphTables(font, &t) != 0 || !(f = fopen(path, "a+")))
        return 0;
    // A listing that can take no more text (a full disk, a size limit)
    // ends there.
    int64_t budget = kAllGlyphsBudget;
    for (uint32_t g = 0; g < glyphs && locaHolds(&t, g) && !ferror(f); ++g) {
        glyphListing(&t, uint16_t(g), o, &budget);
        o.writeTo(f);
    }
    fclose(f);
    return 0;
}

uint16_t ttdumpGlyphSummary(SfntFont *font, const char *path)
{
    if (!font)
        return 3;
    SfntTableEntry *entry = nullptr;
    Owned<CmapRawTable> cmap(SfntFreeCmapSubtables);
    std::vector<uint32_t> codes;
    bool format4 = false;
    if (SfntFindTable(font, SfntStringToTag("cmap"), &entry)) {
        if (const SfntStatus st = SfntExtIntCmapSubtables(entry->data, entry->length, &cmap.p))
            return st;
        for (uint16_t i = 0; cmap.p && cmap.p->subtables && i < cmap.p->numTables; ++i)
            format4 = format4 || cmap.p->subtables[i].format == 4;
    }
    if (!SfntFindTable(font, SfntStringToTag("head"), &entry))
        return 3;
    int16_t locaFormat = 0;
    {
        Owned<HeadRecord> h(SfntFreeHead);
        if (const SfntStatus st = SfntExtIntHead(entry->data, entry->length, &h.p))
            return st;
        locaFormat = h.p->indexToLocFormat;
    }
    if (!SfntFindTable(font, SfntStringToTag("hhea"), &entry))
        return 7;
    uint16_t longMetrics = 0;
    {
        Owned<HheaRecord> h(SfntFreeHhea);
        if (const SfntStatus st = SfntExtIntHhea(entry->data, entry->length, &h.p))
            return st;
        longMetrics = h.p->numberOfHMetrics;
    }
    if (!SfntFindTable(font, SfntStringToTag("maxp"), &entry))
        return 5;
    uint16_t glyphs = 0;
    {
        Owned<MaxpRecord> m(SfntFreeMaxp);
        if (const SfntStatus st = SfntExtIntMaxp(entry->data, &m.p, entry->length))
            return st;
        glyphs = m.p->numGlyphs;
    }
    if (!SfntFindTable(font, SfntStringToTag("hmtx"), &entry))
        return 6;
    Owned<HmtxEntry> metrics(SfntFreeHmtx);
    if (const SfntStatus st = SfntExtIntHmtx(entry->data, entry->length, glyphs, longMetrics, &metrics.p))
        return st;
    SfntTableEntry *loca = nullptr, *glyf = nullptr;
    if (!SfntFindTable(font, SfntStringToTag("loca"), &loca))
        return 4;
    if (!SfntFindTable(font, SfntStringToTag("glyf"), &glyf))
        return 8;
    if (format4)
        if (const SfntStatus st = glyphCodes(cmap.p, glyphs, &codes))
            return st;
    const TtGlyphTables t{loca->data, loca->data ? loca->length : 0, locaFormat,
                          glyf->data, glyf->data ? glyf->length : 0, glyphs};
    FILE *f = ttOpenListing(path);
    if (!f)
        return 10;
    ttLine(f, 0, "   ****************************************");
    ttLine(f, 0, "   ******** Short character listing *******");
    ttLine(f, 0, "   ****************************************");
    ttEnd(f);
    ttLine(f, 0, "   index Unicode   contours  #digs  totw   lsb   rsb   xmin   xmax   ymin   ymax");
    ttLine(f, 0, "   -----------------------------------------------------------------------------");
    ttEnd(f);
    PointStore store;
    for (uint32_t g = 0; g < glyphs && !ttListingFailed(f); ++g) {
        int16_t contours = 0, box[4] = {0, 0, 0, 0};
        int32_t entries = 0;
        bool ok = true;
        uint32_t offset = 0, length = 0;
        if (!glyphRange(&t, g, &offset, &length)) {
            ok = false;
        } else if (length != 0) {
            SfntCursor c = sfntCursor(t.glyf + offset, length);
            contours = sfntS16(&c);
            for (int16_t &v : box)
                v = sfntS16(&c);
            if (c.failed) {
                ok = false;
                contours = 0;
                memset(box, 0, sizeof box);
            } else if (contours > 0) {
                store.types.clear();
                store.x.clear();
                store.y.clear();
                ok = appendSimple(t.glyf + offset, length, &store);
                entries = ok ? int32_t(store.size()) : contours;
            }
        }
        const int digs = entries - contours;
        const HmtxEntry &m = metrics.p[g];
        const int16_t rsb = int16_t(m.advanceWidth - m.leftSideBearing - (box[2] - box[0]));
        const uint32_t code = format4 && g != 0 ? codes[g] : 0;
        // The box in the order xmin, xmax, ymin, ymax.
        ttLine(f, 0, "  %5d %8u  %8d  %5d  %5d %5d %5d %6d %6d %6d %6d", int(g), code, contours, digs,
               m.advanceWidth, m.leftSideBearing, rsb, box[0], box[2], box[1], box[3]);
        if (!ok)
            ttLine(f, 0, "%s", kDamaged);
    }
    return fclose(f) == 0 ? 0 : 40;
}
