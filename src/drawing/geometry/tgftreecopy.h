#pragma once
// Line and arc contours (kind 1) copied into point contours (kind 0) of start, corner, curve and
// tangent points. Mode 'A' places the points so that the line and arc fitting, run on them,
// gives back the source within a distance tolerance, refining run by run; mode 'B' cuts every
// arc into steps of at most 30 degrees. The source is never changed; the copies are new records
// in the given Signet's heap.
#include "tgfrecords.h"

// A mode-A run is refined at most this many times; a tolerance finer than the float coordinates
// can show would otherwise refine for ever.
constexpr int32_t TGF_COPY_PASS_LIMIT = 24;

TGF_Contour *TGF_Copy_Contour_Tree(TGF_Signet *s, const TGF_Contour *root, float a, float tol, char mode);
TGF_Contour *TGF_LCx_To_Points(TGF_Signet *s, const TGF_Contour *c, float a, float tol, char mode);
TGF_Signet *TGF_Copy_Signet_To_Points(const TGF_Signet *s, float a, float tol, char mode);
void TGF_LCx_Get_Point(const TGF_Element *e, float *x, float *y, float *r);
bool TGF_LCx_Join_Smooth(const TGF_Element *first, const TGF_Element *e);

// What the mode-A copies did since the last reset: arc runs refined, passes over them, the most
// passes one run took and the runs stopped by the pass limit.
struct TGF_Copy_Statistics {
    int64_t runs, passes, maxPasses, limited;
};
void TGF_Reset_Copy_Statistics();
TGF_Copy_Statistics TGF_Get_Copy_Statistics();
