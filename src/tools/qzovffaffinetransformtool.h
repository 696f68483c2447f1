#pragma once
// The scale, rotate and affine tool: three exclusive actions, each a mode
// with an on-canvas handle frame over the selection and a panel of its own.
// Dragging the frame's handles or typing into the panel sets the matrix;
// executing applies it to the selected points and, as a rule, resets it.
#include "qzovfftransformtool.h"

class QAction;
class QZOVAffineTemplate;

class QZOVffFuncCharAffineTransform : public QZOVffFuncCharTransform
{
    Q_OBJECT
public:
    QZOVffFuncCharAffineTransform(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene,
                                  QObject *parent = nullptr);
    ~QZOVffFuncCharAffineTransform() override;

    QAction *scaleAction() const { return m_scaleAction; }
    QAction *rotateAction() const { return m_rotateAction; }
    QAction *affineAction() const { return m_affineAction; }
    QZOVAffineTemplate *affineTemplate() const { return m_template; }

    void registerShortcuts() override;
    void joinActionGroups(bool leave) override;
    void installActions(QWidget *window, bool remove) override;
    int executableState() override;
    QZOVOutline *editOutline(QZOVOutline *outline) override;
    void itemChanged(QGraphicsItem *item, const QRectF &area) override;
    void sceneChanged(bool leaving) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

    // Enters (on) or leaves a mode, forcing the selection level into
    // lowest to 4 on entry.
    void activateMode(bool on, int mode, int lowestLevel);
    // Rebuilds the frame for the current mode, with the matrix that goes
    // with that mode.
    void updateTemplate();
    // The angle in degrees, in the sense in which it is typed, of a matrix
    // in glyph units that is a rotation; 0 for any other matrix.
    double typedAngle(const QTransform &glyph) const;

public slots:
    void activateScaleMode(bool on);
    void activateScaleIntelligentMode(bool on);
    void activateRotateMode(bool on);
    void activateAffineMode(bool on);
    void setTemplateMatrix(const QTransform &m);

    // Whether the matrix may touch the outline: finite, invertible, and
    // keeping the selection within a million units.
    bool isApplicable(QZOVOutline *outline) const;

private:
    void removeTemplate();

    QZOVAffineTemplate *m_template = nullptr;
    Qt::MouseButtons m_pressButtons;
    Qt::KeyboardModifiers m_pressModifiers;
    QAction *m_scaleAction = nullptr;
    QAction *m_scaleIntelligentAction = nullptr; // no action enters that mode
    QAction *m_rotateAction = nullptr;
    QAction *m_affineAction = nullptr;
};
