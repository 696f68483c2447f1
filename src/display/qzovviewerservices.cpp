/*
 * Holds the application's registered services object and answers static queries through it,
 * falling back to an empty list or Qt's application name.
 */
#include "qzovviewerservices.h"

#include <QCoreApplication>

namespace {
QZOVViewerServices *s_services = nullptr;
}

QZOVViewerServices *QZOVViewerServices::instance()
{
    return s_services;
}

void QZOVViewerServices::setInstance(QZOVViewerServices *services)
{
    // The previous object isn't deleted; null unregisters it.
    s_services = services;
}

QList<QZOVffFile *> QZOVViewerServices::currentOpenFiles()
{
    return s_services ? s_services->openFiles() : QList<QZOVffFile *>();
}

QString QZOVViewerServices::currentApplicationName()
{
    if (s_services)
        return s_services->applicationName();
    return QCoreApplication::applicationName();
}
