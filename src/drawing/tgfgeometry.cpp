#include "tgfgeometry.h"

#include "tgfcapture.h"
#include "tgfinside.h"

namespace {

const TGF_Services kServices = {TGF_Contour_Inside_Ray, TGF_Drawing_Circle_Center, TGF_Drawing_Horner,
                                TGF_Drawing_BSpline_Eval, TGF_Drawing_Dump_Signet, PS_To_BE_Fill};

} // namespace

void TGF_Register_Drawing_Services()
{
    TGF_Register_Services(&kServices);
}

const TGF_Services *TGF_Drawing_Services()
{
    return &kServices;
}
