/*
 * Turns a left button drag in the preview into a new anchor point. A press lets grab fill
 * m_selected with two positions, the glyph whose anchor changes first and its partner second, and
 * a filled m_selected is what marks a drag as running. Each move goes through moveTo and
 * movedAnchor to executeParameter, which stores the point in m_current and shifts the matching
 * pairs on screen. m_start keeps the anchor as it was at the press, so the end of the drag can
 * tell whether there is a change to report.
 */
#include "otfgposdisplay4function.h"

#include "qzovffcharacteritem.h"
#include "qzovgraphicseditorscene.h"

#include <QGraphicsSceneMouseEvent>
#include <cmath>

// Two anchors at the same place still differ when their label or data differ, so all four fields
// are compared.
bool sameAnchor(const QZOVffCharacter::AnchorPoint &a, const QZOVffCharacter::AnchorPoint &b)
{
    return a.x == b.x && a.y == b.y && a.label == b.label && a.data == b.data;
}

OTFGPOSDisplay4Function::OTFGPOSDisplay4Function(QZOVffItemText *text, QZOVGraphicsEditorScene *scene,
                                                 QObject *parent)
    : QZOVffTextFunction(text, scene, parent)
{
    setActivities(MouseDoubleClickActivity | MouseMoveActivity | MousePressActivity | MouseReleaseActivity);
}

namespace {

bool isLeft(const QGraphicsSceneMouseEvent *event)
{
    const int code = mouseActionCode(event);
    return code == 1 || code == 4;
}

// A pair is only worked on when both glyphs are there and drawn: a base
// without an anchor for the mark's class is drawn alone or with a blank
// mark, and a cell without a glyph paints nothing.
bool drawnGlyph(const QZOVffCharacterItem *item)
{
    return item && item->isVisible() && item->showFlags() != 0 && !(item->flags() & QGraphicsItem::ItemHasNoContents);
}

} // namespace

QZOVffCharacter::AnchorPoint OTFGPOSDisplay4Function::movedAnchor(const QZOVffCharacter::AnchorPoint &start,
                                                                  const QZOVPaintMapping &mapping, double dx,
                                                                  double dy, bool body)
{
    double du = mapping.dxFromDevice(dx), dv = mapping.dyFromDevice(dy);
    // placeMark puts the mark at B - M, so a larger mark anchor moves the glyph the other way. For
    // the body to follow the pointer the anchor has to run against it: at 10 font units per pixel,
    // a drag of 3 pixels to the right takes a mark anchor x of 250 to 220, and the glyph moves 3
    // pixels to the right.
    if (body) {
        du = -du;
        dv = -dv;
    }
    QZOVffCharacter::AnchorPoint a = start;
    // The offset is rounded, not the sum, so drags of equal length to either side change the
    // anchor equally. From 100, an offset of -2.5 gives 97 and one of 2.5 gives 103; rounding the
    // sum 97.5 would give 98.
    a.x = int32_t(start.x + std::round(du));
    a.y = int32_t(start.y + std::round(dv));
    return a;
}

void OTFGPOSDisplay4Function::placeMark(QZOVffCharacterItem *base, QZOVffCharacterItem *mark)
{
    if (!base || !mark)
        return;
    const QZOVffCharacter::AnchorPoint b = base->firstAnchorPoint(1), m = mark->firstAnchorPoint(1);
    // Each anchor goes through the mapping of its own glyph, and no position of the base enters
    // the result. With B at (50, -60) and M at (20, -10) the mark is set to (30, -50), which
    // brings its anchor to 30 + 20 = 50 and -50 - 10 = -60.
    const QPointF B = base->paintMapping().toDevice(QPointF(b.x, b.y));
    const QPointF M = mark->paintMapping().toDevice(QPointF(m.x, m.y));
    mark->setPos(B - M);
}

// Tries the anchors of the whole text first and glyph bodies only when no anchor is near, so an
// anchor wins over a body below it. The order in m_selected records the kind of grab: the base
// first for an anchor, the mark first for a body. It returns false with m_selected empty when
// there is nothing to drag.
bool OTFGPOSDisplay4Function::grab(const QPointF &p, double pick)
{
    m_selected.clear();
    if (!m_text)
        return false;
    // Only listed anchors count; the derived ones of a glyph without anchors
    // are no anchor of the lookup.
    QZOVffItemText::Selection hit;
    for (QZOVffItemText::Iterator i(m_text); !i.atEnd() && !hit.isValid(); i.next()) {
        const QZOVffCharacterItem *it = m_text->item(i.position());
        if (it && it->isVisible() && m_text->anchorAt(i.position(), p, pick) >= 0)
            hit = i.position();
    }
    if (hit.isValid()) {
        // The two anchors of a pair lie on one point, so the hit may name the base or the mark.
        // Both cases lead to the same pair with the base in front; a hit on the base takes its
        // component 0 as the mark.
        const QZOVffItemText::Selection base = hit.itemOf();
        const QZOVffItemText::Selection mark = hit.isComponent() ? hit : QZOVffItemText::Selection(hit.row, hit.column, 0);
        if (drawnGlyph(m_text->item(base)) && drawnGlyph(m_text->item(mark)))
            m_selected = {base, mark};
        return !m_selected.isEmpty();
    }
    for (const QZOVffItemText::Selection &s : m_text->positionsAt(p)) {
        // Bases are passed over, so a base can only be changed through its anchor. The first mark
        // under the pointer decides, and no mark below it is tried.
        if (!s.isComponent())
            continue;
        if (drawnGlyph(m_text->item(s)) && drawnGlyph(m_text->item(s.itemOf())))
            m_selected = {s, s.itemOf()};
        break;
    }
    return !m_selected.isEmpty();
}

void OTFGPOSDisplay4Function::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (!isLeft(event)) {
        event->setAccepted(false);
        return;
    }
    // A press can arrive while a drag is still open, for example when its release went elsewhere.
    // The old drag has to be closed first, because grab empties m_selected and the lines below
    // overwrite m_start and m_current.
    if (isDragging())
        endDrag();
    const double pick = scene() ? scene()->snapDistance(event, -1) : 3.0;
    if (grab(event->scenePos(), pick)) {
        m_pressPoint = event->scenePos();
        // Both points start equal, so a click without movement reports no change at the release.
        m_start = m_current = m_text->item(m_selected.first())->firstAnchorPoint(1);
    }
    // Sent after a miss too, with an empty list, so that listeners can drop their earlier
    // selection.
    emit selectionChanged(m_selected);
    event->setAccepted(isDragging());
}

// Needs a running drag, because it reads the first entry of m_selected. The offset is measured
// from the press point, not from the last event, so rounding does not add up: at 0.4 units per
// pixel, ten separate steps of one pixel would each round to 0, while the whole offset of 10
// pixels gives 4.
bool OTFGPOSDisplay4Function::moveTo(const QPointF &p)
{
    const QZOVffCharacterItem *first = m_text ? m_text->item(m_selected.first()) : nullptr;
    if (!first)
        return false;
    const QPointF d = p - m_pressPoint;
    executeParameter(movedAnchor(m_start, first->paintMapping(), d.x(), d.y(), m_selected.first().isComponent()));
    return true;
}

void OTFGPOSDisplay4Function::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!isDragging()) {
        event->setAccepted(false);
        return;
    }
    if (moveTo(event->scenePos()) && !sameAnchor(m_current, m_start))
        emit parameterMoved(m_current);
    event->setAccepted(true);
}

void OTFGPOSDisplay4Function::endDrag()
{
    // The last move applied is where the old drag ends.
    m_selected.clear();
    if (!sameAnchor(m_current, m_start))
        emit parameterChanged(m_current);
}

void OTFGPOSDisplay4Function::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!isDragging() || !isLeft(event)) {
        event->setAccepted(false);
        return;
    }
    // The release point counts as a last move and needs m_selected, so the list is emptied only
    // afterwards. It is empty before the signal goes out, so a slot that asks isDragging gets
    // false.
    moveTo(event->scenePos());
    m_selected.clear();
    if (!sameAnchor(m_current, m_start))
        emit parameterChanged(m_current);
    event->setAccepted(true);
}

// Redraws only when the point really changed, which spares the walk over the text for moves that
// round to the same units. Without a running drag it just stores the point.
void OTFGPOSDisplay4Function::executeParameter(const QZOVffCharacter::AnchorPoint &a)
{
    if (sameAnchor(a, m_current))
        return;
    m_current = a;
    if (!isDragging() || !m_text)
        return;
    const QZOVffCharacterItem *first = m_text->item(m_selected.at(0));
    const QZOVffCharacterItem *second = m_text->item(m_selected.at(1));
    if (!first || !second)
        return;
    // Follows the order set by grab: an item in front means the base anchor is dragged, a
    // component in front means the mark anchor is.
    const bool anchorGrab = m_selected.first().isItem();
    const uint32_t baseGlyph = anchorGrab ? first->gid() : second->gid();
    const uint32_t markGlyph = anchorGrab ? second->gid() : first->gid();
    for (QZOVffItemText::Iterator i(m_text); !i.atEnd(); i.next()) {
        const QZOVffItemText::Selection s = i.position();
        if (!s.isComponent())
            continue;
        QZOVffCharacterItem *mark = m_text->item(s), *base = m_text->item(s.itemOf());
        if (!mark || !base)
            continue;
        QZOVffCharacterItem *changed = anchorGrab ? base : mark;
        // The lookup holds one anchor for a glyph and class, however often the preview shows it.
        // When mark 70 sits on five bases, a drag of its body changes all five pairs. Glyphs
        // without listed anchors are left out, which also keeps front() below from reading an
        // empty list.
        if (changed->gid() != (anchorGrab ? baseGlyph : markGlyph) || changed->anchorPoints().empty())
            continue;
        const QZOVffCharacter::AnchorPoint &own = changed->anchorPoints().front();
        // A base has to agree in data as well as in label, while for a mark the label is enough.
        if (own.label != a.label || (anchorGrab && own.data != a.data))
            continue;
        applyAnchor(changed, base, mark);
    }
}

void OTFGPOSDisplay4Function::applyAnchor(QZOVffCharacterItem *changed, QZOVffCharacterItem *base,
                                          QZOVffCharacterItem *mark)
{
    changed->beginUpdate();
    changed->setAnchorPoint(m_current);
    changed->finishUpdate();
    // Runs after the new anchor is set, because placeMark reads it from the item. The mark is what
    // moves in both kinds of drag; the base keeps its place.
    placeMark(base, mark);
}
