// improve_bitdump FONT CUBIC: every glyph of FONT through the improve back-end
// as the improve bench runs it (display only with every check on, then
// correcting with every check on, then only the extreme points corrected),
// each run's report lines, status, markers and resulting points written to
// standard output, the numbers as exact hexadecimal floats, so that two
// builds' results can be compared bit for bit with cmp. With a third
// argument "time" it prints instead the least of three timings of each run
// over the whole font in thread CPU seconds (reports to /dev/null), the
// back-end alone, to compare two builds without fontforge; a fourth argument
// 0, 1 or 2 times that run alone (for a profile of one run), and a fifth
// the number of rounds (1 for a first pass as the bench times it, with the
// back-end's kept results still empty).
#include "glyphrecords.h"
#include "improvedriver.h"

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

ImproveParam params(int run)
{
    ImproveParam p;
    improve_param_init(&p);
    if (run == 2) {
        p.extr_pnt_correction = 1;
        p.mode = 0;
        return p;
    }
    p.extr_pnt_correction = p.tiny_contours = p.aligned_lines = p.double_points = p.double_contours = 1;
    p.channelize = p.inflections = p.fit_conic = p.sequence_of_contours = p.overlaps = p.open_contours = 1;
    p.start_point_correction = p.single_tangent_points = p.tangent_continuity = 1;
    p.mode = run == 0 ? 1 : 0;
    return p;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FONT CUBIC\n", argv[0]);
        return 2;
    }
    const bool cubic = std::atoi(argv[2]) != 0;
    std::vector<float> mx(1000), my(1000);
    std::vector<int32_t> mc(1000);
    if (argc > 3 && std::strcmp(argv[3], "time") == 0) {
        std::vector<Record> glyphs;
        eachFontRecord(argv[1], cubic, [&](FT_UInt, Record g, FT_GlyphSlot) { glyphs.push_back(std::move(g)); });
        std::fflush(stdout);
        const int saved = dup(1), null = open("/dev/null", O_WRONLY);
        double best[3] = {1e30, 1e30, 1e30};
        const int only = argc > 4 ? std::atoi(argv[4]) : -1;
        const int rounds = argc > 5 ? std::max(1, std::atoi(argv[5])) : 3;
        for (int round = 0; round < rounds; ++round)
            for (int run = 0; run < 3; ++run) {
                if (only >= 0 && run != only)
                    continue;
                const ImproveParam p = params(run);
                dup2(null, 1);
                double seconds = 0;
                for (const Record &g : glyphs) {
                    Record work(rwb_clone(g.get()));
                    const int n0 = rwb_get_point_count(work.get());
                    if (rwb_resize_points(work.get(), 1, 2 * n0 + 16) != 0)
                        continue;
                    MarkerList markers{mx.data(), my.data(), mc.data(), 1000, 0};
                    int n = n0, capacity = rwb_get_point_capacity(work.get());
                    timespec t0{}, t1{};
                    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
                    pivra_improver(rwb_kxytype(work.get()), rwb_get_header(work.get()), &n,
                                   rwb_get_types(work.get()), rwb_get_x(work.get()),
                                   rwb_get_y(work.get()), &capacity, rwb_get_contours(work.get()),
                                   rwb_get_contour_capacity(work.get()), nullptr, &p,
                                   float(rwb_get_unit(work.get(), 15000)), &markers);
                    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
                    seconds += double(t1.tv_sec - t0.tv_sec) + 1e-9 * double(t1.tv_nsec - t0.tv_nsec);
                }
                std::fflush(stdout);
                dup2(saved, 1);
                best[run] = std::min(best[run], seconds);
            }
        const char *names[3] = {"display", "correct", "extremes"};
        for (int run = 0; run < 3; ++run)
            if (only < 0 || run == only)
                std::printf("%s%s %.3f", run == only || run == 0 ? "" : " ", names[run], best[run]);
        std::printf(" s\n");
        return 0;
    }
    eachFontRecord(argv[1], cubic, [&](FT_UInt gid, Record g, FT_GlyphSlot) {
        for (int run = 0; run < 3; ++run) {
            const ImproveParam p = params(run);
            Record work(rwb_clone(g.get()));
            const int n0 = rwb_get_point_count(work.get());
            if (rwb_resize_points(work.get(), 1, 2 * n0 + 16) != 0)
                continue;
            MarkerList markers{mx.data(), my.data(), mc.data(), 1000, 0};
            int n = n0, capacity = rwb_get_point_capacity(work.get());
            std::printf("glyph %u run %d\n", gid, run);
            const int st = pivra_improver(rwb_kxytype(work.get()), rwb_get_header(work.get()), &n,
                                          rwb_get_types(work.get()), rwb_get_x(work.get()),
                                          rwb_get_y(work.get()), &capacity,
                                          rwb_get_contours(work.get()),
                                          rwb_get_contour_capacity(work.get()), nullptr, &p,
                                          float(rwb_get_unit(work.get(), 15000)), &markers);
            std::printf("status %d points %d markers %d\n", st, n, markers.count);
            for (int i = 0; i < markers.count; ++i)
                std::printf("m %d %a %a\n", int(mc[size_t(i)]), double(mx[size_t(i)]),
                            double(my[size_t(i)]));
            const int16_t *t = rwb_get_types(work.get());
            const float *x = rwb_get_x(work.get()), *y = rwb_get_y(work.get());
            for (int i = 0; i < n; ++i)
                std::printf("%d %a %a\n", int(t[i]), double(x[i]), double(y[i]));
        }
    });
    return 0;
}
