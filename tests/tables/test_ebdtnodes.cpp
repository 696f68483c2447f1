/*
 * Drives the node tree over the bitmap location and data tables: what it shows, what a save keeps
 * byte for byte, and what an edit rebuilds. The saving tests change a temporary copy through
 * QZOVffOTF while output is captured, call storeChildren, and then judge the written file by the
 * raw bytes from memberTable, the records that WrittenPair decodes and links, or the glyph texts
 * of freeTypeStrike. Tree paths number the members of a collection from 1, while memberTable and
 * freeTypeStrike count from 0.
 */
#include "ebdtbytes.h"
#include "fontcopies.h"
#include "fonttoolsxml.h"
#include "nodefixtures.h"
#include "qzovffebdtnodes.h"
#include "qzovffotf.h"
#include "qzovffselection.h"
#include "sfntebdt.h"
#include "sfntnum.h"
#include "ttcfile.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QByteArray>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char *kUming = "/usr/share/fonts/truetype/arphic/uming.ttc";
const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

QByteArray bytesOf(const Bytes &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
}

Bytes toBytes(const QByteArray &b)
{
    return Bytes(b.begin(), b.end());
}

// A copy of a small font with the fixture pair under the two tags.
QString fontWithPair(const QTemporaryDir &dir, const EbdtPair &pair, const char *locationTag = "EBLC",
                     const char *dataTag = "EBDT")
{
    const QString first = fontWithTable(dir, kDejaVuSans, "data.ttf", SfntStringToTag(dataTag), bytesOf(pair.data));
    const QByteArray from = QFile::encodeName(first);
    return fontWithTable(dir, from.constData(), "pair.ttf", SfntStringToTag(locationTag), bytesOf(pair.location));
}

// Table tag of member i of the collection, or of the font, as written.
QByteArray memberTable(const QString &path, int member, const char *tag)
{
    if (member < 0)
        return tableOf(path, SfntStringToTag(tag));
    TTCFont *ttc = nullptr;
    QByteArray out;
    if (TTCRead(&ttc, QFile::encodeName(path).constData()) == 0 && ttc) {
        SfntTableEntry *e = nullptr;
        // The bytes are copied into out at this point, since the entry belongs to the collection
        // that TTCClose releases. A member or table that is not there gives an empty array.
        if (uint32_t(member) < ttc->header->numFonts
            && SfntFindTable(ttc->header->fonts[member], SfntStringToTag(tag), &e))
            out = QByteArray(reinterpret_cast<const char *>(e->data), qsizetype(e->length));
    }
    TTCClose(&ttc);
    return out;
}

// The pair as written, decoded and linked by the codec.
struct WrittenPair {
    EblcRecord *location = nullptr;
    EbdtRecord *data = nullptr;
    WrittenPair(const QByteArray &l, const QByteArray &d)
    {
        // Both tables are decoded before they are linked, because the link ties each location
        // entry to its bitmap record; the entries' data, size and metrics are what the tests
        // compare. Callers pass temporaries, so the records are read after l and d are gone.
        SfntExtIntEblc(reinterpret_cast<const uint8_t *>(l.constData()), &location, uint32_t(l.size()));
        SfntExtIntEbdt(reinterpret_cast<const uint8_t *>(d.constData()), &data, uint32_t(d.size()));
        if (location)
            EXPECT_EQ(SfntEblcFullTableUpdateData(location, data), 0);
    }
    ~WrittenPair()
    {
        SfntFreeEblc(&location);
        SfntFreeEbdt(&data);
    }
};

// Glyphs of a strike as FreeType reads them from the file: format, size,
// bearings, advance and pixels, one text per glyph.
std::vector<std::string> freeTypeStrike(const QString &path, int face, int ppem, const std::vector<int> &glyphs)
{
    std::vector<std::string> out;
    FT_Library lib;
    if (FT_Init_FreeType(&lib))
        return out;
    FT_Face f = nullptr;
    if (FT_New_Face(lib, QFile::encodeName(path).constData(), face, &f) == 0) {
        // Stays -1 when no strike has this vertical ppem, and the glyph loop then stops at once.
        // The empty result is how a test sees that a strike is gone. The sizes are 26.6 fixed
        // point: 17 ppem is compared as 17 << 6 = 1088.
        int size = -1;
        for (int i = 0; i < f->num_fixed_sizes; ++i)
            if (f->available_sizes[i].y_ppem == ppem << 6)
                size = i;
        for (int g : glyphs) {
            if (size < 0 || FT_Select_Size(f, size) != 0)
                break;
            std::string s = "glyph " + std::to_string(g);
            // A glyph without bitmap in the strike falls back to its outline,
            // scaled to the strike's size.
            if (FT_Load_Glyph(f, FT_UInt(g), FT_LOAD_DEFAULT) == 0 && f->glyph->format != FT_GLYPH_FORMAT_BITMAP) {
                // No size or advance goes into the text here, so outlines taken at two different
                // ppem compare as equal.
                s += " outline";
            } else if (f->glyph->format == FT_GLYPH_FORMAT_BITMAP) {
                const FT_GlyphSlot slot = f->glyph;
                const FT_Bitmap &b = slot->bitmap;
                // The advance stays in 26.6 units, so 8 pixels read as 512. That is enough, as
                // these texts are only compared with each other.
                s += " bitmap " + std::to_string(b.width) + "x"
                     + std::to_string(b.rows) + " at " + std::to_string(slot->bitmap_left) + ","
                     + std::to_string(slot->bitmap_top) + " advance " + std::to_string(slot->advance.x) + " ";
                for (unsigned y = 0; y < b.rows; ++y) {
                    for (unsigned x = 0; x < b.width; ++x)
                        s += (b.buffer[y * unsigned(b.pitch) + x / 8] & (0x80 >> (x % 8))) ? '#' : '.';
                    s += '/';
                }
            }
            out.push_back(s);
        }
        FT_Done_Face(f);
    }
    FT_Done_FreeType(lib);
    return out;
}

// The values of every element of that name in fontTools' XML, in order.
std::vector<int> fontToolsInts(const std::string &xml, const char *element)
{
    std::vector<int> out;
    // The key runs up to and includes the opening quote, so atoi starts on the first digit or sign
    // and stops at the closing quote.
    const std::string key = std::string("<") + element + " value=\"";
    for (size_t at = xml.find(key); at != std::string::npos; at = xml.find(key, at + 1))
        out.push_back(std::atoi(xml.c_str() + at + key.size()));
    return out;
}

} // namespace

// Takes the location table as fontTools prints it once and expects the same values in the tree of
// all four members, so it holds only while the members share their strikes. The list want is built
// in the same order in which v collects its values.
TEST(EbdtNodes, UmingShowsItsStrikesAsFontToolsReadsThem)
{
    const std::string xml = fontToolsTableXml(kUming, "EBLC", 0);
    ASSERT_FALSE(xml.empty());
    const std::vector<int> ppemX = fontToolsInts(xml, "ppemX"), ppemY = fontToolsInts(xml, "ppemY");
    const std::vector<int> ascender = fontToolsInts(xml, "ascender");
    // fontTools lists each glyph of a strike once, by its location.
    std::vector<int> glyphs;
    size_t at = 0;
    while ((at = xml.find("<strike index=", at)) != std::string::npos) {
        // With no closing tag, find gives npos and min cuts it to the end of the text. The inner
        // loop counts up to end and the outer search goes on from there, so no glyph is counted
        // for two strikes.
        const size_t end = std::min(xml.find("</strike>", at), xml.size());
        int n = 0;
        for (size_t p = xml.find("<glyphLoc ", at); p < end; p = xml.find("<glyphLoc ", p + 1))
            ++n;
        glyphs.push_back(n);
        at = end;
    }
    ASSERT_EQ(glyphs.size(), 6u);
    // What the tree shows, gathered quietly and compared after.
    std::vector<std::vector<int>> shown;
    std::string messages;
    {
        StdoutCapture quiet;
        QZOVffOTF file(QString::fromLatin1(kUming), 1);
        for (int member = 1; member <= 4; ++member) {
            const QByteArray base = "/TTC/OTF" + QByteArray::number(member) + "/EBLC/";
            std::vector<int> v = {file.intValue(base + "Header/numSizes"), file.intValue(base + "Header/version")};
            for (int i = 0; i < 6; ++i) {
                const QByteArray item = base + "bitmapSizeTable#" + QByteArray::number(i) + "/";
                auto *list = qobject_cast<QZOVffEBLCStrikeList *>(file.findNode(item + "strike"));
                v.insert(v.end(), {file.intValue(item + "ppemX"), file.intValue(item + "ppemY"),
                                   file.intValue(item + "hori/ascender"), list ? int(list->count()) : -1});
            }
            // Linked entries show the metrics of their glyph records.
            const QByteArray entry = base + "bitmapSizeTable#0/strike#0/";
            v.insert(v.end(), {file.intValue(entry + "GID"), file.intValue(entry + "metrics/height"),
                               file.intValue(entry + "metrics/horiAdvance")});
            shown.push_back(v);
        }
        messages = quiet.take();
    }
    std::vector<int> want = {6, 0x20000};
    // Each strike has horizontal and vertical line metrics, each with its own ascender, so the
    // horizontal one of strike i is at 2 * i: strike 3 uses ascender[6].
    for (size_t i = 0; i < 6; ++i)
        want.insert(want.end(), {ppemX[i], ppemY[i], ascender[2 * i], glyphs[i]});
    want.insert(want.end(), {0, 8, 6});
    for (const std::vector<int> &v : shown)
        EXPECT_EQ(v, want);
    EXPECT_EQ(messages.find("[ERROR]"), std::string::npos) << messages.substr(0, 2000);
}

// Loads nodes deep in both tables of each member, changes nothing and saves. Opening alone must
// not cause a rebuild, which could lay out the same bitmaps in other bytes.
TEST(EbdtNodes, OpenedButUntouchedPairIsSavedByteForByte)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kUming);
    std::vector<QByteArray> before;
    for (int m = 0; m < 4; ++m)
        for (const char *tag : {"EBLC", "EBDT"})
            before.push_back(memberTable(path, m, tag));
    {
        StdoutCapture out;
        QZOVffOTF file(path);
        for (int m = 1; m <= 4; ++m) {
            const QByteArray base = "/TTC/OTF" + QByteArray::number(m);
            ASSERT_NE(file.findNode(base + "/EBLC/bitmapSizeTable#3/strike#20/metrics"), nullptr);
            ASSERT_NE(file.findNode(base + "/EBDT/Data#7"), nullptr);
        }
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
    }
    // k walks through before in the order it was filled, so both pairs of loops must stay alike.
    size_t k = 0;
    for (int m = 0; m < 4; ++m)
        for (const char *tag : {"EBLC", "EBDT"})
            EXPECT_EQ(memberTable(path, m, tag), before[k++]) << m << tag;
}

// Moves one strike from 16 to 17 ppem, which has it rebuilt in the save, and checks three things:
// FreeType reads the same bitmaps at the new size, another member still has the strike at 16, and
// an unedited strike of the same table keeps its layout.
TEST(EbdtNodes, PpemEditRebuildsTheStrikeAndFreeTypeReadsTheSameBitmaps)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kUming);
    std::vector<int> sample;
    for (int g = 0; g < 27123; g += 23)
        sample.push_back(g);
    const std::vector<std::string> original = freeTypeStrike(path, 0, 16, sample);
    ASSERT_EQ(original.size(), sample.size());
    // Of the 1180 samples (every 23rd glyph), more than 800 must be real bitmaps; a strike of
    // outlines alone would make the comparison below meaningless.
    EXPECT_GT(std::count_if(original.begin(), original.end(),
                            [](const std::string &g) { return g.find(" bitmap ") != std::string::npos; }),
              800);
    {
        StdoutCapture out;
        QZOVffOTF file(path);
        const QByteArray strike = "/TTC/OTF1/EBLC/bitmapSizeTable#5/";
        ASSERT_EQ(file.intValue(strike + "ppemX"), 16);
        // Both values change together: freeTypeStrike looks a strike up by its vertical ppem,
        // while the check of the decoded record below reads ppemX.
        file.setIntValue(strike + "ppemX", 17, true);
        file.setIntValue(strike + "ppemY", 17, true);
        file.storeChildren();
        // gtest evaluates the streamed text only on failure, so on success the captured output is
        // still there for the next check.
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
        EXPECT_NE(out.take().find("[NOTE] Intern to extern conversion of 'EBDT' and 'EBLC' tables successfully done."),
                  std::string::npos);
    }
    const std::vector<std::string> moved = freeTypeStrike(path, 0, 17, sample);
    ASSERT_EQ(moved.size(), original.size());
    for (size_t i = 0; i < moved.size(); ++i)
        ASSERT_EQ(moved[i], original[i]);
    EXPECT_TRUE(freeTypeStrike(path, 0, 16, sample).empty());
    // The other members keep their strike at 16.
    EXPECT_EQ(freeTypeStrike(path, 1, 16, sample), original);

    WrittenPair written(memberTable(path, 0, "EBLC"), memberTable(path, 0, "EBDT"));
    ASSERT_NE(written.location, nullptr);
    ASSERT_EQ(written.location->strikeCount, 6u);
    const EblcStrike &rebuilt = written.location->strikes[5];
    EXPECT_EQ(rebuilt.ppemX, 17);
    // Counting the range starts gives the number of index ranges. The rebuild puts the whole
    // strike into one, with each record in image format 7.
    uint32_t starts = 0;
    for (uint32_t i = 0; i < rebuilt.glyphCount; ++i) {
        starts += (rebuilt.glyphs[i].flags & EBLC_RANGE_START) ? 1 : 0;
        ASSERT_EQ(rebuilt.glyphs[i].imageFormat, 7);
    }
    EXPECT_EQ(starts, 1u);
    // An untouched strike keeps its ranges and formats.
    const EblcStrike &kept = written.location->strikes[0];
    EXPECT_EQ(kept.ppemX, 11);
    EXPECT_EQ(kept.glyphs[0].indexFormat, 2);
}

// Edits one strike and compares both, glyph by glyph, with the fixture. The bitmaps reach the
// location entries through the data table, so the cases vary which of the two is loaded first, and
// one never looks up a data record before the edit.
TEST(EbdtNodes, BitmapsSurviveARebuildWhicheverTableIsOpenedFirst)
{
    const struct {
        const char *name;
        const char *locationTag, *dataTag;
        // dataFirst loads a data record before the location node; openData alone loads it after.
        // With both false, only the header of the data table is looked up.
        bool dataFirst, openData;
    } cases[] = {
        {"location first", "EBLC", "EBDT", false, true},
        {"data first", "EBLC", "EBDT", true, true},
        {"data never opened", "EBLC", "EBDT", false, false},
        {"bloc and bdat", "bloc", "bdat", false, true},
    };
    const EbdtPair pair = buildEbdtPair(ebdtFixtureStrikes(true));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = fontWithPair(dir, pair, c.locationTag, c.dataTag);
        const QByteArray location = QByteArray("/OTF/") + c.locationTag;
        const QByteArray data = QByteArray("/OTF/") + c.dataTag;
        {
            StdoutCapture out;
            QZOVffOTF file(path);
            if (c.dataFirst)
                ASSERT_NE(file.findNode(data + "/Data#0"), nullptr);
            auto *node = qobject_cast<QZOVffEBLCNode *>(file.findNode(location));
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->name(), QByteArray(c.locationTag));
            ASSERT_NE(file.findNode(location + "/bitmapSizeTable#1/strike#0"), nullptr);
            if (c.openData && !c.dataFirst)
                ASSERT_NE(file.findNode(data + "/Data#0"), nullptr);
            EXPECT_EQ(file.intValue(data + "/Header/version"), 0x20000);
            // The vertical strike (10, 14) moves to 11.
            file.setIntValue(location + "/bitmapSizeTable#1/ppemX", 11, true);
            file.storeChildren();
            ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
            const std::string note = std::string("[NOTE] Intern to extern conversion of '") + c.dataTag + "' and '"
                                     + c.locationTag + "' tables successfully done.";
            EXPECT_NE(out.take().find(note), std::string::npos) << out.take();
        }
        WrittenPair original(bytesOf(pair.location), bytesOf(pair.data));
        WrittenPair written(memberTable(path, -1, c.locationTag), memberTable(path, -1, c.dataTag));
        ASSERT_NE(written.location, nullptr);
        ASSERT_EQ(written.location->strikeCount, 2u);
        for (uint32_t s = 0; s < 2; ++s) {
            const EblcStrike &a = original.location->strikes[s], &b = written.location->strikes[s];
            ASSERT_EQ(a.glyphCount, b.glyphCount);
            for (uint32_t i = 0; i < a.glyphCount; ++i) {
                SCOPED_TRACE(a.glyphs[i].glyph);
                EXPECT_EQ(b.glyphs[i].glyph, a.glyphs[i].glyph);
                EXPECT_EQ(std::memcmp(&b.glyphs[i].metrics, &a.glyphs[i].metrics, sizeof(BigGlyphMetrics)), 0);
                // The rebuilt strike holds format 7 records: compare pixels
                // through a repack of the original's.
                EXPECT_EQ(b.glyphs[i].imageFormat, s == 1 ? 7 : a.glyphs[i].imageFormat);
                const int w = a.glyphs[i].metrics.width, h = a.glyphs[i].metrics.height;
                // A format 7 record starts with 8 bytes of big metrics; for the untouched strike
                // the size of the metrics depends on the entry's flags. The pixels need at least w
                // * h bits rounded up to bytes: 4 x 5 pixels give (20 + 7) / 8 = 3. The size is
                // asserted first because the comparison of strike 1 reads that many bytes.
                const uint32_t stored = s == 1 ? 8 : uint32_t(tteblcMetricsSize(a.glyphs[i].flags));
                ASSERT_GE(b.glyphs[i].dataSize, stored + uint32_t(w * h + 7) / 8);
                // The same pixels start at different places: after 8 bytes of metrics in the
                // rebuilt record and after 5 in the fixture's.
                if (s == 1)
                    EXPECT_EQ(std::memcmp(b.glyphs[i].data + 8, a.glyphs[i].data + 5, size_t(w * h + 7) / 8), 0);
                else
                    EXPECT_EQ(std::memcmp(b.glyphs[i].data, a.glyphs[i].data, a.glyphs[i].dataSize), 0);
            }
        }
        EXPECT_EQ(written.location->strikes[1].ppemX, 11);
        // The strike's vertical line metrics are measured again.
        EXPECT_EQ(written.location->strikes[1].vert.widthMax, 4);
    }
}

// Empties strike 1 through its list and then reads the raw location table: the strike's size
// record must remain, with no index subtables behind it, and strike 0 must keep its glyphs.
TEST(EbdtNodes, RemovingEveryGlyphOfAStrikeWritesItWithoutSubtables)
{
    QTemporaryDir dir;
    const QString path = fontWithPair(dir, buildEbdtPair(ebdtFixtureStrikes(true)));
    {
        StdoutCapture out;
        QZOVffOTF file(path);
        auto *list = qobject_cast<QZOVffEBLCStrikeList *>(file.findNode("/OTF/EBLC/bitmapSizeTable#1/strike"));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 2u);
        EXPECT_EQ(list->editFlags(), QZOVffNode::EditRemove | QZOVffNode::EditCopy | QZOVffNode::EditGrow);
        ASSERT_TRUE(list->removeSelection(QZOVffSelection(list->basePath(), 0, 1), 1, true));
        EXPECT_EQ(list->count(), 0u);
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
    }
    const Bytes location = toBytes(memberTable(path, -1, "EBLC"));
    ASSERT_GE(location.size(), 8u + 96u);
    EXPECT_EQ(be32(location, 4), 2u);
    // The size record of strike 1 starts at 8 + 48 = 56. Its first three fields are the offset,
    // the size and the number of its index subtables, and all three must be 0.
    for (size_t field : {0, 4, 8})
        EXPECT_EQ(be32(location, 56 + field), 0u) << field;
    // ppemX is at byte 44 of a size record, after 16 bytes of leading fields, two line metrics of
    // 12 bytes each and two glyph numbers of 2 bytes: 16 + 24 + 4 = 44.
    EXPECT_EQ(location[56 + 44], 10);
    WrittenPair written(memberTable(path, -1, "EBLC"), memberTable(path, -1, "EBDT"));
    ASSERT_NE(written.location, nullptr);
    EXPECT_EQ(written.location->strikes[0].glyphCount, 12u);
}

// Looks up one value per row by its tree path and checks whether it may be edited. Values that
// follow from other data, such as counts, image sizes and offsets, are read-only, while ppem,
// flags, bearings, advances and glyph numbers can be written.
TEST(EbdtNodes, ValuesCarryTheirTypesAndAccess)
{
    QTemporaryDir dir;
    const QString path = fontWithPair(dir, buildEbdtPair(ebdtFixtureStrikes(true)));
    StdoutCapture out;
    QZOVffOTF file(path);
    const struct {
        const char *path;
        bool writable;
        int value;
    } cases[] = {
        {"/OTF/EBLC/Header/numSizes", false, 2},
        {"/OTF/EBLC/bitmapSizeTable#0/colorRef", false, 0},
        {"/OTF/EBLC/bitmapSizeTable#0/ppemY", true, 12},
        {"/OTF/EBLC/bitmapSizeTable#0/bitDepth", false, 1},
        {"/OTF/EBLC/bitmapSizeTable#0/flags", true, 1},
        {"/OTF/EBLC/bitmapSizeTable#0/hori/descender", true, -2},
        {"/OTF/EBLC/bitmapSizeTable#0/hori/widthMax", false, 0},
        {"/OTF/EBLC/bitmapSizeTable#0/strike#1/GID", true, 13},
        {"/OTF/EBLC/bitmapSizeTable#0/strike#1/imageSize", false, 7},
        {"/OTF/EBLC/bitmapSizeTable#0/strike#1/imageOffset", false, 7},
        {"/OTF/EBLC/bitmapSizeTable#0/strike#1/metrics/width", false, 9},
        {"/OTF/EBLC/bitmapSizeTable#0/strike#1/metrics/horiAdvance", true, 10},
        {"/OTF/EBLC/bitmapSizeTable#1/strike#0/metrics/vertBearingX", true, -1},
        {"/OTF/EBDT/Data#4/bitmaps", false, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        QZOVffNode *n = file.findNode(c.path);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->isReadOnly(), !c.writable);
        EXPECT_EQ(file.intValue(c.path), c.value);
    }
    auto *strikes = qobject_cast<QZOVffEBLCBitmapSizeTable *>(file.findNode("/OTF/EBLC/bitmapSizeTable"));
    ASSERT_NE(strikes, nullptr);
    EXPECT_EQ(strikes->columnNames(), (std::vector<std::string>{"colorRef", "hori", "vert", "ppemX", "ppemY",
                                                                 "bitDepth", "flags", "strike"}));
    EXPECT_EQ(file.findNode("/OTF/EBDT/Data")->editFlags(),
              QZOVffNode::EditRemove | QZOVffNode::EditCopy | QZOVffNode::EditGrow);
}

// Damages the location table in three ways and opens the font. Each case must give its error
// message, and the save must write both tables with the bytes they had, damage included, instead
// of rebuilding them from a failed conversion.
TEST(EbdtNodes, DamagedLocationTableGivesAnErrorAndIsSavedAsRead)
{
    const EbdtPair good = buildEbdtPair(ebdtFixtureStrikes(true));
    const struct {
        const char *name;
        size_t keep; // bytes of the location table kept
        size_t at;
        uint32_t value;
        const char *message;
    } cases[] = {
        {"cut in the size tables", 60, 0, 0, "Extern to intern conversion of 'EBLC' table failed with error code 7006"},
        {"cut in a subtable", good.location.size() - 3, 0, 0,
         "Extern to intern conversion of 'EBLC' table failed with error code 7006"},
        {"image data past the data table", good.location.size(), 8 + 96 + 48 + 4, 0x7FFF0000,
         "'EBLC' entries point outside the bitmap data of 'EBDT' (error code 7006)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EbdtPair bad = good;
        // The first case keeps 60 of the 8 + 2 * 48 = 104 bytes of header and size records, which
        // ends 4 bytes into the second record. The last case keeps the full length and has four
        // bytes overwritten at 8 + 96 + 48 + 4 = 156, beyond the size records.
        bad.location.resize(c.keep);
        if (c.at)
            put32(bad.location, c.at, c.value);
        QTemporaryDir dir;
        const QString path = fontWithPair(dir, bad);
        {
            StdoutCapture out;
            QZOVffOTF file(path);
            QZOVffNode *node = file.findNode("/OTF/EBLC");
            ASSERT_NE(node, nullptr);
            node->loadChildren();
            // The result is not used: the lookup is there to make the tree try to load the damaged
            // entries before the save.
            file.findNode("/OTF/EBLC/bitmapSizeTable#0/strike#0/metrics");
            file.storeChildren();
            EXPECT_NE(out.take().find(c.message), std::string::npos) << out.take();
        }
        EXPECT_EQ(memberTable(path, -1, "EBLC"), bytesOf(bad.location));
        EXPECT_EQ(memberTable(path, -1, "EBDT"), bytesOf(bad.data));
    }
}
