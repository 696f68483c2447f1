// The GSUB and GPOS of real fonts decode and agree with fontTools' reading.
#include "sfntbytes.h"
#include <gtest/gtest.h>

#include "layoutcoverage.h"
#include "layoutdecode.h"
#include "layoutrelease.h"

#include <cstdio>
#include <string>

namespace {

// count bytes at offset of the file, empty when they are not there.
Bytes fileRange(FILE *f, uint64_t offset, size_t count)
{
    // A count of 0 succeeds with an empty result, since fread then returns 0, which equals count.
    Bytes out(count);
    // Seeking past the end of a file can succeed, so the short fread is what catches an offset or
    // length beyond it. A partial read gives an empty result too, so callers need to test only for
    // emptiness.
    if (fseek(f, long(offset), SEEK_SET) != 0 || fread(out.data(), 1, count, f) != count)
        return {};
    return out;
}

// The bytes of table tag of member index of an sfnt or collection file,
// empty when there is none. Only the directory and the table are read: the
// collections are large.
Bytes tableBytes(const std::string &path, const char *tag, int index)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return {};
    Bytes out;
    uint64_t dir = 0;
    // Twelve header bytes plus one 32-bit offset per collection member up to index: 16 bytes for
    // index 0, 24 for index 2. A plain font goes through the same read and then keeps dir at 0,
    // whatever its index.
    Bytes head = fileRange(f, 0, 12 + 4 * size_t(index) + 4);
    if (head.size() >= 16 && be32(head, 0) == 0x74746366) // 'ttcf'
        dir = be32(head, 12 + 4 * size_t(index));
    // The table count is at byte 4 of the directory, and 16-byte records follow its 12 bytes: tag
    // at 0, offset at 8, length at 12. If this read fails, n is 0 and the loop below does not run.
    const Bytes top = fileRange(f, dir, 12);
    const uint16_t n = top.empty() ? 0 : be16(top, 4);
    const Bytes records = fileRange(f, dir + 12, 16 * size_t(n));
    // The casts through uint8_t keep a char above 127 from being sign-extended over the other
    // letters. "GSUB" becomes 0x47535542.
    const uint32_t want = (uint32_t(uint8_t(tag[0])) << 24) | (uint32_t(uint8_t(tag[1])) << 16) |
                          (uint32_t(uint8_t(tag[2])) << 8) | uint8_t(tag[3]);
    // Record offsets count from the start of the file even in a collection, so dir is not added to
    // them.
    for (uint16_t i = 0; i < n && !records.empty(); ++i)
        if (be32(records, 16 * size_t(i)) == want)
            out = fileRange(f, be32(records, 16 * size_t(i) + 8), be32(records, 16 * size_t(i) + 12));
    fclose(f);
    return out;
}

// fontTools' counts, in the form summary() gives ours. The GSUB types 1 to 4
// are read by fontTools into glyph maps without format and coverage, so their
// glyph count is the map's size; subtables our model keeps no record of, or
// keeps as their bytes, show their format only.
const char kFontToolsSummary[] = R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]))
tag = sys.argv[3]
t = f[tag].table
gpos = tag == 'GPOS'
ext = 9 if gpos else 7
decoded = {(1,1),(1,2),(2,1),(2,2),(3,1),(4,1),(5,1),(6,1),(7,2),(8,2),(8,3)} if gpos else {(5,2),(6,2),(6,3)}
out = []
sl = t.ScriptList.ScriptRecord if t.ScriptList else []
ls = sum(len(s.Script.LangSysRecord) + (1 if s.Script.DefaultLangSys else 0) for s in sl)
fl = t.FeatureList.FeatureRecord if t.FeatureList else []
ll = t.LookupList.Lookup if t.LookupList else []
out.append('scripts %d langsys %d features %d lookups %d' % (len(sl), ls, len(fl), len(ll)))
def n(c):
    return str(len(c.glyphs)) if c is not None else '-'
for i, l in enumerate(ll):
    typ = l.LookupType
    subs = l.SubTable
    if typ == ext and subs:
        typ = subs[0].ExtensionLookupType
        subs = [s.ExtSubTable for s in subs]
    out.append('lookup %d type %d subtables %d' % (i, typ, len(subs)))
    for s in subs:
        if not gpos and typ <= 4:
            mapped = [getattr(s, a) for a in ('mapping', 'alternates', 'ligatures') if hasattr(s, a)]
            out.append('  format ? cov %d' % len(mapped[0]))
            continue
        covs = []
        if (typ, s.Format) not in decoded:
            pass
        elif hasattr(s, 'MarkCoverage') or hasattr(s, 'Mark1Coverage'):
            first = getattr(s, 'MarkCoverage', None) or getattr(s, 'Mark1Coverage', None)
            other = getattr(s, 'BaseCoverage', None) or getattr(s, 'LigatureCoverage', None) or getattr(s, 'Mark2Coverage', None)
            covs = [n(first), n(other)]
        elif s.Format == 3:
            covs = [n(c) for c in s.BacktrackCoverage] + ['|'] + [n(c) for c in s.InputCoverage] + ['|'] + [n(c) for c in s.LookAheadCoverage]
        else:
            covs = [n(s.Coverage)]
        out.append('  format %d cov%s' % (s.Format, ''.join(' ' + c for c in covs)))
print('\n'.join(out))
)PY";

// Runs the script above on one table and returns what it prints. A failure to create the temporary
// file, start the shell or finish with exit status 0 comes back as an empty string, which the test
// reports as a failure of its own.
std::string fontToolsSummary(const std::string &path, const char *tag, int index)
{
    // mkstemp writes the chosen name over the X's, so this has to be a writable array; afterwards
    // it is the path to run and to remove.
    char script[] = "/tmp/kyv-layoutsummary-XXXXXX";
    const int fd = mkstemp(script);
    if (fd < 0)
        return "";
    // The stream takes over fd, so fclose closes both. It also flushes the script, which has to be
    // on disk before python3 opens it.
    FILE *f = fdopen(fd, "w");
    fputs(kFontToolsSummary, f);
    fclose(f);
    const std::string cmd = std::string("/usr/bin/python3 ") + script + " '" + path + "' " + std::to_string(index) +
                            " " + tag + " 2>/dev/null";
    std::string out;
    if (FILE *pipe = popen(cmd.c_str(), "r")) {
        char buffer[65536];
        size_t n;
        // The output is read to its end before pclose, which waits for the child; a child blocked
        // on a full pipe would not exit.
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        // A script that stops halfway may already have printed lines; dropping them keeps a
        // partial summary from being compared.
        if (pclose(pipe) != 0)
            out.clear();
    }
    std::remove(script);
    return out;
}

// Gives "-" for an absent coverage and for one whose format record is null, as n() in the script
// does for None.
std::string count(const CoverageTable *coverage)
{
    if (!coverage || !coverage->format)
        return "-";
    int32_t n = 0;
    GetNumberOfCoverageValues(coverage, &n);
    return std::to_string(n);
}

// Every entry brings its own leading space, so coverages of 3 and 5 glyphs give " 3 5" and an
// empty list gives nothing, like the join in the script.
std::string coverages(const CoverageTable *list, uint16_t n)
{
    std::string out;
    for (uint16_t i = 0; i < n; ++i)
        out += " " + count(&list[i]);
    return out;
}

// The coverage glyph counts of one subtable, as the script prints them.
std::string subtableCoverages(bool gpos, uint16_t type, const SubTableStruct &sub)
{
    // The record is untyped: type, format and gpos together choose the struct it is cast to, so
    // the tests below must stay in step with what the decoder stores for each combination.
    const void *r = sub.subtable;
    // Context format 1 and 3 and chained context format 1 are kept as bytes.
    const uint16_t context = gpos ? 7 : 5;
    // What is left out here matches the pairs missing from the script's decoded set. A GSUB type
    // above 6 has to arrive with a null record to stop here, because nothing further down tells it
    // from a chained context.
    if (!r || (type == context && sub.SubstFormat != 2) || (type == context + 1 && sub.SubstFormat == 1))
        return "";
    if (gpos) {
        // Types 7 and 8 have no case and drop out of the switch to the context code, which they
        // share with GSUB 5 and 6.
        switch (type) {
        case 1:
            return " " + count(static_cast<const SinglePosSubtable *>(r)->coverage);
        case 2:
            // The two pair formats are separate structs, so the format must be looked at before
            // the cast.
            return " " + count(sub.SubstFormat == 1 ? static_cast<const PairPosFormat1Subtable *>(r)->coverage
                                                    : static_cast<const PairPosFormat2Subtable *>(r)->coverage);
        case 3:
            return " " + count(&static_cast<const CursivePosSubtable *>(r)->coverage);
        case 4:
        // Mark-to-mark tables are read through the mark-to-base struct; the second mark coverage
        // sits in baseCoverage, where the script prints Mark2Coverage.
        case 6: {
            const auto *s = static_cast<const MarkBasePosSubtable *>(r);
            return " " + count(s->markCoverage) + " " + count(s->baseCoverage);
        }
        case 5: {
            const auto *s = static_cast<const MarkLigPosSubtable *>(r);
            return " " + count(s->markCoverage) + " " + count(s->ligatureCoverage);
        }
        }
    }
    // GPOS and GSUB use the same structs for format 2, so one branch serves both.
    if (sub.SubstFormat == 2) {
        const bool context = type == (gpos ? 7 : 5);
        return " " + count(context ? static_cast<const ContextFormat2Subtable *>(r)->coverage
                                   : static_cast<const ChainContextFormat2Subtable *>(r)->coverage);
    }
    // Chained context format 3 remains, with a struct of its own for each table. One backtrack
    // coverage of 3 glyphs, one input coverage of 5 and no lookahead give " 3 | 5 |"; the bars are
    // printed even when a part is empty.
    if (gpos) {
        const auto *s = static_cast<const ChainContextPosFormat3Subtable *>(r);
        return coverages(s->backtrackCoverages, s->backtrackGlyphCount) + " |" +
               coverages(s->inputCoverages, s->inputGlyphCount) + " |" +
               coverages(s->lookaheadCoverages, s->lookaheadGlyphCount);
    }
    const auto *s = static_cast<const ChainContextSubstFormat3Subtable *>(r);
    return coverages(s->backtrackCoverages, s->backtrackGlyphCount) + " |" +
           coverages(s->inputCoverages, s->inputGlyphCount) + " |" +
           coverages(s->lookaheadCoverages, s->lookaheadGlyphCount);
}

// Handles GSUB types 1 to 4 with a non-null record; the default case takes type 4. std::stoi
// throws on the "-" that count() gives for a missing coverage, so such a subtable breaks the test
// instead of passing as 0 glyphs.
int32_t gsubGlyphs(uint16_t type, const SubTableStruct &sub)
{
    const void *r = sub.subtable;
    switch (type) {
    case 1: {
        // Types 1 and 2 hold their coverage inside the struct, hence the address; types 3 and 4
        // hold a pointer to it.
        const CoverageTable *c = sub.SubstFormat == 1 ? &static_cast<const SingleSubstFormat1Subtable *>(r)->coverage
                                                      : &static_cast<const SingleSubstFormat2Subtable *>(r)->coverage;
        return std::stoi(count(c));
    }
    case 2:
        return std::stoi(count(&static_cast<const MultipleSubstSubtable *>(r)->coverage));
    case 3:
        return std::stoi(count(static_cast<const AlternateSubstSubtable *>(r)->coverage));
    default:
        return std::stoi(count(static_cast<const LigatureSubstSubtable *>(r)->coverage));
    }
}

// Builds the same text as the script, character for character, so a single string comparison
// covers the whole table and a mismatch shows the lookup concerned. Extension lookups must be
// resolved first, because the script prints the type and subtables they wrap.
std::string summary(const LayoutTable &t, bool gpos)
{
    uint32_t langSys = 0;
    for (uint16_t i = 0; i < t.scriptList.scriptCount; ++i) {
        const ScriptTable &s = t.scriptList.scriptRecords[i].script;
        // langSysCount leaves out the default LangSys, which has its own offset; a script with 2
        // records and a default counts 3.
        langSys += s.langSysCount + (s.defaultLangSysOffset ? 1 : 0);
    }
    std::string out = "scripts " + std::to_string(t.scriptList.scriptCount) + " langsys " + std::to_string(langSys) +
                      " features " + std::to_string(t.featureList.featureCount) + " lookups " +
                      std::to_string(t.lookupList.lookupCount) + "\n";
    for (uint16_t i = 0; i < t.lookupList.lookupCount; ++i) {
        const LookupTable &l = t.lookupList.lookups[i];
        out += "lookup " + std::to_string(i) + " type " + std::to_string(l.lookupType) + " subtables " +
               std::to_string(l.subTableCount) + "\n";
        for (uint16_t j = 0; j < l.subTableCount; ++j) {
            const SubTableStruct &sub = l.subTables[j];
            if (!gpos && l.lookupType <= 4)
                out += "  format ? cov " + std::to_string(gsubGlyphs(l.lookupType, sub)) + "\n";
            else
                out += "  format " + std::to_string(sub.SubstFormat) + " cov" +
                       subtableCoverages(gpos, l.lookupType, sub) + "\n";
        }
    }
    return out;
}

// One font to compare. The index picks the member of a collection and is passed to both readers;
// for a single font it is 0.
struct RealTable {
    const char *path;
    int index;
};

class LayoutDecodeFonts : public testing::TestWithParam<RealTable> {};

} // namespace

// For both tables of a font: read the bytes, decode, unwrap the extension lookups, then compare
// the summary with fontTools' and free the table. A font that is not installed fails the test
// instead of skipping it.
TEST_P(LayoutDecodeFonts, AgreesWithFontTools)
{
    const RealTable font = GetParam();
    for (const char *tag : {"GSUB", "GPOS"}) {
        SCOPED_TRACE(std::string(font.path) + " #" + std::to_string(font.index) + " " + tag);
        const Bytes bytes = tableBytes(font.path, tag, font.index);
        ASSERT_FALSE(bytes.empty());
        const bool gpos = tag[1] == 'P';
        LayoutTable *table = nullptr;
        // Text printed by the decoder is thrown away. The capture ends before the first assertion,
        // since a failing ASSERT returns at once and would leave it running.
        testing::internal::CaptureStdout();
        const SfntStatus rc = gpos ? SfntExtIntGpos(bytes.data(), bytes.size(), &table)
                                   : SfntExtIntGsub(bytes.data(), bytes.size(), &table);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(rc, 0);
        ASSERT_NE(table, nullptr);
        // Lookup type 9 is the extension type in GPOS and 7 in GSUB.
        EXPECT_EQ(LayoutResolveExtensionLookups(&table->lookupList, gpos ? 9 : 7), 0);
        const std::string expected = fontToolsSummary(font.path, tag, font.index);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(summary(*table, gpos), expected);
        // Each table has its own release function, and both set the caller's pointer to null.
        if (gpos)
            freeGposTable(&table);
        else
            freeGsubTable(&table);
        EXPECT_EQ(table, nullptr);
    }
}

// The last two entries read members 1 and 2 of one collection, which takes tableBytes through its
// 'ttcf' branch.
INSTANTIATE_TEST_SUITE_P(RealFonts, LayoutDecodeFonts,
                         testing::Values(RealTable{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0},
                                         RealTable{"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", 0},
                                         RealTable{"/usr/share/fonts/opentype/freefont/FreeSerif.otf", 0},
                                         RealTable{"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 0},
                                         RealTable{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 1},
                                         RealTable{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2}));

// Real tables with a few bytes overwritten or cut short: a status or a
// table, never a fault (the sanitizers watch), and a table only for status 0.
TEST(LayoutDecodeFontsDamaged, MutatedRealTablesNeverFault)
{
    // The fixed seed repeats the same damage on each run, so the round number in a failure message
    // is enough to reproduce it.
    uint32_t seed = 12345;
    // Gives a number from 0 to n - 1, so n must not be 0. The unsigned product wraps at 32 bits by
    // design, and the shift drops the low bits, which vary least in such a generator.
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (const char *tag : {"GSUB", "GPOS"}) {
        const Bytes bytes = tableBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", tag, 0);
        ASSERT_FALSE(bytes.empty());
        const bool gpos = tag[1] == 'P';
        int refused = 0;
        for (int round = 0; round < 160; ++round) {
            Bytes b = bytes;
            // Of the 160 rounds, 40 cut the table to a random shorter length, possibly 0, and 120
            // overwrite up to four bytes.
            if (round % 4 == 3)
                b.resize(next(uint32_t(b.size())));
            else
                for (int k = 0; k < 4; ++k)
                    b[next(uint32_t(b.size()))] = uint8_t(next(256));
            LayoutTable *table = nullptr;
            testing::internal::CaptureStdout();
            const SfntStatus rc =
                gpos ? SfntExtIntGpos(b.data(), b.size(), &table) : SfntExtIntGsub(b.data(), b.size(), &table);
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(table != nullptr, rc == 0) << tag << " round " << round;
            refused += rc != 0;
            // The release also runs after a refusal, so these functions have to accept a null
            // table.
            if (gpos)
                freeGposTable(&table);
            else
                freeGsubTable(&table);
        }
        // Without at least one refusal the damage would not have reached the decoder's checks, and
        // the rounds would prove little.
        EXPECT_GT(refused, 0) << tag;
    }
}
