/*
 * Checks the nodes for horizontal and vertical metrics and vertical origins against FreeType,
 * fontTools and the raw table bytes. The reading tests compare lists and header fields of
 * installed fonts, sampling the glyphs at a fixed step. The editing tests change a copied or
 * specially built font through node paths or list calls, watch the dependent count in 'hhea',
 * 'vhea' or the VORG header follow, then save and examine the result. The count matters because it
 * tells a reader where the advance and bearing pairs of 'hmtx' or 'vmtx' end and the bare bearings
 * begin.
 */
#include "sharedfontfiles.h"
#include "fontcopies.h"
#include "nodefixtures.h"
#include "qzovffmetricsnodes.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffselection.h"
#include "realfonts.h"
#include "sfntfile.h"
#include "sfntnum.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char *kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const uint32_t tagHmtx = 0x686D7478;
const uint32_t tagVORG = 0x564F5247;

// One line of python printed by fontTools for the font.
std::string fontTools(const char *path, int index, const char *expression)
{
    // The expression lands inside a double-quoted shell word, so it must not contain double
    // quotes; callers quote Python strings with single ones. The path stands in single quotes and
    // must not contain any. Values separated by commas are printed with spaces between them.
    const std::string cmd = std::string("/usr/bin/python3 -c \"import sys\nfrom fontTools.ttLib import TTFont\n"
                                        "f = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]), lazy=True)\nprint(")
                            + expression + ")\" '" + path + "' " + std::to_string(index);
    std::string out;
    // A pipe that cannot be opened gives an empty string. So does a Python error, since its
    // message goes to stderr, which is not read; the caller's comparison then fails.
    FILE *pipe = popen(cmd.c_str(), "r");
    if (!pipe)
        return out;
    char buf[4096];
    while (fgets(buf, sizeof buf, pipe))
        out += buf;
    pclose(pipe);
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// Owns one FreeType library for the length of a test. Faces are opened and closed by the tests
// themselves, and must be closed while this object is alive.
struct FreeType {
    FT_Library lib = nullptr;
    FreeType() { EXPECT_EQ(FT_Init_FreeType(&lib), 0); }
    ~FreeType() { FT_Done_FreeType(lib); }
    long advance(FT_Face face, int glyph, bool vertical) const
    {
        // With FT_LOAD_NO_SCALE the advance is returned in font units, which is what the tables
        // store, and no size has to be set on the face. The vertical flag selects the advance
        // height instead of the width.
        FT_Fixed a = 0;
        EXPECT_EQ(FT_Get_Advance(face, FT_UInt(glyph),
                                 FT_LOAD_NO_SCALE | (vertical ? FT_LOAD_VERTICAL_LAYOUT : 0), &a),
                  0);
        return long(a);
    }
};

} // namespace

TEST(MetricsNodes, HmtxListShowsFreeTypesAdvancesInRealFonts)
{
    FreeType ft;
    for (const std::string &path : realFonts()) {
        SCOPED_TRACE(path);
        StdoutCapture quiet;
        // The file object comes by reference from a shared helper, so this test just reads from
        // it; an edit here could be seen by another user of the same object.
        QZOVffOTF &file = sharedFontFile(path);
        auto *list = qobject_cast<QZOVffHmtxEntryList *>(file.findNode("/OTF/hmtx/List"));
        ASSERT_NE(list, nullptr);
        FT_Face face;
        ASSERT_EQ(FT_New_Face(ft.lib, path.c_str(), 0, &face), 0);
        ASSERT_EQ(long(list->count()), face->num_glyphs);
        EXPECT_EQ(list->editFlags(), 0);
        // Every eleventh glyph is compared, which keeps the run over all real fonts short. A
        // mismatch ends the test at once instead of reporting thousands of glyphs.
        for (long g = 0; g < face->num_glyphs; g += 11)
            ASSERT_EQ(list->selectListItem(int(g), "advanceWidth").toLong(), ft.advance(face, int(g), false))
                << "glyph " << g;
        // The header returned by FreeType belongs to the face, so it has to be read before
        // FT_Done_Face().
        const auto *hhea = static_cast<const TT_HoriHeader *>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
        EXPECT_EQ(file.intValue("/OTF/hhea/Struct/numberLongMetrics"), hhea->number_Of_HMetrics);
        FT_Done_Face(face);
        quiet.take();
    }
}

TEST(MetricsNodes, HmtxListsOfTrueTypeCollectionMembersShowFreeTypesAdvances)
{
    const char *uming = "/usr/share/fonts/truetype/arphic/uming.ttc";
    FreeType ft;
    StdoutCapture quiet;
    QZOVffOTF file(QString::fromLatin1(uming), 1);
    quiet.take();
    // The indices are FreeType's, counted from 0; the node paths count from 1, so 0 and 2 become
    // "OTF1" and "OTF3".
    for (int index : {0, 2}) {
        SCOPED_TRACE(index);
        const QByteArray font = "/TTC/OTF" + QByteArray::number(index + 1);
        auto *list = qobject_cast<QZOVffHmtxEntryList *>(file.findNode(font + "/hmtx/List"));
        ASSERT_NE(list, nullptr);
        FT_Face face;
        ASSERT_EQ(FT_New_Face(ft.lib, uming, index, &face), 0);
        ASSERT_EQ(long(list->count()), face->num_glyphs);
        for (long g = 0; g < face->num_glyphs; g += 97)
            ASSERT_EQ(list->selectListItem(int(g), "advanceWidth").toLong(), ft.advance(face, int(g), false))
                << "glyph " << g;
        FT_Done_Face(face);
    }
}

TEST(MetricsNodes, CollectionMemberShowsVheaVmtxAndVorgAsOutsideReadersDo)
{
    FreeType ft;
    QZOVffOTF file(QString::fromLatin1(kNotoCjk), 1);
    const int index = 1;
    const QByteArray font = "/TTC/OTF" + QByteArray::number(index + 1);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(ft.lib, kNotoCjk, index, &face), 0);
    const auto *vhea = static_cast<const TT_VertHeader *>(FT_Get_Sfnt_Table(face, FT_SFNT_VHEA));
    ASSERT_NE(vhea, nullptr);
    const struct {
        // Most values come straight from FreeType's struct. FreeType declares the maximum advance
        // height as unsigned, so it is cast to int16_t to match the signed reading of the node.
        const char *field;
        long expected;
    } fields[] = {
        {"version", long(uint32_t(vhea->Version))},
        {"ascender", vhea->Ascender},
        {"descender", vhea->Descender},
        {"lineGap", vhea->Line_Gap},
        {"advanceHeightMax", long(int16_t(vhea->advance_Height_Max))},
        {"minTopSideBearing", vhea->min_Top_Side_Bearing},
        {"minBottomSideBearing", vhea->min_Bottom_Side_Bearing},
        {"yMaxExtent", vhea->yMax_Extent},
        {"caretSlopeRise", vhea->caret_Slope_Rise},
        {"caretSlopeRun", vhea->caret_Slope_Run},
        {"caretOffset", vhea->caret_Offset},
        {"reserved0", vhea->Reserved[0]},
        {"reserved1", vhea->Reserved[1]},
        {"reserved2", vhea->Reserved[2]},
        {"reserved3", vhea->Reserved[3]},
        {"metricDataFormat", vhea->metric_Data_Format},
        {"numberOfLongVerMetrics", vhea->number_Of_VMetrics},
    };
    // Both sides are reduced to their low 32 bits, so signed and unsigned readings of the same
    // value agree. A descender of -120 becomes 4294967176 on either side.
    for (const auto &f : fields)
        EXPECT_EQ(long(uint32_t(file.intValue(font + "/vhea/Struct/" + f.field))) & 0xFFFFFFFF,
                  f.expected & 0xFFFFFFFF)
            << f.field;

    auto *list = qobject_cast<QZOVffVmtxEntryList *>(file.findNode(font + "/vmtx/List"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(long(list->count()), face->num_glyphs);
    for (long g = 0; g < face->num_glyphs; g += 499)
        ASSERT_EQ(list->selectListItem(int(g), "advanceHeight").toLong(), ft.advance(face, int(g), true))
            << "glyph " << g;
    FT_Done_Face(face);

    auto *origins = qobject_cast<QZOVffVORGList *>(file.findNode(font + "/VORG/vertOriginYMetrics"));
    ASSERT_NE(origins, nullptr);
    ASSERT_GT(origins->count(), 0u);
    // The glyph of the first origin record is taken from the node, and fontTools is then asked for
    // that glyph's origin, so the test needs no fixed glyph number.
    const int gid = origins->selectListItem(0, "GID").toInt();
    // One fontTools run: a top side bearing, the VORG header, one origin.
    const std::string expression = "f['vmtx'][f.getGlyphName(1000)][1], f['VORG'].defaultVertOriginY, "
                                   "len(f['VORG'].VOriginRecords), f['VORG'][f.getGlyphName("
                                   + std::to_string(gid) + ")]";
    // The four numbers are joined with single spaces in the order of the Python expression, which
    // is how print() writes its arguments. fontTools keeps an advance and bearing pair per glyph,
    // so its [1] corresponds to topSideBearing here.
    const std::string shown = list->selectListItem(1000, "topSideBearing").toStdString() + " "
                              + std::to_string(file.intValue(font + "/VORG/Header/defaultVerticalOrigin")) + " "
                              + std::to_string(file.intValue(font + "/VORG/Header/numVertOriginYMetrics")) + " "
                              + origins->selectListItem(0, "Y").toStdString();
    EXPECT_EQ(shown, fontTools(kNotoCjk, index, expression.c_str()));
}

TEST(MetricsNodes, LongMetricsCountCoversTrailingEqualAdvancesWithOne)
{
    const struct {
        std::vector<uint16_t> advances;
        uint16_t expected;
    } cases[] = {
        {{500, 500, 500, 500}, 1}, {{500, 600, 600, 600}, 2}, {{500, 600, 700}, 3},
        {{600, 500, 500, 600}, 4}, {{700}, 1},                 {{}, 0},
    };
    // Glyphs beyond the last long metric take over its advance, so a run of equal advances at the
    // end needs one entry. In 500, 600, 600, 600 the first 600 also serves the last two glyphs,
    // giving 2. In 600, 500, 500, 600 the equal pair is not at the end, so all 4 remain. An empty
    // array gives 0.
    for (const auto &c : cases) {
        std::vector<HmtxEntry> entries;
        for (uint16_t a : c.advances)
            entries.push_back({a, -3});
        EXPECT_EQ(QZOVffMetricsEntryList::longMetricsCount(entries.data(), uint32_t(entries.size())), c.expected)
            << c.advances.size();
    }
}

// Editing advances rewrites "hhea/Struct/numberLongMetrics"; the saved font
// shows the edit to FreeType and still passes ots-sanitize.
TEST(MetricsNodes, EditedAdvancesKeepTheLongMetricsCountAndSaveAValidFont)
{
    FreeType ft;
    for (const char *source : {kLiberationMono, kFreeSerif}) {
        SCOPED_TRACE(source);
        QTemporaryDir dir;
        const QString path = copyInto(dir, source);
        ASSERT_TRUE(otsAccepts(path));
        StdoutCapture out;
        int glyphs = 0;
        std::vector<int> advances;
        {
            QZOVffOTF file(path);
            glyphs = file.intValue("/OTF/maxp/Struct/numGlyphs");
            ASSERT_GT(glyphs, 10);
            for (int g : {glyphs - 3, glyphs - 2, glyphs - 1})
                advances.push_back(file.intValue(("/OTF/hmtx/List#" + std::to_string(g) + "/advanceWidth").c_str()));
            // (glyph, new advance, number of long metrics after the edit)
            const struct {
                int glyph;
                int advance;
                int longMetrics;
            } steps[] = {
                {glyphs - 1, advances[2] + 7, glyphs},
                {glyphs - 2, advances[2] + 7, glyphs - 1},
                {glyphs - 3, advances[2] + 7, glyphs - 2},
                {glyphs - 1, 1, glyphs},
            };
            // The steps build on each other. With 100 glyphs, changing the last advance ends any
            // equal run, so the count is 100. Giving glyph 98 the same advance makes it 99, and
            // glyph 97 makes it 98. Setting the last glyph to 1 breaks the run again and brings
            // back 100.
            for (const auto &s : steps) {
                file.setIntValue(("/OTF/hmtx/List#" + std::to_string(s.glyph) + "/advanceWidth").c_str(), s.advance,
                                 true);
                const int longMetrics = file.intValue("/OTF/hhea/Struct/numberLongMetrics");
                EXPECT_EQ(longMetrics, s.longMetrics) << s.glyph;
            }
            // A bearing edit has no effect on the count. It is placed on the second last glyph so
            // that its bytes can be found in the saved table below.
            file.setIntValue(("/OTF/hmtx/List#" + std::to_string(glyphs - 2) + "/leftSideBearing").c_str(), -77,
                             true);
            file.storeChildren();
            ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
        }
        out.take();
        EXPECT_TRUE(otsAccepts(path));
        FT_Face face;
        ASSERT_EQ(FT_New_Face(ft.lib, QFile::encodeName(path).constData(), 0, &face), 0);
        const auto *hhea = static_cast<const TT_HoriHeader *>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
        // The last step left the final two advances different, so every glyph needs a full pair of
        // four bytes. That is also why 'hmtx' must measure 4 * glyphs below.
        EXPECT_EQ(hhea->number_Of_HMetrics, glyphs);
        EXPECT_EQ(ft.advance(face, glyphs - 3, false), advances[2] + 7);
        EXPECT_EQ(ft.advance(face, glyphs - 2, false), advances[2] + 7);
        EXPECT_EQ(ft.advance(face, glyphs - 1, false), 1);
        FT_Done_Face(face);
        const QByteArray hmtx = tableOf(path, tagHmtx);
        ASSERT_EQ(hmtx.size(), 4 * glyphs);
        // The bearing is the second half of a glyph's pair, at 4 * glyph + 2. The bytes of -77 are
        // 0xFF 0xB3, or 65459 unsigned, and the int16_t cast restores the sign.
        EXPECT_EQ(int16_t((uint8_t(hmtx[4 * (glyphs - 2) + 2]) << 8) | uint8_t(hmtx[4 * (glyphs - 2) + 3])), -77);
    }
}

TEST(MetricsNodes, ShortHmtxIsReportedAndWrittenBackAsRead)
{
    QTemporaryDir dir;
    const QByteArray whole = tableOf(QString::fromLatin1(kLiberationMono), tagHmtx);
    ASSERT_GT(whole.size(), 100);
    // The last bearing cut, half the table gone, three bytes left.
    for (const QByteArray &table : {whole.left(whole.size() - 2), whole.left(whole.size() / 2), whole.left(3)}) {
        SCOPED_TRACE(table.size());
        const QString path = fontWithTable(dir, kLiberationMono, "short.ttf", tagHmtx, table);
        StdoutCapture out;
        {
            QZOVffOTF file(path);
            // A table too short for its glyphs yields no list at all rather than a partly filled
            // one, and the reason is printed with the table's name.
            EXPECT_EQ(file.findNode("/OTF/hmtx/List"), nullptr);
            const std::string text = out.take();
            EXPECT_NE(text.find("[ERROR] "), std::string::npos) << text;
            EXPECT_NE(text.find("'hmtx'"), std::string::npos) << text;
            StdoutCapture save;
            // The edit goes to 'hhea', so the font is written while 'hmtx' could not be read. Its
            // shortened bytes must come through the save unchanged.
            file.setIntValue("/OTF/hhea/Struct/ascender", 1234, true);
            file.storeChildren();
            EXPECT_EQ(file.lastSaveStatus(), 0) << save.take();
        }
        EXPECT_EQ(tableOf(path, tagHmtx), table);
    }
}

TEST(MetricsNodes, VorgFixupSortsAndDropsRepeatedGlyphs)
{
    // (mode, glyph indices after the fixup)
    const struct {
        int mode;
        std::vector<int> glyphs;
    } cases[] = {
        {4, {3, 5, 7}},
        {3, {3, 5, 7, 7}},
        {1, {7, 3, 7, 5}},
    };
    QTemporaryDir dir;
    QByteArray vorg;
    // The words are version 1.0, default origin 900 and count 4, followed by the pairs (7, 10),
    // (3, 20), (7, 30) and (5, 40). The glyphs are out of order and 7 occurs twice.
    for (int v : {1, 0, 900, 4, 7, 10, 3, 20, 7, 30, 5, 40})
        vorg.append(char(uint16_t(v) >> 8)).append(char(v & 0xFF));
    const QString path = fontWithTable(dir, kLiberationMono, "vorg.ttf", tagVORG, vorg);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        StdoutCapture quiet;
        // The font is opened anew for each mode, so each fixup starts from the unsorted list. Mode
        // 4 sorts and drops the second 7, mode 3 sorts but keeps both, and mode 1 leaves the order
        // alone.
        QZOVffOTF file(path);
        auto *list = qobject_cast<QZOVffVORGList *>(file.findNode("/OTF/VORG/vertOriginYMetrics"));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 4u);
        list->fixup(c.mode);
        std::vector<int> glyphs;
        for (uint32_t i = 0; i < list->count(); ++i)
            glyphs.push_back(list->selectListItem(int(i), "GID").toInt());
        EXPECT_EQ(glyphs, c.glyphs);
        if (c.mode == 4) // the first 7 keeps its origin
            EXPECT_EQ(list->selectListItem(2, "Y").toInt(), 10);
    }
}

TEST(MetricsNodes, VorgCountFollowsListChangesNotItemEdits)
{
    QTemporaryDir dir;
    QByteArray vorg;
    // Three records follow the default origin 880: (2, -5), (9, 6) and (11, 7). The uint16_t cast
    // turns -5 into 0xFFFB before it is split into bytes.
    for (int v : {1, 0, 880, 3, 2, -5, 9, 6, 11, 7})
        vorg.append(char(uint16_t(v) >> 8)).append(char(v & 0xFF));
    const QString path = fontWithTable(dir, kLiberationMono, "vorg.ttf", tagVORG, vorg);
    StdoutCapture out;
    {
        QZOVffOTF file(path);
        auto *list = qobject_cast<QZOVffVORGList *>(file.findNode("/OTF/VORG/vertOriginYMetrics"));
        ASSERT_NE(list, nullptr);
        file.setIntValue("/OTF/VORG/vertOriginYMetrics#1/Y", 123, true);
        EXPECT_EQ(file.intValue("/OTF/VORG/Header/numVertOriginYMetrics"), 3);
        // Removing item 0 lowers the header's count from 3 to 2 and moves the edited record for
        // glyph 9 to the front, which is why item 0 shows 123 afterwards. The earlier edit of a Y
        // value left the count at 3.
        ASSERT_TRUE(list->removeSelection(QZOVffSelection(list->nodePath(), 0, 0), 1, true));
        EXPECT_EQ(list->count(), 2u);
        EXPECT_EQ(file.intValue("/OTF/VORG/Header/numVertOriginYMetrics"), 2);
        // The count is derived from the list and so is closed to direct editing, while the default
        // origin is a free value.
        EXPECT_TRUE(file.findNode("/OTF/VORG/Header/numVertOriginYMetrics")->isReadOnly());
        EXPECT_FALSE(file.findNode("/OTF/VORG/Header/defaultVerticalOrigin")->isReadOnly());
        EXPECT_EQ(list->selectListItem(0, "Y").toInt(), 123);
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
    }
    QByteArray expected;
    for (int v : {1, 0, 880, 2, 9, 123, 11, 7})
        expected.append(char(uint16_t(v) >> 8)).append(char(v & 0xFF));
    EXPECT_EQ(tableOf(path, tagVORG), expected);
}

TEST(MetricsNodes, EditedVerticalAdvanceKeepsTheVerticalLongMetricsCount)
{
    QTemporaryDir dir;
    int glyphs = 0;
    {
        // The glyph count is read first with the plain reader, because the 'vmtx' table built
        // below needs one entry per glyph.
        SfntFont *font = nullptr;
        ASSERT_EQ(SfntRead(&font, kLiberationMono), 0);
        glyphs = font->info->numGlyphs;
        SfntClose(&font);
    }
    ASSERT_GT(glyphs, 10);
    // One long metric: every glyph 2048 high, top side bearing = glyph index.
    QByteArray vhea(36, '\0');
    // The first four bytes are version 0x00011000, and the last two bytes of the 36 hold the
    // number of long metrics, here 1.
    vhea[0] = 0x00, vhea[1] = 0x01, vhea[2] = 0x10;
    vhea[35] = 1;
    QByteArray vmtx;
    vmtx.append('\x08').append('\0').append('\0').append('\0');
    // The first glyph has the full pair, 0x0800 (2048) and bearing 0. The others add two bytes of
    // bearing each and inherit the height.
    for (int g = 1; g < glyphs; ++g)
        vmtx.append(char(g >> 8)).append(char(g & 0xFF));
    const QString withHeader = fontWithTable(dir, kLiberationMono, "vhea.ttf", SfntStringToTag("vhea"), vhea);
    // The second call starts from the font made by the first, so the result holds both tables. One
    // without the other would leave the long metrics count or the metrics missing.
    const QString path =
        fontWithTable(dir, QFile::encodeName(withHeader).constData(), "vmtx.ttf", SfntStringToTag("vmtx"), vmtx);
    StdoutCapture out;
    {
        QZOVffOTF file(path);
        auto *list = qobject_cast<QZOVffVmtxEntryList *>(file.findNode("/OTF/vmtx/List"));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(int(list->count()), glyphs);
        EXPECT_EQ(list->selectListItem(glyphs - 1, "advanceHeight").toInt(), 2048);
        file.setIntValue("/OTF/vmtx/List#5/advanceHeight", 1000, true);
        // Glyph 5 now differs, so glyphs 0 to 4 need their own 2048, glyph 5 its 1000, and glyph 6
        // a new 2048 that serves all later glyphs. That makes 7 pairs instead of 1.
        EXPECT_EQ(file.intValue("/OTF/vhea/Struct/numberOfLongVerMetrics"), 7);
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
    }
    out.take();
    FreeType ft;
    FT_Face face;
    ASSERT_EQ(FT_New_Face(ft.lib, QFile::encodeName(path).constData(), 0, &face), 0);
    const auto *header = static_cast<const TT_VertHeader *>(FT_Get_Sfnt_Table(face, FT_SFNT_VHEA));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->number_Of_VMetrics, 7);
    EXPECT_EQ(ft.advance(face, 5, true), 1000);
    EXPECT_EQ(ft.advance(face, 4, true), 2048);
    EXPECT_EQ(ft.advance(face, glyphs - 1, true), 2048);
    FT_Done_Face(face);
    const QByteArray saved = tableOf(path, SfntStringToTag("vmtx"));
    // Seven pairs take 28 bytes and the other glyphs two bytes each: 28 + 2 * (glyphs - 7) equals
    // 2 * (glyphs + 7). The bearing of glyph 9 is then the third short entry, at 28 + 4.
    ASSERT_EQ(saved.size(), 2 * (glyphs + 7));
    // Glyph 9's bearing sits in the short part, after the seven pairs.
    EXPECT_EQ((uint8_t(saved[28 + 2 * 2]) << 8) | uint8_t(saved[28 + 2 * 2 + 1]), 9);
}

// An array whose glyph count no longer matches 'maxp' is refused on save,
// never read past its end, and the file stays as it was.
TEST(MetricsNodes, ReplacedMetricsDisagreeingWithMaxpAreRefusedOnSave)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kLiberationMono);
    const QByteArray before = tableOf(path, tagHmtx);
    StdoutCapture out;
    int glyphs = 0;
    {
        QZOVffOTF file(path);
        auto *list = qobject_cast<QZOVffHmtxEntryList *>(file.findNode("/OTF/hmtx/List"));
        ASSERT_NE(list, nullptr);
        glyphs = int(list->count());
        const int fewer = glyphs - 4;
        // The array is handed to the list by replaceData() and not freed here. Its advances are
        // 100, 200, 300 and then 1229 throughout, so 4 long metrics are expected.
        auto *entries = static_cast<HmtxEntry *>(calloc(size_t(fewer), sizeof(HmtxEntry)));
        for (int g = 0; g < fewer; ++g)
            entries[g] = {uint16_t(g < 3 ? 100 * (g + 1) : 1229), int16_t(g)};
        list->replaceData(entries, uint32_t(fewer));
        // The list accepts the shorter array and updates the count in 'hhea' at once; the
        // disagreement with 'maxp' comes up when the file is stored.
        EXPECT_EQ(int(list->count()), fewer);
        EXPECT_EQ(file.intValue("/OTF/hhea/Struct/numberLongMetrics"), 4);
        EXPECT_EQ(list->selectListItem(2, "advanceWidth").toInt(), 300);
        out.take();

        // A separate capture holds the output of the save, so the error searched for below is not
        // mixed with messages from opening or replacing.
        StdoutCapture refused;
        file.storeChildren();
        const std::string text = refused.take();
        EXPECT_NE(file.lastSaveStatus(), 0);
        EXPECT_NE(text.find("[ERROR] 'hmtx' table holds"), std::string::npos) << text;
    }
    EXPECT_EQ(tableOf(path, tagHmtx), before);
}

// In a CFF font an advance edit is reported for the whole list; in a
// TrueType font at the edited value.
TEST(MetricsNodes, AdvanceEditIsReportedAtTheValueOrForTheWholeListInCffFonts)
{
    const struct {
        const char *source;
        const char *reported;
    } cases[] = {
        {kLiberationMono, "/OTF/hmtx/List#5/advanceWidth"},
        {kFreeSerif, "/OTF/hmtx/List"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        QTemporaryDir dir;
        const QString path = copyInto(dir, c.source);
        StdoutCapture quiet;
        QZOVffOTF file(path);
        const int advance = file.intValue("/OTF/hmtx/List#5/advanceWidth");
        // Adding 3 to the present advance guarantees a real change whatever the font holds.
        file.setIntValue("/OTF/hmtx/List#5/advanceWidth", advance + 3, true);
        quiet.take();
        // The selection is checked for null before its path is read. The reported path depends on
        // the font, but the last check shows that the new advance is stored in both cases.
        ASSERT_NE(file.lastChangeSelection(), nullptr);
        EXPECT_STREQ(file.lastChangeSelection()->nodepath(), c.reported);
        EXPECT_EQ(file.intValue("/OTF/hmtx/List#5/advanceWidth"), advance + 3);
    }
}
