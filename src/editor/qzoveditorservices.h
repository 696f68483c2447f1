#pragma once
// What the editor floor needs of the application above it: the shortcut
// registry's change signal and the glyph editor's point snap distance and
// zoom step. The application registers an implementation at start-up;
// without one the editors use the defaults and never re-read shortcuts.
#include <QObject>
#include <QString>

class QAction;

class QZOVEditorServices
{
public:
    virtual ~QZOVEditorServices() = default;
    // An object with the signal prefsChanged(), or null.
    virtual QObject *shortcutRegistry() = 0;
    // Pixels within which a click hits a point.
    virtual int pointSnapDistance() = 0;
    // Percent of one zoom step.
    virtual int zoomRate() = 0;
    // Sets the action's keys from entry n of the shortcut table and answers
    // its text without mnemonic marks; the base only answers the text.
    virtual QString applyShortcutText(QAction *action, int n);

    static QZOVEditorServices *instance();
    static void setInstance(QZOVEditorServices *services);

    static constexpr int DefaultPointSnapDistance = 5;
    static constexpr int DefaultZoomRate = 200;
    // The registered values, or the defaults; a zoom rate of 100 % or less
    // would stand still or zoom the wrong way and counts as the default.
    static int currentPointSnapDistance();
    static int currentZoomRate();
    // Through the registered services; without any the action keeps its keys.
    static QString applyShortcut(QAction *action, int n);
};
