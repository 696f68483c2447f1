#pragma once
// The value lists of stem recognition that grow on demand: two double
// arrays and a code array of capacity entries each, owned by the list and
// released with the C free.

struct StemRangeList {
    int capacity;
    int count;
    double *first;
    double *second;
    int *codes;
};

// The stem engine's out-of-memory status.
enum { STEM_NO_MEMORY = 1004 };

// Grows the list by 50 entries, keeping its contents: 0, or 1004 when memory
// ran out. After 1004 the capacity is the one that all three arrays still
// hold, so the list stays consistent.
int growpairs(StemRangeList *list);
