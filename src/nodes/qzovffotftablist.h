#pragma once
// Base of table lists whose items are the elements of a dynamic array member
// of a native record: the checked range operations over that array.
#include "dynarray.h"
#include "qzovfflist.h"

#include <algorithm>
#include <cstddef>
#include <limits>

class QZOVffOTFTabList : public QZOVffList
{
    Q_OBJECT
public:
    QZOVffOTFTabList(QZOVffNode *parent, const char *name, int accessFlags = 0);

    // Items copied from a list paste into the same list of any font.
    bool canPasteClipboard(QZOVClipboard *clip, const QZOVffSelection &sel) override;

    bool removeRangeChecked(uint32_t first, uint32_t last, void *owner, int index, DynArrayAccessor accessor);
    bool copyRangeChecked(QZOVClipboard *clip, uint32_t first, uint32_t last, void *owner, int index,
                          DynArrayAccessor accessor);
    bool createInitialItemChecked(void *owner, int index, DynArrayAccessor accessor);
    void sortItems(int mode, void *owner, int index, DynArrayAccessor accessor, void *compareContext);

    // Item arrays held as one buffer: a header of headerSize bytes, count
    // items of itemSize bytes, a trailer of trailerSize bytes. Every operation
    // changes nothing when it fails and posts why.
    enum ItemAllocation { ItemsCHeap = 0, ItemsArrayNew = 1 };
    static void *allocateItems(size_t size, int kind);
    static void freeItems(void *buffer, int kind);

    bool removeItems(uint32_t *count, void **buffer, size_t itemSize, size_t headerSize, size_t trailerSize,
                     int kind, uint32_t first, uint32_t last);
    bool copyItems(QZOVClipboard *clip, uint32_t count, const void *buffer, size_t itemSize, size_t headerSize,
                   uint32_t first, uint32_t last);
    // maxCount is the largest count the record's count field can hold.
    bool pasteItems(uint32_t *count, void **buffer, size_t itemSize, size_t headerSize, size_t trailerSize,
                    int kind, const QZOVffSelection &sel, const QZOVClipboard *clip, int blockIndex,
                    uint32_t maxCount);
    bool pasteItemBytes(uint32_t *count, void **buffer, size_t itemSize, size_t headerSize, size_t trailerSize,
                        int kind, const QZOVffSelection &sel, const void *bytes, size_t byteCount,
                        uint32_t maxCount);
    bool createInitialItem(void **buffer, size_t itemSize, size_t headerSize, size_t trailerSize, int kind);

    // Typed forms for records with narrower count fields and typed item
    // pointers; a paste never grows the count beyond what its field holds.
    template <class C, class T>
    bool removeItems(C *count, T **buffer, size_t headerSize, size_t trailerSize, int kind, uint32_t first,
                     uint32_t last)
    {
        return withItems(count, buffer, [&](uint32_t *n, void **b) {
            return removeItems(n, b, sizeof(T), headerSize, trailerSize, kind, first, last);
        });
    }
    template <class C, class T>
    bool pasteItems(C *count, T **buffer, size_t headerSize, size_t trailerSize, int kind,
                    const QZOVffSelection &sel, const QZOVClipboard *clip, int blockIndex,
                    uint32_t maxCount = std::numeric_limits<C>::max())
    {
        return withItems(count, buffer, [&](uint32_t *n, void **b) {
            return pasteItems(n, b, sizeof(T), headerSize, trailerSize, kind, sel, clip, blockIndex,
                              countLimit<C>(maxCount));
        });
    }
    template <class C, class T>
    bool pasteItemBytes(C *count, T **buffer, size_t headerSize, size_t trailerSize, int kind,
                        const QZOVffSelection &sel, const void *bytes, size_t byteCount,
                        uint32_t maxCount = std::numeric_limits<C>::max())
    {
        return withItems(count, buffer, [&](uint32_t *n, void **b) {
            return pasteItemBytes(n, b, sizeof(T), headerSize, trailerSize, kind, sel, bytes, byteCount,
                                  countLimit<C>(maxCount));
        });
    }

    template <class T> bool createInitialItem(T **buffer, size_t headerSize, size_t trailerSize, int kind)
    {
        void *b = buffer ? *buffer : nullptr;
        if (!createInitialItem(buffer ? &b : nullptr, sizeof(T), headerSize, trailerSize, kind))
            return false;
        *buffer = static_cast<T *>(b);
        return true;
    }

private:
    template <class C> static uint32_t countLimit(uint32_t maxCount)
    {
        static_assert(std::numeric_limits<C>::is_integer && !std::numeric_limits<C>::is_signed);
        return uint32_t(std::min<uint64_t>(maxCount, std::numeric_limits<C>::max()));
    }
    template <class C, class T, class Op> static bool withItems(C *count, T **buffer, Op op)
    {
        if (!count || !buffer)
            return op(nullptr, nullptr);
        uint32_t n = *count;
        void *b = *buffer;
        if (!op(&n, &b))
            return false;
        *count = C(n);
        *buffer = static_cast<T *>(b);
        return true;
    }
};
