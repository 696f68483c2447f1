// The outline font file as a repository: FreeSerif's 10537 glyphs exported
// into a be file as the export does it (untimed, once), then that file
// opened as a repository, saved unchanged, and saved into a new file (every
// glyph written). Counters: glyphs, and the milliseconds of each step (best
// of the rounds).
#include "rwsfontfile.h"
#include "sfntfile.h"
#include "sfntnum.h"
#include "uglrepository.h"
#include "uglrws.h"

#include "benchquiet.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char *const kSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";

double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Each step runs only if those before it succeeded, since ok is carried through the && chains; the
// font and both repositories are released on one path at the end, whatever the outcome.
bool exportSerif(const std::string &file)
{
    SfntFont *font = nullptr;
    if (SfntRead(&font, kSerif) != 0)
        return false;
    SfntTableEntry *cff = nullptr;
    UGLRepository *source = nullptr, *target = nullptr;
    bool ok = SfntFindTable(font, SfntStringToTag("CFF "), &cff) && uglExtIntCff(cff->data, cff->length, &source) == 0
              && uglRwsFontOpen(file.c_str(), RWS_READ_WRITE_CREATE, &target) == 0;
    uint8_t *bytes = nullptr;
    uint32_t length = 0;
    ok = ok && uglIntExtCff(source, 0x2D, &bytes, &length) == 0
         && uglInsertCff(target, 0, bytes, length, source->glyphs, source->glyphCount) == 0;
    std::free(bytes);
    if (ok) {
        uglNumberGlyphs(target);
        QuietStdout quiet;
        ok = uglRwsFontSave(target, nullptr) == 0;
    }
    uglDelete(&target);
    uglDelete(&source);
    SfntClose(&font);
    return ok;
}

void BM_BeFileRepository(benchmark::State &state)
{
    // mkdtemp overwrites the six X in place, so this must be a writable array; dir then points
    // into it.
    char pattern[] = "/tmp/kyvrwsbenchXXXXXX";
    const char *dir = mkdtemp(pattern);
    if (!dir) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string file = std::string(dir) + "/serif.be", copy = std::string(dir) + "/copy.be";
    if (!exportSerif(file)) {
        state.SkipWithError("FreeSerif cannot be exported");
        return;
    }
    // Start far above a plausible time, so the first round's std::min takes the measured value:
    // min(1e9, 40) is 40.
    double open = 1e9, unchanged = 1e9, fresh = 1e9;
    uint32_t glyphs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        UGLRepository *r = nullptr;
        if (uglRwsFontOpen(file.c_str(), RWS_READ_WRITE, &r) != 0) {
            state.SkipWithError("the be file cannot be opened");
            break;
        }
        open = std::min(open, msSince(t0));
        glyphs = uglGetGlyphCount(r);
        QuietStdout quiet;
        // Restarted after the glyph count and the quiet guard, so neither is counted in the save's
        // time.
        t0 = std::chrono::steady_clock::now();
        const SfntStatus a = uglRwsFontSave(r, nullptr);
        unchanged = std::min(unchanged, msSince(t0));
        // Takes away the copy of the round before, so the save below meets no existing file; in
        // the first round there is nothing to remove, and the result is ignored.
        std::remove(copy.c_str());
        t0 = std::chrono::steady_clock::now();
        const SfntStatus b = uglRwsFontSave(r, copy.c_str());
        fresh = std::min(fresh, msSince(t0));
        // Released before the statuses are looked at, so leaving the loop on a failed save does
        // not skip it.
        uglDelete(&r);
        if (a != 0 || b != 0) {
            state.SkipWithError("a save failed");
            break;
        }
    }
    state.counters["glyphs"] = glyphs;
    state.counters["open_ms"] = open;
    state.counters["save_unchanged_ms"] = unchanged;
    state.counters["save_new_file_ms"] = fresh;
    std::remove(copy.c_str());
    std::remove(file.c_str());
    // rmdir takes only an empty folder, so both files have to go first.
    rmdir(dir);
}

} // namespace

// The reported time per iteration spans the whole loop body, removal and release included; the
// counters hold the single steps.
BENCHMARK(BM_BeFileRepository)->Unit(benchmark::kMillisecond)->Iterations(5);
