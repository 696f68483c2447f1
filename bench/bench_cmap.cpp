/*
 * Times a decode followed by an encode of a real 'cmap' table. Its bytes are cut out of a font
 * collection once, before the loop; each round then parses them into a CmapTable, writes that back
 * to new bytes and frees both. If the table can't be found, the benchmark reports an error and no
 * time.
 */
#include <benchmark/benchmark.h>

#include "sfntcmap.h"
#include "sfntcursor.h"

#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

// The 'cmap' of the first member of a large CJK collection: format 4, 12 and
// 14 subtables with tens of thousands of mappings.
std::vector<uint8_t> cjkCmap()
{
    std::ifstream in("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Byte 12 of a collection's header, past the tag, version and font count, holds the offset of
    // the first member's table directory.
    SfntCursor c = sfntCursor(file.data(), file.size(), 12);
    const uint32_t dir = sfntU32(&c);
    sfntSeek(&c, dir + 4);
    const uint16_t n = sfntU16(&c);
    sfntSkip(&c, 6);
    for (int i = 0; i < n && !c.failed; ++i) {
        const uint32_t tag = sfntU32(&c);
        sfntU32(&c);
        const uint32_t offset = sfntU32(&c), length = sfntU32(&c);
        // Offsets in a collection count from the start of the file, so they index it directly.
        if (tag == 0x636D6170 && sfntRangeFits(&c, offset, length))
            return std::vector<uint8_t>(file.begin() + offset, file.begin() + offset + length);
    }
    return {};
}

void BM_CmapDecodeEncode(benchmark::State &state)
{
    const std::vector<uint8_t> bytes = cjkCmap();
    if (bytes.empty()) {
        state.SkipWithError("no CJK collection installed");
        return;
    }
    for (auto _ : state) {
        CmapTable *t = nullptr;
        SfntStatus st = SfntExtIntCmap(bytes.data(), &t, uint32_t(bytes.size()));
        uint8_t *data = nullptr;
        uint32_t length = 0;
        if (!SfntFailed(st))
            st = SfntIntExtCmap(t, &data, &length);
        free(data);
        SfntFreeCmap(&t);
        if (SfntFailed(st)) {
            state.SkipWithError("cmap decode or encode failed");
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_CmapDecodeEncode)->Unit(benchmark::kMillisecond);
