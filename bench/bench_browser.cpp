#include <benchmark/benchmark.h>

#include "pivraapplication.h"
#include "qzovffbrowser.h"
#include "qzovffbrowsermainwindow.h"
#include "qzovffbrowserwidget.h"
#include "qzovffeditwindows.h"
#include "qzovfffile.h"
#include "qzovffotf.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

const char *kLargest = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";

// What a user does to look at a whole font: open it in the browser, show
// every table of it in the editor pane and close it again.
void BM_BrowserOpenShowEveryTableCloseFreeSerif(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("FreeSerif.otf"));
    if (!QFile::copy(QString::fromLatin1(kLargest), path)) {
        state.SkipWithError("cannot copy the font");
        return;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char arg0[] = "bench";
    char *argv[] = {arg0, nullptr};
    PivraApplication app(argc, argv);
    app.setMessageLevel(0);
    QZOVffBrowserWidget *browser = app.mainWindow()->browser()->browserWidget();
    for (auto _ : state) {
        browser->openPath(path);
        QList<QZOVffFile *> files = browser->fileNodes();
        if (files.size() != 1) {
            state.SkipWithError("the font did not open");
            break;
        }
        QZOVffDrawWindow *window = browser->drawWindowOf(files[0]);
        QZOVffNode *font = files[0]->findNode("/OTF");
        for (QZOVffNode *table : font->childNodes(QZOVffNode::ChildrenLoad))
            window->setNodeSelected(table->nodePath().constData());
        window->setFocus();
        browser->closeFile();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

BENCHMARK(BM_BrowserOpenShowEveryTableCloseFreeSerif)->Unit(benchmark::kMillisecond);
