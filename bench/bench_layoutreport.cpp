/*
 * Measures how long it takes to build the HTML layout report of every GSUB and GPOS lookup in the
 * benchmark font, and sets that beside one fontTools ttx run over the same two tables. An untimed
 * pass comes first, then each timed round walks all lookups again, and ttx runs once after the
 * loop. The figures leave as counters, where a zero ratio means that one side gave no time.
 */
#include <benchmark/benchmark.h>

#include "benchfonts.h"
#include "qzovapplication.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffxnode.h"
#include "qzovlayouttablereport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <memory>

namespace {

// The report of every lookup of both tables, as the viewer's Report page
// builds it lookup by lookup.
int64_t reportEveryLookup(QZOVffOTFMainNode *font, int64_t *bytes)
{
    int64_t lookups = 0;
    *bytes = 0;
    const QZOVffXNode fontRef(font);
    for (const char *tag : {"GSUB", "GPOS"}) {
        const QByteArray t(tag);
        const QZOVffXNode scripts = fontRef.childXNode((t + "/ScriptList").constData());
        const QZOVffXNode features = fontRef.childXNode((t + "/FeatureList").constData());
        const QZOVffXNode lookupList = fontRef.childXNode((t + "/LookupList").constData());
        for (int l = 0, n = lookupList.itemCount(); l < n; ++l) {
            // A fresh string for each lookup makes size() count that lookup alone. The size is in
            // UTF-16 units, not bytes, which is why the total is shown as html_chars.
            QString html;
            layoutTableReport(html, tag, fontRef, scripts, features, lookupList, QZOVffXNode(), -1, -1, l, -1);
            *bytes += html.size();
            ++lookups;
        }
    }
    return lookups;
}

// fontTools' ttx writing both tables as XML, timed in the same run.
double ttxMilliseconds(const char *path)
{
    QElapsedTimer timer;
    QProcess ttx;
    timer.start();
    ttx.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-m"), QStringLiteral("fontTools.ttx"),
                                                   QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("GSUB"),
                                                   QStringLiteral("-t"), QStringLiteral("GPOS"), QStringLiteral("-o"),
                                                   QStringLiteral("/dev/null"), QString::fromLatin1(path)});
    // A process that does not start, runs past 120 seconds or exits with an error gives 0. The
    // time otherwise includes the interpreter's start and the font's loading.
    if (!ttx.waitForFinished(120000) || ttx.exitCode() != 0)
        return 0;
    return double(timer.nsecsElapsed()) / 1e6;
}

void BM_LayoutReportEveryLookupFreeSerif(benchmark::State &state)
{
    // Qt picks its platform plugin when the application object is built, so this must come before
    // it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QuietApp<QZOVApplication> quiet;
    QZOVffOTF file(QString::fromLatin1(kBenchFont), 1);
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(&file, 0);
    if (!font) {
        state.SkipWithError("FreeSerif does not open");
        return;
    }
    int64_t bytes = 0, lookups = 0;
    // The tables are decoded once, as when the viewer opens.
    reportEveryLookup(font, &bytes);
    QElapsedTimer timer;
    double ms = 0;
    int rounds = 0;
    for (auto _ : state) {
        timer.start();
        lookups = reportEveryLookup(font, &bytes);
        ms += double(timer.nsecsElapsed()) / 1e6;
        ++rounds;
    }
    const double ttx = ttxMilliseconds(kBenchFont);
    state.counters["lookups"] = double(lookups);
    state.counters["html_chars"] = double(bytes);
    state.counters["report_ms"] = rounds ? ms / rounds : 0;
    state.counters["ttx_ms"] = ttx;
    // Above 1 the report is faster: 3000 ms for ttx against 150 ms a round gives 20.
    state.counters["ratio"] = rounds && ms > 0 ? ttx / (ms / rounds) : 0;
}

} // namespace

BENCHMARK(BM_LayoutReportEveryLookupFreeSerif)->Unit(benchmark::kMillisecond)->Iterations(5);
