/*
 * Runs the whole program in-process and checks, from its started hook, that the editor services
 * exist, agree with the user interface settings and make new editors follow shortcut changes. Once
 * pivraMain() has returned, both service instances must be null again.
 */
#include "pivraapplication.h"
#include "pivramain.h"
#include "qzoveditor.h"
#include "qzoveditorservices.h"
#include "qzovglypheditoruisettings.h"
#include "qzovshortcuts.h"
#include "qzovsmfparamwidget.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

namespace {

struct CountingFunction : QZOVEditorFunction {
    int registrations = 0;
    void registerShortcuts() override { ++registrations; }
};

} // namespace

TEST(PivraEditorServices, TheApplicationServesItsEditors)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    bool ran = false;
    pivraSetStartedHook([&](PivraApplication *app) {
        ran = true;
        QZOVEditorServices *services = QZOVEditorServices::instance();
        ASSERT_NE(services, nullptr);
        EXPECT_NE(QZOVSmfServices::instance(), nullptr);
        const QZOVGlyphEditorUiSettings &ui = QZOVGlyphEditorUiSettingsObject::instance()->settings();
        EXPECT_EQ(services->zoomRate(), ui.zoomRate());
        EXPECT_EQ(services->pointSnapDistance(), ui.pointSnapDistance());
        // Editors made now follow the program's shortcut registry.
        QZOVEditor editor;
        auto *f = new CountingFunction;
        editor.addFunction(f);
        // Adding the function registers its shortcuts once. The changed preferences make the
        // editor register them again, so the count goes from 1 to 2.
        EXPECT_EQ(f->registrations, 1);
        emit QZOVShortcutObject::instance()->prefsChanged();
        EXPECT_EQ(f->registrations, 2);
        // Queued, because quit() has no effect before the event loop runs.
        QTimer::singleShot(0, app, &QCoreApplication::quit);
    });
    char arg0[] = "pivra";
    char *argv[] = {arg0, nullptr};
    testing::internal::CaptureStdout();
    EXPECT_EQ(pivraMain(1, argv), 0);
    testing::internal::GetCapturedStdout();
    pivraSetStartedHook(nullptr);
    // Without this check the test would pass even if the hook, and every expectation in it, had
    // been skipped.
    EXPECT_TRUE(ran);
    EXPECT_EQ(QZOVEditorServices::instance(), nullptr);
    EXPECT_EQ(QZOVSmfServices::instance(), nullptr);
}
