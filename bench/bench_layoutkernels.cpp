// The glyph string kernels over a Latin text of 19,205 characters in
// FreeSerif: every 'liga' lookup and then every 'kern' lookup of the 'latn'
// default language system at every position, as a shaper without flags runs
// them, beside hb-shape with those two features alone on the same text.
#include <benchmark/benchmark.h>

#include "layoutdecode.h"
#include "layoutflatlists.h"
#include "layoutglyphstring.h"
#include "layoutlists.h"
#include "layoutrelease.h"
#include "sfntcmap.h"
#include "sfntfile.h"
#include "sfntnum.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char *kFont = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";
const size_t kTextLength = 19205;

// Ligatures, kerning pairs and plain words, repeated to the length.
std::string latinText()
{
    const std::string part = "Affluent officers offered fifty fluffy waffles to the staff; AVATAR, Tokyo, "
                             "WAVE and Yves saw the quick brown fox jump over the lazy dog. ";
    std::string text;
    // Whole copies overshoot and the resize trims them: the part has 138 characters, so 140 copies
    // make 19,320 and the last 115 are cut off.
    while (text.size() < kTextLength)
        text += part;
    text.resize(kTextLength);
    return text;
}

// Holds plain pointers and has no destructor, so a copy shares them with its source. Ownership
// rests with the Lists that stores it, which frees each stored entry once.
struct PairSubtable {
    CoverageIndexList coverage{0, nullptr};
    CoverageIndexListList classDef1{0, nullptr}, classDef2{0, nullptr};
    // Set for format 2 subtables, which pair glyph classes; while it is false, run passes null for
    // the coverage and both class definitions.
    bool classes = false;
    GPOSLut2PairList *pairs = nullptr;
};

// The outer vectors have one entry per lookup, the inner ones one per subtable, both in font
// order. That order matters, as run stops at the first subtable that applies. A Lists must not be
// copied, since both copies would free the same pointers; build therefore fills it by reference.
struct Lists {
    std::vector<std::vector<GSUBLut4LigatureList *>> liga;
    std::vector<std::vector<PairSubtable>> kern;
    std::vector<int32_t> glyphs;
    bool ok = false;

    ~Lists()
    {
        for (auto &l : liga)
            for (GSUBLut4LigatureList *list : l)
                GSUBLut4LigatureListFree(&list);
        for (auto &l : kern)
            for (PairSubtable &p : l) {
                CoverageIndexListFree(&p.coverage);
                GlyphClassDefinitionLayoutIndexListListFree(&p.classDef1);
                GlyphClassDefinitionLayoutIndexListListFree(&p.classDef2);
                GPOSLut2PairListFree(&p.pairs);
            }
    }
};

// Collects the lookup indices a feature names under 'latn', in the order the font lists them,
// neither sorted nor stripped of repeats. The result is empty when the script or the feature is
// absent.
std::vector<uint16_t> featureLookups(const LayoutTable *table, const char *feature)
{
    std::vector<uint16_t> out;
    const uint32_t latn = SfntStringToTag("latn"), tag = SfntStringToTag(feature);
    for (uint16_t s = 0; s < table->scriptList.scriptCount; ++s) {
        const ScriptRecord &script = table->scriptList.scriptRecords[s];
        if (script.scriptTag != latn)
            continue;
        const LangSysTable &ls = script.script.defaultLangSys;
        for (uint16_t f = 0; f < ls.featureIndexCount; ++f) {
            const uint16_t index = ls.featureIndices[f];
            if (index >= table->featureList.featureCount)
                continue;
            const FeatureRecord &record = table->featureList.featureRecords[index];
            if (record.featureTag == tag)
                out.insert(out.end(), record.lookupListIndices, record.lookupListIndices + record.lookupIndexCount);
        }
    }
    return out;
}

// Gives null when the table is absent or does not decode. Otherwise the caller owns the result and
// must release it with the function for its kind, GSUB or GPOS.
LayoutTable *decode(SfntFont *font, const char *tag)
{
    SfntTableEntry *e = nullptr;
    LayoutTable *table = nullptr;
    if (!SfntFindTable(font, SfntStringToTag(tag), &e))
        return nullptr;
    const bool gpos = tag[1] == 'P';
    if ((gpos ? SfntExtIntGpos(e->data, e->length, &table) : SfntExtIntGsub(e->data, e->length, &table)) != SFNT_OK)
        return nullptr;
    // Types 7 in GSUB and 9 in GPOS are extension lookups, which wrap subtables of another type.
    // build selects lookups by types 4 and 2, so this has to come before it reads them.
    LayoutResolveExtensionLookups(&table->lookupList, gpos ? 9 : 7);
    return table;
}

// Leaves ok false when the font, its cmap or either layout table cannot be had, or when a feature
// names no lookup. The decoded tables are released at the end, before run is ever called, so
// whatever run needs must be held by the lists themselves.
void build(Lists &lists)
{
    SfntFont *font = nullptr;
    if (SfntRead(&font, kFont) != SFNT_OK)
        return;
    SfntTableEntry *maxp = nullptr, *cmapEntry = nullptr;
    uint16_t glyphCount = 0;
    // The glyph count is the big-endian 16-bit number after maxp's 4-byte version, hence the
    // minimum of 6 bytes: 0x12 0x34 gives 4660.
    if (SfntFindTable(font, SfntStringToTag("maxp"), &maxp) && maxp->length >= 6)
        glyphCount = uint16_t(maxp->data[4] << 8 | maxp->data[5]);
    CmapTable *cmap = nullptr;
    if (SfntFindTable(font, SfntStringToTag("cmap"), &cmapEntry))
        SfntExtIntCmap(cmapEntry->data, &cmap, cmapEntry->length);
    LayoutTable *gsub = decode(font, "GSUB"), *gpos = decode(font, "GPOS");
    if (cmap && gsub && gpos) {
        const std::string text = latinText();
        std::vector<uint32_t> codes(text.begin(), text.end());
        // Only the entries still -1 are looked up; unmapped ones stay -1 and
        // become glyph 0, as a shaper takes them.
        lists.glyphs.assign(codes.size(), -1);
        SfntCmapMapCodes(cmap, codes.data(), lists.glyphs.data(), int(codes.size()));
        for (int32_t &g : lists.glyphs)
            g = g < 0 ? 0 : g;
        for (uint16_t l : featureLookups(gsub, "liga")) {
            // The entry is added before the lookup type is known, so a lookup that is not of type
            // 4 leaves an empty entry, which run passes over without effect.
            lists.liga.emplace_back();
            const LookupTable &lookup = gsub->lookupList.lookups[l];
            for (uint16_t s = 0; lookup.lookupType == 4 && s < lookup.subTableCount; ++s) {
                GSUBLut4LigatureList *list = nullptr;
                if (GSUBLut4LigatureListAlloc(static_cast<const LigatureSubstSubtable *>(lookup.subTables[s].subtable),
                                              &list) == SFNT_OK)
                    lists.liga.back().push_back(list);
                else
                    GSUBLut4LigatureListFree(&list);
            }
        }
        for (uint16_t l : featureLookups(gpos, "kern")) {
            lists.kern.emplace_back();
            const LookupTable &lookup = gpos->lookupList.lookups[l];
            for (uint16_t s = 0; lookup.lookupType == 2 && s < lookup.subTableCount; ++s) {
                const SubTableStruct &sub = lookup.subTables[s];
                PairSubtable p;
                GPOSLut2PairListAlloc(sub.subtable, sub.SubstFormat, &p.pairs);
                // Format 2 gives its values per pair of classes, so the pair list alone is not
                // enough: the coverage and the class definitions of the first and second glyph are
                // needed to find a value.
                if (sub.SubstFormat == 2 && sub.subtable) {
                    const auto *f2 = static_cast<const PairPosFormat2Subtable *>(sub.subtable);
                    p.classes = true;
                    CoverageIndexListAlloc(f2->coverage, &p.coverage);
                    GlyphClassDefinitionLayoutIndexListListAlloc(f2->classDef1, f2->classDef1Format, glyphCount,
                                                                 &p.classDef1);
                    GlyphClassDefinitionLayoutIndexListListAlloc(f2->classDef2, f2->classDef2Format, glyphCount,
                                                                 &p.classDef2);
                }
                // Copies the pointers only; from here on the lists own them, and the local p must
                // not free them.
                lists.kern.back().push_back(p);
            }
        }
        lists.ok = !lists.liga.empty() && !lists.kern.empty();
    }
    freeGsubTable(&gsub);
    freeGposTable(&gpos);
    SfntFreeCmap(&cmap);
    SfntClose(&font);
}

void run(const Lists &lists, LayoutGlyphString *s)
{
    // Length, glyphs and positions are all set again because the string is reused: ligatures of
    // the previous round may have shortened it, and its kerning would otherwise add up.
    LayoutGlyphStringSetLength(s, int32_t(lists.glyphs.size()));
    for (size_t i = 0; i < lists.glyphs.size(); ++i) {
        LayoutGlyphStringSetGid(s, int32_t(i), lists.glyphs[i]);
        LayoutGlyphStringSetPos(s, int32_t(i), 0, 0, 0, 0);
    }
    // Each lookup passes over the whole string before the next begins. The length is read again at
    // every step, since a ligature takes glyphs out. Here -1 means that nothing was substituted;
    // any other result ends the search at this position.
    for (const auto &subtables : lists.liga)
        for (int32_t at = 0; at < int32_t(LayoutGlyphStringLength(s)); ++at)
            for (const GSUBLut4LigatureList *list : subtables)
                if (LayoutApplyLigatureSubstitution(list, s, at) != -1)
                    break;
    // Kerning comes second so that it sees the ligature glyphs. A pair needs a right-hand
    // neighbour, so 5 glyphs are tried at positions 0 to 3. The "did not apply" result is 0 here,
    // not -1 as for ligatures.
    for (const auto &subtables : lists.kern)
        for (int32_t at = 0; at + 1 < int32_t(LayoutGlyphStringLength(s)); ++at)
            for (const PairSubtable &p : subtables)
                if (LayoutApplyPairAdjustment(p.classes ? &p.coverage : nullptr, p.classes ? &p.classDef1 : nullptr,
                                              p.classes ? &p.classDef2 : nullptr, p.pairs, s, at) != 0)
                    break;
}

// hb-shape's wall-clock time on the text written to a file, output thrown
// away; the median of five runs. 0 when it does not run. glyphs: the number
// of glyphs it gives.
double harfBuzzMs(double *glyphs)
{
    // mkstemp writes the real name over the X's, so path must be a writable array.
    char path[] = "/tmp/kyv-bench-text-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return 0;
    const std::string text = latinText();
    FILE *out = fdopen(fd, "w");
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    // The features with a minus are ones HarfBuzz would otherwise apply by itself.
    const std::string command = std::string("/usr/bin/hb-shape --features=-ccmp,-locl,-rvrn,-calt,-clig,-rlig,"
                                            "-rclt,-mark,-mkmk,-curs,-dist,liga,kern --text-file=") +
                                path + " " + kFont + " > /dev/null 2>&1";
    *glyphs = 0;
    // An untimed run with the redirection cut off, so that the output can be read. Without
    // positions and clusters a line looks like [A|B|C]: one bracket and two bars make 3 glyphs.
    if (FILE *pipe = popen(command.substr(0, command.find(" > ")).append(" --no-positions --no-clusters").c_str(), "r")) {
        int c = 0, items = 0;
        while ((c = std::fgetc(pipe)) != EOF)
            items += c == '|' || c == '[';
        pclose(pipe);
        *glyphs = items;
    }
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        // The time covers the shell, process start and font loading as well as shaping, while the
        // kernels are timed on lists already built.
        const auto start = std::chrono::steady_clock::now();
        const int rc = std::system(command.c_str());
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        if (rc != 0)
            break;
        times.push_back(took.count());
    }
    std::remove(path);
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    // With five times this is index 2, the third smallest. If a later run fails, the times
    // gathered before it are still used.
    return times[times.size() / 2];
}

void BM_LayoutKernelsLatinText(benchmark::State &state)
{
    Lists lists;
    build(lists);
    if (!lists.ok) {
        state.SkipWithError("FreeSerif's 'liga' and 'kern' lookups were not read");
        return;
    }
    LayoutGlyphString *s = LayoutGlyphStringNew();
    for (auto _ : state) {
        run(lists, s);
        benchmark::DoNotOptimize(s->entries);
    }
    // Read after the last round, this is the length once ligatures are formed, to be held against
    // hb_glyphs.
    state.counters["glyphs_after"] = double(LayoutGlyphStringLength(s));
    double hbGlyphs = 0;
    // Must come before hb_glyphs is stored, as this call fills in the count.
    state.counters["hb_shape_ms"] = harfBuzzMs(&hbGlyphs);
    state.counters["hb_glyphs"] = hbGlyphs;
    LayoutGlyphStringFree(&s);
}
BENCHMARK(BM_LayoutKernelsLatinText)->Unit(benchmark::kMillisecond);

} // namespace
