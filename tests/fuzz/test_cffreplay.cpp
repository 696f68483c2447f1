// Every input the CFF reader's fuzzer was seeded with or crashed on runs
// through its fuzz entry again, under the sanitizers of the test build.
#include "cffreaderfuzz.h"
#include "testpaths.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <string>
#include <vector>

namespace {

std::vector<std::string> keptCffInputs(const char *sub)
{
    std::vector<std::string> out;
    QDir dir(QStringLiteral(KYV_FUZZ_INPUTS "/cff/") + QLatin1String(sub));
    for (const QFileInfo &f : dir.entryInfoList(QDir::Files, QDir::Name))
        if (!f.fileName().startsWith(QLatin1Char('.')))
            out.push_back(f.absoluteFilePath().toStdString());
    return out;
}

int run(const std::string &path)
{
    QFile f(QString::fromStdString(path));
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    return fuzzCffReader(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
}

} // namespace

// A seed whose glyphs do not read would fuzz nothing but the font's begin.
TEST(CffReplay, EverySeedReadsItsGlyphs)
{
    const std::vector<std::string> seeds = keptCffInputs("seeds");
    EXPECT_GE(seeds.size(), 4u);
    for (const std::string &path : seeds)
        EXPECT_GT(run(path), 1) << path;
}

TEST(CffReplay, RegressionsRunWithoutAFault)
{
    for (const std::string &path : keptCffInputs("regressions"))
        EXPECT_NE(run(path), -2) << path;
}
