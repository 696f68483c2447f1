#pragma once
// Cross hairs over the glyph editor's scene: a horizontal and a vertical
// line through the mouse position, across the whole scene, for lining up
// points by eye. The View menu's "Cross Hairs" turns them on and off; they
// take no mouse event from the tools.
#include "qzovgraphicseditorscene.h"

#include <QPointF>

class QAction;

class QZOVGraphicsCrossHairs : public QZOVGraphicsEditorItem
{
public:
    QZOVGraphicsCrossHairs();

    // A scene position.
    void setPosition(const QPointF &position) { m_position = position; }
    const QPointF &position() const { return m_position; }
    // Repaints the lines where they were drawn last and where they are now,
    // and takes in a scene area that has grown or moved since.
    void refresh();

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QRectF sceneArea() const;
    // The two thin strips that the lines through a position cover.
    void updateStrips(const QPointF &at);

    QPointF m_position;
    // The scene area the item last reported as its bounds.
    QRectF m_area;
    QPointF m_painted;
    bool m_wasPainted = false;
};

class QZOVFuncCrossHairs : public QZOVGraphicsEditorFunction
{
    Q_OBJECT
public:
    explicit QZOVFuncCrossHairs(QZOVGraphicsEditorScene *scene = nullptr, QObject *parent = nullptr);
    ~QZOVFuncCrossHairs() override;

    QAction *action() const { return m_action; }
    QZOVGraphicsCrossHairs *crossHairs() const { return m_crossHairs; }

    void installActions(QWidget *window, bool remove) override;
    void updateViewAttributes(QWidget *view, bool remove) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;

public slots:
    void activateCrossHairs(bool on);

private:
    QAction *m_action = nullptr;
    QZOVGraphicsCrossHairs *m_crossHairs = nullptr;
};
