// The font grid in a real window, under an X server of its own (these cases
// skip offscreen): the capitals of DejaVu Sans by its Unicode cmap, each
// cell's glyph against FreeType's rendering of the same glyph.
#include "viewerfixtures.h"
#include "qzovcharsettings.h"
#include "qzovffcharwidget.h"
#include "qzovfffont.h"
#include "qzovfffontwidget.h"
#include "qzovffotf.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

bool ink(QRgb p)
{
    return qGray(p) < 128;
}

QRect inkBox(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (ink(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// FreeType's rendering of a glyph at a pixel size, as an image of its own
// bitmap, white on nothing inked.
QImage freeTypeGlyph(FT_Face face, uint32_t gid, int pixels)
{
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
    if (FT_Load_Glyph(face, gid, FT_LOAD_RENDER) != 0)
        return QImage();
    const FT_Bitmap &b = face->glyph->bitmap;
    QImage image(int(b.width), int(b.rows), QImage::Format_RGB32);
    for (int y = 0; y < int(b.rows); ++y)
        for (int x = 0; x < int(b.width); ++x) {
            const int v = 255 - b.buffer[y * b.pitch + x];
            image.setPixel(x, y, qRgb(v, v, v));
        }
    return image;
}

// Pixels whose ink differs between the two images, each taken from its ink
// box's corner, and the edge pixels of the reference (inked with an uninked
// neighbour): a rendering that differs only along its edges stays below.
void compareInk(const QImage &cell, const QImage &reference, int *differing, int *edges)
{
    const QRect a = inkBox(cell), b = inkBox(reference);
    *differing = 0;
    *edges = 0;
    const int w = std::max(a.width(), b.width()), h = std::max(a.height(), b.height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QPoint pa = a.topLeft() + QPoint(x, y), pb = b.topLeft() + QPoint(x, y);
            const bool ia = cell.rect().contains(pa) && ink(cell.pixel(pa));
            const bool ib = reference.rect().contains(pb) && ink(reference.pixel(pb));
            if (ia != ib)
                ++*differing;
            if (ib) {
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint n = pb + d;
                    if (!reference.rect().contains(n) || !ink(reference.pixel(n))) {
                        ++*edges;
                        break;
                    }
                }
            }
        }
}

using GridSmoke = ViewerTest;

TEST_F(GridSmoke, TheCapitalsOfTheUnicodeCmapMatchFreeType)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (test_viewers.xvfb)";
    QZOVffOTF font(QString::fromLatin1(kDejaVuSans), 1);
    QZOVffFont &f = font;
    QZOVffFontWidget grid;
    grid.resize(520, 400);
    grid.setFontInfo(&font, 0);
    grid.setFontEncoding(f.unicodeKey(0) + 1);
    ZOVIndexSelection codes;
    codes.addRange(0x41, 0x5A);
    grid.setCodeSelection(codes);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    ASSERT_EQ(grid.entryCount(), 26u);

    // A look at the whole screen, kept for whoever checks the run.
    const QString shots = QDir::temp().filePath(QStringLiteral("kyv-fontgrid"));
    QDir().mkpath(shots);
    const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
    QCoreApplication::processEvents();
    grid.grab().save(shots + QStringLiteral("/grid-labels.png"));
    if (!import.isEmpty())
        QProcess::execute(import, {QStringLiteral("-window"), QStringLiteral("root"), shots + QStringLiteral("/screen.png")});

    // The glyph image alone, so that the cell holds nothing FreeType lacks.
    QZOVCharSettings imageOnly;
    imageOnly.setShowFlags(0x200001);
    grid.setShowFlags(imageOnly);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(processFreeTypeLibrary(), kDejaVuSans, 0, &face), 0);
    for (int k = 0; k < 26; ++k) {
        QZOVffCharWidget *cell = grid.cell(k);
        ASSERT_NE(cell, nullptr);
        const uint32_t gid = uint32_t(f.gidOfUnicode(uint32_t(0x41 + k), 0).number());
        ASSERT_EQ(cell->glyphId(), int(gid)) << k;
        EXPECT_EQ(cell->label().section(QLatin1Char(':'), 0, 0).toUInt(nullptr, 16), uint(0x41 + k))
            << cell->label().toStdString();
        const QImage shown = cell->grab().toImage();
        // The em of the cell in pixels is the size the image is rendered at.
        const int pixels = int(std::lround(cell->imageRect().height()));
        ASSERT_GT(pixels, 10);
        const QImage reference = freeTypeGlyph(face, gid, pixels);
        ASSERT_FALSE(reference.isNull());
        int differing = 0, edges = 0;
        compareInk(shown, reference, &differing, &edges);
        EXPECT_GT(edges, 10) << k;
        EXPECT_LE(differing, edges) << "U+00" << std::hex << (0x41 + k);
        if (k == 0)
            shown.save(shots + QStringLiteral("/cell-A.png"));
    }
    FT_Done_Face(face);
    grid.grab().save(shots + QStringLiteral("/grid.png"));
}

} // namespace
