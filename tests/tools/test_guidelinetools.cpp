// The Guidelines tool and the adjust tool on real glyphs: what each mouse
// action lays, moves or removes, the set stored into the glyph and read
// back, the font lines from the font's metrics, em changes that come back
// exactly, the settings at a 15000-unit em, and points of a glyph adjusted
// onto the guidelines the glyph holds.
#include "glyphfixtures.h"
#include "pythonrun.h"
#include "qzovcharsettings.h"
#include "qzovffguidelinetools.h"
#include "qzovffsupdata.h"
#include "qzovtoolbox.h"
#include "qzovglyphundostore.h"
#include "qzovoutlineselection.h"
#include "qzovsettings.h"
#include "rwbconvert.h"
#include "rwbheader.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QGraphicsSceneMouseEvent>

#include <climits>
#include <cmath>
#include <memory>

namespace {

// Helpers shared by the tests below. They read the item afresh on each call, so after load, a
// conversion or an adjustment they work on the outline the item then holds, and a test with its
// own window only has to point item at that window's glyph.
struct GuidelineToolTest : GlyphSceneTest {
    // The scene position of a glyph-unit position.
    QPointF sceneOf(double x, double y) const { return item->mapToScene(item->paintMapping().toDevice(QPointF(x, y))); }
    // Indexes the outline arrays with k unchecked, so k has to be below pointCount().
    QPointF sceneOfPoint(int k) const
    {
        const QZOVOutline *o = item->outline();
        return sceneOf(o->xArray()[k], o->yArray()[k]);
    }
    // The shift from outline x to drawing x; vertical and diagonal guidelines keep the latter.
    // With an lsb of 80 and an xmin of 100 it is -20, so a point at x 150 is expected as a
    // guideline at 130. The y values have no such shift. Since sceneOf takes outline coordinates,
    // a drawing x has to have this subtracted before it is passed there.
    float off() const
    {
        RwbCharacter *rec = item->outline()->rwbCharacter();
        return float(rwb_get_lsb(rec)) - rwb_get_xmin(rec);
    }
    static std::unique_ptr<QGraphicsSceneMouseEvent> mouse(QEvent::Type type, QPointF at, Qt::MouseButton button,
                                                           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        auto e = std::make_unique<QGraphicsSceneMouseEvent>(type);
        e->setScenePos(at);
        e->setButton(button);
        // As in Qt's own events, a release names its button in button() but no longer counts it
        // among the buttons held down.
        e->setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::MouseButtons(button));
        e->setModifiers(modifiers);
        return e;
    }
    // A template because the two tools are driven alike. The handlers are called directly instead
    // of sending the events through the scene, and there is no move between press and release.
    template <class Tool>
    static void click(Tool &tool, QPointF at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        auto press = mouse(QEvent::GraphicsSceneMousePress, at, button, modifiers);
        tool.mousePressEvent(press.get());
        auto release = mouse(QEvent::GraphicsSceneMouseRelease, at, button, modifiers);
        tool.mouseReleaseEvent(release.get());
    }
    // Puts a converted copy of the glyph's outline on the item.
    void convertOutline(int format)
    {
        // The conversion works on a clone, so the record on the item stays as it was if
        // rwb_convert fails. A fatal assertion here leaves only this helper, and the calling test
        // runs on; a caller that depends on the new format has to check it.
        RwbCharacter *rec = rwb_clone(item->outline()->rwbCharacter());
        ASSERT_EQ(rwb_convert(rec, item->outline()->unitSize(), format), 0);
        QZOVOutline *o = QZOVOutline::fromRecord(rec);
        rwb_delete(&rec);
        ASSERT_NE(o, nullptr);
        item->beginUpdate();
        item->setOutline(o);
        item->finishUpdate();
    }
    // The first point after `after` of the given type, or -1.
    int pointOfType(int type, int after = -1) const
    {
        const QZOVOutline *o = item->outline();
        const int16_t *t = rwb_get_types(o->rwbCharacter());
        // Starting one past `after` makes the default of -1 begin at point 0, and passing a found
        // index gives the next match instead of the same one.
        for (int k = after + 1; k < o->pointCount(); ++k)
            if (t[k] == type)
                return k;
        return -1;
    }
    // The pointer leads into the tool's own list, which a click may change, so the tests fetch it
    // again after each action and hold none across one.
    static const ZovGuideline *entry(const QZOVffFuncGuidelines &tool, int n)
    {
        return guidelines_entry(&tool.parameter(), n);
    }
};

} // namespace

// One tool goes through the whole sequence, so each count builds on the steps before it: 1 after
// the horizontal, 2 after the vertical, 3 after the diagonal, and 2 again after the removal.
TEST_F(GuidelineToolTest, MouseActionsLayAndRemoveGuidelines)
{
    load(kDejaVuSans, 'H');
    QZOVffFuncGuidelines tool(item, scene.get());
    const QZOVOutline *o = item->outline();
    ASSERT_GT(o->pointCount(), 4);
    // These pointers are kept through all the clicks. That holds because the clicks here change
    // guidelines and never put another outline on the item.
    const float *x = o->xArray(), *y = o->yArray();

    // A left click far above the glyph takes the y of the nearest point.
    const QPointF far(5000, 9000);
    int nearest = 0;
    for (int k = 1; k < o->pointCount(); ++k)
        if (std::hypot(x[k] - far.x(), y[k] - far.y()) < std::hypot(x[nearest] - far.x(), y[nearest] - far.y()))
            nearest = k;
    click(tool, sceneOf(far.x(), far.y()), Qt::LeftButton);
    ASSERT_EQ(guidelines_count(&tool.parameter()), 1u);
    EXPECT_EQ(entry(tool, 0)->kind, GUIDELINE_HORIZONTAL);
    // Compared exactly, since the y is expected to be the point's own value. The x checks below
    // allow for float rounding because the offset is added to them.
    EXPECT_EQ(entry(tool, 0)->a, y[nearest]);

    // A middle click on point 0: a vertical at its drawing x.
    click(tool, sceneOfPoint(0), Qt::MiddleButton);
    ASSERT_EQ(guidelines_count(&tool.parameter()), 2u);
    EXPECT_EQ(entry(tool, 1)->kind, GUIDELINE_VERTICAL);
    EXPECT_FLOAT_EQ(entry(tool, 1)->a, x[0] + off());

    // Right clicks A, A, B: one diagonal (a quadratic outline has no
    // tangents to offer) through A and B.
    const int a = 1, b = 2;
    click(tool, sceneOfPoint(a), Qt::RightButton);
    EXPECT_EQ(tool.pendingPoint(), a);
    click(tool, sceneOfPoint(a), Qt::RightButton);
    EXPECT_EQ(tool.pendingPoint(), a);
    EXPECT_EQ(guidelines_count(&tool.parameter()), 2u);
    click(tool, sceneOfPoint(b), Qt::RightButton);
    EXPECT_EQ(tool.pendingPoint(), -1);
    ASSERT_EQ(guidelines_count(&tool.parameter()), 3u);
    const ZovGuideline *d = entry(tool, 2);
    EXPECT_EQ(d->kind, GUIDELINE_DIAGONAL);
    EXPECT_FLOAT_EQ(d->a, x[a] + off());
    EXPECT_FLOAT_EQ(d->b, y[a]);
    // The angle is in radians, in the direction from A to B. The offset is missing here because it
    // shifts both points alike and drops out of the difference.
    EXPECT_NEAR(d->angle, std::atan2(y[b] - y[a], x[b] - x[a]), 1e-6);

    // A right click then a button with no action: A is forgotten.
    click(tool, sceneOfPoint(a), Qt::RightButton);
    EXPECT_EQ(tool.pendingPoint(), a);
    click(tool, sceneOfPoint(b), Qt::BackButton);
    EXPECT_EQ(tool.pendingPoint(), -1);
    EXPECT_EQ(guidelines_count(&tool.parameter()), 3u);

    // Control+right next to the vertical removes it.
    click(tool, sceneOf(x[0] + 3, y[0] + 400), Qt::RightButton, Qt::ControlModifier);
    ASSERT_EQ(guidelines_count(&tool.parameter()), 2u);
    EXPECT_EQ(entry(tool, 0)->kind, GUIDELINE_HORIZONTAL);
    EXPECT_EQ(entry(tool, 1)->kind, GUIDELINE_DIAGONAL);

    // Each change went into the glyph, list and guide flag 8 with it.
    const ZovGuidelines &stored = item->supGuidelines()->guidelines;
    EXPECT_TRUE(parameterEqual(stored, tool.parameter()));
    EXPECT_TRUE(item->charSettings().guideFlags() & 8);
}

TEST_F(GuidelineToolTest, TwoPointGuidelineKindsByFormat)
{
    struct Case {
        const char *font;
        int format;
        int firstType, secondType;
        int kind;
    };
    // The first two rows differ only in the second point's type, the last two only in the format.
    // So a parabola needs both a point of type 14 in the pair and the ZR format; with either
    // missing the result is a diagonal.
    const Case cases[] = {
        {kDejaVuSans, RWB_FORMAT_ZR, 13, 14, GUIDELINE_PARABOLIC},
        {kDejaVuSans, RWB_FORMAT_ZR, 13, 13, GUIDELINE_DIAGONAL},
        {kFreeSerif, RWB_FORMAT_ZR, 13, 14, GUIDELINE_PARABOLIC},
        {kFreeSerif, RWB_FORMAT_BE, 13, 14, GUIDELINE_DIAGONAL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.font) + " " + std::to_string(c.format));
        load(c.font, 'D');
        // A new tool in each round starts with no pending point and an empty list, which the count
        // of 1 below depends on.
        QZOVffFuncGuidelines tool(item, scene.get());
        if (c.format == RWB_FORMAT_ZR)
            convertOutline(RWB_FORMAT_ZR);
        // Catches a failed conversion, which would not have stopped this test by itself, and
        // confirms that the last font comes in BE format without any conversion.
        ASSERT_EQ(rwb_kxytype(item->outline()->rwbCharacter()), c.format);
        const int p = pointOfType(c.firstType);
        // For two points of one type the search goes on after p, or it would find p again. For
        // different types it starts from the beginning, as the second type may come before p in
        // the outline.
        const int q = pointOfType(c.secondType, c.firstType == c.secondType ? p : -1);
        ASSERT_GE(p, 0);
        ASSERT_GE(q, 0);
        click(tool, sceneOfPoint(p), Qt::RightButton);
        click(tool, sceneOfPoint(q), Qt::RightButton);
        ASSERT_EQ(guidelines_count(&tool.parameter()), 1u);
        EXPECT_EQ(entry(tool, 0)->kind, c.kind);
    }
}

TEST_F(GuidelineToolTest, ControlDragsMoveAndCopy)
{
    load(kDejaVuSans, 'H');
    QZOVffFuncGuidelines tool(item, scene.get());
    ZovGuidelines set;
    // A local set starts with indeterminate bytes, its list pointer among them. Zeroing it gives
    // the guideline functions a defined, empty list to start from.
    std::memset(&set, 0, sizeof set);
    guidelines_defaults(&set);
    guidelines_add_horizontal(&set, 300);
    guidelines_add_vertical(&set, 900);
    tool.setParameter(set);
    // The local list is released while the drags below still count on both entries in the tool, so
    // the tool must not share it.
    guidelines_clear(&set);
    const float o = off();
    struct Case {
        Qt::MouseButton button;
        unsigned count;
        bool originalKept;
    };
    // The middle button moves the line, so the count stays 2 and nothing is left at 300. The left
    // button drags a copy, which gives 3 with the original still there.
    for (const Case &c : {Case{Qt::MiddleButton, 2u, false}, Case{Qt::LeftButton, 3u, true}}) {
        ZovGuidelines start;
        std::memset(&start, 0, sizeof start);
        guidelines_assign(&start, &tool.parameter());
        // Press near the horizontal at 300, release at y 420.
        auto press = mouse(QEvent::GraphicsSceneMousePress, sceneOf(100 - o, 305), c.button, Qt::ControlModifier);
        tool.mousePressEvent(press.get());
        EXPECT_EQ(tool.mouseAction(), c.button == Qt::MiddleButton ? 5 : 4);
        auto move = mouse(QEvent::GraphicsSceneMouseMove, sceneOf(100 - o, 360), c.button, Qt::ControlModifier);
        tool.mouseMoveEvent(move.get());
        EXPECT_TRUE(move->isAccepted());
        EXPECT_TRUE(parameterEqual(start, tool.parameter())) << "nothing changes before the release";
        auto release = mouse(QEvent::GraphicsSceneMouseRelease, sceneOf(100 - o, 420), c.button, Qt::ControlModifier);
        tool.mouseReleaseEvent(release.get());
        EXPECT_EQ(tool.mouseAction(), -1);
        EXPECT_EQ(guidelines_count(&tool.parameter()), c.count);
        // The whole list is searched, so the test does not depend on where a moved or copied line
        // ends up in it. The new y has been through the scene mapping and gets a tolerance; a line
        // left in place has to be exactly 300.
        bool at420 = false, at300 = false;
        for (unsigned n = 0; n < guidelines_count(&tool.parameter()); ++n) {
            const ZovGuideline *g = entry(tool, int(n));
            at420 = at420 || (g->kind == GUIDELINE_HORIZONTAL && std::fabs(g->a - 420) < 0.01);
            at300 = at300 || (g->kind == GUIDELINE_HORIZONTAL && g->a == 300);
        }
        EXPECT_TRUE(at420);
        EXPECT_EQ(at300, c.originalKept);
        guidelines_clear(&start);
        // Back to one horizontal at 300 for the copy.
        if (c.button == Qt::MiddleButton) {
            std::memset(&set, 0, sizeof set);
            guidelines_defaults(&set);
            guidelines_add_horizontal(&set, 300);
            guidelines_add_vertical(&set, 900);
            tool.setParameter(set);
            guidelines_clear(&set);
        }
    }
    // A plain move is not the tool's.
    auto move = mouse(QEvent::GraphicsSceneMouseMove, sceneOf(0, 0), Qt::LeftButton);
    // Accepted beforehand, so that a false afterwards can only come from the tool ignoring the
    // event.
    move->setAccepted(true);
    tool.mouseMoveEvent(move.get());
    EXPECT_FALSE(move->isAccepted());
}

TEST_F(GuidelineToolTest, ADragEndsWhenTheToolGoesOffOrTheGlyphChanges)
{
    load(kDejaVuSans, 'H');
    QZOVffFuncGuidelines tool(item, scene.get());
    tool.action()->setChecked(true);
    tool.updateActivities();
    // Used for both drags. The list is empty here, yet the press still starts action 4, and that
    // state is all the test needs.
    auto press = mouse(QEvent::GraphicsSceneMousePress, sceneOf(0, 0), Qt::LeftButton, Qt::ControlModifier);
    tool.mousePressEvent(press.get());
    ASSERT_EQ(tool.mouseAction(), 4);
    tool.action()->setChecked(false);
    tool.updateActivities();
    EXPECT_EQ(tool.mouseAction(), -1);

    tool.action()->setChecked(true);
    tool.updateActivities();
    tool.mousePressEvent(press.get());
    ASSERT_EQ(tool.mouseAction(), 4);
    load(kDejaVuSans, 'O');
    // The tool is told by hand, so the check does not depend on a notification from the scene
    // reaching it.
    tool.itemChanged(item, QRectF());
    EXPECT_EQ(tool.mouseAction(), -1);
    // The release of the old drag changes nothing now.
    auto release = mouse(QEvent::GraphicsSceneMouseRelease, sceneOf(0, 300), Qt::LeftButton, Qt::ControlModifier);
    // Without a drag in progress the release has nothing to finish: it must not lay a line at y
    // 300 in the new glyph.
    tool.mouseReleaseEvent(release.get());
    EXPECT_EQ(guidelines_count(&tool.parameter()), 0u);
}

TEST_F(GuidelineToolTest, APendingPointBeyondAShorterOutlineIsDropped)
{
    load(kDejaVuSans, 'H');
    QZOVffFuncGuidelines tool(item, scene.get());
    // The highest index, so that it lies outside the four points the outline is cut down to.
    const int last = item->outline()->pointCount() - 1;
    click(tool, sceneOfPoint(last), Qt::RightButton);
    ASSERT_EQ(tool.pendingPoint(), last);
    // The outline shrinks without the tool hearing of it.
    RwbCharacter *rec = rwb_clone(item->outline()->rwbCharacter());
    // A small triangle whose fourth point repeats the first. Its valid indices are 0 to 3.
    const int16_t t[] = {12, 13, 13, 13};
    const float xs[] = {0, 100, 100, 0}, ys[] = {0, 0, 100, 0};
    rwb_set_points(rec, 4, t, xs, ys);
    item->setOutline(QZOVOutline::fromRecord(rec));
    rwb_delete(&rec);
    // Taken as the second of a pair, this click would use the old index to read past the four
    // points. It has to count as a first click instead: point 1 becomes pending and no line is
    // laid.
    click(tool, sceneOfPoint(1), Qt::RightButton);
    EXPECT_EQ(tool.pendingPoint(), 1);
    EXPECT_EQ(guidelines_count(&tool.parameter()), 0u);
}

TEST_F(GuidelineToolTest, DefaultFillsTheFontLines)
{
    load(kFreeSerif, 'H');
    // The expected figures are read with fontTools, independently of the code under test, so a
    // misread font table cannot agree with itself.
    const std::string read = runPython("import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
                                       "print(f['head'].unitsPerEm, f['hhea'].ascent, f['hhea'].descent)",
                                       {kFreeSerif});
    int upem = 0, asc = 0, desc = 0;
    ASSERT_EQ(std::sscanf(read.c_str(), "%d %d %d", &upem, &asc, &desc), 3) << read;
    QZOVffFuncGuidelines tool(item, scene.get());
    // Lets the tool take in the glyph and its font before the reset that reads the metrics.
    tool.itemChanged(item, QRectF());
    ZovGuidelines set;
    std::memset(&set, 0, sizeof set);
    guidelines_assign(&set, &tool.parameter());
    // One guideline and one line in an extra slot give the reset something to undo. Afterwards the
    // list has to be empty and slot 5 unset, while slots 0 to 2 hold ascent, baseline and descent.
    guidelines_add_vertical(&set, 5);
    set.horizontalLines[5] = 77;
    tool.setParameter(set);
    guidelines_clear(&set);
    tool.reset();
    const ZovGuidelines &p = tool.parameter();
    EXPECT_EQ(p.emSize, upem);
    EXPECT_EQ(p.emOffsetY, desc);
    EXPECT_EQ(p.horizontalLines[0], asc);
    EXPECT_EQ(p.horizontalLines[1], 0);
    EXPECT_EQ(p.horizontalLines[2], desc);
    EXPECT_EQ(p.horizontalLines[5], GUIDELINE_UNSET);
    EXPECT_EQ(guidelines_count(&p), 0u);
}

TEST_F(GuidelineToolTest, EmChangesScaleTheLinesAndComeBackExactly)
{
    struct Case {
        double from, to;
        int32_t in[3], out[3];
    };
    // Each line becomes line * to / from, rounded: 800 * 2048 / 1000 is 1638.4 and gives 1638, and
    // -200 gives -409.6 and so -410. A `from` of 0 stands for an em of 15000, so 15000 becomes
    // 1000. INT_MAX marks an unset line and is passed through unscaled. In the last row 500 * 3 /
    // 1000 is 1.5 and gives 2.
    const Case cases[] = {
        {1000, 2048, {800, 0, -200}, {1638, 0, -410}},
        {1000, 1000, {800, 0, -200}, {800, 0, -200}},
        {0, 1000, {15000, 7500, INT_MAX}, {1000, 500, INT_MAX}},
        {1000, 3, {1, -1, 500}, {0, 0, 2}}, // halves away from zero
    };
    for (const Case &c : cases) {
        ZovGuidelines s;
        std::memset(&s, 0, sizeof s);
        guidelines_defaults(&s);
        std::copy(c.in, c.in + 3, s.horizontalLines);
        s.emFramePercent = 90;
        QZOVffFuncGuidelines::scaleLines(s, c.from, c.to);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(s.horizontalLines[i], c.out[i]) << c.from << "->" << c.to << " line " << i;
        // A percentage is relative to the em already, so scaling must leave it alone, as it does
        // the unset vertical lines.
        EXPECT_EQ(s.emFramePercent, 90);
        EXPECT_EQ(s.verticalLines[0], GUIDELINE_UNSET);
    }
    // Through the tool: there and back restores the lines exactly.
    load(kFreeSerif, 'H');
    QZOVffFuncGuidelines tool(item, scene.get());
    ZovGuidelines s;
    std::memset(&s, 0, sizeof s);
    guidelines_defaults(&s);
    s.horizontalLines[0] = 800;
    s.horizontalLines[1] = 0;
    s.horizontalLines[2] = -200;
    // The em the lines above are given in. It matches the old size passed to emSizeChanged below.
    s.emSize = 1000;
    tool.setParameter(s);
    tool.emSizeChanged(1000, 2048);
    EXPECT_EQ(tool.parameter().horizontalLines[0], 1638);
    EXPECT_EQ(tool.parameter().horizontalLines[2], -410);
    EXPECT_EQ(tool.parameter().emSize, 2048);
    // Rounding undoes itself here: 1638 * 1000 / 2048 is about 799.8 and gives 800, and -410 is
    // about -200.2 and gives -200.
    tool.emSizeChanged(2048, 1000);
    EXPECT_EQ(tool.parameter().horizontalLines[0], 800);
    EXPECT_EQ(tool.parameter().horizontalLines[1], 0);
    EXPECT_EQ(tool.parameter().horizontalLines[2], -200);
    EXPECT_EQ(tool.parameter().emSize, 1000);
    // The frame lines went into the glyph without an execute.
    EXPECT_EQ(item->supGuidelines()->guidelines.horizontalLines[0], 800);
}

TEST_F(GuidelineToolTest, SettingsKeepTheLinesAtA15000Em)
{
    load(kFreeSerif, 'H');
    QZOVffFuncGuidelines tool(item, scene.get());
    tool.itemChanged(item, QRectF());
    // The figures below rest on this em: 800 * 15000 / 1000 is the 12000 expected in the store.
    ASSERT_EQ(tool.unitsPerEm(), 1000);
    ZovGuidelines s;
    std::memset(&s, 0, sizeof s);
    guidelines_assign(&s, &tool.parameter());
    s.horizontalLines[0] = 800;
    s.horizontalLines[4] = GUIDELINE_UNSET;
    s.showXmax = 1;
    s.showEmFrame = 1;
    tool.setParameter(s);
    guidelines_clear(&s);
    tool.exchangeSettings(true);
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/function/gl/hline0")).toInt(), 12000);
    // An unset line is stored as the marker itself. Scaled like the others, it would overflow or
    // turn into a real position.
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/function/gl/hline4")).toInt(), INT_MAX);
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/function/gl/flags")).toInt(), 1 | 2 | 8 | 128);
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/function/gl/emsize")).toInt(), 15000);

    // Read back into a fresh tool; words the store cannot give keep theirs.
    QZOVSettings::setValue(QStringLiteral("/function/gl/vline3"), QStringLiteral("wide"));
    QZOVSettings::setValue(QStringLiteral("/function/gl/angle"), QStringLiteral("steep"));
    QZOVffFuncGuidelines fresh(item, scene.get());
    fresh.itemChanged(item, QRectF());
    fresh.exchangeSettings(false);
    EXPECT_EQ(fresh.parameter().horizontalLines[0], 800);
    EXPECT_EQ(fresh.parameter().horizontalLines[4], GUIDELINE_UNSET);
    // QVariant turns text that is not a number into 0, and a line at 0 is a valid position. The
    // reader therefore has to check the conversion and leave the field alone when it fails.
    EXPECT_EQ(fresh.parameter().verticalLines[3], GUIDELINE_UNSET);
    EXPECT_EQ(fresh.parameter().showXmax, 1);
    EXPECT_EQ(fresh.parameter().showEmFrame, 1);
    EXPECT_EQ(fresh.parameter().showXmin, 0);
    // Both tools took their start values from the same glyph, so the angle that could not be read
    // still equals the first tool's.
    EXPECT_EQ(fresh.parameter().italicAngle, tool.parameter().italicAngle);
    // The base parameter stays at the 15000 em of the store, while parameter() holds the same line
    // in the font's em, 800.
    EXPECT_EQ(fresh.baseParameter().horizontalLines[0], 12000);
}

TEST_F(GuidelineToolTest, ExecuteStoresTheSetAndSwitchesItsGuideFlags)
{
    load(kDejaVuSans, 'H');
    QZOVffFuncGuidelines tool(item, scene.get());
    // The tool has seen the glyph's em before the set is given.
    tool.itemChanged(item, QRectF());
    QZOVCharSettings cs = item->charSettings();
    // With the guide flags cleared first, the bits found after execute must have been set by it.
    cs.setGuideFlags(0);
    item->setCharSettings(cs);
    ZovGuidelines s;
    std::memset(&s, 0, sizeof s);
    guidelines_defaults(&s);
    s.horizontalLines[3] = 640;
    s.italicAngle = -12;
    guidelines_add_diagonal(&s, 0, 0, 10, 30);
    tool.setParameter(s);
    tool.execute();
    const ZovGuidelines &g = item->supGuidelines()->guidelines;
    EXPECT_EQ(g.horizontalLines[3], 640);
    EXPECT_EQ(g.italicAngle, -12.0f);
    ASSERT_EQ(guidelines_count(&g), 1u);
    // The entries are equal byte for byte but, as the next check shows, lie in different memory,
    // so a later change of the tool's list cannot reach into the glyph.
    EXPECT_EQ(std::memcmp(g.list.entries, s.list.entries, sizeof(ZovGuideline)), 0);
    EXPECT_NE(g.list.entries, tool.parameter().list.entries) << "the glyph keeps its own copy";
    // 0xB is 1 + 2 + 8: the flags for the lines and the one that goes with a list that is not
    // empty.
    EXPECT_EQ(item->charSettings().guideFlags() & 0xB, 0xB);
    // An emptied list switches flag 8 off again and leaves 1 and 2.
    guidelines_clear(&s);
    // Takes the tool's current set back, and the clear after it drops the list from this copy, so
    // an emptied version of the tool's own set is handed over.
    guidelines_assign(&s, &tool.parameter());
    guidelines_clear(&s);
    tool.setParameter(s);
    tool.execute();
    EXPECT_EQ(guidelines_count(&item->supGuidelines()->guidelines), 0u);
    EXPECT_EQ(item->charSettings().guideFlags() & 0xB, 0x3);
}

TEST_F(GuidelineToolTest, AdjustMovesSelectedPointsOntoTheGlyphsGuidelines)
{
    load(kFreeSerif, 'H');
    QZOVffFuncGuidelines lines(item, scene.get());
    QZOVffFuncGlAdjust tool(item, scene.get());
    EXPECT_EQ(tool.minimumMode(), 1);
    EXPECT_EQ(tool.maximumMode(), 4);
    // Used only to note the starting positions. An edit may replace the outline, so later steps
    // ask the item for it again.
    QZOVOutline *o = item->outline();
    const int n = o->pointCount();
    std::vector<QPointF> before;
    for (int i = 0; i < n; ++i)
        before.emplace_back(o->xArray()[i], o->yArray()[i]);
    auto selectAll = [&] {
        QZOVOutlineSelection s(QZOVOutlineSelection::Points);
        // Both ends of a range are included, hence the last index and not the count.
        s.addRange(0, uint32_t(item->outline()->pointCount() - 1));
        item->outline()->setSelection(s);
    };

    // No guidelines in the glyph: nothing moves.
    selectAll();
    QZOVOutline *given = item->outline();
    // With nothing to adjust to, the edit returns the very pointer it was given and not an equal
    // copy.
    EXPECT_EQ(tool.editOutline(given), given);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(QPointF(item->outline()->xArray()[i], item->outline()->yArray()[i]), before[i]) << i;

    // A vertical at drawing x 400 and mode 1: every selected point takes
    // it, through a right click (the reference) and its release.
    ZovGuidelines s;
    std::memset(&s, 0, sizeof s);
    guidelines_assign(&s, &lines.parameter());
    guidelines_add_vertical(&s, 400);
    lines.setParameter(s);
    guidelines_clear(&s);
    // The two tools share nothing but the glyph. The adjust tool takes the guidelines stored
    // there, so the new vertical has to be executed into the glyph before it can have an effect.
    lines.execute();
    ZovGlAdjustParam p = tool.parameter();
    p.mode = 1;
    tool.setParameter(p);
    tool.action()->setChecked(true);
    tool.updateActivities();
    // Points 1 and 2 only.
    QZOVOutlineSelection two(QZOVOutlineSelection::Points);
    // Point 3 stays outside the selection and serves below as the check that unselected points
    // keep their place.
    two.addRange(1, 2);
    item->outline()->setSelection(two);
    // Taken before the click, because moving points can change the outline's xmin and with it what
    // off() returns.
    const float o0 = off();
    click(tool, sceneOfPoint(1), Qt::RightButton);
    EXPECT_NEAR(tool.parameter().referenceX, before[1].x(), 0.5);
    QZOVOutline *after = item->outline();
    // The whole adjustment is one undo step, although two points moved.
    EXPECT_EQ(scene->editor()->undoStore()->versionCount(item->gid()), 1);
    // The guideline is in drawing x, so the point's own x becomes 400 minus the offset: with an
    // offset of -20 it would be 420.
    EXPECT_NEAR(after->xArray()[1] + o0, 400, 1e-3);
    EXPECT_NEAR(after->xArray()[2] + o0, 400, 1e-3);
    EXPECT_EQ(after->yArray()[1], before[1].y());
    EXPECT_EQ(after->xArray()[3], before[3].x());
}

TEST_F(GuidelineToolTest, AdjustSettingsFlags)
{
    load(kFreeSerif, 'H');
    QZOVffFuncGlAdjust tool(item, scene.get());
    ZovGlAdjustParam p = tool.parameter();
    EXPECT_EQ(p.mode, 3);
    p.mode = 4;
    p.includeFontLines = 1;
    tool.setParameter(p);
    tool.exchangeSettings(true);
    // Mode and font line switch share one integer: mode 4 plus 16 for the font lines gives 20.
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/function/gladjust/flags")).toInt(), 20);
    struct Case {
        QVariant stored;
        int mode, fontLines;
    };
    // The order of the rows matters, as the same tool reads them in turn. 18 is 2 + 16 and sets
    // mode 2 with font lines. Text, 15 and -1 hold no mode from 1 to 4, so the last three rows
    // expect what 18 left behind.
    const Case cases[] = {{3, 3, 0}, {18, 2, 1}, {QStringLiteral("many"), 2, 1}, {15, 2, 1}, {-1, 2, 1}};
    for (const Case &c : cases) {
        QZOVSettings::setValue(QStringLiteral("/function/gladjust/flags"), c.stored);
        tool.exchangeSettings(false);
        EXPECT_EQ(tool.parameter().mode, c.mode) << c.stored.toString().toStdString();
        EXPECT_EQ(tool.parameter().includeFontLines, c.fontLines) << c.stored.toString().toStdString();
    }
}

// Guidelines of all four kinds laid with the mouse on a contour outline in
// a window, and drawn there. KYV_TOOL_SHOTS=folder keeps a picture;
// KYV_SHOT_HOLD_MS keeps the window up that long for a screen grab.
TEST_F(GuidelineToolTest, FourKindsAreDrawnInTheWindow)
{
    QZOVffCharacterMainWindow window;
    window.resize(900, 700);
    QZOVffCharacterItem *glyph = window.characterItem();
    // Kept in the fixture, so the font outlives the local window, which is given a plain pointer
    // to it.
    font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans));
    window.setFontInfo(font.get());
    window.setCharInfo(glyphOfCode(kDejaVuSans, 'D'));
    window.show();
    QCoreApplication::processEvents();
    const int em = int(font->unitsPerEm(0));
    glyph->beginUpdate();
    glyph->setPixelSize(em, em);
    glyph->finishUpdate();
    // The fixture's helpers work through item, so from here on they act on the window's glyph.
    item = glyph;
    QZOVffFuncGuidelines tool(glyph, window.characterScene());
    tool.itemChanged(glyph, QRectF());
    convertOutline(RWB_FORMAT_ZR);
    // Grabbed after the conversion, so that a difference from the later picture comes from the
    // guidelines and not from the changed outline.
    const QImage bare = window.grab().toImage();

    const float *xs = item->outline()->xArray(), *ys = item->outline()->yArray();
    const int corner = pointOfType(13), curve = pointOfType(14);
    // A second corner off the first one's row and column: a slanted line.
    int corner2 = corner;
    do
        corner2 = pointOfType(13, corner2);
    while (corner2 >= 0 && (xs[corner2] == xs[corner] || ys[corner2] == ys[corner]));
    ASSERT_GE(corner2, 0);
    ASSERT_GE(curve, 0);
    // Six clicks for four guidelines: left and middle lay one each, while right clicks work in
    // pairs. A finished pair leaves nothing pending, so corner2 is clicked a second time to begin
    // the pair that gives the parabola.
    click(tool, sceneOfPoint(corner), Qt::LeftButton);
    click(tool, sceneOfPoint(curve), Qt::MiddleButton);
    click(tool, sceneOfPoint(corner), Qt::RightButton);
    click(tool, sceneOfPoint(corner2), Qt::RightButton);
    click(tool, sceneOfPoint(corner2), Qt::RightButton);
    click(tool, sceneOfPoint(curve), Qt::RightButton);
    ASSERT_EQ(guidelines_count(&tool.parameter()), 4u);
    const int kinds[] = {GUIDELINE_HORIZONTAL, GUIDELINE_VERTICAL, GUIDELINE_DIAGONAL, GUIDELINE_PARABOLIC};
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(entry(tool, n)->kind, kinds[n]) << n;
    EXPECT_TRUE(glyph->charSettings().guideFlags() & 8);
    QCoreApplication::processEvents();
    const QImage drawn = window.grab().toImage();
    EXPECT_NE(drawn, bare) << "the guidelines show";
    const QString shots = qEnvironmentVariable("KYV_TOOL_SHOTS");
    if (!shots.isEmpty())
        drawn.save(shots + QStringLiteral("/guidelines-four-kinds.png"));
    const int hold = qEnvironmentVariableIntValue("KYV_SHOT_HOLD_MS");
    // The timer is started inside the condition on the first pass, with the comma expression
    // supplying the true. An unset variable reads as 0, so hold > 0 ends the loop at once in a
    // normal run. Each round handles events for at most about 50 ms.
    for (QElapsedTimer t; hold > 0 && (t.isValid() || (t.start(), true)) && t.elapsed() < hold;)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// The panel in the window's tool box drives the tool both ways: Default
// fills the font lines, a typed line reaches the glyph at once, and
// "Clear Glyph Guidelines" empties the list in the tool and the glyph.
TEST_F(GuidelineToolTest, ThePanelDrivesTheTool)
{
    const std::string read = runPython("import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
                                       "print(f['head'].unitsPerEm, f['hhea'].ascent, f['hhea'].descent)",
                                       {kFreeSerif});
    int upem = 0, asc = 0, desc = 0;
    ASSERT_EQ(std::sscanf(read.c_str(), "%d %d %d", &upem, &asc, &desc), 3) << read;
    QZOVffCharacterMainWindow window;
    QZOVffCharacterItem *glyph = window.characterItem();
    font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kFreeSerif));
    window.setFontInfo(font.get());
    window.setCharInfo(glyphOfCode(kFreeSerif, 'H'));
    item = glyph;
    QZOVffFuncGuidelines guidelines(glyph, window.characterScene());
    QZOVffFuncGuidelines *tool = &guidelines;
    tool->itemChanged(glyph, QRectF());
    window.characterScene()->editor()->installActions(&window, false);
    QZOVToolBox *box = tool->toolBox(&window, QStringLiteral("Tools"), true);
    ASSERT_NE(box, nullptr);
    // The cast gives null if the tool box holds another kind of widget for this action, which the
    // next assertion catches.
    auto *panel = dynamic_cast<QZOVGuidelinesParamWidget *>(box->toolWidget(tool->action()));
    ASSERT_NE(panel, nullptr);
    auto *ui = panel->ui();

    // Lays a guideline first, so that the empty list after Default shows it was really removed.
    click(*tool, sceneOfPoint(0), Qt::LeftButton);
    ASSERT_EQ(guidelines_count(&tool->parameter()), 1u);
    ui->m_default_button->click();
    EXPECT_EQ(ui->m_hor1_edit->text(), QString::number(asc));
    EXPECT_EQ(ui->m_hor2_edit->text(), QStringLiteral("0"));
    EXPECT_EQ(ui->m_hor3_edit->text(), QString::number(desc));
    EXPECT_EQ(ui->m_em_size_edit->text(), QString::number(upem));
    EXPECT_EQ(ui->m_em_offset_edit->text(), QString::number(desc));
    EXPECT_EQ(guidelines_count(&tool->parameter()), 0u);
    EXPECT_EQ(glyph->supGuidelines()->guidelines.horizontalLines[0], asc) << "Default also executes";

    ui->m_ver2_edit->setText(QStringLiteral("345"));
    // setText does not emit editingFinished, so the signal is sent by hand in place of the user
    // leaving the field. The edits are numbered from 1 and the lines from 0, so m_ver2_edit
    // belongs to verticalLines[1].
    emit ui->m_ver2_edit->editingFinished();
    EXPECT_EQ(tool->parameter().verticalLines[1], 345);
    EXPECT_EQ(glyph->supGuidelines()->guidelines.verticalLines[1], 345);

    click(*tool, sceneOfPoint(0), Qt::MiddleButton);
    click(*tool, sceneOfPoint(0), Qt::LeftButton);
    ASSERT_EQ(guidelines_count(&glyph->supGuidelines()->guidelines), 2u);
    ui->m_clear_button->click();
    EXPECT_EQ(guidelines_count(&tool->parameter()), 0u);
    EXPECT_EQ(guidelines_count(&glyph->supGuidelines()->guidelines), 0u);
    EXPECT_EQ(tool->parameter().verticalLines[1], 345) << "the lines stay";
    // The counterpart of the installActions call with false above, made while the window and the
    // tool both still exist.
    window.characterScene()->editor()->installActions(&window, true);
}

// With no glyph loaded there is no outline, no point and no font: the
// clicks lay nothing, Default leaves the set and the adjust edit returns
// what it is given.
TEST_F(GuidelineToolTest, WithoutAGlyphNothingIsLaid)
{
    // No load comes first, so the item has no outline to take points from, and the clicks below
    // use plain scene positions instead of sceneOfPoint.
    QZOVffFuncGuidelines tool(item, scene.get());
    ZovGuidelines s;
    std::memset(&s, 0, sizeof s);
    guidelines_defaults(&s);
    s.horizontalLines[6] = 99;
    tool.setParameter(s);
    // The right button comes twice because a second click would finish a diagonal if the first had
    // wrongly noted a point.
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton, Qt::RightButton})
        click(tool, QPointF(10, 10), b);
    click(tool, QPointF(10, 10), Qt::RightButton, Qt::ControlModifier);
    EXPECT_EQ(guidelines_count(&tool.parameter()), 0u);
    EXPECT_EQ(tool.pendingPoint(), -1);
    tool.reset();
    // With a font, the reset unsets the extra slots. The 99 still in place shows that it left the
    // whole step out here.
    EXPECT_EQ(tool.parameter().horizontalLines[6], 99);
    QZOVffFuncGlAdjust adjust(item, scene.get());
    EXPECT_EQ(adjust.editOutline(nullptr), nullptr);
    auto press = mouse(QEvent::GraphicsSceneMousePress, QPointF(0, 0), Qt::LeftButton);
    press->setAccepted(true);
    adjust.mousePressEvent(press.get());
    EXPECT_FALSE(press->isAccepted()) << "only the right button is the adjust tool's";
}
