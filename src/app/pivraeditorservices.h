#pragma once
// The application's side of what the editor floor asks of it: the shortcut
// registry and the glyph editor's user-interface settings.
#include "qzoveditorclipboard.h"
#include "qzoveditorservices.h"
#include "qzovsmfparamwidget.h"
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

// The application's stroke data and Unihan database as the SMF panel reads
// them: a glyph is looked up by the Unicode values its font maps to it, the
// lowest first, since both are keyed by character code.
class PivraSmfServices : public QZOVSmfServices
{
public:
    QList<QPair<QString, QString>> unihan(QZOVffFont *font, int fontIndex, int glyph) override;
    QList<QZOVSmfStroke> strokes(QZOVffFont *font, int fontIndex, int glyph) override;
    QList<int> glyphsOf(QZOVffFont *font, int fontIndex, int element) override;
    bool smfEnabled() override;
    int takeRememberedElement() override;
    QObject *prefsNotifier() override;
};

class QZOVApplication;

// The application's clipboard ring as the glyph editors reach it, so that an
// outline copied in a glyph editor is an entry of the ring the browser and
// the clipboard window show.
class PivraEditorClipboard : public QZOVEditorClipboard
{
    Q_OBJECT
public:
    explicit PivraEditorClipboard(QZOVApplication *app);

    QZOVClipboard &current() override;
    QZOVClipboard &clipboardAt(int flags) override;
    void notifyDataChanged() override;

private:
    QZOVApplication *m_app;
};
