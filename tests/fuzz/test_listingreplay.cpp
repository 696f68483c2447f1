// Every input the table listing fuzzer was seeded with or crashed on runs
// through its fuzz entry again, under the sanitizers of the test build.
#include "listingfuzz.h"
#include "testpaths.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

TEST(ListingReplay, KeptInputsRunEveryListerToAStatus)
{
    for (const char *sub : {"seeds", "regressions"}) {
        QDir dir(QStringLiteral(KYV_FUZZ_INPUTS "/listing/") + QLatin1String(sub));
        const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
        if (QLatin1String(sub) == QLatin1String("seeds"))
            EXPECT_GE(files.size(), 4);
        for (const QFileInfo &info : files) {
            QFile f(info.absoluteFilePath());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            testing::internal::CaptureStdout();
            const int ran = fuzzListing(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
            testing::internal::GetCapturedStdout();
            // A seed is a font whose every lister runs; a crash input needs only not to crash.
            if (QLatin1String(sub) == QLatin1String("seeds"))
                EXPECT_GE(ran, 3) << info.fileName().toStdString();
            else
                EXPECT_NE(ran, -2) << info.fileName().toStdString();
        }
    }
}
