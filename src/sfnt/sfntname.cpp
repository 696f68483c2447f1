#include "sfntname.h"

#include "sfntcursor.h"
#include "zovalloc.h"

#include <cstdlib>
#include <cstring>

int SfntNameIsUnicodeRecord(uint16_t platformID, uint16_t encodingID, uint16_t)
{
    return platformID == 0 || (platformID == 3 && (encodingID == 1 || encodingID == 10));
}

void SfntFreeName(NameTable **table)
{
    if (!table || !*table)
        return;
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
    if (!bytes || c.failed || table->format != 0)
        rc = SFNT_BAD_VERSION;
    else if (!sfntFits(&c, size_t(count) * 12))
        rc = SFNT_INVALID;
    else if (count && !(table->records = static_cast<NameRecord *>(zovmalloc(int(count * sizeof(NameRecord))))))
        rc = SFNT_NO_MEMORY;
    for (uint16_t i = 0; rc == 0 && i < count; ++i) {
        NameRecord &r = table->records[i];
        r.platformID = sfntU16(&c);
        r.encodingID = sfntU16(&c);
        r.languageID = sfntU16(&c);
        r.nameID = sfntU16(&c);
        r.length = sfntU16(&c);
        const uint32_t at = uint32_t(stringOffset) + sfntU16(&c);
        if (!sfntRangeFits(&c, at, r.length)) {
            rc = SFNT_INVALID;
            break;
        }
        r.string = static_cast<uint8_t *>(zovmalloc(r.length));
        if (!r.string) {
            rc = SFNT_NO_MEMORY;
            break;
        }
        const uint8_t *s = bytes + at;
        if (SfntNameIsUnicodeRecord(r.platformID, r.encodingID, r.languageID)) {
            uint16_t k = 0;
            for (; k + 1 < r.length; k += 2) {
                const uint16_t unit = uint16_t((s[k] << 8) | s[k + 1]);
                memcpy(r.string + k, &unit, 2);
            }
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
