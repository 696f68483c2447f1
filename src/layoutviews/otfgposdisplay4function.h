#pragma once
// The anchor drag of the mark attachment view: a press grabs a base with its
// mark (at their common anchor point) or a mark (at its body); a drag moves
// the anchor of every pair of the preview that shows the same glyph with the
// same anchor class, and the end of the drag reports the new anchor point.
#include "qzovffcharacter.h"
#include "qzovfftextfunction.h"

#include <QPointF>

class QZOVffCharacterItem;

bool sameAnchor(const QZOVffCharacter::AnchorPoint &a, const QZOVffCharacter::AnchorPoint &b);

class OTFGPOSDisplay4Function : public QZOVffTextFunction
{
    Q_OBJECT
public:
    explicit OTFGPOSDisplay4Function(QZOVffItemText *text, QZOVGraphicsEditorScene *scene = nullptr,
                                     QObject *parent = nullptr);

    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

    bool isDragging() const { return !m_selected.isEmpty(); }
    const QZOVffCharacter::AnchorPoint &currentAnchor() const { return m_current; }
    const QZOVffCharacter::AnchorPoint &startAnchor() const { return m_start; }
    // The start anchor moved by a drag of (dx, dy) pixels through the mapping,
    // reversed for a body grab, rounded half away from zero.
    static QZOVffCharacter::AnchorPoint movedAnchor(const QZOVffCharacter::AnchorPoint &start,
                                                    const QZOVPaintMapping &mapping, double dx, double dy,
                                                    bool body);
    // Places the mark item so that its anchor lies on the base's.
    static void placeMark(QZOVffCharacterItem *base, QZOVffCharacterItem *mark);

signals:
    void selectionChanged(const QList<QZOVffItemText::Selection> &grabbed);
    void parameterMoved(const QZOVffCharacter::AnchorPoint &anchor);
    void parameterChanged(const QZOVffCharacter::AnchorPoint &anchor);

public slots:
    void executeParameter(const QZOVffCharacter::AnchorPoint &anchor);

private:
    bool grab(const QPointF &scenePoint, double pickDistance);
    bool moveTo(const QPointF &scenePoint);
    void endDrag();
    void applyAnchor(QZOVffCharacterItem *changed, QZOVffCharacterItem *base, QZOVffCharacterItem *mark);

    QZOVffCharacter::AnchorPoint m_current;
    QZOVffCharacter::AnchorPoint m_start;
    QPointF m_pressPoint;
};
