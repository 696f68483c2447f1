/*
 * Checks that parameter panels work as pages of one tool box docked in a main window. A table
 * pairs each title with a factory that builds one panel type for a given action. The test installs
 * all the panels first, then triggers the actions in turn and expects the box to show the panel
 * and the title that belong to the action. At the end it removes one panel and checks that it is
 * destroyed while another stays registered.
 */
#include "panelfixtures.h"
#include "qzovffcharbkgparamwidget.h"
#include "qzovffinterpolpanels.h"
#include "qzovffmergeparamwidget.h"
#include "qzovffshapepanels.h"
#include "qzovguidelinesparamwidget.h"
#include "qzovsmfparamwidget.h"
#include "qzovtoolbox.h"

#include <gtest/gtest.h>

#include <QActionGroup>
#include <QDockWidget>
#include <QMainWindow>
#include <QStackedWidget>

#include <functional>

namespace {

using PanelDock = ToolPanelTest;

struct PanelPage {
    const char *title;
    std::function<QWidget *(QZOVToolBox *, QAction *)> create;
};

// The panel type is fixed at compile time, so the lambda captures nothing and different panel
// types fit in one array behind the same signature.
template <class W>
PanelPage page(const char *title)
{
    return {title, [](QZOVToolBox *box, QAction *action) -> QWidget * { return box->createToolWidget<W>(action); }};
}

TEST_F(PanelDock, EveryPanelIsAPageOfTheToolBoxDock)
{
    const PanelPage pages[] = {
        page<QZOVCropParamWidget>("Crop"),
        page<QZOVffFoldParamWidget>("Mirror and Fold"),
        page<QZOVffIDisconParamWidget>("I-Disconnector"),
        page<QZOVffTDisconParamWidget>("T-Disconnector"),
        page<QZOVffXDisconParamWidget>("X-Disconnector"),
        page<QZOVffConstructParamWidget>("Construction"),
        page<QZOVffMergeParamWidget>("Merge"),
        page<QZOVGuidelinesParamWidget>("Guidelines"),
        page<QZOVStemAdjustParamWidget>("Stem Adjustment"),
        page<QZOVGlAdjustParamWidget>("Adjust to Guidelines"),
        page<QZOVffItalicParamWidget>("Italization"),
        page<QZOVffCharBkgParamWidget>("Background Glyph"),
        page<QZOVffInterpolParamWidget>("Interpolation"),
        page<QZOVffInterpolControl>("Interpolation Control"),
        page<QZOVSmfParamWidget>("SMF"),
    };
    QMainWindow window;
    auto *dock = new QDockWidget(QStringLiteral("Tools"), &window);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    auto *box = new QZOVToolBox(dock);
    dock->setWidget(box);
    window.resize(900, 800);
    window.show();
    QActionGroup group(&window);
    // All pages go in before the first trigger, so each switch happens with the other panels
    // present and a wrong page could show up.
    QList<QPair<QAction *, QWidget *>> installed;
    for (const PanelPage &p : pages) {
        auto *action = new QAction(QString::fromLatin1(p.title), &group);
        action->setCheckable(true);
        installed << qMakePair(action, p.create(box, action));
    }
    for (const auto &[action, panel] : installed) {
        ASSERT_NE(panel, nullptr);
        action->trigger();
        EXPECT_EQ(box->m_widget_stack->currentWidget(), panel) << action->text().toStdString();
        EXPECT_TRUE(panel->isVisible()) << action->text().toStdString();
        EXPECT_EQ(box->m_function_label->text(), action->text());
        EXPECT_EQ(panel->windowTitle(), QStringLiteral("Form"));
    }
    // Taking a tool's panel away deletes it and leaves the others.
    QPointer<QWidget> gone = installed.first().second;
    // QPointer turns null once its object is destroyed, so the check right after this call demands
    // immediate deletion, not one deferred to the event loop.
    box->setToolWidget(installed.first().first, nullptr);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(box->toolWidget(installed.last().first), installed.last().second);
}

} // namespace
