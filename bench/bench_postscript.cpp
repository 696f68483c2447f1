// The interpreter's objects at the sizes an EPS file of a large drawing reaches: items through
// the operand stack, dictionary puts and lookups, a long current path, and the containment
// sort of 30000 contours side by side (each contour passes every other one).
#include <benchmark/benchmark.h>

#include "psdict.h"
#include "psenv.h"
#include "pspath.h"
#include "tgfboxes.h"
#include "tgfgeometry.h"

#include <vector>

namespace {

// 10^6 integer items created, pushed onto the operand stack, popped and released.
void BM_PostscriptItemsThroughTheStack(benchmark::State &state)
{
    PS_Environment *env = PS_Create_Environment();
    for (auto _ : state) {
        for (int i = 0; i < 1000000; ++i) {
            PS_Push_Operand(env, PS_Create_Integer_Item(env, i));
            PS_Item *item = PS_Pop_Operand(env);
            PS_Release_Item(env, &item);
        }
    }
    PS_Destroy_Environment(&env);
}
BENCHMARK(BM_PostscriptItemsThroughTheStack)->Unit(benchmark::kMillisecond);

// Name keys put into a dictionary of the largest size (65537 slots), then looked up: 10^5
// puts and 10^5 lookups over 20000 distinct names, so that the later puts replace values and
// the table stays under a third full (linear probing near full grows its runs without bound).
// Random names of 6 to 12 letters, as a drawing's procedures have; and numbered names
// ("key0", "key1", ...), which the dictionary hash (the exclusive-or of 4-byte groups) sends to
// few start slots, so their probe runs grow with the count: range(0) of those.
void dictionaryPutsAndLookups(benchmark::State &state, bool numbered, int distinct)
{
    PS_Environment *env = PS_Create_Environment();
    std::vector<PS_Item *> keys;
    uint32_t seed = 12345;
    char text[16];
    for (int i = 0; i < distinct; ++i) {
        if (numbered) {
            std::snprintf(text, sizeof text, "key%d", i);
        } else {
            const int n = 6 + int(PS_MTH_Random(&seed) * 6.99f);
            for (int k = 0; k < n; ++k)
                text[k] = char('a' + int(PS_MTH_Random(&seed) * 25.99f));
            text[n] = 0;
        }
        PS_Item *k = PS_Create_Name_Item(env, PS_String(text));
        PS_Ref_Item(k);
        keys.push_back(k);
    }
    const int operations = 100000;
    for (auto _ : state) {
        PS_Item *dict = PS_Create_Dict_Item(env, 65535);
        PS_Ref_Item(dict);
        for (int i = 0; i < operations; ++i) {
            PS_Item *e = PS_Dict_Put(env, dict, keys[size_t(i % distinct)], keys[size_t(i % distinct)]);
            PS_Release_Item(env, &e);
        }
        int found = 0;
        for (int i = 0; i < operations; ++i) {
            PS_Item *v = nullptr;
            PS_Item *e = PS_Dict_Lookup(env, dict, keys[size_t(i % distinct)], &v);
            found += v != nullptr;
            PS_Release_Item(env, &e);
            PS_Release_Item(env, &v);
        }
        benchmark::DoNotOptimize(found);
        PS_Release_Item(env, &dict);
    }
    for (PS_Item *&k : keys)
        PS_Release_Item(env, &k);
    PS_Destroy_Environment(&env);
}

void BM_PostscriptDictionaryPutsAndLookups(benchmark::State &state)
{
    dictionaryPutsAndLookups(state, false, 20000);
}

void BM_PostscriptDictionaryNumberedNames(benchmark::State &state)
{
    dictionaryPutsAndLookups(state, true, int(state.range(0)));
}
BENCHMARK(BM_PostscriptDictionaryPutsAndLookups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostscriptDictionaryNumberedNames)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(20000);

// A current path of 10^5 segments built by the path operators, then freed.
void BM_PostscriptPathBuiltAndFreed(benchmark::State &state)
{
    PS_Environment *env = PS_Create_Environment();
    for (auto _ : state) {
        PS_Push_Operand(env, PS_Create_Integer_Item(env, 0));
        PS_Push_Operand(env, PS_Create_Integer_Item(env, 0));
        PS_Function_moveto(env);
        for (int i = 1; i < 100000; ++i) {
            PS_Push_Operand(env, PS_Create_Integer_Item(env, i));
            PS_Push_Operand(env, PS_Create_Integer_Item(env, i & 15));
            PS_Function_lineto(env);
        }
        PS_Newpath(env);
    }
    PS_Destroy_Environment(&env);
}
BENCHMARK(BM_PostscriptPathBuiltAndFreed)->Unit(benchmark::kMillisecond);

// 30000 squares side by side sorted by containment with the drawing import's test.
void BM_PostscriptSortThirtyThousandContours(benchmark::State &state)
{
    TGF_Register_Drawing_Services();
    for (auto _ : state) {
        state.PauseTiming();
        TGF_Signet *s = nullptr;
        TGF_Create_Signet(s, "bench");
        TGF_Contour **tail = &s->contours;
        for (int i = 0; i < 30000; ++i) {
            TGF_Contour *c = nullptr;
            TGF_Create_Contour(c, TGF_KIND_POINTS, nullptr);
            TGF_Contour_Alloc_Points(nullptr, c, 5);
            auto *p = static_cast<TGF_Point *>(c->data);
            const float x = 3.0f * float(i);
            const float xs[5] = {x, x + 1, x + 1, x, x}, ys[5] = {0, 0, 1, 1, 0};
            for (int k = 0; k < 5; ++k)
                p[k] = {k == 0 ? 1 : 2, xs[k], ys[k]};
            c->closed = 1;
            TGF_Contour_Bounds(c);
            *tail = c;
            tail = &c->next;
        }
        state.ResumeTiming();
        TGF_Signet_Sort_Contours(s);
        state.PauseTiming();
        TGF_Release_Signet(s);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PostscriptSortThirtyThousandContours)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

// The glyph drawings of DejaVu Sans (the first 300 glyphs with outlines, .notdef aside), written
// once into a scratch folder; both sides of the comparison run in the same process.
#include "benchpaths.h"
#include "pseps.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Processor time of this process or of its finished children, user and system.
double processSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct GlyphDrawings {
    std::string dir;
    std::vector<std::string> files;
    GlyphDrawings()
    {
        char name[] = "/tmp/kyvbenchepsXXXXXX";
        if (!mkdtemp(name))
            return;
        dir = name;
        const std::string cmd = "/usr/bin/python3 " KYV_BENCH_DIR "/../tests/data/eps/glyph_eps.py "
                                "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf " + dir + " && ls " + dir;
        if (FILE *p = popen(cmd.c_str(), "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, p)) {
                std::string n(line);
                n.erase(n.find_last_not_of("\n") + 1);
                files.push_back(dir + "/" + n);
            }
            pclose(p);
        }
    }
    ~GlyphDrawings()
    {
        if (!dir.empty())
            std::system(("rm -rf '" + dir + "'").c_str());
    }
};

// The conversion of every drawing, then one ghostscript process running them all with the path
// printer; the counter "faster" is ghostscript's time over ours.
void BM_PostscriptConvertGlyphDrawings(benchmark::State &state)
{
    static GlyphDrawings drawings;
    TGF_Register_Drawing_Services();
    static float header[100];
    static int16_t types[30000];
    static float x[30000], y[30000];
    // The set-up file's not-found line of every conversion goes nowhere.
    std::fflush(stdout);
    const int console = dup(1);
    if (FILE *null = std::fopen("/dev/null", "w")) {
        dup2(fileno(null), 1);
        std::fclose(null);
    }
    double ours = 0, oursCpu = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processSeconds(RUSAGE_SELF);
        for (const std::string &f : drawings.files)
            PS_Convert_EPS(f.c_str(), header, types, x, y, 30000);
        ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        oursCpu = processSeconds(RUSAGE_SELF) - cpuStart;
    }
    PS_EPS_Free_Environment();
    std::string driver = drawings.dir + "/driver.ps";
    std::system(("cat " KYV_BENCH_DIR "/../tests/data/eps/pathprinter.ps > '" + driver + "'").c_str());
    if (FILE *d = std::fopen(driver.c_str(), "a")) {
        for (const std::string &f : drawings.files)
            std::fprintf(d, "(%s) run\n", f.c_str());
        std::fclose(d);
    }
    const double childStart = processSeconds(RUSAGE_CHILDREN);
    const auto start = std::chrono::steady_clock::now();
    std::system(("gs -q -dNODISPLAY -dNOSAFER -dBATCH -dNOPAUSE '" + driver + "' > /dev/null").c_str());
    const double theirs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double theirsCpu = processSeconds(RUSAGE_CHILDREN) - childStart;
    std::fflush(stdout);
    if (console >= 0) {
        dup2(console, 1);
        close(console);
    }
    state.counters["files"] = double(drawings.files.size());
    state.counters["ghostscript_s"] = theirs;
    state.counters["ours_s"] = ours;
    state.counters["faster"] = ours > 0 ? theirs / ours : 0;
    // Processor time, which the other work on a loaded machine disturbs less.
    state.counters["ours_cpu_s"] = oursCpu;
    state.counters["ghostscript_cpu_s"] = theirsCpu;
    state.counters["faster_cpu"] = oursCpu > 0 ? theirsCpu / oursCpu : 0;
}
BENCHMARK(BM_PostscriptConvertGlyphDrawings)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

// The operator families on one program: 10^6 for-passes of integer arithmetic and def, 2 * 10^5
// dictionary stores and 10^5 string and 10^5 array creations; then ghostscript running the same
// program, its start-up (an empty program) timed apart and taken off. "faster" is
// ghostscript's time over ours.
#include "psexec.h"
#include "psinit.h"

namespace {

const char *const kOperatorProgram =
    "/n 0 def 0 1 999999 { 3 mul 7 add 2 idiv /n exch def } for "
    "100 dict begin /v 0 def 0 1 199999 { /v exch store } for end "
    "0 1 99999 { pop 10 string pop 5 array pop } for";

double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double ghostscriptSeconds(const std::string &path)
{
    const auto start = std::chrono::steady_clock::now();
    std::system(("gs -q -dNODISPLAY -dNOSAFER -dBATCH -dNOPAUSE '" + path + "' > /dev/null").c_str());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PostscriptOperatorProgram(benchmark::State &state)
{
    PS_Environment *env = nullptr;
    std::fflush(stdout);
    const int console = dup(1);
    if (FILE *null = std::fopen("/dev/null", "w")) {
        dup2(fileno(null), 1);
        std::fclose(null);
    }
    PS_Init(&env, "no-such-setup-file.ps", "/nonexistent/");
    std::fflush(stdout);
    if (console >= 0) {
        dup2(console, 1);
        close(console);
    }
    double ours = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PS_Push_Exec(env, PS_Create_String_Item(env, PS_String(kOperatorProgram)));
        PS_Run(env);
        ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        PS_Clear_Operand_Stack(env);
    }
    PS_Release_Environment(&env);
    char dir[] = "/tmp/kyvbenchopsXXXXXX";
    double theirs = 0, startup = 0;
    if (mkdtemp(dir)) {
        const std::string program = std::string(dir) + "/program.ps", empty = std::string(dir) + "/empty.ps";
        if (FILE *f = std::fopen(program.c_str(), "w")) {
            std::fprintf(f, "%s\n", kOperatorProgram);
            std::fclose(f);
        }
        if (FILE *f = std::fopen(empty.c_str(), "w"))
            std::fclose(f);
        startup = ghostscriptSeconds(empty);
        theirs = ghostscriptSeconds(program) - startup;
        std::system(("rm -rf '" + std::string(dir) + "'").c_str());
    }
    state.counters["ours_s"] = ours;
    state.counters["ghostscript_s"] = theirs;
    state.counters["ghostscript_startup_s"] = startup;
    state.counters["faster"] = ours > 0 ? theirs / ours : 0;
}
BENCHMARK(BM_PostscriptOperatorProgram)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

// What an EPS file of a large drawing does with the matrix, path query and file operators:
// 20000 closed subpaths each placed under its own rotation, scaling and translation, points and
// distances transformed, the path's box, then a 1 MB file read line by line; then
// ghostscript on the same program, its start-up taken off. "faster" is ghostscript's time over
// ours.
namespace {

double cpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

std::string pathAndFileProgram(const std::string &lines)
{
    return "/m matrix def /buf 200 string def newpath "
           "0 1 19999 { /i exch def m currentmatrix pop "
           "i 0.01 mul rotate 1.001 1.002 scale i 0.5 mul 1 translate "
           "0 0 moveto 10 0 lineto 10 10 lineto 0 10 lineto closepath m setmatrix "
           "i i transform pop pop i 1 idtransform pop pop } for "
           "pathbbox pop pop pop pop newpath /f (" +
           lines + ") (r) file def { f buf readline { pop } { pop exit } ifelse } loop";
}

void BM_PostscriptPathAndFileProgram(benchmark::State &state)
{
    char dir[] = "/tmp/kyvbenchpathXXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string lines = std::string(dir) + "/lines.txt";
    if (FILE *f = std::fopen(lines.c_str(), "w")) {
        for (int i = 0; std::ftell(f) < (1 << 20); ++i)
            std::fprintf(f, "%%%% line %d of the data that an EPS file reads with readline: 0123456789\n", i);
        std::fclose(f);
    }
    const std::string program = pathAndFileProgram(lines);
    PS_Environment *env = nullptr;
    std::fflush(stdout);
    const int console = dup(1);
    if (FILE *null = std::fopen("/dev/null", "w")) {
        dup2(fileno(null), 1);
        std::fclose(null);
    }
    // Each side is a few tens of milliseconds, ghostscript's beside a start-up
    // of the same size: a single run of either swings by half, so both sides
    // take the median of five. Each of ours runs in a fresh interpreter, as
    // each of ghostscript's runs in a fresh process.
    std::vector<double> oursRuns, oursCpuRuns;
    for (auto _ : state) {
        state.PauseTiming();
        PS_Init(&env, "no-such-setup-file.ps", "/nonexistent/");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuSeconds(RUSAGE_SELF);
        PS_Push_Exec(env, PS_Create_String_Item(env, PS_String(program.c_str())));
        PS_Run(env);
        oursRuns.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        oursCpuRuns.push_back(cpuSeconds(RUSAGE_SELF) - cpuStart);
        state.PauseTiming();
        PS_Release_Environment(&env);
        state.ResumeTiming();
    }
    const double ours = medianOf(oursRuns), oursCpu = medianOf(oursCpuRuns);
    std::fflush(stdout);
    if (console >= 0) {
        dup2(console, 1);
        close(console);
    }
    const std::string path = std::string(dir) + "/program.ps", empty = std::string(dir) + "/empty.ps";
    if (FILE *f = std::fopen(path.c_str(), "w")) {
        std::fprintf(f, "%s\n", program.c_str());
        std::fclose(f);
    }
    if (FILE *f = std::fopen(empty.c_str(), "w"))
        std::fclose(f);
    std::vector<double> startups, startupCpus, runs, runCpus;
    for (int k = 0; k < 5; ++k) {
        double cpu = cpuSeconds(RUSAGE_CHILDREN);
        startups.push_back(ghostscriptSeconds(empty));
        startupCpus.push_back(cpuSeconds(RUSAGE_CHILDREN) - cpu);
        cpu = cpuSeconds(RUSAGE_CHILDREN);
        runs.push_back(ghostscriptSeconds(path));
        runCpus.push_back(cpuSeconds(RUSAGE_CHILDREN) - cpu);
    }
    const double startup = medianOf(startups);
    const double theirs = medianOf(runs) - startup;
    const double theirsCpu = medianOf(runCpus) - medianOf(startupCpus);
    std::system(("rm -rf '" + std::string(dir) + "'").c_str());
    state.counters["ours_s"] = ours;
    state.counters["ghostscript_s"] = theirs;
    state.counters["ghostscript_startup_s"] = startup;
    state.counters["faster"] = ours > 0 ? theirs / ours : 0;
    // Processor time, which the other work on a loaded machine disturbs less.
    state.counters["ours_cpu_s"] = oursCpu;
    state.counters["ghostscript_cpu_s"] = theirsCpu;
    state.counters["faster_cpu"] = oursCpu > 0 ? theirsCpu / oursCpu : 0;
}
BENCHMARK(BM_PostscriptPathAndFileProgram)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

// One EPS of the first 300 FreeSerif glyphs, each filled on a cell of a grid (13191 points, 606
// subpaths), imported 50 times into a record by the glyph import, beside ghostscript running the
// same file 50 times in one process on its bbox device, its start-up (the file run once less)
// taken off. "faster" is ghostscript's time over ours; the goal is 2.
#include "rwbimport.h"

namespace {

void BM_EpsImportGlyphSheet(benchmark::State &state)
{
    char dir[] = "/tmp/kyvbenchsheetXXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string sheet = std::string(dir) + "/sheet.eps";
    std::system(("/usr/bin/python3 " KYV_BENCH_DIR "/eps_sheet.py /usr/share/fonts/opentype/freefont/FreeSerif.otf '" +
                 sheet + "' 300 > /dev/null")
                    .c_str());
    constexpr int kRuns = 50;
    std::fflush(stdout);
    const int console = dup(1);
    if (FILE *null = std::fopen("/dev/null", "w")) {
        dup2(fileno(null), 1);
        std::fclose(null);
    }
    // A first import builds the interpreter's start-up, which every later one keeps.
    RwbCharacter *first = rwb_import_eps(sheet.c_str(), 1000);
    const int points = first ? rwb_get_point_count(first) : 0;
    rwb_delete(&first);
    double ours = 0, oursCpu = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processSeconds(RUSAGE_SELF);
        for (int i = 0; i < kRuns; ++i) {
            RwbCharacter *r = rwb_import_eps(sheet.c_str(), 1000);
            rwb_delete(&r);
        }
        ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        oursCpu = processSeconds(RUSAGE_SELF) - cpuStart;
    }
    PS_EPS_Free_Environment();
    std::fflush(stdout);
    if (console >= 0) {
        dup2(console, 1);
        close(console);
    }
    // ghostscript with the file run n times in one process: 1 and kRuns + 1, so that the difference
    // is kRuns runs without the start-up.
    auto ghostscript = [&](int n, double *cpu) {
        const std::string driver = std::string(dir) + "/driver" + std::to_string(n) + ".ps";
        if (FILE *d = std::fopen(driver.c_str(), "w")) {
            std::fprintf(d, "%d { (%s) run } repeat\n", n, sheet.c_str());
            std::fclose(d);
        }
        const double childStart = processSeconds(RUSAGE_CHILDREN);
        const auto start = std::chrono::steady_clock::now();
        std::system(("gs -q -dNOPAUSE -dBATCH -dNOSAFER -sDEVICE=bbox '" + driver + "' > /dev/null 2>&1").c_str());
        *cpu = processSeconds(RUSAGE_CHILDREN) - childStart;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double onceCpu = 0, allCpu = 0;
    const double once = ghostscript(1, &onceCpu), all = ghostscript(kRuns + 1, &allCpu);
    std::system(("rm -rf '" + std::string(dir) + "'").c_str());
    const double theirs = all - once, theirsCpu = allCpu - onceCpu;
    state.counters["points"] = points;
    state.counters["ours_ms_a_run"] = ours * 1000 / kRuns;
    state.counters["ghostscript_ms_a_run"] = theirs * 1000 / kRuns;
    state.counters["faster"] = ours > 0 ? theirs / ours : 0;
    state.counters["ours_cpu_ms_a_run"] = oursCpu * 1000 / kRuns;
    state.counters["ghostscript_cpu_ms_a_run"] = theirsCpu * 1000 / kRuns;
    state.counters["faster_cpu"] = oursCpu > 0 ? theirsCpu / oursCpu : 0;
}
BENCHMARK(BM_EpsImportGlyphSheet)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
