// Selection levels, picking and the hit test of the outline classes.
#include "qzovoutline.h"

#include "qzovpaintmapping.h"

#include "rwbcharacter.h"
#include "rwbqueries.h"
#include "rwbselect.h"

#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace {

// Turns clicks and rectangles in device coordinates into sets of point indices and merges them
// with a current selection. hitTest() first collects the raw points through pointAt() or
// selectPointsInRect(). At level 0 it combines these point sets directly; at levels 1 to 3 it
// lifts them to contour indices and goes back to points through changeContours(). The picking
// methods write to the selection passed in, not to the outline's own one. selectionBounds()
// differs: it copies the outline's own selection into the record before measuring.
bool closedRange(const RwbCharacter *rec, int c, int *first, int *last, bool *closed)
{
    int isClosed = 0;
    if (rwb_get_contour_range(rec, c, first, last, &isClosed) != 0 || *first < 0 || *last < *first)
        return false;
    *closed = isClosed != 0;
    return true;
}

// Adds the points from a to b along the contours, for extend-clicks at
// point level: within a closed end contour the run crosses the seam, and a
// start point never goes without its closing copy.
void selectPointRun(const QZOVOutline &o, ZOVIndexSelection *s, int a, int b)
{
    const RwbCharacter *rec = o.rwbCharacter();
    const int ca = o.contourOfPoint(a);
    const int cb = o.contourOfPoint(b);
    if (ca < 0 || cb < 0)
        return;
    // Point indices rise with the contours, so stepping from ca towards cb is sure to meet cb and
    // end the loop.
    const int step = b < a ? -1 : 1;
    for (int c = ca;; c += step) {
        int f = 0, l = 0;
        bool closed = false;
        if (closedRange(rec, c, &f, &l, &closed)) {
            const int g = c == ca ? a : step < 0 ? l : f;
            const int h = c == cb ? b : step < 0 ? f : l;
            const bool end = c == ca || c == cb;
            // Contours between the two ends are taken whole, and an open contour has no seam to
            // cross.
            if (!end || !closed) {
                s->addRange(uint32_t(g), uint32_t(h));
            } else if (step < 0) {
                // Going backwards the run leaves through the contour's end and comes in at its
                // start. In a closed contour 0 to 4, a = 3 and b = 1 add 3 to 4 and 0 to 1.
                s->addRange(uint32_t(g), uint32_t(l));
                s->addRange(uint32_t(f), uint32_t(h));
            } else {
                s->addRange(uint32_t(g), uint32_t(h));
                // Completes the seam pair. With closed contours 5 to 9 and 10 to 14, a run from 7
                // to 12 adds 7 to 9 plus 5, then 10 to 12 plus 14.
                if (g == f && h != l)
                    s->add(uint32_t(l));
                if (h == l && g != f)
                    s->add(uint32_t(f));
            }
        }
        if (c == cb)
            break;
    }
}

// Set difference by way of the complement: 1 to 5 without 3 leaves 1, 2, 4 and 5.
ZOVIndexSelection without(const ZOVIndexSelection &a, const ZOVIndexSelection &b)
{
    return ZOVIndexSelection::intersected(a, b.inverted());
}

// Swaps the ranges but keeps mode and current item, which are saved before clear() and put back
// last. The ranges must not be *s itself, as they are read after it has been emptied.
void setRanges(QZOVOutlineSelection *s, const ZOVIndexSelection &ranges)
{
    const int mode = s->mode();
    const uint32_t current = s->current();
    s->clear();
    s->add(ranges);
    s->setModeAndCurrent(mode, current);
}

// An empty a counts as a subset of anything, so callers check for items first where that matters.
bool isSubset(const ZOVIndexSelection &a, const ZOVIndexSelection &b)
{
    return !without(a, b).hasItems();
}

} // namespace

int QZOVOutline::hitLevelOfMode(int mode)
{
    switch (mode) {
    case QZOVOutlineSelection::Contours:
        return 1;
    case QZOVOutlineSelection::Groups:
        return 2;
    case QZOVOutlineSelection::Glyph:
        return 3;
    default:
        return 0;
    }
}

void QZOVOutline::expandToContours(QZOVOutlineSelection *s) const
{
    // Only adds, so points already in *s stay.
    if (s)
        s->add(pointsOf(*s));
}

void QZOVOutline::changeContours(const ZOVIndexSelection &contours, QZOVOutlineSelection *s, bool add,
                                 bool expand) const
{
    if (!s)
        return;
    QZOVOutlineSelection t(s->mode());
    const int count = contourCount();
    for (int r = 0; r < contours.rangeCount(); ++r) {
        // The clamp keeps open-ended ranges from running on: with 3 contours, 1 to 9 becomes 1 to
        // 2. With no contours, max(count, 1) avoids wrapping below zero and the loop condition
        // stops at once.
        const uint32_t last = std::min(contours.rangeLast(r), uint32_t(std::max(count, 1) - 1));
        for (uint32_t c = contours.rangeFirst(r); int(c) < count && c <= last; ++c) {
            int first = 0, end = 0;
            if (contourRange(int(c), &first, &end))
                t.addRange(uint32_t(first), uint32_t(end));
        }
    }
    // Widening t before the set operation makes a removal reach as far as an addition would.
    if (expand)
        expandToContours(&t);
    *s = add ? s->united(t) : s->intersected(t.inverted());
}

// Walks the set and moves outwards whenever a candidate encloses the best one so far. If contour 2
// lies in 1 and 1 in 0, the set 0 and 1 gives 0 for c = 2. The answer is -1 when the set holds
// neither c nor a contour around it.
int QZOVOutline::outermostContour(int c, const ZOVIndexSelection &set) const
{
    int result = -1;
    if (c < 0 || c >= contourCount())
        return result;
    const uint32_t count = uint32_t(contourCount());
    for (int r = 0; r < set.rangeCount(); ++r)
        for (uint32_t j = set.rangeFirst(r); j <= set.rangeLast(r) && j < count; ++j)
            if ((int(j) == c || contourInside(c, int(j))) && (result == -1 || contourInside(result, int(j))))
                result = int(j);
    return result;
}

int QZOVOutline::pointAt(double x, double y, const QZOVPaintMapping *mapping, double radius) const
{
    const int n = pointCount();
    const float *xs = xArray();
    const float *ys = yArray();
    if (n <= 0 || !xs || !ys || !mapping || !mapping->isValid())
        return -1;
    // Distances are compared as squares in glyph units, which spares a root per point.
    double limit = mapping->dxFromDeviceSquared(radius);
    double gx = 0, gy = 0;
    mapping->fromDevice(x, y, &gx, &gy);
    int answer = -1;
    for (int i = 0; i < n; ++i) {
        const double dx = gx - xs[i];
        const double dy = gy - ys[i];
        const double d = dx * dx + dy * dy;
        // The limit shrinks to the best distance so far. Because equality also passes, the later
        // of two coinciding points wins: for a closed contour 0 to 4 a click on the seam returns
        // 4, and selectPoint() then adds 0.
        if (d <= limit) {
            limit = d;
            answer = i;
        }
    }
    return answer;
}

void QZOVOutline::selectPoint(int n, QZOVOutlineSelection *s) const
{
    if (!s)
        return;
    // Emptied before the range check, so an index of -1 from a missed pick leaves an empty
    // selection.
    s->clear();
    if (n < 0 || n >= pointCount())
        return;
    int first = 0, last = 0;
    const float *xs = xArray();
    const float *ys = yArray();
    // The start and its closing copy are selected together, whichever was hit, so that a later
    // move cannot tear the contour open. The coordinates must match exactly.
    if ((contourRangeOfPoint(n, &first, &last)) && (n == first || n == last) && first != last && last < pointCount()
        && xs[first] == xs[last] && ys[first] == ys[last]) {
        s->add(uint32_t(first));
        s->add(uint32_t(last));
        return;
    }
    s->add(uint32_t(n));
}

void QZOVOutline::selectPointAt(const QPointF &p, const QZOVPaintMapping *mapping, QZOVOutlineSelection *s,
                                double radius) const
{
    selectPoint(pointAt(p.x(), p.y(), mapping, radius), s);
}

void QZOVOutline::selectContourAt(const QPointF &p, const QZOVPaintMapping *mapping, QZOVOutlineSelection *s,
                                  double radius) const
{
    if (!s)
        return;
    // Needed here because selectContourPoints() only adds and leaves *s alone for an invalid
    // index.
    s->clear();
    selectContourPoints(pointAt(p.x(), p.y(), mapping, radius), s);
}

void QZOVOutline::selectContourPoints(int n, QZOVOutlineSelection *s) const
{
    int first = 0, last = 0;
    if (s && n >= 0 && n < pointCount() && contourRangeOfPoint(n, &first, &last))
        s->addRange(uint32_t(first), uint32_t(last));
}

void QZOVOutline::selectPointsInRect(const QRectF &rect, const QZOVPaintMapping *mapping, QZOVOutlineSelection *s,
                                     double radius) const
{
    if (!s)
        return;
    s->clear();
    const int n = pointCount();
    const float *xs = xArray();
    const float *ys = yArray();
    if (n <= 0 || !xs || !ys || !mapping || !mapping->isValid())
        return;
    const double r = std::sqrt(mapping->dxFromDeviceSquared(radius));
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    mapping->fromDevice(rect.left(), rect.top(), &x0, &y0);
    mapping->fromDevice(rect.right(), rect.bottom(), &x1, &y1);
    // The mapping may flip an axis, so the corners are sorted again in glyph units before the
    // rectangle is widened by the pick radius. Points exactly on the border count as inside.
    const double left = std::min(x0, x1) - r, right = std::max(x0, x1) + r;
    const double bottom = std::min(y0, y1) - r, top = std::max(y0, y1) + r;
    ZOVIndexSelection::RangeList runs;
    for (int i = 0; i < n; ++i) {
        if (xs[i] < left || xs[i] > right || ys[i] < bottom || ys[i] > top)
            continue;
        // Neighbouring hits are joined into one run: 2, 3, 4 and 7 become 2 to 4 and 7 to 7.
        if (!runs.empty() && runs.back().last + 1 == uint32_t(i))
            runs.back().last = uint32_t(i);
        else
            runs.emplace_back(uint32_t(i), uint32_t(i));
    }
    s->addRanges(runs);
}

bool QZOVOutline::hitTest(QZOVOutlineSelection *result, int *flags, const QZOVOutlineSelection *current,
                          const QPointF *p, const QPointF *q, double radius, const QZOVPaintMapping *mapping) const
{
    if (!result || !flags)
        return false;
    const QZOVOutlineSelection none;
    // A reference to the caller's object, so result must be a different one; otherwise the final
    // comparison would set it against itself.
    const QZOVOutlineSelection &cur = current ? *current : none;
    *result = cur;
    *flags &= ~(HitPointFound | HitPointSelected);
    // Taken after the two answer bits are cleared; the decisions below read this copy while the
    // answers go into *flags.
    const int f = *flags;
    int level = f & HitLevelMask;
    if (level == HitLevelOfMode)
        level = hitLevelOfMode(cur.mode());

    QZOVOutlineSelection hit(QZOVOutlineSelection::Points);
    int picked = -1;
    const bool click = (f & HitClick) && p;
    // A click takes precedence when both kinds of hit are requested.
    const bool rectangle = !click && (f & HitRectangle) && p && q;
    if (click) {
        picked = pointAt(p->x(), p->y(), mapping, radius);
        selectPoint(picked, &hit);
    } else if (rectangle) {
        selectPointsInRect(QRectF(*p, *q).normalized(), mapping, &hit, radius);
    }
    if (click && hit.hasItems())
        *flags |= HitPointFound;

    // A click that misses at this level enters no branch, so the selection and its current point
    // stay as they were, even with HitReplace.
    if (level == 0 && click && hit.hasItems()) {
        const uint32_t hitFirst = hit.rangeFirst(0);
        if (f & HitReplace) {
            // Clicking a point that is already selected keeps the others: with 3 to 5 selected, a
            // click on 4 only makes 4 current.
            if (without(hit, cur).hasItems())
                setRanges(result, hit);
            *flags |= HitPointSelected;
            result->setCurrent(hitFirst);
        } else if ((f & HitExtend) && result->hasCurrent()) {
            const uint32_t a = result->current();
            const uint32_t b = hit.rangeLast(hit.rangeCount() - 1);
            ZOVIndexSelection run;
            // The current point may be out of range for this outline, so it is checked before it
            // is used as an index.
            if (a < uint32_t(pointCount()))
                selectPointRun(*this, &run, int(a), int(b));
            // The state of the starting point decides for the whole run. From 2 to 6, the points
            // are added if 2 is selected and removed if it is not.
            if (result->contains(a)) {
                setRanges(result, ZOVIndexSelection::united(*result, run));
                *flags |= HitPointSelected;
            } else {
                setRanges(result, without(*result, run));
            }
            // The clicked end becomes the start of the next extend-click.
            result->setCurrent(b);
        } else {
            // One selected member of a seam pair is enough to remove both, so the pair cannot be
            // split.
            if (ZOVIndexSelection::intersected(hit, cur).hasItems()) {
                setRanges(result, without(*result, hit));
            } else {
                setRanges(result, ZOVIndexSelection::united(*result, hit));
                *flags |= HitPointSelected;
            }
            result->setCurrent(hitFirst);
        }
    } else if (level == 0 && rectangle) {
        const bool toggle = f & HitToggle, extend = f & HitExtend;
        // Take 1 to 5 selected and 4 to 7 hit. Replace gives 4 to 7; toggle with extend keeps what
        // is in just one set, 1 to 3 and 6 to 7; extend alone removes on any overlap, leaving 1 to
        // 3; toggle alone removes only if the whole hit was selected, so here it gives 1 to 7.
        if (f & HitReplace) {
            setRanges(result, hit);
        } else if (hit.hasItems() && toggle && extend) {
            setRanges(result, without(ZOVIndexSelection::united(cur, hit), ZOVIndexSelection::intersected(cur, hit)));
        } else if (hit.hasItems() && extend) {
            const bool remove = ZOVIndexSelection::intersected(hit, *result).hasItems();
            setRanges(result, remove ? without(*result, hit) : ZOVIndexSelection::united(*result, hit));
        } else if (hit.hasItems() && toggle) {
            const bool remove = isSubset(hit, *result);
            setRanges(result, remove ? without(*result, hit) : ZOVIndexSelection::united(*result, hit));
        }
        result->resetCurrent();
    } else if (level >= 1 && level <= 3) {
        const int mode = result->mode();
        // Below contour mode the result is raised for the time of the set operations, which expand
        // according to the mode; the saved mode returns at the end.
        if (mode <= QZOVOutlineSelection::Points)
            result->setMode(QZOVOutlineSelection::Contours);
        ZOVIndexSelection h = contoursOf(hit);
        const ZOVIndexSelection s = contoursOf(*result);
        int last = -1;
        if (click && h.hasItems()) {
            if (level == 2) {
                // At group level a click inside a selected contour acts on the outermost selected
                // one around it.
                const int g = outermostContour(int(h.rangeFirst(0)), s);
                if (g >= 0)
                    h = ZOVIndexSelection(uint32_t(g));
            }
            const int hFirst = int(h.rangeFirst(0));
            // The current item is a point index, so it is checked against the int range before the
            // cast and then turned into its contour.
            const int a = (f & HitExtend) && result->hasCurrent() && result->current() <= uint32_t(INT32_MAX)
                ? contourOfPoint(int(result->current()))
                : -1;
            if (f & HitReplace) {
                // When the hit contours already belong to the selection, it is kept and merely
                // completed to whole contours.
                if (without(h, s).hasItems()) {
                    result->reset();
                    changeContours(h, result, true, true);
                } else {
                    expandToContours(result);
                }
                last = hFirst;
            } else if (a >= 0) {
                const int b = int(h.rangeLast(h.rangeCount() - 1));
                // As at point level, the starting contour's state decides between adding and
                // removing.
                changeContours(ZOVIndexSelection(uint32_t(a), uint32_t(b)), result, s.contains(uint32_t(a)), true);
                expandToContours(result);
                last = b;
            } else {
                const bool disjoint = !ZOVIndexSelection::intersected(h, s).hasItems();
                changeContours(h, result, disjoint, true);
                expandToContours(result);
                last = hFirst;
            }
            // Asked after the set operation, so the bit tells whether the clicked point ended up
            // selected.
            if (picked >= 0 && result->contains(uint32_t(picked)))
                *flags |= HitPointSelected;
        } else if (rectangle) {
            const bool toggle = f & HitToggle, extend = f & HitExtend;
            if (f & HitReplace) {
                result->reset();
                changeContours(h, result, true, true);
            } else if (h.hasItems() && (toggle || extend)) {
                if (toggle && extend) {
                    // Both steps use h and s as they were before the change, so the first cannot
                    // disturb the second. With 1 and 2 hit and 2 and 3 selected, 2 goes and 1
                    // comes, leaving 1 and 3.
                    changeContours(ZOVIndexSelection::intersected(h, s), result, false, true);
                    changeContours(without(h, s), result, true, true);
                } else if (toggle) {
                    changeContours(h, result, !isSubset(h, s), true);
                } else {
                    changeContours(h, result, !ZOVIndexSelection::intersected(h, s).hasItems(), true);
                }
                expandToContours(result);
            }
        }
        int first = 0, end = 0;
        // The current item becomes the first point of the last contour clicked. Rectangles and
        // misses leave last at -1 and so end with no current item.
        if (last >= 0 && contourRange(last, &first, &end))
            result->setCurrent(uint32_t(first));
        else
            result->resetCurrent();
        result->setMode(mode);
    }
    return *result != cur;
}

bool QZOVOutline::isAllSelected() const
{
    const int n = pointCount();
    // Expects a single range over the full outline; an outline without points does not count as
    // selected.
    return n > 0 && m_selection.rangeCount() == 1 && m_selection.rangeFirst(0) == 0
        && m_selection.rangeLast(0) == uint32_t(n - 1);
}

void QZOVOutline::selectionBounds(double *xmin, double *xmax, double *ymin, double *ymax)
{
    float box[4] = {0, 0, 0, 0};
    // The library measures by the flags in the record, so they must be set from the current
    // selection first.
    rwb_set_selection(m_record, selectedPointList(), RWB_SELECT_POINTS);
    const int n = rwb_selection_bbox(m_record, &box[0], &box[1], &box[2], &box[3]);
    double v[4] = {box[0], box[1], box[2], box[3]};
    if (m_selection.mode() > QZOVOutlineSelection::Groups) {
        const double left = rwb_get_xmin(m_record) - rwb_get_lsb(m_record);
        const double right = rwb_get_xmax(m_record) + rwb_get_rsb(m_record);
        const double bottom = rwb_get_ymin(m_record) - rwb_get_bsb(m_record);
        const double top = rwb_get_ymax(m_record) + rwb_get_tsb(m_record);
        // Without selected points the metric lines alone give the box. They are sorted because
        // negative bearings can put left beyond right.
        if (n <= 0) {
            v[0] = std::min(left, right);
            v[1] = std::max(left, right);
            v[2] = std::min(bottom, top);
            v[3] = std::max(bottom, top);
        } else {
            // The box is widened to the metric lines: points from 50 to 450 with bearings of 50
            // give 0 to 500. An outline that overhangs its metrics keeps its own extent.
            v[0] = std::min({v[0], left, right});
            v[1] = std::max({v[1], left, right});
            v[2] = std::min({v[2], bottom, top});
            v[3] = std::max({v[3], bottom, top});
        }
    }
    // Callers may pass null for a bound they do not need.
    double *outs[] = {xmin, xmax, ymin, ymax};
    for (int i = 0; i < 4; ++i)
        if (outs[i])
            *outs[i] = v[i];
}
