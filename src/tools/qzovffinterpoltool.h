#pragma once
// The Interpolation tool: a blend of two glyphs of any open fonts (or of
// their chosen contours) appended to the edited glyph. Execute starts a live
// preview with a control window of factor and offset sliders; Execute there
// commits the blend as one undo step, Cancel puts the glyph back as it was.
// In In-Glyph mode both sources are contours of the edited glyph picked with
// the mouse: the left button for the first, Shift or the middle button for
// the second, a click on empty space starting a rubber band.
#include "qzovffchartooltemplates.h"
#include "qzovffinterpolpanels.h"
#include "qzovtoolparameters.h"

#include <QPainterPath>
#include <QPointer>

#include <memory>

class QGraphicsSceneMouseEvent;
class QZOVffCharacter;
class QZOVInterpolMarks;
struct RwbCharacter;

class QZOVffFuncCharInterpol
    : public QZOVffFuncCharParDockTool<QZOVffInterpolParameter, QZOVffInterpolParamWidget>
{
    Q_OBJECT
public:
    enum { Running = 8 };

    QZOVffFuncCharInterpol(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);
    ~QZOVffFuncCharInterpol() override;

    void installActions(QWidget *window, bool remove) override;
    void exchangeSettings(bool write) override;
    QZOVOutline *editOutline(QZOVOutline *outline) override;
    void characterUpdated() override;
    int parameterState() override;
    void parameterUpdated() override;
    void updateViewAttributes(QWidget *view, bool remove) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    // 0 the first source, 1 the second, -1 a button that picks nothing.
    static int sourceOfMouseEvent(const QGraphicsSceneMouseEvent *event);

    bool isRunning() const { return m_parameter.flags & Running; }
    bool hasPreparedSources() const { return m_prepared[0] && m_prepared[1]; }
    unsigned blendMode() const { return m_blendMode; }
    QZOVffInterpolControl *controlWindow() const { return m_control; }
    bool isPicking() const { return m_pending; }
    // The edited glyph's contours marked for source i, empty while none are.
    QPainterPath markPath(int i) const;

public slots:
    void updateActivities() override;
    void cancel() override;
    void execute() override;
    void watchBaseFormat();
    void setParameter(const QZOVffInterpolParameter &p) { QZOVffFuncCharParDockTool::setParameter(p); }

signals:
    void parameterChanged(QZOVffInterpolParameter p);

protected:
    void emitParameterChanged(const QZOVffInterpolParameter &p) override { emit parameterChanged(p); }
    void connectWidget(QZOVffInterpolParamWidget *panel) override;

private:
    void syncSource(int i);
    void prepareSources();
    void dropPrepared();
    void restorePreview(QZOVOutline *o);
    void forgetPreview();
    bool inGlyphActive() const;
    // A hit test of the edited glyph for source i at p (or in the rectangle
    // p, q); on a hit the copy's contours of the source are the result.
    bool pick(QZOVffInterpolParameter &p, int i, const QGraphicsSceneMouseEvent *event, const QPointF &at,
              const QPointF *to, double tolerance) const;
    void updateMarks();

    std::unique_ptr<QZOVffCharacter> m_source[2];
    RwbCharacter *m_prepared[2] = {};
    unsigned m_blendMode = 7;
    QZOVOutline *m_preview = nullptr;
    int m_previewCount = -1;
    double m_previewLsb = 0;
    double m_previewWidth = 0;
    QPointer<QZOVffInterpolControl> m_control;
    // A press in In-Glyph mode met no contour: the release picks by rectangle.
    bool m_pending = false;
    QPointer<QZOVInterpolMarks> m_marks[2];
};
