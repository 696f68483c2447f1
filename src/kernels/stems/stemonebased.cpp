#include "stemonebased.h"

#include "lineservices.h"
#include "rwbgeometry.h"
#include "stemgeometry.h"
#include "stemworklists.h"

#include <cstdlib>

namespace {

int16_t typeOf(int32_t flags)
{
    if (flags & int32_t(kStemContourStart))
        return 12;
    if (flags & int32_t(kStemCornerPoint))
        return 13;
    if (flags & int32_t(kStemCurvePoint))
        return 14;
    if (flags & int32_t(kStemTangentPoint))
        return 15;
    return 13;
}

} // namespace

int stemonebased_make(const StemPointTable *t, const StemScratch *scratch, StemOneBased *copy)
{
    stemonebased_free(copy);
    const int n = t->points.count;
    const int nc = t->contourCount;
    if (n > STEM_COPY_POINTS || nc > STEM_COPY_CONTOURS || n < 0 || nc < 0)
        return STEM_COPY_TOO_BIG;
    const int room = n > 0 ? n : 1;
    copy->types = static_cast<int16_t *>(std::calloc(size_t(room), sizeof(int16_t)));
    copy->x = static_cast<float *>(std::calloc(size_t(room), sizeof(float)));
    copy->y = static_cast<float *>(std::calloc(size_t(room), sizeof(float)));
    for (float *&a : copy->s)
        a = static_cast<float *>(std::calloc(size_t(room), sizeof(float)));
    copy->first = static_cast<int *>(std::calloc(size_t(nc > 0 ? nc : 1), sizeof(int)));
    copy->last = static_cast<int *>(std::calloc(size_t(nc > 0 ? nc : 1), sizeof(int)));
    bool ok = copy->types && copy->x && copy->y && copy->first && copy->last;
    for (float *a : copy->s)
        ok = ok && a;
    if (!ok) {
        stemonebased_free(copy);
        return 1004;
    }
    for (int p = 0; p < n; ++p) {
        copy->types[p] = typeOf(t->points.flags[p]);
        copy->x[p] = float(t->points.x[p]);
        copy->y[p] = float(t->points.y[p]);
        for (int k = 0; k < 6; ++k)
            copy->s[k][p] = scratch && scratch->a[k] && p < scratch->size ? float(scratch->a[k][p]) : 0.0f;
    }
    int kept = 0;
    for (int c = 0; c < nc; ++c) {
        int first = 0, last = 0;
        contour_bounds(t->contourEnds, c, &first, &last);
        if (first < 0 || last >= n || first > last)
            continue;
        copy->first[kept] = first + 1;
        copy->last[kept] = last + 1;
        ++kept;
    }
    copy->n = n;
    copy->contours = kept;
    return 0;
}

void stemonebased_free(StemOneBased *copy)
{
    std::free(copy->types);
    std::free(copy->x);
    std::free(copy->y);
    for (float *&a : copy->s) {
        std::free(a);
        a = nullptr;
    }
    std::free(copy->first);
    std::free(copy->last);
    *copy = StemOneBased{};
}

int stemonebased_crossings(StemOneBased *copy, float px, float py, float qx, float qy)
{
    float bx1 = (px < qx ? px : qx) + 0.1f, bx2 = (px < qx ? qx : px) - 0.1f;
    float by1 = (py < qy ? py : qy) + 0.1f, by2 = (py < qy ? qy : py) - 0.1f;
    int total = 0;
    const int room = 20;
    for (int c = 0; c < copy->contours; ++c) {
        int ids[20];
        int32_t labels[20];
        float xs[20], ys[20];
        int found = 0, status = 0;
        contourlinecuts(copy->types, copy->x, copy->y, copy->s[0], copy->s[1], copy->s[2], &copy->first[c],
                        &copy->last[c], &px, &py, &qx, &qy, ids, xs, ys, &room, &found, &status);
        if (found <= 0)
            continue;
        for (int k = 0; k < found; ++k)
            labels[k] = ids[k];
        clipbox(&bx1, &by1, &bx2, &by2, labels, xs, ys, &found);
        total += found;
    }
    return total;
}
