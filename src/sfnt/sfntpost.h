#pragma once
// Codec of the PostScript table ('post') and the operations on its glyph
// names. Only version 2.0 tables carry decoded glyph names; every other
// version keeps the bytes behind the header unchanged. Also the standard
// glyph names of the Macintosh order and the predefined CFF charsets.
#include "sfntcursor.h"
#include "sfntfields.h"
#include "sfntstatus.h"

#include <cstdint>

constexpr int POST_STANDARD_NAME_COUNT = 258;
constexpr int CFF_STANDARD_STRING_COUNT = 391;
constexpr int CFF_ISOADOBE_CHARSET_SIZE = 229;
constexpr int CFF_EXPERT_CHARSET_SIZE = 166;
constexpr int CFF_EXPERT_SUBSET_CHARSET_SIZE = 87;
// A name is written behind a length byte.
constexpr int POST_MAX_NAME_LENGTH = 255;
// Custom name k has index 258 + k, and indices are 16-bit.
constexpr uint32_t POST_MAX_CUSTOM_NAMES = 65535 - POST_STANDARD_NAME_COUNT + 1;
constexpr uint32_t POST_VERSION_1 = 0x00010000;
constexpr uint32_t POST_VERSION_2 = 0x00020000;
constexpr uint32_t POST_VERSION_2_5 = 0x00025000;
constexpr uint32_t POST_VERSION_3 = 0x00030000;
constexpr uint32_t POST_HEADER_LENGTH = 32;

extern const char *const macStandardGlyphNames[POST_STANDARD_NAME_COUNT];
extern const char *const cffStandardStrings[CFF_STANDARD_STRING_COUNT];
extern const uint16_t cffExpertCharsetSids[CFF_EXPERT_CHARSET_SIZE];
extern const uint16_t cffExpertSubsetCharsetSids[CFF_EXPERT_SUBSET_CHARSET_SIZE];

struct PostGlyphNames {
    uint16_t numGlyphs;
    uint16_t *glyphNameIndex; // numGlyphs entries
    uint32_t nameCount;
    char **names; // nameCount NUL-terminated custom names
};

struct PostTable {
    uint32_t version; // 16.16
    int32_t italicAngle; // 16.16
    int16_t underlinePosition;
    int16_t underlineThickness;
    uint32_t isFixedPitch;
    uint32_t minMemType42;
    uint32_t maxMemType42;
    uint32_t minMemType1;
    uint32_t maxMemType1;
    PostGlyphNames glyphNames; // empty unless version 2.0
    uint32_t extraSize;
    uint8_t *extraData; // the bytes behind the header of any other version
};

// The 32-byte header in record order.
extern const SfntField sfntPostFields[];
extern const int sfntPostFieldCount;

// Decoder: 7006 without out, for a header shorter than 32 bytes, a glyph
// count or a name index past the bytes or names there are; 7002 for memory.
// No bytes at all give an empty record. *out is null after every failure.
SfntStatus SfntExtIntPost(const uint8_t *bytes, uint32_t length, PostTable **out);
// Encoder: a zero-filled buffer of the length rounded up to 4 and the exact
// length; 7006 without a record or for a name too long for its length byte,
// 7002 for memory. *data is null and *length 0 after every failure.
SfntStatus SfntIntExtPost(const PostTable *table, uint8_t **data, uint32_t *length);
void SfntFreePost(PostTable **table);

uint32_t PostVersion(const PostTable *table);
PostGlyphNames *PostGlyphNameData(PostTable *table);

// The steps of decode and encode. PostDecodeNames and PostDecodeExtra take
// the bytes behind the header.
SfntStatus PostDecodeHeader(PostTable *table, const uint8_t *bytes, uint32_t length);
SfntStatus PostDecodeNames(PostGlyphNames *names, const uint8_t *bytes, uint32_t length);
SfntStatus PostDecodeExtra(PostTable *table, const uint8_t *bytes, uint32_t length);
SfntStatus PostTableSize(const PostTable *table, uint32_t *size);
bool PostEncodeHeader(const PostTable *table, SfntWriter *writer);
bool PostEncodeNames(const PostGlyphNames *names, SfntWriter *writer);
void PostFreeGlyphNames(PostGlyphNames *names);

// Glyph names. An index below 258 is a standard name, 258 + k custom name
// k; anything else names nothing.
int PostGlyphCount(const PostGlyphNames *names);
// -1 for null names or a glyph not below numGlyphs.
int PostGlyphNameIndex(const PostGlyphNames *names, int glyph);
const char *PostGlyphName(const PostGlyphNames *names, int index, const char *fallback);
// The glyph's name; null for a glyph out of range or an index naming nothing.
const char *PostGlyphNameOf(const PostGlyphNames *names, int glyph);
// The index for a glyph name: the candidate when it already names it, a
// custom name that matches, or (with add) a new custom name; -1 otherwise.
int PostFindOrAddName(PostGlyphNames *names, const char *name, int candidate, bool add);
// 7006 for null names, a name longer than 255 characters or no index left.
SfntStatus PostAppendName(PostGlyphNames *names, const char *name);
// Names a glyph, pooling custom names; without a name the glyph takes the
// index when it names something, else 0. A name longer than 255 characters
// is refused with 7006 and the glyph keeps its index.
SfntStatus PostSetGlyphName(PostGlyphNames *names, int glyph, int index, const char *name);
// Inserts count ".notdef" slots at position (appends beyond the end); a
// negative count removes slots from position on. 7006 when the count of
// slots would leave the 16-bit range or the slots to remove are not there.
SfntStatus PostInsertGlyphs(PostGlyphNames *names, int position, int count);
int PostClampNameIndices(PostGlyphNames *names);
// Drops custom names no glyph uses and renumbers the rest.
SfntStatus PostCompactNames(PostGlyphNames *names);
// Names glyphs 1 and up from a list; names that do not fit (too long, or no
// index left) leave their glyph at 0 and give 7006 after the rest is done.
SfntStatus PostSetNamesFromList(PostGlyphNames *names, const char *const *list, int count);

// Glyph names packed as length-prefixed strings, for the clipboard.
uint32_t PostNamesSize(const PostGlyphNames *names, int first, int last);
void PostNamesPack(const PostGlyphNames *names, int first, int last, uint8_t *buffer, uint32_t size);
// The n-th string of a packed buffer in a static buffer that the next call
// overwrites; null when the buffer ends first.
const char *PostUnpackName(int n, const uint8_t *buffer, uint32_t size);
SfntStatus PostInsertGlyphNames(PostGlyphNames *names, int position, int count, const uint8_t *buffer,
                                uint32_t size);

// The pool of custom names: strings lying completely inside the bytes.
uint32_t NamePoolCount(const uint8_t *bytes, uint32_t size);
// Reads NamePoolCount strings into array, which has room for them.
SfntStatus NamePoolRead(char **array, const uint8_t *bytes, uint32_t size);
SfntStatus PostDecodeNamePool(const uint8_t *bytes, uint32_t size, char ***array, uint32_t *count);
// Bytes the names take written; 7006 for a name longer than 255 characters.
SfntStatus NamePoolSize(const char *const *array, uint32_t count, uint32_t *size);
// Writes the names; false when one does not fit the writer or its length byte.
bool NamePoolWrite(const char *const *array, uint32_t count, SfntWriter *writer);

// Predefined CFF charsets.
int IsoAdobeCharsetSize();
int ExpertCharsetSize();
int ExpertSubsetCharsetSize();
const char *IsoAdobeCharsetName(int glyph);
const char *ExpertCharsetName(int glyph);
const char *ExpertSubsetCharsetName(int glyph);
// 1 ISOAdobe, 2 Expert, 4 ExpertSubset name glyph n so; 8 when none does but
// one has a glyph n; 0 beyond all three or for a null name.
int PredefinedCharsetMatch(int glyph, const char *name);
