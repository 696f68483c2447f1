// The link step of a combination: cut records put in order along both
// operands, touch zones chained per contour pair, and the zone lists.
#include "hlinternal.h"

#include <algorithm>

using namespace hl;

namespace {

// File-level scratch, overwritten by each call, so two calls must not run at once. The first three
// arrays hold up to kHlCuts records, a bound that hl_link_step checks on NCUT before it sorts. The
// zone arrays rely on the kHlZoneList test made while a pair's zones are collected.
int g_order[kHlCuts + 1], g_inner[kHlCuts + 1], g_group[kHlCuts + 1];
int g_members[kHlZoneList + 1];
int g_ep[3][kHlZoneList + 1], g_xp[3][kHlZoneList + 1];

// Codes are compared by magnitude, so a negative code still counts. Codes 0, 1 and 5, which the
// chaining step reads or writes, neither open nor close a zone, so setting a code to 0 takes the
// record out of all zone counting.
bool closes(int code)
{
    const int a = iabs(code);
    return a == 11 || a == 16;
}

bool opens(int code)
{
    const int a = iabs(code);
    return a == 10 || a == 15;
}

// Key comparison (segment, then position) of records a and b on side s.
bool keyLess(int a, int b, int s)
{
    const HlWork &w = hl_work();
    if (w.CSEG[s][a] != w.CSEG[s][b])
        return w.CSEG[s][a] < w.CSEG[s][b];
    return w.CPOS[s][a] < w.CPOS[s][b];
}

} // namespace

// Insertion sort by whole groups: records are stored as an opening one, its inner ones and a
// closing one, and each group is merged into the run already placed in CORD. Only record numbers
// move; the records stay where they are, so both sides can order the same records differently.
// Example on one segment: with positions 1 and 5 placed, a group 3 to 7 gets lo = 2 and hi = 2,
// and the order becomes 1, 3, 5, 7.
int hl_sort_cuts(const int *sp)
{
    HlWork &w = hl_work();
    const int s = *sp;
    const int n = w.NCUT;
    int placed = 0, g0 = 1;
    while (g0 <= n) {
        // A group ends at its first closing record after the opening one.
        int g1 = g0 + 1;
        // The scan stops at the last record even when that one closes nothing, so an unfinished
        // group still gets placed. If the group starts at the last record, g1 equals g0 and the
        // tests below keep it from being entered twice.
        while (g1 < n && !closes(w.CCODE[s][g1]))
            ++g1;
        if (g1 > n)
            g1 = n;
        int m = 0;
        for (int j = g0 + 1; j < g1; ++j) {
            int q = m++;
            // The strict comparison keeps inner records with equal positions in their stored
            // order.
            while (q > 0 && w.CPOS[s][j] < w.CPOS[s][g_inner[q - 1]]) {
                g_inner[q] = g_inner[q - 1];
                --q;
            }
            g_inner[q] = j;
        }
        const int *inner = g_inner;
        int gs = 0;
        g_group[gs++] = g0;
        for (int q = 0; q < m; ++q)
            g_group[gs++] = inner[q];
        if (g1 != g0)
            g_group[gs++] = g1;
        const int *group = g_group;
        const int k = placed;
        int lo = 1;
        // The search runs from the back, so the group lands behind the last placed record with a
        // smaller key. Records with a key equal to the opening one stay after it.
        for (int p = k; p >= 1; --p)
            if (keyLess(w.CORD[s][p], g0, s)) {
                lo = p + 1;
                break;
            }
        if (k == 0 || lo > k) {
            for (int q = 0; q < gs; ++q)
                w.CORD[s][k + 1 + q] = group[q];
        } else {
            int hi = k;
            // Records lo to hi lie within the span of the new group and are interleaved with its
            // inner records. When the first of them is already past the closing record, hi becomes
            // lo - 1 and the group goes in as one block.
            for (int p = lo; p <= k; ++p)
                if (keyLess(g1, w.CORD[s][p], s)) {
                    hi = p - 1;
                    break;
                }
            // The new run of positions lo .. k + gs, built aside.
            int len = 0;
            if (hi < lo) {
                for (int q = 0; q < gs; ++q)
                    g_order[++len] = group[q];
            } else {
                g_order[++len] = g0;
                int qi = 0;
                for (int p = lo; p <= hi; ++p) {
                    const int rec = w.CORD[s][p];
                    // Only positions are compared here, not segments, so the merge relies on the
                    // records between the group's two ends sharing one segment. On a tie the
                    // record already placed comes first.
                    while (qi < m && w.CPOS[s][inner[qi]] < w.CPOS[s][rec])
                        g_order[++len] = inner[qi++];
                    g_order[++len] = rec;
                }
                while (qi < m)
                    g_order[++len] = inner[qi++];
                if (g1 != g0)
                    g_order[++len] = g1;
            }
            for (int p = std::max(lo, hi + 1); p <= k; ++p)
                g_order[++len] = w.CORD[s][p];
            for (int q = 1; q <= len; ++q)
                w.CORD[s][lo - 1 + q] = g_order[q];
        }
        placed = k + gs;
        g0 = g1 + 1;
    }
    return 0;
}

// Runs the whole step for the cuts in the work area. The return value is 0 on each path, so
// failure shows only in status. The order of calls matters: sorting gives the positions, chaining
// rewrites codes and zones through them, and the zone lists are then built from the rewritten
// records.
int hl_link_step(int *status)
{
    HlWork &w = hl_work();
    *status = 0;
    // BOOLMODE 0 gives the sides -1 and -1, 1 gives 1 and -1, 2 gives -1 and 1, and 3 gives 1 and
    // 1. Values beyond that range are clamped to the nearest end.
    const int m = std::clamp(w.BOOLMODE + 1, 1, 4);
    w.KEEPSIDE[1] = (m == 2 || m == 4) ? 1 : -1;
    w.KEEPSIDE[2] = (m == 3 || m == 4) ? 1 : -1;
    // FPOS 0 marks a contour without cut records, and the later loops skip contours by that test.
    // A value left from an earlier combination would point into the new order.
    for (int c = 1; c <= kHlContours; ++c)
        w.FPOS[c] = w.LPOS[c] = w.CLINKS[c] = w.CREF[c] = 0;
    w.NRC = 0;
    w.NOUT = 0;
    w.NIDL = 0;
    w.NOVL[1] = w.NOVL[2] = 0;
    for (int c = 1; c <= kHlContours; ++c)
        w.ZFIRST[c] = w.ZLAST[c] = 0;
    // These counts bound the loops and array indices below, so they are checked before anything
    // uses them.
    if (w.NCUT < 0 || w.NCUT > kHlCuts || w.ZONEMAX < 0 || w.ZONEMAX > kHlZones) {
        *status = 1;
        return 0;
    }
    if (w.NCUT > 0) {
        for (int s = 1; s <= 2; ++s)
            for (int k = 1; k <= 2; ++k)
                for (int z = 0; z <= w.ZONEMAX; ++z)
                    w.POS[s][k][z] = 0;
        // Zone and contour numbers index POS, FPOS and LPOS, so one bad record ends the step
        // before the sort. The contour check allows up to NC[2] on both sides, because the
        // contours of the second operand are numbered on after those of the first.
        for (int j = 1; j <= w.NCUT; ++j)
            for (int s = 1; s <= 2; ++s)
                if (w.CZONE[s][j] < 1 || w.CZONE[s][j] > w.ZONEMAX || w.CCONT[s][j] < 1
                    || w.CCONT[s][j] > w.NC[2]) {
                    *status = 1;
                    return 0;
                }
        for (int s = 1; s <= 2; ++s) {
            hl_sort_cuts(&s);
            int prev = 0;
            // FPOS and LPOS bracket the run of each contour in the sorted order. This needs the
            // records of a contour to be contiguous, which sorting by segment gives when segments
            // are numbered contour after contour. A second run would overwrite the start of the
            // first.
            for (int p = 1; p <= w.NCUT; ++p) {
                const int c = w.CCONT[s][w.CORD[s][p]];
                if (c != prev) {
                    if (prev)
                        w.LPOS[prev] = p - 1;
                    w.FPOS[c] = p;
                    prev = c;
                }
            }
            if (prev)
                w.LPOS[prev] = w.NCUT;
            // POS turns the order round, from zone to position: slot 2 for the closing record,
            // slot 1 for a record of any other code. It has to be refilled after a sort, as the
            // positions change with it.
            for (int p = 1; p <= w.NCUT; ++p) {
                const int j = w.CORD[s][p];
                w.POS[s][closes(w.CCODE[s][j]) ? 2 : 1][w.CZONE[s][j]] = p;
            }
        }
        int partners[kHlContours + 1];
        for (int c = 1; c <= w.NC[1]; ++c) {
            if (w.FPOS[c] <= 0)
                continue;
            int np = 0;
            for (int p = w.FPOS[c]; p <= w.LPOS[c]; ++p) {
                // A record carries both sides under one number, so the order along side 1 also
                // leads to the contour it meets on side 2. Each pair is collected once, since
                // chaining a pair again would work on codes already rewritten.
                const int d = w.CCONT[2][w.CORD[1][p]];
                bool seen = false;
                for (int q = 1; q <= np && !seen; ++q)
                    seen = partners[q] == d;
                if (!seen && np < kHlContours)
                    partners[++np] = d;
            }
            for (int q = 1; q <= np; ++q) {
                int st = 0;
                hl_chain_touch_zones(&c, &partners[q], &st);
                if (st != 0) {
                    *status = 1;
                    return 0;
                }
            }
        }
        // Must follow the chaining of all pairs: it reads the codes, zones and positions changed
        // there, and reuses PL, FA, FB and NIDL with other meanings.
        int st = 0;
        hl_list_zones(&st);
        if (st != 0) {
            *status = 1;
            return 0;
        }
        hl_zone_directions();
        hl_touch_directions(&st);
        if (st != 0) {
            *status = 1;
            return 0;
        }
        hl_zone_status();
        hl_drop_overlaps();
        hl_order_overlaps();
        hl_make_links();
        hl_trace_results(&st);
        if (st != 0) {
            *status = 1;
            return 0;
        }
    }
    // NOUT takes the count as it stands after tracing, before the whole contours are handled.
    // Without cuts both are still 0 and only that last call does any work.
    w.NOUT = w.NRC;
    int st = 0;
    hl_keep_whole_contours(&st);
    if (st != 0)
        *status = 1;
    return 0;
}

// Decides whether zones i and j overlap or follow each other closely enough on side s to form one
// chain. istart 1 means the chain starts with i, 0 with j; iend 1 means it ends with i, 0 with j.
// The preset 1 and 0 stand for i followed by j, so branches with that result set only chain.
int hl_zone_adjacent(const int *epi, const int *xpi, const int *epj, const int *xpj,
                     const int *segi, const float *posEi, const float *posXi, const int *snapEi,
                     const int *snapXi, const int *sp, const int *firstseg, const int *lastseg,
                     int *chain, int *istart, int *iend)
{
    const HlWork &w = hl_work();
    const int s = *sp;
    *chain = 0;
    *istart = 1;
    *iend = 0;
    const int EPi = *epi, XPi = *xpi, EPj = *epj, XPj = *xpj;
    if (EPj < EPi) {
        if (XPi <= XPj) {
            *chain = 1;
            *istart = 0;
            *iend = 0;
        } else if (XPj <= EPi) {
            // Zone j lies wholly before i. They join across a corner when j ends snapped on the
            // segment just before, or across the contour's start when i is on the last segment and
            // j on the first; there i comes first and the preset flags hold. On one segment a gap
            // of up to 0.1 is bridged: with i opening at 5.0, an end of j at 4.95 joins and one at
            // 4.8 does not.
            const int r = recordAt(XPj, s);
            const int sj = w.CSEG[s][r];
            if (sj < *segi) {
                if (sj == *segi - 1 && *snapEi && w.CSIT[s][r] >= 21) {
                    *chain = 1;
                    *istart = 0;
                    *iend = 1;
                } else if (sj == *firstseg && *segi == *lastseg && *snapXi
                           && w.CSIT[s][recordAt(EPj, s)] >= 10) {
                    *chain = 1;
                }
            } else if (!(w.CPOS[s][r] < *posEi - 0.1f)) {
                *chain = 1;
                *istart = 0;
                *iend = 1;
            }
        } else {
            *chain = 1;
            *istart = 0;
            *iend = 1;
        }
    } else {
        if (XPj <= XPi) {
            *chain = 1;
            *istart = 1;
            *iend = 1;
        } else if (XPi <= EPj) {
            // The mirror case, with i wholly before j. Across the contour's start the roles turn:
            // j on the last segment runs into i on the first, so j starts the chain and i ends it.
            const int r = recordAt(EPj, s);
            const int sj = w.CSEG[s][r];
            if (*segi < sj) {
                if (sj == *segi + 1 && *snapXi && w.CSIT[s][r] >= 11) {
                    *chain = 1;
                } else if (sj == *lastseg && *segi == *firstseg && *snapEi
                           && w.CSIT[s][recordAt(XPj, s)] >= 20) {
                    *chain = 1;
                    *istart = 0;
                    *iend = 1;
                }
            } else if (!(w.CPOS[s][r] > *posXi + 0.1f)) {
                *chain = 1;
            }
        } else {
            *chain = 1;
        }
    }
    return 0;
}

// Length along the contour going forward from p1 to p2, with whole segments measured by their
// chords. A missing record also gives 0, which a caller cannot tell from two coinciding points.
int hl_cut_distance(const int *p1, const int *p2, const int *sp, float *dist)
{
    const HlWork &w = hl_work();
    const int s = *sp;
    const int r1 = recordAt(*p1, s), r2 = recordAt(*p2, s);
    *dist = 0;
    if (!r1 || !r2)
        return 0;
    auto len = [](float d2) { return d2 <= 1e-6f ? d2 : std::sqrt(d2); };
    const int g1 = w.CSEG[s][r1], g2 = w.CSEG[s][r2];
    // With p1 behind p2 on the same segment the short way would run backward, so that case falls
    // through and goes round the contour instead.
    if (g1 == g2 && *p1 <= *p2) {
        *dist = len(dist2(w.CX[s][r1], w.CY[s][r1], w.CX[s][r2], w.CY[s][r2]));
        return 0;
    }
    const int c = w.CCONT[s][r1];
    const int e = nextSeg(c, g1);
    // The rest of the first segment plus the position within the last one; the loop adds what lies
    // between. On a contour with segments 1 to 5, going from 4 to 2 adds the chords of 5 and 1.
    float d = len(dist2(w.CX[s][r1], w.CY[s][r1], w.SX[e], w.SY[e])) + w.CPOS[s][r2];
    const int n = segCount(c);
    // The step limit ends the walk after one round if the second record's segment is not on this
    // contour.
    for (int i = e, steps = 0; i != g2 && steps < n; i = nextSeg(c, i), ++steps) {
        const int j = nextSeg(c, i);
        const float c2 = dist2(w.SX[i], w.SY[i], w.SX[j], w.SY[j]);
        if (c2 > 1e-6f)
            d += std::sqrt(c2);
    }
    *dist = d;
    return 0;
}

namespace {

// Zone index in the pair's list, 0 for a zone of another pair.
int listIndex(int z)
{
    const HlWork &w = hl_work();
    for (int i = 1; i <= w.NIDL; ++i)
        if (w.IDL[i] == z)
            return i;
    return 0;
}

// Runs the adjacency test of zones i and j of the pair's list on side s.
void adjacent(int i, int j, int s, int c, int &chain, int &is, int &ie)
{
    const HlWork &w = hl_work();
    const int zi = w.IDL[i], zj = w.IDL[j];
    const int epi = w.POS[s][1][zi], xpi = w.POS[s][2][zi];
    const int epj = w.POS[s][1][zj], xpj = w.POS[s][2][zj];
    const int ro = recordAt(epi, s), rc = recordAt(xpi, s);
    const int segi = w.CSEG[s][rc];
    const float pe = w.CPOS[s][ro], px = w.CPOS[s][rc];
    // The thresholds are strict: a sit value of exactly 10 or 20 does not count as snapped here,
    // while some tests in hl_zone_adjacent accept it. The segment passed on is that of the closing
    // record of i, not of its opening one.
    const int se = w.CSIT[s][ro] > 10, sx = w.CSIT[s][rc] > 20;
    const int f = firstSeg(c), l = w.KEND[c];
    hl_zone_adjacent(&epi, &xpi, &epj, &xpj, &segi, &pe, &px, &se, &sx, &s, &f, &l, &chain, &is,
                     &ie);
}

void relabel(int from, int to)
{
    HlWork &w = hl_work();
    for (int x = 1; x <= w.NIDL; ++x)
        if (w.GRP[x] == from)
            w.GRP[x] = to;
}

bool samePair(int rec, int c, int d)
{
    const HlWork &w = hl_work();
    return w.CCONT[1][rec] == c && w.CCONT[2][rec] == d;
}

// Whether an earlier zone of chain g covers the start of zone i on side s.
bool startCovered(int i, int s, int g, int c, int d)
{
    const HlWork &w = hl_work();
    const int cs = s == 1 ? c : d;
    const int p0 = g_ep[s][i];
    const int r0 = recordAt(p0, s);
    const int seg0 = w.CSEG[s][r0];
    const float lim = w.CPOS[s][r0] - 0.1f;
    const bool snapped = w.CSIT[s][r0] > 10;
    const bool first = seg0 == firstSeg(cs);
    auto inChain = [&](int rec) {
        const int x = listIndex(w.CZONE[s][rec]);
        return x > 0 && w.GRP[x] == g;
    };
    bool wrap = false;
    int p = p0 - 1;
    for (; p >= 1; --p) {
        const int rec = recordAt(p, s);
        const int sg = w.CSEG[s][rec];
        const int code = w.CCODE[s][rec];
        if (sg == seg0) {
            if (opens(code) && samePair(rec, c, d)) {
                if (!inChain(rec))
                    continue;
                const int xz = w.POS[s][2][w.CZONE[s][rec]];
                const int xr = recordAt(xz, s);
                if (xz > p0 || (xr && w.CPOS[s][xr] > lim))
                    return true;
            }
            continue;
        }
        // Segments are numbered on across contours, so a record of the preceding contour also
        // shows up here as another segment. For a start on the first segment, what comes before
        // lies at the end of this same contour, hence the jump to the second loop.
        if (!snapped)
            return false;
        if (first) {
            wrap = true;
            break;
        }
        if (sg == seg0 - 1) {
            if (!closes(code))
                continue;
            // A closing record that is not snapped to the segment's end leaves a gap before the
            // corner, so nothing reaches the start from there.
            if (w.CSIT[s][rec] <= 19)
                return false;
            if (samePair(rec, c, d) && inChain(rec))
                return true;
            continue;
        }
        return false;
    }
    // The walk may also run out of positions, as it does for the first contour in the order. The
    // search then goes on at the contour's end under the same conditions.
    if (!wrap) {
        if (!(snapped && first))
            return false;
    }
    const int last = w.KEND[cs];
    for (int q = w.LPOS[cs]; q >= 1 && q >= w.FPOS[cs]; --q) {
        const int rec = recordAt(q, s);
        if (w.CSEG[s][rec] != last)
            return false;
        const int code = w.CCODE[s][rec];
        if (!closes(code))
            continue;
        if (w.CSIT[s][rec] < 20)
            return false;
        if (samePair(rec, c, d)) {
            if (inChain(rec))
                return true;
        }
    }
    return false;
}

} // namespace

// Joins zones of contours c and d that follow each other on both sides into chains, then rewrites
// their records so that each chain reads as one zone. GRP holds the chain label as an index into
// IDL. FA and FB set to 1 mark a start or end that another member covers, so one start and one end
// per side should remain free.
int hl_chain_touch_zones(const int *cp, const int *dp, int *status)
{
    HlWork &w = hl_work();
    *status = 0;
    const int c = *cp, d = *dp;
    w.NIDL = 0;
    bool touch = false;
    for (int p = w.FPOS[c]; p >= 1 && p <= w.LPOS[c]; ++p) {
        const int j = recordAt(p, 1);
        if (w.CCONT[2][j] != d || !opens(w.CCODE[1][j]))
            continue;
        if (w.NIDL >= kHlZoneList) {
            *status = 1;
            return 0;
        }
        const int i = ++w.NIDL;
        w.IDL[i] = w.CZONE[1][j];
        w.GRP[i] = 0;
        for (int s = 1; s <= 2; ++s)
            w.FA[s][i] = w.FB[s][i] = 0;
        touch = touch || iabs(w.CCODE[1][j]) == 15;
    }
    // A pair without a code 15 opening has nothing to chain, and its records keep their codes and
    // zones.
    if (!touch)
        return 0;
    const int n = w.NIDL;
    for (int s = 1; s <= 2; ++s)
        for (int i = 1; i <= n; ++i) {
            // Positions are copied because the relabelling at the end writes into POS under the
            // label's zone number, while other members' ends are still to be read.
            g_ep[s][i] = w.POS[s][1][w.IDL[i]];
            g_xp[s][i] = w.POS[s][2][w.IDL[i]];
            if (!recordAt(g_ep[s][i], s) || !recordAt(g_xp[s][i], s)) {
                *status = 1;
                return 0;
            }
        }
    auto join = [&](int i, int j) {
        if (w.GRP[j] == 0)
            w.GRP[j] = w.GRP[i];
        else if (w.GRP[j] != w.GRP[i]) {
            const int big = std::max(w.GRP[i], w.GRP[j]), small = std::min(w.GRP[i], w.GRP[j]);
            for (int x = big; x <= n; ++x)
                if (w.GRP[x] == big)
                    w.GRP[x] = small;
        }
    };
    auto setFlags = [&](int i, int j, int s, int is, int ie) {
        if (is == 1)
            w.FA[s][j] = 1;
        else
            w.FA[s][i] = 1;
        if (ie == 1)
            w.FB[s][j] = 1;
        else
            w.FB[s][i] = 1;
    };
    for (int i = 1; i <= n; ++i) {
        if (w.GRP[i] == 0)
            w.GRP[i] = i;
        for (int j = i + 1; j <= n; ++j) {
            int ch1, is1, ie1, ch2, is2, ie2;
            adjacent(i, j, 1, c, ch1, is1, ie1);
            // The zones are listed in side 1 order, so the first one not reached ends the search
            // for i. A chain that starts with j can only run over the contour's start, which is
            // left to the step below.
            if (ch1 == 0 || is1 == 0)
                break;
            adjacent(i, j, 2, d, ch2, is2, ie2);
            if (ch2 == 1) {
                join(i, j);
                setFlags(i, j, 1, is1, ie1);
                setFlags(i, j, 2, is2, ie2);
            }
        }
        // Chains that run over the start of contour c: i ends snapped at the last segment's end
        // and j opens on the first. The label normally becomes that of i, because the chain starts
        // there. With i = 3 and j = 1, both unjoined, label 1 turns into 3, the end of 3 and the
        // start of 1 being covered.
        const int rc = recordAt(g_xp[1][i], 1);
        if (w.CSEG[1][rc] == w.KEND[c] && w.CSIT[1][rc] > 20) {
            for (int j = 1; j <= i; ++j) {
                const int ro = recordAt(g_ep[1][j], 1);
                if (w.CSEG[1][ro] != firstSeg(c) || w.CSIT[1][ro] < 10)
                    break;
                int ch, is, ie;
                adjacent(i, j, 2, d, ch, is, ie);
                if (ch != 1)
                    continue;
                if (w.GRP[j] == 0)
                    w.GRP[j] = j;
                if (j < w.GRP[j] && w.GRP[j] <= w.GRP[i])
                    relabel(w.GRP[i], w.GRP[j]);
                else
                    relabel(w.GRP[j], w.GRP[i]);
                w.FB[1][i] = 1;
                w.FA[1][j] = 1;
                setFlags(i, j, 2, is, ie);
            }
        }
    }
    // From here PL counts the free ends of a chain per side: one for its start and one for its
    // end, so 2 means a complete open chain.
    for (int g = 0; g <= n; ++g) {
        g_members[g] = 0;
        w.PL[1][g] = w.PL[2][g] = 0;
    }
    for (int i = 1; i <= n; ++i)
        if (w.GRP[i] >= 1 && w.GRP[i] <= n)
            ++g_members[w.GRP[i]];
    auto big = [&](int i) { return w.GRP[i] >= 1 && w.GRP[i] <= n && g_members[w.GRP[i]] >= 2; };
    for (int s = 1; s <= 2; ++s)
        for (int i = 1; i <= n; ++i) {
            if (w.FA[s][i] != 0 || !big(i))
                continue;
            const int g = w.GRP[i];
            // On side 1 only the zone whose index is the label may start the chain, and on either
            // side the first start found excludes the others.
            if (w.PL[s][g] >= 1 || (s == 1 && i != g)) {
                w.FA[s][i] = 1;
                continue;
            }
            if (startCovered(i, s, g, c, d)) {
                w.FA[s][i] = 1;
                continue;
            }
            ++w.PL[s][g];
            const int p0 = g_ep[s][i];
            int best = 0;
            // Of the ends still free the farthest one going forward from the start wins; a
            // position before p0 has passed the contour's start and counts as farther. With p0 = 8
            // and ends at 10, 2 and 4, the end at 4 is kept and the others are marked as covered.
            for (int x = 1; x <= n; ++x) {
                if (w.GRP[x] != g || w.FB[s][x] != 0)
                    continue;
                if (!best) {
                    best = x;
                    continue;
                }
                const int px = g_xp[s][x], pb = g_xp[s][best];
                const bool wx = px < p0, wb = pb < p0;
                if ((wx && !wb) || (wx == wb && px > pb))
                    best = x;
            }
            for (int x = 1; x <= n; ++x)
                if (w.GRP[x] == g && x != best)
                    w.FB[s][x] = 1;
            if (best)
                ++w.PL[s][g];
        }
    for (int g = 1; g <= n; ++g) {
        if (g_members[g] < 2 || (w.PL[1][g] == 2 && w.PL[2][g] == 2))
            continue;
        // A complete side against an incomplete one is contradictory and fails. When neither side
        // is complete, the chain closes on itself and the pair is treated as coinciding.
        if (w.PL[1][g] > 1 || w.PL[2][g] > 1) {
            *status = 1;
            return 0;
        }
        // No start on some side: the two contours coincide.
        for (int i = 1; i <= n; ++i)
            for (int s = 1; s <= 2; ++s) {
                const int ro = recordAt(g_ep[s][i], s), rc = recordAt(g_xp[s][i], s);
                w.CCODE[s][ro] = 0;
                w.CCODE[s][rc] = 0;
                if (ro + 1 <= w.NCUT && w.CCODE[s][ro + 1] == 1)
                    w.CCODE[s][ro + 1] = 5;
            }
        w.CLINKS[c] = w.CLINKS[d] = -2;
        // With both senses and keep sides being 1 or -1, two keep sides of -1 give 1 for contours
        // of equal sense, and c then refers to d. For opposite senses the product is -1 and both
        // stay at -2. Contour d keeps -2 either way.
        if (w.CSENSE[c] * w.CSENSE[d] * w.KEEPSIDE[1] * w.KEEPSIDE[2] == 1) {
            w.CLINKS[c] = -1;
            w.CREF[c] = d;
        }
        return 0;
    }
    // Chain ends that lie on a side of the other's band next to another
    // member's end at a vertex move to that vertex.
    for (int i = 1; i <= n; ++i) {
        if (!big(i))
            continue;
        for (int s = 1; s <= 2; ++s) {
            const int o = 3 - s;
            for (int k = 1; k <= 2; ++k) {
                if ((k == 1 ? w.FA[s][i] : w.FB[s][i]) != 0)
                    continue;
                const int pr = k == 1 ? g_ep[s][i] : g_xp[s][i];
                const int r = recordAt(pr, s);
                // The tens digit is kept and only the units digit may change; 3 and 4 already name
                // a vertex of the other contour's segment.
                const int h = w.CSIT[s][r] / 10, l = w.CSIT[s][r] % 10;
                if (l >= 3)
                    continue;
                for (int j = 1; j <= n; ++j) {
                    if (j == i || w.GRP[j] != w.GRP[i])
                        continue;
                    const int pj = k == 1 ? g_ep[s][j] : g_xp[s][j];
                    const int rj = recordAt(pj, s);
                    if (w.CSEG[o][rj] == w.CSEG[o][r] || w.CSIT[s][rj] % 10 == l)
                        continue;
                    float dist = 0;
                    // Distance is measured forward, so for a start the other member's start must
                    // lie just after it, and for an end the other member's end just before it.
                    if (k == 1)
                        hl_cut_distance(&pr, &pj, &s, &dist);
                    else
                        hl_cut_distance(&pj, &pr, &s, &dist);
                    if (!(dist < 0.05f))
                        continue;
                    const int S = w.CSEG[o][r];
                    const int oc = w.CCONT[o][r];
                    const int E = nextSeg(oc, S);
                    const float qx = w.CX[s][r], qy = w.CY[s][r];
                    const float d1 = dist2(qx, qy, w.SX[S], w.SY[S]);
                    const float d2 = dist2(qx, qy, w.SX[E], w.SY[E]);
                    // The squared limit 0.04 means 0.2 in length. With h = 2, d1 = 0.01 and d2 =
                    // 9, the nearer vertex is the segment's start and the sit value becomes 23;
                    // with both vertices too far away it becomes 20.
                    int nl = d1 < d2 ? 3 : 4;
                    if (std::min(d1, d2) > 0.04f)
                        nl = 0;
                    w.CSIT[s][r] = 10 * h + nl;
                    break;
                }
            }
        }
    }
    for (int i = 1; i <= n; ++i) {
        if (!big(i))
            continue;
        for (int s = 1; s <= 2; ++s) {
            const int ro = recordAt(g_ep[s][i], s), rc = recordAt(g_xp[s][i], s);
            if (ro + 1 <= w.NCUT && w.CCODE[s][ro + 1] == 1)
                w.CCODE[s][ro + 1] = 5;
            // Covered ends lose their code, so inside the chain nothing opens or closes any more
            // when the zones are counted.
            if (w.FA[s][i] == 1)
                w.CCODE[s][ro] = 0;
            if (w.FB[s][i] == 1)
                w.CCODE[s][rc] = 0;
        }
    }
    for (int i = 1; i <= n; ++i) {
        if (!big(i))
            continue;
        // The free start and end may belong to different members, so both take the zone number of
        // the label. With zones 4 and 7 chained under 4 and the end on 7, that closing record
        // becomes part of zone 4 and POS for zone 4 points to it.
        const int label = w.IDL[w.GRP[i]];
        for (int s = 1; s <= 2; ++s) {
            if (w.FA[s][i] == 0) {
                const int ro = recordAt(g_ep[s][i], s);
                w.CCODE[s][ro] = 15;
                w.CZONE[s][ro] = label;
                w.POS[s][1][label] = g_ep[s][i];
            }
            if (w.FB[s][i] == 0) {
                const int rc = recordAt(g_xp[s][i], s);
                w.CCODE[s][rc] = 16;
                w.CZONE[s][rc] = label;
                w.POS[s][2][label] = g_xp[s][i];
            }
        }
    }
    return 0;
}

// Lists the zones of each contour in the order they are passed, with ZFIRST and ZLAST bracketing
// its entries in PL. A negative PL marks a zone that overlaps a neighbour. FA and FB mean the
// reverse of what they mean in chaining: 1 says that the zone starts or ends with no other one
// open.
int hl_list_zones(int *status)
{
    HlWork &w = hl_work();
    *status = 0;
    for (int s = 1; s <= 2; ++s) {
        w.NIDL = 0;
        w.NOVL[s] = 0;
        const int c0 = s == 1 ? 1 : w.NC[1] + 1, c1 = s == 1 ? w.NC[1] : w.NC[2];
        for (int c = c0; c <= c1; ++c) {
            w.ZFIRST[c] = w.ZLAST[c] = 0;
            if (w.FPOS[c] <= 0)
                continue;
            const int a = w.FPOS[c], b = w.LPOS[c], m = w.NIDL;
            int e = a - 1, open = 0;
            for (int p = a; p <= b; ++p) {
                const int j = recordAt(p, s);
                if (!opens(w.CCODE[s][j]))
                    continue;
                const int xp = w.POS[s][2][w.CZONE[s][j]];
                // A zone whose closing position is not behind its opening one runs over the
                // contour's start.
                if (xp <= p) {
                    ++open;
                    e = std::max(e, xp);
                }
            }
            if (e >= a) {
                // Starting from the number of zones open at the contour's start, this finds the
                // position where all are closed. Reading from behind it lets each opening come
                // before its closing. With zone A opening at 4 and closing at 1, and B at 2 and 3,
                // e is 1 and the reading order is 2, 3, 4, 1.
                int count = open, p = a;
                for (; p <= b; ++p) {
                    const int code = w.CCODE[s][recordAt(p, s)];
                    if (opens(code))
                        ++count;
                    else if (closes(code))
                        --count;
                    if (count == 0)
                        break;
                }
                if (p > b) {
                    *status = 1;
                    return 0;
                }
                e = p;
            }
            int count = 0;
            auto visit = [&](int p) {
                const int j = recordAt(p, s);
                const int code = w.CCODE[s][j];
                if (opens(code)) {
                    ++count;
                    if (count == 1) {
                        if (w.NIDL >= kHlZoneList)
                            return false;
                        ++w.NIDL;
                        w.PL[s][w.NIDL] = w.CZONE[s][j];
                        w.FA[s][w.NIDL] = 1;
                        w.FB[s][w.NIDL] = 0;
                    } else {
                        // An overlap may join two zones only: if the entry before is already
                        // negative, the listing fails instead of building a longer row.
                        if (w.NIDL < 1 || w.PL[s][w.NIDL] < 0 || w.NIDL >= kHlZoneList)
                            return false;
                        w.PL[s][w.NIDL] = -w.PL[s][w.NIDL];
                        ++w.NIDL;
                        w.PL[s][w.NIDL] = -w.CZONE[s][j];
                        w.FA[s][w.NIDL] = 0;
                        w.FB[s][w.NIDL] = 0;
                        ++w.NOVL[s];
                    }
                } else if (closes(code)) {
                    --count;
                    if (w.NIDL < 1)
                        return false;
                    const int z = w.CZONE[s][j];
                    // The closing zone is the last entry or the one before it. For A and B opening
                    // and then closing in that order, A gets FB 0 since B is still open, and B
                    // gets 1. An index below m + 1 would belong to the previous contour.
                    int entry = iabs(w.PL[s][w.NIDL]) == z ? w.NIDL : w.NIDL - 1;
                    if (entry < m + 1)
                        entry = w.NIDL;
                    w.FB[s][entry] = count == 0 ? 1 : 0;
                }
                return true;
            };
            for (int p = e + 1; p <= b; ++p)
                if (!visit(p)) {
                    *status = 1;
                    return 0;
                }
            for (int p = a; p <= e; ++p)
                if (!visit(p)) {
                    *status = 1;
                    return 0;
                }
            if (w.NIDL > m) {
                w.ZFIRST[c] = m + 1;
                w.ZLAST[c] = w.NIDL;
            }
        }
    }
    return 0;
}
