#pragma once
// The construct tool: a shape picked in the panel and dragged into the
// glyph with the left button, shown as it follows the drag and made one
// undo step when the button is released.
#include "qzovffchartooltemplates.h"
#include "qzovffshapepanels.h"
#include "qzovtoolparameters.h"

class QZOVffFuncCharConstruct : public QZOVffFuncCharParDockTool<ConstructParam, QZOVffConstructParamWidget>
{
    Q_OBJECT
public:
    QZOVffFuncCharConstruct(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    void exchangeSettings(bool write) override;
    int parameterState() override;
    QZOVOutline *editOutline(QZOVOutline *outline) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    bool dragging() const { return m_dragging; }

public slots:
    void updateActivities() override;
    void setParameter(const ConstructParam &p) { QZOVffFuncCharParDockTool::setParameter(p); }

signals:
    void parameterChanged(const ConstructParam &p);

protected:
    void emitParameterChanged(const ConstructParam &p) override { emit parameterChanged(p); }
    void connectWidget(QZOVffConstructParamWidget *panel) override;

private:
    QString dragLabel() const;
    QPointF glyphPosition(QGraphicsSceneMouseEvent *event) const;

    bool m_dragging = false; // a shape under construction
    int m_countAtPress = -1;
};
