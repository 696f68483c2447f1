/*
 * Tests the nodes that show and edit a font's 'cmap' table, from loading through editing to
 * saving. Most tests build a table from bytes with format4, format12 or format14, join the
 * subtables in cmapOf, and let fontWithCmap put the result into a copy of a real font. Opened then
 * loads that file, and the checks compare two views of one table: values read by node path and the
 * record behind the subtable list. Tests that save close or keep the file open, call
 * storeChildren, and compare the written bytes, or what fontTools, FreeType and ots make of them,
 * with what was there before.
 */
#include "fontbytes.h"
#include "fontcopies.h"
#include "nodefixtures.h"
#include "qzovclipboard.h"
#include "qzovffcmapnodes.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffvalue.h"
#include "pythonrun.h"
#include "realfonts.h"
#include "sfntcmap.h"
#include "sfntnum.h"
#include "testpaths.h"

#include <QByteArray>
#include <array>
#include <cstring>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>
#include <vector>

namespace {

// Appends the value with its high byte first, as font files store numbers.
void put32(QByteArray &b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.append(char(v >> s));
}

// Only the low 16 bits are written. format14 relies on this when it writes a 24-bit value as one
// high byte followed by put16.
void put16(QByteArray &b, uint32_t v)
{
    b.append(char(v >> 8));
    b.append(char(v));
}

// Key of the table in the map that tablesOf returns; its four bytes are the ASCII letters of the
// tag.
const uint32_t kCmap = 0x636D6170;

// LiberationMono with its 'cmap' replaced, written into dir.
QString fontWithCmap(const QTemporaryDir &dir, const QByteArray &cmap)
{
    // The map iterates by ascending tag, which is the order the table directory needs.
    std::map<uint32_t, QByteArray> tables = tablesOf(readAll(QString::fromLatin1(kLiberationMono)));
    tables[kCmap] = cmap;
    QByteArray out;
    put32(out, 0x00010000);
    put16(out, uint32_t(tables.size()));
    // The three search fields stay zero here, as do the checksums below, so these fonts suit only
    // readers that do not insist on them.
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    // Table data starts after the 12-byte header and 16 bytes for each directory entry. That sum
    // is a multiple of 4, so padding the body alone keeps each table aligned.
    uint32_t offset = 12 + 16 * uint32_t(tables.size());
    QByteArray body;
    for (auto &[tag, bytes] : tables) {
        put32(out, tag);
        put32(out, 0);
        put32(out, offset + uint32_t(body.size()));
        // The length is recorded before padding, so the pad bytes do not count as part of the
        // table.
        put32(out, uint32_t(bytes.size()));
        body += bytes;
        while (body.size() % 4)
            body.append('\0');
    }
    out += body;
    const QString path = dir.filePath(QStringLiteral("font.ttf"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(out);
    return path;
}

// One encoding record with its subtable. The offset is not kept here because it depends on the
// subtables before it; cmapOf works it out.
struct Sub {
    uint16_t platform, encoding;
    QByteArray bytes;
};

QByteArray cmapOf(const std::vector<Sub> &subs)
{
    QByteArray b;
    put16(b, 0);
    put16(b, uint32_t(subs.size()));
    // Offsets count from the start of the table. With two subtables the first lies at 4 + 16 = 20,
    // and if it is a 32-byte format 4 the second lies at 52.
    uint32_t offset = 4 + 8 * uint32_t(subs.size());
    for (const Sub &s : subs) {
        put16(b, s.platform);
        put16(b, s.encoding);
        put32(b, offset);
        offset += uint32_t(s.bytes.size());
    }
    for (const Sub &s : subs)
        b += s.bytes;
    return b;
}

// Each group is first code, last code (inclusive) and glyph of the first code. {0x41, 0x5A, 36}
// maps 26 codes to glyphs 36 to 61.
QByteArray format12(const std::vector<std::array<uint32_t, 3>> &groups)
{
    QByteArray b;
    put16(b, 12);
    put16(b, 0);
    put32(b, 16 + 12 * uint32_t(groups.size()));
    put32(b, 0);
    put32(b, uint32_t(groups.size()));
    for (auto &g : groups)
        for (uint32_t v : g)
            put32(b, v);
    return b;
}

// Format 4 with one delta segment and the terminator.
QByteArray format4(uint32_t start, uint32_t end, uint32_t delta)
{
    QByteArray b;
    // Sixteen 16-bit values make the 32 bytes given as length, and the two segments are stored
    // doubled as 4. A code's glyph is code plus delta, so 0x20 with delta 3 gives 0x23. The
    // terminator 0xFFFF has delta 1, which wraps round to glyph 0.
    for (uint32_t v : {4u, 32u, 0u, 4u, 4u, 1u, 0u, end, 0xFFFFu, 0u, start, 0xFFFFu, delta, 1u, 0u, 0u})
        put16(b, v);
    return b;
}

QByteArray format14(uint32_t selector, uint32_t code, uint32_t glyph)
{
    QByteArray b;
    put16(b, 14);
    // The length is the header (10), one selector record (11), the mapping count (4) and one
    // mapping (5), 30 bytes in all.
    put32(b, 10 + 11 + 4 + 5);
    put32(b, 1);
    b.append(char(selector >> 16));
    put16(b, selector);
    // A zero offset means there is no default list. The explicit mappings follow at 10 + 11 = 21.
    put32(b, 0);
    put32(b, 21);
    put32(b, 1);
    b.append(char(code >> 16));
    put16(b, code);
    put16(b, glyph);
    return b;
}

// Messages of the file go to stdout; tests that read them capture them.
struct Opened {
    QZOVffOTF file;
    explicit Opened(const QString &path) : file(path) {}
    // Looked up anew on each call. The result is null when the node is missing, as after a table
    // that failed to load.
    QZOVffCmapSubList *list() { return dynamic_cast<QZOVffCmapSubList *>(file.findNode("/OTF/cmap/List")); }
    int numTables() { return file.intValue("/OTF/cmap/Header/NumTables"); }
};

// Lists platform, encoding and language in table order, so one comparison checks both order and
// content. A list without a record gives an empty result.
std::vector<std::array<int, 3>> subtablesOf(QZOVffCmapSubList *list)
{
    std::vector<std::array<int, 3>> out;
    const CmapTable *t = list->record();
    for (int i = 0; t && i < t->numTables; ++i)
        out.push_back({t->subtables[i].platformID, t->subtables[i].encodingID, int(t->subtables[i].language)});
    return out;
}

TEST(CmapNodes, RealFontShowsHeaderSubtablesAndMappings)
{
    for (const std::string &font : realFonts()) {
        SCOPED_TRACE(font);
        Opened o(QString::fromStdString(font));
        QZOVffCmapSubList *list = o.list();
        ASSERT_TRUE(list);
        ASSERT_GT(o.numTables(), 0);
        EXPECT_EQ(int(list->count()), o.numTables());
        EXPECT_EQ(o.file.intValue("/OTF/cmap/Header/version"), 0);
        // A real font may hold several subtables, so the checks use the one the library itself
        // ranks best for Unicode.
        const int best = SfntCmapFindBestUnicodeSubtable(list->record());
        ASSERT_GE(best, 0);
        const QByteArray item = "/OTF/cmap/List#" + QByteArray::number(best);
        auto *codes = dynamic_cast<QZOVffCmapCodeList *>(o.file.findNode(item + "/GlyphMapping"));
        ASSERT_TRUE(codes);
        EXPECT_EQ(codes->count(), list->record()->subtables[best].mappings.count);
        EXPECT_EQ(o.file.intValue(item + "/format"), list->record()->subtables[best].format);
        // 'A' through the node paths, as FreeType maps it for this subtable.
        const int a = ttcmapUvsFindCode(0x41, codes->count(), list->record()->subtables[best].mappings.entries);
        ASSERT_GE(a, 0);
        EXPECT_EQ(o.file.intValue(item + "/GlyphMapping#" + QByteArray::number(a) + "/Code"), 0x41);
        EXPECT_GT(o.file.intValue(item + "/GlyphMapping#" + QByteArray::number(a) + "/GID"), 0);
        EXPECT_EQ(list->codeType(), SfntCmapFormatCodeType(list->record()->subtables[best].format));
    }
}

TEST(CmapNodes, ListingRecordFollowsEditsNotYetSaved)
{
    QTemporaryDir dir;
    Opened o(fontWithCmap(dir, cmapOf({{3, 1, format4(0x20, 0x7E, 3)}, {3, 10, format12({{0x41, 0x5A, 36}})}})));
    auto *node = dynamic_cast<QZOVffCmapNode *>(o.file.findNode("/OTF/cmap"));
    ASSERT_TRUE(node);
    CmapRawTable *raw = node->rawSubtables();
    ASSERT_TRUE(raw);
    ASSERT_EQ(raw->numTables, 2);
    EXPECT_EQ(raw->subtables[0].format, 4);
    EXPECT_EQ(raw->subtables[0].length16, 32);
    EXPECT_EQ(raw->subtables[1].numGroups, 1u);
    // Mapping 1 is code 0x42, which had glyph 37. Giving it glyph 100 breaks the single group into
    // 0x41, 0x42 and 0x43-0x5A, hence three groups.
    o.file.setIntValue("/OTF/cmap/List#1/GlyphMapping#1/GID", 100, true);
    // Fetched again after the edit, since the earlier result describes the table as it was.
    raw = node->rawSubtables();
    ASSERT_TRUE(raw);
    ASSERT_EQ(raw->subtables[1].numGroups, 3u);
    uint32_t group[3];
    // A group takes 12 bytes, so the second one starts at 12. The values are compared directly, so
    // the data has to be in the machine's byte order.
    memcpy(group, raw->subtables[1].data + 12, sizeof group);
    EXPECT_EQ(group[0], 0x42u);
    EXPECT_EQ(group[2], 100u);
}

TEST(CmapNodes, VariationSelectorValueFollowsTheFormat)
{
    QTemporaryDir dir;
    Opened o(fontWithCmap(dir, cmapOf({{3, 1, format4(0x20, 0x7E, 3)}, {0, 5, format14(0xFE00, 0x41, 7)}})));
    ASSERT_TRUE(o.list());
    // The format 14 subtable has a single mapping, so its selector, code and glyph all sit under
    // index 0.
    EXPECT_EQ(o.file.intValue("/OTF/cmap/List#1/GlyphMapping#0/varSelector"), 0xFE00);
    EXPECT_EQ(o.file.intValue("/OTF/cmap/List#1/GlyphMapping#0/GID"), 7);
    QZOVffCmapSubList *list = o.list();
    EXPECT_EQ(list->codeType(), 4);
    // Selecting the format 14 subtable changes the list's code type from 4 to 3.
    ASSERT_TRUE(list->selectItem(1));
    EXPECT_EQ(list->variationType(), 3);
    EXPECT_EQ(list->codeType(), 3);
    uint32_t n = 0;
    // The caller owns this array and releases it with free.
    CmapMapping *copy = list->currentMappings(&n);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(copy[0].selector, 0xFE00u);
    free(copy);
    ASSERT_TRUE(o.file.findNode("/OTF/cmap/List#0/GlyphMapping#0"));
    // The selector value exists for format 14 only; under a format 4 subtable the path finds
    // nothing.
    EXPECT_EQ(o.file.findNode("/OTF/cmap/List#0/GlyphMapping/varSelector"), nullptr);
    EXPECT_EQ(o.file.intValue("/OTF/cmap/List#0/GlyphMapping#1/Code"), 0x21);
}

TEST(CmapNodes, RemovingSubtablesKeepsTheOthersWhole)
{
    QTemporaryDir dir;
    Opened o(fontWithCmap(dir, cmapOf({{3, 1, format4(0x20, 0x7E, 3)}, {3, 10, format12({{0x41, 0x5A, 36}})}})));
    QZOVffCmapSubList *list = o.list();
    ASSERT_TRUE(list);
    // Visits a mapping first, so that the mapping list holds a record which the removal has to let
    // go.
    ASSERT_TRUE(o.file.findNode("/OTF/cmap/List#1/GlyphMapping#0"));
    ASSERT_TRUE(list->removeSelection(QZOVffSelection("/OTF/cmap/List", 0, 0), 1, true));
    // The mapping list no longer points into the old subtable array.
    auto *codes = QZOVff::find<QZOVffCmapCodeList>(list, "GlyphMapping");
    ASSERT_TRUE(codes);
    EXPECT_EQ(codes->record(), nullptr);
    // The count of the list, the NumTables value in the header and the record must all agree after
    // a removal.
    EXPECT_EQ(list->count(), 1u);
    EXPECT_EQ(o.numTables(), 1);
    ASSERT_EQ(list->record()->numTables, 1);
    EXPECT_EQ(list->record()->subtables[0].format, 12);
    EXPECT_EQ(list->record()->subtables[0].mappings.count, 26u);
    // The format 12 subtable has moved from index 1 to 0 with its mappings intact. The last of its
    // 26 codes, 0x5A, still has glyph 36 + 25 = 61.
    EXPECT_EQ(o.file.intValue("/OTF/cmap/List#0/GlyphMapping#25/GID"), 36 + 25);
}

TEST(CmapNodes, ChangedFormatIsWrittenAndLengthRecomputed)
{
    QTemporaryDir dir;
    const QString path = fontWithCmap(dir, cmapOf({{3, 1, format4(0x20, 0x7E, 3)}}));
    {
        Opened o(path);
        ASSERT_TRUE(o.list());
        o.file.setIntValue("/OTF/cmap/List#0/format", 12, true);
        // The length follows the new format at once, before any save: a 16-byte header and one
        // 12-byte group.
        EXPECT_EQ(o.file.intValue("/OTF/cmap/List#0/length"), 16 + 12);
        o.file.storeChildren();
        EXPECT_EQ(o.file.lastSaveStatus(), 0);
    }
    // The block above has closed the font, so this reads what was saved.
    const QByteArray cmap = tablesOf(readAll(path))[kCmap];
    // The subtable starts at 12, after the 4-byte header and one 8-byte record, and takes at least
    // 28 bytes.
    ASSERT_GE(cmap.size(), 12 + 28);
    EXPECT_EQ(be16(cmap, 12), 12);
    EXPECT_EQ(be32(cmap, 12 + 12), 1u); // one group 0x20-0x7E
    EXPECT_EQ(be32(cmap, 12 + 16), 0x20u);
    EXPECT_EQ(be32(cmap, 12 + 20), 0x7Eu);
    // The group begins with the glyph of code 0x20, which the delta of 3 made 0x23.
    EXPECT_EQ(be32(cmap, 12 + 24), 0x23u);
    {
        // An edit of a mapping: the tree shows the table as written.
        Opened o(path);
        // Code 0x21 to glyph 0 splits the group in two.
        o.file.setIntValue("/OTF/cmap/List#0/GlyphMapping#1/GID", 0, true);
        // The groups are now 0x20 alone and 0x22-0x7E, so the length is 16 + 2 * 12.
        EXPECT_EQ(o.file.intValue("/OTF/cmap/List#0/length"), 16 + 24);
        o.file.storeChildren();
        EXPECT_EQ(o.file.lastSaveStatus(), 0);
        // Saving drops the mapping to glyph 0. Of the 95 codes from 0x20 to 0x7E, 94 remain, and
        // index 1 moves on to 0x22.
        EXPECT_EQ(o.list()->record()->subtables[0].mappings.count, 94u);
        EXPECT_EQ(o.file.intValue("/OTF/cmap/List#0/GlyphMapping#1/Code"), 0x22);
    }
}

TEST(CmapNodes, FixupsOrderAndNormalise)
{
    QTemporaryDir dir;
    Opened o(fontWithCmap(dir, cmapOf({{3, 1, format4(0x20, 0x22, 3)},
                                      {0, 3, format4(0x20, 0x22, 3)},
                                      {3, 10, format12({{0x41, 0x42, 5}})},
                                      {3, 1, format12({{0x41, 0x41, 9}})}})));
    QZOVffCmapSubList *list = o.list();
    ASSERT_TRUE(list);
    // Level 3 only sorts, by platform and then encoding, so both (3,1) subtables are still there.
    list->fixup(3);
    EXPECT_EQ(subtablesOf(list), (std::vector<std::array<int, 3>>{{0, 3, 0}, {3, 1, 0}, {3, 1, 0}, {3, 10, 0}}));
    // The stable order keeps the first (3,1); level 4 drops the second.
    list->fixup(4);
    EXPECT_EQ(subtablesOf(list), (std::vector<std::array<int, 3>>{{0, 3, 0}, {3, 1, 0}, {3, 10, 0}}));
    // The two (3,1) subtables differ in format. Finding format 4 here shows that the one that
    // stood first was kept.
    EXPECT_EQ(list->record()->subtables[1].format, 4);
    EXPECT_EQ(list->count(), 3u);

    auto *codes = dynamic_cast<QZOVffCmapCodeList *>(o.file.findNode("/OTF/cmap/List#1/GlyphMapping"));
    ASSERT_TRUE(codes);
    CmapSubtable *s = codes->record();
    ASSERT_EQ(s->mappings.count, 3u);
    // These edits go straight into the record, past the nodes, to set up a mapping list that needs
    // both repairs.
    s->mappings.entries[0].glyph = 0; // 0x20 to glyph 0
    s->mappings.entries[2].code = 0x21; // 0x21 twice
    codes->fixup(2);
    // Code 0x20 goes because its glyph is 0, and of the two entries for 0x21 the first stays. Its
    // glyph is 0x21 + 3 = 0x24.
    ASSERT_EQ(codes->count(), 1u);
    EXPECT_EQ(s->mappings.entries[0].code, 0x21u);
    EXPECT_EQ(s->mappings.entries[0].glyph, 0x24);
}

TEST(CmapNodes, CreatePasteAndRefusedBlocks)
{
    QTemporaryDir dir;
    Opened o(fontWithCmap(dir, cmapOf({{3, 1, format4(0x20, 0x22, 3)}, {3, 10, format12({{0x41, 0x42, 5}})}})));
    QZOVffCmapSubList *list = o.list();
    ASSERT_TRUE(list);
    QZOVClipboard clip;
    ASSERT_TRUE(list->copySelection(&clip, QZOVffSelection("/OTF/cmap/List", 1, 1)));
    const char *data = nullptr;
    int size = 0;
    clip.lastBlock(&data, &size);
    // The block holds 32 bytes for the subtable and 12 for each of its two mappings, 56 in all.
    EXPECT_EQ(size, 32 + 2 * 12);
    ASSERT_TRUE(list->pasteFromClipboard(&clip, QZOVffSelection("/OTF/cmap/List", 0, 0)));
    ASSERT_EQ(list->record()->numTables, 3);
    // The pasted subtable goes in before the selected one, so the order is now format 12, format
    // 4, format 12.
    EXPECT_EQ(list->record()->subtables[0].format, 12);
    EXPECT_EQ(list->record()->subtables[0].mappings.count, 2u);
    // The paste needs mappings of its own. If two subtables shared one array, an edit or removal
    // of one would reach the other.
    EXPECT_NE(list->record()->subtables[0].mappings.entries, list->record()->subtables[2].mappings.entries);
    EXPECT_EQ(list->record()->subtables[1].format, 4);

    // A block whose first offset is not a multiple of 32, or whose mappings
    // run past its end, changes nothing.
    QByteArray bad(data, size);
    bad[28] = 33;
    QZOVClipboard badClip;
    badClip.setBlock(bad.constData(), int(bad.size()), "/OTF/cmap/List", -1);
    QByteArray longer(data, size);
    // Claims 200 mappings, which need 2400 bytes, where only 24 follow the 32-byte subtable part.
    longer[20] = char(200);
    QZOVClipboard longClip;
    longClip.setBlock(longer.constData(), int(longer.size()), "/OTF/cmap/List", -1);
    for (QZOVClipboard *c : {&badClip, &longClip}) {
        StdoutCapture out;
        EXPECT_FALSE(list->pasteFromClipboard(c, QZOVffSelection("/OTF/cmap/List", 0, 0)));
        EXPECT_NE(out.take().find("[ERROR] Clipboard data \"/OTF/cmap/List\" do not match target"), std::string::npos);
        EXPECT_EQ(list->record()->numTables, 3);
    }

    // Removing all and growing again gives one empty (3,1) format 4 subtable.
    ASSERT_TRUE(list->removeSelection(QZOVffSelection("/OTF/cmap/List", 0, 2), 1, true));
    EXPECT_EQ(list->count(), 0u);
    ASSERT_TRUE(list->createItem());
    ASSERT_EQ(list->record()->numTables, 1);
    const CmapSubtable &s = list->record()->subtables[0];
    EXPECT_EQ(s.platformID, 3);
    EXPECT_EQ(s.encodingID, 1);
    EXPECT_EQ(s.format, 4);
    EXPECT_EQ(s.mappings.count, 0u);

    StdoutCapture out;
    // Only subtable 0 exists at this point, so the range lies wholly outside the list and has to
    // be refused with a message.
    EXPECT_FALSE(list->removeRange(5, 6));
    EXPECT_NE(out.take().find("[ERROR] Cannot remove cmap subtable range [5 - 6]."), std::string::npos);
}

TEST(CmapNodes, GlyphsAbove65534AreLeftOutWithAWarning)
{
    QTemporaryDir dir;
    const QString path = fontWithCmap(dir, cmapOf({{3, 10, format12({{0x10000, 0x1000A, 65530}})}}));
    Opened o(path);
    // The capture starts before the list is first asked for, because the warning is expected while
    // that lookup loads the table.
    StdoutCapture out;
    const bool loaded = o.list() != nullptr;
    const std::string text = out.take();
    // Asserted after the captured text is taken, with the outcome kept in a variable until then.
    ASSERT_TRUE(loaded);
    EXPECT_NE(text.find("[WARNING] Left out some 'cmap' table entries with GIDs > 65534."), std::string::npos);
    // The 11 codes would map to glyphs 65530 to 65540. Those up to 65534 stay, which makes five.
    EXPECT_EQ(o.list()->record()->subtables[0].mappings.count, 5u);
}

TEST(CmapNodes, DamagedTablesLoadWithAnErrorAndAreSavedAsRead)
{
    QByteArray odd = format4(0x20, 0x7E, 3);
    odd[7] = 3; // segCountX2 odd
    QByteArray huge = format4(0x20, 0x7E, 3);
    // The doubled segment count becomes 0xFF04, or 32642 segments in a subtable of 32 bytes.
    huge[6] = char(0xFF);
    QByteArray pastEnd;
    put16(pastEnd, 0);
    put16(pastEnd, 1);
    put16(pastEnd, 3);
    put16(pastEnd, 1);
    // The whole table is 12 bytes long, so offset 5000 lies far outside it.
    put32(pastEnd, 5000);
    QByteArray records;
    put16(records, 0);
    // Forty records would need 4 + 40 * 8 = 324 bytes, but the table ends after these four.
    put16(records, 40);
    const std::vector<std::pair<const char *, QByteArray>> cases = {
        {"segCountX2 odd", cmapOf({{3, 1, odd}})},
        {"segCountX2 huge", cmapOf({{3, 1, huge}})},
        {"subtable offset past the end", pastEnd},
        {"encoding records past the end", records},
        {"format 12 group of 2^31 codes", cmapOf({{3, 10, format12({{0, 0x7FFFFFFF, 1}})}})},
    };
    for (const auto &[name, cmap] : cases) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString path = fontWithCmap(dir, cmap);
        {
            Opened o(path);
            StdoutCapture out;
            // Looking up the list makes the table load, so the error message falls inside the
            // capture.
            o.file.findNode("/OTF/cmap/List");
            EXPECT_NE(out.take().find("[ERROR] Extern to intern conversion of 'cmap' table failed with error code 7006."),
                      std::string::npos);
            EXPECT_EQ(o.list(), nullptr);
            StdoutCapture save;
            // Visits another table before saving, so the save runs on a font with more than the
            // damaged table opened.
            o.file.findNode("/OTF/head/Struct");
            o.file.storeChildren();
            save.take();
        }
        QByteArray written = tablesOf(readAll(path))[kCmap];
        // A table that could not be read must come out byte for byte as it went in, not emptied or
        // left out.
        EXPECT_EQ(written, cmap);
    }
}

// A 'cmap' with a subtable of every format fontTools writes (0, 4, 6, 12, 13
// and 14) is shown whole; saved after an edit elsewhere it is written as it
// was read, byte for byte, and rebuilt from its nodes (in the codec's own
// layouts) it holds what fontTools read from it before, subtable by
// subtable, and ots accepts it.
TEST(CmapNodes, EveryFormatIsShownKeptAndRebuilt)
{
    const QString seed = QStringLiteral(KYV_FUZZ_INPUTS "/seeds/dejavu-cmap-formats.ttf");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("formats.ttf"));
    // The test saves into the font, so it works on a copy and leaves the seed file as it is.
    ASSERT_TRUE(QFile::copy(seed, path));
    // QFile::copy carries over the permissions, and a read-only seed would give a copy that cannot
    // be saved.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray before = tablesOf(readAll(path))[kCmap];
    // Prints no offsets or lengths, so two tables that are laid out differently but map alike give
    // the same text. Format 14 keeps its data in uvsDict instead of cmap.
    const char *const kMaps = "import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
                              "for t in f['cmap'].tables:\n"
                              "  m = sorted(t.uvsDict.items()) if t.format == 14 else sorted(t.cmap.items())\n"
                              "  print(t.platformID, t.platEncID, t.format, len(m), m)\n";
    const std::string read = runPython(kMaps, {path.toStdString()});
    const struct {
        // False leaves the 'cmap' untouched while another table is edited; true marks it as
        // changed so that it is encoded again. The untouched case has to run first, as both
        // compare with the bytes read at the start.
        bool rebuild;
    } cases[] = {{false}, {true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rebuild);
        int glyphs = 0;
        {
            StdoutCapture out;
            Opened o(path);
            // Kept for the direct codec run below, which takes place after the font is closed.
            glyphs = o.file.intValue("/OTF/maxp/Struct/numGlyphs");
            QZOVffCmapSubList *list = o.list();
            ASSERT_TRUE(list);
            const CmapTable *t = list->record();
            std::vector<int> formats;
            for (int i = 0; i < t->numTables; ++i) {
                formats.push_back(t->subtables[i].format);
                const QByteArray item = "/OTF/cmap/List#" + QByteArray::number(i);
                EXPECT_EQ(o.file.intValue(item + "/format"), t->subtables[i].format);
                auto *codes = dynamic_cast<QZOVffCmapCodeList *>(o.file.findNode(item + "/GlyphMapping"));
                ASSERT_TRUE(codes);
                EXPECT_GT(codes->count(), 0u) << t->subtables[i].format;
            }
            // The subtables appear in file order, not sorted by format.
            EXPECT_EQ(formats, (std::vector<int>{6, 14, 13, 0, 4, 12}));
            // An edit in another table gives the save something to write and is checked through
            // fontTools below.
            o.file.setIntValue("/OTF/hhea/Struct/lineGap", 77, true);
            if (c.rebuild)
                o.file.findNode("/OTF/cmap")->setChanged("/OTF/cmap/List");
            o.file.storeChildren();
            EXPECT_EQ(o.file.lastSaveStatus(), 0);
            const std::string messages = out.take();
            EXPECT_EQ(messages.find("[ERROR]"), std::string::npos) << messages;
        }
        const QByteArray after = tablesOf(readAll(path))[kCmap];
        if (!c.rebuild) {
            EXPECT_EQ(after, before);
        } else {
            // What the codec makes of the table as read.
            CmapTable *t = nullptr;
            // Runs the codec directly on the original bytes, giving a reference that does not pass
            // through the nodes.
            ASSERT_EQ(SfntExtIntCmap(reinterpret_cast<const uint8_t *>(before.constData()), &t,
                                     uint32_t(before.size())),
                      0);
            // The glyph limit is set on the record by hand, before the table is encoded.
            t->glyphLimit = uint32_t(glyphs);
            uint8_t *data = nullptr;
            uint32_t length = 0;
            ASSERT_EQ(SfntIntExtCmap(t, &data, &length), 0);
            EXPECT_EQ(after, QByteArray(reinterpret_cast<const char *>(data), int(length)));
            // The encoded bytes are released with free, while the record has its own release
            // function, which takes the address of the pointer.
            free(data);
            SfntFreeCmap(&t);
            // Without this check, a save that merely copied the old table could pass unnoticed
            // whenever the codec gave the same bytes.
            EXPECT_NE(after, before) << "the table was not rebuilt";
        }
        EXPECT_EQ(runPython(kMaps, {path.toStdString()}), read);
        EXPECT_EQ(runPython("import sys\nfrom fontTools.ttLib import TTFont\n"
                            "print(TTFont(sys.argv[1])['hhea'].lineGap)",
                            {path.toStdString()}),
                  "77");
        EXPECT_EQ(runPython("import subprocess, sys\n"
                            "r = subprocess.run(['ots-sanitize', sys.argv[1], '/dev/null'], capture_output=True)\n"
                            "print(r.returncode)",
                            {path.toStdString()}),
                  "0");
    }
}

// A font of 257 glyphs whose one Unicode subtable maps the BMP but the
// surrogates and every 997th code, code c to glyph 1 + c % 256, as fontTools
// writes it (format 4 in 2,520 bytes).
const char kRepeatingRuns[] = R"(
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
names = ['.notdef'] + ['g%03d' % i for i in range(1, 257)]
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(names)
fb.setupCharacterMap({c: names[1 + c % 256] for c in range(0xFFFE)
                      if not 0xD800 <= c <= 0xDFFF and c % 997 != 5})
p = TTGlyphPen(None)
p.moveTo((100, 0)); p.lineTo((100, 500)); p.lineTo((400, 500)); p.closePath()
fb.setupGlyf({n: p.glyph() for n in names})
fb.setupHorizontalMetrics({n: (500, 0) for n in names})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({'familyName': 'Runs', 'styleName': 'Regular'})
fb.setupOS2()
fb.setupPost()
fb.save(sys.argv[1])
)";

// Every subtable as fontTools reads it, and every BMP code as FreeType maps
// it through the first charmap.
const char kEveryCode[] = R"(
import hashlib, sys, freetype
from fontTools.ttLib import TTFont
digest = lambda x: hashlib.sha1(repr(x).encode()).hexdigest()
f = TTFont(sys.argv[1])
for t in f['cmap'].tables:
    print(t.platformID, t.platEncID, t.format, t.length, len(t.cmap), digest(sorted(t.cmap.items())))
face = freetype.Face(sys.argv[1])
print(digest([face.get_char_index(c) for c in range(0x10000)]))
)";

TEST(CmapNodes, ALargeFormat4MapIsSavedAsItMaps)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("runs.ttf"));
    ASSERT_EQ(runPython(kRepeatingRuns, {path.toStdString()}), "");
    const std::string before = runPython(kEveryCode, {path.toStdString()});
    // Checks that the font is the intended one. Of 65534 codes, 2048 surrogates and 64 others are
    // left out, which leaves 63422. The length is 16 + 8 * 313: 248 blocks of 256 codes, 64 more
    // segments where a left-out code splits a block, and the terminator.
    ASSERT_NE(before.find("3 1 4 2520 63422 "), std::string::npos) << before;
    {
        StdoutCapture out;
        Opened o(path);
        ASSERT_TRUE(o.list());
        // Marks the list as changed without changing a value, so the save has to encode the table
        // again.
        o.file.findNode("/OTF/cmap")->setChanged("/OTF/cmap/List");
        o.file.storeChildren();
        EXPECT_EQ(o.file.lastSaveStatus(), 0);
        const std::string messages = out.take();
        EXPECT_EQ(messages.find("[ERROR]"), std::string::npos) << messages;
    }
    // The text includes the subtable length as well as the digests, so the new table must map
    // alike and also be exactly as long as the one fontTools wrote.
    EXPECT_EQ(runPython(kEveryCode, {path.toStdString()}), before);
    EXPECT_TRUE(otsAccepts(path));
}

TEST(CmapNodes, ATableThatDoesNotFitIsRefusedOnSave)
{
    QTemporaryDir dir;
    // Every other code: as format 4 one segment each, beyond 16-bit lengths.
    std::vector<std::array<uint32_t, 3>> groups;
    // Runs from 0x100 to 0xFEFE in steps of 2, giving 32512 codes. No two are neighbours, so none
    // can share a segment.
    for (uint32_t c = 0x100; c < 0xFF00; c += 2)
        groups.push_back({c, c, 1 + c % 200});
    // Format 12 can hold this map because its length field has 32 bits, so the font loads and the
    // trouble starts only with the change of format.
    const QString path = fontWithCmap(dir, cmapOf({{3, 1, format12(groups)}}));
    const QByteArray before = readAll(path);
    Opened o(path);
    ASSERT_TRUE(o.list());
    StdoutCapture out;
    // The new format makes the length be worked out again, and the save then tries to encode the
    // table. Each step reports error 7023.
    o.file.setIntValue("/OTF/cmap/List#0/format", 4, true);
    o.file.storeChildren();
    const std::string text = out.take();
    EXPECT_NE(o.file.lastSaveStatus(), 0);
    EXPECT_NE(text.find("[ERROR] SfntCmapSubtblLength() failed with error code 7023."), std::string::npos) << text;
    EXPECT_NE(text.find("[ERROR] Intern to extern conversion of 'cmap' table failed with error code 7023."),
              std::string::npos)
        << text;
    // Both failures say why: 32512 segments and the terminator.
    const std::string cause = "[ERROR] The format 4 'cmap' subtable 0 (platform 3, encoding 1) does not fit its "
                              "format: its mappings need 260120 bytes, more than the 65535 that its 16-bit length "
                              "holds.";
    // 32513 segments of 8 bytes plus 16 fixed bytes make the 260120 in the message. Searching
    // again from just past the first hit proves that the cause is printed twice.
    const size_t first = text.find(cause);
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find(cause, first + 1), std::string::npos) << text;
    // A refused save must leave the whole font file as it was, not just its 'cmap'.
    EXPECT_EQ(readAll(path), before);
}

} // namespace
