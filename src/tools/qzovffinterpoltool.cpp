/*
 * Blends two source glyphs and appends the result to the edited glyph, with a live preview in
 * between. The parameter names a font, a glyph and a contour set per source; syncSource loads
 * these into the holders, prepareSources clones and checks them, and editOutline hands the clones
 * to rwb_interpolate. Syncing has to come before preparing, because the clones are taken from the
 * loaded outlines. parameterUpdated recomputes the blend while a preview runs and reloads the
 * sources otherwise. The recorded point count marks where the blend begins, so a new preview, a
 * commit and a cancel can each tell it from the glyph's own points.
 */
#include "qzovffinterpoltool.h"

#include "interpolationdrivers.h"
#include "qzoveditorinstall.h"
#include "qzovgraphicseditorview.h"
#include "qzovffcharacter.h"
#include "qzovffcharacteritem.h"
#include "qzovfffile.h"
#include "qzovffxnode.h"
#include "qzovoutline.h"
#include "qzovoutlineselection.h"
#include "rwbcharacter.h"
#include "rwbheader.h"
#include "rwbqueries.h"
#include "rwbselectedit.h"

#include <QCoreApplication>
#include <QGraphicsObject>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include <cstdio>

// The contours picked for one source, drawn over the edited glyph.
class QZOVInterpolMarks : public QGraphicsObject
{
public:
    QZOVInterpolMarks(QGraphicsItem *parent, const QColor &color) : QGraphicsObject(parent), m_color(color) {}
    void setPath(const QPainterPath &path)
    {
        // Has to come before the path changes: boundingRect is derived from m_path, and the scene
        // must learn of the change while the old rectangle still holds.
        prepareGeometryChange();
        m_path = path;
    }
    const QPainterPath &path() const { return m_path; }
    QRectF boundingRect() const override { return m_path.boundingRect().adjusted(-4, -4, 4, 4); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        QPen pen(m_color, 3);
        // A cosmetic pen stays 3 pixels wide at any zoom.
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(m_path);
    }

private:
    QPainterPath m_path;
    QColor m_color;
};

namespace {

// Only the contours of the set stay in the record.
void keepContours(RwbCharacter *rec, const ZOVIndexSelection &contours)
{
    // Runs downwards because a deletion renumbers the contours after it. With four contours and
    // the set {1}, 3, 2 and 0 are deleted and contour 1 is still tested under its own number. An
    // empty set would delete every contour, so prepareSources calls this only for a source with a
    // selection.
    for (int c = rwb_get_contour_count(rec) - 1; c >= 0; --c)
        if (!contours.contains(uint32_t(c)))
            rwb_delete_contour(rec, c);
}

// The sets in the parameter hold point indexes of whole contours, not contour numbers. This wraps
// one as a contour-level selection; contoursOf later turns that into contour numbers.
QZOVOutlineSelection contourLevel(const ZOVIndexSelection &points)
{
    QZOVOutlineSelection s(QZOVOutlineSelection::Contours);
    s.add(points);
    return s;
}

// A double click picks the nearest contour wherever it is.
constexpr int kAnywherePixels = 1000000;

} // namespace

QZOVffFuncCharInterpol::QZOVffFuncCharInterpol(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene,
                                               QObject *parent)
    : QZOVffFuncCharParDockTool(item, scene, parent)
{
    setupTool(QCoreApplication::translate("FN", "Interpolation"), QIcon(QStringLiteral(":/interpolation.png")), 64,
              {QCoreApplication::translate("FN", "&Tools")}, QCoreApplication::translate("FN", "Tools"),
              QStringLiteral("Transformation Actions"), 0, 4);
}

// The marks are children of the glyph item, which may be destroyed first and take them along.
// Their QPointer is then null and the delete does nothing. The prepared records are plain pointers
// and have to be freed here.
QZOVffFuncCharInterpol::~QZOVffFuncCharInterpol()
{
    dropPrepared();
    for (QPointer<QZOVInterpolMarks> &m : m_marks)
        delete m.data();
}

void QZOVffFuncCharInterpol::dropPrepared()
{
    // hasPreparedSources reads these two entries as the sign that a blend is possible, so they
    // have to be emptied together.
    for (RwbCharacter *&rec : m_prepared)
        rwb_delete(&rec);
    m_blendMode = 7;
}

// Builds or tears down what the tool needs while it is active. An inactive tool has no source
// holders, no clones and no visible marks.
void QZOVffFuncCharInterpol::updateActivities()
{
    QZOVffFuncCharParDockTool::updateActivities();
    const bool on = isActivated();
    // Comes before the holders are released, so that a running preview is taken back first;
    // without a preview cancel returns at once.
    if (!on)
        cancel();
    for (int i = 0; i < 2; ++i) {
        if (on && !m_source[i]) {
            m_source[i] = std::make_unique<QZOVffCharacter>();
            // When the format of a source's font changes, watchBaseFormat loads the glyph again
            // and rebuilds the clones.
            connect(&m_source[i]->fontReference(), qOverload<>(&QZOVffXNode::formatChanged), this,
                    &QZOVffFuncCharInterpol::watchBaseFormat, Qt::UniqueConnection);
        } else if (!on) {
            m_source[i].reset();
        }
        if (on)
            syncSource(i);
    }
    setActivity(inGlyphActive(), MouseDoubleClickActivity | MousePressActivity);
    // updateViewAttributes shows the rubber band from m_pending. If picking ends in mid-drag, no
    // release will clear the flag, so it is cleared here.
    if (!inGlyphActive() && m_pending) {
        m_pending = false;
        notifyEditor();
    }
    updateMarks();
    prepareSources();
    if (on && (m_parameter.flags & QZOVffInterpolParameter::InGlyph))
        deselectAllPoints();
}

bool QZOVffFuncCharInterpol::inGlyphActive() const
{
    return isActivated() && (m_parameter.flags & QZOVffInterpolParameter::InGlyph);
}

// Brings one holder in line with the parameter and loads only what differs, in the order font,
// glyph, contours. Without a holder or an edited outline it does nothing.
void QZOVffFuncCharInterpol::syncSource(int i)
{
    QZOVffCharacter *holder = m_source[i].get();
    if (!holder || !outline())
        return;
    const QZOVffInterpolParameter &p = m_parameter;
    QZOVffNode *node = p.file[i].data();
    const bool fontChanged = holder->fontNode() != node || holder->fontIndex() != p.fontIndex[i];
    // A new font counts as a new glyph even when the number is the same: glyph 36 of another font
    // still has to be loaded.
    const bool glyphChanged = fontChanged || int64_t(holder->gid()) != p.gid[i];
    QZOVOutline *o = holder->outline();
    const bool contoursChanged = !o || o->selection().mode() != QZOVOutlineSelection::Contours ||
                                 !o->selection().isEqual(p.contours[i]);
    if (fontChanged)
        holder->setFontInfo(node, p.fontIndex[i]);
    if (glyphChanged && node && p.gid[i] >= 0)
        holder->setCharInfo(unsigned(p.gid[i]));
    // The outline is asked for again, since loading a glyph may have replaced the one read above.
    // The selection is then set on the glyph now loaded.
    o = holder->outline();
    if ((contoursChanged || glyphChanged) && o)
        o->selection() = contourLevel(p.contours[i]);
}

// Rebuilds the pair of clones from the holders. It is both or neither: a source without a font,
// glyph or outline breaks the loop, and the pair test below then fails.
void QZOVffFuncCharInterpol::prepareSources()
{
    dropPrepared();
    if (isActivated()) {
        RwbCharacter *clones[2] = {};
        for (int i = 0; i < 2; ++i) {
            QZOVffCharacter *holder = m_source[i].get();
            if (!holder || !holder->fontNode() || m_parameter.gid[i] < 0)
                break;
            QZOVOutline *o = holder->outline();
            if (!o || !o->rwbCharacter())
                break;
            // The blend works on clones because keepContours deletes contours, which must not
            // happen to the holder's own outline.
            clones[i] = rwb_clone(o->rwbCharacter());
            if (!clones[i])
                break;
            // The selection holds the points of whole contours.
            if (o->selection().hasItems()) {
                keepContours(clones[i], o->contoursOf(o->selection()));
                // One source limited to contours is enough to clear this bit for the blend,
                // turning 7 into 3. A source without a selection takes part with its whole glyph.
                m_blendMode &= ~4u;
            }
        }
        if (clones[0] && clones[1]) {
            bool ok = true;
            if (m_parameter.flags & QZOVffInterpolParameter::Complex)
                ok = rwb_interpol_prepare(clones[0], clones[1]) == 0;
            if (ok && rwb_interpol_compatible(clones[0], clones[1])) {
                // Ownership passes to m_prepared. Setting the local pointers to null keeps the
                // loop below from freeing the records just handed over.
                m_prepared[0] = clones[0];
                m_prepared[1] = clones[1];
                clones[0] = clones[1] = nullptr;
            }
        }
        for (RwbCharacter *&rec : clones)
            rwb_delete(&rec);
        // The loop may have cleared a bit for a pair that then failed, so the mode goes back to
        // its initial value.
        if (!hasPreparedSources())
            m_blendMode = 7;
    }
    emit executableChanged(executableState());
}

// Bit 1 tells that both sources are ready, bit 2 that In-Glyph mode is off. Ready sources thus
// give 3 outside that mode and 1 within it.
int QZOVffFuncCharInterpol::parameterState()
{
    return (hasPreparedSources() ? 1 : 0) | ((m_parameter.flags & QZOVffInterpolParameter::InGlyph) ? 0 : 2);
}

void QZOVffFuncCharInterpol::parameterUpdated()
{
    // During a preview the sources stay as prepared and only the blend is made anew. editOutline
    // first cuts the outline back to the recorded count, so each new blend replaces the last one.
    if (isRunning() && m_preview) {
        setOutline(editOutline(m_preview));
        return;
    }
    if (m_parameter.flags & QZOVffInterpolParameter::InGlyph) {
        // Both sources are the edited glyph.
        QZOVffInterpolParameter p = m_parameter;
        bool changed = false;
        for (int i = 0; i < 2; ++i) {
            QZOVffNode *node = fileNode();
            if (p.file[i].data() != node || p.fontIndex[i] != fontIndex() || p.gid[i] != glyphId()) {
                p.file[i] = qobject_cast<QZOVffFile *>(node);
                p.fontIndex[i] = fontIndex();
                p.gid[i] = glyphId();
                // The set holds point indexes of the former glyph, which mean nothing in this one.
                p.contours[i].clear();
                changed = true;
            }
        }
        if (changed) {
            // The member is set directly and the signal sent by hand; the code below then syncs
            // the sources with the corrected values.
            m_parameter = p;
            emitParameterChanged(m_parameter);
        }
    }
    for (int i = 0; i < 2; ++i)
        syncSource(i);
    setActivity(inGlyphActive(), MouseDoubleClickActivity | MousePressActivity);
    updateMarks();
    prepareSources();
}

int QZOVffFuncCharInterpol::sourceOfMouseEvent(const QGraphicsSceneMouseEvent *event)
{
    // Shift chooses the source with the left button only. Control has no say here, as pick uses it
    // for adding to a set.
    if (event->button() == Qt::LeftButton)
        return event->modifiers() & Qt::ShiftModifier ? 1 : 0;
    return event->button() == Qt::MiddleButton ? 1 : -1;
}

// Works on the caller's copy of the parameter and changes it only on a hit, so a miss keeps the
// earlier choice. With a null second point it tests a click, otherwise the rectangle between both
// points.
bool QZOVffFuncCharInterpol::pick(QZOVffInterpolParameter &p, int i, const QGraphicsSceneMouseEvent *event,
                                  const QPointF &at, const QPointF *to, double tolerance) const
{
    QZOVOutline *o = outline();
    QZOVffCharacterItem *item = characterItem();
    if (!o || !item)
        return false;
    // The hit test gives indexes of the edited outline, so both sources must be that very glyph.
    for (int k = 0; k < 2; ++k)
        if (p.file[k].data() != fileNode() || p.fontIndex[k] != fontIndex() || p.gid[k] != glyphId())
            return false;
    const bool add = event->modifiers() & Qt::ControlModifier;
    // The flags go both ways: they carry the request into hitTest, and afterwards HitPointFound
    // tells whether a click met a point.
    int flags = 1 | (add ? QZOVOutline::HitToggle : QZOVOutline::HitReplace) |
                (to ? QZOVOutline::HitRectangle : QZOVOutline::HitClick);
    const QZOVOutlineSelection current = contourLevel(p.contours[i]);
    QZOVOutlineSelection result(QZOVOutlineSelection::Contours);
    const QPointF ip = item->mapFromScene(at);
    const QPointF iq = to ? item->mapFromScene(*to) : QPointF();
    const bool changed = o->hitTest(&result, &flags, &current, &ip, to ? &iq : nullptr, tolerance,
                                    &item->paintMapping());
    // A click hits when it meets a point; a rectangle when it holds a
    // contour, or, adding, when it changes the set.
    const bool hit = to ? changed && (add || result.hasItems()) : (flags & QZOVOutline::HitPointFound) != 0;
    if (hit)
        p.contours[i] = ZOVIndexSelection(result);
    return hit;
}

void QZOVffFuncCharInterpol::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    const int i = sourceOfMouseEvent(event);
    if (!inGlyphActive() || i < 0) {
        event->ignore();
        return;
    }
    QZOVffInterpolParameter p = m_parameter;
    // A hit is settled at the press. A miss sets m_pending, and the release then picks by
    // rectangle.
    if (!pick(p, i, event, event->scenePos(), nullptr, pickTolerance(event, -1))) {
        m_pending = true;
        notifyEditor();
    }
    setParameter(p);
    event->accept();
}

// Qt delivers a press and a release before the double click, so m_pending is already cleared and
// the release that follows picks nothing more.
void QZOVffFuncCharInterpol::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    const int i = sourceOfMouseEvent(event);
    if (!inGlyphActive() || i < 0) {
        event->ignore();
        return;
    }
    QZOVffInterpolParameter p = m_parameter;
    if (pick(p, i, event, event->scenePos(), nullptr, pickTolerance(event, kAnywherePixels)))
        setParameter(p);
    event->accept();
}

void QZOVffFuncCharInterpol::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    const int i = sourceOfMouseEvent(event);
    if (!inGlyphActive() || i < 0) {
        QZOVffFuncCharParDockTool::mouseReleaseEvent(event);
        return;
    }
    if (m_pending) {
        QZOVffInterpolParameter p = m_parameter;
        const QPointF to = event->scenePos();
        // The rectangle runs from where this button went down to where it is released. A rectangle
        // that picks nothing leaves the source's set as it was.
        if (pick(p, i, event, event->buttonDownScenePos(event->button()), &to, 0))
            setParameter(p);
        m_pending = false;
        notifyEditor();
    }
    event->accept();
}

void QZOVffFuncCharInterpol::updateViewAttributes(QWidget *view, bool remove)
{
    QZOVffFuncCharParDockTool::updateViewAttributes(view, remove);
    if (auto *editorView = qobject_cast<QZOVGraphicsEditorView *>(view))
        editorView->showRectRubberBand(!remove && m_pending);
}

QPainterPath QZOVffFuncCharInterpol::markPath(int i) const
{
    return i >= 0 && i < 2 && m_marks[i] ? m_marks[i]->path() : QPainterPath();
}

// Rebuilds the marks from the contour sets: red for the first source, blue for the second. Outside
// In-Glyph mode the paths stay empty, which hides the marks.
void QZOVffFuncCharInterpol::updateMarks()
{
    QZOVffCharacterItem *item = characterItem();
    QZOVOutline *o = outline();
    static const QColor colors[2] = {QColor(230, 40, 40), QColor(30, 90, 230)};
    for (int i = 0; i < 2; ++i) {
        QPainterPath path;
        if (inGlyphActive() && o && item) {
            const ZOVIndexSelection contours = o->contoursOf(contourLevel(m_parameter.contours[i]));
            for (int r = 0; r < contours.rangeCount(); ++r)
                for (uint32_t c = contours.rangeFirst(r); c <= contours.rangeLast(r); ++c)
                    o->addContourToPath(&path, int(c), &item->paintMapping());
        }
        // A mark is created when there is first something to show, as a child of the glyph item;
        // after that it is reused and merely hidden when empty.
        if (!m_marks[i] && item && !path.isEmpty())
            m_marks[i] = new QZOVInterpolMarks(item, colors[i]);
        if (m_marks[i]) {
            m_marks[i]->setPath(path);
            m_marks[i]->setVisible(!path.isEmpty());
        }
    }
}

// Appends the blend to the outline. It serves both a direct run, where m_previewCount is -1, and
// each update of a preview. Without a prepared pair the outline comes back unchanged.
QZOVOutline *QZOVffFuncCharInterpol::editOutline(QZOVOutline *o)
{
    if (!o || !hasPreparedSources())
        return o;
    RwbCharacter *rec = o->rwbCharacter();
    if (!rec || !o->beginEdit(o->pointCount() + rwb_get_point_count(m_prepared[0])))
        return o;
    // Fetched again because beginEdit may have replaced the record while making room.
    rec = o->rwbCharacter();
    // Drops the blend of the previous update. Without this, each move of a slider would add
    // another copy.
    if (m_previewCount >= 0) {
        o->updateOrigin();
        rwb_set_point_count(rec, m_previewCount);
        o->updateBearingsFromOrigin();
    }
    o->updateOrigin();
    const int n = rwb_get_point_count(rec);
    // The factors are kept in ten-thousandths, so 5000 becomes 0.5.
    const float fx = float(m_parameter.fx) / 10000, fy = float(m_parameter.fy) / 10000;
    const float dx = float(m_parameter.dx), dy = float(m_parameter.dy);
    rwb_interpolate(rec, m_prepared[0], m_prepared[1], &fx, &fy, &dx, &dy, &m_blendMode);
    o->updateBearingsFromOrigin();
    o->endEdit();
    const int added = o->pointCount() - n;
    // A direct run selects what it added: with 40 points before and 12 new ones, the points 40 to
    // 51. During a preview the selection is left alone until execute commits.
    if (m_previewCount < 0 && added > 0)
        o->selection() = QZOVOutlineSelection(uint32_t(n), uint32_t(n + added - 1), QZOVOutlineSelection::Points);
    return o;
}

void QZOVffFuncCharInterpol::forgetPreview()
{
    m_preview = nullptr;
    // Zero is a valid count, that of an empty glyph, so -1 stands for no preview.
    m_previewCount = -1;
    m_previewLsb = m_previewWidth = 0;
}

// The first call starts the preview, the second commits it. The Running bit in the parameter tells
// which one this is.
void QZOVffFuncCharInterpol::execute()
{
    QZOVffInterpolParameter p = m_parameter;
    if (!isRunning()) {
        if (!hasPreparedSources())
            return;
        QZOVOutline *o = prepareEditOutline(undoLabel());
        if (!o)
            return;
        // The outline and its old count and widths are recorded before the Running bit is set,
        // because parameterUpdated needs both the bit and m_preview to draw the blend.
        m_preview = o;
        m_previewCount = o->pointCount();
        m_previewLsb = rwb_get_lsb(o->rwbCharacter());
        m_previewWidth = rwb_get_width(o->rwbCharacter());
        p.flags |= Running;
        setParameter(p);
        notifyEditor();
        return;
    }
    p.flags &= ~Running;
    if (QZOVOutline *o = m_preview) {
        // Saved first, because forgetPreview resets the count that tells where the blend begins.
        const int before = m_previewCount;
        forgetPreview();
        if (o->pointCount() > before)
            o->selection() = QZOVOutlineSelection(uint32_t(before), uint32_t(o->pointCount() - 1),
                                                  QZOVOutlineSelection::Points);
        commitEditOutline(o);
    }
    setParameter(p);
    notifyEditor();
}

// The blend was appended at the end, so cutting the point count back to the recorded one removes
// it.
void QZOVffFuncCharInterpol::restorePreview(QZOVOutline *o)
{
    if (!o->beginEdit(m_previewCount))
        return;
    RwbCharacter *rec = o->rwbCharacter();
    o->updateOrigin();
    rwb_set_point_count(rec, m_previewCount);
    o->updateBearingsFromOrigin();
    // Written after updateBearingsFromOrigin, so that the recorded width and bearing are the
    // values that remain.
    rwb_set_number_and_widths(rec, o->number(), m_previewWidth, m_previewLsb);
    o->endEdit();
}

void QZOVffFuncCharInterpol::cancel()
{
    if (!isRunning())
        return;
    QZOVffInterpolParameter p = m_parameter;
    p.flags &= ~Running;
    if (QZOVOutline *o = m_preview) {
        restorePreview(o);
        setOutline(o);
        commitEditOutline(nullptr);
    }
    forgetPreview();
    setParameter(p);
    notifyEditor();
}

void QZOVffFuncCharInterpol::characterUpdated()
{
    QZOVffInterpolParameter p = m_parameter;
    const int em = int(unitsPerEm());
    // The offsets are lengths in units of the em. For a glyph with another em they are set to
    // zero, not scaled.
    if (em != p.bodysize) {
        p.bodysize = em;
        p.dx = p.dy = 0;
    }
    setParameter(p);
    if (isActivated() && (m_parameter.flags & QZOVffInterpolParameter::InGlyph))
        deselectAllPoints();
    updateMarks();
}

void QZOVffFuncCharInterpol::watchBaseFormat()
{
    std::printf("QZOVffFuncCharInterpol::watchBaseFormat( )\n");
    std::fflush(stdout);
    bool reloaded = false;
    for (int i = 0; i < 2; ++i) {
        QZOVffCharacter *holder = m_source[i].get();
        // The sender tells which source's font changed; the other holder is left as it is.
        if (!holder || sender() != &holder->fontReference())
            continue;
        if (m_parameter.gid[i] >= 0)
            holder->setCharInfo(unsigned(m_parameter.gid[i]));
        // The chosen contours are selected again on the outline after the load, since
        // prepareSources limits its clones by that selection.
        if (QZOVOutline *o = holder->outline())
            o->selection() = contourLevel(m_parameter.contours[i]);
        reloaded = true;
    }
    if (reloaded) {
        updateMarks();
        prepareSources();
    }
}

void QZOVffFuncCharInterpol::exchangeSettings(bool write)
{
    // The running bit belongs to this session's preview: stored, it would
    // start a preview nobody asked for.
    QZOVffInterpolParameter p = m_parameter;
    const int running = p.flags & Running;
    p.flags &= ~Running;
    exchangeToolSettings(p, write, unitsPerEm());
    if (write)
        return;
    // Any stored running bit is dropped and the current one kept, so reading the settings neither
    // starts nor ends a preview.
    p.flags = (p.flags & ~Running) | running;
    setParameter(p);
}

void QZOVffFuncCharInterpol::installActions(QWidget *window, bool remove)
{
    QZOVffFuncCharParDockTool::installActions(window, remove);
    // Read before m_control is overwritten below: a window that was already there has its values
    // and connections and needs neither again.
    const bool exists = m_control;
    // The control window lives only as long as the preview: without the Running bit the call asks
    // for its removal.
    QZOVffInterpolControl *control = installDialogWidget<QZOVffInterpolControl>(
        window, text(), Qt::Dialog, Qt::ApplicationModal, remove || !isRunning());
    m_control = control;
    if (!control || exists)
        return;
    // The window gets its first values before the connections are made, so filling it sends
    // nothing back to the tool.
    control->setParameter(m_parameter);
    control->enableActions(executableState());
    connect(this, &QZOVffFuncCharInterpol::parameterChanged, control, &QZOVffInterpolControl::setParameter,
            Qt::UniqueConnection);
    connect(control, &QZOVffInterpolControl::parameterChanged, this, &QZOVffFuncCharInterpol::setParameter,
            Qt::UniqueConnection);
    connect(control, &QZOVffInterpolControl::cancelFunction, this, &QZOVffFuncCharInterpol::cancel,
            Qt::UniqueConnection);
    connect(control, &QZOVffInterpolControl::executeFunction, this, &QZOVffFuncCharInterpol::execute,
            Qt::UniqueConnection);
    connect(this, &QZOVffFuncCharInterpol::executableChanged, control, &QZOVffInterpolControl::enableActions,
            Qt::UniqueConnection);
    control->show();
}

// Connects both directions, so a change in the panel reaches the tool and the reverse. The unique
// connections make a repeated call for the same panel harmless.
void QZOVffFuncCharInterpol::connectWidget(QZOVffInterpolParamWidget *panel)
{
    connect(this, &QZOVffFuncCharInterpol::parameterChanged, panel, &QZOVffInterpolParamWidget::setParameter,
            Qt::UniqueConnection);
    connect(panel, &QZOVffInterpolParamWidget::parameterChanged, this, &QZOVffFuncCharInterpol::setParameter,
            Qt::UniqueConnection);
}
