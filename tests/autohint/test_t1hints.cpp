// Type 1 hints of one glyph: the compact point stream, the stems each axis
// gets, hint groups and hint sets, the builder over a hinting glyph's codes
// and the autohint driver, with the limits that end in a status and never
// in a write past an array.
#include "ahglyph.h"
#include "instrcodes.h"
#include "t1hintbuild.h"
#include "t1hints.h"
#include "zovalloc.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Pair = std::pair<int, int>;

// Points of a stream: type (12, 13, 14), x, y and an optional reference.
struct P {
    int16_t type;
    float x, y;
    int32_t reference = -1;
};

uint16_t flagsOf(const P &p)
{
    uint16_t f = p.type == 14 ? T1F_OFF_CURVE : p.type == 12 ? 0 : T1F_ON_CURVE;
    if (p.reference > 0)
        f |= T1F_ON_CURVE | T1F_REFERENCE;
    return p.type == 12 ? uint16_t(f & ~T1F_ON_CURVE) : f;
}

struct Encoded {
    uint16_t status = 0;
    Bytes stream; // the length bytes and what they count, then the pad byte
    std::vector<int16_t> x, y;
};

Encoded encode(const std::vector<P> &pts, int wide = 0)
{
    const int n = int(pts.size());
    std::vector<float> x, y;
    std::vector<uint16_t> flags;
    std::vector<int32_t> refs;
    for (const P &p : pts) {
        x.push_back(p.x);
        y.push_back(p.y);
        flags.push_back(flagsOf(p));
        refs.push_back(p.reference);
    }
    Encoded e;
    Bytes buffer(T1_STREAM_ROOM, 0xEE);
    e.x.assign(size_t(n), 0);
    e.y.assign(size_t(n), 0);
    e.status = intbs2extbs(x.data(), y.data(), flags.data(), refs.data(), n, buffer.data(), int(buffer.size()),
                           T1_CODE_DESCENDER, wide, e.x.data(), e.y.data());
    if (!e.status) {
        const int length = bs_get_u16(buffer.data());
        e.stream.assign(buffer.begin(), buffer.begin() + length + (length & 1));
    }
    return e;
}

std::vector<T1Point> decode(const Bytes &stream, int n)
{
    std::vector<T1Point> records(size_t(n) + 10000);
    ExtbsState state{};
    extbs_decode(stream.data(), records.data(), &state, n, int(records.size()), bs_get_u16(stream.data()));
    records.resize(size_t(state.count));
    return records;
}

// A closed contour: start, the points, and the closing repeat of the start.
std::vector<P> closed(std::vector<P> pts)
{
    P last = pts.front();
    last.type = 13;
    last.reference = -1;
    pts.push_back(last);
    return pts;
}

} // namespace

// The stream's bytes for the Parts' cases, and what decoding gives back.
TEST(T1PointStream, BytesAndRecords)
{
    struct Case {
        const char *name;
        std::vector<P> points;
        int wide;
        Bytes bytes;
        std::vector<std::array<int, 4>> records; // type, x, y, reference
    };
    const Case cases[] = {
        {"leftmost x -37.5 moved to 0, others +38",
         closed({{12, -37.5f, 0}, {13, 10, 0}, {13, 10, 20}}),
         0,
         {8, 0, 255, 0x03, 0x02, 48, 0x01, 20},
         {{12, 0, 0, 0}, {13, 48, 0, 0}, {13, 48, 20, 0}, {-1, 0, 0, 0}}},
        {"deltas of 0, 255 and 256, odd length padded",
         closed({{12, 0, 0}, {13, 255, 0}, {13, 511, 0}}),
         0,
         {9, 0, 255, 0x03, 0x02, 255, 0x06, 0x00, 0x01, 0},
         {{12, 0, 0, 0}, {13, 255, 0, 0}, {13, 511, 0, 0}, {-1, 0, 0, 0}}},
        {"a contour ending in a curve to its start",
         closed({{12, 0, 0}, {13, 100, 0}, {14, 100, 100}, {14, 0, 100}}),
         0,
         {10, 0, 255, 0x03, 0x02, 100, 0x81, 100, 0x92, 100},
         {{12, 0, 0, 0}, {13, 100, 0, 0}, {14, 100, 100, 0}, {14, 0, 100, 0}, {-1, 0, 0, 0}}},
        {"65534 narrow: one byte 254",
         closed({{12, 0, 0}, {13, 0, 700, 65534}, {13, 50, 700}}),
         0,
         {11, 0, 255, 0x03, 0x49, 188, 2, 0x48, 254, 0x02, 50, 0},
         {{12, 0, 0, 0}, {13, 0, 700, 254}, {13, 50, 700, 0}, {-1, 0, 0, 0}}},
        {"65534 wide: two bytes",
         closed({{12, 0, 0}, {13, 0, 700, 65534}, {13, 50, 700}}),
         1,
         {12, 0, 255, 0x03, 0x49, 188, 2, 0x48, 0xFE, 0xFF, 0x02, 50},
         {{12, 0, 0, 0}, {13, 0, 700, 65534}, {13, 50, 700, 0}, {-1, 0, 0, 0}}},
        {"two contours: the second start relative to the first",
         [] {
             std::vector<P> a = closed({{12, 0, 0}, {13, 10, 0}}), b = closed({{12, 30, 5}, {13, 40, 5}});
             a.insert(a.end(), b.begin(), b.end());
             return a;
         }(),
         0,
         {12, 0, 255, 0x03, 0x02, 10, 255, 0x00, 30, 5, 0x02, 10},
         {{12, 0, 0, 0}, {13, 10, 0, 0}, {-1, 0, 0, 0}, {12, 30, 5, 0}, {13, 40, 5, 0}, {-1, 30, 5, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Encoded e = encode(c.points, c.wide);
        ASSERT_EQ(e.status, 0);
        EXPECT_EQ(e.stream, c.bytes);
        // The decoder takes the stream as wide from 252 points on.
        const std::vector<T1Point> r = decode(e.stream, c.wide ? 300 : int(c.points.size()));
        std::vector<std::array<int, 4>> got;
        for (const T1Point &p : r)
            got.push_back({p.type, p.x, p.y, p.reference});
        EXPECT_EQ(got, c.records);
    }
}

// Encoding refuses what it cannot carry: the status, a message, and no
// length written.
TEST(T1PointStream, BadInputGivesAStatus)
{
    struct Case {
        const char *name;
        std::vector<P> points;
        uint16_t extraFlags;
        uint16_t status;
    };
    const Case cases[] = {
        {"x beyond 16 bits", closed({{12, 0, 0}, {13, 40000, 0}}), 0, T1S_OUT_OF_RANGE},
        {"y beyond 16 bits", closed({{12, 0, 0}, {13, 0, -40000}}), 0, T1S_OUT_OF_RANGE},
        {"shifted x beyond 16 bits", closed({{12, -30000, 0}, {13, 30000, 0}}), 0, T1S_OUT_OF_RANGE},
        {"not a number", closed({{12, 0, 0}, {13, std::nanf(""), 0}}), 0, T1S_OUT_OF_RANGE},
        {"flags of 0x1F00", closed({{12, 0, 0}, {13, 10, 0}}), 0x0100, T1S_BAD_FLAGS},
        {"start and closing references differ", [] {
             std::vector<P> p = closed({{12, 0, 0, 65534}, {13, 10, 0}});
             p.back().reference = 65533;
             return p;
         }(), 0, T1S_REFERENCES_DIFFER},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> x, y;
        std::vector<uint16_t> flags;
        std::vector<int32_t> refs;
        for (const P &p : c.points) {
            x.push_back(p.x);
            y.push_back(p.y);
            flags.push_back(uint16_t(flagsOf(p) | c.extraFlags));
            refs.push_back(p.reference);
        }
        const int n = int(c.points.size());
        Bytes buffer(64, 0xEE);
        std::vector<int16_t> xr(static_cast<size_t>(n)), yr(static_cast<size_t>(n));
        testing::internal::CaptureStdout();
        const uint16_t status = intbs2extbs(x.data(), y.data(), flags.data(), refs.data(), n, buffer.data(),
                                            int(buffer.size()), T1_CODE_DESCENDER, 0, xr.data(), yr.data());
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(said, "intbs2extbs: returning bad status " + std::to_string(c.status) + "\n");
        EXPECT_EQ(buffer[0], 0xEE);
    }
    // A buffer too small for the points.
    std::vector<P> many = {{12, 0, 0}};
    for (int i = 1; i < 40; ++i)
        many.push_back({13, float(300 * i), float(300 * (i % 2))});
    many = closed(many);
    std::vector<float> x, y;
    std::vector<uint16_t> flags;
    std::vector<int32_t> refs;
    for (const P &p : many) {
        x.push_back(p.x / 10);
        y.push_back(p.y);
        flags.push_back(flagsOf(p));
        refs.push_back(-1);
    }
    Bytes small(50, 0xEE);
    std::vector<int16_t> xr(many.size()), yr(many.size());
    testing::internal::CaptureStdout();
    EXPECT_EQ(intbs2extbs(x.data(), y.data(), flags.data(), refs.data(), int(many.size()), small.data(),
                          int(small.size()), T1_CODE_DESCENDER, 0, xr.data(), yr.data()),
              T1S_STREAM_FULL);
    testing::internal::GetCapturedStdout();
}

// Random closed contours of lines and curves come back as their rounded
// points, each closing point as a contour end.
TEST(T1PointStream, RoundTripGivesTheRoundedPoints)
{
    std::mt19937 rng(82);
    std::uniform_real_distribution<float> coord(-2000, 2000);
    for (int round = 0; round < 200; ++round) {
        std::vector<P> pts;
        const int contours = 1 + int(rng() % 4);
        for (int c = 0; c < contours; ++c) {
            std::vector<P> one = {{12, coord(rng), coord(rng)}};
            const int segments = 1 + int(rng() % 6);
            for (int s = 0; s < segments; ++s) {
                if (rng() % 2) {
                    one.push_back({14, coord(rng), coord(rng)});
                    one.push_back({14, coord(rng), coord(rng)});
                }
                one.push_back({13, coord(rng), coord(rng)});
            }
            if (rng() % 3 == 0) {
                // The last curve ends at the start.
                one.push_back({14, coord(rng), coord(rng)});
                one.push_back({14, coord(rng), coord(rng)});
            }
            one = closed(one);
            pts.insert(pts.end(), one.begin(), one.end());
        }
        const Encoded e = encode(pts);
        ASSERT_EQ(e.status, 0);
        const std::vector<T1Point> r = decode(e.stream, int(pts.size()));
        ASSERT_EQ(r.size(), pts.size()) << round;
        for (size_t i = 0; i < pts.size(); ++i) {
            const bool closing = i + 1 == pts.size() || pts[i + 1].type == 12;
            EXPECT_EQ(r[i].type, closing ? T1P_END : pts[i].type) << round << " " << i;
            EXPECT_EQ(r[i].x, e.x[i]) << round << " " << i;
            EXPECT_EQ(r[i].y, e.y[i]) << round << " " << i;
        }
    }
}

namespace {

// Records for the stem collection: type, x, y and a reference code.
std::vector<T1Point> records(const std::vector<P> &pts)
{
    std::vector<T1Point> out;
    for (const P &p : pts) {
        T1Point r{};
        r.type = p.type;
        r.x = int16_t(p.x);
        r.y = int16_t(p.y);
        r.reference = uint16_t(p.reference > 0 ? p.reference : 0);
        out.push_back(r);
    }
    return out;
}

StemPairList pairs(const std::vector<std::pair<uint16_t, uint16_t>> &list)
{
    StemPairList l{};
    for (const auto &[a, b] : list) {
        l.entries[2 * l.count] = a;
        l.entries[2 * l.count + 1] = b;
        ++l.count;
    }
    return l;
}

std::vector<Pair> stemsOf(const T1StemTable &t)
{
    std::vector<Pair> out;
    for (int s = 0; s < t.count; ++s)
        out.push_back({t.stems[s].position, t.stems[s].width});
    return out;
}

// The stem a record carries, as (position, width), or (0, 0).
Pair carried(const T1StemTable &t, int number)
{
    return number ? Pair{t.stems[number - 1].position, t.stems[number - 1].width} : Pair{0, 0};
}

// A rectangle 100..300 x 0..700 as records, closed; cap 700, x-height 450.
std::vector<P> rectangle(float bottom = 0, float top = 700)
{
    return closed({{12, 0, bottom}, {13, 0, top}, {13, 200, top}, {13, 200, bottom}});
}

} // namespace

// Which stems each axis gets, from pairs, reference lines and overshoots.
TEST(T1StemCollect, StemsOfTheParts)
{
    struct Case {
        const char *name;
        std::vector<P> points;
        int ignore;
        std::vector<std::pair<uint16_t, uint16_t>> h, v;
        std::vector<Pair> hstems, vstems;
        std::vector<std::pair<int, Pair>> carriers; // record, its horizontal stem
    };
    const Case cases[] = {
        {"two pairs naming one stem",
         rectangle(100, 600), 0, {{0, 1}, {3, 2}}, {},
         {{0, 20}, {100, 500}}, {{0, 200}},
         {{0, {100, 500}}, {1, {100, 500}}, {2, {100, 500}}, {3, {100, 500}}, {4, {100, 500}}}},
        {"a pair from the baseline to the cap line stands for (C - 20, 20)",
         rectangle(), 0, {{0, 1}}, {},
         {{0, 20}, {680, 20}}, {{0, 200}},
         {{0, {0, 20}}, {1, {680, 20}}}},
        {"a pair from the x line to the baseline stands for (X - 20, 20)",
         rectangle(0, 450), 0, {{1, T1_CODE_BASELINE}}, {},
         {{0, 20}, {430, 20}}, {{0, 200}},
         {{0, {0, 20}}, {1, {430, 20}}}},
        {"ymin -12 gets an overshoot stem",
         rectangle(-12, 700), 0, {}, {},
         {{-12, 20}, {0, 20}, {680, 20}}, {{0, 200}},
         {{0, {-12, 20}}, {1, {680, 20}}}},
        {"ymin -20 does not",
         rectangle(-20, 700), 0, {}, {},
         {{0, 20}, {680, 20}}, {{0, 200}},
         {{0, {0, 0}}, {1, {680, 20}}}},
        {"without vertical pairs the width, at both sides",
         rectangle(), 0, {}, {},
         {{0, 20}, {680, 20}}, {{0, 200}},
         {}},
        {"ignore baselines: no reference stems",
         rectangle(-12, 700), 1, {}, {},
         {}, {{0, 200}},
         {{0, {0, 0}}}},
        {"an x-line mark below the line: a stem no record touches",
         [] {
             std::vector<P> r = rectangle(0, 300);
             r[1].reference = T1_CODE_XLINE;
             return r;
         }(), 0, {}, {},
         {{0, 20}, {430, 20}}, {{0, 200}},
         {{0, {0, 20}}, {1, {0, 0}}, {2, {0, 0}}}},
        {"equal x gives a stem of width 0",
         rectangle(), 0, {}, {{0, 1}, {0, 2}},
         {{0, 20}, {680, 20}}, {{0, 0}, {0, 200}},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<T1Point> r = records(c.points);
        int16_t ymin = 32767, ymax = -32768;
        for (const T1Point &p : r) {
            ymin = std::min(ymin, p.y);
            ymax = std::max(ymax, p.y);
        }
        const T1Metrics m{int16_t(r.size()), 300, 100, 200, ymin, ymax};
        const T1Lines lines{700, 450, -200, 1000};
        const StemPairList h = pairs(c.h), v = pairs(c.v);
        T1StemTable hs{}, vs{};
        EXPECT_EQ(t1hints_collect_stems(r.data(), &m, &lines, c.ignore, &h, &v, &hs, &vs), 0);
        EXPECT_EQ(stemsOf(hs), c.hstems);
        EXPECT_EQ(stemsOf(vs), c.vstems);
        for (const auto &[index, stem] : c.carriers)
            EXPECT_EQ(carried(hs, r[size_t(index)].hstem), stem) << "record " << index;
        if (c.v.empty()) {
            // The leftmost and the rightmost points carry the width stem.
            for (const T1Point &p : r)
                EXPECT_EQ(carried(vs, p.vstem), (Pair{0, 200})) << p.x;
        }
    }
}

// Stems sorted by position, by width at one position, with the records'
// numbers following them; a table that would overflow gives a status.
TEST(T1StemCollect, SortedAndBounded)
{
    std::vector<P> pts = {{12, 0, 0}, {13, 0, 500}, {13, 10, 500}, {13, 10, 300}, {13, 20, 300}, {13, 20, 0}};
    pts = closed(pts);
    std::vector<T1Point> r = records(pts);
    const T1Metrics m{int16_t(r.size()), 30, 0, 20, 0, 500};
    const T1Lines lines{700, 450, -200, 1000};
    const StemPairList h = pairs({{2, 3}, {0, 1}}), v = pairs({{4, 1}, {2, 0}});
    T1StemTable hs{}, vs{};
    ASSERT_EQ(t1hints_collect_stems(r.data(), &m, &lines, 0, &h, &v, &hs, &vs), 0);
    // No baseline stem: (0, 500) has an edge there.
    EXPECT_EQ(stemsOf(hs), (std::vector<Pair>{{0, 500}, {300, 200}}));
    EXPECT_EQ(stemsOf(vs), (std::vector<Pair>{{0, 10}, {0, 20}}));
    // Record 2 lies on both stems; the later marking, from record 1's line, wins.
    EXPECT_EQ(carried(hs, r[2].hstem), (Pair{0, 500}));
    EXPECT_EQ(carried(hs, r[3].hstem), (Pair{300, 200}));
    EXPECT_EQ(carried(vs, r[4].vstem), (Pair{0, 20}));

    // A mark on each of 300 records asks for one reference stem apiece.
    std::vector<P> marked = {{12, 0, 0}};
    for (int i = 0; i < 300; ++i)
        marked.push_back({13, float(i), float(1000 + 3 * i), T1_CODE_DESCENDER});
    marked = closed(marked);
    std::vector<T1Point> big = records(marked);
    const T1Metrics mb{int16_t(big.size()), 300, 0, 300, 0, 2000};
    const T1Lines high{700, 450, 5000, 1000};
    const StemPairList none = pairs({});
    T1StemTable hb{}, vb{};
    EXPECT_EQ(t1hints_collect_stems(big.data(), &mb, &high, 0, &none, &none, &hb, &vb), T1_STEMS_FULL);
    EXPECT_EQ(hb.count, T1_STEM_ROOM);
}

namespace {

struct Grouped {
    std::vector<HintGroup> h = std::vector<HintGroup>(T1_GROUP_ROOM), v = std::vector<HintGroup>(T1_GROUP_ROOM);
    int hcount = 0, vcount = 0, status = 0;
    std::vector<int32_t> set = std::vector<int32_t>(T1_HINT_ROOM), axis = set, low = set, high = set, first = set,
                         end = set;
    int32_t hints = -1, sets = -1, written = -1;
    ~Grouped()
    {
        hint_groups_free(h.data(), T1_GROUP_ROOM);
        hint_groups_free(v.data(), T1_GROUP_ROOM);
    }
    // Groups and sets of records that carry the given stem numbers.
    Grouped(std::vector<T1Point> &r, const T1StemTable &hs, const T1StemTable &vs)
    {
        status = t1hints_build_groups(r.data(), int(r.size()), &hs, &vs, h.data(), &hcount, v.data(), &vcount);
        if (status)
            return;
        const T1HintArrays out{set.data(), axis.data(), low.data(), high.data(), first.data(), end.data()};
        written = t1hints_write_sets(r.data(), int(r.size()), h.data(), hcount, v.data(), vcount, &out, &hints, &sets);
    }
    // Per set: its first point, then its hints as "h low high" / "v low high".
    std::vector<std::string> described() const
    {
        std::vector<std::string> out;
        for (int s = 0; s < sets; ++s) {
            std::string d = std::to_string(first[size_t(s)]) + "-" + std::to_string(end[size_t(s)]) + ":";
            for (int k = 0; k < hints; ++k)
                if (set[size_t(k)] == s)
                    d += std::string(" ") + (axis[size_t(k)] == 1 ? "h" : "v") + std::to_string(low[size_t(k)]) + "/"
                         + std::to_string(high[size_t(k)]);
            out.push_back(d);
        }
        return out;
    }
};

T1StemTable table(const std::vector<Pair> &stems)
{
    T1StemTable t{};
    for (const auto &[p, w] : stems)
        t.stems[t.count++] = T1Stem{int16_t(p), int16_t(w)};
    return t;
}

// Records of type 13 carrying horizontal and vertical stem numbers.
std::vector<T1Point> carrying(const std::vector<Pair> &numbers)
{
    std::vector<T1Point> out;
    for (const auto &[h, v] : numbers) {
        T1Point r{};
        r.type = 13;
        r.hstem = int16_t(h);
        r.vstem = int16_t(v);
        out.push_back(r);
    }
    return out;
}

} // namespace

// Groups of stems that do not overlap, and a set where either axis's group
// changes.
TEST(T1HintGroups, GroupsAndSets)
{
    struct Case {
        const char *name;
        std::vector<Pair> hstems, vstems;
        std::vector<Pair> records; // stem numbers per record
        int hgroups, vgroups;
        std::vector<std::string> sets;
    };
    const Case cases[] = {
        {"touching stems share a group", {{0, 20}, {20, 80}}, {{0, 50}}, {{1, 1}, {2, 1}, {1, 0}}, 1, 1,
         {"0-2: h0/20 h20/100 v0/50"}},
        {"(0, 20), (10, 50), (0, 20): three groups, three sets", {{0, 20}, {10, 50}}, {}, {{1, 0}, {2, 0}, {1, 0}},
         3, 0, {"0-1: h0/20", "1-2: h10/60", "2-2: h0/20"}},
        {"a vertical change alone repeats the horizontal stems", {{0, 20}}, {{0, 50}, {30, 50}},
         {{1, 1}, {0, 2}, {1, 2}}, 1, 2, {"0-1: h0/20 v0/50", "1-2: h0/20 v30/80"}},
        {"records without stems start no set", {{0, 20}, {10, 50}}, {}, {{1, 0}, {0, 0}, {0, 0}, {2, 0}, {0, 0}},
         2, 0, {"0-3: h0/20", "3-4: h10/60"}},
        {"a stem of width 0 takes no group", {{0, 0}}, {{5, 0}}, {{1, 1}}, 0, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<T1Point> r = carrying(c.records);
        const T1StemTable hs = table(c.hstems), vs = table(c.vstems);
        const Grouped g(r, hs, vs);
        ASSERT_EQ(g.status, 0);
        EXPECT_EQ(g.hcount, c.hgroups);
        EXPECT_EQ(g.vcount, c.vgroups);
        EXPECT_EQ(g.written, 0);
        EXPECT_EQ(g.described(), c.sets);
    }
}

// The 201st group of an axis, and more than 1000 hints, end in a status.
TEST(T1HintGroups, LimitsGiveAStatus)
{
    {
        const T1StemTable hs = table({{0, 20}, {10, 50}}), vs = table({});
        std::vector<Pair> numbers;
        for (int i = 0; i < 201; ++i)
            numbers.push_back({1 + i % 2, 0});
        std::vector<T1Point> r = carrying(numbers);
        const Grouped g(r, hs, vs);
        EXPECT_EQ(g.status, T1_GROUPS_FULL);
        EXPECT_EQ(g.hcount, T1_GROUP_ROOM);
    }
    {
        // Ten stems a group, 101 groups: 1010 hints.
        std::vector<Pair> stems;
        for (int k = 0; k < 10; ++k)
            stems.push_back({100 * k, 10});
        for (int k = 0; k < 10; ++k)
            stems.push_back({100 * k + 5, 10});
        const T1StemTable hs = table(stems), vs = table({});
        std::vector<Pair> numbers;
        for (int group = 0; group < 101; ++group)
            for (int k = 0; k < 10; ++k)
                numbers.push_back({1 + k + 10 * (group % 2), 0});
        std::vector<T1Point> r = carrying(numbers);
        const Grouped g(r, hs, vs);
        ASSERT_EQ(g.status, 0);
        EXPECT_EQ(g.hcount, 101);
        EXPECT_EQ(g.written, T1_HINTS_FULL);
        EXPECT_EQ(g.hints, 0);
        EXPECT_EQ(g.sets, 0);
    }
}

namespace {

// A hinting glyph over an outline at 1000 units, with code records.
struct Glyph {
    HintGlyph *g = nullptr;
    explicit Glyph(AhGlyph &a)
    {
        g = hint_glyph_new(uint32_t(rwbContourTotal(a.table.data())), uint32_t(a.n()));
        hintglyph_set_header(a.header.data(), g);
        hintglyph_set_points(a.n(), a.types.data(), a.x.data(), a.y.data(), g);
        hintglyph_set_contours(a.table.data(), g);
    }
    ~Glyph()
    {
        hint_glyph_free(g);
        std::free(g);
    }
    Glyph &code(int kind, std::vector<int16_t> words)
    {
        words.resize(4, 0);
        EXPECT_EQ(AppInst(kind, words.data(), g), 0);
        return *this;
    }
};

struct Built {
    int32_t hints = -7, sets = -7, counters = -7, highest = -7, status = -1;
    std::vector<int32_t> a = std::vector<int32_t>(10 * T1_HINT_ROOM, 0);
    int32_t *at(int k) { return a.data() + k * T1_HINT_ROOM; }
    Built(HintGlyph *g, int32_t cap = 700, int32_t xline = 450, int32_t descender = -200, int ignore = 0)
    {
        const int32_t params[4] = {1000, cap, xline, descender};
        t1hints_build(g, params, &hints, &sets, at(0), at(1), at(2), at(3), at(4), at(5), &counters, &highest, at(6),
                      at(7), at(8), at(9), ignore, &status);
    }
    // "h low high" / "v low high" of every hint.
    std::vector<std::string> listed()
    {
        std::vector<std::string> out;
        for (int k = 0; k < hints; ++k)
            out.push_back(std::string(at(1)[k] == 1 ? "h" : "v") + std::to_string(at(2)[k]) + "/"
                          + std::to_string(at(3)[k]));
        return out;
    }
};

} // namespace

// The builder over hinting glyphs with codes: the Parts' cases.
TEST(T1HintBuild, CodesBecomeHints)
{
    // 0 or 1 point: nothing written.
    for (int n : {0, 1}) {
        AhGlyph a;
        if (n)
            a.add(12, 0, 0);
        a.finish();
        Glyph g(a);
        Built b(g.g);
        EXPECT_EQ(b.status, 0);
        EXPECT_EQ(b.hints, -7);
        EXPECT_EQ(b.sets, -7);
    }
    // A box 100..300 x 0..600 with its two stems as codes: both stems, and
    // no baseline stem (an edge is there).
    {
        AhGlyph a;
        a.box(100, 0, 300, 600).finish();
        Glyph g(a);
        g.code(4, {1, 0, -1}).code(5, {0, 3, -1});
        Built b(g.g);
        EXPECT_EQ(b.status, 0);
        EXPECT_EQ(b.sets, 1);
        EXPECT_EQ(b.listed(), (std::vector<std::string>{"h0/600", "v0/200"}));
    }
    // Counter groups 0, 99 and 100: only 99 is taken.
    {
        AhGlyph a;
        a.box(100, 0, 300, 700).finish();
        Glyph g(a);
        g.code(18, {0, 1, 0}).code(18, {1, 2, 99}).code(19, {2, 3, 100});
        Built b(g.g);
        EXPECT_EQ(b.counters, 1);
        EXPECT_EQ(b.highest, 99);
        EXPECT_EQ(b.at(6)[0], 1);
        EXPECT_EQ(b.at(7)[0], 99);
        EXPECT_EQ(b.at(8)[0], 700);
        EXPECT_EQ(b.at(9)[0], 700);
    }
}

// A cap-line mark above the overshoot band reaches the stems through the
// stream, narrow up to 251 points and wide from 252.
TEST(T1HintBuild, ReferenceMarksInNarrowAndWideStreams)
{
    for (const int n : {251, 252}) {
        SCOPED_TRACE(n);
        AhGlyph a;
        a.add(12, 0, 0);
        a.add(13, 0, 725); // the marked point
        for (int i = 1; a.n() < n - 2; ++i)
            a.add(13, float(i), 725);
        a.add(13, 400, 0);
        a.add(13, 0, 0);
        ASSERT_EQ(a.n(), n);
        a.finish();
        Glyph g(a);
        g.code(8, {1, 0});
        Built b(g.g);
        ASSERT_EQ(b.status, 0);
        const std::vector<std::string> hints = b.listed();
        EXPECT_NE(std::find(hints.begin(), hints.end(), "h705/725"), hints.end()) << testing::PrintToString(hints);
    }
}

// Marks and pairs from the code blocks, before any stream.
TEST(T1HintBuild, PreparedPointsAndPairs)
{
    AhGlyph a;
    a.box(0, 0, 100, 100).contour({{200, 0}, {250, 100}, {300, 0}}, {1});
    a.finish();
    Glyph g(a);
    const int n = a.n(), lastStart = 5;
    ASSERT_EQ(a.types[size_t(lastStart)], 12);
    g.code(8, {int16_t(lastStart), 0}); // the first point of the last contour
    g.code(8, {6, 1}); // off-curve: passed over
    g.code(8, {2, 7}); // an unknown height index
    g.code(3, {1, 2}).code(4, {2, 1, -1}).code(10, {3, 6, -1});
    std::vector<uint16_t> flags(static_cast<size_t>(n));
    std::vector<int32_t> refs(static_cast<size_t>(n));
    StemPairList h{}, v{};
    testing::internal::CaptureStdout();
    EXPECT_EQ(t1hints_prepare_points(g.g, n, flags.data(), refs.data(), &h, &v), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "UNKNOWN FOGL INDEX 7\n");
    EXPECT_EQ(flags[size_t(n - 1)], 0x4048);
    EXPECT_EQ(refs[size_t(n - 1)], T1_CODE_CAPLINE);
    EXPECT_EQ(flags[size_t(lastStart)], 0);
    EXPECT_EQ(flags[6], T1F_OFF_CURVE);
    EXPECT_EQ(refs[6], -1);
    EXPECT_EQ(refs[2], -1);
    ASSERT_EQ(h.count, 2);
    EXPECT_EQ(h.entries[0], 1);
    EXPECT_EQ(h.entries[1], T1_CODE_BASELINE);
    EXPECT_EQ(h.entries[2], 1); // reference point first
    EXPECT_EQ(h.entries[3], 2);
    ASSERT_EQ(v.count, 1);
    EXPECT_EQ(v.entries[0], 6);
    EXPECT_EQ(v.entries[1], 3);
}

// Beyond the fixed areas: a status and no hints, never a write past them.
TEST(T1HintBuild, LimitsGiveAStatusAndNoHints)
{
    {
        AhGlyph a;
        a.add(12, 0, 0);
        for (int i = 1; i < 5000; ++i)
            a.add(13, float(i % 2), float(i));
        a.add(13, 0, 0);
        a.finish();
        Glyph g(a);
        Built b(g.g);
        EXPECT_EQ(b.status, T1_TOO_MANY_POINTS);
        EXPECT_EQ(b.hints, 0);
    }
    {
        // 300 stem pairs on one axis.
        AhGlyph a;
        a.add(12, 0, 0);
        for (int i = 1; i <= 300; ++i)
            a.add(13, float(i), float(i % 2 ? 100 : 0));
        a.add(13, 0, 0);
        a.finish();
        Glyph g(a);
        for (int i = 1; i <= 300; ++i)
            g.code(4, {int16_t(i), int16_t(i - 1), -1});
        Built b(g.g);
        EXPECT_EQ(b.status, T1_PAIRS_FULL);
        EXPECT_EQ(b.hints, -7);
    }
    {
        // A coordinate beyond 16 bits.
        AhGlyph a;
        a.box(0, 0, 40000, 100).finish();
        Glyph g(a);
        Built b(g.g);
        EXPECT_EQ(b.status, T1S_OUT_OF_RANGE);
        EXPECT_EQ(b.hints, -7);
    }
}

namespace {

struct Hinted {
    T1Hints *block = t1hints_new();
    int status = -1;
    ~Hinted() { t1hints_delete(&block); }
    Hinted(AhGlyph &a, uint32_t flags, float cap = 11000, float xline = 8000)
    {
        AutohintParams p{flags, 10, 500, 15000, {}};
        p.heights[4] = xline;
        p.heights[6] = cap;
        p.heights[10] = -3000;
        const int capacity = int(a.table.size());
        const float unit = 15000;
        if (block)
            status = autohint_glyph(a.header.data(), a.table.data(), &capacity, a.types.data(), a.x.data(),
                                    a.y.data(), &unit, &p, block);
    }
    std::vector<std::string> listed() const
    {
        std::vector<std::string> out;
        for (int k = 0; k < block->hint_count; ++k)
            out.push_back(std::string(block->hint_axis[k] == 1 ? "h" : "v") + std::to_string(block->hint_low[k])
                          + "/" + std::to_string(block->hint_high[k]));
        return out;
    }
};

// Two bars 1500 wide at 15000 units: 100 in the 1000 em.
AhGlyph twoBars()
{
    AhGlyph a;
    a.box(1500, 0, 3000, 10500).box(7500, 0, 9000, 10500);
    a.finish(1, 10500);
    return a;
}

} // namespace

// The driver: stems from the glyph's own shape, the builder's own stems
// without codes, and nothing for fewer than two points.
TEST(T1Autohint, OneGlyph)
{
    {
        AhGlyph a = twoBars();
        const Hinted h(a, AH_STRAIGHT_STEMS | AH_CURVE_STEMS);
        ASSERT_EQ(h.status, 0);
        EXPECT_EQ(h.block->set_count, 1);
        EXPECT_EQ(h.listed(), (std::vector<std::string>{"h0/20", "v0/100", "v400/500"}));
        EXPECT_EQ(h.block->set_first_point[0], 0);
        EXPECT_EQ(h.block->set_end_point[0], a.n() - 1);
    }
    {
        // Flags 1 and 2 clear: the baseline stem and the width only.
        AhGlyph a = twoBars();
        const Hinted h(a, 0);
        ASSERT_EQ(h.status, 0);
        EXPECT_EQ(h.listed(), (std::vector<std::string>{"h0/20", "v0/500"}));
    }
    for (int points : {0, 1}) {
        AhGlyph a;
        if (points)
            a.add(12, 10, 10);
        a.finish();
        const Hinted h(a, AH_STRAIGHT_STEMS);
        EXPECT_EQ(h.status, 0);
        EXPECT_EQ(h.block->hint_count, 0);
        EXPECT_EQ(h.block->set_count, 0);
        EXPECT_EQ(h.block->counter_group_count, 0);
    }
}

// A curve whose control points lie left of every other point: the bar's
// stem is measured from the glyph's xmin, as the reader places it.
TEST(T1Autohint, VerticalStemsFromTheXmin)
{
    AhGlyph a;
    a.contour({{3000, 0}, {0, 0}, {0, 3000}, {3000, 3000}}, {1, 2});
    a.box(6000, 0, 7500, 10500);
    a.finish(1, 9000);
    ASSERT_EQ(a.header[12], 0);
    const Hinted h(a, AH_STRAIGHT_STEMS);
    ASSERT_EQ(h.status, 0);
    const std::vector<std::string> hints = h.listed();
    EXPECT_NE(std::find(hints.begin(), hints.end(), "v400/500"), hints.end()) << testing::PrintToString(hints);
}

// 101 contours have no nesting order the driver can use: they stay as
// stored, and the hints count those points.
TEST(T1Autohint, ManyContoursKeepTheirOrder)
{
    AhGlyph a;
    for (int k = 0; k < 101; ++k) {
        const float x = float(1500 * (k % 10)), y = float(1500 * (k / 10));
        a.box(x, y, x + 600, y + 900);
    }
    a.finish();
    const std::vector<float> x = a.x, y = a.y;
    const Hinted h(a, AH_STRAIGHT_STEMS | AH_CURVE_STEMS);
    ASSERT_EQ(h.status, 0);
    EXPECT_EQ(a.x, x);
    EXPECT_EQ(a.y, y);
    EXPECT_GT(h.block->hint_count, 0);
    for (int s = 0; s < h.block->set_count; ++s) {
        EXPECT_LE(h.block->set_first_point[s], h.block->set_end_point[s]);
        EXPECT_LT(h.block->set_end_point[s], a.n());
    }
}

// Bad glyphs: a status or no hints, never a crash.
TEST(T1Autohint, BadGlyphs)
{
    {
        // A box whose bottom edge runs through 5001 points.
        AhGlyph a;
        a.add(12, 0, 0);
        a.add(13, 0, 10500);
        a.add(13, 15000, 10500);
        for (int i = 0; a.n() < 5001; ++i)
            a.add(13, float(15000 - 2 * i), 0);
        a.add(13, 0, 0);
        a.finish();
        const Hinted h(a, AH_STRAIGHT_STEMS);
        EXPECT_EQ(h.status, T1_TOO_MANY_POINTS);
        EXPECT_EQ(h.block->hint_count, 0);
    }
    {
        AhGlyph a;
        a.box(0, 0, 700000, 1500).finish();
        testing::internal::CaptureStdout();
        const Hinted h(a, AH_STRAIGHT_STEMS);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(h.status, T1S_OUT_OF_RANGE);
        EXPECT_EQ(h.block->hint_count, 0);
    }
}

// Every allocation failing in turn: status 1 with "malloc failed" and no
// hints, until the glyph is hinted.
TEST(T1Autohint, OutOfMemoryGivesStatusOne)
{
    int fails = 0;
    for (int after = 0; after < 200; ++after) {
        AhGlyph a = twoBars();
        T1Hints *block = t1hints_new();
        ASSERT_NE(block, nullptr);
        AutohintParams p{AH_STRAIGHT_STEMS | AH_CURVE_STEMS, 10, 500, 15000, {}};
        const int capacity = int(a.table.size());
        const float unit = 15000;
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        zovSetAllocFailAfter(after);
        const int status = autohint_glyph(a.header.data(), a.table.data(), &capacity, a.types.data(), a.x.data(),
                                          a.y.data(), &unit, &p, block);
        zovSetAllocFailAfter(-1);
        testing::internal::GetCapturedStdout();
        const std::string errors = testing::internal::GetCapturedStderr();
        if (status == 0) {
            EXPECT_EQ(block->hint_count, 3);
            t1hints_delete(&block);
            break;
        }
        ++fails;
        EXPECT_EQ(status, 1) << after;
        EXPECT_EQ(block->hint_count, 0) << after;
        t1hints_delete(&block);
    }
    EXPECT_GT(fails, 10);
}

// The block: ten arrays, freed through the owner's pointer.
TEST(T1Autohint, BlockLifecycle)
{
    T1Hints *h = t1hints_new();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->hint_count, 0);
    h->hint_low[T1HINTS_ROOM - 1] = 1;
    h->counter_second[T1HINTS_ROOM - 1] = 1;
    t1hints_delete(&h);
    EXPECT_EQ(h, nullptr);
    t1hints_delete(&h);
    t1hints_delete(nullptr);
    for (int after = 0; after < 11; ++after) {
        zovSetAllocFailAfter(after);
        testing::internal::CaptureStderr();
        T1Hints *partial = t1hints_new();
        testing::internal::GetCapturedStderr();
        zovSetAllocFailAfter(-1);
        EXPECT_EQ(partial, nullptr) << after;
    }
}
