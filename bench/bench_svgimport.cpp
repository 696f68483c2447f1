// One SVG drawing of every glyph path of DejaVu Sans (each glyph drawn by
// fontTools' SVGPathPen, one path element each) imported into an outline
// record, beside fontTools' SVGPath drawing the same file into a
// RecordingPen (fonttools_ms) and rsvg-convert writing it as SVG again
// (rsvg_ms), both timed once in the same run; ratio is fontTools' time over
// the import's.
#include <benchmark/benchmark.h>

#include "rwbimport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const char *const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Glyphs whose pen gives no commands, such as a space, get no path element; the count printed at
// the end is what pythonNumber returns.
const char *const kWriteDrawing = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.svgPathPen import SVGPathPen
f = TTFont(sys.argv[1])
gs = f.getGlyphSet()
n = 0
with open(sys.argv[2], 'w') as out:
    out.write('<svg xmlns="http://www.w3.org/2000/svg" width="2048" height="2048">\n')
    for name in f.getGlyphOrder():
        p = SVGPathPen(gs)
        gs[name].draw(p)
        d = p.getCommands()
        if d:
            out.write('<path d="%s"/>\n' % d)
            n += 1
    out.write('</svg>\n')
print(n)
)PY";

// The clock starts after the imports, so neither the interpreter's start nor the loading of
// fontTools is counted, while parsing the file is.
const char *const kFontToolsDraw = R"PY(
import sys, time
from fontTools.svgLib import SVGPath
from fontTools.pens.recordingPen import RecordingPen
t = time.perf_counter()
pen = RecordingPen()
SVGPath(sys.argv[1]).draw(pen)
print((time.perf_counter() - t) * 1000)
)PY";

double pythonNumber(const char *variable, const char *script, const std::string &arguments)
{
    setenv(variable, script, 1);
    // The shell expands the variable inside double quotes and does not parse the result again, so
    // the script's own quotes and newlines arrive intact. The arguments are pasted in as shell
    // text, so callers quote them; in the script they start at sys.argv[1].
    const std::string cmd = std::string("/usr/bin/python3 -c \"$") + variable + "\" " + arguments + " 2>/dev/null";
    FILE *pipe = popen(cmd.c_str(), "r");
    double v = 0;
    if (pipe) {
        // Output that does not begin with a number gives 0, the same result as a failed popen, so
        // callers have one value to test.
        if (std::fscanf(pipe, "%lf", &v) != 1)
            v = 0;
        pclose(pipe);
    }
    return v;
}

void BM_SvgImportDejaVuDrawing(benchmark::State &state)
{
    const std::string path = std::string("/tmp/kyv-bench-svg-") + std::to_string(getpid()) + ".svg";
    const double paths = pythonNumber("KYV_SVG_WRITE", kWriteDrawing, std::string("'") + kDejaVu + "' '" + path + "'");
    if (paths < 1) {
        state.SkipWithError("the drawing cannot be written");
        return;
    }
    int points = 0;
    for (auto _ : state) {
        RwbCharacter *rec = rwb_import_svg(path.c_str());
        // After SkipWithError the loop has to be left by break; the code below it still runs and
        // removes the files.
        if (!rec || rwb_get_status(rec) != 0) {
            state.SkipWithError("the import failed");
            rwb_delete(&rec);
            break;
        }
        points = rwb_get_point_count(rec);
        rwb_delete(&rec);
    }
    state.counters["paths"] = paths;
    state.counters["points"] = points;
    const double fontTools = pythonNumber("KYV_SVG_DRAW", kFontToolsDraw, "'" + path + "'");
    const auto started = std::chrono::steady_clock::now();
    const std::string baked = path + ".rsvg.svg";
    const int rsvg = std::system(("rsvg-convert -f svg -o '" + baked + "' '" + path + "' 2>/dev/null").c_str());
    const double rsvgMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    state.counters["fonttools_ms"] = fontTools;
    // Unlike fonttools_ms this time includes starting the shell and the program; a non-zero exit
    // is reported as 0 instead of a time.
    state.counters["rsvg_ms"] = rsvg == 0 ? rsvgMs : 0;
    std::remove(path.c_str());
    std::remove(baked.c_str());
}
BENCHMARK(BM_SvgImportDejaVuDrawing)->Unit(benchmark::kMillisecond);

} // namespace
