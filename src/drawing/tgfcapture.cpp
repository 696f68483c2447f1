#include "tgfcapture.h"

#include "psopshared.h"
#include "pspath.h"
#include "tgfboxes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

struct Pt {
    int32_t type;
    float x, y;
};

void cubicArc(const PS_Segment *g, std::vector<Pt> &out)
{
    const auto &a = g->arc;
    const double t0 = double(a.P1) * PS_PI / 180, t1 = double(a.P2) * PS_PI / 180;
    const double turn = 2 * PS_PI;
    double sweep = t1 - t0;
    if (!std::isfinite(sweep))
        return;
    // Counter-clockwise arcs turn forward, clockwise ones backward, by less than a turn when the
    // angles go the other way; more than one turn is drawn as one, so that angles of any size
    // give a bounded number of pieces.
    const double direction = a.O ? 1 : -1;
    double forward = sweep * direction;
    if (forward < 0)
        forward = std::fmod(forward, turn) + (std::fmod(forward, turn) < 0 ? turn : 0);
    else if (forward > turn)
        forward = std::fmod(forward, turn) + turn;
    sweep = forward * direction;
    if (sweep == 0)
        return;
    const int pieces = std::max(1, int(std::ceil(std::fabs(sweep) / (PS_PI / 2) - 1e-9)));
    const double step = sweep / pieces, k = 4.0 / 3.0 * std::tan(step / 4);
    auto at = [&](double t, double &x, double &y) {
        x = a.Xa + a.R1 * std::cos(t) + a.R2 * std::sin(t);
        y = a.Ya + a.R3 * std::cos(t) + a.R4 * std::sin(t);
    };
    auto tangent = [&](double t, double &x, double &y) {
        x = -a.R1 * std::sin(t) + a.R2 * std::cos(t);
        y = -a.R3 * std::sin(t) + a.R4 * std::cos(t);
    };
    for (int i = 0; i < pieces; ++i) {
        const double s = t0 + step * i, e = s + step;
        double sx, sy, ex, ey, dsx, dsy, dex, dey;
        at(s, sx, sy);
        at(e, ex, ey);
        tangent(s, dsx, dsy);
        tangent(e, dex, dey);
        out.push_back({TGF_POINT_CURVE, float(sx + k * dsx), float(sy + k * dsy)});
        out.push_back({TGF_POINT_CURVE, float(ex - k * dex), float(ey - k * dey)});
        out.push_back({TGF_POINT_CORNER, float(ex), float(ey)});
    }
}

} // namespace

int32_t PS_Capture_Color(const PS_GState *gs)
{
    // A component far outside 0..1 (or not a number) is held to the 32-bit range before it is
    // cut to 8 bits: the conversion of such a float to an integer would be undefined.
    auto part = [](float v) {
        double d = double(v) * 255;
        if (!(d == d))
            d = 0;
        d = std::min(std::max(d, double(INT32_MIN)), double(INT32_MAX));
        return int32_t(uint8_t(int32_t(d)));
    };
    return part(gs->red) + part(gs->green) * 256 + part(gs->blue) * 65536;
}

TGF_Contour *PS_Subpath_To_Contour(TGF_Signet *work, const PS_Subpath *subpath)
{
    std::vector<Pt> pts;
    bool drawn = false;
    for (const PS_Segment *g = subpath ? subpath->segments : nullptr; g; g = g->next) {
        switch (g->kind) {
        case PS_SEG_MOVETO:
            if (pts.empty())
                pts.push_back({TGF_POINT_START, g->x, g->y});
            break;
        case PS_SEG_LINETO:
            if (pts.empty())
                pts.push_back({TGF_POINT_START, g->x, g->y});
            pts.push_back({TGF_POINT_CORNER, g->line.ex, g->line.ey});
            drawn = true;
            break;
        case PS_SEG_CURVETO:
            if (pts.empty())
                pts.push_back({TGF_POINT_START, g->x, g->y});
            pts.push_back({TGF_POINT_CURVE, g->curve.x1, g->curve.y1});
            pts.push_back({TGF_POINT_CURVE, g->curve.x2, g->curve.y2});
            pts.push_back({TGF_POINT_CORNER, g->curve.x3, g->curve.y3});
            drawn = true;
            break;
        case PS_SEG_ARC:
            if (pts.empty())
                pts.push_back({TGF_POINT_START, g->x, g->y});
            cubicArc(g, pts);
            drawn = true;
            break;
        default:
            break;
        }
    }
    if (!drawn || pts.size() < 2)
        return nullptr;
    // The closing point that repeats the start is the start itself in a closed ring.
    const Pt &last = pts.back();
    if (pts.size() > 2 && last.type == TGF_POINT_CORNER && last.x == pts[0].x && last.y == pts[0].y)
        pts.pop_back();
    TGF_Contour *c = nullptr;
    TGF_Create_Contour(c, TGF_KIND_POINTS, work ? work->heap : nullptr);
    if (!c)
        return nullptr;
    TGF_Contour_Alloc_Points(work, c, int32_t(pts.size()));
    if (!c->data) {
        TGF_Delete_Contour(c, work ? work->heap : nullptr);
        return nullptr;
    }
    TGF_Point *p = static_cast<TGF_Point *>(c->data);
    for (size_t i = 0; i < pts.size(); ++i)
        p[i] = {pts[i].type, pts[i].x, pts[i].y};
    c->closed = 1;
    TGF_Contour_Bounds(c);
    return c;
}

PS_Item *PS_To_BE_Fill(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    if (!gs || !gs->path)
        return nullptr;
    ++env->captureCounter;
    if (env->capturedPoints <= TGF_CAPTURE_POINT_LIMIT) {
        if (!env->captureSignet)
            TGF_Create_Signet(env->captureSignet, "PS_To_BE");
        const int32_t color = PS_Capture_Color(gs);
        TGF_Signet *target = nullptr;
        TGF_Signet_Node **tail = &env->capturedSignets;
        for (; *tail; tail = &(*tail)->next)
            if ((*tail)->signet && (*tail)->signet->attribute == color && !target)
                target = (*tail)->signet;
        for (const PS_Subpath *s = gs->path; s && env->captureSignet && !env->halted; s = s->next) {
            TGF_Contour *c = PS_Subpath_To_Contour(env->captureSignet, s);
            if (!c)
                continue;
            if (!target) {
                TGF_Signet_Node *node = nullptr;
                VM_New(int32_t(sizeof(TGF_Signet_Node)), &node, nullptr);
                TGF_Create_Signet(target, "Color");
                if (!node || !target) {
                    VM_Delete(int32_t(sizeof(TGF_Signet_Node)), &node, nullptr);
                    TGF_Release_Signet(target);
                    TGF_Delete_Contour(c, nullptr);
                    break;
                }
                target->attribute = color;
                node->signet = target;
                *tail = node;
                tail = &node->next;
            }
            // Placing a contour compares it with the contours already captured, point by point:
            // a loop of fills pays for that against the step budget (a step for every four
            // points), or its cost grows with the square of the contours while the steps grow
            // only with their number.
            PS_Charge_Work(env, 4 * (int64_t(env->capturedPoints) + c->N));
            env->capturedPoints += c->N;
            target->contours = TGF_Insert_Contour_Tree(target->contours, c);
        }
    }
    return PS_Newpath(env);
}
