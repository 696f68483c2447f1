/*
 * Checks the glyph editor's menu functions against real fonts: the entries that order the glyph
 * list, adding a glyph, the way glyph numbers are displayed, and resetting the zoom. A test calls
 * make() for a window with the four functions, then setFontInfo() and setCharInfo() to give the
 * scene a font and a glyph; only then do the menus reflect a font. It triggers actions as a user
 * would and reads the result from the menu texts, the charset of the item shown, the flags of the
 * font or the views. The new glyph is also saved and counted by fontTools, a reader independent of
 * the editor.
 */
#include "cmapfonts.h"
#include "glyphfixtures.h"
#include "qzovffcharset.h"
#include "qzovfffont.h"
#include "qzovfffunccharencoding.h"
#include "qzovfffunccharnew.h"
#include "qzovgraphicseditorview.h"
#include "qzovviewerservices.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace cmapfonts;

namespace {

// The function pointers are null until make() has run. Nothing here deletes them: the functions
// are handed to the scene, and they must not be used once the window is reset.
struct GlyphSetTest : GlyphSceneTest {
    // A window with the functions in the order the glyph editor registers them.
    std::unique_ptr<QZOVffCharacterMainWindow> window;
    QZOVffFuncCharsetUpdate *update = nullptr;
    QZOVffFuncCharNew *newGlyph = nullptr;
    QZOVffFuncCharEncoding *encoding = nullptr;
    QZOVffFuncCharFitInView *fit = nullptr;

    // A failed assertion leaves only make(), not the test that called it, so without a scene the
    // function pointers stay null.
    void make()
    {
        window = std::make_unique<QZOVffCharacterMainWindow>();
        QZOVffCharacterScene *s = window->characterScene();
        ASSERT_TRUE(s);
        update = new QZOVffFuncCharsetUpdate(s->characterItem(), s);
        newGlyph = new QZOVffFuncCharNew(s->characterItem(), s);
        encoding = new QZOVffFuncCharEncoding(s->characterItem(), s);
        fit = new QZOVffFuncCharFitInView(s->characterItem(), s);
    }
    void TearDown() override
    {
        // Without this the window would live until the fixture is destroyed, which is after the
        // base class has torn down what it set up.
        window.reset();
        GlyphSceneTest::TearDown();
    }
    // Asks the scene each time instead of keeping the item.
    QZOVffCharacterItem *shown() const { return window->characterScene()->characterItem(); }
    // Collects the visible actions from the window's menus with exactly this title, so a mnemonic
    // belongs to it ("&View"). Visibility is a property of the action, so the menu need not be
    // open. An unknown title gives an empty list.
    QStringList menuTexts(const QString &title)
    {
        QStringList out;
        for (QMenu *m : window->findChildren<QMenu *>())
            if (m->title() == title)
                for (QAction *a : m->actions())
                    if (a->isVisible())
                        out << a->text();
        return out;
    }
};

// Evaluates a Python expression with the font open as f and returns what it prints. The path
// travels as an argument, not inside the script, so it needs no quoting. If Python or the
// expression fails, nothing is printed and the empty result makes the caller's comparison fail.
QString fontToolsValue(const QString &path, const QString &expression)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\nprint(%1)\n")
                      .arg(expression),
                  path});
    python.waitForFinished(60000);
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

TEST_F(GlyphSetTest, GlyphSetEntriesFollowTheKeysOfTheFontShown)
{
    QTemporaryDir dir;
    // Three subtables make three keys. Counting from 3 at 0x20, code 0x41 lands on 3 + 33 = 36,
    // the glyph the other two subtables name and the one the test shows.
    const QString three = fontWithCmap(dir, cmapOf({{3, 1, format4(0x20, 0x7E, 3)},
                                                    {1, 0, format0({{0x41, 36}})},
                                                    {0, 5, format14({{0xFE00, {{0x41, 36}}}})}}),
                                       "three.ttf");
    const QString one = fontWithCmap(dir, cmapOf({{3, 1, format4(0x20, 0x7E, 3)}}), "one.ttf");
    QZOVffOTF threeKeys(three, 1), oneKey(one, 1);
    make();
    window->show();
    // One entry per key plus "Glyph Index (GID)": 3 + 1 = 4 and 1 + 1 = 2. The first font comes
    // back at the end to show that entries dropped for the font with one key return.
    struct Case {
        QZOVffOTF *file;
        int entries;
    } cases[] = {{&threeKeys, 4}, {&oneKey, 2}, {&threeKeys, 4}};
    for (const Case &c : cases) {
        window->setFontInfo(c.file, 0);
        window->setCharInfo(36);
        ASSERT_EQ(c.file->keyCount(0), c.entries - 1);
        const QStringList entries = menuTexts(QStringLiteral("Glyph Set"));
        ASSERT_EQ(entries.size(), c.entries) << entries.join(',').toStdString();
        EXPECT_EQ(entries.first(), QStringLiteral("Glyph Index (GID)"));
        // The format 14 subtable has a visible entry that cannot be chosen: it maps pairs of a
        // character and a variation selector, not single codes by which a list could be ordered.
        for (QAction *a : encoding->encodingGroup()->actions())
            if (a->isVisible())
                EXPECT_EQ(a->isEnabled(), !a->text().contains(QStringLiteral("Variation Sequences")))
                    << a->text().toStdString();
        // No entry has been triggered yet, so the list is still in glyph order whatever font is
        // shown.
        EXPECT_TRUE(encoding->encodingGroup()->actions().first()->isChecked());
    }
    // With stroke data on, its two orders follow the font's keys.
    struct StrokeData : QZOVViewerServices {
        // Initialised before the constructor body runs, so it holds the services that were
        // installed before this object replaced them. The destructor puts them back at the end of
        // the block.
        QZOVViewerServices *previous = instance();
        StrokeData() { setInstance(this); }
        ~StrokeData() override { setInstance(previous); }
        QList<QZOVffFile *> openFiles() override { return {}; }
        QObject *fileListNotifier() override { return nullptr; }
        QAction *openAction() override { return nullptr; }
        QString applicationName() override { return QStringLiteral("KYV"); }
        QStringList strokeDataKeyNames() override { return {QStringLiteral("by element"), QStringLiteral("by glyph")}; }
    };
    {
        StrokeData stroke;
        window->setFontInfo(&oneKey, 0);
        window->setCharInfo(36);
        const QStringList entries = menuTexts(QStringLiteral("Glyph Set"));
        // Glyph index, the font's one key and the two stroke orders: 1 + 1 + 2 = 4. The stroke
        // orders come last, hence mid(2).
        ASSERT_EQ(entries.size(), 4) << entries.join(',').toStdString();
        EXPECT_EQ(entries.mid(2), (QStringList{QStringLiteral("by element"), QStringLiteral("by glyph")}));
    }
    // The font is set again so that the entries are built without stroke data. The 4 now means
    // three keys plus the glyph index.
    window->setFontInfo(&threeKeys, 0);
    window->setCharInfo(36);
    ASSERT_EQ(menuTexts(QStringLiteral("Glyph Set")).size(), 4) << "stroke data off again";

    // Choosing an entry sets the glyph list's encoding; it stays checked.
    QAction *unicode = encoding->encodingGroup()->actions().value(1);
    // value(1) gives null instead of failing when the group has fewer than two actions.
    ASSERT_TRUE(unicode);
    unicode->trigger();
    // Encodings count the font's keys from 0, so the entry at position 1 is encoding 0; glyph
    // order is -1.
    EXPECT_EQ(shown()->charset()->fontEncoding(), 0);
    EXPECT_TRUE(unicode->isChecked());
}

TEST_F(GlyphSetTest, ANewGlyphOutsideTheEncodingTakesTheListBackToGlyphOrder)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kDejaVuSans);
    QZOVffOTF file(path, 3);
    make();
    window->setFontInfo(&file, 0);
    window->setCharInfo(glyphOfCode(kDejaVuSans, 'A'));
    // The list must leave glyph order first, or the -1 expected after the new glyph would prove
    // nothing.
    encoding->encodingGroup()->actions().value(1)->trigger();
    ASSERT_EQ(shown()->charset()->fontEncoding(), 0);
    // The view was zoomed; the new glyph is shown at zoom 1.0.
    auto *view = qobject_cast<QZOVGraphicsEditorView *>(window->centralWidget());
    ASSERT_TRUE(view);
    view->setZoomFactor(3.0);
    const int before = file.glyphCount(0);
    newGlyph->action()->trigger();
    EXPECT_EQ(file.glyphCount(0), before + 1);
    // Glyph numbers start at 0, so a glyph appended to a font of n glyphs has number n, the old
    // count.
    EXPECT_EQ(shown()->gid(), uint32_t(before));
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 1.0);
    // The glyph maps to no code: the list and the Glyph Set entry follow.
    EXPECT_EQ(shown()->charset()->fontEncoding(), -1);
    EXPECT_TRUE(encoding->encodingGroup()->actions().first()->isChecked());
    EXPECT_FALSE(newGlyph->isCreating());

    const QString saved = dir.filePath(QStringLiteral("saved.ttf"));
    EXPECT_EQ(file.saveAs(saved), 1);
    // The count is read from the saved file, so the new glyph must have been written and not only
    // kept in memory.
    EXPECT_EQ(fontToolsValue(saved, QStringLiteral("f['maxp'].numGlyphs")), QString::number(before + 1));
    EXPECT_TRUE(otsAccepts(saved));
}

// An sfnt font that keeps the glyph number display bits, as fonts of other
// kinds do.
struct DisplayBitsFont : QZOVffOTF {
    using QZOVffOTF::QZOVffOTF;
    int bits = 0;
    int fontFlags(int fontIndex) override { return QZOVffOTF::fontFlags(fontIndex) | bits; }
    // Keeps just the two display bits, 0x80 and 0x100, and reports success; other flags are
    // dropped. fontFlags() adds the kept bits to those of the base class.
    bool setFontFlags(int, int flags) override
    {
        bits = flags & 0x180;
        return true;
    }
};

TEST_F(GlyphSetTest, NumberDisplayFollowsTheFontsFlags)
{
    DisplayBitsFont file(QString::fromLatin1(kDejaVuSans), 1);
    make();
    window->setFontInfo(&file, 0);
    window->setCharInfo(36);
    struct Case {
        int bits;
        int checked;
    } cases[] = {{0x100, QZOVffFuncCharEncoding::CompositeAction},
                 {0x80, QZOVffFuncCharEncoding::HexadecimalAction},
                 {0, QZOVffFuncCharEncoding::DecimalAction}};
    for (const Case &c : cases) {
        file.bits = c.bits;
        // The bits were changed behind the function's back, so it has to be told to read the flags
        // again.
        encoding->characterUpdated();
        EXPECT_TRUE(encoding->displayAction(c.checked)->isChecked()) << c.bits;
        // Asking whether the font takes a change leaves its bits alone.
        EXPECT_EQ(file.bits, c.bits);
    }
    ASSERT_TRUE(encoding->numberMenuAction());
    EXPECT_TRUE(encoding->numberMenuAction()->isVisible());
    // The last case left the bits at 0, so the 0x80 seen next can only come from this action.
    encoding->displayAction(QZOVffFuncCharEncoding::HexadecimalAction)->trigger();
    EXPECT_EQ(file.bits, 0x80);

    // A font that keeps no display bits offers no "Character Number".
    QZOVffOTF plain(QString::fromLatin1(kDejaVuSans), 1);
    window->setFontInfo(&plain, 0);
    window->setCharInfo(36);
    EXPECT_FALSE(encoding->numberMenuAction()->isVisible());
    // Hexadecimal was checked for the font before; the check must not carry over to a font without
    // the bits.
    EXPECT_TRUE(encoding->displayAction(QZOVffFuncCharEncoding::DecimalAction)->isChecked());
}

TEST_F(GlyphSetTest, ResetBringsEveryViewOfTheSceneToZoomOne)
{
    QZOVffOTF file(QString::fromLatin1(kDejaVuSans), 1);
    make();
    window->setFontInfo(&file, 0);
    window->setCharInfo(36);
    auto *first = qobject_cast<QZOVGraphicsEditorView *>(window->centralWidget());
    ASSERT_TRUE(first);
    // A second view on the same scene, outside the window. As a local it is gone before TearDown()
    // destroys the window and its scene.
    QZOVGraphicsEditorView second(window->characterScene(), nullptr);
    // One view is enlarged and the other reduced, so neither can pass without having been reset.
    first->setZoomFactor(2.5);
    second.setZoomFactor(0.5);
    fit->action()->trigger();
    EXPECT_DOUBLE_EQ(first->zoomFactor(), 1.0);
    EXPECT_DOUBLE_EQ(second.zoomFactor(), 1.0);
    EXPECT_EQ(menuTexts(QStringLiteral("&View")).contains(QStringLiteral("&Reset")), true);
    EXPECT_EQ(menuTexts(QStringLiteral("&Edit")).contains(QStringLiteral("N&ew")), true);
}

} // namespace
