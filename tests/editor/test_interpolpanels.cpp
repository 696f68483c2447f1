/*
 * Drives the two interpolation panels the way a user would and checks the records they announce. A
 * test writes a record with setParameter, moves a slider, types into an edit or clicks, and then
 * compares the widgets with the last parameterChanged signal. The fonts belong to the tests and
 * reach the panels as plain pointers through services.files, so a test that destroys a font early
 * has to empty that list first.
 */
#include "panelfixtures.h"
#include "qzovffcharselector.h"
#include "qzovffinterpolpanels.h"
#include "qzovffotf.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using InterpolPanels = ToolPanelTest;

// The spy must hold at least one signal, since last() on an empty list is not allowed. Callers
// therefore change something first or check the count.
QZOVffInterpolParameter lastRecord(const QSignalSpy &spy)
{
    return spy.last().at(0).value<QZOVffInterpolParameter>();
}

TEST_F(InterpolPanels, TiedFactorsMoveTogetherAndAreToldOnce)
{
    QZOVffInterpolControl panel;
    QZOVffInterpolParameter p;
    p.bodysize = 1000;
    panel.setParameter(p);
    // Sliders that stayed at 0 show it too.
    for (QLineEdit *edit : {panel.ui()->m_fx_edit, panel.ui()->m_fy_edit, panel.ui()->m_dx_edit, panel.ui()->m_dy_edit})
        EXPECT_EQ(edit->text(), QStringLiteral("0"));
    ASSERT_TRUE(panel.ui()->m_fxy_checkbox->isChecked());
    QSignalSpy spy(&panel, &QZOVffInterpolControl::parameterChanged);
    // The slider counts hundredths, so 2500 shows as 25. Both sliders move here, yet the tied pair
    // must come out as one signal that already carries both factors.
    panel.ui()->m_fx_slider->setValue(2500);
    EXPECT_EQ(panel.ui()->m_fx_edit->text(), QStringLiteral("25"));
    EXPECT_EQ(panel.ui()->m_fy_edit->text(), QStringLiteral("25"));
    EXPECT_EQ(panel.ui()->m_fy_slider->value(), 2500);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(lastRecord(spy).fx, 2500);
    EXPECT_EQ(lastRecord(spy).fy, 2500);

    // Untied, the y factor stays.
    panel.ui()->m_fxy_checkbox->setChecked(false);
    // Unticking the box changes no factor and is not announced, so the count is still 1 from the
    // slider move.
    EXPECT_EQ(spy.count(), 1);
    panel.ui()->m_fx_slider->setValue(-1000);
    EXPECT_EQ(lastRecord(spy).fx, -1000);
    EXPECT_EQ(lastRecord(spy).fy, 2500);
    EXPECT_EQ(lastRecord(spy).flags & QZOVffInterpolParameter::SameFactors, 0);
    // Tying again makes y follow x at once.
    panel.ui()->m_fxy_checkbox->setChecked(true);
    EXPECT_EQ(lastRecord(spy).fy, -1000);
}

TEST_F(InterpolPanels, EditsSetTheSlidersAndTheSlidersClampTheOffsets)
{
    QZOVffInterpolControl panel;
    QZOVffInterpolParameter p;
    p.bodysize = 1000;
    // With no flags the factors are untied. Typing -12.5 for y then leaves x at 3333, which the
    // check after the letters relies on.
    p.flags = 0;
    panel.setParameter(p);
    QSignalSpy spy(&panel, &QZOVffInterpolControl::parameterChanged);
    // Factors are cut to hundredths: 33.339 becomes 3333 and reads back as 33.33. Offsets are
    // whole units with halves rounded away from zero, so -12.5 gives -13 and 12.5 gives 13. An
    // offset may reach twice the body size, so 5000 stops at 2000 for a body of 1000. The dx row
    // comes last because the check after the loop reads its 2000.
    const struct {
        QLineEdit *edit;
        QSlider *slider;
        const char *typed;
        int value;
        const char *shown;
    } cases[] = {
        {panel.ui()->m_fx_edit, panel.ui()->m_fx_slider, "33.339", 3333, "33.33"},
        {panel.ui()->m_fy_edit, panel.ui()->m_fy_slider, "-12.5", -1250, "-12.5"},
        {panel.ui()->m_dx_edit, panel.ui()->m_dx_slider, "-12.5", -13, "-13"},
        {panel.ui()->m_dy_edit, panel.ui()->m_dy_slider, "12.5", 13, "13"},
        {panel.ui()->m_dx_edit, panel.ui()->m_dx_slider, "5000", 2000, "2000"},
    };
    for (const auto &c : cases) {
        typeAndFinish(c.edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(c.slider->value(), c.value) << c.typed;
        EXPECT_EQ(c.edit->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
    EXPECT_EQ(lastRecord(spy).dx, 2000);
    // Letters are not taken: nothing is finished, nothing announced.
    const int told = spy.count();
    typeAndFinish(panel.ui()->m_fx_edit, QStringLiteral("abc"));
    EXPECT_TRUE(panel.ui()->m_fx_edit->text().isEmpty());
    EXPECT_EQ(panel.ui()->m_fx_slider->value(), 3333);
    EXPECT_EQ(spy.count(), told);

    // Writing a record announces nothing from the panel itself.
    QZOVffInterpolParameter far = lastRecord(spy);
    far.dx = 5000;
    far.dy = -5000;
    const int before = spy.count();
    panel.setParameter(far);
    // Both offsets lie out of range, yet one write gives exactly one signal, and that signal
    // already holds the clamped 2000 and -2000.
    ASSERT_EQ(spy.count(), before + 1);
    EXPECT_EQ(lastRecord(spy).dx, 2000);
    EXPECT_EQ(lastRecord(spy).dy, -2000);
    EXPECT_EQ(panel.ui()->m_dx_edit->text(), QStringLiteral("2000"));
}

TEST_F(InterpolPanels, ABodySizeOfZeroCountsAsTheFontsEm)
{
    QZOVffOTF font(QString::fromLatin1(kPanelSans), 1);
    services.files = {&font};
    // The range is twice the body size: 1000 gives 2000 and 500 gives 1000, even with a font. A
    // size of 0 takes the em of the font, 2 * 2048 = 4096, or 15000 without a file, which gives
    // 30000. Doubling INT32_MAX would overflow an int, so the range stops at 1 << 25.
    const struct {
        QZOVffFile *file;
        int bodysize;
        int range;
    } cases[] = {{nullptr, 1000, 2000}, {nullptr, 0, 30000}, {&font, 0, 4096}, {&font, 500, 1000},
                 {nullptr, INT32_MAX, 1 << 25}};
    for (const auto &c : cases) {
        QZOVffInterpolControl panel;
        QZOVffInterpolParameter p;
        p.file[0] = c.file;
        p.bodysize = c.bodysize;
        // Beyond the first four ranges, so the slider clamps it, but inside the last one, where it
        // must arrive unchanged.
        p.dx = 100000;
        panel.setParameter(p);
        EXPECT_EQ(panel.ui()->m_dx_slider->maximum(), c.range) << c.bodysize;
        EXPECT_EQ(panel.ui()->m_dy_slider->minimum(), -c.range) << c.bodysize;
        EXPECT_EQ(panel.ui()->m_dx_slider->value(), std::min(100000, c.range)) << c.bodysize;
    }
}

TEST_F(InterpolPanels, ControlButtonsAskToRunOrCancel)
{
    QZOVffInterpolControl panel;
    QSignalSpy runs(&panel, &QZOVffInterpolControl::executeFunction);
    QSignalSpy cancels(&panel, &QZOVffInterpolControl::cancelFunction);
    panel.ui()->m_dialog_button_box->button(QDialogButtonBox::Ok)->click();
    panel.ui()->m_dialog_button_box->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(runs.count(), 1);
    EXPECT_EQ(cancels.count(), 1);
}

TEST_F(InterpolPanels, SetupPanelFollowsTheChosenGlyphsAndForgetsAClosedFile)
{
    // Held by a unique_ptr because the font has to die before the panel and the record that name
    // it.
    auto font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kPanelSans), 1);
    services.files = {font.get()};
    QZOVffInterpolParamWidget panel;
    QSignalSpy spy(&panel, &QZOVffInterpolParamWidget::parameterChanged);
    const uint32_t a = uint32_t(font->gidOfUnicode('A', 0).number());
    const uint32_t b = uint32_t(font->gidOfUnicode('B', 0).number());
    QZOVffInterpolParameter p;
    p.file[0] = p.file[1] = font.get();
    p.gid[0] = int32_t(a);
    p.gid[1] = int32_t(a);
    p.fx = 1234;
    p.flags = QZOVffInterpolParameter::SameFactors | QZOVffInterpolParameter::Complex;
    panel.setParameter(p);
    ASSERT_GE(spy.count(), 1);
    EXPECT_EQ(lastRecord(spy).gid[1], int32_t(a));
    EXPECT_TRUE(panel.ui()->m_complex_checkbox->isChecked());

    // Another glyph 2: its id travels, the factors stay as stored.
    panel.selector(1)->setGid(b);
    EXPECT_EQ(lastRecord(spy).gid[1], int32_t(b));
    EXPECT_EQ(lastRecord(spy).gid[0], int32_t(a));
    EXPECT_EQ(lastRecord(spy).fx, 1234);
    EXPECT_EQ(lastRecord(spy).file[1].data(), font.get());
    panel.ui()->m_inglyph_checkbox->click();
    // The record came in with two flags set. The click adds its own, and the three together make
    // 7.
    EXPECT_EQ(lastRecord(spy).flags, 7);

    // With 1 the panel can execute but its glyph edits are locked; with 2 it is the other way
    // round.
    panel.enableActions(1);
    EXPECT_TRUE(panel.ui()->m_exec_button->isEnabled());
    EXPECT_FALSE(panel.ui()->m_gid1_edit->isEnabled());
    panel.enableActions(2);
    EXPECT_FALSE(panel.ui()->m_exec_button->isEnabled());
    EXPECT_TRUE(panel.ui()->m_gid1_edit->isEnabled());

    // The file closes while the record names it: the record reads as none.
    services.setFiles({});
    font.reset();
    EXPECT_EQ(p.file[0].data(), nullptr);
    panel.setParameter(p);
    // The click is there to make the panel announce a record. Without a file the glyph id falls
    // back to -1.
    panel.ui()->m_complex_checkbox->click();
    EXPECT_EQ(lastRecord(spy).file[0].data(), nullptr);
    EXPECT_EQ(lastRecord(spy).gid[0], -1);
}

} // namespace
