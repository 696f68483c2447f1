#pragma once
// The SMF tool: the stroke data and the Unihan properties of the edited
// glyph in a dock of its own while the tool is on. Its panel steps through
// the strokes and jumps to the glyphs that share one; running the tool
// loads the glyph its record names, centred at zoom 1. The stroke data and
// the Unihan database are the application's, reached through the
// QZOVSmfServices it registers.
#include "qzovffchartooltemplates.h"
#include "qzovsmfparamwidget.h"

#include <QPointer>

class QZOVffFuncSmf : public QZOVffFuncCharParDockTool<QZOVffFuncSmfParameter, QZOVSmfParamWidget>
{
    Q_OBJECT
public:
    QZOVffFuncSmf(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    // A glyph the tool loaded is shown centred at zoom 1.
    void installActions(QWidget *window, bool remove) override;
    // Turning the tool on brings its dock to the front of the docks it is
    // tabbed with.
    QWidget *createDock(QWidget *window, bool remove) override;
    void exchangeSettings(bool write) override;
    void characterUpdated() override;
    // Nothing in the glyph runs the tool: only its panel's glyph buttons.
    int parameterState() override { return 0; }
    bool isBusy() const { return m_busy != 0; }

public slots:
    void setParameter(const QZOVffFuncSmfParameter &p)
    {
        QZOVffFuncCharParDockTool<QZOVffFuncSmfParameter, QZOVSmfParamWidget>::setParameter(p);
    }
    void execute() override;

signals:
    void parameterChanged(const QZOVffFuncSmfParameter &p);

protected:
    void emitParameterChanged(const QZOVffFuncSmfParameter &p) override { emit parameterChanged(p); }
    void connectWidget(QZOVSmfParamWidget *panel) override;

private:
    QPointer<QWidget> m_raisedDock;
    // Set while the tool loads a glyph.
    int m_busy = 0;
};
