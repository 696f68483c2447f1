/*
 * Calls the show flag slots of the glyph area by name and checks that each changes only its own
 * mask, both in the area's word and in the flags of the shown glyph.
 */
#include "viewerfixtures.h"
#include "qzovcharsettings.h"
#include "qzovfftext.h"

#include <gtest/gtest.h>

#include <QMetaObject>

namespace {

using ShowFlagSlots = ViewerTest;

TEST_F(ShowFlagSlots, EachSlotSetsAndClearsItsMaskOnTheShownGlyph)
{
    const struct {
        const char *slot;
        int mask;
    } cases[] = {{"setShowImage", 0x1},           {"setShowOutline", 0x2},        {"setShowPoints", 0x4},
                 {"setShowNumbers", 0x8},         {"setShowFontBox", 0xC090},     {"setShowAscender", 0x100},
                 {"setShowDescender", 0x200},     {"setShowTypoAscender", 0x400}, {"setShowTypoDescender", 0x800},
                 {"setShowWinAscender", 0x1000},  {"setShowWinDescender", 0x2000}, {"setShowGridFit", 0x100000},
                 {"setShowGrayScale", 0x200000},  {"setShowHinting", 0x400000}};
    for (const auto &c : cases) {
        QZOVffCharScrollArea area;
        // Without a glyph only the word changes.
        area.setShowFlags(0x40000000);
        // invokeMethod() returns false when no slot of that name and signature exists, so a
        // renamed slot fails here and not at compile time.
        ASSERT_TRUE(QMetaObject::invokeMethod(&area, c.slot, Q_ARG(bool, true))) << c.slot;
        EXPECT_EQ(area.showFlags(), 0x40000000 | c.mask) << c.slot;
        EXPECT_EQ(area.count(), 0);
        // The new glyph takes over the area's word, so the slots now have to update both.
        area.setCharInfo(5);
        ASSERT_TRUE(QMetaObject::invokeMethod(&area, c.slot, Q_ARG(bool, false))) << c.slot;
        EXPECT_EQ(area.showFlags(), 0x40000000) << c.slot;
        EXPECT_EQ(area.character(0).showFlags, 0x40000000) << c.slot;
        ASSERT_TRUE(QMetaObject::invokeMethod(&area, c.slot, Q_ARG(bool, true))) << c.slot;
        EXPECT_EQ(area.character(0).showFlags, 0x40000000 | c.mask) << c.slot;
    }
    // The settings' word replaces the whole word.
    QZOVffCharScrollArea area;
    area.setCharInfo(3);
    QZOVCharSettings settings(1);
    area.setShowFlags(settings);
    EXPECT_EQ(area.character(0).showFlags, int(settings.showFlags()));
}

} // namespace
