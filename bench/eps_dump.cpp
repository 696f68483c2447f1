// Every result of the EPS conversion and of the glyph import for the files named on the command
// line, printed exactly (floats as hexadecimal), so that two builds' outputs can be compared
// byte for byte: the status, the header and every point of PS_Convert_EPS, then the status,
// metrics and points of rwb_import_eps at 1000 units.
#include "pseps.h"
#include "rwbcharacter.h"
#include "rwbimport.h"
#include "tgfgeometry.h"

#include <cstdio>
#include <unistd.h>
#include <vector>

int main(int argc, char **argv)
{
    TGF_Register_Drawing_Services();
    std::vector<float> header(100), x(30000), y(30000);
    std::vector<int16_t> types(30000);
    FILE *out = fdopen(dup(1), "w");
    // The conversions' own messages go nowhere; only the results are compared.
    if (FILE *null = std::fopen("/dev/null", "w")) {
        dup2(fileno(null), 1);
        std::fclose(null);
    }
    for (int i = 1; i < argc; ++i) {
        std::fill(header.begin(), header.end(), 0.0f);
        const int status = PS_Convert_EPS(argv[i], header.data(), types.data(), x.data(), y.data(), 30000);
        std::fprintf(out, "%s convert %d\n", argv[i], status);
        for (float h : header)
            std::fprintf(out, " %a", double(h));
        std::fprintf(out, "\n");
        const int n = int(header[7]);
        for (int k = 0; k < n && k < 30000; ++k)
            std::fprintf(out, "%d %a %a\n", types[size_t(k)], double(x[size_t(k)]), double(y[size_t(k)]));
        RwbCharacter *r = rwb_import_eps(argv[i], 1000);
        if (!r) {
            std::fprintf(out, "import none\n");
            continue;
        }
        const int points = rwb_get_point_count(r);
        std::fprintf(out, "import %d %d %d %a %a %a %a\n", rwb_get_status(r), rwb_get_user_status(r), points,
                     rwb_get_width(r), rwb_get_lsb(r), rwb_get_height(r), rwb_get_tsb(r));
        const int16_t *t = rwb_get_types(r);
        const float *px = rwb_get_x(r), *py = rwb_get_y(r);
        for (int k = 0; k < points; ++k)
            std::fprintf(out, "%d %a %a\n", t[k], double(px[k]), double(py[k]));
        rwb_delete(&r);
    }
    PS_EPS_Free_Environment();
    std::fclose(out);
    return 0;
}
