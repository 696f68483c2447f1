/*
 * Shows the current glyph's box, bearings and advances in a dock panel and writes edits back into
 * its outline. characterUpdated measures the glyph and hands the result to setParameter; edits in
 * the panel enter through the same setParameter, and editOutline puts m_parameter into the
 * outline. parameterState compares the held values with a fresh measurement to tell whether there
 * is anything to apply.
 */
#include "qzovfffunccharmetrics.h"

#include "qzovffcharacteritem.h"
#include "qzovfffont.h"
#include "qzovoutline.h"

#include <QAction>
#include <QCoreApplication>

namespace {

const char *const kText = QT_TRANSLATE_NOOP("FN", "Character Metrics");
const char *const kDock = QT_TRANSLATE_NOOP("FN", "Properties");

} // namespace

QZOVffFuncCharMetrics::QZOVffFuncCharMetrics(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene,
                                             QObject *parent)
    : QZOVffFuncCharParDockTool<QZOVffFuncCharMetricsParameter, QZOVffCharMetricsParamWidget>(item, scene, parent)
{
    setupTool(QCoreApplication::translate("FN", kText), QIcon(), 0, QStringList(), QString(), QString(), 0, 4);
    setActionChecked(true);
    characterUpdated();
}

// Works in two stages: the font's stored metrics first, then the outline's live values over them
// when the outline is in font units. An early return therefore gives either cleared values or the
// stored ones.
QZOVffFuncCharMetricsParameter QZOVffFuncCharMetrics::metricsOfCharacter(QZOVffCharacter *character)
{
    QZOVffFuncCharMetricsParameter p;
    QZOVffFont *f = character ? character->font() : nullptr;
    if (!f || character->gid() == QZOVffCharacter::NoGlyph || character->gid() > uint32_t(INT32_MAX))
        return p;
    const int fi = character->fontIndex();
    const int ci = f->charIndexOfGid(character->gid(), fi);
    if (fi < 0 || ci < 0)
        return p;
    p.vertical = (f->fontFlags(fi) & QZOVffFont::FlagVerticalMetrics) ? 1 : 0;
    if (!f->glyphMetrics(fi, ci, &p.lsb, &p.rsb, &p.tsb, &p.bsb, &p.xmin, &p.ymin, &p.xmax, &p.ymax)) {
        // Clears the vertical mark set above too, so a failed read leaves nothing half filled.
        p.clear();
        return p;
    }
    // The advance is both bearings plus the box: lsb 50, rsb 40 and a box from 50 to 550 give 590.
    p.advanceWidth = p.lsb + p.rsb + p.xmax - p.xmin;
    p.advanceHeight = p.tsb + p.bsb + p.ymax - p.ymin;
    QZOVOutline *o = character->outline();
    if (!o)
        return p;
    p.points = o->pointCount();
    p.contours = o->contourCount();
    // The font keeps a changed glyph's stored box until it is saved; the
    // outline holds the box and bearings as they stand after every edit.
    // An outline scaled for a rendering size is no measure in font units.
    if (o->unitSize() != int(character->fontMetrics().unitsPerEm))
        return p;
    // The argument order here is xmin, xmax, ymin, ymax, unlike glyphMetrics above, which takes
    // both minimums first.
    o->bounds(&p.xmin, &p.xmax, &p.ymin, &p.ymax);
    // An outline without points has no box, so zeros keep the right and bottom bearings below
    // meaningful.
    if (o->pointCount() == 0)
        p.xmin = p.xmax = p.ymin = p.ymax = 0;
    p.lsb = o->leftSideBearing();
    p.tsb = o->topSideBearing();
    p.advanceWidth = o->advanceWidth();
    p.advanceHeight = o->verticalAdvance();
    // The far bearings are what the advance leaves over: advance 600, lsb 50 and a box 500 wide
    // give rsb 50.
    p.rsb = p.advanceWidth - p.lsb - (p.xmax - p.xmin);
    p.bsb = p.advanceHeight - p.tsb - (p.ymax - p.ymin);
    return p;
}

bool QZOVffFuncCharMetrics::isEditable()
{
    QZOVffFont *f = nullptr;
    int fi = -1, gid = -1, ci = -1;
    return characterInfo(&f, &fi, &gid, &ci) && outline();
}

void QZOVffFuncCharMetrics::installActions(QWidget *window, bool remove)
{
    QDockWidget *dock = dockWidget(window, QString::fromLatin1(kDock), remove);
    if (!dock)
        return;
    // On removal the content is taken out first, and only then is the dock pruned.
    QZOVffCharMetricsParamWidget *panel = dockContent<QZOVffCharMetricsParamWidget>(dock, text(), remove);
    if (remove) {
        pruneDockWidget(dock);
        return;
    }
    if (panel)
        wire(panel);
}

// Values travel both ways between tool and panel, and the unique connections keep a repeated
// install from delivering them twice. The editable state is set once by hand, since its signal
// only comes with the next update.
void QZOVffFuncCharMetrics::connectWidget(QZOVffCharMetricsParamWidget *panel)
{
    connect(panel, &QZOVffCharMetricsParamWidget::parameterChanged, this, &QZOVffFuncCharMetrics::setParameter,
            Qt::UniqueConnection);
    connect(this, &QZOVffFuncCharMetrics::parameterChanged, panel, &QZOVffCharMetricsParamWidget::setParameter,
            Qt::UniqueConnection);
    connect(this, &QZOVffFuncCharMetrics::editableChanged, panel, &QZOVffCharMetricsParamWidget::setMetricsEditable,
            Qt::UniqueConnection);
    panel->setMetricsEditable(isEditable());
}

// The template base cannot declare signals of its own, so it calls this hook and the signal is
// emitted here.
void QZOVffFuncCharMetrics::emitParameterChanged(const QZOVffFuncCharMetricsParameter &p)
{
    emit parameterChanged(p);
}

void QZOVffFuncCharMetrics::characterUpdated()
{
    setParameter(metricsOfCharacter(characterItem()));
    emit editableChanged(isEditable());
}

int QZOVffFuncCharMetrics::parameterState()
{
    if (!isEditable())
        return 0;
    return parameterEqual(m_parameter, metricsOfCharacter(characterItem())) ? 0 : 1;
}

QZOVOutline *QZOVffFuncCharMetrics::editOutline(QZOVOutline *o)
{
    // The right and bottom bearings are not passed, as they follow from the advance, the near
    // bearing and the box. A null outline is returned as it came.
    if (o)
        o->setMetrics(m_parameter.advanceWidth, m_parameter.lsb, m_parameter.advanceHeight, m_parameter.tsb);
    return o;
}
