/*
 * Holds one affine matrix in glyph units and applies it, with the option flags, to the selected
 * points. Panels work in scene coordinates: scaleMatrix and rotationMatrix build scene matrices
 * about the selection's centre, and toCharacterMatrix and toSceneMatrix convert between the two
 * systems through glyphToScene. The setters signal only real changes, which ends the echo between
 * tool and panel, and transform sets the undo label just for the length of one execution.
 */
#include "qzovfftransformtool.h"

#include "qzovffcharacteritem.h"
#include "qzovhelpers.h"
#include "qzovoutline.h"

#include <QCoreApplication>

#include <cmath>

QZOVffFuncCharTransform::QZOVffFuncCharTransform(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene,
                                                 QObject *parent)
    : QZOVffCharacterFunction(item, scene, parent)
{
    // The name labels an execution only while it runs.
    setUndoLabel(QString());
}

QString QZOVffFuncCharTransform::modeLabel() const
{
    // Indexed by Mode, so the order must follow that enum; a mode outside 0 to 6 takes the first
    // label.
    static const char *const labels[] = {
        QT_TRANSLATE_NOOP("QZOVffFuncCharTransform", "matrix transformation"),
        QT_TRANSLATE_NOOP("QZOVffFuncCharTransform", "shift"),
        QT_TRANSLATE_NOOP("QZOVffFuncCharTransform", "scale"),
        QT_TRANSLATE_NOOP("QZOVffFuncCharTransform", "scale intelligent"),
        QT_TRANSLATE_NOOP("QZOVffFuncCharTransform", "rotate"),
        QT_TRANSLATE_NOOP("QZOVffFuncCharTransform", "mirror"),
        QT_TRANSLATE_NOOP("QZOVffFuncCharTransform", "affine transformation"),
    };
    const int m = m_mode >= 0 && m_mode <= 6 ? m_mode : 0;
    return QCoreApplication::translate("QZOVffFuncCharTransform", labels[m]);
}

namespace {

// Entry by entry; a matrix holding "not a number" equals itself, so that
// its echo between tool and panel stops.
bool sameMatrix(const QTransform &a, const QTransform &b)
{
    const double x[] = {a.m11(), a.m12(), a.m21(), a.m22(), a.dx(), a.dy()};
    const double y[] = {b.m11(), b.m12(), b.m21(), b.m22(), b.dx(), b.dy()};
    for (int i = 0; i < 6; ++i)
        if (!(x[i] == y[i] || (std::isnan(x[i]) && std::isnan(y[i]))))
            return false;
    return true;
}

} // namespace

void QZOVffFuncCharTransform::setMatrix(const QTransform &m)
{
    if (sameMatrix(m, m_matrix))
        return;
    // The state depends on m_matrix, so it is read before the assignment and again after it;
    // executableChanged is sent only when the two differ, as when the identity is replaced while
    // the selection is valid.
    const int before = executableState();
    m_matrix = m;
    emit matrixChanged(m_matrix);
    const int after = executableState();
    if (after != before)
        emit executableChanged(after);
}

void QZOVffFuncCharTransform::setTransformFlags(int flags)
{
    if (flags == m_flags)
        return;
    // Stored before the signal, so a panel that answers with the same flags meets the early return
    // above.
    m_flags = flags;
    emit transformFlagsChanged(m_flags);
}

void QZOVffFuncCharTransform::setTransformFlagBits(bool on, int bits)
{
    // Bits outside the mask keep their state: with flags 5, switching off bit 1 leaves 4.
    setTransformFlags(on ? (m_flags | bits) : (m_flags & ~bits));
}

int QZOVffFuncCharTransform::executableState()
{
    // The identity would move nothing, so it is not executable whatever is selected.
    return !m_matrix.isIdentity() && isSelectionModeValid(1, 4, true) ? 1 : 0;
}

QZOVOutline *QZOVffFuncCharTransform::editOutline(QZOVOutline *o)
{
    if (o)
        o->shiftSelected(m_matrix, m_flags);
    return o;
}

void QZOVffFuncCharTransform::transform()
{
    setUndoLabel(modeLabel());
    executeEditOutline();
    setUndoLabel(QString());
}

void QZOVffFuncCharTransform::transformAndReset()
{
    // The reset has to come second, since the execution reads m_matrix.
    transform();
    setMatrix(QTransform());
}

bool QZOVffFuncCharTransform::glyphToScene(QTransform *g) const
{
    const QZOVffCharacterItem *item = characterItem();
    if (!item)
        return false;
    const QZOVPaintMapping &mapping = item->paintMapping();
    // An affine mapping is fixed by the images of the origin and the two unit points: with a scale
    // of 0.1 and y flipped, ex is (0.1, 0) and ey is (0, -0.1).
    const QPointF o = item->mapToScene(mapping.toDevice(QPointF(0, 0)));
    const QPointF ex = item->mapToScene(mapping.toDevice(QPointF(1, 0))) - o;
    const QPointF ey = item->mapToScene(mapping.toDevice(QPointF(0, 1))) - o;
    *g = QTransform(ex.x(), ex.y(), ey.x(), ey.y(), o.x(), o.y());
    // Besides being invertible, the mapping must keep an x part in ex and a y part in ey, so a
    // quarter turn is refused. Callers use g only when this returns true.
    return g->isInvertible() && ex.x() != 0 && ey.y() != 0;
}

QTransform QZOVffFuncCharTransform::toCharacterMatrix(const QTransform &scene) const
{
    QTransform g;
    if (!glyphToScene(&g))
        return QTransform();
    // A glyph point goes to the scene, through the matrix, and back.
    QTransform t = g * scene * g.inverted();
    // With a scale of 0.1 and y flipped, a scene shift of (10, 10) arrives here as a glyph shift
    // of (100, -100).
    snapTransform(t);
    return t;
}

QTransform QZOVffFuncCharTransform::toSceneMatrix(const QTransform &glyph) const
{
    QTransform g;
    if (!glyphToScene(&g))
        return QTransform();
    // QTransform products apply the left factor first, so this goes from scene to glyph, through
    // the matrix, and back to the scene.
    QTransform t = g.inverted() * glyph * g;
    snapTransform(t);
    return t;
}

QPointF QZOVffFuncCharTransform::selectionCentre() const
{
    QZOVffCharacterItem *item = characterItem();
    if (!item)
        return QPointF();
    const QRectF r = item->selectionRect();
    return r.isValid() ? item->mapToScene(r.center()) : QPointF();
}

QTransform QZOVffFuncCharTransform::scaleMatrix(double fx, double fy) const
{
    const QPointF c = selectionCentre();
    // The translation keeps the centre fixed: with c.x 50 and fx 2, x = 50 goes to 100 - 50 = 50.
    return QTransform(fx, 0, 0, fy, c.x() * (1 - fx), c.y() * (1 - fy));
}

QTransform QZOVffFuncCharTransform::rotationMatrix(double degrees) const
{
    const QPointF c = selectionCentre();
    const double a = degrees * 3.141592653589793 / 180;
    const double cs = std::cos(a), sn = std::sin(a);
    // The last two entries hold the centre still: 90 degrees about (10, 0) gives the translation
    // (10, -10), which brings the turned point (0, 10) back to (10, 0).
    return QTransform(cs, sn, -sn, cs, c.x() * (1 - cs) + c.y() * sn, c.y() * (1 - cs) - c.x() * sn);
}

void QZOVffFuncCharTransform::connectWidget(QZOVffTransformWidget *panel, bool on)
{
    if (!panel)
        return;
    // A panel bound elsewhere is taken over when switching on, but left alone when switching off,
    // so a late release cannot cut it from the tool that now owns it.
    if (on && panel->function() != this)
        panel->setFunction(this);
    else if (panel->function() == this)
        panel->connectFunction(on);
}
