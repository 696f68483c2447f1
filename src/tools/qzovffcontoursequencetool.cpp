/*
 * Reorders the points or contours of an outline in place, choosing the path by the selection
 * level. editOutline() sends the points level to moveStartPoint() and the other levels to
 * moveContours(), where bits 0-1 of m_parameter pick the order. A left click builds a selection
 * from the picked point and runs the same editOutline(), while a right button release runs
 * execute(). parameterState() combines the parameter with the selection level, and
 * updateActivities() derives from it which mouse events the tool takes.
 */
#include "qzovffcontoursequencetool.h"

#include "improvedriver.h"
#include "qzovffcharacteritem.h"
#include "qzovmessage.h"
#include "qzovoutline.h"
#include "qzovtoolparameters.h"
#include "rwbheader.h"
#include "rwbqueries.h"
#include "rwbselect.h"
#include "rwbselectedit.h"

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>

#include <memory>

namespace {

QString fn(const char *text)
{
    return QCoreApplication::translate("FN", text);
}

QString tr(const char *text)
{
    return QCoreApplication::translate("QZOVffFuncCharContourSequence", text);
}

struct RecordDeleter {
    // rwb_delete() takes the address of a pointer, so it gets that of the local parameter, not of
    // the one inside the unique_ptr.
    void operator()(RwbCharacter *r) const { rwb_delete(&r); }
};

} // namespace

QZOVffFuncCharContourSequence::QZOVffFuncCharContourSequence(QZOVffCharacterItem *item,
                                                             QZOVGraphicsEditorScene *scene, QObject *parent)
    : QZOVffFuncCharParDockTool(item, scene, parent)
{
    setupTool(fn("Sequence of Points / Contours"), QIcon(QStringLiteral(":/resequence.png")), 62, {fn("&Tools")},
              fn("Tools"), QStringLiteral("Transformation Actions"), 0, 4);
    m_parameter = MoveToEnd | MoveByClick;
}

void QZOVffFuncCharContourSequence::exchangeSettings(bool write)
{
    int32_t mode = m_parameter;
    exchangeModeSettings(QStringLiteral("/function/csq/mode"), mode, write);
    if (!write)
        setParameter(mode);
}

// The automatic order needs no valid selection at the contour levels, since it handles the whole
// outline. Parameter 6 (Automatic with MoveByClick) there gives 2 | 1 = 3; at the points level it
// gives 2 | 4 = 6, and bit 0 is added only if the selection is valid.
int QZOVffFuncCharContourSequence::parameterState()
{
    const QZOVOutline *o = outline();
    const int level = o ? o->selection().mode() : 0;
    const int automatic = (m_parameter & 2) ? 2 : 0;
    int state = automatic;
    if (level == QZOVOutlineSelection::Points)
        state |= 4;
    if ((automatic && level != QZOVOutlineSelection::Points) || isSelectionModeValid(level, level, true))
        state |= 1;
    return state;
}

void QZOVffFuncCharContourSequence::updateActivities()
{
    const int s = parameterState();
    // A click has nothing to choose in the automatic order, so picking is off there, except at the
    // points level, where it still sets a start point.
    const bool picking = isActivated() && (m_parameter & MoveByClick) && (!(s & 2) || (s & 4));
    setActivity(picking, MouseDoubleClickActivity | MouseMoveActivity | MousePressActivity | MouseReleaseActivity);
    // Has to follow the call above, which drops the release activity when picking is off; the
    // right button needs it whenever the tool is active.
    setActivity(isActivated(), MouseReleaseActivity);
}

QZOVOutline *QZOVffFuncCharContourSequence::editOutline(QZOVOutline *o)
{
    if (!o)
        return nullptr;
    return o->selection().mode() == QZOVOutlineSelection::Points ? moveStartPoint(o) : moveContours(o);
}

QZOVOutline *QZOVffFuncCharContourSequence::moveStartPoint(QZOVOutline *o)
{
    if (!o->selection().hasItems() || !o->beginEdit(-1, -1, false))
        return nullptr;
    const int n = int(o->selection().rangeFirst(0));
    const int c = o->contourOfPoint(n);
    const int r = rwb_move_start_point(o->rwbCharacter(), n);
    int first = -1, last = -1;
    if (r >= 0) {
        // The move renumbers the contour's points, so the selection is rebuilt on the contour's
        // first point, where the start now lies.
        o->contourRange(c, &first, &last);
        QZOVOutlineSelection s(QZOVOutlineSelection::Points);
        o->selectPoint(first, &s);
        o->selection().reset();
        o->setSelection(s);
    }
    o->endEdit(-1, -1, false);
    if (r < 0) {
        postMessage(tr("[ERROR] Failed to move start point to point index %1.").arg(n));
        return nullptr;
    }
    // A result equal to the contour's first index means that the point already was the start; null
    // reports that nothing changed.
    if (r == first) {
        postMessage(tr("[NOTE] Refused to move start point at index %1 to itself.").arg(r));
        return nullptr;
    }
    return o;
}

QZOVOutline *QZOVffFuncCharContourSequence::moveContours(QZOVOutline *o)
{
    RwbCharacter *rec = o->rwbCharacter();
    std::unique_ptr<RwbCharacter, RecordDeleter> copy;
    // The checks run in this order so that beginEdit() comes last: when an earlier one fails, no
    // edit is open and only the selection flags have to be freed.
    bool ok = rec && rwb_get_contour_count(rec) > 0
              && rwb_set_selection(rec, o->selectedContourList(), RWB_SELECT_CONTOURS) == 0;
    if (ok) {
        copy.reset(rwb_new());
        ok = copy && rwb_copy(copy.get(), rec) == 0 && o->beginEdit(rwb_get_point_count(rec), -1, false);
    }
    if (!ok) {
        if (rec)
            rwb_selection(rec, RWB_SELECTION_FREE);
        postMessage(tr("[ERROR] Invalid input data for function \"%1\".").arg(text()));
        return nullptr;
    }
    int status = 0;
    // The mask drops the click bit, so 5 runs MoveToEnd and 6 runs Automatic. A value of 3 matches
    // no case and leaves the contours as they are.
    switch (m_parameter & 3) {
    case MoveToEnd:
        // The copy still has the contours that are removed here, and they come back from it behind
        // the rest: A B C D with B selected becomes A C D B.
        rwb_remove_selected_contours(rec);
        rwb_append_selected_contours(rec, copy.get());
        break;
    // With B selected in A B C D, the inversion marks A, C and D; they are removed and appended
    // behind B, giving B A C D. The last inversion makes B the selected one again.
    case MoveToStart:
        // The unselected contours go behind the selected ones, in their order.
        rwb_invert_selection(rec);
        rwb_invert_selection(copy.get());
        rwb_remove_selected_contours(rec);
        rwb_append_selected_contours(rec, copy.get());
        rwb_invert_selection(rec);
        break;
    case Automatic: {
        ImproveParam p;
        improve_param_init(&p);
        p.sequence_of_contours = 1;
        p.mode = 0;
        int count = rwb_get_point_count(rec);
        int capacity = rwb_get_point_capacity(rec);
        // No contour stays selected. The kernel reads its flags per point, and
        // these are per contour, so it gets none (all clear means the same).
        rwb_selection(rec, RWB_SELECTION_CLEAR);
        status = pivra_improver(rwb_kxytype(rec), rwb_get_header(rec), &count, rwb_get_types(rec), rwb_get_x(rec),
                                rwb_get_y(rec), &capacity, rwb_get_contours(rec), rwb_get_contour_capacity(rec),
                                nullptr, &p, float(rwb_get_unit(rec, 15000)), nullptr);
        // The kernel changes only the local count, so the record takes it over after a success
        // alone.
        if (status == 0)
            rwb_set_point_count(rec, count);
        break;
    }
    default:
        break;
    }
    // The outline has to take the flags before the next call frees them.
    o->takeSelectionFlags(rwb_selection(rec, RWB_SELECTION_GET), rwb_get_selection_mode(rec));
    rwb_selection(rec, RWB_SELECTION_FREE);
    o->endEdit(0, -1, false);
    if (status != 0) {
        postMessage(tr("[ERROR] pivra_improver() failed with error code %1.").arg(status));
        // The order kernel may have left its work half done in place: the
        // outline goes back to the version before the step.
        editFailed();
        return o;
    }
    return o;
}

void QZOVffFuncCharContourSequence::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || event->modifiers() != Qt::NoModifier)
        return;
    QZOVOutlineSelection picked(QZOVOutlineSelection::Points);
    QZOVOutline *o = pickPoints(event, &picked, 1000000);
    if (!o || !picked.hasItems())
        return;
    // The outline to edit may not be the one the pick returned, so o is replaced and only the new
    // pointer is used from here on.
    o = prepareEditOutline(undoLabel());
    if (!o)
        return;
    // Above the points level the one picked point is widened to all points of its contour.
    if (o->selection().mode() != QZOVOutlineSelection::Points)
        o->selectContourPoints(int(picked.rangeFirst(0)), &picked);
    QZOVOutlineSelection s = o->selection();
    s.reset();
    s.add(picked);
    // editOutline() works from the outline's own selection, so the pick must be set before the
    // call.
    o->setSelection(s);
    commitEditOutline(editOutline(o));
}

void QZOVffFuncCharContourSequence::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    const bool run = event->button() == Qt::RightButton && (executableState() & 1);
    event->setAccepted(run);
    if (run)
        execute();
}

void QZOVffFuncCharContourSequence::connectWidget(QZOVffContourSequenceParamWidget *panel)
{
    connect(this, &QZOVffFuncCharContourSequence::parameterChanged, panel,
            &QZOVffContourSequenceParamWidget::setParameter, Qt::UniqueConnection);
    connect(panel, &QZOVffContourSequenceParamWidget::parameterChanged, this,
            &QZOVffFuncCharContourSequence::setParameter, Qt::UniqueConnection);
}
