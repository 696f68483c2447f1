/*
 * Answers lookups into the predefined CFF data: a string id to its text, a glyph index to a string
 * id, and a character code to a string id. Strings and the two expert charsets are read from
 * shared arrays, while the encodings are kept here as compact runs that one search expands. The
 * functions hold no state and can be called in any order. Misses differ by lookup: null for a
 * string, -1 for a charset, 0 for an encoding.
 */
#include "cffnames.h"

#include "sfntpost.h"

// The tables are the 'post' codec's: one copy of the standard strings and of
// the predefined charsets in the program.

const char *CffStandardString(uint32_t sid)
{
    return sid < uint32_t(CFF_STANDARD_STRING_COUNT) ? cffStandardStrings[sid] : nullptr;
}

// A miss is -1 because 0 is a real answer: glyph 0 of charset 0 gives id 0.
int32_t CffPredefinedCharsetSid(uint32_t charset, uint32_t gid)
{
    switch (charset) {
    case 0:
        // This charset is the identity, glyph 5 having string id 5, so only its size is needed and
        // no table.
        return gid < uint32_t(CFF_ISOADOBE_CHARSET_SIZE) ? int32_t(gid) : -1;
    case 1:
        return gid < uint32_t(CFF_EXPERT_CHARSET_SIZE) ? cffExpertCharsetSids[gid] : -1;
    case 2:
        return gid < uint32_t(CFF_EXPERT_SUBSET_CHARSET_SIZE) ? cffExpertSubsetCharsetSids[gid] : -1;
    default:
        return -1;
    }
}

namespace {

// Encodings as runs of consecutive standard string ids by code: first code,
// first id, length.
struct EncodingRun {
    // The last code of a run is code + count - 1, which must not pass 255: {204, 327, 52} ends
    // exactly there.
    uint8_t code;
    // Ids go beyond 255, so this needs more than a byte.
    uint16_t sid;
    uint8_t count;
};

constexpr EncodingRun kStandardEncoding[] = {
    {32, 1, 95},    {161, 96, 15},  {177, 111, 4},  {182, 115, 8},  {191, 123, 1},  {193, 124, 8},
    {202, 132, 2},  {205, 134, 4},  {225, 138, 1},  {227, 139, 1},  {232, 140, 4},  {241, 144, 1},
    {245, 145, 1},  {248, 146, 4},
};

constexpr EncodingRun kExpertEncoding[] = {
    {32, 1, 1},     {33, 229, 2},   {36, 231, 8},   {44, 13, 3},    {47, 99, 1},    {48, 239, 10},
    {58, 27, 2},    {60, 249, 4},   {65, 253, 5},   {73, 258, 1},   {76, 259, 4},   {82, 263, 3},
    {86, 266, 1},   {87, 109, 2},   {89, 267, 3},   {93, 270, 34},  {161, 304, 3},  {166, 307, 5},
    {172, 312, 1},  {175, 313, 1},  {178, 314, 2},  {182, 316, 3},  {188, 158, 1},  {189, 155, 1},
    {190, 163, 1},  {191, 319, 7},  {200, 326, 1},  {201, 150, 1},  {202, 164, 1},  {203, 169, 1},
    {204, 327, 52},
};

// The MacExpert encoding of PDF, which differs from the CFF Expert Encoding
// at many codes (35 "centoldstyle", 129 "asuperior").
constexpr EncodingRun kMacExpertEncoding[] = {
    {32, 1, 1}, {33, 229, 2}, {35, 305, 1}, {36, 231, 8}, {44, 13, 3}, {47, 99, 1},
    {48, 239, 10}, {58, 27, 2}, {61, 250, 1}, {63, 252, 1}, {68, 363, 1}, {71, 158, 1},
    {72, 155, 1}, {73, 163, 1}, {74, 320, 6}, {86, 266, 1}, {87, 109, 2}, {89, 267, 3},
    {93, 270, 2}, {95, 315, 1}, {96, 273, 31}, {129, 253, 1}, {130, 255, 1}, {135, 348, 1},
    {136, 347, 1}, {137, 349, 1}, {138, 351, 1}, {139, 350, 1}, {140, 352, 1}, {141, 354, 1},
    {142, 356, 1}, {143, 355, 1}, {144, 357, 2}, {146, 360, 1}, {147, 359, 1}, {148, 361, 2},
    {150, 364, 1}, {151, 366, 1}, {152, 365, 1}, {153, 367, 1}, {154, 369, 1}, {155, 368, 1},
    {156, 373, 1}, {157, 372, 1}, {158, 374, 2}, {161, 331, 1}, {162, 337, 1}, {163, 336, 1},
    {164, 339, 1}, {165, 341, 1}, {166, 340, 1}, {167, 307, 1}, {169, 343, 1}, {170, 335, 1},
    {172, 309, 1}, {174, 311, 1}, {175, 262, 1}, {176, 338, 1}, {178, 346, 1}, {179, 345, 1},
    {180, 376, 1}, {182, 344, 1}, {185, 377, 1}, {187, 342, 1}, {188, 333, 1}, {189, 308, 1},
    {190, 353, 1}, {191, 371, 1}, {192, 319, 1}, {193, 334, 1}, {194, 306, 1}, {201, 318, 1},
    {207, 370, 1}, {208, 314, 1}, {209, 272, 1}, {214, 304, 1}, {216, 378, 1}, {218, 150, 1},
    {219, 164, 1}, {220, 169, 1}, {221, 327, 4}, {225, 332, 1}, {226, 326, 1}, {228, 257, 1},
    {229, 263, 1}, {230, 265, 1}, {233, 258, 1}, {234, 264, 1}, {235, 256, 1}, {241, 259, 1},
    {242, 316, 1}, {243, 310, 1}, {244, 313, 1}, {245, 254, 1}, {246, 261, 1}, {247, 260, 1},
    {248, 249, 1}, {249, 251, 1}, {250, 312, 1}, {251, 317, 1},
};

// Scans the runs in order and takes the first that holds the code, so runs must not overlap. In
// the standard table, code 65 falls in {32, 1, 95} and gives 1 + (65 - 32) = 34; code 127 is just
// past that run, matches no other and gives 0.
template <size_t N>
int32_t runSid(const EncodingRun (&runs)[N], uint32_t code)
{
    for (const EncodingRun &run : runs)
        if (code >= run.code && code < uint32_t(run.code) + run.count)
            return int32_t(run.sid + (code - run.code));
    return 0;
}

} // namespace

int32_t CffPredefinedEncodingSid(uint32_t encoding, uint32_t code)
{
    if (code > 255)
        return 0;
    switch (encoding) {
    case 0:
        return runSid(kStandardEncoding, code);
    case 1:
        return runSid(kExpertEncoding, code);
    // CFF itself predefines only encodings 0 and 1; 2 is this function's own number for the PDF
    // table.
    case 2:
        return runSid(kMacExpertEncoding, code);
    default:
        return 0;
    }
}
