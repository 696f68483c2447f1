/*
 * Builds SFNT fonts in memory and collects what code under test prints, so that a test can state
 * its input as glyph numbers and compare plain text. A test describes features and lookups, and
 * each lookup carries subtable writers, closures that run later, when gposTable lays out the
 * table. The resulting bytes go with a maxp table into MemFont, which pads them and puts a
 * directory over them. Offsets are written by label name together with the label they count from,
 * so a writer can refer to a part that follows later. The stream and file helpers stand apart from
 * the font code.
 */
#pragma once
// Fonts held in memory for the metric export tests, the GPOS tables of their
// kerning cases, and the stream captures.
#include "layoutfixture.h"
#include "sfntbytes.h"
#include "testpaths.h"
#include <gtest/gtest.h>

#include "sfntfile.h"
#include "sfntnum.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace metrics {

// A font of the given tables with a directory sorted by tag, never written.
struct MemFont {
    // Owns the padded table bytes. The entries point into these blobs, dir points to the entries
    // and font to dir, so all four have to live together.
    std::vector<Bytes> blobs;
    std::vector<SfntTableEntry> entries;
    SfntDirectory dir{};
    SfntFont font{};
    explicit MemFont(std::vector<std::pair<std::string, Bytes>> tables)
    {
        // Sorts by the numeric tag value, not by the order in which a test lists its tables.
        std::sort(tables.begin(), tables.end(), [](const auto &a, const auto &b) {
            return SfntStringToTag(a.first.c_str()) < SfntStringToTag(b.first.c_str());
        });
        // Room for every table is taken first, so the blobs stay in place while entries collect
        // pointers to their data.
        blobs.reserve(tables.size());
        for (auto &[tag, bytes] : tables) {
            blobs.push_back(bytes);
            // Rounds the storage up to a multiple of four, while the entry keeps the true length:
            // a table of 6 bytes is stored in 8 and still has length 6.
            blobs.back().resize((bytes.size() + 3) & ~size_t(3));
            SfntTableEntry e{};
            e.data = blobs.back().empty() ? nullptr : blobs.back().data();
            e.tag = SfntStringToTag(tag.c_str());
            e.length = uint32_t(bytes.size());
            entries.push_back(e);
        }
        // Taken after the loop because push_back may move the entries while they are being
        // collected.
        dir.entries = entries.empty() ? nullptr : entries.data();
        dir.numTables = uint16_t(entries.size());
        font.directory = &dir;
    }
    SfntFont *get() { return &font; }
};

inline Bytes maxpTable(uint16_t numGlyphs)
{
    LayoutAsm a;
    // Version 0.5 of maxp, which holds nothing but the glyph count after the version.
    a.l(0x00005000).w({numGlyphs});
    return a.b;
}

// One pair adjustment or other lookup of a test GPOS.
struct TestLookup {
    uint16_t type;
    std::vector<SubtableWriter> subtables;
};

struct TestFeature {
    const char *tag;
    std::vector<uint16_t> lookups;
};

// A GPOS of one script whose default language system enables every feature.
inline Bytes gposTable(const std::vector<TestFeature> &features, const std::vector<TestLookup> &lookups)
{
    LayoutAsm a;
    a.label("T").l(0x00010000).off("SL", "T").off("FL", "T").off("LL", "T");
    a.label("SL").w({1}).l(layoutTag("latn")).off("S0", "SL");
    a.label("S0").off("DL", "S0").w({0});
    // No required feature (0xFFFF), then every feature index in the order given.
    a.label("DL").w({0, 0xFFFF, uint16_t(features.size())});
    for (size_t i = 0; i < features.size(); ++i)
        a.w({uint16_t(i)});
    a.label("FL").w({uint16_t(features.size())});
    for (size_t i = 0; i < features.size(); ++i) {
        const char *t = features[i].tag;
        // Packs the tag into two big halves, "kern" giving 0x6B65 and 0x726E. Four characters are
        // read, so a tag must have at least that many.
        a.w({uint16_t(t[0] << 8 | t[1]), uint16_t(t[2] << 8 | t[3])}).off("F" + std::to_string(i), "FL");
    }
    for (size_t i = 0; i < features.size(); ++i) {
        // Lookup indices are written as given and not checked against the lookup list, which lets
        // a test refer to a lookup that does not exist.
        a.label("F" + std::to_string(i)).w({0, uint16_t(features[i].lookups.size())});
        for (uint16_t l : features[i].lookups)
            a.w({l});
    }
    a.label("LL").w({uint16_t(lookups.size())});
    for (size_t i = 0; i < lookups.size(); ++i)
        a.off("L" + std::to_string(i), "LL");
    for (size_t i = 0; i < lookups.size(); ++i) {
        const std::string lk = "L" + std::to_string(i);
        a.label(lk).w({lookups[i].type, 0, uint16_t(lookups[i].subtables.size())});
        for (size_t j = 0; j < lookups[i].subtables.size(); ++j)
            a.off(lk + "S" + std::to_string(j), lk);
    }
    for (size_t i = 0; i < lookups.size(); ++i)
        for (size_t j = 0; j < lookups[i].subtables.size(); ++j) {
            // The name, such as "L0S1" for the second subtable of the first lookup, is also the
            // prefix of the writer's own labels and keeps them distinct across subtables.
            const std::string st = "L" + std::to_string(i) + "S" + std::to_string(j);
            a.label(st);
            lookups[i].subtables[j](a, st);
        }
    return a.bytes();
}

struct PairRecord {
    // The writer does not check value1 against the value format: it needs one number for each bit
    // set there.
    uint16_t second;
    std::vector<uint16_t> value1; // fields under value format 1
};

// Pair sets: one per covered first glyph (more sets than glyphs when asked).
inline SubtableWriter pairPos1(std::vector<uint16_t> firsts, uint16_t vf1,
                               std::vector<std::vector<PairRecord>> sets)
{
    // Captures by value, because the writer runs after the arguments of this call are gone.
    return [=](LayoutAsm &a, const std::string &st) {
        a.w({1}).off(st + "C", st).w({vf1, 0, uint16_t(sets.size())});
        for (size_t j = 0; j < sets.size(); ++j)
            a.off(st + "P" + std::to_string(j), st);
        // The coverage keeps the order of firsts, and set j belongs to the glyph at position j.
        a.label(st + "C").w({1, uint16_t(firsts.size())});
        for (uint16_t g : firsts)
            a.w({g});
        for (size_t j = 0; j < sets.size(); ++j) {
            a.label(st + "P" + std::to_string(j)).w({uint16_t(sets[j].size())});
            for (const PairRecord &r : sets[j]) {
                a.w({r.second});
                for (uint16_t v : r.value1)
                    a.w({v});
            }
        }
    };
}

struct ClassRange {
    uint16_t start, end, cls;
};

// Class pairs of value formats vf1/0 (one field per class pair, or the fields
// of vf1); class definitions of format 2; values[c1][c2].
inline SubtableWriter pairPos2(std::vector<uint16_t> covered, std::vector<ClassRange> def1,
                               std::vector<ClassRange> def2, std::vector<std::vector<int16_t>> values,
                               uint16_t vf1 = 4, uint16_t classDefFormat = 2)
{
    return [=](LayoutAsm &a, const std::string &st) {
        // The first row sets the number of second classes, so all rows must have its length.
        const uint16_t c2 = uint16_t(values.empty() ? 0 : values[0].size());
        int fields = 0;
        // Counts the fields of a value record: format 4 has one, format 5 two. Each field of a
        // pair then gets the same number.
        for (int b = 0; b < 8; ++b)
            fields += (vf1 >> b) & 1;
        a.w({2}).off(st + "C", st).w({vf1, 0}).off(st + "D1", st).off(st + "D2", st);
        a.w({uint16_t(values.size()), c2});
        for (const auto &row : values)
            for (int16_t v : row)
                for (int k = 0; k < fields; ++k)
                    a.w({uint16_t(v)});
        a.label(st + "C").w({1, uint16_t(covered.size())});
        for (uint16_t g : covered)
            a.w({g});
        for (auto [label, def] : {std::pair{st + "D1", def1}, std::pair{st + "D2", def2}}) {
            // The format number is free, but the body keeps the range layout of format 2, so a 3
            // here makes a definition with an unknown format.
            a.label(label).w({classDefFormat, uint16_t(def.size())});
            for (const ClassRange &r : def)
                a.w({r.start, r.end, r.cls});
        }
    };
}

// An extension subtable wrapping a pair adjustment.
inline SubtableWriter extension(SubtableWriter inner)
{
    return [=](LayoutAsm &a, const std::string &st) {
        // Extension format 1 around lookup type 2, with a four-byte offset. The inner writer gets
        // its own base label, so its offsets count from the wrapped subtable.
        a.w({1, 2}).off(st + "X", st, 4);
        a.label(st + "X");
        inner(a, st + "X");
    };
}

struct Captured {
    std::string out, err;
};

template <class F> Captured captureStreams(F &&run)
{
    // Flushing first keeps earlier buffered text out of the capture; flushing after the run brings
    // its last text in. Captures of one stream cannot be nested.
    fflush(stdout);
    fflush(stderr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run();
    fflush(stdout);
    fflush(stderr);
    Captured c;
    c.out = testing::internal::GetCapturedStdout();
    c.err = testing::internal::GetCapturedStderr();
    return c;
}

inline std::vector<std::string> linesOf(const std::string &text)
{
    // Line ends are dropped, and a final newline adds no empty line: "a\nb\n" gives two lines.
    std::vector<std::string> out;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

inline std::string fileText(const std::string &path)
{
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A folder below the test build's config folder, removed with what it holds.
struct Scratch {
    std::string dir;
    Scratch()
    {
        mkdir(KYV_TEST_CONFIG, 0700);
        std::string tmpl = std::string(KYV_TEST_CONFIG) + "/metricsXXXXXX";
        // mkdtemp fills in the X characters of tmpl in place. If it fails, the config folder
        // itself serves as dir, and the destructor then leaves it standing.
        dir = mkdtemp(tmpl.data()) ? tmpl : std::string(KYV_TEST_CONFIG);
    }
    ~Scratch()
    {
        const std::string cmd = "rm -rf '" + dir + "'";
        if (dir != KYV_TEST_CONFIG)
            (void)!system(cmd.c_str());
    }
    std::string file(const std::string &name) const { return dir + "/" + name; }
};

} // namespace metrics
