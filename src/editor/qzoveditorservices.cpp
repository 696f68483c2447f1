#include "qzoveditorservices.h"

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
