/*
 * Checks the codec for the BASE table of OpenType fonts in both directions, and the reader that
 * keeps the stored offsets. Tables come from fixtures, from bytes written with Blob, from
 * structures built with addScript, addValue and addExtent, or from an installed font. The decode
 * and encode helpers hand their results to Decoded and Encoded, which free them at the end of the
 * scope. Round trips then compare bytes or, where the encoder lays a table out differently, the
 * XML that fontTools reads from both.
 */
#include "basebytes.h"
#include "fonttoolsxml.h"
#include "sfntbytes.h"
#include <gtest/gtest.h>

#include "sfntbase.h"
#include "sfntfile.h"
#include "sfntnum.h"
#include "ttcfile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

const char *kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// Table bytes in a block of exactly their size, so ASan sees any read past
// the end.
struct Exact {
    explicit Exact(const Bytes &b) : data(new uint8_t[b.size() + 1]), length(uint32_t(b.size()))
    {
        if (!b.empty())
            memcpy(data.get(), b.data(), b.size());
    }
    std::unique_ptr<uint8_t[]> data;
    uint32_t length;
};

// Owns a BaseTable, whether decode filled it in or a test built it with newTable and wrapped it as
// owner{t}. A copy would free the same table twice, so pass it by pointer.
struct Decoded {
    BaseTable *t = nullptr;
    ~Decoded() { SfntFreeBase(&t); }
};

// Owns the encoder's output. One object takes one successful encode: a second would overwrite data
// and leak the first block, hence the separate objects in the tests.
struct Encoded {
    uint8_t *data = nullptr;
    uint32_t length = 0;
    ~Encoded() { free(data); }
    Bytes bytes() const { return Bytes(data, data + length); }
};

SfntStatus decode(const Bytes &b, Decoded *out)
{
    Exact e(b);
    // The copy in e is gone once this returns, so whatever the table refers to, such as the device
    // bytes the tests read later, must be memory of its own.
    return SfntExtIntBase(e.data.get(), e.length, &out->t);
}

SfntStatus encode(const BaseTable *t, Encoded *out)
{
    return SfntIntExtBase(t, &out->data, &out->length);
}

// The returned pointer leads into the axis array itself, so finish with it before the next append
// to the same axis, which may move the elements. A null baseline leaves the default tag 0.
BaseScript *addScript(BaseScriptArray *axis, const char *script, const char *baseline)
{
    EXPECT_EQ(dynArrayMemberAppend(axis, 0, BaseScriptArrayAccess, nullptr), 0);
    BaseScript *s = &axis->scripts[axis->count - 1];
    s->scriptTag = tagOf(script);
    s->defaultBaselineTag = baseline ? tagOf(baseline) : 0;
    return s;
}

// The caller still has to set coord.format on the result, as the encoder refuses a value of format
// 0.
BaseValue *addValue(BaseScript *s, const char *baseline, int16_t coordinate)
{
    EXPECT_EQ(dynArrayMemberAppend(&s->values, 0, BaseValueArrayAccess, nullptr), 0);
    BaseValue *v = &s->values.values[s->values.count - 1];
    v->baselineTag = tagOf(baseline);
    v->coord.coordinate = coordinate;
    return v;
}

// Format 0 stands for an absent bound and is written as offset 0, unlike in a value, where it is
// refused. A langSys of 0 means the script's default MinMax, and a feature of 0 the MinMax's own
// bounds instead of a feature record.
BaseExtent *addExtent(BaseScript *s, uint32_t langSys, uint32_t feature, uint16_t format)
{
    EXPECT_EQ(dynArrayMemberAppend(&s->extents, 0, BaseExtentArrayAccess, nullptr), 0);
    BaseExtent *e = &s->extents.extents[s->extents.count - 1];
    e->langSysTag = langSys;
    e->featureTag = feature;
    e->min.format = e->max.format = format;
    return e;
}

BaseTable *newTable()
{
    auto *t = static_cast<BaseTable *>(calloc(1, sizeof(BaseTable)));
    t->version = 0x00010000;
    return t;
}

// A fresh folder of its own, removed with the object.
struct TempDir {
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kyvbaseXXXXXX").string();
        // mkdtemp replaces the X's in the string with the name it made. If it fails, path stays
        // empty and the destructor removes nothing, so a test has to check path before using it.
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~TempDir()
    {
        if (!path.empty())
            std::filesystem::remove_all(path);
    }
    std::string path;
};

// A tiny sfnt holding only the table, enough for fontTools to read it.
std::string writeSingleTable(const TempDir &dir, const char *name, const char *tagName, const Bytes &table)
{
    Blob x;
    // The header takes 12 bytes and the one table record 16, so the table starts at 28. The
    // checksum is written as 0, and the record holds the length without the padding added below.
    x.u32(0x4F54544F).u16(1).u16(16).u16(0).u16(0);
    x.t(tagName).u32(0).u32(28).u32(uint32_t(table.size()));
    x.b.insert(x.b.end(), table.begin(), table.end());
    while (x.b.size() % 4)
        x.b.push_back(0);
    const std::string path = dir.path + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(x.b.data()), std::streamsize(x.b.size()));
    return path;
}

} // namespace

TEST(SfntBase, LanguageSystemsDevicesAndFormat2SurviveRoundTrip)
{
    // In this fixture of 106 bytes the horizontal axis starts at 8, the script list at 18, the
    // script at 26, its values at 38, the coordinate at 44, the device table at 50, the two MinMax
    // tables at 58 and 88 and the empty vertical axis at 98. Offsets count from the structure that
    // holds them: the coordinate's device offset 6 gives 44 + 6 = 50.
    const Bytes original = fixtureLangSys();
    Decoded d;
    ASSERT_EQ(decode(original, &d), 0);
    ASSERT_EQ(d.t->horizAxis.count, 1);
    EXPECT_EQ(d.t->vertAxis.count, 0);
    const BaseScript &s = d.t->horizAxis.scripts[0];
    EXPECT_EQ(s.scriptTag, tagOf("latn"));
    EXPECT_EQ(s.defaultBaselineTag, tagOf("romn"));
    ASSERT_EQ(s.values.count, 1);
    const BaseCoord &c = s.values.values[0].coord;
    EXPECT_EQ(c.format, 3);
    EXPECT_EQ(c.coordinate, 5);
    ASSERT_EQ(c.deviceLength, 8);
    EXPECT_EQ(Bytes(c.device, c.device + 8), Bytes(original.begin() + 50, original.begin() + 58));

    struct Want {
        const char *langSys, *feature;
        uint16_t minFormat;
        int16_t minCoord;
        uint16_t maxFormat;
        int16_t maxCoord;
        uint16_t maxGlyph, maxPoint;
    };
    // The decoder lists the script's default bounds first, then the feature records, then the
    // language system. Format 0 with zeros marks a bound the table leaves out.
    const Want want[] = {
        {nullptr, nullptr, 1, -300, 2, 900, 17, 3},
        {nullptr, "abvm", 1, -250, 0, 0, 0, 0},
        {"TRK ", nullptr, 1, -280, 0, 0, 0, 0},
    };
    ASSERT_EQ(s.extents.count, 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const BaseExtent &e = s.extents.extents[i];
        EXPECT_EQ(e.langSysTag, want[i].langSys ? tagOf(want[i].langSys) : 0u);
        EXPECT_EQ(e.featureTag, want[i].feature ? tagOf(want[i].feature) : 0u);
        EXPECT_EQ(e.min.format, want[i].minFormat);
        EXPECT_EQ(e.min.coordinate, want[i].minCoord);
        EXPECT_EQ(e.max.format, want[i].maxFormat);
        EXPECT_EQ(e.max.coordinate, want[i].maxCoord);
        EXPECT_EQ(e.max.referenceGlyph, want[i].maxGlyph);
        EXPECT_EQ(e.max.baseCoordPoint, want[i].maxPoint);
    }
    Encoded e;
    ASSERT_EQ(encode(d.t, &e), 0);
    EXPECT_EQ(e.bytes(), original);
}

TEST(SfntBase, Version11KeepsItsItemVariationStore)
{
    const Bytes original = fixtureVariable();
    Decoded d;
    ASSERT_EQ(decode(original, &d), 0);
    EXPECT_EQ(d.t->version, 0x00010001u);
    EXPECT_EQ(d.t->varStoreLength, 32u);
    const BaseCoord &c = d.t->horizAxis.scripts[0].values.values[0].coord;
    ASSERT_EQ(c.deviceLength, 6);
    // Format 0x8000 marks a VariationIndex table in OpenType. It has a fixed size of 6 bytes,
    // unlike a device table, whose length follows from its sizes and format.
    EXPECT_EQ(be16(Bytes(c.device, c.device + 6), 4), 0x8000);
    Encoded e;
    ASSERT_EQ(encode(d.t, &e), 0);
    EXPECT_EQ(e.bytes(), original);

    // Without a store the 1.1 header is still written, its offset 0.
    free(d.t->varStore);
    // Cleared because Decoded frees the table later and must not meet the released block again.
    d.t->varStore = nullptr;
    d.t->varStoreLength = 0;
    Encoded bare;
    ASSERT_EQ(encode(d.t, &bare), 0);
    const Bytes b = bare.bytes();
    // The fixture has 62 bytes ahead of its 32-byte store. The header keeps its 12 bytes, so the
    // axes stay where they were and only the store offset at 8 changes.
    ASSERT_EQ(b.size(), 62u);
    EXPECT_EQ(be32(b, 0), 0x00010001u);
    EXPECT_EQ(be32(b, 8), 0u);
    EXPECT_EQ(Bytes(b.begin() + 12, b.end()), Bytes(original.begin() + 12, original.begin() + 62));

    // Version 1.0 carries no store: it is left out.
    d.t->version = 0x00010000;
    Encoded plain;
    ASSERT_EQ(encode(d.t, &plain), 0);
    // Without the 4-byte store offset the header shrinks from 12 to 8 bytes, so 62 becomes 58 and
    // the first axis moves to 8.
    EXPECT_EQ(plain.length, 58u);
    EXPECT_EQ(be16(plain.bytes(), 4), 8);
}

// The edge cases of the codec, each a fixture of its own.
TEST(SfntBase, EdgeCases)
{
    const struct {
        const char *what;
        // A function per case lets a failing ASSERT leave just that case: it returns from the
        // lambda and the loop goes on.
        std::function<void()> check;
    } cases[] = {
        // Horizontal axis only: an empty vertical Axis is written.
        {"horizontal axis only", [] {
            Blob x;
            x.u32(0x00010000).u16(8).u16(0);
            x.u16(4).u16(10).u16(1).t("romn").u16(1).t("latn").u16(8);
            x.u16(6).u16(0).u16(0).u16(0).u16(1).u16(6).u16(1).u16(0);
            Decoded d;
            ASSERT_EQ(decode(x.b, &d), 0);
            EXPECT_EQ(d.t->vertAxis.count, 0);
            Encoded e;
            ASSERT_EQ(encode(d.t, &e), 0);
            Bytes want = x.b;
            // x has 42 bytes, so the vertical axis lands at 42. Its offset, 0 on input, is the one
            // field of the original that changes.
            put16(want, 6, uint16_t(want.size()));
            Blob vert;
            emptyAxis(vert);
            want.insert(want.end(), vert.b.begin(), vert.b.end());
            EXPECT_EQ(e.bytes(), want);
        }},
        // "ideo"/"romn" and "hang"/"romn": tag list hang, ideo, romn; the default
        // baseline "icfb" is not among them and gets index 0.
        {"tag list from two scripts", [] {
            BaseTable *t = newTable();
            Decoded owner{t};
            BaseScript *a = addScript(&t->horizAxis, "hani", "ideo");
            addValue(a, "romn", 10)->coord.format = 1;
            addValue(a, "ideo", -120)->coord.format = 1;
            BaseScript *b = addScript(&t->horizAxis, "kana", "icfb");
            addValue(b, "hang", 7)->coord.format = 1;
            addValue(b, "romn", 0)->coord.format = 1;
            Encoded e;
            ASSERT_EQ(encode(t, &e), 0);
            Decoded back;
            ASSERT_EQ(SfntExtIntBase(e.data, e.length, &back.t), 0);
            const char *tags[] = {"hang", "ideo", "romn"};
            // Each script is written with a value for every tag in the axis list, and one it lacks
            // becomes format 1 with coordinate 0. So hani gets 0 for hang, and kana gets 0 for
            // ideo.
            const int16_t coords[2][3] = {{0, -120, 10}, {7, 0, 0}};
            ASSERT_EQ(back.t->horizAxis.count, 2);
            for (int i = 0; i < 2; ++i) {
                const BaseScript &s = back.t->horizAxis.scripts[i];
                ASSERT_EQ(s.values.count, 3);
                for (int j = 0; j < 3; ++j) {
                    EXPECT_EQ(s.values.values[j].baselineTag, tagOf(tags[j]));
                    EXPECT_EQ(s.values.values[j].coord.format, 1);
                    EXPECT_EQ(s.values.values[j].coord.coordinate, coords[i][j]);
                }
            }
            EXPECT_EQ(back.t->horizAxis.scripts[0].defaultBaselineTag, tagOf("ideo"));
            EXPECT_EQ(back.t->horizAxis.scripts[1].defaultBaselineTag, tagOf("hang"));
            // The record itself is left as it was.
            EXPECT_EQ(t->horizAxis.scripts[0].values.count, 2);
            EXPECT_EQ(t->horizAxis.scripts[0].values.values[0].baselineTag, tagOf("romn"));
        }},
        // Three extents: a default MinMax with one feature record and a language
        // system whose MinMax has both offsets 0; a new format 3 coordinate gets
        // the fixed empty device table.
        {"three extents of one script", [] {
            BaseTable *t = newTable();
            Decoded owner{t};
            BaseScript *s = addScript(&t->horizAxis, "latn", "romn");
            addValue(s, "romn", 0)->coord.format = 3;
            addExtent(s, tagOf("TRK "), 0, 0);
            addExtent(s, 0, tagOf("abvm"), 1)->min.coordinate = -5;
            addExtent(s, 0, 0, 1)->max.coordinate = 800;
            Encoded e;
            ASSERT_EQ(encode(t, &e), 0);
            const Bytes b = e.bytes();
            // With one tag the script list starts at 18: 8 bytes of header, 4 of axis and 6 of tag
            // list. The record's script offset is at 24 and counts from the list, while the
            // offsets read below count from the script, MinMax or values table that holds them.
            const size_t script = 18 + be16(b, 20 + 4);
            ASSERT_EQ(be16(b, script + 4), 1);
            EXPECT_EQ(be32(b, script + 6), tagOf("TRK "));
            const size_t ls = script + be16(b, script + 10);
            EXPECT_EQ(Bytes(b.begin() + ls, b.begin() + ls + 6), Bytes(6, 0));
            const size_t def = script + be16(b, script + 2);
            EXPECT_EQ(be16(b, def + 4), 1);
            EXPECT_EQ(be32(b, def + 6), tagOf("abvm"));
            EXPECT_EQ(be16(b, def + be16(b, def + 2) + 2), 800);
            const size_t values = script + be16(b, script);
            const size_t coord = values + be16(b, values + 4);
            const Bytes device(b.begin() + coord + 6, b.begin() + coord + 14);
            EXPECT_EQ(be16(b, coord), 3);
            EXPECT_EQ(be16(b, coord + 4), 6);
            EXPECT_EQ(device, (Bytes{0, 0, 0, 0, 0, 3, 0, 0}));

            // A format 2 minimum keeps its reference glyph and contour point.
            BaseCoord &min = s->extents.extents[2].min;
            min.format = 2;
            min.coordinate = -33;
            min.referenceGlyph = 412;
            min.baseCoordPoint = 9;
            Encoded withGlyph;
            ASSERT_EQ(encode(t, &withGlyph), 0);
            Decoded back;
            ASSERT_EQ(SfntExtIntBase(withGlyph.data, withGlyph.length, &back.t), 0);
            const BaseExtent &own = back.t->horizAxis.scripts[0].extents.extents[0];
            EXPECT_EQ(own.langSysTag, 0u);
            EXPECT_EQ(own.featureTag, 0u);
            EXPECT_EQ(own.min.format, 2);
            EXPECT_EQ(own.min.coordinate, -33);
            EXPECT_EQ(own.min.referenceGlyph, 412);
            EXPECT_EQ(own.min.baseCoordPoint, 9);
            EXPECT_EQ(own.max.coordinate, 800);

            // A coordinate of no known format cannot be written, in an extent
            // as in a value.
            s->extents.extents[1].max.format = 4;
            Encoded refused;
            EXPECT_EQ(encode(t, &refused), SFNT_INVALID);
            EXPECT_EQ(refused.data, nullptr);
        }},
        // A value offset of 0 reads as format 0, which cannot be written back
        // until its format is set.
        {"value offset 0", [] {
            Blob x;
            x.u32(0x00010000).u16(8).u16(0);
            x.u16(4).u16(14).u16(2).t("ideo").t("romn").u16(1).t("latn").u16(8);
            x.u16(6).u16(0).u16(0).u16(5).u16(2).u16(8).u16(0).u16(1).u16(uint16_t(-100));
            Decoded d;
            ASSERT_EQ(decode(x.b, &d), 0);
            const BaseScript &s = d.t->horizAxis.scripts[0];
            EXPECT_EQ(s.defaultBaselineTag, 0u); // index 5 is past the tag list
            ASSERT_EQ(s.values.count, 2);
            EXPECT_EQ(s.values.values[0].coord.format, 1);
            EXPECT_EQ(s.values.values[1].baselineTag, tagOf("romn"));
            EXPECT_EQ(s.values.values[1].coord.format, 0);
            Encoded e;
            EXPECT_EQ(encode(d.t, &e), SFNT_INVALID);
            EXPECT_EQ(e.data, nullptr);
            // Setting the format is enough, as format 1 needs just the coordinate. The refused
            // call left e empty, so it can be used again.
            d.t->horizAxis.scripts[0].values.values[1].coord.format = 1;
            EXPECT_EQ(encode(d.t, &e), 0);
        }},
        // A format 3 coordinate whose device offset is 0 keeps it 0.
        {"format 3 without device table", [] {
            Blob y;
            y.u32(0x00010000).u16(8).u16(44);
            y.u16(4).u16(10).u16(1).t("romn").u16(1).t("latn").u16(8);
            // The 44 here is the coordinate and the 0 after it the device offset. The vertical
            // axis also happens to start at 44, the length of all that precedes it.
            y.u16(6).u16(0).u16(0).u16(0).u16(1).u16(6).u16(3).u16(44).u16(0);
            emptyAxis(y);
            Decoded dy;
            ASSERT_EQ(decode(y.b, &dy), 0);
            // Tells a coordinate that was read without a device table from a newly built one, for
            // which the encoder writes an empty device table.
            EXPECT_EQ(dy.t->horizAxis.scripts[0].values.values[0].coord.deviceKept, 1);
            Encoded ey;
            ASSERT_EQ(encode(dy.t, &ey), 0);
            EXPECT_EQ(ey.bytes(), y.b);
        }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.check();
    }
}

TEST(SfntBase, FileStructureRecordKeepsOffsetsAndCounts)
{
    BaseTables *parts = nullptr;
    const Bytes lang = fixtureLangSys();
    Exact exact(lang);
    ASSERT_EQ(SfntExtIntBaseHeader(exact.data.get(), exact.length, &parts), 0);
    EXPECT_EQ(parts->vertAxisOffset, 98);
    ASSERT_EQ(parts->horizAxis.baseScriptCount, 1);
    const BaseScriptPart &p = parts->horizAxis.scripts[0];
    // Offsets are kept as stored: 32 and 62 count from the script at 26 and lead to the MinMax
    // tables at 58 and 88, and the device offset 6 counts from the coordinate at 44.
    EXPECT_EQ(p.defaultMinMaxOffset, 32);
    ASSERT_EQ(p.baseLangSysCount, 1);
    EXPECT_EQ(p.langSys[0].minMaxOffset, 62);
    EXPECT_EQ(p.langSys[0].minMax.min.coordinate, -280);
    EXPECT_EQ(p.coords[0].deviceOffset, 6);
    EXPECT_EQ(p.coords[0].deviceLength, 8);
    SfntFreeBaseRecord(&parts);
    EXPECT_EQ(parts, nullptr);
}

TEST(SfntBase, DamagedTablesAreRefused)
{
    const Bytes good = fixtureLangSys();
    struct Case {
        const char *what;
        size_t at;
        uint16_t value;
    };
    // Positions are byte offsets in the fixture, and the two bytes at each are replaced. 106 is
    // the fixture's length and so the first offset out of range. 0xFF at 52 raises the end size of
    // the device table, whose deltas then run past the end.
    const Case cases[] = {
        {"major version 2", 0, 2},
        {"horizontal axis past the end", 4, 0xFFF0},
        {"vertical axis past the end", 6, 106},
        {"tag list past the end", 8, 0x8000},
        {"huge tag count", 12, 0xFFFF},
        {"huge script count", 18, 0xFFFF},
        {"script past the end", 24, 0x7000},
        {"huge language system count", 30, 0xFFFF},
        {"MinMax past the end", 36, 0x1000},
        {"huge coordinate count", 40, 0xFFFF},
        {"coordinate past the end", 42, 0xFFF0},
        {"device table past the end", 48, 0x0100},
        {"device sizes past the end", 52, 0x00FF},
        {"huge feature count", 62, 0x4000},
        {"feature coordinate past the end", 68, 0xFFFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        put16(bad, c.at, c.value);
        Decoded d;
        EXPECT_EQ(decode(bad, &d), SFNT_INVALID);
        EXPECT_EQ(d.t, nullptr);
        BaseTables *parts = nullptr;
        Exact e(bad);
        EXPECT_EQ(SfntExtIntBaseHeader(e.data.get(), e.length, &parts), SFNT_INVALID);
        EXPECT_EQ(parts, nullptr);
    }
    // Every byte of the fixture is needed.
    for (size_t n = 0; n < good.size(); ++n) {
        Decoded d;
        EXPECT_EQ(decode(Bytes(good.begin(), good.begin() + n), &d), SFNT_INVALID) << n;
    }
    const Bytes variable = fixtureVariable();
    // The first 62 bytes hold the header and both axes, so these cuts leave them whole and shorten
    // just the store.
    for (size_t n = 62; n < variable.size(); ++n) {
        Decoded d;
        EXPECT_EQ(decode(Bytes(variable.begin(), variable.begin() + n), &d), SFNT_INVALID) << n;
    }
    Decoded none;
    EXPECT_EQ(SfntExtIntBase(nullptr, 100, &none.t), SFNT_INVALID);
    EXPECT_EQ(SfntExtIntBase(good.data(), uint32_t(good.size()), nullptr), SFNT_INVALID);
    uint8_t *data = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(SfntIntExtBase(nullptr, &data, &length), SFNT_INVALID);
}

TEST(SfntBase, SharedSubtablesStayBoundedInBothDirections)
{
    // 5000 script records on one BaseScript of 5000 language systems on one
    // MinMax: 25 million records if every reference were unfolded.
    const uint16_t n = 5000;
    // The script offset is 2 + 6 * 5000 = 30002 and the MinMax offset 30006, so both fit 16 bits
    // and the table is only about 60 KB. Its offsets are all in range, so the refusal has to come
    // from the amount of data they unfold to.
    Blob x;
    x.u32(0x00010000).u16(8).u16(0);
    x.u16(0).u16(4);
    x.u16(n);
    const uint32_t script = 2 + 6u * n;
    for (uint16_t i = 0; i < n; ++i)
        x.t("latn").u16(uint16_t(script));
    x.u16(0).u16(0).u16(n);
    for (uint16_t i = 0; i < n; ++i)
        x.t("TRK ").u16(uint16_t(6 + 6u * n));
    x.u16(0).u16(0).u16(0);
    Decoded d;
    EXPECT_EQ(decode(x.b, &d), SFNT_INVALID);

    // 10000 scripts on one BaseScript decode, but cannot be written within
    // 16-bit offsets: the encoder says so without a long detour.
    const uint16_t m = 10000;
    // One BaseScript with its value and coordinate takes 16 bytes. Written once per script that
    // makes 160000 bytes on top of 60002 for the script list, more than a 16-bit offset reaches.
    Blob y;
    y.u32(0x00010000).u16(8).u16(0);
    y.u16(4).u16(10).u16(1).t("romn");
    y.u16(m);
    for (uint16_t i = 0; i < m; ++i)
        y.t("latn").u16(uint16_t(2 + 6u * m));
    y.u16(6).u16(0).u16(0).u16(0).u16(1).u16(6).u16(1).u16(5);
    Decoded many;
    ASSERT_EQ(decode(y.b, &many), 0);
    EXPECT_EQ(many.t->horizAxis.count, m);
    Encoded e;
    EXPECT_EQ(encode(many.t, &e), SFNT_INVALID);
    EXPECT_EQ(e.data, nullptr);
}

TEST(SfntBase, NotoCjkRoundTripReadsTheSameInFontTools)
{
    TTCFont *ttc = nullptr;
    ASSERT_EQ(TTCRead(&ttc, kNotoCjk), 0);
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    for (uint32_t i = 0; i < ttc->header->numFonts; ++i) {
        SCOPED_TRACE(i);
        SfntTableEntry *entry = nullptr;
        ASSERT_TRUE(SfntFindTable(ttc->header->fonts[i], tagOf("BASE"), &entry));
        const Bytes original(entry->data, entry->data + entry->length);
        Decoded d;
        ASSERT_EQ(decode(original, &d), 0);
        EXPECT_EQ(d.t->horizAxis.count, 7);
        EXPECT_EQ(d.t->vertAxis.count, 7);
        Encoded e;
        ASSERT_EQ(encode(d.t, &e), 0);
        // The original shares its scripts, values and coordinates; the
        // encoder writes every one on its own and is stable from then on.
        Decoded again;
        ASSERT_EQ(decode(e.bytes(), &again), 0);
        Encoded twice;
        ASSERT_EQ(encode(again.t, &twice), 0);
        EXPECT_EQ(twice.bytes(), e.bytes());
        if (i == 0)
            std::printf("NotoSansCJK BASE: %u bytes read, %u written\n", entry->length, e.length);
        // Only fonts 0 and 5 go on to fontTools; for the others the check ends with the stable
        // encoding.
        if (i != 0 && i != 5)
            continue;
        const std::string a = writeSingleTable(dir, "original.otf", "BASE", original);
        const std::string b = writeSingleTable(dir, "encoded.otf", "BASE", e.bytes());
        const std::string want = fontToolsTableXml(a, "BASE");
        // Guards the comparison below, which would also hold if both calls returned the same text
        // without a single coordinate.
        ASSERT_NE(want.find("<BaseCoord"), std::string::npos);
        EXPECT_EQ(fontToolsTableXml(b, "BASE"), want);
    }
    TTCClose(&ttc);
}

TEST(SfntBase, MutatedTablesNeverFaultAndSettleAfterOneRewrite)
{
    // Under the sanitizers of the test build: damaged bytes are refused or
    // read within the table, and what is written reads back and is written
    // again the same from the second round on.
    std::mt19937 random(7);
    // The generator above has a fixed seed and a sequence set by the C++ standard, so a failing
    // round number leads to the same bytes again.
    const Bytes seeds[] = {fixtureLangSys(), fixtureVariable()};
    int decoded = 0, failed = -1;
    // Paired with GetCapturedStdout after the loop. An ASSERT in between would return with the
    // output still captured, so the loop records a failure and breaks instead.
    testing::internal::CaptureStdout();
    for (int round = 0; round < 20000; ++round) {
        Bytes b = seeds[round & 1];
        // Makes one to four changes per round. Truncation can empty the table, and the test for
        // that keeps the modulo below from dividing by zero.
        for (int k = 1 + int(random() % 4); k > 0 && !b.empty(); --k) {
            const size_t at = random() % b.size();
            switch (random() % 3) {
            case 0:
                b[at] = uint8_t(random());
                break;
            case 1:
                b[at] ^= uint8_t(1u << (random() % 8));
                break;
            default:
                b.resize(at);
                break;
            }
        }
        Decoded d;
        if (decode(b, &d))
            continue;
        ++decoded;
        Encoded first;
        // A table may decode and still be refused here, for instance when a value offset has
        // become 0 and reads as format 0. That does not count as a failure.
        if (encode(d.t, &first))
            continue;
        // The decoder's diagnostics are caught, and with them any message
        // of a failing check: the first failing round is told after.
        Decoded again, settled;
        Encoded second, third;
        // Each step runs only if the one before returned 0. The first encoding is not compared
        // with the second, since a rewrite may still change it once.
        if (decode(first.bytes(), &again) || encode(again.t, &second) || decode(second.bytes(), &settled)
            || encode(settled.t, &third) || third.bytes() != second.bytes()) {
            failed = round;
            break;
        }
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(failed, -1);
    // Without this the test would also pass if every damaged table were refused and nothing ever
    // reached the encoder.
    EXPECT_GT(decoded, 1000);
}
