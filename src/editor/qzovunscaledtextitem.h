#pragma once
// Three small pieces that functions and windows put on an editor scene or
// compute against it: a text shown inside a scene rectangle but drawn at
// the screen's pixel size at every zoom, the scene rectangle shown as a
// white sheet on light blue, and the handle regions of a rectangle.
#include "qzovgraphicseditorscene.h"

#include <QFont>
#include <QRectF>
#include <QString>

class QZOVUnscaledTextItem : public QZOVGraphicsEditorItem
{
public:
    // Centred, at the bottom, wrapped anywhere, unclipped.
    static constexpr int TextFlags = 0x3244;

    QZOVUnscaledTextItem(QGraphicsItem *parent = nullptr, QZOVGraphicsEditorScene *scene = nullptr);

    const QString &text() const { return m_text; }
    const QFont &font() const { return m_font; }
    void setFont(const QFont &font) { m_font = font; }
    QRectF rect() const { return m_rect; }
    void setText(const QString &text, bool withinUpdate);
    void setRect(const QRectF &rect, bool withinUpdate);

    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QString m_text;
    QFont m_font;
    QRectF m_rect;
};

class QZOVSceneRectDisplay : public QZOVGraphicsEditorGroundItem
{
public:
    void draw(QPainter *painter, const QRectF &exposed, QGraphicsView *view) override;
};

// Which handle region of a rectangle a point is in: -1 outside the
// rectangle grown by twice the margins, 18 in the ring between once and
// twice the margins, 2 to 5 the corners, 6 to 9 the edge middles, 10 to 17
// the outer thirds of the edges, 0 the centre and 1 the rest inside.
int rectHandleAt(const QRectF &rect, qreal marginX, qreal marginY, const QPointF &point);
