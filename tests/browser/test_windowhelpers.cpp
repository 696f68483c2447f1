/*
 * Tests the helpers that the program's windows share: the question before a file closes, window
 * titles, the combos for files, fonts and glyph keys, ascender choices, collected values and the
 * removal of mediators, and then the glyph window with its menus, functions and tool panels. For
 * each test the fixture builds an application, registers AppServices so that helpers find the open
 * files through it, and puts a function in place of the close dialog. That function records the
 * question in asked and returns answer, so a test sets answer before a call and reads asked after
 * it. SaveFile stands for a file whose saves are counted and can be made to fail.
 */
#include "pivracharactermainwindow.h"
#include "qzoveditor.h"
#include "qzovffchannelizeparamwidget.h"
#include "qzovffshapepanels.h"
#include "qzovffsimpletool.h"
#include "qzovtoolbox.h"
#include "qzovunscaledtextitem.h"
#include "qzovffapplication.h"
#include "qzovffdisplayhelpers.h"
#include "qzovfffile.h"
#include "qzovffmediator.h"
#include "qzovffotf.h"
#include "qzovffxnode.h"
#include "qzovnodetypes.h"
#include "qzovsettings.h"
#include "qzovviewerservices.h"
#include "nodefixtures.h"
#include "realfonts.h"
#include "sfntfile.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QSignalSpy>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QToolBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <cstring>
#include <memory>

namespace {

// Lets a test decide which files count as open, simply by filling a list.
class OpenFilesApp : public QZOVffApplication
{
public:
    using QZOVffApplication::QZOVffApplication;
    QList<QZOVffFile *> openFileNodes() override { return files; }
    // Plain pointers: the files belong to the test that lists them.
    QList<QZOVffFile *> files;
};

// What the application registers: the helpers see its open files through it.
class AppServices : public QZOVViewerServices
{
public:
    explicit AppServices(OpenFilesApp *app) : app(app) {}
    QList<QZOVffFile *> openFiles() override { return app->openFileNodes(); }
    QObject *fileListNotifier() override { return app; }
    QAction *openAction() override { return app->openAction(); }
    QString applicationName() override { return app->fullName(); }
    // Not owned, so the application has to outlive this object.
    OpenFilesApp *app;
};

// A file whose save succeeds or fails as the test says.
class SaveFile : public QZOVffFile
{
public:
    // Access 3 includes the write bit; with 1 the file is read only.
    explicit SaveFile(const QString &path = QStringLiteral("/fonts/a.otf"), int access = 3)
        : QZOVffFile(path, access)
    {
        // Counts as loaded from the start, because the path need not exist on disk.
        setLoaded(true);
    }
    // Counts failed attempts too. A failure shows only in the changed mark that stays, and
    // confirmFileClose must then refuse the closing.
    void storeChildren() override
    {
        ++stores;
        if (saveWorks)
            clearChanged();
    }
    bool saveWorks = true;
    int stores = 0;
};

// Holds the last question put and the number of questions since the last reset. Tests assign a
// fresh Asked() before a call, so a count of 0 means that nobody was asked.
struct Asked {
    int count = 0;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Each test gets its own application, services and settings directory; SetUp connects them and
// TearDown takes them apart again.
struct WindowHelpersTest : ::testing::Test {
    // Qt keeps referring to argc and argv for the life of the application object, so they are
    // members and stand before app.
    int argc = 1;
    char arg0[8] = "pivra";
    char *argv[2] = {arg0, nullptr};
    std::unique_ptr<OpenFilesApp> app;
    std::unique_ptr<AppServices> services;
    QTemporaryDir settingsDir;
    Asked asked;
    // The answer returned to each question until a test changes it.
    QMessageBox::StandardButton answer = QMessageBox::Cancel;

    void SetUp() override
    {
        // Qt allows one application object at a time, so the test before must have taken its own
        // down.
        ASSERT_EQ(QCoreApplication::instance(), nullptr);
        // QSettings::setPath does not reach QSettings objects that already exist. The old settings
        // are therefore released first, and the path is set before the application is built, so
        // that the tests keep out of the user's settings.
        QZOVSettings::release();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        app = std::make_unique<OpenFilesApp>(argc, argv);
        services = std::make_unique<AppServices>(app.get());
        QZOVViewerServices::setInstance(services.get());
        // The window titles expected in the tests start with this name.
        QCoreApplication::setApplicationName(QStringLiteral("KYV"));
        // The function captures the fixture and reads answer at the time of the call, so a test
        // may change it between two questions.
        setFileCloseQuestion([this](QWidget *, const QString &title, const QString &text,
                                    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton def) {
            ++asked.count;
            asked.title = title;
            asked.text = text;
            asked.buttons = buttons;
            asked.defaultButton = def;
            return answer;
        });
    }
    // Unhooks before it destroys: the question function captures this fixture and the registered
    // instance points at services, so both are withdrawn first. Then services goes before app,
    // which it points to.
    void TearDown() override
    {
        setFileCloseQuestion({});
        QZOVViewerServices::setInstance(nullptr);
        services.reset();
        app.reset();
        QZOVSettings::release();
    }
};

} // namespace

// Each row gives the state of the file and the answer, then what must follow. In "yes, save fails"
// one save is tried, the changed mark stays and the result false keeps the file open. In "no keeps
// the changes unsaved" nothing is stored, the mark stays as well, yet the result is true.
TEST_F(WindowHelpersTest, ConfirmFileCloseAsksOnlyForChangedFilesAndCancelStops)
{
    using B = QMessageBox;
    const auto yesNoCancel = B::Yes | B::No | B::Cancel;
    const auto okCancel = B::Ok | B::Cancel;
    struct Case {
        const char *name;
        bool changed;
        int access;
        bool saveWorks;
        B::StandardButton answer;
        // True means that the caller may go on and close the file.
        bool result;
        int asks;
        int stores;
        bool changedAfter;
    };
    const Case cases[] = {
        {"unchanged", false, 3, true, B::Cancel, true, 0, 0, false},
        {"yes saves", true, 3, true, B::Yes, true, 1, 1, false},
        {"yes, save fails", true, 3, false, B::Yes, false, 1, 1, true},
        {"no keeps the changes unsaved", true, 3, true, B::No, true, 1, 0, true},
        {"cancel", true, 3, true, B::Cancel, false, 1, 0, true},
        {"read only, ok discards", true, 1, true, B::Ok, true, 1, 0, true},
        {"read only, cancel", true, 1, true, B::Cancel, false, 1, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SaveFile file(QStringLiteral("/fonts/a.otf"), c.access);
        file.saveWorks = c.saveWorks;
        if (c.changed)
            file.markChanged();
        // Clears the question of the row before, so that count starts at 0 again.
        asked = Asked();
        answer = c.answer;
        EXPECT_EQ(confirmFileClose(&file, nullptr), c.result);
        EXPECT_EQ(asked.count, c.asks);
        EXPECT_EQ(file.stores, c.stores);
        EXPECT_EQ(file.isChanged(), c.changedAfter);
        // An unchanged file raises no question, so there is no text to compare.
        if (!asked.count)
            continue;
        EXPECT_EQ(asked.title, QStringLiteral("File Close"));
        // With the write bit the choice is to save or not; without it the changes can only be
        // discarded, so Yes and No give way to Ok.
        if (c.access & QZOVffNode::AccessWrite) {
            EXPECT_EQ(asked.text, QStringLiteral("Save changes to file \"/fonts/a.otf\"?"));
            EXPECT_EQ(asked.buttons, yesNoCancel);
            EXPECT_EQ(asked.defaultButton, B::Yes);
        } else {
            EXPECT_EQ(asked.text, QStringLiteral("Discard changes to read only file \"/fonts/a.otf\"?"));
            EXPECT_EQ(asked.buttons, okCancel);
            EXPECT_EQ(asked.defaultButton, B::Ok);
        }
    }
    // No file means nothing to lose, so closing is allowed.
    EXPECT_TRUE(confirmFileClose(nullptr, nullptr));
}

// Repeats the failing save with a real font, where the edit in memory and the file on disk both
// have to survive.
TEST_F(WindowHelpersTest, AFontWhoseSaveFailsStaysOpenWithItsEdit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mono.ttf"));
    ASSERT_TRUE(QFile::copy(QString::fromLatin1(kLiberationMono), path));
    // QFile::copy also copies the permissions, and an installed font may not be writable for the
    // user.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    answer = QMessageBox::Yes;
    {
        QZOVffOTF font(path, 3);
        ASSERT_TRUE(font.setIntValue("/OTF/head/Struct/fontDirectionHint", 1, true));
        ASSERT_TRUE(font.isChanged());
        // The save fails while this is 0 and works again after -1. It is set back right after the
        // call, so that the second attempt below can succeed.
        SfntSetWriteFailAfter(0);
        const bool closed = confirmFileClose(&font, nullptr);
        SfntSetWriteFailAfter(-1);
        EXPECT_FALSE(closed);
        EXPECT_NE(font.lastSaveStatus(), 0);
        EXPECT_TRUE(font.isChanged());
        EXPECT_EQ(font.intValue("/OTF/head/Struct/fontDirectionHint"), 1);
        {
            // The failed write left a font on disk that still opens.
            QZOVffOTF onDisk(path, 1);
            bool ok = false;
            // The value itself does not matter; ok tells whether it could be read.
            onDisk.intValue("/OTF/head/Struct/unitsPerEm", &ok);
            EXPECT_TRUE(ok);
        }
        // Asked again, the save now works.
        EXPECT_TRUE(confirmFileClose(&font, nullptr));
        EXPECT_EQ(font.lastSaveStatus(), 0);
        EXPECT_FALSE(font.isChanged());
    }
    // The edited font object is gone by now, so the 1 read here comes from the disk.
    QZOVffOTF reopened(path, 1);
    EXPECT_EQ(reopened.intValue("/OTF/head/Struct/fontDirectionHint"), 1);
}

// Glyph window titles consist of the application name, an optional title, the file path with a
// mark for read only files, and the glyph index.
TEST_F(WindowHelpersTest, WindowTitlesNameTheApplicationFileAndGlyph)
{
    SaveFile writable(QStringLiteral("/fonts/a.otf"), 3);
    SaveFile readOnly(QStringLiteral("/fonts/r.otf"), 1);
    struct Case {
        QString title;
        QZOVffFile *file;
        // With -1 the index is left out, while 0 is a real glyph and is shown.
        int gid;
        QString expected;
    };
    const Case cases[] = {
        {QString(), nullptr, -1, QStringLiteral("KYV - no file")},
        {QStringLiteral("Glyph"), &writable, -1, QStringLiteral("KYV Glyph - /fonts/a.otf")},
        {QStringLiteral("Glyph"), &readOnly, 5, QStringLiteral("KYV Glyph - /fonts/r.otf (read only) - 5")},
        {QString(), &writable, 0, QStringLiteral("KYV - /fonts/a.otf - 0")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(glyphWindowTitle(c.title, c.file, c.gid), c.expected);

    QWidget window;
    setDisplayTitle(&window, QStringLiteral("Dump"), &readOnly);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("KYV Dump - /fonts/r.otf (read only)"));
    // Without a file only name and title remain; glyphWindowTitle says "no file" instead.
    setDisplayTitle(&window, QStringLiteral("Dump"), nullptr);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("KYV Dump"));

    // Created below readOnly, so that the path /node leads to it.
    new QZOVffNode(&readOnly, "node");
    QZOVffXNode ref;
    ref.setPath(&readOnly, "/node");
    // The node dictionary's text, whatever it says, follows after " - ".
    const QString value = dictValueText(ref.node());
    // In this title the read only mark follows the file path without a blank, unlike in the titles
    // above.
    EXPECT_EQ(displayWindowTitle(ref), QStringLiteral("KYV - /fonts/r.otf(read only)/node") +
                                           (value.isEmpty() ? QString() : QStringLiteral(" - ") + value));
    // An empty reference leaves just the application name.
    EXPECT_EQ(displayWindowTitle(QZOVffXNode()), QStringLiteral("KYV"));
}

// A combo entry must stand for the file it was filled with, not for a position in the list of open
// files. The test changes that list behind a filled combo and then refills it.
TEST_F(WindowHelpersTest, ComboEntriesKeepNamingTheirOwnFile)
{
    SaveFile a(QStringLiteral("/fonts/a.otf")), b(QStringLiteral("/other/b.ttf")), c(QStringLiteral("/fonts/c.otf"));
    app->files = {&a, &b, &c};
    QComboBox combo;
    // False lists bare file names, true full paths, as b.ttf here and /fonts/d.otf further down
    // show.
    fillOpenFileCombo(&combo, false);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(1), QStringLiteral("b.ttf"));
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(fileNodeFromCombo(&combo), &a);
    combo.setCurrentIndex(2);
    EXPECT_EQ(fileNodeFromCombo(&combo), &c);

    // Closing the first and opening another shifts positions in the list; the
    // stale combo still names the files it listed, or none.
    SaveFile d(QStringLiteral("/fonts/d.otf"));
    app->files = {&b, &c, &d};
    // Entry 0 was filled for a, which is no longer open, so the result is null and not b, which
    // now stands first in the list. Entry 1 still gives b.
    EXPECT_EQ(fileNodeFromCombo(&combo, 0), nullptr);
    EXPECT_EQ(fileNodeFromCombo(&combo, 1), &b);
    EXPECT_EQ(fileNodeFromCombo(&combo), &c);
    // d is open, but the combo was filled before that. The result is -1 and the current entry
    // stays where it was.
    EXPECT_EQ(selectFileNodeInCombo(&combo, &d), -1);
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(selectFileNodeInCombo(&combo, &b), 1);
    EXPECT_EQ(combo.currentIndex(), 1);

    // Refilling keeps the shown file selected, without selection signals.
    QSignalSpy spy(&combo, &QComboBox::currentIndexChanged);
    fillOpenFileCombo(&combo, true);
    EXPECT_EQ(spy.count(), 0);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(2), QStringLiteral("/fonts/d.otf"));
    EXPECT_EQ(fileNodeFromCombo(&combo, 2), &d);
    // b was current at index 1; the new list is b, c, d, so it is still the shown file, now at
    // index 0.
    EXPECT_EQ(combo.currentIndex(), 0);
    // The same with another file: c is chosen at index 1 and has to be found there after the
    // refill.
    combo.setCurrentIndex(1);
    fillOpenFileCombo(&combo, true);
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(fileNodeFromCombo(&combo), &c);

    struct Case {
        QComboBox *combo;
        int index;
    };
    QComboBox empty;
    // A missing combo, an empty one and indexes outside the three entries, above and below, all
    // give null.
    for (const Case &k : {Case{nullptr, -1}, Case{&empty, -1}, Case{&combo, 3}, Case{&combo, -2}})
        EXPECT_EQ(fileNodeFromCombo(k.combo, k.index), nullptr) << k.index;
    EXPECT_EQ(selectFileNodeInCombo(&combo, nullptr), -1);

    EXPECT_EQ(findOpenFileNode(QStringLiteral("/fonts/c.otf")), &c);
    // The object a still exists, but only files in the application's list are found.
    EXPECT_EQ(findOpenFileNode(QStringLiteral("/fonts/a.otf")), nullptr);
    // The files are locals of this test, while the application lives on until TearDown.
    app->files.clear();
}

TEST_F(WindowHelpersTest, ASingleFontHidesTheFontIndexChoice)
{
    SaveFile file;
    // The parent is never shown, so isVisible would be false in either case; isHidden tells
    // whether the widget itself was hidden.
    QWidget parent;
    auto *combo = new QComboBox(&parent);
    auto *label = new QLabel(&parent);
    // An old entry, to show that the combo is emptied as well as hidden.
    combo->addItem(QStringLiteral("stale"));
    fillFontIndexCombo(combo, label, &file, 0);
    EXPECT_EQ(combo->count(), 0);
    EXPECT_TRUE(combo->isHidden());
    EXPECT_TRUE(label->isHidden());
    // Combo and file may both be missing; the label is hidden all the same.
    fillFontIndexCombo(nullptr, label, nullptr, -1);
    EXPECT_TRUE(label->isHidden());
}

TEST_F(WindowHelpersTest, CollectionsListTheirFontsAndFontsTheirGlyphKeys)
{
    QZOVffOTF single(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), 1);
    QZOVffOTF collection(QStringLiteral("/usr/share/fonts/truetype/arphic/uming.ttc"), 1);
    // The rows below select font 1 and compare its name, so the collection needs at least two
    // fonts.
    ASSERT_GE(collection.fontCount(), 2);
    struct Case {
        QZOVffFile *file;
        int index;
        int entries; // -1: hidden
        // An index outside the collection falls back to the first font, so -1 and 99 both select
        // 0.
        int selected;
    } cases[] = {
        {&single, 0, -1, -1},
        {&collection, 1, collection.fontCount(), 1},
        {&collection, -1, collection.fontCount(), 0},
        {&collection, 99, collection.fontCount(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        QWidget parent;
        auto *combo = new QComboBox(&parent);
        auto *label = new QLabel(&parent);
        fillFontIndexCombo(combo, label, c.file, c.index);
        EXPECT_EQ(combo->isHidden(), c.entries < 0);
        EXPECT_EQ(label->isHidden(), c.entries < 0);
        // For a single font both widgets are hidden, and the entries are of no interest.
        if (c.entries < 0)
            continue;
        EXPECT_EQ(combo->count(), c.entries);
        EXPECT_TRUE(combo->isEnabled());
        EXPECT_EQ(combo->currentIndex(), c.selected);
        EXPECT_EQ(combo->itemText(1), collection.fontName(1));
    }

    // Glyph index order first, then one entry per key; the text decides.
    QComboBox keys;
    const int count = single.keyCount(0);
    // Needed for the last key: with count 0 the index count - 1 would be -1, which stands for the
    // glyph index order.
    ASSERT_GE(count, 1);
    const QString last = single.keyName(0, count - 1);
    // Key k stands at entry k + 1, since entry 0 is taken by the glyph index order. With 3 keys
    // there are 4 entries, and the last key, number 2, is found at entry 3.
    EXPECT_TRUE(fillGlyphKeyCombo(&keys, &single, 0, last, 0));
    EXPECT_EQ(keys.count(), count + 1);
    EXPECT_EQ(keys.itemText(0), single.keyName(0, -1));
    EXPECT_EQ(keys.currentIndex(), count);
    // An unknown key name returns false and falls back to entry 0.
    EXPECT_FALSE(fillGlyphKeyCombo(&keys, &single, 0, QStringLiteral("no such key"), 0));
    EXPECT_EQ(keys.currentIndex(), 0);
    // Without a file the entries of the earlier calls are removed too.
    EXPECT_FALSE(fillGlyphKeyCombo(&keys, nullptr, 0, last, 0));
    EXPECT_EQ(keys.count(), 0);
    QLabel keyLabel;
    setGlyphKeyLabel(&keyLabel, &single, 0);
    EXPECT_EQ(keyLabel.text(), single.encodingName(0, -1) + QStringLiteral(":"));
    setGlyphKeyLabel(&keyLabel, nullptr, 0);
    EXPECT_TRUE(keyLabel.text().isEmpty());
}

// Runs the same kinds through the button form and the action form of the helper, which have to
// agree on texts and on what is offered.
TEST_F(WindowHelpersTest, AscenderModesOfNonSfntFilesLeaveOneChoice)
{
    struct Case {
        int kind;
        // Also decides the expected state: an empty text means that the choice is hidden and not
        // checked.
        QStringList texts;
    };
    const Case cases[] = {
        {11, {"hhea asc/dsc", "typo asc/dsc", "win asc/dsc"}},
        {15, {"hhea asc/dsc", "typo asc/dsc", "win asc/dsc"}},
        {0, {"Font Metrics", "", ""}},
        {14, {"Font Metrics", "", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        QWidget parent;
        QCheckBox *boxes[3];
        QAction *actions[3];
        // All start out checked, so that a choice which is withdrawn must also lose its check
        // mark.
        for (int i = 0; i < 3; ++i) {
            boxes[i] = new QCheckBox(&parent);
            boxes[i]->setChecked(true);
            actions[i] = new QAction(&parent);
            actions[i]->setCheckable(true);
            actions[i]->setChecked(true);
        }
        auto *label = new QLabel(&parent);
        // The middle choice is a plain label in this form, so boxes[1] takes no part.
        setAscenderModeButtons(boxes[0], label, boxes[2], c.kind);
        setAscenderModeActions(actions[0], actions[1], actions[2], c.kind);
        // Only the kinds with three choices have a middle text.
        const bool sfnt = !c.texts[1].isEmpty();
        EXPECT_EQ(boxes[0]->text(), c.texts[0]);
        EXPECT_EQ(label->text(), c.texts[1]);
        EXPECT_EQ(boxes[2]->text(), c.texts[2]);
        // The first choice is there for each kind; only its text changes to "Font Metrics".
        EXPECT_TRUE(boxes[0]->isEnabled() && !boxes[0]->isHidden());
        EXPECT_EQ(label->isEnabled(), sfnt);
        EXPECT_EQ(label->isHidden(), !sfnt);
        EXPECT_EQ(boxes[2]->isChecked(), sfnt);
        EXPECT_EQ(boxes[2]->isHidden(), !sfnt);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(actions[i]->text(), c.texts[i]);
            EXPECT_EQ(actions[i]->isVisible(), !c.texts[i].isEmpty());
            EXPECT_EQ(actions[i]->isChecked(), !c.texts[i].isEmpty());
        }
    }
    // Each of the three widgets may be missing.
    setAscenderModeButtons(nullptr, nullptr, nullptr, 11);
}

TEST_F(WindowHelpersTest, CollectChildValuesReadsListItemsNodesAndValues)
{
    TestTree tree;
    QZOVffNode *list = tree.root.findNode("/font/List");
    QZOVffNode *leaf = tree.root.findNode("/font/b/leaf");
    ASSERT_TRUE(list && leaf);
    // The 99 must vanish, which shows that a call with false as last argument starts from an empty
    // vector.
    std::vector<int> values{99};
    collectChildValues(values, list, "value", false);
    EXPECT_EQ(values, (std::vector<int>{10, 20, 30, 40}));
    // With true the values are appended. Without a child name the node's own value is read, so the
    // 7 of leaf follows the four list values.
    collectChildValues(values, leaf, nullptr, true);
    EXPECT_EQ(values, (std::vector<int>{10, 20, 30, 40, 7}));
    // Reaches the same 7 from the parent, by child name, and replaces the five values collected
    // before.
    collectChildValues(values, tree.root.findNode("/font/b"), "leaf", false);
    EXPECT_EQ(values, std::vector<int>{7});
    // No item has such a child: nothing is added, but the old values are cleared nevertheless.
    collectChildValues(values, list, "missing", false);
    EXPECT_TRUE(values.empty());
    collectChildValues(values, nullptr, "value", true);
    EXPECT_TRUE(values.empty());
}

TEST_F(WindowHelpersTest, ChildMediatorsAreDeletedAtEveryDepthAndTheButtonHidesWithoutOpen)
{
    QWidget window;
    auto *inner = new QWidget(&window);
    // A QPointer turns null when its object is deleted, so the pointers can be tested after the
    // call. The three mediators sit directly under the window, under an inner widget, and under
    // another mediator.
    QPointer<QZOVffMediator> top = new QZOVffValueMediator(&window);
    QPointer<QZOVffMediator> deep = new QZOVffValueMediator(inner);
    QPointer<QZOVffMediator> nested = new QZOVffValueMediator(deep);
    deleteChildMediators(&window);
    EXPECT_TRUE(top.isNull() && deep.isNull() && nested.isNull());
    // Only the mediators go; the plain widget that held one of them stays in place.
    EXPECT_EQ(inner->parent(), &window);
    deleteChildMediators(nullptr);

    auto *button = new QPushButton(&window);
    connectToOpenAction(button);
    // The window was never shown, but a child widget counts as hidden only if it was hidden
    // itself, so this is the work of connectToOpenAction.
    EXPECT_TRUE(button->isHidden());
    connectToOpenAction(nullptr);
}

// The program's glyph window: its functions' menus, and the file's close
// question asked after the glyph windows agreed.
TEST_F(WindowHelpersTest, GlyphWindowsAreAskedBeforeTheirFile)
{
    SaveFile file(QStringLiteral("/fonts/a.otf"), 3);
    file.markChanged();
    PivraCharacterMainWindow window;
    QStringList menus;
    for (QAction *a : window.menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, QStringList({"&File", "&Edit", "&View", "&Tools"}));
    EXPECT_NE(window.findChild<QToolBar *>(QStringLiteral("Selection.0.0")), nullptr);
    // Ties the window to the file, so that a query to close the file concerns this window too.
    window.setFontInfo(&file);
    window.show();
    struct Case {
        QMessageBox::StandardButton answer;
        bool result;
        bool open;
    };
    // The order matters, as both rounds use the same window and the same changed file. Cancel
    // leaves the window open for the second round, and No then closes it without saving.
    const Case cases[] = {{QMessageBox::Cancel, false, true}, {QMessageBox::No, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        asked = Asked();
        answer = c.answer;
        EXPECT_EQ(PivraCharacterMainWindow::queryCloseAll(&file, nullptr), c.result);
        // One question per round, put for the file; the window adds none of its own.
        EXPECT_EQ(asked.count, 1);
        EXPECT_EQ(window.isVisible(), c.open);
    }
}

// The program's glyph editor registers the functions it has in their order,
// behind the scene rectangle, and every window puts its dock and tool bar
// toggles under the View menu.
TEST_F(WindowHelpersTest, TheGlyphEditorRegistersItsFunctionsInOrder)
{
    // Class names in the order of registration. A function that is added, dropped or moved in the
    // glyph window needs the same change here.
    const QStringList expected = {"QZOVFuncMenuSetup",
                                  "QZOVFuncCrossHairs",
                                  "QZOVffFuncCharsetUpdate",
                                  "QZOVffFuncImport",
                                  "QZOVffFuncExport",
                                  "QZOVffFuncPrint",
                                  "QZOVffFuncMainWindowTitleSetup",
                                  "QZOVffFuncCharEdit",
                                  "QZOVffFuncCharNew",
                                  "QZOVffFuncCharSetup",
                                  "QZOVFuncView",
                                  "QZOVffFuncCharEncoding",
                                  "QZOVffFuncCharFitInView",
                                  "QZOVffFuncCharMeasure",
                                  "GridFunction",
                                  "QZOVffFuncGuidelines",
                                  "QZOVffFuncGlAdjust",
                                  "QZOVffFuncCharAffineTransform",
                                  "QZOVffFuncCharItalic",
                                  "QZOVffFuncCharCrop",
                                  "QZOVffFuncCharFold",
                                  "QZOVffFuncCharHl",
                                  "QZOVffFuncCharCn",
                                  "QZOVffFuncCharTDiscon",
                                  "QZOVffFuncCharXDiscon",
                                  "QZOVffFuncCharIDiscon",
                                  "QZOVffFuncCharImprove",
                                  "QZOVffFuncCharSenseOfRotation",
                                  "QZOVffFuncCharContourSequence",
                                  "QZOVffFuncCharMerge",
                                  "QZOVffFuncCharConstruct",
                                  "QZOVffFuncCharRounding",
                                  "QZOVffFuncChannelize",
                                  "QZOVffFuncCharInterpol",
                                  "QZOVffFuncCharStemAdjust",
                                  "QZOVffFuncCharHinting",
                                  "QZOVffFuncCharReview",
                                  "QZOVffFuncCharQuickMode",
                                  "QZOVffFuncCharDigitize",
                                  "QZOVffFuncCharSelect",
                                  "QZOVffFuncCharShift",
                                  "QZOVffFuncCharMetrics",
                                  "QZOVffFuncCharBkg",
                                  "QZOVffFuncSmf",
                                  "QZOVffFuncPointList"};
    // Two windows, one after the other, show that the menu paths are set by each new window and
    // not just by the first.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The function returns a reference to a path shared by all windows, so this assignment
        // spoils it until the next window sets it again.
        QZOVEditorFunction::dockWidgetMenuPath() = QStringList{QStringLiteral("elsewhere")};
        PivraCharacterMainWindow window;
        QStringList names;
        for (QZOVEditorFunction *f : window.characterScene()->editor()->functions())
            names << QString::fromLatin1(f->metaObject()->className());
        EXPECT_EQ(names, expected);
        // Fatal, because first() below needs an entry.
        ASSERT_EQ(window.characterScene()->groundItems().size(), 1);
        EXPECT_NE(dynamic_cast<QZOVSceneRectDisplay *>(window.characterScene()->groundItems().first()), nullptr);
        EXPECT_EQ(QZOVEditorFunction::dockWidgetMenuPath(), QStringList({"&View", "Dock Widgets"}));
        EXPECT_EQ(QZOVEditorFunction::toolBarMenuPath(), QStringList({"&View", "Tool Bars"}));
    }
}

// Every tool of the glyph window that has parameters shows its own panel in
// the window's "Tools" box when its action is checked (those placed in the
// window later than the others as well).
TEST_F(WindowHelpersTest, EachToolOfTheGlyphWindowHasItsPanelInTheToolBox)
{
    PivraCharacterMainWindow window;
    window.show();
    QZOVEditor *editor = window.characterScene()->editor();
    // Each row pairs a tool's class name with a test for the type of its panel, as a type cannot
    // be stored in a table directly.
    const struct {
        const char *tool;
        bool (*isPanel)(QWidget *);
    } cases[] = {
        {"QZOVffFuncGlAdjust", [](QWidget *w) { return dynamic_cast<QZOVGlAdjustParamWidget *>(w) != nullptr; }},
        {"QZOVffFuncCharCrop", [](QWidget *w) { return dynamic_cast<QZOVCropParamWidget *>(w) != nullptr; }},
        {"QZOVffFuncCharConstruct", [](QWidget *w) { return dynamic_cast<QZOVffConstructParamWidget *>(w) != nullptr; }},
        {"QZOVffFuncChannelize", [](QWidget *w) { return dynamic_cast<QZOVffChannelizeParamWidget *>(w) != nullptr; }},
        {"QZOVffFuncCharItalic", [](QWidget *w) { return dynamic_cast<QZOVffItalicParamWidget *>(w) != nullptr; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tool);
        // Stays null if the window has no function of that class, or if it is not a simple tool;
        // the ASSERT then ends the test before it is used.
        QZOVffFuncCharSimpleTool *tool = nullptr;
        for (QZOVEditorFunction *f : editor->functions())
            if (std::strcmp(f->metaObject()->className(), c.tool) == 0)
                tool = dynamic_cast<QZOVffFuncCharSimpleTool *>(f);
        ASSERT_NE(tool, nullptr);
        ASSERT_NE(tool->action(), nullptr);
        QZOVToolBox *box = tool->toolBox(&window, QStringLiteral("Tools"), true);
        ASSERT_NE(box, nullptr);
        // The box files its panels under the tool's action, so the action found above is the key
        // to the right one.
        QWidget *panel = box->toolWidget(tool->action());
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(c.isPanel(panel)) << panel->metaObject()->className();
        EXPECT_TRUE(box->actions().contains(tool->action()));
    }
}
