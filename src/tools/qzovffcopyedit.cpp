/*
 * Runs a back-end on a clone and hands back the clone, the original or null; a clone that is
 * returned belongs to the caller.
 */
#include "qzovffcopyedit.h"

#include "qzovmessage.h"
#include "qzovoutline.h"

QZOVOutline *copyEditOutline(QZOVOutline *o, const std::function<int(QZOVOutline *copy)> &run,
                             const QString &errorText)
{
    if (!o || o->pointCount() == 0 || !o->selection().hasItems())
        return nullptr;
    QZOVOutline *copy = o->clone();
    if (!copy)
        return nullptr;
    // Without room for the result the copy stands unchanged.
    if (!copy->beginEdit(30000))
        return copy;
    copy->updateOrigin();
    if (const int status = run(copy)) {
        postMessage(QString(errorText).arg(status));
        delete copy;
        return o;
    }
    // Only a status of 0 gets here, and the clone leaves with nothing selected.
    copy->endEdit();
    copy->updateBearingsFromOrigin();
    copy->selection().reset();
    return copy;
}
