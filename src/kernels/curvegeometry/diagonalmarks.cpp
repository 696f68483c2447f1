/*
 * Marks near-diagonal straight segments by raising the types of their end points, contour by
 * contour as zr4poi delimits them; two small sign helpers stand beside it.
 */
#include "diagonalmarks.h"

#include "rwbcontours.h"

#include <cmath>

namespace {

bool straightEnd(int16_t type)
{
    return type == 13 || type == 15;
}

} // namespace

int diagmark(int16_t *types, const float *x, const float *y, const int16_t *table,
             const float *tol)
{
    const float rad = 3.14159f / 180.0f, alpha = 45.0f;
    const float s0 = std::sin(alpha * rad), sp = std::sin((alpha + *tol) * rad),
                sm = std::sin((alpha - *tol) * rad);
    int16_t *T = types - 1;
    const float *X = x - 1, *Y = y - 1;
    const int contours = rwbContourTotal(table);
    for (int c = 1; c <= contours; ++c) {
        int sense, nesting, first, last, status;
        zr4poi(table, &c, &sense, &nesting, &first, &last, &status);
        if (status != 0 || last <= first)
            continue;
        for (int k = first; k <= last; ++k) {
            // The last point pairs with first + 1: where it repeats the first, a start of type 12
            // fails straightEnd, and the first segment is judged through the closing point
            // instead.
            const int b = k < last ? k + 1 : first + 1;
            if (!straightEnd(T[k]) || !straightEnd(T[b]) || X[b] == X[k] || Y[b] == Y[k])
                continue;
            const float dx = X[b] - X[k], dy = Y[b] - Y[k];
            float len = std::sqrt(dx * dx + dy * dy);
            if (len < 0.0001f)
                len = 1;
            const float cosine = std::fabs(dx) / len;
            // With tol 5 the outer bounds are sin 40 = 0.643 and sin 50 = 0.766; a segment at 42
            // degrees has cosine 0.743 and is marked.
            if ((s0 < cosine && cosine < sp) || (sm < cosine && cosine < s0)) {
                // A raised type fails straightEnd, so no point is raised twice.
                T[k] = int16_t(T[k] + 1000);
                T[b] = int16_t(T[b] + 1000);
                if (b > k)
                    ++k;
            }
        }
    }
    return 0;
}

int turnside(const float *ax, const float *ay, const float *ox, const float *oy, const float *bx,
             const float *by)
{
    const float cross = (*ax - *ox) * (*by - *oy) - (*bx - *ox) * (*ay - *oy);
    return cross < 0 ? 1 : cross > 0 ? -1 : 0;
}

double signof(const float *a, const float *b)
{
    const double m = std::fabs(double(*a));
    return *b >= 0 ? m : -m;
}
