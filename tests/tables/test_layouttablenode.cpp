/*
 * Checks that the GSUB and GPOS nodes of an opened font show, edit and save layout tables the way
 * independent readers see them. The helpers flatten a script list into text lines twice, once with
 * fontTools in a Python process and once by walking node paths, and the two results are compared.
 * The save tests work on a copy in a temporary directory, change a value or the model behind the
 * node, and store through the file object. That object lives in an inner block, so it is gone
 * before the copy's bytes, shaping or reopened nodes are examined.
 */
#include "fontcopies.h"
#include "layoutnodes.h"
#include "nodefixtures.h"
#include "qzovfflayoutheader.h"
#include "qzovfflayoutscripts.h"
#include "qzovfflayouttablenode.h"
#include "qzovffotf.h"
#include "qzovffvalue.h"
#include "realfonts.h"
#include "zovalloc.h"

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>
#include <string>
#include <vector>

namespace {

// Absolute paths of installed system fonts, so the tests using them depend on these files being
// present. The .ttc file is a collection, which is why a font inside it also needs an index.
const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
// A tag packs its four ASCII letters with the first in the top byte: 'G' 0x47, 'S' 0x53, 'U' 0x55
// and 'B' 0x42 give 0x47535542.
const uint32_t tagGSUB = 0x47535542;
const uint32_t tagGPOS = 0x47504F53;

// fontTools' reading of a script list, one line per language system:
// "'script' 'lang' required count indices...", dflt for a default one,
// tags quoted as the tag values show them.
const char *kFontToolsScripts = R"(import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]), lazy=True)
t = f[sys.argv[3]].table
def line(s, l, ls):
    return ' '.join([s, l, str(ls.ReqFeatureIndex), str(ls.FeatureCount)] + [str(i) for i in ls.FeatureIndex])
for r in t.ScriptList.ScriptRecord:
    if r.Script.DefaultLangSys:
        print(line("'%s'" % r.ScriptTag, 'dflt', r.Script.DefaultLangSys))
    for l in r.Script.LangSysRecord:
        print(line("'%s'" % r.ScriptTag, "'%s'" % l.LangSysTag, l.LangSys))
)";

// The three arguments arrive in the script as sys.argv[1] to sys.argv[3], so their order here must
// follow the script. The index counts the fonts of a collection from 0, while node paths count
// from 1.
std::vector<std::string> fontToolsScripts(const char *path, int index, const char *tag)
{
    return pythonLines(kFontToolsScripts, {QString::fromLatin1(path), QString::number(index), QString::fromLatin1(tag)});
}

std::string text(QZOVffOTF &file, const QByteArray &path)
{
    return file.valueText(path.constData()).toStdString();
}

// One language system read through the node tree at base (a list item path).
std::string langSysLine(QZOVffOTF &file, const std::string &script, const std::string &lang, const QByteArray &base)
{
    // The field order must match line() in the Python script, because the results are compared as
    // plain strings. A default system without a required feature (0xFFFF) and with features 1 and
    // 4 gives "'latn' dflt 65535 2 1 4".
    std::string out = script + " " + lang + " " + text(file, base + "/ReqFeatureIndex");
    const int count = file.intValue((base + "/FeatureCount").constData());
    out += " " + std::to_string(count);
    // The cast yields null both for a missing node and for one of another type. These checks are
    // EXPECT rather than ASSERT because a fatal assertion can't be used in a function that returns
    // a value; the -1 makes a missing list differ from a count of 0.
    auto *indices = qobject_cast<QZOVffList *>(file.findNode(base + "/FeatureIndex"));
    EXPECT_NE(indices, nullptr);
    EXPECT_EQ(indices ? int(indices->count()) : -1, count);
    // The stored FeatureCount drives the loop, so a list of another length is reported above and
    // the line still shows what the paths yield.
    for (int i = 0; i < count; ++i)
        out += " " + text(file, base + "/FeatureIndex#" + QByteArray::number(i) + "/Index");
    return out;
}

// Every language system of the table at table (a node path), by path alone.
std::vector<std::string> nodeScripts(QZOVffOTF &file, const QByteArray &table)
{
    std::vector<std::string> out;
    const int scripts = file.intValue((table + "/Header/ScriptCount").constData());
    auto *list = qobject_cast<QZOVffLayoutScriptList *>(file.findNode(table + "/ScriptList"));
    EXPECT_NE(list, nullptr);
    EXPECT_EQ(list ? int(list->count()) : -1, scripts);
    // The lines come out in the order the Python script prints them: script by script, the default
    // language system first, then the records in table order. The vectors are compared element by
    // element, so another order would fail.
    for (int s = 0; s < scripts; ++s) {
        const QByteArray script = table + "/ScriptList#" + QByteArray::number(s);
        const std::string tag = text(file, script + "/ScriptTag");
        auto *def = qobject_cast<QZOVffLayoutDefLangSysList *>(file.findNode(script + "/DefaultLangSys"));
        EXPECT_NE(def, nullptr);
        // The default language system is modelled as a list so that it can be absent. With one
        // item it is read at "#0"; with none the script adds no dflt line, just as the Python
        // script skips an empty DefaultLangSys.
        if (def && def->count() == 1)
            out.push_back(langSysLine(file, tag, "dflt", script + "/DefaultLangSys#0"));
        const int langs = file.intValue((script + "/LangSysCount").constData());
        for (int l = 0; l < langs; ++l) {
            const QByteArray lang = script + "/LangSysList#" + QByteArray::number(l);
            out.push_back(langSysLine(file, tag, text(file, lang + "/LangSysTag"), lang));
        }
    }
    return out;
}

// Both layout tables of one font, every language system reached by path.
void expectFontToolsScripts(const char *path, int index, const QByteArray &root)
{
    StdoutCapture opening;
    QZOVffOTF file(QString::fromLatin1(path), 1);
    opening.take();
    for (const char *tag : {"GSUB", "GPOS"}) {
        SCOPED_TRACE(std::string(path) + " " + tag);
        const std::vector<std::string> expected = fontToolsScripts(path, index, tag);
        // Without this check a Python run that printed nothing would compare equal to a node tree
        // that showed nothing. The assertion leaves the helper, so a failure for GSUB also skips
        // GPOS.
        ASSERT_FALSE(expected.empty());
        StdoutCapture out;
        const QByteArray table = root + "/" + tag;
        QZOVffLayoutTableNode *node = layoutNode(file, table);
        // The captured text goes into the failure message, since it holds what was printed while
        // the node was being looked up.
        ASSERT_NE(node, nullptr) << out.take();
        EXPECT_EQ(node->isGpos(), std::string(tag) == "GPOS");
        for (const char *name : {"Header", "ScriptList", "FeatureList", "LookupList"})
            EXPECT_NE(node->child(name), nullptr) << name;
        // record() needs a static_cast, which checks nothing at run time. It relies on
        // layoutNode() having returned a layout table node, whose record is a LayoutTable.
        auto *model = static_cast<LayoutTable *>(node->record());
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(file.intValue((table + "/Header/LookupCount").constData()), model->lookupList.lookupCount);
        // Extension lookups are shown as the lookups they wrap.
        for (uint16_t i = 0; i < model->lookupList.lookupCount; ++i)
            EXPECT_NE(model->lookupList.lookups[i].lookupType, node->isGpos() ? 9 : 7);
        const std::vector<std::string> shown = nodeScripts(file, table);
        out.take();
        EXPECT_EQ(shown, expected);
    }
}

} // namespace

TEST(LayoutTableNode, RealFontsShowTheScriptsFontToolsReads)
{
    expectFontToolsScripts(kDejaVuSans, 0, "/OTF");
    expectFontToolsScripts(kFreeSerif, 0, "/OTF");
}

TEST(LayoutTableNode, CollectionMemberShowsTheScriptsFontToolsReads)
{
    // Index 1 is fontTools' number for the second font, and the same font is "OTF2" in the node
    // path.
    expectFontToolsScripts(kNotoCjk, 1, "/TTC/OTF2");
}

TEST(LayoutTableNode, ReloadKeepsTheChildrenAndHandsThemTheRecords)
{
    QZOVffOTF file(QString::fromLatin1(kDejaVuSans), 1);
    QZOVffLayoutTableNode *node = layoutNode(file, "/OTF/GSUB");
    ASSERT_NE(node, nullptr);
    auto *scripts = qobject_cast<QZOVffLayoutScriptList *>(node->child("ScriptList"));
    auto *header = qobject_cast<QZOVffLayoutHeaderStruct *>(node->child("Header"));
    ASSERT_NE(scripts, nullptr);
    ASSERT_NE(header, nullptr);
    // Marking the node unloaded and loading again must reuse the child objects, so that pointers
    // taken earlier stay usable, while their records are set afresh.
    node->markUnloaded();
    node->loadChildren();
    EXPECT_EQ(node->child("ScriptList"), scripts);
    EXPECT_EQ(node->child("Header"), header);
    // The model is fetched after the reload, so the children are compared with the record the node
    // holds now. The script list gets the matching member of the model, but the header gets the
    // whole LayoutTable.
    auto *model = static_cast<LayoutTable *>(node->record());
    EXPECT_EQ(scripts->record(), &model->scriptList);
    EXPECT_EQ(header->record(), model);
    // A node whose name lacks "GPOS" is a GSUB node.
    QZOVffLayoutTableNode other(nullptr, "XXXX", 0);
    EXPECT_FALSE(other.isGpos());
}

TEST(LayoutTableNode, UnchangedTablesAreSavedByteForByte)
{
    QTemporaryDir dir;
    for (const char *source : {kDejaVuSans, kFreeSerif}) {
        SCOPED_TRACE(source);
        const QString path = copyInto(dir, source);
        const QByteArray gsub = tableOf(path, tagGSUB);
        const QByteArray gpos = tableOf(path, tagGPOS);
        StdoutCapture out;
        {
            QZOVffOTF file(path);
            // Walking both script lists loads the nodes, so the save meets tables that were read
            // and shown but not edited. The results are not needed here.
            nodeScripts(file, "/OTF/GSUB");
            nodeScripts(file, "/OTF/GPOS");
            // This edit in 'head' gives the save something to write while both layout tables stay
            // unchanged.
            ASSERT_TRUE(file.setIntValue("/OTF/head/Struct/lowestRecPPEM", 13, true));
            file.storeChildren();
            ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
        }
        EXPECT_EQ(tableOf(path, tagGSUB), gsub);
        EXPECT_EQ(tableOf(path, tagGPOS), gpos);
    }
}

// Pointing the entries of a feature in latn's default language system at
// another feature shapes the saved font as the feature turned off does.
TEST(LayoutTableNode, FeatureIndexEditIsSavedAndShapes)
{
    const struct {
        const char *table;
        uint32_t feature;
        uint32_t replacement;
        const char *text;
        const char *off;
        // Without 'kern' in GPOS the shaper falls back to the 'kern' table,
        // so the saved font shapes only unlike the original.
        bool shapesAsOff;
    } cases[] = {
        {"GSUB", 0x6c696761 /* liga */, 0x73616c74 /* salt */, "fi", "-liga", true},
        {"GPOS", 0x6b65726e /* kern */, 0x6d61726b /* mark */, "AV", "-kern", false},
    };
    QTemporaryDir dir;
    const QString original = QString::fromLatin1(kDejaVuSans);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        const QString path = copyInto(dir, kDejaVuSans);
        const std::string before = shaped(original, c.text);
        const std::string expected = shaped(original, c.text, c.off);
        // The sample text must be one the feature really affects. If turning the feature off
        // changed nothing, the comparisons after the save would prove nothing.
        ASSERT_NE(before, expected);
        const QByteArray table = QByteArray("/OTF/") + c.table;
        QByteArray base;
        int replacement = -1;
        std::vector<int> edited;
        StdoutCapture out;
        {
            QZOVffOTF file(path);
            QZOVffLayoutTableNode *node = layoutNode(file, table);
            ASSERT_NE(node, nullptr);
            auto *model = static_cast<LayoutTable *>(node->record());
            const FeatureListTable &features = model->featureList;
            // The numbers in a language system's FeatureIndex list are positions in the table's
            // feature list, so this lookup turns such a number into a tag.
            auto tagOf = [&](int i) { return features.featureRecords[i].featureTag; };
            // The loop stops at the first feature with the replacement tag. A tag may occur
            // several times in a feature list, and one position is enough to point at.
            for (int i = 0; i < features.featureCount && replacement < 0; ++i)
                if (tagOf(i) == c.replacement)
                    replacement = i;
            ASSERT_GE(replacement, 0);
            const ScriptListTable &scripts = model->scriptList;
            // Searching by tag keeps the test independent of where latn stands in the list. The
            // result is a path, not a pointer, so it can be used again on the reopened file below.
            for (int s = 0; s < scripts.scriptCount; ++s)
                if (scripts.scriptRecords[s].scriptTag == 0x6c61746e /* latn */)
                    base = table + "/ScriptList#" + QByteArray::number(s) + "/DefaultLangSys#0";
            ASSERT_FALSE(base.isEmpty());
            const int count = file.intValue((base + "/FeatureCount").constData());
            for (int i = 0; i < count; ++i) {
                const QByteArray at = base + "/FeatureIndex#" + QByteArray::number(i) + "/Index";
                if (tagOf(file.intValue(at.constData())) != c.feature)
                    continue;
                auto *value = qobject_cast<QZOVffValue *>(file.findNode(at));
                ASSERT_NE(value, nullptr);
                // The value is marked read-only, so the edit is made on the value node itself:
                // setInt() stores the number and setChanged() then reports the node's path as
                // changed.
                EXPECT_TRUE(value->isReadOnly());
                value->setInt(replacement);
                value->setChanged(value->nodePath());
                edited.push_back(i);
            }
            // If no entry had the feature's tag, nothing would have been edited and the loops over
            // the edited positions would pass without checking anything.
            ASSERT_FALSE(edited.empty());
            file.storeChildren();
            ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
            EXPECT_FALSE(node->isChanged());
            // The node shows the table as written.
            EXPECT_EQ(file.intValue((base + "/FeatureIndex#" + QByteArray::number(edited[0]) + "/Index").constData()),
                      replacement);
        }
        QZOVffOTF reread(path, 1);
        for (int i : edited)
            EXPECT_EQ(reread.intValue((base + "/FeatureIndex#" + QByteArray::number(i) + "/Index").constData()),
                      replacement);
        out.take();
        EXPECT_TRUE(otsAccepts(path));
        const std::string after = shaped(path, c.text);
        EXPECT_NE(after, before);
        // With 'liga' redirected, the saved font must shape "fi" exactly as the original does
        // under "-liga". For 'kern' just the inequality above is checked.
        if (c.shapesAsOff)
            EXPECT_EQ(after, expected);
    }
}

// A model that still holds an extension lookup cannot be written with plain
// lookups: the save says so once and writes every lookup as an extension.
TEST(LayoutTableNode, ExtensionLookupIsWrittenInTheSecondMode)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kDejaVuSans);
    const std::string before = shaped(path, "fi");
    StdoutCapture out;
    uint16_t lookups = 0;
    {
        QZOVffOTF file(path);
        QZOVffLayoutTableNode *node = layoutNode(file, "/OTF/GSUB");
        ASSERT_NE(node, nullptr);
        auto *model = static_cast<LayoutTable *>(node->record());
        lookups = model->lookupList.lookupCount;
        LookupTable &l = model->lookupList.lookups[0];
        // Each subtable of lookup 0 is wrapped by hand. Its struct is copied to a new block, and
        // the slot is then overwritten with a format 1 entry pointing to the extension, so the old
        // contents keep a single holder. Both blocks stay in the model and are not freed by the
        // test.
        for (uint16_t j = 0; j < l.subTableCount; ++j) {
            auto *inner = static_cast<SubTableStruct *>(zovmalloc(int(sizeof(SubTableStruct))));
            auto *ext = static_cast<ExtensionSubtable *>(zovmalloc(int(sizeof(ExtensionSubtable))));
            ASSERT_TRUE(inner && ext);
            *inner = l.subTables[j];
            *ext = {l.lookupType, 0, inner};
            l.subTables[j] = {l.subTables[j].subtableOffset, 1, ext};
        }
        // The type is switched after the loop, because each extension record copies l.lookupType
        // as the type it wraps. Set earlier, the wrappers would claim to hold extension lookups
        // themselves.
        l.lookupType = 7;
        out.take();
        const std::string log = saveChanged(file, node);
        ASSERT_EQ(file.lastSaveStatus(), 0) << log;
        const std::string note = "[NOTE] Writing extension GSUB lookups to avoid offset overflow.";
        const size_t at = log.find(note);
        EXPECT_NE(at, std::string::npos) << log;
        // Searching again from at + 1 proves that the note is printed once. If it is missing, at
        // is npos and at + 1 wraps to 0, so this search covers the whole log and just the check
        // above fails.
        EXPECT_EQ(log.find(note, at + 1), std::string::npos) << log;
    }
    const QByteArray written = tableOf(path, tagGSUB);
    ASSERT_GT(written.size(), 10);
    // Bytes 8 and 9 of the header hold the big-endian offset of the lookup list. The uint8_t casts
    // matter where char is signed: a byte 0xF0 would otherwise enter the sum as -16.
    const int listAt = (uint8_t(written[8]) << 8) | uint8_t(written[9]);
    // The list starts with a two-byte count, followed by lookup offsets measured from the start of
    // the list. The first offset is therefore at listAt + 2, and the lookup it leads to begins
    // with its type.
    const int firstLookup = listAt + ((uint8_t(written[listAt + 2]) << 8) | uint8_t(written[listAt + 3]));
    EXPECT_EQ((uint8_t(written[firstLookup]) << 8) | uint8_t(written[firstLookup + 1]), 7);
    QZOVffOTF reread(path, 1);
    EXPECT_EQ(reread.intValue("/OTF/GSUB/Header/LookupCount"), lookups);
    out.take();
    EXPECT_TRUE(otsAccepts(path));
    // Wrapping changes how the lookups are stored, not what they do, so the ligature text must
    // shape as before.
    EXPECT_EQ(shaped(path, "fi"), before);
}

// A subtable the encoder cannot write keeps the edit unsaved: the save names
// the lookup and subtable, and the file is left as it was.
TEST(LayoutTableNode, TableThatCannotBeEncodedIsNotSavedAsRead)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kDejaVuSans);
    const QByteArray gsub = tableOf(path, tagGSUB);
    StdoutCapture out;
    {
        QZOVffOTF file(path);
        QZOVffLayoutTableNode *node = layoutNode(file, "/OTF/GSUB");
        ASSERT_NE(node, nullptr);
        auto *model = static_cast<LayoutTable *>(node->record());
        ASSERT_GT(model->lookupList.lookupCount, 1);
        // The last lookup is broken so that its index is at least 1. An error message that printed
        // 0 regardless of the position would then be noticed.
        const uint16_t at = model->lookupList.lookupCount - 1;
        SubTableStruct &sub = model->lookupList.lookups[at].subTables[0];
        const uint16_t format = sub.SubstFormat;
        sub.SubstFormat = 9;
        out.take();
        const std::string log = saveChanged(file, node);
        // The format is put back right after the save, so the model is again as it was read when
        // the file object is destroyed. The checks that follow look at the save's status and log,
        // not at the subtable.
        sub.SubstFormat = format;
        EXPECT_NE(file.lastSaveStatus(), 0);
        EXPECT_TRUE(node->isChanged());
        EXPECT_NE(log.find("[ERROR] Failed to save 'GSUB' table, SfntIntExtGsubExtended() error code 7022."),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("[ERROR] Encoding of 'GSUB' stopped at lookup " + std::to_string(at) + ", subtable 0."),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find("Reverting"), std::string::npos) << log;
    }
    EXPECT_EQ(tableOf(path, tagGSUB), gsub);
}

TEST(LayoutTableNode, DamagedGsubShowsNothingAndIsSavedAsRead)
{
    QTemporaryDir dir;
    QByteArray damaged = tableOf(QString::fromLatin1(kDejaVuSans), tagGSUB);
    ASSERT_GT(damaged.size(), 10);
    // The lookup list lies past the table's end.
    damaged[8] = char(0xFF);
    damaged[9] = char(0xF0);
    // The offset becomes 0xFFF0, or 65520. The damaged table is placed in a different font, whose
    // other tables stay readable, so the font still opens.
    const QString path = fontWithTable(dir, kLiberationMono, "damaged.ttf", tagGSUB, damaged);
    StdoutCapture out;
    {
        QZOVffOTF file(path);
        QZOVffNode *node = file.findNode("/OTF/GSUB");
        // The node exists with its usual type even though its table could not be converted; it
        // simply has no children.
        ASSERT_NE(qobject_cast<QZOVffLayoutTableNode *>(node), nullptr);
        EXPECT_EQ(node->childCount(), 0);
        const std::string log = out.take();
        EXPECT_NE(log.find("[ERROR] Extern to intern conversion of 'GSUB' table failed with error code 7006."),
                  std::string::npos)
            << log;
        file.setIntValue("/OTF/head/Struct/lowestRecPPEM", 12, true);
        // The node is marked as changed although it has nothing to encode. The save must still
        // succeed and put back the bytes that were read, and the edit in 'head' must not disturb
        // them either.
        node->setChanged(node->nodePath());
        file.storeChildren();
        EXPECT_EQ(file.lastSaveStatus(), 0) << out.take();
    }
    EXPECT_EQ(tableOf(path, tagGSUB), damaged);
}
