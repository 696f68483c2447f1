#include "qzovfffuncchardigitize.h"

#include "qzovffcharacteritem.h"
#include "qzovoutline.h"
#include "qzovpaintmapping.h"

#include "digitizedriver.h"
#include "rwbcharacter.h"

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>

#include <cstdio>

namespace {

// Room for the three points of a BE curve click.
constexpr int kRoom = 3;

} // namespace

QZOVffFuncCharDigitize::QZOVffFuncCharDigitize(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene,
                                               QObject *parent)
    : QZOVffFuncCharSimpleTool(item, scene, parent)
{
    setupTool(QCoreApplication::translate("FN", "Digitize"), QIcon(QStringLiteral(":/digitize.png")), 69,
              {QCoreApplication::translate("FN", "&Tools")}, QStringLiteral("Tools"),
              QStringLiteral("Transformation Actions"), 0, 4);
    updateActivities();
}

void QZOVffFuncCharDigitize::updateActivities()
{
    setActivity(isActivated(),
                MouseDoubleClickActivity | MouseMoveActivity | MousePressActivity | MouseReleaseActivity);
}

void QZOVffFuncCharDigitize::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    const int code = buttonCodeOf(event->button(), event->modifiers());
    if (code == 0)
        return;
    QZOVOutline *o = prepareEditOutline(undoLabel());
    if (!o)
        return;
    std::printf("Knopf %d\n", code);
    std::fflush(stdout);
    RwbCharacter *rec = o->rwbCharacter();
    // A glyph whose arrays are full would take no click at all: the arrays
    // grow first, as the path builder grows them.
    if (rec && rwb_get_point_capacity(rec) < o->pointCount() + kRoom)
        rwb_resize_points(rec, 1, o->pointCount() + kRoom);
    // The back-end counts a rewritten curve as changed even when the click
    // lands where its points already were: the copy tells.
    RwbCharacter *before = rec ? rwb_clone(rec) : nullptr;
    int change = 0;
    if (rec && o->beginEdit(o->pointCount() + kRoom, -1, true)) {
        const QPointF p = sceneToCharacter(event->scenePos());
        const double d = characterItem()->paintMapping().dxFromDeviceSquared(pickTolerance(event, -1));
        change = rwb_digitize(rec, code, float(p.x()), float(p.y()), float(d));
        o->endEdit(-1, -1, true);
    }
    if (change != 0 && before && rwb_compare(before, rec, 1) == 0)
        change = 0;
    rwb_delete(&before);
    if (change != 0) {
        o->selection().reset();
        commitEditOutline(o);
    } else {
        commitEditOutline(nullptr);
    }
}

void QZOVffFuncCharDigitize::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QZOVGraphicsEditorFunction::mouseReleaseEvent(event);
}
