#include "psoperators.h"

#include "psdict.h"
#include "pserror.h"
#include "psexec.h"
#include "psfile.h"
#include "psgstate.h"
#include "psopcodes.h"

#include <cstdio>

namespace {

void pushBack(PS_Environment *env, PS_Item *&item)
{
    PS_Push_Operand(env, item);
    PS_Release_Item(env, &item);
}

void drop(PS_Environment *env)
{
    PS_Item *top = PS_Pop_Operand(env);
    PS_Release_Item(env, &top);
}

bool isProcedure(const PS_Item *item)
{
    return item && item->type == PS_TYPE_ARRAY && item->executable == 1;
}

// Gathers the operands above the nearest marker of the type into a new array.
PS_Item *gather(PS_Environment *env, uint16_t marker, int32_t executable)
{
    int32_t n = 0;
    const int32_t height = PS_Stack_Height(env->operandStack);
    while (n < height && PS_Get_Operand(env, n + 1)->type != marker)
        ++n;
    if (n == height)
        return PS_Error(env, "unmatchedmark");
    PS_Item *array = PS_Create_Array_Item(env, n);
    if (!array)
        return PS_Error(env, "VMerror");
    for (int32_t k = n; k >= 1; --k) {
        PS_Item *e = PS_Pop_Operand(env);
        PS_Array_Put(env, array, k, e);
        PS_Release_Item(env, &e);
    }
    drop(env);
    array->executable = executable;
    PS_Push_Operand(env, array);
    return nullptr;
}

PS_Operator_Function table[PS_OP_LAST + 1];

void fillTable()
{
    for (int op = 2; op <= PS_OP_LAST; ++op)
        table[op] = PS_Function_Not_Built;
    const struct {
        const char *name;
        PS_Operator_Function f;
    } entries[] = {
        {"dict", PS_Function_dict}, {"begin", PS_Function_begin}, {"end", PS_Function_end},
        {"def", PS_Function_def}, {"errordict", PS_Function_errordict}, {"systemdict", PS_Function_systemdict},
        {"userdict", PS_Function_userdict}, {"exec", PS_Function_exec}, {"if", PS_Function_if},
        {"ifelse", PS_Function_ifelse}, {"loop", PS_Function_loop}, {"exit", PS_Function_exit},
        {"stop", PS_Function_stop}, {"stopped", PS_Function_stopped}, {"run", PS_Function_run},
        {"==", PS_Function_equalequal}, {"}", PS_Function_braceright}, {"]", PS_Function_bracketright},
        {"newpath", PS_Newpath}, {"currentpoint", PS_Function_currentpoint}, {"moveto", PS_Function_moveto},
        {"lineto", PS_Function_lineto}, {"rmoveto", PS_Function_rmoveto}, {"rlineto", PS_Function_rlineto},
        {"arc", PS_Function_arc}, {"arcn", PS_Function_arcn}, {"curveto", PS_Function_curveto},
        {"arcto", PS_Function_arcto}, {"rcurveto", PS_Function_rcurveto}, {"closepath", PS_Function_closepath},
        {"erasepage", PS_Function_erasepage}, {"fill", PS_Function_fill}, {"eofill", PS_Function_eofill},
        {"stroke", PS_Function_stroke}, {"image", PS_Function_image}, {"imagemask", PS_Function_imagemask},
        {"showpage", PS_Function_showpage}, {"FontDirectory", PS_Function_FontDirectory},
    };
    for (const auto &e : entries)
        table[PS_Opcode_Of(e.name)] = e.f;
#define PS_GSTATE_ENTRY(name) table[PS_Opcode_Of(#name)] = PS_Function_##name;
    PS_GSTATE_OPERATORS(PS_GSTATE_ENTRY)
#undef PS_GSTATE_ENTRY
    for (int op = PS_Opcode_Of("hstem"); op <= PS_Opcode_Of("eexec"); ++op)
        table[op] = PS_Function_Font_Code;
    for (int op = PS_Opcode_Of("definefont"); op <= PS_Opcode_Of("setcachelimit"); ++op)
        if (op != PS_Opcode_Of("FontDirectory"))
            table[op] = PS_Function_Font_Code;
    // The opcodes that do nothing, and the debugging ones the dispatcher runs itself.
    for (const char *name : {"epsfrun", "usertime", "type1fontlibrary", "type1fontread", "library", "copypage",
                             "banddevice", "framedevice", "nulldevice", "renderbands", "dumpexec", "dumpoper",
                             "dumpdict"})
        table[PS_Opcode_Of(name)] = nullptr;
}

} // namespace

PS_Operator_Function PS_Opcode_Function(int32_t opcode)
{
    if (!table[2])
        fillTable();
    return opcode >= 0 && opcode <= PS_OP_LAST ? table[opcode] : nullptr;
}

PS_Item *PS_Function_Not_Built(PS_Environment *env)
{
    return PS_Error(env, "undefined");
}

PS_Item *PS_Function_Font_Code(PS_Environment *env)
{
    return PS_Error(env, "invalidfont");
}

PS_Item *PS_Function_exec(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Count(env, 1))
        return e;
    PS_Item *item = PS_Pop_Operand(env);
    const uint16_t runs = PS_TYPE_ARRAY | PS_TYPE_NAME | PS_TYPE_STRING | PS_TYPE_FILE | PS_TYPE_OpCode;
    if (item->type & runs)
        PS_Push_Exec(env, item);
    else
        PS_Push_Operand(env, item);
    PS_Release_Item(env, &item);
    return nullptr;
}

PS_Item *PS_Function_if(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_ARRAY, PS_TYPE_BOOLEAN))
        return e;
    if (!isProcedure(PS_Get_Operand(env, 1)))
        return PS_Error(env, "typecheck");
    PS_Item *proc = PS_Pop_Operand(env);
    PS_Item *condition = PS_Pop_Operand(env);
    if (condition->value.boolean)
        PS_Push_Exec(env, proc);
    PS_Release_Item(env, &condition);
    PS_Release_Item(env, &proc);
    return nullptr;
}

PS_Item *PS_Function_ifelse(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_ARRAY, PS_TYPE_ARRAY, PS_TYPE_BOOLEAN))
        return e;
    if (!isProcedure(PS_Get_Operand(env, 1)) || !isProcedure(PS_Get_Operand(env, 2)))
        return PS_Error(env, "typecheck");
    PS_Item *second = PS_Pop_Operand(env);
    PS_Item *first = PS_Pop_Operand(env);
    PS_Item *condition = PS_Pop_Operand(env);
    PS_Push_Exec(env, condition->value.boolean ? first : second);
    PS_Release_Item(env, &condition);
    PS_Release_Item(env, &first);
    PS_Release_Item(env, &second);
    return nullptr;
}

PS_Item *PS_Function_loop(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_ARRAY))
        return e;
    if (!isProcedure(PS_Get_Operand(env, 1)))
        return PS_Error(env, "typecheck");
    PS_Item *proc = PS_Pop_Operand(env);
    env->exit = env->stop = 0;
    while (!env->exit && !env->stop && !env->halted) {
        PS_Push_Exec(env, proc);
        PS_Run(env);
    }
    env->exit = env->stop = 0;
    PS_Release_Item(env, &proc);
    return nullptr;
}

PS_Item *PS_Function_exit(PS_Environment *env)
{
    if (PS_Stack_Height(env->execStack) < 1)
        return PS_Error(env, "invalidexit");
    PS_Item *top = PS_Pop_Exec(env);
    PS_Release_Item(env, &top);
    env->exit = 1;
    return nullptr;
}

PS_Item *PS_Function_stop(PS_Environment *env)
{
    if (PS_Stack_Height(env->execStack) < 1)
        return PS_Error(env, "invalidexit");
    PS_Item *top = PS_Pop_Exec(env);
    PS_Release_Item(env, &top);
    env->stop = 1;
    return nullptr;
}

PS_Item *PS_Function_stopped(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Count(env, 1))
        return e;
    env->inStopped = 1;
    env->stop = 0;
    PS_Item *item = PS_Pop_Operand(env);
    PS_Push_Exec(env, item);
    PS_Run(env);
    PS_Release_Item(env, &item);
    PS_Push_Operand(env, PS_Create_Boolean_Item(env, env->stop != 0));
    env->inStopped = env->stop = 0;
    return nullptr;
}

PS_Item *PS_Function_dict(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_INTEGER))
        return e;
    const int32_t n = PS_Get_Operand(env, 1)->value.integer;
    if (n < 0 || n > PS_MAX_DICT_REQUEST)
        return PS_Error(env, "rangecheck");
    PS_Item *d = PS_Create_Dict_Item(env, n);
    if (!d)
        return PS_Error(env, "VMerror");
    drop(env);
    PS_Push_Operand(env, d);
    return nullptr;
}

PS_Item *PS_Function_begin(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_DICT))
        return e;
    const int32_t before = PS_Stack_Height(env->dictStack);
    PS_Push_Dict(env, PS_Get_Operand(env, 1));
    if (PS_Stack_Height(env->dictStack) == before)
        return PS_Error(env, "dictstackoverflow");
    drop(env);
    return nullptr;
}

PS_Item *PS_Function_end(PS_Environment *env)
{
    if (PS_Stack_Height(env->dictStack) <= 2)
        return PS_Error(env, "dictstackunderflow");
    PS_Item *d = PS_Pop_Dict(env);
    PS_Release_Item(env, &d);
    return nullptr;
}

PS_Item *PS_Function_def(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Count(env, 2))
        return e;
    PS_Item *value = PS_Pop_Operand(env);
    PS_Item *key = PS_Pop_Operand(env);
    PS_Item *e = PS_Def(env, key, value);
    if (e) {
        pushBack(env, key);
        pushBack(env, value);
    }
    PS_Release_Item(env, &key);
    PS_Release_Item(env, &value);
    return e;
}

PS_Item *PS_Function_errordict(PS_Environment *env)
{
    PS_Push_Operand(env, env->errordict);
    return nullptr;
}

PS_Item *PS_Function_systemdict(PS_Environment *env)
{
    PS_Push_Operand(env, env->systemdict);
    return nullptr;
}

PS_Item *PS_Function_userdict(PS_Environment *env)
{
    PS_Push_Operand(env, env->userdict);
    return nullptr;
}

PS_Item *PS_Function_run(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_STRING))
        return e;
    PS_Item *access = PS_Create_String_Item(env, PS_String("r"));
    PS_Ref_Item(access);
    PS_Item *file = nullptr;
    PS_Item *e = PS_Create_File_Item(env, PS_Get_Operand(env, 1), access, &file);
    PS_Release_Item(env, &access);
    if (e)
        return e;
    drop(env);
    PS_Ref_Item(file);
    PS_Push_Exec(env, file);
    PS_Run(env);
    PS_Release_Item(env, &file);
    return nullptr;
}

PS_Item *PS_Function_equalequal(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Count(env, 1))
        return e;
    drop(env);
    return nullptr;
}

PS_Item *PS_Function_braceright(PS_Environment *env)
{
    return gather(env, PS_TYPE_PROC, 1);
}

PS_Item *PS_Function_bracketright(PS_Environment *env)
{
    return gather(env, PS_TYPE_MARK, 0);
}

PS_Item *PS_Function_erasepage(PS_Environment *)
{
    return nullptr;
}

PS_Item *PS_Function_fill(PS_Environment *env)
{
    return PS_Newpath(env);
}

PS_Item *PS_Function_eofill(PS_Environment *env)
{
    return PS_Newpath(env);
}

PS_Item *PS_Function_stroke(PS_Environment *env)
{
    return PS_Newpath(env);
}

PS_Item *PS_Function_image(PS_Environment *)
{
    std::printf(">> PS_Op_image --> image-data ignored !!!\n");
    return nullptr;
}

PS_Item *PS_Function_imagemask(PS_Environment *)
{
    std::printf(">>> PS_Op_imagemask --> imagemask-data ignored !!!\n");
    return nullptr;
}

PS_Item *PS_Function_showpage(PS_Environment *env)
{
    return PS_Function_initgraphics(env);
}

PS_Item *PS_Function_FontDirectory(PS_Environment *env)
{
    PS_Push_Operand(env, env->FontDirectory);
    return nullptr;
}
