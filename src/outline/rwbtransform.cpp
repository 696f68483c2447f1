/*
 * Maps a record's points in place. Whole-outline and translating calls all end in
 * rwb_transform_range, which checks the range and can have the header updated from the record
 * afterwards. rwb_scale has its own loop and multiplies the header fields directly.
 */
#include "rwbtransform.h"

#include "rwbheader.h"

void rwb_transform_range(RwbCharacter *rec, int first, int last, int header, float a, float b,
                         float c, float d, float e, float f)
{
    if (!rec || !rec->x || rec->pointCount <= 0 || first < 0 || last < first
        || last >= rec->pointCount)
        return;
    for (int k = first; k <= last; ++k) {
        // Both old coordinates are read before either is written, because y' also needs the old x.
        const float x = rec->x[k], y = rec->y[k];
        rec->x[k] = a * x + c * y + e;
        rec->y[k] = b * x + d * y + f;
    }
    if (header)
        rwb_update_header(rec, 0, 0);
}

void rwb_transform(RwbCharacter *rec, int header, float a, float b, float c, float d, float e,
                   float f)
{
    if (!rec || rec->pointCount <= 0)
        return;
    rwb_transform_range(rec, 0, rec->pointCount - 1, header, a, b, c, d, e, f);
}

void rwb_translate_range(RwbCharacter *rec, int first, int last, int header, float dx, float dy)
{
    rwb_transform_range(rec, first, last, header, 1, 0, 0, 1, dx, dy);
}

void rwb_translate(RwbCharacter *rec, int header, float dx, float dy)
{
    rwb_transform(rec, header, 1, 0, 0, 1, dx, dy);
}

void rwb_scale(RwbCharacter *rec, int header, float sx, float sy)
{
    if (!rec)
        return;
    // A record without points still gets its header scaled.
    if (rec->x) {
        for (int k = 0; k < rec->pointCount; ++k) {
            rec->x[k] *= sx;
            rec->y[k] *= sy;
        }
    }
    if (!header || !rec->header)
        return;
    float *h = rec->header;
    h[RWB_H_LSB] *= sx;
    h[RWB_H_XSIZE] *= sx;
    h[RWB_H_RSB] *= sx;
    // The advance is summed anew from its scaled parts: 10, 100 and 20 at sx = 2 give 20 + 200 +
    // 40 = 260.
    h[RWB_H_WIDTH] = h[RWB_H_LSB] + h[RWB_H_XSIZE] + h[RWB_H_RSB];
    h[RWB_H_XMIN] *= sx;
    h[RWB_H_XMAX] *= sx;
    h[RWB_H_YMIN] *= sy;
    h[RWB_H_YMAX] *= sy;
}
