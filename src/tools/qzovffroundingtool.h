#pragma once
// The Rounding tool: the selected corners of the edited outline (all of
// them when none is selected) replaced by arcs, as one undo step. A body
// copy of the radii and distances in units of the 15000-unit em is what the
// settings hold; angles and the double-corner factor are never scaled.
#include "cornerrounding.h"
#include "qzovffchartooltemplates.h"
#include "qzovffroundingparamwidget.h"

class QZOVffFuncCharRounding : public QZOVffFuncCharParDockTool<RoundingParam, QZOVffRoundingParamWidget>
{
    Q_OBJECT
public:
    QZOVffFuncCharRounding(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    void exchangeSettings(bool write) override;
    QZOVOutline *editOutline(QZOVOutline *outline) override;
    void emSizeChanged(double oldEm, double newEm) override;
    int parameterState() override { return 1; }
    const RoundingParam &bodyParameter() const { return m_body; }

    // The points the back-end works in: ten times the outline, at least
    // the capacity its work copies are checked against.
    static int reservedPoints(int count);

public slots:
    void setParameter(RoundingParam p) { QZOVffFuncCharParDockTool::setParameter(p); }

signals:
    void parameterChanged(RoundingParam p);

protected:
    void emitParameterChanged(const RoundingParam &p) override { emit parameterChanged(p); }
    void connectWidget(QZOVffRoundingParamWidget *panel) override;

private:
    void rebaseBody(double em);
    RoundingParam scaledBody(double em) const;

    RoundingParam m_body;
};
