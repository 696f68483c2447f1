// Every input the back-end fuzzer was seeded with or crashed on runs through
// its fuzz entry again, under the sanitizers of the test build.
#include "backendsfuzz.h"
#include "testpaths.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

TEST(BackendsReplay, KeptInputsRunEveryEntry)
{
    for (const char *sub : {"seeds", "regressions"}) {
        QDir dir(QStringLiteral(KYV_FUZZ_INPUTS "/backends/") + QLatin1String(sub));
        const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
        if (QLatin1String(sub) == QLatin1String("seeds"))
            EXPECT_GE(files.size(), 6);
        for (const QFileInfo &info : files) {
            QFile f(info.absoluteFilePath());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            EXPECT_EQ(fuzzBackends(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())), 16)
                << info.fileName().toStdString();
        }
    }
}
