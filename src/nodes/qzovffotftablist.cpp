#include "qzovffotftablist.h"

#include "qzovclipboard.h"
#include "qzovmessage.h"

QZOVffOTFTabList::QZOVffOTFTabList(QZOVffNode *parent, const char *name, int accessFlags)
    : QZOVffList(parent, name, accessFlags)
{
    setEditFlags(EditRemove | EditCopy | EditGrow);
}

bool QZOVffOTFTabList::removeRangeChecked(uint32_t first, uint32_t last, void *owner, int index,
                                          DynArrayAccessor accessor)
{
    if (last < first)
        return true;
    SfntStatus rc = dynArrayMemberRemoveRange(owner, index, accessor, first, last - first + 1);
    if (rc) {
        postMessage(tr("[ERROR] Remove range %1 - %2 from list node \"%3\" failed with error code %4.")
                        .arg(first)
                        .arg(last)
                        .arg(QString::fromLatin1(basePath()))
                        .arg(int(rc)),
                    true);
        return false;
    }
    return true;
}

bool QZOVffOTFTabList::copyRangeChecked(QZOVClipboard *clip, uint32_t first, uint32_t last, void *owner,
                                        int index, DynArrayAccessor accessor)
{
    if (last < first || !clip)
        return true;
    const uint32_t n = last - first + 1;
    uint32_t size = 0;
    SfntStatus rc = dynArrayMemberCopyRange(nullptr, &size, owner, index, accessor, first, n);
    if (!rc && size > 0x7FFFFFFFu)
        rc = DYNARRAY_NO_MEMORY;
    if (!rc) {
        QByteArray block(qsizetype(size), '\0');
        uint32_t capacity = size;
        rc = dynArrayMemberCopyRange(block.data(), &capacity, owner, index, accessor, first, n);
        if (rc)
            clip->clear();
        else
            clip->setBlock(block.constData(), int(capacity), basePath().constData(), -1);
    }
    if (rc) {
        postMessage(tr("[ERROR] Copy range %1 - %2 from list node \"%3\" to clipboard failed with error code %4.")
                        .arg(first)
                        .arg(last)
                        .arg(QString::fromLatin1(basePath()))
                        .arg(int(rc)),
                    true);
        return false;
    }
    return true;
}

bool QZOVffOTFTabList::createInitialItemChecked(void *owner, int index, DynArrayAccessor accessor)
{
    SfntStatus rc = dynArrayMemberCreateFirst(owner, index, accessor);
    if (rc) {
        postMessage(tr("[ERROR] Create initial item for list node \"%1\" failed with error code %2.")
                        .arg(QString::fromLatin1(basePath()))
                        .arg(int(rc)),
                    true);
        return false;
    }
    return true;
}

void QZOVffOTFTabList::sortItems(int mode, void *owner, int index, DynArrayAccessor accessor, void *compareContext)
{
    if (mode >= 4)
        dynArrayMemberSortUnique(owner, index, accessor, compareContext);
    else if (mode == 3)
        dynArrayMemberSort(owner, index, accessor, compareContext);
    if (mode >= 1)
        setCount(dynArrayMemberCount(owner, index, accessor));
}
