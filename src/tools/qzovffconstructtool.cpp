/*
 * Draws a parametric shape into the glyph by dragging with the left button. The press fixes the
 * first corner and remembers the point count, each move sets the second corner and rebuilds the
 * shape on top of that count, and the release selects the new points and commits. The same
 * editOutline also serves calls outside a drag, where it adds the shape after the existing points
 * and selects it at once. The member m_dragging tells the two cases apart, and m_countAtPress is
 * meaningful only while it is set.
 */
#include "qzovffconstructtool.h"

#include "qzovffcharacteritem.h"
#include "qzovoutline.h"
#include "rwbheader.h"

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>

namespace {

const char *const kContext = "QZOVffFuncCharConstruct";

} // namespace

QZOVffFuncCharConstruct::QZOVffFuncCharConstruct(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene,
                                                 QObject *parent)
    : QZOVffFuncCharParDockTool(item, scene, parent)
{
    setupTool(QCoreApplication::translate("FN", "Construction"), QIcon(QStringLiteral(":/construction.png")), 67,
              {QCoreApplication::translate("FN", "&Tools")}, QCoreApplication::translate("FN", "Tools"),
              QStringLiteral("Transformation Actions"), 0, 4);
    constructparam_defaults(&m_parameter);
}

void QZOVffFuncCharConstruct::updateActivities()
{
    setActivity(isActivated(),
                MouseDoubleClickActivity | MouseMoveActivity | MousePressActivity | MouseReleaseActivity);
}

void QZOVffFuncCharConstruct::exchangeSettings(bool write)
{
    // The exchange works on a copy, so values read from the settings reach m_parameter through
    // setParameter alone.
    ConstructParam p = m_parameter;
    exchangeToolSettings(p, write);
    if (!write)
        setParameter(p);
}

int QZOVffFuncCharConstruct::parameterState()
{
    // Coinciding corners span no shape and give 0. Otherwise bit 0 is set, bit 1 needs poly of at
    // least 3 and bit 2 star of at least 3: poly 5 with star 2 gives 1 | 2 = 3.
    const ConstructParam &p = m_parameter;
    if (p.x1 == p.x2 && p.y1 == p.y2)
        return 0;
    return 1 | (p.poly >= 3 ? 2 : 0) | (p.star >= 3 ? 4 : 0);
}

QString QZOVffFuncCharConstruct::dragLabel() const
{
    // The macro just marks the texts for translation; the lookup happens at run time, so its
    // context has to stay equal to kContext. The order follows the shape numbers from 1, so shape
    // 4 reads entry 3, "Star".
    static const char *const shapes[] = {
        QT_TRANSLATE_NOOP("QZOVffFuncCharConstruct", "Triangle"), QT_TRANSLATE_NOOP("QZOVffFuncCharConstruct", "Rectangle"),
        QT_TRANSLATE_NOOP("QZOVffFuncCharConstruct", "Polygon"),  QT_TRANSLATE_NOOP("QZOVffFuncCharConstruct", "Star"),
        QT_TRANSLATE_NOOP("QZOVffFuncCharConstruct", "Circle"),   QT_TRANSLATE_NOOP("QZOVffFuncCharConstruct", "Ellipse"),
    };
    const QString construct = QCoreApplication::translate(kContext, "Construct");
    const int s = m_parameter.shape;
    if (s < 1 || s > 6)
        return construct;
    return construct + QLatin1Char(' ') + QCoreApplication::translate(kContext, shapes[s - 1]);
}

QPointF QZOVffFuncCharConstruct::glyphPosition(QGraphicsSceneMouseEvent *event) const
{
    // Goes from scene to item coordinates and then back through the paint mapping to glyph units.
    // Without an item the scene position is used as it is.
    const QZOVffCharacterItem *item = characterItem();
    return item ? item->paintMapping().fromDevice(item->mapFromScene(event->scenePos())) : event->scenePos();
}

QZOVOutline *QZOVffFuncCharConstruct::editOutline(QZOVOutline *o)
{
    if (!o)
        return o;
    // A shape number outside 1 to 6 asks for no extra room, and a negative result gives up before
    // an edit is opened.
    const int room = m_parameter.shape >= 1 && m_parameter.shape <= 6 ? construct_points(&m_parameter) : 0;
    // During a drag the room is counted from the press, since the previous move's shape is about
    // to be dropped. With 40 points at the press and a 4-point shape, the outline holds 44, yet
    // the next move asks for 40 plus the new shape.
    const int base = m_dragging ? m_countAtPress : o->pointCount();
    if (room < 0 || !o->beginEdit(base + room))
        return o;
    o->updateOrigin();
    RwbCharacter *rec = o->rwbCharacter();
    // Each move replaces the shape of the move before.
    if (m_dragging)
        rwb_set_point_count(rec, m_countAtPress);
    const int before = rwb_get_point_count(rec);
    rwb_construct(rec, &m_parameter);
    const int after = rwb_get_point_count(rec);
    o->updateBearingsFromOrigin();
    o->endEdit();
    // The new points are taken to follow the old ones: going from 40 to 44 selects 40 to 43. In a
    // drag this waits for the release, as the next move replaces these points.
    if (!m_dragging && after > before)
        o->setSelection(QZOVOutlineSelection(uint32_t(before), uint32_t(after - 1), QZOVOutlineSelection::Points));
    return o;
}

void QZOVffFuncCharConstruct::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // A further press during a drag is refused, as it would overwrite the first corner and the
    // remembered count.
    if (event->button() != Qt::LeftButton || m_dragging) {
        event->ignore();
        return;
    }
    event->accept();
    const QPointF at = glyphPosition(event);
    ConstructParam p = m_parameter;
    p.x1 = p.x2 = float(at.x());
    p.y1 = p.y2 = float(at.y());
    setParameter(p);
    // Without an outline to edit no drag starts, and the following moves and release are ignored.
    QZOVOutline *o = prepareEditOutline(dragLabel());
    m_dragging = o != nullptr;
    m_countAtPress = o ? o->pointCount() : -1;
}

void QZOVffFuncCharConstruct::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    event->accept();
    const QPointF at = glyphPosition(event);
    ConstructParam p = m_parameter;
    p.x2 = float(at.x());
    p.y2 = float(at.y());
    // Shift must be the sole modifier; Ctrl with Shift leaves the shape unconstrained.
    p.constrained = event->modifiers() == Qt::ShiftModifier ? 1 : 0;
    // The parameter is set first because editOutline builds the shape from m_parameter.
    setParameter(p);
    // The live outline, not one kept from the press: a view change during
    // the drag may have read the glyph again.
    if (QZOVOutline *o = outline())
        setOutline(editOutline(o));
}

void QZOVffFuncCharConstruct::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_dragging) {
        event->ignore();
        return;
    }
    event->accept();
    QZOVOutline *o = outline();
    // A click that added no points leaves the selection alone.
    if (o && o->pointCount() > m_countAtPress)
        o->setSelection(QZOVOutlineSelection(uint32_t(m_countAtPress), uint32_t(o->pointCount() - 1),
                                             QZOVOutlineSelection::Points));
    // Cleared before the commit, so that an editOutline call reached from there would not cut the
    // outline back to the press count.
    m_dragging = false;
    m_countAtPress = -1;
    commitEditOutline(o);
}

void QZOVffFuncCharConstruct::connectWidget(QZOVffConstructParamWidget *panel)
{
    // The unique connections keep a repeated call for the same panel from delivering each change
    // twice.
    connect(this, &QZOVffFuncCharConstruct::parameterChanged, panel, &QZOVffConstructParamWidget::setParameter,
            Qt::UniqueConnection);
    connect(panel, &QZOVffConstructParamWidget::parameterChanged, this, &QZOVffFuncCharConstruct::setParameter,
            Qt::UniqueConnection);
}
