/*
 * Turns an in-memory GSUB or GPOS model into table bytes: header, script list, feature list,
 * lookup list, then any kept FeatureVariations. The public entry points hand table kind and mode
 * to one routine that allocates the block and sets up the shared encoder state. The part writers
 * take a position and return the one behind their output, where the next part begins. The lookup
 * list is the exception: it plans the places of its Lookup tables and extension subtables first,
 * then appends the subtables behind them. A status set by any part stops the parts after it.
 */
#include "layoutencode.h"

#include "layoutencodeparts.h"
#include "layoutformats.h"
#include "zovalloc.h"

#include <cstdio>
#include <vector>

namespace {

// State of one encoding. It is passed by pointer because the writer may grow its block, and
// because at must still name the failing place when encode copies it to the caller.
struct TableEncoder {
    uint16_t kind; // LayoutTableKind
    int mode;
    LayoutWriter w;
    LayoutEncodeStop at; // the lookup and subtable being written
};

// The major version sits in the upper 16 bits, so 1.1 (0x00010001) compares greater.
constexpr uint32_t kVersion10 = 0x00010000;

// A header of 6 bytes, then 2 bytes per feature index: three indices end at pos + 12.
uint32_t langSys(LayoutWriter *w, uint32_t pos, const LangSysTable &l)
{
    layoutPutU16(w, pos, l.lookupOrderOffset);
    layoutPutU16(w, pos + 2, l.requiredFeatureIndex);
    layoutPutU16(w, pos + 4, l.featureIndexCount);
    return layoutPutU16s(w, pos + 6, l.featureIndices, l.featureIndexCount);
}

// The default LangSys has its offset field first, at start, but its table is written last. When
// the model has none, that field is not written here.
uint32_t script(LayoutWriter *w, uint32_t pos, ScriptTable &s, SfntStatus *status)
{
    const uint32_t start = pos;
    layoutPutU16(w, pos + 2, s.langSysCount);
    // Steps over the default offset, the count and one record of 6 bytes (tag and offset) per
    // language system. With two records the first LangSys begins at start + 16.
    pos += 4 + 6 * uint32_t(s.langSysCount);
    for (uint16_t i = 0; i < s.langSysCount && s.langSysRecords; ++i) {
        LangSysRecord &r = s.langSysRecords[i];
        const uint32_t field = start + 4 + 6 * uint32_t(i);
        layoutPutU32(w, field, r.langSysTag);
        if (!layoutPutOffset(w, field + 4, start, pos, status, &r.langSysOffset))
            return pos;
        pos = langSys(w, pos, r.langSys);
    }
    // The model's offset only tells whether a default exists; the written one is computed from
    // pos.
    if (s.defaultLangSysOffset) {
        if (!layoutPutOffset(w, start, start, pos, status, &s.defaultLangSysOffset))
            return pos;
        pos = langSys(w, pos, s.defaultLangSys);
    }
    return pos;
}

uint32_t scriptList(LayoutWriter *w, uint32_t pos, ScriptListTable &list, SfntStatus *status)
{
    const uint32_t start = pos;
    layoutPutU16(w, pos, list.scriptCount);
    pos += 2 + 6 * uint32_t(list.scriptCount);
    // script() returns just a position, so a failure inside it ends the loop through *status.
    for (uint16_t i = 0; i < list.scriptCount && list.scriptRecords && !*status; ++i) {
        ScriptRecord &r = list.scriptRecords[i];
        const uint32_t field = start + 2 + 6 * uint32_t(i);
        layoutPutU32(w, field, r.scriptTag);
        if (layoutPutOffset(w, field + 4, start, pos, status, &r.scriptOffset))
            pos = script(w, pos, r.script, status);
    }
    return pos;
}

uint32_t featureParams(LayoutWriter *w, uint32_t pos, LayoutParamsKind kind, const FeatureParams &p)
{
    if (kind == PARAMS_SIZE) {
        const uint16_t size[5] = {p.designSize, p.subfamilyIdentifier, p.subfamilyNameId, p.rangeStart, p.rangeEnd};
        return layoutPutU16s(w, pos, size, 5);
    }
    if (kind == PARAMS_STYLISTIC_SET) {
        const uint16_t ss[2] = {p.version, p.uiNameId};
        return layoutPutU16s(w, pos, ss, 2);
    }
    // featureList never calls this with PARAMS_NONE, so what is left is the character variant
    // layout: 14 bytes, then 3 per character. Two characters take 20 bytes.
    const uint16_t cv[7] = {p.format,           p.featUiLabelNameId,  p.featUiTooltipTextNameId,
                            p.sampleTextNameId, p.numNamedParameters, p.firstParamUiLabelNameId,
                            p.charCount};
    pos = layoutPutU16s(w, pos, cv, 7);
    // A null array is written as zeros, so that the bytes still match the charCount already put in
    // the header.
    for (uint16_t i = 0; i < p.charCount; ++i, pos += 3)
        layoutPutU24(w, pos, p.characters ? p.characters[i] : 0);
    return pos;
}

uint32_t featureList(LayoutWriter *w, uint32_t pos, FeatureListTable &list, SfntStatus *status)
{
    const uint32_t start = pos;
    layoutPutU16(w, pos, list.featureCount);
    pos += 2 + 6 * uint32_t(list.featureCount);
    for (uint16_t i = 0; i < list.featureCount && list.featureRecords; ++i) {
        FeatureRecord &r = list.featureRecords[i];
        const uint32_t field = start + 2 + 6 * uint32_t(i);
        layoutPutU32(w, field, r.featureTag);
        if (!layoutPutOffset(w, field + 4, start, pos, status, &r.featureOffset))
            return pos;
        // Feature offsets count from the list's start, but a FeatureParams offset counts from its
        // own feature table, so this position has to be kept.
        const uint32_t feature = pos;
        layoutPutU16(w, pos + 2, r.lookupIndexCount);
        pos = layoutPutU16s(w, pos + 4, r.lookupListIndices, r.lookupIndexCount);
        const LayoutParamsKind kind = LayoutFeatureParamsKind(r.featureTag);
        // The tag decides the layout of the parameters. Where it yields none, they are left out
        // even if the model has an offset for them.
        if (r.featureParamsOffset && kind != PARAMS_NONE) {
            if (!layoutPutOffset(w, feature, feature, pos, status, &r.featureParamsOffset))
                return pos;
            pos = featureParams(w, pos, kind, r.featureParams);
        }
    }
    return pos;
}

// These names serve messages only and are indexed by lookup type. Types start at 1, hence the null
// in front.
const char *const kGposNames[] = {nullptr,
                                  "IntExtGposLookupTypeSingleAdjustment",
                                  "IntExtGposLookupTypePairAdjustment",
                                  "ExtIntGposCursivePosFormat1Subtable",
                                  "IntExtGposLookupTypeMarkToBase",
                                  "IntExtGposLookupTypeMarkToLigature",
                                  "IntExtGposLookupTypeMarkToBase"};
const char *const kGsubNames[] = {nullptr,
                                  "IntExtGsubLookupTypeSingle",
                                  "IntExtGsubLookupTypeMultiple",
                                  "IntExtGsubLookupTypeAlternate",
                                  "IntExtGsubLookupTypeLigature",
                                  "IntExtGsubLookupTypeContext",
                                  "IntExtGsubLookupTypeChainingContext"};

// The encoder of a lookup type: the one of its format's row, else any of
// the type's encoders, which report the format themselves.
LayoutSubtableEncoder encoderOf(uint16_t kind, uint16_t type, uint16_t format)
{
    const LayoutFormat *row = LayoutFindFormat(kind, type, format);
    if (row && row->encode)
        return row->encode;
    // Reached when the exact format has no encoder. Null remains only for a type without any
    // encoder, which the caller reports as an unknown lookup type.
    for (size_t i = 0; i < kLayoutFormatCount; ++i)
        if (kLayoutFormats[i].table == kind && kLayoutFormats[i].lookupType == type && kLayoutFormats[i].encode)
            return kLayoutFormats[i].encode;
    return nullptr;
}

// type is the real lookup type, already unwrapped. inExtension says that the model held the
// subtable in an extension, not that it is written as one: a plain lookup in mode 1 arrives with
// false. It affects only the messages.
uint32_t subtable(TableEncoder *e, uint32_t pos, uint16_t type, SubTableStruct *sub, bool inExtension,
                  SfntStatus *status)
{
    const bool gpos = e->kind == LAYOUT_GPOS;
    const char *who = gpos ? (inExtension ? "<SfntIntExtGposExtended>" : "<SfntIntExtGpos>")
                           : "<SfntIntExtGsubExtended>";
    const LayoutFormat *row = LayoutFindFormat(e->kind, type, sub->SubstFormat);
    // GPOS context types are checked before encoderOf, whose fallback could return the encoder of
    // another format. A null subtable is refused here as well.
    if (gpos && (type == 7 || type == 8) && !(row && row->encode && sub->subtable)) {
        if (type == 7)
            printf("%s ERROR: cannot convert GPOS_LOOKUP_TYPE_CONTEXT_POSITIONING other than format 2: %d\n", who,
                   sub->SubstFormat);
        else
            printf("%s ERROR: cannot convert GPOS_LOOKUP_TYPE_CHAINED_CONTEXT_POSITIONING other than format 2 or 3, "
                   "found %d\n",
                   who, sub->SubstFormat);
        *status = SFNT_BAD_FORMAT;
        return pos;
    }
    const LayoutSubtableEncoder encode = encoderOf(e->kind, type, sub->SubstFormat);
    if (!encode) {
        printf("%s ERROR: cannot convert %sLookupType %d\n", who, inExtension ? "extended " : "", type);
        *status = SFNT_BAD_FORMAT;
        return pos;
    }
    pos = encode(&e->w, pos, sub, status);
    const char *const *names = gpos ? kGposNames : kGsubNames;
    // Both name arrays have seven entries, so the test of type must come before the index; type 7
    // would read past the end.
    if (*status && type < 7 && names[type]) {
        if (!gpos && type == 1 && inExtension)
            printf("Bad status from IntExtGsubLookupTypeSingle as extended looup.%d\n", *status);
        else
            printf("Bad status from %s %d\n", names[type], *status);
    }
    return pos;
}

// Mode 1 writes every lookup as an extension lookup, mode 2 only those the
// model holds as extension lookups.
bool asExtension(const TableEncoder *e, const LookupTable &l)
{
    return e->mode == 1 || (e->mode == 2 && l.lookupType == LayoutExtensionType(e->kind));
}

// count: the subtables as written, pieces of cut ones counted. The Lookup
// table alone, without its extension subtables.
uint32_t lookupTableSize(const LookupTable &l, uint32_t count)
{
    // Flag bit 0x0010 adds the 2-byte mark filtering set. Three subtables with the flag give 6 + 6
    // + 2 = 14 bytes.
    return 6 + 2 * count + (l.lookupFlag & 0x0010 ? 2 : 0);
}

uint32_t extensionsSize(const TableEncoder *e, const LookupTable &l, uint32_t count)
{
    // Each extension subtable takes 8 bytes: format, wrapped lookup type and a 32-bit offset.
    return asExtension(e, l) ? 8 * count : 0;
}

// The pair subtable of format 1 that a GPOS subtable is or wraps, else null.
PairPosFormat1Subtable *pairFormat1Of(const TableEncoder *e, uint16_t type, const SubTableStruct *sub)
{
    if (e->kind != LAYOUT_GPOS)
        return nullptr;
    // Looks through an extension so that wrapped pair subtables are cut like plain ones. An
    // unusable extension quietly gives null here; unwrap reports it when the subtable is written.
    if (type == LayoutExtensionType(e->kind)) {
        const auto *ext = sub->SubstFormat == 1 ? static_cast<const ExtensionSubtable *>(sub->subtable) : nullptr;
        if (!ext || !ext->subtable || ext->extensionLookupType != 2)
            return nullptr;
        sub = ext->subtable;
        type = 2;
    }
    if (type != 2 || sub->SubstFormat != 1)
        return nullptr;
    return static_cast<PairPosFormat1Subtable *>(sub->subtable);
}

// Where each subtable of a lookup is cut, and how many subtables it is
// written as.
struct LookupCuts {
    std::vector<std::vector<uint16_t>> cuts; // per model subtable
    uint32_t written = 0;
};

// A subtable with k cut points is written as k + 1 subtables. Three model subtables, one of them
// with two cuts, give written = 5.
LookupCuts lookupCuts(const TableEncoder *e, const LookupTable &l)
{
    LookupCuts c;
    // Sized even when subTables is null, since the loop below indexes cuts for every j.
    c.cuts.resize(l.subTableCount);
    for (uint16_t j = 0; j < l.subTableCount; ++j) {
        if (l.subTables)
            if (const PairPosFormat1Subtable *pair = pairFormat1Of(e, l.lookupType, &l.subTables[j]))
                layoutPairCuts(pair, &c.cuts[j]);
        c.written += 1 + uint32_t(c.cuts[j].size());
    }
    return c;
}

// The subtable an extension subtable wraps, with its lookup type; null and
// 7022 when the extension cannot be followed.
SubTableStruct *unwrap(const TableEncoder *e, SubTableStruct *sub, uint16_t *type, SfntStatus *status)
{
    const char *who = e->kind == LAYOUT_GPOS ? "<SfntIntExtGposExtended>" : "<SfntIntExtGsubExtended>";
    // Neither *type nor the model is touched on failure. The caller must leave at once, as it has
    // no subtable to write.
    if (sub->SubstFormat != 1) {
        printf("%s unexpected: pSubTabStr->SubstFormat != 1 (got %d)\n", who, sub->SubstFormat);
        *status = SFNT_BAD_FORMAT;
        return nullptr;
    }
    auto *ext = static_cast<ExtensionSubtable *>(sub->subtable);
    // An extension that wraps another extension is refused like an empty one. The message shows
    // type 0 when there is no extension record at all.
    if (!ext || !ext->subtable || ext->extensionLookupType == LayoutExtensionType(e->kind)) {
        printf("%s ERROR: cannot convert extended LookupType %d\n", who, ext ? ext->extensionLookupType : 0);
        *status = SFNT_BAD_FORMAT;
        return nullptr;
    }
    *type = ext->extensionLookupType;
    return ext->subtable;
}

// The lookup list at pos and every subtable behind the Lookup tables; the
// position behind the last subtable.
uint32_t lookupList(TableEncoder *e, uint32_t pos, LookupListTable &list, SfntStatus *status)
{
    LayoutWriter *w = &e->w;
    const uint16_t extension = LayoutExtensionType(e->kind);
    const uint32_t start = pos;
    layoutPutU16(w, pos, list.lookupCount);
    // Kept in 64 bits so that the sums below cannot wrap before layoutReserve is given the total.
    uint64_t area = pos + 2 + 2 * uint64_t(list.lookupCount);
    for (uint16_t i = 0; i < list.lookupCount && list.lookups; ++i) {
        // Mode 0 cannot write extension lookups. All lookups are scanned before any is written,
        // and the overflow status is the one that tells callers to try mode 1.
        if (e->mode == 0 && list.lookups[i].lookupType == extension) {
            e->at = {i, -1};
            *status = SFNT_OFFSET_OVERFLOW;
            return pos;
        }
    }
    // With a null array n is 0, which keeps the planning loops and their vectors empty.
    const size_t n = list.lookups ? list.lookupCount : 0;
    std::vector<LookupCuts> cuts(n);
    std::vector<uint32_t> tableSize(n), extSize(n);
    uint64_t tables = 0, extensions = 0; // of the lookups before the last
    for (uint16_t i = 0; i < n; ++i) {
        cuts[i] = lookupCuts(e, list.lookups[i]);
        // A lookup's SubTableCount is 16 bits wide, too.
        if (cuts[i].written > 0xFFFF) {
            e->at = {i, -1};
            *status = SFNT_OFFSET_OVERFLOW;
            return pos;
        }
        tableSize[i] = lookupTableSize(list.lookups[i], cuts[i].written);
        extSize[i] = extensionsSize(e, list.lookups[i], cuts[i].written);
        // The last lookup is left out because its own size does not move its start. front + tables
        // + extensions is therefore the largest offset the LookupList would need.
        if (i + 1 < n) {
            tables += tableSize[i];
            extensions += extSize[i];
        }
    }
    // Each Lookup table is followed by its extension subtables while the
    // LookupList's offsets reach every Lookup table so. Past that, the
    // extension subtables of the remaining lookups go behind the last Lookup
    // table, in lookup order, so that the Lookup tables stay within reach of
    // the list and each one's extensions within reach of it.
    const uint64_t front = area - start;
    size_t inlined = n;
    // Takes as many leading lookups as fit with their extensions inline. Three lookups with 5000,
    // 3750 and few subtables: front is 8, tables 10006 + 7506, so reach starts at 17520. The first
    // 40000 bytes of extensions bring it to 57520, the next 30000 would exceed 65535, and inlined
    // ends as 1.
    if (front + tables + extensions > 0xFFFF) {
        uint64_t reach = front + tables;
        for (inlined = 0; inlined + 1 < n && reach + extSize[inlined] <= 0xFFFF; ++inlined)
            reach += extSize[inlined];
    }
    std::vector<uint32_t> tableAt(n), extAt(n);
    for (size_t i = 0; i < n; ++i) {
        tableAt[i] = uint32_t(area);
        area += tableSize[i];
        // This place holds only for the inlined lookups; the next loop replaces it for the others.
        extAt[i] = uint32_t(area);
        if (i < inlined)
            area += extSize[i];
    }
    for (size_t i = inlined; i < n; ++i) {
        extAt[i] = uint32_t(area);
        area += extSize[i];
    }
    // Reserves the whole planned area at once, since Lookup tables and extension subtables are
    // then filled in alternately, not in order of position.
    if (!layoutReserve(w, area))
        return pos;
    // Subtables start behind everything planned. A plain lookup must reach them with 16 bits, an
    // extension lookup with 32.
    pos = uint32_t(area);
    for (uint16_t i = 0; i < list.lookupCount && list.lookups; ++i) {
        LookupTable &l = list.lookups[i];
        const uint32_t count = cuts[i].written;
        const uint32_t lookup = tableAt[i];
        e->at = {i, -1};
        if (!layoutPutOffset(w, start + 2 + 2 * uint32_t(i), start, lookup, status,
                             list.lookupOffsets ? &list.lookupOffsets[i] : nullptr))
            return pos;
        const bool filtered = l.lookupFlag & 0x0010;
        const bool extended = asExtension(e, l);
        // Only the bytes get the extension type; the model keeps its lookupType.
        layoutPutU16(w, lookup, extended ? extension : l.lookupType);
        layoutPutU16(w, lookup + 2, l.lookupFlag);
        layoutPutU16(w, lookup + 4, uint16_t(count));
        // The filtering set follows the offset array, so its place depends on the count as
        // written, not on the model's subTableCount.
        if (filtered)
            layoutPutU16(w, lookup + 6 + 2 * count, l.markFilteringSet);
        // Counts on across model subtables. If subtable 0 is written in two pieces, subtable 1
        // gets out = 2 while at.subtable says 1.
        uint32_t out = 0; // the written subtable
        for (uint16_t j = 0; j < l.subTableCount && l.subTables; ++j) {
            SubTableStruct *sub = &l.subTables[j];
            e->at.subtable = j;
            uint16_t type = l.lookupType;
            const bool wrapped = type == extension;
            // Replaces both sub and type, so the encoder is chosen by the wrapped lookup type.
            if (wrapped && !(sub = unwrap(e, sub, &type, status)))
                return pos;
            const std::vector<uint16_t> &at = cuts[i].cuts[j];
            // Must outlive the call that writes the piece, because written points into it.
            LayoutPairPiece piece;
            // Without cuts this runs once, with the model's own subtable. Cuts {40, 90} in 120
            // pair sets run it three times, with the bounds 0 to 40, 40 to 90 and 90 to 120.
            for (size_t p = 0; p <= at.size(); ++p, ++out) {
                SubTableStruct *written = sub;
                if (!at.empty()) {
                    // The cast holds because only a format 1 pair subtable can have received cuts.
                    auto *pair = static_cast<PairPosFormat1Subtable *>(sub->subtable);
                    const uint16_t first = p ? at[p - 1] : 0;
                    const bool last = p == at.size();
                    layoutPairPiece(pair, first, last ? pair->pairSetCount : at[p], last, &piece);
                    written = &piece.sub;
                }
                const uint32_t field = lookup + 6 + 2 * out;
                if (!extended) {
                    if (!layoutPutOffset(w, field, lookup, pos, status))
                        return pos;
                } else {
                    // The Lookup table's 16-bit offset leads to this small record, whose 32-bit
                    // offset counts from the record itself. pos lies behind the planned area, so
                    // pos - ext cannot go below zero.
                    const uint32_t ext = extAt[i] + 8 * out;
                    if (!layoutPutOffset(w, field, lookup, ext, status))
                        return pos;
                    layoutPutU16(w, ext, 1);
                    layoutPutU16(w, ext + 2, type);
                    layoutPutU32(w, ext + 4, pos - ext);
                }
                pos = subtable(e, pos, type, written, wrapped, status);
                if (*status)
                    return pos;
            }
        }
    }
    // A later failure, such as one in the FeatureVariations or the padding, must not be blamed on
    // the last lookup.
    e->at = {-1, -1};
    return pos;
}

bool keepsFeatureVariations(const LayoutTable *t)
{
    return t->version > kVersion10 && t->featureVariationsKept == 1 && t->featureVariations
           && t->featureVariationsLength;
}

SfntStatus encodeTable(TableEncoder *e, LayoutTable *t, uint32_t *length)
{
    LayoutWriter *w = &e->w;
    SfntStatus status = SFNT_OK;
    // A 1.1 header names FeatureVariations; without them the table is 1.0.
    const bool variations = keepsFeatureVariations(t);
    const uint32_t header = variations ? 14 : 10;
    layoutPutU32(w, 0, variations ? t->version : kVersion10);
    // The fields first take the model's offsets; each part below then has its offset put at the
    // same place when its turn comes.
    layoutPutU16(w, 4, t->scriptListOffset);
    layoutPutU16(w, 6, t->featureListOffset);
    layoutPutU16(w, 8, t->lookupListOffset);
    uint32_t pos = header;
    if (layoutPutOffset(w, 4, 0, pos, &status, &t->scriptListOffset))
        pos = scriptList(w, pos, t->scriptList, &status);
    // After a failure pos need not be the end of a complete part, so nothing more is appended.
    if (!status && layoutPutOffset(w, 6, 0, pos, &status, &t->featureListOffset))
        pos = featureList(w, pos, t->featureList, &status);
    if (!status && layoutPutOffset(w, 8, 0, pos, &status, &t->lookupListOffset))
        pos = lookupList(e, pos, t->lookupList, &status);
    if (!status && variations) {
        // This offset is 32 bits wide and needs no check against 65535.
        layoutPutU32(w, 10, pos);
        pos = layoutPutBytes(w, pos, t->featureVariations, t->featureVariationsLength);
    }
    // Rounds up to a multiple of 4: 101 becomes 104, and 104 stays.
    const uint64_t padded = (uint64_t(pos) + 3) & ~uint64_t(3);
    if (!status)
        layoutReserve(w, padded);
    // Joins the writer's own status with that of the parts, since many put calls above return no
    // status. *length changes only on success.
    status = layoutStatus(w, &status);
    if (!status)
        *length = uint32_t(padded);
    return status;
}

SfntStatus encode(uint16_t kind, int mode, LayoutTable *table, uint8_t **out, uint32_t *length,
                  LayoutEncodeStop *stop)
{
    if (stop)
        *stop = {-1, -1};
    // stop is already reset here, so it is defined even for refused arguments.
    if (!out || !length)
        return SFNT_INVALID;
    *out = nullptr;
    // *length comes in as the wanted starting size and is checked against the limit before the
    // narrowing to int for the allocation.
    const uint64_t capacity = (uint64_t(*length) + 3) & ~uint64_t(3);
    if (capacity > kLayoutBlockLimit) {
        *length = 0;
        return SFNT_NO_MEMORY;
    }
    TableEncoder e{kind, mode, {static_cast<uint8_t *>(zovmalloc(int(capacity))), uint32_t(capacity), SFNT_OK},
                   {-1, -1}};
    if (!e.w.data) {
        *length = 0;
        return SFNT_NO_MEMORY;
    }
    // A bad mode or null table is found only after the allocation, so even then *out holds a block
    // that the caller must free.
    const SfntStatus status = mode >= 0 && mode <= 2 && table ? encodeTable(&e, table, length) : SFNT_INVALID;
    *out = e.w.data;
    if (status && stop)
        *stop = e.at;
    return status;
}

} // namespace

SfntStatus SfntIntExtGposExtended(int mode, LayoutTable *table, uint8_t **out, uint32_t *length)
{
    return SfntIntExtGposExtendedAt(mode, table, out, length, nullptr);
}

SfntStatus SfntIntExtGsubExtended(int mode, LayoutTable *table, uint8_t **out, uint32_t *length)
{
    return SfntIntExtGsubExtendedAt(mode, table, out, length, nullptr);
}

// Differs from the GSUB entry in the table kind and in printing no length.
SfntStatus SfntIntExtGposExtendedAt(int mode, LayoutTable *table, uint8_t **out, uint32_t *length,
                                    LayoutEncodeStop *stop)
{
    return encode(LAYOUT_GPOS, mode, table, out, length, stop);
}

SfntStatus SfntIntExtGsubExtendedAt(int mode, LayoutTable *table, uint8_t **out, uint32_t *length,
                                    LayoutEncodeStop *stop)
{
    const SfntStatus status = encode(LAYOUT_GSUB, mode, table, out, length, stop);
    // Reading *length is fine here, because encode does not succeed with a null length.
    if (!status)
        printf("Laenge der erzeugten GSUB: %d\n", int(*length));
    return status;
}
