#include "qzovffaffinetransformtool.h"

#include "qzovaffinetemplate.h"
#include "qzoveditorinstall.h"
#include "qzoveditorservices.h"
#include "qzovffcharacteritem.h"
#include "qzovglyphimage.h"
#include "qzovhelpers.h"
#include "qzovoutline.h"
#include "qzovtoolbox.h"

#include <QAction>
#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>

#include <cmath>
#include <type_traits>

namespace {

QString fn(const char *text)
{
    return QCoreApplication::translate("FN", text);
}

bool isFinite(const QTransform &m)
{
    for (double e : {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()})
        if (!std::isfinite(e))
            return false;
    return true;
}

} // namespace

QZOVffFuncCharAffineTransform::QZOVffFuncCharAffineTransform(QZOVffCharacterItem *item,
                                                             QZOVGraphicsEditorScene *scene, QObject *parent)
    : QZOVffFuncCharTransform(item, scene, parent)
{
    m_scaleAction = createAction(this, fn("&Scale"), SLOT(activateScaleMode(bool)), Checkable);
    m_rotateAction = createAction(this, fn("&Rotate"), SLOT(activateRotateMode(bool)), Checkable);
    m_affineAction = createAction(this, fn("&Affine Transformation"), SLOT(activateAffineMode(bool)), Checkable);
    if (m_scaleAction && m_rotateAction && m_affineAction) {
        m_scaleAction->setIcon(setToggleIcon(QStringLiteral("scale")));
        m_rotateAction->setIcon(setToggleIcon(QStringLiteral("rotate")));
        m_affineAction->setIcon(setToggleIcon(QStringLiteral("affine")));
    }
    // The frame follows every change of the matrix, from a panel as well.
    connect(this, &QZOVffFuncCharTransform::matrixChanged, this, &QZOVffFuncCharAffineTransform::setTemplateMatrix);
    completeRegistration(this);
}

QZOVffFuncCharAffineTransform::~QZOVffFuncCharAffineTransform()
{
    delete m_template;
    m_template = nullptr;
}

void QZOVffFuncCharAffineTransform::registerShortcuts()
{
    QZOVffFuncCharTransform::registerShortcuts();
    // Entry 48 belongs to the scale intelligent mode, which has no action.
    QZOVEditorServices::applyShortcut(m_scaleAction, 47);
    QZOVEditorServices::applyShortcut(m_rotateAction, 49);
    QZOVEditorServices::applyShortcut(m_affineAction, 50);
}

void QZOVffFuncCharAffineTransform::joinActionGroups(bool leave)
{
    const QString group = QStringLiteral("Transformation Actions");
    for (QAction *a : {m_scaleAction, m_rotateAction, m_affineAction})
        if (a)
            joinActionGroup(a, group, leave);
}

void QZOVffFuncCharAffineTransform::installActions(QWidget *window, bool remove)
{
    // The action of the current mode shows checked. No action is unchecked
    // here: every rebuild of the frame installs the actions again, and a
    // mode left because the selection went keeps its action checked.
    if (!remove) {
        const int m = mode();
        QAction *current = m == Scale    ? m_scaleAction
                           : m == Rotate ? m_rotateAction
                           : m == Affine ? m_affineAction
                                         : nullptr;
        if (current && !current->isChecked())
            current->setChecked(true);
    }
    if (QZOVToolBox *box = toolBox(window, fn("Tools"), remove)) {
        auto place = [&](QAction *action, auto *kind) {
            using W = std::remove_pointer_t<decltype(kind)>;
            if (!action)
                return;
            // The last action out deletes the tool box: its page goes first.
            if (remove)
                installToolWidget<W>(box, action, true);
            installToolBoxAction(box, action, remove);
            if (!remove)
                if (W *panel = installToolWidget<W>(box, action, false))
                    panel->setFunction(this);
        };
        place(m_scaleAction, static_cast<QZOVffScaleWidget *>(nullptr));
        place(m_rotateAction, static_cast<QZOVffRotateWidget *>(nullptr));
        place(m_affineAction, static_cast<QZOVffAffineWidget *>(nullptr));
    }
    QMenu *tools = menu(window, {fn("&Tools")}, remove);
    for (QAction *a : {m_scaleAction, m_rotateAction, m_affineAction})
        if (a)
            installMenuAction(tools, a, remove);
}

int QZOVffFuncCharAffineTransform::executableState()
{
    if (!isApplicable(outline()))
        return 0;
    return QZOVffFuncCharTransform::executableState() + ((transformFlags() & 2) ? 2 : 0);
}

bool QZOVffFuncCharAffineTransform::isApplicable(QZOVOutline *o) const
{
    const QTransform &m = matrix();
    if (m.isIdentity())
        return true;
    if (!isFinite(m))
        return false;
    // A singular matrix would fold the selection onto a line or a point.
    if (std::fabs(m.determinant()) <= 1e-12)
        return false;
    if (!o || o->pointCount() == 0)
        return true;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    o->selectionBounds(&xmin, &xmax, &ymin, &ymax);
    // The points are kept as floats; far beyond any em they are no glyph.
    constexpr double limit = 1e6;
    for (const QPointF &p : {QPointF(xmin, ymin), QPointF(xmin, ymax), QPointF(xmax, ymin), QPointF(xmax, ymax)}) {
        const QPointF q = m.map(p);
        if (!(std::fabs(q.x()) <= limit && std::fabs(q.y()) <= limit))
            return false;
    }
    return true;
}

QZOVOutline *QZOVffFuncCharAffineTransform::editOutline(QZOVOutline *o)
{
    // Nothing to do leaves no undo step.
    if (!o || matrix().isIdentity() || !isSelectionModeValid(1, 4, true) || !isApplicable(o))
        return nullptr;
    return QZOVffFuncCharTransform::editOutline(o);
}

void QZOVffFuncCharAffineTransform::activateScaleMode(bool on)
{
    activateMode(on, Scale, 1);
}

void QZOVffFuncCharAffineTransform::activateScaleIntelligentMode(bool on)
{
    activateMode(on, ScaleIntelligent, 3);
}

void QZOVffFuncCharAffineTransform::activateRotateMode(bool on)
{
    activateMode(on, Rotate, 1);
}

void QZOVffFuncCharAffineTransform::activateAffineMode(bool on)
{
    activateMode(on, Affine, 1);
}

void QZOVffFuncCharAffineTransform::activateMode(bool on, int m, int lowestLevel)
{
    if (on == (m == mode()))
        return;
    if (on) {
        setMode(m);
        setTransformFlagBits(m == ScaleIntelligent, 2);
        enforceSelectionMode(lowestLevel, 4, false);
    } else {
        setMode(None);
    }
    updateTemplate();
}

double QZOVffFuncCharAffineTransform::typedAngle(const QTransform &glyph) const
{
    return typedRotationAngle(glyph, this);
}

void QZOVffFuncCharAffineTransform::removeTemplate()
{
    if (!m_template)
        return;
    if (QZOVGraphicsEditorScene *s = scene()) {
        // Mouse tracking stays on: the cross hairs may rely on it.
        for (QGraphicsView *view : s->views())
            view->viewport()->unsetCursor();
        if (m_template->scene() == s)
            s->removeItem(m_template);
    }
    delete m_template;
    m_template = nullptr;
}

void QZOVffFuncCharAffineTransform::updateTemplate()
{
    QTransform m = matrix();
    if (m_template) {
        // A frame that stands in for a matrix without finite entries has
        // nothing to give back.
        if (isFinite(m))
            m = toCharacterMatrix(m_template->transform());
        removeTemplate();
    }
    bool build = false;
    switch (mode()) {
    case Scale:
    case ScaleIntelligent:
        if (m.m12() != 0 || m.m21() != 0)
            m = QTransform();
        build = true;
        break;
    case Rotate: {
        // The pending angle, read in the sense in which it was typed, turns
        // about the centre of the selection as it is now.
        const double a = typedAngle(m);
        m = toCharacterMatrix(rotationMatrix(a));
        build = true;
        break;
    }
    case Affine: build = true; break;
    case Mirror: break;
    default: m = QTransform(); break;
    }
    if (build) {
        m_template = new QZOVAffineTemplate(characterItem(), mode());
        setTemplateMatrix(m);
        m_template->setZValue(3000);
        if (QZOVGraphicsEditorScene *s = scene()) {
            s->addItem(m_template);
            for (QGraphicsView *view : s->views())
                view->viewport()->setMouseTracking(true);
        }
    }
    // The panels and the executable state follow the matrix of the mode, so
    // that no panel offers a matrix that the tool no longer holds.
    setMatrix(m);
    setActivity(m_template != nullptr, MouseMoveActivity | MousePressActivity | MouseReleaseActivity);
    notifyEditor();
}

void QZOVffFuncCharAffineTransform::setTemplateMatrix(const QTransform &m)
{
    // The scene cannot place an item through entries without a value: the
    // frame then shrinks to a point and offers no handle.
    if (m_template)
        m_template->setTransform(isFinite(m) ? toSceneMatrix(m) : QTransform(0, 0, 0, 0, 0, 0));
}

void QZOVffFuncCharAffineTransform::itemChanged(QGraphicsItem *item, const QRectF &area)
{
    QZOVffFuncCharTransform::itemChanged(item, area);
    if (!characterItem() || item != static_cast<QGraphicsItem *>(characterItem()))
        return;
    const int m = mode();
    switch (m) {
    case Scale: activateScaleMode(isSelectionModeValid(1, 4, false)); break;
    case ScaleIntelligent: activateScaleIntelligentMode(isSelectionModeValid(3, 4, false)); break;
    case Rotate: activateRotateMode(isSelectionModeValid(1, 4, false)); break;
    case Affine: activateAffineMode(isSelectionModeValid(1, 4, false)); break;
    default: return;
    }
    if (mode() == m)
        updateTemplate();
}

void QZOVffFuncCharAffineTransform::sceneChanged(bool leaving)
{
    QZOVffFuncCharTransform::sceneChanged(leaving);
    if (leaving && m_template) {
        setMode(None);
        updateTemplate();
    }
}

void QZOVffFuncCharAffineTransform::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_template) {
        event->ignore();
        return;
    }
    m_pressButtons = event->buttons();
    m_pressModifiers = event->modifiers();
    m_template->press(event->scenePos());
    event->setAccepted(m_template->hasHandle());
}

void QZOVffFuncCharAffineTransform::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_template)
        m_template->updateCursor(event->scenePos());
    if (!m_template || !m_template->hasHandle()) {
        event->ignore();
        return;
    }
    if (m_template->drag(event->scenePos(), event->modifiers().testFlag(Qt::ShiftModifier)))
        setMatrix(toCharacterMatrix(m_template->transform()));
    event->accept();
}

void QZOVffFuncCharAffineTransform::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_template) {
        event->ignore();
        return;
    }
    const Qt::MouseButtons b = m_pressButtons;
    const Qt::KeyboardModifiers k = m_pressModifiers & ~Qt::ShiftModifier;
    const bool held = m_template->hasHandle();
    m_template->clearHandle();
    m_pressButtons = Qt::NoButton;
    m_pressModifiers = Qt::NoModifier;
    const bool asked = b == Qt::RightButton || b == Qt::MiddleButton || (k & (Qt::ControlModifier | Qt::AltModifier));
    if (asked && executableState() != 0) {
        // The execution rebuilds the frame round the changed outline.
        if ((b == Qt::RightButton && k == Qt::NoModifier) || (b == Qt::LeftButton && k == Qt::ControlModifier))
            transformAndReset();
        else
            transform();
    }
    event->setAccepted(held);
    if (m_template)
        m_template->updateCursor(event->scenePos());
}
