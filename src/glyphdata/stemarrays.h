#pragma once
// The stem record of one glyph as the font hands it out: horizontal stem
// positions (y) and vertical stem positions (x from the glyph origin), both
// owned by the record. Every accessor takes a null record.
struct StemArrays {
    unsigned hCount;
    float *h;
    unsigned vCount;
    float *v;
};

// A record holding copies of the two arrays, or null without memory.
StemArrays *StemArraysNew(const float *h, unsigned hCount, const float *v, unsigned vCount);
void StemArraysFree(StemArrays **rec);
float *StemArraysH(const StemArrays *rec);
float *StemArraysV(const StemArrays *rec);
unsigned StemArraysHCount(const StemArrays *rec);
unsigned StemArraysVCount(const StemArrays *rec);
// "h[n] = a b ..." and "v[n] = ..." lines on standard output, each only
// when it has values.
void StemArraysPrint(const StemArrays *rec);
