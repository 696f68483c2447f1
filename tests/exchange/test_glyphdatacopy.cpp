/*
 * Checks the copying of a single glyph between open fonts: composites with their components, CFF
 * outlines, character codes, refused requests and a damaged source. The tests find glyph indices
 * by name and pass them with two file nodes to copyGlyphData, where a target index of -1 appends
 * the glyph and another valid one replaces that glyph. Tests of a saved result store the font
 * first and then let Python scripts judge the file on disk. The others look at the open nodes or
 * at the returned error.
 */
#include "fontcopies.h"
#include "glyphdatacopy.h"
#include "nodefixtures.h"
#include "pythonrun.h"
#include "qzovfffile.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffxnode.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>

namespace {

const char *kLiberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *kFreeSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";
const char *kFreeSans = "/usr/share/fonts/opentype/freefont/FreeSans.otf";

// Searches in glyph order and gives the first match. The result for an unknown name is -1, which
// copyGlyphData refuses as a source index, so a font lacking the glyph makes the test fail with a
// clear message.
int gidOf(QZOVffOTF &file, const char *name)
{
    QZOVffOTFMainNode *font = file.fontNode(0);
    for (int i = 0; i < font->numGlyphs(); ++i)
        if (qstrcmp(font->glyphName(i), name) == 0)
            return i;
    return -1;
}

// The copy's result, with the messages of the nodes kept off the test's output.
std::string quietCopy(const QZOVffXNode &source, int sourceFont, const QZOVffXNode &target, int targetFont, int from,
                      int to, uint32_t code, bool hints, bool statistics)
{
    // Lives until the result has been converted, and what it caught is dropped. Tests that need
    // the messages call copyGlyphData directly under a capture of their own.
    StdoutCapture quiet;
    return copyGlyphData(source, sourceFont, target, targetFont, from, to, code, hints, statistics).toStdString();
}

// The appended composite, its components and their outlines against the
// source's, the code, the head box and 'maxp' against fontTools' own
// recalculation, and FreeType's bitmaps of both glyphs.
const char kCompositeOracle[] = R"(
import sys
from fontTools.ttLib import TTFont
import freetype
saved, source, name, code = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4], 16)
t, s = TTFont(saved), TTFont(source)
order = t.getGlyphOrder()
g = t['glyf'][name]
print('index', order.index(name), 'of', len(order))
print('code', t['cmap'].getBestCmap().get(code))
sg = s['glyf']['aring']
for tc, sc in zip(g.components, sg.components):
    a, b = t['glyf'][tc.glyphName], s['glyf'][sc.glyphName]
    same = a.getCoordinates(t['glyf'])[0] == b.getCoordinates(s['glyf'])[0]
    print('component', order.index(tc.glyphName), 'same' if same and (tc.x, tc.y) == (sc.x, sc.y) else 'differs')
head = t['head']
box = [head.xMin, head.yMin, head.xMax, head.yMax]
glyf = t['glyf']
xs = []
for n in order:
    gl = glyf[n]
    gl.recalcBounds(glyf)
    if hasattr(gl, 'xMin') and gl.numberOfContours != 0:
        xs.append((gl.xMin, gl.yMin, gl.xMax, gl.yMax))
calc = [min(b[0] for b in xs), min(b[1] for b in xs), max(b[2] for b in xs), max(b[3] for b in xs)]
print('head box', 'same' if box == calc else '%s %s' % (box, calc))
m = t['maxp']
fields = ['maxPoints', 'maxContours', 'maxCompositePoints', 'maxCompositeContours', 'maxComponentElements', 'maxComponentDepth']
before = [getattr(m, f) for f in fields]
m.recalc(t)
after = [getattr(m, f) for f in fields]
print('maxp', 'same' if before == after else '%s %s' % (before, after), m.numGlyphs == len(order))
def bitmap(path, index):
    face = freetype.Face(path)
    face.set_pixel_sizes(0, 96)
    face.load_glyph(index, freetype.FT_LOAD_RENDER | freetype.FT_LOAD_NO_HINTING)
    b = face.glyph.bitmap
    return (b.width, b.rows, bytes(b.buffer), face.glyph.bitmap_left, face.glyph.bitmap_top)
print('rendered', 'same' if bitmap(saved, order.index(name)) == bitmap(source, s.getGlyphID('aring')) else 'differs')
)";

// Copies "aring" from DejaVu Sans to the end of Liberation Sans with a private use code. The
// script then recomputes the head box and the 'maxp' fields, so statistics left at their old
// values would show up.
TEST(GlyphDataCopy, ACompositeArrivesWithItsComponentsItsCodeAndTheFontStatistics)
{
    QTemporaryDir dir;
    const QString target = copyInto(dir, kLiberationSans);
    std::string messages;
    {
        StdoutCapture out;
        QZOVffOTF source(QString::fromLatin1(kDejaVuSans), QZOVffNode::AccessRead);
        QZOVffOTF file(target);
        const int aring = gidOf(source, "aring");
        // Must be read before the copy, since the indices of the new glyphs are counted from it.
        const int count = file.fontNode(0)->numGlyphs();
        ASSERT_EQ(copyGlyphData(QZOVffXNode(&source), 0, QZOVffXNode(&file), 0, aring, -1, 0xE000, false, true)
                      .toStdString(),
                  "");
        // The two components come first, so the composite is named by its own index.
        EXPECT_EQ(file.fontNode(0)->numGlyphs(), count + 3);
        // With 681 glyphs before the copy, the components become 681 and 682 and the composite
        // 683, hence "GID683". The script finds the glyph in the saved font by this name.
        EXPECT_STREQ(file.fontNode(0)->glyphName(count + 2), QByteArray("GID" + QByteArray::number(count + 2)).constData());
        file.storeChildren();
        EXPECT_EQ(file.lastSaveStatus(), 0);
        messages = out.take();
    }
    // The literals hold for a target that starts with 681 glyphs. Another release of the font with
    // a different count needs new numbers here. The last argument is read as hexadecimal.
    EXPECT_EQ(runPython(kCompositeOracle, {target.toStdString(), kDejaVuSans, "GID683", "E000"}),
              "index 683 of 684\ncode GID683\ncomponent 681 same\ncomponent 682 same\nhead box same\n"
              "maxp same True\nrendered same")
        << messages;
    EXPECT_TRUE(otsAccepts(target));
}

// The recorded outline of a glyph of each font.
const char kOutlineOracle[] = R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import DecomposingRecordingPen
def outline(path, name):
    f = TTFont(path)
    gs = f.getGlyphSet()
    pen = DecomposingRecordingPen(gs)
    gs[name].draw(pen)
    return pen.value, gs[name].width
a, b = outline(sys.argv[1], sys.argv[2]), outline(sys.argv[3], sys.argv[4])
print('same' if a == b else 'differs\n%s\n%s' % (a, b))
print(TTFont(sys.argv[3])['cmap'].getBestCmap().get(0x1F600))
)";

// The script compares decomposed drawing commands and the advance width instead of stored bytes,
// so the two fonts may encode the same outline differently.
TEST(GlyphDataCopy, ACffGlyphDrawsTheSameInAnotherCffFontAndTakesACodeAboveTheBmp)
{
    QTemporaryDir dir;
    const QString target = copyInto(dir, kFreeSans);
    std::string messages;
    // Declared outside the block because the script needs the name after the font has been closed.
    QByteArray name;
    {
        StdoutCapture out;
        QZOVffOTF source(QString::fromLatin1(kFreeSerif), QZOVffNode::AccessRead);
        QZOVffOTF file(target);
        const int count = file.fontNode(0)->numGlyphs();
        // A single glyph is appended, so its index is the old glyph count; the name has to be
        // formed from the count before the copy.
        name = "GID" + QByteArray::number(count);
        EXPECT_EQ(copyGlyphData(QZOVffXNode(&source), 0, QZOVffXNode(&file), 0, gidOf(source, "g"), -1, 0x1F600,
                                false, true)
                      .toStdString(),
                  "");
        EXPECT_EQ(file.fontNode(0)->numGlyphs(), count + 1);
        file.storeChildren();
        EXPECT_EQ(file.lastSaveStatus(), 0);
        messages = out.take();
    }
    // The second expected line is the glyph that U+1F600 maps to in the saved font, which proves
    // that the code leads to the copied glyph.
    EXPECT_EQ(runPython(kOutlineOracle, {kFreeSerif, "g", target.toStdString(), name.toStdString()}),
              "same\n" + name.toStdString());
    EXPECT_TRUE(otsAccepts(target));
}

// The Unicode subtables of the saved font: each one's formats and glyph for
// U+1F600.
const char kSubtables[] = R"(
import sys
from fontTools.ttLib import TTFont
for t in TTFont(sys.argv[1])['cmap'].tables:
    print(t.platformID, t.platEncID, t.format, t.cmap.get(0x1F600))
)";

// Makes two copies of "B" in one target: the first takes over a code that is in use, the second
// needs a subtable the font does not have yet.
TEST(GlyphDataCopy, ACodeMappedAlreadyIsRepointedAndTheFilesKeepTheirOptions)
{
    QTemporaryDir dir;
    StdoutCapture opening;
    QZOVffOTF source(QString::fromLatin1(kDejaVuSans), QZOVffNode::AccessRead);
    const QString target = copyInto(dir, kLiberationSans);
    QZOVffOTF file(target);
    // Both files carry this option before the copy, so the checks below notice if copying without
    // hints removes it or leaves another option behind on the source.
    source.addAttribute("uglautohint");
    file.addAttribute("uglautohint");
    const int count = file.fontNode(0)->numGlyphs();
    const int b = gidOf(source, "B"), a = gidOf(file, "A");
    opening.take();
    // 'A' is mapped to Liberation's own glyph; the copy takes the code over.
    EXPECT_EQ(quietCopy(QZOVffXNode(&source), 0, QZOVffXNode(&file), 0, b, -1, 0x41, false, true), "");
    // The first copy got the index count. Its code has to be found on the new glyph and be gone
    // from the old 'A', since a code leads to one glyph within a subtable.
    EXPECT_EQ(file.fontNode(0)->unicodeOfGlyph(count), 0x41);
    EXPECT_NE(file.fontNode(0)->unicodeOfGlyph(a), 0x41);
    EXPECT_TRUE(source.hasAttribute("uglautohint"));
    EXPECT_TRUE(file.hasAttribute("uglautohint"));
    EXPECT_FALSE(source.hasAttribute("uglnohints"));

    // A code above the BMP: the preferred BMP subtable is copied as (3,10)
    // format 12, the only one that takes the code.
    std::string messages;
    {
        StdoutCapture out;
        EXPECT_EQ(copyGlyphData(QZOVffXNode(&source), 0, QZOVffXNode(&file), 0, b, -1, 0x1F600, false, true),
                  QString());
        file.storeChildren();
        EXPECT_EQ(file.lastSaveStatus(), 0);
        messages = out.take();
    }
    EXPECT_NE(messages.find("[NOTE] 'cmap' subtable platformID=3 encodingID=10 format=12 created for unicode "
                            "0x0001f600 > 0xffff."),
              std::string::npos)
        << messages;
    // The second copy follows the first, so its index is one higher.
    const std::string copy = "GID" + std::to_string(count + 1);
    // Each line reads platform, encoding, format and glyph. Format 4 and format 6 hold 16-bit
    // codes, so those three subtables show None for U+1F600 and just the new format 12 one names
    // the copy.
    EXPECT_EQ(runPython(kSubtables, {target.toStdString()}),
              "0 3 4 None\n1 0 6 None\n3 1 4 None\n3 10 12 " + copy);
    EXPECT_TRUE(otsAccepts(target));
}

// Each row breaks one condition, so the expected text tells which check refused the copy. The
// target file is shared by all rows, and a refused copy must leave neither a changed mark nor an
// extra glyph.
TEST(GlyphDataCopy, RefusedCopiesNameTheirCauseAndChangeNothing)
{
    QTemporaryDir dir;
    StdoutCapture opening;
    QZOVffOTF file(copyInto(dir, kLiberationSans));
    QZOVffOTF readOnly(QString::fromLatin1(kLiberationSans), QZOVffNode::AccessRead);
    // Serves as source and target at once, which the rows about self-copies and components need.
    const QZOVffXNode ref(&file);
    const int count = file.fontNode(0)->numGlyphs();
    const int aring = gidOf(file, "aring"), a = gidOf(file, "a");
    opening.take();
    const struct {
        QZOVffXNode source, target;
        // Valid indices run from 0 to count - 1, so count is the first one past the end. As a
        // source -1 is an error, while as a target it asks for a new glyph. Copying "aring" over
        // "a" is refused because "a" is one of its components, and the result would contain
        // itself.
        int sourceFont, from, to;
        bool hints;
        QString error;
    } cases[] = {
        {QZOVffXNode(), ref, 0, 5, -1, false, QStringLiteral("empty source file node")},
        {ref, QZOVffXNode(), 0, 5, -1, false, QStringLiteral("empty target file node")},
        {ref, QZOVffXNode(&readOnly), 0, 5, -1, false, QStringLiteral("no write permission for target file node")},
        {ref, ref, 3, 5, -1, false, QStringLiteral("missing source OTF main node")},
        {ref, ref, 0, -1, -1, false, QStringLiteral("invalid source glyph index -1")},
        {ref, ref, 0, count, -1, false, QStringLiteral("invalid source glyph index %1").arg(count)},
        {ref, ref, 0, 5, count, false, QStringLiteral("invalid target glyph index %1").arg(count)},
        {ref, ref, 0, 5, 5, true, QStringLiteral("refused to copy GID 5 to itself")},
        {ref, ref, 0, aring, a, false,
         QStringLiteral("cannot copy GID %1 to GID %2 which is a component of GID %1").arg(aring).arg(a)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        EXPECT_EQ(quietCopy(c.source, c.sourceFont, c.target, 0, c.from, c.to, 0, c.hints, true), c.error.toStdString());
        EXPECT_FALSE(file.isChanged());
        EXPECT_EQ(file.fontNode(0)->numGlyphs(), count);
    }
    // Without hints a glyph may be copied onto itself.
    EXPECT_EQ(quietCopy(ref, 0, ref, 0, 5, 5, 0, false, true), "");
    // The count is unchanged because an explicit target index replaces the glyph instead of
    // appending one.
    EXPECT_EQ(file.fontNode(0)->numGlyphs(), count);
}

// "aring" made a component of itself, as only a damaged font has it.
const char kCycle[] = R"(
import sys, shutil, struct
from fontTools.ttLib import TTFont
shutil.copyfile(sys.argv[1], sys.argv[2])
f = TTFont(sys.argv[1])
gid = f.getGlyphID('aring')
start = f.reader.tables['glyf'].offset + f['loca'][gid]
with open(sys.argv[2], 'r+b') as out:
    # After the glyph header and the first component's flags.
    out.seek(start + 12)
    out.write(struct.pack('>H', gid))
)";

// A copy that follows components without a limit would not come to an end on this font, so the
// nesting depth has to stop it.
TEST(GlyphDataCopy, ACycleOfComponentsEndsWithAnError)
{
    QTemporaryDir dir;
    const QString damaged = dir.filePath(QStringLiteral("cycle.ttf"));
    // The script skips the 10-byte glyph header and 2 bytes of flags, 12 in all, and overwrites
    // the first component's index with that of "aring" itself. The rest of the test needs this
    // file, hence the assertion.
    ASSERT_EQ(runPython(kCycle, {kLiberationSans, damaged.toStdString()}), "");
    StdoutCapture opening;
    QZOVffOTF source(damaged, QZOVffNode::AccessRead);
    QZOVffOTF file(copyInto(dir, kDejaVuSans));
    const int aring = gidOf(source, "aring");
    opening.take();
    const std::string error = quietCopy(QZOVffXNode(&source), 0, QZOVffXNode(&file), 0, aring, -1, 0, false, true);
    // rfind with position 0 can match only at the start, so this tests the prefix. The index after
    // it depends on where the limit was reached and is left open.
    EXPECT_EQ(error.rfind("component nesting too deep at GID ", 0), 0u) << error;
}

} // namespace
