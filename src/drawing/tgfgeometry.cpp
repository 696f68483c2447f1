#include "tgfgeometry.h"

#include "psfonts.h"
#include "psopcodes.h"
#include "psoperators.h"
#include "tgfcapture.h"
#include "tgfinside.h"
#include "tgflibraryop.h"
#include "tgfsimplify.h"
#include "tgftreeedit.h"

namespace {

void tidySignet(TGF_Signet *signet, float tolerance)
{
    TGF_Simplify_Signet(signet, tolerance);
    TGF_Signet_Close_Contours(signet);
}

const TGF_Services kServices = {TGF_Contour_Inside_Ray, TGF_Drawing_Circle_Center, TGF_Drawing_Horner,
                                TGF_Drawing_BSpline_Eval, TGF_Drawing_Dump_Signet, PS_To_BE_Fill,
                                PS_To_BE_Glyph, tidySignet};

} // namespace

void TGF_Register_Drawing_Services()
{
    TGF_Register_Services(&kServices);
    // A drawing's text paints through the font operators, and a glyph capture ends with
    // `library`: the program and the import both need them in the opcode table.
    PS_Register_Font_Operators();
    PS_Register_Opcode_Function(PS_Opcode_Of("library"), PS_Function_library);
}

const TGF_Services *TGF_Drawing_Services()
{
    return &kServices;
}
