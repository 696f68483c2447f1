// Hinted characters and their instruction-code blocks.
#include "chunkfixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Collects the kinds a walk reports. The callback returns nonzero at refuseKind to stop the walk;
// -1 matches none of the kinds in these tests.
struct Seen {
    std::vector<int> kinds;
    int refuseKind = -1;
};

int record(void *user, int kind, uint16_t)
{
    auto *seen = static_cast<Seen *>(user);
    seen->kinds.push_back(kind);
    return kind == seen->refuseKind ? 1 : 0;
}

std::vector<int> walk(const std::vector<uint16_t> &words, int version, int refuseKind = -1)
{
    Seen seen;
    seen.refuseKind = refuseKind;
    QjInstrWalk w;
    // The walker is told the word count up front and then gets one word at a time. A zero from
    // InstrLoopNext ends the walk, even with words left.
    qj_instr_walk_init(&w, int(words.size()), version, &seen, record);
    for (uint16_t word : words)
        if (!InstrLoopNext(&w, word))
            break;
    return seen.kinds;
}

TEST(InstrWalk, ReportsTheKindOfEveryWord)
{
    struct Case {
        const char *name;
        std::vector<uint16_t> words;
        int version;
        // Kind 1 is a code and 2 its length in bytes; the others describe element words. In
        // version 259 the length counts the code and itself: 8 covers 3, 8, 100, 1, so 5 is the
        // next code. In 258 it covers the elements alone: 6 is for 1, 2, 3, and 13 is a code.
        // Length 7 leaves 3 bytes, which 2-byte elements can't fill, so the walk ends before the
        // length is reported.
        std::vector<int> kinds;
    };
    const Case cases[] = {
        {"next code after a block", {3, 8, 100, 1, 5}, 259, {1, 2, 3, 17, 1}},
        {"two elements of a serif", {15, 20, 1, 2, 3, 4, 5, 6, 7, 8}, 259, {1, 2, 8, 7, 20, 18, 8, 7, 20, 18}},
        {"old block lengths leave out the code and length", {4, 6, 1, 2, 3, 13}, 258, {1, 2, 3, 4, 19, 1}},
        {"length 7 for elements of 2 bytes", {1, 7, 9, 9}, 259, {1}},
        {"length below 4", {1, 2, 9}, 259, {1}},
        {"an empty block", {2, 4, 6, 6, 1}, 259, {1, 2, 1, 2, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(walk(c.words, c.version), c.kinds);
    }
    // A callback that refuses a code or a length ends the walk there.
    EXPECT_EQ(walk({3, 8, 100, 1}, 259, 1), std::vector<int>({1}));
    // The callback records a word before refusing it, so the refused length is still in the list.
    EXPECT_EQ(walk({3, 8, 100, 1}, 259, 2), std::vector<int>({1, 2}));
}

TEST(ExtraBlocks, SizeCompareAndCopy)
{
    // A size below 4 doesn't cover the size word itself and counts as an empty block, like a null
    // pointer. That is why the two compare equal although 0 and 99 follow.
    const uint32_t three[2] = {3, 0};
    const uint32_t otherThree[2] = {3, 99};
    const auto *a = reinterpret_cast<const uint8_t *>(three);
    const auto *b = reinterpret_cast<const uint8_t *>(otherThree);
    EXPECT_EQ(extra_size(a), 0u);
    EXPECT_EQ(extra_size(nullptr), 0u);
    EXPECT_EQ(extra_compare(a, b), 0);
    // 12 bytes: the 4-byte size, code 1, length 6 for code, length and the value 42, then 2 bytes
    // of padding.
    uint8_t block[12] = {12, 0, 0, 0, 1, 0, 6, 0, 42, 0, 0, 0};
    EXPECT_EQ(extra_size(block), 12u);
    EXPECT_EQ(extra_compare(block, a), 1);
    uint8_t *copy = nullptr;
    ASSERT_EQ(extra_copy(&copy, block), 0);
    EXPECT_EQ(extra_compare(copy, block), 0);
    // Copying an empty block leaves a null pointer in place of the earlier copy.
    ASSERT_EQ(extra_copy(&copy, a), 0);
    EXPECT_EQ(copy, nullptr);
    extra_free(&copy);
}

// A block of three "RELHORIZLINE" elements in a glyph written to a file of
// the given version.
Bytes threeRelLines(int version, QjFontFile *f)
{
    HintGlyph *g = makeGlyph(kSquare);
    g->lists = f->lists;
    // Slots are indexed by code - 1, so this is code 4. Its 9 words make 3 elements of 6 bytes.
    QjInstrBlock &slot = g->blocks[3];
    slot.data = static_cast<uint16_t *>(std::calloc(9, 2));
    slot.capacity = slot.usNumOfInstr = 3;
    for (int i = 0; i < 9; ++i)
        slot.data[i] = uint16_t(i % 3 == 2 ? 0xFFFF : i);
    f->version = version;
    EXPECT_EQ(hint_glyph_to_qj(g, f), 0);
    deleteGlyph(g);
    const QjRecordParts &wp = f->writeParts;
    // Returned as a copy of the file's write parts, which outlast the glyph deleted above.
    return Bytes(wp.part[3], wp.part[3] + wp.length[3]);
}

TEST(ExtraBlocks, BlockLengthsFollowTheFileVersion)
{
    ScratchDir dir;
    int status = -1;
    QjFontFile *f = openQj(2, dir.file("ver.qj"), &status);
    ASSERT_EQ(status, 0);
    for (int version : {258, 259}) {
        SCOPED_TRACE(version);
        const Bytes extra = threeRelLines(version, f);
        // 4 bytes of size, 2 of code, 2 of length and 3 * 6 of elements make 26 in both versions.
        // The length word differs: 18 for the elements alone, 22 with code and length.
        ASSERT_EQ(extra.size(), 26u);
        EXPECT_EQ(extra[0], 26);
        EXPECT_EQ(extra[4], 4);
        EXPECT_EQ(extra[6], version == 258 ? 18 : 22);
        // The native form always carries the version-259 length, and goes
        // back to the file's form unchanged.
        uint8_t *native = nullptr;
        ASSERT_EQ(extra_from_qj(f, extra.data(), uint32_t(extra.size()), &native), 0);
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(extra_size(native), 26u);
        EXPECT_EQ(native[6], 22);
        uint8_t *back = nullptr;
        ASSERT_EQ(extra_to_qj(f, native, &back), 0);
        EXPECT_EQ(Bytes(back, back + 26), extra);
        Seen seen;
        qj_instr_walk_native(native, &seen, record);
        EXPECT_EQ(seen.kinds, std::vector<int>({1, 2, 3, 4, 19, 3, 4, 19, 3, 4, 19}));
        // The walk over the file's bytes has to go by the file's version, or the 18 of version 258
        // would be taken to include its own 4 bytes.
        Seen fileSeen;
        qj_instr_walk_file(f, extra.data(), uint32_t(extra.size()), &fileSeen, record);
        EXPECT_EQ(fileSeen.kinds, seen.kinds);
        extra_free(&native);
        extra_free(&back);
    }
    f->version = 259;
    closeQj(&f);
}

TEST(ExtraBlocks, DamagedFileBlocksAreRefusedOrCutShort)
{
    struct Case {
        const char *name;
        std::vector<uint16_t> words; // the length word's two halves first
        // The bytes the part holds, which may be fewer than the size word claims. If the size runs
        // beyond them or is below 4, no native copy is made, yet the call returns 0.
        uint32_t available;
        uint32_t size; // of the native copy; 0 none
    };
    const Case cases[] = {
        {"length beyond the part", {40, 0, 1, 2, 5}, 10, 0},
        {"length below its own word", {2, 0}, 4, 0},
        {"block length chained past the end", {10, 0, 1, 0xFFFF, 5}, 10, 10},
        {"zero block length", {12, 0, 1, 0, 5, 5}, 12, 12},
    };
    ScratchDir dir;
    int status = -1;
    QjFontFile *f = openQj(2, dir.file("damaged.qj"), &status);
    f->version = 258;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OrderedBytes bytes;
        for (uint16_t w : c.words)
            bytes.u16(w);
        uint8_t *native = nullptr;
        ASSERT_EQ(extra_from_qj(f, bytes.b.data(), c.available, &native), 0);
        EXPECT_EQ(extra_size(native), c.size);
        Seen seen;
        qj_instr_walk_file(f, bytes.b.data(), c.available, &seen, record);
        // Bounds the walk: a damaged length must not make it report more words than were given.
        EXPECT_LE(seen.kinds.size(), c.words.size());
        extra_free(&native);
    }
    f->version = 259;
    closeQj(&f);
}

TEST(HintGlyph, BlocksRoundTripThroughAFileInEveryVersion)
{
    for (int version : {258, 259}) {
        SCOPED_TRACE(version);
        ScratchDir dir;
        int status = -1;
        QjFontFile *f = openQj(2, dir.file("blocks.qj"), &status);
        ASSERT_EQ(status, 0);
        f->version = version;
        HintGlyph *g = makeGlyph(kSquare);
        // Sharing the file's lists leaves table indices unchanged, so the words can be compared
        // one to one.
        g->lists = f->lists;
        const int codes[] = {1, 15, 22, 26};
        for (int code : codes) {
            QjInstrBlock &slot = g->blocks[code - 1];
            const int words = slot.usNumOfBytes / 2;
            slot.data = static_cast<uint16_t *>(std::calloc(size_t(2 * words), 2));
            slot.capacity = slot.usNumOfInstr = 2;
            for (int i = 0; i < 2 * words; ++i)
                slot.data[i] = uint16_t(code * 100 + i);
        }
        uint32_t number = 9;
        ASSERT_EQ(qj_hint_glyph_io(3, f, g, &number), 0);
        HintGlyph *back = hint_glyph_new(0, 0);
        ASSERT_EQ(qj_hint_glyph_io(1, f, back, &number), 0);
        EXPECT_EQ(back->number, 9u);
        EXPECT_EQ(back->lists, f->lists);
        // The loop covers the slots left unfilled too, so a stray block would show as an unequal
        // count.
        for (int i = 0; i < QJ_INSTR_CODES; ++i) {
            const QjInstrBlock &a = g->blocks[i], &b = back->blocks[i];
            ASSERT_EQ(a.usNumOfInstr, b.usNumOfInstr) << i + 1;
            for (int w = 0; w < a.usNumOfInstr * a.usNumOfBytes / 2; ++w)
                EXPECT_EQ(a.data[w], b.data[w]);
        }
        ASSERT_EQ(back->pointCount, 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(back->points[i].type, g->points[i].type);
            EXPECT_EQ(back->points[i].x, g->points[i].x);
            EXPECT_EQ(back->points[i].y, g->points[i].y);
        }
        EXPECT_EQ(back->contours[0].last, 3);
        EXPECT_EQ(back->xMax, 400);
        EXPECT_EQ(back->rsb, 600 - 100 - 400);
        deleteGlyph(g);
        deleteGlyph(back);
        f->version = 259;
        closeQj(&f);
    }
}

TEST(HintGlyph, BlocksTooLongForTheirLengthWordAreRefused)
{
    struct Case {
        const char *name;
        int version;
        // The length is a 16-bit word. In version 259 it is 4 + 2 * count: 32765 gives 65534,
        // 32766 gives 65536, which would wrap to 0, and 65535 gives 131074, which would wrap to 2.
        // In 258 the 4 isn't added, so 32767 still fits with 65534.
        uint16_t count; // two byte elements of code 1
        int status;
    };
    const Case cases[] = {
        {"longest block", 259, 32765, 0},
        {"length word would wrap to 0", 259, 32766, QJ_RECORD_LENGTH},
        {"length word would wrap far", 259, 65535, QJ_RECORD_LENGTH},
        {"without the 4 bytes of the length word", 258, 32767, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        int status = -1;
        QjFontFile *f = openQj(2, dir.file("long.qj"), &status);
        ASSERT_EQ(status, 0);
        f->version = c.version;
        HintGlyph *g = makeGlyph(kSquare);
        g->lists = f->lists;
        QjInstrBlock &slot = g->blocks[0];
        slot.data = static_cast<uint16_t *>(std::calloc(c.count, 2));
        slot.capacity = slot.usNumOfInstr = c.count;
        uint32_t number = 1;
        EXPECT_EQ(qj_hint_glyph_io(3, f, g, &number), c.status);
        if (c.status == 0) {
            HintGlyph *back = hint_glyph_new(0, 0);
            ASSERT_EQ(qj_hint_glyph_io(1, f, back, &number), 0);
            EXPECT_EQ(back->blocks[0].usNumOfInstr, c.count);
            deleteGlyph(back);
        }
        deleteGlyph(g);
        f->version = 259;
        closeQj(&f);
    }
}

TEST(HintGlyph, TableIndicesAreRemappedIntoTheFileLists)
{
    ScratchDir dir;
    int status = -1;
    QjFontFile *f = openQj(2, dir.file("remap.qj"), &status);
    ASSERT_EQ(status, 0);
    QjLists source = {};
    // List 0 gets the pairs (50 + i, 1) and list 1 the pairs (100 + i, i), so a value tells which
    // source entry it came from, whatever index the file gives it.
    for (int i = 0; i < 8; ++i) {
        int index = 0;
        ASSERT_EQ(qjlists_find_or_add(int16_t(100 + i), int16_t(i), &source.list[1], &index), 0);
        ASSERT_EQ(qjlists_find_or_add(int16_t(50 + i), 1, &source.list[0], &index), 0);
    }
    HintGlyph *g = makeGlyph(kSquare);
    g->lists = &source;
    QjInstrBlock &serif = g->blocks[14];
    // (word, word, "FORT", "FOGL"): global line 2 stays, pair 7 moves, an
    // index past the source list drops the element.
    const uint16_t words[] = {1, 2, 5, 2, 3, 4, 0xFFFF, 7, 5, 6, 1, 40};
    serif.data = static_cast<uint16_t *>(std::malloc(sizeof words));
    std::memcpy(serif.data, words, sizeof words);
    serif.capacity = serif.usNumOfInstr = 3;
    uint32_t number = 1;
    ASSERT_EQ(qj_hint_glyph_io(3, f, g, &number), 0);
    HintGlyph *back = hint_glyph_new(0, 0);
    ASSERT_EQ(qj_hint_glyph_io(1, f, back, &number), 0);
    const QjInstrBlock &got = back->blocks[14];
    // Index 40 lies outside the 8 source entries, so the third element is gone although its other
    // index, 1, is within its list.
    ASSERT_EQ(got.usNumOfInstr, 2);
    const QjPairList &fort = f->lists->list[0], &fogl = f->lists->list[1];
    // The index is followed through the file's list, because its new value depends on what that
    // list already held. Index 5 led to (55, 1) in the source.
    EXPECT_EQ(fort.first[got.data[2]], 55);
    EXPECT_EQ(got.data[3], 2);
    // 0xFFFF is passed through as it is; it neither gets mapped nor drops the element as an index
    // past the list.
    EXPECT_EQ(got.data[6], 0xFFFF);
    ASSERT_LT(got.data[7], fogl.count);
    EXPECT_EQ(fogl.first[got.data[7]], 107);
    EXPECT_EQ(fogl.second[got.data[7]], 7);
    // A glyph without lists keeps only the blocks without indices.
    g->lists = nullptr;
    QjInstrBlock &abs = g->blocks[0];
    abs.data = static_cast<uint16_t *>(std::calloc(1, 2));
    abs.capacity = abs.usNumOfInstr = 1;
    ASSERT_EQ(qj_hint_glyph_io(3, f, g, &number), 0);
    // Reading into the glyph used before also shows that its old serif block is cleared.
    ASSERT_EQ(qj_hint_glyph_io(1, f, back, &number), 0);
    EXPECT_EQ(back->blocks[14].usNumOfInstr, 0);
    EXPECT_EQ(back->blocks[0].usNumOfInstr, 1);
    deleteGlyph(g);
    deleteGlyph(back);
    qjlists_free(&source);
    closeQj(&f);
}

TEST(HintGlyph, EmptyExtraPartLeavesAGlyphWithoutSlotsWithout)
{
    ScratchDir dir;
    int status = -1;
    QjFontFile *f = openQj(2, dir.file("empty.qj"), &status);
    ASSERT_EQ(saveSquare(f, 3), 0);
    // A zeroed glyph has no slot array, and reading a character without codes must not give it
    // one.
    HintGlyph g = {};
    uint32_t number = 3;
    ASSERT_EQ(qj_hint_glyph_io(1, f, &g, &number), 0);
    EXPECT_EQ(g.blocks, nullptr);
    EXPECT_EQ(hint_glyph_has_codes(&g), 0);
    EXPECT_EQ(g.pointCount, 4u);
    // The glyph itself is a local variable, so its contents are released here and not the object.
    hint_glyph_free(&g);
    closeQj(&f);
}

TEST(HintGlyph, DamagedBlocksGiveStatusCodes)
{
    struct Case {
        const char *name;
        std::vector<uint16_t> words; // after the length word
        int status;
        // Length 8 less 4 gives two 2-byte elements. In the third case 0 and 27 are stepped over
        // as single words, then 1, 6, 5 is a block with one element. In the last, code 1 is the
        // final word and has no length.
        int count; // elements of code 1 read
    };
    const Case cases[] = {
        {"sound", {1, 8, 5, 6}, 0, 2},
        {"payload past the part", {1, 40, 5, 6}, QJ_RECORD_LENGTH, 0},
        {"code 0 and 27 are skipped", {0, 27, 1, 6, 5}, 0, 1},
        {"length word missing", {0, 1}, QJ_RECORD_LENGTH, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        int status = -1;
        QjFontFile *f = openQj(2, dir.file("dmg.qj"), &status);
        HintGlyph *g = makeGlyph(kSquare);
        ASSERT_EQ(hint_glyph_to_qj(g, f), 0);
        QjRecordParts &wp = f->writeParts;
        const uint32_t x = uint32_t(4 + 2 * c.words.size());
        ASSERT_EQ(qj_parts_reserve(&wp, 3, x), 0);
        // The pointer is taken after the reserve, which may move the part.
        uint8_t *p = wp.part[3];
        f->put32(&p, x);
        for (uint16_t w : c.words)
            f->put16(&p, w);
        wp.length[3] = x;
        // The record length in part 0 is brought in line with the new size of part 3, so that the
        // block under test is the one thing out of order.
        qj_wr32(f, wp.part[0] + 4, wp.length[0] + wp.length[1] + wp.length[2] + x);
        uint32_t number = 1;
        ASSERT_EQ(SaveQJChar(f, 3, &number), 0);
        HintGlyph *back = hint_glyph_new(0, 0);
        EXPECT_EQ(qj_hint_glyph_io(1, f, back, &number), c.status);
        if (c.status == 0)
            EXPECT_EQ(back->blocks[0].usNumOfInstr, c.count);
        deleteGlyph(g);
        deleteGlyph(back);
        closeQj(&f);
    }
}

TEST(HintGlyph, ValuesBeyondEveryScaleAreClamped)
{
    struct Case {
        const char *name;
        float width, x;
        // The divisor that brings the values into 16 bits: 40000 / 2 = 20000 fits. 2e9 would need
        // about 61000, more than an int16_t can hold, so the scale stops at 32767. A NaN takes no
        // part and leaves 1.
        int16_t scale;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"width of 2e9", 2e9f, 10, 32767},
        {"point at 1e12", 600, 1e12f, 32767},
        {"width not a number is left out", nan, 10, 1},
        {"width of 40000", 40000, 10, 2},
    };
    ScratchDir dir;
    int status = -1;
    QjFontFile *f = openQj(2, dir.file("big.qj"), &status);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HintGlyph *g = makeGlyph({{12, 0, 0}, {14, c.x, 5}}, c.width);
        ASSERT_EQ(hint_glyph_to_qj(g, f), 0);
        EXPECT_EQ(int16_t(qj_rd16(f, f->writeParts.part[0] + 4 + 22)), c.scale);
        deleteGlyph(g);
    }
    closeQj(&f);
}

TEST(HintGlyph, CopiesBetweenFilesThroughTheShell)
{
    ScratchDir dir;
    int status = -1;
    QjFontFile *from = openQj(2, dir.file("from.qj"), &status);
    QjFontFile *to = openQj(2, dir.file("to.qj"), &status);
    ASSERT_EQ(saveSquare(from, 12), 0);
    uint32_t number = 12;
    // Mode 1 reads from the first file into the glyph kept by the second, mode 3 writes that
    // glyph, and mode 6 deletes the number from the first file.
    ASSERT_EQ(qj_hint_glyph_io2(1, from, to, &number), 0);
    EXPECT_EQ(to->glyph->pointCount, 4u);
    ASSERT_EQ(qj_hint_glyph_io2(3, to, to, &number), 0);
    QjCharLocation loc;
    EXPECT_EQ(GetActQJChar(to, 12, &loc), 0);
    ASSERT_EQ(qj_hint_glyph_io2(6, from, to, &number), 0);
    EXPECT_EQ(from->count, 0u);
    closeQj(&from);
    closeQj(&to);
}

} // namespace
