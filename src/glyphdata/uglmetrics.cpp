// Glyph statistics for the font's summary tables, and default metrics.
#include "uglglyfoutline.h"

#include "cffbuild.h"
#include "cffnames.h"
#include "rwbcharacter.h"
#include "rwbqueries.h"
#include "sfntglyf.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// A row's printed label and the value it holds before any glyph has counted.
struct StatRow {
    const char *name;
    int32_t start;
};

// The UGL_STAT_ constants index this table as well as the value and glyph arrays, so its order
// must match theirs. Counts start at 0. Rows that may be negative start at the far end of the int
// range, so the first ordinary value replaces the start even when it is below zero.
const StatRow kRows[UGL_STAT_ROWS] = {
    {"maxPoints", 0},
    {"maxContours", 0},
    {"maxCompositePoints", 0},
    {"maxCompositeContours", 0},
    {"maxZones", 0},
    {"maxTwilightPoints", 0},
    {"maxStorage", 0},
    {"maxFunctionDefs", 0},
    {"maxInstructionDefs", 0},
    {"maxStackElements", 0},
    {"maxSizeOfInstructions", 0},
    {"maxComponents", 0},
    {"maxComponentRecursion", 0},
    {"xMin", INT_MAX},
    {"yMin", INT_MAX},
    {"xMax", INT_MIN},
    {"yMax", INT_MIN},
    {"advanceWidthMax", INT_MIN},
    {"minLeftSideBearing", INT_MAX},
    {"minRightSideBearing", INT_MAX},
    {"xMaxExtent", INT_MIN},
    {"advanceHeightMax", INT_MIN},
    {"minTopSideBearing", INT_MAX},
    {"minBottomSideBearing", INT_MAX},
    {"yMaxExtent", INT_MIN},
};

// Saturates rather than wraps: an unsigned count of 3000000000 becomes 2147483647, where a plain
// cast could turn negative and lose every comparison.
int32_t clamp32(int64_t v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int32_t(v);
}

// The levels of a composite's component tree, 1 when its components are
// all simple, as 'maxp' counts maxComponentDepth: the count of composites
// met in the walk would count a composite of two composites three times.
// depths: per glyph -1 unknown, -2 on the current path (a cycle stops).
int componentDepth(UGLRepository *r, int n, int16_t *depths)
{
    // The glyph lookup comes first, so depths is not indexed with a component number for which the
    // repository returns no glyph. A glyph already on the path adds no level, which ends the
    // recursion.
    if (!uglGetGlyph(r, n) || depths[n] == -2)
        return 0;
    // A component shared by many composites is walked once; later calls take the stored depth.
    if (depths[n] >= 0)
        return depths[n];
    GlyfGlyph g{};
    if (uglDecodeGlyfData(r, n, &g) != 0)
        return depths[n] = 0;
    const GlyfComposite *c = glyfComposite(&g);
    if (!c) {
        SfntFreeGlyf(&g);
        return depths[n] = 0;
    }
    const uint32_t count = c->componentCount;
    // The component indices are copied out so that the decoded glyph can be freed before
    // recursing, leaving one small array per level. A count of zero still asks for one byte,
    // because malloc(0) may return null and would look like a failure.
    auto *kids = static_cast<uint16_t *>(std::malloc(count ? count * sizeof(uint16_t) : 1));
    for (uint32_t k = 0; kids && k < count; ++k)
        kids[k] = c->components[k].glyphIndex;
    SfntFreeGlyf(&g);
    // Without memory for the list, the composite counts as if its components were all simple.
    if (!kids)
        return depths[n] = 1;
    // Set only after the early returns, so the path mark is always replaced by a real depth at the
    // end.
    depths[n] = -2;
    int deepest = 0;
    for (uint32_t k = 0; k < count; ++k) {
        const int d = componentDepth(r, kids[k], depths);
        deepest = d > deepest ? d : deepest;
    }
    std::free(kids);
    // A composite of simple glyphs gets 0 + 1 = 1, and one that contains that composite gets 2.
    // The cap keeps the result within int16_t, where a wrapped value could be taken for one of the
    // negative marks.
    return depths[n] = int16_t(deepest < 0x7FFE ? deepest + 1 : 0x7FFF);
}

} // namespace

// An out-of-range row gives an empty string, not null, so the result can be printed unchecked.
const char *maxp_stats_name(int row)
{
    return row >= 0 && row < UGL_STAT_ROWS ? kRows[row].name : "";
}

// Glyph -1 means that no glyph has moved the row from its start value.
void maxp_stats_reset(int32_t values[25], int32_t gids[25])
{
    for (int k = 0; k < UGL_STAT_ROWS; ++k) {
        values[k] = kRows[k].start;
        gids[k] = -1;
    }
}

// The comparison is strict, so among glyphs with equal values the first one offered keeps the row.
// An unknown row is ignored.
void maxp_stats_raise(int32_t values[25], int32_t gids[25], int row, int32_t value, int32_t gid)
{
    if (row >= 0 && row < UGL_STAT_ROWS && value > values[row]) {
        values[row] = value;
        gids[row] = gid;
    }
}

void maxp_stats_lower(int32_t values[25], int32_t gids[25], int row, int32_t value, int32_t gid)
{
    if (row >= 0 && row < UGL_STAT_ROWS && value < values[row]) {
        values[row] = value;
        gids[row] = gid;
    }
}

void maxp_stats_print(const int32_t values[25], const int32_t gids[25])
{
    std::printf(" name                    |      value       |        GID\n");
    std::printf("-------------------------|------------------|------------------\n");
    for (int k = 0; k < UGL_STAT_ROWS; ++k)
        std::printf("%24s | %16ld | %16ld\n", kRows[k].name, long(values[k]), long(gids[k]));
}

// Prints only the rows that differ: first the value from values, then the one from other. The
// glyph shown belongs to the first set.
void maxp_stats_compare(const int32_t values[25], const int32_t gids[25], const int32_t other[25])
{
    std::printf(" name                    |      value       |      value       |        GID\n");
    std::printf("-------------------------|------------------|------------------|------------------\n");
    for (int k = 0; k < UGL_STAT_ROWS; ++k)
        if (values[k] != other[k])
            std::printf("%24s | %16ld | %16ld | %16d\n", kRows[k].name, long(values[k]), long(other[k]), int(gids[k]));
}

// Returns 1 with the outputs untouched when there is no such glyph. The box comes from the glyph
// info, so an outline is fetched only when a caller wants contours or points; passing null for
// both avoids that work.
SfntStatus uglCffGlyphStats(UGLRepository *r, int n, uint32_t *contours, uint32_t *points, int *xMin, int *yMin,
                            int *xMax, int *yMax)
{
    if (!uglGetGlyph(r, n))
        return 1;
    uglGetGlyphInfo(r, n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, xMin, yMin, xMax, yMax);
    if (contours || points) {
        RwbCharacter *outline = uglGetOutline(r, n, UGL_OUTLINE_PREPARED);
        if (!outline)
            return SFNT_NO_MEMORY;
        if (contours)
            *contours = uint32_t(rwb_get_contour_count(outline));
        if (points)
            *points = uint32_t(rwb_get_point_count(outline));
        uglReleaseOutline(r, n, &outline);
    }
    return 0;
}

// Brings a font box up to date by measuring only the glyphs that hold an outline. Returns 0 with
// box updated, or 1 with box unchanged when the result cannot be settled this way. The box passed
// in must be the one that held before those outlines changed.
int uglUpdateCffFontBox(UGLRepository *r, int box[4])
{
    UGLSource *target = uglGetSource(r, 0);
    if (!box || !target || (target->kind != UGL_TARGET_CFF && target->kind != UGL_TARGET_CID) || !target->handle)
        return 1;
    auto *src = static_cast<UGLCffSource *>(target->handle);
    if (!src->names || r->glyphCount != src->names->glyphCount)
        return 1;
    // Growth is collected in a copy, since a later glyph may still make the function give up.
    int out[4] = {box[0], box[1], box[2], box[3]};
    for (uint32_t i = 0; i < r->glyphCount; ++i) {
        const UGLGlyph &g = r->glyphs[i];
        // The old metrics are looked up by position, so each glyph must still sit at its own index
        // in the target source.
        if (g.source != target || g.index != int32_t(i))
            return 1;
        if (!g.outline)
            continue;
        double m[5];
        if (uglCffGlyphMetrics(src, i, m))
            return 1;
        // Rounded outwards to whole units: a left edge of -10.5 becomes -11 and a right edge of
        // 500.2 becomes 501.
        const int was[4] = {int(std::floor(m[0])), int(std::floor(m[1])), int(std::ceil(m[2])), int(std::ceil(m[3]))};
        int now[4] = {0, 0, 0, 0};
        uglGetGlyphInfo(r, int(i), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &now[0], &now[1], &now[2],
                        &now[3]);
        // A side the glyph may have held and left.
        if ((was[0] <= box[0] && now[0] > box[0]) || (was[1] <= box[1] && now[1] > box[1])
            || (was[2] >= box[2] && now[2] < box[2]) || (was[3] >= box[3] && now[3] < box[3]))
            return 1;
        // With a box left of -50, a glyph going from -50 to -20 has already returned above,
        // because only measuring the others would tell whether one still reaches -50. A glyph
        // going to -70 simply widens the side.
        out[0] = now[0] < out[0] ? now[0] : out[0];
        out[1] = now[1] < out[1] ? now[1] : out[1];
        out[2] = now[2] > out[2] ? now[2] : out[2];
        out[3] = now[3] > out[3] ? now[3] : out[3];
    }
    for (int k = 0; k < 4; ++k)
        box[k] = out[k];
    return 0;
}

// Fills both arrays afresh in one pass over the glyphs. Returns 1 for a null array or when the
// work arrays cannot be allocated; in the latter case the rows already hold their start values.
SfntStatus uglEvalGlyphMetrics(UGLRepository *r, uint32_t flags, int32_t values[25], int32_t gids[25])
{
    if (!values || !gids)
        return 1;
    maxp_stats_reset(values, gids);
    const uint32_t count = uglGetGlyphCount(r);
    auto *visits = static_cast<uint8_t *>(std::calloc(count ? count : 1, 1));
    auto *depths = static_cast<int16_t *>(std::malloc((count ? count : 1) * sizeof(int16_t)));
    if (!visits || !depths) {
        std::free(visits);
        std::free(depths);
        return 1;
    }
    for (uint32_t i = 0; i < count; ++i)
        depths[i] = -1;
    // The flags stay in the repository while the glyphs are measured and are set to zero
    // afterwards, whatever was there before.
    r->operationFlags = flags;
    const int target = uglGetTargetType(r);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t contours = 0, points = 0, instructions = 0, components = 0, composites = 0;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        const int32_t g = int32_t(i);
        // A glyph that cannot be read counts with zeros.
        if (target == UGL_TARGET_GLYF)
            uglGlyphStats(r, g, visits, &contours, &points, &instructions, &components, &composites, &x0, &y0, &x1,
                          &y1);
        else if (target == UGL_TARGET_CFF || target == UGL_TARGET_CID)
            uglCffGlyphStats(r, g, (flags & UGL_OP_NO_POINT_COUNTS) ? nullptr : &contours,
                             (flags & UGL_OP_NO_POINT_COUNTS) ? nullptr : &points, &x0, &y0, &x1, &y1);
        // A composite's totals go to the composite rows alone and do not raise the simple glyphs'
        // maxPoints or maxContours.
        if (composites) {
            maxp_stats_raise(values, gids, UGL_STAT_MAX_COMPOSITE_CONTOURS, clamp32(contours), g);
            maxp_stats_raise(values, gids, UGL_STAT_MAX_COMPOSITE_POINTS, clamp32(points), g);
            maxp_stats_raise(values, gids, UGL_STAT_MAX_COMPONENTS, clamp32(components), g);
            maxp_stats_raise(values, gids, UGL_STAT_MAX_COMPONENT_RECURSION,
                             target == UGL_TARGET_GLYF ? componentDepth(r, g, depths) : clamp32(composites), g);
        } else {
            maxp_stats_raise(values, gids, UGL_STAT_MAX_CONTOURS, clamp32(contours), g);
            maxp_stats_raise(values, gids, UGL_STAT_MAX_POINTS, clamp32(points), g);
        }
        maxp_stats_raise(values, gids, UGL_STAT_MAX_SIZE_OF_INSTRUCTIONS, clamp32(instructions), g);
        maxp_stats_lower(values, gids, UGL_STAT_XMIN, x0, g);
        maxp_stats_lower(values, gids, UGL_STAT_YMIN, y0, g);
        maxp_stats_raise(values, gids, UGL_STAT_XMAX, x1, g);
        maxp_stats_raise(values, gids, UGL_STAT_YMAX, y1, g);
        // Widened to 64 bits so that the sums below cannot overflow before clamp32 narrows them.
        const UGLGlyph *rec = uglGetGlyph(r, g);
        const int64_t aw = rec->advanceWidth, lsb = rec->lsb, ah = rec->advanceHeight, tsb = rec->tsb;
        maxp_stats_raise(values, gids, UGL_STAT_ADVANCE_WIDTH_MAX, clamp32(aw), g);
        maxp_stats_lower(values, gids, UGL_STAT_MIN_LSB, clamp32(lsb), g);
        // The advance less the left bearing and the box width: advance 600, bearing 50 and a box
        // from 40 to 540 give 600 + 40 - 50 - 540 = 50. The extent in the next row is 50 + 540 -
        // 40 = 550.
        maxp_stats_lower(values, gids, UGL_STAT_MIN_RSB, clamp32(aw + x0 - lsb - x1), g);
        maxp_stats_raise(values, gids, UGL_STAT_X_MAX_EXTENT, clamp32(lsb + x1 - x0), g);
        maxp_stats_raise(values, gids, UGL_STAT_ADVANCE_HEIGHT_MAX, clamp32(ah), g);
        maxp_stats_lower(values, gids, UGL_STAT_MIN_TSB, clamp32(tsb), g);
        // The same sum downwards: advance height less top bearing and box height.
        maxp_stats_lower(values, gids, UGL_STAT_MIN_BSB, clamp32(ah + y0 - tsb - y1), g);
        maxp_stats_raise(values, gids, UGL_STAT_Y_MAX_EXTENT, clamp32(tsb + y1 - y0), g);
    }
    r->operationFlags = 0;
    std::free(visits);
    std::free(depths);
    return 0;
}

// Bit 0x1 of which sets the horizontal metrics and bit 0x2 the vertical ones; the other pair is
// left alone. Returns the number of glyphs gone through.
uint32_t uglSetDefaultMetrics(UGLRepository *r, int which)
{
    const uint32_t count = uglGetGlyphCount(r);
    for (uint32_t i = 0; i < count; ++i) {
        UGLSource *source = nullptr;
        int fd = 0, advance = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        uglGetGlyphInfo(r, int(i), nullptr, &source, nullptr, nullptr, &fd, &advance, &x0, &y0, &x1, &y1);
        UGLGlyph *g = uglGetGlyph(r, int(i));
        CffBuildContext *context = nullptr;
        if (source && (source->kind == UGL_TARGET_CFF || source->kind == UGL_TARGET_CID) && source->handle)
            context = static_cast<UGLCffSource *>(source->handle)->context;
        CffFontInfo *info = cffBuildFontInfo(context);
        // A negative FD is taken as font dict 0.
        const CffFontDict *dict = info ? cffBuildFontDict(context, fd < 0 ? 0 : fd) : nullptr;
        if (dict) {
            if (which & 0x1) {
                g->advanceWidth = uint16_t(advance);
                // The bearing is the box's own left edge.
                g->lsb = int16_t(x0);
            }
            if (which & 0x2) {
                // The vertical scale of the matrix gives the em height: 0.001 yields 1000. A short
                // matrix or a scale not above zero also yields 1000.
                const float d = dict->FontMatrix.cnt > 3 ? dict->FontMatrix.array[3] : 0;
                // Rounded: the matrix is single precision, and 1 / 0.001f
                // falls just short of 1000.
                const double h = d > 0 ? std::floor(1.0 / d + 0.5) : 1000.0;
                // A tiny scale is capped to what the field holds: 0.00001 would give 100000 and is
                // stored as 65535.
                g->advanceHeight = uint16_t(h > 65535 ? 65535 : int(h));
                // The distance from the font box's top down to the glyph's: 900 and 700 give 200.
                g->tsb = int16_t(int(info->FontBBox[3] - float(y1)));
            }
        } else {
            // Centred in a 2048-unit square.
            if (which & 0x1) {
                g->advanceWidth = 2048;
                // A box from 100 to 1100 gives (100 - 1100 + 2048) / 2 = 524 on either side. A box
                // wider than 2048 gets a negative bearing.
                g->lsb = int16_t((x0 - x1 + 2048) / 2);
            }
            if (which & 0x2) {
                g->advanceHeight = 2048;
                g->tsb = int16_t((y0 - y1 + 2048) / 2);
            }
        }
    }
    return count;
}
