/*
 * Drives the main window through its own calls and checks what it shows: the status line for a
 * paste, the message and title after a change in the shown font, and its closing when the node
 * widget goes. Each test builds an application object over a temporary settings directory and
 * takes it down again, so settings stored by one test do not reach the next.
 */
#include "qzovapplication.h"
#include "qzovffdisplayhelpers.h"
#include "qzovffnodewindow.h"
#include "qzovffotf.h"
#include "qzovffselection.h"
#include "qzovffwidget.h"
#include "qzovffxnode.h"
#include "qzovsettings.h"
#include "nodefixtures.h"
#include "realfonts.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <memory>

namespace {

struct NodeWindow : ::testing::Test {
    int argc = 1;
    char arg0[8] = "pivra";
    char *argv[2] = {arg0, nullptr};
    QTemporaryDir settingsDir;
    std::unique_ptr<QZOVApplication> app;

    void SetUp() override
    {
        ASSERT_EQ(QCoreApplication::instance(), nullptr);
        // QSettings::setPath has no effect on QSettings objects that already exist, so the release
        // and the new path both come before the application is built.
        QZOVSettings::release();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        app = std::make_unique<QZOVApplication>(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("KYV"));
    }
    void TearDown() override
    {
        app.reset();
        QZOVSettings::release();
    }
};

TEST_F(NodeWindow, PasteInfoCombinesTheSelectionAndTheClipboard)
{
    // A first and last of -1 mean no item range; equal numbers print as #3, different ones as
    // #[2-5]. A null path leaves the window without a selection, a null clip leaves the clipboard
    // empty.
    struct Case {
        const char *path;
        int first;
        int last;
        const char *clip;
        QString expected;
    };
    const Case cases[] = {
        {nullptr, -1, -1, nullptr, QStringLiteral("Paste Info : selection is empty, clipboard is empty.")},
        {"/font/List", 2, 5, nullptr,
         QStringLiteral("Paste Info : selection = \"/font/List#[2-5]\", clipboard is empty.")},
        {"/font/List", 3, 3, "/font/head",
         QStringLiteral("Paste Info : selection = \"/font/List#3\", clipboard = \"/font/head\".")},
        {"/font/head", -1, -1, "/font/List", QStringLiteral("Paste Info : selection = \"/font/head\", clipboard = \"/font/List\".")},
    };
    for (const Case &c : cases) {
        app->currentClipboard().clear();
        if (c.clip)
            app->currentClipboard().setBlock("x", 1, c.clip);
        QZOVffMainWindow window;
        QZOVffSelection sel(c.path, c.first, c.last);
        if (c.path)
            window.nodeWidget()->setSelection(sel);
        window.showPasteMatch();
        EXPECT_EQ(window.statusBar()->currentMessage(), c.expected) << c.expected.toStdString();
    }
    app->currentClipboard().clear();
}

TEST_F(NodeWindow, AChangeInTheFileShowsTheChangeMessageAndRefreshesTheTitle)
{
    StdoutCapture quiet;
    QZOVffOTF font(QString::fromLatin1(kLiberationMono), 1);
    QZOVffMainWindow window;
    window.setNode(QZOVffXNode(font.findNode("/OTF/head/Struct")), 0, nullptr, nullptr);
    const QZOVffXNode &ref = window.nodeWidget()->currentXNode();
    ASSERT_EQ(ref.owner(), &font);
    // The false title gives the last check its meaning: it passes only if the signal, emitted by
    // hand without an edit, makes the window set its title again.
    window.setWindowTitle(QStringLiteral("stale"));
    emit font.formatChanged("/OTF/hhea/Struct/ascender");
    EXPECT_EQ(window.statusBar()->currentMessage(),
              QStringLiteral("\"%1\" has been changed at \"/OTF/hhea/Struct/ascender\".").arg(ref.fileDisplayPath()));
    EXPECT_EQ(window.windowTitle(), displayWindowTitle(ref));
    quiet.take();
}

TEST_F(NodeWindow, DeletingTheNodeWidgetClosesTheWindow)
{
    auto *window = new QZOVffMainWindow();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QPointer<QZOVffMainWindow> watch(window);
    delete window->nodeWidget();
    // A window with WA_DeleteOnClose is deleted through a posted event. No event loop runs here,
    // so the event is delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    // The pointer is null when the test passes and this does nothing; otherwise it frees the
    // window.
    delete watch.data();

    // Deleting the window with its widget stays quiet.
    auto *other = new QZOVffMainWindow();
    other->show();
    delete other;
}

} // namespace
