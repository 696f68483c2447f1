/*
 * Copies up to two float arrays into a heap record that owns them and gives them back through
 * accessors that accept a null record. StemArraysNew stores a nonzero count only beside an array
 * it really copied, so a reader can loop on the count alone. StemArraysFree releases arrays and
 * record together, and StemArraysNew also uses it to undo a half-made record.
 */
#include "stemarrays.h"

#include "zovalloc.h"

#include <cstdio>
#include <cstring>

namespace {

float *copyOf(const float *values, unsigned count, bool *ok)
{
    // Nothing to copy is no failure: ok stays true and the record just gets a null array.
    if (count == 0 || !values)
        return nullptr;
    // Keeps the byte size below 2 GB: 0x1FFFFFFF floats take 0x7FFFFFFC bytes.
    if (count > 0x1FFFFFFFu) {
        *ok = false;
        return nullptr;
    }
    float *p = ttCallocArray<float>(count);
    if (!p)
        *ok = false;
    else
        std::memcpy(p, values, count * sizeof(float));
    return p;
}

void printValues(const char *name, const float *values, unsigned count)
{
    if (!values || count == 0)
        return;
    std::printf("%s[%u] =", name, count);
    for (unsigned i = 0; i < count; ++i)
        std::printf(" %.3f", double(values[i]));
    std::printf("\n");
}

} // namespace

StemArrays *StemArraysNew(const float *h, unsigned hCount, const float *v, unsigned vCount)
{
    auto *rec = ttCallocArray<StemArrays>(1);
    if (!rec)
        return nullptr;
    bool ok = true;
    rec->h = copyOf(h, hCount, &ok);
    rec->v = copyOf(v, vCount, &ok);
    rec->hCount = rec->h ? hCount : 0;
    rec->vCount = rec->v ? vCount : 0;
    if (!ok)
        StemArraysFree(&rec);
    return rec;
}

void StemArraysFree(StemArrays **rec)
{
    if (!rec || !*rec)
        return;
    zovfree(&(*rec)->h);
    zovfree(&(*rec)->v);
    zovfree(rec);
}

float *StemArraysH(const StemArrays *rec)
{
    return rec ? rec->h : nullptr;
}

float *StemArraysV(const StemArrays *rec)
{
    return rec ? rec->v : nullptr;
}

unsigned StemArraysHCount(const StemArrays *rec)
{
    return rec && rec->h ? rec->hCount : 0;
}

unsigned StemArraysVCount(const StemArrays *rec)
{
    return rec && rec->v ? rec->vCount : 0;
}

void StemArraysPrint(const StemArrays *rec)
{
    if (!rec)
        return;
    printValues("h", rec->h, rec->hCount);
    printValues("v", rec->v, rec->vCount);
    std::fflush(stdout);
}
