#include "fontexchange.h"

#include "qzovffxnode.h"

#include <QCoreApplication>

// No feature compiler or cmap builder is part of the program yet; callers
// already report a failure text, so the user learns why.

QString importFeatureFile(const QZOVffXNode &, int, const QString &, int)
{
    return QCoreApplication::translate("QObject", "feature file import is not available yet");
}

QString importUvsEncoding(const QZOVffXNode &, int, const QString &)
{
    return QCoreApplication::translate("QObject", "variation sequence import is not available yet");
}
