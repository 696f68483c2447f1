#include "sharedfontfiles.h"
#include "wholefonts.h"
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
#include "qzovfffont.h"
#include "qzovoutline.h"
#include "realfonts.h"
#include "sfntfile.h"
#include "sfntnum.h"
#include "testpaths.h"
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
#include <memory>
#include <string>
#include <utility>
#include <unistd.h>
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

// A 'CFF ' table that cannot be read says why once, when the font is
// opened and asked for its outlines; every glyph then fails without a word
// more and is shown as the placeholder; the font is saved with the table
// as it was read.
TEST(CffNode, DamagedTableIsReportedOnceKeptAndSavedUnchanged)
{
    struct Case {
        const char *what;
        std::function<Bytes()> table;
        const char *cause;
    };
    const std::vector<Case> cases = {
        {"CharStrings count past the end",
         [] {
             CffLayout l = buildCff({5, {}, {0, 0, 1, 0, 2, 0, 3, 0, 4}, -1, true, false});
             l.bytes[l.charStringsAt] = 0xFF;
             return l.bytes;
         },
         "[ERROR] CFF : its INDEXes, Top DICT, charset or encoding cannot be read\n"},
        {"FDSelect of format 3 ending past the glyph count",
         [] {
             cfftest::FontSpec spec;
             spec.glyphs = {"endchar", "endchar", "endchar", "endchar", "endchar"};
             spec.cid = true;
             // One range from glyph 0 in FD 0, ending at glyph 9 of 5.
             spec.fdSelect = {3, 0, 1, 0, 0, 0, 0, 9};
             return cfftest::buildFont(spec).bytes;
         },
         "[ERROR] CFF : FDSelect range past the glyph count (range 0 ends at glyph 9 of 5)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = copyFont(dir, kFreeSerif, "damaged.otf");
        const Bytes table = c.table();
        replaceCff(path, table);
        StdoutCapture out;
        {
            QZOVffOTF file(path);
            auto *font = qobject_cast<QZOVffOTFMainNode *>(file.findNode("/OTF"));
            ASSERT_NE(font, nullptr);
            // What a viewer asks first: the kind of outlines.
            EXPECT_EQ(font->outlineFlags(), 0x80000000u);
            EXPECT_TRUE(file.fontFlags(0) & QZOVffFont::FlagUnreadableOutlines);
            for (int g = 0; g < 5; ++g) {
                double v[8];
                file.glyphMetrics(0, g, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]);
                EXPECT_EQ(file.outline(0, g, 64, 64, 1000.0 / 64, 1000.0 / 64, 4), nullptr) << g;
            }
            QZOVffNode *cff = file.findNode("/OTF/CFF ");
            ASSERT_NE(cff, nullptr);
            EXPECT_EQ(cff->childCount(), 0);
            EXPECT_EQ(file.findNode("/OTF/CFF /GlyphInfo"), nullptr);
            std::string posted = out.take();
            // The failure and its cause, once each.
            const std::string failed =
                "[ERROR] Extern to intern conversion of 'CFF ' table failed with error code 2.\n";
            const size_t at = posted.find(failed);
            ASSERT_NE(at, std::string::npos) << posted;
            EXPECT_EQ(posted.substr(at + failed.size(), std::strlen(c.cause)), c.cause) << posted;
            EXPECT_EQ(posted.find("[ERROR]", at + failed.size() + 1), std::string::npos) << posted;
            StdoutCapture rest;
            file.setIntValue("/OTF/head/Struct/lowestRecPPEM", 12, true);
            file.storeChildren();
            EXPECT_EQ(file.lastSaveStatus(), 0) << rest.take();
            EXPECT_EQ(rest.take().find("CFF "), std::string::npos) << rest.take();
        }
        EXPECT_EQ(cffTableOf(readFileBytes(path.toStdString())), table);
    }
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
// (the predefined one's name, "custom", or "CID"), whether its glyph count
// is that of 'maxp', FullName, the name and FD of glyph 36, and whether it
// draws every step-th glyph, those the edits reach (30 to 41) and the last
// ones (where added glyphs go); then "done". On standard error the size of the
// table against that of the font as read (argv 4).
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
names = order[::step] + order[30:42] + order[-4:]
for n in names:
    cs[n].draw(BoundsPen(cs))
    drawn += 1
fd = t.FDSelect.gidArray[36] if hasattr(t, 'FDSelect') else -1
print(e if isinstance(e, str) else 'custom', len(t.charset) == f['maxp'].numGlyphs == len(order), getattr(t, 'FullName', None), t.charset[36], fd, drawn == len(names))
# The table's size against the font's as read: the subroutines kept.
was = TTFont(sys.argv[4], fontNumber=int(sys.argv[2]), lazy=True).reader.tables['CFF '].length
print('%.3f' % (f.reader.tables['CFF '].length / was), file=sys.stderr)
print('done')
)PY";

std::string savedCff(const QString &path, int member, int step, const char *original, double *growth)
{
    setenv("KYV_SAVED_CFF", kSavedCff, 1);
    const std::string sizes = std::string(KYV_TEST_CONFIG) + "/cff-growth-" + std::to_string(getpid());
    const std::string cmd = "/usr/bin/python3 -c \"$KYV_SAVED_CFF\" '" + QFile::encodeName(path).toStdString() + "' "
                            + std::to_string(member) + " " + std::to_string(step) + " '" + original + "' 2>'" + sizes
                            + "'";
    std::string out;
    FILE *pipe = popen(cmd.c_str(), "r");
    char buffer[4096];
    for (size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    if (pipe)
        pclose(pipe);
    FILE *f = std::fopen(sizes.c_str(), "r");
    if (!f || std::fscanf(f, "%lf", growth) != 1)
        *growth = -1;
    if (f)
        std::fclose(f);
    std::remove(sizes.c_str());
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
// added and removed, a glyph's FD and dictionary values changed), saved:
// ots-sanitize accepts the font, fontTools reads the table (a name-keyed
// font with its Standard Encoding kept) and draws the glyphs, FreeType
// loads them. A member of a collection is saved in the collection.
TEST(CffNode, EveryEditIsSavedForEveryReader)
{
    struct Case {
        const char *what;
        const char *font;
        int glyphs; // added (removed when negative)
        std::function<void(QZOVffOTF &, QZOVffUGLNode *, const QString &)> edit;
        std::string read; // fontTools' line
    };
    auto paste = [](QZOVffUGLNode *node, const QString &cff, int first, int last) {
        QZOVClipboard clip;
        ASSERT_TRUE(QZOVffUGLNode::copyGlyphRange(node, &clip, first, last));
        ASSERT_TRUE(QZOVffUGLNode::pasteGlyphs(node, &clip, QZOVffSelection((cff + "/GlyphInfo").toLatin1().constData())));
        node->setChanged(node->nodePath() + "/GlyphInfo");
    };
    auto remove = [](QZOVffUGLNode *node, int first, int last) {
        ASSERT_TRUE(QZOVffUGLNode::removeGlyphRange(node, first, last));
        node->setChanged(node->nodePath() + "/GlyphInfo");
    };
    auto set = [](QZOVffOTF &f, const QString &path, const char *text) {
        f.setValueText(path.toLatin1().constData(), QString::fromLatin1(text), true);
    };
    const char *const cjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    const std::vector<Case> cases = {
        // 'B' had code 66 of the Standard Encoding: the code goes, the
        // encoding stays, and keeps the codes of glyphs past 255.
        {"a glyph with a code renamed", kFreeSerif, 0,
         [&](QZOVffOTF &f, QZOVffUGLNode *, const QString &cff) { set(f, cff + "/GlyphInfo#36/id", "Bee"); },
         "StandardEncoding True FreeSerif Bee -1 True"},
        {"a glyph without a code renamed", kFreeSerif, 0,
         [&](QZOVffOTF &f, QZOVffUGLNode *, const QString &cff) { set(f, cff + "/GlyphInfo#5000/id", "renamed"); },
         "StandardEncoding True FreeSerif B -1 True"},
        // The layout tables keep the glyph numbers they had, past the
        // count once glyphs are gone: a font without them serves here.
        {"glyphs removed", kFreeSerif, -2,
         [&](QZOVffOTF &, QZOVffUGLNode *node, const QString &) { remove(node, 30, 31); },
         "StandardEncoding True FreeSerif D -1 True"},
        {"glyphs added", kFreeSerif, 3,
         [&](QZOVffOTF &, QZOVffUGLNode *node, const QString &cff) { paste(node, cff, 36, 38); },
         "StandardEncoding True FreeSerif B -1 True"},
        {"dictionary values changed", kFreeSerif, 0,
         [&](QZOVffOTF &f, QZOVffUGLNode *, const QString &cff) {
             set(f, cff + "/FontInfo/FullName", "Free Serif Edited");
             set(f, cff + "/FontInfo/Private/BlueScale", "0.05");
         },
         "StandardEncoding True Free Serif Edited B -1 True"},
        // The font is full (65535 glyphs): glyphs go before others come.
        {"CID-keyed glyphs removed and added", cjk, -1,
         [&](QZOVffOTF &, QZOVffUGLNode *node, const QString &cff) {
             remove(node, 30, 32);
             paste(node, cff, 40, 41);
         },
         "CID True Noto Sans CJK JP Regular cid00039 14 True"},
        {"CID-keyed dictionary values and an FD changed", cjk, 0,
         [&](QZOVffOTF &f, QZOVffUGLNode *, const QString &cff) {
             set(f, cff + "/FontInfo/FullName", "Noto Edited");
             set(f, cff + "/FontInfo/FDArray#3/Private/StdHW", "70.5");
             set(f, cff + "/GlyphInfo#36/iFD", "3");
         },
         "CID True Noto Edited cid00036 3 True"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (!QFile::exists(QString::fromLatin1(c.font)))
            continue;
        const bool collection = std::strstr(c.font, ".ttc") != nullptr;
        // FreeType reads every glyph of FreeSerif, fontTools every seventh
        // unless whole fonts are asked for; both a sample of the collection's
        // 65535.
        const int step = collection ? 97 : kyvSampleStep(1, 7);
        const long count = freeTypeFailures(QString::fromLatin1(c.font), 0, 1 << 20).first;
        QTemporaryDir dir;
        const QString path = copyFont(dir, c.font, collection ? "edited.ttc" : "edited.otf");
        if (c.glyphs < 0 && !collection)
            removeTables(path, {"GSUB", "GPOS", "GDEF"});
        const QString cff = collection ? QStringLiteral("/TTC/OTF1/CFF ") : QStringLiteral("/OTF/CFF ");
        {
            StdoutCapture out;
            QZOVffOTF file(path, 3);
            auto *node = qobject_cast<QZOVffUGLNode *>(file.findNode(cff.toLatin1().constData()));
            ASSERT_NE(node, nullptr);
            node->ensureLoaded();
            c.edit(file, node, cff);
            file.storeChildren();
            ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
            EXPECT_EQ(out.take().find("[ERROR]"), std::string::npos) << out.take();
        }
        EXPECT_EQ(otsComplaint(path, 0), "");
        double growth = 0;
        EXPECT_EQ(savedCff(path, 0, step, c.font, &growth), c.read + "\ndone\n");
        // The font's subroutines stay for the glyphs it keeps: the table
        // grows by little more than the glyphs added (it grew by a quarter
        // when every charstring was written out whole).
        EXPECT_GT(growth, 0.95);
        EXPECT_LT(growth, 1.01);
        std::printf("%s: 'CFF ' table %.3f of its size as read\n", c.what, growth);
        const auto ft = freeTypeFailures(path, 0, collection ? 7 : 1);
        EXPECT_EQ(ft.first, count + c.glyphs);
        EXPECT_EQ(ft.second, std::vector<long>{});
    }
}

// A charstring the reader cannot run says why beside the status:
// subroutines nested one level past the ten the format allows. Ten levels
// read.
TEST(CffNode, CharstringThatCannotRunGivesTheReadersCause)
{
    struct Case {
        const char *what;
        int depth; // subroutines, each calling the next
        const char *posted;
    };
    const Case cases[] = {
        {"ten levels", 10, ""},
        {"eleven levels", 11,
         "[ERROR] uglOutlinePoints() failed with error code 7006: CFF : subroutines nested too deep.\n"
         "Glyph 1 of node /OTF/CFF .\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cfftest::FontSpec spec;
        spec.glyphs = {"endchar", "0 0 rmoveto -107 callsubr endchar"};
        for (int k = 0; k + 1 < c.depth; ++k)
            spec.subrs.push_back(std::to_string(k + 1 - 107) + " callsubr return");
        spec.subrs.push_back("0 10 rlineto 10 0 rlineto return");
        QTemporaryDir dir;
        const QString path = copyFont(dir, kFreeSerif, "nested.otf");
        replaceCff(path, cfftest::buildFont(spec).bytes);
        StdoutCapture out;
        QZOVffOTF file(path);
        auto *font = qobject_cast<QZOVffOTFMainNode *>(file.findNode("/OTF"));
        ASSERT_NE(font, nullptr);
        ASSERT_EQ(font->outlineFlags(), 2u);
        out.take();
        StdoutCapture read;
        std::unique_ptr<QZOVOutline> outline(file.outline(0, 1, 0, 0, 1.0, 1.0, 0));
        EXPECT_EQ(outline != nullptr, !*c.posted);
        const std::string posted = read.take();
        const size_t at = posted.find("[ERROR]");
        EXPECT_EQ(at == std::string::npos ? std::string() : posted.substr(at), c.posted) << posted;
    }
}

// A font whose outlines are in 'CFF2' alone says at open that they are not
// read; beside 'CFF ' or 'glyf' the table says nothing.
TEST(CffNode, FontWithOnlyCff2OutlinesSaysTheyAreNotRead)
{
    struct Case {
        const char *what;
        const char *source;
        bool dropCff;
        bool warned;
    };
    const Case cases[] = {
        {"'CFF2' alone", kFreeSerif, true, true},
        {"'CFF2' beside 'CFF '", kFreeSerif, false, false},
        {"'CFF2' beside 'glyf'", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = copyFont(dir, c.source, "cff2.otf");
        {
            // The 'CFF2' table's bytes do not matter: nothing reads them.
            SfntFont *f = nullptr;
            ASSERT_EQ(SfntRead(&f, QFile::encodeName(path).constData()), 0);
            if (c.dropCff)
                SfntRemoveTable(f, SfntStringToTag("CFF "));
            SfntTableEntry e{};
            e.tag = SfntStringToTag("CFF2");
            e.length = 8;
            e.data = static_cast<uint8_t *>(zovmalloc(8));
            memcpy(e.data, "\2\0\5\0\0\0\0\0", 8);
            ASSERT_EQ(SfntAddTable(f, &e), 0);
            ASSERT_EQ(SfntWrite(f, f->path), 0);
            SfntClose(&f);
        }
        StdoutCapture out;
        QZOVffOTF file(path);
        EXPECT_GT(file.glyphCount(0), 1);
        const std::string posted = out.take();
        const std::string warning = "[WARNING] \"cff2.otf\" has its outlines in a 'CFF2' table, whose outlines are "
                                    "not read: its glyphs show no outline.\n";
        EXPECT_EQ(posted.find(warning) != std::string::npos, c.warned) << posted;
        EXPECT_EQ(posted.find("[WARNING]"), c.warned ? posted.find(warning) : std::string::npos) << posted;
    }
}
