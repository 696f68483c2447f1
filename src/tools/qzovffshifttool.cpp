#include "qzovffshifttool.h"

#include "qzoveditorservices.h"
#include "qzovffcharacteritem.h"
#include "qzovglyphimage.h"
#include "qzovhelpers.h"
#include "qzovoutline.h"
#include "qzovsettings.h"

#include "rwbcharacter.h"

#include <QAction>
#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QSignalBlocker>

#include <cmath>

namespace {

constexpr double kBody = 15000.0;
const char *const kGroup = "Transformation Actions";
const char *const kToolBox = "Tools";
const char *const kArrowBaseKey = "/function/shift/arrowbase";
const char *const kFlagsKey = "/function/shift/flags";
const char *const kPasteXKey = "/function/edit/shiftpastex";
const char *const kPasteYKey = "/function/edit/shiftpastey";
// Double click, move, press, release and key press.
constexpr int kActivities = 31;
// Transform flag bits of the drag's modifiers: Alt keeps curve stems,
// Control keeps tangent neighbours in line.
constexpr int kStemBit = 8;
constexpr int kTangentBit = 16;

QString fn(const char *text)
{
    return QCoreApplication::translate("FN", text);
}

double bodySize(double em)
{
    return em == 0 ? kBody : em;
}

double scaleOffset(double v, double from, double to)
{
    return std::round(v * to / from);
}

bool sameOffsets(const QZOVffShiftPasteParameter &a, const QZOVffShiftPasteParameter &b)
{
    return a.dx == b.dx && a.dy == b.dy;
}

} // namespace

QZOVffFuncCharShift::QZOVffFuncCharShift(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent)
    : QZOVffFuncCharTransform(item, scene, parent)
{
    // The matrix stays after an execution: a right click repeats it.
    setResetAfterExecute(false);
    // Retained: taken out of a window they stay, as the tool keeps them.
    m_shift = createAction(this, fn(QT_TRANSLATE_NOOP("FN", "Shift")), SLOT(updateActivity()), Checkable | Checked,
                           false, true);
    m_smooth = createAction(this, fn(QT_TRANSLATE_NOOP("FN", "Shift Smooth")), SLOT(updateActivity()), Checkable,
                            false, true);
    m_shift->setIcon(setToggleIcon(QStringLiteral("shift")));
    m_smooth->setIcon(setToggleIcon(QStringLiteral("shiftsmooth")));
    updateActivity();
    completeRegistration(this);
}

QZOVffFuncCharShift::~QZOVffFuncCharShift()
{
    rwb_delete(&m_dragCopy);
}

QZOVffFuncCharShift::ShiftPasteParameter QZOVffFuncCharShift::scalePaste(const ShiftPasteParameter &p, double from,
                                                                         double to)
{
    from = bodySize(from);
    to = bodySize(to);
    if (from == to)
        return p;
    return {scaleOffset(p.dx, from, to), scaleOffset(p.dy, from, to)};
}

void QZOVffFuncCharShift::rebasePaste(double em)
{
    const ShiftPasteParameter atEm = scalePaste(m_pasteBody, kBody, em);
    const ShiftPasteParameter inBody = scalePaste(m_paste, em, kBody);
    // An offset nobody changed since keeps its exact body value.
    m_pasteBody.dx = m_paste.dx == atEm.dx ? m_pasteBody.dx : inBody.dx;
    m_pasteBody.dy = m_paste.dy == atEm.dy ? m_pasteBody.dy : inBody.dy;
}

// --- installation ----------------------------------------------------------------

void QZOVffFuncCharShift::registerShortcuts()
{
    QZOVffFuncCharTransform::registerShortcuts();
    QZOVEditorServices::applyShortcut(m_shift, 70);
    QZOVEditorServices::applyShortcut(m_smooth, 71);
}

void QZOVffFuncCharShift::joinActionGroups(bool leave)
{
    const QString group = QString::fromLatin1(kGroup);
    // The group falls back on the Shift action whenever no tool is on; it
    // lets go of it before the action leaves.
    if (leave)
        QZOVActionGroup::setGroupDefault(m_shift, true);
    joinActionGroup(m_shift, group, leave);
    joinActionGroup(m_smooth, group, leave);
    if (!leave)
        QZOVActionGroup::setGroupDefault(m_shift, false);
}

void QZOVffFuncCharShift::installActions(QWidget *window, bool remove)
{
    QZOVToolBox *box = toolBox(window, QString::fromLatin1(kToolBox), remove);
    for (QAction *a : {m_shift, m_smooth}) {
        if (!box)
            break;
        // The last action out deletes the tool box: its page goes first.
        if (remove)
            installToolWidget<QZOVffShiftWidget>(box, a, true);
        installToolBoxAction(box, a, remove);
        if (remove)
            continue;
        QZOVffShiftWidget *panel = installToolWidget<QZOVffShiftWidget>(box, a, false);
        if (!panel)
            continue;
        panel->setFunction(this);
        connect(this, &QZOVffFuncCharShift::otherChanged, panel, &QZOVffShiftWidget::setOther, Qt::UniqueConnection);
        connect(panel, &QZOVffShiftWidget::otherChanged, this, &QZOVffFuncCharShift::setOther, Qt::UniqueConnection);
        const QSignalBlocker block(panel);
        panel->setOther(m_arrowBase, m_shiftFlags, m_paste);
    }
    QMenu *tools = menu(window, {fn(QT_TRANSLATE_NOOP("FN", "&Tools"))}, remove);
    installMenuAction(tools, m_shift, remove);
    installMenuAction(tools, m_smooth, remove);
}

// --- parameters --------------------------------------------------------------------

void QZOVffFuncCharShift::setOther(int arrowBase, int shiftFlags, const QZOVffShiftPasteParameter &paste)
{
    if (arrowBase == m_arrowBase && shiftFlags == m_shiftFlags && sameOffsets(paste, m_paste))
        return;
    m_arrowBase = arrowBase;
    m_shiftFlags = shiftFlags;
    m_paste = paste;
    writeSettings();
    emit otherChanged(m_arrowBase, m_shiftFlags, m_paste);
}

void QZOVffFuncCharShift::exchangeSettings(bool write)
{
    rebasePaste(unitsPerEm());
    if (write) {
        QZOVSettings::setValue(QString::fromLatin1(kArrowBaseKey), m_arrowBase);
        QZOVSettings::setValue(QString::fromLatin1(kFlagsKey), m_shiftFlags);
        QZOVSettings::setValue(QString::fromLatin1(kPasteXKey), m_pasteBody.dx);
        QZOVSettings::setValue(QString::fromLatin1(kPasteYKey), m_pasteBody.dy);
        return;
    }
    const int arrowBase = QZOVSettings::intValue(QString::fromLatin1(kArrowBaseKey), m_arrowBase);
    const int flags = QZOVSettings::intValue(QString::fromLatin1(kFlagsKey), m_shiftFlags);
    m_pasteBody.dx = QZOVSettings::lengthValue(QString::fromLatin1(kPasteXKey), m_pasteBody.dx);
    m_pasteBody.dy = QZOVSettings::lengthValue(QString::fromLatin1(kPasteYKey), m_pasteBody.dy);
    setOther(arrowBase, flags, scalePaste(m_pasteBody, kBody, unitsPerEm()));
}

void QZOVffFuncCharShift::emSizeChanged(double oldEm, double newEm)
{
    rebasePaste(oldEm);
    setOther(m_arrowBase, m_shiftFlags, scalePaste(m_pasteBody, kBody, newEm));
}

// --- activity ----------------------------------------------------------------------

void QZOVffFuncCharShift::updateActivity()
{
    if (!m_shift || !m_smooth)
        return;
    int flags = transformFlags();
    if (m_smooth->isChecked()) {
        setMode(Shift);
        clampSelectionMode(1, 1, true);
        setActivity(true, kActivities);
        flags |= 1;
    } else {
        flags &= ~1;
        const bool on = m_shift->isChecked();
        setMode(on ? Shift : None);
        setActivity(on, kActivities);
        // Switched off mid-drag the release never comes here: the drag
        // ends now, keeping what it moved as its one step.
        if (!on) {
            endDrag();
            m_pressed = false;
        }
    }
    setTransformFlags(flags);
}

void QZOVffFuncCharShift::itemChanged(QGraphicsItem *item, const QRectF &area)
{
    QZOVffFuncCharTransform::itemChanged(item, area);
    if (!characterItem() || item != static_cast<QGraphicsItem *>(characterItem()))
        return;
    // Another glyph, or another outline of it (an undo, say): the drag
    // does not go on there. Each of its moves is in the font already.
    if (isDragging() && !dragGlyphIsCurrent())
        endDrag();
    if (m_smooth->isChecked() && selectionMode() != QZOVOutlineSelection::Points)
        m_smooth->setChecked(false);
    if (m_shift->isChecked())
        emit executableChanged(executableState());
}

// --- keys --------------------------------------------------------------------------

void QZOVffFuncCharShift::keyPressEvent(QKeyEvent *event)
{
    static const char *const labels[] = {
        QT_TR_NOOP("key move left"),
        QT_TR_NOOP("key move up"),
        QT_TR_NOOP("key move right"),
        QT_TR_NOOP("key move down"),
    };
    int direction = -1;
    switch (event->key()) {
    case Qt::Key_Left: direction = 0; break;
    case Qt::Key_Up: direction = 1; break;
    case Qt::Key_Right: direction = 2; break;
    case Qt::Key_Down: direction = 3; break;
    default: break;
    }
    const Qt::KeyboardModifiers m = event->modifiers() & ~Qt::KeypadModifier;
    if (direction < 0 || (m != Qt::NoModifier && m != Qt::ShiftModifier && m != Qt::AltModifier)) {
        event->ignore();
        return;
    }
    event->accept();
    // A key move inside a drag would be undone by the drag's next move.
    QZOVOutline *o = outline();
    if (!o || !o->selection().hasItems() || isDragging())
        return;
    const int step = (m == Qt::ShiftModifier ? 10 : m == Qt::AltModifier ? 100 : 1) * m_arrowBase;
    static const int sx[] = {-1, 0, 1, 0}, sy[] = {0, 1, 0, -1};
    const double dx = sx[direction] * step, dy = sy[direction] * step;
    if (dx == 0 && dy == 0)
        return;
    int flags = m_shiftFlags;
    if (dx != 0)
        flags &= ~LockX;
    if (dy != 0)
        flags &= ~LockY;
    setOther(m_arrowBase, flags, m_paste);
    setMatrix(translationMatrix(dx, dy));
    setUndoLabel(tr(labels[direction]));
    executeEditOutline();
    setUndoLabel(QString());
}

// --- mouse -------------------------------------------------------------------------

void QZOVffFuncCharShift::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier) {
        m_pressed = true;
        m_dragTried = false;
        event->accept();
    } else if (event->button() == Qt::MiddleButton) {
        quickModeEdit(event);
        event->accept();
    } else {
        event->ignore();
    }
}

bool QZOVffFuncCharShift::dragGlyphIsCurrent() const
{
    const QZOVffCharacterItem *item = characterItem();
    return item && item->fontNode() == m_dragFile && item->fontIndex() == m_dragFontIndex
        && item->gid() == m_dragGid && outline() == m_dragOutline
        && item->outlineSerial() == m_dragSerial;
}

void QZOVffFuncCharShift::startDrag()
{
    m_dragTried = true;
    QZOVOutline *o = prepareEditOutline((transformFlags() & 1) ? tr("shift smooth") : tr("shift"));
    if (!o)
        return;
    const QZOVOutlineSelection &s = o->selection();
    RwbCharacter *copy = nullptr;
    // Nothing that would move leaves no step behind (the drag moves
    // contours at most, so a glyph level without ranges moves nothing).
    if (s.mode() == 0 || !s.hasItems() || !(copy = rwb_clone(o->rwbCharacter()))) {
        commitEditOutline(nullptr);
        return;
    }
    const QZOVffCharacterItem *item = characterItem();
    m_dragCopy = copy;
    m_dragOutline = o;
    m_dragFile = item->fontNode();
    m_dragFontIndex = item->fontIndex();
    m_dragGid = item->gid();
    m_dragSerial = item->outlineSerial();
    m_savedLevel = s.mode();
    // The metric lines stay where they are while the points move.
    if (m_savedLevel > QZOVOutlineSelection::Contours)
        o->selection().setMode(QZOVOutlineSelection::Contours);
}

void QZOVffFuncCharShift::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || !m_pressed) {
        event->ignore();
        return;
    }
    event->accept();
    if (!m_dragTried)
        startDrag();
    if (!isDragging())
        return;
    if (!dragGlyphIsCurrent()) {
        endDrag();
        return;
    }
    const Qt::KeyboardModifiers m = event->modifiers();
    const bool constrain = (m_shiftFlags & (LockX | LockY)) == 0 && m == Qt::ShiftModifier;
    QPointF d = mouseDragDelta(event, Qt::LeftButton, constrain);
    setTransformFlagBits(m == Qt::AltModifier, kStemBit);
    setTransformFlagBits(m == Qt::ControlModifier, kTangentBit);
    if (m_shiftFlags & LockX)
        d.setX(0);
    if (m_shiftFlags & LockY)
        d.setY(0);
    setMatrix(toCharacterMatrix(translationMatrix(d)));
    // Each move starts from the outline as it was when the drag began.
    QZOVOutline *o = m_dragOutline;
    rwb_copy(o->rwbCharacter(), m_dragCopy);
    editOutline(o);
    setOutline(o);
    // The font holds every move, so that nothing shown is lost when the
    // glyph reloads its outline or another glyph comes in mid-drag.
    QZOVffCharacterItem *item = characterItem();
    if (charIndex() >= 0 && !item->storeOutline()) {
        // The font refused (it said why): back to the start, no step.
        rwb_copy(o->rwbCharacter(), m_dragCopy);
        o->selection().setMode(m_savedLevel);
        setOutline(o);
        rwb_delete(&m_dragCopy);
        m_dragOutline = nullptr;
        m_dragFile = nullptr;
        commitEditOutline(nullptr);
    }
}

void QZOVffFuncCharShift::endDrag()
{
    if (!m_dragCopy)
        return;
    QZOVOutline *o = dragGlyphIsCurrent() ? m_dragOutline : nullptr;
    // Cleared first: the commit announces the glyph, which comes back here.
    rwb_delete(&m_dragCopy);
    m_dragOutline = nullptr;
    m_dragFile = nullptr;
    if (o) {
        o->selection().setMode(m_savedLevel);
        commitEditOutline(o);
    }
}

void QZOVffFuncCharShift::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // Left (1, or 4 with Control) ends a drag whatever the keys; right (3
    // or 6) repeats the shift.
    const int code = mouseActionCode(event);
    if ((code == 1 || code == 4) && m_pressed) {
        endDrag();
        setTransformFlags(transformFlags() & ~(kStemBit | kTangentBit));
        m_pressed = false;
        event->accept();
        return;
    }
    if ((code == 3 || code == 6) && m_shift->isChecked() && executableState() != 0) {
        event->accept();
        transform();
        return;
    }
    event->ignore();
}

void QZOVffFuncCharShift::quickModeEdit(QGraphicsSceneMouseEvent *event)
{
    QZOVOutline *o = prepareEditOutline(tr("integrated quick mode"));
    if (!o)
        return;
    const int i = pointAt(event);
    const QPointF p = sceneToCharacter(event->scenePos());
    const bool bezierControl = i >= 0 && o->format() == 2 && o->pointTypes()[i] == 14;
    // On a copy: an edit that fails leaves the glyph and its steps alone.
    QZOVOutline *copy = o->clone();
    const bool ok = copy && (i >= 0 && !bezierControl ? copy->changePointLabel(p) : copy->insertPoint(p, 1));
    if (!ok) {
        delete copy;
        commitEditOutline(nullptr);
        return;
    }
    copy->selection().reset();
    commitEditOutline(copy);
}
