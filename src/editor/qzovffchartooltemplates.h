#pragma once
// Glyph tools paired with their panels: a tool whose parameter record is
// edited in a parameter panel, and a tool with a panel and no record. The
// tool holds the authoritative record; panels mirror it, are wired to the
// tool with unique connections and start from the tool's record.
#include "qzovdockwidget.h"
#include "qzovffsimpletool.h"
#include "qzovfunctionwidget.h"
#include "qzovhelpers.h"
#include "qzovtoolbox.h"

// Unique tool-panel connections: installing a panel again adds none.
inline void wireToolPanel(QObject *tool, QObject *panel, bool withRequests)
{
    if (withRequests) {
        toggleConnection(panel, SIGNAL(cancelFunction()), tool, SLOT(cancel()), true);
        toggleConnection(panel, SIGNAL(executeFunction()), tool, SLOT(execute()), true);
        toggleConnection(panel, SIGNAL(resetFunction()), tool, SLOT(reset()), true);
    }
    toggleConnection(tool, SIGNAL(executableChanged(int)), panel, SLOT(enableActions(int)), true);
}

template <class Param, class Widget>
class QZOVffFuncCharParDockTool : public QZOVffFuncCharSimpleTool
{
public:
    QZOVffFuncCharParDockTool(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr)
        : QZOVffFuncCharSimpleTool(item, scene, parent)
    {
        initRecord(m_parameter);
    }

    const Param &parameter() const { return m_parameter; }

    // Stores a record that differs, tells the panels, and reports the
    // executable state when the record changed it.
    void setParameter(const Param &p)
    {
        if (parameterEqual(m_parameter, p))
            return;
        const int before = executableState();
        m_parameter = p;
        parameterUpdated();
        emitParameterChanged(m_parameter);
        const int after = executableState();
        if (after != before)
            emit executableChanged(after);
    }

    QObject *createWidget(QWidget *toolBox, QAction *action, bool remove) override
    {
        auto *box = qobject_cast<QZOVToolBox *>(toolBox);
        Widget *panel = box ? installToolWidget<Widget>(box, action, remove) : nullptr;
        if (panel)
            wire(panel);
        return panel;
    }

    QWidget *createDock(QWidget *window, bool remove) override
    {
        auto *dock = installDockWidget<QZOVDockWidget<Widget>>(window, text(), remove || !isActivated());
        if (dock) {
            if (auto *panel = dynamic_cast<Widget *>(dock->widget()))
                wire(panel);
        }
        return dock;
    }

protected:
    virtual void emitParameterChanged(const Param &p) = 0;
    virtual void connectWidget(Widget *panel) = 0;

    void wire(Widget *panel)
    {
        wireToolPanel(this, panel, true);
        connectWidget(panel);
        panel->setParameter(m_parameter);
        panel->enableActions(executableState());
    }

    Param m_parameter;
};

template <class Widget>
class QZOVffFuncCharDockTool : public QZOVffFuncCharSimpleTool
{
public:
    using QZOVffFuncCharSimpleTool::QZOVffFuncCharSimpleTool;

    QObject *createWidget(QWidget *toolBox, QAction *action, bool remove) override
    {
        auto *box = qobject_cast<QZOVToolBox *>(toolBox);
        Widget *panel = box ? installToolWidget<Widget>(box, action, remove) : nullptr;
        if (panel)
            wire(panel);
        return panel;
    }

    QWidget *createDock(QWidget *window, bool remove) override
    {
        auto *dock = installDockWidget<QZOVDockWidget<Widget>>(window, text(), remove || !isActivated());
        if (dock) {
            if (auto *panel = dynamic_cast<Widget *>(dock->widget()))
                wire(panel);
        }
        return dock;
    }

protected:
    virtual void connectWidget(Widget *panel) = 0;

    void wire(Widget *panel)
    {
        wireToolPanel(this, panel, false);
        connectWidget(panel);
        panel->enableActions(executableState());
    }
};
