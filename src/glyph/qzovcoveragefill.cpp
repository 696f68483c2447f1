#include "qzovcoveragefill.h"

#include <QBrush>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// A glyph zoomed far in goes to the toolkit, which keeps no buffer of its
// size.
constexpr int kMaxSide = 2048;
constexpr int64_t kMaxArea = int64_t(1) << 20;
// A whole pixel's area in the cells.
constexpr double kUnit = 65536;

// Floor and ceiling of a value of the buffer's range (0 and up).
inline int floorOf(double v)
{
    return int(v);
}

inline int ceilOf(double v)
{
    const int i = int(v);
    return i + (double(i) < v);
}

// The premultiplied colour c scaled by k / 255.
inline QRgb scaled(QRgb c, uint k)
{
    uint t = (c & 0xff00ff) * k;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    uint u = ((c >> 8) & 0xff00ff) * k;
    u = (u + ((u >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return u | t;
}

// Painting runs on the GUI thread only: one buffer serves every glyph.
std::vector<int32_t> &cellBuffer()
{
    static std::vector<int32_t> cells;
    return cells;
}

// The first and last cell that edges touched in each row.
std::vector<int> &spanBuffer()
{
    static std::vector<int> spans;
    return spans;
}

bool &cellsDirty()
{
    static bool dirty = false;
    return dirty;
}

std::vector<QRgb> &pixelBuffer()
{
    static std::vector<QRgb> pixels;
    return pixels;
}

} // namespace

bool QZOVCoverageFill::begin(QPainter *painter, const QBrush &brush, const QRectF &box)
{
    m_painter = nullptr;
    m_visible = m_open = false;
    if (!painter || !painter->isActive() || !painter->paintEngine()
        || painter->paintEngine()->type() != QPaintEngine::Raster || !painter->testRenderHint(QPainter::Antialiasing)
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver || brush.style() != Qt::SolidPattern)
        return false;
    const QTransform t = painter->deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
        return false;
    const QRectF r = box.translated(t.dx(), t.dy());
    if (!(r.width() >= 0 && r.height() >= 0) || !(std::fabs(r.left()) < 1e6 && std::fabs(r.top()) < 1e6)
        || !(std::fabs(r.right()) < 1e6 && std::fabs(r.bottom()) < 1e6))
        return false;
    m_left = int(std::floor(r.left()));
    m_top = int(std::floor(r.top()));
    m_width = int(std::ceil(r.right())) - m_left;
    m_height = int(std::ceil(r.bottom())) - m_top;
    if (m_width > kMaxSide || m_height > kMaxSide || int64_t(m_width) * m_height > kMaxArea)
        return false;
    m_painter = painter;
    // What falls outside the device, or outside a widget's part of its
    // window, the image's drawing clips.
    m_visible = m_width > 0 && m_height > 0;
    if (!m_visible)
        return true;
    m_color = qPremultiply(brush.color().rgba());
    m_dx = t.dx() - m_left;
    m_dy = t.dy() - m_top;
    // Room for the cell right of the last pixel and the one after it, in
    // whole blocks of eight.
    m_stride = (m_width + 2 + 7) & ~7;
    // The cells stay clear between glyphs: end() clears what edges
    // touched as it reads it. A fill given up before its end (an open
    // contour) leaves them for the next begin to clear whole.
    std::vector<int32_t> &cells = cellBuffer();
    const size_t size = size_t(m_stride) * size_t(m_height) + 1;
    if (cellsDirty())
        std::fill(cells.begin(), cells.end(), 0);
    if (cells.size() < size)
        cells.resize(size, 0);
    cellsDirty() = true;
    m_cells = cells.data();
    std::vector<int> &spans = spanBuffer();
    spans.resize(2 * size_t(m_height));
    for (int y = 0; y < m_height; ++y) {
        spans[2 * size_t(y)] = m_stride;
        spans[2 * size_t(y) + 1] = -1;
    }
    m_spans = spans.data();
    return true;
}

QPointF QZOVCoverageFill::local(const QPointF &p) const
{
    return QPointF(std::clamp(p.x() + m_dx, 0.0, double(m_width)), std::clamp(p.y() + m_dy, 0.0, double(m_height)));
}
// The signed area that an edge covers, spread over the pixels of the rows
// it crosses; summed along a row it gives each pixel's winding coverage
// (the accumulation of font rasterizers such as FreeType's and font-rs).
void QZOVCoverageFill::edge(QPointF p, QPointF q)
{
    if (p.y() == q.y())
        return;
    double dir = kUnit;
    if (p.y() > q.y()) {
        std::swap(p, q);
        dir = -kUnit;
    }
    const double dxdy = (q.x() - p.x()) / (q.y() - p.y());
    double x = p.x();
    const int last = std::min(m_height, ceilOf(q.y()));
    // Members in locals: the cells written below could alias them.
    int32_t *const cells = m_cells;
    int *const spans = m_spans;
    const size_t stride = size_t(m_stride);
    for (int y = floorOf(p.y()); y < last; ++y) {
        int32_t *row = cells + size_t(y) * stride;
        const double dy = std::min(double(y + 1), q.y()) - std::max(double(y), p.y());
        const double next = x + dxdy * dy;
        const double d = dy * dir;
        const double x0 = std::min(x, next), x1 = std::max(x, next);
        const int x0i = floorOf(x0), x1i = ceilOf(x1);
        const double x0floor = x0i, x1ceil = x1i;
        int *span = spans + 2 * size_t(y);
        span[0] = std::min(span[0], x0i);
        span[1] = std::max(span[1], x1i + 1);
        if (x1i <= x0i + 1) {
            // Within one pixel: its share right of the edge's middle.
            const double xmf = 0.5 * (x + next) - x0floor;
            row[x0i] += int32_t(d - d * xmf);
            row[x0i + 1] += int32_t(d * xmf);
        } else {
            const double s = 1 / (x1 - x0);
            const double x0f = x0 - x0floor;
            const double a0 = 0.5 * s * (1 - x0f) * (1 - x0f);
            const double x1f = x1 - x1ceil + 1;
            const double am = 0.5 * s * x1f * x1f;
            row[x0i] += int32_t(d * a0);
            if (x1i == x0i + 2) {
                row[x0i + 1] += int32_t(d * (1 - a0 - am));
            } else {
                const double a1 = s * (1.5 - x0f);
                row[x0i + 1] += int32_t(d * (a1 - a0));
                const int32_t step = int32_t(d * s);
                for (int xi = x0i + 2; xi < x1i - 1; ++xi)
                    row[xi] += step;
                const double a2 = a1 + (x1i - x0i - 3) * s;
                row[x1i - 1] += int32_t(d * (1 - a2 - am));
            }
            row[x1i] += int32_t(d * am);
        }
        x = next;
    }
}

void QZOVCoverageFill::moveTo(const QPointF &p)
{
    if (!m_visible)
        return;
    closeSubpath();
    m_start = m_current = local(p);
    m_open = true;
}

void QZOVCoverageFill::lineTo(const QPointF &p)
{
    if (!m_visible)
        return;
    const QPointF q = local(p);
    edge(m_current, q);
    m_current = q;
}

void QZOVCoverageFill::cubicTo(const QPointF &c1, const QPointF &c2, const QPointF &to)
{
    if (!m_visible)
        return;
    // Cut where FreeType's smooth rasterizer cuts, so that the two cover the pixels alike: halves
    // again and again until both control points lie within a sixth of a pixel of the chord's
    // trisection points (measured, as it does, by |2 p0 - 3 c1 + p3| and |p0 - 3 c2 + 2 p3| per
    // coordinate, at most half a pixel). A finer cut than FreeType's missed its coverage of
    // circles a few pixels across by more than a tie allows.
    struct Arc {
        QPointF p0, c1, c2, p3;
    };
    Arc stack[32];
    int top = 0;
    stack[0] = {m_current, local(c1), local(c2), local(to)};
    // A quadratic curve raised to a cubic one (a TrueType outline drawn as cubics) is cut as
    // FreeType cuts the quadratic.
    const QPointF q1 = 0.5 * (3 * stack[0].c1 - stack[0].p0), q2 = 0.5 * (3 * stack[0].c2 - stack[0].p3);
    if (std::fabs(q1.x() - q2.x()) < 1e-4 && std::fabs(q1.y() - q2.y()) < 1e-4) {
        conicTo(0.5 * (q1 + q2), stack[0].p3);
        return;
    }
    const auto flat = [](const Arc &a) {
        const QPointF u = 2 * a.p3 - 3 * a.c2 + a.p0, v = a.p3 - 3 * a.c1 + 2 * a.p0;
        return std::fabs(u.x()) <= 0.5 && std::fabs(u.y()) <= 0.5 && std::fabs(v.x()) <= 0.5 && std::fabs(v.y()) <= 0.5;
    };
    for (;;) {
        Arc &a = stack[top];
        // Sixteen halvings flatten any curve of the buffer's range.
        if (top < 31 && !flat(a)) {
            const QPointF ab = 0.5 * (a.p0 + a.c1), bc = 0.5 * (a.c1 + a.c2), cd = 0.5 * (a.c2 + a.p3);
            const QPointF abc = 0.5 * (ab + bc), bcd = 0.5 * (bc + cd), m = 0.5 * (abc + bcd);
            const Arc second{m, bcd, cd, a.p3};
            a = {a.p0, ab, abc, m};
            stack[++top] = a;
            stack[top - 1] = second;
            continue;
        }
        edge(a.p0, a.p3);
        if (top == 0)
            break;
        --top;
    }
    m_current = local(to);
}

void QZOVCoverageFill::quadTo(const QPointF &c, const QPointF &to)
{
    if (m_visible)
        conicTo(local(c), local(to));
}

void QZOVCoverageFill::conicTo(const QPointF &p1, const QPointF &p2)
{
    const QPointF p0 = m_current;
    // As FreeType's smooth rasterizer cuts a conic: into a power of two of equal steps, the
    // fewest whose chords keep the second difference over the steps squared within a quarter of
    // a pixel.
    const QPointF d = p0 - 2 * p1 + p2;
    double dd = std::max(std::fabs(d.x()), std::fabs(d.y()));
    int n = 1;
    while (dd > 0.25 && n < 65536) {
        dd /= 4;
        n *= 2;
    }
    const double h = 1.0 / n, h2 = h * h;
    QPointF d1f = 2 * h * (p1 - p0) + h2 * d;
    const QPointF d2f = 2 * h2 * d;
    QPointF from = p0;
    for (int i = 1; i < n; ++i) {
        const QPointF q = from + d1f;
        d1f += d2f;
        edge(from, q);
        from = q;
    }
    edge(from, p2);
    m_current = p2;
}

void QZOVCoverageFill::closeSubpath()
{
    if (!m_visible || !m_open)
        return;
    edge(m_current, m_start);
    m_current = m_start;
    m_open = false;
}

namespace {

// The 257 shades of a colour, one for each coverage step: one look-up a
// pixel. Glyphs come in few colours, so the table of the last is kept.
const QRgb *shadesOf(QRgb color)
{
    static QRgb shades[257] = {};
    static QRgb shaded = 0;
    if (shades[256] != color || shaded != color) {
        for (uint k = 0; k <= 256; ++k)
            shades[k] = scaled(color, (k * 255 + 128) / 256);
        shaded = color;
    }
    return shades;
}

// The premultiplied source s laid over d, rounded as the toolkit's own
// source-over blend rounds, so that an image drawn and a pixel composed
// here come out the same.
inline QRgb over(QRgb s, QRgb d)
{
    return s + scaled(d, 255 - qAlpha(s));
}

// The image the painter paints into, where the coverage can be composed
// into its pixels straight: a 32-bit image of its own (not shared, so its
// pixels are the ones being painted), no clip, full opacity.
QImage *directTarget(QPainter *painter)
{
    QPaintDevice *device = painter->device();
    QPaintEngine *engine = painter->paintEngine();
    if (!device || device->devType() != QInternal::Image || engine->paintDevice() != device
        || painter->hasClipping() || !engine->systemClip().isEmpty() || painter->opacity() != 1.0)
        return nullptr;
    auto *image = static_cast<QImage *>(device);
    const QImage::Format f = image->format();
    if ((f != QImage::Format_ARGB32_Premultiplied && f != QImage::Format_RGB32) || !image->isDetached()
        || image->devicePixelRatio() != 1.0)
        return nullptr;
    return image;
}

// Four cells at a time, from the row's running sum before them (carry,
// brought on past them) to each cell's coverage in 256ths, the cells left
// clear for the next glyph: the same figures as coverIndex gives one cell
// at a time. Untouched cells hold nothing, so a block may start before a
// row's first touched cell and end past its last. The four pixels of a
// block take their shades in one go: shadeInto stores them, shadeOver lays
// them over what is there, as over() does one pixel.
#if defined(__SSE2__)
// The four premultiplied colours c each scaled by its own k / 255 (k in
// both 16-bit halves of its lane), as scaled() rounds: every product and
// sum stays within its 16 bits.
inline __m128i scaledFour(__m128i c, __m128i k)
{
    const __m128i low = _mm_set1_epi32(0x00ff00ff), half = _mm_set1_epi16(0x80);
    __m128i t = _mm_mullo_epi16(_mm_and_si128(c, low), k);
    t = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), half), 8);
    __m128i u = _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(c, 8), low), k);
    u = _mm_andnot_si128(low, _mm_add_epi16(_mm_add_epi16(u, _mm_srli_epi16(u, 8)), half));
    return _mm_or_si128(t, u);
}

// A factor of 0 to 255 in each lane, put in both of its halves.
inline __m128i halves(__m128i k)
{
    return _mm_or_si128(k, _mm_slli_epi32(k, 16));
}

struct Block {
    __m128i k;
    bool empty() const { return _mm_movemask_epi8(_mm_cmpeq_epi32(k, _mm_setzero_si128())) == 0xffff; }
    void store(int32_t *out) const { _mm_storeu_si128(reinterpret_cast<__m128i *>(out), k); }
    // The colour at each coverage, as shadesOf has it: scaled by
    // (k * 255 + 128) / 256.
    __m128i shades(__m128i color) const
    {
        const __m128i f = _mm_srli_epi32(_mm_add_epi32(_mm_sub_epi32(_mm_slli_epi32(k, 8), k), _mm_set1_epi32(128)), 8);
        return scaledFour(color, halves(f));
    }
    void shadeInto(__m128i color, QRgb *out) const
    {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), shades(color));
    }
    void shadeOver(__m128i color, QRgb *out) const
    {
        const __m128i s = shades(color);
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(out));
        // Over clear pixels, as over cells cleared for a glyph, the shades
        // stand as they are.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(d, _mm_setzero_si128())) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), s);
            return;
        }
        const __m128i rest = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(s, 24));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_add_epi32(s, scaledFour(d, halves(rest))));
    }
};
using Colour = __m128i;
inline Colour colourOf(QRgb c)
{
    return _mm_set1_epi32(int32_t(c));
}

template <bool OddEven>
inline Block coverFour(int32_t *cells, __m128i &carry)
{
    const __m128i unit = _mm_set1_epi32(int32_t(kUnit));
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(cells));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(cells), _mm_setzero_si128());
    x = _mm_add_epi32(x, _mm_slli_si128(x, 4));
    x = _mm_add_epi32(x, _mm_slli_si128(x, 8));
    x = _mm_add_epi32(x, carry);
    carry = _mm_shuffle_epi32(x, 0xff);
    const __m128i sign = _mm_srai_epi32(x, 31);
    __m128i cover = _mm_sub_epi32(_mm_xor_si128(x, sign), sign);
    if (OddEven) {
        cover = _mm_and_si128(cover, _mm_set1_epi32(2 * int32_t(kUnit) - 1));
        const __m128i over = _mm_cmpgt_epi32(cover, unit);
        cover = _mm_or_si128(_mm_andnot_si128(over, cover),
                             _mm_and_si128(over, _mm_sub_epi32(_mm_add_epi32(unit, unit), cover)));
    }
    const __m128i over = _mm_cmpgt_epi32(cover, unit);
    cover = _mm_or_si128(_mm_andnot_si128(over, cover), _mm_and_si128(over, unit));
    return {_mm_srli_epi32(_mm_add_epi32(cover, _mm_set1_epi32(128)), 8)};
}
using Carry = __m128i;
inline Carry noCarry()
{
    return _mm_setzero_si128();
}
#else
// The coverage of a row's running sum, in 256ths of a pixel.
inline int coverIndex(int32_t sum, bool oddEven)
{
    constexpr int32_t unit = int32_t(kUnit);
    int32_t cover = sum < 0 ? -sum : sum;
    if (oddEven) {
        cover &= 2 * unit - 1;
        cover = cover > unit ? 2 * unit - cover : cover;
    }
    return (std::min(cover, unit) + 128) >> 8;
}

struct Block {
    int32_t k[4];
    bool empty() const { return (k[0] | k[1] | k[2] | k[3]) == 0; }
    void store(int32_t *out) const { std::memcpy(out, k, sizeof k); }
    void shadeInto(const QRgb *shades, QRgb *out) const
    {
        for (int i = 0; i < 4; ++i)
            out[i] = shades[k[i]];
    }
    void shadeOver(const QRgb *shades, QRgb *out) const
    {
        for (int i = 0; i < 4; ++i)
            out[i] = over(shades[k[i]], out[i]);
    }
};
using Colour = const QRgb *;

template <bool OddEven>
inline Block coverFour(int32_t *cells, int32_t &carry)
{
    Block b;
    for (int i = 0; i < 4; ++i) {
        carry += cells[i];
        cells[i] = 0;
        b.k[i] = coverIndex(carry, OddEven);
    }
    return b;
}
using Carry = int32_t;
inline Carry noCarry()
{
    return 0;
}
#endif

// Cells [from, to) of a row turned into coverage and cleared; the pixels
// of cells [lo, hi) get their shades, cell x on line[offset + x]: laid over
// what is there (Over) or stored. Blocks start on a multiple of four cells:
// the rows' length is a multiple of eight.
template <bool OddEven, bool Over>
void sweepRow(int32_t *row, int from, int to, int lo, int hi, QRgb color, const QRgb *shades, QRgb *line,
              int offset)
{
#if defined(__SSE2__)
    const Colour colour = colourOf(color);
#else
    (void)color;
    const Colour colour = shades;
#endif
    Carry carry = noCarry();
    for (int x = from & ~3; x < to; x += 4) {
        const Block b = coverFour<OddEven>(row + x, carry);
        if (b.empty())
            continue;
        if (x >= lo && x + 4 <= hi) {
            QRgb *out = line + (offset + x);
            if (Over)
                b.shadeOver(colour, out);
            else
                b.shadeInto(colour, out);
            continue;
        }
        int32_t k[4];
        b.store(k);
        for (int i = 0; i < 4; ++i)
            if (k[i] && x + i >= lo && x + i < hi) {
                QRgb &p = line[offset + x + i];
                p = Over ? over(shades[k[i]], p) : shades[k[i]];
            }
    }
}

#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
// The same, eight cells at a time, where the processor has AVX2: half the
// blocks for the same figures.
#define KYV_WIDE_SWEEP 1
__attribute__((target("avx2"))) inline __m256i scaledEight(__m256i c, __m256i k)
{
    const __m256i low = _mm256_set1_epi32(0x00ff00ff), half = _mm256_set1_epi16(0x80);
    __m256i t = _mm256_mullo_epi16(_mm256_and_si256(c, low), k);
    t = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), half), 8);
    __m256i u = _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi16(c, 8), low), k);
    u = _mm256_andnot_si256(low, _mm256_add_epi16(_mm256_add_epi16(u, _mm256_srli_epi16(u, 8)), half));
    return _mm256_or_si256(t, u);
}

template <bool OddEven, bool Over>
__attribute__((target("avx2"))) void sweepRowWide(int32_t *row, int from, int to, int lo, int hi, QRgb color,
                                                  const QRgb *shades, QRgb *line, int offset)
{
    const __m256i unit = _mm256_set1_epi32(int32_t(kUnit)), zero = _mm256_setzero_si256();
    const __m256i colour = _mm256_set1_epi32(int32_t(color));
    __m256i carry = zero;
    for (int x = from & ~7; x < to; x += 8) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(row + x), zero);
        // The running sum within each half, then the first half's carried
        // into the second.
        v = _mm256_add_epi32(v, _mm256_slli_si256(v, 4));
        v = _mm256_add_epi32(v, _mm256_slli_si256(v, 8));
        v = _mm256_add_epi32(v, _mm256_shuffle_epi32(_mm256_permute2x128_si256(v, v, 0x08), 0xff));
        v = _mm256_add_epi32(v, carry);
        carry = _mm256_permutevar8x32_epi32(v, _mm256_set1_epi32(7));
        __m256i cover = _mm256_abs_epi32(v);
        if (OddEven) {
            cover = _mm256_and_si256(cover, _mm256_set1_epi32(2 * int32_t(kUnit) - 1));
            cover = _mm256_min_epi32(cover, _mm256_sub_epi32(_mm256_add_epi32(unit, unit), cover));
        }
        cover = _mm256_min_epi32(cover, unit);
        const __m256i k = _mm256_srli_epi32(_mm256_add_epi32(cover, _mm256_set1_epi32(128)), 8);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(k, zero)) == -1)
            continue;
        if (x >= lo && x + 8 <= hi) {
            auto *o = reinterpret_cast<__m256i *>(line + (offset + x));
            const __m256i f = _mm256_srli_epi32(
                _mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(k, 8), k), _mm256_set1_epi32(128)), 8);
            const __m256i s = scaledEight(colour, _mm256_or_si256(f, _mm256_slli_epi32(f, 16)));
            if (!Over) {
                _mm256_storeu_si256(o, s);
                continue;
            }
            const __m256i d = _mm256_loadu_si256(o);
            if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(d, zero)) == -1) {
                _mm256_storeu_si256(o, s);
                continue;
            }
            const __m256i rest = _mm256_sub_epi32(_mm256_set1_epi32(255), _mm256_srli_epi32(s, 24));
            const __m256i under = scaledEight(d, _mm256_or_si256(rest, _mm256_slli_epi32(rest, 16)));
            _mm256_storeu_si256(o, _mm256_add_epi32(s, under));
            continue;
        }
        alignas(32) int32_t ks[8];
        _mm256_store_si256(reinterpret_cast<__m256i *>(ks), k);
        for (int i = 0; i < 8; ++i)
            if (ks[i] && x + i >= lo && x + i < hi) {
                QRgb &p = line[offset + x + i];
                p = Over ? over(shades[ks[i]], p) : shades[ks[i]];
            }
    }
}

bool wideSweep()
{
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide;
}
#else
bool wideSweep()
{
    return false;
}
#endif

template <bool OddEven, bool Over>
inline void sweepRowAny(bool wide, int32_t *row, int from, int to, int lo, int hi, QRgb color, const QRgb *shades,
                        QRgb *line, int offset)
{
#if defined(KYV_WIDE_SWEEP)
    if (wide) {
        sweepRowWide<OddEven, Over>(row, from, to, lo, hi, color, shades, line, offset);
        return;
    }
#endif
    sweepRow<OddEven, Over>(row, from, to, lo, hi, color, shades, line, offset);
}

} // namespace

void QZOVCoverageFill::end(Qt::FillRule rule)
{
    if (rule == Qt::OddEvenFill)
        sweep<true>();
    else
        sweep<false>();
}

template <bool OddEven>
void QZOVCoverageFill::sweep()
{
    if (!m_painter || !m_visible)
        return;
    closeSubpath();
    // Members in locals: the pixels written below could alias them.
    const int width = m_width, height = m_height, left = m_left, top = m_top;
    const size_t stride = size_t(m_stride);
    int32_t *const cells = m_cells;
    const int *const spans = m_spans;
    const QRgb color = m_color;
    const QRgb *shades = shadesOf(color);
    const bool wide = wideSweep();
    // A row's touched cells, cleared without being read.
    const auto clearRow = [&](int y) {
        const int from = spans[2 * size_t(y)], to = spans[2 * size_t(y) + 1];
        if (from < to)
            std::fill(cells + size_t(y) * stride + from, cells + size_t(y) * stride + to, 0);
    };
    QPainter *painter = m_painter;
    m_painter = nullptr;
    cellsDirty() = false;
    if (QImage *target = directTarget(painter)) {
        // Composed into the device's pixels: only the touched spans, and of
        // those only what lies on the device.
        const int y0 = std::max(0, -top), y1 = std::min(height, target->height() - top);
        const int xLow = std::max(0, -left), xHigh = std::min(width, target->width() - left);
        uchar *bits = target->bits();
        const qsizetype bpl = target->bytesPerLine();
        for (int y = 0; y < height; ++y) {
            const int from = spans[2 * size_t(y)], to = spans[2 * size_t(y) + 1];
            if (from >= to)
                continue;
            if (y < y0 || y >= y1) {
                clearRow(y);
                continue;
            }
            // Pixel x of the buffer is left + x of the device line.
            QRgb *line = reinterpret_cast<QRgb *>(bits + qsizetype(top + y) * bpl);
            sweepRowAny<OddEven, true>(wide, cells + size_t(y) * stride, from, to, xLow, xHigh, color, shades, line,
                                       left);
        }
        return;
    }
    // Only the cells that edges touched can be covered: every contour is
    // closed, so each row's running sum comes back to nothing after its
    // last touched cell. The image is the box of the touched spans.
    int x0 = width, x1 = 0, y0 = height, y1 = 0;
    for (int y = 0; y < height; ++y) {
        const int from = std::min(spans[2 * size_t(y)], width), to = std::min(spans[2 * size_t(y) + 1], width);
        if (from >= to)
            continue;
        x0 = std::min(x0, from);
        x1 = std::max(x1, to);
        y0 = std::min(y0, y);
        y1 = y + 1;
    }
    if (x0 >= x1 || y0 >= y1) {
        for (int y = 0; y < height; ++y)
            clearRow(y);
        return;
    }
    const int w = x1 - x0;
    std::vector<QRgb> &pixels = pixelBuffer();
    pixels.assign(size_t(w) * size_t(y1 - y0), 0);
    for (int y = 0; y < height; ++y) {
        const int from = spans[2 * size_t(y)], to = spans[2 * size_t(y) + 1];
        if (from >= to)
            continue;
        if (y < y0 || y >= y1) {
            clearRow(y);
            continue;
        }
        QRgb *out = pixels.data() + size_t(y - y0) * size_t(w);
        sweepRowAny<OddEven, false>(wide, cells + size_t(y) * stride, from, to, x0, x1, color, shades, out, -x0);
    }
    const QTransform t = painter->deviceTransform();
    const QImage image(reinterpret_cast<const uchar *>(pixels.data()), w, y1 - y0, w * int(sizeof(QRgb)),
                       QImage::Format_ARGB32_Premultiplied);
    painter->drawImage(QPointF(left + x0 - t.dx(), top + y0 - t.dy()), image);
}

bool fillGlyphPath(QPainter *painter, const QPainterPath &path, const QBrush &brush)
{
    QZOVCoverageFill fill;
    if (!fill.begin(painter, brush, path.controlPointRect()))
        return false;
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element &e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            fill.moveTo(e);
            break;
        case QPainterPath::LineToElement:
            fill.lineTo(e);
            break;
        case QPainterPath::CurveToElement:
            if (i + 2 < n) {
                fill.cubicTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
                i += 2;
            }
            break;
        default:
            break;
        }
    }
    fill.end(path.fillRule());
    return true;
}
