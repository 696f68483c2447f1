/*
 * Each tool keeps its mode in m_parameter and gives the shared template base a state that tells
 * whether the mode can run. The modes are numbered differently: fold counts from 1 and has 0 for
 * no mode, while the other two count from 0. Therefore fold can return the mode as its state, and
 * the others have to return 1 for a valid one.
 */
#pragma once
// Three outline tools that work on whole contours, each choosing one mode
// in a panel of radio buttons: mirror and fold, hidden lines (union,
// intersection and the two differences) and the sense of rotation.
#include "qzovffchartooltemplates.h"
#include "qzovffcontouringpanels.h"
#include "qzovffcontoursequencepanels.h"
#include "qzovffshapepanels.h"
#include "qzovtoolparameters.h"

class QZOVffFuncCharFold : public QZOVffFuncCharParDockTool<int, QZOVffFoldParamWidget>
{
    Q_OBJECT
public:
    QZOVffFuncCharFold(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    void exchangeSettings(bool write) override;
    QString undoLabel() override;
    int parameterState() override { return m_parameter <= 11 ? m_parameter : 0; }
    QZOVOutline *editOutline(QZOVOutline *outline) override;

public slots:
    // The slot and the signal are declared in each tool because moc does not handle class
    // templates, so the base cannot declare them.
    void setParameter(const FoldParam &mode) { QZOVffFuncCharParDockTool::setParameter(mode); }

signals:
    void parameterChanged(const FoldParam &mode);

protected:
    // The base calls this hook, which turns its change notice into the tool's own signal.
    void emitParameterChanged(const int &mode) override { emit parameterChanged(mode); }
    void connectWidget(QZOVffFoldParamWidget *panel) override;
};

class QZOVffFuncCharHl : public QZOVffFuncCharParDockTool<long, QZOVffHlParamWidget>
{
    Q_OBJECT
public:
    QZOVffFuncCharHl(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    void exchangeSettings(bool write) override;
    // Mode 0 is valid here, so the state is a plain 1 for 0 to 3; returning the mode would make 0
    // look disabled.
    int parameterState() override { return m_parameter >= 0 && m_parameter <= 3 ? 1 : 0; }
    QZOVOutline *editOutline(QZOVOutline *outline) override;

public slots:
    void setParameter(long mode) { QZOVffFuncCharParDockTool::setParameter(mode); }

signals:
    void parameterChanged(long mode);

protected:
    void emitParameterChanged(const long &mode) override { emit parameterChanged(mode); }
    void connectWidget(QZOVffHlParamWidget *panel) override;
};

class QZOVffFuncCharSenseOfRotation : public QZOVffFuncCharParDockTool<int, QZOVffSenseOfRotationParamWidget>
{
    Q_OBJECT
public:
    QZOVffFuncCharSenseOfRotation(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene,
                                  QObject *parent = nullptr);

    void exchangeSettings(bool write) override;
    // Modes 0 to 5 can run: 5 gives 1 and 6 gives 0.
    int parameterState() override { return m_parameter >= 0 && m_parameter <= 5 ? 1 : 0; }
    QZOVOutline *editOutline(QZOVOutline *outline) override;

public slots:
    void setParameter(int mode) { QZOVffFuncCharParDockTool::setParameter(mode); }

signals:
    void parameterChanged(int mode);

protected:
    void emitParameterChanged(const int &mode) override { emit parameterChanged(mode); }
    void connectWidget(QZOVffSenseOfRotationParamWidget *panel) override;
};
