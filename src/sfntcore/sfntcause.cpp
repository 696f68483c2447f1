#include "sfntcause.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Long enough for a sentence with a few numbers and a tag.
char cause[256];

} // namespace

void SfntClearCause()
{
    cause[0] = '\0';
}

void SfntSetCause(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(cause, sizeof cause, format, args);
    va_end(args);
}

const char *SfntCause()
{
    return cause;
}
