#pragma once
// The on-canvas handle frame of the scale, rotate and affine tool: the
// selected contours of the glyph in their selection rectangle, drawn
// untransformed and shown through the item's transform, which a drag of a
// corner, an edge, the inside or the ring round the frame replaces. The tool
// reads that transform back as its matrix.
#include "qzovgraphicseditorscene.h"
#include "qzovpainterpath.h"
#include "qzovpaintmapping.h"

#include <QRectF>
#include <QTransform>

class QZOVffCharacterItem;

class QZOVAffineTemplate : public QZOVGraphicsEditorItem
{
public:
    // Handle (action) codes of a drag.
    enum Handle {
        NoHandle = 0,
        TopLeft = 1,
        Top = 2,
        TopRight = 3,
        Left = 4,
        Right = 5,
        BottomLeft = 6,
        Bottom = 7,
        BottomRight = 8,
        Rotate = 9,
        Move = 10,
        ShearLeft = 11,
        ShearRight = 12,
        ShearTop = 13,
        ShearBottom = 14,
    };

    // The tool's mode: 2 scale, 3 scale intelligent, 4 rotate, 6 affine.
    QZOVAffineTemplate(QZOVffCharacterItem *item, int mode, QGraphicsItem *parent = nullptr);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // A drag starts at a scene position and runs until the tool clears it.
    void press(const QPointF &scenePos);
    // True when the item's transform changed.
    bool drag(const QPointF &scenePos, bool shift);
    void updateCursor(const QPointF &scenePos);
    bool hasHandle() const { return m_handle != NoHandle; }
    int handle() const { return m_handle; }
    void clearHandle() { m_handle = NoHandle; }

    int mode() const { return m_mode; }
    bool canMove() const { return m_mode == 2 || m_mode == 3 || m_mode == 6; }
    bool canScale() const { return canMove(); }
    bool canRotate() const { return m_mode == 4 || m_mode == 6; }
    bool canShear() const { return m_mode == 6; }
    // The handle of a region (rectHandleRegion) after the mode's filter.
    int handleAction(int region) const;
    // The frame in scene coordinates; invalid without a selection box.
    const QRectF &frame() const { return m_rect; }
    const QZOVPainterPath &path() const { return m_path; }

private:
    bool hasFrame() const { return m_rect.width() > 0 && m_rect.height() > 0; }
    int regionAt(const QPointF &itemPos) const;

    QZOVPaintMapping m_mapping;
    QZOVPainterPath m_path;
    QRectF m_rect;
    QPointF m_pressPoint;
    QTransform m_pressMatrix;
    int m_handle = NoHandle;
    int m_mode;
};
