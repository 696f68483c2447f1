/*
 * Lines up the glyph's outline by handing its raw point arrays to pivra_channelize, which works in
 * place on the selected points it is given. The current parameter is in units of the open font,
 * while the body copy holds the same tolerance at kBodyEm. Both settings and em changes first
 * rebase the body from the current parameter, then scale it back out. The italic angle is carried
 * over without scaling.
 */
#include "qzovffchannelizetool.h"

#include "qzovemsizeparameter.h"
#include "qzovmessage.h"
#include "qzovoutline.h"
#include "qzovoutlineselection.h"
#include "qzovsettings.h"
#include "rwbcharacter.h"
#include "rwbheader.h"

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>

#include <cmath>
#include <cstdio>

namespace {

const char *const kContext = "QZOVffFuncChannelize";
const QString kToleranceKey = QStringLiteral("/function/channelize/tolerance");
const QString kAngleKey = QStringLiteral("/function/channelize/angle");

// A stored float, or the default when the key holds no finite number.
float storedFloat(const QString &key, float dflt)
{
    // Text that is no number, an infinity, a NaN or a magnitude of 1e9 and above all yield the
    // default, so a damaged settings entry cannot reach the back-end.
    bool ok = false;
    const double v = QZOVSettings::value(key, double(dflt)).toDouble(&ok);
    return ok && std::isfinite(v) && std::fabs(v) < 1e9 ? float(v) : dflt;
}

} // namespace

QZOVffFuncChannelize::QZOVffFuncChannelize(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene,
                                           QObject *parent)
    : QZOVffFuncCharParDockTool(item, scene, parent)
{
    setupTool(QCoreApplication::translate("FN", "Channelize"), QIcon(QStringLiteral(":/kanal.png")), 76,
              {QCoreApplication::translate("FN", "&Tools")}, QCoreApplication::translate("FN", "Tools"),
              QStringLiteral("Transformation Actions"), 0, 4);
    m_parameter = channelize_parameter();
    m_body = channelize_parameter();
}

void QZOVffFuncChannelize::updateActivities()
{
    setActivity(isActivated(), MousePressActivity | MouseReleaseActivity);
}

void QZOVffFuncChannelize::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // The press is taken so that the release of the right button comes here
    // and runs the tool.
    event->setAccepted(event->button() == Qt::RightButton);
}

void QZOVffFuncChannelize::rebaseBody(double em)
{
    // Only the tolerance is listed as a length. A tolerance of 30 at em 1000 corresponds to 450 at
    // em 15000, and to 61.44 at em 2048.
    rebaseParameter(m_body, m_parameter, {&channelize_parameter::tolerance}, em);
}

channelize_parameter QZOVffFuncChannelize::scaledBody(double em) const
{
    channelize_parameter p = m_body;
    scaleParameter(p, {&channelize_parameter::tolerance}, kBodyEm, em);
    return p;
}

void QZOVffFuncChannelize::exchangeSettings(bool write)
{
    // Must come first in both directions: a write then stores the current values, and a read falls
    // back to them for each key without a usable number.
    rebaseBody(unitsPerEm());
    if (write) {
        QZOVSettings::setValue(kToleranceKey, double(m_body.tolerance));
        QZOVSettings::setValue(kAngleKey, double(m_body.italic_angle));
        return;
    }
    m_body.tolerance = storedFloat(kToleranceKey, m_body.tolerance);
    m_body.italic_angle = storedFloat(kAngleKey, m_body.italic_angle);
    setParameter(scaledBody(unitsPerEm()));
}

void QZOVffFuncChannelize::emSizeChanged(double oldEm, double newEm)
{
    // The current parameter is still in units of the old em here, so the body has to be taken from
    // it at oldEm before being scaled to newEm.
    rebaseBody(oldEm);
    setParameter(scaledBody(newEm));
}

QZOVOutline *QZOVffFuncChannelize::editOutline(QZOVOutline *o)
{
    std::printf("QZOVffFuncChannelize::editOutline() : m_p.tolerance = %f, m_p.italic_angle = %f\n",
                double(m_parameter.tolerance), double(m_parameter.italic_angle));
    std::fflush(stdout);
    // The edit is opened last in this test, so a null or empty outline returns untouched with no
    // edit left to close.
    if (!o || o->pointCount() == 0 || !o->beginEdit(o->pointCount()))
        return o;
    o->updateOrigin();
    RwbCharacter *rec = o->rwbCharacter();
    const int *selection = o->selectedPointList();
    int count = rwb_get_point_count(rec);
    // The count is passed by pointer and may come back changed; the arrays, capacity and selection
    // are those of the open edit.
    const int status = pivra_channelize(rwb_kxytype(rec), rwb_get_header(rec), rwb_get_contours(rec), &count,
                                        rwb_get_types(rec), rwb_get_x(rec), rwb_get_y(rec),
                                        rwb_get_point_capacity(rec), &m_parameter.tolerance,
                                        &m_parameter.italic_angle, selection);
    // A failure is only reported. The steps below still run, so the count is stored and the edit
    // closed on each path.
    if (status == CHANNELIZE_BAD_FORMAT)
        postMessage(QCoreApplication::translate(kContext, "[ERROR] Bad point selection ."));
    else if (status != 0)
        postMessage(QCoreApplication::translate(kContext, "[ERROR] Channelizing failed with error code %1")
                        .arg(status));
    rwb_set_point_count(rec, count);
    o->endEdit();
    o->updateBearingsFromOrigin();
    // Selected indices refer to the points as they were before the call.
    o->selection().reset();
    return o;
}

void QZOVffFuncChannelize::connectWidget(QZOVffChannelizeParamWidget *panel)
{
    connect(panel, &QZOVffChannelizeParamWidget::parameterChanged, this, &QZOVffFuncChannelize::setParameter,
            Qt::UniqueConnection);
    connect(this, &QZOVffFuncChannelize::parameterChanged, panel, &QZOVffChannelizeParamWidget::setParameter,
            Qt::UniqueConnection);
}
