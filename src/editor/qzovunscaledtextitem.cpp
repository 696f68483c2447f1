/*
 * Draws text labels and the sheet behind a scene, and finds which handle of a rectangle a point
 * hits. The text item's setters skip unchanged values and can bracket a change between
 * beginUpdate() and finishUpdate(); its paint() places the text through a paint mapping. The
 * handle lookup is a plain function that keeps no state.
 */
#include "qzovunscaledtextitem.h"

#include <QFontMetricsF>

#include "qzovpaintmapping.h"

#include <QColor>
#include <QPainter>

#include <algorithm>

QZOVUnscaledTextItem::QZOVUnscaledTextItem(QGraphicsItem *parent, QZOVGraphicsEditorScene *scene)
    : QZOVGraphicsEditorItem(parent)
{
    // A child item belongs to its parent's scene already, so only a parentless one is added.
    if (scene && !parent)
        scene->addEditorItem(this);
}

void QZOVUnscaledTextItem::setText(const QString &text, bool withinUpdate)
{
    if (text == m_text)
        return;
    // finishUpdate() runs only if beginUpdate() was called and returned true, which keeps the pair
    // balanced.
    const bool bracketed = withinUpdate && beginUpdate();
    m_text = text;
    if (bracketed)
        finishUpdate();
}

void QZOVUnscaledTextItem::setRect(const QRectF &rect, bool withinUpdate)
{
    // qFuzzyCompare() is relative and fails against zero, hence the added 1. The isNull() test
    // still tells an empty-sized rectangle from one with a tiny size.
    if (qFuzzyCompare(rect.x() + 1, m_rect.x() + 1) && qFuzzyCompare(rect.y() + 1, m_rect.y() + 1)
        && qFuzzyCompare(rect.width() + 1, m_rect.width() + 1) && qFuzzyCompare(rect.height() + 1, m_rect.height() + 1)
        && rect.isNull() == m_rect.isNull())
        return;
    const bool bracketed = withinUpdate && beginUpdate();
    // boundingRect() returns m_rect, so the scene has to be told before it changes.
    if (!bracketed)
        prepareGeometryChange();
    m_rect = rect;
    if (bracketed)
        finishUpdate();
}

void QZOVUnscaledTextItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!painter)
        return;
    QZOVPaintMapping mapping;
    mapping.setPainter(painter);
    // A text wider than its rectangle would run into its neighbours' (the
    // labels of a collection's members differ only at their end): it loses
    // its middle instead, on one line.
    const QTransform &m = mapping.textMatrix();
    // The width must be in the units of the font metrics: a matrix that halves sizes gives a
    // rectangle of width 100 a room of 200.
    const qreal room = (m.isIdentity() ? m_rect : m.inverted().mapRect(m_rect).normalized()).width();
    const QFontMetricsF metrics(painter->font());
    if (metrics.horizontalAdvance(m_text) <= room) {
        mapping.drawText(m_rect, TextFlags, m_text);
        return;
    }
    const QString shown = metrics.elidedText(m_text, Qt::ElideMiddle, room);
    mapping.drawText(m_rect, TextFlags & ~(Qt::TextWordWrap | Qt::TextWrapAnywhere), shown);
}

void QZOVSceneRectDisplay::draw(QPainter *painter, const QRectF &exposed, QGraphicsView *)
{
    if (!painter || !scene())
        return;
    painter->save();
    painter->setPen(Qt::NoPen);
    // The blue must come first, or it would cover the white sheet.
    painter->fillRect(exposed, QColor(Qt::blue).lighter(190));
    painter->fillRect(scene()->sceneRect(), Qt::white);
    painter->restore();
}

int rectHandleAt(const QRectF &rect, qreal mx, qreal my, const QPointF &point)
{
    // Accepts rectangles with negative width or height.
    const qreal left = std::min(rect.left(), rect.right()), right = std::max(rect.left(), rect.right());
    const qreal top = std::min(rect.top(), rect.bottom()), bottom = std::max(rect.top(), rect.bottom());
    const qreal x = point.x(), y = point.y();
    if (x < left - 2 * mx || x > right + 2 * mx || y < top - 2 * my || y > bottom + 2 * my)
        return -1;
    if (x < left - mx || x > right + mx || y < top - my || y > bottom + my)
        return 18;
    // For a square from 0 to 100 with margins of 5, the inner span runs from 5 to 95 and splits at
    // 35 and 65. Point (50, 50) gives 0, (50, 3) gives 6 and (20, 3) gives 10.
    const qreal L2 = left + mx, R1 = right - mx, T2 = top + my, B1 = bottom - my;
    const qreal tx = (R1 - L2) / 3, X1 = L2 + tx, X2 = X1 + tx;
    const qreal ty = (B1 - T2) / 3, Y1 = T2 + ty, Y2 = Y1 + ty;
    // Rows: y <= T2, <= Y1, < Y2, < B1, else.
    auto edgeRow = [&](int top_, int upper, int middle, int lower, int bottom_) {
        if (y <= T2)
            return top_;
        if (y <= Y1)
            return upper;
        if (y < Y2)
            return middle;
        if (y < B1)
            return lower;
        return bottom_;
    };
    // Columns in the order of the table, so that a rectangle narrower than
    // its margins still gives one answer.
    if (x <= L2)
        return edgeRow(2, 12, 7, 14, 4);
    if (x <= X1)
        return y <= T2 ? 10 : y >= B1 ? 16 : 1;
    if (x < X2)
        return edgeRow(6, 1, 0, 1, 9);
    if (x < R1)
        return y <= T2 ? 11 : y >= B1 ? 17 : 1;
    // In a rectangle 6 wide with margin 5, L2 is 5 and R1 is 1: x = 3 already matched the left
    // column, and only x above 5 gets here.
    return edgeRow(3, 13, 8, 15, 5);
}
