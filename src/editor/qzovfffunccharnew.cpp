/*
 * Offers two commands that work by announcement: each slot sets a counter-like flag, calls
 * notifyEditor and clears the flag again. The callbacks for windows and views look at the flag and
 * reset the view only while it is set, so the same callbacks stay harmless during ordinary
 * installs and updates.
 */
#include "qzovfffunccharnew.h"

#include "qzoveditorservices.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QToolBar>

namespace {

QString fn(const char *text)
{
    return QCoreApplication::translate("FN", text);
}

const char *const kEditMenu = QT_TRANSLATE_NOOP("FN", "&Edit");
const char *const kEditBar = QT_TRANSLATE_NOOP("FN", "Edit");
const char *const kViewMenu = QT_TRANSLATE_NOOP("FN", "&View");

} // namespace

QZOVffFuncCharNew::QZOVffFuncCharNew(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent)
    : QZOVffCharacterFunction(item, scene, parent)
{
    // newCharacter is virtual, so the action runs a subclass's version when there is one.
    m_action = createAction(this, fn(QT_TRANSLATE_NOOP("FN", "N&ew")), SLOT(newCharacter()));
    m_action->setIcon(QIcon(QStringLiteral(":/new.png")));
    // Takes the platform's standard keys for New, which may be several or none.
    m_action->setShortcuts(QKeySequence::keyBindings(QKeySequence::New));
    completeRegistration(this);
}

void QZOVffFuncCharNew::registerShortcuts()
{
    QZOVffCharacterFunction::registerShortcuts();
    QZOVEditorServices::applyShortcut(m_action, 41);
}

void QZOVffFuncCharNew::installActions(QWidget *window, bool remove)
{
    installMenuAction(menu(window, {fn(kEditMenu)}, remove), m_action, remove);
    installToolBarAction(toolBar(window, fn(kEditBar), remove), m_action, remove);
    // Outside newCharacter an install leaves the user's zoom alone.
    if (!remove && window && m_creating)
        resetView(window);
}

void QZOVffFuncCharNew::newCharacter()
{
    // The flag must be up before notifyEditor and the glyph loaded by then, so that the view is
    // reset onto the new glyph.
    m_creating = 1;
    loadNewCharacter();
    notifyEditor();
    m_creating = 0;
}

QZOVffFuncCharFitInView::QZOVffFuncCharFitInView(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene,
                                                 QObject *parent)
    : QZOVffCharacterFunction(item, scene, parent)
{
    m_action = createAction(this, fn(QT_TRANSLATE_NOOP("FN", "&Reset")), SLOT(fitInView()));
    m_action->setShortcuts({QKeySequence(QStringLiteral("Ctrl+R")), QKeySequence(QStringLiteral("F5"))});
    completeRegistration(this);
}

void QZOVffFuncCharFitInView::registerShortcuts()
{
    QZOVffCharacterFunction::registerShortcuts();
    QZOVEditorServices::applyShortcut(m_action, 17);
}

void QZOVffFuncCharFitInView::installActions(QWidget *window, bool remove)
{
    installMenuAction(menu(window, {fn(kViewMenu)}, remove), m_action, remove);
}

// Called for views rather than windows; without the m_fit test each ordinary update would throw
// away the user's zoom.
void QZOVffFuncCharFitInView::updateViewAttributes(QWidget *view, bool remove)
{
    if (!remove && m_fit)
        resetView(view);
}

void QZOVffFuncCharFitInView::fitInView()
{
    // Has effect only on views that answer during the notifyEditor call, as the flag drops right
    // after it.
    m_fit = 1;
    notifyEditor();
    m_fit = 0;
}
