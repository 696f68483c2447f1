/*
 * Puts a record's coordinates on a coarser grid, converting the format first where an entry calls
 * for it. The ZR entries pass the grid and the tolerances to a converter and do no rounding here.
 * The BE and QQ entries end in rwb_round_to_grid, which rewrites the points in place.
 */
#include "rwbtargetgrid.h"

#include "rwbconvert.h"
#include "rwbround.h"

namespace {

constexpr int kBody = 15000;
constexpr float kTdo = 1.0f, kTol = 30.0f;

} // namespace

int rwb_round_to_grid(RwbCharacter *rec, int grid)
{
    if (!rec || grid == 0)
        return 0;
    const float f = float(grid) / float(rwb_get_unit(rec, kBody));
    const int n = rwb_get_point_count(rec);
    float *x = rwb_get_x(rec), *y = rwb_get_y(rec);
    if (!x || !y || !(f != 0))
        return 0;
    for (int i = 0; i < n; ++i) {
        // With unit 1000 and grid 250, f is 0.25: 403 becomes 100.75, then 101, then 404.
        x[i] = rwbRound(x[i] * f) / f;
        y[i] = rwbRound(y[i] * f) / f;
    }
    return 0;
}

int rwb_zrtobe_grid(RwbCharacter *rec, int grid, int, float eps)
{
    return rwb_zrtobe_ongrid(rec, grid, 0, kTdo, kTol, eps);
}

int rwb_zrtoqq_grid(RwbCharacter *rec, int grid, int, float eps)
{
    return rwb_zrtobe_dyn(rec, grid, 0, kTdo, kTol, eps);
}

int rwb_grid_be(RwbCharacter *rec, int grid, int, float)
{
    return rwb_round_to_grid(rec, grid);
}

int rwb_grid_betoqq(RwbCharacter *rec, int grid, int, float)
{
    // A failed conversion returns its status before any rounding.
    const int status = rwb_betoqq(rec, rwb_get_unit(rec, kBody));
    return status ? status : rwb_round_to_grid(rec, grid);
}

int rwb_grid_qq(RwbCharacter *rec, int grid, int, float)
{
    return rwb_round_to_grid(rec, grid);
}

int rwb_grid_qqtobe(RwbCharacter *rec, int grid, int, float)
{
    const int status = rwb_qqtobe(rec, rwb_get_unit(rec, kBody));
    return status ? status : rwb_round_to_grid(rec, grid);
}
