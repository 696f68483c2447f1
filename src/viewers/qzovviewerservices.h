#pragma once
// What the viewer floor needs of the application above it: the open files,
// the signal that their list changed, the open action and the program's
// name. The application registers an implementation at start-up; without
// one the viewers see no open files and hide their open buttons.
#include <QList>
#include <QString>

class QAction;
class QObject;
class QZOVffFile;

class QZOVViewerServices
{
public:
    virtual ~QZOVViewerServices() = default;
    virtual QList<QZOVffFile *> openFiles() = 0;
    // An object with the signal fileNodesChanged(), or null.
    virtual QObject *fileListNotifier() = 0;
    virtual QAction *openAction() = 0;
    // Printed in the footer of every sheet.
    virtual QString applicationName() = 0;

    static QZOVViewerServices *instance();
    static void setInstance(QZOVViewerServices *services);

    // The registered answers, or none.
    static QList<QZOVffFile *> currentOpenFiles();
    static QString currentApplicationName();
};
