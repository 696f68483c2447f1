#pragma once
// The outline in the numeric layout of the outline kernels' line cuts and
// samplers: single-precision arrays numbered from 1, point types 12 to 15
// in place of flags, and 1-based contour starts and ends. Taken once per
// phase, not per candidate pair, and bounded like the kernels' own copies.
#include "stemtables.h"

#include <cstddef>
#include <cstdint>

enum { STEM_COPY_POINTS = 30000, STEM_COPY_CONTOURS = 3000, STEM_COPY_TOO_BIG = 17 };

struct StemSideCache;
struct RunArcMemo;

struct StemOneBased {
    int n = 0, contours = 0;
    int16_t *types = nullptr;
    float *x = nullptr, *y = nullptr;
    float *s[6] = {};
    int *first = nullptr, *last = nullptr;
    // Per contour a box that holds all of its curve: the points' box widened
    // by the longest chord (no arc between two points bulges further).
    float *box = nullptr; // xmin, ymin, xmax, ymax
    // Per segment (at its first point, 0-based) the box where the line cuts
    // can find its hits: its two points and, for a curve, its biarc's joint.
    float *segBox = nullptr;
    // Per eight points from 0 (p / 8) a box that holds the segment boxes of
    // its points, so that a line's cuts pass eight far segments at once.
    float *blockBox = nullptr;
    // Per segment the biarc the line cuts use (contourlinecuts_kept's
    // entries), worked out once with the boxes rather than per cut.
    float *arcs = nullptr;
    // Per segment with a biarc its two arcs' boxes as the cuts test them
    // (arcboxfill's five entries each).
    double *arcBoxes = nullptr;
    // The width sampler's samples of the sides it has met, by their ends: a
    // side is tried against many others (null: each is sampled anew).
    StemSideCache *sides = nullptr;
    // The chords' biarcs as the sampler's lengths and points find them.
    RunArcMemo *chordArcs = nullptr;
    // Per kept contour whether every run of its segments is cut typed as its
    // boxes and biarcs were made (1): its start is typed 12, no other point.
    int *typedAsMade = nullptr;
    // While narrowed: per kept contour c the segments (their first points,
    // rising) candidates[candidateStart[c] .. candidateStart[c + 1] - 1].
    bool narrowed = false;
    int *candidates = nullptr, *candidateStart = nullptr;
    // The candidates' segment boxes four by four, each field of the four
    // together (xmin, ymin, xmax, ymax), so that a line tests four at once.
    float *candidateBoxes = nullptr;
    int candidateCount = 0;
    // Per candidate its kept contour, and whether every contour with a
    // candidate is typed as made.
    int *candidateContour = nullptr;
    bool candidatesAsMade = false;
    // Per point (0-based) the 1-based first and last point of the contour
    // around it as contourspan finds them from the types (0, 0: none).
    int *spanFirst = nullptr, *spanLast = nullptr;
    // The one allocation all the arrays above lie in, and the table's
    // contour count its layout was made for. The next copy may take the
    // block with its boxes and biarcs as they are: only the candidate lists of
    // a copy are written once it is made (the cuts put back the types they
    // change).
    char *block = nullptr;
    size_t blockSize = 0;
    int tableContours = 0;
    // The segment boxes, block boxes and biarcs are made with the first line
    // cut: a copy for a pass that cuts none never needs them.
    bool boxesMade = false;
};

// 0, 1004 without memory, or 17 for an outline beyond 30000 points or 3000
// contours (nothing copied). A point without a type bit becomes a corner.
int stemonebased_make(const StemPointTable *t, const StemScratch *scratch, StemOneBased *copy);
void stemonebased_free(StemOneBased *copy);

// The crossings of every contour with the line through P and Q that lie in
// the box of P and Q shrunk by 0.1 on each side (a band 0.2 wide where the
// shrinking inverts it). With atMostOne the count stops at the first: the
// callers only ask whether the line is crossed. Only the runs of segments
// whose boxes come within 1 unit of the line's box are cut (hits of
// neighbouring segments merge within 1 unit), which finds the same hits as
// cutting whole contours.
int stemonebased_crossings(StemOneBased *copy, float px, float py, float qx, float qy, bool atMostOne = false);

// Several lines cut in turn: the segments whose boxes come near the lines
// through the count points (px[k], py[k]) and (qx[k], qy[k]) are gathered
// once, and the crossings of those lines look at no others (the same
// counts). stemonebased_widen ends it; a line beyond them must not be cut
// while narrowed. Nothing is narrowed when a line's box is no number.
void stemonebased_narrow(StemOneBased *copy, const float *px, const float *py, const float *qx, const float *qy,
                         int count);
void stemonebased_widen(StemOneBased *copy);
