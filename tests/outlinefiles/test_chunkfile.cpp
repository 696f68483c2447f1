// Chunked outline font files: layout, directory, records and write back.
#include "chunkchar.h"
#include "chunkfixtures.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Builds by hand the bytes of a font file that has just been created, so that the layout test does
// not lean on the writer it checks. The chunks are listed in file order, and FINF, FORT and ZRDT
// start out empty.
Bytes newFileBytes()
{
    OrderedBytes fdbl, fohd, scal, fogl, zrdr;
    for (uint32_t w : {259u, 4u, 2u, 28u})
        fdbl.u16(w);
    // This chunk comes to 132 bytes: 80 of text, six 16-bit numbers, four 32-bit numbers and 24
    // zero bytes. The last four of them, from byte 128, are the character count.
    fohd.b.assign(80, ' ');
    for (uint32_t w : {17u, 12u, 126u, 17u, 12u, 126u})
        fohd.u16(w);
    for (uint32_t v : {15000u, 10000u, 7000u, 3750u})
        fohd.u32(v);
    fohd.zeros(4 + 16 + 4);
    scal.zeros(4);
    scal.u16(15000);
    scal.u16(15000);
    scal.zeros(8);
    // The first numbers of these pairs repeat font values from FOHD, with the descender negated:
    // 0x10000 - 3750 is -3750 as a 16-bit number.
    for (uint32_t v : {10000u, 0u, 7000u, 0u, 0u, 0u, 0x10000u - 3750u, 0u})
        fogl.u16(v);
    // A directory without characters still takes up the 12 bytes of one entry.
    zrdr.zeros(12);
    return handFile({{"FDBL", fdbl.b}, {"FOHD", fohd.b}, {"SCAL", scal.b}, {"FINF", {}}, {"FORT", {}},
                     {"FOGL", fogl.b}, {"ZRDR", zrdr.b}, {"ZRDT", {}}});
}

TEST(ChunkFile, NewFileHasTheWrittenLayoutByteForByte)
{
    ScratchDir dir;
    const std::string path = dir.file("new.qj");
    int status = -1;
    QjFontFile *f = openQj(2, path, &status);
    ASSERT_EQ(status, 0);
    ASSERT_NE(f, nullptr);
    closeQj(&f);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(fileBytes(path), newFileBytes());
    // A second create of the same name is refused and leaves the file.
    QjFontFile *again = openQj(2, path, &status);
    EXPECT_EQ(status, QJ_EXISTS);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(fileBytes(path), newFileBytes());
}

TEST(ChunkFile, ByteOrderWordChoosesTheOrderOfEveryNumber)
{
    // The same font in both orders must give the same values. A number read in the wrong order
    // would stand out: 1000 would come back as 59395.
    for (bool little : {true, false}) {
        SCOPED_TRACE(little);
        ScratchDir dir;
        const std::string path = dir.file("order.qj");
        writeFileBytes(path, handFile(handFont(little), little));
        int status = -1;
        QjFontFile *f = openQj(4, path, &status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(f->keyWidth, 4);
        EXPECT_EQ(f->version, 259);
        EXPECT_EQ(f->values.unitSize, 1000);
        EXPECT_EQ(f->values.capHeight, 700);
        EXPECT_EQ(f->values.descender, 200);
        EXPECT_EQ(f->values.italic1, 15);
        uint16_t h[80] = {};
        qjfile_get_header(f, h);
        EXPECT_EQ(h[59], 700);
        EXPECT_EQ(h[60], 1000);
        EXPECT_EQ(h[61], 500);
        EXPECT_EQ(h[62], 200);
        EXPECT_EQ(h[64], 88);
        EXPECT_EQ(h[65], 15);
        EXPECT_EQ(h[49], ('Z' << 8) | 'R');
        // The text starts at byte 20 of the header, which is word 10. It is stored as bytes, so
        // the byte order of the file must not swap its letters.
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(h) + 20, 14), "Hand made font");
        // The global lines come from the font values; pairs after them stay.
        const QjPairList &gl = f->lists->list[1];
        // Four lines come from the font values and one pair, 33 and 44, from the file. The
        // descender is 200 among the values but -200 as a line.
        ASSERT_EQ(gl.count, 5);
        EXPECT_EQ(gl.first[0], 700);
        EXPECT_EQ(gl.first[1], 500);
        EXPECT_EQ(gl.first[3], -200);
        EXPECT_EQ(gl.first[4], 33);
        EXPECT_EQ(gl.second[4], 44);
        closeQj(&f);
    }
}

TEST(ChunkFile, DamagedHeadersGiveStatusCodes)
{
    struct Case {
        const char *name;
        std::vector<HandChunk> chunks;
        int status;
    };
    // Each case damages one thing in an otherwise usable font. The indexes follow the chunk order:
    // FDBL is 0, FOHD 1, FINF 3, FORT 4, FOGL 5, ZRDR 6 and ZRDT 7.
    std::vector<Case> cases;
    cases.push_back({"FOHD of 131 bytes", handFont(true, 4, 131), QJ_BAD_TABLE});
    cases.push_back({"key width 3", handFont(true, 3), QJ_KEY_WIDTH});
    auto past = handFont();
    past[6].length = 5000; // "ZRDR" beyond the file
    cases.push_back({"chunk past the end", past, QJ_BAD_TABLE});
    auto below = handFont();
    // The header is 16 bytes plus 12 for each of the eight entries, 112 in all, so offset 20 falls
    // into the entry table.
    below[0].offset = 20; // "FDBL" inside the header
    cases.push_back({"chunk inside the header", below, QJ_BAD_TABLE});
    auto count = handFont();
    // Sets the low byte of the character count. Two entries with 4-byte numbers would need 24
    // bytes.
    count[1].bytes[128] = 2; // two characters in a directory of 12 bytes
    cases.push_back({"count beyond the directory", count, QJ_BAD_TABLE});
    auto missing = handFont();
    missing.erase(missing.begin() + 7);
    cases.push_back({"no ZRDT entry", missing, QJ_BAD_TABLE});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string path = dir.file("bad.qj");
        writeFileBytes(path, handFile(c.chunks));
        int status = -1;
        QjFontFile *f = openQj(4, path, &status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(f, nullptr);
    }
    ScratchDir dir;
    int status = -1;
    // Mode 1 opens an existing file for update and does not create a missing one.
    EXPECT_EQ(openQj(1, dir.file("absent.qj"), &status), nullptr);
    EXPECT_EQ(status, QJ_NOT_FOUND_FILE);
    EXPECT_EQ(openQj(4, "", &status), nullptr);
    EXPECT_EQ(status, QJ_EMPTY_NAME);
    // Six bytes end before the fixed part of the header does, which is reported as a short read
    // and not as a bad table.
    writeFileBytes(dir.file("short.qj"), Bytes{'Q', 'J', 1, 1, 0, 0});
    EXPECT_EQ(openQj(4, dir.file("short.qj"), &status), nullptr);
    EXPECT_EQ(status, QJ_SHORT_READ);
}

TEST(ChunkFile, UnknownChunkEntryIsSkippedAndDroppedFromTheWrittenHeader)
{
    ScratchDir dir;
    const std::string path = dir.file("ninth.qj");
    auto chunks = handFont();
    chunks.push_back({"XTRA", Bytes(8, 0xAB)});
    writeFileBytes(path, handFile(chunks));
    int status = -1;
    QjFontFile *f = openQj(1, path, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(saveSquare(f, 65), 0);
    ASSERT_EQ(qjfile_control(3, &f, nullptr, nullptr, &status), 0);
    closeQj(&f);
    const Bytes written = fileBytes(path);
    ASSERT_GE(written.size(), 112u);
    // Byte 12 holds the length of the entry table, 8 * 12 = 96 now that the ninth entry is gone.
    // The name of the eighth entry stands at 16 + 7 * 12 = 100.
    EXPECT_EQ(written[12], 96);
    EXPECT_EQ(std::string(written.begin() + 100, written.begin() + 104), "ZRDT");
    f = openQj(4, path, &status);
    ASSERT_EQ(status, 0);
    QjCharLocation loc;
    EXPECT_EQ(GetActQJChar(f, 65, &loc), 0);
    EXPECT_EQ(GetQJChar(f, &loc), 0);
    closeQj(&f);
}

TEST(ChunkFile, DirectoryWalksAndNumbers)
{
    ScratchDir dir;
    int status = -1;
    QjFontFile *f = openQj(2, dir.file("dir.qj"), &status);
    ASSERT_EQ(status, 0);
    uint32_t number = 0;
    HintGlyph *g = makeGlyph(kSquare);
    ASSERT_EQ(qj_hint_glyph_io(5, f, g, &number), 0);
    EXPECT_EQ(number, 1u);
    // Saved out of order on purpose, since the walks below must still go by ascending number.
    for (uint32_t n : {40u, 7u, 0xFFFFFFFEu})
        ASSERT_EQ(saveSquare(f, n), 0);
    number = 7;
    EXPECT_EQ(qj_hint_glyph_io(4, f, g, &number), QJ_CHAR_EXISTS);
    number = 0;
    // The number after 0xFFFFFFFE would be 0xFFFFFFFF, which is not given out, so appending fails
    // although the directory is nearly empty.
    EXPECT_EQ(qj_hint_glyph_io(5, f, g, &number), QJ_NO_NUMBER);
    deleteGlyph(g);
    EXPECT_EQ(qj_highest_number(f), 0xFFFFFFFEu);
    struct Step {
        int mode; // 2 next, 7 previous
        uint32_t from;
        int status;
        uint32_t to;
    };
    // A walk finds the nearest number strictly above or below its start, which need not exist
    // itself: going back from 41 gives 40. Walking past either end gives QJ_NO_CHAR, and the
    // resulting number is then not compared.
    const Step steps[] = {{2, 0, 0, 1},       {2, 1, 0, 7},    {2, 7, 0, 40},         {2, 40, 0, 0xFFFFFFFEu},
                          {2, 0xFFFFFFFEu, QJ_NO_CHAR, 0}, {7, 41, 0, 40}, {7, 7, 0, 1}, {7, 1, QJ_NO_CHAR, 0},
                          {7, 0, QJ_NO_CHAR, 0}};
    for (const Step &s : steps) {
        SCOPED_TRACE(testing::Message() << s.mode << " from " << s.from);
        uint32_t n = s.from;
        QjCharLocation loc;
        const int rc = s.mode == 2 ? qj_next_char(f, &n, &loc) : qj_prev_char(f, &n, &loc);
        EXPECT_EQ(rc, s.status);
        if (rc == 0)
            EXPECT_EQ(n, s.to);
    }
    for (uint32_t n : {1u, 7u, 40u, 0xFFFFFFFEu})
        ASSERT_EQ(qj_delete_char(f, n), 0);
    EXPECT_EQ(qj_delete_char(f, 7), QJ_NO_CHAR);
    EXPECT_EQ(f->count, 0u);
    EXPECT_EQ(qj_highest_number(f), 0u);
    // Writing back an empty directory moves "ZRDT" without any record.
    ASSERT_EQ(qjfile_control(3, &f, nullptr, nullptr, &status), 0);
    EXPECT_EQ(f->chunk[QJ_ZRDT].length, 0u);
    closeQj(&f);
}

TEST(ChunkFile, RecordsReadBackAfterReopenInBothModes)
{
    // With 0 the records go straight to disk. Another value is the size in bytes of a buffer that
    // holds them in memory.
    for (uint32_t memory : {0u, 300000u}) {
        SCOPED_TRACE(memory);
        ScratchDir dir;
        const std::string path = dir.file("rw.qj");
        int status = -1;
        QjFontFile *f = openQj(2, path, &status, memory);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(f->memoryMode, memory ? 1 : 0);
        for (uint32_t n = 1; n <= 12; ++n) {
            std::vector<TestPoint> pts = kSquare;
            // Gives each character a different third point, so that records mixed up in the
            // directory would show.
            pts[2].x += float(10 * n);
            ASSERT_EQ(saveSquare(f, n * 3, pts), 0);
        }
        // Number 6 is the character of n = 2. It shrinks to a triangle, and the count must stay at
        // 12.
        ASSERT_EQ(saveSquare(f, 6, {{12, 0, 0}, {14, 9, 0}, {14, 9, 9}}), 0); // replace
        ASSERT_EQ(qjfile_control(3, &f, nullptr, nullptr, &status), 0);
        closeQj(&f);
        f = openQj(4, path, &status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(f->count, 12u);
        // One glyph takes all the reads in turn, so going from 4 points to 3 and back also shows
        // that a read replaces the earlier contents.
        HintGlyph *g = hint_glyph_new(0, 0);
        for (uint32_t n = 1; n <= 12; ++n) {
            uint32_t number = n * 3;
            ASSERT_EQ(qj_hint_glyph_io(1, f, g, &number), 0) << n;
            if (n == 2) {
                ASSERT_EQ(g->pointCount, 3u);
                EXPECT_EQ(g->points[2].y, 9);
            } else {
                ASSERT_EQ(g->pointCount, 4u);
                EXPECT_EQ(g->points[2].x, 400 + 10 * n); // x moved so that Xmin is 0
                EXPECT_EQ(g->points[3].type, 13);
            }
        }
        // The font's limits cover its widest character, n = 12, whose third point lies at 400 +
        // 120 = 520.
        EXPECT_EQ(f->values.xMax, 520);
        EXPECT_EQ(f->values.yMax, 700);
        deleteGlyph(g);
        closeQj(&f);
    }
}

TEST(ChunkFile, ReplacedRecordsStayInPlaceOnlyWhenTheyFit)
{
    ScratchDir dir;
    int status = -1;
    QjFontFile *f = openQj(2, dir.file("place.qj"), &status, 300000);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(saveSquare(f, 1), 0);
    ASSERT_EQ(saveSquare(f, 2), 0);
    QjCharLocation one, two;
    ASSERT_EQ(GetActQJChar(f, 1, &one), 0);
    ASSERT_EQ(GetActQJChar(f, 2, &two), 0);
    std::vector<TestPoint> longer = kSquare;
    // One more point makes the record 4 bytes longer, two 16-bit coordinates.
    longer.push_back({14, 300, 300});
    // The last record grows where it is.
    ASSERT_EQ(saveSquare(f, 2, longer), 0);
    QjCharLocation after;
    ASSERT_EQ(GetActQJChar(f, 2, &after), 0);
    EXPECT_EQ(after.offset, two.offset);
    EXPECT_EQ(after.length, two.length + 4);
    // An inner record too long for its gap goes to the end.
    ASSERT_EQ(saveSquare(f, 1, longer), 0);
    ASSERT_EQ(GetActQJChar(f, 1, &after), 0);
    // Record 2 leaves no room for 4 more bytes behind record 1, so record 1 moves behind record 2.
    // That one has itself grown by 4, hence the last term.
    EXPECT_EQ(after.offset, two.offset + two.length + 4);
    EXPECT_EQ(GetQJChar(f, &after), 0);
    closeQj(&f);
}

TEST(ChunkFile, FailedReplaceOnDiskKeepsTheOldCharacter)
{
    ScratchDir dir;
    const std::string path = dir.file("replace.qj");
    int status = -1;
    QjFontFile *f = openQj(2, path, &status);
    ASSERT_EQ(saveSquare(f, 1), 0);
    ASSERT_EQ(saveSquare(f, 2), 0);
    // Same length as before but with another height, so the value read at the end tells which of
    // the two versions survived.
    std::vector<TestPoint> other = kSquare;
    other[2].y = 900;
    // Each of the record's four parts and its directory entry in turn.
    for (int nth : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(nth);
        // Makes the given write counted from here fail. The directory entry comes last, so a
        // failure at any of the five steps must leave the entry leading to the old record, with
        // that record intact.
        outfile_fail_nth(OUTFILE_OP_WRITE, nth, false);
        EXPECT_EQ(saveSquare(f, 2, other), QJ_SHORT_WRITE);
        // Clears the failure, so that the next round counts from the first write of its own save.
        outfile_reset_failures();
    }
    closeQj(&f);
    f = openQj(4, path, &status);
    ASSERT_EQ(status, 0);
    HintGlyph *g = hint_glyph_new(0, 0);
    uint32_t number = 2;
    ASSERT_EQ(qj_hint_glyph_io(1, f, g, &number), 0);
    EXPECT_EQ(g->points[2].y, 700);
    deleteGlyph(g);
    closeQj(&f);
}

TEST(ChunkFile, SaveThatOverflowsTheMemoryBufferGoesOnOnDisk)
{
    ScratchDir dir;
    const std::string path = dir.file("mem.qj");
    int status = -1;
    QjFontFile *f = openQj(2, path, &status, 100);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(f->memoryMode, 1);
    ASSERT_EQ(saveSquare(f, 1), 0); // 52 bytes
    ASSERT_EQ(saveSquare(f, 2), 0);
    // The second square does not fit into the 100 bytes, so the file drops to disk mode. The first
    // record, held in memory until now, must reach the disk too, which the reads after reopening
    // prove.
    EXPECT_EQ(f->memoryMode, 0);
    closeQj(&f);
    f = openQj(4, path, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(f->count, 2u);
    for (uint32_t n : {1u, 2u}) {
        QjCharLocation loc;
        ASSERT_EQ(GetActQJChar(f, n, &loc), 0);
        EXPECT_EQ(GetQJChar(f, &loc), 0);
    }
    closeQj(&f);
}

TEST(ChunkFile, OpenForUpdateRewritesOnlyWhatTheLayoutNeeds)
{
    ScratchDir dir;
    const std::string path = dir.file("layout.qj");
    int status = -1;
    QjFontFile *f = openQj(2, path, &status);
    ASSERT_EQ(saveSquare(f, 1), 0);
    closeQj(&f);
    const Bytes before = fileBytes(path);
    f = openQj(1, path, &status);
    ASSERT_EQ(status, 0);
    closeQj(&f);
    const Bytes after = fileBytes(path);
    // Just the bytes from 112 on are compared, because the header in front of them may be written
    // again on opening.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(std::equal(before.begin() + 112, before.end(), after.begin() + 112));

    // "FORT" overlapping "FOGL": the file is written anew, records kept.
    auto chunks = handFont();
    chunks[4].bytes = Bytes(8, 0);
    chunks[5].offset = -1;
    Bytes bytes = handFile(chunks);
    // The entry of FOGL starts at 16 + 12 * 5 = 76 and its offset 4 bytes later. Taking 4 from the
    // low byte puts the chunk in the middle of the 8 bytes of FORT.
    bytes[16 + 12 * 5 + 4] -= 4; // "FOGL" starts inside "FORT"
    writeFileBytes(path, bytes);
    f = openQj(1, path, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(f->chunk[QJ_FORT].offset + 8, f->chunk[QJ_FOGL].offset);
    closeQj(&f);
    f = openQj(4, path, &status);
    ASSERT_EQ(status, 0);
    closeQj(&f);
}

TEST(ChunkFile, FailedWriteLeavesTheOldFileComplete)
{
    const OutFileOp ops[] = {OUTFILE_OP_OPEN, OUTFILE_OP_WRITE, OUTFILE_OP_FLUSH, OUTFILE_OP_RENAME};
    for (OutFileOp op : ops) {
        // Fails the first, second and third use of an operation in turn. A write back may use an
        // operation fewer times than that. Nothing fails then, rc is 0 and the file has rightly
        // changed, which is why the comparison below depends on rc.
        for (int nth : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << "op " << op << " #" << nth);
            ScratchDir dir;
            const std::string path = dir.file("keep.qj");
            int status = -1;
            QjFontFile *f = openQj(2, path, &status, 300000);
            ASSERT_EQ(saveSquare(f, 1), 0);
            ASSERT_EQ(qjfile_control(3, &f, nullptr, nullptr, &status), 0);
            const Bytes before = fileBytes(path);
            ASSERT_EQ(saveSquare(f, 2), 0);
            outfile_fail_nth(op, nth, false);
            const int rc = qjfile_control(3, &f, nullptr, nullptr, &status);
            outfile_reset_failures();
            if (rc != 0)
                EXPECT_EQ(fileBytes(path), before);
            // Whatever failed, a later write back still gives a sound file.
            ASSERT_EQ(qjfile_control(3, &f, nullptr, nullptr, &status), 0);
            closeQj(&f);
            f = openQj(4, path, &status);
            ASSERT_EQ(status, 0);
            EXPECT_EQ(f->count, 2u);
            closeQj(&f);
            std::error_code ec;
            // The font must be the sole file in the directory: a temporary file left behind by the
            // failed attempt would make this 2.
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path, ec), {}), 1);
        }
    }
}

TEST(ChunkFile, InfoItemsRoundTripAndIdZeroIsIgnored)
{
    ScratchDir dir;
    const std::string path = dir.file("info.qj");
    auto chunks = handFont();
    // An item is a 16-bit id, a 16-bit length that counts these first 4 bytes, and the payload. A
    // length of 8 thus means 4 bytes of payload.
    OrderedBytes finf;
    finf.u16(16); // a number item
    finf.u16(8);
    finf.u32(123456);
    finf.u16(0); // id 0
    finf.u16(8);
    finf.u32(7);
    finf.u16(2); // a byte string of 3 bytes
    finf.u16(8);
    finf.text("abc", 3);
    finf.zeros(1);
    chunks[3].bytes = finf.b;
    writeFileBytes(path, handFile(chunks));
    int status = -1;
    QjFontFile *f = openQj(1, path, &status);
    ASSERT_EQ(status, 0);
    // An item is kept at index id - 1, so id 16 needs a list of at least 16 places.
    ASSERT_GE(f->itemCount, 16);
    EXPECT_EQ(f->items[15].number, 123456u);
    EXPECT_EQ(f->items[1].payloadLength, 4); // the padding is part of the payload
    ASSERT_EQ(qjfile_control(3, &f, nullptr, nullptr, &status), 0);
    closeQj(&f);
    const Bytes written = fileBytes(path);
    f = openQj(4, path, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(f->chunk[QJ_FINF].length, 16u); // the id 0 item is gone
    // Items are written by ascending id, so id 2 now comes first although it was last in the
    // source. Its text follows the 4 bytes of id and length.
    EXPECT_EQ(std::string(written.begin() + f->chunk[QJ_FINF].offset + 4,
                          written.begin() + f->chunk[QJ_FINF].offset + 7),
              "abc");
    closeQj(&f);
}

TEST(ChunkFile, InfoItemTooLongToWriteAgainEndsTheListOnOpen)
{
    struct Case {
        const char *name;
        uint32_t length; // of the second item
        bool kept;       // the second and third item are read
    };
    // An item is padded to a multiple of 4 when written, and the result must fit the 16-bit length
    // word. 65532 fits, while 65533 grows to 65536, one more than the word can hold. Such an item
    // ends the reading, so the third item is lost with it.
    const Case cases[] = {
        {"longest written length", 65532, true},
        {"padded to 65536", 65533, false},
        {"longest length word", 65535, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string path = dir.file("long.qj");
        auto chunks = handFont();
        OrderedBytes finf;
        finf.u16(16); // a number item
        finf.u16(8);
        finf.u32(123456);
        finf.u16(2); // a long byte string
        finf.u16(c.length);
        finf.zeros(c.length - 4);
        finf.u16(3);
        finf.u16(8);
        finf.text("abcd", 4);
        chunks[3].bytes = finf.b;
        writeFileBytes(path, handFile(chunks));
        int status = -1;
        QjFontFile *f = openQj(1, path, &status);
        ASSERT_EQ(status, 0);
        ASSERT_GE(f->itemCount, 16);
        EXPECT_EQ(f->items[15].number, 123456u);
        EXPECT_EQ(f->items[2].payloadLength, c.kept ? 4 : 0);
        ASSERT_EQ(qjfile_control(3, &f, nullptr, nullptr, &status), 0);
        closeQj(&f);
        // What was read is what is written: nothing more is lost.
        f = openQj(4, path, &status);
        ASSERT_EQ(status, 0);
        ASSERT_GE(f->itemCount, 16);
        EXPECT_EQ(f->items[15].number, 123456u);
        EXPECT_EQ(f->items[1].payloadLength, c.kept ? c.length - 4 : 0);
        EXPECT_EQ(f->items[2].payloadLength, c.kept ? 4 : 0);
        // When all three items are kept this is 8 + 65532 + 8 = 65548, so the 16-bit limit holds
        // for one item and not for the chunk. Otherwise the first item alone remains.
        EXPECT_EQ(f->chunk[QJ_FINF].length, c.kept ? 8 + c.length + 8 : 8u);
        closeQj(&f);
    }
}

TEST(ChunkFile, SetHeaderIsWrittenAtWriteBack)
{
    ScratchDir dir;
    const std::string path = dir.file("hdr.qj");
    int status = -1;
    QjFontFile *f = openQj(2, path, &status);
    uint16_t h[80] = {};
    qjfile_get_header(f, h);
    std::memcpy(reinterpret_cast<uint8_t *>(h) + 20, "Renamed", 7);
    h[59] = 800;
    // A unit size of 0 is not taken over: the header reads back 15000, the value of a new file.
    h[60] = 0;
    // The header gives the descender back without its sign, as 250, while the global line made
    // from it lies at -250.
    h[62] = uint16_t(-250);
    h[64] = 77;
    h[65] = uint16_t(-120);
    qjfile_set_header(h, f);
    ASSERT_EQ(qjfile_control(3, &f, nullptr, nullptr, &status), 0);
    closeQj(&f);
    f = openQj(4, path, &status);
    ASSERT_EQ(status, 0);
    uint16_t back[80] = {};
    qjfile_get_header(f, back);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(back) + 20, 7), "Renamed");
    EXPECT_EQ(back[59], 800);
    EXPECT_EQ(back[60], 15000);
    EXPECT_EQ(back[62], 250);
    EXPECT_EQ(back[64], 77);
    EXPECT_EQ(int16_t(back[65]), -120);
    EXPECT_EQ(f->values.italic2, -120);
    EXPECT_EQ(f->lists->list[1].first[3], -250);
    closeQj(&f);
}

TEST(ChunkFile, ReadOnlyFilesRefuseChangesAndSurviveCloseAndRemove)
{
    ScratchDir dir;
    const std::string path = dir.file("ro.qj");
    int status = -1;
    QjFontFile *f = openQj(2, path, &status);
    ASSERT_EQ(saveSquare(f, 5), 0);
    closeQj(&f);
    f = openQj(4, path, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(saveSquare(f, 6), QJ_READ_ONLY);
    EXPECT_EQ(qj_delete_char(f, 5), QJ_READ_ONLY);
    EXPECT_EQ(qjfile_control(3, &f, nullptr, nullptr, &status), QJ_READ_ONLY);
    // Mode 7 closes the file and removes it from disk. On a read-only file it still closes and
    // reports 0 but leaves the file in place, so f is opened anew without a closeQj.
    qjfile_control(7, &f, nullptr, nullptr, &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::filesystem::exists(path));
    f = openQj(1, path, &status);
    ASSERT_EQ(status, 0);
    qjfile_control(7, &f, nullptr, nullptr, &status);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ChunkFile, DamagedRecordsGiveStatusCodes)
{
    ScratchDir dir;
    const std::string path = dir.file("rec.qj");
    int status = -1;
    QjFontFile *f = openQj(2, path, &status);
    ASSERT_EQ(saveSquare(f, 1), 0);
    closeQj(&f);
    const Bytes good = fileBytes(path);
    f = openQj(4, path, &status);
    const uint32_t dt = f->chunk[QJ_ZRDT].offset, dr = f->chunk[QJ_ZRDR].offset;
    closeQj(&f);
    struct Case {
        const char *name;
        // Position in the whole file. The byte changed is the low one of its number, as the file
        // is little-endian.
        uint32_t at;
        uint8_t value;
        int status;
    };
    // A directory entry holds number, offset and length of 4 bytes each, so its length is at dr +
    // 8. In the record the header part takes 28 bytes and the part for one contour 16, so the
    // later parts start at dt + 28 and dt + 44.
    const Case cases[] = {
        {"directory length too large", dr + 8, 0x60, QJ_NO_CHAR},
        {"record length differs from the directory", dt + 4, 0x99, QJ_RECORD_LENGTH},
        {"contour part past the record", dt + 28, 0xF0, QJ_RECORD_LENGTH},
        {"point part of length 2", dt + 44, 2, QJ_RECORD_LENGTH},
        {"point count past the point part", dt + 10, 9, QJ_RECORD_LENGTH},
        {"contour past the points", dt + 42, 9, QJ_RECORD_LENGTH},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = good;
        bytes[c.at] = c.value;
        writeFileBytes(path, bytes);
        f = openQj(4, path, &status);
        // Opening succeeds in each case: the damage shows when the character is read, not before.
        ASSERT_EQ(status, 0);
        HintGlyph *g = hint_glyph_new(0, 0);
        uint32_t n = 1;
        EXPECT_EQ(qj_hint_glyph_io(1, f, g, &n), c.status);
        deleteGlyph(g);
        closeQj(&f);
    }
}

TEST(ChunkFile, DirectoryEntriesPastTheRecordsAreNeitherFollowedNorWrittenOver)
{
    for (uint32_t memory : {0u, 300000u}) {
        SCOPED_TRACE(memory);
        ScratchDir dir;
        const std::string path = dir.file("far.qj");
        int status = -1;
        QjFontFile *f = openQj(2, path, &status);
        ASSERT_EQ(saveSquare(f, 1), 0);
        ASSERT_EQ(saveSquare(f, 2), 0);
        const uint32_t dr = f->chunk[QJ_ZRDR].offset;
        closeQj(&f);
        Bytes bytes = fileBytes(path);
        // Byte 7 of an entry is the top byte of its 4-byte offset, so 0x7F moves the record to
        // beyond 0x7F000000.
        for (uint32_t entry : {0u, 1u})
            bytes[dr + 12 * entry + 7] = 0x7F; // both records far past "ZRDT"
        writeFileBytes(path, bytes);
        f = openQj(1, path, &status, memory);
        ASSERT_EQ(status, 0);
        QjCharLocation loc;
        // Finding the entry by its number still works; it is reading the record behind it that
        // fails.
        ASSERT_EQ(GetActQJChar(f, 1, &loc), 0);
        EXPECT_EQ(GetQJChar(f, &loc), QJ_NO_CHAR);
        // The save has to find a new place for the record instead of writing at the offset in the
        // old entry.
        ASSERT_EQ(saveSquare(f, 1), 0);
        ASSERT_EQ(qjfile_control(3, &f, nullptr, nullptr, &status), 0);
        closeQj(&f);
        f = openQj(4, path, &status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(GetActQJChar(f, 1, &loc), 0);
        EXPECT_EQ(GetQJChar(f, &loc), 0);
        ASSERT_EQ(GetActQJChar(f, 2, &loc), 0);
        // Character 2 was not saved again, so the write back must carry its entry along without
        // following it, and it stays unreadable.
        EXPECT_EQ(GetQJChar(f, &loc), QJ_NO_CHAR);
        closeQj(&f);
    }
}

TEST(ChunkFile, DirectoryEntryShorterThanAHeaderPartStopsTheMoveOfRecords)
{
    struct Case {
        const char *name;
        uint32_t keyWidth;
        uint32_t length;
    };
    const Case cases[] = {
        {"length 0", 4, 0},
        {"length 0, two byte numbers", 2, 0},
        {"one byte short of a header part", 4, 27},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string path = dir.file("short.qj");
        auto chunks = handFont(true, c.keyWidth);
        chunks[1].bytes[128] = 1; // one directory entry
        OrderedBytes zrdr;
        if (c.keyWidth == 2)
            zrdr.u16(1);
        else
            zrdr.u32(1);
        zrdr.u32(0);
        zrdr.u32(c.length);
        // With 2-byte numbers the entry has 10 bytes and is padded to 12. With 4-byte numbers it
        // has 12 already and nothing is added.
        zrdr.zeros(12 - zrdr.b.size());
        chunks[6].bytes = zrdr.b;
        writeFileBytes(path, handFile(chunks));
        int status = -1;
        QjFontFile *f = openQj(1, path, &status);
        ASSERT_EQ(status, 0);
        // A second entry does not fit into the 12 bytes of the directory, so the records would
        // have to move to make room. A length of 27 is less than the 28 bytes of a header part,
        // and the save is refused instead of moving such a record.
        EXPECT_EQ(saveSquare(f, 3), QJ_BAD_TABLE);
        closeQj(&f);
    }
}

TEST(ChunkFile, MutatedFilesNeverCrash)
{
    ScratchDir dir;
    const std::string path = dir.file("fuzz.qj");
    int status = -1;
    QjFontFile *f = openQj(2, path, &status);
    for (uint32_t n = 1; n <= 3; ++n)
        ASSERT_EQ(saveSquare(f, n), 0);
    ASSERT_EQ(qjfile_control(3, &f, nullptr, nullptr, &status), 0);
    closeQj(&f);
    const Bytes good = fileBytes(path);
    // The constant seed gives the same damage on each run, so that a crash can be repeated.
    std::mt19937 random(27);
    HintGlyph *g = hint_glyph_new(0, 0);
    std::vector<float> h(100), x(512), y(512);
    // Room for 64 contours and 512 points. A damaged count beyond that must end in a status and
    // not in writes past the arrays.
    std::vector<int16_t> c(6 * 64 + 2), t(512);
    for (int round = 0; round < 300; ++round) {
        Bytes bytes = good;
        for (int k = 0; k < 4; ++k)
            bytes[random() % bytes.size()] = uint8_t(random());
        if (round % 7 == 0)
            bytes.resize(random() % bytes.size());
        writeFileBytes(path, bytes);
        // Odd rounds open for update and even ones read-only, and each third round works in
        // memory. The file was shortened in each seventh round, so these conditions meet in
        // changing combinations.
        f = openQj(round % 2 ? 1 : 4, path, &status, round % 3 ? 0 : 300000);
        if (!f)
            continue;
        uint32_t n = 0;
        // The limit on n ends the walk before it works on the copies stored under n + 100. A
        // status other than QJ_NO_CHAR does not end it, so the writes below are also tried after a
        // failed read.
        while (qj_hint_glyph_io(2, f, g, &n) != QJ_NO_CHAR && n < 10) {
            // The same character as record arrays, written back unchanged.
            uint32_t same = n;
            int rc = 0;
            qjchar_io(1, f, &same, h.data(), c.data(), int32_t(c.size()), t.data(), x.data(), y.data(),
                      int32_t(x.size()), &rc);
            // Stored just after a successful read, since the arrays could otherwise hold leftovers
            // of an earlier character.
            if (rc == 0)
                qjchar_io(3, f, &same, h.data(), c.data(), int32_t(c.size()), t.data(), x.data(), y.data(),
                          int32_t(x.size()), &rc);
            uint32_t again = n + 100;
            qj_hint_glyph_io(3, f, g, &again); // the glyph as read, written under another number
        }
        // The status is ignored, as a refusal is as good as a success here: the test is that the
        // round comes to its end.
        qjfile_control(3, &f, nullptr, nullptr, &status);
        closeQj(&f);
    }
    deleteGlyph(g);
}

} // namespace
