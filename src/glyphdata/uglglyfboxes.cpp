// The boxes of written composites: a composite is copied as it was read,
// box included, so a component edited in the same save would leave the box
// behind. Its points are flattened as fontTools flattens them (transforms in
// doubles, the extremes rounded half up), which is the box validators and
// fontTools' recalcBBoxes give the saved font.
#include "uglglyfboxes.h"

#include "sfntglyf.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kMaxDepth = 32;
// A component tree shared many times over expands exponentially: the
// points and the glyphs visited are bounded.
constexpr size_t kMaxPoints = 1u << 20;
constexpr uint32_t kMaxVisits = 65535;
// For all composites of one save: a font of such trees keeps its boxes.
constexpr uint32_t kMaxPassVisits = 1u << 18;

struct Budget {
    uint32_t glyph = 0;
    uint32_t *pass = nullptr;
    bool spent()
    {
        ++glyph;
        return glyph > kMaxVisits || (pass && ++*pass > kMaxPassVisits);
    }
};
constexpr uint16_t kScaledComponentOffset = 0x0800;

struct Glyphs {
    const uint8_t *glyf;
    uint32_t glyfLength;
    const uint32_t *offsets;
    uint32_t count; // offsets, one more than glyphs
    // Or the bytes of each glyph from elsewhere, when given.
    UGLGlyphBytes source = nullptr;
    void *context = nullptr;
};

struct Point {
    double x, y;
};

// The bytes of glyph n; false when its entry is damaged. An empty glyph
// has no bytes.
bool glyphBytes(const Glyphs &g, uint32_t n, const uint8_t **bytes, uint32_t *length)
{
    if (g.source)
        return g.source(g.context, n, bytes, length);
    if (!g.offsets || n + 1 >= g.count)
        return false;
    const uint32_t start = g.offsets[n], end = g.offsets[n + 1];
    if (end < start || end > g.glyfLength)
        return false;
    *bytes = g.glyf + start;
    *length = end - start;
    return true;
}

bool flatten(const Glyphs &g, uint32_t n, int depth, uint32_t *chain, Budget &budget, std::vector<Point> &out)
{
    if (depth >= kMaxDepth || budget.spent())
        return false;
    for (int i = 0; i < depth; ++i)
        if (chain[i] == n)
            return false;
    chain[depth] = n;
    const uint8_t *bytes = nullptr;
    uint32_t length = 0;
    if (!glyphBytes(g, n, &bytes, &length))
        return false;
    if (length == 0)
        return true;
    GlyfGlyph glyph{};
    if (length <= 10 || SfntExtIntGlyf(&glyph, bytes, length) != 0)
        return false;
    bool ok = true;
    if (const GlyfSimple *s = glyfSimple(&glyph)) {
        if (out.size() + s->pointCount > kMaxPoints) {
            ok = false;
        } else {
            double x = 0, y = 0;
            for (uint16_t i = 0; i < s->pointCount; ++i) {
                x += s->points[i].x;
                y += s->points[i].y;
                out.push_back({x, y});
            }
        }
    } else if (const GlyfComposite *c = glyfComposite(&glyph)) {
        const size_t start = out.size();
        for (uint16_t k = 0; ok && k < c->componentCount; ++k) {
            const GlyfComponent &m = c->components[k];
            const size_t base = out.size();
            if (!(ok = flatten(g, m.glyphIndex, depth + 1, chain, budget, out)))
                break;
            const bool transformed = m.flags & (GLYF_WE_HAVE_A_SCALE | GLYF_WE_HAVE_AN_X_AND_Y_SCALE |
                                                GLYF_WE_HAVE_A_TWO_BY_TWO);
            const double xx = m.xscale / 16384.0, xy = m.scale01 / 16384.0, yx = m.scale10 / 16384.0,
                         yy = m.yscale / 16384.0;
            const auto transform = [&] {
                if (!transformed)
                    return;
                for (size_t i = base; i < out.size(); ++i) {
                    const Point p = out[i];
                    out[i] = {p.x * xx + p.y * yx, p.x * xy + p.y * yy};
                }
            };
            const auto move = [&](double dx, double dy) {
                for (size_t i = base; i < out.size(); ++i) {
                    out[i].x += dx;
                    out[i].y += dy;
                }
            };
            if (m.flags & GLYF_ARGS_ARE_XY_VALUES) {
                // Scaled offsets move first and are transformed with the
                // points; otherwise the points are transformed, then moved.
                if (transformed && (m.flags & kScaledComponentOffset)) {
                    move(m.argument1, m.argument2);
                    transform();
                } else {
                    transform();
                    move(m.argument1, m.argument2);
                }
            } else {
                transform();
                const size_t first = start + uint16_t(m.argument1), second = base + uint16_t(m.argument2);
                if (first >= base || second >= out.size()) {
                    ok = false;
                    break;
                }
                move(out[first].x - out[second].x, out[first].y - out[second].y);
            }
        }
    }
    SfntFreeGlyf(&glyph);
    return ok;
}

int roundHalfUp(double v)
{
    return int(std::floor(v + 0.5));
}

// The rounded box of glyph n's flattened points; false when a glyph of its
// tree cannot be read or the box does not fit the header.
bool glyphBox(const Glyphs &g, uint32_t n, int16_t box[4], uint32_t *pass = nullptr)
{
    std::vector<Point> points;
    uint32_t chain[kMaxDepth];
    Budget budget;
    budget.pass = pass;
    if (!flatten(g, n, 0, chain, budget, points))
        return false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const Point p = points[i];
        if (i == 0 || p.x < x0)
            x0 = p.x;
        if (i == 0 || p.y < y0)
            y0 = p.y;
        if (i == 0 || p.x > x1)
            x1 = p.x;
        if (i == 0 || p.y > y1)
            y1 = p.y;
    }
    const int v[4] = {roundHalfUp(x0), roundHalfUp(y0), roundHalfUp(x1), roundHalfUp(y1)};
    for (int i = 0; i < 4; ++i) {
        if (v[i] < INT16_MIN || v[i] > INT16_MAX)
            return false;
        box[i] = int16_t(v[i]);
    }
    return true;
}

} // namespace

bool uglGlyfOutlineBox(const uint8_t *glyf, uint32_t glyfLength, const uint32_t *offsets, uint32_t offsetCount,
                       uint32_t n, int16_t box[4])
{
    return glyphBox(Glyphs{glyf, glyfLength, offsets, offsetCount}, n, box);
}

bool uglFlattenedBox(UGLGlyphBytes source, void *context, uint32_t n, int16_t box[4])
{
    Glyphs g{nullptr, 0, nullptr, 0};
    g.source = source;
    g.context = context;
    return glyphBox(g, n, box);
}

uint32_t uglFollowCompositeBoxes(uint8_t *glyf, uint32_t glyfLength, const uint32_t *offsets, uint32_t offsetCount,
                                 UGLCompositeOrigin origin, void *context)
{
    const Glyphs written{glyf, glyfLength, offsets, offsetCount};
    uint32_t patched = 0, visits = 0;
    for (uint32_t n = 0; n + 1 < offsetCount; ++n) {
        const uint8_t *bytes = nullptr;
        uint32_t length = 0;
        if (!glyphBytes(written, n, &bytes, &length) || length <= 10 || int16_t(bytes[0] << 8 | bytes[1]) >= 0)
            continue;
        const uint8_t *readGlyf = nullptr;
        uint32_t readLength = 0, readCount = 0, readIndex = 0;
        const uint32_t *readOffsets = nullptr;
        if (!origin(context, n, &readGlyf, &readLength, &readOffsets, &readCount, &readIndex))
            continue;
        int16_t before[4], after[4];
        if (!glyphBox(Glyphs{readGlyf, readLength, readOffsets, readCount}, readIndex, before, &visits)
            || !glyphBox(written, n, after, &visits))
            continue;
        if (before[0] == after[0] && before[1] == after[1] && before[2] == after[2] && before[3] == after[3])
            continue;
        uint8_t *header = glyf + offsets[n] + 2;
        for (int i = 0; i < 4; ++i) {
            header[2 * i] = uint8_t(uint16_t(after[i]) >> 8);
            header[2 * i + 1] = uint8_t(uint16_t(after[i]) & 0xFF);
        }
        ++patched;
    }
    return patched;
}
