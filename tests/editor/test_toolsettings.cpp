/*
 * Checks how tool parameter records pass through the QZOVSettings store. One exchange call does
 * both directions: with true it writes the record under its /function keys, with false it fills
 * the record from them. The tests cover plain round trips, lengths converted between the font's
 * unit size and a 15000 unit em, stored values that are out of range or of the wrong type, and the
 * background record's starting flags. Fields tied to one glyph or mouse gesture, such as
 * rectangles and glyph ids, are expected to keep the value of the record being loaded into.
 */
#include "panelfixtures.h"
#include "qzovcharsettings.h"
#include "qzovsettings.h"
#include "qzovtoolparameters.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

using ToolSettings = ToolPanelTest;

// Stores a record, loads it into a fresh one and hands that back.
template <class Param, class Exchange>
Param roundTrip(Param stored, Param fresh, Exchange exchange)
{
    // Both records are by-value copies, so the result is this function's own fresh: a field the
    // exchange does not load comes back as the caller set it there.
    exchange(stored, true);
    QZOVSettings::release();
    exchange(fresh, false);
    return fresh;
}

TEST_F(ToolSettings, EveryRecordComesBackFromTheStore)
{
    CropParam crop;
    crop.mode = 1;
    crop.rect = QRectF(1, 2, 3, 4);
    const CropParam cropBack =
        roundTrip(crop, CropParam(), [](CropParam &p, bool w) { exchangeToolSettings(p, w); });
    EXPECT_EQ(cropBack.mode, 1);
    // The rectangle is the mouse's, never stored.
    EXPECT_TRUE(cropBack.rect.isNull());

    // The starting 1 differs from the stored 9, so a load that left the record alone would fail
    // here.
    EXPECT_EQ(roundTrip<FoldParam>(9, 1, [](FoldParam &p, bool w) { exchangeFoldSettings(p, w); }), 9);

    ConstructParam shape;
    shape.shape = 4;
    shape.poly = 7;
    shape.star = 9;
    shape.x1 = 50;
    const ConstructParam shapeBack =
        roundTrip(shape, ConstructParam(), [](ConstructParam &p, bool w) { exchangeToolSettings(p, w); });
    EXPECT_EQ(shapeBack.shape, 4);
    EXPECT_EQ(shapeBack.poly, 7);
    EXPECT_EQ(shapeBack.star, 9);
    EXPECT_EQ(shapeBack.x1, 0);

    ZovGlAdjustParam adjust{4, 1, 2, 5, 5};
    ZovGlAdjustParam adjustFresh;
    // Zeroed first, so that a field gladjust_defaults might not set still has a definite value
    // when it is copied and compared.
    std::memset(&adjustFresh, 0, sizeof(adjustFresh));
    gladjust_defaults(&adjustFresh);
    const ZovGlAdjustParam adjustBack =
        roundTrip(adjust, adjustFresh, [](ZovGlAdjustParam &p, bool w) { exchangeToolSettings(p, w); });
    EXPECT_EQ(adjustBack.mode, 4);
    EXPECT_EQ(adjustBack.includeFontLines, 1);
    // The group is not restored: it stays what the fresh record had before the load.
    EXPECT_EQ(adjustBack.group, adjustFresh.group);

    EXPECT_EQ(roundTrip(-14.5, 11.0, [](double &p, bool w) { exchangeItalicSettings(p, w); }), -14.5);

    QZOVffFuncCharBkgParam bkg;
    bkg.position = 3;
    bkg.match = 1;
    bkg.show = 1;
    // Different indices in the two arrays, so that swapped axes or shifted keys would show.
    bkg.xoff[3] = 40;
    bkg.yoff[4] = -8;
    bkg.gid = 12;
    const QZOVffFuncCharBkgParam bkgBack = roundTrip(
        bkg, QZOVffFuncCharBkgParam(), [](QZOVffFuncCharBkgParam &p, bool w) { exchangeToolSettings(p, w); });
    EXPECT_EQ(bkgBack.position, 3);
    EXPECT_EQ(bkgBack.match, 1);
    EXPECT_EQ(bkgBack.show, 1);
    EXPECT_EQ(bkgBack.xoff[3], 40);
    EXPECT_EQ(bkgBack.yoff[4], -8);
    EXPECT_EQ(bkgBack.gid, -1);
}

TEST_F(ToolSettings, LengthsAreStoredForA15000UnitEm)
{
    const double em = 1000;
    idisconnector_parameter cut;
    cut.overlap = 20.0f;
    cut.x1 = 3;
    exchangeToolSettings(cut, true, em);
    // 20 units of a 1000 unit em are 20 * 15000 / 1000 = 300 in the store.
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/function/idiscon/overlap")).toDouble(), 300.0);
    idisconnector_parameter cutBack;
    exchangeToolSettings(cutBack, false, em);
    EXPECT_FLOAT_EQ(cutBack.overlap, 20.0f);
    EXPECT_EQ(cutBack.x1, 0);
    // Another unit size reads the same stored length in its own units.
    tdisconnector_parameter tcut;
    tcut.overlap = 30.0f;
    // A unit size of 0 stores the length unscaled: 30 stays 30, which the 2048 unit load below
    // turns into 30 * 2048 / 15000 = 4.096.
    exchangeToolSettings(tcut, true, 0);
    tdisconnector_parameter tcutBack;
    // Cleared so that a default overlap cannot pass for a loaded one.
    tcutBack.overlap = 0;
    exchangeToolSettings(tcutBack, false, 2048);
    EXPECT_NEAR(tcutBack.overlap, 30.0f * 2048 / 15000, 1e-3);

    QZOVffFuncCharMergeParameter merge;
    merge.mode = 6;
    merge.keepWidth = 1;
    merge.yoff = -50;
    merge.xpos = 100;
    merge.ypos = -1234;
    exchangeToolSettings(merge, true, em);
    // The mode fills the low four bits and keepWidth is the bit 0x10, so 6 | 0x10 gives 0x16.
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/function/merge/flags")).toInt(), 0x16);
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/function/merge/xpos")).toInt(), 1500);
    QZOVffFuncCharMergeParameter mergeBack;
    exchangeToolSettings(mergeBack, false, em);
    EXPECT_EQ(mergeBack.mode, 6);
    EXPECT_EQ(mergeBack.keepWidth, 1);
    EXPECT_EQ(mergeBack.yoff, -50);
    EXPECT_EQ(mergeBack.ypos, -1234);

    StemAdjustParam stems;
    stemadjust_clear(&stems);
    stems.type = 2;
    stems.rel.hcurve = 713;
    stems.abs.vstraight = 40;
    stems.fix.dstraight = -12;
    exchangeToolSettings(stems, true, em);
    // Values in rel are stored as they are, whatever the unit size; those in abs are lengths, so
    // 40 becomes 40 * 15 = 600.
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/function/stemadjust/rel/hcurve")).toInt(), 713);
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/function/stemadjust/abs/vstraight")).toInt(), 600);
    StemAdjustParam stemsBack;
    stemadjust_clear(&stemsBack);
    exchangeToolSettings(stemsBack, false, em);
    // Comparing raw bytes also covers the fields not set above, which is why both records go
    // through stemadjust_clear first.
    EXPECT_EQ(std::memcmp(&stems, &stemsBack, sizeof(stems)), 0);

    QZOVffInterpolParameter mix;
    mix.fx = 2500;
    mix.fy = -300;
    mix.dx = 10;
    mix.dy = -20;
    mix.bodysize = 1000;
    mix.flags = 3;
    exchangeToolSettings(mix, true, em);
    QZOVffInterpolParameter mixBack;
    exchangeToolSettings(mixBack, false, em);
    EXPECT_TRUE(mixBack == mix);

    ZovGuidelines lines;
    std::memset(&lines, 0, sizeof(lines));
    guidelines_defaults(&lines);
    lines.horizontalLines[0] = 800;
    lines.horizontalLines[2] = -200;
    lines.verticalLines[7] = 64;
    lines.showXmax = 1;
    lines.showEmFrame = 1;
    lines.emSize = 1000;
    lines.emFramePercent = 75;
    lines.italicAngle = -11.5f;
    exchangeToolSettings(lines, true, em);
    ZovGuidelines linesBack;
    std::memset(&linesBack, 0, sizeof(linesBack));
    guidelines_defaults(&linesBack);
    exchangeToolSettings(linesBack, false, em);
    EXPECT_EQ(std::memcmp(&lines, &linesBack, GUIDELINES_WORDS * 4), 0);
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/function/gl/hline1")).toInt(), INT_MAX);
}

TEST_F(ToolSettings, UnusableStoredValuesKeepTheDefaults)
{
    // Each entry is either a number its field does not accept or text where a number is expected.
    const struct {
        const char *key;
        QVariant value;
    } bad[] = {{"/function/fold/mode", 12},         {"/function/crop/mode", QStringLiteral("wide")},
               {"/function/construct/shape", 0},    {"/function/construct/poly", 300},
               {"/function/italic/angle", 89.9},    {"/function/merge/flags", 0x0F},
               {"/function/gladjust/flags", 0x10},  {"/function/bkg/flags", 0x07},
               {"/function/stemadjust/type", 3},    {"/function/idiscon/overlap", QStringLiteral("x")}};
    for (const auto &b : bad)
        QZOVSettings::setValue(QString::fromLatin1(b.key), b.value);
    FoldParam fold = 1;
    exchangeFoldSettings(fold, false);
    EXPECT_EQ(fold, 1);
    CropParam crop;
    exchangeToolSettings(crop, false);
    EXPECT_EQ(crop.mode, 0);
    ConstructParam shape;
    exchangeToolSettings(shape, false);
    EXPECT_EQ(shape.shape, 2);
    EXPECT_EQ(shape.poly, 4);
    double angle = 11;
    exchangeItalicSettings(angle, false);
    // Unlike the other values, the angle is not dropped for the default: 89.9 is limited to 80,
    // and the 11 set above is replaced.
    EXPECT_EQ(angle, 80.0);
    QZOVffFuncCharMergeParameter merge;
    exchangeToolSettings(merge, false, 1000);
    EXPECT_EQ(merge.mode, 0);
    // Starts at 3 rather than 0, so that a mode of 0 taken from the low bits of the stored 0x10
    // would be noticed.
    ZovGlAdjustParam adjust{3, 0, 0, 0, 0};
    exchangeToolSettings(adjust, false);
    EXPECT_EQ(adjust.mode, 3);
    QZOVffFuncCharBkgParam bkg;
    exchangeToolSettings(bkg, false);
    EXPECT_EQ(bkg.position, 0);
    StemAdjustParam stems;
    stemadjust_clear(&stems);
    exchangeToolSettings(stems, false, 1000);
    EXPECT_EQ(stems.type, 0);
    idisconnector_parameter cut;
    exchangeToolSettings(cut, false, 1000);
    // The default comes back unscaled. Converting it for the 1000 unit em would have given 300 *
    // 1000 / 15000 = 20, and reading the text as a number would have given 0.
    EXPECT_EQ(cut.overlap, 300.0f);
}

TEST_F(ToolSettings, TheBackgroundRecordStartsWithTheBackgroundDisplayFlags)
{
    // Has to run before the display flags are stored below, as it compares with the flags of a
    // newly constructed QZOVCharSettings.
    EXPECT_EQ(defaultBkgParam().showFlags, uint32_t(QZOVCharSettings(2).showFlags()));
    QZOVCharSettings display(2);
    display.setShowFlags(0x2 | 0x8);
    display.exchange(QStringLiteral("/tool/gedt/bkg"), true);
    // Built after the store was changed, so the flags must be read on each call: 0x2 | 0x8 gives
    // the 0xA expected next.
    const QZOVffFuncCharBkgParam p = defaultBkgParam();
    EXPECT_EQ(p.showFlags, 0xAu);
    EXPECT_EQ(p.gid, -1);
    EXPECT_EQ(p.file.data(), nullptr);
}

} // namespace
