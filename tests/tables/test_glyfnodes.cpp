/*
 * Checks the tree nodes that show TrueType glyphs against two independent references, FreeType's
 * loader and the raw bytes of the font tables, and checks what a save writes back. The font tests
 * find the glyph list node, move it to a glyph with selectListItem, and then look up glyphData and
 * its sub-lists, whose content follows that selection. One helper makes the full comparison with
 * FreeType for a glyph and serves both single fonts and collection members. The saving tests work
 * on fonts in a temporary directory and read the tables again afterwards. Another test feeds
 * hand-made records to the glyph structs without any font.
 */
#include "sharedfontfiles.h"
#include "fontcopies.h"
#include "nodefixtures.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffuglnode.h"
#include "qzovffvalue.h"
#include "realfonts.h"
#include "sfntfile.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A table tag is four ASCII characters packed with the first in the highest byte: 0x67 'g', 0x6C
// 'l', 0x79 'y', 0x66 'f'.
const uint32_t tagGlyf = 0x676C7966;
const uint32_t tagLoca = 0x6C6F6361;
const uint32_t tagHead = 0x68656164;

// Reads a big-endian unsigned number of up to 4 bytes, so 01 2C gives 300. The caller keeps at +
// size within b, and casts the result to int16_t where the field is signed.
uint32_t be(const QByteArray &b, int at, int size)
{
    uint32_t v = 0;
    // The cast to uint8_t matters where char is signed: a byte such as 0xFF would otherwise be
    // sign-extended and overwrite the higher bytes already gathered.
    for (int i = 0; i < size; ++i)
        v = (v << 8) | uint8_t(b[at + i]);
    return v;
}

// Offsets of the glyphs of a font, read straight from its bytes.
std::vector<uint32_t> locaOffsets(const QString &path)
{
    const QByteArray head = tableOf(path, tagHead);
    const QByteArray loca = tableOf(path, tagLoca);
    std::vector<uint32_t> out;
    // The field at byte 50 of 'head' selects the entry size of 'loca'. Long entries are byte
    // offsets in 4 bytes; short ones hold half the offset in 2 bytes, so a stored 0x0010 means
    // byte 32.
    const bool isLong = be(head, 50, 2) == 1;
    // An incomplete entry at the end is dropped, and an empty table gives an empty vector. A
    // well-formed table has one entry more than there are glyphs, as glyph g spans entries g to g
    // + 1.
    for (int at = 0; at + (isLong ? 4 : 2) <= loca.size(); at += isLong ? 4 : 2)
        out.push_back(isLong ? be(loca, at, 4) : 2 * be(loca, at, 2));
    return out;
}

// A null list or a missing child is recorded as a test failure, and the odd return value lets the
// caller carry on without dereferencing null. EXPECT is used because ASSERT needs a function
// returning void.
int valueOf(QZOVffNode *list, const char *name)
{
    QZOVffValue *v = list ? list->findValueChild(name) : nullptr;
    EXPECT_NE(v, nullptr) << name;
    return v ? v->intValue() : -99999;
}

// Ties the library to a scope. FT_Done_FreeType also releases faces still open, which covers a
// test that leaves early through ASSERT before its FT_Done_Face.
struct FreeType {
    FT_Library lib = nullptr;
    FreeType() { EXPECT_EQ(FT_Init_FreeType(&lib), 0); }
    ~FreeType() { FT_Done_FreeType(lib); }
};

bool hasGlyf(const std::string &path)
{
    return !tableOf(QString::fromStdString(path), tagGlyf).isEmpty();
}

// Compares the node's view of glyph g with FreeType's unscaled, unhinted,
// unrecursed load of it.
void expectGlyphAsFreeType(QZOVffOTF &file, FT_Face face, int g, const QByteArray &font = "/OTF")
{
    // The parameter font is the path prefix of the font's node, for example "/TTC/OTF1" for a
    // collection member. A failing ASSERT below leaves only this helper, so the caller goes on to
    // its next glyph.
    SCOPED_TRACE(g);
    auto *list = qobject_cast<QZOVffUGLGlyfList *>(file.findNode(font + "/glyf/List"));
    ASSERT_NE(list, nullptr);
    // NO_SCALE keeps the coordinates in font units, so they compare exactly with the file's
    // integers. NO_RECURSE keeps a composite as a list of subglyphs instead of merging them into
    // one outline.
    ASSERT_EQ(FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_RECURSE), 0);
    // The selection has to come before the lookup of glyphData, because that child belongs to the
    // selected glyph.
    list->selectListItem(g, "numberOfContours");
    FT_GlyphSlot slot = face->glyph;
    QZOVffNode *data = file.findNode(font + "/glyf/List/glyphData");
    if (slot->format == FT_GLYPH_FORMAT_COMPOSITE) {
        // In 'glyf' a negative contour count marks a composite glyph, so only the sign is checked
        // here.
        ASSERT_LT(valueOf(list, "numberOfContours"), 0);
        ASSERT_NE(qobject_cast<QZOVffGlyfCompositeStruct *>(data), nullptr);
        EXPECT_EQ(file.intValue(font + "/glyf/List/glyphData/numberOfParts"), int(slot->num_subglyphs));
        auto *parts = qobject_cast<QZOVffGlyfCompositeList *>(file.findNode(font + "/glyf/List/glyphData/Components"));
        ASSERT_NE(parts, nullptr);
        ASSERT_EQ(parts->count(), slot->num_subglyphs);
        for (FT_UInt i = 0; i < slot->num_subglyphs; ++i) {
            FT_Int index = 0, arg1 = 0, arg2 = 0;
            FT_UInt flags = 0;
            FT_Matrix m{};
            ASSERT_EQ(FT_Get_SubGlyph_Info(slot, i, &index, &flags, &arg1, &arg2, &m), 0);
            parts->selectListItem(int(i), "glyphindex");
            EXPECT_EQ(valueOf(parts, "glyphindex"), index);
            EXPECT_EQ(valueOf(parts, "argument1"), arg1);
            EXPECT_EQ(valueOf(parts, "argument2"), arg2);
            // FreeType gives the transform in 16.16, the file in 2.14.
            EXPECT_EQ(valueOf(parts, "xscale") * 4, m.xx);
            // The factor of 4 is the two extra fraction bits: one half is 0x2000 in 2.14 and
            // 0x8000 in 16.16. An unscaled component, 0x10000 in FreeType, must therefore read as
            // 0x4000.
            EXPECT_EQ(valueOf(parts, "yscale") * 4, m.yy);
        }
        return;
    }
    const FT_Outline &o = slot->outline;
    // A glyph without contours, such as a space, has no glyphData node at all, so this case must
    // return before the struct type is asserted.
    if (o.n_contours == 0) {
        EXPECT_EQ(data, nullptr);
        return;
    }
    ASSERT_NE(qobject_cast<QZOVffGlyfSimpleStruct *>(data), nullptr);
    EXPECT_EQ(valueOf(list, "numberOfContours"), o.n_contours);
    EXPECT_EQ(file.intValue(font + "/glyf/List/glyphData/numberOfContours"), o.n_contours);
    EXPECT_EQ(file.intValue(font + "/glyf/List/glyphData/numberOfPoints"), o.n_points);
    auto *contours = qobject_cast<QZOVffGlyfContourList *>(file.findNode(font + "/glyf/List/glyphData/Contours"));
    ASSERT_NE(contours, nullptr);
    ASSERT_EQ(contours->count(), uint32_t(o.n_contours));
    for (int c = 0; c < o.n_contours; ++c) {
        contours->selectListItem(c, "last");
        // FreeType stores only the last point of each contour, so a contour starts one past the
        // previous end. Ends of 3 and 6 mean contours 0 to 3 and 4 to 6.
        EXPECT_EQ(valueOf(contours, "first"), c ? o.contours[c - 1] + 1 : 0);
        EXPECT_EQ(valueOf(contours, "last"), o.contours[c]);
    }
    auto *points = qobject_cast<QZOVffGlyfPointList *>(file.findNode(font + "/glyf/List/glyphData/Points"));
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->count(), uint32_t(o.n_points));
    // FreeType moves the outline horizontally by its side bearing less
    // xMin, so x is compared relative to the first point.
    long x = 0, y = 0, x0 = 0;
    for (int p = 0; p < o.n_points; ++p) {
        points->selectListItem(p, "xoff");
        // The point list holds offsets from the previous point, while FreeType holds absolute
        // positions. The running sums need every point visited in order from 0.
        x += valueOf(points, "xoff");
        y += valueOf(points, "yoff");
        // Fixes the horizontal shift once. If the first sum is 100 and FreeType has 90, x0 is 10
        // and every later x must differ by the same 10. The y sums are compared without any shift.
        if (p == 0)
            x0 = x - o.points[0].x;
        ASSERT_EQ(x - x0, o.points[p].x) << "point " << p;
        ASSERT_EQ(y, o.points[p].y) << "point " << p;
        // Bit 0 of the flags marks a point on the curve; the other bits are left out of the
        // comparison.
        EXPECT_EQ(valueOf(points, "flags") & 1, FT_CURVE_TAG(o.tags[p]) == FT_CURVE_TAG_ON ? 1 : 0);
    }
}

} // namespace

TEST(GlyfNodes, GlyphItemsShowFreeTypesContoursPointsAndComponents)
{
    FreeType ft;
    int checkedComposites = 0;
    for (const std::string &path : realFonts()) {
        if (!hasGlyf(path))
            continue;
        SCOPED_TRACE(path);
        StdoutCapture quiet;
        QZOVffOTF &file = sharedFontFile(path);
        auto *list = qobject_cast<QZOVffUGLGlyfList *>(file.findNode("/OTF/glyf/List"));
        quiet.take();
        ASSERT_NE(list, nullptr);
        FT_Face face;
        ASSERT_EQ(FT_New_Face(ft.lib, path.c_str(), 0, &face), 0);
        ASSERT_EQ(long(list->count()), face->num_glyphs);
        // Ranges of glyphs are removed, copied and grown.
        EXPECT_EQ(list->editFlags(), 0x7);
        // Samples at most 25 glyphs spread over the font: 3000 glyphs give a step of 121. The + 1
        // keeps the step above zero for fonts with fewer than 25 glyphs.
        const long step = face->num_glyphs / 25 + 1;
        for (long g = 0; g < face->num_glyphs; g += step)
            expectGlyphAsFreeType(file, face, int(g));
        // The last glyphs of these fonts are mostly composite accented letters.
        for (long g = face->num_glyphs - 1; g >= 0 && g > face->num_glyphs - 400; --g) {
            // This load only probes the format, and the helper loads the glyph again. The search
            // runs backwards over at most 399 glyphs and stops at the first composite.
            if (FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE) == 0
                && face->glyph->format == FT_GLYPH_FORMAT_COMPOSITE) {
                expectGlyphAsFreeType(file, face, int(g));
                ++checkedComposites;
                break;
            }
        }
        FT_Done_Face(face);
    }
    // Guards against the composite branch going untested: at least four fonts must have supplied a
    // composite glyph.
    EXPECT_GT(checkedComposites, 3);
}

TEST(GlyfNodes, ValuesAreReadOnlyAndInstructionsCarryTheirBytesAndLines)
{
    const QString path = QString::fromLatin1(kLiberationMono);
    const std::vector<uint32_t> offsets = locaOffsets(path);
    const QByteArray glyf = tableOf(path, tagGlyf);
    StdoutCapture quiet;
    QZOVffOTF file(path, 1);
    auto *list = qobject_cast<QZOVffUGLGlyfList *>(file.findNode("/OTF/glyf/List"));
    quiet.take();
    ASSERT_NE(list, nullptr);
    // The first simple glyph with instructions.
    int g = 0;
    for (; g + 1 < int(offsets.size()); ++g) {
        // Equal offsets mean an empty glyph without a header to read. The signed cast turns a
        // composite's count negative, so it is skipped too.
        if (offsets[g + 1] <= offsets[g] || int16_t(be(glyf, int(offsets[g]), 2)) <= 0)
            continue;
        const int contours = int16_t(be(glyf, int(offsets[g]), 2));
        // The header takes 10 bytes and each contour end 2 more, so with 2 contours the
        // instruction length sits 14 bytes into the glyph. A length above 2 makes the indices 0, 1
        // and length - 1 below distinct.
        if (be(glyf, int(offsets[g]) + 10 + 2 * contours, 2) > 2)
            break;
    }
    // Fails if the search ran off the end without finding a suitable glyph.
    ASSERT_LT(g + 1, int(offsets.size()));
    list->selectListItem(g, "numberOfContours");
    const int contours = int16_t(be(glyf, int(offsets[g]), 2));
    const int instructionAt = int(offsets[g]) + 10 + 2 * contours;
    const int length = int(be(glyf, instructionAt, 2));
    EXPECT_EQ(file.intValue("/OTF/glyf/List/glyphData/numberOfInstructions"), length);
    auto *code = qobject_cast<QZOVffInstructionList *>(file.findNode("/OTF/glyf/List/glyphData/Instructions"));
    ASSERT_NE(code, nullptr);
    ASSERT_EQ(code->count(), uint32_t(length));
    // No instruction has been selected yet, so there is no line of text to show.
    EXPECT_TRUE(code->mnemonicText().isEmpty());
    for (int i : {0, 1, length - 1}) {
        code->selectListItem(i, "opcode");
        // The + 2 steps over the length field to the first instruction byte.
        EXPECT_EQ(valueOf(code, "opcode"), uint8_t(glyf[instructionAt + 2 + i])) << i;
        EXPECT_FALSE(code->mnemonicText().isEmpty()) << i;
    }
    for (const char *value : {"/OTF/glyf/List/numberOfContours", "/OTF/glyf/List/xMin",
                              "/OTF/glyf/List/glyphData/numberOfPoints", "/OTF/glyf/List/glyphData/Points#0/xoff",
                              "/OTF/glyf/List/glyphData/Contours#0/last", "/OTF/glyf/List/glyphData/Instructions/opcode"}) {
        QZOVffNode *v = file.findNode(value);
        ASSERT_NE(v, nullptr) << value;
        EXPECT_TRUE(v->isReadOnly()) << value;
    }
}

TEST(GlyfNodes, SaveKeepsGlyfAndLocaAsRead)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kLiberationMono);
    const QByteArray glyf = tableOf(path, tagGlyf);
    const QByteArray loca = tableOf(path, tagLoca);
    {
        StdoutCapture out;
        QZOVffOTF file(path);
        auto *list = qobject_cast<QZOVffUGLGlyfList *>(file.findNode("/OTF/glyf/List"));
        ASSERT_NE(list, nullptr);
        // Visits a few glyphs first, so that the save is also checked after the list has been
        // moved around.
        for (int g : {3, 40, int(list->count()) - 1})
            list->selectListItem(g, "numberOfContours");
        // The edit is made in 'hhea', so the save has a change to write while 'glyf' and 'loca'
        // are expected to stay byte for byte the same.
        file.setIntValue("/OTF/hhea/Struct/ascender", 1234, true);
        file.storeChildren();
        EXPECT_EQ(file.lastSaveStatus(), 0) << out.take();
    }
    EXPECT_EQ(tableOf(path, tagGlyf), glyf);
    EXPECT_EQ(tableOf(path, tagLoca), loca);
}

// A glyph whose contour count overruns it, and 'loca' tables that do not fit
// the glyph data, are reported and saved as their messages say: the glyph
// and a table that cannot be read as read, a glyph whose entry lies past
// 'glyf' empty, with every other glyph as read.
TEST(GlyfNodes, DamagedGlyphsAndLocaAreReportedAndSavedAsSaid)
{
    QTemporaryDir dir;
    const QString source = QString::fromLatin1(kLiberationMono);
    const std::vector<uint32_t> offsets = locaOffsets(source);
    const QByteArray glyf = tableOf(source, tagGlyf);
    const QByteArray loca = tableOf(source, tagLoca);
    // Starting at 1 keeps the index of the preceding glyph valid, which is selected further down.
    // The search relies on the font having a simple glyph.
    int g = 1;
    while (offsets[g + 1] <= offsets[g] || int16_t(be(glyf, int(offsets[g]), 2)) <= 0)
        ++g;
    QByteArray badGlyf = glyf;
    // Replaces the high byte of the contour count, giving at least 0x7000, or 28672. The count
    // stays positive, so the glyph still reads as simple, but its contour ends no longer fit.
    badGlyf[int(offsets[g])] = char(0x70);
    QByteArray badLoca = loca;
    // The last entry is the end of the last glyph. These two bytes are the low half of a long
    // entry or the whole of a short one, so setting them can only raise that end.
    badLoca[badLoca.size() - 1] = char(0xFF);
    badLoca[badLoca.size() - 2] = char(0xFF);
    // The glyph that cannot be read, or -1 when the table itself cannot: a
    // 'loca' too short for the glyph count loses the list, one whose last
    // entry lies past 'glyf' the last glyph alone.
    struct Case {
        const char *name;
        uint32_t tag;
        QByteArray bytes;
        int damaged;
        bool savedEmpty;
    };
    const Case cases[] = {
        {"glyph.ttf", tagGlyf, badGlyf, g, false},
        {"short.ttf", tagLoca, loca.left(loca.size() / 2 + 1), -1, false},
        {"past.ttf", tagLoca, badLoca, int(offsets.size()) - 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = fontWithTable(dir, kLiberationMono, c.name, c.tag, c.bytes);
        StdoutCapture out;
        {
            QZOVffOTF file(path);
            auto *list = qobject_cast<QZOVffUGLGlyfList *>(file.findNode("/OTF/glyf/List"));
            EXPECT_EQ(list != nullptr, c.damaged >= 0);
            if (list) {
                list->selectListItem(c.damaged, "numberOfContours");
                EXPECT_EQ(file.findNode("/OTF/glyf/List/glyphData"), nullptr);
                // Moves off the damaged glyph, so the save below runs with its neighbour selected.
                list->selectListItem(c.damaged - 1, "numberOfContours");
            }
            const std::string text = out.take();
            EXPECT_NE(text.find("[ERROR] "), std::string::npos) << text;
            StdoutCapture save;
            file.setIntValue("/OTF/hhea/Struct/ascender", 1234, true);
            file.storeChildren();
            EXPECT_EQ(file.lastSaveStatus(), 0) << save.take();
        }
        // Where nothing is emptied, the damaged table must come back with its damaged bytes and
        // the other table of the pair unchanged.
        if (!c.savedEmpty) {
            EXPECT_EQ(tableOf(path, c.tag), c.bytes);
            EXPECT_EQ(tableOf(path, c.tag == tagGlyf ? tagLoca : tagGlyf), c.tag == tagGlyf ? loca : glyf);
            continue;
        }
        const std::vector<uint32_t> saved = locaOffsets(path);
        const QByteArray savedGlyf = tableOf(path, tagGlyf);
        ASSERT_EQ(saved.size(), offsets.size());
        // Compares glyph by glyph through each font's own offsets, so the saved glyphs may lie at
        // other positions. Only the damaged glyph is expected to be empty.
        for (int k = 0; k + 1 < int(saved.size()); ++k) {
            const QByteArray read = k == c.damaged ? QByteArray() : glyf.mid(offsets[k], offsets[k + 1] - offsets[k]);
            EXPECT_EQ(savedGlyf.mid(saved[k], saved[k + 1] - saved[k]), read) << k;
        }
        // Reached only for the case saved with an emptied glyph; the others keep their damaged
        // bytes and have already continued.
        EXPECT_TRUE(otsAccepts(path));
    }
}

// Small records shown through the glyph structs without a font.
TEST(GlyfNodes, StructsShowContoursPointsComponentsAndInstructionLines)
{
    // First and last are both inclusive, so the two contours cover the 7 points exactly. These
    // records are declared before root and so outlive it.
    GlyfContour contours[] = {{0, 3}, {4, 6}};
    GlyfPoint points[7] = {};
    points[2] = {12, -3, 0x37};
    // 0xB1 is PUSHB[1], which pushes the two bytes after it. Bytes 1 and 2 are thus data, yet each
    // still has its own list item and its own text.
    uint8_t code[] = {0xB1, 0x05, 0x07};
    GlyfSimple simple{2, contours, 7, points, 3, code};
    TestRoot root;
    auto *glyph = new QZOVffGlyfSimpleStruct(&simple, &root, 1);
    EXPECT_EQ(glyph->name(), QByteArray("glyphData"));
    EXPECT_EQ(root.intValue("glyphData/numberOfContours"), 2);
    EXPECT_EQ(root.intValue("glyphData/numberOfPoints"), 7);
    EXPECT_EQ(root.intValue("glyphData/numberOfInstructions"), 3);
    auto *contourList = qobject_cast<QZOVffGlyfContourList *>(root.findNode("glyphData/Contours"));
    ASSERT_NE(contourList, nullptr);
    ASSERT_EQ(contourList->count(), 2u);
    for (int c : {0, 1}) {
        contourList->selectListItem(c, "first");
        EXPECT_EQ(valueOf(contourList, "first"), c ? 4 : 0);
        EXPECT_EQ(valueOf(contourList, "last"), c ? 6 : 3);
    }
    auto *pointList = qobject_cast<QZOVffGlyfPointList *>(root.findNode("glyphData/Points"));
    ASSERT_NE(pointList, nullptr);
    EXPECT_EQ(pointList->selectListItem(2, "flags"), QStringLiteral("0x37"));
    EXPECT_EQ(valueOf(pointList, "xoff"), 12);
    EXPECT_EQ(valueOf(pointList, "yoff"), -3);
    EXPECT_TRUE(pointList->findValueChild("xoff")->isReadOnly());

    auto *codeList = qobject_cast<QZOVffInstructionList *>(root.findNode("glyphData/Instructions"));
    ASSERT_NE(codeList, nullptr);
    std::vector<QString> lines;
    for (int i = 0; i < 3; ++i) {
        codeList->selectListItem(i, "opcode");
        EXPECT_EQ(valueOf(codeList, "opcode"), code[i]);
        lines.push_back(codeList->mnemonicText());
    }
    EXPECT_TRUE(lines[0].contains(QStringLiteral("PUSHB"))) << lines[0].toStdString();
    EXPECT_FALSE(lines[1].isEmpty());
    EXPECT_NE(lines[1], lines[0]);
    EXPECT_NE(lines[2], lines[1]);

    // The argument -300 does not fit a signed byte, hence the words flag. The scale 0x2000 is 8192
    // / 16384 = 0.5 in 2.14, and a single scale fills both xscale and yscale.
    GlyfComponent parts[] = {
        {GLYF_ARG_1_AND_2_ARE_WORDS | GLYF_ARGS_ARE_XY_VALUES | GLYF_WE_HAVE_A_SCALE, 17, -300, 40, 0x2000, 0, 0, 0x2000}};
    // With no instructions the pointer is null; the Instructions node must still exist, with a
    // count of 0.
    GlyfComposite composite{1, parts, 0, nullptr};
    TestRoot compositeRoot;
    auto *compositeGlyph = new QZOVffGlyfCompositeStruct(&composite, &compositeRoot, 1);
    EXPECT_EQ(compositeRoot.intValue("glyphData/numberOfParts"), 1);
    EXPECT_EQ(compositeRoot.intValue("glyphData/numberOfInstructions"), 0);
    auto *componentList = qobject_cast<QZOVffGlyfCompositeList *>(compositeGlyph->findNode("Components"));
    ASSERT_NE(componentList, nullptr);
    EXPECT_EQ(componentList->selectListItem(0, "glyphindex"), QStringLiteral("17"));
    EXPECT_EQ(valueOf(componentList, "argument1"), -300);
    EXPECT_EQ(componentList->findValueChild("xscale")->text(), QStringLiteral("0.500000"));
    EXPECT_EQ(componentList->findValueChild("yscale")->text(), QStringLiteral("0.500000"));
    EXPECT_EQ(componentList->findValueChild("scale01")->text(), QStringLiteral("0.000000"));
    EXPECT_EQ(componentList->findValueChild("scale10")->text(), QStringLiteral("0.000000"));
    auto *emptyCode = qobject_cast<QZOVffInstructionList *>(compositeGlyph->findNode("Instructions"));
    ASSERT_NE(emptyCode, nullptr);
    EXPECT_EQ(emptyCode->count(), 0u);
}

TEST(GlyfNodes, CollectionMembersShowFreeTypesGlyphs)
{
    const char *uming = "/usr/share/fonts/truetype/arphic/uming.ttc";
    FreeType ft;
    StdoutCapture quiet;
    QZOVffOTF file(QString::fromLatin1(uming), 1);
    quiet.take();
    for (int index : {0, 2}) {
        SCOPED_TRACE(index);
        // Node names count the members from 1 and FreeType counts faces from 0, so index 2 is
        // "/TTC/OTF3".
        const QByteArray font = "/TTC/OTF" + QByteArray::number(index + 1);
        auto *list = qobject_cast<QZOVffUGLGlyfList *>(file.findNode(font + "/glyf/List"));
        ASSERT_NE(list, nullptr);
        FT_Face face;
        ASSERT_EQ(FT_New_Face(ft.lib, uming, index, &face), 0);
        ASSERT_EQ(long(list->count()), face->num_glyphs);
        // Samples about a dozen glyphs of each member; the step needs a font of at least 12 glyphs
        // to be above zero.
        for (long g = 0; g < face->num_glyphs; g += face->num_glyphs / 12)
            expectGlyphAsFreeType(file, face, int(g), font);
        FT_Done_Face(face);
    }
}
