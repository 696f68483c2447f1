#pragma once
// Small 'BASE' tables built field by field for the codec and node tests.
#include "sfntbytes.h"
#include "sfntnum.h"

#include <cstdint>

inline uint32_t tagOf(const char *s)
{
    return SfntStringToTag(s);
}

// Big-endian fields appended in order.
struct Blob {
    Bytes b;
    Blob &u16(uint32_t v)
    {
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
        return *this;
    }
    Blob &u32(uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
    Blob &t(const char *s) { return u32(tagOf(s)); }
};

// An empty axis: tag list and script list of count 0 right behind it.
inline void emptyAxis(Blob &x)
{
    x.u16(4).u16(6).u16(0).u16(0);
}

// One horizontal script "latn" ("romn" value of format 3 with a device table,
// a default min/max with a format 2 maximum and a feature record, a language
// system "TRK " with its own minimum), an empty vertical axis; laid out as the
// encoder lays it out.
inline Bytes fixtureLangSys()
{
    Blob x;
    x.u32(0x00010000).u16(8).u16(98);
    x.u16(4).u16(10);                            // 8: horizontal Axis
    x.u16(1).t("romn");                          // 12: BaseTagList
    x.u16(1).t("latn").u16(8);                   // 18: BaseScriptList
    x.u16(12).u16(32).u16(1).t("TRK ").u16(62);  // 26: BaseScript
    x.u16(0).u16(1).u16(6);                      // 38: BaseValues
    x.u16(3).u16(5).u16(6);                      // 44: format 3
    x.u16(12).u16(12).u16(1).u16(0x4000);        // 50: device table
    x.u16(14).u16(18).u16(1).t("abvm").u16(26).u16(0); // 58: default MinMax
    x.u16(1).u16(uint16_t(-300));                // 72: min
    x.u16(2).u16(900).u16(17).u16(3);            // 76: max, format 2
    x.u16(1).u16(uint16_t(-250));                // 84: feature min
    x.u16(6).u16(0).u16(0);                      // 88: MinMax of "TRK "
    x.u16(1).u16(uint16_t(-280));                // 94
    emptyAxis(x);                                // 98: vertical Axis
    return x.b;
}

// Version 1.1: a format 3 value whose device table is a variation index, and
// an item variation store of one region and one delta set.
inline Bytes fixtureVariable()
{
    Blob x;
    x.u32(0x00010001).u16(12).u16(54).u32(62);
    x.u16(4).u16(10);               // 12: horizontal Axis
    x.u16(1).t("romn");             // 16
    x.u16(1).t("latn").u16(8);      // 22
    x.u16(6).u16(0).u16(0);         // 30: BaseScript
    x.u16(0).u16(1).u16(6);         // 36: BaseValues
    x.u16(3).u16(0).u16(6);         // 42
    x.u16(0).u16(0).u16(0x8000);    // 48: variation index
    emptyAxis(x);                   // 54: vertical Axis
    x.u16(1).u32(12).u16(1).u32(22); // 62: item variation store
    x.u16(1).u16(1).u16(0).u16(0x4000).u16(0x4000); // 74: region list
    x.u16(1).u16(1).u16(1).u16(0).u16(uint16_t(-20)); // 84: item variation data
    return x.b;
}

