#include "uglrepository.h"

#include "rwbcharacter.h"
#include "uglglyfoutline.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool inRange(const UGLRepository *r, int glyph)
{
    return r && glyph >= 0 && uint32_t(glyph) < r->glyphCount;
}

UGLRepository *newRepository(int target, uint32_t glyphCount, int unitsPerEm, SfntStatus *status)
{
    auto *r = static_cast<UGLRepository *>(std::calloc(1, sizeof(UGLRepository)));
    if (r)
        r->glyphs = static_cast<UGLGlyph *>(std::calloc(glyphCount ? glyphCount : 1, sizeof(UGLGlyph)));
    if (!r || !r->glyphs) {
        std::free(r);
        *status = SFNT_NO_MEMORY;
        return nullptr;
    }
    r->target = target;
    r->glyphCount = glyphCount;
    r->unitsPerEm = unitsPerEm > 0 ? unitsPerEm : 1000;
    r->faceIndex = -1;
    *status = 0;
    return r;
}

void dropOutline(UGLGlyph *g)
{
    rwb_delete(&g->outline);
}

// Points of a record into the arrays, types 12, 13 and 14 (15 counts as
// on-curve); dropped points are left out.
SfntStatus recordPoints(const RwbCharacter *rec, int capacity, int *count, float *x, float *y, int16_t *types)
{
    const int n = rwb_get_point_count(rec);
    if (n < 0 || !rec->types || !rec->x || !rec->y)
        return n == 0 ? SfntStatus(0) : SfntStatus(SFNT_INVALID);
    int out = 0;
    for (int i = 0; i < n; ++i) {
        const int16_t t = rec->types[i];
        if (t != RWB_FIRST && t != RWB_CORNER && t != RWB_CURVE && t != RWB_TANGENT)
            continue;
        if (out >= capacity)
            return UGL_TOO_MANY_POINTS;
        types[out] = t == RWB_TANGENT ? int16_t(RWB_CORNER) : t;
        x[out] = rec->x[i];
        y[out] = rec->y[i];
        ++out;
    }
    *count = out;
    return 0;
}

// The bottom or top of the reference glyphs: baseline, its overshoot and the
// descender are bottoms, the other heights tops.
const bool kGuidelineIsTop[11] = {false, false, true, true, true, true, true, true, true, true, false};

} // namespace

UGLRepository *uglNewGlyf(const uint8_t *glyf, uint32_t glyfLength, const uint32_t *offsets, uint32_t glyphCount,
                          int unitsPerEm, SfntStatus *status)
{
    SfntStatus dummy = 0;
    if (!status)
        status = &dummy;
    if (!offsets || (glyfLength && !glyf) || glyphCount > 0xFFFF) {
        *status = SFNT_INVALID;
        return nullptr;
    }
    UGLRepository *r = newRepository(UGL_TARGET_GLYF, glyphCount, unitsPerEm, status);
    if (!r)
        return nullptr;
    r->glyf = static_cast<uint8_t *>(std::malloc(glyfLength ? glyfLength : 1));
    r->offsets = static_cast<uint32_t *>(std::malloc((size_t(glyphCount) + 1) * sizeof(uint32_t)));
    if (!r->glyf || !r->offsets) {
        uglFree(&r);
        *status = SFNT_NO_MEMORY;
        return nullptr;
    }
    if (glyfLength)
        std::memcpy(r->glyf, glyf, glyfLength);
    std::memcpy(r->offsets, offsets, (size_t(glyphCount) + 1) * sizeof(uint32_t));
    r->glyfLength = glyfLength;
    return r;
}

UGLRepository *uglNewCff(const char *path, int faceIndex, uint32_t glyphCount, bool cid, int unitsPerEm,
                         SfntStatus *status)
{
    SfntStatus dummy = 0;
    if (!status)
        status = &dummy;
    if (!path || glyphCount > 0xFFFF) {
        *status = SFNT_INVALID;
        return nullptr;
    }
    UGLRepository *r = newRepository(cid ? UGL_TARGET_CID : UGL_TARGET_CFF, glyphCount, unitsPerEm, status);
    if (!r)
        return nullptr;
    r->path = strdup(path);
    r->faceIndex = faceIndex;
    if (!r->path) {
        uglFree(&r);
        *status = SFNT_NO_MEMORY;
    }
    return r;
}

void uglFree(UGLRepository **repository)
{
    if (!repository || !*repository)
        return;
    UGLRepository *r = *repository;
    for (uint32_t g = 0; g < r->glyphCount; ++g)
        dropOutline(&r->glyphs[g]);
    uglCloseFace(r);
    std::free(r->glyphs);
    std::free(r->glyf);
    std::free(r->offsets);
    std::free(r->path);
    std::free(r);
    *repository = nullptr;
}

int uglGetTargetType(const UGLRepository *repository)
{
    return repository ? repository->target : 0;
}

UGLGlyph *uglGetGlyph(UGLRepository *repository, int glyph)
{
    return inRange(repository, glyph) ? &repository->glyphs[glyph] : nullptr;
}

int uglGetGlyphInfo(const UGLRepository *repository, int glyph, int *renderIndex)
{
    if (!inRange(repository, glyph))
        return SFNT_INVALID;
    if (renderIndex)
        *renderIndex = glyph;
    return 0;
}

int uglGetPredefEncoding(const UGLRepository *)
{
    return 0;
}

bool uglIsComponentOf(const UGLRepository *repository, int a, int b)
{
    if (!repository || repository->target != UGL_TARGET_GLYF || !inRange(repository, a) || !inRange(repository, b))
        return false;
    return uglGlyfReaches(repository, a, b);
}

bool uglHasChangedGlyphs(const UGLRepository *repository)
{
    return uglChangedGlyph(repository, -1, 1) != -1;
}

bool uglGlyphFromFontData(const UGLRepository *repository, int glyph, int mode)
{
    if (!inRange(repository, glyph))
        return false;
    if (mode != 2 && repository->glyphs[glyph].outline)
        return false;
    if (repository->target != UGL_TARGET_GLYF)
        return true;
    const uint32_t *o = repository->offsets;
    return o[glyph + 1] > o[glyph] && o[glyph + 1] <= repository->glyfLength;
}

int uglNextFreeGlyph(const UGLRepository *repository)
{
    if (!repository || repository->glyphCount >= 0xFFFF)
        return -1;
    return int(repository->glyphCount);
}

SfntStatus uglOutlinePoints(UGLRepository *repository, int glyph, int kind, int capacity, int *count, float *x,
                            float *y, int16_t *types, int *mark)
{
    (void)kind;
    if (count)
        *count = 0;
    if (mark)
        *mark = 0;
    if (!inRange(repository, glyph) || !count || !x || !y || !types || capacity < 0)
        return SFNT_INVALID;
    const UGLGlyph &g = repository->glyphs[glyph];
    SfntStatus rc = 0;
    if (g.outline)
        rc = recordPoints(g.outline, capacity, count, x, y, types);
    else if (repository->target == UGL_TARGET_GLYF)
        rc = uglGlyfPoints(repository, glyph, capacity, count, x, y, types);
    else
        rc = uglCffPoints(repository, glyph, capacity, count, x, y, types);
    if (rc) {
        *count = 0;
        return rc;
    }
    if (mark && g.outline)
        *mark = rwb_get_mark(g.outline);
    return 0;
}

SfntStatus uglIndexSetRwb(UGLRepository *repository, int glyph, const RwbCharacter *outline)
{
    if (!inRange(repository, glyph) || !outline || (rwb_get_point_count(outline) > 0 && !outline->types))
        return SFNT_INVALID;
    if (repository->target != UGL_TARGET_GLYF)
        return UGL_CFF_READ_ONLY;
    RwbCharacter *copy = rwb_clone(outline);
    if (!copy)
        return SFNT_NO_MEMORY;
    UGLGlyph &g = repository->glyphs[glyph];
    dropOutline(&g);
    g.outline = copy;
    g.changed = 1;
    return 0;
}

int uglRevertGlyph(UGLRepository *repository, int glyph)
{
    if (!inRange(repository, glyph))
        return -2;
    UGLGlyph &g = repository->glyphs[glyph];
    if (!g.changed && !g.outline)
        return -1;
    dropOutline(&g);
    g.changed = 0;
    return 0;
}

int uglChangedGlyph(const UGLRepository *repository, int glyph, int step)
{
    if (!repository)
        return -1;
    const int n = int(repository->glyphCount);
    auto changed = [repository](int g) { return repository->glyphs[g].changed != 0; };
    if (step == 0)
        return inRange(repository, glyph) && changed(glyph) ? glyph : -1;
    if (step > 0) {
        for (int g = glyph < 0 ? 0 : glyph + 1; g < n; ++g)
            if (changed(g))
                return g;
        return -1;
    }
    for (int g = (glyph < 0 || glyph > n) ? n - 1 : glyph - 1; g >= 0; --g)
        if (changed(g))
            return g;
    return -1;
}

void uglSetAutohintParameters(UGLRepository *repository, double unit, int flags, double stemTolerance,
                              double stemLength, double bodySize)
{
    if (!repository)
        return;
    const double factor = bodySize < 1 ? 1.0 : unit / bodySize;
    repository->autohintFlags = flags;
    repository->autohintUnit = unit;
    repository->stemTolerance = stemTolerance * factor;
    repository->stemLength = stemLength * factor;
}

SfntStatus uglEvalAutohintingGuidelines(UGLRepository *repository, double bodySize, const int glyphs[11],
                                        float values[11])
{
    static int calls = 0;
    std::printf("uglEvalAutohintingGuidelines() was called %d times.\n", ++calls);
    std::fflush(stdout);
    if (!repository || !glyphs || !values)
        return SFNT_INVALID;
    const int capacity = 30000;
    float *x = static_cast<float *>(std::malloc(capacity * sizeof(float)));
    float *y = static_cast<float *>(std::malloc(capacity * sizeof(float)));
    int16_t *types = static_cast<int16_t *>(std::malloc(capacity * sizeof(int16_t)));
    SfntStatus rc = x && y && types ? SfntStatus(0) : SfntStatus(SFNT_NO_MEMORY);
    const double scale = bodySize > 0 ? bodySize / repository->unitsPerEm : 1.0;
    for (int k = 0; k < 11 && rc == 0; ++k) {
        values[k] = 0;
        if (glyphs[k] < 0)
            continue;
        int count = 0;
        if (uglOutlinePoints(repository, glyphs[k], 1, capacity, &count, x, y, types, nullptr) || count == 0)
            continue;
        float v = y[0];
        for (int i = 1; i < count; ++i)
            v = kGuidelineIsTop[k] ? (y[i] > v ? y[i] : v) : (y[i] < v ? y[i] : v);
        values[k] = float(v * scale);
    }
    std::free(x);
    std::free(y);
    std::free(types);
    return rc;
}

static void setMetricsEntries(UGLRepository *repository, uint32_t first, const uint8_t *entries, uint32_t count,
                              bool vertical)
{
    if (!repository || !entries)
        return;
    for (uint32_t k = 0; k < count; ++k) {
        // The array is indexed by glyph number, as the metrics lists hold it.
        const uint32_t g = first + k;
        // A range that wraps past the largest index ends there: the array
        // holds no entries below first.
        if (g < first || g >= repository->glyphCount)
            break;
        UGLGlyph &glyph = repository->glyphs[g];
        std::memcpy(vertical ? glyph.vmtx : glyph.hmtx, entries + 4 * size_t(g), 4);
        (vertical ? glyph.hasVmtx : glyph.hasHmtx) = 1;
    }
}

void uglSetHmtxEntries(UGLRepository *repository, uint32_t first, const uint8_t *entries, uint32_t count)
{
    setMetricsEntries(repository, first, entries, count, false);
}

void uglSetVmtxEntries(UGLRepository *repository, uint32_t first, const uint8_t *entries, uint32_t count)
{
    setMetricsEntries(repository, first, entries, count, true);
}
