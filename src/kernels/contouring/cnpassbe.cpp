#include "cnpassbe.h"

#include "cnprepare.h"
#include "rwbcontours.h"

#include <cmath>

int cn_offset_contours_be(CnPts *p, const int16_t *table, int *status)
{
    *status = 0;
    const CnCommon &cc = cn_common();
    for (int c = 1;; ++c) {
        int sense, nesting, f, l, st;
        zr4poi(table, &c, &sense, &nesting, &f, &l, &st);
        if (st != 0 || l > p->n || f < 1)
            break;
        bool any = false;
        for (int i = f; i <= l; ++i)
            any = any || p->T(i) == kCnNode;
        if (!any)
            continue;
        const bool closed = p->X(f) == p->X(l) && p->Y(f) == p->Y(l);
        if (l - f > 2 && closed && (cc.offx != 0 || cc.offy != 0)) {
            // A node moves as the offset moves a curve point: along the
            // normal of its run tangent, to the side the sense and the pass
            // ask for.
            float fs = 1;
            contoursense(p->t, p->x, p->y, &f, &l, &fs, &st);
            const int s = fs < 0 ? -1 : 1;
            const int parity = nesting % 2 == 0 ? 1 : -1;
            const float side = -float(s * parity) * cc.sign;
            if (cn_run_tangents(p, &f, &l) == 0) {
                for (int i = f; i < l; ++i) {
                    if (p->T(i) != kCnNode)
                        continue;
                    float px = p->X(i), py = p->Y(i);
                    const float tx = p->TX(i), ty = p->TY(i);
                    cn_move_point(&px, &py, &tx, &ty, &cc.offx, &cc.offy, &side);
                    cn_nodes_add(px, py);
                }
            }
        }
        for (int i = f; i <= l; ++i)
            if (p->T(i) == kCnNode)
                p->T(i) = 14;
    }
    return 0;
}

int cn_offset_all_be(int16_t *types, float *x, float *y, const int *cap, float *tx, float *ty,
                     float *tw, float *cdx, float *cdy, float *clen, int16_t *table,
                     const int *tablecap, float *header, const int *nomerge, int *status)
{
    if (*status != 0)
        return 0;
    CnPts p{types, x, y, tx, ty, tw, cdx, cdy, clen, *cap, int(header[7])};
    cn_offset_contours_be(&p, table, status);
    if (*status != 0)
        return 0;
    cn_offset_all(types, x, y, cap, tx, ty, tw, cdx, cdy, clen, table, tablecap, header, nomerge,
                  status);
    return 0;
}
