// The readers of the listing-only tables and the shared conversions.
#include "layoutlistingfixture.h"

#include "ttdumpreaders.h"

namespace {

// Adding an unsigned low half to a signed high half is what makes negative fractions right:
// 0xFFFE8000 is -2 plus 0x8000/65536, which gives -1.5 and not -2.5.
TEST(ListingReaders, FixedNumbersTakeTheSignedHighAndUnsignedLowHalf)
{
    const std::pair<uint32_t, double> cases[] = {
        {0x00010000, 1.0}, {0xFFFF0000, -1.0}, {0x00008000, 0.5}, {0xFFFE8000, -1.5}, {0x00018000, 1.5},
    };
    for (auto [value, expected] : cases) {
        // The start value 99 matches no expected result, so a conversion that leaves the output
        // alone fails.
        double out = 99;
        SfntFixedToDouble(int32_t(value), &out);
        EXPECT_EQ(out, expected) << std::hex << value;
    }
}

// Latin-1 units keep their value, a few typographic ones move to their Windows byte (0x2019
// becomes 0x92), and units without an entry give '*', even 0x20AC and 0x017D.
TEST(ListingReaders, WindowsAnsiKeepsLatin1AndMapsTheTypographicCharacters)
{
    const std::pair<uint16_t, uint8_t> cases[] = {
        {0x0041, 0x41}, {0x0085, 0x85}, {0x00E9, 0xE9}, {0x2019, 0x92}, {0x2212, 0x2D},
        {0x0178, 0x9F}, {0x20AC, '*'},  {0x017D, '*'},  {0x4E00, '*'},
    };
    for (auto [unit, byte] : cases)
        EXPECT_EQ(unicodeToWindowsAnsi(unit), byte) << std::hex << unit;
}

// A 'name' table of format 0 with the records given as (platform, nameID, UTF-16 text).
Bytes nameTable(const std::vector<std::tuple<uint16_t, uint16_t, std::u16string>> &records, uint16_t format = 0)
{
    Bytes b(6 + 12 * records.size());
    put16(b, 0, format);
    put16(b, 2, uint16_t(records.size()));
    // The string area starts where the records end, so this must be taken before the strings are
    // appended.
    put16(b, 4, uint16_t(b.size()));
    uint16_t at = 0;
    Bytes strings;
    for (size_t i = 0; i < records.size(); ++i) {
        const auto &[platform, id, text] = records[i];
        const size_t r = 6 + 12 * i;
        put16(b, r, platform);
        put16(b, r + 2, platform == 3 ? 1 : 0);
        put16(b, r + 6, id);
        put16(b, r + 8, uint16_t(text.size() * 2));
        // The offset counts from the start of the string area, not from the start of the table.
        put16(b, r + 10, at);
        for (char16_t u : text) {
            strings.push_back(uint8_t(u >> 8));
            strings.push_back(uint8_t(u));
        }
        at = uint16_t(at + text.size() * 2);
    }
    b.insert(b.end(), strings.begin(), strings.end());
    return b;
}

// The text passes through the Windows conversion first: 0x2019 becomes 0x92, whose high bit is
// set, and turns into a blank, while 0x20AC has already become a plain '*' and stays. A size of 4
// leaves room for three characters and the closing zero, and an unknown ID is no error but an
// empty text.
TEST(ListingReaders, NameStringsTurnWindowsTextIntoBlanksWhereTheHighBitIsSet)
{
    MemFont font({{"name", nameTable({{3, 256, u"Ann\u2019s \u20ACuro"}, {3, 257, u"Swash"}})}});
    struct Case {
        int id;
        uint32_t size;
        SfntStatus status;
        std::string text;
    };
    const Case cases[] = {
        {256, 64, 0, "Ann s *uro"},
        {257, 64, 0, "Swash"},
        {257, 4, 0, "Swa"},
        {300, 64, 0, ""},
    };
    for (const Case &c : cases) {
        char text[64] = "stale";
        EXPECT_EQ(SfntNameStringById(font.get(), c.id, text, c.size), c.status) << c.id;
        EXPECT_EQ(std::string(text), c.text) << c.id;
    }
    MemFont none({});
    char text[8] = "stale";
    EXPECT_EQ(SfntNameStringById(none.get(), 256, text, sizeof text), 11);
    EXPECT_EQ(std::string(text), "");
}

TEST(ListingReaders, ShortTablesGiveAStatusAndFreeWhatWasRead)
{
    // The strings take 8 and 6 bytes, so dropping the last 2 bytes cuts into "Mac" and leaves
    // "Text" whole.
    const Bytes name = nameTable({{3, 256, u"Text"}, {1, 257, u"Mac"}});
    // One record's text lies past the end.
    NameStrings *names = nullptr;
    EXPECT_EQ(SfntNameTableDecode(name.data(), uint32_t(name.size() - 2), &names), 7006);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->count, 1);
    EXPECT_STREQ(reinterpret_cast<char *>(names->records[0].string), "Text");
    // The partly filled result still belongs to the caller after a 7006 status, so it is freed
    // before the pointer is used again.
    SfntFreeName(&names);
    EXPECT_EQ(SfntNameTableDecode(nameTable({}, 1).data(), 6, &names), 7015);
    SfntFreeName(&names);
    EXPECT_EQ(names, nullptr);

    // Header, two ratios of 4 bytes with a 2-byte offset each, a 4-byte group head and one 6-byte
    // entry: 28 bytes, with the group at 6 + 12 = 18.
    Bytes vdmx(6 + 2 * 6 + 4 + 6);
    put16(vdmx, 2, 1);
    put16(vdmx, 4, 2); // two ratios
    put16(vdmx, 14, 18); // both at one group
    put16(vdmx, 16, 18);
    put16(vdmx, 18, 1); // one entry
    vdmx[20] = 8;
    vdmx[21] = 8;
    put16(vdmx, 22, 8);
    put16(vdmx, 24, 7);
    put16(vdmx, 26, uint16_t(-2));
    VdmxTable *v = nullptr;
    ASSERT_EQ(SfntExtIntVDMX(vdmx.data(), &v, uint32_t(vdmx.size())), 0);
    ASSERT_EQ(v->numRatios, 2);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(v->groups[i].recs, 1);
        EXPECT_EQ(v->groups[i].entries[0].yMax, 7);
        EXPECT_EQ(v->groups[i].entries[0].yMin, -2);
    }
    SfntFreeVDMX(&v);
    EXPECT_EQ(SfntExtIntVDMX(vdmx.data(), &v, uint32_t(vdmx.size() - 1)), 7006);
    SfntFreeVDMX(&v);
    EXPECT_EQ(v, nullptr);

    Bytes hdmx(8 + 2 * 4);
    put16(hdmx, 2, 2);
    put32(hdmx, 4, 4);
    hdmx[8] = 12;
    hdmx[12] = 13;
    HdmxTable *h = nullptr;
    EXPECT_EQ(SfntExtIntHdmx(hdmx.data(), &h, 0, uint32_t(hdmx.size())), 0);
    EXPECT_EQ(h->records[1].pixelSize, 13);
    SfntFreeHdmx(&h);
    // Three glyphs need 2 + 3 = 5 bytes, but each record holds 4.
    EXPECT_EQ(SfntExtIntHdmx(hdmx.data(), &h, 3, uint32_t(hdmx.size())), 7006);
    SfntFreeHdmx(&h);

    // The count says 3 and two values follow. The same six bytes serve below as a 'post' header
    // that is too short.
    const uint8_t ltsh[] = {0, 0, 0, 3, 1, 2};
    LtshTable *t = nullptr;
    EXPECT_EQ(SfntExtIntLTSH(ltsh, &t, sizeof ltsh), 7006);
    SfntFreeLTSH(&t);
    PostHeader *p = nullptr;
    EXPECT_EQ(SfntPostHeaderDecode(ltsh, &p, sizeof ltsh), 7006);
    SfntPostHeaderFree(&p);
    EXPECT_EQ(p, nullptr);
}

TEST(ListingReaders, BitTestsAnswer0OutsideTheSixteenBits)
{
    EXPECT_EQ(btest(0x8001, 0), 1);
    EXPECT_EQ(btest(0x8001, 15), 1);
    EXPECT_EQ(btest(0x8001, 1), 0);
    testing::internal::CaptureStderr();
    // All bits of -1 are set, so the 0 can come only from the range check on the bit number.
    EXPECT_EQ(btest(-1, 16), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "btest : Bad bitnumber : 16\n");
    uint32_t v = 5;
    SfntAlignToLong(&v);
    EXPECT_EQ(v, 8u);
}

} // namespace
