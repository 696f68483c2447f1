// Feeds any bytes to the EPS conversion as a file: truncated headers, lengths past the file,
// unterminated strings, long hex strings and tokens, deep procedures and endless loops must end
// with status 0 or 1 (3 a spent budget, 4 a coordinate that is no number), never a crash, a hang
// or a leak.
#include "postscriptfuzz.h"

#include "fuzztempfile.h"

// The replay test builds with the toolkit's headers, whose keyword macro would rename the
// interpreter's record fields.
#undef slots

#include "pseps.h"
#include "tgfgeometry.h"

#include <cstdio>
#include <string>

int fuzzPostscript(const uint8_t *data, size_t size)
{
    // The drawing services bring the font machinery, so text runs as in the program.
    TGF_Register_Drawing_Services();
    // Enough for a glyph drawing many times over, small enough to keep each input short.
    PS_EPS_Set_Step_Budget(300000);
    // Slow steps (a fill that places each contour among thousands) end within the fuzzer's time
    // limit too.
    PS_EPS_Set_Time_Budget(1);
    const std::string path = fuzzTempFile(data, size, "kyvpsfuzz");
    if (path.empty())
        return 0;
    static float header[100];
    static int16_t types[30000];
    static float x[30000], y[30000];
    // stdout would be flooded by the messages of image and the conversion.
    std::fflush(stdout);
    const int status = PS_Convert_EPS(path.c_str(), header, types, x, y, 30000);
    std::remove(path.c_str());
    PS_EPS_Free_Environment();
    PS_EPS_Set_Step_Budget(0);
    PS_EPS_Set_Time_Budget(0);
    return status;
}

#ifdef KYV_POSTSCRIPT_FUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int status = fuzzPostscript(data, size);
    if (status != 0 && status != 1 && status != 3 && status != 4)
        __builtin_trap();
    return 0;
}
#endif
