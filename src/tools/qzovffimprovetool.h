#pragma once
// The Improve tool: the outline checks and corrections of the improve
// back-end on the edited glyph, in place, as one undo step. The mode in the
// parameter (correct, display only, clear marks) stays there for later
// runs, a right-click run included; display-only runs leave their findings
// as marks on the glyph. Thresholds are lengths in the glyph's units, with a
// body copy in units of the 15000-unit em for the settings and em changes.
#include "improvedriver.h"
#include "qzovffchartooltemplates.h"
#include "qzovffimproveparamwidget.h"

// Lengths times factor to one decimal; the tiny-contour area times its
// square, to whole units. Switches, mode and click stay.
void scaleImproveParam(ImproveParam &p, double factor);

class QZOVffFuncCharImprove : public QZOVffFuncCharParDockTool<ImproveParam, QZOVffImproveParamWidget>
{
    Q_OBJECT
public:
    QZOVffFuncCharImprove(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    void exchangeSettings(bool write) override;
    int parameterState() override;
    QZOVOutline *editOutline(QZOVOutline *outline) override;
    void emSizeChanged(double oldEm, double newEm) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    const ImproveParam &bodyParameter() const { return m_body; }

public slots:
    void updateActivities() override;
    void setParameter(const ImproveParam &p) { QZOVffFuncCharParDockTool::setParameter(p); }

signals:
    void parameterChanged(const ImproveParam &p);

protected:
    void emitParameterChanged(const ImproveParam &p) override { emit parameterChanged(p); }
    void connectWidget(QZOVffImproveParamWidget *panel) override;

private:
    void rebase(double em);
    void showBody(double em);

    ImproveParam m_body;
};
