#include "qzoveditorservices.h"

#include <QAction>

namespace {
QZOVEditorServices *s_services = nullptr;
}

QZOVEditorServices *QZOVEditorServices::instance()
{
    return s_services;
}

void QZOVEditorServices::setInstance(QZOVEditorServices *services)
{
    s_services = services;
}

int QZOVEditorServices::currentPointSnapDistance()
{
    const int pixels = s_services ? s_services->pointSnapDistance() : DefaultPointSnapDistance;
    return pixels >= 0 ? pixels : DefaultPointSnapDistance;
}

int QZOVEditorServices::currentZoomRate()
{
    const int rate = s_services ? s_services->zoomRate() : DefaultZoomRate;
    return rate > 100 ? rate : DefaultZoomRate;
}

QString QZOVEditorServices::applyShortcutText(QAction *action, int)
{
    return action ? action->text().remove(QLatin1Char('&')) : QString();
}

QString QZOVEditorServices::applyShortcut(QAction *action, int n)
{
    if (!action)
        return QString();
    return s_services ? s_services->applyShortcutText(action, n) : action->text().remove(QLatin1Char('&'));
}
