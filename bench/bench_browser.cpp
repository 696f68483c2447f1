/*
 * Drives the application's real browser window through two sessions: showing each table of a font,
 * and changing one field and saving. Both work on a copy of the font in a temporary folder, so the
 * installed file stays as it is. The application is made once before the loop, so a round covers
 * opening, using and closing the file but not starting the program. Each round ends by flushing
 * deferred deletions, since no event loop runs between rounds.
 */
#include <benchmark/benchmark.h>

#include "benchfonts.h"
#include "pivraapplication.h"
#include "qzovffbrowser.h"
#include "qzovffbrowsermainwindow.h"
#include "qzovffbrowserwidget.h"
#include "qzovffeditwindows.h"
#include "qzovfffile.h"
#include "qzovffotf.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// What a user does to look at a whole font: open it in the browser, show
// every table of it in the editor pane and close it again.
void BM_BrowserOpenShowEveryTableCloseFreeSerif(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = benchFontCopy(dir);
    if (path.isEmpty()) {
        state.SkipWithError("cannot copy the font");
        return;
    }
    QuietApp<PivraApplication> quiet;
    PivraApplication &app = quiet.app;
    QZOVffBrowserWidget *browser = app.mainWindow()->browser()->browserWidget();
    for (auto _ : state) {
        browser->openPath(path);
        QList<QZOVffFile *> files = browser->fileNodes();
        // Exactly one file node must be there: none means the open failed, and two would mean that
        // the file of an earlier round is still open.
        if (files.size() != 1) {
            state.SkipWithError("the font did not open");
            break;
        }
        QZOVffDrawWindow *window = browser->drawWindowOf(files[0]);
        QZOVffNode *font = files[0]->findNode("/OTF");
        for (QZOVffNode *table : font->childNodes(QZOVffNode::ChildrenLoad | QZOVffNode::ChildrenIfLoaded))
            window->setNodeSelected(table->nodePath().constData());
        window->setFocus();
        browser->closeFile();
        // Objects given to deleteLater go away only when this event is delivered. Without the call
        // they would pile up from round to round, and their cost would be missing from the time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// What a user does to fix one field: open the font in the browser (its tree
// shows), look at 'head', change fontRevision in every font, save, close.
void BM_BrowserOpenEditSave(benchmark::State &state, const char *font)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QFileInfo(QString::fromLatin1(font)).fileName());
    if (!QFile::copy(QString::fromLatin1(font), path)) {
        state.SkipWithError("the font is not installed");
        return;
    }
    // QFile::copy carries the permissions over, and an installed font is often read-only, so the
    // copy needs the owner's write right before it can be saved.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // This has to be set before the application object exists, because Qt picks its platform
    // plugin while that is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QuietApp<PivraApplication> quiet;
    PivraApplication &app = quiet.app;
    QZOVffBrowserWidget *browser = app.mainWindow()->browser()->browserWidget();
    // fontRevision is a 16.16 fixed number, so this is 2.0. Each round adds 1/65536 (the first
    // stores 0x00020001), so the save has a changed value to write.
    int revision = 0x00020000;
    for (auto _ : state) {
        browser->openPath(path);
        QList<QZOVffFile *> files = browser->fileNodes();
        if (files.size() != 1) {
            state.SkipWithError("the font did not open");
            break;
        }
        QZOVffFile *file = files[0];
        const bool collection = file->findNode("/TTC") != nullptr;
        browser->drawWindowOf(file)->setNodeSelected(collection ? "/TTC/OTF1/head" : "/OTF/head");
        // One child of /TTC is not counted as a font: eleven children give 10, and the loop below
        // then edits OTF1 to OTF10. A single font counts as 1.
        const int fonts = collection ? file->findNode("/TTC")->childNodes(QZOVffNode::ChildrenLoad | QZOVffNode::ChildrenIfLoaded).size() - 1 : 1;
        ++revision;
        for (int n = 1; n <= fonts; ++n) {
            const QByteArray field = collection ? "/TTC/OTF" + QByteArray::number(n) + "/head/Struct/fontRevision"
                                                : QByteArray("/OTF/head/Struct/fontRevision");
            file->setIntValue(field.constData(), revision, true);
        }
        // The store comes before the close, while the file node that holds the edits still exists.
        file->storeChildren();
        browser->closeFile();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_BrowserOpenEditSave, DejaVuSans, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BrowserOpenEditSave, FreeSerif, "/usr/share/fonts/opentype/freefont/FreeSerif.otf")
    ->Unit(benchmark::kMillisecond);
// The only collection of the three, so this is the run that takes the /TTC paths and edits several
// fonts in one save.
BENCHMARK_CAPTURE(BM_BrowserOpenEditSave, NotoSansCJK, "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowserOpenShowEveryTableCloseFreeSerif)->Unit(benchmark::kMillisecond);
