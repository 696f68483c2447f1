#include <benchmark/benchmark.h>

#include "benchfonts.h"
#include "otfgposdisplay4.h"
#include "qzovapplication.h"
#include "qzovffcharacteritem.h"
#include "qzovffitemtext.h"
#include "qzovfflist.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovfftextview.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <map>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// FreeSerif's largest mark-to-base lookup: 434 bases, 61 marks.
const int kLookup = 26;

// The character of each glyph the font maps, the lowest one.
std::map<unsigned, char32_t> charactersOfGlyphs(const char *path)
{
    std::map<unsigned, char32_t> out;
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, path, 0, &face)) {
        if (lib)
            FT_Done_FreeType(lib);
        return out;
    }
    FT_UInt gid = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &gid); gid; c = FT_Get_Next_Char(face, c, &gid))
        out.emplace(gid, char32_t(c));
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return out;
}

// Mode 3 of the view ("base glyphs all at once") for the grave accent:
// the lookup taken, the mark chosen and every base laid out with the mark on
// it, then the view painted as the screen shows it, through its viewport made
// as large as the scene (the window's resizing is not timed), from a new
// view each time.
double drawOnce(QZOVffList *lookups, int *pairs, int *mapped, const std::map<unsigned, char32_t> &chars)
{
    QElapsedTimer timer;
    timer.start();
    OTFGPOSDisplay4 view;
    // The scene's item index back on, for the figure before the view dropped it.
    if (getenv("KYV_BENCH_INDEX"))
        view.m_text_view->scene()->setItemIndexMethod(QGraphicsScene::BspTreeIndex);
    view.m_ppem_spin->setValue(40);
    view.setLookup(lookups);
    int grave = -1;
    for (size_t p = 0; p < view.markList().size(); ++p) {
        auto c = chars.find(unsigned(view.markList()[p].gid));
        if (c != chars.end() && c->second == U'\u0300')
            grave = int(p);
    }
    const double t1 = double(timer.nsecsElapsed()) / 1e6;
    view.setGlyphMode(3);
    view.selectMarkGlyph(grave);
    const double laidOut = double(timer.nsecsElapsed()) / 1e6;

    QZOVffTextView *textView = view.m_text_view;
    const QSize scene = textView->scene()->sceneRect().size().toSize();
    textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(scene.width() + view.m_zoom_group->sizeHint().width() + 60, 640);
    view.show();
    QCoreApplication::processEvents();
    // The part of the viewport the glyphs are in, as an expose of it paints.
    const QRect area = textView->mapFromScene(textView->scene()->sceneRect()).boundingRect() &
                       textView->viewport()->rect();
    timer.restart();
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    textView->viewport()->render(&image, QPoint(), QRegion(area));
    const double painted = double(timer.nsecsElapsed()) / 1e6;
    if (const char *keep = getenv("KYV_BENCH_IMAGE"))
        image.save(QString::fromLocal8Bit(keep));
    if (getenv("KYV_STEPS"))
        fprintf(stderr, "lookup %.1f layout %.1f paint %.1f viewport %dx%d scene %dx%d\n", t1, laidOut - t1, painted,
                textView->viewport()->width(), textView->viewport()->height(), scene.width(), scene.height());
    QZOVffItemText *text = textView->itemText();
    *pairs = 0;
    *mapped = 0;
    for (int c = 0; c < text->count(QZOVffItemText::Selection(0)); ++c) {
        *pairs += text->count(QZOVffItemText::Selection(0, c));
        *mapped += chars.count(text->item(QZOVffItemText::Selection(0, c))->gid()) ? 1 : 0;
    }
    return laidOut + painted;
}

// hb-view rendering the mapped bases, each followed by U+0300, at 40 px into
// a PNG, timed in the same run.
double hbViewMilliseconds(QZOVffList *lookups, const std::map<unsigned, char32_t> &chars, int *count)
{
    OTFGPOSDisplay4 view;
    view.setLookup(lookups);
    std::u32string text;
    *count = 0;
    for (const OTFGPOSDisplay4::GlyphEntry &b : view.basesForClass(0)) {
        auto c = chars.find(unsigned(b.gid));
        if (c == chars.end())
            continue;
        text += c->second;
        text += U'\u0300';
        ++*count;
    }
    QTemporaryDir dir;
    QElapsedTimer timer;
    QProcess hb;
    timer.start();
    hb.start(QStringLiteral("hb-view"),
             {QStringLiteral("--font-size=40"), QStringLiteral("--output-format=png"),
              QStringLiteral("--output-file=") + dir.filePath(QStringLiteral("pairs.png")),
              QString::fromLatin1(kBenchFont), QString::fromUcs4(text.data(), qsizetype(text.size()))});
    if (!hb.waitForFinished(60000) || hb.exitCode() != 0)
        return 0;
    return double(timer.nsecsElapsed()) / 1e6;
}

void BM_MarkAttachmentAllBasesFreeSerif(benchmark::State &state)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QuietApp<QZOVApplication> quiet;
    QZOVffOTF file(QString::fromLatin1(kBenchFont), 1);
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(&file, 0);
    auto *lookups = font ? dynamic_cast<QZOVffList *>(font->findNode("GPOS/LookupList")) : nullptr;
    if (!lookups || !lookups->selectItem(kLookup)) {
        state.SkipWithError("FreeSerif's GPOS does not open");
        return;
    }
    const std::map<unsigned, char32_t> chars = charactersOfGlyphs(kBenchFont);
    int pairs = 0, mapped = 0;
    // The tables are decoded once, as when the viewer opens.
    drawOnce(lookups, &pairs, &mapped, chars);
    double ms = 0;
    int rounds = 0;
    for (auto _ : state) {
        ms += drawOnce(lookups, &pairs, &mapped, chars);
        ++rounds;
    }
    int hbPairs = 0;
    double hb = 0;
    for (int k = 0; k < 3; ++k)
        hb += hbViewMilliseconds(lookups, chars, &hbPairs) / 3;
    state.counters["pairs"] = pairs;
    state.counters["mapped_bases"] = mapped;
    state.counters["view_ms"] = rounds ? ms / rounds : 0;
    state.counters["hb_pairs"] = hbPairs;
    state.counters["hb_view_ms"] = hb;
    state.counters["ratio"] = rounds && ms > 0 ? hb / (ms / rounds) : 0;
}

} // namespace

BENCHMARK(BM_MarkAttachmentAllBasesFreeSerif)->Unit(benchmark::kMillisecond)->Iterations(5);
