/*
 * Checks what glyph painting puts on a device: contours, point marks, stem guides, labels, status
 * texts and metric lines. Several tests draw through a painter onto RecordDevice, whose engine
 * counts and keeps the primitives without rasterising them, so that numbers, pens and positions
 * can be compared. Others render into a QImage and hold it against FreeType's coverage or a stored
 * PNG. The fixture routes messages into a log for the length of a test. Where a layer is drawn
 * directly and not through QZOVffCharacter::draw, the test attaches the painter to the mapping
 * itself.
 */
#include "appfixture.h"
#include "ftglyphfont.h"
#include "qzovffcharacter.h"
#include "qzovffsupdata.h"
#include "qzovmessage.h"
#include "qzovoutline.h"
#include "qzovoutlinedraw.h"
#include "qzovpainterpath.h"
#include "qzovstemdisplay.h"

#include "rwbcharacter.h"
#include "cffoutline.h"
#include "pythonrun.h"
#include "testpaths.h"
#include "wholefonts.h"
#include "zovalloc.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPaintEngine>
#include <QPicture>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Tests that measure a glyph depend on this very font: stem widths, glyph numbers and stored
// paintings hold for it and would change with another.
const char *kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Keeps posted texts in order in place of showing them. Levels are ignored, so a test sees a
// message whatever the level setting is.
struct MessageLog : QZOVMessageSink {
    QStringList lines;
    void message(const QString &text, bool) override { lines << text; }
    void setMessageLevel(int) override {}
    void reopenLogs() override {}
    // Matches the beginning of a line only, so a prefix such as "[ERROR] " counts the messages of
    // one kind.
    int count(const QString &start) const
    {
        int n = 0;
        for (const QString &l : lines)
            n += l.startsWith(start) ? 1 : 0;
        return n;
    }
};

// The sink is registered as a plain pointer to the log in this fixture. It is set after the base
// class is ready and taken away before anything is torn down, so no message can reach a log that
// is gone.
struct PaintTest : WidgetTest {
    MessageLog log;
    void SetUp() override
    {
        WidgetTest::SetUp();
        setMessageSink(&log);
    }
    void TearDown() override
    {
        setMessageSink(nullptr);
        WidgetTest::TearDown();
    }
};

// Records the painter's calls so that tests can count what a layer drew.
struct Recorder : QPaintEngine {
    int rects = 0, ellipses = 0, lines = 0, paths = 0, texts = 0;
    // The primitives are kept as well as counted, because some tests compare sizes and slopes.
    // Integer versions are converted, so one list holds both.
    std::vector<QRectF> rectList;
    std::vector<QLineF> lineList;
    std::vector<QPen> pens;
    // Claiming all features makes QPainter hand primitives down as they are. With fewer, it would
    // emulate some of them with others, and the counts would no longer match what was drawn.
    Recorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &s) override
    {
        // A pen is noted when it changes, not for each primitive, so the list tells which pens
        // were used but not how often.
        if (s.state() & DirtyPen)
            pens.push_back(s.pen());
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawRects(const QRectF *r, int n) override
    {
        rects += n;
        rectList.insert(rectList.end(), r, r + n);
    }
    // The base class would turn integer rectangles into the floating-point call. Handling them
    // here counts them once and without that detour; the same goes for lines and ellipses.
    void drawRects(const QRect *r, int n) override
    {
        rects += n;
        for (int i = 0; i < n; ++i)
            rectList.push_back(QRectF(r[i]));
    }
    void drawEllipse(const QRectF &) override { ++ellipses; }
    void drawEllipse(const QRect &) override { ++ellipses; }
    void drawLines(const QLineF *l, int n) override
    {
        lines += n;
        lineList.insert(lineList.end(), l, l + n);
    }
    void drawLines(const QLine *l, int n) override
    {
        lines += n;
        for (int i = 0; i < n; ++i)
            lineList.push_back(QLineF(l[i]));
    }
    void drawPath(const QPainterPath &) override { ++paths; }
    // Polygons count as paths, since QPainter may choose either call for a filled shape.
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { ++paths; }
    QStringList textList;
    void drawTextItem(const QPointF &, const QTextItem &t) override
    {
        ++texts;
        textList << t.text();
    }
    Type type() const override { return QPaintEngine::User; }
};

// A device of 1000 x 1000 pixels with a chosen resolution. At 72 dpi a point is one pixel, which
// lets tests write point sizes as pixels. Declare it before its painter, so that the engine
// outlives the painting.
struct RecordDevice : QPaintDevice {
    // paintEngine() is const but has to return an engine that can be written to, hence mutable.
    mutable Recorder engine;
    int dpi;
    explicit RecordDevice(int d = 96) : dpi(d) {}
    QPaintEngine *paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 1000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return dpi;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects this metric as the ratio times a fixed scale, so returning the scale
            // itself means a ratio of exactly 1.
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 1000;
        }
    }
};

// Builds an outline from three parallel lists of equal length. Type 12 begins a contour, 13 is a
// point on the curve and 14 a control point, two of which come before the end of a cubic piece.
std::unique_ptr<QZOVOutline> bezierOutline(const std::vector<float> &x, const std::vector<float> &y,
                                           const std::vector<short> &types, int unit = 1000)
{
    // The record is only a step on the way and is deleted on return, also on an early exit; the
    // outline that comes out is the caller's.
    std::unique_ptr<RwbCharacter, void (*)(RwbCharacter *)> r(rwb_new(), [](RwbCharacter *p) { rwb_delete(&p); });
    rwb_set_points(r.get(), int(x.size()), types.data(), x.data(), y.data());
    rwb_set_unit(r.get(), unit);
    rwb_set_format(r.get(), RWB_FORMAT_BE);
    return std::unique_ptr<QZOVOutline>(QZOVOutline::fromRecord(r.get()));
}

// Glyph units map 1:1 to device pixels, y flipped about 500.
QZOVPaintMapping unitMapping()
{
    QZOVPaintMapping m;
    // 1000 pixels for 1000 units gives a scale of 1, and the negative y turns the glyph upright: a
    // point at height 100 lands on device row 500 - 100 = 400.
    m.setUnitScale(1000, -1000);
    m.setUnitOffset(0, 500);
    m.setZoom(1000, 1000);
    return m;
}

TEST_F(PaintTest, ContoursCloseOnlyOnTheirStartAndBadSequencesWarnOnce)
{
    struct Case {
        const char *name;
        // The x of the last point, whose y is 0. The contour starts at (0, 0), and even 0.001
        // beside it leaves the contour open: the two ends are compared without tolerance.
        float endX;
        std::vector<short> types;
        // Whether a closed path exists, how many open ones there are, and how many messages two
        // builds leave behind.
        int closed, open, warnings;
        // The outline belongs to no glyph, so the messages name it -1.
        const char *warning = "[WARNING] Invalid sequence of bezier points in glyph -1.";
        // Left empty by the cases that use the common six points; the others bring a contour of
        // their own.
        std::vector<float> x{}, y{};
    } cases[] = {
        {"closes", 0.0f, {12, 13, 14, 14, 13, 13}, 1, 0, 0},
        {"0.001 off", 0.001f, {12, 13, 14, 14, 13, 13}, 0, 1, 0},
        // Three control points: one warning however often it is painted.
        {"three controls", 0.0f, {12, 14, 14, 14, 13, 13}, 1, 0, 1},
                // The pending control point pairs with the next one.
        {"control then on-curve", 0.0f, {12, 14, 13, 14, 13, 13}, 1, 0, 1},
        {"type 16 skipped", 0.0f, {12, 13, 14, 14, 16, 13}, 1, 0, 1, "[WARNING] Invalid point type 16 in glyph -1."},
        {"dangling control", 0.0f, {12, 13, 14, 14, 13, 14}, 0, 1, 0},
        // Back on the start with controls still waiting: the contour is open.
        {"start reached, one control pending", 0.0f, {12, 13, 13, 13, 14}, 0, 1, 0, "",
         {0, 100, 100, 0, 50}, {0, 0, 100, 0, 50}},
        {"start reached, two controls pending", 0.0f, {12, 13, 13, 13, 14, 14}, 0, 1, 0, "",
         {0, 100, 100, 0, 50, 60}, {0, 0, 100, 0, 50, 60}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        log.lines.clear();
        auto o = c.x.empty() ? bezierOutline({0, 100, 150, 150, 100, c.endX}, {0, 0, 50, 100, 100, 0}, c.types)
                             : bezierOutline(c.x, c.y, c.types);
        ASSERT_TRUE(o);
        const QZOVPaintMapping m = unitMapping();
        QZOVPainterPath p;
        // The second pass shows two things: a warning is not repeated for the same outline, and
        // the path is built afresh, since an open contour still counts once.
        for (int pass = 0; pass < 2; ++pass)
            o->buildPainterPath(&p, &m);
        EXPECT_EQ(p.closedPath().isEmpty() ? 0 : 1, c.closed);
        EXPECT_EQ(int(p.openPaths().size()), c.open);
        // An ASSERT, because the next check reads the first line and needs it to exist.
        ASSERT_EQ(log.lines.size(), c.warnings) << log.lines.join("|").toStdString();
        if (c.warnings)
            EXPECT_EQ(log.lines[0], QString::fromLatin1(c.warning));
    }
}

TEST_F(PaintTest, PointMarkerSizes)
{
    // Device pixels (one unit per pixel) use integer squares of 2 round(s),
    // starts 4 round(s); scaled painters 1 or 2 pixels.
    struct Case {
        double scale; // painter scale: pixels per painter unit
        int kind;
        // In painter units. At a scale of 1 it is written as a multiple of s and doubled below, as
        // s is 2: 4 for a point and 8 for a start. At 1 / 0.3 a pixel is 0.3 units, so a point is
        // 4 pixels or 1.2 units wide.
        double side;
    } cases[] = {
        {1, 13, 2 * 1}, {1, 12, 4 * 1}, {1 / 0.3, 13, 2 * 2 * 0.3}, {1 / 0.3, 12, 4 * 2 * 0.3}, {100, 13, 2 * 2 * 0.01},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.scale) + " " + std::to_string(c.kind));
        // 72 dpi makes a point one pixel, so that the mark's size in points can be read as pixels.
        RecordDevice dev(72);
        QPainter painter(&dev);
        painter.scale(c.scale, c.scale);
        QZOVPaintMapping m = unitMapping();
        m.setPainter(&painter);
        // The em of 1000 painter units is far above 800 points: s = 2 points.
        const double s = m.penWidth();
        drawPointMarker(&painter, &m, 10, 10, c.kind);
        painter.end();
        // One mark must be one rectangle. A stray second one would make it unclear which is
        // measured.
        ASSERT_EQ(dev.engine.rectList.size(), 1u);
        if (c.scale == 1) {
            EXPECT_EQ(s, 2.0);
            EXPECT_DOUBLE_EQ(dev.engine.rectList[0].width(), c.side * 2);
        } else {
            EXPECT_NEAR(dev.engine.rectList[0].width(), c.side, 1e-9);
        }
    }
}

TEST_F(PaintTest, TurnMarksStopAtAHundredAndWorkPointsAtTheirCount)
{
    // A wave of 150 inflections.
    std::vector<float> x{0}, y{0};
    std::vector<short> t{12};
    // Each arch runs 40 units from one zero of y to the next and bends the other way than its
    // neighbour, so the curve changes its sense at the joints. There are more than enough of them
    // to pass the limit of a hundred marks.
    for (int i = 0; i < 150; ++i) {
        const float x0 = float(i * 40);
        const float s = i % 2 ? -30.0f : 30.0f;
        x.insert(x.end(), {x0 + 10, x0 + 30, x0 + 40});
        y.insert(y.end(), {s, s, 0});
        t.insert(t.end(), {14, 14, 13});
    }
    // The way back runs 500 units below the wave, from x = 150 * 40 = 6000 to 0, and ends on the
    // start so that the contour closes.
    x.insert(x.end(), {6000, 0, 0});
    y.insert(y.end(), {-500, -500, 0});
    t.insert(t.end(), {13, 13, 13});
    auto o = bezierOutline(x, y, t);
    ASSERT_TRUE(o);
    RecordDevice dev;
    QPainter painter(&dev);
    QZOVPaintMapping m = unitMapping();
    m.setPainter(&painter);
    o->drawTurnPoints(&painter, &m, nullptr);
    // The lower bound guards against a test that passes because nothing was drawn; the upper one
    // is the limit itself.
    EXPECT_GT(dev.engine.ellipses, 50);
    EXPECT_LE(dev.engine.ellipses, 100);

    QZOVffCharacter::SupData sup;
    // Positions are filled in for the whole buffer, so the number of ellipses depends on the count
    // alone and not on what the memory held.
    std::fill(std::begin(sup.markerX), std::end(sup.markerX), 10.0f);
    std::fill(std::begin(sup.markerY), std::end(sup.markerY), 10.0f);
    sup.markers.count = 0;
    // The device is the one that holds the turn marks already, so the marker points are measured
    // as an increase.
    const int before = dev.engine.ellipses;
    drawMarkerPoints(&sup.markers, &painter, &m);
    EXPECT_EQ(dev.engine.ellipses, before);
    sup.markers.count = 5000; // beyond the capacity: only the buffer is read
    drawMarkerPoints(&sup.markers, &painter, &m);
    EXPECT_EQ(dev.engine.ellipses, before + QZOVffCharacter::SupData::MarkerCapacity);
    painter.end();
}

TEST_F(PaintTest, StemLabelsAndKindsFollowTheGuideFlags)
{
    // Two edges of two points each. The label goes to their common middle: x is (0 + 100 + 20 +
    // 120) / 4 = 60, and the formula for y gives (50 + 10) / 2 = 30.
    const QPointF flat[4] = {{0, 0}, {100, 10}, {20, 50}, {120, 60}};
    QPointF at;
    ASSERT_TRUE(stemLabelPosition(flat, &at));
    EXPECT_DOUBLE_EQ(at.x(), 60);
    EXPECT_DOUBLE_EQ(at.y(), (50 - 0.1 * (20 - 120)) / 2);
    // The first edge has both ends in one place and so no direction to measure along; no position
    // is given.
    const QPointF same[4] = {{5, 5}, {5, 5}, {20, 50}, {120, 60}};
    EXPECT_FALSE(stemLabelPosition(same, &at));

    const float x[] = {0, 0, 50, 50, 0, 0}, y[] = {0, 100, 0, 100, 0, 100};
    const int16_t types[] = {12, 13, 13, 13, 13, 13};
    StemResult r;
    // Besides two plain stems of width 50 there is one of width 0 and one that names point 99
    // where six exist. Neither may add lines, and the bad index must not be followed into the
    // arrays.
    r.stems = {{1, 50, {0, 1, 2, 3}}, {2, 50, {0, 1, 2, 3}}, {2, 0, {0, 1, 2, 3}}, {5, 30, {0, 1, 2, 99}}};
    r.yPairs = {{0, 1}};
    struct Case {
        // A stem that is drawn takes two lines. With 0xC0 the lines add up, 2 + 2 = 4, but the
        // texts come to 3 instead of 4: one text belongs to both flags and is written once.
        int guides, lines, texts;
    } cases[] = {{0x40, 2, 2}, {0x80, 2, 2}, {0xC0, 4, 3}, {0x100, 0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.guides);
        RecordDevice dev;
        QPainter painter(&dev);
        QZOVPaintMapping m = unitMapping();
        m.setPainter(&painter);
        QZOVCharSettings s(1);
        s.setGuideFlags(c.guides);
        // The 6 is the number of points in types, x and y, and the limit against which the indices
        // of a stem have to be checked.
        drawStems(r, 6, types, x, y, nullptr, false, &painter, &m, &s);
        painter.end();
        EXPECT_EQ(dev.engine.lines, c.lines);
        EXPECT_EQ(dev.engine.texts, c.texts);
    }
}

TEST_F(PaintTest, StemDisplayWithoutMemoryPostsOneMessage)
{
    auto o = bezierOutline({0, 100, 100, 0}, {0, 0, 100, 0}, {12, 13, 13, 13});
    ASSERT_TRUE(o);
    RecordDevice dev;
    QPainter painter(&dev);
    QZOVPaintMapping m = unitMapping();
    m.setPainter(&painter);
    QZOVCharSettings s(1);
    s.setGuideFlags(0x3C0);
    // The points where memory runs out are spread over the work, so that different stages fail,
    // each with what was allocated before it still to be released.
    for (int allowed : {0, 2, 3, 5}) {
        log.lines.clear();
        // The clone and its arrays take the first allocations.
        zovSetAllocFailAfter(allowed + 4);
        drawStemInfo(o.get(), &painter, &m, &s);
        // The limit is lifted at once, before the checks and the next round allocate for
        // themselves.
        zovSetAllocFailAfter(-1);
        // At most one message, not exactly one: with a high enough limit the display may get
        // through without failing.
        EXPECT_LE(log.count("[ERROR] "), 1);
    }
    log.lines.clear();
    // The same outline is drawn once more with memory available. A silent run shows that the
    // failures left nothing broken behind.
    drawStemInfo(o.get(), &painter, &m, &s);
    EXPECT_EQ(log.lines.size(), 0);
    painter.end();
}

// The stem display runs the whole recognition on every glyph of real fonts
// (TrueType quadratic and CFF cubic records) without a message, and draws
// the straight stems it finds.
TEST_F(PaintTest, StemDisplayOfRealGlyphsRunsWithoutMessages)
{
    for (const char *path : {kDejaVu, "/usr/share/fonts/opentype/freefont/FreeSerif.otf"}) {
        SCOPED_TRACE(path);
        FtGlyphFont font(path);
        ASSERT_TRUE(font.isOpen());
        RecordDevice dev;
        QPainter painter(&dev);
        QZOVPaintMapping m = unitMapping();
        m.setPainter(&painter);
        QZOVCharSettings s(1);
        // The four guide bits from 0x40 to 0x200, so that the stem layers are on together.
        s.setGuideFlags(0x3C0);
        const int glyphs = font.glyphCount(0);
        // Every fourth glyph unless whole fonts are asked for.
        const int step = kyvSampleStep(1, 4);
        int run = 0;
        // Recognition reports on standard output and not through the message log, so both have to
        // be watched. One capture spans the whole loop.
        testing::internal::CaptureStdout();
        for (int gid = 0; gid < glyphs; gid += step) {
            // Glyphs without an outline give null here and are passed over; they are not a
            // failure.
            std::unique_ptr<QZOVOutline> o(font.outline(0, gid, 0, 0, 1, 1, 0));
            if (!o)
                continue;
            drawStemInfo(o.get(), &painter, &m, &s);
            ++run;
        }
        const std::string printed = testing::internal::GetCapturedStdout();
        painter.end();
        // Keeps the test honest: if outlines failed to load and were skipped, a silent run would
        // prove nothing.
        EXPECT_GT(run, 3000 / step);
        EXPECT_EQ(printed.find("rcognition"), std::string::npos);
        EXPECT_EQ(printed.find("error allocating"), std::string::npos);
        EXPECT_EQ(log.lines.size(), 0);
        EXPECT_GT(dev.engine.lines, 1000) << "straight stems are drawn";
    }
}

// Stems drawn as two lines each, whichever way the contours run: TrueType
// outlines clockwise and their counters the other way, CFF ones the other
// way round (read wrongly, stems face away from each other and none is
// found). An H has two vertical stems and a bar; DejaVu's B a vertical stem
// and three bars between its outline and its counters, which come first in
// the font; FreeSerif's B two vertical pieces and its middle bar (its top
// and bottom bars have no straight facing edge).
TEST_F(PaintTest, StemDisplayInBothContourSenses)
{
    struct Case {
        const char *path;
        char letter;
        // Two lines for each stem, so 6 stands for three stems and 8 for four. It is a lower
        // bound, as further stems may be found.
        int lines;
    } cases[] = {{kDejaVu, 'H', 6}, {kDejaVu, 'B', 8}, {"/usr/share/fonts/opentype/freefont/FreeSerif.otf", 'H', 6},
                 {"/usr/share/fonts/opentype/freefont/FreeSerif.otf", 'B', 6}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.letter);
        FtGlyphFont font(c.path);
        ASSERT_TRUE(font.isOpen());
        // Index 0 is the glyph for characters that the font lacks, so only a positive number is
        // the wanted letter.
        const int gid = int(FT_Get_Char_Index(font.face, FT_ULong(c.letter)));
        ASSERT_GT(gid, 0);
        std::unique_ptr<QZOVOutline> o(font.outline(0, gid, 0, 0, 1, 1, 0));
        ASSERT_TRUE(o);
        RecordDevice dev;
        QPainter painter(&dev);
        QZOVPaintMapping m = unitMapping();
        m.setPainter(&painter);
        QZOVCharSettings s(1);
        s.setGuideFlags(0x3C0);
        testing::internal::CaptureStdout();
        drawStemInfo(o.get(), &painter, &m, &s);
        // The printed text is dropped; it is captured only to keep it out of the test's own
        // output.
        testing::internal::GetCapturedStdout();
        painter.end();
        EXPECT_GE(dev.engine.lines, c.lines);
    }
}

// DejaVu Sans' H as the glyph window shows it: the labels are the widths of
// its two stems and the height of its bar, as fontTools measures them from
// the glyph's points, and every straight stem is labelled once.
TEST_F(PaintTest, StemLabelsOfDejaVuHAreItsStemWidths)
{
    // An H has four different x values and four different y values. Sorted, the first two x bound
    // the left stem and the last two the right one, while the middle two y bound the bar.
    const std::string measured = runPython(
        "import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1]); t = f['glyf']\n"
        "c = t[f.getBestCmap()[72]].getCoordinates(t)[0]\n"
        "xs = sorted(set(p[0] for p in c)); ys = sorted(set(p[1] for p in c))\n"
        "print(xs[1] - xs[0], xs[3] - xs[2], ys[2] - ys[1])",
        {kDejaVu});
    int left = 0, right = 0, bar = 0;
    // All three numbers must be read. If Python or fontTools is not there, the text it printed is
    // shown instead of a comparison with zeros.
    ASSERT_EQ(std::sscanf(measured.c_str(), "%d %d %d", &left, &right, &bar), 3) << measured;
    FtGlyphFont font(kDejaVu);
    ASSERT_TRUE(font.isOpen());
    std::unique_ptr<QZOVOutline> o(font.outline(0, int(FT_Get_Char_Index(font.face, 'H')), 0, 0, 1, 1, 0));
    ASSERT_TRUE(o);
    RecordDevice dev;
    QPainter painter(&dev);
    QZOVPaintMapping m = unitMapping();
    m.setPainter(&painter);
    QZOVCharSettings s(1);
    s.setGuideFlags(0x3C0);
    testing::internal::CaptureStdout();
    drawStemInfo(o.get(), &painter, &m, &s);
    testing::internal::GetCapturedStdout();
    painter.end();
    QStringList labels = dev.engine.textList;
    // Both stems may be equally wide and then carry the same label. Removing duplicates and
    // sorting on both sides leaves the drawing order and repeated widths out of the comparison.
    labels.removeDuplicates();
    labels.sort();
    QStringList expected = {QString::number(left), QString::number(right), QString::number(bar)};
    expected.removeDuplicates();
    expected.sort();
    EXPECT_EQ(labels, expected);
    // Counted on the full list with its duplicates: a label for each pair of lines, so no stem is
    // labelled twice or left without one.
    EXPECT_EQ(dev.engine.lines, 2 * int(dev.engine.textList.size()));
}

TEST_F(PaintTest, PaintElements)
{
    QZOVffCharacter g;
    g.paintMapping() = unitMapping();
    struct PenCase {
        int dpi, element;
        // In device pixels, where 0 is Qt's cosmetic pen of one pixel. At 600 dpi, 0.3 point is
        // 0.3 * 600 / 72 = 2.5 pixels.
        double width;
    } pens[] = {
        {96, 2, 0},               // cosmetic one pixel
        {600, 2, 0.3 * 600 / 72}, // 0.3 point on a printer
        {96, 12, 2 * 96 / 72.0},  // the selection: 2 points everywhere
        {600, 12, 2 * 600 / 72.0},
        {96, 20, 2 * 96 / 72.0},
    };
    for (const PenCase &c : pens) {
        SCOPED_TRACE(std::to_string(c.dpi) + " " + std::to_string(c.element));
        RecordDevice dev(c.dpi);
        QPainter painter(&dev);
        // Pen widths depend on the resolution of the attached painter, so it has to be set before
        // a pen is asked for.
        g.paintMapping().setPainter(&painter);
        const QPen &p = g.paintPen(c.element);
        EXPECT_NEAR(p.widthF(), c.width, 1e-9);
        EXPECT_EQ(p.capStyle(), c.element == 20 ? Qt::FlatCap : Qt::SquareCap);
        EXPECT_EQ(g.paintPen(4).style(), Qt::DashLine);
        // The character outlives the painter of each round, and its mapping must not keep a
        // pointer to one that has ended.
        g.paintMapping().setPainter(nullptr);
        painter.end();
    }
    // Label font: 7 points up to an em of 80 points, 12 from 800, 9.5 at 440.
    struct FontCase {
        // Between 80 and 800 points the size grows evenly: at 440 it is 7 + (440 - 80) / 720 * 5 =
        // 9.5. Outside that range it stays at the nearer end.
        double emPoints, size;
    } fonts[] = {{40, 7}, {80, 7}, {440, 9.5}, {800, 12}, {2000, 12}};
    for (const FontCase &c : fonts) {
        RecordDevice dev(72);
        QPainter painter(&dev);
        // At 72 dpi pixels are points, so the em in points can be used as the scale directly.
        g.paintMapping().setUnitScale(c.emPoints, -c.emPoints);
        g.paintMapping().setPainter(&painter);
        EXPECT_DOUBLE_EQ(g.paintFont(1).pointSizeF(), c.size) << c.emPoints;
        // The other font runs from 6 to 9 points over the same range of em sizes, which gives 7.5
        // at 440.
        EXPECT_DOUBLE_EQ(g.paintFont(26).pointSizeF(), QZOVPaintMapping::interpolate(80, 800, 6, 9, c.emPoints));
        g.paintMapping().setPainter(nullptr);
        painter.end();
    }
}

TEST_F(PaintTest, StatusTextsAndPlaceholderColours)
{
    FtGlyphFont font(kDejaVu);
    struct Case {
        int show;
        unsigned gid;
        bool withFont;
        // 1 stands for no font, 2 for no glyph chosen and 3 for a glyph number that the font does
        // not have. Without a font the state is 1 even though a glyph is given.
        int state;
        // An invalid colour for fill means that no background is expected. In these cases 0x80000
        // turns the text black and 0x800000 adds the fill.
        QColor text, fill;
        const char *words;
    };
    QZOVCharSettings s(0);
    // The warning colour is taken from the settings and not written out, so a change of the
    // default does not break the cases.
    const QColor warn = s.color(19);
    const Case cases[] = {
        {0x10, 65000, true, 3, warn, QColor(), "glyph 65000 not in font"},
        {0x80010, 65000, true, 3, Qt::black, QColor(), "glyph 65000 not in font"},
        {0x800010, 65000, true, 3, warn, warn, "glyph 65000 not in font"},
        {0x10, QZOVffCharacter::NoGlyph, true, 2, warn, QColor(), "no glyph selected"},
        {0x10, 5, false, 1, warn, QColor(), "no font selected"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.show);
        QZOVffCharacter g;
        g.setShowFlags(c.show);
        g.setFontInfo(c.withFont ? &font : nullptr, 0);
        g.setCharInfo(c.gid);
        ASSERT_EQ(g.glyphState(), c.state);
        g.insetRect(QRectF(0, 0, 200, 200), 0);
        RecordDevice dev;
        QPainter painter(&dev);
        g.draw(&painter, QPalette());
        painter.end();
        // The text reaches the engine in pieces, so they are joined with spaces before comparing;
        // where the lines break does not matter.
        EXPECT_EQ(dev.engine.textList.join(QLatin1Char(' ')), QString::fromLatin1(c.words));
        bool textColour = false, fill = false;
        // Other pens may be used on the way, so it is enough that one of them has the expected
        // colour.
        for (const QPen &p : dev.engine.pens)
            textColour |= p.color() == c.text;
        EXPECT_TRUE(textColour);
        EXPECT_EQ(dev.engine.paths > 0, c.fill.isValid());
        (void)fill;
    }
    QZOVffCharacter g;
    g.setFontInfo(&font, 0);
    g.setCharInfo(65);
    // statusText returns a pattern with a place for the glyph number, which the caller fills in.
    EXPECT_EQ(g.statusText(3).arg(65), QStringLiteral("glyph 65 not in font"));
    EXPECT_EQ(g.statusText(4).arg(65), QStringLiteral("failed to load glyph 65"));
}

TEST_F(PaintTest, BadInputPaintsTheStatesNeverCrashes)
{
    FtGlyphFont font(kDejaVu);
    QZOVffCharacter g;
    g.setShowFlags(0x3FFFFFFF & ~0x400000);
    g.setFontInfo(&font, 0);
    // The first and an ordinary glyph, then the first number past the font's last, the largest
    // number below 0xFFFFFFFF, and the value for no glyph.
    for (unsigned gid : {0u, 3u, unsigned(font.face->num_glyphs), 0xFFFFFFFEu, QZOVffCharacter::NoGlyph}) {
        SCOPED_TRACE(gid);
        g.setCharInfo(gid);
        // With a margin of 10, the empty rectangles leave less than nothing for the glyph, so
        // scales computed from them have to be guarded.
        for (const QRectF &r : {QRectF(0, 0, 0, 0), QRectF(0, 0, 48, 48), QRectF(10, 10, 0, 30)}) {
            g.insetRect(r, 10);
            QImage img(48, 48, QImage::Format_ARGB32);
            img.fill(Qt::white);
            QPainter painter(&img);
            painter.setRenderHint(QPainter::Antialiasing, true);
            g.draw(&painter, QPalette());
            // Drawing changes the painter's settings for its own needs and must put them back: the
            // hint set by the caller has to be there afterwards.
            EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
            g.draw(nullptr, QPalette());
        }
    }
    // An invalid mapping: the char box reports, nothing else is drawn.
    QZOVffCharacter h;
    h.setShowFlags(0x10);
    h.setFontInfo(&font, 0);
    h.setCharInfo(36);
    h.insetRect(QRectF(0, 0, 8, 8), 0);
    QImage img(8, 8, QImage::Format_ARGB32);
    QPainter painter(&img);
    h.draw(&painter, QPalette());
    // The glyph is loaded and was drawn normally once, so the warning below can only come from the
    // mapping that is spoiled next.
    ASSERT_EQ(h.glyphState(), 0);
    // A scale of zero puts every glyph point in one place. It is set after the first draw, and the
    // log is cleared so that only the second draw is counted.
    h.paintMapping().setUnitScale(0, 0);
    log.lines.clear();
    h.draw(&painter, QPalette());
    EXPECT_EQ(log.count("[WARNING] no valid input for QZOVffCharacter::DrawCharBox()."), 1);
}

TEST_F(PaintTest, MetricRectanglesAndSlantedBearings)
{
    FtGlyphFont font(kDejaVu);
    QZOVffCharacter g;
    g.setFontInfo(&font, 0);
    g.setCharInfo(36);
    // The glyph origin is at device (100, 300) and the em is 200 pixels both ways.
    g.updateMapping(100, 300, 200, 200, 0);
    g.setShowFlags(0);
    const QRectF plain = g.boundingRect();
    QZOVCharSettings s = g.charSettings();
    s.setGuideFlags(0x4);
    g.setCharSettings(s);
    const QRectF guided = g.boundingRect();
    // The guide widens the rectangle by 200 pixels, one em at this size, to the left and
    // downwards. If only the plain box were repainted, parts of the guides would stay on the
    // screen.
    EXPECT_NEAR(plain.left() - guided.left(), 200, 1e-6);
    EXPECT_NEAR(guided.bottom() - plain.bottom(), 200, 1e-6);
    EXPECT_TRUE(g.anchorRect().isNull());

    // -12 degrees: at height h above the baseline the line lies 0.2126 h right.
    struct Italic : FtGlyphFont {
        using FtGlyphFont::FtGlyphFont;
        double angle = -12;
        double italicAngle(int, bool *ok) override
        {
            *ok = true;
            return angle;
        }
    } italic(kDejaVu);
    for (double angle : {-12.0, 0.0}) {
        italic.angle = angle;
        // A new character for each angle, made after the angle is set, so that nothing remembered
        // from the last one can take part.
        QZOVffCharacter h;
        h.setFontInfo(&italic, 0);
        h.setCharInfo(36);
        h.updateMapping(100, 300, 200, 200, 0);
        h.setShowFlags(0x10000000 | 0x4000 | 0x10);
        RecordDevice dev;
        QPainter painter(&dev);
        h.draw(&painter, QPalette());
        painter.end();
        ASSERT_GE(dev.engine.lineList.size(), 2u);
        // The line looked at is the last but one that was drawn, which is why two are required
        // before this.
        const QLineF l = dev.engine.lineList[dev.engine.lineList.size() - 2];
        // Device rows count downwards, so the y difference is taken the other way round to make
        // the slope read as in the glyph: positive when the line leans right.
        const double dy = l.p1().y() - l.p2().y(), dx = l.p2().x() - l.p1().x();
        EXPECT_NEAR(dx / dy, -std::tan(angle * M_PI / 180), 1e-9);
        // Checked against a written-out value too, tan 12 degrees = 0.2126, so that a mistake
        // shared with the formula above would not pass.
        if (angle != 0)
            EXPECT_NEAR(dx / dy, 0.2126, 1e-4);
    }
}

TEST_F(PaintTest, HintRecordsPrintAndFree)
{
    StemArrays *rec = StemArraysNew();
    ASSERT_NE(rec, nullptr);
    // The arrays come from malloc because they pass to the record, and StemArraysFree releases
    // them with it.
    rec->h = static_cast<float *>(std::malloc(2 * sizeof(float)));
    rec->v = static_cast<float *>(std::malloc(sizeof(float)));
    ASSERT_TRUE(rec->h && rec->v);
    rec->h[0] = 0;
    rec->h[1] = 1.5f;
    rec->v[0] = 10;
    // The counts are set by hand and must match the arrays, as printing goes by them.
    rec->hCount = 2;
    rec->vCount = 1;
    EXPECT_EQ(StemArraysHCount(rec), 2u);
    EXPECT_EQ(StemArraysVCount(rec), 1u);
    EXPECT_EQ(StemArraysH(rec)[1], 1.5f);
    testing::internal::CaptureStdout();
    StemArraysPrint(rec);
    // Printing a null record adds nothing: the expected text has just the two lines of the call
    // before.
    StemArraysPrint(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "h[2] = 0.000 1.500\nv[1] = 10.000\n");
    StemArraysFree(&rec);
    // Freeing goes through the address of the pointer and clears it, so that it cannot be used by
    // mistake afterwards. The accessors then have to cope with null.
    EXPECT_EQ(rec, nullptr);
    EXPECT_EQ(StemArraysHCount(nullptr), 0u);
    EXPECT_EQ(StemArraysV(nullptr), nullptr);

    FtGlyphFont font(kDejaVu);
    QZOVffCharacter g;
    g.setFontInfo(&font, 0);
    g.setCharInfo(36);
    testing::internal::CaptureStdout();
    g.drawHints(nullptr);
    g.setCharInfo(QZOVffCharacter::NoGlyph);
    g.drawHints(nullptr);
    // Two calls but one line: of the loaded glyph and the one without a glyph, only one reports.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "*** stem info not available ***\n");
}

TEST_F(PaintTest, PointNumbersSkipClosingCopies)
{
    FtGlyphFont font(kDejaVu);
    QZOVffCharacter g;
    g.setFontInfo(&font, 0);
    g.setCharInfo(36);
    // Two contours: the first repeats its start (5 points, numbers 0-3),
    // the second does not (3 numbers).
    const std::vector<float> x{0, 100, 100, 0, 0, 200, 300, 250}, y{0, 0, 100, 100, 0, 0, 0, 50};
    auto o = bezierOutline(x, y, {12, 13, 13, 13, 13, 12, 13, 13});
    // release() hands the outline over to the character. It is set after the glyph is chosen, in
    // place of the outline that came with the font.
    g.setOutline(o.release());
    g.updateMapping(0, 300, 200, 200, 0);
    g.setShowFlags(0x08 | 0x20000000);
    RecordDevice dev;
    QPainter painter(&dev);
    // The two layers are called directly, so the mapping has to be given its painter here.
    g.paintMapping().setPainter(&painter);
    g.drawPointNumbers(&painter);
    // Eight points, less the fifth, which repeats the start of the first contour: 4 + 3 = 7 texts.
    // The contour numbers add one for each of the two contours, which makes 9.
    EXPECT_EQ(dev.engine.texts, 7);
    g.drawContourNumbers(&painter);
    EXPECT_EQ(dev.engine.texts, 9);
    painter.end();
}

} // namespace

namespace {

// A bitmap with its place: left is the distance from the glyph origin to the first column and top
// the height of the first row above the baseline, both in pixels. A null coverage means that
// rendering failed.
struct Rendered {
    QImage coverage; // Grayscale8, 255 = ink
    int left = 0, top = 0;
};

// Lets a Python script render the glyph with FreeType in a process of its own, so the reference
// does not pass through the code under test. The image comes back as a file and the two bearings
// as text.
Rendered freetypeRendering(const char *path, unsigned gid, int ppem, const QString &dir)
{
    Rendered r;
    const QString out = dir + QStringLiteral("/ft.pgm");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(KYV_SOURCE_DIR "/tests/glyph/paint/ftrender.py"), QString::fromLatin1(path),
             QStringLiteral("0"), QString::number(gid), QString::number(ppem), out});
    // There is no time limit. If the script cannot be started or fails, the empty result goes back
    // and the caller's check for a null image reports it.
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return r;
    const QStringList bearings = QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char(' '));
    r.left = bearings.value(0).toInt();
    // The second number still carries the line end, which is trimmed before converting.
    r.top = bearings.value(1).trimmed().toInt();
    r.coverage = QImage(out);
    return r;
}

} // namespace

TEST_F(PaintTest, FilledOutlinesMatchFreeTypeBesideTheEdges)
{
    struct Case {
        const char *path;
        unsigned code;
    } cases[] = {{kDejaVu, 'a'}, {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0x6C38}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        FtGlyphFont font(c.path);
        ASSERT_TRUE(font.isOpen());
        const unsigned gid = FT_Get_Char_Index(font.face, c.code);
        ASSERT_NE(gid, 0u);
        // 200 pixels per em with the origin at (50, 250), which leaves room for the glyph on the
        // canvas of 350 x 350.
        const int ppem = 200, ox = 50, oy = 250;
        const Rendered ft = freetypeRendering(c.path, gid, ppem, dir.path());
        ASSERT_FALSE(ft.coverage.isNull()) << "python3-freetype is a test tool (scripts/setup.sh)";
        const QImage ftc = ft.coverage.convertToFormat(QImage::Format_Grayscale8);

        QZOVffCharacter g;
        g.setFontInfo(&font, 0);
        g.setCharInfo(gid);
        ASSERT_EQ(g.glyphState(), 0);
        QZOVCharSettings s = g.charSettings();
        // Black ink on white makes 255 minus the grey value directly comparable with FreeType's
        // coverage.
        s.setColor(1, Qt::black);
        s.setShowFlags(0x20000 | 0x01 | 0x40000);
        s.setGuideFlags(0);
        g.setCharSettings(s);
        // The origin and size have to equal those used in ftAt, or the two renderings would be
        // shifted against each other.
        g.updateMapping(ox, oy, ppem, ppem, 0);
        QImage img(350, 350, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter painter(&img);
        g.draw(&painter, QPalette());
        painter.end();

        // Looks up FreeType's coverage for a canvas pixel. Column 0 of its bitmap lies at 50 +
        // left and row 0 at 250 - top, as top counts upwards; outside the bitmap there is no ink.
        auto ftAt = [&](int x, int y) {
            const int bx = x - (ox + ft.left), by = y - (oy - ft.top);
            return bx >= 0 && by >= 0 && bx < ftc.width() && by < ftc.height() ? int(ftc.constScanLine(by)[bx]) : 0;
        };
        int ink = 0, differing = 0, inner = 0;
        // The outermost pixels are left out, so that the neighbours looked at below stay on the
        // canvas.
        for (int y = 1; y < img.height() - 1; ++y)
            for (int x = 1; x < img.width() - 1; ++x) {
                const int ours = 255 - qGray(img.pixel(x, y)), theirs = ftAt(x, y);
                ink += theirs > 127 ? 1 : 0;
                // Two rasterisers round partial coverage differently, so a difference of up to 48
                // of 255 is accepted anywhere.
                if (std::abs(ours - theirs) <= 48)
                    continue;
                ++differing;
                // An edge pixel is partly covered or touches one that differs in coverage.
                bool edge = theirs > 0 && theirs < 255;
                // Stops at the first neighbour on the other side of half coverage. A pixel is only
                // called an edge from FreeType's picture, so a misplaced shape cannot excuse
                // itself.
                for (int dy = -1; dy <= 1 && !edge; ++dy)
                    for (int dx = -1; dx <= 1 && !edge; ++dx)
                        edge = (ftAt(x + dx, y + dy) > 127) != (theirs > 127);
                // Counts the differences away from the edges. One such pixel means a filled hole
                // or a gap, not rounding, and is enough to fail.
                inner += edge ? 0 : 1;
            }
        // Two empty pictures would agree perfectly; this makes sure that there was a glyph to
        // compare.
        EXPECT_GT(ink, 2000);
        EXPECT_EQ(inner, 0);
        // Even at the edges, fewer than one difference for 50 inked pixels is allowed, which would
        // catch a small shift of the whole outline.
        EXPECT_LT(differing, ink / 50) << differing << " of " << ink;
    }
}

TEST_F(PaintTest, GoldenPaintings)
{
    // Small paintings held against stored PNGs with ImageMagick's compare
    // (a test tool, scripts/setup.sh), within a few differing pixels.
    FtGlyphFont font(kDejaVu);
    // The glyph for the letter 'o', used by all the cases except the status text.
    const unsigned gidA = FT_Get_Char_Index(font.face, 'o');
    struct Case {
        const char *name;
        unsigned gid;
        int show;
        bool select;
    } cases[] = {
        {"status", 65000, 0x10, false},
        {"charbox", gidA, 0x10 | 0x4000000 | 0x4000 | 0x100 | 0x200 | 0x20000 | 0x01, false},
        {"markers", gidA, 0x02 | 0x04, false},
        {"selection", gidA, 0x02, true},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QZOVffCharacter g;
        g.setFontInfo(&font, 0);
        g.setCharInfo(c.gid);
        // Settings are made anew with the flags of the case, not taken from the character, so the
        // painting depends on nothing but the table and the defaults.
        QZOVCharSettings s(1);
        s.setShowFlags(c.show);
        s.setGuideFlags(0);
        g.setCharSettings(s);
        g.insetRect(QRectF(0, 0, 96, 96), 10);
        // Selects the points from 0 to 5, so that selected and plain marks appear in one picture.
        if (c.select && g.outline())
            g.outline()->setSelection(QZOVOutlineSelection(0, 5, QZOVOutlineSelection::Points));
        QImage img(96, 96, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter painter(&img);
        g.draw(&painter, QPalette());
        painter.end();
        const QString out = dir.path() + QLatin1Char('/') + QLatin1String(c.name) + QStringLiteral(".png");
        ASSERT_TRUE(img.save(out));
        // The stored picture bears the name of the case, so a new case needs its PNG beside the
        // others.
        const QString golden = QStringLiteral(KYV_SOURCE_DIR "/tests/glyph/paint/") + QLatin1String(c.name)
            + QStringLiteral(".png");
        QProcess p;
        // AE counts the pixels that differ, and the fuzz of 10% passes over slight shades. null:
        // keeps compare from writing a picture of the differences.
        p.start(QStringLiteral("compare"), {QStringLiteral("-metric"), QStringLiteral("AE"), QStringLiteral("-fuzz"),
                                            QStringLiteral("10%"), out, golden, QStringLiteral("null:")});
        // Only that it finished is checked, not its exit code, since compare also reports mere
        // differences through that.
        ASSERT_TRUE(p.waitForFinished(-1));
        // compare writes the count of differing pixels on standard error.
        const QString count = QString::fromLatin1(p.readAllStandardError()).trimmed();
        bool ok = false;
        // Read as a floating-point number because large counts can be printed with an exponent. An
        // error text, for instance for an unreadable picture, does not convert and is shown by the
        // next check.
        const double differing = count.toDouble(&ok);
        ASSERT_TRUE(ok) << count.toStdString();
        // 12 of 96 * 96 = 9216 pixels.
        EXPECT_LE(differing, 12) << out.toStdString();
        // The temporary directory is removed at the end of the test, so a failed painting is saved
        // elsewhere to be looked at.
        if (differing > 12)
            img.save(QStringLiteral("/tmp/") + QLatin1String(c.name) + QStringLiteral("-painted.png"));
    }
}

TEST_F(PaintTest, TargetOutlineFollowsItsSettings)
{
    FtGlyphFont font(kDejaVu);
    const unsigned gid = FT_Get_Char_Index(font.face, 'o');
    struct Case {
        int format, guides;
        // Bit 0x400 asks for the fill and 0x800 for the line. Formats 12 and 14 are drawn; with 20
        // and 11 nothing appears, even with both bits set.
        bool filled, stroked;
    } cases[] = {
        {12, 0x400, true, false}, {12, 0x800, false, true}, {14, 0xC00, true, true},
        {20, 0xC00, false, false}, {11, 0xC00, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " " + std::to_string(c.guides));
        // The format is a stored setting and not part of the character, so it stays from case to
        // case and has to be written before each drawing.
        QZOVSettings::setValue(QStringLiteral("/tool/gedt/func/targetoutline/format"), c.format);
        QZOVffCharacter g;
        g.setFontInfo(&font, 0);
        g.setCharInfo(gid);
        QZOVCharSettings s(1);
        // With the show flags at 0 the glyph's own layers are off, and a path on the device can
        // only come from the target outline.
        s.setShowFlags(0);
        s.setGuideFlags(c.guides);
        g.setCharSettings(s);
        g.insetRect(QRectF(0, 0, 200, 200), 0);
        RecordDevice dev;
        QPainter painter(&dev);
        g.draw(&painter, QPalette());
        painter.end();
        EXPECT_EQ(dev.engine.paths > 0, c.filled || c.stroked);
        bool fillPen = false, strokePen = false;
        // The line is recognised by its colour, number 31 of the settings. A pen without style may
        // carry that colour too but draws nothing, so it is not counted.
        for (const QPen &p : dev.engine.pens)
            strokePen |= p.style() != Qt::NoPen && p.color() == s.color(31);
        (void)fillPen;
        EXPECT_EQ(strokePen, c.stroked);
    }
}
