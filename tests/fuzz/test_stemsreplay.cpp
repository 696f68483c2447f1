// Every input the stem recognition fuzzer was seeded with or crashed on runs
// through its fuzz entry again, under the sanitizers of the test build: the
// two recognition fronts, both autohinters, the point stream, the scaling
// with stem control and the stem-adjust runs.
#include "stemsfuzz.h"
#include "testpaths.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

TEST(StemsReplay, KeptInputsRunBothFrontsAndTheAdjustment)
{
    for (const char *sub : {"seeds", "regressions"}) {
        QDir dir(QStringLiteral(KYV_FUZZ_INPUTS "/stems/") + QLatin1String(sub));
        const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
        if (QLatin1String(sub) == QLatin1String("seeds"))
            EXPECT_GE(files.size(), 14);
        for (const QFileInfo &info : files) {
            QFile f(info.absoluteFilePath());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            EXPECT_EQ(fuzzStems(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())), 7)
                << info.fileName().toStdString();
        }
    }
}
