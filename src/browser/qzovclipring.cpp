#include "qzovclipring.h"

void QZOVClipRing::clearAll()
{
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
