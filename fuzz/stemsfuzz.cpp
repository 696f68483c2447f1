// Feeds any bytes to the stem recognition fronts as the stem display calls
// them: points of any type and position, contour words that need not match
// the contours, a unit size of any sign, and for cubic outlines a contour
// table that may be at odds with its points. A front must answer with a
// status or no stems, never a crash or a leak. The same points go through
// both autohinters and the Type 1 hinter's point stream (the TrueType
// autohinter's glyph written as glyph data, program and hint text, and
// decoded again), then they are scaled with stem control and put through the
// engine's five stem-adjust runs, with factors of any range.
#include "stemsfuzz.h"

#include "autohintqq.h"
#include "glyfbuild.h"
#include "glyfdraw.h"
#include "instrcodes.h"
#include "rwbcharacter.h"
#include "rwbpath.h"
#include "stemengine.h"
#include "stemgeometry.h"
#include "stemrecog.h"
#include "stemscaling.h"
#include "t1hintbuild.h"
#include "t1hints.h"
#include "t1pointstream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Enough points for several contours of real glyphs.
constexpr int kMaxPoints = 1200;

struct Reader {
    const uint8_t *p;
    size_t n;
    uint8_t byte() { return n ? (--n, *p++) : 0; }
    int16_t word()
    {
        const int hi = byte();
        return int16_t((hi << 8) | byte());
    }
    float coordinate()
    {
        // Mostly a glyph's range, now and then fractional, far out or not finite.
        const uint8_t kind = byte();
        const float v = word();
        if (kind < 200)
            return v;
        if (kind < 230)
            return v / 7.0f;
        if (kind < 250)
            return v * 1e26f;
        return kind == 250 ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::quiet_NaN();
    }
};

struct Run {
    int16_t limit;
    int pairRoom;
    std::vector<float> coords, widths;
    std::vector<int> kinds, points, pairs1, pairs2;
    int16_t stemCount = 0, status = 0;
    int count1 = 0, count2 = 0;

    Run(int16_t lim, int room)
        : limit(lim), pairRoom(room), coords(size_t(8 * 8 * std::max<int>(lim, 1))),
          widths(size_t(8 * std::max<int>(lim, 1))), kinds(widths.size()), points(4 * widths.size()),
          pairs1(size_t(2 * std::max(room, 1))), pairs2(pairs1.size())
    {
    }
    int (*p1())[2] { return reinterpret_cast<int (*)[2]>(pairs1.data()); }
    int (*p2())[2] { return reinterpret_cast<int (*)[2]>(pairs2.data()); }
    bool sound(int n) const
    {
        if (status < 0 || status > 6)
            return false;
        if (status)
            return true;
        if (stemCount < 0 || stemCount > 7 * std::max<int>(limit, 0) || count1 < 0 || count1 > pairRoom
            || count2 < 0 || count2 > pairRoom)
            return false;
        for (int i = 0; i < 4 * stemCount; ++i)
            if (points[size_t(i)] < 0 || points[size_t(i)] >= n)
                return false;
        return true;
    }
};

// Scale factors and stem-adjust values as the callers pass them, with the
// edges of their ranges and values beyond them.
float factorOf(uint8_t b)
{
    static const float kFactors[16] = {0.8f, 1.25f, 0, 1, -1, 2, 0.5f, 1.005f,
                                       -29970, -30030, -45, 15000, -15000, 30, -30, 1e30f};
    if (b < 240)
        return kFactors[b % 16];
    return b == 240 ? std::numeric_limits<float>::quiet_NaN() : float(int8_t(b)) / 8;
}

// Scaling with stem control, as the shift of selected contours calls it: a
// status from its table, and on a failure the caller's points as they were
// handed in; on success they are unchanged (nothing to do) or whole where
// they are finite.
bool scaleRun(Reader &in, const std::vector<int16_t> &types0, const std::vector<float> &x0,
              const std::vector<float> &y0, int n, const std::vector<int> &first, float unit)
{
    std::vector<int16_t> types = types0;
    std::vector<float> x = x0, y = y0;
    const uint8_t how = in.byte();
    const int variant = how & 3, plain = (how >> 2) & 1, zoneMode = (how >> 3) & 1, advanceMode = (how >> 4) & 3;
    const int zoneCount = how & 0x40 ? -4 : 2;
    const float fx = factorOf(in.byte()), fy = factorOf(in.byte());
    float zones[4] = {float(in.word()), float(in.word()), float(in.word()), float(in.word())};
    const float depth = float(in.byte()), xo = float(in.word()), yo = float(in.word());
    int contours = 0;
    for (int i = 0; i < n; ++i)
        contours += types[size_t(i)] == 12 || i == 0;
    std::vector<int> senses(size_t(contours) + 1), nestings(size_t(contours) + 1);
    for (int c = 0; c <= contours; ++c) {
        senses[size_t(c)] = in.byte() & 1 ? -1 : 1;
        nestings[size_t(c)] = c < int(first.size()) ? first[size_t(c)] : 0;
    }
    float lsb = 50, rsb = 50;
    int status = -1;
    stemrecog2(&variant, types.data(), x.data(), y.data(), &n, &lsb, &rsb, senses.data(), nestings.data(), &fx, &fy,
               &depth, zones, &zoneCount, &xo, &yo, &plain, &zoneMode, &advanceMode, &status, &unit);
    if (status < 0 || status > 10 || (status > 4 && status != 10))
        return false;
    const bool unchanged = std::memcmp(x.data(), x0.data(), x.size() * sizeof(float)) == 0
        && std::memcmp(y.data(), y0.data(), y.size() * sizeof(float)) == 0;
    if (status != 0 || unchanged)
        return unchanged;
    // Scaled (nothing to do leaves the points as they came).
    for (int i = 0; i < n; ++i)
        if (std::isfinite(x[size_t(i)]) && x[size_t(i)] != std::round(x[size_t(i)]))
            return false;
    return true;
}

// The five runs of the Stem Adjust back-end on the same tables, each after a
// fresh set-up: recognition, a diagonal run, stroke scaling, straight and
// curve stems, with their factors in the grid steps.
bool adjustRuns(Reader &in, const std::vector<int16_t> &types, const std::vector<float> &x0,
                const std::vector<float> &y0, int n, const std::vector<int> &first, const std::vector<int> &second,
                int words, float unit)
{
    StemPointTable t{};
    StemWorkTable1 w1{};
    StemWorkTable2 w2{};
    StemWorkTable3 w3{};
    StemList list{};
    StemScratch scratch;
    stemscratch_init(&scratch);
    bool sound = true;
    if (!stempoints_alloc(&t, n) && !stemtab1_alloc(&w1, n) && !stemtab2_alloc(&w2, n) && !stemtab3_alloc(&w3, n)
        && !stemlist_alloc(&list, n) && !stemscratch_alloc(&scratch, n)) {
        std::vector<float> x = x0, y = y0;
        const int16_t diagonal = int16_t(-40 - in.byte() % 3);
        const uint8_t flags = in.byte();
        const int16_t extra = int16_t((flags & 1 ? 10000 : 0) + (flags & 2 ? 1000 : 0));
        const int16_t modes[5] = {0, diagonal, int16_t(-43 + extra), int16_t(-20 + extra), int16_t(-30 + extra)};
        for (int run = 0; run < 5; ++run) {
            const float m = factorOf(in.byte()), nn = factorOf(in.byte());
            if (m == 0 && nn == 0)
                continue;
            StemParams params{};
            stemsetup(&t, &w1, &w2, &w3, &list, &params, n, types.data(), x.data(), y.data(), first.data(),
                      second.data(), words, unit);
            params.hGridStep = m;
            params.vGridStep = nn;
            if (flags & 4)
                t.count = -t.count;
            int16_t mode = modes[run];
            const float zones[4] = {0, 700, 500, -200};
            std::fflush(stdout);
            const int status = stemengine(&mode, &t, &w2, &w1, &w3, &list, &params, &scratch, zones) & 0xFFFF;
            if (status)
                break;
            for (int k = 0; k < STEMS_COUNTERS; ++k)
                sound = sound && list.counters[k] >= 0 && list.counters[k] <= n;
            for (int i = 0; i < n && i < t.points.count; ++i) {
                x[size_t(i)] = float(t.points.x[i]);
                y[size_t(i)] = float(t.points.y[i]);
            }
        }
    }
    stempoints_free(&t);
    stemtab1_free(&w1);
    stemtab2_free(&w2);
    stemtab3_free(&w3);
    stemlist_free(&list);
    stemscratch_free(&scratch);
    return sound;
}

} // namespace

int fuzzStems(const uint8_t *data, size_t size)
{
    Reader in{data, size};
    const uint8_t options = in.byte();
    // Mode 0 (straight stems), 1 (all curve stems), 2 and 3 (curve-curve or
    // curve-straight only); mostly 1, as the stem display asks with curve stems on.
    static const int16_t kModes[4] = {1, 0, 2, 3};
    int16_t mode = kModes[(options >> 4) & 3];
    const int16_t limit = int16_t(in.byte() % 4 == 0 ? in.byte() % 4 : 500);
    const int pairRoom = in.byte() % 8 == 0 ? 1 : 500;
    const float unit = options & 2 ? float(in.word()) : 1000.0f;
    const int n = std::min<int>(in.word() & 0x7FFF, kMaxPoints);

    static const int16_t kTypes[8] = {12, 13, 14, 15, 13, 14, 0, 99};
    std::vector<int16_t> types(size_t(std::max(n, 1)));
    std::vector<float> x(types.size()), y(types.size());
    for (int i = 0; i < n; ++i) {
        types[size_t(i)] = kTypes[in.byte() & 7];
        x[size_t(i)] = in.coordinate();
        y[size_t(i)] = in.coordinate();
    }
    const int words = in.byte();
    std::vector<int> first(size_t(std::max(words, 1))), second(first.size());
    for (int k = 0; k < words; ++k) {
        first[size_t(k)] = in.word();
        second[size_t(k)] = in.word();
    }

    int ran = 0;
    {
        Run r(limit, pairRoom);
        int16_t m = mode;
        stemrecog(&m, &n, first.data(), second.data(), &words, types.data(), x.data(), y.data(), &r.stemCount,
                  r.coords.data(), r.widths.data(), r.kinds.data(), r.points.data(), &r.limit, &r.status, &unit,
                  &r.count1, r.p1(), &r.count2, r.p2(), &r.pairRoom);
        if (!r.sound(n))
            return -2;
        ++ran;
    }

    // The cubic outline: types 12 start, 13 on-curve, 14 control point; the
    // table from the starts, one contour's point count changed on request.
    std::vector<int16_t> table = {0, 2};
    int start = -1;
    auto close = [&](int end) {
        if (start < 0)
            return;
        const int address = 2 * (start + 1) + 1;
        const int16_t entry[6] = {int16_t(address >> 11), int16_t(address & 0x7FF), 1, 0, 0, int16_t(end - start)};
        table.insert(table.end(), entry, entry + 6);
    };
    for (int i = 0; i < n; ++i)
        if (types[size_t(i)] == 12) {
            close(i);
            start = i;
        }
    close(n);
    const uint8_t damage = in.byte();
    if (damage >= 240 && table.size() > 2)
        table.back() = int16_t(table.back() + (damage - 247));
    table[0] = int16_t(table.size() >> 11);
    table[1] = int16_t(table.size() & 0x7FF);
    {
        Run r(limit, pairRoom);
        int16_t m = mode;
        stemrecog_prepare(&m, table.data(), &n, first.data(), second.data(), &words, types.data(), x.data(),
                          y.data(), &r.stemCount, r.coords.data(), r.widths.data(), r.kinds.data(), r.points.data(),
                          &r.limit, &r.status, &unit, &r.count1, r.p1(), &r.count2, r.p2(), &r.pairRoom);
        if (!r.sound(n))
            return -2;
        ++ran;
    }

    // The same points as a quadratic glyph at 15000 units through the
    // TrueType autohinter, with the table as damaged above: a status of 0
    // or 1, and on 0 a glyph of the n points whose codes name only them.
    {
        std::vector<float> header(100, 0.0f);
        header[7] = float(n);
        const int capacity = int(table.size());
        const float body = 15000;
        const AutohintParams params{uint32_t(options & 0xF), float(in.byte() % 4), 150, 15000,
                                    {0, 0, 0, 0, 8000, 0, 10900, 0, 0, 0, -3000}};
        HintLists *lists = nullptr;
        HintGlyph *glyph = nullptr;
        std::vector<int16_t> t = types;
        std::vector<float> px = x, py = y;
        std::fflush(stdout);
        const int status = autohintqq_glyph(header.data(), table.data(), &capacity, t.data(), px.data(), py.data(),
                                            &body, &params, &lists, &glyph);
        bool sound = status == 1 ? !lists && !glyph : status == 0 && lists && glyph;
        if (status == 0 && sound) {
            sound = int(glyph->pointCount) == n && glyph->blocks;
            for (int kind = 1; kind <= 26 && sound; ++kind) {
                const QjInstrBlock &b = glyph->blocks[kind - 1];
                const int words = b.usNumOfBytes / 2, points = instr_point_words(kind);
                for (int i = 0; i < b.usNumOfInstr; ++i)
                    for (int w = 0; w < words; ++w)
                        if ((points & (1 << w)) && b.data[i * words + w] >= n)
                            sound = false;
            }
        }
        // The glyph's description, with its program, and its hint text:
        // a status or bytes that the 'glyf' decoder takes and that draw
        // into a record.
        if (status == 0 && sound) {
            uint8_t *bytes = nullptr;
            uint32_t length = 0;
            const int built = glyf_build(lists, glyph, &bytes, &length);
            if (built == 0 && length) {
                GlyfGlyph decoded{};
                sound = SfntExtIntGlyf(&decoded, bytes, length) == 0;
                RwbCharacter *rec = rwb_new();
                rwb_path_begin(rec);
                glyf_draw_simple(rec, &decoded);
                rwb_path_end(rec);
                rwb_delete(&rec);
                SfntFreeGlyf(&decoded);
            } else if (built != 0 && built != TT_VALUES_FULL && built != TT_CODE_FULL && built != GLYF_OUT_OF_RANGE) {
                sound = false;
            }
            std::free(bytes);
            GlyfRecord record{};
            record.glyphClass = in.byte() % 5;
            const int text = glyf_assemble(lists, glyph, 1, &record);
            sound = sound && (text == 0 || text == GLYF_OUT_OF_RANGE) && record.hintTextLength % 2 == 0;
            std::free(record.bytes);
            std::free(record.hintText);
        }
        if (lists)
            qjlists_free(lists);
        std::free(lists);
        if (glyph)
            hint_glyph_free(glyph);
        std::free(glyph);
        if (!sound)
            return -2;
        ++ran;
    }

    // The same points as a cubic glyph through the Type 1 hinter: a status,
    // or hints whose sets count the glyph's points.
    {
        std::vector<float> header(100, 0.0f);
        header[7] = float(n);
        std::vector<int16_t> cubicTable = table;
        const int capacity = int(cubicTable.size());
        const float body = 15000;
        const AutohintParams params{uint32_t(options & 0xB), float(in.byte() % 4), 500, 15000,
                                    {0, 0, 0, 0, 8000, 0, 10900, 0, 0, 0, -3000}};
        std::vector<int16_t> t = types;
        std::vector<float> px = x, py = y;
        T1Hints *hints = t1hints_new();
        if (!hints)
            return ran;
        std::fflush(stdout);
        const int status = autohint_glyph(header.data(), cubicTable.data(), &capacity, t.data(), px.data(),
                                          py.data(), &body, &params, hints);
        bool sound = hints->hint_count >= 0 && hints->hint_count <= T1HINTS_ROOM && hints->set_count >= 0
                     && hints->set_count <= T1HINTS_ROOM && (status == 0 || hints->hint_count == 0);
        for (int h = 0; sound && h < hints->hint_count; ++h)
            sound = hints->hint_set[h] >= 0 && hints->hint_set[h] < hints->set_count
                    && (hints->hint_axis[h] == 1 || hints->hint_axis[h] == 2) && hints->hint_low[h] < hints->hint_high[h];
        for (int k = 0; sound && k < hints->set_count; ++k)
            sound = hints->set_first_point[k] >= 0 && hints->set_first_point[k] <= hints->set_end_point[k]
                    && hints->set_end_point[k] < std::max(n, 1);
        t1hints_delete(&hints);
        if (!sound)
            return -2;
        ++ran;
    }

    // The point stream: closed contours of lines and curves made from the
    // points decode as their rounded points, each closing point as a
    // contour end.
    {
        std::vector<float> sx, sy;
        std::vector<uint16_t> flags;
        std::vector<int32_t> refs;
        std::vector<int16_t> kind;
        auto add = [&](int16_t type, float px, float py) {
            sx.push_back(px);
            sy.push_back(py);
            kind.push_back(type);
            flags.push_back(type == 14 ? T1F_OFF_CURVE : type == 12 ? 0 : T1F_ON_CURVE);
            refs.push_back(-1);
        };
        int opened = -1;
        auto closeContour = [&] {
            if (opened >= 0)
                add(13, sx[size_t(opened)], sy[size_t(opened)]);
            opened = -1;
        };
        for (int i = 0; i < n && sx.size() + 4 < size_t(T1_POINT_ROOM); ++i) {
            const int16_t type = types[size_t(i)];
            if (type == 12 || opened < 0) {
                closeContour();
                opened = int(sx.size());
                add(12, x[size_t(i)], y[size_t(i)]);
            } else if (type == 14 && i + 1 < n) {
                add(14, x[size_t(i)], y[size_t(i)]);
                add(14, x[size_t(i + 1)], y[size_t(i + 1)]);
                ++i;
                if (i + 1 < n && types[size_t(i + 1)] != 12) {
                    add(13, x[size_t(i + 1)], y[size_t(i + 1)]);
                    ++i;
                }
            } else {
                add(13, x[size_t(i)], y[size_t(i)]);
            }
        }
        closeContour();
        const int m = int(sx.size());
        if (m > 0) {
            std::vector<uint8_t> stream(T1_STREAM_ROOM);
            std::vector<int16_t> xr(static_cast<size_t>(m)), yr(static_cast<size_t>(m));
            std::fflush(stdout);
            const uint16_t status = intbs2extbs(sx.data(), sy.data(), flags.data(), refs.data(), m, stream.data(),
                                                int(stream.size()), 65532, m > 251, xr.data(), yr.data());
            if (status && status != T1S_OUT_OF_RANGE)
                return -2;
            if (!status) {
                std::vector<T1Point> records(size_t(m) + 10000);
                ExtbsState state{};
                extbs_decode(stream.data(), records.data(), &state, m, int(records.size()), bs_get_u16(stream.data()));
                if (state.count != m)
                    return -2;
                for (int i = 0; i < m; ++i) {
                    const bool closing = i + 1 == m || kind[size_t(i + 1)] == 12;
                    const T1Point &r = records[size_t(i)];
                    if (r.x != xr[size_t(i)] || r.y != yr[size_t(i)] || r.type != (closing ? T1P_END : kind[size_t(i)]))
                        return -2;
                }
            }
        }
        ++ran;
    }
    // The same points through the scaling with stem control and through the
    // stem-adjust runs.
    if (n > 0) {
        if (!scaleRun(in, types, x, y, n, first, unit))
            return -2;
        if (!adjustRuns(in, types, x, y, n, first, second, words, unit))
            return -2;
    }
    ran += 2;
    return ran;
}

#ifdef KYV_STEMS_FUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (fuzzStems(data, size) == -2)
        __builtin_trap();
    return 0;
}
#endif
