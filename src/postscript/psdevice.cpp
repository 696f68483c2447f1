// The image, page and device operators: the interpreter renders nothing, so images are read and
// thrown away, pages end without output and devices are not set up; the built-in painting
// operators only discard the path (the drawing import binds its capture to their names).
#include "pserror.h"
#include "psexec.h"
#include "psgstate.h"
#include "psoperators.h"
#include "psopshared.h"
#include "pspath.h"

#include <cstdio>

namespace {

// image and imagemask alike: width height bits-or-invert matrix proc; proc runs once a row and
// each row's data string is dropped.
PS_Item *consumeImage(PS_Environment *env, int thirdMask, const char *message)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_ARRAY, PS_TYPE_ARRAY, thirdMask, PS_TYPE_INTEGER,
                                       PS_TYPE_INTEGER))
        return e;
    PS_Item *proc = PS_Pop_Operand(env);
    if (proc->executable != 1) {
        PS_Push_Operand(env, proc);
        PS_Release_Item(env, &proc);
        return PS_Error(env, "typecheck");
    }
    PS_Item *matrix = PS_Pop_Operand(env), *third = PS_Pop_Operand(env), *height = PS_Pop_Operand(env),
            *width = PS_Pop_Operand(env);
    std::printf("%s\n", message);
    const int32_t rows = height->value.integer;
    // A spent budget (a run that was ended) or a full exec stack ends the rows too: an image of
    // 2^31 rows must not hold the editor.
    for (int32_t row = 0; row < rows && !env->halted && !PS_Exec_Full(env); ++row) {
        PS_Push_Exec(env, proc);
        PS_Run_Exec(env);
        PS_Item *data = PS_Pop_Operand(env);
        PS_Release_Item(env, &data);
    }
    for (PS_Item **item : {&proc, &matrix, &third, &height, &width})
        PS_Release_Item(env, item);
    return nullptr;
}

} // namespace

PS_Item *PS_Function_erasepage(PS_Environment *env)
{
    if (!env)
        std::printf("(PS_Image_Operator PS_Function_erasepage) Envirnoment ist NIL\n");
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

PS_Item *PS_Function_image(PS_Environment *env)
{
    return consumeImage(env, PS_TYPE_INTEGER, ">> PS_Op_image --> image-data ignored !!!");
}

PS_Item *PS_Function_imagemask(PS_Environment *env)
{
    return consumeImage(env, PS_TYPE_BOOLEAN, ">>> PS_Op_imagemask --> imagemask-data ignored !!!");
}

PS_Item *PS_Function_showpage(PS_Environment *env)
{
    if (!env) {
        std::printf("(PS_Setup : showpage) Environment NIL !!\n");
        return nullptr;
    }
    return PS_Function_initgraphics(env);
}

PS_Item *PS_Function_nulldevice(PS_Environment *env)
{
    if (PS_GState *gs = env ? PS_Current_GState(env) : nullptr) {
        static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        for (int i = 0; i < 9; ++i)
            gs->CTM[i] = gs->inverseCTM[i] = identity[i];
    }
    return nullptr;
}
