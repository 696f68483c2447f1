/*
 * Builds the table that maps an opcode to the function carrying it out. PS_Fill_Opcode_Table works
 * in layers, from a general default through the named functions to the font placeholders and the
 * empty entries, and a later layer replaces what an earlier one wrote. PS_Register_Opcode_Function
 * then swaps in single functions from outside. The small operators at the end follow the shared
 * convention of returning an error item, or null on success.
 */
#include "psoperators.h"

#include "psdict.h"
#include "pserror.h"
#include "psexec.h"
#include "psfileops.h"
#include "psgstate.h"
#include "psmatrixops.h"
#include "psopcodes.h"
#include "psopshared.h"
#include "pspathops.h"
#include "psprintops.h"
#include "pssaveops.h"

#include <cstdio>

// Entries 0 and 1 are not touched by the fill or by registration and stay null.
PS_Operator_Function PS_Opcode_Table[PS_OP_LAST + 1];

void PS_Fill_Opcode_Table()
{
    PS_Operator_Function *table = PS_Opcode_Table;
    // Every opcode starts with an error answer, so one that no later layer names reports
    // undefined.
    for (int op = 2; op <= PS_OP_LAST; ++op)
        table[op] = PS_Function_Not_Built;
    const struct {
        const char *name;
        PS_Operator_Function f;
    } entries[] = {
#define PS_FAMILY_ENTRY(name) {#name, PS_Function_##name},
        PS_FAMILY_OPERATORS(PS_FAMILY_ENTRY)
#undef PS_FAMILY_ENTRY
        {"errordict", PS_Function_errordict}, {"systemdict", PS_Function_systemdict},
        {"userdict", PS_Function_userdict}, {".procset", PS_Function_procset},
        {"=", PS_Function_equalsign}, {"==", PS_Function_equalequalsign}, {"print", PS_Function_print},
        {"stack", PS_Function_stack}, {"pstack", PS_Function_pstack}, {"echo", PS_Function_echo},
        {"save", PS_Function_save}, {"restore", PS_Function_restore}, {"vmstatus", PS_Function_vmstatus},
        {"}", PS_Function_braceright}, {"]", PS_Function_bracketright},
        {"break", PS_Function_exit}, {"and", PS_Function_and}, {"or", PS_Function_or}, {"not", PS_Function_not},
        {"xor", PS_Function_xor}, {"if", PS_Function_if},
        {"newpath", PS_Newpath}, {"currentpoint", PS_Function_currentpoint}, {"moveto", PS_Function_moveto},
        {"lineto", PS_Function_lineto}, {"rmoveto", PS_Function_rmoveto}, {"rlineto", PS_Function_rlineto},
        {"arc", PS_Function_arc}, {"arcn", PS_Function_arcn}, {"curveto", PS_Function_curveto},
        {"arcto", PS_Function_arcto}, {"rcurveto", PS_Function_rcurveto}, {"closepath", PS_Function_closepath},
        {"erasepage", PS_Function_erasepage}, {"fill", PS_Function_fill}, {"eofill", PS_Function_eofill},
        {"stroke", PS_Function_stroke}, {"image", PS_Function_image}, {"imagemask", PS_Function_imagemask},
        {"showpage", PS_Function_showpage}, {"FontDirectory", PS_Function_FontDirectory},
    };
    // Names are resolved through PS_Opcode_Of, which gives -1 for an unknown one, so each name
    // listed here must be spelled exactly as in the opcode array.
    for (const auto &e : entries)
        table[PS_Opcode_Of(e.name)] = e.f;
#define PS_MODULE_ENTRY(name) table[PS_Opcode_Of(#name)] = PS_Function_##name;
    PS_GSTATE_OPERATORS(PS_MODULE_ENTRY)
    PS_MATRIX_OPERATORS(PS_MODULE_ENTRY)
    PS_PATH_QUERY_OPERATORS(PS_MODULE_ENTRY)
    PS_FILE_OPERATORS(PS_MODULE_ENTRY)
#undef PS_MODULE_ENTRY
    for (int op = PS_Opcode_Of("hstem"); op <= PS_Opcode_Of("eexec"); ++op)
        table[op] = PS_Function_Font_Code;
    // The range follows the order of the opcode array, where FontDirectory sits among the font
    // operators; it is left out to keep the function set above.
    for (int op = PS_Opcode_Of("definefont"); op <= PS_Opcode_Of("setcachelimit"); ++op)
        if (op != PS_Opcode_Of("FontDirectory"))
            table[op] = PS_Function_Font_Code;
    // The opcodes that do nothing, and the debugging ones the dispatcher runs itself.
    for (const char *name : {"epsfrun", "usertime", "type1fontlibrary", "type1fontread", "library", "copypage",
                             "banddevice", "framedevice", "nulldevice", "renderbands", "dumpexec", "dumpoper",
                             "dumpdict"})
        table[PS_Opcode_Of(name)] = nullptr;
    // Has to follow the loop, whose list also contains nulldevice and would otherwise leave it
    // null.
    table[PS_Opcode_Of("nulldevice")] = PS_Function_nulldevice;
}

void PS_Register_Opcode_Function(int32_t opcode, PS_Operator_Function function)
{
    // Entry 2 (pop) is set by any fill, so null there means none has run. Filling comes first
    // because a later fill would overwrite the registered function.
    if (!PS_Opcode_Table[2])
        PS_Fill_Opcode_Table();
    if (opcode >= 2 && opcode <= PS_OP_LAST)
        PS_Opcode_Table[opcode] = function;
}

PS_Item *PS_Function_Not_Built(PS_Environment *env)
{
    return PS_Error(env, "undefined");
}

PS_Item *PS_Function_Font_Code(PS_Environment *env)
{
    // Stays the answer for a font opcode until a registration replaces its entry.
    return PS_Error(env, "invalidfont");
}

PS_Item *PS_Function_FontDirectory(PS_Environment *env)
{
    PS_Push_Operand(env, env->FontDirectory);
    return nullptr;
}
