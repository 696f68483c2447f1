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
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

BENCHMARK(BM_BrowserOpenShowEveryTableCloseFreeSerif)->Unit(benchmark::kMillisecond);
