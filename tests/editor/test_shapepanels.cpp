/*
 * Passes parameter records to the panels of the shape tools, works their form fields, and checks
 * both what the form shows and what the panel announces. A record goes in through setParameter,
 * appears in the fields, and comes back through parameterChanged, where a signal spy catches it.
 * Values without a field of their own, such as points and drag coordinates, have to survive that
 * round trip. The tests also cover values the form cannot show or must limit, and how the execute
 * button is enabled.
 */
#include "panelfixtures.h"
#include "qzovffshapepanels.h"
#include "qzovvalidator.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <cstring>

namespace {

using ShapePanels = ToolPanelTest;

TEST_F(ShapePanels, CropModeIsShownAndTheRectangleTravelsUnseen)
{
    QZOVCropParamWidget panel;
    EXPECT_TRUE(panel.ui()->m_crop_overlap_radio->isChecked());
    QSignalSpy spy(&panel, &QZOVCropParamWidget::parameterChanged);
    // The order matters: the second case changes only the mode and the third only the rectangle,
    // so each field alone must be enough to make a record count as changed.
    struct Case {
        int mode;
        QRectF rect;
        bool keepChecked;
    } cases[] = {{1, QRectF(10, 20, 300, 400), true}, {0, QRectF(10, 20, 300, 400), false}, {0, QRectF(), false},
                 {1, QRectF(-5, -5, 1, 1), true}};
    int announced = 0;
    for (const Case &c : cases) {
        CropParam p;
        p.mode = c.mode;
        p.rect = c.rect;
        panel.setParameter(p);
        EXPECT_EQ(panel.ui()->m_keep_overlap_radio->isChecked(), c.keepChecked) << c.mode;
        // Each record differs from the one before, if only in its rectangle.
        ASSERT_EQ(spy.count(), ++announced);
        const CropParam back = lastRecord<CropParam>(spy);
        EXPECT_EQ(back.mode, c.mode);
        EXPECT_EQ(back.rect, c.rect);
    }
    // A click in the form hands the unseen rectangle back.
    panel.ui()->m_crop_overlap_radio->click();
    // The last case left the other radio checked, so this click toggles both of them, yet it may
    // announce only once.
    ASSERT_EQ(spy.count(), announced + 1);
    EXPECT_EQ(lastRecord<CropParam>(spy).mode, 0);
    EXPECT_EQ(lastRecord<CropParam>(spy).rect, QRectF(-5, -5, 1, 1));

    QSignalSpy runs(&panel, &QZOVCropParamWidget::executeFunction);
    panel.ui()->m_exec_button->click();
    EXPECT_EQ(runs.count(), 1);
}

TEST_F(ShapePanels, FoldModesMapToTheirButtonsAndOthersChangeNothing)
{
    QZOVffFoldParamWidget panel;
    EXPECT_EQ(panel.group()->checkedId(), 1);
    QSignalSpy spy(&panel, &QZOVffFoldParamWidget::parameterChanged);
    // The button ids are the modes themselves. 0, 12 and -1 have no button, so 11 stays checked
    // through all three until 3 moves the check.
    const struct {
        int mode;
        int checked; // the button checked afterwards
    } cases[] = {{4, 4}, {11, 11}, {0, 11}, {12, 11}, {-1, 11}, {3, 3}};
    for (const auto &c : cases) {
        const int before = spy.count();
        panel.setParameter(c.mode);
        EXPECT_EQ(panel.group()->checkedId(), c.checked) << c.mode;
        // A mode without a button is answered with the one still checked.
        ASSERT_EQ(spy.count(), before + 1) << c.mode;
        EXPECT_EQ(lastRecord<int>(spy), c.checked) << c.mode;
    }
    // Clicking the checked button announces the unchanged mode again.
    panel.group()->button(3)->click();
    // The panel announces on the click and not on a change of the checked button.
    EXPECT_EQ(lastRecord<int>(spy), 3);
    panel.ui()->m_quadrant2_radio->click();
    EXPECT_EQ(lastRecord<int>(spy), 9);
    EXPECT_EQ(panel.ui()->m_exec_button->text(), QStringLiteral("Execute Mirror / Fold"));

    // State 0 disables the execute button alone, so a mode can still be chosen while the tool
    // cannot run; -1 enables it again.
    panel.enableActions(0);
    EXPECT_FALSE(panel.ui()->m_exec_button->isEnabled());
    EXPECT_TRUE(panel.ui()->m_quadrant2_radio->isEnabled());
    panel.enableActions(-1);
    EXPECT_TRUE(panel.ui()->m_exec_button->isEnabled());
}

TEST_F(ShapePanels, DisconnectorOverlapShowsSixDigitsAndKeepsThePoints)
{
    QZOVffIDisconParamWidget panel;
    QSignalSpy spy(&panel, &QZOVffIDisconParamWidget::parameterChanged);
    // The text keeps six significant digits, so 1234567 is shown as 1.23457e+06 and reads back as
    // 1234570.
    const struct {
        float overlap;
        const char *shown;
    } cases[] = {{300.0f, "300"}, {0.1f, "0.1"}, {12.5f, "12.5"}, {1234567.0f, "1.23457e+06"}, {0.0f, "0"}};
    for (const auto &c : cases) {
        idisconnector_parameter p;
        p.overlap = c.overlap;
        p.x1 = 1;
        p.y1 = 2;
        p.x2 = 3;
        p.y2 = 4;
        panel.setParameter(p);
        EXPECT_EQ(panel.ui()->m_overlap_edit->text(), QString::fromLatin1(c.shown));
        // Leaving the field announces what it shows, points included.
        emit panel.ui()->m_overlap_edit->editingFinished();
        const idisconnector_parameter back = lastRecord<idisconnector_parameter>(spy);
        // Compared with the number in the text and not with the one put in, as the digits beyond
        // the sixth are gone.
        EXPECT_FLOAT_EQ(back.overlap, float(QString::fromLatin1(c.shown).toDouble())) << c.shown;
        EXPECT_EQ(back.x1, 1);
        EXPECT_EQ(back.y2, 4);
    }
    // Only the points differ: written and announced once, the text unchanged.
    idisconnector_parameter moved = lastRecord<idisconnector_parameter>(spy);
    moved.x2 = 99;
    const int before = spy.count();
    panel.setParameter(moved);
    EXPECT_EQ(spy.count(), before + 1);
    EXPECT_EQ(lastRecord<idisconnector_parameter>(spy).x2, 99);
    EXPECT_EQ(panel.ui()->m_overlap_edit->text(), QStringLiteral("0"));

    // Letters never reach the field.
    typeAndFinish(panel.ui()->m_overlap_edit, QStringLiteral("ab4c"));
    EXPECT_EQ(panel.ui()->m_overlap_edit->text(), QStringLiteral("4"));
    EXPECT_EQ(lastRecord<idisconnector_parameter>(spy).overlap, 4.0f);
}

TEST_F(ShapePanels, TAndXDisconnectorsCarryTheirPoints)
{
    QZOVffTDisconParamWidget tpanel;
    QSignalSpy tspy(&tpanel, &QZOVffTDisconParamWidget::parameterChanged);
    // The record holds the overlap and then the point, which has no field here and must come back
    // with the overlap typed next.
    tpanel.setParameter(tdisconnector_parameter{300.0f, 7, 8});
    EXPECT_EQ(tpanel.ui()->m_overlap_edit->text(), QStringLiteral("300"));
    typeAndFinish(tpanel.ui()->m_overlap_edit, QStringLiteral("25"));
    const tdisconnector_parameter t = lastRecord<tdisconnector_parameter>(tspy);
    EXPECT_EQ(t.overlap, 25.0f);
    EXPECT_EQ(t.x, 7);
    EXPECT_EQ(t.y, 8);
    EXPECT_EQ(tpanel.ui()->m_exec_button->text(), QStringLiteral("Execute T-Disconnector"));

    QZOVffXDisconParamWidget xpanel;
    // isVisible is false for children of a window that is not shown, so without this the label
    // check below would fail.
    xpanel.show();
    // The record of this panel is a bare point, so there is no overlap to edit and the field is
    // hidden.
    EXPECT_FALSE(xpanel.ui()->m_overlap_edit->isVisible());
    EXPECT_TRUE(xpanel.ui()->m_overlap_label->isVisible());
    EXPECT_EQ(xpanel.ui()->m_exec_button->text(), QStringLiteral("Execute X-Disconnector"));
    QSignalSpy xspy(&xpanel, &QZOVffXDisconParamWidget::parameterChanged);
    xpanel.setParameter(midpoint{5, 6});
    ASSERT_EQ(xspy.count(), 1);
    EXPECT_EQ(lastRecord<midpoint>(xspy).x, 5);
    xpanel.setParameter(midpoint{5, 6});
    // A record equal to the current one is not announced again.
    EXPECT_EQ(xspy.count(), 1);
    xpanel.enableActions(0);
    EXPECT_FALSE(xpanel.ui()->m_exec_button->isEnabled());
}

TEST_F(ShapePanels, ConstructShapesCountsAndTheDragTravelling)
{
    QZOVffConstructParamWidget panel;
    QSignalSpy spy(&panel, &QZOVffConstructParamWidget::parameterChanged);
    // No shape is checked before the tool's record arrives.
    EXPECT_EQ(panel.group()->checkedId(), -1);
    ConstructParam tool;
    panel.setParameter(tool);
    EXPECT_TRUE(panel.ui()->m_rectangle_radio->isChecked());
    EXPECT_EQ(panel.ui()->m_polygon_edit->text(), QStringLiteral("4"));
    EXPECT_EQ(panel.ui()->m_star_edit->text(), QStringLiteral("5"));

    // The drag's coordinates travel with every later announcement.
    tool.x1 = 10;
    tool.y2 = -20;
    tool.constrained = 1;
    panel.setParameter(tool);
    // An emptied count reads as 0 in the next announcement and does not hold it back.
    panel.ui()->m_star_edit->clear();
    panel.ui()->m_star_radio->click();
    ConstructParam back = lastRecord<ConstructParam>(spy);
    // The star button stands for shape 4, which also decides what the unknown shapes further down
    // are answered with.
    EXPECT_EQ(back.shape, 4);
    EXPECT_EQ(back.star, 0);
    EXPECT_EQ(back.x1, 10);
    EXPECT_EQ(back.y2, -20);
    EXPECT_EQ(back.constrained, 1);

    // Counts above 255 and letters cannot be finished.
    const int before = spy.count();
    // Typing goes key by key, and shorter numbers on the way may be announced. The loop therefore
    // demands only that none of the records carries 300, and it also passes when there are none.
    typeAndFinish(panel.ui()->m_polygon_edit, QStringLiteral("300"));
    for (int n = before; n < spy.count(); ++n)
        EXPECT_NE(spy.at(n).at(0).value<ConstructParam>().poly, 300);
    typeAndFinish(panel.ui()->m_polygon_edit, QStringLiteral("x12"));
    EXPECT_EQ(lastRecord<ConstructParam>(spy).poly, 12);

    // Neither shape has a button, so the star stays checked and the panel announces 4 in place of
    // the odd value.
    for (int shape : {0, 7}) {
        ConstructParam odd = lastRecord<ConstructParam>(spy);
        odd.shape = shape;
        panel.setParameter(odd);
        EXPECT_EQ(panel.group()->checkedId(), 4) << shape;
        EXPECT_EQ(lastRecord<ConstructParam>(spy).shape, 4) << shape;
    }
    for (int state : {0, 1, 7}) {
        panel.enableActions(state);
        // isHidden asks whether the button itself was hidden. isVisible would be false in any
        // case, because this panel is never shown.
        EXPECT_TRUE(panel.ui()->m_exec_button->isHidden()) << state;
    }
}

TEST_F(ShapePanels, StemAdjustRoundsRelativeValuesAndKeepsEachKind)
{
    QZOVStemAdjustParamWidget panel;
    EXPECT_TRUE(panel.ui()->m_relative_radio->isChecked());
    EXPECT_EQ(panel.ui()->m_horstraight_edit->text(), QStringLiteral("0"));
    QSignalSpy spy(&panel, &QZOVStemAdjustParamWidget::parameterChanged);
    // Relative values are stored in hundredths and halves round upwards: 7.125 becomes 712.5 and
    // then 713, while -7.125 becomes -712.5 and then -712. The field is rewritten from the stored
    // number, so it shows 7.13 and -7.12.
    const struct {
        const char *typed;
        int stored;
        const char *shown;
    } cases[] = {{"7.125", 713, "7.13"}, {"-7.125", -712, "-7.12"}, {"100", 10000, "100"}, {"0.004", 0, "0"}};
    for (const auto &c : cases) {
        typeAndFinish(panel.ui()->m_vercurve_edit, QString::fromLatin1(c.typed));
        const StemAdjustParam p = lastRecord<StemAdjustParam>(spy);
        EXPECT_EQ(p.type, 0);
        EXPECT_EQ(p.rel.vcurve, c.stored) << c.typed;
        EXPECT_EQ(panel.ui()->m_vercurve_edit->text(), QString::fromLatin1(c.shown)) << c.typed;
    }

    // Absolute values survive a trip through the fixed kind.
    panel.ui()->m_absolute_radio->click();
    EXPECT_EQ(lastRecord<StemAdjustParam>(spy).type, 1);
    // The validator changes with the kind, and absolute values must fit a short, at most 32767.
    EXPECT_EQ(panel.validator()->type(), int(QZOVValidator::VT_SHORT));
    typeAndFinish(panel.ui()->m_horstraight_edit, QStringLiteral("-40"));
    typeAndFinish(panel.ui()->m_diastraight_edit, QStringLiteral("40000"));
    StemAdjustParam p = lastRecord<StemAdjustParam>(spy);
    EXPECT_EQ(p.abs.hstraight, -40);
    // Only the full number is ruled out, since the digits typed before the refused one may have
    // been taken.
    EXPECT_NE(p.abs.dstraight, 40000);
    panel.ui()->m_fixed_radio->click();
    EXPECT_EQ(lastRecord<StemAdjustParam>(spy).type, 2);
    // The fixed kind has values of its own, still 0, so the -40 typed for the absolute kind must
    // not show through.
    EXPECT_EQ(panel.ui()->m_horstraight_edit->text(), QStringLiteral("0"));
    panel.ui()->m_absolute_radio->click();
    EXPECT_EQ(panel.ui()->m_horstraight_edit->text(), QStringLiteral("-40"));
    p = lastRecord<StemAdjustParam>(spy);
    // The last relative entry, 0.004, was stored as 0, and the two changes of kind have not
    // touched it.
    EXPECT_EQ(p.rel.vcurve, 0);
    EXPECT_EQ(p.abs.hstraight, -40);

    // A kind the panel does not know leaves the edits as they are.
    StemAdjustParam odd = p;
    // With type 5 there is no set of values to show, so the absolute ones stay in the fields.
    odd.type = 5;
    panel.setParameter(odd);
    EXPECT_EQ(panel.ui()->m_horstraight_edit->text(), QStringLiteral("-40"));
}

TEST_F(ShapePanels, GuidelineAdjustModesKeepThePosition)
{
    QZOVGlAdjustParamWidget panel;
    EXPECT_TRUE(panel.ui()->m_orthogonal_checkbox->isChecked());
    EXPECT_FALSE(panel.ui()->m_include_hori_fontlines->isChecked());
    QSignalSpy spy(&panel, &QZOVGlAdjustParamWidget::parameterChanged);
    ZovGlAdjustParam tool;
    // Gives every byte of the record a known value, padding included, before the defaults are
    // filled in.
    std::memset(&tool, 0, sizeof(tool));
    gladjust_defaults(&tool);
    // Group and reference point are not touched by the mode buttons, so these values show whether
    // a click rebuilds the whole record or only its mode.
    tool.group = 2;
    tool.referenceX = 120.5f;
    panel.setParameter(tool);
    // The members are called checkboxes but are radio buttons, so a click on one releases the one
    // before. The modes run from 1 to 4 in another order than this table.
    const struct {
        QRadioButton *button;
        int mode;
    } cases[] = {{panel.ui()->m_intersect_checkbox, 4},
                 {panel.ui()->m_horizontal_checkbox, 1},
                 {panel.ui()->m_vertical_checkbox, 2},
                 {panel.ui()->m_orthogonal_checkbox, 3}};
    for (const auto &c : cases) {
        c.button->click();
        const ZovGlAdjustParam p = lastRecord<ZovGlAdjustParam>(spy);
        EXPECT_EQ(p.mode, c.mode);
        EXPECT_EQ(p.group, 2);
        EXPECT_EQ(p.referenceX, 120.5f);
        EXPECT_EQ(p.referenceY, tool.referenceY);
    }
    panel.ui()->m_include_hori_fontlines->click();
    EXPECT_EQ(lastRecord<ZovGlAdjustParam>(spy).includeFontLines, 1);
    // Mode 0 checks no button.
    ZovGlAdjustParam none = lastRecord<ZovGlAdjustParam>(spy);
    none.mode = 0;
    panel.setParameter(none);
    // The 0 comes back as it was given, unlike in the fold panel, which answers a mode without a
    // button with the checked one.
    EXPECT_EQ(lastRecord<ZovGlAdjustParam>(spy).mode, 0);
}

TEST_F(ShapePanels, ItalicAngleIsShownAnnouncedAndKeptAwayFromARightAngle)
{
    QZOVffItalicParamWidget panel;
    EXPECT_TRUE(panel.ui()->m_angle_edit->text().isEmpty());
    QSignalSpy spy(&panel, &QZOVffItalicParamWidget::parameterChanged);
    // Angles are held within 80 degrees on either side, so 89 becomes 80 and -95 becomes -80. NaN
    // fails every ordering comparison and would slip past plain limits; it must end as 0.
    const struct {
        double angle;
        const char *shown;
        double announced;
    } cases[] = {{11.0, "11", 11.0},   {-12.5, "-12.5", -12.5}, {89.0, "80", 80.0},
                 {-95.0, "-80", -80.0}, {80.0, "80", 80.0},       {std::nan(""), "0", 0.0}};
    for (const auto &c : cases) {
        const int before = spy.count();
        panel.setParameter(c.angle);
        EXPECT_EQ(panel.ui()->m_angle_edit->text(), QString::fromLatin1(c.shown)) << c.angle;
        // An announcement is not demanded here, but if one came it must carry the limited angle
        // and not the one passed in.
        if (spy.count() > before)
            EXPECT_EQ(lastRecord<double>(spy), c.announced) << c.angle;
    }
    // The angle the edit already shows is not announced again.
    panel.setParameter(0.0);
    const int before = spy.count();
    panel.setParameter(0.0);
    EXPECT_EQ(spy.count(), before);

    typeAndFinish(panel.ui()->m_angle_edit, QStringLiteral("x-7.5"));
    EXPECT_EQ(lastRecord<double>(spy), -7.5);
    // The limit applies to typed angles as well, and it is the limited value that is announced.
    typeAndFinish(panel.ui()->m_angle_edit, QStringLiteral("90"));
    EXPECT_EQ(lastRecord<double>(spy), 80.0);
    panel.enableActions(0);
    EXPECT_FALSE(panel.ui()->m_exec_button->isEnabled());
}

} // namespace
