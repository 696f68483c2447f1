/*
 * Times a decode and re-encode round trip over a whole TrueType font. The file is read and its
 * tables are found once, before the timed loop. Each round then decodes the offsets, cuts every
 * glyph's bytes out between two neighbouring offsets, and frees all it made, so no round reuses
 * another's results.
 */
#include <benchmark/benchmark.h>

#include "sfntfile.h"
#include "sfntglyf.h"
#include "sfntnum.h"

#include <cstdlib>

namespace {

const char *kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Every glyph of a large TrueType font decoded from 'glyf' through 'loca' and
// encoded again: the work of showing and saving all glyphs of a font.
void BM_DecodeEncodeEveryGlyphDejaVuSans(benchmark::State &state)
{
    SfntFont *font = nullptr;
    SfntTableEntry *glyf = nullptr, *loca = nullptr, *head = nullptr;
    if (SfntRead(&font, kFont) != SFNT_OK || !SfntFindTable(font, SfntStringToTag("glyf"), &glyf) ||
        !SfntFindTable(font, SfntStringToTag("loca"), &loca) || !SfntFindTable(font, SfntStringToTag("head"), &head) ||
        head->length < 52) {
        SfntClose(&font);
        state.SkipWithError("DejaVuSans.ttf cannot be read");
        return;
    }
    // A big-endian 16-bit field at bytes 50 and 51, hence the length check of 52 above; bytes 00
    // 01 give 1, the long offset format.
    const int16_t format = int16_t((head->data[50] << 8) | head->data[51]);
    int64_t glyphs = 0;
    for (auto _ : state) {
        LocaTable offsets{};
        if (SfntExtIntLoca(&offsets, loca->data, loca->length, format, glyf->length) != SFNT_OK) {
            state.SkipWithError("'loca' does not decode");
            break;
        }
        // The last offset only ends the last glyph, so 5 offsets give 4 glyphs. Adding to g rather
        // than subtracting from the unsigned count keeps a count of 0 from wrapping.
        for (uint32_t g = 0; g + 1 < offsets.count; ++g) {
            const uint32_t start = offsets.offsets[g], end = offsets.offsets[g + 1];
            GlyfGlyph glyph{};
            if (SfntExtIntGlyf(&glyph, glyf->data + start, end - start) != SFNT_OK)
                continue;
            uint8_t *bytes = nullptr;
            uint32_t length = 0;
            if (SfntIntExtGlyf(&glyph, &bytes, &length) == SFNT_OK && bytes && length)
                benchmark::DoNotOptimize(bytes[0]);
            free(bytes);
            SfntFreeGlyf(&glyph);
            // Counts glyphs that decoded, whether or not they encoded.
            ++glyphs;
        }
        uint8_t *locaBytes = nullptr;
        uint32_t locaLength = 0;
        SfntIntExtLoca(&offsets, &locaBytes, &locaLength);
        free(locaBytes);
        SfntFreeLoca(&offsets);
    }
    state.counters["glyphs"] = benchmark::Counter(double(glyphs), benchmark::Counter::kIsRate);
    SfntClose(&font);
}

} // namespace

BENCHMARK(BM_DecodeEncodeEveryGlyphDejaVuSans)->Unit(benchmark::kMillisecond);
