/*
 * Ends a glyph capture for a PostScript operator with two string operands, which are only checked
 * for being non-empty. A line and arc outline is turned into points, the outline is moved by -LSB,
 * and the captured signet and list are let go.
 */
#include "tgflibraryop.h"

#include "pserror.h"
#include "psitem.h"
#include "psopshared.h"
#include "tgftransform.h"
#include "tgftreecopy.h"

#include <cstdio>

PS_Item *PS_Function_library(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_STRING, PS_TYPE_STRING))
        return e;
    PS_Item *string2 = PS_Pop_Operand(env);
    PS_Item *string1 = PS_Pop_Operand(env);
    if (PS_String_Length(string1) == 0 || PS_String_Length(string2) == 0) {
        // Pushed back in their first order, so the operand stack is as before when the error is
        // raised.
        PS_Push_Back(env, string1);
        PS_Push_Back(env, string2);
        return PS_Error(env, "rangecheck");
    }
    if (TGF_Signet *s = env->captureSignet) {
        if (s->contours && s->contours->kind == TGF_KIND_LC) {
            // The copy reads the old tree, so it must come before the deletion.
            TGF_Contour *points = TGF_Copy_Contour_Tree(s, s->contours, 0.5f, 0.1f, 'A');
            TGF_Delete_Contour_Tree(s->contours, s->heap);
            s->contours = points;
        }
        // An unset side bearing (+1e35) would throw the outline out of reach.
        if (s->LSB != 1e35f)
            TGF_Signet_Translate(s, -s->LSB, 0);
        TGF_Release_Signet(env->captureSignet);
        env->captureSignet = nullptr;
        TGF_Delete_Signet_List(env->capturedSignets, nullptr);
    } else {
        std::printf(">>> Postscript Sign ist NIL\n");
    }
    PS_Release_Item(env, &string1);
    PS_Release_Item(env, &string2);
    return nullptr;
}
