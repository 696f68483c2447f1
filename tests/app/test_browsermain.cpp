/*
 * Drives the browser's main window the way a user does, through its actions, and checks the open
 * files, the windows and the bytes on disk afterwards. The Browser fixture supplies writable font
 * copies and answers the close question and the warnings from lists, so that no box waits for
 * input. Tools adds the viewers and editors of the Tools menu, which are found among the top-level
 * widgets. A typical test opens files, selects a node with focus(), triggers an action and then
 * reads messages, titles or digests. No event loop runs between the steps, so tests that expect a
 * window to be gone send the deferred deletes themselves.
 */
#include "cellfixtures.h"
#include "otfdiffdisplay.h"
#include "otffontdisplay.h"
#include "otfglyfdisplay.h"
#include "pivraapplication.h"
#include "pivracharactermainwindow.h"
#include "otfbitmapdisplay2.h"
#include "otfbitmapfunction.h"
#include "otfchecker.h"
#include "otfcheckerhead.h"
#include "otfcheckerstatistics.h"
#include "pivrapreferencesdialog.h"
#include "qzovautohintsettingssetup.h"
#include "otflayoutdisplay.h"
#include "qzovffotfmainnode.h"
#include "qzovffxlineedit.h"
#include "pivramainwindow.h"
#include "qzovffcharacteritem.h"
#include "qzovfffontwidget.h"
#include "qzovclipboard.h"
#include "qzovffbrowser.h"
#include "qzovffbrowsermainwindow.h"
#include "qzovffbrowserwidget.h"
#include "qzovffdisplayhelpers.h"
#include "qzovffeditwindows.h"
#include "qzovffotf.h"
#include "qzovffwidget.h"
#include "qzovffxnode.h"
#include "qzovmessenger.h"
#include "qzovsettings.h"
#include "scripteddialogs.h"
#include "sfntfile.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <algorithm>
#include <memory>
#include <set>

namespace {

const char *const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *const kUmingCollection = "/usr/share/fonts/truetype/arphic/uming.ttc";

// A file that cannot be opened gives an empty array. That differs from the 32-byte digest of any
// readable file, even an empty one.
QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Reads the value with FreeType, independently of the program's own font code, so a mistake shared
// by the program's reader and writer cannot hide. It looks at face 0 and returns -1 when FreeType
// does not start or does not accept the file.
int unitsPerEmOnDisk(const QString &path)
{
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib))
        return -1;
    FT_Face face = nullptr;
    int units = -1;
    // FreeType returns 0 for success. The face belongs to the library and is released before it.
    if (FT_New_Face(lib, QFile::encodeName(path).constData(), 0, &face) == 0) {
        units = face->units_per_EM;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return units;
}

// The program's main window, with the close question and the warnings
// answered from lists.
struct Browser : PivraAppTest {
    QTemporaryDir fonts;
    QZOVffBrowserMainWindow *window = nullptr;
    QString a, b;
    // Answers of the file-close question and the warnings, first to last.
    QList<QMessageBox::StandardButton> closeAnswers, warningAnswers;
    // The texts that were asked or warned, in order. Tests count them to show that a box did or
    // did not appear.
    QStringList questions, warnings;
    QZOVffQuestion previousQuestion, previousWarning;

    void SetUp() override
    {
        PivraAppTest::SetUp();
        ASSERT_TRUE(fonts.isValid());
        window = app->mainWindow();
        ASSERT_NE(window, nullptr);
        previousQuestion = setFileCloseQuestion([this](QWidget *, const QString &, const QString &text,
                                                       QMessageBox::StandardButtons, QMessageBox::StandardButton) {
            questions << text;
            // A question nobody planned for is answered with Cancel, which keeps the file open, so
            // that the test's next check on the open files shows it.
            return closeAnswers.isEmpty() ? QMessageBox::Cancel : closeAnswers.takeFirst();
        });
        previousWarning = QZOVffBrowserWidget::setWarningBox(
            [this](QWidget *, const QString &title, const QString &text, QMessageBox::StandardButtons,
                   QMessageBox::StandardButton) {
                warnings << title + QStringLiteral(": ") + text;
                return warningAnswers.isEmpty() ? QMessageBox::Ok : warningAnswers.takeFirst();
            });
        // Working copies in the temporary directory, so that tests may save over them. The two
        // come from different fonts, which lets a test tell them apart by content.
        a = writableCopy(fonts, kDejaVu, QStringLiteral("a.ttf"));
        b = writableCopy(fonts, kLiberationMono, QStringLiteral("b.ttf"));
    }
    void TearDown() override
    {
        // Whatever a test left changed goes without a question.
        closeAnswers = QList<QMessageBox::StandardButton>(16, QMessageBox::No);
        if (window)
            window->browser()->closeAllFiles();
        // Comes after closing the files, which may still ask, and before the base class takes the
        // application down.
        setFileCloseQuestion(previousQuestion);
        QZOVffBrowserWidget::setWarningBox(previousWarning);
        PivraAppTest::TearDown();
    }

    QZOVffBrowserWidget *browser() const { return window->browser()->browserWidget(); }
    QList<QZOVffFile *> files() const { return window->fileNodes(); }
    // Compares absolute paths without following symbolic links, and returns null when no open file
    // has the path. After a Save As the file is found under its new path and no longer under the
    // old one.
    QZOVffFile *fileOf(const QString &path) const
    {
        for (QZOVffFile *f : files())
            if (f->filePath() == QFileInfo(path).absoluteFilePath())
                return f;
        return nullptr;
    }
    void open(const QStringList &paths)
    {
        // The scripted file dialog hands these names back when the action asks for files, so the
        // whole way from the action through the dialog is covered.
        dialogs->openNames = paths;
        window->fileOpenAction()->trigger();
    }
    // Makes the file's window the current editor, with the node selected.
    void focus(QZOVffFile *file, const char *path = "/")
    {
        QZOVffDrawWindow *w = browser()->drawWindowOf(file);
        // A failed ASSERT leaves just this helper and not the test that called it; the test goes
        // on with the selection it had.
        ASSERT_NE(w, nullptr);
        w->setNodeSelected(path);
        w->setFocus();
    }
    // Edits through the node's text as an editor field would, which marks the file as changed. The
    // closing check means something only if the file was unchanged before the call.
    void setUnitsPerEm(QZOVffFile *file, int units)
    {
        QZOVffXNode ref;
        ref.setPath(file, "/OTF/head/Struct/unitsPerEm");
        ASSERT_TRUE(ref.isValid());
        ref.setValueText(QString::number(units));
        ASSERT_TRUE(file->isChanged());
    }
    std::string messages() { return takeMessages(); }
};

} // namespace

TEST_F(Browser, SaveWritesTheEditAndSaveAsWritesACompleteFont)
{
    open({a, b});
    ASSERT_EQ(files().size(), 2);
    EXPECT_EQ(files()[0]->filePath(), a) << "windows follow the order of opening";
    QZOVffFile *fa = fileOf(a);
    setUnitsPerEm(fa, 1000);
    focus(fa, "/OTF/head");
    ASSERT_TRUE(window->fileSaveAction()->isEnabled());
    window->fileSaveAction()->trigger();
    EXPECT_FALSE(fa->isChanged());
    EXPECT_FALSE(window->fileSaveAction()->isEnabled());
    EXPECT_EQ(unitsPerEmOnDisk(a), 1000);
    {
        // Reads the saved file back through the program's own class, next to the FreeType check
        // above. The block ends the second reader's life before the file is edited again.
        QZOVffOTF again(a);
        EXPECT_EQ(QZOVffXNode(again.findNode("/OTF/head/Struct/unitsPerEm")).valueText().trimmed(),
                  QStringLiteral("1000"));
    }

    // Save As writes a new font; the original keeps what it had.
    setUnitsPerEm(fa, 1024);
    // Taken with the edit to 1024 already made but not saved, so that the comparison below shows
    // Save As left the original at its saved state with 1000.
    const QByteArray before = digest(a);
    const QString c = fonts.filePath(QStringLiteral("c.ttf"));
    dialogs->saveName = c;
    // Starts listening right before the trigger, so the expected single signal is that of Save As
    // and not one from opening.
    QSignalSpy changed(app.get(), &QZOVffApplication::fileNodesChanged);
    window->fileSaveAsAction()->trigger();
    EXPECT_EQ(changed.size(), 1);
    // The same file object goes on under the new path; no second file is opened for it.
    EXPECT_EQ(fa->filePath(), c);
    EXPECT_EQ(unitsPerEmOnDisk(c), 1024);
    EXPECT_EQ(digest(a), before);
    EXPECT_EQ(messages().find("[ERROR]"), std::string::npos);
}

// The tables a conversion note names, in the order of the notes.
std::vector<std::string> convertedTables(const std::string &posted, const char *way)
{
    std::vector<std::string> tables;
    const std::string prefix = std::string("[NOTE] ") + way + " conversion of '";
    // For a note such as "[NOTE] Extern to intern conversion of 'head'" the name between the
    // quotes, "head", is collected. The search then goes on one character later, so repeated notes
    // for a table give repeated entries.
    for (size_t at = posted.find(prefix); at != std::string::npos; at = posted.find(prefix, at + 1)) {
        const size_t begin = at + prefix.size();
        tables.push_back(posted.substr(begin, posted.find('\'', begin) - begin));
    }
    return tables;
}

TEST_F(Browser, AnEditAndSaveConvertOnlyTheTableThatWasShown)
{
    // A user opens the font, looks at 'head' in the editor pane, changes
    // fontRevision and saves: no other table may be decoded or re-encoded on
    // the way, or opening a large font to fix one field costs the whole font.
    const struct {
        const char *font;
        const char *table;
        const char *field;
    } cases[] = {
        {kDejaVu, "/OTF/head", "/OTF/head/Struct/fontRevision"},
        {kFreeSerif, "/OTF/head", "/OTF/head/Struct/fontRevision"},
        {kLiberationMono, "/OTF/OS2", "/OTF/OS2/Struct/usWeightClass"},
    };
    for (const auto &c : cases) {
        const QString path =
            writableCopy(fonts, c.font, QStringLiteral("shown.") + QFileInfo(QString::fromLatin1(c.font)).suffix());
        // Called for its effect: what was posted before is dropped, so that the notes read after
        // the save belong to this font alone.
        messages();
        open({path});
        QZOVffFile *file = fileOf(path);
        ASSERT_NE(file, nullptr) << c.font;
        focus(file, c.table);
        QZOVffXNode ref;
        // The field is set through its path, after focus() has put its table into the editor pane,
        // as an edit in that pane would be.
        ref.setPath(file, c.field);
        ASSERT_TRUE(ref.isValid()) << c.field;
        ref.setValueText(QStringLiteral("600"));
        ASSERT_TRUE(file->isChanged());
        window->fileSaveAction()->trigger();
        EXPECT_FALSE(file->isChanged()) << c.font;
        const std::string posted = messages();
        // Cuts off "/OTF/", five characters, so that "/OTF/head" becomes "head" as the notes spell
        // it.
        const std::string table = std::string(c.table).substr(5);
        // Shown are the table in the editor pane and what the font viewer's
        // glyph grid draws from; a 'head' decoded for that takes the save's
        // date through its node.
        const std::set<std::string> grid = {"cmap", "head", "maxp", "hhea", "OS2", "glyf", "CFF ", "hmtx"};
        const std::vector<std::string> decoded = convertedTables(posted, "Extern to intern");
        // Guards the loop below, which would pass with nothing checked if the wording of the notes
        // changed and no table were found.
        EXPECT_NE(std::find(decoded.begin(), decoded.end(), table), decoded.end()) << c.font << "\n" << posted;
        for (const std::string &t : decoded)
            EXPECT_TRUE(t == table || grid.count(t)) << c.font << ": '" << t << "' was not shown\n" << posted;
        // A set, because neither the order of encoding nor a table encoded twice matters here.
        std::set<std::string> encoded;
        for (const std::string &t : convertedTables(posted, "Intern to extern"))
            encoded.insert(t);
        // For the font whose OS2 table is edited the result is {OS2, head} if 'head' was decoded
        // for the grid, otherwise {OS2}. The comparison is exact, so a table too few fails as well
        // as one too many.
        std::set<std::string> edited = {table};
        if (std::find(decoded.begin(), decoded.end(), "head") != decoded.end())
            edited.insert("head");
        EXPECT_EQ(encoded, edited) << c.font << "\n" << posted;
        EXPECT_EQ(posted.find("[ERROR]"), std::string::npos) << posted;
        closeAnswers = {QMessageBox::No};
        window->browser()->closeAllFiles();
        ASSERT_TRUE(files().isEmpty());
        // Fonts with the same suffix are copied to the same name, so the file must be gone before
        // the next case.
        QFile::remove(path);
    }
}

TEST_F(Browser, AFailedSaveAsLeavesBothFilesAndThePath)
{
    open({a, b});
    QZOVffFile *fa = fileOf(a);
    setUnitsPerEm(fa, 1000);
    focus(fa);
    const QString target = fonts.filePath(QStringLiteral("target.ttf"));
    // The target exists beforehand, so the failing save has something to destroy, and the digest
    // shows that it did not.
    QFile::copy(QString::fromLatin1(kDejaVu), target);
    const QByteArray original = digest(a), old = digest(target);
    dialogs->saveName = target;
    SfntSetWriteFailAfter(100);
    window->fileSaveAsAction()->trigger();
    // The forced failure applies to the whole program, so it is lifted right after the trigger and
    // before any check could leave the test.
    SfntSetWriteFailAfter(-1);
    EXPECT_EQ(digest(a), original);
    EXPECT_EQ(digest(target), old);
    EXPECT_EQ(fa->filePath(), a) << "the file still names the font it came from";
    EXPECT_TRUE(fa->isChanged());
    EXPECT_NE(messages().find("[ERROR]"), std::string::npos);

    // Over an open file Save As refuses at once.
    dialogs->saveName = b;
    window->fileSaveAsAction()->trigger();
    // One warning in all: the refusal of the open file. The failed write before it was reported as
    // an error message and brought up no box.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("File Save As: Refused to replace file")));
    EXPECT_EQ(fa->filePath(), a);
}

TEST_F(Browser, CloseAsksOnlyForAChangedFileAndCancelKeepsIt)
{
    open({a, b});
    focus(fileOf(b));
    window->fileCloseAction()->trigger();
    EXPECT_TRUE(questions.isEmpty()) << "an unchanged file closes without a question";
    ASSERT_EQ(files().size(), 1);

    QZOVffFile *fa = fileOf(a);
    setUnitsPerEm(fa, 1000);
    focus(fa);
    // The first answer keeps the file, the second one further down drops it. Both are given to the
    // same changed file, so the question must come again after a Cancel.
    closeAnswers = {QMessageBox::Cancel};
    window->fileCloseAction()->trigger();
    EXPECT_EQ(questions.size(), 1);
    ASSERT_EQ(files().size(), 1) << "Cancel keeps the file";
    EXPECT_TRUE(fa->isChanged());

    // Listens from here on, so the last caption recorded is the one for closing the last file,
    // which is empty because the pane has no editor left.
    QSignalSpy caption(browser(), &QZOVffBrowserWidget::editCaptionChanged);
    closeAnswers = {QMessageBox::No};
    window->fileCloseAction()->trigger();
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(browser()->nodeEditor(), nullptr);
    ASSERT_FALSE(caption.isEmpty());
    EXPECT_EQ(caption.last().value(0).toString(), QString());
    EXPECT_NE(unitsPerEmOnDisk(a), 1000) << "No discards the edit";
}

TEST_F(Browser, QuitWithAChangedFileAsksAndCancelKeepsTheWindow)
{
    open({a, b});
    setUnitsPerEm(fileOf(a), 1000);
    // The unchanged current file closes first, then the changed one asks.
    focus(fileOf(b));
    closeAnswers = {QMessageBox::Cancel};
    window->fileQuitAction()->trigger();
    // The unchanged file b went without a question, so the one question is about a, and its Cancel
    // stops the quit with a still open.
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(files().size(), 1) << "files closed before the refusal stay closed";
    EXPECT_NE(messages().find("[NOTE] Close all canceled by user."), std::string::npos);
    // The window geometry is written only when the quit goes through, which makes the key a sign
    // for it: missing after the Cancel, there after the Yes.
    EXPECT_FALSE(QZOVSettings::contains(QStringLiteral("/browser/geometry")));

    closeAnswers = {QMessageBox::Yes};
    window->fileQuitAction()->trigger();
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(unitsPerEmOnDisk(a), 1000) << "Yes saves before closing";
    EXPECT_TRUE(QZOVSettings::contains(QStringLiteral("/browser/geometry")));
}

TEST_F(Browser, ActionsAreEnabledWhereTheyApply)
{
    auto state = [this] {
        // The order matches the comment on Case::expected, which has to change together with this
        // list.
        return std::vector<bool>{window->fileCloseAction()->isEnabled(),  window->fileCloseAllAction()->isEnabled(),
                                 window->fileSaveAction()->isEnabled(),   window->fileSaveAsAction()->isEnabled(),
                                 window->fileSaveAllAction()->isEnabled(), window->editCutAction()->isEnabled(),
                                 window->editCopyAction()->isEnabled(),   window->editPasteAction()->isEnabled()};
    };
    struct Case {
        const char *name;
        std::function<void()> act;
        std::vector<bool> expected; // Close, Close All, Save, Save As, Save All, Cut, Copy, Paste
    };
    // The cases build on each other and cannot be reordered: files, changes and the clipboard
    // carry over from one to the next. In these rows Save follows the current file, while Save All
    // comes on when a file other than the current one is changed: with a changed and selected it
    // is off, with b selected instead it is on.
    const Case cases[] = {
        {"nothing open", [] {}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"one file, its root selected", [&] { open({a}); }, {1, 0, 0, 1, 0, 0, 0, 0}},
        {"two files", [&] { open({b}); }, {1, 1, 0, 1, 0, 0, 0, 0}},
        {"a table selected: copied, never cut", [&] { focus(fileOf(a), "/OTF/head"); }, {1, 1, 0, 1, 0, 0, 1, 0}},
        {"the current file changed", [&] { setUnitsPerEm(fileOf(a), 1000); }, {1, 1, 1, 1, 0, 0, 1, 0}},
        {"another file changed", [&] { focus(fileOf(b), "/OTF/head"); }, {1, 1, 0, 1, 1, 0, 1, 0}},
        {"a copied table over a font",
         [&] {
             window->editCopyAction()->trigger();
             focus(fileOf(a), "/OTF");
         },
         {1, 1, 1, 1, 0, 0, 0, 1}},
        {"a path that names nothing", [&] { focus(fileOf(a), "/OTF/zzzz"); }, {1, 1, 1, 1, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        c.act();
        // Brings the actions up to date by hand before they are read, since the test does not wait
        // for the program to do so.
        app->enableDisableActions();
        EXPECT_EQ(state(), c.expected) << c.name;
    }
    for (QAction *always : {window->fileOpenAction(), window->fileQuitAction(), window->editSortAction(),
                            window->editFixupAction(), window->viewAboveAction()})
        EXPECT_TRUE(always->isEnabled()) << always->text().toStdString();
    // The program makes no new files.
    EXPECT_FALSE(window->fileNewAction()->isVisible());
}

TEST_F(Browser, OneFileIsNeverOpenTwiceWhateverPathNamesIt)
{
    window->openPath(a);
    // Set up after the first opening, so an empty list means that the three further attempts
    // announced nothing.
    QSignalSpy changed(app.get(), &QZOVffApplication::fileNodesChanged);
    const QString link = fonts.filePath(QStringLiteral("link.ttf"));
    ASSERT_TRUE(QFile::link(a, link));
    const QString dotted = fonts.path() + QStringLiteral("/sub/../a.ttf");
    // The directory has to exist, because the system follows "sub" before it applies the "..".
    QDir(fonts.path()).mkdir(QStringLiteral("sub"));
    for (const QString &other : {a, dotted, link})
        window->openPath(other);
    EXPECT_EQ(files().size(), 1);
    EXPECT_TRUE(changed.isEmpty());
}

TEST_F(Browser, DamagedFontsReportAndChangeNothing)
{
    struct Case {
        const char *name;
        std::function<void(QByteArray &)> damage;
    };
    // Positions follow the sfnt layout: a 12-byte header with the number of tables at bytes 4 and
    // 5, then 16 bytes for each table with the offset at byte 8. Setting bytes 20, 36, 52 and 68
    // to 0x7f puts the first four offsets at 0x7f000000 or above, far behind the end of the file.
    const Case cases[] = {
        {"truncated", [](QByteArray &d) { d.truncate(d.size() / 3); }},
        {"directory offsets past the end",
         [](QByteArray &d) {
             for (int i = 0; i < 4; ++i)
                 d[12 + 16 * i + 8] = char(0x7f);
         }},
        {"no tables", [](QByteArray &d) { d[4] = d[5] = 0; }},
    };
    QByteArray good;
    {
        QFile f(QString::fromLatin1(kDejaVu));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        good = f.readAll();
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = good;
        c.damage(bytes);
        // The case name becomes the file name with blanks replaced, for example "no_tables.ttf",
        // so each case has a file of its own.
        const QString path = fonts.filePath(QString::fromLatin1(c.name).replace(' ', '_') + ".ttf");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        const QByteArray before = digest(path);
        // The test does not say whether the damaged file opens or is refused; it asks for an error
        // message either way. Files that did open stay open, so the loop below visits those of
        // earlier cases too.
        window->openPath(path);
        const std::string said = messages();
        EXPECT_NE(said.find("[ERROR] "), std::string::npos) << said;
        ASSERT_NE(app->messenger(), nullptr);
        EXPECT_TRUE(app->messenger()->text().contains(QStringLiteral("[ERROR] ")));
        // What opened is browsed without harm.
        for (QZOVffFile *f : files())
            for (const char *path : {"/OTF/head", "/OTF/TDEntry", "/OTF/maxp"})
                focus(f, path);
        // This is the damaged file's path; the loop variable of the same name above is out of
        // scope here.
        EXPECT_EQ(digest(path), before);
    }
    // The program goes on: a good font still opens.
    window->openPath(a);
    EXPECT_NE(fileOf(a), nullptr);
}

TEST_F(Browser, NewNeverReplacesAnExistingFile)
{
    const QByteArray before = digest(a);
    dialogs->saveName = a;
    // New is hidden in this program, but its action still runs when triggered. The scripted dialog
    // answers with a file that exists, and the command must give up with an error instead of
    // emptying it.
    window->fileNewAction()->trigger();
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_EQ(digest(a), before);
    EXPECT_TRUE(files().isEmpty());
    EXPECT_NE(messages().find("[ERROR] File \"" + a.toStdString() + "\" already exists"), std::string::npos);
}

TEST_F(Browser, TheEditorPaneFollowsTheSelectionAndTheViewMenu)
{
    open({a, b});
    focus(fileOf(a), "/OTF/head");
    QZOVffDrawWindow *editor = browser()->nodeEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->nodePath(), QByteArray("/OTF/head"));
    EXPECT_NE(qobject_cast<QZOVffWidget *>(editor->widget()), nullptr) << "nested tables at start";
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("KYV:")));

    window->viewDumpAction()->trigger();
    // The editor is asked for again after each switch rather than kept in a variable, since a
    // change of view or file may put another one in its place.
    EXPECT_EQ(browser()->nodeEditor()->editType(), int(EditDump));
    window->viewTablesAction()->trigger();
    EXPECT_EQ(browser()->nodeEditor()->editType(), int(EditNodeWidget));

    // The same node of the next file below, and back.
    window->viewBelowAction()->trigger();
    // Objects given to deleteLater() normally wait for the event loop, which does not run here.
    // Sending the deferred deletes gets rid of the replaced editor before the new one is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(browser()->nodeEditor(), nullptr);
    EXPECT_EQ(browser()->nodeEditor()->fileNode(), fileOf(b));
    EXPECT_EQ(browser()->nodeEditor()->nodePath(), QByteArray("/OTF/head"));
    window->viewAboveAction()->trigger();
    EXPECT_EQ(browser()->nodeEditor()->fileNode(), fileOf(a));

    // The root of a file shows the font display.
    focus(fileOf(a), "/");
    ASSERT_NE(browser()->nodeEditor(), nullptr);
    EXPECT_TRUE(app->isFontDisplayEditor(browser()->nodeEditor()));
}

TEST_F(Browser, DroppedFontsOpenAndOthersAreSkipped)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.fea"));
    // Creates an empty file; the temporary QFile closes it at the end of the statement.
    QFile(text).open(QIODevice::WriteOnly);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(text), QUrl::fromLocalFile(a)});
    // The events are sent straight to the window, without a real drag. One font among the files is
    // enough for the drag to be accepted; the drop then sorts out the rest.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    ASSERT_EQ(files().size(), 1);
    EXPECT_EQ(files()[0]->filePath(), a);

    QMimeData none;
    none.setUrls({QUrl::fromLocalFile(text)});
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &none, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

// With a title bar of height t the area loses 2t on the left, 3t at the top, 4t of its width and
// 5t of its height. What then exceeds 1024 x 768 is halved, rounded down and cut from both sides.
// For 1105 x 888 and t = 20 that leaves 1025 x 788: the extra pixel halves to 0 and the width
// stays 1025, while the extra 20 give 10 above and 10 below. In the small area t becomes 16, so x
// is 10 + 32 = 42 and the width 800 - 64 = 736.
TEST(BrowserMainWindow, TheInitialGeometryIsInsetCentredAndAtMostXga)
{
    struct Case {
        QRect area;
        int titleBar;
        QRect expected;
    } cases[] = {
        // 1840 x 940 inside the insets: 408 and 86 cut on each side.
        {QRect(0, 0, 1920, 1040), 20, QRect(40 + 408, 60 + 86, 1024, 768)},
        // A small area keeps its insets only; no title bar height means 16.
        {QRect(10, 10, 800, 600), 0, QRect(42, 58, 736, 520)},
        // Half of an excess of one pixel is nothing.
        {QRect(0, 0, 1105, 888), 20, QRect(40, 60 + 10, 1025, 768)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QZOVffBrowserMainWindow::initialGeometry(c.area, c.titleBar), c.expected) << c.area.width();
}

TEST_F(Browser, EditorsAreMadeClonedAndMovedUpAsThePathsSay)
{
    open({a, b});
    QZOVffBrowserWidget *w = browser();
    w->createEditor(fileOf(a), "/");
    ASSERT_NE(w->nodeEditor(), nullptr);
    EXPECT_EQ(w->nodeEditor()->editType(), w->displayType()) << "the root gets the font display";
    w->createEditor(fileOf(a), nullptr);
    EXPECT_EQ(w->nodeEditor(), nullptr) << "no path only removes the node editor";

    // The parent is the path without its last part, and an index such as "#3" belongs to that
    // part. "/OTF" has nothing but the root above it, and there selectParent() changes nothing.
    struct Case {
        const char *path;
        const char *parent; // nullptr: none, the editor stays
    } cases[] = {
        {"/OTF/head/Struct/unitsPerEm", "/OTF/head/Struct"},
        {"/OTF/TDEntry#3", "/OTF"},
        {"/OTF/head", "/OTF"},
        {"/OTF", nullptr},
    };
    for (const Case &c : cases) {
        w->createEditor(fileOf(a), c.path);
        ASSERT_NE(w->nodeEditor(), nullptr) << c.path;
        w->nodeEditor()->setEditType(EditTable);
        w->selectParent();
        EXPECT_EQ(w->nodeEditor()->nodePath(), QByteArray(c.parent ? c.parent : c.path)) << c.path;
    }

    // A clone is a window of its own at (20, 30) with the editor's size.
    w->createEditor(fileOf(a), "/OTF/head");
    QWidget *shown = w->nodeEditor()->widget();
    ASSERT_NE(shown, nullptr);
    // Position and size are set to values the clone could not have by chance. The clone takes over
    // the 400 x 300 but not the position (300, 200).
    shown->setGeometry(300, 200, 400, 300);
    // Counted before and after, so the test depends on the difference; the new clone is expected
    // at the end of the list.
    const QList<QZOVffEditor *> before = w->editors("DockEditor");
    w->cloneEditor();
    const QList<QZOVffEditor *> clones = w->editors("DockEditor");
    ASSERT_EQ(clones.size(), before.size() + 1);
    QZOVffEditor *clone = clones.last();
    EXPECT_EQ(clone->nodePath(), QByteArray("/OTF/head"));
    EXPECT_EQ(clone->editType(), w->nodeEditor()->editType());
    ASSERT_NE(clone->widget(), nullptr);
    EXPECT_EQ(clone->widget()->geometry(), QRect(20, 30, 400, 300));

    // Closing the file takes its clones with it.
    focus(fileOf(a));
    window->fileCloseAction()->trigger();
    // Checked without sending deferred deletes, so the clones must have left the list by the time
    // the close action returns.
    EXPECT_TRUE(w->editors("DockEditor").isEmpty());
}

TEST_F(Browser, NeighboursWithoutTheNodeAreSkippedAndTheEndsStay)
{
    const QString c = writableCopy(fonts, kFreeSerif, QStringLiteral("c.otf"));
    // The font without 'fpgm' is opened in the middle, so that going down from a has to pass over
    // it to reach b.
    open({a, c, b});
    // FreeSerif has a table the other two lack, and they have one it lacks.
    focus(fileOf(a), "/OTF/fpgm");
    ASSERT_EQ(browser()->nodeEditor()->fileNode(), fileOf(a));
    window->viewAboveAction()->trigger();
    EXPECT_EQ(browser()->nodeEditor()->fileNode(), fileOf(a)) << "nothing above the first file";
    window->viewBelowAction()->trigger();
    EXPECT_EQ(browser()->nodeEditor()->fileNode(), fileOf(b)) << "the font without 'fpgm' is skipped";
    window->viewBelowAction()->trigger();
    EXPECT_EQ(browser()->nodeEditor()->fileNode(), fileOf(b)) << "nothing below the last file";
}

// The Tools menu: its entries in order, what opens on which font, and the
// windows that go with their file.
struct Tools : Browser {
    PivraMainWindow *main() const { return qobject_cast<PivraMainWindow *>(window); }
    void trigger(PivraMainWindow::ToolEntry entry) { main()->toolAction(entry)->trigger(); }
    // Collects visible windows only, so one that is closed but not yet deleted does not count. The
    // QPointers turn null when a window is deleted, which lets tests look at the list after
    // closing a file. Nothing may be concluded from the order, so tests pick their window by file
    // or title.
    template <class T> static QList<QPointer<T>> topLevel()
    {
        QList<QPointer<T>> found;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
                found.append(t);
        return found;
    }
};

TEST_F(Tools, TenEntriesStandBetweenViewAndHelpInTheirOrder)
{
    ASSERT_NE(main(), nullptr);
    QStringList bar;
    for (QAction *a : window->menuBar()->actions())
        bar << a->text();
    const qsizetype tools = bar.indexOf(QStringLiteral("&Tools"));
    ASSERT_GT(tools, 0);
    EXPECT_EQ(bar.value(tools - 1), QStringLiteral("&View"));
    EXPECT_EQ(bar.value(tools + 1), QStringLiteral("&Help"));

    struct Entry {
        const char *text;
        // Not looked at for the separator, whose null text makes the loop skip the remaining
        // checks.
        bool enabled;
    } expected[] = {
        {"Font Viewer", true},       {"Glyph Viewer", true},          {"Side by Side Viewer", true},
        {"Embedded Bitmap Viewer", true}, {"'kern' Table Viewer", true}, {"'GPOS'/'GSUB' Table Viewer", true},
        {nullptr, false},            {"Consistency Checker", true},    {"Table Comparator", true},
        {"Glyph Copy Tool", true},   {"Glyph Editor", true},
    };
    const QList<QAction *> entries = main()->toolsMenuAction()->menu()->actions();
    // Eleven rows: the ten tools and the separator.
    ASSERT_EQ(entries.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        const Entry &e = expected[i];
        if (!e.text) {
            EXPECT_TRUE(entries[i]->isSeparator());
            continue;
        }
        EXPECT_EQ(entries[i]->text(), QString::fromLatin1(e.text));
        EXPECT_EQ(entries[i]->isEnabled(), e.enabled);
        EXPECT_TRUE(entries[i]->shortcut().isEmpty());
        EXPECT_TRUE(entries[i]->icon().isNull());
    }
    // Without a current file nothing opens and nothing is said.
    trigger(PivraMainWindow::FontViewer);
    trigger(PivraMainWindow::GlyphViewer);
    trigger(PivraMainWindow::GlyphEditor);
    EXPECT_TRUE(topLevel<OTFFontDisplay>().isEmpty());
    EXPECT_TRUE(topLevel<OTFGlyfDisplay>().isEmpty());
    EXPECT_TRUE(topLevel<PivraCharacterMainWindow>().isEmpty());
    EXPECT_EQ(messages(), "");
}

TEST_F(Tools, TheFontOfTheSelectionOpensAndEveryRequestMakesAWindow)
{
    const QString collection = QString::fromLatin1(kUmingCollection);
    open({a, collection});
    struct Case {
        QString path;
        const char *node;
        int fontIndex;
    } cases[] = {
        {a, "/", 0},
        {a, "/OTF/head", 0},
        {collection, "/TTC/OTF2/head", 1},
        {collection, "/TTC/OTF1", 0},
        {collection, "/TTC", 0},
    };
    // Counts the viewers over all cases. The first two ask for the same font and still make two
    // windows, so an existing viewer is never brought back instead.
    int made = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.node);
        focus(fileOf(c.path), c.node);
        const PivraMainWindow::FontTarget target = main()->currentFontTarget();
        EXPECT_TRUE(target.found);
        EXPECT_EQ(target.file, fileOf(c.path));
        EXPECT_EQ(target.fontIndex, c.fontIndex);
        trigger(PivraMainWindow::FontViewer);
        QList<QPointer<OTFFontDisplay>> viewers = topLevel<OTFFontDisplay>();
        ASSERT_EQ(viewers.size(), ++made);
        OTFFontDisplay *newest = nullptr;
        // Several windows can match, as after the second case. Any of them will do, since they
        // must have the same title and attributes.
        for (const QPointer<OTFFontDisplay> &v : viewers)
            if (v->file() == fileOf(c.path) && int(v->fontIndex()) == c.fontIndex)
                newest = v;
        ASSERT_NE(newest, nullptr);
        EXPECT_TRUE(newest->isWindow());
        EXPECT_TRUE(newest->testAttribute(Qt::WA_DeleteOnClose));
        // The collection is opened where it is installed, not as a copy, so whether its title says
        // "read only" depends on the rights of the user running the test.
        EXPECT_EQ(newest->windowTitle(), QStringLiteral("KYV Font Viewer - ") + fileOf(c.path)->filePath() +
                                             (fileOf(c.path)->isReadOnly() ? QStringLiteral(" (read only)") : QString()));
    }
}

TEST_F(Tools, ClosingAFontClosesItsViewersAndGlyphEditorsOnly)
{
    open({a, b});
    focus(fileOf(a), "/OTF/head");
    trigger(PivraMainWindow::FontViewer);
    trigger(PivraMainWindow::FontViewer);
    trigger(PivraMainWindow::GlyphEditor);
    focus(fileOf(b), "/OTF/head");
    trigger(PivraMainWindow::FontViewer);
    trigger(PivraMainWindow::GlyphEditor);
    // Sorted before the close, because a viewer can be asked for its file only while it lives. Two
    // font viewers and a glyph editor belong to a, one of each to b.
    QList<QPointer<QWidget>> ofA, ofB;
    for (const QPointer<OTFFontDisplay> &v : topLevel<OTFFontDisplay>())
        (v->file() == fileOf(a) ? ofA : ofB).append(v.data());
    for (const QPointer<PivraCharacterMainWindow> &w : topLevel<PivraCharacterMainWindow>())
        (w->fontNode() == fileOf(a) ? ofA : ofB).append(w.data());
    ASSERT_EQ(ofA.size(), 3);
    ASSERT_EQ(ofB.size(), 2);

    focus(fileOf(a));
    window->fileCloseAction()->trigger();
    // Closing a window with delete-on-close merely schedules its deletion; without this step the
    // pointers of ofA would not be null yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fileOf(a), nullptr);
    for (const QPointer<QWidget> &w : ofA)
        EXPECT_TRUE(w.isNull());
    for (const QPointer<QWidget> &w : ofB) {
        ASSERT_FALSE(w.isNull());
        EXPECT_TRUE(w->isVisible());
    }
    // The glyph editor's glyph is the first of the font.
    for (const QPointer<PivraCharacterMainWindow> &w : topLevel<PivraCharacterMainWindow>())
        EXPECT_EQ(w->characterItem()->gid(), 0u);
}

TEST_F(Tools, TheLayoutViewerShowsTheFontOfTheSelectionAndClosesWithItsFile)
{
    const QString collection = QString::fromLatin1(kUmingCollection);
    open({a, collection});
    focus(fileOf(collection), "/TTC/OTF2/head");
    trigger(PivraMainWindow::LayoutViewer);
    focus(fileOf(a), "/OTF/head");
    trigger(PivraMainWindow::LayoutViewer);
    const QList<QPointer<OTFLayoutDisplay>> viewers = topLevel<OTFLayoutDisplay>();
    ASSERT_EQ(viewers.size(), 2);
    QPointer<OTFLayoutDisplay> ofCollection, ofA;
    // Every viewer has its file's path in the title, so a title without the collection's path must
    // be the one for a.
    for (const QPointer<OTFLayoutDisplay> &v : viewers)
        (v->windowTitle().contains(collection) ? ofCollection : ofA) = v;
    ASSERT_FALSE(ofCollection.isNull());
    ASSERT_FALSE(ofA.isNull());
    EXPECT_TRUE(ofCollection->isWindow());
    EXPECT_TRUE(ofCollection->testAttribute(Qt::WA_DeleteOnClose));
    // Index 1 is the second font, the one that "/TTC/OTF2/head" selected when the viewer was
    // opened.
    EXPECT_EQ(ofCollection->m_ttc_combo->currentIndex(), 1);
    EXPECT_TRUE(ofCollection->windowTitle().contains(QStringLiteral("GPOS/GSUB Viewer")));

    focus(fileOf(collection));
    window->fileCloseAction()->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ofCollection.isNull());
    ASSERT_FALSE(ofA.isNull());
    EXPECT_TRUE(ofA->isVisible());
}

TEST_F(Tools, TheConsistencyCheckerShowsTheFontOfTheSelectionAndClosesWithItsFile)
{
    const QString collection = QString::fromLatin1(kUmingCollection);
    open({a, collection});
    focus(fileOf(collection), "/TTC/OTF2/head");
    trigger(PivraMainWindow::Checker);
    focus(fileOf(a), "/OTF/head");
    trigger(PivraMainWindow::Checker);
    const QList<QPointer<OTFChecker>> checkers = topLevel<OTFChecker>();
    ASSERT_EQ(checkers.size(), 2);
    QPointer<OTFChecker> ofCollection, ofA;
    for (const QPointer<OTFChecker> &v : checkers)
        (v->windowTitle().contains(collection) ? ofCollection : ofA) = v;
    ASSERT_FALSE(ofCollection.isNull());
    ASSERT_FALSE(ofA.isNull());
    EXPECT_TRUE(ofCollection->isWindow());
    EXPECT_TRUE(ofCollection->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(ofCollection->m_ttc_combo->currentIndex(), 1);
    EXPECT_TRUE(ofCollection->windowTitle().contains(QStringLiteral("Consistency Checker")));
    // The pages show the second font of the collection.
    EXPECT_EQ(ofCollection->m_checkhead->m_macStyleEdit->mediator().xnode().node(),
              QZOVffOTF::fontNodeOf(fileOf(collection), 1)->findNode("head/Struct/macStyle"));

    focus(fileOf(collection));
    window->fileCloseAction()->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ofCollection.isNull());
    ASSERT_FALSE(ofA.isNull());
    EXPECT_TRUE(ofA->isVisible());
}

// The instruction sizes follow the autohint preferences: applying changed
// preferences drops the checker's statistics, applying the same ones keeps them.
TEST_F(Tools, ChangedAutohintPreferencesDropTheCheckersStatistics)
{
    open({b});
    focus(fileOf(b), "/OTF/head");
    trigger(PivraMainWindow::Checker);
    const QList<QPointer<OTFChecker>> checkers = topLevel<OTFChecker>();
    ASSERT_EQ(checkers.size(), 1);
    OTFCheckerStatistics *page = checkers.first()->m_checkstatistics;
    app->doPreferencesDialog();
    PivraPreferencesDialog *prefs = app->preferencesDialog();
    ASSERT_NE(prefs, nullptr);
    QZOVAutohintSettings settings(1000.0);
    // Starts from what the page shows now, so that in the second case the flags are the one thing
    // that differs from the applied preferences.
    prefs->autohintingPage()->getSettings(settings);
    const struct {
        int flags;
        // The flags of both cases are worked out before the loop changes the settings. The
        // exclusive or turns DiagonalStems over whatever its state is, so the second case is a
        // change on any defaults.
        bool kept;
    } cases[] = {{settings.flags(), true}, {settings.flags() ^ QZOVAutohintSettings::DiagonalStems, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flags);
        // Computed again in each round, so that every case starts from existing statistics and a
        // missing result can only come from applying the preferences.
        page->checkStatistics();
        ASSERT_TRUE(page->isComputed());
        settings.setFlags(c.flags);
        prefs->autohintingPage()->setSettings(settings);
        prefs->applySettings();
        EXPECT_EQ(page->isComputed(), c.kept);
    }
    // The dialog was opened without blocking the test and stays up until it is closed here.
    prefs->close();
}

TEST_F(Tools, TheBitmapViewerShowsTheStrikesOfTheSelectedFontAndClosesWithItsFile)
{
    const QString collection = QString::fromLatin1(kUmingCollection);
    open({a, collection});
    focus(fileOf(collection), "/TTC/OTF2/head");
    trigger(PivraMainWindow::BitmapViewer);
    focus(fileOf(a), "/OTF/head");
    trigger(PivraMainWindow::BitmapViewer);
    const QList<QPointer<OTFBitmapDisplay2>> viewers = topLevel<OTFBitmapDisplay2>();
    ASSERT_EQ(viewers.size(), 2);
    QPointer<OTFBitmapDisplay2> ofCollection, ofA;
    for (const QPointer<OTFBitmapDisplay2> &v : viewers)
        (v->windowTitle().contains(collection) ? ofCollection : ofA) = v;
    ASSERT_FALSE(ofCollection.isNull());
    ASSERT_FALSE(ofA.isNull());
    EXPECT_TRUE(ofCollection->isWindow());
    EXPECT_TRUE(ofCollection->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(ofCollection->windowTitle().contains(QStringLiteral("Bitmap Viewer 2")));
    // The second font of the collection, with its six strikes.
    EXPECT_EQ(ofCollection->m_ttc_combo->currentIndex(), 1);
    EXPECT_EQ(ofCollection->m_size_combo->count(), 6);
    // The other font has no strikes at all, so the six above cannot be a fixed list that every
    // viewer shows.
    EXPECT_EQ(ofA->m_size_combo->count(), 0);

    focus(fileOf(collection));
    window->fileCloseAction()->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ofCollection.isNull());
    ASSERT_FALSE(ofA.isNull());
    EXPECT_TRUE(ofA->isVisible());
}

TEST_F(Tools, ImportBmpAsksThroughThePathSelectorAndMakesTheStrikeItNeeds)
{
    open({a});
    focus(fileOf(a), "/OTF/head");
    trigger(PivraMainWindow::BitmapViewer);
    const QList<QPointer<OTFBitmapDisplay2>> viewers = topLevel<OTFBitmapDisplay2>();
    ASSERT_EQ(viewers.size(), 1);
    OTFBitmapDisplay2 *viewer = viewers.first();
    QImage picture(3, 4, QImage::Format_RGB32);
    picture.fill(Qt::black);
    const QString path = fonts.filePath(QStringLiteral("ink.bmp"));
    ASSERT_TRUE(picture.save(path));
    dialogs->openName = path;
    // The New Strike dialog takes its proposal, the target dialog glyph 36.
    QStringList asked;
    // Stands in for running each dialog: it notes the title, fills in the glyph for the import and
    // accepts without showing anything. It refers to the local list, so the previous runner must
    // be back before the test ends.
    auto previous = OTFBitmapFunction::setDialogRunner([&](QDialog *d) {
        asked << d->windowTitle();
        if (d->windowTitle() == QStringLiteral("Import Bitmap"))
            d->findChild<QLineEdit *>(QStringLiteral("m_edit"))->setText(QStringLiteral("36"));
        return int(QDialog::Accepted);
    });
    viewer->m_import_button->click();
    OTFBitmapFunction::setDialogRunner(previous);
    ASSERT_FALSE(dialogs->calls.isEmpty());
    EXPECT_TRUE(dialogs->calls.last().filter.contains(QStringLiteral("BMP files (*.bmp)")))
        << dialogs->calls.last().filter.toStdString();
    EXPECT_TRUE(dialogs->calls.last().filter.contains(QStringLiteral("All files (*)")));
    // The order matters: the font has no strike, so one must be made before there is a place to
    // import the picture into.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("New Strike"), QStringLiteral("Import Bitmap")}));
    EXPECT_EQ(viewer->m_size_combo->count(), 1);
    EXPECT_EQ(viewer->m_size_combo->currentText(), QStringLiteral("12 x 12"));
    EXPECT_EQ(viewer->bitmapFunction()->strike().itemCount(), 1);
    EXPECT_EQ(viewer->bitmapFunction()->currentStrikeGid(), 36);
    // The height of the 3 x 4 picture, which shows that the viewer displays the imported glyph.
    EXPECT_EQ(viewer->m_height_edit->text(), QStringLiteral("4"));
}

TEST_F(Tools, TheTableComparatorIsBoundToTheSelectedFontComparesEveryOpenFontAndClosesWithItsFile)
{
    const QString collection = QString::fromLatin1(kUmingCollection);
    open({a, b, collection});
    struct Case {
        QString path;
        const char *node;
        int fontIndex;
        // The bound font, then every other open font in the order of files
        // ('a', 'b', the four fonts of the collection 'c').
        const char *columns;
    } cases[] = {
        {a, "/OTF/head", 0, "a0 b0 c0 c1 c2 c3"},
        {collection, "/TTC/OTF2/head", 1, "c1 a0 b0 c0 c2 c3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.node);
        focus(fileOf(c.path), c.node);
        trigger(PivraMainWindow::TableComparator);
        OTFDiffDisplay *newest = nullptr;
        // The file alone is enough to find the window, because each case uses a different one.
        for (const QPointer<OTFDiffDisplay> &d : topLevel<OTFDiffDisplay>())
            if (d->file() == fileOf(c.path))
                newest = d;
        ASSERT_NE(newest, nullptr);
        EXPECT_TRUE(newest->testAttribute(Qt::WA_DeleteOnClose));
        EXPECT_EQ(int(newest->fontIndex()), c.fontIndex);
        EXPECT_EQ(newest->windowTitle(), QStringLiteral("KYV Table Comparator - ") + fileOf(c.path)->filePath() +
                                             (fileOf(c.path)->isReadOnly() ? QStringLiteral(" (read only)") : QString()));
        QStringList columns;
        for (int i = 0; i < newest->model().nodeCount(); ++i) {
            const QZOVffXNode *node = newest->model().comparedNode(i);
            // Whatever belongs to neither a nor b is taken for the collection. With the font index
            // added, its second font reads "c1".
            const char name = node->owner() == fileOf(a) ? 'a' : node->owner() == fileOf(b) ? 'b' : 'c';
            columns << QString(QLatin1Char(name)) + QString::number(QZOVffOTF::fontIndexOf(node->node()));
        }
        EXPECT_EQ(columns.join(QLatin1Char(' ')), QLatin1String(c.columns));
    }
    ASSERT_EQ(topLevel<OTFDiffDisplay>().size(), 2);

    // Closing the collection closes its comparator; the other loses a column.
    QPointer<OTFDiffDisplay> ofA, ofCollection;
    for (const QPointer<OTFDiffDisplay> &d : topLevel<OTFDiffDisplay>())
        (d->file() == fileOf(a) ? ofA : ofCollection) = d;
    focus(fileOf(collection));
    window->fileCloseAction()->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(fileOf(collection), nullptr);
    EXPECT_TRUE(ofCollection.isNull());
    ASSERT_FALSE(ofA.isNull());
    // Of the six columns "a0 b0 c0 c1 c2 c3" the four of the collection are gone, and a0 and b0
    // remain. The file list shrinks with them and still stands on the bound font.
    EXPECT_EQ(ofA->model().nodeCount(), 2);
    EXPECT_EQ(ofA->m_file_combo->count(), 2);
    EXPECT_EQ(ofA->m_file_combo->currentText(), QStringLiteral("a.ttf"));

    // A file that is no sfnt font opens no comparator.
    EXPECT_EQ(main()->makeTableComparator(nullptr, 0), nullptr);
}

TEST_F(Tools, AShiftPickInTheFontViewerOpensTheGlyphInTheEditorWithTheViewersEncoding)
{
    open({a});
    focus(fileOf(a));
    trigger(PivraMainWindow::FontViewer);
    QList<QPointer<OTFFontDisplay>> viewers = topLevel<OTFFontDisplay>();
    ASSERT_EQ(viewers.size(), 1);
    OTFFontDisplay *viewer = viewers.first();
    auto *font = qobject_cast<QZOVffOTF *>(fileOf(a));
    // The combo box has one entry ahead of the font's encodings, so encoding key k stands at k +
    // 1.
    viewer->m_code_combo->setCurrentIndex(font->unicodeKey(0) + 1);
    const int encoding = viewer->fontWidget()->fontEncoding();
    ASSERT_GE(encoding, 0);
    const QZOVffPath path = font->glyphPath(0, 36);

    struct Case {
        Qt::KeyboardModifiers modifiers;
        int editors;
        int glyphViewers;
    } cases[] = {{Qt::NoModifier, 0, 1}, {Qt::ShiftModifier, 1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.modifiers));
        // The application's modifier state is that of the last input event:
        // a click on the viewer's margin with the keys held.
        QTest::mouseClick(viewer, Qt::LeftButton, c.modifiers, QPoint(1, 1));
        ASSERT_EQ(QApplication::keyboardModifiers(), c.modifiers);
        // Emits the signal that a pick in the grid would send, so the test does not depend on
        // where glyph 36 is drawn.
        emit viewer->takeNode(fileOf(a), path.constData());
        EXPECT_EQ(topLevel<PivraCharacterMainWindow>().size(), c.editors);
        EXPECT_EQ(topLevel<OTFGlyfDisplay>().size(), c.glyphViewers);
    }
    // A plain pick shows the picked glyph with the grid's encoding.
    QList<QPointer<OTFGlyfDisplay>> glyphViewers = topLevel<OTFGlyfDisplay>();
    ASSERT_EQ(glyphViewers.size(), 1);
    EXPECT_EQ(glyphViewers.first()->m_CharScroll->charIndex(), 36);
    EXPECT_EQ(glyphViewers.first()->encodingIndex(), encoding);
    EXPECT_TRUE(glyphViewers.first()->testAttribute(Qt::WA_DeleteOnClose));
    QList<QPointer<PivraCharacterMainWindow>> editors = topLevel<PivraCharacterMainWindow>();
    ASSERT_EQ(editors.size(), 1);
    EXPECT_EQ(editors.first()->characterItem()->gid(), 36u);
    EXPECT_EQ(editors.first()->characterItem()->charset()->fontEncoding(), encoding);
    EXPECT_TRUE(editors.first()->testAttribute(Qt::WA_DeleteOnClose));
}

TEST_F(Tools, AShiftPickInTheBrowsersOwnFontViewerOpensTheGlyphEditorToo)
{
    open({a});
    focus(fileOf(a), "/");
    auto *embedded = window->findChild<OTFFontDisplay *>();
    ASSERT_NE(embedded, nullptr);
    // The viewer in the pane is a child of the main window, not a window of its own, so it needs
    // its own connection to the pick handling.
    EXPECT_FALSE(embedded->isWindow());
    auto *font = qobject_cast<QZOVffOTF *>(fileOf(a));
    const QZOVffPath path = font->glyphPath(0, 40);
    QTest::mouseClick(embedded, Qt::LeftButton, Qt::ShiftModifier, QPoint(1, 1));
    emit embedded->takeNode(fileOf(a), path.constData());
    QList<QPointer<PivraCharacterMainWindow>> editors = topLevel<PivraCharacterMainWindow>();
    ASSERT_EQ(editors.size(), 1);
    EXPECT_EQ(editors.first()->characterItem()->gid(), 40u);
}

TEST_F(Tools, SaveAsRenamesEveryWindowThatNamesTheFile)
{
    open({a, b});
    focus(fileOf(a), "/OTF/head");
    // The font viewer of b, opened further down, is the control: its titles must not change when a
    // gets a new name.
    for (PivraMainWindow::ToolEntry entry :
         {PivraMainWindow::FontViewer, PivraMainWindow::GlyphViewer, PivraMainWindow::GlyphEditor,
          PivraMainWindow::TableComparator, PivraMainWindow::KernViewer, PivraMainWindow::SideBySideViewer})
        trigger(entry);
    // A node window and a dump window of the same file, opened from the
    // browser's node table.
    QZOVffWidget *table = nullptr;
    // Any node table whose current node belongs to a will do; the last one found is used to open
    // the node window and the dump window.
    for (QZOVffWidget *w : window->findChildren<QZOVffWidget *>())
        if (w->currentXNode().owner() == fileOf(a))
            table = w;
    ASSERT_NE(table, nullptr);
    table->openNewFFWindow(table->currentXNode());
    table->openNewDumpWindow(table->currentXNode());
    // The other file's viewer stays as it was.
    focus(fileOf(b), "/OTF/head");
    trigger(PivraMainWindow::FontViewer);

    // Taken anew at each step, because a title is a plain string and does not follow its window.
    auto titles = [] {
        QStringList found;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && !w->windowTitle().isEmpty())
                found << w->windowTitle();
        return found;
    };
    auto joined = [](const QStringList &list) { return list.join(QLatin1Char('\n')).toStdString(); };
    // The main window names the node of its pane: a table, then the font
    // display that the pane shows for the file's root.
    struct Case {
        const char *node;
        const char *name;
    } cases[] = {{"/OTF/head", "c.ttf"}, {"/", "d.ttf"}};
    QString from = a;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.node);
        focus(fileOf(from), c.node);
        // Lets pending title updates run, so that the list taken next holds the titles for the
        // selected node.
        QCoreApplication::processEvents();
        const QStringList before = titles();
        // filter() keeps the titles that contain the text, so this counts the windows that name
        // the file by its full path.
        const qsizetype naming = before.filter(from).size();
        // Main window, font viewer, glyph viewer, glyph editor, comparator,
        // 'kern' viewer, node window and dump window.
        ASSERT_GE(naming, 8) << joined(before);
        const qsizetype namingB = before.filter(b).size();
        const QString to = fonts.filePath(QString::fromLatin1(c.name));
        dialogs->saveName = to;
        window->fileSaveAsAction()->trigger();
        ASSERT_NE(fileOf(to), nullptr);
        const QStringList after = titles();
        EXPECT_EQ(after.filter(from).size(), 0) << joined(after);
        EXPECT_EQ(after.filter(b).size(), namingB);
        // Each old title must turn up again with nothing but the path exchanged. The copy is
        // needed because replace() changes the string it is called on.
        for (const QString &t : before)
            if (t.contains(from))
                EXPECT_TRUE(after.contains(QString(t).replace(from, to))) << t.toStdString() << "\n" << joined(after);
        // The second round starts from the new name: a.ttf becomes c.ttf, and c.ttf then becomes
        // d.ttf.
        from = to;
    }

    // A Save As whose write fails leaves every title on the path the file kept.
    const qsizetype naming = titles().filter(from).size();
    const QString failed = fonts.filePath(QStringLiteral("e.ttf"));
    dialogs->saveName = failed;
    SfntSetWriteFailAfter(100);
    window->fileSaveAsAction()->trigger();
    SfntSetWriteFailAfter(-1);
    EXPECT_NE(messages().find("[ERROR]"), std::string::npos);
    // The number of titles naming d.ttf is the same as before the failed attempt, and none names
    // e.ttf, so no window was renamed ahead of the write.
    EXPECT_EQ(titles().filter(from).size(), naming);
    EXPECT_EQ(titles().filter(failed).size(), 0) << joined(titles());
}
