#include "cffnames.h"

#include "sfntpost.h"

// The tables are the 'post' codec's: one copy of the standard strings and of
// the predefined charsets in the program.

const char *CffStandardString(uint32_t sid)
{
    return sid < uint32_t(CFF_STANDARD_STRING_COUNT) ? cffStandardStrings[sid] : nullptr;
}

int32_t CffPredefinedCharsetSid(uint32_t charset, uint32_t gid)
{
    switch (charset) {
    case 0:
        return gid < uint32_t(CFF_ISOADOBE_CHARSET_SIZE) ? int32_t(gid) : -1;
    case 1:
        return gid < uint32_t(CFF_EXPERT_CHARSET_SIZE) ? cffExpertCharsetSids[gid] : -1;
    case 2:
        return gid < uint32_t(CFF_EXPERT_SUBSET_CHARSET_SIZE) ? cffExpertSubsetCharsetSids[gid] : -1;
    default:
        return -1;
    }
}
