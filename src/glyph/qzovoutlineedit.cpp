// The editing operations of QZOVOutline: each brackets a library edit so
// that the selection travels into the record and back, the drawing origin
// stays put and the cubic copy follows.
#include "qzovoutline.h"

#include "qzovhelpers.h"
#include "qzovmessage.h"

#include "stemscaling.h"
#include "stemservices.h"
#include "rwbcontours.h"
#include "rwbcharacter.h"
#include "rwbheader.h"
#include "rwbpointedit.h"
#include "rwbqueries.h"
#include "rwbselect.h"
#include "rwbselectedit.h"
#include "rwbshift.h"
#include "rwbtangentmark.h"

#include <QLineF>
#include <QPointF>
#include <QString>
#include <QTransform>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Carries out point edits at a clicked position, removal and copying of the selection, and
// transforms of the selected points, then brings the outline's bounds and bearings up to date. The
// operations share one order: a begin call that may refuse, the library calls on the record, then
// the matching end call, which also runs when the library reports an error. Clicked edits go
// through runPointEdit(), while shiftSelected() chooses between a library shift, stemScale() and
// plain mapping of coordinates. Library calls signal failure by a nonzero status, which the point,
// remove, append and shift paths post as a message.
enum class PointEdit { Shift, Insert, Delete, Label };

// The first matching flag wins and the modes do not combine: with ShiftNeighbours and
// ShiftAlongTangent both set, only the neighbour variant runs. With none of the three set the
// plain shift is used. The library status is passed back, zero meaning success.
int shiftBy(RwbCharacter *rec, int flags, float dx, float dy)
{
    if (flags & QZOVOutline::ShiftNeighbours)
        return rwb_shift_selected_points_ex(rec, dx, dy);
    if (flags & QZOVOutline::ShiftConstrained)
        return rwb_shift_selected_points_stemctl(rec, dx, dy);
    if (flags & QZOVOutline::ShiftAlongTangent)
        return rwb_shift_selected_points_tangent(rec, dx, dy);
    return rwb_shift_selected_points(rec, dx, dy);
}

// The distance from a to b, negative when the old values say the edge lay
// on the other side.
double signedDistance(const QPointF &a, const QPointF &b, bool negative)
{
    const double d = QLineF(a, b).length();
    // A length has no sign, so the caller decides it from the untransformed values; this keeps a
    // negative bearing negative.
    return negative ? -d : d;
}

} // namespace

// One flow for the four point edits at a clicked position.
static bool runPointEdit(QZOVOutline *outline, PointEdit edit, const QPointF &position, int mode)
{
    // A refused begin leaves nothing to close, so this is the one exit that skips
    // endSelectionEdit().
    if (!outline->beginSelectionEdit(RWB_SELECT_POINTS))
        return false;
    outline->updateOrigin();
    RwbCharacter *rec = outline->rwbCharacter();
    const float x = float(position.x()), y = float(position.y());
    // Taken before the edit, because the count afterwards is the only sign here that point indices
    // have moved.
    const int before = rwb_get_point_count(rec);
    int status = 1;
    switch (edit) {
    case PointEdit::Shift: status = rwb_shift_point(rec, x, y, mode); break;
    case PointEdit::Insert: status = rwb_insert_point(rec, x, y, mode); break;
    case PointEdit::Delete: status = rwb_delete_point(rec, x, y); break;
    case PointEdit::Label: status = rwb_change_point_label(rec, x, y); break;
    }
    // The header is rebuilt only from a successful edit. Its own failure replaces the status, so
    // it is posted under the text of the edit that was asked for.
    if (status == 0)
        status = rwb_update_header(rec, 0, 1);
    // Flags no longer name the same points once points came or went.
    if (edit != PointEdit::Shift && rwb_get_point_count(rec) != before)
        rwb_selection(rec, RWB_SELECTION_CLEAR);
    // Must follow the clearing above, since the flags in the record are what travels back into the
    // selection. It runs on failure too, to close the bracket opened at the top.
    outline->endSelectionEdit();
    outline->updateBearingsFromOrigin();
    if (status != 0) {
        const char *text = edit == PointEdit::Shift ? "[ERROR] Shift point failed with error code %1."
            : edit == PointEdit::Insert             ? "[ERROR] Insert point failed with error code %1."
            : edit == PointEdit::Delete             ? "[ERROR] Delete point failed with error code %1."
                                                    : "[ERROR] Change point label failed with error code %1.";
        postMessage(QString::fromLatin1(text).arg(status));
    }
    return status == 0;
}

bool QZOVOutline::shiftPoint(const QPointF &position, int mode)
{
    return runPointEdit(this, PointEdit::Shift, position, mode);
}

bool QZOVOutline::insertPoint(const QPointF &position, int mode)
{
    return runPointEdit(this, PointEdit::Insert, position, mode);
}

bool QZOVOutline::deletePoint(const QPointF &position)
{
    return runPointEdit(this, PointEdit::Delete, position, 0);
}

bool QZOVOutline::changePointLabel(const QPointF &position)
{
    return runPointEdit(this, PointEdit::Label, position, 0);
}

// Group and glyph selections are removed as whole contours, like contour selections. In other
// modes than the four tested here nothing happens and no edit is opened.
void QZOVOutline::removeSelected()
{
    const int mode = m_selection.mode();
    if (mode == QZOVOutlineSelection::Points) {
        if (!beginSelectionEdit(RWB_SELECT_POINTS))
            return;
        if (const int status = rwb_remove_selected_points(m_record))
            postMessage(QStringLiteral("[ERROR] rwb_remove_selected_points() failed with error code %1.").arg(status));
        // Reached after a failed removal as well, so the edit does not stay open.
        endSelectionEdit();
    } else if (mode == QZOVOutlineSelection::Contours || mode == QZOVOutlineSelection::Groups
               || mode == QZOVOutlineSelection::Glyph) {
        if (!beginSelectionEdit(RWB_SELECT_CONTOURS))
            return;
        if (const int status = rwb_remove_selected_contours(m_record))
            postMessage(QStringLiteral("[ERROR] rwb_remove_selected_contours() failed with error code %1.").arg(status));
        endSelectionEdit();
    }
}

void QZOVOutline::appendSelected(QZOVOutline *other)
{
    // Appending an outline to itself is refused: source and target would be the same record, read
    // and extended at once.
    if (!other || other == this)
        return;
    const int mode = other->selection().mode();
    if (mode == QZOVOutlineSelection::Points) {
        if (!beginEdit(-1, RWB_SELECT_POINTS, true))
            return;
        // The selection lives in the source outline, so its flags go into the source record first;
        // the append then picks the flagged points from there. If the flags cannot be set, the
        // append is skipped and that status is posted instead.
        int status = rwb_set_selection(other->m_record, other->selectedPointList(), RWB_SELECT_POINTS);
        if (status == 0)
            status = rwb_append_selected_points(m_record, other->m_record);
        if (status != 0)
            postMessage(QStringLiteral("[ERROR] rwb_append_selected_points() failed with error code %1.").arg(status));
        endEdit(-1, 0, true);
    } else if (mode == QZOVOutlineSelection::Contours || mode == QZOVOutlineSelection::Groups
               || mode == QZOVOutlineSelection::Glyph) {
        if (!beginEdit(-1, 0, false))
            return;
        int status = rwb_set_selection(other->m_record, other->selectedContourList(), RWB_SELECT_CONTOURS);
        if (status == 0)
            status = rwb_append_selected_contours(m_record, other->m_record);
        if (status != 0)
            postMessage(QStringLiteral("[ERROR] rwb_append_selected_contours() failed with error code %1.").arg(status));
        // The arguments must match the branch: contours open and close with false as the last
        // argument, points with true.
        endEdit(-1, 0, false);
    }
}

// Scales the selected contours by (sx, sy) about the fixed point of the
// transform while the stem engines keep their stems; the scaled contours
// come first afterwards and are the selection. Nothing changes when an
// engine fails or the result does not fit.
static void stemScale(QZOVOutline *outline, const int *pointFlags, double sx, double sy, double dx,
                      double dy, bool curveStems)
{
    std::printf("curve stem control is %s\n", curveStems ? "on" : "off");
    RwbCharacter *rec = outline->rwbCharacter();
    const int n = rwb_get_point_count(rec);
    if (n <= 0 || !pointFlags)
        return;
    // These point into the record itself. They are read again for the unselected points near the
    // end, so the record must stay untouched until the new arrays are complete.
    const int16_t *types = rec->types;
    const float *x = rec->x, *y = rec->y;
    const float unit = float(rwb_get_unit(rec, 15000));
    const int format = rwb_kxytype(rec);
    int contours = 0, covered = 0;
    contourcount(rec->contours, &contours, &covered);
    // The engines may add points; the work arrays hold the record's room.
    const int room = std::max(rwb_get_point_capacity(rec), n + 50);
    std::vector<int16_t> wt(size_t(room) + 1, 0);
    std::vector<float> wx(size_t(room) + 1, 0), wy(size_t(room) + 1, 0);
    std::vector<int> senses, nestings;
    std::vector<int> rest; // points of the unselected contours
    int m = 0;
    for (int c = 0; c < contours; ++c) {
        int first = 0, last = -1;
        if (rwb_get_contour_range(rec, c, &first, &last, nullptr) != 0 || last < first || last >= n)
            continue;
        short sense = 0, nesting = 0, reserved = 0;
        unsigned short points = 0;
        int start = 0;
        rwb_contour_access(rec, c, 0, &sense, &nesting, &reserved, &points, &start);
        // The first point decides for its whole contour, as the engines work on complete contours.
        // Selected ones are packed at the front of the work arrays, and m counts their points.
        if (pointFlags[first]) {
            for (int i = first; i <= last; ++i, ++m) {
                wt[size_t(m)] = types[i];
                wx[size_t(m)] = x[i];
                wy[size_t(m)] = y[i];
            }
            senses.push_back(sense);
            nestings.push_back(nesting);
        } else {
            for (int i = first; i <= last; ++i)
                rest.push_back(i);
        }
    }
    if (m == 0)
        return;
    const float fsx = float(sx), fsy = float(sy);
    // A scaling x' = sx * x + dx leaves x = dx / (1 - sx) in place: sx = 2 and dx = -100 give 100,
    // and 2 * 100 - 100 is 100 again. Close to sx = 1 the division would blow up, so the centre is
    // set to 0.
    const float cx = std::fabs(sx - 1) < 0.001 ? 0.0f : float(dx / (1 - sx));
    const float cy = std::fabs(sy - 1) < 0.001 ? 0.0f : float(dy / (1 - sy));
    // The size grows with the points handed over: m = 10 gives 6 * 11 + 102 = 168 words.
    const int tableWords = 6 * (m + 1) + 102;
    std::vector<int16_t> table(size_t(tableWords), 0);
    int status = 0;
    fkhzr_(wt.data(), wx.data(), wy.data(), &m, table.data(), &tableWords, &status);
    if (status != 0)
        return;
    if (format == RWB_FORMAT_BE) {
        marktangents(wt.data(), wx.data(), wy.data(), table.data());
        // Contours count from 1 in this table. The loop has no other bound than the lookup
        // reporting a nonzero value for a contour that is not there.
        for (int c = 1;; ++c) {
            int sense, nesting, first, last, found;
            zr4poi(table.data(), &c, &sense, &nesting, &first, &last, &found);
            if (found != 0)
                break;
            movestart(&first, &last, wt.data(), wx.data(), wy.data());
        }
        const int control = curveStems ? 1 : 0, limit = RWB_INITIAL_POINTS;
        float out1 = 0, out2 = 0;
        // m goes in by address, so the engine can change the point count; the checks further down
        // use the new value.
        status = stemshift(&control, table.data(), wt.data(), wx.data(), wy.data(), &m, &limit, &out1, &out2,
                           &fsx, &fsy, &cx, &cy, &unit);
    } else {
        const int variant = 0, zoneCount = 0, plain = 1, zoneMode = 0, advanceMode = 3;
        const float zoneDepth = 0;
        float lsb = float(rwb_get_lsb(rec)), rsb = rwb_get_rsb(rec);
        stemrecog2(&variant, wt.data(), wx.data(), wy.data(), &m, &lsb, &rsb, senses.data(), nestings.data(),
                   &fsx, &fsy, &zoneDepth, nullptr, &zoneCount, &cx, &cy, &plain, &zoneMode, &advanceMode,
                   &status, &unit);
    }
    const long long total = (long long)m + (long long)rest.size();
    // Last exit before the record is written. The work arrays may be larger than the record: with
    // capacity 100 and n = 80, room is 130, so a result of 110 points fits the arrays but is
    // turned down here.
    if (status != 0 || m <= 0 || m > room || total > rwb_get_point_capacity(rec))
        return;
    QZOVOutlineSelection scaled(0, uint32_t(m - 1), QZOVOutlineSelection::Points);
    int at = m;
    std::vector<int16_t> outT(wt.begin(), wt.begin() + m);
    std::vector<float> outX(wx.begin(), wx.begin() + m), outY(wy.begin(), wy.begin() + m);
    // The unselected points follow in their old order, so the scaled ones hold indices 0 to m - 1,
    // as the new selection expects.
    for (int i : rest) {
        outT.push_back(types[i]);
        outX.push_back(x[i]);
        outY.push_back(y[i]);
        ++at;
    }
    rwb_set_points(rec, at, outT.data(), outX.data(), outY.data());
    if (format == RWB_FORMAT_BE) {
        rwb_update_header(rec, 0, 1);
        // Needs the contour table that the header update has just rebuilt for the new point order.
        marktangents(rec->types, rec->x, rec->y, rec->contours);
    }
    outline->setSelection(scaled);
}

void QZOVOutline::shiftSelected(const QTransform &transform, int flags)
{
    if (transform.isIdentity())
        return;
    // A glyph selection may be empty of points, since its metric lines can still be transformed.
    if (!m_selection.hasItems() && m_selection.mode() != QZOVOutlineSelection::Glyph)
        return;
    if (!beginEdit())
        return;
    updateOrigin();
    // The bounds and metric lines are recorded before any point moves; the new bearings at the end
    // are derived from these old positions.
    const double x0 = xMin(), x1 = xMax(), y0 = yMin(), y1 = yMax();
    const double left = x0 - rwb_get_lsb(m_record), right = x1 + rwb_get_rsb(m_record);
    const double bottom = y0 - rwb_get_bsb(m_record), top = y1 + rwb_get_tsb(m_record);
    const int *pointFlags = selectedPointList();
    double dx = 0, dy = 0, sx = 1, sy = 1;
    // The tests run from special to general. Pure shifts use the library, which honours the shift
    // flags; stem scaling needs both its flag and a transform without rotation or shear; anything
    // else maps the flagged points one by one.
    if (transformIsShift(transform, dx, dy)) {
        if (pointFlags && rwb_set_selection(m_record, pointFlags, RWB_SELECT_POINTS) == 0) {
            if (const int status = shiftBy(m_record, flags, float(dx), float(dy)))
                postMessage(QStringLiteral("[ERROR] rwb_shift_selected_points() failed with error code %1").arg(status));
        }
    } else if ((flags & ShiftStemScale) && transformScaleShift(transform, sx, sy, dx, dy)) {
        stemScale(this, pointFlags, sx, sy, dx, dy, (flags & ShiftCurveStems) != 0);
    } else if (pointFlags) {
        const int n = pointCount();
        float *px = xArray(), *py = yArray();
        for (int i = 0; i < n; ++i)
            if (pointFlags[i]) {
                const QPointF p = transform.map(QPointF(px[i], py[i]));
                px[i] = float(p.x());
                py[i] = float(p.y());
            }
    }
    endEdit();
    updateBearingsFromOrigin();
    if (m_selection.mode() != QZOVOutlineSelection::Glyph)
        return;
    // The metric lines move with the whole glyph.
    auto at = [&transform](double px, double py) { return transform.map(QPointF(px, py)); };
    // With x0 = 50 and left = 0, doubling gives 100 and 0, hence a bearing of 100. With x0 = -20
    // the distance is 40 and the sign makes it -40.
    const double lsb = signedDistance(at(x0, 0), at(left, 0), x0 < left);
    const double rsb = signedDistance(at(right, 0), at(x1, 0), right < x1);
    const double tsb = signedDistance(at(left, top), at(left, y1), top < y1);
    const double bsb = signedDistance(at(left, bottom), at(left, y0), y0 < bottom);
    // Uses the bounds after the edit: an outline from 50 to 450 with bearings of 50, doubled,
    // gives 800 + 100 + 100 = 1000.
    const double width = xMax() - xMin() + lsb + rsb;
    const double height = yMax() - yMin() + tsb + bsb;
    setMetrics(width, lsb, height, tsb);
}
