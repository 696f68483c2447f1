// Link points of the switching zones, the tracing of result contours
// through them, and the contours kept or dropped whole.
#include "hlinternal.h"

using namespace hl;

namespace {

// k1 is the end used in the record's own operand, k2 the end in the other one. Ends 1 and 2 give
// 22 on the first operand's record and 23 on the second's. The trace reads k2 back: 22 and 24 mean
// end 2.
int linkCode(int k1, int k2)
{
    return k1 == 1 ? (k2 == 1 ? 21 : 22) : (k2 == 1 ? 23 : 24);
}

void setCode(int r, int s, int code)
{
    // The sign is kept because hl_trace_results takes its walking direction from it.
    HlWork &w = hl_work();
    w.CCODE[s][r] = w.CCODE[s][r] < 0 ? -code : code;
}

} // namespace

int hl_make_links()
{
    HlWork &w = hl_work();
    for (int z = 1; z <= w.ZONEMAX; ++z) {
        const int st = w.ZSTAT[z];
        if (st <= 0)
            continue;
        const int E1 = zoneRecord(z, 1, 1), E2 = zoneRecord(z, 1, 2);
        if (!E1 || !E2)
            continue;
        const int c1 = w.CCONT[1][E1], c2 = w.CCONT[2][E2];
        const int q1 = w.CSIT[1][E1], q2 = w.CSIT[2][E2];
        // A units digit of 2 links both ends of the zone at once, hence two links for each
        // contour. Only the sign of the product counts in choosing the pairing; zero goes with
        // negative.
        if (st % 10 == 2) {
            const float a = w.CAREA[c1] * w.CAREA[c2] * float(q1) * float(q2);
            const int both[2][2] = {{21, 24}, {22, 23}};
            const int clear = 0;
            hl_set_zone_codes(&z, both[a > 0 ? 1 : 0], &clear);
            w.CLINKS[c1] += 2;
            w.CLINKS[c2] += 2;
            continue;
        }
        // Here the link goes on the record after E1, in both operands, as plain code 20 with each
        // side's own sign. If there is no such record, the zone stays without a link.
        if (iabs(w.CCODE[1][E1]) == 10) {
            const int X = E1 + 1;
            if (X > w.NCUT)
                continue;
            w.CCODE[1][X] = 20 * sgn(w.CCODE[1][E1]);
            w.CCODE[2][X] = 20 * sgn(w.CCODE[2][E1]);
        } else {
            int a[3], b[3];
            for (int s = 1; s <= 2; ++s) {
                const int ro = zoneRecord(z, 1, s);
                // a is the end that the sign of the code asks for. b starts as the same but can be
                // overruled by a digit of the state, tens for operand 1 and hundreds for operand
                // 2: state 21 sets b[1] to 2 and leaves b[2] alone.
                a[s] = w.CCODE[s][ro] > 0 ? 2 : 1;
                b[s] = a[s];
                if (st != 1) {
                    const int digit = s == 1 ? (st / 10) % 10 : (st / 100) % 10;
                    if (digit != 0)
                        b[s] = digit;
                }
            }
            // The candidates run from the wanted pair to the one with both ends swapped.
            const int pairs[4][2] = {{b[1], b[2]}, {b[1], 3 - b[2]}, {3 - b[1], b[2]},
                                     {3 - b[1], 3 - b[2]}};
            int best = -1;
            float bestd = 0;
            for (int q = 0; q < 4; ++q) {
                const int k1 = pairs[q][0], k2 = pairs[q][1];
                // A pair must agree with the signs in at least one operand. When no digit
                // overruled them, this removes the fourth pair.
                if (k1 != a[1] && k2 != a[2])
                    continue;
                // Swapping both ends is a last resort, tried only when nothing closer than 1 was
                // found.
                if (q == 3 && best >= 0 && bestd < 1.0f)
                    continue;
                const int r1 = zoneRecord(z, k1, 1), r2 = zoneRecord(z, k2, 2);
                if (!r1 || !r2)
                    continue;
                const float d = dist2(w.CX[1][r1], w.CY[1][r1], w.CX[2][r2], w.CY[2][r2]);
                // On equal distances the later pair wins, except that a first pair closer than 1
                // ends the search at once.
                if (best < 0 || d <= bestd) {
                    best = q;
                    bestd = d;
                }
                if (q == 0 && d < 1.0f)
                    break;
            }
            if (best < 0)
                continue;
            const int k1 = pairs[best][0], k2 = pairs[best][1];
            setCode(zoneRecord(z, k1, 1), 1, linkCode(k1, k2));
            setCode(zoneRecord(z, k2, 2), 2, linkCode(k2, k1));
        }
        w.CLINKS[c1] += 1;
        w.CLINKS[c2] += 1;
    }
    return 0;
}

int hl_trace_results(int *status)
{
    HlWork &w = hl_work();
    *status = 0;
    int m = 0, from = 1;
    auto isLink = [](int code) { return iabs(code) >= 20 && iabs(code) <= 24; };
    // Adding 10 to the size takes a link out of the search but keeps its sign: -22 becomes -32.
    // Used links then lie above 24, apart from the codes below 20 that a walk passes over.
    auto markUsed = [&](int r, int s) {
        const int code = w.CCODE[s][r];
        if (isLink(code))
            w.CCODE[s][r] = code < 0 ? code - 10 : code + 10;
    };
    while (true) {
        // Traces start on operand 1 only. Positions before from hold no open links, since the
        // search has passed them and used links never reopen.
        int p0 = 0;
        for (int p = from; p <= w.NCUT && !p0; ++p)
            if (isLink(w.CCODE[1][w.CORD[1][p]]))
                p0 = p;
        if (!p0)
            return 0;
        int s = 1, r = w.CORD[1][p0];
        // Every link is used once, so a trace takes at most NCUT steps.
        bool closed = false;
        for (int hops = 0; hops <= 2 * w.NCUT + 2 && !closed; ++hops) {
            if (m >= kHlCuts) {
                *status = 1;
                return 0;
            }
            // Each hop lists the record where the trace leaves an operand, crosses to its partner
            // record in the other one, and follows that contour to its next open link.
            w.RLIST[++m] = r;
            const int code = iabs(w.CCODE[s][r]);
            markUsed(r, s);
            const int z = w.CZONE[s][r];
            // The code names the zone end at which the other operand is entered; code 20 enters at
            // end 1.
            const int e = (code == 22 || code == 24) ? 2 : 1;
            s = 3 - s;
            const int pp = z >= 1 && z <= kHlZones ? w.POS[s][e][z] : 0;
            const int rp = recordAt(pp, s);
            if (!rp) {
                *status = 1;
                return 0;
            }
            // A negative code on the entry record means walking the contour backwards.
            const int dir = w.CCODE[s][rp] < 0 ? -1 : 1;
            markUsed(rp, s);
            const int c = w.CCONT[s][rp];
            const int f = w.FPOS[c], l = w.LPOS[c];
            if (f < 1 || l < f) {
                *status = 1;
                return 0;
            }
            int p = pp, next = 0;
            // The walk goes round the contour's positions f to l and wraps at both ends. With f =
            // 4, l = 7 and dir = 1, position 7 is followed by 4. The bound ends a turn that meets
            // no link.
            for (int steps = 0; steps <= l - f + 1; ++steps) {
                p += dir;
                if (p > l)
                    p = f;
                if (p < f)
                    p = l;
                // This must come before the code test: the starting link is already marked used,
                // and the check for codes above 24 would take the return to it for an error.
                if (s == 1 && p == p0) {
                    if (w.NRC >= kHlContours) {
                        *status = 1;
                        return 0;
                    }
                    w.REND[++w.NRC] = m;
                    from = p0 + 1;
                    closed = true;
                    break;
                }
                const int rc = w.CORD[s][p];
                const int a = iabs(w.CCODE[s][rc]);
                if (a < 20)
                    continue;
                if (a > 24) {
                    *status = 1;
                    return 0;
                }
                next = rc;
                break;
            }
            if (closed)
                break;
            if (!next) {
                *status = 1;
                return 0;
            }
            r = next;
        }
        if (!closed) {
            *status = 1;
            return 0;
        }
    }
}

int hl_keep_whole_contours(int *status)
{
    HlWork &w = hl_work();
    *status = 0;
    for (int s = 1; s <= 2; ++s) {
        const int o = 3 - s;
        // NC[2] is a running total. With NC[1] = 3 and NC[2] = 5, operand 1 has contours 1 to 3
        // and operand 2 has 4 and 5.
        const int c0 = s == 1 ? 1 : w.NC[1] + 1, c1 = s == 1 ? w.NC[1] : w.NC[2];
        const int o0 = o == 1 ? 1 : w.NC[1] + 1, o1 = o == 1 ? w.NC[1] : w.NC[2];
        for (int c = c0; c <= c1; ++c) {
            bool keep = false;
            if (o1 < o0) {
                keep = w.KEEPSIDE[s] == 1;
            } else if (w.CLINKS[c] == -1) {
                keep = true;
            } else if (w.CLINKS[c] != 0) {
                // A contour with links is left out here, since its pieces belong to
                // hl_trace_results.
                continue;
            } else if (w.NCUT > 0 && w.ZFIRST[c] > 0) {
                bool decided = false;
                // The first zone coded 15 or -15 settles the matter: 15 drops the contour, -15
                // keeps it. The reference is then the other operand's contour, or that one's
                // parent when CSIT is 1 or more.
                for (int k = w.ZFIRST[c]; k <= w.ZLAST[c] && !decided; ++k) {
                    const int r = zoneRecord(iabs(w.PL[s][k]), 1, s);
                    if (!r)
                        continue;
                    if (w.CCODE[s][r] == 15) {
                        decided = true;
                    } else if (w.CCODE[s][r] == -15) {
                        const int oc = w.CCONT[o][r];
                        w.CREF[c] = w.CSIT[s][r] < 1 ? oc : w.CPARENT[oc];
                        decided = keep = true;
                    }
                }
                if (!decided) {
                    int inC = 0, inV = 0, outC = 0, outV = 0;
                    for (int k = w.ZFIRST[c]; k <= w.ZLAST[c]; ++k) {
                        const int r = zoneRecord(iabs(w.PL[s][k]), 1, s);
                        if (!r)
                            continue;
                        const int oc = w.CCONT[o][r];
                        // The scan ends at the contour's last zone or before one flagged in FA.
                        const bool last = k == w.ZLAST[c] || w.FA[s][k + 1] == 1;
                        int v = w.CCODE[s][r];
                        bool inside = w.CSIT[s][r] < 1;
                        bool stop = last;
                        if (!last) {
                            const int rn = zoneRecord(iabs(w.PL[s][k + 1]), 1, s);
                            // Two successive zones with the same other contour allow a direct test
                            // of the side between them. Its answer replaces the code and the CSIT
                            // value, and ends the scan.
                            if (rn && w.CCONT[o][rn] == oc) {
                                int D = 1;
                                hl_side_before_zone(&s, &k, &D);
                                v = w.KEEPSIDE[s] * -D * w.CSENSE[oc];
                                inside = D < 0;
                                stop = true;
                            }
                        }
                        int rel = 0;
                        if (inside) {
                            if (inC)
                                hl_contour_ancestry(&oc, &inC, &rel);
                            if (!inC || rel == 2) {
                                inC = oc;
                                inV = v;
                            }
                        } else {
                            if (outC)
                                hl_contour_ancestry(&oc, &outC, &rel);
                            if (!outC || rel == 1) {
                                outC = oc;
                                outV = v;
                            }
                        }
                        if (stop)
                            break;
                    }
                    // A contour found on the inside takes precedence over one on the outside. With
                    // neither, the contour is dropped.
                    if (inC) {
                        keep = inV < 1;
                        if (keep)
                            w.CREF[c] = inC;
                    } else if (outC) {
                        keep = outV < 1;
                        if (keep)
                            w.CREF[c] = w.CPARENT[outC];
                    }
                }
            } else {
                int p = 0;
                if (w.OBXMIN[o] <= w.BXMIN[c] && w.OBYMIN[o] <= w.BYMIN[c]
                    && w.BXMAX[c] <= w.OBXMAX[o] && w.BYMAX[c] <= w.OBYMAX[o]) {
                    // The box is shrunk by 1 on each side, so an enclosing box may fall short by
                    // that much: for c from 100 to 200, a box from 101 to 199 still encloses it.
                    const float xmin = w.BXMIN[c] + 1, xmax = w.BXMAX[c] - 1;
                    const float ymin = w.BYMIN[c] + 1, ymax = w.BYMAX[c] - 1;
                    const float qx = w.SX[w.KEND[c]], qy = w.SY[w.KEND[c]];
                    // Goes down the other operand's nesting one level per round, from the contours
                    // without a parent to the deepest one around c. p stays 0 when nothing
                    // encloses it.
                    for (int depth = 0; depth <= kHlEnclosers + 1; ++depth) {
                        int found = 0;
                        for (int d = o0; d <= o1 && !found; ++d)
                            if (w.CPARENT[d] == p && w.BXMIN[d] <= xmin && w.BXMAX[d] >= xmax
                                && w.BYMIN[d] <= ymin && w.BYMAX[d] >= ymax
                                && pointIn(qx, qy, d) != 1)
                                found = d;
                        if (!found)
                            break;
                        p = found;
                    }
                }
                w.CREF[c] = p;
                int e = 1;
                if (p) {
                    if (w.CSENSE[p] == 1)
                        e = -1;
                    // At most one of the two flips applies, as they need opposite values of same.
                    // In modes 1 and 2 with PERIOD 1, equal senses and classes 0 and 1 give 1 < 2,
                    // so e is reversed.
                    const int P1 = w.PERIOD + 1;
                    const bool same = w.CSENSE[p] == w.CSENSE[c];
                    if (w.BOOLMODE == 1 || w.BOOLMODE == 2) {
                        if (same && w.CCLASS[p] + w.CCLASS[c] < P1)
                            e = -e;
                        if (!same && w.CCLASS[p] < w.CCLASS[c])
                            e = -e;
                    } else {
                        if (same && w.CCLASS[p] < w.CCLASS[c])
                            e = -e;
                        if (!same && w.CCLASS[p] + w.CCLASS[c] < P1)
                            e = -e;
                    }
                }
                // With KEEPSIDE 1 a contour is kept for e = 1 and dropped for e = -1; with
                // KEEPSIDE -1 it is the other way round.
                keep = e * w.KEEPSIDE[s] != -1;
            }
            if (!keep)
                continue;
            if (w.NOUT >= kHlContours) {
                *status = 1;
                return 0;
            }
            // Here REND takes a contour number, while hl_trace_results stores the end of a stretch
            // of RLIST in it. NOUT must therefore not be below NRC on entry, or traced results
            // would be overwritten.
            w.REND[++w.NOUT] = c;
        }
    }
    return 0;
}
