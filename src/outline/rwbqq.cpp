#include "rwbqq.h"

#include "rwbcontours.h"

#include "kernels/backends/pointarrays.h"
#include "sfnt/zovalloc.h"

#include <algorithm>
#include <cstring>

namespace {

// The QQ to BE work: the cubic points and a table built beside the
// caller's until both are known to fit.
struct BeWork {
    int16_t *types = nullptr;
    float *x = nullptr, *y = nullptr;
    int16_t *table = nullptr;

    bool allocate(int tableWords)
    {
        types = static_cast<int16_t *>(zovmalloc(kQqToBeWork * int(sizeof(int16_t))));
        x = static_cast<float *>(zovmalloc(kQqToBeWork * int(sizeof(float))));
        y = static_cast<float *>(zovmalloc(kQqToBeWork * int(sizeof(float))));
        table = static_cast<int16_t *>(zovmalloc(tableWords * int(sizeof(int16_t))));
        return types && x && y && table;
    }
    ~BeWork()
    {
        zovfree(&types);
        zovfree(&x);
        zovfree(&y);
        zovfree(&table);
    }
};

void fillBeHeader(float *header, int number, float width, const int16_t *types, float *x,
                  const float *y, int n)
{
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    minmax(types, x, &n, &xmin, &xmax);
    minmax(types, y, &n, &ymin, &ymax);
    header[2] = 3;
    header[3] = float(number);
    header[5] = 12;
    header[7] = float(n);
    header[8] = width;
    header[9] = xmin;
    header[10] = xmax - xmin;
    header[11] = header[8] - header[9] - header[10];
    header[12] = 0;
    header[13] = header[10];
    header[14] = ymin;
    header[15] = ymax;
    if (n <= 0) {
        header[9] = header[8] / 2;
        header[11] = header[9];
        if (header[8] > header[9] + header[11])
            header[11] += 1;
    }
    for (int k = 0; k < n; ++k)
        x[k] -= xmin;
}

int finish(int *status, int value)
{
    *status = value;
    return value;
}

} // namespace

int qqtobe_kernel(int16_t *types, float *x, float *y, int *n, const int *number,
                  const float *width, float *header, int16_t *table, const int *tableCapacity,
                  const char *target, int16_t unit, int16_t unit2, int *status,
                  const int *capacity)
{
    if (!target || std::strcmp(target, "be") != 0)
        return finish(status, RWB_BAD_ARGUMENT);
    BeWork work;
    if (!work.allocate(std::max(*tableCapacity, 1)))
        return finish(status, RWB_NO_MEMORY);
    const float scale = float(unit > 0 ? unit : 15000) / float(unit2 > 0 ? unit2 : 2048);
    fkhzr_(types, x, y, n, table, tableCapacity, status);
    if (*status)
        return *status;
    if (*n < 2) {
        for (int k = 0; k < *n; ++k) {
            x[k] *= scale;
            y[k] *= scale;
        }
    } else {
        int count = 0;
        contourorder(table, types, x, y, work.types, work.x, work.y, &kQqToBeWork, &count, status);
        if (*status)
            return *status;
        // The cubic form has more points than the quadratic one; the
        // caller's arrays must hold them all.
        if (count > *capacity)
            return finish(status, RWB_KERNEL_FULL);
        fkhzr_(work.types, work.x, work.y, &count, work.table, tableCapacity, status);
        if (*status)
            return *status;
        std::copy(work.table, work.table + *tableCapacity, table);
        for (int k = 0; k < count; ++k) {
            types[k] = work.types[k];
            x[k] = work.x[k] * scale;
            y[k] = work.y[k] * scale;
        }
        *n = count;
    }
    fillBeHeader(header, *number, *width * scale, types, x, y, *n);
    return finish(status, 0);
}
