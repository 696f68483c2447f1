#include "viewerfixtures.h"
#include "qzovffcharwidget.h"
#include "qzovfffile.h"
#include "qzovfffont.h"
#include "qzovfffontwidget.h"
#include "qzovffotf.h"
#include "qzovglyphimage.h"
#include "qzovplaintarget.h"
#include "qzovwheelstepper.h"
#include "realfonts.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <climits>

namespace {

TEST(FontLayout, GridGeometryFollowsColumnsMinimumWidthAndAspect)
{
    struct Case {
        int columns;
        QRect rect;
        int cols, rows, w, h;
    } cases[] = {
        // Ten columns of 50 in 500 pixels; 5 rows of 50 fill 230 pixels.
        {10, QRect(0, 0, 500, 230), 10, 5, 50, 50},
        // Columns narrower than 40 are widened: 300 / 40 = 7 columns of 42.
        {10, QRect(0, 0, 300, 300), 7, 8, 42, 42},
        // Narrower than 40: no column at all.
        {10, QRect(0, 0, 39, 300), 0, 0, 0, 0},
        // The height caps the width so that one row fits.
        {2, QRect(0, 0, 400, 60), 2, 1, 60, 60},
        // No columns asked: one column of the whole width, capped.
        {0, QRect(5, 7, 100, 100), 1, 1, 100, 100},
        // Nothing to lay out in.
        {10, QRect(0, 0, 500, 0), 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        QZOVffFontLayout layout;
        layout.setLayout(c.columns, 5, 0x20C091, QString());
        layout.computeGrid(c.rect, 40);
        EXPECT_EQ(layout.columnCount(), c.cols) << c.rect.width() << "x" << c.rect.height();
        EXPECT_EQ(layout.rowCount(), c.rows) << c.rect.width() << "x" << c.rect.height();
        EXPECT_EQ(layout.cellWidth(), c.w) << c.rect.width() << "x" << c.rect.height();
        EXPECT_EQ(layout.cellHeight(), c.h) << c.rect.width() << "x" << c.rect.height();
        if (c.cols)
            EXPECT_EQ(layout.origin(), c.rect.topLeft());
    }
    // Without a font the cells are square.
    EXPECT_EQ(QZOVffFontLayout().cellAspect(), 1.0);
}

TEST(FontLayout, HitTestsCellsInsideTheGridOnly)
{
    QZOVffFontLayout layout;
    layout.computeGrid(QRect(10, 20, 500, 230), 40);
    int row = -1, column = -1;
    EXPECT_EQ(layout.cellAt(QPointF(10 + 75, 20 + 120), &row, &column), QRectF(60, 120, 50, 50));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 1);
    for (const QPointF &p : {QPointF(5, 30), QPointF(30, 15), QPointF(600, 30), QPointF(30, 20 + 5 * 50 + 1)})
        EXPECT_TRUE(layout.cellAt(p, &row, &column).isNull()) << p.x() << "," << p.y();
}

using FontGrid = ViewerTest;

// A grid of a single-font file by glyph index or by its Unicode cmap.
struct Grid {
    QZOVffOTF font{QString::fromLatin1(kDejaVuSans), 1};
    QZOVffFontWidget widget;
    Grid(int width, int height)
    {
        widget.resize(width, height);
        widget.show();
        widget.setFontInfo(&font, 0);
    }
    QZOVffFont &f() { return font; }
    int unicodeCombo() { return f().unicodeKey(0) + 1; }
};

// A font of n glyphs, glyph id = char index, with the default font box.
class CountFont : public QZOVffFile, public QZOVffFont
{
public:
    explicit CountFont(int n) : QZOVffFile(QStringLiteral("/fonts/count.otf")), count(n) { setFileKind(11); }
    int fontCount() override { return -1; }
    int glyphCount(int fontIndex) override { return fontIndex == 0 ? count : 0; }
    ZOVGid gid(int charIndex, int fontIndex) override
    {
        return fontIndex == 0 && charIndex >= 0 && charIndex < count ? ZOVGid(uint32_t(charIndex)) : ZOVGid();
    }
    int charIndex(ZOVGid g, int fontIndex) override
    {
        return fontIndex == 0 && g.number() >= 0 && g.number() < count ? int(g.number()) : -1;
    }
    int count;
};

TEST(FontLayout, ScrollRangeLetsTheLastRowComeInFull)
{
    // Entries over 10 columns of 50 pixels, in a rectangle of `rows` rows
    // (the last partly visible).
    struct Case {
        int entries, rows, maximum, page;
    } cases[] = {
        {300, 12, 19, 10}, // 30 rows, 12 visible
        {300, 3, 28, 1},   // three rows or fewer step by one row
        {300, 4, 27, 2},
        {95, 12, 0, 10},   // fewer entries than cells
        {0, 12, 0, 10},
    };
    for (const Case &c : cases) {
        CountFont font(c.entries);
        QZOVffFontLayout layout;
        layout.setFontInfo(&font, 0);
        // The default font box: cells as high as wide.
        ASSERT_EQ(layout.cellAspect(), 1.0);
        layout.computeGrid(QRect(0, 0, 500, 50 * (c.rows - 1) + 1), 40);
        ASSERT_EQ(layout.rowCount(), c.rows);
        int maximum = -1, page = -1;
        layout.scrollRange(&maximum, &page);
        EXPECT_EQ(maximum, c.maximum) << c.entries << " " << c.rows;
        EXPECT_EQ(page, c.page) << c.entries << " " << c.rows;
    }
}

TEST_F(FontGrid, FewerEntriesThanCellsHideTheRestAndAResizeKeepsTheScrollShare)
{
    CountFont font(1000);
    QZOVffFontWidget w;
    w.resize(520, 300);
    w.show();
    w.setFontInfo(&font, 0);
    QScrollBar *bar = w.scrollBar();
    ASSERT_GT(bar->maximum(), 10);
    bar->setValue(bar->maximum() / 2);
    const double share = double(bar->value()) / bar->maximum();
    w.resize(520, 200);
    EXPECT_NEAR(double(bar->value()) / bar->maximum(), share, 0.05);
    EXPECT_EQ(w.cell(0)->glyphId(), bar->value() * w.columnCount());
    // The tail of the list.
    font.count = 15;
    w.updateDisplay();
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);
    for (int k = 0; k < w.columnCount() * w.rowCount(); ++k)
        EXPECT_EQ(w.cell(k)->isHidden(), k >= 15) << k;
}

TEST_F(FontGrid, CellsShowTheEntriesOfTheScrolledRowsAndHideTheRest)
{
    Grid grid(520, 300);
    QZOVffFontWidget &w = grid.widget;
    w.setFontEncoding(grid.unicodeCombo());
    ASSERT_TRUE(w.hasEncoding());
    // A code range: the capitals.
    ZOVIndexSelection capitals;
    capitals.addRange(0x41, 0x5A);
    w.setCodeSelection(capitals);
    ASSERT_EQ(w.entryCount(), 26u);
    const int cells = w.columnCount() * w.rowCount();
    ASSERT_GE(cells, 26);
    for (int k = 0; k < cells; ++k) {
        QZOVffCharWidget *cell = w.cell(k);
        ASSERT_NE(cell, nullptr) << k;
        if (k < 26) {
            EXPECT_FALSE(cell->isHidden()) << k;
            EXPECT_EQ(cell->glyphId(), grid.f().gidOfUnicode(uint32_t(0x41 + k), 0).number()) << k;
        } else {
            // Unused cells are hidden and let go of the font.
            EXPECT_TRUE(cell->isHidden()) << k;
            EXPECT_EQ(cell->fontNode(), nullptr) << k;
        }
    }
    EXPECT_EQ(w.scrollBar()->maximum(), 0);

    // Codes past the cmap: an empty grid.
    ZOVIndexSelection past;
    past.addRange(0x10FFF0, 0x10FFFF);
    w.setCodeSelection(past);
    EXPECT_EQ(w.entryCount(), 0u);
    EXPECT_TRUE(w.cell(0)->isHidden());

    // Glyph index order scrolls by rows.
    w.setCodeSelection(ZOVIndexSelection());
    w.setFontEncoding(0);
    EXPECT_FALSE(w.hasEncoding());
    ASSERT_GT(w.scrollBar()->maximum(), 2);
    w.scrollBar()->setValue(2);
    EXPECT_EQ(w.cell(0)->glyphId(), int(grid.f().gidNumber(2 * w.columnCount(), 0)));
    w.setTopRow(3);
    EXPECT_EQ(w.scrollBar()->value(), 3);
    EXPECT_EQ(w.cell(1)->glyphId(), int(grid.f().gidNumber(3 * w.columnCount() + 1, 0)));
}

// The cells lay their glyph images on the background the toolkit has just
// filled them with (white, or the highlight of a selected cell), and their
// lines straight into the image's pixels: the screen is the one the
// toolkit's own drawing of every image and line gives, scrolled too.
TEST_F(FontGrid, CellsPaintedStraightIntoTheScreenEqualTheToolkitsDrawing)
{
    Grid grid(620, 330);
    QZOVffFontWidget &w = grid.widget;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    int listIndex = -1;
    ASSERT_TRUE(w.entryInfo(37, nullptr, nullptr, nullptr, nullptr, &listIndex));
    w.updateHiliteSelection(listIndex);
    for (const int row : {3, 0}) {
        w.scrollBar()->setValue(row);
        QImage screens[2];
        const long laid = QZOVGlyphImage::laidOnPaperCount();
        for (int way = 0; way < 2; ++way) {
            QZOVGlyphImage::setDrawnByToolkitAlways(way == 1);
            setPlainRasterTargetRefused(way == 1);
            screens[way] = QImage(w.size(), QImage::Format_ARGB32_Premultiplied);
            screens[way].fill(Qt::transparent);
            w.render(&screens[way]);
        }
        QZOVGlyphImage::setDrawnByToolkitAlways(false);
        setPlainRasterTargetRefused(false);
        EXPECT_GE(QZOVGlyphImage::laidOnPaperCount() - laid, w.columnCount() * w.rowCount() / 2) << row;
        EXPECT_TRUE(screens[0] == screens[1]) << "top row " << row;
    }
}

TEST_F(FontGrid, ColumnsBelowOneCountAsOneAndEncodingComboIndicesShiftByOne)
{
    Grid grid(520, 300);
    QZOVffFontWidget &w = grid.widget;
    for (int n : {0, -5, 1}) {
        w.setColumns(7);
        w.setColumns(n);
        EXPECT_EQ(w.columns(), 1) << n;
        EXPECT_EQ(w.columnCount(), 1) << n;
    }
    const int encodings = grid.f().encodingCount(0);
    ASSERT_GE(encodings, 3);
    w.setFontEncoding(3);
    EXPECT_EQ(w.fontEncoding(), 2);
    w.setFontEncoding(0);
    EXPECT_EQ(w.fontEncoding(), -1);
    w.setFontEncoding(-4);
    EXPECT_EQ(w.fontEncoding(), -1);
}

TEST_F(FontGrid, WithoutAFontTheGridIsEmptyAndAClosedFileIsForgotten)
{
    QZOVffFontWidget w;
    w.resize(400, 300);
    w.show();
    EXPECT_EQ(w.cellAspect(), 1.0);
    EXPECT_EQ(w.windowTitle(), QString());
    for (int k = 0; k < w.columnCount() * w.rowCount(); ++k)
        EXPECT_TRUE(w.cell(k)->isHidden());
    w.grab();

    auto font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans), 1);
    w.setFontInfo(font.get(), 0);
    EXPECT_EQ(w.windowTitle(), font->filePath() + QStringLiteral(" (read only)"));
    EXPECT_FALSE(w.cell(0)->isHidden());
    font.reset();
    EXPECT_EQ(w.fileNode(), nullptr);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("no font file selected"));
    EXPECT_TRUE(w.cell(0)->isHidden());
    EXPECT_EQ(w.entryCount(), 0u);
    w.grab();
}

TEST_F(FontGrid, PressesReportListIndicesOfEntriesOnly)
{
    Grid grid(520, 300);
    QZOVffFontWidget &w = grid.widget;
    w.setFontEncoding(grid.unicodeCombo());
    ZOVIndexSelection capitals;
    capitals.addRange(0x41, 0x5A);
    w.setCodeSelection(capitals);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QSignalSpy pressed(&w, &QZOVffFontWidget::charWidgetPressed);
    const QRectF second = w.cellRect(0, 1);
    QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, second.center().toPoint() + w.container()->pos());
    ASSERT_EQ(pressed.count(), 1);
    int listIndex = -1;
    ASSERT_TRUE(w.entryInfo(1, nullptr, nullptr, nullptr, nullptr, &listIndex));
    EXPECT_EQ(pressed.at(0).at(0).toInt(), listIndex);
    // Below the last entry, and with the middle button: nothing.
    const QRectF empty = w.cellRect(w.rowCount() - 1, w.columnCount() - 1);
    QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, empty.center().toPoint() + w.container()->pos());
    QTest::mouseClick(&w, Qt::MiddleButton, Qt::NoModifier, second.center().toPoint() + w.container()->pos());
    EXPECT_EQ(pressed.count(), 1);

    // A click highlights the entry's cell.
    QSignalSpy hilite(&w, &QZOVffFontWidget::hiliteSelectionChanged);
    w.updateHiliteSelection(listIndex);
    EXPECT_EQ(hilite.count(), 1);
    EXPECT_TRUE(w.cell(1)->isSelected());
    EXPECT_FALSE(w.cell(0)->isSelected());
}

TEST_F(FontGrid, ACollectionMemberThatGoesAwayLeavesAnEmptyGrid)
{
    QZOVffOTF collection(QString::fromLatin1(kUmingCollection), 1);
    const int members = collection.fontCount();
    ASSERT_GE(members, 2);
    QZOVffFontWidget w;
    w.resize(400, 300);
    w.show();
    w.setFontInfo(&collection, members - 1);
    EXPECT_GT(w.entryCount(), 0u);
    EXPECT_FALSE(w.cell(0)->isHidden());
    // A member index past the collection: no glyphs, no crash.
    w.setFontIndex(members + 3);
    EXPECT_EQ(w.entryCount(), 0u);
    EXPECT_TRUE(w.cell(0)->isHidden());
    w.grab();
}

} // namespace

namespace {

// The wheel's steps on a scroll bar of 0 to 100 (single step 1, page 10),
// three lines a notch.
TEST_F(FontGrid, TheWheelStepsByRowsAndWithShiftByPages)
{
    QApplication::setWheelScrollLines(3);
    struct Turn {
        int dy, dx;
        Qt::KeyboardModifiers modifiers;
    };
    struct Case {
        const char *what;
        int start;
        std::vector<Turn> turns;
        int value;
        bool taken; // by the last turn
    } cases[] = {
        {"a notch down", 50, {{-120, 0, {}}}, 53, true},
        {"a notch up", 50, {{120, 0, {}}}, 47, true},
        {"two notches at once", 50, {{-240, 0, {}}}, 56, true},
        {"Shift: a page", 50, {{-120, 0, Qt::ShiftModifier}}, 60, true},
        {"Shift up: a page", 50, {{120, 0, Qt::ShiftModifier}}, 40, true},
        {"Shift turned sideways", 50, {{0, -120, Qt::ShiftModifier}}, 60, true},
        {"eighths of a notch add up", 50, {{-15, 0, {}}, {-15, 0, {}}, {-15, 0, {}}, {-15, 0, {}},
                                          {-15, 0, {}}, {-15, 0, {}}, {-15, 0, {}}, {-15, 0, {}}}, 53, true},
        {"less than a row is kept", 50, {{-20, 0, {}}}, 50, true},
        {"turning back drops what was kept", 50, {{-39, 0, {}}, {40, 0, {}}}, 49, true},
        {"stops at the end", 99, {{-120, 0, {}}}, 100, true},
        {"at the end it goes on", 100, {{-120, 0, {}}}, 100, false},
        {"at the top it goes on", 0, {{120, 0, {}}}, 0, false},
        {"no turn", 50, {{0, 0, {}}}, 50, false},
    };
    for (const Case &c : cases) {
        QScrollBar bar(Qt::Vertical);
        bar.setRange(0, 100);
        bar.setPageStep(10);
        bar.setValue(c.start);
        QZOVWheelStepper stepper(&bar, nullptr);
        bool taken = false;
        for (const Turn &t : c.turns) {
            QWheelEvent e(QPointF(), QPointF(), QPoint(), QPoint(t.dx, t.dy), Qt::NoButton, t.modifiers,
                          Qt::NoScrollPhase, false);
            taken = stepper.wheel(&e);
        }
        EXPECT_EQ(bar.value(), c.value) << c.what;
        EXPECT_EQ(taken, c.taken) << c.what;
    }
    // A disabled bar takes nothing.
    QScrollBar bar(Qt::Vertical);
    bar.setRange(0, 100);
    bar.setEnabled(false);
    QZOVWheelStepper stepper(&bar, nullptr);
    QWheelEvent e(QPointF(), QPointF(), QPoint(), QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    EXPECT_FALSE(stepper.wheel(&e));
    EXPECT_EQ(bar.value(), 0);
}

// The wheel over any cell scrolls the grid, and the cells show the rows it
// scrolled to; past the last row the grid leaves the wheel to its window.
TEST_F(FontGrid, TheWheelOverTheCellsScrollsTheGrid)
{
    QApplication::setWheelScrollLines(3);
    CountFont font(1000);
    QZOVffFontWidget w;
    w.resize(520, 300);
    w.show();
    w.setFontInfo(&font, 0);
    QScrollBar *bar = w.scrollBar();
    ASSERT_GT(bar->maximum(), 20);
    ASSERT_GT(bar->pageStep(), 1);
    const int columns = w.columnCount();
    QZOVffCharWidget *last = w.cell(columns * w.rowCount() - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(turnWheel(w.cell(0), -120));
    EXPECT_EQ(bar->value(), 3);
    EXPECT_EQ(w.cell(0)->glyphId(), 3 * columns);
    EXPECT_TRUE(turnWheel(last, -120, Qt::ShiftModifier));
    EXPECT_EQ(bar->value(), 3 + bar->pageStep());
    EXPECT_EQ(w.cell(0)->glyphId(), (3 + bar->pageStep()) * columns);
    EXPECT_TRUE(turnWheel(w.cell(1), 120));
    EXPECT_EQ(bar->value(), bar->pageStep());
    // The scroll bar itself still takes the wheel.
    EXPECT_TRUE(turnWheel(bar, 120));
    EXPECT_EQ(bar->value(), bar->pageStep() - 3);
    bar->setValue(bar->maximum());
    EXPECT_FALSE(turnWheel(w.cell(0), -120));
    EXPECT_EQ(bar->value(), bar->maximum());
}

} // namespace
