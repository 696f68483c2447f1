/*
 * Checks that assignment, also to itself, carries over colours with their alpha and both flag
 * words, and that setFlag reports a change only when the bit differs.
 */
#include "qzovcharsettings.h"

#include <gtest/gtest.h>

namespace {

TEST(CharSettingsCopy, AssignmentTakesColoursWithAlphaAndBothWords)
{
    QZOVCharSettings source(2);
    source.setColor(0, QColor(10, 20, 30, 40));
    source.setColor(31, QColor(200, 100, 50, 7));
    source.setShowFlags(0x1234567);
    source.setGuideFlags(0x44);
    QZOVCharSettings target(0);
    target = source;
    EXPECT_EQ(target.color(0).alpha(), 40);
    EXPECT_EQ(target.color(31), QColor(200, 100, 50, 7));
    EXPECT_EQ(target.showFlags(), 0x1234567);
    EXPECT_EQ(target.guideFlags(), 0x44);
    EXPECT_TRUE(target == source);
    // The flag setter leaves the guide word alone.
    EXPECT_FALSE(target.setFlag(true, 0x4));
    // Bit 0x4 is already set in 0x1234567, so only clearing it is a change, leaving 0x1234563.
    EXPECT_TRUE(target.setFlag(false, 0x4));
    EXPECT_EQ(target.guideFlags(), 0x44);

    QZOVCharSettings &alias = target;
    target = alias;
    EXPECT_EQ(target.color(0), QColor(10, 20, 30, 40));
    EXPECT_EQ(target.showFlags(), 0x1234563);
}

} // namespace
