#pragma once
// The bitmap form of a glyph: an 8-bit ink coverage grid (0 paper, 255
// ink) with the box it covers in glyph units, the em and pixel sizes that
// relate the two, and the advance. Painting goes through a cached coloured
// image.
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>

class QPainter;
class QZOVPaintMapping;
struct EblcGlyphEntry;
struct RwbCharacter;

class QZOVGlyphImage
{
public:
    QZOVGlyphImage();
    QZOVGlyphImage(int width, int height);
    // A picture (black ink on white) placed on the baseline grid by yOrigin.
    QZOVGlyphImage(double emSize, double yOrigin, int pixelWidth, int pixelHeight, const QImage &source);
    // Packed pixel data: depth bits per pixel, a pixel every step bits, rows
    // of bitsPerRow bits, read bottom-up for a negative row order. dataSize
    // bounds every read; data too short for the grid leaves it blank.
    QZOVGlyphImage(double emSize, double advance, int pixelWidth, int pixelHeight, int leftBearingPx,
                   int topBearingPx, int width, int rows, int depth, int step, int bitsPerRow, int rowOrder,
                   const uint8_t *data, size_t dataSize);
    QZOVGlyphImage(double emSize, int pixelWidth, int pixelHeight);
    // A bitmap character record; line order 12 reads lines as rows, 21 as columns.
    QZOVGlyphImage(const RwbCharacter *record, int lineOrder);
    QZOVGlyphImage(const QZOVGlyphImage &other);
    QZOVGlyphImage &operator=(const QZOVGlyphImage &other);
    ~QZOVGlyphImage();

    // Packs the full-ink pixels into the entry's 1-bit bitmap and sets its
    // small metrics; false, with the entry unchanged, when it cannot hold
    // the grid (a side of 256 or more).
    bool toBitmapRecord(EblcGlyphEntry *entry) const;
    // A new bitmap character record of the grid, owned by the caller; null
    // (with a message) when the grid does not fit a record.
    RwbCharacter *toOutlineRecord(int lineOrder) const;

    const QImage &pixels() const { return m_pixels; }
    int width() const { return m_pixels.width(); }
    int height() const { return m_pixels.height(); }
    bool isEmpty() const { return m_pixels.isNull() || m_pixels.width() == 0 || m_pixels.height() == 0; }
    // 0 for a position outside the grid.
    int pixel(const QPoint &position) const;
    double emSize() const { return m_emSize; }
    int pixelWidth() const { return m_pixelWidth; }
    int pixelHeight() const { return m_pixelHeight; }
    double unitsPerPixelX() const;
    double unitsPerPixelY() const;
    double left() const { return m_left; }
    double right() const { return m_right; }
    double top() const { return m_top; }
    double bottom() const { return m_bottom; }
    double leftSideBearing() const { return m_lsb; }
    double advance() const { return m_advance; }
    void setAdvance(double advance) { m_advance = advance; }
    void setLeftSideBearing(double lsb) { m_lsb = lsb; }

    QPoint pixelAtDevice(const QPointF &device, const QZOVPaintMapping &mapping) const;
    void togglePixel(const QPoint &position);
    // Grows the grid to reach a position outside it, then keeps it cropped
    // to its ink. Positions that would make a side longer than maxSide, or
    // the grid larger than maxPixels, are refused.
    void setPixel(const QPoint &position, int value);
    void crop(const QPoint &position, const QSize &size);
    void moveBy(double dx, double dy);
    QRect inkRect() const;

    // paper: the opaque colour the device holds wherever the image lands,
    // or null when that is not known.
    void draw(QPainter *painter, const QZOVPaintMapping &mapping, const QColor &colour,
              const QColor *paper = nullptr);
    // Draws through the coloured image always (tests compare both ways),
    // and how many images were laid on paper straight so far.
    static void setDrawnByToolkitAlways(bool on);
    static long laidOnPaperCount();
    void makeColorImage(const QColor &colour, bool mirrorX, bool mirrorY);
    void deleteColorImage() { m_colorImage.reset(); }
    const QImage *colorImage() const { return m_colorImage.get(); }

    static const int maxSide = 32767;
    static const int maxPixels = 1 << 26;

private:
    // The inks laid over the paper straight into a plain 32-bit image's
    // pixels, where drawing the coloured image at target would set the
    // same; false where it would not.
    bool layOnPaper(QPainter *painter, const QRectF &target, const QColor &colour, const QColor &paper) const;
    void resetBox();
    bool pixelInRun(int line, int position, int lineOrder) const;

    QImage m_pixels;
    std::unique_ptr<QImage> m_colorImage;
    // What m_colorImage was made with; draw() remakes it only when they differ.
    QColor m_colorImageColour;
    bool m_colorImageMirrorX = false;
    bool m_colorImageMirrorY = false;
    double m_emSize = 0;
    int m_pixelWidth = 0;
    int m_pixelHeight = 0;
    double m_left = 0;
    double m_right = 0;
    double m_top = 0;
    double m_bottom = 0;
    double m_lsb = 0;
    double m_advance = 0;
};

// A blank inverted-grey 8-bit grid of the size (empty for an empty size).
void makeGray8(QImage &image, const QSize &size);
// Black becomes ink 255, white paper 0.
void normalizeGray8(QImage &image);
// The smallest rectangle of non-zero pixels; null when there is none.
QRect inkBox(const QImage &image);
void copyPixels(QImage &destination, const QImage &source, const QPoint &destinationPosition,
                const QPoint &sourcePosition, const QSize &size);
// ":/<name>.png", with ":/<name>_on.png" as the on state when it exists.
QIcon setToggleIcon(const QString &name);
