/*
 * Edits arrays of table items in two forms. The checked calls pass an owner, member index and
 * accessor to the dynArrayMember functions and turn a failure code into a posted message. The
 * others work on a raw buffer of header, items and trailer. Those that change it fill a fresh
 * buffer, free the old one and only then store the new pointer and count, so a failed call leaves
 * the caller's array as it was.
 */
#include "qzovffotftablist.h"

#include "nodepath.h"
#include "qzovclipboard.h"
#include "qzovmessage.h"
#include "qzovffselection.h"
#include "zovalloc.h"

#include <cstdlib>
#include <cstring>
#include <new>

QZOVffOTFTabList::QZOVffOTFTabList(QZOVffNode *parent, const char *name, int accessFlags)
    : QZOVffList(parent, name, accessFlags)
{
    setEditFlags(EditRemove | EditCopy | EditGrow);
}

bool QZOVffOTFTabList::canPasteClipboard(QZOVClipboard *clip, const QZOVffSelection &)
{
    return clip && !clip->isEmpty() && !isReadOnly()
        && nodePathEqualIgnoringIndices(nodePathFontRelative(clip->lastName()).constData(),
                                        nodePathFontRelative(nodePath()).constData());
}

bool QZOVffOTFTabList::removeRangeChecked(uint32_t first, uint32_t last, void *owner, int index,
                                          DynArrayAccessor accessor)
{
    // An empty range counts as done. The test also keeps the item count below from wrapping; 3 to
    // 5 gives 3 items.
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
    // This call has no buffer and asks for the size; the second one fills a block of that size.
    // The limit tested between them is needed because setBlock takes its length as an int.
    SfntStatus rc = dynArrayMemberCopyRange(nullptr, &size, owner, index, accessor, first, n);
    if (!rc && size > 0x7FFFFFFFu)
        rc = DYNARRAY_NO_MEMORY;
    if (!rc) {
        QByteArray block(qsizetype(size), '\0');
        uint32_t capacity = size;
        // capacity goes in as the room available, and its value after the call is the length
        // stored. A failure here empties the clipboard, while one in the size query leaves its old
        // content.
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
    // Mode 4 and up uses the unique sort, 3 the plain one, and 1 or 2 leaves the order alone. From
    // 1 up the count is read again, since a unique sort may have lowered it; 0 and below do
    // nothing.
    if (mode >= 4)
        dynArrayMemberSortUnique(owner, index, accessor, compareContext);
    else if (mode == 3)
        dynArrayMemberSort(owner, index, accessor, compareContext);
    if (mode >= 1)
        setCount(dynArrayMemberCount(owner, index, accessor));
}

void *QZOVffOTFTabList::allocateItems(size_t size, int kind)
{
    // A zero-size array still needs a distinct block, so that success is not
    // mistaken for failure.
    const size_t n = size ? size : 1;
    switch (kind) {
    case ItemsCHeap:
        // ttCalloc takes an int, so a larger size is refused before the cast could cut it down.
        return n > size_t(std::numeric_limits<int>::max()) ? nullptr : ttCalloc(int(n));
    case ItemsArrayNew:
        return new (std::nothrow) char[n]();
    default:
        postMessage(tr("[ERROR] Unknown memory allocation type %1.").arg(kind), true);
        return nullptr;
    }
}

// kind must be the one the buffer was allocated with, since free and delete[] cannot stand in for
// each other. Both accept null, which pasting into an empty list and createInitialItem rely on.
void QZOVffOTFTabList::freeItems(void *buffer, int kind)
{
    switch (kind) {
    case ItemsCHeap:
        std::free(buffer);
        break;
    case ItemsArrayNew:
        delete[] static_cast<char *>(buffer);
        break;
    default:
        postMessage(tr("[ERROR] Unknown memory allocation type %1.").arg(kind), true);
        break;
    }
}

namespace {

// H + E * count + T, or false when it does not fit in a size_t.
bool itemBufferSize(size_t itemSize, size_t headerSize, size_t trailerSize, uint64_t count, size_t *size)
{
    const size_t limit = std::numeric_limits<size_t>::max();
    // Dividing the room that is left avoids a product that could wrap; an item size of 0 skips the
    // division. Items of 6 bytes with a header of 4, a trailer of 2 and a count of 10 give 66.
    if (itemSize && count > (limit - headerSize) / itemSize)
        return false;
    const size_t body = headerSize + itemSize * size_t(count);
    if (body > limit - trailerSize)
        return false;
    *size = body + trailerSize;
    return true;
}

// Copies n bytes from an old buffer; an absent one (an empty array) gives
// nothing and leaves the new buffer's zeros.
void copyBytes(char *to, const void *from, size_t offset, size_t n)
{
    if (n && from)
        std::memcpy(to, static_cast<const char *>(from) + offset, n);
}

} // namespace

bool QZOVffOTFTabList::removeItems(uint32_t *count, void **buffer, size_t itemSize, size_t headerSize,
                                   size_t trailerSize, int kind, uint32_t first, uint32_t last)
{
    const char *reason = QT_TR_NOOP("Invalid internal data");
    // last may lie beyond the end, but first must name an existing item, so removing from an empty
    // array fails.
    if (count && buffer && *buffer && first < *count && first <= last) {
        const uint32_t oldCount = *count;
        // With 10 items, removing 3 to 5 gives newCount 7 and a tail of 4, copied from old index
        // 6. Removing 3 to 20 gives newCount 3 and no tail.
        const uint32_t newCount = last >= oldCount ? first : oldCount - (last - first + 1);
        const uint32_t tail = newCount - first; // items kept behind the removed ones
        size_t size = 0;
        char *fresh = nullptr;
        reason = QT_TR_NOOP("Out of memory");
        if (itemBufferSize(itemSize, headerSize, trailerSize, newCount, &size))
            fresh = static_cast<char *>(allocateItems(size, kind));
        if (fresh) {
            const size_t itemsBefore = itemSize * first;
            copyBytes(fresh, *buffer, 0, headerSize + itemsBefore);
            copyBytes(fresh + headerSize + itemsBefore, *buffer, headerSize + itemSize * (oldCount - tail),
                      itemSize * tail);
            // The trailer sits right behind the last item, so its offset follows the count. When
            // no items remain, the buffer still holds header and trailer.
            copyBytes(fresh + headerSize + itemSize * newCount, *buffer, headerSize + itemSize * oldCount,
                      trailerSize);
            freeItems(*buffer, kind);
            *buffer = fresh;
            *count = newCount;
            return true;
        }
    }
    postMessage(tr("[ERROR] %1 while removing items %2 to %3 from list node \"%4\".")
                    .arg(tr(reason))
                    .arg(first)
                    .arg(last)
                    .arg(QString::fromLatin1(basePath())),
                true);
    return false;
}

bool QZOVffOTFTabList::copyItems(QZOVClipboard *clip, uint32_t count, const void *buffer, size_t itemSize,
                                 size_t headerSize, uint32_t first, uint32_t last)
{
    // A range running past the end is cut to the final item. A count of 0 is left for the test of
    // first below, because count - 1 would wrap.
    if (count && last >= count)
        last = count - 1;
    size_t bytes = 0;
    // The 64-bit sum keeps a full 32-bit range from wrapping to 0. Header and trailer stay out of
    // the block, so pasteItemBytes can divide its length into whole items.
    if (clip && buffer && first < count && first <= last
        && itemBufferSize(itemSize, 0, 0, uint64_t(last - first) + 1, &bytes)
        && bytes <= size_t(std::numeric_limits<int>::max())) {
        clip->setBlock(static_cast<const char *>(buffer) + headerSize + itemSize * first, int(bytes),
                       basePath().constData(), -1);
        return true;
    }
    postMessage(tr("[ERROR] Failed to copy items %1 to %2 from list node \"%3\" to clipboard.")
                    .arg(first)
                    .arg(last)
                    .arg(QString::fromLatin1(basePath())),
                true);
    return false;
}

bool QZOVffOTFTabList::pasteItems(uint32_t *count, void **buffer, size_t itemSize, size_t headerSize,
                                  size_t trailerSize, int kind, const QZOVffSelection &sel,
                                  const QZOVClipboard *clip, int blockIndex, uint32_t maxCount)
{
    const char *data = nullptr;
    int size = 0;
    if (clip)
        clip->block(blockIndex, &data, &size);
    // A missing clip or block becomes 0 bytes, which pasteItemBytes refuses before it allocates.
    if (!data || size < 0)
        size = 0;
    return pasteItemBytes(count, buffer, itemSize, headerSize, trailerSize, kind, sel, data, size_t(size),
                          maxCount);
}

bool QZOVffOTFTabList::pasteItemBytes(uint32_t *count, void **buffer, size_t itemSize, size_t headerSize,
                                      size_t trailerSize, int kind, const QZOVffSelection &sel,
                                      const void *bytes, size_t byteCount, uint32_t maxCount)
{
    const char *reason = nullptr;
    // A null buffer is accepted only with a count of 0, as for a list that has no items yet. In
    // the last test the count is compared with maxCount first, so the subtraction cannot wrap.
    if (!count || !buffer || (!*buffer && *count > 0))
        reason = QT_TR_NOOP("Invalid internal data");
    else if (!bytes || !itemSize || byteCount == 0 || byteCount % itemSize)
        reason = QT_TR_NOOP("Invalid clipboard data");
    else if (*count > maxCount || byteCount / itemSize > uint64_t(maxCount - *count))
        // The record's count field would wrap.
        reason = QT_TR_NOOP("Too many items");
    if (!reason) {
        const uint32_t oldCount = *count;
        const uint32_t added = uint32_t(byteCount / itemSize);
        const int selected = sel.first();
        // A negative selection, or one past the end, appends. With 10 items of 6 bytes, 24 pasted
        // bytes and selection 3, four items go in at index 3, the 7 from there on move behind them
        // and the count becomes 14.
        const uint32_t at = selected < 0 ? oldCount : std::min(uint32_t(selected), oldCount);
        size_t size = 0;
        char *fresh = nullptr;
        if (itemBufferSize(itemSize, headerSize, trailerSize, uint64_t(oldCount) + added, &size))
            fresh = static_cast<char *>(allocateItems(size, kind));
        if (fresh) {
            const size_t before = headerSize + itemSize * at;
            copyBytes(fresh, *buffer, 0, before);
            std::memcpy(fresh + before, bytes, byteCount);
            copyBytes(fresh + before + byteCount, *buffer, before, itemSize * (oldCount - at));
            copyBytes(fresh + headerSize + itemSize * (uint64_t(oldCount) + added), *buffer,
                      headerSize + itemSize * oldCount, trailerSize);
            freeItems(*buffer, kind);
            *buffer = fresh;
            *count = oldCount + added;
            return true;
        }
        reason = QT_TR_NOOP("Out of memory");
    }
    postMessage(tr("[ERROR] %1 while pasting new items to list node \"%2\".")
                    .arg(tr(reason))
                    .arg(QString::fromLatin1(basePath())),
                true);
    return false;
}

bool QZOVffOTFTabList::createInitialItem(void **buffer, size_t itemSize, size_t headerSize, size_t trailerSize,
                                         int kind)
{
    size_t size = 0;
    void *fresh = nullptr;
    if (buffer && itemBufferSize(itemSize, headerSize, trailerSize, 1, &size))
        fresh = allocateItems(size, kind);
    if (!fresh) {
        postMessage(tr("[ERROR] Out of memory while creating initial item for list node \"%1\".")
                        .arg(QString::fromLatin1(basePath())),
                    true);
        return false;
    }
    // The new buffer holds one zeroed item and replaces any old content, header and trailer
    // included. No count is passed in, so the caller has to set its own to 1.
    freeItems(*buffer, kind);
    *buffer = fresh;
    return true;
}
