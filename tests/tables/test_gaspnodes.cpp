/*
 * Checks what the gasp, cvt, fpgm and prep nodes of a font show and what they write back. Most
 * tests copy an installed font into a temporary directory, sometimes with one table swapped for
 * hand-made bytes, find nodes by path, edit them or mark them changed, and save with
 * storeChildren. Where a test saves, the font object lives in an inner block, so it is gone before
 * tableOf reads the file again. The builders that make gasp input also make the expected gasp
 * output. A StdoutCapture has to exist before the step whose message it is to catch.
 */
#include "fontcopies.h"
#include "fonttoolsxml.h"
#include "nodefixtures.h"
#include "qzovclipboard.h"
#include "qzovffgaspnodes.h"
#include "qzovffotf.h"
#include "qzovffselection.h"
#include "qzovffuglnode.h"
#include "sfntnum.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <string>
#include <utility>
#include <vector>

namespace {

const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const uint32_t tagGasp = 0x67617370;
// The tag's last byte is the space that pads it to four characters, which is why node paths below
// say "/OTF/cvt " with a space at the end.
const uint32_t tagCvt = 0x63767420;
const uint32_t tagFpgm = 0x6670676D;
const uint32_t tagPrep = 0x70726570;

using Ranges = std::vector<std::pair<int, int>>;

// Packs each value as two bytes, high byte first, as font tables store them. 300 becomes 01 2C,
// and 0xFFFF becomes FF FF. Bits above the low sixteen are dropped.
QByteArray words(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(uint16_t(v) >> 8)).append(char(v & 0xFF));
    return b;
}

// Derives the range count from the list, so a table built here has a header that agrees with its
// ranges. A test that needs a wrong count has to call words directly.
QByteArray gasp(int version, const Ranges &ranges)
{
    QByteArray b = words({version, int(ranges.size())});
    for (const auto &[ppem, behaviour] : ranges)
        b += words({ppem, behaviour});
    return b;
}

// Reads through the value nodes and not the raw record, in list order, so callers compare what a
// user of the tree would see, including any wrong order or repeats.
Ranges rangesOf(QZOVffGaspRangeList *list)
{
    Ranges out;
    for (uint32_t i = 0; i < list->count(); ++i)
        out.emplace_back(list->selectListItem(int(i), "rangeMaxPPEM").toInt(),
                         list->selectListItem(int(i), "rangeGaspBehaviour").toInt());
    return out;
}

// The result is null both when the path finds nothing and when the node is of another type, so the
// tests assert on it before use.
QZOVffGaspRangeList *gaspList(QZOVffOTF &file)
{
    return qobject_cast<QZOVffGaspRangeList *>(file.findNode("/OTF/gasp/List"));
}

} // namespace

// Runs one fixup mode per case on a freshly opened font. The cases pin down that mode 1 leaves the
// list alone, mode 3 sorts by size but keeps repeats, and mode 4 sorts, stretches the last range
// to 0xFFFF and drops repeated sizes.
TEST(GaspNodes, FixupSortsAndNormalisesTheRanges)
{
    const struct {
        Ranges before;
        int mode;
        std::vector<int> ppems; // behaviours follow where they are determined
        // Left empty where two ranges share a size, because the order of equal sizes, or which of
        // them survives, is not fixed. In the case with 20, 9, 20, sorting gives 9, 20, 20 and
        // stretching gives 9, 20, 0xFFFF, so nothing is left to drop. Dropping first would have
        // left just two ranges.
        Ranges after;
    } cases[] = {
        {{{8, 2}, {0xFFFF, 3}, {8, 1}}, 1, {8, 0xFFFF, 8}, {{8, 2}, {0xFFFF, 3}, {8, 1}}},
        {{{8, 2}, {0xFFFF, 3}, {8, 1}}, 3, {8, 8, 0xFFFF}, {}},
        {{{8, 2}, {0xFFFF, 3}, {8, 1}}, 4, {8, 0xFFFF}, {}},
        {{{8, 2}, {16, 3}}, 4, {8, 0xFFFF}, {{8, 2}, {0xFFFF, 3}}},
        // The last range takes the top size before repeats are dropped.
        {{{20, 1}, {9, 3}, {20, 2}}, 4, {9, 20, 0xFFFF}, {}},
        {{{100, 1}}, 4, {100}, {{100, 1}}},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        const QString path = fontWithTable(dir, kDejaVuSans, "gasp.ttf", tagGasp, gasp(1, c.before));
        // Declared before the font object and so destroyed after it, which keeps messages printed
        // while the font closes out of the test output too.
        StdoutCapture quiet;
        QZOVffOTF file(path);
        QZOVffGaspRangeList *list = gaspList(file);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), c.before.size());
        list->fixup(c.mode);
        const Ranges got = rangesOf(list);
        std::vector<int> ppems;
        for (const auto &r : got)
            ppems.push_back(r.first);
        EXPECT_EQ(ppems, c.ppems);
        if (!c.after.empty())
            EXPECT_EQ(got, c.after);
        // Selects the one mode 4 case that starts with 8, 0xFFFF, 8. Either behaviour may survive
        // for size 8, but 0xFFFF occurs once, so its behaviour 3 must still be on the last range.
        if (c.mode == 4 && c.before.size() == 3 && c.before[1].first == 0xFFFF)
            EXPECT_EQ(got.back().second, 3);
        // The header shows the count the list has now.
        EXPECT_EQ(file.intValue("/OTF/gasp/Header/numRanges"), int(c.ppems.size()));
        // The record behind the list keeps its own count, apart from the header value node, and
        // both must follow the fixup.
        ASSERT_NE(list->record(), nullptr);
        EXPECT_EQ(list->record()->numRanges, c.ppems.size());
    }
}

// Grows a list that has no range to copy from. The new range must get the top size and behaviour
// 0, and the header count must go from 0 to 1 without being set by the test.
TEST(GaspNodes, FirstRangeOfAnEmptyTableCoversEverySize)
{
    QTemporaryDir dir;
    const QString path = fontWithTable(dir, kDejaVuSans, "gasp.ttf", tagGasp, gasp(1, {}));
    StdoutCapture out;
    {
        QZOVffOTF file(path);
        QZOVffGaspRangeList *list = gaspList(file);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count(), 0u);
        EXPECT_EQ(list->editFlags(), QZOVffNode::EditRemove | QZOVffNode::EditCopy | QZOVffNode::EditGrow);
        ASSERT_TRUE(list->growSelection(QZOVffSelection("/OTF/gasp/List"), 1, true));
        EXPECT_EQ(rangesOf(list), (Ranges{{0xFFFF, 0}}));
        EXPECT_EQ(file.intValue("/OTF/gasp/Header/numRanges"), 1);
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
    }
    EXPECT_EQ(tableOf(path, tagGasp), gasp(1, {{0xFFFF, 0}}));
}

TEST(GaspNodes, EditedRangesAreSavedAndReadBackByOutsideReaders)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kDejaVuSans);
    // Everything below builds on these two ranges of the installed font, so a font with other
    // contents stops the test here and not at a confusing later check.
    ASSERT_EQ(tableOf(path, tagGasp), gasp(0, {{8, 2}, {0xFFFF, 3}}));
    StdoutCapture out;
    {
        QZOVffOTF file(path);
        QZOVffGaspRangeList *list = gaspList(file);
        ASSERT_NE(list, nullptr);
        file.setIntValue("/OTF/gasp/List#0/rangeMaxPPEM", 12, true);
        // Behaviour 15 includes the two bits that gasp version 1 added, hence the version change
        // from 0 to 1 below.
        file.setIntValue("/OTF/gasp/List#0/rangeGaspBehaviour", 15, true);
        file.setIntValue("/OTF/gasp/Header/version", 1, true);
        // A range copied and pasted in front of the last one.
        QZOVClipboard clip;
        ASSERT_TRUE(list->copySelection(&clip, QZOVffSelection("/OTF/gasp/List", 0, 0)));
        ASSERT_TRUE(list->pasteClipboard(&clip, QZOVffSelection("/OTF/gasp/List", 1, 1), 0, true));
        // Pasting replaced the selected range.
        EXPECT_EQ(rangesOf(list), (Ranges{{12, 15}, {12, 15}}));
        // Fixup 4 stretches the last range over every size.
        list->touchSelection(QZOVffSelection("/OTF/gasp/List"), 4, true);
        // Both ranges had size 12 before the fixup. They stay two because the last is stretched
        // before repeats are dropped, and the next line relies on that when it addresses List#1.
        EXPECT_EQ(rangesOf(list), (Ranges{{12, 15}, {0xFFFF, 15}}));
        file.setIntValue("/OTF/gasp/List#1/rangeGaspBehaviour", 10, true);
        EXPECT_EQ(file.intValue("/OTF/gasp/Header/numRanges"), 2);
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
    }
    EXPECT_EQ(tableOf(path, tagGasp), gasp(1, {{12, 15}, {0xFFFF, 10}}));
    const std::string xml = fontToolsTableXml(QFile::encodeName(path).toStdString(), "gasp");
    // fontTools spells the attribute "Behavior", while the node value is called
    // "rangeGaspBehaviour".
    EXPECT_NE(xml.find("<gaspRange rangeMaxPPEM=\"12\" rangeGaspBehavior=\"15\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<gaspRange rangeMaxPPEM=\"65535\" rangeGaspBehavior=\"10\"/>"), std::string::npos) << xml;
    EXPECT_TRUE(otsAccepts(path));
}

TEST(GaspNodes, HeaderCountFollowsTheListOnly)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kDejaVuSans);
    StdoutCapture out;
    {
        QZOVffOTF file(path);
        QZOVffGaspRangeList *list = gaspList(file);
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(file.findNode("/OTF/gasp/Header/numRanges")->isReadOnly());
        EXPECT_FALSE(file.findNode("/OTF/gasp/Header/version")->isReadOnly());
        // A count forced into the read-only value never outgrows the ranges.
        file.setIntValue("/OTF/gasp/Header/numRanges", 100, true);
        ASSERT_TRUE(list->removeSelection(QZOVffSelection("/OTF/gasp/List", 0, 0), 1, true));
        EXPECT_EQ(file.intValue("/OTF/gasp/Header/numRanges"), 1);
        // Nothing between this attempt and the save changes the list again, so the saved bytes
        // compared below show that the count is taken from the ranges even then.
        file.setIntValue("/OTF/gasp/Header/numRanges", 100, false);
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
    }
    EXPECT_EQ(tableOf(path, tagGasp), gasp(0, {{0xFFFF, 3}}));
}

TEST(GaspNodes, DamagedGaspIsReportedAndSavedAsRead)
{
    QTemporaryDir dir;
    // Three ranges claimed, one and a half present.
    const QByteArray damaged = words({1, 3, 8, 2, 16});
    // A header of 4 bytes and three ranges of 4 bytes need 16 bytes, and this table has 10.
    const QString path = fontWithTable(dir, kDejaVuSans, "damaged.ttf", tagGasp, damaged);
    StdoutCapture out;
    {
        QZOVffOTF file(path);
        QZOVffNode *node = file.findNode("/OTF/gasp");
        ASSERT_NE(node, nullptr);
        // Conversion has to be attempted before the captured text is taken, since the error
        // message is printed by that attempt.
        node->ensureLoaded();
        EXPECT_NE(out.take().find("[ERROR] Extern to intern conversion of 'gasp' table failed with error code 7006."),
                  std::string::npos);
        EXPECT_EQ(node->childCount(), 0);
        EXPECT_EQ(node->status(), 2);
        EXPECT_EQ(file.findNode("/OTF/gasp/List"), nullptr);
        StdoutCapture save;
        // Changes a different table, so the font has something to save while the unreadable gasp
        // must pass through with its original bytes.
        file.setIntValue("/OTF/hhea/Struct/ascender", 1234, true);
        file.storeChildren();
        EXPECT_EQ(file.lastSaveStatus(), 0) << save.take();
    }
    EXPECT_EQ(tableOf(path, tagGasp), damaged);
}

TEST(GaspNodes, CvtValuesAreShownReadOnly)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kDejaVuSans);
    const QByteArray cvt = tableOf(path, tagCvt);
    // Guards the checks that follow: List#3 has to exist, and the sampling loop needs more than
    // one value to look at.
    ASSERT_GT(cvt.size(), 100);
    StdoutCapture out;
    {
        QZOVffOTF file(path);
        QZOVffNode *node = file.findNode("/OTF/cvt ");
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->editFlags(), QZOVffNode::EditCopy);
        auto *list = qobject_cast<QZOVffCvtList *>(file.findNode("/OTF/cvt /List"));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), uint32_t(cvt.size() / 2));
        EXPECT_EQ(list->editFlags(), 0);
        // Samples every 17th value. The two bytes are joined unsigned and then read as signed 16
        // bits, so FF F6 gives 65526 and then -10. Without the uint8_t casts a low byte above 7F
        // would spoil the high one.
        for (uint32_t i = 0; i < list->count(); i += 17)
            EXPECT_EQ(list->selectListItem(int(i), "Value").toInt(),
                      int16_t((uint8_t(cvt[2 * i]) << 8) | uint8_t(cvt[2 * i + 1])));
        EXPECT_TRUE(file.findNode("/OTF/cvt /List#3/Value")->isReadOnly());
        EXPECT_FALSE(list->canRemoveSelection(nullptr, QZOVffSelection("/OTF/cvt /List", 0, 0)));
        EXPECT_FALSE(list->canGrowSelection(QZOVffSelection("/OTF/cvt /List")));
        // Re-encoded, the values come out as read.
        node->setChanged(node->nodePath());
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
    }
    EXPECT_EQ(tableOf(path, tagCvt), cvt);
}

// The list has one item for each byte, push data included, up to 65535 items. Longer programs give
// a warning and a shortened list, yet must be saved in full.
TEST(GaspNodes, ProgramsShowTheirInstructionsAndSaveByteForByte)
{
    QByteArray ten;
    for (int i = 0; i < 10; ++i)
        ten.append(char(0xB0 + i % 3)); // PUSHB[0..2] with their data bytes
    // The pattern repeats after 251 bytes, which does not divide 256 or 65536, so a copy that is
    // cut or shifted at such a boundary would not match.
    QByteArray big(70000, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i % 251);
    // One byte over the limit, the smallest program that must give the warning. Its last shown
    // item is index 65534.
    QByteArray exact(65536, '\x2B'); // CALL
    QTemporaryDir dir;
    const QByteArray prep = tableOf(QString::fromLatin1(kDejaVuSans), tagPrep);
    const struct {
        const char *what;
        const QByteArray *fpgm; // null: the font's own
        uint32_t shown;
        bool warned;
    } cases[] = {
        {"10 bytes", &ten, 10, false},
        {"the font's own", nullptr, 171, false},
        {"65536 bytes", &exact, 65535, true},
        {"70000 bytes", &big, 65535, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = c.fpgm ? fontWithTable(dir, kDejaVuSans, "fpgm.ttf", tagFpgm, *c.fpgm)
                                    : copyInto(dir, kDejaVuSans);
        const QByteArray fpgm = tableOf(path, tagFpgm);
        StdoutCapture out;
        {
            QZOVffOTF file(path);
            auto *code = qobject_cast<QZOVffInstructionList *>(file.findNode("/OTF/fpgm/Instructions"));
            ASSERT_NE(code, nullptr);
            // Taken right after the node is found, so it holds the messages from opening the font
            // and loading fpgm. Later output goes to the second capture.
            const std::string text = out.take();
            EXPECT_EQ(text.find("[WARNING] Table 'fpgm' has ") != std::string::npos, c.warned) << text;
            StdoutCapture rest;
            EXPECT_EQ(code->count(), c.shown);
            // Mnemonic lines are made for the stream as shown.
            ASSERT_TRUE(code->selectItem(0));
            EXPECT_FALSE(code->mnemonicText().isEmpty());
            ASSERT_TRUE(code->selectItem(int(c.shown) - 1));
            EXPECT_FALSE(code->mnemonicText().isEmpty());
            EXPECT_EQ(code->intValue("opcode"), uint8_t(fpgm[int(c.shown) - 1]));
            ASSERT_NE(file.findNode("/OTF/prep/Instructions"), nullptr);
            EXPECT_EQ(qobject_cast<QZOVffInstructionList *>(file.findNode("/OTF/prep/Instructions"))->count(),
                      uint32_t(prep.size()));
            // Both programs re-encoded from what the nodes hold.
            for (const char *table : {"/OTF/fpgm", "/OTF/prep"}) {
                QZOVffNode *node = file.findNode(table);
                node->setChanged(node->nodePath());
            }
            file.storeChildren();
            ASSERT_EQ(file.lastSaveStatus(), 0) << rest.take();
        }
        // For the two long programs this proves that the bytes beyond the shown 65535 are kept,
        // although the table was marked changed.
        EXPECT_EQ(tableOf(path, tagFpgm), c.fpgm ? *c.fpgm : fpgm);
        EXPECT_EQ(tableOf(path, tagPrep), prep);
    }
}

TEST(GaspNodes, PastedProgramReplacesTheShownInstructions)
{
    QTemporaryDir dir;
    // B0 pushes one data byte, 01, and B1 pushes two, 02 and 03. The list must still show all ten
    // bytes as items.
    const QByteArray ten("\xB0\x01\x2B\xB1\x02\x03\x2B\x4B\x1C\x2B", 10);
    const QString a = fontWithTable(dir, kDejaVuSans, "a.ttf", tagFpgm, ten);
    const QString b = copyInto(dir, kDejaVuSans);
    StdoutCapture out;
    {
        QZOVffOTF from(a), to(b);
        auto *code = qobject_cast<QZOVffInstructionList *>(to.findNode("/OTF/fpgm/Instructions"));
        ASSERT_NE(code, nullptr);
        ASSERT_EQ(code->count(), 171u);
        // Lines made for the old program go with it.
        ASSERT_TRUE(code->selectItem(170));
        // Item 170 is the last of the old program and lies far beyond the ten items of the new
        // one, so a leftover selection or line would show up after the paste.
        EXPECT_FALSE(code->mnemonicText().isEmpty());
        QZOVClipboard clip;
        ASSERT_TRUE(from.copySelection(&clip, QZOVffSelection("/OTF/fpgm")));
        ASSERT_TRUE(to.pasteClipboard(&clip, QZOVffSelection("/OTF"), 1, true));
        // Looked up again because the paste may have replaced the node that the old pointer refers
        // to.
        code = qobject_cast<QZOVffInstructionList *>(to.findNode("/OTF/fpgm/Instructions"));
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->count(), 10u);
        ASSERT_TRUE(code->selectItem(9));
        EXPECT_EQ(code->intValue("opcode"), 0x2B);
        EXPECT_FALSE(code->mnemonicText().isEmpty());
        to.storeChildren();
        ASSERT_EQ(to.lastSaveStatus(), 0) << out.take();
    }
    EXPECT_EQ(tableOf(b, tagFpgm), ten);
}
