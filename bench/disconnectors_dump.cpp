// disconnectors_dump OUT [ROUNDS]: every FreeSerif.otf glyph, read as the
// disconnectors bench reads it (BE, 1000 units, the record's capacity), cut
// by the bench's I-cut (a horizontal line through the middle of the box),
// by a horizontal line a third of the way up, by a vertical line through the
// middle, by the T-cut between two points of its longest contour and, for
// every 20th glyph, by the X-cut at the first point of a grid where it
// succeeds; each
// status and every resulting point written to OUT as exact hexadecimal
// floats, so two builds' results can be compared bit for bit with cmp.
// With ROUNDS, the bench's I-cut of every glyph is also timed that many
// times (best round printed), the work record reset only where a cut wrote,
// so a profile shows the cut and not the set-up.
#include "cffbuild.h"
#include "cfffixtures.h"
#include "cffoutline.h"
#include "idiscondriver.h"
#include "rwbcharacter.h"
#include "rwbpath.h"
#include "tdiscondriver.h"
#include "xdiscondriver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kUnit = 1000;

struct Glyph {
    std::vector<int16_t> t;
    std::vector<float> x, y;
    int capacity = 0;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    int n() const { return int(t.size()); }
};

std::vector<Glyph> fontGlyphs(const char *path)
{
    std::vector<Glyph> all;
    const Bytes cff = cffTableOf(readFileBytes(path), 0);
    CffBuildContext *c = nullptr;
    if (cff.empty() || cffBuildOpen(cff.data(), uint32_t(cff.size()), &c) != 0)
        return all;
    RwbCharacter *rec = rwb_new();
    for (int g = 0; g < cffBuildGlyphCount(c); ++g) {
        rwb_path_begin(rec);
        rwb_set_format(rec, 2);
        rwb_set_unit(rec, kUnit);
        const bool read = cffReadGlyphToRwb(c, g, rec) == 0;
        rwb_path_end(rec);
        const int n = rwb_get_point_count(rec);
        if (!read || n < 4)
            continue;
        Glyph q;
        q.t.assign(rec->types, rec->types + n);
        q.x.assign(rec->x, rec->x + n);
        q.y.assign(rec->y, rec->y + n);
        q.capacity = std::max(rwb_get_point_capacity(rec), n);
        q.xmin = *std::min_element(q.x.begin(), q.x.end());
        q.xmax = *std::max_element(q.x.begin(), q.x.end());
        q.ymin = *std::min_element(q.y.begin(), q.y.end());
        q.ymax = *std::max_element(q.y.begin(), q.y.end());
        all.push_back(std::move(q));
    }
    rwb_delete(&rec);
    cffBuildClose(&c);
    return all;
}

// One record reused for every glyph: what the last cut wrote past the
// glyph's points is cleared again, the rest of the capacity stays zero.
struct Work {
    std::vector<int16_t> t;
    std::vector<float> x, y;
    std::vector<int32_t> sel;
    int count = 0, dirty = 0;
    void load(const Glyph &g)
    {
        if (int(t.size()) < g.capacity) {
            t.assign(size_t(g.capacity), 0);
            x.assign(t.size(), 0);
            y.assign(t.size(), 0);
            sel.assign(t.size(), 0);
            dirty = 0;
        }
        const size_t end = size_t(std::max(dirty, g.n()));
        std::fill(t.begin(), t.begin() + long(end), 0);
        std::fill(x.begin(), x.begin() + long(end), 0.0f);
        std::fill(y.begin(), y.begin() + long(end), 0.0f);
        std::fill(sel.begin(), sel.begin() + long(end), 0);
        std::copy(g.t.begin(), g.t.end(), t.begin());
        std::copy(g.x.begin(), g.x.end(), x.begin());
        std::copy(g.y.begin(), g.y.end(), y.begin());
        count = g.n();
        dirty = g.n();
    }
};

int lineCut(const Glyph &g, Work &w, float x1, float y1, float x2, float y2)
{
    const float offset = 0;
    const int overlap = 20, capacity = g.capacity;
    const int st = pivra_idisconnector(2, IDISC_LINE_CUT, nullptr, &offset, &x1, &y1, &x2, &y2,
                                       &overlap, &w.count, &capacity, w.t.data(), w.x.data(),
                                       w.y.data(), w.sel.data(), kUnit);
    w.dirty = std::max(w.dirty, w.count);
    return st;
}

int benchCut(const Glyph &g, Work &w)
{
    const float y = (g.ymin + g.ymax) / 2;
    return lineCut(g, w, g.xmin - 10, y, g.xmax + 10, y);
}

int tCut(const Glyph &g, Work &w)
{
    int best = 0, bestLen = 0;
    for (int f = 0; f < g.n();) {
        int l = f + 1;
        while (l < g.n() && g.t[size_t(l)] != 12)
            ++l;
        if (l - f > bestLen) {
            best = f;
            bestLen = l - f;
        }
        f = l;
    }
    for (int q : {1, 3}) {
        int i = best + q * bestLen / 4;
        while (i < best + bestLen - 1 && g.t[size_t(i)] != 13)
            ++i;
        w.sel[size_t(i)] = 1;
    }
    const float cx = (g.xmin + g.xmax) / 2, cy = (g.ymin + g.ymax) / 2;
    const int st = pivra_tdisconnector(2, &cx, &cy, &w.count, w.t.data(), w.x.data(), w.y.data(),
                                       g.capacity, w.sel.data(), 20, kUnit);
    w.dirty = std::max(w.dirty, w.count);
    return st;
}

// The X-cut at the first point of an 8 by 8 grid over the box where it
// succeeds.
int xCut(const Glyph &g, Work &w)
{
    int st = 1;
    for (int j = 1; j < 8 && st != 0; ++j)
        for (int i = 1; i < 8 && st != 0; ++i) {
            float mx = g.xmin + (g.xmax - g.xmin) * float(i) / 8;
            float my = g.ymin + (g.ymax - g.ymin) * float(j) / 8;
            w.load(g);
            st = pivra_xdisconnector(2, &w.count, w.t.data(), w.x.data(), w.y.data(), g.capacity,
                                     &mx, &my, w.sel.data(), kUnit);
            w.dirty = std::max(w.dirty, w.count);
        }
    return st;
}

void dump(std::FILE *out, int gi, int which, int st, const Work &w)
{
    std::fprintf(out, "%d %d %d %d", gi, which, st, w.count);
    for (int i = 0; i < w.count; ++i)
        std::fprintf(out, " %d %a %a", w.t[size_t(i)], double(w.x[size_t(i)]),
                     double(w.y[size_t(i)]));
    std::fprintf(out, "\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT [ROUNDS]\n", argv[0]);
        return 2;
    }
    const std::vector<Glyph> glyphs = fontGlyphs("/usr/share/fonts/opentype/freefont/FreeSerif.otf");
    if (glyphs.empty()) {
        std::fprintf(stderr, "FreeSerif cannot be read\n");
        return 1;
    }
    // OUT "-" times the cut alone.
    const bool dumping = std::string(argv[1]) != "-";
    std::FILE *out = dumping ? std::fopen(argv[1], "w") : nullptr;
    if (dumping && !out)
        return 1;
    Work w;
    for (size_t i = 0; dumping && i < glyphs.size(); ++i) {
        const Glyph &g = glyphs[i];
        const float third = g.ymin + (g.ymax - g.ymin) / 3, xm = (g.xmin + g.xmax) / 2;
        // The X-cut's grid search is slow: every 20th glyph.
        for (int which = 0; which < (i % 20 == 0 ? 5 : 4); ++which) {
            w.load(g);
            int st = 0;
            if (which == 0)
                st = benchCut(g, w);
            else if (which == 1)
                st = lineCut(g, w, g.xmin - 10, third, g.xmax + 10, third);
            else if (which == 2)
                st = lineCut(g, w, xm, g.ymin - 10, xm, g.ymax + 10);
            else if (which == 3)
                st = tCut(g, w);
            else
                st = xCut(g, w);
            dump(out, int(i), which, st, w);
        }
    }
    if (out)
        std::fclose(out);
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 0;
    // The thread's processor time beside the wall clock: on a loaded
    // machine it leaves out the time the cut waits for the processor.
    auto cpuMs = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
    };
    double best = 0, bestCpu = 0;
    for (int r = 0; r < rounds; ++r) {
        double ms = 0, cpu = 0;
        for (const Glyph &g : glyphs) {
            w.load(g);
            const double c0 = cpuMs();
            const auto t0 = std::chrono::steady_clock::now();
            benchCut(g, w);
            ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                      .count();
            cpu += cpuMs() - c0;
        }
        best = r == 0 || ms < best ? ms : best;
        bestCpu = r == 0 || cpu < bestCpu ? cpu : bestCpu;
    }
    if (rounds > 0)
        std::fprintf(stderr, "I-cut of %zu glyphs: best %.1f ms, processor %.1f ms\n",
                     glyphs.size(), best, bestCpu);
    return 0;
}
