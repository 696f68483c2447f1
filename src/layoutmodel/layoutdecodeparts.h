#pragma once
// Bounds and budget checks shared by the GSUB/GPOS subtable decoders: every
// read goes through a cursor over the whole table, every offset is followed
// through follow(), every element charged against the table's budget. The
// first failure is kept in ctx->damage and ends the table's decode.
#include "layoutalloc.h"
#include "layoutformats.h"
#include "sfntcursor.h"

#include <cstdint>
#include <cstring>

inline bool hurt(LayoutDecodeContext *ctx, SfntStatus status = SFNT_INVALID)
{
    if (!ctx->damage && status)
        ctx->damage = status;
    return false;
}

inline bool spend(LayoutDecodeContext *ctx, uint64_t n)
{
    if (n > ctx->budget)
        return hurt(ctx);
    ctx->budget -= n;
    return true;
}

inline SfntCursor cursorAt(const LayoutDecodeContext *ctx, size_t pos)
{
    return sfntCursor(ctx->bytes, ctx->length, pos);
}

inline bool fits(LayoutDecodeContext *ctx, const SfntCursor *c, uint64_t bytes)
{
    return (bytes <= SIZE_MAX && sfntFits(c, size_t(bytes))) || hurt(ctx);
}

inline bool intact(LayoutDecodeContext *ctx, const SfntCursor *c) { return !c->failed || hurt(ctx); }

// The position base + offset. An offset of 0 marks an absent part (false, no
// damage); one that leads to or past the table's end is damage.
inline bool follow(LayoutDecodeContext *ctx, size_t base, uint64_t offset, size_t *pos)
{
    if (offset == 0 || ctx->damage)
        return false;
    const uint64_t at = uint64_t(base) + offset;
    if (at >= ctx->length)
        return hurt(ctx);
    *pos = size_t(at);
    return true;
}

// count zero-filled elements, null for none.
template <class T> inline bool allocate(LayoutDecodeContext *ctx, uint64_t count, T **out)
{
    *out = nullptr;
    if (count == 0)
        return true;
    if (!spend(ctx, count))
        return false;
    *out = layoutArray<T>(size_t(count));
    return *out || hurt(ctx, SFNT_NO_MEMORY);
}

// One zero-filled record, the owner's pointer set before anything can fail so
// that the release finds what was built.
template <class T> inline T *newRecord(LayoutDecodeContext *ctx, void **owner)
{
    T *record = nullptr;
    allocate(ctx, 1, &record);
    *owner = record;
    return record;
}

// The extent bytes at pos (already checked to lie inside the table) in a new
// block, charged like as many elements; false on failure.
inline bool keepBytes(LayoutDecodeContext *ctx, size_t pos, uint64_t extent, uint8_t **out)
{
    if (!allocate(ctx, extent, out))
        return false;
    if (extent)
        std::memcpy(*out, ctx->bytes + pos, size_t(extent));
    return true;
}
