// The AFM export: real fonts read back by fontTools' afmLib against the
// font's own metrics, and small fixtures for scaling, rounding, texts beyond
// Latin-1, missing reference glyphs and failures.
#include "exportfixture.h"
#include "fontexports.h"

#include <sstream>

using namespace exportfixture;

namespace {

// Mismatches between the AFM and the font, as "name count" words.
const char *kAfmOracle = R"(
import sys, math
from fontTools.ttLib import TTFont
from fontTools.afmLib import AFM
from fontTools.pens.boundsPen import BoundsPen
f = TTFont(sys.argv[1])
afm = AFM(sys.argv[2])
upem = f['head'].unitsPerEm
s = 1000.0 / upem
def rnd(x):
    return math.trunc(x + 0.5) if x >= 0 else math.trunc(x - 0.5)
def box(b):
    return (math.floor(b[0] * s), math.floor(b[1] * s), math.ceil(b[2] * s), math.ceil(b[3] * s)) if upem != 1000 else tuple(b)
gs = f.getGlyphSet()
def bounds(n):
    if 'glyf' in f:
        g = f['glyf'][n]
        return (g.xMin, g.yMin, g.xMax, g.yMax) if hasattr(g, 'xMin') else (0, 0, 0, 0)
    pen = BoundsPen(gs)
    gs[n].draw(pen)
    return pen.bounds or (0, 0, 0, 0)
wx = bb = 0
first = ''
order = f.getGlyphOrder()
for n in order:
    code, width, b = afm._chars[n]
    adv = f['hmtx'].metrics[n][0]
    wx += width != (rnd(adv * s) if upem != 1000 else adv)
    if tuple(b) != box(bounds(n)):
        bb += 1
        first = first or ' first %s %s %s' % (n, tuple(b), box(bounds(n)))
pairs = []
for t in f['kern'].kernTables:
    for (l, r), v in t.kernTable.items():
        pairs.append((l, r, rnd(v * s) if upem != 1000 else v))
kpx = [tuple(l.split()[1:4]) for l in open(sys.argv[2]) if l.startswith('KPX ')]
wrongkpx = sum(1 for a, b in zip(kpx, pairs) if (a[0], a[1], int(a[2])) != b)
cmap = f.getBestCmap()
cap = rnd(bounds(cmap[0x48])[3] * s)
xh = rnd(bounds(cmap[0x78])[3] * s)
# Keys beyond the header's own: a line of a text cut by a line break.
known = {'FontName', 'FullName', 'FamilyName', 'Weight', 'ItalicAngle', 'IsFixedPitch', 'UnderlinePosition',
         'UnderlineThickness', 'Version', 'Notice', 'EncodingScheme', 'FontBBox', 'CapHeight', 'XHeight',
         'Ascender', 'Descender'}
stray = ','.join(sorted(set(afm._attrs) - known)) or 'none'
print('glyphs', len(order) - len(afm._chars), 'wx', wx, 'box', bb, 'pairs', len(kpx), 'wrongkpx', wrongkpx + abs(len(kpx) - len(pairs)),
      'cap', afm.CapHeight - cap, 'xheight', afm.XHeight - xh, 'stray', stray, 'notice', len(afm.Notice.split()), end=first + '\n')
)";

// The script reads the exported file and the font and prints counts of disagreements, so a good
// export gives zeros apart from the known boxes. Widths, boxes and kerning are scaled to 1000
// units per em by the script itself, which makes it an independent check of the exporter's
// rounding.
TEST_F(Exports, AfmOfRealFontsMatchesTheFontThroughFontTools)
{
    const struct {
        const char *font;
        int pairs;
        // True when the header must carry the comment on scaling from 2048 units; a font already
        // at 1000 units keeps its numbers unchanged.
        bool scaled;
        int wrongBoxes;
        int noticeWords; // the whole text, its lines joined
    } cases[] = {{kDejaVuSans, 2727, true, 0, 24}, {kFreeSerif, 49440, false, 25, 11}};
    // The 25 of FreeSerif are the CFF reader's: its box of dcaron and 24
    // others stops short of a contour that fontTools draws (615 against 597).
    for (const auto &c : cases) {
        SCOPED_TRACE(c.font);
        Opened font(QString::fromLatin1(c.font));
        const QString afm = path("font.afm");
        StdoutCapture out;
        // The exporter returns its error message, so an empty text means success. What it prints
        // meanwhile is captured and dropped.
        EXPECT_EQ(exportAfmFile(font.ref, 0, afm, false), QString());
        out.take();
        // In the expected line, glyphs counts those missing from the AFM, wx and box the wrong
        // widths and boxes, and pairs the KPX lines. The wrongkpx number adds mismatched pairs to
        // any difference in their count, so a lost pair cannot hide. The cap and xheight numbers
        // are differences, and stray names header keys that a text broken over two lines would
        // create. Only a font with wrong boxes gets the tail naming the first of them.
        EXPECT_EQ(runPython(kAfmOracle, {c.font, afm.toStdString()}),
                  "glyphs 0 wx 0 box " + std::to_string(c.wrongBoxes) + " pairs " + std::to_string(c.pairs)
                      + " wrongkpx 0 cap 0 xheight 0 stray none notice " + std::to_string(c.noticeWords)
                      + (c.wrongBoxes ? " first dcaron (25, -10, 597, 693) (25, -10, 615, 693)" : ""));
        const std::string written = text(afm);
        EXPECT_EQ(written.find("Comment Original metrics scaled by factor 1000/2048\n") != std::string::npos,
                  c.scaled);
        // "EndFontMetrics" and its line break are 15 characters, so the last match must begin
        // exactly there and nothing may follow it.
        EXPECT_EQ(written.rfind("EndFontMetrics\n"), written.size() - 15);
    }
}

// LiberationSans changed by fontTools: unitsPerEm 2000 (so a kerning value
// of -25 becomes -12.5; fontTools writes the pairs sorted), a copyright beyond Latin-1, no 'x' in the cmap.
const char *kFixture = R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
f['head'].unitsPerEm = 2000
for t in f['cmap'].tables:
    t.cmap.pop(0x78, None)
k = f['kern'].kernTables[0]
k.kernTable = {('A', 'V'): -25, ('V', 'A'): 25, ('T', 'o'): -3}
for rec in f['name'].names:
    if rec.nameID == 0:
        rec.string = 'Copyright \u00a9 \u03a9 Test\r\nSecond line\nThird line'
f.save(sys.argv[2])
)";

// With 2000 units per em each value is halved, which puts odd kerning values on a half. Halves go
// away from zero: -25 becomes -12.5 and then -13, 25 becomes 13, and -3 becomes -1.5 and then -2.
// Truncation or rounding towards even would give other numbers.
TEST_F(Exports, AfmScalesRoundsAndReducesTexts)
{
    const QString font = path("fixture.ttf");
    // The script prints only when something goes wrong, so empty output means that the font was
    // written; the rest of the test cannot run without it.
    ASSERT_EQ(runPython(kFixture, {kLiberationSans, font.toStdString()}), "");
    Opened opened(font);
    const QString afm = path("fixture.afm");
    StdoutCapture out;
    ASSERT_EQ(exportAfmFile(opened.ref, 0, afm, false), QString());
    out.take();
    const std::string written = text(afm);
    const char *expected[] = {
        "StartFontMetrics 3.0\nComment Copyright Copyright \xc2\xa9 ? Test Second line Third line\n",
        "Comment Original metrics scaled by factor 1000/2000\n",
        "\nXHeight 0\n",
        ("\nStartKernData\nStartKernPairs 3\nKPX A V -13\nKPX T o -2\nKPX V A 13\nEndKernPairs\nEndKernData\n"
         "EndFontMetrics\n"),
        " ; N .null ; B 0 0 0 0 ;\n",
    };
    for (const char *e : expected)
        EXPECT_NE(written.find(e), std::string::npos) << e;
    // Every glyph is unencoded.
    std::istringstream lines(written);
    // Matching "C " with its blank leaves out header lines such as Comment or CapHeight, which
    // begin with the same letter. Calling rfind with position 0 tests the start of the line only.
    std::string line;
    int charLines = 0, unencoded = 0;
    while (std::getline(lines, line))
        if (line.rfind("C ", 0) == 0) {
            ++charLines;
            unencoded += line.rfind("C -1 ;", 0) == 0;
        }
    // One line per glyph of the font; the CHA test finds the same 681 as the number written for
    // glyph 0.
    EXPECT_EQ(charLines, 681);
    EXPECT_EQ(unencoded, charLines);
    EXPECT_NE(written.find("Notice "), std::string::npos);
}

// The first two cases force a failure through a switch in the exporter, the third meets a real
// one, a folder that does not exist. The returned text has to name the target that was asked for.
TEST_F(Exports, AfmFailuresKeepAnExistingFile)
{
    Opened font(QString::fromLatin1(kLiberationSans));
    const QString afm = path("kept.afm");
    write(afm, "before");
    const struct {
        ExportFileFailure failure;
        const char *target; // relative to the folder
        QString expected;
    } cases[] = {
        {ExportFileFailure::Open, "kept.afm", QStringLiteral("no write access to file \"%1\"")},
        {ExportFileFailure::Write, "kept.afm", QStringLiteral("error writing file \"%1\"")},
        {ExportFileFailure::None, "missing/folder.afm", QStringLiteral("no write access to file \"%1\"")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        // The switch outlives the export, so the earlier value is put back at once; otherwise the
        // calls after the loop would still fail for the forced reason.
        const ExportFileFailure previous = setExportFileFailure(c.failure);
        StdoutCapture out;
        const QString target = path(c.target);
        EXPECT_EQ(exportAfmFile(font.ref, 0, target, false), c.expected.arg(target));
        out.take();
        setExportFileFailure(previous);
        EXPECT_EQ(text(afm), "before");
        // Hidden files are listed as well, so a partly written file left beside the target would
        // show up here.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.afm"});
    }
    // No file node, and GPOS kerning of a font without GPOS.
    EXPECT_EQ(exportAfmFile(QZOVffXNode(), 0, afm, false), "missing OTF file format node");
    // The last argument selects the source of the kerning: false used the 'kern' table in the
    // tests above, true asks for GPOS. The failed lookup comes back as the error text with its
    // code.
    Opened mono(QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf"));
    StdoutCapture out;
    EXPECT_EQ(exportAfmFile(mono.ref, 0, afm, true), "get_kern_values_from_gpos() failed with error code 2");
    out.take();
    // The kerning error must be found before the target is replaced, so the old contents survive
    // this path too.
    EXPECT_EQ(text(afm), "before");
}

} // namespace

namespace {

// LiberationSans whose 'maxp' claims no glyphs, and whose 'cmap', 'kern'
// and 'hhea' are gone: every export answers without a crash.
const char *kDamaged = R"(
import sys, struct
data = bytearray(open(sys.argv[1], 'rb').read())
n = struct.unpack('>H', data[4:6])[0]
for i in range(n):
    rec = 12 + 16 * i
    tag = bytes(data[rec:rec + 4])
    offset = struct.unpack('>I', data[rec + 8:rec + 12])[0]
    if tag == b'maxp':
        data[offset + 4:offset + 6] = b'\0\0'
    if tag in (b'cmap', b'kern', b'hhea') and sys.argv[3] == 'tables':
        data[rec:rec + 4] = tag.upper()[:3] + b'x'
open(sys.argv[2], 'wb').write(data)
)";

// Both variants set the glyph count in 'maxp' to 0; "tables" also renames three directory entries,
// 'cmap' for instance to 'CMAx', so that a lookup by tag no longer finds them. The second round
// exports over the files of the first.
TEST_F(Exports, FontsWithoutGlyphsOrTablesExportWithoutCrashing)
{
    for (const char *what : {"glyphs", "tables"}) {
        SCOPED_TRACE(what);
        const QString font = path("damaged.ttf");
        ASSERT_EQ(runPython(kDamaged, {kLiberationSans, font.toStdString(), what}), "");
        Opened opened(font);
        StdoutCapture out;
        EXPECT_EQ(exportAfmFile(opened.ref, 0, path("d.afm"), false), QString());
        EXPECT_EQ(exportChaFile(opened.ref, 0, path("d.cha")), QString());
        // The results of these two are left unchecked on purpose of the test's scope: for such a
        // font it is enough that the calls return.
        exportOutlineFontFile(opened.ref, 0, path("d.qj"));
        exportZfmFile(opened.ref, 0, path("d.zfm"));
        EXPECT_EQ(exportUvsFile(opened.ref, 0, path("d.uvs")), "missing UVS encoding list");
        out.take();
        const std::string afm = text(path("d.afm"));
        EXPECT_EQ(afm.rfind("EndFontMetrics\n"), afm.size() - 15) << afm;
        // With 'kern' still there only the empty metrics block is checked. Without the tables
        // there is no 'x' to measure, so XHeight is 0, and EndCharMetrics is followed directly by
        // the end of the file's metrics, with no kerning section between them.
        if (std::string(what) == "glyphs") {
            EXPECT_NE(afm.find("StartCharMetrics 0\nEndCharMetrics\n"), std::string::npos) << afm;
        } else {
            EXPECT_NE(afm.find("XHeight 0\n"), std::string::npos);
            EXPECT_NE(afm.find("EndCharMetrics\nEndFontMetrics\n"), std::string::npos) << afm;
        }
        // The closing line shows that the CHA export ran to its end and did not stop in the middle
        // of the table.
        EXPECT_NE(text(path("d.cha")).find("Endtable\n"), std::string::npos);
    }
}

} // namespace
