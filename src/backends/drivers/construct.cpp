/*
 * Appends one closed basic contour (polygon, star, circle, ellipse or rectangle) to the points a
 * glyph record already holds. rwb_construct refuses bad arguments, grows the record by the number
 * construct_points gives, builds the contour in a local Shape and only then copies it behind the
 * old points. Circles and ellipses depend on the record's outline format, while the other shapes
 * are straight corners in any format. The point count is raised last, once the new points are
 * written.
 */
#include "construct.h"

#include "rwbcharacter.h"
#include "rwbheader.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kTwoPi = 6.283185308;

// The sines of the ZR circle's 30-degree steps, exact where they can be.
const float kSin30[12] = {0, 0.5f, 0.8660254f, 1, 0.8660254f, 0.5f, 0, -0.5f, -0.8660254f, -1, -0.8660254f, -0.5f};

// Three parallel arrays, one entry per point, kept at equal length.
struct Shape {
    std::vector<int16_t> t;
    std::vector<float> x, y;
    void add(int16_t type, double px, double py)
    {
        t.push_back(type);
        x.push_back(float(px));
        y.push_back(float(py));
    }
    // Repeats the first point exactly instead of computing a full turn, so rounding cannot leave a
    // gap. An empty shape stays empty.
    void close(int16_t type)
    {
        if (!t.empty())
            add(type, x[0], y[0]);
    }
};

} // namespace

void constructparam_defaults(ConstructParam *p)
{
    if (p)
        *p = ConstructParam{};
}

// An upper bound that must not fall below what rwb_construct writes for the same shape. A star of
// 5 gives 11: ten corners and the closing point. Shape values not listed are drawn as the
// five-point rectangle, so 100 is more than they fill.
int construct_points(const ConstructParam *p)
{
    switch (p->shape) {
    case 1: return 4;
    case 2: return 5;
    case 3: return p->poly + 1;
    case 4: return 2 * p->star + 1;
    case 5: return 13;
    case 6: return 25;
    default: return 100;
    }
}

// The arrays need room for 13 points: a start, then four quarter arcs of two control points and an
// end point each. With r 100 the first control point lies 55.22 to the right of the top point.
void construct_be_circle(float cx, float cy, float r, int16_t *types, float *x, float *y, int *count)
{
    const float k = 0.5522f;
    const float X[12] = {0, k, 1, 1, 1, k, 0, -k, -1, -1, -1, -k};
    const float Y[12] = {1, 1, k, 0, -k, -1, -1, -1, -k, 0, k, 1};
    for (int i = 0; i < 12; ++i) {
        types[i] = i == 0 ? 12 : (i % 3 == 0 ? 15 : 14);
        x[i] = cx + r * X[i];
        y[i] = cy + r * Y[i];
    }
    types[12] = 15;
    x[12] = x[0];
    y[12] = y[0];
    *count = 13;
}

// Eight arcs in 25 points. With positive radii table A scales the longer axis: rx 200 and ry 100
// put point 3 at about cx + 177, cy + 46.6, and exchanged radii swap these two offsets.
void construct_be_ellipse(float cx, float cy, float rx, float ry, int16_t *types, float *x, float *y, int *count)
{
    static const float A[25] = {0, 0.3839f, 0.7173f, 0.8849f, 0.9584f, 1, 1, 1, 0.9584f, 0.8849f, 0.7173f, 0.3839f, 0,
                                -0.3839f, -0.7173f, -0.8849f, -0.9584f, -1, -1, -1, -0.9584f, -0.8849f, -0.7173f,
                                -0.3839f, 0};
    static const float B[25] = {1, 1, 0.7836f, 0.4662f, 0.327f, 0.1683f, 0, -0.1683f, -0.327f, -0.4662f, -0.7836f, -1,
                                -1, -1, -0.7836f, -0.4662f, -0.327f, -0.1683f, 0, 0.1683f, 0.327f, 0.4662f, 0.7836f,
                                1, 1};
    const bool wide = rx > ry;
    for (int i = 0; i < 25; ++i) {
        types[i] = i == 0 ? 12 : (i % 3 == 0 ? 15 : 14);
        x[i] = cx + rx * (wide ? A[i] : B[i]);
        y[i] = cy + ry * (wide ? B[i] : A[i]);
    }
    *count = 25;
}

int rwb_construct(RwbCharacter *rec, const ConstructParam *p)
{
    if (!rec || !p)
        return RWB_NO_RECORD;
    // A polygon needs three corners and a star two points; fewer would
    // divide by zero or reserve a negative number of points.
    if ((p->shape == 3 && p->poly < 3) || (p->shape == 4 && p->star < 2))
        return RWB_BAD_ARGUMENT;
    const int old = rwb_get_point_count(rec);
    if (const int status = rwb_resize_points(rec, 1, old + construct_points(p)))
        return status;
    // The copy below writes without bounds checks, so the room is confirmed here even after the
    // resize reports success.
    if (rwb_get_point_capacity(rec) < old + construct_points(p))
        return RWB_POINT_CAPACITY;
    const double x1 = p->x1, y1 = p->y1;
    // Signed distances from the first point to the second; a negative one mirrors polygons,
    // ellipses and rectangles.
    double w = double(p->x2) - p->x1, h = double(p->y2) - p->y1;
    const int format = rwb_get_flags(rec) & RWB_FORMAT_MASK;
    Shape s;
    switch (p->shape) {
    case 1:
    case 3: {
        if (p->constrained == 1)
            h = w;
        const int n = p->shape == 1 ? 3 : p->poly;
        const double a = kTwoPi / n;
        // Starts straight above the centre. Four corners give (x1, y1 + h), (x1 + w, y1), (x1, y1
        // - h) and (x1 - w, y1).
        for (int i = 0; i < n; ++i)
            s.add(i == 0 ? 12 : 13, x1 + w * std::sin(i * a), y1 + h * std::cos(i * a));
        s.close(13);
        break;
    }
    case 4: {
        const int n = 2 * p->star;
        const double a = kTwoPi / n;
        for (int i = 0; i < n; ++i) {
            // Even corners are the tips at radius |h|, odd ones the notches at radius |w|.
            const double r = i % 2 == 0 ? std::fabs(h) : std::fabs(w);
            s.add(i == 0 ? 12 : 13, x1 + r * std::sin(i * a), y1 + r * std::cos(i * a));
        }
        s.close(13);
        break;
    }
    case 5: {
        const double r = std::sqrt(w * w + h * h);
        if (format == RWB_FORMAT_ZR) {
            // The cosine is the sine three steps of 30 degrees further on, hence i + 3.
            for (int i = 0; i < 12; ++i)
                s.add(i == 0 ? 12 : 14, x1 + r * kSin30[i], y1 + r * kSin30[(i + 3) % 12]);
            s.close(14);
        } else if (format == RWB_FORMAT_BE) {
            s.t.resize(13);
            s.x.resize(13);
            s.y.resize(13);
            int count = 0;
            construct_be_circle(float(x1), float(y1), float(r), s.t.data(), s.x.data(), s.y.data(), &count);
        }
        break;
    }
    case 6: {
        if (p->constrained == 1)
            h = w;
        if (format == RWB_FORMAT_ZR) {
            const double a = kTwoPi / 24;
            for (int i = 0; i < 24; ++i)
                s.add(i == 0 ? 12 : 14, x1 + w * std::sin(i * a), y1 + h * std::cos(i * a));
            s.close(14);
        } else if (format == RWB_FORMAT_BE) {
            s.t.resize(25);
            s.x.resize(25);
            s.y.resize(25);
            int count = 0;
            construct_be_ellipse(float(x1), float(y1), float(w), float(h), s.t.data(), s.x.data(), s.y.data(),
                                 &count);
        }
        break;
    }
    default: {
        if (p->constrained == 1)
            h = w;
        s.add(12, x1, y1);
        s.add(13, x1, y1 + h);
        s.add(13, x1 + w, y1 + h);
        s.add(13, x1 + w, y1);
        s.close(13);
        break;
    }
    }
    int16_t *types = rwb_get_types(rec);
    float *x = rwb_get_x(rec);
    float *y = rwb_get_y(rec);
    for (size_t i = 0; i < s.t.size(); ++i) {
        types[old + int(i)] = s.t[i];
        x[old + int(i)] = s.x[i];
        y[old + int(i)] = s.y[i];
    }
    // A circle or ellipse in a format other than ZR and BE leaves the shape empty; the count then
    // stays as it was and the result is still 0.
    if (!s.t.empty())
        rwb_set_point_count(rec, old + int(s.t.size()));
    return 0;
}
