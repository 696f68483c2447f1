/*
 * Cuts the outline in place through the T-disconnector back-end, using the point selection, the
 * last right-clicked position and an overlap length. A right press stores the position in the
 * parameter, and editOutline later passes it on with the selection. The overlap exists at the
 * current em size in m_parameter and at the body size in m_body; rebaseBody must run before the
 * body is saved or rescaled, or a recent change by the user would be lost.
 */
#include "qzovfftdiscontool.h"

#include "qzovffcutsettings.h"
#include "qzovemsizeparameter.h"
#include "qzovffcharacteritem.h"
#include "qzovmessage.h"
#include "qzovoutline.h"
#include "qzovoutlineselection.h"
#include "qzovsettings.h"
#include "rwbcharacter.h"
#include "rwbcontourorder.h"
#include "rwbheader.h"

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>

#include <cmath>

namespace {

const char *const kContext = "QZOVffFuncCharTDiscon";
const QString kOverlapKey = QStringLiteral("/function/tdiscon/overlap");

} // namespace

QZOVffFuncCharTDiscon::QZOVffFuncCharTDiscon(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene,
                                             QObject *parent)
    : QZOVffFuncCharParDockTool(item, scene, parent)
{
    setupTool(QCoreApplication::translate("FN", "T-Disconnector"), QIcon(QStringLiteral(":/tdiscon.png")), 55,
              {QCoreApplication::translate("FN", "&Tools")}, QCoreApplication::translate("FN", "Tools"),
              QStringLiteral("Transformation Actions"), 0, 1);
    m_parameter = tdisconnector_parameter();
    m_body = tdisconnector_parameter();
}

void QZOVffFuncCharTDiscon::updateActivities()
{
    setActivity(isActivated(), MousePressActivity | MouseReleaseActivity);
}

void QZOVffFuncCharTDiscon::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Other buttons are ignored so that the event can travel on to other handlers.
    if (event->button() != Qt::RightButton) {
        event->ignore();
        return;
    }
    const QPointF at = sceneToCharacter(event->scenePos());
    // Starting from the current parameter keeps the overlap while the position changes.
    tdisconnector_parameter p = m_parameter;
    p.x = float(at.x());
    p.y = float(at.y());
    setParameter(p);
    notifyEditor();
    event->accept();
}

void QZOVffFuncCharTDiscon::rebaseBody(double em)
{
    rebaseParameter(m_body, m_parameter, {&tdisconnector_parameter::overlap}, em);
    // The position is copied unconverted; only the overlap is listed for rebasing.
    m_body.x = m_parameter.x;
    m_body.y = m_parameter.y;
}

tdisconnector_parameter QZOVffFuncCharTDiscon::scaledBody(double em) const
{
    return scaledOverlap(m_body, em);
}

void QZOVffFuncCharTDiscon::exchangeSettings(bool write)
{
    rebaseBody(unitsPerEm());
    exchangeOverlap(kOverlapKey, m_body, write);
    if (!write)
        setParameter(scaledBody(unitsPerEm()));
}

void QZOVffFuncCharTDiscon::emSizeChanged(double oldEm, double newEm)
{
    // The current overlap is still in old em units, so it goes into the body before the new value
    // is derived.
    rebaseBody(oldEm);
    setParameter(scaledBody(newEm));
}

QZOVOutline *QZOVffFuncCharTDiscon::editOutline(QZOVOutline *o)
{
    const int n = o ? o->pointCount() : 0;
    // A null outline counts as zero points and is handed back as null; an empty one, or one that
    // cannot be edited, comes back unchanged.
    if (n < 1 || !o->beginEdit(n))
        return o;
    o->updateOrigin();
    RwbCharacter *rec = o->rwbCharacter();
    const int *selection = o->selectedPointList();
    int count = rwb_get_point_count(rec);
    const int unit = o->unitSize() > 0 ? o->unitSize() : 15000;
    // The fraction is cut off, so 12.9 becomes 12. A value that is not finite, or is 1e9 or more
    // in size, becomes 0, because converting a float outside the range of int is undefined.
    const int overlap = std::isfinite(m_parameter.overlap) && std::fabs(m_parameter.overlap) < 1e9f
                            ? int(m_parameter.overlap)
                            : 0;
    // The count goes in by address beside the point arrays and their capacity, and whatever it
    // holds afterwards becomes the record's point count below.
    const int status = pivra_tdisconnector(rwb_get_format(rec), &m_parameter.x, &m_parameter.y, &count,
                                           rwb_get_types(rec), rwb_get_x(rec), rwb_get_y(rec),
                                           rwb_get_point_capacity(rec), selection, overlap, unit);
    if (status == 2)
        postMessage(QCoreApplication::translate(kContext, "[ERROR] Bad point selection."));
    else if (status != 0)
        postMessage(QCoreApplication::translate(kContext, "[ERROR] T-Disconnector failed with error code %1.")
                        .arg(status));
    rwb_set_point_count(rec, count);
    o->endEdit();
    o->updateBearingsFromOrigin();
    // The selection refers to points as they were before the cut, so it is cleared once the
    // back-end has used it.
    o->selection().reset();
    return o;
}

void QZOVffFuncCharTDiscon::connectWidget(QZOVffTDisconParamWidget *panel)
{
    connect(panel, &QZOVffTDisconParamWidget::parameterChanged, this, &QZOVffFuncCharTDiscon::setParameter,
            Qt::UniqueConnection);
    connect(this, &QZOVffFuncCharTDiscon::parameterChanged, panel, &QZOVffTDisconParamWidget::setParameter,
            Qt::UniqueConnection);
}
