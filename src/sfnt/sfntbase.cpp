/*
 * Reads an OpenType BASE table into an editable record and writes such a record back. Reading
 * first parses the bytes, with bounds checks, into structs that mirror the file and keep its
 * offsets, then converts those into scripts that own their baseline values, min/max extents and
 * device bytes. Writing copies each axis, puts every script's values in the order of one sorted
 * tag list, plans the block sizes and only then emits bytes, with fixups for the header offsets.
 * The accessor functions describe the nested arrays to dynArray, which copies and frees them in
 * depth.
 */
#include "sfntbase.h"

#include "sfntcursor.h"
#include "ttoutbuffer.h"
#include "zovalloc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Packs the first character into the highest byte, so comparing two numbers orders the tags by
// their bytes: latn becomes 0x6C61746E. The uint8_t casts stop a signed char from spreading its
// sign bit over the other bytes.
constexpr uint32_t tagOf(const char (&s)[5])
{
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8)
           | uint8_t(s[3]);
}

// Compares instead of subtracting, because the difference of two 32-bit tags need not fit an int.
int compareTags(uint32_t a, uint32_t b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

template <class T> T *allocArray(uint64_t n)
{
    // Tested by division, before the product is cast to int. For n = 0 the call below still asks
    // for one element, so a null result means failure and not an empty array.
    if (n > uint64_t(INT32_MAX) / sizeof(T))
        return nullptr;
    return static_cast<T *>(ttCalloc(int(sizeof(T) * (n ? n : 1))));
}

// --- Accessors

template <class T>
dynArray *member16(uint16_t *count, T **data, DynArrayAccessor accessor, DynArrayCompare compare,
                   DynArrayElementHook hook, dynArray *d, int mode)
{
    // Write mode stores the state of d in the owner's fields; the other modes describe those
    // fields to d. The count field has 16 bits, so 65536 elements are refused before the owner is
    // touched.
    if (mode & DYNARRAY_WRITE) {
        if (d->count > 0xFFFF)
            return nullptr;
        *count = uint16_t(d->count);
        *data = static_cast<T *>(d->data);
        return d;
    }
    // Before a load the fields hold another array's pointers.
    const bool load = mode == DYNARRAY_READ_FOR_LOAD;
    return dynArrayInit(load ? 0 : *count, load ? nullptr : *data, sizeof(T), accessor, compare, hook, d);
}

// Device bytes are the innermost level: they have no member arrays, no order and no default
// contents, hence the three null hooks.
dynArray *deviceAccess(BaseCoord *c, dynArray *d, int mode)
{
    return member16(&c->deviceLength, &c->device, nullptr, nullptr, nullptr, d, mode);
}

dynArray *valueMembers(void *owner, int index, dynArray *d, int mode)
{
    auto *v = static_cast<BaseValue *>(owner);
    return v && d && index == 0 ? deviceAccess(&v->coord, d, mode) : nullptr;
}

dynArray *extentMembers(void *owner, int index, dynArray *d, int mode)
{
    auto *e = static_cast<BaseExtent *>(owner);
    if (!e || !d || index < 0 || index > 1)
        return nullptr;
    return deviceAccess(index == 0 ? &e->min : &e->max, d, mode);
}

// Index 0 is the script's values and index 1 its extents. Both inner arrays are passed with index
// 0, since their accessors know only that one.
dynArray *scriptMembers(void *owner, int index, dynArray *d, int mode)
{
    auto *s = static_cast<BaseScript *>(owner);
    if (!s)
        return nullptr;
    if (index == 0)
        return BaseValueArrayAccess(&s->values, 0, d, mode);
    if (index == 1)
        return BaseExtentArrayAccess(&s->extents, 0, d, mode);
    return nullptr;
}

// The root of the nesting: indexes 0 and 1 are the two axes, index 2 the bytes of the variation
// store, whose length does not go through the 16-bit check of member16.
dynArray *tableMembers(void *owner, int index, dynArray *d, int mode)
{
    auto *t = static_cast<BaseTable *>(owner);
    if (!t || !d)
        return nullptr;
    if (index == 0)
        return BaseScriptArrayAccess(&t->horizAxis, 0, d, mode);
    if (index == 1)
        return BaseScriptArrayAccess(&t->vertAxis, 0, d, mode);
    if (index != 2)
        return nullptr;
    if (mode & DYNARRAY_WRITE) {
        t->varStoreLength = d->count;
        t->varStore = static_cast<uint8_t *>(d->data);
        return d;
    }
    const bool load = mode == DYNARRAY_READ_FOR_LOAD;
    return dynArrayInit(load ? 0 : t->varStoreLength, load ? nullptr : t->varStore, 1, nullptr, nullptr, nullptr,
                        d);
}

// The default baseline tag only decides between scripts with equal script tags.
int compareScripts(const void *a, const void *b)
{
    auto *x = static_cast<const BaseScript *>(a), *y = static_cast<const BaseScript *>(b);
    const int c = compareTags(x->scriptTag, y->scriptTag);
    return c ? c : compareTags(x->defaultBaselineTag, y->defaultBaselineTag);
}

int compareValues(const void *a, const void *b)
{
    return compareTags(static_cast<const BaseValue *>(a)->baselineTag,
                       static_cast<const BaseValue *>(b)->baselineTag);
}

// Feature tag 0, the language system's own min/max, sorts before its features.
int compareExtents(const void *a, const void *b)
{
    auto *x = static_cast<const BaseExtent *>(a), *y = static_cast<const BaseExtent *>(b);
    const int c = compareTags(x->langSysTag, y->langSysTag);
    return c ? c : compareTags(x->featureTag, y->featureTag);
}

void initScript(void *element, int mode)
{
    if (mode != DYNARRAY_INIT)
        return;
    auto *s = static_cast<BaseScript *>(element);
    s->scriptTag = tagOf("latn");
    s->defaultBaselineTag = tagOf("romn");
}

void initValue(void *element, int mode)
{
    if (mode != DYNARRAY_INIT)
        return;
    auto *v = static_cast<BaseValue *>(element);
    v->baselineTag = tagOf("romn");
    v->coord.format = 1;
}

// Format 1 makes both ends present; format 0 would count as absent when the table is written.
void initExtent(void *element, int mode)
{
    if (mode != DYNARRAY_INIT)
        return;
    auto *e = static_cast<BaseExtent *>(element);
    e->min.format = 1;
    e->max.format = 1;
}

// Lack of memory keeps its own status, while any other dynArray failure is reported as invalid.
SfntStatus fromDynArray(SfntStatus st)
{
    return st == DYNARRAY_OK ? SfntStatus(SFNT_OK)
                             : st == DYNARRAY_NO_MEMORY ? SfntStatus(SFNT_NO_MEMORY) : SfntStatus(SFNT_INVALID);
}

// --- File structure decoder

struct Reader {
    const uint8_t *bytes;
    uint32_t length;
    uint32_t budget; // records still allowed
};

// Positions are 64-bit, so adding up offsets cannot wrap. A position at or past the end gives a
// cursor that has already failed, and callers find that out by testing failed after their reads.
SfntCursor cursorAt(const Reader *r, uint64_t pos)
{
    SfntCursor c = sfntCursor(r->bytes, r->length);
    if (pos >= r->length)
        c.failed = true;
    else
        c.pos = size_t(pos);
    return c;
}

// Checks that n records of size bytes follow and counts them against the
// budget, before anything is allocated for them.
bool take(Reader *r, const SfntCursor *c, uint32_t n, uint32_t size)
{
    // The budget is shared by the whole table. Many offsets may lead to the same bytes, so the
    // size check alone would let a small input unfold into a huge number of records.
    if (!sfntFits(c, size_t(n) * size) || n > r->budget)
        return false;
    r->budget -= n;
    return true;
}

// Measures a device table without unpacking its deltas, because the bytes are later copied as they
// are. A last size below the first counts as the 6-byte header alone.
SfntStatus deviceLength(const Reader *r, uint64_t start, uint16_t *out)
{
    SfntCursor c = cursorAt(r, start);
    const uint16_t startSize = sfntU16(&c);
    const uint16_t endSize = sfntU16(&c);
    const uint16_t deltaFormat = sfntU16(&c);
    if (c.failed)
        return SFNT_INVALID;
    uint64_t length = 6;
    // Formats 1 to 3 pack 2, 4 or 8 bits per size; a variation index (0x8000)
    // and unknown formats are the header alone.
    if (deltaFormat >= 1 && deltaFormat <= 3 && endSize >= startSize) {
        // Sizes 12 to 20 in format 2 are 9 entries, 9 << 2 = 36 bits, which round up to 3 words: 6
        // + 6 = 12 bytes.
        const uint64_t bits = (uint64_t(endSize) - startSize + 1) << deltaFormat;
        length += 2 * ((bits + 15) / 16);
    }
    // The result must fit 16 bits: format 3 over all 65536 sizes would need 65542 bytes and is
    // refused.
    if (length > 0xFFFF || !sfntRangeFits(&c, start, length))
        return SFNT_INVALID;
    *out = uint16_t(length);
    return SFNT_OK;
}

SfntStatus readCoord(Reader *r, uint64_t base, uint16_t offset, BaseCoordPart *p)
{
    // Kept even when it is 0, because convertCoord uses it to tell an absent coordinate from one
    // that was read.
    p->offset = offset;
    if (!offset)
        return SFNT_OK;
    const uint64_t pos = base + offset;
    SfntCursor c = cursorAt(r, pos);
    p->format = sfntU16(&c);
    switch (p->format) {
    case 1:
        p->coordinate = sfntS16(&c);
        break;
    case 2:
        p->coordinate = sfntS16(&c);
        p->referenceGlyph = sfntU16(&c);
        p->baseCoordPoint = sfntU16(&c);
        break;
    case 3:
        p->coordinate = sfntS16(&c);
        p->deviceOffset = sfntU16(&c);
        if (!c.failed && p->deviceOffset) {
            // An absolute position in the table, so that convertCoord can copy without knowing the
            // base. The deviceLength call below also checks that the bytes lie inside the input,
            // which that copy relies on.
            p->deviceStart = uint32_t(pos + p->deviceOffset);
            if (deviceLength(r, pos + p->deviceOffset, &p->deviceLength))
                return SFNT_INVALID;
        }
        break;
    default:
        // An unknown format is reported but does not fail the read. The number stays in the part,
        // and planScript later refuses to write any above 3.
        if (!c.failed)
            std::printf("fillBaseCoordFormatx: UNKNOWN FORMAT for BaseCoordFormat %d\n", p->format);
        break;
    }
    return c.failed ? SfntStatus(SFNT_INVALID) : SfntStatus(SFNT_OK);
}

SfntStatus readMinMax(Reader *r, uint64_t pos, BaseMinMaxPart *m)
{
    SfntCursor c = cursorAt(r, pos);
    const uint16_t minOffset = sfntU16(&c);
    const uint16_t maxOffset = sfntU16(&c);
    const uint16_t count = sfntU16(&c);
    // A feature record takes 8 bytes: a 4-byte tag and two 2-byte offsets, both counted from pos,
    // the start of this min/max table.
    if (c.failed || !take(r, &c, count, 8))
        return SFNT_INVALID;
    SfntStatus st = readCoord(r, pos, minOffset, &m->min);
    if (!st)
        st = readCoord(r, pos, maxOffset, &m->max);
    if (st || !count)
        return st;
    m->features = allocArray<BaseFeatMinMaxPart>(count);
    if (!m->features)
        return SFNT_NO_MEMORY;
    m->featMinMaxCount = count;
    uint16_t offsets[2];
    for (uint32_t i = 0; i < count && !st; ++i) {
        // c walks the records while readCoord opens a cursor of its own, so following an offset
        // does not disturb the walk.
        m->features[i].tag = sfntU32(&c);
        offsets[0] = sfntU16(&c);
        offsets[1] = sfntU16(&c);
        st = readCoord(r, pos, offsets[0], &m->features[i].min);
        if (!st)
            st = readCoord(r, pos, offsets[1], &m->features[i].max);
    }
    return st;
}

SfntStatus readBaseValues(Reader *r, uint64_t pos, BaseScriptPart *s)
{
    SfntCursor c = cursorAt(r, pos);
    s->defaultBaselineIndex = sfntU16(&c);
    const uint16_t count = sfntU16(&c);
    if (c.failed || !take(r, &c, count, 2))
        return SFNT_INVALID;
    if (!count)
        return SFNT_OK;
    s->coords = allocArray<BaseCoordPart>(count);
    if (!s->coords)
        return SFNT_NO_MEMORY;
    s->baseCoordCount = count;
    SfntStatus st = SFNT_OK;
    for (uint32_t i = 0; i < count && !st; ++i) {
        const uint16_t offset = sfntU16(&c);
        // A zero offset is reported but keeps its slot, since convertScript matches values to
        // baseline tags by index.
        if (!offset)
            std::printf("fillBaseScriptTable: missing baseline value at index %u (i.e. offset is 0)\n", i);
        st = readCoord(r, pos, offset, &s->coords[i]);
    }
    return st;
}

SfntStatus readScript(Reader *r, uint64_t pos, BaseScriptPart *s)
{
    SfntCursor c = cursorAt(r, pos);
    s->baseValuesOffset = sfntU16(&c);
    s->defaultMinMaxOffset = sfntU16(&c);
    const uint16_t count = sfntU16(&c);
    if (c.failed || !take(r, &c, count, 6))
        return SFNT_INVALID;
    if (count) {
        s->langSys = allocArray<BaseLangSysPart>(count);
        if (!s->langSys)
            return SFNT_NO_MEMORY;
        // Set only once the array exists, so the count never promises records that are not there.
        s->baseLangSysCount = count;
    }
    SfntStatus st = SFNT_OK;
    // All records are read before any offset is followed; the second loop then stops at the first
    // error. A zero offset leaves that language system without data.
    for (uint32_t i = 0; i < count; ++i) {
        s->langSys[i].tag = sfntU32(&c);
        s->langSys[i].minMaxOffset = sfntU16(&c);
    }
    for (uint32_t i = 0; i < count && !st; ++i)
        if (s->langSys[i].minMaxOffset)
            st = readMinMax(r, pos + s->langSys[i].minMaxOffset, &s->langSys[i].minMax);
    // Base values and default min/max are both optional, and both offsets count from the start of
    // the script table.
    if (!st && s->baseValuesOffset)
        st = readBaseValues(r, pos + s->baseValuesOffset, s);
    if (!st && s->defaultMinMaxOffset)
        st = readMinMax(r, pos + s->defaultMinMaxOffset, &s->defaultMinMax);
    return st;
}

SfntStatus readAxis(Reader *r, uint64_t pos, BaseAxisPart *a)
{
    SfntCursor c = cursorAt(r, pos);
    a->baseTagListOffset = sfntU16(&c);
    a->baseScriptListOffset = sfntU16(&c);
    if (c.failed)
        return SFNT_INVALID;
    if (a->baseTagListOffset) {
        SfntCursor t = cursorAt(r, pos + a->baseTagListOffset);
        const uint16_t count = sfntU16(&t);
        // The tag list is checked for size but not charged to the budget: an axis has just one,
        // with at most 65535 tags.
        if (t.failed || !sfntFits(&t, size_t(count) * 4))
            return SFNT_INVALID;
        a->baseTags = allocArray<uint32_t>(count);
        if (!a->baseTags)
            return SFNT_NO_MEMORY;
        a->baseTagCount = count;
        for (uint32_t i = 0; i < count; ++i)
            a->baseTags[i] = sfntU32(&t);
    }
    if (!a->baseScriptListOffset)
        return SFNT_OK;
    // Script offsets count from the script list and not from the axis table, so this position is
    // the base for readScript.
    const uint64_t listPos = pos + a->baseScriptListOffset;
    SfntCursor l = cursorAt(r, listPos);
    const uint16_t count = sfntU16(&l);
    if (l.failed || !take(r, &l, count, 6))
        return SFNT_INVALID;
    if (!count)
        return SFNT_OK;
    a->scripts = allocArray<BaseScriptPart>(count);
    if (!a->scripts)
        return SFNT_NO_MEMORY;
    a->baseScriptCount = count;
    for (uint32_t i = 0; i < count; ++i) {
        a->scripts[i].tag = sfntU32(&l);
        a->scripts[i].offset = sfntU16(&l);
    }
    SfntStatus st = SFNT_OK;
    // A script record without table reads as a script without data.
    for (uint32_t i = 0; i < count && !st; ++i)
        if (a->scripts[i].offset)
            st = readScript(r, listPos + a->scripts[i].offset, &a->scripts[i]);
    return st;
}

// The bytes of an item variation store: every part its offsets reach.
SfntStatus varStoreLength(const Reader *r, uint64_t pos, uint32_t *out)
{
    SfntCursor c = cursorAt(r, pos);
    sfntU16(&c); // format
    const uint32_t regionListOffset = sfntU32(&c);
    const uint16_t dataCount = sfntU16(&c);
    if (c.failed || !sfntFits(&c, size_t(dataCount) * 4))
        return SFNT_INVALID;
    // Tracks the furthest byte reached so far, because the parts may lie in any order and may
    // overlap.
    uint64_t end = c.pos + uint64_t(dataCount) * 4;
    if (regionListOffset) {
        SfntCursor g = cursorAt(r, pos + regionListOffset);
        const uint16_t axisCount = sfntU16(&g);
        const uint16_t regionCount = sfntU16(&g);
        // Each region holds three 2-byte values per axis, hence 6 bytes; 2 axes and 4 regions take
        // 48.
        const uint64_t size = 6ull * axisCount * regionCount;
        if (g.failed || !sfntFits(&g, size_t(size)))
            return SFNT_INVALID;
        end = std::max<uint64_t>(end, g.pos + size);
    }
    for (uint32_t i = 0; i < dataCount; ++i) {
        const uint32_t offset = sfntU32(&c);
        if (!offset)
            continue;
        SfntCursor d = cursorAt(r, pos + offset);
        const uint16_t itemCount = sfntU16(&d);
        const uint16_t wordDeltaCount = sfntU16(&d);
        const uint16_t regionIndexCount = sfntU16(&d);
        const uint32_t words = wordDeltaCount & 0x7FFF;
        if (d.failed || words > regionIndexCount)
            return SFNT_INVALID;
        // The high bit doubles both widths. With 5 region indexes and a count of 0x8002, a row
        // takes 4 * 2 + 2 * 3 = 14 bytes; with 0x0002 it takes 2 * 2 + 3 = 7.
        const uint64_t row = (wordDeltaCount & 0x8000) ? 4ull * words + 2ull * (regionIndexCount - words)
                                                        : 2ull * words + (regionIndexCount - words);
        // The region indexes come first, 2 bytes each, followed by one row per item.
        const uint64_t size = 2ull * regionIndexCount + row * itemCount;
        if (!sfntFits(&d, size_t(size)))
            return SFNT_INVALID;
        end = std::max<uint64_t>(end, d.pos + size);
    }
    *out = uint32_t(end - pos);
    return SFNT_OK;
}

void freeMinMax(BaseMinMaxPart *m)
{
    free(m->features);
    m->features = nullptr;
    m->featMinMaxCount = 0;
}

void freeAxisPart(BaseAxisPart *a)
{
    // The coordinates hold only positions into the input, not device bytes of their own, so
    // nothing lies deeper than these arrays. Inner arrays go first, since their pointers are
    // stored in the outer ones.
    for (uint32_t i = 0; a->scripts && i < a->baseScriptCount; ++i) {
        BaseScriptPart &s = a->scripts[i];
        for (uint32_t k = 0; s.langSys && k < s.baseLangSysCount; ++k)
            freeMinMax(&s.langSys[k].minMax);
        free(s.langSys);
        free(s.coords);
        freeMinMax(&s.defaultMinMax);
    }
    free(a->scripts);
    free(a->baseTags);
    *a = BaseAxisPart{};
}

// --- Conversion into the editable record

SfntStatus convertCoord(const BaseCoordPart &p, const uint8_t *bytes, BaseCoord *out)
{
    // An offset of 0 becomes format 0, the mark for an absent coordinate that coordSize and
    // layCoords look for.
    out->format = p.offset ? p.format : 0;
    out->coordinate = p.coordinate;
    out->referenceGlyph = p.referenceGlyph;
    out->baseCoordPoint = p.baseCoordPoint;
    if (out->format != 3)
        return SFNT_OK;
    // Marks the device state as taken from the input, so that an empty device is written back as
    // none. Without this mark putCoord writes kEmptyDevice instead.
    out->deviceKept = 1;
    if (!p.deviceLength)
        return SFNT_OK;
    out->device = allocArray<uint8_t>(p.deviceLength);
    if (!out->device)
        return SFNT_NO_MEMORY;
    memcpy(out->device, bytes + p.deviceStart, p.deviceLength);
    out->deviceLength = p.deviceLength;
    return SFNT_OK;
}

SfntStatus appendExtent(BaseExtentArray *a, uint32_t langSysTag, uint32_t featureTag, const BaseCoordPart &min,
                        const BaseCoordPart &max, const uint8_t *bytes)
{
    // There is no capacity check, because convertScript counts the records before allocating. The
    // count is raised before the coordinates are converted, so that clean-up after an error still
    // reaches a device already copied.
    BaseExtent &e = a->extents[a->count++];
    e.langSysTag = langSysTag;
    e.featureTag = featureTag;
    SfntStatus st = convertCoord(min, bytes, &e.min);
    return st ? st : convertCoord(max, bytes, &e.max);
}

SfntStatus appendMinMax(BaseExtentArray *a, uint32_t langSysTag, const BaseMinMaxPart &m, bool own,
                        const uint8_t *bytes)
{
    // Flattens one min/max table: its own pair goes under feature tag 0, followed by one extent
    // per feature. own is false only for a default table that has no pair of its own.
    SfntStatus st = own ? appendExtent(a, langSysTag, 0, m.min, m.max, bytes) : SfntStatus(SFNT_OK);
    for (uint32_t i = 0; i < m.featMinMaxCount && !st; ++i)
        st = appendExtent(a, langSysTag, m.features[i].tag, m.features[i].min, m.features[i].max, bytes);
    return st;
}

SfntStatus convertScript(const BaseAxisPart &axis, const BaseScriptPart &p, const uint8_t *bytes, BaseScript *s)
{
    s->scriptTag = p.tag;
    // An index beyond the tag list gives tag 0 and does not fail the read; values beyond the list
    // are treated the same way below.
    s->defaultBaselineTag = p.defaultBaselineIndex < axis.baseTagCount ? axis.baseTags[p.defaultBaselineIndex] : 0;
    if (p.baseCoordCount) {
        s->values.values = allocArray<BaseValue>(p.baseCoordCount);
        if (!s->values.values)
            return SFNT_NO_MEMORY;
        s->values.count = p.baseCoordCount;
        for (uint32_t j = 0; j < p.baseCoordCount; ++j) {
            s->values.values[j].baselineTag = j < axis.baseTagCount ? axis.baseTags[j] : 0;
            if (SfntStatus st = convertCoord(p.coords[j], bytes, &s->values.values[j].coord))
                return st;
        }
    }
    const BaseMinMaxPart &def = p.defaultMinMax;
    // An offset alone is not enough: a default table may hold nothing but features, and then no
    // empty pair is added for it.
    const bool ownDefault = p.defaultMinMaxOffset && (def.min.offset || def.max.offset);
    // Counts exactly what the appendMinMax calls below will store. A default pair with 2 features
    // and one language system with 3 features need 1 + 2 + 1 + 3 = 7 extents.
    uint64_t n = (ownDefault ? 1 : 0) + def.featMinMaxCount;
    for (uint32_t i = 0; i < p.baseLangSysCount; ++i)
        n += 1 + p.langSys[i].minMax.featMinMaxCount;
    if (n > 0xFFFF)
        return SFNT_INVALID;
    if (!n)
        return SFNT_OK;
    s->extents.extents = allocArray<BaseExtent>(uint32_t(n));
    if (!s->extents.extents)
        return SFNT_NO_MEMORY;
    SfntStatus st = appendMinMax(&s->extents, 0, def, ownDefault, bytes);
    // Every language system keeps its own min/max, even an absent one, so
    // that its record survives a round trip.
    for (uint32_t i = 0; i < p.baseLangSysCount && !st; ++i)
        st = appendMinMax(&s->extents, p.langSys[i].tag, p.langSys[i].minMax, true, bytes);
    return st;
}

SfntStatus convertAxis(const BaseAxisPart &p, const uint8_t *bytes, BaseScriptArray *axis)
{
    if (!p.baseScriptCount)
        return SFNT_OK;
    axis->scripts = allocArray<BaseScript>(p.baseScriptCount);
    if (!axis->scripts)
        return SFNT_NO_MEMORY;
    // Set before the scripts are converted, so that after a failure SfntFreeBase also frees those
    // already filled.
    axis->count = p.baseScriptCount;
    for (uint32_t i = 0; i < p.baseScriptCount; ++i)
        if (SfntStatus st = convertScript(p, p.scripts[i], bytes, &axis->scripts[i]))
            return st;
    return SFNT_OK;
}

// --- Encoder

// Each axis is one segment of the output buffer. The offsets inside it are
// computed from the sizes of the blocks before them, so writing stays linear
// however many blocks a table has.

const uint8_t kEmptyDevice[8] = {0, 0, 0, 0, 0, 3, 0, 0};

// Must return exactly the number of bytes putCoord writes, because offsets are fixed from these
// sizes before the bytes go out. Format 3 without deviceKept takes 6 + 8 = 14 bytes.
uint32_t coordSize(const BaseCoord &c)
{
    switch (c.format) {
    case 1:
        return 4;
    case 2:
        return 8;
    case 3:
        return 6 + (c.deviceKept ? c.deviceLength : sizeof kEmptyDevice);
    default:
        return 0;
    }
}

void putCoord(ttOutBuffer *b, int32_t seg, const BaseCoord &c)
{
    if (!coordSize(c))
        return;
    ttOutBufferPutUShort(b, seg, c.format);
    ttOutBufferPutShort(b, seg, c.coordinate);
    if (c.format == 2) {
        ttOutBufferPutUShort(b, seg, c.referenceGlyph);
        ttOutBufferPutUShort(b, seg, c.baseCoordPoint);
    } else if (c.format == 3) {
        // A device follows directly after the three 16-bit fields, so its offset is 6; a kept but
        // empty one gets offset 0 and no bytes.
        const bool none = c.deviceKept && !c.deviceLength;
        ttOutBufferPutUShort(b, seg, none ? 0 : 6);
        if (c.deviceKept)
            ttOutBufferPutBytes(b, seg, c.device, c.deviceLength);
        else
            ttOutBufferPutBytes(b, seg, kEmptyDevice, sizeof kEmptyDevice);
    }
}

// Offsets of the coordinates laid out after a header of headerSize bytes; an
// absent one (format 0) gets 0. False when one does not fit.
bool layCoords(const BaseCoord *const *coords, uint32_t n, uint32_t headerSize, uint16_t *offsets)
{
    uint32_t at = headerSize;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t size = coordSize(*coords[i]);
        // With a 10-byte header and coordinates of format 1, absent and format 2, the offsets are
        // 10, 0 and 14. Only the start of a coordinate has to be within 16 bits; the last one may
        // run past that limit.
        offsets[i] = uint16_t(size ? at : 0);
        if (size && at > 0xFFFF)
            return false;
        at += size;
    }
    return true;
}

int indexOfTag(const BaseTagList &tags, uint32_t tag)
{
    // The binary search needs ascending tags, which is how BaseAxisTagList delivers them.
    const uint32_t *begin = tags.tags, *end = tags.tags + tags.count;
    const uint32_t *p = std::lower_bound(begin, end, tag);
    return p != end && *p == tag ? int(p - begin) : -1;
}

uint32_t valuesSize(const BaseScript &s)
{
    if (!s.values.count)
        return 0;
    // Two 16-bit header fields, an offset per value, then the coordinates: two values of format 1
    // take 4 + 4 + 8 = 16 bytes.
    uint32_t size = 4 + 2u * s.values.count;
    for (uint32_t i = 0; i < s.values.count; ++i)
        size += coordSize(s.values.values[i].coord);
    return size;
}

// The MinMax table of one language system tag from its extents, in ascending
// feature tag order: the first with feature tag 0 is its own min/max.
uint32_t minMaxSize(const BaseExtent *const *extents, uint32_t n)
{
    const bool own = n && extents[0]->featureTag == 0;
    // A 6-byte header plus 8 bytes per feature, where the table's own pair needs no feature
    // record. An own pair and two features, all in format 1, take 6 + 16 + 24 = 46 bytes.
    uint32_t size = 6 + 8 * (own ? n - 1 : n);
    for (uint32_t i = 0; i < n; ++i)
        size += coordSize(extents[i]->min) + coordSize(extents[i]->max);
    return size;
}

SfntStatus writeBaseValues(ttOutBuffer *b, int32_t seg, const BaseScript &s, const BaseTagList &tags)
{
    const uint32_t n = s.values.count;
    if (!n)
        return SFNT_OK;
    const BaseCoord **coords = allocArray<const BaseCoord *>(n);
    uint16_t *offsets = allocArray<uint16_t>(n);
    SfntStatus st = coords && offsets ? SfntStatus(SFNT_OK) : SfntStatus(SFNT_NO_MEMORY);
    for (uint32_t i = 0; i < n && !st; ++i)
        coords[i] = &s.values.values[i].coord;
    // Runs before the first byte is written, so an offset that does not fit fails the block as a
    // whole.
    if (!st && !layCoords(coords, n, 4 + 2 * n, offsets))
        st = SFNT_INVALID;
    if (!st) {
        const int index = indexOfTag(tags, s.defaultBaselineTag);
        // A default baseline tag that no value of the axis carries is written as index 0.
        ttOutBufferPutUShort(b, seg, uint16_t(index < 0 ? 0 : index));
        ttOutBufferPutUShort(b, seg, uint16_t(n));
        ttOutBufferPutUShorts(b, seg, offsets, n);
        for (uint32_t i = 0; i < n; ++i)
            putCoord(b, seg, *coords[i]);
    }
    free(coords);
    free(offsets);
    return st;
}

SfntStatus writeMinMax(ttOutBuffer *b, int32_t seg, const BaseExtent *const *extents, uint32_t n)
{
    const BaseExtent *own = n && extents[0]->featureTag == 0 ? extents[0] : nullptr;
    const uint32_t features = own ? n - 1 : n;
    const BaseExtent *const *feature = own ? extents + 1 : extents;
    // Has format 0 and therefore size 0, so a table without its own pair gets two zero offsets and
    // no bytes for them.
    static const BaseCoord absent{};
    // Slots 0 and 1 are the own pair and each feature adds two more: two features give 6 slots,
    // the first feature in 2 and 3.
    const uint32_t k = 2 + 2 * features;
    const BaseCoord **coords = allocArray<const BaseCoord *>(k);
    uint16_t *offsets = allocArray<uint16_t>(k);
    SfntStatus st = coords && offsets ? SfntStatus(SFNT_OK) : SfntStatus(SFNT_NO_MEMORY);
    if (!st) {
        coords[0] = own ? &own->min : &absent;
        coords[1] = own ? &own->max : &absent;
        for (uint32_t i = 0; i < features; ++i) {
            coords[2 + 2 * i] = &feature[i]->min;
            coords[3 + 2 * i] = &feature[i]->max;
        }
        if (!layCoords(coords, k, 6 + 8 * features, offsets))
            st = SFNT_INVALID;
    }
    if (!st) {
        ttOutBufferPutUShort(b, seg, offsets[0]);
        ttOutBufferPutUShort(b, seg, offsets[1]);
        ttOutBufferPutUShort(b, seg, uint16_t(features));
        for (uint32_t i = 0; i < features; ++i) {
            ttOutBufferPutULong(b, seg, feature[i]->featureTag);
            ttOutBufferPutUShort(b, seg, offsets[2 + 2 * i]);
            ttOutBufferPutUShort(b, seg, offsets[3 + 2 * i]);
        }
        // The same order as in the layout above, or the offsets already written would point to the
        // wrong coordinates.
        for (uint32_t i = 0; i < k; ++i)
            putCoord(b, seg, *coords[i]);
    }
    free(coords);
    free(offsets);
    return st;
}

// One script's blocks: its extents grouped by language system tag (the
// default, tag 0, first) and the size of everything it writes.
struct ScriptPlan {
    // The array belongs to the plan and is freed by writeAxisCopy. Its pointers lead into the
    // script's extents, which must stay in place until the script is written.
    const BaseExtent **sorted;
    uint32_t defaults; // leading extents with language system tag 0
    uint32_t runs;     // language systems
    uint64_t size;
};

// Returns the index just past the run of equal language system tags that starts at i. It needs i
// below n and sorted input.
uint32_t runEnd(const BaseExtent *const *sorted, uint32_t n, uint32_t i)
{
    uint32_t end = i + 1;
    while (end < n && sorted[end]->langSysTag == sorted[i]->langSysTag)
        ++end;
    return end;
}

SfntStatus planScript(const BaseScript &s, ScriptPlan *p)
{
    const uint32_t n = s.extents.count;
    // A baseline value must have a format from 1 to 3, while the ends of an extent may also be 0,
    // which means absent.
    for (uint32_t i = 0; i < s.values.count; ++i)
        if (s.values.values[i].coord.format < 1 || s.values.values[i].coord.format > 3)
            return SFNT_INVALID;
    for (uint32_t i = 0; i < n; ++i)
        if (s.extents.extents[i].min.format > 3 || s.extents.extents[i].max.format > 3)
            return SFNT_INVALID;
    p->sorted = allocArray<const BaseExtent *>(n);
    if (!p->sorted)
        return SFNT_NO_MEMORY;
    for (uint32_t i = 0; i < n; ++i)
        p->sorted[i] = &s.extents.extents[i];
    // Tag 0 sorts first in both keys, which puts the default language system at the front and each
    // run's own pair at its head, where minMaxSize and writeMinMax look for it. Being stable, the
    // sort leaves extents with equal tags in the order given.
    std::stable_sort(p->sorted, p->sorted + n, [](const BaseExtent *a, const BaseExtent *b) {
        return a->langSysTag != b->langSysTag ? a->langSysTag < b->langSysTag : a->featureTag < b->featureTag;
    });
    p->defaults = 0;
    while (p->defaults < n && !p->sorted[p->defaults]->langSysTag)
        ++p->defaults;
    p->runs = 0;
    p->size = valuesSize(s) + (p->defaults ? minMaxSize(p->sorted, p->defaults) : 0);
    for (uint32_t i = p->defaults; i < n; i = runEnd(p->sorted, n, i)) {
        ++p->runs;
        p->size += minMaxSize(p->sorted + i, runEnd(p->sorted, n, i) - i);
    }
    // The script header takes 6 bytes and each language system record another 6: a 4-byte tag and
    // a 2-byte offset.
    p->size += 6 + 6ull * p->runs;
    return p->runs > 0xFFFF ? SfntStatus(SFNT_INVALID) : SfntStatus(SFNT_OK);
}

SfntStatus writeScript(ttOutBuffer *b, int32_t seg, const BaseScript &s, const ScriptPlan &p,
                       const BaseTagList &tags)
{
    const uint32_t n = s.extents.count;
    const uint32_t values = valuesSize(s);
    // Blocks follow the header in a fixed order: base values, default min/max, then the language
    // systems. With two language systems and 16 bytes of values, the values start at 18 and the
    // default at 34. An empty block gets offset 0.
    uint64_t at = 6 + 6ull * p.runs;
    const uint64_t valuesOffset = values ? at : 0;
    at += values;
    const uint64_t defaultOffset = p.defaults ? at : 0;
    if (p.defaults)
        at += minMaxSize(p.sorted, p.defaults);
    ttOutBufferPutUShort(b, seg, uint16_t(valuesOffset));
    ttOutBufferPutUShort(b, seg, uint16_t(defaultOffset));
    ttOutBufferPutUShort(b, seg, uint16_t(p.runs));
    bool fits = valuesOffset <= 0xFFFF && defaultOffset <= 0xFFFF;
    for (uint32_t i = p.defaults; i < n && fits; i = runEnd(p.sorted, n, i)) {
        // Tested for each record because the cast below would cut the offset down to 16 bits. A
        // failure ends the loop and makes the function return invalid before it writes a block.
        fits = at <= 0xFFFF;
        ttOutBufferPutULong(b, seg, p.sorted[i]->langSysTag);
        ttOutBufferPutUShort(b, seg, uint16_t(at));
        at += minMaxSize(p.sorted + i, runEnd(p.sorted, n, i) - i);
    }
    if (!fits)
        return SFNT_INVALID;
    // These blocks must come in the order in which their offsets were added up above, and with the
    // sizes planned for them.
    SfntStatus st = writeBaseValues(b, seg, s, tags);
    if (!st && p.defaults)
        st = writeMinMax(b, seg, p.sorted, p.defaults);
    for (uint32_t i = p.defaults; i < n && !st; i = runEnd(p.sorted, n, i))
        st = writeMinMax(b, seg, p.sorted + i, runEnd(p.sorted, n, i) - i);
    return st;
}

// Axis table, tag list, script list and every script's blocks, from a copy of
// the axis with its values in tag order.
SfntStatus writeAxisCopy(ttOutBuffer *b, int32_t seg, const BaseScriptArray &work, const BaseTagList &tags)
{
    ScriptPlan *plans = allocArray<ScriptPlan>(work.count);
    if (!plans)
        return SFNT_NO_MEMORY;
    SfntStatus st = SFNT_OK;
    // All scripts are planned before the first byte goes out, because a script's offset depends on
    // the sizes of the scripts before it.
    for (uint32_t i = 0; i < work.count && !st; ++i)
        st = planScript(work.scripts[i], &plans[i]);
    // The tag list starts at 4, after the two offsets, with a 2-byte count and 4 bytes per tag:
    // with 3 tags the script list begins at 18.
    const uint32_t listOffset = 4 + 2 + 4u * tags.count;
    if (!st && listOffset > 0xFFFF)
        st = SFNT_INVALID;
    if (!st) {
        ttOutBufferPutUShort(b, seg, 4);
        ttOutBufferPutUShort(b, seg, uint16_t(listOffset));
        ttOutBufferPutUShort(b, seg, tags.count);
        ttOutBufferPutULongs(b, seg, tags.tags, tags.count);
        ttOutBufferPutUShort(b, seg, work.count);
    }
    // Counted from the start of the script list: with two scripts the first block lies at 2 + 12 =
    // 14.
    uint64_t at = 2 + 6ull * work.count;
    for (uint32_t i = 0; i < work.count && !st; ++i) {
        if (at > 0xFFFF)
            st = SFNT_INVALID;
        ttOutBufferPutULong(b, seg, work.scripts[i].scriptTag);
        ttOutBufferPutUShort(b, seg, uint16_t(at));
        at += plans[i].size;
    }
    for (uint32_t i = 0; i < work.count && !st; ++i)
        st = writeScript(b, seg, work.scripts[i], plans[i], tags);
    for (uint32_t i = 0; i < work.count; ++i)
        free(plans[i].sorted);
    free(plans);
    return st;
}

SfntStatus writeAxis(ttOutBuffer *b, int32_t seg, const BaseScriptArray &axis)
{
    BaseTagList tags{};
    SfntStatus st = BaseAxisTagList(&axis, &tags);
    // One value per tag in every script: past this the values cannot all lie
    // within reach of their 16-bit offsets, and normalising would only waste
    // memory.
    if (!st && uint64_t(axis.count) * tags.count > 0x10000)
        st = SFNT_INVALID;
    dynArray src, copy;
    // The const_cast only lets the common accessor describe the array; read mode changes no field
    // of the owner. The reordering below works on a deep copy, so the caller's axis keeps its
    // order.
    BaseScriptArrayAccess(const_cast<BaseScriptArray *>(&axis), 0, &src, DYNARRAY_READ);
    if (!st)
        st = fromDynArray(dynArrayCopy(&copy, &src, DYNARRAY_WHOLE));
    if (st) {
        free(tags.tags);
        return st;
    }
    BaseScriptArray work{};
    // Hands the copied array to work, whose scripts can then be changed in place.
    BaseScriptArrayAccess(&work, 0, &copy, DYNARRAY_WRITE);
    for (uint32_t i = 0; i < work.count && !st; ++i)
        st = BaseValuesToTagOrder(&work.scripts[i].values, &tags);
    if (!st)
        st = writeAxisCopy(b, seg, work, tags);
    free(tags.tags);
    // Describes work to copy again and frees it in depth, after success and failure alike. That
    // includes the value arrays which the reordering has put in place of the copied ones.
    BaseScriptArrayAccess(&work, 0, &copy, DYNARRAY_READ);
    dynArrayFree(&copy, DYNARRAY_WHOLE);
    return st;
}

} // namespace

// --- Public entry points

dynArray *BaseScriptArrayAccess(void *owner, int index, dynArray *d, int mode)
{
    auto *a = static_cast<BaseScriptArray *>(owner);
    if (!a || !d || index != 0)
        return nullptr;
    return member16(&a->count, &a->scripts, scriptMembers, compareScripts, initScript, d, mode);
}

dynArray *BaseValueArrayAccess(void *owner, int index, dynArray *d, int mode)
{
    auto *a = static_cast<BaseValueArray *>(owner);
    if (!a || !d || index != 0)
        return nullptr;
    return member16(&a->count, &a->values, valueMembers, compareValues, initValue, d, mode);
}

dynArray *BaseExtentArrayAccess(void *owner, int index, dynArray *d, int mode)
{
    auto *a = static_cast<BaseExtentArray *>(owner);
    if (!a || !d || index != 0)
        return nullptr;
    return member16(&a->count, &a->extents, extentMembers, compareExtents, initExtent, d, mode);
}

SfntStatus SfntExtIntBaseHeader(const uint8_t *bytes, uint32_t length, BaseTables **out)
{
    if (!out)
        return SFNT_INVALID;
    *out = nullptr;
    // A null pointer counts as zero length, so the first read fails and the result is invalid.
    Reader r{bytes, bytes ? length : 0, kBaseRecordLimit};
    SfntCursor c = cursorAt(&r, 0);
    const uint32_t version = sfntU32(&c);
    const uint16_t horiz = sfntU16(&c);
    const uint16_t vert = sfntU16(&c);
    // Only headers from 1.1 on have this field; in a 1.0 table the bytes at this place belong to
    // something else.
    const uint32_t storeOffset = version >= 0x00010001 ? sfntU32(&c) : 0;
    // Any minor version of major version 1 passes: 0x00010002 >> 16 is 1.
    if (c.failed || version >> 16 != 1)
        return SFNT_INVALID;
    auto *t = static_cast<BaseTables *>(ttCalloc(int(sizeof(BaseTables))));
    if (!t)
        return SFNT_NO_MEMORY;
    t->version = version;
    t->horizAxisOffset = horiz;
    t->vertAxisOffset = vert;
    t->itemVarStoreOffset = storeOffset;
    SfntStatus st = storeOffset ? varStoreLength(&r, storeOffset, &t->itemVarStoreLength) : SfntStatus(SFNT_OK);
    if (!st && horiz)
        st = readAxis(&r, horiz, &t->horizAxis);
    if (!st && vert)
        st = readAxis(&r, vert, &t->vertAxis);
    if (st) {
        // A partly read table is released here, so after an error the caller holds null and has
        // nothing to free.
        SfntFreeBaseRecord(&t);
        return st;
    }
    *out = t;
    return SFNT_OK;
}

void SfntFreeBaseRecord(BaseTables **table)
{
    if (!table || !*table)
        return;
    freeAxisPart(&(*table)->horizAxis);
    freeAxisPart(&(*table)->vertAxis);
    zovfree(table);
}

SfntStatus SfntExtIntBase(const uint8_t *bytes, uint32_t length, BaseTable **out)
{
    if (!out)
        return SFNT_INVALID;
    *out = nullptr;
    BaseTables *parts = nullptr;
    SfntStatus st = SfntExtIntBaseHeader(bytes, length, &parts);
    if (st)
        return st;
    auto *t = static_cast<BaseTable *>(ttCalloc(int(sizeof(BaseTable))));
    if (!t) {
        SfntFreeBaseRecord(&parts);
        return SFNT_NO_MEMORY;
    }
    t->version = parts->version;
    st = convertAxis(parts->horizAxis, bytes, &t->horizAxis);
    if (!st)
        st = convertAxis(parts->vertAxis, bytes, &t->vertAxis);
    if (!st && parts->itemVarStoreLength) {
        t->varStore = allocArray<uint8_t>(parts->itemVarStoreLength);
        if (t->varStore) {
            // varStoreLength has checked that each part it counted lies inside the input, so this
            // copy does too.
            memcpy(t->varStore, bytes + parts->itemVarStoreOffset, parts->itemVarStoreLength);
            t->varStoreLength = parts->itemVarStoreLength;
        } else {
            st = SFNT_NO_MEMORY;
        }
    }
    // Device and store bytes have been copied by now, so the result needs neither the parts nor
    // the caller's input any longer.
    SfntFreeBaseRecord(&parts);
    if (st) {
        SfntFreeBase(&t);
        return st;
    }
    *out = t;
    return SFNT_OK;
}

SfntStatus SfntIntExtBase(const BaseTable *table, uint8_t **data, uint32_t *length)
{
    // Cleared before the arguments are checked, so even a rejected call leaves null and 0 in
    // whichever outputs it was given.
    if (data)
        *data = nullptr;
    if (length)
        *length = 0;
    if (!table || !data || !length)
        return SFNT_INVALID;
    ttOutBuffer *b = ttOutBufferNew();
    if (!b)
        return SFNT_NO_MEMORY;
    const int32_t header = 0, horizSeg = 1, vertSeg = 2, storeSeg = 3;
    // A version above 1.0 is written as 1.1, the layout written here.
    const bool withStore = table->version > 0x00010000;
    ttOutBufferPutULong(b, header, withStore ? 0x00010001 : table->version);
    // The two axis offsets at bytes 4 and 6 and the 32-bit store offset at byte 8 go out as 0
    // first; the fixups below tie them to the segments they refer to.
    ttOutBufferPutUShort(b, header, 0);
    ttOutBufferPutUShort(b, header, 0);
    if (withStore)
        ttOutBufferPutULong(b, header, 0);
    ttOutBufferAddFixup(b, header, horizSeg, header, 4, TT_FIXUP_16);
    ttOutBufferAddFixup(b, header, vertSeg, header, 6, TT_FIXUP_16);
    // An axis without scripts is still written, as 8 bytes: two offsets, a tag count of 0 and a
    // script count of 0.
    SfntStatus st = writeAxis(b, horizSeg, table->horizAxis);
    if (!st)
        st = writeAxis(b, vertSeg, table->vertAxis);
    // A store in a record of version 1.0 is left out, because that header has no field to point to
    // it.
    if (!st && withStore && table->varStoreLength) {
        ttOutBufferPutBytes(b, storeSeg, table->varStore, table->varStoreLength);
        ttOutBufferAddFixup(b, header, storeSeg, header, 8, TT_FIXUP_32);
    }
    return ttOutBufferHandOver(&b, st, data, length);
}

void SfntFreeBase(BaseTable **table)
{
    if (!table || !*table)
        return;
    dynArray root;
    // Presents the table as an array of one element, so that a single dynArrayFree call goes down
    // through tableMembers and releases the table with everything nested in it.
    dynArrayInit(1, *table, sizeof(BaseTable), tableMembers, nullptr, nullptr, &root);
    dynArrayFree(&root, DYNARRAY_WHOLE);
    *table = nullptr;
}

SfntStatus BaseAxisTagList(const BaseScriptArray *axis, BaseTagList *out)
{
    if (!out)
        return SFNT_INVALID;
    *out = BaseTagList{};
    if (!axis)
        return SFNT_INVALID;
    uint64_t n = 0;
    for (uint32_t i = 0; i < axis->count; ++i)
        n += axis->scripts[i].values.count;
    // An axis without values is a success with a null list and count 0; BaseValuesToTagOrder
    // accepts that.
    if (!n)
        return SFNT_OK;
    uint32_t *tags = allocArray<uint32_t>(n);
    if (!tags)
        return SFNT_NO_MEMORY;
    uint32_t k = 0;
    for (uint32_t i = 0; i < axis->count; ++i)
        for (uint32_t j = 0; j < axis->scripts[i].values.count; ++j)
            tags[k++] = axis->scripts[i].values.values[j].baselineTag;
    // std::unique removes only neighbouring duplicates, so the sort has to come first: romn, hang,
    // romn become hang, romn with a count of 2. The order also serves the binary search in
    // indexOfTag.
    std::sort(tags, tags + n);
    const uint32_t distinct = uint32_t(std::unique(tags, tags + n) - tags);
    if (distinct > 0xFFFF) {
        free(tags);
        return SFNT_INVALID;
    }
    // The caller owns the array and releases it with free.
    out->count = uint16_t(distinct);
    out->tags = tags;
    return SFNT_OK;
}

SfntStatus BaseValuesToTagOrder(BaseValueArray *values, const BaseTagList *tags)
{
    if (!values || !tags || (tags->count && !tags->tags))
        return SFNT_INVALID;
    // Both arrays are obtained before any value is moved, so running out of memory leaves the
    // script's values as they were.
    BaseValue *ordered = tags->count ? allocArray<BaseValue>(tags->count) : nullptr;
    bool *moved = allocArray<bool>(values->count);
    if ((tags->count && !ordered) || !moved) {
        free(ordered);
        free(moved);
        return SFNT_NO_MEMORY;
    }
    for (uint32_t k = 0; k < tags->count; ++k) {
        uint32_t i = 0;
        // Takes the first value not yet moved that carries this tag. For the tags hang, ideo,
        // romn, a script with romn and hang ends up as hang, a new ideo, romn.
        while (i < values->count && (moved[i] || values->values[i].baselineTag != tags->tags[k]))
            ++i;
        if (i < values->count) {
            ordered[k] = values->values[i];
            // The old slot no longer owns its device bytes.
            values->values[i] = BaseValue{};
            moved[i] = true;
        } else {
            // A tag the script lacks still needs a slot, since values and tags are matched by
            // index; format 1 lets planScript accept it.
            ordered[k].baselineTag = tags->tags[k];
            ordered[k].coord.format = 1;
        }
    }
    free(moved);
    dynArray old;
    BaseValueArrayAccess(values, 0, &old, DYNARRAY_READ);
    // Frees the old array with the values nobody picked: further ones with the same tag and those
    // whose tag is not in the list. Moved slots were emptied, so device bytes now held by ordered
    // are not freed with them.
    dynArrayFree(&old, DYNARRAY_WHOLE);
    values->count = tags->count;
    values->values = ordered;
    return SFNT_OK;
}

SfntStatus BaseNormalizeScriptValues(BaseValueArray *values, const BaseScriptArray *axis)
{
    BaseTagList tags{};
    SfntStatus st = BaseAxisTagList(axis, &tags);
    // values need not belong to the axis. Tags found only in values are missing from the list, so
    // those values are dropped.
    if (!st)
        st = BaseValuesToTagOrder(values, &tags);
    free(tags.tags);
    return st;
}

SfntStatus BaseNormalizeAxis(BaseScriptArray *axis)
{
    BaseTagList tags{};
    SfntStatus st = BaseAxisTagList(axis, &tags);
    // axis is tested first, because a null one is reported through st, which the condition looks
    // at last. A failure midway leaves the earlier scripts reordered and the others unchanged.
    for (uint32_t i = 0; axis && i < axis->count && !st; ++i)
        st = BaseValuesToTagOrder(&axis->scripts[i].values, &tags);
    free(tags.tags);
    return st;
}
