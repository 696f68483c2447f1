#include "fontnamesplit.h"

#include <cstring>

void FontNameSplit(char *destination, const char *fontName)
{
    if (!destination)
        return;
    destination[0] = '\0';
    if (!fontName)
        return;
    const char *p = fontName;
    if (strncmp(p, "ITC-", 4) == 0)
        p += 4;
    char *out = destination;
    bool first = true;
    while (*p) {
        const char *word = p++;
        while (*p && !(*p >= 'A' && *p <= 'Z') && *p != '-')
            ++p;
        if (*word != '-') {
            const size_t keep = first ? 5 : 3;
            const size_t n = size_t(p - word) < keep ? size_t(p - word) : keep;
            memcpy(out, word, n);
            out += n;
        }
        first = false;
    }
    *out = '\0';
}
