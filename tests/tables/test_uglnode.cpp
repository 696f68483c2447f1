// The repository table node: conversion and writing of 'glyf' and 'loca',
// the glyph list and 'loca' views over the repository, and glyph ranges
// removed, copied, pasted and grown through the node model.
#include "cfffixtures.h"
#include "cffoutline.h"
#include "pythonrun.h"
#include "fontbytes.h"
#include "fontcopies.h"
#include "nodefixtures.h"
#include "qzovclipboard.h"
#include "qzovffmetricsnodes.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffpostnode.h"
#include "qzovffselection.h"
#include "qzovffuglnode.h"
#include "qzovffvalue.h"
#include "qzovoutline.h"
#include "sfntcmap.h"
#include "realfonts.h"
#include "ttdump.h"
#include "ttdumpglyphs.h"
#include "sfntglyf.h"
#include "testpaths.h"
#include "uglrepository.h"
#include "zovalloc.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const char *kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const uint32_t kGlyf = 0x676C7966, kLoca = 0x6C6F6361, kHead = 0x68656164;

// Offsets of a saved font's glyphs, read from its own bytes.
std::vector<uint32_t> offsetsOf(const QString &path)
{
    const QByteArray head = tableOf(path, kHead), loca = tableOf(path, kLoca);
    const bool isLong = be16(head, 50) == 1;
    std::vector<uint32_t> out;
    for (int at = 0; at + (isLong ? 4 : 2) <= loca.size(); at += isLong ? 4 : 2)
        out.push_back(isLong ? be32(loca, at) : 2u * be16(loca, at));
    return out;
}

// The glyph descriptions of a saved font, one per glyph.
std::vector<QByteArray> glyphsOf(const QString &path)
{
    const std::vector<uint32_t> o = offsetsOf(path);
    const QByteArray glyf = tableOf(path, kGlyf);
    std::vector<QByteArray> out;
    for (size_t g = 0; g + 1 < o.size(); ++g)
        out.push_back(glyf.mid(int(o[g]), int(o[g + 1] - o[g])));
    return out;
}

// A python3 fontTools snippet run on a font; its standard output.
std::string fontTools(const QString &path, const char *script)
{
    const std::string cmd = std::string("/usr/bin/python3 -c \"import sys\nfrom fontTools.ttLib import TTFont\n")
                            + "f = TTFont(sys.argv[1])\n" + script + "\" '" + QFile::encodeName(path).toStdString()
                            + "' 2>&1";
    std::string out;
    FILE *pipe = popen(cmd.c_str(), "r");
    char buffer[4096];
    for (size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    if (pipe)
        pclose(pipe);
    return out;
}

// What ots-sanitize says of a font: empty when it accepts it.
std::string otsComplaint(const QString &path)
{
    const std::string cmd = "/usr/bin/ots-sanitize '" + QFile::encodeName(path).toStdString() + "' 2>&1 >/dev/null";
    std::string out;
    FILE *pipe = popen(cmd.c_str(), "r");
    char buffer[4096];
    for (size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    const int rc = pipe ? pclose(pipe) : -1;
    return rc == 0 ? std::string() : out + "(status " + std::to_string(rc) + ")";
}

// The stored box and maxima, then fontTools' recalculation of them.
const char *kRecalc = "h = f['head']; m = f['maxp']\n"
                      "def now(): return (h.xMin, h.yMin, h.xMax, h.yMax, m.maxPoints, m.maxContours, "
                      "m.maxCompositePoints, m.maxCompositeContours, m.maxComponentElements, m.maxComponentDepth)\n"
                      "a = now(); m.recalc(f); print(a); print(now())";

QZOVffUGLNode *glyfNode(QZOVffOTF &file)
{
    return qobject_cast<QZOVffUGLNode *>(file.findNode("/OTF/glyf"));
}

std::vector<std::string> postNames(QZOVffOTF &file)
{
    std::vector<std::string> out;
    auto *list = qobject_cast<QZOVffPostNameList *>(file.findNode("/OTF/post/List"));
    for (uint32_t g = 0; list && g < list->count(); ++g)
        out.push_back(list->selectListItem(int(g), "names").toStdString());
    return out;
}

// A triangle with one control point, its first point repeated at the end.
const float kX[] = {50, 450, 450, 250, 50};
const float kY[] = {0, 0, 300, 700, 0};
const short kTypes[] = {12, 13, 14, 13, 13};

} // namespace

TEST(UGLNode, ChildrenRenderIndexAndCidListFollowTheTarget)
{
    QTemporaryDir dir;
    const Bytes cid = buildCff({4, {"Adobe", "Identity"}, {2, 0, 100, 0, 1, 0, 7, 0, 0}, -1, true, true}).bytes;
    const QString cidFont = fontWithTable(dir, kFreeSerif, "cid.otf", 0x43464620,
                                          QByteArray(reinterpret_cast<const char *>(cid.data()), qsizetype(cid.size())));
    const QByteArray cidPath = QFile::encodeName(cidFont);
    struct Case {
        const char *font, *table, *child;
        int target, children;
    } cases[] = {
        {kDejaVu, "glyf", "List", 3, 1},
        {kFreeSerif, "CFF ", "GlyphInfo", 4, 3},
        {cidPath.constData(), "CFF ", "GlyphInfo", 5, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.font);
        StdoutCapture quiet;
        QZOVffOTF file(QString::fromLocal8Bit(c.font), 1);
        auto *node = qobject_cast<QZOVffUGLNode *>(file.findNode(QByteArray("/OTF/") + c.table));
        ASSERT_NE(node, nullptr);
        node->ensureLoaded();
        EXPECT_EQ(node->targetType(), c.target);
        ASSERT_EQ(node->childCount(), c.children);
        EXPECT_NE(node->child(c.child), nullptr);
        // The CID-keyed fixture keeps FreeSerif's 'maxp' beside its own 4 glyphs.
        const int glyphs = c.target == 5 ? 4 : file.intValue("/OTF/maxp/Struct/numGlyphs");
        EXPECT_EQ(int(uglGetGlyphCount(QZOVffUGLNode::glyphRepository(node))), glyphs);
        uint32_t count = 7;
        CmapMapping *records = nullptr;
        const bool made = QZOVffUGLNode::collectGlyphInfo(node, &count, &records, nullptr, nullptr);
        if (c.target == 5) {
            // FreeType renders a CID-keyed glyph under its CID.
            EXPECT_EQ(QZOVffUGLNode::renderGlyphIndex(node, 1), 100);
            ASSERT_TRUE(made);
            ASSERT_EQ(count, 4u);
            const uint32_t cids[] = {0, 100, 101, 7};
            for (uint32_t g = 0; g < 4; ++g) {
                EXPECT_EQ(records[g].code, cids[g]);
                EXPECT_EQ(records[g].glyph, g);
            }
            std::free(records);
            continue;
        }
        EXPECT_EQ(QZOVffUGLNode::renderGlyphIndex(node, 17), 17);
        EXPECT_FALSE(made);
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(records, nullptr);
        if (c.target == 3) {
            // One 'loca' item per glyph, not one per stored offset.
            auto *loca = qobject_cast<QZOVffUGLLocaList *>(file.findNode("/OTF/loca/List"));
            ASSERT_NE(loca, nullptr);
            EXPECT_EQ(int(loca->count()), glyphs);
        }
    }
}

// An edited glyph of DejaVuSans is written anew beside the stored bytes of
// every other glyph; FreeType and fontTools see the new outline, head and
// maxp agree with fontTools' recalculation, and ots-sanitize accepts it.
TEST(UGLNode, EditedTrueTypeGlyphIsSavedAndReadByFreeTypeAndFontTools)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kDejaVu);
    const QString original = QString::fromLatin1(kDejaVu);
    const int g = 36;
    {
        StdoutCapture out;
        QZOVffOTF file(path);
        // A triangle far above the font's box raises head's yMax.
        const float high[] = {0, 0, 3000, 7000, 0};
        QZOVQSplineOutline o(5, kX, high, kTypes, nullptr, 777, 50, 0, 0, 2048);
        ASSERT_TRUE(file.setOutline(0, g, &o));
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
        const std::string text = out.take();
        EXPECT_NE(text.find("[NOTE] Intern to extern conversion of 'glyf' and 'loca' tables successfully done."),
                  std::string::npos);
        // The repository now reflects the stored table.
        EXPECT_EQ(file.glyphChanged(0, -1, 1), -1);
        EXPECT_EQ(file.intValue("/OTF/head/Struct/indexToLocFormat"), be16(tableOf(path, kHead), 50));
    }
    const std::vector<QByteArray> saved = glyphsOf(path), stored = glyphsOf(original);
    ASSERT_EQ(saved.size(), stored.size());
    // Composites over the edited glyph take the box of their points (the
    // comparison with fontTools below); every other glyph keeps its bytes.
    int followed = 0;
    for (int k = 0; k < int(saved.size()); ++k) {
        const QByteArray &a = saved[size_t(k)], &b = stored[size_t(k)];
        if (k == g || a == b)
            continue;
        ASSERT_TRUE(a.size() == b.size() && a.size() > 10 && int16_t(be16(a, 0)) < 0 && a.left(2) == b.left(2)
                    && a.mid(10) == b.mid(10))
            << k;
        ++followed;
    }
    EXPECT_GT(followed, 0);

    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(lib, QFile::encodeName(path).constData(), 0, &face), 0);
    ASSERT_EQ(FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    EXPECT_EQ(face->glyph->outline.n_contours, 1);
    EXPECT_EQ(box.yMax - box.yMin, 7000);
    EXPECT_EQ(box.xMax - box.xMin, 400);
    EXPECT_EQ(face->glyph->metrics.horiAdvance, 777);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);

    EXPECT_EQ(fontTools(path, "g = f['glyf'][f.getGlyphOrder()[36]]; print(g.numberOfContours, g.yMax - g.yMin, "
                              "f['hmtx'][f.getGlyphOrder()[36]][0])"),
              "1 7000 777\n");
    const std::string recalc = fontTools(path, kRecalc);
    const size_t line = recalc.find('\n');
    ASSERT_NE(line, std::string::npos) << recalc;
    EXPECT_EQ(recalc.substr(0, line + 1), recalc.substr(line + 1)) << recalc;
    EXPECT_EQ(otsComplaint(path), "");
}

// 'glyf' and 'loca' go into the font together or not at all: a write
// that leaves 'glyf' empty replaces neither, nor head's indexToLocFormat.
// A copy of the changed table holds 'glyf' bytes, those a save writes.
TEST(UGLNode, GlyfAndLocaAreReplacedTogetherOrNotAtAll)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kDejaVu);
    const QByteArray glyf = tableOf(path, kGlyf), loca = tableOf(path, kLoca), head = tableOf(path, kHead);
    StdoutCapture out;
    QZOVffOTF file(path);
    QZOVffUGLNode *node = glyfNode(file);
    ASSERT_NE(node, nullptr);
    UGLRepository *r = QZOVffUGLNode::glyphRepository(node);
    // Glyphs 1 to 3 of DejaVuSans have no outline.
    const std::vector<QByteArray> stored = glyphsOf(path);
    for (int g = 1; g <= 3; ++g)
        ASSERT_EQ(stored[size_t(g)].size(), 0) << g;
    ASSERT_TRUE(QZOVffUGLNode::removeGlyphRange(node, 4, int(uglGetGlyphCount(r)) - 1));
    ASSERT_TRUE(QZOVffUGLNode::removeGlyphRange(node, 0, 0));
    node->setChanged(node->nodePath() + "/List");
    ASSERT_TRUE(node->isChanged());
    EXPECT_FALSE(node->internToExtern());
    EXPECT_NE(out.take().find("[ERROR] Cannot save 'glyf' and 'loca' tables because 'glyf' table is empty."),
              std::string::npos);
    auto *font = qobject_cast<QZOVffOTFMainNode *>(file.findNode("/OTF"));
    SfntTableEntry *e = nullptr;
    ASSERT_EQ(font->findTable(kGlyf, &e), 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(e->data), int(e->length)), glyf);
    ASSERT_EQ(font->findTable(kLoca, &e), 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(e->data), int(e->length)), loca);
    EXPECT_EQ(file.intValue("/OTF/head/Struct/indexToLocFormat"), int(be16(head, 50)));

    // Another font: its changed 'glyf' node copies 'glyf' bytes.
    QTemporaryDir other;
    const QString copyPath = copyInto(other, kDejaVu);
    QZOVffOTF copy(copyPath);
    QZOVffUGLNode *copyNode = glyfNode(copy);
    QZOVQSplineOutline o(5, kX, kY, kTypes, nullptr, 777, 50, 0, 0, 2048);
    ASSERT_TRUE(copy.setOutline(0, 36, &o));
    QZOVClipboard clip;
    ASSERT_TRUE(copyNode->copyToClipboard(&clip));
    const char *data = nullptr;
    int size = 0;
    clip.block(0, &data, &size);
    const QByteArray copied(data, size);
    copy.storeChildren();
    ASSERT_EQ(copy.lastSaveStatus(), 0);
    EXPECT_EQ(copied, tableOf(copyPath, kGlyf));
    EXPECT_NE(copied.left(4), QByteArray("\x01\x00\x04\x02", 4)); // not a CFF header
}

// Copying glyphs 5 to 7 gives five blocks named after the glyph list: 64-byte
// records, long 'loca' offsets, the stored glyph descriptions, the units per
// em and the packed 'post' names; glyph 0 alone gives one of each.
TEST(UGLRange, CopyGivesFiveBlocksOfTheRange)
{
    StdoutCapture quiet;
    const QString path = QString::fromLatin1(kDejaVu);
    QZOVffOTF file(path, 1);
    QZOVffUGLNode *node = glyfNode(file);
    ASSERT_NE(node, nullptr);
    const std::vector<std::string> names = postNames(file);
    quiet.take();
    const std::vector<QByteArray> glyphs = glyphsOf(path);
    struct Case {
        int first, last, records, loca;
    } cases[] = {{5, 7, 192, 16}, {0, 0, 64, 8}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first);
        QZOVClipboard clip;
        ASSERT_TRUE(QZOVffUGLNode::copyGlyphRange(node, &clip, c.first, c.last));
        ASSERT_EQ(clip.blockCount(), 5);
        EXPECT_EQ(QByteArray(clip.lastName()), QByteArray("/OTF/glyf/List"));
        std::vector<QByteArray> blocks;
        for (int b = 0; b < 5; ++b) {
            const char *data = nullptr;
            int size = 0;
            clip.block(b, &data, &size);
            blocks.emplace_back(data, size);
        }
        EXPECT_EQ(blocks[0].size(), c.records);
        EXPECT_EQ(blocks[1].size(), c.loca);
        QByteArray stored;
        for (int g = c.first; g <= c.last; ++g)
            stored += glyphs[size_t(g)];
        EXPECT_EQ(blocks[2], stored);
        EXPECT_EQ(be32(blocks[1], c.loca - 4), uint32_t(stored.size()));
        ASSERT_EQ(blocks[3].size(), 2);
        uint16_t units = 0;
        std::memcpy(&units, blocks[3].constData(), 2);
        EXPECT_EQ(units, 2048);
        QByteArray packed;
        for (int g = c.first; g <= c.last; ++g)
            packed += char(names[size_t(g)].size()) + QByteArray::fromStdString(names[size_t(g)]);
        EXPECT_EQ(blocks[4], packed);
    }
}

// Glyphs of DejaVuSans pasted into LiberationMono through the node model
// arrive with their names, metrics, 'maxp' count and 'loca' view: before
// glyph 2 when pasted there, at the end without a selected glyph. Appended
// and grown glyphs are saved for FreeType, fontTools and ots-sanitize.
TEST(UGLRange, PastedAndGrownGlyphsAreSavedWithNamesAndMetrics)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kLiberationMono);
    StdoutCapture out;
    QZOVffOTF source(QString::fromLatin1(kDejaVu), 1);
    QZOVClipboard clip;
    ASSERT_TRUE(source.findNode("/OTF/glyf/List")->copySelection(&clip, QZOVffSelection("/OTF/glyf/List", 5, 7)));
    const std::vector<std::string> sourceNames = postNames(source);
    QZOVffOTF monoFile(QString::fromLatin1(kLiberationMono), 1);
    const std::vector<std::string> monoNames = postNames(monoFile);
    out.take();
    struct Case {
        int at; // -1 appends
        bool save;
    } cases[] = {{2, false}, {-1, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.at);
        StdoutCapture quiet;
        QZOVffOTF file(path);
        const int before = file.intValue("/OTF/maxp/Struct/numGlyphs");
        auto *list = qobject_cast<QZOVffList *>(file.findNode("/OTF/glyf/List"));
        ASSERT_NE(list, nullptr);
        const QZOVffSelection at = c.at < 0 ? QZOVffSelection("/OTF/glyf/List") : QZOVffSelection("/OTF/glyf/List", c.at, c.at);
        ASSERT_TRUE(list->canPasteClipboard(&clip, at));
        // Inserted as the node model pastes without a selected range.
        ASSERT_TRUE(list->pasteFromClipboard(&clip, at));
        list->fixup(1);
        list->setChanged(list->basePath());
        const int first = c.at < 0 ? before : c.at;
        EXPECT_EQ(file.intValue("/OTF/maxp/Struct/numGlyphs"), before + 3);
        EXPECT_EQ(int(qobject_cast<QZOVffList *>(file.findNode("/OTF/glyf/List"))->count()), before + 3);
        EXPECT_EQ(int(qobject_cast<QZOVffList *>(file.findNode("/OTF/hmtx/List"))->count()), before + 3);
        EXPECT_EQ(int(qobject_cast<QZOVffList *>(file.findNode("/OTF/loca/List"))->count()), before + 3);
        const std::vector<std::string> names = postNames(file);
        ASSERT_EQ(int(names.size()), before + 3);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(names[size_t(first + k)], sourceNames[size_t(5 + k)]);
        EXPECT_EQ(names[size_t(c.at < 0 ? 2 : 5)], monoNames[2]);
        if (!c.save)
            continue;
        // The last glyph, DejaVu's glyph 7, is grown into a new last glyph.
        ASSERT_TRUE(list->growSelection(QZOVffSelection("/OTF/glyf/List", before + 2, before + 2), 1, true));
        EXPECT_EQ(file.intValue("/OTF/maxp/Struct/numGlyphs"), before + 4);
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0);
    }
    const QString dejaVu = QString::fromLatin1(kDejaVu);
    const std::vector<QByteArray> saved = glyphsOf(path), from = glyphsOf(dejaVu),
                                  mono = glyphsOf(QString::fromLatin1(kLiberationMono));
    const size_t n = mono.size();
    ASSERT_EQ(saved.size(), n + 4);
    for (size_t k = 0; k < n; ++k)
        ASSERT_EQ(saved[k], mono[k]) << k;
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(saved[n + k], from[5 + k]) << k;
    EXPECT_EQ(saved[n + 3], from[7]);
    const std::string last = std::to_string(n + 2);
    EXPECT_EQ(fontTools(path, ("o = f.getGlyphOrder(); print(o[" + std::to_string(n) + "], o[" + last + "], o["
                               + std::to_string(n + 3) + "], f['hmtx'][o[" + last
                               + "]][0], f['maxp'].numGlyphs == len(o))")
                                  .c_str()),
              // fontTools numbers names that LiberationMono holds already.
              sourceNames[5] + "#1 " + sourceNames[7] + "#1 " + sourceNames[7] + "#2 "
                  + fontTools(dejaVu, "print(f['hmtx'][f.getGlyphOrder()[7]][0], end='')") + " True\n");
    EXPECT_EQ(otsComplaint(path), "");
}

// Removing glyphs 0 to 2 of a ten-glyph font leaves seven and takes their
// names from 'post'; ranges past the end are clamped.
TEST(UGLRange, RemovedRangesTakeTheirNames)
{
    struct Case {
        int first, last, left;
    } cases[] = {{0, 2, 7}, {8, 20, 8}, {12, 14, 10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first);
        StdoutCapture quiet;
        QZOVffOTF file(QString::fromLatin1(kDejaVu), 1);
        QZOVffUGLNode *node = glyfNode(file);
        const std::vector<std::string> all = postNames(file);
        QZOVffNode *list = file.findNode("/OTF/glyf/List");
        ASSERT_TRUE(list->removeSelection(QZOVffSelection("/OTF/glyf/List", 10, int(all.size()) - 1), 1, true));
        ASSERT_EQ(file.intValue("/OTF/maxp/Struct/numGlyphs"), 10);
        EXPECT_TRUE(QZOVffUGLNode::removeGlyphRange(node, c.first, c.last));
        node->setChanged(node->nodePath() + "/List");
        EXPECT_EQ(file.intValue("/OTF/maxp/Struct/numGlyphs"), c.left);
        EXPECT_EQ(int(qobject_cast<QZOVffList *>(file.findNode("/OTF/hmtx/List"))->count()), c.left);
        std::vector<std::string> expected(all.begin(), all.begin() + 10);
        if (c.first < 10)
            expected.erase(expected.begin() + c.first, expected.begin() + std::min(c.last + 1, 10));
        EXPECT_EQ(postNames(file), expected);
    }
}

// An item whose glyph data are missing inserts no glyphs, and so no names;
// the failure is reported. Items of the wrong shape are refused quietly.
TEST(UGLRange, PasteWithoutGlyphDataInsertsNoNames)
{
    StdoutCapture out;
    QZOVffOTF source(QString::fromLatin1(kDejaVu), 1);
    QZOVClipboard good;
    ASSERT_TRUE(QZOVffUGLNode::copyGlyphRange(glyfNode(source), &good, 5, 7));
    const char *data = nullptr;
    int size = 0;
    struct Case {
        const char *what;
        int emptied; // block made empty, -1 none
        int blocks; // blocks kept
        bool reported;
    } cases[] = {{"no loca", 1, 5, true}, {"four blocks", -1, 4, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QZOVClipboard clip;
        for (int b = 0; b < c.blocks; ++b) {
            good.block(b, &data, &size);
            clip.setBlock(data, b == c.emptied ? 0 : size, good.name(b));
        }
        QZOVffOTF file(QString::fromLatin1(kLiberationMono), 1);
        const std::vector<std::string> names = postNames(file);
        QZOVffUGLNode *node = glyfNode(file);
        const uint32_t before = uglGetGlyphCount(QZOVffUGLNode::glyphRepository(node));
        out.take();
        StdoutCapture paste;
        EXPECT_FALSE(QZOVffUGLNode::pasteGlyphs(node, &clip, QZOVffSelection("/OTF/glyf/List", 2)));
        EXPECT_EQ(uglGetGlyphCount(QZOVffUGLNode::glyphRepository(node)), before);
        EXPECT_EQ(postNames(file), names);
        EXPECT_EQ(paste.take().find("[ERROR] No glyphs pasted into node \"/OTF/glyf\"") != std::string::npos,
                  c.reported);
    }
}

// The glyph list's range edits say whether they were done: a copy that
// cannot be made is no success, so that a cut built on it keeps the glyphs.
TEST(UGLNode, GlyphListRangeEditsReportTheirResult)
{
    struct Case {
        const char *what;
        int first, last; // from the end when negative
        bool copied;
    } cases[] = {{"copy", 5, 7, true}, {"copy past the last glyph", -2, 1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StdoutCapture quiet;
        QZOVffOTF file(QString::fromLatin1(kDejaVu), 1);
        QZOVffNode *list = file.findNode("/OTF/glyf/List");
        ASSERT_NE(list, nullptr);
        const int glyphs = file.intValue("/OTF/maxp/Struct/numGlyphs");
        const int first = c.first < 0 ? glyphs + c.first : c.first;
        const int last = c.first < 0 ? glyphs + c.last : c.last;
        QZOVClipboard clip;
        const bool copied = list->copySelection(&clip, QZOVffSelection("/OTF/glyf/List", first, last));
        EXPECT_EQ(copied, c.copied);
        EXPECT_EQ(clip.isEmpty(), !c.copied);
        EXPECT_EQ(file.intValue("/OTF/maxp/Struct/numGlyphs"), glyphs);
    }
    // Pasting what the glyph list cannot take is no success either.
    StdoutCapture quiet;
    QZOVffOTF file(QString::fromLatin1(kDejaVu), 1);
    auto *list = qobject_cast<QZOVffUGLGlyfList *>(file.findNode("/OTF/glyf/List"));
    ASSERT_NE(list, nullptr);
    QZOVClipboard foreign;
    foreign.setBlock("x", 1, "/OTF/name/List");
    EXPECT_FALSE(list->pasteFromClipboard(&foreign, QZOVffSelection("/OTF/glyf/List", 2)));
}

// When the metrics array cannot be had, 'hmtx' keeps its entries and the
// failure is reported; the next change brings them in step.
TEST(UGLNode, MetricsStayWhenTheirArrayCannotBeHad)
{
    StdoutCapture out;
    QZOVffOTF file(QString::fromLatin1(kDejaVu), 1);
    QZOVffUGLNode *node = glyfNode(file);
    auto *hmtx = qobject_cast<QZOVffList *>(file.findNode("/OTF/hmtx/List"));
    ASSERT_NE(hmtx, nullptr);
    const uint32_t before = hmtx->count();
    ASSERT_TRUE(QZOVffUGLNode::removeGlyphRange(node, 0, 2));
    zovSetAllocFailAfter(0);
    node->setChanged(node->nodePath() + "/List");
    zovSetAllocFailAfter(-1);
    EXPECT_EQ(hmtx->count(), before);
    EXPECT_EQ(file.intValue("/OTF/hmtx/List#5/advanceWidth") != 0, true);
    EXPECT_NE(out.take().find("[ERROR] The metrics of node \"/OTF/hmtx/List\" cannot follow the glyphs"),
              std::string::npos);
    node->setChanged(node->nodePath() + "/List");
    EXPECT_EQ(qobject_cast<QZOVffList *>(file.findNode("/OTF/hmtx/List"))->count(), before - 3);
}

// The glyph list and the 'loca' view show the repository the table node
// holds now, also after a save rebuilt it: an edited glyph has offset 0
// and the length of its rebuilt data, an unedited one its stored place.
TEST(UGLNode, ViewsTakeTheCurrentRepositoryAfterStoreAndReload)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kDejaVu);
    const std::vector<uint32_t> stored = offsetsOf(path);
    StdoutCapture out;
    QZOVffOTF file(path);
    auto *loca = qobject_cast<QZOVffUGLLocaList *>(file.findNode("/OTF/loca/List"));
    auto *glyphs = qobject_cast<QZOVffUGLGlyfList *>(file.findNode("/OTF/glyf/List"));
    out.take();
    ASSERT_NE(loca, nullptr);
    ASSERT_NE(glyphs, nullptr);
    QZOVQSplineOutline o(5, kX, kY, kTypes, nullptr, 777, 50, 0, 0, 2048);
    ASSERT_TRUE(file.setOutline(0, 36, &o));
    struct Case {
        int glyph;
        bool edited;
    } cases[] = {{36, true}, {37, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.glyph);
        ASSERT_NE(file.findNode("/OTF/loca/List"), nullptr);
        auto *view = qobject_cast<QZOVffUGLLocaList *>(file.findNode("/OTF/loca/List"));
        view->selectListItem(c.glyph, "Offset");
        EXPECT_EQ(uint32_t(view->findValueChild("Offset")->intValue()), c.edited ? 0u : stored[size_t(c.glyph)]);
        if (!c.edited)
            EXPECT_EQ(uint32_t(view->findValueChild("Length")->intValue()),
                      stored[size_t(c.glyph) + 1] - stored[size_t(c.glyph)]);
        EXPECT_TRUE(view->findValueChild("Length")->isReadOnly());
    }
    auto *view = qobject_cast<QZOVffList *>(file.findNode("/OTF/glyf/List"));
    view->selectListItem(36, "numberOfContours");
    EXPECT_EQ(view->findValueChild("numberOfContours")->intValue(), 1);
    EXPECT_EQ(view->findValueChild("yMax")->intValue(), 700);
    {
        StdoutCapture save;
        file.storeChildren();
    }
    ASSERT_EQ(file.lastSaveStatus(), 0);
    // Both views were built over the repository the save freed; they now
    // show the rebuilt one (the sanitizers catch any use of the old one).
    const std::vector<uint32_t> saved = offsetsOf(path);
    auto *after = qobject_cast<QZOVffUGLLocaList *>(file.findNode("/OTF/loca/List"));
    ASSERT_NE(after, nullptr);
    after->selectListItem(36, "Offset");
    EXPECT_EQ(uint32_t(after->findValueChild("Offset")->intValue()), saved[36]);
    EXPECT_EQ(uint32_t(after->findValueChild("Length")->intValue()), saved[37] - saved[36]);
    auto *list = qobject_cast<QZOVffList *>(file.findNode("/OTF/glyf/List"));
    list->selectListItem(36, "yMax");
    EXPECT_EQ(list->findValueChild("yMax")->intValue(), 700);
    // Reverting an edited glyph pasted past the stored font fails; storing
    // the same outline again reports nothing.
    QZOVffUGLNode *node = glyfNode(file);
    QZOVClipboard clip;
    ASSERT_TRUE(QZOVffUGLNode::copyGlyphRange(node, &clip, 36, 36));
    ASSERT_TRUE(QZOVffUGLNode::pasteGlyphs(node, &clip, QZOVffSelection("/OTF/glyf/List")));
    const int last = int(uglGetGlyphCount(QZOVffUGLNode::glyphRepository(node))) - 1;
    ASSERT_TRUE(file.setOutline(0, last, &o));
    std::string text;
    {
        StdoutCapture again;
        EXPECT_FALSE(QZOVffUGLNode::revertGlyph(node, last));
        EXPECT_TRUE(QZOVffUGLNode::setGlyphOutline(node, last, o.rwbCharacter()));
        text = again.take();
    }
    EXPECT_EQ(text.find("has been changed"), std::string::npos) << text;
    EXPECT_NE(text.find("[ERROR] Failed to revert newly created glyph " + std::to_string(last)
                                + " missing in saved file."),
              std::string::npos);
}

// In a font with both 'glyf' and 'CFF ', the 'loca' view shows the glyph
// places of the 'glyf' table it indexes.
TEST(UGLNode, LocaViewBesideCffShowsTheGlyfPlaces)
{
    QTemporaryDir dir;
    const QString path = fontWithTable(dir, kDejaVu, "both.ttf", 0x43464620, tableOf(QString::fromLatin1(kFreeSerif),
                                                                                    0x43464620));
    const std::vector<uint32_t> stored = offsetsOf(path);
    StdoutCapture quiet;
    QZOVffOTF file(path, 1);
    auto *view = qobject_cast<QZOVffUGLLocaList *>(file.findNode("/OTF/loca/List"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(int(view->count()), file.intValue("/OTF/maxp/Struct/numGlyphs"));
    view->selectListItem(37, "Offset");
    EXPECT_EQ(uint32_t(view->findValueChild("Offset")->intValue()), stored[37]);
    EXPECT_EQ(uint32_t(view->findValueChild("Length")->intValue()), stored[38] - stored[37]);
}

// The "glyphData" child follows the selected glyph: re-pointed for one of
// the same kind, replaced for the other kind, gone for an empty glyph.
TEST(UGLGlyfList, GlyphDataChildFollowsTheGlyphKind)
{
    const QString path = QString::fromLatin1(kDejaVu);
    const std::vector<QByteArray> stored = glyphsOf(path);
    int composite = -1;
    for (size_t g = 4; g < stored.size() && composite < 0; ++g)
        if (stored[g].size() >= 2 && int16_t(be16(stored[g], 0)) < 0)
            composite = int(g);
    ASSERT_GT(composite, 0);
    StdoutCapture quiet;
    QZOVffOTF file(path, 1);
    auto *list = qobject_cast<QZOVffUGLGlyfList *>(file.findNode("/OTF/glyf/List"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(int(list->count()), int(stored.size()));
    struct Case {
        int glyph;
        const char *kind; // class of "glyphData", null for none
        bool sameChild;   // the child of the glyph before stays
    } cases[] = {
        {36, "QZOVffGlyfSimpleStruct", false},
        {37, "QZOVffGlyfSimpleStruct", true},
        {composite, "QZOVffGlyfCompositeStruct", false},
        {2, nullptr, false},
    };
    QZOVffNode *before = nullptr;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.glyph);
        list->selectListItem(c.glyph, "numberOfContours");
        QZOVffNode *data = list->child("glyphData");
        const int contours = list->findValueChild("numberOfContours")->intValue();
        if (!c.kind) {
            EXPECT_EQ(data, nullptr);
            EXPECT_EQ(contours, 0);
            for (const char *v : {"xMin", "yMin", "xMax", "yMax"})
                EXPECT_EQ(list->findValueChild(v)->intValue(), 0) << v;
            continue;
        }
        ASSERT_NE(data, nullptr);
        EXPECT_STREQ(data->metaObject()->className(), c.kind);
        EXPECT_EQ(contours, int16_t(be16(stored[size_t(c.glyph)], 0)));
        EXPECT_EQ(list->findValueChild("yMax")->intValue(), int16_t(be16(stored[size_t(c.glyph)], 8)));
        if (c.sameChild)
            EXPECT_EQ(data, before);
        before = data;
    }
}

#include "qzovsettings.h"

#include <QSettings>

// The write flags follow the settings as they are when asked, not as they
// were when the file was opened; a glyph index asks for none.
TEST(UGLNode, OptionFlagsFollowTheSettingsOfTheMoment)
{
    QTemporaryDir config;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    QZOVSettings::release();
    StdoutCapture quiet;
    QZOVffOTF file(QString::fromLatin1(kFreeSerif), 1);
    auto *node = qobject_cast<QZOVffUGLNode *>(file.findNode("/OTF/CFF "));
    ASSERT_NE(node, nullptr);
    // A fresh profile finds no subroutines anew and autohints nothing, as
    // the README says: both preferences start unchecked.
    EXPECT_EQ(uglOptionFlags(node, -1), 0u);
    struct Case {
        int fileFlags, autohintFlags;
        uint32_t flags;
    } cases[] = {{0, 0, 0}, {1, 0, 0x40}, {0, 0x10, 0x02}, {1, 0x13, 0x42}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        QZOVSettings::setValue(QStringLiteral("/file/flags"), c.fileFlags);
        QZOVSettings::setValue(QStringLiteral("/tool/gedt/func/autohint/flags"), c.autohintFlags);
        EXPECT_EQ(uglOptionFlags(node, -1), c.flags);
        EXPECT_EQ(uglOptionFlags(node, 5), 0u);
    }
    EXPECT_EQ(uglOptionFlags(nullptr, -1), 0u);
    QZOVSettings::clear();
    QZOVSettings::release();
}

// A glyph shown in the list is listed from the stored glyph it stands for:
// its own while unchanged, the one after it once a glyph before it is
// removed; an edited glyph, which has no stored bytes, lists the stored table.
TEST(UGLGlyfList, TheListingOfAnItemIsTheStoredGlyphItShows)
{
    StdoutCapture quiet;
    QTemporaryDir dir;
    QZOVffOTF file(QString::fromLatin1(kDejaVu), 1);
    auto *list = qobject_cast<QZOVffUGLGlyfList *>(file.findNode("/OTF/glyf/List"));
    ASSERT_NE(list, nullptr);
    SfntFont *font = file.fontNode(0)->sfntFont();
    ASSERT_NE(font, nullptr);
    // The listing without its title block's date, which may tick between two.
    auto fileText = [](const QString &path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return std::string("<none>");
        std::string text;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.startsWith("   Date:"))
                text += line.toStdString() + "\n";
        return text;
    };
    auto stored = [&](int glyph) {
        const QString path = dir.filePath(QStringLiteral("stored%1.txt").arg(glyph));
        const QByteArray local = QFile::encodeName(path);
        EXPECT_EQ(ttdumpHeader(font, local.constData()), 0);
        EXPECT_EQ(ttdumpGlyph(font, local.constData(), uint16_t(glyph)), 0);
        return fileText(path);
    };
    auto listed = [&](int item) {
        const QString path = dir.filePath(QStringLiteral("item%1.txt").arg(item));
        list->selectListItem(item, "numberOfContours");
        list->dumpText(path);
        return fileText(path);
    };
    EXPECT_EQ(listed(36), stored(36));
    ASSERT_TRUE(list->removeSelection(QZOVffSelection("/OTF/glyf/List", 10, 10), 1, true));
    ASSERT_NE(stored(36), stored(37));
    const struct {
        int item, glyph;
    } cases[] = {{5, 5}, {36, 37}, {100, 101}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(listed(c.item), stored(c.glyph));
    }
    std::unique_ptr<QZOVOutline> o(file.outline(0, 36, 1000, 1000, 1, 1, 0));
    ASSERT_NE(o, nullptr);
    o->setMark(false);
    ASSERT_TRUE(file.setOutline(0, 36, o.get()));
    const QString table = dir.filePath(QStringLiteral("table.txt"));
    file.findNode("/OTF/glyf")->dumpText(table);
    EXPECT_EQ(listed(36), fileText(table));
    EXPECT_EQ(listed(37), stored(38));
}

namespace {

// A python3 snippet run with two arguments; its standard output.
std::string python(const char *script, const QString &a, const QString &b)
{
    const std::string cmd = std::string("/usr/bin/python3 -c \"") + script + "\" '" + QFile::encodeName(a).toStdString()
                            + "' '" + QFile::encodeName(b).toStdString() + "' 2>&1";
    std::string out;
    FILE *pipe = popen(cmd.c_str(), "r");
    char buffer[4096];
    for (size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    if (pipe)
        pclose(pipe);
    return out;
}

// A glyph's drawing with quadratic arcs raised to cubic ones, so that a
// TrueType and a CFF glyph compare; a closing line back to the start is
// implied either way.
const char *kDrawing = "import sys\nfrom fontTools.ttLib import TTFont\n"
                       "from fontTools.pens.basePen import BasePen\n"
                       "from fontTools.pens.transformPen import TransformPen\n"
                       "class P(BasePen):\n"
                       "  def __init__(s, g): BasePen.__init__(s, g); s.v = []\n"
                       "  def _moveTo(s, p): s.v.append([p])\n"
                       "  def _lineTo(s, p): s.v[-1].append(p)\n"
                       "  def _curveToOne(s, a, b, c): s.v[-1] += [a, b, c]\n"
                       "  def _closePath(s):\n"
                       "    if len(s.v[-1]) > 1 and s.v[-1][-1] == s.v[-1][0]: s.v[-1].pop()\n"
                       "def draw(f, n, k):\n"
                       "  gs = f.getGlyphSet(); p = P(gs); gs[f.getGlyphOrder()[n]].draw(TransformPen(p, (k, 0, 0, k, 0, 0)))\n"
                       "  return p.v\n";

} // namespace

// An edited glyph of FreeSerif is written as a new charstring beside the
// others: FreeType and fontTools see the new outline, FreeType every other
// glyph as before, head's box follows fontTools' bounds of all glyphs, and
// ots-sanitize accepts the font.
TEST(UGLNode, EditedCffGlyphIsSavedAndReadByFreeTypeAndFontTools)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kFreeSerif);
    const int g = 36;
    // A rectangle far above the font's box raises head's yMax.
    const float x[] = {50, 450, 450, 50, 50}, y[] = {0, 0, 3000, 3000, 0};
    const short types[] = {12, 13, 13, 13, 13};
    {
        StdoutCapture out;
        QZOVffOTF file(path);
        QZOVBezierOutline o(5, x, y, types, nullptr, 777, 50, 0, 0, 1000);
        ASSERT_TRUE(file.setOutline(0, g, &o)) << out.take();
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
        EXPECT_NE(out.take().find("[NOTE] Intern to extern conversion of 'CFF ' table successfully done."),
                  std::string::npos);
        EXPECT_EQ(file.glyphChanged(0, -1, 1), -1);
    }
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face saved = nullptr, stored = nullptr;
    ASSERT_EQ(FT_New_Face(lib, QFile::encodeName(path).constData(), 0, &saved), 0);
    ASSERT_EQ(FT_New_Face(lib, kFreeSerif, 0, &stored), 0);
    ASSERT_EQ(saved->num_glyphs, stored->num_glyphs);
    const FT_Int32 load = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING;
    for (FT_Long k = 0; k < saved->num_glyphs; ++k) {
        if (k == g)
            continue;
        ASSERT_EQ(FT_Load_Glyph(saved, FT_UInt(k), load), 0) << k;
        ASSERT_EQ(FT_Load_Glyph(stored, FT_UInt(k), load), 0) << k;
        const FT_Outline &a = saved->glyph->outline, &b = stored->glyph->outline;
        ASSERT_EQ(a.n_points, b.n_points) << k;
        ASSERT_EQ(a.n_contours, b.n_contours) << k;
        ASSERT_EQ(saved->glyph->metrics.horiAdvance, stored->glyph->metrics.horiAdvance) << k;
        for (int p = 0; p < a.n_points; ++p) {
            ASSERT_EQ(a.points[p].x, b.points[p].x) << k << " " << p;
            ASSERT_EQ(a.points[p].y, b.points[p].y) << k << " " << p;
            ASSERT_EQ(a.tags[p] & 3, b.tags[p] & 3) << k << " " << p;
        }
    }
    ASSERT_EQ(FT_Load_Glyph(saved, FT_UInt(g), load), 0);
    FT_BBox box;
    FT_Outline_Get_CBox(&saved->glyph->outline, &box);
    EXPECT_EQ(saved->glyph->outline.n_contours, 1);
    EXPECT_EQ(box.xMax - box.xMin, 400);
    EXPECT_EQ(box.yMax - box.yMin, 3000);
    EXPECT_EQ(saved->glyph->metrics.horiAdvance, 777);
    FT_Done_Face(saved);
    FT_Done_Face(stored);
    FT_Done_FreeType(lib);

    const std::string drawn = python((std::string(kDrawing) + "print(draw(TTFont(sys.argv[1]), 36, 1))").c_str(), path,
                                     path);
    EXPECT_EQ(drawn, "[[(50, 0), (450, 0), (450, 3000), (50, 3000)]]\n");
    const std::string box2 = fontTools(
        path, "from fontTools.misc.arrayTools import unionRect\n"
              "cs = f['CFF '].cff.topDictIndex[0].CharStrings; b = None\n"
              "for n in f.getGlyphOrder():\n"
              "  r = cs[n].calcBounds(cs)\n"
              "  if r: b = r if b is None else unionRect(b, r)\n"
              "h = f['head']; print((h.xMin, h.yMin, h.xMax, h.yMax)); print(tuple(int(v) for v in b))");
    const size_t line = box2.find('\n');
    ASSERT_NE(line, std::string::npos) << box2;
    EXPECT_EQ(box2.substr(0, line + 1), box2.substr(line + 1)) << box2;
    EXPECT_NE(box2.find(", 3000)"), std::string::npos) << box2;
    EXPECT_EQ(otsComplaint(path), "");
}

// Glyphs of DejaVuSans pasted at the end of FreeSerif are saved as
// charstrings drawing the TrueType outlines in FreeSerif's units within half
// a unit, once the shift of less than a unit by the left side bearing,
// rounded down on the paste, is taken out; 'maxp' and 'hmtx' follow, and
// ots-sanitize accepts the font.
TEST(UGLRange, TrueTypeGlyphsPastedIntoACffFontAreSavedAsCharstrings)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kFreeSerif);
    StdoutCapture out;
    QZOVClipboard clip;
    {
        QZOVffOTF ttf(QString::fromLatin1(kDejaVu), 1);
        glyfNode(ttf)->ensureLoaded();
        ASSERT_TRUE(QZOVffUGLNode::copyGlyphRange(glyfNode(ttf), &clip, 36, 38));
    }
    int before = 0;
    {
        QZOVffOTF file(path);
        auto *node = qobject_cast<QZOVffUGLNode *>(file.findNode("/OTF/CFF "));
        ASSERT_NE(node, nullptr);
        node->ensureLoaded();
        before = file.intValue("/OTF/maxp/Struct/numGlyphs");
        ASSERT_TRUE(QZOVffUGLNode::pasteGlyphs(node, &clip, QZOVffSelection("/OTF/CFF /GlyphInfo"))) << out.take();
        node->setChanged(node->nodePath() + "/GlyphInfo");
        EXPECT_EQ(file.intValue("/OTF/maxp/Struct/numGlyphs"), before + 3);
        auto *hmtx = qobject_cast<QZOVffList *>(file.findNode("/OTF/hmtx/List"));
        ASSERT_NE(hmtx, nullptr);
        EXPECT_EQ(int(hmtx->count()), before + 3);
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
    }
    const std::string script = std::string(kDrawing)
                               + "a = TTFont(sys.argv[1]); b = TTFont(sys.argv[2]); n = len(a.getGlyphOrder())\n"
                                 "print(n)\n"
                                 "for k in range(3):\n"
                                 "  s = draw(a, n - 3 + k, 1); t = draw(b, 36 + k, 1000 / 2048)\n"
                                 "  dx = min(p[0] for c in s for p in c) - min(p[0] for c in t for p in c)\n"
                                 "  same = -1 < dx <= 0 and len(s) == len(t) and all(len(c) == len(d) and all(abs(p[0] - q[0] - dx) "
                                 "<= 0.5 and abs(p[1] - q[1]) <= 0.5 for p, q in zip(c, d)) for c, d in zip(s, t))\n"
                                 "  print(k, same, len(s), s if not same else '', t if not same else '')\n";
    EXPECT_EQ(python(script.c_str(), path, QString::fromLatin1(kDejaVu)),
              std::to_string(before + 3) + "\n0 True 2  \n1 True 3  \n2 True 1  \n");
    EXPECT_EQ(otsComplaint(path), "");
}

// Copying glyphs of FreeSerif gives three blocks named after its glyph
// list; pasting them into DejaVuSans skips the synthetic ".notdef", so
// exactly the copied glyphs arrive, and FreeType draws them alike.
TEST(UGLRange, CffGlyphsCopyAsThreeBlocksAndPasteIntoATrueTypeFont)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kDejaVu);
    StdoutCapture out;
    QZOVClipboard clip;
    {
        QZOVffOTF cff(QString::fromLatin1(kFreeSerif), 1);
        auto *node = qobject_cast<QZOVffUGLNode *>(cff.findNode("/OTF/CFF "));
        ASSERT_NE(node, nullptr);
        // As through the glyph list, which takes the font's metrics.
        node->ensureLoaded();
        ASSERT_TRUE(QZOVffUGLNode::copyGlyphRange(node, &clip, 36, 38)) << out.take();
    }
    ASSERT_EQ(clip.blockCount(), 3);
    EXPECT_EQ(QByteArray(clip.lastName()), QByteArray("/OTF/CFF /GlyphInfo"));
    const char *data = nullptr;
    int size = 0;
    clip.block(0, &data, &size);
    EXPECT_EQ(size, 192);
    clip.block(1, &data, &size);
    ASSERT_GT(size, 4);
    EXPECT_EQ(QByteArray(data, 4), QByteArray("\x01\x00\x04", 3) + char(data[3]));
    int before = 0;
    {
        QZOVffOTF file(path);
        QZOVffUGLNode *node = glyfNode(file);
        node->ensureLoaded();
        before = file.intValue("/OTF/maxp/Struct/numGlyphs");
        ASSERT_TRUE(QZOVffUGLNode::pasteGlyphs(node, &clip, QZOVffSelection("/OTF/glyf/List"))) << out.take();
        node->setChanged(node->nodePath() + "/List");
        EXPECT_EQ(file.intValue("/OTF/maxp/Struct/numGlyphs"), before + 3);
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
    }
    const std::string script = std::string(kDrawing)
                               + "a = TTFont(sys.argv[1]); b = TTFont(sys.argv[2]); n = len(a.getGlyphOrder())\n"
                                 "for k in range(3):\n"
                                 "  s = draw(a, n - 3 + k, 1); t = draw(b, 36 + k, 2048 / 1000)\n"
                                 "  box = lambda v: [f([p[i] for c in v for p in c]) for f in (min, max) for i in (0, 1)]\n"
                                 "  print(k, len(s) == len(t), max(abs(p - q) for p, q in zip(box(s), box(t))) <= 2)\n";
    EXPECT_EQ(python(script.c_str(), path, QString::fromLatin1(kFreeSerif)), "0 True True\n1 True True\n2 True True\n");
    EXPECT_EQ(otsComplaint(path), "");
}

namespace {

// The stem edges a glyph's charstring declares, as fontTools reads them:
// "h" then "v" lists of absolute edges, one line each.
const char *kDeclaredStems =
    "import sys\nfrom fontTools.ttLib import TTFont\n"
    "f = TTFont(sys.argv[1]); cs = f['CFF '].cff.topDictIndex[0].CharStrings\n"
    "c = cs[f.getBestCmap()[int(sys.argv[2])]]; c.decompile(); h = []; v = []; stack = []; first = True\n"
    "for t in c.program:\n"
    "  if not isinstance(t, str): stack.append(t); continue\n"
    "  if t in ('hstem', 'hstemhm', 'vstem', 'vstemhm', 'hintmask', 'cntrmask'):\n"
    "    if first and len(stack) % 2: stack = stack[1:]\n"
    "    first = False; pos = 0; out = h if t in ('hstem', 'hstemhm') else v\n"
    "    for i in range(0, len(stack), 2): a = pos + stack[i]; pos = a + stack[i + 1]; out += [a, pos]\n"
    "    if t in ('hintmask', 'cntrmask'): break\n"
    "  elif t in ('rmoveto', 'hmoveto', 'vmoveto', 'endchar'): break\n"
    "  stack = []\n"
    "print(' '.join(str(int(e)) for e in h)); print(' '.join(str(int(e)) for e in v))";

std::string edgesOf(const StemArrays *s)
{
    std::string out;
    for (int axis = 0; axis < 2; ++axis) {
        const float *e = axis == 0 ? StemArraysH(s) : StemArraysV(s);
        const uint32_t n = axis == 0 ? StemArraysHCount(s) : StemArraysVCount(s);
        for (uint32_t k = 0; k < n; ++k)
            out += (k ? " " : "") + std::to_string(std::lround(e[k]));
        out += axis == 0 ? "\n" : "";
    }
    return out;
}

} // namespace

// The font interface's hints: a CFF glyph shows the stems its charstring
// declares (as fontTools reads them), a glyph edited and marked for
// autohinting the stems the autohinter gives it, which for FreeSerif's H lie
// where the font's own vertical stems are; no glyph and a TrueType glyph
// without autohinting have none.
TEST(UGLNode, GlyphHintsAreTheDeclaredOrAutohintedStems)
{
    QTemporaryDir config;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    QZOVSettings::release();
    StdoutCapture quiet;
    QZOVffOTF serif(QString::fromLatin1(kFreeSerif), 1);
    for (const char letter : {'H', 'o', 'l'}) {
        SCOPED_TRACE(letter);
        const int glyph = serif.fontNode(0)->glyphOfUnicode(uint32_t(letter));
        StemArrays *stems = serif.glyphHints(0, glyph);
        ASSERT_NE(stems, nullptr);
        EXPECT_EQ(edgesOf(stems), runPython(kDeclaredStems, {kFreeSerif, std::to_string(int(letter))}));
        StemArraysFree(&stems);
    }
    EXPECT_EQ(serif.glyphHints(0, -1), nullptr);

    const int h = serif.fontNode(0)->glyphOfUnicode('H');
    std::unique_ptr<QZOVOutline> outline(serif.outline(0, h, 1000, 1000, 1, 1, 0));
    ASSERT_NE(outline, nullptr);
    outline->setMark(true);
    ASSERT_TRUE(serif.setOutline(0, h, outline.get()));
    ASSERT_TRUE(serif.glyphFlags(0, h) & 0x4);
    StemArrays *stems = serif.glyphHints(0, h);
    ASSERT_NE(stems, nullptr) << quiet.take();
    std::vector<long> vertical;
    for (uint32_t k = 0; k < StemArraysVCount(stems); ++k)
        vertical.push_back(std::lround(StemArraysV(stems)[k]));
    StemArraysFree(&stems);
    for (const long declared : {103, 205, 508, 610})
        EXPECT_TRUE(std::any_of(vertical.begin(), vertical.end(), [&](long e) { return std::labs(e - declared) <= 2; }))
            << declared;

    QZOVffOTF dejavu(QString::fromLatin1(kDejaVu), 1);
    EXPECT_EQ(dejavu.glyphHints(0, dejavu.fontNode(0)->glyphOfUnicode('H')), nullptr);
    QZOVSettings::clear();
    QZOVSettings::release();
}

// Autohinting a font hands the repository the page's parameters and the
// heights of its reference glyphs at the autohinter's 15000 units (FreeSerif's
// H top as fontTools measures it); only with autohinting on, or for one glyph
// whose outline carries the mark.
TEST(UGLNode, AutohintingTakesTheParametersAndReferenceHeights)
{
    QTemporaryDir config;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    QZOVSettings::release();
    StdoutCapture quiet;
    QZOVffOTF file(QString::fromLatin1(kFreeSerif), 1);
    auto *node = qobject_cast<QZOVffUGLNode *>(file.findNode("/OTF/CFF "));
    ASSERT_NE(node, nullptr);
    UGLRepository *r = node->repository();
    const double top = std::stod(runPython("import sys\nfrom fontTools.ttLib import TTFont\n"
                                           "f = TTFont(sys.argv[1]); g = f.getGlyphSet()\n"
                                           "from fontTools.pens.boundsPen import BoundsPen\n"
                                           "p = BoundsPen(g); g[f.getBestCmap()[72]].draw(p); print(p.bounds[3])",
                                           {kFreeSerif}));
    const int h = file.fontNode(0)->glyphOfUnicode('H');
    struct Case {
        int flags, glyph;
        bool mark, taken;
    } cases[] = {{0x0, -1, false, false}, {0x0, h, false, false}, {0x0, h, true, true}, {0x13, -1, false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + " " + std::to_string(c.glyph));
        r->autohint = UGLAutohintParams{};
        QZOVSettings::setValue(QStringLiteral("/tool/gedt/func/autohint/flags"), c.flags);
        if (c.glyph >= 0) {
            std::unique_ptr<QZOVOutline> o(file.outline(0, c.glyph, 1000, 1000, 1, 1, 0));
            ASSERT_NE(o, nullptr);
            o->setMark(c.mark);
            ASSERT_TRUE(file.setOutline(0, c.glyph, o.get()));
        }
        file.autohintGlyphs(0, c.glyph);
        EXPECT_EQ(r->autohint.flags, c.taken ? c.flags : 0);
        EXPECT_EQ(r->autohint.bodySize, c.taken ? 15000.0f : 0.0f);
        EXPECT_NEAR(r->autohint.guidelines[6], c.taken ? top * 15 : 0, 1);
    }
    QZOVSettings::clear();
    QZOVSettings::release();
}

// A glyph whose outline carries the autohint mark is hinted, when the list
// shows it, with the page's parameters and the reference heights of the
// moment (DejaVu's H top, 1493 units of 2048, at the autohinter's 15000);
// an unmarked one leaves them alone.
TEST(UGLGlyfList, AMarkedGlyphIsShownHintedWithTheSettingsOfTheMoment)
{
    QTemporaryDir config;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    QZOVSettings::release();
    StdoutCapture quiet;
    QZOVffOTF file(QString::fromLatin1(kDejaVu), 1);
    QZOVffUGLNode *node = glyfNode(file);
    ASSERT_NE(node, nullptr);
    auto *list = qobject_cast<QZOVffUGLGlyfList *>(file.findNode("/OTF/glyf/List"));
    ASSERT_NE(list, nullptr);
    UGLRepository *r = node->repository();
    const int h = file.fontNode(0)->glyphOfUnicode('H');
    for (bool mark : {false, true}) {
        SCOPED_TRACE(mark);
        std::unique_ptr<QZOVOutline> o(file.outline(0, h, 1000, 1000, 1, 1, 0));
        ASSERT_NE(o, nullptr);
        o->setMark(mark);
        ASSERT_TRUE(file.setOutline(0, h, o.get()));
        r->autohint = UGLAutohintParams{};
        QZOVSettings::setValue(QStringLiteral("/tool/gedt/func/autohint/flags"), 0x7);
        list->selectListItem(h - 1, "numberOfContours");
        list->selectListItem(h, "numberOfContours");
        EXPECT_EQ(r->autohint.flags, mark ? 0x7 : 0);
        EXPECT_NEAR(r->autohint.guidelines[6], mark ? 1493 * 15000.0 / 2048 : 0, 8);
        if (mark)
            EXPECT_GT(list->intValue("glyphData/numberOfInstructions"), 0);
    }
    QZOVSettings::clear();
    QZOVSettings::release();
}

// A font saved with autohinting on comes out hinted: the TrueType H with a
// glyph program, the CFF glyphs with stem hints, each glyph through its
// autohinter (the traces say so, once for each TrueType glyph with an
// outline) at the reference heights of the glyphs
// the font has (H and o here, so the list of heights is not all zeros).
// fontTools, FreeType and ots-sanitize read the saved fonts. The fixtures
// are unhinted subsets of DejaVu Sans and FreeSerif.
TEST(UGLNode, AFontSavedWithAutohintingOnIsHinted)
{
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QZOVSettings::release();
    QZOVSettings::setValue(QStringLiteral("/tool/gedt/func/autohint/flags"), 0x10);
    struct Case {
        const char *source, *suffix, *trace, *hinted;
    } cases[] = {
        {kDejaVu, "ttf", "autohintqq(", "print(len(f['glyf']['H'].program.getBytecode()) > 0)"},
        {kFreeSerif, "otf", "autohint(",
         "cs = f['CFF '].cff.topDictIndex[0].CharStrings\n"
         "def ops(g): c = cs[g]; c.decompile(); return [t for t in c.program if isinstance(t, str)]\n"
         "print(all(any(o.endswith('stem') or o.endswith('stemhm') for o in ops(g)) for g in ('H', 'o')))"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        const QString path = dir.filePath(QStringLiteral("sub.") + QLatin1String(c.suffix));
        const std::string made = runPython("import sys\nfrom fontTools import subset\n"
                                           "subset.main([sys.argv[1], '--text=Ho', '--no-hinting', "
                                           "'--desubroutinize', '--output-file=' + sys.argv[2]])",
                                           {c.source, QFile::encodeName(path).toStdString()});
        ASSERT_TRUE(QFile::exists(path)) << made;
        ASSERT_EQ(fontTools(path, c.hinted), "False\n");
        std::string trace;
        {
            StdoutCapture out;
            QZOVffOTF file(path);
            file.storeChildren();
            trace = out.take();
            ASSERT_EQ(file.lastSaveStatus(), 0) << trace;
        }
        EXPECT_NE(trace.find(c.trace), std::string::npos) << trace;
        // Every glyph with an outline through its autohinter once: sizes,
        // boxes, statistics and both passes of the writer share its bytes.
        std::vector<std::string> hinted;
        for (size_t at = trace.find(c.trace); at != std::string::npos; at = trace.find(c.trace, at + 1))
            if ((at == 0 || trace[at - 1] == '\n') && trace.compare(trace.find(')', at), 12, ") was called") == 0)
                hinted.push_back(trace.substr(at, trace.find(')', at) - at));
        std::vector<std::string> once = hinted;
        std::sort(once.begin(), once.end());
        once.erase(std::unique(once.begin(), once.end()), once.end());
        EXPECT_EQ(hinted.size(), once.size()) << trace;
        EXPECT_GE(hinted.size(), 2u) << trace;
        if (std::string(c.suffix) == "ttf")
            EXPECT_EQ(std::to_string(hinted.size()) + "\n",
                      fontTools(path, "print(sum(1 for n in f.getGlyphOrder() if f['glyf'][n].numberOfContours > 0))"));
        const size_t heights = trace.find("guidelines: ");
        ASSERT_NE(heights, std::string::npos) << trace;
        const std::string list = trace.substr(heights + 12, trace.find('\n', heights) - heights - 12);
        EXPECT_NE(list.find_first_not_of("0 "), std::string::npos) << list;
        EXPECT_EQ(fontTools(path, c.hinted), "True\n") << trace;
        EXPECT_EQ(otsComplaint(path), "");
        FT_Library lib;
        ASSERT_EQ(FT_Init_FreeType(&lib), 0);
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(lib, QFile::encodeName(path).constData(), 0, &face), 0);
        ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 24), 0);
        for (FT_Long g = 0; g < face->num_glyphs; ++g)
            EXPECT_EQ(FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_AUTOHINT), 0) << g;
        FT_Done_Face(face);
        FT_Done_FreeType(lib);
    }
    QZOVSettings::clear();
    QZOVSettings::release();
}

// The road users take: the preferences' default autohint settings (straight
// and curve stems on, nothing set), o, g, A and O marked for autohinting in
// DejaVu Sans and Liberation Sans, and the font saved. The hinted glyphs keep
// the font's own point numbering, so the composites built on them (whose own
// programs address those points) move no further under FreeType's version 35
// and 40 interpreters than they did before, give or take the composites'
// own corrections. Each marked glyph goes through the autohinter once.
TEST(UGLNode, MarkedGlyphsSavedWithTheDefaultSettingsKeepTheirComposites)
{
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QZOVSettings::release();
    QZOVSettings::clear();
    const char *const fonts[] = {kDejaVu, "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"};
    for (const char *font : fonts) {
        SCOPED_TRACE(font);
        const QString path = copyInto(dir, font);
        std::string trace;
        int calls = 0;
        {
            StdoutCapture out;
            QZOVffOTF file(path);
            for (char32_t c : {U'o', U'g', U'A', U'O'}) {
                const int g = file.fontNode(0)->glyphOfUnicode(c);
                ASSERT_GT(g, 0);
                std::unique_ptr<QZOVOutline> o(file.outline(0, g, 1000, 1000, 1, 1, 0));
                ASSERT_NE(o, nullptr);
                o->setMark(true);
                ASSERT_TRUE(file.setOutline(0, g, o.get()));
                file.autohintGlyphs(0, g);
            }
            const int before = uglAutohintCallCount();
            file.storeChildren();
            calls = uglAutohintCallCount() - before;
            trace = out.take();
            ASSERT_EQ(file.lastSaveStatus(), 0) << trace;
        }
        // KYV_KEEP_SAVED=PREFIX keeps the saved fonts for bench/composite_moves.py.
        if (const char *keep = std::getenv("KYV_KEEP_SAVED"))
            QFile::copy(path, QString::fromLocal8Bit(keep) + QFileInfo(path).fileName());
        EXPECT_EQ(calls, 4);
        EXPECT_NE(trace.find("flags = 0x00000003"), std::string::npos) << trace.substr(0, 2000);
        EXPECT_EQ(otsComplaint(path), "");
        const std::string moves = runPython(
            "import sys, runpy\nsys.argv = sys.argv[1:]\n"
            "runpy.run_path(sys.argv[0], run_name='__main__')",
            {std::string(KYV_SOURCE_DIR) + "/bench/composite_moves.py", font, QFile::encodeName(path).toStdString(),
             "o", "g", "A", "O"});
        for (const char *v : {"v35 ", "v40 "}) {
            const size_t at = moves.find(v);
            ASSERT_NE(at, std::string::npos) << moves;
            const std::string line = moves.substr(at, moves.find('\n', at) - at);
            EXPECT_NE(line.find("errors 0;"), std::string::npos) << moves;
            // With the points renumbered by the hinter, uni01D2 of DejaVu
            // Sans moved 9.5 px (8.3 more than before) and Liberation Sans's
            // Omicrontonos 3.3 px. What stays is the composites' own
            // corrections, made for the font's hinting of the base.
            const size_t excess = line.find("largest excess ");
            ASSERT_NE(excess, std::string::npos) << moves;
            EXPECT_LT(std::stod(line.substr(excess + 15)), 0.6) << moves;
        }
        // The hinted glyphs carry programs and keep their points, contour
        // ends and on-curve flags as the font had them.
        EXPECT_EQ(runPython("import sys\nfrom fontTools.ttLib import TTFont\n"
                            "a, b = TTFont(sys.argv[1]), TTFont(sys.argv[2])\n"
                            "for n in ('o', 'g', 'A', 'O'):\n"
                            "    p, q = a['glyf'][n], b['glyf'][n]\n"
                            "    print(n, p.endPtsOfContours == q.endPtsOfContours,"
                            " [x & 1 for x in p.flags] == [x & 1 for x in q.flags],"
                            " len(q.program.getBytecode()) > 0)",
                            {font, QFile::encodeName(path).toStdString()}),
                  "o True True True\ng True True True\nA True True True\nO True True True");
    }
    QZOVSettings::clear();
    QZOVSettings::release();
}
