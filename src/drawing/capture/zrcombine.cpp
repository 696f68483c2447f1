#include "zrcombine.h"

#include "capturesteps.h"
#include "psopshared.h"
#include "tgfboxes.h"
#include "tgfcapture.h"
#include "tgfcapturecombine.h"
#include "tgfcombine.h"
#include "tgforientation.h"
#include "tgfstroke.h"
#include "tgftreecopy.h"
#include "zrcapture.h"

namespace {

using namespace ps_capture;

// Half the line width in device space, as the BE captures take it: the x part of (w/2, w/2)
// through the CTM is 0 under a rotation by 45 degrees.
float halfWidth(const PS_GState *gs)
{
    return float(PS_Stroke_Half_Width(gs));
}

// One subpath converted; null when it gives no contour or one that is no number.
TGF_Contour *convert(PS_Environment *env, PS_Subpath *s, TGF_Signet *context)
{
    TGF_Contour *c = nullptr;
    PS_To_ZR_Contour(env, s->segments, context, &c);
    if (c && !finitePoints(c))
        TGF_Delete_Contour(c, context ? context->heap : nullptr);
    return c;
}

// The stroke outline in place of the contour (a kind-1 tree); the contour itself where the
// width is 0.
TGF_Contour *outline(TGF_Contour *c, const PS_GState *gs, float half, VM_Heap heap)
{
    if (!(half > 0))
        return c;
    TGF_Contour *o = TGF_Stroke_Contour(c, half, gs->lineCap, gs->lineJoin, gs->miterLimit, heap);
    TGF_Delete_Contour(c, heap);
    return o;
}

PS_Item *paint(PS_Environment *env, bool stroke, bool combine)
{
    PS_GState *gs = PS_Current_GState(env);
    if (!gs || !gs->path)
        return nullptr;
    if (stroke && combine && !env->captureSignet)
        TGF_Create_Signet(env->captureSignet, "PS_To_ZR");
    ++env->captureCounter;
    const float half = stroke ? halfWidth(gs) : 0;
    for (PS_Subpath *s = gs->path; s && !env->halted; s = s->next) {
        TGF_Signet *target = stroke ? PS_To_BE_Colour_Signet(env) : nullptr;
        TGF_Contour *c = convert(env, s, stroke ? target : env->captureSignet);
        if (!c)
            continue;
        if (!stroke)
            target = PS_To_BE_Colour_Signet(env);
        if (!target) {
            TGF_Delete_Contour(c, nullptr);
            break;
        }
        TGF_Contour *t = outline(c, gs, half, target->heap);
        if (!t)
            continue;
        // Placing or uniting compares the new contours with the Signet's: paid for against the
        // step budget, as the glyph capture pays.
        PS_Charge_Work(env, 4 * (levelCount(target->contours) + levelCount(t)));
        if (combine)
            PS_To_ZR_Combine(target, t);
        else
            PS_To_BE_Merge(target, t);
    }
    return PS_Newpath(env);
}

// The current Signet, made when missing.
TGF_Signet *glyphSignet(PS_Environment *env)
{
    if (!env->captureSignet)
        TGF_Create_Signet(env->captureSignet, "PS_To_ZR");
    return env->captureSignet;
}

// Point contours of a kind-1 tree, the tree deleted.
TGF_Contour *toPoints(TGF_Signet *signet, TGF_Contour *tree)
{
    TGF_Contour *copy = TGF_Copy_Contour_Tree(signet, tree, 0.1f, 0.01f, 'A');
    TGF_Delete_Contour_Tree(tree, signet->heap);
    return copy;
}

// The union of the Signet's tree and the new one, kept as point contours.
void combineIntoGlyph(TGF_Signet *signet, TGF_Contour *tree)
{
    TGF_Contour *u = nullptr;
    TGF_Union_Trees(signet->contours, tree, u, signet->heap);
    TGF_Delete_Contour_Tree(signet->contours, signet->heap);
    TGF_Delete_Contour_Tree(tree, signet->heap);
    signet->contours = u ? toPoints(signet, u) : nullptr;
    boxesFromTree(signet);
}

PS_Item *glyphPaint(PS_Environment *env, bool stroke, bool combine)
{
    PS_GState *gs = PS_Current_GState(env);
    if (!gs || !gs->path)
        return nullptr;
    TGF_Signet *signet = glyphSignet(env);
    if (!signet)
        return PS_Newpath(env);
    ++env->captureCounter;
    const int32_t key = PS_Capture_Color(gs);
    const float half = stroke ? halfWidth(gs) : 0;
    TGF_Contour *tree = nullptr;
    for (PS_Subpath *s = gs->path; s && !env->halted; s = s->next) {
        TGF_Contour *c = convert(env, s, signet);
        if (!c)
            continue;
        c->colorIndex = key;
        PS_Charge_Work(env, 4 * (levelCount(tree) + c->N));
        TGF_Contour *t = c;
        if (stroke && half > 0) {
            t = outline(c, gs, half, signet->heap);
            if (!t)
                continue;
            if (combine) {
                // The outlines are united as they come; the union goes on as kind-1 contours.
                TGF_Contour *u = nullptr;
                TGF_Union_Trees(tree, t, u, signet->heap);
                TGF_Delete_Contour_Tree(tree, signet->heap);
                TGF_Delete_Contour_Tree(t, signet->heap);
                tree = u;
                continue;
            }
            t = toPoints(signet, t);
        }
        tree = TGF_Merge_Contour_Tree(tree, t);
    }
    PS_Newpath(env);
    PS_Charge_Work(env, 4 * levelCount(signet->contours) * levelCount(tree));
    if (combine) {
        combineIntoGlyph(signet, tree);
    } else {
        TGF_Tree_Set_Orientation(tree, TGF_CW_ORIENTED, TGF_CCW_ORIENTED);
        PS_To_BE_Merge(signet, tree);
    }
    return nullptr;
}

} // namespace

void PS_To_ZR_Combine(TGF_Signet *signet, TGF_Contour *tree)
{
    if (!signet || !tree)
        return;
    TGF_Contour *u = nullptr;
    TGF_Union_Trees(signet->contours, tree, u, signet->heap);
    TGF_Delete_Contour_Tree(signet->contours, signet->heap);
    TGF_Delete_Contour_Tree(tree, signet->heap);
    signet->contours = u;
    boxesFromTree(signet);
}

PS_Item *PS_To_ZR_Fill(PS_Environment *env)
{
    return paint(env, false, false);
}

PS_Item *PS_To_ZR_Stroke(PS_Environment *env)
{
    return paint(env, true, false);
}

PS_Item *PS_To_ZR_Fill_Combine(PS_Environment *env)
{
    return paint(env, false, true);
}

PS_Item *PS_To_ZR_Stroke_Combine(PS_Environment *env)
{
    return paint(env, true, true);
}

PS_Item *PS_To_ZR_Glyph_Stroke(PS_Environment *env)
{
    return glyphPaint(env, true, false);
}

PS_Item *PS_To_ZR_Glyph_Combine(PS_Environment *env)
{
    return glyphPaint(env, false, true);
}

PS_Item *PS_To_ZR_Glyph_Stroke_Combine(PS_Environment *env)
{
    return glyphPaint(env, true, true);
}

TGF_Signet *PS_To_ZR_Take_Glyph(PS_Environment *env)
{
    if (!env)
        return nullptr;
    TGF_Signet *s = env->captureSignet;
    env->captureSignet = nullptr;
    return s;
}
