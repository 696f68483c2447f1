// glyfautohint_save IN STRIPPED HINTED: IN saved without its instructions as
// STRIPPED, then STRIPPED saved with every glyph autohinted as HINTED, as the
// glyph data builder writes them; prints the autohinter's calls, the glyphs
// it hinted and the seconds the hinted save took, for the figures beside
// ttfautohint in bench/README.md.
#include "benchquiet.h"
#include "glyfsave.h"

#include <chrono>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s IN STRIPPED HINTED\n", argv[0]);
        return 2;
    }
    int calls = 0;
    double seconds = 0;
    {
        QuietStdout quiet;
        if (glyfsave::save(argv[1], argv[2], UGL_OP_NO_HINTS).rc)
            return 1;
        const int before = uglAutohintCallCount();
        const auto start = std::chrono::steady_clock::now();
        if (glyfsave::save(argv[2], argv[3], UGL_OP_AUTOHINT).rc)
            return 1;
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        calls = uglAutohintCallCount() - before;
    }
    std::printf("autohinter calls %d, hinted save %.3f s\n", calls, seconds);
    return 0;
}
