// Every input the fuzzer was ever seeded with or crashed on runs through the
// fuzz entry again, under the sanitizers of the test build.
#include "fontfilefuzz.h"
#include "testpaths.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <string>
#include <vector>

namespace {

std::vector<std::string> keptInputs()
{
    std::vector<std::string> out;
    for (const char *sub : {"seeds", "regressions"}) {
        QDir dir(QStringLiteral(KYV_FUZZ_INPUTS "/") + QLatin1String(sub));
        for (const QFileInfo &f : dir.entryInfoList(QDir::Files, QDir::Name))
            if (!f.fileName().startsWith(QLatin1Char('.')))
                out.push_back(f.absoluteFilePath().toStdString());
    }
    return out;
}

QByteArray bytesOf(const std::string &path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Replay : public ::testing::TestWithParam<std::string>
{
};

} // namespace

TEST_P(Replay, RunsWithoutAFault)
{
    const QByteArray bytes = bytesOf(GetParam());
    fuzzFontFile(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
}

TEST_P(Replay, OutlineRecordsReadBackToTheirBytes)
{
    const QByteArray bytes = bytesOf(GetParam());
    EXPECT_TRUE(fuzzOutlineRecords(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())));
}

INSTANTIATE_TEST_SUITE_P(Kept, Replay, ::testing::ValuesIn(keptInputs()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             const QFileInfo f(QString::fromStdString(info.param));
                             std::string name = (f.dir().dirName() + QLatin1Char('_') + f.fileName()).toStdString();
                             for (char &c : name)
                                 if (!isalnum((unsigned char)c))
                                     c = '_';
                             return name;
                         });

TEST(Replay, EverySfntSeedIsOpenedAndSaved)
{
    // A seed that never gets past the file check would fuzz nothing but it.
    int seeds = 0;
    for (const std::string &path : keptInputs()) {
        if (path.find("/seeds/") == std::string::npos)
            continue;
        const QByteArray bytes = bytesOf(path);
        ASSERT_GE(bytes.size(), 12) << path;
        ++seeds;
        EXPECT_EQ(fuzzFontFile(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())),
                  FuzzSaved)
            << path;
    }
    EXPECT_GE(seeds, 3);
}
