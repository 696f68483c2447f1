// The two imports with their saves beside fontTools doing the same, both
// timed in the same run: the feature file written from DejaVu Sans's own
// GSUB and GPOS compiled into a copy of the font and saved (feaLib's
// addOpenTypeFeatures and save), and the variation sequences of the CJK
// collection's first member read into a copy of it without its format 14
// subtable and saved (fontTools building that subtable and saving).
#include <benchmark/benchmark.h>

#include "benchpaths.h"
#include "fontexchange.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffxnode.h"
#include "qzovmessage.h"

#include <QFile>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// An unset or empty KYV_PYTHON falls back to the system interpreter. Whichever is chosen must be
// able to import fontTools.
const char *python()
{
    const char *p = getenv("KYV_PYTHON");
    return p && *p ? p : "/usr/bin/python3";
}

const char *kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A folder for the run's files; removed at exit.
const std::string &folder()
{
    static std::string path;
    if (path.empty()) {
        path = "/tmp/kyv-imports-bench-" + std::to_string(getpid());
        std::filesystem::create_directories(path);
        // The handler is registered after path is constructed, and exit undoes the two in reverse
        // order, so path is still alive when the handler reads it. The process id in the name
        // keeps concurrent runs apart.
        std::atexit([] { std::filesystem::remove_all(path); });
    }
    return path;
}

// True only when the shell command exits with status 0. The command's output is discarded, and
// quoting paths inside it is left to the caller.
bool run(const std::string &command)
{
    return system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a script that prints one number, its time in milliseconds, and returns it, or 0 when no
// number could be read. The args go to the shell as they are, so callers quote their paths. The
// script file is overwritten by each call.
double pythonMs(const std::string &script, const std::string &args)
{
    const std::string file = folder() + "/timing.py";
    if (FILE *f = fopen(file.c_str(), "w")) {
        fputs(script.c_str(), f);
        // Closing flushes the script to disk, which has to happen before the interpreter opens it.
        fclose(f);
    }
    double ms = 0;
    if (FILE *p = popen((std::string(python()) + " '" + file + "' " + args + " 2>/dev/null").c_str(), "r")) {
        if (fscanf(p, "%lf", &ms) != 1)
            ms = 0;
        pclose(p);
    }
    return ms;
}

// The first of four rounds is a warm-up and is dropped: 1.9, 1.2, 1.1 and 1.3 s give the median of
// the last three, 1.2 s, printed as 1200. Opening and saving the font are inside the timer, as on
// the C++ side, while the Python imports are outside it.
const char kFeaLib[] = R"(
import sys, time, statistics
from fontTools.ttLib import TTFont
from fontTools.feaLib.builder import addOpenTypeFeatures
t = []
for i in range(4):
    s = time.perf_counter()
    f = TTFont(sys.argv[1])
    addOpenTypeFeatures(f, sys.argv[2], tables=['GSUB', 'GPOS'])
    f.save(sys.argv[3])
    t.append(time.perf_counter() - s)
print(statistics.median(t[1:]) * 1000)
)";

// Writes three files from its arguments: the first member, the same font without format 14, and
// the sequence list. A sequence without a glyph of its own takes the base character's glyph from
// the best cmap. Cutting the first three letters off a name such as cid01200 leaves the number,
// written as CID+1200.
const char kCjkFixture[] = R"(
import sys
from fontTools.ttLib import TTCollection, TTFont
c = TTCollection('/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc', lazy=True)
f = c.fonts[0]
f.save(sys.argv[1])
# Without the box recalculation fontTools would draw every CFF glyph.
f = TTFont(sys.argv[1], recalcBBoxes=False)
cmap = f['cmap']
t = cmap.getcmap(0, 5)
best = cmap.getBestCmap()
with open(sys.argv[3], 'w') as out:
    for s in sorted(t.uvsDict):
        for b, g in sorted(t.uvsDict[s]):
            out.write('%X %X; Adobe-Identity-0; CID+%d\n' % (b, s, int((g or best[b])[3:])))
cmap.tables = [x for x in cmap.tables if x.format != 14]
f.save(sys.argv[2])
)";

// Reads the list as the import does (CID to glyph through the glyph names)
// and sets the subtable.
const char kCjkFontTools[] = R"(
import sys, time, statistics
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable
t = []
for i in range(3):
    s = time.perf_counter()
    # Our save keeps the stored box too; fontTools would draw every glyph.
    f = TTFont(sys.argv[1], recalcBBoxes=False)
    order = f.getGlyphOrder()
    uvs = {}
    for line in open(sys.argv[2]):
        b, sel, coll, g = line.replace(';', ' ').split()
        uvs.setdefault(int(sel, 16), []).append((int(b, 16), 'cid%05d' % int(g[4:])))
    sub = CmapSubtable.newSubtable(14)
    sub.platformID, sub.platEncID, sub.language, sub.cmap, sub.uvsDict = 0, 5, 0xFF, {}, uvs
    f['cmap'].tables.append(sub)
    f.save(sys.argv[3])
    t.append(time.perf_counter() - s)
print(statistics.median(t[1:]) * 1000)
)";

void BM_FeatureImportAndSaveDejaVuSans(benchmark::State &state)
{
    const std::string dir = folder() + "/fea";
    std::filesystem::create_directories(dir);
    // The feature file is produced once, before the loop, so its cost is in neither side's figure.
    if (!run(std::string(python()) + " '" KYV_BENCH_DIR "/../tests/exchange/features/feacompare.py' write " + kDejaVu
             + " '" + dir + "'")) {
        state.SkipWithError("the feature file could not be written");
        return;
    }
    const QString fea = QString::fromStdString(dir + "/font.fea");
    const QString target = QString::fromStdString(dir + "/target.ttf");
    quietMessages();
    double total = 0;
    for (auto _ : state) {
        // QFile::copy refuses to overwrite, so the previous iteration's result has to go first.
        // Each iteration then starts from an unmodified font.
        QFile::remove(target);
        QFile::copy(QString::fromLatin1(kDejaVu), target);
        // The copy takes over the permissions of the installed font, which may be read-only, and
        // the save needs to write to it.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        const auto start = std::chrono::steady_clock::now();
        // The clock already runs here because fontTools' time also includes opening the font.
        QZOVffOTF file(target);
        const QString error = importFeatureFile(QZOVffXNode(file.fontNode(0)), 0, fea, 12);
        file.storeChildren();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // An empty string means the import succeeded. The save status is read only after
        // storeChildren has run, and both checks lie outside the timed span.
        if (!error.isEmpty() || file.lastSaveStatus() != 0) {
            state.SkipWithError("the import failed");
            return;
        }
    }
    normalMessages();
    // Mean of the hand-timed spans, without the file copying that the benchmark's own time
    // includes: 1500 ms over 5 iterations gives 300. The fontTools figure beside it is a median.
    const double ours = state.iterations() ? total / double(state.iterations()) : 0;
    const double theirs = pythonMs(kFeaLib, std::string(kDejaVu) + " '" + dir + "/font.fea' '" + dir + "/fealib.ttf'");
    state.counters["ours_ms"] = ours;
    state.counters["fonttools_ms"] = theirs;
    // Above 1 means fontTools was slower: 900 ms against 300 ms gives 3. It is 0 when the script
    // delivered no time.
    state.counters["speedup"] = ours > 0 ? theirs / ours : 0;
}
BENCHMARK(BM_FeatureImportAndSaveDejaVuSans)->Unit(benchmark::kMillisecond)->Iterations(5);

// Same scheme as the feature benchmark, but the font to import into is itself generated: the
// fixture script prepares it and the list once, and both sides then read the same two files.
void BM_VariationSequenceImportAndSaveNotoCjk(benchmark::State &state)
{
    const std::string dir = folder() + "/uvs";
    std::filesystem::create_directories(dir);
    const std::string fixture = dir + "/fixture.py";
    if (FILE *f = fopen(fixture.c_str(), "w")) {
        fputs(kCjkFixture, f);
        fclose(f);
    }
    const std::string original = dir + "/member0.otf", without = dir + "/without14.otf", list = dir + "/list.txt";
    if (!run(std::string(python()) + " '" + fixture + "' '" + original + "' '" + without + "' '" + list + "'")) {
        state.SkipWithError("the fixture could not be written");
        return;
    }
    const QString target = QString::fromStdString(dir + "/target.otf");
    quietMessages();
    double total = 0;
    for (auto _ : state) {
        QFile::remove(target);
        // The copy is made from the font without format 14, so each iteration has the subtable to
        // build anew.
        QFile::copy(QString::fromStdString(without), target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        const auto start = std::chrono::steady_clock::now();
        QZOVffOTF file(target);
        const QString error = importUvsEncoding(QZOVffXNode(file.fontNode(0)), 0, QString::fromStdString(list));
        file.storeChildren();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!error.isEmpty() || file.lastSaveStatus() != 0) {
            state.SkipWithError("the import failed");
            return;
        }
    }
    normalMessages();
    const double ours = state.iterations() ? total / double(state.iterations()) : 0;
    // The script turns CID+1200 back into the glyph name cid01200. It drops the first of three
    // rounds, so its median is the mean of the other two.
    const double theirs = pythonMs(kCjkFontTools, "'" + without + "' '" + list + "' '" + dir + "/fonttools.otf'");
    state.counters["ours_ms"] = ours;
    state.counters["fonttools_ms"] = theirs;
    state.counters["speedup"] = ours > 0 ? theirs / ours : 0;
}
BENCHMARK(BM_VariationSequenceImportAndSaveNotoCjk)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
