/*
 * Checks how columns are placed from their sizes and a gap, and which widths and heights the node
 * widgets derive from their fonts. The interval tests call layoutIntervals() and intervalsEnd() on
 * plain vectors and need no fixture. The metrics tests run on WidgetTest because they create
 * widgets and measure fonts. They read the metrics through nodeWidgetMetrics(), so a test first
 * has them set up, either by initNodeWidgetMetrics() or by making a node widget.
 */
#include "appfixture.h"
#include "qzovffwidget.h"
#include "qzovffwidgetmetrics.h"
#include "qzovfflineedit.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFontMetrics>
#include <vector>

namespace {

// layoutIntervals() gets a vector of this derived type, so it has to step by the element's own
// size, not by that of QZOVffInterval.
struct Column : QZOVffInterval {
    int extra = 0;
};

std::vector<Column> columns(std::initializer_list<int> sizes)
{
    std::vector<Column> out;
    for (int s : sizes) {
        Column c;
        // No case expects -99, so a column that the layout skips shows up as a mismatch.
        c.position = -99;
        c.size = s;
        out.push_back(c);
    }
    return out;
}

} // namespace

TEST(WidgetMetricsIntervals, LayoutPlacesColumnsLeftToRightWithTheGap)
{
    struct Case {
        std::initializer_list<int> sizes;
        int start;
        int gap;
        std::vector<int> positions;
    };
    // Each position is the one before plus its size and the gap: 0, 0 + 10 + 2 = 12, 12 + 20 + 2 =
    // 34. A column of size zero still takes its gap, so 3 is followed by 5.
    const Case cases[] = {
        {{10, 20, 30}, 0, 2, {0, 12, 34}},
        {{10, 20, 30}, 5, 0, {5, 15, 35}},
        {{0, 0}, 3, 2, {3, 5}},
        {{}, 0, 2, {}},
    };
    for (const Case &c : cases) {
        std::vector<Column> cols = columns(c.sizes);
        layoutIntervals(cols, c.start, c.gap);
        std::vector<int> got;
        for (const Column &col : cols)
            got.push_back(col.position);
        EXPECT_EQ(got, c.positions) << "start " << c.start << " gap " << c.gap;
    }
}

TEST(WidgetMetricsIntervals, EndIsUnknownBelowTwoColumns)
{
    struct Case {
        std::vector<std::pair<int, int>> records;
        int end;
    };
    // From two records on, the end is the last position plus the last size, 12 + 20 = 32 or 40 + 1
    // = 41. A single record gives INT_MAX and not 10.
    const Case cases[] = {
        {{}, INT_MAX},
        {{{0, 10}}, INT_MAX},
        {{{0, 10}, {12, 20}}, 32},
        {{{0, 10}, {12, 20}, {40, 1}}, 41},
    };
    for (const Case &c : cases) {
        std::vector<QZOVffInterval> recs;
        for (auto [pos, size] : c.records)
            recs.push_back({pos, size});
        EXPECT_EQ(intervalsEnd(recs), c.end) << c.records.size() << " records";
    }
}

struct WidgetMetricsTest : WidgetTest {};

TEST_F(WidgetMetricsTest, ValueWidthsAreTheSamplesInTheirFontPlusPadding)
{
    QWidget device;
    initNodeWidgetMetrics(&device);
    const QZOVffWidgetMetrics &m = nodeWidgetMetrics();
    const QFontMetrics plain(m.plainFont, &device);
    const QFontMetrics fixed(m.fixedPitchFont, &device);
    auto fw = [&](const char *s) { return fixed.horizontalAdvance(QString::fromLatin1(s)) + 10; };
    const QString date = QDateTime::fromSecsSinceEpoch(0).toString(Qt::TextDate);
    const int stringWidth =
        plain.horizontalAdvance(QStringLiteral(" a reasonable length for any string value appearing in a line edit")) +
        10;
    struct Case {
        int type;
        int decimal;
        int hex;
    };
    const Case cases[] = {
        {1, stringWidth, stringWidth},
        {2, fw(" 'XXXXXXXXXXXXXXXX'"), fw(" 'XXXXXXXXXXXXXXXX'")},
        {3, fw(" -000"), fw(" 0x00")},
        {4, fw(" 'X'"), fw(" 0x00")},
        {6, fw(" -00000"), fw(" 0x0000")},
        {9, fw(" -0.000000"), fw(" 0x0000")},
        {12, fw(" 0000000"), fw(" 0x000000")},
        {13, fw(" -0000000000"), fw(" 0x00000000")},
        {15, fw(" -00000.000"), fw(" 0x00000000")},
        {16, fixed.horizontalAdvance(date) + 10, fixed.horizontalAdvance(date) + 10},
        {17, fw(" 0000000000"), fw(" 0x00000000")},
        {18, fw(" -00000.000"), fw(" -00000.000")},
        {19, fw(" -00000.000"), fw(" -00000.000")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(m.valueWidth(c.type, false), c.decimal) << "type " << c.type;
        EXPECT_EQ(m.valueWidth(c.type, true), c.hex) << "type " << c.type;
    }
    // The time zone of the test run is UTC.
    EXPECT_TRUE(date.startsWith(QStringLiteral("Thu Jan 1 00:00:00 1970"))) << date.toStdString();
    // Also covers the types the table above leaves out, such as 5 and 7: a width above 10 means
    // there is a sample and not just padding.
    for (int type = 1; type <= QZOVffWidgetMetrics::kValueTypeCount; ++type)
        EXPECT_GT(m.valueWidth(type, false), 10) << "type " << type;
    // Outside the known types the width is 0, without even the padding.
    for (int type : {0, -1, 20})
        EXPECT_EQ(m.valueWidth(type, false), 0) << "type " << type;
}

TEST_F(WidgetMetricsTest, ALaterApplicationFontDoesNotReachNewWidgets)
{
    {
        QZOVffWidget first;
    }
    const QZOVffWidgetMetrics &m = nodeWidgetMetrics();
    const QFont font = m.plainFont;
    const int height = m.fontHeight;
    const int width = m.valueWidth(10, false);
    const QFont before = QApplication::font();
    QFont big = before;
    // pointSize() is -1 for a font sized in pixels, and tripling that would give no usable size.
    big.setPointSize(before.pointSize() > 0 ? before.pointSize() * 3 : 40);
    QApplication::setFont(big);
    QZOVffWidget second;
    QZOVffLineEdit edit(&second);
    // The application font is global, so it goes back before later tests can pick it up.
    QApplication::setFont(before);
    EXPECT_EQ(nodeWidgetMetrics().plainFont, font);
    EXPECT_EQ(nodeWidgetMetrics().fontHeight, height);
    EXPECT_EQ(nodeWidgetMetrics().valueWidth(10, false), width);
    EXPECT_EQ(edit.maximumHeight(), height + 6);
}
