// 'just': the horizontal and vertical justification data.
#include "aatlister.h"

#include <cstdlib>

namespace {

const char *priorityName(uint16_t flags)
{
    static const char *const names[4] = {"Kashida priority", "White Space priority", "Inter-character priority",
                                         "Null priority"};
    // The whole word is compared, not single bits, so a value with any higher bit set, such as
    // 0x1001, is "Unknown".
    return flags < 4 ? names[flags] : "Unknown";
}

const char *actionName(uint16_t type)
{
    static const char *const names[5] = {"Decomposition action", "Unconditional add glyph action",
                                         "Conditional add Glyph action", "Stretch glyph action",
                                         "Ductile glyph action"};
    return type < 5 ? names[type] : "Unknown";
}

// Reads the action records at c, which must stand directly behind the postcompensation lookup
// table. Records vary in length, so each is found by adding up the lengths of those before it.
SfntStatus readActions(const uint8_t *bytes, uint32_t length, SfntCursor *c, JustPostcompensation *pc,
                       bool horizontal)
{
    // Allocated even when the count turns out to be 0, so that the listing can print an
    // ActionCount of 0; a null pointer makes it leave that line out.
    pc->actions = aatArray<JustActions>(1);
    if (!pc->actions)
        return 7002;
    const uint32_t count = sfntU32(c);
    if (c->failed)
        return 7006;
    // Goes to standard output rather than into the listing file, and for the horizontal data only.
    if (horizontal)
        printf("pPCARecords->actionCount: %d\n", int(count));
    if (count == 0)
        return 0;
    // Each action holds at least its 8-byte header.
    if (!aatRoom(c, count, 8))
        return 7006;
    pc->actions->actions = aatArray<JustAction>(count);
    if (!pc->actions->actions)
        return 7002;
    // A position counted from the start of the table. From here on c is no longer moved; each
    // record gets cursors of its own.
    size_t at = c->pos;
    for (uint32_t i = 0; i < count; ++i) {
        JustAction &a = pc->actions->actions[i];
        SfntCursor r = sfntCursor(bytes, length, at);
        a.actionClass = sfntU16(&r);
        a.actionType = sfntU16(&r);
        a.actionLength = sfntU32(&r);
        // Raised before the record is checked, so that glyphs attached to it are freed if a later
        // step fails. Records not yet reached stay outside the count.
        pc->actions->actionCount = i + 1;
        // Only the low 16 bits of the length count: 0x00010010 is taken as 16. The listing masks
        // the printed length in the same way.
        const uint16_t span = uint16_t(a.actionLength);
        // A record shorter than its own header would reread itself.
        if (r.failed || span < 8 || !sfntRangeFits(&r, at, span))
            return 7006;
        // This cursor sees just the one record and starts behind its header, so a field that would
        // run into the next record fails instead. A type 0 record of 24 bytes has 20 bytes of
        // fixed fields, which leaves room for 2 glyphs.
        SfntCursor d = sfntCursor(bytes + at, span, 8);
        // Types 0, 1 and 2 have their fields decoded. For any other type only the header is kept
        // and the body is stepped over by its length.
        if (a.actionType == 0) {
            a.lowerLimit = sfntS32(&d);
            a.upperLimit = sfntS32(&d);
            a.order = sfntU16(&d);
            const uint16_t glyphs = sfntU16(&d);
            if (d.failed || !aatRoom(&d, glyphs, 2))
                return 7006;
            a.glyphs = aatArray<uint16_t>(glyphs);
            if (!a.glyphs)
                return 7002;
            // Set only once the array exists, as with the other counts, so a count never stands
            // without its array.
            a.glyphCount = glyphs;
            for (uint32_t g = 0; g < glyphs; ++g)
                a.glyphs[g] = sfntU16(&d);
        } else if (a.actionType == 1) {
            a.addGlyph = sfntU16(&d);
        } else if (a.actionType == 2) {
            a.substThreshold = sfntS32(&d);
            a.addGlyph = sfntU16(&d);
            a.substGlyph = sfntU16(&d);
        }
        // Catches records of types 1 and 2 that are too short for their fields; the glyph array of
        // type 0 was checked above.
        if (d.failed)
            return 7006;
        // Moves on by the stated length, not by the bytes read, so padding or unknown data at the
        // end of a record is skipped.
        at += span;
    }
    return 0;
}

// Reads one direction: header, lookup table, width delta clusters and, when present, the
// postcompensation data. *out is set first, and each part is attached as soon as it is allocated,
// so freeDirection can clean up after a stop at any step.
SfntStatus readDirection(const uint8_t *bytes, uint32_t length, uint16_t offset, JustData **out, bool horizontal)
{
    auto *d = aatArray<JustData>(1);
    *out = d;
    if (!d)
        return 7002;
    SfntCursor c = sfntCursor(bytes, length, offset);
    d->justClassTableOffset = sfntU16(&c);
    d->wdcTableOffset = sfntU16(&c);
    d->pcTableOffset = sfntU16(&c);
    d->lookupFormat = sfntU16(&c);
    if (c.failed)
        return 7006;
    // The lookup table follows the four header words directly, so c must not be moved between
    // reading its format and this call.
    if (const SfntStatus s = aatLookupTableRead(&c, d->lookupFormat, &d->lookup))
        return s;
    d->clusters = aatArray<JustClusters>(1);
    if (!d->clusters)
        return 7002;
    // The offset counts from the start of the whole 'just' table, not from this direction's
    // header. The one for the postcompensation data does the same.
    SfntCursor w = sfntCursor(bytes, length, d->wdcTableOffset);
    const uint32_t count = sfntU32(&w);
    // A cluster takes 24 bytes: the class, four limits of 4 bytes each and two flag words. This
    // one check covers all the reads in the loop, which is why they are not tested singly.
    if (w.failed || !aatRoom(&w, count, 24))
        return 7006;
    d->clusters->clusters = aatArray<JustCluster>(count);
    if (!d->clusters->clusters)
        return 7002;
    // Set before the pairs are allocated. If one allocation fails, freeDirection also passes the
    // null pairs of later clusters to free, which does nothing; this relies on aatArray giving
    // zeroed memory.
    d->clusters->count = count;
    for (uint32_t i = 0; i < count; ++i) {
        JustCluster &k = d->clusters->clusters[i];
        k.justClass = sfntU32(&w);
        // writeDirection uses the pair without a null test, so only a table that was read to the
        // end may be listed.
        k.pair = aatArray<JustWidthDeltaPair>(1);
        if (!k.pair)
            return 7002;
        k.pair->beforeGrowLimit = sfntS32(&w);
        k.pair->beforeShrinkLimit = sfntS32(&w);
        k.pair->afterGrowLimit = sfntS32(&w);
        k.pair->afterShrinkLimit = sfntS32(&w);
        k.pair->growFlags = sfntU16(&w);
        k.pair->shrinkFlags = sfntU16(&w);
    }
    // Offset 0 means there is no postcompensation data, which is no error. The listing makes the
    // same test.
    if (d->pcTableOffset == 0)
        return 0;
    d->postcompensation = aatArray<JustPostcompensation>(1);
    if (!d->postcompensation)
        return 7002;
    SfntCursor p = sfntCursor(bytes, length, d->pcTableOffset);
    d->postcompensation->lookupFormat = sfntU16(&p);
    if (p.failed)
        return 7006;
    // The action count lies directly behind this lookup table, and its end is known only after
    // reading it. So this has to come before readActions, which goes on with the same cursor.
    if (const SfntStatus s = aatLookupTableRead(&p, d->postcompensation->lookupFormat, &d->postcompensation->lookup))
        return s;
    return readActions(bytes, length, &p, d->postcompensation, horizontal);
}

// Each level is tested for null because reading may have stopped at any of them. Inner arrays are
// freed before the structures that hold their pointers.
void freeDirection(JustData **data)
{
    JustData *d = *data;
    if (!d)
        return;
    // The lookup table is a member of JustData, not an allocation of its own, so only its contents
    // are released here; the struct goes with d.
    aatLookupTableFree(&d->lookup);
    if (d->clusters) {
        for (uint32_t i = 0; d->clusters->clusters && i < d->clusters->count; ++i)
            free(d->clusters->clusters[i].pair);
        free(d->clusters->clusters);
        free(d->clusters);
    }
    if (JustPostcompensation *pc = d->postcompensation) {
        aatLookupTableFree(&pc->lookup);
        if (pc->actions) {
            // Only actions of type 0 own a glyph array. For the others the pointer is null and
            // free ignores it.
            for (uint32_t i = 0; pc->actions->actions && i < pc->actions->actionCount; ++i)
                free(pc->actions->actions[i].glyphs);
            free(pc->actions->actions);
            free(pc->actions);
        }
        free(pc);
    }
    free(d);
    *data = nullptr;
}

// Both directions share this layout. The flag changes just the headings and the width of the
// cluster numbers.
void writeDirection(FILE *f, const JustData *d, bool horizontal)
{
    if (horizontal) {
        aatLine(f, "   Horizontal Justification Header");
        aatLine(f, "   -------------------------------");
    } else {
        aatLine(f, "   Vertical Justification Header");
        aatLine(f, "   -----------------------------");
    }
    aatEmpty(f);
    aatLine(f, "   JustClassTableOffset:  %6d", int(d->justClassTableOffset));
    aatLine(f, "   WdcTableOffset:        %6d", int(d->wdcTableOffset));
    aatLine(f, "   PcTableOffset:         %6d", int(d->pcTableOffset));
    aatLine(f, "   LookupTable Format:    %6d", int(d->lookupFormat));
    aatEmpty(f);
    // The listing is already open, so the path is null: it matters only when no file is passed.
    ttdumpAatLookupTable(f, nullptr, &d->lookup);
    aatLine(f, "   Width Delta Clusters Subtable");
    aatLine(f, "   -----------------------------");
    aatEmpty(f);
    // Missing clusters count as 0, which also keeps the loop below from touching the null pointer.
    const uint32_t count = d->clusters ? d->clusters->count : 0;
    aatLine(f, "   Number of WidthDeltaClusters:  %6d", int(count));
    aatEmpty(f);
    for (uint32_t i = 0; i < count && !ferror(f); ++i) {
        const JustCluster &k = d->clusters->clusters[i];
        if (horizontal) {
            // Clusters are numbered from 0, while the actions further down are numbered from 1.
            aatLine(f, "   %3d. Cluster:", int(i));
            aatLine(f, "   -------------");
        } else {
            aatLine(f, "   %4d. Cluster:", int(i));
            aatLine(f, "   --------------");
        }
        aatEmpty(f);
        aatLine(f, "   JustClass:          %6d", int(k.justClass));
        aatLine(f, "   BeforeGrowLimit:    %6.2f", aatFixed(k.pair->beforeGrowLimit));
        aatLine(f, "   BeforeShrinkLimit:  %6.2f", aatFixed(k.pair->beforeShrinkLimit));
        aatLine(f, "   AfterGrowLimit:     %6.2f", aatFixed(k.pair->afterGrowLimit));
        aatLine(f, "   AfterShrinkLimit:   %6.2f", aatFixed(k.pair->afterShrinkLimit));
        aatLine(f, "   GrowFlags (hex):    %6x (%s)", unsigned(k.pair->growFlags), priorityName(k.pair->growFlags));
        aatLine(f, "   ShrinkFlags (hex):  %6x (%s)", unsigned(k.pair->shrinkFlags),
                priorityName(k.pair->shrinkFlags));
    }
    if (d->pcTableOffset == 0 || !d->postcompensation)
        return;
    const JustPostcompensation *pc = d->postcompensation;
    aatEmpty(f, 2);
    aatLine(f, "   Postcomensation Subtable");
    aatLine(f, "   ------------------------");
    aatEmpty(f);
    ttdumpAatLookupTable(f, nullptr, &pc->lookup);
    aatLine(f, "   Postcompensation Action Records:");
    aatLine(f, "   --------------------------------");
    aatEmpty(f);
    if (!pc->actions)
        return;
    aatLine(f, "   ActionCount:     %6d", int(pc->actions->actionCount));
    aatEmpty(f);
    for (uint32_t i = 0; pc->actions->actions && i < pc->actions->actionCount && !ferror(f); ++i) {
        const JustAction &a = pc->actions->actions[i];
        aatLine(f, "   %4d. Action:", int(i + 1));
        aatLine(f, "   -------------");
        aatEmpty(f);
        aatLine(f, "   ActionClass:        %6d", int(a.actionClass));
        aatLine(f, "   ActionType:         %6d (%s)", int(a.actionType), actionName(a.actionType));
        aatLine(f, "   ActionLength:       %6d", int(a.actionLength & 0xFFFF));
        // Only decomposition actions have their fields listed. The glyphs and threshold read for
        // types 1 and 2 are kept in the table but not printed.
        if (a.actionType == 0) {
            aatLine(f, "   LowerLimit:         %6.2f", aatFixed(a.lowerLimit));
            aatLine(f, "   UpperLimit:         %6.2f", aatFixed(a.upperLimit));
            aatLine(f, "   Order:              %6d", int(a.order));
            aatLine(f, "   DecomposedCount:    %6d", int(a.glyphCount));
            aatEmpty(f);
            aatLine(f, "   Glyphs Array:");
            aatLine(f, "   -------------");
            aatEmpty(f);
            for (uint32_t g = 0; a.glyphs && g < a.glyphCount; ++g)
                aatLine(f, "   %6d", int(a.glyphs[g]));
        }
    }
}

void writeJust(FILE *f, SfntFont *, const SfntTableEntry *, const JustTable *t)
{
    // With a null entry the banner leaves out the Offset and Length lines, unlike the one for
    // 'feat'.
    aatBanner(f, "   ***** 'just' - justification table *****", nullptr);
    aatLine(f, "   Justification Table Header");
    aatLine(f, "   --------------------------");
    aatEmpty(f);
    aatLine(f, "   Version:      %6.2f", aatFixed(int32_t(t->version)));
    aatLine(f, "   Format:       %6d", int(t->format));
    aatLine(f, "   horizOffset:  %6d", int(t->horizOffset));
    aatLine(f, "   vertOffset:   %6d", int(t->vertOffset));
    aatEmpty(f);
    // The header offset and the data are both tested, so a direction that is absent from the font
    // gets no section at all.
    if (t->horizOffset && t->horizontal)
        writeDirection(f, t->horizontal, true);
    if (t->vertOffset && t->vertical)
        writeDirection(f, t->vertical, false);
    aatEmpty(f);
}

} // namespace

// Reads the 10-byte header, then each direction whose offset is not 0. A failure in the horizontal
// data ends the reading before the vertical data is tried. What was read up to then stays in *out,
// for SfntFreeJust to release.
SfntStatus SfntExtIntJust(const uint8_t *bytes, JustTable **out, uint32_t length)
{
    auto *t = aatArray<JustTable>(1);
    *out = t;
    if (!t)
        return 7002;
    SfntCursor c = sfntCursor(bytes, length);
    t->version = sfntU32(&c);
    t->format = sfntU16(&c);
    t->horizOffset = sfntU16(&c);
    t->vertOffset = sfntU16(&c);
    if (c.failed)
        return 7006;
    if (t->horizOffset)
        if (const SfntStatus s = readDirection(bytes, length, t->horizOffset, &t->horizontal, true))
            return s;
    if (t->vertOffset)
        if (const SfntStatus s = readDirection(bytes, length, t->vertOffset, &t->vertical, false))
            return s;
    return 0;
}

// Works on a partly read table as well, since freeDirection returns at once for a direction that
// was not allocated.
void SfntFreeJust(JustTable **table)
{
    if (!table || !*table)
        return;
    freeDirection(&(*table)->horizontal);
    freeDirection(&(*table)->vertical);
    free(*table);
    *table = nullptr;
}

uint16_t ttdumpJust(SfntFont *font, const char *path)
{
    return aatList<JustTable>(font, path, "just", 41, SfntExtIntJust, SfntFreeJust, writeJust);
}
