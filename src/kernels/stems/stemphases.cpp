/*
 * These phases add no stems, and each one that returns a value reports 0, so a run goes on past
 * them. The stretch phase still sets up its lists, and building must come before freeing.
 */
#include "stemphases.h"

int stemserif_lengths(StemPointTable *, StemParams *, StemWidthList *, StemRangeList *) { return 0; }

int diagstem_adjust(int, double, StemPointTable *, StemList *) { return 0; }

int stemstretch_build(StemPointTable *, StemParams *, StemWorkTable1 *, StemWorkTable2 *, StemStretch *stretch)
{
    // Each list starts from its default state, so that stemstretch_free finds defined values
    // though nothing was added.
    for (StemEdgeList &l : stretch->lists)
        l = StemEdgeList{};
    return 0;
}

int stemstretch_select(StemStretch *, double, double, double, double) { return 0; }

void stemstretch_free(StemStretch *stretch)
{
    for (StemEdgeList &l : stretch->lists)
        edgelist_free(&l);
}

int stemgroup_adjust(StemPointTable *, StemParams *, StemEdgeList *, StemEdgeList *, StemEdgeList *,
                     StemEdgeList *, const StemGroup *, const double *, const double *)
{
    return 0;
}
