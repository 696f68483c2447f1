#include <benchmark/benchmark.h>

#include "benchfonts.h"
#include "qzovapplication.h"
#include "qzovffotf.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

const char *kCollection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// Open a ten-font CFF collection through the file node, edit one value in
// every member and save it: the cost of a collection edit on save, with the
// sharing of identical tables and the private copies after the write.
void BM_EditEveryMemberSaveNotoSansCJK(benchmark::State &state)
{
    if (!QFile::exists(QString::fromLatin1(kCollection))) {
        state.SkipWithError("NotoSansCJK-Regular.ttc is not installed");
        return;
    }
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("NotoSansCJK-Regular.ttc"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QuietApp<QZOVApplication> quiet;
    int revision = 0x00020000;
    for (auto _ : state) {
        QZOVffOTF file(QString::fromLatin1(kCollection), 0);
        const int fonts = file.fontCount();
        for (int n = 1; n <= fonts; ++n)
            file.setIntValue("/TTC/OTF" + QByteArray::number(n) + "/head/Struct/fontRevision", ++revision, true);
        file.setFilePath(out);
        file.storeChildren();
        if (fonts != 10 || file.lastSaveStatus() != 0) {
            state.SkipWithError("open, edit or save failed");
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_EditEveryMemberSaveNotoSansCJK)->Unit(benchmark::kMillisecond);
