// Every input the feature-file parser fuzzer was seeded with or crashed on
// runs through its fuzz entry again, under the sanitizers of the test build.
#include "pedfuzz.h"
#include "testpaths.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

TEST(PedReplay, KeptInputsParseWithMessagesOnly)
{
    for (const char *sub : {"seeds", "regressions"}) {
        QDir dir(QStringLiteral(KYV_FUZZ_INPUTS "/ped/") + QLatin1String(sub));
        const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
        if (QLatin1String(sub) == QLatin1String("seeds"))
            EXPECT_GE(files.size(), 20);
        for (const QFileInfo &info : files) {
            QFile f(info.absoluteFilePath());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            const int statements = fuzzPed(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
            EXPECT_GE(statements, 0) << info.fileName().toStdString();
            // FontForge's file holds thousands of statements.
            if (info.fileName() == QLatin1String("fontforge_dejavu.fea"))
                EXPECT_GT(statements, 10000);
        }
    }
}
