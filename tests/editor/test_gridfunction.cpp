// The grid tool and its panel: the unit conversions that keep stored
// distances exact, the glyph's grid record and guide, the settings, and
// the panel that executes every change.
#include "glyphfixtures.h"
#include "qzovffsupdata.h"
#include "qzovgridfunction.h"
#include "qzovsettings.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <cstring>

namespace {

// Takes the fields in the order of the record. Mode 1 spaces the lines by distance and mode 2 by
// number of lines; origin 1 is the left side bearing and origin 2 is xmin. With the default
// arguments, grid(2, 0, 0) equals grid_data::defaults().
grid_data grid(int mode, int xdist, int ydist, int xnum = 10, int ynum = 10, int origin = 1, int emOnly = 0)
{
    return {mode, xdist, ydist, xnum, ynum, origin, emOnly};
}

// Compares bytes, so a difference in a single field is enough. This relies on the record being
// nothing but its seven numbers.
bool same(const grid_data &a, const grid_data &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Writes the fields in the order grid() takes them, so a failure message can be compared with the
// case directly.
std::string text(const grid_data &g)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
        .arg(g.mode).arg(g.xdist).arg(g.ydist).arg(g.xnum).arg(g.ynum).arg(g.origin).arg(g.emOnly)
        .toStdString();
}

// The glyph keeps its grid as consecutive words starting at gridMethod, in the order of grid_data:
// index 1 is the horizontal distance. The pointer leads into the glyph's own record, so the tests
// fetch it anew for each check.
const int32_t *glyphGrid(QZOVffCharacterItem *item)
{
    return &item->supGuidelines()->guidelines.gridMethod;
}

} // namespace

TEST(GridData, ConvertAndMerge)
{
    struct Convert {
        grid_data in;
        double a, b;
        int xdist, ydist;
    };
    // In mode 1 a distance becomes distance * b / a, rounded: 100 * 15000 / 1000 = 1500, and 3 * 1
    // / 2 = 1.5 gives 2. In mode 2 the distances stay as they are, so 50 and 60 survive. In the
    // last case both ems are 15000 and nothing changes.
    const Convert converts[] = {
        {grid(1, 100, 100), 1000, 15000, 1500, 1500},
        {grid(1, 1500, 1500), 15000, 2048, 205, 205}, // 204.8
        {grid(1, 1500, 7), 0, 1000, 100, 0}, // an em of 0 is 15000; 0.47 rounds to 0
        {grid(1, 3, -3), 2, 1, 2, -2}, // halves away from zero
        {grid(2, 50, 60), 1000, 1000, 50, 60},
        {grid(1, 50, 60), 0, 15000, 50, 60},
    };
    for (const Convert &c : converts) {
        grid_data g = c.in;
        g.convert(c.a, c.b);
        EXPECT_EQ(g.xdist, c.xdist) << c.a << " -> " << c.b;
        EXPECT_EQ(g.ydist, c.ydist) << c.a << " -> " << c.b;
        // Numbers of lines, method, origin and em flag never scale.
        EXPECT_EQ(g.xnum, c.in.xnum);
        EXPECT_EQ(g.mode, c.in.mode);
    }

    // Merging keeps an unchanged stored distance exactly and takes a
    // changed one from the current record.
    struct Merge {
        grid_data stored, current;
        double em;
        int xdist, ydist;
    };
    // Stored distances count 15000 to the em, current ones are in font units. At 2048 units 1500
    // shows as 205; a current 205 is therefore unchanged and 1500 stays, where converting it back
    // would give 1501. A current 206 is a change: 206 * 15000 / 2048 = 1508.8, stored as 1509. At
    // 1000 units 120 becomes 1800.
    const Merge merges[] = {
        {grid(1, 1500, 1500), grid(1, 205, 205), 2048, 1500, 1500},
        {grid(1, 1500, 1500), grid(1, 206, 205), 2048, 1509, 1500},
        {grid(1, 1500, 1500), grid(1, 100, 120), 1000, 1500, 1800},
    };
    for (const Merge &m : merges) {
        grid_data s = m.stored;
        s.merge(m.current, m.em);
        EXPECT_EQ(s.xdist, m.xdist);
        EXPECT_EQ(s.ydist, m.ydist);
    }
    struct Flags {
        grid_data g;
        int flags;
    };
    // Bit 1 stands for mode 2, bit 2 for origin 2 and bit 4 for the em flag, so the first record
    // gives 1 + 2 + 4 = 7. Distances and line numbers are not part of the flags.
    for (const Flags &f : {Flags{grid(2, 0, 0, 10, 10, 2, 1), 7}, Flags{grid(1, 5, 5, 10, 10, 1, 0), 0},
                           Flags{grid(2, 0, 0), 1}, Flags{grid(1, 0, 0, 1, 1, 2, 0), 2}})
        EXPECT_EQ(f.g.flags(), f.flags) << text(f.g);
}

struct GridPanelTest : WidgetTest {
};

TEST_F(GridPanelTest, FormShowsTheRecord)
{
    GridParamWidget panel;
    auto &ui = *panel.ui();
    // Nothing is checked until the tool writes its record.
    EXPECT_EQ(ui.m_xdist_edit->text(), QString());
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(ui.m_radio_grid_line_distance),
                               static_cast<QAbstractButton *>(ui.m_radio_grid_number_of_lines),
                               static_cast<QAbstractButton *>(ui.m_radio_grid_origin_lsb),
                               static_cast<QAbstractButton *>(ui.m_radio_grid_origin_xmin)})
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    EXPECT_EQ(ui.label->text(), QStringLiteral("Grid Display"));
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Form"));

    QSignalSpy announced(&panel, &GridParamWidget::parameterChanged);
    struct Case {
        grid_data g;
        QStringList edits;
        bool distance, lsb, emOnly;
    };
    // Distances and line numbers are both shown whichever mode is set, so the values of the method
    // not in use are not lost. 65535 is the largest value the fields take.
    const Case cases[] = {
        {grid_data::defaults(), {"0", "0", "10", "10"}, false, true, false},
        {grid(1, 100, 205, 3, 4, 2, 1), {"100", "205", "3", "4"}, true, false, true},
        {grid(2, 65535, 0, 0, 0, 1, 0), {"65535", "0", "0", "0"}, false, true, false},
    };
    for (const Case &c : cases) {
        panel.setParameter(c.g);
        EXPECT_EQ(QStringList({ui.m_xdist_edit->text(), ui.m_ydist_edit->text(), ui.m_xnum_edit->text(),
                               ui.m_ynum_edit->text()}),
                  c.edits);
        EXPECT_EQ(ui.m_radio_grid_line_distance->isChecked(), c.distance);
        EXPECT_EQ(ui.m_radio_grid_number_of_lines->isChecked(), !c.distance);
        EXPECT_EQ(ui.m_radio_grid_origin_lsb->isChecked(), c.lsb);
        EXPECT_EQ(ui.m_radio_grid_origin_xmin->isChecked(), !c.lsb);
        EXPECT_EQ(ui.m_checkBox_display_grid_in_em->isChecked(), c.emOnly);
        // Setting a record from outside is announced as well, with the fields unchanged. The check
        // for an empty list comes first because last() needs an entry.
        ASSERT_FALSE(announced.isEmpty());
        EXPECT_TRUE(same(announced.last().at(0).value<grid_data>(), c.g)) << text(c.g);
    }
    // The shared validator refuses what is no 16-bit number.
    int pos = 0;
    // 65536 is one past the largest accepted value. An intermediate result counts as refused too,
    // hence the comparison with Acceptable only.
    for (const char *bad : {"65536", "-1", "x"}) {
        QString t = QString::fromLatin1(bad);
        EXPECT_NE(ui.m_xdist_edit->validator()->validate(t, pos), QValidator::Acceptable) << bad;
    }
}

TEST_F(GridPanelTest, EveryChangeExecutes)
{
    GridParamWidget panel;
    auto &ui = *panel.ui();
    panel.setParameter(grid_data::defaults());
    // The spies start after the record is set, so the counts below come from the user's changes
    // alone.
    QSignalSpy announced(&panel, &GridParamWidget::parameterChanged);
    QSignalSpy executed(&panel, &GridParamWidget::executeFunction);
    QSignalSpy cancelled(&panel, &GridParamWidget::cancelFunction);

    // A distance edit runs with the whole form, also under the other method.
    ui.m_xdist_edit->setText(QStringLiteral("40"));
    // setText() does not finish an edit, so the signal is sent by hand.
    emit ui.m_xdist_edit->editingFinished();
    ASSERT_EQ(executed.size(), 1);
    EXPECT_TRUE(same(announced.last().at(0).value<grid_data>(), grid(2, 40, 0)));
    // Clicking the radio button already checked still runs.
    ui.m_radio_grid_number_of_lines->click();
    EXPECT_EQ(executed.size(), 2);
    ui.m_radio_grid_line_distance->click();
    ui.m_checkBox_display_grid_in_em->click();
    ui.m_radio_grid_origin_xmin->click();
    // One run for the edit, one for the button already checked and one for each of the three
    // clicks. The button that loses its check when its partner is clicked must not add a run of
    // its own.
    EXPECT_EQ(executed.size(), 5);
    // The clicks add up in one record: mode 1, origin 2 and the em flag, with the 40 typed earlier
    // still in place.
    EXPECT_TRUE(same(announced.last().at(0).value<grid_data>(), grid(1, 40, 0, 10, 10, 2, 1)));

    // OK carries no action; Cancel asks the tool to cancel.
    ui.m_exec_button->click();
    EXPECT_EQ(executed.size(), 5);
    ui.m_pushButton_grid_cancel->click();
    EXPECT_EQ(cancelled.size(), 1);
    EXPECT_EQ(executed.size(), 5);
}

struct GridToolTest : GlyphSceneTest {
};

TEST_F(GridToolTest, ExecuteStoresTheGridInTheGlyph)
{
    GridFunction tool(item, scene.get());
    load(kFreeSerif, 'H');
    // The tool was built before the font was loaded, so it must have taken the em from the glyph
    // that arrived later.
    ASSERT_EQ(tool.unitsPerEm(), 1000);
    struct Case {
        grid_data g;
        int state;
    };
    // Mode 1 needs both distances to be other than zero, as lines no distance apart cannot be
    // drawn. Mode 2 accepts zero lines but no negative number.
    const Case cases[] = {
        {grid_data::defaults(), 1},
        {grid(1, 0, 100), 0},
        {grid(1, 100, 0), 0},
        {grid(2, 0, 0, 0, 0), 1},
        {grid(2, 0, 0, -1, 0), 0},
        {grid(1, 25, 50, 10, 10, 2, 1), 1},
    };
    QSignalSpy states(&tool, &GridFunction::executableChanged);
    for (const Case &c : cases) {
        tool.setParameter(c.g);
        EXPECT_EQ(tool.parameterState(), c.state) << text(c.g);
        EXPECT_EQ(tool.executableState(), c.state) << text(c.g);
    }
    EXPECT_FALSE(states.isEmpty());

    // A fresh glyph has the default grid and no grid guide.
    item->setCharSettings(QZOVCharSettings(0));
    tool.setParameter(grid(1, 25, 50, 10, 10, 2, 1));
    // Storing a grid is not an undo step: whatever could be undone before must be the same
    // afterwards.
    const bool couldUndo = tool.canUndo();
    tool.execute();
    EXPECT_TRUE(std::memcmp(glyphGrid(item), &tool.parameter(), sizeof(grid_data)) == 0);
    EXPECT_TRUE(item->charSettings().guideFlags() & 4);
    EXPECT_EQ(tool.canUndo(), couldUndo);

    // A grid that cannot be drawn is not executed; Cancel brings the one
    // the glyph shows back into the tool and its panel.
    GridParamWidget panel;
    // Tool and panel announce to each other, so a record both already hold must not be announced
    // again, or the calls would go round without end.
    QObject::connect(&tool, &GridFunction::parameterChanged, &panel, &GridParamWidget::setParameter);
    QObject::connect(&panel, &GridParamWidget::parameterChanged, &tool, &GridFunction::setParameter);
    QObject::connect(&panel, &GridParamWidget::cancelFunction, &tool, &GridFunction::cancel);
    panel.setParameter(tool.parameter());
    panel.ui()->m_xdist_edit->setText(QStringLiteral("0"));
    emit panel.ui()->m_xdist_edit->editingFinished();
    // The panel's executeFunction is not connected here, so the run is made by hand. The tool
    // holds the distance 0 and refuses; the glyph keeps its 25.
    tool.execute();
    EXPECT_EQ(tool.parameter().xdist, 0);
    EXPECT_EQ(glyphGrid(item)[1], 25);
    // The click reaches the tool's cancel(), which takes the glyph's record; the tool then
    // announces it and so fills the panel again.
    panel.ui()->m_pushButton_grid_cancel->click();
    EXPECT_TRUE(same(tool.parameter(), grid(1, 25, 50, 10, 10, 2, 1)));
    EXPECT_EQ(panel.ui()->m_xdist_edit->text(), QStringLiteral("25"));

    // Without an item nothing happens.
    GridFunction lonely(nullptr, nullptr);
    lonely.execute();
}

TEST_F(GridToolTest, DistancesFollowTheEmExactly)
{
    GridFunction tool(item, scene.get());
    load(kFreeSerif, 'H');
    tool.setParameter(grid(1, 100, 100));
    // true writes the settings and false reads them. Distances are written in units of 15000 to
    // the em: 100 * 15000 / 1000 = 1500. Flags of 0 mean mode 1, origin 1 and no em flag.
    tool.exchangeSettings(true);
    EXPECT_EQ(QZOVSettings::intValue(QStringLiteral("/function/grid/xdist"), 0), 1500);
    EXPECT_EQ(QZOVSettings::intValue(QStringLiteral("/function/grid/ydist"), 0), 1500);
    EXPECT_EQ(QZOVSettings::intValue(QStringLiteral("/function/grid/flags"), -1), 0);
    tool.execute();

    // 2048 units: 204.8 shows as 205, in the tool and in the glyph.
    struct Step {
        const char *font;
        int xdist, ydist;
    };
    // The em changes back and forth to show that rounding does not add up. Recomputed from the 205
    // shown, the stored distance would drift to 1501; it has to stay 1500 while only the shown
    // value follows the font.
    for (const Step &s : {Step{kDejaVuSans, 205, 205}, Step{kFreeSerif, 100, 100}, Step{kDejaVuSans, 205, 205}}) {
        load(s.font, 'H');
        EXPECT_EQ(tool.parameter().xdist, s.xdist) << s.font;
        EXPECT_EQ(tool.parameter().ydist, s.ydist) << s.font;
        EXPECT_EQ(glyphGrid(item)[1], s.xdist);
        EXPECT_TRUE(same(tool.storedParameter(), grid(1, 1500, 1500)));
    }
    // A distance changed at 2048 units is stored from the new value.
    tool.setParameter(grid(1, 206, 205));
    tool.exchangeSettings(true);
    EXPECT_EQ(QZOVSettings::intValue(QStringLiteral("/function/grid/xdist"), 0), 1509);
    EXPECT_EQ(QZOVSettings::intValue(QStringLiteral("/function/grid/ydist"), 0), 1500);
}

TEST_F(GridToolTest, SettingsComeBackInTheFontsUnits)
{
    load(kFreeSerif, 'H');
    struct Case {
        int flags, xdist, ydist, xnum, ynum;
        grid_data expected;
    };
    // At 1000 units a stored distance is divided by 15: 1500 gives 100, 7 gives 0.47 and so 0, 8
    // gives 0.53 and so 1. The first case has mode 2 and its distances are scaled all the same,
    // unlike in convert(). Line numbers come back as stored.
    const Case cases[] = {
        {7, 1500, 3000, 4, 5, grid(2, 100, 200, 4, 5, 2, 1)},
        {0, 15000, 750, 0, 1, grid(1, 1000, 50, 0, 1, 1, 0)},
        {2, 7, 8, 9, 9, grid(1, 0, 1, 9, 9, 2, 0)},
    };
    for (const Case &c : cases) {
        QZOVSettings::setValue(QStringLiteral("/function/grid/flags"), c.flags);
        QZOVSettings::setValue(QStringLiteral("/function/grid/xdist"), c.xdist);
        QZOVSettings::setValue(QStringLiteral("/function/grid/ydist"), c.ydist);
        QZOVSettings::setValue(QStringLiteral("/function/grid/xnum"), c.xnum);
        QZOVSettings::setValue(QStringLiteral("/function/grid/ynum"), c.ynum);
        // A new tool for each case, so nothing is left from the one before. The font is loaded
        // ahead of the reading because the distances need its em.
        GridFunction tool(item, scene.get());
        load(kFreeSerif, 'H');
        tool.exchangeSettings(false);
        EXPECT_TRUE(same(tool.parameter(), c.expected)) << text(tool.parameter());
        // Writing straight after reading must give the same flags, so taking them apart and
        // joining them again loses nothing.
        tool.exchangeSettings(true);
        EXPECT_EQ(QZOVSettings::intValue(QStringLiteral("/function/grid/flags"), -1), c.flags);
    }
    // Nothing stored: the default grid.
    QZOVSettings::clear();
    GridFunction fresh(item, scene.get());
    load(kFreeSerif, 'H');
    fresh.exchangeSettings(false);
    EXPECT_TRUE(same(fresh.parameter(), grid_data::defaults()));
    EXPECT_EQ(fresh.text(), QStringLiteral("Grid"));
    EXPECT_EQ(fresh.shortcutId(), 72);
}
