#pragma once
// Pairing the contours of two ZR outlines for interpolation: contour ranges,
// shape and position features, pair scores and a one-to-one assignment.
// Kernel style: arguments by address, points and contours numbered from 1,
// arrays by their first element; the work areas are fixed and the module is
// not reentrant.
#include <cstdint>

enum { kAfMaxContours = 64, kAfFeatureCount = 14, kAfCriteria = 7, kAfRelationKinds = 6 };

// First and last point of each contour.
struct AfRanges {
    int16_t first[kAfMaxContours];
    int16_t last[kAfMaxContours];
};

// Record r, entry e (both from 1) at f[r - 1][e - 1]: area, centroid x and
// y, principal axis angle + pi/2, larger and smaller principal moment, box
// shape, area share in percent, box width and height, and the distance sums
// below, above, left and right.
struct AfFeatures {
    float f[kAfMaxContours][kAfFeatureCount];
};

// Per contour and kind (1 below, 2 above or level, 3 left, 4 right or level;
// 5 and 6 stay empty) the other contours' numbers; 0 ends a list.
struct AfRelations {
    int16_t list[kAfMaxContours][kAfRelationKinds][kAfMaxContours];
};

// s[criterion - 1][j - 1][i - 1]: criterion 1 the weighted total, 2 distance,
// 3 area ratio, 4 edge ratio, 5 minor axes, 6 inertia, 7 position.
struct AfScores {
    float s[kAfCriteria][kAfMaxContours][kAfMaxContours];
};

// 1 for most outlines, 2 for outlines of exactly two contours; chooses the
// weights and the tolerances of the assignment. The caller sets it.
extern int afOutlineKind;
// Criterion weights, afWeights[criterion - 1][column - 1]: row 1 holds 0.1
// throughout, rows 2..7 weight the criteria; outline kind 1 reads column 1,
// kind 2 column 2. The interpolation preparation resets parts of column 2
// and swaps the minor-axes row (all four columns) for a second attempt.
extern float afWeights[7][4];

// The module's own work areas, for callers that keep none of their own.
struct AfWorkArea {
    AfRanges ranges[2];
    AfFeatures features[2];
    AfRelations relations[2];
    AfScores scores;
};
AfWorkArea *afWorkArea();

// Contours start at points of type 12; status 1010 (error kind 2) for more
// than 64 contours.
int af_ranges(const int16_t *types, const int32_t *npoints, AfRanges *ranges, int32_t *ncontours,
              int16_t *status, int16_t *errkind);

// Features and relation lists of every contour. Status 1023 for a contour
// that is not closed or has no area, 1024 for one of fewer than two points
// (error kind 2). The relation lists of contours past ncontours are left as
// they were (clearing all 48 KB each time cost more than the lists).
int af_features(const int16_t *types, const float *x, const float *y, const int32_t *ncontours,
                const AfRanges *ranges, AfFeatures *features, AfRelations *relations,
                int16_t *status, int16_t *errkind);

// Scores every pair and writes each contour's best candidate (or leaves
// the caller's 0) into assignment[i - 1]; status 0.
int afclass(const AfFeatures *f1, const AfFeatures *f2, const AfRanges *r1, const AfRanges *r2,
            const int32_t *n1, const int32_t *n2, const float *x1, const float *y1,
            const float *x2, const float *y2, const AfRelations *rel1, const AfRelations *rel2,
            AfScores *scores, int32_t *assignment, int16_t *status);

// Makes the assignment one-to-one, re-examining contours whose neighbour
// relations differ between the outlines. The assignment needs room for
// n1 + 1 entries. Status 1040 (error kind 2), nothing changed, for more than
// 63 contours.
int afassign(AfFeatures *f1, AfFeatures *f2, const int32_t *n1, const int32_t *n2,
             AfScores *scores, int32_t *assignment, int16_t *status, int16_t *errkind);

// Area (counter-clockwise), centroid, principal axis angle and principal
// moments of the closed contour of n points (the last repeats the first),
// taken about the box centre (cx0, cy0). Status 1 open or no area, 2 fewer
// than two points. The points are left exactly as they were.
int af_moments(const int32_t *n, const int16_t *types, const float *x, const float *y,
               const float *cx0, const float *cy0, float *area, float *cx, float *cy,
               float *angle, float *imax, float *imin, int32_t *status);

// sqrt(dx^2 + dy^2 + 0.5).
int af_pointdist(const float *x1, const float *y1, const float *x2, const float *y2, float *d);
// Whole degrees 0..359 counter-clockwise from +x; 90 up, 270 down and for
// equal points.
int af_direction(const float *x1, const float *y1, const float *x2, const float *y2,
                 int16_t *direction);

// The names the interpolation preparation calls them by.
inline int contour_heads(const int16_t *types, const int32_t *npoints, AfRanges *ranges,
                         int32_t *ncontours, int16_t *status, int16_t *errkind)
{
    return af_ranges(types, npoints, ranges, ncontours, status, errkind);
}
inline int contour_features(const int16_t *types, const float *x, const float *y,
                            const int32_t *ncontours, const AfRanges *ranges,
                            AfFeatures *features, AfRelations *relations, int16_t *status,
                            int16_t *errkind)
{
    return af_features(types, x, y, ncontours, ranges, features, relations, status, errkind);
}
inline int afclass_assign(AfFeatures *f1, AfFeatures *f2, const int32_t *n1, const int32_t *n2,
                          AfScores *scores, int32_t *assignment, int16_t *status,
                          int16_t *errkind)
{
    return afassign(f1, f2, n1, n2, scores, assignment, status, errkind);
}
