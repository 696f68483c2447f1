// interpolation_dump OUT: every glyph pair of DejaVuSans and DejaVuSans-Bold
// (by glyph name) prepared as the interpolation bench prepares it; OUT gets,
// per pair, the preparation's result, the compatibility verdict, both
// prepared records (contour table, types, coordinates as bits) and the blend
// at 0.5, so that a change to the preparation can be checked with cmp. The
// back-end's report lines stay on standard output, to be compared as well.
#include "interpolationdrivers.h"
#include "interpolationrecords.h"
#include "rwbcontours.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

void put(FILE *out, const void *data, size_t bytes) { std::fwrite(data, 1, bytes, out); }

void putInt(FILE *out, int v) { put(out, &v, sizeof v); }

void putRecord(FILE *out, const RwbCharacter *r)
{
    const int n = rwb_get_point_count(r);
    putInt(out, n);
    if (n <= 0 || !r->types)
        return;
    put(out, r->types, sizeof(int16_t) * size_t(n));
    put(out, r->x, sizeof(float) * size_t(n));
    put(out, r->y, sizeof(float) * size_t(n));
    const int words = r->contours ? 2 + 6 * rwbContourTotal(r->contours) : 0;
    putInt(out, words);
    if (words > 0 && words <= r->contourCapacity)
        put(out, r->contours, sizeof(int16_t) * size_t(words));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT\n", argv[0]);
        return 2;
    }
    FILE *out = std::fopen(argv[1], "wb");
    FT_Library lib = nullptr;
    FT_Face a = nullptr, b = nullptr;
    if (!out || FT_Init_FreeType(&lib) != 0 ||
        FT_New_Face(lib, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &a) != 0 ||
        FT_New_Face(lib, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 0, &b) != 0) {
        std::fprintf(stderr, "the fonts or %s do not open\n", argv[1]);
        return 1;
    }
    std::map<std::string, unsigned> bold;
    char name[128];
    for (unsigned g = 0; g < unsigned(b->num_glyphs); ++g)
        if (FT_Get_Glyph_Name(b, g, name, sizeof name) == 0)
            bold[name] = g;
    int pairs = 0, compatible = 0;
    for (unsigned g = 0; g < unsigned(a->num_glyphs); ++g) {
        if (FT_Get_Glyph_Name(a, g, name, sizeof name) != 0 || !bold.count(name))
            continue;
        ++pairs;
        std::fflush(stdout);
        std::printf("== %s\n", name);
        put(out, name, std::strlen(name) + 1);
        RwbCharacter *ra = interpolationrecords::recordOf(a, g);
        RwbCharacter *rb = interpolationrecords::recordOf(b, bold[name]);
        if (!ra || !rb) {
            putInt(out, -1);
        } else {
            const int prepared = rwb_interpol_prepare(ra, rb);
            const int verdict = rwb_interpol_compatible(ra, rb);
            compatible += verdict == 1;
            putInt(out, prepared);
            putInt(out, verdict);
            putRecord(out, ra);
            putRecord(out, rb);
            RwbCharacter *t = rwb_new();
            const float half = 0.5f, zero = 0;
            const unsigned mode = 0;
            putInt(out, rwb_interpolate(t, ra, rb, &half, &half, &zero, &zero, &mode));
            putRecord(out, t);
            rwb_delete(&t);
        }
        rwb_delete(&ra);
        rwb_delete(&rb);
    }
    std::fclose(out);
    std::fflush(stdout);
    std::fprintf(stderr, "%d pairs, %d compatible\n", pairs, compatible);
    FT_Done_Face(a);
    FT_Done_Face(b);
    FT_Done_FreeType(lib);
    return 0;
}
