// Fonts whose 'loca' entries are damaged, opened with every node of their
// tree loaded as the browser loads it when every table is expanded, and
// saved without an edit.
#include "fontbytes.h"
#include "fontcopies.h"
#include "nodefixtures.h"
#include "pythonrun.h"
#include "qzovffotf.h"
#include "sfntnum.h"

#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

const char *kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *kSerifBold = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
const uint32_t kGlyf = SfntStringToTag("glyf"), kLoca = SfntStringToTag("loca"), kHead = SfntStringToTag("head");

std::vector<uint32_t> entriesOf(const std::map<uint32_t, QByteArray> &tables)
{
    const QByteArray &loca = tables.at(kLoca);
    const bool isLong = be16(tables.at(kHead), 50) == 1;
    std::vector<uint32_t> out;
    for (int at = 0; at + (isLong ? 4 : 2) <= loca.size(); at += isLong ? 4 : 2)
        out.push_back(isLong ? be32(loca, at) : 2u * be16(loca, at));
    return out;
}

// The bytes of each glyph between its two entries; empty where they run
// backwards or past 'glyf'.
std::vector<QByteArray> glyphsAsRead(const QString &path)
{
    const std::map<uint32_t, QByteArray> tables = tablesOf(readAll(path));
    const std::vector<uint32_t> o = entriesOf(tables);
    const QByteArray &glyf = tables.at(kGlyf);
    std::vector<QByteArray> out;
    for (size_t g = 0; g + 1 < o.size(); ++g)
        out.push_back(o[g] <= o[g + 1] && o[g + 1] <= uint32_t(glyf.size())
                          ? glyf.mid(qsizetype(o[g]), qsizetype(o[g + 1] - o[g]))
                          : QByteArray());
    return out;
}

// The bytes of the first glyph with bytes that starts at offset in a font:
// what a glyph starting there holds as its data.
QByteArray glyphStartingAt(const QString &path, uint32_t offset)
{
    const std::map<uint32_t, QByteArray> tables = tablesOf(readAll(path));
    const std::vector<uint32_t> o = entriesOf(tables);
    for (size_t g = 0; g + 1 < o.size(); ++g)
        if (o[g] == offset && o[g + 1] > offset)
            return tables.at(kGlyf).mid(qsizetype(o[g]), qsizetype(o[g + 1] - o[g]));
    return QByteArray();
}

// A copy of a font with some of its long 'loca' entries set to new values.
QString damagedCopy(const QTemporaryDir &dir, const char *source, const char *name,
                    const std::vector<std::pair<int, uint32_t>> &entries)
{
    QByteArray loca = tableOf(QString::fromLatin1(source), kLoca);
    for (const auto &[entry, value] : entries)
        for (int i = 0; i < 4; ++i)
            loca[4 * entry + i] = char(uint8_t(value >> (24 - 8 * i)));
    return fontWithTable(dir, source, name, kLoca, loca);
}

// fontTools reads each font with every glyph decompiled: a line "NAME ok"
// for each, after a warning ("too much glyph data") for each glyph that
// holds more bytes than it uses and its padding.
std::string fontToolsReads(const std::vector<std::string> &paths)
{
    return runPython("import sys\n"
                     "from fontTools.ttLib import TTFont\n"
                     "for path in sys.argv[1:]:\n"
                     "    name = path.rsplit('/', 1)[-1]\n"
                     "    try:\n"
                     "        f = TTFont(path)\n"
                     "        glyf = f['glyf']\n"
                     "        for glyph in f.getGlyphOrder():\n"
                     "            glyf[glyph].expand(glyf)\n"
                     "        print(name, 'ok')\n"
                     "    except Exception as e:\n"
                     "        print(name, 'fails:', e)\n",
                     paths);
}

// What ots-sanitize says of a file, and whether it accepts it.
std::string otsSays(const QString &path, bool *accepted)
{
    const std::string cmd = "/usr/bin/ots-sanitize '" + QFile::encodeName(path).toStdString() + "' /dev/null 2>&1";
    std::string text;
    FILE *pipe = popen(cmd.c_str(), "r");
    if (pipe) {
        char line[1024];
        while (std::fgets(line, sizeof line, pipe))
            text += line;
    }
    *accepted = pipe && pclose(pipe) == 0;
    return text;
}

size_t occurrences(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

// The five damaged copies of the DejaVu fonts that once crashed the tree
// (an entry of 2^32 - 1 made a glyph of its next entry + 1 bytes, read 4 GB
// before the font), and glyphs 36 and 37 past the end of 'glyf' in a font
// whose tree is not loaded at all. Each opens, names every damaged glyph as
// it reads it and as the save writes it empty, and a save without an edit
// writes just those empty and every other glyph as read, in a font that
// ots and fontTools accept. A glyph whose entry ends past its data, over
// the glyphs after it, is named too, and saved with its data alone: the
// bytes of the glyph that starts where it starts in the sound font. The sound font is saved as it was read.
TEST(DamagedLoca, EveryDamagedGlyphIsNamedAndSavedEmpty)
{
    const struct {
        const char *name;
        const char *source;
        std::vector<std::pair<int, uint32_t>> entries;
        bool wholeTree;
        std::vector<int> damaged;
        std::vector<int> trimmed;
    } cases[] = {
        {"loca-0.ttf", kSans, {{6, 65535}, {7, 0xFFFFFFFFu}, {14, 25015}, {5862, 458753}, {5863, 57228}}, true,
         {6, 7, 14, 5861, 5862, 5863}, {5, 13}},
        {"loca-1.ttf", kSans,
         {{4, 25016}, {7, 0xFFFFFFFFu}, {12, 0}, {13, 1639385072}, {774, 131071}, {775, 4294911800u}}, true,
         {4, 6, 7, 11, 12, 13, 774, 775}, {3, 773}},
        {"loca-2.ttf", kSans, {{6, 0}, {7, 1639514111}, {21, 0xFFFFFFFFu}}, true, {5, 6, 7, 20, 21}, {}},
        {"loca-3.ttf", kSerifBold, {{11, 4294903204u}}, true, {10, 11}, {}},
        {"loca-4.ttf", kSerifBold, {{2, 4294836292u}, {24, 2147486580u}, {28, 65534}, {390, 103200}}, true,
         {1, 2, 23, 24, 28, 390}, {27, 389}},
        {"past.ttf", kSans, {{37, 558508}}, false, {36, 37}, {}},
        // Entries in order: glyph 40 runs on over the data of 41, which is
        // left empty.
        {"over.ttf", kSans, {{41, 6320}}, false, {}, {40}},
        {"sound.ttf", kSans, {}, true, {}, {}},
    };
    QTemporaryDir dir;
    std::vector<std::string> written;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = damagedCopy(dir, c.source, c.name, c.entries);
        const QString saved = dir.filePath(QStringLiteral("saved-") + QString::fromLatin1(c.name));
        const std::vector<QByteArray> before = glyphsAsRead(path);
        std::string log;
        {
            StdoutCapture out;
            QZOVffOTF file(path);
            if (c.wholeTree) {
                QString xml;
                QTextStream stream(&xml);
                file.dumpXml(stream, -1);
            }
            EXPECT_EQ(file.saveAs(saved), 1);
            EXPECT_EQ(file.lastSaveStatus(), 0);
            log = out.take();
        }
        for (int g : c.damaged) {
            const std::string glyph = "Glyph " + std::to_string(g) + " of the 'glyf' table ";
            EXPECT_NE(log.find("[ERROR] " + glyph + "cannot be read: its 'loca' "), std::string::npos) << g << log;
            EXPECT_NE(log.find("[WARNING] " + glyph + "was saved empty: its 'loca' "), std::string::npos) << g << log;
        }
        for (int g : c.trimmed) {
            const std::string glyph = "Glyph " + std::to_string(g) + " of the 'glyf' table ";
            EXPECT_NE(log.find("[WARNING] " + glyph + "holds bytes past the end of its data: its 'loca' "),
                      std::string::npos)
                << g << log;
            EXPECT_NE(log.find("[WARNING] " + glyph + "was saved trimmed to its data: its 'loca' "), std::string::npos)
                << g << log;
        }
        EXPECT_EQ(occurrences(log, "was saved empty"), c.damaged.size()) << log;
        EXPECT_EQ(occurrences(log, "was saved trimmed"), c.trimmed.size()) << log;
        const std::vector<QByteArray> after = glyphsAsRead(saved);
        ASSERT_EQ(after.size(), before.size());
        for (size_t g = 0; g < after.size(); ++g)
            if (std::find(c.damaged.begin(), c.damaged.end(), int(g)) != c.damaged.end())
                EXPECT_EQ(after[g], QByteArray()) << g;
            else if (std::find(c.trimmed.begin(), c.trimmed.end(), int(g)) == c.trimmed.end())
                EXPECT_EQ(after[g], before[g]) << g;
        const std::vector<uint32_t> starts = entriesOf(tablesOf(readAll(path)));
        for (int g : c.trimmed) {
            const QByteArray data = glyphStartingAt(QString::fromLatin1(c.source), starts[size_t(g)]);
            EXPECT_FALSE(data.isEmpty()) << g;
            EXPECT_EQ(after[size_t(g)], data) << g;
        }
        bool accepted = false;
        const std::string ots = otsSays(saved, &accepted);
        EXPECT_TRUE(accepted) << ots;
        EXPECT_EQ(ots.find("Extra bytes"), std::string::npos) << ots;
        written.push_back(QFile::encodeName(saved).toStdString());
        if (c.damaged.empty() && c.trimmed.empty()) {
            std::map<uint32_t, QByteArray> asRead = tablesOf(readAll(path)), asSaved = tablesOf(readAll(saved));
            // The save stamps its date into 'head'.
            asRead.erase(kHead);
            asSaved.erase(kHead);
            EXPECT_TRUE(asRead == asSaved);
        }
    }
    const std::string read = fontToolsReads(written);
    EXPECT_EQ(read.find("too much glyph data"), std::string::npos) << read;
    for (const auto &c : cases)
        EXPECT_NE(read.find(std::string("saved-") + c.name + " ok"), std::string::npos) << c.name << "\n" << read;
}
