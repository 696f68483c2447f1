/*
 * Tests how the application turns paths into font file nodes, asks for file names, imports and
 * exports, and connects its font viewer with the browser's editors. Most tests use scripted file
 * dialogs, which record what the application asks and answer with names set beforehand, an empty
 * name meaning cancel. takeMessages() returns the log text gathered since it was last called, so
 * tests drain the messages from opening a font before they compare those of the operation under
 * test. One test builds a plain browser application without a main window instead.
 */
#include "otfexportdialog.h"
#include "otffontdisplay.h"
#include "pivraapplication.h"
#include "pivrafiledialogs.h"
#include "scripteddialogs.h"
#include "qzovclipdisplay.h"
#include "qzovffbrowsermainwindow.h"
#include "qzovffeditor.h"
#include "qzovffotf.h"
#include "qzovffprint.h"
#include "qzovfffile.h"
#include "qzovsettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QFrame>
#include <QLayout>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

const char *const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *const kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

struct FileServices : PivraAppTest {
    // An absent value would turn into an empty string here, so tests that need a key to be missing
    // ask QZOVSettings::contains() instead.
    static QString setting(const char *key) { return QZOVSettings::value(QLatin1String(key)).toString(); }
};

// An editor that builds the application's font viewer for the font display types.
class ViewerEditor : public QZOVffEditor
{
public:
    using QZOVffEditor::QZOVffEditor;
    // Replaces the editor's widget within a begin and end pair that runs for every edit type. Only
    // font display types get a new widget, made by the running application, which therefore has to
    // be a PivraApplication.
    void makeWidget() override
    {
        beginMakeWidget();
        deleteWidget();
        if (isFontDisplayType())
            setWidget(static_cast<PivraApplication *>(QCoreApplication::instance())->createFontDisplay(this));
        endMakeWidget();
    }
};

} // namespace

TEST_F(FileServices, TheFactoryMakesFontNodesOfSfntFilesOnly)
{
    QTemporaryDir dir;
    const QString fea = dir.filePath(QStringLiteral("rules.fea"));
    // Leaves an empty file behind, closed when the temporary QFile goes. It exists but is no font,
    // which sets the "not supported" case apart from the "does not exist" case.
    QFile(fea).open(QIODevice::WriteOnly);
    const QString missing = dir.filePath(QStringLiteral("gone.ttf"));
    struct Case {
        QString path;
        bool supported;
        const char *error; // nullptr: a file node comes back
    } cases[] = {
        {QString::fromLatin1(kDejaVu), true, nullptr},
        {fea, false, "[ERROR] Format of file \"%1\" not supported.\n"},
        {QString(), false, "[ERROR] File not specified.\n"},
        {missing, false, "[ERROR] File \"%1\" does not exist.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(app->isSupportedFile(c.path), c.supported);
        // Asking is silent; only opening reports.
        EXPECT_EQ(takeMessages(), "");
        // The caller owns the returned node, so the unique_ptr frees it at the end of each case.
        std::unique_ptr<QZOVffFile> file(app->createFileNode(c.path));
        if (c.error) {
            EXPECT_EQ(file, nullptr);
            QString expected = QString::fromLatin1(c.error);
            // The message for an empty path has no placeholder, and arg() would print a Qt warning
            // for it.
            if (expected.contains(QLatin1String("%1")))
                expected = expected.arg(c.path);
            EXPECT_EQ(takeMessages(), expected.toStdString());
        } else {
            ASSERT_NE(file, nullptr);
            EXPECT_NE(file->findNode("/OTF/head"), nullptr);
            // Opening converts the tables that glyph names and codes come from.
            takeMessages();
        }
    }
}

TEST_F(FileServices, ACollectionGoesToTheFontFileNode)
{
    const QString ttc = QString::fromLatin1(kNotoCjk);
    if (!QFile::exists(ttc))
        GTEST_SKIP() << "no collection installed";
    EXPECT_TRUE(app->isSupportedFile(ttc));
    std::unique_ptr<QZOVffFile> file(app->createFileNode(ttc));
    const std::string messages = takeMessages();
    EXPECT_EQ(messages.find("not supported"), std::string::npos) << messages;
    ASSERT_NE(file, nullptr) << messages;
    // Notes are allowed while a collection is opened, errors are not.
    EXPECT_EQ(messages.find("[ERROR] "), std::string::npos) << messages;
    // The file has a single child, TTC, and the fonts are numbered below it. Looking up OTF10
    // covers a number of two digits.
    EXPECT_EQ(file->childCount(), 1);
    EXPECT_NE(file->findNode("/TTC/OTF10/head"), nullptr);
}

TEST_F(FileServices, TheOpenDialogRemembersTheDirectoryOfTheFirstChoice)
{
    // Two directories, so that the stored one shows which of the chosen files decided it.
    QTemporaryDir first, second;
    dialogs->openNames = {first.filePath(QStringLiteral("a.ttf")), second.filePath(QStringLiteral("b.otf"))};
    EXPECT_EQ(app->getOpenFileNames(), dialogs->openNames);
    ASSERT_EQ(dialogs->calls.size(), 1);
    // The reference may become invalid when another dialog call is recorded, so the second round
    // below looks at calls.last() instead.
    const ScriptedDialogs::Call &call = dialogs->calls[0];
    EXPECT_EQ(call.caption, QStringLiteral("Select one or more files to open"));
    // No directory is stored yet, so the dialog starts in the working directory.
    EXPECT_EQ(call.directory, QDir::current().absolutePath());
    EXPECT_EQ(call.filter, QStringLiteral("All fonts (*.otf *.ttf *.ttc);;OpenType fonts (*.otf);;TrueType fonts "
                                          "(*.ttf);;TrueType font collections (*.ttc);;All files (*)"));
    EXPECT_EQ(call.preselected, QStringLiteral("All fonts (*.otf *.ttf *.ttc)"));
    EXPECT_EQ(setting("/directory/font"), first.path());

    // Cancelling keeps the directory; the next dialog starts there.
    dialogs->openNames.clear();
    EXPECT_TRUE(app->getOpenFileNames().isEmpty());
    EXPECT_EQ(setting("/directory/font"), first.path());
    EXPECT_EQ(dialogs->calls.last().directory, first.path());
    EXPECT_EQ(takeMessages(), "");
}

TEST_F(FileServices, SaveAsStartsAtTheFileAndNotesACancel)
{
    std::unique_ptr<QZOVffFile> file(app->createFileNode(QString::fromLatin1(kDejaVu)));
    ASSERT_NE(file, nullptr);
    takeMessages();
    dialogs->saveName = QStringLiteral("/tmp/copy.ttf");
    EXPECT_EQ(app->getSaveFileName(file.get()), dialogs->saveName);
    EXPECT_EQ(dialogs->calls.last().caption, QStringLiteral("Enter file name to save under"));
    // The dialog is given the full path of the file, not just its directory, so the name is
    // proposed too.
    EXPECT_EQ(dialogs->calls.last().directory, QString::fromLatin1(kDejaVu));
    EXPECT_EQ(dialogs->calls.last().filter, PivraApplication::openFilter());
    EXPECT_EQ(takeMessages(), "");

    dialogs->saveName.clear();
    // Without a node there is no path to start from. The empty answer counts as a cancel, which is
    // logged here, whereas a cancelled open dialog stays silent.
    EXPECT_EQ(app->getSaveFileName(nullptr), QString());
    EXPECT_EQ(dialogs->calls.last().directory, QString());
    EXPECT_EQ(takeMessages(), "[NOTE] Save as canceled by user.\n");
    // Neither the accepted nor the cancelled save touches the directory that the open dialog
    // remembers.
    EXPECT_FALSE(QZOVSettings::contains(QStringLiteral("/directory/font")));
}

// Builds the toolkit's own save dialog from what the application asks, as
// QFileDialog::getSaveFileName does, and answers with the name it proposes.
class ProposingDialogs : public ScriptedDialogs
{
public:
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &directory, const QString &filter,
                            QString *selected, QFileDialog::Options options) override
    {
        // Called only to record the request. Its scripted answer is dropped in favour of what the
        // real dialog proposes.
        ScriptedDialogs::getSaveFileName(parent, caption, directory, filter, selected, options);
        QFileDialog dialog(parent, caption, directory, filter);
        // The toolkit's own dialog can report its proposed file without being shown.
        dialog.setOptions(options | QFileDialog::DontUseNativeDialog);
        // Has to come before the filter is selected: in save mode Qt's dialog swaps the suffix of
        // the proposed name for the first one of the new filter, and this is the effect the test
        // looks for.
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        if (selected && !selected->isEmpty())
            dialog.selectNameFilter(*selected);
        // value(0) gives an empty string if the dialog proposes nothing, where indexing would go
        // out of range.
        return dialog.selectedFiles().value(0);
    }
};

TEST_F(FileServices, SaveAsProposesTheFilesOwnNameAndSuffix)
{
    auto proposing = std::make_unique<ProposingDialogs>();
    // Ownership moves to the application below, so this plain pointer is kept to read the recorded
    // calls.
    ProposingDialogs *asked = proposing.get();
    app->setFileDialogs(std::move(proposing));
    QTemporaryDir dir;
    // Covers each font suffix, a name without a suffix and a suffix that no font filter lists. The
    // last two must not have a font suffix put on them.
    const char *const names[] = {"DejaVuSans.ttf", "SourceSerif.otf", "uming.ttc", "Fontfile", "glyphs.bin"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QLatin1String(name));
        // The files stay empty, so the proposal can rest on the path alone and not on font data.
        QFile(path).open(QIODevice::WriteOnly);
        QZOVffFile file(path);
        EXPECT_EQ(app->getSaveFileName(&file).toStdString(), path.toStdString());
        EXPECT_EQ(asked->calls.last().directory.toStdString(), path.toStdString());
        // The preselected filter is one the dialog offers.
        EXPECT_TRUE(PivraApplication::openFilter().split(QStringLiteral(";;")).contains(asked->calls.last().preselected));
    }
    // A font keeps the filter that shows all fonts.
    EXPECT_EQ(asked->calls[1].preselected, QStringLiteral("All fonts (*.otf *.ttf *.ttc)"));
    EXPECT_EQ(takeMessages(), "");
}

TEST_F(FileServices, TheSelectedFilterNotTheSuffixChoosesTheImport)
{
    std::unique_ptr<QZOVffFile> file(app->createFileNode(QString::fromLatin1(kDejaVu)));
    ASSERT_NE(file, nullptr);
    takeMessages();
    const QStringList filters = PivraApplication::importFilters();
    QTemporaryDir dir;
    // A directory for each case, so that the one remembered for an import type cannot be mistaken
    // for that of another.
    QDir(dir.path()).mkpath(QStringLiteral("k0"));
    QDir(dir.path()).mkpath(QStringLiteral("k1"));
    QDir(dir.path()).mkpath(QStringLiteral("k2"));
    // The first two suffixes are crossed with the filters on purpose: "rules.fea" is picked under
    // filter 0 and must be imported as a character layout. None of the files is created, so each
    // import fails, and its messages show which importer was chosen.
    struct Case {
        const char *file;
        int filter;
        const char *directoryKey;
        const char *messages;
    } cases[] = {
        {"k0/rules.fea", 0, "/directory/cha",
         "[NOTE] Import ZOV++ character layout file \"%1\".\n"
         "[ERROR] Failed to import ZOV++ character layout file \"%1\" to selection \"/OTF\".\n"},
        {"k1/layout.cha", 1, "/directory/fea",
         "[NOTE] Import feature file \"%1\".\n"
         "[ERROR] Hatch Features, cannot open file \"%1\".\n"},
        {"k2/sequences.txt", 2, "/directory/uvs",
         "[NOTE] Import unicode variation sequence file \"%1\".\n"
         "[ERROR] Import unicode variation sequence file, cannot open file \"%1\".\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        dialogs->openName = path;
        dialogs->pickFilter = filters[c.filter];
        app->importFile(file.get(), QZOVffSelection("/OTF"));
        EXPECT_EQ(dialogs->calls.last().caption, QStringLiteral("Select file to import"));
        EXPECT_EQ(dialogs->calls.last().filter, filters.join(QStringLiteral(";;")));
        // A single arg() is enough, since it replaces every occurrence of %1 in the text.
        EXPECT_EQ(takeMessages(), QString::fromLatin1(c.messages).arg(path).toStdString());
        // Filter and directory are remembered although the import itself failed.
        EXPECT_EQ(setting("/filter/import"), filters[c.filter]);
        EXPECT_EQ(setting(c.directoryKey), QFileInfo(path).absolutePath());

        // The next import offers the same filter in that directory.
        dialogs->openName.clear();
        dialogs->pickFilter.clear();
        // With the name cleared this import is cancelled, but the dialog call is still recorded
        // and shows what was offered.
        app->importFile(file.get(), QZOVffSelection("/OTF"));
        EXPECT_EQ(dialogs->calls.last().preselected, filters[c.filter]);
        EXPECT_EQ(dialogs->calls.last().directory, QFileInfo(path).absolutePath());
        EXPECT_EQ(takeMessages(), "[NOTE] Import file canceled by user.\n");
    }
}

TEST_F(FileServices, AnImportStartsWithTheCharacterLayoutFilterInTheWorkingDirectory)
{
    // No node and an empty selection are accepted here, as the scripted dialog cancels before
    // either is needed.
    app->importFile(nullptr, QZOVffSelection());
    ASSERT_EQ(dialogs->calls.size(), 1);
    EXPECT_EQ(dialogs->calls[0].preselected, QStringLiteral("ZOV++ character layout file (*.cha)"));
    EXPECT_EQ(dialogs->calls[0].directory, QDir::current().absolutePath());
    // A cancelled import stores nothing.
    EXPECT_FALSE(QZOVSettings::contains(QStringLiteral("/filter/import")));
    EXPECT_FALSE(QZOVSettings::contains(QStringLiteral("/directory/cha")));
}

TEST_F(FileServices, ACharacterLayoutForNoNodeFailsWithTheSelectionPath)
{
    std::unique_ptr<QZOVffFile> file(app->createFileNode(QString::fromLatin1(kDejaVu)));
    ASSERT_NE(file, nullptr);
    takeMessages();
    const QString path = QStringLiteral("/tmp/layout.cha");
    dialogs->openName = path;
    // One case has a node but a selection path that is not in the font, the other has a valid path
    // but no node. Both have to end in the same error, naming the selection.
    struct Case {
        QZOVffNode *node;
        const char *selection;
    } cases[] = {{file.get(), "/OTF/nothere"}, {nullptr, "/OTF/head"}};
    for (const Case &c : cases) {
        // No filter was picked, so the preselected character layout filter decides the kind of
        // import.
        app->importFile(c.node, QZOVffSelection(c.selection));
        EXPECT_EQ(takeMessages(),
                  QStringLiteral("[NOTE] Import ZOV++ character layout file \"%1\".\n"
                                 "[ERROR] Failed to import ZOV++ character layout file \"%1\" to selection \"%2\".\n")
                      .arg(path, QLatin1String(c.selection))
                      .toStdString());
    }
}

TEST_F(FileServices, ACharacterLayoutImportAttachesTheLayoutToTheFontFile)
{
    std::unique_ptr<QZOVffFile> file(app->createFileNode(QString::fromLatin1(kDejaVu)));
    auto *font = qobject_cast<QZOVffOTF *>(file.get());
    ASSERT_NE(font, nullptr);
    takeMessages();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("layout.cha"));
    QFile layout(path);
    ASSERT_TRUE(layout.open(QIODevice::WriteOnly));
    layout.write("Version 002.000\nStarttable\nGlyInd;UNINum;PSName\n3;x41;A\nEndtable\n");
    // Closing flushes the buffered text to disk, where the import reads it.
    layout.close();
    dialogs->openName = path;
    dialogs->pickFilter = PivraApplication::importFilters()[0];
    // The selection is a table below the font, yet the layout ends up on the font file node.
    app->importFile(file.get(), QZOVffSelection("/OTF/head"));
    EXPECT_EQ(takeMessages(),
              QStringLiteral("[NOTE] Import ZOV++ character layout file \"%1\".\n").arg(path).toStdString());
    // The column numbers do not follow the order in the file, where GlyInd comes first and PSName
    // third.
    EXPECT_EQ(font->layoutColumn("PSName"), 4);
    EXPECT_EQ(font->layoutColumn("GlyInd"), 19);
}

TEST_F(FileServices, ABrowserWindowShowsItsFontInTheFontViewer)
{
    std::unique_ptr<QZOVffFile> file(app->createFileNode(QString::fromLatin1(kDejaVu)));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(app->createFontDisplay(nullptr), nullptr);
    QFrame frame;
    // The number after "/TTC/OTF" counts from 1 and the font index from 0: OTF3 gives 2 and OTF12
    // gives 11. A missing number, 0, a number too large for 32 bits or a path that does not begin
    // with "/TTC" all give 0. The file opened is a single font, so the index comes from the path
    // text alone.
    struct Case {
        const char *path;
        uint fontIndex;
    } cases[] = {{"/TTC/OTF3/head", 2}, {"/TTC/OTF1", 0},        {"/TTC/OTF12/cmap", 11}, {"/OTF/head", 0},
                 {"/TTC/OTF", 0},       {"/TTC/OTF0/head", 0}, {"/X/TTC/OTF3", 0},
                 {"/TTC/OTF99999999999", 0}};
    // Printing goes to the print dialog, declined here.
    int asked = 0;
    // The runner is shared beyond this test and the lambda refers to a local counter, so the
    // previous runner is put back before the test ends.
    QZOVPrintDialogRunner previous = setPrintDialogRunner([&](QPrinter *, QWidget *, auto) {
        ++asked;
        return false;
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        ViewerEditor editor(file.get(), c.path);
        editor.setParentWidget(&frame, 0);
        // Setting the type leads to makeWidget(), which asks the application for the viewer read
        // on the next line.
        editor.setEditType(EditFontDisplay);
        auto *viewer = qobject_cast<OTFFontDisplay *>(editor.widget());
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->parentWidget(), &frame);
        EXPECT_GE(frame.layout()->indexOf(viewer), 0);
        EXPECT_TRUE(app->isFontDisplay(viewer));
        EXPECT_TRUE(app->isFontDisplayEditor(&editor));
        app->updateFontDisplay(&editor);
        EXPECT_EQ(viewer->file(), file.get());
        EXPECT_EQ(viewer->fontIndex(), c.fontIndex);
        // True although the dialog was declined: it tells that the viewer handled the request, not
        // that pages were printed.
        EXPECT_TRUE(app->printFontDisplay(&editor));
    }
    setPrintDialogRunner(previous);
    EXPECT_EQ(asked, int(std::size(cases)));
}

TEST_F(FileServices, TheFontViewerTellsItsEditorAndNamesItsFont)
{
    std::unique_ptr<QZOVffFile> file(app->createFileNode(QString::fromLatin1(kDejaVu)));
    ASSERT_NE(file, nullptr);
    QFrame frame;
    ViewerEditor editor(file.get(), "/OTF/head");
    editor.setParentWidget(&frame, 0);
    // Without a viewer the editor selects, prints and shows in its own way.
    EXPECT_FALSE(app->isFontDisplayEditor(&editor));
    EXPECT_FALSE(app->printFontDisplay(&editor));
    EXPECT_FALSE(app->fontDisplaySelection(&editor).hasNodepath());
    EXPECT_EQ(app->fontDisplayPath(&editor), QByteArray("/"));

    editor.show();
    editor.setEditType(EditFontDisplay);
    auto *viewer = qobject_cast<OTFFontDisplay *>(editor.widget());
    ASSERT_NE(viewer, nullptr);
    app->updateFontDisplay(&editor);
    const QZOVffSelection sel = app->fontDisplaySelection(&editor);
    // The editor stands at "/OTF/head", but the viewer's selection names the whole font. Nothing
    // has been picked in it yet, so first and last are -1.
    EXPECT_EQ(sel.path(), QByteArray("/OTF"));
    EXPECT_EQ(sel.first(), -1);
    EXPECT_EQ(sel.last(), -1);

    // A selection in the viewer takes the focus, and with it the viewer's
    // editor becomes the current one.
    QLineEdit other;
    // The layout makes the frame the parent of this local widget. That works because it is
    // declared after the frame, so it is destroyed first and removes itself from the frame.
    frame.layout()->addWidget(&other);
    frame.show();
    frame.activateWindow();
    // QApplication::focusWidget() needs an active window, so the focus checks have to wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    other.setFocus();
    QZOVffEditor elsewhere(file.get(), "/OTF");
    // Focus and current editor are both placed elsewhere first, so the signal below has to move
    // them.
    elsewhere.updateFocus(true);
    emit viewer->selectNode(file.get(), "/OTF/glyf");
    EXPECT_EQ(QApplication::focusWidget(), viewer);
    EXPECT_EQ(QZOVffEditor::currentEditor(), &editor);
}

TEST_F(FileServices, AFileOpenEventOpensOnlySupportedFiles)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    QFile(text).open(QIODevice::WriteOnly);
    QFileOpenEvent other(text);
    // A false result means the event was not handled. The file exists, so it is turned down for
    // its kind.
    EXPECT_FALSE(QCoreApplication::sendEvent(app.get(), &other));
    EXPECT_TRUE(app->openFileNodes().isEmpty());
    QFileOpenEvent font(QString::fromLatin1(kDejaVu));
    EXPECT_TRUE(QCoreApplication::sendEvent(app.get(), &font));
    // Fatal, because the next line indexes the list.
    ASSERT_EQ(app->openFileNodes().size(), 1);
    EXPECT_EQ(app->openFileNodes()[0]->filePath(), QString::fromLatin1(kDejaVu));

    ASSERT_NE(app->openAction(), nullptr);
    EXPECT_EQ(app->openAction(), app->mainWindow()->fileOpenAction());
    EXPECT_EQ(app->openAction()->text(), QStringLiteral("&Open..."));
}

TEST_F(FileServices, TheClipboardWindowIsMadeOnceAndGoesWhenClosed)
{
    app->doPreferencesDialog();
    app->doClipboardDialog();
    // QPointer becomes null when the window is deleted, so the deletion can be observed without
    // touching freed memory.
    QPointer<QZOVClipDisplay> window = app->clipboardWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    // With this attribute off, the clipboard window does not keep the program running once the
    // other windows are closed.
    EXPECT_FALSE(window->testAttribute(Qt::WA_QuitOnClose));
    app->doClipboardDialog();
    EXPECT_EQ(app->clipboardWindow(), window.data());

    window->close();
    // A window with WA_DeleteOnClose is deleted through a posted event. No event loop runs here,
    // so that event is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    // The application has to forget the deleted window as well, or the next request would reuse a
    // dangling pointer.
    EXPECT_EQ(app->clipboardWindow(), nullptr);
    app->doClipboardDialog();
    EXPECT_NE(app->clipboardWindow(), nullptr);
    // The application deletes a window still open.
}

TEST(BrowserApplication, WithoutMainWindowNothingIsOpenedOrOffered)
{
    QTemporaryDir config;
    // setPath() affects only QSettings objects created after it, so the shared store is released
    // first.
    QZOVSettings::release();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    // QApplication keeps a reference to argc and uses argv throughout its life, so both are
    // declared outside the application's block.
    int argc = 1;
    char arg0[] = "pivra";
    char *argv[] = {arg0, nullptr};
    {
        QZOVffBrowserApplication app(argc, argv);
        EXPECT_EQ(app.openAction(), nullptr);
        // Without a main window the request must leave the list of open files empty.
        app.fileOpenPath(QString::fromLatin1(kDejaVu));
        app.enableDisableActions();
        EXPECT_TRUE(app.openFileNodes().isEmpty());
        // Its own file check takes nothing, so the toolkit keeps the event.
        QFileOpenEvent font(QString::fromLatin1(kDejaVu));
        EXPECT_FALSE(QCoreApplication::sendEvent(&app, &font));
        EXPECT_EQ(app.createFileNode(QString::fromLatin1(kDejaVu)), nullptr);
    }
    // The application is gone by now, while the temporary directory still exists, so the store is
    // let go before its directory is removed.
    QZOVSettings::release();
}

namespace {

// The export dialog's path fields are the application's collectors: a
// browse asks the file dialogs, and the chosen path is the one written.
TEST_F(FileServices, TheExportDialogBrowsesWithTheApplicationsFileDialogs)
{
    QTemporaryDir dir;
    const QString font = dir.filePath(QStringLiteral("Sans.ttf"));
    // A copy is exported because the proposed output files lie next to the font, which must not be
    // the system font directory.
    ASSERT_TRUE(QFile::copy(QString::fromLatin1(kDejaVu), font));
    std::unique_ptr<QZOVffFile> file(app->createFileNode(font));
    ASSERT_NE(file, nullptr);
    takeMessages();
    const QString chosen = dir.filePath(QStringLiteral("chosen.afm"));
    dialogs->saveName = chosen;
    // Queued before exportFile(), which blocks in the modal dialog. The dialog's own event loop
    // then runs this code.
    QTimer::singleShot(0, [&font] {
        auto *d = qobject_cast<OTFExportDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->m_afm_edit->text().toStdString(), QFileInfo(font).absolutePath().toStdString() + "/Sans.afm");
        // The proposed CHA path is taken as it stands.
        for (QCheckBox *box : {d->m_zov_checkbox, d->m_zfm_checkbox, d->m_uvs_checkbox, d->m_fea_checkbox})
            box->setChecked(false);
        // Replaces the proposed "Sans.afm" with the scripted "chosen.afm". It has to happen before
        // accept(), which starts the export with the paths as they then stand.
        d->m_afm_browse_button->click();
        d->accept();
    });
    app->exportFile(file.get(), QZOVffSelection("/OTF"));
    EXPECT_EQ(dialogs->calls.last().filter.toStdString(), "Adobe Font Metrics File (*.afm)");
    const std::string messages = takeMessages();
    EXPECT_NE(messages.find("[NOTE] Export Adobe font metrics file \"" + chosen.toStdString() + "\".\n"),
              std::string::npos)
        << messages;
    EXPECT_EQ(messages.find("[ERROR]"), std::string::npos) << messages;
    EXPECT_TRUE(QFile::exists(chosen));
    // The CHA path was not browsed for, so that file appears under the font's own name beside it.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Sans.cha"))));
    EXPECT_EQ(setting("/directory/afm"), dir.path());
}

} // namespace
