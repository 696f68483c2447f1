// The functions of this folder registered together in the application's
// order: where their actions and panels land in one glyph editor window.
#include "editorservicesfixture.h"
#include "glyphfixtures.h"
#include "qzovffcharselect.h"
#include "qzovfffunccharhinting.h"
#include "qzovfffunccharmetrics.h"
#include "qzovfffunccharreview.h"
#include "qzovfffunccharsetup.h"
#include "qzovfffuncquickmode.h"
#include "qzovfuncview.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>

namespace {

// Builds a window with its own scene and item and registers the functions there. font and item of
// the base fixture are then set to what the window shows, so that code using them works on the
// right glyph.
struct GlyphEditorFunctionsTest : GlyphSceneTest {
    std::unique_ptr<ApplicationSideServices> services;
    std::unique_ptr<QZOVffCharacterMainWindow> window;
    QZOVffFuncCharHinting *hinting = nullptr;
    QZOVffFuncCharReview *review = nullptr;
    QZOVffFuncCharQuickMode *quick = nullptr;

    void SetUp() override
    {
        GlyphSceneTest::SetUp();
        // Created before the window and released after it, so the services are there for as long
        // as any function may ask for them.
        services = std::make_unique<ApplicationSideServices>();
        QZOVEditorFunction::setStandardMenuPaths();
        window = std::make_unique<QZOVffCharacterMainWindow>();
        QZOVffCharacterScene *s = window->characterScene();
        QZOVffCharacterItem *i = s->characterItem();
        // The functions are created in registration order, which the test relies on: the set-up
        // panel must come above the metrics panel, and hinting, review and quick mode must follow
        // each other in the menu.
        new QZOVffFuncMainWindowTitleSetup(i, s);
        new QZOVffFuncCharSetup(i, s);
        new QZOVFuncView(s);
        hinting = new QZOVffFuncCharHinting(i, s);
        review = new QZOVffFuncCharReview(i, s);
        quick = new QZOVffFuncCharQuickMode(i, s);
        new QZOVffFuncCharSelect(i, s);
        new QZOVffFuncCharMetrics(i, s);
        font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans));
        // The font has to be set first, since the glyph id in the next call means nothing without
        // it.
        window->setFontInfo(font.get());
        window->setCharInfo(glyphOfCode(kDejaVuSans, 'g'));
        item = i;
    }
    void TearDown() override
    {
        // Must come before the services go, as the functions in the window may still use them.
        window.reset();
        services.reset();
        GlyphSceneTest::TearDown();
    }
    // Compares the raw text, so the title needs its ampersand. The result is null when the menu
    // bar has no such entry.
    QMenu *topMenu(const QString &title) const
    {
        for (QAction *a : window->menuBar()->actions())
            if (a->text() == title)
                return a->menu();
        return nullptr;
    }
};

} // namespace

TEST_F(GlyphEditorFunctionsTest, ActionsAndPanelsLandInTheirPlaces)
{
    QMenu *tools = topMenu(QStringLiteral("&Tools"));
    ASSERT_TRUE(tools);
    QStringList texts;
    for (QAction *a : tools->actions())
        if (a == hinting->action() || a == review->action() || a == quick->action())
            texts << a->text();
    // Only the three tool actions were collected, so other entries in the menu do not disturb the
    // check; their relative order is what counts.
    EXPECT_EQ(texts, QStringList({"Character Hinting", "Review Changes", "Quick Mode"}));
    // One exclusive group: each turns the others off.
    for (QAction *on : {hinting->action(), review->action(), quick->action()}) {
        // Switching on each action in turn must leave exactly that one checked, whichever was on
        // before.
        on->setChecked(true);
        for (QAction *a : {hinting->action(), review->action(), quick->action()})
            EXPECT_EQ(a->isChecked(), a == on);
    }
    // The Properties dock: the display set-up above the metrics.
    QDockWidget *properties = nullptr;
    for (QDockWidget *d : window->findChildren<QDockWidget *>())
        if (d->windowTitle() == QStringLiteral("Properties"))
            properties = d;
    ASSERT_TRUE(properties);
    auto *setupPanel = properties->findChild<QZOVffFrgCharSetupWidget *>();
    auto *metricsPanel = properties->findChild<QZOVffCharMetricsParamWidget *>();
    ASSERT_TRUE(setupPanel && metricsPanel);
    QLayout *layout = properties->widget()->layout();
    ASSERT_TRUE(layout);
    // The layout index gives the order in the dock, and the lower one was placed first.
    EXPECT_LT(layout->indexOf(setupPanel), layout->indexOf(metricsPanel));
    // The tool panels sit in the tool box.
    EXPECT_TRUE(window->findChild<QZOVffHintingWidget *>());
    EXPECT_TRUE(window->findChild<QZOVffReviewWidget *>());
    EXPECT_TRUE(window->windowTitle().contains(QString::number(glyphOfCode(kDejaVuSans, 'g'))));
    // A quick-mode edit is seen by the metrics, the review and the hinting panels.
    quick->action()->setChecked(true);
    // The point goes in through quick mode's own call, without mouse events. The review's Undo
    // flag then shows that the edit left a step to go back to.
    quick->insertPoint(QPointF(0.4, 0.4), 0);
    EXPECT_TRUE(review->reviewState() & QZOVffFuncCharReview::Undo);
    // A tool's panel follows the glyph while its tool is on.
    hinting->action()->setChecked(true);
    EXPECT_FALSE(window->findChild<QZOVffHintingWidget *>()->ui()->m_orighint_button->isEnabled());
    // The count kept by the metrics panel must include the point just inserted, so it is compared
    // with the outline as it is now and not with a fixed number.
    EXPECT_EQ(metricsPanel->keptParameter().points, item->outline()->pointCount());
}
