#pragma once
// The merge tool: the outline of a glyph of any open font appended to the
// edited glyph, converted to its format and em, placed as the panel says,
// as one undo step. A glyph dropped on the editor merges at once, or opens
// the panel as a dialog when a modifier is held.
#include "qzovffchartooltemplates.h"
#include "qzovffmergeparamwidget.h"
#include "qzovtoolparameters.h"

#include <QPointer>

class QMimeData;

class QZOVffFuncCharMerge : public QZOVffFuncCharParDockTool<QZOVffFuncCharMergeParameter, QZOVffMergeParamWidget>
{
    Q_OBJECT
public:
    QZOVffFuncCharMerge(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);
    ~QZOVffFuncCharMerge() override;

    void installActions(QWidget *window, bool remove) override;
    void exchangeSettings(bool write) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent *event) override;
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;
    QZOVOutline *editOutline(QZOVOutline *outline) override;
    void emSizeChanged(double oldEm, double newEm) override;
    int parameterState() override;

    // The glyph a drop names, on a copy of the parameter: the first URL's
    // file if it is open, its font index and first glyph index when both lie
    // inside that file (else font 0 and no glyph); a file that is not open
    // gives no file node and the numbers as dropped.
    QZOVffFuncCharMergeParameter parameterFromDrop(QGraphicsSceneDragDropEvent *event) const;
    QZOVffFuncCharMergeParameter parameterFromMime(const QMimeData *mime) const;
    const QZOVffFuncCharMergeParameter &bodyParameter() const { return m_body; }
    bool isDialogShown() const { return m_dialog; }
    QZOVffMergeParamWidget *dialog() const { return m_dialogWidget; }

public slots:
    void cancel() override;
    void execute() override;
    void updateActivities() override;
    void setParameter(const QZOVffFuncCharMergeParameter &p) { QZOVffFuncCharParDockTool::setParameter(p); }

signals:
    void parameterChanged(const QZOVffFuncCharMergeParameter &p);

protected:
    void emitParameterChanged(const QZOVffFuncCharMergeParameter &p) override { emit parameterChanged(p); }
    void connectWidget(QZOVffMergeParamWidget *panel) override;

private:
    // False, after the warning, when the two fonts' outline kinds cannot merge.
    bool formatsAllowMerge();
    void rebase(double em);
    void showBody(double em);

    QZOVffFuncCharMergeParameter m_body; // yoff, xpos and ypos in a 15000-unit em
    Qt::MouseButtons m_dragButtons = Qt::NoButton;
    bool m_dialog = false;
    QPointer<QZOVffMergeParamWidget> m_dialogWidget; // gone with its window
};
