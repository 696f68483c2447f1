/*
 * Rounds corners by handing the outline and m_parameter to rwb_rounding, and keeps the parameter
 * in two forms: m_parameter in the font's current em, m_body in the fixed body em. Saving, loading
 * and an em change all fold m_parameter back into m_body first, at the em it is still expressed
 * in. Loading and an em change then derive a new m_parameter from m_body and publish it through
 * setParameter.
 */
#include "qzovffroundingtool.h"

#include "qzovemsizeparameter.h"
#include "qzovmessage.h"
#include "qzovoutline.h"
#include "qzovoutlineselection.h"
#include "qzovsettings.h"
#include "roundingdrivers.h"
#include "segmentlists.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// A length field added to RoundingParam belongs here too, or it keeps its number when the em
// changes.
constexpr std::initializer_list<float RoundingParam::*> kLengths = {
    &RoundingParam::outroc,     &RoundingParam::outric,     &RoundingParam::innroc,     &RoundingParam::innric,
    &RoundingParam::dblmindist, &RoundingParam::dblmaxdist, &RoundingParam::dbloverhang};

// The name is the last part of the settings key, so renaming one orphans the value users have
// stored under it.
struct Key {
    const char *name;
    float RoundingParam::*field;
};

constexpr Key kKeys[] = {
    {"outroc", &RoundingParam::outroc},         {"outric", &RoundingParam::outric},
    {"outminang", &RoundingParam::outminang},   {"outmaxang", &RoundingParam::outmaxang},
    {"innroc", &RoundingParam::innroc},         {"innric", &RoundingParam::innric},
    {"innminang", &RoundingParam::innminang},   {"innmaxang", &RoundingParam::innmaxang},
    {"dblmindist", &RoundingParam::dblmindist}, {"dblmaxdist", &RoundingParam::dblmaxdist},
    {"dbloverhang", &RoundingParam::dbloverhang}, {"dblfactor", &RoundingParam::dblfactor},
};

// The back-end's work copies hold this many points.
constexpr int kBackEndCapacity = 30000;

} // namespace

QZOVffFuncCharRounding::QZOVffFuncCharRounding(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene,
                                               QObject *parent)
    : QZOVffFuncCharParDockTool(item, scene, parent)
{
    setupTool(QCoreApplication::translate("FN", "Rounding"), QIcon(QStringLiteral(":/rounding.png")), 59,
              {QCoreApplication::translate("FN", "&Tools")}, QCoreApplication::translate("FN", "Tools"),
              QStringLiteral("Transformation Actions"), 0, 4);
    m_parameter = RoundingParam();
    m_body = RoundingParam();
}

// Computed in long long because ten times a large count overflows int. 200 points give 30000, 5000
// give 50000; a negative count is taken as 0, and the result stops at 2^30.
int QZOVffFuncCharRounding::reservedPoints(int count)
{
    const long long tenfold = 10LL * std::max(count, 0);
    return int(std::min<long long>(std::max<long long>(tenfold, kBackEndCapacity), 1 << 30));
}

void QZOVffFuncCharRounding::rebaseBody(double em)
{
    rebaseParameter(m_body, m_parameter, kLengths, em);
}

// Scales a copy, so m_body keeps its values: a radius of 300 in the body becomes 20 at an em of
// 1000.
RoundingParam QZOVffFuncCharRounding::scaledBody(double em) const
{
    RoundingParam p = m_body;
    scaleParameter(p, kLengths, kBodyEm, em);
    return p;
}

void QZOVffFuncCharRounding::exchangeSettings(bool write)
{
    rebaseBody(unitsPerEm());
    for (const Key &k : kKeys) {
        const QString key = QStringLiteral("/function/rounding/") + QLatin1String(k.name);
        float &value = m_body.*(k.field);
        if (write) {
            QZOVSettings::setValue(key, double(value));
            continue;
        }
        bool ok = false;
        // The current body value is the default for a missing key; text that is no number, a
        // non-finite value or a magnitude from 1e9 up leaves the field as it was.
        const double v = QZOVSettings::value(key, double(value)).toDouble(&ok);
        if (ok && std::isfinite(v) && std::fabs(v) < 1e9)
            value = float(v);
    }
    if (!write)
        setParameter(scaledBody(unitsPerEm()));
}

void QZOVffFuncCharRounding::emSizeChanged(double oldEm, double newEm)
{
    // m_parameter is still in old units here, so it must be read at oldEm before newEm replaces
    // it.
    rebaseBody(oldEm);
    setParameter(scaledBody(newEm));
}

QZOVOutline *QZOVffFuncCharRounding::editOutline(QZOVOutline *o)
{
    if (!o || !o->beginEdit(reservedPoints(o->pointCount())))
        return o;
    const int off = 0;
    set_contour_listing(&off);
    // The origin is taken before the points change, so that the bearings can be worked out from it
    // afterwards.
    o->updateOrigin();
    const int *flags = o->selectedPointList();
    const int status = rwb_rounding(o->rwbCharacter(), flags, &m_parameter);
    o->updateBearingsFromOrigin();
    o->endEdit();
    // Reset only after the back-end has used the point flags, and on failure as well.
    o->selection().reset();
    if (status != 0)
        postMessage(QCoreApplication::translate("QZOVffFuncCharRounding",
                                                "[ERROR] Rounding failed with error code %1.")
                        .arg(status));
    return o;
}

void QZOVffFuncCharRounding::connectWidget(QZOVffRoundingParamWidget *panel)
{
    // Joins tool and panel both ways; the unique connections let this run again for the same panel
    // without doubling the signals.
    connect(this, &QZOVffFuncCharRounding::parameterChanged, panel, &QZOVffRoundingParamWidget::setParameter,
            Qt::UniqueConnection);
    connect(panel, &QZOVffRoundingParamWidget::parameterChanged, this, &QZOVffFuncCharRounding::setParameter,
            Qt::UniqueConnection);
}
