// Every input the charstring fuzzer was seeded with or crashed on runs through its fuzz entry
// again, under the sanitizers of the test build.
#include "charstringfuzz.h"
#include "testpaths.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

TEST(CharstringReplay, KeptInputsRun)
{
    for (const char *sub : {"seeds", "regressions"}) {
        QDir dir(QStringLiteral(KYV_FUZZ_INPUTS "/charstring/") + QLatin1String(sub));
        const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
        if (QLatin1String(sub) == QLatin1String("seeds"))
            EXPECT_GE(files.size(), 20);
        for (const QFileInfo &info : files) {
            QFile f(info.absoluteFilePath());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            EXPECT_EQ(fuzzCharstring(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())), 0)
                << info.fileName().toStdString();
        }
    }
}
