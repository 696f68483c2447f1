/*
 * Copies an outline record into a newly sized hint glyph and, on request, makes the index lists
 * that go with it. Creation works on local pointers and hands them out at the end, so the caller's
 * pointers stay null until everything has succeeded. Deletion releases the contents first, then
 * the structure itself.
 */
#include "rwbhintglyph.h"

#include "rwbcharacter.h"
#include "rwbcontours.h"
#include "rwbheader.h"
#include "zovalloc.h"

#include <cstdlib>

int rwb_fill_hint_glyph(RwbCharacter *rec, HintGlyph *glyph)
{
    if (!rec || !glyph)
        return 0;
    int number = 0, points = 0;
    double width = 0, lsb = 0, xsize = 0, rsb = 0, xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    rwb_header_values(rec, 0, &number, nullptr, nullptr, &points, &width, &lsb, &xsize, &rsb, &xmin, &xmax, &ymin,
                      &ymax, nullptr);
    glyph->number = uint32_t(number);
    glyph->numPoints = uint32_t(points > 0 ? points : 0);
    glyph->width = float(width);
    glyph->lsb = float(lsb);
    glyph->xSize = float(xsize);
    glyph->rsb = float(rsb);
    glyph->xMin = float(xmin);
    glyph->xMax = float(xmax);
    glyph->yMin = float(ymin);
    glyph->yMax = float(ymax);
    // Points go in before contours, because hintglyph_set_contours leaves out contours that lie
    // past the glyph's points.
    hintglyph_set_points(rwb_get_point_count(rec), rec->types, rec->x, rec->y, glyph);
    hintglyph_set_contours(rwb_get_point_count(rec) > 0 ? rec->contours : nullptr, glyph);
    return 0;
}

int rwb_hint_glyph_new(RwbCharacter *rec, QjLists **lists, HintGlyph **glyph)
{
    if (lists)
        *lists = nullptr;
    if (glyph)
        *glyph = nullptr;
    QjLists *l = nullptr;
    if (lists) {
        l = static_cast<QjLists *>(zovmalloc(int(sizeof(QjLists))));
        if (!l)
            return RWB_NO_MEMORY;
        qjlists_init(l);
        // Room for 4 pairs is made in the first list; the second starts without arrays.
        if (qjlists_grow(&l->list[0], 4)) {
            rwb_hint_glyph_delete(&l, nullptr);
            return RWB_NO_MEMORY;
        }
    }
    if (glyph) {
        const int points = rwb_get_point_count(rec);
        // The contour table is consulted only for a record with points; otherwise the glyph gets
        // no contour room.
        const int contours = points > 0 && rec->contours ? rwbContourTotal(rec->contours) : 0;
        HintGlyph *g = hint_glyph_new(uint32_t(contours > 0 ? contours : 0), uint32_t(points > 0 ? points : 0));
        if (!g) {
            rwb_hint_glyph_delete(&l, nullptr);
            return RWB_NO_MEMORY;
        }
        rwb_fill_hint_glyph(rec, g);
        // The hinting code makes its own instruction blocks.
        qj_instr_blocks_free(g->blocks);
        // The blocks' contents were released above; this releases the slot array itself.
        std::free(g->blocks);
        g->blocks = nullptr;
        *glyph = g;
    }
    if (lists)
        *lists = l;
    return 0;
}

void rwb_hint_glyph_delete(QjLists **lists, HintGlyph **glyph)
{
    if (lists && *lists) {
        qjlists_free(*lists);
        std::free(*lists);
        *lists = nullptr;
    }
    if (glyph && *glyph) {
        hint_glyph_free(*glyph);
        std::free(*glyph);
        *glyph = nullptr;
    }
}
