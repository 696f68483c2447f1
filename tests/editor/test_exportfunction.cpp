// The glyph export of the File menu: the dialog it opens, the format the
// chosen filter gives, the settings it keeps per format, and what a
// cancelled or failed export tells the user.
#include "glyphfixtures.h"
#include "qzovffexportfunctions.h"
#include "qzovffprint.h"
#include "qzovsettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolBar>

namespace {

// What the replaced file dialog gives back. An empty name means that the user cancelled.
struct Answer {
    QString name; // the file the user picks
    QString filter; // the filter the user picks; empty keeps the preselected one
};

// What the export passed to the dialog on one opening, recorded before the answer changes
// anything.
struct DialogCall {
    QString caption, directory, filters, preselected;
};

// Gives an empty string when the file cannot be opened, so a missing file and an empty one look
// the same to the caller.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// Replaces the file dialog by a function that records each call and replies with the current
// answer, so a test sets answer, runs the export and looks at calls, the messages and the
// temporary folder.
struct ExportTest : GlyphSceneTest {
    QTemporaryDir dir;
    QList<DialogCall> calls;
    Answer answer;
    void SetUp() override
    {
        GlyphSceneTest::SetUp();
        setExportFileDialog([this](QWidget *, const QString &caption, const QString &directory, const QString &filter,
                                   QString *selected) {
            // *selected has to be copied before it is overwritten below; it still holds the filter
            // that the export proposed.
            calls.append({caption, directory, filter, *selected});
            if (!answer.filter.isEmpty())
                *selected = answer.filter;
            return answer.name;
        });
    }
    void TearDown() override
    {
        // The installed function captures this fixture, so it must be taken out before the fixture
        // is destroyed.
        setExportFileDialog({});
        GlyphSceneTest::TearDown();
    }
    // Only builds the path; nothing is created on disk.
    QString file(const QString &name) const { return dir.filePath(name); }
    // What the export posted, without the font's own notes on tables it
    // reads on the way.
    QStringList exportLines() const
    {
        QStringList out;
        for (const QString &l : messages.lines)
            if (!l.startsWith(QStringLiteral("[NOTE] Extern to intern")))
                out << l;
        return out;
    }
};

TEST_F(ExportTest, FilterChoosesTheFormatAndSettingsFollow)
{
    QZOVffFuncExport fn(item, scene.get());
    load(kDejaVuSans, 'o');
    const QString eps = QZOVffFuncExport::epsFilter(), editable = QZOVffFuncExport::editableSvgFilter(),
                  svg = QZOVffFuncExport::svgFilter();
    EXPECT_EQ(eps, QStringLiteral("EPS Encapsulated PostScript file (*.eps)"));
    // The export creates no folders itself, as the failures in the next test show, so this one
    // must exist before the SVG cases.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("svgs")));

    // The cases share one export function and its settings, so their order matters: each starts
    // from the filter and folders that the earlier ones left. The start folder belongs to the
    // preselected format. After e.svg was saved, editable SVG is preselected and the dialog opens
    // in svgs; after o2.eps, EPS is preselected and it opens in the EPS folder again.
    struct Case {
        const char *name;
        Answer answer;
        QString startFolder, preselected;
        const char *starts; // the file's first bytes
        QString filterAfter;
    };
    // Before the first export no folder is stored, so the dialog starts in the working directory.
    const QString here = QDir(QStringLiteral("./")).absolutePath();
    const Case cases[] = {
        {"first export: EPS in the working folder", {file("o.eps"), {}}, here, eps, "%!PS-Adobe-2.0 EPSF-3.0\n", eps},
        // The format follows the filter, not the name.
        {"an .svg name with the EPS filter", {file("o.svg"), {}}, dir.path(), eps, "%!PS-Adobe-2.0 EPSF-3.0\n", eps},
        {"editable SVG", {file("svgs/e.svg"), editable}, dir.path(), eps, "<?xml", editable},
        {"the SVG folder is kept", {file("svgs/p.svg"), svg}, file("svgs"), editable, "<?xml", svg},
        {"back to EPS: its own folder", {file("o2.eps"), eps}, file("svgs"), svg, "%!PS", eps},
        {"EPS folder unchanged by SVG", {file("o3.eps"), {}}, dir.path(), eps, "%!PS", eps},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        answer = c.answer;
        calls.clear();
        fn.exportCharacter();
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0].caption, QStringLiteral("Select file to export"));
        // Qt's file dialogs expect several filters in one string with two semicolons between them.
        EXPECT_EQ(calls[0].filters, eps + ";;" + editable + ";;" + svg);
        EXPECT_EQ(calls[0].directory, c.startFolder);
        EXPECT_EQ(calls[0].preselected, c.preselected);
        // The format is judged by the first bytes of the file, because the name may carry the
        // wrong extension, as o.svg does in the second case.
        EXPECT_TRUE(readAll(c.answer.name).startsWith(QString::fromLatin1(c.starts))) << c.answer.name.toStdString();
        EXPECT_EQ(QZOVSettings::value(QStringLiteral("/filter/charexport")).toString(), c.filterAfter);
        // A successful export is silent; a message here would mean that something went wrong on
        // the way.
        EXPECT_TRUE(exportLines().isEmpty()) << exportLines().join('\n').toStdString();
    }
    // Both SVG formats keep their folder under the same key, while EPS has a key of its own. That
    // is why o3.eps starts in the EPS folder although SVG files were saved elsewhere.
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/directory/svg")).toString(), file("svgs"));
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/directory/eps")).toString(), dir.path());

    // What the files carry of the font and the glyph.
    const QString epsText = readAll(file("o.eps"));
    EXPECT_TRUE(epsText.contains(QStringLiteral("\n%%Title: DejaVuSans.ttf, o\n"))) << epsText.left(300).toStdString();
    const QString editableText = readAll(file("svgs/e.svg"));
    EXPECT_TRUE(editableText.contains(
        QStringLiteral("font-family=\"DejaVu Sans\" units-per-em=\"2048\" ascent=\"1901\" descent=\"483\"")))
        << editableText.left(600).toStdString();
    EXPECT_TRUE(editableText.contains(QStringLiteral("<path d=\"M")));
    const QString plainText = readAll(file("svgs/p.svg"));
    // The blank before the equals sign is part of what the export writes, so the expected text
    // needs it too.
    EXPECT_TRUE(plainText.contains(QStringLiteral("<glyph unicode=\"o\" glyph-name =\"o\"")));
}

TEST_F(ExportTest, CancelAndFailuresAreReported)
{
    QZOVffFuncExport fn(item, scene.get());
    load(kDejaVuSans, 'o');
    const QString eps = QZOVffFuncExport::epsFilter(), svg = QZOVffFuncExport::svgFilter();
    // No part of this folder path exists, so opening the file for writing has to fail.
    const QString missing = file("no/such/folder/o.eps");
    const QString missingSvg = file("no/such/folder/o.svg");
    struct Case {
        Answer answer;
        QString message;
    };
    // The last case names a file but picks a filter that is none of the three known ones. No
    // format follows from it, so it is reported just like a cancelled dialog and x.eps is not
    // written.
    const Case cases[] = {
        {{QString(), {}}, QStringLiteral("[NOTE] Export of character outline canceled by user.")},
        {{missing, eps}, QStringLiteral("[ERROR] Failed to open EPS file %1.").arg(missing)},
        {{missingSvg, svg},
         QStringLiteral("[ERROR] rwb_export_svg(prwb,\"%1\") failed with error code 1.").arg(missingSvg)},
        {{file("x.eps"), QStringLiteral("Anything (*)")},
         QStringLiteral("[NOTE] Export of character outline canceled by user.")},
    };
    for (const Case &c : cases) {
        messages.lines.clear();
        answer = c.answer;
        fn.exportCharacter();
        // Exactly one message per attempt: a failed export must not post a cancel note as well.
        EXPECT_EQ(exportLines(), QStringList({c.message}));
    }
    // Nothing was left behind, not even a part of a file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

TEST_F(ExportTest, WithoutFontOrGlyph)
{
    // No glyph: there is no outline to copy, which the export reports.
    QZOVffFuncExport fn(item, scene.get());
    answer = {file("none.eps"), QZOVffFuncExport::epsFilter()};
    fn.exportCharacter();
    // The missing outline shows up as a failure to open the file, though the folder exists and is
    // writable.
    EXPECT_EQ(exportLines(), QStringList({QStringLiteral("[ERROR] Failed to open EPS file %1.").arg(file("none.eps"))}));
    EXPECT_FALSE(QFile::exists(file("none.eps")));

    // An empty glyph (a space) writes a file with an empty path.
    load(kDejaVuSans, ' ');
    // Drops the messages of the first part, so that the checks below see only what the exports of
    // the space post.
    messages.lines.clear();
    // Both rounds write to the same name. The SVG comes second and replaces the EPS, so the check
    // after the loop reads the SVG.
    for (const QString &filter : {QZOVffFuncExport::epsFilter(), QZOVffFuncExport::svgFilter()}) {
        answer = {file("space"), filter};
        fn.exportCharacter();
        EXPECT_TRUE(exportLines().isEmpty()) << exportLines().join('\n').toStdString();
        EXPECT_FALSE(readAll(file("space")).isEmpty());
    }
    EXPECT_TRUE(readAll(file("space")).contains(QStringLiteral("<glyph unicode=\"space\" glyph-name =\"space\"")));
}

TEST_F(ExportTest, FileActionsInMenuAndToolBar)
{
    QZOVffFuncExport exporter(item, scene.get());
    QZOVffFuncPrint printer(item, scene.get());
    EXPECT_EQ(exporter.action()->text(), QStringLiteral("E&xport ..."));
    EXPECT_EQ(printer.action()->text(), QStringLiteral("&Print ..."));
    EXPECT_FALSE(exporter.action()->isCheckable());
    QMainWindow window;
    // The second argument tells removal from installation: false puts the actions into the window,
    // true takes them out again.
    exporter.installActions(&window, false);
    printer.installActions(&window, false);
    // With the last argument true the menu is only looked up, not created. Here that finds the
    // File menu that both functions share.
    QMenu *file = exporter.menu(&window, {QStringLiteral("&File")}, true);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->actions().contains(exporter.action()));
    EXPECT_TRUE(file->actions().contains(printer.action()));
    QToolBar *bar = exporter.toolBar(&window, QStringLiteral("File"), true);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->actions().contains(printer.action()));
    printer.installActions(&window, true);
    exporter.installActions(&window, true);
    // Once both functions have taken their actions out, the shared menu is gone as well, so the
    // lookup answers null.
    EXPECT_EQ(exporter.menu(&window, {QStringLiteral("&File")}, true), nullptr);

    // Triggering the export action opens the dialog.
    answer = {};
    // An empty answer cancels the dialog, so no file is written, and the recorded call alone
    // proves that the slot is connected.
    exporter.action()->trigger();
    EXPECT_EQ(calls.size(), 1);
}

TEST_F(ExportTest, PrintActionPrintsTheGlyphSheet)
{
    QZOVffFuncPrint printer(item, scene.get());
    load(kDejaVuSans, 'o');
    EXPECT_FALSE(printer.action()->shortcut().isEmpty());
    // The sheet comes from the character function's printCharacter(); a
    // function without it leaves the action without a slot.
    if (printer.metaObject()->indexOfSlot("printCharacter()") < 0)
        GTEST_SKIP() << "the character function has no printCharacter() yet";
    // The sheet's text can only be read back with this external tool, so the test is skipped where
    // it is not installed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext missing";
    const QString pdf = file("glyph.pdf");
    // Stands in for the print dialog: it directs the printer to a PDF file and returns true, as if
    // the user had accepted.
    setPrintDialogRunner([&pdf](QPrinter *p, QWidget *, QAbstractPrintDialog::PrintDialogOptions) {
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return true;
    });
    printer.action()->trigger();
    // The runner holds a reference to the local path, so it must be gone before this function
    // returns.
    setPrintDialogRunner({});
    QProcess text;
    // The final dash sends the extracted text to standard output, where the test reads it without
    // another file.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished());
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    // Only labels and the page count are checked, so the test does not depend on the font's
    // figures or on the exact layout.
    for (const char *want : {"Name:", "xMin:", "ADW:", "page 1 of 1"})
        EXPECT_TRUE(out.contains(QString::fromLatin1(want))) << want << "\n" << out.toStdString();
}
