#pragma once
// The application's side of what the editor floor asks of it: the shortcut
// registry and the glyph editor's user-interface settings.
#include "qzoveditorservices.h"

class PivraEditorServices : public QZOVEditorServices
{
public:
    QObject *shortcutRegistry() override;
    int pointSnapDistance() override;
    int zoomRate() override;
    QString applyShortcutText(QAction *action, int n) override;
};
