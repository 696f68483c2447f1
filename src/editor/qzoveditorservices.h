#pragma once
// What the editor floor needs of the application above it: the shortcut
// registry's change signal, the glyph editor's point snap distance and
// zoom step, and for the glyph display set-up the binding of display
// options to check boxes and actions and the browser's window title and
// ascender-mode texts. The application registers an implementation at
// start-up; without one the editors use the defaults and never re-read
// shortcuts.
#include <QObject>
#include <QString>

class QAction;
class QZOVCharSettingsBinder;
class QZOVffNode;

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
    // A new binder of display properties (QZOVCharSettingsBinderOf over the
    // application's mediator), owned by the parent; the base has none.
    virtual QZOVCharSettingsBinder *createCharSettingsBinder(QObject *parent);
    // The title of a glyph window; the base: the application name, the
    // title, " - " and the file path or "no file", " - " and the glyph id.
    virtual QString glyphWindowTitle(const QString &title, QZOVffNode *fileNode, int glyphId);
    // The three ascender/descender toggles (actions or check boxes) for a
    // file kind; the base leaves them as they are.
    virtual void setAscenderModeButtons(QObject *first, QObject *second, QObject *third, int fileKind);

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
    static QZOVCharSettingsBinder *newCharSettingsBinder(QObject *parent);
    static QString defaultGlyphWindowTitle(const QString &title, QZOVffNode *fileNode, int glyphId);
    static QString currentGlyphWindowTitle(const QString &title, QZOVffNode *fileNode, int glyphId);
    static void applyAscenderMode(QObject *first, QObject *second, QObject *third, int fileKind);
};
