#pragma once
// The X-disconnector tool: the current glyph's outline taken apart in place
// where it crosses itself, around the point that the right mouse button
// marks (or between four selected points), through the X-disconnector
// back-end. Releasing the right button executes it.
#include "qzovffchartooltemplates.h"
#include "qzovffshapepanels.h"
#include "qzovtoolparameters.h"

class QZOVffFuncCharXDiscon : public QZOVffFuncCharParDockTool<midpoint, QZOVffXDisconParamWidget>
{
    Q_OBJECT
public:
    QZOVffFuncCharXDiscon(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    void updateActivities() override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    QZOVOutline *editOutline(QZOVOutline *outline) override;
    int parameterState() override { return 1; }

public slots:
    void setParameter(const midpoint &p) { QZOVffFuncCharParDockTool::setParameter(p); }

signals:
    void parameterChanged(midpoint p);

protected:
    void emitParameterChanged(const midpoint &p) override { emit parameterChanged(p); }
    void connectWidget(QZOVffXDisconParamWidget *panel) override;
};
