/*
 * The array lives in a PairTable as a heap block with a 16-bit count. PairList hands the table and
 * pairAccessor to the checked operations of its base class, and the accessor describes the array
 * to them or puts a changed one back. Removing, pasting and creating then take the list's count
 * from the table again. fill and keys work on the table directly, past the list.
 */
#pragma once
// A table list over a dynamic array of pairs, driving the checked range
// operations of table lists; with helpers to fill and read the array.
#include "qzovclipboard.h"
#include "qzovffotftablist.h"
#include "qzovffvalue.h"

#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace pairlist {

struct Pair {
    uint16_t a;
    int16_t b;
};

// Owns pairs and releases it with free, so the block must come from malloc, calloc or realloc, not
// from new.
struct PairTable {
    uint16_t count = 0;
    Pair *pairs = nullptr;
    ~PairTable() { free(pairs); }
};

// Orders by a alone, so pairs with the same a compare equal whatever their b. Both keys widen to
// int first, so the difference cannot overflow.
inline int comparePairs(const void *x, const void *y)
{
    const Pair *p = static_cast<const Pair *>(x), *q = static_cast<const Pair *>(y);
    return int(p->a) - int(q->a);
}

inline dynArray *pairAccessor(void *owner, int index, dynArray *d, int mode)
{
    auto *t = static_cast<PairTable *>(owner);
    if (!t || index != 0)
        return nullptr;
    if (mode & DYNARRAY_WRITE) {
        // The table counts in 16 bits: 65536 pairs would be stored as 0. Refusing here leaves the
        // table as it was.
        if (d->count > 0xFFFF)
            return nullptr;
        t->count = uint16_t(d->count);
        // The pointer is taken over, not the pairs copied, so from here on the table's destructor
        // frees this block.
        t->pairs = static_cast<Pair *>(d->data);
        return d;
    }
    // DYNARRAY_READ_FOR_LOAD describes the array with no pairs, whatever the table's count.
    return dynArrayInit(mode == DYNARRAY_READ_FOR_LOAD ? 0 : t->count, t->pairs, sizeof(Pair), nullptr,
                        comparePairs, nullptr, d);
}

// A table list over PairTable, using the checked range operations.
class PairList : public QZOVffOTFTabList
{
public:
    PairList(QZOVffNode *parent, PairTable *t, const char *name = "Pairs") : QZOVffOTFTabList(parent, name), table(t)
    {
        m_columnNames = {"a", "b"};
        setCount(t->count);
    }
    bool loadItem(uint32_t n) override
    {
        if (n >= table->count)
            return false;
        beginChildUpdate();
        keep("a", 10, table->pairs[n].a);
        keep("b", 6, table->pairs[n].b);
        endChildUpdate();
        return true;
    }
    void keep(const char *name, int type, int v)
    {
        // A value child that already exists is updated and added again; one is created only when
        // the name is not found.
        if (QZOVffValue *c = findValueChild(name)) {
            c->setInt(v);
            addChild(c);
        } else {
            new QZOVffValue(this, type, v, false, name);
        }
    }
    void storeItem() override
    {
        // Needs a current row below count and both children in place, as loadItem leaves them.
        // Values are cut to 16 bits: 65537 in a is stored as 1.
        Pair &p = table->pairs[currentIndex()];
        p.a = uint16_t(findValueChild("a")->intValue());
        p.b = int16_t(findValueChild("b")->intValue());
    }
    bool removeRange(uint32_t first, uint32_t last) override
    {
        bool ok = removeRangeChecked(first, last, table, 0, pairAccessor);
        // Taken from the table even when the removal fails, so the list never relies on ok to know
        // its length.
        setCount(table->count);
        return ok;
    }
    bool copyRange(QZOVClipboard *clip, uint32_t first, uint32_t last) override
    {
        return copyRangeChecked(clip, first, last, table, 0, pairAccessor);
    }
    bool canPasteClipboard(QZOVClipboard *clip, const QZOVffSelection &sel) override
    {
        return QZOVffOTFTabList::canPasteClipboard(clip, sel);
    }
    bool pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &sel) override
    {
        bool ok = pasteClipboardChecked(clip, sel, table, 0, pairAccessor);
        setCount(table->count);
        return ok;
    }
    bool createItem() override
    {
        bool ok = createInitialItemChecked(table, 0, pairAccessor);
        setCount(table->count);
        return ok;
    }
    void fixup(int mode) override { sortItems(mode, table, 0, pairAccessor, nullptr); }
    // Not freed by PairList; the table has to outlive the list.
    PairTable *table;
};

// Replaces the whole content. b is the negated key, as in {5, -5}, so a test can tell whether both
// halves of a pair moved together.
inline void fill(PairTable &t, std::initializer_list<int> as)
{
    free(t.pairs);
    t.count = uint16_t(as.size());
    // Room for at least one pair, since calloc of zero bytes may return null.
    t.pairs = static_cast<Pair *>(calloc(as.size() ? as.size() : 1, sizeof(Pair)));
    int i = 0;
    for (int a : as) {
        t.pairs[i].a = uint16_t(a);
        t.pairs[i].b = int16_t(-a);
        ++i;
    }
}

inline std::vector<int> keys(const PairTable &t)
{
    std::vector<int> out;
    for (int i = 0; i < t.count; ++i)
        out.push_back(t.pairs[i].a);
    return out;
}

} // namespace pairlist

using namespace pairlist;
