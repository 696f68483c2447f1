/*
 * Builds small font trees by hand and compares the text that a dictionary's nodeComment() gives
 * for a list node with the text expected. A case table or a lambda supplies the values,
 * FixtureList puts them under its items, and selectItem() decides which item the comment is about.
 * The selection lives in the list, so it has to be set before nodeComment() is called; a list
 * without a current item yields a fallback text.
 */
#include "dictfixtures.h"

namespace {

// One row becomes one tree with a single record. The marker for a missing name ID is -1000 and not
// -1, because -1 is itself a case that must read as "invalid name ID".
struct Record {
    int platform;
    int encoding;
    int language;
    int nameId; // -1000: no name ID field, as in 'cmap'
    const char *expected;
};

// Name records and cmap subtables: platform, encoding, and for names the
// language and the name ID.
const Record kRecords[] = {
    {3, 1, 0x0409, 4, "Microsoft; Unicode BMP only; English, United States; Full font name"},
    {3, 10, 0, -1000, "Microsoft; Unicode full repertoire"},
    {3, 7, 0, -1000, "Microsoft; unknown encoding"},
    {0, 4, 0, -1000, "Unicode; 2.0+ semantics, full repertoire"},
    {0, 6, 0, -1000, "Unicode; unknown encoding"},
    {2, 0, 0, -1000, "ISO; unknown encoding"},
    {7, 0, 0, -1000, "unknown platform; unknown encoding"},
    // Platform 0 names no language, even for an ID that a table holds.
    {0, 3, 0, 1, "Unicode; 2.0+ semantics, BMP only; unknown language; Font Family name"},
    {1, 0, 0, 15, "Macintosh; Roman; English; Reserved"},
    {1, 32, 94, 23, "Macintosh; Uninterpreted; Esperanto; Reserved"},
    {1, 25, 128, 256, "Macintosh; Chinese (Simplified); Welsh; font-specific name"},
    {1, 0, 150, 18, "Macintosh; Roman; Azerbaijani (Roman script); Compatible Full"},
    {1, 0, 95, 19, "Macintosh; Roman; unknown language; Sample text"},
    {1, 0, 151, 20, "Macintosh; Roman; unknown language; PostScript CID findfont name"},
    {3, 1, 0x0448, 22, "Microsoft; Unicode BMP only; Oriya, India; WWS (weight/width/slope) subfamily name"},
    {3, 1, 0x0488, 0, "Microsoft; Unicode BMP only; Wolof, Senegal; Copyright notice"},
    {3, 1, 0x540A, -1, "Microsoft; Unicode BMP only; Spanish, United States; invalid name ID"},
    {3, 1, 0x0009, 5, "Microsoft; Unicode BMP only; unknown language; Version string"},
    {3, 1, 0x0429, 5, "Microsoft; Unicode BMP only; unknown language; Version string"},
    {3, 1, 0x0486, 6, "Microsoft; Unicode BMP only; K'iche, Guatemala; Postscript name"},
    {3, 1, 0x0414, 6, "Microsoft; Unicode BMP only; Norwegian (Bokmal), Norway; Postscript name"},
    {3, 1, 0x180C, 6, "Microsoft; Unicode BMP only; French, Principality of Monoco; Postscript name"},
};

// Runs the rows under both catalogues against the same English text, so these parts have to stay
// English under "jp" too. A 'cmap' row expects two parts, platform and encoding; a 'name' row
// expects four.
TEST(TableComments, RecordsNamePlatformEncodingLanguageAndNameId)
{
    for (const char *catalogue : {"en", "jp"}) {
        CatalogueFixture cat{QLatin1String(catalogue)};
        for (const Record &r : kRecords) {
            // Declared inside the loop, so that a record from one row can't turn up in the tree of
            // the next.
            FixtureFile root;
            auto *otf = new FixtureNode(&root, "OTF");
            const char *table = r.nameId == -1000 ? "cmap" : "name";
            // Capturing r by reference holds because it refers to an element of the static
            // kRecords.
            auto *list = new FixtureList(new FixtureTable(otf, table, table), "List", 1, [&r](FixtureList *l, uint32_t) {
                intValue(l, "platformID", 10, r.platform);
                intValue(l, "encodingID", 10, r.encoding);
                // Written for 'cmap' rows as well, although their expected text has no language
                // part.
                intValue(l, "languageID", 10, r.language);
                if (r.nameId != -1000)
                    intValue(l, "nameID", 13, r.nameId);
            });
            // Without a current record there is nothing to name.
            EXPECT_EQ(cat.dict->nodeComment(list), std::string(catalogue) == "en"
                                                       ? QStringLiteral("no further information")
                                                       : QString::fromUtf8("情報がありません"));
            // The same list must now give the full text, so this has to follow the check above.
            // The condition below looks at the encoding ID alone: under "jp" a row with encoding 4
            // is skipped whatever its platform.
            list->selectItem(0);
            // Under the Japanese catalogue only the encoding of 2.0+ full repertoire reads otherwise.
            if (std::string(catalogue) == "en" || r.encoding != 4)
                EXPECT_EQ(cat.dict->nodeComment(list), QString::fromLatin1(r.expected)) << catalogue << " " << r.expected;
        }
    }
}

TEST(TableComments, MacintoshGreekAndThaiStayEnglishUnderJapanese)
{
    CatalogueFixture cat{QStringLiteral("jp")};
    // An English text would prove little if the Japanese catalogue had failed to load, so the test
    // stops here in that case.
    ASSERT_TRUE(cat.loaded);
    FixtureFile root;
    auto *list = new FixtureList(new FixtureTable(new FixtureNode(&root, "OTF"), "name", "name"), "List", 2,
                                 [](FixtureList *l, uint32_t n) {
                                     intValue(l, "platformID", 10, 1);
                                     intValue(l, "encodingID", 10, 0);
                                     // Item 0 gets language 14, Greek, and item 1 gets 22, Thai.
                                     intValue(l, "languageID", 10, n ? 22 : 14);
                                     intValue(l, "nameID", 10, 1);
                                 });
    list->selectItem(0);
    EXPECT_EQ(cat.dict->nodeComment(list), QStringLiteral("Macintosh; Roman; Greek; Font Family name"));
    // Moving the selection on the same list must change the comment: nothing of item 0 may remain.
    list->selectItem(1);
    EXPECT_EQ(cat.dict->nodeComment(list), QStringLiteral("Macintosh; Roman; Thai; Font Family name"));
}

// Keeps the required order, selection first and comment second. The item stays selected
// afterwards, and -1 stands for no item.
QString commentOfItem(CatalogueFixture &cat, FixtureList *list, int item)
{
    list->selectItem(item);
    return cat.dict->nodeComment(list);
}

TEST(TableComments, PostGaspPointsAndDirectoryEntries)
{
    CatalogueFixture cat{QStringLiteral("en")};
    FixtureFile root;
    auto *otf = new FixtureNode(&root, "OTF");
    // The two values checked below lie on either side of the border: 257 is the last index of the
    // Macintosh standard names, 258 the first that belongs to the font.
    FixtureList *post = valueList(new FixtureTable(otf, "post", "post"), "List", "glyphNameIndex", {257, 258, 0x10005});
    EXPECT_EQ(commentOfItem(cat, post, 0), QStringLiteral("Macintosh standard name"));
    EXPECT_EQ(commentOfItem(cat, post, 1), QStringLiteral("Font specific name"));

    // Pairs of upper ppem limit and behaviour flags. 0x000A is 0x8 + 0x2, symmetric smoothing and
    // grayscale; 0x000F sets all four known flags; 0x0010 sets none of them and so reads as
    // unknown.
    const std::vector<std::pair<int, int>> ranges = {{8, 0x000A}, {9, 0x0010}, {65535, 0}, {20, 0x000F}};
    // The lambda holds its own copy of the ranges, so filling an item doesn't depend on the local
    // vector.
    auto *gasp = new FixtureList(new FixtureTable(otf, "gasp", "gasp"), "List", uint32_t(ranges.size()),
                                 [ranges](FixtureList *l, uint32_t n) {
                                     intValue(l, "rangeMaxPPEM", 10, ranges[n].first);
                                     intValue(l, "rangeGaspBehaviour", 10, ranges[n].second);
                                 });
    EXPECT_EQ(commentOfItem(cat, gasp, 0), QStringLiteral("grayscale, symmetric smoothing, ppem<=8"));
    EXPECT_EQ(commentOfItem(cat, gasp, 1), QStringLiteral("unknown behaviour, ppem<=9"));
    // Flags of 0 are a valid setting with a text of their own, not an unknown behaviour.
    EXPECT_EQ(commentOfItem(cat, gasp, 2), QStringLiteral("no gridfit, no grayscale, no smoothing, ppem<=65535"));
    EXPECT_EQ(commentOfItem(cat, gasp, 3),
              QStringLiteral("gridfit, grayscale, symmetric gridfit, symmetric smoothing, ppem<=20"));
    EXPECT_EQ(commentOfItem(cat, gasp, -1), QStringLiteral("no further information"));

    auto *glyf = new FixtureTable(otf, "glyf", "glyf");
    auto *glyphs = new FixtureList(glyf, "List", 1, [](FixtureList *l, uint32_t) {
        // Bit 0 alone decides between on and off curve: 0x21 has another bit set as well and still
        // reads as on curve.
        valueList(new FixtureNode(l, "glyphData"), "Points", "flags", {1, 0, 0x21});
    });
    glyphs->selectItem(0);
    // The cast gives null both for a path that leads nowhere and for a node that is no list; the
    // assertion then ends the test before the pointer is used.
    auto *points = qobject_cast<QZOVffList *>(root.findNode("/OTF/glyf/List#0/glyphData/Points"));
    ASSERT_NE(points, nullptr);
    // The downcast holds because valueList() made this node, and it returns a FixtureList.
    EXPECT_EQ(commentOfItem(cat, static_cast<FixtureList *>(points), 0), QStringLiteral("on curve"));
    EXPECT_EQ(commentOfItem(cat, static_cast<FixtureList *>(points), 1), QStringLiteral("off curve"));
    EXPECT_EQ(commentOfItem(cat, static_cast<FixtureList *>(points), 2), QStringLiteral("on curve"));

    // The directory entry of 'OS/2' is described by its key without the slash.
    auto *entries = new FixtureList(otf, "TDEntry", 2, [](FixtureList *l, uint32_t n) {
        new QZOVffValue(l, QString::fromLatin1(n ? "'OS/2'" : "'head'"), "tag");
    });
    // The expected text comes from the same dictionary, so the catalogue's wording may change
    // without breaking the test. What is checked is the key: the quotes around the tag go, and
    // 'OS/2' becomes OS2.
    EXPECT_EQ(commentOfItem(cat, entries, 1), cat.dict->nodeDescription(QStringLiteral("OS2")));
    EXPECT_EQ(commentOfItem(cat, entries, 0), cat.dict->nodeDescription(QStringLiteral("head")));
}

// Code, glyph name, comment: the standard encoding and CFF's predefined
// Expert Encoding (not the Macintosh expert table).
const struct {
    // The code is no field of the tree: it is the index of the item to select.
    int code;
    const char *glyph;
    // For a custom encoding the text also shows what the predefined ones hold at that code. With B
    // at 65 these are A and asuperior.
    const char *expected;
} kEncodingCases[] = {
    {65, "A", "Standard Encoding."},
    {32, "space", "Standard or Expert Encoding."},
    {97, "Asmall", "Expert Encoding."},
    {65, "asuperior", "Expert Encoding."},
    {35, "numbersign", "Standard Encoding."},
    // MacExpert puts centoldstyle at 35 and asuperior at 129; CFF's Expert Encoding does not.
    {35, "centoldstyle", "custom-encoding; std=numbersign, exp=.notdef."},
    {129, "asuperior", "custom-encoding; std=.notdef, exp=.notdef."},
    {162, "centoldstyle", "Expert Encoding."},
    {255, "Ydieresissmall", "Expert Encoding."},
    {251, "germandbls", "Standard Encoding."},
    {65, "B", "custom-encoding; std=A, exp=asuperior."},
    {0, ".notdef", "Standard or Expert Encoding."},
    {300, "x", "no further information"},
};

// Selects the item whose index is the code and expects the glyph name to be looked up in both
// predefined encodings. One match names that encoding, two matches name both, as for space at 32,
// and no match gives the custom text.
TEST(TableComments, CffEncodingCodesAgainstThePredefinedEncodings)
{
    CatalogueFixture cat{QStringLiteral("en")};
    for (const auto &c : kEncodingCases) {
        FixtureFile root;
        auto *cff = new FixtureTable(new FixtureNode(&root, "OTF"), "CFF ", "CFF ");
        // With 301 items, code 300 is a real item, so its fallback text comes from the code lying
        // beyond 255 and not from a missing item. Every item would get the same glyph name, which
        // leaves the index as the one thing that varies.
        auto *list = new FixtureList(cff, "Encoding", 301, [&c](FixtureList *l, uint32_t) {
            new QZOVffValue(l, QString::fromLatin1(c.glyph), "id");
        });
        EXPECT_EQ(commentOfItem(cat, list, c.code), QString::fromLatin1(c.expected)) << c.code << " " << c.glyph;
    }
}

TEST(TableComments, ColourRecordsAndPalettes)
{
    CatalogueFixture cat{QStringLiteral("en")};
    FixtureFile root;
    auto *cpal = new FixtureTable(&root, "CPAL", "CPAL");
    // The comment on a palette counts the items of the colorRecords list nested in it, here 3.
    auto *palettes = new FixtureList(new FixtureStruct(cpal, "Struct"), "palettes", 1, [](FixtureList *l, uint32_t) {
        new FixtureList(l, "colorRecords", 3, [](FixtureList *c, uint32_t) {
            intValue(c, "red", 10, 1);
        });
    });
    EXPECT_EQ(commentOfItem(cat, palettes, 0), QStringLiteral("array of 3 colors"));
    auto *records = qobject_cast<QZOVffList *>(root.findNode("/CPAL/Struct/palettes#0/colorRecords"));
    ASSERT_NE(records, nullptr);
    // For a single record the text is fixed: it doesn't show the values, so filling red alone is
    // enough.
    records->selectItem(2);
    EXPECT_EQ(cat.dict->nodeComment(records), QStringLiteral("RGBA color values"));
    // Dropping the selection must bring back the fallback text, even after a comment was given for
    // an item.
    records->unselectItem();
    EXPECT_EQ(cat.dict->nodeComment(records), QStringLiteral("no further information"));
}

} // namespace
