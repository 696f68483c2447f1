// 'feat': the feature name array with its settings, and the feature set records.
#include "aatlister.h"

#include <cstdlib>

namespace {

// Names live in 'name' from id 256 to 32767 only.
const char *nameOf(AatNames *names, int16_t index)
{
    // The index is signed, so a stored id above 32767 arrives negative and gives "invalid" as
    // well: 0x8000 reads as -32768.
    return index >= 256 ? aatName(names, index) : "invalid";
}

// Prints the table as SfntExtIntFeat left it. The loops test the array as well as its count, and
// stop once a write has failed, so a full disk does not cost a run through all the records.
void writeFeat(FILE *f, SfntFont *font, const SfntTableEntry *entry, const FeatTable *t)
{
    // One AatNames serves the whole listing, so 'name' is not decoded again for each feature. It
    // is released at the end, so an early return added in between would leak it.
    AatNames names = aatNames(font);
    aatBanner(f, "   ****** 'feat' - feature name table *****", entry);
    aatLine(f, "   Feature name table header");
    aatLine(f, "   -------------------------");
    aatEmpty(f);
    aatLine(f, "   Version:            %6.2f", aatFixed(int32_t(t->version)));
    aatLine(f, "   FeatureNameCount:   %6d", int(t->featureNameCount));
    aatLine(f, "   FeatureSetCount:    %6d", int(t->featureSetCount));
    aatLine(f, "   FeatureSetOffset:   %6d", int(t->featureSetOffset));
    aatEmpty(f, 2);
    aatLine(f, "   Feature name array and Setting name array");
    aatLine(f, "   -----------------------------------------");
    aatEmpty(f);
    for (uint32_t i = 0; t->featureNames && i < t->featureNameCount && !ferror(f); ++i) {
        const FeatName &n = t->featureNames[i];
        aatLine(f, "   %3d. Feature:", int(i + 1));
        aatLine(f, "   -------------");
        aatEmpty(f);
        aatLine(f, "   Feature :     %6d", int(n.feature));
        aatLine(f, "   NSettings:    %6d", int(n.nSettings));
        aatLine(f, "   SettingTable: %6d", int(n.settingTable));
        // Only the top bit gets a remark, though the whole word is printed: 0x8001 gives 8001 with
        // the remark, 0x0001 just 1.
        if (n.featureFlags & 0x8000)
            aatLine(f, "   Flags (hex):  %6x ('Exclusive settings')", unsigned(n.featureFlags));
        else
            aatLine(f, "   Flags (hex):  %6x", unsigned(n.featureFlags));
        aatLine(f, "   NameIndex:    %6d ('%s')", int(n.nameIndex), nameOf(&names, n.nameIndex));
        for (uint32_t s = 0; n.settings && s < n.nSettings && !ferror(f); ++s) {
            aatEmpty(f);
            aatLine(f, "      Setting:   %6d", int(n.settings[s].setting));
            aatLine(f, "      NameIndex: %6d ('%s')", int(n.settings[s].nameIndex),
                    nameOf(&names, n.settings[s].nameIndex));
        }
        aatEmpty(f, 2);
    }
    aatLine(f, "   Feature set records");
    aatLine(f, "   -------------------");
    aatEmpty(f);
    for (uint32_t i = 0; t->featureSets && i < t->featureSetCount && !ferror(f); ++i) {
        const FeatSet &s = t->featureSets[i];
        aatLine(f, "   %3d. Record:", int(i + 1));
        aatLine(f, "   ------------");
        aatEmpty(f);
        aatLine(f, "   PairCount:    %6d", int(s.pairCount));
        aatLine(f, "   NameIndex:    %6d ('%s')", int(s.nameIndex), nameOf(&names, s.nameIndex));
        aatEmpty(f);
        for (uint32_t p = 0; s.pairs && p < s.pairCount && !ferror(f); ++p) {
            ttdumpAatFeatureSetting(f, s.pairs[p].type, s.pairs[p].setting);
            aatEmpty(f);
        }
        aatEmpty(f);
    }
    aatEmpty(f);
    aatNamesFree(&names);
}

} // namespace

// The table is handed out through *out before anything is read, so after 7002 or 7006 the caller
// still holds the partial table and must release it with SfntFreeFeat.
SfntStatus SfntExtIntFeat(const uint8_t *bytes, FeatTable **out, uint32_t length)
{
    auto *t = aatArray<FeatTable>(1);
    *out = t;
    if (!t)
        return 7002;
    SfntCursor c = sfntCursor(bytes, length);
    t->version = sfntU32(&c);
    const uint16_t names = sfntU16(&c);
    const uint16_t sets = sfntU16(&c);
    t->featureSetOffset = sfntU32(&c);
    // A name record takes 12 bytes (2 + 2 + 4 + 2 + 2), so 3 names need 36 bytes behind the
    // 12-byte header. With that known, the record reads in the loop need no check of their own.
    if (c.failed || !aatRoom(&c, names, 12))
        return 7006;
    t->featureNames = aatArray<FeatName>(names);
    if (!t->featureNames)
        return 7002;
    // The count is set only when its array exists, but before the records are filled. After a
    // failure SfntFreeFeat therefore also visits unread records, which relies on aatArray giving
    // zeroed memory.
    t->featureNameCount = names;
    for (uint32_t i = 0; i < names; ++i) {
        FeatName &n = t->featureNames[i];
        n.feature = sfntU16(&c);
        const uint16_t settings = sfntU16(&c);
        n.settingTable = sfntU32(&c);
        n.featureFlags = sfntU16(&c);
        n.nameIndex = sfntS16(&c);
        // Settings lie at an offset from the start of the table. They get a cursor of their own,
        // so that c stays on the next name record.
        SfntCursor s = sfntCursor(bytes, length, n.settingTable);
        // The offset is checked even for a feature without settings, so one past the end gives
        // 7006 in that case too. A setting takes 4 bytes.
        if (n.settingTable > length || !aatRoom(&s, settings, 4))
            return 7006;
        n.settings = aatArray<FeatSettingName>(settings);
        if (!n.settings)
            return 7002;
        n.nSettings = settings;
        for (uint32_t k = 0; k < settings; ++k) {
            n.settings[k].setting = sfntU16(&s);
            n.settings[k].nameIndex = sfntS16(&s);
        }
    }
    SfntCursor r = sfntCursor(bytes, length, t->featureSetOffset);
    // Without feature sets their offset is not looked at, so a table with none may hold any value
    // there. The 8 bytes are the short form of a record.
    if (sets && (t->featureSetOffset > length || !aatRoom(&r, sets, 8)))
        return 7006;
    t->featureSets = aatArray<FeatSet>(sets);
    if (!t->featureSets)
        return 7002;
    t->featureSetCount = sets;
    for (uint32_t i = 0; i < sets; ++i) {
        FeatSet &s = t->featureSets[i];
        const uint16_t pairs = sfntU16(&r);
        s.nameIndex = sfntS16(&r);
        s.offset = sfntU32(&r);
        // A first offset that cannot be one is followed by the real one:
        // the record has 12 bytes then.
        if (int32_t(s.offset) < 0 || s.offset > length)
            s.offset = sfntU32(&r);
        // The check above counted 8 bytes a record, and each long record uses 4 more. Two sets
        // were checked for 16 bytes, but need 20 when the first is long, so the cursor has to be
        // asked again.
        if (r.failed)
            return 7006;
        SfntCursor p = sfntCursor(bytes, length, s.offset);
        // This tests whichever offset was kept, the first or the second one read. It counts from
        // the start of the table, like settingTable.
        if (s.offset > length || !aatRoom(&p, pairs, 4))
            return 7006;
        s.pairs = aatArray<FeatPair>(pairs);
        if (!s.pairs)
            return 7002;
        s.pairCount = pairs;
        for (uint32_t k = 0; k < pairs; ++k) {
            s.pairs[k].type = sfntU16(&p);
            s.pairs[k].setting = sfntU16(&p);
        }
    }
    return 0;
}

// Accepts a table whose reading stopped anywhere. The inner arrays go before the arrays that point
// to them, and the caller's pointer is cleared, so a second call does nothing.
void SfntFreeFeat(FeatTable **table)
{
    if (!table || !*table)
        return;
    FeatTable *t = *table;
    for (uint32_t i = 0; t->featureNames && i < t->featureNameCount; ++i)
        free(t->featureNames[i].settings);
    free(t->featureNames);
    for (uint32_t i = 0; t->featureSets && i < t->featureSetCount; ++i)
        free(t->featureSets[i].pairs);
    free(t->featureSets);
    free(t);
    *table = nullptr;
}

uint16_t ttdumpFeat(SfntFont *font, const char *path)
{
    return aatList<FeatTable>(font, path, "feat", 29, SfntExtIntFeat, SfntFreeFeat, writeFeat);
}
