/*
 * Finds a code's name by binary search among the single characters, which must therefore stand in
 * ascending order of code, and failing that by walking the inclusive ranges, whose codes share one
 * label, with "UNKNOWN" as the last resort.
 */
#include "unicodenametable.h"

int UnicodeNameTableSize()
{
    int total = UnicodeNamedCharacterCount;
    for (const UnicodeNameRange &range : UnicodeNameRanges)
        total += range.last - range.first + 1;
    return total;
}

const char *UnicodeCharName(int32_t code)
{
    int low = 0, high = UnicodeNamedCharacterCount - 1;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        const int32_t at = UnicodeNamedCharacters[mid].code;
        if (at == code)
            return UnicodeNamedCharacters[mid].name;
        if (at < code)
            low = mid + 1;
        else
            high = mid - 1;
    }
    for (const UnicodeNameRange &range : UnicodeNameRanges) {
        if (code >= range.first && code <= range.last)
            return range.label;
    }
    return "UNKNOWN";
}
