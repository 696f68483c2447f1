/*
 * Times a full round trip of one font: each iteration reads it from disk, writes it to the same
 * scratch path and closes it, so from the second iteration on the write meets the file left
 * before.
 */
#include <benchmark/benchmark.h>

#include "sfntfile.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const char *kFont = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";

// Reading and writing back a large CFF font, the path every save takes.
void BM_ReadWriteFreeSerif(benchmark::State &state)
{
    char tmpl[] = "/tmp/kyv-bench-XXXXXX";
    if (!mkdtemp(tmpl)) {
        state.SkipWithError("cannot create a temporary folder");
        return;
    }
    const std::string out = std::string(tmpl) + "/FreeSerif.otf";
    for (auto _ : state) {
        SfntFont *font = nullptr;
        SfntStatus status = SfntRead(&font, kFont);
        if (status == SFNT_OK)
            status = SfntWrite(font, out.c_str());
        // Comes before the status check, so it also runs after a failed read or write.
        SfntClose(&font);
        if (status != SFNT_OK) {
            state.SkipWithError("SfntRead or SfntWrite failed");
            break;
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
}

} // namespace

BENCHMARK(BM_ReadWriteFreeSerif)->Unit(benchmark::kMillisecond);

