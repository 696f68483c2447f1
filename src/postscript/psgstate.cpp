/*
 * Keeps drawing parameters for operators that work on an operand stack. The setters check types
 * and ranges while the operands are still on the stack, then pop them and write the state, so a
 * refused call changes nothing. The getters push values in the order the matching setter takes
 * them. Colour is held as RGB plus a derived gray, whichever colour model set it. The screen and
 * transfer operators share four procedure slots, so a procedure set through one group is what the
 * other returns. gsave and grestore stack and swap the whole state item.
 */
#include "psgstate.h"

#include "pscolor.h"
#include "pscopy.h"
#include "pserror.h"

namespace {

// Type codes combine as bits, so one mask lets an operand check accept an integer or a real.
constexpr int kNumber = PS_TYPE_INTEGER | PS_TYPE_REAL;

void pushReal(PS_Environment *env, float v)
{
    PS_Push_Operand(env, PS_Create_Real_Item(env, v));
}

void pushInteger(PS_Environment *env, int32_t v)
{
    PS_Push_Operand(env, PS_Create_Integer_Item(env, v));
}

// The caller must have checked the operand's type. The value is read before the release because
// the release may free the item.
float popNumber(PS_Environment *env)
{
    PS_Item *n = PS_Pop_Operand(env);
    const float v = PS_Number_Value(n);
    PS_Release_Item(env, &n);
    return v;
}

// An executable array counts as a procedure; a literal array has the same type code, which is why
// the setters need this test after PS_Check_Operands. A null item answers false.
bool isProcedure(const PS_Item *item)
{
    return item && item->type == PS_TYPE_ARRAY && item->executable == 1;
}

// The new item gains its reference before the old one loses its own, so storing the item that the
// slot already holds cannot free it in between. The slot keeps a reference of its own; the caller
// still has to release the one it got from a pop.
void replace(PS_Environment *env, PS_Item *&slot, PS_Item *item)
{
    PS_Ref_Item(item);
    PS_Release_Item(env, &slot);
    slot = item;
}

// A procedure slot that is empty answers with a new empty procedure.
void pushProcedure(PS_Environment *env, PS_Item *proc)
{
    if (proc) {
        PS_Push_Operand(env, proc);
        return;
    }
    // The new array is not stored in the slot, so the slot stays empty and the next call builds
    // another one.
    PS_Item *empty = PS_Create_Array_Item(env, 0);
    if (empty)
        empty->executable = 1;
    PS_Push_Operand(env, empty);
}

// The colour setters all end here, which keeps the stored gray in step with red, green and blue.
// Writing a component directly would leave currentgray with a stale value.
void setColor(PS_GState *gs, float r, float g, float b)
{
    gs->red = r, gs->green = g, gs->blue = b;
    gs->gray = PS_Gray_Of_RGB(r, g, b);
}

// The operand is read in place and tested first, and popped only once it is accepted, so it is
// still on the stack when the rangecheck is raised. A null valid means that any number will do.
PS_Item *setNumber(PS_Environment *env, float PS_GState::*field, bool (*valid)(float))
{
    if (PS_Item *e = PS_Check_Operands(env, kNumber))
        return e;
    const float v = PS_Number_Value(PS_Get_Operand(env, 1));
    if (valid && !valid(v))
        return PS_Error(env, "rangecheck");
    PS_Current_GState(env)->*field = popNumber(env);
    return nullptr;
}

PS_Item *setSmallInteger(PS_Environment *env, int32_t PS_GState::*field)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_INTEGER))
        return e;
    const int32_t v = PS_Get_Operand(env, 1)->value.integer;
    // The codes 0, 1 and 2 are accepted, which serves both line caps and line joins; 3 or -1 gives
    // a rangecheck before the state is touched.
    if (v < 0 || v > 2)
        return PS_Error(env, "rangecheck");
    PS_Current_GState(env)->*field = v;
    PS_Item *n = PS_Pop_Operand(env);
    PS_Release_Item(env, &n);
    return nullptr;
}

// The procedure goes into the environment and not into the graphics state, so gsave does not copy
// it and grestore does not bring an earlier one back.
PS_Item *setEnvironmentProcedure(PS_Environment *env, PS_Item *PS_Environment::*field)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_ARRAY))
        return e;
    if (!isProcedure(PS_Get_Operand(env, 1)))
        return PS_Error(env, "typecheck");
    PS_Item *p = PS_Pop_Operand(env);
    replace(env, env->*field, p);
    PS_Release_Item(env, &p);
    return nullptr;
}

PS_Item *pushColorParts(PS_Environment *env, float a, float b, float c)
{
    pushReal(env, a);
    pushReal(env, b);
    pushReal(env, c);
    return nullptr;
}

} // namespace

// The copy goes onto the stack while the current item stays in use, so later setters change the
// current item and leave the saved one alone.
PS_Item *PS_Function_gsave(PS_Environment *env)
{
    PS_Item *copy = PS_Copy_Item(env, env->currentGState);
    PS_Ref_Item(copy);
    PS_Push_GState_Stack(env, copy);
    PS_Release_Item(env, &copy);
    return nullptr;
}

// The popped item becomes the current state and brings its reference with it, so no further
// reference is taken. With an empty stack the current state stays as it is.
PS_Item *PS_Function_grestore(PS_Environment *env)
{
    PS_Item *saved = PS_Pop_GState_Stack(env);
    if (saved) {
        PS_Release_Item(env, &env->currentGState);
        env->currentGState = saved;
    }
    return nullptr;
}

// Pops down to the oldest saved state: after three calls of gsave the loop runs three times and
// ends with the state the first one saved.
PS_Item *PS_Function_grestoreall(PS_Environment *env)
{
    while (PS_Stack_Height(env->gstateStack) > 0)
        PS_Function_grestore(env);
    return nullptr;
}

PS_Item *PS_Function_initgraphics(PS_Environment *env)
{
    // llx, urx, lly, ury.
    env->BoundingBox[0] = env->BoundingBox[2] = 3.37e38f;
    // The lower bounds start huge and the upper bounds tiny, so the box starts inverted, with llx
    // above urx and lly above ury, and encloses no point yet.
    env->BoundingBox[1] = env->BoundingBox[3] = 8.43e-37f;
    if (env->gstateStack)
        PS_Init_GState(env, PS_Current_GState(env));
    return nullptr;
}

PS_Item *PS_Function_setlinewidth(PS_Environment *env)
{
    return setNumber(env, &PS_GState::lineWidth, nullptr);
}

PS_Item *PS_Function_currentlinewidth(PS_Environment *env)
{
    pushReal(env, PS_Current_GState(env)->lineWidth);
    return nullptr;
}

PS_Item *PS_Function_setlinecap(PS_Environment *env)
{
    return setSmallInteger(env, &PS_GState::lineCap);
}

PS_Item *PS_Function_currentlinecap(PS_Environment *env)
{
    pushInteger(env, PS_Current_GState(env)->lineCap);
    return nullptr;
}

PS_Item *PS_Function_setlinejoin(PS_Environment *env)
{
    return setSmallInteger(env, &PS_GState::lineJoin);
}

PS_Item *PS_Function_currentlinejoin(PS_Environment *env)
{
    pushInteger(env, PS_Current_GState(env)->lineJoin);
    return nullptr;
}

PS_Item *PS_Function_setmiterlimit(PS_Environment *env)
{
    // A limit of exactly 1 passes and 0.5 gives a rangecheck; a NaN fails the comparison too.
    return setNumber(env, &PS_GState::miterLimit, [](float v) { return v >= 1; });
}

PS_Item *PS_Function_currentmiterlimit(PS_Environment *env)
{
    pushReal(env, PS_Current_GState(env)->miterLimit);
    return nullptr;
}

PS_Item *PS_Function_setdash(PS_Environment *env)
{
    // Types are listed from the top of the stack down: the offset is operand 1 and the array
    // operand 2.
    if (PS_Item *e = PS_Check_Operands(env, kNumber, PS_TYPE_ARRAY))
        return e;
    PS_Item *array = PS_Get_Operand(env, 2);
    // The elements are numbered from 1 and must be integers above zero: [3 2] passes, [3 0] gives
    // a rangecheck and [1.5] a typecheck. An empty array passes because the loop does not run.
    for (int32_t k = 1; k <= PS_Array_Length(array); ++k) {
        const PS_Item *d = PS_Array_Element(array, k);
        if (!d || d->type != PS_TYPE_INTEGER)
            return PS_Error(env, "typecheck");
        if (d->value.integer <= 0)
            return PS_Error(env, "rangecheck");
    }
    const float offset = popNumber(env);
    PS_Item *a = PS_Pop_Operand(env);
    PS_GState *gs = PS_Current_GState(env);
    replace(env, gs->dashArray, a);
    gs->dashOffset = offset;
    PS_Release_Item(env, &a);
    return nullptr;
}

PS_Item *PS_Function_currentdash(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    // The array is handed out as a copy, unlike the procedures, whose stored items are pushed
    // themselves.
    PS_Push_Operand(env, PS_Copy_Item(env, gs->dashArray));
    pushReal(env, gs->dashOffset);
    return nullptr;
}

PS_Item *PS_Function_setflat(PS_Environment *env)
{
    return setNumber(env, &PS_GState::flatness, [](float v) { return v > 0; });
}

PS_Item *PS_Function_currentflat(PS_Environment *env)
{
    pushReal(env, PS_Current_GState(env)->flatness);
    return nullptr;
}

PS_Item *PS_Function_setgray(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, kNumber))
        return e;
    const float v = popNumber(env);
    setColor(PS_Current_GState(env), v, v, v);
    return nullptr;
}

PS_Item *PS_Function_currentgray(PS_Environment *env)
{
    pushReal(env, PS_Current_GState(env)->gray);
    return nullptr;
}

PS_Item *PS_Function_sethsbcolor(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, kNumber, kNumber, kNumber))
        return e;
    // The declarators are initialised from left to right, so the pops run from the top of the
    // stack down: brightness, saturation, then hue. Reordering the names would swap the
    // components.
    const float v = popNumber(env), s = popNumber(env), h = popNumber(env);
    float r, g, b;
    PS_HSB_To_RGB(h, s, v, &r, &g, &b);
    setColor(PS_Current_GState(env), r, g, b);
    return nullptr;
}

PS_Item *PS_Function_currenthsbcolor(PS_Environment *env)
{
    const PS_GState *gs = PS_Current_GState(env);
    float h, s, v;
    // The parts are computed back from the stored RGB, since the operands of sethsbcolor are not
    // kept.
    PS_RGB_To_HSB(gs->red, gs->green, gs->blue, &h, &s, &v);
    return pushColorParts(env, h, s, v);
}

PS_Item *PS_Function_setrgbcolor(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, kNumber, kNumber, kNumber))
        return e;
    const float b = popNumber(env), g = popNumber(env), r = popNumber(env);
    setColor(PS_Current_GState(env), r, g, b);
    return nullptr;
}

PS_Item *PS_Function_currentrgbcolor(PS_Environment *env)
{
    const PS_GState *gs = PS_Current_GState(env);
    return pushColorParts(env, gs->red, gs->green, gs->blue);
}

PS_Item *PS_Function_setcmykcolor(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, kNumber, kNumber, kNumber, kNumber))
        return e;
    // Popped from the top down, so black comes first and cyan last. After the conversion the four
    // values are gone; the state keeps RGB and gray.
    const float k = popNumber(env), y = popNumber(env), m = popNumber(env), c = popNumber(env);
    float r, g, b;
    PS_CMYK_To_RGB(c, m, y, k, &r, &g, &b);
    setColor(PS_Current_GState(env), r, g, b);
    return nullptr;
}

PS_Item *PS_Function_currentcmykcolor(PS_Environment *env)
{
    const PS_GState *gs = PS_Current_GState(env);
    // Cyan, magenta and yellow are the complements of the stored RGB, and the fourth value is that
    // of the stored gray. Pure red (1 0 0) gives 0 1 1, followed by 1 minus its gray.
    pushColorParts(env, 1 - gs->red, 1 - gs->green, 1 - gs->blue);
    pushReal(env, 1 - gs->gray);
    return nullptr;
}

PS_Item *PS_Function_setscreen(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_ARRAY, kNumber, kNumber))
        return e;
    if (!isProcedure(PS_Get_Operand(env, 1)))
        return PS_Error(env, "typecheck");
    PS_Item *proc = PS_Pop_Operand(env);
    const float angle = popNumber(env), frequency = popNumber(env);
    PS_GState *gs = PS_Current_GState(env);
    // One screen fills the four slots, and each slot takes its own reference to the same
    // procedure; the reference from the pop is dropped after the loop.
    for (int i = 0; i < 4; ++i) {
        gs->screenFrequency[i] = frequency;
        gs->screenAngle[i] = angle;
        replace(env, gs->procedures[i], proc);
    }
    PS_Release_Item(env, &proc);
    return nullptr;
}

PS_Item *PS_Function_currentscreen(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    // Slot 3 answers for the single screen; after setcolorscreen that is the group that was
    // topmost on the stack.
    pushReal(env, gs->screenFrequency[3]);
    pushReal(env, gs->screenAngle[3]);
    pushProcedure(env, gs->procedures[3]);
    return nullptr;
}

PS_Item *PS_Function_settransfer(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_ARRAY))
        return e;
    if (!isProcedure(PS_Get_Operand(env, 1)))
        return PS_Error(env, "typecheck");
    PS_Item *proc = PS_Pop_Operand(env);
    for (PS_Item *&slot : PS_Current_GState(env)->procedures)
        replace(env, slot, proc);
    PS_Release_Item(env, &proc);
    return nullptr;
}

PS_Item *PS_Function_currenttransfer(PS_Environment *env)
{
    pushProcedure(env, PS_Current_GState(env)->procedures[3]);
    return nullptr;
}

PS_Item *PS_Function_setcolortransfer(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_ARRAY, PS_TYPE_ARRAY, PS_TYPE_ARRAY, PS_TYPE_ARRAY))
        return e;
    // The four procedures are tested before the first pop, so a bad one cannot leave some slots
    // replaced and others not.
    for (int d = 1; d <= 4; ++d)
        if (!isProcedure(PS_Get_Operand(env, d)))
            return PS_Error(env, "typecheck");
    PS_GState *gs = PS_Current_GState(env);
    // Filled from slot 3 down because the topmost operand belongs to the last slot;
    // currentcolortransfer pushes slots 0 to 3 and so restores the same order.
    for (int i = 3; i >= 0; --i) {
        PS_Item *proc = PS_Pop_Operand(env);
        replace(env, gs->procedures[i], proc);
        PS_Release_Item(env, &proc);
    }
    return nullptr;
}

PS_Item *PS_Function_currentcolortransfer(PS_Environment *env)
{
    for (PS_Item *proc : PS_Current_GState(env)->procedures)
        pushProcedure(env, proc);
    return nullptr;
}

PS_Item *PS_Function_setcolorscreen(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_ARRAY, kNumber, kNumber, PS_TYPE_ARRAY, kNumber, kNumber,
                                       PS_TYPE_ARRAY, kNumber, kNumber, PS_TYPE_ARRAY, kNumber, kNumber))
        return e;
    // The operands form four groups of frequency, angle and procedure, with the procedure on top,
    // so d takes the depths 1, 4, 7 and 10.
    for (int d = 1; d <= 12; d += 3)
        if (!isProcedure(PS_Get_Operand(env, d)))
            return PS_Error(env, "typecheck");
    PS_GState *gs = PS_Current_GState(env);
    for (int i = 3; i >= 0; --i) {
        PS_Item *proc = PS_Pop_Operand(env);
        // Within a group the angle lies above the frequency, so it has to be popped first.
        gs->screenAngle[i] = popNumber(env);
        gs->screenFrequency[i] = popNumber(env);
        replace(env, gs->procedures[i], proc);
        PS_Release_Item(env, &proc);
    }
    return nullptr;
}

PS_Item *PS_Function_currentcolorscreen(PS_Environment *env)
{
    PS_GState *gs = PS_Current_GState(env);
    for (int i = 0; i < 4; ++i) {
        pushReal(env, gs->screenFrequency[i]);
        pushReal(env, gs->screenAngle[i]);
        pushProcedure(env, gs->procedures[i]);
    }
    return nullptr;
}

PS_Item *PS_Function_setblackgeneration(PS_Environment *env)
{
    return setEnvironmentProcedure(env, &PS_Environment::blackGeneration);
}

// The default procedure is built on the first call and kept in the environment, so later calls
// push the same item. It turns values up to 0.5 into 0 and leaves larger ones alone: 0.3 becomes
// 0, 0.7 stays 0.7.
PS_Item *PS_Function_currentblackgeneration(PS_Environment *env)
{
    if (!env->blackGeneration) {
        // { dup 0.5 le { pop 0 } if }
        PS_Item *proc = PS_Create_Array_Item(env, 5);
        PS_Item *inner = PS_Create_Array_Item(env, 2);
        if (proc && inner) {
            proc->executable = inner->executable = 1;
            PS_Array_Put(env, inner, 1, PS_Create_Operator_Item(env, 2));
            PS_Array_Put(env, inner, 2, PS_Create_Integer_Item(env, 0));
            PS_Array_Put(env, proc, 1, PS_Create_Operator_Item(env, 4));
            PS_Array_Put(env, proc, 2, PS_Create_Real_Item(env, 0.5f));
            PS_Array_Put(env, proc, 3, PS_Create_Operator_Item(env, 66));
            PS_Array_Put(env, proc, 4, inner);
            PS_Array_Put(env, proc, 5, PS_Create_Operator_Item(env, 74));
            replace(env, env->blackGeneration, proc);
        } else {
            // Taking a reference and dropping it again frees whichever of the two arrays was
            // created.
            PS_Ref_Item(proc);
            PS_Ref_Item(inner);
            PS_Release_Item(env, &proc);
            PS_Release_Item(env, &inner);
        }
    }
    PS_Push_Operand(env, env->blackGeneration);
    return nullptr;
}

PS_Item *PS_Function_setundercolorremoval(PS_Environment *env)
{
    return setEnvironmentProcedure(env, &PS_Environment::undercolorRemoval);
}

PS_Item *PS_Function_currentundercolorremoval(PS_Environment *env)
{
    if (!env->undercolorRemoval) {
        PS_Item *proc = PS_Create_Array_Item(env, 0);
        if (proc)
            proc->executable = 1;
        // Unlike pushProcedure, this stores the empty procedure, so later calls return the same
        // item.
        replace(env, env->undercolorRemoval, proc);
    }
    PS_Push_Operand(env, env->undercolorRemoval);
    return nullptr;
}
