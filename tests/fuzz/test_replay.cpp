// Every input the fuzzer was ever seeded with or crashed on runs through the
// fuzz entry again, under the sanitizers of the test build.
#include "fontfilefuzz.h"
#include "fuzzplace.h"
#include "testpaths.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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

namespace {

// fontTools on a seed (argv 1) and the font the entry saved of it (argv 2):
// per member, the tables other than those the glyph pass rewrites whose
// XML differs, and whether the saved member gained bitmap strikes where the
// seed had none; then "done".
const char *const kSavedAsRead = R"PY(
import io, sys
from fontTools.ttLib import TTFont
rewritten = {'GlyphOrder', 'head', 'maxp', 'glyf', 'loca', 'CFF ', 'EBLC', 'EBDT', 'bloc', 'bdat'}
members = 2 if open(sys.argv[1], 'rb').read(4) == b'ttcf' else 1
def xml(font, tag):
    # Extension lookups are a way of writing, which the encoder chooses anew.
    if tag in ('GSUB', 'GPOS'):
        for lookup in font[tag].table.LookupList.Lookup if font[tag].table.LookupList else []:
            if lookup.LookupType in (7, 9):
                lookup.LookupType = lookup.SubTable[0].ExtensionLookupType
                lookup.SubTable = [s.ExtSubTable for s in lookup.SubTable]
    out = io.StringIO()
    font.saveXML(out, tables=[tag])
    return [l for l in out.getvalue().splitlines() if 'ttLibVersion' not in l]
for n in range(members):
    a = TTFont(sys.argv[1], fontNumber=n)
    b = TTFont(sys.argv[2], fontNumber=n)
    differ = [t for t in sorted(set(a.keys()) | set(b.keys()))
              if t not in rewritten and (t not in a or t not in b or xml(a, t) != xml(b, t))]
    outlines = 'glyf' in a or 'CFF ' in a
    gained = outlines and 'EBLC' not in a and 'bloc' not in a
    print(n, ' '.join(differ) or '-', 'gained' if gained and 'EBLC' in b and b['EBLC'].strikes else '-')
print('done')
)PY";

} // namespace

// The saved seeds, read by fontTools: every table that only went through
// its decoder and encoder holds what it held (so each encoder wrote back
// what its decoder read; Extension lookups may be written plain), and a font without bitmaps gained the strike of
// the glyph pass's image, for a single font as for each collection member.
TEST(Replay, SavedSeedsHoldTheirTablesAsRead)
{
    for (const std::string &path : keptInputs()) {
        if (path.find("/seeds/") == std::string::npos)
            continue;
        SCOPED_TRACE(path);
        const QByteArray bytes = bytesOf(path);
        ASSERT_EQ(fuzzFontFile(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())),
                  FuzzSaved);
        const bool collection = bytes.startsWith("ttcf");
        const QString saved = fuzzPath(collection ? QStringLiteral("output.ttc") : QStringLiteral("output.ttf"));
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromLatin1(kSavedAsRead), QString::fromStdString(path), saved});
        python.waitForFinished(60000);
        const QStringList lines =
            QString::fromLatin1(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), collection ? 3 : 2) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(lines.last(), QStringLiteral("done"));
        const bool strikes = path.find("cff2") == std::string::npos && path.find("ebdt") == std::string::npos
                             && path.find("bloc") == std::string::npos;
        for (int n = 0; n + 1 < lines.size(); ++n)
            EXPECT_EQ(lines[n].toStdString(), QStringLiteral("%1 - %2").arg(n).arg(strikes ? "gained" : "-").toStdString());
    }
}
