// The SMF tool in a glyph editor window: its action in the Tools menu docks
// the panel, the panel follows the edited glyph, and the panel's glyph
// buttons load glyphs through the tool.
#include "glyphfixtures.h"
#include "qzovfffuncsmf.h"

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>

namespace {

// Answers every glyph with the same single stroke and puts the glyph number into the definition,
// so that the panel's meaning field tells which glyph it shows. The font and index of the latest
// Unihan request are kept for the test to compare.
struct RecordingSmf : QZOVSmfServices {
    QList<int> asked; // glyphs whose Unihan data the panel asked for
    QZOVffFont *font = nullptr;
    // Starts at neither the 0 the test expects nor -1, so a panel that never asks for Unihan data
    // is noticed.
    int fontIndex = -2;
    bool enabled = false;
    QList<QPair<QString, QString>> unihan(QZOVffFont *f, int fi, int glyph) override
    {
        asked << glyph;
        font = f;
        fontIndex = fi;
        return {{QStringLiteral("kDefinition"), QStringLiteral("glyph %1").arg(glyph)}};
    }
    QList<QZOVSmfStroke> strokes(QZOVffFont *, int, int) override
    {
        QZOVSmfStroke stroke;
        stroke.element = 3;
        stroke.name = QStringLiteral("heng");
        stroke.path.lineTo(100, 0);
        return {stroke};
    }
    QList<int> glyphsOf(QZOVffFont *, int, int element) override
    {
        // Glyph 10 thus has the neighbours 5 and 20. Any other element has no glyphs.
        return element == 3 ? QList<int>{5, 10, 20} : QList<int>();
    }
    bool smfEnabled() override { return enabled; }
};

// An editor window with glyph 10 loaded and the tool added but still off. The tests work through
// the tool's action and look the panel up in the window.
struct SmfToolTest : GlyphSceneTest {
    RecordingSmf services;
    std::unique_ptr<QZOVffCharacterMainWindow> window;
    QZOVffFuncSmf *tool = nullptr;

    void SetUp() override
    {
        GlyphSceneTest::SetUp();
        // Set before the window and the tool exist, so that both find these services from their
        // first call on.
        QZOVSmfServices::setInstance(&services);
        window = std::make_unique<QZOVffCharacterMainWindow>();
        tool = new QZOVffFuncSmf(window->characterItem(), window->characterScene());
        font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans));
        window->setFontInfo(font.get());
        window->setCharInfo(10);
    }
    void TearDown() override
    {
        // The window goes while the services and the font it shows still exist.
        window.reset();
        QZOVSmfServices::setInstance(nullptr);
        GlyphSceneTest::TearDown();
    }
    // Searched anew at each call, because switching the tool on and off creates and removes the
    // panel; null while it is off.
    QZOVSmfParamWidget *panel() const { return window->findChild<QZOVSmfParamWidget *>(); }
};

TEST_F(SmfToolTest, TheToolsActionDocksThePanelWhichFollowsTheGlyph)
{
    // The action is where a user finds it, and off: no dock yet.
    QAction *action = tool->action();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("SMF"));
    QMenu *tools = nullptr;
    for (QAction *a : window->menuBar()->actions())
        if (a->text() == QStringLiteral("&Tools"))
            tools = a->menu();
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(tools->actions().contains(action));
    EXPECT_EQ(panel(), nullptr);

    // A dock counts as visible only when its window is shown too.
    window->show();
    action->trigger();
    QZOVSmfParamWidget *shown = panel();
    ASSERT_NE(shown, nullptr);
    auto *dock = qobject_cast<QDockWidget *>(shown->parentWidget());
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(dock->isVisible());
    // Glyph 10 was loaded before the panel existed, so docking must also fill the panel with the
    // current glyph.
    EXPECT_EQ(shown->ui()->m_meaning_edit->text(), QStringLiteral("glyph 10"));
    EXPECT_EQ(services.font, font.get());
    EXPECT_EQ(services.fontIndex, 0);
    EXPECT_EQ(shown->ui()->m_number_edit->text(), QStringLiteral("3"));
    EXPECT_EQ(shown->ui()->m_name_edit->text(), QStringLiteral("heng"));
    EXPECT_EQ(shown->ui()->m_prevchar_edit->text(), QStringLiteral("5"));
    EXPECT_EQ(shown->ui()->m_nextchar_edit->text(), QStringLiteral("20"));

    // Glyph 36 has the stroke but is not in the list 5, 10, 20: the nearest lower entry, 20,
    // becomes its previous glyph.
    window->setCharInfo(36);
    EXPECT_EQ(shown->ui()->m_meaning_edit->text(), QStringLiteral("glyph 36"));
    EXPECT_EQ(shown->ui()->m_prevchar_edit->text(), QStringLiteral("20"));

    // Off again: the dock goes.
    action->trigger();
    EXPECT_EQ(panel(), nullptr);
}

TEST_F(SmfToolTest, ThePanelsGlyphButtonsLoadTheirGlyphs)
{
    tool->action()->trigger();
    ASSERT_NE(panel(), nullptr);
    auto *ui = panel()->ui();
    // From glyph 10 the clicks lead to 20, back to 10 and on to 5. Each step relies on the
    // neighbours having been refreshed by the load before.
    ui->m_nextchar_button->click();
    EXPECT_EQ(tool->glyphId(), 20);
    EXPECT_EQ(ui->m_meaning_edit->text(), QStringLiteral("glyph 20"));
    ui->m_prevchar_button->click();
    EXPECT_EQ(tool->glyphId(), 10);
    ui->m_prevchar_button->click();
    EXPECT_EQ(tool->glyphId(), 5);
    EXPECT_EQ(messages.errors(), 0) << messages.lines.join(QLatin1Char('\n')).toStdString();

    // A glyph the font lacks is reported and the edited one stays.
    QZOVffFuncSmfParameter missing = tool->parameter();
    // Only the glyph changes; the rest of the parameter stays as the tool gave it.
    missing.glyph = 100000;
    tool->setParameter(missing);
    tool->execute();
    EXPECT_EQ(tool->glyphId(), 5);
    EXPECT_TRUE(messages.lines.contains(QStringLiteral("[ERROR] Missing Glyph Index (GID) 100000.")))
        << messages.lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SmfToolTest, SettingsThatSwitchTheStrokeDataOnTurnTheToolOn)
{
    EXPECT_FALSE(tool->action()->isChecked());
    services.enabled = true;
    // Reading the settings is enough to check the action and dock the panel, without a trigger.
    tool->readSettings();
    EXPECT_TRUE(tool->action()->isChecked());
    EXPECT_NE(panel(), nullptr);
    // Switched off in the settings, the tool stays as the user left it.
    services.enabled = false;
    tool->readSettings();
    EXPECT_TRUE(tool->action()->isChecked());
}

} // namespace
