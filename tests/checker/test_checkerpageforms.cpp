/*
 * Checks the widgets, layouts, tab chain and resizing behaviour of three checker pages against
 * expectations written out by hand. Tables of FormRow entries, partly generated from name stems,
 * describe where each named widget or layout belongs, and walkForm compares a built page with
 * them. The remaining tests build their own pages and cover what the rows leave out: spacing,
 * margins, fonts, spacers, focus order and measured geometry. Tests that measure pixels first show
 * the page, then resize it and activate its layout before reading positions. The spacers have no
 * rows, so gaps in the row indices mark their places and separate checks look at them.
 */
#include "appfixture.h"
#include "formwalk.h"
#include "otfcheckercharacterranges.h"
#include "otfcheckerlanguage.h"
#include "otfcheckerstatistics.h"
#include "qzovffxlineedit.h"

#include <QApplication>
#include <QHeaderView>
#include <QSpacerItem>
#include <deque>
#include <string>

namespace {

using PageForms = WidgetTest;
// Fills both policy slots of a row that expects nothing special, first the horizontal and then the
// vertical one.
constexpr int D = kDefaultPolicy;
constexpr int Fixed = QSizePolicy::Fixed;
constexpr int Preferred = QSizePolicy::Preferred;
constexpr int Minimum = QSizePolicy::Minimum;
constexpr int Expanding = QSizePolicy::Expanding;
constexpr int MinExpanding = QSizePolicy::MinimumExpanding;

// The rows of the Statistics grid: stem, field name, grid row and the first
// of its three columns, in the order the form creates them.
struct StatisticsRow {
    // Prefix of three object names: the suffixes _label, _edit and _gid are added to it, so it
    // must match the member names in the form exactly.
    const char *stem;
    const char *text;
    // The column is 0 for the left half of the grid and 3 for the right half, so the two halves
    // fill columns 0 to 2 and 3 to 5.
    int row, column;
};
// Entries are grouped by font table, not by how Tab moves, so the tab test keeps its own list of
// the same stems. A new entry also changes the count of 31 edit fields expected further down.
const StatisticsRow statisticsRows[] = {
    {"m_head_xMin", "xMin", 2, 0},
    {"m_head_yMin", "yMin", 3, 0},
    {"m_head_xMax", "xMax", 4, 0},
    {"m_head_yMax", "yMax", 5, 0},
    {"m_cff_left", "FontBBox.left", 2, 3},
    {"m_cff_bottom", "FontBBox.bottom", 3, 3},
    {"m_cff_right", "FontBBox.right", 4, 3},
    {"m_cff_top", "FontBBox.top", 5, 3},
    {"m_hhea_advanceWidthMax", "advanceWidthMax", 8, 0},
    {"m_hhea_minLeftSideBearing", "minLeftSideBearing", 9, 0},
    {"m_hhea_minRightSideBearing", "minRightSideBearing", 10, 0},
    {"m_hhea_xMaxExtent", "xMaxExtent", 11, 0},
    {"m_vhea_advanceHeightMax", "advanceHeightMax", 8, 3},
    {"m_vhea_minTopSideBearing", "minTopSideBearing", 9, 3},
    {"m_vhea_minBottomSideBearing", "minBottomSideBearing", 10, 3},
    {"m_vhea_yMaxExtent", "yMaxExtent", 11, 3},
    {"m_maxp_maxPoints", "maxPoints", 14, 0},
    {"m_maxp_maxContours", "maxContours", 15, 0},
    {"m_maxp_maxCompositePoints", "maxCompositePoints", 14, 3},
    {"m_maxp_maxCompositeContours", "maxCompositeContours", 15, 3},
    {"m_maxp_maxZones", "maxZones", 16, 0},
    {"m_maxp_maxTwilightPoints", "maxTwilightPoints", 16, 3},
    {"m_maxp_maxStorage", "maxStorage", 17, 0},
    {"m_maxp_maxFunctionDefs", "maxFunctionDefs", 18, 0},
    {"m_maxp_maxInstructionDefs", "maxInstructionDefs", 18, 3},
    {"m_maxp_maxStackElements", "maxStackElements", 19, 0},
    {"m_maxp_maxSizeOfInstructions", "maxSizeOfInstructions", 19, 3},
    {"m_maxp_maxComponentElements", "maxComponentElements", 20, 0},
    {"m_maxp_maxComponentDepth", "maxComponentDepth", 20, 3},
    {"m_os2_usWinAscent", "usWinAscent", 23, 0},
    {"m_os2_usWinDescent", "usWinDescent", 23, 3},
};

// The rows keep pointers into these names.
const char *keep(const std::string &name)
{
    // A deque never moves its elements when it grows at the end, so pointers handed out earlier
    // stay valid. In a vector, growth could relocate short strings that store their characters
    // inside the object and leave the rows dangling. Being static, the names live until the
    // program exits, and each call adds another entry even for a repeated name.
    static std::deque<std::string> names;
    names.push_back(name);
    return names.back().c_str();
}

std::vector<FormRow> statisticsForm()
{
    // The page name is the expected parent of the grid's widgets: a layout only positions widgets,
    // and their parent is the widget that the layout is installed on.
    const char *page = "OTFCheckerStatistics", *grid = "gridLayout";
    std::vector<FormRow> rows;
    for (const StatisticsRow &r : statisticsRows) {
        const std::string stem = r.stem;
        // For the entry m_cff_left at row 2, column 3, the loop expects m_cff_left_label at (2,
        // 3), m_cff_left_edit at (2, 4) and m_cff_left_gid at (2, 5).
        rows.push_back({keep(stem + "_label"), "QLabel", page, grid, r.row, r.column, 1, 1, D, D, r.text});
        rows.push_back({keep(stem + "_edit"), "QZOVffXLineEdit", page, grid, r.row, r.column + 1});
        // The glyph labels stay empty until a check.
        rows.push_back({keep(stem + "_gid"), "QLabel", page, grid, r.row, r.column + 2, 1, 1, D, D, ""});
    }
    // Titles span two columns so that the third stays free for the GID header above the glyph
    // labels; only the 'maxp' title spans five. Separator lines cross all six columns. Rows for
    // layouts have no parent widget and pass nullptr. Index 1 of verticalLayout is left out here
    // because a spacer holds it, which the spacing test checks.
    const std::vector<FormRow> fixed = {
        {"gridLayout", "QGridLayout", nullptr, "verticalLayout", 0},
        {"label", "QLabel", page, grid, 0, 0, 1, 2, D, D, "'head' table"},
        {"label_2", "QLabel", page, grid, 0, 3, 1, 2, D, D, "'CFF ' table"},
        {"label_4", "QLabel", page, grid, 6, 0, 1, 2, D, D, "'hhea' table"},
        {"label_5", "QLabel", page, grid, 6, 3, 1, 2, D, D, "'vhea' table"},
        {"label_3", "QLabel", page, grid, 12, 0, 1, 5, D, D, "'maxp' table"},
        {"label_6", "QLabel", page, grid, 21, 0, 1, 2, D, D, "'OS/2' table"},
        {"line_2", "QFrame", page, grid, 1, 0, 1, 6},
        {"line_4", "QFrame", page, grid, 7, 0, 1, 6},
        {"line_6", "QFrame", page, grid, 13, 0, 1, 6},
        {"line_7", "QFrame", page, grid, 22, 0, 1, 6},
        {"m_gid1_label", "QLabel", page, grid, 0, 2, 1, 1, D, D, "GID"},
        {"m_gid2_label", "QLabel", page, grid, 0, 5, 1, 1, D, D, "GID"},
        {"horizontalLayout", "QHBoxLayout", nullptr, "verticalLayout", 2},
        {"m_message_label", "QLabel", page, "horizontalLayout", 0, -1, 1, 1, MinExpanding, Preferred, ""},
        {"m_check_button", "QPushButton", page, "horizontalLayout", 1, -1, 1, 1, Preferred, Fixed, "Check"},
        {"m_uncheck_button", "QPushButton", page, "horizontalLayout", 2, -1, 1, 1, D, D, "Uncheck"},
        {"m_apply_button", "QPushButton", page, "horizontalLayout", 3, -1, 1, 1, D, D, "Apply"},
    };
    rows.insert(rows.end(), fixed.begin(), fixed.end());
    return rows;
}

// Shared by the row table below and by the geometry test, which relies on this being the order
// from top to bottom.
const char *const rangeStems[] = {"m_ucr1", "m_ucr2", "m_ucr3", "m_ucr4", "m_cpr1", "m_cpr2"};

std::vector<FormRow> rangesForm()
{
    // The grid lies inside the group box, so its widgets are children of the group and not of the
    // page. The -1 in the column slot belongs to items of a box layout, which have only an index.
    const char *page = "OTFCheckerCharacterRanges", *group = "m_os2_group", *grid = "gridLayout";
    std::vector<FormRow> rows = {
        {group, "QGroupBox", page, "verticalLayout", 0, -1, 1, 1, D, D, "'OS/2' Table Character Ranges"},
    };
    // The loop index is both the position in rangeStems and the grid row, so the bound has to
    // follow the length of that array.
    for (int r = 0; r < 6; ++r) {
        // Dropping the first two characters turns "m_ucr1" into "ucr1", which gives the
        // placeholder texts "ucr1 name" and "ucr1 description".
        const std::string stem = rangeStems[r], word = stem.substr(2);
        rows.push_back({keep(stem + "_name_label"), "QLabel", group, grid, r, 0, 1, 1, D, D, keep(word + " name")});
        rows.push_back({keep(stem + "_edit"), "QZOVffXLineEdit", group, grid, r, 1});
        rows.push_back({keep(stem + "_description_label"), "QLabel", group, grid, r, 2, 1, 1, D, D,
                        keep(word + " description")});
    }
    const std::vector<FormRow> rest = {
        {"m_ranges_table", "QTableView", page, "verticalLayout", 1},
        {"m_statistics_label", "QLabel", page, "verticalLayout", 2, -1, 1, 1, D, D,
         "Unicode Statistics: not available."},
        {"m_statistics_line", "QFrame", page, "verticalLayout", 3},
        {"horizontalLayout", "QHBoxLayout", nullptr, "verticalLayout", 4},
        {"m_message_label", "QLabel", page, "horizontalLayout", 0, -1, 1, 1, MinExpanding, Preferred, ""},
        {"m_print_button", "QPushButton", page, "horizontalLayout", 1, -1, 1, 1, D, D, "Print..."},
        {"m_check_button", "QPushButton", page, "horizontalLayout", 2, -1, 1, 1, Preferred, Fixed, "Check"},
        {"m_uncheck_button", "QPushButton", page, "horizontalLayout", 3, -1, 1, 1, D, D, "Uncheck"},
        {"m_apply_button", "QPushButton", page, "horizontalLayout", 4, -1, 1, 1, D, D, "Apply"},
    };
    // The group row comes first, then the 18 generated rows, then these.
    rows.insert(rows.end(), rest.begin(), rest.end());
    return rows;
}

const char *const languagePage = "OTFCheckerLanguage";
// Layouts nest three deep on the left: the page's verticalLayout_3 holds horizontalLayout_3, whose
// first column is verticalLayout and whose second is verticalLayout_2. The last two numbers of the
// m_fontwidget and m_missing_view rows are stretches; the 3 and 1 produce the three-quarters split
// measured later. Button indices start at 1 and skip 4, since spacers occupy positions 0 and 4 of
// horizontalLayout.
const std::vector<FormRow> languageForm = {
    {"horizontalLayout_3", "QHBoxLayout", nullptr, "verticalLayout_3", 0},
    {"verticalLayout", "QVBoxLayout", nullptr, "horizontalLayout_3", 0},
    {"m_message_label", "QLabel", languagePage, "verticalLayout", 0, -1, 1, 1, Minimum, Preferred, "Status"},
    {"horizontalLayout_2", "QHBoxLayout", nullptr, "verticalLayout", 1},
    {"gridLayout", "QGridLayout", nullptr, "horizontalLayout_2", 0},
    {"m_misscri_checkbox", "QCheckBox", languagePage, "gridLayout", 0, 0, 1, 1, D, D, "hide missing scripts"},
    {"m_mislang_checkbox", "QCheckBox", languagePage, "gridLayout", 0, 1, 1, 1, D, D, "hide missing languages"},
    {"m_faulty_checkbox", "QCheckBox", languagePage, "gridLayout", 1, 0, 1, 1, D, D, "hide incomplete"},
    {"m_complete_checkbox", "QCheckBox", languagePage, "gridLayout", 1, 1, 1, 1, D, D, "hide complete"},
    {"m_language_tree", "QTreeView", languagePage, "verticalLayout", 2, -1, 1, 1, MinExpanding, Expanding},
    {"verticalLayout_2", "QVBoxLayout", nullptr, "horizontalLayout_3", 1},
    {"m_fontwidget_label", "QLabel", languagePage, "verticalLayout_2", 0, -1, 1, 1, Expanding, Preferred,
     "Unicode Glyphs"},
    {"m_fontwidget", "QZOVffFontWidget", languagePage, "verticalLayout_2", 1, -1, 1, 1, Expanding, Expanding,
     nullptr, 0, 3},
    {"m_missing_view", "QZOVLogView", languagePage, "verticalLayout_2", 2, -1, 1, 1, Expanding, Expanding, nullptr,
     0, 1},
    {"m_statistics_line", "QFrame", languagePage, "verticalLayout_3", 1},
    {"horizontalLayout", "QHBoxLayout", nullptr, "verticalLayout_3", 2},
    {"m_printstatus_button", "QPushButton", languagePage, "horizontalLayout", 1, -1, 1, 1, D, D, "Print Status ..."},
    {"m_printglyphs_button", "QPushButton", languagePage, "horizontalLayout", 2, -1, 1, 1, D, D, "Print Glyphs ..."},
    {"m_printmissing_button", "QPushButton", languagePage, "horizontalLayout", 3, -1, 1, 1, D, D,
     "Print Missing ..."},
    {"m_check_button", "QPushButton", languagePage, "horizontalLayout", 5, -1, 1, 1, D, D, "Check"},
    {"m_uncheck_button", "QPushButton", languagePage, "horizontalLayout", 6, -1, 1, 1, D, D, "Uncheck"},
};

// Tab skips what takes no focus: walk the chain as Tab does.
QWidget *nextTabStop(QWidget *w)
{
    // The focus chain is a ring, so the loop ends when it is back at its start.
    // isVisibleTo(window) asks whether the widget would be visible once its window is shown, which
    // lets this work on pages that were never shown. Whether a widget is enabled plays no part.
    // The argument must not be null.
    for (QWidget *n = w->nextInFocusChain(); n != w; n = n->nextInFocusChain())
        if ((n->focusPolicy() & Qt::TabFocus) && n->isVisibleTo(w->window()))
            return n;
    // Reached when no other widget qualifies; the widget is then its own next stop.
    return w;
}

void expectTabOrder(const QList<QWidget *> &order)
{
    // Checks neighbouring pairs only, so 11 widgets give 10 comparisons and the wrap from the last
    // back to the first is not covered. Writing i + 1 < size also makes an empty or single-item
    // list run no checks.
    for (int i = 0; i + 1 < order.size(); ++i) {
        SCOPED_TRACE(order[i]->objectName().toStdString());
        // Comparing names instead of pointers makes a failure print which widget came up.
        EXPECT_EQ(nextTabStop(order[i])->objectName(), order[i + 1]->objectName());
    }
}

TEST_F(PageForms, EachPageBuildsItsWidgetsAsItsTableGivesThem)
{
    // All three pages are built up front because the case table keeps pointers to them, and they
    // must outlive the loop.
    OTFCheckerStatistics statistics;
    OTFCheckerCharacterRanges ranges;
    OTFCheckerLanguage language;
    // The page names its labels itself; the form alone keeps the placeholders.
    QWidget rangesFormWidget;
    // setupUi fills a bare widget, so the texts are those of the form itself, untouched by the
    // page's constructor.
    Ui::OTFCheckerCharacterRanges rangesUi;
    rangesUi.setupUi(&rangesFormWidget);
    struct Case {
        QWidget *form;
        const char *topLayout;
        std::vector<FormRow> rows;
        QSize size;
    } cases[] = {
        {&statistics, "verticalLayout", statisticsForm(), {525, 521}},
        {&rangesFormWidget, "verticalLayout", rangesForm(), {646, 485}},
        {&language, "verticalLayout_3", languageForm, {790, 485}},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.form->objectName().toStdString());
        // A null layout has to stop the test here, since the next line dereferences it.
        ASSERT_NE(c.form->layout(), nullptr);
        EXPECT_EQ(c.form->layout()->objectName(), QString::fromLatin1(c.topLayout));
        EXPECT_EQ(c.form->size(), c.size);
        EXPECT_EQ(c.form->windowTitle(), QStringLiteral("Form"));
        walkForm(c.form, c.rows);
    }
    // The rows for this page place widgets in gridLayout but have no entry for the grid itself, so
    // its tie to the group box is checked here.
    EXPECT_EQ(ranges.m_os2_group->layout(), ranges.gridLayout);
    // Every value field starts unbound, and so empty of any value.
    for (QWidget *page : {static_cast<QWidget *>(&statistics), static_cast<QWidget *>(&ranges)})
        for (QZOVffXLineEdit *field : page->findChildren<QZOVffXLineEdit *>())
            EXPECT_EQ(field->text(), QStringLiteral("none")) << field->objectName().toStdString();
    // One edit for each entry of statisticsRows, and below one for each of rangeStems. The totals
    // also catch an extra field that no row mentions.
    EXPECT_EQ(statistics.findChildren<QZOVffXLineEdit *>().size(), 31);
    EXPECT_EQ(ranges.findChildren<QZOVffXLineEdit *>().size(), 6);
}

TEST_F(PageForms, LayoutsKeepTheirSpacingMarginsAndLooks)
{
    OTFCheckerStatistics statistics;
    OTFCheckerCharacterRanges ranges;
    OTFCheckerLanguage language;
    // QMargins takes left, top, right, bottom, so the zero in the second place is the top margin.
    const QMargins six(6, 6, 6, 6), group(6, 0, 6, 6);
    // Grids are kept apart from the box layouts because QGridLayout::spacing() returns -1 when the
    // two directions differ, as with 0 and 2 in the statistics grid. Each direction needs its own
    // check.
    struct Grid {
        const char *name;
        QGridLayout *grid;
        int horizontal, vertical;
        QMargins margins;
    } grids[] = {
        {"statistics", statistics.gridLayout, 0, 2, QMargins(0, 0, 0, 0)},
        // No top margin: the group title sits right above the first row.
        {"ranges", ranges.gridLayout, 6, 2, group},
        {"language filters", language.gridLayout, 2, 2, QMargins(0, 0, 0, 0)},
    };
    for (const Grid &g : grids) {
        SCOPED_TRACE(g.name);
        EXPECT_EQ(g.grid->horizontalSpacing(), g.horizontal);
        EXPECT_EQ(g.grid->verticalSpacing(), g.vertical);
        EXPECT_EQ(g.grid->contentsMargins(), g.margins);
    }
    struct Box {
        const char *name;
        // The base class is enough here: a box layout has a single spacing, and both vertical and
        // horizontal boxes share the table.
        QLayout *layout;
        int spacing;
        QMargins margins;
    } boxes[] = {
        {"statistics top", statistics.verticalLayout, 2, six},
        {"statistics buttons", statistics.horizontalLayout, 2, QMargins(0, 0, 0, 0)},
        {"ranges top", ranges.verticalLayout, 2, six},
        {"ranges buttons", ranges.horizontalLayout, 2, QMargins(0, 0, 0, 0)},
        {"language top", language.verticalLayout_3, 2, six},
        {"language columns", language.horizontalLayout_3, 2, QMargins(0, 0, 0, 0)},
        {"language left", language.verticalLayout, 2, QMargins(0, 0, 0, 0)},
        {"language right", language.verticalLayout_2, 2, QMargins(0, 0, 0, 0)},
        {"language buttons", language.horizontalLayout, 2, QMargins(0, 0, 0, 0)},
    };
    for (const Box &b : boxes) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(b.layout->spacing(), b.spacing);
        EXPECT_EQ(b.layout->contentsMargins(), b.margins);
    }
    // Titles, headers and messages are bold; titles lead, the rest centre.
    struct Bold {
        QLabel *label;
        // AlignLeading and AlignLeft are the same flag in Qt, so the titles' value amounts to left
        // aligned and vertically centred. The comparison is on the whole value, not on single
        // bits.
        Qt::Alignment alignment;
    } bolds[] = {
        {statistics.label, Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter},
        {statistics.label_3, Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter},
        {statistics.label_6, Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter},
        {statistics.m_gid1_label, Qt::AlignCenter},
        {statistics.m_gid2_label, Qt::AlignCenter},
        {statistics.m_message_label, Qt::AlignCenter},
        {ranges.m_message_label, Qt::AlignCenter},
        {language.m_message_label, Qt::AlignCenter},
        {language.m_fontwidget_label, Qt::AlignCenter},
    };
    for (const Bold &b : bolds) {
        SCOPED_TRACE(b.label->objectName().toStdString());
        EXPECT_TRUE(b.label->font().bold());
        EXPECT_EQ(b.label->alignment(), b.alignment);
    }
    // The counterpart to the loop above: if the whole page had a bold font, the bold checks would
    // pass for the wrong reason.
    EXPECT_FALSE(statistics.m_head_xMin_label->font().bold());
    EXPECT_EQ(statistics.m_gid1_label->minimumSize(), QSize(32, 0));
    for (QFrame *line : {statistics.line_2, statistics.line_4, statistics.line_6, statistics.line_7,
                         ranges.m_statistics_line, language.m_statistics_line}) {
        EXPECT_EQ(line->frameShape(), QFrame::HLine);
        EXPECT_EQ(line->frameShadow(), QFrame::Sunken);
    }
    EXPECT_EQ(language.m_fontwidget->frameShape(), QFrame::StyledPanel);
    EXPECT_EQ(language.m_fontwidget->frameShadow(), QFrame::Raised);
    // The Statistics spacer sits between the grid and the buttons.
    QLayoutItem *spacer = statistics.verticalLayout->itemAt(1);
    // spacerItem() returns null for an item that holds a widget or a layout, and the policy check
    // below dereferences the result.
    ASSERT_NE(spacer->spacerItem(), nullptr);
    EXPECT_EQ(spacer->sizeHint(), QSize(20, 24));
    EXPECT_EQ(spacer->spacerItem()->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    // isHidden() reports an explicit hide, so it tells the two headers apart although the page is
    // never shown. isVisible() would be false for both.
    EXPECT_TRUE(ranges.m_ranges_table->verticalHeader()->isHidden());
    EXPECT_FALSE(ranges.m_ranges_table->horizontalHeader()->isHidden());
}

TEST_F(PageForms, TheStatisticsGridLeavesRowSeventeenRightEmptyAndEditsStayEightyWide)
{
    OTFCheckerStatistics page;
    // Row 17 holds only maxStorage, in columns 0 to 2. At column 2 an item exists and both sides
    // are false; at column 3 the cell is empty and both sides are true.
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(page.gridLayout->itemAtPosition(17, column) == nullptr, column >= 3) << column;
    page.show();
    // The first width is the form's own, the second leaves a lot of room to hand out, so a field
    // that stretched would show up in the second pass.
    for (int width : {525, 1400}) {
        SCOPED_TRACE(width);
        page.resize(width, 600);
        // Applies the new geometry at once; otherwise the layout would wait for an event that this
        // test does not process.
        page.layout()->activate();
        for (QZOVffXLineEdit *field : page.findChildren<QZOVffXLineEdit *>())
            EXPECT_EQ(field->width(), 80) << field->objectName().toStdString();
        // The message takes the extra width; the buttons stay at the right edge.
        EXPECT_EQ(page.m_apply_button->geometry().right(), page.width() - 1 - 6);
        // At width 525 this only asks for more than 0 pixels. At 1400 the label must be wider than
        // 875, the whole of the added width.
        EXPECT_GT(page.m_message_label->width(), width - 525);
    }
}

TEST_F(PageForms, TabRunsAsEachFormGivesIt)
{
    OTFCheckerStatistics statistics;
    QList<QWidget *> statisticsOrder;
    // Read row by row across both halves of the grid, unlike statisticsRows. Where a row has no
    // right half, as with m_maxp_maxStorage, the next stem is the left one of the following row.
    const char *const leftRight[] = {
        "m_head_xMin", "m_cff_left", "m_head_yMin", "m_cff_bottom", "m_head_xMax", "m_cff_right", "m_head_yMax",
        "m_cff_top", "m_hhea_advanceWidthMax", "m_vhea_advanceHeightMax", "m_hhea_minLeftSideBearing",
        "m_vhea_minTopSideBearing", "m_hhea_minRightSideBearing", "m_vhea_minBottomSideBearing",
        "m_hhea_xMaxExtent", "m_vhea_yMaxExtent", "m_maxp_maxPoints", "m_maxp_maxCompositePoints",
        "m_maxp_maxContours", "m_maxp_maxCompositeContours", "m_maxp_maxZones", "m_maxp_maxTwilightPoints",
        "m_maxp_maxStorage", "m_maxp_maxFunctionDefs", "m_maxp_maxInstructionDefs", "m_maxp_maxStackElements",
        "m_maxp_maxSizeOfInstructions", "m_maxp_maxComponentElements", "m_maxp_maxComponentDepth",
        "m_os2_usWinAscent", "m_os2_usWinDescent"};
    for (const char *stem : leftRight)
        statisticsOrder << statistics.findChild<QWidget *>(QString::fromLatin1(stem) + QStringLiteral("_edit"));
    statisticsOrder << statistics.m_check_button << statistics.m_uncheck_button << statistics.m_apply_button;
    // findChild returns null for a misspelt stem, and expectTabOrder would dereference it.
    ASSERT_FALSE(statisticsOrder.contains(nullptr));
    // The right half of the row comes next, not the row below.
    EXPECT_EQ(nextTabStop(statistics.m_head_xMin_edit), statistics.m_cff_left_edit);

    OTFCheckerCharacterRanges ranges;
    OTFCheckerLanguage language;
    // The statistics list is built by name above, while the other two lists can use the page
    // members directly.
    struct Case {
        const char *name;
        QList<QWidget *> order;
    } cases[] = {
        {"statistics", statisticsOrder},
        {"ranges",
         {ranges.m_ucr1_edit, ranges.m_ucr2_edit, ranges.m_ucr3_edit, ranges.m_ucr4_edit, ranges.m_cpr1_edit,
          ranges.m_cpr2_edit, ranges.m_ranges_table, ranges.m_print_button, ranges.m_check_button,
          ranges.m_uncheck_button, ranges.m_apply_button}},
        {"language",
         {language.m_misscri_checkbox, language.m_mislang_checkbox, language.m_faulty_checkbox,
          language.m_complete_checkbox, language.m_language_tree, language.m_printstatus_button,
          language.m_printglyphs_button, language.m_printmissing_button, language.m_check_button,
          language.m_uncheck_button}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectTabOrder(c.order);
    }
}

TEST_F(PageForms, TheRangesFormShowsItsPlaceholdersInSixVisibleRows)
{
    OTFCheckerCharacterRanges page;
    // isVisible() below is true only once the window itself has been shown.
    page.show();
    page.layout()->activate();
    // Holds the lowest edge reached so far. It starts at the top of the group's contents and moves
    // to the bottom of each edit, so a row placed out of order fails the comparison.
    int above = page.m_os2_group->contentsRect().top();
    for (const char *stem : rangeStems) {
        SCOPED_TRACE(stem);
        const QString s = QString::fromLatin1(stem);
        for (const char *suffix : {"_name_label", "_edit", "_description_label"}) {
            QWidget *w = page.findChild<QWidget *>(s + QLatin1String(suffix));
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->isVisible());
        }
        // The edits are children of the group box, so their geometry uses the same coordinates as
        // its contentsRect() and the two can be compared directly.
        QWidget *edit = page.findChild<QWidget *>(s + QStringLiteral("_edit"));
        EXPECT_GE(edit->geometry().top(), above);
        above = edit->geometry().bottom();
    }
    // The first row begins right under the group title: no top margin.
    EXPECT_LE(page.m_ucr1_edit->geometry().top() - page.m_os2_group->contentsRect().top(), 2);
    EXPECT_TRUE(page.m_statistics_label->isVisible());
}

TEST_F(PageForms, TheLanguageColumnsShareWidthTwoToThreeAndGlyphsTakeThreeQuartersOfTheHeight)
{
    OTFCheckerLanguage page;
    EXPECT_EQ(page.horizontalLayout_3->stretch(0), 2);
    EXPECT_EQ(page.horizontalLayout_3->stretch(1), 3);
    // With wrapping on, a long status could break into several lines instead of widening the
    // column, which the end of this test relies on.
    EXPECT_FALSE(page.m_message_label->wordWrap());
    for (QCheckBox *box : {page.m_misscri_checkbox, page.m_mislang_checkbox, page.m_faulty_checkbox,
                           page.m_complete_checkbox})
        EXPECT_FALSE(box->isChecked());
    page.show();
    struct Measure {
        int left, right, glyphs, report, caption;
    };
    // Returns plain numbers, so the first measurement stays as it was when the second call resizes
    // the page again.
    const auto measure = [&](QSize size) {
        page.resize(size);
        page.layout()->activate();
        return Measure{page.verticalLayout->geometry().width(), page.verticalLayout_2->geometry().width(),
                       page.m_fontwidget->height(), page.m_missing_view->height(),
                       page.m_fontwidget_label->height()};
    };
    // Shares are taken from the growth between two sizes, not from one size, so fixed parts such
    // as margins, spacing and the caption cancel out.
    const Measure small = measure({1000, 600}), large = measure({2000, 1400});
    // The differences are stored as double because int division would cut the ratio to 0. Gains of
    // 400 on the left and 600 on the right give 400 / 1000 = 0.4, matching the stretches 2 and 3.
    const double wide = large.left - small.left, wideRight = large.right - small.right;
    EXPECT_NEAR(wide / (wide + wideRight), 0.4, 0.01);
    // Gains of 600 for the glyphs and 200 for the report give 600 / 800 = 0.75, from stretches 3
    // and 1.
    const double tall = large.glyphs - small.glyphs, tallReport = large.report - small.report;
    EXPECT_NEAR(tall / (tall + tallReport), 0.75, 0.01);
    // An unchanged caption means that it took none of the added height, so the two views below it
    // are the only ones to compare in this column.
    EXPECT_EQ(large.caption, small.caption);

    // A long status stays on one line and the left column makes room for it.
    page.m_message_label->setText(QStringLiteral("12 complete, 34 incomplete, 56 missing languages, 7 missing "
                                                 "scripts: a status line much wider than the column"));
    // Back to the form's own size, where space is short. The label's horizontal policy is Minimum,
    // which makes its size hint a lower limit, so the column has to give way and not the text.
    page.resize(790, 485);
    page.layout()->activate();
    EXPECT_GE(page.m_message_label->width(), page.m_message_label->sizeHint().width());
    // The 4 pixels leave a little slack around one line of text; a second line would go well past
    // it.
    EXPECT_LE(page.m_message_label->height(), page.m_message_label->fontMetrics().height() + 4);
}

TEST_F(PageForms, TheLanguageButtonsSitAtTheRightWithATwentyPixelGap)
{
    OTFCheckerLanguage page;
    page.show();
    // A negative value means that no width has been measured yet.
    int leading = -1;
    for (int width : {790, 1500}) {
        SCOPED_TRACE(width);
        page.resize(width, 485);
        page.layout()->activate();
        const QList<QWidget *> buttons = {page.m_printstatus_button, page.m_printglyphs_button,
                                          page.m_printmissing_button, page.m_check_button, page.m_uncheck_button};
        // QRect::right() is the last pixel inside the rectangle, hence the extra 1 besides the
        // margin of 6: 790 - 1 - 6 = 783.
        EXPECT_EQ(buttons.last()->geometry().right(), width - 1 - 6);
        // Position 4 is the index that the button rows of languageForm skip.
        QLayoutItem *fixed = page.horizontalLayout->itemAt(4);
        ASSERT_NE(fixed->spacerItem(), nullptr);
        EXPECT_EQ(fixed->geometry().width(), 20);
        EXPECT_EQ(fixed->spacerItem()->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        // The gap stands between the print buttons and the check buttons.
        EXPECT_GT(fixed->geometry().left(), page.m_printmissing_button->geometry().right());
        EXPECT_LT(fixed->geometry().right(), page.m_check_button->geometry().left());
        for (int i = 0; i + 1 < buttons.size(); ++i) {
            // Counts the free pixels between two buttons. If one ends at pixel 100 and the next
            // starts at 103, the gap is 103 - 100 - 1 = 2.
            const int gap = buttons[i + 1]->geometry().left() - buttons[i]->geometry().right() - 1;
            // Index 2 is the pair of m_printmissing_button and m_check_button. The fixed spacer
            // lies between them, and layout spacing may add to its 20 pixels, so only a lower
            // bound is set.
            if (i == 2)
                EXPECT_GE(gap, 20);
            else
                EXPECT_EQ(gap, 2) << i;
        }
        // Only the leading spacer grows.
        const int now = page.horizontalLayout->itemAt(0)->geometry().width();
        // The first pass has nothing to compare with and only records the width. In the second
        // pass the spacer must have gained the full 1500 - 790 = 710 pixels, which leaves nothing
        // for the buttons or the fixed gap.
        if (leading >= 0)
            EXPECT_EQ(now - leading, 1500 - 790);
        leading = now;
    }
}

} // namespace
