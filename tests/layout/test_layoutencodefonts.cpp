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
#include <vector>

namespace {

constexpr uint32_t kGsub = 0x47535542;
constexpr uint32_t kGpos = 0x47504F53;

struct FontCase {
    const char *path;
    int index; // member of a collection, -1 for a single font
    const char *name;
    // What encoding the GSUB gives.
    SfntStatus gsubStatus;
};

std::string run(const std::string &cmd)
{
    std::string out;
    FILE *pipe = popen(cmd.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// Opens the font (or the collection member), lets edit change it and writes
// it as a single font to target.
bool writeMember(const FontCase &c, const QString &target, const std::function<void(SfntFont *)> &edit)
{
    const QByteArray out = QFile::encodeName(target);
    if (c.index < 0) {
        SfntFont *font = nullptr;
        if (SfntRead(&font, c.path) != 0)
            return false;
        edit(font);
        const bool ok = SfntWrite(font, out.constData()) == 0;
        SfntClose(&font);
        return ok;
    }
    TTCFont *ttc = nullptr;
    if (TTCRead(&ttc, c.path) != 0)
        return false;
    bool ok = TTCUnShare(ttc) == 0 && uint32_t(c.index) < ttc->header->numFonts;
    if (ok) {
        SfntFont *font = ttc->header->fonts[c.index];
        edit(font);
        ok = SfntWrite(font, out.constData()) == 0;
    }
    TTCClose(&ttc);
    return ok;
}

void replaceTable(SfntFont *font, uint32_t tag, const QByteArray &bytes)
{
    SfntRemoveTable(font, tag);
    SfntTableEntry entry{};
    entry.tag = tag;
    entry.length = uint32_t(bytes.size());
    entry.data = static_cast<uint8_t *>(calloc(1, (size_t(bytes.size()) + 4) & ~size_t(3)));
    memcpy(entry.data, bytes.constData(), size_t(bytes.size()));
    EXPECT_EQ(SfntAddTable(font, &entry), 0);
}

QByteArray entryBytes(SfntFont *font, uint32_t tag)
{
    SfntTableEntry *e = nullptr;
    if (!SfntFindTable(font, tag, &e))
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(e->data), qsizetype(e->length));
}

struct Reencoded {
    SfntStatus decoded = 0;
    SfntStatus plain = 0; // the table node's protocol: mode 0, on 7023 mode 1
    bool retried = false;
    SfntStatus extended = 0; // mode 1 from the start
    QByteArray plainBytes;
    QByteArray extendedBytes;
};

QByteArray encodeOnce(bool gpos, int mode, LayoutTable *table, SfntStatus *status, uint32_t capacity = 10000000)
{
    uint8_t *out = nullptr;
    uint32_t length = capacity;
    *status = gpos ? SfntIntExtGposExtended(mode, table, &out, &length)
                   : SfntIntExtGsubExtended(mode, table, &out, &length);
    QByteArray bytes;
    if (!*status)
        bytes = QByteArray(reinterpret_cast<const char *>(out), qsizetype(length));
    std::free(out);
    return bytes;
}

Reencoded reencode(uint32_t tag, const QByteArray &bytes)
{
    const bool gpos = tag == kGpos;
    Reencoded r;
    LayoutTable *table = nullptr;
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    r.decoded = gpos ? SfntExtIntGpos(data, size_t(bytes.size()), &table)
                     : SfntExtIntGsub(data, size_t(bytes.size()), &table);
    if (r.decoded || !table)
        return r;
    r.decoded = LayoutResolveExtensionLookups(&table->lookupList, gpos ? 9 : 7);
    if (!r.decoded) {
        r.plainBytes = encodeOnce(gpos, 0, table, &r.plain);
        if (r.plain == SFNT_OFFSET_OVERFLOW) {
            r.retried = true;
            r.plainBytes = encodeOnce(gpos, 1, table, &r.plain);
        }
        r.extendedBytes = encodeOnce(gpos, 1, table, &r.extended);
        // A block far too small grows to the same table.
        SfntStatus grown = 0;
        EXPECT_EQ(encodeOnce(gpos, 1, table, &grown, 16), r.extendedBytes);
        EXPECT_EQ(grown, r.extended);
    }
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

std::string shape(const QString &font, const char *text, bool vertical)
{
    const std::string cmd = std::string("/usr/bin/hb-shape ") + (vertical ? "--direction=ttb " : "") + "'"
                            + QFile::encodeName(font).toStdString() + "' '" + text + "' 2>&1";
    return run(cmd);
}

class LayoutEncodeFonts : public ::testing::TestWithParam<FontCase> {};

TEST_P(LayoutEncodeFonts, RoundTripSaysTheSame)
{
    const FontCase &c = GetParam();
    if (!QFile::exists(QString::fromLatin1(c.path)))
        GTEST_SKIP() << c.path << " is not installed";
    QTemporaryDir dir;
    std::map<uint32_t, QByteArray> original;
    ASSERT_TRUE(writeMember(c, dir.filePath("base.otf"), [&](SfntFont *font) {
        for (uint32_t tag : {kGsub, kGpos})
            original[tag] = entryBytes(font, tag);
    }));
    std::map<uint32_t, Reencoded> encoded;
    std::string tags;
    for (uint32_t tag : {kGsub, kGpos}) {
        if (original[tag].isEmpty())
            continue;
        const char *name = tag == kGsub ? "GSUB" : "GPOS";
        SCOPED_TRACE(name);
        Reencoded r = reencode(tag, original[tag]);
        const SfntStatus expected = tag == kGsub ? c.gsubStatus : 0;
        EXPECT_EQ(r.decoded, 0);
        EXPECT_EQ(r.plain, expected);
        EXPECT_EQ(r.extended, expected);
        encoded[tag] = r;
        tags += std::string(tags.empty() ? "" : ",") + name;
    }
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
    EXPECT_EQ(report, "compared\n");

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
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(shape(plain, s.text, s.vertical), want);
        EXPECT_EQ(shape(extended, s.text, s.vertical), want);
    }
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
    Bytes b(size_t(table.size()) + 4);
    std::memcpy(b.data() + 14, table.constData() + 10, size_t(table.size()) - 10);
    put32(b, 0, 0x00010001);
    for (int i = 0; i < 3; ++i)
        put16(b, 4 + 2 * i, uint16_t(be16(Bytes(table.begin(), table.begin() + 10), 4 + 2 * i) + 4));
    if (b.size() % 2)
        b.push_back(0);
    put32(b, 10, uint32_t(b.size()));
    const uint16_t fv[] = {1, 0, 0, 1, /*record*/ 0, 16, 0, 30, /*condition set*/ 1, 0, 6,
                           /*condition*/ conditionFormat, 0, 0, 0x4000,
                           /*substitution*/ 1, 0, 1, 0, 0, 12, /*feature*/ 0, 1, 0};
    for (uint16_t v : fv) {
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
    }
    return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
}

TEST(LayoutEncodeVariations, KeptFeatureVariationsAreWrittenBack)
{
    const char *source = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!QFile::exists(QString::fromLatin1(source)))
        GTEST_SKIP() << source << " is not installed";
    QTemporaryDir dir;
    const QByteArray plain = tableOf(QString::fromLatin1(source), kGsub);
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
        EXPECT_EQ(be32(written, 0), c.version);
        const QString name = QString::fromLatin1(c.name).replace(' ', '_');
        const std::string before = fontToolsTableXml(
            QFile::encodeName(fontWithTable(dir, source, qPrintable(name + "-in.ttf"), kGsub, varied)).toStdString(),
            "GSUB");
        const std::string after = fontToolsTableXml(
            QFile::encodeName(fontWithTable(dir, source, qPrintable(name + "-out.ttf"), kGsub, r.plainBytes))
                .toStdString(),
            "GSUB");
        ASSERT_FALSE(after.empty());
        if (c.version == 0x00010001) {
            EXPECT_NE(after.find("<FeatureVariations>"), std::string::npos);
            EXPECT_EQ(after, before);
        } else {
            EXPECT_EQ(after.find("FeatureVariations"), std::string::npos);
            EXPECT_EQ(after, fontToolsTableXml(source, "GSUB"));
        }
    }
}

const FontCase kFonts[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", -1, "DejaVuSans", 0},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", -1, "DejaVuSerif", 0},
    {"/usr/share/fonts/opentype/freefont/FreeSerif.otf", -1, "FreeSerif", 0},
    {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", -1, "LiberationSans", 0},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 1, "NotoSansCJK1", 0},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2, "NotoSansCJK2", 0},
};

INSTANTIATE_TEST_SUITE_P(Installed, LayoutEncodeFonts, ::testing::ValuesIn(kFonts),
                         [](const ::testing::TestParamInfo<FontCase> &info) { return info.param.name; });

} // namespace
