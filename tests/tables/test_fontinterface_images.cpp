/*
 * Checks the glyph images and outline points a font file object hands out against what FreeType
 * gives for the same glyphs, and then how they behave after edits, saves, replaced files and bad
 * requests. The expected values come from faces opened in a separate FreeType library, so the two
 * sides share no face state. The image tests walk a stride of glyphs through a table of request
 * modes, and the point tests walk FreeType's outline and ours side by side. Each test first sets
 * the process-wide library handle, before it opens a font. The helpers' fatal assertions leave
 * only the helper, so the loops look for failures themselves and stop.
 */
#include "fontcopies.h"
#include "nodefixtures.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovglyphimage.h"
#include "qzovoutline.h"
#include "realfonts.h"
#include "sharedfontfiles.h"
#include "sfntfile.h"
#include "tangentpoints.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

// The handle is only declared here; useProcessLibrary assigns it, and a test that opened a font
// without that call would depend on the tests run before it.
extern FT_Library freeTypeLibrary;

namespace {

const char *kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const char *kLiberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// The application makes one library at start-up and keeps it: so does the
// test program, for every font file it opens.
void useProcessLibrary()
{
    // The static initialiser runs on the first call alone, so later calls assign the same handle
    // again. The library is not released between tests, because font files shared by several tests
    // may still hold faces made from it.
    static FT_Library library = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    freeTypeLibrary = library;
}

// Bit 0x2 of the flags goes with hinted and bit 0x4 with gray, and the table below has all four
// combinations. Later tests pick entry 2, unhinted gray, by its index to match requests with flag
// 0x4, so the order of the entries matters.
struct Rendering {
    unsigned flags;
    bool gray;
    bool hinted;
};

// The interface's request flags and what FreeType is asked for with them.
const Rendering kRenderings[] = {
    {0x0, false, false},
    {0x2, false, true},
    {0x4, true, false},
    {0x6, true, true},
};

// FreeType's own rendering of a glyph, from a face of its own.
class Reference
{
public:
    // A failed open is recorded but does not stop the constructor, and the face then stays null.
    // Code that goes on to read the face has to test face() first, as compareRenderings does.
    Reference(const char *path, int index)
    {
        EXPECT_EQ(FT_Init_FreeType(&m_lib), 0);
        EXPECT_EQ(FT_New_Face(m_lib, path, index, &m_face), 0);
    }
    ~Reference()
    {
        // The face goes before its library: FT_Done_FreeType discards the faces still open in it,
        // so releasing the face afterwards would touch freed memory.
        if (m_face)
            FT_Done_Face(m_face);
        FT_Done_FreeType(m_lib);
    }
    FT_Face face() const { return m_face; }
    // The slot after FT_Render_Glyph; null when FreeType refuses the glyph.
    FT_GlyphSlot render(int glyph, int w, int h, const Rendering &r)
    {
        // Embedded bitmaps are kept out so that the outline is what gets rendered, and the
        // auto-hinter is kept out so that a hinted rendering uses the font's own instructions.
        FT_Int32 load = FT_LOAD_NO_BITMAP | FT_LOAD_NO_AUTOHINT | (r.hinted ? 0 : FT_LOAD_NO_HINTING);
        // The size has to be set before the load, since scaling and hinting depend on it. The
        // first call that returns an error ends the chain and gives null.
        if (FT_Set_Pixel_Sizes(m_face, FT_UInt(w), FT_UInt(h)) || FT_Load_Glyph(m_face, FT_UInt(glyph), load)
            || FT_Render_Glyph(m_face->glyph, r.gray ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO))
            return nullptr;
        // The slot belongs to the face and is overwritten by the next load, so a caller has to
        // finish with one rendering before it asks for another.
        return m_face->glyph;
    }

private:
    FT_Library m_lib = nullptr;
    FT_Face m_face = nullptr;
};

// Every pixel, the placement and the advance of the image against the slot.
void expectSameImage(const QZOVGlyphImage &image, FT_GlyphSlot slot, bool gray, double unitsPerEm, int w, int h,
                     double shift)
{
    const FT_Bitmap &b = slot->bitmap;
    // The sizes are compared with fatal assertions because the loops below read the image at the
    // slot's dimensions.
    ASSERT_EQ(image.width(), int(b.width));
    ASSERT_EQ(image.height(), int(b.rows));
    for (int y = 0; y < int(b.rows); ++y) {
        // The pitch is the distance in bytes between rows, padding included, so it cannot be
        // replaced by the width.
        const unsigned char *row = b.buffer + y * b.pitch;
        for (int x = 0; x < int(b.width); ++x) {
            // A monochrome row packs eight pixels to a byte, the leftmost in the highest bit. For
            // x = 10 this reads byte 1 and shifts it right by 5; the bit is then widened to 0 or
            // 255, the values expected of the image.
            const int expected = gray ? row[x] : ((row[x / 8] >> (7 - x % 8)) & 1) * 255;
            ASSERT_EQ(image.pixel(QPoint(x, y)), expected) << x << "," << y;
        }
    }
    // The slot counts whole pixels, the image font units. With 2048 units per em and a width of 64
    // a pixel is 32 units, so a bitmap_left of 3 becomes 96 before the shift is added. Horizontal
    // values scale by w and vertical ones by h, which differ in one of the sizes tried.
    EXPECT_NEAR(image.left(), slot->bitmap_left * unitsPerEm / w + shift, 1e-9);
    EXPECT_NEAR(image.top(), slot->bitmap_top * unitsPerEm / h, 1e-9);
    // FreeType gives the advance in 64ths of a pixel, hence the further division by 64.
    EXPECT_NEAR(image.advance(), double(slot->advance.x) * unitsPerEm / w / 64.0, 1e-9);
    EXPECT_EQ(image.pixelWidth(), w);
    EXPECT_EQ(image.pixelHeight(), h);
}

// Renders a stride of glyphs of font index of the file in every mode at two
// sizes and compares them with FreeType's; returns the glyphs compared.
int compareRenderings(QZOVffOTF &file, const char *path, int index, int stride)
{
    // A face that does not open gives 0, which the callers' minimum counts also catch.
    Reference ref(path, index);
    if (!ref.face())
        return 0;
    const int glyphs = file.glyphCount(index);
    EXPECT_EQ(glyphs, int(ref.face()->num_glyphs));
    const double unitsPerEm = ref.face()->units_per_EM;
    int compared = 0;
    for (int g = 0; g < glyphs; g += stride) {
        double lsb = 0, xMin = 0;
        // Only the left side bearing and xMin are needed, for the shift of the image; null is
        // passed for the other metrics.
        file.glyphMetrics(index, g, &lsb, nullptr, nullptr, nullptr, &xMin, nullptr, nullptr, nullptr);
        for (const Rendering &r : kRenderings)
            for (const auto &[w, h] : {std::pair{17, 17}, std::pair{48, 30}}) {
                // One size is square and the other is not, so horizontal and vertical scales that
                // were swapped would show up.
                SCOPED_TRACE(testing::Message() << "glyph " << g << " flags " << r.flags << " size " << w << "x" << h);
                std::unique_ptr<QZOVGlyphImage> image(file.image(index, g, w, h, r.flags));
                FT_GlyphSlot slot = ref.render(g, w, h, r);
                // Where FreeType refuses a glyph, the interface has to give no image either;
                // agreeing on that counts as a comparison.
                if (!slot) {
                    EXPECT_EQ(image, nullptr);
                    continue;
                }
                if (!image) {
                    ADD_FAILURE() << "no image";
                    return compared;
                }
                // FreeType places a TrueType glyph with its left edge at the left side bearing,
                // while the image is expected at the outline's own xMin. With xMin 100 and a
                // bearing of 60 the image lies 40 units further right than the slot says.
                expectSameImage(*image, slot, r.gray, unitsPerEm, w, h, xMin - lsb);
                // Stopping at the first difference keeps one fault from being reported for every
                // later glyph.
                if (testing::Test::HasFailure())
                    return compared;
            }
        // This counts glyphs, not renderings: each one stands for four modes at two sizes.
        ++compared;
    }
    return compared;
}

} // namespace

TEST(FontInterfaceImages, RenderingsOfTheRealFontsEqualFreeType)
{
    useProcessLibrary();
    const std::vector<std::string> fonts = realFonts();
    // A minimum number of fonts keeps the test from passing on a machine where the list is nearly
    // empty.
    ASSERT_GE(fonts.size(), 40u);
    int compared = 0;
    for (const std::string &path : fonts) {
        SCOPED_TRACE(path);
        StdoutCapture out;
        QZOVffOTF &file = sharedFontFile(path, 0);
        out.take();
        // A stride of 541 takes a few glyphs per font: one with 3000 glyphs gives 0, 541 and so on
        // up to 2705, six in all.
        compared += compareRenderings(file, path.c_str(), 0, 541);
        if (HasFailure())
            return;
    }
    EXPECT_GT(compared, 200);
}

TEST(FontInterfaceImages, RenderingsOfEveryCjkMemberEqualFreeType)
{
    useProcessLibrary();
    StdoutCapture out;
    QZOVffOTF file(QString::fromLatin1(kNotoCjk));
    out.take();
    ASSERT_EQ(file.fontCount(), 10);
    for (int m = 0; m < 10; ++m) {
        SCOPED_TRACE(m);
        // With 65535 glyphs the stride reaches 0, 6553 and so on up to 65530, which is 11 glyphs,
        // one above the minimum asked for.
        EXPECT_GE(compareRenderings(file, kNotoCjk, m, 6553), 10);
        if (HasFailure())
            return;
    }
}

// The image sits where the outline does: a left side bearing smaller than
// xMin moves it right by the difference.
TEST(FontInterfaceImages, ImageMovesByXMinLessTheLeftSideBearing)
{
    useProcessLibrary();
    StdoutCapture out;
    QZOVffOTF file(QString::fromLatin1(kLiberationSans));
    const int glyph = 36; // "A"
    double lsb = 0, xMin = 0, rsb = 0;
    ASSERT_TRUE(file.glyphMetrics(0, glyph, &lsb, &rsb, nullptr, nullptr, &xMin, nullptr, nullptr, nullptr));
    std::unique_ptr<QZOVGlyphImage> before(file.image(0, glyph, 64, 64, 0x4));
    ASSERT_NE(before, nullptr);
    // Lowering the bearing by 40 raises xMin minus the bearing by 40. The edit is not stored, and
    // the pixels must stay equal because only the placement depends on it.
    ASSERT_TRUE(file.setHorizontalMetrics(0, glyph, lsb - 40, 1366));
    std::unique_ptr<QZOVGlyphImage> after(file.image(0, glyph, 64, 64, 0x4));
    ASSERT_NE(after, nullptr);
    // The left edge is in font units, so the 40 appears unscaled although the image is 64 pixels
    // wide.
    EXPECT_DOUBLE_EQ(after->left(), before->left() + 40);
    EXPECT_EQ(after->pixels(), before->pixels());
}

TEST(FontInterfaceImages, BadRequestsGiveNoImageAndNoCrash)
{
    useProcessLibrary();
    QTemporaryDir dir;
    const QString path = copyInto(dir, kLiberationSans);
    StdoutCapture out;
    QZOVffOTF file(path);
    out.take();
    // Glyph numbers start at 0, so the count itself is the first number past the font.
    const int glyphs = file.glyphCount(0);
    const struct {
        const char *name;
        int font, glyph, w, h;
        unsigned flags;
        const char *message; // on standard output, or null
    } cases[] = {
        {"glyph -1", 0, -1, 20, 20, 0, nullptr},
        {"glyph past the font", 0, glyphs, 20, 20, 0, nullptr},
        {"far glyph", 0, 1 << 30, 20, 20, 0x6, nullptr},
        {"font index past the file", 1, 3, 20, 20, 0, nullptr},
        {"zero size", 0, 36, 0, 20, 0, "[ERROR] Setting FT char size to 0,20 failed with error code 23."},
        {"negative size", 0, 36, 20, -5, 0x4, "[ERROR] Setting FT char size to 20,-5 failed with error code 23."},
        {"bitmap asked, none there", 0, 36, 20, 20, 0x10000, nullptr},
        {"bloc asked, none there", 0, 36, 20, 20, 0x20000, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A capture of its own for each case ties a message to the request that caused it.
        StdoutCapture one;
        std::unique_ptr<QZOVGlyphImage> image(file.image(c.font, c.glyph, c.w, c.h, c.flags));
        EXPECT_EQ(image, nullptr);
        const std::string text = one.take();
        // Only the sizes FreeType rejects are expected to print an error line. Indices out of
        // range and bitmaps the font lacks give no image in silence.
        if (c.message)
            EXPECT_NE(text.find(c.message), std::string::npos) << text;
        else
            EXPECT_EQ(text.find("[ERROR]"), std::string::npos) << text;
    }
    // Flag 0x1 falls back to rendering when no embedded bitmap exists.
    std::unique_ptr<QZOVGlyphImage> fallback(file.image(0, 36, 20, 20, 0x10001));
    // The same glyph and size gave no image with 0x10000 alone in the table above; the added bit
    // 0x1 is what makes the difference.
    EXPECT_NE(fallback, nullptr);
}

TEST(FontInterfaceImages, FaceFailureIsReportedAndAFileRewrittenOnDiskIsReadAgain)
{
    useProcessLibrary();
    QTemporaryDir dir;
    const QString path = copyInto(dir, kLiberationSans);
    StdoutCapture out;
    QZOVffOTF file(path);
    // This first request makes the interface open a face for the path, which is what the
    // replacement below has to invalidate.
    std::unique_ptr<QZOVGlyphImage> a(file.image(0, 36, 30, 30, 0x4));
    ASSERT_NE(a, nullptr);
    // Another font under the same path: the face opened before is not used.
    ASSERT_TRUE(QFile::remove(path));
    // QFile::copy does not overwrite an existing file, so the old one had to be removed first.
    ASSERT_TRUE(QFile::copy(QString::fromLatin1(kLiberationMono), path));
    std::unique_ptr<QZOVGlyphImage> b(file.image(0, 36, 30, 30, 0x4));
    ASSERT_NE(b, nullptr);
    Reference mono(kLiberationMono, 0);
    FT_GlyphSlot slot = mono.render(36, 30, 30, kRenderings[2]);
    ASSERT_NE(slot, nullptr);
    // The width must be that of the new font and the pixels must differ from the old image;
    // together they rule out a rendering from the earlier face.
    ASSERT_EQ(b->width(), int(slot->bitmap.width));
    EXPECT_NE(b->pixels(), a->pixels());
    // A file that FreeType cannot open gives the message and no image.
    QFile::remove(path);
    out.take();
    StdoutCapture one;
    std::unique_ptr<QZOVGlyphImage> c(file.image(0, 36, 30, 30, 0x4));
    EXPECT_EQ(c, nullptr);
    EXPECT_NE(one.take().find("[ERROR] FT_New_Face() failed with error code 1."), std::string::npos) << one.take();
}

namespace {

// The coordinates are floats like the arrays glyphPoints hands out, so the two can be compared
// exactly.
struct Point {
    float x, y;
    int type;
};

// FreeType's outline of the glyph as the point list: each contour's first
// point typed 12, the others 13 on-curve or 14 control, the first point
// again at the end.
std::vector<Point> freeTypePoints(FT_Face face, int glyph, int w, int h, double xf, double yf, bool hinted)
{
    std::vector<Point> out;
    // A width of 0 stands for the units per em and a height of 0 for the width: 64 and 0 give 64
    // by 64, while 0 and 0 on a 2048-unit font give one pixel per unit. An error returns an empty
    // list.
    if (FT_Set_Pixel_Sizes(face, FT_UInt(w ? w : face->units_per_EM), FT_UInt(h ? h : (w ? w : face->units_per_EM)))
        || FT_Load_Glyph(face, FT_UInt(glyph), FT_LOAD_NO_BITMAP | FT_LOAD_NO_AUTOHINT | (hinted ? 0 : FT_LOAD_NO_HINTING)))
        return out;
    const FT_Outline &o = face->glyph->outline;
    // Each contours entry is the index of a contour's last point, so the next contour starts one
    // after it. The inner loop runs one step further to add the closing point: with entries 3 and
    // 7 the first contour takes i from 0 to 4, and 4 maps back to point 0.
    for (int c = 0, first = 0; c < o.n_contours; first = o.contours[c++] + 1)
        for (int i = first; i <= o.contours[c] + 1; ++i) {
            const int k = i > o.contours[c] ? first : i;
            // FreeType's coordinates are in 64ths of a pixel. Bit 0 of the tag marks an on-curve
            // point; the closing copy is typed by that tag, as 13 or 14, although the same point
            // was typed 12 at the start.
            out.push_back({float(o.points[k].x * xf / 64.0), float(o.points[k].y * yf / 64.0),
                           i == first ? 12 : (o.tags[k] & 1) ? 13 : 14});
        }
    return out;
}

// Our points are FreeType's with, in TrueType glyphs, the on-curve point
// halfway between two control points made explicit.
void expectSamePoints(const std::vector<Point> &ft, int n, const float *x, const float *y, const int16_t *marked,
                      bool implied, int *tangents)
{
    // Folding rewrites the types in place, so it works on a copy of the caller's array.
    std::vector<int16_t> folded(marked, marked + n);
    *tangents += foldTangentPoints(folded.data(), n);
    const int16_t *types = folded.data();
    // Here j walks FreeType's list and i ours; j moves only when a point matches, so an inserted
    // point leaves it waiting.
    size_t j = 0;
    for (int i = 0; i < n; ++i) {
        if (j < ft.size() && x[i] == ft[j].x && y[i] == ft[j].y && types[i] == ft[j].type) {
            ++j;
            continue;
        }
        // A point without a match is accepted only as an implied one: on-curve, not at either end
        // of the list, and between two control points. The one before may be typed 12, since a
        // contour can start on a control point.
        ASSERT_TRUE(implied && i > 0 && i + 1 < n && types[i] == 13 && types[i + 1] == 14
                    && (types[i - 1] == 14 || types[i - 1] == 12))
            << "point " << i << " is not FreeType's point " << j;
        // Control points at (0,0) and (100,50), for example, imply an on-curve point at (50,25).
        EXPECT_FLOAT_EQ(x[i], (x[i - 1] + x[i + 1]) / 2);
        EXPECT_FLOAT_EQ(y[i], (y[i - 1] + y[i + 1]) / 2);
    }
    // Without this check a list that ended too early would pass.
    EXPECT_EQ(j, ft.size());
}

} // namespace

TEST(FontInterfaceImages, OutlinePointsEqualFreeTypesOutline)
{
    useProcessLibrary();
    const struct {
        const char *font;
        bool trueType;
        int w, h;
        double xf, yf;
        unsigned flags;
    } cases[] = {
        {kLiberationSans, true, 0, 0, 1, 1, 0},
        {kLiberationSans, true, 40, 30, 2, 0.5, 0x2},
        {kFreeSerif, false, 0, 0, 1, 1, 0},
        {kFreeSerif, false, 64, 0, 1.5, 1.5, 0x2},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", true, 0, 0, 1, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.font << " " << c.w << "x" << c.h);
        StdoutCapture out;
        QZOVffOTF file(QString::fromLatin1(c.font));
        out.take();
        Reference ref(c.font, 0);
        ASSERT_NE(ref.face(), nullptr);
        const int glyphs = file.glyphCount(0);
        int withPoints = 0, tangents = 0;
        for (int g = 0; g < glyphs; g += 29) {
            SCOPED_TRACE(g);
            int n = -1, mark = -1;
            const float *x = nullptr, *y = nullptr;
            const int16_t *types = nullptr;
            // The count and the mark start at -1 so that a call that left them unset would fail.
            // The arrays stay the interface's; the test does not free them.
            ASSERT_TRUE(file.glyphPoints(file.fontNode(0), g, c.w, c.h, c.xf, c.yf, c.flags, &n, &x, &y, &types,
                                         &mark));
            EXPECT_EQ(mark, 0);
            const std::vector<Point> ft = freeTypePoints(ref.face(), g, c.w, c.h, c.xf, c.yf, c.flags & 0x2);
            expectSamePoints(ft, n, x, y, types, c.trueType, &tangents);
            // Cubic outlines have no implied points, so the counts must agree exactly.
            if (!c.trueType)
                EXPECT_EQ(size_t(n), ft.size());
            // Only glyphs with points are counted, so blank ones cannot satisfy the minimum below.
            withPoints += n > 0;
            if (HasFailure())
                return;
        }
        EXPECT_GT(withPoints, 18);
        // Tangent points are expected in the cubic fonts alone, and at least one in each.
        EXPECT_EQ(tangents > 0, !c.trueType);
    }
}

// A glyph too large for the point buffers is refused with a message: the
// buffers hold 30000 points, FreeType's points and the closing points
// 29999.
TEST(FontInterfaceImages, GlyphsTooLargeForThePointBuffersAreRefused)
{
    useProcessLibrary();
    QTemporaryDir dir;
    const QString path = dir.filePath("big.ttf");
    // Glyphs 1 to 4: one contour of 29998 and 29999 on-curve points, of
    // 14999 and 15000 control points (2m + 1 points with the implied ones).
    const std::string script = R"(
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphCoordinates
from fontTools.ttLib.tables import ttProgram
def contour(n, on):
    g = Glyph()
    g.numberOfContours = 1
    g.coordinates = GlyphCoordinates([(i % 1000, (i // 1000) * 10) for i in range(n)])
    g.flags = bytearray([1 if on else 0] * n)
    g.endPtsOfContours = [n - 1]
    g.program = ttProgram.Program()
    g.program.fromBytecode(b'')
    return g
glyphs = {'.notdef': contour(3, True), 'fits': contour(29998, True), 'over': contour(29999, True),
          'impliedfits': contour(14999, False), 'impliedover': contour(15000, False)}
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(list(glyphs))
fb.setupCharacterMap({0x41: 'fits'})
fb.setupGlyf(glyphs)
fb.setupHorizontalMetrics({n: (1000, 0) for n in glyphs})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({'familyName': 'Big', 'styleName': 'Regular'})
fb.setupOS2()
fb.setupPost()
fb.save(sys.argv[1])
)";
    const QString scriptPath = dir.filePath("big.py");
    QFile f(scriptPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(script.c_str());
    // Closing the file flushes the script to disk before Python reads it.
    f.close();
    const std::string cmd = "/usr/bin/python3 '" + QFile::encodeName(scriptPath).toStdString() + "' '"
                            + QFile::encodeName(path).toStdString() + "'";
    // A script that fails, for instance because fontTools is not installed, ends the test here and
    // not later with a missing font.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    StdoutCapture out;
    QZOVffOTF file(path);
    out.take();
    // With the closing point, 29998 on-curve points make 29999 and fit, and 29999 make 30000 and
    // do not. For control points 2 * 14999 + 1 = 29999 fits and 2 * 15000 + 1 = 30001 does not.
    // The font has glyphs 0 to 4, so 5 and -1 are refused without a message.
    const struct {
        int glyph;
        bool ok;
        int count;
        const char *message;
    } cases[] = {
        {1, true, 29999, nullptr},
        {2, false, 0, "[ERROR] Glyph 2 has 30000 outline points, more than the 29999 an outline can hold."},
        {3, true, 29999, nullptr},
        {4, false, 0, "[ERROR] Glyph 4 has more than 30000 outline points with its implied on-curve points."},
        {5, false, 0, nullptr},
        {-1, false, 0, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.glyph);
        StdoutCapture one;
        int n = -1, mark = 0;
        const float *x = nullptr, *y = nullptr;
        const int16_t *types = nullptr;
        const bool ok = file.glyphPoints(file.fontNode(0), c.glyph, 0, 0, 1, 1, 0, &n, &x, &y, &types, &mark);
        const std::string text = one.take();
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(n, c.count);
        if (c.message)
            EXPECT_NE(text.find(c.message), std::string::npos) << text;
        else
            EXPECT_EQ(text.find("[ERROR]"), std::string::npos) << text;
        if (ok) {
            ASSERT_NE(types, nullptr);
            EXPECT_EQ(types[0], 12);
            // The last point repeats the first with its real kind: on-curve in glyph 1, control in
            // glyph 3, whose first point is typed 12 all the same.
            EXPECT_EQ(types[n - 1], c.glyph == 1 ? 13 : 14);
        }
    }
}

// An edited glyph is drawn from the glyph repository: its points are the
// edited ones, while its FreeType rendering still shows the file's version.
TEST(FontInterfaceImages, EditedGlyphPointsComeFromTheRepositoryAndItsRenderingFromTheFile)
{
    useProcessLibrary();
    QTemporaryDir dir;
    const QString path = copyInto(dir, kLiberationSans);
    StdoutCapture out;
    QZOVffOTF file(path);
    const int glyph = 36;
    int n0 = 0, mark = 0;
    const float *x = nullptr, *y = nullptr;
    const int16_t *types = nullptr;
    ASSERT_TRUE(file.glyphPoints(file.fontNode(0), glyph, 0, 0, 1, 1, 0, &n0, &x, &y, &types, &mark));
    // The points are copied because the later glyphPoints call sets the pointers anew, and the
    // buffers behind them are not the test's.
    const std::vector<float> before(x, x + n0);
    std::unique_ptr<QZOVGlyphImage> rendered(file.image(0, glyph, 40, 40, 0x4));
    ASSERT_NE(rendered, nullptr);
    std::unique_ptr<QZOVOutline> outline(file.outline(0, glyph, 0, 0, 1, 1, 0));
    ASSERT_NE(outline, nullptr);
    outline->translate(100, 0);
    // The outline remains owned by the test, which frees it at the end.
    ASSERT_TRUE(file.setOutline(0, glyph, outline.get()));
    int n = 0;
    ASSERT_TRUE(file.glyphPoints(file.fontNode(0), glyph, 0, 0, 1, 1, 0, &n, &x, &y, &types, &mark));
    out.take();
    // The equal count must hold before the loop, which indexes the saved copy by the new count.
    ASSERT_EQ(n, n0);
    for (int i = 0; i < n; ++i)
        ASSERT_FLOAT_EQ(x[i], before[size_t(i)] + 100) << i;
    // The rendering ignores the edit; the image moves only with the metrics
    // the edit wrote.
    std::unique_ptr<QZOVGlyphImage> still(file.image(0, glyph, 40, 40, 0x4));
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->pixels(), rendered->pixels());
}

// The faces read the file lazily and are asked for its state without
// walking its path each time: a save of the program's own is rendered from
// the file written, at once, and so is the file another program puts in
// its place.
TEST(FontInterfaceImages, RenderingsFollowTheFileAsSavedOrReplacedAtOnce)
{
    useProcessLibrary();
    const int glyph = 36, size = 40;
    QTemporaryDir dir;
    const QString path = copyInto(dir, kLiberationSans);
    StdoutCapture out;
    QZOVffOTF file(path);
    std::unique_ptr<QZOVGlyphImage> before(file.image(0, glyph, size, size, 0x4));
    ASSERT_NE(before, nullptr);
    std::unique_ptr<QZOVOutline> outline(file.outline(0, glyph, 0, 0, 1, 1, 0));
    ASSERT_NE(outline, nullptr);
    outline->translate(0, 300);
    ASSERT_TRUE(file.setOutline(0, glyph, outline.get()));
    file.storeChildren();
    ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
    std::unique_ptr<QZOVGlyphImage> saved(file.image(0, glyph, size, size, 0x4));
    ASSERT_NE(saved, nullptr);
    {
        // The block closes this second face before the file is written over below.
        Reference ref(QFile::encodeName(path).constData(), 0);
        FT_GlyphSlot slot = ref.render(glyph, size, size, kRenderings[2]);
        ASSERT_NE(slot, nullptr);
        // The font has 2048 units per em, so at 40 pixels one pixel of bitmap_top is 51.2 units.
        EXPECT_NEAR(saved->top(), slot->bitmap_top * 2048.0 / size, 1e-9);
    }
    EXPECT_GT(saved->top(), before->top());
    // Written over in place by another program.
    const QByteArray original = [] {
        QFile f(QString::fromLatin1(kLiberationSans));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    {
        // The file is emptied and refilled under the same name, not removed. Leaving the block
        // closes it, so all bytes are on disk before the next image is requested.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        ASSERT_EQ(f.write(original), original.size());
    }
    std::unique_ptr<QZOVGlyphImage> rewritten(file.image(0, glyph, size, size, 0x4));
    ASSERT_NE(rewritten, nullptr);
    // The original bytes are back, so the placement and pixels must equal the first image exactly.
    EXPECT_EQ(rewritten->top(), before->top());
    EXPECT_EQ(rewritten->pixels(), before->pixels());
    out.take();
}

// A glyph edit waits in the glyph table while the font's table list changes
// (new bitmap tables, the whole font marked changed): the save still writes
// it, beside the new bitmap.
TEST(FontInterfaceImages, OutlineEditSurvivesAChangeOfTheTableList)
{
    useProcessLibrary();
    const int glyph = 36;
    for (const bool newTables : {true, false}) {
        SCOPED_TRACE(newTables ? "new bitmap tables" : "font marked changed");
        QTemporaryDir dir;
        const QString path = copyInto(dir, kLiberationSans);
        float firstY = 0;
        {
            // The block ends the font file object before FreeType opens the saved result.
            StdoutCapture out;
            QZOVffOTF file(path);
            std::unique_ptr<QZOVOutline> outline(file.outline(0, glyph, 0, 0, 1, 1, 0));
            ASSERT_NE(outline, nullptr);
            outline->translate(0, 100);
            // Taken after the translation, this is the height FreeType must later find for the
            // glyph's first point.
            firstY = outline->yArray()[0];
            ASSERT_TRUE(file.setOutline(0, glyph, outline.get()));
            if (newTables) {
                // Storing a rendered image as the glyph's bitmap gives the font bitmap tables it
                // did not have.
                std::unique_ptr<QZOVGlyphImage> image(file.image(0, glyph, 16, 16, 0));
                ASSERT_NE(image, nullptr);
                ASSERT_TRUE(file.setImage(0, glyph, image.get()));
            } else {
                file.fontNode(0)->setChanged(file.fontNode(0)->nodePath());
            }
            file.storeChildren();
            ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
        }
        Reference ref(QFile::encodeName(path).constData(), 0);
        ASSERT_NE(ref.face(), nullptr);
        // FreeType lists fixed sizes only for embedded bitmaps, so they must appear in the first
        // round and be absent in the second.
        EXPECT_EQ(ref.face()->num_fixed_sizes > 0, newTables);
        // An unscaled load gives whole font units, which can be compared directly with the edited
        // outline.
        ASSERT_EQ(FT_Load_Glyph(ref.face(), glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP), 0);
        ASSERT_GT(ref.face()->glyph->outline.n_points, 0);
        EXPECT_EQ(float(ref.face()->glyph->outline.points[0].y), firstY);
    }
}

// The two font-level values the glyph repository measures.
TEST(FontInterfaceImages, NextFreeGlyphAndGuidelinesComeFromTheRepository)
{
    useProcessLibrary();
    StdoutCapture out;
    QZOVffOTF sans(QString::fromLatin1(kLiberationSans));
    QZOVffOTF serif(QString::fromLatin1(kFreeSerif));
    out.take();
    // Neither font is expected to have a gap, so the next free number is the one after the last
    // glyph.
    EXPECT_EQ(sans.nextFreeGid(0).number(), sans.glyphCount(0));
    EXPECT_EQ(serif.nextFreeGid(0).number(), serif.glyphCount(0));
    EXPECT_FALSE(sans.nextFreeGid(1).isValid());

    Reference ref(kLiberationSans, 0);
    ASSERT_NE(ref.face(), nullptr);
    // Measures a character's highest or lowest point in font units. The control box covers the
    // control points as well as the curve.
    auto extreme = [&](uint32_t code, bool top) {
        FT_BBox box{};
        FT_Load_Glyph(ref.face(), FT_Get_Char_Index(ref.face(), code), FT_LOAD_NO_SCALE);
        FT_Outline_Get_CBox(&ref.face()->glyph->outline, &box);
        return float(top ? box.yMax : box.yMin);
    };
    const int o = int(FT_Get_Char_Index(ref.face(), 'o'));
    // Shorter initialisers leave the remaining codes at 0, and a code of 0 with glyph -1 asks for
    // nothing and expects 0. A body size of 1000 scales the measure, so 1024 of 2048 units becomes
    // 500; a body size of 0 leaves font units.
    const struct {
        const char *name;
        int bodySize;
        int codes[11];
        int gids[11];
        std::map<int, float> expected; // the others are 0
    } cases[] = {
        {"x-height and cap height at 1000", 1000, {0, 0, 0, 0, 'x', 0, 'H'}, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
         {{4, extreme('x', true) * 1000 / 2048}, {6, extreme('H', true) * 1000 / 2048}}},
        {"font units, a preset glyph wins over its code", 0, {'p', 0, 0, 0, 'x'}, {-1, -1, -1, -1, o, -1, -1, -1, -1, -1, -1},
         {{0, extreme('p', false)}, {4, extreme('o', true)}}},
        {"codes the font lacks", 1000, {0, 0, 0, 0, 0x10FFFD}, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        float values[11];
        // The array is filled with a value no case expects, so an entry the call leaves unwritten
        // fails.
        std::fill(values, values + 11, 12345.0f);
        EXPECT_TRUE(sans.autohintingGuidelines(0, c.bodySize, 0, c.codes, c.gids, values));
        for (int k = 0; k < 11; ++k) {
            auto it = c.expected.find(k);
            EXPECT_FLOAT_EQ(values[k], it == c.expected.end() ? 0.0f : it->second) << k;
        }
    }
    float values[11];
    const int none[11] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // A font index outside the file still returns true, with all eleven values set to 0.
    EXPECT_TRUE(sans.autohintingGuidelines(3, 1000, 0, none, none, values));
    EXPECT_EQ(std::count(values, values + 11, 0.0f), 11);
}
