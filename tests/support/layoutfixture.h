#pragma once
// Tiny GSUB and GPOS tables for the decoder tests, assembled from words and
// named positions: offsets are written as (target, base) labels and resolved
// at the end, so a fixture reads like the table it builds.
#include "sfntbytes.h"
#include <gtest/gtest.h>

#include "layoutdecode.h"
#include "layoutencode.h"
#include "layoutrelease.h"

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

struct LayoutAsm {
    struct Fix {
        size_t pos;
        int width;
        std::string target, base;
    };
    Bytes b;
    std::map<std::string, size_t> at;
    std::vector<Fix> fixes;

    LayoutAsm &label(const std::string &name)
    {
        at[name] = b.size();
        return *this;
    }
    LayoutAsm &w(std::initializer_list<uint16_t> values)
    {
        for (uint16_t v : values) {
            b.push_back(uint8_t(v >> 8));
            b.push_back(uint8_t(v));
        }
        return *this;
    }
    LayoutAsm &l(uint32_t v) { return w({uint16_t(v >> 16), uint16_t(v)}); }
    // An offset from base to target; an empty target writes 0.
    LayoutAsm &off(const std::string &target, const std::string &base, int width = 2)
    {
        fixes.push_back({b.size(), width, target, base});
        return width == 4 ? l(0) : w({0});
    }
    Bytes bytes() const
    {
        Bytes out = b;
        for (const Fix &f : fixes) {
            if (f.target.empty())
                continue;
            const uint32_t v = uint32_t(at.at(f.target) - at.at(f.base));
            if (f.width == 4)
                put32(out, f.pos, v);
            else
                put16(out, f.pos, uint16_t(v));
        }
        return out;
    }
};

constexpr uint32_t layoutTag(const char (&t)[5])
{
    return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) | (uint32_t(uint8_t(t[2])) << 8) |
           uint8_t(t[3]);
}

// Writes one subtable at the label it is given.
using SubtableWriter = std::function<void(LayoutAsm &, const std::string &)>;

struct LookupSpec {
    uint16_t type;
    uint16_t flag;
    std::vector<SubtableWriter> subtables;
    uint16_t markFilteringSet = 0;
};

// A table with one script 'latn' whose default language system enables
// feature 0, one feature 'liga' naming lookup 0, and the lookups given.
// Version 0x00010001 adds an empty FeatureVariations table of one record.
inline LayoutAsm layoutTable(const std::vector<LookupSpec> &lookups, uint32_t version = 0x00010000)
{
    LayoutAsm a;
    a.label("T").l(version).off("SL", "T").off("FL", "T").off("LL", "T");
    if (version == 0x00010001)
        a.off("FV", "T", 4);
    a.label("SL").w({1}).l(layoutTag("latn")).off("S0", "SL");
    a.label("S0").off("DL", "S0").w({0});
    a.label("DL").w({0, 0xFFFF, 1, 0});
    a.label("FL").w({1}).l(layoutTag("liga")).off("F0", "FL");
    a.label("F0").w({0, 1, 0});
    a.label("LL").w({uint16_t(lookups.size())});
    for (size_t i = 0; i < lookups.size(); ++i)
        a.off("L" + std::to_string(i), "LL");
    for (size_t i = 0; i < lookups.size(); ++i) {
        const std::string lk = "L" + std::to_string(i);
        a.label(lk).w({lookups[i].type, lookups[i].flag, uint16_t(lookups[i].subtables.size())});
        for (size_t j = 0; j < lookups[i].subtables.size(); ++j)
            a.off(lk + "S" + std::to_string(j), lk);
        if (lookups[i].flag & 0x10)
            a.w({lookups[i].markFilteringSet});
    }
    for (size_t i = 0; i < lookups.size(); ++i)
        for (size_t j = 0; j < lookups[i].subtables.size(); ++j) {
            const std::string st = "L" + std::to_string(i) + "S" + std::to_string(j);
            a.label(st);
            lookups[i].subtables[j](a, st);
        }
    if (version == 0x00010001) {
        // One record: a condition set of one axis range, a substitution of
        // feature 0 by an alternate naming lookup 0.
        a.label("FV").w({1, 0}).l(1).off("FVC", "FV", 4).off("FVS", "FV", 4);
        a.label("FVC").w({1}).off("FVC0", "FVC", 4);
        a.label("FVC0").w({1, 0, 0x2000, 0x4000});
        a.label("FVS").w({1, 0, 1, 0}).off("FVA", "FVS", 4);
        a.label("FVA").w({0, 1, 0});
    }
    return a;
}

inline void coverage1(LayoutAsm &a, const std::string &name, std::initializer_list<uint16_t> glyphs)
{
    a.label(name).w({1, uint16_t(glyphs.size())}).w(glyphs);
}

// A chained context format 2 subtable with one rule of inputCount glyphs
// that calls lookup target.
inline SubtableWriter chainContext2(uint16_t target, uint16_t inputCount = 1)
{
    return [target, inputCount](LayoutAsm &a, const std::string &s) {
        a.w({2}).off(s + "c", s).off("", s).off(s + "i", s).off("", s).w({1}).off(s + "r", s);
        coverage1(a, s + "c", {30});
        a.label(s + "i").w({1, 30, 1, 1});
        a.label(s + "r").w({1}).off(s + "r0", s + "r");
        a.label(s + "r0").w({0, inputCount});
        for (uint16_t i = 1; i < inputCount; ++i)
            a.w({1});
        a.w({0, 1, 0, target});
    };
}

// A table decoded (its printed lines captured), optionally with its
// extension lookups resolved as the table node does, released at the end.
struct LayoutDecoded {
    LayoutTable *table = nullptr;
    SfntStatus rc = 0;
    std::string printed;
    bool gpos;
    LayoutDecoded(const Bytes &b, bool isGpos, bool resolve = false) : gpos(isGpos)
    {
        testing::internal::CaptureStdout();
        rc = gpos ? SfntExtIntGpos(b.data(), b.size(), &table) : SfntExtIntGsub(b.data(), b.size(), &table);
        if (!rc && resolve)
            rc = LayoutResolveExtensionLookups(&table->lookupList, gpos ? 9 : 7);
        printed = testing::internal::GetCapturedStdout();
    }
    ~LayoutDecoded()
    {
        if (gpos)
            freeGposTable(&table);
        else
            freeGsubTable(&table);
    }
    const LookupTable &lookup(int i) const { return table->lookupList.lookups[i]; }
    const SubTableStruct &sub(int i, int j = 0) const { return lookup(i).subTables[j]; }
    template <class T> const T *record(int i, int j = 0) const { return static_cast<const T *>(sub(i, j).subtable); }
    // The table written in mode; empty on failure, whose status goes to *status.
    Bytes encode(int mode, SfntStatus *status) const
    {
        uint8_t *out = nullptr;
        uint32_t length = 10000000;
        testing::internal::CaptureStdout();
        *status = gpos ? SfntIntExtGposExtended(mode, table, &out, &length)
                       : SfntIntExtGsubExtended(mode, table, &out, &length);
        testing::internal::GetCapturedStdout();
        Bytes bytes;
        if (!*status)
            bytes.assign(out, out + length);
        std::free(out);
        return bytes;
    }
};
