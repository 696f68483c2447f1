/*
 * Exercises a grid of 8-bit ink levels, 0 for paper and 255 for full ink, placed in glyph units:
 * building it from packed bits, a picture or a character record, then editing, drawing and
 * exporting it. Helpers write grids as strings, so a test builds an image with imageOf, acts on it
 * and compares rowsOf and the box with what it expects. Grid rows count downwards and glyph units
 * upwards, so a grid's top lies above its bottom in value. Records returned by toOutlineRecord
 * belong to the test, which releases them with rwb_delete.
 */
#include "qzovglyphimage.h"
#include "qzovpaintmapping.h"
#include "rwbcharacter.h"
#include "sfntebdt.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// One string per grid row, top row first. Strings are used rather than bytes so that a failed
// comparison prints a readable picture of both grids.
typedef std::vector<std::string> Rows;

// Rows of the grid, '#' for ink 255, '.' for paper, '+' for anything between.
Rows rowsOf(const QZOVGlyphImage &image)
{
    // A grid of height 0 gives an empty list, which is how the tables below write an emptied
    // image: {}.
    Rows rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            // Only the two extremes are told apart exactly. Levels 1 and 254 both come out as '+',
            // so a test that cares about a grey value has to read the pixel itself.
            const int v = image.pixel(QPoint(x, y));
            row += v == 255 ? '#' : v == 0 ? '.' : '+';
        }
        rows.push_back(row);
    }
    return rows;
}

// An image of em 1000 at pixelsPerEm pixels per em from 8-bit pixels, w
// per row; its top-left pixel sits at (left, top) in glyph units.
QZOVGlyphImage imageOfBytes(const std::vector<uint8_t> &bytes, int w, double left = 0, double top = 0,
                            int pixelsPerEm = 10, double advance = 0)
{
    // The height follows from the byte count, so bytes must hold whole rows; a remainder would be
    // dropped by the division. The test for w keeps an empty grid from dividing by zero.
    const int h = w > 0 ? int(bytes.size()) / w : 0;
    // Depth and step are both 8 bits and a row takes 8 * w bits, so the bytes lie without padding.
    // The two zeros after the pixel sizes put the top-left corner at the glyph origin.
    QZOVGlyphImage image(1000, advance, pixelsPerEm, pixelsPerEm, 0, 0, w, h, 8, 8, 8 * w, 0, bytes.data(),
                         bytes.size());
    // Because the corner starts at (0, 0), moving by (left, top) makes those two values its
    // position. The move is in glyph units, not in pixels.
    image.moveBy(left, top);
    return image;
}

// The same from rows drawn as rowsOf writes them ('+' is 128).
QZOVGlyphImage imageOf(const Rows &rows, double left = 0, double top = 0, int pixelsPerEm = 10,
                       double advance = 0)
{
    // The rows must be equally long: the width is taken from the first one alone and the height
    // from the total number of bytes, so a ragged row would shift the pixels after it.
    std::vector<uint8_t> bytes;
    for (const std::string &row : rows)
        for (char c : row)
            bytes.push_back(c == '#' ? 255 : c == '+' ? 128 : 0);
    return imageOfBytes(bytes, rows.empty() ? 0 : int(rows[0].size()), left, top, pixelsPerEm, advance);
}

// Edges in glyph units with y upwards. Mind the order when writing one as a list: left and right
// come first, then top and bottom, unlike the corner and size of a QRect.
struct Box {
    double left, right, top, bottom;
};

// Compares the four edges separately so that a failure says which one is off. EXPECT_DOUBLE_EQ
// allows a few units in the last place, enough for the scaling by em and pixel size.
void expectBox(const QZOVGlyphImage &image, const Box &box, const char *what)
{
    EXPECT_DOUBLE_EQ(image.left(), box.left) << what;
    EXPECT_DOUBLE_EQ(image.right(), box.right) << what;
    EXPECT_DOUBLE_EQ(image.top(), box.top) << what;
    EXPECT_DOUBLE_EQ(image.bottom(), box.bottom) << what;
}

// QGuiApplication keeps a reference to argc and uses argv for as long as it lives, so both are
// members and stand before app, which is therefore destroyed first. argv points into arg0 of this
// very object, so it must stay where it was built. The 11 bytes are the ten letters and the
// closing zero.
struct GuiApplication {
    int argc = 1;
    char arg0[11] = "test_glyph";
    char *argv[2] = {arg0, nullptr};
    std::unique_ptr<QGuiApplication> app;
    GuiApplication()
    {
        // Qt allows one application object at a time. If another already exists, app stays null
        // and the destructor leaves that other one alone.
        if (!QCoreApplication::instance())
            app = std::make_unique<QGuiApplication>(argc, argv);
    }
};

// Standard output is captured from construction until take(). Google Test allows one capture at a
// time, so take() has to be called once before another capture begins.
struct Posted {
    Posted() { testing::internal::CaptureStdout(); }
    std::string take() { return testing::internal::GetCapturedStdout(); }
};

} // namespace

TEST(GlyphImage, PackedPixelData)
{
    // One way of packing pixels and the grid that must come out. A value is scaled so that its
    // largest code becomes 255: at 2 bits, 0x1B is 00 01 10 11, hence paper, two greys and ink.
    struct Case {
        const char *what;
        // depth is the number of bits in a value and step the distance between pixels; the value
        // sits in the last bits of its step. With depth 1 and step 2, 0x54 is 01 01 01 00, which
        // gives three inks. Rows start bitsPerRow apart, not necessarily on a byte: at 3 bits,
        // 0xB4 holds 101 and 101. An order of -1 stores the bottom row first; 0 and 1 store the
        // top row first.
        int width, rows, depth, step, bitsPerRow, order;
        std::vector<uint8_t> data;
        size_t size; // bytes the caller says it holds
        // Where the stated size does not cover the rows, the whole grid is expected to be paper,
        // including rows that were complete. Four bytes a row for two rows need 8, so a size of 5
        // yields no ink even in the first row.
        Rows expected;
    } cases[] = {
        {"1 bit", 2, 2, 1, 1, 8, 1, {0x80, 0x40}, 2, {"#.", ".#"}},
        {"1 bit bottom-up", 2, 2, 1, 1, 8, -1, {0x80, 0x40}, 2, {".#", "#."}},
        {"2 bits", 4, 1, 2, 2, 8, 0, {0x1B}, 1, {".++#"}},
        {"4 bits", 2, 1, 4, 4, 8, 0, {0xF0}, 1, {"#."}},
        {"8 bits", 3, 1, 8, 8, 24, 0, {0x00, 0x80, 0xFF}, 3, {".+#"}},
        // FreeType's grey rows are padded to a pitch and may run bottom-up.
        {"8 bits padded rows", 2, 2, 8, 8, 32, 0, {0xFF, 0x00, 0x11, 0x22, 0x00, 0x80, 0x33, 0x44}, 8, {"#.", ".+"}},
        {"8 bits padded bottom-up", 2, 2, 8, 8, 32, -1, {0xFF, 0x00, 0x11, 0x22, 0x00, 0x80, 0x33, 0x44}, 8,
         {".+", "#."}},
        {"8 bits, last row short", 2, 2, 8, 8, 32, 0, {0xFF, 0x00, 0x11, 0x22, 0x00}, 5, {"..", ".."}},
        {"wider step", 3, 1, 1, 2, 8, 0, {0x54}, 1, {"###"}},
        {"rows share no padding", 3, 2, 1, 1, 3, 0, {0xB4}, 1, {"#.#", "#.#"}},
        {"3 bits cross bytes", 3, 1, 3, 3, 9, 0, {0xFF, 0x80}, 2, {"###"}},
        {"data too short", 2, 2, 1, 1, 8, 0, {0xFF, 0xFF}, 1, {"..", ".."}},
        {"no data", 2, 1, 1, 1, 8, 0, {}, 0, {".."}},
        {"depth 9", 2, 1, 9, 9, 18, 0, {0xFF, 0xFF, 0xFF}, 3, {".."}},
        {"step below depth", 2, 1, 2, 1, 8, 0, {0xFF}, 1, {".."}},
        {"negative row bits", 2, 2, 1, 1, -8, 0, {0xFF, 0xFF}, 2, {"..", ".."}},
    };
    for (const Case &c : cases) {
        // The em is 1000 and the advance 600, with 10 pixels per em across but 20 down, so that
        // swapping the two directions would show in the box. Empty data is passed as a null
        // pointer.
        const QZOVGlyphImage image(1000, 600, 10, 20, 2, 7, c.width, c.rows, c.depth, c.step, c.bitsPerRow,
                                   c.order, c.data.empty() ? nullptr : c.data.data(), c.size);
        EXPECT_EQ(rowsOf(image), c.expected) << c.what;
    }
    // A pixel is 1000 / 10 = 100 units wide and 1000 / 20 = 50 high. The left edge is 2 * 100 =
    // 200 and the right 200 + 2 * 100 = 400; the top is 7 * 50 = 350 and the bottom 350 - 2 * 50 =
    // 250.
    const QZOVGlyphImage placed(1000, 600, 10, 20, 2, 7, 2, 2, 1, 1, 8, 1, cases[0].data.data(), 2);
    expectBox(placed, {200, 400, 350, 250}, "placed");
    EXPECT_EQ(placed.advance(), 600);
    // With no pixels per em across there is no way to turn pixels into units, so the box collapses
    // to zeros, while the pixels themselves are still unpacked.
    const QZOVGlyphImage unplaced(1000, 600, 0, 20, 2, 7, 2, 2, 1, 1, 8, 1, cases[0].data.data(), 2);
    expectBox(unplaced, {0, 0, 0, 0}, "no pixel width");
    EXPECT_EQ(rowsOf(unplaced), (Rows{"#.", ".#"}));
    EXPECT_EQ(QZOVGlyphImage(2, 3).width(), 2);
    EXPECT_TRUE(QZOVGlyphImage(0, 3).isEmpty());
    // A negative width must not reach the size arithmetic as a huge number; the result is an empty
    // image, and the null data is of no concern.
    EXPECT_TRUE(QZOVGlyphImage(1000, 600, 10, 10, 0, 0, -2, 2, 1, 1, 8, 1, nullptr, 0).isEmpty());
}

TEST(GlyphImage, PictureOnTheBaselineGrid)
{
    QImage picture(3, 2, QImage::Format_RGB32);
    // A new QImage has undefined contents, so the paper is filled in before the two dark pixels
    // are set. The second one, at grey 10, is expected as full ink and not as 245.
    picture.fill(Qt::white);
    picture.setPixel(0, 0, qRgb(0, 0, 0));
    picture.setPixel(2, 1, qRgb(10, 10, 10));
    // Descender -212 at 100 units per pixel rounds to -2 pixels.
    const QZOVGlyphImage image(1000, -212, 10, 10, picture);
    EXPECT_EQ(rowsOf(image), (Rows{"#..", "..#"}));
    // The stored bytes remain ink levels, and the colour table turns them round for display: index
    // 0 is white and index 255 black.
    EXPECT_EQ(image.pixels().format(), QImage::Format_Indexed8);
    EXPECT_EQ(image.pixels().color(255), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixels().color(0), qRgb(255, 255, 255));
    expectBox(image, {0, 300, 0, 0}, "picture");
    // With no advance given, it follows from the picture's width: 3 pixels of 100 units.
    EXPECT_EQ(image.advance(), 300);
    // -250 units at 100 per pixel are -2.5 pixels, which become -3. Two rows above that put the
    // top at -1 pixel, or -100 units.
    const QZOVGlyphImage rounded(1000, -250, 10, 10, picture);
    EXPECT_DOUBLE_EQ(rounded.top(), -100); // -2.5 pixels round away from zero
    expectBox(QZOVGlyphImage(0, -212, 10, 10, picture), {0, 0, 0, 0}, "no em");
}

TEST(GlyphImage, PixelEditsGrowAndCropTheGrid)
{
    // One edit of a grid of 100 units per pixel. The grid grows to reach a pixel outside it and is
    // then cropped to its ink, so both its size and its place can change.
    struct Case {
        const char *what;
        Rows start;
        double left, top;
        // Counted from the current top-left pixel, with y downwards; negative values lie to the
        // left or above. A toggle at (3, -2) on an empty grid therefore gives a left edge of 300
        // and a top of 200.
        QPoint at;
        int value; // -1 toggles
        // An edit that would need too large a grid leaves the image as it was. Reaching x =
        // maxSide takes maxSide + 1 columns, and reaching (9000, 9000) takes 9001 * 9001 pixels,
        // about 81 million.
        Rows expected;
        Box box;
    } cases[] = {
        {"toggle on empty", {}, 0, 0, {3, -2}, -1, {"#"}, {300, 400, 200, 100}},
        {"clear the only ink", {"#"}, 500, 500, {0, 0}, 0, {}, {0, 0, 0, 0}},
        {"grow left", {"##", "##"}, 0, 0, {-1, 0}, 255, {"###", ".##"}, {-100, 200, 0, -200}},
        {"grow right and down", {"#"}, 0, 0, {2, 1}, 255, {"#..", "..#"}, {0, 300, 0, -200}},
        {"grow up", {"#"}, 0, 0, {0, -2}, 255, {"#", ".", "#"}, {0, 100, 200, -100}},
        {"crop after clearing a corner", {"#.", ".#"}, 0, 0, {1, 1}, 0, {"#"}, {0, 100, 0, -100}},
        {"toggle inside", {"##"}, 0, 0, {0, 0}, -1, {"#"}, {100, 200, 0, -100}},
        {"paper outside still grows", {"#"}, 0, 0, {-2, 0}, 0, {"#"}, {0, 100, 0, -100}},
        {"too far away", {"#"}, 0, 0, {QZOVGlyphImage::maxSide, 0}, 255, {"#"}, {0, 100, 0, -100}},
        {"too large an area", {"#"}, 0, 0, {9000, 9000}, 255, {"#"}, {0, 100, 0, -100}},
    };
    for (const Case &c : cases) {
        // An empty start still carries the em and the pixel sizes, since without them the first
        // pixel could not be given a place.
        QZOVGlyphImage image = c.start.empty() ? QZOVGlyphImage(1000, 10, 10) : imageOf(c.start, c.left, c.top);
        if (c.value < 0)
            image.togglePixel(c.at);
        else
            image.setPixel(c.at, c.value);
        EXPECT_EQ(rowsOf(image), c.expected) << c.what;
        // The box is checked with the pixels because cropping has to move it too: clearing the
        // left one of two pixels leaves "#" as before, but 100 units further right.
        expectBox(image, c.box, c.what);
    }
    // Without pixel sizes there is no grid to place a first pixel in.
    QZOVGlyphImage unsized;
    unsized.setPixel(QPoint(1, 1), 255);
    EXPECT_TRUE(unsized.isEmpty());
}

TEST(GlyphImage, PixelUnderADevicePoint)
{
    // 1000 units span 100 device pixels, so a device pixel is 10 units and a grid pixel 10 device
    // pixels. The image's corner (200, 300) falls on device (10 + 20, 90 - 30) = (30, 60).
    QZOVPaintMapping m;
    m.setUnitScale(100, -100);
    m.setZoom(1000, 1000);
    m.setUnitOffset(10, 90);
    const QZOVGlyphImage image = imageOf({"##", "##"}, 200, 300);
    struct Case {
        // Positions are rounded down, not towards zero: device (29, 59) lies a tenth of a pixel
        // outside the corner and must give (-1, -1), or it would be taken for the first pixel.
        // Huge coordinates are held at four times maxSide, since they would not fit into an int.
        QPointF device;
        QPoint pixel;
    } cases[] = {
        {{30.5, 60.5}, {0, 0}}, // glyph (205, 295)
        {{41, 71}, {1, 1}},
        {{29, 59}, {-1, -1}},
        {{1e300, -1e300}, {4 * QZOVGlyphImage::maxSide, -4 * QZOVGlyphImage::maxSide}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(image.pixelAtDevice(c.device, m), c.pixel) << c.device.x();
    // An image without pixel sizes cannot be divided into pixels, and answers (0, 0) for a device
    // point.
    EXPECT_EQ(QZOVGlyphImage().pixelAtDevice(QPointF(5, 5), m), QPoint(0, 0));
}

TEST(GlyphImage, CopyPixelsClipsToBothImages)
{
    // The source holds 1 to 9 row by row, so a copied value tells where it came from: 5 is the
    // middle pixel, and 0 in the result means that nothing was written there.
    QImage source;
    makeGray8(source, QSize(3, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            source.scanLine(y)[x] = uchar(1 + x + 3 * y);
    struct Case {
        const char *what;
        // The destination comes before the source, as in the call. Copying 3 x 3 pixels to (1, 1)
        // of the 2 x 2 target leaves room for one, the source's 1.
        QPoint to, from;
        QSize size;
        std::vector<int> expected; // a 2 x 2 destination, row by row
    } cases[] = {
        {"whole overlap", {0, 0}, {1, 1}, {2, 2}, {5, 6, 8, 9}},
        {"past the source", {0, 0}, {2, 2}, {2, 2}, {9, 0, 0, 0}},
        {"past the destination", {1, 1}, {0, 0}, {3, 3}, {0, 0, 0, 1}},
        {"negative source", {0, 0}, {-1, 0}, {2, 1}, {1, 0, 0, 0}},
        {"negative destination", {-1, 0}, {0, 0}, {3, 1}, {2, 3, 0, 0}},
        {"missing both", {5, 5}, {0, 0}, {2, 2}, {0, 0, 0, 0}},
        {"empty size", {0, 0}, {0, 0}, {0, 2}, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        QImage target;
        // A new target for each case keeps earlier copies out of the result. The zeros expected
        // below also rely on makeGray8 handing out a cleared image.
        makeGray8(target, QSize(2, 2));
        copyPixels(target, source, c.to, c.from, c.size);
        std::vector<int> got;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                got.push_back(target.pixelIndex(x, y));
        EXPECT_EQ(got, c.expected) << c.what;
    }
    // A null destination has no room at all; it must stay null and not be allocated by the copy.
    QImage empty;
    copyPixels(empty, source, QPoint(0, 0), QPoint(0, 0), QSize(2, 2));
    EXPECT_TRUE(empty.isNull());
    EXPECT_EQ(inkBox(source), QRect(0, 0, 3, 3));
    QImage blank;
    makeGray8(blank, QSize(4, 4));
    EXPECT_TRUE(inkBox(blank).isNull());
    // Levels far below full ink count for the ink box as well. Pixels (1, 2) and (3, 3) span
    // columns 1 to 3 and rows 2 to 3, hence a width of 3 and a height of 2.
    blank.scanLine(2)[1] = 7;
    blank.scanLine(3)[3] = 1;
    EXPECT_EQ(inkBox(blank), QRect(1, 2, 3, 2));
}

TEST(GlyphImage, BitmapRecordsRoundTrip)
{
    // A record's box runs from its first to its last boundary along the
    // lines, so blank margins across the lines are not kept.
    struct Case {
        // Order 12 stores lines along the rows and order 21 along the columns. Blank lines
        // survive, but blank ends shared by the lines do not: ".##." between two blank rows comes
        // back as "##" between blank rows with order 12, and as the single row ".##." with order
        // 21.
        Rows shape, rows, columns; // back from line orders 12 and 21
    } cases[] = {
        {{"#"}, {"#"}, {"#"}},
        {{"##.#", "....", ".###"}, {"##.#", "....", ".###"}, {"##.#", "....", ".###"}},
        {{".#.", "###", ".#."}, {".#.", "###", ".#."}, {".#.", "###", ".#."}},
        {{"#..#", "#..#", "####", "...."}, {"#..#", "#..#", "####", "...."}, {"#..#", "#..#", "####"}},
        {{"....", ".##.", "...."}, {"..", "##", ".."}, {".##."}},
    };
    for (const Case &c : cases) {
        for (int order : {12, 21}) {
            QZOVGlyphImage image = imageOf(c.shape);
            image.setAdvance(700);
            image.setLeftSideBearing(40);
            // The caller owns the record, so each pass through the loop ends with rwb_delete. The
            // null check is an ASSERT because the calls after it read the record.
            RwbCharacter *rec = image.toOutlineRecord(order);
            ASSERT_NE(rec, nullptr);
            EXPECT_EQ(rwb_kxytype(rec), RWB_FORMAT_BITMAP);
            EXPECT_EQ(rwb_get_unit(rec, 0), 1000);
            EXPECT_EQ(rwb_get_width(rec), 700);
            EXPECT_EQ(rwb_get_lsb(rec), 40);
            // Each line closes with one end mark, which is no boundary. Taking the number of lines
            // from the number of run words therefore leaves the boundaries, which are the record's
            // points.
            EXPECT_EQ(rwb_get_point_count(rec), rwb_get_bitmap_run_count(rec) - rwb_get_bitmap_rows(rec));
            const QZOVGlyphImage back(rec, order);
            EXPECT_EQ(rowsOf(back), order == 12 ? c.rows : c.columns) << order << " " << c.shape[0];
            EXPECT_EQ(back.advance(), 700);
            EXPECT_EQ(back.leftSideBearing(), 40);
            EXPECT_EQ(back.emSize(), 1000);
            EXPECT_DOUBLE_EQ(back.right() - back.left(), back.width());
            EXPECT_DOUBLE_EQ(back.top() - back.bottom(), back.height());
            rwb_delete(&rec);
        }
    }
    // An image without pixels still yields a record, one with no rows. A null result is kept for
    // images that cannot be stored.
    RwbCharacter *rec = QZOVGlyphImage(1000, 10, 10).toOutlineRecord(12);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rwb_get_bitmap_rows(rec), 0);
    rwb_delete(&rec);
}

TEST(GlyphImage, BitmapRecordRunsAndBox)
{
    // Rows from the bottom up: ".###" then "...." then "##.#".
    const QZOVGlyphImage image = imageOf({"##.#", "....", ".###"});
    RwbCharacter *rec = image.toOutlineRecord(12);
    ASSERT_NE(rec, nullptr);
    const uint16_t *runs = rwb_get_bitmap_runs(rec);
    const std::vector<int> words(runs, runs + rwb_get_bitmap_run_count(rec));
    // Boundaries count from 1 and come in pairs, the first inked pixel and the one after the last.
    // ".###" gives 2 and 5, "##.#" gives 1, 3, 4 and 5, and the blank row consists of its end mark
    // 32000 alone.
    EXPECT_EQ(words, (std::vector<int>{2, 5, 32000, 32000, 1, 3, 4, 5, 32000}));
    EXPECT_EQ(rwb_get_bitmap_rows(rec), 3);
    const int32_t *index = rwb_get_bitmap_row_index(rec);
    // Row starts count from 1 too. The first row takes three words and the blank one a single
    // word, so the rows begin at words 1, 4 and 5.
    EXPECT_EQ(std::vector<int>(index, index + 3), (std::vector<int>{1, 4, 5}));
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    // The box names the first and last inked pixels, both included, so the largest x is 4 although
    // the last boundary is 5.
    rwb_get_bbox(rec, &xmin, &xmax, &ymin, &ymax);
    EXPECT_EQ(xmin, 1);
    EXPECT_EQ(xmax, 4);
    EXPECT_EQ(ymin, 1);
    EXPECT_EQ(ymax, 3);
    rwb_delete(&rec);

    // Storing columns instead of rows must not swap the axes of the box: x still runs to 4 and y
    // to 3.
    rec = image.toOutlineRecord(21);
    ASSERT_NE(rec, nullptr);
    rwb_get_bbox(rec, &xmin, &xmax, &ymin, &ymax);
    EXPECT_EQ(xmin, 1);
    EXPECT_EQ(xmax, 4);
    EXPECT_EQ(ymin, 1);
    EXPECT_EQ(ymax, 3);
    // Column 1 from its bottom pixel upwards: paper, paper, ink.
    EXPECT_EQ(rwb_get_bitmap_runs(rec)[0], 3);
    // The ink is the third and last pixel of the column, so its closing boundary 4 lies one past
    // the grid's height.
    EXPECT_EQ(rwb_get_bitmap_runs(rec)[1], 4);
    rwb_delete(&rec);
}

TEST(GlyphImage, RecordIndicesOutOfRangeAreSkipped)
{
    // The cases overwrite the tables of this one valid record in place, so its real storage stays
    // the same whatever counts the words claim. Both pointers lead into the record and end with
    // it.
    RwbCharacter *rec = imageOf({"##", "##"}).toOutlineRecord(12);
    ASSERT_NE(rec, nullptr);
    int32_t *table = rec->bitmapTable;
    uint16_t *runs = rec->bitmapRuns;
    struct Case {
        const char *what;
        // Row starts are listed from the bottom row, while the expected rows begin at the top: a
        // bad second start blanks the first string.
        std::vector<int32_t> tableWords; // run count, rows, row starts
        std::vector<uint16_t> runWords;
        // Damage is confined to the row it touches. A boundary of 900 in a grid 2 wide is cut at
        // the edge, a start outside the runs leaves its row blank, and counts of 1 << 30 are
        // limited to what the record holds.
        Rows expected;
    } cases[] = {
        {"sound", {6, 2, 1, 4}, {1, 3, 32000, 1, 3, 32000}, {"##", "##"}},
        {"boundary past the width", {6, 2, 1, 4}, {1, 900, 32000, 2, 3, 32000}, {".#", "##"}},
        {"start past the runs", {6, 2, 1, 99}, {1, 3, 32000, 1, 3, 32000}, {"..", "##"}},
        {"start zero", {6, 2, 0, -5}, {1, 3, 32000, 1, 3, 32000}, {"..", ".."}},
        {"no end mark", {2, 2, 1, 2}, {1, 3, 7, 7, 7, 7}, {"..", "##"}},
        {"rows beyond the table", {6, 1 << 30, 1, 4}, {1, 3, 32000, 1, 3, 32000}, {"##", "##"}},
        {"run count beyond storage", {1 << 30, 2, 1, 4}, {1, 3, 32000, 1, 3, 32000}, {"##", "##"}},
    };
    // Each case supplies four table words and six run words, so nothing of the case before it
    // remains.
    for (const Case &c : cases) {
        std::copy(c.tableWords.begin(), c.tableWords.end(), table);
        std::copy(c.runWords.begin(), c.runWords.end(), runs);
        EXPECT_EQ(rowsOf(QZOVGlyphImage(rec, 12)), c.expected) << c.what;
    }
    // Turning a float into an int is undefined when it does not fit or is NaN, so the size has to
    // be checked first. 1e9 would fit, but asks for a grid far too wide.
    for (float size : {1e9f, 1e30f, -1e30f, std::nanf("")}) {
        rec->header[RWB_H_XSIZE] = size;
        EXPECT_TRUE(QZOVGlyphImage(rec, 12).isEmpty()) << size;
    }
    // With the width valid again, a wild or NaN origin costs the image its place at most, not its
    // pixels.
    rec->header[RWB_H_XSIZE] = 2;
    rec->header[RWB_H_XMIN] = -1e30f;
    rec->header[RWB_H_YMAX] = std::nanf("");
    EXPECT_EQ(QZOVGlyphImage(rec, 12).width(), 2);
    // The tables are still there, but under another format they must not be read as runs.
    rwb_set_format(rec, RWB_FORMAT_QQ);
    EXPECT_TRUE(QZOVGlyphImage(rec, 12).isEmpty());
    rwb_delete(&rec);
    EXPECT_TRUE(QZOVGlyphImage(nullptr, 12).isEmpty());
}

TEST(GlyphImage, GridsTooLargeForARecordAreRefused)
{
    // The checkerboard breaks up each row as far as possible. An even row has 128 inks, or 257
    // words with its end mark, and an odd row has 127, or 255 words; 128 * 257 + 127 * 255 makes
    // 65281. The single long row needs a boundary of 32768, beyond the end mark 32000.
    struct Case {
        const char *what;
        int width, height;
        bool checker;
    } cases[] = {
        {"runs beyond the record's capacity", 255, 255, true},
        {"a line longer than a boundary can say", 32767, 1, false},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> bytes;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                bytes.push_back(!c.checker || (x + y) % 2 == 0 ? 255 : 0);
        const QZOVGlyphImage image = imageOfBytes(bytes, c.width);
        // The message goes to standard output, so the capture has to start before the call. It is
        // taken before the checks so that their own failures are still printed.
        Posted posted;
        RwbCharacter *rec = image.toOutlineRecord(12);
        const std::string message = posted.take();
        EXPECT_EQ(rec, nullptr) << c.what;
        // The comparison covers the whole text with its line end, so a message posted twice would
        // fail as well.
        EXPECT_EQ(message, "[ERROR] Glyph image of " + std::to_string(c.width) + " x " + std::to_string(c.height) +
                               " pixels is too large for a bitmap character record.\n")
            << c.what;
        rwb_delete(&rec);
    }
    // Just below the run capacity still fits.
    const QZOVGlyphImage fits = imageOfBytes(std::vector<uint8_t>(31997, 255), 31997);
    RwbCharacter *rec = fits.toOutlineRecord(12);
    ASSERT_NE(rec, nullptr);
    // The end of 31997 inked pixels is boundary 31998, still below 32000, which would read as the
    // end of the line.
    EXPECT_EQ(rwb_get_bitmap_runs(rec)[1], 31998);
    rwb_delete(&rec);
}

TEST(GlyphImage, ColourImageMirrorsAndScalesInk)
{
    QZOVGlyphImage image = imageOf({"#.", ".+"});
    struct Case {
        bool mx, my;
        // Where the pixels '#' at (0, 0) and '+' at (1, 1) land after mirroring: mx swaps the
        // columns and my the rows.
        QPoint ink, half;
    } cases[] = {
        {false, false, {0, 0}, {1, 1}},
        {true, false, {1, 0}, {0, 1}},
        {false, true, {0, 1}, {1, 0}},
        {true, true, {1, 1}, {0, 0}},
    };
    const QColor colour(200, 100, 50, 102);
    for (const Case &c : cases) {
        // The same image is coloured again for each case, so a new call has to replace the
        // coloured copy made by the one before.
        image.makeColorImage(colour, c.mx, c.my);
        const QImage *out = image.colorImage();
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->format(), QImage::Format_ARGB32_Premultiplied);
        // k = 255 * 102 / 255 = 102 for full ink, 128 * 102 / 255 = 51.
        EXPECT_EQ(out->pixel(c.ink), qRgba(200 * 102 / 255, 100 * 102 / 255, 50 * 102 / 255, 102));
        // For this format QImage::pixel returns the premultiplied word as stored, so the expected
        // channels are already scaled by the alpha: 40, 20 and 10 for the half-inked pixel.
        EXPECT_EQ(out->pixel(c.half), qRgba(200 * 51 / 255, 100 * 51 / 255, 50 * 51 / 255, 51));
    }
    image.deleteColorImage();
    EXPECT_EQ(image.colorImage(), nullptr);
}

TEST(GlyphImage, DrawsIntoItsBoxAtWholePixels)
{
    // 2 x 2 grid at 100 units per pixel, drawn at 10 device pixels per grid
    // pixel from (5, 5): ink fills device (5..14, 5..14) and (15..24, 15..24).
    const QZOVGlyphImage source = imageOf({"#.", ".#"}, 0, 200);
    QZOVGlyphImage image = source;
    QZOVPaintMapping m;
    // 1000 units span 100 device pixels. The top at 200 units lies 20 pixels above the offset, at
    // 25 - 20 = 5, and the 2 x 2 grid covers 20 device pixels each way.
    m.setUnitScale(100, -100);
    m.setZoom(1000, 1000);
    m.setUnitOffset(5, 25);
    QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    image.draw(&painter, m, Qt::black);
    painter.end();
    // The checks sit on both sides of the edges: 14 is the last pixel of the first ink and 15 the
    // first of the second, while 4 and 25 lie just outside the box.
    EXPECT_EQ(canvas.pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.pixel(14, 14), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.pixel(16, 10), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(10, 20), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(15, 15), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.pixel(24, 24), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.pixel(25, 25), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(4, 4), qRgb(255, 255, 255));
    // Drawing leaves its coloured copy in the image. The call with a null painter after it has to
    // return without touching anything.
    ASSERT_NE(image.colorImage(), nullptr);
    image.draw(nullptr, m, Qt::black);
}

// A holder that knows the colour under the image has the inks laid over
// that paper straight into the device's pixels: the pixels the toolkit's
// drawing of the coloured image sets, for opaque and translucent inks, both
// 32-bit formats, whole and fractional places, a moved painter, and an image
// partly off the device.
TEST(GlyphImage, InksLaidOnKnownPaperEqualTheDrawnImage)
{
    GuiApplication app;
    // An odd-sized grid of paper, full ink and scattered levels between them, so that both ends
    // and the rounding of the mix are covered.
    std::vector<uint8_t> bytes(23 * 17);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i % 7 == 0 ? 0 : i % 5 == 0 ? 255 : (i * 37) % 256);
    const QColor inks[] = {Qt::black, QColor(200, 30, 60, 128), QColor(0, 0, 255, 255)};
    const QColor papers[] = {Qt::white, QColor(20, 40, 90)};
    const QImage::Format formats[] = {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32};
    // The grid is 23 x 17 on a device of 40 x 50: the fourth place runs over its left edge and the
    // last over its right and bottom edges.
    const QPointF places[] = {{5, 30}, {5.4, 30.6}, {12.5, 20.5}, {-9.3, 4.2}, {30.7, 48.9}};
    const QPointF shifts[] = {{0, 0}, {3.25, -1.75}};
    // The counter is shared by all images and runs on through the program, so only its growth
    // during this test counts.
    const long before = QZOVGlyphImage::laidOnPaperCount();
    int cases = 0;
    for (const QColor &ink : inks)
        for (const QColor &paper : papers)
            for (QImage::Format format : formats)
                for (const QPointF &place : places)
                    for (const QPointF &shift : shifts) {
                        QZOVPaintMapping m;
                        // 100 units span one device pixel, exactly the width of a grid pixel, so
                        // nothing is scaled and only the position varies.
                        m.setUnitScale(1, -1);
                        m.setZoom(100, 100);
                        m.setUnitOffset(place.x(), place.y());
                        QImage drawn[2];
                        for (int way = 0; way < 2; ++way) {
                            // A new image for each way keeps the coloured copy of one from serving
                            // the other.
                            QZOVGlyphImage image = imageOfBytes(bytes, 23, 0, 0);
                            drawn[way] = QImage(40, 50, format);
                            drawn[way].fill(paper);
                            QPainter painter(&drawn[way]);
                            painter.translate(shift);
                            // The canvas is filled with the same paper that is passed here, as
                            // mixing the ink with a colour that is not there would give other
                            // pixels. A null paper takes the toolkit's way.
                            image.draw(&painter, m, ink, way == 0 ? &paper : nullptr);
                        }
                        EXPECT_TRUE(drawn[0] == drawn[1])
                            << ink.name(QColor::HexArgb).toStdString() << " on " << paper.name().toStdString()
                            << " format " << format << " at " << place.x() << "," << place.y() << " moved by "
                            << shift.x() << "," << shift.y();
                        ++cases;
                    }
    // Every case took the straight way, or the comparisons prove nothing.
    EXPECT_EQ(QZOVGlyphImage::laidOnPaperCount() - before, cases);
}

TEST(GlyphImage, ToggleIconsTakeTheOnStateWhenItExists)
{
    // Pixmaps need a running QGuiApplication. It is declared first so that it outlives the icons.
    GuiApplication gui;
    const QIcon twoState = setToggleIcon(QStringLiteral("glyphtesttoggle"));
    const QIcon plain = setToggleIcon(QStringLiteral("glyphtestplain"));
    const QImage off = twoState.pixmap(QSize(4, 4), QIcon::Normal, QIcon::Off).toImage();
    const QImage on = twoState.pixmap(QSize(4, 4), QIcon::Normal, QIcon::On).toImage();
    ASSERT_FALSE(off.isNull());
    // One pixel is enough to tell the states apart. The ASSERT before it matters, since a null
    // image has no pixel to read.
    EXPECT_NE(off.pixel(1, 1), on.pixel(1, 1));
    const QImage plainOff = plain.pixmap(QSize(4, 4), QIcon::Normal, QIcon::Off).toImage();
    const QImage plainOn = plain.pixmap(QSize(4, 4), QIcon::Normal, QIcon::On).toImage();
    ASSERT_FALSE(plainOff.isNull());
    // An icon with no picture for the on state falls back to its off picture, so both must be
    // equal throughout.
    EXPECT_EQ(plainOff, plainOn);
}

TEST(GlyphImage, EmbeddedBitmapPacking)
{
    struct Case {
        const char *what;
        Rows shape;
        double left, top, advance;
        std::vector<uint8_t> bits;
        // At 50 units per pixel the first case gives 50 / 50 = 1, 700 / 50 = 14 and 600 / 50 = 12,
        // while -25 and 25 are halves and become -1 and 1. The bearings are held to a signed byte
        // and the advance to an unsigned one: -200, 200 and 400 become -128, 127 and 255.
        int bearingX, bearingY, horiAdvance;
    } cases[] = {
        // 9 pixels wide: rows of 2 bytes, most significant bit first.
        {"nine wide", {"#.......#", ".#######."}, 50, 700, 600, {0x80, 0x80, 0x7F, 0x00}, 1, 14, 12},
        {"grey is not ink", {"#+"}, 0, 0, 0, {0x80}, 0, 0, 0},
        {"halves away from zero", {"#"}, -25, 25, 25, {0x80}, -1, 1, 1},
        {"beyond a byte", {"#"}, -10000, 10000, 20000, {0x80}, -128, 127, 255},
    };
    for (const Case &c : cases) {
        const QZOVGlyphImage strike = imageOf(c.shape, c.left, c.top, 20, c.advance);
        // Cleared first, so that fields which the call leaves alone, such as the bitmap pointer,
        // read as zero.
        EblcGlyphEntry entry{};
        ASSERT_TRUE(strike.toBitmapRecord(&entry)) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(entry.bitmap, entry.bitmap + entry.bitmapSize), c.bits) << c.what;
        EXPECT_EQ(entry.metrics.width, strike.width());
        EXPECT_EQ(entry.metrics.height, strike.height());
        EXPECT_EQ(entry.metrics.horiBearingX, c.bearingX) << c.what;
        EXPECT_EQ(entry.metrics.horiBearingY, c.bearingY) << c.what;
        EXPECT_EQ(entry.metrics.horiAdvance, c.horiAdvance) << c.what;
        EXPECT_EQ(entry.metrics.vertAdvance, 0);
        // The packed bits are allocated for the entry and pass to the caller, who releases them
        // with free.
        free(entry.bitmap);
    }
    QZOVGlyphImage wide(1000, 10, 10);
    wide.setPixel(QPoint(0, 0), 255);
    // Pixels 0 and 255 make the grid 256 wide, one more than a byte can say.
    wide.setPixel(QPoint(255, 0), 255);
    EblcGlyphEntry kept{};
    // A mark to show that a refused export leaves the entry untouched, not half filled.
    kept.metrics.horiAdvance = 9;
    EXPECT_FALSE(wide.toBitmapRecord(&kept));
    EXPECT_EQ(kept.metrics.horiAdvance, 9);
    EXPECT_EQ(kept.bitmap, nullptr);
    EXPECT_FALSE(wide.toBitmapRecord(nullptr));
}
