// The SMF tool in a glyph editor window: its action in the Tools menu docks
// the panel, the panel follows the edited glyph, and the panel's glyph
// buttons load glyphs through the tool.
#include "glyphfixtures.h"
#include "qzovfffuncsmf.h"

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QMenu>
#include <QMenuBar>

namespace {

class Notifier : public QObject
{
    Q_OBJECT
signals:
    void prefsChanged();
};

struct RecordingSmf : QZOVSmfServices {
    Notifier notifier;
    QString strokeName = QStringLiteral("heng");
    QList<int> asked; // glyphs whose Unihan data the panel asked for
    QZOVffFont *font = nullptr;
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
        stroke.name = strokeName;
        stroke.path.lineTo(100, 0);
        return {stroke};
    }
    QList<int> glyphsOf(QZOVffFont *, int, int element) override
    {
        return element == 3 ? QList<int>{5, 10, 20, 36} : QList<int>();
    }
    bool smfEnabled() override { return enabled; }
    QObject *prefsNotifier() override { return &notifier; }
};

struct SmfToolTest : GlyphSceneTest {
    RecordingSmf services;
    std::unique_ptr<QZOVffCharacterMainWindow> window;
    QZOVffFuncSmf *tool = nullptr;

    void SetUp() override
    {
        GlyphSceneTest::SetUp();
        QZOVSmfServices::setInstance(&services);
        window = std::make_unique<QZOVffCharacterMainWindow>();
        tool = new QZOVffFuncSmf(window->characterItem(), window->characterScene());
        font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans));
        window->setFontInfo(font.get());
        window->setCharInfo(10);
    }
    void TearDown() override
    {
        window.reset();
        QZOVSmfServices::setInstance(nullptr);
        GlyphSceneTest::TearDown();
    }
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

    window->show();
    action->trigger();
    QZOVSmfParamWidget *shown = panel();
    ASSERT_NE(shown, nullptr);
    auto *dock = qobject_cast<QDockWidget *>(shown->parentWidget());
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(dock->isVisible());
    EXPECT_EQ(shown->ui()->m_meaning_edit->text(), QStringLiteral("glyph 10"));
    EXPECT_EQ(services.font, font.get());
    EXPECT_EQ(services.fontIndex, 0);
    EXPECT_EQ(shown->ui()->m_number_edit->text(), QStringLiteral("3"));
    EXPECT_EQ(shown->ui()->m_name_edit->text(), QStringLiteral("heng"));
    EXPECT_EQ(shown->ui()->m_prevchar_edit->text(), QStringLiteral("5"));
    EXPECT_EQ(shown->ui()->m_nextchar_edit->text(), QStringLiteral("20"));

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
    tool->readSettings();
    EXPECT_TRUE(tool->action()->isChecked());
    EXPECT_NE(panel(), nullptr);
    // Switched off in the settings, the tool stays as the user left it.
    services.enabled = false;
    tool->readSettings();
    EXPECT_TRUE(tool->action()->isChecked());
}

TEST_F(SmfToolTest, AGlyphTheToolLoadsIsCentredAtZoomOne)
{
    window->resize(900, 700);
    window->show();
    tool->action()->trigger();
    ASSERT_NE(panel(), nullptr);
    auto *view = qobject_cast<QZOVGraphicsEditorView *>(window->characterScene()->views().first());
    ASSERT_NE(view, nullptr);
    auto glyphOnScreen = [&] {
        const QRect box = view->mapFromScene(window->characterItem()->sceneBoundingRect()).boundingRect();
        return view->viewport()->rect().intersects(box);
    };
    // Zoomed in and looking far away from the glyph.
    auto lookAway = [&] {
        view->setZoomFactor(4);
        view->centerOn(window->characterItem()->sceneBoundingRect().center() + QPointF(1e5, 1e5));
        ASSERT_FALSE(glyphOnScreen());
    };
    lookAway();
    // The window installs the tool's actions again on every change of it;
    // only after a glyph the tool loaded does that move the view.
    tool->notifyEditor();
    EXPECT_EQ(view->zoomFactor(), 4);
    EXPECT_FALSE(glyphOnScreen());

    // A number typed into the next-glyph field, and its "Next".
    auto *ui = panel()->ui();
    ASSERT_TRUE(ui->m_nextchar_button->isEnabled());
    ui->m_nextchar_edit->setText(QStringLiteral("68"));
    ui->m_nextchar_button->click();
    EXPECT_EQ(tool->glyphId(), 68);
    EXPECT_EQ(view->zoomFactor(), 1);
    EXPECT_TRUE(glyphOnScreen());
    EXPECT_FALSE(tool->isBusy());
    const QPoint middle = view->viewport()->rect().center();
    const QPointF shown = window->characterItem()->mapFromScene(view->mapToScene(middle));
    EXPECT_TRUE(window->characterItem()->boundingRect().contains(shown));
}

TEST_F(SmfToolTest, ChangedStrokeDataSettingsRefreshTheOpenPanel)
{
    tool->action()->trigger();
    ASSERT_NE(panel(), nullptr);
    auto *ui = panel()->ui();
    EXPECT_EQ(ui->m_name_edit->text(), QStringLiteral("heng"));
    services.strokeName = QStringLiteral("shu");
    emit services.notifier.prefsChanged();
    EXPECT_EQ(ui->m_name_edit->text(), QStringLiteral("shu"));
    EXPECT_EQ(tool->parameter().glyph, 10);
    EXPECT_TRUE(tool->action()->isChecked());

    // Off, the tool is turned on by settings that enable the stroke data.
    tool->action()->trigger();
    services.enabled = true;
    emit services.notifier.prefsChanged();
    EXPECT_TRUE(tool->action()->isChecked());

    // The panel hears of every update of the glyph, also of an equal one.
    QSignalSpy told(tool, &QZOVffFuncSmf::parameterChanged);
    tool->characterUpdated();
    ASSERT_EQ(told.count(), 1);
    EXPECT_EQ(told.first().at(0).value<QZOVffFuncSmfParameter>().glyph, 10);
}

} // namespace

#include "test_smftool.moc"
