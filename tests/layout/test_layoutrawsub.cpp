// Context subtables the model keeps as their bytes (context formats 1 and 3,
// chained context format 1): decoded with every offset checked, written back
// byte for byte, their lookup records seen by the lookup graph check.
#include "fontcopies.h"
#include "layoutfixture.h"
#include "realfonts.h"
#include <gtest/gtest.h>

#include "zovalloc.h"

#include <QtCore/QFile>
#include <QtCore/QString>

#include <string>
#include <utility>
#include <vector>

namespace {

using Records = std::vector<std::pair<uint16_t, uint16_t>>;

// Decoded as the table node holds it.
struct Decoded : LayoutDecoded {
    Decoded(const Bytes &b, bool isGpos) : LayoutDecoded(b, isGpos, true) {}
    const RawSubtable *raw(int i, int j = 0) const { return record<RawSubtable>(i, j); }
};

Records recordsOf(const RawSubtable *s)
{
    Records out;
    for (uint32_t i = 0; s && i < s->lookupRecordCount; ++i)
        out.push_back({s->lookupRecords[i].sequenceIndex, s->lookupRecords[i].lookupListIndex});
    return out;
}

// Context format 1: two glyphs covered, a rule set for the first (a rule of
// two glyphs that applies target, one of a single glyph without records)
// and none for the second.
SubtableWriter contextFormat1(uint16_t target)
{
    return [target](LayoutAsm &a, const std::string &s) {
        a.w({1}).off(s + "c", s).w({2}).off(s + "r", s).off("", s);
        coverage1(a, s + "c", {10, 11});
        a.label(s + "r").w({2}).off(s + "r0", s + "r").off(s + "r1", s + "r");
        a.label(s + "r0").w({2, 1, 12, 0, target});
        a.label(s + "r1").w({1, 0});
    };
}

// Context format 3: a coverage of format 1 and one of format 2, two records.
SubtableWriter contextFormat3(uint16_t target)
{
    return [target](LayoutAsm &a, const std::string &s) {
        a.w({3, 2, 2}).off(s + "c0", s).off(s + "c1", s).w({0, target, 1, target});
        coverage1(a, s + "c0", {10});
        a.label(s + "c1").w({2, 1, 20, 25, 0});
    };
}

// Chained context format 1: two covered glyphs sharing one rule set; the
// rule has a backtrack, two input and a lookahead glyph.
SubtableWriter chainContextFormat1(uint16_t target)
{
    return [target](LayoutAsm &a, const std::string &s) {
        a.w({1}).off(s + "c", s).w({2}).off(s + "r", s).off(s + "r", s);
        a.label(s + "c").w({2, 1, 10, 11, 0});
        a.label(s + "r").w({1}).off(s + "r0", s + "r");
        a.label(s + "r0").w({1, 5, 2, 12, 1, 13, 1, 1, target});
    };
}

SubtableWriter extension(uint16_t type, SubtableWriter inner)
{
    return [type, inner](LayoutAsm &a, const std::string &s) {
        a.w({1, type}).off(s + "x", s, 4);
        a.label(s + "x");
        inner(a, s + "x");
    };
}

// The lookup that the context subtable applies: single substitution or
// single adjustment of glyph 12.
SubtableWriter target(bool gpos)
{
    return [gpos](LayoutAsm &a, const std::string &s) {
        a.w({1}).off(s + "c", s).w({uint16_t(gpos ? 4 : 7)});
        if (gpos)
            a.w({50});
        coverage1(a, s + "c", {12});
    };
}

struct RawCase {
    const char *name;
    bool gpos;
    uint16_t type, format;
    SubtableWriter (*writer)(uint16_t target);
    Records records;
};

const RawCase kCases[] = {
    {"GSUB context 1", false, 5, 1, contextFormat1, {{0, 0}}},
    {"GSUB context 3", false, 5, 3, contextFormat3, {{0, 0}, {1, 0}}},
    {"GSUB chained context 1", false, 6, 1, chainContextFormat1, {{1, 0}, {1, 0}}},
    {"GPOS context 1", true, 7, 1, contextFormat1, {{0, 0}}},
    {"GPOS context 3", true, 7, 3, contextFormat3, {{0, 0}, {1, 0}}},
    {"GPOS chained context 1", true, 8, 1, chainContextFormat1, {{1, 0}, {1, 0}}},
};

// Lookup 0 the target, lookup 1 the context subtable (the table's last
// bytes, from start), applying lookup target.
LayoutAsm caseTable(const RawCase &c, uint16_t targetLookup = 0, bool wrapped = false)
{
    SubtableWriter sub = c.writer(targetLookup);
    const uint16_t type = wrapped ? uint16_t(c.gpos ? 9 : 7) : c.type;
    return layoutTable({{1, 0, {target(c.gpos)}}, {type, 0, {wrapped ? extension(c.type, sub) : sub}}});
}

struct CaseBytes {
    LayoutAsm a;
    Bytes bytes;
    size_t start;
    explicit CaseBytes(const RawCase &c) : a(caseTable(c)), bytes(a.bytes()), start(a.at.at("L1S0")) {}
};

} // namespace

TEST(LayoutRawSubtable, KeptAndWrittenBackByteForByte)
{
    for (const RawCase &c : kCases) {
        SCOPED_TRACE(c.name);
        const CaseBytes t(c);
        Decoded d(t.bytes, c.gpos);
        ASSERT_EQ(d.rc, 0);
        EXPECT_EQ(d.printed, "");
        EXPECT_EQ(d.sub(1).SubstFormat, c.format);
        const RawSubtable *raw = d.raw(1);
        ASSERT_NE(raw, nullptr);
        EXPECT_EQ(raw->format, c.format);
        ASSERT_EQ(raw->length, t.bytes.size() - t.start);
        EXPECT_EQ(Bytes(raw->bytes, raw->bytes + raw->length), Bytes(t.bytes.begin() + long(t.start), t.bytes.end()));
        EXPECT_EQ(recordsOf(raw), c.records);

        SfntStatus status = 0;
        const Bytes plain = d.encode(0, &status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(plain.size(), padded(uint32_t(t.bytes.size())));
        EXPECT_EQ(Bytes(plain.begin(), plain.begin() + long(t.bytes.size())), t.bytes);

        // Written inside an extension lookup, read back the same.
        const Bytes extended = d.encode(1, &status);
        ASSERT_EQ(status, 0);
        Decoded again(extended, c.gpos);
        ASSERT_EQ(again.rc, 0);
        ASSERT_NE(again.raw(1), nullptr);
        EXPECT_EQ(Bytes(again.raw(1)->bytes, again.raw(1)->bytes + again.raw(1)->length),
                  Bytes(raw->bytes, raw->bytes + raw->length));
        SfntStatus again0 = 0;
        EXPECT_EQ(again.encode(0, &again0), plain);
    }
}

TEST(LayoutRawSubtable, InsideAnExtensionLookup)
{
    for (const RawCase &c : kCases) {
        SCOPED_TRACE(c.name);
        Decoded d(caseTable(c, 0, true).bytes(), c.gpos);
        ASSERT_EQ(d.rc, 0);
        ASSERT_EQ(d.table->lookupList.lookups[1].lookupType, c.type);
        ASSERT_NE(d.raw(1), nullptr);
        EXPECT_EQ(recordsOf(d.raw(1)), c.records);
        // Without the wrapper the table is the plain one.
        SfntStatus status = 0;
        const Bytes plain = caseTable(c).bytes();
        const Bytes written = d.encode(0, &status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(Bytes(written.begin(), written.begin() + long(plain.size())), plain);
    }
}

TEST(LayoutRawSubtable, DamageRefusesTheTable)
{
    for (const RawCase &c : kCases) {
        SCOPED_TRACE(c.name);
        const CaseBytes t(c);
        const Bytes &bytes = t.bytes;
        for (size_t n = t.start; n < bytes.size(); ++n) {
            SCOPED_TRACE("cut at " + std::to_string(n));
            Decoded d(Bytes(bytes.begin(), bytes.begin() + long(n)), c.gpos);
            EXPECT_EQ(d.rc, SFNT_INVALID);
            EXPECT_EQ(d.table, nullptr);
        }
        // Every offset inside the subtable led to the table's end.
        int offsets = 0;
        for (const LayoutAsm::Fix &f : t.a.fixes) {
            if (f.target.empty() || f.base.rfind("L1S0", 0) != 0)
                continue;
            SCOPED_TRACE("offset to " + f.target);
            Bytes b = bytes;
            put16(b, f.pos, uint16_t(b.size() - t.a.at.at(f.base)));
            Decoded d(b, c.gpos);
            EXPECT_EQ(d.rc, SFNT_INVALID);
            ++offsets;
        }
        EXPECT_GE(offsets, 2);
    }
}

TEST(LayoutRawSubtable, CountsThatCannotBe)
{
    const auto patched = [](const RawCase &c, const char *label, size_t word, uint16_t value) {
        const LayoutAsm a = caseTable(c);
        Bytes b = a.bytes();
        put16(b, a.at.at(label) + 2 * word, value);
        return b;
    };
    const struct {
        const char *name;
        const RawCase &base;
        const char *label;
        size_t word;
        uint16_t value;
    } cases[] = {
        {"context rule of no glyph", kCases[0], "L1S0r0", 0, 0},
        {"chained rule of no input glyph", kCases[2], "L1S0r0", 2, 0},
        {"coverage longer than the table", kCases[4], "L1S0c1", 1, 3},
        {"more lookup records than bytes", kCases[1], "L1S0", 2, 3},
        {"more rule sets than bytes", kCases[5], "L1S0", 2, 1000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d(patched(c.base, c.label, c.word, c.value), c.base.gpos);
        EXPECT_EQ(d.rc, SFNT_INVALID);
    }
}

// Any word of the subtable overwritten: a status or a table, never a fault,
// and a kept subtable always writes back the bytes it holds.
TEST(LayoutRawSubtable, OverwrittenWordsNeverFault)
{
    for (const RawCase &c : kCases) {
        SCOPED_TRACE(c.name);
        const CaseBytes t(c);
        for (size_t at = t.start; at + 1 < t.bytes.size(); at += 2) {
            for (uint16_t v : {0xFFFF, 0x0000, 0x0001}) {
                Bytes b = t.bytes;
                put16(b, at, v);
                Decoded d(b, c.gpos);
                ASSERT_EQ(d.table != nullptr, d.rc == 0) << at;
                if (!d.table || !d.raw(1))
                    continue;
                SfntStatus status = 0;
                const Bytes written = d.encode(0, &status);
                ASSERT_EQ(status, 0) << at;
                EXPECT_EQ(Bytes(written.begin() + long(t.start), written.begin() + long(t.start + d.raw(1)->length)),
                          Bytes(d.raw(1)->bytes, d.raw(1)->bytes + d.raw(1)->length))
                    << at;
            }
        }
    }
}

TEST(LayoutRawSubtable, AllocationFailuresGiveNoMemory)
{
    for (const RawCase &c : kCases) {
        SCOPED_TRACE(c.name);
        const CaseBytes t(c);
        int failures = 0;
        for (int n = 0;; ++n) {
            zovSetAllocFailAfter(n);
            Decoded d(t.bytes, c.gpos);
            zovSetAllocFailAfter(-1);
            if (d.rc == 0)
                break;
            EXPECT_EQ(d.rc, SFNT_NO_MEMORY) << n;
            EXPECT_EQ(d.table, nullptr);
            ++failures;
        }
        EXPECT_GT(failures, 10);
    }
}

// A lookup that reaches itself through the records of a kept subtable is
// refused like one through a decoded subtable, also behind an extension.
TEST(LayoutRawSubtable, LookupRecordsTakePartInTheCycleCheck)
{
    for (const RawCase &c : kCases) {
        for (bool wrapped : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (wrapped ? " wrapped" : ""));
            Decoded self(caseTable(c, 1, wrapped).bytes(), c.gpos);
            EXPECT_EQ(self.rc, SFNT_INVALID);
            EXPECT_NE(self.printed.find("lookup 1 reaches itself through lookup records"), std::string::npos);
            Decoded other(caseTable(c, 0, wrapped).bytes(), c.gpos);
            EXPECT_EQ(other.rc, 0);
        }
    }
}

// A coverage of a format that has no known size: the subtable is kept
// without a record and the table is not written, rather than written short.
TEST(LayoutRawSubtable, CoverageOfUnknownFormatIsNotKept)
{
    const RawCase &c = kCases[1];
    const LayoutAsm a = caseTable(c);
    Bytes b = a.bytes();
    put16(b, a.at.at("L1S0c1"), 3);
    Decoded d(b, c.gpos);
    ASSERT_EQ(d.rc, 0);
    EXPECT_EQ(d.raw(1), nullptr);
    EXPECT_EQ(d.printed, "<LayoutDecode> subtable of format 3 not kept: coverage of format 3\n");
    SfntStatus status = 0;
    d.encode(0, &status);
    EXPECT_EQ(status, SFNT_BAD_FORMAT);
}

// One large kept subtable that many subtable offsets share is charged per
// reference against the element budget.
TEST(LayoutRawSubtable, SharedCopiesAreCharged)
{
    const auto shared = [](uint16_t references) {
        std::vector<SubtableWriter> subs(references, [](LayoutAsm &, const std::string &) {});
        subs.back() = [](LayoutAsm &a, const std::string &s) {
            a.w({3, 1, 0}).off(s + "c", s);
            a.label(s + "c").w({1, 30000});
            for (uint16_t g = 0; g < 30000; ++g)
                a.w({g});
        };
        return layoutTable({{5, 0, subs}}).bytes();
    };
    const struct {
        uint16_t references;
        SfntStatus rc;
    } cases[] = {{4, 0}, {40, SFNT_INVALID}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.references);
        Decoded d(shared(c.references), false);
        EXPECT_EQ(d.rc, c.rc);
    }
}

// FreeSerif's GSUB holds three chained context subtables of format 1: they
// are kept as the bytes at their place in the table and written back the same.
TEST(LayoutRawSubtable, FreeSerifChainedContextFormat1)
{
    if (!QFile::exists(QString::fromLatin1(kFreeSerif)))
        GTEST_SKIP() << kFreeSerif << " is not installed";
    const QByteArray table = tableOf(QString::fromLatin1(kFreeSerif), 0x47535542);
    const Bytes bytes(table.begin(), table.end());
    ASSERT_GT(bytes.size(), 10u);
    LayoutTable *raw = nullptr;
    testing::internal::CaptureStdout();
    ASSERT_EQ(SfntExtIntGsub(bytes.data(), bytes.size(), &raw), 0);
    testing::internal::GetCapturedStdout();
    // Before the extensions are resolved, each kept subtable's bytes are at
    // the place in the table its offsets name.
    const LookupListTable &list = raw->lookupList;
    int kept = 0;
    int keptBytes = 0;
    for (uint16_t i = 0; i < list.lookupCount; ++i) {
        const LookupTable &l = list.lookups[i];
        const size_t lookup = size_t(raw->lookupListOffset) + list.lookupOffsets[i];
        for (uint16_t j = 0; j < l.subTableCount; ++j) {
            const SubTableStruct *sub = &l.subTables[j];
            size_t at = lookup + sub->subtableOffset;
            uint16_t type = l.lookupType;
            if (type == 7) {
                const auto *ext = static_cast<const ExtensionSubtable *>(sub->subtable);
                at += ext->extensionOffset;
                type = ext->extensionLookupType;
                sub = ext->subtable;
            }
            if (type != 6 || sub->SubstFormat != 1)
                continue;
            const auto *s = static_cast<const RawSubtable *>(sub->subtable);
            ASSERT_NE(s, nullptr);
            ASSERT_LE(at + s->length, bytes.size());
            EXPECT_EQ(Bytes(s->bytes, s->bytes + s->length),
                      Bytes(bytes.begin() + long(at), bytes.begin() + long(at + s->length)));
            EXPECT_GT(s->lookupRecordCount, 0u);
            ++kept;
            keptBytes += int(s->length);
        }
    }
    EXPECT_EQ(kept, 3);
    freeGsubTable(&raw);

    Decoded d(bytes, false);
    ASSERT_EQ(d.rc, 0);
    SfntStatus status = 0;
    const Bytes written = d.encode(0, &status);
    ASSERT_EQ(status, 0);
    Decoded again(written, false);
    ASSERT_EQ(again.rc, 0);
    SfntStatus second = 0;
    EXPECT_EQ(again.encode(0, &second), written);
    testing::Test::RecordProperty("kept_bytes", keptBytes);
    testing::Test::RecordProperty("gsub_bytes_read", int(bytes.size()));
    testing::Test::RecordProperty("gsub_bytes_written", int(written.size()));
}
