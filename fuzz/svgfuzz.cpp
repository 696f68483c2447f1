// Feeds any bytes to the SVG import: text that is not XML, truncated and
// deep documents, entities, odd path data, huge numbers and transforms must
// end in a status, never a crash, a hang, a leak or a read past the bytes.
#include "svgfuzz.h"

#include "rwbimport.h"
#include "svgwalk.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int step(void *, double, double)
{
    return 0;
}

} // namespace

int fuzzSvg(const uint8_t *data, size_t size)
{
    // A copy of exactly size bytes, so that the sanitizer sees any read
    // past them.
    char *text = static_cast<char *>(std::malloc(size ? size : 1));
    if (!text)
        return 0;
    if (size)
        std::memcpy(text, data, size);
    svg_render_engine_t engine = {};
    engine.move_to = step;
    engine.line_to = step;
    svg_walk_path_data(text, size, &engine, nullptr);
    RwbCharacter *rec = rwb_import_svg_text(text, size);
    const int status = rec ? rwb_get_status(rec) : 0;
    rwb_delete(&rec);
    std::free(text);
    return status;
}

#ifdef KYV_SVG_FUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int status = fuzzSvg(data, size);
    if (status != 0 && status < 1000)
        __builtin_trap();
    return 0;
}
#endif
