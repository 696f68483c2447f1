#include "qzovfffuncsmf.h"

#include "qzovffcharacteritem.h"
#include "qzovhelpers.h"

#include <QAction>
#include <QCoreApplication>

QZOVffFuncSmf::QZOVffFuncSmf(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent)
    : QZOVffFuncCharParDockTool<QZOVffFuncSmfParameter, QZOVSmfParamWidget>(item, scene, parent)
{
    // In the Tools menu, so that the panel can be opened at all: the tool
    // has no tool box page and no other action shows it.
    setupTool(QCoreApplication::translate("FN", "SMF"), QIcon(), 0, {QCoreApplication::translate("FN", "&Tools")},
              QString(), QString(), 0, 4);
    if (QZOVSmfServices *services = QZOVSmfServices::instance()) {
        if (QObject *notifier = services->prefsNotifier())
            toggleConnection(notifier, SIGNAL(prefsChanged()), this, SLOT(readSettings()), true);
    }
    characterUpdated();
}

void QZOVffFuncSmf::installActions(QWidget *window, bool remove)
{
    QZOVffFuncCharParDockTool<QZOVffFuncSmfParameter, QZOVSmfParamWidget>::installActions(window, remove);
    if (!remove && m_busy)
        resetView(window);
}

QWidget *QZOVffFuncSmf::createDock(QWidget *window, bool remove)
{
    QWidget *dock = QZOVffFuncCharParDockTool<QZOVffFuncSmfParameter, QZOVSmfParamWidget>::createDock(window, remove);
    if (dock && dock != m_raisedDock && !remove && isActivated()) {
        dock->show();
        dock->raise();
    }
    m_raisedDock = dock;
    return dock;
}

void QZOVffFuncSmf::exchangeSettings(bool write)
{
    if (write)
        return;
    QZOVSmfServices *services = QZOVSmfServices::instance();
    if (services && services->smfEnabled())
        setActionChecked(true);
    if (action() && isActivated()) {
        // The same record again after another one: the panel reloads what
        // the changed stroke data hold for it.
        const QZOVffFuncSmfParameter kept = m_parameter;
        setParameter(QZOVffFuncSmfParameter());
        setParameter(kept);
    }
}

void QZOVffFuncSmf::characterUpdated()
{
    QZOVffFuncSmfParameter p;
    p.font = font();
    p.fontIndex = p.font ? fontIndex() : -1;
    QZOVffFont *f = nullptr;
    int fi = -1, gid = -1, flags = 0;
    if (characterInfo(&f, &fi, &gid, nullptr, &flags))
        p.glyph = gid;
    // The panel hears of every update, also one that leaves the record as
    // it was: the glyph's stroke data may have changed with it.
    if (parameterEqual(m_parameter, p))
        emitParameterChanged(m_parameter);
    else
        setParameter(p);
}

void QZOVffFuncSmf::execute()
{
    if (m_parameter.glyph < 0)
        return;
    m_busy = 1;
    loadCharacter(m_parameter.glyph);
    notifyEditor();
    m_busy = 0;
}

void QZOVffFuncSmf::connectWidget(QZOVSmfParamWidget *panel)
{
    toggleConnection(this, SIGNAL(parameterChanged(QZOVffFuncSmfParameter)), panel,
                     SLOT(setParameter(QZOVffFuncSmfParameter)), true);
    toggleConnection(panel, SIGNAL(parameterChanged(QZOVffFuncSmfParameter)), this,
                     SLOT(setParameter(QZOVffFuncSmfParameter)), true);
}
