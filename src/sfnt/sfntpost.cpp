/*
 * Converts a 'post' table to a PostTable and back, edits its glyph names, packs them for the
 * clipboard and looks up names in the predefined CFF charsets. Decoding reads the header through
 * the field list and then branches on the version: 2.0 becomes an index array plus a pool of
 * custom names, other versions a raw copy of the rest. Encoding first computes the size with the
 * same branches, then writes into a buffer bounded by that size. The editing functions share the
 * two arrays of PostGlyphNames, where index 258 + k means slot k, so moving a slot requires
 * rewriting the indices too, as PostCompactNames does.
 */
#include "sfntpost.h"

#include "sfntcause.h"
#include "sidtable.h"
#include "zovalloc.h"

#include <climits>
#include <cstdlib>
#include <cstring>

// One list drives both PostDecodeHeader and PostEncodeHeader, so the width and offset of a field
// cannot differ between reading and writing. The last field ends at 28 + 4 = 32, which is
// POST_HEADER_LENGTH.
extern constexpr SfntField sfntPostFields[] = {
    SFNT_FIELD(PostTable, version, SFNT_FIELD_U32, 0),
    SFNT_FIELD(PostTable, italicAngle, SFNT_FIELD_S32, 4),
    SFNT_FIELD(PostTable, underlinePosition, SFNT_FIELD_S16, 8),
    SFNT_FIELD(PostTable, underlineThickness, SFNT_FIELD_S16, 10),
    SFNT_FIELD(PostTable, isFixedPitch, SFNT_FIELD_U32, 12),
    SFNT_FIELD(PostTable, minMemType42, SFNT_FIELD_U32, 16),
    SFNT_FIELD(PostTable, maxMemType42, SFNT_FIELD_U32, 20),
    SFNT_FIELD(PostTable, minMemType1, SFNT_FIELD_U32, 24),
    SFNT_FIELD(PostTable, maxMemType1, SFNT_FIELD_U32, 28),
};
extern constexpr int sfntPostFieldCount = int(sizeof sfntPostFields / sizeof *sfntPostFields);

namespace {

constexpr int maxGlyphs = 0xFFFF;
// The highest value an entry of glyphNameIndex can hold. It belongs to custom slot 65277, since
// 258 + 65277 = 65535.
constexpr int lastIndex = 0xFFFF;

template <class T> T *allocArray(uint64_t count)
{
    return ttCallocArray<T>(count);
}

// Entries the custom names array has for n names: it grows by doubling, so
// that appending name after name stays linear.
uint64_t nameCapacity(uint64_t n)
{
    // 16 names give 16 slots, 17 give 32. PostAppendName works out the present capacity from
    // nameCount alone, so code that allocates a names array must give it at least this many slots.
    uint64_t capacity = 16;
    while (capacity < n)
        capacity *= 2;
    return capacity;
}

// The source need not be terminated, as with strings inside the pool: the extra byte, zero from
// the allocation, ends the copy. Null means there was no memory.
char *copyName(const char *name, size_t length)
{
    char *copy = allocArray<char>(uint64_t(length) + 1);
    if (copy && length)
        memcpy(copy, name, length);
    return copy;
}

// The count may include slots that were never filled, because those are still null and free
// ignores null. Nulling the array pointer also serves PostSetNamesFromList as its sign of failure.
void freeNameArray(char ***array, uint32_t count)
{
    if (!*array)
        return;
    for (uint32_t i = 0; i < count; ++i)
        free((*array)[i]);
    free(*array);
    *array = nullptr;
}

// Looks at no more than 256 characters, enough to tell 255 from too many. A null name is not too
// long.
bool nameTooLong(const char *name)
{
    return name && strnlen(name, POST_MAX_NAME_LENGTH + 1) > size_t(POST_MAX_NAME_LENGTH);
}

// True only when the glyph's own number is also the standard index of the name. Such a glyph can
// use its number as the index and needs no custom slot.
bool isStandardNameOf(int glyph, const char *name)
{
    return glyph >= 0 && glyph < POST_STANDARD_NAME_COUNT && name && strcmp(macStandardGlyphNames[glyph], name) == 0;
}

// The length byte a packed name gets: never more than the byte holds.
uint32_t packedLength(const char *name)
{
    return name ? uint32_t(strnlen(name, POST_MAX_NAME_LENGTH)) : 0;
}

} // namespace

// Decode

SfntStatus PostDecodeHeader(PostTable *table, const uint8_t *bytes, uint32_t length)
{
    if (!table)
        return SFNT_INVALID;
    // Missing bytes are not an error; the table keeps the values it came with, which are zeros
    // when SfntExtIntPost calls.
    if (!bytes || length == 0)
        return SFNT_OK;
    SfntCursor cursor = sfntCursor(bytes, length);
    if (length < POST_HEADER_LENGTH || !SfntDecodeFields(sfntPostFields, sfntPostFieldCount, &cursor, table))
        return SFNT_INVALID;
    return SFNT_OK;
}

uint32_t NamePoolCount(const uint8_t *bytes, uint32_t size)
{
    if (!bytes)
        return 0;
    uint32_t count = 0;
    // 64 bits wide, so that adding a length byte near the top of the 32-bit range cannot wrap and
    // pass the size check.
    uint64_t pos = 0;
    while (pos < size) {
        const uint64_t end = pos + 1 + bytes[pos];
        // A last string that is cut short ends the count without an error. With the bytes 3 a b c
        // 5 x the first string ends at 4, the second would end at 10 of 6, and the count is 1.
        if (end > size)
            break;
        ++count;
        pos = end;
    }
    return count;
}

SfntStatus NamePoolRead(char **array, const uint8_t *bytes, uint32_t size)
{
    const uint32_t count = NamePoolCount(bytes, size);
    if (count && !array)
        return SFNT_INVALID;
    SfntCursor cursor = sfntCursor(bytes, size);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t length = sfntU8(&cursor);
        // NamePoolCount has already left out incomplete strings, so this guards the copy should
        // the two functions ever disagree.
        if (!sfntFits(&cursor, length))
            return SFNT_INVALID;
        // A failure partway leaves the earlier copies in the array, and the caller has to free
        // them, as PostDecodeNamePool does.
        array[i] = copyName(reinterpret_cast<const char *>(cursor.data + cursor.pos), length);
        if (!array[i])
            return SFNT_NO_MEMORY;
        sfntSkip(&cursor, length);
    }
    return SFNT_OK;
}

SfntStatus PostDecodeNamePool(const uint8_t *bytes, uint32_t size, char ***array, uint32_t *count)
{
    if (!array || !count)
        return SFNT_INVALID;
    *array = nullptr;
    *count = 0;
    const uint32_t n = NamePoolCount(bytes, size);
    // No complete string is a valid result: the array stays null and the count 0.
    if (n == 0)
        return SFNT_OK;
    char **names = allocArray<char *>(nameCapacity(n));
    if (!names)
        return SFNT_NO_MEMORY;
    const SfntStatus rc = NamePoolRead(names, bytes, size);
    if (rc) {
        // Frees all n slots although only the first ones may be filled; the rest are null.
        freeNameArray(&names, n);
        return rc;
    }
    *array = names;
    *count = n;
    return SFNT_OK;
}

void PostFreeGlyphNames(PostGlyphNames *names)
{
    if (!names)
        return;
    freeNameArray(&names->names, names->nameCount);
    free(names->glyphNameIndex);
    *names = PostGlyphNames{};
}

SfntStatus PostDecodeNames(PostGlyphNames *names, const uint8_t *bytes, uint32_t length)
{
    if (!names)
        return SFNT_INVALID;
    SfntCursor cursor = sfntCursor(bytes, length);
    const uint16_t numGlyphs = sfntU16(&cursor);
    // The whole index array must lie inside the bytes before anything is allocated, so the loop
    // below cannot run out of data.
    if (cursor.failed || !sfntFits(&cursor, 2 * size_t(numGlyphs)))
        return SFNT_INVALID;
    // Decoding goes into a local record, and the caller's names are replaced only after every
    // check has passed. A failed call therefore leaves them untouched.
    PostGlyphNames decoded{};
    decoded.numGlyphs = numGlyphs;
    decoded.glyphNameIndex = allocArray<uint16_t>(numGlyphs);
    if (!decoded.glyphNameIndex)
        return SFNT_NO_MEMORY;
    // Checking the highest index is enough to check them all. The glyph is kept for the message;
    // with equal indices it is the first one.
    uint32_t maxIndex = 0, maxGlyph = 0;
    for (uint16_t i = 0; i < numGlyphs; ++i) {
        decoded.glyphNameIndex[i] = sfntU16(&cursor);
        if (decoded.glyphNameIndex[i] > maxIndex) {
            maxIndex = decoded.glyphNameIndex[i];
            maxGlyph = i;
        }
    }
    // Everything behind the index array is taken as the pool, since no count of names is stored.
    const SfntStatus rc = PostDecodeNamePool(cursor.data + cursor.pos, uint32_t(cursor.length - cursor.pos),
                                             &decoded.names, &decoded.nameCount);
    if (rc) {
        PostFreeGlyphNames(&decoded);
        return rc;
    }
    // An index past the names (the pool is cut short, or the index is plain
    // wrong) would silently turn into a different name on the next save.
    if (maxIndex >= uint32_t(POST_STANDARD_NAME_COUNT) + decoded.nameCount) {
        SfntSetCause("Glyph %u of the 'post' table has the name index %u, past the %u names there are (%u standard "
                     "and %u in the table).",
                     maxGlyph, maxIndex, unsigned(POST_STANDARD_NAME_COUNT + decoded.nameCount),
                     unsigned(POST_STANDARD_NAME_COUNT), unsigned(decoded.nameCount));
        PostFreeGlyphNames(&decoded);
        return SFNT_INVALID;
    }
    PostFreeGlyphNames(names);
    *names = decoded;
    return SFNT_OK;
}

SfntStatus PostDecodeExtra(PostTable *table, const uint8_t *bytes, uint32_t length)
{
    if (!table)
        return SFNT_INVALID;
    // The old bytes go first, and pointer and size are reset together, so a failed allocation
    // leaves an empty but consistent record.
    free(table->extraData);
    table->extraData = nullptr;
    table->extraSize = 0;
    if (!bytes || length == 0)
        return SFNT_OK;
    table->extraData = allocArray<uint8_t>(length);
    if (!table->extraData)
        return SFNT_NO_MEMORY;
    memcpy(table->extraData, bytes, length);
    table->extraSize = length;
    return SFNT_OK;
}

SfntStatus SfntExtIntPost(const uint8_t *bytes, uint32_t length, PostTable **out)
{
    if (!out)
        return SFNT_INVALID;
    *out = nullptr;
    // The record has to start zeroed: PostDecodeNames and PostDecodeExtra free what they replace,
    // and SfntFreePost must cope with a record filled only in part.
    auto *table = static_cast<PostTable *>(ttCalloc(int(sizeof(PostTable))));
    if (!table)
        return SFNT_NO_MEMORY;
    SfntStatus rc = PostDecodeHeader(table, bytes, length);
    // With nothing behind the header the rest is null and 0. For version 2.0 that is an error, as
    // the glyph count is missing; for other versions it means no extra bytes.
    const uint8_t *rest = length > POST_HEADER_LENGTH ? bytes + POST_HEADER_LENGTH : nullptr;
    const uint32_t restLength = length > POST_HEADER_LENGTH ? length - POST_HEADER_LENGTH : 0;
    if (rc == 0 && table->version == POST_VERSION_2)
        rc = PostDecodeNames(&table->glyphNames, rest, restLength);
    else if (rc == 0)
        rc = PostDecodeExtra(table, rest, restLength);
    if (rc) {
        SfntFreePost(&table);
        return rc;
    }
    *out = table;
    return SFNT_OK;
}

// Encode

SfntStatus NamePoolSize(const char *const *array, uint32_t count, uint32_t *size)
{
    if (!size || (count && !array))
        return SFNT_INVALID;
    uint64_t total = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const char *name = array[i] ? array[i] : "";
        if (nameTooLong(name))
            return SFNT_INVALID;
        // One length byte plus the characters. A null slot counts as an empty name and takes one
        // byte, exactly as NamePoolWrite writes it.
        total += strlen(name) + 1;
    }
    *size = uint32_t(total);
    return SFNT_OK;
}

bool NamePoolWrite(const char *const *array, uint32_t count, SfntWriter *writer)
{
    for (uint32_t i = 0; i < count; ++i) {
        const char *name = array[i] ? array[i] : "";
        const size_t length = strlen(name);
        // Marks the writer as failed and returns false in one expression, so later checks of the
        // writer see the failure too.
        if (length > size_t(POST_MAX_NAME_LENGTH) || !sfntWriterFits(writer, length + 1))
            return !(writer->failed = true);
        sfntPutU8(writer, uint8_t(length));
        memcpy(writer->data + writer->pos, name, length);
        writer->pos += length;
    }
    return !writer->failed;
}

SfntStatus PostTableSize(const PostTable *table, uint32_t *size)
{
    if (!table || !size)
        return SFNT_INVALID;
    if (table->version == POST_VERSION_2) {
        const PostGlyphNames &n = table->glyphNames;
        if ((n.numGlyphs && !n.glyphNameIndex) || (n.nameCount && !n.names))
            return SFNT_INVALID;
        uint32_t pool = 0;
        if (SfntStatus rc = NamePoolSize(n.names, n.nameCount, &pool))
            return rc;
        // Header, glyph count, indices and pool. Three glyphs with the custom names foo and a give
        // 32 + 2 + 6 + (4 + 2) = 46.
        const uint64_t total = POST_HEADER_LENGTH + 2 + 2 * uint64_t(n.numGlyphs) + pool;
        // The margin of 3 leaves room for rounding up to 4, so the padded size still fits the int
        // that the allocation takes.
        if (total > uint64_t(INT_MAX) - 3)
            return SFNT_INVALID;
        *size = uint32_t(total);
        return SFNT_OK;
    }
    if (table->extraSize && !table->extraData)
        return SFNT_INVALID;
    // Version 2.5 needs at least its 16-bit glyph count. With fewer than two extra bytes
    // SfntIntExtPost writes a count of 0 instead, making 34 bytes.
    if (table->version == POST_VERSION_2_5 && table->extraSize <= 1) {
        *size = POST_HEADER_LENGTH + 2;
        return SFNT_OK;
    }
    if (uint64_t(POST_HEADER_LENGTH) + table->extraSize > uint64_t(INT_MAX) - 3)
        return SFNT_INVALID;
    *size = POST_HEADER_LENGTH + table->extraSize;
    return SFNT_OK;
}

bool PostEncodeHeader(const PostTable *table, SfntWriter *writer)
{
    return SfntEncodeFields(sfntPostFields, sfntPostFieldCount, table, writer);
}

bool PostEncodeNames(const PostGlyphNames *names, SfntWriter *writer)
{
    sfntPutU16(writer, names->numGlyphs);
    for (int i = 0; i < names->numGlyphs; ++i)
        sfntPutU16(writer, names->glyphNameIndex[i]);
    return NamePoolWrite(names->names, names->nameCount, writer);
}

SfntStatus SfntIntExtPost(const PostTable *table, uint8_t **data, uint32_t *length)
{
    if (!ttClearOutput(data, length))
        return SFNT_INVALID;
    uint32_t size = 0;
    if (SfntStatus rc = PostTableSize(table, &size))
        return rc;
    // A size of 46 gives a buffer of 48. The padding keeps its zeros because the writer is limited
    // to the exact size.
    const uint32_t padded = (size + 3) & ~uint32_t(3);
    auto *buffer = static_cast<uint8_t *>(ttCalloc(int(padded)));
    if (!buffer)
        return SFNT_NO_MEMORY;
    SfntWriter writer = sfntWriter(buffer, size);
    bool ok = PostEncodeHeader(table, &writer);
    // These branches must match those of PostTableSize. A branch that writes more than was counted
    // fails at the writer's limit, and one that writes less leaves zeros at the end.
    if (table->version == POST_VERSION_2) {
        ok = ok && PostEncodeNames(&table->glyphNames, &writer);
    } else if (table->version == POST_VERSION_2_5 && table->extraSize <= 1) {
        ok = ok && sfntPutU16(&writer, 0);
    } else if (table->extraSize) {
        ok = ok && sfntWriterFits(&writer, table->extraSize);
        if (ok)
            memcpy(buffer + writer.pos, table->extraData, table->extraSize);
    }
    if (!ok) {
        free(buffer);
        return SFNT_INVALID;
    }
    *data = buffer;
    *length = size;
    return SFNT_OK;
}

void SfntFreePost(PostTable **table)
{
    if (!table || !*table)
        return;
    // The names and extra bytes belong to the record and have to be freed while it can still be
    // read.
    PostFreeGlyphNames(&(*table)->glyphNames);
    free((*table)->extraData);
    zovfree(table);
}

uint32_t PostVersion(const PostTable *table)
{
    return table ? table->version : 0;
}

PostGlyphNames *PostGlyphNameData(PostTable *table)
{
    return table ? &table->glyphNames : nullptr;
}

// Names

int PostGlyphCount(const PostGlyphNames *names)
{
    return names ? names->numGlyphs : 0;
}

int PostGlyphNameIndex(const PostGlyphNames *names, int glyph)
{
    if (!names || glyph < 0 || glyph >= names->numGlyphs || !names->glyphNameIndex)
        return -1;
    return names->glyphNameIndex[glyph];
}

const char *PostGlyphName(const PostGlyphNames *names, int index, const char *fallback)
{
    if (index < 0)
        return fallback;
    if (index < POST_STANDARD_NAME_COUNT)
        return macStandardGlyphNames[index];
    // Index 258 is slot 0. A slot beyond nameCount or a null slot gives the fallback.
    const uint32_t k = uint32_t(index - POST_STANDARD_NAME_COUNT);
    if (names && names->names && k < names->nameCount && names->names[k])
        return names->names[k];
    return fallback;
}

const char *PostGlyphNameOf(const PostGlyphNames *names, int glyph)
{
    const int index = PostGlyphNameIndex(names, glyph);
    return index < 0 ? nullptr : PostGlyphName(names, index, nullptr);
}

// Adds a slot without looking for an equal name; PostFindOrAddName does that search. A null name
// is stored as an empty one.
SfntStatus PostAppendName(PostGlyphNames *names, const char *name)
{
    if (!names || (names->nameCount && !names->names) || names->nameCount >= POST_MAX_CUSTOM_NAMES
        || nameTooLong(name))
        return SFNT_INVALID;
    const char *text = name ? name : "";
    // The copy is made before the array grows, so running out of memory at either step leaves
    // nameCount and the existing names as they were.
    char *copy = copyName(text, strlen(text));
    if (!copy)
        return SFNT_NO_MEMORY;
    const uint64_t capacity = nameCapacity(names->nameCount);
    // Growth happens only when the present capacity is used up: appending to 16 names asks for
    // nameCapacity(17) = 32 slots, and the next 15 appends need no reallocation.
    if (!names->names || names->nameCount + 1 > capacity) {
        const uint64_t wanted = nameCapacity(uint64_t(names->nameCount) + 1);
        auto *grown = static_cast<char **>(zovrealloc(names->names, size_t(wanted) * sizeof(char *)));
        if (!grown) {
            free(copy);
            return SFNT_NO_MEMORY;
        }
        names->names = grown;
    }
    names->names[names->nameCount] = copy;
    ++names->nameCount;
    return SFNT_OK;
}

int PostFindOrAddName(PostGlyphNames *names, const char *name, int candidate, bool add)
{
    if (!name || strcmp(name, ".notdef") == 0)
        return 0;
    // Only the candidate can yield a standard index other than 0. A standard name that sits at a
    // different index is not looked for and is handled as a custom name.
    const char *atCandidate = PostGlyphName(names, candidate, nullptr);
    if (atCandidate && strcmp(atCandidate, name) == 0)
        return candidate;
    if (names && names->names)
        for (uint32_t k = 0; k < names->nameCount; ++k)
            if (names->names[k] && strcmp(names->names[k], name) == 0)
                return int(POST_STANDARD_NAME_COUNT + k);
    if (!add || PostAppendName(names, name) != SFNT_OK)
        return -1;
    // The append has already raised nameCount, hence the minus 1: the first custom name gives 258
    // - 1 + 1 = 258.
    return int(POST_STANDARD_NAME_COUNT - 1 + names->nameCount);
}

SfntStatus PostSetGlyphName(PostGlyphNames *names, int glyph, int index, const char *name)
{
    if (!names || glyph < 0 || glyph >= names->numGlyphs || !names->glyphNameIndex || nameTooLong(name))
        return SFNT_INVALID;
    SfntStatus rc = SFNT_OK;
    if (name) {
        const char *current = PostGlyphName(names, index, nullptr);
        if (!current || strcmp(current, name) != 0) {
            // The glyph number is the candidate, so a glyph in standard order keeps its standard
            // index. Adding is left to the call below, whose status would otherwise be lost in a
            // plain -1.
            index = PostFindOrAddName(names, name, glyph, false);
            if (index < 0) {
                rc = PostAppendName(names, name);
                index = rc ? -1 : int(POST_STANDARD_NAME_COUNT - 1 + names->nameCount);
            }
        }
    }
    // The index is stored only if it names something; otherwise the glyph falls back to 0. This
    // also covers a failed append, where the index is -1 and the status is still returned.
    names->glyphNameIndex[glyph] = index >= 0 && index <= lastIndex && PostGlyphName(names, index, nullptr)
                                       ? uint16_t(index)
                                       : 0;
    return rc;
}

SfntStatus PostInsertGlyphs(PostGlyphNames *names, int position, int count)
{
    if (!names || position < 0 || (names->numGlyphs && !names->glyphNameIndex))
        return SFNT_INVALID;
    const int n = names->numGlyphs;
    if (count == 0)
        return SFNT_OK;
    if (count > 0) {
        // numGlyphs is 16-bit: more slots are refused, never wrapped.
        if (count > maxGlyphs - n)
            return SFNT_INVALID;
        // Only insertion moves a position beyond the end back to the end; removal refuses it.
        if (position > n)
            position = n;
        auto *grown =
            static_cast<uint16_t *>(zovrealloc(names->glyphNameIndex, size_t(n + count) * sizeof(uint16_t)));
        if (!grown)
            return SFNT_NO_MEMORY;
        // The tail moves up before the gap is cleared. With 5 glyphs, position 1 and count 2,
        // entries 1 to 4 move to 3 to 6, and slots 1 and 2 become 0.
        memmove(grown + position + count, grown + position, size_t(n - position) * sizeof(uint16_t));
        memset(grown + position, 0, size_t(count) * sizeof(uint16_t));
        names->glyphNameIndex = grown;
        names->numGlyphs = uint16_t(n + count);
        return SFNT_OK;
    }
    const int removed = -count;
    if (position >= n || removed > n - position)
        return SFNT_INVALID;
    // Closes the gap without shrinking the allocation. Custom names used only by the removed
    // glyphs stay in the pool until PostCompactNames runs.
    memmove(names->glyphNameIndex + position, names->glyphNameIndex + position + removed,
            size_t(n - position - removed) * sizeof(uint16_t));
    names->numGlyphs = uint16_t(n - removed);
    return SFNT_OK;
}

int PostClampNameIndices(PostGlyphNames *names)
{
    if (!names)
        return 0;
    // The last index that names something: 257 without custom names, 260 with three. The cap keeps
    // it within 16 bits.
    const uint32_t limit = names->nameCount + 257 < uint32_t(lastIndex) ? names->nameCount + 257 : uint32_t(lastIndex);
    for (int i = 0; names->glyphNameIndex && i < names->numGlyphs; ++i)
        if (names->glyphNameIndex[i] > limit)
            names->glyphNameIndex[i] = 0;
    return names->numGlyphs;
}

SfntStatus PostCompactNames(PostGlyphNames *names)
{
    if (!names)
        return SFNT_INVALID;
    // Must come first: it guarantees that each index from 258 up refers to an existing slot, which
    // the array accesses below rely on.
    PostClampNameIndices(names);
    if (names->nameCount && !names->names)
        return SFNT_INVALID;
    if (!names->nameCount)
        return SFNT_OK;
    // newIndex[k] is custom name k's place after compacting, -1 when unused.
    int *newIndex = allocArray<int>(names->nameCount);
    if (!newIndex)
        return SFNT_NO_MEMORY;
    for (uint32_t k = 0; k < names->nameCount; ++k)
        newIndex[k] = -1;
    for (int i = 0; i < names->numGlyphs; ++i) {
        const uint16_t index = names->glyphNameIndex[i];
        if (index < POST_STANDARD_NAME_COUNT)
            continue;
        const uint32_t k = index - POST_STANDARD_NAME_COUNT;
        const char *name = names->names[k] ? names->names[k] : "";
        // Glyphs whose custom name is .notdef or their own standard name switch to the standard
        // index. Their slot survives only if some other glyph still needs it.
        if (strcmp(name, ".notdef") == 0)
            names->glyphNameIndex[i] = 0;
        else if (isStandardNameOf(i, name))
            names->glyphNameIndex[i] = uint16_t(i);
        else
            newIndex[k] = 0;
    }
    // Used names slide down in order. The target never passes the slot being read, so no pointer
    // is overwritten before it is handled. With slots a, b, c and b unused, b is freed, c moves to
    // slot 1 and newIndex becomes 0, -1, 1.
    uint32_t kept = 0;
    for (uint32_t k = 0; k < names->nameCount; ++k) {
        if (newIndex[k] < 0) {
            free(names->names[k]);
            continue;
        }
        names->names[kept] = names->names[k];
        newIndex[k] = int(kept++);
    }
    // Indices still at 258 or above were marked as used in the first pass, so newIndex is not -1
    // for them. In the example 260 becomes 258 + 1 = 259.
    for (int i = 0; i < names->numGlyphs; ++i) {
        const uint16_t index = names->glyphNameIndex[i];
        if (index >= POST_STANDARD_NAME_COUNT)
            names->glyphNameIndex[i] = uint16_t(POST_STANDARD_NAME_COUNT + newIndex[index - POST_STANDARD_NAME_COUNT]);
    }
    names->nameCount = kept;
    if (!kept) {
        free(names->names);
        names->names = nullptr;
    }
    free(newIndex);
    return SFNT_OK;
}

// Custom names must be empty at the start, because the indices given out here count from slot 0.
// Entries beyond numGlyphs are ignored, and null or .notdef entries leave the glyph's index as it
// is.
SfntStatus PostSetNamesFromList(PostGlyphNames *names, const char *const *list, int count)
{
    if (!names || (count > 0 && !list) || names->nameCount || (names->numGlyphs && !names->glyphNameIndex))
        return SFNT_INVALID;
    SidTable *pool = SidTableNew();
    if (!pool)
        return SFNT_NO_MEMORY;
    SfntStatus rc = SFNT_OK;
    const int last = count < names->numGlyphs ? count : names->numGlyphs;
    for (int i = 1; i < last; ++i) {
        const char *name = list[i];
        if (!name || strcmp(name, ".notdef") == 0)
            continue;
        if (isStandardNameOf(i, name)) {
            names->glyphNameIndex[i] = uint16_t(i);
            continue;
        }
        if (nameTooLong(name)) {
            names->glyphNameIndex[i] = 0;
            rc = SFNT_INVALID;
            continue;
        }
        const uint32_t sid = SidTableGetSid(pool, name);
        if (sid == SID_NONE) {
            SidTableFree(&pool);
            return SFNT_NO_MEMORY;
        }
        // Sids are counted from 1 here, so sid 1 becomes index 258. Sid 65278 gets the last index,
        // 257 + 65278 = 65535, and higher ones are refused.
        if (uint64_t(sid) + 257 > uint64_t(lastIndex)) {
            // No 16-bit index is left for it.
            names->glyphNameIndex[i] = 0;
            rc = SFNT_INVALID;
            continue;
        }
        names->glyphNameIndex[i] = uint16_t(257 + sid);
    }
    // Names past the last index were pooled but name no glyph.
    uint32_t n = SidTableCount(pool);
    if (n > POST_MAX_CUSTOM_NAMES)
        n = POST_MAX_CUSTOM_NAMES;
    if (n) {
        char **copies = allocArray<char *>(nameCapacity(n));
        for (uint32_t k = 0; copies && k < n; ++k) {
            // Slot k takes sid k + 1, which matches the index 257 + sid given to the glyphs above.
            const char *s = SidTableGetString(pool, k + 1);
            copies[k] = copyName(s, strlen(s));
            if (!copies[k]) {
                // Frees the k copies made so far and nulls the array, which the check after the
                // loop reports as lack of memory.
                freeNameArray(&copies, k);
                break;
            }
        }
        if (!copies) {
            SidTableFree(&pool);
            return SFNT_NO_MEMORY;
        }
        names->names = copies;
        names->nameCount = n;
    }
    SidTableFree(&pool);
    return rc;
}

// Clipboard packing

uint32_t PostNamesSize(const PostGlyphNames *names, int first, int last)
{
    if (first < 0 || last < 0 || last < first)
        return 0;
    // One length byte for each glyph of the range, named or not. Glyphs 3 to 5 with the names A
    // and bc and no third name need 3 + 1 + 2 = 6 bytes.
    uint64_t size = uint64_t(last - first) + 1;
    for (int g = first; g <= last; ++g) {
        const char *name = PostGlyphNameOf(names, g);
        // The first glyph without a name ends the adding. PostNamesPack stops at the same point
        // and fills up with empty strings, so both have to change together.
        if (!name)
            break;
        size += packedLength(name);
    }
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(size);
}

void PostNamesPack(const PostGlyphNames *names, int first, int last, uint8_t *buffer, uint32_t size)
{
    if (!buffer || first < 0 || last < first)
        return;
    uint32_t pos = 0;
    int g = first;
    for (; g <= last && pos < size; ++g) {
        const char *name = PostGlyphNameOf(names, g);
        if (!name)
            break;
        uint32_t length = packedLength(name);
        // A name that does not fit is cut, and its length byte tells the cut length. The loop
        // condition pos < size keeps this subtraction from going below zero.
        if (length > size - pos - 1)
            length = size - pos - 1;
        buffer[pos++] = uint8_t(length);
        memcpy(buffer + pos, name, length);
        pos += length;
    }
    // Glyphs left after the first unnamed one get a zero length byte, so the position of a string
    // still tells which glyph it belongs to. The example above packs as 1 A 2 b c 0.
    for (; g <= last && pos < size; ++g)
        buffer[pos++] = 0;
}

const char *PostUnpackName(int n, const uint8_t *buffer, uint32_t size)
{
    static char name[POST_MAX_NAME_LENGTH + 1];
    if (!buffer || n < 0)
        return nullptr;
    uint64_t pos = 0;
    // There is no table of offsets, so each call walks over the n strings before the wanted one.
    for (int i = 0; i < n; ++i) {
        if (pos >= size)
            return nullptr;
        pos += 1 + uint64_t(buffer[pos]);
    }
    if (pos >= size)
        return nullptr;
    // A length byte is at most 255, so the name and its terminator fit the static buffer. A string
    // running past the end is cut to the bytes there are.
    uint64_t length = buffer[pos];
    if (length > size - pos - 1)
        length = size - pos - 1;
    memcpy(name, buffer + pos + 1, size_t(length));
    name[length] = '\0';
    return name;
}

SfntStatus PostInsertGlyphNames(PostGlyphNames *names, int position, int count, const uint8_t *buffer,
                                uint32_t size)
{
    if (!names || count < 0)
        return SFNT_INVALID;
    if (position < 0 || position > names->numGlyphs)
        position = names->numGlyphs;
    // The slots are created first and then named one by one. If naming fails, the loop stops and
    // the new slots stay, the remaining ones at index 0.
    SfntStatus rc = PostInsertGlyphs(names, position, count);
    // PostUnpackName reuses one static buffer, which works because a new name is copied into the
    // pool before the next call. When the buffer holds fewer than count strings, the name is null
    // and the slot stays .notdef.
    for (int i = 0; rc == SFNT_OK && i < count; ++i)
        rc = PostSetGlyphName(names, position + i, -1, PostUnpackName(i, buffer, size));
    return rc;
}

// Predefined CFF charsets

int IsoAdobeCharsetSize()
{
    return CFF_ISOADOBE_CHARSET_SIZE;
}

int ExpertCharsetSize()
{
    return CFF_EXPERT_CHARSET_SIZE;
}

int ExpertSubsetCharsetSize()
{
    return CFF_EXPERT_SUBSET_CHARSET_SIZE;
}

const char *IsoAdobeCharsetName(int glyph)
{
    // In this charset the glyph number is itself the index into the standard strings; the two
    // expert charsets go through a table of string numbers.
    return glyph >= 0 && glyph < CFF_ISOADOBE_CHARSET_SIZE ? cffStandardStrings[glyph] : nullptr;
}

const char *ExpertCharsetName(int glyph)
{
    return glyph >= 0 && glyph < CFF_EXPERT_CHARSET_SIZE ? cffStandardStrings[cffExpertCharsetSids[glyph]] : nullptr;
}

const char *ExpertSubsetCharsetName(int glyph)
{
    return glyph >= 0 && glyph < CFF_EXPERT_SUBSET_CHARSET_SIZE
               ? cffStandardStrings[cffExpertSubsetCharsetSids[glyph]]
               : nullptr;
}

int PredefinedCharsetMatch(int glyph, const char *name)
{
    if (!name)
        return 0;
    const char *iso = IsoAdobeCharsetName(glyph);
    const char *expert = ExpertCharsetName(glyph);
    const char *subset = ExpertSubsetCharsetName(glyph);
    // The bits add up when several charsets agree, so 3 means ISOAdobe and Expert. At glyph 200
    // only ISOAdobe is long enough, which leaves 1 or 8; from 229 on the result is 0.
    int mask = 0;
    if (iso && strcmp(iso, name) == 0)
        mask |= 1;
    if (expert && strcmp(expert, name) == 0)
        mask |= 2;
    if (subset && strcmp(subset, name) == 0)
        mask |= 4;
    if (!mask && (iso || expert || subset))
        mask = 8;
    return mask;
}
