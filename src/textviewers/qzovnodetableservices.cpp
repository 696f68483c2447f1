/*
 * Keeps one registered services pointer, null until setInstance; replacing it deletes nothing.
 */
#include "qzovnodetableservices.h"

namespace {
QZOVNodeTableServices *registered = nullptr;
}

QZOVNodeTableServices *QZOVNodeTableServices::instance()
{
    return registered;
}

void QZOVNodeTableServices::setInstance(QZOVNodeTableServices *services)
{
    registered = services;
}
