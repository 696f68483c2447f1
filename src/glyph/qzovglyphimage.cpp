/*
 * Keeps a glyph as an 8-bit pixel grid, 0 for blank and 255 for full ink, with a box in glyph
 * units, and converts it from and to images, packed bitmaps and run records. Grid rows run
 * downwards from the top while the box's y axis points up; unitsPerPixelX and unitsPerPixelY link
 * the two. Edits enter through setPixel, which uses crop to grow the grid or trim it to its ink
 * and to move the box along. draw first tries to write straight into the paint device through
 * layOnPaper, and otherwise paints a cached coloured copy that edits discard.
 */
#include "qzovglyphimage.h"

#include "qzovmessage.h"
#include "qzovpaintmapping.h"
#include "qzovplaintarget.h"
#include "rwbcharacter.h"
#include "rwbheader.h"
#include "sfntebdt.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The lineOrder value for which the lines of a run record are columns; any other value means rows.
const int kColumnLines = 21;

// Built once: every new or normalized grid takes it.
const QVector<QRgb> &invertedGrey()
{
    // Ink 0 shows white and 255 black; a value of 200 shows as grey 55.
    static const QVector<QRgb> table = [] {
        QVector<QRgb> t(256);
        for (int i = 0; i < 256; ++i)
            t[i] = qRgb(255 - i, 255 - i, 255 - i);
        return t;
    }();
    return table;
}

// Halves away from zero, as everywhere in the glyph model, held to a range
// so that values read from a file convert to int defined.
int roundHalfAway(double v, int low = -(1 << 30), int high = 1 << 30)
{
    // std::clamp lets NaN through, and converting it to int is undefined. The default limits also
    // leave room for the small additions callers make.
    if (std::isnan(v))
        return 0;
    return int(std::clamp(QZOVPaintMapping::round(v), double(low), double(high)));
}

bool sizeFits(int width, int height)
{
    return width > 0 && height > 0 && width <= QZOVGlyphImage::maxSide && height <= QZOVGlyphImage::maxSide &&
           int64_t(width) * height <= QZOVGlyphImage::maxPixels;
}

// Bit t of a packed block, counted from the most significant bit of byte 0.
int bitAt(const uint8_t *data, uint64_t t)
{
    // Bit 10 is in byte 1, shifted down by 5: the third bit from the top.
    return (data[t / 8] >> (7 - t % 8)) & 1;
}

} // namespace

QZOVGlyphImage::QZOVGlyphImage() = default;

QZOVGlyphImage::QZOVGlyphImage(int width, int height)
{
    if (sizeFits(width, height))
        makeGray8(m_pixels, QSize(width, height));
}

QZOVGlyphImage::QZOVGlyphImage(double emSize, double yOrigin, int pixelWidth, int pixelHeight, const QImage &source)
    : m_pixels(source)
{
    // The grid becomes pure 0 and 255 whatever the source's format; its size stays the same, so
    // source.width() still holds below.
    normalizeGray8(m_pixels);
    if (emSize > 0 && pixelWidth > 0 && pixelHeight > 0) {
        m_emSize = emSize;
        m_pixelWidth = pixelWidth;
        m_pixelHeight = pixelHeight;
        const double ux = unitsPerPixelX(), uy = unitsPerPixelY();
        m_right = source.width() * ux;
        // yOrigin is rounded to whole pixels first. With 50 units per pixel, -120 is -2.4 pixels
        // and rounds to -2, so 20 rows put the top at 18 * 50 = 900.
        m_top = (roundHalfAway(yOrigin / uy) + source.height()) * uy;
        m_advance = m_right;
    }
}

// Reads a packed bitmap: step is the distance in bits from pixel to pixel, depth how many bits at
// the end of each step count, bitsPerRow the distance between rows. Data that is refused leaves a
// blank grid, but the metrics are still set.
QZOVGlyphImage::QZOVGlyphImage(double emSize, double advance, int pixelWidth, int pixelHeight, int leftBearingPx,
                               int topBearingPx, int width, int rows, int depth, int step, int bitsPerRow,
                               int rowOrder, const uint8_t *data, size_t dataSize)
{
    if (sizeFits(width, rows))
        makeGray8(m_pixels, QSize(width, rows));
    // The last bit read is that of the last pixel of the farthest row; a
    // block that does not hold it is refused whole.
    const bool readable = !m_pixels.isNull() && data && depth >= 1 && depth <= 8 && step >= depth &&
                          bitsPerRow >= 0 &&
                          uint64_t(bitsPerRow) * uint64_t(rows - 1) + uint64_t(step) * uint64_t(width) <=
                              uint64_t(dataSize) * 8;
    if (readable && depth == 8 && step == 8 && bitsPerRow % 8 == 0) {
        // Whole bytes, as FreeType's grey images come: each row as it is.
        for (int i = 0; i < rows; ++i) {
            // A negative rowOrder means the rows are stored bottom up: of 10 rows, grid row 0 then
            // comes from stored row 9.
            const int r = rowOrder >= 0 ? i : rows - 1 - i;
            std::memcpy(m_pixels.scanLine(i), data + size_t(bitsPerRow / 8) * size_t(r), size_t(width));
        }
    } else if (readable) {
        const int top = (1 << depth) - 1;
        for (int i = 0; i < rows; ++i) {
            const int r = rowOrder >= 0 ? i : rows - 1 - i;
            uchar *out = m_pixels.scanLine(i);
            for (int j = 0; j < width; ++j) {
                // Index of the pixel's last bit. With bitsPerRow 16, step 4 and depth 4, pixel 2
                // of row 1 ends at 16 + 12 - 1 = 27 and covers bits 24 to 27, the upper half of
                // byte 3.
                const uint64_t last = uint64_t(bitsPerRow) * uint64_t(r) + uint64_t(step) * uint64_t(j + 1) - 1;
                // Pixels that cross a byte boundary are read bit by bit.
                int value = 0;
                for (int b = depth - 1; b >= 0; --b)
                    value = (value << 1) | bitAt(data, last - uint64_t(b));
                // Stretches the depth's range to 0..255: at depth 2, top is 3 and the value 1
                // becomes 85.
                out[j] = uchar(value * 255 / top);
            }
        }
    }
    if (pixelWidth > 0 && pixelHeight > 0) {
        m_emSize = emSize;
        m_pixelWidth = pixelWidth;
        m_pixelHeight = pixelHeight;
        m_advance = advance;
        const double ux = unitsPerPixelX(), uy = unitsPerPixelY();
        m_left = leftBearingPx * ux;
        // Adding as double keeps extreme bearings from overflowing int. A bearing of 2 and a width
        // of 10 at 50 units per pixel give 600.
        m_right = (double(leftBearingPx) + width) * ux;
        m_top = topBearingPx * uy;
        m_bottom = (double(topBearingPx) - rows) * uy;
    }
}

// Has a scale but no pixels; with a positive scale, setPixel can start the grid from here.
QZOVGlyphImage::QZOVGlyphImage(double emSize, int pixelWidth, int pixelHeight)
    : m_emSize(emSize), m_pixelWidth(pixelWidth), m_pixelHeight(pixelHeight)
{
}

// Decodes a run record. Each line lists boundaries at which ink starts and stops in turn, closed
// by RWB_BITMAP_ROW_END. A record of another format, or without a header, leaves the image without
// pixels.
QZOVGlyphImage::QZOVGlyphImage(const RwbCharacter *record, int lineOrder)
{
    if (!record || (record->flags & RWB_FORMAT_MASK) != RWB_FORMAT_BITMAP || !record->header)
        return;
    const int xMin = roundHalfAway(rwb_get_xmin(record));
    const int yMax = roundHalfAway(rwb_get_ymax(record));
    const int width = roundHalfAway(rwb_get_xsize(record));
    const int height = roundHalfAway(rwb_get_ysize(record)) + 1;
    m_emSize = rwb_get_unit(record, 0);
    // The em counts as that many pixels, so for a whole-number unit one pixel is one glyph unit
    // and the box can be set from pixel counts.
    m_pixelWidth = m_pixelHeight = int(m_emSize);
    m_lsb = rwb_get_lsb(record);
    m_advance = rwb_get_width(record);
    // Record positions start at 1 and pixel 1 covers 0 to 1, so the left edge lies one below xMin.
    m_left = xMin - 1;
    m_top = yMax;
    if (!sizeFits(width, height))
        return;
    makeGray8(m_pixels, QSize(width, height));
    m_right = m_left + width;
    m_bottom = m_top - height;

    const uint16_t *runs = rwb_get_bitmap_runs(record);
    const int32_t *index = rwb_get_bitmap_row_index(record);
    // Counts and starts come from a file: each is checked against the
    // record's storage before it is followed.
    const int runCount = std::min(rwb_get_bitmap_run_count(record), record->bitmapRunCapacity);
    // The table begins with two words, the run word count and the line count, which
    // toOutlineRecord also writes; only the rest holds line starts.
    const int lines = std::min(rwb_get_bitmap_rows(record), record->bitmapTableCapacity - 2);
    if (!runs || !index || runCount <= 0)
        return;
    for (int n = 1; n <= lines; ++n) {
        // Starts count from 1. One outside the runs drops only its own line.
        const int start = index[n - 1];
        if (start < 1 || start > runCount)
            continue;
        bool ink = false;
        int opened = 0;
        // Boundaries 3 and 7 ink pixels 3 to 6. The runCount test ends the line when the end mark
        // is missing, and an opening without a closing boundary adds no ink.
        for (int w = start - 1; w < runCount && runs[w] != RWB_BITMAP_ROW_END; ++w) {
            const int k = runs[w];
            if (ink) {
                // Pixels from the opening boundary up to this one are ink.
                for (int p = opened; p < k; ++p) {
                    const int column = lineOrder == kColumnLines ? n - xMin : p - xMin;
                    const int row = lineOrder == kColumnLines ? yMax - p : yMax - n;
                    // The box comes from the header and the runs may disagree with it, so ink
                    // outside the grid is dropped.
                    if (column >= 0 && column < width && row >= 0 && row < height)
                        m_pixels.scanLine(row)[column] = 255;
                }
            }
            opened = k;
            ink = !ink;
        }
    }
}

// The coloured image is not taken over; draw makes one when the copy needs it.
QZOVGlyphImage::QZOVGlyphImage(const QZOVGlyphImage &other)
    : m_pixels(other.m_pixels), m_emSize(other.m_emSize), m_pixelWidth(other.m_pixelWidth),
      m_pixelHeight(other.m_pixelHeight), m_left(other.m_left), m_right(other.m_right), m_top(other.m_top),
      m_bottom(other.m_bottom), m_lsb(other.m_lsb), m_advance(other.m_advance)
{
}

QZOVGlyphImage &QZOVGlyphImage::operator=(const QZOVGlyphImage &other)
{
    if (this != &other) {
        // The colour cache belongs to the image that drew it.
        m_pixels = other.m_pixels;
        m_colorImage.reset();
        m_emSize = other.m_emSize;
        m_pixelWidth = other.m_pixelWidth;
        m_pixelHeight = other.m_pixelHeight;
        m_left = other.m_left;
        m_right = other.m_right;
        m_top = other.m_top;
        m_bottom = other.m_bottom;
        m_lsb = other.m_lsb;
        m_advance = other.m_advance;
    }
    return *this;
}

QZOVGlyphImage::~QZOVGlyphImage() = default;

// Gives 0 when the pixel size is unknown, so callers that divide by it must test first, as
// pixelAtDevice does.
double QZOVGlyphImage::unitsPerPixelX() const
{
    return m_pixelWidth > 0 ? m_emSize / m_pixelWidth : 0;
}

double QZOVGlyphImage::unitsPerPixelY() const
{
    return m_pixelHeight > 0 ? m_emSize / m_pixelHeight : 0;
}

int QZOVGlyphImage::pixel(const QPoint &p) const
{
    // Outside the grid there is no ink. togglePixel relies on this to set a pixel beyond the edge
    // to 255.
    if (isEmpty() || p.x() < 0 || p.y() < 0 || p.x() >= width() || p.y() >= height())
        return 0;
    return m_pixels.constScanLine(p.y())[p.x()];
}

bool QZOVGlyphImage::pixelInRun(int line, int position, int lineOrder) const
{
    const QPoint p = lineOrder == kColumnLines ? QPoint(line - 1, height() - position)
                                               : QPoint(position - 1, height() - line);
    return pixel(p) != 0;
}

// Writes the run form that the record constructor reads. The caller owns the result; null means
// that no record could be made or that the grid does not fit it.
RwbCharacter *QZOVGlyphImage::toOutlineRecord(int lineOrder) const
{
    RwbCharacter *rec = rwb_new();
    if (!rec || rwb_resize_points(rec, 0, 0)) {
        rwb_delete(&rec);
        return nullptr;
    }
    rwb_set_format(rec, RWB_FORMAT_BITMAP);
    rwb_set_unit(rec, int(m_emSize));
    const bool columns = lineOrder == kColumnLines;
    const int lines = isEmpty() ? 0 : columns ? width() : height();
    const int length = isEmpty() ? 0 : columns ? height() : width();
    uint16_t *runs = rwb_get_bitmap_runs(rec);
    int32_t *table = rec->bitmapTable;
    const int runCapacity = rwb_get_bitmap_capacity(rec);
    int words = 0;
    int smallest = RWB_BITMAP_ROW_END, largest = 0;
    // Boundaries are 16-bit and must stay below the line end mark; lines
    // and run words must fit the record: a grid that does not is refused.
    bool fits = length + 1 < RWB_BITMAP_ROW_END && lines <= rwb_get_bitmap_size(rec);
    for (int n = 1; fits && n <= lines; ++n) {
        // Start of line n, counted from 1 and placed behind the table's two leading words.
        table[2 + n - 1] = words + 1;
        bool ink = false;
        // Going one position past the end closes a run that touches the edge: in a row of 4 with
        // ink on 2 to 4, the words are 2, 5 and the end mark.
        for (int p = 1; fits && p <= length + 1; ++p) {
            const bool here = p <= length && pixelInRun(n, p, lineOrder);
            if (here == ink)
                continue;
            if (words >= runCapacity) {
                fits = false;
                break;
            }
            runs[words++] = uint16_t(p);
            smallest = std::min(smallest, p);
            largest = std::max(largest, p);
            ink = here;
        }
        // The end mark needs room as well, so a blank line still takes one word.
        if (fits && words < runCapacity)
            runs[words++] = RWB_BITMAP_ROW_END;
        else
            fits = false;
    }
    if (!fits) {
        postMessage(QCoreApplication::translate("QZOVGlyphImage",
                                                "[ERROR] Glyph image of %1 x %2 pixels is too large for a bitmap "
                                                "character record.")
                        .arg(width())
                        .arg(height()),
                    true);
        rwb_delete(&rec);
        return nullptr;
    }
    table[0] = words;
    table[1] = lines;
    // Without ink no boundary was recorded; these values give low 1 and high 0, an empty extent.
    if (largest == 0)
        smallest = largest = 1;
    float *header = rec->header;
    // The largest boundary is a closing one, just past the ink: 2 and 5 give an extent of 2 to 4.
    const float low = float(smallest), high = float(largest - 1);
    header[RWB_H_XMIN] = columns ? 1.0f : low;
    header[RWB_H_XMAX] = columns ? float(lines) : high;
    header[RWB_H_YMIN] = columns ? low : 1.0f;
    header[RWB_H_YMAX] = columns ? high : float(lines);
    header[RWB_H_XSIZE] = header[RWB_H_XMAX] - header[RWB_H_XMIN] + 1;
    // Leaves out the end marks, one per line, so that only boundaries count.
    rec->pointCount = words - lines;
    header[RWB_H_POINT_COUNT] = float(rec->pointCount);
    rwb_set_width(rec, m_advance);
    rwb_set_lsb(rec, m_lsb);
    return rec;
}

// Packs the grid at one bit per pixel. Only full ink of 255 sets a bit, so lighter greys become
// blank.
bool QZOVGlyphImage::toBitmapRecord(EblcGlyphEntry *entry) const
{
    const int w = isEmpty() ? 0 : width(), h = isEmpty() ? 0 : height();
    if (ttBitmapAlloc(entry, w, h) != SFNT_OK)
        return false;
    // Rows are padded to whole bytes: 10 pixels take 2. In such a row, pixel 10 - 1 = 9 is the bit
    // 0x40 of byte 1.
    const int rowBytes = (w + 7) / 8;
    if (w > 0 && (!entry->bitmap || entry->bitmapSize < uint32_t(rowBytes * h)))
        return false;
    for (int y = 0; y < h; ++y) {
        const uchar *line = m_pixels.constScanLine(y);
        for (int x = 0; x < w; ++x)
            if (line[x] == 255)
                entry->bitmap[y * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
    // Glyph units to pixels, held to what one byte of the metrics can say.
    auto pixels = [this](double v, int perEm, int low, int high) {
        // An advance of 620 at 20 pixels per em of 1000 is 12.4 and becomes 12. Without the
        // limits, the casts below would wrap larger values.
        return m_emSize > 0 ? roundHalfAway(v * perEm / m_emSize, low, high) : 0;
    };
    entry->metrics.horiBearingX = int8_t(pixels(m_left, m_pixelWidth, -128, 127));
    entry->metrics.horiBearingY = int8_t(pixels(m_top, m_pixelHeight, -128, 127));
    entry->metrics.horiAdvance = uint8_t(pixels(m_advance, m_pixelWidth, 0, 255));
    entry->metrics.vertBearingX = 0;
    entry->metrics.vertBearingY = 0;
    entry->metrics.vertAdvance = 0;
    return true;
}

// Finds the grid position under a device point. It may lie outside the grid, even at negative
// coordinates, which setPixel takes as a request to grow. Without a scale the result is (0, 0).
QPoint QZOVGlyphImage::pixelAtDevice(const QPointF &device, const QZOVPaintMapping &mapping) const
{
    const double ux = unitsPerPixelX(), uy = unitsPerPixelY();
    if (ux <= 0 || uy <= 0)
        return QPoint(0, 0);
    double x = 0, y = 0;
    mapping.fromDevice(device.x(), device.y(), &x, &y);
    // Far positions are clamped so that the integer conversion stays defined;
    // setPixel refuses them.
    const double limit = 4.0 * maxSide;
    // floor, not truncation: with the left edge at 100 and 50 units per pixel, x = 90 gives column
    // -1, where truncation would give 0.
    const double column = std::floor((x - m_left) / ux), row = std::floor((m_top - y) / uy);
    if (std::isnan(column) || std::isnan(row))
        return QPoint(0, 0);
    return QPoint(int(std::clamp(column, -limit, limit)), int(std::clamp(row, -limit, limit)));
}

void QZOVGlyphImage::togglePixel(const QPoint &position)
{
    // The complement swaps 0 and 255 and mirrors greys: 200 becomes 55.
    setPixel(position, ~pixel(position) & 0xFF);
}

// Keeps the em, pixel size and advance, so that setPixel can begin a new grid at the same scale.
void QZOVGlyphImage::resetBox()
{
    m_pixels = QImage();
    m_colorImage.reset();
    m_left = m_right = m_top = m_bottom = 0;
}

// Sets one pixel and leaves the grid trimmed to its ink. Trimming or growing can move the top left
// corner, so a position found before the call may name another pixel afterwards.
void QZOVGlyphImage::setPixel(const QPoint &position, int value)
{
    const int x = position.x(), y = position.y();
    if (isEmpty()) {
        if (m_pixelWidth <= 0 || m_pixelHeight <= 0)
            return;
        makeGray8(m_pixels, QSize(1, 1));
        const double ux = unitsPerPixelX(), uy = unitsPerPixelY();
        // The position counts from the glyph origin here, y downwards: (2, -5) at 50 units per
        // pixel gives left 100 and top 250.
        m_left = x * ux;
        m_right = m_left + ux;
        m_top = -y * uy;
        m_bottom = m_top - uy;
        setPixel(QPoint(0, 0), value);
        return;
    }
    if (x < 0 || y < 0 || x >= width() || y >= height()) {
        // Grows the grid just enough. For a 4 x 4 grid and the position (-2, 5), the corner is
        // (-2, 0), the size 6 x 6, and the pixel lands at (0, 5).
        const QPoint at(std::min(x, 0), std::min(y, 0));
        const QSize size(std::max(width(), x + 1) - at.x(), std::max(height(), y + 1) - at.y());
        if (!sizeFits(size.width(), size.height()))
            return;
        crop(at, size);
        setPixel(QPoint(x - at.x(), y - at.y()), value);
        return;
    }
    m_pixels.scanLine(y)[x] = uchar(value);
    m_colorImage.reset();
    const QRect ink = inkBox(m_pixels);
    if (ink.size() == m_pixels.size())
        return;
    // The last ink is gone. This also undoes the 1 x 1 grid made above when the value was 0.
    if (ink.isNull()) {
        resetBox();
        return;
    }
    crop(ink.topLeft(), ink.size());
}

// Takes the rectangle at p of size s as the new grid. p may be negative and s may reach past the
// old edge; the added pixels are blank.
void QZOVGlyphImage::crop(const QPoint &p, const QSize &s)
{
    if (s.width() < 0 || s.height() < 0 || (!s.isEmpty() && !sizeFits(s.width(), s.height())))
        return;
    QImage grid;
    makeGray8(grid, s);
    // Only one offset per axis is non-zero: p.x() = -2 shifts the old pixels to column 2, while
    // p.x() = 3 starts reading at column 3.
    copyPixels(grid, m_pixels, QPoint(std::max(0, -p.x()), std::max(0, -p.y())),
               QPoint(std::max(0, p.x()), std::max(0, p.y())), s);
    m_pixels = grid;
    m_colorImage.reset();
    const double ux = unitsPerPixelX(), uy = unitsPerPixelY();
    // The box follows the corner, and right and bottom are derived from the new size. Rows count
    // down and units up, hence the minus for the top.
    m_left += p.x() * ux;
    m_top -= p.y() * uy;
    m_right = m_left + s.width() * ux;
    m_bottom = m_top - s.height() * uy;
}

// Shifts the box only. The pixels stay as they are, so the cached coloured image remains valid,
// and the advance is left alone.
void QZOVGlyphImage::moveBy(double dx, double dy)
{
    m_left += dx;
    m_right += dx;
    m_top += dy;
    m_bottom += dy;
}

QRect QZOVGlyphImage::inkRect() const
{
    return inkBox(m_pixels);
}

namespace {

// Shared by all images: when set, layOnPaper declines and draw goes through the painter.
bool s_drawnByToolkitAlways = false;
long s_laidOnPaper = 0;

// Each 8-bit channel of c times k / 255, rounded as the toolkit's blends
// round.
inline QRgb byteMul(QRgb c, uint k)
{
    // Works on two channels at once, each with 8 spare bits above it for the product. A channel of
    // 200 times 128 gives 25600, and the rounding turns that into 100.
    uint t = (c & 0xff00ff) * k;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    uint u = ((c >> 8) & 0xff00ff) * k;
    u = (u + ((u >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return u | t;
}

// One premultiplied colour for each of the 256 inks, as the coloured image
// holds them.
void inkTable(const QColor &colour, QRgb ink[256])
{
    const int a = colour.alpha(), red = colour.red(), green = colour.green(), blue = colour.blue();
    for (int v = 0; v < 256; ++v) {
        // Coverage and alpha combine into k, and the channels are scaled by it as the
        // premultiplied format demands: ink 255 with alpha 128 gives k = 128 and turns red 255
        // into 128.
        const int k = v * a / 255;
        ink[v] = qRgba(red * k / 255, green * k / 255, blue * k / 255, k);
    }
}

} // namespace

void QZOVGlyphImage::setDrawnByToolkitAlways(bool on)
{
    s_drawnByToolkitAlways = on;
}

long QZOVGlyphImage::laidOnPaperCount()
{
    return s_laidOnPaper;
}

// Writes the glyph straight into the device's image, skipping the painter. True means nothing is
// left to draw; false means nothing was written and the caller must draw. The paper is taken as
// opaque, which draw checks.
bool QZOVGlyphImage::layOnPaper(QPainter *painter, const QRectF &target, const QColor &colour,
                                const QColor &paper) const
{
    QRect bounds;
    QImage *image = s_drawnByToolkitAlways ? nullptr : plainRasterTarget(painter, &bounds);
    const QTransform t = painter->deviceTransform();
    if (!image || t.type() > QTransform::TxTranslate)
        return false;
    // The toolkit draws an image of its own size at a shift rounded to
    // whole pixels.
    const QRectF device = target.translated(t.dx(), t.dy());
    const int w = width(), h = height();
    // Any scaling rules this path out. The negated range test also turns away NaN and keeps qRound
    // within int.
    if (device.width() != w || device.height() != h || !(std::fabs(device.x()) < 1e6 && std::fabs(device.y()) < 1e6))
        return false;
    const int x0 = qRound(device.x()), y0 = qRound(device.y());
    // Each ink over the paper, as the toolkit's source-over blend sets it:
    // nothing of the device needs reading back. A grid draws every cell in
    // the same two colours.
    thread_local QRgb laid[256];
    thread_local QRgb laidInk = 0, laidPaper = 0;
    thread_local bool made = false;
    const QRgb under = paper.rgba() | 0xff000000u;
    // The table is kept per thread and made again only when one of the two colours changes.
    if (!made || laidInk != colour.rgba() || laidPaper != under) {
        QRgb ink[256];
        inkTable(colour, ink);
        // The paper is weighted by 255 minus the ink's alpha: ink 0 leaves the paper as it is, and
        // full ink of an opaque colour hides it.
        for (int v = 0; v < 256; ++v)
            laid[v] = ink[v] + byteMul(under, qAlpha(~ink[v]));
        laidInk = colour.rgba();
        laidPaper = under;
        made = true;
    }
    ++s_laidOnPaper;
    const QRect area = QRect(x0, y0, w, h) & bounds;
    // Wholly outside the bounds there is nothing to paint, which still counts as done.
    if (area.isEmpty())
        return true;
    // Detached before any pixel is written, should the image share them.
    uchar *bits = image->bits();
    const qsizetype bpl = image->bytesPerLine();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // Clipping may cut off the left part: with x0 at -3 and the area starting at 0, reading
        // begins at grid column 3.
        const uchar *in = m_pixels.constScanLine(y - y0) + (area.left() - x0);
        QRgb *out = reinterpret_cast<QRgb *>(bits + qsizetype(y) * bpl) + area.left();
        for (int j = 0, n = area.width(); j < n; ++j)
            out[j] = laid[in[j]];
    }
    return true;
}

void QZOVGlyphImage::draw(QPainter *painter, const QZOVPaintMapping &mapping, const QColor &colour,
                          const QColor *paper)
{
    if (!painter)
        return;
    const QPointF a = mapping.toDevice(QPointF(m_left, m_top));
    const QPointF b = mapping.toDevice(QPointF(m_right, m_bottom));
    QRectF target = QRectF(a, b).normalized();
    // Whole device pixels, so that the grid is not resampled unevenly.
    const QTransform world = painter->worldTransform();
    // Rounds the size but not the position: 10.4 device pixels become 10. The rectangle is then
    // mapped back, because the painter applies the world transform again.
    QRectF device = world.mapRect(target);
    device.setSize(QSizeF(std::floor(device.width() + 0.5), std::floor(device.height() + 0.5)));
    target = world.inverted().mapRect(device);
    // Taken from the unsorted corners, since normalized() has removed the direction from target.
    const bool mirrorX = a.x() > b.x(), mirrorY = a.y() > b.y();
    if (paper && paper->alpha() == 255 && !isEmpty() && !mirrorX && !mirrorY
        && layOnPaper(painter, target, colour, *paper))
        return;
    // The cache holds for one colour and one pair of mirrorings. Changes to the pixels drop it
    // where they are made.
    if (!m_colorImage || m_colorImageColour != colour || m_colorImageMirrorX != mirrorX ||
        m_colorImageMirrorY != mirrorY)
        makeColorImage(colour, mirrorX, mirrorY);
    if (m_colorImage)
        painter->drawImage(target, *m_colorImage, QRectF(m_colorImage->rect()));
}

void QZOVGlyphImage::makeColorImage(const QColor &colour, bool mirrorX, bool mirrorY)
{
    // Dropped first, so that an empty grid or a failed allocation leaves no old picture for draw
    // to show.
    m_colorImage.reset();
    if (isEmpty())
        return;
    const int w = width(), h = height();
    auto image = std::make_unique<QImage>(w, h, QImage::Format_ARGB32_Premultiplied);
    if (image->isNull())
        return;
    // One premultiplied colour for each of the 256 inks, not one per pixel.
    QRgb ink[256];
    inkTable(colour, ink);
    for (int i = 0; i < h; ++i) {
        // Mirroring is worked into the pixels, because draw passes a normalized target that cannot
        // express it.
        const uchar *in = m_pixels.constScanLine(mirrorY ? h - 1 - i : i);
        QRgb *out = reinterpret_cast<QRgb *>(image->scanLine(i));
        if (mirrorX)
            for (int j = 0; j < w; ++j)
                out[j] = ink[in[w - 1 - j]];
        else
            for (int j = 0; j < w; ++j)
                out[j] = ink[in[j]];
    }
    m_colorImage = std::move(image);
    m_colorImageColour = colour;
    m_colorImageMirrorX = mirrorX;
    m_colorImageMirrorY = mirrorY;
}

// Makes a blank grid with the shared grey table. An empty size or a failed allocation gives a null
// image, which callers must expect.
void makeGray8(QImage &image, const QSize &size)
{
    if (size.isEmpty()) {
        image = QImage();
        return;
    }
    image = QImage(size, QImage::Format_Indexed8);
    if (image.isNull())
        return;
    image.setColorTable(invertedGrey());
    // A new QImage has undefined contents.
    image.fill(0);
}

void normalizeGray8(QImage &image)
{
    if (image.isNull())
        return;
    // Reduces the picture to index 0 for light and 1 for dark by a plain threshold, without a
    // dither pattern.
    image = image.convertToFormat(QImage::Format_Indexed8, QVector<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)},
                                  Qt::ThresholdDither);
    image.setColorTable(invertedGrey());
    // The indices 1 would be almost white in the grey table just set, so they are raised to 255.
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (line[x])
                line[x] = 255;
    }
}

// Smallest rectangle around all non-zero pixels, in grid coordinates. It is null for a blank grid
// or an image that is not 8-bit.
QRect inkBox(const QImage &image)
{
    if (image.isNull() || image.depth() != 8)
        return QRect();
    int x0 = image.width(), y0 = image.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (!line[x])
                continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    // Both corners are inclusive: a single pixel at (2, 3) gives a 1 x 1 rectangle, so setPixel
    // can compare its size with the grid's.
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

void copyPixels(QImage &destination, const QImage &source, const QPoint &destinationPosition,
                const QPoint &sourcePosition, const QSize &size)
{
    if (size.isEmpty() || destination.isNull() || source.isNull() || destination.depth() != 8 ||
        source.depth() != 8)
        return;
    QPoint from = sourcePosition, to = destinationPosition;
    int w = size.width(), h = size.height();
    // A negative source coordinate starts the copy at 0, shorter by as much.
    if (from.x() < 0) {
        w += from.x();
        from.setX(0);
    }
    if (from.y() < 0) {
        h += from.y();
        from.setY(0);
    }
    // A negative destination is clipped with the source moving along.
    const int cutX = std::max(0, -to.x()), cutY = std::max(0, -to.y());
    // With a destination x of -3 and a width of 10, the copy starts 3 pixels further into the
    // source, at destination 0, and is 7 wide.
    from += QPoint(cutX, cutY);
    to += QPoint(cutX, cutY);
    w = std::min({w - cutX, source.width() - from.x(), destination.width() - to.x()});
    h = std::min({h - cutY, source.height() - from.y(), destination.height() - to.y()});
    if (w <= 0 || h <= 0)
        return;
    // Copied row by row, since scan lines may be padded differently in the two images; at 8 bits,
    // the width is also the byte count.
    for (int i = 0; i < h; ++i)
        memcpy(destination.scanLine(to.y() + i) + to.x(), source.constScanLine(from.y() + i) + from.x(), size_t(w));
}

QIcon setToggleIcon(const QString &name)
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/%1.png").arg(name), QSize(), QIcon::Normal, QIcon::Off);
    const QString on = QStringLiteral(":/%1_on.png").arg(name);
    // The picture for the On state is optional; without it QIcon falls back to the Off picture.
    if (QFile::exists(on))
        icon.addFile(on, QSize(), QIcon::Normal, QIcon::On);
    return icon;
}
