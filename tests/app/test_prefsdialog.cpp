/*
 * Drives the preferences dialog through its own widgets and compares the outcome with the settings
 * store and the program-wide settings objects. The usual path is store, dialog, click, store: a
 * test fills the store first, because the pages take their contents from it when the dialog is
 * built, and edits go back through Apply, OK or a direct call of applySettings. The shortcut
 * object and the glyph editor object live longer than one test, so they are reloaded before use.
 * The last test takes the way through the running application, from the menu action to the dialog
 * and back to that action's key.
 */
#include "appfixture.h"
#include "pivrapreferencesdialog.h"
#include "qzovffbrowsermainwindow.h"
#include "qzovautohintsettings.h"
#include "qzovautohintsettingssetup.h"
#include "qzovcharsettingssetup.h"
#include "qzovfilesettings.h"
#include "qzovfilesettingssetup.h"
#include "qzovfilesettingssetupform.h"
#include "qzovglypheditoruisettings.h"
#include "qzovglypheditoruisettingssetup.h"
#include "qzovsettings.h"
#include "qzovshortcuts.h"
#include "qzovshortcutsetup.h"
#include "scripteddialogs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <memory>
#include <string>

namespace {

// Answers the next message box with the given button; counts the boxes seen.
struct MessageBoxAnswer {
    // The box has to offer this button, since the pointer looked up for it is clicked directly.
    QMessageBox::StandardButton button;
    // Counts the timer ticks that found a box. A value of 1 therefore also says that the first
    // click closed it; a box that stayed open would be counted again on the next tick.
    int asked = 0;
    QTimer timer;
    explicit MessageBoxAnswer(QMessageBox::StandardButton b) : button(b)
    {
        // With an interval of 0 the timer fires whenever the event loop runs, also in the nested
        // loop of a modal box. The test code itself is blocked at that time and could not click.
        timer.setInterval(0);
        // The lambda keeps this, so the object must stay where it was built. The timer is a
        // member, and its end also ends the connection.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            // Ticks without a modal widget, or with one that is no message box, do nothing, so the
            // timer can be started long before the box appears.
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                ++asked;
                box->button(button)->click();
            }
        });
        timer.start();
    }
};

// The application takes the modifiers from the last click: a plain click on
// the title afterwards leaves no Shift behind for later tests.
void clickWith(QDialog *d, QAbstractButton *button, Qt::KeyboardModifiers mods)
{
    // The click is delivered before the call returns, together with a modal box that the button
    // opens. A MessageBoxAnswer must therefore exist before this function is called.
    QTest::mouseClick(button, Qt::LeftButton, mods);
    QTest::mouseClick(d->findChild<QWidget *>(QStringLiteral("m_options_title_label")), Qt::LeftButton);
}

// Looks up the parts of the dialog by type and object name, so a widget renamed in the form has to
// be renamed here as well.
class PrefsDialog : public WidgetTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, as the two reloads have to read the store of this test and
        // not the one of the test before.
        WidgetTest::SetUp();
        // The program-wide objects outlive earlier tests' stores.
        QZOVShortcutObject::instance()->reload();
        QZOVGlyphEditorUiSettingsObject::instance()->reloadSettings();
    }
    // The caller owns the dialog. Values that it should show must be in the store before this
    // call.
    std::unique_ptr<PivraPreferencesDialog> makeDialog() { return std::make_unique<PivraPreferencesDialog>(); }

    static QTreeWidget *tree(QDialog *d) { return d->findChild<QTreeWidget *>(QStringLiteral("m_options_tree")); }
    static QStackedWidget *stack(QDialog *d)
    {
        return d->findChild<QStackedWidget *>(QStringLiteral("m_options_stack"));
    }
    // Meant for buttons that the box really has: QDialogButtonBox::button gives null for the
    // others, and the callers use the result at once.
    static QPushButton *button(QDialog *d, QDialogButtonBox::StandardButton which)
    {
        return d->findChild<QDialogButtonBox *>(QStringLiteral("m_button_box"))->button(which);
    }
    // Items are found by the text shown in the tree. A failed ASSERT leaves this helper but not
    // the calling test, which then goes on with the page selected before.
    static void select(QZOVPreferencesDialog *d, const QString &item)
    {
        ASSERT_NE(d->findItem(item), nullptr) << item.toStdString();
        tree(d)->setCurrentItem(d->findItem(item));
    }
    // This box shows bit 0 of /file/flags, which makes it a handy probe for whether the file page
    // follows the store or an edit.
    static QCheckBox *subrize(QZOVPreferencesDialog *d) { return d->fileSettingsPage()->form()->m_subrize_checkbox; }
    // The modifiers matter for RestoreDefaults: a plain click restores one page, a click with
    // Shift offers to clear the whole store.
    static void click(QDialog *d, QDialogButtonBox::StandardButton which, Qt::KeyboardModifiers mods = {})
    {
        clickWith(d, button(d, which), mods);
    }
};

// Tree order and stack order are not the same. Autohinting is a child of the second tree item, yet
// its page is last in the stack, at 6, behind the Shortcuts page at 5, so an item cannot be mapped
// to its page by counting.
TEST_F(PrefsDialog, PageTreeTitlesAndPagesFollowTheirOrder)
{
    auto d = makeDialog();
    QTreeWidget *t = tree(d.get());
    EXPECT_EQ(t->headerItem()->text(0), QStringLiteral("Preferences"));
    // Asserted before the loop, because topLevelItem returns null past the end and the loop uses
    // the result directly.
    ASSERT_EQ(t->topLevelItemCount(), 3);
    const char *top[] = {"File Options", "Glyph Editor Options", "Shortcuts"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t->topLevelItem(i)->text(0), QLatin1String(top[i]));
    QTreeWidgetItem *glyph = t->topLevelItem(1);
    const char *children[] = {"User Interface", "Foreground Character", "Background Character", "Autohinting"};
    ASSERT_EQ(glyph->childCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(glyph->child(i)->text(0), QLatin1String(children[i]));

    // Stack order: empty page, the base pages, the autohinting page last.
    QStackedWidget *s = stack(d.get());
    // Three top items and four children share these seven widgets. Six items have a page of their
    // own, and "Glyph Editor Options" is left with the empty page at 0.
    ASSERT_EQ(s->count(), 7);
    EXPECT_EQ(s->widget(1), d->fileSettingsPage());
    EXPECT_EQ(s->widget(2), static_cast<QWidget *>(d->userInterfacePage()));
    EXPECT_EQ(s->widget(3), static_cast<QWidget *>(d->foregroundPage()));
    EXPECT_EQ(s->widget(4), static_cast<QWidget *>(d->backgroundPage()));
    EXPECT_EQ(s->widget(5), static_cast<QWidget *>(d->shortcutPage()));
    EXPECT_EQ(s->widget(6), static_cast<QWidget *>(d->autohintingPage()));
    EXPECT_EQ(d->pageOf(glyph), s->widget(0));
    // isVisibleTo is used because the dialog has not been shown yet: isVisible would be false for
    // every button and prove nothing.
    EXPECT_FALSE(button(d.get(), QDialogButtonBox::Help)->isVisibleTo(d.get()));
    // Without this attribute the dialog does not count when Qt decides whether the last window has
    // been closed.
    EXPECT_FALSE(d->testAttribute(Qt::WA_QuitOnClose));

    // An empty store opens on the file options with the box off.
    EXPECT_EQ(d->currentPage(), d->fileSettingsPage());
    EXPECT_FALSE(subrize(d.get())->isChecked());
    EXPECT_EQ(d->windowTitle(), QStringLiteral("KYV Preferences - File Options"));
    select(d.get(), QStringLiteral("Shortcuts"));
    EXPECT_EQ(d->currentPage(), static_cast<QWidget *>(d->shortcutPage()));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("KYV Preferences - Shortcuts"));
    // With no current item there is no page to look up, so updateOptions has to fall back to the
    // empty page and to a title that names no page.
    t->setCurrentItem(nullptr);
    d->updateOptions();
    EXPECT_EQ(d->currentPage(), s->widget(0));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("KYV Preferences - no options page selected"));
}

// The stored name is compared with the item texts. Both children of "Glyph Editor Options" need
// their parent open to be seen, hence true; "Shortcuts" is a top item, hence false. "Hintergrund"
// matches no item and gives the first page.
TEST_F(PrefsDialog, StoredPageNameChoosesThePageAndExpandsItsParent)
{
    struct Case {
        const char *stored, *current;
        bool expanded;
    } cases[] = {
        {"Background Character", "Background Character", true},
        {"Autohinting", "Autohinting", true},
        {"Shortcuts", "Shortcuts", false},
        {"Hintergrund", "File Options", false},
    };
    for (const Case &c : cases) {
        QZOVSettings::setValue(QStringLiteral("/dialog/pref/page"), QString::fromLatin1(c.stored));
        // A new dialog for each case, so that a branch expanded by the case before cannot be
        // mistaken for the result of this one.
        auto d = makeDialog();
        ASSERT_NE(d->currentItem(), nullptr);
        EXPECT_EQ(d->currentItem()->text(0), QLatin1String(c.current)) << c.stored;
        EXPECT_EQ(d->currentPage(), d->pageOf(d->currentItem())) << c.stored;
        EXPECT_EQ(tree(d.get())->topLevelItem(1)->isExpanded(), c.expanded) << c.stored;
    }
}

// Loading looks at bit 0 and applying writes 0 or 1. So 3, with bit 0 set, shows a checked box and
// is stored as 1, while 6 has bit 0 clear and is stored as 0. Text that does not fit a 32-bit
// number, like 99999999999, leaves the flags at 0.
TEST_F(PrefsDialog, FileOptionsRoundTripThroughTheStore)
{
    const QString key = QStringLiteral("/file/flags");
    struct Case {
        QVariant stored;
        bool checked;
        int afterApply;
    } cases[] = {
        {QVariant(), false, 0},
        {1, true, 1},
        {3, true, 1},
        // Only bit 0 means anything; the page writes the whole word.
        {6, false, 0},
        {QStringLiteral("yes"), false, 0},
        {QStringLiteral("99999999999"), false, 0},
    };
    for (const Case &c : cases) {
        // Removes the key written by the case before; otherwise the first kind of case, an invalid
        // QVariant for an absent key, could not be tested after another one.
        QZOVSettings::clear();
        if (c.stored.isValid())
            QZOVSettings::setValue(key, c.stored);
        auto d = makeDialog();
        EXPECT_EQ(subrize(d.get())->isChecked(), c.checked) << c.stored.toString().toStdString();
        d->applySettings();
        EXPECT_EQ(QZOVSettings::value(key).toInt(), c.afterApply) << c.stored.toString().toStdString();
    }
    // Checking the box and applying is what the next dialog shows.
    {
        // This dialog is gone at the end of the block, so the next one can know about the checked
        // box only from the store.
        auto d = makeDialog();
        subrize(d.get())->setChecked(true);
        click(d.get(), QDialogButtonBox::Apply);
    }
    auto again = makeDialog();
    EXPECT_TRUE(subrize(again.get())->isChecked());
    EXPECT_EQ(QZOVSettings::value(key).toInt(), 1);
}

// The flags start at 1 and not at 0, so that a value kept from before differs from the 0 a failed
// conversion yields: "abc" must give 1, "0" must give 0. The two long numbers lie outside int32_t:
// 4294967297 is 2^32 + 1, and -2147483649 is one below the minimum.
TEST_F(PrefsDialog, FileSettingsReadBadValuesAsTheDefault)
{
    const QString key = QStringLiteral("/file/flags");
    struct Case {
        QVariant stored;
        int32_t expected;
    } cases[] = {
        {QVariant(), 1}, {QStringLiteral("0"), 0}, {QStringLiteral("abc"), 1},
        {QStringLiteral("4294967297"), 1}, {QStringLiteral("-2147483649"), 1}, {QStringLiteral("5"), 5},
    };
    for (const Case &c : cases) {
        QZOVSettings::clear();
        if (c.stored.isValid())
            QZOVSettings::setValue(key, c.stored);
        QZOVFileSettings settings;
        settings.setFlags(1);
        // The last argument is the direction, false for reading from the store. The path names the
        // group, and the object itself appends /flags to it.
        settings.exchange(QStringLiteral("/file"), false);
        EXPECT_EQ(settings.flags(), c.expected) << c.stored.toString().toStdString();
    }
}

// The model is a flat table in which row r stands for entry r + 1, so rows 0 to 102 hold entries 1
// to 103. A valid parent index must report no rows and no columns, or a view would take the cells
// for branches of a tree.
TEST_F(PrefsDialog, ShortcutModelShapeAndCells)
{
    QZOVShortcutModel m;
    EXPECT_EQ(m.rowCount(), 103);
    EXPECT_EQ(m.columnCount(), 4);
    EXPECT_EQ(m.rowCount(m.index(0, 0)), 0);
    EXPECT_EQ(m.columnCount(m.index(0, 0)), 0);
    EXPECT_FALSE(m.index(0, 0, m.index(1, 1)).isValid());
    EXPECT_FALSE(m.parent(m.index(3, 2)).isValid());
    const char *headers[] = {"#", "Action", "Portable", "Native"};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(m.headerData(c, Qt::Horizontal).toString(), QLatin1String(headers[c]));
    EXPECT_FALSE(m.headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(m.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());

    // Row 16 is entry 17, "Reset Display" with F5 and Ctrl+R.
    const QModelIndex row = m.index(16, 0);
    EXPECT_EQ(m.data(row).toInt(), 17);
    EXPECT_EQ(m.data(row.siblingAtColumn(1)).toString(), QStringLiteral("Reset Display"));
    EXPECT_EQ(m.data(row.siblingAtColumn(2), Qt::EditRole).toString(), QStringLiteral("F5; Ctrl+R"));
    // Native text depends on the platform, so the expected string is computed; the portable text
    // is the same everywhere and can be written out above.
    EXPECT_EQ(m.data(row.siblingAtColumn(3)).toString(),
              QZOVShortcutTable::toText({QKeySequence(Qt::Key_F5), QKeySequence(QStringLiteral("Ctrl+R"))},
                                        QKeySequence::NativeText));
    EXPECT_FALSE(m.data(row, Qt::ToolTipRole).isValid());
    // Row 103 and column 4 each lie one past the end, where data has to answer with an invalid
    // QVariant.
    EXPECT_FALSE(m.data(m.index(103, 0)).isValid());
    EXPECT_FALSE(m.data(m.index(0, 4)).isValid());
    EXPECT_FALSE(m.data(QModelIndex()).isValid());

    // Only the "Portable" cells of entries 1 to 102 can be selected or edited.
    struct FlagCase {
        int row, column;
        bool editable;
    } flags[] = {{0, 2, true}, {101, 2, true}, {102, 2, false}, {0, 0, false}, {0, 1, false},
                 {0, 3, false}, {103, 2, false}};
    for (const FlagCase &f : flags) {
        // Cells that cannot be edited have no flags at all, not even ItemIsEnabled. Row 102 is
        // entry 103: it is listed, but its keys cannot be changed.
        const Qt::ItemFlags expected = f.editable ? Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled
                                                  : Qt::ItemFlags(Qt::NoItemFlags);
        EXPECT_EQ(m.flags(m.index(f.row, f.column)), expected) << f.row << "," << f.column;
    }

    // Numbers 0 and 104 are the neighbours of the real entries 1 to 103 and still have a text. One
    // step further out, at -1 and 105, the name is empty.
    struct NameCase {
        int n;
        const char *name;
    } names[] = {{0, "Undefined Action (should never happen)"},
                 {104, "Undefined Action (should never happen)"},
                 {-1, ""},
                 {105, ""},
                 {5, "Cut"},
                 {103, "Close Window (on Mac OS X only)"}};
    for (const NameCase &n : names)
        EXPECT_EQ(QZOVShortcutModel::actionName(n.n), QLatin1String(n.name)) << n.n;
}

// setData splits the text at the semicolons into key sequences and replaces the whole entry with
// them. Nothing is stored here; the edit lives in the model's table.
TEST_F(PrefsDialog, ShortcutModelEditsThePortableText)
{
    QZOVShortcutModel m;
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    const QModelIndex cell = m.index(1, 2); // entry 2, Undo
    ASSERT_TRUE(m.setData(cell, QStringLiteral("Ctrl+Y; Alt+Backspace")));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), cell);
    // The signalled range runs from column 2 to column 3, because the "Native" cell is made from
    // the same entry. If it ended at column 2, a view could go on showing the old native text.
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), m.index(1, 3));
    const QList<QKeySequence> two = {QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Alt+Backspace"))};
    EXPECT_EQ(m.table().entry(2), two);
    EXPECT_EQ(m.data(m.index(1, 3)).toString(), QZOVShortcutTable::toText(two, QKeySequence::NativeText));

    // Clearing the cell leaves the entry without shortcuts.
    ASSERT_TRUE(m.setData(cell, QString()));
    EXPECT_TRUE(m.table().entry(2).isEmpty());

    // Each case fails for a reason of its own: a role other than EditRole, a column that is not
    // "Portable", entry 103, a row past the end, and an invalid index.
    struct Refused {
        QModelIndex index;
        int role;
    } refused[] = {{cell, Qt::DisplayRole}, {m.index(1, 1), Qt::EditRole}, {m.index(1, 3), Qt::EditRole},
                   {m.index(102, 2), Qt::EditRole}, {m.index(103, 2), Qt::EditRole}, {QModelIndex(), Qt::EditRole}};
    // Held by value, so it cannot change along with the model.
    const QZOVShortcutTable before = m.table();
    for (const Refused &r : refused)
        EXPECT_FALSE(m.setData(r.index, QStringLiteral("F9"), r.role)) << r.index.row() << "," << r.index.column();
    EXPECT_TRUE(m.table() == before);
    // The two accepted edits account for both signals; a refused edit must not announce anything.
    EXPECT_EQ(changed.count(), 2);
}

// Follows one edit all the way: from the cell editor into the model, by applySettings into the
// store, and from there into a second dialog.
TEST_F(PrefsDialog, ShortcutPageRoundTripsThroughTheStore)
{
    {
        auto d = makeDialog();
        QZOVShortcutSetup *page = d->shortcutPage();
        ASSERT_EQ(page->view()->model(), page->model());
        // Dialog and page are brought on screen first, so that the cell editor opens in a visible
        // view and can receive the Return key.
        d->show();
        select(d.get(), QStringLiteral("Shortcuts"));
        // The view's own editor starts from the portable text.
        const QModelIndex cell = page->model()->index(16, 2);
        page->view()->edit(cell);
        auto *editor = qobject_cast<QLineEdit *>(page->view()->indexWidget(cell));
        // Delegates create their editors as children of the viewport, so that is the place to
        // search if indexWidget gives no line edit.
        if (!editor)
            editor = page->view()->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), QStringLiteral("F5; Ctrl+R"));
        editor->setText(QStringLiteral("F6; Ctrl+Shift+R"));
        // setText changes the line edit alone. Return is what makes the delegate hand the text to
        // the model.
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits through a queued call.
        QCoreApplication::processEvents();
        EXPECT_EQ(page->model()->data(cell).toString(), QStringLiteral("F6; Ctrl+Shift+R"));
        d->applySettings();
    }
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/shortcuts/resetdisplay")).toString(),
              QStringLiteral("F6; Ctrl+Shift+R"));
    auto d = makeDialog();
    QZOVShortcutTable table;
    d->shortcutPage()->getTable(table);
    EXPECT_EQ(table.entry(17), QZOVShortcutTable::fromText(QStringLiteral("F6; Ctrl+Shift+R")));
    // Entry 18 was not edited, so after the way through the store it must still equal the one in a
    // table built from the defaults.
    EXPECT_TRUE(table.entry(18) == QZOVShortcutTable().entry(18));
}

// Writing and signalling are two separate things. Apply writes its keys even if nothing was
// edited, but prefsChanged goes out only after a change, so the dialog's count over the four
// clicks is 0, 1, 1 and 2.
TEST_F(PrefsDialog, ApplySignalsOnceAndOnlyOnAChange)
{
    auto d = makeDialog();
    d->show();
    QSignalSpy dialogSpy(d.get(), &QZOVPreferencesDialog::prefsChanged);
    QSignalSpy shortcutSpy(QZOVShortcutObject::instance(), &QZOVShortcutObject::prefsChanged);

    click(d.get(), QDialogButtonBox::Apply);
    EXPECT_EQ(dialogSpy.count(), 0);
    EXPECT_TRUE(QZOVSettings::contains(QStringLiteral("/file/flags")));
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/dialog/pref/page")).toString(), QStringLiteral("File Options"));
    EXPECT_TRUE(QZOVSettings::contains(QStringLiteral("/dialog/pref/geometry")));

    subrize(d.get())->setChecked(true);
    click(d.get(), QDialogButtonBox::Apply);
    EXPECT_EQ(dialogSpy.count(), 1);
    // The shortcuts did not change, so their object stays silent.
    EXPECT_EQ(shortcutSpy.count(), 0);

    // OK applies too before it hides the dialog. Nothing was edited since the last Apply, so the
    // count stays at 1.
    click(d.get(), QDialogButtonBox::Ok);
    EXPECT_EQ(dialogSpy.count(), 1);
    EXPECT_FALSE(d->isVisible());

    // OK has hidden the dialog and not destroyed it, so the same object can be shown and edited
    // again.
    d->show();
    d->shortcutPage()->model()->setData(d->shortcutPage()->model()->index(0, 2), QStringLiteral("F12"));
    click(d.get(), QDialogButtonBox::Ok);
    EXPECT_EQ(dialogSpy.count(), 2);
    EXPECT_EQ(shortcutSpy.count(), 1);
    EXPECT_FALSE(d->isVisible());

    // Apply with no item current keeps the stored page name.
    QZOVSettings::setValue(QStringLiteral("/dialog/pref/page"), QStringLiteral("Shortcuts"));
    tree(d.get())->setCurrentItem(nullptr);
    d->applySettings();
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/dialog/pref/page")).toString(), QStringLiteral("Shortcuts"));
}

// The object gets the new values from the apply itself, without a reload by the test. The first
// apply brings the same values and sends no signal; the second replaces 200 by 300 and sends one.
TEST_F(PrefsDialog, ApplyReachesTheGlyphEditorSettingsObject)
{
    QZOVGlyphEditorUiSettingsObject *object = QZOVGlyphEditorUiSettingsObject::instance();
    // This is the value without stored settings. A different one would mean that state from an
    // earlier test had survived the reload in SetUp, and the counts below would be worthless.
    ASSERT_EQ(object->settings().zoomRate(), 200);
    auto d = makeDialog();
    QSignalSpy spy(object, &QZOVGlyphEditorUiSettingsObject::prefsChanged);
    d->applySettings();
    EXPECT_EQ(spy.count(), 0);
    QZOVGlyphEditorUiSettings faster;
    faster.setZoomRate(300);
    // load fills the page as an edit by the user would; the object learns of the 300 from the
    // applySettings that follows.
    d->userInterfacePage()->load(faster);
    d->applySettings();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(object->settings().zoomRate(), 300);
}

// Reset takes the current page back to the stored values, RestoreDefaults takes it to the built-in
// ones and leaves the store alone until the next apply. Both pages are edited at the same time, so
// each click can be checked on the page it should change and on the one it should not.
TEST_F(PrefsDialog, ResetAndRestoreDefaultsActOnTheCurrentPageOnly)
{
    QZOVSettings::setValue(QStringLiteral("/file/flags"), 1);
    QZOVSettings::setValue(QStringLiteral("/shortcuts/undo"), QStringLiteral("F2"));
    auto d = makeDialog();
    QZOVShortcutModel *model = d->shortcutPage()->model();
    const QList<QKeySequence> stored = {QKeySequence(Qt::Key_F2)};
    ASSERT_EQ(model->table().entry(2), stored);
    ASSERT_TRUE(subrize(d.get())->isChecked());

    // From here both pages differ from the store: the box is off against a stored 1, and Undo has
    // F3 against a stored F2.
    subrize(d.get())->setChecked(false);
    model->setData(model->index(1, 2), QStringLiteral("F3"));
    select(d.get(), QStringLiteral("Shortcuts"));
    click(d.get(), QDialogButtonBox::Reset);
    EXPECT_EQ(model->table().entry(2), stored);
    EXPECT_FALSE(subrize(d.get())->isChecked());

    click(d.get(), QDialogButtonBox::RestoreDefaults);
    EXPECT_TRUE(model->table() == QZOVShortcutTable());
    EXPECT_FALSE(subrize(d.get())->isChecked());
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/shortcuts/undo")).toString(), QStringLiteral("F2"));

    select(d.get(), QStringLiteral("File Options"));
    // Reading the stored 1 turns the box on again. The shortcut page keeps its restored defaults,
    // although the store still says F2, because it is not the current page.
    click(d.get(), QDialogButtonBox::Reset);
    EXPECT_TRUE(subrize(d.get())->isChecked());
    EXPECT_TRUE(model->table() == QZOVShortcutTable());

    // The empty page of "Glyph Editor Options" has nothing to restore.
    select(d.get(), QStringLiteral("Glyph Editor Options"));
    click(d.get(), QDialogButtonBox::RestoreDefaults);
    EXPECT_TRUE(subrize(d.get())->isChecked());
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/file/flags")).toInt(), 1);
}

// The flags seen on the page go from the stored 7 to the defaults, back to 7 by Reset, and finally
// to 3, which is applied.
TEST_F(PrefsDialog, AutohintingPageLoadsRestoresAndStores)
{
    const QString flagsKey = QStringLiteral("/tool/gedt/func/autohint/flags");
    QZOVSettings::setValue(flagsKey, 7);
    auto d = makeDialog();
    // A new record has flags 3, so the 7 expected below can only have come from the page through
    // getSettings.
    QZOVAutohintSettings shown(1000.0);
    d->autohintingPage()->getSettings(shown);
    EXPECT_EQ(shown.flags(), 7);

    const QZOVAutohintSettings defaults(1000.0);
    select(d.get(), QStringLiteral("Autohinting"));
    click(d.get(), QDialogButtonBox::RestoreDefaults);
    d->autohintingPage()->getSettings(shown);
    EXPECT_TRUE(shown == defaults);
    EXPECT_EQ(QZOVSettings::value(flagsKey).toInt(), 7);

    click(d.get(), QDialogButtonBox::Reset);
    d->autohintingPage()->getSettings(shown);
    EXPECT_EQ(shown.flags(), 7);

    QZOVAutohintSettings edited(1000.0);
    // Any value other than the stored 7 will do here, as the apply needs a real change before it
    // signals.
    edited.setFlags(3);
    d->autohintingPage()->setSettings(edited);
    QSignalSpy spy(d.get(), &QZOVPreferencesDialog::prefsChanged);
    d->applySettings();
    EXPECT_EQ(QZOVSettings::value(flagsKey).toInt(), 3);
    EXPECT_EQ(spy.count(), 1);
}

// With Shift the button concerns the whole store and not only the current page: /browser/geometry
// belongs to no page of this dialog and goes as well. The answer No must leave both the store and
// the pages as they are.
TEST_F(PrefsDialog, ShiftRestoreDefaultsAsksThenClearsEveryKey)
{
    QZOVSettings::setValue(QStringLiteral("/file/flags"), 1);
    QZOVSettings::setValue(QStringLiteral("/browser/geometry"), QByteArray("xyz"));
    QZOVSettings::setValue(QStringLiteral("/tool/gedt/func/autohint/flags"), 7);
    QZOVSettings::setValue(QStringLiteral("/shortcuts/undo"), QStringLiteral("F2"));
    QZOVSettings::setValue(QStringLiteral("/dialog/pref/page"), QStringLiteral("Autohinting"));
    // Makes the object hold F2 for Undo. Without this it would already have the default table, and
    // clearing the store would give it no change to signal.
    QZOVShortcutObject::instance()->reload();
    auto d = makeDialog();
    d->show();
    QSignalSpy shortcutSpy(QZOVShortcutObject::instance(), &QZOVShortcutObject::prefsChanged);

    {
        // Must be created before the click, which does not return until the box is closed. The end
        // of the block stops the timer, so this object cannot answer the second box with No.
        MessageBoxAnswer no(QMessageBox::No);
        // The [NOTE] is printed during the click, so the capture has to start before it.
        testing::internal::CaptureStdout();
        click(d.get(), QDialogButtonBox::RestoreDefaults, Qt::ShiftModifier);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(no.asked, 1);
        EXPECT_NE(out.find("[NOTE] "), std::string::npos) << out;
    }
    EXPECT_TRUE(QZOVSettings::contains(QStringLiteral("/browser/geometry")));
    EXPECT_TRUE(subrize(d.get())->isChecked());

    {
        MessageBoxAnswer yes(QMessageBox::Yes);
        click(d.get(), QDialogButtonBox::RestoreDefaults, Qt::ShiftModifier);
        EXPECT_EQ(yes.asked, 1);
    }
    for (const char *key : {"/file/flags", "/browser/geometry", "/tool/gedt/func/autohint/flags", "/shortcuts/undo",
                            "/dialog/pref/page"})
        EXPECT_FALSE(QZOVSettings::contains(QLatin1String(key))) << key;
    EXPECT_FALSE(subrize(d.get())->isChecked());
    EXPECT_TRUE(d->shortcutPage()->model()->table() == QZOVShortcutTable());
    QZOVAutohintSettings shown(1000.0);
    d->autohintingPage()->getSettings(shown);
    EXPECT_TRUE(shown == QZOVAutohintSettings(1000.0));
    // The stored page name "Autohinting" was cleared with the rest, and without a name the dialog
    // goes to its first page.
    EXPECT_EQ(d->currentItem()->text(0), QStringLiteral("File Options"));
    // The shortcut object drops the cleared table at once.
    EXPECT_EQ(shortcutSpy.count(), 1);
    EXPECT_TRUE(QZOVShortcutObject::instance()->shortcutTable() == QZOVShortcutTable());
}

TEST_F(PrefsDialog, AFailedWriteIsReported)
{
    // A store below a plain file cannot be created, not even by root.
    QFile blocker(settingsDir->filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // QSettings::setPath has no effect on QSettings objects that exist already. The open store is
    // dropped first, so that the next access creates one at the new path.
    QZOVSettings::release();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocker.fileName());
    auto d = makeDialog();
    subrize(d.get())->setChecked(true);
    // The capture starts after the dialog was built, so the message looked for belongs to the
    // write and not to the loading.
    testing::internal::CaptureStdout();
    d->applySettings();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[ERROR] Unable to write the settings to"), std::string::npos) << out;

    // Releasing the store tries once more and says so again.
    testing::internal::CaptureStdout();
    QZOVSettings::release();
    const std::string atRelease = testing::internal::GetCapturedStdout();
    EXPECT_NE(atRelease.find("[ERROR] Unable to write the settings to"), std::string::npos) << atRelease;

    // Set back only after the release, so that the next access opens a store in the usable folder.
    // Writing and syncing there must succeed without an [ERROR], which shows that the failure does
    // not stick.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir->path());
    testing::internal::CaptureStdout();
    QZOVSettings::setValue(QStringLiteral("/file/flags"), 1);
    EXPECT_TRUE(QZOVSettings::sync());
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("[ERROR]"), std::string::npos);
}

// The program's own application and main window.
class PrefsFromMainWindow : public PivraAppTest
{
};

// The application has no dialog until the first trigger and then keeps that one, so the second
// trigger gives the same pointer. A shortcut edited in the dialog stays in its model until the
// apply, which passes it on to the actions of the window.
TEST_F(PrefsFromMainWindow, MenuOpensOneDialogAndAppliedShortcutsReachTheActions)
{
    // Brings the shortcut object in line with this test's store, since keys left by an earlier
    // test would otherwise end up in defaultKey.
    QZOVShortcutObject::instance()->reload();
    QAction *prefs = app->mainWindow()->prefsAction();
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(app->preferencesDialog(), nullptr);
    prefs->trigger();
    PivraPreferencesDialog *d = app->preferencesDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    // Cancel hides the dialog and stores nothing; the edit is there again
    // the next time the dialog is shown.
    auto *box = d->findChild<QDialogButtonBox *>();
    auto *subrize = d->fileSettingsPage()->form()->m_subrize_checkbox;
    subrize->setChecked(true);
    QTest::mouseClick(box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    EXPECT_FALSE(QZOVSettings::contains(QStringLiteral("/file/flags")));
    prefs->trigger();
    EXPECT_EQ(app->preferencesDialog(), d);
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(subrize->isChecked());
    // Undone here, so that the shortcut is the one change left for the apply below.
    subrize->setChecked(false);

    QSignalSpy appSpy(app.get(), &QZOVApplication::prefsChanged);
    // Needed twice: the key must still be this one after the edit in the model, and it must be
    // this one again after the store has been cleared.
    const QKeySequence defaultKey = prefs->shortcut();
    QZOVShortcutModel *model = d->shortcutPage()->model();
    // Row 20 is entry 21, the entry that supplies the key of the preferences action.
    ASSERT_TRUE(model->setData(model->index(20, 2), QStringLiteral("Ctrl+Shift+P")));
    EXPECT_EQ(prefs->shortcut(), defaultKey);
    d->applySettings();
    EXPECT_EQ(appSpy.count(), 1);
    EXPECT_EQ(prefs->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+P")));

    // Clearing the whole store gives the windows their defaults back.
    {
        MessageBoxAnswer yes(QMessageBox::Yes);
        clickWith(d, box->button(QDialogButtonBox::RestoreDefaults), Qt::ShiftModifier);
        EXPECT_EQ(yes.asked, 1);
    }
    // No applySettings was called after the box: confirming it is enough to change the action's
    // key.
    EXPECT_EQ(prefs->shortcut(), defaultKey);
}

} // namespace
