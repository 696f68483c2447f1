/*
 * Binds the font, text and charstring operator functions to their opcodes and hands the core a
 * line of PostScript for start-up. That line wraps .findfont in a bound procedure, so findfont is
 * an ordinary definition that a program can replace.
 */
#include "psfonts.h"

#include "psfontdict.h"
#include "psinit.h"
#include "psmetrics.h"
#include "psoperators.h"
#include "psopcodes.h"
#include "psshow.h"
#include "psstdencoding.h"
#include "pst1fo.h"

void PS_Register_Font_Operators()
{
    // PS_T1_ENTRY makes both the string and the function from one word, so a charstring operator's
    // name always matches its PS_Function_ suffix.
    const struct {
        const char *name;
        PS_Operator_Function function;
    } entries[] = {
#define PS_T1_ENTRY(name) {#name, PS_Function_##name},
        PS_T1_OPERATORS(PS_T1_ENTRY)
#undef PS_T1_ENTRY
        {"definefont", PS_Function_definefont},     {".findfont", PS_Function_findfont},
        {"scalefont", PS_Function_scalefont},       {"makefont", PS_Function_makefont},
        {"setfont", PS_Function_setfont},           {"currentfont", PS_Function_currentfont},
        {"show", PS_Function_show},                 {"ashow", PS_Function_ashow},
        {"widthshow", PS_Function_widthshow},       {"awidthshow", PS_Function_awidthshow},
        {"kshow", PS_Function_kshow},               {"stringwidth", PS_Function_stringwidth},
        {".StandardEncoding", PS_Function_StandardEncoding},
        {"cachestatus", PS_Function_cachestatus},   {"setcachedevice", PS_Function_setcachedevice},
        {"setcharwidth", PS_Function_setcharwidth}, {"setcachelimit", PS_Function_setcachelimit},
    };
    // The table holds no numbers: the opcode comes from the name, so a name must be spelled as
    // PS_Opcode_Of knows it.
    for (const auto &e : entries)
        PS_Register_Opcode_Function(PS_Opcode_Of(e.name), e.function);
    // PostScript text and the Helvetica fallback ask for fonts by findfont, and font programs
    // take StandardEncoding by that name.
    PS_Set_Startup_Text("/findfont { .findfont } bind def /StandardEncoding .StandardEncoding def");
}
