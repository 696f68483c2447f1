#pragma once
// The Interpolation tool: a blend of two glyphs of any open fonts (or of
// their chosen contours) appended to the edited glyph. Execute starts a live
// preview with a control window of factor and offset sliders; Execute there
// commits the blend as one undo step, Cancel puts the glyph back as it was.
#include "qzovffchartooltemplates.h"
#include "qzovffinterpolpanels.h"
#include "qzovtoolparameters.h"

#include <QPointer>

#include <memory>

class QZOVffCharacter;
struct RwbCharacter;

class QZOVffFuncCharInterpol
    : public QZOVffFuncCharParDockTool<QZOVffInterpolParameter, QZOVffInterpolParamWidget>
{
    Q_OBJECT
public:
    enum { Running = 8 };

    QZOVffFuncCharInterpol(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);
    ~QZOVffFuncCharInterpol() override;

    void installActions(QWidget *window, bool remove) override;
    void exchangeSettings(bool write) override;
    QZOVOutline *editOutline(QZOVOutline *outline) override;
    void characterUpdated() override;
    int parameterState() override;
    void parameterUpdated() override;

    bool isRunning() const { return m_parameter.flags & Running; }
    bool hasPreparedSources() const { return m_prepared[0] && m_prepared[1]; }
    unsigned blendMode() const { return m_blendMode; }
    QZOVffInterpolControl *controlWindow() const { return m_control; }

public slots:
    void updateActivities() override;
    void cancel() override;
    void execute() override;
    void watchBaseFormat();
    void setParameter(const QZOVffInterpolParameter &p) { QZOVffFuncCharParDockTool::setParameter(p); }

signals:
    void parameterChanged(QZOVffInterpolParameter p);

protected:
    void emitParameterChanged(const QZOVffInterpolParameter &p) override { emit parameterChanged(p); }
    void connectWidget(QZOVffInterpolParamWidget *panel) override;

private:
    void syncSource(int i);
    void prepareSources();
    void dropPrepared();
    void restorePreview(QZOVOutline *o);
    void forgetPreview();

    std::unique_ptr<QZOVffCharacter> m_source[2];
    RwbCharacter *m_prepared[2] = {};
    unsigned m_blendMode = 7;
    QZOVOutline *m_preview = nullptr;
    int m_previewCount = -1;
    double m_previewLsb = 0;
    double m_previewWidth = 0;
    QPointer<QZOVffInterpolControl> m_control;
};
