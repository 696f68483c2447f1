#pragma once
// CFF glyphs as outline records and as stem hints: the reader's callbacks
// turned into BE points of an RwbCharacter (12 contour start, 13 on-curve,
// 14 control), and the stem hints of a glyph collected as edge pairs for
// the glyph model.
#include "cffbuild.h"

struct RwbCharacter;

// Reads glyph tag into the record, which the caller frames with
// rwb_path_begin, rwb_set_format 2, rwb_set_unit and rwb_path_end. The
// reader's status: 0 on success; 0 and nothing done for a null context or
// record. Hints, general operators and seac callbacks leave no trace.
int cffReadGlyphToRwb(CffBuildContext *c, int tag, RwbCharacter *rec);

// The edges of a glyph's horizontal and vertical stems, first edge then
// second edge of each, in the order the charstring reports them.
struct StemArrays {
    uint32_t hCount; // values, two per stem
    float *h;
    uint32_t vCount;
    float *v;
};

StemArrays *StemArraysNew();
void StemArraysFree(StemArrays **s);
uint32_t StemArraysHCount(const StemArrays *s);
uint32_t StemArraysVCount(const StemArrays *s);
const float *StemArraysH(const StemArrays *s);
const float *StemArraysV(const StemArrays *s);
void StemArraysReset(StemArrays *s);
void StemArraysClear(StemArrays *s);
void StemArraysPrint(const StemArrays *s);

// Modes 1 and 2 count stems, mode 3 stores them into arrays of the counted
// sizes. 0, or -1 when the arrays cannot be allocated.
int stemCallbacksSetup(CffGlyphCallbacks *cb, StemArrays *stems, int mode);
// 1 when the glyph has a stem hint (counter-mask and stem3 stems not
// counted), else 0.
int cffBuildHasStems(CffBuildContext *c, int tag);
// A new record of the glyph's stems in *out (freed with StemArraysFree);
// on failure *out is null and the reader's status (or -1) is returned.
int cffBuildGlyphStems(CffBuildContext *c, int tag, StemArrays **out);
