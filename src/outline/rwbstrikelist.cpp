/*
 * Gives the dynamic array code access to strikes and their glyph entries, and copies ranges of
 * them out as blocks without live addresses. Each accessor hands dynArrayMember the addresses of
 * one count and one pointer field, with the callbacks for the elements below. The copy then walks
 * the finished block against a chain of levels that mirrors this nesting, so a change to the
 * nesting has to be made in both places.
 */
#include "rwbstrikelist.h"

#include <cstddef>
#include <cstring>

namespace {

// The shape of one level of a serialised block: element size, the offsets
// of the element's pointer fields, and the level of its one member array.
struct Level {
    uint32_t elementSize;
    size_t pointers[2];
    int pointerCount;
    const Level *child;
};

const Level kBytes = {1, {0, 0}, 0, nullptr};
// Both addresses of an entry are cleared, while only its image bytes follow it as members. A
// further pointer field would have to be listed here, or its value would stay in the block.
const Level kGlyphs = {sizeof(EblcGlyphEntry), {offsetof(EblcGlyphEntry, data), offsetof(EblcGlyphEntry, bitmap)},
                       2, &kBytes};
const Level kStrikes = {sizeof(EblcStrike), {offsetof(EblcStrike, glyphs), 0}, 1, &kGlyphs};

bool readCount(uint8_t **p, uint32_t *left, uint32_t *count)
{
    if (*left < 4)
        return false;
    std::memcpy(count, *p, 4);
    *p += 4;
    *left -= 4;
    return true;
}

// Zeroes the pointer fields of count elements at *p and walks on past their
// members; false when the block does not have that shape.
bool scrubArray(uint8_t **p, uint32_t *left, uint32_t count, const Level &level, int depth)
{
    // Strikes, glyph entries and bytes run at depths 0, 1 and 2, so the limit only stops a longer
    // or circular chain of levels.
    if (depth > 4)
        return false;
    // Multiplied in 64 bits: in 32 bits, 0x10000000 elements of 16 bytes would wrap to 0 and pass
    // the test below.
    const uint64_t bytes = uint64_t(count) * level.elementSize;
    if (bytes > *left)
        return false;
    uint8_t *elements = *p;
    for (uint32_t i = 0; i < count; ++i)
        for (int k = 0; k < level.pointerCount; ++k)
            std::memset(elements + uint64_t(i) * level.elementSize + level.pointers[k], 0, sizeof(void *));
    *p += bytes;
    *left -= uint32_t(bytes);
    if (!level.child)
        return true;
    // The members follow the whole element array, one count with its items per element. Two glyph
    // entries with 3 and 0 image bytes are stored as 2, both entries, 3, the three bytes, 0.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t n = 0;
        if (!readCount(p, left, &n) || !scrubArray(p, left, n, *level.child, depth + 1))
            return false;
    }
    return true;
}

} // namespace

dynArray *tteblcBitmapSizeTableAccessor(void *table, int index, dynArray *d, int mode)
{
    auto *t = static_cast<EblcRecord *>(table);
    if (!t || index != 0)
        return nullptr;
    return dynArrayMember(&t->strikeCount, &t->strikes, d, mode, tteblcBitmapSizeChildAccessor,
                        tteblcCompareStrikeSize, tteblcBitmapSizeInit);
}

dynArray *tteblcBitmapSizeChildAccessor(void *strike, int index, dynArray *d, int mode)
{
    auto *s = static_cast<EblcStrike *>(strike);
    if (!s || index != 0)
        return nullptr;
    // The strike's embedded list: its glyph count and glyphs; its flags stay.
    return dynArrayMember(&s->glyphCount, &s->glyphs, d, mode, tteblcGlyphBitmapAccessor, tteblcCompareGlyphIndex,
                        nullptr);
}

dynArray *tteblcStrikeListAccessor(void *list, int index, dynArray *d, int mode)
{
    auto *l = static_cast<EblcStrikeList *>(list);
    if (!l || index != 0)
        return nullptr;
    return dynArrayMember(&l->glyphCount, &l->glyphs, d, mode, tteblcGlyphBitmapAccessor, tteblcCompareGlyphIndex,
                        nullptr);
}

void tteblcBitmapSizeInit(void *strike, int mode)
{
    auto *s = static_cast<EblcStrike *>(strike);
    if (!s || mode != DYNARRAY_INIT)
        return;
    s->bitDepth = 1;
    s->flags = EBLC_STRIKE_HORIZONTAL;
    s->state = EBLC_STATE_REBUILD;
}

SfntStatus tteblcCopyRange(void *out, uint32_t *size, void *owner, DynArrayAccessor accessor, uint32_t first,
                           uint32_t n)
{
    const Level *level = accessor == tteblcBitmapSizeTableAccessor ? &kStrikes
                         : accessor == tteblcBitmapSizeChildAccessor || accessor == tteblcStrikeListAccessor
                             ? &kGlyphs
                             : nullptr;
    if (!level) {
        if (size)
            *size = 0;
        return DYNARRAY_NO_ACCESSOR;
    }
    // Kept before the call, because the copy reports its own size through the same variable.
    const uint32_t room = size ? *size : 0;
    SfntStatus st = dynArrayMemberCopyRange(out, size, owner, 0, accessor, first, n);
    // Without a buffer, or with a size above the room, there is no complete block to walk.
    if (st != DYNARRAY_OK || !out || !size || *size > room)
        return st;
    auto *p = static_cast<uint8_t *>(out);
    uint32_t left = *size, count = 0;
    if (*size == 0)
        return DYNARRAY_OK;
    // Leftover bytes count as a mismatch too, since addresses could still stand in the part not
    // walked.
    if (!readCount(&p, &left, &count) || !scrubArray(&p, &left, count, *level, 0) || left != 0) {
        // A block that cannot be scrubbed is not handed out.
        std::memset(out, 0, *size);
        *size = 0;
        return DYNARRAY_SHAPE_DIFFERS;
    }
    return DYNARRAY_OK;
}
