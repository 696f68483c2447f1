#include "fontexchange.h"

#include "qzovffxnode.h"
#include "qzovmessage.h"

#include <QCoreApplication>

// No feature compiler, cmap builder or export dialog is part of the program
// yet; callers already report a failure text, so the user learns why.

QString importFeatureFile(const QZOVffXNode &, int, const QString &, int)
{
    return QCoreApplication::translate("QObject", "feature file import is not available yet");
}

QString importUvsEncoding(const QZOVffXNode &, int, const QString &)
{
    return QCoreApplication::translate("QObject", "variation sequence import is not available yet");
}

QString exportFontFiles(const QZOVffXNode &, int)
{
    // The caller ignores the result, so the note is the user's only report.
    postMessage(QCoreApplication::translate("QObject", "[NOTE] Font file export is not available yet."), true);
    return QCoreApplication::translate("QObject", "font file export is not available yet");
}
