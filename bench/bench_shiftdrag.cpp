#include <benchmark/benchmark.h>

#include "qzovffcharacteritem.h"
#include "qzovffcharactermainwindow.h"
#include "qzovffotf.h"
#include "qzovffshifttool.h"
#include "qzovmessage.h"
#include "qzovoutline.h"
#include "qzovoutlineselection.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QApplication>
#include <QFile>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

#include <chrono>
#include <ctime>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
const char *const kCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The thread's processor time in ms, which the other work of a shared
// machine disturbs less than wall time.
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

// The glyph of member 0 with the most outline points, as FreeType counts them.
int largestGlyph(int *points)
{
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    int best = -1;
    *points = 0;
    if (FT_Init_FreeType(&lib) == 0 && FT_New_Face(lib, kCjk, 0, &face) == 0) {
        for (FT_Long g = 0; g < face->num_glyphs; ++g)
            if (FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_SCALE) == 0 && face->glyph->outline.n_points > *points) {
                *points = face->glyph->outline.n_points;
                best = int(g);
            }
        FT_Done_Face(face);
    }
    if (lib)
        FT_Done_FreeType(lib);
    return best;
}

} // namespace

// One mouse move of a shift drag on the largest glyph of the collection's
// first font, every point selected: the tool copies the outline of the drag's
// start back, shifts it by the new delta, keeps it in the font, and the scene
// is painted offscreen as the view shows it. move_ms is the mean move with
// its painting (goal: within 8 ms), edit_ms the tool's part, paint_ms the
// painting's, move_cpu_ms the move's processor time; points is the glyph's
// point count in the editor.
void BM_ShiftDragMove(benchmark::State &state)
{
    if (!QFile::exists(QString::fromLatin1(kCjk))) {
        state.SkipWithError("the font is not installed");
        return;
    }
    int ftPoints = 0;
    const int gid = largestGlyph(&ftPoints);
    if (gid < 0) {
        state.SkipWithError("FreeType cannot read the font");
        return;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char arg0[6] = "bench";
    char *argv[2] = {arg0, nullptr};
    QApplication app(argc, argv);
    // The tool keeps its values in the settings: a store of the bench's own.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    Silence silence;
    setMessageSink(&silence);
    {
        QZOVffOTF font{QString::fromLatin1(kCjk)};
        QZOVffCharacterMainWindow window;
        window.resize(900, 800);
        auto *shift = new QZOVffFuncCharShift(window.characterItem(), window.characterScene());
        window.setFontInfo(&font);
        window.setCharInfo(uint(gid));
        QZOVffCharacterItem *item = window.characterItem();
        QZOVOutline *o = item->outline();
        if (!o) {
            state.SkipWithError("the glyph has no outline");
            return;
        }
        item->beginUpdate();
        o->setSelection(QZOVOutlineSelection(0, uint32_t(o->pointCount() - 1), QZOVOutlineSelection::Glyph));
        item->finishUpdate();
        const QPointF down = item->mapToScene(item->boundingRect().center());
        // Moves of up to a fifth of the glyph's box, in scene units.
        const double span = item->boundingRect().width() / 1000;
        auto send = [&](QEvent::Type type, const QPointF &at) {
            QGraphicsSceneMouseEvent e(type);
            e.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
            e.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
            e.setButtonDownScenePos(Qt::LeftButton, down);
            e.setScenePos(at);
            QCoreApplication::sendEvent(window.characterScene(), &e);
        };
        QImage image(800, 800, QImage::Format_ARGB32_Premultiplied);
        send(QEvent::GraphicsSceneMousePress, down);
        // The drag's first move takes the copy of its start: not timed.
        send(QEvent::GraphicsSceneMouseMove, down + QPointF(span, 0));
        double total = 0, edit = 0, paint = 0, cpu = 0;
        int rounds = 0;
        for (auto _ : state) {
            const double step = span * (1 + rounds % 200);
            const double cpuStart = cpuMs();
            const auto start = Clock::now();
            send(QEvent::GraphicsSceneMouseMove, down + QPointF(step, step / 2));
            const double edited = msSince(start);
            QPainter painter(&image);
            window.characterScene()->render(&painter);
            painter.end();
            const double ms = msSince(start);
            cpu += cpuMs() - cpuStart;
            total += ms;
            edit += edited;
            paint += ms - edited;
            ++rounds;
        }
        const bool dragging = shift->isDragging();
        send(QEvent::GraphicsSceneMouseRelease, down);
        if (!dragging)
            state.SkipWithError("the drag did not run");
        state.counters["move_ms"] = rounds ? total / rounds : 0;
        state.counters["move_cpu_ms"] = rounds ? cpu / rounds : 0;
        state.counters["edit_ms"] = rounds ? edit / rounds : 0;
        state.counters["paint_ms"] = rounds ? paint / rounds : 0;
        state.counters["points"] = item->outline() ? item->outline()->pointCount() : 0;
        state.counters["ft_points"] = ftPoints;
    }
    setMessageSink(nullptr);
}
BENCHMARK(BM_ShiftDragMove)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();
