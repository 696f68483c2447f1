// The first outline tool panels, driven through the panel objects: the
// Improve checks, the contour order and sense choices, contouring and
// hidden lines, and the transform panels' matrix talk and enabling rules.
#include "appfixture.h"
#include "qzovffcontouringpanels.h"
#include "qzovffcontoursequencepanels.h"
#include "qzoveditor.h"
#include "qzovffimproveparamwidget.h"
#include "qzovfftransformwidgets.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cstring>

namespace {

// Compares the raw bytes, padding included, so it suits plain structs without pointers to compare
// by content. It is stricter than comparing fields: 0 and -0 differ.
template <class T>
bool same(const T &a, const T &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A transform tool as the tools' base behaves towards its panel: it keeps a
// matrix and flags, tells them only on a change, and counts its runs.
class TransformTool : public QZOVEditorFunction, public QZOVffTransformFunction
{
    Q_OBJECT
public:
    QZOVEditorFunction *editorFunction() override { return this; }
    QTransform transformMatrix() const override { return m_matrix; }
    int transformFlags() const override { return m_flags; }
    bool resetsAfterTransform() const override { return resets; }
    // The state follows from the matrix alone: 0 for the identity, 1 for anything else. It changes
    // together with m_matrix and has to be read before an assignment if the old value is needed.
    int executableState() override { return m_matrix.isIdentity() ? 0 : 1; }

    // The panel asks for this through resetsAfterTransform to choose between the slots transform
    // and transformAndReset.
    bool resets = false;
    int transforms = 0, resetRuns = 0, matrixSets = 0;

public slots:
    void setMatrix(const QTransform &m)
    {
        // Counted before the comparison, so a call that changes nothing, such as an echo from the
        // panel, still shows up in the number.
        ++matrixSets;
        // Returning here without a signal ends the exchange when the panel sends back a matrix
        // that the tool has just told it.
        if (m == m_matrix)
            return;
        // The state is taken before the assignment, so executableChanged goes out only when the
        // matrix becomes or stops being the identity. Going from a shift of (40, 0) to (5, 7)
        // emits matrixChanged alone.
        const int before = executableState();
        m_matrix = m;
        emit matrixChanged(m_matrix);
        if (executableState() != before)
            emit executableChanged(executableState());
    }
    void setTransformFlags(int f)
    {
        if (f == m_flags)
            return;
        m_flags = f;
        emit transformFlagsChanged(m_flags);
    }
    void transform() { ++transforms; }
    // The reset goes through setMatrix, so a connected panel hears of the identity matrix and of
    // the state falling to 0.
    void transformAndReset()
    {
        ++resetRuns;
        setMatrix(QTransform());
    }

signals:
    void matrixChanged(const QTransform &m);
    void transformFlagsChanged(int flags);

private:
    QTransform m_matrix;
    int m_flags = 0;
};

} // namespace

// Adds nothing to WidgetTest; it only gives these tests a suite name of their own.
struct OutlinePanelTest : WidgetTest {
};

TEST_F(OutlinePanelTest, ImproveButtonsCarryTheirMode)
{
    QZOVffImproveParamWidget panel;
    auto &ui = *panel.ui();
    QSignalSpy announced(&panel, &QZOVffImproveParamWidget::parameterChanged);
    QSignalSpy executed(&panel, &QZOVffImproveParamWidget::executeFunction);
    ImproveParam p;
    improve_param_init(&p);
    // Just four fields are set here. The 30 in the form and the 10 in maxdistdblc come from
    // improve_param_init and must pass through the panel unharmed.
    p.tiny_contours = 1;
    p.open_contours = 1;
    p.clickx = 12.5f;
    p.clicky = -3;
    panel.setParameter(p);
    EXPECT_TRUE(ui.m_check_tiny_contours->isChecked());
    EXPECT_EQ(ui.m_edit_extr_pnt_correction->text(), QStringLiteral("30"));

    // Each button announces the form with its mode, then runs the tool.
    struct Case {
        QPushButton *button;
        int mode;
    };
    for (const Case &c : {Case{ui.m_exec_button, 0}, Case{ui.m_button_display_only, 1},
                          Case{ui.m_button_clear_marks, 2}}) {
        // The count is taken anew for each button, so a click that ran the tool twice would be
        // noticed. The announcement is read with last(), which allows for more than one per click.
        const qsizetype before = executed.size();
        c.button->click();
        EXPECT_EQ(executed.size(), before + 1);
        const ImproveParam sent = announced.last().at(0).value<ImproveParam>();
        EXPECT_EQ(sent.mode, c.mode);
        EXPECT_EQ(sent.tiny_contours, 1);
        EXPECT_EQ(sent.open_contours, 1);
        EXPECT_EQ(sent.clickx, 12.5f);
        EXPECT_EQ(sent.maxdistdblc, 10);
    }

    // Thresholds round trip with six significant digits; letters read as 0.
    struct Threshold {
        float value;
        const char *shown;
        float back;
    };
    // The second value shows the loss: 1234567 is displayed as 1.23457e+06, and reading that text
    // back gives 1234570.
    for (const Threshold &t : {Threshold{0.125f, "0.125", 0.125f}, Threshold{1234567, "1.23457e+06", 1234570},
                               Threshold{2.5f, "2.5", 2.5f}}) {
        ImproveParam q;
        improve_param_init(&q);
        q.fitctol = t.value;
        // The last button clicked left mode 2 behind. The mode written with the parameter must
        // replace it, so tellParameter has to report 1.
        q.mode = 1;
        panel.setParameter(q);
        EXPECT_EQ(ui.m_edit_fit_conic->text(), QString::fromLatin1(t.shown));
        panel.tellParameter();
        const ImproveParam back = announced.last().at(0).value<ImproveParam>();
        EXPECT_EQ(back.fitctol, t.back);
        EXPECT_EQ(back.mode, 1);
    }
    ui.m_edit_channelize->setText(QStringLiteral("abc"));
    // Setting a text from code does not emit editingFinished in Qt, so the signal that makes the
    // panel read the field is sent by hand.
    emit ui.m_edit_channelize->editingFinished();
    EXPECT_EQ(announced.last().at(0).value<ImproveParam>().chantol, 0);

    // The two format checks show with bit 4 only; the buttons stay enabled.
    panel.show();
    // The panel is shown beforehand because isVisible is false for children of a hidden widget. -1
    // has all its bits set, bit 4 among them, so the checks show for 4, 5 and -1.
    for (int state : {0, 4, 1, 5, -1}) {
        panel.enableActions(state);
        const bool shown = (state & 4) != 0;
        EXPECT_EQ(ui.m_check_single_tangent_points->isVisible(), shown) << state;
        EXPECT_EQ(ui.m_check_tangent_continuity->isVisible(), shown) << state;
        EXPECT_TRUE(ui.m_exec_button->isEnabled());
        EXPECT_TRUE(ui.m_button_display_only->isEnabled());
    }
}

TEST_F(OutlinePanelTest, ContourSequenceChoices)
{
    QZOVffContourSequenceParamWidget panel;
    auto &ui = *panel.ui();
    QSignalSpy announced(&panel, &QZOVffContourSequenceParamWidget::parameterChanged);
    EXPECT_TRUE(ui.m_top_radio->isChecked());
    ui.m_automatic_radio->click();
    ASSERT_FALSE(announced.isEmpty());
    EXPECT_EQ(announced.last().at(0).toInt(), 2);
    ui.m_click_checkbox->click();
    // The value is a choice of 0 for bottom, 1 for top or 2 for automatic, plus 4 for the
    // checkbox: automatic with the box ticked is 2 + 4 = 6, and a bare 4 is bottom with the box
    // ticked.
    EXPECT_EQ(announced.last().at(0).toInt(), 6);
    panel.setParameter(4);
    EXPECT_TRUE(ui.m_bottom_radio->isChecked());
    EXPECT_TRUE(ui.m_click_checkbox->isChecked());
    panel.setParameter(1);
    EXPECT_TRUE(ui.m_top_radio->isChecked());
    EXPECT_FALSE(ui.m_click_checkbox->isChecked());

    struct Case {
        int state;
        bool radios, checkbox, button;
        const char *text;
    };
    // Each bit of the state rules one thing: 1 enables the button, 2 disables the checkbox, and 4
    // disables the radio buttons and changes the button's text. So 5 = 4 + 1 leaves the radios off
    // and the button on, while 3 = 2 + 1 turns just the checkbox off.
    const Case cases[] = {
        {5, false, true, true, "Move Start Point"},
        {2, true, false, false, "Move Contours"},
        {1, true, true, true, "Move Contours"},
        {4, false, true, false, "Move Start Point"},
        {3, true, false, true, "Move Contours"},
    };
    for (const Case &c : cases) {
        panel.enableActions(c.state);
        EXPECT_EQ(ui.m_top_radio->isEnabled(), c.radios) << c.state;
        EXPECT_EQ(ui.m_automatic_radio->isEnabled(), c.radios) << c.state;
        EXPECT_EQ(ui.m_click_checkbox->isEnabled(), c.checkbox) << c.state;
        EXPECT_EQ(ui.m_exec_button->isEnabled(), c.button) << c.state;
        EXPECT_EQ(ui.m_exec_button->text(), QString::fromLatin1(c.text)) << c.state;
    }
    QSignalSpy executed(&panel, &QZOVffContourSequenceParamWidget::executeFunction);
    // The button has to be enabled for this, as click() does nothing on a disabled one.
    panel.enableActions(1);
    ui.m_exec_button->click();
    EXPECT_EQ(executed.size(), 1);
}

TEST_F(OutlinePanelTest, SenseOfRotationChoices)
{
    QZOVffSenseOfRotationParamWidget panel;
    auto &ui = *panel.ui();
    // The place in this array is the parameter value of the button, from 0 for reverse to 5 for
    // automatic. A new panel has none of them checked.
    QRadioButton *buttons[] = {ui.m_reverse_radio, ui.m_clockwise_radio, ui.m_counter_clockwise_radio,
                               ui.m_right_black_radio, ui.m_left_black_radio, ui.m_automatic_radio};
    for (QRadioButton *b : buttons)
        EXPECT_FALSE(b->isChecked());
    QSignalSpy announced(&panel, &QZOVffSenseOfRotationParamWidget::parameterChanged);
    for (int v = 0; v < 6; ++v) {
        buttons[v]->click();
        ASSERT_FALSE(announced.isEmpty());
        EXPECT_EQ(announced.last().at(0).toInt(), v);
    }
    struct Case {
        int written;
        int checked; // -1 none
    };
    // Values with and without a button alternate, so clearing is tried after a real choice and a
    // choice after clearing. 6 is the first value past the last button.
    for (const Case &c : {Case{3, 3}, Case{-1, -1}, Case{0, 0}, Case{6, -1}, Case{5, 5}}) {
        // Qt refuses to uncheck the checked button of an exclusive group, so a panel that shows no
        // choice has to lift the exclusiveness for a moment and then restore it.
        panel.setParameter(c.written);
        for (int v = 0; v < 6; ++v)
            EXPECT_EQ(buttons[v]->isChecked(), v == c.checked) << c.written << " button " << v;
        // What goes out next carries no stale choice.
        panel.tellParameter();
        // Having no button checked is announced as -1, whatever was written: 6 goes in and -1
        // comes out.
        EXPECT_EQ(announced.last().at(0).toInt(), c.checked) << c.written;
    }
    // After clearing, the buttons are exclusive again.
    ui.m_clockwise_radio->click();
    ui.m_left_black_radio->click();
    EXPECT_FALSE(ui.m_clockwise_radio->isChecked());
    EXPECT_EQ(announced.last().at(0).toInt(), 4);
    // Any state but 0 enables the button, negative ones included.
    for (int state : {0, 1, -3}) {
        panel.enableActions(state);
        EXPECT_EQ(ui.m_exec_button->isEnabled(), state != 0);
    }
}

TEST_F(OutlinePanelTest, ContouringForm)
{
    QZOVffCnParamWidget panel;
    auto &ui = *panel.ui();
    QSignalSpy announced(&panel, &QZOVffCnParamWidget::parameterChanged);
    panel.setParameter(CN_PARAM::defaults());
    EXPECT_EQ(ui.m_contour1_x_edit->text(), QStringLiteral("300"));
    EXPECT_TRUE(ui.m_radio_corners_no_treatment->isChecked());
    EXPECT_TRUE(ui.m_keep_original_checkbox->isChecked());
    // Filling the form by setParameter is itself announced, without any input from the user. The
    // defaults must come back from the form byte for byte.
    ASSERT_FALSE(announced.isEmpty());
    EXPECT_TRUE(same(announced.last().at(0).value<CN_PARAM>(), CN_PARAM::defaults()));

    // Empty or unreadable texts give the start values: 0, factors 1.
    struct Text {
        QLineEdit *edit;
        const char *text;
        // The member pointer ties an edit field to the parameter it fills, so a mix-up between the
        // x and y fields or between contours would show.
        float CN_PARAM::*field;
        float value;
    };
    const Text texts[] = {
        {ui.m_factorx_edit, "", &CN_PARAM::factor_x, 1},    {ui.m_factory_edit, "abc", &CN_PARAM::factor_y, 1},
        {ui.m_contour2_x_edit, "", &CN_PARAM::contour2x, 0}, {ui.m_contour1_y_edit, "abc", &CN_PARAM::contour1y, 0},
        {ui.m_contour3_y_edit, "-12.5", &CN_PARAM::contour3y, -12.5f},
    };
    for (const Text &t : texts) {
        t.edit->setText(QString::fromLatin1(t.text));
        emit t.edit->editingFinished();
        EXPECT_EQ(announced.last().at(0).value<CN_PARAM>().*t.field, t.value) << t.text;
    }

    // Both corner treatments set: the last radio button wins.
    CN_PARAM both = CN_PARAM::defaults();
    both.corners_cut = 1;
    both.corners_round = 1;
    both.contour2x = 1234567;
    panel.setParameter(both);
    EXPECT_TRUE(ui.m_radio_corners_round->isChecked());
    EXPECT_EQ(ui.m_contour2_x_edit->text(), QStringLiteral("1.23457e+06"));
    // What is announced is read from the form, not copied from the argument. Only one radio button
    // can be checked, so corners_cut goes in as 1 and comes back as 0.
    const CN_PARAM back = announced.last().at(0).value<CN_PARAM>();
    EXPECT_EQ(back.corners_cut, 0);
    EXPECT_EQ(back.corners_round, 1);
    // Choosing one treatment must also clear the other's field, not merely set its own.
    ui.m_radio_corners_cut->click();
    EXPECT_EQ(announced.last().at(0).value<CN_PARAM>().corners_cut, 1);
    EXPECT_EQ(announced.last().at(0).value<CN_PARAM>().corners_round, 0);
}

TEST_F(OutlinePanelTest, HiddenLinesModes)
{
    QZOVffHlParamWidget panel;
    auto &ui = *panel.ui();
    QSignalSpy announced(&panel, &QZOVffHlParamWidget::parameterChanged);
    // The array index is the mode: 0 intersect, 1 for 1 minus 2, 2 for 2 minus 1 and 3 union. The
    // mode travels as a long, so it is read from the signal as that type.
    QRadioButton *buttons[] = {ui.m_intersect_radio, ui.m_1minus2_radio, ui.m_2minus1_radio, ui.m_union_radio};
    for (long v = 0; v < 4; ++v) {
        buttons[v]->click();
        EXPECT_EQ(announced.last().at(0).value<long>(), v);
    }
    panel.setParameter(3);
    EXPECT_TRUE(ui.m_union_radio->isChecked());
    for (long v = 0; v < 3; ++v)
        EXPECT_FALSE(buttons[v]->isChecked());
    QSignalSpy executed(&panel, &QZOVffHlParamWidget::executeFunction);
    ui.m_exec_button->click();
    EXPECT_EQ(executed.size(), 1);
}

TEST_F(OutlinePanelTest, HiddenLinesValueWithoutButtonShowsNoChoice)
{
    QZOVffHlParamWidget panel;
    auto &ui = *panel.ui();
    QSignalSpy announced(&panel, &QZOVffHlParamWidget::parameterChanged);
    QRadioButton *buttons[] = {ui.m_intersect_radio, ui.m_1minus2_radio, ui.m_2minus1_radio, ui.m_union_radio};
    struct Case {
        long written;
        long checked; // -1 none
    };
    // 4 is the first value past the last button. The valid values in between make sure that a
    // cleared form can show a choice again.
    for (const Case &c : {Case{3, 3}, Case{-1, -1}, Case{0, 0}, Case{4, -1}, Case{2, 2}, Case{-7, -1}}) {
        panel.setParameter(c.written);
        for (long v = 0; v < 4; ++v)
            EXPECT_EQ(buttons[v]->isChecked(), v == c.checked) << c.written << " button " << v;
        panel.tellParameter();
        // A mode without a button is not kept: after writing 4 or -7 the panel announces -1.
        EXPECT_EQ(announced.last().at(0).value<long>(), c.checked) << c.written;
    }
    // Cleared, the buttons are still exclusive.
    ui.m_1minus2_radio->click();
    ui.m_union_radio->click();
    EXPECT_FALSE(ui.m_1minus2_radio->isChecked());
    EXPECT_EQ(announced.last().at(0).value<long>(), 3);
}

TEST_F(OutlinePanelTest, TransformPanelsTalkOnlyOnChange)
{
    QZOVffShiftWidget shift;
    QSignalSpy matrices(&shift, &QZOVffTransformWidget::matrixChanged);
    QSignalSpy flags(&shift, &QZOVffTransformWidget::flagsChanged);
    EXPECT_TRUE(shift.matrix().isIdentity());
    EXPECT_FALSE(shift.ui()->m_reset_button->isEnabled());
    // A new panel already holds the identity, so writing it again is no change and must stay
    // silent.
    shift.setMatrix(QTransform());
    EXPECT_EQ(matrices.size(), 0);
    shift.setMatrix(QTransform::fromTranslate(120.4, -30));
    ASSERT_EQ(matrices.size(), 1);
    // The matrix keeps its fraction although the form shows whole units: 120.4 is announced as it
    // is and displayed as 120.
    EXPECT_EQ(matrices.last().at(0).value<QTransform>(), QTransform::fromTranslate(120.4, -30));
    EXPECT_TRUE(shift.ui()->m_reset_button->isEnabled());
    EXPECT_EQ(shift.ui()->m_dx_edit->text(), QStringLiteral("120"));
    EXPECT_EQ(shift.ui()->m_dy_edit->text(), QStringLiteral("-30"));
    // The same matrix again: nothing moves, not even the form.
    shift.ui()->m_dx_edit->setText(QStringLiteral("typed"));
    shift.setMatrix(QTransform::fromTranslate(120.4, -30));
    EXPECT_EQ(matrices.size(), 1);
    // The typed text survives because an equal matrix does not refill the form.
    EXPECT_EQ(shift.ui()->m_dx_edit->text(), QStringLiteral("typed"));
    shift.resetMatrix();
    ASSERT_EQ(matrices.size(), 2);
    EXPECT_TRUE(matrices.last().at(0).value<QTransform>().isIdentity());
    EXPECT_FALSE(shift.ui()->m_reset_button->isEnabled());
    shift.setFlags(0);
    EXPECT_EQ(flags.size(), 0);
    shift.setFlags(6);
    ASSERT_EQ(flags.size(), 1);
    EXPECT_EQ(flags.last().at(0).toInt(), 6);

    // Paste-and-shift values: one announcement for any change.
    QSignalSpy other(&shift, &QZOVffShiftWidget::otherChanged);
    // No announcement means that these are the values a new panel starts with: 1, 0, and a shift
    // of 3000 and 1500.
    shift.setOther(1, 0, {3000.0, 1500.0});
    EXPECT_EQ(other.size(), 0);
    shift.setOther(1, 0, {200.0, 1500.0});
    ASSERT_EQ(other.size(), 1);
    EXPECT_EQ(other.last().at(0).toInt(), 1);
    EXPECT_EQ(other.last().at(2).value<QZOVffShiftPasteParameter>().dx, 200.0);
    // Two of the arguments differ from what the panel holds, yet the count rises by one, from 1 to
    // 2.
    shift.setOther(5, 3, {200.0, 1500.0});
    EXPECT_EQ(other.size(), 2);
    EXPECT_FALSE(shift.ui()->m_dx_checkbox->isChecked());
    EXPECT_FALSE(shift.ui()->m_dy_edit->isEnabled());

    // Executable states: the scale panel reads two bits, the others any
    // value but 0.
    QZOVffScaleWidget scale;
    QZOVffRotateWidget rotate;
    QZOVffAffineWidget affine;
    // Only this panel is shown, since it is the one whose checkbox is tested for visibility, and
    // that needs a visible parent.
    scale.show();
    struct ScaleCase {
        int state;
        bool execute, curve;
    };
    // Bit 1 enables the button and bit 2 shows the curve checkbox, so 3 gives both. Unlike in the
    // other panels, a state of 2 does not enable the button.
    for (const ScaleCase &c : {ScaleCase{1, true, false}, ScaleCase{2, false, true}, ScaleCase{3, true, true},
                               ScaleCase{0, false, false}}) {
        scale.enableExecute(c.state);
        EXPECT_EQ(scale.ui()->m_exec_button->isEnabled(), c.execute) << c.state;
        EXPECT_EQ(scale.ui()->m_curve_checkbox->isVisible(), c.curve) << c.state;
    }
    struct Case {
        int state;
        bool execute;
    };
    // 0 comes again at the end, so the button is also seen to go off after it was on.
    for (const Case &c : {Case{0, false}, Case{1, true}, Case{-1, true}, Case{2, true}, Case{0, false}}) {
        shift.enableExecute(c.state);
        rotate.enableExecute(c.state);
        affine.enableExecute(c.state);
        EXPECT_EQ(shift.ui()->m_exec_button->isEnabled(), c.execute) << c.state;
        EXPECT_EQ(rotate.ui()->m_exec_button->isEnabled(), c.execute) << c.state;
        EXPECT_EQ(affine.ui()->m_exec_button->isEnabled(), c.execute) << c.state;
    }
    // enableActions of the panel base is without effect here.
    affine.enableExecute(1);
    // Through enableExecute a 0 would disable the button; sent through enableActions it must leave
    // the button as it is.
    affine.enableActions(0);
    EXPECT_TRUE(affine.ui()->m_exec_button->isEnabled());
    EXPECT_EQ(affine.ui()->m_reset_button->text(), QStringLiteral("Reset Matrix"));
    // This switches the button directly: the panel still holds the identity, for which the button
    // would otherwise be off.
    affine.enableReset(true);
    EXPECT_TRUE(affine.ui()->m_reset_button->isEnabled());
    // QTransform takes m11, m12, m21, m22, dx and dy in this order, so 0.25 belongs to m12 and 20
    // to dy.
    affine.setMatrix(QTransform(1.5, 0.25, -0.125, 2, 10, 20));
    EXPECT_EQ(affine.ui()->m_m12_edit->text(), QStringLiteral("0.25"));
    EXPECT_EQ(affine.ui()->m_dy_edit->text(), QStringLiteral("20"));
    // The curve stem control is flag value 4; value 2 is the intelligent
    // scaling itself.
    scale.setFlags(2);
    EXPECT_FALSE(scale.ui()->m_curve_checkbox->isChecked());
    scale.setFlags(4);
    EXPECT_TRUE(scale.ui()->m_curve_checkbox->isChecked());
}

// A panel takes a matrix only when an entry differs by more than a relative
// 1e-12, and counts entries within 1e-12 of the identity's as the identity.
TEST_F(OutlinePanelTest, TransformPanelsCompareMatricesFuzzily)
{
    QZOVffAffineWidget panel;
    panel.setMatrix(QTransform(2, 0, 0, 3, 100, -50));
    // The spy is created after the starting matrix is set, so that first change is not part of the
    // count.
    QSignalSpy told(&panel, &QZOVffTransformWidget::matrixChanged);
    struct Case {
        QTransform m;
        bool taken;
        bool resettable;
    };
    // Each matrix is compared with the one the panel holds by then, so the order matters. The
    // fourth counts as the identity for the reset button but is still new after the third. The
    // exact identity is then taken as well, because against an entry of 0 even 1e-13 is a full
    // relative difference. The last has 1e-11 in dy, which is beyond 1e-12, so it can be reset.
    const Case cases[] = {
        {QTransform(2 * (1 + 1e-14), 0, 0, 3, 100, -50), false, true},
        {QTransform(2, 0, 0, 3, 100 * (1 - 5e-13), -50), false, true},
        {QTransform(2 * (1 + 1e-9), 0, 0, 3, 100, -50), true, true},
        {QTransform(1 + 1e-13, 1e-13, 0, 1, 0, -1e-13), true, false},
        {QTransform(1, 0, 0, 1, 0, 0), true, false},
        {QTransform(1, 0, 0, 1, 0, 1e-12 * 10), true, true},
    };
    int expected = 0;
    for (const Case &c : cases) {
        panel.setMatrix(c.m);
        // A running total: it stays 0 for the first two cases and ends at 4.
        expected += c.taken ? 1 : 0;
        EXPECT_EQ(told.size(), expected) << c.m.m11() << " " << c.m.dx();
        EXPECT_EQ(panel.ui()->m_reset_button->isEnabled(), c.resettable) << c.m.m11() << " " << c.m.dy();
    }
}

TEST_F(OutlinePanelTest, TransformPanelFollowsItsTool)
{
    TransformTool tool;
    tool.setMatrix(QTransform::fromTranslate(40, 0));
    tool.setTransformFlags(2);
    // Cleared after the tool's own preparation, so the number shows what connecting the panel
    // causes.
    tool.matrixSets = 0;
    QZOVffShiftWidget panel;
    QSignalSpy told(&panel, &QZOVffTransformWidget::matrixChanged);
    // Connecting fills the panel from the tool without echoing back.
    panel.setFunction(&tool);
    EXPECT_EQ(panel.matrix(), QTransform::fromTranslate(40, 0));
    EXPECT_EQ(panel.flags(), 2);
    // The tool's state of 1 must be fetched on connecting, since its executableChanged was emitted
    // before the panel was listening.
    EXPECT_TRUE(panel.ui()->m_exec_button->isEnabled());
    EXPECT_EQ(told.size(), 0);
    EXPECT_EQ(tool.matrixSets, 0);

    // Both ways, and the echo stops at the side that already holds it.
    tool.setMatrix(QTransform::fromTranslate(5, 7));
    EXPECT_EQ(panel.matrix(), QTransform::fromTranslate(5, 7));
    // One call is the one above, the other is the panel passing the new matrix back. The tool
    // finds it equal and sends nothing further, so the count stops at 2.
    EXPECT_EQ(tool.matrixSets, 2);
    panel.setFlags(3);
    EXPECT_EQ(tool.transformFlags(), 3);
    panel.resetMatrix();
    EXPECT_TRUE(tool.transformMatrix().isIdentity());
    // The reset reaches the button by way of the tool: its matrix becomes the identity, its state
    // falls to 0, and executableChanged tells the panel.
    EXPECT_FALSE(panel.ui()->m_exec_button->isEnabled());

    // Execute runs the tool once, reconnecting adds no second connection.
    panel.connectFunction(true);
    // Emitting the signal directly bypasses the button, which is disabled while the matrix is the
    // identity. A doubled connection would run the tool twice.
    emit panel.executeFunction();
    EXPECT_EQ(tool.transforms, 1);
    tool.resets = true;
    // The panel is disconnected and connected again after the change of resets, so that its
    // execute signal is tied to the slot that now applies.
    panel.connectFunction(false);
    panel.connectFunction(true);
    tool.setMatrix(QTransform::fromTranslate(1, 1));
    emit panel.executeFunction();
    EXPECT_EQ(tool.transforms, 1);
    EXPECT_EQ(tool.resetRuns, 1);
    // The tool reset its own matrix in transformAndReset, and the panel has to follow through
    // matrixChanged.
    EXPECT_TRUE(panel.matrix().isIdentity());

    // Another tool takes over: the first is let go and the panel cleared to
    // the second's state.
    TransformTool other;
    panel.setFunction(&other);
    // The released tool changes its matrix to something other than the identity, which would show
    // in the panel if the old connection were still there.
    tool.setMatrix(QTransform::fromTranslate(9, 9));
    EXPECT_TRUE(panel.matrix().isIdentity());
    emit panel.executeFunction();
    EXPECT_EQ(tool.resetRuns, 1);
    // The sum accepts either slot but demands exactly one run in total.
    EXPECT_EQ(other.resetRuns + other.transforms, 1);
    {
        // This tool is destroyed at the end of the block while the panel is still connected to it.
        // The panel has to notice by itself, as nobody calls setFunction(nullptr).
        TransformTool gone;
        panel.setFunction(&gone);
    }
    EXPECT_EQ(panel.function(), nullptr);
    panel.connectFunction(true); // a tool deleted before its panel is no tool
}

#include "test_toolpanels.moc"
