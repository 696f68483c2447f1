/*
 * Checks the node tree that shows a font's 'BASE' table: reading it, editing its nested lists,
 * fixing them up and saving the font. The helpers turn the table into the same lines of text along
 * two paths, once through fontTools on the file and once through the nodes, so that a plain string
 * comparison finds a difference. Each test works on a font in its own temporary folder and opens
 * it in an inner block; the saved file is judged after that block, from outside the node tree. An
 * axis list has one chosen script, and its value and extent lists follow that choice, so an item
 * must be selected before its fields are read.
 */
#include "basebytes.h"
#include "fontbytes.h"
#include "fontcopies.h"
#include "fonttoolsxml.h"
#include "nodefixtures.h"
#include "qzovffbasenodes.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffselection.h"
#include "realfonts.h"
#include "ttcfile.h"
#include "zovalloc.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const char *kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
// The four letters as big-endian ASCII: 0x42 'B', 0x41 'A', 0x53 'S', 0x45 'E'.
const uint32_t tagBASE = 0x42415345;

// The result holds its own copy of the bytes, so a temporary vector may be passed in.
QByteArray qbytes(const Bytes &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
}

// One line per script of both axes as fontTools reads them: "axis script
// default: coordinates".
std::string fontToolsScripts(const QString &path, int index)
{
    // The script stands between double quotes for the shell and therefore uses only single quotes
    // itself; a dollar sign or backtick in it would be expanded. The path is wrapped in single
    // quotes, so it must not contain one. Standard error joins the output, which puts a Python
    // traceback into the string that the failing comparison prints.
    const std::string cmd =
        "/usr/bin/python3 -c \"import sys\nfrom fontTools.ttLib import TTFont\n"
        "t = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]), lazy=True)['BASE'].table\n"
        "for n, a in (('H', t.HorizAxis), ('V', t.VertAxis)):\n"
        "  tags = a.BaseTagList.BaselineTag\n"
        "  for r in a.BaseScriptList.BaseScriptRecord:\n"
        "    v = r.BaseScript.BaseValues\n"
        "    print(n, r.BaseScriptTag, tags[v.DefaultIndex], [(tags[i], c.Coordinate) for i, c in "
        "enumerate(v.BaseCoord)])\" '"
        + QFile::encodeName(path).toStdString() + "' " + std::to_string(index) + " 2>&1";
    std::string out;
    FILE *pipe = popen(cmd.c_str(), "r");
    // A pipe that cannot be opened gives an empty string, which matches none of the expected
    // texts.
    if (!pipe)
        return out;
    char buf[4096];
    // A line longer than the buffer arrives in several pieces; appending them joins it again.
    while (fgets(buf, sizeof buf, pipe))
        out += buf;
    pclose(pipe);
    return out;
}

// A tag value's text without its quotes.
std::string unquoted(const QString &text)
{
    // Six characters with a leading quote are a quoted tag: "'kana'" becomes "kana", and "'TRK '"
    // would keep its trailing blank. Other text passes through unchanged.
    return text.size() == 6 && text.startsWith(QLatin1Char('\'')) ? text.mid(1, 4).toStdString()
                                                                    : text.toStdString();
}

// The same lines from the node tree of font node `font`.
std::string nodeScripts(QZOVffNode *file, const QByteArray &font)
{
    std::string out;
    for (const char *axis : {"HorizAxis", "VertAxis"}) {
        // A missing axis gives a text that no fontTools line equals, so the caller's comparison
        // fails and names the axis.
        auto *list = qobject_cast<QZOVffBASEAxisList *>(file->findNode(font + "/BASE/" + axis));
        if (!list)
            return "no " + std::string(axis);
        for (uint32_t i = 0; i < list->count(); ++i) {
            out += axis[0];
            // selectListItem() makes item i the current one as well as returning its text; the
            // default tag and the "BaseValues" child read next belong to that script. With the
            // order changed they would describe the script chosen before.
            out += " " + unquoted(list->selectListItem(int(i), "BaseScriptTag"));
            out += " " + unquoted(list->valueText("DefaultBaselineTag")) + " [";
            auto *values = qobject_cast<QZOVffBASEValueList *>(list->child("BaseValues"));
            for (uint32_t k = 0; values && k < values->count(); ++k) {
                out += k ? ", (" : "(";
                // This tag keeps its quotes, unlike the two above, because Python prints the
                // strings inside its tuples quoted: ('ideo', -120).
                out += values->selectListItem(int(k), "BaselineTag").toStdString() + ", ";
                out += values->valueText("Coordinate").toStdString() + ")";
            }
            out += "]\n";
        }
    }
    return out;
}

// Two horizontal scripts: "kana" with an "ideo" value, "hani" with "ideo" and
// "romn"; an empty vertical axis.
Bytes twoScripts()
{
    Blob x;
    // The number after each line is the byte position where its block starts, and every offset
    // counts from the start of the block that holds it. The axis at 8 has its tag list at 8 + 4 =
    // 12 and its script list at 8 + 14 = 22; from there "kana" lies at 22 + 14 = 36 and "hani" at
    // 22 + 30 = 52. Adding a field means adjusting the offsets that reach over it, including the
    // 74 of the vertical axis.
    x.u32(0x00010000).u16(8).u16(74);
    x.u16(4).u16(14);                          // 8
    x.u16(2).t("ideo").t("romn");              // 12
    x.u16(2).t("kana").u16(14).t("hani").u16(30); // 22
    // Only one value although the tag list has two tags: "kana" has nothing for "romn". The tests
    // below rely on this gap to see it filled with 0.
    x.u16(6).u16(0).u16(0).u16(0).u16(1).u16(6).u16(1).u16(uint16_t(-120)); // 36: kana
    x.u16(6).u16(0).u16(0).u16(0).u16(2).u16(8).u16(12).u16(1).u16(uint16_t(-110)).u16(1).u16(0); // 52: hani
    emptyAxis(x);                              // 74
    return x.b;
}

} // namespace

TEST(BaseNodes, CollectionMembersAreShownEditedAndRewrittenAsFontToolsReadsThem)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kNotoCjk);
    const std::string before = fontToolsScripts(path, 0);
    // The result for the untouched copy is kept, so that acceptance is demanded after the save
    // only if the font was accepted before it.
    const bool otsBefore = otsAccepts(path);
    StdoutCapture out;
    {
        QZOVffOTF file(path);
        for (int index : {0, 5}) {
            SCOPED_TRACE(index);
            // Node names count from one and fontTools from zero: member 0 is OTF1 and member 5 is
            // OTF6.
            const QByteArray font = "/TTC/OTF" + QByteArray::number(index + 1);
            EXPECT_EQ(file.valueText(font + "/BASE/Header/Version"), QStringLiteral("1.000"));
            EXPECT_TRUE(file.findNode(font + "/BASE/Header/Version")->isReadOnly());
            const std::string read = fontToolsScripts(path, index);
            // Makes sure fontTools really listed the scripts; otherwise the comparison below could
            // be made against an error message.
            ASSERT_NE(read.find("H latn romn"), std::string::npos) << read;
            EXPECT_EQ(nodeScripts(&file, font), read);
        }
        // "latn" is the last horizontal script; its "ideo" value is the third.
        const QByteArray value = "/TTC/OTF1/BASE/HorizAxis#6/BaseValues#2/Coordinate";
        ASSERT_EQ(file.intValue("/TTC/OTF1/BASE/HorizAxis#6/BaseScriptTag"), int(tagOf("latn")));
        ASSERT_EQ(file.intValue(value), -120);
        file.setIntValue(value, -133, true);
        // Changed without an edit: the store writes the table anew.
        QZOVffNode *other = file.findNode("/TTC/OTF6/BASE");
        ASSERT_NE(file.findNode("/TTC/OTF6/BASE/Header"), nullptr);
        other->setChanged(other->nodePath());
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
        // The table node shows the table as written.
        EXPECT_EQ(file.intValue(value), -133);
        BaseTables *written = qobject_cast<QZOVffBASENode *>(file.findNode("/TTC/OTF1/BASE"))->internTable();
        ASSERT_NE(written, nullptr);
        EXPECT_EQ(written->horizAxis.scripts[6].coords[2].coordinate, -133);
    }
    std::string want = before;
    const std::string line = "H latn romn [('icfb', -74), ('icft', 834), ('ideo', -120)";
    const size_t at = want.find(line);
    ASSERT_NE(at, std::string::npos) << want;
    // Only the one number is replaced in the text read before the edit, so the comparison also
    // proves that the other scripts and values kept theirs.
    want.replace(at, line.size(), "H latn romn [('icfb', -74), ('icft', 834), ('ideo', -133)");
    EXPECT_EQ(fontToolsScripts(path, 0), want);
    // Member 1 read the same as member 0 before the edit and must still show -120: an edit in one
    // member does not reach another.
    EXPECT_EQ(fontToolsScripts(path, 1), before);
    // The unedited member reads the same, though written in the normalised
    // form, which shares no blocks; the members left alone keep theirs.
    EXPECT_EQ(fontToolsTableXml(QFile::encodeName(path).toStdString(), "BASE", 5),
              fontToolsTableXml(kNotoCjk, "BASE", 5));
    TTCFont *ttc = nullptr;
    ASSERT_EQ(TTCRead(&ttc, QFile::encodeName(path).constData()), 0);
    for (int index : {0, 1, 5}) {
        SfntTableEntry *entry = nullptr;
        ASSERT_TRUE(SfntFindTable(ttc->header->fonts[index], tagBASE, &entry));
        // Members 0 and 5 were written anew without shared blocks and take 616 bytes; member 1 was
        // left alone and stays at 240.
        EXPECT_EQ(entry->length, index == 1 ? 240u : 616u) << index;
    }
    TTCClose(&ttc);
    if (otsBefore)
        EXPECT_TRUE(otsAccepts(path));
}

TEST(BaseNodes, ListEdgeCases)
{
    QTemporaryDir dir;
    const QString path = fontWithTable(dir, kLiberationMono, "base.ttf", tagBASE, qbytes(twoScripts()));
    StdoutCapture quiet;

    // A new "hang" value in one script, fixup mode 2: every script
    // gets one value per tag, in tag order.
    {
        QZOVffOTF file(path);
        auto *axis = qobject_cast<QZOVffBASEAxisList *>(file.findNode("/OTF/BASE/HorizAxis"));
        ASSERT_NE(axis, nullptr);
        ASSERT_EQ(axis->selectListItem(0, "BaseScriptTag"), QStringLiteral("'kana'"));
        auto *values = qobject_cast<QZOVffBASEValueList *>(axis->child("BaseValues"));
        ASSERT_NE(values, nullptr);
        // Growing by the selection 0 to 0 adds a copy of that item behind it. The copy at index 1
        // is then turned into the "hang" value.
        ASSERT_TRUE(values->grow(QZOVffSelection(values->nodePath(), 0, 0)));
        ASSERT_EQ(values->count(), 2u);
        values->selectItem(1);
        values->setIntValue("BaselineTag", int(tagOf("hang")), true);
        values->setIntValue("Coordinate", 44, true);
        axis->storeChildren();
        axis->fixup(2);
        const char *tags[] = {"hang", "ideo", "romn"};
        // Rows are "kana" and "hani", columns the tags above. Values a script did not have come
        // out as 0: "hani" never had "hang", and "kana" had no "romn".
        const int coords[2][3] = {{44, -120, 0}, {0, -110, 0}};
        ASSERT_EQ(axis->count(), 2u);
        for (int i = 0; i < 2; ++i) {
            axis->selectItem(i);
            // Fetched again after each selection, since the nested list shows the script chosen in
            // the axis.
            values = qobject_cast<QZOVffBASEValueList *>(axis->child("BaseValues"));
            ASSERT_EQ(values->count(), 3u);
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(unquoted(values->selectListItem(k, "BaselineTag")), tags[k]);
                EXPECT_EQ(values->intValue("Coordinate"), coords[i][k]);
                EXPECT_EQ(values->intValue("BaseCoordFormat"), 1);
            }
        }
    }
    // Fixup mode 3 orders scripts by tag, then by default baseline.
    {
        QZOVffOTF file(path);
        auto *axis = qobject_cast<QZOVffBASEAxisList *>(file.findNode("/OTF/BASE/HorizAxis"));
        // Copies "hani" to index 2. With "romn" as its default, the two entries share a script tag
        // and only the second sort key can order them.
        ASSERT_TRUE(axis->grow(QZOVffSelection(axis->nodePath(), 1, 1)));
        axis->selectItem(2);
        axis->setIntValue("DefaultBaselineTag", int(tagOf("romn")), true);
        axis->storeChildren();
        axis->fixup(3);
        std::vector<std::string> order;
        for (uint32_t i = 0; i < axis->count(); ++i) {
            // Selecting the item comes first: the operands of + are evaluated
            // in no set order.
            const std::string script = unquoted(axis->selectListItem(int(i), "BaseScriptTag"));
            order.push_back(script + "/" + unquoted(axis->valueText("DefaultBaselineTag")));
        }
        EXPECT_EQ(order, (std::vector<std::string>{"hani/ideo", "hani/romn", "kana/ideo"}));
    }
    // The first item of an emptied axis is "latn" on "romn" without values or
    // extents.
    {
        QZOVffOTF file(path);
        auto *axis = qobject_cast<QZOVffBASEAxisList *>(file.findNode("/OTF/BASE/HorizAxis"));
        // Removes both scripts, items 0 to 1, so that the following grow has no item to copy and
        // must supply its own defaults.
        ASSERT_TRUE(axis->removeSelection(QZOVffSelection(axis->nodePath(), 0, 1), 1, true));
        ASSERT_EQ(axis->count(), 0u);
        ASSERT_TRUE(axis->grow(QZOVffSelection(axis->nodePath())));
        ASSERT_EQ(axis->count(), 1u);
        EXPECT_EQ(axis->selectListItem(0, "BaseScriptTag"), QStringLiteral("'latn'"));
        EXPECT_EQ(axis->valueText("DefaultBaselineTag"), QStringLiteral("'romn'"));
        EXPECT_EQ(qobject_cast<QZOVffList *>(axis->child("BaseValues"))->count(), 0u);
        EXPECT_EQ(qobject_cast<QZOVffList *>(axis->child("MinMax"))->count(), 0u);
    }
}

TEST(BaseNodes, EditAndStoreShowTheNormalisedTable)
{
    QTemporaryDir dir;
    const QString path = fontWithTable(dir, kLiberationMono, "base.ttf", tagBASE, qbytes(twoScripts()));
    StdoutCapture out;
    {
        QZOVffOTF file(path);
        file.setIntValue("/OTF/BASE/HorizAxis#0/DefaultBaselineTag", int(tagOf("romn")), true);
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
        // The nested list pointed into the record the store replaced; before
        // an item is chosen it shows nothing.
        auto *axis = qobject_cast<QZOVffBASEAxisList *>(file.findNode("/OTF/BASE/HorizAxis"));
        ASSERT_NE(axis, nullptr);
        auto *unchosen = qobject_cast<QZOVffBASEValueList *>(axis->child("BaseValues"));
        ASSERT_NE(unchosen, nullptr);
        EXPECT_EQ(unchosen->count(), 0u);
        EXPECT_FALSE(unchosen->selectItem(0));
        // "kana" had no "romn" value; after the store it shows one.
        axis->selectItem(0);
        auto *values = qobject_cast<QZOVffBASEValueList *>(axis->child("BaseValues"));
        ASSERT_EQ(values->count(), 2u);
        EXPECT_EQ(values->selectListItem(1, "BaselineTag"), QStringLiteral("'romn'"));
        EXPECT_EQ(values->intValue("Coordinate"), 0);
    }
    // The default moved from "ideo" to "romn" for "kana" alone. "kana" still stands before "hani":
    // storing fills in missing values but does not sort the scripts, as fixup mode 3 does. The
    // empty vertical axis adds no line.
    EXPECT_EQ(fontToolsScripts(path, 0),
              "H kana romn [('ideo', -120), ('romn', 0)]\nH hani ideo [('ideo', -110), ('romn', 0)]\n");
    EXPECT_TRUE(otsAccepts(path));
}

TEST(BaseNodes, LanguageSystemsAndDevicesSurviveAnEdit)
{
    QTemporaryDir dir;
    const Bytes fixture = fixtureLangSys();
    const QString path = fontWithTable(dir, kLiberationMono, "base.ttf", tagBASE, qbytes(fixture));
    StdoutCapture out;
    {
        QZOVffOTF file(path);
        // The extents form one flat list for the script: item 2 is the language system's own
        // record, the one a decoded table holds in langSys[0].minMax.
        EXPECT_EQ(file.intValue("/OTF/BASE/HorizAxis#0/MinMax#2/MinCoord"), -280);
        EXPECT_EQ(file.valueText("/OTF/BASE/HorizAxis#0/MinMax#2/BaseLangSysTag"), QStringLiteral("'TRK '"));
        file.setIntValue("/OTF/BASE/HorizAxis#0/BaseValues#0/Coordinate", -9, true);
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
    }
    Bytes want = fixture;
    // The edited coordinate is the two bytes at 46. Comparing all other bytes with the fixture
    // shows that language systems, extents and device tables were written back exactly as they
    // were.
    put16(want, 46, uint16_t(-9));
    EXPECT_EQ(tableOf(path, tagBASE), qbytes(want));
}

TEST(BaseNodes, DamagedTablesShowNothingAndAreSavedAsRead)
{
    const Bytes good = fixtureLangSys();
    struct Case {
        const char *what;
        size_t at;
        uint16_t value;
        size_t keep;
    };
    // A case with keep set cuts the table to that many bytes and ignores the position and value;
    // the others overwrite one 16-bit field at the given position and keep the full length.
    const Case cases[] = {
        {"axis offset past the end", 4, 0x4000, 0},
        {"huge script count", 18, 0xFFFF, 0},
        {"huge language system count", 30, 0xFFFF, 0},
        {"coordinate past the end", 42, 0xFFF0, 0},
        {"truncated", 0, 0, 90},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = c.keep ? Bytes(good.begin(), good.begin() + c.keep) : good;
        if (!c.keep)
            put16(bad, c.at, c.value);
        const QString path = fontWithTable(dir, kLiberationMono, "bad.ttf", tagBASE, qbytes(bad));
        StdoutCapture out;
        {
            QZOVffOTF file(path);
            QZOVffNode *base = file.findNode("/OTF/BASE");
            ASSERT_NE(base, nullptr);
            // The table node itself exists, but it has no children and no decoded table, so
            // callers of internTable() must expect null.
            EXPECT_EQ(base->childCount(), 0);
            EXPECT_EQ(qobject_cast<QZOVffBASENode *>(base)->internTable(), nullptr);
            const std::string text = out.take();
            EXPECT_NE(text.find("[ERROR] Extern to intern conversion of 'BASE' table failed with error code 7006"),
                      std::string::npos)
                << text;
            // The edit is in 'head', so the font is really saved while 'BASE' remains undecoded;
            // its bytes must then be carried over as they were read.
            file.setIntValue("/OTF/head/Struct/fontRevision", 0x00020000, true);
            file.storeChildren();
            EXPECT_EQ(file.lastSaveStatus(), 0) << out.take();
        }
        EXPECT_EQ(tableOf(path, tagBASE), qbytes(bad));
    }
}

TEST(BaseNodes, DuplicatedScriptOwnsItsValuesExtentsAndDevices)
{
    QTemporaryDir dir;
    const QString path = fontWithTable(dir, kLiberationMono, "base.ttf", tagBASE, qbytes(fixtureLangSys()));
    StdoutCapture out;
    {
        QZOVffOTF file(path);
        auto *axis = qobject_cast<QZOVffBASEAxisList *>(file.findNode("/OTF/BASE/HorizAxis"));
        ASSERT_NE(axis, nullptr);
        ASSERT_TRUE(axis->grow(QZOVffSelection(axis->nodePath(), 0, 0)));
        ASSERT_EQ(axis->count(), 2u);
        axis->selectItem(1);
        axis->setIntValue("BaseScriptTag", int(tagOf("cyrl")), true);
        // The change is made in the copy alone. If both scripts used the same extent records, the
        // original would read -290 too.
        axis->setIntValue("MinMax#2/MinCoord", -290, true);
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
    }
    BaseTables *parts = nullptr;
    const QByteArray saved = tableOf(path, tagBASE);
    // The saved bytes are decoded by the C library directly, without the nodes, and the record it
    // allocates is released at the end with SfntFreeBaseRecord().
    ASSERT_EQ(SfntExtIntBaseHeader(reinterpret_cast<const uint8_t *>(saved.constData()), uint32_t(saved.size()),
                                   &parts),
              0);
    ASSERT_EQ(parts->horizAxis.baseScriptCount, 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const BaseScriptPart &s = parts->horizAxis.scripts[i];
        // The copy stays behind its original, "latn" then "cyrl", although the tags would sort the
        // other way round.
        EXPECT_EQ(s.tag, tagOf(i ? "cyrl" : "latn"));
        ASSERT_EQ(s.baseCoordCount, 1);
        EXPECT_EQ(s.coords[0].deviceLength, 8);
        ASSERT_EQ(s.baseLangSysCount, 1);
        EXPECT_EQ(s.langSys[0].minMax.min.coordinate, i ? -290 : -280);
        EXPECT_EQ(s.defaultMinMax.featMinMaxCount, 1);
    }
    SfntFreeBaseRecord(&parts);
}

TEST(BaseNodes, FailedEncodeOrNormalisationIsReported)
{
    QTemporaryDir dir;
    const QByteArray table = qbytes(twoScripts());
    const QString path = fontWithTable(dir, kLiberationMono, "base.ttf", tagBASE, table);
    StdoutCapture out;
    {
        QZOVffOTF file(path);
        // 7 is a coordinate format the encoder refuses, which makes the save fail; the last check
        // of the test shows that the file then still holds its old table.
        file.setIntValue("/OTF/BASE/HorizAxis#1/BaseValues#0/BaseCoordFormat", 7, true);
        file.storeChildren();
        EXPECT_NE(file.lastSaveStatus(), 0);
        const std::string text = out.take();
        EXPECT_NE(text.find("[ERROR] Intern to extern conversion of 'BASE' table failed with error code 7006"),
                  std::string::npos)
            << text;

        auto *axis = qobject_cast<QZOVffBASEAxisList *>(file.findNode("/OTF/BASE/HorizAxis"));
        ASSERT_NE(axis, nullptr);
        StdoutCapture failing;
        // The forced allocation failure surrounds fixup() alone. It is switched back before the
        // captured text is taken, because the strings and checks that follow should run under
        // normal conditions.
        zovSetAllocFailAfter(0);
        axis->fixup(2);
        zovSetAllocFailAfter(-1);
        const std::string fixup = failing.take();
        EXPECT_NE(fixup.find("[ERROR] Fixup list node \"/OTF/BASE/HorizAxis\" to format level failed with error "
                             "code 7002."),
                  std::string::npos)
            << fixup;
    }
    EXPECT_EQ(tableOf(path, tagBASE), table);
}
