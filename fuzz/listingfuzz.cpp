// Feeds any bytes to the table listers as a table node's text dump runs them:
// the font read with SfntRead, the title block, then each lister of the
// table from tag to lister on the same listing, with a glyph-name table in
// place, the listing of every glyph, and the character map lookups. A lister
// must answer with a status, never a crash or a leak. Then the feature-file
// writer runs on the decoded GPOS, GSUB, GDEF, BASE and name, with names for
// the glyph count of 'maxp'.
#include "listingfuzz.h"

#include "aattables.h"
#include "feawriter.h"
#include "layoutdecode.h"
#include "layoutrelease.h"
#include "sfntbase.h"
#include "sfntcmap.h"
#include "sfntfile.h"
#include "sfntgdef.h"
#include "sfntname.h"
#include "sfntnum.h"
#include "ttcmapbody.h"
#include "ttcmaplookup.h"
#include "ttcmapreverse.h"
#include "ttdump.h"
#include "ttdumpglyphs.h"
#include "ttdumplayout.h"
#include "ttdumplisters.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Beside the program in its build folder: a listing of a few kilobytes of
// font can run to megabytes.
struct Place {
    std::string dir, font, listing, features;
    Place()
    {
        char self[4096] = {};
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        std::string base = n > 0 ? std::string(self, size_t(n)) : std::string("./x");
        base = base.substr(0, base.rfind('/') + 1) + "listingfuzz-XXXXXX";
        dir = mkdtemp(base.data()) ? base : std::string(".");
        font = dir + "/input.ttf";
        listing = dir + "/listing.txt";
        features = dir + "/features.fea";
    }
    ~Place()
    {
        unlink(font.c_str());
        unlink(listing.c_str());
        unlink(features.c_str());
        rmdir(dir.c_str());
    }
};

Place &place()
{
    static Place p;
    return p;
}

// A lister's own statuses are small numbers (the missing-table ones, 10 and
// 40); a decoder's are the sfnt library's failures.
bool knownStatus(uint16_t status)
{
    return status < 64 || (status >= 7000 && status < 8000);
}

// The most a glyph's lookups walk: the subtables' words, and the entries, cut
// to the body, of every format 2 subHeader a high byte selects and of every
// array segment of the first format 4 subtable (several may walk the same
// words).
uint64_t lookupWalk(const CmapRawTable *t)
{
    uint64_t walk = 0;
    for (uint16_t i = 0; t->subtables && i < t->numTables; ++i)
        walk += t->subtables[i].dataLength / 2;
    const CmapFormat2Body f2(ttcmapFirstOfFormat(t, 2));
    bool seen[8192] = {};
    for (uint32_t h = 0; h < 256; ++h) {
        const int32_t s = f2.subHeaderOf(h);
        if (s >= 0 && !seen[s]) {
            seen[s] = true;
            walk += f2.entriesInBody(uint32_t(s));
        }
    }
    const CmapRawSubtable *f4 = ttcmapFirstOfFormat(t, 4);
    if (!f4 || !f4->data || f4->dataLength < 10)
        return walk;
    const auto *w = reinterpret_cast<const uint16_t *>(f4->data);
    const uint32_t words = f4->dataLength / 2, segments = std::min<uint32_t>(w[0] / 2u, (words - 5) / 4);
    const uint32_t startAt = 5 + segments, rangeAt = 5 + 3 * segments;
    uint64_t arrays = 0;
    for (uint32_t i = 0; i < segments; ++i) {
        const uint64_t at = uint64_t(rangeAt + i) + w[rangeAt + i] / 2;
        if (w[rangeAt + i] && at < words && w[startAt + i] <= w[4 + i])
            arrays += std::min<uint64_t>(uint64_t(w[4 + i]) - w[startAt + i] + 1, words - at);
    }
    // A longer walk sorts the words instead.
    return walk + std::min<uint64_t>(arrays, 32 * uint64_t(words));
}

// The ranges and mappings of every format 14 record, which each code's
// variation sequence lookups walk.
uint64_t uvsWalk(const CmapRawTable *t)
{
    uint64_t walk = 0;
    for (uint16_t i = 0; t->subtables && i < t->numTables; ++i)
        for (uint32_t r = 0; t->subtables[i].varSelectorRecords && r < t->subtables[i].numVarSelectorRecords; ++r)
            walk += t->subtables[i].varSelectorRecords[r].numUnicodeValueRanges
                    + t->subtables[i].varSelectorRecords[r].numUVSMappings;
    return walk;
}

// The character map lookups over every glyph of the font and every code up
// to 0xFFFF. A glyph's lookup walks the array segments and subHeaders, and a
// code's the variation sequence records, so a font of many glyphs over long
// ones, or of many sequences, is stepped through, keeping one input in seconds.
void runCmapLookups(SfntFont *font)
{
    SfntTableEntry *cmap = nullptr;
    if (!SfntFindTable(font, SfntStringToTag("cmap"), &cmap) || !cmap->data)
        return;
    CmapRawTable *t = nullptr;
    if (SfntExtIntCmapSubtables(cmap->data, cmap->length, &t) == 0 && t) {
        uint32_t glyphs = 65536;
        SfntTableEntry *maxp = nullptr;
        if (SfntFindTable(font, SfntStringToTag("maxp"), &maxp) && maxp->data && maxp->length >= 6)
            glyphs = uint32_t(maxp->data[4]) << 8 | maxp->data[5];
        const uint64_t step = 1 + uint64_t(glyphs) * lookupWalk(t) / 10000000;
        uint32_t codes[8], selectors[8], ids[8], n = 0;
        uint64_t sum = 0;
        for (uint64_t g = 0; g < glyphs; g += step) {
            sum += SfntCmapLookup(t, uint16_t(g)) + SfntCmapFormat2Lookup(t, uint16_t(g))
                   + SfntCmapFormat0Lookup(t, uint16_t(g)) + SfntCmapLookupAll(t, uint16_t(g), 8, codes);
        }
        const uint64_t codeStep = std::min<uint64_t>(1 + 65536 * uvsWalk(t) / 10000000, 0x10000);
        for (uint32_t c = 0; c <= 0xFFFF; c += uint32_t(codeStep)) {
            sum += SfntCmapReverse(t, c) + SfntCmapFormat2Reverse(t, uint16_t(c)) + SfntCmapFormat0Reverse(t, uint16_t(c));
            // The count is read after the call that gives it, in a statement of its own.
            sum += uint32_t(SfntCmapDefaultUvsSelectors(t, c, selectors, 8, &n));
            sum += n;
            sum += uint32_t(SfntCmapNonDefaultUvsGlyphs(t, c, selectors, ids, 8, &n));
            sum += n;
        }
        // Kept, so that the calls are not optimised away.
        static volatile uint64_t sink;
        sink = sum;
    }
    SfntFreeCmapSubtables(&t);
}

const SfntTableEntry *table(SfntFont *font, const char *tag)
{
    SfntTableEntry *entry = nullptr;
    return SfntFindTable(font, SfntStringToTag(tag), &entry) && entry && entry->data ? entry : nullptr;
}

// The feature file of the font's layout tables, written into a scratch file.
void writeFeatures(SfntFont *font, char (*names)[32], const std::string &path)
{
    static char *pointers[65536];
    for (int g = 0; g < 65536; ++g)
        pointers[g] = names[g];
    int32_t count = 0;
    if (const SfntTableEntry *maxp = table(font, "maxp"); maxp && maxp->length >= 6)
        count = maxp->data[4] << 8 | maxp->data[5];
    BaseTables *base = nullptr;
    GdefTables *gdef = nullptr;
    LayoutTable *gpos = nullptr, *gsub = nullptr;
    NameTable *name = nullptr;
    if (const SfntTableEntry *e = table(font, "BASE"))
        SfntExtIntBaseHeader(e->data, e->length, &base);
    if (const SfntTableEntry *e = table(font, "GDEF"))
        SfntExtIntGdefTables(e->data, e->length, &gdef);
    if (const SfntTableEntry *e = table(font, "GPOS"))
        SfntExtIntGpos(e->data, e->length, &gpos);
    if (const SfntTableEntry *e = table(font, "GSUB"))
        SfntExtIntGsub(e->data, e->length, &gsub);
    if (const SfntTableEntry *e = table(font, "name"))
        SfntExtIntName(e->data, e->length, &name);
    if (FILE *out = fopen(path.c_str(), "w")) {
        writeFeatureFile2fea(out, FeaExportTables{base, gdef, gpos, gsub, name}, FeaGlyphs{pointers, count},
                             FeaExportTexts{"input.ttf", "fuzz", "", "", ""});
        fclose(out);
    }
    SfntFreeBaseRecord(&base);
    SfntFreeGdefClassDefs(&gdef);
    freeGposTable(&gpos);
    freeGsubTable(&gsub);
    SfntFreeName(&name);
}

} // namespace

int fuzzListing(const uint8_t *data, size_t size)
{
    const Place &p = place();
    FILE *out = fopen(p.font.c_str(), "wb");
    if (!out)
        return 0;
    const bool written = fwrite(data, 1, size, out) == size;
    if (fclose(out) != 0 || !written)
        return 0;
    SfntFont *font = nullptr;
    if (SfntRead(&font, p.font.c_str()) != 0 && !font)
        return 0;
    // Filled once: 65536 names cost more than most runs.
    static char(*const names)[32] = [] {
        auto *table = static_cast<char(*)[32]>(calloc(65536, 32));
        for (int g = 0; table && g < 65536; ++g)
            snprintf(table[g], 32, "GID%d", g);
        return table;
    }();
    ttdumpGlyphNames = names;
    // The AAT and variation listers join the table as the application adds them.
    static const bool aat = [] {
        ttdumpAatRegisterListers();
        return true;
    }();
    (void)aat;
    int ran = 0;
    for (size_t i = 0; i < kTableListerCount; ++i) {
        if (ttdumpHeader(font, p.listing.c_str()) != 0)
            continue;
        const uint16_t status = kTableListers[i].list(font, p.listing.c_str());
        if (!knownStatus(status)) {
            ran = -2;
            break;
        }
        ++ran;
    }
    for (size_t i = 0; i < ttdumpAddedListerCount() && ran >= 0; ++i) {
        if (ttdumpHeader(font, p.listing.c_str()) != 0)
            continue;
        if (!knownStatus(ttdumpAddedListers()[i].list(font, p.listing.c_str())))
            ran = -2;
        else
            ++ran;
    }
    if (ran >= 0 && ttdumpAatListAll(font, p.listing.c_str()) != 0)
        ran = -2;
    // The listing of every glyph, which no table node runs.
    if (ttdumpHeader(font, p.listing.c_str()) == 0 && !knownStatus(ttdumpAllGlyphs(font, p.listing.c_str())))
        ran = -2;
    ttdumpGlyphNames = nullptr;
    runCmapLookups(font);
    if (names)
        writeFeatures(font, names, p.features);
    SfntClose(&font);
    return ran;
}

#ifdef KYV_LISTING_FUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The listers and decoders report on standard output what they cannot
    // list; a fuzz run would spend its time printing.
    static FILE *quiet = freopen("/dev/null", "w", stdout);
    (void)quiet;
    // A font of many features that share long lookups lists each lookup per
    // feature: past 64 MB the listing fails, and the listers stop.
    static const bool limited = [] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 << 20, 64 << 20};
        return setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }();
    (void)limited;
    if (fuzzListing(data, size) == -2)
        __builtin_trap();
    return 0;
}
#endif
