#include "pivraeditorservices.h"

#include "qzovglypheditoruisettings.h"
#include "qzovshortcuts.h"

QObject *PivraEditorServices::shortcutRegistry()
{
    return QZOVShortcutObject::instance();
}

int PivraEditorServices::pointSnapDistance()
{
    return QZOVGlyphEditorUiSettingsObject::instance()->settings().pointSnapDistance();
}

int PivraEditorServices::zoomRate()
{
    return QZOVGlyphEditorUiSettingsObject::instance()->settings().zoomRate();
}

QString PivraEditorServices::applyShortcutText(QAction *action, int n)
{
    return QZOVShortcutObject::instance()->applyShortcutText(action, n);
}
