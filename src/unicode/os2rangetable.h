#pragma once
// The Unicode blocks of the OS/2 ulUnicodeRange bits (OS/2 version 4, Unicode
// 5.1 block ranges), one row per block: a bit may have several blocks. Users
// copy the rows, since the range computation writes its counts into them.
#include <cstdint>

struct UnicodeRangeRow {
    int32_t bit;      // ulUnicodeRange bit, 0 to 127
    int32_t first;    // first code point of the block
    int32_t last;     // last code point of the block
    int32_t assigned; // assigned code points in the block; 0 in the table
    int32_t found;    // the font's codes in the block; 0 in the table
    const char *name;
};

inline constexpr int UnicodeRangeTableRows = 174;
extern const UnicodeRangeRow UnicodeRangeTable[UnicodeRangeTableRows];

// The same table under the name the checker's bits model first knew it by.
inline constexpr int OS2RangeTableRows = UnicodeRangeTableRows;
inline const UnicodeRangeRow (&OS2RangeTable)[UnicodeRangeTableRows] = UnicodeRangeTable;
