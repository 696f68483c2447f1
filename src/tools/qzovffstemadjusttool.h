#pragma once
// The Stem-adjust tool: the stems of the selected contours (all when none
// is selected) widened or narrowed by kind, relative, absolute or to a fixed
// width, on a copy of the outline that becomes one undo step. The absolute
// and fixed values follow the em; a body copy in units of the 15000-unit em
// is what the settings hold.
#include "qzovffchartooltemplates.h"
#include "qzovffshapepanels.h"
#include "stemadjustdriver.h"

class QZOVffFuncCharStemAdjust : public QZOVffFuncCharParDockTool<StemAdjustParam, QZOVStemAdjustParamWidget>
{
    Q_OBJECT
public:
    QZOVffFuncCharStemAdjust(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    void exchangeSettings(bool write) override;
    QZOVOutline *editOutline(QZOVOutline *outline) override;
    void emSizeChanged(double oldEm, double newEm) override;
    int parameterState() override;
    const StemAdjustParam &bodyParameter() const { return m_body; }

    // The absolute and fixed values scaled by to/from, each to the nearest
    // whole unit, halves away from zero.
    static void scaleLengths(StemAdjustParam &p, double from, double to);

public slots:
    void setParameter(StemAdjustParam p) { QZOVffFuncCharParDockTool::setParameter(p); }

signals:
    void parameterChanged(StemAdjustParam p);

protected:
    void emitParameterChanged(const StemAdjustParam &p) override { emit parameterChanged(p); }
    void connectWidget(QZOVStemAdjustParamWidget *panel) override;

private:
    void rebaseBody(double em);

    StemAdjustParam m_body;
};
