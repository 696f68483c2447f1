// The Character Metrics panel and tool: edits of bearings and advances, the
// glyph's metrics as one undo step, and the saved font read by fontTools and
// FreeType.
#include "fontcopies.h"
#include "glyphfixtures.h"
#include "qzovfffunccharmetrics.h"

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTransform>

#include FT_OUTLINE_H

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

using Param = QZOVffFuncCharMetricsParameter;

// Builds a form record whose horizontal numbers agree with each other: the box runs from lsb to
// advance minus rsb, so record(50, 500, 50) has a box from 50 to 450 and 50 + 50 + (450 - 50)
// gives the advance 500 again. The vertical box is fixed at -10 to 700 whatever tsb, adh and bsb
// are, so no such sum holds for the vertical values.
Param record(double lsb, double adw, double rsb, double tsb = 0, double adh = 0, double bsb = 0, int vertical = 0)
{
    Param p;
    p.vertical = vertical;
    p.lsb = lsb;
    p.advanceWidth = adw;
    p.rsb = rsb;
    p.tsb = tsb;
    p.advanceHeight = adh;
    p.bsb = bsb;
    p.xmin = lsb;
    p.xmax = adw - rsb;
    p.ymin = -10;
    p.ymax = 700;
    // Fixed counts that no field of the form can change; the tests look for them after an edit and
    // in the title of the box group.
    p.points = 12;
    p.contours = 2;
    return p;
}

// Drives the panel alone, with no window, font or glyph behind it. Records go in through
// setParameter(), edits go in through type(), and the result is read from keptParameter() and from
// the signals the panel emits.
struct MetricsPanelTest : WidgetTest {
    std::unique_ptr<QZOVffCharMetricsParamWidget> panel;
    void SetUp() override
    {
        WidgetTest::SetUp();
        panel = std::make_unique<QZOVffCharMetricsParamWidget>();
    }
    void TearDown() override
    {
        // The panel is a widget, so it is destroyed before the base fixture takes down what it set
        // up.
        panel.reset();
        WidgetTest::TearDown();
    }
    Ui::QZOVffCharMetricsSetup *ui() { return panel->ui(); }
    // setText() does not emit editingFinished, which Qt sends on Return or loss of focus, so the
    // signal is emitted by hand. Without it the panel would see changed text but no finished edit.
    void type(QLineEdit *edit, const QString &text)
    {
        edit->setText(text);
        emit edit->editingFinished();
    }
};

} // namespace

TEST_F(MetricsPanelTest, EditsSplitOrMoveTheBearings)
{
    struct Case {
        const char *name;
        Param start;
        // A pointer to member, because the panel and its form are made anew for each test; the
        // field is looked up in the current form when the case runs.
        QLineEdit *Ui::QZOVffCharMetricsSetup::*edit;
        const char *typed;
        double lsb, adw, rsb, tsb, adh, bsb;
    };
    using U = Ui::QZOVffCharMetricsSetup;
    // A change of an advance is halved, the left or top side takes the half cut towards zero, and
    // the other side takes the rest. From 500 to 503 the change is 3: 1 goes left (51) and 2 right
    // (52). From 1000 to 995 it is -5: -2 left (98) and -3 right (47). From 500.5 to 503 it is
    // 2.5: 1 left (11.5) and 1.5 right (21.5). A change of a bearing leaves the opposite bearing
    // alone and goes into the advance whole: lsb 50 to 80 turns 500 into 530.
    const Case cases[] = {
        {"advance 500 to 503: the odd unit to the right", record(50, 500, 50), &U::m_adw_edit, "503", 51, 503, 52, 0, 0, 0},
        {"advance 500 to 497", record(50, 500, 50), &U::m_adw_edit, "497", 49, 497, 48, 0, 0, 0},
        {"lsb 50 to 80 widens the advance", record(50, 500, 50), &U::m_lsb_edit, "80", 80, 530, 50, 0, 0, 0},
        {"lsb 100 to 120", record(100, 1000, 50), &U::m_lsb_edit, "120", 120, 1020, 50, 0, 0, 0},
        {"advance 1000 to 1005", record(100, 1000, 50), &U::m_adw_edit, "1005", 102, 1005, 53, 0, 0, 0},
        {"advance 1000 to 995", record(100, 1000, 50), &U::m_adw_edit, "995", 98, 995, 47, 0, 0, 0},
        {"rsb 50 to 20 narrows the advance", record(100, 1000, 50), &U::m_rsb_edit, "20", 100, 970, 20, 0, 0, 0},
        {"advance height: the odd unit to the bottom", record(0, 600, 0, 100, 1000, 100, 1), &U::m_adh_edit, "1003",
         0, 600, 0, 101, 1003, 102},
        {"tsb 100 to 90", record(0, 600, 0, 100, 1000, 100, 1), &U::m_tsb_edit, "90", 0, 600, 0, 90, 990, 100},
        {"bsb 100 to 150", record(0, 600, 0, 100, 1000, 100, 1), &U::m_bsb_edit, "150", 0, 600, 0, 100, 1050, 150},
        {"a fractional advance keeps its fraction on the right", record(10.5, 500.5, 20), &U::m_adw_edit, "503",
         11.5, 503, 21.5, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        panel->setParameter(c.start);
        // Execution has to be enabled for the edit to emit executeFunction; the end of this test
        // shows the same edit with 0, where the signal stays away.
        panel->enableActions(1);
        // The spies are made after the record is written, so they count what the typed edit causes
        // and nothing from the setup.
        QSignalSpy told(panel.get(), &QZOVffCharMetricsParamWidget::parameterChanged);
        QSignalSpy executed(panel.get(), &QZOVFunctionWidgetBase::executeFunction);
        // Member access binds tighter than the pointer-to-member operator, so c.edit is read first
        // and then applied to the form.
        type(ui()->*c.edit, QString::fromLatin1(c.typed));
        const Param &k = panel->keptParameter();
        EXPECT_DOUBLE_EQ(k.lsb, c.lsb);
        EXPECT_DOUBLE_EQ(k.advanceWidth, c.adw);
        EXPECT_DOUBLE_EQ(k.rsb, c.rsb);
        EXPECT_DOUBLE_EQ(k.tsb, c.tsb);
        EXPECT_DOUBLE_EQ(k.advanceHeight, c.adh);
        EXPECT_DOUBLE_EQ(k.bsb, c.bsb);
        // The box and counts are the glyph's, not the form's.
        EXPECT_EQ(k.points, 12);
        EXPECT_DOUBLE_EQ(k.ymax, 700);
        // An assertion and not an expectation, since the next line takes the first signal out of
        // the spy and needs it to exist.
        ASSERT_EQ(told.count(), 1);
        // The signal carries the complete record, not just the field that was typed, so a receiver
        // needs no second call to learn the adjusted values.
        EXPECT_TRUE(told.at(0).at(0).value<Param>() == k);
        EXPECT_EQ(executed.count(), 1);
    }
    // Without an executable tool nothing runs.
    panel->setParameter(record(50, 500, 50));
    // The record is written first and execution is switched off after it, so the edit that follows
    // is the one thing that could emit the signal.
    panel->enableActions(0);
    QSignalSpy executed(panel.get(), &QZOVFunctionWidgetBase::executeFunction);
    type(ui()->m_lsb_edit, QStringLiteral("60"));
    EXPECT_EQ(executed.count(), 0);
}

TEST_F(MetricsPanelTest, WritingShowsFractionsRowsAndTitle)
{
    struct Case {
        const char *name;
        Param p;
        bool vertical;
        const char *lsbText, *adwText, *title;
    };
    // Fractions in both directions, so a panel that rounded a value for display and then read it
    // back from the text would lose them. The counts are set to zero to see that the title shows
    // zeros and is not left blank.
    Param fractional = record(10.7, 500.25, 20, 3.3, 1000.5, 4, 1);
    fractional.points = 0;
    fractional.contours = 0;
    const Case cases[] = {
        {"integral, no vertical metrics", record(50, 500, 50), false, "50", "500", "Bounding Box (12 points, 2 contours)"},
        {"fractions shown as they are", fractional, true, "10.7", "500.25", "Bounding Box (0 points, 0 contours)"},
        {"negative fraction", record(-10.7, 480, 20), false, "-10.7", "480", "Bounding Box (12 points, 2 contours)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Here the spy is made before the record is written, the reverse of the edit test, because
        // a signal sent by the writing itself is what must not occur.
        QSignalSpy executed(panel.get(), &QZOVFunctionWidgetBase::executeFunction);
        panel->setParameter(c.p);
        EXPECT_EQ(ui()->m_lsb_edit->text(), QString::fromLatin1(c.lsbText));
        EXPECT_EQ(ui()->m_adw_edit->text(), QString::fromLatin1(c.adwText));
        EXPECT_EQ(ui()->m_bbox_groupbox->title(), QString::fromLatin1(c.title));
        // isHidden() reports whether the row was hidden on purpose. isVisible() would also be
        // false for a row in a panel that is not on screen, and could not tell the two cases
        // apart.
        EXPECT_EQ(ui()->m_tsb_label->isHidden(), !c.vertical);
        EXPECT_EQ(ui()->m_bsb_edit->isHidden(), !c.vertical);
        // Writing is no edit, and the kept record is the one written, to
        // the last bit.
        EXPECT_EQ(executed.count(), 0);
        // Compares whole records with their own equality, so the fields that have no expectation
        // above, such as the box, are covered as well.
        EXPECT_TRUE(panel->keptParameter() == c.p);
    }
    // An edit of one metric gives the others back unchanged, fractions and all.
    panel->setParameter(fractional);
    panel->enableActions(1);
    type(ui()->m_lsb_edit, QStringLiteral("20"));
    const Param &k = panel->keptParameter();
    EXPECT_DOUBLE_EQ(k.lsb, 20);
    // The left bearing goes from 10.7 to 20, which is 9.3 more, and the advance grows by the same
    // 9.3 to 509.55. This sum is computed in floating point, hence the tolerant comparison; the
    // untouched values below are compared exactly.
    EXPECT_DOUBLE_EQ(k.advanceWidth, 500.25 + 9.3);
    EXPECT_EQ(k.tsb, 3.3);
    EXPECT_EQ(k.advanceHeight, 1000.5);
    EXPECT_EQ(k.rsb, 20);
}

TEST_F(MetricsPanelTest, FormAndExecButton)
{
    // The state of a new panel: the button is hidden, and the box fields are disabled because the
    // box is derived from the glyph, while the bearings take input.
    EXPECT_TRUE(ui()->m_exec_button->isHidden());
    EXPECT_FALSE(ui()->m_xmin_edit->isEnabled());
    EXPECT_TRUE(ui()->m_lsb_edit->isEnabled());
    EXPECT_EQ(ui()->m_exec_button->text(), QStringLiteral("Execute Metrics Editor"));
    EXPECT_EQ(ui()->m_rsb_label->text(), QStringLiteral("right side bearing:"));
    panel->enableActions(1);
    // The enabled state follows enableActions() and is independent of the button being hidden, so
    // both are checked separately.
    EXPECT_TRUE(ui()->m_exec_button->isEnabled());
    panel->enableActions(0);
    EXPECT_FALSE(ui()->m_exec_button->isEnabled());
    // Letters are refused by the validator; a finished edit with nothing
    // parseable keeps the value.
    panel->setParameter(record(50, 500, 50));
    panel->enableActions(1);
    QSignalSpy executed(panel.get(), &QZOVFunctionWidgetBase::executeFunction);
    // setText() bypasses the validator, and emitting the signal by hand bypasses the check that
    // would hold it back for invalid typing. So the letters do reach the code that parses the
    // field.
    ui()->m_lsb_edit->setText(QStringLiteral("abc"));
    emit ui()->m_lsb_edit->editingFinished();
    // Were the letters taken as 0, the left bearing would become 0 and the advance would shrink by
    // 50 to 450. Both have to keep their old values.
    EXPECT_DOUBLE_EQ(panel->keptParameter().lsb, 50);
    EXPECT_DOUBLE_EQ(panel->keptParameter().advanceWidth, 500);
}

namespace {

// Runs the tool inside a real character window on a copy of a font file, so a test can save the
// font and let other readers open the result. The path of the copy is kept for them.
struct MetricsToolTest : GlyphSceneTest {
    std::unique_ptr<QZOVffCharacterMainWindow> window;
    QZOVffFuncCharMetrics *tool = nullptr;
    QTemporaryDir dir;
    QString path;

    // Can be called again within one test. The old window is replaced before the font it was given
    // a pointer to, and item is fetched last so that it belongs to the new window.
    void open(const char *source, unsigned long code)
    {
        window = std::make_unique<QZOVffCharacterMainWindow>();
        // The tool is attached before the font and the glyph are set, so loading the glyph is what
        // fills its panel; the tests read the panel right after open() without any further call.
        tool = new QZOVffFuncCharMetrics(window->characterItem(), window->characterScene());
        // Saving writes to the opened file, so the font is opened from the temporary directory and
        // the source stays as it is.
        path = copyInto(dir, source);
        font = std::make_unique<QZOVffOTF>(path);
        window->setFontInfo(font.get());
        window->setCharInfo(glyphOfCode(source, code));
        item = window->characterItem();
    }
    void TearDown() override
    {
        // The window holds a plain pointer to the font, so it has to go before the base fixture
        // cleans up.
        window.reset();
        GlyphSceneTest::TearDown();
    }
    // Looked up on each call, since open() replaces the window and the panel with it. The result
    // is null when the tool has put no panel into the window, which is why the tests assert it
    // first.
    QZOVffCharMetricsParamWidget *panel() const
    {
        return window->findChild<QZOVffCharMetricsParamWidget *>();
    }
    void type(QLineEdit *edit, const QString &text)
    {
        edit->setText(text);
        emit edit->editingFinished();
    }
    // Counts the undo versions of the glyph now shown, not of the whole font; an edit of another
    // glyph would not change the number.
    int versions() { return window->characterScene()->editor()->undoStore()->versionCount(item->gid()); }
};

// fontTools' hmtx entry of a glyph id: advance and lsb.
std::pair<int, int> fontToolsHmtx(const QString &path, unsigned gid)
{
    // The script sits in double quotes for the shell, so it uses single quotes inside. It prints
    // the two numbers separated by a blank, as the scan below expects, and the error output is
    // dropped so that a failure shows as missing numbers.
    const std::string cmd = "/usr/bin/python3 -c \"import sys\n"
                            "from fontTools.ttLib import TTFont\n"
                            "f = TTFont(sys.argv[1])\n"
                            "print(*f['hmtx'][f.getGlyphName(int(sys.argv[2]))])\" '"
                            + QFile::encodeName(path).toStdString() + "' " + std::to_string(gid) + " 2>/dev/null";
    // Marks failure. An advance in hmtx is unsigned, so -1 cannot be mistaken for a real one,
    // though a bearing of -1 could be.
    std::pair<int, int> out{-1, -1};
    if (FILE *pipe = popen(cmd.c_str(), "r")) {
        // A scan that stops after the first number has already written it, so both are set back to
        // -1 and no half result gets out.
        if (std::fscanf(pipe, "%d %d", &out.first, &out.second) != 2)
            out = {-1, -1};
        pclose(pipe);
    }
    return out;
}

// FreeType's unhinted outline x minimum and advance of a glyph, in font units.
std::pair<long, long> freeTypeXMinAdvance(const QString &path, unsigned gid)
{
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    // Returned as it is when the library, the face or the glyph cannot be loaded.
    std::pair<long, long> out{-99999, -99999};
    // The conditions are evaluated in order, so a face is opened only with a working library, and
    // the body runs only with an open face.
    if (FT_Init_FreeType(&lib) == 0 && FT_New_Face(lib, QFile::encodeName(path).constData(), 0, &face) == 0) {
        // Without scaling, FreeType gives coordinates and advance in font units, so they compare
        // directly with the values of the panel.
        if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
            FT_Outline &o = face->glyph->outline;
            // Starts far above the coordinates a font can hold, so the first point replaces it.
            // For a glyph without points it would be returned unchanged. The loop takes control
            // points into account too, not just points on the curve.
            long xmin = 1L << 30;
            for (int i = 0; i < o.n_points; ++i)
                xmin = std::min(xmin, long(o.points[i].x));
            out = {xmin, long(face->glyph->metrics.horiAdvance)};
        }
        // The face is released before the library that owns it, and the library also when opening
        // the face failed.
        FT_Done_Face(face);
    }
    if (lib)
        FT_Done_FreeType(lib);
    return out;
}

} // namespace

TEST_F(MetricsToolTest, PanelInThePropertiesDockFollowsTheGlyph)
{
    open(kDejaVuSans, 'o');
    ASSERT_TRUE(panel());
    // Two steps up from the panel: its direct parent is a widget inside the dock, and that
    // widget's parent is the dock itself. An extra layer between them would make the cast give
    // null.
    auto *dock = qobject_cast<QDockWidget *>(panel()->parentWidget()->parentWidget());
    ASSERT_TRUE(dock);
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Properties"));
    EXPECT_TRUE(tool->isActivated());
    // Computed from the glyph item without the panel, so comparing the two shows that the panel
    // was filled from this glyph.
    const Param m = QZOVffFuncCharMetrics::metricsOfCharacter(item);
    EXPECT_TRUE(panel()->keptParameter() == m);
    EXPECT_GT(m.points, 0);
    EXPECT_EQ(m.vertical, 0);
    // The rule that ties the horizontal values together: the advance is both bearings plus the
    // width of the box.
    EXPECT_DOUBLE_EQ(m.advanceWidth, m.lsb + m.rsb + m.xmax - m.xmin);
    EXPECT_TRUE(panel()->ui()->m_tsb_label->isHidden());
    EXPECT_TRUE(panel()->ui()->m_charmetrics_groupbox->isEnabled());
    // Zero means there is nothing to execute, because the panel and the glyph hold the same
    // values.
    EXPECT_EQ(tool->executableState(), 0);
    // Retyping the value shown changes nothing and pushes nothing.
    type(panel()->ui()->m_adw_edit, panel()->ui()->m_adw_edit->text());
    // The signal for a finished edit was sent, but with equal values; a count above zero would
    // mean that leaving a field untouched fills the undo list.
    EXPECT_EQ(versions(), 0);
}

TEST_F(MetricsToolTest, EditsAreOneUndoStepAndSurviveTheSave)
{
    open(kDejaVuSans, 'o');
    ASSERT_TRUE(panel());
    const unsigned gid = item->gid();
    const Param before = QZOVffFuncCharMetrics::metricsOfCharacter(item);
    const auto ftBefore = freeTypeXMinAdvance(path, gid);
    // Both readers look at the file before any edit. If they disagreed with the tool here, the
    // differences checked after the save would prove nothing.
    ASSERT_EQ(fontToolsHmtx(path, gid), std::make_pair(int(before.advanceWidth), int(before.lsb)));
    // advance + 3: one unit more to the left, two to the right.
    type(panel()->ui()->m_adw_edit, QString::number(before.advanceWidth + 3));
    // Two bearings and the advance change together, yet a single version is pushed, so one undo
    // takes all of it back.
    EXPECT_EQ(versions(), 1);
    EXPECT_EQ(window->characterScene()->editor()->undoStore()->lastVersion(gid)->text(),
              QStringLiteral("Character Metrics"));
    Param after = QZOVffFuncCharMetrics::metricsOfCharacter(item);
    EXPECT_DOUBLE_EQ(after.lsb, before.lsb + 1);
    EXPECT_DOUBLE_EQ(after.advanceWidth, before.advanceWidth + 3);
    EXPECT_DOUBLE_EQ(after.rsb, before.rsb + 2);
    // The panel is compared with values computed anew from the edited glyph, so it has to follow
    // the glyph and not merely keep what was typed.
    EXPECT_TRUE(panel()->keptParameter() == after);
    EXPECT_EQ(tool->executableState(), 0);
    // Then the left side bearing + 30: the advance grows with it.
    type(panel()->ui()->m_lsb_edit, QString::number(after.lsb + 30));
    EXPECT_EQ(versions(), 2);
    after = QZOVffFuncCharMetrics::metricsOfCharacter(item);
    // Both edits add up: 1 + 30 on the left bearing and 3 + 30 on the advance. The right bearing
    // keeps the 2 from the first edit, because a change on the left leaves it alone.
    EXPECT_DOUBLE_EQ(after.lsb, before.lsb + 31);
    EXPECT_DOUBLE_EQ(after.advanceWidth, before.advanceWidth + 33);
    EXPECT_DOUBLE_EQ(after.rsb, before.rsb + 2);
    // Undo takes one step back.
    tool->undo();
    // Back to the state between the edits, where the left bearing was one unit more than at the
    // start.
    EXPECT_DOUBLE_EQ(QZOVffFuncCharMetrics::metricsOfCharacter(item).lsb, before.lsb + 1);
    // The second edit is brought back before saving, so the file is expected to hold the sum of
    // both edits.
    tool->redo();
    font->storeChildren();
    // The readers below open the file itself; after a failed save they would report old numbers
    // and hide the real cause.
    ASSERT_EQ(font->lastSaveStatus(), 0);
    EXPECT_EQ(fontToolsHmtx(path, gid), std::make_pair(int(before.advanceWidth) + 33, int(before.lsb) + 31));
    const auto ftAfter = freeTypeXMinAdvance(path, gid);
    // Compared as a difference to the reading before the edits, so the check does not depend on
    // the x minimum being equal to the left bearing.
    EXPECT_EQ(ftAfter.first, ftBefore.first + 31);
    EXPECT_EQ(ftAfter.second, ftBefore.second + 33);
}

TEST_F(MetricsToolTest, GlyphsThatCannotBeEditedDisableTheFields)
{
    struct Case {
        const char *name;
        const char *font;
        // Signed and wide, so that the marker -2 fits beside glyph ids, which are unsigned.
        long long gid; // -2: the glyph of 'a'
        bool editable;
        bool vertical;
    };
    // Being editable and having points are separate matters: the space has no contours but its
    // metrics can still be changed, while an id beyond the font and no glyph at all leave nothing
    // to edit.
    const Case cases[] = {
        {"a CFF glyph without vertical metrics", kFreeSerif, -2, true, false},
        {"a glyph id beyond the font", kDejaVuSans, 999999, false, false},
        {"no glyph", kDejaVuSans, QZOVffCharacter::NoGlyph, false, false},
        {"a glyph without contours (space)", kDejaVuSans, glyphOfCode(kDejaVuSans, ' '), true, false},
        {"a CJK font with vertical metrics", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", -2, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.font, 'a');
        // The glyph of 'a' is already loaded by open(), so the other cases also check that the
        // panel drops the values of the glyph shown before.
        if (c.gid != -2)
            window->setCharInfo(uint(c.gid));
        ASSERT_TRUE(panel());
        EXPECT_EQ(panel()->ui()->m_charmetrics_groupbox->isEnabled(), c.editable);
        EXPECT_EQ(!panel()->ui()->m_tsb_label->isHidden(), c.vertical);
        // The title has to show zeros for three reasons: there is no outline, the outline is
        // empty, or the glyph cannot be edited and its record holds no counts.
        const bool noPoints = !item->outline() || item->outline()->pointCount() == 0 || !c.editable;
        EXPECT_EQ(panel()->ui()->m_bbox_groupbox->title().endsWith(QStringLiteral("(0 points, 0 contours)")), noPoints)
            << panel()->ui()->m_bbox_groupbox->title().toStdString();
        // Typing into a glyph that cannot take it runs nothing.
        type(panel()->ui()->m_lsb_edit, QStringLiteral("77"));
        // The text is set by code, which works on a disabled field as well, so the disabled look
        // alone does not stop the edit. For the space a version is expected too, although it has
        // no points to move.
        EXPECT_EQ(versions() > 0, c.editable);
        // A refused edit is silent: it leaves no version and reports no error.
        EXPECT_EQ(messages.errors(), 0);
    }
}

TEST_F(MetricsToolTest, VerticalMetricsOfACjkGlyph)
{
    // A glyph from a font that has vertical metrics, so the rows for top, height and bottom are in
    // use.
    open("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0x6C34);
    ASSERT_TRUE(panel());
    const Param before = QZOVffFuncCharMetrics::metricsOfCharacter(item);
    ASSERT_EQ(before.vertical, 1);
    // The vertical counterpart of the rule for the advance: the height is both bearings plus the
    // height of the box.
    EXPECT_DOUBLE_EQ(before.advanceHeight, before.tsb + before.bsb + before.ymax - before.ymin);
    type(panel()->ui()->m_adh_edit, QString::number(before.advanceHeight + 4));
    EXPECT_EQ(versions(), 1);
    const Param after = QZOVffFuncCharMetrics::metricsOfCharacter(item);
    // The change of 4 is even, so both sides take 2 and there is no odd unit left for the bottom.
    EXPECT_DOUBLE_EQ(after.tsb, before.tsb + 2);
    EXPECT_DOUBLE_EQ(after.bsb, before.bsb + 2);
    EXPECT_DOUBLE_EQ(after.advanceHeight, before.advanceHeight + 4);
    // The horizontal metrics stay as they were.
    EXPECT_DOUBLE_EQ(after.lsb, before.lsb);
    EXPECT_DOUBLE_EQ(after.advanceWidth, before.advanceWidth);
}

namespace {

// FreeType's unscaled control box and advance of a glyph: x min, y min,
// x max, y max, advance.
std::array<long, 5> freeTypeBox(const QString &path, unsigned gid)
{
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    // All five values keep this mark when any step of loading fails, so a comparison with real
    // numbers does not pass by accident.
    std::array<long, 5> out{-99999, -99999, -99999, -99999, -99999};
    if (FT_Init_FreeType(&lib) == 0 && FT_New_Face(lib, QFile::encodeName(path).constData(), 0, &face) == 0) {
        if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
            FT_BBox box;
            // The control box encloses the control points as well as the points on the curve, so
            // it can be larger than the visible shape.
            FT_Outline_Get_CBox(&face->glyph->outline, &box);
            out = {box.xMin, box.yMin, box.xMax, box.yMax, face->glyph->metrics.horiAdvance};
        }
        FT_Done_Face(face);
    }
    if (lib)
        FT_Done_FreeType(lib);
    return out;
}

// Puts a record into the order used by freeTypeBox(), rounded to whole units, so that both can be
// compared as arrays in one expectation.
std::array<long, 5> panelBox(const Param &p)
{
    return {std::lround(p.xmin), std::lround(p.ymin), std::lround(p.xmax), std::lround(p.ymax),
            std::lround(p.advanceWidth)};
}

} // namespace

TEST_F(MetricsToolTest, ThePanelShowsTheBoxOfTheOutlineAfterEveryEdit)
{
    for (const char *source : {kDejaVuSans, kFreeSerif}) {
        SCOPED_TRACE(source);
        open(source, 'o');
        ASSERT_TRUE(panel());
        const unsigned gid = item->gid();
        // The values as loaded, kept as the base to which the shifts of the steps are added.
        const std::array<long, 5> read = panelBox(panel()->keptParameter());
        ASSERT_EQ(read, freeTypeBox(path, gid));

        // Local to the loop body, so it is gone before the next round of open() replaces the
        // window whose item and scene it uses.
        EditTool shift(item, window->characterScene());
        shift.setUndoLabel(QStringLiteral("shift"));
        // As the shift tool does it, on the given points (all when empty).
        auto moveBy = [&](double dx, double dy, int point) {
            // Captures by value, because the function is stored in the tool while the arguments of
            // moveBy end with the call. It changes a clone and returns that, so the outline handed
            // in stays as it was.
            shift.edit = [=](QZOVOutline *o) {
                QZOVOutline *copy = o->clone();
                // A selection carried over into the copy would move along with the requested
                // points, so it is emptied first.
                copy->selection().reset();
                copy->selection().setMode(QZOVOutlineSelection::Points);
                // The range includes both ends. With -1 it runs from 0 to the last point; with 7,
                // for example, it is point 7 alone.
                copy->selection().addRange(point < 0 ? 0 : point, point < 0 ? copy->pointCount() - 1 : point);
                copy->shiftSelected(QTransform::fromTranslate(dx, dy), 0);
                return copy;
            };
            shift.execute();
        };
        // Called when the step runs, since the earlier steps have moved the points. Among points
        // with the same smallest x it gives the first one.
        auto leftmost = [&] {
            const QZOVOutline *o = item->outline();
            int at = 0;
            for (int i = 1; i < o->pointCount(); ++i)
                if (o->xArray()[i] < o->xArray()[at])
                    at = i;
            return at;
        };
        // Each edit, then the box and advance it leaves, relative to the
        // glyph as read.
        struct Step {
            const char *what;
            std::function<void()> edit;
            // Counted from the glyph as loaded, not from the step before, so the steps must run in
            // this order. The x minimum goes 1, then 1 + 30 = 31, then 31 + 17 = 48, then 48 - 40
            // = 8, while the x maximum stays at 48 in the last step because a single point on the
            // left moves. Moving points leaves the advance at 33.
            std::array<long, 5> moved;
        } steps[] = {
            {"advance + 3", [&] { type(panel()->ui()->m_adw_edit, QString::number(read[4] + 3)); }, {1, 0, 1, 0, 3}},
            {"left side bearing + 30",
             [&] { type(panel()->ui()->m_lsb_edit, QString::number(panel()->keptParameter().lsb + 30)); },
             {31, 0, 31, 0, 33}},
            {"every point by (17, -9)", [&] { moveBy(17, -9, -1); }, {48, -9, 48, -9, 33}},
            {"the leftmost point 40 to the left", [&] { moveBy(-40, 0, leftmost()); }, {8, -9, 48, -9, 33}},
        };
        for (const Step &step : steps) {
            SCOPED_TRACE(step.what);
            step.edit();
            const Param shown = panel()->keptParameter();
            std::array<long, 5> expected;
            for (size_t k = 0; k < expected.size(); ++k)
                expected[k] = read[k] + step.moved[k];
            EXPECT_EQ(panelBox(shown), expected);
            // When points move, the advance stays and the bearings have to give way. The last step
            // makes the box 40 wider, so the sum of the two bearings must be 40 smaller.
            EXPECT_DOUBLE_EQ(shown.advanceWidth, shown.lsb + shown.rsb + shown.xmax - shown.xmin);
            EXPECT_EQ(tool->executableState(), 0) << "the panel matches the glyph";
        }
        // The font answers with the same box before the save, so a glyph
        // loaded again (here, or in a viewer's cell) stands where it is.
        const std::array<long, 5> shown = panelBox(panel()->keptParameter());
        // Filled by the font and not by the panel. The call gives no advance, so it is derived
        // below from the bearings and the box, which lets panelBox() compare all five values.
        Param stored;
        ASSERT_TRUE(font->glyphMetrics(0, int(gid), &stored.lsb, &stored.rsb, &stored.tsb, &stored.bsb, &stored.xmin,
                                       &stored.ymin, &stored.xmax, &stored.ymax));
        stored.advanceWidth = stored.lsb + stored.rsb + stored.xmax - stored.xmin;
        EXPECT_EQ(panelBox(stored), shown);
        // Going to the next glyph and back makes the window load this one again, so the values
        // that follow come from the font and not from the item edited before.
        window->setCharInfo(gid + 1);
        window->setCharInfo(gid);
        const auto &g = item->glyphMetrics();
        // The extra parentheses keep the commas in the braces from being taken as separators of
        // macro arguments.
        EXPECT_EQ((std::array<long, 4>{std::lround(g.xMin), std::lround(g.yMin), std::lround(g.xMax), std::lround(g.yMax)}),
                  (std::array<long, 4>{shown[0], shown[1], shown[2], shown[3]}));
        EXPECT_EQ(panelBox(panel()->keptParameter()), shown);
        // What the panel shows is what the saved font holds.
        font->storeChildren();
        ASSERT_EQ(font->lastSaveStatus(), 0);
        EXPECT_EQ(shown, freeTypeBox(path, gid));
        EXPECT_EQ(messages.errors(), 0) << messages.lines.join('\n').toStdString();
    }
}
