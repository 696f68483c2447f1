/*
 * Drives the editing calls of an outline and checks the points, metrics and selection they leave
 * behind. A test builds fresh outlines from point lists with make, edits them and reads the arrays
 * back. There are two kinds of calls: shiftSelected, removeSelected and appendSelected act on a
 * stored selection, while deletePoint, insertPoint and shiftPoint find their target from a
 * position in outline units. Printed catches the messages that some edits write to standard
 * output.
 */
#include "qzovoutline.h"

#include "rwbcharacter.h"
#include "rwbheader.h"
#include "rwbqueries.h"

#include <QPointF>
#include <QTransform>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Pt {
    float x, y;
    short type;
};

// What postMessage and the library print while no application object exists.
struct Printed {
    // Googletest holds one stdout capture at a time and take ends it, so each object needs exactly
    // one call to take before the next one is made.
    Printed() { testing::internal::CaptureStdout(); }
    std::string take() { return testing::internal::GetCapturedStdout(); }
};

int count(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

template <class T> std::unique_ptr<QZOVOutline> make(const std::vector<Pt> &pts)
{
    std::vector<float> x, y;
    std::vector<short> t;
    for (const Pt &p : pts) {
        x.push_back(p.x);
        y.push_back(p.y);
        t.push_back(p.type);
    }
    return std::make_unique<T>(int(pts.size()), x.data(), y.data(), t.data(), nullptr, 600, 10, 900, 20, 1000);
}

// An outer square, a hole inside it and a triangle beside them.
const std::vector<Pt> kGroups = {
    {0, 0, 12},     {300, 0, 13},   {300, 300, 13}, {0, 300, 13},   {0, 0, 13},
    {100, 100, 12}, {100, 200, 13}, {200, 200, 13}, {200, 100, 13}, {100, 100, 13},
    {400, 0, 12},   {500, 0, 13},   {500, 100, 13}, {400, 0, 13},
};

// Inherits the constructors so that make can build it like the real class; just the permission to
// edit differs.
class LockedOutline : public QZOVBezierOutline
{
public:
    using QZOVBezierOutline::QZOVBezierOutline;
    bool isEditable() const override { return false; }
};

std::vector<Pt> pointsOf(const QZOVOutline &o)
{
    std::vector<Pt> out;
    for (int i = 0; i < o.pointCount(); ++i)
        out.push_back({o.xArray()[i], o.yArray()[i], o.pointTypes()[i]});
    return out;
}

// Types must match exactly, coordinates within 0.01. That lets float rounding through but no real
// move, as the edits compared this way shift by 5 units or more.
bool samePoints(const std::vector<Pt> &a, const std::vector<Pt> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].type != b[i].type || std::fabs(a[i].x - b[i].x) > 0.01f || std::fabs(a[i].y - b[i].y) > 0.01f)
            return false;
    return true;
}

TEST(OutlineEdits, WholeGlyphTransformsMoveTheMetricLines)
{
    struct Case {
        const char *name;
        QTransform transform;
        double scale, dx;
    };
    const Case cases[] = {
        {"identity changes nothing", QTransform(), 1, 0},
        {"a shift keeps the bearings", QTransform::fromTranslate(10, 0), 1, 10},
        {"a scale by 2 doubles the bearings", QTransform::fromScale(2, 2), 2, 0},
    };
    for (const Case &c : cases) {
        auto o = make<QZOVBezierOutline>(kGroups);
        // The bearings are read before the edit because the expected values are multiples of them.
        // The left one starts at 10 and becomes 20 when scaled by 2, but stays 10 after the shift,
        // since the metric lines move along with the outline.
        const double lsb = o->leftSideBearing(), rsb = rwb_get_rsb(o->rwbCharacter());
        const double tsb = o->topSideBearing(), bsb = rwb_get_bsb(o->rwbCharacter());
        o->setSelection(QZOVOutlineSelection(0, uint32_t(o->pointCount() - 1), QZOVOutlineSelection::Glyph));
        o->shiftSelected(c.transform, 0);
        for (size_t i = 0; i < kGroups.size(); ++i) {
            EXPECT_FLOAT_EQ(o->xArray()[i], float(kGroups[i].x * c.scale + c.dx)) << c.name << " " << i;
            EXPECT_FLOAT_EQ(o->yArray()[i], float(kGroups[i].y * c.scale)) << c.name << " " << i;
        }
        EXPECT_NEAR(o->leftSideBearing(), lsb * c.scale, 1e-3) << c.name;
        EXPECT_NEAR(rwb_get_rsb(o->rwbCharacter()), rsb * c.scale, 1e-3) << c.name;
        EXPECT_NEAR(o->topSideBearing(), tsb * c.scale, 1e-3) << c.name;
        EXPECT_NEAR(rwb_get_bsb(o->rwbCharacter()), bsb * c.scale, 1e-3) << c.name;
    }
}

TEST(OutlineEdits, ShiftsAndRemovalsFollowTheSelection)
{
    // An empty point selection: nothing moves.
    auto o = make<QZOVBezierOutline>(kGroups);
    o->setSelection(QZOVOutlineSelection(QZOVOutlineSelection::Points));
    o->shiftSelected(QTransform::fromTranslate(5, 5), 0);
    EXPECT_TRUE(samePoints(pointsOf(*o), kGroups));

    // The triangle's corner moves alone; the drawing origin stays.
    const double origin = o->xMin() - o->leftSideBearing();
    o->setSelection(QZOVOutlineSelection(12, 12, QZOVOutlineSelection::Points));
    o->shiftSelected(QTransform::fromTranslate(50, 0), 0);
    EXPECT_FLOAT_EQ(o->xArray()[12], 550);
    EXPECT_DOUBLE_EQ(o->xMin() - o->leftSideBearing(), origin);

    // A selection reaching past the last point removes what there is.
    auto tail = make<QZOVBezierOutline>(kGroups);
    // The range is cut at point 13, the last one: 14 - 4 leaves 10 points in two contours.
    tail->setSelection(QZOVOutlineSelection(10, 500, QZOVOutlineSelection::Contours));
    tail->removeSelected();
    EXPECT_EQ(tail->pointCount(), 10);
    EXPECT_EQ(tail->contourCount(), 2);

    // Groups: the square with its hole goes, the triangle stays.
    auto g = make<QZOVBezierOutline>(kGroups);
    g->setSelection(QZOVOutlineSelection(0, 9, QZOVOutlineSelection::Groups));
    g->removeSelected();
    ASSERT_EQ(g->pointCount(), 4);
    EXPECT_FLOAT_EQ(g->xArray()[0], 400);
    EXPECT_EQ(g->contourCount(), 1);
}

TEST(OutlineEdits, PointEditsAtAPosition)
{
    // Deleting a closed contour's start takes its closing copy too and
    // leaves nothing selected.
    auto o = make<QZOVBezierOutline>(kGroups);
    o->setSelection(QZOVOutlineSelection(2, 2, QZOVOutlineSelection::Points));
    // The position is near (0, 0), where points 0 and 4 coincide; the selected point 2 plays no
    // part in the choice. The square goes from five entries to four, so the total drops by one,
    // from 14 to 13.
    EXPECT_TRUE(o->deletePoint(QPointF(1, 1)));
    EXPECT_EQ(o->pointCount(), 13);
    EXPECT_FALSE(o->selection().hasItems());
    EXPECT_EQ(o->contourCount(), 3);

    // A shift selects the moved point.
    EXPECT_TRUE(o->shiftPoint(QPointF(510, 110), 0));
    EXPECT_TRUE(o->selection().hasItems());

    // An insertion on a straight side adds a corner on it.
    auto i = make<QZOVBezierOutline>(kGroups);
    EXPECT_TRUE(i->insertPoint(QPointF(150, -4), 0));
    // The position is 4 units below the bottom side, but the new corner lands on the side itself,
    // as index 1 behind the start point.
    EXPECT_EQ(i->pointCount(), 15);
    EXPECT_FLOAT_EQ(i->yArray()[1], 0);

    // No place on the outline: one error line, false, nothing changed.
    Printed printed;
    EXPECT_FALSE(i->insertPoint(QPointF(5000, 5000), 0));
    const std::string out = printed.take();
    EXPECT_EQ(count(out, "[ERROR] "), 1) << out;
    EXPECT_EQ(count(out, "[ERROR] Insert point failed with error code 1."), 1) << out;
    EXPECT_EQ(i->pointCount(), 15);
}

TEST(OutlineEdits, RefusedEditsReturnFalseAndChangeNothing)
{
    auto o = make<LockedOutline>(kGroups);
    o->setSelection(QZOVOutlineSelection(1, 1, QZOVOutlineSelection::Points));
    EXPECT_FALSE(o->deletePoint(QPointF(300, 0)));
    EXPECT_FALSE(o->insertPoint(QPointF(150, 0), 0));
    EXPECT_FALSE(o->shiftPoint(QPointF(310, 10), 0));
    EXPECT_FALSE(o->changePointLabel(QPointF(300, 0)));
    EXPECT_FALSE(o->round(1));
    o->shiftSelected(QTransform::fromTranslate(5, 5), 0);
    o->removeSelected();
    // shiftSelected and removeSelected return nothing, so this comparison after all the calls is
    // what shows that they were refused.
    EXPECT_TRUE(samePoints(pointsOf(*o), kGroups));
}

TEST(OutlineEdits, AppendedContoursComeSelected)
{
    auto dest = make<QZOVBezierOutline>({{0, 0, 12}, {50, 0, 13}, {50, 50, 13}, {0, 0, 13}});
    auto src = make<QZOVBezierOutline>(kGroups);
    src->setSelection(QZOVOutlineSelection(10, 13, QZOVOutlineSelection::Contours));
    dest->appendSelected(src.get());
    ASSERT_EQ(dest->pointCount(), 8);
    EXPECT_EQ(dest->contourCount(), 2);
    EXPECT_EQ(dest->selectedContours().rangeCount(), 1);
    EXPECT_EQ(src->pointCount(), 14);
}

TEST(OutlineEdits, StemScalingScalesTheSelectedContoursFirst)
{
    auto o = make<QZOVQSplineOutline>(kGroups);
    o->setSelection(QZOVOutlineSelection(10, 13, QZOVOutlineSelection::Points));
    Printed printed;
    o->shiftSelected(QTransform::fromScale(2, 2), QZOVOutline::ShiftStemScale | QZOVOutline::ShiftCurveStems);
    EXPECT_EQ(printed.take(), "curve stem control is on\n");
    ASSERT_EQ(o->pointCount(), 14);
    // The triangle, doubled, now comes first; it is the selection.
    EXPECT_FLOAT_EQ(o->xArray()[0], 800);
    EXPECT_FLOAT_EQ(o->xArray()[2], 1000);
    EXPECT_FLOAT_EQ(o->yArray()[2], 200);
    // Index 4 is now the start of the outer square, which keeps its size. It was index 0 before,
    // so point indices held across such a call no longer name the same points.
    EXPECT_FLOAT_EQ(o->xArray()[4], 0);
    const ZOVIndexSelection s = o->selectedPoints();
    ASSERT_EQ(s.rangeCount(), 1);
    EXPECT_EQ(s.rangeFirst(0), 0u);
    EXPECT_EQ(s.rangeLast(0), 3u);
}

} // namespace
