// The glyph list and the outline hit test on real fonts, through the font
// interface of the font file node.
#include "fonttoolsxml.h"
#include "nodefixtures.h"
#include "paintoracle.h"
#include "qzovffcharacter.h"
#include "qzovffcharset.h"
#include "qzovffotf.h"
#include "qzovoutline.h"
#include "qzovpaintmapping.h"
#include "realfonts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const char *kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *kUmingTtc = "/usr/share/fonts/truetype/arphic/uming.ttc";

typedef std::vector<std::pair<uint32_t, uint32_t>> CodePairs;

// The text of attribute `name` in one XML line, "" when absent.
std::string attribute(const std::string &line, const char *name)
{
    const std::string key = std::string(" ") + name + "=\"";
    const size_t at = line.find(key);
    if (at == std::string::npos)
        return std::string();
    const size_t from = at + key.size();
    return line.substr(from, line.find('"', from) - from);
}

// fontTools' code-to-glyph pairs of every 'cmap' subtable, in file order,
// with glyph names turned into glyph ids through its glyph order.
std::vector<CodePairs> fontToolsCmaps(const char *path)
{
    std::map<std::string, uint32_t> ids;
    std::istringstream order(fontToolsTableXml(path, "GlyphOrder"));
    for (std::string line; std::getline(order, line);)
        if (line.find("<GlyphID ") != std::string::npos)
            ids[attribute(line, "name")] = uint32_t(std::stoul(attribute(line, "id")));
    std::vector<CodePairs> out;
    std::istringstream cmap(fontToolsTableXml(path, "cmap"));
    for (std::string line; std::getline(cmap, line);) {
        if (line.find("<cmap_format_") != std::string::npos) {
            out.emplace_back();
        } else if (line.find("<map ") != std::string::npos && !out.empty()) {
            const auto id = ids.find(attribute(line, "name"));
            EXPECT_NE(id, ids.end()) << line;
            if (id != ids.end() && id->second != 0)
                out.back().emplace_back(uint32_t(std::stoul(attribute(line, "code"), nullptr, 16)), id->second);
        }
    }
    return out;
}

// Codes that map to glyph 0 are codes without a glyph, which fontTools
// leaves out of some subtable formats and keeps in others.
CodePairs charsetPairs(const QZOVffCharset &set)
{
    CodePairs out;
    for (unsigned n = 0; n < set.entryCount(); ++n) {
        ZOVCode code;
        ZOVGid gid;
        EXPECT_TRUE(set.entryInfo(int(n), &code, &gid)) << n;
        EXPECT_EQ(code.type(), ZOVCode::Number);
        if (gid.number() != 0)
            out.emplace_back(code.number(), uint32_t(gid.number()));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Every 'cmap' key of the font, and a code filter over the last one.
void expectCharsetsOfFontTools(const char *path)
{
    const std::vector<CodePairs> expected = fontToolsCmaps(path);
    ASSERT_FALSE(expected.empty());
    QZOVffOTF file(QString::fromLatin1(path), 1);
    QZOVffCharset set;
    set.setFontInfo(&file, 0);
    ASSERT_EQ(set.entryCount(), unsigned(file.glyphCount(0)));
    ASSERT_GE(file.keyCount(0), int(expected.size()));
    for (size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        set.setFontEncoding(int(k));
        ASSERT_EQ(set.fontEncoding(), int(k));
        CodePairs want = expected[k];
        std::sort(want.begin(), want.end());
        EXPECT_EQ(charsetPairs(set), want);
    }
    // A Latin block filter keeps exactly the pairs of its codes.
    set.setFontEncoding(int(expected.size()) - 1);
    set.setCodeSelection(ZOVIndexSelection(0x41, 0x5A));
    CodePairs latin;
    for (const auto &p : expected.back())
        if (p.first >= 0x41 && p.first <= 0x5A)
            latin.push_back(p);
    std::sort(latin.begin(), latin.end());
    EXPECT_EQ(charsetPairs(set), latin);
    EXPECT_EQ(latin.size(), 26u);
}

TEST(GlyphModelFonts, TrueTypeCharsetsByCmapEqualFontTools)
{
    expectCharsetsOfFontTools(kDejaVu);
}

TEST(GlyphModelFonts, CffCharsetsByCmapEqualFontTools)
{
    expectCharsetsOfFontTools(kFreeSerif);
}

TEST(GlyphModelFonts, CharsetOverFilesWithoutFonts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString empty = dir.filePath(QStringLiteral("empty.ttf"));
    const QString junk = dir.filePath(QStringLiteral("junk.otf"));
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QFile g(junk);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(QByteArray(64, 'x'));
    }
    for (const QString &path : {empty, junk, dir.filePath(QStringLiteral("missing.ttf"))}) {
        SCOPED_TRACE(path.toStdString());
        StdoutCapture quiet;
        QZOVffOTF file(path, 1);
        QZOVffCharset set;
        set.setFontInfo(&file, 0);
        EXPECT_EQ(set.entryCount(), 0u);
        for (int key : {0, 1, 100})
            set.setFontEncoding(key);
        EXPECT_EQ(set.fontEncoding(), -1);
        EXPECT_EQ(set.nextIndex(false, true), -1);
        EXPECT_FALSE(set.entryInfo(0, nullptr, nullptr));
        set.updateHiliteSelection(0, Qt::NoModifier);
        EXPECT_TRUE(set.selectedGlyphs().isEmpty());
        EXPECT_TRUE(set.selectedGlyphText().isEmpty());
        set.setCodeSelection(ZOVIndexSelection(0, 100));
        EXPECT_EQ(set.entryCount(), 0u);
    }
}

// A click on each on-curve point of a glyph selects that point, or the
// later point that lies exactly on it.
TEST(GlyphModelFonts, HitTestFindsEveryOnCurvePoint)
{
    for (const char *path : {kDejaVu, kFreeSerif}) {
        SCOPED_TRACE(path);
        QZOVffOTF file(QString::fromLatin1(path), 1);
        const int em = int(file.unitsPerEm(0));
        QZOVPaintMapping m;
        m.setUnitScale(0.4, -0.4);
        m.setUnitOffset(100, 900);
        int tested = 0;
        for (uint32_t code : {uint32_t('g'), uint32_t('&'), uint32_t('@'), uint32_t('B'), 0xE6u, 0x416u}) {
            SCOPED_TRACE(code);
            const int charIndex = file.charIndex(file.gidOfUnicode(code, 0), 0);
            ASSERT_GE(charIndex, 0);
            std::unique_ptr<QZOVOutline> o(file.outline(0, charIndex, em, em, 1, 1, 0));
            ASSERT_NE(o, nullptr);
            ASSERT_GT(o->pointCount(), 0);
            const float *x = o->xArray(), *y = o->yArray();
            for (int i = 0; i < o->pointCount(); ++i) {
                if (o->pointTypes()[i] == 14)
                    continue;
                const QPointF p = m.toDevice(QPointF(x[i], y[i]));
                QZOVOutlineSelection result;
                const QZOVOutlineSelection none;
                int flags = 0x48;
                EXPECT_TRUE(o->hitTest(&result, &flags, &none, &p, nullptr, 3, &m)) << i;
                EXPECT_EQ(flags, 0x348) << i;
                ASSERT_TRUE(result.hasItems()) << i;
                const uint32_t got = result.current();
                const bool same = result.contains(uint32_t(i))
                    || (got < uint32_t(o->pointCount()) && x[got] == x[i] && y[got] == y[i]);
                EXPECT_TRUE(same) << i << " picked " << got;
                ++tested;
            }
        }
        EXPECT_GT(tested, 100);
    }
}

// Filled glyphs painted at 64 pixels as FreeType renders them: no hole
// where contours overlap (the nonzero rule every renderer fills with), and
// each glyph on FreeType's origin: a CFF glyph on its charstring's origin
// whatever its hmtx lsb says (the FreeSerif glyphs below have an lsb one
// unit off their xMin), a TrueType glyph at xMin - lsb. The whole fonts are
// compared by BM_PaintingAgainstFreeType and BM_PaintingIouAgainstFreeType.
TEST(GlyphModelFonts, FilledGlyphsPaintAsFreeTypeRendersThem)
{
    struct Case {
        const char *path;
        const char *glyph;
        bool overlaps; // contours that the odd-even rule would cut open
    } cases[] = {
        {kDejaVu, "ohorn", true},         {kDejaVu, "uni06BC.medi", true}, {kDejaVu, "uni1EDB", true},
        {kDejaVu, "Uhorn", true},         {kDejaVu, "uni067C.medi", true}, {kDejaVu, "a", false},
        {kFreeSerif, "Ouk", false},       {kFreeSerif, "numero", false},   {kFreeSerif, "peseta", false},
        {kFreeSerif, "uni077a", false},   {kFreeSerif, "filledparallelogram", false},
        {kFreeSerif, "A", false},
        // Rows of circles a few pixels across, cubic and quadratic: cut finer than FreeType cuts
        // them, their coverage missed FreeType's at half their edge pixels.
        {kFreeSerif, "mj_circle7_hi", false}, {kFreeSerif, "circle7mahjong", false},
        {kDejaVu, "uni2088", false},
        {kUmingTtc, "uni4A96", false},    {kUmingTtc, "uni4AB4", false},
    };
    constexpr int ppem = 64;
    const int filled = 0x20000 | 0x40000 | 0x01;
    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    QImage canvas, reference;
    for (const char *path : {kDejaVu, kFreeSerif, kUmingTtc}) {
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(lib, path, 0, &face), 0);
        FT_Set_Pixel_Sizes(face, 0, ppem);
        QZOVffOTF file(QString::fromLatin1(path), 1);
        QZOVffCharacter g;
        g.setFontInfo(&file, 0);
        for (const Case &c : cases) {
            if (c.path != path)
                continue;
            SCOPED_TRACE(c.glyph);
            const unsigned gid = FT_Get_Name_Index(face, c.glyph);
            ASSERT_NE(gid, 0u);
            // The defaults, then the user's odd-even choice, then the glyph
            // moved by one unit: the comparison sees both faults.
            g.setShowFlags((QZOVCharSettings(0).showFlags() & QZOVCharSettings::ShowWindingFill) | filled);
            PaintComparison r = comparePainting(face, g, gid, ppem, &canvas, &reference);
            ASSERT_TRUE(r.rendered);
            EXPECT_GT(r.ftInk, 100);
            EXPECT_EQ(r.missing, 0);
            EXPECT_EQ(r.extra, 0);
            EXPECT_LT(std::fabs(r.shiftX), 0.5);
            EXPECT_LT(std::fabs(r.shiftY), 0.5);
            // Where both fill the same outline by the same rule, the same coverage: the pixels
            // half covered agree, a difference of 8/255 forgiven (the circles agreed at 0.81 and
            // 0.90; the worst of FreeSerif's glyphs now is mj_circle7_hi at 0.983).
            EXPECT_GE(coverageAgreement(canvas, face->glyph->bitmap, r.bitmapX, r.bitmapY, 8), 0.98);
            g.setShowFlags(filled);
            r = comparePainting(face, g, gid, ppem, &canvas, &reference);
            EXPECT_EQ(r.missing > 0, c.overlaps) << r.missing;
            g.setShowFlags(filled | QZOVCharSettings::ShowWindingFill);
            g.setCellGeometry(1, 0, 0, 0);
            r = comparePainting(face, g, gid, ppem, &canvas, &reference);
            g.setCellGeometry(0, 0, 0, 0);
            EXPECT_NEAR(r.shiftX, 1, 0.5);
            EXPECT_EQ(r.missing, 0);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
}

} // namespace
