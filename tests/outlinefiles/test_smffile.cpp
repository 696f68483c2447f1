/*
 * Tests a font made of two text files: elements, which place numbered strokes into boxes, and
 * strokes, which are built from pieces of points. Opening reads both files into one handle;
 * looking up an element gathers the points of its strokes, fits each stroke into its box and
 * returns a separate object that the caller frees. Other tests cover the fitting alone, the limits
 * and refusals, writing both files back, sorting, and randomly damaged input. The fixture opens
 * the font before each test and closes it afterwards.
 */
#include <gtest/gtest.h>

#include "outfileio.h"
#include "smffile.h"
#include "textfixture.h"

#include <random>
#include <string>
#include <vector>

namespace {

// Element 65 uses stroke 7 in the box (0, 0) to (100, 200); element 66 uses
// strokes 7 and 8; element 67 a stroke that is not there.
const char elements[] = "x41,1,7,0,0,100,200\n"
                        "66,2,7,0,0,10,10,8,20,30,40,50\n"
                        "X43,1,99,0,0,1,1\n";
// Stroke 7: one piece of pairs; stroke 8: a piece of triples and one of pairs.
const char strokes[] = "7,bar,1\n"
                       "1,2,0,0,10,20,\n"
                       "8,hook,2\n"
                       "2,2,12,5,5,14,5,9,\n"
                       "3,1,1,1\n";

struct SmfTest : ::testing::Test {
    void SetUp() override
    {
        // If this fails, the test body is skipped but TearDown still runs, with a null font.
        font = smf_open(elementFile.path(), strokeFile.path());
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override
    {
        smf_close(&font);
        outfile_reset_failures();
    }
    TextFixture elementFile{elements};
    TextFixture strokeFile{strokes};
    SmfFont *font = nullptr;
};

TEST_F(SmfTest, FilesReadAsWritten)
{
    ASSERT_EQ(font->elementCount, 3);
    // Element numbers may be decimal or hexadecimal with x or X in front: x41 is 65 and X43 is 67.
    EXPECT_EQ(font->elements[0].number, 65);
    EXPECT_EQ(font->elements[2].number, 0x43);
    const SmfStrokeUse &use = font->elements[0].uses[0];
    EXPECT_EQ(use.stroke, 7);
    // In the file the box follows the stroke number in the order left, bottom, right, top.
    EXPECT_EQ(std::vector<int>({use.left, use.bottom, use.right, use.top}), std::vector<int>({0, 0, 100, 200}));
    ASSERT_EQ(font->strokeCount, 2);
    EXPECT_STREQ(font->strokes[1].name, "hook");
    ASSERT_EQ(font->strokes[1].count, 2);
    const SmfPiece &triples = font->strokes[1].pieces[0];
    const SmfPiece &pairs = font->strokes[0].pieces[0];
    EXPECT_EQ(std::vector<int>({triples.types[0], triples.types[1], triples.x[1], triples.y[1]}),
              std::vector<int>({12, 14, 5, 9}));
    // Pairs carry no types in the file, so the reader supplies them: 12 for the first point of a
    // piece and 13 for the one after it. Triples keep the types they were written with.
    EXPECT_EQ(std::vector<int>({pairs.types[0], pairs.types[1], pairs.x[1], pairs.y[1]}),
              std::vector<int>({12, 13, 10, 20}));
    EXPECT_STREQ(font->elementPath, elementFile.path());
    EXPECT_STREQ(font->strokePath, strokeFile.path());
}

TEST_F(SmfTest, ElementsLookedUpAndFitted)
{
    struct Case {
        int32_t number;
        int status;
        std::vector<float> xy; // x, y of every point
        std::vector<int32_t> firstLast;
    } cases[] = {
        {65, 0, {0, 0, 100, 200}, {0, 1}},
        // Stroke 8 of element 66: four points into the box (20, 30) to (40, 50).
        {66, 0, {0, 0, 10, 10, 40, 40, 40, 50, 20, 30}, {0, 1, 2, 4}},
        {0x43, 3, {}, {}},
        {12345, 1, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        int status = -1;
        SmfElement *e = smf_get_element(font, c.number, &status);
        EXPECT_EQ(status, c.status);
        if (c.status) {
            EXPECT_EQ(e, nullptr);
            // A refused lookup returns null, so there is nothing to compare or free.
            continue;
        }
        ASSERT_NE(e, nullptr);
        std::vector<float> xy;
        for (int32_t i = 0; i < e->count; ++i) {
            xy.push_back(e->x[i]);
            xy.push_back(e->y[i]);
        }
        EXPECT_EQ(xy, c.xy);
        std::vector<int32_t> firstLast;
        for (int32_t s = 0; s < e->strokes; ++s) {
            firstLast.push_back(e->first[s]);
            firstLast.push_back(e->last[s]);
        }
        EXPECT_EQ(firstLast, c.firstLast);
        // Names go by stroke, in the order in which the element uses them.
        EXPECT_STREQ(e->names[e->strokes - 1], c.number == 65 ? "bar" : "hook");
        smf_element_free(&e);
        EXPECT_EQ(e, nullptr);
    }
    int status = 0;
    EXPECT_EQ(smf_get_element(nullptr, 65, &status), nullptr);
    EXPECT_EQ(status, 1);
    const int32_t number = 65;
    // Same lookup, but the handle and the number are passed by address.
    SmfElement *byPointer = smf_get_element_by(&font, &number, &status);
    ASSERT_NE(byPointer, nullptr);
    EXPECT_EQ(byPointer->count, 2);
    smf_element_free(&byPointer);
}

TEST(SmfFit, PointsScaledAndCentred)
{
    struct Case {
        const char *name;
        int mode;
        std::vector<float> x, y;
        float left, right, bottom, top;
        std::vector<float> fx, fy;
    } cases[] = {
        {"each axis", 1, {0, 10}, {0, 20}, 0, 100, 0, 200, {0, 100}, {0, 200}},
        {"aspect kept", 2, {0, 10}, {0, 20}, 0, 100, 0, 200, {0, 100}, {0, 200}},
        {"aspect kept, narrow box", 2, {0, 10}, {0, 10}, 0, 100, 0, 20, {40, 60}, {0, 20}},
        {"one x value", 1, {3, 3}, {0, 10}, 0, 100, 0, 10, {50, 50}, {0, 10}},
        {"fixed extent", 3, {0, 255}, {255, 0}, 0, 510, 0, 510, {0, 510}, {510, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Points are changed in place, so each case works on copies.
        std::vector<float> x = c.x, y = c.y;
        smf_fit_points(c.mode, int(x.size()), x.data(), y.data(), c.left, c.right, c.bottom, c.top);
        EXPECT_EQ(x, c.fx);
        EXPECT_EQ(y, c.fy);
    }
    float x = 1, y = 2;
    // A negative count leaves the points as they are.
    smf_fit_points(1, -1, &x, &y, 0, 10, 0, 10);
    EXPECT_EQ(x, 1);
}

TEST(SmfPoints, MoreThanFiveHundredPointsAreRefused)
{
    // Tests both sides of the limit: 500 points are accepted, 501 give status 2, a null element
    // and a message on standard output. The font itself opens either way, as the limit applies to
    // the lookup.
    for (int points : {500, 501}) {
        // Builds a piece line of pairs: key, point count, then x and y for each point.
        std::string piece = "1," + std::to_string(points);
        for (int i = 0; i < points; ++i)
            piece += "," + std::to_string(i % 100) + "," + std::to_string(i % 7);
        TextFixture e("5,1,1,0,0,10,10\n"), s("1,many,1\n" + piece + ",\n");
        SmfFont *font = smf_open(e.path(), s.path());
        ASSERT_NE(font, nullptr);
        int status = -1;
        testing::internal::CaptureStdout();
        SmfElement *element = smf_get_element(font, 5, &status);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, points > 500 ? 2 : 0) << points;
        EXPECT_EQ(element == nullptr, points > 500);
        EXPECT_EQ(out, points > 500 ? "Too many digs in SMF char." : "");
        smf_element_free(&element);
        smf_close(&font);
    }
}

TEST(SmfOpen, WrongCellCountsMakeAFileUnreadable)
{
    struct Case {
        const char *name;
        std::string elements, strokes;
        bool opens;
    } cases[] = {
        {"well formed", "1,1,7,0,0,1,1\n", "7,a,1\n1,1,3,4\n", true},
        {"element line with one cell too many", "1,1,7,0,0,1,1,9\n", "7,a,1\n1,1,3,4\n", false},
        {"element line with one cell", "1\n", "7,a,1\n1,1,3,4\n", false},
        {"negative stroke count", "1,-1\n", "7,a,1\n1,1,3,4\n", false},
        {"stroke header of two cells", "1,0\n", "7,a\n", false},
        {"fewer piece lines than announced", "1,0\n", "7,a,2\n1,1,3,4\n", false},
        {"piece line of neither width", "1,0\n", "7,a,1\n1,2,3,4,5\n", false},
        {"huge point count", "1,0\n", "7,a,1\n1,999999999999,3\n", false},
        {"empty files", "", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TextFixture e(c.elements), s(c.strokes);
        SmfFont *font = smf_open(e.path(), s.path());
        EXPECT_EQ(font != nullptr, c.opens);
        // Also called with a null font, for the cases that were refused.
        smf_close(&font);
    }
    TextFixture s("7,a,1\n1,1,3,4\n");
    EXPECT_EQ(smf_open("/nonexistent/kyv/e.smf", s.path()), nullptr);
}

TEST_F(SmfTest, StrokeBoxesAndPieceKeys)
{
    struct Case {
        int32_t element, stroke;
        int width, height, result;
    } cases[] = {
        {65, 7, 100, 200, 3}, {65, 7, 101, 200, 0}, {65, 7, 100, 201, 0}, {65, 8, 1, 1, 1}, {1, 7, 1, 1, 2},
    };
    for (const Case &c : cases) {
        int result = -1;
        smf_check_stroke_box(font, c.element, c.stroke, c.width, c.height, &result);
        EXPECT_EQ(result, c.result) << c.element << " " << c.stroke << " " << c.width;
    }
    int32_t keys[4] = {-1, -1, -1, -1};
    int32_t count = 0;
    EXPECT_EQ(smf_piece_keys(font, 66, keys, &count, 4), 0);
    // The keys are the first cells of the piece lines, collected over all strokes of the element:
    // 1 from stroke 7, then 2 and 3 from stroke 8.
    EXPECT_EQ(std::vector<int32_t>(keys, keys + count), (std::vector<int32_t>{1, 2, 3}));
    // A full list is refused, never written past.
    testing::internal::CaptureStdout();
    EXPECT_EQ(smf_piece_keys(font, 66, keys, &count, 2), 1);
    testing::internal::GetCapturedStdout();
    // Counting starts again on each call: the 3 left by the first call becomes 2, the limit given.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(keys[2], 3);
}

TEST_F(SmfTest, WrittenFilesReadBackEqual)
{
    TextFixture e, s;
    ASSERT_EQ(smf_write_elements(font, e.path()), 0);
    ASSERT_EQ(smf_write_strokes(font, s.path()), 0);
    // Writing brings the files into one form: numbers in lowercase hexadecimal, and all pieces as
    // triples with a trailing separator. The pairs "0,0,10,20" become "12,0,0,13,10,20". The
    // output therefore differs from the input.
    EXPECT_EQ(e.bytes(), "x41,1,7,0,0,100,200\nx42,2,7,0,0,10,10,8,20,30,40,50\nx43,1,99,0,0,1,1\n");
    EXPECT_EQ(s.bytes(), "7,bar,1\n1,2,12,0,0,13,10,20,\n8,hook,2\n2,2,12,5,5,14,5,9,\n3,1,12,1,1,\n");
    SmfFont *again = smf_open(e.path(), s.path());
    ASSERT_NE(again, nullptr);
    TextFixture e2, s2;
    ASSERT_EQ(smf_write_elements(again, e2.path()), 0);
    ASSERT_EQ(smf_write_strokes(again, s2.path()), 0);
    // Once in that form, reading and writing again must change nothing.
    EXPECT_EQ(e2.bytes(), e.bytes());
    EXPECT_EQ(s2.bytes(), s.bytes());
    smf_close(&again);
}

TEST_F(SmfTest, FailedWriteKeepsTheOldFile)
{
    for (OutFileOp op : {OUTFILE_OP_OPEN, OUTFILE_OP_WRITE, OUTFILE_OP_RENAME}) {
        TextFixture old("old\n");
        outfile_reset_failures();
        // Later operations fail too, so the second writer is hit as well as the first.
        outfile_fail_nth(op, 1, true);
        EXPECT_EQ(smf_write_elements(font, old.path()), 1);
        EXPECT_EQ(smf_write_strokes(font, old.path()), 1);
        outfile_reset_failures();
        EXPECT_EQ(old.bytes(), "old\n");
    }
}

TEST_F(SmfTest, SortByNumber)
{
    // Leaves the elements as 67, 66, 65 and the strokes as 8, 7, so both sorts have work to do.
    std::swap(font->elements[0], font->elements[2]);
    std::swap(font->strokes[0], font->strokes[1]);
    smf_sort_elements(font->elements, font->elementCount);
    smf_sort_strokes(font->strokes, font->strokeCount);
    EXPECT_EQ(std::vector<int32_t>({font->elements[0].number, font->elements[1].number, font->elements[2].number}),
              std::vector<int32_t>({65, 66, 67}));
    EXPECT_EQ(font->strokes[0].number, 7);
}

// Damaged element and stroke files (the fixtures with cells changed, cut
// or added) end in a refusal or a handle whose every element looks up
// without a fault.
TEST(SmfOpen, DamagedFilesReadSafely)
{
    // A fixed seed keeps the damage the same from run to run.
    std::mt19937 random(104);
    const std::string pieces[] = {",", "\n", "1", "2", "3", "0", "-1", "x41", "500", "99999", "a", "12", ""};
    // Makes one to three changes, each replacing up to two characters at a random place with one
    // of the pieces, then cuts up to two characters off the end. An empty piece only deletes. The
    // check for empty text guards the modulo by its size.
    auto damaged = [&](std::string text) {
        for (int n = int(random() % 3) + 1; n > 0 && !text.empty(); --n) {
            const size_t at = random() % text.size();
            text.replace(at, random() % 3, pieces[random() % (sizeof pieces / sizeof *pieces)]);
        }
        return text.substr(0, text.size() - random() % 3);
    };
    int opened = 0;
    for (int round = 0; round < 400; ++round) {
        TextFixture ef(damaged(elements)), sf(damaged(strokes));
        SmfFont *font = smf_open(ef.path(), sf.path());
        opened += font ? 1 : 0;
        for (int32_t i = 0; font && i < font->elementCount; ++i) {
            int status = 0;
            // The status isn't checked, since any outcome is allowed for damaged data; the lookup
            // only has to return. The element may be null when it is freed.
            SmfElement *element = smf_get_element(font, font->elements[i].number, &status);
            smf_element_free(&element);
            int32_t keys[8];
            int32_t count = 0;
            // Passes the array's size as the limit, because damaged elements may use more pieces
            // than it can hold.
            smf_piece_keys(font, font->elements[i].number, keys, &count, 8);
        }
        smf_close(&font);
    }
    // Without this the test would also pass if almost every file were refused and hardly a lookup
    // took place.
    EXPECT_GT(opened, 10);
}

} // namespace
