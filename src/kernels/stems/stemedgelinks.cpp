/*
 * Turns pairs of edges into stems. A width is first converted into a whole number of grid steps,
 * then one edge is chosen as reference and given its target, and axisedge_attach computes the
 * other target from it; the reference must therefore be placed before the attach. Step counts are
 * signed and run from the reference to the attached edge. Rows are passed as indices, and the
 * linking functions return 0 without doing anything when a row is outside the list.
 */
#include "stemedgelinks.h"

#include "stemengine.h"
#include "zovalloc.h"

#include <cmath>

namespace {

// Halves away from zero, kept inside the int range (a NaN gives 0).
int roundUnits(double v)
{
    if (!(v == v))
        return 0;
    const double r = v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5);
    // Converting a double outside the int range is undefined, so the size is limited first; the
    // limit also leaves room to negate the count later.
    if (r > 1e9)
        return 1000000000;
    if (r < -1e9)
        return -1000000000;
    return int(r);
}

double onGrid(double position, double step)
{
    const double g = stemgrid_step(step);
    const double q = position / g;
    return g * (q >= 0 ? std::floor(q + 0.5) : std::ceil(q - 0.5));
}

double extentLength(const StemEdge &e)
{
    return std::fabs(e.extentEnd - e.extentStart);
}

int plainUnits(const StemRangeList *ranges, double d, double step, int flags, int convert, int axis)
{
    int u = 0;
    if (convert)
        stemwidth_units(ranges, d, step, &u, flags, axis);
    else
        u = roundUnits(d / stemgrid_step(step));
    return u;
}

int recordWidth(StemWidthList *widths, const StemParams *params, const StemPointTable *t, double d,
                int u, double step)
{
    if (!(params->flags & (1 | 8)))
        return 0;
    // Flag 0x1000 records the width after rounding instead of the measured one: with d = 43, step
    // 10 and u = 4 that is 40 instead of 43.
    const double w = params->flags & 0x1000 ? u * stemgrid_step(step) : d;
    return stemwidths_push(widths, w, t->tag);
}

bool validRow(const StemEdgeList *list, int row)
{
    return list && list->edges && row >= 0 && row < list->count;
}

} // namespace

double stemgrid_step(double step)
{
    return step > 0 ? step : 1.0;
}

int stemwidth_units(const StemRangeList *, double width, double step, int *units, int, int axis)
{
    const float s = axis == 1 ? stemscale_x : stemscale_y;
    double w = width;
    // A factor of -12 turns a width of -30 into -12, and one of -29980 adds 20 to the size, so 30
    // becomes 50 and -30 becomes -50. A factor of 0 or exactly -15000 leaves the width unscaled.
    if (s > 0) {
        w = float(width) * s;
    } else if (s < 0 && s > -15000) {
        w = width >= 0 ? -s : s;
    } else if (s < -15000) {
        const float add = s + 30000.0f;
        w = width >= 0 ? float(width) + add : float(width) - add;
    }
    *units = roundUnits(w / stemgrid_step(step));
    return 0;
}

int axisedge_zone(const StemEdge *edge, const StemParams *params)
{
    if (!params->zones || !params->zoneKinds)
        return -1;
    const double tolerance = stemgrid_step(params->vGridStep);
    // The first zone in range wins, even when a later one is nearer. Entries come in pairs, so the
    // height of zone i is at 2 * i.
    for (int i = 0; i < params->zoneCount && i < params->zoneCapacity; ++i)
        if ((params->zoneKinds[i] & 3) && std::fabs(params->zones[2 * i] - edge->position) <= tolerance)
            return i;
    return -1;
}

void axisedge_setzone(StemEdge *edge, const double *zoneEntry)
{
    edge->target = zoneEntry[1];
}

void axisedge_snap(StemEdge *edge, double step, int axis, const StemParams *params)
{
    if (axis == 0) {
        const int z = axisedge_zone(edge, params);
        // The zone outranks the edge's own rounding, so edges near one zone share a target. With
        // step 20 and zone {512, 520}, an edge at 505 goes to 520, where the grid alone would give
        // 500.
        if (z >= 0) {
            axisedge_setzone(edge, &params->zones[2 * z]);
            return;
        }
    }
    edge->target = onGrid(edge->position, step);
}

int axisedge_addlink(int attached, int reference, StemEdgeList *list)
{
    StemEdge &r = list->edges[reference];
    if (r.linkCount >= r.linkCapacity) {
        // The 16-bit capacity must not wrap.
        if (r.linkCapacity > 0x7FFF - 5)
            return STEM_NO_MEMORY;
        const int grown = r.linkCapacity + 5;
        int *links = static_cast<int *>(zovrealloc(r.links, size_t(grown) * sizeof(int)));
        if (!links)
            return STEM_NO_MEMORY;
        r.links = links;
        r.linkCapacity = int16_t(grown);
    }
    r.links[r.linkCount++] = attached;
    return 0;
}

int axisedge_attach(StemPointTable *t, StemEdgeList *list, int reference, int attached, int units,
                    double step, int mark)
{
    if (!validRow(list, reference) || !validRow(list, attached))
        return 0;
    StemEdge &r = list->edges[reference];
    StemEdge &a = list->edges[attached];
    // The reference's target must be final by now, since later changes to it do not reach the
    // attached edge. A former reference of the attached edge keeps its link; the caller has to
    // remove it.
    a.target = units * stemgrid_step(step) + r.target;
    r.flags = int16_t(r.flags | 0x20 | 0x40 | 0x80);
    a.flags = int16_t(a.flags | 0x80 | 0x10);
    a.reference = reference;
    if (int s = axisedge_addlink(attached, reference, list))
        return s;
    StemPointPart &p = t->points;
    if (mark && a.firstPoint >= 0 && a.firstPoint < p.count) {
        p.flags[a.firstPoint] |= 0x10000;
        p.partner[a.firstPoint] = r.firstPoint;
    }
    return 0;
}

int axisedge_gridlink(StemEdgeList *list, StemPointTable *t, int row, int row2, double halfExtent,
                      double step, int units)
{
    if (!validRow(list, row) || !validRow(list, row2))
        return 0;
    const StemEdge &a = list->edges[row];
    const StemEdge &b = list->edges[row2];
    bool second;
    // With an extreme copy in the pair, row2 becomes the reference when row lies at or beyond the
    // half extent, and row when it lies below it.
    if ((a.flags | b.flags) & 0x800)
        second = !(halfExtent > a.position);
    else
        second = extentLength(b) > extentLength(a);
    const int reference = second ? row2 : row;
    const int attached = second ? row : row2;
    // The count was measured from row to row2, so it changes sign with the roles: 3 steps with
    // row2 placed at 50 and step 10 put row at 20.
    if (second)
        units = -units;
    StemEdge &r = list->edges[reference];
    r.target = onGrid(r.position, step);
    return axisedge_attach(t, list, reference, attached, units, step, 0);
}

int16_t axisedge_linkpair(const StemRangeList *ranges, StemEdgeList *list, StemWidthList *widths,
                          const StemParams *params, StemPointTable *t, double step, double distance,
                          double halfExtent, int row, int row2, int convert, int axis)
{
    if (!validRow(list, row) || !validRow(list, row2))
        return 0;
    const int u = plainUnits(ranges, distance, step, params->flags, convert, axis);
    int zone = -1, zone2 = -1;
    if (axis == 0) {
        zone = axisedge_zone(&list->edges[row], params);
        zone2 = axisedge_zone(&list->edges[row2], params);
    }
    int status;
    if (zone >= 0 && zone2 >= 0)
        return 0;
    if (zone >= 0) {
        axisedge_setzone(&list->edges[row], &params->zones[2 * zone]);
        status = axisedge_attach(t, list, row, row2, u, step, 0);
    } else if (zone2 >= 0) {
        axisedge_setzone(&list->edges[row2], &params->zones[2 * zone2]);
        status = axisedge_attach(t, list, row2, row, -u, step, 0);
    } else {
        status = axisedge_gridlink(list, t, row, row2, halfExtent, step, u);
    }
    if (status)
        return int16_t(status);
    return int16_t(recordWidth(widths, params, t, distance, u, step));
}

int stemwidths_push(StemWidthList *list, double width, int id)
{
    if (list->count >= list->capacity) {
        if (list->capacity > 0x7FFFFFFF / int(sizeof(double)) - 50)
            return STEM_NO_MEMORY;
        const int grown = list->capacity + 50;
        double *w = static_cast<double *>(zovrealloc(list->widths, size_t(grown) * sizeof(double)));
        if (!w)
            return STEM_NO_MEMORY;
        // The new array is stored at once, because the old pointer may be invalid after the
        // reallocation, even if growing the second array then fails.
        list->widths = w;
        int *ids = static_cast<int *>(zovrealloc(list->ids, size_t(grown) * sizeof(int)));
        if (!ids)
            return STEM_NO_MEMORY; // the capacity stays that of both arrays
        list->ids = ids;
        list->capacity = grown;
    }
    list->widths[list->count] = width;
    list->ids[list->count] = id;
    ++list->count;
    return 0;
}

int axisedges_linkfirst(StemEdgeList *list, StemPointTable *t, StemWidthList *widths,
                        const StemRangeList *ranges, const StemParams *params, int axis, int convert)
{
    if (!validRow(list, 1))
        return 0;
    const StemEdge &a = list->edges[0];
    const StemEdge &b = list->edges[1];
    if ((a.flags | b.flags) & 0x80)
        return 0;
    const double step = stemgrid_step(axis == 1 ? params->hGridStep : params->vGridStep);
    const double halfExtent = axis == 1 ? params->halfXExtent : params->halfYExtent;
    const double *band = params->bands[axis == 1 ? 0 : 1];
    const double d = b.position - a.position;
    // The difference is signed, so edges in the wrong order fail the first test. The band is a
    // centre and a tolerance: {80, 15} admits distances from 65 to 95.
    if (d <= step || std::fabs(d - band[0]) > band[1])
        return 0;
    const int u = plainUnits(ranges, d, step, params->flags, convert, axis);
    if (int s = axisedge_gridlink(list, t, 0, 1, halfExtent, step, u))
        return s;
    return recordWidth(widths, params, t, d, u, step);
}
