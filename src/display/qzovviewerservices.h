#pragma once
// What the window bases, the viewers and the browser need of the
// application above them: the open files, the signal that their list
// changed, the open action, the program's name and the stroke-data glyph
// orders. The application registers an implementation at start-up; without
// one the windows see no open files and hide their open buttons.
#include <QList>
#include <QString>
#include <QStringList>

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
    // The two stroke-data orders (by element, by glyph) that glyph key
    // choices offer after the font's keys; none while stroke data is off.
    virtual QStringList strokeDataKeyNames() { return {}; }

    static QZOVViewerServices *instance();
    static void setInstance(QZOVViewerServices *services);

    // The registered answers, or none.
    static QList<QZOVffFile *> currentOpenFiles();
    static QString currentApplicationName();
};
