/*
 * Answers queries about the current path of the graphics state and keeps a list of clip subpaths
 * beside it. The operators fetch the state with PS_Current_GState, check operands and stack room,
 * and only then change or push anything; they return an error item, or nullptr when there is
 * nothing to report. Paths are linked lists of subpaths, each with a linked list of segments, and
 * pathbbox and pathforall turn the stored coordinates into user space through the inverse matrix
 * as they push them. clip copies the current path into the clip list and clippath copies that list
 * back, both after the same memory check.
 */
#include "pspathops.h"

#include "pscopy.h"
#include "psdict.h"
#include "pserror.h"
#include "psexec.h"
#include "psopcodes.h"
#include "psopshared.h"
#include "pspath.h"

#include <cmath>
#include <cstdio>

namespace {

// Counts over all subpaths; a null path, or subpaths without segments, give 0.
int64_t segmentsOf(const PS_Subpath *path)
{
    int64_t n = 0;
    for (const PS_Subpath *s = path; s; s = s->next)
        for (const PS_Segment *g = s->segments; g; g = g->next)
            ++n;
    return n;
}

// A copy of a path takes memory in proportion to its segments (and counts as work, in the copy):
// a loop of clip on a long path would otherwise take the machine's memory.
PS_Item *chargeCopy(PS_Environment *env, const PS_Subpath *path)
{
    // The size is estimated before anything is allocated, so a refused copy leaves both the
    // current path and the clip path as they were. The product is taken in 64 bits, since a long
    // path times the segment size can pass the 32-bit range.
    const int64_t n = segmentsOf(path);
    if (PS_VM_Exhausted(n * int64_t(sizeof(PS_Segment) + 16))) {
        // The walk itself was work: a loop of refused copies ends with the budget too.
        PS_Charge_Work(env, n);
        return PS_Error(env, "VMerror");
    }
    return nullptr;
}

// Gives null for a null path, so a caller that writes through the result must know the path is not
// empty.
PS_Subpath *lastSubpath(PS_Subpath *path)
{
    while (path && path->next)
        path = path->next;
    return path;
}

// A double that lies beyond the float range becomes the infinity of its sign, not an undefined
// conversion.
float toFloat(double v)
{
    // The limit lies just under the largest float (about 3.4028e38), so 3.401e38 already becomes
    // infinity. A NaN fails both tests and goes through the plain conversion as a NaN.
    if (v > 3.4e38)
        return INFINITY;
    if (v < -3.4e38)
        return -INFINITY;
    return float(v);
}

void pushReal(PS_Environment *env, float v)
{
    PS_Push_New(env, PS_Create_Real_Item(env, v));
}

// Takes a point in the stored coordinates and pushes it in user space. x and y are copies, so the
// transform in place does not touch the segment; x goes first and y ends on top.
void pushUser(PS_Environment *env, const PS_GState *gs, float x, float y)
{
    PS_MTH_Transform_Point(&x, &y, gs->inverseCTM);
    pushReal(env, x);
    pushReal(env, y);
}

// A bounding box that starts inside out, with minimum above maximum, so that the first point sets
// both ends: after add(3, 5) alone all four sides are 3, 3 and 5, 5. The tests for minimum and
// maximum must stay independent for this to work. A box still inside out has received no point.
struct Box {
    double xMin = 1e35, yMin = 1e35, xMax = -1e35, yMax = -1e35;
    void add(double x, double y)
    {
        if (x < xMin)
            xMin = x;
        if (x > xMax)
            xMax = x;
        if (y < yMin)
            yMin = y;
        if (y > yMax)
            yMax = y;
    }
};

} // namespace

// The path is left as it is: curves stay curves, and a later pathforall still calls the curve
// procedure for them.
PS_Item *PS_Function_flattenpath(PS_Environment *env)
{
    if (!env)
        std::printf("(PS_Path_Operator : flatternpath) Fatal Environment ist NIL\n");
    return nullptr;
}

PS_Item *PS_Function_strokepath(PS_Environment *env)
{
    if (!env)
        std::printf("(PS_Path_Operator : strokepath) Fatal Environment ist NIL\n");
    return nullptr;
}

// Relinks the segments of the current subpath in place, and leaves the other subpaths and the
// contents of each segment alone. An empty subpath is no error.
PS_Item *PS_Function_reversepath(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    if (!gs || !gs->currentSubpath || !gs->currentSubpath->segments)
        return nullptr;
    // A loop, not one call per segment: a subpath of millions of segments is reversed as well.
    PS_Segment *reversed = nullptr, *g = gs->currentSubpath->segments;
    // The old first segment ends up as the tail, and lastSegment must follow it, or it would point
    // at the new head.
    PS_Segment *newLast = g;
    int64_t n = 0;
    while (g) {
        // The next link is saved before it is overwritten. With A, B, C the reversed list grows as
        // A, then B A, then C B A.
        PS_Segment *next = g->next;
        g->next = reversed;
        reversed = g;
        g = next;
        ++n;
    }
    gs->currentSubpath->segments = reversed;
    gs->lastSegment = newLast;
    PS_Charge_Work(env, n);
    return nullptr;
}

PS_Item *PS_Function_charpath(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_BOOLEAN, PS_TYPE_STRING))
        return e;
    if (!gs || !gs->hasCurrentPoint || !gs->currentSubpath)
        return PS_Error(env, "nocurrentpoint");
    // Tested before the boolean is dropped, so that on limitcheck both operands are still on the
    // stack.
    if (PS_Exec_Full(env))
        return PS_Error(env, "limitcheck");
    // Only the boolean goes; its value is not used. The string stays as the operand of show.
    PS_Drop_Operand(env);
    PS_Item *fill = PS_Dict_Get(env->systemdict, PS_String("fill"));
    if (!fill)
        return nullptr;
    // With fill inert, the outlines that show ends with fill stay in the current path.
    const PS_Operator_Function remembered = fill->function;
    // This changes the operator item that systemdict holds, not a private copy, so code that
    // reaches fill through that item during the PS_Run below gets the inert function too.
    fill->function = PS_Null_Function;
    PS_Item *show = PS_Create_Operator_Item(env, PS_Opcode_Of("show"));
    if (show) {
        show->executable = 1;
        // The reference taken here keeps the item alive across the push, and is given back right
        // after it.
        PS_Ref_Item(show);
        PS_Push_Exec(env, show);
        PS_Release_Item(env, &show);
        PS_Run(env);
    }
    // Must be reached on each way out after the switch above, also when show could not be created;
    // otherwise later fills would keep running the inert function.
    fill->function = remembered;
    PS_Release_Item(env, &fill);
    return nullptr;
}

PS_Item *PS_Function_clippath(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    if (!gs)
        return nullptr;
    // The check and the copy both come before the current path is cleared, so a refusal or a halt
    // leaves the current path in place.
    if (PS_Item *e = chargeCopy(env, gs->clipPath))
        return e;
    PS_Subpath *copy = PS_Copy_Path(env, gs->clipPath);
    // A halt during the copy may leave it incomplete, so it is thrown away rather than installed.
    if (env->halted) {
        PS_Free_Path(env, &copy);
        return nullptr;
    }
    PS_Clear_Current_Path(env);
    gs->path = copy;
    // The extra subpath goes after the last copied one, or at the head of the path when there is
    // no clip path.
    PS_Subpath *local = lastSubpath(gs->path);
    PS_Subpath *sp = PS_New_Subpath(env, local ? &local : &gs->path);
    if (!sp)
        return PS_Error(env, "VMerror");
    sp->width = gs->lineWidth;
    gs->currentSubpath = sp;
    // The path ends with a fresh moveto, so that currentSubpath and lastSegment point into the new
    // path and not into the one just cleared.
    gs->lastSegment = PS_Add_Moveto_Segment(env, &sp->segments, gs->dx0, gs->dy0);
    if (!gs->lastSegment)
        return PS_Error(env, "VMerror");
    gs->hasCurrentPoint = 1;
    return nullptr;
}

PS_Item *PS_Function_pathbbox(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    if (!gs || !gs->currentSubpath || !gs->currentSubpath->segments)
        return PS_Error(env, "nocurrentpoint");
    // Room for all four numbers is checked first, so the result is never pushed in part.
    if (!PS_Operand_Room(env, 4))
        return PS_Error(env, "stackoverflow");
    Box box;
    int64_t n = 0;
    for (const PS_Subpath *s = gs->path; s; s = s->next)
        for (const PS_Segment *g = s->segments; g; g = g->next, ++n) {
            switch (g->kind) {
            case PS_SEG_ARC: {
                std::printf(">>> Achtung : pathbbox mit arc ist noch nicht vollst\xe4ndig\n");
                const auto &a = g->arc;
                // The angles are in degrees and are converted to radians for cos and sin; R1 to R4
                // then map the unit circle point around Xa, Ya.
                for (float angle : {a.P1, a.P2}) {
                    const double t = double(angle) * PS_PI / 180;
                    box.add(a.Xa + a.R1 * std::cos(t) + a.R2 * std::sin(t),
                            a.Ya + a.R3 * std::cos(t) + a.R4 * std::sin(t));
                }
                box.add(a.Xa, a.Ya);
                break;
            }
            // These add no point. A line brings its own start point, so a moveto counts only once
            // something is drawn from it.
            case PS_SEG_MOVETO:
            case PS_SEG_CLOSEPATH:
                break;
            case PS_SEG_LINETO:
                box.add(g->line.x0, g->line.y0);
                box.add(g->line.x0 + g->line.dx, g->line.y0 + g->line.dy);
                break;
            // The control points are taken as they are, without solving for the extremes. A Bezier
            // curve lies within the hull of its four points, so the box holds the curve but can be
            // larger.
            case PS_SEG_CURVETO:
                box.add(g->x, g->y);
                box.add(g->curve.x1, g->curve.y1);
                box.add(g->curve.x2, g->curve.y2);
                box.add(g->curve.x3, g->curve.y3);
                break;
            default:
                std::printf(">>> pathbbox unknown Segment ??? : %d\n", int(g->kind));
                break;
            }
        }
    std::fflush(stdout);
    PS_Charge_Work(env, n);
    // No point was added, as for a path of movetos only: xMin of 1e35 and xMax of -1e35 both
    // become 0, and so do the y sides, before the transform to user space.
    if (box.xMax < box.xMin) {
        box.xMin = box.xMin > 0 ? 0 : box.xMin;
        box.xMax = box.xMax < 0 ? 0 : box.xMax;
    }
    if (box.yMax < box.yMin) {
        box.yMin = box.yMin > 0 ? 0 : box.yMin;
        box.yMax = box.yMax < 0 ? 0 : box.yMax;
    }
    pushUser(env, gs, toFloat(box.xMin), toFloat(box.yMin));
    pushUser(env, gs, toFloat(box.xMax), toFloat(box.yMax));
    return nullptr;
}

PS_Item *PS_Function_pathforall(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_ARRAY, PS_TYPE_ARRAY, PS_TYPE_ARRAY, PS_TYPE_ARRAY))
        return e;
    if (!gs || !gs->hasCurrentPoint || !gs->currentSubpath)
        return PS_Error(env, "nocurrentpoint");
    // All four must be procedures, not just arrays, and they are tested while still on the stack.
    for (int32_t d = 1; d <= 4; ++d)
        if (!PS_Is_Procedure(PS_Get_Operand(env, d)))
            return PS_Error(env, "typecheck");
    // Every coordinate and procedure is pushed before any procedure runs: when they do not all
    // fit, a dropped push would leave the procedures running on wrong operands.
    int64_t numbers = 0, procedures = 0;
    for (const PS_Segment *g = gs->currentSubpath->segments; g; g = g->next) {
        switch (g->kind) {
        case PS_SEG_MOVETO:
        case PS_SEG_LINETO:
            numbers += 2;
            ++procedures;
            break;
        case PS_SEG_CURVETO:
            numbers += 6;
            ++procedures;
            break;
        case PS_SEG_CLOSEPATH:
            ++procedures;
            break;
        default:
            break;
        }
        // Stops the count early so that the casts to int32_t below cannot overflow.
        if (numbers > INT32_MAX / 2 || procedures > INT32_MAX / 2)
            break;
    }
    PS_Charge_Work(env, procedures);
    // The four procedures are popped before the numbers go on, which frees four places. A moveto,
    // two linetos and a closepath need 6 numbers, so room for 2 more, and 4 places on the exec
    // stack.
    if (!PS_Operand_Room(env, int32_t(numbers) - 4) || PS_Exec_Full(env, int32_t(procedures)))
        return PS_Error(env, "limitcheck");
    PS_Item *close = PS_Pop_Operand(env), *curve = PS_Pop_Operand(env);
    PS_Item *line = PS_Pop_Operand(env), *move = PS_Pop_Operand(env);
    // Coordinates and procedures are pushed in the same segment order, so the procedure on top of
    // the exec stack meets its own coordinates on top of the operand stack. This walk must push
    // exactly what the counting loop counted.
    for (const PS_Segment *g = gs->currentSubpath->segments; g; g = g->next) {
        switch (g->kind) {
        case PS_SEG_ARC:
            std::printf(">>> Achtung : pathforall mit arc ist nicht eingebaut\n");
            break;
        case PS_SEG_MOVETO:
            pushUser(env, gs, g->x, g->y);
            PS_Push_Exec(env, move);
            break;
        case PS_SEG_LINETO:
            pushUser(env, gs, g->line.ex, g->line.ey);
            PS_Push_Exec(env, line);
            break;
        case PS_SEG_CURVETO:
            pushUser(env, gs, g->curve.x1, g->curve.y1);
            pushUser(env, gs, g->curve.x2, g->curve.y2);
            pushUser(env, gs, g->curve.x3, g->curve.y3);
            PS_Push_Exec(env, curve);
            break;
        case PS_SEG_CLOSEPATH:
            PS_Push_Exec(env, close);
            break;
        default:
            break;
        }
    }
    std::fflush(stdout);
    // The pops handed over a reference to each procedure, and these are given back once the exec
    // stack has its entries.
    PS_Release_Item(env, &close);
    PS_Release_Item(env, &curve);
    PS_Release_Item(env, &line);
    PS_Release_Item(env, &move);
    return nullptr;
}

PS_Item *PS_Function_initclip(PS_Environment *env)
{
    if (PS_GState *gs = PS_Current_GState(env))
        PS_Free_Path(env, &gs->clipPath);
    return nullptr;
}

// Puts a copy of the current path in front of the clip subpaths already kept; no intersection is
// computed, so the list grows with each clip until initclip. The current path itself stays, and an
// empty one changes nothing.
PS_Item *PS_Function_clip(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    if (!gs || !gs->path)
        return nullptr;
    if (PS_Item *e = chargeCopy(env, gs->path))
        return e;
    PS_Subpath *copy = PS_Copy_Path(env, gs->path);
    if (env->halted) {
        PS_Free_Path(env, &copy);
        return nullptr;
    }
    // The line below writes through the last subpath of the copy, so the copy must not be null.
    if (!copy)
        return PS_Error(env, "VMerror");
    lastSubpath(copy)->next = gs->clipPath;
    gs->clipPath = copy;
    return nullptr;
}

// No fill rule is stored with the clip path, so both operators keep the same thing.
PS_Item *PS_Function_eoclip(PS_Environment *env)
{
    return PS_Function_clip(env);
}
