#include "psexec.h"

#include "psdict.h"
#include "psdump.h"
#include "pserror.h"
#include "psfile.h"
#include "psoperators.h"
#include "psopcodes.h"
#include "psopshared.h"
#include "pspath.h"
#include "psscan.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Past this many error runs inside one another the error object is dropped: errordict could no
// longer be pushed, and popping it would take a dictionary that the run did not push.
constexpr int kMaxErrorNesting = 32;
int errorNesting = 0;

uint16_t positionOf(PS_Environment *env)
{
    int16_t *p = PS_Stack_Position(env->execStack, 1);
    return p ? uint16_t(*p) : 0;
}

void setPosition(PS_Environment *env, uint16_t v)
{
    if (int16_t *p = PS_Stack_Position(env->execStack, 1))
        *p = int16_t(v);
}

void popAndRelease(PS_Environment *env)
{
    PS_Item *top = PS_Pop_Exec(env);
    PS_Release_Item(env, &top);
}

PS_Item *dumpStackOperator(PS_Environment *env, PS_Item *stack, const char *title)
{
    std::printf("---------- %s >>>>>>>>>>\n", title);
    std::fflush(stdout);
    PS_Dump_Stack(stack, 2);
    std::printf("<<<<<<<<<< %s ----------\n", title);
    std::fflush(stdout);
    return nullptr;
}

PS_Item *dumpdictOperator(PS_Environment *env)
{
    std::printf("---------- DICT >>>>>>>>>>\n");
    std::fflush(stdout);
    PS_Item *e = PS_Check_Operands(env, PS_TYPE_DICT);
    if (!e) {
        PS_Item *d = PS_Pop_Operand(env);
        PS_Dump_Dict(d, 2);
        PS_Release_Item(env, &d);
    } else {
        PS_Push_Operand(env, PS_Create_Exec_Name_Item(env, PS_String("dumpdict")));
    }
    std::printf("<<<<<<<<<< DICT ----------\n");
    std::fflush(stdout);
    return e;
}

// The name the dispatcher pushes as the offending command; none for the operators that never
// push one.
const char *offendingName(int32_t opcode)
{
    switch (opcode) {
    case 79:
        return "exit";
    case 241:
        return "findfont";
    case 253:
        return "standardencoding";
    case 8: case 80: case 84: case 85: case 134: case 135: case 169: case 184: case 195: case 197: case 200:
    case 203: case 205: case 227: case 234: case 238: case 252:
        return nullptr;
    default:
        return PS_Opcode_Name(opcode);
    }
}

// Calls an operator's function; an error it raises comes with its offending name pushed.
PS_HOT_INLINE PS_Item *callWithOffendingName(PS_Environment *env, int32_t opcode, PS_Operator_Function f)
{
    PS_Item *e = f(env);
    if (e)
        if (const char *name = offendingName(opcode))
            PS_Push_Operand(env, PS_Create_Exec_Name_Item(env, PS_String(name)));
    return e;
}

// add, sub and mul with a real operand, as the operators compute it: through doubles, rounded
// to a float, in the deeper operand when only the stack holds it, else in a new real.
bool quickReal(PS_Environment *env, PS_Stack *s, int32_t opcode, PS_Operator_Function f, PS_Item *a, PS_Item *b)
{
    constexpr uint16_t number = PS_TYPE_INTEGER | PS_TYPE_REAL;
    if (!(a->type & number) || !(b->type & number))
        return false;
    if (!((opcode == 12 && f == PS_Function_add) || (opcode == 17 && f == PS_Function_sub) ||
          (opcode == 16 && f == PS_Function_mul)))
        return false;
    const double x = double(a->type == PS_TYPE_INTEGER ? float(a->value.integer) : a->value.real);
    const double y = double(b->type == PS_TYPE_INTEGER ? float(b->value.integer) : b->value.real);
    const float r = float(opcode == 12 ? x + y : opcode == 17 ? x - y : x * y);
    if (a->refs == 1 && a->refsBeyond == 0 && a->executable == 0 && a->access == 0 && !a->function) {
        a->type = PS_TYPE_REAL;
        a->value.real = r;
        --s->top;
        s->slots[s->top] = nullptr;
        PS_Release_Item(env, &b);
        return true;
    }
    for (int k = 0; k < 2; ++k) {
        --s->top;
        PS_Item *top = s->slots[s->top];
        s->slots[s->top] = nullptr;
        PS_Release_Item(env, &top);
    }
    PS_Push_Operand(env, PS_Create_Real_Item(env, r));
    return true;
}

// The arithmetic, exch and pop on their usual operands, done on the stack itself: the
// deeper operand of two numbers takes the result when only the stack holds it (a plain item,
// so the same to every holder there is). Anything else (another type, too few operands, a
// division by zero, a function registered in place of the built-in one) is left to the
// operator's own function, which gives the same result the long way or raises the error.
bool quickOperator(PS_Environment *env, int32_t opcode, PS_Operator_Function f)
{
    PS_Stack *s = PS_Stack_Of(env->operandStack);
    if (!s)
        return false;
    switch (opcode) {
    case 12: case 14: case 15: case 16: case 17: {
        if (s->top < 2)
            return false;
        PS_Item *b = s->slots[s->top - 1], *a = s->slots[s->top - 2];
        if (!a || !b)
            return false;
        if (a->type != PS_TYPE_INTEGER || b->type != PS_TYPE_INTEGER)
            return opcode != 14 && opcode != 15 && quickReal(env, s, opcode, f, a, b);
        if (a->refs != 1 || a->refsBeyond != 0 || a->executable != 0 || a->access != 0 || a->function)
            return false;
        const uint32_t x = uint32_t(a->value.integer), y = uint32_t(b->value.integer);
        int32_t r;
        if (opcode == 12 && f == PS_Function_add) {
            r = int32_t(x + y);
        } else if (opcode == 17 && f == PS_Function_sub) {
            r = int32_t(x - y);
        } else if (opcode == 16 && f == PS_Function_mul) {
            r = int32_t(x * y);
        } else if ((opcode == 14 && f == PS_Function_idiv) || (opcode == 15 && f == PS_Function_mod)) {
            if (y == 0)
                return false;
            // The most negative integer by -1 wraps: the quotient is itself and the remainder 0.
            const int64_t p = int64_t(a->value.integer), q = int64_t(b->value.integer);
            r = opcode == 15 ? int32_t(p % q) : int32_t(uint32_t(uint64_t(p / q)));
        } else {
            return false;
        }
        a->value.integer = r;
        --s->top;
        s->slots[s->top] = nullptr;
        PS_Release_Item(env, &b);
        return true;
    }
    case 3:
        if (s->top < 2 || f != PS_Function_exch)
            return false;
        std::swap(s->slots[s->top - 1], s->slots[s->top - 2]);
        return true;
    case 2: {
        if (s->top < 1 || f != PS_Function_pop)
            return false;
        --s->top;
        PS_Item *top = s->slots[s->top];
        s->slots[s->top] = nullptr;
        PS_Release_Item(env, &top);
        return true;
    }
    default:
        return false;
    }
}

// An operator's call; the dump operators and errors go the long way.
inline PS_Item *callOperator(PS_Environment *env, PS_Item *op)
{
    if (!op->function) {
        const int32_t opcode = op->value.opcode;
        if (opcode < 258 || opcode > 260) {
            const PS_Operator_Function f = PS_Opcode_Function(opcode);
            if (!f)
                return nullptr;
            if (opcode <= 17 && quickOperator(env, opcode, f))
                return nullptr;
            return callWithOffendingName(env, opcode, f);
        }
    }
    return PS_Execute_Operator(env, op);
}

// A procedure's name found where it was last found, standing for a built-in operator, runs the
// operator here without the name's lookup and execution: the same call callOperator makes. No
// reference is taken on the name or the operator item: neither is read once the operator runs.
// A name standing for a literal (a number, a string, a matrix) puts it onto the operand stack, as
// its execution does. False leaves the name to the general path.
PS_HOT_INLINE bool boundName(PS_Environment *env, const PS_Item *name, PS_Item **error)
{
    const PS_Found_Name &found = PS_Found_Entry(name);
    if (found.name != name || found.env != env || found.epoch != PS_Lookup_Epoch)
        return false;
    PS_Item *value = found.dict->values[found.slot];
    if (!value)
        return false;
    if (value->type != PS_TYPE_OpCode) {
        if (value->executable == 1 || value->type == PS_TYPE_PROC)
            return false;
        PS_Push_Operand(env, value);
        *error = nullptr;
        return true;
    }
    if (value->function)
        return false;
    const int32_t opcode = value->value.opcode;
    if (opcode == 129 || (opcode >= 258 && opcode <= 260))
        return false;
    const PS_Operator_Function f = PS_Opcode_Function(opcode);
    if (!f)
        return false;
    if (opcode <= 17 && quickOperator(env, opcode, f)) {
        *error = nullptr;
        return true;
    }
    *error = callWithOffendingName(env, opcode, f);
    return true;
}

bool runsAtOnce(const PS_Environment *env, const PS_Item *item)
{
    return !env->trace && env->procedureDepth <= 0 && item->type == PS_TYPE_OpCode &&
           !(item->value.opcode == 129 && !item->function);
}

// What a name stands for, executed: an operator runs at once, as it would one step later from
// the exec stack, without the push and the pop.
PS_Item *executeValue(PS_Environment *env, PS_Item *value)
{
    if (runsAtOnce(env, value))
        return callOperator(env, value);
    PS_Execute_Item(value, env);
    return nullptr;
}

PS_Item *executeName(PS_Environment *env, PS_Item *name)
{
    PS_Item *value = name->type == PS_TYPE_NAME ? PS_Load_Found(env, name) : nullptr;
    PS_Item *e = nullptr;
    if (!value)
        e = PS_Load(env, name, &value);
    if (value) {
        e = executeValue(env, value);
    } else {
        PS_Push_Operand(env, name);
        if (!e)
            e = PS_Error(env, "undefined");
    }
    PS_Release_Item(env, &value);
    return e;
}

} // namespace

void PS_Halt(PS_Environment *env)
{
    if (!env)
        return;
    env->halted = 1;
    PS_Clear_Exec_Stack(env);
}

char PS_Exec_String_Char(PS_Environment *env)
{
    PS_Item *s = PS_Get_Exec(env, 1);
    const uint16_t p = uint16_t(positionOf(env) + 1);
    setPosition(env, p);
    if (!s || s->type != PS_TYPE_STRING || p == 0 || p > PS_String_Length(s))
        return PS_EOT;
    const PS_String_Interval *iv = s->value.string;
    const char c = *iv->body->text[iv->start + p - 1];
    if (static_cast<signed char>(c) < 32 || c == 127)
        return '?';
    return c;
}

char PS_Exec_File_Char(PS_Environment *env)
{
    return PS_File_Get_Char(env, PS_Get_Exec(env, 1));
}

namespace {

// One step of the procedure on top of the exec stack, whose record the caller has.
PS_HOT_INLINE PS_Item *arrayStep(PS_Environment *env, PS_Stack *stack)
{
    if (stack->top < 1)
        return nullptr;
    PS_Item *a = stack->slots[stack->top - 1];
    if (!a)
        return nullptr;
    if (a->executable != 1) {
        PS_Item *top = PS_Pop_Exec(env);
        PS_Push_Operand(env, top);
        PS_Release_Item(env, &top);
        return nullptr;
    }
    int16_t *position = stack->positions ? &stack->positions[stack->top - 1] : nullptr;
    const uint16_t p = position ? uint16_t(*position) : 0;
    const PS_Array_Interval *iv = a->value.array;
    if (!iv || !iv->body || p < 1 || p > iv->length) {
        popAndRelease(env);
        return nullptr;
    }
    const int64_t slot = int64_t(iv->start) + p - 2;
    PS_Item *element = slot >= 0 && slot < iv->body->count ? iv->body->slots[slot] : nullptr;
    // A literal goes onto the operand stack, which holds it from then on: the procedure may go
    // with the step, but only after the push.
    if (element && (element->executable != 1 || element->type == PS_TYPE_ARRAY) && p != UINT16_MAX) {
        *position = int16_t(uint16_t(p + 1));
        PS_Push_Operand(env, element);
        return nullptr;
    }
    if (element && element->type == PS_TYPE_NAME && p != UINT16_MAX && !env->trace && env->procedureDepth <= 0) {
        *position = int16_t(uint16_t(p + 1));
        PS_Item *e = nullptr;
        if (boundName(env, element, &e))
            return e;
        PS_Ref_Item(element);
        e = executeName(env, element);
        PS_Release_Item(env, &element);
        return e;
    }
    // A position that would wrap past 16 bits ends the procedure instead of restarting it.
    if (p == UINT16_MAX) {
        PS_Ref_Item(element);
        popAndRelease(env);
    } else {
        *position = int16_t(uint16_t(p + 1));
        PS_Ref_Item(element);
    }
    PS_Item *e = nullptr;
    if (element) {
        if (element->executable != 1 || element->type == PS_TYPE_ARRAY)
            PS_Push_Operand(env, element);
        else if (element->type == PS_TYPE_NAME && !env->trace && env->procedureDepth <= 0)
            // Looked up here instead of one step later from the exec stack.
            e = executeName(env, element);
        else if (runsAtOnce(env, element))
            e = callOperator(env, element);
        else
            PS_Execute_Item(element, env);
    }
    PS_Release_Item(env, &element);
    return e;
}

} // namespace

PS_Item *PS_Exec_Array_Step(PS_Environment *env)
{
    PS_Stack *stack = env->execStack && env->execStack->value.stack ? env->execStack->value.stack : nullptr;
    return stack ? arrayStep(env, stack) : nullptr;
}

PS_Item *PS_Exec_String_Step(PS_Environment *env)
{
    PS_Item *s = PS_Get_Exec(env, 1);
    const uint16_t p = positionOf(env);
    if (!s || !s->value.string || !s->value.string->body || p < 1 || p > PS_String_Length(s)) {
        popAndRelease(env);
        return nullptr;
    }
    const PS_String_Interval *iv = s->value.string;
    char c = *iv->body->text[iv->start + p - 1];
    PS_Item *token = nullptr;
    // The held reference keeps the string while the scanner reads it.
    PS_Ref_Item(s);
    PS_Scan_Token(env, c, token, PS_Exec_String_Char);
    PS_Release_Item(env, &s);
    if (token) {
        PS_Ref_Item(token);
        PS_Execute_Item(token, env);
        PS_Release_Item(env, &token);
    }
    return nullptr;
}

namespace {

// A name's operator for the next step (see fileStep), or the name made and executed.
void runName(PS_Environment *env, const PS_Bare_Name &bare, PS_Item **pending)
{
    PS_Item *value = PS_Load_Text(env, bare.text, bare.length);
    if (value && runsAtOnce(env, value)) {
        *pending = value;
        return;
    }
    PS_Release_Item(env, &value);
    env->tokenBuffer.setLength(0);
    env->tokenBuffer.append(bare.text, bare.length);
    PS_Item *token = PS_Create_Exec_Name_Item(env, env->tokenBuffer);
    if (token) {
        PS_Ref_Item(token);
        PS_Execute_Item(token, env);
        PS_Release_Item(env, &token);
    }
}

// One token of the file on top of the exec stack. With pending, a name that the name step would
// find standing for an operator it runs at once is not made and pushed: its operator goes into
// *pending, held, for the run loop's next step to call, as the name step would have after the
// step hook. Anything else (a full exec stack, where the push would be dropped, a trace, a
// procedure being read) makes the name and pushes it as before.
PS_Item *fileStep(PS_Environment *env, PS_Item **pending)
{
    PS_Item *f = PS_Get_Exec(env, 1);
    PS_File_Record *r = PS_File_Of(f);
    if (env->progressHook && r && r->byteCount > 0 && r->stream)
        env->progressHook(int(r->stream->position * 100.0 / r->byteCount), r);
    const int16_t stored = PS_Stack_Position(env->execStack, 1) ? *PS_Stack_Position(env->execStack, 1) : 0;
    char c = stored > 1 ? char(stored) : ' ';
    if (c == PS_EOT) {
        popAndRelease(env);
        return nullptr;
    }
    PS_Item *token = nullptr;
    PS_Bare_Name bare{nullptr, 0};
    PS_Ref_Item(f);
    if (pending && !env->trace && env->procedureDepth <= 0 && !PS_Exec_Full(env))
        PS_Scan_Token_Or_Name(env, c, token, PS_Exec_File_Char, &bare);
    else
        PS_Scan_Token(env, c, token, PS_Exec_File_Char);
    // The entry may be gone when an operator of a DSC resource emptied the stack.
    const bool kept = PS_Get_Exec(env, 1) == f;
    if (kept)
        if (int16_t *pos = PS_Stack_Position(env->execStack, 1))
            *pos = int16_t(static_cast<signed char>(c));
    PS_Release_Item(env, &f);
    if (bare.length > 0) {
        if (kept) {
            runName(env, bare, pending);
            return nullptr;
        }
        env->tokenBuffer.setLength(0);
        env->tokenBuffer.append(bare.text, bare.length);
        token = PS_Create_Exec_Name_Item(env, env->tokenBuffer);
    }
    // A number, as PS_Execute_Item would put it, without the reference taken and given back.
    if (token && (token->type & (PS_TYPE_INTEGER | PS_TYPE_REAL)) && !env->trace && token->executable != 1) {
        PS_Push_Operand(env, token);
        return nullptr;
    }
    if (token) {
        PS_Ref_Item(token);
        PS_Execute_Item(token, env);
        PS_Release_Item(env, &token);
    }
    return nullptr;
}

// fileStep's token read without its lookups where the file on top of the exec stack (stack's top
// entry, f) has a plain stream and no hook or trace watches: false leaves the token, with the
// white space before it read, to fileStep. Nothing a number's or a name's characters do runs
// code, so the file stays on top.
PS_HOT_INLINE bool quickFileStep(PS_Environment *env, PS_Stack *stack, PS_Item *f, PS_Item **pending)
{
    if (env->progressHook || env->trace || !stack->positions)
        return false;
    PS_File_Record *r = PS_File_Of(f);
    PS_Input_Stream *in = r && !r->eexecActive ? r->stream : nullptr;
    if (!in || !in->good)
        return false;
    int16_t &stored = stack->positions[stack->top - 1];
    char c = stored > 1 ? char(stored) : ' ';
    if (c == PS_EOT)
        return false;
    PS_Bare_Name bare{nullptr, 0};
    PS_Item *token = nullptr;
    const bool names = env->procedureDepth <= 0 && stack->top < stack->capacity;
    const int32_t kind = PS_Scan_Plain_Token(env, in, c, token, names ? &bare : nullptr);
    stored = int16_t(static_cast<signed char>(c));
    if (kind == 0)
        return false;
    if (kind == 2) {
        runName(env, bare, pending);
    } else if (token && (token->type & (PS_TYPE_INTEGER | PS_TYPE_REAL)) && token->executable != 1) {
        PS_Push_Operand(env, token);
    } else if (token) {
        PS_Ref_Item(token);
        PS_Execute_Item(token, env);
        PS_Release_Item(env, &token);
    }
    return true;
}

} // namespace

PS_Item *PS_Exec_File_Step(PS_Environment *env)
{
    return fileStep(env, nullptr);
}

PS_Item *PS_Exec_Name_Step(PS_Environment *env)
{
    PS_Item *name = PS_Pop_Exec(env);
    PS_Item *e = executeName(env, name);
    PS_Release_Item(env, &name);
    return e;
}

PS_Item *PS_Exec_Operator_Step(PS_Environment *env)
{
    PS_Item *op = PS_Pop_Exec(env);
    PS_Item *e = PS_Execute_Operator(env, op);
    PS_Release_Item(env, &op);
    return e;
}

void PS_Execute_Item(PS_Item *item, PS_Environment *env)
{
    if (env->trace) {
        std::printf("E> \n");
        PS_Print_Item(item, 0);
        std::printf("\n");
        std::fflush(stdout);
    }
    if (!item)
        return;
    if (item->type == PS_TYPE_PROC) {
        ++env->procedureDepth;
        PS_Push_Operand(env, item);
    } else if (item->type == PS_TYPE_OpCode && item->value.opcode == 129 && !item->function) {
        --env->procedureDepth;
        PS_Push_Exec(env, item);
    } else if (item->type == PS_TYPE_OpCode) {
        if (env->procedureDepth <= 0)
            PS_Push_Exec(env, item);
        else
            PS_Push_Operand(env, item);
    } else if (item->executable == 1 && env->procedureDepth <= 0) {
        PS_Push_Exec(env, item);
    } else {
        PS_Push_Operand(env, item);
    }
}

PS_Item *PS_Execute_Operator(PS_Environment *env, PS_Item *op)
{
    if (!op)
        return nullptr;
    if (op->function) {
        PS_Item *e = op->function(env);
        if (e)
            PS_Push_Operand(env, PS_Create_Exec_Name_Item(env, PS_String("user defined")));
        return e;
    }
    const int32_t opcode = op->value.opcode;
    switch (opcode) {
    case 258:
        return dumpStackOperator(env, env->execStack, "EXEC");
    case 259:
        return dumpStackOperator(env, env->operandStack, "OPER");
    case 260:
        return dumpdictOperator(env);
    default:
        break;
    }
    const PS_Operator_Function f = PS_Opcode_Function(opcode);
    if (!f)
        return nullptr;
    return callWithOffendingName(env, opcode, f);
}

void PS_Handle_Error(PS_Environment *env, PS_Item *error)
{
    if (!error)
        return;
    if (env->inStopped) {
        PS_Item *top = PS_Pop_Operand(env);
        PS_Release_Item(env, &top);
        PS_Item *e = PS_Function_stop(env);
        PS_Release_Item(env, &e);
    } else if (errorNesting < kMaxErrorNesting) {
        if (env->errorHook)
            env->errorHook(env, env->errorName);
        const uint8_t trace = env->trace;
        env->trace = 0;
        ++errorNesting;
        // On a full exec stack the handler's push would be dropped and the run below would run
        // the caller's own entries in a nested run: the error is dropped instead.
        if (env->errordict && !PS_Exec_Full(env)) {
            const int32_t dicts = PS_Stack_Height(env->dictStack);
            PS_Push_Dict(env, env->errordict);
            const bool pushed = PS_Stack_Height(env->dictStack) > dicts;
            PS_Push_Exec(env, error);
            PS_Run(env);
            // Only the dictionary this run pushed is popped: a full stack keeps its own.
            if (pushed && PS_Stack_Height(env->dictStack) > dicts && PS_Get_Dict(env, 1) == env->errordict) {
                PS_Item *d = PS_Pop_Dict(env);
                PS_Release_Item(env, &d);
            }
        } else {
            PS_Print_Item(error, 3);
            PS_Item *top = PS_Pop_Operand(env);
            PS_Print_Item(top, 3);
            PS_Release_Item(env, &top);
        }
        --errorNesting;
        env->trace = trace;
    }
    PS_Release_Item(env, &error);
}

namespace {

// The callers of a run that hold the graphics state across it read its inverse and user-space
// current point directly once it ends.
void settleState(PS_Environment *env)
{
    if (env->currentGState && env->currentGState->type == PS_TYPE_SAVE)
        PS_Settle_CTM(env->currentGState->value.gstate);
}

void runSteps(PS_Environment *env);

// The operator of a name the last file step read, to run as the next step: that file is still on
// top, only the step hook having run in between. Taken before the operator runs, so a run
// nested inside it starts with none.
PS_Item *pendingOperator = nullptr;

} // namespace

void PS_Run(PS_Environment *env)
{
    if (!env)
        return;
    runSteps(env);
    settleState(env);
}

namespace {

void runSteps(PS_Environment *env)
{
    if (env->halted) {
        PS_Clear_Exec_Stack(env);
        return;
    }
    // The exec stack's record is made with the environment and never replaced.
    PS_Stack *stack = PS_Stack_Of(env->execStack);
    const int32_t h = stack ? stack->top : 0;
    if (h < 1)
        return;
    while (stack->top >= h) {
        PS_Item *top = stack->slots[stack->top - 1];
        PS_Item *e = nullptr;
        switch (top->type) {
        case PS_TYPE_ARRAY:
            e = arrayStep(env, stack);
            break;
        case PS_TYPE_STRING:
            e = PS_Exec_String_Step(env);
            break;
        case PS_TYPE_NAME:
            e = PS_Exec_Name_Step(env);
            break;
        case PS_TYPE_OpCode:
            e = PS_Exec_Operator_Step(env);
            break;
        case PS_TYPE_FILE:
            if (pendingOperator) {
                PS_Item *op = pendingOperator;
                pendingOperator = nullptr;
                e = callOperator(env, op);
                PS_Release_Item(env, &op);
            } else if (!quickFileStep(env, stack, top, &pendingOperator)) {
                e = fileStep(env, &pendingOperator);
            }
            break;
        default: {
            PS_Item *other = PS_Pop_Exec(env);
            PS_Push_Operand(env, other);
            PS_Release_Item(env, &other);
            break;
        }
        }
        if (e)
            PS_Handle_Error(env, e);
        if (env->stepHook)
            env->stepHook();
        if (env->halted) {
            PS_Release_Item(env, &pendingOperator);
            PS_Clear_Exec_Stack(env);
            return;
        }
    }
}

} // namespace
