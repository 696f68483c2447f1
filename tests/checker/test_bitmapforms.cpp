/*
 * Tests the two bitmap windows, the function object behind them and the line edit dialog. Widget
 * trees are described as FormRow tables and compared by walkForm; the other tests drive live
 * widgets and look at values, focus order, signal connections, repaints and modality. bitmapForm
 * builds the table for both windows from one description, with a flag for what the second has in
 * addition. The tests share no widgets: each builds its own windows, and some must show them and
 * process events before sizes or paints can be checked.
 */
#include "formwalk.h"
#include "otfbitmapdisplay.h"
#include "otfbitmapdisplay2.h"
#include "otfbitmapfunction.h"
#include "qzovffcharacteritem.h"
#include "qzovffcharactermainwindow.h"
#include "ui_qzovlineeditdialog.h"
#include "viewerfixtures.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QSpacerItem>
#include <QTest>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace {

using BitmapForms = ViewerTest;
// Short names keep the row tables readable. D leaves a policy at the default of the widget's
// class.
constexpr int D = kDefaultPolicy;
constexpr int Fixed = QSizePolicy::Fixed;
constexpr int Preferred = QSizePolicy::Preferred;
constexpr int Maximum = QSizePolicy::Maximum;
constexpr int MinExpanding = QSizePolicy::MinimumExpanding;

// Gives a composed name a lifetime long enough for FormRow, which stores bare pointers. A deque
// does not move its elements on push_back, so pointers handed out earlier stay valid; in a vector,
// growth could move short strings and leave them dangling.
const char *keep(const std::string &name)
{
    static std::deque<std::string> names;
    names.push_back(name);
    return names.back().c_str();
}

// The metric rows: column layout, row layout, field, the row's place in its column.
struct MetricRow {
    const char *column, *row, *field;
    // Counts from 1, because a spacer takes index 0 of each metric column.
    int at;
};
// The field is used both as the label's text and inside the object names: "width" gives
// m_width_label and m_width_edit.
const MetricRow metricRows[] = {
    {"vboxLayout1", "hboxLayout3", "width", 1},        {"vboxLayout1", "hboxLayout4", "horiBearingX", 2},
    {"vboxLayout1", "hboxLayout5", "vertBearingX", 3}, {"vboxLayout2", "hboxLayout6", "height", 1},
    {"vboxLayout2", "hboxLayout7", "horiBearingY", 2}, {"vboxLayout2", "hboxLayout8", "vertBearingY", 3},
    {"vboxLayout3", "hboxLayout9", "horiAdvance", 1},  {"vboxLayout3", "hboxLayout10", "vertAdvance", 2},
};

// Builds the expected rows for either window. The form's object name is stored as a pointer in the
// rows, so it must outlive them; the callers pass literals.
std::vector<FormRow> bitmapForm(const char *form, bool second)
{
    const char *group = "m_glyphmetrics_groupbox", *view = "m_view_groupbox";
    // The number after the layout name is a place in a box layout, as column stays -1. Where sizes
    // policies or text follow, the -1, 1, 1 in between only repeats the defaults to reach those
    // later fields.
    std::vector<FormRow> rows = {
        {"vboxLayout", "QVBoxLayout", nullptr, "hboxLayout", 0},
        {"hboxLayout1", "QHBoxLayout", nullptr, "vboxLayout", 0},
        second ? FormRow{"m_CharView", "QZOVffCharacterView", form, "hboxLayout1", 0, -1, 1, 1, MinExpanding,
                         MinExpanding}
               : FormRow{"m_CharWidget", "QZOVffCharWidget", form, "hboxLayout1", 0, -1, 1, 1, MinExpanding,
                         MinExpanding},
        {"m_strike_scroll", "QScrollBar", form, "hboxLayout1", 1},
        {group, "QGroupBox", form, "vboxLayout", 1, -1, 1, 1, Preferred, Maximum, "Glyph Metrics"},
        {"vboxLayout1", "QVBoxLayout", nullptr, "hboxLayout2", 0},
        {"vboxLayout2", "QVBoxLayout", nullptr, "hboxLayout2", 1},
        {"vboxLayout3", "QVBoxLayout", nullptr, "hboxLayout2", 2},
        {"vboxLayout4", "QVBoxLayout", nullptr, "hboxLayout", 1},
        {"m_ttc_groupbox", "QGroupBox", form, "vboxLayout4", 0, -1, 1, 1, D, D, "TTC Selector"},
        {"m_ttc_combo", "QComboBox", "m_ttc_groupbox", "vboxLayout5", 0},
        {view, "QGroupBox", form, "vboxLayout4", 1, -1, 1, 1, D, D, "View"},
        {"m_ebdtbdat_label", "QLabel", view, "vboxLayout6", 0, -1, 1, 1, D, D, "Tables:"},
        {"m_ebdtbdat_combo", "QComboBox", view, "vboxLayout6", 1, -1, 1, 1, Preferred, Fixed},
        {"m_size_label", "QLabel", view, "vboxLayout6", 2, -1, 1, 1, D, D, "Sizes:"},
        {"m_size_combo", "QComboBox", view, "vboxLayout6", 3, -1, 1, 1, Preferred, Fixed},
        {"m_gid_label", "QLabel", view, "vboxLayout6", 4, -1, 1, 1, D, D, "Glyphs:"},
        {"m_gid_spinbox", "QSpinBox", view, "vboxLayout6", 5},
        {"m_zoom_label", "QLabel", view, "vboxLayout6", 6, -1, 1, 1, D, D, "Zoom:"},
        {"m_zoom_spinbox", "QSpinBox", view, "vboxLayout6", 7},
        {"m_outline_checkbox", "QCheckBox", view, "vboxLayout6", 8, -1, 1, 1, D, D, "Outline"},
    };
    // Each metric adds three rows: its row layout, the label at place 0 and the edit at place 1.
    // For "height" that is hboxLayout6 at place 1 of vboxLayout2, holding m_height_label and
    // m_height_edit.
    for (const MetricRow &m : metricRows) {
        const std::string field = m.field;
        rows.push_back({m.row, "QHBoxLayout", nullptr, m.column, m.at});
        // Only the width label has its policy spelled out as Preferred; the other labels are
        // compared with a fresh QLabel.
        const bool width = field == "width";
        rows.push_back({keep("m_" + field + "_label"), "QLabel", group, m.row, 0, -1, 1, 1, width ? Preferred : D,
                        width ? Preferred : D, m.field});
        rows.push_back({keep("m_" + field + "_edit"), "QLineEdit", group, m.row, 1, -1, 1, 1, Fixed, Fixed});
    }
    if (second) {
        // The buttons start at place 3, since the two group boxes take 0 and 1 and a spacer takes
        // 2.
        rows.push_back({"m_import_button", "QPushButton", form, "vboxLayout4", 3, -1, 1, 1, D, D, "Import BMP"});
        rows.push_back({"m_new_button", "QPushButton", form, "vboxLayout4", 4, -1, 1, 1, D, D, "New Strike..."});
    }
    return rows;
}

TEST_F(BitmapForms, BothWindowsBuildTheirWidgetsAsTheirTablesGiveThem)
{
    OTFBitmapDisplay first;
    OTFBitmapDisplay2 second;
    struct Case {
        QWidget *form;
        std::vector<FormRow> rows;
        // Items in the side column: two group boxes and a spacer make 3, and the second window's
        // two buttons make 5.
        int topItems;
    } cases[] = {
        {&first, bitmapForm("OTFBitmapDisplay", false), 3},
        {&second, bitmapForm("OTFBitmapDisplay2", true), 5},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.form->objectName().toStdString());
        ASSERT_NE(c.form->layout(), nullptr);
        EXPECT_EQ(c.form->layout()->objectName(), QStringLiteral("hboxLayout"));
        EXPECT_EQ(c.form->windowTitle(), QStringLiteral("OTF Bitmap Display"));
        EXPECT_EQ(c.form->size(), QSize(600, 360));
        EXPECT_EQ(c.form->minimumSize(), QSize(600, 360));
        // The walk finds objects by name, so spacers, margins and spacing are outside its reach
        // and are checked separately below.
        walkForm(c.form, c.rows);
        auto *side = c.form->findChild<QVBoxLayout *>(QStringLiteral("vboxLayout4"));
        ASSERT_EQ(side->count(), c.topItems);
        // The spacer under the groups takes the side column's extra height.
        QSpacerItem *spacer = side->itemAt(2)->spacerItem();
        ASSERT_NE(spacer, nullptr);
        EXPECT_EQ(spacer->sizeHint(), QSize(4, 4));
        EXPECT_EQ(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        // Each metric column starts with a spacer of its own.
        for (const char *column : {"vboxLayout1", "vboxLayout2", "vboxLayout3"}) {
            auto *layout = c.form->findChild<QVBoxLayout *>(QString::fromLatin1(column));
            ASSERT_NE(layout, nullptr);
            ASSERT_NE(layout->itemAt(0)->spacerItem(), nullptr) << column;
            EXPECT_EQ(layout->spacing(), 2);
            EXPECT_EQ(layout->contentsMargins(), QMargins(0, 0, 0, 0));
        }
        // QMargins takes left, top, right, bottom, so {6, 0, 6, 6} means no margin at the top.
        struct Margins {
            const char *layout;
            QMargins margins;
        } margins[] = {{"hboxLayout", {6, 6, 6, 6}}, {"hboxLayout2", {6, 0, 6, 6}}, {"vboxLayout5", {6, 0, 6, 6}},
                       {"vboxLayout6", {6, 0, 6, 6}}, {"vboxLayout", {0, 0, 0, 0}}, {"hboxLayout1", {0, 0, 0, 0}}};
        for (const Margins &m : margins) {
            auto *layout = c.form->findChild<QLayout *>(QString::fromLatin1(m.layout));
            ASSERT_NE(layout, nullptr) << m.layout;
            EXPECT_EQ(layout->contentsMargins(), m.margins) << m.layout;
            EXPECT_EQ(layout->spacing(), 2) << m.layout;
        }
    }
    // Frame style and scroll bar settings have no column in FormRow, so they are read from the
    // widgets directly.
    EXPECT_EQ(first.m_CharWidget->frameShape(), QFrame::StyledPanel);
    EXPECT_EQ(first.m_CharWidget->frameShadow(), QFrame::Raised);
    EXPECT_EQ(second.m_CharView->frameShape(), QFrame::StyledPanel);
    EXPECT_EQ(second.m_CharView->frameShadow(), QFrame::Raised);
    for (QScrollBar *bar : {first.m_strike_scroll, second.m_strike_scroll}) {
        EXPECT_EQ(bar->orientation(), Qt::Vertical);
        EXPECT_EQ(bar->focusPolicy(), Qt::StrongFocus);
    }
    for (QLabel *label : first.m_glyphmetrics_groupbox->findChildren<QLabel *>())
        EXPECT_EQ(label->alignment(), Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
}

// Both windows are fresh and never shown here, so the values read are those that construction
// leaves behind.
TEST_F(BitmapForms, TheControlsStartAtTheirRangesAndStepsBeforeTheWindowNarrowsThem)
{
    OTFBitmapDisplay first;
    OTFBitmapDisplay2 second;
    struct Case {
        const char *name;
        // Pointers to the same controls in both windows let one loop check the two alike.
        QSpinBox *zoom, *gid;
        QComboBox *sizes;
        QCheckBox *outline;
    } cases[] = {
        {"first", first.m_zoom_spinbox, first.m_gid_spinbox, first.m_size_combo, first.m_outline_checkbox},
        {"second", second.m_zoom_spinbox, second.m_gid_spinbox, second.m_size_combo, second.m_outline_checkbox},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.zoom->value(), 20);
        EXPECT_EQ(c.zoom->minimum(), -20);
        EXPECT_EQ(c.zoom->maximum(), 80);
        EXPECT_EQ(c.zoom->singleStep(), 5);
        // Stepping moves by 5 and stops at the ends.
        c.zoom->setValue(75);
        // From 75 the first step reaches 80 and the second has no effect, which shows that the
        // range does not wrap.
        c.zoom->stepUp();
        c.zoom->stepUp();
        EXPECT_EQ(c.zoom->value(), 80);
        // The same at the lower end: -15 steps to -20 and stays there.
        c.zoom->setValue(-15);
        c.zoom->stepDown();
        c.zoom->stepDown();
        EXPECT_EQ(c.zoom->value(), -20);
        EXPECT_EQ(c.gid->minimum(), 0);
        EXPECT_EQ(c.gid->maximum(), 65535);
        // setValue clamps instead of refusing, so 70000 ends up as the maximum, 65535.
        c.gid->setValue(70000);
        EXPECT_EQ(c.gid->value(), 65535);
        EXPECT_EQ(c.sizes->maxVisibleItems(), 25);
        EXPECT_FALSE(c.outline->isChecked());
    }
}

// Sizes depend on a real layout pass, so unlike the table tests this one shows the windows and
// resizes them.
TEST_F(BitmapForms, TheWindowsKeepTheirMinimumAndTheirMetricEditsSixtyWide)
{
    OTFBitmapDisplay first;
    OTFBitmapDisplay2 second;
    struct Case {
        QWidget *window;
        QWidget *glyphs;
        QGroupBox *metrics;
    } cases[] = {
        {&first, first.m_CharWidget, first.m_glyphmetrics_groupbox},
        {&second, second.m_CharView, second.m_glyphmetrics_groupbox},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window->objectName().toStdString());
        c.window->show();
        // Smaller than the minimum in both directions, so Qt holds the window at 600 by 360.
        c.window->resize(300, 200);
        EXPECT_EQ(c.window->size(), QSize(600, 360));
        // Negative until a first height is known, so the first size only records and the second
        // compares.
        int glyphHeight = -1;
        // Above the glyph cell's own height hint, which it keeps before the metrics do.
        for (QSize size : {QSize(600, 900), QSize(1200, 1300)}) {
            // Processing events delivers the resize, and activate() then carries out a layout pass
            // that is still pending, so the sizes read below are settled.
            c.window->resize(size);
            QApplication::processEvents();
            c.window->layout()->activate();
            for (QLineEdit *edit : c.metrics->findChildren<QLineEdit *>())
                EXPECT_EQ(edit->width(), 60) << edit->objectName().toStdString();
            // The extra height goes to the glyph area, not to the metrics.
            if (glyphHeight >= 0)
                EXPECT_EQ(c.glyphs->height() - glyphHeight, 1300 - 900);
            // The group box has a Maximum vertical policy, so its size hint is its upper limit.
            // From 900 to 1300 the window gains 400 pixels, and all of them must show up in the
            // glyph area.
            EXPECT_EQ(c.metrics->height(), c.metrics->sizeHint().height()) << size.height();
            glyphHeight = c.glyphs->height();
        }
        // Guards the width loop above, which would pass without checking a thing if the group box
        // held no edits.
        EXPECT_EQ(c.metrics->findChildren<QLineEdit *>().size(), 8);
    }
}

// The next widget Tab gives focus to: a spin box's own line edit is part of it.
QWidget *nextTabStop(QWidget *w)
{
    // The focus chain is a ring, so the walk ends when it comes back to the start. Widgets that
    // take focus by click only are passed over, as are children of the start widget.
    for (QWidget *n = w->nextInFocusChain(); n != w; n = n->nextInFocusChain())
        if ((n->focusPolicy() & Qt::TabFocus) && !w->isAncestorOf(n))
            return n;
    // Returned when nothing else accepts Tab, so the result is never null.
    return w;
}

TEST_F(BitmapForms, TabInTheSecondWindowRunsThroughTheMetricsRowByRow)
{
    OTFBitmapDisplay2 window;
    // The expected order goes across the metric columns, width then height, whereas the layout
    // holds them column by column.
    const QList<QWidget *> order = {
        window.m_strike_scroll,     window.m_width_edit,        window.m_height_edit,   window.m_horiBearingX_edit,
        window.m_horiBearingY_edit, window.m_horiAdvance_edit,  window.m_vertBearingX_edit,
        window.m_vertBearingY_edit, window.m_vertAdvance_edit,  window.m_ttc_combo,     window.m_ebdtbdat_combo,
        window.m_size_combo,        window.m_gid_spinbox,       window.m_zoom_spinbox,  window.m_outline_checkbox,
        window.m_import_button,     window.m_new_button};
    // Compares neighbours, so 17 widgets give 16 checks; what follows the last button is left
    // open.
    for (int i = 0; i + 1 < order.size(); ++i) {
        SCOPED_TRACE(order[i]->objectName().toStdString());
        EXPECT_EQ(nextTabStop(order[i]), order[i + 1]);
    }
    // The first window keeps the layout's order: height does not follow width.
    OTFBitmapDisplay first;
    // In the first column horiBearingX comes right below width, so it is next when the order
    // follows the layout.
    EXPECT_EQ(nextTabStop(first.m_width_edit), first.m_horiBearingX_edit);
}

TEST_F(BitmapForms, AFreshFunctionHoldsNoWidgetAndTurnsOnItsThreeActivities)
{
    // Declared outside the loop, so the scene and its item outlive every function built on them.
    QZOVffCharacterScene scene;
    // Runs once without an item and once with one. Only the second can have a format connection,
    // and disconnect proves it by returning true, which it does only when there was something to
    // remove.
    struct Case {
        const char *name;
        QZOVffCharacterItem *item;
    } cases[] = {{"no item", nullptr}, {"the scene's item", scene.characterItem()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OTFBitmapFunction function(c.item, nullptr, nullptr);
        EXPECT_EQ(function.characterItem(), c.item);
        // 0x244 has three bits set. Comparing the whole value also catches an extra activity that
        // none of the single queries below asks about.
        EXPECT_EQ(function.activities(), 0x244);
        EXPECT_TRUE(function.isMousePressActive());
        EXPECT_TRUE(function.isDragEnterActive());
        EXPECT_TRUE(function.isDropActive());
        EXPECT_FALSE(function.isMouseMoveActive());
        EXPECT_EQ(function.ttcGroup(), nullptr);
        EXPECT_EQ(function.ttcCombo(), nullptr);
        EXPECT_EQ(function.tableCombo(), nullptr);
        EXPECT_EQ(function.strikeCombo(), nullptr);
        EXPECT_EQ(function.strikeScroll(), nullptr);
        EXPECT_EQ(function.gidSpin(), nullptr);
        EXPECT_EQ(function.zoomSpin(), nullptr);
        EXPECT_EQ(function.outlineCheck(), nullptr);
        // The function keeps its eight metric edits by index; the order is spelled out in the test
        // of the second window.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(function.metricField(i), nullptr) << i;
        EXPECT_EQ(function.droppedImage(), nullptr);
        EXPECT_FALSE(function.autofill());
        EXPECT_TRUE(function.sizeTable().isNull());
        EXPECT_TRUE(function.strike().isNull());
        EXPECT_TRUE(function.droppedGlyphs().isEmpty());
        // With an item, the font's format changes reach the function.
        if (c.item)
            EXPECT_TRUE(QObject::disconnect(&c.item->fontReference(), qOverload<>(&QZOVffXNode::formatChanged),
                                            &function, &OTFBitmapFunction::watchFormat));
    }
}

// Checks first that the getters return the window's own controls, then that the signals are
// connected. The second part takes the connections apart, so it has to come last for this window.
TEST_F(BitmapForms, TheSecondWindowHandsItsControlsToItsFunction)
{
    OTFBitmapDisplay2 window;
    OTFBitmapFunction *function = window.bitmapFunction();
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->characterItem(), window.characterScene()->characterItem());
    EXPECT_EQ(window.m_CharView->scene(), window.characterScene());
    // As a QObject child, the scene is deleted together with the window.
    EXPECT_EQ(window.characterScene()->parent(), &window);
    EXPECT_EQ(function->ttcGroup(), window.m_ttc_groupbox);
    EXPECT_EQ(function->ttcCombo(), window.m_ttc_combo);
    EXPECT_EQ(function->tableCombo(), window.m_ebdtbdat_combo);
    EXPECT_EQ(function->strikeCombo(), window.m_size_combo);
    EXPECT_EQ(function->strikeScroll(), window.m_strike_scroll);
    EXPECT_EQ(function->gidSpin(), window.m_gid_spinbox);
    EXPECT_EQ(function->zoomSpin(), window.m_zoom_spinbox);
    EXPECT_EQ(function->outlineCheck(), window.m_outline_checkbox);
    // This order defines the indices of metricField: 0 is width, 1 is height, and so on up to 7
    // for vertAdvance.
    QLineEdit *const metrics[] = {window.m_width_edit,       window.m_height_edit,       window.m_horiBearingX_edit,
                                  window.m_horiBearingY_edit, window.m_horiAdvance_edit,  window.m_vertBearingX_edit,
                                  window.m_vertBearingY_edit, window.m_vertAdvance_edit};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(function->metricField(i), metrics[i]) << i;
    // Each control reaches its slot exactly once: a connection can be undone once.
    using F = OTFBitmapFunction;
    // The signals and slots differ in type, so each disconnect call is wrapped in a lambda to fit
    // one table. The lambdas capture by reference and must run while the window is alive.
    struct Link {
        const char *name;
        std::function<bool()> disconnect;
    } links[] = {
        {"ttc", [&] { return QObject::disconnect(window.m_ttc_combo, &QComboBox::activated, function, &F::setFontindex); }},
        {"tables",
         [&] { return QObject::disconnect(window.m_ebdtbdat_combo, &QComboBox::activated, function, &F::fitToEbdtBdatIndex); }},
        {"sizes",
         [&] { return QObject::disconnect(window.m_size_combo, &QComboBox::activated, function, &F::fitToSizeIndex); }},
        {"strike",
         [&] { return QObject::disconnect(window.m_strike_scroll, &QScrollBar::valueChanged, function, &F::fitToStrikeIndex); }},
        {"gid", [&] { return QObject::disconnect(window.m_gid_spinbox, &QSpinBox::valueChanged, function, &F::setNextGid); }},
        {"zoom",
         [&] { return QObject::disconnect(window.m_zoom_spinbox, &QSpinBox::valueChanged, function, &F::fitToZoomIndex); }},
        {"outline",
         [&] { return QObject::disconnect(window.m_outline_checkbox, &QCheckBox::toggled, function, &F::updateShowflags); }},
        {"import",
         [&] { return QObject::disconnect(window.m_import_button, &QPushButton::clicked, function, &F::importBmpFile); }},
        {"new", [&] { return QObject::disconnect(window.m_new_button, &QPushButton::clicked, function, &F::newStrike); }},
    };
    for (const Link &l : links) {
        // Returns true only if this signal was connected to this very slot, so a control wired to
        // a different slot fails here.
        EXPECT_TRUE(l.disconnect()) << l.name;
        EXPECT_FALSE(l.disconnect()) << l.name;
    }

    // Widgets left null are skipped: only the given ones are connected.
    OTFBitmapFunction alone(nullptr, nullptr);
    // Two controls are enough to show that a partial set works: the size combo and the zoom spin
    // box are given and the rest are null.
    QComboBox sizes;
    QSpinBox zoom;
    // The arguments are positional: the strike combo is the fourth of sixteen and the zoom spin
    // box the seventh. A swapped pair of the same type would compile, so the getters below confirm
    // where each one went.
    alone.setWidgets(nullptr, nullptr, nullptr, &sizes, nullptr, nullptr, &zoom, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(alone.strikeCombo(), &sizes);
    EXPECT_EQ(alone.zoomSpin(), &zoom);
    EXPECT_EQ(alone.ttcCombo(), nullptr);
    EXPECT_TRUE(QObject::disconnect(&sizes, &QComboBox::activated, &alone, &F::fitToSizeIndex));
    EXPECT_TRUE(QObject::disconnect(&zoom, &QSpinBox::valueChanged, &alone, &F::fitToZoomIndex));
}

// Covers destruction with no image, with one, and after a second has taken the place of the first.
TEST_F(BitmapForms, AFunctionFreesTheDroppedImageItHoldsOnce)
{
    struct Case {
        const char *name;
        int images;
    } cases[] = {{"never had one", 0}, {"holds one", 1}, {"replaced one", 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Held by pointer so that the destructor can be run at a chosen point, inside the trace of
        // its case.
        auto function = std::make_unique<OTFBitmapFunction>(nullptr, nullptr);
        // The function takes over each image, so nothing is deleted here. The widths tell them
        // apart: with two images they are 8 and 9, and the one held must be 8 + 2 - 1 = 9 wide.
        for (int i = 0; i < c.images; ++i)
            function->setDroppedImage(new QImage(8 + i, 8, QImage::Format_Mono));
        if (c.images)
            EXPECT_EQ(function->droppedImage()->width(), 8 + c.images - 1);
        // The sanitizer sees an image freed twice or never.
        function.reset();
    }
}

TEST_F(BitmapForms, TheGlyphCellRepaintsAtOnceForANewPixelSize)
{
    OTFBitmapDisplay window;
    window.show();
    // A window that is not yet exposed gets no paint events, so counting before this point would
    // prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    struct Counter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // Adds 1 for a paint event and 0 for others. Returning false lets the event go on to
            // the widget, which still paints itself.
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    window.m_CharWidget->installEventFilter(&counter);
    // Flushes the paints left over from showing the window, so they are not credited to the first
    // pixel size.
    QApplication::processEvents();
    for (QSize size : {QSize(12, 12), QSize(16, 20)}) {
        // Taken anew for each size, so each change must cause a paint of its own.
        const int before = counter.paints;
        window.m_CharWidget->setPixelSize(size.width(), size.height());
        // Qt delivers scheduled repaints through the event loop. The check asks for at least one
        // more paint and not an exact number, since a change may cause several.
        QApplication::processEvents();
        EXPECT_GT(counter.paints, before) << size.width();
    }
}

TEST_F(BitmapForms, TheLineEditDialogShowsItsPlaceholdersAndFollowsItsVisibleWidgets)
{
    // The dialog needs a parent window for its window modality to have something to block.
    QWidget parent;
    QDialog dialog(&parent);
    Ui::QZOVLineEditDialog form;
    form.setupUi(&dialog);
    // The dialog is no QZOVffDisplay, so formOf stops at it as the nearest window and does not
    // climb on to the parent. The parent name in these rows is the object name that setupUi gives
    // the dialog.
    const std::vector<FormRow> rows = {
        {"horizontalLayout", "QHBoxLayout", nullptr, "verticalLayout", 0},
        {"m_label", "QLabel", "QZOVLineEditDialog", "horizontalLayout", 0, -1, 1, 1, Preferred, Preferred,
         "Do something with line edit text:"},
        {"m_edit", "QLineEdit", "QZOVLineEditDialog", "horizontalLayout", 1, -1, 1, 1, Preferred, Fixed, ""},
        {"m_checkbox", "QCheckBox", "QZOVLineEditDialog", "verticalLayout", 1, -1, 1, 1, D, D,
         "Choose another option"},
        {"m_info_label", "QLabel", "QZOVLineEditDialog", "verticalLayout", 2, -1, 1, 1, D, D,
         "Some additional information, e.g. on keyboard modifiers."},
        {"buttonBox", "QDialogButtonBox", "QZOVLineEditDialog", "verticalLayout", 3},
    };
    walkForm(&dialog, rows);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("QZOVLineEditDialog"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Line Edit Dialog"));
    EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(dialog.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    // With this constraint the layout itself fixes the dialog at its size hint, which is what
    // makes the height follow the visible widgets below.
    EXPECT_EQ(form.verticalLayout->sizeConstraint(), QLayout::SetFixedSize);
    EXPECT_FALSE(form.m_checkbox->isChecked());
    EXPECT_EQ(form.buttonBox->orientation(), Qt::Horizontal);
    EXPECT_EQ(form.buttonBox->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    // The user cannot resize it; hiding a line makes it shorter.
    parent.show();
    dialog.show();
    QApplication::processEvents();
    // Equal minimum and maximum leave no room for resizing.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    // The height with every line visible, the reference for the cases below.
    const int full = dialog.height();
    struct Case {
        const char *name;
        bool checkbox, info;
    } cases[] = {{"no check box", false, true}, {"no information", true, false}, {"neither", false, false}};
    // Each case sets both widgets, so none depends on what the one before it left hidden.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        form.m_checkbox->setVisible(c.checkbox);
        form.m_info_label->setVisible(c.info);
        // Applies the new size at once instead of waiting for the posted layout request.
        dialog.layout()->activate();
        EXPECT_LT(dialog.height(), full);
        // With both lines hidden the dialog must lose more than the check box's height alone,
        // which shows that the second line gives up its space too.
        if (!c.checkbox && !c.info)
            EXPECT_LT(dialog.height(), full - form.m_checkbox->sizeHint().height());
    }
    // Bringing both lines back must restore the first height exactly, so hiding leaves nothing
    // behind.
    form.m_checkbox->show();
    form.m_info_label->show();
    dialog.layout()->activate();
    EXPECT_EQ(dialog.height(), full);
    dialog.hide();
}

TEST_F(BitmapForms, TheLineEditDialogEndsAcceptedOnOkAndRejectedOnCancel)
{
    // The second window has no tie to the dialog and serves as the control: window modality must
    // leave it usable.
    QWidget parent, outside;
    // Qt tells each window it blocks and unblocks.
    struct Blocked : QObject {
        // Follows the latest of the two events, so it tells whether the window is blocked now, not
        // whether it ever was.
        bool blocked = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::WindowBlocked)
                blocked = true;
            if (event->type() == QEvent::WindowUnblocked)
                blocked = false;
            return false;
        }
    } parentBlocked, outsideBlocked;
    parent.installEventFilter(&parentBlocked);
    outside.installEventFilter(&outsideBlocked);
    // Closing the window ends it as Cancel does.
    constexpr QDialogButtonBox::StandardButton closeWindow = QDialogButtonBox::NoButton;
    // NoButton stands for the case without a click, in which the dialog is closed directly.
    struct Case {
        QDialogButtonBox::StandardButton button;
        int result;
    } cases[] = {{QDialogButtonBox::Ok, QDialog::Accepted},
                 {QDialogButtonBox::Cancel, QDialog::Rejected},
                 {closeWindow, QDialog::Rejected}};
    parent.show();
    outside.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.result);
        // A new dialog for each case, so no result or text carries over; the two event filters
        // stay and must be back at unblocked after each round.
        QDialog dialog(&parent);
        Ui::QZOVLineEditDialog form;
        form.setupUi(&dialog);
        form.m_edit->setText(QStringLiteral("12"));
        // open() returns at once, whereas exec() would run its own event loop and hold the test
        // here.
        dialog.open();
        // Window-modal: its parent's window is blocked, another window not.
        EXPECT_TRUE(parentBlocked.blocked);
        EXPECT_FALSE(outsideBlocked.blocked);
        // open() resets the result to 0, which is also the value of Rejected. With -1 in its
        // place, the check below passes only if ending the dialog really sets a result.
        dialog.setResult(-1);
        if (c.button == closeWindow)
            dialog.close();
        else
            form.buttonBox->button(c.button)->click();
        // Ending the dialog also hides it, and hiding a modal dialog is what unblocks its parent.
        EXPECT_EQ(dialog.result(), c.result);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(parentBlocked.blocked);
        // The text stays readable after either outcome, so a caller can fetch it once the dialog
        // has ended.
        EXPECT_EQ(form.m_edit->text(), QStringLiteral("12"));
    }
}

} // namespace
