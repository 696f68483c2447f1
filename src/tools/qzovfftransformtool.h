#pragma once
// The base of the transform tools (shift; scale, rotate and affine): one
// affine matrix in glyph units, what it stands for, and option flags for
// the outline's shift, applied to the selected points as one undo step.
// Its panels exchange matrix and flags with it, each side telling only a
// real change.
#include "qzovffcharacterfunction.h"
#include "qzovfftransformwidgets.h"

#include <QTransform>

class QZOVffFuncCharTransform : public QZOVffCharacterFunction, public QZOVffTransformFunction
{
    Q_OBJECT
public:
    enum Mode { None = 0, Shift = 1, Scale = 2, ScaleIntelligent = 3, Rotate = 4, Mirror = 5, Affine = 6 };

    QZOVffFuncCharTransform(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    const QTransform &matrix() const { return m_matrix; }
    int mode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }
    int transformFlags() const override { return m_flags; }
    void setTransformFlagBits(bool on, int bits);
    bool resetAfterExecute() const { return m_resetAfterExecute; }
    void setResetAfterExecute(bool on) { m_resetAfterExecute = on; }
    // The undo label of an execution in the current mode.
    QString modeLabel() const;

    int executableState() override;
    QZOVOutline *editOutline(QZOVOutline *outline) override;

    // A matrix between the editor scene and glyph units, through the
    // character's paint mapping; the identity without a character.
    QTransform toCharacterMatrix(const QTransform &scene) const override;
    QTransform toSceneMatrix(const QTransform &glyph) const override;
    static QTransform translationMatrix(double dx, double dy) { return QTransform(1, 0, 0, 1, dx, dy); }
    static QTransform translationMatrix(const QPointF &d) { return translationMatrix(d.x(), d.y()); }
    // Scene matrices about the centre of the character's selection (the
    // scene's origin without a character or a selection box).
    QTransform scaleMatrix(double fx, double fy) const override;
    QTransform rotationMatrix(double degrees) const override;
    // Connects a panel to this tool (or lets it go) and brings it up to date.
    void connectWidget(QZOVffTransformWidget *panel, bool on);

    QZOVEditorFunction *editorFunction() override { return this; }
    QTransform transformMatrix() const override { return m_matrix; }
    bool resetsAfterTransform() const override { return m_resetAfterExecute; }

public slots:
    void transform();
    void transformAndReset();
    void setMatrix(const QTransform &m);
    void setTransformFlags(int flags);

signals:
    void matrixChanged(const QTransform &m);
    void transformFlagsChanged(int flags);

private:
    QPointF selectionCentre() const;
    // Glyph units to scene; false when the mapping cannot be inverted.
    bool glyphToScene(QTransform *g) const;

    QTransform m_matrix;
    int m_mode = None;
    int m_flags = 0;
    bool m_resetAfterExecute = true;
};
