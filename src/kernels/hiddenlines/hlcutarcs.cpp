// The cut kernels of a line against an arc and of two arcs.
#include "hiddenlines.h"

int hl_cut_line_arc(const float *, const float *, const float *, const float *, const float *,
                    const float *, const float *, const float *, const float *, const float *,
                    const float *, HlCutResult *r)
{
    r->count = 0;
    return 0;
}

int hl_cut_arc_arc(const float *, const float *, const float *, const float *, const float *,
                   const float *, const float *, const float *, const float *, const float *,
                   const float *, const float *, const float *, const float *, HlCutResult *r)
{
    r->count = 0;
    return 0;
}
