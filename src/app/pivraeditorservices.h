#pragma once
// The application's side of what the editor floor asks of it: the shortcut
// registry and the glyph editor's user-interface settings.
#include "qzoveditorservices.h"
#include "qzovviewerservices.h"

class PivraEditorServices : public QZOVEditorServices
{
public:
    QObject *shortcutRegistry() override;
    int pointSnapDistance() override;
    int zoomRate() override;
    QString applyShortcutText(QAction *action, int n) override;
    QZOVCharSettingsBinder *createCharSettingsBinder(QObject *parent) override;
    QString glyphWindowTitle(const QString &title, QZOVffNode *fileNode, int glyphId) override;
    void setAscenderModeButtons(QObject *first, QObject *second, QObject *third, int fileKind) override;
};

// The application's side of what the viewer floor asks of it: the open
// files and their list's change signal, the open action and the name.
class PivraViewerServices : public QZOVViewerServices
{
public:
    QList<QZOVffFile *> openFiles() override;
    QObject *fileListNotifier() override;
    QAction *openAction() override;
    QString applicationName() override;
    QStringList strokeDataKeyNames() override;
};
