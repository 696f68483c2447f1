#pragma once
// The I-Disconnector tool: the current glyph's outline cut in place along a
// line, between two selected points or along the guideline nearest to a
// right click. A right-button press places the line's first point, the
// release its second and runs the tool. A body copy of the overlap in units
// of the 15000-unit em is what the settings hold.
#include "idiscondriver.h"
#include "qzovffchartooltemplates.h"
#include "qzovffshapepanels.h"

class QZOVffFuncCharIDiscon
    : public QZOVffFuncCharParDockTool<idisconnector_parameter, QZOVffIDisconParamWidget>
{
    Q_OBJECT
public:
    QZOVffFuncCharIDiscon(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    void updateActivities() override;
    void updateViewAttributes(QWidget *view, bool remove) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void exchangeSettings(bool write) override;
    QZOVOutline *editOutline(QZOVOutline *outline) override;
    void emSizeChanged(double oldEm, double newEm) override;
    int parameterState() override { return 1; }
    const idisconnector_parameter &bodyParameter() const { return m_body; }
    bool rightButtonHeld() const { return m_rightDown; }

public slots:
    void setParameter(const idisconnector_parameter &p) { QZOVffFuncCharParDockTool::setParameter(p); }

signals:
    void parameterChanged(idisconnector_parameter p);

protected:
    void emitParameterChanged(const idisconnector_parameter &p) override { emit parameterChanged(p); }
    void connectWidget(QZOVffIDisconParamWidget *panel) override;

private:
    QPointF glyphPosition(QGraphicsSceneMouseEvent *event) const;
    void rebaseBody(double em);
    idisconnector_parameter scaledBody(double em) const;

    bool m_rightDown = false;
    idisconnector_parameter m_body;
};
