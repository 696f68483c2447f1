#pragma once
// Base of table lists whose items are the elements of a dynamic array member
// of a native record: the checked range operations over that array.
#include "dynarray.h"
#include "qzovfflist.h"

class QZOVffOTFTabList : public QZOVffList
{
    Q_OBJECT
public:
    QZOVffOTFTabList(QZOVffNode *parent, const char *name, int accessFlags = 0);

    bool removeRangeChecked(uint32_t first, uint32_t last, void *owner, int index, DynArrayAccessor accessor);
    bool copyRangeChecked(QZOVClipboard *clip, uint32_t first, uint32_t last, void *owner, int index,
                          DynArrayAccessor accessor);
    bool createInitialItemChecked(void *owner, int index, DynArrayAccessor accessor);
    void sortItems(int mode, void *owner, int index, DynArrayAccessor accessor, void *compareContext);
};
