// 'glyf' outlines of the repository: reading a glyph with its components
// resolved the way FreeType resolves them for an unscaled load, and writing
// edited glyphs back into a rebuilt table.
#include "uglglyfoutline.h"

#include "rwbcharacter.h"
#include "sfntglyf.h"
#include "sfntimplied.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// FreeType gives up on deeper component trees as well.
constexpr int kMaxDepth = 32;
constexpr uint16_t kScaledComponentOffset = 0x0800;
constexpr int kMaxWrittenPoints = 0x7FFF;

struct Points {
    std::vector<int32_t> x, y;
    std::vector<uint8_t> on;
    std::vector<int32_t> ends;
};

// FreeType's 16.16 product, rounded half away from zero.
int32_t mulFix(int64_t a, int64_t b)
{
    const bool negative = (a < 0) != (b < 0);
    const int64_t c = (std::llabs(a) * std::llabs(b) + 0x8000) >> 16;
    return int32_t(negative ? -c : c);
}

// Glyph g's bytes; null with status 0 for an empty glyph, null with 7006
// when its offsets do not lie inside the table.
const uint8_t *glyphBytes(const UGLRepository *r, uint32_t g, uint32_t *length, SfntStatus *status)
{
    *status = 0;
    *length = 0;
    const uint32_t start = r->offsets[g], end = r->offsets[g + 1];
    if (end < start || end > r->glyfLength) {
        *status = SFNT_INVALID;
        return nullptr;
    }
    return ttGlyphData(r->glyf, r->glyfLength, r->offsets, r->glyphCount + 1, g, length);
}

// One top-level load: a component tree shared many times over expands
// exponentially, so the points stop at the caller's capacity and the glyph
// loads at a bound.
struct Load {
    const UGLRepository *r;
    size_t capacity;
    uint32_t calls;
    uint32_t chain[kMaxDepth];
};

constexpr uint32_t kMaxLoads = 65535;

SfntStatus loadGlyph(Load &ld, uint32_t g, int depth, Points &out);

SfntStatus loadSimple(const GlyfSimple *s, Points &out)
{
    const size_t base = out.x.size();
    int32_t x = 0, y = 0;
    for (uint16_t i = 0; i < s->pointCount; ++i) {
        x += s->points[i].x;
        y += s->points[i].y;
        out.x.push_back(x);
        out.y.push_back(y);
        out.on.push_back(s->points[i].flags & 1);
    }
    for (uint16_t c = 0; c < s->contourCount; ++c) {
        const int last = s->contours[c].last;
        if (last < 0 || last >= s->pointCount)
            return SFNT_INVALID;
        out.ends.push_back(int32_t(base) + last);
    }
    return 0;
}

// start: the points before the first component of the composite that holds
// c; matched point numbers count from there, as in FreeType.
SfntStatus loadComponent(Load &ld, const GlyfComponent &c, int depth, size_t start, Points &out)
{
    if (c.glyphIndex >= ld.r->glyphCount)
        return SFNT_INVALID;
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

SfntStatus loadGlyph(Load &ld, uint32_t g, int depth, Points &out)
{
    if (depth >= kMaxDepth || ++ld.calls > kMaxLoads)
        return SFNT_INVALID;
    for (int i = 0; i < depth; ++i)
        if (ld.chain[i] == g)
            return SFNT_INVALID;
    ld.chain[depth] = g;
    uint32_t length = 0;
    SfntStatus rc = 0;
    const uint8_t *bytes = glyphBytes(ld.r, g, &length, &rc);
    if (!bytes)
        return rc;
    GlyfGlyph glyph{};
    if ((rc = SfntExtIntGlyf(&glyph, bytes, length)))
        return rc;
    if (const GlyfSimple *s = glyfSimple(&glyph)) {
        rc = loadSimple(s, out);
    } else if (const GlyfComposite *c = glyfComposite(&glyph)) {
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

} // namespace

SfntStatus uglGlyfPoints(const UGLRepository *r, int glyph, int capacity, int *count, float *x, float *y,
                         int16_t *types)
{
    Points p;
    Load ld{r, size_t(capacity), 0, {}};
    if (SfntStatus rc = loadGlyph(ld, uint32_t(glyph), 0, p))
        return rc;
    int out = 0, first = 0;
    for (int32_t end : p.ends) {
        if (end < first)
            return SFNT_INVALID;
        for (int i = first; i <= end; ++i, ++out) {
            types[out] = i == first ? int16_t(RWB_FIRST) : int16_t(p.on[i] ? RWB_CORNER : RWB_CURVE);
            x[out] = float(p.x[i]);
            y[out] = float(p.y[i]);
        }
        types[out] = p.on[first] ? int16_t(RWB_CORNER) : int16_t(RWB_CURVE);
        x[out] = float(p.x[first]);
        y[out] = float(p.y[first]);
        ++out;
        first = end + 1;
    }
    const int rc = ttInsertImpliedPoints(&out, types, x, y, &capacity);
    if (rc)
        return rc == 2 ? SfntStatus(UGL_TOO_MANY_POINTS) : SfntStatus(SFNT_NO_MEMORY);
    *count = out;
    return 0;
}

bool uglGlyfReaches(const UGLRepository *r, int a, int b)
{
    // A breadth-first walk over the component references, each glyph once.
    std::vector<uint8_t> seen(r->glyphCount, 0);
    std::vector<uint32_t> queue{uint32_t(a)};
    seen[a] = 1;
    for (size_t q = 0; q < queue.size(); ++q) {
        uint32_t length = 0;
        SfntStatus rc = 0;
        const uint8_t *bytes = glyphBytes(r, queue[q], &length, &rc);
        for (const uint8_t *c = bytes ? ttGlyphComponent(bytes, length, 0) : nullptr; c;
             c = ttNextComponent(bytes, length, c)) {
            const uint16_t g = ttComponentGid(c);
            if (g == b)
                return true;
            if (g < r->glyphCount && !seen[g]) {
                seen[g] = 1;
                queue.push_back(g);
            }
        }
    }
    return false;
}

namespace {

struct Point {
    int32_t x, y;
    bool on;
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

// The contours of a record as TrueType points: the closing repeat of the
// first point goes (it tells whether the first point is on-curve), and so
// does an on-curve point that lies exactly between two control points.
SfntStatus recordContours(const RwbCharacter *rec, std::vector<std::vector<Point>> &contours)
{
    const int n = rwb_get_point_count(rec);
    std::vector<Point> current;
    auto finish = [&contours](std::vector<Point> &c) {
        if (c.size() > 1 && c.back().x == c.front().x && c.back().y == c.front().y) {
            c.front().on = c.back().on;
            c.pop_back();
        }
        if (c.empty())
            return;
        std::vector<Point> kept;
        const size_t m = c.size();
        for (size_t i = 0; i < m; ++i) {
            const Point &p = c[i], &a = c[(i + m - 1) % m], &b = c[(i + 1) % m];
            const bool implied = m > 2 && p.on && !a.on && !b.on && 2 * p.x == a.x + b.x && 2 * p.y == a.y + b.y;
            if (!implied)
                kept.push_back(p);
        }
        contours.push_back(std::move(kept));
        c.clear();
    };
    for (int i = 0; i < n; ++i) {
        const int16_t t = rec->types[i];
        if (t != RWB_FIRST && t != RWB_CORNER && t != RWB_CURVE && t != RWB_TANGENT)
            continue;
        if (t == RWB_FIRST)
            finish(current);
        Point p{0, 0, t != RWB_CURVE};
        if (SfntStatus rc = toInt16(rec->x[i], &p.x))
            return rc;
        if (SfntStatus rc = toInt16(rec->y[i], &p.y))
            return rc;
        current.push_back(p);
    }
    finish(current);
    return 0;
}

uint8_t axisFlags(int32_t d, uint8_t shortBit, uint8_t sameBit)
{
    if (d == 0)
        return sameBit;
    if (d >= -255 && d <= 255)
        return uint8_t(shortBit | (d > 0 ? sameBit : 0));
    return 0;
}

// An edited record as the bytes of a simple glyph without instructions.
SfntStatus encodeRecord(const RwbCharacter *rec, uint8_t **out, uint32_t *length)
{
    *out = nullptr;
    *length = 0;
    std::vector<std::vector<Point>> contours;
    if (SfntStatus rc = recordContours(rec, contours))
        return rc;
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
    GlyfSimple simple{uint16_t(contours.size()), ends.data(), uint16_t(total), points.data(), 0, nullptr};
    glyph.xMin = int16_t(box[0]);
    glyph.yMin = int16_t(box[1]);
    glyph.xMax = int16_t(box[2]);
    glyph.yMax = int16_t(box[3]);
    glyph.data = &simple;
    return SfntIntExtGlyf(&glyph, out, length);
}

} // namespace

SfntStatus uglBuildGlyf(const UGLRepository *r, uint8_t **glyf, uint32_t *glyfLength, uint32_t **offsets)
{
    if (!r || r->target != UGL_TARGET_GLYF || !glyf || !glyfLength || !offsets)
        return SFNT_INVALID;
    *glyf = nullptr;
    *glyfLength = 0;
    *offsets = nullptr;
    std::vector<uint8_t> table;
    table.reserve(r->glyfLength + 64);
    auto *out = static_cast<uint32_t *>(std::malloc((size_t(r->glyphCount) + 1) * sizeof(uint32_t)));
    if (!out)
        return SFNT_NO_MEMORY;
    SfntStatus rc = 0;
    for (uint32_t g = 0; g < r->glyphCount && rc == 0; ++g) {
        out[g] = uint32_t(table.size());
        if (const RwbCharacter *rec = r->glyphs[g].outline) {
            uint8_t *bytes = nullptr;
            uint32_t length = 0;
            if ((rc = encodeRecord(rec, &bytes, &length)) == 0 && bytes)
                table.insert(table.end(), bytes, bytes + length);
            std::free(bytes);
        } else {
            // A glyph whose offsets lie outside the saved table stays empty.
            const uint32_t start = r->offsets[g], end = r->offsets[g + 1];
            if (end > start && end <= r->glyfLength)
                table.insert(table.end(), r->glyf + start, r->glyf + end);
        }
        if (table.size() & 1)
            table.push_back(0);
        if (table.size() > 0xFFFFFFF0u)
            rc = SFNT_OFFSET_OVERFLOW;
    }
    if (rc) {
        std::free(out);
        return rc;
    }
    out[r->glyphCount] = uint32_t(table.size());
    auto *bytes = static_cast<uint8_t *>(std::malloc(table.size() ? table.size() : 1));
    if (!bytes) {
        std::free(out);
        return SFNT_NO_MEMORY;
    }
    if (!table.empty())
        std::memcpy(bytes, table.data(), table.size());
    *glyf = bytes;
    *glyfLength = uint32_t(table.size());
    *offsets = out;
    return 0;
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
