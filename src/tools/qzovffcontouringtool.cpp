/*
 * Offsets contours around the selected ones while holding the lengths twice. m_parameter is in the
 * glyph's units and goes to the panel and the back-end; m_body is in body units and goes to the
 * settings. rebase() carries the current parameter into m_body and showBody() carries m_body back
 * out, so a step that ends in showBody() has to start with rebase(), or it would overwrite the
 * latest panel edits.
 */
#include "qzovffcontouringtool.h"

#include "contouringdrivers.h"
#include "qzovffcopyedit.h"
#include "qzovemsizeparameter.h"
#include "qzovoutline.h"
#include "qzovsettings.h"

#include <QCoreApplication>

namespace {

// Only these six fields change with the em; the two factors and the flags stay out of the scaling.
constexpr std::initializer_list<float CN_PARAM::*> kLengths = {
    &CN_PARAM::contour1x, &CN_PARAM::contour1y, &CN_PARAM::contour2x,
    &CN_PARAM::contour2y, &CN_PARAM::contour3x, &CN_PARAM::contour3y};

// The eight floats in the order of their keys.
const struct {
    const char *key;
    float CN_PARAM::*field;
} kKeys[] = {{"/function/cn/contour1x", &CN_PARAM::contour1x}, {"/function/cn/contour1y", &CN_PARAM::contour1y},
             {"/function/cn/contour2x", &CN_PARAM::contour2x}, {"/function/cn/contour2y", &CN_PARAM::contour2y},
             {"/function/cn/contour3x", &CN_PARAM::contour3x}, {"/function/cn/contour3y", &CN_PARAM::contour3y},
             {"/function/cn/factor_x", &CN_PARAM::factor_x},   {"/function/cn/factor_y", &CN_PARAM::factor_y}};

} // namespace

QZOVffFuncCharCn::QZOVffFuncCharCn(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent)
    : QZOVffFuncCharParDockTool(item, scene, parent), m_body(CN_PARAM::defaults())
{
    setupTool(QCoreApplication::translate("FN", "Contouring"), QIcon(QStringLiteral(":/cn.png")), 54,
              {QCoreApplication::translate("FN", "&Tools")}, QCoreApplication::translate("FN", "Tools"),
              QStringLiteral("Transformation Actions"), 2, 4);
    m_parameter = CN_PARAM::defaults();
}

void QZOVffFuncCharCn::rebase(double em)
{
    rebaseParameter(m_body, m_parameter, kLengths, em);
}

// Scales a copy, so m_body itself is not rounded: a body length of 150 shows as 10 in an em of
// 1000.
void QZOVffFuncCharCn::showBody(double em)
{
    CN_PARAM p = m_body;
    scaleParameter(p, kLengths, kBodyEm, em);
    setParameter(p);
}

// Rebasing comes first on both paths: a write then stores the current values, and a read has them
// as defaults for its keys.
void QZOVffFuncCharCn::exchangeSettings(bool write)
{
    rebase(unitsPerEm());
    const QString flagsKey = QStringLiteral("/function/cn/flags");
    if (write) {
        for (const auto &k : kKeys)
            QZOVSettings::setValue(QLatin1String(k.key), double(m_body.*k.field));
        QZOVSettings::setValue(flagsKey, cn_param_flags(&m_body));
        return;
    }
    const int flags = QZOVSettings::intValue(flagsKey, cn_param_flags(&m_body));
    for (const auto &k : kKeys)
        m_body.*k.field = float(QZOVSettings::lengthValue(QLatin1String(k.key), double(m_body.*k.field)));
    cn_param_set_flags(&m_body, flags);
    showBody(unitsPerEm());
}

// The old em has to be used first, as m_parameter is still in its units: 10 at em 1000 is 150 in
// the body and becomes 20 at em 2000.
void QZOVffFuncCharCn::emSizeChanged(double oldEm, double newEm)
{
    rebase(oldEm);
    showBody(newEm);
}

int QZOVffFuncCharCn::parameterState()
{
    return m_parameter.factor_x != 0 && m_parameter.factor_y != 0 ? 1 : 0;
}

QZOVOutline *QZOVffFuncCharCn::editOutline(QZOVOutline *o)
{
    const CN_PARAM p = m_parameter;
    return copyEditOutline(
        o,
        [o, p](QZOVOutline *copy) {
            // A unit size of zero or less is replaced by 15000 before it reaches the back-end.
            const int unit = copy->unitSize() > 0 ? copy->unitSize() : 15000;
            return rwb_contouring(copy->rwbCharacter(), unit, &p, o->selectedContourList());
        },
        QCoreApplication::translate("QZOVffFuncCharCn", "[ERROR] Contouring failed with error code %1"));
}

void QZOVffFuncCharCn::connectWidget(QZOVffCnParamWidget *panel)
{
    connect(this, &QZOVffFuncCharCn::parameterChanged, panel, &QZOVffCnParamWidget::setParameter,
            Qt::UniqueConnection);
    connect(panel, &QZOVffCnParamWidget::parameterChanged, this, &QZOVffFuncCharCn::setParameter,
            Qt::UniqueConnection);
}
