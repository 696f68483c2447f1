// A glyph picked with Shift in the font viewer, shown in the glyph editor:
// the editor window made, bound to the font, loaded with the glyph and its
// view painted once, as the user sees it. open_ms is the mean of one pick.
// The goal is at most 100 ms.
#include <benchmark/benchmark.h>

#include "benchfonts.h"
#include "otffontdisplay.h"
#include "benchapplication.h"
#include "pivraapplication.h"
#include "pivracharactermainwindow.h"
#include "pivramainwindow.h"
#include "qzovfffont.h"
#include "qzovffotf.h"

#include <QElapsedTimer>
#include <QGraphicsView>

#include <memory>

namespace {

const char *const kPickFonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                  "/usr/share/fonts/opentype/freefont/FreeSerif.otf",
                                  "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"};

void BM_FontViewerPickOpensGlyphEditor(benchmark::State &state)
{
    PivraApplication *app = benchApplication();
    auto *main = qobject_cast<PivraMainWindow *>(app->mainWindow());
    const QString path = QString::fromLatin1(kPickFonts[state.range(0)]);
    std::unique_ptr<QZOVffFile> file(app->createFileNode(path));
    if (!main || !file) {
        state.SkipWithError("font not available");
        return;
    }
    OTFFontDisplay *viewer = main->makeFontViewer(file.get(), 0);
    QZOVffFont *font = QZOVff::toFont(file.get());
    const int glyphs = font->glyphCount(0);
    double total = 0;
    int rounds = 0, glyph = 1;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        PivraCharacterMainWindow *editor = main->makeGlyphEditor(file.get(), 0, glyph, false, viewer);
        if (auto *view = editor ? qobject_cast<QGraphicsView *>(editor->centralWidget()) : nullptr)
            view->viewport()->repaint();
        total += double(timer.nsecsElapsed()) / 1e6;
        ++rounds;
        state.PauseTiming();
        if (editor)
            editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        glyph = (glyph * 7 + 13) % glyphs;
        state.ResumeTiming();
    }
    state.counters["open_ms"] = rounds ? total / rounds : 0;
    state.counters["glyphs"] = glyphs;
    delete viewer;
}

} // namespace

BENCHMARK(BM_FontViewerPickOpensGlyphEditor)->DenseRange(0, 2)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();
