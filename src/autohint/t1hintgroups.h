#pragma once
// Hint groups: per axis, the stems the points meet in outline order gathered
// into groups of stems that do not overlap, a stem that overlaps the current
// group opening the next; and the hint sets written from them.
#include "t1stemcollect.h"

#include <cstdint>

enum {
    T1_GROUP_ROOM = 200, // groups per axis
    T1_HINT_ROOM = 1000, // hints, and sets, of one glyph
    T1_NO_MEMORY = 4332,
    T1_GROUPS_FULL = 4345, // a 201st group of an axis
    T1_HINTS_FULL = 4349, // more than 1000 hints or sets
};

struct HintGroup {
    int16_t *members; // 1-based stem numbers, increasing
    int16_t count;
    int16_t *positions, *widths; // of the members
};

// Creates group index (from 0) holding the one stem (number stem + 1).
// *status: 4345 when index is 200, 4332 without memory, else 0.
void hint_group_new(HintGroup *groups, int index, int position, int width, int stem, int capacity, int *status);
// The arrays of count groups freed.
void hint_groups_free(HintGroup *groups, int count);
// 1 when the stem overlaps a member of the group: the half-open intervals
// [low, high) meet; stems that only touch do not overlap.
int hint_group_overlaps(int position, int width, const HintGroup *group);

// Walks the n records, horizontal axis then vertical for each, giving each
// the group in force. 0, or hint_group_new's status (the groups made so far
// stay for the caller to free).
int t1hints_build_groups(T1Point *records, int n, const T1StemTable *hstems, const T1StemTable *vstems,
                         HintGroup *hgroups, int *hcount, HintGroup *vgroups, int *vcount);

// The hint arrays of a T1Hints block, as the writer of the sets fills them.
struct T1HintArrays {
    int32_t *set, *axis, *low, *high; // per hint
    int32_t *first, *end; // per set
};

// The hint sets of the grouped records: one set to start with, a new one
// where the group of either axis changes. 0, or T1_HINTS_FULL with both
// counts 0.
int t1hints_write_sets(const T1Point *records, int n, const HintGroup *hgroups, int hcount, const HintGroup *vgroups,
                       int vcount, const T1HintArrays *out, int32_t *hintCount, int32_t *setCount);
