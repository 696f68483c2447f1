// The outline font file export of CFF fonts: FreeSerif numbered by its
// cmap against fontTools, the CHA listing read back, the numbering rules
// on small fonts built here, and the ZFM file.
#include "bezrexport.h"
#include "cffcharstrings.h"
#include "chatable.h"
#include "dafile.h"
#include "pythonrun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace cfftest;

namespace {

std::vector<std::string> posted;
void collect(int, const char *text)
{
    posted.emplace_back(text);
}

int countPosted(const std::string &prefix)
{
    int n = 0;
    for (const std::string &m : posted)
        n += m.rfind(prefix, 0) == 0;
    return n;
}

struct Dir {
    std::string path;
    Dir()
    {
        char pattern[] = "/tmp/bezrexportXXXXXX";
        path = mkdtemp(pattern) ? pattern : "/tmp";
    }
    ~Dir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string file(const char *name) const { return path + "/" + name; }
};

void put(Bytes &b, uint32_t v, int size)
{
    putOffset(b, v, size);
}

// A format 12 cmap of (code, glyph) pairs, one group each.
Bytes cmapOf(const std::vector<std::pair<uint32_t, uint32_t>> &pairs)
{
    Bytes b;
    put(b, 0, 2);
    put(b, 1, 2);
    put(b, 3, 2);
    put(b, 10, 2);
    put(b, 12, 4);
    put(b, 12, 2);
    put(b, 0, 2);
    put(b, uint32_t(16 + 12 * pairs.size()), 4);
    put(b, 0, 4);
    put(b, uint32_t(pairs.size()), 4);
    for (const auto &[code, glyph] : pairs) {
        put(b, code, 4);
        put(b, code, 4);
        put(b, glyph, 4);
    }
    return b;
}

Bytes fontFile(const Bytes &cff, const Bytes &cmap)
{
    std::vector<std::pair<std::string, Bytes>> tables = {{"CFF ", cff}};
    // In tag order, with the tables every font reader asks for.
    if (!cmap.empty())
        tables.push_back({"cmap", cmap});
    tables.push_back({"head", Bytes(54, 0)});
    tables.push_back({"hhea", Bytes(36, 0)});
    tables.push_back({"maxp", Bytes{0, 0, 0x50, 0, 0, 4}});
    Bytes out = {'O', 'T', 'T', 'O', 0, uint8_t(tables.size()), 0, 0, 0, 0, 0, 0};
    size_t at = 12 + 16 * tables.size();
    Bytes data;
    for (const auto &[tag, bytes] : tables) {
        out.insert(out.end(), tag.begin(), tag.end());
        put(out, 0, 4);
        put(out, uint32_t(at + data.size()), 4);
        put(out, uint32_t(bytes.size()), 4);
        data.insert(data.end(), bytes.begin(), bytes.end());
        while (data.size() % 4)
            data.push_back(0);
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

void writeFile(const std::string &path, const Bytes &bytes)
{
    if (FILE *f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

void writeText(const std::string &path, const std::string &text)
{
    writeFile(path, Bytes(text.begin(), text.end()));
}

std::string readText(const std::string &path)
{
    std::string text;
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

// Glyphs .notdef, space, exclam, quotedbl (a box each but .notdef); codes
// 0x20 for space and 0x1F600 for quotedbl; exclam has none.
std::string smallFont(const Dir &dir)
{
    FontSpec s;
    const std::string box = "0 0 rmoveto 100 0 rlineto 0 100 rlineto endchar";
    s.glyphs = {"endchar", box, box, box};
    const std::string path = dir.file("small.otf");
    writeFile(path, fontFile(buildFont(s).bytes, cmapOf({{0x20, 1}, {0x1F600, 3}})));
    return path;
}

// Opens without a jump buffer: these fonts never reach a fatal exit.
BezrContext *open(const std::string &path)
{
    int status = -1;
    BezrContext *c = bezr_context_new(path.c_str(), &status, collect, nullptr);
    EXPECT_EQ(status, 0);
    return c;
}

// The listing's glyph lines, without its head and end lines.
std::vector<std::string> listingRows(const std::string &path)
{
    std::vector<std::string> rows;
    std::istringstream in(readText(path));
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] >= '0' && line[0] <= '9')
            rows.push_back(line);
    return rows;
}

// The font header word of a be or zr file.
int headerWord(const std::string &path, int word)
{
    std::vector<int16_t> h(BEZR_FILE_WORDS);
    const int slot = 40, capacity = BEZR_FILE_WORDS;
    int mode = 1, status = 0;
    char kind = ' ';
    zrfile_control(&mode, &slot, path.c_str(), h.data(), &capacity, &kind, &status);
    if (status)
        return -100000 - status;
    mode = 5;
    zrfile_control(&mode, &slot, path.c_str(), h.data(), &capacity, &kind, &status);
    return h[word];
}

} // namespace

// FreeSerif without a CHA file: mapped glyphs take the lowest code of the
// first format 12 subtable, the others count up from the highest code; be
// files keep 16-bit numbers, so the 1638 codes above U+FFFF and the
// numbers made up above them are reported and skipped.
TEST(BezrExport, FreeSerifNumberedByItsCmap)
{
    const char *serif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";
    const std::string expected = runPython(R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
order = f.getGlyphOrder()
t = [s for s in f['cmap'].tables if s.format == 12][0]
rev = {}
for c, name in sorted(t.cmap.items()):
    rev.setdefault(name, c)
high = max(rev.values())
out = []
for name in order:
    if name in rev:
        out.append(rev[name])
    else:
        high += 1
        out.append(high)
print(' '.join(str(v) for v in out))
)",
                                           {serif});
    std::vector<long> numbers;
    {
        std::istringstream in(expected);
        long v;
        while (in >> v)
            numbers.push_back(v);
    }
    ASSERT_EQ(numbers.size(), 10537u) << expected.substr(0, 200);
    Dir dir;
    posted.clear();
    BezrContext *c = open(serif);
    ASSERT_NE(c, nullptr);
    const std::string be = dir.file("serif.be"), listing = dir.file("serif.cha");
    EXPECT_EQ(bezr_convert_font(c, nullptr, be.c_str(), "be", listing.c_str(), 1000, 0), 0);
    bezr_context_free(c);
    const std::vector<std::string> rows = listingRows(listing);
    ASSERT_EQ(rows.size(), numbers.size());
    int faults = 0, wide = 0;
    for (size_t g = 0; g < rows.size(); ++g) {
        const std::string want = std::to_string(g) + ";" + std::to_string(numbers[g]) + ";";
        if (rows[g].rfind(want, 0) != 0 && ++faults < 5)
            ADD_FAILURE() << rows[g] << " wanted " << want;
        wide += numbers[g] > 65534;
    }
    EXPECT_EQ(faults, 0);
    EXPECT_GE(wide, 1638);
    EXPECT_EQ(countPosted("[ERROR] character not written (rws status = 4)"), wide);
    EXPECT_EQ(headerWord(be, 58), int16_t(10537 - wide));
    // The listing reads back as a CHA table with every row.
    ChaTable table;
    chatab_init(&table);
    EXPECT_EQ(chatab_read(listing.c_str(), &table), 0);
    EXPECT_EQ(chatab_rows(&table), 10537);
    EXPECT_GE(chatab_column_id(&table, "ZOVNum"), 0);
    EXPECT_GE(chatab_column_id(&table, "PSName"), 0);
    const int32_t nameId = chatab_column_id(&table, "PSName"), zovId = chatab_column_id(&table, "ZOVNum");
    ChaValue key{}, result[2];
    key.text = "A";
    int32_t found = 0;
    chatab_get_value(&table, nameId, zovId, key, &found, result, 2);
    ASSERT_EQ(found, 1);
    EXPECT_EQ(chatab_column_kind(zovId) == 2 ? result[0].i32 : result[0].s16, 0x41);
    chatab_free(&table);
}

// The numbering rules and listing lines on the small font.
TEST(BezrExport, NumberingCases)
{
    Dir dir;
    const std::string font = smallFont(dir);
    const std::string cha = dir.file("layout.cha");
    writeText(cha, "Version 002.000\nStarttable\nGlyInd;ZOVNum;UNINum;ZOV_CID_Num;PSName;\n0;107;;CID_107;foo;\nEndtable\n");
    struct Case {
        const char *what;
        const char *cha;
        long conversionSwitch;
        std::vector<std::string> rows;
        const char *message;
    };
    const Case cases[] = {
        {"cmap codes, then numbers above the highest code", nullptr, 0,
         {"0;128513;;CID_128513;.notdef;", "1;32;x0020;CID_32;space;", "2;128514;;CID_128514;exclam;",
          "3;128512;x1f600;CID_128512;quotedbl;"},
         "[ERROR] no ZOV number for glyph index 2 using 128514\n"},
        {"switch 1: glyph indices, glyph 0 under the glyph count", nullptr, 1,
         {"0;4;;CID_4;.notdef;", "1;1;x0020;CID_1;space;", "2;2;;CID_2;exclam;", "3;3;x1f600;CID_3;quotedbl;"},
         "[INFO] Storing GID 0 as char num 4\n"},
        {"made-up numbers step over the reserved 108", cha.c_str(), 0,
         {"0;123;;CID_123;.notdef;", "1;109;x0020;CID_109;space;", "2;110;;CID_110;exclam;",
          "3;111;x1f600;CID_111;quotedbl;"},
         "[WARNING] \"space\" missing in layout list, ZOVNum 109 is made up\n"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        posted.clear();
        BezrContext *c = open(font);
        ASSERT_NE(c, nullptr);
        const std::string out = dir.file("out.qj"), listing = dir.file("out.cha");
        std::remove(out.c_str());
        EXPECT_EQ(bezr_convert_font(c, k.cha, out.c_str(), "qj", listing.c_str(), 1000, k.conversionSwitch), 0);
        bezr_context_free(c);
        EXPECT_EQ(listingRows(listing), k.rows);
        EXPECT_EQ(countPosted(k.message), 1) << k.message;
    }
}

// The listing's glyph names lose every blank, as the font's own strings
// may hold them; a font matrix that gives no units per em is read as 1000.
TEST(BezrExport, ListingNamesLoseTheirBlanks)
{
    Dir dir;
    FontSpec s;
    const std::string box = "0 0 rmoveto 100 0 rlineto 0 100 rlineto endchar";
    s.glyphs = {"endchar", box, box};
    s.strings = {"a b", " lead trail "};
    s.sids = {391, 392};
    s.topExtra = {139, 139, 139, 139, 139, 139, 12, 7}; // FontMatrix of zeros
    const std::string font = dir.file("blanks.otf");
    writeFile(font, fontFile(buildFont(s).bytes, cmapOf({{0x41, 1}, {0x42, 2}})));
    posted.clear();
    BezrContext *c = open(font);
    ASSERT_NE(c, nullptr);
    const std::string out = dir.file("out.qj"), listing = dir.file("out.cha");
    EXPECT_EQ(bezr_convert_font(c, nullptr, out.c_str(), "qj", listing.c_str(), 1000, 0), 0);
    bezr_context_free(c);
    EXPECT_GE(countPosted("[WARNING] invalid bodysize of 0 changed to 1000\n"), 1);
    const std::vector<std::string> rows = listingRows(listing);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], "1;65;x0041;CID_65;ab;");
    EXPECT_EQ(rows[2], "2;66;x0042;CID_66;leadtrail;");
}

// An existing output file is extended and keeps its header; a CHA file
// without its keys is refused with the Part's messages; a path that cannot
// be created gives 13.
TEST(BezrExport, OutputFiles)
{
    Dir dir;
    const std::string font = smallFont(dir), be = dir.file("kept.be");
    BezrContext *c = open(font);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(bezr_convert_font(c, nullptr, be.c_str(), "be", nullptr, 1000, 1), 0);
    EXPECT_EQ(headerWord(be, 59), 667);
    EXPECT_EQ(headerWord(be, 58), 4);
    // Again at another body, numbered by the cmap: the header stays that of
    // the first body, space is added under 32 and the numbers above U+FFFF
    // are skipped.
    EXPECT_EQ(bezr_convert_font(c, nullptr, be.c_str(), "be", nullptr, 2000, 0), 0);
    EXPECT_EQ(headerWord(be, 59), 667);
    EXPECT_EQ(headerWord(be, 60), 1000);
    EXPECT_EQ(headerWord(be, 58), 5);
    const std::string noKeys = dir.file("nokeys.cha");
    writeText(noKeys, "Version 002.000\nStarttable\nGlyInd;UNINum;\n0;x0020;\nEndtable\n");
    posted.clear();
    EXPECT_EQ(bezr_convert_font(c, noKeys.c_str(), dir.file("k.qj").c_str(), "qj", nullptr, 1000, 0), 0);
    EXPECT_EQ(countPosted("[ERROR] \"ZOVNum\" key missing in CHA file\n"), 1);
    EXPECT_EQ(countPosted("[NOTE] Cha file not used. Writing Unicodes / GIDs .\n"), 1);
    posted.clear();
    EXPECT_EQ(bezr_convert_font(c, nullptr, dir.file("no/such/dir.be").c_str(), "be", nullptr, 1000, 7),
              BEZR_OUTPUT_CREATE);
    EXPECT_EQ(countPosted("[WARNING] invalid CharNumConversionSwitch 7, using 0 instead\n"), 1);
    EXPECT_EQ(countPosted("[ERROR] unable to create new BE file"), 1);
    bezr_context_free(c);
}

// The ZFM file: the font's own texts first, the block's lines as fallback
// and appended, line 5 never, each line read within its 256 bytes.
TEST(BezrExport, ZfmFile)
{
    Dir dir;
    const std::string font = smallFont(dir), zfm = dir.file("m.zfm");
    std::vector<char> block(48 * 256, 0);
    auto setLine = [&](int k, const std::string &text) { std::memcpy(&block[256 * k], text.data(), text.size()); };
    setLine(1, "Version from block");
    setLine(4, "Comment four");
    setLine(5, "Comment five");
    // A line of 256 bytes without its terminator ends at the next line.
    setLine(9, std::string(256, 'w'));
    setLine(10, "Comment ten");
    BezrContext *c = open(font);
    ASSERT_NE(c, nullptr);
    posted.clear();
    EXPECT_EQ(bezr_write_zfm(c, zfm.c_str(), 0, block.data()), 0);
    const std::string text = readText(zfm);
    EXPECT_EQ(text, "StartFontMetrics\nFontName T\nVersion Version from block\nIsFixedPitch false\nSlant 0\n"
                    "Bodysize 1000\nUnderlinePosition -100\nUnderlineThickness 50\nComment four\n" +
                        std::string(256, 'w') + "\nComment ten\nEndFontMetrics\n");
    EXPECT_EQ(countPosted("[WARNING] FamilyName entry missing in ZFM output\n"), 1);
    EXPECT_EQ(countPosted("[WARNING] invalid bodysize 0, using 1000 instead\n"), 1);
    EXPECT_EQ(countPosted("[NOTE] writing ZFM data to \"" + zfm + "\n"), 1);
    EXPECT_EQ(bezr_write_zfm(c, nullptr, 1000, nullptr), BEZR_INVALID);
    EXPECT_EQ(bezr_write_zfm(c, dir.file("no/dir.zfm").c_str(), 1000, nullptr), BEZR_ZFM_OPEN);
    bezr_context_free(c);
}
