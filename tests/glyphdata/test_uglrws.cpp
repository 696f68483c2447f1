// Repositories over our outline font files and serialised record blocks:
// opened in character order, sorted and deduplicated, numbered for export,
// saved as character records, and real fonts taken through the export's
// order and read back.
#include "rwbcharacter.h"
#include "rwbconvert.h"
#include "rwbheader.h"
#include "rwbserial.h"
#include "rwsfontfile.h"
#include "sfntfile.h"
#include "sfntnum.h"
#include "uglafm.h"
#include "uglrepository.h"
#include "uglrws.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

struct TempDir {
    fs::path path;
    TempDir()
    {
        char pattern[] = "/tmp/uglrwsXXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string file(const char *name) const { return (path / name).string(); }
};

Bytes fileBytes(const std::string &name)
{
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A closed square of the given size, numbered.
RwbCharacter *square(int number, float size = 400)
{
    const int16_t types[5] = {12, 13, 13, 13, 13};
    const float x[5] = {100, 100 + size, 100 + size, 100, 100}, y[5] = {0, 0, size, size, 0};
    RwbCharacter *rec = rwb_new();
    EXPECT_EQ(rwb_set_points(rec, 5, types, x, y), 0);
    rwb_set_number_and_widths(rec, number, 700, 100);
    rwb_update_header(rec, 0, 1);
    return rec;
}

// A be file holding squares with these numbers, in this order.
void makeFile(const std::string &name, const std::vector<int> &numbers)
{
    RwsFontFile *f = rws_new(0);
    ASSERT_EQ(rws_open(f, name.c_str(), nullptr, RWS_READ_WRITE_CREATE), 0);
    for (int n : numbers) {
        RwbCharacter *rec = square(n, float(100 + n));
        EXPECT_EQ(rws_write_character(f, rec), 0);
        rwb_delete(&rec);
    }
    EXPECT_EQ(rws_flush(f), 0);
    rws_delete(&f);
}

// The serialised squares with these numbers, back to back.
Bytes recordBlock(const std::vector<int> &numbers)
{
    Bytes out;
    for (int n : numbers) {
        RwbCharacter *rec = square(n, 50);
        unsigned size = 0;
        EXPECT_EQ(rwb_serialize(rec, 1, nullptr, &size), 0);
        const size_t at = out.size();
        out.resize(at + size);
        EXPECT_EQ(rwb_serialize(rec, 1, reinterpret_cast<char *>(out.data() + at), &size), 0);
        rwb_delete(&rec);
    }
    return out;
}

std::vector<int> numbersOf(UGLRepository *r)
{
    std::vector<int> out;
    for (int g = 0; g < int(uglGetGlyphCount(r)); ++g)
        out.push_back(uglGetCharNumber(r, g));
    return out;
}

std::vector<int> fileNumbers(const std::string &name)
{
    RwsFontFile *f = rws_new(0);
    std::vector<int> out;
    if (rws_open(f, name.c_str(), nullptr, RWS_READ_ONLY) == 0)
        for (int i = 0; i < rws_get_character_count(f); ++i)
            out.push_back(rws_character_number(f, i));
    rws_delete(&f);
    std::sort(out.begin(), out.end());
    return out;
}

UGLRepository *openFile(const std::string &name, int mode = RWS_READ_WRITE)
{
    UGLRepository *r = nullptr;
    EXPECT_EQ(uglRwsFontOpen(name.c_str(), mode, &r), 0) << name;
    return r;
}

struct Pt {
    int x, y;
    bool on;
};

void put16(Bytes &b, int v)
{
    b.push_back(uint8_t((v >> 8) & 0xFF));
    b.push_back(uint8_t(v & 0xFF));
}

// A 'glyf' repository of n one-contour triangles.
UGLRepository *glyfRepository(int n)
{
    Bytes glyf, loca;
    for (int g = 0; g < n; ++g) {
        put16(loca, int(glyf.size() >> 16));
        put16(loca, int(glyf.size() & 0xFFFF));
        put16(glyf, 1);
        for (int k = 0; k < 4; ++k)
            put16(glyf, 0);
        put16(glyf, 2);
        put16(glyf, 0);
        for (int k = 0; k < 3; ++k)
            glyf.push_back(1);
        for (int v : {0, 100 + g, -50})
            put16(glyf, v);
        for (int v : {0, 0, 200})
            put16(glyf, v);
    }
    put16(loca, int(glyf.size() >> 16));
    put16(loca, int(glyf.size() & 0xFFFF));
    UGLRepository *r = nullptr;
    EXPECT_EQ(uglExtIntGlyfData(glyf.data(), uint32_t(glyf.size()), loca.data(), uint32_t(loca.size()), 1, 1000, &r),
              0);
    return r;
}

TEST(UglRws, OpensInCharacterOrder)
{
    TempDir dir;
    const std::string name = dir.file("a.be");
    makeFile(name, {5, 3, 9});
    UGLRepository *r = openFile(name);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(uglGetTargetType(r), int(UGL_SOURCE_FONTFILE));
    EXPECT_EQ(numbersOf(r), (std::vector<int>{3, 5, 9}));
    EXPECT_EQ(r->orderState, 0x3u);
    // Each glyph reads its own character.
    for (int g = 0; g < 3; ++g) {
        RwbCharacter *o = uglGetOutline(r, g, 0);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(rwb_get_number(o), numbersOf(r)[size_t(g)]);
        EXPECT_EQ(rwb_get_point_count(o), 5);
        uglReleaseOutline(r, g, &o);
    }
    EXPECT_EQ(uglFindGlyph(r, 5), 1);
    EXPECT_EQ(uglFindGlyph(r, 4), -1);
    EXPECT_EQ(uglFindCharNumber(r, -1, 0, 9), 2);
    uglDelete(&r);

    UGLRepository *missing = nullptr;
    EXPECT_NE(uglRwsFontOpen(dir.file("none.be").c_str(), RWS_READ_ONLY, &missing), 0);
    EXPECT_EQ(missing, nullptr);
}

// Records of a block beside the file's characters: sorting with duplicates
// removed keeps, of one number, an edited glyph over an unedited one and the
// block's record over the file's.
TEST(UglRws, SortRemovesDuplicatesKeepingTheLaterKind)
{
    TempDir dir;
    const std::string name = dir.file("b.be");
    makeFile(name, {3, 5});
    UGLRepository *r = openFile(name);
    ASSERT_NE(r, nullptr);
    const Bytes block = recordBlock({3, 4});
    ASSERT_EQ(uglInsertRecords(r, -1, block.data(), uint32_t(block.size()), 1), 0);
    EXPECT_EQ(numbersOf(r), (std::vector<int>{3, 5, 3, 4}));
    EXPECT_EQ(r->orderState, 0u);
    ASSERT_EQ(uglSortGlyphs(r, 1), 0);
    EXPECT_EQ(numbersOf(r), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(uglGetGlyph(r, 0)->source->kind, uint32_t(UGL_SOURCE_RECORDS));
    EXPECT_EQ(r->orderState, 0x3u);

    // An edited copy of 5 next to the stored 5.
    RwbCharacter *edited = square(5, 10);
    const Bytes again = recordBlock({5});
    ASSERT_EQ(uglInsertRecords(r, 0, again.data(), uint32_t(again.size()), 1), 0);
    ASSERT_EQ(uglIndexSetRwb(r, 0, edited, 0), 0);
    ASSERT_EQ(uglInsertRecords(r, 0, again.data(), uint32_t(again.size()), 1), 0);
    ASSERT_EQ(uglSortGlyphs(r, 1), 0);
    EXPECT_EQ(numbersOf(r), (std::vector<int>{3, 4, 5}));
    EXPECT_NE(uglGetEditedOutline(r, 2), nullptr);
    rwb_delete(&edited);
    uglDelete(&r);
}

// Numbers for export, free numbers, and the targets that keep no order.
TEST(UglRws, NumbersAndFreeNumbers)
{
    UGLRepository *g = glyfRepository(4);
    uglNumberGlyphs(g);
    EXPECT_EQ(numbersOf(g), (std::vector<int>{4, 1, 2, 3}));
    EXPECT_EQ(g->orderState, 0u); // a 'glyf' target keeps no order
    uglClearGlyphNumbers(g);
    EXPECT_EQ(numbersOf(g), (std::vector<int>{-1, -1, -1, -1}));
    testing::internal::CaptureStdout();
    EXPECT_EQ(uglSortGlyphs(g, 0), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "UGL glyph list sorting not supported for OpenType 'glyf' table target font.\n");
    EXPECT_EQ(uglNextFreeGid(g), 4);
    EXPECT_EQ(uglFindGlyph(g, 2), 2);
    EXPECT_EQ(uglFindGlyph(g, 4), -1);
    uglDelete(&g);

    UGLRepository *none = uglNew();
    testing::internal::CaptureStdout();
    EXPECT_EQ(uglSortGlyphs(none, 0), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "UGL glyph list sorting not supported for undefined target font.\n");
    EXPECT_EQ(uglNextFreeGid(none), -1);
    uglDelete(&none);

    const struct {
        std::vector<int> numbers;
        int next;
    } cases[] = {{{1, 2, 5}, 6}, {{1, 2, INT_MAX}, 3}, {{}, 1}, {{INT_MAX}, 1}, {{1, INT_MAX, 3, 2}, 4}};
    TempDir dir;
    for (const auto &c : cases) {
        UGLRepository *r = nullptr;
        ASSERT_EQ(uglRwsFontOpen(dir.file("n.be").c_str(), RWS_READ_WRITE_CREATE, &r), 0);
        const Bytes block = recordBlock(c.numbers);
        ASSERT_EQ(uglInsertRecords(r, -1, block.data(), uint32_t(block.size()), 1), 0);
        EXPECT_EQ(uglNextFreeCharNumber(r), c.next) << testing::PrintToString(c.numbers);
        EXPECT_EQ(uglNextFreeGid(r), c.next);
        uglDelete(&r);
        fs::remove(dir.file("n.be"));
    }
}

// Saving: unchanged glyphs write nothing, a new path gets every glyph, an
// edited glyph goes in under its number, characters no glyph has go, and a
// glyph without a number keeps every other character.
TEST(UglRws, SaveWritesWhatChanged)
{
    TempDir dir;
    const std::string name = dir.file("s.be"), copy = dir.file("copy.be");
    makeFile(name, {3, 5, 9});
    const Bytes before = fileBytes(name);
    UGLRepository *r = openFile(name);
    ASSERT_NE(r, nullptr);
    for (int g = 0; g < 3; ++g)
        EXPECT_FALSE(uglGlyphNeedsWriting(r, g));
    testing::internal::CaptureStdout();
    EXPECT_EQ(uglRwsFontSave(r, nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(fileBytes(name), before);

    EXPECT_EQ(uglRwsFontSave(r, copy.c_str()), 0);
    EXPECT_EQ(fileNumbers(copy), (std::vector<int>{3, 5, 9}));

    // Edit 5, drop 9, add 7 from a block.
    RwbCharacter *edited = square(5, 777);
    ASSERT_EQ(uglIndexSetRwb(r, 1, edited, 0), 0);
    rwb_delete(&edited);
    EXPECT_TRUE(uglGlyphNeedsWriting(r, 1));
    ASSERT_EQ(uglRemoveGlyphs(r, 2, 2), 0);
    const Bytes seven = recordBlock({7});
    ASSERT_EQ(uglInsertRecords(r, -1, seven.data(), uint32_t(seven.size()), 1), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(uglRwsFontSave(r, nullptr), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("character 9 removed"), std::string::npos);
    EXPECT_EQ(fileNumbers(name), (std::vector<int>{3, 5, 7}));
    uglDelete(&r);
    r = openFile(name);
    ASSERT_NE(r, nullptr);
    RwbCharacter *five = uglGetOutline(r, uglFindGlyph(r, 5), 0);
    EXPECT_FLOAT_EQ(five->x[1] - five->x[0], 777);
    uglReleaseOutline(r, uglFindGlyph(r, 5), &five);

    // One glyph loses its number: the save stops at it, keeping the others.
    uglSetGlyphNameAndFD(r, 0, "ZOV9", -1);
    UGLGlyph *g = uglGetGlyph(r, 1);
    g->index = -1;
    const Bytes kept = fileBytes(name);
    testing::internal::CaptureStdout();
    EXPECT_NE(uglRwsFontSave(r, nullptr), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(fileNumbers(name), (std::vector<int>{3, 5, 7}));
    uglDelete(&r);

    // Writing one glyph points it at its stored record.
    r = openFile(name);
    ASSERT_NE(r, nullptr);
    RwbCharacter *big = square(3, 5);
    ASSERT_EQ(uglIndexSetRwb(r, 0, big, 0), 0);
    rwb_delete(&big);
    EXPECT_EQ(uglRwsWriteGlyph(r, 0), 0);
    EXPECT_EQ(uglGetEditedOutline(r, 0), nullptr);
    EXPECT_EQ(uglIndexRevertGlyphData(r, 0), -1);
    RwbCharacter *three = uglGetOutline(r, 0, 0);
    EXPECT_FLOAT_EQ(three->x[1] - three->x[0], 5);
    uglReleaseOutline(r, 0, &three);
    uglDelete(&r);
}

// Over a file of its own the repository answers what it answers over a
// font: what differs, what reverts, what a glyph is called and measures,
// and the empty outline of a glyph.
TEST(UglRws, TheGlyphQueriesOfAFileTarget)
{
    TempDir dir;
    const std::string name = dir.file("q.be");
    makeFile(name, {3, 5, 9});
    UGLRepository *r = openFile(name);
    ASSERT_NE(r, nullptr);
    struct Info {
        std::string name;
        int advance, box[4];
    };
    auto infoOf = [&](int g) {
        const char *text = nullptr;
        Info i{};
        uglGetGlyphInfo(r, g, nullptr, nullptr, &text, nullptr, nullptr, &i.advance, &i.box[0], &i.box[1], &i.box[2],
                        &i.box[3]);
        i.name = text ? text : "<null>";
        return i;
    };
    // The squares of makeFile: x from 100 to 200 + n, y from 0 to 100 + n.
    for (int g = 0; g < 3; ++g) {
        SCOPED_TRACE(g);
        const int n = (int[]){3, 5, 9}[g];
        const Info i = infoOf(g);
        EXPECT_EQ(i.name, "ZOV" + std::to_string(n));
        EXPECT_EQ(i.advance, 700);
        EXPECT_EQ(std::vector<int>(i.box, i.box + 4), (std::vector<int>{100, 0, 200 + n, 100 + n}));
        EXPECT_TRUE(uglGlyphIsUnchanged(r, g, 0));
        EXPECT_EQ(uglNextChangedGlyph(r, g, 0), -1);
        EXPECT_EQ(uglIndexRevertGlyph(r, g), -1);
    }
    EXPECT_FALSE(uglHasChangedGlyphs(r));
    const std::string afm = dir.file("q.afm");
    ASSERT_EQ(uglWriteAfm(r, afm.c_str()), 0);
    const Bytes text = fileBytes(afm);
    const std::string written(text.begin(), text.end());
    for (const char *line : {"C -1 ; WX 700 ; N ZOV3 ; B 100 0 203 103 ;", "C -1 ; WX 700 ; N ZOV5 ; B 100 0 205 105 ;",
                             "C -1 ; WX 700 ; N ZOV9 ; B 100 0 209 109 ;"})
        EXPECT_NE(written.find(line), std::string::npos) << line << " in " << written;

    // Glyph 5 edited, 7 added from a block.
    RwbCharacter *edited = square(5, 777);
    ASSERT_EQ(uglIndexSetRwb(r, 1, edited, 0), 0);
    rwb_delete(&edited);
    const Bytes seven = recordBlock({7});
    ASSERT_EQ(uglInsertRecords(r, -1, seven.data(), uint32_t(seven.size()), 1), 0);
    ASSERT_EQ(numbersOf(r), (std::vector<int>{3, 5, 9, 7}));
    EXPECT_TRUE(uglHasChangedGlyphs(r));
    EXPECT_EQ(uglNextChangedGlyph(r, -1, 1), 1);
    EXPECT_EQ(uglNextChangedGlyph(r, 1, 1), 3);
    EXPECT_EQ(uglNextChangedGlyph(r, 3, 1), -1);
    EXPECT_EQ(uglNextChangedGlyph(r, -1, -1), 3);
    EXPECT_EQ(uglNextChangedGlyph(r, 1, -1), -1);
    EXPECT_FALSE(uglGlyphIsUnchanged(r, 1, 0));
    EXPECT_TRUE(uglGlyphIsUnchanged(r, 1, 0x2));
    EXPECT_FALSE(uglGlyphIsUnchanged(r, 3, 0x2));
    EXPECT_EQ(infoOf(1).box[2], 100 + 777);
    EXPECT_EQ(infoOf(3).name, "ZOV7");
    // The added glyph has nothing in the file to go back to.
    EXPECT_EQ(uglIndexRevertGlyph(r, 3), -2);
    EXPECT_EQ(uglIndexRevertGlyph(r, 1), 0);
    EXPECT_EQ(uglGetEditedOutline(r, 1), nullptr);
    EXPECT_TRUE(uglGlyphIsUnchanged(r, 1, 0));
    EXPECT_EQ(infoOf(1).box[2], 205);
    EXPECT_EQ(uglIndexRevertGlyph(r, 1), -1);
    EXPECT_EQ(uglNextChangedGlyph(r, -1, 1), 3);
    EXPECT_EQ(uglIndexRevertGlyph(r, -1), 1);

    // The file's empty character, numbered as the glyph.
    RwbCharacter *empty = square(1);
    uglResetOutline(r, 2, empty);
    EXPECT_EQ(rwb_get_number(empty), 9);
    EXPECT_EQ(rwb_get_point_count(empty), 0);
    EXPECT_EQ(rwb_get_flags(empty) & RWB_FORMAT_MASK, uglGetTargetFormat(r));
    EXPECT_EQ(rwb_get_unit(empty, 0), uglGetTargetUnit(r));
    EXPECT_EQ(rwb_get_status(empty), 0);
    rwb_delete(&empty);
    uglDelete(&r);
}

// Blocks: glyphs serialised and inserted again come back as they were;
// damaged or empty blocks add nothing.
TEST(UglRws, RecordBlocks)
{
    TempDir dir;
    const std::string name = dir.file("r.be");
    makeFile(name, {1, 2, 3});
    UGLRepository *r = openFile(name);
    ASSERT_NE(r, nullptr);
    UGLRecordBlock *block = nullptr;
    ASSERT_EQ(uglSerializeRange(r, 1, 9, 0, &block), 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(rwb_serial_count(reinterpret_cast<const char *>(block->bytes), block->length), 2);
    EXPECT_EQ(rwb_serial_index(0, reinterpret_cast<const char *>(block->bytes), block->length), 2);
    ASSERT_EQ(uglInsertRecords(r, 0, block->bytes, block->length, 1), 0);
    EXPECT_EQ(numbersOf(r), (std::vector<int>{2, 3, 1, 2, 3}));
    for (int g : {0, 1}) {
        RwbCharacter *a = uglGetOutline(r, g, 0), *b = uglGetOutline(r, g + 3, 0);
        EXPECT_EQ(rwb_compare(a, b, 1), 0) << g;
        uglReleaseOutline(r, g, &a);
        uglReleaseOutline(r, g + 3, &b);
    }
    const uint32_t glyphs = uglGetGlyphCount(r), sources = r->sourceCount;
    struct Case {
        const char *what;
        Bytes bytes;
        SfntStatus status;
    };
    Bytes cut(block->bytes, block->bytes + block->length - 3);
    Bytes trailing(block->bytes, block->bytes + block->length);
    trailing.insert(trailing.end(), {1, 2, 3, 4});
    Bytes negative(block->bytes, block->bytes + block->length);
    negative[0] = 0xFF, negative[1] = 0xFF, negative[2] = 0xFF, negative[3] = 0xFF;
    const Case cases[] = {{"cut", cut, UGL_DAMAGED_RECORDS},
                          {"trailing bytes", trailing, UGL_DAMAGED_RECORDS},
                          {"negative point count", negative, UGL_DAMAGED_RECORDS},
                          {"empty", {}, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(uglInsertRecords(r, 0, c.bytes.data(), uint32_t(c.bytes.size()), 1), c.status) << c.what;
        EXPECT_EQ(uglGetGlyphCount(r), glyphs) << c.what;
        EXPECT_EQ(r->sourceCount, sources) << c.what;
    }
    // An adopted block is the repository's from then on.
    auto *adopted = static_cast<uint8_t *>(std::malloc(block->length));
    std::memcpy(adopted, block->bytes, block->length);
    EXPECT_EQ(uglInsertRecords(r, -1, adopted, block->length, 0), 0);
    EXPECT_EQ(uglGetGlyphCount(r), glyphs + 2);
    uglRecordBlockFree(&block);
    EXPECT_EQ(block, nullptr);
    uglDelete(&r);
}

// A be file cut short anywhere opens with a status or as the characters
// that are whole; every outline it hands out reads without a fault.
TEST(UglRws, TruncatedFilesOpenSafely)
{
    TempDir dir;
    const std::string whole = dir.file("whole.be");
    makeFile(whole, {1, 2, 3, 4});
    const Bytes bytes = fileBytes(whole);
    ASSERT_GT(bytes.size(), 64u);
    int opened = 0;
    for (size_t cut : {size_t(0), size_t(1), size_t(16), bytes.size() / 3, bytes.size() / 2, bytes.size() - 7,
                       bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        const std::string name = dir.file("cut.be");
        std::ofstream(name, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(cut));
        UGLRepository *r = nullptr;
        testing::internal::CaptureStdout();
        const SfntStatus status = uglRwsFontOpen(name.c_str(), RWS_READ_ONLY, &r);
        if (status != 0) {
            EXPECT_EQ(r, nullptr);
        } else {
            ++opened;
            ASSERT_NE(r, nullptr);
            EXPECT_LE(uglGetGlyphCount(r), 4u);
            for (int g = 0; g < int(uglGetGlyphCount(r)); ++g) {
                RwbCharacter *o = uglGetOutline(r, g, 0);
                ASSERT_NE(o, nullptr);
                EXPECT_LE(rwb_get_point_count(o), 5);
                uglReleaseOutline(r, g, &o);
            }
            uglDelete(&r);
        }
        testing::internal::GetCapturedStdout();
        fs::remove(name);
    }
    EXPECT_LT(opened, 7);
}

// The largest difference between two outlines of the same contours, both
// moved to x minimum 0 (the file keeps the side bearing apart from the
// points), each contour compared at the start that fits it best: a contour
// may be stored from another of its points.
double outlineDistance(const RwbCharacter *a, const RwbCharacter *b)
{
    const int n = rwb_get_point_count(a);
    if (n != rwb_get_point_count(b))
        return 1e9;
    if (n == 0)
        return 0;
    const double ax = *std::min_element(a->x, a->x + n), bx = *std::min_element(b->x, b->x + n);
    // A start is what its closing copy is: a quadratic contour may start
    // at a control point.
    // Smooth (15) and corner (13) on-curve points are one kind here: the
    // file layer sets the tangent marks again.
    const auto type = [](const RwbCharacter *c, int p, int f, int l) {
        const int t = p == f ? c->types[l - 1] : c->types[p];
        return t == 15 ? 13 : t;
    };
    double worst = 0;
    for (int f = 0; f < n;) {
        int l = f + 1;
        while (l < n && a->types[l] != 12)
            ++l;
        if (b->types[f] != 12 || (l < n && b->types[l] != 12))
            return 1e9;
        // The closing copy of the start is left out of the cycle.
        const int m = l - f - 1;
        double best = m <= 0 ? 0 : 1e9;
        for (int r = 0; r < m; ++r) {
            double d = 0;
            for (int i = 0; i < m && d < best; ++i) {
                const int p = f + i, q = f + (i + r) % m;
                if (type(a, p, f, l) != type(b, q, f, l)) {
                    d = 1e9;
                    break;
                }
                d = std::max({d, std::fabs(a->x[p] - ax - (b->x[q] - bx)), std::fabs(double(a->y[p]) - b->y[q])});
            }
            best = std::min(best, d);
        }
        worst = std::max(worst, best);
        f = l;
    }
    return worst;
}

// A font's glyphs exported as the export does it (glyph data written with
// flags 0x2D, inserted, numbered, saved) into an outline font file, then read
// back: every glyph as its source gives it in the file's format and unit.
void exportAndReadBack(const char *fontPath, bool cff, const std::string &file, int *checked)
{
    SfntFont *font = nullptr;
    ASSERT_EQ(SfntRead(&font, fontPath), 0);
    UGLRepository *source = nullptr;
    SfntTableEntry *t = nullptr;
    if (cff) {
        ASSERT_TRUE(SfntFindTable(font, SfntStringToTag("CFF "), &t));
        ASSERT_EQ(uglExtIntCff(t->data, t->length, &source), 0);
    } else {
        SfntTableEntry *loca = nullptr, *head = nullptr;
        ASSERT_TRUE(SfntFindTable(font, SfntStringToTag("glyf"), &t));
        ASSERT_TRUE(SfntFindTable(font, SfntStringToTag("loca"), &loca));
        ASSERT_TRUE(SfntFindTable(font, SfntStringToTag("head"), &head));
        ASSERT_EQ(uglExtIntGlyfData(t->data, t->length, loca->data, loca->length,
                                    (head->data[50] << 8) | head->data[51], (head->data[18] << 8) | head->data[19],
                                    &source),
                  0);
    }
    UGLRepository *target = nullptr;
    ASSERT_EQ(uglRwsFontOpen(file.c_str(), RWS_READ_WRITE_CREATE, &target), 0);
    uint32_t inserted = 0;
    if (cff) {
        uint8_t *bytes = nullptr;
        uint32_t length = 0;
        ASSERT_EQ(uglIntExtCff(source, 0x2D, &bytes, &length), 0);
        // The written font's glyph 0 is not inserted: the source's glyphs follow.
        ASSERT_EQ(uglInsertCff(target, 0, bytes, length, source->glyphs, source->glyphCount), 0);
        std::free(bytes);
        inserted = source->glyphCount;
    } else {
        uint8_t *glyf = nullptr, *loca = nullptr;
        uint32_t glyfLength = 0, locaLength = 0;
        int format = 0, unit = 0;
        ASSERT_EQ(uglIntExtGlyfData(source, 0x2D, &glyf, &glyfLength, &loca, &locaLength, &format, &unit), 0);
        ASSERT_EQ(uglInsertGlyfData(target, 0, glyf, glyfLength, loca, locaLength, format, unit, source->glyphs,
                                    source->glyphCount),
                  0);
        std::free(glyf);
        std::free(loca);
        inserted = source->glyphCount;
    }
    ASSERT_EQ(uglGetGlyphCount(target), inserted);
    uglNumberGlyphs(target);
    testing::internal::CaptureStdout();
    const SfntStatus saved = uglRwsFontSave(target, nullptr);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(saved, 0);
    uglClearGlyphNumbers(target);
    uglDelete(&target);

    UGLRepository *back = nullptr;
    ASSERT_EQ(uglRwsFontOpen(file.c_str(), RWS_READ_ONLY, &back), 0);
    ASSERT_EQ(uglGetGlyphCount(back), inserted);
    const int unit = uglGetTargetUnit(back), format = uglGetTargetFormat(back);
    for (uint32_t k = 0; k < inserted; ++k) {
        // Number n belongs to inserted glyph n, and the count to glyph 0.
        const int number = int(k + 1), position = number == int(inserted) ? 0 : number;
        RwbCharacter *got = uglGetOutline(back, int(k), 0);
        RwbCharacter *want = uglGetOutline(source, position, UGL_OUTLINE_FROM_SOURCE);
        ASSERT_EQ(rwb_convert(want, unit, format), 0);
        EXPECT_EQ(uglGetCharNumber(back, int(k)), number);
        const double d = outlineDistance(got, want);
        EXPECT_LE(d, 0.5 * unit / uglGetTargetUnit(source)) << "glyph " << position;
        uglReleaseOutline(back, int(k), &got);
        rwb_delete(&want);
        ++*checked;
        if (testing::Test::HasFailure())
            break;
    }
    uglDelete(&back);
    uglDelete(&source);
    SfntClose(&font);
}

TEST(UglRwsRealFonts, ExportedGlyphsReadBackAsTheirSources)
{
    TempDir dir;
    int checked = 0;
    exportAndReadBack("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false, dir.file("dejavu.qq"), &checked);
    exportAndReadBack("/usr/share/fonts/opentype/freefont/FreeSerif.otf", true, dir.file("freeserif.be"), &checked);
    EXPECT_GT(checked, 16000);
}

} // namespace

// A file whose character index fills up: the writes past it give 17 and skip
// their glyphs, the rest is written, the character no glyph has is still
// removed, and the save answers 17.
TEST(UglRws, AFullFileSkipsTheGlyphsPastItAndStillRemovesAndFlushes)
{
    TempDir dir;
    const std::string name = dir.file("full.be");
    makeFile(name, {1, 40000});
    UGLRepository *r = openFile(name);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(uglRemoveGlyphs(r, 1, 1), 0);
    std::vector<int> numbers;
    for (int n = 2; n <= 21830; ++n)
        numbers.push_back(n);
    const Bytes block = recordBlock(numbers);
    ASSERT_EQ(uglInsertRecords(r, -1, block.data(), uint32_t(block.size()), 1), 0);
    ASSERT_EQ(uglGetGlyphCount(r), 21830u);
    testing::internal::CaptureStdout();
    EXPECT_EQ(uglRwsFontSave(r, nullptr), 17);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("character 40000 removed"), std::string::npos);
    uglDelete(&r);
    const std::vector<int> kept = fileNumbers(name);
    ASSERT_FALSE(kept.empty());
    EXPECT_LT(kept.size(), 21830u);
    EXPECT_EQ(kept.front(), 1);
    EXPECT_EQ(kept.back(), int(kept.size())); // the glyphs in order up to the full index
}
