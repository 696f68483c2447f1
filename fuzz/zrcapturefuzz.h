#pragma once
// The EPS file run again with the ZR glyph capture in place of the EPS capture, so that every
// path the drawing paints goes through the ZR sampling. The record it gives is of no use (the
// glyph capture files nothing the conversion collects); only a crash or a hang counts.
#include "rwbimport.h"
#include "tgfgeometry.h"
#include "tgfservices.h"
#include "zrcapture.h"

#include <string>

inline void fuzzZrCapture(const std::string &path)
{
    const TGF_Services *drawing = TGF_Registered_Services();
    if (!drawing)
        return;
    TGF_Services zr = *drawing;
    zr.captureFill = PS_To_ZR_Glyph;
    TGF_Register_Services(&zr);
    RwbCharacter *rec = rwb_import_eps(path.c_str(), 15000);
    rwb_delete(&rec);
    TGF_Register_Services(drawing);
}
