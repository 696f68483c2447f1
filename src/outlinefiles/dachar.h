#pragma once
// Character runs of the direct-access outline font files: a header, the
// contour table A and the packed points B as one contiguous run of 16-bit
// words, read, written, appended and deleted by a mode word.
#include <cstdint>

constexpr int ZR_HEADER_FLOATS = 100; // capacity of the caller's character header
constexpr int ZR_PART1 = 3; // header part lengths of every run written here
constexpr int ZR_PART2 = 12;

// Modes by their words, matched on the leading letters in all upper or all
// lower case; ZR_MODE_OTHER for any other word.
enum ZrMode {
    ZR_MODE_READ,
    ZR_MODE_NEXT,
    ZR_MODE_PREV,
    ZR_MODE_NEW,
    ZR_MODE_WRITE,
    ZR_MODE_OVER,
    ZR_MODE_APP,
    ZR_MODE_DEL,
    ZR_MODE_OTHER,
};
ZrMode zr_mode_of(const char *word);
// True when word starts with upper or its lower-case form.
bool zr_mode_is(const char *word, const char *upper);

// h is the caller's character header (100 floats, h[0] = H(1)), a and b the
// two word arrays with their capacities in words. A slot without an open
// file gives 2, a mode word not listed gives 1.
int zrrecord_io(const char *mode, const int *slot, int *number, char *kind, int16_t *header,
                const int *capacity, float *h, int16_t *a, const int *acap, int16_t *b,
                const int *bcap, int *status);
