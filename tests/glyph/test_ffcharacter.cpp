/*
 * Drives QZOVffCharacter through its public calls and compares the results with what FreeType
 * itself reads from two system fonts. The common path is setFontInfo, then setCharInfo, which
 * settles the glyph state and metrics, then outline() or image(), which load on demand and may
 * still change that state. FtGlyphFont plays the font behind the glyph and records the last
 * request, the call counts and whatever is stored or reverted, so a test can see what reached the
 * font. Font subclasses force the failures that a good font file would not produce, and two
 * helpers turn FreeType and program outlines into the same contour lists for direct comparison.
 */
#include "appfixture.h"
#include "ftglyphfont.h"
#include "qzovffcharacter.h"
#include "qzovglyphimage.h"
#include "qzovoutline.h"

#include "rwbcharacter.h"
#include "rwbqueries.h"

#include <gtest/gtest.h>

#include <functional>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The expected numbers are tied to these two files: the tests count on an em of 2048 here and 1000
// in the serif, and on outline formats 1 and 2.
const char *kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *kSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";

// Sees the outline a glyph holds, placeholder included.
class ProbeCharacter : public QZOVffCharacter
{
public:
    // outline() returns null while the glyph has only its placeholder, so a test needs this direct
    // look at the member to tell a placeholder from no outline at all.
    QZOVOutline *held() const { return m_outline; }
};

// A font whose glyph metrics cannot be read.
class NoMetricsFont : public FtGlyphFont
{
public:
    using FtGlyphFont::FtGlyphFont;
    // The false result makes setCharInfo end in state 4 at once, before an outline is asked for.
    bool glyphMetrics(int, int, double *, double *, double *, double *, double *, double *, double *,
                      double *) override
    {
        return false;
    }
};

// A font that answers every outline with one contour longer than a
// contour table can count.
class HugeOutlineFont : public FtGlyphFont
{
public:
    using FtGlyphFont::FtGlyphFont;
    // The metrics still come from the real font, so setCharInfo succeeds with state 0 and the
    // failure shows only when outline() tries to take this result over, moving the state to 4.
    QZOVOutline *outline(int, int, int, int, double, double, unsigned) override
    {
        // 70000 is beyond what a 16-bit count can hold, signed (32767) or unsigned (65535).
        const int n = 70000;
        std::vector<float> x(static_cast<size_t>(n)), y(static_cast<size_t>(n), 0.0f);
        std::vector<short> types(static_cast<size_t>(n), 13);
        // The x values repeat 0 to 699, which keeps the box inside the advance of 700, so that the
        // length of the contour is the only unusual thing about it.
        for (int i = 0; i < n; ++i)
            x[size_t(i)] = float(i % 700);
        // Type 12 opens a contour and 13 continues it. With a single 12 at the front all the
        // points fall into one contour.
        types[0] = 12;
        return new QZOVBezierOutline(n, x.data(), y.data(), types.data(), nullptr, 700, 0, 1000, 0, 1000);
    }
};

// A font that may refuse outlines, images or both, counting what it is asked.
class RefusingFont : public FtGlyphFont
{
public:
    using FtGlyphFont::FtGlyphFont;
    // Both start true, so the font behaves like its base until a test switches one off.
    bool outlines = true, images = true;
    QZOVOutline *outline(int f, int c, int pw, int ph, double sx, double sy, unsigned flags) override
    {
        if (outlines)
            return FtGlyphFont::outline(f, c, pw, ph, sx, sy, flags);
        // Counted here only on a refusal, because a request passed to the base is counted there;
        // counting before the branch would count a served request twice.
        ++outlineCalls;
        return nullptr;
    }
    QZOVGlyphImage *image(int f, int c, int pw, int ph, unsigned flags) override
    {
        if (images)
            return FtGlyphFont::image(f, c, pw, ph, flags);
        ++imageCalls;
        return nullptr;
    }
};

struct GlyphTest : WidgetTest {
    // FreeType answers 0 for a character the face does not map, so a result of 0 means the missing
    // glyph and not an error.
    static FT_UInt glyphOf(FtGlyphFont &font, FT_ULong code) { return FT_Get_Char_Index(font.face, code); }
};

// Takes one glyph through each way a font or glyph can fail, checking the state twice: once after
// setCharInfo and once after outline(), since some failures appear only when the outline is read.
TEST_F(GlyphTest, StatesAndTexts)
{
    FtGlyphFont dejavu(kDejaVu);
    ASSERT_TRUE(dejavu.isOpen());
    NoMetricsFont noMetrics(kDejaVu);
    HugeOutlineFont huge(kDejaVu);
    FtGlyphFont bare(kDejaVu);
    // Having no outlines is not a failure: the state stays 0, outline() gives null and no
    // placeholder takes its place.
    bare.withOutlines = false;
    FtGlyphFont notAFont(kDejaVu, 14); // a file kind without the font interface
    // Glyph indices start at 0, so the glyph count itself is the first index past the font, which
    // is the tightest test of the bound.
    const unsigned glyphs = unsigned(dejavu.face->num_glyphs);
    const unsigned a = glyphOf(dejavu, 'A');
    struct Case {
        const char *what;
        FtGlyphFont *font;
        unsigned gid;
        int state; // after setCharInfo
        int loaded; // after outline()
        bool outline; // outline() hands one out
        bool placeholder;
        // The label prints the index as a signed number, so 0xFFFFFFFE reads -2, while 0xFFFFFFFF,
        // the value for no glyph, gives an empty label.
        QString label;
    } cases[] = {
        {"no font", nullptr, a, 1, 1, false, true, QString::number(a)},
        {"file that is no font", &notAFont, a, 1, 1, false, true, QString::number(a)},
        {"no glyph", &dejavu, 0xFFFFFFFF, 2, 2, false, true, QString()},
        {"glyph past the font", &dejavu, glyphs, 3, 3, false, true, QString::number(glyphs)},
        {"glyph far past the font", &dejavu, 0x7FFFFFFF, 3, 3, false, true, QStringLiteral("2147483647")},
        {"top glyph id", &dejavu, 0xFFFFFFFE, 3, 3, false, true, QStringLiteral("-2")},
        {"loaded", &dejavu, a, 0, 0, true, false, QString::number(a)},
        {"metrics fail", &noMetrics, a, 4, 4, false, true, QString::number(a)},
        {"outline too large", &huge, a, 0, 4, false, true, QString::number(a)},
        {"font without outlines", &bare, a, 0, 0, false, false, QString::number(a)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ProbeCharacter g;
        g.setFontInfo(c.font, 0);
        g.setCharInfo(c.gid);
        EXPECT_EQ(g.glyphState(), c.state);
        EXPECT_EQ(g.label(), c.label);
        // Without a usable font the em falls back to 1000. A bad glyph in a good font keeps the
        // 2048 of that font.
        EXPECT_EQ(g.fontMetrics().unitsPerEm, c.state == 1 ? 1000 : 2048);
        // This call does the loading, so the checks of the first state must stand above it and
        // those of the second below.
        EXPECT_EQ(g.outline() != nullptr, c.outline);
        EXPECT_EQ(g.glyphState(), c.loaded);
        // The placeholder is recognised by its 142 points. The null test comes first because the
        // font without outlines leaves nothing held.
        EXPECT_EQ(g.held() != nullptr && g.held()->pointCount() == 142, c.placeholder);
        if (c.loaded != 0)
            EXPECT_EQ(g.image(), nullptr);
    }
    ProbeCharacter g;
    const QString texts[] = {QString(), QStringLiteral("no font selected"), QStringLiteral("no glyph selected"),
                             QStringLiteral("glyph %1 not in font"), QStringLiteral("failed to load glyph %1"),
                             QString()};
    // Runs one past the highest state, 4, to show that an unknown state gives an empty text just
    // as the loaded state 0 does. The %1 stays in the text for the caller to fill.
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(g.statusText(s), texts[s]) << s;
}

TEST_F(GlyphTest, NewGlyphHasDefaultsAndPlaceholder)
{
    ProbeCharacter g;
    // Both the font and the glyph are missing here, and state 1 shows that the missing font is
    // reported ahead of the missing glyph.
    EXPECT_EQ(g.glyphState(), 1);
    EXPECT_EQ(g.label(), QString());
    EXPECT_EQ(g.fontMetrics().unitsPerEm, 1000);
    EXPECT_EQ(g.glyphFlags(), 0x38);
    EXPECT_EQ(g.gid(), 0xFFFFFFFFu);
    EXPECT_EQ(g.outline(), nullptr);
    ASSERT_NE(g.held(), nullptr);
    EXPECT_EQ(g.held()->format(), 2);
}

TEST_F(GlyphTest, PlaceholderScalesWithTheEm)
{
    FtGlyphFont dejavu(kDejaVu);
    FtGlyphFont serif(kSerif);
    struct Case {
        FtGlyphFont *font;
        double em;
    } cases[] = {{nullptr, 1000}, {&dejavu, 2048}, {&serif, 1000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.em);
        ProbeCharacter g;
        g.setFontInfo(c.font, 0);
        // The placeholder is drawn on a grid of 15000 units to the em and reaches 9999 of them:
        // 666.6 units for an em of 1000, about 1365.2 for 2048.
        const double side = 9999 * c.em / 15000;
        // The box is there at once; the outline is built when first asked
        // for, as a paint asks.
        EXPECT_NEAR(g.glyphMetrics().xMax, side, 1e-9);
        // Although it returns null, this call is what builds the placeholder outline, so held()
        // may only be examined after it.
        EXPECT_EQ(g.outline(), nullptr);
        QZOVOutline *o = g.held();
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->pointCount(), 142);
        EXPECT_EQ(o->contourCount(), 10);
        EXPECT_EQ(o->unitSize(), int(c.em));
        EXPECT_NEAR(o->xMin(), 0, 1e-3);
        EXPECT_NEAR(o->yMin(), 0, 1e-3);
        EXPECT_NEAR(o->xMax(), side, 1e-3);
        EXPECT_NEAR(o->yMax(), side, 1e-3);
        EXPECT_NEAR(o->advanceWidth(), side, 1e-3);
        EXPECT_NEAR(o->verticalAdvance(), side, 1e-3);
        EXPECT_EQ(o->leftSideBearing(), 0);
        EXPECT_EQ(o->topSideBearing(), 0);
        const auto &m = g.glyphMetrics();
        EXPECT_NEAR(m.xMax, side, 1e-9);
        EXPECT_NEAR(m.yMax, side, 1e-9);
        EXPECT_EQ(m.lsb + m.rsb + m.tsb + m.bsb + m.xMin + m.yMin, 0);
        EXPECT_EQ(g.outline(), nullptr);
        // The request counts as answered even though no outline was handed out. A flag left set
        // would have each paint try the load again.
        EXPECT_FALSE(g.glyphFlags() & QZOVffCharacter::FlagOutlinePending);
        ASSERT_NE(g.held(), nullptr);
        EXPECT_EQ(g.held()->pointCount(), 142);
    }
}

// The points of FreeType's unscaled outline of the face's loaded glyph,
// each contour from its first on-curve point, closed by a copy of it.
std::vector<std::vector<std::pair<float, float>>> ftContours(FT_Face face, FT_UInt g)
{
    std::vector<std::vector<std::pair<float, float>>> out;
    // FreeType returns nonzero on failure, and the caller then gets an empty list, which cannot
    // equal the contours of a visible glyph. The load is unscaled so that the points stay in whole
    // font units.
    if (FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP))
        return out;
    const FT_Outline &o = face->glyph->outline;
    int first = 0;
    for (int c = 0; c < o.n_contours; ++c) {
        // FreeType stores the index of the last point of each contour, so the next contour begins
        // one past it.
        const int last = o.contours[c], n = last - first + 1;
        int start = first;
        // Stops at the last point even if that one is off the curve, so a contour without an
        // on-curve point simply starts there.
        while (start < last && FT_CURVE_TAG(o.tags[start]) != FT_CURVE_TAG_ON)
            ++start;
        std::vector<std::pair<float, float>> contour;
        // Runs to n inclusive to add the closing copy. With first 0, four points and start 1, the
        // indices are 1, 2, 3, 0, 1; the remainder wraps within the contour and adding first
        // shifts it back into the whole table.
        for (int k = 0; k <= n; ++k) {
            const int i = first + (start - first + k) % n;
            contour.emplace_back(float(o.points[i].x), float(o.points[i].y));
        }
        out.push_back(contour);
        first = last + 1;
    }
    return out;
}

std::vector<std::vector<std::pair<float, float>>> outlineContours(const QZOVOutline &o)
{
    std::vector<std::vector<std::pair<float, float>>> out;
    int first = 0, last = 0;
    // contourRange ends the loop by returning false past the last contour. Both ends of the range
    // it fills in are inclusive and index the arrays of the whole outline.
    for (int c = 0; o.contourRange(c, &first, &last); ++c) {
        std::vector<std::pair<float, float>> contour;
        for (int i = first; i <= last; ++i)
            contour.emplace_back(o.xArray()[i], o.yArray()[i]);
        out.push_back(contour);
    }
    return out;
}

// Compares metrics, points and pixels with FreeType for a TrueType and an OpenType font. The
// equalities are exact because both sides are unscaled font units or the same rendered bytes.
TEST_F(GlyphTest, RealGlyphsMatchFreeType)
{
    struct Case {
        const char *path;
        int format;
        int outlineBit;
    } cases[] = {{kDejaVu, 1, 0x01}, {kSerif, 2, 0x02}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        FtGlyphFont font(c.path);
        ASSERT_TRUE(font.isOpen());
        for (FT_ULong code : {FT_ULong('A'), FT_ULong('g'), FT_ULong('@')}) {
            SCOPED_TRACE(code);
            const FT_UInt gid = glyphOf(font, code);
            ASSERT_NE(gid, 0u);
            QZOVffCharacter g;
            g.setFontInfo(&font, 0);
            g.setCharInfo(gid);
            ASSERT_EQ(g.glyphState(), 0);
            EXPECT_EQ(g.fontMetrics().unitsPerEm, font.face->units_per_EM);
            EXPECT_EQ(g.fontMetrics().xMax, font.face->bbox.xMax);
            // The low four bits hold the outline kind of the font: 1 for the first file and 2 for
            // the second, in step with the outline format checked further down.
            EXPECT_EQ(g.fontFlags() & 0x0F, c.outlineBit);
            EXPECT_TRUE(g.fontFlags() & 0x20);

            QZOVOutline *o = g.outline();
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(o->format(), c.format);
            EXPECT_EQ(o->unitSize(), font.face->units_per_EM);
            EXPECT_EQ(outlineContours(*o), ftContours(font.face, gid));
            // Painting reads the cubic copy: the same contours, the same box.
            EXPECT_EQ(rwb_kxytype(o->bezierCharacter()), RWB_FORMAT_BE);
            EXPECT_EQ(rwb_get_contour_count(o->bezierCharacter()), o->contourCount());
            EXPECT_NEAR(rwb_get_xmax(o->bezierCharacter()), o->xMax(), 1.0);
            EXPECT_NEAR(rwb_get_ymin(o->bezierCharacter()), o->yMin(), 1.0);
            // Unscaled: the em of the font in em pixels.
            EXPECT_EQ(font.last.pixelWidth, font.face->units_per_EM);
            EXPECT_EQ(font.last.xScale, 1.0);
            EXPECT_EQ(font.last.yScale, 1.0);

            // The face has one glyph slot and m refers into it, so the glyph is loaded afresh here
            // and the metrics are compared before the image request below can load over it.
            ASSERT_EQ(FT_Load_Glyph(font.face, gid, FT_LOAD_NO_SCALE), 0);
            const FT_Glyph_Metrics &m = font.face->glyph->metrics;
            const auto &gm = g.glyphMetrics();
            EXPECT_EQ(gm.lsb, m.horiBearingX);
            EXPECT_EQ(gm.xMax - gm.xMin, m.width);
            // The two side bearings and the width of the box add up to the advance, which is how
            // the right side bearing is tested without FreeType offering one.
            EXPECT_EQ(gm.lsb + gm.rsb + gm.xMax - gm.xMin, m.horiAdvance);
            EXPECT_EQ(gm.yMax, m.horiBearingY);

            g.setPixelSize(48, 48);
            QZOVGlyphImage *image = g.image();
            ASSERT_NE(image, nullptr);
            ASSERT_EQ(image->width(), font.bitmapWidth);
            ASSERT_EQ(image->height(), font.bitmapRows);
            // A bitmap without pixels would make the comparison below pass without comparing
            // anything.
            ASSERT_GT(font.bitmapWidth * font.bitmapRows, 0);
            int differing = 0;
            for (int r = 0; r < font.bitmapRows; ++r)
                for (int x = 0; x < font.bitmapWidth; ++x)
                    differing += image->pixel(QPoint(x, r)) != font.bitmap[size_t(r * font.bitmapWidth + x)];
            EXPECT_EQ(differing, 0);
            EXPECT_EQ(image->pixelWidth(), 48);
            EXPECT_EQ(image->emSize(), font.face->units_per_EM);
        }
    }
}

TEST_F(GlyphTest, EmptyImageAndGlyphsThatLeaveTheFont)
{
    FtGlyphFont font(kDejaVu);
    QZOVffCharacter g;
    g.setFontInfo(&font, 0);
    // A space renders no pixels: an empty image, the glyph stays loaded.
    g.setCharInfo(glyphOf(font, ' '));
    g.setPixelSize(32, 32);
    QZOVGlyphImage *image = g.image();
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->isEmpty());
    EXPECT_EQ(image->pixel(QPoint(0, 0)), 0);
    EXPECT_EQ(g.glyphState(), 0);
    EXPECT_NE(g.outline(), nullptr);
    // A space has an outline with no points. That differs from a null outline, which would mean a
    // failed or absent one.
    EXPECT_EQ(g.outline()->pointCount(), 0);

    // A glyph that is gone by the time its outline is loaded is not asked for.
    g.setCharInfo(glyphOf(font, 'A'));
    ASSERT_EQ(g.glyphState(), 0);
    FtGlyphFont smaller(kDejaVu);
    g.setFontInfo(&smaller, 0);
    g.setCharInfo(glyphOf(font, 'A'));
    // The count shrinks only after setCharInfo has accepted the glyph, so the bound must be tested
    // again at load time. The state then becomes 3 and the font's call counters stay where they
    // were.
    smaller.face->num_glyphs = 3;
    const int calls = smaller.outlineCalls;
    EXPECT_EQ(g.outline(), nullptr);
    EXPECT_EQ(g.image(), nullptr);
    EXPECT_EQ(smaller.outlineCalls, calls);
    EXPECT_EQ(smaller.imageCalls, 0);
    EXPECT_EQ(g.glyphState(), 3);
    EXPECT_FALSE(g.storeOutline());
    EXPECT_FALSE(g.revertToOriginal());
    // A revert that reached the font would have left the glyph index here, as
    // RevertReloadsTheGlyph shows; the -2 proves the font was not asked.
    EXPECT_EQ(smaller.revertedChar, -2);
}

// The file kind given to the font decides how storeOutline rounds x, while the font file itself
// makes no difference: kind 11 gives the same result for both.
TEST_F(GlyphTest, StoreRoundsByFileKind)
{
    // x from 10.25 with a left side bearing of 3.4.
    const float x[] = {10.25f, 110.5f, 10.25f}, y[] = {0.4f, 50.6f, 0.4f};
    const short types[] = {12, 13, 13};
    struct Case {
        const char *path;
        int kind;
        // For kind 5 the left edge 10.25 moves to 0, so 110.5 becomes 100.25 and is stored as 100.
        // For kind 11 the edge moves to the bearing 3.4, so 110.5 lands on 103.65; the nearest
        // integers are 3 and 104.
        std::vector<float> xs;
    } cases[] = {
        {kDejaVu, 8, {10.25f, 110.5f, 10.25f}}, // no rounding
        {kDejaVu, 5, {0, 100, 0}},              // on a 16-bit grid from the left edge
        {kDejaVu, 11, {3, 104, 3}},             // integers, the left edge on the bearing
        {kSerif, 11, {3, 104, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.kind));
        FtGlyphFont font(c.path, c.kind);
        QZOVffCharacter g;
        g.setFontInfo(&font, 0);
        g.setCharInfo(glyphOf(font, 'A'));
        ASSERT_EQ(g.glyphState(), 0);
        g.setOutline(new QZOVBezierOutline(3, x, y, types, nullptr, 120, 3.4, 1000, 0, 1000));
        ASSERT_TRUE(g.storeOutline());
        EXPECT_EQ(font.storedChar, int(glyphOf(font, 'A')));
        ASSERT_EQ(font.stored.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(font.stored[i].first, c.xs[i]) << i;
        // The glyph's metrics follow the rounded outline.
        EXPECT_EQ(g.glyphMetrics().xMin, c.xs[0]);
    }
    QZOVffCharacter none;
    EXPECT_FALSE(none.storeOutline());
    EXPECT_FALSE(none.storeImage());
    FtGlyphFont font(kDejaVu);
    QZOVffCharacter empty;
    empty.setFontInfo(&font, 0);
    empty.setCharInfo(glyphOf(font, 'A'));
    // The font and glyph are both valid here, but no image has been loaded or set, so there is
    // nothing to store.
    EXPECT_FALSE(empty.storeImage());
}

TEST_F(GlyphTest, SetOutlineRecomputesBearings)
{
    FtGlyphFont font(kDejaVu);
    QZOVffCharacter g;
    g.setFontInfo(&font, 0);
    g.setCharInfo(glyphOf(font, 'A'));
    const auto before = g.glyphMetrics();
    // The advance is rebuilt from bearings and box before the outline goes, as it is the quantity
    // that must survive: without a box, the far bearing takes up all that the near one leaves.
    const double aw = before.lsb + before.rsb + before.xMax - before.xMin;
    const double ah = before.tsb + before.bsb + before.yMax - before.yMin;
    g.setOutline(nullptr);
    // A reference, so the checks after the second setOutline read the updated metrics through the
    // same name.
    const auto &m = g.glyphMetrics();
    EXPECT_EQ(m.lsb, before.lsb);
    EXPECT_EQ(m.tsb, before.tsb);
    EXPECT_EQ(m.xMin + m.xMax + m.yMin + m.yMax, 0);
    EXPECT_EQ(m.rsb, aw - m.lsb);
    EXPECT_EQ(m.bsb, ah - m.tsb);

    const float x[] = {100, 300, 100}, y[] = {-50, 700, -50};
    const short types[] = {12, 13, 13};
    g.setOutline(new QZOVBezierOutline(3, x, y, types, nullptr, 500, 100, 1200, 80, 2048));
    EXPECT_EQ(m.xMin, 100);
    EXPECT_EQ(m.xMax, 300);
    EXPECT_EQ(m.yMin, -50);
    // The box is 200 wide and 750 high, from -50 to 700. The advance of 500 less the left bearing
    // 100 leaves 200 on the right, and 1200 less the top bearing 80 leaves 370 below.
    EXPECT_EQ(m.rsb, 500 - 100 - 200);
    EXPECT_EQ(m.bsb, 1200 - 80 - 750);
    EXPECT_TRUE(g.glyphFlags() & QZOVffCharacter::FlagPathStale);

    auto *image = new QZOVGlyphImage(3, 3);
    g.setImage(image);
    // Setting the image already held must leave it alone; releasing the old image first would
    // destroy the one being set.
    g.setImage(image);
    EXPECT_EQ(g.image(), image);
    EXPECT_FALSE(g.glyphFlags() & QZOVffCharacter::FlagImagePending);
}

// Counts the font requests that follow each settings change. The rows share one glyph and build on
// each other, so their order matters: the 20 by 30 pixels checked at the end come from the pixel
// size row.
TEST_F(GlyphTest, ReloadsOnlyWhatSettingsChange)
{
    FtGlyphFont font(kDejaVu);
    QZOVffCharacter g;
    g.setFontInfo(&font, 0);
    g.setCharInfo(glyphOf(font, 'A'));
    struct Case {
        const char *what;
        void (*change)(QZOVffCharacter &);
        int outlines, images; // new loads
    } cases[] = {
        {"grid fit", [](QZOVffCharacter &c) { c.setShowFlags(c.showFlags() ^ 0x100000); }, 1, 1},
        {"grey scale", [](QZOVffCharacter &c) { c.setShowFlags(c.showFlags() ^ 0x200000); }, 1, 1},
        {"embedded bitmaps", [](QZOVffCharacter &c) { c.setShowFlags(c.showFlags() ^ 0x1000000); }, 0, 1},
        {"other show flag", [](QZOVffCharacter &c) { c.setShowFlags(c.showFlags() ^ 0x1); }, 0, 0},
        {"single show flag", [](QZOVffCharacter &c) { c.setShowFlag(true, 0x100000); }, 0, 0},
        {"colour", [](QZOVffCharacter &c) { c.setGlyphColor(QColor(1, 2, 3)); }, 0, 0},
        {"pixel size", [](QZOVffCharacter &c) { c.setPixelSize(20, 30); }, 1, 1},
        {"same glyph again", [](QZOVffCharacter &c) { c.setCharInfo(c.gid()); }, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Loads whatever is still pending before the counts are taken, so that the differences
        // below belong to this change alone.
        g.outline();
        g.image();
        const int outlines = font.outlineCalls, images = font.imageCalls;
        c.change(g);
        g.outline();
        g.image();
        EXPECT_EQ(font.outlineCalls - outlines, c.outlines);
        EXPECT_EQ(font.imageCalls - images, c.images);
    }
    // The request flags follow the show flags and the original-outline bit.
    g.setShowFlags(0x200000 | 0x100000 | 0x2000000);
    g.setOriginalOutlineRequested(true);
    // Choosing the same glyph again marks both outline and image for loading, so the font sees new
    // requests carrying the flags just set.
    g.setCharInfo(g.gid());
    g.outline();
    EXPECT_EQ(font.last.flags, 8u | 4u | 2u);
    g.image();
    // Flags 4 and 2 go with both kinds of request, 8 only with the outline and 0x20000 only with
    // the image.
    EXPECT_EQ(font.last.flags, 4u | 2u | 0x20000u);
    EXPECT_EQ(font.last.pixelWidth, 20);
    EXPECT_EQ(font.last.pixelHeight, 30);
}

// The size requested is the unit scale times the zoom of the painter, so 1000 at zoom 0.5 asks for
// 500 pixels. A product too large for an int is held at INT_MAX, since converting it directly
// would be undefined.
TEST_F(GlyphTest, PixelSizeFollowsThePainter)
{
    FtGlyphFont font(kDejaVu);
    struct Case {
        double unitScale, zoom;
        int pixels;
    } cases[] = {{1, 2, 2}, {1000, 0.5, 500}, {1e300, 1e6, INT_MAX}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unitScale);
        QZOVffCharacter g;
        g.setFontInfo(&font, 0);
        g.setCharInfo(glyphOf(font, 'A'));
        QImage device(4, 4, QImage::Format_ARGB32);
        QPainter painter(&device);
        painter.scale(c.zoom, c.zoom);
        g.paintMapping().setUnitScale(c.unitScale, c.unitScale);
        g.paintMapping().setPainter(&painter);
        g.outline();
        EXPECT_EQ(font.last.pixelWidth, c.pixels);
        EXPECT_EQ(font.last.pixelHeight, c.pixels);
        // The scale leads from pixels back to font units: 2048 / 500 = 4.096 for the middle row.
        EXPECT_DOUBLE_EQ(font.last.xScale, 2048.0 / c.pixels);
        // The painter is declared after g and so is destroyed first; clearing it keeps g from
        // being left with a pointer to a dead painter.
        g.paintMapping().setPainter(nullptr);
    }
}

TEST_F(GlyphTest, LabelsColoursAndFlags)
{
    FtGlyphFont font(kDejaVu);
    QZOVffCharacter g;
    g.setFontInfo(&font, 0);
    g.setCharInfo(36);
    EXPECT_TRUE(g.setGlyphName(QStringLiteral("A")));
    EXPECT_EQ(g.label(), QStringLiteral("36 (A)"));
    EXPECT_FALSE(g.setGlyphName(QStringLiteral("A")));
    // Setting a code drops the name from the label, which goes from 36 (A) back to 36. The third
    // argument brings the code in front of the index and the fourth adds the second number between
    // them.
    EXPECT_TRUE(g.setGlyphCode(0x41, 0, 0, 0, false));
    EXPECT_EQ(g.label(), QStringLiteral("36"));
    EXPECT_TRUE(g.setGlyphCode(65, 0, 2, 0, false));
    EXPECT_EQ(g.label(), QStringLiteral("65:36"));
    EXPECT_TRUE(g.setGlyphCode(65, 17, 2, 1, false));
    EXPECT_EQ(g.label(), QStringLiteral("65:17:36"));

    const QColor start = g.glyphColor();
    QColor sameRgb = start;
    // Picks an alpha that surely differs from the present one, to show that setGlyphColor looks at
    // red, green and blue only and leaves the opacity to setGlyphOpacity.
    sameRgb.setAlpha(start.alpha() == 255 ? 10 : 255);
    EXPECT_FALSE(g.setGlyphColor(sameRgb));
    EXPECT_EQ(g.glyphColor(), start);
    EXPECT_FALSE(g.setGlyphOpacity(start.alpha()));
    EXPECT_TRUE(g.setGlyphOpacity(77));
    EXPECT_EQ(g.glyphColor().alpha(), 77);
    EXPECT_TRUE(g.setGlyphColor(QColor(9, 8, 7, 255)));
    EXPECT_EQ(g.glyphColor(), QColor(9, 8, 7, 77));
    // Colour and alpha together replace both.
    EXPECT_TRUE(g.setGlyphColorAndAlpha(QColor(1, 2, 3, 40)));
    EXPECT_EQ(g.glyphColor(), QColor(1, 2, 3, 40));
    EXPECT_FALSE(g.setGlyphColorAndAlpha(QColor(1, 2, 3, 40)));

    EXPECT_TRUE(g.setSelected(true));
    EXPECT_FALSE(g.setSelected(true));
    EXPECT_TRUE(g.isSelected());
    EXPECT_TRUE(g.setOriginalOutlineRequested(true));
    EXPECT_FALSE(g.setOriginalOutlineRequested(true));

    QZOVCharSettings s = g.charSettings();
    EXPECT_FALSE(g.setCharSettings(s));
    s.setGuideFlags(s.guideFlags() ^ 0x10);
    EXPECT_TRUE(g.setCharSettings(s));
    // With true the settings are written under the name and with false they are read back, so this
    // must come before h reads. A name that was not written yields the defaults passed in.
    g.exchangeCharSettings(QStringLiteral("glyphtest"), true);
    QZOVffCharacter h;
    const QZOVCharSettings defaults(1);
    h.exchangeCharSettings(QStringLiteral("glyphtest"), false, &defaults);
    EXPECT_TRUE(h.charSettings() == g.charSettings());
    h.exchangeCharSettings(QStringLiteral("missing"), false, &defaults);
    EXPECT_TRUE(h.charSettings() == defaults);
}

TEST_F(GlyphTest, RevertReloadsTheGlyph)
{
    FtGlyphFont font(kDejaVu);
    QZOVffCharacter g;
    EXPECT_FALSE(g.revertToOriginal());
    g.setFontInfo(&font, 0);
    EXPECT_FALSE(g.revertToOriginal());
    const unsigned a = glyphOf(font, 'A');
    g.setCharInfo(a);
    // Loading the outline clears its pending flag, so finding the flag set at the end shows that
    // the revert asked for a new load.
    g.outline();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(g.revertToOriginal());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("restore original glyph, fontindex=0, charindex=" + std::to_string(a) + "\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(font.revertedChar, int(a));
    EXPECT_TRUE(g.glyphFlags() & QZOVffCharacter::FlagOutlinePending);
}

TEST_F(GlyphTest, ShrunkRecordsKeepTheirPoints)
{
    FtGlyphFont font(kDejaVu);
    // Bit 0x02 trims the record arrays to the loaded counts.
    struct Shrink : QZOVffCharacter {
        void set() { m_flags |= FlagShrinkRecords; }
    };
    Shrink s;
    // Set before the glyph is chosen, since the arrays are trimmed as the outline loads. The
    // capacity then equals the point count, and the contour comparison shows that trimming lost no
    // point.
    s.set();
    s.setFontInfo(&font, 0);
    s.setCharInfo(glyphOf(font, 'A'));
    QZOVOutline *o = s.outline();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(rwb_get_point_capacity(o->rwbCharacter()), o->pointCount());
    EXPECT_EQ(outlineContours(*o), ftContours(font.face, glyphOf(font, 'A')));
}

TEST_F(GlyphTest, PaletteBackgroundIsWhite)
{
    QWidget w;
    setPaletteBackground(&w);
    // A null widget must be accepted and do nothing; the checks that follow look at the first
    // widget.
    setPaletteBackground(nullptr);
    EXPECT_TRUE(w.autoFillBackground());
    EXPECT_EQ(w.palette().color(QPalette::Active, QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(w.palette().color(QPalette::Inactive, QPalette::Window), QColor(Qt::white));
}

} // namespace

// The font's image shown alone draws nothing from the outline, so painting
// it asks for none; whatever draws from the outline, or a glyph without an
// image, still loads it, and that load still decides a failed glyph.
TEST_F(GlyphTest, ImageDisplayLoadsTheOutlineOnlyWhereItIsDrawn)
{
    const struct Case {
        const char *what;
        // The rows add single bits to one base value: 0x2 for strokes, 0x4 for points, 0x8 for
        // point numbers and 0x20000 for the filled form. Each of these draws from the outline, so
        // each costs one outline request.
        int show;
        bool outlines, images;
        int outlineCalls;
        int state;
    } cases[] = {
        {"image alone", 0x20C091, true, true, 0, 0},
        {"image alone, outline unreadable", 0x20C091, false, true, 0, 0},
        {"no image: the outline stands in", 0x20C091, true, false, 1, 0},
        {"neither image nor outline", 0x20C091, false, false, 1, 4},
        {"filled", 0x20C091 | 0x20000, true, true, 1, 0},
        {"filled, outline unreadable", 0x20C091 | 0x20000, false, true, 1, 4},
        {"image and strokes", 0x20C093, true, true, 1, 0},
        {"image and points", 0x20C095, true, true, 1, 0},
        {"image and point numbers", 0x20C099, true, true, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RefusingFont font(kSerif);
        ASSERT_TRUE(font.isOpen());
        font.outlines = c.outlines;
        font.images = c.images;
        ProbeCharacter g;
        g.setShowFlags(c.show);
        g.setFontInfo(&font, 0);
        g.setCharInfo(glyphOf(font, 'a'));
        ASSERT_EQ(g.glyphState(), 0);
        g.insetRect(QRectF(0, 0, 90, 120), 5);
        QImage screen(90, 120, QImage::Format_ARGB32_Premultiplied);
        screen.fill(Qt::white);
        QPainter painter(&screen);
        // Reset after the glyph is set up, so that only requests made by draw() are counted.
        font.outlineCalls = 0;
        g.draw(&painter, QPalette());
        painter.end();
        EXPECT_EQ(font.outlineCalls, c.outlineCalls);
        // With the image alone an unreadable outline goes unnoticed and the state stays 0. Both
        // this and the count are checked before outline() is called below, as that call would
        // itself load.
        EXPECT_EQ(g.glyphState(), c.state);
        // The outline is still there for whoever asks for it.
        EXPECT_EQ(g.outline() != nullptr, c.outlines && c.state == 0);
    }
}

// A tool that holds on to an outline across events must learn that the
// character took another one, even one allocated where the old one was.
TEST_F(GlyphTest, OutlineSerialChangesWithEveryOtherOutline)
{
    FtGlyphFont font(kDejaVu);
    QZOVffCharacter g;
    g.setFontInfo(&font, 0);
    g.setCharInfo(glyphOf(font, 'A'));
    ASSERT_NE(g.outline(), nullptr);
    // The steps capture these arrays by reference and run later, so they must outlive the loop.
    const float x[] = {100, 300, 100}, y[] = {-50, 700, -50};
    const short types[] = {12, 13, 13};
    struct Step {
        const char *what;
        std::function<void()> run;
        bool changes;
    } steps[] = {
        {"the same outline again", [&] { g.setOutline(g.outline()); }, false},
        {"a new outline", [&] { g.setOutline(new QZOVBezierOutline(3, x, y, types, nullptr, 500, 100, 1200, 80, 2048)); }, true},
        {"no outline", [&] { g.setOutline(nullptr); }, true},
        {"the glyph read again", [&] { g.setCharInfo(glyphOf(font, 'A')); (void)g.outline(); }, true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        // Taken anew for each step, so a change made by an earlier step cannot pass for one made
        // by this step.
        const uint64_t before = g.outlineSerial();
        s.run();
        EXPECT_EQ(g.outlineSerial() != before, s.changes);
    }
}
