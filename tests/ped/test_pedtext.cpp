// Text buffers, slices and edit batches.
#include "pedtext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Owns a text buffer for the length of a test. The slices made from it hold the address of b, so
// they are valid only while this object exists.
struct Buffer {
    PedTextBuffer b{};
    explicit Buffer(const std::string &text) { pedTextBufferAppendBytes(&b, (const uint8_t *)text.data(), uint32_t(text.size())); }
    ~Buffer() { pedTextBufferRelease(&b); }
    // The length comes from count and not from a terminating zero, so the comparison covers
    // exactly the bytes in use.
    std::string text() const { return std::string((const char *)b.data, b.count); }
    std::string of(const PedTextSlice &s) const { return std::string((const char *)pedSliceData(&s), pedSliceSize(&s)); }
};

} // namespace

TEST(PedText, NormalisingBreaksTurnsEachCrLfAndLoneCrIntoOneLf)
{
    Buffer t("a\r\nb\rc\n");
    ASSERT_TRUE(pedTextBufferNormalizeBreaks(&t.b));
    EXPECT_EQ(t.text(), "a\nb\nc\n");
    // Seven bytes become six: the CR LF pair loses one, and the lone CR is replaced one for one.
    EXPECT_EQ(t.b.count, 6u);
}

TEST(PedText, LoadingEmptyMissingAndRealFiles)
{
    // The process number keeps test runs at the same time from sharing a file.
    const std::string empty = "/tmp/kyv-ped-empty-" + std::to_string(getpid());
    const std::string crlf = empty + "-crlf";
    FILE *f = fopen(empty.c_str(), "wb");
    fclose(f);
    f = fopen(crlf.c_str(), "wb");
    fputs("x\r\ny", f);
    fclose(f);
    struct Case {
        std::string path;
        bool normalize;
        int32_t status;
        std::string text;
    } cases[] = {
        {empty, true, PED_TEXT_OK, ""},
        {"/nonexistent/kyv/none.fea", true, PED_TEXT_FILE_ERROR, ""},
        {"/tmp", false, PED_TEXT_FILE_ERROR, ""},  // a folder: its size cannot be read as a file's
        {crlf, false, PED_TEXT_OK, "x\r\ny"},
        {crlf, true, PED_TEXT_OK, "x\ny"},
    };
    for (const Case &c : cases) {
        // With no buffer passed in, load returns a new one even when the file cannot be read. The
        // failure is found in status, with count at 0, so the caller has to delete the buffer in
        // every case.
        PedTextBuffer *b = pedTextBufferLoad(nullptr, c.path.c_str(), c.normalize);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->status, c.status) << c.path;
        EXPECT_EQ(std::string((const char *)b->data, b->count), c.text) << c.path;
        pedTextBufferDelete(&b);
        EXPECT_EQ(b, nullptr);
    }
    std::remove(empty.c_str());
    std::remove(crlf.c_str());
}

TEST(PedText, SliceMovesClampToTheBuffer)
{
    Buffer t("0123456789");
    // Without PED_SET_END the slice moves and becomes empty. With it the start stays and only the
    // end moves, counted from pos and not from the old end: pos 3 with delta 4 ends at 7, whatever
    // the size was. An end of 100 is cut to the 10 characters there are, which leaves 4 from pos
    // 6.
    struct Case {
        uint32_t pos, size;
        int64_t delta;
        int flags;
        uint32_t wantPos, wantSize;
    } cases[] = {
        {3, 2, 20, PED_FROM_START, 10, 0},        // beyond the end: clamped
        {3, 2, -5, 0, 0, 0},                      // back past the start: offset 0
        {3, 2, -2, PED_FROM_END, 8, 0},           // from the end
        {3, 2, 4, PED_SET_END, 3, 4},             // end set to pos + 4
        {6, 2, -2, PED_SET_END, 4, 2},            // end before start: runs back to the old start
        {6, 2, 100, PED_SET_END | PED_FROM_START, 6, 4},
    };
    for (const Case &c : cases) {
        PedTextSlice s{c.pos, c.size, &t.b};
        pedSliceMove(&s, c.delta, c.flags);
        EXPECT_EQ(s.pos, c.wantPos) << c.delta << "/" << c.flags;
        EXPECT_EQ(s.size, c.wantSize) << c.delta << "/" << c.flags;
    }
    PedTextSlice s{};
    // The last two arguments are start and end, not start and size. End 30 is cut to 10, and an
    // end of 2 before start 5 gives an empty slice.
    pedSliceOf(&s, &t.b, 8, 30);
    EXPECT_EQ(t.of(s), "89");
    pedSliceOf(&s, &t.b, 5, 2);
    EXPECT_EQ(s.size, 0u);
    // As ranges, inner is 4 to 7, outer 2 to 8 and touching 7 to 10, the end not included.
    PedTextSlice inner{4, 3, &t.b}, outer{2, 6, &t.b}, result{};
    EXPECT_TRUE(pedSliceContains(&outer, &inner));
    EXPECT_FALSE(pedSliceContains(&inner, &outer));
    PedTextSlice touching{7, 3, &t.b};
    pedSliceIntersect(&inner, &touching, &result);
    // Slices that only meet at 7 share no character, yet the result still names the buffer. A null
    // buffer is kept for slices of different buffers, as checked at the end.
    EXPECT_EQ(result.pstr, &t.b);
    EXPECT_EQ(result.size, 0u);
    pedSliceIntersect(&outer, &touching, &result);
    EXPECT_EQ(t.of(result), "7");
    Buffer other("0123456789");
    PedTextSlice elsewhere{0, 10, &other.b};
    pedSliceIntersect(&outer, &elsewhere, &result);
    EXPECT_EQ(result.pstr, nullptr);
}

TEST(PedText, ReplacingFromTheSameBufferCopiesFirst)
{
    Buffer t("abcdef");
    // "b" is replaced by the "cde" that follows it. Making room moves the source within the
    // buffer, so its bytes must be saved before the text shifts.
    PedTextSlice target{1, 1, &t.b}, replacement{2, 3, &t.b};
    EXPECT_EQ(pedSliceReplace(&target, &replacement), 0);
    EXPECT_EQ(t.text(), "acdecdef");
    EXPECT_EQ(t.of(replacement), "cde");
    // Afterwards the replacement slice refers to the inserted copy at 1, not to the original
    // "cde", which now starts at 4.
    EXPECT_EQ(replacement.pos, 1u);
    EXPECT_EQ(target.size, 3u);
    PedTextSlice none{0, 0, nullptr};
    EXPECT_EQ(pedSliceReplace(&none, &replacement), PED_TEXT_NO_BUFFER);
}

TEST(PedText, BatchesApplyFromTheEndAndRefuseOverlaps)
{
    // Positions refer to the text before any edit. Were the edit at 2 applied first, the text
    // would grow by two, and offset 10 would hold "8" instead of "A".
    struct Edit {
        uint32_t pos, size;
        const char *text;
    };
    struct Case {
        std::vector<Edit> edits;
        int32_t status;
        // Two insertions at one place do not overlap and keep the order in which they were added.
        // The ranges 0 to 5 and 3 to 7 do overlap, and then none of the batch is applied.
        std::string result;
    } cases[] = {
        // Added at 10, then at 2: the one at 10 goes first, so 2 still finds its text.
        {{{10, 1, "XX"}, {2, 1, "yyy"}}, 0, "01yyy3456789XXBCDEF"},
        {{{4, 0, "+"}, {4, 0, "-"}}, 0, "0123+-456789ABCDEF"},
        {{{0, 5, "a"}, {3, 4, "b"}}, PED_EDITS_OVERLAP, "0123456789ABCDEF"},
    };
    for (const Case &c : cases) {
        Buffer t("0123456789ABCDEF");
        PedEditList *list = pedEditListNew();
        for (const Edit &e : c.edits) {
            const PedTextSlice target{e.pos, e.size, &t.b};
            ASSERT_EQ(pedEditListAddText(list, &target, e.text), 0);
        }
        EXPECT_EQ(pedEditListApply(list), c.status);
        // The list is emptied whether the batch was applied or refused.
        EXPECT_EQ(list->count, 0u);
        EXPECT_EQ(t.text(), c.result);
        pedEditListFree(&list);
    }
    EXPECT_EQ(pedEditListApply(nullptr), PED_TEXT_NO_BUFFER);
}

TEST(PedText, WideningTakesTheLineOnlyForAStatementAloneOnIt)
{
    // A statement alone on its line takes the indentation and the break with it, so removing it
    // leaves no blank line. With another statement on the line, only the blanks beside it are
    // taken and the break stays.
    struct Case {
        std::string text, statement, widened;
    } cases[] = {
        {"a;\n  pos x;  \nb", "pos x;", "  pos x;  \n"},
        {"a;\n  pos x;  \r\nb", "pos x;", "  pos x;  \r\n"},
        {"a; pos x;  \nb", "pos x;", " pos x;  "},
        {"pos x; b;", "pos x;", "pos x; "},
        {"pos x;", "pos x;", "pos x;"},
    };
    for (const Case &c : cases) {
        Buffer t(c.text);
        PedTextSlice s{uint32_t(c.text.find(c.statement)), uint32_t(c.statement.size()), &t.b};
        pedSliceWidenToLines(&s);
        EXPECT_EQ(t.of(s), c.widened) << c.text;
    }
    Buffer t("a;\r\n  \tpos x;");
    PedTextSlice s{7, 6, &t.b};
    // Goes back over blanks and breaks, from 7 to 2, and stops at the ";" of the statement before.
    pedSliceExtendBack(&s);
    EXPECT_EQ(t.of(s), "\r\n  \tpos x;");
    PedTextSlice between{0, t.b.count, &t.b};
    // Both marks are left out, and the closing one is searched from the end: the slice stops
    // before the ";" at 12, not at the one at 1.
    pedSliceBetween(&between, 'a', ';');
    EXPECT_EQ(t.of(between), ";\r\n  \tpos x");
}

TEST(PedText, AppendAndSaveRoundTrip)
{
    PedTextBuffer *b = pedTextBufferNew();
    PedTextSlice s{};
    ASSERT_TRUE(pedTextBufferAppendTextSlice(b, "pos a b -5;\n", &s));
    // The source lies in the buffer that grows, so it must survive the buffer's data being moved.
    // Twice 12 bytes gives 24.
    ASSERT_TRUE(pedTextBufferAppendSlice(b, &s));
    EXPECT_EQ(b->count, 24u);
    // Offset 24 is one past the last byte, where -1 is returned instead of a character.
    EXPECT_EQ(pedTextBufferCharAt(b, 24), -1);
    const std::string path = "/tmp/kyv-ped-save-" + std::to_string(getpid());
    EXPECT_EQ(pedTextBufferSave(b, path.c_str()), 0);
    // Loaded without normalising, so the comparison sees the bytes as they were saved.
    PedTextBuffer *back = pedTextBufferLoad(nullptr, path.c_str(), false);
    EXPECT_EQ(std::string((const char *)back->data, back->count), "pos a b -5;\npos a b -5;\n");
    EXPECT_EQ(pedTextBufferSave(b, "/nonexistent/dir/x"), PED_TEXT_FILE_ERROR);
    EXPECT_EQ(pedTextBufferSave(nullptr, path.c_str()), PED_TEXT_NO_BUFFER);
    EXPECT_EQ(pedTextBufferStatus(nullptr), PED_TEXT_NO_BUFFER);
    std::remove(path.c_str());
    pedTextBufferDelete(&back);
    pedTextBufferDelete(&b);
}
