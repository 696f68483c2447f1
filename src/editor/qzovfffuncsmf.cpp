/*
 * Connects a parameter panel to the glyph on display: characterUpdated() sends the current font,
 * font index and glyph to the panel, the panel sends its choice back as a parameter, and execute()
 * loads the glyph named there.
 */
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
    characterUpdated();
}

QWidget *QZOVffFuncSmf::createDock(QWidget *window, bool remove)
{
    QWidget *dock = QZOVffFuncCharParDockTool<QZOVffFuncSmfParameter, QZOVSmfParamWidget>::createDock(window, remove);
    // Only a dock not seen in the previous call is brought to the front, so repeated calls do not
    // push it over another tab. It is remembered even when it was not raised, for example while
    // the tool was inactive.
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
    // The services can only switch the tool on; if they are absent or disabled, the action keeps
    // its state.
    QZOVSmfServices *services = QZOVSmfServices::instance();
    if (services && services->smfEnabled())
        setActionChecked(true);
}

void QZOVffFuncSmf::characterUpdated()
{
    QZOVffFuncSmfParameter p;
    p.font = font();
    p.fontIndex = p.font ? fontIndex() : -1;
    QZOVffFont *f = nullptr;
    int fi = -1, gid = -1, flags = 0;
    // If there is no character, p.glyph keeps its default. The other variables only receive
    // results that are not used.
    if (characterInfo(&f, &fi, &gid, nullptr, &flags))
        p.glyph = gid;
    setParameter(p);
}

void QZOVffFuncSmf::execute()
{
    // Glyph 0 is valid; only negative values mean none.
    if (m_parameter.glyph >= 0)
        loadCharacter(m_parameter.glyph);
}

void QZOVffFuncSmf::connectWidget(QZOVSmfParamWidget *panel)
{
    // These signatures are matched as text at run time, so renaming the parameter type without
    // changing the strings still compiles but no longer connects.
    toggleConnection(this, SIGNAL(parameterChanged(QZOVffFuncSmfParameter)), panel,
                     SLOT(setParameter(QZOVffFuncSmfParameter)), true);
    toggleConnection(panel, SIGNAL(parameterChanged(QZOVffFuncSmfParameter)), this,
                     SLOT(setParameter(QZOVffFuncSmfParameter)), true);
}
