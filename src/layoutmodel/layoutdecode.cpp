/*
 * Decodes the bytes of a GPOS or GSUB table into a LayoutTable model and walks that model
 * afterwards. decodeTable reads the header and goes down through scripts, features and lookups;
 * LayoutDecodeSubtable then picks a subtable's decoder by table, lookup type and format. The
 * readers share one LayoutDecodeContext with the bytes, the element budget and the damage found so
 * far: a reader that fails records damage and returns, the loops stop on it, and decodeTable
 * finally frees the half-built model or hands it out. On the finished lookup list run the search
 * for lookups that reach themselves, the unwrapping of extension lookups and the visits to lookup
 * records.
 */
#include "layoutdecode.h"

#include "layoutalloc.h"
#include "layoutcoverage.h"
#include "layoutdecodeparts.h"
#include "layoutencodeparts.h"
#include "layoutrelease.h"
#include "layoutsubtables.h"
#include "sfntcause.h"
#include "sfntcursor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Shared subtables let a small table name a huge model; every decoded element
// is charged against a budget well above what an unshared table of that size
// holds, and a table that exceeds it is refused like one past its end.
constexpr uint64_t kLayoutElementFloor = uint64_t(1) << 20;
// Below 131072 bytes the floor decides: a table of 40000 bytes would get 320000 elements by its
// size and gets 1048576 instead. One of 200000 bytes gets 1600000.
constexpr uint64_t kLayoutElementsPerByte = 8;

// Reads count big-endian words into a new array. The bytes are checked before anything is
// allocated, so a large count in a short table costs no memory. On success the cursor stands
// behind the array, where callers go on reading.
bool readU16s(LayoutDecodeContext *ctx, SfntCursor *c, uint64_t count, uint16_t **out)
{
    *out = nullptr;
    if (!fits(ctx, c, count * 2) || !allocate(ctx, count, out))
        return false;
    for (uint64_t i = 0; i < count; ++i)
        (*out)[i] = sfntU16(c);
    return true;
}

// A record takes four bytes, so 3 records need 12. The indices are kept as stored; whether
// lookupListIndex names a lookup of the list is looked at later, by checkLookupGraph.
bool readLookupRecords(LayoutDecodeContext *ctx, SfntCursor *c, uint16_t count, SequenceLookupRecord **out)
{
    *out = nullptr;
    if (!fits(ctx, c, uint64_t(count) * 4) || !allocate(ctx, count, out))
        return false;
    for (uint16_t i = 0; i < count; ++i) {
        (*out)[i].sequenceIndex = sfntU16(c);
        (*out)[i].lookupListIndex = sfntU16(c);
    }
    return true;
}

// Each of the low eight bits stands for one 16-bit field, so format 0x0005 has 2 fields and takes
// 4 bytes. Bits of the high byte add no field.
int valueFieldCount(uint16_t valueFormat) { return __builtin_popcount(valueFormat & 0xFF); }

// A packed value record; under format 0 an empty block, never null on success.
int16_t *readValueRecord(LayoutDecodeContext *ctx, SfntCursor *c, uint16_t valueFormat)
{
    const int n = valueFieldCount(valueFormat);
    // The extra element pays for the block itself. Under format 0 a record needs no bytes of the
    // table, so the length check holds for whatever count of them and the budget alone bounds
    // their number.
    if (!fits(ctx, c, uint64_t(n) * 2) || !spend(ctx, uint64_t(n) + 1))
        return nullptr;
    int16_t *values = layoutArray<int16_t>(size_t(n));
    // Callers store the result and go on until ctx->damage stops them, so a null pointer alone
    // would not tell them that memory ran out.
    if (!values) {
        hurt(ctx, SFNT_NO_MEMORY);
        return nullptr;
    }
    // The fields stay packed in stored order. Which field a slot holds follows from the format:
    // under 0x0005 slot 0 belongs to bit 0 and slot 1 to bit 2.
    for (int i = 0; i < n; ++i)
        values[i] = sfntS16(c);
    return values;
}

// Fills a coverage embedded in its owner; offset counts from base. Where follow finds nothing to
// read, out stays as it was.
void readCoverage(LayoutDecodeContext *ctx, size_t base, uint16_t offset, CoverageTable *out)
{
    size_t pos = 0;
    if (!follow(ctx, base, offset, &pos))
        return;
    // A coverage does not state its size, so the decoder gets everything up to the end of the
    // whole table as its length.
    const SfntStatus rc = fillCoverageTable(ctx->bytes + pos, ctx->length - pos, out);
    if (rc) {
        hurt(ctx, rc);
        return;
    }
    // The charge is for stored elements, not for covered glyphs: a format 2 coverage of one range
    // over 1000 glyphs costs 2. An unknown format is no error here; it has no part and costs 1.
    uint64_t stored = 0;
    if (out->coverageFormat == 1 && out->format)
        stored = static_cast<CoverageFormat1 *>(out->format)->glyphCount;
    else if (out->coverageFormat == 2 && out->format)
        stored = static_cast<CoverageFormat2 *>(out->format)->rangeCount;
    spend(ctx, stored + 1);
}

// A coverage held by pointer: null when its offset is 0.
CoverageTable *newCoverage(LayoutDecodeContext *ctx, size_t base, uint16_t offset)
{
    if (offset == 0 || ctx->damage)
        return nullptr;
    CoverageTable *coverage = nullptr;
    // The record is returned even when reading it did damage, so that the owner holds it and the
    // model can be released as a whole.
    if (allocate(ctx, 1, &coverage))
        readCoverage(ctx, base, offset, coverage);
    return coverage;
}

// GetNumberOfCoverageValues prints a line for an unknown format. Such a coverage has no format
// part, so it is caught here and counts as 0 without a line, as an absent coverage does.
int32_t coverageGlyphs(const CoverageTable *coverage)
{
    int32_t n = 0;
    if (coverage && coverage->format)
        GetNumberOfCoverageValues(coverage, &n);
    return n;
}

// A class definition of another format than 1 or 2 stays absent (printed by
// ExtIntClassDefTab); the format copy is the stored word when fromBytes, else
// the decoded record's format (0 when none).
void readClassDef(LayoutDecodeContext *ctx, size_t base, uint16_t offset, ClassDefTable **out, uint16_t *format,
                  bool fromBytes)
{
    *format = 0;
    size_t pos = 0;
    if (!follow(ctx, base, offset, &pos))
        return;
    SfntCursor c = cursorAt(ctx, pos);
    // The format word is read ahead because ExtIntClassDefTab gives no record for an unknown
    // format. With a stored format of 5, *out stays null and *format becomes 5 when fromBytes is
    // set, else 0.
    const uint16_t stored = sfntU16(&c);
    if (!intact(ctx, &c))
        return;
    const SfntStatus rc = ExtIntClassDefTab(ctx->bytes + pos, ctx->length - pos, out);
    // An unknown format is let through: the class definition stays absent and the rest of the
    // table is still decoded. Other failures are damage.
    if (rc && rc != SFNT_BAD_FORMAT) {
        hurt(ctx, rc);
        return;
    }
    if (*out) {
        // A record exists for formats 1 and 2 only, so whatever is not format 1 can be cast to
        // format 2.
        const uint64_t n = (*out)->format == 1 ? static_cast<ClassDefFormat1 *>(*out)->glyphCount
                                               : static_cast<ClassDefFormat2 *>(*out)->classRangeCount;
        spend(ctx, n + 1);
    }
    *format = fromBytes ? stored : (*out ? (*out)->format : 0);
}

// A delta format other than 0 to 3 (a variation index among them) keeps no
// words and is no damage; a truncated table or one ending below its start is.
void readDevice(LayoutDecodeContext *ctx, size_t pos, DeviceTable *out)
{
    // ExtIntDeviceTable gives the same status for an unknown delta format and for a truncated
    // table. Asking DeviceDeltaWordCount about zero sizes tells them apart, since its status
    // depends on the format alone.
    const SfntStatus rc = ExtIntDeviceTable(ctx->bytes + pos, ctx->length - pos, out);
    SfntStatus unknownFormat = SFNT_OK;
    DeviceDeltaWordCount(0, out->deltaFormat, &unknownFormat);
    if (rc && !(rc == SFNT_INVALID && unknownFormat))
        hurt(ctx, rc);
    else if (out->endSize >= out->startSize)
        spend(ctx, DeviceDeltaWordCount(out->endSize - out->startSize + 1u, out->deltaFormat, nullptr) + 1u);
}

// An unknown anchor format returns SFNT_BAD_FORMAT without recording damage. readAnchor drops that
// result, so inside a table the anchor keeps nothing but its format and decoding goes on;
// get_anchor_table_values_new passes it to its caller.
SfntStatus readAnchorAt(LayoutDecodeContext *ctx, size_t pos, AnchorTable *out)
{
    SfntCursor c = cursorAt(ctx, pos);
    out->anchorFormat = sfntU16(&c);
    if (!intact(ctx, &c))
        return ctx->damage;
    if (out->anchorFormat < 1 || out->anchorFormat > 3) {
        printf("get_anchor_table_values_new: AnchorFormat !=1/2 NOT YET IMPLEMENTED, found %d\n", out->anchorFormat);
        return SFNT_BAD_FORMAT;
    }
    out->xCoordinate = sfntS16(&c);
    out->yCoordinate = sfntS16(&c);
    if (out->anchorFormat == 2)
        out->anchorPoint = sfntU16(&c);
    if (out->anchorFormat == 3) {
        out->xDeviceOffset = sfntU16(&c);
        out->yDeviceOffset = sfntU16(&c);
    }
    // Formats 1 and 2 are complete here. This check also covers the coordinates and the words of
    // formats 2 and 3, which were read without one.
    if (!intact(ctx, &c) || out->anchorFormat != 3)
        return ctx->damage;
    // Both device records are made even when an offset is 0, so a format 3 anchor that decoded
    // without damage has two records to look at.
    if (!allocate(ctx, 1, &out->xDevice) || !allocate(ctx, 1, &out->yDevice))
        return ctx->damage;
    // The device offsets count from the start of the anchor, not from the table that named the
    // anchor.
    size_t at = 0;
    if (follow(ctx, pos, out->xDeviceOffset, &at))
        readDevice(ctx, at, out->xDevice);
    if (follow(ctx, pos, out->yDeviceOffset, &at))
        readDevice(ctx, at, out->yDevice);
    return ctx->damage;
}

// An anchor at base + offset; all zero when the offset is 0.
void readAnchor(LayoutDecodeContext *ctx, size_t base, uint16_t offset, AnchorTable *out)
{
    size_t pos = 0;
    // The result of readAnchorAt is dropped on purpose: what must stop the decoding stands in
    // ctx->damage.
    if (follow(ctx, base, offset, &pos))
        readAnchorAt(ctx, pos, out);
}

// ---- Scripts and features ----

void readLangSys(LayoutDecodeContext *ctx, size_t pos, LangSysTable *out)
{
    SfntCursor c = cursorAt(ctx, pos);
    out->lookupOrderOffset = sfntU16(&c);
    out->requiredFeatureIndex = sfntU16(&c);
    const uint16_t count = sfntU16(&c);
    // featureIndexCount is set after the array was read, so the count does not promise indices
    // that are not there.
    if (intact(ctx, &c) && readU16s(ctx, &c, count, &out->featureIndices))
        out->featureIndexCount = count;
}

void readScript(LayoutDecodeContext *ctx, size_t pos, ScriptTable *out)
{
    SfntCursor c = cursorAt(ctx, pos);
    out->defaultLangSysOffset = sfntU16(&c);
    const uint16_t count = sfntU16(&c);
    // A record is a 4-byte tag and a 2-byte offset, so 5 records need 30 bytes. This one check
    // covers all the reads of the loop below.
    if (!intact(ctx, &c) || !fits(ctx, &c, uint64_t(count) * 6) || !allocate(ctx, count, &out->langSysRecords))
        return;
    out->langSysCount = count;
    for (uint16_t i = 0; i < count; ++i) {
        out->langSysRecords[i].langSysTag = sfntU32(&c);
        out->langSysRecords[i].langSysOffset = sfntU16(&c);
    }
    // The LangSys offsets, the default's included, count from the start of the script. They are
    // followed after the record array was read to its end, each with a cursor of its own, so c is
    // not disturbed.
    size_t at = 0;
    for (uint16_t i = 0; i < count && !ctx->damage; ++i)
        if (follow(ctx, pos, out->langSysRecords[i].langSysOffset, &at))
            readLangSys(ctx, at, &out->langSysRecords[i].langSys);
    if (follow(ctx, pos, out->defaultLangSysOffset, &at))
        readLangSys(ctx, at, &out->defaultLangSys);
}

void readScriptList(LayoutDecodeContext *ctx, size_t pos, ScriptListTable *out)
{
    SfntCursor c = cursorAt(ctx, pos);
    const uint16_t count = sfntU16(&c);
    // Laid out like the records of a script: tag and offset, 6 bytes each. The script offsets
    // count from the start of this list.
    if (!intact(ctx, &c) || !fits(ctx, &c, uint64_t(count) * 6) || !allocate(ctx, count, &out->scriptRecords))
        return;
    // The count is set before the scripts are read. If one of them does damage, the loop stops and
    // the later records keep their tag and offset without a script.
    out->scriptCount = count;
    for (uint16_t i = 0; i < count; ++i) {
        out->scriptRecords[i].scriptTag = sfntU32(&c);
        out->scriptRecords[i].scriptOffset = sfntU16(&c);
    }
    size_t at = 0;
    for (uint16_t i = 0; i < count && !ctx->damage; ++i)
        if (follow(ctx, pos, out->scriptRecords[i].scriptOffset, &at))
            readScript(ctx, at, &out->scriptRecords[i].script);
}

// The parameters do not name their own kind, so their layout is taken from the tag of the feature.
// Under a tag without known parameters nothing is read, and the record keeps just its offset.
void readFeatureParams(LayoutDecodeContext *ctx, size_t pos, uint32_t tag, FeatureParams *out)
{
    SfntCursor c = cursorAt(ctx, pos);
    switch (LayoutFeatureParamsKind(tag)) {
    case PARAMS_CHARACTER_VARIANT: {
        out->format = sfntU16(&c);
        out->featUiLabelNameId = sfntU16(&c);
        out->featUiTooltipTextNameId = sfntU16(&c);
        out->sampleTextNameId = sfntU16(&c);
        out->numNamedParameters = sfntU16(&c);
        out->firstParamUiLabelNameId = sfntU16(&c);
        const uint16_t count = sfntU16(&c);
        // A character is a 3-byte code point, so 4 of them need 12 bytes.
        if (!intact(ctx, &c) || !fits(ctx, &c, uint64_t(count) * 3) || !allocate(ctx, count, &out->characters))
            return;
        out->charCount = count;
        for (uint16_t i = 0; i < count; ++i)
            out->characters[i] = sfntU24(&c);
        break;
    }
    case PARAMS_SIZE:
        out->designSize = sfntU16(&c);
        out->subfamilyIdentifier = sfntU16(&c);
        out->subfamilyNameId = sfntU16(&c);
        out->rangeStart = sfntU16(&c);
        out->rangeEnd = sfntU16(&c);
        break;
    case PARAMS_STYLISTIC_SET:
        out->version = sfntU16(&c);
        out->uiNameId = sfntU16(&c);
        break;
    case PARAMS_NONE:
        break;
    }
    // The fields of the size and stylistic set parameters were read unchecked; a table that ends
    // within them is noticed here.
    intact(ctx, &c);
}

// Fills the rest of a record whose tag and offset readFeatureList has already stored. The tag must
// be there first, since it decides how the parameters are read.
void readFeature(LayoutDecodeContext *ctx, size_t pos, FeatureRecord *out)
{
    SfntCursor c = cursorAt(ctx, pos);
    out->featureParamsOffset = sfntU16(&c);
    const uint16_t count = sfntU16(&c);
    if (!intact(ctx, &c) || !readU16s(ctx, &c, count, &out->lookupListIndices))
        return;
    out->lookupIndexCount = count;
    size_t at = 0;
    // featureParamsOffset counts from the feature. An offset of 0 means that the feature has no
    // parameters.
    if (follow(ctx, pos, out->featureParamsOffset, &at))
        readFeatureParams(ctx, at, out->featureTag, &out->featureParams);
}

void readFeatureList(LayoutDecodeContext *ctx, size_t pos, FeatureListTable *out)
{
    SfntCursor c = cursorAt(ctx, pos);
    const uint16_t count = sfntU16(&c);
    if (!intact(ctx, &c) || !fits(ctx, &c, uint64_t(count) * 6) || !allocate(ctx, count, &out->featureRecords))
        return;
    out->featureCount = count;
    for (uint16_t i = 0; i < count; ++i) {
        out->featureRecords[i].featureTag = sfntU32(&c);
        out->featureRecords[i].featureOffset = sfntU16(&c);
    }
    // Feature offsets count from the start of the feature list. The whole record is passed on, not
    // a part of it, because readFeature needs the tag.
    size_t at = 0;
    for (uint16_t i = 0; i < count && !ctx->damage; ++i)
        if (follow(ctx, pos, out->featureRecords[i].featureOffset, &at))
            readFeature(ctx, at, &out->featureRecords[i]);
}

// ---- Lookups ----

void readLookup(LayoutDecodeContext *ctx, size_t pos, LookupTable *out)
{
    SfntCursor c = cursorAt(ctx, pos);
    out->lookupType = sfntU16(&c);
    out->lookupFlag = sfntU16(&c);
    const uint16_t count = sfntU16(&c);
    // The check covers the subtable offsets alone. The word that may follow them is checked
    // separately below.
    if (!intact(ctx, &c) || !fits(ctx, &c, uint64_t(count) * 2) || !allocate(ctx, count, &out->subTables))
        return;
    out->subTableCount = count;
    for (uint16_t i = 0; i < count; ++i)
        out->subTables[i].subtableOffset = sfntU16(&c);
    // Flag bit 0x0010 says that one more word, the mark filtering set, follows the offsets.
    // Without the flag the bytes there belong to something else, so the word is read under the
    // flag alone and after the offsets.
    if (out->lookupFlag & 0x0010) {
        out->markFilteringSet = sfntU16(&c);
        if (!intact(ctx, &c))
            return;
    }
    // The status of LayoutDecodeSubtable is dropped: damage stands in ctx. A subtable of an
    // unknown type or format just stays absent, and the other subtables of the lookup are still
    // read.
    size_t at = 0;
    for (uint16_t i = 0; i < count && !ctx->damage; ++i)
        if (follow(ctx, pos, out->subTables[i].subtableOffset, &at))
            LayoutDecodeSubtable(ctx, at, out->lookupType, &out->subTables[i]);
    if (out->lookupType != LayoutExtensionType(ctx->table))
        return;
    // An extension lookup stands for one lookup of one type; subtables
    // wrapping different types would be read as the wrong type.
    const ExtensionSubtable *first = nullptr;
    for (uint16_t i = 0; i < count; ++i) {
        const auto *ext = static_cast<const ExtensionSubtable *>(out->subTables[i].subtable);
        if (!ext)
            continue;
        // Wrapped types 2, 2 and 4 are refused at the third subtable. Absent subtables are passed
        // over. An extension of an unknown wrapped type takes part too, because fillExtension
        // keeps its type number.
        if (first && ext->extensionLookupType != first->extensionLookupType) {
            printf("<LayoutDecode> extension lookup wraps lookup types %d and %d\n", first->extensionLookupType,
                   ext->extensionLookupType);
            hurt(ctx);
            return;
        }
        first = first ? first : ext;
    }
}

// Lookup offsets count from the start of this list. The offsets are kept beside the lookups, and a
// lookup's place in the array is the number by which features and lookup records name it.
void readLookupList(LayoutDecodeContext *ctx, size_t pos, LookupListTable *out)
{
    SfntCursor c = cursorAt(ctx, pos);
    const uint16_t count = sfntU16(&c);
    if (!intact(ctx, &c) || !readU16s(ctx, &c, count, &out->lookupOffsets) ||
        !allocate(ctx, count, &out->lookups))
        return;
    // Set before the lookups are read; after damage the loop stops and the remaining lookups stay
    // empty.
    out->lookupCount = count;
    size_t at = 0;
    for (uint16_t i = 0; i < count && !ctx->damage; ++i)
        if (follow(ctx, pos, out->lookupOffsets[i], &at))
            readLookup(ctx, at, &out->lookups[i]);
}

// The extent of the FeatureVariations at pos, so that they can be kept as
// bytes; false (not kept, no damage) for parts whose size cannot be told.
bool featureVariationsExtent(LayoutDecodeContext *ctx, size_t pos, uint64_t *extent)
{
    // The table is walked without building a model. end is the farthest byte reached so far, and
    // each part found can only push it outward. The offsets in the records count from pos; those
    // inside a condition set or a substitution table count from that part.
    SfntCursor c = cursorAt(ctx, pos);
    sfntSkip(&c, 4);
    const uint32_t count = sfntU32(&c);
    // A record is two 32-bit offsets, 8 bytes. The count is 32 bits wide and is charged to the
    // budget before the loop starts.
    if (!intact(ctx, &c) || !fits(ctx, &c, uint64_t(count) * 8) || !spend(ctx, count))
        return false;
    uint64_t end = c.pos;
    for (uint32_t i = 0; i < count && !ctx->damage; ++i) {
        const uint32_t conditions = sfntU32(&c);
        const uint32_t substitutions = sfntU32(&c);
        size_t at = 0;
        if (follow(ctx, pos, conditions, &at)) {
            SfntCursor s = cursorAt(ctx, at);
            const uint16_t n = sfntU16(&s);
            if (!intact(ctx, &s) || !fits(ctx, &s, uint64_t(n) * 4) || !spend(ctx, n))
                return false;
            // s stands behind the 2-byte count here. A set at 40 with 2 conditions has its offsets
            // from 42 to 50, so end becomes at least 50.
            end = std::max<uint64_t>(end, s.pos + uint64_t(n) * 4);
            for (uint16_t k = 0; k < n; ++k) {
                size_t cond = 0;
                if (!follow(ctx, at, sfntU32(&s), &cond))
                    continue;
                // Only format 1 (an axis range) has a size known here.
                SfntCursor f = cursorAt(ctx, cond);
                const uint16_t format = sfntU16(&f);
                if (!intact(ctx, &f) || format != 1 || !fits(ctx, &f, 6))
                    return false;
                // The 8 bytes of a format 1 condition are the format word and the 6 bytes just
                // checked.
                end = std::max<uint64_t>(end, cond + 8);
            }
        }
        if (follow(ctx, pos, substitutions, &at)) {
            SfntCursor s = cursorAt(ctx, at);
            // The version of the substitution table has no part in the extent beyond its 4 bytes.
            sfntSkip(&s, 4);
            const uint16_t n = sfntU16(&s);
            if (!intact(ctx, &s) || !fits(ctx, &s, uint64_t(n) * 6) || !spend(ctx, n))
                return false;
            // A substitution is a 2-byte feature index and a 4-byte offset. The index is skipped
            // in the loop, as only the places matter here.
            end = std::max<uint64_t>(end, s.pos + uint64_t(n) * 6);
            for (uint16_t k = 0; k < n; ++k) {
                sfntSkip(&s, 2);
                size_t feature = 0;
                if (!follow(ctx, at, sfntU32(&s), &feature))
                    continue;
                SfntCursor f = cursorAt(ctx, feature);
                const uint16_t params = sfntU16(&f);
                const uint16_t lookups = sfntU16(&f);
                // The size of feature parameters follows from the tag of the feature, which is not
                // at hand here. An alternate feature that has them makes the extent unknown.
                if (!intact(ctx, &f) || !fits(ctx, &f, uint64_t(lookups) * 2) || params != 0)
                    return false;
                end = std::max<uint64_t>(end, f.pos + uint64_t(lookups) * 2);
            }
        }
    }
    *extent = end - pos;
    // Damage met while following an offset ends the loop, and the extent is then not to be used.
    return !ctx->damage;
}

// Keeps the feature variations as raw bytes. featureVariationsKept becomes 1 when they are kept
// and 2 when the table has them but their extent could not be told or the copy failed; it is not
// touched when there are none.
void keepFeatureVariations(LayoutDecodeContext *ctx, LayoutTable *table)
{
    size_t pos = 0;
    if (!follow(ctx, 0, table->featureVariationsOffset, &pos))
        return;
    uint64_t extent = 0;
    // The length is stored in 32 bits, so a longer extent counts as not kept.
    if (!featureVariationsExtent(ctx, pos, &extent) || extent > UINT32_MAX ||
        !keepBytes(ctx, pos, extent, &table->featureVariations)) {
        table->featureVariationsKept = 2;
        return;
    }
    table->featureVariationsLength = uint32_t(extent);
    table->featureVariationsKept = 1;
}

// ---- The lookup graph ----

// Counts (edges null) or stores the lookups that lookup records refer to.
struct EdgeSink {
    // Null in the counting pass. In the storing pass it needs room for as many entries as the
    // counting pass found.
    uint16_t *edges;
    // Records seen so far, which makes it the next free place in edges as well.
    uint64_t count;
};

// The count goes up in both passes. That keeps the first pass, which sizes the array, in step with
// the second, which fills it.
void addEdge(void *context, const SequenceLookupRecord *record)
{
    auto *sink = static_cast<EdgeSink *>(context);
    if (sink->edges)
        sink->edges[sink->count] = record->lookupListIndex;
    ++sink->count;
}

// Finds the visitor in the format's row; a format whose row has none holds no lookup records and
// is passed over. For an extension the visitor comes back here with the wrapped subtable.
void visitLookupRecords(uint16_t table, uint16_t lookupType, const SubTableStruct *sub, LayoutLookupRecordVisit visit,
                        void *context)
{
    if (!sub || !sub->subtable)
        return;
    const LayoutFormat *row = LayoutFindFormat(table, lookupType, sub->SubstFormat);
    if (row && row->lookupRecords)
        row->lookupRecords(sub, visit, context);
}

// The subtables are walked in stored order, so two calls on an unchanged lookup give the same
// records in the same order. checkLookupGraph counts on that.
void lookupEdges(uint16_t table, const LookupTable &lookup, EdgeSink *sink)
{
    for (uint16_t j = 0; lookup.subTables && j < lookup.subTableCount; ++j)
        visitLookupRecords(table, lookup.lookupType, &lookup.subTables[j], addEdge, sink);
}

// A context lookup that reaches itself again through lookup records would be
// applied without end; such a table is refused. Depth first without
// recursion, so that a long chain cannot exhaust the stack. Records naming
// no lookup of the list lead nowhere.
SfntStatus checkLookupGraph(uint16_t table, const LookupListTable *list)
{
    const uint16_t n = list->lookups ? list->lookupCount : 0;
    // The first pass counts, so that the array can be made in one piece. Many tables have no such
    // records at all and are done after it.
    EdgeSink counter{nullptr, 0};
    for (uint16_t i = 0; i < n; ++i)
        lookupEdges(table, list->lookups[i], &counter);
    if (counter.count == 0)
        return SFNT_OK;
    // One more entry than lookups, so that start[v + 1] is the end of the last lookup's edges too.
    // The arrays are taken as zeroed: colour 0 stands for a lookup not reached yet, 1 for one on
    // the current path, 2 for one that is finished.
    uint64_t *start = layoutArray<uint64_t>(size_t(n) + 1);
    uint16_t *edges = layoutArray<uint16_t>(size_t(counter.count));
    uint8_t *colour = layoutArray<uint8_t>(n);
    // A lookup is pushed when its colour turns from 0 to 1, which happens once, so n entries are
    // enough for both stacks.
    uint16_t *stackNode = layoutArray<uint16_t>(n);
    uint64_t *stackEdge = layoutArray<uint64_t>(n);
    // Stays SFNT_NO_MEMORY unless all five arrays were made.
    SfntStatus status = SFNT_NO_MEMORY;
    if (start && edges && colour && stackNode && stackEdge) {
        status = SFNT_OK;
        EdgeSink sink{edges, 0};
        // The edges of lookup i are edges[start[i]] up to, but not including, edges[start[i + 1]].
        // If lookup 0 refers to 1 and 2, lookup 1 to none and lookup 2 to 1, then edges is 1, 2, 1
        // and start is 0, 2, 2, 3.
        for (uint16_t i = 0; i < n; ++i) {
            start[i] = sink.count;
            lookupEdges(table, list->lookups[i], &sink);
        }
        start[n] = sink.count;
        // A walk from lookup 0 need not reach all the others, so each lookup still untouched
        // starts a walk of its own.
        for (uint16_t root = 0; root < n && !status; ++root) {
            if (colour[root])
                continue;
            size_t depth = 0;
            stackNode[depth] = root;
            stackEdge[depth++] = start[root];
            colour[root] = 1;
            while (depth && !status) {
                const uint16_t v = stackNode[depth - 1];
                // stackEdge holds the next edge to follow at each level. Once it meets the start
                // of the next lookup, the edges of v are used up; v leaves the path and its colour
                // becomes 2.
                if (stackEdge[depth - 1] == start[v + 1]) {
                    colour[v] = 2;
                    --depth;
                    continue;
                }
                const uint16_t w = edges[stackEdge[depth - 1]++];
                // Nothing reachable from a finished lookup leads back to the current path, or the
                // walk would have met it before. Skipping it means that each edge is followed at
                // most once, however many chains share a lookup.
                if (w >= n || colour[w] == 2)
                    continue;
                // A lookup on the current path is met again. With lookup 0 leading to 2 and 2 back
                // to 0, lookup 0 still has colour 1 when 2 is on top of the stack. A lookup that
                // names itself is found in the same way.
                if (colour[w] == 1) {
                    printf("<LayoutDecode> lookup %d reaches itself through lookup records\n", w);
                    SfntSetCause("Lookup %d of the '%s' table reaches itself through its lookup records.", w,
                                 table == LAYOUT_GPOS ? "GPOS" : "GSUB");
                    status = SFNT_INVALID;
                    break;
                }
                colour[w] = 1;
                stackNode[depth] = w;
                stackEdge[depth++] = start[w];
            }
        }
    }
    // Reached in all cases after the allocations; free accepts the null pointers of arrays that
    // could not be made.
    std::free(start);
    std::free(edges);
    std::free(colour);
    std::free(stackNode);
    std::free(stackEdge);
    return status;
}

SfntStatus decodeTable(const uint8_t *bytes, size_t length, uint16_t kind, LayoutTable **out)
{
    // Beyond this check *out is null unless the whole table decoded, so a caller never sees a
    // partial model.
    if (!out)
        return SFNT_INVALID;
    *out = nullptr;
    LayoutTable *table = layoutArray<LayoutTable>(1);
    if (!table)
        return SFNT_NO_MEMORY;
    // Null bytes get a length of 0, so that the header counts as truncated and nothing is read.
    LayoutDecodeContext ctx{bytes, bytes ? length : 0, kind,
                            std::max<uint64_t>(kLayoutElementFloor, uint64_t(length) * kLayoutElementsPerByte),
                            SFNT_OK};
    SfntCursor c = sfntCursor(bytes, ctx.length);
    table->version = sfntU32(&c);
    table->scriptListOffset = sfntU16(&c);
    table->featureListOffset = sfntU16(&c);
    table->lookupListOffset = sfntU16(&c);
    // Version 1.1 alone has this fourth offset, and it is 32 bits wide. In another version the
    // bytes there belong to the table's contents.
    if (table->version == 0x00010001)
        table->featureVariationsOffset = sfntU32(&c);
    if (intact(&ctx, &c)) {
        size_t at = 0;
        // The list offsets count from the start of the table, hence the base of 0.
        if (follow(&ctx, 0, table->scriptListOffset, &at))
            readScriptList(&ctx, at, &table->scriptList);
        if (follow(&ctx, 0, table->featureListOffset, &at))
            readFeatureList(&ctx, at, &table->featureList);
        if (follow(&ctx, 0, table->lookupListOffset, &at))
            readLookupList(&ctx, at, &table->lookupList);
        keepFeatureVariations(&ctx, table);
        // Lookup records may name lookups that come later in the list, so the graph is checked
        // when the list is complete, and not at all for a list cut short by damage.
        if (!ctx.damage)
            hurt(&ctx, checkLookupGraph(kind, &table->lookupList));
    }
    // The single place that judges the decoding. The model is released whole, by the release
    // function of its kind, and the status comes from the context, which outlives it.
    if (ctx.damage) {
        if (kind == LAYOUT_GPOS)
            freeGposTable(&table);
        else
            freeGsubTable(&table);
        return ctx.damage;
    }
    *out = table;
    return SFNT_OK;
}

} // namespace

// On success the model belongs to the caller; freeGposTable is the release that matches it.
SfntStatus SfntExtIntGpos(const uint8_t *bytes, size_t length, LayoutTable **table)
{
    return decodeTable(bytes, length, LAYOUT_GPOS, table);
}

// As for GPOS, with freeGsubTable as the matching release.
SfntStatus SfntExtIntGsub(const uint8_t *bytes, size_t length, LayoutTable **table)
{
    return decodeTable(bytes, length, LAYOUT_GSUB, table);
}

// Adds up the device words that led past the table, as counted by readValueDevices in each
// subtable's store. lookup and subtable name the first subtable concerned and mean nothing while
// count is 0. A null table gives all zeros.
LayoutDevicesPastEnd LayoutValueDevicesPastEnd(const LayoutTable *gpos)
{
    LayoutDevicesPastEnd found{0, 0, 0};
    const LookupListTable *list = gpos ? &gpos->lookupList : nullptr;
    for (uint16_t i = 0; list && list->lookups && i < list->lookupCount; ++i) {
        const LookupTable &lookup = list->lookups[i];
        for (uint16_t j = 0; lookup.subTables && j < lookup.subTableCount; ++j) {
            const SubTableStruct &sub = lookup.subTables[j];
            const ValueDeviceStore *store = nullptr;
            if (!sub.subtable)
                continue;
            // Only single and pair adjustment subtables have value records, and type and format
            // together decide the cast. Subtables still wrapped in an extension lookup are not
            // looked into; LayoutResolveExtensionLookups has to lift them out before they count
            // here.
            if (lookup.lookupType == 1 && (sub.SubstFormat == 1 || sub.SubstFormat == 2))
                store = &static_cast<const SinglePosSubtable *>(sub.subtable)->devices;
            else if (lookup.lookupType == 2 && sub.SubstFormat == 1)
                store = &static_cast<const PairPosFormat1Subtable *>(sub.subtable)->devices;
            else if (lookup.lookupType == 2 && sub.SubstFormat == 2)
                store = &static_cast<const PairPosFormat2Subtable *>(sub.subtable)->devices;
            if (!store || !store->pastEnd)
                continue;
            // count is still 0 until the first subtable with a hit, so these two are set once.
            if (!found.count) {
                found.lookup = i;
                found.subtable = j;
            }
            found.count += store->pastEnd;
        }
    }
    return found;
}

// Reads one anchor at the start of bytes; its device offsets count from there. out is filled in
// place and not cleared first, so fields that the format does not have keep what the caller put
// there.
SfntStatus get_anchor_table_values_new(const uint8_t *bytes, size_t length, AnchorTable *out)
{
    if (!out)
        return SFNT_INVALID;
    LayoutDecodeContext ctx{bytes, bytes ? length : 0, LAYOUT_GPOS, kLayoutElementFloor, SFNT_OK};
    const SfntStatus status = readAnchorAt(&ctx, 0, out);
    // Damage comes first. Without it the status may still be SFNT_BAD_FORMAT for an unknown anchor
    // format.
    return ctx.damage ? ctx.damage : status;
}

// Serves both the subtables of a lookup and the one wrapped by an extension. The status tells
// about this subtable; a caller that must know whether the decoding can go on looks at
// ctx->damage.
SfntStatus LayoutDecodeSubtable(LayoutDecodeContext *ctx, size_t pos, uint16_t lookupType, SubTableStruct *sub)
{
    const LayoutLookupKind *kind = LayoutFindLookupKind(ctx->table, lookupType);
    if (!kind) {
        if (ctx->table == LAYOUT_GPOS)
            printf("<fillLookupTableGpos> unknown Lookup Type: %d !\n", lookupType);
        else
            printf("<fillLookupTable> GSUB unknown Lookup Type: %d !\n", lookupType);
        // An unknown lookup type is no failure. The subtable stays absent, and its format is not
        // even read.
        return SFNT_OK;
    }
    SfntCursor c = cursorAt(ctx, pos);
    const uint16_t format = sfntU16(&c);
    if (!intact(ctx, &c))
        return ctx->damage;
    // Set before the decoder runs, because decoders that serve several formats, such as
    // fillSinglePosSubtable, read it from there. They start at pos + 2, behind the format word.
    sub->SubstFormat = format;
    if (const LayoutFormat *row = LayoutFindFormat(ctx->table, lookupType, format))
        return row->decode(ctx, pos, sub);
    // The line belongs to the lookup type and takes the format as its one argument; a type without
    // a line says nothing. SubstFormat keeps the unknown format although there is no subtable.
    if (kind->badFormatLine)
        printf(kind->badFormatLine, format);
    return kind->badFormatStatus;
}

// ---- GPOS subtables ----

namespace {

// Every device table that the value records of the subtable at origin refer
// to, read once per place in the table, and each device word turned into the
// number of its table in the store. visit hands a collector each packed
// record with its value format and the position its offsets count from: the
// subtable or one of its pair sets, less than 64 KB behind it, so that every
// table named lies less than 128 KB behind origin. A word leading past the
// table names no device table and becomes 0, counted in the store.
template <class Visit>
void readValueDevices(LayoutDecodeContext *ctx, size_t origin, uint16_t formats, ValueDeviceStore *store, Visit visit)
{
    // Most of the work can be skipped when neither value format has a device field.
    if (ctx->damage || !(formats & kLayoutValueDeviceBits))
        return;
    // 2048 words of 64 bits cover the 131072 bytes behind origin.
    constexpr size_t kWindowWords = 2 * 65536 / 64;
    // The place of a word from origin, 0 for none.
    const auto at = [ctx, origin](size_t base, const int16_t *word) -> uint64_t {
        // The word is held as a signed value but is an unsigned offset: 0x9000 is stored as -28672
        // and has to count as 36864.
        const uint64_t pos = uint64_t(base) + uint16_t(*word);
        // The 6 bytes are the three words that begin a device table. 0 can stand for no place,
        // because a nonzero word counted from origin or behind it always leads past origin.
        return *word && base >= origin && pos + 6 <= ctx->length && pos - origin < 64 * kWindowWords ? pos - origin
                                                                                                      : 0;
    };
    // One bit per byte behind origin: where a named device table starts, and
    // the number of named places in the words below each word.
    uint64_t *named = layoutArray<uint64_t>(kWindowWords);
    // A bitmap and its counts take a fixed 24 KB, whatever the number of records, and give each
    // place its number without a search.
    uint32_t *ranks = layoutArray<uint32_t>(kWindowWords);
    if (!named || !ranks) {
        std::free(named);
        std::free(ranks);
        hurt(ctx, SFNT_NO_MEMORY);
        return;
    }
    // The first pass marks the places. Records that share a device table set the same bit, so that
    // table is read once. Place 200 is bit 8 of named[3]. Words past the end are counted here and
    // not in the second pass, which would double them.
    visit([&](uint16_t valueFormat, int16_t *values, size_t base) {
        layoutEachDeviceWord(valueFormat, values, [&](int16_t *word) {
            if (const uint64_t pos = at(base, word))
                named[pos >> 6] |= uint64_t(1) << (pos & 63);
            else if (*word && uint64_t(base) + uint16_t(*word) + 6 > ctx->length)
                ++store->pastEnd;
        });
    });
    uint32_t count = 0;
    // ranks[i] is the number of places marked in the words before i. The running total ends as the
    // number of distinct device tables.
    for (size_t i = 0; i < kWindowWords; ++i) {
        ranks[i] = count;
        count += uint32_t(__builtin_popcountll(named[i]));
    }
    // The numbers go back into 16-bit words with 0 kept for none, so 65535 tables are the most
    // that can be told apart.
    if (count > 0xFFFF)
        hurt(ctx);
    else if (allocate(ctx, count, &store->devices)) {
        store->count = uint16_t(count);
        uint32_t n = 0;
        // Clearing the lowest set bit each time takes the places in rising order. The tables must
        // be stored in that order, since the number computed below is the rank of the place.
        for (size_t i = 0; i < kWindowWords && !ctx->damage; ++i)
            for (uint64_t bits = named[i]; bits && !ctx->damage; bits &= bits - 1)
                readDevice(ctx, origin + i * 64 + size_t(__builtin_ctzll(bits)), &store->devices[n++]);
        // The second pass replaces the offsets by numbers starting at 1, so number n is devices[n
        // - 1]. With places 70, 200 and 210, ranks[3] is 1 and one bit lies below 210 in its word,
        // which makes it number 3. The visitor must hand out each word once: a second visit would
        // take the number for an offset.
        visit([&](uint16_t valueFormat, int16_t *values, size_t base) {
            layoutEachDeviceWord(valueFormat, values, [&](int16_t *word) {
                const uint64_t pos = at(base, word);
                const uint64_t below = named[pos >> 6] & ((uint64_t(1) << (pos & 63)) - 1);
                *word = pos ? int16_t(uint16_t(ranks[pos >> 6] + uint32_t(__builtin_popcountll(below)) + 1)) : 0;
            });
        });
    }
    // Both arrays are scratch; the store keeps nothing but the device tables.
    std::free(ranks);
    std::free(named);
}

} // namespace

// Both formats use the same record. In format 1 a single value record serves all covered glyphs
// and valueCount stays unset; in format 2 there is one per coverage index.
SfntStatus fillSinglePosSubtable(LayoutDecodeContext *ctx, size_t pos, SubTableStruct *sub)
{
    auto *s = newRecord<SinglePosSubtable>(ctx, &sub->subtable);
    if (!s)
        return ctx->damage;
    SfntCursor c = cursorAt(ctx, pos + 2);
    s->coverageOffset = sfntU16(&c);
    s->valueFormat = sfntU16(&c);
    if (sub->SubstFormat == 2)
        s->valueCount = sfntU16(&c);
    if (!intact(ctx, &c))
        return ctx->damage;
    s->coverage = newCoverage(ctx, pos, s->coverageOffset);
    // readValueDevices runs this twice, so it has to give the same records both times. Device
    // offsets count from the subtable here. A record handed over may be null, as the surplus ones
    // of format 2 are.
    const auto visit = [s, pos](auto collect) {
        for (uint32_t i = 0; s->valueRecords && i < (s->valueCount ? s->valueCount : 1u); ++i)
            collect(s->valueFormat, s->valueRecords[i], pos);
    };
    if (sub->SubstFormat == 1) {
        if (allocate(ctx, 1, &s->valueRecords))
            s->valueRecords[0] = readValueRecord(ctx, &c, s->valueFormat);
        readValueDevices(ctx, pos, s->valueFormat, &s->devices, visit);
        return ctx->damage;
    }
    // One record per coverage index, at most valueCount: a count that differs
    // from the coverage's leaves the surplus entries null.
    const uint32_t stored = s->valueCount;
    // With a valueCount of 10 and a coverage of 7 glyphs, 7 records are read and 3 entries stay
    // null; with 5 and 8, all 5 are read.
    const uint32_t used = std::min<uint32_t>(stored, uint32_t(coverageGlyphs(s->coverage)));
    // The bytes of all stored records must be there, also of those that are not read.
    if (!fits(ctx, &c, uint64_t(stored) * 2 * valueFieldCount(s->valueFormat)) ||
        !allocate(ctx, stored, &s->valueRecords))
        return ctx->damage;
    for (uint32_t i = 0; i < used && !ctx->damage; ++i)
        s->valueRecords[i] = readValueRecord(ctx, &c, s->valueFormat);
    readValueDevices(ctx, pos, s->valueFormat, &s->devices, visit);
    return ctx->damage;
}

namespace {

// The cell exists under value format 0 too and then holds an empty block. It is returned even if
// its values could not be read, so that the owner can release it.
ValueRecordCell *readValueCell(LayoutDecodeContext *ctx, SfntCursor *c, uint16_t valueFormat)
{
    ValueRecordCell *cell = nullptr;
    if (allocate(ctx, 1, &cell))
        cell->values = readValueRecord(ctx, c, valueFormat);
    return cell;
}

void readPairSet(LayoutDecodeContext *ctx, size_t pos, uint16_t format1, uint16_t format2, PairSetTable *out)
{
    SfntCursor c = cursorAt(ctx, pos);
    const uint16_t count = sfntU16(&c);
    // The second glyph and both packed values. With value formats 0x0004 and 0 a pair takes 4
    // bytes, so a set of 3 pairs needs 12 behind its count.
    const uint64_t size = 2 + 2 * uint64_t(valueFieldCount(format1) + valueFieldCount(format2));
    if (!intact(ctx, &c) || !fits(ctx, &c, count * size) || !allocate(ctx, count, &out->pairValueRecords))
        return;
    out->pairValueCount = count;
    // The two values follow each other without padding, so value1 has to be read before value2,
    // and neither can be skipped.
    for (uint16_t i = 0; i < count && !ctx->damage; ++i) {
        PairValueRecord &r = out->pairValueRecords[i];
        r.secondGlyph = sfntU16(&c);
        r.value1 = readValueCell(ctx, &c, format1);
        r.value2 = readValueCell(ctx, &c, format2);
    }
}

SfntStatus fillPairPosFormat1(LayoutDecodeContext *ctx, size_t pos, SubTableStruct *sub)
{
    auto *s = newRecord<PairPosFormat1Subtable>(ctx, &sub->subtable);
    if (!s)
        return ctx->damage;
    SfntCursor c = cursorAt(ctx, pos + 2);
    s->coverageOffset = sfntU16(&c);
    if (!intact(ctx, &c))
        return ctx->damage;
    s->coverage = newCoverage(ctx, pos, s->coverageOffset);
    s->valueFormat1 = sfntU16(&c);
    s->valueFormat2 = sfntU16(&c);
    const uint16_t count = sfntU16(&c);
    // One pair set per coverage index, named by offsets that count from the subtable.
    if (!intact(ctx, &c) || !readU16s(ctx, &c, count, &s->pairSetOffsets) || !allocate(ctx, count, &s->pairSets))
        return ctx->damage;
    s->pairSetCount = count;
    size_t at = 0;
    // A set named by two offsets is decoded into two separate copies. Each costs its share of the
    // budget, and no value word is shared between them.
    for (uint16_t i = 0; i < count && !ctx->damage; ++i)
        if (follow(ctx, pos, s->pairSetOffsets[i], &at))
            readPairSet(ctx, at, s->valueFormat1, s->valueFormat2, &s->pairSets[i]);
    // Device offsets count from the pair set.
    readValueDevices(ctx, pos, s->valueFormat1 | s->valueFormat2, &s->devices, [s, pos](auto collect) {
        for (uint16_t i = 0; s->pairSets && i < s->pairSetCount; ++i)
            for (uint16_t k = 0; s->pairSets[i].pairValueRecords && k < s->pairSets[i].pairValueCount; ++k) {
                const PairValueRecord &r = s->pairSets[i].pairValueRecords[k];
                // The base must be the place where the set was read, since the words in its
                // records are offsets from there.
                const size_t set = pos + s->pairSetOffsets[i];
                collect(s->valueFormat1, r.value1 ? r.value1->values : nullptr, set);
                collect(s->valueFormat2, r.value2 ? r.value2->values : nullptr, set);
            }
    });
    return ctx->damage;
}

SfntStatus fillPairPosFormat2(LayoutDecodeContext *ctx, size_t pos, SubTableStruct *sub)
{
    auto *s = newRecord<PairPosFormat2Subtable>(ctx, &sub->subtable);
    if (!s)
        return ctx->damage;
    // The format word was consumed before this decoder was called, so the record's own copy is
    // written as a constant.
    s->format = 2;
    SfntCursor c = cursorAt(ctx, pos + 2);
    s->coverageOffset = sfntU16(&c);
    if (!intact(ctx, &c))
        return ctx->damage;
    s->coverage = newCoverage(ctx, pos, s->coverageOffset);
    s->valueFormat1 = sfntU16(&c);
    s->valueFormat2 = sfntU16(&c);
    s->classDef1Offset = sfntU16(&c);
    s->classDef2Offset = sfntU16(&c);
    const uint16_t count1 = sfntU16(&c);
    const uint16_t count2 = sfntU16(&c);
    // If both value formats are 0, a record takes no bytes, and counts of 65535 by 65535 would
    // pass the length check. Charging the product to the budget refuses such a table before the
    // first row is made.
    const uint64_t records = uint64_t(count1) * count2;
    const uint64_t size = 2 * uint64_t(valueFieldCount(s->valueFormat1) + valueFieldCount(s->valueFormat2));
    if (!intact(ctx, &c) || !fits(ctx, &c, records * size) || !spend(ctx, records) ||
        !allocate(ctx, count1, &s->class1Records))
        return ctx->damage;
    s->class1Count = count1;
    s->class2Count = count2;
    // The records lie row by row: all second classes of the first class 0, then those of class 1.
    for (uint16_t i = 0; i < count1 && !ctx->damage; ++i) {
        if (!allocate(ctx, count2, &s->class1Records[i]))
            break;
        for (uint16_t j = 0; j < count2 && !ctx->damage; ++j) {
            Class2Record &r = s->class1Records[i][j];
            // Unlike the cells of format 1, a value under format 0 stays null here.
            if (s->valueFormat1)
                r.value1 = readValueRecord(ctx, &c, s->valueFormat1);
            if (s->valueFormat2)
                r.value2 = readValueRecord(ctx, &c, s->valueFormat2);
        }
    }
    // The stored format word is wanted here, so that an unknown class definition format can still
    // be seen in the model although the definition is absent.
    readClassDef(ctx, pos, s->classDef1Offset, &s->classDef1, &s->classDef1Format, true);
    readClassDef(ctx, pos, s->classDef2Offset, &s->classDef2, &s->classDef2Format, true);
    // In this format the device offsets count from the subtable, not from a set.
    readValueDevices(ctx, pos, s->valueFormat1 | s->valueFormat2, &s->devices, [s, pos](auto collect) {
        for (uint16_t i = 0; s->class1Records && i < s->class1Count; ++i)
            for (uint16_t k = 0; s->class1Records[i] && k < s->class2Count; ++k) {
                collect(s->valueFormat1, s->class1Records[i][k].value1, pos);
                collect(s->valueFormat2, s->class1Records[i][k].value2, pos);
            }
    });
    return ctx->damage;
}

} // namespace

// sub->SubstFormat must be set by now, as LayoutDecodeSubtable does, because it decides which
// record type ends up behind sub->subtable.
SfntStatus fillPairPosSubtable(LayoutDecodeContext *ctx, size_t pos, SubTableStruct *sub)
{
    return sub->SubstFormat == 1 ? fillPairPosFormat1(ctx, pos, sub) : fillPairPosFormat2(ctx, pos, sub);
}

SfntStatus fillCursivePosSubtable(LayoutDecodeContext *ctx, size_t pos, SubTableStruct *sub)
{
    auto *s = newRecord<CursivePosSubtable>(ctx, &sub->subtable);
    if (!s)
        return ctx->damage;
    s->format = 1;
    SfntCursor c = cursorAt(ctx, pos + 2);
    s->coverageOffset = sfntU16(&c);
    const uint16_t count = sfntU16(&c);
    // The whole array of 4-byte records is checked at once, so the loop reads its offsets without
    // further checks.
    if (!intact(ctx, &c) || !fits(ctx, &c, uint64_t(count) * 4))
        return ctx->damage;
    readCoverage(ctx, pos, s->coverageOffset, &s->coverage);
    if (!allocate(ctx, count, &s->entryExitRecords))
        return ctx->damage;
    s->entryExitCount = count;
    // The anchors are read through cursors of their own, so c stays within the record array. An
    // anchor offset of 0 leaves that side without an anchor.
    for (uint16_t i = 0; i < count && !ctx->damage; ++i) {
        EntryExitRecord &r = s->entryExitRecords[i];
        r.entryAnchorOffset = sfntU16(&c);
        r.exitAnchorOffset = sfntU16(&c);
        readAnchor(ctx, pos, r.entryAnchorOffset, &r.entryAnchor);
        readAnchor(ctx, pos, r.exitAnchorOffset, &r.exitAnchor);
    }
    return ctx->damage;
}

namespace {

// offset counts from the subtable, while the anchor offsets inside count from the mark array
// itself.
void readMarkArray(LayoutDecodeContext *ctx, size_t base, uint16_t offset, MarkArrayTable *out)
{
    size_t pos = 0;
    if (!follow(ctx, base, offset, &pos))
        return;
    SfntCursor c = cursorAt(ctx, pos);
    const uint16_t count = sfntU16(&c);
    if (!intact(ctx, &c) || !fits(ctx, &c, uint64_t(count) * 4) || !allocate(ctx, count, &out->markRecords))
        return;
    out->MarkCount = count;
    // The records are in the order of the mark coverage. markClass is kept as stored and picks the
    // column in the base or ligature anchors.
    for (uint16_t i = 0; i < count && !ctx->damage; ++i) {
        MarkRecord &r = out->markRecords[i];
        r.markClass = sfntU16(&c);
        r.markAnchorOffset = sfntU16(&c);
        readAnchor(ctx, pos, r.markAnchorOffset, &r.markAnchor);
    }
}

void readBaseArray(LayoutDecodeContext *ctx, size_t base, uint16_t offset, uint16_t classCount, BaseArrayTable *out)
{
    size_t pos = 0;
    if (!follow(ctx, base, offset, &pos))
        return;
    SfntCursor c = cursorAt(ctx, pos);
    const uint16_t count = sfntU16(&c);
    // The offsets form a matrix of count rows and classCount columns: 3 bases and 2 classes need
    // 12 bytes. The product is taken in 64 bits, so it cannot wrap.
    if (!intact(ctx, &c) || !fits(ctx, &c, uint64_t(count) * classCount * 2) ||
        !allocate(ctx, count, &out->baseRecords))
        return;
    out->BaseCount = count;
    for (uint16_t i = 0; i < count && !ctx->damage; ++i) {
        if (!allocate(ctx, classCount, &out->baseRecords[i]))
            return;
        // A row's offsets are taken first and its anchors after that. The anchor offsets count
        // from the base array.
        for (uint16_t k = 0; k < classCount; ++k)
            out->baseRecords[i][k].anchorOffset = sfntU16(&c);
        for (uint16_t k = 0; k < classCount && !ctx->damage; ++k)
            readAnchor(ctx, pos, out->baseRecords[i][k].anchorOffset, &out->baseRecords[i][k].anchor);
    }
}

} // namespace

SfntStatus fillMarkToBaseSubTab(LayoutDecodeContext *ctx, size_t pos, SubTableStruct *sub)
{
    auto *s = newRecord<MarkBasePosSubtable>(ctx, &sub->subtable);
    if (!s)
        return ctx->damage;
    SfntCursor c = cursorAt(ctx, pos + 2);
    s->markCoverageOffset = sfntU16(&c);
    s->baseCoverageOffset = sfntU16(&c);
    s->classCount = sfntU16(&c);
    s->markArrayOffset = sfntU16(&c);
    s->baseArrayOffset = sfntU16(&c);
    if (!intact(ctx, &c))
        return ctx->damage;
    s->markCoverage = newCoverage(ctx, pos, s->markCoverageOffset);
    s->baseCoverage = newCoverage(ctx, pos, s->baseCoverageOffset);
    // classCount comes from the subtable, because the base array does not repeat the width of its
    // rows.
    readBaseArray(ctx, pos, s->baseArrayOffset, s->classCount, &s->baseArray);
    readMarkArray(ctx, pos, s->markArrayOffset, &s->markArray);
    // After damage the arrays may be incomplete, and comparing counts would print lines about a
    // table that is refused anyway.
    if (ctx->damage)
        return ctx->damage;
    const int32_t bases = coverageGlyphs(s->baseCoverage);
    const int32_t marks = coverageGlyphs(s->markCoverage);
    // A count that differs from its coverage is printed and the subtable is kept. Whoever uses the
    // anchors must stay within both the coverage and the count.
    if (s->baseArray.BaseCount != bases)
        printf("Unexpected: pMBPF1S->BAT.BaseCount != num_vals_BaseCoverage %d %d\n", s->baseArray.BaseCount, bases);
    if (s->markArray.MarkCount != marks)
        printf("Unexpected: pMBPF1S->MAT.MarkCount != num_vals_MarkCoverage %d %d\n", s->markArray.MarkCount, marks);
    return SFNT_OK;
}

namespace {

void readLigatureAttach(LayoutDecodeContext *ctx, size_t pos, uint16_t classCount, LigatureAttachTable *out)
{
    SfntCursor c = cursorAt(ctx, pos);
    const uint16_t count = sfntU16(&c);
    // One row of classCount offsets per component, checked as a whole like the base array.
    if (!intact(ctx, &c) || !fits(ctx, &c, uint64_t(count) * classCount * 2) ||
        !allocate(ctx, count, &out->componentRecords))
        return;
    out->componentCount = count;
    for (uint16_t i = 0; i < count && !ctx->damage; ++i) {
        ComponentRecord &r = out->componentRecords[i];
        // Offsets and anchors are two parallel arrays here, both indexed by mark class. The anchor
        // offsets count from the LigatureAttach table.
        if (!readU16s(ctx, &c, classCount, &r.ligatureAnchorOffsets) || !allocate(ctx, classCount, &r.ligatureAnchors))
            return;
        for (uint16_t k = 0; k < classCount && !ctx->damage; ++k)
            readAnchor(ctx, pos, r.ligatureAnchorOffsets[k], &r.ligatureAnchors[k]);
    }
}

} // namespace

SfntStatus fillMarkToLigatureSubTab(LayoutDecodeContext *ctx, size_t pos, SubTableStruct *sub)
{
    auto *s = newRecord<MarkLigPosSubtable>(ctx, &sub->subtable);
    if (!s)
        return ctx->damage;
    SfntCursor c = cursorAt(ctx, pos + 2);
    s->markCoverageOffset = sfntU16(&c);
    s->ligatureCoverageOffset = sfntU16(&c);
    s->classCount = sfntU16(&c);
    s->markArrayOffset = sfntU16(&c);
    s->ligatureArrayOffset = sfntU16(&c);
    if (!intact(ctx, &c))
        return ctx->damage;
    s->markCoverage = newCoverage(ctx, pos, s->markCoverageOffset);
    s->ligatureCoverage = newCoverage(ctx, pos, s->ligatureCoverageOffset);
    LigatureArrayTable &ligs = s->ligatureArray;
    size_t at = 0;
    // Three levels of offsets: the ligature array counts from the subtable, the attach tables from
    // the ligature array, and their anchors from the attach table.
    if (follow(ctx, pos, s->ligatureArrayOffset, &at)) {
        SfntCursor l = cursorAt(ctx, at);
        const uint16_t count = sfntU16(&l);
        if (intact(ctx, &l) && readU16s(ctx, &l, count, &ligs.ligatureAttachOffsets) &&
            allocate(ctx, count, &ligs.ligatureAttaches)) {
            ligs.LigCount = count;
            size_t attach = 0;
            for (uint16_t i = 0; i < count && !ctx->damage; ++i)
                if (follow(ctx, at, ligs.ligatureAttachOffsets[i], &attach))
                    readLigatureAttach(ctx, attach, s->classCount, &ligs.ligatureAttaches[i]);
        }
    }
    readMarkArray(ctx, pos, s->markArrayOffset, &s->markArray);
    if (ctx->damage)
        return ctx->damage;
    const int32_t ligatures = coverageGlyphs(s->ligatureCoverage);
    const int32_t marks = coverageGlyphs(s->markCoverage);
    // As for mark to base, differing counts are printed and the subtable is kept.
    if (ligs.LigCount != ligatures)
        printf("Unexpected: pMLPF1S->LArrT.LigCount != num_vals_LigCoverage %d %d\n", ligs.LigCount, ligatures);
    if (s->markArray.MarkCount != marks)
        printf("Unexpected: pMLPF1S->MAT.MarkCount != num_vals_MarkCoverage %d %d\n", s->markArray.MarkCount, marks);
    return SFNT_OK;
}

// ---- Context subtables (GPOS 7/8, GSUB 5/6) ----

namespace {

// Reads a count and its classes. With withFirst the array is one shorter than the count: a count
// of 3 stores 2 classes and *count stays 3, so code that walks the array must stop at count - 1.
bool readClasses(LayoutDecodeContext *ctx, SfntCursor *c, uint16_t *count, uint16_t **classes, bool withFirst)
{
    *count = sfntU16(c);
    if (!intact(ctx, c))
        return false;
    if (!withFirst)
        return readU16s(ctx, c, *count, classes);
    // The count takes in the first glyph, which the coverage gives.
    if (*count == 0)
        return hurt(ctx);
    return readU16s(ctx, c, *count - 1u, classes);
}

// Both counts stand before both arrays. A rule with 3 glyphs and 1 lookup record has 2 classes and
// takes 4 + 4 + 4 = 12 bytes.
void readContextRule(LayoutDecodeContext *ctx, size_t pos, ContextClassRule *out)
{
    SfntCursor c = cursorAt(ctx, pos);
    out->glyphCount = sfntU16(&c);
    out->lookupCount = sfntU16(&c);
    if (!intact(ctx, &c))
        return;
    // The count includes the first glyph and cannot be 0; subtracting 1u below would wrap to
    // 4294967295.
    if (out->glyphCount == 0) {
        hurt(ctx);
        return;
    }
    if (readU16s(ctx, &c, out->glyphCount - 1u, &out->inputClasses))
        readLookupRecords(ctx, &c, out->lookupCount, &out->lookupRecords);
}

void readChainContextRule(LayoutDecodeContext *ctx, size_t pos, ChainContextClassRule *out)
{
    SfntCursor c = cursorAt(ctx, pos);
    // Each sequence begins where the one before it ends, so the order is fixed and the first
    // failure ends the rule. Backtrack and lookahead list all their classes, the input leaves out
    // its first.
    if (readClasses(ctx, &c, &out->backtrackGlyphCount, &out->backtrackClasses, false) &&
        readClasses(ctx, &c, &out->inputGlyphCount, &out->inputClasses, true) &&
        readClasses(ctx, &c, &out->lookaheadGlyphCount, &out->lookaheadClasses, false)) {
        out->lookupCount = sfntU16(&c);
        if (intact(ctx, &c))
            readLookupRecords(ctx, &c, out->lookupCount, &out->lookupRecords);
    }
}

// A rule set (ContextClassSet or ChainContextClassSet) at pos.
template <class Set, class Rule>
void readRuleSet(LayoutDecodeContext *ctx, size_t pos, Set *out, void (*readRule)(LayoutDecodeContext *, size_t, Rule *))
{
    // Rule offsets count from the set. The two kinds of sets share their member names, and the
    // reader passed in decides what a rule looks like.
    SfntCursor c = cursorAt(ctx, pos);
    const uint16_t count = sfntU16(&c);
    if (!intact(ctx, &c) || !readU16s(ctx, &c, count, &out->ruleOffsets) || !allocate(ctx, count, &out->rules))
        return;
    out->ruleCount = count;
    size_t at = 0;
    for (uint16_t i = 0; i < count && !ctx->damage; ++i)
        if (follow(ctx, pos, out->ruleOffsets[i], &at))
            readRule(ctx, at, &out->rules[i]);
}

// Reads the count and offsets at the cursor and then the sets, whose offsets count from the
// subtable at pos. A set is found by the class of the first glyph; an offset of 0 leaves an empty
// set, so the numbering of the others is unchanged.
template <class Set, class Rule>
void readRuleSets(LayoutDecodeContext *ctx, size_t pos, SfntCursor *c, uint16_t *count, uint16_t **offsets,
                  Set **sets, void (*readRule)(LayoutDecodeContext *, size_t, Rule *))
{
    const uint16_t n = sfntU16(c);
    if (!intact(ctx, c) || !readU16s(ctx, c, n, offsets) || !allocate(ctx, n, sets))
        return;
    *count = n;
    size_t at = 0;
    for (uint16_t i = 0; i < n && !ctx->damage; ++i)
        if (follow(ctx, pos, (*offsets)[i], &at))
            readRuleSet(ctx, at, &(*sets)[i], readRule);
}

SfntStatus fillContextFormat2(LayoutDecodeContext *ctx, size_t pos, SubTableStruct *sub)
{
    auto *s = newRecord<ContextFormat2Subtable>(ctx, &sub->subtable);
    if (!s)
        return ctx->damage;
    s->format = 2;
    SfntCursor c = cursorAt(ctx, pos + 2);
    s->coverageOffset = sfntU16(&c);
    s->classDefOffset = sfntU16(&c);
    // The check inside also covers the two offsets read just before, so nothing is looked up
    // through them until they are known to lie within the table.
    readRuleSets(ctx, pos, &c, &s->classSetCount, &s->classSetOffsets, &s->classSets, readContextRule);
    s->coverage = newCoverage(ctx, pos, s->coverageOffset);
    // The format copy follows the decoded record here: it is 0 for an absent class definition,
    // whatever word was stored.
    readClassDef(ctx, pos, s->classDefOffset, &s->classDef, &s->classDefFormat, false);
    return ctx->damage;
}

SfntStatus fillChainContextFormat2(LayoutDecodeContext *ctx, size_t pos, SubTableStruct *sub)
{
    auto *s = newRecord<ChainContextFormat2Subtable>(ctx, &sub->subtable);
    if (!s)
        return ctx->damage;
    s->format = 2;
    SfntCursor c = cursorAt(ctx, pos + 2);
    s->coverageOffset = sfntU16(&c);
    s->backtrackClassDefOffset = sfntU16(&c);
    s->inputClassDefOffset = sfntU16(&c);
    s->lookaheadClassDefOffset = sfntU16(&c);
    // As in the plain context, this also checks the four offsets read before it.
    readRuleSets(ctx, pos, &c, &s->chainClassSetCount, &s->chainClassSetOffsets, &s->chainClassSets,
                 readChainContextRule);
    s->coverage = newCoverage(ctx, pos, s->coverageOffset);
    // Each of the three sequences has its own numbering of classes. Class definitions at the same
    // offset are decoded separately, so each pointer owns its record.
    readClassDef(ctx, pos, s->backtrackClassDefOffset, &s->backtrackClassDef, &s->backtrackClassDefFormat, false);
    readClassDef(ctx, pos, s->inputClassDefOffset, &s->inputClassDef, &s->inputClassDefFormat, false);
    readClassDef(ctx, pos, s->lookaheadClassDefOffset, &s->lookaheadClassDef, &s->lookaheadClassDefFormat, false);
    return ctx->damage;
}

// count, offsets and their coverages (inline elements; offset 0 leaves one
// absent).
void readCoverageSequence(LayoutDecodeContext *ctx, size_t pos, SfntCursor *c, uint16_t *count, uint16_t **offsets,
                          CoverageTable **coverages)
{
    // On success the cursor stands behind the offsets, where the next sequence begins. The
    // coverage offsets count from the subtable.
    const uint16_t n = sfntU16(c);
    if (!intact(ctx, c) || !readU16s(ctx, c, n, offsets) || !allocate(ctx, n, coverages))
        return;
    *count = n;
    for (uint16_t i = 0; i < n && !ctx->damage; ++i)
        readCoverage(ctx, pos, (*offsets)[i], &(*coverages)[i]);
}

// The GPOS and GSUB records differ in their leading format copy and in the
// names of the lookup records.
template <class T>
SfntStatus fillChainContextFormat3(LayoutDecodeContext *ctx, size_t pos, T *s, uint16_t *lookupCount,
                                   SequenceLookupRecord **records)
{
    SfntCursor c = cursorAt(ctx, pos + 2);
    // The order is fixed, as the place of a sequence depends on the count before it. Unlike the
    // class rules, the input here has a coverage for its first glyph too, so all the arrays are as
    // long as their counts.
    readCoverageSequence(ctx, pos, &c, &s->backtrackGlyphCount, &s->backtrackCoverageOffsets, &s->backtrackCoverages);
    readCoverageSequence(ctx, pos, &c, &s->inputGlyphCount, &s->inputCoverageOffsets, &s->inputCoverages);
    readCoverageSequence(ctx, pos, &c, &s->lookaheadGlyphCount, &s->lookaheadCoverageOffsets,
                         &s->lookaheadCoverages);
    // After a failed sequence the cursor no longer points at the record count.
    if (ctx->damage)
        return ctx->damage;
    const uint16_t n = sfntU16(&c);
    if (intact(ctx, &c) && readLookupRecords(ctx, &c, n, records))
        *lookupCount = n;
    return ctx->damage;
}

} // namespace

// Reads format 2 whatever sub->SubstFormat says, so it must be named as the decoder of that format
// alone.
SfntStatus fillContextualPositioningSubtable(LayoutDecodeContext *ctx, size_t pos, SubTableStruct *sub)
{
    return fillContextFormat2(ctx, pos, sub);
}

SfntStatus fillChainedContextualPositioningSubtable(LayoutDecodeContext *ctx, size_t pos, SubTableStruct *sub)
{
    if (sub->SubstFormat == 2)
        return fillChainContextFormat2(ctx, pos, sub);
    // Whatever is not format 2 is read as format 3. The lookup records go to members of other
    // names than in GSUB, which is why they are passed as pointers.
    auto *s = newRecord<ChainContextPosFormat3Subtable>(ctx, &sub->subtable);
    if (!s)
        return ctx->damage;
    s->format = 3;
    return fillChainContextFormat3(ctx, pos, s, &s->posCount, &s->posLookupRecords);
}

namespace {

// An extension wraps one subtable of a lookup type other than its own: an
// extension inside an extension is refused, since nothing bounds the chain.
SfntStatus fillExtension(LayoutDecodeContext *ctx, size_t pos, SubTableStruct *sub, uint16_t lastType,
                         const char *unknownLine)
{
    auto *s = newRecord<ExtensionSubtable>(ctx, &sub->subtable);
    if (!s)
        return ctx->damage;
    SfntCursor c = cursorAt(ctx, pos + 2);
    s->extensionLookupType = sfntU16(&c);
    // This offset is 32 bits wide and counts from the extension subtable, so the wrapped subtable
    // may lie farther away than a 16-bit offset reaches.
    s->extensionOffset = sfntU32(&c);
    if (!intact(ctx, &c))
        return ctx->damage;
    // The extension type needs its own test: in GPOS it is 9 and beyond lastType, but in GSUB it
    // is 7 and lies within 1 to 8. An unknown type is printed and leaves the wrapped subtable
    // absent; the extension type is damage as well.
    if (s->extensionLookupType < 1 || s->extensionLookupType > lastType ||
        s->extensionLookupType == LayoutExtensionType(ctx->table)) {
        printf(unknownLine, s->extensionLookupType);
        if (s->extensionLookupType == LayoutExtensionType(ctx->table))
            hurt(ctx);
        return SFNT_OK;
    }
    // The wrapped subtable gets a record of the same kind as one in a lookup, so the normal
    // decoder can fill it and LayoutResolveExtensionLookups can later copy it into the lookup.
    if (!allocate(ctx, 1, &s->subtable))
        return ctx->damage;
    size_t at = 0;
    if (follow(ctx, pos, s->extensionOffset, &at))
        LayoutDecodeSubtable(ctx, at, s->extensionLookupType, s->subtable);
    return ctx->damage;
}

} // namespace

SfntStatus fillPosTableExtension(LayoutDecodeContext *ctx, size_t pos, SubTableStruct *sub)
{
    return fillExtension(ctx, pos, sub, 8, "<fillPosTableExtension> unknown Lookup Type: %d !\n");
}

// ---- GSUB subtables ----

SfntStatus fillSingleSubstSubtable(LayoutDecodeContext *ctx, size_t pos, SubTableStruct *sub)
{
    SfntCursor c = cursorAt(ctx, pos + 2);
    // The two formats have different record types behind sub->subtable, so code that casts it has
    // to look at SubstFormat first.
    if (sub->SubstFormat == 1) {
        auto *s = newRecord<SingleSubstFormat1Subtable>(ctx, &sub->subtable);
        if (!s)
            return ctx->damage;
        s->coverageOffset = sfntU16(&c);
        s->deltaGlyphId = sfntS16(&c);
        if (intact(ctx, &c))
            readCoverage(ctx, pos, s->coverageOffset, &s->coverage);
        return ctx->damage;
    }
    auto *s = newRecord<SingleSubstFormat2Subtable>(ctx, &sub->subtable);
    if (!s)
        return ctx->damage;
    s->coverageOffset = sfntU16(&c);
    const uint16_t count = sfntU16(&c);
    // Substitute i belongs to coverage index i. The count is stored after the array was read.
    if (!intact(ctx, &c) || !readU16s(ctx, &c, count, &s->substituteGlyphIds))
        return ctx->damage;
    s->glyphCount = count;
    readCoverage(ctx, pos, s->coverageOffset, &s->coverage);
    return ctx->damage;
}

namespace {

// glyphCount and the glyphs of a sequence or an alternate set at pos.
void readGlyphSet(LayoutDecodeContext *ctx, size_t pos, uint16_t *count, uint16_t **glyphs)
{
    // The members are passed by pointer because sequences and alternate sets are different types
    // with the same layout in the table. A stored count of 0 succeeds and gives an empty set.
    SfntCursor c = cursorAt(ctx, pos);
    const uint16_t n = sfntU16(&c);
    if (intact(ctx, &c) && readU16s(ctx, &c, n, glyphs))
        *count = n;
}

} // namespace

SfntStatus fillMultipleSubstSubtable(LayoutDecodeContext *ctx, size_t pos, SubTableStruct *sub)
{
    auto *s = newRecord<MultipleSubstSubtable>(ctx, &sub->subtable);
    if (!s)
        return ctx->damage;
    s->format = 1;
    SfntCursor c = cursorAt(ctx, pos + 2);
    s->coverageOffset = sfntU16(&c);
    const uint16_t count = sfntU16(&c);
    if (!intact(ctx, &c) || !readU16s(ctx, &c, count, &s->sequenceOffsets) || !allocate(ctx, count, &s->sequences))
        return ctx->damage;
    s->sequenceCount = count;
    size_t at = 0;
    // Sequence i replaces the glyph at coverage index i. The offsets count from the subtable.
    for (uint16_t i = 0; i < count && !ctx->damage; ++i)
        if (follow(ctx, pos, s->sequenceOffsets[i], &at))
            readGlyphSet(ctx, at, &s->sequences[i].glyphCount, &s->sequences[i].substituteGlyphIds);
    readCoverage(ctx, pos, s->coverageOffset, &s->coverage);
    return ctx->damage;
}

SfntStatus fillSubTableAlternate(LayoutDecodeContext *ctx, size_t pos, SubTableStruct *sub)
{
    auto *s = newRecord<AlternateSubstSubtable>(ctx, &sub->subtable);
    if (!s)
        return ctx->damage;
    SfntCursor c = cursorAt(ctx, pos + 2);
    s->coverageOffset = sfntU16(&c);
    const uint16_t count = sfntU16(&c);
    if (!intact(ctx, &c))
        return ctx->damage;
    s->coverage = newCoverage(ctx, pos, s->coverageOffset);
    if (!readU16s(ctx, &c, count, &s->alternateSetOffsets) || !allocate(ctx, count, &s->alternateSets))
        return ctx->damage;
    s->alternateSetCount = count;
    size_t at = 0;
    for (uint16_t i = 0; i < count && !ctx->damage; ++i)
        if (follow(ctx, pos, s->alternateSetOffsets[i], &at))
            readGlyphSet(ctx, at, &s->alternateSets[i].glyphCount, &s->alternateSets[i].alternateGlyphIds);
    const int32_t glyphs = coverageGlyphs(s->coverage);
    // A difference is printed and the subtable is kept. After damage the comparison is left out,
    // since the coverage may not have been read.
    if (!ctx->damage && glyphs != count)
        printf("Number of coverage values %d does not                             match number of AlternateSets "
               "%d ! \n",
               glyphs, count);
    return ctx->damage;
}

namespace {

void readLigature(LayoutDecodeContext *ctx, size_t pos, LigatureTable *out)
{
    SfntCursor c = cursorAt(ctx, pos);
    out->ligatureGlyph = sfntU16(&c);
    const uint16_t count = sfntU16(&c);
    if (!intact(ctx, &c))
        return;
    // The count takes in the first component, which the coverage gives.
    if (count == 0 || !fits(ctx, &c, (count - 1u) * 2u) || !allocate(ctx, count, &out->componentGlyphIds)) {
        hurt(ctx);
        return;
    }
    out->componentCount = count;
    // Stops one short of componentCount; code that walks the array must do the same.
    for (uint16_t i = 0; i + 1u < count; ++i)
        out->componentGlyphIds[i] = sfntU16(&c);
}

void readLigatureSet(LayoutDecodeContext *ctx, size_t pos, LigatureSetTable *out)
{
    SfntCursor c = cursorAt(ctx, pos);
    const uint16_t count = sfntU16(&c);
    if (!intact(ctx, &c) || !readU16s(ctx, &c, count, &out->ligatureOffsets) || !allocate(ctx, count, &out->ligatures))
        return;
    out->ligatureCount = count;
    size_t at = 0;
    // The ligatures keep their stored order, which matters because the first one that matches is
    // the one applied. Their offsets count from the set.
    for (uint16_t i = 0; i < count && !ctx->damage; ++i)
        if (follow(ctx, pos, out->ligatureOffsets[i], &at))
            readLigature(ctx, at, &out->ligatures[i]);
}

} // namespace

SfntStatus fillLigatureSubstSubtable(LayoutDecodeContext *ctx, size_t pos, SubTableStruct *sub)
{
    auto *s = newRecord<LigatureSubstSubtable>(ctx, &sub->subtable);
    if (!s)
        return ctx->damage;
    SfntCursor c = cursorAt(ctx, pos + 2);
    s->coverageOffset = sfntU16(&c);
    const uint16_t count = sfntU16(&c);
    if (!intact(ctx, &c))
        return ctx->damage;
    // Ligature set i belongs to coverage index i, whose glyph is the first component of all the
    // ligatures in the set.
    s->coverage = newCoverage(ctx, pos, s->coverageOffset);
    if (!readU16s(ctx, &c, count, &s->ligatureSetOffsets) || !allocate(ctx, count, &s->ligatureSets))
        return ctx->damage;
    s->ligatureSetCount = count;
    size_t at = 0;
    for (uint16_t i = 0; i < count && !ctx->damage; ++i)
        if (follow(ctx, pos, s->ligatureSetOffsets[i], &at))
            readLigatureSet(ctx, at, &s->ligatureSets[i]);
    return ctx->damage;
}

SfntStatus fillContextSubstSubtable(LayoutDecodeContext *ctx, size_t pos, SubTableStruct *sub)
{
    return fillContextFormat2(ctx, pos, sub);
}

SfntStatus fillChainContextSubstSubtable(LayoutDecodeContext *ctx, size_t pos, SubTableStruct *sub)
{
    // The same split as in GPOS: format 2 shares its record type with GPOS, format 3 has one of
    // its own.
    if (sub->SubstFormat == 2)
        return fillChainContextFormat2(ctx, pos, sub);
    auto *s = newRecord<ChainContextSubstFormat3Subtable>(ctx, &sub->subtable);
    if (!s)
        return ctx->damage;
    return fillChainContextFormat3(ctx, pos, s, &s->substCount, &s->substLookupRecords);
}

SfntStatus fillSubTableExtension(LayoutDecodeContext *ctx, size_t pos, SubTableStruct *sub)
{
    return fillExtension(ctx, pos, sub, 8, "<fillSubTableExtension> GSUB unknown Extension Lookup Type: %d !\n");
}

SfntStatus fillReverseChainSingleSubstSubtable(LayoutDecodeContext *ctx, size_t pos, SubTableStruct *sub)
{
    auto *s = newRecord<ReverseChainSingleSubstSubtable>(ctx, &sub->subtable);
    if (!s)
        return ctx->damage;
    SfntCursor c = cursorAt(ctx, pos + 2);
    s->coverageOffset = sfntU16(&c);
    if (!intact(ctx, &c))
        return ctx->damage;
    // The two sequences lie between the coverage offset and the substitutes and vary in length, so
    // they must be read first to find the rest. The coverage itself is read last, as nothing here
    // depends on it.
    readCoverageSequence(ctx, pos, &c, &s->backtrackGlyphCount, &s->backtrackCoverageOffsets, &s->backtrackCoverages);
    readCoverageSequence(ctx, pos, &c, &s->lookaheadGlyphCount, &s->lookaheadCoverageOffsets,
                         &s->lookaheadCoverages);
    // Without this check the count would be read from wherever a failed sequence left the cursor.
    if (ctx->damage)
        return ctx->damage;
    const uint16_t count = sfntU16(&c);
    if (!intact(ctx, &c) || !readU16s(ctx, &c, count, &s->substituteGlyphIds))
        return ctx->damage;
    s->glyphCount = count;
    s->coverage = newCoverage(ctx, pos, s->coverageOffset);
    return ctx->damage;
}

// ---- Extension resolution ----

SfntStatus LayoutResolveExtensionLookups(LookupListTable *list, uint16_t extensionType)
{
    // Replaces extension lookups by what they wrap. The first loop only checks, so a list that
    // mixes wrapped types comes back unchanged; the second loop changes the list. Lookups already
    // resolved no longer have the extension type, so a second call does nothing to them.
    if (!list || !list->lookups)
        return SFNT_OK;
    for (uint16_t i = 0; i < list->lookupCount; ++i) {
        const LookupTable &lookup = list->lookups[i];
        if (lookup.lookupType != extensionType || !lookup.subTables)
            continue;
        const ExtensionSubtable *first = nullptr;
        for (uint16_t j = 0; j < lookup.subTableCount; ++j) {
            const auto *ext = static_cast<const ExtensionSubtable *>(lookup.subTables[j].subtable);
            // readLookup refuses such a lookup already, but a list built by hand has not gone
            // through it.
            if (ext && first && ext->extensionLookupType != first->extensionLookupType)
                return SFNT_INVALID;
            first = first ? first : ext;
        }
    }
    for (uint16_t i = 0; i < list->lookupCount; ++i) {
        LookupTable &lookup = list->lookups[i];
        if (lookup.lookupType != extensionType || lookup.subTableCount == 0 || !lookup.subTables)
            continue;
        // The first loop has shown that all extensions present agree, so the first one gives the
        // type. If all the subtables are absent, the type becomes 0.
        uint16_t type = 0;
        for (uint16_t j = 0; j < lookup.subTableCount && !type; ++j)
            if (lookup.subTables[j].subtable)
                type = static_cast<ExtensionSubtable *>(lookup.subTables[j].subtable)->extensionLookupType;
        lookup.lookupType = type;
        for (uint16_t j = 0; j < lookup.subTableCount; ++j) {
            SubTableStruct &sub = lookup.subTables[j];
            auto *ext = static_cast<ExtensionSubtable *>(sub.subtable);
            // The copy takes over the wrapped subtable's pointer, so it must come before the
            // releases. These then free the two shells and not the subtable behind them. An
            // extension without a wrapped subtable leaves an empty record.
            sub = ext && ext->subtable ? *ext->subtable : SubTableStruct{};
            if (ext)
                zovfree(&ext->subtable);
            zovfree(&ext);
        }
    }
    return SFNT_OK;
}

// ---- Lookup records ----

namespace {

// A rule cut short by damage may have a count but no array, since readContextRule stores the count
// first; the test on records covers that.
void visitRecords(const SequenceLookupRecord *records, uint16_t n, LayoutLookupRecordVisit visit, void *context)
{
    for (uint16_t k = 0; records && k < n; ++k)
        visit(context, &records[k]);
}

// Works for both kinds of rule set, whose members have the same names. Records are visited set by
// set and rule by rule, in stored order.
template <class Set>
void visitRuleSets(const Set *sets, uint16_t count, LayoutLookupRecordVisit visit, void *context)
{
    for (uint16_t i = 0; sets && i < count; ++i)
        for (uint16_t r = 0; sets[i].rules && r < sets[i].ruleCount; ++r)
            visitRecords(sets[i].rules[r].lookupRecords, sets[i].rules[r].lookupCount, visit, context);
}

// sub->subtable must not be null, which visitLookupRecords sees to. It also takes care of an
// absent wrapped subtable. Refusing a nested extension keeps the recursion at one level.
void visitExtension(uint16_t table, const SubTableStruct *sub, LayoutLookupRecordVisit visit, void *context)
{
    const auto *ext = static_cast<const ExtensionSubtable *>(sub->subtable);
    // The decoder never nests extensions; a hand-built model might.
    if (ext->extensionLookupType != LayoutExtensionType(table))
        visitLookupRecords(table, ext->extensionLookupType, ext->subtable, visit, context);
}

} // namespace

// The cast is not checked: sub must hold a format 2 context subtable. visit gets pointers into the
// model, valid as long as the subtable lives.
void contextFormat2LookupRecords(const SubTableStruct *sub, LayoutLookupRecordVisit visit, void *context)
{
    const auto *s = static_cast<const ContextFormat2Subtable *>(sub->subtable);
    visitRuleSets(s->classSets, s->classSetCount, visit, context);
}

// All rules count, whichever glyphs they match, so the visits show what the subtable could apply
// and not what it applies to a given text.
void chainContextFormat2LookupRecords(const SubTableStruct *sub, LayoutLookupRecordVisit visit, void *context)
{
    const auto *s = static_cast<const ChainContextFormat2Subtable *>(sub->subtable);
    visitRuleSets(s->chainClassSets, s->chainClassSetCount, visit, context);
}

// GPOS and GSUB need separate visitors for format 3, because their records are different types and
// the cast would otherwise be wrong.
void chainContextPosFormat3LookupRecords(const SubTableStruct *sub, LayoutLookupRecordVisit visit, void *context)
{
    const auto *s = static_cast<const ChainContextPosFormat3Subtable *>(sub->subtable);
    visitRecords(s->posLookupRecords, s->posCount, visit, context);
}

void chainContextSubstFormat3LookupRecords(const SubTableStruct *sub, LayoutLookupRecordVisit visit, void *context)
{
    const auto *s = static_cast<const ChainContextSubstFormat3Subtable *>(sub->subtable);
    visitRecords(s->substLookupRecords, s->substCount, visit, context);
}

// A subtable does not say which table it belongs to, so the table is fixed here; the meaning of
// the wrapped lookup type depends on it.
void gposExtensionLookupRecords(const SubTableStruct *sub, LayoutLookupRecordVisit visit, void *context)
{
    visitExtension(LAYOUT_GPOS, sub, visit, context);
}

void gsubExtensionLookupRecords(const SubTableStruct *sub, LayoutLookupRecordVisit visit, void *context)
{
    visitExtension(LAYOUT_GSUB, sub, visit, context);
}
