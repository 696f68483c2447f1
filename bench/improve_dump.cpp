// improve_dump FONT WHAT OUT: the improve back-end over every glyph of FONT,
// for the outside checks of bench/improve_fontforge.py. WHAT is "display"
// (every check on, display only: each glyph's marker codes), "overlaps"
// (the overlap checks alone: each marker's code and position), "extremes"
// (the extreme points corrected with maxshiftext 30 at a body of 15000, or
// MAXSHIFTEXT when given) or
// "order" (the contour order corrected, as the contour sequence tool's
// Automatic); the last two write each glyph's resulting points.
#include "glyphrecords.h"
#include "improvedriver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s FONT display|overlaps|extremes|order OUT [MAXSHIFTEXT]\n", argv[0]);
        return 2;
    }
    const std::string what = argv[2];
    std::ofstream out(argv[3]);
    out.precision(9);
    // The report lines are not wanted here.
    std::fflush(stdout);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, 1);
        close(null);
    }
    std::vector<float> mx(1000), my(1000);
    std::vector<int32_t> mc(1000);
    int glyphs = 0;
    eachFontRecord(argv[1], std::strstr(argv[1], ".otf") != nullptr, [&](FT_UInt gid, Record r, FT_GlyphSlot) {
        const int n0 = rwb_get_point_count(r.get());
        if (rwb_resize_points(r.get(), 1, 2 * n0 + 16) != 0)
            return;
        const float unit = float(rwb_get_unit(r.get(), 15000));
        ImproveParam p;
        improve_param_init(&p);
        if (what == "display") {
            p.extr_pnt_correction = p.tiny_contours = p.aligned_lines = p.double_points = 1;
            p.double_contours = p.channelize = p.inflections = p.fit_conic = 1;
            p.sequence_of_contours = p.overlaps = p.open_contours = p.start_point_correction = 1;
            p.single_tangent_points = p.tangent_continuity = 1;
            p.mode = 1;
        } else if (what == "overlaps") {
            p.overlaps = 1;
            p.mode = 1;
        } else if (what == "extremes") {
            p.extr_pnt_correction = 1;
            if (argc > 4)
                p.maxshiftext = float(std::atof(argv[4]));
        } else {
            p.sequence_of_contours = 1;
        }
        // Thresholds are kept for a body of 15000 and handed over in the
        // glyph's own units, as the tool does.
        p.maxshiftext *= unit / 15000;
        MarkerList markers{mx.data(), my.data(), mc.data(), 1000, 0};
        int n = n0, capacity = rwb_get_point_capacity(r.get());
        const int status = pivra_improver(rwb_kxytype(r.get()), rwb_get_header(r.get()), &n, rwb_get_types(r.get()),
                                          rwb_get_x(r.get()), rwb_get_y(r.get()), &capacity,
                                          rwb_get_contours(r.get()), rwb_get_contour_capacity(r.get()), nullptr, &p,
                                          unit, &markers);
        ++glyphs;
        out << "G " << gid << ' ' << status << ' ' << unit;
        if (what == "display") {
            for (int k = 0; k < markers.count; ++k)
                out << ' ' << mc[size_t(k)];
            out << '\n';
            return;
        }
        if (what == "overlaps") {
            out << '\n';
            for (int k = 0; k < markers.count; ++k)
                out << mc[size_t(k)] << ' ' << mx[size_t(k)] << ' ' << my[size_t(k)] << '\n';
            return;
        }
        out << ' ' << p.maxshiftext << '\n';
        const int16_t *t = rwb_get_types(r.get());
        const float *x = rwb_get_x(r.get()), *y = rwb_get_y(r.get());
        for (int i = 0; i < n; ++i)
            out << t[i] << ' ' << x[i] << ' ' << y[i] << '\n';
    });
    std::fprintf(stderr, "%d glyphs\n", glyphs);
    return out ? 0 : 1;
}
