// Lengths and counts the tools read from the settings file, which a user or a
// damaged file may fill with any text: what no tool can use gives way to
// the tool's default, every other value is kept.
#include "glyphfixtures.h"
#include "qzovfffunccharedit.h"
#include "qzovemsizeparameter.h"
#include "qzovgridfunction.h"
#include "qzovmeasurefunction.h"
#include "qzovsettings.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

struct StoredLengthTest : GlyphSceneTest {
    // A tool learns the em size from the glyph loaded after it.
    void load1000() { load(kFreeSerif, 'H'); }
    // The glyph with its tools' items, drawn once: a painter or a grid
    // handed what a bad value leaves must still come back.
    void draw()
    {
        QImage image(64, 64, QImage::Format_ARGB32);
        QPainter painter(&image);
        scene->render(&painter);
    }
};

using Reader = double (*)(StoredLengthTest &);

QPointF shiftPaste(StoredLengthTest &t)
{
    QZOVffFuncCharEdit edit(t.item, t.scene.get());
    t.load1000();
    return edit.shiftPasteOffset();
}

QZOVMeasureParameter measure(StoredLengthTest &t)
{
    QZOVffFuncCharMeasure tool(t.item, t.scene.get());
    t.load1000();
    tool.exchangeSettings(false);
    tool.setActionChecked(true);
    tool.updateActivities();
    t.draw();
    return tool.parameter();
}

grid_data gridRead(StoredLengthTest &t)
{
    GridFunction tool(t.item, t.scene.get());
    t.load1000();
    tool.exchangeSettings(false);
    tool.execute();
    t.draw();
    return tool.parameter();
}

} // namespace

// At 1000 units per em (FreeSerif): the shift-paste defaults are (200, 100),
// the measure points 0, the grid's distances 0 and its numbers of lines 10.
TEST_F(StoredLengthTest, UnusableSettingsGiveTheDefault)
{
    struct Case {
        const char *key, *text;
        Reader read;
        double expected;
    };
    const Reader pasteX = [](StoredLengthTest &t) { return shiftPaste(t).x(); };
    const Reader pasteY = [](StoredLengthTest &t) { return shiftPaste(t).y(); };
    const Reader x1 = [](StoredLengthTest &t) { return double(measure(t).x1); };
    const Reader y2 = [](StoredLengthTest &t) { return double(measure(t).y2); };
    const Reader xdist = [](StoredLengthTest &t) { return double(gridRead(t).xdist); };
    const Reader ydist = [](StoredLengthTest &t) { return double(gridRead(t).ydist); };
    const Reader xnum = [](StoredLengthTest &t) { return double(gridRead(t).xnum); };
    const Reader ynum = [](StoredLengthTest &t) { return double(gridRead(t).ynum); };
    const char *shiftx = "/function/edit/shiftpastex", *shifty = "/function/edit/shiftpastey";
    const char *mx1 = "/function/measure/x1", *my2 = "/function/measure/y2";
    const char *gx = "/function/grid/xdist", *gy = "/function/grid/ydist";
    const char *nx = "/function/grid/xnum", *ny = "/function/grid/ynum";
    const Case cases[] = {
        {shiftx, "nan", pasteX, 200},
        {shiftx, "inf", pasteX, 200},
        {shifty, "-inf", pasteY, 100},
        {shifty, "1e300", pasteY, 100}, // infinite as a point coordinate
        {shiftx, "far", pasteX, 200},
        {shiftx, "0", pasteX, 0},
        {shifty, "-1500", pasteY, -100},
        {mx1, "nan", x1, 0},
        {mx1, "inf", x1, 0},
        {my2, "-inf", y2, 0},
        {my2, "-1e39", y2, 0},
        {mx1, "0", x1, 0},
        {my2, "-750", y2, -50},
        {gx, "nan", xdist, 0},
        {gy, "inf", ydist, 0},
        {gx, "-inf", xdist, 0},
        {gx, "-1500", xdist, 0},
        {gy, "3000000000", ydist, 0},
        {gy, "70000000", ydist, 0}, // more than 65535 units at the smallest em
        {gx, "1500", xdist, 100},
        {gy, "61439062", ydist, 4095937}, // 65535 units at an em of 16
        {nx, "nan", xnum, 10},
        {ny, "inf", ynum, 10},
        {nx, "-1", xnum, 10},
        {ny, "65536", ynum, 10},
        {nx, "0", xnum, 0},
        {ny, "65535", ynum, 65535},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.text);
        QZOVSettings::clear();
        // Mode 1 draws by distance, mode 2 by number of lines.
        const bool distance = QByteArray(c.key).endsWith("dist");
        QZOVSettings::setValue(QStringLiteral("/function/grid/flags"), distance ? 0 : 1);
        QZOVSettings::setValue(QString::fromLatin1(c.key), QString::fromLatin1(c.text));
        EXPECT_EQ(c.read(*this), c.expected);
    }
}

namespace {

struct TwoLengths {
    float overlap = 300;
    float width = 12.3f;
    int32_t mode = 1;
};

} // namespace

// A tool's body copy through em changes, as its emSizeChanged applies it.
TEST(EmSizeRule, UntouchedLengthsComeBackExactly)
{
    const auto lengths = {&TwoLengths::overlap, &TwoLengths::width};
    TwoLengths current;
    TwoLengths body = current;
    scaleParameter(body, lengths, 1000, kBodyEm);
    auto change = [&](double from, double to) {
        rebaseParameter(body, current, lengths, from);
        current = body;
        scaleParameter(current, lengths, kBodyEm, to);
    };
    change(1000, 2048);
    EXPECT_FLOAT_EQ(current.overlap, 614.4f);
    EXPECT_FLOAT_EQ(current.width, 25.2f); // one decimal
    change(2048, 1000);
    EXPECT_EQ(current.overlap, 300.0f);
    EXPECT_EQ(current.width, 12.3f);
    EXPECT_EQ(current.mode, 1);
    // Through a small em, where one decimal loses most: still exact.
    change(1000, 256);
    EXPECT_FLOAT_EQ(current.width, 3.1f);
    change(256, 1000);
    EXPECT_EQ(current.width, 12.3f);
    // A length set by the user at 2048 is rescaled from what was set.
    change(1000, 2048);
    current.width = 100;
    change(2048, 1000);
    EXPECT_FLOAT_EQ(current.width, 48.8f);
    EXPECT_EQ(current.overlap, 300.0f);
    // Sizes of 0 or below count as the body's 15000.
    TwoLengths same = current;
    scaleParameter(same, lengths, 0, kBodyEm);
    EXPECT_EQ(same.width, current.width);
}
