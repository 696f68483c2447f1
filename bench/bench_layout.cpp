/*
 * Times the layout table codec on real fonts: one benchmark decodes and releases each table, the
 * other decodes, encodes and releases it. Both draw on a single list of raw GSUB and GPOS bytes,
 * gathered before their timed loops, so reading font files is not measured. The flag kept with
 * each table picks the GPOS or GSUB variant of the decoder, encoder and release function, and the
 * three must agree for a given table. Throughput is counted in source table bytes, whatever size
 * the encoder produces.
 */
#include <benchmark/benchmark.h>

#include "layoutdecode.h"
#include "layoutencode.h"
#include "layoutrelease.h"
#include "sfntfile.h"
#include "sfntnum.h"
#include "ttcfile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct LayoutBytes {
    std::string name;
    bool gpos;
    std::vector<uint8_t> bytes;
};

void addTables(std::vector<LayoutBytes> &out, const std::string &name, SfntFont *font)
{
    for (const char *tag : {"GSUB", "GPOS"}) {
        SfntTableEntry *e = nullptr;
        // The second letter tells the two tags apart, 'P' in GPOS and 'S' in GSUB. The bytes are
        // copied because the caller closes the font afterwards.
        if (font && SfntFindTable(font, SfntStringToTag(tag), &e))
            out.push_back({name + " " + tag, tag[1] == 'P', std::vector<uint8_t>(e->data, e->data + e->length)});
    }
}

// The GSUB and GPOS tables of the test fonts, read once.
const std::vector<LayoutBytes> &layoutTables()
{
    static std::vector<LayoutBytes> tables;
    // Only a filled list counts as read: if no font gave a table, the next call tries the files
    // again.
    if (!tables.empty())
        return tables;
    for (const char *path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
                             "/usr/share/fonts/opentype/freefont/FreeSerif.otf",
                             "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"}) {
        SfntFont *font = nullptr;
        if (SfntRead(&font, path) == SFNT_OK)
            addTables(tables, path, font);
        SfntClose(&font);
    }
    TTCFont *ttc = nullptr;
    if (TTCRead(&ttc, "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc") == SFNT_OK) {
        // Member 0 is left out; a collection of two fonts gives member 1 alone.
        for (uint32_t i = 1; i <= 2 && i < ttc->header->numFonts; ++i)
            addTables(tables, "NotoSansCJK member " + std::to_string(i), ttc->header->fonts[i]);
    }
    TTCClose(&ttc);
    return tables;
}

// Decoding and releasing every layout table of the test fonts: the work of
// opening their GSUB and GPOS nodes.
void BM_DecodeReleaseEveryLayoutTable(benchmark::State &state)
{
    const auto &tables = layoutTables();
    if (tables.empty()) {
        state.SkipWithError("no layout tables found");
        return;
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        for (const LayoutBytes &t : tables) {
            LayoutTable *table = nullptr;
            const SfntStatus rc = t.gpos ? SfntExtIntGpos(t.bytes.data(), t.bytes.size(), &table)
                                         : SfntExtIntGsub(t.bytes.data(), t.bytes.size(), &table);
            if (rc != SFNT_OK) {
                state.SkipWithError((t.name + " does not decode").c_str());
                return;
            }
            t.gpos ? freeGposTable(&table) : freeGsubTable(&table);
            bytes += int64_t(t.bytes.size());
        }
    }
    state.counters["tables"] = double(tables.size());
    state.SetBytesProcessed(bytes);
}

// Decode, encode (again with extension lookups where 16-bit offsets
// overflow, as saving does) and release: the work of saving them.
void BM_DecodeEncodeEveryLayoutTable(benchmark::State &state)
{
    const auto &tables = layoutTables();
    int64_t bytes = 0, skipped = 0;
    for (auto _ : state) {
        for (const LayoutBytes &t : tables) {
            LayoutTable *table = nullptr;
            const SfntStatus rc = t.gpos ? SfntExtIntGpos(t.bytes.data(), t.bytes.size(), &table)
                                         : SfntExtIntGsub(t.bytes.data(), t.bytes.size(), &table);
            if (rc != SFNT_OK) {
                state.SkipWithError((t.name + " does not decode").c_str());
                return;
            }
            // Mode 1 is tried only when mode 0 ends in an offset overflow; success or another
            // error leaves the loop at once. Output pointer and length are set afresh for each
            // attempt, so the second does not start from the first one's results.
            SfntStatus enc = 1;
            for (int mode = 0; mode < 2; ++mode) {
                uint8_t *out = nullptr;
                uint32_t length = uint32_t(t.bytes.size());
                enc = t.gpos ? SfntIntExtGposExtended(mode, table, &out, &length)
                             : SfntIntExtGsubExtended(mode, table, &out, &length);
                free(out);
                if (enc != SFNT_OFFSET_OVERFLOW)
                    break;
            }
            skipped += enc != SFNT_OK;
            t.gpos ? freeGposTable(&table) : freeGsubTable(&table);
            bytes += int64_t(t.bytes.size());
        }
    }
    state.counters["tables"] = double(tables.size());
    // The count runs over all iterations, so it is divided back to tables per round: 3 failing
    // tables in 10 rounds give 30 / 10 = 3.
    state.counters["not encoded"] = double(skipped) / double(state.iterations());
    state.SetBytesProcessed(bytes);
}

} // namespace

BENCHMARK(BM_DecodeReleaseEveryLayoutTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeEncodeEveryLayoutTable)->Unit(benchmark::kMillisecond);
