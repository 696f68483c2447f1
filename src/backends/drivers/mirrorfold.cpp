/*
 * Makes selected points symmetric, either by reflecting them where they lie or by cutting off part
 * of the shape and replacing it with a reflection of the rest. rwb_mirror_or_fold picks the way
 * from the mode: rwb_mirror writes straight into the record's coordinates, while rwb_fold works on
 * copies of the selected points. Those copies go through fold_half once or twice, and all passes
 * share one header array whose slot 7 carries the current point count. Only when the folded result
 * is known to fit are the old points removed from the record and the new ones appended.
 */
#include "mirrorfold.h"

#include "hiddenlinesdriver.h"
#include "pointarrays.h"
#include "rwbcharacter.h"
#include "rwbheader.h"
#include "rwbselect.h"
#include "zovalloc.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int kWorkPoints = 30000;
constexpr int kHeaderFloats = 17;

// Halves away from zero.
float roundHalfAway(float v)
{
    // Rounding the magnitude treats both signs alike: 2.5 gives 3 and -2.5 gives -3, where floor(v
    // + 0.5) alone would give -2.
    return v >= 0 ? std::floor(v + 0.5f) : -std::floor(-v + 0.5f);
}

// The box of the points whose type is not negative; false with none.
bool boxOf(const int16_t *types, const float *x, const float *y, int n, float box[4])
{
    bool any = false;
    for (int i = 0; i < n; ++i) {
        if (types[i] < 0)
            continue;
        // The first counted point sets all four sides, so the box's previous contents never widen
        // it; with no counted point they stay as they were.
        if (!any) {
            box[0] = box[1] = x[i];
            box[2] = box[3] = y[i];
            any = true;
            continue;
        }
        box[0] = std::fmin(box[0], x[i]);
        box[1] = std::fmax(box[1], x[i]);
        box[2] = std::fmin(box[2], y[i]);
        box[3] = std::fmax(box[3], y[i]);
    }
    return any;
}

// The hidden-lines driver's steps of two operands.
bool hlStep(int step, int modeword, int16_t *types, float *x, float *y, float *w1, float *w2, float *w3,
            float *header)
{
    // Step 1 hands over the first operand, step 2 the second, and step 3 leaves the result in the
    // point arrays with its count in header[7]. The same w1 to w3 must go through all three.
    const int mode = 2;
    int status = 0;
    hl_run(&mode, &step, &modeword, types, x, y, w1, w2, w3, header, &status);
    return status == 0;
}

struct WorkAreas {
    int16_t *types = nullptr;
    float *x = nullptr, *y = nullptr, *w1 = nullptr, *w2 = nullptr, *w3 = nullptr;
    bool take()
    {
        types = static_cast<int16_t *>(zovmalloc(kWorkPoints * int(sizeof(int16_t))));
        float **floats[] = {&x, &y, &w1, &w2, &w3};
        for (float **f : floats)
            *f = static_cast<float *>(zovmalloc(kWorkPoints * int(sizeof(float))));
        // All six areas are requested before the check; after a failure the destructor releases
        // those that were obtained.
        return types && x && y && w1 && w2 && w3;
    }
    ~WorkAreas()
    {
        zovfree(&types);
        float **floats[] = {&x, &y, &w1, &w2, &w3};
        for (float **f : floats)
            zovfree(f);
    }
};

} // namespace

void fold_param_init(int32_t *mode)
{
    if (mode)
        *mode = 1;
}

int rwb_mirror_or_fold(RwbCharacter *rec, const int32_t *mode)
{
    if (!mode)
        return 0;
    return *mode > 3 ? rwb_fold(rec, mode) : rwb_mirror(rec, mode);
}

int rwb_mirror(RwbCharacter *rec, const int32_t *mode)
{
    if (const int status = rwb_resize_points(rec, 0, 0))
        return status;
    const int n = rwb_get_point_count(rec);
    const int32_t *flags = rwb_selection(rec, RWB_SELECTION_GET);
    if (n <= 0 || !flags)
        return 0;
    // Tested after the empty cases, so a bad mode on a record without points returns 0, not 101.
    if (*mode < 1 || *mode > 3)
        return 101;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    rwb_selection_bbox(rec, &xmin, &xmax, &ymin, &ymax);
    // Reflection about the centre c is 2c - x, and 2c is the sum of the two edges: a box from 100
    // to 300 gives 400, so 100 becomes 300 and 120 becomes 280.
    const float xs = xmin + xmax, ys = ymin + ymax;
    float *x = rwb_get_x(rec);
    float *y = rwb_get_y(rec);
    for (int i = 0; i < n; ++i) {
        if (!flags[i])
            continue;
        // The mode is read as two bits, 1 for x and 2 for y, so mode 3 does both.
        if (*mode & 1)
            x[i] = xs - x[i];
        if (*mode & 2)
            y[i] = ys - y[i];
    }
    return 0;
}

int fold_half(const int *direction, int16_t *types, float *x, float *y, float *w1, float *w2, float *w3,
              float *header, int *status)
{
    *status = 0;
    const int n = int(header[7]);
    float box[4] = {0, 0, 0, 0};
    boxOf(types, x, y, n, box);
    // Three sides lie 1000 units outside the points and only the one that the direction moves to
    // the middle cuts. With y from 0 to 701, direction 1 sets y1 to 351, the rounded 350.5.
    float x0 = box[0] - 1000, x1 = box[1] + 1000, y0 = box[2] - 1000, y1 = box[3] + 1000;
    switch (*direction) {
    case 1: y1 = roundHalfAway((box[2] + box[3]) / 2); break;
    case 2: y0 = roundHalfAway((box[2] + box[3]) / 2); break;
    case 3: x1 = roundHalfAway((box[0] + box[1]) / 2); break;
    case 4: x0 = roundHalfAway((box[0] + box[1]) / 2); break;
    default: *status = 1; return 0;
    }
    int16_t clipTypes[5] = {12, 13, 13, 13, 13};
    float clipX[5] = {x0, x1, x1, x0, x0};
    float clipY[5] = {y0, y0, y1, y1, y0};

    // The points inside the box of the half that stays.
    bool ok = hlStep(1, 0, types, x, y, w1, w2, w3, header);
    if (ok) {
        // The count in the header must match the arrays of each call, so 5 stands there for the
        // clip box only, and n is put back even when the step fails.
        header[7] = 5;
        ok = hlStep(2, 0, clipTypes, clipX, clipY, w1, w2, w3, header);
        header[7] = float(n);
    }
    ok = ok && hlStep(3, 0, types, x, y, w1, w2, w3, header);
    // That half, united with its mirror image about its inner edge.
    ok = ok && hlStep(1, 3, types, x, y, w1, w2, w3, header);
    if (ok) {
        const int kept = int(header[7]);
        float half[4] = {0, 0, 0, 0};
        boxOf(types, x, y, kept, half);
        // The axis is the kept half's own inner edge, measured after the cut, so the image meets
        // the half without a gap. A half from y 0 to 351 is reflected about 351, and its point at
        // 0 lands on 702.
        const float axis = *direction == 1 ? half[3] : *direction == 2 ? half[2] : *direction == 3 ? half[1] : half[0];
        for (int i = 0; i < kept; ++i) {
            if (*direction <= 2)
                y[i] = 2 * axis - y[i];
            else
                x[i] = 2 * axis - x[i];
        }
        // The mirror image overwrites the arrays that held the half, which is why the half had to
        // be handed over as first operand before the loop above.
        ok = hlStep(2, 3, types, x, y, w1, w2, w3, header) && hlStep(3, 3, types, x, y, w1, w2, w3, header);
    }
    if (!ok)
        *status = 1;
    return 0;
}

int rwb_fold(RwbCharacter *rec, const int32_t *mode)
{
    if (const int status = rwb_resize_points(rec, 0, 0))
        return status;
    const int n = rwb_get_point_count(rec);
    int32_t *flags = rwb_selection(rec, RWB_SELECTION_GET);
    if (n <= 0 || !flags)
        return 0;
    if ((rwb_get_flags(rec) & RWB_FORMAT_MASK) != RWB_FORMAT_ZR)
        return 112;
    WorkAreas work;
    if (!work.take())
        return 100;
    int16_t *types = rwb_get_types(rec);
    float *x = rwb_get_x(rec);
    float *y = rwb_get_y(rec);
    int selected = 0;
    for (int i = 0; i < n; ++i) {
        if (!flags[i])
            continue;
        if (selected == kWorkPoints)
            return 1;
        work.types[selected] = types[i];
        work.x[selected] = x[i];
        work.y[selected] = y[i];
        ++selected;
    }
    float header[kHeaderFloats] = {};
    float box[4] = {0, 0, 0, 0};
    if (selected > 0) {
        box[0] = box[1] = work.x[0];
        box[2] = box[3] = work.y[0];
        for (int i = 1; i < selected; ++i) {
            box[0] = std::fmin(box[0], work.x[i]);
            box[1] = std::fmax(box[1], work.x[i]);
            box[2] = std::fmin(box[2], work.y[i]);
            box[3] = std::fmax(box[3], work.y[i]);
        }
    }
    header[2] = 3;
    header[3] = 1;
    header[5] = 12;
    header[6] = 1;
    header[7] = float(selected);
    // Slots 12 to 15 take the box as left, right, bottom, top; slots 8 and 10 both take its width.
    header[8] = header[10] = box[1] - box[0];
    header[12] = box[0];
    header[13] = box[1];
    header[14] = box[2];
    header[15] = box[3];
    header[16] = 1;

    // Directions of each mode's one or two folds: 1 lower, 2 upper, 3 left,
    // 4 right half kept.
    static const int folds[12][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 0}, {3, 0},
                                     {2, 0}, {4, 0}, {4, 2}, {3, 2}, {3, 1}, {4, 1}};
    int count = selected;
    // The table has rows up to 11 only; higher modes skip it and leave count at the number
    // selected.
    if (*mode <= 11 && selected > 0) {
        // A second fold works on the result of the first. Mode 8 keeps the right half and mirrors
        // it to the left, then keeps the upper half of that and mirrors it down, so the right top
        // quadrant ends up in all four.
        for (int d : folds[*mode]) {
            if (d == 0)
                break;
            int status = 0;
            fold_half(&d, work.types, work.x, work.y, work.w1, work.w2, work.w3, header, &status);
            if (status != 0)
                return 1;
        }
        count = int(header[7]);
    }
    // Checked before the first write to the record. With 40 points, 12 of them selected and folded
    // into 30, the capacity must be at least 28 + 30 = 58.
    const int others = n - selected;
    if (count < 0 || others + count > rwb_get_point_capacity(rec))
        return 106;
    // Type 0 marks a point for dropdeleted, which closes the gaps and lowers remaining; the folded
    // points are then copied in from that index.
    for (int i = 0; i < n; ++i)
        if (flags[i])
            types[i] = 0;
    int remaining = n;
    dropdeleted(&remaining, types, x, y);
    std::memcpy(types + remaining, work.types, size_t(count) * sizeof(int16_t));
    std::memcpy(x + remaining, work.x, size_t(count) * sizeof(float));
    std::memcpy(y + remaining, work.y, size_t(count) * sizeof(float));
    rwb_set_point_count(rec, remaining + count);
    // The folded contours stay selected, the others not.
    for (int i = 0; i < remaining + count; ++i)
        flags[i] = i >= remaining ? 1 : 0;
    return 0;
}
