/*
 * Searches an outline of lines and quadratics for the segment nearest a point, enters a contour in
 * an order list, and fills the header words of a font file. The search makes a first walk that
 * measures lines by projection and quadratics through nearestonquad; a second, coarser walk runs
 * only when the first accepted nothing. Results go to memory the caller supplies, and the
 * functions keep no state between calls.
 */
#include "correctionsteps.h"

#include "outfileio.h"
#include "pointarrays.h"
#include "rwbgeometry.h"
#include "smalloutlineops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

int nearestonquad(const float *px, const float *py, const float *x0, const float *y0,
                  const float *cx, const float *cy, const float *x1, const float *y1, float *t,
                  float *distance, float *residual)
{
    // The cubic form serves the search alone: the parameter means the same on both forms, so the
    // nearest point is then evaluated on the quadratic itself. The signed offset e is dropped in
    // favour of a plain distance.
    float c1x, c1y, c2x, c2y;
    quadtocubic(x0, y0, cx, cy, x1, y1, &c1x, &c1y, &c2x, &c2y);
    float e = 0, p = 0;
    nearestonseg(px, py, x0, y0, &c1x, &c1y, &c2x, &c2y, x1, y1, t, &e, &p);
    const float T = *t, u = 1 - T;
    const float qx = u * u * *x0 + 2 * u * T * *cx + T * T * *x1;
    const float qy = u * u * *y0 + 2 * u * T * *cy + T * T * *y1;
    *distance = std::hypot(qx - *px, qy - *py);
    *residual = std::fabs(p);
    return 0;
}

int nearestonqq(const int *n, const int16_t *types, const float *x, const float *y,
                const float *px, const float *py, float *parameter, int *segment, int *status)
{
    const int count = *n;
    *status = 1;
    *segment = -1;
    bool onCurve = false;
    // Controls alone give no segment a point to start from, so such an outline leaves here with
    // status 1 and parameter unwritten.
    for (int k = 0; k < count && !onCurve; ++k)
        onCurve = types[k] >= 12 && types[k] != 14;
    if (!onCurve)
        return 0;
    // A squared distance in both walks. The strict comparisons against it let the first of several
    // equally near segments win.
    double best = 1.0e20;
    int bestSegment = -1;
    float bestT = 0;
    // Walks the segments of every contour: from an on-curve point a line to
    // the next on-curve point or a quadratic over the control after it.
    auto walk = [&](auto &&visit) {
        int start = -1, end = -1;
        for (int from = 0; from < count; from = end + 1) {
            contourrange(count, types, from, &start, &end);
            if (start < 0)
                break;
            int i = start;
            while (i < end) {
                // Types 12, 14, 15, 13 visit point 0 as a quadratic and point 2 as a line. A
                // control with no point after it ends the contour's walk, since i + 2 would read
                // past the contour. No segment is made from the last point back to the first.
                if (types[i + 1] == 14) {
                    if (i + 2 > end)
                        break;
                    visit(i, true);
                    i += 2;
                } else {
                    visit(i, false);
                    i += 1;
                }
            }
        }
    };
    walk([&](int i, bool quadratic) {
        if (!quadratic) {
            float across = 0, ux = 0, uy = 0;
            int flag = 1;
            projectpoint(px, py, &x[i], &y[i], &x[i + 1], &y[i + 1], &across, &ux, &uy, &flag);
            const double d = double(across) * across;
            if (flag == 0 && d < best) {
                best = d;
                bestSegment = i;
                bestT = 0;
            }
            return;
        }
        // A quadratic stays inside the box of its three points. If P is outside and the curve is
        // nearer than reach, P is also within reach of some side's coordinate, so this filter
        // cannot drop a better segment. It may let a distant one through, which costs only a
        // search.
        const float xmin = std::min({x[i], x[i + 1], x[i + 2]});
        const float xmax = std::max({x[i], x[i + 1], x[i + 2]});
        const float ymin = std::min({y[i], y[i + 1], y[i + 2]});
        const float ymax = std::max({y[i], y[i + 1], y[i + 2]});
        const bool inside = *px >= xmin && *px <= xmax && *py >= ymin && *py <= ymax;
        const double reach = std::sqrt(best);
        const bool near = std::fabs(*px - xmin) <= reach || std::fabs(*px - xmax) <= reach ||
                          std::fabs(*py - ymin) <= reach || std::fabs(*py - ymax) <= reach;
        if (!inside && !near)
            return;
        float t = 0, distance = 0, residual = 1;
        nearestonquad(px, py, &x[i], &y[i], &x[i + 1], &y[i + 1], &x[i + 2], &y[i + 2], &t,
                      &distance, &residual);
        const double d = double(distance) * distance;
        // A search that has not converged is ignored however near it ended, because its t need not
        // be the nearest position.
        if (residual < 0.01f && d < best) {
            best = d;
            bestSegment = i;
            bestT = t;
        }
    });
    if (bestSegment < 0) {
        // Here best is still 1e20. Each segment is now taken as the straight piece from its start
        // to the next point, which for a quadratic is the leg to its control, and the parameter is
        // 0.
        walk([&](int i, bool) {
            if (types[i] == 14)
                return;
            float d = 0, ux = 0, uy = 0;
            sidedist(px, py, &x[i], &y[i], &x[i + 1], &y[i + 1], &d, &ux, &uy);
            if (double(d) * d < best) {
                best = double(d) * d;
                bestSegment = i;
                bestT = 0;
            }
        });
    }
    if (bestSegment < 0)
        return 0;
    *segment = bestSegment;
    *parameter = bestT;
    *status = 0;
    return 0;
}

// Contours count from 1: with n = 3, contour 2 clears matrix[3] to matrix[5]. The label change
// undoes itself, 0 to -2 and back to 0, so a contour must be placed only once.
int startlist2(int *label, int *order, int *count, const int *c, const int *n, int *matrix)
{
    order[(*count)++] = *c;
    *label = -*label - 2;
    std::fill(matrix + size_t(*c - 1) * size_t(*n), matrix + size_t(*c) * size_t(*n), 0);
    return 0;
}

int testfile_header(int16_t *header, const char *name, const char *type, const int *namelength,
                    const int *typelength)
{
    auto word = [&](int k) -> int16_t & { return header[k - 1]; };
    std::string file;
    for (int k = 0; k < *namelength && name && name[k]; ++k)
        if (name[k] != ' ')
            file += name[k];
    file += '.';
    std::string kind;
    for (int k = 0; k < *typelength && type && type[k]; ++k)
        kind += type[k];
    for (char ch : kind)
        if (ch != ' ')
            file += ch;
    // Fourteen bytes fill words 4 to 10 exactly. Name "AB C" and type "BE" give "ABC.BE" and eight
    // blanks; a longer text is cut at the end, which can shorten or lose the type.
    file.resize(14, ' ');
    std::fill(header, header + 72, int16_t(0));
    word(1) = 72;
    word(2) = 55;
    word(3) = 0;
    std::memcpy(&word(4), file.data(), 14);
    const char blanks[2] = {' ', ' '};
    for (int k = 11; k <= 49; ++k)
        std::memcpy(&word(k), blanks, 2);
    char two[2] = {' ', ' '};
    for (size_t k = 0; k < 2 && k < kind.size(); ++k)
        two[k] = kind[k];
    std::memcpy(&word(50), two, 2);
    int day = 1, month = 1, year = 1900;
    // Setting the date again makes the fallback hold whatever the failed call left in the
    // variables.
    if (!outfile_today(&day, &month, &year))
        day = 1, month = 1, year = 1900;
    word(51) = word(54) = int16_t(day);
    word(52) = word(55) = int16_t(month);
    word(53) = word(56) = int16_t(year);
    word(57) = 12;
    word(58) = 1;
    word(69) = 1;
    word(70) = 3;
    word(71) = 1;
    word(72) = 1024;
    return 0;
}
