#include "fontexportdispatch.h"

#include <QCoreApplication>

// The feature-file writer is not part of the program yet; the dispatcher
// reports this text as the feature export's failure.
QString exportFeatureFile(const QZOVffXNode &, BaseTables *, GdefTables *, LayoutTable *, LayoutTable *, NameTable *,
                          const QString &)
{
    return QCoreApplication::translate("QObject", "feature file export is not available yet");
}
