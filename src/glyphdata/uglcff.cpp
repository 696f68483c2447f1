// CFF sources of the repository: outlines, metrics and FD indices through
// the project's CFF reader, glyph names, CIDs and codes from the charset and
// encoding the glyph name reader decodes.
#include "uglglyfoutline.h"

#include "cffbuild.h"
#include "cffnames.h"
#include "cffoutline.h"
#include "cffreader.h"
#include "rwbcharacter.h"
#include "rwbheader.h"
#include "rwbpath.h"
#include "rwbtangentmark.h"
#include "sfntcause.h"

#include <cmath>
#include <cstdlib>

SfntStatus uglCffSourceNew(const uint8_t *bytes, uint32_t length, UGLCffSource **out, bool borrowed)
{
    if (!out)
        return 1;
    *out = nullptr;
    auto *s = static_cast<UGLCffSource *>(std::calloc(1, sizeof(UGLCffSource)));
    if (!s) {
        if (!borrowed)
            std::free(const_cast<uint8_t *>(bytes));
        return 1;
    }
    // The source owns the bytes from here, unless they are borrowed; the
    // readers and writers only read them.
    s->bytes = const_cast<uint8_t *>(bytes);
    s->length = length;
    s->borrowed = borrowed;
    SfntStatus rc = CffExtIntGlyphNames(bytes, length, &s->names);
    if (rc && !*SfntCause())
        SfntSetCause("CFF : its INDEXes, Top DICT, charset or encoding cannot be read");
    // The font kit's reader leaves its own cause.
    if (rc == 0 && cffBuildOpen(s->bytes, length, &s->context) != 0)
        rc = SFNT_BAD_FORMAT;
    // Both readers must see the same glyphs.
    if (rc == 0 && uint32_t(cffBuildGlyphCount(s->context)) != s->names->glyphCount) {
        SfntSetCause("CFF : the charset and the CharStrings INDEX count different glyphs");
        rc = SFNT_BAD_FORMAT;
    }
    if (rc) {
        uglCffSourceFree(&s);
        return rc;
    }
    const double unit = cffBuildUnitsPerEm(s->context, 0);
    s->unitsPerEm = unit >= 1 && unit <= 65535 ? int(unit) : 1000;
    *out = s;
    return 0;
}

void uglCffSourceFree(UGLCffSource **source)
{
    if (!source || !*source)
        return;
    UGLCffSource *s = *source;
    cffBuildClose(&s->context);
    CffFreeGlyphNames(&s->names);
    if (!s->borrowed)
        std::free(s->bytes);
    std::free(s);
    *source = nullptr;
}

SfntStatus uglCffDrawGlyph(UGLCffSource *s, uint32_t gid, RwbCharacter *outline)
{
    if (!s || !outline || gid >= s->names->glyphCount)
        return SFNT_INVALID;
    rwb_path_begin(outline);
    rwb_set_format(outline, RWB_FORMAT_BE);
    rwb_set_unit(outline, s->unitsPerEm);
    const int rc = cffReadGlyphToRwb(s->context, int(gid), outline);
    rwb_path_end(outline);
    if (rc) {
        // The reader's own words, for the message of whoever asked.
        SfntSetCause("CFF : %s", cffReaderErrStr(rc));
        return SFNT_INVALID;
    }
    // A move straight after a move leaves a contour of one point, and a line
    // to where the pen stands a point twice; no renderer draws either, and
    // both go.
    int kept = 0;
    const int n = outline->pointCount;
    for (int i = 0; i < n; ++i) {
        const int16_t t = outline->types[i];
        const bool alone = t == RWB_FIRST && (i + 1 == n || outline->types[i + 1] == RWB_FIRST);
        const bool still = t == RWB_CORNER && kept > 0 && outline->types[kept - 1] != RWB_CURVE
                           && outline->x[kept - 1] == outline->x[i] && outline->y[kept - 1] == outline->y[i];
        if (alone || still)
            continue;
        outline->types[kept] = outline->types[i];
        outline->x[kept] = outline->x[i];
        outline->y[kept] = outline->y[i];
        ++kept;
    }
    if (kept != n) {
        rwb_set_point_count(outline, kept);
        rwb_update_header(outline, 0, 1);
    }
    // Smooth joins show as tangent points, as in every cubic outline.
    marktangentpoints(outline->types, outline->x, outline->y, outline->pointCount);
    return 0;
}

const char *uglCffGlyphName(UGLCffSource *s, uint32_t gid)
{
    static char name[128];
    if (!s || CffGlyphNameText(s->names, gid, name, sizeof name) < 0)
        return "null";
    return name;
}

int uglCffGlyphCid(const UGLCffSource *s, uint32_t gid)
{
    if (!s || !s->names->isCid || gid >= s->names->glyphCount)
        return -1;
    return s->names->ids[gid];
}

int uglCffGlyphFd(const UGLCffSource *s, uint32_t gid)
{
    if (!s || gid >= s->names->glyphCount || cffBuildLoadGlyph(s->context, int(gid)) != 0)
        return 0;
    return cffBuildGlyphFd(s->context);
}

SfntStatus uglCffGlyphMetrics(UGLCffSource *s, uint32_t gid, double metrics[5])
{
    if (!s || gid >= s->names->glyphCount)
        return 1;
    const int slot = int(gid % UGLCffSource::kMetricsCache);
    if (s->metricsGid[slot] != gid + 1) {
        if (cffBuildLoadGlyph(s->context, int(gid)) != 0)
            return 1;
        const CffGlyphMetrics *m = cffBuildGlyphMetrics(s->context);
        double *kept = s->metrics[slot];
        kept[0] = m->left;
        kept[1] = m->bottom;
        kept[2] = m->right;
        kept[3] = m->top;
        kept[4] = m->hAdv;
        s->metricsGid[slot] = gid + 1;
    }
    for (int k = 0; k < 5; ++k)
        metrics[k] = s->metrics[slot][k];
    return 0;
}
