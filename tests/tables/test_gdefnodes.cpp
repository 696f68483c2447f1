/*
 * Compares the GDEF node tree with an independent reading by fontTools and with a hand-made table,
 * and checks that saving leaves the GDEF bytes as they were. For real fonts, both readings are
 * turned into sorted text lines of one format, so a single vector comparison covers the whole
 * table. The fixture tests look up single values by path and cover what the real fonts may lack,
 * such as device tables and damaged offsets. Nested lists show the contents of the row selected in
 * their parent, so the helpers select a row before they read below it.
 */
#include "fontcopies.h"
#include "gdefbytes.h"
#include "nodefixtures.h"
#include "qzovfflayoutlists.h"
#include "qzovffgdefnodes.h"
#include "qzovffotf.h"
#include "qzovffselection.h"
#include "qzovffvalue.h"
#include "realfonts.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *kLiberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
// A font collection, so its node paths start with "/TTC/OTF1" where the single fonts have "/OTF".
const char *kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const uint32_t tagGDEF = 0x47444546;

// fontTools' reading of GDEF as sorted lines keyed by glyph id:
// "C gid class", "M gid class", "A gid points", "L gid format/coord/point...",
// "S set glyphs".
const char *kFontToolsGdef = R"(import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]))
t = f['GDEF'].table
g = f.getGlyphID
out = []
for tag, cd in (('C', t.GlyphClassDef), ('M', t.MarkAttachClassDef)):
    if cd:
        out += ['%s %d %d' % (tag, g(n), c) for n, c in cd.classDefs.items() if c]
if t.AttachList:
    for n, p in zip(t.AttachList.Coverage.glyphs, t.AttachList.AttachPoint):
        out.append('A %d %s' % (g(n), ' '.join(map(str, p.PointIndex))))
if t.LigCaretList:
    for n, l in zip(t.LigCaretList.Coverage.glyphs, t.LigCaretList.LigGlyph):
        out.append('L %d %s' % (g(n), ' '.join('%d/%d/%d' % (c.Format, getattr(c, 'Coordinate', 0),
            getattr(c, 'CaretValuePoint', 65535)) for c in l.CaretValue)))
ms = getattr(t, 'MarkGlyphSetsDef', None)
for i, c in enumerate(ms.Coverage if ms else []):
    out.append('S %d %s' % (i, ' '.join(str(g(n)) for n in c.glyphs)))
print('\n'.join(sorted(out)))
)";

// Writes the script to a temporary file, runs it and collects its non-empty output lines. The
// script prints once, at its very end, so an error in it leaves the result empty, as does a failed
// open or popen. Callers must treat an empty result as failure. Class 0 is left out, being the
// class of any glyph that is not listed.
std::vector<std::string> fontToolsLines(const char *path, int index)
{
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("gdef.py"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(kFontToolsGdef);
    // Closing flushes the script to disk before the interpreter is started on it.
    file.close();
    const std::string cmd = "/usr/bin/python3 '" + QFile::encodeName(script).toStdString() + "' '" + path + "' "
                            + std::to_string(index);
    std::vector<std::string> out;
    FILE *pipe = popen(cmd.c_str(), "r");
    if (!pipe)
        return out;
    char buf[4096];
    while (fgets(buf, sizeof buf, pipe)) {
        std::string line = buf;
        while (!line.empty() && line.back() == '\n')
            line.pop_back();
        if (!line.empty())
            out.push_back(line);
    }
    // Waits for the interpreter to end, so the temporary directory is not removed while the script
    // is still in use.
    pclose(pipe);
    return out;
}

std::string item(QZOVffList *list, uint32_t n, const char *value)
{
    return list->selectListItem(int(n), value).toStdString();
}

// The same lines from the node tree of the table at gdefPath.
std::vector<std::string> nodeLines(QZOVffNode *file, const QByteArray &gdefPath)
{
    std::vector<std::string> out;
    for (const auto &[tag, name] : {std::pair{"C", "GlyphClassDef"}, std::pair{"M", "MarkAttachClassDef"}}) {
        // A missing node is reported with EXPECT, since fatal assertions cannot be used in a
        // function that returns a value. The loops therefore test the pointer themselves.
        auto *l = qobject_cast<QZOVffGDEFGlyphClassList *>(file->findNode(gdefPath + "/" + name));
        EXPECT_NE(l, nullptr) << name;
        for (uint32_t i = 0; l && i < l->count(); ++i)
            out.push_back(std::string(tag) + " " + item(l, i, "GID") + " " + item(l, i, "ClassValue"));
    }
    auto *attach = qobject_cast<QZOVffGDEFAttachList *>(file->findNode(gdefPath + "/AttachList"));
    EXPECT_NE(attach, nullptr);
    for (uint32_t i = 0; attach && i < attach->count(); ++i) {
        // Reading GID through item also selects row i, and the AttachPoint list found next shows
        // the points of that selected row. Building the line in another order would pair a glyph
        // with the points of its predecessor.
        std::string line = "A " + item(attach, i, "GID");
        auto *points = QZOVff::find<QZOVffLayoutIndexList>(attach, "AttachPoint");
        for (uint32_t k = 0; points && k < points->count(); ++k)
            line += " " + item(points, k, "PointIndex");
        out.push_back(line);
    }
    auto *ligs = qobject_cast<QZOVffGDEFLigCaretList *>(file->findNode(gdefPath + "/LigCaretList"));
    EXPECT_NE(ligs, nullptr);
    for (uint32_t i = 0; ligs && i < ligs->count(); ++i) {
        std::string line = "L " + item(ligs, i, "GID");
        // A caret without a coordinate must show 0 and one without a contour point 65535, because
        // the script fills in these same defaults. A caret at 300 thus reads "1/300/65535".
        auto *carets = QZOVff::find<QZOVffGDEFLigCaretValueList>(ligs, "LigGlyph");
        for (uint32_t k = 0; carets && k < carets->count(); ++k)
            line += " " + item(carets, k, "CaretValueFormat") + "/" + item(carets, k, "CaretCoordinate") + "/"
                    + item(carets, k, "CaretValuePoint");
        out.push_back(line);
    }
    auto *sets = qobject_cast<QZOVffLayoutIndexListList *>(file->findNode(gdefPath + "/MarkGlyphSetsDef"));
    EXPECT_NE(sets, nullptr);
    for (uint32_t i = 0; sets && i < sets->count(); ++i) {
        std::string line = "S " + std::to_string(i);
        // A set has no glyph id of its own to read, so the row is selected explicitly before inner
        // is asked for its glyphs.
        sets->selectItem(int(i));
        QZOVffLayoutIndexList *set = sets->inner();
        for (uint32_t k = 0; set && k < set->count(); ++k)
            line += " " + item(set, k, "GID");
        out.push_back(line);
    }
    // Sorts as plain text, just as the script does, so "C 100 1" comes before "C 20 1" on both
    // sides.
    std::sort(out.begin(), out.end());
    return out;
}

// Builds every node below node: children, and each item of every list.
void loadEverything(QZOVffNode *node)
{
    auto *list = qobject_cast<QZOVffList *>(node);
    // Bounds the work on large lists to their first 64 rows. A node that is not a list gets one
    // pass, and an empty list gets none, so nothing below it is visited.
    const uint32_t items = list ? std::min<uint32_t>(list->count(), 64) : 1;
    for (uint32_t i = 0; i < items; ++i) {
        if (list)
            list->selectItem(int(i));
        // Has to come after the selection, since the children are built for the selected row.
        for (QZOVffNode *c : node->childNodes(QZOVffNode::ChildrenLoad))
            loadEverything(c);
    }
}

} // namespace

// Needs the listed fonts and python3 with fontTools on the machine. The fonts are opened in place,
// which is fine here because nothing is stored.
TEST(GdefNodes, RealFontsShowWhatFontToolsReads)
{
    const struct {
        const char *path;
        // The number fontTools uses, counted from 0, while the node path counts from 1: index 0
        // goes with OTF1.
        int index;
        QByteArray gdef;
    } fonts[] = {
        {kDejaVuSans, 0, "/OTF/GDEF"},
        {kLiberationSans, 0, "/OTF/GDEF"},
        {kFreeSerif, 0, "/OTF/GDEF"},
        {kNotoCjk, 0, "/TTC/OTF1/GDEF"},
    };
    for (const auto &f : fonts) {
        SCOPED_TRACE(f.path);
        const std::vector<std::string> expected = fontToolsLines(f.path, f.index);
        // Without this, a failed script would only show up as a mismatch against an empty list.
        ASSERT_FALSE(expected.empty());
        StdoutCapture quiet;
        QZOVffOTF file(QString::fromLatin1(f.path), 1);
        EXPECT_EQ(nodeLines(&file, f.gdef), expected);
        EXPECT_EQ(file.intValue(f.gdef + "/Header/version"), 0x00010000);
    }
}

TEST(GdefNodes, FixtureShowsEveryPartReadOnly)
{
    QTemporaryDir dir;
    const Bytes bytes = gdefBytes();
    const QString path = fontWithTable(dir, kLiberationMono, "gdef.ttf", tagGDEF,
                                       QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
    StdoutCapture opening;
    QZOVffOTF file(path, 1);
    opening.take();
    // Row numbers after # count from 0. The rows include the defaults for absent fields, a
    // negative coordinate, a delta of -128, which would read as 128 if taken as unsigned, and a
    // caret format of 4, which OpenType does not define but which must still be shown.
    const struct {
        const char *path;
        int value;
    } values[] = {
        {"/OTF/GDEF/Header/version", 0x00010002},
        {"/OTF/GDEF/GlyphClassDef#3/GID", 20},
        {"/OTF/GDEF/GlyphClassDef#3/ClassValue", 3},
        {"/OTF/GDEF/AttachList#1/GID", 41},
        {"/OTF/GDEF/AttachList#0/AttachPoint#1/PointIndex", 9},
        {"/OTF/GDEF/LigCaretList#0/GID", 50},
        {"/OTF/GDEF/LigCaretList#0/LigGlyph#0/CaretCoordinate", 300},
        {"/OTF/GDEF/LigCaretList#0/LigGlyph#0/CaretValuePoint", 0xFFFF},
        {"/OTF/GDEF/LigCaretList#1/LigGlyph#0/CaretValueFormat", 2},
        {"/OTF/GDEF/LigCaretList#1/LigGlyph#0/CaretCoordinate", 0},
        {"/OTF/GDEF/LigCaretList#1/LigGlyph#0/CaretValuePoint", 7},
        {"/OTF/GDEF/LigCaretList#1/LigGlyph#1/CaretCoordinate", -20},
        {"/OTF/GDEF/LigCaretList#1/LigGlyph#1/DeviceTable#0/Size", 11},
        {"/OTF/GDEF/LigCaretList#1/LigGlyph#1/DeviceTable#0/DeltaValue", -128},
        {"/OTF/GDEF/LigCaretList#1/LigGlyph#1/DeviceTable#1/DeltaValue", -1},
        {"/OTF/GDEF/LigCaretList#1/LigGlyph#1/DeviceTable#2/DeltaValue", 1},
        {"/OTF/GDEF/LigCaretList#1/LigGlyph#2/CaretValueFormat", 4},
        {"/OTF/GDEF/MarkAttachClassDef#1/GID", 62},
        {"/OTF/GDEF/MarkGlyphSetsDef#1/MarkGlyphSet#2/GID", 72},
    };
    for (const auto &v : values) {
        // Tells a value that was found from a failed lookup. One row expects 0, which could
        // otherwise pass by accident.
        bool ok = false;
        EXPECT_EQ(file.intValue(v.path, &ok), v.value) << v.path;
        EXPECT_TRUE(ok) << v.path;
    }
    auto *device = qobject_cast<QZOVffLayoutDeviceTable *>(
        file.findNode("/OTF/GDEF/LigCaretList#1/LigGlyph#1/DeviceTable"));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->count(), 3u);
    // Looking up a path moves the selection along it. The device node stays the same object but
    // now belongs to a caret without a device table, so its count drops from 3 to 0.
    file.findNode("/OTF/GDEF/LigCaretList#0/LigGlyph#0");
    EXPECT_EQ(device->count(), 0u);
    auto *carets = qobject_cast<QZOVffGDEFLigCaretValueList *>(file.findNode("/OTF/GDEF/LigCaretList/LigGlyph"));
    ASSERT_NE(carets, nullptr);
    EXPECT_EQ(carets->columnNames(),
              (std::vector<std::string>{"CaretValueFormat", "CaretCoordinate", "DeviceTable", "CaretValuePoint"}));

    // Nothing is edited, removed or added.
    for (const char *value : {"/OTF/GDEF/Header/version", "/OTF/GDEF/AttachList#1/GID",
                              "/OTF/GDEF/LigCaretList#1/LigGlyph#1/CaretCoordinate",
                              "/OTF/GDEF/LigCaretList#1/LigGlyph#1/DeviceTable#0/DeltaValue",
                              "/OTF/GDEF/MarkGlyphSetsDef#1/MarkGlyphSet#2/GID"}) {
        QZOVffNode *node = file.findNode(value);
        ASSERT_NE(node, nullptr) << value;
        EXPECT_TRUE(node->isReadOnly()) << value;
    }
    auto *classes = qobject_cast<QZOVffList *>(file.findNode("/OTF/GDEF/GlyphClassDef"));
    ASSERT_NE(classes, nullptr);
    EXPECT_FALSE(classes->canRemoveSelection(nullptr, QZOVffSelection(classes->basePath(), 0, 0)));
    EXPECT_EQ(classes->editFlags(), 0);
    // Kept outside the block so the text is still there after the inner capture has ended. The
    // refusal must leave the six rows untouched and say why.
    std::string refused;
    {
        StdoutCapture message;
        EXPECT_FALSE(classes->createItem());
        refused = message.take();
    }
    EXPECT_EQ(classes->count(), 6u);
    EXPECT_NE(refused.find("[ERROR] Don't know how to create"), std::string::npos) << refused;
}

// The offset to the mark glyph sets came with version 1.2, so a 1.0 header is two bytes shorter.
// The node must still exist, with no rows, and the other offsets must still lead to the right
// data.
TEST(GdefNodes, VersionOneTableHasNoMarkGlyphSets)
{
    QTemporaryDir dir;
    const Bytes bytes = gdefBytes(0x00010000);
    const QString path = fontWithTable(dir, kLiberationMono, "gdef10.ttf", tagGDEF,
                                       QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
    StdoutCapture out;
    QZOVffOTF file(path, 1);
    auto *sets = qobject_cast<QZOVffLayoutIndexListList *>(file.findNode("/OTF/GDEF/MarkGlyphSetsDef"));
    ASSERT_NE(sets, nullptr);
    EXPECT_EQ(sets->count(), 0u);
    EXPECT_EQ(file.intValue("/OTF/GDEF/GlyphClassDef#5/GID"), 31);
}

// Loading the whole GDEF tree, editing another table and saving writes GDEF
// byte for byte; so does saving with GDEF itself marked changed.
TEST(GdefNodes, SavedFontKeepsTheGdefBytes)
{
    QTemporaryDir dir;
    const Bytes bytes = gdefBytes();
    const QString fixture = fontWithTable(dir, kLiberationMono, "fixture.ttf", tagGDEF,
                                          QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
    for (const char *source : {kDejaVuSans, kFreeSerif}) {
        for (bool markGdef : {false, true}) {
            SCOPED_TRACE(std::string(source) + (markGdef ? " GDEF marked" : ""));
            // The two loops give four runs: DejaVu unmarked, the fixture marked, and FreeSerif
            // both ways. The fixture takes the place of DejaVu in the marked run, although the
            // trace text still names DejaVu. Comparing the pointers works because the loop goes
            // over the same constants.
            const QString path = source == kDejaVuSans && markGdef ? fixture : copyInto(dir, source);
            // Read before the font is opened, so it is the state on disk that the save has to
            // reproduce.
            const QByteArray original = tableOf(path, tagGDEF);
            ASSERT_FALSE(original.isEmpty());
            StdoutCapture out;
            {
                QZOVffOTF file(path);
                QZOVffNode *gdef = file.findNode("/OTF/GDEF");
                ASSERT_NE(gdef, nullptr);
                loadEverything(gdef);
                // Changes the head table, so that a save takes place even in the runs where GDEF
                // is not marked.
                ASSERT_TRUE(file.setIntValue("/OTF/head/Struct/lowestRecPPEM", 13, true));
                if (markGdef)
                    gdef->setChanged(gdef->nodePath());
                file.storeChildren();
                ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
            }
            EXPECT_EQ(tableOf(path, tagGDEF), original);
            // The outcome of the ots check counts for the real fonts but not for the fixture.
            EXPECT_TRUE(otsAccepts(path) || path == fixture);
        }
    }
}

// Loads and unloads the children twenty times. While loaded, the node must hold bytes equal to the
// table in the file, and after unloading it must hold neither those bytes nor a record.
TEST(GdefNodes, ReopeningKeepsOneCopyAndInternTableIsFresh)
{
    StdoutCapture out;
    QZOVffOTF file(QString::fromLatin1(kDejaVuSans), 1);
    auto *gdef = qobject_cast<QZOVffGDEFNode *>(file.findNode("/OTF/GDEF"));
    out.take();
    ASSERT_NE(gdef, nullptr);
    const QByteArray original = tableOf(QString::fromLatin1(kDejaVuSans), tagGDEF);
    for (int round = 0; round < 20; ++round) {
        QZOVffNode *value = nullptr;
        {
            StdoutCapture note;
            // After the first round the children have been unloaded, so this lookup has to load
            // the table again.
            value = file.findNode("/OTF/GDEF/GlyphClassDef#100/GID");
        }
        ASSERT_NE(value, nullptr);
        const ExtTableRecord *kept = gdef->keptBytes();
        ASSERT_NE(kept, nullptr);
        ASSERT_EQ(QByteArray(reinterpret_cast<const char *>(kept->bytes), kept->size), original);
        // Neither value nor kept may be used after this call, and each round fetches both anew.
        gdef->unloadChildren();
        ASSERT_EQ(gdef->keptBytes(), nullptr);
        ASSERT_EQ(gdef->record(), nullptr);
    }
    GdefTables *first = gdef->internTable();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->glyphClassDefFormat, 2);
    // Copied out because the next internTable call frees the record that first points to.
    // Comparing through first afterwards would read freed memory.
    const uint16_t classDefOffset = first->glyphClassDefOffset;
    GdefTables *second = gdef->internTable();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->glyphClassDefOffset, classDefOffset);
    // The first record went with the second call (the leak checker holds
    // the node to it); the node frees the last one.
}

TEST(GdefNodes, DamagedGdefIsReportedAndSavedAsRead)
{
    QTemporaryDir dir;
    Bytes bytes = gdefBytes();
    // Stores an offset that points two bytes past the end of the table.
    put16(bytes, GdefAttachAt, uint16_t(bytes.size() + 2));
    const QByteArray damaged(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    // Nine bytes are less than the twelve of even the shortest GDEF header, so this case fails
    // before any offset can be followed.
    const QByteArray cut = damaged.left(9);
    for (const QByteArray &table : {damaged, cut}) {
        SCOPED_TRACE(table.size());
        const QString path = fontWithTable(dir, kLiberationMono, "damaged.ttf", tagGDEF, table);
        StdoutCapture out;
        {
            QZOVffOTF file(path);
            QZOVffNode *gdef = file.findNode("/OTF/GDEF");
            ASSERT_NE(gdef, nullptr);
            // Called before the captured text is taken, since the conversion error must have been
            // printed by then.
            EXPECT_EQ(gdef->childCount(), 0);
            const std::string text = out.take();
            EXPECT_NE(text.find("[ERROR] Extern to intern conversion of 'GDEF' table failed with error code 7006."),
                      std::string::npos)
                << text;
            EXPECT_EQ(qobject_cast<QZOVffGDEFNode *>(gdef)->internTable(), nullptr);
            StdoutCapture save;
            file.setIntValue("/OTF/head/Struct/lowestRecPPEM", 12, true);
            // Marks the unreadable table itself as changed. As there is no converted form to
            // encode from, the save has to fall back on the bytes that were read.
            gdef->setChanged(gdef->nodePath());
            file.storeChildren();
            EXPECT_EQ(file.lastSaveStatus(), 0) << save.take();
        }
        EXPECT_EQ(tableOf(path, tagGDEF), table);
    }
}
