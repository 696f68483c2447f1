#pragma once
// The stem engine's small lists, created and released within one run: width
// lists, range lists (StemRangeList, growablevaluelist.h), short lists and
// edge lists; the reduction of a range list to a band; the release of the
// arrays the engine keeps in the stem parameters; the stem code's memory
// primitives; and the zone list and parameters built from hinting settings.
// Creations give 0 or 1004 (STEM_NO_MEMORY); releases take partly made lists.
#include "growablevaluelist.h"
#include "stemtables.h"

#include <cstdint>

struct StemWidthList {
    int capacity;
    int count;
    double *widths;
    int *ids;
};

struct StemShortList {
    int count;
    int capacity;
    int16_t *entries;
};

struct StemEdge {
    double position;
    double target; // 0: not placed
    int16_t linkCount, linkCapacity;
    int *links;
    int reference;
    int word1, word2;
    int firstPoint, secondPoint;
    double extentStart, extentEnd;
    int16_t flags;
};

struct StemEdgeList {
    int capacity;
    int count;
    StemEdge *edges;
};

// The counts of the marking phases; the engine sizes its edge lists by the
// first five.
struct StemSegmentCounts {
    int vertical, horizontal, slanted, xExtremes, yExtremes;
    int curveRuns, yPeaks, xPeaks;
    int serifs, serifs2; // both count each serif found
};

void *stemalloc(int size);
void *stemcopy(const void *source, void *target, int n);
int stemcompare(const void *a, const void *b, int n);
// Centre and half extent of count values; both 0 for count <= 0.
void dminmax(const double *values, int count, double *centre, double *half);

int valuelist_new(StemWidthList *list);
void valuelist_init(StemWidthList *list);
void valuelist_free(StemWidthList *list);
int valuelists_new7(StemWidthList *lists);

void rangelist_init(StemRangeList *list);
int rangelist_new50(StemRangeList *list);
void rangelist_free(StemRangeList *list);
void rangelist_copy(const StemRangeList *source, StemRangeList *target);
int rangelist_assign(const StemRangeList *source, StemRangeList *target);
// A new list holding the range [lo, hi] as two entries with second values 0.
int stemrange_new(StemRangeList *list, double lo, double hi);
// band = {centre, half extent} of the first values, widened by the largest
// second value; flags bit 0x4 or 0x8 sets every second value to the half
// extent.
void stemrange_band(double *band, StemRangeList *list, int flags);

int shortlist_new(StemShortList *list);
void shortlist_free(StemShortList *list);

int edgelist_new(StemEdgeList *list, int n);
void edgelist_free(StemEdgeList *list);
void edgelist_clear_links(StemEdgeList *list);
int edgelists_new4(const StemSegmentCounts *counts, StemEdgeList *vertical, StemEdgeList *horizontal,
                   StemEdgeList *xExtremes, StemEdgeList *yExtremes, const StemParams *params);

void stemparams_clear_arrays(StemParams *params);
void stemparams_free_arrays(StemParams *params);

// The hinting settings that the second set-up path reads.
struct StemHintSettings {
    int modeCode;            // 26: both grid counts are the unit size
    int variant;             // 1: no diagonal stems; 2: the scaling run's own run state
    int zoneRequest;         // 1: the engine's zone mode
    int zoneData;            // not 0: further zone heights in the font's data block
    int countC;
    double axisTolerance, stemLength, zoneDepth, unitSize;
    double switchValue;      // 1.0 turns limit B off
    int switchWord;          // 0: the header zones get their kinds
    int hGridCount, vGridCount;
};

// The parameter flags of the settings' modes: the defaults of stemsetup
// (0x14), without 0x4 for variant 1 and with 0x2 for variant 2 (the
// engine's run states 1 and -1), 0x100 for the zone mode and 0x40 for zone
// heights in the data block.
int16_t stemflags_from_settings(const StemHintSettings *settings);
// The stem parameters from the settings; a grid count of 0 (or below)
// gives the grid step 1.0.
void stemparams_from_settings(StemParams *params, const StemHintSettings *settings);

// The zone list: bottom 0, the two header heights as top zones, the
// descender made negative as a bottom zone, then with flag 0x40 the count and
// heights that data (ndata 16-bit values) holds, as far as it and room go;
// then the given bottom and top heights mark a zone of the same grid height
// or are appended. 1004 without memory. The list is released with
// stemparams_free_arrays.
int stemzones_build(StemParams *params, const StemHintSettings *settings, double top1, double top2,
                    double descender, const int16_t *data, int ndata, int room,
                    const double *bottoms, int nbottoms, const double *tops, int ntops);

struct RwbCharacter;

// Point flags from point types (12 0x80, 13 0x100, 14 0x200, 15 0x400) for
// n points; 1012 at the first other type, the flags before it written.
int stemflags_from_types(StemPointTable *t, const int16_t *types, int n);
// The contour list from an outline record's contour table: per contour its
// end from the running sum of point counts, its nesting and further words,
// flags 1 or 2 by the nesting word and 4, 8 or 16 for a sense of rotation
// below, above or equal to 0. 1 when the table holds more contours or
// points than the n the table was made for.
int stemcontours_from_table(StemPointTable *t, const int16_t *table, int n);
// The point table's tag, markers, point count and the eight values of its
// box from the twelve header floats after the one the header's third value
// names (in a record's header: positions 4 to 15, the count at 7 and the
// box at 12 to 15). 1 when that place lies outside the header or a value
// does not fit its field; the table is then left as it was.
int stempoints_header(StemPointTable *t, const float *header);
// The same twelve values of the point table into the header floats; 1 when
// the header's third value names no place for them.
int stempoints_header_out(const StemPointTable *t, float *header);
// The point table of an outline record (allocated for its points): the
// header values, points, contours and flags. 1 when the header's point
// count is not the record's (negated it asks for the zone mode), or as
// above; 1012 as above.
int stempoints_from_record(StemPointTable *t, RwbCharacter *record);
// The point table back into arrays: types from the flags in the order 0x80,
// 0x100, 0x200, 0x400 (0 without any), coordinates as floats.
void stempoints_to_arrays(const StemPointTable *t, int16_t *types, float *x, float *y);
// The contour table of the point table's contours (two length words, six
// per contour); 17 when capacity words do not hold it.
int stemcontours_to_table(const StemPointTable *t, int16_t *table, int capacity);
void stempoints_release(StemPointTable *t);

// One group of setting arrays: count first and second values of ranges.
struct StemRangeArrays {
    int count;
    const double *first, *second;
};
// A new range list holding the group's entries (identifiers 0).
int stemrange_from_arrays(StemRangeList *list, const StemRangeArrays *group);
// Seven lists from seven groups, stopping at the first failure.
int stemranges_from_arrays(StemRangeList *lists, const StemRangeArrays *groups);
// The seven groups reduced to the bands 2, 1, 4, 3, 5, 6, 7 of the stem
// parameters, in group order, with the parameters' flags; the lists are
// released again. 1004 without memory.
int stembands_from_arrays(StemParams *params, const StemRangeArrays *groups);
