/*
 * Runs the stem adjustment on a clone of the outline and keeps its lengths at two scales.
 * m_parameter holds the values at the current em size, which the panel and the adjustment use,
 * while m_body holds them at kBodyEm for the settings. Settings exchange and an em change both
 * call rebaseBody first, to carry user changes into the body; a load or an em change then derives
 * the current values from the body, so rounding does not pile up.
 */
#include "qzovffstemadjusttool.h"

#include "qzovemsizeparameter.h"
#include "qzovmessage.h"
#include "qzovoutline.h"
#include "qzovoutlineselection.h"
#include "qzovtoolparameters.h"
#include "rwbselect.h"

#include <QCoreApplication>

#include <cmath>
#include <vector>

namespace {

const char *const kContext = "QZOVffFuncCharStemAdjust";

// Callers index five values from the returned pointer, so the five lengths of each group must stay
// adjacent int32_t fields that begin with hstraight.
int32_t *lengthGroup(StemAdjustParam &p, int g) { return g == 0 ? &p.abs.hstraight : &p.fix.hstraight; }

} // namespace

QZOVffFuncCharStemAdjust::QZOVffFuncCharStemAdjust(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene,
                                                   QObject *parent)
    : QZOVffFuncCharParDockTool(item, scene, parent)
{
    setupTool(QCoreApplication::translate("FN", "Stem Adjustment"), QIcon(QStringLiteral(":/modify_stems.png")), 60,
              {QCoreApplication::translate("FN", "&Tools")}, QCoreApplication::translate("FN", "Tools"),
              QStringLiteral("Transformation Actions"), 0, 4);
    stem_adjust_param_clear(&m_parameter);
    stem_adjust_param_clear(&m_body);
}

void QZOVffFuncCharStemAdjust::scaleLengths(StemAdjustParam &p, double from, double to)
{
    from = bodyEmSize(from);
    to = bodyEmSize(to);
    if (from == to)
        return;
    // Only the absolute and fixed groups are lengths; everything else in p stays as it is. From
    // 15000 to 1000 a length of 300 becomes 20.
    for (int g = 0; g < 2; ++g) {
        int32_t *v = lengthGroup(p, g);
        for (int k = 0; k < 5; ++k) {
            const double scaled = double(v[k]) * (to / from);
            // A result that int32_t could not hold leaves the old value in place.
            if (std::fabs(scaled) < 2147483647.0)
                v[k] = int32_t(std::lround(scaled));
        }
    }
}

void QZOVffFuncCharStemAdjust::rebaseBody(double em)
{
    // A value the user changed since the body was last shown at em takes
    // the current one; the others keep the body's, free of rounding.
    StemAdjustParam q = m_parameter, shown = m_body;
    // Starting from m_parameter gives the body the current type and all other unscaled fields.
    // With em 1000 and a body value of 100, the tool shows 7; while it still shows 7, the body
    // keeps 100 instead of 7 * 15 = 105.
    scaleLengths(q, em, kBodyEm);
    scaleLengths(shown, kBodyEm, em);
    StemAdjustParam current = m_parameter;
    for (int g = 0; g < 2; ++g)
        for (int k = 0; k < 5; ++k)
            if (lengthGroup(current, g)[k] == lengthGroup(shown, g)[k])
                lengthGroup(q, g)[k] = lengthGroup(m_body, g)[k];
    m_body = q;
}

void QZOVffFuncCharStemAdjust::exchangeSettings(bool write)
{
    rebaseBody(unitsPerEm());
    exchangeToolSettings(m_body, write, kBodyEm);
    if (!write) {
        StemAdjustParam p = m_body;
        scaleLengths(p, kBodyEm, unitsPerEm());
        setParameter(p);
    }
}

void QZOVffFuncCharStemAdjust::emSizeChanged(double oldEm, double newEm)
{
    // m_parameter is still in units of the old em here, so the body must be rebased at oldEm
    // before anything is scaled to newEm.
    rebaseBody(oldEm);
    StemAdjustParam p = m_body;
    scaleLengths(p, kBodyEm, newEm);
    setParameter(p);
}

int QZOVffFuncCharStemAdjust::parameterState()
{
    // Only the five values of the chosen type count; with all of them zero, or no values for that
    // type, there is nothing to execute.
    int32_t *values = stemadjust_values(&m_parameter, m_parameter.type);
    if (!values)
        return 0;
    for (int k = 0; k < 5; ++k)
        if (values[k] != 0)
            return 1;
    return 0;
}

QZOVOutline *QZOVffFuncCharStemAdjust::editOutline(QZOVOutline *o)
{
    if (!o || (o->format() != 2 && o->format() != 3)) {
        postMessage(QCoreApplication::translate(kContext,
                                                "[ERROR] Stem adjustment not supported for current outline format."));
        return nullptr;
    }
    QZOVOutline *copy = o->clone();
    // Stays 100 when the clone or beginEdit fails, so those cases end in the same error message
    // and clean-up as a failed adjustment.
    int status = 100;
    if (copy && copy->beginEdit(2 * copy->pointCount())) {
        copy->updateOrigin();
        // The flags come from o, not from the clone, and must be read before the adjustment runs.
        const int *flags = o->selectedContourList();
        RwbCharacter *rec = copy->rwbCharacter();
        // The contour count of the record sizes the flags; without flags
        // (nothing selected) every contour is adjusted.
        const int contours = copy->contourCount();
        std::vector<int32_t> none(size_t(contours > 0 ? contours : 1), 0);
        rwb_set_selection(rec, flags ? flags : none.data(), 32);
        status = rwb_stem_adjust(rec, &m_parameter);
        copy->endEdit();
        copy->updateBearingsFromOrigin();
        copy->selection().reset();
    }
    if (status != 0) {
        postMessage(QCoreApplication::translate(kContext, "[ERROR] Stem Adjustment failed with error code %1.")
                        .arg(status));
        // The clone belongs to this method until it is returned; o was never edited, so dropping
        // the clone leaves the glyph as it was.
        delete copy;
        return nullptr;
    }
    return copy;
}

void QZOVffFuncCharStemAdjust::connectWidget(QZOVStemAdjustParamWidget *panel)
{
    connect(this, &QZOVffFuncCharStemAdjust::parameterChanged, panel, &QZOVStemAdjustParamWidget::setParameter,
            Qt::UniqueConnection);
    connect(panel, &QZOVStemAdjustParamWidget::parameterChanged, this, &QZOVffFuncCharStemAdjust::setParameter,
            Qt::UniqueConnection);
}
