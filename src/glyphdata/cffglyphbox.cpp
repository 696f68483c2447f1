/*
 * Finds one glyph's bounding box by opening a context over the caller's bytes for this call alone;
 * on failure the four results are zero.
 */
#include "cffglyphbox.h"

#include "cffbuild.h"

int cffGlyphToOutline(const uint8_t *cff, uint32_t length, int glyphId, float *xMin, float *xMax, float *yMin,
                      float *yMax)
{
    float box[4] = {0, 0, 0, 0};
    CffBuildContext *c = nullptr;
    int status = cff ? cffBuildOpen(cff, length, &c) : cffErrSrcStream;
    if (status == 0 && (glyphId < 0 || glyphId >= cffBuildGlyphCount(c)))
        status = cffErrBadTag;
    if (status == 0)
        status = cffBuildLoadGlyph(c, glyphId);
    if (status == 0) {
        const CffGlyphMetrics *m = cffBuildGlyphMetrics(c);
        box[0] = m->left;
        box[1] = m->right;
        box[2] = m->bottom;
        box[3] = m->top;
    }
    // The metrics live in the context, so they are copied before it closes.
    cffBuildClose(&c);
    *xMin = box[0];
    *xMax = box[1];
    *yMin = box[2];
    *yMax = box[3];
    return status;
}
