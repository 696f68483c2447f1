/*
 * Empties the clipboard ring, removes its current entry, prints it, and copies node selections
 * into it. Listeners learn of new contents through clipboardDataChanged.
 */
#include "qzovclipring.h"

#include <cstdio>

#include "qzovapplication.h"
#include "qzovffnode.h"
#include "qzovffselection.h"

void QZOVClipRing::dump()
{
    for (int n = 0; n <= last(); ++n) {
        const char *name = at(n).lastName();
        printf("#%d : \"%s\" %c \n", n, name ? name : "null", n == currentIndex() ? '+' : '-');
    }
    fflush(stdout);
}

void QZOVClipRing::clearAll()
{
    // Read before setLast(0) can move the index. If entry 0 was current, only its contents change,
    // so the data signal is sent.
    const bool wasFirst = currentIndex() == 0;
    for (int i = 0; i <= last(); ++i)
        at(i).clear();
    setLast(0);
    if (wasFirst)
        emit clipboardDataChanged();
}

void QZOVClipRing::removeCurrentClipboard()
{
    const bool single = last() == 0;
    removeCurrent();
    if (single)
        emit clipboardDataChanged();
}

bool copySelectionToRing(QZOVffNode *owner, const QZOVffSelection &selection, bool cut)
{
    QZOVApplication *app = QZOVApplication::instance();
    if (!owner || !app)
        return false;
    QZOVClipboard &clip = app->clipboardAt(1);
    clip.clear();
    const bool copied = owner->copySelection(&clip, selection);
    // Sent even after a failed copy, because the entry was already cleared.
    app->notifyClipboardDataChanged();
    if (copied && cut)
        owner->removeSelection(selection, 1, true);
    return copied;
}
