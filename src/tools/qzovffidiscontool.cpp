/*
 * Cuts the current outline in place and picks the kind of cut from the state it finds. A right
 * press stores the first point of a line and the release stores the second, both through
 * setParameter, before the base class handles the release. editOutline then chooses between two
 * selected points, the drawn line and a guideline, and hands the record's arrays to the cutting
 * routine. The overlap is also held at an em of 15000 in m_body, which must be refreshed from the
 * parameter before it is rescaled or exchanged with the settings.
 */
#include "qzovffidiscontool.h"

#include "qzovffcutsettings.h"
#include "qzovemsizeparameter.h"
#include "qzovffcharacteritem.h"
#include "qzovffsupdata.h"
#include "qzovgraphicseditorview.h"
#include "qzovmessage.h"
#include "qzovoutline.h"
#include "qzovoutlineselection.h"
#include "qzovsettings.h"
#include "rwbcharacter.h"
#include "rwbheader.h"
#include "rwbguidelines.h"

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>

#include <cmath>
#include <iostream>

namespace {

const char *const kContext = "QZOVffFuncCharIDiscon";
const QString kOverlapKey = QStringLiteral("/function/idiscon/overlap");

} // namespace

QZOVffFuncCharIDiscon::QZOVffFuncCharIDiscon(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene,
                                             QObject *parent)
    : QZOVffFuncCharParDockTool(item, scene, parent)
{
    setupTool(QCoreApplication::translate("FN", "I-Disconnector"), QIcon(QStringLiteral(":/idiscon.png")), 57,
              {QCoreApplication::translate("FN", "&Tools")}, QCoreApplication::translate("FN", "Tools"),
              QStringLiteral("Transformation Actions"), 0, 1);
    m_parameter = idisconnector_parameter();
    m_body = idisconnector_parameter();
}

void QZOVffFuncCharIDiscon::updateActivities()
{
    setActivity(isActivated(), MousePressActivity | MouseReleaseActivity);
}

void QZOVffFuncCharIDiscon::updateViewAttributes(QWidget *view, bool remove)
{
    // The band shows while the right button is down. When the attributes are being removed it goes
    // off even with the button held. Other kinds of view fail the cast and are skipped.
    if (auto *editorView = qobject_cast<QZOVGraphicsEditorView *>(view))
        editorView->showLineRubberBand(m_rightDown && !remove);
}

QPointF QZOVffFuncCharIDiscon::glyphPosition(QGraphicsSceneMouseEvent *event) const
{
    const QZOVffCharacterItem *item = characterItem();
    // Goes from scene to item coordinates and then through the paint mapping to glyph units.
    // Without an item the scene position is used as it is.
    return item ? item->paintMapping().fromDevice(item->mapFromScene(event->scenePos())) : event->scenePos();
}

void QZOVffFuncCharIDiscon::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::RightButton) {
        event->ignore();
        return;
    }
    const QPointF at = glyphPosition(event);
    idisconnector_parameter p = m_parameter;
    p.x1 = float(at.x());
    p.y1 = float(at.y());
    setParameter(p);
    // Set before the editor is notified, because updateViewAttributes derives the rubber band from
    // it.
    m_rightDown = true;
    notifyEditor();
    event->accept();
}

void QZOVffFuncCharIDiscon::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::RightButton) {
        event->ignore();
        return;
    }
    const QPointF at = glyphPosition(event);
    idisconnector_parameter p = m_parameter;
    p.x2 = float(at.x());
    p.y2 = float(at.y());
    // The second point has to be in the parameter before the base class sees the release, since
    // that runs the cut.
    setParameter(p);
    QZOVffFuncCharParDockTool::mouseReleaseEvent(event);
    m_rightDown = false;
    notifyEditor();
}

void QZOVffFuncCharIDiscon::rebaseBody(double em)
{
    // The overlap is the one member listed for scaling; em is the em in which the parameter is
    // expressed at the time of the call.
    rebaseParameter(m_body, m_parameter, {&idisconnector_parameter::overlap}, em);
}

idisconnector_parameter QZOVffFuncCharIDiscon::scaledBody(double em) const
{
    return scaledOverlap(m_body, em);
}

void QZOVffFuncCharIDiscon::exchangeSettings(bool write)
{
    // An overlap edited in the panel reaches m_body only through this step, so it has to precede
    // writing.
    rebaseBody(unitsPerEm());
    exchangeOverlap(kOverlapKey, m_body, write);
    if (!write)
        setParameter(scaledBody(unitsPerEm()));
}

void QZOVffFuncCharIDiscon::emSizeChanged(double oldEm, double newEm)
{
    // The parameter still holds old-em units here, so it is taken back to the body with oldEm
    // before being shown at newEm.
    rebaseBody(oldEm);
    setParameter(scaledBody(newEm));
}

QZOVOutline *QZOVffFuncCharIDiscon::editOutline(QZOVOutline *o)
{
    const idisconnector_parameter &p = m_parameter;
    std::cout << "x1 = " << p.x1 << "y1 = " << p.y1 << "x2 = " << p.x2 << "y2 = " << p.y2 << "\n" << std::flush;
    const int n = o ? o->pointCount() : 0;
    if (n < 1 || !o->beginEdit(n))
        return o;
    o->updateOrigin();
    // Fetched after beginEdit, so that the pointer belongs to the record being edited.
    RwbCharacter *rec = o->rwbCharacter();
    const int *selection = o->selectedPointList();
    int count = rwb_get_point_count(rec);
    const int capacity = rwb_get_point_capacity(rec);
    int selected = 0;
    for (int i = 0; selection && i < count; ++i)
        selected += selection[i] != 0;
    // Exactly two selected points win even when a line was drawn. Otherwise a drag from (100, 50)
    // to (100, 300) cuts along that line, and a click whose press and release coincide cuts along
    // a guideline.
    const int mode = selected == 2                          ? IDISC_POINT_CUT
        : (p.x1 != p.x2 || p.y1 != p.y2)                     ? IDISC_LINE_CUT
                                                             : IDISC_GUIDELINE_CUT;
    const float offset = float(rwb_get_lsb(rec) - double(rwb_get_xmin(rec)));
    // A copy starting from the defaults, so the routine gets a valid set even when the item or its
    // guideline data is absent. It is cleared right after the call.
    ZovGuidelines guides{};
    guidelines_defaults(&guides);
    if (QZOVffCharacterItem *item = characterItem())
        if (QZOVffCharacter::SupData *sup = item->supGuidelines())
            guidelines_assign(&guides, &sup->guidelines);
    // The fraction is dropped: an overlap of 12.9 is passed as 12.
    const int overlap = int(p.overlap);
    const int unit = o->unitSize() > 0 ? o->unitSize() : 15000;
    const int status = pivra_idisconnector(rwb_kxytype(rec), mode, &guides, &offset, &p.x1, &p.y1, &p.x2,
                                           &p.y2, &overlap, &count, &capacity, rwb_get_types(rec), rwb_get_x(rec),
                                           rwb_get_y(rec), selection, unit);
    guidelines_clear(&guides);
    if (status != 0)
        postMessage(QCoreApplication::translate(kContext, "[ERROR] in  I  disconnector."));
    // The routine receives count by address, so the record must be given the resulting number.
    // This and the closing steps also run after an error status, which keeps beginEdit and endEdit
    // paired.
    rwb_set_point_count(rec, count);
    o->endEdit();
    o->updateBearingsFromOrigin();
    // The selection is stored by point index, and those indices need not name the same points
    // after a cut.
    o->selection().reset();
    return o;
}

void QZOVffFuncCharIDiscon::connectWidget(QZOVffIDisconParamWidget *panel)
{
    connect(panel, &QZOVffIDisconParamWidget::parameterChanged, this, &QZOVffFuncCharIDiscon::setParameter,
            Qt::UniqueConnection);
    connect(this, &QZOVffFuncCharIDiscon::parameterChanged, panel, &QZOVffIDisconParamWidget::setParameter,
            Qt::UniqueConnection);
}
