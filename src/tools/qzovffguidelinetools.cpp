/*
 * Lets the user lay, drag and delete guidelines with the mouse, and moves outline points onto
 * them. In the first tool a press or release edits a private copy of the parameter set,
 * setParameter adopts and announces it, and execute stores it into the glyph inside one item
 * update. That tool also holds a second set at an em of 15000, which the settings exchange and
 * which is rescaled when the em changes. The second tool takes a reference point from a right
 * click and runs the adjustment over the outline with the guideline set held by the item.
 */
#include "qzovffguidelinetools.h"

#include "qzovcharsettings.h"
#include "qzovffcharacteritem.h"
#include "qzovffsupdata.h"
#include "qzovfffont.h"
#include "qzovoutline.h"
#include "qzovsettings.h"
#include "qzovtoolparameters.h"
#include "rwbcharacter.h"

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QSignalBlocker>

#include <climits>
#include <cmath>
#include <cstring>

namespace {

constexpr double kStoreEm = 15000.0;
// The nearest outline point however far the click lies from it.
constexpr int kPickAnywhere = 1000000;

// Drawing x minus record x.
float drawingOffset(QZOVOutline *o)
{
    // With a bearing of 50 and an x minimum of 20 the offset is 30, so record x 100 is drawn at
    // 130. Without an outline or record it is 0. Only x is shifted; y is the same in both systems.
    RwbCharacter *rec = o ? o->rwbCharacter() : nullptr;
    return rec ? float(rwb_get_lsb(rec)) - rwb_get_xmin(rec) : 0.0f;
}

// A zeroed record holding its own copy of src's guidelines.
struct OwnSet {
    ZovGuidelines g;
    explicit OwnSet(const ZovGuidelines &src)
    {
        // guidelines_assign works on an existing set, so the words must be zero before it sees
        // them.
        std::memset(&g, 0, sizeof g);
        guidelines_assign(&g, &src);
    }
    ~OwnSet() { guidelines_clear(&g); }
    // Copying is barred because two owners would clear the same entries.
    OwnSet(const OwnSet &) = delete;
    OwnSet &operator=(const OwnSet &) = delete;
};

// Addresses the set as an array of 32-bit words, so the word numbers used in this file depend on
// the field order of ZovGuidelines.
int32_t *scaledWord(ZovGuidelines &s, int w)
{
    return reinterpret_cast<int32_t *>(&s) + w;
}

// The words scaleLines changes.
const int kScaledWords[] = {0, 1, 2, 3, 4, 5, 6, 7, 14, 15, 16, 17, 18, 19, 20, 21, 24, 25};

} // namespace

// --- Guidelines ---------------------------------------------------------------------------

QZOVffFuncGuidelines::QZOVffFuncGuidelines(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene,
                                           QObject *parent)
    : QZOVffFuncCharParDockTool(item, scene, parent)
{
    setupTool(QCoreApplication::translate("FN", "Guidelines"), QIcon(QStringLiteral(":/horlines.png")), 73,
              {QCoreApplication::translate("FN", "&Tools")}, QCoreApplication::translate("FN", "Tools"),
              QStringLiteral("Transformation Actions"), 0, 4);
    guidelines_defaults(&m_parameter);
    std::memset(&m_base, 0, sizeof m_base);
    guidelines_defaults(&m_base);
}

QZOVffFuncGuidelines::~QZOVffFuncGuidelines()
{
    // The item may be gone already: an open drag is not finished here.
    guidelines_reset(&m_parameter);
    guidelines_reset(&m_base);
}

void QZOVffFuncGuidelines::setParameter(const ZovGuidelines &p)
{
    // Tool and panel pass parameters to each other; stopping at an equal set ends that exchange.
    // It also means no signal goes out for a value that is already set.
    if (parameterEqual(m_parameter, p))
        return;
    // The state is read before and after the assignment so that executableChanged is emitted only
    // on a real change.
    const int before = executableState();
    if (guidelines_assign(&m_parameter, &p) != 0)
        return;
    parameterUpdated();
    emitParameterChanged(m_parameter);
    const int after = executableState();
    if (after != before)
        emit executableChanged(after);
}

void QZOVffFuncGuidelines::updateActivities()
{
    const bool on = isActivated();
    // Switching the tool off in mid-drag must close the item update, since the release will no
    // longer arrive here.
    if (!on)
        endDrag();
    setActivity(on, MouseMoveActivity | MousePressActivity | MouseReleaseActivity);
}

void QZOVffFuncGuidelines::endDrag()
{
    // m_dragging holds the result of beginUpdate, so finishUpdate is called only for an update
    // that was opened. The flag drops first, so a second call does nothing.
    if (m_dragging) {
        m_dragging = false;
        if (QZOVffCharacterItem *item = characterItem())
            item->finishUpdate();
    }
    if (m_action == 4 || m_action == 5)
        m_action = -1;
}

void QZOVffFuncGuidelines::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (!event)
        return;
    QZOVOutline *o = outline();
    const int action = mouseActionCode(event);
    // A press while a drag is still open would otherwise overwrite m_dragging and leave its
    // beginUpdate without a partner.
    endDrag();
    m_action = action;
    const int n = o ? o->pointCount() : 0;
    int picked = o ? pointAt(event, kPickAnywhere) : -1;
    if (picked >= n)
        picked = -1;
    // The outline may have changed since the first right click.
    if (m_pending >= n)
        m_pending = -1;
    const float off = drawingOffset(o);
    const float *xs = o ? o->xArray() : nullptr;
    const float *ys = o ? o->yArray() : nullptr;
    // The edits are made on a copy, since setParameter compares the new set with m_parameter and
    // would see no change if that were edited directly.
    OwnSet set(m_parameter);
    bool edited = false;
    const bool havePoint = picked >= 0 && xs && ys;
    switch (action) {
    case 1:
        if (havePoint)
            edited = guidelines_add_horizontal(&set.g, ys[picked]) == 0;
        break;
    case 2:
        if (havePoint)
            edited = guidelines_add_vertical(&set.g, xs[picked] + off) == 0;
        break;
    case 3: {
        if (!havePoint)
            break;
        // A two-point guideline needs two clicks: the first stores the point's index in m_pending,
        // the second supplies the other end. A second click on the same point is ignored and the
        // first stays pending.
        if (m_pending < 0) {
            m_pending = picked;
            break;
        }
        if (picked == m_pending)
            break;
        const int p = m_pending, q = picked;
        RwbCharacter *rec = o->rwbCharacter();
        float t1y = 0, t1x = 0, t2y = 0, t2x = 0;
        // Starts as a failure, so a record of another format, or one without usable tangents,
        // falls through to the straight diagonal between the two points.
        int status = 1;
        if (rec && rwb_kxytype(rec) == RWB_FORMAT_ZR)
            status = rwb_guideline_tangents(n, rwb_get_types(rec), rwb_get_x(rec), rwb_get_y(rec),
                                            rwb_get_contours(rec), p, q, &t1y, &t1x, &t2y, &t2x);
        if (status == 0)
            edited = guidelines_add_parabolic(&set.g, xs[p] + off, ys[p], t1y, t1x, xs[q] + off, ys[q], t2y, t2x)
                     == 0;
        else
            edited = guidelines_add_diagonal(&set.g, xs[p] + off, ys[p], xs[q] + off, ys[q]) == 0;
        break;
    }
    case 4:
    case 5:
        // The press is kept without the drawing offset; the release adds it to both ends. The set
        // itself is not touched until then.
        m_press = sceneToCharacter(event->scenePos());
        if (QZOVffCharacterItem *item = characterItem())
            m_dragging = item->beginUpdate();
        break;
    case 6: {
        const QPointF at = sceneToCharacter(event->scenePos());
        guidelines_remove_nearest(&set.g, float(at.x()) + off, float(at.y()));
        edited = true;
        break;
    }
    default:
        // Any other action code drops a half-finished two-point guideline.
        m_pending = -1;
        break;
    }
    if (edited) {
        // The set must be adopted before execute, which stores m_parameter and also forgets the
        // pending point.
        setParameter(set.g);
        execute();
    }
    event->accept();
}

void QZOVffFuncGuidelines::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!event)
        return;
    const bool drag = m_action == 4 || m_action == 5;
    if (drag && m_dragging)
        characterItem()->continueUpdate();
    event->setAccepted(drag);
}

void QZOVffFuncGuidelines::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!event)
        return;
    const int action = m_action;
    // Cleared before the early return, so that no release leaves an old action behind for the next
    // move event.
    m_action = -1;
    if (action != 4 && action != 5) {
        // Only a drag ends here: the right release does not run this tool.
        return;
    }
    const float off = drawingOffset(outline());
    const QPointF to = sceneToCharacter(event->scenePos());
    OwnSet set(m_parameter);
    const int original = guidelines_move(&set.g, float(m_press.x()) + off, float(m_press.y()), float(to.x()) + off,
                                         float(to.y()));
    // guidelines_move gives the index of the entry the drag started from, or a negative number.
    // Action 5 removes that entry, while action 4 leaves it beside the new one.
    if (action == 5 && original >= 0)
        guidelines_remove(&set.g, original);
    setParameter(set.g);
    execute();
    // execute opens and closes an update of its own, nested in the one the press opened; the outer
    // one is closed last.
    if (m_dragging) {
        m_dragging = false;
        characterItem()->finishUpdate();
    }
    event->accept();
}

void QZOVffFuncGuidelines::execute()
{
    m_pending = -1;
    QZOVffCharacterItem *item = characterItem();
    if (!item || !item->beginUpdate())
        return;
    // Each setter's result decides whether its guide flag is written. Flags 1 and 2 are only ever
    // switched on here, whereas flag 8 follows the list and goes off when it is empty.
    const bool frame = item->setHorizontalLines(m_parameter.horizontalLines);
    const bool words = item->setGuidelines(reinterpret_cast<const int32_t *>(&m_parameter) + GUIDELINES_FLAGS_WORD);
    const bool list = item->setGuideLineList(m_parameter.list.count, m_parameter.list.entries);
    QZOVCharSettings s = item->charSettings();
    if (frame)
        s.setGuideFlag(true, 1);
    if (words)
        s.setGuideFlag(true, 2);
    if (list)
        s.setGuideFlag(m_parameter.list.count > 0, 8);
    item->setCharSettings(s);
    item->finishUpdate();
}

void QZOVffFuncGuidelines::resetInto(ZovGuidelines &set) const
{
    QZOVffFont *f = nullptr;
    int index = -1;
    // Without a character the set is left exactly as the caller passed it; characterUpdated relies
    // on this.
    if (!characterInfo(&f, &index))
        return;
    guidelines_reset(&set);
    double upem = 0, xMin = 0, yMin = 0, xMax = 0, yMax = 0, asc = 0, desc = 0, ta = 0, td = 0, wa = 0, wd = 0;
    int flags = 0;
    if (f->fontMetrics(index, &upem, &xMin, &yMin, &xMax, &yMax, &asc, &desc, &ta, &td, &wa, &wd, &flags)) {
        // Values a damaged font could give beyond an int stay unset.
        auto whole = [](double v, int32_t dflt) {
            return std::isfinite(v) && std::fabs(v) < 1e9 ? int32_t(v) : dflt;
        };
        // The conversion cuts the fraction, so an ascender of 800.7 becomes 800. A value that is
        // not finite gives an em size or offset of 0, but an unset line for ascender and
        // descender.
        set.emSize = whole(upem, 0);
        set.emOffsetY = whole(desc, 0);
        set.horizontalLines[0] = whole(asc, GUIDELINE_UNSET);
        set.horizontalLines[1] = 0;
        set.horizontalLines[2] = whole(desc, GUIDELINE_UNSET);
    }
    bool ok = false;
    const double angle = f->italicAngle(index, &ok);
    set.italicAngle = ok && std::isfinite(angle) ? float(angle) : 0.0f;
}

void QZOVffFuncGuidelines::reset()
{
    m_pending = -1;
    OwnSet set(m_parameter);
    resetInto(set.g);
    setParameter(set.g);
}

void QZOVffFuncGuidelines::characterUpdated()
{
    // Another glyph may have come: a drag on the old one ends here.
    endDrag();
    m_pending = -1;
    // An em size of 0 marks a set that has not been filled from a font yet. Any other set is kept
    // when the glyph changes.
    if (m_parameter.emSize != 0)
        return;
    OwnSet kept(m_parameter);
    OwnSet fresh(m_parameter);
    resetInto(fresh.g);
    // Takes just the three font lines and the em square's size and offset from the font; the
    // remaining words and the guideline list stay as they were.
    for (int w : {0, 1, 2, 24, 25})
        *scaledWord(kept.g, w) = *scaledWord(fresh.g, w);
    setParameter(kept.g);
}

void QZOVffFuncGuidelines::scaleLines(ZovGuidelines &set, double oldEm, double newEm)
{
    const double from = oldEm > 0 && std::isfinite(oldEm) ? oldEm : kStoreEm;
    const double to = newEm > 0 && std::isfinite(newEm) ? newEm : kStoreEm;
    if (from == to)
        return;
    for (int w : kScaledWords) {
        int32_t &v = *scaledWord(set, w);
        // The unset marker is a value of its own and must not be scaled. Words 24 and 25 have no
        // such marker.
        if (w < 24 && v == GUIDELINE_UNSET)
            continue;
        // Worked in double, so the product cannot overflow an int: 800 at an em of 1000 becomes
        // 12000 at 15000, and 333 at 15000 becomes 22 at 1000.
        const double scaled = std::round(double(v) * to / from); // std::round: halves away from zero
        // A result outside the range keeps the old value. The upper bound is exclusive, so scaling
        // can never turn a position into the unset marker.
        v = scaled > double(INT_MIN) && scaled < double(GUIDELINE_UNSET) ? int32_t(scaled) : v;
    }
}

void QZOVffFuncGuidelines::rebaseLines(double em)
{
    // Brings m_base up to date with the parameter, where em is the em the parameter is expressed
    // in now. Words that are not scaled are taken from the parameter as they are.
    OwnSet live(m_parameter);
    scaleLines(live.g, em, kStoreEm);
    ZovGuidelines base = m_base;
    // A base of 333 shows as 22 at an em of 1000, and 22 scaled back would give 330. As the shown
    // value still equals the scaled base, 333 is kept.
    scaleLines(base, kStoreEm, em);
    // A value that only went through scaling keeps its exact base value.
    for (int w : kScaledWords)
        if (*scaledWord(m_parameter, w) == *scaledWord(base, w))
            *scaledWord(live.g, w) = *scaledWord(m_base, w);
    std::memcpy(&m_base, &live.g, GUIDELINES_WORDS * 4);
}

void QZOVffFuncGuidelines::storeFrameAndWords()
{
    QZOVffCharacterItem *item = characterItem();
    if (!item)
        return;
    // Writes the frame and words without touching the guideline list or the guide flags, unlike
    // execute.
    item->setHorizontalLines(m_parameter.horizontalLines);
    item->setGuidelines(reinterpret_cast<const int32_t *>(&m_parameter) + GUIDELINES_FLAGS_WORD);
}

void QZOVffFuncGuidelines::emSizeChanged(double oldEm, double newEm)
{
    // Must come first: the parameter is still in units of the old em, and edits made since the
    // last rebase would be lost.
    rebaseLines(oldEm);
    OwnSet next(m_parameter);
    // Overwrites the leading words only; what follows them in the set stays the copy made from the
    // parameter.
    std::memcpy(&next.g, &m_base, GUIDELINES_WORDS * 4);
    scaleLines(next.g, kStoreEm, newEm);
    setParameter(next.g);
    storeFrameAndWords();
}

void QZOVffFuncGuidelines::exchangeSettings(bool write)
{
    // Needed before reading as well, so that whatever the exchange leaves alone in m_base reflects
    // the current parameter.
    rebaseLines(unitsPerEm());
    exchangeToolSettings(m_base, write, kStoreEm);
    if (write)
        return;
    OwnSet next(m_parameter);
    std::memcpy(&next.g, &m_base, GUIDELINES_WORDS * 4);
    scaleLines(next.g, kStoreEm, unitsPerEm());
    setParameter(next.g);
}

void QZOVffFuncGuidelines::connectWidget(QZOVGuidelinesParamWidget *panel)
{
    // Connects both directions. Qt::UniqueConnection keeps a repeated call for the same panel from
    // doubling the signals.
    connect(panel, &QZOVGuidelinesParamWidget::parameterChanged, this, &QZOVffFuncGuidelines::setParameter,
            Qt::UniqueConnection);
    connect(this, &QZOVffFuncGuidelines::parameterChanged, panel, &QZOVGuidelinesParamWidget::setParameter,
            Qt::UniqueConnection);
}

// --- Adjust to guidelines -------------------------------------------------------------------

QZOVffFuncGlAdjust::QZOVffFuncGlAdjust(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent)
    : QZOVffFuncCharParDockTool(item, scene, parent)
{
    setupTool(QCoreApplication::translate("FN", "Adjust to Guidelines"),
              QIcon(QStringLiteral(":/adjusttoguideline.png")), 74, {QCoreApplication::translate("FN", "&Tools")},
              QCoreApplication::translate("FN", "Tools"), QStringLiteral("Transformation Actions"), 1, 4);
    gladjust_defaults(&m_parameter);
}

void QZOVffFuncGlAdjust::updateActivities()
{
    setActivity(isActivated(), MousePressActivity | MouseReleaseActivity);
}

void QZOVffFuncGlAdjust::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (!event)
        return;
    if (event->button() != Qt::RightButton) {
        // An event that is not accepted is passed on by the scene, so other buttons keep working
        // while the tool is on.
        event->setAccepted(false);
        return;
    }
    const QPointF at = characterItem() ? sceneToCharacter(event->scenePos()) : event->scenePos();
    ZovGlAdjustParam p = m_parameter;
    p.referenceX = float(at.x());
    p.referenceY = float(at.y());
    setParameter(p);
    notifyEditor();
    event->accept();
}

QZOVOutline *QZOVffFuncGlAdjust::editOutline(QZOVOutline *o)
{
    // endEdit is called only after a successful beginEdit; otherwise the outline goes back
    // unchanged.
    if (!o || !o->beginEdit(-1, RWB_SELECT_POINTS, false))
        return o;
    // Stands in when there is no item to supply guidelines, so the adjustment gets a valid default
    // set instead of a null pointer.
    ZovGuidelines empty;
    std::memset(&empty, 0, sizeof empty);
    guidelines_defaults(&empty);
    QZOVffCharacterItem *item = characterItem();
    const ZovGuidelines *set = item ? &item->supGuidelines()->guidelines : &empty;
    const ZovGlAdjustParam p = m_parameter;
    rwb_gl_adjust(o->rwbCharacter(), set, &p);
    o->endEdit(0, RWB_SELECT_POINTS, false);
    return o;
}

void QZOVffFuncGlAdjust::exchangeSettings(bool write)
{
    // The exchange works on a copy, so that values read reach m_parameter through setParameter and
    // are announced to the panel.
    ZovGlAdjustParam p = m_parameter;
    exchangeToolSettings(p, write);
    if (!write)
        setParameter(p);
}

void QZOVffFuncGlAdjust::connectWidget(QZOVGlAdjustParamWidget *panel)
{
    connect(panel, &QZOVGlAdjustParamWidget::parameterChanged, this, &QZOVffFuncGlAdjust::setParameter,
            Qt::UniqueConnection);
    connect(this, &QZOVffFuncGlAdjust::parameterChanged, panel, &QZOVGlAdjustParamWidget::setParameter,
            Qt::UniqueConnection);
}
