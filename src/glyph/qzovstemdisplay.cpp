/*
 * Finds the stems of a glyph and draws them over the outline with their widths. drawStemInfo()
 * works on a clone: it gives the contours one sense, reorders them, runs the recognition and
 * gathers its raw arrays into a StemResult. drawStems() then picks what the guide flags ask for
 * and sends straight stems to the painter as lines and curved ones through one of the two segment
 * functions. Indices from the recognition are checked against the point count before they are
 * used. The clone must live until drawing ends, since the point arrays were obtained from it.
 */
#include "qzovstemdisplay.h"

#include "ahcontours.h"
#include "qzovcharsettings.h"
#include "qzovmessage.h"
#include "qzovoutline.h"
#include "qzovpaintmapping.h"

#include "rwbcharacter.h"
#include "rwbdetail.h"
#include "rwbheader.h"
#include "rwblines.h"
#include "rwbqueries.h"
#include "rwbselect.h"
#include "rwbselectedit.h"
#include "pointarrays.h"
#include "stemrecog.h"
#include "zovalloc.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The counters' limit; the stem arrays hold eight times as many stems (the
// front hands out up to seven counters' worth), each pair list as many pairs.
constexpr int kMaxStems = 500;
// Sizes the arrays only; the limit passed to the recognition is kMaxStems.
constexpr int kStemRoom = 8 * kMaxStems;
constexpr int kShowStemsKind1 = 0x40, kShowStemsKind2 = 0x80, kShowStemsDiagonal = 0x100, kShowStemsCurve = 0x200;

QPointF deviceOf(const QZOVPaintMapping *mapping, double x, double y)
{
    double X = 0, Y = 0;
    mapping->toDevice(x, y, &X, &Y);
    return QPointF(X, Y);
}

void setPenColour(QPainter *painter, const QZOVCharSettings *settings, int n)
{
    // Changes the colour alone, so the pen keeps the width and style that the caller set. Without
    // settings the colour is black.
    QPen pen = painter->pen();
    pen.setColor(settings ? settings->color(n) : QColor(Qt::black));
    painter->setPen(pen);
}

// The recognition's work memory in one place, so that a failed allocation
// frees what was had.
struct StemWork {
    // Null from the start, so that the destructor never sees an indeterminate pointer, even if
    // allocate() was not called. The struct owns all eight blocks and must not be copied, or both
    // copies would free them.
    int *nesting = nullptr, *word4 = nullptr;
    int *kind = nullptr, *points = nullptr;
    float *width = nullptr, *work = nullptr;
    int (*pairs1)[2] = nullptr, (*pairs2)[2] = nullptr;

    bool allocate(int contours)
    {
        // Keeps the request above zero bytes for a character without contours.
        const int c = std::max(contours, 1);
        nesting = static_cast<int *>(zovmalloc(c * int(sizeof(int))));
        word4 = static_cast<int *>(zovmalloc(c * int(sizeof(int))));
        kind = static_cast<int *>(zovmalloc(kStemRoom * int(sizeof(int))));
        // Four point indices per stem, two for each edge; stem i owns the entries from 4 * i to 4
        // * i + 3.
        points = static_cast<int *>(zovmalloc(4 * kStemRoom * int(sizeof(int))));
        width = static_cast<float *>(zovmalloc(kStemRoom * int(sizeof(float))));
        work = static_cast<float *>(zovmalloc(8 * kStemRoom * int(sizeof(float))));
        pairs1 = static_cast<int (*)[2]>(zovmalloc(2 * kMaxStems * int(sizeof(int))));
        pairs2 = static_cast<int (*)[2]>(zovmalloc(2 * kMaxStems * int(sizeof(int))));
        // The blocks are requested first and tested together here; on failure the destructor
        // cleans up.
        return nesting && word4 && kind && points && width && work && pairs1 && pairs2;
    }
    ~StemWork()
    {
        zovfree(&nesting);
        zovfree(&word4);
        zovfree(&kind);
        zovfree(&points);
        zovfree(&width);
        zovfree(&work);
        zovfree(&pairs1);
        zovfree(&pairs2);
    }
};

bool validIndex(int i, int n)
{
    return i >= 0 && i < n;
}

} // namespace

// Places the label halfway between the two edges p[0]-p[1] and p[2]-p[3], at the middle of the
// stretch they share. Fails only when the first edge has no length, since its slope is needed.
bool stemLabelPosition(const QPointF p[4], QPointF *position)
{
    const double dx = p[1].x() - p[0].x(), dy = p[1].y() - p[0].y();
    if (dx == 0 && dy == 0)
        return false;
    // a is the axis the first edge runs along more, b the other.
    const bool horizontal = std::fabs(dx) >= std::fabs(dy);
    auto a = [&](int i) { return horizontal ? p[i].x() : p[i].y(); };
    auto b = [&](int i) { return horizontal ? p[i].y() : p[i].x(); };
    // The shared stretch runs from the larger of the two lower ends to the smaller of the two
    // upper ends. For edges that do not overlap, lo exceeds hi and A falls in the middle of the
    // gap.
    const double lo = std::max(std::min(a(0), a(1)), std::min(a(2), a(3)));
    const double hi = std::min(std::max(a(0), a(1)), std::max(a(2), a(3)));
    const double A = (lo + hi) / 2;
    // The divisor cannot be 0: a is the axis with the larger difference, and both differences
    // being 0 was ruled out above.
    const double slope = (b(1) - b(0)) / (a(1) - a(0));
    // The mean of both edges at A, with the second edge taken as parallel to the first. Edges
    // (0,0)-(10,5) and (4,8)-(20,16) share 4 to 10, so A = 7; the edges stand at 3.5 and 9.5
    // there, and B = 6.5.
    const double B = ((b(0) + b(2)) - slope * ((a(0) + a(2)) - 2 * A)) / 2;
    *position = horizontal ? QPointF(A, B) : QPointF(B, A);
    return true;
}

void drawStemLabel(QPointF position, const QZOVPaintMapping *mapping, float value)
{
    if (!mapping)
        return;
    // The label shows a whole number without a sign: both 71.6 and -71.6 read 72.
    const long n = std::lround(std::fabs(double(value)));
    // Half the unit scale each way. A negative scale gives a negative size, which normalized()
    // turns round without moving the centre.
    const double w = 2 * mapping->dxUnits(0.25), h = 2 * mapping->dyUnits(0.25);
    const QRectF box = QRectF(position.x() - w / 2, position.y() - h / 2, w, h).normalized();
    mapping->drawText(box, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("%1").arg(n));
}

// Draws the points from the smaller to the larger index, whichever way round a and b come, and
// returns the point halfway along the last piece drawn. Unusable arguments give a null point and
// draw nothing.
QPointF drawBezierSegment(QPainter *painter, const int16_t *types, const float *x, const float *y, int n, int a,
                          int b, const QZOVPaintMapping *mapping)
{
    if (!painter || !mapping || !types || !x || !y || !validIndex(a, n) || !validIndex(b, n) || a == b)
        return QPointF();
    const int lo = std::min(a, b), hi = std::max(a, b);
    QPainterPath path;
    for (int i = lo; i <= hi; ++i) {
        const QPointF p = deviceOf(mapping, x[i], y[i]);
        // A contour start inside the range ends the piece so far, so that no line joins two
        // contours.
        if (i == lo || types[i] == RWB_FIRST) {
            if (!path.isEmpty()) {
                painter->drawPath(path);
                path = QPainterPath();
            }
            // A curve needs both control points and its end point within the range. If the range
            // stops earlier, the control points are joined by straight lines instead of reading
            // past hi.
            path.moveTo(p);
        } else if (types[i] == RWB_CURVE && i + 2 <= hi && types[i + 1] == RWB_CURVE
                   && (types[i + 2] == RWB_CORNER || types[i + 2] == RWB_TANGENT)) {
            path.cubicTo(p, deviceOf(mapping, x[i + 1], y[i + 1]), deviceOf(mapping, x[i + 2], y[i + 2]));
            // Skips the second control point and the end point; the loop's own step then moves on
            // to the next segment.
            i += 2;
        } else {
            path.lineTo(p);
        }
    }
    painter->drawPath(path);
    return path.pointAtPercent(0.5);
}

// The counterpart of drawBezierSegment() for a detail table, with the same index order, splitting
// at contour starts and return value.
QPointF drawDetailSegment(QPainter *painter, const ZrDetail *table, int n, int a, int b,
                          const QZOVPaintMapping *mapping)
{
    if (!painter || !table || !mapping || !validIndex(a, n) || !validIndex(b, n) || a == b)
        return QPointF();
    const int lo = std::min(a, b), hi = std::max(a, b);
    QPainterPath path;
    for (int i = lo; i <= hi; ++i) {
        const ZrDetail &d = table[i];
        const QPointF p = deviceOf(mapping, d.X, d.Y);
        if (i == lo || d.ke == RWB_FIRST) {
            if (!path.isEmpty()) {
                painter->drawPath(path);
                path = QPainterPath();
            }
            path.moveTo(p);
            continue;
        }
        // The entry before holds the data of the segment that ends at this point, so i - 1 is
        // read; i > lo here, which keeps it in range.
        const ZrDetail &q = table[i - 1];
        // Such a segment is drawn as two cubics that meet at (xh, yh). Both arcfit() calls get the
        // same S0 and C0 for that meeting point, and each supplies the two control points of its
        // half.
        if (q.circles) {
            float c1x = 0, c1y = 0, c2x = 0, c2y = 0;
            arcfit(&q.X, &q.Y, &q.xh, &q.yh, &q.saus, &q.S0, &q.caus, &q.C0, &q.xm1, &q.ym1, &q.r1, &c1x, &c1y,
                   &c2x, &c2y);
            path.cubicTo(deviceOf(mapping, c1x, c1y), deviceOf(mapping, c2x, c2y), deviceOf(mapping, q.xh, q.yh));
            arcfit(&q.xh, &q.yh, &d.X, &d.Y, &q.S0, &d.sein, &q.C0, &d.cein, &q.xm2, &q.ym2, &q.r2, &c1x, &c1y, &c2x,
                   &c2y);
            path.cubicTo(deviceOf(mapping, c1x, c1y), deviceOf(mapping, c2x, c2y), p);
        } else {
            path.lineTo(p);
        }
    }
    painter->drawPath(path);
    return path.pointAtPercent(0.5);
}

void drawStems(const StemResult &result, int n, const int16_t *types, const float *x, const float *y,
               const ZrDetail *detail, bool bezier, QPainter *painter, const QZOVPaintMapping *mapping,
               const QZOVCharSettings *settings)
{
    if (!painter || !mapping || !x || !y || n <= 0)
        return;
    // Without settings no flag is set: no stem is drawn, but the pair labels further down still
    // appear, in black.
    const int guides = settings ? settings->guideFlags() : 0;
    for (const StemResult::Stem &s : result.stems) {
        if (s.width == 0)
            continue;
        // One index out of range drops the whole stem, as each edge needs both of its ends.
        if (!std::all_of(s.points, s.points + 4, [n](int i) { return validIndex(i, n); }))
            continue;
        // Kinds 1, 2 and 5 each have a flag of their own, while kinds 8 to 11 share the curve
        // flag.
        const bool straight = (s.kind == 1 && (guides & kShowStemsKind1)) || (s.kind == 2 && (guides & kShowStemsKind2))
            || (s.kind == 5 && (guides & kShowStemsDiagonal));
        if (straight) {
            setPenColour(painter, settings, s.kind == 5 ? 26 : 25);
            QPointF p[4];
            for (int k = 0; k < 4; ++k)
                p[k] = deviceOf(mapping, x[s.points[k]], y[s.points[k]]);
            painter->drawLine(QLineF(p[0], p[1]));
            painter->drawLine(QLineF(p[2], p[3]));
            QPointF at;
            if (stemLabelPosition(p, &at))
                drawStemLabel(at, mapping, s.width);
        } else if ((guides & kShowStemsCurve) && s.kind >= 8 && s.kind <= 11) {
            setPenColour(painter, settings, 27);
            // Edge 0 lies between points[0] and points[1], edge 1 between points[2] and points[3].
            // The indices refer to the point arrays or to the detail table, depending on the
            // format.
            for (int e = 0; e < 2; ++e) {
                if (bezier)
                    drawBezierSegment(painter, types, x, y, n, s.points[2 * e], s.points[2 * e + 1], mapping);
                else
                    drawDetailSegment(painter, detail, n, s.points[2 * e], s.points[2 * e + 1], mapping);
            }
        }
    }
    // The pairs do not depend on the guide flags. A y pair is labelled with its difference in y
    // and an x pair with that in x, both in outline units, at the midpoint on the device.
    for (int list = 0; list < 2; ++list) {
        for (const auto &[a, b] : list == 0 ? result.yPairs : result.xPairs) {
            if (!validIndex(a, n) || !validIndex(b, n))
                continue;
            setPenColour(painter, settings, 27);
            const QPointF pa = deviceOf(mapping, x[a], y[a]), pb = deviceOf(mapping, x[b], y[b]);
            const float d = list == 0 ? std::fabs(y[a] - y[b]) : std::fabs(x[a] - x[b]);
            drawStemLabel((pa + pb) / 2, mapping, d);
        }
    }
}

void drawStemInfo(const QZOVOutline *outline, QPainter *painter, const QZOVPaintMapping *mapping,
                  const QZOVCharSettings *settings)
{
    if (!outline || !painter || !mapping)
        return;
    // The sense and the contour order are changed below, and on a clone this leaves the outline
    // being edited as it is.
    RwbCharacter *copy = rwb_clone(outline->rwbCharacter());
    // Every closed contour turns the one way the recognition reads, so that
    // it tells outlines from counters by their nesting alone; the sense is
    // set on selected contours, so the copy selects all its contours.
    if (copy)
        rwb_set_selection_mode(copy, RWB_SELECT_CONTOURS);
    if (!copy || !rwb_selection(copy, RWB_SELECTION_ALL) || rwb_set_contour_sense(copy, 1) != 0) {
        rwb_delete(&copy);
        return;
    }
    const int guides = settings ? settings->guideFlags() : 0;
    const int format = rwb_kxytype(copy);
    // Curved stems are asked for only with their flag set and in one of these two formats.
    int16_t curve = (guides & kShowStemsCurve) && (format == RWB_FORMAT_ZR || format == RWB_FORMAT_BE) ? 1 : 0;
    std::printf("cs.guideflags() %x \n", unsigned(guides));
    std::printf("GuideLineShowStemsC %x \n", unsigned(kShowStemsCurve));
    std::printf("rwb_kxytype(prwb) %ld\n", long(format));
    std::fflush(stdout);

    // The recognition takes an outline and its counters as one group when
    // they follow each other: the contours go into the autohinters' order.
    if (const int count = rwb_get_point_count(copy), contours = rwb_get_contour_count(copy);
        count > 0 && contours > 1 && rwb_get_types(copy)) {
        constexpr int kCells = 10000;
        std::vector<int> starts(static_cast<size_t>(contours)), depth(kCells);
        std::vector<int16_t> matrix(kCells), order(kCells), copyTypes(static_cast<size_t>(count));
        std::vector<float> copyX(static_cast<size_t>(count)), copyY(static_cast<size_t>(count));
        autohint_reorder_contours(rwb_get_types(copy), rwb_get_x(copy), rwb_get_y(copy), count, contours, kCells,
                                  starts.data(), matrix.data(), depth.data(), order.data(), copyTypes.data(),
                                  copyX.data(), copyY.data());
        // Comes before the arrays, counts and contour table are fetched below, so that these
        // describe the new order.
        rwb_update_header(copy, 0, 1);
    }
    float unit = float(rwb_get_unit(copy, 15000));
    int n = rwb_get_point_count(copy);
    const int contours = rwb_get_contour_count(copy);
    int16_t *types = rwb_get_types(copy);
    float *x = rwb_get_x(copy), *y = rwb_get_y(copy);
    int16_t *table = rwb_get_contours(copy);
    StemWork w;
    // From here on the destructor of w frees the work memory on each return, while the clone has
    // to be deleted by hand.
    if (!w.allocate(contours)) {
        postMessage(QStringLiteral("[ERROR] drawStemInfo() : no memory for the stem recognition."), true);
        rwb_delete(&copy);
        return;
    }
    if (n <= 0 || !types || !x || !y || !table) {
        rwb_delete(&copy);
        return;
    }
    for (int c = 0; c < contours; ++c) {
        short sense = 0, nesting = 0, reserved = 0;
        unsigned short points = 0;
        int first = 0;
        if (rwb_contour_access(copy, c, 0, &sense, &nesting, &reserved, &points, &first)) {
            w.nesting[c] = nesting;
            w.word4[c] = reserved;
        }
    }
    int16_t stemCount = 0, status = 0;
    const int16_t maxStems = kMaxStems;
    const int pairRoom = kMaxStems, words = contours;
    int count1 = 0, count2 = 0;
    // This format goes through a function of its own, which also takes the contour table; the
    // outputs land in the same variables either way.
    if (format == RWB_FORMAT_BE)
        stemrecog_prepare(&curve, table, &n, w.nesting, w.word4, &words, types, x, y, &stemCount, w.work, w.width,
                          w.kind, w.points, &maxStems, &status, &unit, &count1, w.pairs1, &count2, w.pairs2,
                          &pairRoom);
    else
        stemrecog(&curve, &n, w.nesting, w.word4, &words, types, x, y, &stemCount, w.work, w.width, w.kind,
                  w.points, &maxStems, &status, &unit, &count1, w.pairs1, &count2, w.pairs2, &pairRoom);

    StemResult result;
    // The count is held to the size of the arrays: a negative one gives no stems, and nothing past
    // 4000 is read.
    for (int i = 0; i < std::clamp(int(stemCount), 0, kStemRoom); ++i) {
        StemResult::Stem s{w.kind[i], w.width[i], {}};
        for (int k = 0; k < 4; ++k)
            s.points[k] = w.points[4 * i + k];
        result.stems.push_back(s);
    }
    // Each pair list has room for 500 pairs, so its count is clamped to that and not to the stem
    // room.
    for (int i = 0; i < std::clamp(count1, 0, pairRoom); ++i)
        result.yPairs.emplace_back(w.pairs1[i][0], w.pairs1[i][1]);
    for (int i = 0; i < std::clamp(count2, 0, pairRoom); ++i)
        result.xPairs.emplace_back(w.pairs2[i][0], w.pairs2[i][1]);

    ZrDetail *detail = nullptr;
    // The detail table is built only if drawStems() will read it. The test repeats the kinds, the
    // flag and the width check used there, so the two must be changed together.
    const bool needsDetail = format != RWB_FORMAT_BE && (guides & kShowStemsCurve)
        && std::any_of(result.stems.begin(), result.stems.end(), [](const StemResult::Stem &s) {
               return s.kind >= 8 && s.kind <= 11 && s.width != 0;
           });
    if (needsDetail)
        detail = rwb_detail(copy);
    drawStems(result, n, types, x, y, detail, format == RWB_FORMAT_BE, painter, mapping, settings);
    // Freed only after drawing; the clone goes last because types, x and y were obtained from it.
    freeptr(&detail);
    rwb_delete(&copy);
}
