// The CHA and variation sequence exports: rows and lines against fontTools'
// cmap of real fonts, read back through the project's CHA reader, and the
// failures that keep an existing file.
#include "chatable.h"
#include "exportfixture.h"
#include "fontexports.h"

#include <sstream>

using namespace exportfixture;

namespace {

// "glyph code" per CHA row (code -1 when the row has none), in file order.
std::string chaRows(const QString &path, std::string *header)
{
    // The file is read back through the CHA reader and flattened to the text form the oracle
    // prints, so that both can be compared as strings. Column names are appended to the header, so
    // the caller has to pass an empty one.
    ChaTable t;
    chatab_init(&t);
    std::string rows;
    // A file that cannot be read leaves the rows empty, which then fails the caller's comparison;
    // the table is freed on that path as well.
    if (chatab_read(QFile::encodeName(path).constData(), &t) == 0) {
        for (int i = 0; i < chatab_columns(&t); ++i)
            *header += std::string(i ? ";" : "") + chatab_column_name_at(&t, i);
        // Columns are found by name, so their order in the file does not matter to the rows. The
        // cells are read as 32-bit integers, which holds only while both columns keep that type.
        const int32_t gid = chatab_column_id(&t, "GlyInd"), uni = chatab_column_id(&t, "UNINum");
        const auto *g = static_cast<const int32_t *>(chatab_column_cells(&t, gid));
        const auto *u = static_cast<const int32_t *>(chatab_column_cells(&t, uni));
        // A missing glyph column ends the loop before its first row, and a missing code column
        // makes each code -1. A stored code of 0 or less also means none and is turned into the -1
        // that the oracle prints.
        for (int32_t r = 0; g && r < chatab_rows(&t); ++r)
            rows += std::to_string(g[r]) + " " + std::to_string(u && u[r] > 0 ? u[r] : -1) + "\n";
    }
    // The rows are copied into text by now, so the cell pointers are no longer used once the table
    // is freed.
    chatab_free(&t);
    return rows;
}

// The same rows from fontTools: per glyph its codes of the best cmap in
// ascending order, or one row without code.
const char *kChaOracle = R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
codes = {}
for c, n in f.getBestCmap().items():
    codes.setdefault(f.getGlyphID(n), []).append(c)
for g in range(len(f.getGlyphOrder())):
    for c in sorted(codes.get(g, [-1])):
        print(g, c)
)";

// DejaVu Sans gives a large cmap to compare, the changed LiberationSans a glyph known to have two
// codes. Both must yield one row for each pair of glyph and code, and a single row for a glyph
// without any.
TEST_F(Exports, ChaRowsAreOnePerGlyphAndUnicodeOfFontTools)
{
    // LiberationSans with U+0391 mapped to A as well.
    const QString font = path("twice.ttf");
    // Only Unicode subtables get the extra mapping, since 0x391 would mean something else in the
    // others. Glyph A is then reached from U+0041 and from U+0391.
    ASSERT_EQ(runPython(R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
for t in f['cmap'].tables:
    if t.isUnicode():
        t.cmap[0x391] = 'A'
f.save(sys.argv[2])
)",
                        {kLiberationSans, font.toStdString()}),
              "");
    // The order of the two fonts matters: both write font.cha, and the checks after the loop read
    // what the second one, the changed LiberationSans, left there.
    for (const QString &source : {QString::fromLatin1(kDejaVuSans), font}) {
        SCOPED_TRACE(source.toStdString());
        Opened opened(source);
        const QString cha = path("font.cha");
        StdoutCapture out;
        EXPECT_EQ(exportChaFile(opened.ref, 0, cha), QString());
        out.take();
        std::string header;
        // The script's output arrives without its last line break while chaRows ends each row with
        // one, so it is added back before comparing.
        EXPECT_EQ(chaRows(cha, &header), runPython(kChaOracle, {source.toStdString()}) + "\n");
        EXPECT_EQ(header, "GlyInd;ZOVNum;UNINum;PSName");
    }
    const std::string written = text(path("font.cha"));
    // Glyph 0 gets the number of glyphs, 681, in ZOVNum and the others their own index. A glyph
    // without a code leaves the field empty. Glyph 36 appears twice, its codes ascending, 0x0041
    // before 0x0391, and codes are an x with lower-case hexadecimal digits.
    const char *expected[] = {
        "Version 002.000\nStarttable\nGlyInd;ZOVNum;UNINum;PSName\n0;681;;.notdef\n1;1;;.null\n",
        "\n36;36;x0041;A\n36;36;x0391;A\n",
        "\n3;3;x00a0;uni00A0\n",
        "Endtable\n",
    };
    for (const char *e : expected)
        EXPECT_NE(written.find(e), std::string::npos) << e;
}

// The CHA export has to report a forced open or write error with the path in its message and leave
// the old file as it was, in the same way as the AFM export.
TEST_F(Exports, ChaAndUvsFailuresKeepAnExistingFile)
{
    Opened font(QString::fromLatin1(kLiberationSans));
    const QString kept = path("kept.cha");
    write(kept, "before");
    StdoutCapture out;
    for (ExportFileFailure failure : {ExportFileFailure::Open, ExportFileFailure::Write}) {
        const ExportFileFailure previous = setExportFileFailure(failure);
        const QString expected = failure == ExportFileFailure::Open ? QStringLiteral("no write access to file \"%1\"")
                                                                   : QStringLiteral("error writing file \"%1\"");
        EXPECT_EQ(exportChaFile(font.ref, 0, kept), expected.arg(kept));
        setExportFileFailure(previous);
        EXPECT_EQ(text(kept), "before");
    }
    // An empty node is refused before any file is touched, and the two exports word this
    // differently.
    EXPECT_EQ(exportChaFile(QZOVffXNode(), 0, kept), "missing font interface");
    EXPECT_EQ(exportUvsFile(QZOVffXNode(), 0, kept), "missing source font interface");
    // A font without variation sequences opens no file.
    EXPECT_EQ(exportUvsFile(font.ref, 0, path("none.uvs")), "missing UVS encoding list");
    out.take();
    // The missing sequence list must be noticed before the target is opened, or an empty none.uvs
    // would be left behind.
    EXPECT_FALSE(QFile::exists(path("none.uvs")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.cha"});
}

// Each line of the list against fontTools' format 14 subtable of member 0:
// its CID is the glyph of the pair (a default one through the Unicode
// cmap), and every non-default mapping has its line.
const char *kUvsOracle = R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1], fontNumber=0)
ros = f['CFF '].cff.topDictIndex[0].ROS
best = f.getBestCmap()
expected, nondefault = {}, set()
for t in f['cmap'].tables:
    if t.format == 14:
        for sel, pairs in t.uvsDict.items():
            for base, name in pairs:
                if name is None:
                    name = best.get(base)
                else:
                    nondefault.add((base, sel))
                if name:
                    expected[(base, sel)] = int(name[3:])
lines = open(sys.argv[2]).read().splitlines()
head = lines[0] == '# Registered %s-%s sequences' % (ros[0], ros[1])
wrong = seen = 0
got = set()
for l in lines[3:]:
    pair, coll, cid = l.split('; ')
    base, sel = (int(v, 16) for v in pair.split())
    got.add((base, sel))
    seen += 1
    wrong += coll != '%s-%s' % (ros[0], ros[1]) or cid != 'CID+%d' % expected.get((base, sel), -1)
print('header', head, 'lines', seen, 'wrong', wrong, 'missing nondefault', len(nondefault - got), 'of', len(nondefault))
)";

// The script skips the three header lines and compares the rest with the font's own subtable,
// taking the expected CID from the digits of the glyph name. It counts wrong lines and non-default
// sequences that have no line.
TEST_F(Exports, UvsOfTheCjkCollectionMatchesFontTools)
{
    Opened font(QString::fromLatin1(kNotoCjk));
    const QString uvs = path("noto.uvs");
    StdoutCapture out;
    ASSERT_EQ(exportUvsFile(font.ref, 0, uvs), QString());
    out.take();
    const std::string result = runPython(kUvsOracle, {kNotoCjk, uvs.toStdString()});
    EXPECT_NE(result.find("header True lines "), std::string::npos) << result;
    // The number of lines written is printed but not fixed here. What is fixed is that none is
    // wrong and that all 1468 non-default sequences are present.
    EXPECT_NE(result.find(" wrong 0 missing nondefault 0 of 1468"), std::string::npos) << result;
    const std::string written = text(uvs);
    // The collection in the first line is the font's Registry and Ordering, joined by a hyphen.
    EXPECT_EQ(written.rfind("# Registered Adobe-Identity sequences\n# Creator: ", 0), 0u) << written.substr(0, 200);
}

// A CID-keyed font of fontTools' making: Registry R, Ordering O, U+4E00 on
// CID 1200 and U+4E01 on CID 7; the sequence U+4E00 U+E0100 stands twice in
// its format 14 subtable, U+4E01 U+E0101 is a default one.
const char *kCidFont = R"(
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.cffLib import FDArrayIndex, FontDict, FDSelect, PrivateDict
from fontTools.ttLib.tables._c_m_a_p import cmap_format_14, cmap_format_4
names = ['.notdef', 'cid01200', 'cid00007']
fb = FontBuilder(1000, isTTF=False)
fb.setupGlyphOrder(names)
fb.setupCharacterMap({0x4E00: 'cid01200', 0x4E01: 'cid00007'})
def box():
    p = T2CharStringPen(500, None)
    p.moveTo((0, 0)); p.lineTo((500, 0)); p.lineTo((500, 500)); p.closePath()
    return p.getCharString()
fb.setupCFF('Test-CID', {'FullName': 'Test CID'}, {n: box() for n in names}, {})
fb.setupHorizontalMetrics({n: (500, 0) for n in names})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({'familyName': 'Test', 'styleName': 'Regular'})
fb.setupOS2()
fb.setupPost()
cff = fb.font['CFF '].cff
top = cff.topDictIndex[0]
top.ROS = (sys.argv[2], 'O', 0)
top.CIDCount = 2000
fd = FontDict()
fd.setCFF2(False)
fd.Private = top.Private
fd.Private.parent = fd
fdarray = FDArrayIndex()
fdarray.append(fd)
top.FDArray = fdarray
fds = FDSelect()
fds.format = 3
fds.gidArray = [0] * len(names)
top.FDSelect = fds
del top.Private
sub = cmap_format_14(14)
sub.platformID, sub.platEncID, sub.language = 0, 5, 0xFF
sub.cmap = {}
sub.uvsDict = {0xE0100: [(0x4E00, 'cid01200'), (0x4E00, 'cid01200')], 0xE0101: [(0x4E01, None)]}
fb.font['cmap'].tables.append(sub)
fb.save(sys.argv[1])
)";

// Glyph index and CID differ throughout this small font apart from glyph 0: index 1 is CID 1200
// and index 2 is CID 7. An export that wrote glyph indexes by mistake would give CID+1 and CID+2.
TEST_F(Exports, UvsOfACidKeyedFontNamesCidsInItsCollection)
{
    const QString font = path("cid.otf");
    // The second argument becomes the Registry, which is where the R of "R-O" in the lines below
    // comes from.
    ASSERT_EQ(runPython(kCidFont, {font.toStdString(), "R"}), "");
    Opened opened(font);
    const QString uvs = path("cid.uvs");
    StdoutCapture out;
    ASSERT_EQ(exportUvsFile(opened.ref, 0, uvs), QString());
    out.take();
    const std::string written = text(uvs);
    EXPECT_EQ(written.rfind("# Registered R-O sequences\n# Creator: ", 0), 0u) << written;
    // The date changes with each run, so the comparison starts after its line. If the line were
    // absent, substr would throw and the test would fail there.
    const std::string lines = written.substr(written.find("# Creation Date: "));
    // The sequence that stands twice in the subtable gets one line. The default one has no glyph
    // of its own and takes that of U+4E01 in the cmap, glyph 2, hence CID 7.
    EXPECT_EQ(lines.substr(lines.find('\n') + 1), "4E00 E0100; R-O; CID+1200\n4E01 E0101; R-O; CID+7\n");
    // Its CHA file has the CID column.
    StdoutCapture again;
    ASSERT_EQ(exportChaFile(opened.ref, 0, path("cid.cha")), QString());
    again.take();
    // The CID column stands before the names, which are built from the CIDs here. As before, glyph
    // 0 carries the glyph count, 3, in ZOVNum, while its CID is 0.
    EXPECT_EQ(text(path("cid.cha")), "Version 002.000\nStarttable\nGlyInd;ZOVNum;UNINum;CID;PSName\n0;3;;0;CID0\n"
                                     "1;1;x4e00;1200;CID1200\n2;2;x4e01;7;CID7\nEndtable\n");
}

} // namespace
