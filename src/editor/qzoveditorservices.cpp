/*
 * Gives the editors one access point to services that the application may or may not have
 * registered. The static functions test the shared pointer and either forward to the virtual
 * method or use a default, so callers need no test of their own. The virtual methods defined here
 * are the fallbacks for an implementation that does not override them.
 */
#include "qzoveditorservices.h"

#include "qzovfffile.h"

#include <QAction>
#include <QCoreApplication>

namespace {
// Not owned: setInstance neither deletes the old object nor takes over the new one, so the object
// must outlive its registration. Setting null brings the defaults back.
QZOVEditorServices *s_services = nullptr;
}

QZOVEditorServices *QZOVEditorServices::instance()
{
    return s_services;
}

void QZOVEditorServices::setInstance(QZOVEditorServices *services)
{
    s_services = services;
}

int QZOVEditorServices::currentPointSnapDistance()
{
    const int pixels = s_services ? s_services->pointSnapDistance() : DefaultPointSnapDistance;
    // A distance of 0 is kept; only a negative one is replaced by 5.
    return pixels >= 0 ? pixels : DefaultPointSnapDistance;
}

int QZOVEditorServices::currentZoomRate()
{
    const int rate = s_services ? s_services->zoomRate() : DefaultZoomRate;
    // For example 150 is kept, while 100 becomes 200.
    return rate > 100 ? rate : DefaultZoomRate;
}

QString QZOVEditorServices::applyShortcutText(QAction *action, int)
{
    // text() returns a copy, so the marks are removed from the answer only and the action keeps
    // its mnemonic.
    return action ? action->text().remove(QLatin1Char('&')) : QString();
}

QString QZOVEditorServices::applyShortcut(QAction *action, int n)
{
    if (!action)
        return QString();
    return s_services ? s_services->applyShortcutText(action, n) : action->text().remove(QLatin1Char('&'));
}

QZOVCharSettingsBinder *QZOVEditorServices::createCharSettingsBinder(QObject *)
{
    return nullptr;
}

QString QZOVEditorServices::glyphWindowTitle(const QString &title, QZOVffNode *fileNode, int glyphId)
{
    return defaultGlyphWindowTitle(title, fileNode, glyphId);
}

QString QZOVEditorServices::defaultGlyphWindowTitle(const QString &title, QZOVffNode *fileNode, int glyphId)
{
    QString s = QCoreApplication::applicationName();
    if (!title.isEmpty())
        s += QLatin1Char(' ') + title;
    // A null node and a node that is not a file both lead to "no file". With application name
    // "App", title "Edit", no file and glyph 12 the result is "App Edit - no file - 12". Only -1
    // leaves the glyph id out; 0 is shown.
    auto *file = qobject_cast<QZOVffFile *>(fileNode);
    s += QStringLiteral(" - ") + (file ? file->filePath() : QCoreApplication::translate("QZOVEditorServices", "no file"));
    if (glyphId != -1)
        s += QStringLiteral(" - ") + QString::number(glyphId);
    return s;
}

void QZOVEditorServices::setAscenderModeButtons(QObject *, QObject *, QObject *, int) {}

QZOVCharSettingsBinder *QZOVEditorServices::newCharSettingsBinder(QObject *parent)
{
    // May be null even with services registered, since the base implementation creates no binder;
    // callers must test the result.
    return s_services ? s_services->createCharSettingsBinder(parent) : nullptr;
}

QString QZOVEditorServices::currentGlyphWindowTitle(const QString &title, QZOVffNode *fileNode, int glyphId)
{
    if (s_services)
        return s_services->glyphWindowTitle(title, fileNode, glyphId);
    return defaultGlyphWindowTitle(title, fileNode, glyphId);
}

void QZOVEditorServices::applyAscenderMode(QObject *first, QObject *second, QObject *third, int fileKind)
{
    if (s_services)
        s_services->setAscenderModeButtons(first, second, third, fileKind);
}
