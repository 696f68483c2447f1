/*
 * Builds small GSUB or GPOS tables from plain descriptions and returns the feature text written
 * for them. Scripts refer to features, and features to lookups, by position in the vectors given
 * to layoutBytes, which lays the table out as bytes. Once those are decoded, lookupText passes the
 * table to the writer through written, which collects the text in memory, and lookupBody cuts a
 * single lookup's statements out of it. Nothing checks the indices, so a test can also describe a
 * table whose references lead nowhere.
 */
#pragma once
// Small layout tables for the feature-file writer tests, assembled as bytes
// and decoded by the layout model, glyph names g0, g1, ... and the text a
// writer leaves in a memory stream.
#include "layoutfixture.h"
#include <gtest/gtest.h>

#include "feawriter.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace fea {

// Names "g0" .. "g<count-1>".
struct Names {
    // The pointers lead into these strings, so a copied Names would still point at the strings of
    // the original.
    std::vector<std::string> text;
    std::vector<char *> pointers;
    explicit Names(int count)
    {
        for (int g = 0; g < count; ++g)
            text.push_back("g" + std::to_string(g));
        // Runs only once all names are stored, because a growing vector moves its strings and
        // would leave earlier pointers dangling.
        for (std::string &t : text)
            pointers.push_back(t.data());
    }
    // Passes the address of this object's own array, so the object has to stay alive while the
    // result is in use.
    FeaGlyphs glyphs() { return FeaGlyphs{pointers.data(), int32_t(pointers.size())}; }
    // Assigning a longer name can move its characters to a new buffer, so the pointer is fetched
    // again. The index must be below the count given to the constructor.
    Names &rename(int g, const std::string &name)
    {
        text[size_t(g)] = name;
        pointers[size_t(g)] = text[size_t(g)].data();
        return *this;
    }
};

// What write leaves in the file; standard output and error are captured
// into out and err when given.
inline std::string written(const std::function<void(FILE *)> &write, std::string *out = nullptr,
                           std::string *err = nullptr)
{
    char *buffer = nullptr;
    size_t size = 0;
    FILE *file = open_memstream(&buffer, &size);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    write(file);
    // Flushed while the capture is still on, so buffered output ends up in the captured text.
    fflush(stdout);
    // Fetching the text is also what ends a capture, so both are fetched even when the caller
    // wants neither.
    const std::string o = testing::internal::GetCapturedStdout();
    const std::string e = testing::internal::GetCapturedStderr();
    // The stream sets buffer and size for good only on a flush or close, so they are read after
    // this. The buffer then belongs to the caller and is freed below.
    fclose(file);
    std::string text(buffer ? buffer : "", size);
    free(buffer);
    if (out)
        *out = o;
    if (err)
        *err = e;
    return text;
}

inline size_t countOf(const std::string &text, const std::string &part)
{
    size_t n = 0;
    // The search moves on by one character, so overlapping matches count: "aa" occurs twice in
    // "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

struct Language {
    const char *tag;
    std::vector<uint16_t> features;
    // 0xFFFF is the OpenType value for no required feature.
    uint16_t required = 0xFFFF;
};

struct Script {
    const char *tag;
    // When false, no default language system is written and the two default fields are ignored.
    bool hasDefault;
    std::vector<uint16_t> defaultFeatures;
    std::vector<Language> languages;
    uint16_t defaultRequired = 0xFFFF;
};

struct Feature {
    const char *tag;
    // Positions in the lookup vector passed to layoutBytes.
    std::vector<uint16_t> lookups;
};

// A GSUB or GPOS of the given scripts, features and lookups.
inline Bytes layoutBytes(const std::vector<Script> &scripts, const std::vector<Feature> &features,
                         const std::vector<LookupSpec> &lookups)
{
    LayoutAsm a;
    // Packs four characters with the first in the highest byte, so "latn" becomes 0x6C61746E.
    // Shorter tags would be read past their end.
    auto tag = [](const char *t) {
        return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) | (uint32_t(uint8_t(t[2])) << 8) |
               uint8_t(t[3]);
    };
    // Offsets are written by label name before their targets exist. The second name is the label
    // the offset is counted from, and it must be the start of the enclosing table.
    a.label("T").l(0x00010000).off("SL", "T").off("FL", "T").off("LL", "T");
    a.label("SL").w({uint16_t(scripts.size())});
    for (size_t s = 0; s < scripts.size(); ++s)
        a.l(tag(scripts[s].tag)).off("S" + std::to_string(s), "SL");
    // The tables follow in a second pass because the records of a list have to lie next to each
    // other, directly after its count.
    for (size_t s = 0; s < scripts.size(); ++s) {
        const std::string S = "S" + std::to_string(s);
        a.label(S).off(scripts[s].hasDefault ? S + "D" : "", S).w({uint16_t(scripts[s].languages.size())});
        for (size_t l = 0; l < scripts[s].languages.size(); ++l)
            a.l(tag(scripts[s].languages[l].tag)).off(S + "L" + std::to_string(l), S);
        if (scripts[s].hasDefault) {
            // The leading zero is the reserved lookup order field; the required feature and the
            // count of feature indices come after it.
            a.label(S + "D").w({0, scripts[s].defaultRequired, uint16_t(scripts[s].defaultFeatures.size())});
            for (uint16_t f : scripts[s].defaultFeatures)
                a.w({f});
        }
        for (size_t l = 0; l < scripts[s].languages.size(); ++l) {
            a.label(S + "L" + std::to_string(l))
                .w({0, scripts[s].languages[l].required, uint16_t(scripts[s].languages[l].features.size())});
            for (uint16_t f : scripts[s].languages[l].features)
                a.w({f});
        }
    }
    a.label("FL").w({uint16_t(features.size())});
    for (size_t f = 0; f < features.size(); ++f)
        a.l(tag(features[f].tag)).off("F" + std::to_string(f), "FL");
    for (size_t f = 0; f < features.size(); ++f) {
        // The zero means that the feature has no parameters table.
        a.label("F" + std::to_string(f)).w({0, uint16_t(features[f].lookups.size())});
        for (uint16_t l : features[f].lookups)
            a.w({l});
    }
    a.label("LL").w({uint16_t(lookups.size())});
    for (size_t i = 0; i < lookups.size(); ++i)
        a.off("L" + std::to_string(i), "LL");
    for (size_t i = 0; i < lookups.size(); ++i) {
        const std::string lk = "L" + std::to_string(i);
        a.label(lk).w({lookups[i].type, lookups[i].flag, uint16_t(lookups[i].subtables.size())});
        for (size_t j = 0; j < lookups[i].subtables.size(); ++j)
            a.off(lk + "S" + std::to_string(j), lk);
        // Flag bit 0x10 announces a mark filtering set, a field that is present only then and sits
        // after the subtable offsets.
        if (lookups[i].flag & 0x10)
            a.w({lookups[i].markFilteringSet});
    }
    for (size_t i = 0; i < lookups.size(); ++i)
        for (size_t j = 0; j < lookups[i].subtables.size(); ++j) {
            // Must spell the same name as the offsets written in the lookup above, such as L0S1
            // for the second subtable of the first lookup.
            const std::string st = "L" + std::to_string(i) + "S" + std::to_string(j);
            a.label(st);
            lookups[i].subtables[j](a, st);
        }
    return a.bytes();
}

// One lookup of the given type under 'latn' and feature 'test'.
inline Bytes oneLookup(uint16_t type, std::vector<SubtableWriter> subtables, uint16_t flag = 0)
{
    return layoutBytes({{"latn", true, {0}, {}}}, {{"test", {0}}}, {{type, flag, std::move(subtables)}});
}

// The lookup blocks a decoded table writes (its first lookup's statements
// follow the lookupflag line).
// What the syntax cannot say goes to losses when given.
inline std::string lookupText(const LayoutDecoded &d, FeaGlyphs glyphs, std::string *out = nullptr,
                              std::string *err = nullptr, std::vector<std::string> *losses = nullptr)
{
    return written(
        [&](FILE *f) {
            // The decoded table fills either the GPOS or the GSUB place, and the other one stays
            // null.
            const FeaExportTables tables{nullptr, nullptr, d.gpos ? d.table : nullptr, d.gpos ? nullptr : d.table,
                                         nullptr};
            writeFeatureFile2fea(f, tables, glyphs, FeaExportTexts{"", "", "", "", ""}, losses);
        },
        out, err);
}

// The text between the lookupflag line of lookup n and its closing line.
inline std::string lookupBody(const std::string &text, const char *table, int n)
{
    char open[64], close[64];
    // The number is padded to five digits, as in GSUB_LOOKUP_00003, and the space after it keeps a
    // longer number from matching.
    snprintf(open, sizeof open, "lookup %s_LOOKUP_%05d ", table, n);
    snprintf(close, sizeof close, "} %s_LOOKUP_%05d;", table, n);
    const size_t a = text.find(open);
    if (a == std::string::npos)
        return "<no lookup>";
    // If this lookup has no lookupflag line, the search may run on into a later lookup. A position
    // behind the closing line shows that, and the body is then taken from after the opening brace.
    const size_t flag = text.find(";\n", text.find("lookupflag", a));
    const size_t b = text.find(close, a);
    if (flag == std::string::npos || b == std::string::npos || flag > b)
        return text.substr(text.find("{\n", a) + 2, b - text.find("{\n", a) - 2);
    // Skips the semicolon and line break that end the lookupflag statement.
    return text.substr(flag + 2, b - flag - 2);
}

} // namespace fea
