// Every input the EPS conversion fuzzer was seeded with or crashed on runs through its fuzz
// entry again, under the sanitizers of the test build.
#include "postscriptfuzz.h"
#include "testpaths.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

TEST(PostscriptReplay, KeptInputsConvert)
{
    for (const char *sub : {"seeds", "regressions"}) {
        QDir dir(QStringLiteral(KYV_FUZZ_INPUTS "/postscript/") + QLatin1String(sub));
        const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
        if (QLatin1String(sub) == QLatin1String("seeds"))
            EXPECT_GE(files.size(), 10);
        for (const QFileInfo &info : files) {
            QFile f(info.absoluteFilePath());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            const int status = fuzzPostscript(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
            EXPECT_TRUE(status == 0 || status == 1 || status == 3 || status == 4) << info.fileName().toStdString();
        }
    }
}
