// The glyph display set-up: two display profiles on 23 actions and the
// "Foreground Character" panel, read from the settings; and the window title.
#include "editorfixtures.h"
#include "editorservicesfixture.h"
#include "glyphfixtures.h"
#include "qzovfffunccharsetup.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>

namespace {

// Drives a glyph editor window that carries a title function, a display set-up function and a
// logging function, and checks that the set-up's profiles, the glyph item's settings, the menu
// actions and the panel's boxes agree after a change. A test calls build(), changes one side
// through an action, a box or the stored settings, and compares the others with it. The option
// constants index both the set-up's action list and kDisplayOptions, so one number reaches a menu
// action and its panel box. Application services exist before the window and go after it, except
// in the last test, which drops them first.
constexpr int kPoints = 2;      // "Points": show flag 0x4
constexpr int kGrid = 19;       // "Grid": guide flag 0x4
constexpr int kSecond = 22;     // "2nd Options"
constexpr int kHheaAscDsc = 6;

// The plain pointers are never deleted here and are only good while the window built with them
// lives; build() sets them anew.
struct CharSetupTest : GlyphSceneTest {
    std::unique_ptr<ApplicationSideServices> services;
    std::unique_ptr<QZOVffCharacterMainWindow> window;
    QZOVffFuncCharSetup *setup = nullptr;
    QZOVffFuncMainWindowTitleSetup *title = nullptr;
    LoggingFunction *watcher = nullptr;
    CallLog log;

    void SetUp() override
    {
        GlyphSceneTest::SetUp();
        services = std::make_unique<ApplicationSideServices>();
    }
    // The functions are put into the scene before the font and glyph arrive, so they are present
    // for both changes. With withFont false neither is set and the window stays without a file. A
    // test that builds twice resets the window first, so no old window is left holding the font
    // replaced here.
    void build(bool withFont = true)
    {
        window = std::make_unique<QZOVffCharacterMainWindow>();
        title = new QZOVffFuncMainWindowTitleSetup(window->characterItem(), window->characterScene());
        setup = new QZOVffFuncCharSetup(window->characterItem(), window->characterScene());
        watcher = new LoggingFunction(QStringLiteral("w"), &log, window->characterScene());
        item = window->characterItem();
        if (withFont) {
            font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans));
            window->setFontInfo(font.get());
            window->setCharInfo(glyphOfCode(kDejaVuSans, 'a'));
        }
    }
    void TearDown() override
    {
        // The window was given the services' surroundings and a pointer to the base fixture's
        // font, so it goes before both.
        window.reset();
        services.reset();
        GlyphSceneTest::TearDown();
    }
    QAction *option(int n) const { return setup->displayActions().at(n); }
    // Null when the window has no panel, which is why tests assert panel() before they call box(),
    // which dereferences it.
    QZOVffFrgCharSetupWidget *panel() const { return window->findChild<QZOVffFrgCharSetupWidget *>(); }
    QCheckBox *box(int n) const
    {
        return panel()->findChild<QCheckBox *>(QString::fromLatin1(kDisplayOptions[n].checkBox));
    }
};

} // namespace

TEST_F(CharSetupTest, SecondOptionsSwitchesProfilesAndBack)
{
    build();
    ASSERT_TRUE(panel());
    const QZOVCharProfiles start = setup->profiles();
    ASSERT_EQ(start.currentIndex(), 0);
    // Make the profiles differ: points shown in the first only.
    if (!option(kPoints)->isChecked())
        option(kPoints)->trigger();
    // A copy, not a view: it stays the reference for both steps, since switching may move the
    // index but must leave both profiles' contents alone.
    const QZOVCharProfiles first = setup->profiles();
    ASSERT_TRUE(first.profile(0).showFlags() & 0x4);
    struct Step {
        const char *name;
        int index;
    };
    // The order matters: both steps trigger the same checkable action, so the index goes from 0 to
    // 1 and then from 1 to 0.
    const Step steps[] = {{"to the 2nd options", 1}, {"back to the first", 0}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        option(kSecond)->trigger();
        const QZOVCharProfiles now = setup->profiles();
        EXPECT_EQ(now.currentIndex(), s.index);
        // The glyph is drawn with that profile, every action and box shows it.
        EXPECT_TRUE(item->charSettings() == first.profile(s.index));
        EXPECT_EQ(option(kSecond)->isChecked(), s.index == 1);
        EXPECT_EQ(box(kSecond)->isChecked(), s.index == 1);
        const bool points = first.profile(s.index).showFlags() & 0x4;
        EXPECT_EQ(option(kPoints)->isChecked(), points);
        EXPECT_EQ(box(kPoints)->isChecked(), points);
        // The panel is compared as a whole, index included, so a panel still on the other profile
        // fails even if its boxes happen to match.
        EXPECT_TRUE(panel()->profiles() == now);
    }
    // Back where it started: both profiles unchanged.
    EXPECT_TRUE(setup->profiles() == first);
}

TEST_F(CharSetupTest, AnOptionChangesTheCurrentProfileOnly)
{
    build();
    ASSERT_TRUE(panel());
    struct Case {
        const char *name;
        bool fromPanel;
        int option;
        bool guide;
        int32_t mask;
    };
    // Points and Grid share the mask 0x4 but in different flag words, so guide decides which word
    // is tested. The panel case follows the menu case on the same option and flips it back; each
    // expectation is therefore relative to the state read just before.
    const Case cases[] = {
        {"Points from the menu", false, kPoints, false, 0x4},
        {"Points from the panel", true, kPoints, false, 0x4},
        {"Grid from the menu", false, kGrid, true, 0x4},
        {"Grid from the panel", true, kGrid, true, 0x4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QZOVCharProfiles before = setup->profiles();
        const bool was = c.guide ? (before.current().guideFlags() & c.mask) : (before.current().showFlags() & c.mask);
        if (c.fromPanel)
            box(c.option)->click();
        else
            option(c.option)->trigger();
        const QZOVCharProfiles after = setup->profiles();
        const QZOVCharSettings &s = after.current();
        EXPECT_EQ(bool(c.guide ? (s.guideFlags() & c.mask) : (s.showFlags() & c.mask)), !was);
        // The current index is 0 throughout this test, so profile 1 is the one that must stay
        // untouched.
        EXPECT_TRUE(after.profile(1) == before.profile(1));
        EXPECT_TRUE(item->charSettings() == s);
        EXPECT_EQ(option(c.option)->isChecked(), !was);
        EXPECT_EQ(box(c.option)->isChecked(), !was);
    }
    // An equal set changes nothing and announces nothing.
    QSignalSpy spy(setup, &QZOVffFuncCharSetup::profilesChanged);
    // Cleared after the clicks above, so only what the two equal sets cause is counted. Both ends
    // are tried, the set-up and the panel, as either could pass a change on to the other.
    log.lines.clear();
    setup->setProfiles(setup->profiles());
    panel()->setProfiles(setup->profiles());
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(log.lines.filter(QStringLiteral("w:item")).isEmpty());
}

TEST_F(CharSetupTest, StoredProfilesBringShowFlagsNotGuides)
{
    struct Case {
        const char *name;
        int storedIndex;
        int expectedIndex;
    };
    const Case cases[] = {{"index 1", 1, 1}, {"index 5 is no profile", 5, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        build();
        const QZOVCharProfiles before = setup->profiles();
        QZOVCharProfiles stored(1);
        QZOVCharSettings s0 = stored.profile(0), s1 = stored.profile(1);
        // The two values differ in the points bit: 0x7 is 4+2+1 and holds 0x4, 0xB is 8+2+1 and
        // does not. Profiles read in the wrong order would show up.
        s0.setShowFlags(0x800007);
        s0.setGuideFlags(0x8);
        s1.setShowFlags(0x80000B);
        s1.setGuideFlags(0x1);
        stored.setProfile(0, s0);
        stored.setProfile(1, s1);
        stored.exchange(QZOVffFuncCharSetup::settingsKey(), true);
        // Written after exchange(), so the case's number is the one that is read. Only 0 and 1 are
        // profiles, so 5 falls back to 0 while the flags of both profiles are still taken.
        QZOVSettings::setValue(QZOVffFuncCharSetup::settingsKey() + QStringLiteral("/profile"), c.storedIndex);
        // The window was built before the values were stored, so they have to be read explicitly;
        // the earlier snapshot supplies the guide flags that must survive.
        setup->readSettings();
        const QZOVCharProfiles now = setup->profiles();
        EXPECT_EQ(now.currentIndex(), c.expectedIndex);
        EXPECT_EQ(now.profile(0).showFlags(), 0x800007);
        EXPECT_EQ(now.profile(1).showFlags(), 0x80000B);
        EXPECT_EQ(now.profile(0).guideFlags(), before.profile(0).guideFlags());
        EXPECT_EQ(now.profile(1).guideFlags(), before.profile(1).guideFlags());
        EXPECT_TRUE(item->charSettings() == now.current());
        EXPECT_TRUE(panel()->profiles() == now);
        window.reset();
    }
}

TEST_F(CharSetupTest, WritingSettingsStoresNothing)
{
    build();
    // Gives the set-up a changed state, so there is something that writeSettings() could have
    // stored.
    option(kPoints)->trigger();
    setup->writeSettings();
    QZOVSettings::release();
    QSettings settings;
    for (const QString &key : settings.allKeys())
        EXPECT_FALSE(key.contains(QStringLiteral("gedt/frg"))) << key.toStdString();
}

TEST_F(CharSetupTest, AscenderOptionsFollowTheFileKind)
{
    struct Case {
        const char *name;
        bool withFont;
        const char *first;
        bool othersShown;
    };
    const Case cases[] = {
        {"an sfnt font", true, "hhea asc/dsc", true},
        {"no font file", false, "Font Metrics", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        build(c.withFont);
        // build(false) sets no glyph either, so the window gets its glyph change here, still
        // without a file.
        if (!c.withFont)
            window->setCharInfo(0);
        ASSERT_TRUE(panel());
        EXPECT_EQ(option(kHheaAscDsc)->text(), QString::fromLatin1(c.first));
        EXPECT_EQ(box(kHheaAscDsc)->text(), QString::fromLatin1(c.first));
        for (int n : {kHheaAscDsc + 1, kHheaAscDsc + 2}) {
            EXPECT_EQ(option(n)->isVisible(), c.othersShown);
            // isHidden() rather than isVisible(): the window is never shown, so isVisible() would
            // be false for every box, while isHidden() tells whether the box itself was hidden.
            EXPECT_EQ(!box(n)->isHidden(), c.othersShown);
            // Hiding is not enough; an option out of sight must also be off in both places.
            if (!c.othersShown) {
                EXPECT_FALSE(option(n)->isChecked());
                EXPECT_FALSE(box(n)->isChecked());
            }
        }
        window.reset();
    }
}

TEST_F(CharSetupTest, MenusPanelAndFileActions)
{
    build();
    QMenu *view = nullptr, *file = nullptr;
    for (QAction *a : window->menuBar()->actions()) {
        if (a->text() == QStringLiteral("&View"))
            view = a->menu();
        if (a->text() == QStringLiteral("&File"))
            file = a->menu();
    }
    ASSERT_TRUE(view && file);
    QMenu *options = nullptr;
    for (QAction *a : view->actions())
        if (a->text() == QStringLiteral("Display Options"))
            options = a->menu();
    ASSERT_TRUE(options);
    ASSERT_EQ(options->actions().size(), 23);
    for (int i = 0; i < 23; ++i) {
        // The same QAction object is expected, not an equal one, so menu and set-up share one
        // checked state. The size check above keeps at(i) within 0 to 22.
        EXPECT_EQ(options->actions().at(i), option(i));
        EXPECT_TRUE(option(i)->isCheckable());
    }
    EXPECT_EQ(option(kSecond)->text(), QStringLiteral("2nd Options"));
    QStringList fileTexts;
    for (QAction *a : file->actions())
        fileTexts << a->text();
    EXPECT_EQ(fileTexts, QStringList({"&Save", "Pre&ferences ...", "&Messages ...", "Clipboar&d ..."}));
    ASSERT_TRUE(panel());
    EXPECT_TRUE(box(0)->parentWidget());
    EXPECT_TRUE(panel()->ui()->m_trgimage_checkbox->isHidden());
    EXPECT_TRUE(panel()->ui()->m_trgoutline_checkbox->isHidden());
    EXPECT_EQ(panel()->ui()->m_showflags_groupbox->title(), QStringLiteral("Display Options"));
    // Taken out again, the dock goes with its last panel.
    setup->installActions(window.get(), true);
    EXPECT_FALSE(panel());
}

TEST_F(CharSetupTest, WindowTitleNamesFileAndGlyph)
{
    build(false);
    const QString app = QCoreApplication::applicationName();
    EXPECT_EQ(window->windowTitle(), app + QStringLiteral(" Glyph Editor - no file"));
    EXPECT_TRUE(title->windowTitle(nullptr).endsWith(QStringLiteral(" - no file")));
    font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans));
    window->setFontInfo(font.get());
    const unsigned gid = glyphOfCode(kDejaVuSans, 'a');
    window->setCharInfo(gid);
    // Only the beginning is fixed: application name, file path and glyph number, in that order.
    // Text may follow the number.
    EXPECT_TRUE(window->windowTitle().startsWith(app + QStringLiteral(" Glyph Editor - ") + QString::fromLatin1(kDejaVuSans)
                                                 + QStringLiteral(" - ") + QString::number(gid)))
        << window->windowTitle().toStdString();
    // Taken out, the title no longer follows.
    title->installActions(window.get(), true);
    // Read after the removal, so the comparison covers only what the next glyph change does; gid +
    // 1 would alter the number if the title still followed.
    const QString kept = window->windowTitle();
    window->setCharInfo(gid + 1);
    EXPECT_EQ(window->windowTitle(), kept);
}

TEST_F(CharSetupTest, WithoutApplicationServicesNothingBreaks)
{
    services.reset();
    build();
    ASSERT_TRUE(panel());
    option(kPoints)->trigger();
    box(kPoints)->click();
    option(kSecond)->trigger();
    // Without the services the second profile is not entered: the same trigger that gives index 1
    // in the first test leaves it at 0 here.
    EXPECT_EQ(setup->profiles().currentIndex(), 0);
    EXPECT_TRUE(window->windowTitle().contains(QString::fromLatin1(kDejaVuSans)));
}
