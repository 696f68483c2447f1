#pragma once
// The operator functions the dispatcher reaches by opcode, beside the path and graphics state
// operators of their own modules: the control, dictionary, file and array-construction operators
// that procedures, loops and the conversion's program text need, the painting and device
// operators, and the one function that the families still to come answer with.
#include "psenv.h"

PS_Item *PS_Function_exec(PS_Environment *env);
PS_Item *PS_Function_if(PS_Environment *env);
PS_Item *PS_Function_ifelse(PS_Environment *env);
PS_Item *PS_Function_loop(PS_Environment *env);
PS_Item *PS_Function_exit(PS_Environment *env);
PS_Item *PS_Function_stop(PS_Environment *env);
PS_Item *PS_Function_stopped(PS_Environment *env);
PS_Item *PS_Function_dict(PS_Environment *env);
PS_Item *PS_Function_begin(PS_Environment *env);
PS_Item *PS_Function_end(PS_Environment *env);
PS_Item *PS_Function_def(PS_Environment *env);
PS_Item *PS_Function_errordict(PS_Environment *env);
PS_Item *PS_Function_systemdict(PS_Environment *env);
PS_Item *PS_Function_userdict(PS_Environment *env);
PS_Item *PS_Function_run(PS_Environment *env);
// Takes the offending command off the stack, as the error handler without errordict entry runs it.
PS_Item *PS_Function_equalequal(PS_Environment *env);
PS_Item *PS_Function_braceright(PS_Environment *env);
PS_Item *PS_Function_bracketright(PS_Environment *env);

PS_Item *PS_Function_erasepage(PS_Environment *env);
PS_Item *PS_Function_fill(PS_Environment *env);
PS_Item *PS_Function_eofill(PS_Environment *env);
PS_Item *PS_Function_stroke(PS_Environment *env);
PS_Item *PS_Function_image(PS_Environment *env);
PS_Item *PS_Function_imagemask(PS_Environment *env);
PS_Item *PS_Function_showpage(PS_Environment *env);
PS_Item *PS_Function_FontDirectory(PS_Environment *env);
// The charstring, font and text operators until the font code comes.
PS_Item *PS_Function_Font_Code(PS_Environment *env);
// The operator families still to come.
PS_Item *PS_Function_Not_Built(PS_Environment *env);
