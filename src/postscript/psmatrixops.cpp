#include "psmatrixops.h"

#include "pserror.h"
#include "psmatrix.h"
#include "psopshared.h"
#include "pspath.h"

#include <cstdio>

namespace {

constexpr int kNumber = PS_TYPE_INTEGER | PS_TYPE_REAL;
constexpr int kNumberOrArray = kNumber | PS_TYPE_ARRAY;

bool isNumber(const PS_Item *item)
{
    return item && (item->type & kNumber) != 0;
}

// An element held elsewhere too (six operands that dup pushed) gets a new item: a value written
// in place would change every holder. One that only the array holds takes the value itself.
void putReal(PS_Environment *env, PS_Item *array, int32_t k, float v)
{
    PS_Item *e = PS_Array_Element(array, k);
    if (e && PS_Item_Refs(e) == 1 && (e->type == PS_TYPE_REAL || e->type == PS_TYPE_INTEGER)) {
        e->type = PS_TYPE_REAL;
        e->value.real = v;
        return;
    }
    if (PS_Item *r = PS_Create_Real_Item(env, v)) {
        PS_Ref_Item(r);
        PS_Array_Put(env, array, k, r);
        PS_Release_Item(env, &r);
    }
}

// The six element slots of a matrix array whose interval lies wholly inside its body, where
// element k (1-based) is slot k - 1; none for any other item, which takes the general path.
PS_Item **matrixSlots(const PS_Item *item)
{
    if (!item || item->type != PS_TYPE_ARRAY || !item->value.array)
        return nullptr;
    const PS_Array_Interval *iv = item->value.array;
    if (!iv->body || !iv->body->slots || iv->length != 6 || iv->start < 1 ||
        int64_t(iv->start) + 5 > int64_t(iv->body->count))
        return nullptr;
    return iv->body->slots + (iv->start - 1);
}

// putReal with the element already at hand.
void putSlotReal(PS_Environment *env, PS_Item *array, PS_Item *e, int32_t k, float v)
{
    if (int32_t(e->refs) + e->refsBeyond == 1 && (e->type == PS_TYPE_REAL || e->type == PS_TYPE_INTEGER)) {
        e->type = PS_TYPE_REAL;
        e->value.real = v;
        return;
    }
    putReal(env, array, k, v);
}

void pushReal(PS_Environment *env, float v)
{
    PS_Push_New(env, PS_Create_Real_Item(env, v));
}

// An operand that keeps a holder when the stack lets go of its `entries` references to it.
bool heldElsewhere(const PS_Item *item, int32_t entries)
{
    return item && int32_t(item->refs) + item->refsBeyond > entries;
}

// The stack's entry at index k gives its reference up (its item keeps another holder) and takes
// a new real, which the stack holds alone: the drop of that entry and a push, without the checks.
void replaceSlot(PS_Stack *s, int32_t k, PS_Item *item)
{
    PS_Item *old = s->slots[k];
    if (old->refsBeyond > 0)
        --old->refsBeyond;
    else
        --old->refs;
    s->slots[k] = item;
    PS_Ref_Item(item);
    if (s->positions)
        s->positions[k] = 0;
}

float popNumber(PS_Environment *env)
{
    PS_Item *n = PS_Pop_Operand(env);
    const float v = PS_Number_Value(n);
    PS_Release_Item(env, &n);
    return v;
}

// The operators here read and change the CTM alone, which is always current: the state is taken
// without deriving a pending inverse.
PS_GState *state(PS_Environment *env)
{
    const PS_Item *current = env ? env->currentGState : nullptr;
    return current && current->type == PS_TYPE_SAVE ? current->value.gstate : nullptr;
}

void setCTM(PS_GState *gs, const float *m)
{
    for (int i = 0; i < 9; ++i)
        gs->CTM[i] = m[i];
    PS_Update_CTM(gs);
}

void concatCTM(PS_GState *gs, const float *m)
{
    float out[9];
    PS_MTH_Mult_Matrix3(gs->CTM, m, out);
    setCTM(gs, out);
}

// The forms "operands" and "operands matrix" of translate, scale, rotate and the four mappings:
// the top is taken off; the matrix form checks the matrix, and then both forms check the
// further numbers. On failure the taken operand goes back. matrixItem is none for the number
// form; otherwise it holds the popped matrix (the caller's reference).
PS_Item *takeForm(PS_Environment *env, int numbers, PS_Item **top, bool *matrixForm)
{
    if (!state(env))
        return PS_Error(env, "undefined");
    if (PS_Item *e = PS_Check_Operands(env, kNumberOrArray))
        return e;
    *matrixForm = PS_Get_Operand(env, 1)->type == PS_TYPE_ARRAY;
    if (*matrixForm) {
        // The check converts the matrix's integers before anything else can fail.
        if (PS_Item *e = PS_MTH_Check_Matrix_Item(env, PS_Get_Operand(env, 1)))
            return e;
    }
    *top = PS_Pop_Operand(env);
    const int further = *matrixForm ? numbers : numbers - 1;
    PS_Item *e = nullptr;
    if (further == 1)
        e = PS_Check_Operands(env, kNumber);
    else if (further == 2)
        e = PS_Check_Operands(env, kNumber, kNumber);
    if (e)
        PS_Push_Back(env, *top);
    return e;
}

// The four mappings share their forms: point or distance, forward or inverse.
PS_Item *mapOperator(PS_Environment *env, bool delta, bool inverse)
{
    // The usual form, two numbers through the CTM, read on the stack; the same steps in order.
    // Two operands that only the stack holds take the results themselves.
    PS_GState *current = state(env);
    float v[2];
    if (PS_Stack *stack = current ? PS_Number_Operands(env, 2, v) : nullptr) {
        if (inverse)
            PS_Settle_CTM(current);
        const float *m = inverse ? current->inverseCTM : current->CTM;
        float x = v[0], y = v[1];
        if (delta)
            PS_MTH_Transform_Delta(&x, &y, m);
        else
            PS_MTH_Transform_Point(&x, &y, m);
        PS_Item *a = stack->slots[stack->top - 2], *b = stack->slots[stack->top - 1];
        if (PS_Takes_Real_In_Place(a) && PS_Takes_Real_In_Place(b)) {
            a->type = b->type = PS_TYPE_REAL;
            a->value.real = x;
            b->value.real = y;
            return nullptr;
        }
        // Operands held elsewhere too (a name's value, a procedure's literal) outlive the drop:
        // the new reals take their slots, as the drop and two pushes would leave them. One item
        // in both slots loses two references.
        const int32_t entries = a == b ? 2 : 1;
        if (heldElsewhere(a, entries) && heldElsewhere(b, entries)) {
            PS_Item *rx = PS_Create_Real_Item(env, x);
            PS_Item *ry = rx ? PS_Create_Real_Item(env, y) : nullptr;
            if (ry) {
                replaceSlot(stack, stack->top - 2, rx);
                replaceSlot(stack, stack->top - 1, ry);
                return nullptr;
            }
            PS_Free_Item(env, &rx);
        }
        PS_Drop_Stack_Top(env, stack, 2);
        pushReal(env, x);
        pushReal(env, y);
        return nullptr;
    }
    PS_Item *top = nullptr;
    bool matrixForm = false;
    if (PS_Item *e = takeForm(env, 2, &top, &matrixForm))
        return e;
    float m[9];
    float y;
    if (matrixForm) {
        float given[9];
        PS_MTH_Identity3(given);
        PS_MTH_Matrix_Item_To_Matrix(top, given);
        if (inverse)
            PS_MTH_Invert3(given, m);
        else
            for (int i = 0; i < 9; ++i)
                m[i] = given[i];
        PS_Release_Item(env, &top);
        y = popNumber(env);
    } else {
        PS_GState *gs = state(env);
        if (inverse)
            PS_Settle_CTM(gs);
        const float *source = inverse ? gs->inverseCTM : gs->CTM;
        for (int i = 0; i < 9; ++i)
            m[i] = source[i];
        y = PS_Number_Value(top);
        PS_Release_Item(env, &top);
    }
    float x = popNumber(env);
    if (delta)
        PS_MTH_Transform_Delta(&x, &y, m);
    else
        PS_MTH_Transform_Point(&x, &y, m);
    pushReal(env, x);
    pushReal(env, y);
    return nullptr;
}

// translate, scale and rotate: in the number form the operation is concatenated onto the CTM,
// in the matrix form onto the matrix's own contents, which is then pushed.
PS_Item *concatOperator(PS_Environment *env, int numbers, void (*build)(float *m, const float *args))
{
    // The number form with its numbers on the stack: the same steps in order, read in place.
    PS_GState *current = state(env);
    float args[2] = {0, 0};
    if (PS_Stack *stack = current ? PS_Number_Operands(env, numbers, args) : nullptr) {
        PS_Drop_Stack_Top(env, stack, numbers);
        float op[9];
        build(op, args);
        concatCTM(current, op);
        return nullptr;
    }
    PS_Item *top = nullptr;
    bool matrixForm = false;
    if (PS_Item *e = takeForm(env, numbers, &top, &matrixForm))
        return e;
    args[0] = args[1] = 0;
    if (matrixForm) {
        for (int i = numbers - 1; i >= 0; --i)
            args[i] = popNumber(env);
    } else {
        args[numbers - 1] = PS_Number_Value(top);
        PS_Release_Item(env, &top);
        for (int i = numbers - 2; i >= 0; --i)
            args[i] = popNumber(env);
    }
    float op[9];
    build(op, args);
    if (!matrixForm) {
        concatCTM(state(env), op);
        return nullptr;
    }
    float m[9], out[9];
    PS_MTH_Identity3(m);
    PS_MTH_Matrix_Item_To_Matrix(top, m);
    PS_MTH_Mult_Matrix3(m, op, out);
    PS_MTH_Matrix_To_Matrix_Item(env, out, top);
    PS_Push_Back(env, top);
    return nullptr;
}

void buildTranslate(float *m, const float *a)
{
    PS_MTH_Translate3(m, a[0], a[1]);
}

void buildScale(float *m, const float *a)
{
    PS_MTH_Scale3(m, a[0], a[1]);
}

void buildRotate(float *m, const float *a)
{
    PS_MTH_Rotate3(m, float(double(a[0]) * PS_PI / -180));
}

void writeMatrix(PS_Environment *env, const float *m, PS_Item *item)
{
    if (!item || item->type != PS_TYPE_ARRAY)
        return;
    // Adding zero turns the -0 of a cofactor's sign into 0, which prints as 0.
    const float values[6] = {m[0] + 0.0f, m[3] + 0.0f, m[1] + 0.0f, m[4] + 0.0f, m[2] + 0.0f, m[5] + 0.0f};
    if (PS_Item **slots = matrixSlots(item)) {
        for (int32_t k = 1; k <= 6; ++k)
            if (PS_Item *e = slots[k - 1]; isNumber(e))
                putSlotReal(env, item, e, k, values[k - 1]);
        return;
    }
    for (int32_t k = 1; k <= 6 && k <= PS_Array_Length(item); ++k)
        if (isNumber(PS_Array_Element(item, k)))
            putReal(env, item, k, values[k - 1]);
}

// The six elements of a matrix operand in the usual case: all reals, each held by the array
// alone, so that the check has nothing to convert and a write changes only that array. None
// otherwise.
PS_Item **ownRealSlots(const PS_Item *item)
{
    PS_Item **slots = matrixSlots(item);
    if (!slots)
        return nullptr;
    for (int k = 0; k < 6; ++k) {
        const PS_Item *e = slots[k];
        if (!e || e->type != PS_TYPE_REAL || e->refs != 1 || e->refsBeyond != 0)
            return nullptr;
    }
    return slots;
}

// defaultmatrix and currentmatrix: the operand stays where it is and receives the matrix. The
// check has made every element a real: the matrix is written without a second one.
PS_Item *fillOperand(PS_Environment *env, const float *m)
{
    const PS_Stack *stack = PS_Stack_Of(env->operandStack);
    if (PS_Item **slots = stack && stack->top > 0 ? ownRealSlots(stack->slots[stack->top - 1]) : nullptr) {
        // As writeMatrix does: adding zero turns a -0 into 0.
        const int cell[6] = {0, 3, 1, 4, 2, 5};
        for (int k = 0; k < 6; ++k)
            slots[k]->value.real = m[cell[k]] + 0.0f;
        return nullptr;
    }
    if (PS_Item *e = PS_Check_Count(env, 1))
        return e;
    PS_Item *target = PS_Get_Operand(env, 1);
    if (PS_Item *e = PS_MTH_Check_Matrix_Item(env, target))
        return e;
    writeMatrix(env, m, target);
    return nullptr;
}

} // namespace

void PS_Update_CTM(PS_GState *gs)
{
    if (gs)
        gs->ctmPending = 1;
}

void PS_Settle_CTM_Now(PS_GState *gs)
{
    gs->ctmPending = 0;
    PS_MTH_Invert3(gs->CTM, gs->inverseCTM);
    float x = gs->dx0, y = gs->dy0;
    PS_MTH_Transform_Point(&x, &y, gs->inverseCTM);
    gs->ux = x;
    gs->uy = y;
}

void PS_MTH_Transform_Items(PS_Environment *env, const PS_Item *x, const PS_Item *y, const float *m, PS_Item **ox,
                            PS_Item **oy)
{
    float px = PS_Number_Value(x), py = PS_Number_Value(y);
    PS_MTH_Transform_Point(&px, &py, m);
    *ox = PS_Create_Real_Item(env, px);
    *oy = PS_Create_Real_Item(env, py);
}

void PS_MTH_Transform_Delta_Items(PS_Environment *env, const PS_Item *x, const PS_Item *y, const float *m,
                                  PS_Item **ox, PS_Item **oy)
{
    float px = PS_Number_Value(x), py = PS_Number_Value(y);
    PS_MTH_Transform_Delta(&px, &py, m);
    *ox = PS_Create_Real_Item(env, px);
    *oy = PS_Create_Real_Item(env, py);
}

PS_Item *PS_MTH_Check_Matrix_Item(PS_Environment *env, PS_Item *item)
{
    if (!item || item->type != PS_TYPE_ARRAY)
        return PS_Error(env, "typecheck");
    if (PS_Array_Length(item) != 6)
        return PS_Error(env, "rangecheck");
    // A matrix of six reals, the usual case, needs nothing.
    if (PS_Item *const *slots = matrixSlots(item)) {
        int32_t k = 0;
        while (k < 6 && slots[k] && slots[k]->type == PS_TYPE_REAL)
            ++k;
        if (k == 6)
            return nullptr;
    }
    PS_Item *error = nullptr;
    for (int32_t k = 1; k <= 6; ++k) {
        PS_Item *e = PS_Array_Element(item, k);
        if (e && e->type == PS_TYPE_INTEGER) {
            putReal(env, item, k, float(e->value.integer));
        } else if (!isNumber(e)) {
            PS_Release_Item(env, &error);
            error = PS_Error(env, "typecheck");
        }
    }
    return error;
}

void PS_MTH_Matrix_Item_To_Matrix(const PS_Item *item, float *m)
{
    if (!item || item->type != PS_TYPE_ARRAY || !item->value.array)
        return;
    // Element k goes to cell: a, b, c, d, tx, ty in row-major order of the rows (a c tx), (b d ty).
    static const int cell[6] = {0, 3, 1, 4, 2, 5};
    if (PS_Item *const *slots = matrixSlots(item)) {
        for (int32_t k = 0; k < 6; ++k)
            if (const PS_Item *e = slots[k]; isNumber(e))
                m[cell[k]] = e->type == PS_TYPE_INTEGER ? float(e->value.integer) : e->value.real;
        m[6] = m[7] = 0;
        m[8] = 1;
        return;
    }
    for (int32_t k = 1; k <= 6 && k <= PS_Array_Length(item); ++k) {
        const PS_Item *e = PS_Array_Element(item, k);
        if (isNumber(e))
            m[cell[k - 1]] = PS_Number_Value(e);
    }
    m[6] = m[7] = 0;
    m[8] = 1;
}

void PS_MTH_Matrix_To_Matrix_Item(PS_Environment *env, const float *m, PS_Item *item)
{
    if (PS_Item *e = PS_MTH_Check_Matrix_Item(env, item)) {
        std::printf(" PS_MTH_Matrix_To_Matrix_Item Matrix invalid \n");
        PS_Release_Item(env, &e);
    }
    writeMatrix(env, m, item);
}

PS_Item *PS_Create_Identity_Matrix_Item(PS_Environment *env)
{
    PS_Item *a = PS_Create_Array_Item(env, 6);
    if (!a)
        return nullptr;
    static const float identity[6] = {1, 0, 0, 1, 0, 0};
    for (int32_t k = 1; k <= 6; ++k)
        putReal(env, a, k, identity[k - 1]);
    return a;
}

void PS_Get_Default_Matrix(PS_Environment *env, float *m)
{
    for (int i = 0; i < 9; ++i)
        m[i] = env->defaultMatrix[i];
}

void PS_Set_Default_Matrix(PS_Environment *env, const float *m)
{
    for (int i = 0; i < 9; ++i)
        env->defaultMatrix[i] = m[i];
}

PS_Item *PS_Function_matrix(PS_Environment *env)
{
    PS_Push_New(env, PS_Create_Identity_Matrix_Item(env));
    return nullptr;
}

PS_Item *PS_Function_initmatrix(PS_Environment *env)
{
    if (PS_GState *gs = state(env))
        setCTM(gs, env->defaultMatrix);
    return nullptr;
}

PS_Item *PS_Function_identmatrix(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Count(env, 1))
        return e;
    PS_Item *m = PS_Pop_Operand(env);
    PS_Item *e = PS_MTH_Check_Matrix_Item(env, m);
    if (!e) {
        float identity[9];
        PS_MTH_Identity3(identity);
        PS_MTH_Matrix_To_Matrix_Item(env, identity, m);
    }
    PS_Push_Back(env, m);
    return e;
}

PS_Item *PS_Function_defaultmatrix(PS_Environment *env)
{
    return fillOperand(env, env->defaultMatrix);
}

PS_Item *PS_Function_currentmatrix(PS_Environment *env)
{
    if (!state(env))
        return PS_Error(env, "undefined");
    return fillOperand(env, state(env)->CTM);
}

PS_Item *PS_Function_setmatrix(PS_Environment *env)
{
    if (!state(env))
        return PS_Error(env, "undefined");
    PS_Stack *stack = PS_Stack_Of(env->operandStack);
    if (const PS_Item *const *slots = stack && stack->top > 0 ? matrixSlots(stack->slots[stack->top - 1]) : nullptr) {
        // Six reals, the usual matrix: read in place, the operand then dropped.
        float ctm[9];
        static const int cell[6] = {0, 3, 1, 4, 2, 5};
        int k = 0;
        while (k < 6 && slots[k] && slots[k]->type == PS_TYPE_REAL) {
            ctm[cell[k]] = slots[k]->value.real;
            ++k;
        }
        if (k == 6) {
            ctm[6] = ctm[7] = 0;
            ctm[8] = 1;
            setCTM(state(env), ctm);
            PS_Drop_Stack_Top(env, stack, 1);
            return nullptr;
        }
    }
    if (PS_Item *e = PS_Check_Count(env, 1))
        return e;
    PS_Item *m = PS_Pop_Operand(env);
    if (PS_Item *e = PS_MTH_Check_Matrix_Item(env, m)) {
        PS_Push_Back(env, m);
        return e;
    }
    float ctm[9];
    PS_MTH_Identity3(ctm);
    PS_MTH_Matrix_Item_To_Matrix(m, ctm);
    setCTM(state(env), ctm);
    PS_Release_Item(env, &m);
    return nullptr;
}

PS_Item *PS_Function_translate(PS_Environment *env)
{
    return concatOperator(env, 2, buildTranslate);
}

PS_Item *PS_Function_scale(PS_Environment *env)
{
    return concatOperator(env, 2, buildScale);
}

PS_Item *PS_Function_rotate(PS_Environment *env)
{
    return concatOperator(env, 1, buildRotate);
}

PS_Item *PS_Function_concat(PS_Environment *env)
{
    if (!state(env))
        return PS_Error(env, "undefined");
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_ARRAY))
        return e;
    PS_Item *m = PS_Pop_Operand(env);
    if (PS_Item *e = PS_MTH_Check_Matrix_Item(env, m)) {
        PS_Push_Back(env, m);
        return e;
    }
    float given[9];
    PS_MTH_Identity3(given);
    PS_MTH_Matrix_Item_To_Matrix(m, given);
    concatCTM(state(env), given);
    PS_Release_Item(env, &m);
    return nullptr;
}

PS_Item *PS_Function_concatmatrix(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_ARRAY, PS_TYPE_ARRAY, PS_TYPE_ARRAY))
        return e;
    PS_Item *m3 = PS_Pop_Operand(env), *m2 = PS_Pop_Operand(env), *m1 = PS_Pop_Operand(env);
    PS_Item *e = nullptr;
    for (PS_Item *m : {m1, m2, m3})
        if (PS_Item *f = PS_MTH_Check_Matrix_Item(env, m)) {
            if (e)
                PS_Release_Item(env, &f);
            else
                e = f;
        }
    if (e) {
        PS_Push_Back(env, m1);
        PS_Push_Back(env, m2);
        PS_Push_Back(env, m3);
        return e;
    }
    float a[9], b[9], out[9];
    PS_MTH_Identity3(a);
    PS_MTH_Identity3(b);
    PS_MTH_Matrix_Item_To_Matrix(m1, a);
    PS_MTH_Matrix_Item_To_Matrix(m2, b);
    // m1 applied first: with column vectors the product is M2 * M1.
    PS_MTH_Mult_Matrix3(b, a, out);
    PS_MTH_Matrix_To_Matrix_Item(env, out, m3);
    PS_Release_Item(env, &m1);
    PS_Release_Item(env, &m2);
    PS_Push_Back(env, m3);
    return nullptr;
}

PS_Item *PS_Function_transform(PS_Environment *env)
{
    return mapOperator(env, false, false);
}

PS_Item *PS_Function_dtransform(PS_Environment *env)
{
    return mapOperator(env, true, false);
}

PS_Item *PS_Function_itransform(PS_Environment *env)
{
    return mapOperator(env, false, true);
}

PS_Item *PS_Function_idtransform(PS_Environment *env)
{
    return mapOperator(env, true, true);
}

PS_Item *PS_Function_invertmatrix(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_ARRAY, PS_TYPE_ARRAY))
        return e;
    PS_Item *m2 = PS_Pop_Operand(env), *m1 = PS_Pop_Operand(env);
    PS_Item *e = PS_MTH_Check_Matrix_Item(env, m2);
    if (PS_Item *f = PS_MTH_Check_Matrix_Item(env, m1)) {
        if (e)
            PS_Release_Item(env, &f);
        else
            e = f;
    }
    if (e) {
        PS_Push_Back(env, m1);
        PS_Push_Back(env, m2);
        return e;
    }
    float a[9], out[9];
    PS_MTH_Identity3(a);
    PS_MTH_Matrix_Item_To_Matrix(m1, a);
    PS_MTH_Invert3(a, out);
    PS_MTH_Matrix_To_Matrix_Item(env, out, m2);
    PS_Release_Item(env, &m1);
    PS_Push_Back(env, m2);
    return nullptr;
}
