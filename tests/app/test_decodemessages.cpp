// What the message window says when a table is read from a damaged font:
// the decoder's own cause beside the failed call, and the warnings of
// tables that are kept although something in them leads nowhere.
#include "fontbytes.h"
#include "fontcopies.h"
#include "layoutfixture.h"
#include "scripteddialogs.h"
#include "qzovfffile.h"
#include "qzovffnode.h"
#include "sfntnum.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every font in these tests starts as this installed file, so the tests need it at exactly this
// path. Most cases swap one table of it for a damaged one, and the collections repeat its
// directory.
const char *const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The constructor used here copies the bytes, so the result stays valid after a temporary Bytes
// argument is gone, as in the calls that pass the bytes() of a layoutTable directly.
QByteArray asQt(const Bytes &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
}

// Appends the high byte first, since sfnt tables are big-endian whatever the host is. dword()
// builds on this, so it gets the same order.
void word(Bytes &b, uint16_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

void dword(Bytes &b, uint32_t v)
{
    word(b, uint16_t(v >> 16));
    word(b, uint16_t(v));
}

// One format 12 subtable of 18 groups, each mapping 65,535 codes from 0 on:
// together more codes than Unicode has.
Bytes overlappingCmap()
{
    // 17 groups of 65,535 codes come to 1,114,095, just under the 1,114,112 code points of
    // Unicode; the eighteenth brings the sum to 1,179,630. The total is therefore first exceeded
    // at group 17 counted from 0, the number the expected message names. Fewer groups would stay
    // below the limit.
    const uint32_t groups = 18;
    Bytes b;
    word(b, 0);
    word(b, 1);
    word(b, 3);
    word(b, 10);
    dword(b, 12);
    word(b, 12);
    word(b, 0);
    // The subtable's length: a 16-byte header and 12 bytes per group, so it is consistent with the
    // data and only the overlap is wrong.
    dword(b, 16 + 12 * groups);
    dword(b, 0);
    dword(b, groups);
    for (uint32_t g = 0; g < groups; ++g) {
        dword(b, 0);
        dword(b, 0xFFFE);
        dword(b, 0);
    }
    return b;
}

// One format 14 subtable of five records that all name one list of 100
// default ranges: more ranges than its bytes hold.
Bytes sharedUvsCmap()
{
    // The shared list starts at 10 + 11 * 5 = 65, right after the records, and the subtable is 65
    // + 4 + 400 = 469 bytes long. Four records add up to 400 ranges, which is below 469; the fifth
    // makes 500, so the expected message names record 4 and both numbers. Changing either count
    // changes that message.
    const uint32_t records = 5, ranges = 100, defaults = 10 + 11 * records;
    Bytes b;
    word(b, 0);
    word(b, 1);
    word(b, 0);
    word(b, 5);
    dword(b, 12);
    word(b, 14);
    dword(b, defaults + 4 + 4 * ranges);
    dword(b, records);
    for (uint32_t r = 0; r < records; ++r) {
        // A selector is three bytes wide, so its top byte is pushed alone and the rest follows as
        // a word: U+E0100 for the first record, U+E0104 for the last.
        b.push_back(0x0E);
        word(b, uint16_t(0x0100 + r));
        dword(b, defaults);
        // A zero offset means the record has no list of non-default mappings, so only the default
        // ranges count.
        dword(b, 0);
    }
    dword(b, ranges);
    for (uint32_t k = 0; k < ranges; ++k) {
        b.push_back(0);
        // Each range covers its start and one more code, and starts are two apart, so the ranges
        // within the list are sorted and do not overlap. Only the sharing between records is out
        // of order.
        word(b, uint16_t(0x4E00 + 2 * k));
        b.push_back(1);
    }
    return b;
}

// One record whose 10-byte string starts 4 bytes into 8 bytes of storage.
Bytes nameRunningPastTheEnd()
{
    Bytes b;
    // The nine words are a 6-byte header and one 12-byte record, so storage starts at 18. The
    // string starts at 18 + 4 = 22 and would end at 32, while the table ends at 18 + 8 = 26; 22,
    // 10 and 26 all appear in the expected message.
    for (uint16_t v : {0, 1, 18, 3, 1, 0x409, 1, 10, 4})
        word(b, v);
    b.resize(b.size() + 8, 'a');
    return b;
}

// Version 2 with three glyphs, two names of its own and an index for a third.
Bytes postIndexPastTheNames()
{
    Bytes b;
    dword(b, 0x00020000);
    // Seven zero dwords fill the rest of the 32-byte header that precedes the glyph count.
    for (int i = 0; i < 7; ++i)
        dword(b, 0);
    // Three glyphs with the indices 0, 258 and 262. Indices from 258 on select the table's own
    // names, so the two strings below serve 258 and 259, and 262 on glyph 2 has no name.
    for (uint16_t v : {3, 0, 258, 262})
        word(b, v);
    // Each name is stored as a length byte and its characters, without a terminator.
    for (const char *name : {"a", "b"}) {
        b.push_back(1);
        b.push_back(uint8_t(*name));
    }
    return b;
}

// A collection of two members whose table directories start at the given
// offsets, each a copy of the font file's directory, with the tables behind
// both.
QString collectionOf(const QTemporaryDir &dir, const char *name, uint32_t first, uint32_t second)
{
    const QByteArray font = readAll(QString::fromLatin1(kDejaVu));
    const uint16_t tables = be16(font, 4);
    // The length of the font's directory: a 12-byte header and 16 bytes per table. The table data
    // is taken to begin right behind it.
    const uint32_t directory = 12 + 16 * tables;
    // The table data goes behind whichever directory starts later, so it never covers a directory,
    // even when the two directories overlap each other.
    const uint32_t shift = std::max(first, second) + directory;
    Bytes b;
    // The collection header is 20 bytes: tag, version, member count and two offsets. That is why
    // 20 is the lowest offset at which a directory is written.
    dword(b, SfntStringToTag("ttcf"));
    dword(b, 0x00010000);
    dword(b, 2);
    dword(b, first);
    dword(b, second);
    b.resize(shift + (font.size() - directory), 0);
    for (uint32_t at : {first, second}) {
        // An offset into the header points at the header's own bytes.
        if (at < 20)
            continue;
        // The directories are written in the order first, second, so with offsets 20 and 36 the
        // second copy overwrites all but the first 16 bytes of the first one.
        std::copy(font.begin(), font.begin() + directory, b.begin() + at);
        // Table offsets count from the start of the file, so each copied record must be moved
        // along with the data. The net change is max(first, second): with 20 and 36, each offset
        // grows by 36. Both members end up pointing at the same tables.
        for (uint16_t k = 0; k < tables; ++k)
            put32(b, at + 12 + 16 * k + 8, be32(font, 12 + 16 * k + 8) - directory + shift);
    }
    std::copy(font.begin() + directory, font.end(), b.begin() + shift);
    const QString path = dir.filePath(QString::fromLatin1(name));
    // The file is closed when this local goes out of scope, so its contents are written out before
    // the caller opens the returned path.
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(asQt(b));
    return path;
}

struct DecodeMessages : PivraAppTest {
    QTemporaryDir dir;

    // Everything posted while the file is opened and the table at path read.
    std::string readTable(const QString &file, const char *path)
    {
        // Drops whatever was posted earlier, so the result holds only messages of this opening and
        // reading.
        takeMessages();
        // For a file that yields no node, or a path that finds none, the messages posted up to
        // then are still returned. The broken collections rely on this, as their errors concern
        // the opening itself. The node is destroyed on return, before the next case writes its
        // font.
        std::unique_ptr<QZOVffFile> node(app->createFileNode(file));
        if (node)
            if (QZOVffNode *table = node->findNode(path))
                table->childCount();
        return takeMessages();
    }
};

} // namespace

TEST_F(DecodeMessages, TheDecodersCauseFollowsTheFailedCall)
{
    // The font is held as a function, so each file is built only when its case runs and in that
    // test's own directory. The expected texts carry offsets and counts worked out from the
    // builders above, and must change with them.
    const struct {
        const char *name;
        std::function<QString(const QTemporaryDir &)> font;
        const char *table;
        std::string failure, cause;
    } cases[] = {
        {"lookup reaching itself",
         [](const QTemporaryDir &d) {
             return fontWithTable(d, kDejaVu, "gsub.ttf", SfntStringToTag("GSUB"),
                                  asQt(layoutTable({{6, 0, {chainContext2(0)}}}).bytes()));
         },
         "/OTF/GSUB", "[ERROR] Extern to intern conversion of 'GSUB' table failed with error code 7006.",
         "[ERROR] Lookup 0 of the 'GSUB' table reaches itself through its lookup records."},
        {"cmap groups overlapping",
         [](const QTemporaryDir &d) {
             return fontWithTable(d, kDejaVu, "cmap.ttf", SfntStringToTag("cmap"), asQt(overlappingCmap()));
         },
         "/OTF/cmap", "[ERROR] Extern to intern conversion of 'cmap' table failed with error code 7006.",
         "[ERROR] The groups of a format 12 'cmap' subtable overlap: from group 17 on they map more than the "
         "1114112 Unicode code points."},
        {"cmap variation records repeating one list",
         [](const QTemporaryDir &d) {
             return fontWithTable(d, kDejaVu, "uvs.ttf", SfntStringToTag("cmap"), asQt(sharedUvsCmap()));
         },
         "/OTF/cmap", "[ERROR] Extern to intern conversion of 'cmap' table failed with error code 7006.",
         "[ERROR] The variation selector records of a format 14 'cmap' subtable list 500 ranges and mappings up to "
         "record 4, more than its 469 bytes hold: they repeat shared lists."},
        {"name string past the end",
         [](const QTemporaryDir &d) {
             return fontWithTable(d, kDejaVu, "name.ttf", SfntStringToTag("name"), asQt(nameRunningPastTheEnd()));
         },
         "/OTF/name", "[ERROR] Extern to intern conversion of 'name' table failed with error code 7006.",
         "[ERROR] The string of name record 0 (name ID 1) at offset 22, 10 bytes long, runs past the end of the "
         "'name' table (26 bytes)."},
        {"post name index past the names",
         [](const QTemporaryDir &d) {
             return fontWithTable(d, kDejaVu, "post.ttf", SfntStringToTag("post"), asQt(postIndexPastTheNames()));
         },
         "/OTF/post", "[ERROR] Extern to intern conversion of 'post' table failed with error code 7006.",
         "[ERROR] Glyph 2 of the 'post' table has the name index 262, past the 260 names there are (258 standard "
         "and 2 in the table)."},
        {"collection members overlapping",
         [](const QTemporaryDir &d) { return collectionOf(d, "overlap.ttc", 20, 36); }, "/TTC",
         "[ERROR] TTCRead() or TTCUnShare() failed with error code 7006.",
         "[ERROR] The table directory of collection member 1 at offset 36 overlaps that of member 0 at offset 20."},
        {"collection member in the header",
         [](const QTemporaryDir &d) { return collectionOf(d, "header.ttc", 4, 20); }, "/TTC",
         "[ERROR] TTCRead() or TTCUnShare() failed with error code 7006.",
         "[ERROR] The table directory of collection member 0 at offset 4 lies inside the collection header (20 "
         "bytes)."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string posted = readTable(c.font(dir), c.table);
        // Joining the two with a line break requires the cause to be the very next line after the
        // failure, not just somewhere in the output.
        EXPECT_NE(posted.find(c.failure + "\n" + c.cause + "\n"), std::string::npos) << posted;
        // Said once, not again by a later step of the same opening.
        EXPECT_EQ(posted.find(c.cause), posted.rfind(c.cause)) << posted;
    }
    // A collection whose members are apart opens.
    const std::string apart = readTable(collectionOf(dir, "apart.ttc", 20, 20 + 12 + 16 * 40), "/TTC/OTF2/head");
    EXPECT_EQ(apart.find("[ERROR] "), std::string::npos) << apart;
}

namespace {

// The glyf table of the font with the first component of composite glyph
// from[i] made to name glyph to[i].
QByteArray glyfWithComponents(const std::vector<int> &from, const std::vector<int> &to, std::vector<int> *composites)
{
    const std::map<uint32_t, QByteArray> tables = tablesOf(readAll(QString::fromLatin1(kDejaVu)));
    const QByteArray &head = tables.at(SfntStringToTag("head")), &loca = tables.at(SfntStringToTag("loca"));
    QByteArray glyf = tables.at(SfntStringToTag("glyf"));
    const bool longOffsets = be16(head, 50) == 1;
    // Short loca entries hold half the offset, hence the doubling; the flag at byte 50 of head
    // tells which form is used.
    const auto start = [&](int g) { return longOffsets ? be32(loca, 4 * g) : 2u * be16(loca, 2 * g); };
    // The loca table has one entry more than there are glyphs, so that the last glyph has an end;
    // start(g + 1) relies on it.
    const int glyphs = int(loca.size() / (longOffsets ? 4 : 2)) - 1;
    composites->clear();
    // A glyph with no data has equal offsets and no header to read, so the length is checked
    // first. A negative contour count marks a composite.
    for (int g = 0; g < glyphs; ++g)
        if (start(g + 1) > start(g) && int16_t(be16(glyf, start(g))) < 0)
            composites->push_back(g);
    for (size_t i = 0; i < from.size(); ++i) {
        // The first component follows the 10-byte glyph header, and its glyph index follows 2
        // bytes of flags. Only those two bytes are replaced, so the table keeps its length and the
        // font's loca still fits it.
        const uint32_t component = start(composites->at(size_t(from[i]))) + 10 + 2;
        const int target = composites->at(size_t(to[i]));
        glyf[component] = char(target >> 8);
        glyf[component + 1] = char(target);
    }
    return glyf;
}

} // namespace

TEST_F(DecodeMessages, TablesKeptWithCallsThatLeadNowhereSayWhere)
{
    std::vector<int> composites;
    // Changes nothing in the table; it is called for the list of composites, whose first entry
    // goes into the expected texts.
    glyfWithComponents({}, {}, &composites);
    ASSERT_GE(composites.size(), 2u);
    const std::string first = std::to_string(composites[0]);
    // In the last case the calls go to lookups 7, 1, 9 and 8 of a list that holds 0 and 1. The
    // call to 1 is valid, which leaves three bad ones, with 7 in lookup 0 met first.
    const struct {
        const char *name;
        uint32_t tag;
        QByteArray table;
        std::string warning;
    } cases[] = {
        {"a composite of itself", SfntStringToTag("glyf"), glyfWithComponents({0}, {0}, &composites),
         "[WARNING] Glyph " + first + " of the 'glyf' table contains itself through its components."},
        {"two composites of each other", SfntStringToTag("glyf"), glyfWithComponents({0, 1}, {1, 0}, &composites),
         "[WARNING] 2 glyphs of the 'glyf' table contain themselves through their components; the first is glyph " +
             first + "."},
        {"three composites in a ring", SfntStringToTag("glyf"),
         glyfWithComponents({0, 1, 2}, {1, 2, 0}, &composites),
         "[WARNING] 3 glyphs of the 'glyf' table contain themselves through their components; the first is glyph " +
             first + "."},
        {"one call past the lookups", SfntStringToTag("GSUB"), asQt(layoutTable({{6, 0, {chainContext2(5)}}}).bytes()),
         "[WARNING] Lookup 0 of the 'GSUB' table calls lookup 5, past the end of its lookup list (the last is "
         "lookup 0)."},
        {"three calls past the lookups", SfntStringToTag("GPOS"),
         asQt(layoutTable({{8, 0, {chainContext2(7), chainContext2(1)}}, {8, 0, {chainContext2(9), chainContext2(8)}}})
                  .bytes()),
         "[WARNING] 3 lookup records of the 'GPOS' table call lookups past the end of their lookup list (the last is "
         "lookup 1); the first is in lookup 0 and calls lookup 7."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString font = fontWithTable(dir, kDejaVu, "warned.ttf", c.tag, c.table);
        // Four characters of the tag and a terminating zero; the text also forms the node path,
        // such as /OTF/glyf.
        char tag[5] = {};
        const std::string posted = readTable(font, ("/OTF/" + std::string(SfntTagToString(c.tag, tag))).c_str());
        const size_t at = posted.find(c.warning + "\n");
        EXPECT_NE(at, std::string::npos) << posted;
        EXPECT_EQ(at, posted.rfind(c.warning)) << posted;
        // A warning alone is expected here: the table must still be decoded, unlike in the cases
        // of the test above.
        EXPECT_EQ(posted.find("[ERROR] "), std::string::npos) << posted;
    }
    // The tables as installed say nothing of the kind.
    for (const char *table : {"/OTF/glyf", "/OTF/GSUB", "/OTF/GPOS"}) {
        // The unchanged font must give no warnings for these tables, which shows that those above
        // come from the altered bytes.
        const std::string posted = readTable(QString::fromLatin1(kDejaVu), table);
        EXPECT_EQ(posted.find("[WARNING] "), std::string::npos) << table << ": " << posted;
    }
}
