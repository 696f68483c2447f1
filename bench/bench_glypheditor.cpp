#include <benchmark/benchmark.h>

#include "benchfonts.h"
#include "qzovffcharacterfunction.h"
#include "qzovffcharacteritem.h"
#include "qzovffcharactermainwindow.h"
#include "qzovffotf.h"
#include "qzovmessage.h"
#include "qzovoutline.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
const char *const kCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
// The collection the goal is set for, then a TrueType and a CFF font beside it.
const char *const kSaveFonts[] = {kCjk, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                  "/usr/share/fonts/opentype/freefont/FreeSerif.otf"};

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The thread's processor time in ms: the disk's write-back of earlier saves
// makes wall time swing on a machine shared with other work.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return 1e3 * double(t.tv_sec) + 1e-6 * double(t.tv_nsec);
}

struct Silence : QZOVMessageSink {
    void message(const QString &, bool) override {}
    void setMessageLevel(int) override {}
    void reopenLogs() override {}
};

// An edit function whose edit moves the glyph one unit right.
class Nudge : public QZOVffCharacterFunction
{
public:
    using QZOVffCharacterFunction::QZOVffCharacterFunction;
    QZOVOutline *editOutline(QZOVOutline *o) override
    {
        QZOVOutline *copy = o->clone();
        copy->translate(1, 0);
        return copy;
    }
};

struct Editor {
    int argc = 1;
    char arg0[6] = "bench";
    char *argv[2] = {arg0, nullptr};
    QApplication app{argc, argv};
    Silence silence;
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<QZOVffOTF> font;
    std::unique_ptr<QZOVffCharacterScene> scene;
    Nudge *nudge = nullptr;

    bool open(const char *source, int fontIndex)
    {
        setMessageSink(&silence);
        path = dir.filePath(QFileInfo(QString::fromLatin1(source)).fileName());
        if (!QFile::copy(QString::fromLatin1(source), path))
            return false;
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        reopen(fontIndex);
        return true;
    }
    // The file at path opened afresh in a new scene; after a save, as a
    // later session of the user sees it.
    void reopen(int fontIndex)
    {
        scene.reset();
        font = std::make_unique<QZOVffOTF>(path);
        scene = std::make_unique<QZOVffCharacterScene>();
        nudge = new Nudge(scene->characterItem(), scene.get());
        nudge->setUndoLabel(QStringLiteral("nudge"));
        QZOVffCharacterItem *item = scene->characterItem();
        item->beginUpdate();
        item->setFontInfo(font.get(), fontIndex);
        item->finishUpdate();
    }
    ~Editor()
    {
        scene.reset();
        font.reset();
        setMessageSink(nullptr);
    }
};

// Saving a font (range 0 indexes kSaveFonts) unchanged (range 1 is 0),
// after a one-glyph edit (1), and unchanged once an edit of the font has been
// saved and the file opened again (2): in a collection whose fonts share
// their glyph table the edited font's table is stored on its own, so that
// edit saves and the file after them are larger than the file as installed.
// save_ms is the mean save, the edit itself is not timed; save_cpu_ms is the
// processor time of the same saves, file_mb the size of the saved file.
void BM_GlyphEditorSave(benchmark::State &state)
{
    const char *source = kSaveFonts[state.range(0)];
    if (!QFile::exists(QString::fromLatin1(source))) {
        state.SkipWithError("the font is not installed");
        return;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Editor e;
    if (!e.open(source, 0)) {
        state.SkipWithError("the font cannot be copied");
        return;
    }
    const bool edit = state.range(1) == 1;
    double total = 0, cpu = 0;
    int rounds = 0, gid = 100;
    if (state.range(1) == 2) {
        e.nudge->loadCharacter(99);
        e.nudge->execute();
        if (!e.nudge->storeFont()) {
            state.SkipWithError("the save failed");
            return;
        }
        e.reopen(0);
    }
    // The copy just made is still being written back; the first save, which
    // replaces it, waits on that and is left out.
    if (!e.nudge->storeFont()) {
        state.SkipWithError("the save failed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (edit) {
            e.nudge->loadCharacter(gid++);
            e.nudge->execute();
        }
        state.ResumeTiming();
        const auto start = Clock::now();
        const double cpuStart = cpuMs();
        const bool ok = e.nudge->storeFont();
        cpu += cpuMs() - cpuStart;
        total += msSince(start);
        ++rounds;
        if (!ok) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    state.counters["save_ms"] = rounds ? total / rounds : 0;
    state.counters["save_cpu_ms"] = rounds ? cpu / rounds : 0;
    state.counters["file_mb"] = double(QFileInfo(e.path).size()) / 1e6;
}
BENCHMARK(BM_GlyphEditorSave)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening a glyph in the editor: loading it into the character item and
// painting the scene once, as the window shows it; open_ms is the mean,
// max_ms the slowest glyph.
void BM_GlyphEditorOpenGlyph(benchmark::State &state)
{
    if (!QFile::exists(QString::fromLatin1(kCjk))) {
        state.SkipWithError("the font is not installed");
        return;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Editor e;
    if (!e.open(kCjk, 0)) {
        state.SkipWithError("the font cannot be copied");
        return;
    }
    QImage image(800, 800, QImage::Format_ARGB32_Premultiplied);
    double total = 0, slowest = 0;
    int rounds = 0, gid = 2000;
    for (auto _ : state) {
        const auto start = Clock::now();
        e.nudge->loadCharacter(gid);
        gid += 997;
        gid %= 60000;
        QPainter painter(&image);
        e.scene->render(&painter);
        painter.end();
        const double ms = msSince(start);
        total += ms;
        slowest = std::max(slowest, ms);
        ++rounds;
    }
    state.counters["open_ms"] = rounds ? total / rounds : 0;
    state.counters["max_ms"] = slowest;
}
BENCHMARK(BM_GlyphEditorOpenGlyph)->Iterations(50)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
