#pragma once
// The glyph editor's metrics: the current glyph's box, side bearings and
// advances in the "Properties" dock, each edit one undoable step labelled
// "Character Metrics". The tool is on for the window's whole life.
#include "qzovffcharmetricsparamwidget.h"
#include "qzovffchartooltemplates.h"

class QZOVffCharacter;

class QZOVffFuncCharMetrics
    : public QZOVffFuncCharParDockTool<QZOVffFuncCharMetricsParameter, QZOVffCharMetricsParamWidget>
{
    Q_OBJECT
public:
    QZOVffFuncCharMetrics(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    // Cleared when the glyph has no font, glyph id or place in the font.
    static QZOVffFuncCharMetricsParameter metricsOfCharacter(QZOVffCharacter *character);
    // A glyph whose metrics the tool can change: in the font, with an outline.
    bool isEditable();

    void installActions(QWidget *window, bool remove) override;
    QZOVOutline *editOutline(QZOVOutline *outline) override;
    void characterUpdated() override;
    int parameterState() override;

public slots:
    void setParameter(const QZOVffFuncCharMetricsParameter &p)
    {
        QZOVffFuncCharParDockTool<QZOVffFuncCharMetricsParameter, QZOVffCharMetricsParamWidget>::setParameter(p);
    }
    void updateActivities() override {}

signals:
    void parameterChanged(const QZOVffFuncCharMetricsParameter &p);
    void editableChanged(bool on);

protected:
    void emitParameterChanged(const QZOVffFuncCharMetricsParameter &p) override;
    void connectWidget(QZOVffCharMetricsParamWidget *panel) override;
};
