#pragma once
// The T-disconnector tool: the current glyph's outline cut in place between
// two selected on-curve points, or between the two points nearest to the
// last right click, through the T-disconnector back-end. The overlap is
// kept as a body copy in units of the 15000-unit em for the settings.
#include "qzovffchartooltemplates.h"
#include "qzovffshapepanels.h"
#include "tdiscondriver.h"

class QZOVffFuncCharTDiscon
    : public QZOVffFuncCharParDockTool<tdisconnector_parameter, QZOVffTDisconParamWidget>
{
    Q_OBJECT
public:
    QZOVffFuncCharTDiscon(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    void updateActivities() override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void exchangeSettings(bool write) override;
    QZOVOutline *editOutline(QZOVOutline *outline) override;
    void emSizeChanged(double oldEm, double newEm) override;
    int parameterState() override { return 1; }
    const tdisconnector_parameter &bodyParameter() const { return m_body; }

public slots:
    void setParameter(const tdisconnector_parameter &p) { QZOVffFuncCharParDockTool::setParameter(p); }

signals:
    void parameterChanged(tdisconnector_parameter p);

protected:
    void emitParameterChanged(const tdisconnector_parameter &p) override { emit parameterChanged(p); }
    void connectWidget(QZOVffTDisconParamWidget *panel) override;

private:
    void rebaseBody(double em);
    tdisconnector_parameter scaledBody(double em) const;

    tdisconnector_parameter m_body;
};
