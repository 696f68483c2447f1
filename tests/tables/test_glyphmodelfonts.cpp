// The glyph list and the outline hit test on real fonts, through the font
// interface of the font file node.
#include "fonttoolsxml.h"
#include "nodefixtures.h"
#include "qzovffcharset.h"
#include "qzovffotf.h"
#include "realfonts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const char *kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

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

TEST(GlyphModelFonts, CharsetByCmapEqualsFontTools)
{
    for (const char *path : {kDejaVu, kFreeSerif}) {
        SCOPED_TRACE(path);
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

} // namespace
