// The clean-up of contours on the fuzzed Signet of the contours entry (contours of every kind,
// any coordinates, kinds without data but with counts): simplification at tolerances from 0 to
// large, joining open pieces, fillets of every radius and simplification of segment rings. Each must end with a result,
// never a hang, a crash or a read past an array.
#include "contourcleanfuzz.h"

#include "tgffillet.h"
#include "tgfjoin.h"
#include "tgflcxfit.h"
#include "tgfsegmentchains.h"
#include "tgfsignetcopy.h"
#include "tgfsimplify.h"

void fuzzContourCleanup(TGF_Signet *s, uint8_t flags)
{
    if (!s)
        return;
    const float tolerances[4] = {1e-6f, 0.0f, 0.5f, 1e30f};
    const float t = tolerances[(flags >> 4) & 3];

    // Open line and arc pieces joined, then cleaned.
    if (TGF_Signet *lc = TGF_Signet_To_LCx(s)) {
        TGF_Signet_Set_Closed(lc, flags & 1);
        TGF_Signet_Join_Contours(lc, t);
        TGF_Signet *segs = TGF_Signet_LCx_To_Segments(lc);
        TGF_Simplify_Signet(lc, t);
        TGF_Signet_Remove_Outer_Contours(lc);
        TGF_Release_Signet(lc);
        if (segs) {
            const double radii[4] = {10, 0, 1e-9, 1e30};
            TGF_Signet *round = TGF_Fillet_Signet(segs, radii[flags & 3], radii[(flags >> 2) & 3]);
            TGF_Release_Signet(round);
            TGF_Simplify_Signet(segs, t);
            TGF_Release_Signet(segs);
        }
    }
    TGF_Simplify_Signet(s, t);
}
