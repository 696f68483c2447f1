#pragma once
// The channelize tool: nearly equal coordinates of the current glyph's
// outline lined up in place, through the channelize back-end. The tool keeps
// a body copy of its parameter in units of the 15000-unit em for the
// settings, so that switching fonts of other em sizes does not collect
// rounding.
#include "channelizedriver.h"
#include "qzovffchannelizeparamwidget.h"
#include "qzovffchartooltemplates.h"

class QZOVffFuncChannelize
    : public QZOVffFuncCharParDockTool<channelize_parameter, QZOVffChannelizeParamWidget>
{
    Q_OBJECT
public:
    QZOVffFuncChannelize(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    void updateActivities() override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void exchangeSettings(bool write) override;
    QZOVOutline *editOutline(QZOVOutline *outline) override;
    void emSizeChanged(double oldEm, double newEm) override;
    int parameterState() override { return 1; }
    const channelize_parameter &bodyParameter() const { return m_body; }

public slots:
    void setParameter(const channelize_parameter &p) { QZOVffFuncCharParDockTool::setParameter(p); }

signals:
    void parameterChanged(channelize_parameter p);

protected:
    void emitParameterChanged(const channelize_parameter &p) override { emit parameterChanged(p); }
    void connectWidget(QZOVffChannelizeParamWidget *panel) override;

private:
    // The body copy brought up to date with the current parameter at em.
    void rebaseBody(double em);
    // The body copy at em, for the panel and the back-end.
    channelize_parameter scaledBody(double em) const;

    channelize_parameter m_body;
};
