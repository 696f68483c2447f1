/*
 * Declares stateless conversions for packed tags, codes and fixed-point numbers; text results go
 * into a buffer the caller supplies and are returned as that same pointer.
 */
#pragma once
// Tags, two-character codes and the fixed-point number forms of OpenType.
#include <cstdint>

char *SfntTagToString(uint32_t tag, char *buf);
char *SfntCodeToString(uint16_t code, char *buf);
uint32_t SfntStringToTag(const char *s);
uint16_t SfntStringToCode(const char *s);
uint32_t SfntTagToLower(uint32_t tag);
int SfntCompareTags(uint32_t a, uint32_t b, int mode);

double ttF2Dot14ToDouble(int v);
double ttFixedToDouble(int v);
int16_t ttDoubleToF2Dot14(double x);
int32_t ttDoubleToFixed(double x);
// The halves and results pass through pointers, which must not be null.
void ttMakeUInt16Pair(const uint32_t *hi, const uint32_t *lo, int32_t *out);
void ttSplitUInt16Pair(const uint32_t *v, int32_t *hi, int32_t *lo);

int ttIsPrintChar(int c);
int ttIsPrintCode(int c);
int ttIsPrintTag(int t);
