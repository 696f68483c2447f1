#include "growablevaluelist.h"

#include "zovalloc.h"

#include <climits>

namespace {

const int kGrowth = 50;

// Moves *block to a larger one of entries elements; false, *block
// untouched, when it cannot be had.
template <class T> bool regrow(T **block, int entries)
{
    void *grown = zovrealloc(*block, size_t(entries) * sizeof(T));
    if (!grown)
        return false;
    *block = static_cast<T *>(grown);
    return true;
}

} // namespace

int growpairs(StemRangeList *list)
{
    if (list->capacity < 0 || list->capacity > INT_MAX - kGrowth)
        return STEM_NO_MEMORY;
    const int grown = list->capacity + kGrowth;
    // A block that has grown already stays valid at its old length, so the
    // capacity is raised only once all three have.
    if (!regrow(&list->codes, grown) || !regrow(&list->first, grown)
        || !regrow(&list->second, grown))
        return STEM_NO_MEMORY;
    list->capacity = grown;
    return 0;
}
