/*
 * Builds the interpreter environment, resets it between uses and feeds it program text from files.
 * PS_Init fills systemdict, runs the optional start-up text, puts userdict on top and then loads
 * the setup file. Text is run by pushing an executable string or a file item on the execution
 * stack and calling PS_Run. PS_Set_Startup_Text has to come before PS_Init to have an effect.
 * PS_Reset needs an environment that PS_Init has already built, since it does not define the
 * operators again.
 */
#include "psinit.h"

#include "psdict.h"
#include "psdump.h"
#include "pserror.h"
#include "psexec.h"
#include "psfile.h"
#include "psgstate.h"
#include "psopcodes.h"

#include <cstdio>
#include <iostream>

namespace {

// Takes charge of a newly created value: the references taken here are dropped at the end, so an
// item that was not stored is freed. If the key or the value is null, nothing is defined.
void define(PS_Environment *env, const char *name, PS_Item *value)
{
    PS_Item *key = PS_Create_Name_Item(env, PS_String(name));
    PS_Ref_Item(key);
    PS_Ref_Item(value);
    PS_Item *e = key && value ? PS_Def(env, key, value) : nullptr;
    PS_Release_Item(env, &e);
    PS_Release_Item(env, &key);
    PS_Release_Item(env, &value);
}

// The result carries one reference, which passes to the field it is assigned to; null means the
// dictionary could not be created.
PS_Item *newDict(PS_Environment *env, int32_t capacity, int32_t access)
{
    PS_Item *d = PS_Create_Dict_Item(env, capacity);
    if (d) {
        d->access = access;
        PS_Ref_Item(d);
    }
    return d;
}

const char *startupText = nullptr;

} // namespace

// Keeps the pointer and not the text, so the text must stay valid until PS_Init has used it. Null
// switches the start-up text off.
void PS_Set_Startup_Text(const char *text)
{
    startupText = text;
}

// A false result does not mean that there is no environment: *envp is set before the setup file is
// tried, so it is null only when the environment could not be created.
bool PS_Init(PS_Environment **envp, const char *setupFile, const char *setupDirectory)
{
    *envp = nullptr;
    PS_Environment *env = PS_Create_Environment();
    if (!env) {
        std::printf(" PS_Init failed \n");
        return false;
    }
    // Pushed first because define names no dictionary and relies on the one on top of the stack.
    PS_Push_Dict(env, env->systemdict);
    PS_Define_Operators(env, env->systemdict);
    define(env, "systemdict", env->systemdict);
    define(env, "userdict", env->userdict);
    define(env, "version", PS_Create_String_Item(env, PS_String("47.0")));
    define(env, "initialized", PS_Create_Integer_Item(env, 502677444));
    define(env, "appletalktype", PS_Create_String_Item(env, PS_String("LaserWriter")));
    define(env, "mark", PS_Create_Mark_Item(env));
    define(env, "[", PS_Create_Mark_Item(env));
    define(env, "null", PS_Create_Null_Item(env));
    define(env, "false", PS_Create_Boolean_Item(env, false));
    define(env, "true", PS_Create_Boolean_Item(env, true));
    if (startupText) {
        PS_Item *text = PS_Create_String_Item(env, PS_String(startupText));
        if (text) {
            text->executable = 1;
            PS_Push_Exec(env, text);
            PS_Run(env);
        }
    }
    // From here on userdict is on top, so setoffset is defined after the start-up text has run and
    // apart from the operators of systemdict.
    PS_Push_Dict(env, env->userdict);
    PS_Item *e = PS_Define_Operator(env, PS_String("setoffset"), PS_Function_setoffset);
    PS_Release_Item(env, &e);
    // The record's own dictionaries are replaced by the start-up's, with the access it gives them.
    PS_Release_Item(env, &env->loadedResources);
    PS_Release_Item(env, &env->procsetdict);
    env->loadedResources = newDict(env, 100, 0);
    env->procsetdict = newDict(env, 100, 1);
    env->dsc = 1;
    *envp = env;
    if (!setupFile)
        return false;
    PS_String path;
    PS_Merge_Path(path, PS_String(setupFile ? setupFile : ""), PS_String(setupDirectory ? setupDirectory : ""));
    return PS_Load_File(env, path);
}

void PS_Reset(PS_Environment **envp)
{
    PS_Environment *env = envp ? *envp : nullptr;
    if (!env)
        return;
    PS_Clear_Operand_Stack(env);
    PS_Clear_Exec_Stack(env);
    PS_Clear_Dict_Stack(env);
    PS_Clear_GState_Stack(env);
    PS_Clear_Charstring_Stack(env);
    // The indices 0, 4 and 8 are the diagonal of a 3 by 3 matrix, so this writes the identity.
    for (int i = 0; i < 9; ++i)
        env->defaultMatrix[i] = i % 4 == 0 ? 1.0f : 0.0f;
    env->inStopped = env->stop = env->exit = 0;
    env->procedureDepth = 0;
    // The loaded resources start empty; one that only the environment holds and that is still
    // empty is as a new one.
    const PS_Item *loaded = env->loadedResources;
    const PS_Dict *d = loaded && loaded->type == PS_TYPE_DICT ? loaded->value.dict : nullptr;
    // Reuse requires that each tested field equals what newDict(env, 100, 0) would give; a second
    // holder or a single entry is enough to have the dictionary replaced.
    if (!d || d->used != 0 || d->refs != 1 || loaded->refs != 1 || loaded->refsBeyond != 0 || loaded->access != 0 ||
        loaded->executable != 0 || loaded->function || d->capacity != PS_Dict_Slots(100)) {
        PS_Release_Item(env, &env->loadedResources);
        env->loadedResources = newDict(env, 100, 0);
    }
    PS_Function_initgraphics(env);
    // Pushed again in the order PS_Init leaves them, with userdict on top. Their entries are not
    // cleared here.
    PS_Push_Dict(env, env->systemdict);
    PS_Push_Dict(env, env->userdict);
}

// True means that the file was opened and run, not that its program ran without errors. A failed
// open is reported on the console and its error item is released here.
bool PS_Load_File(PS_Environment *env, const PS_String &name)
{
    PS_Item *nameItem = PS_Create_String_Item(env, name);
    PS_Item *access = PS_Create_String_Item(env, PS_String("r"));
    PS_Ref_Item(nameItem);
    PS_Ref_Item(access);
    PS_Item *file = nullptr;
    PS_Item *e = PS_Create_File_Item(env, nameItem, access, &file);
    PS_Release_Item(env, &nameItem);
    PS_Release_Item(env, &access);
    if (!e) {
        PS_Ref_Item(file);
        PS_Push_Exec(env, file);
        PS_Release_Item(env, &file);
        PS_Run(env);
        return true;
    }
    PS_Report_Missing_File(name);
    PS_Release_Item(env, &e);
    return false;
}

void PS_Report_Missing_File(const PS_String &name)
{
    std::cout << ">>> PS (PS_Load_File) File not found : " << name << '\n' << std::flush;
}

// Hands the error of a failed open to the caller and prints nothing, unlike PS_Load_File. dsc is 0
// while the resource runs and 1 afterwards; a failed open leaves it untouched.
PS_Item *PS_Run_Resource_File(PS_Environment *env, const PS_String &name)
{
    PS_String path;
    PS_Merge_Path(path, name, env->resourceDirectory);
    PS_Item *nameItem = PS_Create_String_Item(env, path);
    PS_Item *access = PS_Create_String_Item(env, PS_String("r"));
    PS_Ref_Item(nameItem);
    PS_Ref_Item(access);
    PS_Item *file = nullptr;
    PS_Item *e = PS_Create_File_Item(env, nameItem, access, &file);
    PS_Release_Item(env, &nameItem);
    PS_Release_Item(env, &access);
    if (e)
        return e;
    env->dsc = 0;
    PS_Ref_Item(file);
    PS_Push_Exec(env, file);
    PS_Release_Item(env, &file);
    PS_Run(env);
    env->dsc = 1;
    return nullptr;
}

void PS_Init_Std_Files(PS_Environment *env)
{
    PS_Push_Dict(env, env->systemdict);
    PS_Item *nameItem = PS_Create_String_Item(env, PS_String("SYS$INPUT"));
    PS_Item *access = PS_Create_String_Item(env, PS_String("r"));
    PS_Ref_Item(nameItem);
    PS_Ref_Item(access);
    PS_Item *file = nullptr;
    PS_Item *e = PS_Create_File_Item(env, nameItem, access, &file);
    // define releases the file item after storing it, so file must not be released again below. If
    // the open fails, %stdin is left undefined and the error is dropped.
    if (!e)
        define(env, "%stdin", file);
    PS_Release_Item(env, &e);
    PS_Release_Item(env, &nameItem);
    PS_Release_Item(env, &access);
    // Files are only read: no standard output file can be opened for writing.
    PS_Item *d = PS_Pop_Dict(env);
    PS_Release_Item(env, &d);
}

int PS_Toggle_Testmode(PS_Environment *env)
{
    env->trace = !env->trace;
    std::printf(env->trace ? ">>> Testmode on \n" : ">>> Testmode off \n");
    return 0;
}

// Takes a boolean off the stack and does nothing with it. With another operand the error is
// discarded, so the program goes on.
PS_Item *PS_Function_setoffset(PS_Environment *env)
{
    PS_Item *e = PS_Check_Operands(env, PS_TYPE_BOOLEAN);
    if (e) {
        PS_Release_Item(env, &e);
        return nullptr;
    }
    PS_Item *b = PS_Pop_Operand(env);
    PS_Release_Item(env, &b);
    return nullptr;
}

PS_Item *PS_Function_setconditionhandler(PS_Environment *env)
{
    return PS_Function_setoffset(env);
}

// Prints the top operand and leaves it on the stack. An empty stack produces a printed message but
// no error item, so the caller sees success.
PS_Item *PS_Function_dump(PS_Environment *env)
{
    if (PS_Stack_Height(env->operandStack) < 1) {
        std::printf("%%%%[ Error: stackunderflow ; OffendingCommand: dump ]\n");
        return nullptr;
    }
    PS_Print_Item(PS_Get_Operand(env, 1), 0);
    return nullptr;
}
