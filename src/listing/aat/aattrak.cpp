// 'trak': the track kerning data of horizontal and vertical text.
#include "aatlister.h"

#include <cstdlib>

namespace {

// Fills one TrakData block from the position offset. The offsets found inside it, e.offset and
// sizeTableOffset, count from the start of bytes, not from the block. The block goes into *out
// before anything can fail, so after an error the caller still reaches the partly read block and
// must release it.
SfntStatus readData(const uint8_t *bytes, uint32_t length, uint16_t offset, TrakData **out)
{
    auto *d = aatArray<TrakData>(1);
    *out = d;
    if (!d)
        return 7002;
    SfntCursor c = sfntCursor(bytes, length, offset);
    const uint16_t tracks = sfntU16(&c);
    const uint16_t sizes = sfntU16(&c);
    d->nSizes = sizes;
    d->sizeTableOffset = sfntU32(&c);
    // A track entry takes 8 bytes (4 + 2 + 2), so 3 tracks need 24 bytes. The test comes before
    // the allocation, so a count the data cannot back reserves no memory.
    if (c.failed || !aatRoom(&c, tracks, 8))
        return 7006;
    d->tracks = aatArray<TrakEntry>(tracks);
    if (!d->tracks)
        return 7002;
    // Set once the array exists, because freeData uses this count to walk the entries.
    d->nTracks = tracks;
    for (uint32_t i = 0; i < tracks; ++i) {
        TrakEntry &e = d->tracks[i];
        e.track = sfntS32(&c);
        e.nameIndex = sfntU16(&c);
        e.offset = sfntU16(&c);
        // A second cursor reads the values, so c stays at the next track entry.
        SfntCursor v = sfntCursor(bytes, length, e.offset);
        if (!aatRoom(&v, sizes, 2))
            return 7006;
        e.values = aatArray<int16_t>(sizes);
        if (!e.values)
            return 7002;
        for (uint32_t k = 0; k < sizes; ++k)
            e.values[k] = sfntS16(&v);
    }
    // One size array serves all tracks of the block: values[k] of a track belongs to sizes[k].
    SfntCursor s = sfntCursor(bytes, length, d->sizeTableOffset);
    if (d->sizeTableOffset > length || !aatRoom(&s, sizes, 4))
        return 7006;
    d->sizes = aatArray<int32_t>(sizes);
    if (!d->sizes)
        return 7002;
    for (uint32_t k = 0; k < sizes; ++k)
        d->sizes[k] = sfntS32(&s);
    return 0;
}

// Copes with a block whose reading stopped halfway: arrays not yet allocated must be null, and
// free ignores those. Clearing the caller's pointer makes a second call harmless.
void freeData(TrakData **data)
{
    TrakData *d = *data;
    if (!d)
        return;
    for (uint32_t i = 0; d->tracks && i < d->nTracks; ++i)
        free(d->tracks[i].values);
    free(d->tracks);
    free(d->sizes);
    free(d);
    *data = nullptr;
}

void writeData(FILE *f, AatNames *names, const TrakData *d, bool horizontal)
{
    if (horizontal) {
        aatLine(f, "   TrackData table for horizontal text");
        aatLine(f, "   -----------------------------------");
    } else {
        aatLine(f, "   TrackData table for vertical text");
        aatLine(f, "   ---------------------------------");
    }
    aatEmpty(f);
    aatLine(f, "   NTracks:         %6d", int(d->nTracks));
    aatLine(f, "   NSizes:          %6d", int(d->nSizes));
    aatLine(f, "   SizeTableOffset: %6d", int(d->sizeTableOffset));
    aatEmpty(f);
    for (uint32_t i = 0; d->tracks && i < d->nTracks && !ferror(f); ++i) {
        const TrakEntry &e = d->tracks[i];
        aatLine(f, "   %3d. Track", int(i + 1));
        aatLine(f, "   ----------");
        aatEmpty(f);
        aatLine(f, "   Track:          %6.4f", aatFixed(e.track));
        // Indexes outside 256 to 32767 print "unknown" without a lookup: 255 is not looked up, 256
        // is.
        const bool named = e.nameIndex >= 256 && e.nameIndex <= 32767;
        aatLine(f, "   NameIndex:  %6d ('%s')", int(e.nameIndex), named ? aatName(names, e.nameIndex) : "unknown");
        aatLine(f, "   Offset:     %6d", int(e.offset));
        aatEmpty(f);
        aatLine(f, "   PointSize:    Value:");
        aatLine(f, "   --------------------");
        aatEmpty(f);
        for (uint32_t k = 0; d->sizes && e.values && k < d->nSizes; ++k)
            aatLine(f, "    %6.0f      %6d", aatFixed(d->sizes[k]), int(e.values[k]));
        aatEmpty(f, 2);
    }
}

// The names are fetched once, serve both directions, and must be released after the last writeData
// call.
void writeTrak(FILE *f, SfntFont *font, const SfntTableEntry *entry, const TrakTable *t)
{
    AatNames names = aatNames(font);
    aatBanner(f, "   ***** 'trak' - track kerning table *****", entry);
    aatLine(f, "   Track kerning table header");
    aatLine(f, "   --------------------------");
    aatEmpty(f);
    aatLine(f, "   Version:          %6.4f", aatFixed(int32_t(t->version)));
    aatLine(f, "   Format:       %6d", int(t->format));
    aatLine(f, "   HorizOffset:  %6d", int(t->horizOffset));
    aatLine(f, "   VertOffset:   %6d", int(t->vertOffset));
    aatLine(f, "   Reserved:     %6d", int(t->reserved));
    aatEmpty(f);
    if (t->horizOffset && t->horizontal)
        writeData(f, &names, t->horizontal, true);
    if (t->vertOffset && t->vertical)
        writeData(f, &names, t->vertical, false);
    aatEmpty(f);
    aatNamesFree(&names);
}

} // namespace

// An offset of zero means that the direction has no data, and its pointer is left alone. After an
// error *out may hold a partly read table, which the caller passes to SfntFreeTrak.
SfntStatus SfntExtIntTrak(const uint8_t *bytes, TrakTable **out, uint32_t length)
{
    auto *t = aatArray<TrakTable>(1);
    *out = t;
    if (!t)
        return 7002;
    SfntCursor c = sfntCursor(bytes, length);
    t->version = sfntU32(&c);
    t->format = sfntU16(&c);
    t->horizOffset = sfntU16(&c);
    t->vertOffset = sfntU16(&c);
    t->reserved = sfntU16(&c);
    if (c.failed)
        return 7006;
    if (t->horizOffset)
        if (const SfntStatus s = readData(bytes, length, t->horizOffset, &t->horizontal))
            return s;
    if (t->vertOffset)
        if (const SfntStatus s = readData(bytes, length, t->vertOffset, &t->vertical))
            return s;
    return 0;
}

// Accepts a null argument or an empty pointer. A direction that was not read is null, and freeData
// returns at once for it.
void SfntFreeTrak(TrakTable **table)
{
    if (!table || !*table)
        return;
    freeData(&(*table)->horizontal);
    freeData(&(*table)->vertical);
    free(*table);
    *table = nullptr;
}

// What SfntExtIntTrak allocates, SfntFreeTrak releases; writeTrak in between just reads the table.
uint16_t ttdumpTrak(SfntFont *font, const char *path)
{
    return aatList<TrakTable>(font, path, "trak", 33, SfntExtIntTrak, SfntFreeTrak, writeTrak);
}
