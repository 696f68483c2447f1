// hlunion_dump FONT OUT [STEP [MODE]]: the hidden-lines back-end (union by
// default) over every STEP-th glyph of FONT, every contour selected; the
// results go to OUT for tests/support/hlunioncheck.py
// (bench/hl_union_fonts.sh runs both on the fonts it measures).
#include "hlrecordglyphs.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FONT OUT [STEP [MODE]]\n", argv[0]);
        return 2;
    }
    const int step = argc > 3 ? std::atoi(argv[3]) : 1;
    const long mode = argc > 4 ? std::atol(argv[4]) : 3;
    std::ofstream out(argv[2]);
    out.precision(9);
    const int n = hlRunFont(argv[1], step > 0 ? step : 1, mode, out);
    if (n < 0) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    return out ? 0 : 1;
}
