// The glyph placed in a cell: its paint mapping, device rectangles and
// anchor points.
#include "qzovffcharacter.h"

#include "qzovoutline.h"
#include "qzovoutlineselection.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Clamped into the 32-bit range; NaN gives 0.
int32_t toInt32(double v)
{
    // Only NaN differs from itself. std::clamp would hand it through, and converting it to an
    // integer is undefined.
    if (!(v == v))
        return 0;
    // Both limits fit a double exactly, so the clamped value converts without overflow.
    constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    return int32_t(std::clamp(v, lo, hi));
}

int32_t rounded(double v)
{
    return toInt32(QZOVPaintMapping::round(v));
}

} // namespace

void QZOVffCharacter::updateMapping(double x, double y, double scaleX, double scaleY, int mode)
{
    // The point (rx, ry) in font units is the one that lands on (x, y). It becomes a fraction of
    // the em, and the unit offset takes that fraction back out: with scaleX 100 and fx 0.2 the
    // offset is x - 20, and adding 100 * 0.2 gives x again.
    const double em = m_fontMetrics.unitsPerEm;
    double rx = originX(), ry = baselineY();
    if (mode == 2) {
        rx = advanceX();
    } else if (mode == 3) {
        // Half an em left of the cell's middle: origin 0, advance 600 and em 1000 give -200, so x
        // becomes the left edge of an em-wide span centred on the cell.
        rx = (advanceX() + originX() - em) / 2;
        ry = topY();
    }
    const double lo = std::min(m_glyphMetrics.xMin, originX());
    const double hi = std::max(m_glyphMetrics.xMax, advanceX());
    // Centres the extent in the em. An extent of 0 to 600 in an em of 1000 gives 200, so it covers
    // the fractions 0.2 to 0.8.
    const double dx0 = (em - (hi - lo)) / 2 - lo;
    const double dy0 = -baselineY();
    const double fx = em != 0 ? (rx + dx0) / em : 0;
    const double fy = em != 0 ? (ry + dy0) / em : 0;
    m_paintMapping.setUnitScale(scaleX, -scaleY);
    m_paintMapping.setUnitOffset(x - scaleX * fx, y + scaleY * fy);
    m_paintMapping.setZoom(em, em);
    m_paintMapping.setZoomOffset(dx0, dy0);
    // Without a fixed pixel size on both axes, a font with bit 0x20 has its outline marked for
    // loading again. Otherwise a new scale costs only the image and the path.
    if ((m_pixelWidth <= 0 || m_pixelHeight <= 0) && (m_fontFlags & 0x20))
        m_flags |= FlagOutlinePending;
    m_flags |= FlagImagePending | FlagPathStale;
}

void QZOVffCharacter::metricsChanged()
{
    const double em = m_fontMetrics.unitsPerEm;
    const double lo = std::min(m_glyphMetrics.xMin, originX());
    const double hi = std::max(m_glyphMetrics.xMax, advanceX());
    m_paintMapping.setZoom(em, em);
    // Here the descender lies at fraction 0, whereas updateMapping puts the baseline there.
    m_paintMapping.setZoomOffset((em - (hi - lo)) / 2 - lo, -descenderY());
}

QRectF QZOVffCharacter::advanceRect() const
{
    const QPointF a = m_paintMapping.toDevice(QPointF(originX(), topY()));
    const QPointF b = m_paintMapping.toDevice(QPointF(advanceX(), bottomY()));
    return QRectF(a, b).normalized();
}

void QZOVffCharacter::insetRect(const QRectF &rect, int percent)
{
    // The placement below counts from the zoom that this sets.
    metricsChanged();
    const double em = m_fontMetrics.unitsPerEm;
    const double f = (100 - percent) / 100.0;
    const double box = fontTopY() - fontBottomY();
    // s is the em's size on the device, limited by the width or by the font box's height. A 100 by
    // 100 rectangle with 10 percent, em 1000 and a box of 1200 allows 90 by width but 90 * 1000 /
    // 1200 = 75 by height, so s is 75.
    double s = rect.width() * f;
    if (box > 0)
        s = std::min(s, rect.height() * f * em / box);
    const double mx = (rect.width() - s) / 2;
    // Moves the em so that the font box's middle, not the em's, meets the rectangle's middle. If
    // the box's middle is 50 units higher, em 1000 and s 75 give a shift of 3.75 downwards.
    const double v = em != 0 ? ((fontTopY() + fontBottomY()) / 2 - (descenderY() + em / 2)) * s / em : 0;
    m_paintMapping.setUnitScale(s, -s);
    // The margin goes to both sides, so that the em lands in the middle.
    m_paintMapping.setUnitOffset(rect.left() + mx, rect.top() + v + (rect.height() + s) / 2);
    if ((m_pixelWidth <= 0 || m_pixelHeight <= 0) && (m_fontFlags & 0x20))
        m_flags |= FlagOutlinePending;
    m_flags |= FlagImagePending | FlagPathStale;
}

QRectF QZOVffCharacter::imageRect() const
{
    const double em = m_fontMetrics.unitsPerEm;
    const QPointF a = m_paintMapping.toDevice(QPointF(originX(), descenderY()));
    const QPointF b = m_paintMapping.toDevice(QPointF(originX() + em, descenderY() + em));
    return QRectF(a, b).normalized();
}

QRectF QZOVffCharacter::selectionRect()
{
    QZOVOutline *o = outline();
    if (!o)
        return QRectF();
    QZOVOutlineSelection &sel = o->selection();
    const int mode = sel.mode();
    // Up to Groups an empty selection has no box; a higher mode is measured even without items.
    if (!sel.hasItems() && mode <= QZOVOutlineSelection::Groups)
        return QRectF();
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    o->selectionBounds(&xmin, &xmax, &ymin, &ymax);
    const QRectF r = QRectF(m_paintMapping.toDevice(QPointF(xmin, ymin)), m_paintMapping.toDevice(QPointF(xmax, ymax)))
                         .normalized();
    if ((r.width() > 0 && r.height() > 0) || mode > QZOVOutlineSelection::Groups)
        return r;
    // A box without area (one point, a straight contour) widens a level.
    sel.setMode(mode <= QZOVOutlineSelection::Points ? QZOVOutlineSelection::Contours : mode + 1);
    // The recursion sees the mode just set on the shared selection, which must be put back
    // afterwards. It ends because a mode above Groups returns its box whatever the size.
    const QRectF wider = selectionRect();
    sel.setMode(mode);
    return wider;
}

void QZOVffCharacter::addAnchorPointAtPoint(int n, int32_t label, int32_t data)
{
    // Loading can fail and leave a placeholder in m_outline, so the state is tested as well as the
    // pointer.
    loadOutline();
    const QZOVOutline *o = m_outline && m_state == Loaded ? m_outline : nullptr;
    if (!o || n < 0 || n >= o->pointCount() || !o->xArray() || !o->yArray())
        return;
    m_anchorPoints.push_back({toInt32(std::trunc(o->xArray()[n])), toInt32(std::trunc(o->yArray()[n])), label, data});
}

QZOVffCharacter::AnchorPoint QZOVffCharacter::firstAnchorPoint(int type) const
{
    if (!m_anchorPoints.empty())
        return m_anchorPoints.front();
    AnchorPoint a;
    if (type == 2) {
        a.x = rounded(advanceX());
    } else if (type == 3) {
        a.x = rounded(originX());
        a.y = rounded(topY());
    } else {
        a.x = rounded(originX());
    }
    return a;
}

QZOVffCharacter::AnchorPoint QZOVffCharacter::secondAnchorPoint(int type) const
{
    if (m_anchorPoints.size() >= 2)
        return m_anchorPoints[1];
    // The end opposite to firstAnchorPoint's default: origin for type 2, bottom line for type 3,
    // advance for the others. Unset fields stay 0, which puts y at 0 outside type 3.
    AnchorPoint a;
    if (type == 2) {
        a.x = rounded(originX());
    } else if (type == 3) {
        a.x = rounded(originX());
        a.y = rounded(bottomY());
    } else {
        a.x = rounded(advanceX());
    }
    return a;
}

void QZOVffCharacter::setAnchorPoint(const AnchorPoint &a)
{
    if (m_anchorPoints.empty())
        m_anchorPoints.push_back(a);
    else
        m_anchorPoints.front() = a;
}

void QZOVffCharacter::setSecondAnchorPoint(const AnchorPoint &a)
{
    // A default first anchor at the origin fills the front, so that the given one lands at index
    // 1.
    if (m_anchorPoints.empty())
        m_anchorPoints.push_back(firstAnchorPoint(1));
    if (m_anchorPoints.size() == 1)
        m_anchorPoints.push_back(a);
    else
        m_anchorPoints.back() = a;
}

QZOVffCharacter::AnchorPoint QZOVffCharacter::anchorFromGlyph(const AnchorPoint &a) const
{
    AnchorPoint r = a;
    // Moves x so that the box's left edge reads as the bearing: with xMin 50 and bearing 30, x 50
    // becomes 30, and anchorToGlyph turns 30 back into 50. Where placedLsb() is xMin itself,
    // nothing moves.
    r.x = rounded(a.x + placedLsb() - m_glyphMetrics.xMin);
    return r;
}

QZOVffCharacter::AnchorPoint QZOVffCharacter::anchorToGlyph(const AnchorPoint &a) const
{
    AnchorPoint r = a;
    r.x = rounded(a.x - placedLsb() + m_glyphMetrics.xMin);
    return r;
}
