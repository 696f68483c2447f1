/*
 * Runs a set of switchable corrections over the current outline and can leave markers at places in
 * the glyph. The parameter the user sees is in units of the font's em, while m_body holds the same
 * parameter at the body em for the settings. Each settings exchange or em change first folds the
 * shown values back into m_body with rebase, then shows the body again at the em in force.
 * editOutline makes room for extra points, calls the improver according to the mode, and writes
 * point and marker counts back.
 */
#include "qzovffimprovetool.h"

#include "pointarrays.h"
#include "qzovemsizeparameter.h"
#include "qzovffcharacteritem.h"
#include "qzovffsupdata.h"
#include "qzovfffont.h"
#include "qzovmessage.h"
#include "qzovoutline.h"
#include "qzovsettings.h"
#include "rwbcontours.h"
#include "rwbheader.h"
#include "rwbtangentmark.h"

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>

#include <cstring>

namespace {

QString fn(const char *text)
{
    return QCoreApplication::translate("FN", text);
}

// The thresholds that grow in proportion to the em. maxareatiny is left out because it is an area
// and scales with the square.
constexpr float ImproveParam::*kLinear[] = {&ImproveParam::maxshiftext, &ImproveParam::maxdevalign,
                                            &ImproveParam::maxdistdblp, &ImproveParam::maxdistdblc,
                                            &ImproveParam::chantol,     &ImproveParam::mindeviflct,
                                            &ImproveParam::fitctol};

// The eight thresholds in the order of their keys.
const struct {
    const char *key;
    float ImproveParam::*field;
} kKeys[] = {{"/function/improve/maxshiftext", &ImproveParam::maxshiftext},
             {"/function/improve/maxareatiny", &ImproveParam::maxareatiny},
             {"/function/improve/maxdevalign", &ImproveParam::maxdevalign},
             {"/function/improve/maxdistdblp", &ImproveParam::maxdistdblp},
             {"/function/improve/maxdistdblc", &ImproveParam::maxdistdblc},
             {"/function/improve/chantol", &ImproveParam::chantol},
             {"/function/improve/mindeviflct", &ImproveParam::mindeviflct},
             {"/function/improve/fitctol", &ImproveParam::fitctol}};

// The switches in the order of their flag bits.
constexpr int32_t ImproveParam::*kSwitches[] = {
    &ImproveParam::extr_pnt_correction, &ImproveParam::tiny_contours,     &ImproveParam::aligned_lines,
    &ImproveParam::double_points,       &ImproveParam::double_contours,   &ImproveParam::channelize,
    &ImproveParam::inflections,         &ImproveParam::fit_conic,         &ImproveParam::sequence_of_contours,
    &ImproveParam::overlaps,            &ImproveParam::open_contours,     &ImproveParam::start_point_correction,
    &ImproveParam::single_tangent_points, &ImproveParam::tangent_continuity};

// Packs the switches into one integer for the settings, bit i standing for entry i of kSwitches:
// the first and third switch alone give 1 + 4 = 5. Reordering that table would change the meaning
// of stored values.
int switchMask(const ImproveParam &p)
{
    int mask = 0;
    for (size_t i = 0; i < std::size(kSwitches); ++i)
        if (p.*kSwitches[i])
            mask |= 1 << i;
    return mask;
}

void setSwitches(ImproveParam &p, int mask)
{
    // The reverse of switchMask; every switch ends as exactly 0 or 1, and bits beyond the table
    // are ignored.
    for (size_t i = 0; i < std::size(kSwitches); ++i)
        p.*kSwitches[i] = (mask >> i) & 1;
}

void scaleFromTo(ImproveParam &p, double from, double to)
{
    from = bodyEmSize(from);
    to = bodyEmSize(to);
    // Equal ems skip the scaling altogether, because scaleImproveParam rounds even with a factor
    // of 1.
    if (from != to)
        scaleImproveParam(p, to / from);
}

} // namespace

void scaleImproveParam(ImproveParam &p, double factor)
{
    // Going from 15000 to 1000, a length of 25 becomes 1.7, and an area of 4500 is divided by 225
    // to give 20. Lengths keep one decimal, areas none.
    for (float ImproveParam::*f : kLinear)
        p.*f = round_to_decimals(float(double(p.*f) * factor), 1);
    p.maxareatiny = round_to_decimals(float(double(p.maxareatiny) * factor * factor), 0);
}

QZOVffFuncCharImprove::QZOVffFuncCharImprove(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene,
                                             QObject *parent)
    : QZOVffFuncCharParDockTool(item, scene, parent)
{
    setupTool(fn("Improve ..."), QIcon(QStringLiteral(":/improve.png")), 58, {fn("&Tools")}, fn("Tools"),
              QStringLiteral("Transformation Actions"), 0, 4);
    improve_param_init(&m_parameter);
    improve_param_init(&m_body);
}

void QZOVffFuncCharImprove::rebase(double em)
{
    // A threshold the user left alone keeps the body's value, so that em
    // changes collect no rounding.
    ImproveParam q = m_parameter;
    scaleFromTo(q, em, kBodyEm);
    ImproveParam shown = m_body;
    scaleFromTo(shown, kBodyEm, em);
    // A body value of 25 shows as 1.7 at an em of 1000, and 1.7 scaled back would give 25.5. The
    // exact float comparison works because showBody obtained the shown value by this same scaling.
    for (const auto &k : kKeys)
        if (m_parameter.*k.field == shown.*k.field)
            q.*k.field = m_body.*k.field;
    // Replaces the whole body, so the switches, the mode and the click position come over unscaled
    // from the parameter.
    m_body = q;
}

void QZOVffFuncCharImprove::showBody(double em)
{
    // The parameter is replaced by the body as a whole, so rebase must have run before; otherwise
    // the current mode and click position would fall back to older ones.
    ImproveParam p = m_body;
    scaleFromTo(p, kBodyEm, em);
    setParameter(p);
}

void QZOVffFuncCharImprove::exchangeSettings(bool write)
{
    rebase(unitsPerEm());
    const QString flagsKey = QStringLiteral("/function/improve/flags");
    if (write) {
        // The thresholds are written at the body em, so the stored numbers do not depend on the
        // font that is open.
        for (const auto &k : kKeys)
            QZOVSettings::setValue(QLatin1String(k.key), double(m_body.*k.field));
        QZOVSettings::setValue(flagsKey, switchMask(m_body));
        return;
    }
    // The current values go in as fallbacks, for the switches packed into a mask like the stored
    // one.
    const int mask = QZOVSettings::intValue(flagsKey, switchMask(m_body));
    for (const auto &k : kKeys)
        m_body.*k.field = float(QZOVSettings::lengthValue(QLatin1String(k.key), double(m_body.*k.field)));
    setSwitches(m_body, mask);
    showBody(unitsPerEm());
}

void QZOVffFuncCharImprove::emSizeChanged(double oldEm, double newEm)
{
    // The order matters: the shown thresholds are in old-em units until showBody replaces them.
    rebase(oldEm);
    showBody(newEm);
}

int QZOVffFuncCharImprove::parameterState()
{
    QZOVffFont *font = nullptr;
    int index = 0;
    if (!characterInfo(&font, &index) || !font)
        return 0;
    // The state is the font's own flags for this glyph, and 0 when there is no font.
    return font->fontFlags(index);
}

void QZOVffFuncCharImprove::updateActivities()
{
    setActivity(isActivated(), MousePressActivity | MouseReleaseActivity);
}

QZOVOutline *QZOVffFuncCharImprove::editOutline(QZOVOutline *o)
{
    if (!o)
        return o;
    RwbCharacter *rec = o->rwbCharacter();
    const int n0 = o->pointCount();
    // The corrections insert points (extreme points, closing points): a
    // glyph read from a font has no room to spare, so room is made first.
    if (!rec || (rwb_get_point_capacity(rec) < 2 * n0 && rwb_resize_points(rec, 1, 2 * n0) != 0)
        || !o->beginEdit(2 * n0))
        return o;
    // Paired with updateBearingsFromOrigin after the edit, which works the bearings out again from
    // the origin recorded here.
    o->updateOrigin();
    // Read again, since making room and opening the edit came after the first fetch.
    rec = o->rwbCharacter();
    QZOVMarkerPoints *marks = characterItem() ? characterItem()->pointBuffer() : nullptr;
    MarkerList markers{};
    // The list shares the buffer's arrays but has its own count, so markers land directly in the
    // buffer and only the count has to be copied back.
    if (marks)
        markers = MarkerList{marks->x, marks->y, marks->values, marks->capacity, marks->count};
    int count = rwb_get_point_count(rec);
    int status = 0;
    // Mode 2 leaves the outline alone and just empties the marker list. Mode 0 corrects and then
    // drops the markers, while other modes correct and keep them.
    if (m_parameter.mode == 2) {
        markers.count = 0;
    } else {
        const int format = rwb_kxytype(rec);
        int capacity = rwb_get_point_capacity(rec);
        status = pivra_improver(format, rwb_get_header(rec), &count, rwb_get_types(rec), rwb_get_x(rec),
                                rwb_get_y(rec), &capacity, rwb_get_contours(rec), rwb_get_contour_capacity(rec),
                                o->selectedPointList(), &m_parameter, float(o->unitSize()),
                                marks ? &markers : nullptr);
        if (format == RWB_FORMAT_BE) {
            int st = 0;
            // Takes count by address, so the number stored in the record further down is the one
            // left after this step. The tangent marking follows it because it works on the same
            // arrays.
            fkhzr_(rwb_get_types(rec), rwb_get_x(rec), rwb_get_y(rec), &count, rwb_get_contours(rec),
                   rwb_get_contour_capacity(rec), &st);
            marktangents(rwb_get_types(rec), rwb_get_x(rec), rwb_get_y(rec), rwb_get_contours(rec));
        }
        if (m_parameter.mode == 0)
            markers.count = 0;
    }
    if (marks)
        marks->count = markers.count;
    if (status != 0)
        postMessage(QCoreApplication::translate("QZOVffFuncCharImprove", "[ERROR] Bad status ."));
    // Reached after an error status too, so that the edit opened above is always closed.
    rwb_set_point_count(rec, count);
    o->endEdit();
    o->updateBearingsFromOrigin();
    // Points may have been inserted or removed, so a selection held by index would no longer fit.
    o->selection().reset();
    return o;
}

void QZOVffFuncCharImprove::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Only the right button sets the click position; the other buttons are ignored so that the
    // scene can offer them elsewhere.
    if (event->button() != Qt::RightButton) {
        event->ignore();
        return;
    }
    ImproveParam p = m_parameter;
    // Without an item there is no glyph system to convert to, and the scene position is stored
    // unchanged.
    const QPointF at = characterItem() ? sceneToCharacter(event->scenePos()) : event->scenePos();
    p.clickx = float(at.x());
    p.clicky = float(at.y());
    setParameter(p);
    notifyEditor();
    event->accept();
}

void QZOVffFuncCharImprove::connectWidget(QZOVffImproveParamWidget *panel)
{
    // Joins panel and tool in both directions; Qt::UniqueConnection makes a repeated call for the
    // same pair harmless.
    connect(this, &QZOVffFuncCharImprove::parameterChanged, panel, &QZOVffImproveParamWidget::setParameter,
            Qt::UniqueConnection);
    connect(panel, &QZOVffImproveParamWidget::parameterChanged, this, &QZOVffFuncCharImprove::setParameter,
            Qt::UniqueConnection);
}
