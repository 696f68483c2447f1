// Every input the encoding conversion fuzzer was seeded with or crashed on
// runs through its fuzz entry again, under the sanitizers of the test build.
#include "testpaths.h"
#include "utfconvertfuzz.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

TEST(UtfReplay, KeptInputsConvertAndComeBack)
{
    int files = 0;
    for (const char *sub : {"seeds", "regressions"}) {
        QDir dir(QStringLiteral(KYV_FUZZ_INPUTS "/utf/") + QLatin1String(sub));
        for (const QFileInfo &f : dir.entryInfoList(QDir::Files, QDir::Name)) {
            QFile file(f.absoluteFilePath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            EXPECT_EQ(fuzzUtfConvert(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())), 0)
                << f.fileName().toStdString();
            ++files;
        }
    }
    EXPECT_GE(files, 3);
    // A whole well-formed input comes back; a cut one is refused, not misread.
    const uint8_t good[] = {0xF0, 0x9F, 0x98, 0x80, 0x41};
    EXPECT_EQ(fuzzUtfConvert(good, sizeof good), 0);
    EXPECT_EQ(fuzzUtfConvert(good, 3), 0);
    EXPECT_EQ(fuzzUtfConvert(nullptr, 0), 0);
}
