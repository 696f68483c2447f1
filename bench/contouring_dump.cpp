// contouring_dump FONT CUBIC OUT: every glyph of FONT contoured as the
// contouring bench does (20 units outward, overlaps removed), its status
// and every resulting point written to OUT as exact hexadecimal floats, so
// two builds' results can be compared bit for bit with cmp.
#include "contouringdrivers.h"
#include "glyphrecords.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s FONT CUBIC OUT\n", argv[0]);
        return 2;
    }
    const bool cubic = std::atoi(argv[2]) != 0;
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, argv[1], 0, &face) != 0) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    std::FILE *out = std::fopen(argv[3], "w");
    if (!out)
        return 1;
    CN_PARAM p = CN_PARAM::defaults();
    p.contour1x = p.contour1y = 20;
    p.keep_original = 0;
    p.keep_baseline = 0;
    const std::vector<int> flags(4096, 1);
    for (FT_Long gid = 0; gid < face->num_glyphs; ++gid) {
        if (FT_Load_Glyph(face, FT_UInt(gid), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0 ||
            face->glyph->outline.n_contours == 0)
            continue;
        Record r = glyphRecord(face->glyph->outline, cubic, face->units_per_EM);
        if (!r)
            continue;
        const int st = rwb_contouring(r.get(), 0, &p, flags.data());
        const int n = rwb_get_point_count(r.get());
        std::fprintf(out, "glyph %ld status %d points %d\n", long(gid), st, n);
        for (int i = 0; i < n; ++i)
            std::fprintf(out, "%d %a %a\n", int(r->types[i]), double(r->x[i]), double(r->y[i]));
    }
    std::fclose(out);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return 0;
}
