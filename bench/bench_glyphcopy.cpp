// One glyph copied between fonts and the target saved, beside fontTools
// doing the same in the same run: DejaVuSans "adieresis" (a composite of two
// components) appended to a copy of Liberation Sans (both TrueType, 2048
// units per em) with U+E000 mapped to it. Both sides open both fonts, copy
// the components first and then the composite pointed at them, map the code
// in every Unicode subtable and save (fontTools recomputing 'maxp' and the
// boxes on save, as the copy does). Counters: ours_ms, fonttools_ms,
// speedup.
#include <benchmark/benchmark.h>

#include "benchquiet.h"
#include "glyphdatacopy.h"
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

const char *kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *kLiberation = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

const char kFontTools[] = R"PY(
import sys, time, statistics, copy
from fontTools.ttLib import TTFont
t = []
for i in range(4):
    s = time.perf_counter()
    src, tgt = TTFont(sys.argv[1]), TTFont(sys.argv[2])
    sg, tg = src['glyf'], tgt['glyf']
    sm, tm = src['hmtx'], tgt['hmtx']
    order = list(tgt.getGlyphOrder())
    def add(name):
        g = copy.deepcopy(sg[name])
        if g.isComposite():
            for c in g.components:
                c.glyphName = add(c.glyphName)
        new = 'GID%d' % len(order)
        order.append(new)
        tgt.setGlyphOrder(order)
        tg[new] = g
        tm[new] = sm[name]
        return new
    new = add('adieresis')
    for sub in tgt['cmap'].tables:
        if sub.isUnicode():
            sub.cmap[0xE000] = new
    tgt.save(sys.argv[3])
    t.append(time.perf_counter() - s)
print(statistics.median(t[1:]) * 1000)
)PY";

const std::string &folder()
{
    static std::string path;
    if (path.empty()) {
        path = "/tmp/kyv-glyphcopy-bench-" + std::to_string(getpid());
        std::filesystem::create_directories(path);
        std::atexit([] { std::filesystem::remove_all(path); });
    }
    return path;
}

double fontToolsMs(const std::string &out)
{
    const std::string file = folder() + "/fonttools_glyphcopy.py";
    if (FILE *f = fopen(file.c_str(), "w")) {
        fputs(kFontTools, f);
        fclose(f);
    }
    const char *python = getenv("KYV_PYTHON");
    const std::string cmd = std::string(python && *python ? python : "/usr/bin/python3") + " '" + file + "' " +
                            kDejaVu + " " + kLiberation + " '" + out + "' 2>&1";
    double ms = 0;
    if (FILE *p = popen(cmd.c_str(), "r")) {
        char line[512];
        std::string last;
        while (fgets(line, sizeof line, p))
            last = line;
        pclose(p);
        if (sscanf(last.c_str(), "%lf", &ms) != 1) {
            fprintf(stderr, "fontTools: %s", last.c_str());
            ms = 0;
        }
    }
    return ms;
}

void BM_GlyphCopyAndSave(benchmark::State &state)
{
    const QString target = QString::fromStdString(folder() + "/target.ttf");
    quietMessages();
    double total = 0;
    for (auto _ : state) {
        QFile::remove(target);
        QFile::copy(QString::fromLatin1(kLiberation), target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        // The copy's statistics table goes to standard output.
        QuietStdout quiet;
        const auto start = std::chrono::steady_clock::now();
        QZOVffOTF source(QString::fromLatin1(kDejaVu), QZOVffNode::AccessRead);
        QZOVffOTF file(target);
        const int adieresis = source.fontNode(0)->glyphOfUnicode(0xE4);
        const QString error =
            copyGlyphData(QZOVffXNode(&source), 0, QZOVffXNode(&file), 0, adieresis, -1, 0xE000, false, true);
        file.storeChildren();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!error.isEmpty() || file.lastSaveStatus() != 0) {
            normalMessages();
            state.SkipWithError(("the copy failed: " + error.toStdString()).c_str());
            return;
        }
    }
    normalMessages();
    const double ours = state.iterations() ? total / double(state.iterations()) : 0;
    const double theirs = fontToolsMs(folder() + "/fonttools.ttf");
    state.counters["ours_ms"] = ours;
    state.counters["fonttools_ms"] = theirs;
    state.counters["speedup"] = ours > 0 ? theirs / ours : 0;
}
BENCHMARK(BM_GlyphCopyAndSave)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
