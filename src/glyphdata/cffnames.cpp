/*
 * Turns the bytes of a CFF table into one CffGlyphNames record: an id for each glyph, a glyph for
 * each code, and copies of the font's own strings. CffExtIntGlyphNames allocates the record and
 * passes it to decode, which walks the header and the INDEXes, takes the offsets from the first
 * top dictionary and fills in ids, codes and strings in that order. The codes come after the ids
 * because an encoding may name a glyph by string id. CffGlyphNameText and CffSidString later need
 * the record alone, so the table need not outlive the decoding.
 */
#include "cffnames.h"

#include "sfntcursor.h"
#include "zovalloc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// An INDEX whose offsets have all been checked. Offsets count from 1, so
// element i spans [dataStart + offset(i), dataStart + offset(i + 1)) of the
// table; end is the first byte after the INDEX.
struct CffIndex {
    uint32_t count;
    uint32_t offSize;
    size_t offsetsStart;
    size_t dataStart;
    size_t end;
};

// Big-endian value of offSize bytes: 01 2C with offSize 2 gives 300. The caller has made sure that
// the bytes lie in the table.
uint32_t readOffset(const uint8_t *p, uint32_t offSize)
{
    uint32_t v = 0;
    for (uint32_t i = 0; i < offSize; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Reads the INDEX at the cursor and leaves the cursor after it.
bool readIndex(SfntCursor *c, CffIndex *index)
{
    *index = CffIndex{};
    index->count = sfntU16(c);
    if (c->failed)
        return false;
    // An empty INDEX is its count alone, with no offSize or offsets behind it, so it ends right
    // here.
    if (index->count == 0) {
        index->end = c->pos;
        return true;
    }
    index->offSize = sfntU8(c);
    if (c->failed || index->offSize < 1 || index->offSize > 4)
        return false;
    index->offsetsStart = c->pos;
    // There is one offset more than there are elements, the last marking the end of the data.
    // Three elements with offSize 2 take 8 bytes of offsets.
    const uint64_t offsetBytes = uint64_t(index->count + 1) * index->offSize;
    if (!sfntFits(c, size_t(offsetBytes)))
        return false;
    // One byte before the data, so that offset 1 lands on the first data byte.
    index->dataStart = c->pos + size_t(offsetBytes) - 1;
    const uint8_t *p = c->data + index->offsetsStart;
    const uint64_t dataRoom = c->length - index->dataStart;
    uint32_t previous = 0;
    // Offsets must start at 1, never fall and stay inside the table. indexElement depends on this:
    // it subtracts neighbours without a test, and a falling pair would wrap to a huge length.
    for (uint32_t i = 0; i <= index->count; ++i) {
        const uint32_t off = readOffset(p + uint64_t(i) * index->offSize, index->offSize);
        if ((i == 0 && off != 1) || off < previous || off > dataRoom)
            return false;
        previous = off;
    }
    index->end = index->dataStart + previous;
    return sfntSeek(c, index->end);
}

// Needs an INDEX that readIndex accepted and i below its count; neither is tested again. Equal
// neighbouring offsets give length 0.
void indexElement(const SfntCursor *c, const CffIndex *index, uint32_t i, size_t *start, size_t *length)
{
    const uint8_t *p = c->data + index->offsetsStart + uint64_t(i) * index->offSize;
    const uint32_t a = readOffset(p, index->offSize), b = readOffset(p + index->offSize, index->offSize);
    *start = index->dataStart + a;
    *length = b - a;
}

// Charset and encoding keep offset 0, a predefined table, when their operator is absent.
// CharStrings has no default, hence its flag.
struct TopDict {
    bool hasCharStrings = false;
    bool hasRos = false;
    int64_t charStrings = 0;
    int64_t charset = 0;
    int64_t encoding = 0;
};

// The few top dictionary operators that glyph naming needs; every other
// operator is skipped with its operands.
bool readTopDict(const uint8_t *p, size_t length, TopDict *dict)
{
    enum { MaxOperands = 48 };
    int64_t operands[MaxOperands];
    int count = 0;
    size_t i = 0;
    while (i < length) {
        const uint8_t b0 = p[i++];
        int64_t value = 0;
        if (b0 <= 21) {
            uint32_t op = b0;
            if (b0 == 12) {
                if (i >= length)
                    return false;
                // Two-byte operators are folded into one number: 12 30 becomes 0x0C1E and cannot
                // be mistaken for a one-byte operator.
                op = 0x0C00 | p[i++];
            }
            if (op == 17 && count >= 1) {
                dict->hasCharStrings = true;
                dict->charStrings = operands[count - 1];
            } else if (op == 15 && count >= 1) {
                dict->charset = operands[count - 1];
            } else if (op == 16 && count >= 1) {
                dict->encoding = operands[count - 1];
            } else if (op == 0x0C1E) {
                dict->hasRos = true;
            }
            count = 0;
            continue;
        }
        if (b0 >= 32 && b0 <= 246) {
            value = int64_t(b0) - 139;
        } else if (b0 >= 247 && b0 <= 254) {
            if (i >= length)
                return false;
            // 247 to 250 cover 108 to 1131, 251 to 254 the same span below zero. Bytes 248 10 give
            // 256 + 10 + 108 = 374, and 251 0 gives -108.
            const int64_t w = (int64_t(b0 < 251 ? b0 - 247 : b0 - 251) << 8) + p[i++] + 108;
            value = b0 < 251 ? w : -w;
        } else if (b0 == 28) {
            if (length - i < 2)
                return false;
            value = int16_t((p[i] << 8) | p[i + 1]);
            i += 2;
        } else if (b0 == 29) {
            if (length - i < 4)
                return false;
            value = int32_t((uint32_t(p[i]) << 24) | (uint32_t(p[i + 1]) << 16) | (uint32_t(p[i + 2]) << 8) | p[i + 3]);
            i += 4;
        } else if (b0 == 30) {
            // A real: nibbles up to the end nibble 0xf. No offset is a real.
            bool ended = false;
            while (i < length && !ended) {
                const uint8_t n = p[i++];
                ended = (n >> 4) == 0xF || (n & 0xF) == 0xF;
            }
            if (!ended)
                return false;
            // decode refuses negative offsets, so a real standing where an offset belongs fails
            // there.
            value = -1;
        } else {
            return false; // reserved byte
        }
        if (count >= MaxOperands)
            return false;
        operands[count++] = value;
    }
    // Operands with no operator after them mean a cut or damaged dictionary.
    return count == 0;
}

// Fills ids for all glyphs; glyph 0 has id 0 and is not stored in the table. Offsets 0 to 2 choose
// a predefined charset, larger ones are positions in the table.
SfntStatus readCharset(SfntCursor *c, uint32_t offset, CffGlyphNames *rec)
{
    const uint32_t n = rec->glyphCount;
    if (n == 0)
        return 0;
    rec->ids[0] = 0;
    if (offset <= 2) {
        for (uint32_t g = 1; g < n; ++g) {
            // A predefined charset is finite: a font with more glyphs than it names is refused.
            const int32_t sid = CffPredefinedCharsetSid(offset, g);
            if (sid < 0)
                return SFNT_BAD_FORMAT;
            rec->ids[g] = uint16_t(sid);
        }
        return 0;
    }
    if (!sfntSeek(c, offset))
        return SFNT_BAD_FORMAT;
    const uint8_t format = sfntU8(c);
    if (format == 0) {
        for (uint32_t g = 1; g < n && !c->failed; ++g)
            rec->ids[g] = sfntU16(c);
    } else if (format == 1 || format == 2) {
        // A range that runs past the last glyph ends with it.
        uint32_t g = 1;
        while (g < n && !c->failed) {
            const uint32_t first = sfntU16(c);
            const uint32_t left = format == 1 ? sfntU8(c) : sfntU16(c);
            // Ids have 16 bits. First 65535 with left 1 would wrap to id 0, so such a range is
            // refused.
            if (c->failed || first + left > 0xFFFF)
                return SFNT_BAD_FORMAT;
            // left counts the glyphs after the first: first 34 with left 2 gives ids 34, 35 and 36
            // to three glyphs.
            for (uint32_t k = 0; k <= left && g < n; ++k, ++g)
                rec->ids[g] = uint16_t(first + k);
        }
    } else {
        return SFNT_BAD_FORMAT;
    }
    return c->failed ? SFNT_BAD_FORMAT : 0;
}

// Code by code the glyph the encoding assigns, as the glyphs come (a later
// glyph of the same code wins). The predefined encodings name glyphs by
// their string ids, which the charset gives.
SfntStatus readEncoding(SfntCursor *c, uint32_t offset, CffGlyphNames *rec)
{
    for (int32_t &g : rec->codes)
        g = -1;
    const uint32_t n = rec->glyphCount;
    // Gives the code to the first glyph with that string id. For id 0, or an id that no glyph has,
    // the code keeps what it had.
    auto assignSid = [rec, n](uint32_t code, uint32_t sid) {
        for (uint32_t g = 1; g < n && sid; ++g)
            if (rec->ids[g] == sid) {
                rec->codes[code] = int32_t(g);
                return;
            }
    };
    // The ids of a CID-keyed font are CIDs, so a search by string id would find the wrong glyphs;
    // all codes stay -1.
    if (rec->isCid)
        return 0;
    if (offset <= 1) {
        for (uint32_t code = 0; code < 256; ++code)
            assignSid(code, uint32_t(CffPredefinedEncodingSid(offset, code)));
        return 0;
    }
    if (!sfntSeek(c, offset))
        return SFNT_BAD_FORMAT;
    const uint8_t format = sfntU8(c);
    if ((format & 0x7F) == 0) {
        const uint32_t count = sfntU8(c);
        // Glyph 0 has no entry, so entry k belongs to glyph k + 1. Entries past the last glyph are
        // still read, to leave the cursor at the supplement.
        for (uint32_t k = 0; k < count && !c->failed; ++k) {
            const uint8_t code = sfntU8(c);
            // Code 0 stands for a glyph without a code.
            if (!c->failed && code != 0 && k + 1 < n)
                rec->codes[code] = int32_t(k + 1);
        }
    } else if ((format & 0x7F) == 1) {
        const uint32_t ranges = sfntU8(c);
        uint32_t g = 1;
        for (uint32_t k = 0; k < ranges && !c->failed; ++k) {
            const uint32_t first = sfntU8(c), left = sfntU8(c);
            // g advances even when a code or glyph is out of range, so later ranges keep their
            // glyphs. At g 1, first 65 with left 2 puts codes 65, 66 and 67 on glyphs 1, 2 and 3.
            for (uint32_t i = 0; i <= left && !c->failed; ++i, ++g)
                if (first + i < 256 && g < n)
                    rec->codes[first + i] = int32_t(g);
        }
    } else {
        return SFNT_BAD_FORMAT;
    }
    // The top bit of the format adds pairs of code and string id. They are read last and so
    // override the main part.
    if (format & 0x80) {
        const uint32_t count = sfntU8(c);
        for (uint32_t k = 0; k < count && !c->failed; ++k) {
            const uint8_t code = sfntU8(c);
            const uint16_t sid = sfntU16(c);
            if (!c->failed)
                assignSid(code, sid);
        }
    }
    return c->failed ? SFNT_BAD_FORMAT : 0;
}

SfntStatus copyStrings(const SfntCursor *c, const CffIndex *strings, CffGlyphNames *rec)
{
    rec->stringCount = strings->count;
    if (!strings->count)
        return 0;
    // dataStart lies one byte before the data, hence the 1 taken off. The pool needs one byte more
    // per string for its zero.
    const size_t bytes = strings->end - strings->dataStart - 1;
    rec->stringStarts = static_cast<uint32_t *>(zovmalloc(int(strings->count * sizeof(uint32_t))));
    rec->stringPool = static_cast<char *>(zovmalloc(int(bytes + strings->count)));
    if (!rec->stringStarts || !rec->stringPool)
        return SFNT_NO_MEMORY;
    uint32_t at = 0;
    for (uint32_t i = 0; i < strings->count; ++i) {
        size_t start = 0, length = 0;
        indexElement(c, strings, i, &start, &length);
        rec->stringStarts[i] = at;
        memcpy(rec->stringPool + at, c->data + start, length);
        at += uint32_t(length);
        rec->stringPool[at++] = '\0';
    }
    return 0;
}

SfntStatus decode(const uint8_t *bytes, uint32_t length, CffGlyphNames *rec)
{
    SfntCursor c = sfntCursor(bytes, length);
    const uint8_t major = sfntU8(&c);
    sfntU8(&c); // minor
    const uint8_t headerSize = sfntU8(&c);
    const uint8_t offSize = sfntU8(&c);
    // The header states its own size; skipping by that instead of a fixed 4 lets a longer header
    // pass.
    if (c.failed || major != 1 || headerSize < 4 || offSize < 1 || offSize > 4 || !sfntSeek(&c, headerSize))
        return SFNT_BAD_FORMAT;
    CffIndex names, topDicts, strings;
    // The three INDEXes follow one another, each read leaving the cursor at the next.
    if (!readIndex(&c, &names) || !readIndex(&c, &topDicts) || !readIndex(&c, &strings) || topDicts.count == 0)
        return SFNT_BAD_FORMAT;

    size_t dictStart = 0, dictLength = 0;
    indexElement(&c, &topDicts, 0, &dictStart, &dictLength);
    TopDict dict;
    if (!readTopDict(bytes + dictStart, dictLength, &dict) || !dict.hasCharStrings)
        return SFNT_BAD_FORMAT;
    // Tested as 64-bit values, before the casts below could cut them to something that looks
    // valid.
    if (dict.charStrings <= 0 || dict.charStrings >= int64_t(length) || dict.charset < 0
        || dict.charset >= int64_t(length))
        return SFNT_BAD_FORMAT;
    CffIndex charStrings;
    SfntCursor at = sfntCursor(bytes, length, size_t(dict.charStrings));
    if (!readIndex(&at, &charStrings))
        return SFNT_BAD_FORMAT;

    rec->glyphCount = charStrings.count;
    rec->isCid = dict.hasRos;
    rec->charsetOffset = uint32_t(dict.charset);
    rec->ids = static_cast<uint16_t *>(zovmalloc(int(sizeof(uint16_t) * (rec->glyphCount ? rec->glyphCount : 1))));
    if (!rec->ids)
        return SFNT_NO_MEMORY;
    if (SfntStatus rc = readCharset(&c, rec->charsetOffset, rec))
        return rc;
    if (dict.encoding < 0 || dict.encoding >= int64_t(length))
        return SFNT_BAD_FORMAT;
    rec->encodingOffset = uint32_t(dict.encoding);
    if (SfntStatus rc = readEncoding(&c, rec->encodingOffset, rec))
        return rc;
    return copyStrings(&c, &strings, rec);
}

} // namespace

SfntStatus CffExtIntGlyphNames(const uint8_t *bytes, uint32_t length, CffGlyphNames **out)
{
    if (!out)
        return SFNT_INVALID;
    *out = nullptr;
    if (!bytes)
        return SFNT_INVALID;
    auto *rec = static_cast<CffGlyphNames *>(zovmalloc(int(sizeof(CffGlyphNames))));
    if (!rec)
        return SFNT_NO_MEMORY;
    SfntStatus rc = decode(bytes, length, rec);
    if (rc) {
        // decode can stop at any step and leave the record half filled, so it is freed here while
        // *out is still null.
        CffFreeGlyphNames(&rec);
        return rc;
    }
    *out = rec;
    return 0;
}

void CffFreeGlyphNames(CffGlyphNames **names)
{
    if (!names || !*names)
        return;
    free((*names)->ids);
    free((*names)->stringStarts);
    free((*names)->stringPool);
    free(*names);
    *names = nullptr;
}

const char *CffSidString(const CffGlyphNames *names, uint32_t sid)
{
    if (sid < uint32_t(CFF_STANDARD_STRING_COUNT))
        return CffStandardString(sid);
    // The font's strings are numbered on from the standard ones: id 391 is string 0. Smaller ids
    // have returned above, so the subtraction cannot wrap.
    if (!names || sid - uint32_t(CFF_STANDARD_STRING_COUNT) >= names->stringCount)
        return nullptr;
    return names->stringPool + names->stringStarts[sid - uint32_t(CFF_STANDARD_STRING_COUNT)];
}

int CffGlyphNameText(const CffGlyphNames *names, uint32_t gid, char *buf, size_t size)
{
    if (!buf || !size)
        return -1;
    buf[0] = '\0';
    if (!names || gid >= names->glyphCount)
        return -1;
    if (names->isCid)
        return snprintf(buf, size, "CID%u", unsigned(names->ids[gid]));
    const char *s = CffSidString(names, names->ids[gid]);
    if (!s)
        return -1;
    const size_t n = strlen(s);
    // The full length is returned even when the name is cut, as snprintf does for CIDs. A name of
    // 10 letters in a buffer of 8 copies 7 and returns 10, so a result of size or more means a
    // cut.
    const size_t copied = n < size ? n : size - 1;
    memcpy(buf, s, copied);
    buf[copied] = '\0';
    return int(n);
}
