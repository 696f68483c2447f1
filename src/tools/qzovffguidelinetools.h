#pragma once
// The Guidelines tool, which edits the glyph's guideline set (font lines,
// metric switches, em square, italic angle and the guidelines laid with the
// mouse) and stores it into the glyph, and the adjust tool, which moves the
// selected points onto those guidelines. Guideline positions are drawing
// coordinates: a point's record x plus its left side bearing less the
// record's x minimum.
#include "guidelinedrivers.h"
#include "qzovffchartooltemplates.h"
#include "qzovffshapepanels.h"
#include "qzovguidelinesparamwidget.h"

#include <QPointF>

class QZOVffFuncGuidelines : public QZOVffFuncCharParDockTool<ZovGuidelines, QZOVGuidelinesParamWidget>
{
    Q_OBJECT
public:
    QZOVffFuncGuidelines(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);
    ~QZOVffFuncGuidelines() override;

    void updateActivities() override;
    void exchangeSettings(bool write) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void characterUpdated() override;
    void emSizeChanged(double oldEm, double newEm) override;
    int parameterState() override { return 1; }

    int pendingPoint() const { return m_pending; }
    int mouseAction() const { return m_action; }
    // Words at an em of 15000, as the settings keep them.
    const ZovGuidelines &baseParameter() const { return m_base; }

    // The line positions (words 0-7, 14-21) and the em square's size and
    // offset (24, 25) times newEm / oldEm, each 0 counting as 15000,
    // rounded halves away from zero; unset lines stay unset.
    static void scaleLines(ZovGuidelines &set, double oldEm, double newEm);

public slots:
    void execute() override;
    void reset() override;
    // Takes its own copy of the set's guidelines: a sender's entries are
    // its own.
    void setParameter(const ZovGuidelines &p);

signals:
    void parameterChanged(ZovGuidelines p);

protected:
    void emitParameterChanged(const ZovGuidelines &p) override { emit parameterChanged(p); }
    void connectWidget(QZOVGuidelinesParamWidget *panel) override;

private:
    void resetInto(ZovGuidelines &set) const;
    void rebaseLines(double em);
    void storeFrameAndWords();
    // A Control drag's item update ends whatever else happens.
    void endDrag();

    int m_pending = -1;
    QPointF m_press;
    int m_action = -1;
    bool m_dragging = false;
    ZovGuidelines m_base;
};

class QZOVffFuncGlAdjust : public QZOVffFuncCharParDockTool<ZovGlAdjustParam, QZOVGlAdjustParamWidget>
{
    Q_OBJECT
public:
    QZOVffFuncGlAdjust(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    void updateActivities() override;
    void exchangeSettings(bool write) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    QZOVOutline *editOutline(QZOVOutline *outline) override;
    int parameterState() override { return 1; }

public slots:
    void setParameter(const ZovGlAdjustParam &p) { QZOVffFuncCharParDockTool::setParameter(p); }

signals:
    void parameterChanged(ZovGlAdjustParam p);

protected:
    void emitParameterChanged(const ZovGlAdjustParam &p) override { emit parameterChanged(p); }
    void connectWidget(QZOVGlAdjustParamWidget *panel) override;
};
