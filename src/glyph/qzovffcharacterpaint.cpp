// The glyph painter: its layers in a fixed order, the pen, brush and font
// of every layer, the metric boxes and lines, and the layers that follow
// the outline point by point.
#include "qzovffcharacter.h"

#include "qzovffsupdata.h"
#include "qzovfffont.h"
#include "qzovglyphimage.h"
#include "qzovguidesdisplay.h"
#include "qzovmessage.h"
#include "qzovoutline.h"
#include "qzovoutlinedraw.h"
#include "qzovsettings.h"
#include "qzovstemdisplay.h"
#include "qzovthinlines.h"

#include "rwbcharacter.h"
#include "rwbtargetgrid.h"
#include "cffoutline.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

bool s_fastDisplay = false;

// Bits of showFlags(). Some change another layer instead of adding one: with ShowFilled, ShowImage
// and ShowStrokes choose the fill and the stroke of the path, ShowLargeBearings turns the advance
// marks into long lines, and ShowWinding picks the fill rule.
enum : int32_t {
    ShowImage = 0x01,
    ShowStrokes = 0x02,
    ShowPoints = 0x04,
    ShowPointNumbers = 0x08,
    ShowEmBox = 0x10,
    ShowFontBox = 0x20,
    ShowAdvanceBox = 0x40,
    ShowLabel = 0x80,
    ShowAscender = 0x100,
    ShowDescender = 0x200,
    ShowTypoAscender = 0x400,
    ShowTypoDescender = 0x800,
    ShowWinAscent = 0x1000,
    ShowWinDescent = 0x2000,
    ShowAdvanceMarks = 0x4000,
    ShowVerticalMarks = 0x8000,
    ShowAnchors = 0x10000,
    ShowFilled = 0x20000,
    ShowAntialias = 0x40000,
    ShowMono = 0x80000,
    ShowGrayscale = 0x200000,
    ShowHints = 0x400000,
    ShowPlaceholder = 0x800000,
    ShowBaseline = 0x4000000,
    ShowWinding = 0x8000000,
    ShowLargeBearings = 0x10000000,
    ShowContourNumbers = 0x20000000,
};

// Bits of guideFlags(). GuideAnalysis is the union of the three above it (0x10 + 0x20 + 0x3C0),
// and GuideTarget joins the fill bit 0x400 and the stroke bit 0x800. The four lowest bits belong
// to the layers of drawGuides.
enum : int32_t {
    GuideTurnPoints = 0x10,
    GuideFlatSegments = 0x20,
    GuideStems = 0x3C0,
    GuideAnalysis = 0x3F0,
    GuideTarget = 0xC00,
};

constexpr int kFontHasVerticalMetrics = 0x10;
constexpr double kPi = 3.141592653589793;

// Pen colour index of each paint element, -1 for the element 30 that
// depends on the state.
constexpr int kPenColour[31] = {0,  18, 15, 11, 11, 12, 13, 14, 10, 10, 1,  2,  17, 3,  4, 5,
                                6,  28, 29, 25, 25, 21, 22, 23, 24, 7,  7,  8,  9,  31, -1};

struct FontRange {
    int element;
    double min, max;
};
// Point sizes for the smallest and largest em. An element without an entry keeps the size of the
// default font.
constexpr FontRange kFontRanges[] = {{1, 7, 12}, {20, 7, 12}, {25, 18, 27}, {26, 6, 9}, {28, 6, 9}, {30, 7, 12}};

QPointF deviceOf(const QZOVPaintMapping &m, double x, double y)
{
    double X = 0, Y = 0;
    m.toDevice(x, y, &X, &Y);
    return QPointF(X, Y);
}

double deviceY(const QZOVPaintMapping &m, double y)
{
    // Passing 0 for the other coordinate relies on the axes being mapped independently; deviceX
    // does the same.
    return deviceOf(m, 0, y).y();
}

double deviceX(const QZOVPaintMapping &m, double x)
{
    return deviceOf(m, x, 0).x();
}

// The painter's antialiasing hints around a layer that sets its own.
void setAntialias(QPainter *painter, bool on)
{
    painter->setRenderHint(QPainter::Antialiasing, on);
}

} // namespace

void QZOVffCharacter::setFastDisplayMode(bool on)
{
    s_fastDisplay = on;
}

bool QZOVffCharacter::fastDisplayMode()
{
    return s_fastDisplay;
}

const QPen &QZOVffCharacter::paintPen(int e)
{
    if (e < 0 || e > 30)
        e = 0;
    const int32_t show = showFlags();
    const bool mono = show & ShowMono;
    const QZOVPaintMapping &m = m_paintMapping;
    // A width of 0 is Qt's cosmetic pen, one pixel wide at every scale. On a fine device that
    // would be too faint: at 0.12 points per pixel (600 dpi) the pen is 0.3 point wide instead,
    // while at 0.75 (96 dpi) it stays one pixel.
    const double thin = m.pointsPerPixel() > 0 && m.pointsPerPixel() < 0.3 ? 0.3 * m.unitsPerPointY() : 0.0;
    const bool thick = e == 12 || e == 17 || e == 18 || e == 20;
    const double w = thick ? 2 * m.unitsPerPointY() : thin;
    int n = kPenColour[e];
    if (n < 0)
        n = m_state >= 0 && m_state <= 3 ? 19 : 20;
    const QColor c = mono ? QColor(Qt::black) : m_charSettings.color(n);
    const Qt::PenStyle style = e >= 3 && e <= 7 ? Qt::DashLine : Qt::SolidLine;
    // A square cap adds half the pen's width to each end of a line. The stem lines of element 20
    // are two points wide and would grow by a point at either end, so they get a flat cap.
    m_pen = QPen(QBrush(c), w, style, e == 20 ? Qt::FlatCap : Qt::SquareCap, Qt::BevelJoin);
    return m_pen;
}

const QBrush &QZOVffCharacter::paintBrush(int e)
{
    const bool mono = showFlags() & ShowMono;
    if (e == 10) {
        if (m_state == Loaded)
            m_brush = QBrush(m_charSettings.color(1));
        else
            m_brush = QBrush(mono ? QColor(Qt::black) : m_charSettings.color(m_state >= 1 && m_state <= 3 ? 19 : 20));
        // Tested last, so that a selected glyph takes the highlight colour whatever its state and
        // the mono flag say.
        if (m_flags & FlagSelected)
            m_brush = QGuiApplication::palette().brush(QPalette::HighlightedText);
    } else if (e == 29) {
        m_brush = QBrush(m_charSettings.color(30));
    } else {
        m_brush = QBrush(Qt::NoBrush);
    }
    return m_brush;
}

const QFont &QZOVffCharacter::paintFont(int e)
{
    m_textFont = QFont();
    const QZOVPaintMapping &m = m_paintMapping;
    // The em's height in points, 0 when the mapping has no point size yet. It sets the text size
    // between the limits of kFontRanges, so contour numbers, for example, run from 18 to 27 points
    // as the em goes from 80 to 800.
    const double em = m.unitsPerPointY() != 0 ? std::fabs(m.dyUnits(1.0)) / m.unitsPerPointY() : 0.0;
    for (const FontRange &r : kFontRanges)
        if (r.element == e)
            m_textFont.setPointSizeF(QZOVPaintMapping::interpolate(80, 800, r.min, r.max, em));
    return m_textFont;
}

QZOVGlyphImage *QZOVffCharacter::displayImage()
{
    // Loading happens here, on demand, and may leave no image, so callers test the result for
    // null. With ShowImage off the image is given up, and a pointer from an earlier call must not
    // be used any more.
    if (showFlags() & ShowImage) {
        if (m_flags & FlagImagePending)
            loadImage();
    } else {
        deleteImage();
    }
    return m_image;
}

QZOVPainterPath &QZOVffCharacter::painterPath(bool winding)
{
    // The path holds device positions and is kept between paints. Whatever changes the outline or
    // the mapping has to set FlagPathStale, or the old shape is drawn at the old place.
    if (m_flags & FlagPathStale) {
        if (m_outline)
            m_outline->buildPainterPath(&m_painterPath, &m_paintMapping);
        else
            m_painterPath.clear();
        m_flags &= ~FlagPathStale;
    }
    // Set on each call, because the fill rule is not part of what the stale flag covers and two
    // callers may ask for different rules.
    m_painterPath.setFillRule(winding ? Qt::WindingFill : Qt::OddEvenFill);
    return m_painterPath;
}

void QZOVffCharacter::draw(QPainter *painter, const QPalette &palette, const QRectF *)
{
    if (!painter)
        return;
    // Paired with normalMessages() at the end, as save() is with restore(). The null test comes
    // before both, and no path returns in between; a new early return would have to undo them.
    quietMessages();
    painter->save();
    // Text layers such as drawNumberAt get no painter argument and draw through the mapping. The
    // pointer is cleared before draw returns, since the painter belongs to the caller.
    m_paintMapping.setPainter(painter);
    m_palette = palette;
    const bool hadAntialias = painter->testRenderHint(QPainter::Antialiasing);
    const bool hadTextAntialias = painter->testRenderHint(QPainter::TextAntialiasing);
    const int32_t show = showFlags();
    const int32_t guides = m_charSettings.guideFlags();
    if (m_flags & FlagOutlinePending) {
        // A display of the font's image alone draws nothing from the outline
        // (a fresh one has no selection): decoding it would only be thrown
        // away. A glyph without an image still takes its outline, which
        // also decides whether the glyph failed to load.
        const bool imageAlone = m_state == Loaded && (show & ShowImage)
            && !(show & (ShowFilled | ShowStrokes | ShowPoints | ShowPointNumbers | ShowContourNumbers))
            && !(guides & (GuideAnalysis | GuideTarget)) && !m_supData;
        // Loading the image can change the state, so the state is tested again after
        // displayImage(). Without an image, or with a failed state, the outline is loaded after
        // all.
        if (imageAlone && displayImage() && m_state == Loaded)
            deleteOutline();
        else
            loadOutline();
    }
    const bool aaFill = !s_fastDisplay && (show & ShowAntialias);
    bool aaTarget = aaFill;
    // Read after the loading above, which may replace the outline or the state. In a state other
    // than Loaded, m_outline can be the placeholder, which the layers below must not take for the
    // glyph.
    QZOVOutline *o = m_state == Loaded ? m_outline : nullptr;
    switch (m_state) {
    case Loaded:
        // The filled display replaces both the image and the Bezier strokes: drawFilledOutline
        // covers the two with one path. If there is no outline, the image is still tried.
        if (o && (show & ShowFilled)) {
            setAntialias(painter, aaFill);
            drawFilledOutline(painter);
            setAntialias(painter, false);
        } else {
            if (show & ShowImage)
                drawImage(painter);
            if (show & ShowStrokes) {
                drawBezierOutline(painter);
                // The strokes were just drawn without antialiasing, so the target outline goes
                // without it too and the two edges can be compared pixel by pixel.
                aaTarget = false;
            }
        }
        DrawCharBox(painter);
        if (show & ShowLabel)
            drawLabel(painter);
        if (show & ShowHints)
            drawHints(painter);
        drawGuides(painter);
        if ((show & ShowPoints) && o) {
            painter->setBrush(Qt::NoBrush);
            painter->setPen(paintPen(13));
            o->drawOutline(painter, &m_paintMapping, &m_charSettings);
        }
        if (o && (guides & GuideAnalysis)) {
            if (!s_fastDisplay)
                setAntialias(painter, true);
            if (guides & GuideTurnPoints) {
                painter->setBrush(paintBrush(17));
                painter->setPen(paintPen(17));
                o->drawTurnPoints(painter, &m_paintMapping, &m_charSettings);
            }
            if (guides & GuideFlatSegments) {
                painter->setBrush(paintBrush(18));
                painter->setPen(paintPen(18));
                o->drawFlatSegments(painter, &m_paintMapping, &m_charSettings);
            }
            if (guides & GuideStems) {
                painter->setFont(paintFont(20));
                painter->setPen(paintPen(20));
                drawStemInfo(o, painter, &m_paintMapping, &m_charSettings);
            }
            setAntialias(painter, false);
        }
        if (show & ShowContourNumbers)
            drawContourNumbers(painter);
        if (show & ShowPointNumbers)
            drawPointNumbers(painter);
        if (show & ShowAnchors) {
            drawAnchorMarks(painter);
            drawAnchorLabels(painter);
        }
        // Layers switch antialiasing on for themselves and off again, so each next layer starts
        // with it off. Fast display skips the switching on.
        if (!s_fastDisplay)
            setAntialias(painter, true);
        drawSelection(painter);
        setAntialias(painter, false);
        if (o && (guides & GuideTarget))
            drawTargetOutline(painter, aaTarget);
        if (m_supData) {
            painter->setBrush(Qt::NoBrush);
            painter->setPen(paintPen(13));
            drawMarkerPoints(pointBuffer(), painter, &m_paintMapping);
        }
        break;
    // The four failure states share one display. The glyph id is filled in from NotInFont upwards
    // only, as QString::arg() prints a warning for a text without a place marker.
    case NoFont:
    case NoGlyphSelected:
    case NotInFont:
    case LoadFailed:
        // A font whose outline table cannot be read has said why once: its
        // glyphs show the placeholder alone.
        drawStatusText(painter, m_state == LoadFailed && (m_fontFlags & QZOVffFont::FlagUnreadableOutlines)
                                    ? QString()
                                    : m_state >= NotInFont ? statusText(m_state).arg(m_gid)
                                                           : statusText(m_state));
        break;
    default:
        break;
    }
    m_paintMapping.setPainter(nullptr);
    painter->setRenderHint(QPainter::Antialiasing, hadAntialias);
    painter->setRenderHint(QPainter::TextAntialiasing, hadTextAntialias);
    painter->restore();
    normalMessages();
}

void QZOVffCharacter::setPaperUnderImage(const QColor *paper)
{
    // The colour is copied, so the caller's object need not outlive the call. A translucent or
    // invalid colour counts as none, because what lies under the image would then be unknown.
    m_hasPaper = paper && paper->isValid() && paper->alpha() == 255;
    if (m_hasPaper)
        m_paper = *paper;
}

void QZOVffCharacter::drawImage(QPainter *painter)
{
    if (!painter)
        return;
    if (QZOVGlyphImage *image = displayImage()) {
        image->draw(painter, m_paintMapping, paintBrush(10).color(), m_hasPaper ? &m_paper : nullptr);
        return;
    }
    // Without an image the outline is filled in its place, provided the glyph box has an area.
    const GlyphMetrics &g = m_glyphMetrics;
    if (m_state == Loaded && m_outline && g.xMax > g.xMin && g.yMax > g.yMin) {
        const int32_t saved = showFlags();
        // drawFilledOutline would also stroke the path if it saw ShowStrokes, and draw() adds the
        // strokes itself after this call. The bit is taken out of the shared settings for the call
        // only and must be put back.
        m_charSettings.setShowFlags(saved & ~ShowStrokes);
        setAntialias(painter, !s_fastDisplay && (saved & ShowGrayscale));
        drawFilledOutline(painter);
        setAntialias(painter, false);
        m_charSettings.setShowFlags(saved);
    }
}

void QZOVffCharacter::drawFilledOutline(QPainter *painter)
{
    if (!painter)
        return;
    const int32_t show = showFlags();
    // For a loaded glyph ShowStrokes brings the pen and ShowImage the brush; with neither, nothing
    // is drawn. In the other states the placeholder is filled whatever the flags, in the status
    // colour.
    QPen pen(Qt::NoPen);
    QBrush brush(Qt::NoBrush);
    if (m_state != Loaded) {
        brush = paintBrush(10);
    } else {
        if (show & ShowStrokes)
            pen = paintPen(11);
        if (show & ShowImage)
            brush = paintBrush(10);
    }
    if (m_state != Loaded || (show & (ShowImage | ShowStrokes))) {
        painter->setPen(pen);
        painter->setBrush(brush);
        // A fill alone takes the coverage filler straight from the outline,
        // without building the painter path.
        const Qt::FillRule rule = (show & ShowWinding) ? Qt::WindingFill : Qt::OddEvenFill;
        // The shortcut is for a stale path only: one that is already built costs less to draw
        // again. If the filler declines by returning false, the path is built and drawn below.
        if (pen.style() == Qt::NoPen && m_outline && (m_flags & FlagPathStale)
            && m_outline->fillCoverage(painter, &m_paintMapping, brush, rule)) {
            painter->setPen(QPen());
            painter->setBrush(Qt::NoBrush);
            return;
        }
        painterPath(show & ShowWinding).draw(painter, pen, brush);
    }
}

void QZOVffCharacter::drawStatusText(QPainter *painter, const QString &text)
{
    if (!painter)
        return;
    const int32_t show = showFlags();
    if (show & ShowPlaceholder) {
        setAntialias(painter, !s_fastDisplay && (show & ShowAntialias));
        drawFilledOutline(painter);
        setAntialias(painter, false);
    }
    // With the placeholder shown, the text moves to the bottom of the box so as not to cover its
    // middle. TextDontClip lets a long text run beyond a small cell.
    painter->setFont(paintFont(30));
    painter->setPen(paintPen(30));
    painter->setBrush(paintBrush(30));
    const int flags = Qt::AlignHCenter | Qt::TextWordWrap | Qt::TextDontClip
        | ((show & ShowPlaceholder) ? Qt::AlignBottom : Qt::AlignVCenter);
    m_paintMapping.drawText(charBoxRect(), flags, text);
}

void QZOVffCharacter::drawLabel(QPainter *painter)
{
    if (!painter || m_label.isEmpty())
        return;
    painter->setFont(paintFont(1));
    painter->setPen(paintPen(1));
    painter->setBrush(paintBrush(1));
    m_paintMapping.drawText(charBoxRect(), Qt::AlignTop | Qt::AlignRight, m_label);
}

// Metric boxes and lines.

QRectF QZOVffCharacter::charBoxRect() const
{
    // The advance box takes both directions from the glyph's cell. The font box takes its width
    // from the cell and its height from the font. With neither flag, the width is that of the
    // whole em.
    const int32_t show = showFlags();
    double left = 0, right = 0, top = fontTopY(), bottom = fontBottomY();
    const QZOVPaintMapping &m = m_paintMapping;
    double L = 0, R = 0;
    if (show & (ShowAdvanceBox | ShowFontBox)) {
        L = deviceX(m, originX());
        R = deviceX(m, advanceX());
        if (show & ShowAdvanceBox) {
            top = topY();
            bottom = bottomY();
        }
    } else {
        // In unit coordinates the em runs from 0 to 1, so these two calls give its left and right
        // edges on the device.
        double y = 0;
        m.applyUnitScale(0, 0, &left, &y);
        m.applyUnitScale(1, 0, &right, &y);
        L = left;
        R = right;
    }
    return nonEmptyRect(QRectF(QPointF(L, deviceY(m, bottom)), QPointF(R, deviceY(m, top))));
}

QRectF QZOVffCharacter::glyphBoxRect() const
{
    const GlyphMetrics &g = m_glyphMetrics;
    return nonEmptyRect(QRectF(deviceOf(m_paintMapping, g.xMin, g.yMax), deviceOf(m_paintMapping, g.xMax, g.yMin)));
}

QRectF QZOVffCharacter::metricsRect() const
{
    // Starts from the character box and grows only for the lines switched on, since a line such as
    // the win ascent may lie outside the box.
    const QRectF box = charBoxRect();
    double left = box.left(), right = box.right(), top = box.top(), bottom = box.bottom();
    const int32_t show = showFlags();
    const QZOVPaintMapping &m = m_paintMapping;
    auto takeY = [&](double y) {
        const double Y = deviceY(m, y);
        top = std::min(top, Y);
        bottom = std::max(bottom, Y);
    };
    // The win descent is a depth, hence the minus sign: 250 means a line at -250.
    // ShowVerticalMarks appears twice because it switches both the top and the bottom line.
    const struct {
        int32_t flag;
        double y;
    } lines[] = {{ShowBaseline, baselineY()},         {ShowAscender, ascenderY()},     {ShowDescender, descenderY()},
                 {ShowTypoAscender, typoAscenderY()}, {ShowTypoDescender, typoDescenderY()},
                 {ShowWinAscent, winAscentY()},       {ShowWinDescent, -winDescentDepth()},
                 {ShowVerticalMarks, topY()},         {ShowVerticalMarks, bottomY()}};
    for (const auto &l : lines)
        if (show & l.flag)
            takeY(l.y);
    if (show & ShowAdvanceMarks)
        for (double x : {originX(), advanceX()}) {
            const double X = deviceX(m, x);
            left = std::min(left, X);
            right = std::max(right, X);
        }
    return nonEmptyRect(QRectF(QPointF(left, top), QPointF(right, bottom)));
}

QRectF QZOVffCharacter::anchorRect() const
{
    // The null rectangle stands for "no anchors"; boundingRect tests for it and leaves it out of
    // the union.
    if (!(showFlags() & ShowAnchors) || m_anchorPoints.empty())
        return QRectF(0, 0, 0, 0);
    double x0 = m_anchorPoints[0].x, x1 = x0, y0 = m_anchorPoints[0].y, y1 = y0;
    for (const AnchorPoint &a : m_anchorPoints) {
        x0 = std::min(x0, double(a.x));
        x1 = std::max(x1, double(a.x));
        y0 = std::min(y0, double(a.y));
        y1 = std::max(y1, double(a.y));
    }
    // The y values are swapped on purpose: the highest anchor in font units is the top edge on the
    // device. A single anchor has no extent at all, which is why the result passes through
    // nonEmptyRect.
    return nonEmptyRect(QRectF(deviceOf(m_paintMapping, x0, y1), deviceOf(m_paintMapping, x1, y0)));
}

QRectF QZOVffCharacter::boundingRect() const
{
    QRectF r = glyphBoxRect().united(charBoxRect()).united(metricsRect());
    const QRectF a = anchorRect();
    if (!a.isNull())
        r = r.united(a);
    // Room for what is drawn beyond the boxes, as a fraction of the em, the largest need first.
    // 0x2001C00C joins points, point and contour numbers, anchors and both kinds of marks;
    // 0x4003F72 joins strokes, boxes, baseline and metric lines. On an em of 200 device units the
    // margins are 200, 40 and 4.
    const int32_t show = showFlags();
    double margin = 0;
    if (m_charSettings.guideFlags())
        margin = 1.0;
    else if (show & 0x2001C00C)
        margin = 0.2;
    else if (show & 0x4003F72)
        margin = 0.02;
    const double dx = std::fabs(m_paintMapping.dxUnits(margin)), dy = std::fabs(m_paintMapping.dyUnits(margin));
    return r.adjusted(-dx, -dy, dx, dy);
}

void QZOVffCharacter::DrawCharBox(QPainter *painter)
{
    if (!painter || !m_paintMapping.isValid()) {
        postMessage(QStringLiteral("[WARNING] no valid input for QZOVffCharacter::DrawCharBox()."), true);
        return;
    }
    const QZOVPaintMapping &m = m_paintMapping;
    const QRectF R = charBoxRect();
    const double L = R.left(), Rr = R.right(), Tp = R.top(), Bt = R.bottom();
    const int32_t show = showFlags();
    bool lines = false;
    if (show & (ShowEmBox | ShowFontBox | ShowAdvanceBox)) {
        painter->setPen(paintPen(2));
        painter->setBrush(paintBrush(2));
        QZOVThinLines::drawRect(painter, R);
        // The em box and the font box bring the baseline with them, whether or not ShowBaseline is
        // set; the advance box is drawn without it.
        lines = !(show & ShowAdvanceBox);
    } else {
        lines = show & ShowBaseline;
    }
    if (lines) {
        const double Y = deviceY(m, baselineY());
        painter->setPen(paintPen(3));
        painter->setBrush(paintBrush(3));
        const QLineF baseline(L, Y, Rr, Y);
        QZOVThinLines::drawLines(painter, &baseline, 1);
        if (m_fontFlags & kFontHasVerticalMetrics) {
            const double X = deviceX(m, originX());
            painter->setPen(paintPen(4));
            painter->setBrush(paintBrush(4));
            const QLineF origin(X, Bt, X, Tp);
            QZOVThinLines::drawLines(painter, &origin, 1);
        }
    }
    double sx = 1, sy = 1;
    // Gives the direction of each axis, so that the marks below keep their shape when the mapping
    // is mirrored.
    m.orient(1, 1, &sx, &sy);
    const double T = markerSize();
    if (show & ShowAdvanceMarks) {
        painter->setPen(paintPen(8));
        painter->setBrush(paintBrush(8));
        const double Xo = deviceX(m, originX()), Xa = deviceX(m, advanceX()), Y = deviceY(m, baselineY());
        if (show & ShowLargeBearings) {
            bool ok = false;
            QZOVffFont *f = font();
            // Without a font the angle is 0 and the lines are upright. OpenType counts the angle
            // counter-clockwise, so a right-leaning font has a negative one: at -12 degrees the
            // line is about 149 units further right at a height of 700.
            const double a = f ? f->italicAngle(m_fontIndex, &ok) : 0.0;
            // A line through (x0, baseline) leaning along the italic angle,
            // between the glyph heights of the box's edges.
            double yTop = 0, yBottom = 0;
            // The slant holds in font units, where both axes share a scale, so the box's edges are
            // taken back to glyph heights first.
            m.fromDevice(0, Tp, nullptr, &yTop);
            m.fromDevice(0, Bt, nullptr, &yBottom);
            const double t = a == 0 ? 0.0 : std::tan(a * kPi / 180);
            for (double x0 : {originX(), advanceX()})
                painter->drawLine(QLineF(deviceOf(m, x0 - t * (yBottom - baselineY()), yBottom),
                                         deviceOf(m, x0 - t * (yTop - baselineY()), yTop)));
        } else {
            // Each mark is an upright of 2T centred on the baseline, with a foot of T/2 that
            // points away from the other mark. With T = 10 the upright is 20 long and the foot 5.
            const double Y1 = Y + T * sy, Y2 = Y - T * sy, D = T * sx / 2;
            // One call strokes each line as a call of its own would.
            const QLineF marks[] = {QLineF(Xo - D, Y1, Xo, Y1), QLineF(Xo, Y1, Xo, Y2), QLineF(Xa, Y1, Xa, Y2),
                                    QLineF(Xa, Y1, Xa + D, Y1)};
            QZOVThinLines::drawLines(painter, marks, 4);
        }
    }
    if ((show & ShowVerticalMarks) && (m_fontFlags & kFontHasVerticalMetrics)) {
        painter->setPen(paintPen(9));
        painter->setBrush(paintBrush(9));
        const double X = deviceX(m, originX()), Yt = deviceY(m, topY()), Yb = deviceY(m, bottomY());
        // The same marks turned on their side: bars of 2T across the origin at the top and bottom
        // lines, each with a tick of T/2 at one end.
        const double Xl = X - T * sx, Xr = X + T * sx, H = T * sy / 2;
        const QLineF marks[] = {QLineF(Xl, Yt - H, Xl, Yt), QLineF(Xl, Yt, Xr, Yt), QLineF(Xl, Yb + H, Xl, Yb),
                                QLineF(Xl, Yb, Xr, Yb)};
        QZOVThinLines::drawLines(painter, marks, 4);
    }
    // Each group holds the two lines that share a pen: the pen is set when either flag is on, then
    // each line is drawn by its own flag. y1 belongs to first and y2 to second.
    const struct {
        int32_t flags;
        int element;
        int32_t first, second;
        double y1, y2;
    } groups[] = {{ShowAscender | ShowDescender, 5, ShowAscender, ShowDescender, ascenderY(), descenderY()},
                  {ShowTypoAscender | ShowTypoDescender, 6, ShowTypoAscender, ShowTypoDescender, typoAscenderY(),
                   typoDescenderY()},
                  {ShowWinAscent | ShowWinDescent, 7, ShowWinAscent, ShowWinDescent, winAscentY(),
                   -winDescentDepth()}};
    for (const auto &g : groups) {
        if (!(show & g.flags))
            continue;
        painter->setPen(paintPen(g.element));
        painter->setBrush(paintBrush(g.element));
        const QLineF first(L, deviceY(m, g.y1), Rr, deviceY(m, g.y1));
        const QLineF second(L, deviceY(m, g.y2), Rr, deviceY(m, g.y2));
        if (show & g.first)
            QZOVThinLines::drawLines(painter, &first, 1);
        if (show & g.second)
            QZOVThinLines::drawLines(painter, &second, 1);
    }
}

void QZOVffCharacter::drawHints(QPainter *painter)
{
    QZOVffFont *f = font();
    if (!f || m_fontIndex == -1 || m_gid == NoGlyph)
        return;
    // The record is handed over to this method, which releases it at the end. A return added below
    // this point has to free it as well.
    StemArrays *rec = f->glyphHints(m_fontIndex, f->charIndexOfGid(m_gid, m_fontIndex));
    if (!rec) {
        std::printf("*** stem info not available ***\n");
        std::fflush(stdout);
        return;
    }
    std::printf("*** begin stem info for gid = %u ***\n", unsigned(m_gid));
    StemArraysPrint(rec);
    std::printf("*** end stem info for gid = %u ***\n", unsigned(m_gid));
    std::fflush(stdout);
    // The listing above is printed even without a painter; only the lines need one.
    if (painter) {
        const QZOVPaintMapping &m = m_paintMapping;
        painter->setPen(paintPen(19));
        double a = 0, b = 0, c = 0, d = 0;
        // From -0.5 to 1.5 in unit coordinates, so the hint lines reach half an em beyond the em
        // on every side.
        m.applyUnitScale(-0.5, 1.5, &a, &b);
        m.applyUnitScale(1.5, -0.5, &c, &d);
        const float *h = StemArraysH(rec);
        for (unsigned i = 0; h && i < StemArraysHCount(rec); ++i) {
            const double Y = deviceY(m, h[i]);
            painter->drawLine(QLineF(a, Y, c, Y));
        }
        const float *v = StemArraysV(rec);
        for (unsigned i = 0; v && i < StemArraysVCount(rec); ++i) {
            // Vertical stems are moved by the same amount as in anchorToGlyph, from the bearing to
            // the box's left edge: a stem at 30 with bearing 30 and xMin 50 is drawn at 50.
            // Heights need no such step.
            const double X = deviceX(m, v[i] - placedLsb() + m_glyphMetrics.xMin);
            painter->drawLine(QLineF(X, b, X, d));
        }
    }
    StemArraysFree(&rec);
}

// Outline strokes, numbers, anchors and selection.

void QZOVffCharacter::drawBezierOutline(QPainter *painter)
{
    QZOVOutline *o = m_state == Loaded ? m_outline : nullptr;
    const int n = o ? o->bezierPointCount() : 0;
    if (!painter || !m_paintMapping.isValid() || n <= 0)
        return;
    const int16_t *types = o->bezierTypes();
    const float *x = o->bezierXArray(), *y = o->bezierYArray();
    if (!types || !x || !y)
        return;
    painter->setPen(paintPen(11));
    painter->setBrush(paintBrush(11));
    // C is the current point, K holds the control points waiting for the end of their curve, and k
    // counts them (0 to 2).
    QPointF C(0, 0), K[2];
    int k = 0;
    // The outline decides through takeDrawWarning() whether a message may go out, so that a bad
    // glyph does not report every bad point on every repaint.
    auto warn = [&](const QString &text) {
        if (o->takeDrawWarning())
            postMessage(text, true);
    };
    const QString sequence = QStringLiteral("[WARNING] Invalid sequence of bezier points in glyph %1.").arg(m_gid);
    for (int i = 0; i < n; ++i) {
        const QPointF P = deviceOf(m_paintMapping, x[i], y[i]);
        switch (types[i]) {
        // Starts a contour and drops control points left over from the one before. No closing line
        // is added here, so a contour is closed only if its points lead back to the start.
        case RWB_FIRST:
            C = P;
            k = 0;
            break;
        case RWB_CORNER:
        case RWB_TANGENT:
            // A point on the curve ends a segment: two waiting control points make a cubic, none a
            // straight line. One alone fits neither, so nothing is drawn and C stays where it was.
            if (k == 2) {
                QPainterPath path(C);
                path.cubicTo(K[0], K[1], P);
                painter->drawPath(path);
                C = P;
                k = 0;
            } else if (k == 1) {
                warn(sequence);
            } else {
                painter->drawLine(QLineF(C, P));
                C = P;
            }
            break;
        case RWB_CURVE:
            // A cubic has two control points; a third in a row is reported and dropped, which also
            // keeps K from being overrun.
            if (k == 2)
                warn(sequence);
            else
                K[k++] = P;
            break;
        default:
            warn(QStringLiteral("[WARNING] Invalid point type %1 in glyph %2.").arg(types[i]).arg(m_gid));
            break;
        }
    }
}

void QZOVffCharacter::drawNumberAt(double x, double y, int n)
{
    m_paintMapping.drawText(deviceOf(m_paintMapping, x, y), QString::number(n));
}

void QZOVffCharacter::drawPointNumbers(QPainter *painter)
{
    if (!painter || !m_paintMapping.isValid())
        return;
    painter->setFont(paintFont(26));
    painter->setPen(paintPen(26));
    painter->setBrush(paintBrush(26));
    QZOVOutline *o = m_state == Loaded ? m_outline : nullptr;
    const int n = o ? o->pointCount() : 0;
    const int16_t *types = o ? o->pointTypes() : nullptr;
    const float *x = o ? o->xArray() : nullptr, *y = o ? o->yArray() : nullptr;
    if (n <= 0 || !types || !x || !y)
        return;
    // s is the index where the current contour starts, -1 before the first. The numbers run on
    // through all contours and are not array indices once a point has been skipped.
    int s = -1, number = 0;
    for (int i = 0; i < n; ++i) {
        if (types[i] == RWB_FIRST)
            s = i;
        // The end of the array is tested first, so that types[i + 1] is not read beyond it.
        const bool lastOfContour = i == n - 1 || types[i + 1] == RWB_FIRST;
        // A last point lying on the contour's start is the same point to the eye and gets no
        // number. Five points with the fifth on the first are numbered 0 to 3, and the next
        // contour goes on with 4. The test i != s keeps a contour of one point numbered.
        if (s >= 0 && i != s && lastOfContour && x[i] == x[s] && y[i] == y[s])
            continue;
        drawNumberAt(x[i], y[i], number++);
    }
}

void QZOVffCharacter::drawContourNumbers(QPainter *painter)
{
    QZOVOutline *o = m_state == Loaded ? m_outline : nullptr;
    if (!painter || !m_paintMapping.isValid() || !o || !o->pointTypes() || !o->xArray() || !o->yArray())
        return;
    painter->setFont(paintFont(25));
    painter->setPen(paintPen(25));
    painter->setBrush(paintBrush(25));
    const float *x = o->xArray(), *y = o->yArray();
    int first = -1, last = -1;
    // Runs until contourRange finds no further contour. Contours are numbered from 1, each at its
    // first point, while point numbers start at 0.
    for (int c = 0; o->contourRange(c, &first, &last); ++c)
        drawNumberAt(x[first], y[first], c + 1);
}

void QZOVffCharacter::drawAnchorMarks(QPainter *painter)
{
    if (!(showFlags() & ShowAnchors) || !m_paintMapping.isValid() || m_anchorPoints.empty() || !painter)
        return;
    painter->setPen(paintPen(27));
    painter->setBrush(paintBrush(27));
    for (const AnchorPoint &a : m_anchorPoints)
        drawPointMarker(painter, &m_paintMapping, a.x, a.y, 101);
}

void QZOVffCharacter::drawAnchorLabels(QPainter *painter)
{
    if (!(showFlags() & ShowAnchors) || !m_paintMapping.isValid() || m_anchorPoints.empty() || !painter)
        return;
    painter->setFont(paintFont(28));
    painter->setPen(paintPen(28));
    painter->setBrush(paintBrush(28));
    for (const AnchorPoint &a : m_anchorPoints)
        drawNumberAt(a.x, a.y, a.label);
}

namespace {

void cyclePenStyle(QPainter *painter)
{
    QPen pen = painter->pen();
    // Solid, dashed, dotted and round again, so that neighbouring highlighted selections can be
    // told apart.
    switch (pen.style()) {
    case Qt::SolidLine:
        pen.setStyle(Qt::DashLine);
        break;
    case Qt::DashLine:
        pen.setStyle(Qt::DotLine);
        break;
    default:
        pen.setStyle(Qt::SolidLine);
        break;
    }
    painter->setPen(pen);
}

} // namespace

void QZOVffCharacter::drawSelection(QPainter *painter)
{
    QZOVOutline *o = m_state == Loaded ? m_outline : nullptr;
    if (!o || !painter)
        return;
    painter->setPen(paintPen(12));
    painter->setBrush(paintBrush(12));
    o->drawSelection(painter, &m_paintMapping);
    // highlightList() makes the supplementary data on first use, so this test also keeps a mere
    // repaint from allocating it.
    if (!m_supData)
        return;
    for (QZOVOutlineSelection *s : *highlightList()) {
        // The style changes before the null test, so an empty entry uses up its turn and the
        // others keep the style of their place in the list.
        cyclePenStyle(painter);
        if (s)
            o->drawSelection(*s, painter, &m_paintMapping);
    }
}

void QZOVffCharacter::drawGuides(QPainter *painter)
{
    const int32_t guides = m_charSettings.guideFlags();
    if (!painter || !m_supData || !(guides & 0xF))
        return;
    const ZovGuidelines *set = &m_supData->guidelines;
    const GlyphMetrics &gm = m_glyphMetrics;
    // Filled by position: the order has to match the fields of GuideGlyphValues, and since all
    // values are numbers the compiler would not notice two swapped ones.
    const GuideGlyphValues g{m_fontMetrics.unitsPerEm, baselineY(), descenderY(), ascenderY(), gm.xMin,
                             gm.xMax, originX(), advanceX(), gm.yMin, gm.yMax, topY(), bottomY()};
    // The order of the table is the order of painting, not that of the bits: the grid comes first
    // so that the guidelines lie on top of it.
    const struct {
        int32_t flag;
        int element;
        void (*draw)(const ZovGuidelines *, QPainter *, const QZOVPaintMapping *, const GuideGlyphValues &);
    } layers[] = {{0x4, 21, drawGuideGrid},
                  {0x1, 22, drawHorizontalGuides},
                  {0x2, 23, drawVerticalGuides},
                  {0x8, 24, drawGuideLines}};
    for (const auto &l : layers) {
        if (!(guides & l.flag))
            continue;
        painter->setPen(paintPen(l.element));
        l.draw(set, painter, &m_paintMapping, g);
    }
}

namespace {

// The glyph editor's target outline settings, read where this floor can:
// straight from the store, with the editor's defaults and limits.
struct TargetSettings {
    // These values stand whenever the store has no entry or one outside the limits in read().
    int format = 12;
    int grid = 1000;
    float tolerance = 15.0f;
    int showFlags = 2;

    void read(const QString &prefix)
    {
        const QString base = prefix + QStringLiteral("/targetoutline/");
        format = QZOVSettings::intValue(base + QStringLiteral("format"), format);
        // A grid below 1 or above 1048576 is ignored and the default stays. The tolerance is
        // treated likewise, and a NaN there fails both comparisons. The format is not checked here
        // but in convertToTarget.
        const int g = QZOVSettings::intValue(base + QStringLiteral("grid"), grid);
        if (g >= 1 && g <= (1 << 20))
            grid = g;
        bool ok = false;
        const double t = QZOVSettings::value(base + QStringLiteral("tolerance"), double(tolerance)).toDouble(&ok);
        if (ok && t >= 0 && t <= 1.0e6)
            tolerance = float(t);
        showFlags = QZOVSettings::intValue(base + QStringLiteral("showflags"), showFlags);
    }
};

int convertToTarget(RwbCharacter *copy, const TargetSettings &t)
{
    // Converts the record in place and returns 0 on success; 101 stands for a target format
    // outside 12 to 19 or a source kind not handled below.
    if (t.format < 12 || t.format > 19)
        return 101;
    // Formats 13 to 15 take the quadratic branch, 12 and 16 to 19 the other. Only a source of kind
    // RWB_FORMAT_ZR makes use of the tolerance; the other two kinds need just the grid.
    const bool quadratic = t.format >= 13 && t.format <= 15;
    switch (rwb_kxytype(copy)) {
    case RWB_FORMAT_ZR:
        return quadratic ? rwb_zrtoqq_grid(copy, t.grid, 0, t.tolerance) : rwb_zrtobe_grid(copy, t.grid, 0, t.tolerance);
    case RWB_FORMAT_BE:
        return quadratic ? rwb_grid_betoqq(copy, t.grid) : rwb_grid_be(copy, t.grid);
    case RWB_FORMAT_QQ:
        return quadratic ? rwb_grid_qq(copy, t.grid) : rwb_grid_qqtobe(copy, t.grid);
    default:
        return 101;
    }
}

} // namespace

void QZOVffCharacter::drawTargetOutline(QPainter *painter, bool antialias)
{
    QZOVOutline *o = m_state == Loaded ? m_outline : nullptr;
    if (!painter || !o)
        return;
    // The conversion rewrites the record it is given, so it works on a clone and the displayed
    // outline keeps its points.
    RwbCharacter *copy = rwb_clone(o->rwbCharacter());
    if (!copy)
        return;
    TargetSettings t;
    // Read on every paint, so a changed setting shows at the next repaint without any notice to
    // the character.
    t.read(QStringLiteral("/tool/gedt/func"));
    const int guides = m_charSettings.guideFlags();
    // Null when the conversion or the building of the outline fails; nothing is drawn then, and
    // the clone is still released below.
    QZOVOutline *target = convertToTarget(copy, t) == 0 ? QZOVOutline::fromRecord(copy) : nullptr;
    if (target) {
        // A path of its own, because m_painterPath is the cache of the displayed outline and must
        // not take the target's shape.
        QZOVPainterPath path;
        target->buildPainterPath(&path, &m_paintMapping);
        const QBrush brush = (guides & 0x400) ? paintBrush(29) : QBrush(Qt::NoBrush);
        const QPen pen = (guides & 0x800) ? paintPen(29) : QPen(Qt::NoPen);
        painter->setBrush(brush);
        painter->setPen(pen);
        setAntialias(painter, antialias);
        path.draw(painter, pen, brush);
        setAntialias(painter, false);
        // The target's points are drawn only together with its stroke, and only if the stored
        // flags ask for them. They use settings read for this one call, so the glyph's own
        // settings stay unchanged.
        if ((guides & 0x800) && (t.showFlags & 0x04)) {
            QZOVCharSettings background(2);
            background.exchange(QStringLiteral("/tool/gedt/bkg"), false);
            target->drawOutline(painter, &m_paintMapping, &background);
        }
        delete target;
    }
    rwb_delete(&copy);
}
