#include "pivraeditorservices.h"

#include "qzovapplication.h"
#include "qzovcharsettingsbinder.h"
#include "qzovclipring.h"
#include "qzovcharsettingsmediator.h"
#include "qzovffdisplayhelpers.h"
#include "qzovfffile.h"

#include "qzovglypheditoruisettings.h"
#include "qzovshortcuts.h"
#include "qzovsmfsettings.h"
#include "qzovffapplication.h"

#include <QCoreApplication>

QObject *PivraEditorServices::shortcutRegistry()
{
    return QZOVShortcutObject::instance();
}

int PivraEditorServices::pointSnapDistance()
{
    return QZOVGlyphEditorUiSettingsObject::instance()->settings().pointSnapDistance();
}

int PivraEditorServices::zoomRate()
{
    return QZOVGlyphEditorUiSettingsObject::instance()->settings().zoomRate();
}

QString PivraEditorServices::applyShortcutText(QAction *action, int n)
{
    return QZOVShortcutObject::instance()->applyShortcutText(action, n);
}

QZOVCharSettingsBinder *PivraEditorServices::createCharSettingsBinder(QObject *parent)
{
    return new QZOVCharSettingsBinderOf<QZOVCharSettingsMediator>(parent);
}

QString PivraEditorServices::glyphWindowTitle(const QString &title, QZOVffNode *fileNode, int glyphId)
{
    return ::glyphWindowTitle(title, qobject_cast<QZOVffFile *>(fileNode), glyphId);
}

void PivraEditorServices::setAscenderModeButtons(QObject *first, QObject *second, QObject *third, int fileKind)
{
    setAscenderModeActions(first, second, third, fileKind);
}

QList<QZOVffFile *> PivraViewerServices::openFiles()
{
    auto *app = qobject_cast<QZOVffApplication *>(QCoreApplication::instance());
    return app ? app->openFileNodes() : QList<QZOVffFile *>();
}

QObject *PivraViewerServices::fileListNotifier()
{
    return qobject_cast<QZOVffApplication *>(QCoreApplication::instance());
}

QAction *PivraViewerServices::openAction()
{
    auto *app = qobject_cast<QZOVApplication *>(QCoreApplication::instance());
    return app ? app->openAction() : nullptr;
}

QString PivraViewerServices::applicationName()
{
    auto *app = qobject_cast<QZOVApplication *>(QCoreApplication::instance());
    return app ? app->fullName() : QCoreApplication::applicationName();
}

QStringList PivraViewerServices::strokeDataKeyNames()
{
    QZOVSmfData *smf = QZOVSmfData::instance();
    if (!smf || !smf->isEnabled())
        return {};
    return {smf->fileDescription(1), smf->fileDescription(3)};
}

PivraEditorClipboard::PivraEditorClipboard(QZOVApplication *app) : QZOVEditorClipboard(app), m_app(app)
{
    connect(app, &QZOVApplication::clipboardChanged, this, &QZOVEditorClipboard::clipboardChanged);
    connect(&app->clipRing(), &QZOVClipRing::clipboardDataChanged, this, &QZOVEditorClipboard::clipboardChanged);
}

QZOVClipboard &PivraEditorClipboard::current()
{
    return m_app->currentClipboard();
}

QZOVClipboard &PivraEditorClipboard::writable(int flags)
{
    return m_app->writableClipboard(flags);
}

void PivraEditorClipboard::notifyDataChanged()
{
    m_app->notifyClipboardDataChanged();
}
