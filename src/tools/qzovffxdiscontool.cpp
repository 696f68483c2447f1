/*
 * Cuts the outline in place through the X-disconnector back-end, guided by the point selection and
 * a marked position. A right press converts the mouse position to glyph units and stores it with
 * setParameter, which also reaches a connected panel; editOutline then hands the position and
 * selection to the back-end. No length is kept here, so there is no em scaling.
 */
#include "qzovffxdiscontool.h"

#include "qzovffcharacteritem.h"
#include "qzovmessage.h"
#include "qzovoutline.h"
#include "qzovoutlineselection.h"
#include "rwbcharacter.h"
#include "rwbcontourorder.h"
#include "rwbheader.h"
#include "xdiscondriver.h"

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>

namespace {

const char *const kContext = "QZOVffFuncCharXDiscon";

} // namespace

QZOVffFuncCharXDiscon::QZOVffFuncCharXDiscon(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene,
                                             QObject *parent)
    : QZOVffFuncCharParDockTool(item, scene, parent)
{
    setupTool(QCoreApplication::translate("FN", "X-Disconnector"), QIcon(QStringLiteral(":/xdiscon.png")), 56,
              {QCoreApplication::translate("FN", "&Tools")}, QCoreApplication::translate("FN", "Tools"),
              QStringLiteral("Transformation Actions"), 0, 1);
    m_parameter = midpoint();
}

void QZOVffFuncCharXDiscon::updateActivities()
{
    // Both activities are needed: the press marks the point and the release executes.
    setActivity(isActivated(), MousePressActivity | MouseReleaseActivity);
}

void QZOVffFuncCharXDiscon::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::RightButton) {
        event->ignore();
        return;
    }
    // The marked point in glyph units; the release that follows executes.
    const QPointF p = sceneToCharacter(event->scenePos());
    // A copy goes through setParameter, rather than a direct write to m_parameter, so that the
    // change can be noticed and told to the panel.
    midpoint m = m_parameter;
    m.x = float(p.x());
    m.y = float(p.y());
    setParameter(m);
    event->accept();
}

QZOVOutline *QZOVffFuncCharXDiscon::editOutline(QZOVOutline *o)
{
    const int n = o ? o->pointCount() : 0;
    // Null, empty or uneditable outlines go back as they came, before the record is touched.
    if (n < 1 || !o->beginEdit(n))
        return o;
    o->updateOrigin();
    RwbCharacter *rec = o->rwbCharacter();
    const int *selection = o->selectedPointList();
    int count = rwb_get_point_count(rec);
    // An outline without a positive unit size is treated as having a 15000-unit em.
    const int unit = o->unitSize() > 0 ? o->unitSize() : 15000;
    // The back-end gets the record's own arrays and their capacity, so this call must stay between
    // beginEdit and endEdit. The count is passed by address and stored back afterwards.
    const int status = pivra_xdisconnector(rwb_get_format(rec), &count, rwb_get_types(rec), rwb_get_x(rec),
                                           rwb_get_y(rec), rwb_get_point_capacity(rec), &m_parameter.x,
                                           &m_parameter.y, selection, unit);
    // Status 2 means that the selected points do not suit the cut; other nonzero codes are
    // reported by number. Either way the steps below still run, so the edit that was begun is also
    // ended.
    if (status == 2)
        postMessage(QCoreApplication::translate(kContext, "[ERROR] Bad point selection ."));
    else if (status != 0)
        postMessage(QCoreApplication::translate(kContext, "[ERROR] X-Disconnector failed with error code %1.")
                        .arg(status));
    rwb_set_point_count(rec, count);
    o->endEdit();
    o->updateBearingsFromOrigin();
    // Cleared last, because the list passed to the back-end was taken from this selection and
    // describes the points before the cut.
    o->selection().reset();
    return o;
}

void QZOVffFuncCharXDiscon::connectWidget(QZOVffXDisconParamWidget *panel)
{
    connect(panel, &QZOVffXDisconParamWidget::parameterChanged, this, &QZOVffFuncCharXDiscon::setParameter,
            Qt::UniqueConnection);
    connect(this, &QZOVffFuncCharXDiscon::parameterChanged, panel, &QZOVffXDisconParamWidget::setParameter,
            Qt::UniqueConnection);
}
