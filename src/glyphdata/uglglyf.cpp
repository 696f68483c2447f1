// TrueType glyph data of the repository: the 'glyf' sources, drawing a
// stored glyph with its components resolved the way FreeType resolves them
// for an unscaled load, the description handed out per glyph (stored bytes,
// or an outline encoded as a simple glyph), the 'glyf' and 'loca' writer,
// and the component walks of statistics and references.
#include "uglglyfoutline.h"

#include "uglbytes.h"
#include "uglglyfboxes.h"

#include "ahheights.h"
#include "autohintqq.h"
#include "glyfbuild.h"
#include "glyfdraw.h"
#include "instrcodes.h"
#include "rwbhintglyph.h"
#include "rwbpath.h"
#include "rwbtransform.h"

#include "rwbcharacter.h"
#include "rwbcontours.h"
#include "rwbconvert.h"
#include "rwbheader.h"
#include "sfntcause.h"
#include "sfntimplied.h"
#include "zovalloc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The offsets of a 'loca' whose entries run backwards somewhere, each as it
// stands: the glyphs between them are refused one by one.
SfntStatus entriesAsTheyStand(LocaTable *loca, const uint8_t *bytes, uint32_t length, int16_t format)
{
    const uint32_t size = format ? 4 : 2;
    SfntFreeLoca(loca);
    *loca = LocaTable{0, nullptr, format};
    if (length % size || length / size < 2)
        return SFNT_INVALID;
    const uint32_t count = std::min<uint32_t>(length / size, 65536);
    auto *offsets = static_cast<uint32_t *>(std::malloc(size_t(count) * sizeof(uint32_t)));
    if (!offsets)
        return SFNT_NO_MEMORY;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t *p = bytes + size_t(i) * size;
        offsets[i] = format ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                            : 2u * (uint32_t(p[0]) << 8 | p[1]);
    }
    *loca = LocaTable{count, offsets, format};
    return 0;
}

// Whether the decoder kept every entry as it stands: it tolerates a last
// entry that falls (long offsets: taken as the one before it; short ones:
// taken for padding and dropped), where the caller's glyph count asks for
// that entry, and the glyph before it would be read empty without a word.
bool everyEntryKept(const LocaTable &loca, const uint8_t *bytes, uint32_t length, int16_t format)
{
    const uint32_t size = format ? 4 : 2;
    if (loca.count != std::min<uint32_t>(length / size, 65536) || loca.count < 1)
        return false;
    const uint8_t *p = bytes + size_t(loca.count - 1) * size;
    const uint32_t last = format ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                                 : 2u * (uint32_t(p[0]) << 8 | p[1]);
    return loca.offsets[loca.count - 1] == last;
}

// Entries of glyph n that break the order of 'loca' with the entry before
// its start or after its end. Such a glyph is damaged through its entry
// when its bytes do not decode as a glyph.
bool outOfOrder(const UGLGlyfSource *s, uint32_t n)
{
    const uint32_t *o = s->loca.offsets;
    return (n > 0 && o[n - 1] > o[n]) || (n + 2 < s->loca.count && o[n + 1] > o[n + 2]);
}

// The bytes of a glyph decode, or there are ten or fewer, which draw
// nothing. The cause the caller may have left stays.
bool glyphDecodes(const uint8_t *bytes, uint32_t length)
{
    if (length <= 10)
        return true;
    char kept[256];
    std::snprintf(kept, sizeof kept, "%s", SfntCause());
    GlyfGlyph glyph{};
    const SfntStatus rc = SfntExtIntGlyf(&glyph, bytes, length);
    SfntFreeGlyf(&glyph);
    SfntClearCause();
    if (kept[0])
        SfntSetCause("%s", kept);
    return rc != SFNT_INVALID;
}

// Where the data of a glyph end when its range runs on past them by more
// than the three bytes of padding that readers allow (over the glyphs after
// it, when its 'loca' entry is damaged): such a glyph is written with its
// data alone. 0 for any other glyph, and for bytes that do not decode,
// which are written as read.
uint32_t overrunDataEnd(const uint8_t *bytes, uint32_t length)
{
    const uint32_t end = ttGlyphOverrunEnd(bytes, length);
    if (end == 0)
        return 0;
    GlyfGlyph glyph{};
    const SfntStatus rc = SfntExtIntGlyf(&glyph, bytes, length);
    SfntFreeGlyf(&glyph);
    if (rc)
        SfntClearCause();
    return rc == 0 ? end : 0;
}

} // namespace

SfntStatus uglGlyfSourceNew(const uint8_t *glyf, uint32_t glyfLength, const uint8_t *loca, uint32_t locaLength,
                            int indexToLocFormat, int unitsPerEm, UGLGlyfSource **out, bool borrowGlyf)
{
    if (!out)
        return 1;
    *out = nullptr;
    if (!loca || !locaLength || (!glyf && glyfLength))
        return 1;
    auto *s = static_cast<UGLGlyfSource *>(zovmalloc(int(sizeof(UGLGlyfSource))));
    if (!s)
        return 1;
    // Offsets past the table or out of order are refused per glyph when it
    // is used, so that one damaged glyph does not lose the font. A single
    // entry holds no glyph.
    const bool single = locaLength == (indexToLocFormat ? 4u : 2u);
    SfntStatus rc = single ? SfntExtIntLoca(&s->loca, nullptr, 0, int16_t(indexToLocFormat))
                           : SfntExtIntLoca(&s->loca, loca, locaLength, int16_t(indexToLocFormat));
    const bool known = indexToLocFormat == 0 || indexToLocFormat == 1;
    if (known && !single && (rc == SFNT_INVALID || (rc == 0 && !everyEntryKept(s->loca, loca, locaLength,
                                                                                 int16_t(indexToLocFormat)))))
        rc = entriesAsTheyStand(&s->loca, loca, locaLength, int16_t(indexToLocFormat));
    if (rc) {
        SfntFreeLoca(&s->loca);
        std::free(s);
        return rc;
    }
    // A font's table as read stays put while the font is open: its glyphs
    // are read in place, without a copy of the whole table first.
    s->borrowed = borrowGlyf && glyf;
    s->glyf = s->borrowed ? const_cast<uint8_t *>(glyf) : uglCopyBytes(glyf, glyfLength);
    if (!s->glyf) {
        SfntFreeLoca(&s->loca);
        std::free(s);
        return SFNT_NO_MEMORY;
    }
    s->glyfLength = glyfLength;
    s->unitsPerEm = uint16_t(unitsPerEm > 0 && unitsPerEm <= 0xFFFF ? unitsPerEm : 2048);
    *out = s;
    return 0;
}

uint32_t uglGlyfSourceCount(const UGLGlyfSource *s)
{
    return s && s->loca.count ? s->loca.count - 1 : 0;
}

SfntStatus uglGlyfSourceGlyph(const UGLGlyfSource *s, uint32_t n, const uint8_t **bytes, uint32_t *length,
                              uint32_t *offset)
{
    if (bytes)
        *bytes = nullptr;
    if (length)
        *length = 0;
    if (offset)
        *offset = 0;
    if (n >= uglGlyfSourceCount(s))
        return 1;
    const uint32_t start = s->loca.offsets[n], end = s->loca.offsets[n + 1];
    if (end < start || end > s->glyfLength)
        return SFNT_INVALID;
    if (outOfOrder(s, n) && !glyphDecodes(s->glyf + start, end - start))
        return SFNT_INVALID;
    if (bytes)
        *bytes = s->glyf + start;
    if (length)
        *length = end - start;
    if (offset)
        *offset = start;
    return 0;
}

void uglGlyfSourceFree(UGLGlyfSource **s)
{
    if (!s || !*s)
        return;
    SfntFreeLoca(&(*s)->loca);
    if (!(*s)->borrowed)
        std::free((*s)->glyf);
    std::free(*s);
    *s = nullptr;
}

namespace {

constexpr int kMaxDepth = 32;
constexpr uint16_t kScaledComponentOffset = 0x0800;
constexpr int kMaxWrittenPoints = 0x7FFF;

// A list its decoder fills whole right after growing it (or drops on its
// failure): growing neither zeroes the entries nor leaves the inline path,
// where std::vector does both, once per glyph and list.
template <class T> class Grown
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    Grown() = default;
    Grown(const Grown &) = delete;
    Grown &operator=(const Grown &) = delete;
    Grown(Grown &&o) noexcept { take(o); }
    Grown &operator=(Grown &&o) noexcept
    {
        if (this != &o) {
            std::free(m_data);
            take(o);
        }
        return *this;
    }
    ~Grown() { std::free(m_data); }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    T *data() { return m_data; }
    const T *data() const { return m_data; }
    T &operator[](size_t i) { return m_data[i]; }
    const T &operator[](size_t i) const { return m_data[i]; }
    T *begin() { return m_data; }
    T *end() { return m_data + m_size; }
    const T *begin() const { return m_data; }
    const T *end() const { return m_data + m_size; }
    void clear() { m_size = 0; }
    // False, the list unchanged, when there is no memory for n entries.
    bool resize(size_t n)
    {
        if (n > m_capacity && !reserve(n))
            return false;
        m_size = n;
        return true;
    }
    bool push_back(T v)
    {
        if (m_size == m_capacity && !reserve(m_size + 1))
            return false;
        m_data[m_size++] = v;
        return true;
    }

private:
    void take(Grown &o)
    {
        m_data = std::exchange(o.m_data, nullptr);
        m_size = std::exchange(o.m_size, 0);
        m_capacity = std::exchange(o.m_capacity, 0);
    }
    [[gnu::noinline]] bool reserve(size_t n)
    {
        const size_t capacity = std::max({n, 2 * m_capacity, size_t(64)});
        if (capacity > SIZE_MAX / sizeof(T))
            return false;
        auto *grown = static_cast<T *>(std::realloc(m_data, capacity * sizeof(T)));
        if (!grown)
            return false;
        m_data = grown;
        m_capacity = capacity;
        return true;
    }

    T *m_data = nullptr;
    size_t m_size = 0, m_capacity = 0;
};

struct Points {
    Grown<int32_t> x, y;
    Grown<uint8_t> on; // the stored flags; bit 0 is on-curve
    Grown<int32_t> ends;
};

// FreeType's 16.16 product, rounded half away from zero.
int32_t mulFix(int64_t a, int64_t b)
{
    const bool negative = (a < 0) != (b < 0);
    const int64_t c = (std::llabs(a) * std::llabs(b) + 0x8000) >> 16;
    return int32_t(negative ? -c : c);
}

// One top-level load. Components of a glyph of the target are the target's
// glyphs as they stand (an edited component is drawn edited); those of an
// inserted font are glyphs of that font. A component tree shared many times
// over expands exponentially, so the loads stop at a bound.
struct Load {
    UGLRepository *r;
    const UGLGlyfSource *top; // the drawn glyph's own source
    const UGLGlyfSource *source; // of the components; null: the repository's glyphs
    size_t capacity;
    uint32_t calls;
    uint32_t chain[kMaxDepth];
};

constexpr uint32_t kMaxLoads = 65535;

// The stored bytes of glyph g as the load reads them; rc as uglGlyfSourceGlyph
// or uglIndexGlyfData give it.
SfntStatus glyphBytes(Load &ld, uint32_t g, int depth, const uint8_t **bytes, uint32_t *length)
{
    uint32_t offset = 0;
    if (depth == 0)
        return uglGlyfSourceGlyph(ld.top, g, bytes, length, &offset);
    // A component whose 'loca' entry is damaged draws nothing, as FreeType
    // takes it; the composite keeps its other components.
    const auto entry = [&](const UGLGlyfSource *s, uint32_t n) {
        const SfntStatus rc = uglGlyfSourceGlyph(s, n, bytes, length, &offset);
        return rc == SFNT_INVALID ? SfntStatus(0) : rc;
    };
    if (ld.source)
        return entry(ld.source, g);
    if (g >= ld.r->glyphCount)
        return SFNT_INVALID;
    // An unedited component is its stored bytes; its instructions, which
    // uglIndexGlyfData may strip into a copy, draw nothing.
    const UGLGlyph &component = ld.r->glyphs[g];
    if (!component.outline && component.source && component.source->kind == UGL_TARGET_GLYF && component.index >= 0)
        return entry(static_cast<const UGLGlyfSource *>(component.source->handle), uint32_t(component.index));
    return uglIndexGlyfData(ld.r, int(g), 0, bytes, length, &offset);
}

// The decoded glyph of the load's bytes.
SfntStatus glyphOf(const uint8_t *bytes, uint32_t length, GlyfGlyph *glyph)
{
    // Ten bytes or fewer hold no outline, as FreeType reads them.
    if (length <= 10)
        return 0;
    return SfntExtIntGlyf(glyph, bytes, length);
}

SfntStatus loadGlyph(Load &ld, uint32_t g, int depth, Points &out);

// A simple glyph's points straight from its bytes (more than 10, a positive
// contour count), without the decoded record and its allocations: what
// SfntExtIntGlyf refuses, or loadSimple after it, is refused here with the
// same status, and what they accept gives the same points.
SfntStatus appendSimple(const uint8_t *bytes, uint32_t length, Points &out)
{
    const auto word = [bytes](uint32_t at) { return uint32_t(bytes[at] << 8 | bytes[at + 1]); };
    const uint32_t contours = word(0);
    uint32_t pos = 10;
    if (length - pos < 2 * contours + 2)
        return SFNT_INVALID;
    const size_t base = out.x.size();
    int32_t previous = -1;
    for (uint32_t c = 0; c < contours; ++c, pos += 2) {
        const int32_t end = int32_t(word(pos));
        // The record holds the ends as signed words; a negative one is no
        // point of the glyph.
        if (end <= previous || end > 0x7FFF)
            return SFNT_INVALID;
        if (!out.ends.push_back(int32_t(base) + end))
            return SFNT_NO_MEMORY;
        previous = end;
    }
    const uint32_t points = uint32_t(previous + 1);
    pos += 2 + word(pos);
    if (pos > length || length - pos < (points + 255) / 256)
        return SFNT_INVALID;
    if (!out.on.resize(base + points))
        return SFNT_NO_MEMORY;
    uint8_t *flags = out.on.data() + base;
    for (uint32_t i = 0; i < points;) {
        if (pos >= length)
            return SFNT_INVALID;
        const uint8_t flag = bytes[pos++];
        uint32_t repeat = 0;
        if (flag & 0x08) {
            if (pos >= length)
                return SFNT_INVALID;
            repeat = bytes[pos++];
        }
        flags[i++] = flag;
        for (; repeat > 0 && i < points; --repeat)
            flags[i++] = flag;
    }
    if (!out.x.resize(base + points) || !out.y.resize(base + points))
        return SFNT_NO_MEMORY;
    for (int axis = 0; axis < 2; ++axis) {
        const uint8_t shortBit = axis ? 0x04 : 0x02, sameBit = axis ? 0x20 : 0x10;
        int32_t *v = (axis ? out.y.data() : out.x.data()) + base;
        int32_t sum = 0;
        for (uint32_t i = 0; i < points; ++i) {
            const uint8_t f = flags[i];
            if (f & shortBit) {
                if (pos >= length)
                    return SFNT_INVALID;
                const int32_t b = bytes[pos++];
                sum += (f & sameBit) ? b : -b;
            } else if (!(f & sameBit)) {
                if (length - pos < 2)
                    return SFNT_INVALID;
                sum += int16_t(word(pos));
                pos += 2;
            }
            v[i] = sum;
        }
    }
    // The flags stay whole: their readers take bit 0, the on-curve bit.
    return 0;
}

// start: the points before the first component of the composite that holds
// c; matched point numbers count from there, as in FreeType.
SfntStatus loadComponent(Load &ld, const GlyfComponent &c, int depth, size_t start, Points &out)
{
    const size_t base = out.x.size();
    if (SfntStatus rc = loadGlyph(ld, c.glyphIndex, depth + 1, out))
        return rc;
    const size_t n = out.x.size();
    const bool haveScale = c.flags & (GLYF_WE_HAVE_A_SCALE | GLYF_WE_HAVE_AN_X_AND_Y_SCALE | GLYF_WE_HAVE_A_TWO_BY_TWO);
    // 2.14 values as FreeType's 16.16 matrix: x' = xx x + xy y, y' = yx x + yy y.
    const int64_t xx = int64_t(c.xscale) * 4, yx = int64_t(c.scale01) * 4, xy = int64_t(c.scale10) * 4,
                  yy = int64_t(c.yscale) * 4;
    if (haveScale) {
        for (size_t i = base; i < n; ++i) {
            const int32_t px = out.x[i], py = out.y[i];
            out.x[i] = mulFix(px, xx) + mulFix(py, xy);
            out.y[i] = mulFix(px, yx) + mulFix(py, yy);
        }
    }
    int32_t dx = 0, dy = 0;
    if (c.flags & GLYF_ARGS_ARE_XY_VALUES) {
        dx = c.argument1;
        dy = c.argument2;
        if (haveScale && (c.flags & kScaledComponentOffset)) {
            dx = mulFix(dx, int64_t(std::lround(std::hypot(double(xx), double(xy)))));
            dy = mulFix(dy, int64_t(std::lround(std::hypot(double(yy), double(yx)))));
        }
    } else {
        // Point matching: a point of the glyph so far meets a point of the
        // component.
        const size_t k = start + uint16_t(c.argument1), l = uint16_t(c.argument2);
        if (k >= base || l >= n - base)
            return SFNT_INVALID;
        dx = out.x[k] - out.x[base + l];
        dy = out.y[k] - out.y[base + l];
    }
    for (size_t i = base; i < n; ++i) {
        out.x[i] += dx;
        out.y[i] += dy;
    }
    return 0;
}

// The components of a composite (more than 10 bytes, a negative contour
// count) straight from its bytes, without the decoded record and its
// allocations, into room for kQuickComponents: a field or the instructions
// past the end are refused with SfntExtIntGlyf's status, and what it accepts
// gives the same components. *fits is false, with nothing refused yet, when
// there are more components than the room (the decoded record is used then).
constexpr int kQuickComponents = 16;

SfntStatus quickComponents(const uint8_t *bytes, uint32_t length, GlyfComponent *out, int *count, bool *fits)
{
    const auto word = [bytes](uint32_t at) { return uint16_t(bytes[at] << 8 | bytes[at + 1]); };
    *count = 0;
    *fits = true;
    // pos never passes length: every field is measured against the rest.
    uint32_t pos = 10;
    bool instructions = false;
    uint16_t flags = 0;
    int n = 0;
    do {
        if (n == kQuickComponents) {
            *fits = false;
            return 0;
        }
        if (length - pos < 4)
            return SFNT_INVALID;
        flags = word(pos);
        GlyfComponent k{};
        k.flags = flags;
        k.glyphIndex = word(pos + 2);
        pos += 4;
        if (flags & GLYF_ARG_1_AND_2_ARE_WORDS) {
            if (length - pos < 4)
                return SFNT_INVALID;
            k.argument1 = int16_t(word(pos));
            k.argument2 = int16_t(word(pos + 2));
            pos += 4;
        } else {
            if (length - pos < 2)
                return SFNT_INVALID;
            const bool xy = flags & GLYF_ARGS_ARE_XY_VALUES;
            k.argument1 = xy ? int16_t(int8_t(bytes[pos])) : int16_t(bytes[pos]);
            k.argument2 = xy ? int16_t(int8_t(bytes[pos + 1])) : int16_t(bytes[pos + 1]);
            pos += 2;
        }
        k.xscale = k.yscale = 0x4000;
        const uint32_t scales = (flags & GLYF_WE_HAVE_A_SCALE)             ? 1
                                : (flags & GLYF_WE_HAVE_AN_X_AND_Y_SCALE) ? 2
                                : (flags & GLYF_WE_HAVE_A_TWO_BY_TWO)     ? 4
                                                                          : 0;
        if (length - pos < 2 * scales)
            return SFNT_INVALID;
        if (scales == 1) {
            k.xscale = k.yscale = int16_t(word(pos));
        } else if (scales == 2) {
            k.xscale = int16_t(word(pos));
            k.yscale = int16_t(word(pos + 2));
        } else if (scales == 4) {
            k.xscale = int16_t(word(pos));
            k.scale01 = int16_t(word(pos + 2));
            k.scale10 = int16_t(word(pos + 4));
            k.yscale = int16_t(word(pos + 6));
        }
        pos += 2 * scales;
        out[n++] = k;
        instructions = instructions || (flags & GLYF_WE_HAVE_INSTRUCTIONS);
    } while (flags & GLYF_MORE_COMPONENTS);
    if (instructions && (length - pos < 2 || length - pos - 2 < word(pos)))
        return SFNT_INVALID;
    *count = n;
    return 0;
}

SfntStatus loadGlyph(Load &ld, uint32_t g, int depth, Points &out)
{
    if (depth >= kMaxDepth || ++ld.calls > kMaxLoads)
        return SFNT_INVALID;
    for (int i = 0; i < depth; ++i)
        if (ld.chain[i] == g)
            return SFNT_INVALID;
    ld.chain[depth] = g;
    const uint8_t *bytes = nullptr;
    uint32_t length = 0;
    SfntStatus rc = glyphBytes(ld, g, depth, &bytes, &length);
    if (rc)
        return rc == 1 ? SfntStatus(SFNT_INVALID) : rc;
    const int contours = length > 10 ? int16_t(uint16_t(bytes[0] << 8 | bytes[1])) : 0;
    if (contours > 0) {
        rc = appendSimple(bytes, length, out);
        if (rc == 0 && out.x.size() + out.ends.size() > ld.capacity)
            rc = UGL_TOO_MANY_POINTS;
        return rc;
    }
    if (contours < 0) {
        GlyfComponent quick[kQuickComponents];
        int count = 0;
        bool fits = false;
        if ((rc = quickComponents(bytes, length, quick, &count, &fits)))
            return rc;
        if (fits) {
            const size_t start = out.x.size();
            for (int k = 0; k < count && rc == 0; ++k)
                rc = loadComponent(ld, quick[k], depth, start, out);
            if (rc == 0 && out.x.size() + out.ends.size() > ld.capacity)
                rc = UGL_TOO_MANY_POINTS;
            return rc;
        }
    }
    GlyfGlyph glyph{};
    rc = glyphOf(bytes, length, &glyph);
    if (rc)
        return rc;
    // Simple glyphs were read above.
    if (const GlyfComposite *c = glyfComposite(&glyph)) {
        const size_t start = out.x.size();
        for (uint16_t k = 0; k < c->componentCount && rc == 0; ++k)
            rc = loadComponent(ld, c->components[k], depth, start, out);
    }
    SfntFreeGlyf(&glyph);
    // Each contour closed by its first point again.
    if (rc == 0 && out.x.size() + out.ends.size() > ld.capacity)
        rc = UGL_TOO_MANY_POINTS;
    return rc;
}


// Contour [first, last) of the loaded points into the arrays from n on,
// the closing repeat of its first point last, with an implied on-curve
// point between two off-curve ones; the arrays have room for two points per
// point and one more. Returns the new count. Apart from its caller, so that
// its pointers stay in registers.
int contourPoints(const int32_t *px, const int32_t *py, const uint8_t *on, int first, int last, float *x, float *y,
                  int16_t *types, int n)
{
    float *ox = x + n, *oy = y + n;
    int16_t *ot = types + n;
    const bool firstOff = !(on[first] & 1);
    const float x0 = float(px[first]), y0 = float(py[first]);
    float cx = x0, cy = y0;
    bool off = firstOff;
    *ot++ = int16_t(RWB_FIRST);
    *ox++ = cx;
    *oy++ = cy;
    for (int i = first + 1; i < last; ++i) {
        const bool nextOff = !(on[i] & 1);
        const float nx = float(px[i]), ny = float(py[i]);
        if (off && nextOff) {
            *ot++ = int16_t(RWB_CORNER);
            *ox++ = (nx + cx) / 2.0f;
            *oy++ = (ny + cy) / 2.0f;
        }
        *ot++ = nextOff ? int16_t(RWB_CURVE) : int16_t(RWB_CORNER);
        *ox++ = nx;
        *oy++ = ny;
        cx = nx;
        cy = ny;
        off = nextOff;
    }
    if (off && firstOff) {
        *ot++ = int16_t(RWB_CORNER);
        *ox++ = (x0 + cx) / 2.0f;
        *oy++ = (y0 + cy) / 2.0f;
    }
    *ot++ = firstOff ? int16_t(RWB_CURVE) : int16_t(RWB_CORNER);
    *ox++ = x0;
    *oy++ = y0;
    return n + int(ot - (types + n));
}

// The points of a loaded glyph as a QQ record holds them (contours start
// with type 12, each is closed by its first point again, implied on-curve
// points are explicit) in the caller's arrays of bound entries; out receives
// their count. The implied points are those ttInsertImpliedPoints adds to
// the closed contours, written here in the same pass. The contour ends are
// replaced by where each contour starts among the points written.
SfntStatus toPoints(Points &p, int bound, int *out, float *x, float *y, int16_t *types)
{
    const size_t room = p.x.size() + p.ends.size();
    if (room > size_t(bound))
        return UGL_TOO_MANY_POINTS;
    int first = 0;
    for (int32_t end : p.ends) {
        if (end < first)
            return SFNT_INVALID;
        first = end + 1;
    }
    int n = 0;
    // With room for an implied point after every point, no write needs a
    // check: the common case, in one tight pass per contour.
    if (2 * p.x.size() + p.ends.size() <= size_t(bound)) {
        first = 0;
        for (int32_t &end : p.ends) {
            const int last = end + 1;
            end = n;
            n = contourPoints(p.x.data(), p.y.data(), p.on.data(), first, last, x, y, types, n);
            first = last;
        }
        *out = n;
        return 0;
    }
    const auto put = [&](int16_t type, float px, float py) {
        if (n >= bound)
            return false;
        types[n] = type;
        x[n] = px;
        y[n] = py;
        ++n;
        return true;
    };
    first = 0;
    for (int32_t &end : p.ends) {
        // The contour's points, the closing repeat of the first one last.
        const int last = end + 1;
        end = n;
        const auto at = [&](int i) { return i == last ? first : i; };
        const auto control = [&](int i) { return !(p.on[size_t(at(i))] & 1); };
        const bool closingControl = control(last);
        for (int i = first; i <= last; ++i) {
            const int k = at(i);
            const float px = float(p.x[size_t(k)]), py = float(p.y[size_t(k)]);
            if (!put(i == first ? int16_t(RWB_FIRST) : control(i) ? int16_t(RWB_CURVE) : int16_t(RWB_CORNER), px, py))
                return UGL_TOO_MANY_POINTS;
            if (i == last)
                break;
            const bool twoControls = i != first && control(i) && control(i + 1);
            const bool closingControls = i == first && control(i + 1) && closingControl;
            if (twoControls || closingControls) {
                const int l = at(i + 1);
                if (!put(int16_t(RWB_CORNER), (float(p.x[size_t(l)]) + px) / 2.0f, (float(p.y[size_t(l)]) + py) / 2.0f))
                    return UGL_TOO_MANY_POINTS;
            }
        }
        first = last;
    }
    *out = n;
    return 0;
}

SfntStatus toRecord(Points &p, RwbCharacter *rec, int capacity)
{
    const size_t room = p.x.size() + p.ends.size();
    std::vector<float> x(room), y(room);
    std::vector<int16_t> types(room);
    int out = 0, first = 0;
    for (int32_t end : p.ends) {
        if (end < first)
            return SFNT_INVALID;
        for (int i = first; i <= end; ++i, ++out) {
            types[out] = i == first ? int16_t(RWB_FIRST) : int16_t((p.on[i] & 1) ? RWB_CORNER : RWB_CURVE);
            x[out] = float(p.x[i]);
            y[out] = float(p.y[i]);
        }
        types[out] = (p.on[first] & 1) ? int16_t(RWB_CORNER) : int16_t(RWB_CURVE);
        x[out] = float(p.x[first]);
        y[out] = float(p.y[first]);
        ++out;
        first = end + 1;
    }
    // Implied points can double the count; the arrays grow to the bound.
    int bound = std::min<int>(capacity, int(std::min<size_t>(2 * room + 1, 0x7FFFFFF)));
    x.resize(size_t(bound));
    y.resize(size_t(bound));
    types.resize(size_t(bound));
    const int rc = ttInsertImpliedPoints(&out, types.data(), x.data(), y.data(), &bound);
    if (rc)
        return rc == 2 ? SfntStatus(UGL_TOO_MANY_POINTS) : SfntStatus(SFNT_NO_MEMORY);
    if (rwb_set_points(rec, out, types.data(), x.data(), y.data()))
        return SFNT_NO_MEMORY;
    return 0;
}

} // namespace

namespace {

// Glyph g drawn into the open path of the record: a simple glyph through
// glyf_draw_simple, a composite's components through their transforms.
// *matched is set, and nothing more drawn, at a component placed by point
// numbers, which the record's points (implied ones explicit) cannot give.
SfntStatus drawPath(Load &ld, uint32_t g, int depth, RwbCharacter *rec, bool *matched)
{
    if (depth >= kMaxDepth || ++ld.calls > kMaxLoads)
        return SFNT_INVALID;
    for (int i = 0; i < depth; ++i)
        if (ld.chain[i] == g)
            return SFNT_INVALID;
    ld.chain[depth] = g;
    const uint8_t *bytes = nullptr;
    uint32_t length = 0;
    SfntStatus rc = glyphBytes(ld, g, depth, &bytes, &length);
    if (rc)
        return rc == 1 ? SfntStatus(SFNT_INVALID) : rc;
    GlyfGlyph glyph{};
    if ((rc = glyphOf(bytes, length, &glyph)))
        return rc;
    if (glyfSimple(&glyph)) {
        glyf_draw_simple(rec, &glyph);
    } else if (const GlyfComposite *c = glyfComposite(&glyph)) {
        for (uint16_t k = 0; k < c->componentCount && rc == 0 && !*matched; ++k) {
            const GlyfComponent &component = c->components[k];
            if (!(component.flags & GLYF_ARGS_ARE_XY_VALUES)) {
                std::printf("uglRwbDrawGlyfDataGlyph(pugl,index=%u,0,prwb) : point number arguments in components "
                            "not yet supported.\n",
                            unsigned(g));
                *matched = true;
                break;
            }
            double a = 1, b = 0, cc = 0, d = 1, e = 0, f = 0;
            glyf_component_transform(&component, &a, &b, &cc, &d, &e, &f);
            const bool haveScale =
                component.flags & (GLYF_WE_HAVE_A_SCALE | GLYF_WE_HAVE_AN_X_AND_Y_SCALE | GLYF_WE_HAVE_A_TWO_BY_TWO);
            // Offsets scaled with the component, as FreeType reads the flag.
            if (haveScale && (component.flags & kScaledComponentOffset)) {
                e *= std::hypot(a, cc);
                f *= std::hypot(d, b);
            }
            const int k0 = rwb_get_point_count(rec);
            rc = drawPath(ld, component.glyphIndex, depth + 1, rec, matched);
            const int k1 = rwb_get_point_count(rec);
            if (rc == 0 && k1 > k0)
                rwb_transform_range(rec, k0, k1 - 1, 0, float(a), float(b), float(cc), float(d), float(e), float(f));
        }
    }
    SfntFreeGlyf(&glyph);
    if (rc == 0 && size_t(rwb_get_point_count(rec)) > ld.capacity)
        rc = UGL_TOO_MANY_POINTS;
    return rc;
}

} // namespace

SfntStatus uglRwbDrawGlyfDataGlyph(UGLRepository *r, int n, RwbCharacter *outline)
{
    UGLGlyph *g = uglGetGlyph(r, n);
    if (!g || !outline || !g->source || g->source->kind != UGL_TARGET_GLYF || g->index < 0)
        return SFNT_INVALID;
    const auto *source = static_cast<const UGLGlyfSource *>(g->source->handle);
    const bool target = g->source == &r->sources[0];
    Load ld{r, source, target ? nullptr : source, size_t(0x7FFFFFF), 0, {}};
    rwb_set_flags(outline, RWB_FORMAT_QQ);
    rwb_set_unit(outline, uglGetGlyphUnit(r, n));
    rwb_path_begin(outline);
    bool matched = false;
    SfntStatus rc = drawPath(ld, uint32_t(g->index), 0, outline, &matched);
    rwb_path_end(outline);
    // Components placed by point numbers: the loader that matches them.
    if (rc == 0 && matched)
        return uglDrawGlyfGlyph(r, n, outline, 0x7FFFFFF);
    if (rc)
        return rc;
    if (outline->status)
        return outline->status == RWB_NO_MEMORY ? SfntStatus(SFNT_NO_MEMORY) : SfntStatus(SFNT_INVALID);
    rwb_update_header(outline, 0, 1);
    return 0;
}

namespace {

// The x min, x max, y min and y max of n loaded points as the points written
// from them hold them. The values are integers, with neither NaN nor a
// negative zero among them, so the order they are taken in does not matter.
void extremesOf(const int32_t *px, const int32_t *py, size_t n, float box[4])
{
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    if (n) {
        x0 = x1 = float(px[0]);
        y0 = y1 = float(py[0]);
    }
    size_t i = 1;
#if defined(__SSE2__)
    if (n >= 5) {
        __m128 ax0 = _mm_set1_ps(x0), ax1 = ax0, ay0 = _mm_set1_ps(y0), ay1 = ay0;
        for (; i + 4 <= n; i += 4) {
            const __m128 vx = _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(px + i)));
            const __m128 vy = _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(py + i)));
            ax0 = _mm_min_ps(ax0, vx);
            ax1 = _mm_max_ps(ax1, vx);
            ay0 = _mm_min_ps(ay0, vy);
            ay1 = _mm_max_ps(ay1, vy);
        }
        float lanes[4][4];
        rwbMergeLanes(ax0, ax1, ay0, ay1, lanes, &x0, &x1, &y0, &y1);
    }
#endif
    for (; i < n; ++i) {
        x0 = std::min(x0, float(px[i]));
        x1 = std::max(x1, float(px[i]));
        y0 = std::min(y0, float(py[i]));
        y1 = std::max(y1, float(py[i]));
    }
    box[0] = x0;
    box[1] = x1;
    box[2] = y0;
    box[3] = y1;
}

// Glyph n of the repository loaded into point lists for take(points): the
// lists of the thread's last glyph keep their room, as a viewer takes glyph
// after glyph and fresh lists would cost more than the glyph.
template <class Take> SfntStatus withLoadedPoints(UGLRepository *r, int n, int capacity, Take take)
{
    UGLGlyph *g = uglGetGlyph(r, n);
    if (!g || !g->source || g->source->kind != UGL_TARGET_GLYF || g->index < 0 || capacity < 0)
        return SFNT_INVALID;
    const auto *source = static_cast<const UGLGlyfSource *>(g->source->handle);
    const bool target = g->source == &r->sources[0];
    Load ld{r, source, target ? nullptr : source, size_t(capacity), 0, {}};
    static thread_local Points spare;
    static thread_local bool spareInUse = false;
    Points own;
    Points &p = spareInUse ? own : spare;
    const bool took = !spareInUse;
    spareInUse = true;
    p.x.clear();
    p.y.clear();
    p.on.clear();
    p.ends.clear();
    SfntStatus rc = loadGlyph(ld, uint32_t(g->index), 0, p);
    if (rc == 0)
        rc = take(p);
    if (took) {
        // A glyph of many thousand points keeps no room after it.
        if (p.x.capacity() > 8192)
            p = Points{};
        spareInUse = false;
    }
    return rc;
}

} // namespace

SfntStatus uglGlyfGlyphPoints(UGLRepository *r, int n, int capacity, int *count, float *x, float *y, int16_t *types)
{
    *count = 0;
    return withLoadedPoints(r, n, capacity, [&](Points &p) { return toPoints(p, capacity, count, x, y, types); });
}

SfntStatus uglGlyfGlyphRecord(UGLRepository *r, int n, int capacity, double sx, double sy, RwbCharacter *rec)
{
    if (!rec || rwb_allocate(rec))
        return SFNT_NO_MEMORY;
    const int bound = std::min(capacity, rec->pointCapacity);
    return withLoadedPoints(r, n, bound, [&](Points &p) {
        // The loaded points' extremes are those of the points written: an
        // implied point lies between two of them, and no coordinate is a
        // negative zero.
        float extremes[4];
        extremesOf(p.x.data(), p.y.data(), p.x.size(), extremes);
        int count = 0;
        if (const SfntStatus rc = toPoints(p, bound, &count, rec->x, rec->y, rec->types))
            return rc;
        const bool scaled = sx != 1.0 || sy != 1.0;
        if (scaled)
            uglScalePoints(rec->x, rec->y, count, sx, sy);
        // Scaled, the box is taken from the points as they came out. The
        // record's status tells whether it took them.
        rwb_set_contour_points(rec, count, p.ends.data(), int(p.ends.size()), scaled ? nullptr : extremes);
        return SfntStatus(0);
    });
}

SfntStatus uglDrawGlyfGlyph(UGLRepository *r, int n, RwbCharacter *outline, int capacity)
{
    UGLGlyph *g = uglGetGlyph(r, n);
    if (!g || !outline || !g->source || g->source->kind != UGL_TARGET_GLYF || g->index < 0)
        return SFNT_INVALID;
    const auto *source = static_cast<const UGLGlyfSource *>(g->source->handle);
    const bool target = g->source == &r->sources[0];
    Load ld{r, source, target ? nullptr : source, size_t(capacity), 0, {}};
    Points p;
    SfntStatus rc = loadGlyph(ld, uint32_t(g->index), 0, p);
    if (rc)
        return rc;
    rwb_set_flags(outline, RWB_FORMAT_QQ);
    rwb_set_unit(outline, uglGetGlyphUnit(r, n));
    if ((rc = toRecord(p, outline, capacity)))
        return rc;
    rwb_update_header(outline, 0, 1);
    return 0;
}

namespace {

void setScratch(UGLRepository *r, uint8_t *bytes, uint32_t length)
{
    std::free(r->scratch);
    r->scratch = bytes;
    r->scratchLength = length;
}

bool isTargetGlyfGlyph(const UGLRepository *r, const UGLGlyph &g)
{
    return g.source && g.source->kind == UGL_TARGET_GLYF && r->sourceCount && g.source->kind == r->sources[0].kind;
}

// The outline a glyph is rebuilt from, or null when its stored description
// is used; *need tells whether it is to be autohinted.
SfntStatus rebuildOutline(UGLRepository *r, int n, int allowHints, RwbCharacter **out, bool *need)
{
    *out = nullptr;
    *need = false;
    UGLGlyph &g = r->glyphs[n];
    if (g.outline)
        allowHints = 1;
    if (!allowHints)
        return 0;
    *need = uglGetTargetFormat(r) == RWB_FORMAT_QQ && uglGlyphNeedsAutohint(r, n);
    const bool keep = !g.outline && isTargetGlyfGlyph(r, g) && uglGetGlyphUnit(r, n) == uglGetTargetUnit(r)
                      && !((r->operationFlags & UGL_OP_NO_COMPOSITE) && uglGlyfIsComposite(&g));
    // A composite is kept as it is stored: its components are hinted on
    // their own, and flattened it would double its components' points.
    if (!g.outline && keep && uglGlyfIsComposite(&g))
        *need = false;
    if (!g.outline && !*need && keep)
        return 0;
    RwbCharacter *outline = g.outline ? rwb_clone(g.outline) : uglGetOutline(r, n, UGL_OUTLINE_PREPARED);
    if (!outline)
        return 1;
    if (rwb_set_lsb(outline, std::floor(rwb_get_lsb(outline)))) {
        rwb_delete(&outline);
        return 2;
    }
    if (rwb_convert(outline, uglGetTargetUnit(r), RWB_FORMAT_QQ)) {
        rwb_delete(&outline);
        return 3;
    }
    *out = outline;
    return 0;
}

// The descriptions autohinted so far, each under a digest of what it was
// made from (outline, parameters, the glyph as read): every query of a save
// (sizes, boxes, statistics, both passes of the writer, each composite over
// the glyph) takes the same bytes, and an edit makes a new digest.
struct AutohintedGlyph {
    uint64_t digest = 0;
    bool have = false;
    std::vector<uint8_t> bytes;
};
using AutohintedGlyphs = std::vector<AutohintedGlyph>;

int g_autohintCalls = 0;

bool ownNumbering(const RwbCharacter *outline, const uint8_t *asRead, uint32_t asReadLength, HintGlyph **glyph);

struct Digest {
    uint64_t h = 1469598103934665603ull;
    void add(const void *p, size_t n)
    {
        const auto *b = static_cast<const uint8_t *>(p);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    }
};

AutohintParams autohintParams(const UGLRepository *r)
{
    const UGLAutohintParams p = uglAutohintParamsInUse(r);
    AutohintParams a{};
    a.flags = uint32_t(p.flags);
    a.stemTolerance = p.stemTolerance;
    a.stemLength = p.stemLength;
    a.bodySize = p.bodySize;
    std::memcpy(a.heights, p.guidelines, sizeof a.heights);
    return a;
}

// The autohinted description of an outline in the target's units: the
// hinter works on a copy at 15000 units, and its hinting glyph comes back
// to the outline's units before it is written.
SfntStatus autohintedBytes(UGLRepository *r, int n, const RwbCharacter *outline, const uint8_t *asRead,
                           uint32_t asReadLength, uint8_t **bytes, uint32_t *size)
{
    const AutohintParams params = autohintParams(r);
    UGLGlyph &g = r->glyphs[n];
    const int points = rwb_get_point_count(outline);
    Digest d;
    d.add(&params, sizeof params);
    d.add(&points, sizeof points);
    if (points > 0) {
        d.add(outline->types, size_t(points) * sizeof *outline->types);
        d.add(outline->x, size_t(points) * sizeof *outline->x);
        d.add(outline->y, size_t(points) * sizeof *outline->y);
    }
    d.add(outline->header, 17 * sizeof *outline->header);
    const int words = outline->contours ? 2 + 6 * rwbContourTotal(outline->contours) : 0;
    if (words > 0 && words <= outline->contourCapacity)
        d.add(outline->contours, size_t(words) * sizeof *outline->contours);
    d.add(&asReadLength, sizeof asReadLength);
    if (asRead)
        d.add(asRead, asReadLength);
    if (!r->autohinted)
        r->autohinted = new (std::nothrow) AutohintedGlyphs(r->glyphCount);
    auto *kept = static_cast<AutohintedGlyphs *>(r->autohinted);
    if (kept && kept->size() < r->glyphCount)
        kept->resize(r->glyphCount);
    AutohintedGlyph *slot = kept && size_t(n) < kept->size() ? &(*kept)[size_t(n)] : nullptr;
    if (slot && slot->have && slot->digest == d.h) {
        *size = uint32_t(slot->bytes.size());
        *bytes = static_cast<uint8_t *>(std::malloc(slot->bytes.empty() ? 1 : slot->bytes.size()));
        if (!*bytes)
            return SFNT_NO_MEMORY;
        if (!slot->bytes.empty())
            std::memcpy(*bytes, slot->bytes.data(), slot->bytes.size());
        return 0;
    }
    std::printf(g.outline ? "single glyph or font autohinting for glyph %u, iktot = %ld\n"
                          : "font autohinting for glyph %u, iktot = %ld\n",
                unsigned(n), long(points));
    std::printf("autohintqq(%u) was called %d times.\n", unsigned(n), ++g_autohintCalls);
    std::printf("flags = 0x%08x, stemtol = %g, stemlen = %g, bodysize = %g\nguidelines: ", unsigned(params.flags),
                double(params.stemTolerance), double(params.stemLength), double(params.bodySize));
    for (float v : params.heights)
        std::printf("%g ", double(v));
    std::printf("\n");
    RwbCharacter *work = rwb_clone(outline);
    if (!work)
        return 3;
    const int unit = rwb_get_unit(work, 15000);
    if (rwb_convert(work, 15000, RWB_FORMAT_QQ)) {
        rwb_delete(&work);
        return 3;
    }
    rwb_update_header(work, 0, 1);
    float w = 15000.0f;
    HintLists *lists = nullptr;
    HintGlyph *glyph = nullptr;
    const int capacity = work->contourCapacity;
    const int status = autohintqq_glyph(work->header, work->contours, &capacity, work->types, work->x, work->y, &w,
                                        &params, &lists, &glyph);
    rwb_delete(&work);
    if (status || !glyph) {
        rwb_hint_glyph_delete(&lists, &glyph);
        return 4;
    }
    if (autohint_height_lines(glyph) < 0) {
        rwb_hint_glyph_delete(&lists, &glyph);
        return 4;
    }
    const float s = float(unit) / w;
    // Back to the outline's units, where its points (and the midpoints of
    // its controls) lie on whole or half units: what the round trip through
    // 15000 units leaves beside them is dropped, so that a midpoint rounds
    // the same way however it came back.
    const auto back = [s](float v) {
        const float scaled = v * s, halves = std::round(scaled * 2);
        return std::fabs(scaled * 2 - halves) < 2e-3f ? halves / 2 : scaled;
    };
    for (uint32_t i = 0; i < glyph->pointCount; ++i) {
        glyph->points[i].x = back(glyph->points[i].x);
        glyph->points[i].y = back(glyph->points[i].y);
    }
    for (float *m : {&glyph->width, &glyph->lsb, &glyph->xSize, &glyph->rsb, &glyph->xMin, &glyph->xMax,
                     &glyph->yMin, &glyph->yMax})
        *m *= s;
    // The outline stays where it is, as the encoder of unhinted glyphs
    // leaves it: the metrics writer takes the bearing from the box.
    glyph->lsb = glyph->xMin;
    if (!ownNumbering(outline, asRead, asReadLength, &glyph))
        std::printf("autohinted glyph %u is written in the hinter's point order\n", unsigned(n));
    SfntStatus rc = SfntStatus(glyf_build(lists, glyph, bytes, size));
    if (rc) {
        // A program the builder cannot hold leaves the glyph unhinted
        // rather than failing the whole save.
        std::printf("glyf_build(glyph %u) failed with error code %d: written without instructions\n",
                    unsigned(glyph->number), int(rc));
        qj_instr_blocks_free(glyph->blocks);
        std::free(glyph->blocks);
        glyph->blocks = nullptr;
        rc = SfntStatus(glyf_build(lists, glyph, bytes, size));
    }
    rwb_hint_glyph_delete(&lists, &glyph);
    if (rc == 0 && slot) {
        slot->bytes.assign(*bytes, *bytes + *size);
        slot->digest = d.h;
        slot->have = true;
    }
    return rc;
}

} // namespace

SfntStatus uglIndexGlyfData(UGLRepository *r, int n, int allowHints, const uint8_t **data, uint32_t *length,
                            uint32_t *offset)
{
    if (data)
        *data = nullptr;
    if (length)
        *length = 0;
    if (offset)
        *offset = 0;
    UGLGlyph *g = uglGetGlyph(r, n);
    if (!g)
        return 1;
    RwbCharacter *outline = nullptr;
    bool need = false;
    SfntStatus rc = rebuildOutline(r, n, allowHints, &outline, &need);
    if (rc)
        return rc;
    // The glyph as read tells which midpoints were points of their own.
    const uint8_t *read = nullptr;
    uint32_t readLength = 0, readAt = 0;
    if (outline && g->source && g->source->kind == UGL_TARGET_GLYF && g->index >= 0
        && uglGetGlyphUnit(r, n) == uglGetTargetUnit(r)
        && uglGlyfSourceGlyph(static_cast<const UGLGlyfSource *>(g->source->handle), uint32_t(g->index), &read,
                              &readLength, &readAt))
        read = nullptr;
    if (!read)
        readLength = 0;
    if (outline && need && rwb_get_point_count(outline) > 0) {
        uint8_t *bytes = nullptr;
        uint32_t size = 0;
        rc = autohintedBytes(r, n, outline, read, readLength, &bytes, &size);
        rwb_delete(&outline);
        if (rc)
            return rc;
        setScratch(r, bytes, size);
        if (data)
            *data = r->scratch;
        if (length)
            *length = size;
        return 0;
    }
    if (outline) {
        uint8_t *bytes = nullptr;
        uint32_t size = 0;
        rc = uglEncodeSimpleGlyph(outline, &bytes, &size, read, read ? readLength : 0);
        rwb_delete(&outline);
        if (rc)
            return rc;
        setScratch(r, bytes, size);
        if (data)
            *data = r->scratch;
        if (length)
            *length = size;
        return 0;
    }
    if (!g->source || g->source->kind != UGL_TARGET_GLYF)
        return 0;
    const uint8_t *bytes = nullptr;
    uint32_t size = 0, at = 0;
    if ((rc = uglGlyfSourceGlyph(static_cast<const UGLGlyfSource *>(g->source->handle), uint32_t(g->index), &bytes,
                                 &size, &at)))
        return rc == 1 ? SfntStatus(SFNT_INVALID) : rc;
    if (const uint32_t end = overrunDataEnd(bytes, size)) {
        const uint32_t padded = (end + 3) & ~3u;
        auto *trimmed = static_cast<uint8_t *>(std::calloc(padded, 1));
        if (!trimmed)
            return SFNT_NO_MEMORY;
        std::memcpy(trimmed, bytes, end);
        setScratch(r, trimmed, padded);
        bytes = r->scratch;
        size = padded;
    }
    if ((r->operationFlags & UGL_OP_NO_HINTS) && size) {
        // The stripper may pad to even length: one byte of room.
        auto *copy = static_cast<uint8_t *>(std::malloc(size_t(size) + 1));
        if (!copy)
            return SFNT_NO_MEMORY;
        std::memcpy(copy, bytes, size);
        if (ttStripInstructions(copy, &size) == 0) {
            setScratch(r, copy, size);
            bytes = r->scratch;
            at = 0;
        } else {
            std::free(copy);
        }
    }
    if (data)
        *data = bytes;
    if (length)
        *length = size;
    if (offset)
        *offset = at;
    return 0;
}

namespace {

// A glyph taken as read whose 'loca' entry is damaged: it has no bytes to
// write and is written empty (uglGlyfGlyphFault says why).
bool damagedEntry(UGLRepository *r, int n)
{
    const UGLGlyph *g = uglGetGlyph(r, n);
    return g && !g->outline && g->source && g->source->kind == UGL_TARGET_GLYF && g->index >= 0
           && uglGlyfSourceGlyph(static_cast<const UGLGlyfSource *>(g->source->handle), uint32_t(g->index), nullptr,
                                 nullptr, nullptr)
                  == SFNT_INVALID;
}

// Where glyph n of the repository was read, for uglFollowCompositeBoxes.
bool readPlace(void *context, uint32_t n, const uint8_t **glyf, uint32_t *glyfLength, const uint32_t **offsets,
               uint32_t *offsetCount, uint32_t *index)
{
    const UGLGlyph *g = uglGetGlyph(static_cast<UGLRepository *>(context), int(n));
    if (!g || g->outline || !g->source || g->source->kind != UGL_TARGET_GLYF || g->index < 0)
        return false;
    const auto *s = static_cast<const UGLGlyfSource *>(g->source->handle);
    *glyf = s->glyf;
    *glyfLength = s->glyfLength;
    *offsets = s->loca.offsets;
    *offsetCount = s->loca.count;
    *index = uint32_t(g->index);
    return true;
}

} // namespace

UGLAutohintParams uglAutohintParamsInUse(const UGLRepository *r)
{
    UGLAutohintParams p = r->autohint;
    if (p.bodySize <= 0 && p.flags == 0) {
        p.flags = AH_STRAIGHT_STEMS | AH_CURVE_STEMS;
        p.stemTolerance = 10;
        p.stemLength = 500;
        p.bodySize = 15000;
    }
    return p;
}

int uglAutohintCallCount()
{
    return g_autohintCalls;
}

void uglAutohintedFree(UGLRepository *r)
{
    if (r) {
        delete static_cast<AutohintedGlyphs *>(r->autohinted);
        r->autohinted = nullptr;
    }
}

SfntStatus uglWriteGlyfLoca(UGLRepository *r, uint32_t count, const uint32_t *list, uint32_t flags, uint8_t **glyf,
                            uint32_t *glyfLength, uint8_t **loca, uint32_t *locaLength, int *indexToLocFormat,
                            int *unitsPerEm)
{
    if (glyf)
        *glyf = nullptr;
    if (glyfLength)
        *glyfLength = 0;
    if (loca)
        *loca = nullptr;
    if (locaLength)
        *locaLength = 0;
    if (indexToLocFormat)
        *indexToLocFormat = -1;
    if (unitsPerEm)
        *unitsPerEm = 0;
    if (!r || !glyf || !glyfLength || !loca || !locaLength)
        return 1;
    if (!list)
        count = r->glyphCount;
    if (count > 0xFFFF)
        return SFNT_INVALID;
    LocaTable table{0, nullptr, int16_t((flags & UGL_OP_LONG_LOCA) ? 1 : 0)};
    r->operationFlags = flags;
    auto glyphAt = [list](uint32_t i) { return int(list ? list[i] : i); };
    SfntStatus rc = 0;
    uint64_t total = 0;
    for (uint32_t i = 0; i < count && rc == 0; ++i) {
        uint32_t length = 0;
        if ((rc = uglIndexGlyfData(r, glyphAt(i), 1, nullptr, &length, nullptr)) && damagedEntry(r, glyphAt(i)))
            rc = 0;
        else if (rc)
            std::printf("evaluate glyph data size : uglIndexGlyfData(pugl,%u,...) failed with error code %d\n",
                        unsigned(glyphAt(i)), int(rc));
        total += length;
    }
    if (rc == 0 && total > 0xFFFFFFF0u)
        rc = SFNT_OFFSET_OVERFLOW;
    uint8_t *bytes = nullptr;
    if (rc == 0 && !(bytes = static_cast<uint8_t *>(std::malloc(total ? size_t(total) : 1))))
        rc = 2;
    if (rc == 0 && !(table.offsets = static_cast<uint32_t *>(std::calloc(size_t(count) + 1, sizeof(uint32_t)))))
        rc = 3;
    for (uint32_t i = 0; i < count && rc == 0; ++i) {
        const uint8_t *data = nullptr;
        uint32_t length = 0;
        if ((rc = uglIndexGlyfData(r, glyphAt(i), 1, &data, &length, nullptr)) && damagedEntry(r, glyphAt(i))) {
            rc = 0;
            length = 0;
        } else if (rc) {
            std::printf("write 'glyf' and 'loca' : uglIndexGlyfData(pugl,%u,...) failed with error code %d\n",
                        unsigned(glyphAt(i)), int(rc));
            break;
        }
        // Both passes build the same glyphs; a glyph that grew would not fit.
        if (uint64_t(table.offsets[i]) + length > total) {
            rc = SFNT_INVALID;
            break;
        }
        if (length)
            std::memcpy(bytes + table.offsets[i], data, length);
        table.offsets[i + 1] = table.offsets[i] + length;
    }
    if (rc == 0 && table.offsets[count] != total)
        rc = SFNT_INVALID;
    // Composites are copied as read; the whole font's components are in
    // place now to give those whose components moved their new box.
    if (rc == 0 && !list)
        uglFollowCompositeBoxes(bytes, uint32_t(total), table.offsets, count + 1, readPlace, r);
    uint8_t *locaBytes = nullptr;
    uint32_t locaSize = 0;
    if (rc == 0) {
        table.count = count + 1;
        rc = SfntIntExtLoca(&table, &locaBytes, &locaSize);
    }
    if (rc == 0) {
        *glyf = bytes;
        *glyfLength = uint32_t(total);
        *loca = locaBytes;
        *locaLength = locaSize;
        if (indexToLocFormat)
            *indexToLocFormat = table.format;
        if (unitsPerEm)
            *unitsPerEm = uglGetTargetUnit(r);
    } else {
        std::free(bytes);
        std::free(locaBytes);
    }
    SfntFreeLoca(&table);
    r->operationFlags = 0;
    return rc;
}

SfntStatus uglIntExtGlyfData(UGLRepository *r, uint32_t flags, uint8_t **glyf, uint32_t *glyfLength, uint8_t **loca,
                             uint32_t *locaLength, int *indexToLocFormat, int *unitsPerEm)
{
    return uglWriteGlyfLoca(r, r ? r->glyphCount : 0, nullptr, flags, glyf, glyfLength, loca, locaLength,
                            indexToLocFormat, unitsPerEm);
}

SfntStatus uglGetGlyfLocation(UGLRepository *r, int n, uint32_t *offset, uint32_t *length)
{
    return uglIndexGlyfData(r, n, 1, nullptr, length, offset);
}

SfntStatus uglDecodeGlyfData(UGLRepository *r, int n, GlyfGlyph *glyph)
{
    if (!glyph)
        return 1;
    const uint8_t *data = nullptr;
    uint32_t length = 0;
    SfntStatus rc = uglIndexGlyfData(r, n, 1, &data, &length, nullptr);
    if (rc == 0)
        rc = SfntExtIntGlyf(glyph, data, length);
    return rc;
}

int uglGlyfIsComposite(const UGLGlyph *g)
{
    if (!g || g->outline || !g->source || g->source->kind != UGL_TARGET_GLYF)
        return 0;
    const uint8_t *bytes = nullptr;
    uint32_t length = 0;
    if (uglGlyfSourceGlyph(static_cast<const UGLGlyfSource *>(g->source->handle), uint32_t(g->index), &bytes,
                           &length, nullptr)
        || length < 10)
        return 0;
    return int16_t(ttGetUInt16(bytes)) < 0;
}

namespace {

// The walk behind the instruction test: visits marks the glyphs on the
// current path, so a component cycle ends there.
int hasInstructions(UGLRepository *r, int n, std::vector<uint8_t> &visits)
{
    const UGLGlyph &g = r->glyphs[n];
    if (g.outline || !g.source || g.source->kind != UGL_TARGET_GLYF)
        return 0;
    const auto *source = static_cast<const UGLGlyfSource *>(g.source->handle);
    const uint8_t *bytes = nullptr;
    uint32_t length = 0;
    if (uglGlyfSourceGlyph(source, uint32_t(g.index), &bytes, &length, nullptr) || length <= 10)
        return 0;
    uint16_t count = 0;
    if (ttGlyphInstructions(bytes, length, &count) && count)
        return 1;
    if (int16_t(ttGetUInt16(bytes)) >= 0)
        return 0;
    visits[size_t(n)] = 1;
    int found = 0;
    for (const uint8_t *c = ttGlyphComponent(bytes, length, 0); c && !found; c = ttNextComponent(bytes, length, c)) {
        const uint16_t k = ttComponentGid(c);
        if (k < r->glyphCount && !visits[k])
            found = hasInstructions(r, k, visits);
    }
    visits[size_t(n)] = 0;
    return found;
}

} // namespace

int uglGlyphHasInstructions(UGLRepository *r, int n)
{
    if (!uglGetGlyph(r, n))
        return 0;
    std::vector<uint8_t> visits(r->glyphCount, 0);
    return hasInstructions(r, n, visits);
}

namespace {

// Whether a glyph of n's component tree is written otherwise than read:
// edited, or taken from another source.
bool treeChanged(UGLRepository *r, uint32_t n, int depth, uint32_t *visits)
{
    const UGLGlyph *g = uglGetGlyph(r, int(n));
    // A tree shared many times over is not walked to its end.
    if (!g || depth > 32 || ++*visits > 65535)
        return false;
    if (g->outline || !isTargetGlyfGlyph(r, *g) || g->index < 0 || uint32_t(g->index) != n)
        return true;
    const uint8_t *bytes = nullptr;
    uint32_t length = 0;
    if (uglGlyfSourceGlyph(static_cast<const UGLGlyfSource *>(g->source->handle), n, &bytes, &length, nullptr)
        || length <= 10 || int16_t(ttGetUInt16(bytes)) >= 0)
        return false;
    for (const uint8_t *p = ttGlyphComponent(bytes, length, 0); p; p = ttNextComponent(bytes, length, p))
        if (ttComponentGid(p) != n && treeChanged(r, ttComponentGid(p), depth + 1, visits))
            return true;
    return false;
}

// Glyph bytes as a save writes them; a damaged entry, written empty, leaves
// the box alone here as in uglFollowCompositeBoxes.
bool writtenBytes(void *context, uint32_t n, const uint8_t **bytes, uint32_t *length)
{
    auto *r = static_cast<UGLRepository *>(context);
    const uint8_t *data = nullptr;
    uint32_t size = 0;
    if (uglIndexGlyfData(r, int(n), 1, &data, &size, nullptr))
        return false;
    *bytes = size ? data : nullptr;
    *length = size;
    return true;
}

// Where glyph n was read, for its box as read.
bool readBytes(void *context, uint32_t n, const uint8_t **bytes, uint32_t *length)
{
    return uglGlyfSourceGlyph(static_cast<const UGLGlyfSource *>(context), n, bytes, length, nullptr) == 0;
}

// The box a save gives a composite taken as read (uglFollowCompositeBoxes):
// the box of its points as written when they moved, else the stored one.
void writtenCompositeBox(UGLRepository *r, int n, int16_t box[4])
{
    const UGLGlyph *g = uglGetGlyph(r, n);
    uint32_t visits = 0;
    if (!g || g->outline || !isTargetGlyfGlyph(r, *g) || g->index < 0 || !treeChanged(r, uint32_t(n), 0, &visits))
        return;
    int16_t before[4], after[4];
    if (!uglFlattenedBox(readBytes, g->source->handle, uint32_t(g->index), before)
        || !uglFlattenedBox(writtenBytes, r, uint32_t(n), after))
        return;
    if (std::memcmp(before, after, sizeof before) != 0)
        std::memcpy(box, after, sizeof after);
}

SfntStatus glyphStats(UGLRepository *r, int n, uint8_t *visits, uint32_t *contours, uint32_t *points,
                      uint32_t *instructionSize, uint32_t *components, uint32_t *composites, int *xMin, int *yMin,
                      int *xMax, int *yMax)
{
    const uint8_t *data = nullptr;
    uint32_t length = 0;
    SfntStatus rc = uglIndexGlyfData(r, n, 1, &data, &length, nullptr);
    if (rc)
        return rc;
    if (length == 0)
        return 0;
    if (length <= 11)
        return SFNT_INVALID;
    // The component walks below replace the scratch buffer.
    std::vector<uint8_t> bytes(data, data + length);
    ++visits[n];
    int16_t box[4];
    ttGlyphBBox(bytes.data(), length, &box[0], &box[1], &box[2], &box[3]);
    if (xMin && int16_t(ttGetUInt16(bytes.data())) < 0)
        writtenCompositeBox(r, n, box);
    int *boxOut[4] = {xMin, yMin, xMax, yMax};
    for (int k = 0; k < 4; ++k)
        if (boxOut[k])
            *boxOut[k] = box[k];
    if (instructionSize) {
        uint16_t count = 0;
        ttGlyphInstructions(bytes.data(), length, &count);
        *instructionSize += count;
    }
    const int16_t c = int16_t(ttGetUInt16(bytes.data()));
    if (c > 0) {
        if (contours)
            *contours += uint32_t(c);
        if (points)
            *points += ttGlyphPointCount(bytes.data(), length);
    } else if (c < 0) {
        if (components)
            *components = 0;
        if (composites)
            ++*composites;
        for (const uint8_t *p = ttGlyphComponent(bytes.data(), length, 0); p;
             p = ttNextComponent(bytes.data(), length, p)) {
            const uint16_t g = ttComponentGid(p);
            if (g >= r->glyphCount)
                continue;
            if (visits[g]) {
                // g is on the current path: a cycle.
                ++visits[g];
                continue;
            }
            glyphStats(r, g, visits, contours, points, nullptr, nullptr, composites, nullptr, nullptr, nullptr,
                       nullptr);
            if (components)
                ++*components;
        }
    }
    --visits[n];
    return 0;
}

} // namespace

SfntStatus uglGlyphStats(UGLRepository *r, int n, uint8_t *visits, uint32_t *contours, uint32_t *points,
                         uint32_t *instructionSize, uint32_t *components, uint32_t *composites, int *xMin, int *yMin,
                         int *xMax, int *yMax)
{
    if (!r || r->glyphCount == 0 || !uglGetGlyph(r, n))
        return SFNT_INVALID;
    // Every walk has a visit table, so that a cycle ends.
    std::vector<uint8_t> own;
    if (!visits) {
        own.assign(r->glyphCount, 0);
        visits = own.data();
    }
    return glyphStats(r, n, visits, contours, points, instructionSize, components, composites, xMin, yMin, xMax,
                      yMax);
}

bool uglGlyphReferences(UGLRepository *r, int a, int b)
{
    if (uglGetTargetType(r) != UGL_TARGET_GLYF || !uglGetGlyph(r, a) || !uglGetGlyph(r, b))
        return false;
    if (a == b)
        return true;
    std::vector<uint8_t> visits(r->glyphCount, 0);
    visits[size_t(b)] = 1;
    uglGlyphStats(r, a, visits.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr);
    return visits[size_t(b)] > 1;
}

bool uglGlyphHasHints(UGLRepository *r, int n)
{
    const UGLGlyph *g = uglGetGlyph(r, n);
    if (!g || g->outline || !g->source || !r->sourceCount)
        return false;
    if (g->source->kind != r->sources[0].kind || uglGetGlyphFormat(r, n) != uglGetTargetFormat(r)
        || uglGetGlyphUnit(r, n) != uglGetTargetUnit(r))
        return false;
    if (g->source->kind == UGL_TARGET_GLYF)
        return uglGlyphHasInstructions(r, n) != 0;
    return false;
}

bool uglGlyphNeedsAutohint(UGLRepository *r, int n)
{
    const UGLGlyph *g = uglGetGlyph(r, n);
    if (!g || (r->operationFlags & UGL_OP_NO_HINTS))
        return false;
    if (g->outline && rwb_get_mark(g->outline))
        return true;
    return (r->operationFlags & UGL_OP_AUTOHINT) && !uglGlyphHasHints(r, n);
}

bool uglAnyGlyphMarked(UGLRepository *r)
{
    for (uint32_t g = 0; r && g < r->glyphCount; ++g)
        if (r->glyphs[g].outline && rwb_get_mark(r->glyphs[g].outline))
            return true;
    return false;
}

namespace {

struct Point {
    int32_t x, y; // as written: whole units
    bool on;
    double fx, fy; // before rounding: an implied point may lie half way between units
};

SfntStatus toInt16(float v, int32_t *out)
{
    if (!std::isfinite(v))
        return SFNT_INVALID;
    const long r = std::lround(v);
    if (r < -32768 || r > 32767)
        return SFNT_INVALID;
    *out = int32_t(r);
    return 0;
}

// Whether an implied point between the controls as written lies where the
// point is: exactly, or where the point would be written as one of its own.
bool impliedAxis(double p, int32_t a, int32_t b)
{
    const double mid = (double(a) + double(b)) / 2;
    return std::fabs(mid - p) < 1e-3 || mid == double(std::lround(p));
}

bool isMidpoint(const std::vector<Point> &c, size_t i)
{
    const size_t m = c.size();
    const Point &p = c[i], &a = c[(i + m - 1) % m], &b = c[(i + 1) % m];
    return m > 2 && p.on && !a.on && !b.on && impliedAxis(p.fx, a.x, b.x) && impliedAxis(p.fy, a.y, b.y);
}

// A simple glyph as read: its points (coordinates and flag bytes) by contour.
struct ReadGlyph {
    std::vector<std::vector<Point>> contours;
    std::vector<uint8_t> flags; // as stored, in point order
    int32_t header[4] = {0, 0, 0, 0}; // the box the glyph's header gives
    int32_t box[4] = {32767, 32767, -32768, -32768}; // the box of its points
    bool simple = false;
};

ReadGlyph readGlyph(const uint8_t *bytes, uint32_t length)
{
    ReadGlyph out;
    GlyfGlyph glyph{};
    if (!bytes || !length || SfntExtIntGlyf(&glyph, bytes, length) != 0)
        return out;
    const auto *simple = glyph.numberOfContours > 0 ? static_cast<const GlyfSimple *>(glyph.data) : nullptr;
    if (simple && simple->points && simple->contours) {
        std::vector<Point> all(simple->pointCount);
        int32_t x = 0, y = 0;
        for (uint16_t i = 0; i < simple->pointCount; ++i) {
            x += simple->points[i].x;
            y += simple->points[i].y;
            all[i] = Point{x, y, (simple->points[i].flags & 1) != 0, double(x), double(y)};
            out.flags.push_back(simple->points[i].flags);
            out.box[0] = std::min(out.box[0], x);
            out.box[1] = std::min(out.box[1], y);
            out.box[2] = std::max(out.box[2], x);
            out.box[3] = std::max(out.box[3], y);
        }
        out.header[0] = glyph.xMin;
        out.header[1] = glyph.yMin;
        out.header[2] = glyph.xMax;
        out.header[3] = glyph.yMax;
        out.simple = simple->pointCount > 0;
        int32_t next = 0;
        for (uint16_t c = 0; c < simple->contourCount; ++c) {
            const int32_t first = simple->contours[c].first, last = simple->contours[c].last;
            if (first != next || last < first || last >= int32_t(all.size())) {
                out.simple = false;
                break;
            }
            out.contours.emplace_back(all.begin() + first, all.begin() + last + 1);
            next = last + 1;
        }
        if (next != int32_t(all.size()))
            out.simple = false;
    }
    SfntFreeGlyf(&glyph);
    if (!out.simple)
        out.contours.clear();
    return out;
}

// The contours of a record as TrueType points, every on-curve point still
// explicit; the closing repeat of the first point goes (it tells whether the
// first point is on-curve).
SfntStatus recordContours(const RwbCharacter *rec, std::vector<std::vector<Point>> &contours)
{
    const int n = rwb_get_point_count(rec);
    std::vector<Point> current;
    auto finish = [&contours](std::vector<Point> &c) {
        if (c.size() > 1 && c.back().fx == c.front().fx && c.back().fy == c.front().fy) {
            c.front().on = c.back().on;
            c.pop_back();
        }
        if (!c.empty())
            contours.push_back(std::move(c));
        c.clear();
    };
    for (int i = 0; i < n; ++i) {
        const int16_t t = rec->types[i];
        if (t != RWB_FIRST && t != RWB_CORNER && t != RWB_CURVE && t != RWB_TANGENT)
            continue;
        if (t == RWB_FIRST)
            finish(current);
        Point p{0, 0, t != RWB_CURVE, double(rec->x[i]), double(rec->y[i])};
        if (SfntStatus rc = toInt16(rec->x[i], &p.x))
            return rc;
        if (SfntStatus rc = toInt16(rec->y[i], &p.y))
            return rc;
        current.push_back(p);
    }
    finish(current);
    return 0;
}

// Per point of a contour as read, spread as the loader spreads it: true for
// an on-curve point it adds between two control points.
std::vector<bool> spreadContour(const std::vector<Point> &c)
{
    std::vector<bool> implied;
    const size_t m = c.size();
    for (size_t i = 0; i < m; ++i) {
        if (i > 0 && !c[i - 1].on && !c[i].on)
            implied.push_back(true);
        implied.push_back(false);
    }
    if (m > 1 && !c[m - 1].on && !c[0].on)
        implied.push_back(true);
    return implied;
}

// Which points of the record are left implied. Where the record still has
// the points of the glyph as read (same contours, same kinds of points), a
// point of its own stays one and an implied point stays implied while it is
// the midpoint of its controls as written; otherwise an on-curve midpoint is
// left implied unless the glyph as read held a point of its own there.
std::vector<std::vector<bool>> impliedPoints(const std::vector<std::vector<Point>> &full, const ReadGlyph &read)
{
    bool mapped = full.size() == read.contours.size();
    std::vector<std::vector<bool>> spread;
    for (size_t c = 0; mapped && c < full.size(); ++c) {
        spread.push_back(spreadContour(read.contours[c]));
        const std::vector<bool> &s = spread.back();
        mapped = s.size() == full[c].size();
        for (size_t i = 0, k = 0; mapped && i < s.size(); ++i) {
            const bool on = s[i] || read.contours[c][k].on;
            mapped = full[c][i].on == on;
            if (!s[i])
                ++k;
        }
    }
    std::vector<std::vector<bool>> out;
    for (size_t c = 0; c < full.size(); ++c) {
        std::vector<bool> marks(full[c].size(), false);
        for (size_t i = 0; i < full[c].size(); ++i) {
            bool implied = isMidpoint(full[c], i);
            if (mapped) {
                implied = implied && spread[c][i];
            } else if (implied && c < read.contours.size()) {
                for (size_t k = 0; implied && k < read.contours[c].size(); ++k)
                    implied = !(read.contours[c][k].x == full[c][i].x && read.contours[c][k].y == full[c][i].y
                                && read.contours[c][k].on);
            }
            marks[i] = implied;
        }
        out.push_back(std::move(marks));
    }
    return out;
}

std::vector<std::vector<Point>> pointsToWrite(const std::vector<std::vector<Point>> &full, const ReadGlyph &read)
{
    const std::vector<std::vector<bool>> implied = impliedPoints(full, read);
    std::vector<std::vector<Point>> out;
    for (size_t c = 0; c < full.size(); ++c) {
        std::vector<Point> written;
        for (size_t i = 0; i < full[c].size(); ++i)
            if (!implied[c][i])
                written.push_back(full[c][i]);
        out.push_back(std::move(written));
    }
    return out;
}

// The axis a code kind places its points on: 1 y, 2 x, 4 both or neither.
uint8_t codeAxis(int kind)
{
    switch (kind) {
    case 1: case 3: case 4: case 6: case 8: case 9: case 11: case 13: case 18: case 24:
        return 1;
    case 2: case 5: case 7: case 10: case 12: case 14: case 19: case 25:
        return 2;
    default:
        return 4;
    }
}

// The hinter hands its glyph back with contours reordered and restarted and
// every implied on-curve point written out; the composites over the glyph
// address its points in the font's own numbering. The glyph is put back into
// the outline's contour order and starts, its implied points left out unless
// a code names one, and the codes renumbered to match. False (the glyph as
// the hinter made it) when its contours cannot all be found in the outline.
bool ownNumbering(const RwbCharacter *outline, const uint8_t *asRead, uint32_t asReadLength, HintGlyph **glyph)
{
    HintGlyph *image = *glyph;
    std::vector<std::vector<Point>> full;
    if (recordContours(outline, full) || full.size() != image->contourCount)
        return false;
    const std::vector<std::vector<bool>> implied = impliedPoints(full, readGlyph(asRead, asReadLength));
    const int count = int(image->pointCount);
    struct Cycle {
        int s, e;
    };
    std::vector<Cycle> cycles;
    for (uint32_t k = 0; k < image->contourCount; ++k) {
        const int s = k == 0 ? 0 : image->contours[k - 1].last + 1, e = image->contours[k].last;
        if (s < 0 || e <= s || e >= count)
            return false;
        cycles.push_back({s, e});
    }
    const auto onCurve = [image](const Cycle &c, int h) {
        const int t = image->points[h == c.s ? c.e : h].type & 0xF;
        return t != 14;
    };
    // Both come from the same record, the hinter's side through 15000 units.
    const double tolerance = 1.0 / 64;
    const auto same = [&](const Cycle &c, int h, const Point &p) {
        return std::fabs(double(image->points[h].x) - p.fx) < tolerance
               && std::fabs(double(image->points[h].y) - p.fy) < tolerance && onCurve(c, h) == p.on;
    };
    // Per contour of the outline, the hinter's contour and the point of it
    // where the outline's contour starts.
    std::vector<int> which(full.size(), -1), rotation(full.size(), 0);
    std::vector<bool> used(cycles.size(), false);
    for (size_t j = 0; j < full.size(); ++j) {
        const int m = int(full[j].size());
        for (size_t k = 0; k < cycles.size() && which[j] < 0; ++k) {
            const Cycle &c = cycles[k];
            if (used[k] || c.e - c.s != m)
                continue;
            for (int r = 0; r < m && which[j] < 0; ++r) {
                bool all = true;
                for (int i = 0; i < m && all; ++i)
                    all = same(c, c.s + (r + i) % m, full[j][size_t(i)]);
                if (all) {
                    which[j] = int(k);
                    rotation[j] = r;
                    used[k] = true;
                }
            }
        }
        if (which[j] < 0)
            return false;
    }
    // The axes on which the codes name each point (1 y, 2 x, 4 another
    // kind of code).
    std::vector<uint8_t> named(size_t(count), 0);
    for (int kind = 1; image->blocks && kind <= QJ_INSTR_CODES; ++kind) {
        const QjInstrBlock &b = image->blocks[kind - 1];
        const int words = b.usNumOfBytes / 2, points = instr_point_words(kind);
        const uint8_t axis = codeAxis(kind);
        for (int r = 0; b.data && r < b.usNumOfInstr; ++r)
            for (int w = 0; w < words; ++w)
                if ((points & (1 << w)) && b.data[size_t(r) * size_t(words) + size_t(w)] < count)
                    named[b.data[size_t(r) * size_t(words) + size_t(w)]] |= axis;
    }
    for (const Cycle &c : cycles)
        named[size_t(c.s)] |= named[size_t(c.e)];
    // An implied point named on one axis only, where one of its controls
    // lies level with it on that axis (a curve's extreme), is named by that
    // control: moved on that axis, the control takes its partner along (the
    // partner shares its coordinate, so the interpolation of the untouched
    // points moves it alike) and the implied point with them. Any other
    // named implied point becomes a point of its own.
    std::vector<int> standIn(size_t(count), -1);
    uint32_t total = 0;
    std::vector<std::vector<int>> kept(full.size());
    for (size_t j = 0; j < full.size(); ++j) {
        const Cycle &c = cycles[size_t(which[j])];
        const int m = int(full[j].size());
        const auto at = [&](int i) { return c.s + (rotation[j] + ((i % m) + m) % m) % m; };
        for (int i = 0; i < m; ++i) {
            const int h = at(i);
            if (!implied[j][size_t(i)]) {
                kept[j].push_back(h);
                continue;
            }
            const uint8_t axes = named[size_t(h)];
            if (!axes)
                continue;
            const Point &p = full[j][size_t(i)];
            for (int side : {-1, 1}) {
                const Point &q = full[j][size_t(((i + side) % m + m) % m)];
                if ((axes == 1 && q.fy == p.fy) || (axes == 2 && q.fx == p.fx)) {
                    standIn[size_t(h)] = at(i + side);
                    break;
                }
            }
            if (standIn[size_t(h)] < 0)
                kept[j].push_back(h);
        }
        if (kept[j].empty())
            return false;
        total += uint32_t(kept[j].size()) + 1;
    }
    HintGlyph *own = hint_glyph_new(image->contourCount, total);
    if (!own)
        return false;
    std::vector<int> renumbered(size_t(count), -1);
    uint32_t at = 0;
    for (size_t j = 0; j < full.size(); ++j) {
        const Cycle &c = cycles[size_t(which[j])];
        for (size_t i = 0; i < kept[j].size(); ++i) {
            const int h = kept[j][i];
            int type = image->points[h].type & 0xF;
            if (i == 0)
                type = 12;
            else if (type == 12 || type == 15)
                type = onCurve(c, h) ? 13 : 14;
            own->points[at] = HintPoint{int16_t(type), image->points[h].x, image->points[h].y};
            renumbered[size_t(h)] = int(at);
            ++at;
        }
        // The closing point repeats the start and says whether it is on the curve.
        const int first = kept[j].front();
        own->points[at] = HintPoint{int16_t(onCurve(c, first) ? 13 : 14), image->points[first].x,
                                    image->points[first].y};
        renumbered[size_t(c.e)] = renumbered[size_t(c.s)];
        for (int h = c.s; h < c.e; ++h)
            if (standIn[size_t(h)] >= 0)
                renumbered[size_t(h)] = renumbered[size_t(standIn[size_t(h)])];
        if (standIn[size_t(c.s)] >= 0)
            renumbered[size_t(c.e)] = renumbered[size_t(c.s)];
        const HintContour &from = image->contours[which[j]];
        own->contours[j] = HintContour{int32_t(at), from.sense, from.nesting, from.reserved};
        ++at;
    }
    own->contourCount = image->contourCount;
    own->pointCount = total;
    for (int kind = 1; image->blocks && kind <= QJ_INSTR_CODES; ++kind) {
        QjInstrBlock &b = image->blocks[kind - 1];
        const int words = b.usNumOfBytes / 2, points = instr_point_words(kind);
        for (int r = 0; b.data && r < b.usNumOfInstr; ++r)
            for (int w = 0; w < words; ++w) {
                uint16_t &v = b.data[size_t(r) * size_t(words) + size_t(w)];
                if ((points & (1 << w)) && v < count) {
                    if (renumbered[v] < 0) {
                        hint_glyph_free(own);
                        std::free(own);
                        return false;
                    }
                    v = uint16_t(renumbered[v]);
                }
            }
    }
    own->number = image->number;
    own->filled = image->filled;
    own->numPoints = total;
    own->width = image->width;
    own->lsb = image->lsb;
    own->xSize = image->xSize;
    own->rsb = image->rsb;
    own->xMin = image->xMin;
    own->xMax = image->xMax;
    own->yMin = image->yMin;
    own->yMax = image->yMax;
    own->lists = image->lists;
    qj_instr_blocks_free(own->blocks);
    std::free(own->blocks);
    own->blocks = image->blocks;
    image->blocks = nullptr;
    hint_glyph_free(image);
    std::free(image);
    *glyph = own;
    return true;
}

// Where the data of a simple glyph end, before any padding; 0 when the
// bytes do not hold them.
uint32_t simpleGlyphEnd(const uint8_t *g, uint32_t length)
{
    return length >= 12 && int16_t(ttGetUInt16(g)) > 0 ? ttGlyphDataEnd(g, length) : 0;
}

bool samePoints(const std::vector<std::vector<Point>> &a, const std::vector<std::vector<Point>> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t c = 0; c < a.size(); ++c) {
        if (a[c].size() != b[c].size())
            return false;
        for (size_t i = 0; i < a[c].size(); ++i)
            if (a[c][i].x != b[c][i].x || a[c][i].y != b[c][i].y || a[c][i].on != b[c][i].on)
                return false;
    }
    return true;
}

uint8_t axisFlags(int32_t d, uint8_t shortBit, uint8_t sameBit)
{
    if (d == 0)
        return sameBit;
    if (d >= -255 && d <= 255)
        return uint8_t(shortBit | (d > 0 ? sameBit : 0));
    return 0;
}

} // namespace

// A record as the bytes of a simple glyph without instructions, padded to
// an even length so that the short 'loca' format can still hold it.
SfntStatus uglEncodeSimpleGlyph(const RwbCharacter *rec, uint8_t **out, uint32_t *length, const uint8_t *asRead,
                                uint32_t asReadLength)
{
    *out = nullptr;
    *length = 0;
    std::vector<std::vector<Point>> full;
    if (SfntStatus rc = recordContours(rec, full))
        return rc;
    const ReadGlyph read = readGlyph(asRead, asReadLength);
    const std::vector<std::vector<Point>> contours = pointsToWrite(full, read);
    // Points that did not move keep the bytes they were read from, less the
    // instructions that an edited glyph loses.
    const uint32_t end = read.simple ? simpleGlyphEnd(asRead, asReadLength) : 0;
    if (end && samePoints(contours, read.contours)) {
        // The padding as read goes; the glyph is padded to even length again.
        auto *copy = static_cast<uint8_t *>(std::malloc(size_t(end) + 1));
        if (!copy)
            return SFNT_NO_MEMORY;
        std::memcpy(copy, asRead, end);
        uint32_t size = end;
        if (ttStripInstructions(copy, &size) == 0) {
            if (size & 1)
                copy[size++] = 0;
            *out = copy;
            *length = size;
            return 0;
        }
        std::free(copy);
    }
    size_t total = 0;
    for (const auto &c : contours)
        total += c.size();
    if (total == 0)
        return 0;
    if (total > size_t(kMaxWrittenPoints) || contours.size() > 0x7FFF)
        return SFNT_INVALID;
    std::vector<GlyfContour> ends(contours.size());
    std::vector<GlyfPoint> points(total);
    GlyfGlyph glyph{};
    glyph.numberOfContours = int16_t(contours.size());
    int32_t box[4] = {32767, 32767, -32768, -32768};
    int32_t px = 0, py = 0;
    size_t k = 0;
    for (size_t c = 0; c < contours.size(); ++c) {
        ends[c].first = int16_t(k);
        for (const Point &p : contours[c]) {
            const int32_t dx = p.x - px, dy = p.y - py;
            if (dx < -32768 || dx > 32767 || dy < -32768 || dy > 32767)
                return SFNT_INVALID;
            points[k].x = int16_t(dx);
            points[k].y = int16_t(dy);
            points[k].flags = uint8_t((p.on ? 1 : 0) | axisFlags(dx, 0x02, 0x10) | axisFlags(dy, 0x04, 0x20));
            // The glyph's overlap mark stays on its first point.
            if (k == 0 && !read.flags.empty())
                points[k].flags |= uint8_t(read.flags[0] & 0x40);
            box[0] = std::min(box[0], p.x);
            box[1] = std::min(box[1], p.y);
            box[2] = std::max(box[2], p.x);
            box[3] = std::max(box[3], p.y);
            px = p.x;
            py = p.y;
            ++k;
        }
        ends[c].last = int16_t(k - 1);
    }
    // Runs of equal flags are written once with their count; a lone point
    // carries no repeat bit, as a repeat count of 0 is refused by readers.
    for (size_t i = 0; i < total;) {
        size_t j = i + 1;
        while (j < total && j - i < 256 && points[j].flags == points[i].flags)
            ++j;
        if (j - i >= 2)
            for (size_t r = i; r < j; ++r)
                points[r].flags |= 0x08;
        i = j;
    }
    // A header box apart from the points as read (some fonts give the box of
    // the curves, not of their control points) stays as far apart: FreeType
    // places a glyph by its bearing less the header's x minimum, so the glyph
    // stays where it was drawn.
    if (read.simple) {
        int32_t kept[4];
        bool fits = true;
        for (int k = 0; k < 4; ++k) {
            kept[k] = box[k] + (read.header[k] - read.box[k]);
            fits = fits && kept[k] >= -32768 && kept[k] <= 32767;
        }
        if (fits && kept[0] <= kept[2] && kept[1] <= kept[3])
            std::copy(kept, kept + 4, box);
    }
    GlyfSimple simple{uint16_t(contours.size()), ends.data(), uint16_t(total), points.data(), 0, nullptr};
    glyph.xMin = int16_t(box[0]);
    glyph.yMin = int16_t(box[1]);
    glyph.xMax = int16_t(box[2]);
    glyph.yMax = int16_t(box[3]);
    glyph.data = &simple;
    SfntStatus rc = SfntIntExtGlyf(&glyph, out, length);
    if (rc == 0 && (*length & 1)) {
        auto *padded = static_cast<uint8_t *>(std::realloc(*out, size_t(*length) + 1));
        if (!padded) {
            std::free(*out);
            *out = nullptr;
            *length = 0;
            return SFNT_NO_MEMORY;
        }
        padded[(*length)++] = 0;
        *out = padded;
    }
    return rc;
}


void uglGlyfMaxima(const uint8_t *glyf, uint32_t glyfLength, const uint32_t *offsets, uint32_t glyphCount,
                   uint32_t maxima[25], int16_t box[4])
{
    std::memset(maxima, 0, 25 * sizeof(uint32_t));
    int32_t b[4] = {32767, 32767, -32768, -32768};
    bool any = false;
    // The statistics clear each visit mark on their way back.
    std::vector<uint8_t> visits(glyphCount ? glyphCount : 1, 0);
    std::vector<GlyfTreeTotals> known(glyphCount ? glyphCount : 1);
    for (uint32_t g = 0; g < glyphCount; ++g) {
        uint32_t length = 0;
        const uint8_t *bytes = ttGlyphData(glyf, glyfLength, offsets, glyphCount + 1, g, &length);
        if (!bytes)
            continue;
        int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ttGlyphBBox(bytes, length, &x0, &y0, &x1, &y1);
        b[0] = std::min<int32_t>(b[0], x0);
        b[1] = std::min<int32_t>(b[1], y0);
        b[2] = std::max<int32_t>(b[2], x1);
        b[3] = std::max<int32_t>(b[3], y1);
        any = true;
        uint32_t contours = 0, points = 0, instructions = 0, components = 0, composites = 0;
        int16_t bx[4];
        ttGlyphStatistics(glyf, glyfLength, offsets, glyphCount + 1, g, visits.data(), known.data(), &contours, &points,
                          &instructions, &components, &composites, &bx[0], &bx[1], &bx[2], &bx[3]);
        const bool composite = int16_t(ttGetUInt16(bytes)) < 0;
        const int k = composite ? 2 : 0;
        maxima[k] = std::max(maxima[k], points);
        maxima[k + 1] = std::max(maxima[k + 1], contours);
        if (composite)
            maxima[11] = std::max<uint32_t>(maxima[11], ttComponentCount(bytes, length));
    }
    for (int k = 0; k < 4; ++k)
        box[k] = any ? int16_t(b[k]) : int16_t(0);
}

int uglGlyfGlyphFault(UGLRepository *r, int n, char *text, size_t size)
{
    if (text && size)
        text[0] = '\0';
    const UGLGlyph *g = uglGetGlyph(r, n);
    if (!g || g->outline || !g->source || g->source->kind != UGL_TARGET_GLYF || g->index < 0)
        return 0;
    const auto *s = static_cast<const UGLGlyfSource *>(g->source->handle);
    const uint32_t i = uint32_t(g->index);
    if (i >= uglGlyfSourceCount(s))
        return 0;
    const uint32_t start = s->loca.offsets[i], end = s->loca.offsets[i + 1];
    const auto say = [&](const char *format, auto... values) {
        if (text && size)
            std::snprintf(text, size, format, values...);
    };
    if (start > s->glyfLength) {
        say("its 'loca' offset %u lies past the end of the 'glyf' table (%u bytes)", unsigned(start),
            unsigned(s->glyfLength));
        return 1;
    }
    if (end > s->glyfLength) {
        say("its 'loca' entry ends at %u, past the end of the 'glyf' table (%u bytes)", unsigned(end),
            unsigned(s->glyfLength));
        return 1;
    }
    if (end < start) {
        say("its 'loca' offsets run backwards (%u, then %u)", unsigned(start), unsigned(end));
        return 1;
    }
    // Ten bytes or fewer draw nothing, as FreeType takes them.
    if (end - start <= 10)
        return 0;
    SfntClearCause();
    GlyfGlyph glyph{};
    const SfntStatus rc = SfntExtIntGlyf(&glyph, s->glyf + start, end - start);
    SfntFreeGlyf(&glyph);
    if (rc == 0) {
        SfntClearCause();
        // Decoded above: only where its data end is left to find.
        const uint32_t data = ttGlyphOverrunEnd(s->glyf + start, end - start);
        if (data == 0)
            return 0;
        say("its 'loca' entry ends at %u, %u bytes past the end of its data (%u bytes)", unsigned(end),
            unsigned(end - start - data), unsigned(data));
        return 3;
    }
    const char *cause = *SfntCause() ? SfntCause() : "out of memory";
    // Bytes that do not decode between entries out of order are put down
    // to the entry, which leaves them out of the save as any other.
    int kind = rc == SFNT_INVALID ? 2 : 0;
    if (kind && i > 0 && s->loca.offsets[i - 1] > start) {
        say("its 'loca' offset %u lies below the offset before it (%u), and its data cannot be decoded: %s",
            unsigned(start), unsigned(s->loca.offsets[i - 1]), cause);
        kind = 1;
    } else if (kind && i + 2 < s->loca.count && end > s->loca.offsets[i + 2]) {
        say("its 'loca' entry ends at %u, above the offset after it (%u), and its data cannot be decoded: %s",
            unsigned(end), unsigned(s->loca.offsets[i + 2]), cause);
        kind = 1;
    } else {
        say("its data cannot be decoded: %s", cause);
    }
    SfntClearCause();
    return kind;
}
