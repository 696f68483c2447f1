/*
 * Appends a copy of one outline to another, shifted horizontally so that chosen reference lines
 * meet, and updates the target's bearing and advance width. The source is cloned and converted to
 * the target's unit and format, both outlines are set upright, the shift is worked out from origin
 * lines, advance lines, extents or centroids, and the joined outline is slanted again. Every
 * failing return comes before the target's points are altered.
 */
#include "merge.h"

#include "outlinemoments.h"
#include "rwbcharacter.h"
#include "rwbcontours.h"
#include "rwbconvert.h"
#include "rwbheader.h"

#include <cmath>
#include <cstdio>

namespace {

struct Extent {
    float min = 0, max = 0;
};

// The x extent of n points; an empty outline stands at its header's x
// minimum, so that its origin line is that minimum less its bearing.
Extent xExtent(RwbCharacter *rec, int n)
{
    Extent e;
    if (n <= 0) {
        e.min = e.max = rwb_get_xmin(rec);
        return e;
    }
    const int16_t *types = rwb_get_types(rec);
    const float *x = rwb_get_x(rec);
    minmax(types, x, &n, &e.min, &e.max);
    return e;
}

// True only when the moments routine reports status 0; the caller uses cx in no other case.
bool centroidX(RwbCharacter *rec, int n, float *cx)
{
    float area = 0, cy = 0, angle = 0, large = 0, small = 0;
    return outlinemoments(&n, rwb_get_types(rec), rwb_get_x(rec), rwb_get_y(rec), &area, cx, &cy, &angle,
                          &large, &small)
           == 0;
}

// Owns the working copy, so each return path of the merge frees it. Copying this struct would
// delete the record twice.
struct Clone {
    RwbCharacter *rec;
    ~Clone() { rwb_delete(&rec); }
};

bool mergeableFormat(const RwbCharacter *rec)
{
    const int f = rwb_kxytype(rec);
    return f == RWB_FORMAT_ZR || f == RWB_FORMAT_BE || f == RWB_FORMAT_QQ;
}

} // namespace

// Shears x in proportion to height, with the angle in radians: a tangent of 0.2 moves a point at y
// = 100 by 20. Angles of a quarter turn or more give 1 and leave the points alone.
int xslant(const int *n, float *x, float *y, const double *angle)
{
    const double quarter = 3.1415926535 / 2;
    if (*angle <= -quarter || *angle >= quarter)
        return 1;
    const float t = float(std::tan(*angle));
    for (int i = 0; i < *n; ++i)
        x[i] = x[i] + y[i] * t;
    return 0;
}

int rwb_merge(RwbCharacter *target, const RwbCharacter *source, const unsigned *adjustment, const float *xpos,
              const float *ypos, const int *keepWidth, const float *yoff, const double *italicAngle)
{
    if (!target || !source || !mergeableFormat(target) || !mergeableFormat(source))
        return 1;
    // Numeric mode with both positions at exactly -1234 selects centroid alignment instead.
    unsigned mode = *adjustment;
    if (mode == MERGE_NUMERIC && *xpos == -1234.0f && *ypos == -1234.0f)
        mode = MERGE_CENTROID;
    Clone c{rwb_clone(source)};
    if (!c.rec)
        return 1;
    if (const int status = rwb_convert(c.rec, rwb_get_unit(target, 15000), rwb_kxytype(target)))
        return status;
    // Allocates the target's arrays when it has none yet.
    if (rwb_resize_points(target, 0, 0))
        return 1;
    const int nT = rwb_get_point_count(target), nC = rwb_get_point_count(c.rec);
    if (nT < 0 || nC < 0 || nT + nC > rwb_get_point_capacity(target))
        return 1;

    // Origin and advance lines, taken upright; the advance line is the
    // right bearing past the maximum x, that is the advance past the origin.
    const Extent eT = xExtent(target, nT), eC = xExtent(c.rec, nC);
    const float lT = eT.min - float(rwb_get_lsb(target));
    const float rT = lT + float(rwb_get_width(target));
    const float lC = eC.min - float(rwb_get_lsb(c.rec));
    const float rC = lC + float(rwb_get_width(c.rec));

    // Fetched after the resize, which may have allocated these arrays.
    float *tx = rwb_get_x(target), *ty = rwb_get_y(target);
    int16_t *tt = rwb_get_types(target);
    float *cx = rwb_get_x(c.rec), *cy = rwb_get_y(c.rec);
    const int16_t *ct = rwb_get_types(c.rec);
    const double unslant = -*italicAngle;
    xslant(&nT, tx, ty, &unslant);
    xslant(&nC, cx, cy, &unslant);
    const Extent sT = xExtent(target, nT), sC = xExtent(c.rec, nC);
    const float centreT = (sT.min + sT.max) / 2, centreC = (sC.min + sC.max) / 2;
    // Midpoints between origin and advance lines, not widths.
    const float widthT = (lT + rT) / 2, widthC = (lC + rC) / 2;
    // Applied while upright, so the final slant also carries the raised points sideways.
    if (*yoff != 0)
        for (int i = 0; i < nC; ++i)
            cy[i] += *yoff;

    const bool keep = *keepWidth != 0;
    // Without keepWidth the cases below move one or both of these lines; with it the target's own
    // lines stand.
    float newL = lT, newR = rT, dx = 0, dy = 0;
    if (mode == MERGE_CENTROID) {
        float gT = 0, gC = 0;
        if (centroidX(target, nT, &gT) && centroidX(c.rec, nC, &gC)) {
            dx = gT - gC;
            if (!keep) {
                newL = lC + dx;
                newR = rC + dx;
            }
        } else {
            // No area, no centroid: the centres of the extents stand in.
            std::printf("no area for a centroid, merged by the centres of width\n");
            mode = MERGE_CENTER_WIDTH;
        }
    }
    switch (mode) {
    case MERGE_LSB_LSB:
        dx = lT - lC;
        if (!keep)
            newR = rC + dx;
        break;
    case MERGE_RSB_RSB:
        dx = rT - rC;
        if (!keep)
            newL = lC + dx;
        break;
    case MERGE_LSB_RSB:
        dx = rT - lC;
        if (!keep)
            newR = rC + dx;
        break;
    case MERGE_RSB_LSB:
        dx = lT - rC;
        if (!keep)
            newL = lC + dx;
        break;
    case MERGE_CENTER_WIDTH:
    case MERGE_CENTER_TOTAL_WIDTH:
        dx = mode == MERGE_CENTER_WIDTH ? centreT - centreC : widthT - widthC;
        if (!keep) {
            newL = lC + dx;
            newR = rC + dx;
        }
        break;
    case MERGE_NUMERIC:
        // The source's origin line, measured on the upright outline, lands xpos to the right of
        // the target's; the target's width stays whatever keepWidth says.
        dx = *xpos + lT - (sC.min - float(rwb_get_lsb(c.rec)));
        dy = *ypos;
        break;
    case MERGE_CENTROID:
        break;
    default:
        // The merge still goes ahead, with no shift and the target's lines unchanged.
        std::printf("bad adjustment switch %ld\n", long(mode));
        break;
    }

    for (int i = 0; i < nC; ++i) {
        tt[nT + i] = ct[i];
        tx[nT + i] = cx[i] + dx;
        ty[nT + i] = cy[i] + dy;
    }
    const int n = nT + nC;
    xslant(&n, tx, ty, italicAngle);
    rwb_set_points(target, n, tt, tx, ty);
    // Measured after slanting again because the origin line was also derived from the slanted
    // extent; an empty source thus leaves the bearing as it was when the lines are kept.
    rwb_set_lsb(target, double(xExtent(target, n).min - newL));
    rwb_set_width(target, double(newR - newL));
    return 0;
}
