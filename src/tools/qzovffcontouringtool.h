#pragma once
// The contouring tool: offset contours around the selected contours of a
// copy of the glyph's outline, the copy kept only when the back-end
// succeeds. The panel shows lengths in the glyph's units; a body copy in
// units of the 15000-unit em is what the settings hold, so em changes do
// not collect rounding.
#include "qzovffchartooltemplates.h"
#include "qzovffcontouringpanels.h"

class QZOVffFuncCharCn : public QZOVffFuncCharParDockTool<CN_PARAM, QZOVffCnParamWidget>
{
    Q_OBJECT
public:
    QZOVffFuncCharCn(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    void exchangeSettings(bool write) override;
    int parameterState() override;
    QZOVOutline *editOutline(QZOVOutline *outline) override;
    void emSizeChanged(double oldEm, double newEm) override;
    const CN_PARAM &bodyParameter() const { return m_body; }

public slots:
    void setParameter(const CN_PARAM &p) { QZOVffFuncCharParDockTool::setParameter(p); }

signals:
    void parameterChanged(const CN_PARAM &p);

protected:
    void emitParameterChanged(const CN_PARAM &p) override { emit parameterChanged(p); }
    void connectWidget(QZOVffCnParamWidget *panel) override;

private:
    // The body copy brought up to date with the current parameter at em.
    void rebase(double em);
    // The body copy as the current parameter at em.
    void showBody(double em);

    CN_PARAM m_body;
};
