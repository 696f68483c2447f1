// Decode then encode the GSUB and GPOS of installed fonts: fontTools reads the
// same tables (extension wrappers aside), HarfBuzz shapes the same glyphs at
// the same positions, and ots-sanitize accepts what it accepted before.
#include "fontcopies.h"
#include "fonttoolsxml.h"
#include "sfntbytes.h"
#include <gtest/gtest.h>

#include "layoutdecode.h"
#include "layoutencode.h"
#include "layoutrelease.h"
#include "sfntfile.h"
#include "ttcfile.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Table tags are four ASCII characters packed with the first in the highest byte, so 0x47 0x53
// 0x55 0x42 reads G, S, U, B, the same order in which the tag stands in a font file.
constexpr uint32_t kGsub = 0x47535542;
constexpr uint32_t kGpos = 0x47504F53;

// One font to open through writeMember. Both strings are borrowed pointers, so a case built from a
// std::string is valid only as long as that string lives.
struct FontCase {
    const char *path;
    int index; // member of a collection, -1 for a single font
    // For the parameterised suite this becomes part of the test name, where googletest takes only
    // letters, digits and underscores. The loops further down use it as a mere label and may have
    // spaces in it.
    const char *name;
    // What encoding the GSUB gives.
    SfntStatus gsubStatus;
};

// Runs a shell command and gives back its standard output, or nothing when the pipe cannot be
// opened. The exit status is dropped, so callers judge a command by its text alone; that is why
// they append 2>&1, which turns an error message into a mismatch.
std::string run(const std::string &cmd)
{
    std::string out;
    FILE *pipe = popen(cmd.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[65536];
    size_t n;
    // A read may return fewer bytes than the buffer holds, so exactly n bytes are appended each
    // time; the loop ends when fread gives 0.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// Opens the font (or the collection member), lets edit change it and writes
// it as a single font to target.
bool writeMember(const FontCase &c, const QString &target, const std::function<void(SfntFont *)> &edit)
{
    // The encoded path has to stay in a named variable, because the write calls below take a
    // pointer into it.
    const QByteArray out = QFile::encodeName(target);
    if (c.index < 0) {
        SfntFont *font = nullptr;
        if (SfntRead(&font, c.path) != 0)
            return false;
        // The edit runs between reading and writing, so the same function serves to copy tables
        // out of a font, to replace them, or both.
        edit(font);
        const bool ok = SfntWrite(font, out.constData()) == 0;
        SfntClose(&font);
        return ok;
    }
    TTCFont *ttc = nullptr;
    if (TTCRead(&ttc, c.path) != 0)
        return false;
    // The order of the && matters: the member is counted only once unsharing has succeeded, and
    // the index is compared as unsigned, which is fine because negative values took the branch
    // above. An index equal to numFonts is refused.
    bool ok = TTCUnShare(ttc) == 0 && uint32_t(c.index) < ttc->header->numFonts;
    if (ok) {
        // The member belongs to the collection, so it is written through a borrowed pointer and
        // gets no SfntClose of its own; closing the collection comes last, after the write.
        SfntFont *font = ttc->header->fonts[c.index];
        edit(font);
        ok = SfntWrite(font, out.constData()) == 0;
    }
    TTCClose(&ttc);
    return ok;
}

// Swaps one table of an open font for the given bytes. The old entry is removed before the new one
// is added, so the font does not hold two entries of one tag. The result of the removal is not
// looked at, while a failed addition is reported as a test failure.
void replaceTable(SfntFont *font, uint32_t tag, const QByteArray &bytes)
{
    SfntRemoveTable(font, tag);
    SfntTableEntry entry{};
    entry.tag = tag;
    entry.length = uint32_t(bytes.size());
    // Rounds up to the next multiple of four above the size: 10 bytes get 12, 12 get 16, and 0
    // still gets 4. The zeroed tail lets the table be read in whole 32-bit words, as sfnt
    // checksums are summed, while entry.length keeps the true size. The block is not freed here.
    entry.data = static_cast<uint8_t *>(calloc(1, (size_t(bytes.size()) + 4) & ~size_t(3)));
    memcpy(entry.data, bytes.constData(), size_t(bytes.size()));
    EXPECT_EQ(SfntAddTable(font, &entry), 0);
}

// Gives a deep copy of a table, so that the bytes can be used after the font has been closed. A
// font without the table gives an empty array, which callers take as "nothing to test".
QByteArray entryBytes(SfntFont *font, uint32_t tag)
{
    SfntTableEntry *e = nullptr;
    if (!SfntFindTable(font, tag, &e))
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(e->data), qsizetype(e->length));
}

// What reencode found. The plain and extended statuses keep their initial 0 when decoding fails,
// so decoded has to be checked before they mean anything. A byte array stays empty when its
// encoding ended with an error.
struct Reencoded {
    // Also takes the status of resolving the extension lookups, so a failure there counts as a
    // failed decode.
    SfntStatus decoded = 0;
    SfntStatus plain = 0; // the table node's protocol: mode 0, on 7023 mode 1
    // Set when mode 0 ended in SFNT_OFFSET_OVERFLOW; plain and plainBytes then hold the outcome of
    // mode 1.
    bool retried = false;
    SfntStatus extended = 0; // mode 1 from the start
    QByteArray plainBytes;
    QByteArray extendedBytes;
};

// Encodes the model once in the given mode and copies the result into a QByteArray. The status
// goes out through the pointer, and the returned bytes are empty unless it is 0.
QByteArray encodeOnce(bool gpos, int mode, LayoutTable *table, SfntStatus *status, uint32_t capacity = 10000000)
{
    uint8_t *out = nullptr;
    // The length works both ways: the encoder is given the starting capacity in it and leaves the
    // number of bytes written.
    uint32_t length = capacity;
    *status = gpos ? SfntIntExtGposExtended(mode, table, &out, &length)
                   : SfntIntExtGsubExtended(mode, table, &out, &length);
    QByteArray bytes;
    if (!*status)
        bytes = QByteArray(reinterpret_cast<const char *>(out), qsizetype(length));
    // Freed whatever the status was. The pointer starts as null, so this also holds when the
    // encoder gave no block back.
    std::free(out);
    return bytes;
}

// edit, when given, changes the decoded model before it is encoded, as an
// edit in the table's node does.
Reencoded reencode(uint32_t tag, const QByteArray &bytes, const std::function<void(LayoutTable *)> &edit = {})
{
    // Anything other than the GPOS tag is handled as GSUB, here and in the choice of decoder,
    // encoder and release function below.
    const bool gpos = tag == kGpos;
    Reencoded r;
    LayoutTable *table = nullptr;
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    r.decoded = gpos ? SfntExtIntGpos(data, size_t(bytes.size()), &table)
                     : SfntExtIntGsub(data, size_t(bytes.size()), &table);
    if (r.decoded || !table)
        return r;
    // The extension lookup type is 9 in GPOS and 7 in GSUB. This comes before the edit so that an
    // edit meets lookups under their real type: moveFirstPair, for one, insists on type 2 and
    // would stop at a wrapped pair lookup.
    r.decoded = LayoutResolveExtensionLookups(&table->lookupList, gpos ? 9 : 7);
    if (!r.decoded && edit)
        edit(table);
    if (!r.decoded) {
        // The same model is encoded up to four times from here on, so the comparisons also depend
        // on an encoding leaving the model as it found it.
        r.plainBytes = encodeOnce(gpos, 0, table, &r.plain);
        // Only an offset overflow leads to a second try; another error stays in r.plain for the
        // caller to see. The retry overwrites both the bytes and the status of the first try.
        if (r.plain == SFNT_OFFSET_OVERFLOW) {
            r.retried = true;
            r.plainBytes = encodeOnce(gpos, 1, table, &r.plain);
        }
        r.extendedBytes = encodeOnce(gpos, 1, table, &r.extended);
        // A block far too small grows to the same table.
        SfntStatus grown = 0;
        // Bytes and status are both compared, so an encoding that fails from the large block has
        // to fail in the same way from the one of 16 bytes.
        EXPECT_EQ(encodeOnce(gpos, 1, table, &grown, 16), r.extendedBytes);
        EXPECT_EQ(grown, r.extended);
    }
    // The model is released last, by the function that matches its table kind, once no encoding
    // needs it.
    if (gpos)
        freeGposTable(&table);
    else
        freeGsubTable(&table);
    return r;
}

// fontTools' XML of the tables of each file against the first file's, with
// extension lookups replaced by what they wrap; one line per difference.
const char *kCompare = R"(import sys, io
from fontTools.ttLib import TTFont
from fontTools.misc.xmlWriter import XMLWriter
def dump(path, tag):
    f = TTFont(path)
    if tag not in f:
        return ''
    t = f[tag].table
    ext = 7 if tag == 'GSUB' else 9
    if t.LookupList:
        for lk in t.LookupList.Lookup:
            if lk.LookupType == ext and lk.SubTable:
                lk.LookupType = lk.SubTable[0].ExtensionLookupType
                lk.SubTable = [s.ExtSubTable for s in lk.SubTable]
    b = io.BytesIO()
    f[tag].toXML(XMLWriter(b), f)
    return b.getvalue().decode('utf-8')
for tag in sys.argv[1].split(','):
    want = dump(sys.argv[2], tag).splitlines()
    for other in sys.argv[3:]:
        got = dump(other, tag).splitlines()
        if got == want:
            continue
        for i, (x, y) in enumerate(zip(want, got)):
            if x != y:
                print(other.split('/')[-1], tag, 'line', i, x.strip(), '|', y.strip())
                break
        else:
            print(other.split('/')[-1], tag, 'lines', len(want), len(got))
print('compared')
)";

// Gives the glyphs and positions hb-shape prints for a text, set top to bottom when vertical is
// true. Path and text are put between single quotes for the shell, so neither may contain one.
// Error output is part of the result and so is compared too.
std::string shape(const QString &font, const char *text, bool vertical)
{
    const std::string cmd = std::string("/usr/bin/hb-shape ") + (vertical ? "--direction=ttb " : "") + "'"
                            + QFile::encodeName(font).toStdString() + "' '" + text + "' 2>&1";
    return run(cmd);
}

// Holds no state of its own: each font is one parameter, and each test makes its own temporary
// directory.
class LayoutEncodeFonts : public ::testing::TestWithParam<FontCase> {};

// Takes one installed font through decode and encode, then compares three files: the font with its
// own tables, with the plain encoding and with the extended one. All three pass through
// writeMember, so a difference between them comes from the replaced tables and not from rewriting
// the font.
TEST_P(LayoutEncodeFonts, RoundTripSaysTheSame)
{
    const FontCase &c = GetParam();
    if (!QFile::exists(QString::fromLatin1(c.path)))
        GTEST_SKIP() << c.path << " is not installed";
    QTemporaryDir dir;
    std::map<uint32_t, QByteArray> original;
    // Writing the baseline and copying the tables out happen in one pass. A collection member
    // comes out as a font of its own, which the tools below can open without being told an index.
    ASSERT_TRUE(writeMember(c, dir.filePath("base.otf"), [&](SfntFont *font) {
        for (uint32_t tag : {kGsub, kGpos})
            original[tag] = entryBytes(font, tag);
    }));
    std::map<uint32_t, Reencoded> encoded;
    std::string tags;
    for (uint32_t tag : {kGsub, kGpos}) {
        // A font may lack one of the tables; it is then left out of both the encoded map and the
        // tag list, so nothing is replaced or compared for it.
        if (original[tag].isEmpty())
            continue;
        const char *name = tag == kGsub ? "GSUB" : "GPOS";
        SCOPED_TRACE(name);
        Reencoded r = reencode(tag, original[tag]);
        // The expected status in the case concerns GSUB only; a GPOS has to encode without error
        // for each font.
        const SfntStatus expected = tag == kGsub ? c.gsubStatus : 0;
        EXPECT_EQ(r.decoded, 0);
        EXPECT_EQ(r.plain, expected);
        EXPECT_EQ(r.extended, expected);
        encoded[tag] = r;
        // Builds the first argument of the compare script, which splits it at commas: "GSUB,GPOS"
        // when both tables are there, a single name otherwise.
        tags += std::string(tags.empty() ? "" : ",") + name;
    }
    // Writes the font with one of the two sets of encoded tables, chosen by a pointer to the
    // member of Reencoded. Where an encoding gave no bytes the original table stays in place, so a
    // case that expects an error still yields a complete font for the comparisons.
    const auto withTables = [&](const char *file, QByteArray Reencoded::*which) {
        const QString path = dir.filePath(QString::fromLatin1(file));
        EXPECT_TRUE(writeMember(c, path, [&](SfntFont *font) {
            for (auto &[tag, r] : encoded)
                if (!(r.*which).isEmpty())
                    replaceTable(font, tag, r.*which);
        }));
        return path;
    };
    const QString plain = withTables("plain.otf", &Reencoded::plainBytes);
    const QString extended = withTables("extended.otf", &Reencoded::extendedBytes);
    const QString base = dir.filePath("base.otf");

    QFile script(dir.filePath("compare.py"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(kCompare);
    script.close();
    const std::string report =
        run("/usr/bin/python3 '" + QFile::encodeName(script.fileName()).toStdString() + "' " + tags + " '"
            + QFile::encodeName(base).toStdString() + "' '" + QFile::encodeName(plain).toStdString() + "' '"
            + QFile::encodeName(extended).toStdString() + "' 2>&1");
    // The script prints one line per differing table and then "compared". Asking for exactly that
    // last line rejects a difference as well as a Python error, and also a script that stopped
    // early without a word.
    EXPECT_EQ(report, "compared\n");

    // The texts are there to make the lookups act: kerning pairs, f ligatures, marks on base
    // letters, other scripts and one vertical run. The literal with the combining marks is split
    // before its "e" because e is a hex digit and would otherwise be read as part of the escape
    // \x81.
    const struct {
        const char *text;
        bool vertical;
    } strings[] = {{"AVAWAY To", false}, {"ffi fl office", false}, {"a\xCC\x81" "e\xCC\xA3\xCC\x82 n\xCC\x83", false},
                   {"\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", false},
                   // Devanagari clusters that FreeSerif's chained context format 1 lookups take.
                   {"\xE0\xA4\xA6\xE0\xA5\x8D\xE0\xA4\xA6\xE0\xA5\x8D\xE0\xA4\xB5 "
                    "\xE0\xA4\x97\xE0\xA5\x8D\xE0\xA4\xA6\xE0\xA5\x8D\xE0\xA4\xB0",
                    false},
                   {"\xE3\x80\x8C\xE6\x97\xA5\xE6\x9C\xAC\xE3\x80\x8D\xE3\x83\xBC\xE3\x80\x82", true}};
    for (const auto &s : strings) {
        SCOPED_TRACE(s.text);
        const std::string want = shape(base, s.text, s.vertical);
        // Without this, a tool that printed nothing for all three fonts would pass as agreement.
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(shape(plain, s.text, s.vertical), want);
        EXPECT_EQ(shape(extended, s.text, s.vertical), want);
    }
    // An installed font may be refused by the sanitizer as it stands. The rewritten files are
    // therefore held to acceptance only when the baseline, written the same way, is accepted.
    if (otsAccepts(base)) {
        EXPECT_TRUE(otsAccepts(plain));
        EXPECT_TRUE(otsAccepts(extended));
    }
}

// A version 1.1 GSUB made from DejaVuSans's: the 1.0 body behind a 14-byte
// header and FeatureVariations with one record behind it, whose condition
// has the given format (2 cannot be kept: its size is not known).
QByteArray withFeatureVariations(const QByteArray &table, uint16_t conditionFormat)
{
    // Four more bytes than the source: a 1.0 header is a version and three 16-bit offsets, 10
    // bytes, and version 1.1 adds one 32-bit offset.
    Bytes b(size_t(table.size()) + 4);
    // Moves everything behind the old header from byte 10 to byte 14. The table must have at least
    // 10 bytes, or the subtraction wraps; the test asserts this before it calls.
    std::memcpy(b.data() + 14, table.constData() + 10, size_t(table.size()) - 10);
    put32(b, 0, 0x00010001);
    // The script, feature and lookup list offsets at bytes 4, 6 and 8 count from the start of the
    // table, so each grows by the 4 bytes the body moved: a list at 10 is now at 14. Offsets
    // inside the lists count from their own tables and stay right.
    for (int i = 0; i < 3; ++i)
        put16(b, 4 + 2 * i, uint16_t(be16(Bytes(table.begin(), table.begin() + 10), 4 + 2 * i) + 4));
    // Keeps the 16-bit words that follow on an even offset. It has to come before the offset at
    // byte 10 is stored, which takes the padded size.
    if (b.size() % 2)
        b.push_back(0);
    put32(b, 10, uint32_t(b.size()));
    // Offsets here count from the table that holds them. The header and its one record take 16
    // bytes, so the condition set is at 16. Its count and 32-bit offset take 6, so the condition
    // is at 22, and its 8 bytes end at 30, where the substitution starts. That one takes 12 bytes
    // up to the replacement feature at 42, which has no parameters and lists lookup 0. The
    // condition covers axis 0 from 0 to 0x4000, which is 1.0 in 2.14 fixed point.
    const uint16_t fv[] = {1, 0, 0, 1, /*record*/ 0, 16, 0, 30, /*condition set*/ 1, 0, 6,
                           /*condition*/ conditionFormat, 0, 0, 0x4000,
                           /*substitution*/ 1, 0, 1, 0, 0, 12, /*feature*/ 0, 1, 0};
    // Font data is big-endian, so each word goes out high byte first whatever the machine's own
    // order is.
    for (uint16_t v : fv) {
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
    }
    return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
}

// Runs the same table through reencode twice, changing only the condition format. Both runs have
// to succeed; what differs is whether the variations come back or the table returns to version
// 1.0.
TEST(LayoutEncodeVariations, KeptFeatureVariationsAreWrittenBack)
{
    const char *source = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!QFile::exists(QString::fromLatin1(source)))
        GTEST_SKIP() << source << " is not installed";
    QTemporaryDir dir;
    const QByteArray plain = tableOf(QString::fromLatin1(source), kGsub);
    // withFeatureVariations subtracts the 10-byte header from this size, so an absent or cut table
    // must stop the test here.
    ASSERT_GT(plain.size(), 10);
    const struct {
        const char *name;
        uint16_t conditionFormat;
        uint32_t version;
    } cases[] = {{"kept", 1, 0x00010001}, {"not kept", 2, 0x00010000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray varied = withFeatureVariations(plain, c.conditionFormat);
        const Reencoded r = reencode(kGsub, varied);
        ASSERT_EQ(r.decoded, 0);
        ASSERT_EQ(r.plain, 0);
        const Bytes written(r.plainBytes.begin(), r.plainBytes.end());
        // The version is the first 32-bit word of the table, so it tells on its own whether the
        // encoder wrote the longer header.
        EXPECT_EQ(be32(written, 0), c.version);
        // The case name becomes part of a file name, where "not kept" turns into "not_kept".
        const QString name = QString::fromLatin1(c.name).replace(' ', '_');
        const std::string before = fontToolsTableXml(
            QFile::encodeName(fontWithTable(dir, source, qPrintable(name + "-in.ttf"), kGsub, varied)).toStdString(),
            "GSUB");
        const std::string after = fontToolsTableXml(
            QFile::encodeName(fontWithTable(dir, source, qPrintable(name + "-out.ttf"), kGsub, r.plainBytes))
                .toStdString(),
            "GSUB");
        // Two empty dumps would compare equal, so the re-encoded table must first be shown to have
        // been read at all.
        ASSERT_FALSE(after.empty());
        if (c.version == 0x00010001) {
            EXPECT_NE(after.find("<FeatureVariations>"), std::string::npos);
            EXPECT_EQ(after, before);
        } else {
            // Searched without angle brackets, so that the name is found in whatever form the XML
            // might have it.
            EXPECT_EQ(after.find("FeatureVariations"), std::string::npos);
            // With the variations dropped, the rest has to read exactly like the GSUB of the font
            // the table was made from. This shows that nothing else was lost with them and that
            // the moved offsets were followed correctly.
            EXPECT_EQ(after, fontToolsTableXml(source, "GSUB"));
        }
    }
}

// Every glyph pair of the pair lookups of a GPOS as fontTools reads it: a
// line "lookup first second" and the value fields of both glyphs (devices
// left out) for pairs of format 1, the first subtable that holds a pair
// taking it; a digest for each class subtable; then the subtable count of
// each lookup.
const char *kPairDump = R"(import sys, hashlib
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
gid = f.getGlyphID
fields = ('XPlacement', 'YPlacement', 'XAdvance', 'YAdvance')
def vals(v):
    return ' '.join(str(getattr(v, n, 0) or 0) if v is not None else '0' for n in fields)
seen = {}
for li, lk in enumerate(f['GPOS'].table.LookupList.Lookup):
    subs = lk.SubTable
    if lk.LookupType == 9:
        subs = [s.ExtSubTable for s in subs]
    print('subtables', li, len(subs))
    classes = 0
    for s in subs:
        if s.LookupType != 2:
            continue
        if s.Format == 1:
            for first, ps in zip(s.Coverage.glyphs, s.PairSet):
                for r in ps.PairValueRecord:
                    key = '%d %d %d' % (li, gid(first), gid(r.SecondGlyph))
                    if key not in seen:
                        seen[key] = vals(getattr(r, 'Value1', None)) + ' | ' + vals(getattr(r, 'Value2', None))
        else:
            text = repr((s.Coverage.glyphs, sorted(s.ClassDef1.classDefs.items()), sorted(s.ClassDef2.classDefs.items()),
                         [[(vals(getattr(c, 'Value1', None)), vals(getattr(c, 'Value2', None))) for c in r.Class2Record]
                          for r in s.Class1Record]))
            seen['class %d %d' % (li, classes)] = hashlib.md5(text.encode()).hexdigest()
            classes += 1
for key in sorted(seen):
    print(key + ' = ' + seen[key])
)";

// The pair lookups of a font as kPairDump reads them: key and value of each
// line, and the subtable count of each lookup under "subtables L".
std::map<std::string, std::string> pairsOf(const QTemporaryDir &dir, const QString &font)
{
    // The script is written on the first call for a directory and found there by later ones, since
    // each case reads several fonts.
    QFile script(dir.filePath("pairs.py"));
    if (!script.exists() && script.open(QIODevice::WriteOnly)) {
        script.write(kPairDump);
        script.close();
    }
    const std::string text = run("/usr/bin/python3 '" + QFile::encodeName(script.fileName()).toStdString() + "' '"
                                 + QFile::encodeName(font).toStdString() + "' 2>&1");
    std::map<std::string, std::string> pairs;
    size_t at = 0;
    while (at < text.size()) {
        // The last line may lack a newline, in which case it runs to the end of the text.
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t eq = line.find(" = ");
        // Tested before the " = " form. The line is cut at its last space, so "subtables 1 2" is
        // stored as key "subtables 1" with value "2".
        if (line.rfind("subtables ", 0) == 0) {
            const size_t space = line.rfind(' ');
            pairs[line.substr(0, space)] = line.substr(space + 1);
        } else if (eq != std::string::npos) {
            // The separator is three characters long: "0 5 9 = 0 0 -7 0 | 0 0 0 0" gives the key
            // "0 5 9" and the rest as value.
            pairs[line.substr(0, eq)] = line.substr(eq + 3);
        } else {
            // Whatever fits neither form, such as a Python traceback, is gathered under one key,
            // so a failed script shows up in the result instead of looking like a font without
            // pairs.
            pairs["unread"] += line + "\n";
        }
    }
    return pairs;
}

// The value line of a pair with the x advance of its first glyph moved by delta.
std::string movedAdvance(const std::string &values, int delta)
{
    // A value line has four fields for each glyph with a bar between: x placement, y placement, x
    // advance, y advance. Word 2 is thus the x advance of the first glyph, and a delta of -7 turns
    // "0 0 -30 0 | 0 0 0 0" into "0 0 -37 0 | 0 0 0 0".
    std::vector<std::string> words;
    size_t at = 0;
    while (at <= values.size()) {
        size_t end = values.find(' ', at);
        if (end == std::string::npos)
            end = values.size();
        words.push_back(values.substr(at, end - at));
        at = end + 1;
    }
    // A value with fewer than three words, such as the digest of a class subtable, has no advance
    // to move and comes back unchanged.
    if (words.size() < 3)
        return values;
    words[2] = std::to_string(std::stoi(words[2]) + delta);
    std::string out;
    for (const std::string &w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

// The first glyph of pair set i of a format-1 pair subtable.
uint16_t firstGlyph(const PairPosFormat1Subtable *s, uint16_t i)
{
    // Pair sets stand in coverage order, so the glyph at coverage index i is the one that owns set
    // i. In format 1 the glyph list is indexed by it directly.
    if (s->coverage->coverageFormat == 1)
        return static_cast<const CoverageFormat1 *>(s->coverage->format)->glyphArray[i];
    const auto *f = static_cast<const CoverageFormat2 *>(s->coverage->format);
    for (uint16_t r = 0; r < f->rangeCount; ++r) {
        const RangeRecord &range = f->rangeRecords[r];
        // A range covers as many coverage indexes as it has glyphs. With glyphs 5 to 9 starting at
        // coverage index 10, i = 12 is inside and gives glyph 5 + 2 = 7. The sums are done in int,
        // so they do not wrap at 16 bits.
        if (i >= range.startCoverageIndex && i <= range.startCoverageIndex + (range.endGlyphId - range.startGlyphId))
            return uint16_t(range.startGlyphId + (i - range.startCoverageIndex));
    }
    // Reached when no range covers i; glyph 0 then makes a key that the caller looks up before
    // using it.
    return 0;
}

// Moves the x advance of the first glyph of record 0 of pair set i by delta,
// in the model and in the expected reading.
void moveFirstPair(LayoutTable *table, uint16_t lookup, uint16_t subtable, uint16_t i, int delta,
                   std::map<std::string, std::string> *expected)
{
    // The fatal assertions return from this function only, which is why it returns void. They also
    // have to stand in this order, as each one guards the index or cast that follows.
    ASSERT_LT(lookup, table->lookupList.lookupCount);
    const LookupTable &l = table->lookupList.lookups[lookup];
    ASSERT_EQ(l.lookupType, 2);
    ASSERT_LT(subtable, l.subTableCount);
    ASSERT_EQ(l.subTables[subtable].SubstFormat, 1);
    // The subtable pointer is untyped; lookup type 2 and format 1, checked just above, are what
    // make this cast right.
    auto *s = static_cast<PairPosFormat1Subtable *>(l.subTables[subtable].subtable);
    ASSERT_LT(i, s->pairSetCount);
    // Bit 0x0004 says that the first glyph's value has an x advance. Without it the record has no
    // such field to change.
    ASSERT_TRUE(s->valueFormat1 & 0x0004);
    PairValueRecord &r = s->pairSets[i].pairValueRecords[0];
    // Only fields whose bit is set are stored, in bit order, so the place of the x advance depends
    // on the two placement bits before it: format 0x0004 gives k = 0, 0x0005 gives 1 and 0x0007
    // gives 2.
    const int k = (s->valueFormat1 & 1) + ((s->valueFormat1 >> 1) & 1);
    r.value1->values[k] = int16_t(r.value1->values[k] + delta);
    // Built in the form kPairDump prints: lookup, first glyph, second glyph. That script keeps the
    // first subtable holding a pair, so the expected value may be changed only if no earlier
    // subtable has the same pair. Both uses below edit subtable 0.
    const std::string key = std::to_string(lookup) + " " + std::to_string(firstGlyph(s, i)) + " "
                            + std::to_string(r.secondGlyph);
    // Checked before the map is indexed, since operator[] would quietly add an empty entry for a
    // pair that fontTools did not read.
    ASSERT_TRUE(expected->count(key)) << key;
    (*expected)[key] = movedAdvance((*expected)[key], delta);
}

// 200 first glyphs that share one set of 90 pairs, as fontTools writes them:
// 72 KB when every first glyph gets a copy of its own. The first glyphs run
// together (a coverage of one range) or, every other glyph, apart (a list).
const char *kSharedPairs = R"(import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
step = int(sys.argv[2])
names = ['.notdef'] + ['g%d' % i for i in range(1, 491)]
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(names)
fb.setupCharacterMap({0x100 + i: n for i, n in enumerate(names[1:])})
pen = TTGlyphPen(None); pen.moveTo((0, 0)); pen.lineTo((0, 500)); pen.lineTo((400, 0)); pen.closePath()
g = pen.glyph()
fb.setupGlyf({n: g for n in names})
fb.setupHorizontalMetrics({n: (500, 0) for n in names})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupOS2(); fb.setupPost(); fb.setupNameTable({'familyName': 'Pairs', 'styleName': 'Regular'})
rules = ['pos g%d g%d %d;' % (1 + step * f, s, -(s % 50) - 1) for f in range(200) for s in range(401, 491)]
fb.addOpenTypeFeatures('feature kern {\n' + '\n'.join(rules) + '\n} kern;\n')
fb.font.save(sys.argv[1])
)";

// A copy of a font whose format-3 anchors fontTools writes as format 1: the
// variation devices of Inter's anchors do not concern its pairs.
const char *kPlainAnchors = R"(import sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otTables as ot
f = TTFont(sys.argv[1])
def walk(o, seen):
    if id(o) in seen:
        return
    seen.add(id(o))
    if isinstance(o, ot.Anchor):
        if o.Format == 3:
            o.XDeviceTable = None; o.YDeviceTable = None; o.Format = 1
    elif isinstance(o, list):
        for x in o:
            walk(x, seen)
    elif isinstance(o, ot.BaseTable):
        for x in vars(o).values():
            walk(x, seen)
walk(f['GPOS'].table.LookupList, set())
f.save(sys.argv[2])
)";

// For each source the test reads all pairs with fontTools, edits the decoded model and the
// expected readings side by side, encodes, and reads the pairs back from both results. It also
// checks into how many subtables the edited lookup was written.
TEST(LayoutEncodeBigPairs, EveryPairReadsAsBeforeWithTheEdits)
{
    QTemporaryDir dir;
    const char *inter = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";
    // This file comes into being only when Inter is installed; the loop over the cases later tests
    // for it and passes over the case if it is not there.
    const QString interCopy = dir.filePath("inter.ttf");
    if (QFile::exists(QString::fromLatin1(inter))) {
        QFile strip(dir.filePath("anchors.py"));
        ASSERT_TRUE(strip.open(QIODevice::WriteOnly));
        strip.write(kPlainAnchors);
        strip.close();
        // The script prints nothing when it succeeds, so any output is an error message and stops
        // the test.
        ASSERT_EQ(run("/usr/bin/python3 '" + QFile::encodeName(strip.fileName()).toStdString() + "' '" + inter
                      + "' '" + QFile::encodeName(interCopy).toStdString() + "' 2>&1"),
                  "");
    }
    QFile script(dir.filePath("shared.py"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(kSharedPairs);
    script.close();
    std::string sharedPath, scatteredPath;
    // Step 1 gives the first glyphs g1 to g200, step 2 gives g1, g3 and so on to g399. Both stay
    // below g401, where the second glyphs begin, so first and second glyphs do not overlap.
    for (auto [path, step] : {std::pair{&sharedPath, "1"}, {&scatteredPath, "2"}}) {
        *path = QFile::encodeName(dir.filePath(QLatin1String("shared-") + QLatin1String(step) + ".ttf")).toStdString();
        ASSERT_EQ(run("/usr/bin/python3 '" + QFile::encodeName(script.fileName()).toStdString() + "' '" + *path + "' "
                      + step + " 2>&1"),
                  "");
    }
    // Each set gets a different delta, from 1 to 200, so sets that were equal all end up different
    // and none can be shared. A set is a 2-byte count and 90 records of 4 bytes, 362 in all; 200
    // of them make 72,400 bytes, past the 65,535 that a 16-bit offset reaches.
    const auto everySetApart = [](LayoutTable *t, std::map<std::string, std::string> *expected) {
        for (uint16_t i = 0; i < 200; ++i)
            moveFirstPair(t, 0, 0, i, i + 1, expected);
    };
    using Edit = std::function<void(LayoutTable *, std::map<std::string, std::string> *)>;
    const struct {
        const char *name;
        // Held by value, because the FontCase made in the loop borrows its characters.
        std::string source;
        Edit edit;
        const char *lookup; // the one edited
        const char *subtables; // of that lookup, as written
    } cases[] = {
        {"shared sets", sharedPath, {}, "0", "1"},
        // Every set edited apart no longer fits one subtable: 200 sets of 362 bytes.
        {"every set apart", sharedPath, everySetApart, "0", "2"},
        {"every set apart, first glyphs apart", scatteredPath, everySetApart, "0", "2"},
        // Lookup 1 subtable 0: 1,350 pair sets of 16,700 pairs, most of them shared.
        {"Inter, one kerning value", QFile::encodeName(interCopy).toStdString(),
         [](LayoutTable *t, std::map<std::string, std::string> *expected) {
             moveFirstPair(t, 1, 0, 0, -7, expected);
         },
         "1", "2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!QFile::exists(QString::fromStdString(c.source))) {
            std::printf("%s is not installed\n", c.source.c_str());
            // Goes on with the next case; GTEST_SKIP would leave the whole test and drop the cases
            // that need no installed font.
            continue;
        }
        const FontCase font{c.source.c_str(), -1, c.name, 0};
        const QString base = dir.filePath("base.ttf");
        QByteArray original;
        // The same file name serves each case in turn, so the pairs are read from it right away,
        // before the next case overwrites it.
        ASSERT_TRUE(writeMember(font, base, [&](SfntFont *f) { original = entryBytes(f, kGpos); }));
        std::map<std::string, std::string> expected = pairsOf(dir, base);
        ASSERT_FALSE(expected.count("unread")) << expected["unread"];
        // The expected map must already be filled here, as the edit looks its pairs up in it and
        // changes them. An empty edit leaves both model and map alone, which tests plain
        // re-encoding.
        const Reencoded r = reencode(kGpos, original, [&](LayoutTable *t) {
            if (c.edit)
                c.edit(t, &expected);
        });
        ASSERT_EQ(r.decoded, 0);
        ASSERT_EQ(r.plain, 0);
        ASSERT_EQ(r.extended, 0);
        const QString edit = QString::fromLatin1(c.name).replace(' ', '_').replace(',', '_');
        // Both encodings are held to the same readings and the same subtable count.
        for (const auto &written : {std::pair{"-plain.ttf", r.plainBytes}, {"-extended.ttf", r.extendedBytes}}) {
            const QString saved = dir.filePath(edit + QLatin1String(written.first));
            ASSERT_TRUE(writeMember(font, saved, [&](SfntFont *f) { replaceTable(f, kGpos, written.second); }));
            std::map<std::string, std::string> got = pairsOf(dir, saved);
            // A lookup that fontTools did not list gives an empty string here, which fails the
            // comparison. The map is not const for this reason.
            EXPECT_EQ(got[std::string("subtables ") + c.lookup], c.subtables);
            // Subtable counts aside, every reading is the same.
            size_t differ = 0;
            for (auto &[key, value] : expected) {
                // Splitting a lookup into more subtables is allowed, so these counts are left out;
                // only the edited lookup's count is checked, above.
                if (key.rfind("subtables ", 0) == 0)
                    continue;
                const auto it = got.find(key);
                if (it == got.end() || it->second != value) {
                    // The counter goes up for every difference but only the first five are
                    // printed, which keeps a broken table from filling the log with thousands of
                    // lines. The check after the loops reports the total.
                    if (++differ <= 5)
                        ADD_FAILURE() << key << ": " << value << " | " << (it == got.end() ? "none" : it->second);
                }
            }
            // The other direction: pairs that the original does not have. The counter stands
            // behind the two key tests in the condition, so it goes up only for added keys and
            // carries on from the missing ones. Text gathered under "unread" is caught here too.
            for (auto &[key, value] : got)
                if (key.rfind("subtables ", 0) != 0 && !expected.count(key) && ++differ <= 5)
                    ADD_FAILURE() << key << " added: " << value;
            EXPECT_EQ(differ, 0u);
            EXPECT_TRUE(otsAccepts(saved));
        }
    }
}

// Fonts whose subtables point to many parts that fontTools writes once: each
// part needs to be shared again to stay within reach of its 16-bit offset.
const char *kSharedParts = R"(import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
kind, out = sys.argv[1], sys.argv[2]
cls = lambda names: '[' + ' '.join(names) + ']'
if kind == 'base':
    # 6,000 bases that share one anchor per class: 72 KB of anchors when each gets its own.
    names = ['b%d' % i for i in range(6000)] + ['top', 'bot']
    fea = ('markClass top <anchor 100 600> @TOP;\nmarkClass bot <anchor 100 -20> @BOT;\n'
           'feature mark { pos base %s <anchor 250 700> mark @TOP <anchor 250 -10> mark @BOT; } mark;\n'
           % cls(names[:6000]))
elif kind == 'alternate':
    # 4,000 glyphs with the same eight alternates: 72 KB of sets when each gets its own.
    names = ['g%d' % i for i in range(4000)] + ['a%d' % i for i in range(8)]
    fea = 'feature salt {\n' + '\n'.join('sub g%d from %s;' % (i, cls(names[4000:])) for i in range(4000)) + '\n} salt;\n'
elif kind == 'ligature':
    # 200 first glyphs with the same 50 ligatures: 80 KB of sets when each gets its own.
    names = ['f%d' % i for i in range(200)] + ['s%d' % i for i in range(50)] + ['L']
    fea = 'feature liga {\n' + '\n'.join('sub f%d s%d s%d by L;' % (f, s, s) for f in range(200) for s in range(50)) + '\n} liga;\n'
elif kind == 'mark':
    # 8,000 marks of one anchor: 80 KB of mark array when each gets its own.
    names = ['m%d' % i for i in range(8000)] + ['base']
    fea = ('markClass %s <anchor 100 600> @TOP;\n'
           'feature mark { pos base base <anchor 250 700> mark @TOP; } mark;\n' % cls(names[:8000]))
elif kind == 'cursive':
    # 6,000 glyphs of the same entry and exit: 96 KB when each gets its own.
    names = ['c%d' % i for i in range(6000)]
    fea = 'feature curs { pos cursive %s <anchor 0 300> <anchor 500 300>; } curs;\n' % cls(names)
elif kind == 'ligature-marks':
    # 7,000 ligatures of two components that share their anchor: the last
    # anchors 84 KB behind their LigatureAttach tables when each gets its own.
    names = ['l%d' % i for i in range(7000)] + ['top']
    fea = ('markClass top <anchor 100 600> @TOP;\nfeature mark {\n'
           + '\n'.join('pos ligature l%d <anchor 200 700> mark @TOP ligComponent <anchor 700 700> mark @TOP;' % i
                       for i in range(7000))
           + '\n} mark;\n')
elif kind == 'chain':
    # 5,000 classes whose chain class sets hold the same rule: 100 KB of sets
    # when each class gets its own.
    names = ['g%d' % i for i in range(5000)]
    fea = 'lookup move { pos g1 -10; } move;\nfeature kern { pos g1 g2 -5; } kern;\n'
names = ['.notdef'] + names
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(names)
fb.setupCharacterMap({0x4E00 + i: n for i, n in enumerate(names[1:])})
pen = TTGlyphPen(None); pen.moveTo((0, 0)); pen.lineTo((0, 500)); pen.lineTo((400, 0)); pen.closePath()
g = pen.glyph()
fb.setupGlyf({n: g for n in names})
fb.setupHorizontalMetrics({n: (500, 0) for n in names})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupOS2(); fb.setupPost(); fb.setupNameTable({'familyName': 'Big', 'styleName': 'Regular'})
fb.addOpenTypeFeatures(fea)
if kind == 'chain':
    from fontTools.ttLib.tables import otTables as ot
    gpos = fb.font['GPOS'].table
    def classes(m):
        c = ot.ClassDef(); c.classDefs = m; return c
    st = ot.ChainContextPos(); st.Format = 2
    st.Coverage = ot.Coverage(); st.Coverage.glyphs = names[1:]
    st.BacktrackClassDef = classes({}); st.LookAheadClassDef = classes({})
    st.InputClassDef = classes({n: i for i, n in enumerate(names[1:], 1)})
    st.ChainPosClassSet = [None]
    for k in range(5000):
        rule = ot.ChainPosClassRule()
        rule.BacktrackGlyphCount = 0; rule.Backtrack = []
        rule.InputGlyphCount = 2; rule.Input = [1]
        rule.LookAheadGlyphCount = 0; rule.LookAhead = []
        rec = ot.PosLookupRecord(); rec.SequenceIndex = 1; rec.LookupListIndex = 0
        rule.PosCount = 1; rule.PosLookupRecord = [rec]
        cs = ot.ChainPosClassSet(); cs.ChainPosClassRule = [rule]; cs.ChainPosClassRuleCount = 1
        st.ChainPosClassSet.append(cs)
    st.ChainPosClassSetCount = len(st.ChainPosClassSet)
    lk = ot.Lookup(); lk.LookupType = 8; lk.LookupFlag = 0; lk.SubTable = [st]; lk.SubTableCount = 1
    gpos.LookupList.Lookup.append(lk); gpos.LookupList.LookupCount += 1
    feature = gpos.FeatureList.FeatureRecord[0].Feature
    feature.LookupListIndex.append(gpos.LookupList.LookupCount - 1); feature.LookupCount += 1
fb.font.save(out)
)";

// A python script written into dir, as the command that runs it, and a path
// as an argument of that command.
std::string pythonScript(const QTemporaryDir &dir, const char *name, const char *text)
{
    // Opening for writing truncates, so each call leaves exactly the given text. If the file
    // cannot be written the command is still returned, and its error output then fails the
    // caller's check.
    QFile file(dir.filePath(QString::fromLatin1(name)));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(text);
        file.close();
    }
    // There is no space after the closing quote, so whatever is appended has to begin with one, as
    // argument and the literals in the tests do.
    return "/usr/bin/python3 '" + QFile::encodeName(file.fileName()).toStdString() + "'";
}

// Quotes a path for the shell and puts a space in front, so that calls can be chained straight
// after a command or another argument.
std::string argument(const QString &path)
{
    return " '" + QFile::encodeName(path).toStdString() + "'";
}

// Builds one font per kind of shared part, encodes its table unedited and compares both results
// with the source. The statuses alone would not show a part attached to the wrong glyph, which is
// what the fontTools comparison is for.
TEST(LayoutEncodeSharedParts, FontToolsReadsTheSame)
{
    QTemporaryDir dir;
    const std::string script = pythonScript(dir, "parts.py", kSharedParts);
    const std::string compare = pythonScript(dir, "compare.py", kCompare);
    const struct {
        const char *kind;
        uint32_t tag;
    } cases[] = {{"base", kGpos},     {"mark", kGpos},      {"cursive", kGpos},
                 {"ligature-marks", kGpos}, {"chain", kGpos},      {"alternate", kGsub},
                 {"ligature", kGsub}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const QString source = dir.filePath(QString::fromLatin1(c.kind) + ".ttf");
        ASSERT_EQ(run(script + " " + c.kind + argument(source) + " 2>&1"), "");
        // Kept in a variable of its own because FontCase stores only the pointer.
        const std::string path = QFile::encodeName(source).toStdString();
        const FontCase font{path.c_str(), -1, c.kind, 0};
        const Reencoded r = reencode(c.tag, tableOf(source, c.tag));
        ASSERT_EQ(r.decoded, 0);
        EXPECT_EQ(r.plain, 0);
        EXPECT_EQ(r.extended, 0);
        const QString plain = dir.filePath(QString::fromLatin1(c.kind) + "-plain.ttf");
        const QString extended = dir.filePath(QString::fromLatin1(c.kind) + "-extended.ttf");
        // Each file starts again from the source font and changes this one table, so the two
        // results do not affect each other.
        ASSERT_TRUE(writeMember(font, plain, [&](SfntFont *f) { replaceTable(f, c.tag, r.plainBytes); }));
        ASSERT_TRUE(writeMember(font, extended, [&](SfntFont *f) { replaceTable(f, c.tag, r.extendedBytes); }));
        // The source comes first because the script takes the first file as the reference for the
        // others.
        EXPECT_EQ(run(compare + (c.tag == kGpos ? " GPOS" : " GSUB") + argument(source) + argument(plain)
                      + argument(extended) + " 2>&1"),
                  "compared\n");
        // Asked for without looking at the source first, unlike with installed fonts: these fonts
        // are built by the script above.
        EXPECT_TRUE(otsAccepts(plain));
        EXPECT_TRUE(otsAccepts(extended));
    }
}

// Thousands of small lookups, as fontTools builds them: too many for plain
// lookups, and as extension lookups their Lookup tables reach past 64 KB when
// each is followed by its extension subtables.
const char *kManyLookups = R"(import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
kind, out, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
names = ['.notdef', 'a', 'b', 'c', 'A.sc', 'B.sc', 'acute']
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(names)
fb.setupCharacterMap({0x61: 'a', 0x62: 'b', 0x63: 'c', 0x301: 'acute'})
pen = TTGlyphPen(None); pen.moveTo((0, 0)); pen.lineTo((0, 500)); pen.lineTo((400, 0)); pen.closePath()
g = pen.glyph()
fb.setupGlyf({n: g for n in names})
fb.setupHorizontalMetrics({n: (500, 0) for n in names})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupOS2(); fb.setupPost(); fb.setupNameTable({'familyName': 'Many', 'styleName': 'Regular'})
if kind == 'single':
    # One single substitution in each lookup.
    fea = ''.join('lookup L%d { sub a by %s; } L%d;\n' % (i, 'A.sc' if i % 2 else 'B.sc', i) for i in range(n))
    fea += 'feature smcp {\n' + ''.join('lookup L%d;\n' % i for i in range(n)) + '} smcp;\n'
else:
    # Two pair subtables (glyph and class pairs) and a mark filtering set in each lookup.
    fea = 'table GDEF { GlyphClassDef [a b c], , [acute], ; } GDEF;\n@M = [acute];\n'
    fea += ''.join('lookup L%d { lookupflag UseMarkFilteringSet @M; pos a b %d; pos [a] [c] %d; } L%d;\n'
                   % (i, i % 50 + 1, -(i % 70) - 1, i) for i in range(n))
    fea += 'feature kern {\n' + ''.join('lookup L%d;\n' % i for i in range(n)) + '} kern;\n'
fb.addOpenTypeFeatures(fea)
fb.font.save(out)
)";

// Checks the retry from mode 0 to mode 1 with tables made of so many lookups that the position of
// the Lookup tables themselves becomes the limit.
TEST(LayoutEncodeManyLookups, FontToolsReadsEveryLookup)
{
    QTemporaryDir dir;
    const std::string script = pythonScript(dir, "many.py", kManyLookups);
    const std::string compare = pythonScript(dir, "compare.py", kCompare);
    const struct {
        const char *kind;
        uint32_t tag;
        // The number of lookups, as text because it goes straight into the command line.
        const char *lookups;
    } cases[] = {{"single", kGsub, "6000"}, {"pairs", kGpos, "4000"}};
    // Lookup offsets are 16 bits from the start of the list. For "single", 6,000 of them take
    // 12,002 bytes with the count, and the Lookup tables of 8 bytes end at 60,002 when they stand
    // together; with an 8-byte extension subtable after each they would end at 108,002. For
    // "pairs", 4,000 tables of 12 bytes end at 56,002, or at 120,002 with two extension subtables
    // after each.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const QString source = dir.filePath(QString::fromLatin1(c.kind) + ".ttf");
        const std::string path = QFile::encodeName(source).toStdString();
        ASSERT_EQ(run(script + " " + c.kind + argument(source) + " " + c.lookups + " 2>&1"), "");
        // Settles that the source is accepted, so a refusal of the saved file further down can
        // only come from the new table.
        ASSERT_TRUE(otsAccepts(source));
        const FontCase font{path.c_str(), -1, c.kind, 0};
        const Reencoded r = reencode(c.tag, tableOf(source, c.tag));
        ASSERT_EQ(r.decoded, 0);
        // Proves that mode 0 really overflowed; without it the test could pass while never
        // reaching the second try.
        EXPECT_TRUE(r.retried);
        ASSERT_EQ(r.plain, 0);
        ASSERT_EQ(r.extended, 0);
        // After the retry both results come from mode 1 and the same model, so they must agree
        // byte for byte. That is also why one saved file is enough below.
        EXPECT_EQ(r.plainBytes, r.extendedBytes);
        const QString saved = dir.filePath(QString::fromLatin1(c.kind) + "-saved.ttf");
        ASSERT_TRUE(writeMember(font, saved, [&](SfntFont *f) { replaceTable(f, c.tag, r.extendedBytes); }));
        EXPECT_EQ(run(compare + (c.tag == kGpos ? " GPOS" : " GSUB") + argument(source) + argument(saved) + " 2>&1"),
                  "compared\n");
        EXPECT_TRUE(otsAccepts(saved));
    }
}

// Each entry runs as a test of its own and skips itself when its file is not there. The two
// collection entries read the same file with different member indexes, so they need different
// names.
const FontCase kFonts[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", -1, "DejaVuSans", 0},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", -1, "DejaVuSerif", 0},
    {"/usr/share/fonts/opentype/freefont/FreeSerif.otf", -1, "FreeSerif", 0},
    {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", -1, "LiberationSans", 0},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 1, "NotoSansCJK1", 0},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2, "NotoSansCJK2", 0},
    // A pair subtable whose sets fit behind 16-bit offsets only where shared.
    {"/usr/share/fonts/truetype/noto/NotoSansEthiopic-Regular.ttf", -1, "NotoSansEthiopic", 0},
};

// Names each test after its font instead of a running number. Names have to be unique within the
// suite.
INSTANTIATE_TEST_SUITE_P(Installed, LayoutEncodeFonts, ::testing::ValuesIn(kFonts),
                         [](const ::testing::TestParamInfo<FontCase> &info) { return info.param.name; });

} // namespace
