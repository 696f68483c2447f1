// The GSUB/GPOS encoders on models built here, byte by byte.
#include "fontcopies.h"
#include "fonttoolsxml.h"
#include "sfntbytes.h"
#include <gtest/gtest.h>

#include "layoutdecode.h"
#include "layoutencode.h"
#include "layoutencodeparts.h"
#include "layoutformats.h"
#include "layoutlists.h"
#include "layoutrelease.h"
#include "sfntnum.h"
#include "zovalloc.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

using Words = std::vector<uint16_t>;

// Zeroed blocks that live as long as the model built from them.
struct Arena {
    // Each block is an allocation of its own, so pointers handed out earlier stay valid when this
    // vector grows.
    std::vector<std::unique_ptr<uint8_t[]>> blocks;
    // No constructor or destructor of T runs, so T must be a plain type for which zero bytes are a
    // usable value. The extra byte keeps a request for zero elements from being an empty block.
    template <class T> T *make(size_t n = 1)
    {
        blocks.emplace_back(new uint8_t[n * sizeof(T) + 1]());
        return reinterpret_cast<T *>(blocks.back().get());
    }
    // The values are copied because the array behind an initializer list ends with the calling
    // expression, while the model keeps the pointer.
    template <class T> T *of(std::initializer_list<T> values)
    {
        T *p = make<T>(values.size());
        std::copy(values.begin(), values.end(), p);
        return p;
    }
    // Returned by value for subtables that embed their coverage. The glyphs are stored in the
    // order given, so callers list them ascending, as OpenType coverage requires.
    CoverageTable coverage(std::initializer_list<uint16_t> glyphs)
    {
        auto *f = make<CoverageFormat1>();
        f->glyphCount = uint16_t(glyphs.size());
        f->glyphArray = of<uint16_t>(glyphs);
        return CoverageTable{1, f};
    }
    // The same table for subtables that hold a pointer to their coverage.
    CoverageTable *coveragePtr(std::initializer_list<uint16_t> glyphs)
    {
        auto *c = make<CoverageTable>();
        *c = coverage(glyphs);
        return c;
    }
    // Class i of the list belongs to glyph start + i: classDef1(7, {1, 0, 2}) gives glyph 7 class
    // 1, glyph 8 class 0 and glyph 9 class 2.
    ClassDefTable *classDef1(uint16_t start, std::initializer_list<uint16_t> classes)
    {
        auto *c = make<ClassDefFormat1>();
        c->format = 1;
        c->startGlyphId = start;
        c->glyphCount = uint16_t(classes.size());
        c->classValueArray = of<uint16_t>(classes);
        return c;
    }
    // One range with both ends included, so classDef2(3, 4, 1) puts glyphs 3 and 4 into class 1.
    ClassDefTable *classDef2(uint16_t start, uint16_t end, uint16_t cls)
    {
        auto *c = make<ClassDefFormat2>();
        c->format = 2;
        c->classRangeCount = 1;
        c->classRangeRecords = of<ClassRangeRecord>({{start, end, cls}});
        return c;
    }
    // A format 1 anchor has coordinates alone, 6 bytes when written, which is the size the offset
    // sums in the tests below count with.
    AnchorTable anchor(int16_t x, int16_t y) { return AnchorTable{1, x, y, 0, 0, 0, nullptr, nullptr}; }
    // The mark filtering set is stored whatever the flag says; the encoder writes its word when
    // flag 0x0010 is set, which makes the Lookup table 2 bytes longer.
    LookupTable lookup(uint16_t type, std::initializer_list<SubTableStruct> subs, uint16_t flag = 0,
                       uint16_t markFilteringSet = 0)
    {
        return LookupTable{type, flag, markFilteringSet, uint16_t(subs.size()), of<SubTableStruct>(subs)};
    }
    // Sets the count and both parallel arrays together. The offsets are left at zero, since a
    // model built here has no positions yet.
    void lookups(LayoutTable &t, std::initializer_list<LookupTable> list)
    {
        t.lookupList.lookupCount = uint16_t(list.size());
        t.lookupList.lookupOffsets = make<uint16_t>(list.size());
        t.lookupList.lookups = of<LookupTable>(list);
    }
    // Maps the glyph to glyph + delta. Written, it takes 12 bytes: a header of 6 and a coverage of
    // 6, as in {1, 6, 5, 1, 1, 20} for glyph 20 and delta 5.
    SubTableStruct singleSubst(uint16_t glyph, int16_t delta)
    {
        auto *s = make<SingleSubstFormat1Subtable>();
        s->coverage = coverage({glyph});
        s->deltaGlyphId = delta;
        return SubTableStruct{0, 1, s};
    }
};

// Writes each word high byte first, the byte order of font tables, so expectations can be listed
// as 16-bit words. A braced list picks this overload.
Bytes bytesOf(std::initializer_list<uint16_t> words)
{
    Bytes b;
    for (uint16_t v : words) {
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
    }
    return b;
}

Bytes bytesOf(const Words &words)
{
    Bytes b;
    for (uint16_t v : words) {
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
    }
    return b;
}

// One part written into a writer of its own.
struct Part {
    SfntStatus status = 0;
    Bytes bytes;
};

// The callback writes at offset 0, so the end it returns is also the part's length, and the
// offsets in the result can be read as positions in the byte list.
Part writePart(const std::function<uint32_t(LayoutWriter *, SfntStatus *)> &write)
{
    LayoutWriter w{};
    Part p;
    const uint32_t end = write(&w, &p.status);
    // Bytes stepped over are reserved by the table encoder at its end.
    if (layoutReserve(&w, end) && w.data)
        p.bytes.assign(w.data, w.data + end);
    // The bytes have been copied by now, so the writer's block can go; on an empty part the
    // pointer may be null, which free accepts.
    std::free(w.data);
    return p;
}

struct Encoded {
    SfntStatus status = 0;
    // Holds the starting capacity on the way in and the table's length on the way out.
    uint32_t length = 0;
    Bytes bytes;
};

// The large default capacity keeps growth of the block out of the tests that are not about it. The
// model is passed by reference because the encoders store computed offsets in it.
Encoded encode(bool gpos, LayoutTable &t, int mode = 0, uint32_t capacity = 10000000)
{
    Encoded e;
    uint8_t *out = nullptr;
    e.length = capacity;
    e.status = gpos ? SfntIntExtGposExtended(mode, &t, &out, &e.length) : SfntIntExtGsubExtended(mode, &t, &out, &e.length);
    // Bytes are taken over on success alone, so a failed case is judged by its status and not by a
    // partly written table.
    if (!e.status && out)
        e.bytes.assign(out, out + e.length);
    std::free(out);
    return e;
}

} // namespace

TEST(LayoutEncodeParts, SharedTablesAsTheyAreWritten)
{
    Arena a;
    // Delta format 1 packs 2-bit values from the top of the word: 0x4000 is 01 00 and so on, a
    // delta of 1 at size 12 and 0 at size 13.
    DeviceTable yDevice{12, 13, 1, a.of<uint16_t>({0x4000})};
    DeviceTable none{};
    // The stored offsets of 7 are stale, since neither device holds anything. They must be written
    // as 0 and also be cleared in the model.
    AnchorTable bare{3, 5, -1, 0, 7, 7, &none, &none};
    // The anchor itself takes 10 bytes, so its single device table starts at 10 and the x offset
    // stays 0.
    AnchorTable yOnly{3, 5, -1, 0, 0, 0, &none, &yDevice};
    DeviceTable backwards{14, 11, 1, a.of<uint16_t>({0})};
    // Format 0x8000 marks a variation index: the first two words are indices, not sizes, and there
    // is no delta array to point at.
    DeviceTable unknownFormat{9, 9, 0x8000, nullptr};
    // Outer and inner index 0 name the store's first delta set: still a table.
    DeviceTable firstSet{0, 0, 0x8000, nullptr};
    // Outer index 7 above inner index 2 is legal here; the rule that the first word must not
    // exceed the second holds for sizes alone.
    DeviceTable backwardsSet{7, 2, 0x8000, nullptr};
    // The x table follows the anchor at 10 and is 6 bytes long, which puts the y table at 16.
    AnchorTable varied{3, 5, -1, 0, 0, 0, &firstSet, &backwardsSet};
    // Sizes 9 to 12 would need deltas in a packed format; in format 0 the three header words are
    // the whole table and the null pointer is not needed.
    DeviceTable plain{9, 12, 0, nullptr};
    // Used with format 0x0105: bits 0x0001 and 0x0004 take a word each and 0x0100 takes none, so
    // two values are the full record.
    int16_t twoValues[] = {-3, 40};
    // Used with format 0x0011, where the second word stands for a device table. No store is
    // passed, so 0x66 names nothing and has to come out as 0.
    int16_t withDevice[] = {-3, 0x66};
    // A coverage block left at zero has a glyph count of 0 and a null array, which is still a
    // legal table of two words.
    CoverageTable empty{1, a.make<CoverageFormat1>()};
    CoverageTable unknownCoverage{3, nullptr};
    const struct {
        const char *name;
        std::function<uint32_t(LayoutWriter *, SfntStatus *)> write;
        Bytes bytes;
        SfntStatus status;
    } cases[] = {
        {"empty format-1 coverage", [&](LayoutWriter *w, SfntStatus *s) { return IntExtCoverageTable(w, 0, &empty, s); },
         bytesOf({1, 0}), 0},
        {"coverage of an unknown format",
         [&](LayoutWriter *w, SfntStatus *s) { return IntExtCoverageTable(w, 0, &unknownCoverage, s); }, {}, 7022},
        {"format-3 anchor without devices",
         [&](LayoutWriter *w, SfntStatus *s) { return IntExtAnchorTable(w, 0, &bare, s); },
         bytesOf({3, 5, 0xFFFF, 0, 0}), 0},
        {"format-3 anchor with two variation indices",
         [&](LayoutWriter *w, SfntStatus *s) { return IntExtAnchorTable(w, 0, &varied, s); },
         bytesOf({3, 5, 0xFFFF, 10, 16, 0, 0, 0x8000, 7, 2, 0x8000}), 0},
        {"format-3 anchor with a y device only",
         [&](LayoutWriter *w, SfntStatus *s) { return IntExtAnchorTable(w, 0, &yOnly, s); },
         bytesOf({3, 5, 0xFFFF, 0, 10, 12, 13, 1, 0x4000}), 0},
        {"device of delta format 0", [&](LayoutWriter *w, SfntStatus *s) { return IntExtDeviceTable(w, 0, &plain, s); },
         bytesOf({9, 12, 0}), 0},
        {"device whose sizes run backwards",
         [&](LayoutWriter *w, SfntStatus *s) { return IntExtDeviceTable(w, 0, &backwards, s); }, {}, 7006},
        {"device of a variation index",
         [&](LayoutWriter *w, SfntStatus *s) { return IntExtDeviceTable(w, 0, &unknownFormat, s); },
         bytesOf({9, 9, 0x8000}), 0},
        {"value format 0", [&](LayoutWriter *w, SfntStatus *) { return IntExtValueRecord(w, 0, 0, nullptr, nullptr); },
         {}, 0},
        {"value format 0x0105",
         [&](LayoutWriter *w, SfntStatus *) { return IntExtValueRecord(w, 0, 0x0105, twoValues, nullptr); },
         bytesOf({0xFFFD, 40}), 0},
        {"device word naming no placed device table",
         [&](LayoutWriter *w, SfntStatus *) { return IntExtValueRecord(w, 0, 0x0011, withDevice, nullptr); },
         bytesOf({0xFFFD, 0}), 0},
        {"class definition stored 2, recorded 1",
         [&](LayoutWriter *w, SfntStatus *s) { return IntExtClassDefTab(w, 0, 1, a.classDef2(3, 4, 1), s); }, {}, 1},
        {"class definition recorded 3",
         [&](LayoutWriter *w, SfntStatus *s) { return IntExtClassDefTab(w, 0, 3, a.classDef2(3, 4, 1), s); }, {}, 7022},
        {"class definition of format 1",
         [&](LayoutWriter *w, SfntStatus *s) { return IntExtClassDefTab(w, 0, 1, a.classDef1(7, {1, 0, 2}), s); },
         bytesOf({1, 7, 3, 1, 0, 2}), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Part p = writePart(c.write);
        EXPECT_EQ(p.status, c.status);
        // A failing case that lists no bytes leaves its partial output unchecked, whereas an empty
        // list with status 0 demands that nothing was written.
        if (!c.bytes.empty() || !c.status)
            EXPECT_EQ(p.bytes, c.bytes);
    }
    // The encoders store the offsets they compute in the model: the stale 7 became 0, and the y
    // device got its place at 10.
    EXPECT_EQ(bare.xDeviceOffset, 0);
    EXPECT_EQ(yOnly.yDeviceOffset, 10);
}

TEST(LayoutEncodeParts, AnchorArraysLeaveAbsentAnchorsAtZero)
{
    Arena a;
    // BaseCount 2, ClassCount 3: 2 + 12 bytes of count and offsets, then the
    // six anchors of 6 bytes each.
    BaseAnchorRecord *rows[2] = {a.make<BaseAnchorRecord>(3), a.make<BaseAnchorRecord>(3)};
    // The x coordinate 10 * b + c differs for each anchor, so the bytes show which anchor was
    // written where. The 1 in front marks the anchor as present.
    for (int b = 0; b < 2; ++b)
        for (int c = 0; c < 3; ++c)
            rows[b][c] = BaseAnchorRecord{1, a.anchor(int16_t(10 * b + c), 0)};
    BaseArrayTable bases{2, rows};
    Part full = writePart([&](LayoutWriter *w, SfntStatus *s) { return IntExtBaseArray(w, 0, &bases, 3, s); });
    ASSERT_EQ(full.status, 0);
    // Six offsets after the count end at 2 + 12 = 14, and the anchors follow row by row in steps
    // of 6.
    EXPECT_EQ(Bytes(full.bytes.begin(), full.bytes.begin() + 14), bytesOf({2, 14, 20, 26, 32, 38, 44}));
    EXPECT_EQ(full.bytes.size(), 14u + 36u);
    // A zero offset means there is no anchor, whatever the record's anchor holds.
    rows[0][0].anchorOffset = 0;
    Part gap = writePart([&](LayoutWriter *w, SfntStatus *s) { return IntExtBaseArray(w, 0, &bases, 3, s); });
    // The anchors behind the gap move up by 6 bytes, so the one at 14 is now that of row 0, class
    // 1, with the words 1, 1, 0.
    EXPECT_EQ(Bytes(gap.bytes.begin(), gap.bytes.begin() + 20), bytesOf({2, 0, 14, 20, 26, 32, 38, 1, 1, 0}));

    // Two ligatures of one and two components over two classes; the second
    // component of the second ligature has no anchor for class 0.
    ComponentRecord *components[2] = {a.make<ComponentRecord>(1), a.make<ComponentRecord>(2)};
    // In a component the first array marks which classes have an anchor and the second holds the
    // anchors by class, so the two must have the same length.
    components[0][0] = {a.of<uint16_t>({1, 1}), a.of<AnchorTable>({a.anchor(1, 1), a.anchor(2, 2)})};
    components[1][0] = {a.of<uint16_t>({1, 1}), a.of<AnchorTable>({a.anchor(3, 3), a.anchor(4, 4)})};
    // Class 0 is marked absent but still takes a place in the anchor array, so that class 1 keeps
    // index 1.
    components[1][1] = {a.of<uint16_t>({0, 1}), a.of<AnchorTable>({a.anchor(0, 0), a.anchor(5, 5)})};
    LigatureAttachTable attaches[2] = {{1, components[0]}, {2, components[1]}};
    LigatureArrayTable ligs{2, a.make<uint16_t>(2), attaches};
    Part lig = writePart([&](LayoutWriter *w, SfntStatus *s) { return IntExtLigatureArray(w, 0, &ligs, 2, s); });
    ASSERT_EQ(lig.status, 0);
    // LigatureArray: count, offsets 6 and 12; attach 1 at 6 (6 bytes), attach
    // 2 at 12 (10 bytes); anchors from 22 on, measured from their attach.
    EXPECT_EQ(Bytes(lig.bytes.begin(), lig.bytes.begin() + 22),
              bytesOf({2, 6, 12, 1, 16, 22, 2, 22, 28, 0, 34}));
    // Five anchors are present: the first attach has them at 22 and 28, the second at 12 + 22, 12
    // + 28 and 12 + 34. The last one ends at 52.
    EXPECT_EQ(lig.bytes.size(), 22u + 5 * 6u);
}

TEST(LayoutEncodeSubtables, LayoutsOfTheParts)
{
    Arena a;
    // Contextual format 2 with class sets 0 and 2 absent.
    auto *context = a.make<ContextFormat2Subtable>();
    context->format = 2;
    context->coverage = a.coveragePtr({4});
    context->classDefFormat = 1;
    context->classDef = a.classDef1(4, {1});
    context->classSetCount = 3;
    // A nonzero entry marks set 1 as present and is replaced by its real offset: the header takes
    // 14 bytes, the coverage 6 and the class definition 8, so the set starts at 28.
    context->classSetOffsets = a.of<uint16_t>({0, 1, 0});
    context->classSets = a.make<ContextClassSet>(3);
    // The rule has one glyph and one lookup record. The first glyph is matched by the coverage, so
    // a rule of one glyph has no input array and null is right.
    context->classSets[1] = {1, a.make<uint16_t>(1),
                             a.of<ContextClassRule>({{1, 1, nullptr, a.of<SequenceLookupRecord>({{0, 3}})}})};
    // Chained format 2 without backtrack class definition.
    auto *chain = a.make<ChainContextFormat2Subtable>();
    chain->format = 2;
    chain->coverage = a.coveragePtr({4});
    chain->inputClassDefFormat = 2;
    // Backtrack and lookahead definitions stay null with format 0, and both offsets are written as
    // 0. The coverage at 12 takes 6 bytes, which puts the input definition at 18.
    chain->inputClassDef = a.classDef2(4, 4, 1);
    chain->chainClassSetCount = 0;
    // A ligature of one component.
    auto *lig = a.make<LigatureSubstSubtable>();
    lig->coverage = a.coveragePtr({6});
    lig->ligatureSetCount = 1;
    lig->ligatureSetOffsets = a.make<uint16_t>(1);
    // The component count includes the first glyph, which the coverage supplies, so a count of 1
    // leaves no component glyphs to write.
    lig->ligatureSets = a.of<LigatureSetTable>({{1, a.make<uint16_t>(1), a.of<LigatureTable>({{99, 1, nullptr}})}});
    // Pair adjustment format 2 with both value formats 0.
    auto *pair = a.make<PairPosFormat2Subtable>();
    pair->format = 2;
    pair->coverage = a.coveragePtr({5});
    pair->class1Count = 1;
    pair->class2Count = 1;
    // With both value formats 0 a class pair has no words at all: the coverage follows the 16-byte
    // header at once, although the matrix has one cell.
    pair->class1Records = a.of<Class2Record *>({a.make<Class2Record>(1)});
    pair->classDef1Format = 1;
    pair->classDef1 = a.classDef1(5, {0});
    pair->classDef2Format = 1;
    pair->classDef2 = a.classDef1(5, {0});
    // Cursive record with neither anchor.
    auto *cursive = a.make<CursivePosSubtable>();
    cursive->format = 1;
    cursive->coverage = a.coverage({8});
    cursive->entryExitCount = 1;
    // The zeroed record has both offsets at 0, so it is written as two zero words with no anchors
    // behind it.
    cursive->entryExitRecords = a.make<EntryExitRecord>(1);
    SubTableStruct single = a.singleSubst(20, 5);
    // Single adjustment with an x placement device word that names no device
    // table of its subtable: the bit stays, the offset is written as 0.
    auto *pos = a.make<SinglePosSubtable>();
    pos->coverage = a.coveragePtr({9});
    pos->valueFormat = 0x0015;
    // The words follow the format's bits from low to high: -7 is placement, 300 is advance, and
    // 0x40 is the device word that comes out as 0.
    pos->valueRecords = a.of<int16_t *>({a.of<int16_t>({-7, 300, 0x40})});
    SubTableStruct adjust{0, 1, pos};
    // Device words name tables of the subtable's store by number: a
    // variation index and a delta table. A table named twice is written
    // once behind the records of a subtable, but behind each pair set that
    // names it, since pair set records count their offsets from the set; a
    // table no record names is not written.
    const ValueDeviceStore devices{
        2, a.of<DeviceTable>({{0, 3, 0x8000, nullptr}, {11, 12, 1, a.of<uint16_t>({0x4000})}}), 0};
    auto *pos2 = a.make<SinglePosSubtable>();
    pos2->coverage = a.coveragePtr({5, 6});
    pos2->valueFormat = 0x0044;
    pos2->valueCount = 2;
    // Device numbers count from 1, so both records name the variation index. A header of 8 and two
    // records of 4 put that table at 16, and its 6 bytes put the coverage at 22.
    pos2->valueRecords = a.of<int16_t *>({a.of<int16_t>({-20, 1}), a.of<int16_t>({-30, 1})});
    pos2->devices = devices;
    SubTableStruct adjust2{0, 2, pos2};
    auto *sets = a.make<PairPosFormat1Subtable>();
    sets->coverage = a.coveragePtr({5, 6});
    sets->valueFormat1 = 0x0044;
    sets->pairSetCount = 2;
    sets->pairSetOffsets = a.make<uint16_t>(2);
    // Each set takes 14 bytes: count 2, second glyph 2, value 2, device word 2 and the device
    // table 6. The sets therefore start at 14 and 28, the coverage at 42, and the device offset is
    // 8 within each set.
    sets->pairSets = a.of<PairSetTable>(
        {{1, a.of<PairValueRecord>({{20, a.of<ValueRecordCell>({{a.of<int16_t>({-40, 1})}}), nullptr}})},
         {1, a.of<PairValueRecord>({{21, a.of<ValueRecordCell>({{a.of<int16_t>({-60, 1})}}), nullptr}})}});
    sets->devices = devices;
    SubTableStruct pairSets{0, 1, sets};
    // A copy of the pair table above, sharing its coverage and class definitions. The value
    // format, records and device store are replaced, so the two cases differ in their values
    // alone.
    auto *classes = a.make<PairPosFormat2Subtable>();
    *classes = *pair;
    classes->valueFormat1 = 0x0044;
    // The word 2 names the delta table. The record ends at 16 + 4 = 20, the table's 8 bytes end at
    // 28, and the coverage follows there.
    classes->class1Records = a.of<Class2Record *>({a.of<Class2Record>({{a.of<int16_t>({-9, 2}), nullptr}})});
    classes->devices = devices;
    SubTableStruct classPairs{0, 2, classes};
    SubTableStruct subs[] = {{0, 2, context}, {0, 2, chain}, {0, 1, lig}, {0, 2, pair}, {0, 1, cursive}};
    const struct {
        const char *name;
        LayoutSubtableEncoder encode;
        SubTableStruct *sub;
        Words words;
    } cases[] = {
        {"context format 2 with absent class sets", IntExtGsubLookupTypeContext, &subs[0],
         {2, 14, 20, 3, 0, 28, 0, /*coverage*/ 1, 1, 4, /*classdef*/ 1, 4, 1, 1, /*set*/ 1, 4, 1, 1, 0, 3}},
        {"chained format 2 without backtrack", IntExtGsubLookupTypeChainingContext, &subs[1],
         {2, 12, 0, 18, 0, 0, /*coverage*/ 1, 1, 4, /*input classdef*/ 2, 1, 4, 4, 1}},
        {"ligature of one component", IntExtGsubLookupTypeLigature, &subs[2],
         {1, 16, 1, 8, /*set*/ 1, 4, 99, 1, /*coverage*/ 1, 1, 6}},
        {"pair format 2 without values", IntExtGposLookupTypePairAdjustment, &subs[3],
         {2, 16, 0, 0, 22, 30, 1, 1, /*coverage*/ 1, 1, 5, /*classdefs*/ 1, 5, 1, 0, 1, 5, 1, 0}},
        {"cursive without anchors", IntExtGposLookupTypeCursive, &subs[4], {1, 10, 1, 0, 0, 1, 1, 8}},
        {"single substitution format 1", IntExtGsubLookupTypeSingle, &single, {1, 6, 5, 1, 1, 20}},
        {"single adjustment with a device word naming nothing", IntExtGposLookupTypeSingleAdjustment, &adjust,
         {1, 12, 0x15, 0xFFF9, 300, 0, 1, 1, 9}},
        {"single adjustment naming one device table twice", IntExtGposLookupTypeSingleAdjustment, &adjust2,
         {2, 22, 0x44, 2, 0xFFEC, 16, 0xFFE2, 16, /*variation*/ 0, 3, 0x8000, /*coverage*/ 1, 2, 5, 6}},
        {"pair sets naming one device table", IntExtGposLookupTypePairAdjustment, &pairSets,
         {1, 42, 0x44, 0, 2, 14, 28, /*set*/ 1, 20, 0xFFD8, 8, 0, 3, 0x8000, /*set*/ 1, 21, 0xFFC4, 8, 0, 3, 0x8000,
          /*coverage*/ 1, 2, 5, 6}},
        {"class pairs naming a device table", IntExtGposLookupTypePairAdjustment, &classPairs,
         {2, 28, 0x44, 0, 34, 42, 1, 1, 0xFFF7, 20, /*deltas*/ 11, 12, 1, 0x4000, /*coverage*/ 1, 1, 5,
          /*classdefs*/ 1, 5, 1, 0, 1, 5, 1, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The subtable is written at offset 0, so its offsets are plain positions in the word
        // list, counted in bytes.
        const Part p = writePart([&](LayoutWriter *w, SfntStatus *s) { return c.encode(w, 0, c.sub, s); });
        EXPECT_EQ(p.status, 0);
        EXPECT_EQ(p.bytes, bytesOf(c.words));
    }
    // The absent set keeps 0 in the model too, while the presence mark of set 1 has been replaced
    // by its offset.
    EXPECT_EQ(context->classSetOffsets[0], 0);
    EXPECT_EQ(context->classSetOffsets[1], 28);
    EXPECT_EQ(chain->backtrackClassDefOffset, 0);
    EXPECT_EQ(chain->inputClassDefOffset, 18);
}

TEST(LayoutEncodeTable, HeaderListsAndPadding)
{
    Arena a;
    LayoutTable empty{};
    empty.version = 0x00010000;
    Encoded e = encode(false, empty);
    ASSERT_EQ(e.status, 0);
    // An empty list is a count of one word. After the 10-byte header the three lists sit at 10, 12
    // and 14, and the end at 16 needs no padding.
    EXPECT_EQ(e.bytes, bytesOf({1, 0, 10, 12, 14, 0, 0, 0}));

    // A script with two language systems and a default one.
    LayoutTable t{};
    t.version = 0x00010000;
    auto *script = a.make<ScriptRecord>();
    script->scriptTag = 0x6C61746E;
    // A nonzero offset marks the default language system as present; the real value is checked at
    // the end of the test.
    script->script.defaultLangSysOffset = 1;
    // Required feature 0xFFFF means there is none. With one feature index the table takes 6 + 2 =
    // 8 bytes.
    script->script.defaultLangSys = {0, 0xFFFF, 1, a.of<uint16_t>({0})};
    script->script.langSysCount = 2;
    // The records are in ascending tag order, as OpenType requires. The first table has one
    // feature index and takes 8 bytes, the second has none and takes 6.
    script->script.langSysRecords = a.of<LangSysRecord>(
        {{0x44455520, 0, {0, 0xFFFF, 1, a.of<uint16_t>({0})}}, {0x54524B20, 0, {0, 2, 0, nullptr}}});
    t.scriptList = {1, script};
    // Features 'size' (two lookups, with parameters), 'ss03', 'ss21' and
    // 'cv00' (parameters of unknown layout are dropped) and 'cv01' with one
    // character, which leaves the table 2 bytes short of a multiple of 4.
    FeatureParams size{};
    size.designSize = 100;
    size.rangeEnd = 120;
    FeatureParams ss{};
    ss.version = 0;
    ss.uiNameId = 256;
    FeatureParams cv{};
    cv.format = 0;
    cv.charCount = 1;
    // This character needs more than 16 bits, so the test shows that a character is written in
    // three bytes: 01 F6 00.
    cv.characters = a.of<uint32_t>({0x1F600});
    // The 1 in the third field marks the parameters as present. It is set in the five records, so
    // whether parameters are written depends on the tag.
    t.featureList = {5, a.of<FeatureRecord>({{0x73697A65, 0, 1, size, 2, a.of<uint16_t>({0, 0})},
                                            {0x73733033, 0, 1, ss, 0, nullptr},
                                            {0x73733231, 0, 1, ss, 0, nullptr},
                                            {0x63763030, 0, 1, ss, 0, nullptr},
                                            {0x63763031, 0, 1, cv, 0, nullptr}})};
    e = encode(false, t);
    ASSERT_EQ(e.status, 0);
    const Bytes &b = e.bytes;
    // Script list at 10: count, record, script table at 8 from the list.
    EXPECT_EQ(be16(b, 16), 8);
    // The script list starts at 10 and its script offset is 8, which gives 18.
    const size_t s = 18;
    EXPECT_EQ(be16(b, s + 2), 2); // LangSysCount
    // The script header is 4 bytes plus two records of 6, so the first table lies at 16. A
    // record's offset comes after its 4-byte tag, at 4 + 4 and 10 + 4.
    EXPECT_EQ(be16(b, s + 8), 16); // first LangSys
    EXPECT_EQ(be16(b, s + 14), 16 + 8); // second LangSys
    EXPECT_EQ(be16(b, s), 16 + 8 + 6); // default behind the second
    const size_t features = be16(b, 6);
    // The script table ends behind the default system: 16 bytes of header and records, then tables
    // of 8, 6 and 8 bytes.
    EXPECT_EQ(features, s + 16 + 8 + 6 + 8);
    // Feature records take 6 bytes after the 2-byte count, so their offsets stand at 6, 12, 18, 24
    // and 30 from the start of the list.
    const size_t sizeFeature = features + be16(b, features + 6);
    // The feature table holds the parameter offset, the count and two lookup indices, 8 bytes in
    // all, and the parameters follow directly.
    EXPECT_EQ(be16(b, sizeFeature), 8);
    EXPECT_EQ(be16(b, sizeFeature + 8), 100);
    EXPECT_EQ(be16(b, sizeFeature + 16), 120);
    const size_t ss03 = features + be16(b, features + 12);
    // The 8-byte feature table and 10 bytes of size parameters lie between the two features.
    EXPECT_EQ(ss03, sizeFeature + 8 + 10);
    EXPECT_EQ(be16(b, ss03), 4);
    EXPECT_EQ(be16(b, ss03 + 6), 256);
    const size_t ss21 = features + be16(b, features + 18);
    EXPECT_EQ(ss21, ss03 + 4 + 4);
    // Dropped parameters leave an offset of 0 and take no bytes, so the next feature follows after
    // just 4.
    EXPECT_EQ(be16(b, ss21), 0);
    const size_t cv00 = features + be16(b, features + 24);
    EXPECT_EQ(cv00, ss21 + 4);
    EXPECT_EQ(be16(b, cv00), 0);
    const size_t cv01 = features + be16(b, features + 30);
    EXPECT_EQ(be16(b, cv01), 4);
    EXPECT_EQ(be16(b, cv01 + 4 + 12), 1); // CharCount
    EXPECT_EQ(b.at(cv01 + 4 + 14), 0x01);
    // The low 16 bits start at an odd position, one byte into the character.
    EXPECT_EQ(be16(b, cv01 + 4 + 15), 0xF600);
    const size_t lookups = be16(b, 8);
    // The parameters take 17 bytes: seven words of 2 and one character of 3. This is what makes
    // the table end at an odd place.
    EXPECT_EQ(lookups, cv01 + 4 + 17);
    EXPECT_EQ((lookups + 2) % 4, 1u);
    // The empty lookup list ends one byte past a multiple of 4, so three zero bytes follow, and
    // the reported length includes them.
    EXPECT_EQ(e.length, lookups + 2 + 3);
    EXPECT_EQ(b.size(), e.length);
    EXPECT_EQ(b.at(lookups + 2), 0);
    // The presence marks of 1 in the model have been replaced by the offsets as written.
    EXPECT_EQ(t.featureList.featureRecords[0].featureParamsOffset, 8);
    EXPECT_EQ(t.scriptList.scriptRecords[0].script.defaultLangSysOffset, 30);
}

TEST(LayoutEncodeTable, ExtensionLookupsOfMode1)
{
    Arena a;
    auto *coverage = a.coveragePtr({3});
    auto *context = a.make<ContextFormat2Subtable>();
    *context = ContextFormat2Subtable{2, 0, coverage, 0, 1, a.classDef1(3, {0}), 0, nullptr, nullptr};
    const struct {
        const char *name;
        uint16_t flag;
        // The Lookup table takes 6 + 3 * 2 = 12 bytes, or 14 with the filtering set's word, and
        // each extension subtable behind it takes 8.
        Words offsets;
    } cases[] = {{"no mark filtering set", 0, {12, 20, 28}}, {"with a mark filtering set", 0x0010, {14, 22, 30}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LayoutTable t{};
        SubTableStruct sub{0, 2, context};
        // One subtable is listed three times. The filtering set number is passed in both cases,
        // but it counts only when the flag asks for it.
        a.lookups(t, {a.lookup(7, {sub, sub, sub}, c.flag, 1)});
        const Encoded e = encode(true, t, 1);
        ASSERT_EQ(e.status, 0);
        // Header 10 and two empty lists of 2 put the lookup list at 14. Its first offset stands
        // behind the count at 16 and is measured from the list.
        const size_t lookup = 14 + be16(e.bytes, 16);
        // Type 9 is the extension type of GPOS; the real type 7 moves into the extension
        // subtables.
        EXPECT_EQ(be16(e.bytes, lookup), 9);
        EXPECT_EQ(be16(e.bytes, lookup + 4), 3);
        for (size_t j = 0; j < 3; ++j) {
            const size_t ext = lookup + c.offsets[j];
            EXPECT_EQ(be16(e.bytes, lookup + 6 + 2 * j), c.offsets[j]);
            EXPECT_EQ(be16(e.bytes, ext), 1);
            EXPECT_EQ(be16(e.bytes, ext + 2), 7);
            // The 32-bit offset counts from the extension subtable itself, not from the Lookup
            // table. The word found there is the context subtable's format.
            EXPECT_EQ(be16(e.bytes, ext + be32(e.bytes, ext + 4)), 2); // the context subtable
        }
        // Wrapping happens in the output alone; the model still has its own lookup type and can be
        // encoded again in either mode.
        EXPECT_EQ(t.lookupList.lookups[0].lookupType, 7);
    }

    // A GSUB model that still holds an extension lookup needs mode 1, which
    // keeps the wrapped lookup type.
    LayoutTable t{};
    // The wrapper names lookup type 4, the ligature substitution, and points at the subtable that
    // is filled in below.
    ExtensionSubtable wrap{4, 0, a.make<SubTableStruct>()};
    auto *lig = a.make<LigatureSubstSubtable>();
    lig->coverage = a.coveragePtr({1});
    *wrap.subtable = {0, 1, lig};
    // Type 7 is the extension type of GSUB. The plain lookup in front of it checks that mode 1
    // treats both kinds in one list.
    a.lookups(t, {a.lookup(1, {a.singleSubst(2, 1)}), a.lookup(7, {{0, 1, &wrap}})});
    EXPECT_EQ(encode(false, t, 0).status, 7023);
    const Encoded e = encode(false, t, 1);
    ASSERT_EQ(e.status, 0);
    const size_t second = 14 + be16(e.bytes, 18);
    EXPECT_EQ(be16(e.bytes, second), 7);
    const size_t ext = second + be16(e.bytes, second + 6);
    // The wrapped type must be 4 and not 7, which would be an extension inside an extension.
    EXPECT_EQ(be16(e.bytes, ext + 2), 4);
    EXPECT_EQ(be16(e.bytes, ext + be32(e.bytes, ext + 4)), 1);

    // A GPOS context subtable of format 1 without its kept bytes is not
    // written.
    LayoutTable ctx{};
    a.lookups(ctx, {a.lookup(7, {{0, 1, nullptr}})});
    EXPECT_EQ(encode(true, ctx).status, 7022);
}

TEST(LayoutEncodeTable, MarkToMarkIsWrittenLikeMarkToBase)
{
    Arena a;
    auto *s = a.make<MarkBasePosSubtable>();
    s->markCoverage = a.coveragePtr({10});
    s->baseCoverage = a.coveragePtr({11});
    s->classCount = 1;
    s->markArray = {1, a.of<MarkRecord>({{0, 0, a.anchor(1, 2)}})};
    s->baseArray = {1, a.of<BaseAnchorRecord *>({a.of<BaseAnchorRecord>({{1, a.anchor(3, 4)}})})};
    Bytes written[2];
    // The two rounds encode the same subtable as lookup type 4, mark to base, and type 6, mark to
    // mark.
    for (int i = 0; i < 2; ++i) {
        LayoutTable t{};
        a.lookups(t, {a.lookup(uint16_t(4 + 2 * i), {{0, 1, s}})});
        const Encoded e = encode(true, t);
        ASSERT_EQ(e.status, 0);
        written[i] = e.bytes;
    }
    const size_t lookup = 14 + be16(written[0], 16);
    EXPECT_EQ(be16(written[1], lookup), 6);
    // Type 6 is checked first and then overwritten with 4, so the whole-table comparison that
    // follows allows no other difference.
    put16(written[1], lookup, 4);
    EXPECT_EQ(written[0], written[1]);
    // Behind the two coverages the mark array starts at 24. Its count, one record of 4 bytes and
    // one anchor of 6 take 12 bytes, which puts the base array at 36.
    const size_t sub = lookup + be16(written[0], lookup + 6);
    // Header of 12 bytes, mark coverage at 12, base coverage at 18.
    EXPECT_EQ(Bytes(written[0].begin() + sub, written[0].begin() + sub + 12), bytesOf({1, 12, 18, 1, 24, 36}));
}

// The fixes: a block that grows, FeatureVariations, overflow.
TEST(LayoutEncodeTable, SmallBlockGrowsAndFailedGrowthStops)
{
    Arena a;
    LayoutTable t{};
    std::vector<uint16_t> glyphs(3000);
    for (size_t i = 0; i < glyphs.size(); ++i)
        glyphs[i] = uint16_t(i);
    auto *f = a.make<CoverageFormat1>();
    *f = {uint16_t(glyphs.size()), glyphs.data()};
    auto *single = a.make<SingleSubstFormat1Subtable>();
    single->coverage = {1, f};
    a.lookups(t, {a.lookup(1, {{0, 1, single}})});
    // The reference is encoded in a block large enough from the start; the runs below have to give
    // the same bytes.
    const Encoded big = encode(false, t);
    ASSERT_EQ(big.status, 0);
    EXPECT_GT(big.length, 6000u);
    // Each capacity is below the table's length of more than 6000 bytes, so growth is certain.
    // Zero tests growth from nothing, and 4097 a start that is no round size.
    for (uint32_t capacity : {0u, 1u, 16u, 4097u}) {
        SCOPED_TRACE(capacity);
        const Encoded small = encode(false, t, 0, capacity);
        EXPECT_EQ(small.status, 0);
        EXPECT_EQ(small.bytes, big.bytes);
    }
    // The first growth fails: a status, and nothing written past the block
    // (the sanitizer watches).
    zovSetAllocFailAfter(1);
    const Encoded failed = encode(false, t, 0, 64);
    // Injection is switched off before the expectation, so that a failure message or a later test
    // does not meet a failing allocator.
    zovSetAllocFailAfter(-1);
    EXPECT_EQ(failed.status, 7002);
    zovSetAllocFailAfter(0);
    // The pointer is preset to a value that is not null and is not read through, so the test can
    // see that a failed call clears it.
    uint8_t *out = reinterpret_cast<uint8_t *>(1);
    uint32_t length = 64;
    // With the limit at 0 the first allocation of all fails, before any of the table is written.
    EXPECT_EQ(SfntIntExtGsubExtended(0, &t, &out, &length), 7002);
    zovSetAllocFailAfter(-1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(length, 0u);
}

TEST(LayoutEncodeTable, VersionFollowsTheKeptFeatureVariations)
{
    Arena a;
    // These 14 bytes go through the encoder as one block. Their length is no multiple of 4, so the
    // padding behind them is tested as well.
    const Bytes variations = bytesOf({1, 0, 0, 0, 0, 0, 0});
    const struct {
        const char *name;
        // 1 means the bytes are held in the model, 2 that the source had such a table but its
        // bytes are not held, and 0 that there was none.
        uint16_t kept;
        uint32_t version;
        size_t header;
    } cases[] = {{"kept", 1, 0x00010001, 14}, {"not kept", 2, 0x00010000, 10}, {"none", 0, 0x00010000, 10}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LayoutTable t{};
        // The model says 1.1 in each case, so the version written must come from what is kept and
        // not from this field.
        t.version = 0x00010001;
        t.featureVariationsOffset = c.kept ? 40 : 0;
        t.featureVariationsKept = c.kept;
        if (c.kept == 1) {
            t.featureVariationsLength = uint32_t(variations.size());
            t.featureVariations = a.make<uint8_t>(variations.size());
            std::memcpy(t.featureVariations, variations.data(), variations.size());
        }
        a.lookups(t, {a.lookup(1, {a.singleSubst(2, 1)})});
        const Encoded e = encode(false, t);
        ASSERT_EQ(e.status, 0);
        EXPECT_EQ(be32(e.bytes, 0), c.version);
        // The script list starts right behind the header: at 14 with the 32-bit variations offset
        // of version 1.1, at 10 without it.
        EXPECT_EQ(be16(e.bytes, 4), c.header);
        if (c.kept == 1) {
            const uint32_t at = be32(e.bytes, 10);
            ASSERT_LE(at + variations.size(), e.bytes.size());
            EXPECT_EQ(Bytes(e.bytes.begin() + at, e.bytes.begin() + at + variations.size()), variations);
            // The variations come last in the table, so their padded end is the table's length.
            EXPECT_EQ(e.length, padded(at + uint32_t(variations.size())));
        }
    }
}

TEST(LayoutEncodeTable, OffsetOverflowIsReportedThenMode1Writes)
{
    Arena a;
    LayoutTable t{};
    // The first subtable's coverage is 80000 bytes long, so the second
    // lookup's subtable is beyond a 16-bit offset in mode 0.
    std::vector<uint16_t> glyphs(40000);
    for (size_t i = 0; i < glyphs.size(); ++i)
        glyphs[i] = uint16_t(i);
    auto *f = a.make<CoverageFormat1>();
    *f = {uint16_t(glyphs.size()), glyphs.data()};
    auto *single = a.make<SingleSubstFormat1Subtable>();
    single->coverage = {1, f};
    a.lookups(t, {a.lookup(1, {{0, 1, single}}), a.lookup(1, {a.singleSubst(7, 2)})});
    // A 16-bit offset cannot hold the distance, and the encoder reports this instead of writing a
    // cut-off value. The same model is then encoded in mode 1.
    EXPECT_EQ(encode(false, t, 0).status, 7023);
    const Encoded e = encode(false, t, 1);
    ASSERT_EQ(e.status, 0);
    const size_t second = 14 + be16(e.bytes, 18);
    const size_t ext = second + be16(e.bytes, second + 6);
    // This shows that the case really needs the 32-bit offset; with a smaller distance the test
    // would prove nothing.
    EXPECT_GT(be32(e.bytes, ext + 4), 65535u);
    const size_t sub = ext + be32(e.bytes, ext + 4);
    // The words are format 1, coverage at 6, delta 2, and a coverage that holds glyph 7, so the
    // offset leads to the second lookup's own subtable.
    EXPECT_EQ(Bytes(e.bytes.begin() + sub, e.bytes.begin() + sub + 12), bytesOf({1, 6, 2, 1, 1, 7}));
}

TEST(LayoutEncodeTable, FailuresOfTheModelEndTheTable)
{
    Arena a;
    // GSUB context format 3 without its bytes, chaining format 1 without a
    // record, a lookup type of no table, an extension of format 2, an
    // extension wrapping an extension, a pair adjustment whose class
    // definition is not of its recorded format, an anchor whose device sizes
    // run backwards.
    ExtensionSubtable nested{7, 0, a.make<SubTableStruct>()};
    *nested.subtable = a.singleSubst(1, 1);
    // The record gives format 1 for the first class definition while the table itself is format 2.
    // The mismatch gives status 1, not the status of an unknown format.
    auto *pair = a.make<PairPosFormat2Subtable>();
    *pair = PairPosFormat2Subtable{2, 0, a.coveragePtr({1}), 0, 0, 0, 0, 0, 0, nullptr, 1, a.classDef2(1, 1, 0),
                                   1, a.classDef1(1, {0}), {}};
    DeviceTable backwards{14, 11, 1, a.of<uint16_t>({0})};
    DeviceTable none{};
    auto *cursive = a.make<CursivePosSubtable>();
    cursive->format = 1;
    cursive->coverage = a.coverage({1});
    cursive->entryExitCount = 1;
    // The 1 marks the entry anchor as present and the 0 leaves the exit anchor out, so the failure
    // comes from the entry anchor's x device.
    cursive->entryExitRecords = a.of<EntryExitRecord>({{1, 0, {3, 0, 0, 0, 0, 0, &backwards, &none}, {}}});
    // Where the subtable pointer is null, the status must follow from the lookup type and format,
    // before the pointer is read.
    const struct {
        const char *name;
        bool gpos;
        LookupTable lookup;
        int mode;
        SfntStatus status;
    } cases[] = {
        {"GSUB context format 3", false, a.lookup(5, {{0, 3, a.make<RawSubtable>()}}), 0, 7022},
        {"GSUB chaining format 1", false, a.lookup(6, {{0, 1, nullptr}}), 0, 7022},
        {"GSUB lookup type 8", false, a.lookup(8, {{0, 1, nullptr}}), 0, 7022},
        {"GPOS lookup type 10", true, a.lookup(10, {{0, 1, nullptr}}), 0, 7022},
        {"extension of format 2", false, a.lookup(7, {{0, 2, &nested}}), 1, 7022},
        {"extension in an extension", false, a.lookup(7, {{0, 1, a.of<ExtensionSubtable>({{7, 0, nullptr}})}}), 1,
         7022},
        {"class definition of another format", true, a.lookup(2, {{0, 2, pair}}), 0, 1},
        {"device sizes backwards", true, a.lookup(3, {{0, 1, cursive}}), 0, 7006},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LayoutTable t{};
        a.lookups(t, {c.lookup});
        EXPECT_EQ(encode(c.gpos, t, c.mode).status, c.status);
    }
}

TEST(LayoutEncodeTable, OverflowInsideOneSubtableFailsInMode1Too)
{
    Arena a;
    // 40000 substitutes put the coverage of the subtable itself beyond a
    // 16-bit offset, which no extension lookup helps.
    std::vector<uint16_t> glyphs(40000, 3);
    // The substitute list stands in front of the coverage: 6 + 2 * 40000 = 80006, and the coverage
    // offset inside the subtable is a 16-bit one in both modes.
    auto *s = a.make<SingleSubstFormat2Subtable>();
    s->coverage = a.coverage({3});
    s->glyphCount = uint16_t(glyphs.size());
    s->substituteGlyphIds = glyphs.data();
    LayoutTable t{};
    a.lookups(t, {a.lookup(1, {{0, 2, s}})});
    EXPECT_EQ(encode(false, t, 0).status, 7023);
    EXPECT_EQ(encode(false, t, 1).status, 7023);
}

// As extension lookups, lookups of one subtable keep each its extension
// subtable behind its Lookup table up to 3641 lookups; past that the
// extension subtables that the LookupList's offsets cannot step over go
// behind the last Lookup table, until the Lookup tables alone are out of
// reach (10 bytes a lookup, with its offset). Lookups of two subtables and
// a mark filtering set take 28 bytes each, and from 4681 of them the last
// ones' extension subtables are out of reach wherever they go.
TEST(LayoutEncodeTable, ExtensionLookupsAreWrittenWhereverTheirOffsetsReach)
{
    // With 3642 lookups of 8 + 8 bytes the last table would start at 2 + 2 * 3642 + 16 * 3641 =
    // 65542. Moving one 8-byte extension from in front of it gives 65534. With 6554 bare tables
    // the last one starts at 65534, and with 6555 at 65544.
    const struct {
        uint32_t lookups;
        bool twoFiltered;
        SfntStatus status;
        uint32_t behind; // how many lookups' extensions follow the last Lookup table
    } cases[] = {
        {3641, false, 0, 0},  {3642, false, 0, 2},    {6554, false, 0, 6554},
        {6555, false, 7023, 0}, {4000, true, 0, 3404}, {4681, true, 7023, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.lookups) + (c.twoFiltered ? " lookups of two subtables" : " lookups"));
        Arena a;
        LayoutTable t{};
        t.lookupList.lookupCount = uint16_t(c.lookups);
        t.lookupList.lookupOffsets = a.make<uint16_t>(c.lookups);
        t.lookupList.lookups = a.make<LookupTable>(c.lookups);
        // Glyphs run from 1 to 900 and deltas from 1 to 13. Neighbouring lookups differ in both,
        // so a subtable read from the wrong place shows up.
        const auto glyph = [](uint32_t i, uint16_t j) { return uint16_t(1 + (i + 7 * j) % 900); };
        const auto delta = [](uint32_t i, uint16_t j) { return int16_t(1 + (i + j) % 13); };
        const uint16_t subtables = c.twoFiltered ? 2 : 1;
        for (uint32_t i = 0; i < c.lookups; ++i) {
            LookupTable &l = t.lookupList.lookups[i];
            l = LookupTable{1, uint16_t(c.twoFiltered ? 0x0010 : 0), uint16_t(i % 3), subtables,
                            a.make<SubTableStruct>(subtables)};
            for (uint16_t j = 0; j < subtables; ++j)
                l.subTables[j] = a.singleSubst(glyph(i, j), delta(i, j));
        }
        const Encoded e = encode(false, t, 1);
        ASSERT_EQ(e.status, c.status);
        if (c.status)
            continue;
        const size_t list = be16(e.bytes, 8);
        // The size of one Lookup table, 8 or 12 bytes here. A first extension offset equal to it
        // means that the extension subtable follows its own table directly.
        const uint32_t tableSize = 6 + 2 * subtables + (c.twoFiltered ? 2 : 0);
        uint32_t behind = 0;
        for (uint32_t i = 0; i < c.lookups; ++i) {
            const size_t lookup = list + be16(e.bytes, list + 2 + 2 * i);
            // The comparison adds 1 for each lookup whose first extension subtable was moved away.
            behind += be16(e.bytes, lookup + 6) != tableSize;
        }
        EXPECT_EQ(behind, c.behind);
        LayoutTable *read = nullptr;
        ASSERT_EQ(SfntExtIntGsub(e.bytes.data(), e.bytes.size(), &read), 0);
        // The decoder leaves extension lookups as they are; this step replaces them with the
        // lookups they wrap, so that the types and subtables can be compared with the model.
        ASSERT_EQ(LayoutResolveExtensionLookups(&read->lookupList, 7), 0);
        ASSERT_EQ(read->lookupList.lookupCount, c.lookups);
        uint32_t differ = 0;
        for (uint32_t i = 0; i < c.lookups; ++i) {
            const LookupTable &l = read->lookupList.lookups[i];
            bool same = l.lookupType == 1 && l.subTableCount == subtables
                        && l.lookupFlag == (c.twoFiltered ? 0x0010 : 0)
                        && (!c.twoFiltered || l.markFilteringSet == i % 3);
            for (uint16_t j = 0; same && j < subtables; ++j) {
                const auto *s = static_cast<const SingleSubstFormat1Subtable *>(l.subTables[j].subtable);
                const auto *cov = static_cast<const CoverageFormat1 *>(s->coverage.format);
                // The formats are tested first in the chain, so the glyph count and array are
                // looked at only for a coverage of format 1.
                same = l.subTables[j].SubstFormat == 1 && s->coverage.coverageFormat == 1 && cov->glyphCount == 1
                       && cov->glyphArray[0] == glyph(i, j) && s->deltaGlyphId == delta(i, j);
            }
            // Each difference is counted but only the first three are reported; one wrong offset
            // could otherwise print thousands of lines.
            if (!same && ++differ <= 3)
                ADD_FAILURE() << "lookup " << i << " reads otherwise";
        }
        EXPECT_EQ(differ, 0u);
        // The decoded table has its own memory and its own release call; the arena frees the model
        // alone.
        freeGsubTable(&read);
    }
}

// Class definitions of every class value up to 65535 are legal and too long
// for anything behind them to be reached by a 16-bit offset: they go behind
// the other parts of their subtable, and the table reads back as written.
TEST(LayoutEncodeTable, ClassDefinitionsOfSixtyFiveThousandClassesAreWritten)
{
    Arena a;
    std::vector<ClassRangeRecord> ranges(65535);
    std::vector<uint16_t> values(65535);
    // Glyph g gets class g + 1, so glyphs 0 to 65534 use the classes 1 to 65535 once each.
    // Stopping at 65534 keeps g + 1 from wrapping to 0.
    for (uint32_t g = 0; g < 65535; ++g) {
        ranges[g] = {uint16_t(g), uint16_t(g), uint16_t(g + 1)};
        values[g] = uint16_t(g + 1);
    }
    // The arena holds the table header, but the ranges stay in the vector, which must outlive the
    // encoding. At 6 bytes a range they take 393210 bytes.
    auto *byRange = a.make<ClassDefFormat2>();
    *byRange = ClassDefFormat2{};
    byRange->format = 2;
    byRange->classRangeCount = uint16_t(ranges.size());
    byRange->classRangeRecords = ranges.data();
    // The same classes as one array of 2-byte values. At 131070 bytes it is also too long to have
    // anything behind it.
    auto *byGlyph = a.make<ClassDefFormat1>();
    byGlyph->format = 1;
    byGlyph->startGlyphId = 0;
    byGlyph->glyphCount = uint16_t(values.size());
    byGlyph->classValueArray = values.data();

    auto *context = a.make<ContextFormat2Subtable>();
    context->format = 2;
    context->coverage = a.coveragePtr({4});
    context->classDefFormat = 2;
    context->classDef = byRange;
    context->classSetCount = 3;
    context->classSetOffsets = a.of<uint16_t>({0, 1, 0});
    context->classSets = a.make<ContextClassSet>(3);
    context->classSets[1] = {1, a.make<uint16_t>(1),
                             a.of<ContextClassRule>({{1, 1, nullptr, a.of<SequenceLookupRecord>({{0, 0}})}})};
    auto *chain = a.make<ChainContextFormat2Subtable>();
    chain->format = 2;
    chain->coverage = a.coveragePtr({4});
    // The long definition is the first of the three that the header names, so it has to be placed
    // out of header order for the input and lookahead definitions to stay in reach.
    chain->backtrackClassDefFormat = 1;
    chain->backtrackClassDef = byGlyph;
    chain->inputClassDefFormat = 2;
    chain->inputClassDef = a.classDef2(4, 4, 1);
    chain->lookaheadClassDefFormat = 1;
    chain->lookaheadClassDef = a.classDef1(7, {2});
    auto *pair = a.make<PairPosFormat2Subtable>();
    pair->format = 2;
    pair->coverage = a.coveragePtr({5});
    pair->valueFormat1 = 4;
    pair->class1Count = 1;
    pair->class2Count = 1;
    pair->class1Records = a.of<Class2Record *>({a.make<Class2Record>(1)});
    // Format 4 has the advance word alone, so one value is the full record; the second glyph has
    // value format 0 and needs none.
    pair->class1Records[0][0].value1 = a.of<int16_t>({-40});
    pair->classDef1Format = 2;
    pair->classDef1 = byRange;
    pair->classDef2Format = 1;
    pair->classDef2 = a.classDef1(5, {0});

    const struct {
        const char *name;
        bool gpos;
        uint16_t type;
        SubTableStruct sub;
        // The chained case counts 65535 backtrack entries, one input entry and one lookahead
        // entry. In the pair case glyph 5 has class 0 in the second definition and is not listed.
        size_t classEntries; // of class 1 and up, as fontTools lists them
    } cases[] = {
        {"context format 2", false, 5, {0, 2, context}, 65535},
        {"chained context format 2, by glyph", false, 6, {0, 2, chain}, 65537},
        {"pair adjustment format 2", true, 2, {0, 2, pair}, 65535},
    };
    const char *host = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LayoutTable t{};
        t.version = 0x00010000;
        // The rule of the context calls lookup 0, which comes first.
        if (c.gpos)
            a.lookups(t, {a.lookup(c.type, {c.sub})});
        else
            a.lookups(t, {a.lookup(1, {a.singleSubst(4, 1)}), a.lookup(c.type, {c.sub})});
        // Mode 0 has no 32-bit offsets to fall back on, so success here depends on the order of
        // the parts within the subtable.
        const Encoded first = encode(c.gpos, t, 0);
        ASSERT_EQ(first.status, 0);
        LayoutTable *read = nullptr;
        ASSERT_EQ(c.gpos ? SfntExtIntGpos(first.bytes.data(), first.bytes.size(), &read)
                         : SfntExtIntGsub(first.bytes.data(), first.bytes.size(), &read),
                  0);
        // Encoding the decoded model must give the same bytes, which shows that decoding lost
        // nothing and that the order of the parts does not depend on how the model was built.
        const Encoded again = encode(c.gpos, *read, 0);
        EXPECT_EQ(again.status, 0);
        EXPECT_EQ(again.bytes, first.bytes);
        // The class lists of the decoded definition: one per class value.
        const SubTableStruct &sub = read->lookupList.lookups[c.gpos ? 0 : 1].subTables[0];
        const ClassDefTable *big = nullptr;
        // The recorded format is taken from the subtable, because the list function below is given
        // it beside the definition.
        uint16_t format = 0;
        if (c.type == 5) {
            big = static_cast<ContextFormat2Subtable *>(sub.subtable)->classDef;
            format = static_cast<ContextFormat2Subtable *>(sub.subtable)->classDefFormat;
        } else if (c.type == 6) {
            // In the chained case the long definition is the backtrack one; the input and
            // lookahead definitions have one glyph each.
            big = static_cast<ChainContextFormat2Subtable *>(sub.subtable)->backtrackClassDef;
            format = static_cast<ChainContextFormat2Subtable *>(sub.subtable)->backtrackClassDefFormat;
        } else {
            big = static_cast<PairPosFormat2Subtable *>(sub.subtable)->classDef1;
            format = static_cast<PairPosFormat2Subtable *>(sub.subtable)->classDef1Format;
        }
        CoverageIndexListList lists{};
        ASSERT_EQ(GlyphClassDefinitionLayoutIndexListListAlloc(big, format, 65535, &lists), 0);
        // Classes 0 to 65535 make 65536 lists, one more than a 16-bit count could hold.
        ASSERT_EQ(lists.count, 65536u);
        // No glyph in the definition has class 0, and the highest class holds just the last glyph,
        // 65535 - 1 = 65534.
        EXPECT_EQ(lists.lists[0].count, 0);
        ASSERT_EQ(lists.lists[65535].count, 1);
        EXPECT_EQ(lists.lists[65535].glyphs[0], 65534);
        GlyphClassDefinitionLayoutIndexListListFree(&lists);
        // The table must be released by the call for its own kind, since subtables are freed by
        // lookup type and the same number means different things in GSUB and GPOS.
        c.gpos ? freeGposTable(&read) : freeGsubTable(&read);
        // An outside reader finds every class entry.
        if (!QFile::exists(QString::fromLatin1(host)))
            continue;
        // The encoded table is put into a copy of the host font in a temporary directory, which is
        // removed at the end of the round.
        QTemporaryDir dir;
        const char *tag = c.gpos ? "GPOS" : "GSUB";
        const QString path = fontWithTable(dir, host, "big.ttf", SfntStringToTag(tag),
                                           QByteArray(reinterpret_cast<const char *>(first.bytes.data()),
                                                      qsizetype(first.bytes.size())));
        const std::string xml = fontToolsTableXml(QFile::encodeName(path).toStdString(), tag);
        ASSERT_FALSE(xml.empty());
        size_t entries = 0;
        // Each match is one glyph with a class; the search goes on one character later, so no
        // entry is counted twice.
        for (size_t at = xml.find("<ClassDef glyph="); at != std::string::npos; at = xml.find("<ClassDef glyph=", at + 1))
            ++entries;
        EXPECT_EQ(entries, c.classEntries);
    }
}
