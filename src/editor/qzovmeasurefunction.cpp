/*
 * Measures the straight line between two points of a glyph. The parameter holds just the two
 * points; the panel derives differences, distance and angle from them and turns an edit of those
 * back into a new second point. The tool sets the points from a mouse drag, snapping to outline
 * points and to the two ends of the advance width, and shows the line through a template item on
 * the scene. Measured x values have passed through glyphX, and the template shifts them back for
 * drawing.
 */
#include "qzovmeasurefunction.h"

#include "qzovffcharacteritem.h"
#include "qzovhelpers.h"
#include "qzovoutline.h"
#include "qzovsettings.h"
#include "qzovvalidator.h"

#include "rwbcharacter.h"

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <cmath>

namespace {

constexpr float kHalfPi = 1.5707964f;
// Parts shorter than this count as zero in measureVector.
constexpr float kZero = 0.005f;
constexpr double kStoredEm = 15000;

// Validators of the panel's texts: whole numbers, and two decimals.
QZOVValidator coordinateValidator()
{
    return QZOVValidator(nullptr, QZOVValidator::VT_FLOAT, QZOVValidator::MODE_DEC, 999);
}
QZOVValidator angleValidator()
{
    return QZOVValidator(nullptr, QZOVValidator::VT_FLOAT, QZOVValidator::MODE_DEC, 2);
}

} // namespace

void rescaleMeasureParameter(QZOVMeasureParameter &p, double from, double to)
{
    // An em of 0 counts as 15000, so going from 1000 to 0 scales by 15.
    if (from == 0)
        from = kStoredEm;
    if (to == 0)
        to = kStoredEm;
    if (from != to)
        p.scale(to / from);
}

void measurePolar(float dx, float dy, float &distance, float &angle)
{
    // A vector of (3, 4) gives a distance of 5 and an angle of about 53.13 degrees. Angles run
    // from -180 to 180, and a zero vector gives 0 for both.
    distance = std::sqrt(dx * dx + dy * dy);
    angle = std::atan2(dy, dx) * 90.0f / kHalfPi;
}

void measureVector(float distance, float angle, float &dx, float &dy)
{
    if (std::fabs(distance) < kZero) {
        dx = dy = 0;
        return;
    }
    const float a = angle * kHalfPi / 90.0f;
    dx = std::cos(a) * distance;
    dy = std::sin(a) * distance;
    // A tiny cosine or sine is a straight angle: the other part takes the
    // whole length, so that 90 degrees gives an exact vertical. The length
    // keeps the part's sign, also for a negative distance.
    const float length = std::fabs(distance);
    // For 100 at 90 degrees the float cosine leaves about -0.000004 in dx; it becomes 0 and dy
    // exactly 100.
    if (std::fabs(dx) < kZero) {
        dx = 0;
        dy = dy >= 0 ? length : -length;
    } else if (std::fabs(dy) < kZero) {
        dy = 0;
        dx = dx >= 0 ? length : -length;
    }
}

// --- template item ------------------------------------------------------------

QZOVMeasureTemplate::QZOVMeasureTemplate()
{
    m_parameter.clear();
}

QPointF QZOVMeasureTemplate::firstPoint() const
{
    // The tool sets m_shift to -glyphX(0), which takes a measured x back to the outline's own
    // coordinates as long as glyphX merely adds an offset.
    return m_mapping.toDevice(QPointF(m_parameter.x1 + m_shift, m_parameter.y1));
}

QPointF QZOVMeasureTemplate::secondPoint() const
{
    return m_mapping.toDevice(QPointF(m_parameter.x2 + m_shift, m_parameter.y2));
}

QRectF QZOVMeasureTemplate::boundingRect() const
{
    const double mx = std::fabs(0.02 * m_mapping.unitScaleX());
    const double my = std::fabs(0.02 * m_mapping.unitScaleY());
    // The points may lie in any order, hence normalized. The margin keeps the rectangle from being
    // empty for a level or upright line, which the scene could otherwise leave undrawn.
    return QRectF(firstPoint(), secondPoint()).normalized().adjusted(-mx, -my, mx, my);
}

void QZOVMeasureTemplate::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    m_mapping.setPainter(painter);
    painter->save();
    QPen pen(QColor(255, 128, 0, 255));
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawLine(firstPoint(), secondPoint());
    painter->restore();
    // The painter is valid only during this call, so the mapping must not keep it.
    m_mapping.setPainter(nullptr);
}

// --- panel ----------------------------------------------------------------------

QZOVMeasureParamWidget::QZOVMeasureParamWidget(QWidget *parent, Qt::WindowFlags flags)
    : QZOVParameterWidget(parent, flags), m_halfPi(kHalfPi)
{
    QZOVMeasureParameter zero;
    zero.clear();
    // Done before the connections; it also gives m_kept and the derived values a defined start, as
    // the handlers use them as defaults.
    writeForm(zero);
    for (QLineEdit *e : {m_ui.m_x1_edit, m_ui.m_y1_edit, m_ui.m_x2_edit, m_ui.m_y2_edit})
        connect(e, &QLineEdit::editingFinished, this, &QZOVMeasureParamWidget::onXYEditFinished);
    for (QLineEdit *e : {m_ui.m_dx_edit, m_ui.m_dy_edit})
        connect(e, &QLineEdit::editingFinished, this, &QZOVMeasureParamWidget::onDXYEditFinished);
    for (QLineEdit *e : {m_ui.m_dist_edit, m_ui.m_angle_edit})
        connect(e, &QLineEdit::editingFinished, this, &QZOVMeasureParamWidget::onDistAngleEditFinished);
}

void QZOVMeasureParamWidget::readForm(QZOVMeasureParameter &p)
{
    const QZOVValidator v = coordinateValidator();
    p.x1 = float(v.textToDoubleDefault(m_ui.m_x1_edit->text(), m_kept.x1));
    p.y1 = float(v.textToDoubleDefault(m_ui.m_y1_edit->text(), m_kept.y1));
    p.x2 = float(v.textToDoubleDefault(m_ui.m_x2_edit->text(), m_kept.x2));
    p.y2 = float(v.textToDoubleDefault(m_ui.m_y2_edit->text(), m_kept.y2));
}

void QZOVMeasureParamWidget::writeForm(const QZOVMeasureParameter &p)
{
    // The derived values are worked out afresh from the points, so the eight fields agree
    // whichever was edited. The members keep them unrounded, and a text that gives no number falls
    // back to them.
    m_dx = p.x2 - p.x1;
    m_dy = p.y2 - p.y1;
    measurePolar(m_dx, m_dy, m_distance, m_angle);
    const QZOVValidator v = coordinateValidator();
    m_ui.m_x1_edit->setText(v.doubleToText(p.x1));
    m_ui.m_y1_edit->setText(v.doubleToText(p.y1));
    m_ui.m_x2_edit->setText(v.doubleToText(p.x2));
    m_ui.m_y2_edit->setText(v.doubleToText(p.y2));
    m_ui.m_dx_edit->setText(v.doubleToText(m_dx));
    m_ui.m_dy_edit->setText(v.doubleToText(m_dy));
    m_ui.m_dist_edit->setText(v.doubleToText(m_distance));
    m_ui.m_angle_edit->setText(angleValidator().doubleToText(m_angle));
    m_kept = p;
}

void QZOVMeasureParamWidget::onXYEditFinished()
{
    QZOVMeasureParameter p;
    initRecord(p);
    readForm(p);
    writeForm(p);
    tellParameter();
}

void QZOVMeasureParamWidget::onDXYEditFinished()
{
    QZOVMeasureParameter p;
    initRecord(p);
    readForm(p);
    const QZOVValidator v = coordinateValidator();
    // The first point stays and the second moves: from (100, 50), differences of 30 and 0 give
    // (130, 50).
    p.x2 = p.x1 + float(v.textToDoubleDefault(m_ui.m_dx_edit->text(), m_dx));
    p.y2 = p.y1 + float(v.textToDoubleDefault(m_ui.m_dy_edit->text(), m_dy));
    writeForm(p);
    tellParameter();
}

void QZOVMeasureParamWidget::moveSecondPoint(float distance, float angle)
{
    QZOVMeasureParameter p;
    initRecord(p);
    readForm(p);
    float dx = 0, dy = 0;
    // From (100, 50), a distance of 50 at 90 degrees gives (100, 100). As writeForm derives both
    // values again, an entry may come back in another form: -50 at 0 degrees is shown as 50 at
    // 180.
    measureVector(distance, angle, dx, dy);
    p.x2 = p.x1 + dx;
    p.y2 = p.y1 + dy;
    writeForm(p);
    tellParameter();
}

void QZOVMeasureParamWidget::onDistAngleEditFinished()
{
    // Both texts are read before moveSecondPoint, which rewrites the form.
    const float angle = float(angleValidator().textToDoubleDefault(m_ui.m_angle_edit->text(), m_angle));
    const float distance = float(coordinateValidator().textToDoubleDefault(m_ui.m_dist_edit->text(), m_distance));
    moveSecondPoint(distance, angle);
}

void QZOVMeasureParamWidget::onDistEditFinished()
{
    QZOVMeasureParameter p;
    initRecord(p);
    readForm(p);
    float d = 0, angle = 0;
    measurePolar(p.x2 - p.x1, p.y2 - p.y1, d, angle);
    const float distance = float(coordinateValidator().textToDoubleDefault(m_ui.m_dist_edit->text(), m_distance));
    moveSecondPoint(distance, angle);
}

// --- tool -----------------------------------------------------------------------

QZOVffFuncCharMeasure::QZOVffFuncCharMeasure(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene,
                                             QObject *parent)
    : QZOVffFuncCharParDockTool(item, scene, parent)
{
    m_parameter.clear();
    setupTool(QCoreApplication::translate("FN", "Measure"), QIcon(QStringLiteral(":/ruler.png")), 46,
              {QCoreApplication::translate("FN", "&Tools")}, QCoreApplication::translate("FN", "Tools"),
              QCoreApplication::translate("FN", "Transformation Actions"), 0, 4);
}

QZOVffFuncCharMeasure::~QZOVffFuncCharMeasure()
{
    // Deleting a graphics item also takes it out of its scene.
    delete m_template;
}

void QZOVffFuncCharMeasure::connectWidget(QZOVMeasureParamWidget *panel)
{
    toggleConnection(panel, SIGNAL(parameterChanged(QZOVMeasureParameter)), this,
                     SLOT(setParameter(QZOVMeasureParameter)), true);
    toggleConnection(this, SIGNAL(parameterChanged(QZOVMeasureParameter)), panel,
                     SLOT(setParameter(QZOVMeasureParameter)), true);
}

void QZOVffFuncCharMeasure::updateActivities()
{
    setActivity(isActivated(),
                MouseDoubleClickActivity | MouseMoveActivity | MousePressActivity | MouseReleaseActivity);
    // The line appears and goes with the tool's activation.
    updateTemplate();
}

void QZOVffFuncCharMeasure::updateTemplate()
{
    QZOVOutline *o = outline();
    QZOVffCharacterItem *item = characterItem();
    if (isActivated() && o && o->rwbCharacter() && item && scene()) {
        // The opposite of the offset that glyphPosition brings in through glyphX.
        const float shift = -o->glyphX(0);
        if (m_template) {
            if (m_template->beginUpdate()) {
                m_template->setMapping(item->paintMapping());
                m_template->setShift(shift);
                m_template->setParameter(m_parameter);
                m_template->setTransform(item->sceneTransform());
                m_template->finishUpdate();
            }
        } else {
            m_template = new QZOVMeasureTemplate;
            m_template->setZValue(3000);
            m_template->setMapping(item->paintMapping());
            m_template->setShift(shift);
            m_template->setParameter(m_parameter);
            // The glyph's item may sit anywhere on the scene: the line
            // follows its place.
            m_template->setTransform(item->sceneTransform());
            scene()->addItem(m_template);
        }
        return;
    }
    // The tool is off or there is nothing to measure on, so the line goes; the pointer is reset
    // because the test above relies on it.
    delete m_template;
    m_template = nullptr;
}

bool QZOVffFuncCharMeasure::snapMeasurePoint(QGraphicsSceneMouseEvent *event, float *x, float *y, int pixels) const
{
    QZOVOutline *o = outline();
    QZOVffCharacterItem *item = characterItem();
    const RwbCharacter *rec = o ? o->rwbCharacter() : nullptr;
    if (!event || !item || !rec || !rec->header || !rec->x || !rec->y)
        return false;
    // The origin lies the left side bearing before xmin: with an xmin of 60, a bearing of 50 and a
    // width of 600 the two special points are at 10 and 610 on the baseline.
    const double originX = double(rwb_get_xmin(rec)) - rwb_get_lsb(rec);
    const QPointF special[2] = {{originX, 0}, {originX + rwb_get_width(rec), 0}};
    const QPointF mouse = sceneToCharacter(event->scenePos());
    // The pick distance is turned from device into glyph units and squared, so the comparisons
    // below need no square root.
    const double pick = item->paintMapping().dxFromDevice(pickTolerance(event, pixels));
    double tolerance = pick * pick;
    int taken = -1;
    for (int i = 0; i < 2; ++i) {
        const QPointF d = special[i] - mouse;
        const double d2 = d.x() * d.x() + d.y() * d.y();
        // The tolerance shrinks to the best distance so far, so the nearer of the two points is
        // taken.
        if (d2 <= tolerance) {
            tolerance = d2;
            taken = i;
        }
    }
    const int n = pointAt(event, pixels);
    if (n >= 0 && n < rec->pointCount) {
        const QPointF d = QPointF(rec->x[n], rec->y[n]) - mouse;
        const double d2 = d.x() * d.x() + d.y() * d.y();
        // pointAt has already applied the pick distance, so without a special point its result is
        // taken as it is. Otherwise the nearer wins, and at equal distance the outline point does.
        if (taken < 0 || d2 <= tolerance) {
            *x = rec->x[n];
            *y = rec->y[n];
            return true;
        }
    }
    if (taken < 0)
        return false;
    *x = float(special[taken].x());
    *y = float(special[taken].y());
    return true;
}

bool QZOVffFuncCharMeasure::glyphPosition(QGraphicsSceneMouseEvent *event, bool snap, float *x, float *y) const
{
    if (!event || !characterItem())
        return false;
    // When snapping is off or finds nothing, the plain mouse position is used.
    if (!(snap && snapMeasurePoint(event, x, y))) {
        const QPointF p = sceneToCharacter(event->scenePos());
        *x = float(p.x());
        *y = float(p.y());
    }
    // Snapped and plain positions are both in the outline's coordinates here, so one conversion
    // serves for both; y needs none.
    if (QZOVOutline *o = outline(); o && o->rwbCharacter())
        *x = o->glyphX(*x);
    return true;
}

void QZOVffFuncCharMeasure::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Snapping is off only when Shift is the sole modifier; with Ctrl and Shift together it stays
    // on.
    const bool snap = event->modifiers() != Qt::ShiftModifier;
    float x = 0, y = 0;
    if (glyphPosition(event, snap, &x, &y)) {
        QZOVMeasureParameter p = m_parameter;
        // Both ends start at the press, so a new measurement has length 0 until the mouse moves.
        p.x1 = p.x2 = x;
        p.y1 = p.y2 = y;
        setParameter(p);
        m_dragging = true;
    }
    event->accept();
}

void QZOVffFuncCharMeasure::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    // Without a press that found a position, moves change nothing, though they are still accepted.
    if (m_dragging) {
        float x = 0, y = 0;
        if (glyphPosition(event, event->modifiers() != Qt::ShiftModifier, &x, &y)) {
            QZOVMeasureParameter p = m_parameter;
            p.x2 = x;
            p.y2 = y;
            setParameter(p);
        }
    }
    event->accept();
}

void QZOVffFuncCharMeasure::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // The release position is not read; the line keeps the end set by the last move.
    m_dragging = false;
    event->accept();
}

void QZOVffFuncCharMeasure::emSizeChanged(double oldEm, double newEm)
{
    QZOVMeasureParameter p = m_parameter;
    // Scaling both points keeps the line at its place on the glyph: from an em of 1000 to 2000, an
    // x of 300 becomes 600.
    rescaleMeasureParameter(p, oldEm, newEm);
    setParameter(p);
}

void QZOVffFuncCharMeasure::exchangeSettings(bool write)
{
    QZOVMeasureParameter p = m_parameter;
    // Converted before reading as well, since these values are the defaults for missing settings
    // and must be in the stored units. In an em of 1000, an x1 of 100 is stored as 1500.
    rescaleMeasureParameter(p, unitsPerEm(), kStoredEm);
    const QString base = QStringLiteral("/function/measure/");
    if (write) {
        QZOVSettings::setValue(base + QStringLiteral("x1"), double(p.x1));
        QZOVSettings::setValue(base + QStringLiteral("y1"), double(p.y1));
        QZOVSettings::setValue(base + QStringLiteral("x2"), double(p.x2));
        QZOVSettings::setValue(base + QStringLiteral("y2"), double(p.y2));
        return;
    }
    p.x1 = float(QZOVSettings::lengthValue(base + QStringLiteral("x1"), p.x1));
    p.y1 = float(QZOVSettings::lengthValue(base + QStringLiteral("y1"), p.y1));
    p.x2 = float(QZOVSettings::lengthValue(base + QStringLiteral("x2"), p.x2));
    p.y2 = float(QZOVSettings::lengthValue(base + QStringLiteral("y2"), p.y2));
    rescaleMeasureParameter(p, kStoredEm, unitsPerEm());
    setParameter(p);
}
