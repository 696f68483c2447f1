/*
 * Converts the 'name' table between file bytes and a NameTable, searches its records and merges
 * one table into another. Decoding gives each record its own heap copy of its string, with 16-bit
 * text swapped to host order; encoding sorts an index, lays the strings out one after another and
 * swaps them back. Both directions ask SfntNameIsUnicodeRecord which records to swap. The merge
 * works on decoded tables, sorting them by nameID to find clashes, then copies whole records
 * through the two accessors, which describe the record array and each record's string to the
 * generic dynArray routines.
 */
#include "sfntname.h"

#include "sfntcause.h"
#include "sfntcursor.h"
#include "zovalloc.h"

#include <cstdlib>
#include <cstring>

// The language plays no part in the answer. Changing platformID or encodingID of a decoded record
// so that this answer flips, without also reordering its string, makes a little-endian host write
// swapped characters.
int SfntNameIsUnicodeRecord(uint16_t platformID, uint16_t encodingID, uint16_t)
{
    return platformID == 0 || (platformID == 3 && (encodingID == 1 || encodingID == 10));
}

void SfntFreeName(NameTable **table)
{
    if (!table || !*table)
        return;
    // The test of records covers a table whose count is set while its array is null. Each string
    // is a separate allocation, so the strings must go before the array that points to them.
    for (uint16_t i = 0; (*table)->records && i < (*table)->count; ++i)
        free((*table)->records[i].string);
    free((*table)->records);
    free(*table);
    *table = nullptr;
}

SfntStatus SfntExtIntName(const uint8_t *bytes, uint32_t length, NameTable **out)
{
    if (!out)
        return SFNT_INVALID;
    *out = nullptr;
    auto *table = static_cast<NameTable *>(zovmalloc(int(sizeof(NameTable))));
    if (!table)
        return SFNT_NO_MEMORY;
    SfntCursor c = sfntCursor(bytes, length);
    table->format = sfntU16(&c);
    const uint16_t count = sfntU16(&c);
    const uint16_t stringOffset = sfntU16(&c);
    SfntStatus rc = 0;
    // A header cut short sets c.failed and is reported as a bad version too, because the format
    // read from it means nothing.
    if (!bytes || c.failed || table->format != 0)
        rc = SFNT_BAD_VERSION;
    else if (!sfntFits(&c, size_t(count) * 12))
        rc = SFNT_INVALID;
    else if (count && !(table->records = static_cast<NameRecord *>(zovmalloc(int(count * sizeof(NameRecord))))))
        rc = SFNT_NO_MEMORY;
    // A failure above leaves rc set, so the loop is skipped and control falls to the common
    // cleanup.
    for (uint16_t i = 0; rc == 0 && i < count; ++i) {
        NameRecord &r = table->records[i];
        r.platformID = sfntU16(&c);
        r.encodingID = sfntU16(&c);
        r.languageID = sfntU16(&c);
        r.nameID = sfntU16(&c);
        r.length = sfntU16(&c);
        // The sum is 32 bits wide because two 16-bit offsets can reach 0x1FFFE; in 16 bits it
        // would wrap to a place inside the table and pass the range check.
        const uint32_t at = uint32_t(stringOffset) + sfntU16(&c);
        if (!sfntRangeFits(&c, at, r.length)) {
            SfntSetCause("The string of name record %u (name ID %u) at offset %u, %u bytes long, runs past the end of "
                         "the 'name' table (%u bytes).",
                         unsigned(i), unsigned(r.nameID), at, unsigned(r.length), length);
            rc = SFNT_INVALID;
            break;
        }
        r.string = static_cast<uint8_t *>(zovmalloc(r.length));
        if (!r.string) {
            rc = SFNT_NO_MEMORY;
            break;
        }
        const uint8_t *s = bytes + at;
        // The file bytes 00 41 become the unit 0x0041, which a little-endian host stores as 41 00.
        // The memcpy avoids relying on the alignment of the string.
        if (SfntNameIsUnicodeRecord(r.platformID, r.encodingID, r.languageID)) {
            uint16_t k = 0;
            for (; k + 1 < r.length; k += 2) {
                const uint16_t unit = uint16_t((s[k] << 8) | s[k + 1]);
                memcpy(r.string + k, &unit, 2);
            }
            // A two-byte string of odd length keeps its last byte unswapped; putString mirrors
            // this, so the string survives a round trip.
            if (k < r.length)
                r.string[k] = s[k];
        } else if (r.length) {
            memcpy(r.string, s, r.length);
        }
        // Only complete records are counted, so a failure frees just them.
        table->count = uint16_t(i + 1);
    }
    if (rc) {
        SfntFreeName(&table);
        return rc;
    }
    *out = table;
    return 0;
}

int NameTableFindRecord(const NameTable *table, int start, int platformID, int encodingID, int languageID,
                        int nameID)
{
    // A start equal to count gives -1, so a caller can walk all matches by passing the last hit
    // plus 1 without checking for the end.
    if (!table || !table->records || start < 0 || start >= table->count)
        return -1;
    for (int i = start; i < table->count; ++i) {
        const NameRecord &r = table->records[i];
        if ((platformID == -1 || r.platformID == platformID) && (encodingID == -1 || r.encodingID == encodingID)
            && (languageID == -1 || r.languageID == languageID) && (nameID == -1 || r.nameID == nameID))
            return i;
    }
    return -1;
}

namespace {

int compareU16(uint16_t a, uint16_t b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Two-byte records hold host-order units; the file wants them big-endian.
void putString(uint8_t *out, const NameRecord &r)
{
    // Encoding counterpart of the string loop in SfntExtIntName; out must have room for r.length
    // bytes.
    if (!r.length || !r.string)
        return;
    if (!SfntNameIsUnicodeRecord(r.platformID, r.encodingID, r.languageID)) {
        memcpy(out, r.string, r.length);
        return;
    }
    uint16_t k = 0;
    for (; k + 1 < r.length; k += 2) {
        uint16_t unit;
        memcpy(&unit, r.string + k, 2);
        out[k] = uint8_t(unit >> 8);
        out[k + 1] = uint8_t(unit);
    }
    if (k < r.length)
        out[k] = r.string[k];
}

void put16(uint8_t *p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

} // namespace

// The first differing field decides, so (1, 0, 0, 9) sorts before (3, 1, 0x409, 1) although its
// nameID is larger.
int NameRecordCompare(const void *a, const void *b)
{
    const auto *x = static_cast<const NameRecord *>(a);
    const auto *y = static_cast<const NameRecord *>(b);
    if (int c = compareU16(x->platformID, y->platformID))
        return c;
    if (int c = compareU16(x->encodingID, y->encodingID))
        return c;
    if (int c = compareU16(x->languageID, y->languageID))
        return c;
    return compareU16(x->nameID, y->nameID);
}

// Records of one nameID in different languages or platforms compare equal here, which is what lets
// NameTableMerge treat them as one group.
int SfntNameRecordCompare(const void *a, const void *b)
{
    return compareU16(static_cast<const NameRecord *>(a)->nameID, static_cast<const NameRecord *>(b)->nameID);
}

SfntStatus SfntIntExtName(const NameTable *table, uint8_t **bytes, uint32_t *length)
{
    if (!ttClearOutput(bytes, length))
        return SFNT_INVALID;
    if (!table || (table->count && !table->records))
        return SFNT_INVALID;
    const uint32_t count = table->count;
    // The header takes 6 bytes and each record 12. With 5460 records the strings start at 65526,
    // which still fits 16 bits; with 5461 it would be 65538 and the table is refused.
    const uint32_t stringOffset = 6 + 12 * count;
    uint32_t storage = 0;
    // This sum cannot wrap: at most 65535 records of at most 65535 bytes stay below 2^32.
    for (uint32_t i = 0; i < count; ++i)
        storage += table->records[i].length;
    // Offsets are 16-bit: a larger table could only be written wrapped.
    if (stringOffset > 0xFFFF || storage > 0xFFFF)
        return SFNT_OFFSET_OVERFLOW;
    // Indexes are sorted instead of records, since the caller's table is const and must keep its
    // order.
    int *order = nullptr;
    if (count && !(order = static_cast<int *>(zovmalloc(int(count * sizeof(int))))))
        return SFNT_NO_MEMORY;
    // Insertion sort: stable, so records with equal keys keep their order.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t j = i;
        while (j > 0 && NameRecordCompare(&table->records[order[j - 1]], &table->records[i]) > 0) {
            order[j] = order[j - 1];
            --j;
        }
        order[j] = int(i);
    }
    // One record with a 3-byte string gives 18 + 3 = 21 bytes in total and a 24-byte buffer, whose
    // last 3 bytes are zeroed below.
    const uint32_t total = stringOffset + storage;
    const uint32_t rounded = (total + 3) & ~3u;
    auto *out = static_cast<uint8_t *>(zovmalloc(int(rounded)));
    if (!out) {
        free(order);
        return SFNT_NO_MEMORY;
    }
    put16(out, table->format);
    put16(out + 2, uint16_t(count));
    put16(out + 4, uint16_t(stringOffset));
    uint32_t offset = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const NameRecord &r = table->records[order[i]];
        uint8_t *p = out + 6 + 12 * i;
        put16(p, r.platformID);
        put16(p + 2, r.encodingID);
        put16(p + 4, r.languageID);
        put16(p + 6, r.nameID);
        put16(p + 8, r.length);
        put16(p + 10, uint16_t(offset));
        putString(out + stringOffset + offset, r);
        offset += r.length;
    }
    memset(out + total, 0, rounded - total);
    free(order);
    *bytes = out;
    *length = total;
    return 0;
}

// Gives a newly made element an empty string and identifiers that SfntNameIsUnicodeRecord counts
// as two-byte text. Other modes leave the element alone.
void initNameRecord(void *element, int mode)
{
    auto *r = static_cast<NameRecord *>(element);
    if (mode == DYNARRAY_INIT) {
        r->platformID = 3;
        r->encodingID = 1;
        r->languageID = 0x409;
        r->nameID = 0;
        r->length = 0;
        r->string = nullptr;
    }
}

// Writing stores the array's own pointer in the record, without copying it or freeing the string
// held before. The count is checked first because length has 16 bits; when it is too large the
// record stays unchanged.
dynArray *nameStringAccessor(void *owner, int index, dynArray *d, int mode)
{
    if (!owner || !d || index != 0)
        return nullptr;
    auto *r = static_cast<NameRecord *>(owner);
    if (mode & DYNARRAY_WRITE) {
        if (d->count > 0xFFFF)
            return nullptr;
        r->length = uint16_t(d->count);
        r->string = static_cast<uint8_t *>(d->data);
        return d;
    }
    // Loading starts from an empty byte array whatever the record holds at present.
    if (mode == DYNARRAY_READ_FOR_LOAD)
        return dynArrayInit(0, nullptr, 1, nullptr, nullptr, nullptr, d);
    return dynArrayInit(r->string ? r->length : 0, r->string, 1, nullptr, nullptr, nullptr, d);
}

// Works like nameStringAccessor one level up. Passing that accessor on is what lets the generic
// routines reach the strings inside the records; NameRecordCompare and initNameRecord supply the
// order and the defaults.
dynArray *nameTableAccessor(void *owner, int index, dynArray *d, int mode)
{
    if (!owner || !d || index != 0)
        return nullptr;
    auto *t = static_cast<NameTable *>(owner);
    if (mode & DYNARRAY_WRITE) {
        if (d->count > 0xFFFF)
            return nullptr;
        t->count = uint16_t(d->count);
        t->records = static_cast<NameRecord *>(d->data);
        return d;
    }
    if (mode == DYNARRAY_READ_FOR_LOAD)
        return dynArrayInit(0, nullptr, sizeof(NameRecord), nameStringAccessor, NameRecordCompare, initNameRecord,
                            d);
    return dynArrayInit(t->records ? t->count : 0, t->records, sizeof(NameRecord), nameStringAccessor,
                        NameRecordCompare, initNameRecord, d);
}

SfntStatus NameTableMerge(NameTable *external, NameTable *internal, int mode)
{
    SfntStatus rc = 0;
    void *block = nullptr;
    // An empty external table is tested before the mode, so it returns 0 even for mode 0.
    if (!external || !internal || !external->count || !external->records)
        ;
    else if (mode == 0)
        rc = SFNT_INVALID;
    else if (mode == NAME_MERGE_REPLACE) {
        qsort(external->records, external->count, sizeof(NameRecord), SfntNameRecordCompare);
        if (internal->records)
            qsort(internal->records, internal->count, sizeof(NameRecord), SfntNameRecordCompare);
        // Both arrays are in nameID order, so one forward pass of e is enough. With internal IDs
        // 1, 2, 2, 4 and external IDs 2, 3, records 1 and 4 are kept. On a match e stays put, so
        // that every internal duplicate of that ID is dropped.
        uint32_t kept = 0, e = 0;
        for (uint32_t i = 0; internal->records && i < internal->count; ++i) {
            NameRecord &r = internal->records[i];
            while (e < external->count && external->records[e].nameID < r.nameID)
                ++e;
            if (e < external->count && external->records[e].nameID == r.nameID) {
                free(r.string);
                r.string = nullptr;
                continue;
            }
            // Kept records slide down by plain assignment and the string pointer moves with them,
            // so the slots past the new count must not be freed.
            internal->records[kept++] = r;
        }
        internal->count = uint16_t(kept);
        if (uint32_t(internal->count) + external->count > 0xFFFF)
            rc = SFNT_OFFSET_OVERFLOW;
        // The first call, with a null block, only finds the size needed; the second fills the
        // block allocated from it.
        uint32_t size = 0;
        if (!rc)
            rc = dynArrayMemberCopyRange(nullptr, &size, external, 0, nameTableAccessor, 0, external->count);
        if (!rc && !(block = zovmalloc(int(size))))
            rc = SFNT_NO_MEMORY;
        if (!rc && dynArrayMemberCopyRange(block, &size, external, 0, nameTableAccessor, 0, external->count))
            rc = SFNT_NO_MEMORY;
        if (!rc && dynArrayMemberInsertRange(internal, 0, nameTableAccessor, block, &size, internal->count))
            rc = SFNT_NO_MEMORY;
    }
    // The sorts also run after a failure or when nothing was merged, because the nameID order used
    // above is not the key order both tables must end in.
    if (external)
        dynArrayMemberSort(external, 0, nameTableAccessor, nullptr);
    if (internal)
        dynArrayMemberSort(internal, 0, nameTableAccessor, nullptr);
    free(block);
    return rc;
}

// When decoding fails, internal is neither merged nor sorted. The decoded external table is
// temporary and is freed on every path.
SfntStatus NameTableMergeExtInt(const uint8_t *bytes, uint32_t length, NameTable *internal, int mode)
{
    NameTable *external = nullptr;
    SfntStatus rc = SfntExtIntName(bytes, length, &external);
    if (!rc)
        rc = NameTableMerge(external, internal, mode);
    SfntFreeName(&external);
    return rc;
}
