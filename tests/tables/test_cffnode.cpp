#include "sharedfontfiles.h"
#include "cffcharstrings.h"
#include "cfffixtures.h"
#include "nodefixtures.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovfflist.h"
#include "qzovffcffglyphlists.h"
#include "qzovffuglnode.h"
#include "qzovffselection.h"
#include "qzovclipboard.h"
#include "qzovffvalue.h"
#include "realfonts.h"
#include "sfntfile.h"
#include "sfntnum.h"
#include "uclist.h"
#include "zovalloc.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

// A CID-keyed font of four glyphs with the CIDs 0, 100, 101 and 7.
Bytes cidFixture()
{
    cfftest::FontSpec spec;
    spec.glyphs = {"endchar", "endchar", "endchar", "endchar"};
    spec.sids = {100, 101, 7};
    spec.cid = true;
    return cfftest::buildFont(spec).bytes;
}

QString copyFont(const QTemporaryDir &dir, const char *source, const char *name)
{
    const QString target = dir.filePath(QString::fromLatin1(name));
    QFile::copy(QString::fromLatin1(source), target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

// Puts other bytes in place of a font file's 'CFF ' table.
void replaceCff(const QString &path, const Bytes &cff)
{
    SfntFont *f = nullptr;
    ASSERT_EQ(SfntRead(&f, QFile::encodeName(path).constData()), 0);
    SfntRemoveTable(f, SfntStringToTag("CFF "));
    SfntTableEntry e{};
    e.tag = SfntStringToTag("CFF ");
    e.length = uint32_t(cff.size());
    e.data = static_cast<uint8_t *>(zovmalloc(int((cff.size() + 3) & ~size_t(3))));
    memcpy(e.data, cff.data(), cff.size());
    ASSERT_EQ(SfntAddTable(f, &e), 0);
    ASSERT_EQ(SfntWrite(f, f->path), 0);
    SfntClose(&f);
}

// Takes tables out of a font file.
void removeTables(const QString &path, std::initializer_list<const char *> tags)
{
    SfntFont *f = nullptr;
    ASSERT_EQ(SfntRead(&f, QFile::encodeName(path).constData()), 0);
    for (const char *tag : tags)
        SfntRemoveTable(f, SfntStringToTag(tag));
    ASSERT_EQ(SfntWrite(f, f->path), 0);
    SfntClose(&f);
}

std::vector<std::string> idsOf(QZOVffOTF &file)
{
    std::vector<std::string> out;
    auto *list = qobject_cast<QZOVffList *>(file.findNode("/OTF/CFF /GlyphInfo"));
    if (!list)
        return out;
    for (uint32_t j = 0; j < list->count(); ++j) {
        if (!list->selectItem(int(j)))
            break;
        QZOVffValue *id = list->findValueChild("id");
        out.push_back(id ? id->text().toStdString() : std::string("<missing>"));
    }
    return out;
}

} // namespace

TEST(CffNode, GlyphInfoIdsAreFreeTypesGlyphNames)
{
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    int fonts = 0;
    for (const std::string &path : realFonts()) {
        if (path.compare(path.size() - 4, 4, ".otf") != 0)
            continue;
        ++fonts;
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(lib, path.c_str(), 0, &face), 0);
        ASSERT_TRUE(FT_HAS_GLYPH_NAMES(face));
        StdoutCapture quiet;
        QZOVffOTF &file = sharedFontFile(path);
        const std::vector<std::string> ids = idsOf(file);
        ASSERT_EQ(long(ids.size()), face->num_glyphs) << path;
        for (FT_Long g = 0; g < face->num_glyphs; ++g) {
            char buf[256] = {};
            ASSERT_EQ(FT_Get_Glyph_Name(face, FT_UInt(g), buf, sizeof buf), 0);
            ASSERT_EQ(ids[size_t(g)], buf) << path << " glyph " << g;
        }
        FT_Done_Face(face);
        auto *font = qobject_cast<QZOVffOTFMainNode *>(file.findNode("/OTF"));
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->outlineFlags(), 2u) << path;
        EXPECT_TRUE(QZOVffOTF::isCffFont(font, 0));
        EXPECT_FALSE(QZOVffOTF::isCidFont(font, 0));
        // Nothing below the table is offered for editing.
        auto *list = qobject_cast<QZOVffList *>(file.findNode("/OTF/CFF /GlyphInfo#3"));
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->isReadOnly());
        EXPECT_TRUE(list->findValueChild("id")->isReadOnly());
        EXPECT_EQ(list->editFlags(), 0);
        quiet.take();
    }
    EXPECT_GE(fonts, 4);
    FT_Done_FreeType(lib);
}

TEST(CffNode, TableBytesAreSavedAsRead)
{
    QTemporaryDir dir;
    const QString path = copyFont(dir, kFreeSerif, "serif.otf");
    const Bytes before = cffTableOf(readFileBytes(path.toStdString()));
    ASSERT_FALSE(before.empty());
    StdoutCapture out;
    {
        QZOVffOTF file(path);
        ASSERT_EQ(idsOf(file).size(), size_t(file.intValue("/OTF/maxp/Struct/numGlyphs")));
        // A save that leaves the table unchanged keeps its bytes.
        ASSERT_NE(qobject_cast<QZOVffUGLNode *>(file.findNode("/OTF/CFF ")), nullptr);
        file.setIntValue("/OTF/head/Struct/lowestRecPPEM", 12, true);
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
    }
    EXPECT_EQ(cffTableOf(readFileBytes(path.toStdString())), before);
    out.take();
}

TEST(CffNode, CidKeyedTableListsGlyphsByCid)
{
    QTemporaryDir dir;
    const QString path = copyFont(dir, kFreeSerif, "cid.otf");
    replaceCff(path, cidFixture());
    StdoutCapture out;
    QZOVffOTF file(path);
    EXPECT_EQ(idsOf(file), (std::vector<std::string>{"CID0", "CID100", "CID101", "CID7"}));
    EXPECT_NE(qobject_cast<QZOVffCffCIDGlyphInfoList *>(file.findNode("/OTF/CFF /GlyphInfo")), nullptr);
    auto *font = qobject_cast<QZOVffOTFMainNode *>(file.findNode("/OTF"));
    EXPECT_EQ(font->outlineFlags(), 6u);
    EXPECT_TRUE(QZOVffOTF::isCidFont(font, 0));
    out.take();
}

TEST(CffNode, DamagedTableIsReportedKeptAndSavedUnchanged)
{
    QTemporaryDir dir;
    const QString path = copyFont(dir, kFreeSerif, "damaged.otf");
    CffLayout l = buildCff({5, {}, {0, 0, 1, 0, 2, 0, 3, 0, 4}, -1, true, false});
    l.bytes[l.charStringsAt] = 0xFF; // CharStrings count past the end
    replaceCff(path, l.bytes);
    StdoutCapture out;
    {
        QZOVffOTF file(path);
        QZOVffNode *cff = file.findNode("/OTF/CFF ");
        ASSERT_NE(cff, nullptr);
        EXPECT_EQ(cff->childCount(), 0);
        EXPECT_EQ(file.findNode("/OTF/CFF /GlyphInfo"), nullptr);
        const std::string posted = out.take();
        EXPECT_NE(posted.find("[ERROR] Extern to intern conversion of 'CFF ' table failed with error code 2."),
                  std::string::npos)
            << posted;
        StdoutCapture rest;
        auto *font = qobject_cast<QZOVffOTFMainNode *>(file.findNode("/OTF"));
        EXPECT_EQ(font->outlineFlags(), 0x80000000u);
        file.setIntValue("/OTF/head/Struct/lowestRecPPEM", 12, true);
        file.storeChildren();
        EXPECT_EQ(file.lastSaveStatus(), 0) << rest.take();
    }
    EXPECT_EQ(cffTableOf(readFileBytes(path.toStdString())), l.bytes);
    out.take();
}

TEST(CffNode, CollectionCidFontNamesGlyphsByFreeTypesCids)
{
    const char *path = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    if (!QFile::exists(QString::fromLatin1(path)))
        GTEST_SKIP() << path;
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(lib, path, 1, &face), 0);
    StdoutCapture quiet;
    QZOVffOTF file(QString::fromLatin1(path), 1);
    quiet.take();
    QZOVffOTFMainNode *font = file.fontNode(1);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->outlineFlags(), 6u);
    ASSERT_EQ(font->numGlyphs(), face->num_glyphs);
    for (FT_Long g = 0; g < face->num_glyphs; ++g) {
        FT_UInt cid = 0;
        ASSERT_EQ(FT_Get_CID_From_Glyph_Index(face, FT_UInt(g), &cid), 0);
        ASSERT_EQ(std::string(font->glyphName(int(g))), "CID" + std::to_string(cid)) << g;
    }
    ZOVCodeGidList list;
    ASSERT_TRUE(file.fillCidCodeGidList(1, &list));
    EXPECT_EQ(long(list.count()), face->num_glyphs);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

namespace {

// What fontTools reads of a saved font (argv path): its 'CFF ' encoding
// (the predefined one's name, or "custom"), glyph count against 'maxp',
// FullName, the name of glyph 36, and how many glyphs of every step-th it
// draws without failure. Then "done".
const char *const kSavedCff = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.boundsPen import BoundsPen
f = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]))
t = f['CFF '].cff.topDictIndex[0]
e = getattr(t, 'Encoding', None) if not hasattr(t, 'ROS') else 'CID'
order = f.getGlyphOrder()
cs = t.CharStrings
drawn = 0
step = int(sys.argv[3])
for n in order[::step]:
    cs[n].draw(BoundsPen(cs))
    drawn += 1
print(e if isinstance(e, str) else 'custom', len(t.charset) == f['maxp'].numGlyphs == len(order), getattr(t, 'FullName', None), t.charset[36], drawn == len(order[::step]))
print('done')
)PY";

std::string savedCff(const QString &path, int member, int step)
{
    setenv("KYV_SAVED_CFF", kSavedCff, 1);
    const std::string cmd = "/usr/bin/python3 -c \"$KYV_SAVED_CFF\" '" + QFile::encodeName(path).toStdString() + "' "
                            + std::to_string(member) + " " + std::to_string(step) + " 2>&1";
    std::string out;
    FILE *pipe = popen(cmd.c_str(), "r");
    char buffer[4096];
    for (size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    if (pipe)
        pclose(pipe);
    return out;
}

std::string otsComplaint(const QString &path, int member)
{
    const std::string cmd = "/usr/bin/ots-sanitize '" + QFile::encodeName(path).toStdString() + "' /dev/null "
                            + std::to_string(member) + " 2>&1 >/dev/null";
    std::string out;
    FILE *pipe = popen(cmd.c_str(), "r");
    char buffer[4096];
    for (size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    const int rc = pipe ? pclose(pipe) : -1;
    return rc == 0 ? std::string() : out + "(status " + std::to_string(rc) + ")";
}

// The glyphs of every step-th FreeType cannot load, and the glyph count.
std::pair<long, std::vector<long>> freeTypeFailures(const QString &path, int member, int step)
{
    std::pair<long, std::vector<long>> out{-1, {}};
    FT_Library lib;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return out;
    if (FT_New_Face(lib, QFile::encodeName(path).constData(), member, &face) == 0) {
        out.first = face->num_glyphs;
        for (FT_Long g = 0; g < face->num_glyphs && out.second.size() < 5; g += step)
            if (FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
                out.second.push_back(g);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return out;
}

} // namespace

// Every edit the program offers on a CFF font (a glyph renamed, glyphs
// added and removed, a dictionary value changed), saved: ots-sanitize
// accepts the font, fontTools reads the table with the font's Standard
// Encoding kept and draws every glyph, FreeType loads every glyph.
TEST(CffNode, EveryEditIsSavedForEveryReader)
{
    struct Case {
        const char *what;
        std::function<void(QZOVffOTF &, QZOVffUGLNode *)> edit;
        int glyphs;   // added (removed when negative)
        std::string read; // fontTools' line
    };
    const std::string fullName = "FreeSerif";
    const std::vector<Case> cases = {
        // 'B' had code 66 of the Standard Encoding: the code goes, the
        // encoding stays, and keeps the codes of glyphs past 255.
        {"a glyph with a code renamed",
         [](QZOVffOTF &f, QZOVffUGLNode *) {
             f.setValueText("/OTF/CFF /GlyphInfo#36/id", QStringLiteral("Bee"), true);
         },
         0, "StandardEncoding True " + fullName + " Bee True"},
        {"a glyph without a code renamed",
         [](QZOVffOTF &f, QZOVffUGLNode *) {
             f.setValueText("/OTF/CFF /GlyphInfo#5000/id", QStringLiteral("renamed5000"), true);
         },
         0, "StandardEncoding True " + fullName + " B True"},
        // The layout tables keep the glyph numbers they had, past the
        // count once glyphs are gone: a font without them serves here.
        {"glyphs removed",
         [](QZOVffOTF &, QZOVffUGLNode *node) {
             ASSERT_TRUE(QZOVffUGLNode::removeGlyphRange(node, 30, 31));
             node->setChanged(node->nodePath() + "/GlyphInfo");
         },
         -2, "StandardEncoding True " + fullName + " D True"},
        {"glyphs added",
         [](QZOVffOTF &, QZOVffUGLNode *node) {
             QZOVClipboard clip;
             ASSERT_TRUE(QZOVffUGLNode::copyGlyphRange(node, &clip, 36, 38));
             ASSERT_TRUE(QZOVffUGLNode::pasteGlyphs(node, &clip, QZOVffSelection("/OTF/CFF /GlyphInfo")));
             node->setChanged(node->nodePath() + "/GlyphInfo");
         },
         3, "StandardEncoding True " + fullName + " B True"},
        {"a dictionary value changed",
         [](QZOVffOTF &f, QZOVffUGLNode *) {
             f.setValueText("/OTF/CFF /FontInfo/FullName", QStringLiteral("Free Serif Edited"), true);
             f.setValueText("/OTF/CFF /FontInfo/Private/BlueScale", QStringLiteral("0.05"), true);
         },
         0, "StandardEncoding True Free Serif Edited B True"},
    };
    const long count = freeTypeFailures(QString::fromLatin1(kFreeSerif), 0, 1 << 20).first;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = copyFont(dir, kFreeSerif, "edited.otf");
        if (c.glyphs < 0)
            removeTables(path, {"GSUB", "GPOS", "GDEF"});
        {
            StdoutCapture out;
            QZOVffOTF file(path);
            auto *node = qobject_cast<QZOVffUGLNode *>(file.findNode("/OTF/CFF "));
            ASSERT_NE(node, nullptr);
            node->ensureLoaded();
            c.edit(file, node);
            file.storeChildren();
            ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
            EXPECT_EQ(out.take().find("[ERROR]"), std::string::npos) << out.take();
        }
        EXPECT_EQ(otsComplaint(path, 0), "");
        EXPECT_EQ(savedCff(path, 0, 1), c.read + "\ndone\n");
        const auto ft = freeTypeFailures(path, 0, 1);
        EXPECT_EQ(ft.first, count + c.glyphs);
        EXPECT_EQ(ft.second, std::vector<long>{});
        std::printf("%s: %lld bytes, the font as read %lld\n", c.what, (long long)QFileInfo(path).size(),
                    (long long)QFileInfo(QString::fromLatin1(kFreeSerif)).size());
    }
}
