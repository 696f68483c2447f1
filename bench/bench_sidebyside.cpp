// The Side by Side Viewer opened from the Tools menu over three open files
// (DejaVuSans.ttf, FreeSerif.otf and the CJK collection's ten fonts), shown
// and painted once: first_open_ms is the first window of the process, which
// pays whatever is made once; again_ms the mean of the windows after it.
// The goal is a first open within 200 ms.
#include <benchmark/benchmark.h>

#include "benchapplication.h"
#include "pivraapplication.h"
#include "pivramainwindow.h"
#include "qzovffbrowsermainwindow.h"
#include "qzovffcharcomptool.h"

#include <QElapsedTimer>
#include <QFile>

namespace {

const char *const kFonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                              "/usr/share/fonts/opentype/freefont/FreeSerif.otf",
                              "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"};

// The window the menu entry makes, shown and painted.
double openOnce(PivraMainWindow *main)
{
    QElapsedTimer timer;
    timer.start();
    main->toolCompView();
    QZOVffCharCompTool *tool = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<QZOVffCharCompTool *>(w); t && t->isVisible())
            tool = t;
    if (tool)
        tool->repaint();
    QCoreApplication::processEvents();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (tool)
        tool->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ms;
}

void BM_SideBySideViewerOpen(benchmark::State &state)
{
    PivraApplication *app = benchApplication();
    auto *main = qobject_cast<PivraMainWindow *>(app->mainWindow());
    for (const char *path : kFonts)
        if (!QFile::exists(QString::fromLatin1(path))) {
            state.SkipWithError("font missing");
            return;
        }
    if (!main) {
        state.SkipWithError("no main window");
        return;
    }
    for (const char *path : kFonts)
        main->openPath(QString::fromLatin1(path));
    main->show();
    QCoreApplication::processEvents();
    double first = -1, again = 0;
    int rounds = 0;
    for (auto _ : state) {
        const double ms = openOnce(main);
        if (first < 0)
            first = ms;
        else {
            again += ms;
            ++rounds;
        }
    }
    state.counters["first_open_ms"] = first;
    state.counters["again_ms"] = rounds ? again / rounds : 0;
}

} // namespace

BENCHMARK(BM_SideBySideViewerOpen)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();
