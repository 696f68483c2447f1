/*
 * Completes the set of numbers one glyph is known under, starting from whichever is given.
 * aatGlyphNumbers decodes the font's 'cmap' on each call, picks a branch by the first non-zero
 * number, and joins searches in the cmap subtables with lookups in the program-wide CHA table.
 * Zero means "not known" throughout, for input as for the results of the helpers, so a failed
 * search simply lets the next source be tried. Without a CHA table the numbers that come from
 * 'cmap' are still filled in.
 */
#include "aatcommon.h"

#include "chatable.h"
#include "sfntcmap.h"
#include "sfntfile.h"
#include "sfntnum.h"
#include "ttcmaplookup.h"
#include "ttcmapreverse.h"

namespace {

// Only the pointer is kept and nothing here frees it, so the table must stay alive as long as
// glyph numbers are asked for.
const ChaTable *programCha = nullptr;

// With several subtables of one format the first in table order wins. A null table gives null,
// which callers treat as "format absent".
const CmapRawSubtable *firstOfFormat(const CmapRawTable *t, uint16_t format)
{
    for (uint16_t i = 0; t && t->subtables && i < t->numTables; ++i)
        if (t->subtables[i].format == format)
            return &t->subtables[i];
    return nullptr;
}

// Format 12 groups: startCharCode, endCharCode, startGlyphID, three words each.
const uint32_t *groupsOf(const CmapRawSubtable *s, uint32_t *count)
{
    // The stated group count is cut to the whole groups the data can hold: 100 groups claimed in
    // 120 bytes give 10. The words are used without swapping, so they must already be in native
    // order.
    const uint32_t room = s->data ? s->dataLength / 12 : 0;
    *count = s->numGroups < room ? s->numGroups : room;
    return reinterpret_cast<const uint32_t *>(s->data);
}

uint32_t unicodeOfGlyph(const CmapRawTable *t, uint16_t glyph)
{
    // A format 12 subtable decides alone: when none of its groups holds the glyph the result is 0,
    // and format 4 is not asked.
    if (const CmapRawSubtable *s = firstOfFormat(t, 12)) {
        uint32_t n;
        const uint32_t *g = groupsOf(s, &n);
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t start = g[3 * i], end = g[3 * i + 1], first = g[3 * i + 2];
            // With start 0x4E00, end 0x4E0F and first glyph 100, glyph 105 gives 0x4E05. Testing
            // end >= start first keeps the difference from wrapping, and the 64-bit sum keeps a
            // huge group from doing so: first 1 with a span of 0xFFFFFFFF would come to 0 in 32
            // bits.
            if (end >= start && first <= glyph && uint64_t(glyph) <= uint64_t(first) + (end - start))
                return start + (glyph - first);
        }
        return 0;
    }
    return SfntCmapFormat4Lookup(t, glyph);
}

uint16_t glyphOfUnicode(const CmapRawTable *t, uint32_t code)
{
    if (const CmapRawSubtable *s = firstOfFormat(t, 12)) {
        uint32_t n;
        const uint32_t *g = groupsOf(s, &n);
        // The way back through the same groups: 0x4E05 gives 100 + 5 = 105. A group whose end lies
        // below its start matches no code, so it needs no test here.
        for (uint32_t i = 0; i < n; ++i)
            if (g[3 * i] <= code && code <= g[3 * i + 1])
                return uint16_t(g[3 * i + 2] + (code - g[3 * i]));
        return 0;
    }
    // Without the range test the cast would turn 0x10041 into 0x41 and return the glyph of another
    // character.
    return code <= 0xFFFF ? SfntCmapFormat4Reverse(t, uint16_t(code)) : 0;
}

uint16_t quickDrawOfGlyph(const CmapRawTable *t, uint16_t glyph)
{
    const CmapRawSubtable *s = firstOfFormat(t, 0);
    if (!s || !s->data || glyph > 255)
        return 0;
    // The bytes map code to glyph, so the search runs backwards and the lowest code wins. Callers
    // ask for non-zero glyphs only, so unmapped codes, which hold 0, do not match.
    for (uint32_t c = 0; c < 256 && c < s->dataLength; ++c)
        if (s->data[c] == glyph)
            return uint16_t(c);
    return 0;
}

uint16_t glyphOfQuickDraw(const CmapRawTable *t, uint16_t code)
{
    const CmapRawSubtable *s = firstOfFormat(t, 0);
    // A negative QuickDraw number arrives here as a large unsigned one, -1 as 65535, and is turned
    // away by the limit of 255.
    if (!s || !s->data || code == 0 || code > 255 || code >= s->dataLength)
        return 0;
    return s->data[code];
}

// Format 2 words: subHeaderKeys[256], then subHeaders of four words
// (firstCode, entryCount, idDelta, idRangeOffset), then glyphIndexArray.
struct Format2 {
    // Stays null when the subtable is missing or shorter than the 256 keys. The words belong to
    // the decoded cmap, so an object must not be used once that is freed.
    const uint16_t *w = nullptr;
    uint32_t words = 0;
    explicit Format2(const CmapRawSubtable *s)
    {
        if (s && s->data && s->dataLength >= 512) {
            w = reinterpret_cast<const uint16_t *>(s->data);
            words = s->dataLength / 2;
        }
    }
    // The glyph of entry j of subHeader k, 0 when outside the body.
    uint16_t glyph(uint32_t k, uint32_t j) const
    {
        // Word index of the subHeader: number 1 fills words 260 to 263. The 64-bit arithmetic
        // keeps a large index from wrapping past the bounds tests.
        const uint64_t at = 256 + uint64_t(k) * 4;
        if (at + 4 > words)
            return 0;
        // idRangeOffset counts bytes from its own word.
        const uint64_t entry = at + 3 + w[at + 3] / 2 + j;
        // A zero in the array means no glyph and must not have idDelta added, or it would become a
        // real glyph number. Otherwise the sum wraps at 16 bits: 5 with idDelta 0xFFFE gives 3.
        if (entry >= words || w[entry] == 0)
            return 0;
        return uint16_t(w[entry] + w[at + 2]);
    }
    uint16_t reverse(uint16_t code) const
    {
        if (!w)
            return 0;
        // A byte whose key is subHeader 0 is a code of its own; otherwise
        // the high byte chooses the subHeader and the low byte the entry.
        uint32_t k, byte;
        // Keys hold the subHeader number times 8, so a key of 16 means subHeader 2.
        if (code < 256 && w[code] / 8u == 0) {
            k = 0;
            byte = code;
        } else {
            k = w[code >> 8] / 8u;
            byte = code & 0xFF;
            // A high byte with key 0 is a one-byte code, so no two-byte code can begin with it.
            if (k == 0)
                return 0;
        }
        const uint64_t at = 256 + uint64_t(k) * 4;
        if (at + 4 > words)
            return 0;
        const uint32_t first = w[at], count = w[at + 1];
        // With firstCode 0x40 and entryCount 189 the low bytes 0x40 to 0xFC pass, and 0x41 becomes
        // entry 1.
        if (byte < first || byte >= first + count)
            return 0;
        return glyph(k, byte - first);
    }
};

// One value of column value in the row whose column key holds the key;
// 0 unless exactly one comes back.
int32_t chaLookup(const char *keyColumn, int32_t key, const char *valueColumn)
{
    if (!programCha || chatab_rows(programCha) <= 0)
        return 0;
    const int32_t k = chatab_column_id(programCha, keyColumn), v = chatab_column_id(programCha, valueColumn);
    if (k < 0 || v < 0)
        return 0;
    ChaValue keyValue{};
    // Kind 1 columns hold 16-bit values, so the key is narrowed to match them: 0x889F is looked up
    // as -30561.
    if (chatab_column_kind(k) == 1)
        keyValue.s16 = int16_t(key);
    else
        keyValue.i32 = key;
    // Room for two results is enough to tell a single match from an ambiguous one, which counts as
    // not found.
    ChaValue results[2] = {};
    int32_t count = 0;
    chatab_get_value(programCha, k, v, keyValue, &count, results, 2);
    if (count != 1)
        return 0;
    return chatab_column_kind(v) == 1 ? results[0].s16 : chatab_column_kind(v) == 2 ? results[0].i32 : 0;
}

bool zovColumnsUsable()
{
    if (!programCha || chatab_rows(programCha) <= 0)
        return false;
    // Requires the ZOVNum column and at least one of the two main keys to it. SJISNum and ZOVVNum
    // are not tested here, as chaLookup gives 0 for a column that does not exist.
    return chatab_column_id(programCha, "ZOVNum") >= 0
        && (chatab_column_id(programCha, "QDNum") >= 0 || chatab_column_id(programCha, "UNINum") >= 0);
}

} // namespace

void aatSetChaTable(const ChaTable *table)
{
    programCha = table;
}

// All numbers are both input and output. The caller should zero those it does not know: a leftover
// in an earlier place of the order glyph, zov, qd, uni, sjis would choose the branch, and one in a
// later place can survive where a search is skipped.
uint16_t aatGlyphNumbers(SfntFont *font, uint16_t *glyph, int32_t *zov, int16_t *qd, uint16_t *sjis, int32_t *uni,
                         int32_t *vzov)
{
    SfntTableEntry *entry = nullptr;
    if (!font || !SfntFindTable(font, SfntStringToTag("cmap"), &entry))
        return 9;
    CmapRawTable *cmap = nullptr;
    const SfntStatus status = SfntExtIntCmapSubtables(entry->data, entry->length, &cmap);
    if (status) {
        // The decoder may have attached part of the table before it failed, so it is released on
        // this path too.
        SfntFreeCmapSubtables(&cmap);
        return status;
    }
    const bool usable = zovColumnsUsable();
    const Format2 f2(firstOfFormat(cmap, 2));
    if (*glyph) {
        *qd = int16_t(quickDrawOfGlyph(cmap, *glyph));
        *sjis = SfntCmapFormat2Lookup(cmap, *glyph);
        *uni = int32_t(unicodeOfGlyph(cmap, *glyph));
        // The keys are tried in the order QuickDraw, Unicode, SJIS, each only while zov is still
        // 0. An ambiguous match gives 0 too, and so moves on to the next key.
        if (usable && *qd > 0)
            *zov = chaLookup("QDNum", *qd, "ZOVNum");
        if (usable && *zov == 0 && *uni != 0)
            *zov = chaLookup("UNINum", *uni, "ZOVNum");
        if (usable && *zov == 0 && *sjis != 0)
            *zov = chaLookup("SJISNum", *sjis, "ZOVNum");
        if (*zov != 0)
            *vzov = chaLookup("ZOVNum", *zov, "ZOVVNum");
        if (*uni == 0 && *sjis != 0)
            *uni = chaLookup("SJISNum", *sjis, "UNINum");
    } else if (*zov) {
        if (usable)
            *qd = int16_t(chaLookup("ZOVNum", *zov, "QDNum"));
        // Unicode is fetched only when the row has no QuickDraw number. The glyph search below
        // keeps that order, and once a glyph is found the cmap's own Unicode value replaces this
        // one.
        if (usable && *qd == 0)
            *uni = chaLookup("ZOVNum", *zov, "UNINum");
        *glyph = glyphOfQuickDraw(cmap, uint16_t(*qd));
        if (*glyph == 0 && *uni != 0)
            *glyph = glyphOfUnicode(cmap, uint32_t(*uni));
        if (*glyph != 0) {
            *sjis = SfntCmapFormat2Lookup(cmap, *glyph);
            *uni = int32_t(unicodeOfGlyph(cmap, *glyph));
        }
    } else if (*qd) {
        if (usable)
            *zov = chaLookup("QDNum", *qd, "ZOVNum");
        *glyph = glyphOfQuickDraw(cmap, uint16_t(*qd));
        if (*glyph != 0) {
            *sjis = SfntCmapFormat2Lookup(cmap, *glyph);
            *uni = int32_t(unicodeOfGlyph(cmap, *glyph));
        }
    } else if (*uni) {
        *glyph = glyphOfUnicode(cmap, uint32_t(*uni));
        if (*glyph != 0) {
            *sjis = SfntCmapFormat2Lookup(cmap, *glyph);
            *qd = int16_t(quickDrawOfGlyph(cmap, *glyph));
        }
        // Here Unicode, the number given, is the first key and QuickDraw the fallback. qd can be
        // above 0 only if the glyph found just before supplied it.
        if (usable)
            *zov = chaLookup("UNINum", *uni, "ZOVNum");
        if (usable && *zov == 0 && *qd > 0)
            *zov = chaLookup("QDNum", *qd, "ZOVNum");
    } else if (*sjis) {
        *glyph = f2.reverse(*sjis);
        if (*glyph != 0)
            *qd = int16_t(quickDrawOfGlyph(cmap, *glyph));
        if (usable)
            *zov = chaLookup("QDNum", *qd, "ZOVNum");
        if (*glyph != 0)
            *uni = int32_t(unicodeOfGlyph(cmap, *glyph));
    }
    // f2 points into this data, so the release has to come after the last lookup.
    SfntFreeCmapSubtables(&cmap);
    return 0;
}
