// The measure tool: the polar conversions, the panel's rounded texts that
// keep full precision, the settings in 15000 units, the mouse with its
// snapping, and the orange line over the glyph.
#include "glyphfixtures.h"
#include "qzovmeasurefunction.h"
#include "qzovsettings.h"

#include <gtest/gtest.h>

#include <QGraphicsSceneMouseEvent>
#include <QSignalSpy>

namespace {

QZOVMeasureParameter points(float x1, float y1, float x2, float y2)
{
    return {x1, y1, x2, y2};
}

// The order is both points, the deltas, the distance and the angle. The expected lists below
// depend on it.
QStringList texts(QZOVMeasureParamWidget &panel)
{
    auto &ui = *panel.ui();
    return {ui.m_x1_edit->text(), ui.m_y1_edit->text(), ui.m_x2_edit->text(), ui.m_y2_edit->text(),
            ui.m_dx_edit->text(),  ui.m_dy_edit->text(), ui.m_dist_edit->text(), ui.m_angle_edit->text()};
}

// setText neither emits editingFinished nor consults a validator, so the signal is sent by hand
// and even letters reach the slot of the panel.
void finish(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    emit edit->editingFinished();
}

} // namespace

TEST(MeasureGeometry, DistanceAndAngleGiveExactStraightLines)
{
    struct Case {
        float distance, angle, dx, dy;
    };
    // Compared exactly, because plain sine and cosine in floating point leave a small rest at 90
    // or 180 degrees where a straight line needs a true 0. The length 0.001 counts as no length at
    // all: at 37 degrees it would otherwise give about 0.0008 and 0.0006. An angle of 360 has to
    // work like 0.
    const Case cases[] = {
        {100, 90, 0, 100}, {100, 180, -100, 0}, {100, -90, 0, -100}, {100, 0, 100, 0},
        {0.001f, 37, 0, 0}, {50, 360, 50, 0},
        // A negative distance points the other way, straight or not.
        {-100, 90, 0, -100}, {-100, 0, -100, 0},
    };
    for (const Case &c : cases) {
        // Started at -1 so that an expected 0 proves the function wrote it.
        float dx = -1, dy = -1;
        measureVector(c.distance, c.angle, dx, dy);
        EXPECT_EQ(dx, c.dx) << c.distance << " at " << c.angle;
        EXPECT_EQ(dy, c.dy) << c.distance << " at " << c.angle;
    }
    float dx = 0, dy = 0;
    // Off the axes the usual formula holds: 100 * cos 45 = 70.7107, the same for the sine.
    measureVector(100, 45, dx, dy);
    EXPECT_NEAR(dx, 70.7107, 1e-3);
    EXPECT_NEAR(dy, 70.7107, 1e-3);
    float d = 0, a = 0;
    // The angle is signed: down and to the left reads as -135, not 225. The length is the root of
    // 20000, 141.421.
    measurePolar(-100, -100, d, a);
    EXPECT_NEAR(d, 141.421, 1e-3);
    EXPECT_NEAR(a, -135, 1e-4);

    struct Rescale {
        double from, to;
        float x1;
    };
    // The factor is to / from, so 1000 to 2000 doubles 10 to 20. A size of 0 stands for 15000,
    // which is why 0 to 1000 gives the same 10 / 15 as 15000 to 1000, and 0 to 0 changes nothing.
    for (const Rescale &r : {Rescale{1000, 2000, 20}, Rescale{15000, 1000, 10.0f / 15}, Rescale{0, 1000, 10.0f / 15},
                             Rescale{1000, 1000, 10}, Rescale{0, 0, 10}}) {
        QZOVMeasureParameter p = points(10, 20, 30, 40);
        rescaleMeasureParameter(p, r.from, r.to);
        EXPECT_FLOAT_EQ(p.x1, r.x1) << r.from << " -> " << r.to;
        // y2 was four times x1 before, so an equal factor on both keeps the ratio at 4.
        EXPECT_FLOAT_EQ(p.y2 / p.x1, 4.0f);
    }
}

struct MeasurePanelTest : WidgetTest {
};

TEST_F(MeasurePanelTest, TextsRoundAndKeepPrecision)
{
    QZOVMeasureParamWidget panel;
    EXPECT_EQ(texts(panel), QStringList({"0", "0", "0", "0", "0", "0", "0", "0.00"}));
    QSignalSpy announced(&panel, &QZOVMeasureParamWidget::parameterChanged);
    auto &ui = *panel.ui();

    // The distance 141.42 is shown as a whole number like the coordinates, while the angle keeps
    // two decimals.
    panel.setParameter(points(0, 0, 100, 100));
    EXPECT_EQ(texts(panel), QStringList({"0", "0", "100", "100", "100", "100", "141", "45.00"}));

    // Whole numbers are shown; a text that still reads as the shown value
    // keeps the full one.
    panel.setParameter(points(10.4f, 0, 20.6f, 0));
    EXPECT_EQ(ui.m_x1_edit->text(), QStringLiteral("10"));
    EXPECT_EQ(ui.m_x2_edit->text(), QStringLiteral("21"));
    // The comparison is by number and not by characters: "10.0" reads as 10, which is how 10.4 is
    // shown, so 10.4 stays. The 11 typed afterwards reads differently and replaces it.
    for (const char *same : {"10", "10.0"}) {
        finish(ui.m_x1_edit, QString::fromLatin1(same));
        EXPECT_FLOAT_EQ(announced.last().at(0).value<QZOVMeasureParameter>().x1, 10.4f) << same;
    }
    finish(ui.m_x1_edit, QStringLiteral("11"));
    EXPECT_FLOAT_EQ(announced.last().at(0).value<QZOVMeasureParameter>().x1, 11);
    EXPECT_EQ(ui.m_dx_edit->text(), QStringLiteral("10")); // 20.6 - 11 = 9.6

    // Distance and angle move the second point.
    struct Case {
        QZOVMeasureParameter start;
        const char *distance, *angle;
        float x2, y2;
    };
    // The second point is the first plus the vector: (10, 20) with 100 at 90 degrees ends at (10,
    // 120). The length 0.001 puts it exactly on the first point, (5, 5). In the last row "abc" is
    // no number, so the length of (30, 40) stays and is turned to angle 0.
    const Case cases[] = {
        {points(10, 20, 50, 20), "100", "90", 10, 120},
        {points(0, 0, 1, 1), "100", "180", -100, 0},
        {points(5, 5, 40, 40), "0.001", "33", 5, 5},
        {points(0, 0, 30, 40), "abc", "0", 50, 0}, // the kept distance 50
    };
    for (const Case &c : cases) {
        panel.setParameter(c.start);
        // This edit only gets its text and sends no signal. The slot of the angle edit reads both
        // texts together.
        ui.m_dist_edit->setText(QString::fromLatin1(c.distance));
        finish(ui.m_angle_edit, QString::fromLatin1(c.angle));
        const QZOVMeasureParameter p = announced.last().at(0).value<QZOVMeasureParameter>();
        EXPECT_EQ(p.x2, c.x2) << c.distance << " at " << c.angle;
        EXPECT_EQ(p.y2, c.y2) << c.distance << " at " << c.angle;
        EXPECT_EQ(p.x1, c.start.x1);
    }

    // Deltas move the second point; letters keep the kept delta.
    panel.setParameter(points(1, 2, 4, 6));
    // The kept deltas are 3 and 4. Finishing the dx edit also takes the dy text, so y2 becomes 2 +
    // 10 = 12. The letters in dx leave 3 in force, x2 stays 1 + 3 = 4, and the edit is rewritten
    // to show 3.
    ui.m_dy_edit->setText(QStringLiteral("10"));
    finish(ui.m_dx_edit, QStringLiteral("xyz"));
    QZOVMeasureParameter p = announced.last().at(0).value<QZOVMeasureParameter>();
    EXPECT_EQ(p.x2, 4);
    EXPECT_EQ(p.y2, 12);
    EXPECT_EQ(ui.m_dx_edit->text(), QStringLiteral("3"));

    // The unconnected distance slot keeps the current angle.
    panel.setParameter(points(0, 0, 0, 10));
    ui.m_angle_edit->setText(QStringLiteral("0"));
    ui.m_dist_edit->setText(QStringLiteral("30"));
    // Called directly, as no signal leads here. The line from (0, 0) to (0, 10) points at 90
    // degrees; that angle is used and the 0 in the angle edit is ignored, so a length of 30 ends
    // at (0, 30).
    panel.onDistEditFinished();
    p = announced.last().at(0).value<QZOVMeasureParameter>();
    EXPECT_EQ(p.x2, 0);
    EXPECT_EQ(p.y2, 30);
}

// Builds mouse events by hand and gives them straight to the tool, so positions and modifiers are
// exact and no view takes part.
struct MeasureToolTest : GlyphSceneTest {
    // A press or move at a glyph point (record coordinates).
    std::unique_ptr<QGraphicsSceneMouseEvent> event(QEvent::Type type, double x, double y,
                                                    Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        auto e = std::make_unique<QGraphicsSceneMouseEvent>(type);
        // Two steps lead from the glyph record to the scene: the paint mapping to item
        // coordinates, then the item's own transform. The tool has to undo both to get the point
        // back.
        e->setScenePos(item->mapToScene(item->paintMapping().toDevice(QPointF(x, y))));
        e->setButton(Qt::LeftButton);
        // As Qt delivers it, a release names its button but no longer counts it among those held.
        e->setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
        e->setModifiers(mods);
        return e;
    }
};

TEST_F(MeasureToolTest, SettingsAndEmSize)
{
    QZOVffFuncCharMeasure tool(item, scene.get());
    load(kFreeSerif, 'H');
    EXPECT_EQ(tool.text(), QStringLiteral("Measure"));
    EXPECT_EQ(tool.shortcutId(), 46);
    // The em here is 1000, so stored values shrink by 15 when read: 15000 becomes 1000 and -750
    // becomes -50. Writing goes the other way, 30 * 15 = 450. The argument of exchangeSettings is
    // false for reading and true for writing.
    QZOVSettings::setValue(QStringLiteral("/function/measure/x1"), 15000);
    QZOVSettings::setValue(QStringLiteral("/function/measure/y2"), -750.0);
    tool.exchangeSettings(false);
    EXPECT_EQ(tool.parameter().x1, 1000);
    EXPECT_EQ(tool.parameter().y2, -50);
    tool.setParameter(points(10, 20, 30, 40));
    tool.exchangeSettings(true);
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/function/measure/x2")).toDouble(), 450);
    // 1000 to 2048 units and back.
    load(kDejaVuSans, 'H');
    // Loading a font with another em rescales the kept points, 10 * 2048 / 1000 = 20.48, so the
    // line keeps its size relative to the glyph. The direct call below doubles that to 40.96.
    EXPECT_FLOAT_EQ(tool.parameter().x1, 20.48f);
    tool.emSizeChanged(1000, 2000);
    EXPECT_FLOAT_EQ(tool.parameter().x1, 40.96f);
}

TEST_F(MeasureToolTest, MouseSnapsAndTheLineFollows)
{
    QZOVffFuncCharMeasure tool(item, scene.get());
    load(kDejaVuSans, 'o');
    const RwbCharacter *rec = item->outline()->rwbCharacter();
    // Record x of the glyph origin. The tool reports x relative to it, so glyph x is record x
    // minus originX.
    const double originX = double(rwb_get_xmin(rec)) - rwb_get_lsb(rec);
    const double advance = rwb_get_width(rec);
    // Off: no line, no mouse.
    EXPECT_EQ(tool.templateItem(), nullptr);
    // The line appears only once the action is checked and updateActivities has run; switching off
    // at the end takes the same two calls.
    tool.setActionChecked(true);
    tool.updateActivities();
    ASSERT_NE(tool.templateItem(), nullptr);
    EXPECT_EQ(tool.templateItem()->zValue(), 3000);
    EXPECT_EQ(tool.templateItem()->scene(), scene.get());

    struct Case {
        const char *name;
        double x, y; // record coordinates of the press
        Qt::KeyboardModifiers mods;
        float gx, gy; // glyph coordinates taken
    };
    // A press 3 units right of and 2 above the origin is pulled to (0, 0), and one close to the
    // advance to (advance, 0). Shift switches the pull off, so the third row gets the raw (3, 2).
    // Control held with Shift brings it back.
    const Case cases[] = {
        {"near the origin", originX + 3, 2, Qt::NoModifier, 0, 0},
        {"near the advance", originX + advance - 2, -1, Qt::NoModifier, float(advance), 0},
        {"shift alone does not snap", originX + 3, 2, Qt::ShiftModifier, 3, 2},
        {"shift and control snap", originX + 3, 2, Qt::ShiftModifier | Qt::ControlModifier, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto press = event(QEvent::GraphicsSceneMousePress, c.x, c.y, c.mods);
        tool.mousePressEvent(press.get());
        EXPECT_TRUE(press->isAccepted());
        EXPECT_TRUE(tool.isDragging());
        EXPECT_NEAR(tool.parameter().x1, c.gx, 1e-3);
        EXPECT_NEAR(tool.parameter().y1, c.gy, 1e-3);
        // A press puts both points on the same spot, so each new measurement starts with length 0.
        EXPECT_EQ(tool.parameter().x2, tool.parameter().x1);
        auto release = event(QEvent::GraphicsSceneMouseRelease, c.x, c.y);
        tool.mouseReleaseEvent(release.get());
        EXPECT_FALSE(tool.isDragging());
    }

    // A drag moves the second point only; the line shows it over the glyph.
    auto press = event(QEvent::GraphicsSceneMousePress, originX + 1, 1, Qt::ShiftModifier);
    tool.mousePressEvent(press.get());
    // Shift stays held so that no outline point near the path can catch the end. The result is
    // then the plain offset from the origin, 400 and 300.
    auto move = event(QEvent::GraphicsSceneMouseMove, originX + 400, 300, Qt::ShiftModifier);
    tool.mouseMoveEvent(move.get());
    EXPECT_NEAR(tool.parameter().x1, 1, 1e-3);
    EXPECT_NEAR(tool.parameter().x2, 400, 1e-3);
    EXPECT_NEAR(tool.parameter().y2, 300, 1e-3);
    QZOVMeasureTemplate *line = tool.templateItem();
    EXPECT_FLOAT_EQ(line->parameter().x2, tool.parameter().x2);
    // Mapped back to the scene, the end of the drawn line must lie under the mouse, which checks
    // the item's placement as well as its numbers.
    const QPointF end = line->mapToScene(line->secondPoint());
    EXPECT_NEAR(end.x(), move->scenePos().x(), 1e-6);
    EXPECT_NEAR(end.y(), move->scenePos().y(), 1e-6);
    EXPECT_TRUE(line->boundingRect().contains(line->firstPoint()));
    tool.mouseReleaseEvent(event(QEvent::GraphicsSceneMouseRelease, 0, 0).get());
    // A move without a press changes nothing.
    const QZOVMeasureParameter before = tool.parameter();
    tool.mouseMoveEvent(event(QEvent::GraphicsSceneMouseMove, originX + 50, 50).get());
    EXPECT_EQ(tool.parameter().x2, before.x2);

    // With a panel the point shows rounded to whole numbers; what the panel
    // announces back keeps the full value, since its text still reads as it.
    QZOVMeasureParamWidget panel;
    // The two connections form a ring: the tool tells the panel, and the panel tells the tool. It
    // must come to rest by itself, and the 10.4 must survive the trip although the panel shows
    // only 10.
    QObject::connect(&tool, &QZOVffFuncCharMeasure::parameterChanged, &panel, &QZOVMeasureParamWidget::setParameter);
    QObject::connect(&panel, &QZOVMeasureParamWidget::parameterChanged, &tool, &QZOVffFuncCharMeasure::setParameter);
    tool.mousePressEvent(event(QEvent::GraphicsSceneMousePress, originX + 10.4, 20.6, Qt::ShiftModifier).get());
    EXPECT_NEAR(tool.parameter().x1, 10.4, 1e-3);
    EXPECT_NEAR(tool.parameter().y1, 20.6, 1e-3);
    EXPECT_EQ(panel.ui()->m_x1_edit->text(), QStringLiteral("10"));
    EXPECT_EQ(panel.ui()->m_y1_edit->text(), QStringLiteral("21"));

    // Off again: the line goes.
    tool.setActionChecked(false);
    tool.updateActivities();
    EXPECT_EQ(tool.templateItem(), nullptr);
}

TEST_F(MeasureToolTest, AnOutlinePointAsNearAsTheOriginWins)
{
    QZOVffFuncCharMeasure tool(item, scene.get());
    load(kDejaVuSans, 'A');
    tool.setActionChecked(true);
    tool.updateActivities();
    const RwbCharacter *rec = item->outline()->rwbCharacter();
    const double originX = double(rwb_get_xmin(rec)) - rwb_get_lsb(rec);
    // The outline point on the baseline nearest to the origin.
    int nearest = -1;
    // Only points exactly on the baseline qualify, because the presses below are made at y 0 and
    // then differ from both targets in x alone.
    for (int i = 0; i < rec->pointCount; ++i)
        if (rec->y[i] == 0 && rec->x[i] > originX && (nearest < 0 || rec->x[i] < rec->x[nearest]))
            nearest = i;
    ASSERT_GE(nearest, 0);
    const double px = rec->x[nearest];
    // With a gap of more than 4, one unit to either side of the middle still lies between the
    // origin and the point.
    ASSERT_GT(px - originX, 4);
    const float glyphPx = float(px + rwb_get_lsb(rec) - double(rwb_get_xmin(rec)));
    struct Case {
        double at; // x of the press on the baseline
        float taken;
    };
    // With a gap g, the middle is g / 2 away from both targets, and the outline point wins that
    // tie. One unit to the left the origin is nearer by 2 and is taken; one unit to the right the
    // outline point is.
    const Case cases[] = {
        {(originX + px) / 2, glyphPx}, // as near as the origin: the outline point
        {(originX + px) / 2 - 1, 0},   // nearer the origin
        {(originX + px) / 2 + 1, glyphPx},
    };
    for (const Case &c : cases) {
        tool.mousePressEvent(event(QEvent::GraphicsSceneMousePress, c.at, 0).get());
        EXPECT_FLOAT_EQ(tool.parameter().x1, c.taken) << c.at;
        EXPECT_EQ(tool.parameter().y1, 0);
        tool.mouseReleaseEvent(event(QEvent::GraphicsSceneMouseRelease, c.at, 0).get());
    }
}
