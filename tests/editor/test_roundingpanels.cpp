// The Rounding and Channelize panels through their panel objects: the form
// the record is written into and read back from, announcements only of new
// records, empty fields as 0, and the Execute button.
#include "appfixture.h"
#include "qzovffchannelizeparamwidget.h"
#include "qzovffroundingparamwidget.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <vector>

namespace {

using RoundingPanel = WidgetTest;

// Follows one record through the panel: written into the fields, read back and announced, then
// edited field by field. The signal handlers run synchronously, so the counts can be checked
// straight after each call.
TEST_F(RoundingPanel, FormFollowsRecord)
{
    QZOVffRoundingParamWidget panel;
    std::vector<RoundingParam> told;
    int executed = 0;
    QObject::connect(&panel, &QZOVffRoundingParamWidget::parameterChanged,
                     [&](RoundingParam p) { told.push_back(p); });
    QObject::connect(&panel, &QZOVFunctionWidgetBase::executeFunction, [&] { ++executed; });
    auto *ui = panel.ui();
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Form"));
    EXPECT_EQ(ui->m_exec_button->text(), QStringLiteral("Execute rounding"));
    EXPECT_EQ(ui->label_4->text(), QStringLiteral("    Maximal angle [degrees] "));
    EXPECT_EQ(ui->label_6->text(), QStringLiteral("    Maximal angle [degrees]"));

    // The tool's record reaches the form, in field order, and is announced
    // once; the same record again changes nothing.
    RoundingParam p;
    // Only three fields are changed. The rest keep the record's defaults, and the table below
    // expects those as well, so a new default must be entered there too.
    p.outric = 80;
    p.innminang = 25.5f;
    p.dblfactor = 0.5f;
    panel.setParameter(p);
    struct Field {
        QLineEdit *edit;
        const char *text;
    } fields[] = {
        {ui->m_lineEdit_out_con_out_corners, "100"}, {ui->m_lineEdit_out_con_inn_corners, "80"},
        {ui->m_lineEdit_out_con_min_angle, "20"},    {ui->m_lineEdit_out_con_max_angle, "140"},
        {ui->m_lineEdit_inn_con_out_corners, "100"}, {ui->m_lineEdit_inn_con_inn_corners, "100"},
        {ui->m_lineEdit_inn_con_min_angle, "25.5"},  {ui->m_lineEdit_inn_con_max_angle, "140"},
        {ui->m_lineEdit_dbl_cor_min_dist, "500"},    {ui->m_lineEdit_dbl_cor_max_dist, "5000"},
        {ui->m_lineEdit_dbl_cor_overhang, "0"},      {ui->m_lineEdit_dbl_cor_factor, "0.5"},
    };
    // Numbers appear without trailing zeros, so 25.5 shows as 25.5 and 500 as 500. Equal minimum
    // and maximum widths fix each field at 120 pixels.
    for (const Field &f : fields) {
        EXPECT_EQ(f.edit->text(), QString::fromLatin1(f.text)) << f.edit->objectName().toStdString();
        EXPECT_EQ(f.edit->maximumWidth(), 120);
        EXPECT_EQ(f.edit->minimumWidth(), 120);
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(parameterEqual(told[0], p));
    // The form already holds this record, so setParameter stops before announcing it; otherwise a
    // tool and its panel could keep answering each other.
    panel.setParameter(p);
    EXPECT_EQ(told.size(), 1u);

    // A cleared field reads as 0 (a radius of 0 turns that corner kind off);
    // other text that is not a number as well.
    ui->m_lineEdit_out_con_out_corners->clear();
    // QLineEdit sends editingFinished when the user leaves the field or presses Return, not on
    // clear() or setText(), so the test sends it itself.
    emit ui->m_lineEdit_out_con_out_corners->editingFinished();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1].outroc, 0.0f);
    EXPECT_EQ(told[1].outric, 80.0f);
    EXPECT_EQ(told[1].dblfactor, 0.5f);
    ui->m_lineEdit_dbl_cor_overhang->setText(QStringLiteral("-"));
    emit ui->m_lineEdit_dbl_cor_overhang->editingFinished();
    // The overhang already read as 0 from its text "0" and reads as 0 again from "-". The count
    // still grows: a finished edit is announced without comparing records, unlike setParameter.
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[2].dbloverhang, 0.0f);

    ui->m_exec_button->click();
    EXPECT_EQ(executed, 1);
    panel.enableActions(0);
    EXPECT_FALSE(ui->m_exec_button->isEnabled());
    // Any nonzero state enables the button, negative ones included; only 0 disables it.
    panel.enableActions(-1);
    EXPECT_TRUE(ui->m_exec_button->isEnabled());
}

using ChannelizePanel = WidgetTest;

// The same round trip for the Channelize panel, with two records in turn so that the second has to
// replace what the first left in the form.
TEST_F(ChannelizePanel, FormFollowsRecord)
{
    QZOVffChannelizeParamWidget panel;
    std::vector<channelize_parameter> told;
    int executed = 0;
    QObject::connect(&panel, &QZOVffChannelizeParamWidget::parameterChanged,
                     [&](channelize_parameter p) { told.push_back(p); });
    QObject::connect(&panel, &QZOVFunctionWidgetBase::executeFunction, [&] { ++executed; });
    auto *ui = panel.ui();
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Form"));
    EXPECT_EQ(ui->m_exec_button->text(), QStringLiteral("Execute Channelizing"));
    EXPECT_EQ(ui->m_tolerance_label->text(), QStringLiteral("tolerance"));
    EXPECT_EQ(ui->m_italic_angle_label->text(), QStringLiteral("italic angle"));

    struct Case {
        channelize_parameter p;
        const char *tolerance, *angle;
    } cases[] = {
        {{100, 0}, "100", "0"},
        {{37.5f, -0.2f}, "37.5", "-0.2"},
    };
    // Number of announcements so far. It rises once per case, in the first size check, and the
    // repeated record must leave it there: 1 after the first case, 2 after the second.
    size_t expected = 0;
    for (const Case &c : cases) {
        panel.setParameter(c.p);
        EXPECT_EQ(ui->m_tolerance_edit->text(), QString::fromLatin1(c.tolerance));
        EXPECT_EQ(ui->m_italic_angle_edit->text(), QString::fromLatin1(c.angle));
        ASSERT_EQ(told.size(), ++expected);
        // -0.2f has no exact binary form, so this also checks that the shown text -0.2 reads back
        // as the very same float.
        EXPECT_TRUE(parameterEqual(told.back(), c.p));
        panel.setParameter(c.p);
        EXPECT_EQ(told.size(), expected);
    }
    // An empty tolerance reads as 0: only equal coordinates are joined then.
    ui->m_tolerance_edit->clear();
    emit ui->m_tolerance_edit->editingFinished();
    // The third announcement. It takes the empty tolerance as 0 and keeps the angle of -0.2 from
    // the last case, because the whole form is read again, not just the edited field.
    ASSERT_EQ(told.size(), expected + 1);
    EXPECT_EQ(told.back().tolerance, 0.0f);
    EXPECT_EQ(told.back().italic_angle, -0.2f);
    ui->m_exec_button->click();
    EXPECT_EQ(executed, 1);
}

} // namespace
