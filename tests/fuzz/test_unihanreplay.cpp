// Every input the Unihan text fuzzer was seeded with or crashed on runs
// through its fuzz entry again, under the sanitizers of the test build.
#include "testpaths.h"
#include "unihantextfuzz.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

int run(const QString &path)
{
    QFile f(path);
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    return fuzzUnihanText(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
}

} // namespace

// Seeds that the reader refused would fuzz nothing but its first line; the
// regressions must come back as they were written.
TEST(UnihanReplay, KeptInputsReadAndComeBackAsWritten)
{
    for (const char *sub : {"seeds", "regressions"}) {
        QDir dir(QStringLiteral(KYV_FUZZ_INPUTS "/unihan/") + QLatin1String(sub));
        const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
        if (QLatin1String(sub) == QLatin1String("seeds"))
            EXPECT_GE(files.size(), 2);
        for (const QFileInfo &f : files) {
            const int records = run(f.absoluteFilePath());
            EXPECT_NE(records, -2) << f.fileName().toStdString();
            if (QLatin1String(sub) == QLatin1String("seeds"))
                EXPECT_GT(records, 0) << f.fileName().toStdString();
        }
    }
}
