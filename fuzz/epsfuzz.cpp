// Feeds any bytes to the EPS import as a file: whatever the drawing does, the record comes back
// with a status (0, or the interpreter's 1, 3 or 4), a finite box at the origin and nothing else.
#include "epsfuzz.h"

#include "fuzztempfile.h"

// The replay test builds with the toolkit's headers, whose keyword macro would rename the
// interpreter's record fields.
#undef slots

#include "pseps.h"
#include "rwbimport.h"
#include "tgfcapturecombine.h"
#include "tgfservices.h"
#include "tgfgeometry.h"
#include "zrcapturefuzz.h"

#include <cmath>
#include <cstdio>
#include <string>

int fuzzEps(const uint8_t *data, size_t size)
{
    // The drawing services bring the font machinery, so text is fuzzed too.
    TGF_Register_Drawing_Services();
    PS_EPS_Set_Step_Budget(300000);
    // Slow steps (an error handled in each) end within the fuzzer's time limit too.
    PS_EPS_Set_Time_Budget(1);
    const std::string path = fuzzTempFile(data, size, "kyvepsfuzz");
    if (path.empty())
        return 0;
    std::fflush(stdout);
    // One input in three is captured with strokes outlined and fills united, one with fills
    // united: the routines no operator is bound to run on the same drawings.
    const TGF_Services *registered = TGF_Registered_Services();
    static TGF_Services variant;
    if (registered && size % 3) {
        variant = *registered;
        variant.captureFill = size % 3 == 1 ? PS_To_BE_Stroke_Combine : PS_To_BE_Fill_Combine;
        TGF_Register_Services(&variant);
    }
    RwbCharacter *rec = rwb_import_eps(path.c_str(), 15000);
    TGF_Register_Services(registered);
    fuzzZrCapture(path);
    std::remove(path.c_str());
    int result = -1;
    if (rec) {
        const int user = rwb_get_user_status(rec);
        const bool known = user == 0 || user == 1 || user == 3 || user == 4;
        // A finished import starts at the origin with a finite box.
        const bool placed = user != 0 || (rwb_get_status(rec) == 0 && std::isfinite(rwb_get_xmax(rec)) &&
                                          std::isfinite(rwb_get_ymax(rec)) && rwb_get_xmin(rec) == 0 &&
                                          rwb_get_ymin(rec) == 0);
        result = known && placed ? user : -1;
        rwb_delete(&rec);
    }
    PS_EPS_Free_Environment();
    PS_EPS_Set_Step_Budget(0);
    PS_EPS_Set_Time_Budget(0);
    return result;
}

#ifdef KYV_EPS_FUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (fuzzEps(data, size) < 0)
        __builtin_trap();
    return 0;
}
#endif
