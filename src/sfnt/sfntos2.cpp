/*
 * Converts the 'OS/2' and 'PCLT' tables between big-endian file bytes and flat records. Decoders
 * check the length, allocate one zeroed record and read the fields in file order through a cursor;
 * encoders get a zeroed, padded buffer from allocBuffer and write the same fields in the same
 * order. For 'OS/2' the version decides how many trailing fields exist, and SfntOs2Length, the
 * reader and the writer must agree on that. A field added to one side has to be added at the same
 * place on the other.
 */
#include "sfntos2.h"

#include "sfntcursor.h"
#include "zovalloc.h"

#include <cstdlib>
#include <cstring>

namespace {

// Each length adds the fields new in that version: two 32-bit code page ranges make 78 into 86,
// five 16-bit fields make 96, and two optical sizes make 100.
constexpr uint32_t os2Length0 = 78;
constexpr uint32_t os2Length1 = 86;
constexpr uint32_t os2Length2 = 96;
constexpr uint32_t os2Length5 = 100;
constexpr uint32_t pcltLength = 54;

// Going through sfntU8 moves the cursor along, so the next field is read from the right place.
void readBytes(SfntCursor *c, void *to, size_t n)
{
    auto *out = static_cast<uint8_t *>(to);
    for (size_t i = 0; i < n; ++i)
        out[i] = sfntU8(c);
}

void putBytes(SfntWriter *w, const void *from, size_t n)
{
    const auto *in = static_cast<const uint8_t *>(from);
    for (size_t i = 0; i < n; ++i)
        sfntPutU8(w, in[i]);
}

// The caller gets the exact length while the buffer is rounded up to 4: 78 bytes are reported for
// a buffer of 80. ttCalloc leaves the padding zero. On failure data and length are not touched, so
// they keep what ttClearOutput left there.
SfntStatus allocBuffer(uint32_t tableLength, uint8_t **data, uint32_t *length, SfntWriter *writer)
{
    const uint32_t padded = (tableLength + 3) & ~3u;
    auto *buffer = static_cast<uint8_t *>(ttCalloc(int(padded)));
    if (!buffer)
        return SFNT_NO_MEMORY;
    *data = buffer;
    *length = tableLength;
    *writer = sfntWriter(buffer, padded);
    return SFNT_OK;
}

} // namespace

// Version 0 and every version above 5 get the shortest layout. The upper bound of 5 in the
// reader's and writer's conditions matches this; without it an unknown version would run past the
// 78 bytes.
uint32_t SfntOs2Length(uint16_t version)
{
    switch (version) {
    case 1:
        return os2Length1;
    case 2:
    case 3:
    case 4:
        return os2Length2;
    case 5:
        return os2Length5;
    default:
        return os2Length0;
    }
}

SfntStatus SfntExtIntOs2(const uint8_t *bytes, uint32_t length, Os2Record **out)
{
    if (!out)
        return SFNT_INVALID;
    *out = nullptr;
    // The version has to be readable before the length the table needs is known.
    if (!bytes || length < 2)
        return SFNT_INVALID;
    SfntCursor c = sfntCursor(bytes, length);
    const uint16_t version = sfntU16(&c);
    // The 2 bytes of the version are already consumed, hence the subtraction. A table longer than
    // its version needs is accepted and the extra bytes are ignored.
    if (!sfntFits(&c, SfntOs2Length(version) - 2))
        return SFNT_INVALID;
    auto *r = static_cast<Os2Record *>(ttCalloc(int(sizeof(Os2Record))));
    if (!r)
        return SFNT_NO_MEMORY;
    // The version is kept as found, even an unknown one, so version 7 is written back as 7 with
    // the 78-byte layout.
    r->version = version;
    r->xAvgCharWidth = sfntS16(&c);
    r->usWeightClass = sfntU16(&c);
    r->usWidthClass = sfntU16(&c);
    r->fsType = sfntU16(&c);
    r->ySubscriptXSize = sfntS16(&c);
    r->ySubscriptYSize = sfntS16(&c);
    r->ySubscriptXOffset = sfntS16(&c);
    r->ySubscriptYOffset = sfntS16(&c);
    r->ySuperscriptXSize = sfntS16(&c);
    r->ySuperscriptYSize = sfntS16(&c);
    r->ySuperscriptXOffset = sfntS16(&c);
    r->ySuperscriptYOffset = sfntS16(&c);
    r->yStrikeoutSize = sfntS16(&c);
    r->yStrikeoutPosition = sfntS16(&c);
    r->sFamilyClass = sfntS16(&c);
    readBytes(&c, r->panose, sizeof r->panose);
    r->ulUnicodeRange1 = sfntU32(&c);
    r->ulUnicodeRange2 = sfntU32(&c);
    r->ulUnicodeRange3 = sfntU32(&c);
    r->ulUnicodeRange4 = sfntU32(&c);
    readBytes(&c, r->achVendID, sizeof r->achVendID);
    r->fsSelection = sfntU16(&c);
    r->usFirstCharIndex = sfntU16(&c);
    r->usLastCharIndex = sfntU16(&c);
    r->sTypoAscender = sfntS16(&c);
    r->sTypoDescender = sfntS16(&c);
    r->sTypoLineGap = sfntS16(&c);
    r->usWinAscent = sfntU16(&c);
    r->usWinDescent = sfntU16(&c);
    // Versions below 5 have no optical sizes, so the record gets the widest possible range;
    // version 5 overwrites both values below.
    r->usLowerOpticalPointSize = 0;
    r->usUpperOpticalPointSize = 0xFFFF;
    // A table raised from version 0 declares no code pages until someone
    // sets them; the calloc leaves the later fields 0.
    if (version >= 1 && version <= 5) {
        r->ulCodePageRange1 = sfntU32(&c);
        r->ulCodePageRange2 = sfntU32(&c);
    }
    if (version >= 2 && version <= 5) {
        r->sxHeight = sfntS16(&c);
        r->sCapHeight = sfntS16(&c);
        r->usDefaultChar = sfntU16(&c);
        r->usBreakChar = sfntU16(&c);
        r->usMaxContext = sfntU16(&c);
    }
    if (version == 5) {
        r->usLowerOpticalPointSize = sfntU16(&c);
        r->usUpperOpticalPointSize = sfntU16(&c);
    }
    if (c.failed) {
        std::free(r);
        return SFNT_INVALID;
    }
    *out = r;
    return SFNT_OK;
}

// The record's version alone selects what is written. Code pages set on a version 0 record, or
// optical sizes on a version 4 one, are left out unless the version is raised first.
SfntStatus SfntIntExtOs2(const Os2Record *r, uint8_t **data, uint32_t *length)
{
    if (!ttClearOutput(data, length))
        return SFNT_INVALID;
    if (!r)
        return SFNT_INVALID;
    SfntWriter w;
    // A nonzero status is passed straight on; after success data and length are already set and
    // only the fields remain to be filled in.
    if (SfntStatus s = allocBuffer(SfntOs2Length(r->version), data, length, &w))
        return s;
    sfntPutU16(&w, r->version);
    // The casts to unsigned keep the bit pattern: -1 is written as FF FF and sfntS16 reads it back
    // as -1.
    sfntPutU16(&w, uint16_t(r->xAvgCharWidth));
    sfntPutU16(&w, r->usWeightClass);
    sfntPutU16(&w, r->usWidthClass);
    sfntPutU16(&w, r->fsType);
    sfntPutU16(&w, uint16_t(r->ySubscriptXSize));
    sfntPutU16(&w, uint16_t(r->ySubscriptYSize));
    sfntPutU16(&w, uint16_t(r->ySubscriptXOffset));
    sfntPutU16(&w, uint16_t(r->ySubscriptYOffset));
    sfntPutU16(&w, uint16_t(r->ySuperscriptXSize));
    sfntPutU16(&w, uint16_t(r->ySuperscriptYSize));
    sfntPutU16(&w, uint16_t(r->ySuperscriptXOffset));
    sfntPutU16(&w, uint16_t(r->ySuperscriptYOffset));
    sfntPutU16(&w, uint16_t(r->yStrikeoutSize));
    sfntPutU16(&w, uint16_t(r->yStrikeoutPosition));
    sfntPutU16(&w, uint16_t(r->sFamilyClass));
    putBytes(&w, r->panose, sizeof r->panose);
    sfntPutU32(&w, r->ulUnicodeRange1);
    sfntPutU32(&w, r->ulUnicodeRange2);
    sfntPutU32(&w, r->ulUnicodeRange3);
    sfntPutU32(&w, r->ulUnicodeRange4);
    putBytes(&w, r->achVendID, sizeof r->achVendID);
    sfntPutU16(&w, r->fsSelection);
    sfntPutU16(&w, r->usFirstCharIndex);
    sfntPutU16(&w, r->usLastCharIndex);
    sfntPutU16(&w, uint16_t(r->sTypoAscender));
    sfntPutU16(&w, uint16_t(r->sTypoDescender));
    sfntPutU16(&w, uint16_t(r->sTypoLineGap));
    sfntPutU16(&w, r->usWinAscent);
    sfntPutU16(&w, r->usWinDescent);
    if (r->version >= 1 && r->version <= 5) {
        sfntPutU32(&w, r->ulCodePageRange1);
        sfntPutU32(&w, r->ulCodePageRange2);
    }
    if (r->version >= 2 && r->version <= 5) {
        sfntPutU16(&w, uint16_t(r->sxHeight));
        sfntPutU16(&w, uint16_t(r->sCapHeight));
        sfntPutU16(&w, r->usDefaultChar);
        sfntPutU16(&w, r->usBreakChar);
        sfntPutU16(&w, r->usMaxContext);
    }
    if (r->version == 5) {
        sfntPutU16(&w, r->usLowerOpticalPointSize);
        sfntPutU16(&w, r->usUpperOpticalPointSize);
    }
    return SFNT_OK;
}

// The arrays lie inside the record, so this one release covers everything SfntExtIntOs2 allocated.
void SfntFreeOs2(Os2Record **record)
{
    zovfree(record);
}

SfntStatus SfntExtIntPclt(const uint8_t *bytes, uint32_t length, PcltRecord **out)
{
    if (!out)
        return SFNT_INVALID;
    *out = nullptr;
    // The layout has a fixed size, so this single check covers all reads below and no test of the
    // cursor is needed afterwards. Longer tables are accepted.
    if (!bytes || length < pcltLength)
        return SFNT_INVALID;
    auto *r = static_cast<PcltRecord *>(ttCalloc(int(sizeof(PcltRecord))));
    if (!r)
        return SFNT_NO_MEMORY;
    SfntCursor c = sfntCursor(bytes, length);
    r->version = sfntU32(&c);
    r->fontNumber = sfntU32(&c);
    r->pitch = sfntU16(&c);
    r->xHeight = sfntU16(&c);
    r->style = sfntU16(&c);
    r->typeFamily = sfntU16(&c);
    r->capHeight = sfntU16(&c);
    r->symbolSet = sfntU16(&c);
    readBytes(&c, r->typeface, sizeof r->typeface);
    readBytes(&c, r->characterComplement, sizeof r->characterComplement);
    readBytes(&c, r->fileName, sizeof r->fileName);
    // These two bytes are signed: 0xFD is read as -3, and the encoder's cast to uint8_t turns it
    // back into 0xFD.
    r->strokeWeight = int8_t(sfntU8(&c));
    r->widthType = int8_t(sfntU8(&c));
    r->serifStyle = sfntU8(&c);
    r->reserved = sfntU8(&c);
    *out = r;
    return SFNT_OK;
}

SfntStatus SfntIntExtPclt(const PcltRecord *r, uint8_t **data, uint32_t *length)
{
    if (!ttClearOutput(data, length))
        return SFNT_INVALID;
    if (!r)
        return SFNT_INVALID;
    // The 54-byte table gets a 56-byte buffer, and the last 2 bytes stay zero because no field is
    // written there.
    SfntWriter w;
    if (SfntStatus s = allocBuffer(pcltLength, data, length, &w))
        return s;
    sfntPutU32(&w, r->version);
    sfntPutU32(&w, r->fontNumber);
    sfntPutU16(&w, r->pitch);
    sfntPutU16(&w, r->xHeight);
    sfntPutU16(&w, r->style);
    sfntPutU16(&w, r->typeFamily);
    sfntPutU16(&w, r->capHeight);
    sfntPutU16(&w, r->symbolSet);
    putBytes(&w, r->typeface, sizeof r->typeface);
    putBytes(&w, r->characterComplement, sizeof r->characterComplement);
    putBytes(&w, r->fileName, sizeof r->fileName);
    sfntPutU8(&w, uint8_t(r->strokeWeight));
    sfntPutU8(&w, uint8_t(r->widthType));
    sfntPutU8(&w, r->serifStyle);
    sfntPutU8(&w, r->reserved);
    return SFNT_OK;
}

// As with 'OS/2', the record is a single allocation with its character arrays inside.
void SfntFreePclt(PcltRecord **record)
{
    zovfree(record);
}
