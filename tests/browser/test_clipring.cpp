/*
 * Checks the clipboard ring at three levels: alone, through copy, cut and paste in table editors,
 * and through the clipboard window. The plain ring tests run short operation scripts and compare
 * slot names, current index and signal count. The editor tests copy into the application's ring
 * and paste into a second file, using the posted log to tell a real change from a refused paste.
 * The window tests depend on which window was active before the display, so they wait for each
 * activation before checking the paste target.
 */
#include "clipfixtures.h"
#include "cellfixtures.h"
#include "nodefixtures.h"
#include "pairlist.h"
#include "qzovapplication.h"
#include "qzovclipboard.h"
#include "qzovclipdisplay.h"
#include "qzovclipring.h"
#include "qzovffcharwidget.h"
#include "qzovfffile.h"
#include "qzovffotf.h"
#include "qzovffotfnodedict.h"
#include "qzovffotftablist.h"
#include "qzovfftableeditor.h"
#include "qzovfftreeeditor.h"
#include "qzovsettings.h"
#include "qzovshortcuts.h"
#include "qzovffnodedictionary.h"
#include "realfonts.h"

#include <QComboBox>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>


namespace {

// The ring as the copy commands use it: write into the current entry when
// it is empty, else into the next one.
void write(QZOVClipRing &ring, const char *name)
{
    // advance() is called only when the current entry holds something. A new ring therefore gets
    // its first write in slot 0, and an entry emptied in place is reused before the ring moves on.
    QZOVClipboard &c = ring.current().isEmpty() ? ring.current() : ring.advance();
    c.clear();
    c.setBlock("x", 1, name);
}

// Lists names in slot order, not in order of writing. last() is an index and the loop includes it,
// so a ring without any writes gives one empty name, as does a slot whose lastName() is null.
std::vector<std::string> names(QZOVClipRing &ring)
{
    std::vector<std::string> out;
    for (int i = 0; i <= ring.last(); ++i)
        out.push_back(ring.at(i).lastName() ? ring.at(i).lastName() : "");
    return out;
}

} // namespace

TEST(ClipRing, OperationsFollowTheRingRules)
{
    // Ops: w<name> writes, r removes the current entry, x clears all,
    // c<n> makes n current, l<n> sets the last used slot, k<n> the capacity,
    // e empties the current entry in place.
    struct Case {
        const char *name;
        int capacity;
        std::vector<std::string> ops;
        std::vector<std::string> used;
        int current;
        // Expected clipboardDataChanged signals: one when the only slot is deleted or when the
        // ring is cleared with slot 0 current, none when it is cleared from slot 2 or when a
        // delete leaves other entries.
        int dataSignals;
    };
    // With capacity 3, a, b and c fill slots 0 to 2, d goes round to slot 0 and e to slot 1, which
    // leaves d, e, c with slot 1 current. When the capacity shrinks from 8 to 3 with slot 4
    // current, d and e are dropped and the current index falls back to 2, the last slot left.
    const Case cases[] = {
        {"nine into eight overwrite the oldest",
         8,
         {"wa", "wb", "wc", "wd", "we", "wf", "wg", "wh", "wi"},
         {"i", "b", "c", "d", "e", "f", "g", "h"},
         0,
         0},
        {"the write position goes round", 3, {"wa", "wb", "wc", "wd", "we"}, {"d", "e", "c"}, 1, 0},
        {"an empty current entry is written in place", 8, {"wa", "wb", "wc", "c1", "e", "wd"}, {"a", "d", "c"}, 1, 0},
        {"delete of the single slot empties it", 8, {"wa", "r"}, {""}, 0, 1},
        {"delete moves the following entries down", 8, {"wa", "wb", "wc", "c0", "r"}, {"b", "c"}, 0, 0},
        {"delete of the last used slot", 8, {"wa", "wb", "wc", "r"}, {"a", "b"}, 1, 0},
        {"clear from the first slot", 8, {"wa", "x"}, {""}, 0, 1},
        {"clear from another slot", 8, {"wa", "wb", "wc", "x"}, {""}, 0, 0},
        {"a smaller capacity drops the slots above", 8, {"wa", "wb", "wc", "wd", "we", "k3"}, {"a", "b", "c"}, 2, 0},
        {"current beyond the used slots is ignored", 8, {"wa", "wb", "c5"}, {"a", "b"}, 1, 0},
        {"setLast drops slots, and beyond the capacity does nothing",
         8,
         {"wa", "wb", "wc", "l1", "l8"},
         {"a", "b"},
         1,
         0},
        {"after a delete the ring grows again", 3, {"wa", "wb", "wc", "wd", "r", "we"}, {"b", "c", "e"}, 2, 0},
    };
    for (const Case &c : cases) {
        QZOVClipRing ring;
        ring.setCapacity(c.capacity);
        // Attached after the first setCapacity(), so only signals from the listed operations are
        // counted.
        QSignalSpy data(&ring, &QZOVClipRing::clipboardDataChanged);
        for (const std::string &op : c.ops) {
            // The number follows the letter, so "k3" gives 3. For "wa" atoi() gives 0, which goes
            // unused because a write takes the text itself.
            const int n = op.size() > 1 ? std::atoi(op.c_str() + 1) : 0;
            switch (op[0]) {
            case 'w': write(ring, op.c_str() + 1); break;
            case 'r': ring.removeCurrentClipboard(); break;
            case 'x': ring.clearAll(); break;
            case 'c': ring.setCurrent(n); break;
            case 'l': ring.setLast(n); break;
            case 'k': ring.setCapacity(n); break;
            case 'e': ring.current().clear(); break;
            }
        }
        EXPECT_EQ(names(ring), c.used) << c.name;
        EXPECT_EQ(ring.currentIndex(), c.current) << c.name;
        EXPECT_EQ(data.size(), c.dataSignals) << c.name;
    }

    // The ring never has fewer than one slot.
    QZOVClipRing tiny;
    // A requested capacity of 0 becomes 1. Advancing from the only slot then leads back to it, so
    // b replaces a.
    tiny.setCapacity(0);
    EXPECT_EQ(tiny.capacity(), 1);
    write(tiny, "a");
    write(tiny, "b");
    EXPECT_EQ(names(tiny), (std::vector<std::string>{"b"}));
}

TEST(ClipRing, DumpListsTheSlotsInUseAndMarksTheCurrentOne)
{
    // A plus marks the current slot and a minus the others. The unused ring still prints slot 0,
    // with "null" for the missing name.
    const struct {
        std::vector<std::string> writes;
        int current;
        std::string text;
    } cases[] = {
        {{}, 0, "#0 : \"null\" + \n"},
        {{"a", "b", "c"}, 1, "#0 : \"a\" - \n#1 : \"b\" + \n#2 : \"c\" - \n"},
    };
    for (const auto &c : cases) {
        QZOVClipRing ring;
        ring.setCapacity(8);
        for (const std::string &w : c.writes)
            write(ring, w.c_str());
        ring.setCurrent(c.current);
        StdoutCapture out;
        ring.dump();
        EXPECT_EQ(out.take(), c.text);
        // The size is cast to int before the subtraction: with no writes this gives -1, which
        // max() raises to 0, where an unsigned size would wrap round.
        EXPECT_EQ(ring.last(), std::max(0, int(c.writes.size()) - 1)) << "the dump changes nothing";
    }
}

// The first eight tables fill slots 0 to 7 and the ninth, GDEF, returns to slot 0. Slots 1 to 7
// must still hold the tables with the same index in the list.
TEST_F(ClipApp, NineCopiesFromAFontFillEightSlotsAndOverwriteTheOldest)
{
    QZOVffOTF font(QString::fromLatin1(kFreeSerif), 1);
    QZOVffTableEditor editor(&font, "/");
    editor.setEditType(EditTable);
    const char *tables[] = {"/OTF/head", "/OTF/hhea", "/OTF/maxp", "/OTF/OS2", "/OTF/name",
                            "/OTF/post", "/OTF/cmap", "/OTF/FFTM", "/OTF/GDEF"};
    for (const char *t : tables) {
        editor.setNodeSelected(t);
        // Stops at a table that could not be selected, since the slot checks below count on nine
        // separate copies.
        ASSERT_EQ(editor.selection(), QZOVffSelection(t)) << t;
        editor.copy();
    }
    EXPECT_EQ(app->clipboardCount(), 8);
    EXPECT_EQ(app->currentClipboardIndex(), 0);
    EXPECT_STREQ(app->clipboardEntry(0).lastName(), "/OTF/GDEF");
    for (int i = 1; i < 8; ++i)
        EXPECT_STREQ(app->clipboardEntry(i).lastName(), tables[i]);
    logText();
}

// The two fonts differ in unitsPerEm, 2048 in a and 1000 in b, so this one value shows whether the
// head table of a has arrived in b.
TEST_F(ClipApp, TablesMoveBetweenTwoOpenFontsWhereThePathsMatch)
{
    QTemporaryDir dir;
    QZOVffOTF a(writableCopy(dir, kLiberationMono, QStringLiteral("a.ttf")));
    QZOVffOTF b(writableCopy(dir, kFreeSerif, QStringLiteral("b.otf")));
    QZOVffTableEditor ea(&a, "/"), eb(&b, "/");
    ea.setEditType(EditTable);
    eb.setEditType(EditTable);
    logText();

    ea.setNodeSelected("/OTF/head");
    ea.copy();
    EXPECT_STREQ(app->currentClipboard().lastName(), "/OTF/head");
    EXPECT_EQ(app->clipboardCount(), 1);
    // Tables convert when first read; those notes are not the paste's.
    EXPECT_EQ(b.intValue("/OTF/head/Struct/unitsPerEm"), 1000);
    logText();

    // A table pastes into a font node only.
    for (const char *target : {"/OTF/head", "/OTF/head/Struct", "/OTF/TDEntry", "/"}) {
        // None of these nodes may take the table, not even the head table of the same path. The
        // value, the changed flag and the log must all stay as they were.
        eb.setNodeSelected(target);
        eb.paste();
        EXPECT_EQ(b.intValue("/OTF/head/Struct/unitsPerEm"), 1000) << target;
        EXPECT_FALSE(b.isChanged()) << target;
        EXPECT_EQ(logText(), "") << target;
    }
    eb.setNodeSelected("/OTF");
    eb.paste();
    EXPECT_EQ(b.intValue("/OTF/head/Struct/unitsPerEm"), 2048);
    EXPECT_TRUE(b.isChanged());
    // The tree reloads the font node, whose tables then say they were read.
    EXPECT_EQ(logText().rfind("[NOTE] \"b.otf\" has been changed at \"/OTF\".\n", 0), 0u);

    // Cut takes the table away into a new entry; the tree moves to the font.
    eb.setNodeSelected("/OTF/GPOS");
    // The current entry still holds head, so the cut advances to a second slot and the count
    // becomes 2.
    eb.cut();
    EXPECT_EQ(b.findNode("/OTF/GPOS"), nullptr);
    EXPECT_EQ(app->clipboardCount(), 2);
    EXPECT_STREQ(app->currentClipboard().lastName(), "/OTF/GPOS");
    EXPECT_EQ(eb.selection(), QZOVffSelection("/OTF"));
    // Font a must lack GPOS beforehand, otherwise finding it after the paste would prove nothing.
    ASSERT_EQ(a.findNode("/OTF/GPOS"), nullptr);
    ea.setNodeSelected("/OTF");
    ea.paste();
    EXPECT_NE(a.findNode("/OTF/GPOS"), nullptr);
    // An editor opened on "/" shows a tree, so the pasted table must appear there as well as in
    // the file.
    auto *tree = qobject_cast<QZOVffEditorTreeWidget *>(ea.widget());
    EXPECT_NE(tree->findItem("/OTF/GPOS"), nullptr);
    logText();
}

TEST_F(ClipApp, ListItemsMoveBetweenFilesWhereThePathsMatch)
{
    PairFile a(QStringLiteral("/fonts/a.otf"), {1, 2, 3, 4}, {9});
    PairFile b(QStringLiteral("/fonts/b.otf"), {10, 20}, {90, 91});
    QZOVffTableEditor ea(&a, "/Pairs"), eb(&b, "/Pairs"), other(&b, "/Other");
    for (QZOVffTableEditor *e : {&ea, &eb, &other})
        e->setEditType(EditTable);

    // The range is given as top, left, bottom, right: rows 1 to 2 over columns 0 to 3, which hold
    // the keys 2 and 3.
    tableOf(ea)->setRangeSelected(QTableWidgetSelectionRange(1, 0, 2, 3), true);
    ASSERT_EQ(ea.selection(), QZOVffSelection("/Pairs", 1, 2));
    ea.copy();
    EXPECT_STREQ(app->currentClipboard().lastName(), "/Pairs");

    // Pasted items replace the selected one.
    tableOf(eb)->selectRow(0);
    // Row 0 with key 10 gives way to both copied items, so {10, 20} becomes {2, 3, 20}.
    eb.paste();
    EXPECT_EQ(keys(b.pairsTable), (std::vector<int>{2, 3, 20}));
    EXPECT_EQ(tableOf(eb)->rowCount(), 3);
    EXPECT_EQ(tableOf(eb)->item(1, 1)->text(), QStringLiteral("3"));
    EXPECT_EQ(logText(), "[NOTE] \"b.otf\" has been changed at \"/Pairs\".\n");

    // Another list does not take them.
    tableOf(other)->selectRow(1);
    other.paste();
    EXPECT_EQ(keys(b.otherTable), (std::vector<int>{90, 91}));
    EXPECT_EQ(logText(), "");

    // Cut removes what it copied, and the table follows.
    tableOf(ea)->clearSelection();
    tableOf(ea)->selectRow(0);
    // Cuts key 1 into a second entry. Pasted over row 2 of b, it replaces key 20 and gives {2, 3,
    // 1}.
    ea.cut();
    EXPECT_EQ(keys(a.pairsTable), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(tableOf(ea)->rowCount(), 3);
    EXPECT_EQ(app->clipboardCount(), 2);
    tableOf(eb)->clearSelection();
    tableOf(eb)->selectRow(2);
    eb.paste();
    EXPECT_EQ(keys(b.pairsTable), (std::vector<int>{2, 3, 1}));

    // A cut whose copy fails removes nothing.
    a.pairs->setEditFlags(QZOVffNode::EditRemove);
    tableOf(ea)->clearSelection();
    tableOf(ea)->selectRow(0);
    // Removing is the only edit flag left, so the cut must stop at the failed copy although
    // removal itself is allowed.
    ea.cut();
    EXPECT_EQ(keys(a.pairsTable), (std::vector<int>{2, 3, 4}));
    logText();
}

namespace {

// Adds real windows to the fixture, because the clipboard window finds its paste command through
// the window that was active before it.
struct ClipDisplay : ClipApp {
    void TearDown() override
    {
        // The shortcut table outlives the test: back to the defaults.
        QZOVSettings::clear();
        // The reload must follow the clearing of the settings to pick up the defaults, and both
        // come before the base TearDown releases the settings.
        QZOVShortcutObject::instance()->reload();
        ClipApp::TearDown();
    }
    // A main window whose "&Edit" menu has Cut and Paste commands.
    struct Target {
        QMainWindow window;
        QAction *cut;
        QAction *paste;
        Target()
        {
            QMenu *edit = window.menuBar()->addMenu(QStringLiteral("&Edit"));
            cut = edit->addAction(QStringLiteral("Cu&t"));
            paste = edit->addAction(QStringLiteral("P&aste"));
            QZOVShortcutObject::instance()->applyShortcut(cut, 5);
            // Entry 7 is the paste shortcut: the display's Paste button carries the same one, and
            // the setting "/shortcuts/paste" fills it.
            QZOVShortcutObject::instance()->applyShortcut(paste, 7);
            window.show();
            window.activateWindow();
        }
    };
    // A failed ASSERT here returns from this helper only; the calling test is marked as failed but
    // runs on.
    static void activate(QWidget *w)
    {
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
};

} // namespace

TEST_F(ClipDisplay, TheComboListsTheUsedEntriesByTitle)
{
    QZOVClipRing &ring = app->clipRing();
    write(ring, "/OTF/head");
    write(ring, "glyph");
    QZOVClipDisplay display;
    EXPECT_EQ(display.windowTitle(), QStringLiteral("KYV - Clipboard"));
    EXPECT_EQ(display.pasteButton()->text(), QStringLiteral("Paste"));
    EXPECT_EQ(display.clearButton()->text(), QStringLiteral("Clear"));
    EXPECT_EQ(display.deleteButton()->text(), QStringLiteral("Delete"));
    EXPECT_EQ(display.m_charwidget->statusText(1), QStringLiteral("outline contents not available"));
    EXPECT_TRUE(display.m_charwidget->isAutozoomEnabled());
    EXPECT_EQ(display.m_charwidget->outline(), nullptr);
    EXPECT_EQ(display.pasteButton()->shortcut(),
              QZOVShortcutObject::instance()->shortcutTable().entry(7).first());

    const QString head = nodeDictionary->nodeDescription(QStringLiteral("/OTF/head"));
    // An empty description would make the title check below pass without showing that the
    // dictionary was used.
    ASSERT_FALSE(head.isEmpty());
    QComboBox *combo = display.m_clipboard_combo;
    // Titles count from 1 while slots count from 0. A name that is a node path appears as its
    // description, the plain name "glyph" as it stands.
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Clipboard 1: ") + head);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Clipboard 2: glyph"));
    EXPECT_EQ(combo->currentIndex(), 1);

    // The combo follows the ring.
    write(ring, "third");
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentIndex(), 2);
    app->setCurrentClipboardIndex(0);
    EXPECT_EQ(combo->currentIndex(), 0);
    // Emptying an entry in place sends no signal, so the change has to be announced by hand before
    // the combo can follow.
    ring.current().clear();
    app->notifyClipboardDataChanged();
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Clipboard 1: "));

    // Delete and Clear act on the ring.
    QSignalSpy data(&ring, &QZOVClipRing::clipboardDataChanged);
    // Deletes the emptied slot 0; "glyph" and "third" move down, and "glyph" becomes current.
    display.deleteButton()->click();
    EXPECT_EQ(app->clipboardCount(), 2);
    EXPECT_STREQ(app->currentClipboard().lastName(), "glyph");
    EXPECT_EQ(combo->count(), 2);
    display.clearButton()->click();
    EXPECT_EQ(app->clipboardCount(), 1);
    EXPECT_TRUE(app->currentClipboard().isEmpty());
    EXPECT_EQ(combo->count(), 1);
    // The one signal comes from Clear with slot 0 current; the delete before it left other entries
    // and sends none.
    EXPECT_EQ(data.size(), 1);
    // Choosing an entry in the combo makes it current.
    write(ring, "a");
    write(ring, "b");
    // QComboBox sends activated() only for a choice by the user, so the test emits it itself.
    emit combo->activated(0);
    EXPECT_EQ(app->currentClipboardIndex(), 0);
}

TEST_F(ClipDisplay, PasteTriggersTheEditCommandOfTheWindowActiveBefore)
{
    write(app->clipRing(), "/OTF/head");
    QZOVClipDisplay alone;
    activate(&alone);
    // No window was active before: nothing to paste into.
    EXPECT_FALSE(alone.pasteButton()->isEnabled());
    EXPECT_EQ(alone.pasteTarget(), nullptr);
    // Closed so that the target window, and not this display, is the active one when the next
    // display is made.
    alone.close();

    Target target;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&target.window));
    QSignalSpy pasted(target.paste, &QAction::triggered);
    QSignalSpy cut(target.cut, &QAction::triggered);
    // Must be created while the target window is active, because that is the window it remembers.
    QZOVClipDisplay display;
    EXPECT_EQ(display.lastWindow(), &target.window);
    activate(&display);
    EXPECT_EQ(display.pasteTarget(), target.paste);
    EXPECT_TRUE(display.pasteButton()->isEnabled());
    display.pasteButton()->click();
    EXPECT_EQ(pasted.size(), 1);
    // The menu also offers Cut, so its count shows that the right command was picked.
    EXPECT_EQ(cut.size(), 0);

    // A disabled command disables the button at the next clipboard change.
    target.paste->setEnabled(false);
    app->notifyClipboardDataChanged();
    EXPECT_FALSE(display.pasteButton()->isEnabled());
    // Called directly, because click() does nothing on a disabled button.
    display.paste();
    EXPECT_EQ(pasted.size(), 1);

    // Leaving the display forgets the target.
    target.paste->setEnabled(true);
    activate(&target.window);
    EXPECT_EQ(display.pasteTarget(), nullptr);
    EXPECT_FALSE(display.pasteButton()->isEnabled());
}

TEST_F(ClipDisplay, WithoutAPasteShortcutNoCommandIsTaken)
{
    // An empty value removes the paste shortcut. The reload has to come before the target window
    // is built, so that its Paste command gets none either.
    QZOVSettings::setValue(QStringLiteral("/shortcuts/paste"), QString());
    QZOVShortcutObject::instance()->reload();
    ASSERT_TRUE(QZOVShortcutObject::instance()->shortcutTable().entry(7).isEmpty());
    Target target;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&target.window));
    // Now both commands lack a shortcut, like the empty table entry. Two empty shortcuts must not
    // count as a match, or Cut could be taken for Paste.
    target.cut->setShortcuts({});
    QZOVClipDisplay display;
    EXPECT_TRUE(display.pasteButton()->shortcut().isEmpty());
    activate(&display);
    EXPECT_EQ(display.pasteTarget(), nullptr);
    EXPECT_FALSE(display.pasteButton()->isEnabled());
}
