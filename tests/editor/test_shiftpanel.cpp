// The shift panel: its fields read back into the matrix and the other
// values, the axis locks of its two check boxes, and the form's texts.
#include "appfixture.h"
#include "qzovfftransformwidgets.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

struct ShiftPanelTest : WidgetTest {};

// Builds a matrix that only moves, the form the offset fields are expected to produce.
QTransform translation(double dx, double dy)
{
    return QTransform::fromTranslate(dx, dy);
}

} // namespace

TEST_F(ShiftPanelTest, TheFormAsBuilt)
{
    QZOVffShiftWidget panel;
    Ui::QZOVffShiftSetup *ui = panel.ui();
    EXPECT_EQ(ui->m_exec_button->text(), QStringLiteral("Execute Shift"));
    EXPECT_EQ(ui->m_arrowbase_label->text(), QStringLiteral("arrow shift base"));
    EXPECT_EQ(ui->m_shiftpastex_label->text(), QStringLiteral("paste & shift dx"));
    EXPECT_EQ(ui->m_formula_label->text(), QStringLiteral("x' = x + dx\ny' = y + dy"));
    // Both buttons start disabled; enableExecute then switches the execute button by its argument.
    EXPECT_FALSE(ui->m_exec_button->isEnabled());
    EXPECT_FALSE(ui->m_reset_button->isEnabled());
    EXPECT_EQ(ui->m_arrowbase_edit->text(), QStringLiteral("1"));
    EXPECT_EQ(ui->m_shiftpastex_edit->text(), QStringLiteral("3000"));
    EXPECT_EQ(ui->m_shiftpastey_edit->text(), QStringLiteral("1500"));
    // The paste fields keep ten significant digits, the arrow base a byte.
    panel.setOther(255, 0, {1234.56789, -0.5});
    EXPECT_EQ(ui->m_shiftpastex_edit->text(), QStringLiteral("1234.56789"));
    EXPECT_EQ(ui->m_shiftpastey_edit->text(), QStringLiteral("-0.5"));
    // validate takes the text and the cursor position by reference and may change them, so both
    // have to be variables.
    QString text = QStringLiteral("256");
    int pos = 3;
    // 256 is one above the largest byte. The test accepts either of the other two answers, since
    // both keep the text from being finished.
    EXPECT_NE(ui->m_arrowbase_edit->validator()->validate(text, pos), QValidator::Acceptable);
    panel.enableExecute(1);
    EXPECT_TRUE(ui->m_exec_button->isEnabled());
    panel.enableExecute(0);
    EXPECT_FALSE(ui->m_exec_button->isEnabled());
}

TEST_F(ShiftPanelTest, TheOffsetFieldsReadBackIntoTheMatrix)
{
    // The flag x picks the field that is edited, want is the matrix afterwards, and told says
    // whether a change has to be announced.
    struct Case {
        const char *name;
        QTransform matrix;
        bool x;
        const char *typed;
        QTransform want;
        bool told;
    };
    QTransform scale2 = QTransform::fromScale(2, 2);
    // Translating after the scale gives the offsets 10 and 14. Typing 5 into dx must still yield a
    // plain move by (5, 0): the scale goes, and so does the 14.
    scale2.translate(5, 7);
    const Case cases[] = {
        {"a typed fraction is kept, shown whole", QTransform(), true, "12.4", translation(12.4, 0), true},
        {"a new dx keeps dy", translation(12.4, 30), true, "15", translation(15, 30), true},
        {"a new dy keeps dx", translation(12.4, 30), false, "-8", translation(12.4, -8), true},
        {"the shown text left as it was keeps the value unrounded", translation(12.4, 30), true, "12",
         translation(12.4, 30), false},
        {"an unreadable text keeps the value", translation(12.4, 30), true, "", translation(12.4, 30), false},
        {"a matrix that does more than move becomes a move", scale2, true, "5", translation(5, 0), true},
        {"a matrix that does more than move, dy", scale2, false, "9", translation(0, 9), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QZOVffShiftWidget panel;
        // Set before the spy is attached, so only announcements caused by the edit are counted.
        panel.setMatrix(c.matrix);
        QSignalSpy told(&panel, &QZOVffTransformWidget::matrixChanged);
        QLineEdit *edit = c.x ? panel.ui()->m_dx_edit : panel.ui()->m_dy_edit;
        edit->setText(QString::fromLatin1(c.typed));
        // setText does not emit this signal, so it is sent by hand to stand for leaving the field.
        emit edit->editingFinished();
        EXPECT_EQ(panel.matrix(), c.want);
        EXPECT_EQ(told.size(), c.told ? 1 : 0);
        // The field is written again from the matrix without decimals. 12.4 therefore shows as 12,
        // and the emptied field gets its 12 back.
        EXPECT_EQ(panel.ui()->m_dx_edit->text(), QString::number(c.want.dx(), 'f', 0));
    }
}

TEST_F(ShiftPanelTest, AtMostOneAxisIsLocked)
{
    // In the flags, 1 locks x and 2 locks y, and they are never both set. Locking an axis sets its
    // offset to 0 and leaves the other alone, so (30, 40) becomes (0, 40) when x is locked.
    struct Case {
        const char *name;
        int flags;   // before the click
        bool onX;    // the box clicked
        int after;
        QTransform matrix; // from a move by (30, 40)
    };
    const Case cases[] = {
        {"unchecking dx locks x and drops dx", 0, true, 1, translation(0, 40)},
        {"unchecking dy locks y and drops dy", 0, false, 2, translation(30, 0)},
        {"unchecking dx while y is locked frees y", 2, true, 1, translation(0, 40)},
        {"unchecking dy while x is locked frees x", 1, false, 2, translation(30, 0)},
        {"checking dx again frees x", 1, true, 0, translation(30, 40)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QZOVffShiftWidget panel;
        // The flags are in place before the matrix, and setting the matrix does not clear a locked
        // axis: the last case starts with x locked and still has its 30 at the end.
        panel.setOther(1, c.flags, {3000, 1500});
        panel.setMatrix(translation(30, 40));
        QSignalSpy other(&panel, &QZOVffShiftWidget::otherChanged);
        (c.onX ? panel.ui()->m_dx_checkbox : panel.ui()->m_dy_checkbox)->click();
        EXPECT_EQ(panel.lockFlags(), c.after);
        // One announcement, even when a click turns flags 2 into 1 and so changes both axes.
        ASSERT_EQ(other.size(), 1);
        EXPECT_EQ(other.last().at(1).toInt(), c.after);
        // A box is checked while its axis is free. With flags 1, the dx box is unchecked and its
        // field disabled, and dy is the opposite.
        EXPECT_EQ(panel.ui()->m_dx_checkbox->isChecked(), !(c.after & 1));
        EXPECT_EQ(panel.ui()->m_dy_checkbox->isChecked(), !(c.after & 2));
        EXPECT_EQ(panel.ui()->m_dx_edit->isEnabled(), !(c.after & 1));
        EXPECT_EQ(panel.ui()->m_dy_edit->isEnabled(), !(c.after & 2));
        EXPECT_EQ(panel.matrix(), c.matrix);
    }
}

TEST_F(ShiftPanelTest, TheLowerFieldsTellTheOtherValues)
{
    QZOVffShiftWidget panel;
    QSignalSpy other(&panel, &QZOVffShiftWidget::otherChanged);
    // All cases work on one panel, so values set earlier stay: the 600 typed in the second case is
    // still there in the third.
    struct Case {
        QLineEdit *edit;
        const char *typed;
        int arrowBase;
        double dx, dy;
    };
    Ui::QZOVffShiftSetup *ui = panel.ui();
    const Case cases[] = {
        {ui->m_arrowbase_edit, "10", 10, 3000, 1500},
        {ui->m_shiftpastex_edit, "600", 10, 600, 1500},
        {ui->m_shiftpastey_edit, "-300.5", 10, 600, -300.5},
        // An offset that cannot be read is 0.
        {ui->m_shiftpastex_edit, "x", 10, 0, -300.5},
    };
    int told = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        c.edit->setText(QString::fromLatin1(c.typed));
        emit c.edit->editingFinished();
        // Each edit must be told exactly once, so the count rises by one per case.
        ASSERT_EQ(other.size(), ++told);
        EXPECT_EQ(panel.arrowShiftBase(), c.arrowBase);
        EXPECT_EQ(panel.pasteOffsets().dx, c.dx);
        EXPECT_EQ(panel.pasteOffsets().dy, c.dy);
    }
    // Nothing changed, nothing told.
    emit ui->m_arrowbase_edit->editingFinished();
    EXPECT_EQ(other.size(), told);
}
