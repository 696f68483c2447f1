/*
 * Two tools that change the outline of a glyph: one slants its selected contours, the other
 * removes points by a rectangle. Both keep their setting in m_parameter and do the work in
 * editOutline. For the crop, a drag or a right click first stores the rectangle in the parameter
 * and then runs the tool, and editOutline maps it from the scene to the glyph item. The crop
 * itself is shared with cropGlyph, which handles a glyph of a font file without an editor item.
 */
#include "qzovffitaliccroptools.h"

#include "qzovffcharacter.h"
#include "qzovffcharacteritem.h"
#include "qzovgraphicseditorview.h"
#include "qzovoutline.h"

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>

#include <cmath>

namespace {

QString fn(const char *text)
{
    return QCoreApplication::translate("FN", text);
}

} // namespace

// --- italic ----------------------------------------------------------------------

QZOVffFuncCharItalic::QZOVffFuncCharItalic(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene,
                                           QObject *parent)
    : QZOVffFuncCharParDockTool(item, scene, parent)
{
    setupTool(fn("Italization"), QIcon(QStringLiteral(":/italic.png")), 51, {fn("&Tools")}, fn("Tools"),
              QStringLiteral("Transformation Actions"), 2, 4);
    // The slant in degrees that holds until settings are read or the panel changes it.
    m_parameter = 11.0;
}

void QZOVffFuncCharItalic::exchangeSettings(bool write)
{
    double angle = m_parameter;
    exchangeItalicSettings(angle, write);
    if (!write)
        setParameter(angle);
}

// Shears each contour in the selected list by moving x in proportion to y. At 11 degrees the
// tangent is about 0.194, so a point at y = 700 moves right by about 136, one on the baseline
// stays, and one below it moves left.
QZOVOutline *QZOVffFuncCharItalic::editOutline(QZOVOutline *o)
{
    const int n = o ? o->pointCount() : 0;
    // Nothing to slant is nothing to do: no step.
    if (!o || n == 0 || !o->selection().hasItems())
        return nullptr;
    if (!o->beginEdit(n))
        return o;
    o->updateOrigin();
    const double t = std::tan(m_parameter * 3.141592653589793 / 180.0);
    const int *flags = o->selectedContourList();
    float *x = o->xArray();
    const float *y = o->yArray();
    const int contours = o->contourCount();
    for (int c = 0; flags && c < contours; ++c) {
        int first = -1, last = -1;
        // Contours that are not selected, or have no point range, are skipped.
        if (!flags[c] || !o->contourRange(c, &first, &last))
            continue;
        for (int i = first; i <= last; ++i)
            x[i] = float(x[i] + y[i] * t);
    }
    o->endEdit();
    // The slant has moved points sideways, so the bearings are worked out again from the origin
    // noted before the loop.
    o->updateBearingsFromOrigin();
    return o;
}

void QZOVffFuncCharItalic::connectWidget(QZOVffItalicParamWidget *panel)
{
    connect(this, &QZOVffFuncCharItalic::parameterChanged, panel, &QZOVffItalicParamWidget::setParameter,
            Qt::UniqueConnection);
    connect(panel, &QZOVffItalicParamWidget::parameterChanged, this, &QZOVffFuncCharItalic::setParameter,
            Qt::UniqueConnection);
}

// --- crop ------------------------------------------------------------------------

QZOVffFuncCharCrop::QZOVffFuncCharCrop(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent)
    : QZOVffFuncCharParDockTool(item, scene, parent)
{
    setupTool(fn("Crop"), QIcon(QStringLiteral(":/crop.png")), 77, {fn("&Tools")}, fn("Tools"),
              QStringLiteral("Transformation Actions"), 0, 3);
    initRecord(m_parameter);
}

void QZOVffFuncCharCrop::exchangeSettings(bool write)
{
    CropParam p = m_parameter;
    exchangeToolSettings(p, write);
    if (!write)
        setParameter(p);
}

void QZOVffFuncCharCrop::updateActivities()
{
    setActivity(isActivated(),
                MouseDoubleClickActivity | MouseMoveActivity | MousePressActivity | MouseReleaseActivity);
}

void QZOVffFuncCharCrop::updateViewAttributes(QWidget *view, bool remove)
{
    if (auto *editorView = qobject_cast<QZOVGraphicsEditorView *>(view))
        editorView->showRectRubberBand(m_drag && !remove);
}

void QZOVffFuncCharCrop::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    m_drag = true;
    notifyEditor();
}

// The rectangle travels through the parameter because editOutline reads it from there.
void QZOVffFuncCharCrop::runWithRect(const QRectF &rect)
{
    CropParam p = m_parameter;
    p.rect = rect;
    setParameter(p);
    if (executableState() != 0)
        execute();
}

void QZOVffFuncCharCrop::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton) {
        // Normalized because a drag to the left or upwards would otherwise give a negative width
        // or height.
        const QRectF rect = QRectF(event->buttonDownScenePos(Qt::LeftButton), event->scenePos()).normalized();
        // A click without a drag names no rectangle: nothing is cropped.
        if (rect.width() > 0 || rect.height() > 0)
            runWithRect(rect);
        // The rectangle belongs to this one drag. Left in the parameter, it would also be used by
        // the next run, which should start from the empty one.
        CropParam p = m_parameter;
        p.rect = QRectF();
        setParameter(p);
        m_drag = false;
        notifyEditor();
    } else if (event->button() == Qt::RightButton) {
        // An empty rectangle makes crop use the character's image rectangle.
        runWithRect(QRectF());
    }
}

// Removes the points that selectPointsInRect reports for the rectangle, which has to be in the
// character's own coordinates. The earlier selection is dropped, but its level is put back at the
// end.
void QZOVffFuncCharCrop::crop(QZOVOutline *o, const CropParam &p, QZOVffCharacter *character)
{
    const QRectF &r = p.rect;
    const bool emSquare = r.x() == 0 && r.y() == 0 && r.width() == 0 && r.height() == 0;
    const QRectF rect = emSquare ? character->imageRect() : r;
    const int level = o->selection().mode();
    // A level below Contours is raised to Contours for the removal; a higher one is kept.
    QZOVOutlineSelection selection(level < QZOVOutlineSelection::Contours ? int(QZOVOutlineSelection::Contours)
                                                                          : level);
    o->setSelection(selection);
    QZOVOutlineSelection inside(QZOVOutlineSelection::Points);
    o->selectPointsInRect(rect, &character->paintMapping(), &inside, 0);
    selection.add(inside);
    // With a mode other than 0 a contour goes as a whole once one of its points is reported; with
    // 0 only the points themselves go.
    if (p.mode != 0)
        o->expandToContours(&selection);
    selection.normalize();
    o->setSelection(selection);
    o->removeSelected();
    QZOVOutlineSelection after = o->selection();
    after.setMode(level);
    o->setSelection(after);
}

QZOVOutline *QZOVffFuncCharCrop::editOutline(QZOVOutline *o)
{
    QZOVffCharacterItem *item = characterItem();
    if (!o || !item)
        return o;
    // The rectangle was dragged in the scene; the glyph's mapping is the item's.
    CropParam p = m_parameter;
    const QRectF &r = p.rect;
    // The all-zero rectangle is a marker and is left unmapped, since mapping could shift it away
    // from zero and lose its meaning.
    if (r.x() != 0 || r.y() != 0 || r.width() != 0 || r.height() != 0)
        p.rect = item->mapFromScene(r).boundingRect();
    crop(o, p, item);
    return o;
}

// Loads, crops and stores one glyph. The rectangle is used as given, with no mapping from a scene.
// An empty string means success; without an outline a message is returned and nothing is stored.
QString QZOVffFuncCharCrop::cropGlyph(QZOVffNode *fileNode, int fontIndex, unsigned gid, const CropParam &p)
{
    QZOVffCharacter character;
    character.setFontInfo(fileNode, fontIndex);
    character.setCharInfo(gid);
    QZOVOutline *o = character.outline();
    if (!o)
        return QCoreApplication::translate("QZOVffFuncCharCrop", "glyph outline not available");
    QZOVOutlineSelection contours(QZOVOutlineSelection::Contours);
    o->setSelection(contours);
    crop(o, p, &character);
    // The cropped outline is handed back to the character before storeOutline writes it.
    character.setOutline(o);
    character.storeOutline();
    return QString();
}

void QZOVffFuncCharCrop::connectWidget(QZOVCropParamWidget *panel)
{
    connect(this, &QZOVffFuncCharCrop::parameterChanged, panel, &QZOVCropParamWidget::setParameter,
            Qt::UniqueConnection);
    connect(panel, &QZOVCropParamWidget::parameterChanged, this, &QZOVffFuncCharCrop::setParameter,
            Qt::UniqueConnection);
}
