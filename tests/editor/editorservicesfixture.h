#pragma once
// The application's side of the editor's services as a test registers it:
// the settings mediator of the application floor as the display-option
// binder, and the browser's window title and ascender-mode texts.
#include "qzovcharsettingsbinder.h"
#include "qzovcharsettingsmediator.h"
#include "qzoveditorservices.h"
#include "qzovffdisplayhelpers.h"
#include "qzovfffile.h"

struct ApplicationSideServices : QZOVEditorServices {
    QZOVEditorServices *previous = nullptr;
    ApplicationSideServices() : previous(instance()) { setInstance(this); }
    ~ApplicationSideServices() override { setInstance(previous); }
    QObject *shortcutRegistry() override { return nullptr; }
    int pointSnapDistance() override { return DefaultPointSnapDistance; }
    int zoomRate() override { return DefaultZoomRate; }
    QZOVCharSettingsBinder *createCharSettingsBinder(QObject *parent) override
    {
        return new QZOVCharSettingsBinderOf<QZOVCharSettingsMediator>(parent);
    }
    QString glyphWindowTitle(const QString &title, QZOVffNode *fileNode, int glyphId) override
    {
        return ::glyphWindowTitle(title, qobject_cast<QZOVffFile *>(fileNode), glyphId);
    }
    void setAscenderModeButtons(QObject *first, QObject *second, QObject *third, int fileKind) override
    {
        setAscenderModeActions(first, second, third, fileKind);
    }
};
