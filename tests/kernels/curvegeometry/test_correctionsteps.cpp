// Nearest positions on QQ outlines, the contour ordering step and the test
// file header.
#include "correctionsteps.h"

#include "curvefixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <vector>

// Expected segments are zero-based indices of the point where the segment starts, counted over
// both contours. The bump is therefore 4, while point 3 closes the L and starts nothing. The line
// cases expect t = 0 wherever the foot falls along the line.
TEST(CorrectionSteps, NearestOnQQ)
{
    // An L of two lines, then a contour with one quadratic bump.
    CurveRun r;
    r.add(12, 0, 0).add(13, 100, 0).add(13, 100, 100).add(13, 0, 0);
    r.add(12, 1000, 0).add(14, 1100, 200).add(13, 1200, 0).add(13, 1000, 0);
    struct Case {
        const char *what;
        float px, py;
        int segment;
        // For the bump, t = 0.5 gives x = 1100 and y = 0.5 * 200 = 100, straight below the query
        // point at height 150.
        float t;
    } cases[] = {
        {"beside the first line", 50, -10, 0, 0},
        {"on the shared corner: the first segment wins", 100, 0, 0, 0},
        {"beside the second line", 110, 40, 1, 0},
        {"above the bump's top", 1100, 150, 4, 0.5f},
        {"beyond every segment's end: the nearest line through one", 300, 330, 2, 0},
    };
    const int n = r.count();
    for (const Case &c : cases) {
        // No case expects these start values, so an output that the call leaves alone fails the
        // checks.
        float t = -1;
        int segment = -2, status = -1;
        nearestonqq(&n, r.types.data(), r.x.data(), r.y.data(), &c.px, &c.py, &t, &segment,
                    &status);
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_EQ(segment, c.segment) << c.what;
        EXPECT_NEAR(t, c.t, 0.01) << c.what;
    }
    CurveRun controls;
    // Two points of type 14 with no 12 or 13 form no segment, so the status turns 1 and the preset
    // 7 has to be replaced by -1.
    controls.add(14, 0, 0).add(14, 5, 5);
    const int m = controls.count();
    const float px = 1, py = 1;
    float t = 0;
    int segment = 7, status = 0;
    nearestonqq(&m, controls.types.data(), controls.x.data(), controls.y.data(), &px, &py, &t,
                &segment, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(segment, -1);
}

TEST(CorrectionSteps, OrderingStepAndTestFileHeader)
{
    // The fill of 9 makes cleared entries stand out. With c = 3 and n = 4 they are entries (3 - 1)
    // * 4 + 1 = 9 to 3 * 4 = 12, counted from 1.
    std::vector<int> matrix(16, 9), order(4, 0);
    int label = 0, count = 1;
    order[0] = 1;
    const int c = 3, n = 4;
    startlist2(&label, order.data(), &count, &c, &n, matrix.data());
    EXPECT_EQ(count, 2);
    EXPECT_EQ(order[1], 3);
    EXPECT_EQ(label, -2);
    for (int k = 1; k <= 16; ++k)
        EXPECT_EQ(matrix[size_t(k - 1)], k >= 9 && k <= 12 ? 0 : 9) << k;

    int16_t header[72];
    // Each word starts as 0x5555, so a word the call skips cannot pass for an expected zero.
    std::memset(header, 0x55, sizeof header);
    const int nl = 9, tl = 2;
    testfile_header(header, "testwrite", "zr", &nl, &tl);
    EXPECT_EQ(header[0], 72);
    EXPECT_EQ(header[1], 55);
    EXPECT_EQ(header[2], 0);
    // Seven words hold these 14 characters, two to a word, with blanks after the name and type.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&header[3]), 14), "testwrite.zr  ");
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&header[10]), 2), "  ");
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&header[48]), 2), "  ");
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&header[49]), 2), "zr");
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    EXPECT_EQ(header[52], local.tm_year + 1900);
    EXPECT_EQ(header[55], header[52]);
    EXPECT_EQ(header[51], header[54]);
    const int16_t tail[] = {12, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3, 1, 1024};
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(header[56 + k], tail[k]) << "word " << 57 + k;
    // The length counts the blanks too; those before, inside and after the name must all be gone
    // from the header.
    const int blanks = 12;
    testfile_header(header, " test write ", "qj", &blanks, &tl);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&header[3]), 14), "testwrite.qj  ");
}
