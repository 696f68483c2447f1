#pragma once
// The stems a glyph gets as Type 1 hints: the pairs its instruction codes
// name, stems at the reference lines and at small overshoots beyond them,
// each point given the number of the stem it lies on, each axis sorted by
// position. All values in an em of 1000 units.
#include "t1pointstream.h"

#include <cstdint>

enum {
    T1_STEM_ROOM = 250, // stems per axis
    T1_PAIR_ROOM = 249, // pairs per list
    T1_REFERENCE_WIDTH = 20, // width of reference and overshoot stems
    T1_STEMS_FULL = 4348, // a stem table of an axis would need more than its room
};

// Reference-line codes: values no point index can take.
enum : uint16_t {
    T1_CODE_DESCENDER = 65532,
    T1_CODE_XLINE = 65533,
    T1_CODE_CAPLINE = 65534,
    T1_CODE_BASELINE = 65535,
};

struct StemPairList {
    int16_t count;
    uint16_t entries[2 * T1_PAIR_ROOM]; // per pair two point indices or codes
};

struct T1Stem {
    int16_t position, width;
};

struct T1StemTable {
    int count;
    T1Stem stems[T1_STEM_ROOM];
};

// Point count, width, left side bearing, xsize, ymin, ymax.
struct T1Metrics {
    int16_t n, width, lsb, xsize, ymin, ymax;
};

// Cap line, x line, descender line (the baseline is 0), em.
struct T1Lines {
    int16_t cap, xline, descender, em;
};

// Fills both stem tables and the stem numbers of the n records. 0, or
// T1_STEMS_FULL (the tables then hold what fitted; no hints are to be made).
int t1hints_collect_stems(T1Point *records, const T1Metrics *metrics, const T1Lines *lines, int ignoreBaselines,
                          const StemPairList *horizontal, const StemPairList *vertical, T1StemTable *hstems,
                          T1StemTable *vstems);

// -1, 0 or 1 as the two sort keys of the stems compare.
int stem_key_compare(const void *a, const void *b);
