// Feeds any bytes to the feature compile against DejaVu Sans's glyph list:
// missing glyphs, undefined names, cyclic includes, huge classes, tables
// past 64 KB. Every problem must come out as an ERROR that fails the
// compile, never as a crash, a hang or a success.
#include "featuresfuzz.h"

#include "featurebuild.h"
#include "featurecompile.h"

#include <cstring>
#include <string>

namespace {

int g_errors = 0;
void countErrors(int kind, const char *text)
{
    if (kind == 0 && std::strstr(text, "[ERROR] "))
        ++g_errors;
}

} // namespace

int fuzzFeatures(const char *nameList, const uint8_t *data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    if (name2gidCount() == 0 && name2gidLoad(nameList) != 0)
        return 0;
    const FeatureMessageCallback outer = featureSetMessageCallback(countErrors);
    g_errors = 0;
    const FeatureBuildResult r = featureBuildText("fuzz.fea", data, uint32_t(size), "./", "");
    featureSetMessageCallback(outer);
    if (g_errors && !r.errors)
        return -2;
    // Layout tables start with major version 1, a name table with format 0 or 1.
    const uint32_t name = uint32_t('n') << 24 | uint32_t('a') << 16 | uint32_t('m') << 8 | uint32_t('e');
    for (const FeatureTableBytes &t : r.tables)
        if (t.bytes.size() < 6 || t.bytes[0] != 0 || (t.tag == name ? t.bytes[1] > 1 : t.bytes.size() < 10 || t.bytes[1] != 1))
            return -2;
    return int(r.tables.size());
}

#ifdef KYV_FEATURES_FUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (fuzzFeatures(KYV_FEATURES_NAME_LIST, data, size) == -2)
        __builtin_trap();
    return 0;
}
#endif
