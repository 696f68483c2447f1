/*
 * Builds the forms of a font checker's window and pages and compares them with what is written
 * down here. Tables of rows give each widget's or layout's class, parent, place and text, with
 * small helpers producing the repeated kinds of row, and the first test hands these tables to
 * walkForm. The other tests build fresh forms of their own, so no test depends on another, and
 * look at what a row does not hold: spacing, fonts, tab order, focus chain, geometry after a
 * resize, radio button groups and row selection. The geometry tests activate layouts or process
 * events before they measure, because Qt otherwise puts layout work off. The last test runs an
 * external uic over the form sources and is skipped when none is configured.
 */
#include "appfixture.h"
#include "formwalk.h"
#include "otfbitmapdisplay.h"
#include "otfbitmapdisplay2.h"
#include "otfchecker.h"
#include "otfcheckercharacterranges.h"
#include "otfcheckerhead.h"
#include "otfcheckerlanguage.h"
#include "otfcheckername.h"
#include "otfcheckerstatistics.h"
#include "otfcheckerversion.h"
#include "qzovffxlineedit.h"
#include "testpaths.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTest>
#include <deque>
#include <functional>
#include <memory>
#include <tuple>

namespace {

using Forms = WidgetTest;
// The policies are plain ints, so a helper's conditional can choose between D and a real
// QSizePolicy value without a cast.
constexpr int D = kDefaultPolicy;
constexpr int Fixed = QSizePolicy::Fixed;
constexpr int Preferred = QSizePolicy::Preferred;
constexpr int Expanding = QSizePolicy::Expanding;
constexpr int MinExpanding = QSizePolicy::MinimumExpanding;
constexpr int Ignored = QSizePolicy::Ignored;
// QTabWidget moves its pages into an inner QStackedWidget of this object name. The rows of the
// seven tab pages therefore name it as their parent, not m_checker_tab.
const char *const stack = "qt_tabwidget_stackedwidget";

// Every row of the checker window's form.
const std::vector<FormRow> windowRows = {
    {"horizontalLayout", "QHBoxLayout", nullptr, "verticalLayout_3", 0},
    {"m_headline_label", "QLabel", "OTFChecker", "horizontalLayout", 0, -1, 1, 1, Preferred, Fixed,
     "OTF Consistency Checker", 5, 0},
    {"m_ttc_groupbox", "QGroupBox", "OTFChecker", "horizontalLayout", 1, -1, 1, 1, Preferred, Fixed, "TTC Selector",
     0, 1},
    {"vboxLayout", "QVBoxLayout", nullptr, nullptr},
    {"m_ttc_combo", "QComboBox", "m_ttc_groupbox", "vboxLayout", 0},
    {"m_checker_tab", "QTabWidget", "OTFChecker", "verticalLayout_3", 1, -1, 1, 1, MinExpanding, MinExpanding},
    {"m_header_page", "QWidget", stack, nullptr, -1, -1, 1, 1, D, D, "Header"},
    {"vboxLayout1", "QVBoxLayout", nullptr, nullptr},
    {"m_checkhead", "OTFCheckerHead", "m_header_page", "vboxLayout1", 0, -1, 1, 1, Ignored, Ignored},
    {"m_name_page", "QWidget", stack, nullptr, -1, -1, 1, 1, D, D, "Name"},
    {"verticalLayout", "QVBoxLayout", nullptr, nullptr},
    {"m_checkname", "OTFCheckerName", "m_name_page", "verticalLayout", 0, -1, 1, 1, Expanding, Expanding},
    {"m_version_page", "QWidget", stack, nullptr, -1, -1, 1, 1, D, D, "Version"},
    {"verticalLayout_2", "QVBoxLayout", nullptr, nullptr},
    {"m_checkversion", "OTFCheckerVersion", "m_version_page", "verticalLayout_2", 0},
    {"m_statistics_page", "QWidget", stack, nullptr, -1, -1, 1, 1, D, D, "Statistics"},
    {"verticalLayout_4", "QVBoxLayout", nullptr, nullptr},
    {"m_checkstatistics", "OTFCheckerStatistics", "m_statistics_page", "verticalLayout_4", 0},
    {"m_unicode_page", "QWidget", stack, nullptr, -1, -1, 1, 1, D, D, "Unicode"},
    {"horizontalLayout_2", "QHBoxLayout", nullptr, nullptr},
    {"m_checkunicode", "OTFCheckerCharacterRanges", "m_unicode_page", "horizontalLayout_2", 0},
    {"m_codepage_page", "QWidget", stack, nullptr, -1, -1, 1, 1, D, D, "Code Page"},
    {"horizontalLayout_3", "QHBoxLayout", nullptr, nullptr},
    {"m_checkcodepage", "OTFCheckerCharacterRanges", "m_codepage_page", "horizontalLayout_3", 0},
    {"tab", "QWidget", stack, nullptr, -1, -1, 1, 1, D, D, "Language"},
    {"verticalLayout_5", "QVBoxLayout", nullptr, nullptr},
    {"m_checklanguage", "OTFCheckerLanguage", "tab", "verticalLayout_5", 0},
};

// For a caption in one grid cell, with spans of 1 by 1 and the default policies. The pointers are
// stored as they come, so the caller's strings must outlive the row; string literals do.
FormRow label(const char *name, const char *parent, const char *grid, int row, int column, const char *text)
{
    // Rows are filled by position: name, class, parent, layout, row, column, row span, column
    // span, the two policies, text. In a box layout the row number is the index and the column is
    // mostly left at -1.
    return {name, "QLabel", parent, grid, row, column, 1, 1, D, D, text};
}
// Fixed in both directions, so extra room in the page goes to other columns. The test of the
// eighty pixel width depends on this.
FormRow edit(const char *name, const char *parent, const char *grid, int row, int column)
{
    return {name, "QZOVffXLineEdit", parent, grid, row, column, 1, 1, Fixed, Fixed};
}
// Descriptions start in column 2, right after the label and its edit, so only the span varies. A
// span of 1 fills column 2 in the three column style grid; a span of 3 covers columns 2 to 4 in
// the Italic Angle grid, the separator's column included.
FormRow description(const char *name, const char *parent, const char *grid, int row, int columnSpan,
                    const char *text)
{
    return {name, "QLabel", parent, grid, row, 2, 1, columnSpan, Expanding, Preferred, text};
}
// The button marked last takes Expanding and Fixed and so absorbs the free width at the end of its
// row, while the ones before it keep the default policies. The Font Metrics row marks none, since
// its check box comes last and expands instead.
FormRow radio(const char *name, const char *parent, const char *box, int at, const char *text, bool last = false)
{
    return {name, "QRadioButton", parent, box, at, -1, 1, 1, last ? Expanding : D, last ? Fixed : D, text};
}
// The message label and the three buttons of a group's last row.
std::vector<FormRow> buttonRow(const char *prefix, const char *parent, const char *box, bool expanding)
{
    // Names are put together from the prefix: "ws" gives m_wsMessageLabel at index 0, then
    // m_wsCheckButton, m_wsUncheckButton and m_wsApplyButton at 1, 2 and 3.
    const std::string p = std::string("m_") + prefix;
    // It must be static, because the rows are used after this function returns, and a deque,
    // because push_back leaves a deque's existing elements where they are. A vector would move its
    // strings when it grows, and a short string keeps its characters inside the object, so earlier
    // pointers would dangle. Every call adds four names that stay until the program ends.
    static std::deque<std::string> names; // the rows keep pointers into these
    names.push_back(p + "MessageLabel");
    const char *message = names.back().c_str();
    // With expanding set the message takes the width the buttons leave. The Italic Angle group
    // passes false and expects the default policies.
    std::vector<FormRow> rows = {{message, "QLabel", parent, box, 0, -1, 1, 1, expanding ? Expanding : D,
                                  expanding ? Preferred : D, "message"}};
    const char *const buttons[] = {"Check", "Uncheck", "Apply"};
    for (int i = 0; i < 3; ++i) {
        names.push_back(p + buttons[i] + "Button");
        // The label holds index 0, hence i + 1. The text on the button is the same word that
        // stands in the middle of its name.
        rows.push_back({names.back().c_str(), "QPushButton", parent, box, i + 1, -1, 1, 1, D, D, buttons[i]});
    }
    return rows;
}

// Lists the Header page's three groups, each with its radio row, its grid of fields and the layout
// of its last row, then appends the contents of those last rows from buttonRow. The top parent is
// called OTFCheckerHead, which fits a page built alone; inside the window the same page is named
// m_checkhead.
std::vector<FormRow> headRows()
{
    // The group boxes are the direct parents of the labels, edits and buttons, although the radio
    // buttons sit in a nested layout: a layout places widgets but is never their parent.
    const char *ws = "m_styleGroupBox", *fm = "m_fontMetricsGroupBox", *it = "m_ItalicAngleGroupBox";
    // Grid row 0 of each group holds the radio row and the last grid row the message and buttons,
    // both across the full width: 3 columns for the style, 5 for the other two. Separators stand
    // in column 2 and span the paired field rows only, so line_3 starts at row 1 with span 4 and
    // covers rows 1 to 4, while line has span 3 and stops above the two description rows.
    std::vector<FormRow> rows = {
        {ws, "QGroupBox", "OTFCheckerHead", "verticalLayout", 0, -1, 1, 1, Preferred, Preferred, "Weight and Style"},
        {"horizontalLayout", "QHBoxLayout", nullptr, "gridLayout", 0, 0, 1, 3},
        radio("m_macStyleRadio", ws, "horizontalLayout", 0, "use macStyle"),
        radio("m_fsSelectionRadio", ws, "horizontalLayout", 1, "use fsSelection"),
        radio("m_usWeightClassRadio", ws, "horizontalLayout", 2, "use usWeightClass", true),
        label("m_macStyleLabel", ws, "gridLayout", 1, 0, "'head' table : macStyle"),
        edit("m_macStyleEdit", ws, "gridLayout", 1, 1),
        description("m_macStyleDescriptionLabel", ws, "gridLayout", 1, 1, "description of current macStyle value"),
        label("m_fsSelectionLabel", ws, "gridLayout", 2, 0, "'OS/2' table : fsSelection"),
        edit("m_fsSelectionEdit", ws, "gridLayout", 2, 1),
        description("m_fsSelectionDescriptionLabel", ws, "gridLayout", 2, 1,
                    "description of current fsSelection value"),
        label("m_usWeightClassLabel", ws, "gridLayout", 3, 0, "'OS/2' table : usWeightClass"),
        edit("m_usWeightClassEdit", ws, "gridLayout", 3, 1),
        description("m_usWeightClassDescriptionLabel", ws, "gridLayout", 3, 1,
                    "description of current usWeightClass value"),
        {"hboxLayout", "QHBoxLayout", nullptr, "gridLayout", 4, 0, 1, 3},

        {fm, "QGroupBox", "OTFCheckerHead", "verticalLayout", 1, -1, 1, 1, Preferred, Preferred, "Font Metrics"},
        {"horizontalLayout_2", "QHBoxLayout", nullptr, "gridLayout_2", 0, 0, 1, 5},
        radio("m_hheaRadio", fm, "horizontalLayout_2", 0, "use hhea entries"),
        radio("m_typoRadio", fm, "horizontalLayout_2", 1, "use typo entries"),
        radio("m_winRadio", fm, "horizontalLayout_2", 2, "use win entries"),
        {"m_bboxCheckbox", "QCheckBox", fm, "horizontalLayout_2", 3, -1, 1, 1, Expanding, Fixed,
         "use font box for win entries"},
        label("m_ascenderLabel", fm, "gridLayout_2", 1, 0, "'hhea' table : ascender"),
        edit("m_ascenderEdit", fm, "gridLayout_2", 1, 1),
        {"line_3", "QFrame", fm, "gridLayout_2", 1, 2, 4, 1},
        label("m_sTypoAscenderLabel", fm, "gridLayout_2", 1, 3, "'OS/2' table : sTypoAscender"),
        edit("m_sTypoAscenderEdit", fm, "gridLayout_2", 1, 4),
        label("m_descenderLabel", fm, "gridLayout_2", 2, 0, "'hhea' table : descender"),
        edit("m_descenderEdit", fm, "gridLayout_2", 2, 1),
        label("m_sTypoDescenderLabel", fm, "gridLayout_2", 2, 3, "'OS/2' table : sTypoDescender"),
        edit("m_sTypoDescenderEdit", fm, "gridLayout_2", 2, 4),
        label("m_lineGapLabel", fm, "gridLayout_2", 3, 0, "'hhea' table : lineGap"),
        edit("m_lineGapEdit", fm, "gridLayout_2", 3, 1),
        label("m_sTypoLineGapLabel", fm, "gridLayout_2", 3, 3, "'OS/2' table : sTypoLineGap"),
        edit("m_sTypoLineGapEdit", fm, "gridLayout_2", 3, 4),
        label("m_usWinAscentLabel", fm, "gridLayout_2", 4, 0, "'OS/2' table : usWinAscent"),
        edit("m_usWinAscentEdit", fm, "gridLayout_2", 4, 1),
        label("m_usWinDescentLabel", fm, "gridLayout_2", 4, 3, "'OS/2' table : usWinDescent"),
        edit("m_usWinDescentEdit", fm, "gridLayout_2", 4, 4),
        {"horizontalLayout_3", "QHBoxLayout", nullptr, "gridLayout_2", 5, 0, 1, 5},

        {it, "QGroupBox", "OTFCheckerHead", "verticalLayout", 2, -1, 1, 1, Preferred, Preferred, "Italic Angle"},
        {"horizontalLayout_4", "QHBoxLayout", nullptr, "gridLayout_3", 0, 0, 1, 5},
        radio("m_postRadio", it, "horizontalLayout_4", 0, "use 'post' angle"),
        radio("m_cffRadio", it, "horizontalLayout_4", 1, "use 'CFF ' angle", true),
        label("m_post_italicAngle_label", it, "gridLayout_3", 1, 0, "'post' table : italicAngle"),
        edit("m_post_italicAngleEdit", it, "gridLayout_3", 1, 1),
        {"line", "QFrame", it, "gridLayout_3", 1, 2, 3, 1},
        label("m_cff_ItalicAngle_label", it, "gridLayout_3", 1, 3, "'CFF ' table : ItalicAngle"),
        edit("m_cff_ItalicAngleEdit", it, "gridLayout_3", 1, 4),
        label("m_hhea_caretSlopeRise_label", it, "gridLayout_3", 2, 0, "'hhea' table : caretSlopeRise"),
        edit("m_hhea_caretSlopeRiseEdit", it, "gridLayout_3", 2, 1),
        label("m_vhea_caretSlopeRise_label", it, "gridLayout_3", 2, 3, "'vhea' table : caretSlopeRise"),
        edit("m_vhea_caretSlopeRiseEdit", it, "gridLayout_3", 2, 4),
        label("m_hhea_caretSlopeRun_label", it, "gridLayout_3", 3, 0, "'hhea' table : caretSlopeRun"),
        edit("m_hhea_caretSlopeRunEdit", it, "gridLayout_3", 3, 1),
        label("m_vhea_caretSlopeRun_label", it, "gridLayout_3", 3, 3, "'vhea' table : caretSlopeRun"),
        edit("m_vhea_caretSlopeRunEdit", it, "gridLayout_3", 3, 4),
        label("m_macStyleItalicLabel", it, "gridLayout_3", 4, 0, "'head' table : macStyle"),
        edit("m_macStyleItalicEdit", it, "gridLayout_3", 4, 1),
        description("m_macStyleItalicDescriptionLabel", it, "gridLayout_3", 4, 3,
                    "description of current macStyle value"),
        label("m_fsSelectionItalicLabel", it, "gridLayout_3", 5, 0, "'OS/2' table : fsSelection"),
        edit("m_fsSelectionItalicEdit", it, "gridLayout_3", 5, 1),
        description("m_fsSelectionItalicDescriptionLabel", it, "gridLayout_3", 5, 3,
                    "description of current fsSelection value"),
        {"hboxLayout1", "QHBoxLayout", nullptr, "gridLayout_3", 6, 0, 1, 5},
    };
    // The tuples deduce their types by value, so literals of different lengths all become const
    // char pointers and the three entries share one type, as the braced list requires.
    for (const auto &[prefix, parent, box, expanding] :
         {std::tuple{"ws", ws, "hboxLayout", true}, std::tuple{"fm", fm, "horizontalLayout_3", true},
          std::tuple{"it", it, "hboxLayout1", false}}) {
        const std::vector<FormRow> more = buttonRow(prefix, parent, box, expanding);
        // Copying the rows copies their pointers only; the names they point to live on in
        // buttonRow's static deque.
        rows.insert(rows.end(), more.begin(), more.end());
    }
    return rows;
}

// These are the texts of the bare form, filler message included. A finished OTFCheckerName
// replaces label texts while it is constructed, so this table fits only a widget set up through
// Ui::OTFCheckerName.
const std::vector<FormRow> nameRows = {
    {"m_attributes_label", "QLabel", "OTFCheckerName", "verticalLayout", 0, -1, 1, 1, D, D,
     "'name' table string info"},
    {"m_name_view", "QTableView", "OTFCheckerName", "verticalLayout", 1},
    {"m_message_label", "QLabel", "OTFCheckerName", "verticalLayout", 2, -1, 1, 1, Preferred, Preferred,
     "checker's big blah blah blah\nchecker's big blah blah blah\nchecker's big blah blah blah\n"
     "checker's big blah blah blah\nchecker's big blah blah blah\nchecker's big blah blah blah\n"},
    {"m_button_layout", "QHBoxLayout", nullptr, "verticalLayout", 3},
    {"m_help_label", "QLabel", "OTFCheckerName", "m_button_layout", 0, -1, 1, 1, MinExpanding, Preferred, ""},
    {"m_reset_button", "QPushButton", "OTFCheckerName", "m_button_layout", 1, -1, 1, 1, D, D, "Reset"},
    {"m_apply_button", "QPushButton", "OTFCheckerName", "m_button_layout", 2, -1, 1, 1, D, D, "Apply"},
};

const char *const versionForm = "OTFCheckerVersion";
// The grid holds two pairs of columns, 0 and 1 for the left fields and 3 and 4 for the right, with
// the separator in column 2 across both rows. The trailing blank in the CIDFontRevision caption is
// part of the expected text.
const std::vector<FormRow> versionRows = {
    {"gridLayout", "QGridLayout", nullptr, "verticalLayout_2", 0},
    label("m_headfontrevision_label", versionForm, "gridLayout", 0, 0, "'head' table : fontRevision"),
    {"m_headfontrevision_edit", "QLineEdit", versionForm, "gridLayout", 0, 1},
    {"line", "QFrame", versionForm, "gridLayout", 0, 2, 2, 1},
    label("m_cffcidfontversion_label", versionForm, "gridLayout", 1, 3, "'CFF ' table : CIDFontVersion"),
    {"m_cffcidfontversion_edit", "QLineEdit", versionForm, "gridLayout", 1, 4},
    label("m_cffcidfontrevision_label", versionForm, "gridLayout", 0, 3, "'CFF ' table : CIDFontRevision "),
    {"m_cffcidfontrevision_edit", "QLineEdit", versionForm, "gridLayout", 0, 4},
    label("m_cffversion_label", versionForm, "gridLayout", 1, 0, "'CFF ' table : version"),
    {"m_cffversion_edit", "QLineEdit", versionForm, "gridLayout", 1, 1},
    {"m_nameversion_group", "QGroupBox", versionForm, "verticalLayout_2", 1, -1, 1, 1, D, D,
     "'name' table nameID 5 Version strings"},
    label("m_nameversion_label", "m_nameversion_group", "verticalLayout", 0, 0,
          "(5) [1;0;0;5] Macintosh; Roman; English; Version string"),
    {"m_nameversion_edit", "QLineEdit", "m_nameversion_group", "verticalLayout", 1},
};

TEST_F(Forms, EveryFormBuildsItsWidgetsAsItsTableGivesThem)
{
    // The window brings its own Header, Name and Version pages, but its table stops at the page
    // widgets. The pages' contents are checked on the separate instances below.
    OTFChecker window;
    OTFCheckerHead head;
    // The Name page fills its labels as it is built; the bare form keeps its texts.
    QWidget name;
    // This object holds only pointers to the widgets; the widgets belong to the plain QWidget
    // above. That widget has no name yet, so setupUi gives it OTFCheckerName, the parent its rows
    // ask for.
    Ui::OTFCheckerName nameForm;
    nameForm.setupUi(&name);
    OTFCheckerVersion version;
    // The rows are held by value, because headRows returns a temporary that would otherwise be
    // gone before the loop runs.
    struct Case {
        QWidget *form;
        const char *topLayout;
        std::vector<FormRow> rows;
        QSize size;
        const char *title;
    } cases[] = {
        {&window, "verticalLayout_3", windowRows, {690, 572}, "Form"},
        {&head, "verticalLayout", headRows(), {801, 548}, "OTFCheckerHead"},
        {&name, "verticalLayout", nameRows, {682, 612}, "OTFCheckerName"},
        {&version, "verticalLayout_2", versionRows, {525, 300}, "Form"},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.title);
        // Stops the test here when a form has no layout, since the next line reads the layout's
        // name through the pointer.
        ASSERT_NE(c.form->layout(), nullptr);
        EXPECT_EQ(c.form->layout()->objectName(), QString::fromLatin1(c.topLayout));
        EXPECT_EQ(c.form->size(), c.size);
        EXPECT_EQ(c.form->windowTitle(), QString::fromLatin1(c.title));
        // Runs inside the trace of the form's title. The window and the Version page are both
        // titled "Form", so a failure under that trace can belong to either.
        walkForm(c.form, c.rows);
    }
    // The layouts that sit on a widget rather than in a layout.
    EXPECT_EQ(window.m_ttc_groupbox->layout(), window.vboxLayout);
    // Rows such as vboxLayout1 have neither a parent nor an enclosing layout in the table, so the
    // link between a widget and the layout installed on it is compared here by pointer.
    EXPECT_EQ(window.m_header_page->layout(), window.vboxLayout1);
    EXPECT_EQ(window.tab->layout(), window.verticalLayout_5);
    EXPECT_EQ(head.m_styleGroupBox->layout(), head.gridLayout);
    EXPECT_EQ(head.m_fontMetricsGroupBox->layout(), head.gridLayout_2);
    EXPECT_EQ(head.m_ItalicAngleGroupBox->layout(), head.gridLayout_3);
    EXPECT_EQ(version.m_nameversion_group->layout(), version.verticalLayout);
}

TEST_F(Forms, LayoutsKeepTheirSpacingMarginsAndLooks)
{
    OTFChecker window;
    OTFCheckerHead head;
    OTFCheckerName name;
    OTFCheckerVersion version;
    // QMargins takes left, top, right, bottom, so group has no margin at the top, under the group
    // box title, and 6 on the other three sides.
    const QMargins six(6, 6, 6, 6), group(6, 0, 6, 6), none(0, 0, 0, 0);
    // The name serves the trace only; the layout is reached through its pointer, which matters
    // because the forms reuse names such as horizontalLayout and verticalLayout_2.
    struct Spacing {
        const char *name;
        QLayout *layout;
        int spacing;
        QMargins margins;
    } spacings[] = {
        {"verticalLayout_3", window.verticalLayout_3, 2, six},
        {"vboxLayout", window.vboxLayout, 2, group},
        {"horizontalLayout", head.horizontalLayout, 2, QMargins(0, 0, 0, 0)},
        {"hboxLayout", head.hboxLayout, 2, none},
        {"horizontalLayout_3", head.horizontalLayout_3, 2, QMargins(0, 0, 0, 0)},
        {"hboxLayout1", head.hboxLayout1, 2, none},
        {"verticalLayout_2", version.verticalLayout_2, 2, six},
    };
    for (const Spacing &s : spacings) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.layout->spacing(), s.spacing);
        EXPECT_EQ(s.layout->contentsMargins(), s.margins);
    }
    // The grids are kept apart from the list above because QGridLayout has two spacings: 6 between
    // columns and 2 between rows.
    for (QGridLayout *grid : {head.gridLayout, head.gridLayout_2, head.gridLayout_3}) {
        SCOPED_TRACE(grid->objectName().toStdString());
        EXPECT_EQ(grid->horizontalSpacing(), 6);
        EXPECT_EQ(grid->verticalSpacing(), 2);
        EXPECT_EQ(grid->contentsMargins(), group);
    }
    EXPECT_EQ(head.gridLayout_2->sizeConstraint(), QLayout::SetDefaultConstraint);

    const QFont headline = window.m_headline_label->font();
    // QFont::family gives the family that was asked for, not the one the system found, so this
    // holds on a machine without such a font.
    EXPECT_EQ(headline.family(), QStringLiteral("Sans Serif"));
    EXPECT_EQ(headline.pointSize(), 18);
    EXPECT_FALSE(headline.bold() || headline.italic() || headline.underline() || headline.strikeOut());
    EXPECT_EQ(window.m_headline_label->alignment(), Qt::AlignCenter);
    // The three message labels of the Header page and the help label of the Name page share one
    // look, bold and centred, though they come from two forms.
    for (QLabel *bold : {head.m_wsMessageLabel, head.m_fmMessageLabel, head.m_itMessageLabel, name.m_help_label}) {
        SCOPED_TRACE(bold->objectName().toStdString());
        EXPECT_TRUE(bold->font().bold());
        EXPECT_FALSE(bold->font().italic());
        EXPECT_EQ(bold->alignment(), Qt::AlignCenter);
    }
    for (QFrame *line : {head.line_3, head.line, version.line}) {
        EXPECT_EQ(line->frameShape(), QFrame::VLine);
        EXPECT_EQ(line->frameShadow(), QFrame::Sunken);
    }
    EXPECT_EQ(name.m_name_view->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(name.m_name_view->selectionBehavior(), QAbstractItemView::SelectRows);
    // The message runs over several lines, so it must wrap and start at the top left instead of
    // the vertical centre, which is a QLabel's default.
    EXPECT_TRUE(name.m_message_label->wordWrap());
    EXPECT_EQ(name.m_message_label->alignment(), Qt::AlignLeft | Qt::AlignTop);

    // The spacers: the Header page's keeps the groups at the top with almost
    // no height of its own, the Version page's with more.
    struct Spacer {
        QLayout *layout;
        QSize hint;
    } spacers[] = {{head.verticalLayout, {20, 3}}, {version.verticalLayout_2, {20, 110}}};
    for (const Spacer &s : spacers) {
        // The spacer has to be the last item to push the rest upwards. In the Header page the
        // groups take indexes 0 to 2, so it comes after them.
        QLayoutItem *last = s.layout->itemAt(s.layout->count() - 1);
        // spacerItem returns null for an item that is a widget or a layout, so this also catches
        // something added below the spacer, and it guards the calls that follow.
        ASSERT_NE(last->spacerItem(), nullptr);
        EXPECT_EQ(last->sizeHint(), s.hint);
        // Minimum across and Expanding down: the spacer takes spare height and asks for no extra
        // width.
        EXPECT_EQ(last->spacerItem()->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
        EXPECT_EQ(last->spacerItem()->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    }
}

// The pages set up their own forms when constructed, yet inside the window they must answer to the
// member names the window gives them, not to their class names. The window itself has no such
// owner and keeps its form's name.
TEST_F(Forms, PagesAndFormsCarryTheirObjectNames)
{
    OTFChecker window;
    const std::pair<QWidget *, const char *> named[] = {
        {&window, "OTFChecker"},
        {window.m_checkhead, "m_checkhead"},
        {window.m_checkname, "m_checkname"},
        {window.m_checkversion, "m_checkversion"},
        {window.m_checkstatistics, "m_checkstatistics"},
        {window.m_checkunicode, "m_checkunicode"},
        {window.m_checkcodepage, "m_checkcodepage"},
        {window.m_checklanguage, "m_checklanguage"},
    };
    for (const auto &[widget, name] : named)
        EXPECT_EQ(widget->objectName(), QString::fromLatin1(name));
}

// A form class built on a widget that already carries a name.
TEST_F(Forms, ANameGivenBeforeSetupUiStays)
{
    // Each entry sets up one form on a widget it is handed. The Ui object is a temporary and may
    // go at once, because the widgets it creates are children of that widget and are deleted with
    // it.
    struct Case {
        const char *form;
        std::function<void(QWidget *)> setup;
    } cases[] = {
        {"OTFChecker", [](QWidget *w) { Ui::OTFChecker().setupUi(w); }},
        {"OTFCheckerHead", [](QWidget *w) { Ui::OTFCheckerHead().setupUi(w); }},
        {"OTFCheckerName", [](QWidget *w) { Ui::OTFCheckerName().setupUi(w); }},
        {"OTFCheckerVersion", [](QWidget *w) { Ui::OTFCheckerVersion().setupUi(w); }},
        {"OTFCheckerStatistics", [](QWidget *w) { Ui::OTFCheckerStatistics().setupUi(w); }},
        {"OTFCheckerCharacterRanges", [](QWidget *w) { Ui::OTFCheckerCharacterRanges().setupUi(w); }},
        {"OTFCheckerLanguage", [](QWidget *w) { Ui::OTFCheckerLanguage().setupUi(w); }},
        {"OTFBitmapDisplay", [](QWidget *w) { Ui::OTFBitmapDisplay().setupUi(w); }},
        {"OTFBitmapDisplay2", [](QWidget *w) { Ui::OTFBitmapDisplay2().setupUi(w); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        // Both widgets are new for each form: a widget that already has a layout does not accept a
        // second one, so they could not be reused for the next case.
        QWidget named, unnamed;
        named.setObjectName(QStringLiteral("mine"));
        c.setup(&named);
        c.setup(&unnamed);
        // The pair shows both sides of the rule: a name that is present stays, and an empty one is
        // replaced by the form's own.
        EXPECT_EQ(named.objectName(), QStringLiteral("mine"));
        EXPECT_EQ(unnamed.objectName(), QString::fromLatin1(c.form));
    }
}

TEST_F(Forms, TheWindowOpensOnTheLanguageTabWithTabsInOrder)
{
    OTFChecker window;
    // Indexes start at 0, so 6 is the last of the seven tabs, the page whose object name is
    // plainly "tab". Tests that need another page shown must switch to it first.
    EXPECT_EQ(window.m_checker_tab->currentIndex(), 6);
    EXPECT_EQ(window.m_checker_tab->currentWidget(), window.tab);
    const char *const texts[] = {"Header", "Name", "Version", "Statistics", "Unicode", "Code Page", "Language"};
    QWidget *const containers[] = {window.m_header_page,     window.m_name_page,    window.m_version_page,
                                   window.m_statistics_page, window.m_unicode_page, window.m_codepage_page,
                                   window.tab};
    // An assertion, not an expectation, because the loop relies on there being seven tabs:
    // widget(i) is null for an index out of range.
    ASSERT_EQ(window.m_checker_tab->count(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(window.m_checker_tab->tabText(i), QString::fromLatin1(texts[i]));
        EXPECT_EQ(window.m_checker_tab->widget(i), containers[i]);
    }
    // Two instances of one class; only what the window later gives them differs.
    EXPECT_NE(window.m_checkunicode, window.m_checkcodepage);
    // Keyboard focus goes from the font selector to the tabs.
    EXPECT_EQ(window.m_ttc_combo->nextInFocusChain(), window.m_checker_tab);
}

TEST_F(Forms, TheWindowKeepsItsMinimumAndGivesExtraRoomToHeadlineAndTabs)
{
    OTFChecker window;
    EXPECT_EQ(window.minimumSize(), QSize(616, 572));
    EXPECT_EQ(window.maximumSize(), QSize(16777215, 16777215));
    // The tab widget's minimum width follows from the window's: 616 less the margins of 6 on
    // either side leaves 604.
    EXPECT_EQ(window.m_checker_tab->minimumSize(), QSize(604, 516));
    window.resize(400, 300);
    // Both values lie below the minimum, so resize clamps both and the window ends at 616 by 572.
    EXPECT_EQ(window.size(), QSize(616, 572));
    window.show();
    struct Case {
        QSize size;
    } cases[] = {{{616, 572}}, {{690, 572}}, {{1600, 900}}};
    // These carry the last measurements from one size to the next. Zero lets the first comparison
    // pass, and -1 marks the selector's width as not yet taken, so the first pass sets the width
    // the later ones must match.
    int headline = 0, tabs = 0, selector = -1;
    // The sizes must not shrink from one case to the next, or the comparisons with the previous
    // headline width and tab height would fail. From 616 to 690 only the width grows, which is why
    // the tab height may stay equal.
    for (const Case &c : cases) {
        window.resize(c.size);
        // Lays the window out now instead of on a later event, so the widths read below belong to
        // the new size.
        window.layout()->activate();
        SCOPED_TRACE(c.size.width());
        // The selector group keeps its width; the headline takes the rest.
        if (selector < 0)
            selector = window.m_ttc_groupbox->width();
        EXPECT_EQ(window.m_ttc_groupbox->width(), selector);
        EXPECT_GE(window.m_headline_label->width(), headline);
        EXPECT_GE(window.m_checker_tab->height(), tabs);
        // The headline is Fixed vertically, so extra height must go to the tabs and not to the top
        // row.
        EXPECT_EQ(window.m_headline_label->height(), window.m_headline_label->sizeHint().height());
        headline = window.m_headline_label->width();
        tabs = window.m_checker_tab->height();
    }
    // The comparisons in the loop would also pass if nothing ever grew. This one demands a final
    // height above the tab widget's minimum.
    EXPECT_GT(tabs, 516);
}

// The window overrides the policy the page has by itself. With Ignored the page's size hint no
// longer counts, so a page designed at 801 by 548 does not force its size on the smaller window.
TEST_F(Forms, TheHeaderPageIsIgnoredIgnoredInItsTabAndMinimumMinimumAlone)
{
    OTFChecker window;
    OTFCheckerHead alone;
    struct Case {
        QWidget *page;
        QSizePolicy::Policy policy;
    } cases[] = {{window.m_checkhead, QSizePolicy::Ignored}, {&alone, QSizePolicy::Minimum}};
    for (const Case &c : cases) {
        EXPECT_EQ(c.page->sizePolicy().horizontalPolicy(), c.policy);
        EXPECT_EQ(c.page->sizePolicy().verticalPolicy(), c.policy);
        // Read before either widget is shown: for a top-level widget, a layout with the default
        // constraint raises the minimum size when it is activated, and the page built alone would
        // then no longer report zero.
        EXPECT_EQ(c.page->minimumSize(), QSize(0, 0));
    }
    EXPECT_EQ(window.m_checkname->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(window.m_checkname->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
}

// One radio button is checked in each of the three groups, the first of its row, so a page that
// has just been built already has a definite choice everywhere.
TEST_F(Forms, TheFirstRadioButtonsAndTheBoxStartChecked)
{
    OTFCheckerHead head;
    const std::pair<QAbstractButton *, bool> buttons[] = {
        {head.m_macStyleRadio, true}, {head.m_fsSelectionRadio, false}, {head.m_usWeightClassRadio, false},
        {head.m_hheaRadio, true},     {head.m_typoRadio, false},        {head.m_winRadio, false},
        {head.m_bboxCheckbox, true},  {head.m_postRadio, true},         {head.m_cffRadio, false}};
    for (const auto &[button, checked] : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_EQ(button->isChecked(), checked);
    }
}

TEST_F(Forms, RadioButtonsExcludeEachOtherWithinTheirGroupOnly)
{
    OTFCheckerHead head;
    // As for a font with a 'CFF ' angle; without one the choice is disabled.
    head.m_cffRadio->setEnabled(true);
    head.show();
    // The cases form one sequence, each starting from the state the previous click left. The check
    // box, for example, is cleared in the second step and must still be clear after m_winRadio is
    // clicked in the third. Reordering the entries changes what they should expect.
    struct Case {
        QAbstractButton *click;
        // Besides the clicked button's own group, the lists name buttons of other groups that must
        // not change. Radio buttons exclude only those with the same parent, here the group box,
        // and a check box takes no part in that.
        std::vector<std::pair<QAbstractButton *, bool>> after;
    } cases[] = {
        {head.m_typoRadio,
         {{head.m_hheaRadio, false}, {head.m_typoRadio, true}, {head.m_winRadio, false}, {head.m_bboxCheckbox, true},
          {head.m_macStyleRadio, true}, {head.m_postRadio, true}}},
        {head.m_bboxCheckbox, {{head.m_typoRadio, true}, {head.m_bboxCheckbox, false}}},
        {head.m_winRadio, {{head.m_typoRadio, false}, {head.m_winRadio, true}, {head.m_bboxCheckbox, false}}},
        {head.m_cffRadio, {{head.m_postRadio, false}, {head.m_cffRadio, true}, {head.m_winRadio, true}}},
        {head.m_usWeightClassRadio,
         {{head.m_macStyleRadio, false}, {head.m_usWeightClassRadio, true}, {head.m_cffRadio, true}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.click->objectName().toStdString());
        // The last buttons of a row are wider than their text, which alone takes a mouse press.
        c.click->click();
        for (const auto &[button, checked] : c.after)
            EXPECT_EQ(button->isChecked(), checked) << button->objectName().toStdString();
    }
}

TEST_F(Forms, EveryValueEditAndButtonIsEightyWideAtAnyPageWidth)
{
    OTFCheckerHead head;
    head.show();
    // The lambda is called on the spot, so the list can be const although two searches fill it.
    // findChildren looks through all levels, which it has to, since the fields are children of the
    // group boxes.
    const QList<QWidget *> fixed = [&] {
        QList<QWidget *> list;
        for (QZOVffXLineEdit *e : head.findChildren<QZOVffXLineEdit *>())
            list << e;
        for (QPushButton *b : head.findChildren<QPushButton *>())
            list << b;
        return list;
    }();
    // The style group has 3 edits and the other two have 8 each, which makes 19; three buttons in
    // each of three groups make 9. Without the count, a search that found nothing would let the
    // loops pass unnoticed.
    ASSERT_EQ(fixed.size(), 19 + 9);
    for (int width : {616, 1600}) {
        SCOPED_TRACE(width);
        head.resize(width, 700);
        head.layout()->activate();
        for (QWidget *w : fixed) {
            // Each group lays itself out when the page resizes it.
            w->parentWidget()->layout()->activate();
            EXPECT_EQ(w->width(), 80) << w->objectName().toStdString();
        }
    }
    // In the window at its smallest the page is squeezed below its own
    // minimum; the fields keep their width all the same.
    OTFChecker window;
    // The window opens on the Language tab, and a page that is not shown would not have been given
    // its real size.
    window.m_checker_tab->setCurrentIndex(0);
    window.resize(window.minimumSize());
    window.show();
    // Delivers the pending resize and layout events, so the page has the size the tab widget
    // allows it before its fields are measured.
    QApplication::processEvents();
    for (QWidget *w : window.m_checkhead->findChildren<QWidget *>())
        if (qobject_cast<QZOVffXLineEdit *>(w) || qobject_cast<QPushButton *>(w)) {
            w->parentWidget()->layout()->activate();
            EXPECT_EQ(w->width(), 80) << w->objectName().toStdString();
        }
}

TEST_F(Forms, SeparatorsStandBetweenTheFieldPairsOnly)
{
    OTFCheckerHead head;
    head.resize(801, 548);
    head.show();
    head.layout()->activate();
    // Each line spans exactly the field rows and lies between the two pairs.
    struct Case {
        QFrame *line;
        QGridLayout *grid;
        QWidget *firstRowLeft, *lastRowLeft, *right;
        QLayout *radioRow, *buttonRow;
    } cases[] = {
        {head.line_3, head.gridLayout_2, head.m_ascenderEdit, head.m_usWinAscentEdit, head.m_sTypoAscenderLabel,
         head.horizontalLayout_2, head.horizontalLayout_3},
        {head.line, head.gridLayout_3, head.m_post_italicAngleEdit, head.m_hhea_caretSlopeRunEdit,
         head.m_cff_ItalicAngle_label, head.horizontalLayout_4, head.hboxLayout1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line->objectName().toStdString());
        c.grid->activate();
        // The line, the fields and the rows of layouts all lie in the same group box, so their
        // rectangles share one coordinate system and can be compared without mapping.
        const QRect line = c.line->geometry();
        EXPECT_LE(line.top(), c.firstRowLeft->geometry().top());
        EXPECT_GE(line.bottom(), c.lastRowLeft->geometry().bottom());
        // QRect::right and QRect::bottom name the last pixel inside the rectangle, so the strict
        // comparisons mean that the two do not share even one pixel column or row.
        EXPECT_GT(line.left(), c.firstRowLeft->geometry().right());
        EXPECT_LT(line.right(), c.right->geometry().left());
        EXPECT_GT(line.top(), c.radioRow->geometry().bottom());
        EXPECT_LT(line.bottom(), c.buttonRow->geometry().top());
    }
    // The description labels of the last two Italic Angle rows take the
    // separator's column and the two right of it.
    for (QLabel *label : {head.m_macStyleItalicDescriptionLabel, head.m_fsSelectionItalicDescriptionLabel}) {
        // Starting no further right than the line's edge shows that the label begins in column 2;
        // reaching the edit of column 4 shows the span of 3.
        EXPECT_LE(label->geometry().left(), head.line->geometry().right());
        EXPECT_GE(label->geometry().right(), head.m_cff_ItalicAngleEdit->geometry().left());
    }
    // The two labels of macStyle and fsSelection are different widgets with one text.
    EXPECT_NE(head.m_macStyleLabel, head.m_macStyleItalicLabel);
    // The two must keep the same caption because both stand for one field of the font, shown once
    // in the style group and once under Italic Angle.
    EXPECT_EQ(head.m_macStyleLabel->text(), head.m_macStyleItalicLabel->text());
    EXPECT_NE(head.m_fsSelectionLabel, head.m_fsSelectionItalicLabel);
    EXPECT_EQ(head.m_fsSelectionLabel->text(), head.m_fsSelectionItalicLabel->text());
}

// The order runs down column 1 of the grid, then down column 4, then into the group below.
// Following the rows from left to right would instead visit m_cffcidfontrevision_edit second.
TEST_F(Forms, TabInTheVersionPageGoesDownTheLeftColumnFirst)
{
    OTFCheckerVersion version;
    const QList<QWidget *> order = {version.m_headfontrevision_edit, version.m_cffversion_edit,
                                    version.m_cffcidfontrevision_edit, version.m_cffcidfontversion_edit,
                                    version.m_nameversion_edit};
    // Tab skips what takes no focus: walk the chain as Tab does.
    const auto nextTabStop = [](QWidget *w) {
        // The focus chain is a ring, so the walk ends when it comes back to its start, and the
        // widget itself is returned if no other takes Tab. Only the focus policy is looked at, not
        // visibility, which lets this work on a page that is never shown.
        for (QWidget *n = w->nextInFocusChain(); n != w; n = n->nextInFocusChain())
            if (n->focusPolicy() & Qt::TabFocus)
                return n;
        return w;
    };
    // Compares neighbours, so five fields give four steps; the step from the last field back to
    // the start is left open.
    for (int i = 0; i + 1 < order.size(); ++i) {
        SCOPED_TRACE(order[i]->objectName().toStdString());
        // Names are compared instead of pointers so that a failure says which field came next.
        EXPECT_EQ(nextTabStop(order[i])->objectName(), order[i + 1]->objectName());
    }
    // Built, the group holds one label and one field.
    EXPECT_EQ(version.m_nameversion_group->findChildren<QLabel *>().size(), 1);
    EXPECT_EQ(version.m_nameversion_group->findChildren<QLineEdit *>().size(), 1);
    // Exactly the label and the field, with no spacer or other item in the group's layout.
    EXPECT_EQ(version.verticalLayout->count(), 2);
    // The form's label and field are the first row, in use by no record.
    ASSERT_EQ(version.versionRows().size(), 1);
    // The page's list of rows must refer to the field made by the form, not to a second one
    // created beside it. A recordIndex of -1 means that no record is tied to the row.
    EXPECT_EQ(version.versionRows()[0].edit, version.m_nameversion_edit);
    EXPECT_EQ(version.versionRows()[0].recordIndex, -1);
}

TEST_F(Forms, AClickInTheNameViewSelectsItsWholeRowAlone)
{
    OTFCheckerName page;
    // Stands in for the page's own model, which has no rows to click. The view does not own a
    // model it is given, so this one lives on the stack; the items, by contrast, pass to the
    // model.
    QStandardItemModel model(4, 2);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c)
            model.setItem(r, c, new QStandardItem(QStringLiteral("%1,%2").arg(r).arg(c)));
    page.m_name_view->setModel(&model);
    page.resize(682, 612);
    // The view must be shown so that its rows and columns have positions for visualRect to report.
    page.show();
    // The clicks fall in both columns and move up as well as down, so a selection that depended on
    // the column or kept the former row would be noticed.
    struct Case {
        int row, column;
    } clicks[] = {{0, 0}, {2, 1}, {3, 0}, {1, 1}};
    for (const Case &c : clicks) {
        SCOPED_TRACE(c.row);
        const QRect cell = page.m_name_view->visualRect(model.index(c.row, c.column));
        // visualRect answers in the viewport's coordinates, so the click goes to the viewport and
        // not to the view, whose origin lies outside the headers.
        QTest::mouseClick(page.m_name_view->viewport(), Qt::LeftButton, {}, cell.center());
        const QModelIndexList rows = page.m_name_view->selectionModel()->selectedRows();
        // One selected row after each click shows that the previous one was dropped. selectedRows
        // counts only rows selected in full.
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first().row(), c.row);
        // Two indexes are the two columns of that one row, so a click on either cell selected
        // both.
        EXPECT_EQ(page.m_name_view->selectionModel()->selectedIndexes().size(), 2);
    }
}

// Covers the fitting twice: called directly on a model without rows, which must leave the model as
// it is, and through the page's resize handling, where the two columns must fill the view.
TEST_F(Forms, TheNameTableFillsTheViewWidth)
{
    OTFCheckerName page;
    page.resize(682, 612);
    page.show();
    // The page's own model is empty: fitting does nothing to the columns.
    page.fitNameTable();
    EXPECT_EQ(page.nameModel().columnCount(), 2);
    EXPECT_EQ(page.nameModel().rowCount(), 0);
    // Its resize handling fits the shown table after each resize.
    page.resize(800, 612);
    // Lets the resize and whatever it has queued take effect before the header is measured.
    QApplication::processEvents();
    const QHeaderView *header = page.m_name_view->horizontalHeader();
    // Position plus size of section 1 is the right edge of the second and last column. Equal to
    // the viewport's width, it leaves neither a gap nor anything to scroll to.
    EXPECT_EQ(header->sectionPosition(1) + header->sectionSize(1), page.m_name_view->viewport()->width());
}

// Needs the path of a uic program in KYV_UIC. An unset variable and an empty one are treated
// alike, and the skip leaves the test at once.
TEST_F(Forms, UicCompilesEveryFormWithoutAWarning)
{
    const QString uic = qEnvironmentVariable("KYV_UIC");
    if (uic.isEmpty())
        GTEST_SKIP() << "KYV_UIC names no uic";
    const QDir forms(QStringLiteral(KYV_SOURCE_DIR "/src/checker"));
    const QStringList files = forms.entryList({QStringLiteral("*.ui")});
    // The count is exact, so adding or removing a form means changing it here. It also keeps a
    // wrong directory, which would give an empty list, from passing without a check.
    EXPECT_EQ(files.size(), 10);
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        QProcess process;
        // Given no output file, uic writes the header to standard output, so the run leaves
        // nothing in the source directory.
        process.start(uic, {forms.filePath(file)});
        // Waits up to ten seconds. The result is also false when the program could not be started,
        // and the assertion then ends the test before the exit code is read.
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitCode(), 0);
        // uic can print a warning and still exit with 0, so standard error is checked separately
        // and must be empty.
        EXPECT_EQ(QString::fromLocal8Bit(process.readAllStandardError()), QString());
        EXPECT_FALSE(process.readAllStandardOutput().isEmpty());
    }
}

} // namespace
