/*
 * Holds one glyph's points in a record whose outline class follows the record's format, with a
 * cubic copy beside it for painting. Constructors take the points with only the contour ranges
 * built; the full analysis waits until the record itself is handed out, and the cubic copy until
 * bezier() asks for it. Edits run between beginEdit and endEdit, which can carry the selection
 * into the record as flags and back, and endEdit marks the copy stale. Plain reads use
 * m_record.ranges(), since using m_record directly starts the analysis. In a cubic outline both
 * pointers name the same record.
 */
#include "qzovoutline.h"

#include "qzovmessage.h"
#include "qzovpaintmapping.h"

#include "rwbcharacter.h"
#include "rwbconvert.h"
#include "rwbheader.h"
#include "rwbqq.h"
#include "rwbqueries.h"
#include "rwbselect.h"
#include "rwbtransform.h"

#include <QString>

#include <algorithm>
#include <cmath>

// The flag has to be on before any points go in, because the contour table is built as they are
// taken. The caller owns the record until an outline is constructed from it.
RwbCharacter *QZOVOutline::newPointRecord()
{
    RwbCharacter *rec = rwb_new_allocated();
    rwb_change_flags(rec, RWB_RANGES_ONLY, 1);
    return rec;
}

namespace {

// The result of rwb_set_points is not looked at here; the delegated constructor tests the record's
// status before it sets anything else.
RwbCharacter *recordOfPoints(int n, const float *x, const float *y, const short *types)
{
    RwbCharacter *rec = QZOVOutline::newPointRecord();
    rwb_set_points(rec, n, types, x, y);
    return rec;
}

} // namespace

QZOVOutline::QZOVOutline(int n, const float *x, const float *y, const short *types, const void *extra,
                         double width, double lsb, double height, double tsb, int unit, int recordFormat)
    : QZOVOutline(recordOfPoints(n, x, y, types), extra, width, lsb, height, tsb, unit, recordFormat)
{
}

QZOVOutline::QZOVOutline(RwbCharacter *points, const void *extra, double width, double lsb, double height,
                         double tsb, int unit, int recordFormat)
    : m_selection(QZOVOutlineSelection::Points)
{
    // Assigning clears the pending mark, so nothing is analysed until setPending() is called
    // below, once all the values are in.
    m_record = points;
    RwbCharacter *rec = m_record.ranges();
    // The points were taken while the record built only the contours'
    // ranges.
    bool ok = rec && rwb_get_status(rec) == 0 && rwb_set_extra(rec, extra) == 0
        && rwb_set_metrics(rec, -1, width, lsb, height, tsb) == 0 && rwb_set_unit(rec, unit) == 0;
    // With the flag off again, the next rebuild of the contour table, the one in analyse(), works
    // out senses and nestings too.
    rwb_change_flags(rec, RWB_RANGES_ONLY, 0);
    if (ok) {
        rwb_set_format(rec, recordFormat);
        ok = rwb_get_status(rec) == 0;
    }
    // Only a complete outline is marked for later analysis; a failed one is emptied below and has
    // nothing to rebuild.
    if (ok)
        m_record.setPending();
    if (!ok) {
        postMessage(QStringLiteral("[ERROR] QZOVOutline constructor failed."), true);
        // Points whose contours did not all fit the contour table would be
        // shown and stored cut short: the outline keeps none of them.
        m_valid = false;
        // The emptied record still gets its format and the number -1, so an invalid outline can be
        // queried like a glyph without points.
        if (rec) {
            rwb_set_points(rec, 0, nullptr, nullptr, nullptr);
            rwb_set_format(rec, recordFormat);
            rwb_set_number(rec, -1);
        }
    }
    m_bezier = nullptr;
}

QZOVOutline::~QZOVOutline()
{
    // A record never handed out holds the table its constructor built and
    // nothing past it.
    const bool built = m_record.pending();
    // One record serves in both roles here; dropping the second pointer keeps it from being freed
    // twice.
    if (m_bezier == m_record.ranges())
        m_bezier = nullptr;
    // This release fits only a copy that a single ranges-only conversion filled. Reusing,
    // rebuilding or shrinking the copy clears m_bezierBuiltOnce, and the ordinary delete is used
    // instead.
    if (m_bezierBuiltOnce && m_bezierPending)
        rwb_delete_built(&m_bezier);
    else
        rwb_delete(&m_bezier);
    if (built)
        rwb_delete_built(m_record.slot());
    else
        rwb_delete(m_record.slot());
}

void QZOVOutlineRecord::analyse() const
{
    // Cleared before the rebuild, so that a failed one is not tried again at each later access.
    m_pending = false;
    // The table is built again from the same points, now with the analysis;
    // what the record last reported stays.
    const int status = rwb_get_status(m_rec);
    // The earlier status goes back only after a successful rebuild; otherwise the record keeps
    // what the failure left.
    if (rwb_rebuild_contours(m_rec) == 0)
        m_rec->status = status;
}

void QZOVOutline::shrinkRecords()
{
    // The painting copy is made first, so that it is kept small too.
    RwbCharacter *copy = bezier();
    // Resized arrays no longer match what one conversion wrote into a fresh record, so the
    // destructor must take the ordinary delete for the copy.
    m_bezierBuiltOnce = false;
    const int contours = contourCount();
    for (RwbCharacter *rec : {m_record.ranges(), copy}) {
        rwb_resize_points(rec, 3, rwb_get_point_count(rec));
        rwb_resize_contours(rec, 3, contours);
    }
}

void QZOVOutline::setMark(bool on)
{
    rwb_set_mark(m_record.ranges(), on ? 1 : 0);
}

QZOVOutline::PointRecordList QZOVOutline::pointRecords() const
{
    const int n = pointCount();
    // One zeroed entry per point, so a point index is also an index into the list.
    return PointRecordList(size_t(n > 0 ? n : 0), PointRecord{});
}

// The caller owns the new outline. Null means a format that none of the three classes handles, but
// a non-null result can still be invalid, so isValid() has to be asked before use.
QZOVOutline *QZOVOutline::fromRecord(const RwbCharacter *r)
{
    // rwb_get_* hand out arrays through non-const records; nothing is
    // written to r here.
    RwbCharacter *src = const_cast<RwbCharacter *>(r);
    const int n = rwb_get_point_count(r);
    const float *x = n > 0 ? rwb_get_x(src) : nullptr;
    const float *y = n > 0 ? rwb_get_y(src) : nullptr;
    const short *types = n > 0 ? rwb_get_types(src) : nullptr;
    const void *extra = rwb_get_extra(r);
    const double w = rwb_get_width(r), l = rwb_get_lsb(r), h = rwb_get_height(r), t = rwb_get_tsb(r);
    QZOVOutline *o = nullptr;
    switch (rwb_kxytype(r)) {
    case RWB_FORMAT_BE:
        o = new QZOVBezierOutline(n, x, y, types, extra, w, l, h, t, rwb_get_unit(r, 1000));
        break;
    case RWB_FORMAT_QQ:
        o = new QZOVQSplineOutline(n, x, y, types, extra, w, l, h, t, rwb_get_unit(r, 2048));
        break;
    case RWB_FORMAT_ZR:
        o = new QZOVOstrelOutline(n, x, y, types, extra, w, l, h, t, rwb_get_unit(r, 15000));
        break;
    default:
        return nullptr;
    }
    // An outline whose points were refused keeps the -1 from its constructor and does not pass for
    // the source glyph.
    if (o->isValid())
        rwb_set_number(o->m_record.ranges(), rwb_get_number(r));
    return o;
}

const char *QZOVOutline::formatName(int format)
{
    // These are the values that the classes return from format(); the base class's 0 falls to the
    // default.
    switch (format) {
    case 1:
        return "QuadraticSplineOutline";
    case 2:
        return "BezierOutline";
    case 3:
        return "OstrelOutline";
    default:
        return "UnknownOutline";
    }
}

int QZOVOutline::pointCount() const
{
    // Going through ranges() matters: a plain m_record would run the pending analysis just to read
    // a count.
    return rwb_get_point_count(m_record.ranges());
}

int QZOVOutline::bezierPointCount() const
{
    // The first cubic read after a change runs the conversion, so array pointers taken from the
    // copy before an edit have to be fetched again.
    return rwb_get_point_count(bezier());
}

int QZOVOutline::contourCount() const
{
    return rwb_get_contour_count(m_record.ranges());
}

int16_t *QZOVOutline::pointTypes() const
{
    return rwb_get_types(m_record.ranges());
}

float *QZOVOutline::xArray() const
{
    return rwb_get_x(m_record.ranges());
}

float *QZOVOutline::yArray() const
{
    return rwb_get_y(m_record.ranges());
}

int16_t *QZOVOutline::bezierTypes() const
{
    return rwb_get_types(bezier());
}

float *QZOVOutline::bezierXArray() const
{
    return rwb_get_x(bezier());
}

float *QZOVOutline::bezierYArray() const
{
    return rwb_get_y(bezier());
}

void *QZOVOutline::extraData() const
{
    return rwb_get_extra(m_record.ranges());
}

int QZOVOutline::unitSize() const
{
    return rwb_get_unit(m_record.ranges(), 15000);
}

int QZOVOutline::number() const
{
    return rwb_get_number(m_record.ranges());
}

double QZOVOutline::advanceWidth() const
{
    return rwb_get_width(m_record.ranges());
}

double QZOVOutline::leftSideBearing() const
{
    return rwb_get_lsb(m_record.ranges());
}

double QZOVOutline::verticalAdvance() const
{
    return rwb_get_height(m_record.ranges());
}

double QZOVOutline::topSideBearing() const
{
    return rwb_get_tsb(m_record.ranges());
}

float QZOVOutline::glyphX(float x) const
{
    // Shifts x so that the leftmost point lands on the left side bearing: with xMin 120 and a
    // bearing of 50, x = 120 gives 50 and x = 200 gives 130.
    return float(double(x) + leftSideBearing() - double(xMin()));
}

float QZOVOutline::xMin() const
{
    return rwb_get_xmin(m_record.ranges());
}

float QZOVOutline::xMax() const
{
    return rwb_get_xmax(m_record.ranges());
}

float QZOVOutline::yMin() const
{
    return rwb_get_ymin(m_record.ranges());
}

float QZOVOutline::yMax() const
{
    return rwb_get_ymax(m_record.ranges());
}

void QZOVOutline::bounds(double *xmin, double *xmax, double *ymin, double *ymax) const
{
    rwb_get_bbox(m_record.ranges(), xmin, xmax, ymin, ymax);
}

int QZOVOutline::contourOfPoint(int n) const
{
    return rwb_contour_of_point(m_record.ranges(), n);
}

namespace {

bool rangeOf(const RwbCharacter *rec, int c, int *first, int *last)
{
    // The library fills locals, so a failed call cannot leave half a range with the caller. Either
    // output pointer may be null.
    int f = -1, l = -1;
    const bool ok = rwb_get_contour_range(rec, c, &f, &l, nullptr) == 0;
    if (first)
        *first = ok ? f : -1;
    if (last)
        *last = ok ? l : -1;
    return ok;
}

// One flag per index below count, 1 for those the set holds; the storage
// only grows, so that brackets allocate only for larger outlines.
int *indexFlags(std::vector<int32_t> &cache, int count, const ZOVIndexSelection &set)
{
    if (count <= 0)
        return nullptr;
    // Only the first count entries are rewritten below; those beyond may be left from a larger
    // earlier call and must not be read.
    if (cache.size() < size_t(count))
        cache.resize(size_t(count), 0);
    for (int i = 0; i < count; ++i)
        cache[size_t(i)] = set.contains(uint32_t(i)) ? 1 : 0;
    return cache.data();
}

} // namespace

bool QZOVOutline::contourRange(int c, int *first, int *last) const
{
    return rangeOf(m_record.ranges(), c, first, last);
}

bool QZOVOutline::bezierContourRange(int c, int *first, int *last) const
{
    return rangeOf(bezier(), c, first, last);
}

bool QZOVOutline::contourRangeOfPoint(int n, int *first, int *last) const
{
    return contourRange(contourOfPoint(n), first, last);
}

void QZOVOutline::setSelection(const QZOVOutlineSelection &s)
{
    const int n = pointCount();
    // Handled apart because n - 1 would wrap: for n = 0 it becomes 4294967295 as uint32_t, and the
    // clip would let every index through. The mode and current index survive.
    if (n <= 0) {
        QZOVOutlineSelection empty(s.mode());
        empty.setCurrent(s.current());
        m_selection = empty;
        return;
    }
    m_selection = s.intersected(ZOVIndexSelection(0, uint32_t(n - 1)));
}

void QZOVOutline::takeSelectionFlags(const int *flags, int selectionMode)
{
    m_selection.reset();
    if (!flags)
        return;
    // Runs are gathered and added at once: each add sorts the whole list.
    ZOVIndexSelection::RangeList runs;
    // Contour flags become the point ranges of their contours, because the selection stores point
    // indices whatever its mode.
    if (selectionMode & RWB_SELECT_CONTOURS) {
        const int contours = contourCount();
        for (int c = 0; c < contours; ++c) {
            int first = 0, last = 0;
            if (flags[c] && contourRange(c, &first, &last))
                runs.emplace_back(uint32_t(first), uint32_t(last));
        }
    } else {
        const int n = pointCount();
        for (int i = 0; i < n; ++i) {
            if (!flags[i])
                continue;
            // Extends the run while flags are set, then continues after it: the flags 0 1 1 0 1
            // give the runs 1 to 2 and 4 to 4.
            int j = i;
            while (j + 1 < n && flags[j + 1])
                ++j;
            runs.emplace_back(uint32_t(i), uint32_t(j));
            i = j;
        }
    }
    m_selection.addRanges(runs);
}

bool QZOVOutline::contourInside(int a, int b) const
{
    return rwb_contour_inside(bezier(), a, b) == -1;
}

ZOVIndexSelection QZOVOutline::contoursOf(const QZOVOutlineSelection &s) const
{
    ZOVIndexSelection set;
    const int contours = contourCount();
    if (contours <= 0)
        return set;
    // At glyph level a single selected item stands for every contour.
    if (s.mode() == QZOVOutlineSelection::Glyph) {
        if (s.hasItems())
            set.addRange(0, uint32_t(contours - 1));
    } else {
        // The loop ends when contourRange fails, one past the last contour. One selected point is
        // enough for a contour to count: point 6 brings in the contour of points 5 to 9.
        int first = 0, last = 0;
        for (int c = 0; contourRange(c, &first, &last); ++c)
            if (s.intersects(uint32_t(first), uint32_t(last)))
                set.add(uint32_t(c));
    }
    if (s.mode() == QZOVOutlineSelection::Groups) {
        // Only the contours of the set find inner ones; those found do not
        // look further.
        ZOVIndexSelection inner;
        // With contour 0 selected and contour 1 inside it, inner receives 1 and the result is
        // both. The set must not grow during the loop, since both tests read it.
        for (int i = 0; i < contours; ++i) {
            if (!set.contains(uint32_t(i)))
                continue;
            for (int k = 0; k < contours; ++k)
                if (!set.contains(uint32_t(k)) && contourInside(k, i))
                    inner.add(uint32_t(k));
        }
        set.add(inner);
    }
    return set;
}

ZOVIndexSelection QZOVOutline::pointsOf(const QZOVOutlineSelection &s) const
{
    if (s.mode() == QZOVOutlineSelection::Points)
        return s;
    ZOVIndexSelection points;
    // Above point level the answer is whole contours: if only point 6 is selected in a contour of
    // points 5 to 9, all five come back.
    const ZOVIndexSelection contours = contoursOf(s);
    for (int r = 0; r < contours.rangeCount(); ++r)
        for (uint32_t c = contours.rangeFirst(r); c <= contours.rangeLast(r); ++c) {
            int first = 0, last = 0;
            // A failed lookup leaves -1 in both ends, which as uint32_t would add a range at
            // 4294967295.
            if (contourRange(int(c), &first, &last))
                points.addRange(uint32_t(first), uint32_t(last));
        }
    return points;
}

int *QZOVOutline::selectedContourList()
{
    // Contours and points have separate caches, so both lists can be held at once; a second call
    // for the same kind overwrites the first.
    return indexFlags(m_contourFlags, contourCount(), contoursOf(m_selection));
}

int *QZOVOutline::selectedPointList()
{
    return indexFlags(m_pointFlags, pointCount(), pointsOf(m_selection));
}

bool QZOVOutline::beginEdit(int n, int mode, bool updateOrigin)
{
    // False means that no bracket is open: the caller returns without calling endEdit.
    if (!isEditable())
        return false;
    // Passing m_record itself runs a pending analysis, so the edit starts from a full contour
    // table.
    if (n >= 0 && rwb_get_point_capacity(m_record) < n) {
        bezierChanged();
        return false;
    }
    if (mode >= 0) {
        int status = 0;
        if (mode == RWB_SELECT_POINTS) {
            status = rwb_set_selection(m_record, selectedPointList(), RWB_SELECT_POINTS);
        } else if (mode == RWB_SELECT_CONTOURS) {
            status = rwb_set_selection(m_record, selectedContourList(), RWB_SELECT_CONTOURS);
        } else {
            rwb_selection(m_record, RWB_SELECTION_FREE);
            rwb_set_selection_mode(m_record, 0);
        }
        if (status != 0) {
            bezierChanged();
            return false;
        }
    }
    if (updateOrigin)
        this->updateOrigin();
    return true;
}

void QZOVOutline::endEdit(int n, int mode, bool updateBearings)
{
    // endEdit() passes 0 and so refreshes the header; endSelectionEdit() passes -1 and leaves it
    // alone.
    if (n >= 0)
        rwb_update_header(m_record, 0, 1);
    // The flags are read back before they are freed. Whether they are point or contour flags comes
    // from the record's own mode; the argument only has to be 0 or more.
    if (mode >= 0) {
        takeSelectionFlags(rwb_selection(m_record, RWB_SELECTION_GET), rwb_get_selection_mode(m_record));
        rwb_selection(m_record, RWB_SELECTION_FREE);
    }
    if (updateBearings)
        updateBearingsFromOrigin();
    // Each completed bracket drops the extra data, even one that only changed the selection.
    rwb_set_extra(m_record, nullptr);
    bezierChanged();
}

void QZOVOutline::translate(float dx, float dy)
{
    if (!beginEdit())
        return;
    rwb_translate(m_record, 0, dx, dy);
    endEdit();
}

bool QZOVOutline::round(int mode)
{
    if (!beginEdit())
        return false;
    // The status is held until the bracket is closed, so a failed rounding still gets the header
    // update and the stale mark.
    const int status = rwb_round(m_record, mode);
    endEdit();
    return status == 0;
}

bool QZOVOutline::roundTrueType(double offset)
{
    if (!beginEdit())
        return false;
    const int status = rwb_round_truetype(m_record, offset);
    endEdit();
    return status == 0;
}

bool QZOVOutline::setMetrics(double width, double lsb, double height, double tsb)
{
    // The current number is passed back in because the call sets it along with the metrics.
    return rwb_set_metrics(m_record, rwb_get_number(m_record), width, lsb, height, tsb) == 0;
}

void QZOVOutline::updateOrigin()
{
    rwb_update_origin(m_record);
}

void QZOVOutline::updateBearingsFromOrigin()
{
    rwb_set_bearings_from_origin(m_record);
}

void QZOVOutline::setPointAndClosing(int n, int first, int last, double x, double y)
{
    float *px = xArray(), *py = yArray();
    // The whole contour has to lie within the arrays, since the closing case below writes to first
    // as well as n.
    if (!px || !py || n < first || n > last || first < 0 || last >= pointCount())
        return;
    px[n] = float(x);
    py[n] = float(y);
    // A closed contour repeats its start as its last point.
    if (n == last) {
        // In a contour of points 0 to 8, moving 8 also writes 0, while moving 0 writes 0 alone.
        px[first] = float(x);
        py[first] = float(y);
    }
}

void QZOVOutline::movePoint(int n, double x, double y, const QZOVPaintMapping *mapping)
{
    if (!beginEdit(pointCount()))
        return;
    double gx = x, gy = y;
    // Without a mapping, x and y are taken as record coordinates already.
    if (mapping)
        mapping->fromDevice(x, y, &gx, &gy);
    int first = 0, last = 0;
    if (contourRangeOfPoint(n, &first, &last))
        setPointAndClosing(n, first, last, gx, gy);
    endEdit();
}

template <class T> QZOVOutline *QZOVOutline::cloneAs() const
{
    // The clone is built anew from the points, so it has its own record and pending analysis. Its
    // number is the constructor's -1, not the source's.
    QZOVOutline *o = new T(pointCount(), xArray(), yArray(), pointTypes(), extraData(), advanceWidth(),
                           leftSideBearing(), verticalAdvance(), topSideBearing(), unitSize());
    rwb_set_mark(o->m_record.ranges(), rwb_get_mark(m_record.ranges()));
    o->setSelection(m_selection);
    return o;
}

RwbCharacter *QZOVOutline::bezier() const
{
    if (m_bezierStale) {
        // Cleared before converting, so a failed conversion is reported once and not repeated at
        // each read until the next change.
        m_bezierStale = false;
        const_cast<QZOVOutline *>(this)->updateBezierData();
    }
    return m_bezier;
}

RwbCharacter *QZOVOutline::bezierCharacter() const
{
    RwbCharacter *b = bezier();
    // Returning b here would skip the analysis; the conversion of m_record to a pointer is what
    // runs it for a cubic outline.
    if (b == m_record.ranges())
        return m_record;
    if (m_bezierPending) {
        m_bezierPending = false;
        // A full rebuild writes more than the ranges, so the destructor may no longer treat the
        // copy as freshly built.
        m_bezierBuiltOnce = false;
        const int status = rwb_get_status(b);
        if (rwb_rebuild_contours(b) == 0)
            b->status = status;
    }
    return b;
}

template <class Convert> void QZOVOutline::refreshBezier(Convert convert, bool rangesOnly)
{
    m_bezierStale = false;
    m_bezierPending = false;
    m_bezierBuiltOnce = false;
    // A reused copy may hold remains of an earlier, longer conversion, so only a newly made one
    // can count as built once.
    const bool fresh = !m_bezier;
    if (!m_bezier)
        m_bezier = rwb_new_allocated();
    // The conversion builds the copy's contour table afresh from the
    // points, so the record's own analysis need not be made for it.
    int status = RWB_NO_MEMORY;
    // If no record could be allocated, status stays RWB_NO_MEMORY and the message below is posted.
    if (m_bezier) {
        status = convert(m_bezier, m_record.ranges(), rangesOnly ? 1 : 0);
        // Taken off after the conversion so that the rebuild in bezierCharacter() makes the full
        // analysis.
        rwb_change_flags(m_bezier, RWB_RANGES_ONLY, 0);
        m_bezierPending = rangesOnly && status == 0;
        m_bezierBuiltOnce = fresh && m_bezierPending;
    }
    if (status != 0)
        postMessage(QStringLiteral("[ERROR] update bezier data failed."), true);
}

QZOVQSplineOutline::QZOVQSplineOutline(int n, const float *x, const float *y, const short *types,
                                       const void *extra, double width, double lsb, double height, double tsb,
                                       int unit)
    : QZOVOutline(n, x, y, types, extra, width, lsb, height, tsb, unit, RWB_FORMAT_QQ)
{
    // m_bezier is still null, so this only sets the stale flag; the conversion waits for the first
    // request.
    bezierChanged();
}

QZOVQSplineOutline::QZOVQSplineOutline(RwbCharacter *points, const void *extra, double width, double lsb,
                                       double height, double tsb, int unit)
    : QZOVOutline(points, extra, width, lsb, height, tsb, unit, RWB_FORMAT_QQ)
{
    bezierChanged();
}

QZOVOutline *QZOVQSplineOutline::clone() const
{
    return cloneAs<QZOVQSplineOutline>();
}

void QZOVQSplineOutline::updateBezierData()
{
    const int unit = rwb_get_unit(m_record.ranges(), 2048);
    refreshBezier(
        [unit](RwbCharacter *copy, const RwbCharacter *source, int rangesOnly) {
            // A control point gives two cubic ones, and one more where it
            // implies the point after it: room for three per point, which a
            // contour of many controls in a row needs beyond a fresh record.
            // The conversion works in no more than kQqToBeWork points.
            const int room = int(std::min<long long>(3LL * rwb_get_point_count(source) + 1, kQqToBeWork));
            // For 40 points the room is 3 * 40 + 1 = 121, and the copy is enlarged only when its
            // capacity is below that.
            if (room > copy->pointCapacity && rwb_resize_points(copy, 1, room)) {
                // Without the room, the copy is the quadratic outline.
                const int status = rwb_get_status(copy);
                // The status is read before the copy and put back after it, so refreshBezier gets
                // the outcome of the resize and not that of the copy.
                rwb_copy(copy, source);
                copy->status = status;
                return status;
            }
            return rwb_qqtobe_from(copy, source, unit, rangesOnly);
        },
        true);
}

QZOVOstrelOutline::QZOVOstrelOutline(int n, const float *x, const float *y, const short *types, const void *extra,
                                     double width, double lsb, double height, double tsb, int unit)
    : QZOVOutline(n, x, y, types, extra, width, lsb, height, tsb, unit, RWB_FORMAT_ZR)
{
    bezierChanged();
}

QZOVOutline *QZOVOstrelOutline::clone() const
{
    return cloneAs<QZOVOstrelOutline>();
}

void QZOVOstrelOutline::updateBezierData()
{
    // rangesOnly keeps its default of false, so m_bezierPending stays off and bezierCharacter()
    // returns the copy without another rebuild.
    refreshBezier([](RwbCharacter *copy, const RwbCharacter *source, int rangesOnly) {
        // The digitizing below works on the copy in place, so the source's points must be in it
        // first.
        const int status = rwb_copy(copy, source);
        if (status)
            return status;
        rwb_change_flags(copy, RWB_RANGES_ONLY, rangesOnly);
        return rwb_detail_digitize(copy);
    });
}

int QZOVOstrelOutline::storePointRecord(void *list, int, int point, short, float, float, float dx, float dy, float ox,
                                        float oy, float sign)
{
    auto *records = static_cast<PointRecordList *>(list);
    // In a list of 5, points 1 to 4 are stored while 0 and 5 are dropped. Testing point >= 1 first
    // keeps a negative index from turning into a huge size_t.
    if (records && point >= 1 && size_t(point) < records->size())
        (*records)[size_t(point)] = PointRecord{dx, dy, ox, oy, sign};
    return 0;
}

QZOVBezierOutline::QZOVBezierOutline(int n, const float *x, const float *y, const short *types, const void *extra,
                                     double width, double lsb, double height, double tsb, int unit)
    : QZOVOutline(n, x, y, types, extra, width, lsb, height, tsb, unit, RWB_FORMAT_BE)
{
    // Set in the body because the base constructor ends by clearing m_bezier. With both pointers
    // equal, bezierChanged() marks nothing stale and no conversion is run.
    m_bezier = m_record.ranges();
}

QZOVBezierOutline::QZOVBezierOutline(RwbCharacter *points, const void *extra, double width, double lsb, double height,
                                     double tsb, int unit)
    : QZOVOutline(points, extra, width, lsb, height, tsb, unit, RWB_FORMAT_BE)
{
    m_bezier = m_record.ranges();
}

QZOVOutline *QZOVBezierOutline::clone() const
{
    return cloneAs<QZOVBezierOutline>();
}

void QZOVBezierOutline::movePoint(int n, double x, double y, const QZOVPaintMapping *mapping)
{
    if (!beginEdit(pointCount()))
        return;
    double gx = x, gy = y;
    if (mapping)
        mapping->fromDevice(x, y, &gx, &gy);
    int first = 0, last = 0;
    if (!contourRangeOfPoint(n, &first, &last) || last >= pointCount()) {
        // Nothing moves, but the bracket is open and has to be closed.
        endEdit();
        return;
    }
    const int16_t *types = pointTypes();
    float *px = xArray(), *py = yArray();
    const auto inContour = [first, last](int i) { return i >= first && i <= last; };
    const auto warn = [this](const char *text) {
        postMessage(QStringLiteral("[WARNING] %1 in character %2.").arg(QLatin1String(text)).arg(number()), true);
    };
    const char *const badOrder = "invalid bezier point order";
    // Measured while px[n] and py[n] still hold the old position; the tangent case hands this
    // shift on to both neighbours.
    const float dx = float(gx) - px[n], dy = float(gy) - py[n];
    // Neighbours wrap round the contour and step over the doubled start: for points 0 to 6, where
    // 6 repeats 0, point 0 has 5 before it and point 6 has 1 after it.
    const int prev = n == first ? last - 1 : n - 1;
    const int next = n == last ? first + 1 : n + 1;
    // A contour too short for the neighbours has no handles to keep.
    const bool neighbours = inContour(prev) && inContour(next);
    switch (types[n]) {
    case RWB_CURVE: {
        // A curve segment has two control points in a row, and the anchor is the end next to the
        // moved one. With controls 1 and 2 between points 0 and 3, point 1 takes anchor 0, and
        // point 2, which has a control before it, takes 3.
        const int anchor = neighbours && types[prev] == RWB_CURVE ? next : prev;
        // A control point cannot close a contour or have controls on both sides. The warning does
        // not stop the move; only the handling of the opposite handle is left out.
        if (!neighbours || n == last || types[anchor] == RWB_CURVE) {
            warn(badOrder);
            break;
        }
        // Continues past the anchor, away from n, with the same wrap: in points 0 to 6, control 1
        // has anchor 0 and opposite 5.
        const int opposite = anchor == prev ? (anchor == first ? last - 1 : anchor - 1)
                                            : (anchor == last ? first + 1 : anchor + 1);
        // A straight line beyond the anchor has no handle there, which is a valid outline and gets
        // no warning.
        if (!inContour(opposite) || types[opposite] != RWB_CURVE)
            break;
        // The opposite handle turns to stay in line with the moved one, at
        // its own distance from the anchor.
        const double ax = px[anchor], ay = py[anchor];
        const double ol = std::hypot(px[opposite] - ax, py[opposite] - ay);
        const double nl = std::hypot(px[n] - ax, py[n] - ay);
        if (ol == 0 || nl == 0) {
            px[opposite] = float(ax);
            py[opposite] = float(ay);
        } else {
            px[opposite] = float(ax - ol * (px[n] - ax) / nl);
            py[opposite] = float(ay - ol * (py[n] - ay) / nl);
        }
        break;
    }
    case RWB_TANGENT:
        // A cubic segment takes three steps, two controls and an end point, so a tangent needs
        // that many points on each side. In points 0 to 6, point 3 passes and point 2 is refused;
        // the last point is excused because its next segment starts again at first.
        if (!neighbours || n - first < 3 || (n != last && last - n < 3)) {
            warn(badOrder);
            break;
        }
        // Both handles get the same shift as the point, so their lengths and directions from it
        // stay as they were.
        px[prev] += dx;
        py[prev] += dy;
        px[next] += dx;
        py[next] += dy;
        break;
    case RWB_FIRST:
        // The closing copy is what a pick finds; the start itself means the
        // contour has none.
        warn("possibly open contour");
        break;
    default:
        break;
    }
    // All cases come through here, so the point moves even after a warning, and a moved closing
    // copy takes the start with it.
    setPointAndClosing(n, first, last, gx, gy);
    endEdit();
}
