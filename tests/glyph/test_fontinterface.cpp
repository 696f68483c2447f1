/*
 * Exercises the glyph id and code value types, the defaults of the font interface, and the
 * searches, URLs and code lists that the interface builds on a few virtual methods. ListFont
 * answers those virtual methods from a plain vector, so a test chooses glyph ids, flags and layout
 * directly and then calls the inherited methods. Layout supplies a small in-memory character table
 * that a ListFont refers to by pointer, so it has to live as long as the font uses it. Most tests
 * run a table of cases through one loop and pass a label or the input to the assertion, which
 * identifies the failing row.
 */
#include "chatable.h"
#include "qzovfffont.h"
#include "uclist.h"
#include "zovgid.h"

#include <gtest/gtest.h>

#include <QUrl>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A font whose char index i carries gids[i].
class ListFont : public QZOVffFont
{
public:
    // The default argument allows ListFont() as a font without glyphs, which several tests use for
    // the empty case.
    explicit ListFont(std::vector<ZOVGid> list = {}) : gids(std::move(list)) {}
    int glyphCount(int) override { return int(gids.size()); }
    ZOVGid gid(int charIndex, int) override
    {
        // The sign is tested before the cast, since a negative index cast to size_t would become
        // huge. An index outside the list yields a default-constructed id, which is not valid.
        return charIndex >= 0 && size_t(charIndex) < gids.size() ? gids[size_t(charIndex)] : ZOVGid();
    }
    int charIndex(ZOVGid g, int) override
    {
        // Linear search from the front, so a repeated id reports its first position: with {3, 8,
        // 8, 10}, id 8 gives index 1. Ids of different types compare unequal, so names and numbers
        // can share a list.
        for (size_t i = 0; i < gids.size(); ++i)
            if (gids[i] == g)
                return int(i);
        // The result -1 marks an id the font lacks; it shows up in generated glyph names such as
        // F2C-1.
        return -1;
    }
    int fontFlags(int) override { return flags; }
    const ChaTable *characterLayout() override { return table; }

    std::vector<ZOVGid> gids;
    int flags = 0;
    // Borrowed, not owned. While it is null the font has no character layout, and key lookups
    // report that nothing was found.
    const ChaTable *table = nullptr;
};

std::vector<ZOVGid> numbers(std::initializer_list<uint32_t> values)
{
    std::vector<ZOVGid> out;
    for (uint32_t v : values)
        out.push_back(ZOVGid(v));
    return out;
}

std::string text(const QString &s)
{
    return s.toStdString();
}

// What postMessage writes while no application object exists.
struct Posted {
    // Capturing starts on construction and ends in take(). Google Test permits one stdout capture
    // at a time, so an object has to be taken before the next one is created.
    Posted() { testing::internal::CaptureStdout(); }
    std::string take() { return testing::internal::GetCapturedStdout(); }
};

// The id of a column name of the layout files' name table.
int32_t chaId(const char *name)
{
    // Ids are looked up by name so that the tests don't depend on their numeric values. Ids
    // without a name are skipped, and -1 is returned when no id matches.
    for (int32_t id = 0; id < CHA_UNKNOWN; ++id)
        if (const char *n = chatab_id_name(id); n && strcmp(n, name) == 0)
            return id;
    return -1;
}

// A character layout of four rows: glyph ids, names, Unicode values and
// CIDs; the last row names a glyph the font lacks.
struct Layout {
    // The four arrays run in parallel, one element per row: row 1 is glyph 1, named A, with
    // Unicode 0x41 and CID 10.
    int32_t glyphs[4] = {0, 1, 2, 7};
    const char *names[4] = {".notdef", "A", "B", "Z"};
    int32_t unicodes[4] = {0, 0x41, 0x42, 0x5A};
    int32_t cids[4] = {0, 10, 11, 12};
    // The columns point into this object's own arrays and the table points to the columns, so a
    // Layout must be used in place; a copy would still refer to the arrays of the first object.
    ChaColumn columns[4];
    ChaTable table{};
    Layout()
    {
        // Column order matters to the expected values. GlyInd is the default key column and is
        // left out of the key list, so PSName, UNINum and CID become keys 0, 1 and 2.
        columns[0] = {chaId("GlyInd"), const_cast<char *>("GlyInd"), glyphs};
        columns[1] = {chaId("PSName"), const_cast<char *>("PSName"), names};
        columns[2] = {chaId("UNINum"), const_cast<char *>("UNINum"), unicodes};
        columns[3] = {chaId("CID"), const_cast<char *>("CID"), cids};
        // Key names show just the last path component, so the tests expect latin.cha without the
        // directories.
        table.pchName = const_cast<char *>("/tmp/layouts/latin.cha");
        table.sNoOfKeys = 4;
        table.lNoOfEntries = 4;
        table.pChaColomn = columns;
    }
};

// Flattens a list to (code, glyph id) pairs in list order, so one comparison checks content,
// sorting and length. It reads only the number of each code, so it suits lists keyed by numbers; a
// glyph id that is a name would appear as -1.
std::vector<std::pair<uint32_t, int64_t>> entriesOf(const ZOVCodeGidList &list)
{
    std::vector<std::pair<uint32_t, int64_t>> out;
    for (uint32_t i = 0; i < list.count(); ++i) {
        const uclValue c = list.codeAt(i);
        out.emplace_back(c.number, ZOVGid::fromValue(list.gidAt(i)).number());
    }
    return out;
}

} // namespace

TEST(GlyphId, TextFormsStatesAndCodes)
{
    struct Case {
        const char *what;
        ZOVGid gid;
        const char *text;
        bool valid;
        // Signed 64 bits keep every unsigned 32-bit id apart from -1, the result for an id that is
        // not a number. State 0 shows why: its number is 0xFFFFFFFF, which would equal -1 in 32
        // bits.
        int64_t number;
        int32_t codeType;
    } cases[] = {
        {"number", ZOVGid(65u), "   65 = 0x00000041", true, 65, ZOVCode::Number},
        {"wide number", ZOVGid(0xFFFFFFFEu), "4294967294 = 0xfffffffe", true, 0xFFFFFFFEll, ZOVCode::Number},
        {"name", ZOVGid("alpha"), "alpha", true, -1, ZOVCode::String},
        {"state 0", ZOVGid::ofState(0), "4294967295 = 0xffffffff", true, 0xFFFFFFFFll, ZOVCode::Number},
        {"state 2", ZOVGid::ofState(2), "", true, -1, ZOVCode::String},
        {"state 1", ZOVGid::ofState(1), "invalid type 3", false, -1, ZOVCode::Unset},
        {"state 3", ZOVGid::ofState(3), "invalid type 3", false, -1, ZOVCode::Unset},
        {"null pointer", ZOVGid(static_cast<const ZOVGid *>(nullptr)), "invalid type 3", false, -1, ZOVCode::Unset},
    };
    for (const Case &c : cases) {
        // The longest text expected here, "4294967294 = 0xfffffffe", has 23 characters and needs
        // 24 bytes with its terminator.
        char buffer[32];
        EXPECT_STREQ(c.gid.toText(buffer, sizeof buffer), c.text) << c.what;
        EXPECT_EQ(c.gid.isValid(), c.valid) << c.what;
        EXPECT_EQ(c.gid.number(), c.number) << c.what;
        EXPECT_EQ(c.gid.toCode().type(), c.codeType) << c.what;
    }
    // Six bytes hold five characters and the terminator, so the decimal part of 12345 fits and the
    // rest of the text is cut off. The result must still be terminated.
    char tiny[6];
    EXPECT_STREQ(ZOVGid(12345u).toText(tiny, sizeof tiny), "12345");
}

// Numbers sort before names and names before unset ids; the value decides only within one type.
// The row with 0x80000000 would fail if numbers were compared as signed, because that value would
// turn negative and sort before 1.
TEST(GlyphId, OrderByTypeThenValue)
{
    struct Case {
        ZOVGid a, b;
        int order;
    } cases[] = {
        {ZOVGid(3u), ZOVGid(8u), -1},
        {ZOVGid(0x80000000u), ZOVGid(1u), 1}, // unsigned
        {ZOVGid(0xFFFFFFFFu), ZOVGid("a"), -1}, // numbers before names
        {ZOVGid("b"), ZOVGid("a"), 1},
        {ZOVGid("a"), ZOVGid("a"), 0},
        {ZOVGid("z"), ZOVGid(), -1}, // unset after everything
        {ZOVGid(), ZOVGid::ofState(1), 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.a.compare(c.b), c.order);
        // The operators have to agree with compare(), and swapping the operands has to flip the
        // sign exactly. The expected results are exactly -1, 0 or 1, so negating the order is
        // enough for the swapped check.
        EXPECT_EQ(c.a == c.b, c.order == 0);
        EXPECT_EQ(c.a < c.b, c.order < 0);
        EXPECT_EQ(c.a > c.b, c.order > 0);
        EXPECT_EQ(c.b.compare(c.a), -c.order);
    }
}

TEST(GlyphCode, ConstructionQueriesAndOrder)
{
    EXPECT_EQ(ZOVCode::ofType(0).type(), ZOVCode::Number);
    // ofType() accepts the type as a number and leaves the value empty: a zero selector for type
    // 1, a null text for type 2. Type 7 gives an invalid code, just as a null source pointer does.
    EXPECT_EQ(ZOVCode::ofType(1).selector(), 0u);
    EXPECT_EQ(ZOVCode::ofType(2).text(), nullptr);
    EXPECT_FALSE(ZOVCode::ofType(7).isValid());
    EXPECT_FALSE(ZOVCode(static_cast<const ZOVCode *>(nullptr)).isValid());
    // A code followed by a selector. Copying through a pointer and going through the value form
    // must both keep the two parts, which the equality checks against this object confirm.
    const ZOVCode pair(0x4E00u, 0xFE00u);
    EXPECT_EQ(ZOVCode(&pair), pair);
    EXPECT_EQ(pair.number(), 0x4E00u);
    EXPECT_EQ(ZOVCode(5u).selector(), 0u);
    // A code that holds a name reports number 0, whereas ZOVGid::number() reports -1 for a name.
    // Callers therefore need type() to tell a named code from code 0.
    EXPECT_EQ(ZOVCode("x").number(), 0u);
    // The type is compared first, so the plain number 9 sorts before the pair (1, 0) although 9 is
    // larger. Among pairs the selector counts only when the codes are equal. Two codes without a
    // value compare as equal.
    struct Case {
        ZOVCode a, b;
        int order;
    } cases[] = {
        {ZOVCode(9u), ZOVCode(1u, 0u), -1},
        {ZOVCode(1u, 0xFE01u), ZOVCode(1u, 0xFE00u), 1},
        {ZOVCode(2u, 0u), ZOVCode(1u, 0xFFFFu), 1}, // the code before the selector
        {ZOVCode("b"), ZOVCode("a"), 1},
        {ZOVCode(0xFFFFFFFFu), ZOVCode(0u), 1},
        {ZOVCode(), ZOVCode::ofType(3), 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.a.compare(c.b), c.order);
        EXPECT_EQ(c.b.compare(c.a), -c.order);
    }
    // The list module's value form carries the same code back.
    EXPECT_EQ(ZOVCode::fromValue(pair.toValue()), pair);
    EXPECT_EQ(ZOVGid::fromValue(ZOVGid("n").toValue()), ZOVGid("n"));
}

TEST(FontInterface, DefaultsOfAFontThatOverridesNothing)
{
    // The base class can be instantiated itself, so each result below comes from its own
    // implementation rather than from an override.
    QZOVffFont font;
    EXPECT_EQ(font.fontCount(), -1);
    EXPECT_EQ(font.glyphCount(0), 0);
    EXPECT_FALSE(font.firstGid(0).isValid());
    // The generated name is F, the font index, C and the char index. This font has no glyphs, so
    // the index is -1 and the result is F2C-1. An id that is a name supplies its own text in place
    // of the index.
    EXPECT_EQ(text(font.glyphName(ZOVGid(5u), 2)), "F2C-1");
    EXPECT_EQ(text(font.glyphName(ZOVGid("a"), 1)), "F1Ca");
    EXPECT_EQ(text(font.fontName(3)), "Font 3");
    EXPECT_EQ(font.unitsPerEm(0), 1000);
    // Key index -1 stands for the glyph index itself and has a name even without a layout; index 0
    // would be the first layout key, which does not exist here.
    EXPECT_EQ(text(font.keyName(0, -1)), "Glyph Index (GID)");
    EXPECT_EQ(text(font.keyName(0, 0)), "invalid encoding at index 0");
    EXPECT_EQ(font.keyCount(0), 0);
    EXPECT_EQ(font.unicodeKey(0), -1);
    EXPECT_EQ(font.cidKey(0), -1);
    EXPECT_EQ(font.uvsKey(0), -1);
    EXPECT_EQ(text(font.encodingName(0, 0)), "Unknown Glyph Encoding");
    // With no name table to read, the caller's fallback is returned if there is one, otherwise a
    // text built from the font index and name id.
    EXPECT_EQ(text(font.nameString(1, 4, nullptr)), "font-index1-name-string-id4-not-available");
    const QString fallback = QStringLiteral("Fallback");
    EXPECT_EQ(text(font.nameString(1, 4, &fallback)), "Fallback");
    EXPECT_STREQ(font.defaultKeyName(), "GlyInd");
    EXPECT_FALSE(font.glyphListNode(0).owner());
    EXPECT_TRUE(font.glyphPath(0, 1).isEmpty());
    EXPECT_FALSE(font.gidByName(QStringLiteral("A"), 0).isValid());
    EXPECT_TRUE(font.glyphLabel(ZOVGid(1u), 0).isEmpty());
    // Starts as true so that the check below proves the call wrote false; an angle of 0 alone
    // could also be a real value.
    bool ok = true;
    EXPECT_EQ(font.italicAngle(0, &ok), 0);
    EXPECT_FALSE(ok);
    int fontIndex = 5, charIndex = 5;
    font.indicesFromPath("glyf/List#3", &fontIndex, &charIndex);
    EXPECT_EQ(fontIndex, -1);
    EXPECT_EQ(charIndex, -1);

    // Each output starts with a value that differs from the expected one, so an output the call
    // forgets to write is noticed.
    int count = 7, codeType = 0, variation = 9, width = 0;
    // Any non-null address serves here, since the pointer is only compared and not followed. The
    // call must reset it to null along with the count, even though it returns false.
    CmapMapping *entries = reinterpret_cast<CmapMapping *>(&count);
    bool isCmap = false;
    EXPECT_FALSE(font.encodingInfo(0, 0, &count, &entries, &codeType, &variation, &width, &isCmap));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(entries, nullptr);
    EXPECT_EQ(codeType, 4);
    EXPECT_EQ(variation, 0);
    EXPECT_EQ(width, 2);
    EXPECT_TRUE(isCmap);

    // Filled with 3 so that the zeros checked afterwards must have been written by the call. All
    // eleven values are cleared and the call still returns true.
    float values[11];
    for (float &v : values)
        v = 3;
    const int codes[11] = {}, gids[11] = {};
    EXPECT_TRUE(font.autohintingGuidelines(0, 1, 2, codes, gids, values));
    for (float v : values)
        EXPECT_EQ(v, 0);
}

TEST(FontInterface, DefaultFontMetricsScaleWithUnitsPerEm)
{
    ListFont font;
    font.flags = 0x22;
    struct Case {
        double upem;
        // The expected values follow the em size: for 2048 the third is -0.25 * 2048 = -512, the
        // fifth 0.75 * 2048 = 1536 and the last 0.2 * 2048 = 409.6. An em size of 0 is replaced by
        // 1000.
        double expected[11];
    } cases[] = {
        {0, {1000, 0, -250, 1000, 750, 500, -200, 500, -200, 500, 200}},
        {2048, {2048, 0, -512, 2048, 1536, 1024, -409.6, 1024, -409.6, 1024, 409.6}},
    };
    for (const Case &c : cases) {
        double v[11];
        // The first value is both input and output: it carries the em size in and comes back
        // unchanged, or as 1000 when it was 0. The other ten are pure outputs.
        v[0] = c.upem;
        int flags = 0;
        EXPECT_TRUE(font.fontMetrics(0, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9],
                                     &v[10], &flags));
        for (int i = 0; i < 11; ++i)
            EXPECT_DOUBLE_EQ(v[i], c.expected[i]) << "output " << i << " for " << c.upem;
        EXPECT_EQ(flags, 0x22);
        // The interface's own defaults give the same values, and no font flags.
        double d[11];
        d[0] = c.upem;
        // Set to -1 so that the 0 expected from the static defaults has to be written.
        // fontMetrics() above takes its flags from fontFlags() instead, hence 0x22 there.
        flags = -1;
        QZOVffFont::defaultFontMetrics(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7], &d[8], &d[9], &d[10],
                                       &flags);
        for (int i = 0; i < 11; ++i)
            EXPECT_DOUBLE_EQ(d[i], c.expected[i]) << "default output " << i << " for " << c.upem;
        EXPECT_EQ(flags, 0);
    }
}

TEST(FontInterface, UnimplementedWriteBacksSayWhatWasAsked)
{
    QZOVffFont font;
    struct Case {
        const char *message;
        // Wrapping each call lets methods with different signatures share one table. Boolean
        // results are converted to int, so 0 means false; glyphChanged() is the one row that
        // reports -1. An empty message means the call must print nothing.
        std::function<int()> call;
        int result;
    } cases[] = {
        {"[ERROR] setHorizontalMetrics(fid=1,cid=7,lsb=-12.5,adw=600) not yet implemented.\n",
         [&] { return int(font.setHorizontalMetrics(1, 7, -12.5, 600)); }, 0},
        {"[ERROR] setVerticalMetrics(fid=0,cid=3,tsb=12.5,adh=1000) not yet implemented.\n",
         [&] { return int(font.setVerticalMetrics(0, 3, 12.5, 1000)); }, 0},
        {"[ERROR] newGlyph(fontindex=2) not yet implemented.\n", [&] { return int(font.newGlyph(2)); }, 0},
        {"[ERROR] glyphVersionOriginal(fid=1,cid=2) not yet implemented.\n",
         [&] { return font.glyphVersionOriginal(1, 2); }, 0},
        {"[ERROR] glyphVersionCurrent(fid=1,cid=2) not yet implemented.\n",
         [&] { return font.glyphVersionCurrent(1, 2); }, 0},
        {"[ERROR] glyphChanged(fid=1,cid=2,incr=-3) not yet implemented.\n",
         [&] { return font.glyphChanged(1, 2, -3); }, -1},
        {"[ERROR] glyphFlags(fid=0,cid=9) not yet implemented.\n", [&] { return font.glyphFlags(0, 9); }, 0},
        {"[ERROR] setOutline(fid=0,cid=9,outline) not yet implemented.\n",
         [&] { return int(font.setOutline(0, 9, nullptr)); }, 0},
        {"[ERROR] setImage(fid=0,cid=9,image) not yet implemented.\n",
         [&] { return int(font.setImage(0, 9, nullptr)); }, 0},
        {"[ERROR] revertGlyph(fid=3,cid=4) not yet implemented.\n", [&] { return int(font.revertGlyph(3, 4)); }, 0},
        {"[ERROR] saveGlyph(fid=3,cid=4) not supported.\n", [&] { return int(font.saveGlyph(3, 4)); }, 0},
        {"", [&] { return int(font.setFontFlags(0, 0x80)); }, 0},
        {"", [&] { return int(font.attachCharacterLayout(QStringLiteral("/tmp/none.cha"))); }, 0},
    };
    for (const Case &c : cases) {
        // Capturing has to begin before the call and end before the result is checked, so that
        // only the text printed by this one call is compared.
        Posted posted;
        const int result = c.call();
        EXPECT_EQ(posted.take(), c.message);
        EXPECT_EQ(result, c.result) << c.message;
    }
}

TEST(FontInterface, AttachingByDefaultDetachesFirst)
{
    // Overrides only the detach hook, which shows that the default attach calls it through the
    // virtual method, exactly once, before reporting failure.
    struct Counting : QZOVffFont {
        void detachCharacterLayout() override { ++detaches; }
        int detaches = 0;
    } font;
    EXPECT_FALSE(font.attachCharacterLayout(QStringLiteral("/tmp/a.cha")));
    EXPECT_EQ(font.detaches, 1);
}

// charIndices() returns three groups: the positions of the nearest smaller id, of the wanted id,
// and of the nearest larger one. For id 10 in {3, 8, 8, 10, 12, 12} these are {1, 2}, {3} and {4,
// 5}. The ids 3 and 12 show that only the nearest value counts, with every position that carries
// it.
TEST(FontInterface, CharIndicesGroupAroundTheSearchedGlyph)
{
    typedef std::vector<unsigned> L;
    ListFont font(numbers({3, 8, 8, 10, 12, 12}));
    // Covers the type order inside one font: 5 at two positions, then a name, then an unset id.
    // Searching for "a" gives both fives as lower and "b" as upper, while an unset id as the
    // wanted one matches nothing at all.
    ListFont mixed({ZOVGid(5u), ZOVGid("b"), ZOVGid(), ZOVGid(5u)});
    struct Case {
        const char *what;
        ListFont *font;
        ZOVGid wanted;
        L lower, equal, upper;
    } cases[] = {
        {"present", &font, ZOVGid(10u), {1, 2}, {3}, {4, 5}},
        {"between", &font, ZOVGid(9u), {1, 2}, {}, {3}},
        {"below all", &font, ZOVGid(2u), {}, {}, {0}},
        {"above all", &font, ZOVGid(20u), {4, 5}, {}, {}},
        {"repeated", &font, ZOVGid(8u), {0}, {1, 2}, {3}},
        {"invalid", &font, ZOVGid(), {}, {}, {}},
        {"names sort above numbers", &mixed, ZOVGid(5u), {}, {0, 3}, {1}},
        {"unset sorts above names", &mixed, ZOVGid("a"), {0, 3}, {}, {1}},
        {"unset above the last name", &mixed, ZOVGid("c"), {1}, {}, {2}},
    };
    for (const Case &c : cases) {
        const IndexMatch m = c.font->charIndices(c.wanted, 0);
        EXPECT_EQ(m.lower, c.lower) << c.what;
        EXPECT_EQ(m.equal, c.equal) << c.what;
        EXPECT_EQ(m.upper, c.upper) << c.what;
    }
    EXPECT_TRUE(ListFont().charIndices(ZOVGid(1u), 0).upper.empty());
}

TEST(FontInterface, GlyphNamesFirstGidAndSetGidGoThroughTheFont)
{
    ListFont font(numbers({3, 8, 8, 10}));
    // Id 10 sits at char index 3, so the name ends in C3. The next line asks for id 4, which the
    // font lacks, and gets -1 in the same place.
    EXPECT_EQ(text(font.glyphName(ZOVGid(10u), 2)), "F2C3");
    EXPECT_EQ(text(font.glyphNameOfGid(4, 2)), "F2C-1");
    EXPECT_FALSE(font.firstGid(0).isValid());
    // Glyph id 0 is returned although it stands second in the list, while the font without id 0
    // gets an invalid result. The method thus looks for id 0 and does not take whatever comes
    // first.
    EXPECT_EQ(ListFont(numbers({7, 0})).firstGid(0), ZOVGid(0u));
    // The default setGid() stores nothing. It succeeds when the char index already carries the id,
    // as index 1 does with 8, and fails for a different id or an index beyond the list.
    EXPECT_TRUE(font.setGid(0, 1, ZOVGid(8u)));
    EXPECT_FALSE(font.setGid(0, 1, ZOVGid(9u)));
    EXPECT_FALSE(font.setGid(0, 99, ZOVGid(9u)));
    EXPECT_EQ(font.gidNumber(3, 0), 10);
    EXPECT_EQ(font.gidNumber(9, 0), -1);
    EXPECT_TRUE(font.hasGid(8, 0));
    EXPECT_FALSE(font.hasGid(9, 0));
}

TEST(FontInterface, CodeDisplayModeFromFlagBits)
{
    struct Case {
        // Two flag bits decide the mode: 0x80 alone gives 2 and 0x100 alone gives 4. With neither
        // or both of them set the mode is 1, so 0x1A1 ends up the same as 0x21. The lower bits
        // make no difference here.
        int flags, mode;
    } cases[] = {{0x21, 1}, {0xA1, 2}, {0x121, 4}, {0x1A1, 1}, {0, 1}};
    for (const Case &c : cases) {
        ListFont font;
        font.flags = c.flags;
        EXPECT_EQ(font.codeDisplayMode(0), c.mode) << std::hex << c.flags;
    }
}

TEST(FontInterface, CommaListsRoundTrip)
{
    ListFont font;
    // The fragment holds the font index followed by the ids, and the unset id is left out when
    // writing. Names are written but skipped when reading, so the round trip returns 5 and 7
    // without x.
    const QUrl url = font.commaListUrl(QStringLiteral("/tmp/fonts/a b.ttf"), 2,
                                       {ZOVGid(5u), ZOVGid("x"), ZOVGid(), ZOVGid(7u)});
    EXPECT_EQ(url.fragment().toStdString(), "2,5,x,7");
    QString path;
    int fontIndex = -9;
    // Holds an entry beforehand to show that parsing replaces the list instead of appending to it.
    QList<int> gids{99};
    QZOVffFont::parseCommaList(url, &path, &fontIndex, &gids);
    EXPECT_EQ(path.toStdString(), "/tmp/fonts/a b.ttf");
    EXPECT_EQ(fontIndex, 2);
    EXPECT_EQ(gids, (QList<int>{5, 7}));

    // The first field is the font index and falls back to 0 when absent or not a number; -1 is
    // accepted. Later fields that are empty or not decimal are skipped, so "1,,9," leaves 9 and
    // "-1,0x10,12" leaves 12.
    struct Case {
        const char *url;
        int font;
        std::vector<int> gids;
    } cases[] = {
        {"file:///tmp/f.ttf#2,5,x,7", 2, {5, 7}},
        {"file:///tmp/f.ttf", 0, {}},
        {"file:///tmp/f.ttf#3", 3, {}},
        {"file:///tmp/f.ttf#x,4", 0, {4}},
        {"file:///tmp/f.ttf#1,,9,", 1, {9}},
        {"file:///tmp/f.ttf#-1,0x10,12", -1, {12}},
    };
    for (const Case &c : cases) {
        int f = -9;
        QList<int> g{1};
        QZOVffFont::parseCommaList(QUrl(QString::fromLatin1(c.url)), nullptr, &f, &g);
        EXPECT_EQ(f, c.font) << c.url;
        EXPECT_EQ(std::vector<int>(g.begin(), g.end()), c.gids) << c.url;
    }
    // Every output is optional.
    QZOVffFont::parseCommaList(url, nullptr, nullptr, nullptr);
}

TEST(FontInterface, GidCodeListsAndMissingGids)
{
    // Unsorted, with a repeated and an unset id. The resulting list is sorted, contains 8 once,
    // drops the unset id, and uses each glyph id as its own code.
    ListFont font({ZOVGid(10u), ZOVGid(3u), ZOVGid(8u), ZOVGid(8u), ZOVGid()});
    ZOVCodeGidList list;
    EXPECT_TRUE(font.fillGidCodeList(0, &list));
    EXPECT_EQ(entriesOf(list), (std::vector<std::pair<uint32_t, int64_t>>{{3, 3}, {8, 8}, {10, 10}}));
    EXPECT_EQ(list.codeType(), UCLNumType);

    ZOVCodeGidList empty;
    EXPECT_FALSE(ListFont().fillGidCodeList(0, &empty));
    EXPECT_EQ(empty.count(), 0u);

    ListFont small(numbers({0, 1, 2}));
    ZOVCodeGidList codes;
    // The entries are written through the list module's own calls, between lock() and unlock();
    // the list is read again only after unlock().
    uclList *l = codes.lock();
    // Sets the size and moves back to the start, so that the following uclNextEntry() calls walk
    // through the four entries in order. The loop writes into those entries, hence an assertion
    // that stops the test on failure.
    ASSERT_EQ(uclSetCountRewind(l, 4), 0);
    const uint32_t gids[4] = {1, 99, 2, 50};
    for (uint32_t i = 0; i < 4; ++i) {
        uclItem *e = uclNextEntry(l);
        // Codes are written in ascending order from 0x41 to 0x44. Glyphs 99 and 50 are not in the
        // font, so codes 0x42 and 0x44 disappear and the remaining two keep their order.
        uclValueSetNumber(&e->code, 0x41 + i);
        uclGidSetNumber(&e->gid, gids[i]);
    }
    codes.unlock();
    small.removeMissingGids(0, &codes);
    EXPECT_EQ(entriesOf(codes), (std::vector<std::pair<uint32_t, int64_t>>{{0x41, 1}, {0x43, 2}}));
}

TEST(FontInterface, CharacterLayoutKeysNamesAndLabels)
{
    Layout layout;
    ListFont font(numbers({0, 1, 2}));
    // The layout is declared before the font, so it is destroyed after it and the borrowed pointer
    // stays valid throughout the test.
    font.table = &layout.table;
    EXPECT_EQ(font.defaultKeyColumn(), chaId("GlyInd"));
    EXPECT_EQ(font.keyColumns(), (std::vector<int>{chaId("PSName"), chaId("UNINum"), chaId("CID")}));
    EXPECT_EQ(font.keyCount(0), 3);
    EXPECT_EQ(font.unicodeKey(0), 1);
    EXPECT_EQ(font.cidKey(0), 2);
    // Key indices run from 0 to 2 here, so both neighbours of that range give -1. columnIdAt()
    // counts all four columns, so its first invalid position is 4.
    EXPECT_EQ(font.keyColumn(-1), -1);
    EXPECT_EQ(font.keyColumn(3), -1);
    EXPECT_EQ(font.columnIdAt(4), -1);
    EXPECT_EQ(font.columnId("INDEX"), 0);
    EXPECT_STREQ(font.columnName(0), "INDEX");
    EXPECT_EQ(font.columnName(9), nullptr);
    EXPECT_EQ(text(font.keyName(0, 1)), "latin.cha; UNINum");
    EXPECT_EQ(text(font.keyName(0, 5)), "latin.cha; invalid key at index 5");
    EXPECT_EQ(text(font.keyName(0, -1)), "Glyph Index (GID)");

    // The rows with an empty label need care: 5 is in no row, and 0x10001 would be mistaken for
    // glyph 1 if it were cut to 16 bits. A name used as an id gets no label either, even though A
    // occurs in the name column.
    struct Label {
        ZOVGid gid;
        const char *label;
    } labels[] = {
        {ZOVGid(1u), "A"},
        {ZOVGid(0u), ".notdef"},
        {ZOVGid(5u), ""},
        {ZOVGid(0x10001u), ""},
        {ZOVGid("A"), ""},
        {ZOVGid(), ""},
    };
    for (const Label &c : labels)
        EXPECT_EQ(text(font.glyphLabel(c.gid, 0)), c.label) << c.gid.number();

    // Only names in the PSName column count here. The form uni0041 is not resolved by gidByName();
    // gidFromGlyphName() handles such forms.
    struct ByName {
        const char *name;
        ZOVGid gid;
    } names[] = {
        {"B", ZOVGid(2u)},
        {"Z", ZOVGid()}, // glyph 7 is not in the font
        {"missing", ZOVGid()},
        {"uni0041", ZOVGid()},
    };
    for (const ByName &c : names)
        EXPECT_EQ(font.gidByName(QString::fromLatin1(c.name), 0), c.gid) << c.name;
}

TEST(FontInterface, CharacterLayoutCodeListsAndGlyphNameForms)
{
    Layout layout;
    ListFont font(numbers({0, 1, 2}));
    font.table = &layout.table;
    ZOVCodeGidList list;
    // The result 1 equals unicodeKey(0) for this layout. The row for 0x5A points to glyph 7, which
    // the font lacks, so three of the four rows arrive in the list.
    EXPECT_EQ(font.fillUnicodeCodeGidList(0, &list), 1);
    EXPECT_EQ(entriesOf(list), (std::vector<std::pair<uint32_t, int64_t>>{{0, 0}, {0x41, 1}, {0x42, 2}}));

    // The uni form is looked up in the Unicode column and the CID form in the CID column: CID10
    // leads to row 1 and so to glyph 1. Trailing characters as in CID10x spoil the match. GID5 is
    // taken literally, without asking whether the font has glyph 5, but a negative number is
    // refused.
    struct Case {
        const char *name;
        ZOVGid gid;
    } cases[] = {
        {"uni0042", ZOVGid(2u)}, {"uni005A", ZOVGid()}, {"CID10", ZOVGid(1u)}, {"CID10x", ZOVGid()},
        {"GID5", ZOVGid(5u)},    {"GID-3", ZOVGid()},   {"alpha", ZOVGid()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(font.gidFromGlyphName(QString::fromLatin1(c.name), 0), c.gid) << c.name;

    // Key index 9 does not exist, so the call prints an error. The capture must already be running
    // by then, and the list must stay empty.
    Posted posted;
    ZOVCodeGidList failed;
    EXPECT_FALSE(font.fillCodeGidList(0, 9, &failed));
    EXPECT_EQ(posted.take(), "[ERROR] Failed to fill code to gid list by CHA file code index 9.\n");
    EXPECT_EQ(failed.count(), 0u);

    ZOVCodeGidList none;
    // Without a layout there is no Unicode key, which is reported as -256 and not as -1, the value
    // unicodeKey() uses.
    EXPECT_EQ(ListFont().fillUnicodeCodeGidList(0, &none), -256);
    EXPECT_FALSE(ListFont().gidOfUnicode(0x41, 0).isValid());
    // The variation-sequence export's list: no variation key gives -256, the list untouched.
    EXPECT_EQ(font.fillUvsCodeGidList(0, &list), -256);
    // The three entries are those of the Unicode fill at the start of the test.
    EXPECT_EQ(list.count(), 3u);
}
