#include "cffsubrs.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>

int cffSubrBias(uint32_t count)
{
    return count < 1240 ? 107 : count < 33900 ? 1131 : 32768;
}

namespace {

constexpr int kMaxStack = 48;

struct Flattener {
    const CffSpan *global = nullptr;
    uint32_t globalCount = 0;
    const CffSpan *local = nullptr;
    uint32_t localCount = 0;
    CffFlat *out = nullptr;
    int args = 0;
    std::vector<uint32_t> argStart; // where each operand on the stack begins in out->bytes
    bool lastInt = false;           // the last operand is a plain integer
    int32_t lastValue = 0;
    int stems = 0;
    bool widthKnown = false;
    bool ended = false;
};

bool clearsStack(int op)
{
    switch (op) {
    case 1: case 3: case 4: case 5: case 6: case 7: case 8: case 14: case 18: case 19: case 20: case 21: case 22:
    case 23: case 24: case 25: case 26: case 27: case 30: case 31:
    case 0x0c00: case 0x0c22: case 0x0c23: case 0x0c24: case 0x0c25:
        return true;
    default:
        return false;
    }
}

bool isStem(int op)
{
    return op == 1 || op == 3 || op == 18 || op == 23;
}

// Whether the first operator clearing the stack finds the width below its operands.
bool takesWidth(int op, int args)
{
    if (isStem(op) || op == 19 || op == 20)
        return args % 2 == 1;
    if (op == 21)
        return args == 3;
    if (op == 4 || op == 22)
        return args == 2;
    if (op == 14)
        return args == 1 || args == 5;
    return false;
}

int run(Flattener *f, const uint8_t *p, uint32_t n, int depth)
{
    CffFlat *o = f->out;
    uint32_t i = 0;
    while (i < n) {
        const int b0 = p[i];
        if (b0 >= 32 || b0 == 28) {
            const uint32_t size = b0 == 28 ? 3 : b0 <= 246 ? 1 : b0 <= 254 ? 2 : 5;
            if (n - i < size)
                return cffsErrBadCharstring;
            if (++f->args > kMaxStack)
                return cffsErrBadCharstring;
            f->lastInt = b0 != 255;
            if (b0 == 28)
                f->lastValue = int16_t(uint16_t(p[i + 1] << 8 | p[i + 2]));
            else if (b0 <= 246)
                f->lastValue = b0 - 139;
            else if (b0 <= 250)
                f->lastValue = (b0 - 247) * 256 + p[i + 1] + 108;
            else if (b0 <= 254)
                f->lastValue = -(b0 - 251) * 256 - p[i + 1] - 108;
            f->argStart.push_back(uint32_t(o->bytes.size()));
            o->bytes.insert(o->bytes.end(), p + i, p + i + size);
            i += size;
            continue;
        }
        int op = b0;
        uint32_t size = 1;
        if (b0 == 12) {
            if (n - i < 2)
                return cffsErrBadCharstring;
            op = 0x0c00 | p[i + 1];
            size = 2;
        }
        if (op == 10 || op == 29) {
            // The call's number comes off the stack; the body takes its place.
            if (f->args == 0 || !f->lastInt)
                return f->args == 0 ? cffsErrBadCharstring : cffsErrUnsupported;
            const uint32_t count = op == 10 ? f->localCount : f->globalCount;
            const int64_t index = int64_t(f->lastValue) + cffSubrBias(count);
            o->bytes.resize(f->argStart.back());
            f->argStart.pop_back();
            --f->args;
            f->lastInt = false;
            if (index < 0 || index >= int64_t(count))
                return cffsErrMissingSubr;
            if (depth + 1 > CFF_SUBR_MAX_DEPTH)
                return cffsErrTooDeep;
            const CffSpan &s = (op == 10 ? f->local : f->global)[index];
            if (const int status = run(f, s.p, s.n, depth + 1))
                return status;
            if (f->ended)
                return 0;
            i += size;
            continue;
        }
        if (op == 11) {
            if (depth == 0)
                return cffsErrBadCharstring;
            return 0;
        }
        if (!clearsStack(op))
            return op >= 0x0c00 && op != 0x0c00 ? cffsErrUnsupported : cffsErrBadCharstring;
        const uint32_t opAt = uint32_t(o->bytes.size());
        bool width = false;
        if (!f->widthKnown) {
            f->widthKnown = true;
            width = takesWidth(op, f->args);
            if (width)
                o->widthLength = f->args > 1 ? f->argStart[1] : opAt;
        }
        const int own = f->args - (width ? 1 : 0);
        if (isStem(op) || ((op == 19 || op == 20) && own > 0))
            f->stems += own / 2;
        o->bytes.insert(o->bytes.end(), p + i, p + i + size);
        i += size;
        if (op == 19 || op == 20) {
            const uint32_t maskBytes = uint32_t(f->stems + 7) / 8;
            if (n - i < maskBytes)
                return cffsErrBadCharstring;
            o->bytes.insert(o->bytes.end(), p + i, p + i + maskBytes);
            i += maskBytes;
        }
        if (o->bytes.size() > CFF_SUBR_MAX_CHARSTRING)
            return cffsErrTooLong;
        o->ends.push_back(uint32_t(o->bytes.size()));
        f->args = 0;
        f->argStart.clear();
        f->lastInt = false;
        if (op == 14) {
            f->ended = true;
            return 0;
        }
    }
    // A subroutine may end without return; a glyph must end with endchar.
    return depth == 0 ? cffsErrBadCharstring : 0;
}

} // namespace

int cffFlattenCharstring(const uint8_t *cs, uint32_t n, const CffSpan *global, uint32_t globalCount,
                         const CffSpan *local, uint32_t localCount, CffFlat *out)
{
    try {
        *out = CffFlat{};
        Flattener f;
        f.global = global;
        f.globalCount = globalCount;
        f.local = local;
        f.localCount = localCount;
        f.out = out;
        const int status = cs ? run(&f, cs, n, 0) : cffsErrBadCharstring;
        if (status)
            *out = CffFlat{};
        return status;
    } catch (const std::bad_alloc &) {
        *out = CffFlat{};
        return cffsErrNoMemory;
    }
}

namespace {

int operandLength(int64_t v)
{
    if (v >= -107 && v <= 107)
        return 1;
    if (v >= -1131 && v <= 1131)
        return 2;
    return 3;
}

void putOperand(std::vector<uint8_t> &b, int v)
{
    if (v >= -107 && v <= 107) {
        b.push_back(uint8_t(v + 139));
    } else if (v >= 108 && v <= 1131) {
        b.push_back(uint8_t(((v - 108) >> 8) + 247));
        b.push_back(uint8_t((v - 108) & 0xFF));
    } else if (v >= -1131 && v <= -108) {
        b.push_back(uint8_t(((-v - 108) >> 8) + 251));
        b.push_back(uint8_t((-v - 108) & 0xFF));
    } else {
        b.push_back(28);
        b.push_back(uint8_t((v >> 8) & 0xFF));
        b.push_back(uint8_t(v & 0xFF));
    }
}

// Suffix array of s by prefix doubling with counting sorts; alphabet
// values below a.
std::vector<uint32_t> suffixArray(const std::vector<uint32_t> &s, uint32_t a)
{
    const uint32_t n = uint32_t(s.size());
    std::vector<uint32_t> sa(n), rank(s), tmp(n), cnt(std::max(a, n) + 1);
    for (uint32_t i = 0; i < n; ++i)
        ++cnt[rank[i]];
    for (uint32_t k = 1; k < cnt.size(); ++k)
        cnt[k] += cnt[k - 1];
    for (uint32_t i = n; i-- > 0;)
        sa[--cnt[rank[i]]] = i;
    uint32_t classes = a;
    for (uint32_t k = 1; k < n; k <<= 1) {
        // By the second key: suffixes too short for one first.
        uint32_t t = 0;
        for (uint32_t i = n - k; i < n; ++i)
            tmp[t++] = i;
        for (uint32_t j = 0; j < n; ++j)
            if (sa[j] >= k)
                tmp[t++] = sa[j] - k;
        std::fill(cnt.begin(), cnt.begin() + std::min<size_t>(cnt.size(), size_t(classes) + 1), 0u);
        for (uint32_t i = 0; i < n; ++i)
            ++cnt[rank[i]];
        for (uint32_t c = 1; c <= classes && c < cnt.size(); ++c)
            cnt[c] += cnt[c - 1];
        for (uint32_t j = n; j-- > 0;)
            sa[--cnt[rank[tmp[j]]]] = tmp[j];
        // New classes.
        tmp[sa[0]] = 0;
        uint32_t c = 0;
        for (uint32_t j = 1; j < n; ++j) {
            const uint32_t x = sa[j - 1], y = sa[j];
            const uint32_t rx = x + k < n ? rank[x + k] + 1 : 0, ry = y + k < n ? rank[y + k] + 1 : 0;
            if (rank[x] != rank[y] || rx != ry)
                ++c;
            tmp[y] = c;
        }
        rank.swap(tmp);
        classes = c + 1;
        if (classes == n)
            break;
    }
    return sa;
}

struct Candidate {
    uint32_t at;     // one occurrence in the command sequence
    uint32_t length; // commands
    uint32_t bytes;
    uint32_t usage;
    int fd;          // the one FD calling it, -2 for several, -1 none yet
    int cost;        // bytes of a call
    bool alive;
    bool endsGlyph;  // ends with endchar: no return
    int index;       // in its INDEX, final
    int set;         // 0 global, 1 + fd local
    int depth;       // its own call and those it makes
    uint32_t bodyCost; // its body's bytes with the calls it makes, return included
    std::vector<int32_t> body; // the candidate its body calls at each command, -1 none
};

struct Work {
    std::vector<uint32_t> seq;   // command ids, a separator after each glyph
    std::vector<uint32_t> bytesOf; // command bytes per command id
    std::vector<CffSpan> cmd;    // command id's bytes
    std::vector<uint32_t> glyphStart; // glyph g's first position in seq
    std::vector<Candidate> cands;
    std::vector<uint32_t> atStart, atCand; // candidates starting at each position
};

// The best parse of the m commands from position from with the live
// candidates (never self, none deeper than maxDepth): the candidate taken
// at each command (-1 none); the cost in bytes.
uint32_t parseRange(Work &w, uint32_t from, uint32_t m, int32_t self, int maxDepth, std::vector<uint32_t> &best,
                    std::vector<int32_t> &choice)
{
    best.assign(m + 1, 0);
    choice.assign(m, -1);
    for (uint32_t j = m; j-- > 0;) {
        const uint32_t pos = from + j;
        best[j] = w.bytesOf[w.seq[pos]] + best[j + 1];
        for (uint32_t e = w.atStart[pos]; e < w.atStart[pos + 1]; ++e) {
            const int32_t k = int32_t(w.atCand[e]);
            const Candidate &c = w.cands[uint32_t(k)];
            if (!c.alive || k == self || j + c.length > m || c.depth > maxDepth)
                continue;
            const uint32_t v = uint32_t(c.cost) + best[j + c.length];
            if (v < best[j]) {
                best[j] = v;
                choice[j] = k;
            }
        }
    }
    return best[0];
}

// Calls f with each candidate a parse takes, in order.
template <class F> void eachCall(const Work &w, const std::vector<int32_t> &choice, F f)
{
    for (size_t j = 0; j < choice.size();) {
        if (choice[j] < 0) {
            ++j;
            continue;
        }
        f(uint32_t(choice[j]));
        j += w.cands[uint32_t(choice[j])].length;
    }
}

// One call more of candidate k from a caller of FD fd (-2 several).
void called(Candidate &c, int fd)
{
    ++c.usage;
    c.fd = c.fd == -1 ? fd : c.fd == fd ? fd : -2;
}

// Parses the bodies of the live candidates, shorter ones first so that
// each knows the depth of those it calls.
void parseBodies(Work &w, const std::vector<uint32_t> &byLength, std::vector<uint32_t> &best)
{
    for (uint32_t k : byLength) {
        Candidate &c = w.cands[k];
        if (!c.alive)
            continue;
        c.bodyCost = parseRange(w, c.at, c.length, int32_t(k), CFF_SUBR_MAX_DEPTH - 1, best, c.body)
                     + (c.endsGlyph ? 0 : 1);
        c.depth = 1;
        eachCall(w, c.body, [&](uint32_t callee) { c.depth = std::max(c.depth, w.cands[callee].depth + 1); });
    }
}

// Counts the calls of the glyphs' parses, then those of the candidates
// called, longest first so that each caller's own count and FD are known.
void countCalls(Work &w, const std::vector<uint32_t> &byLength, const std::vector<std::vector<int32_t>> &choices,
                const uint8_t *fds)
{
    for (Candidate &c : w.cands) {
        c.usage = 0;
        c.fd = -1;
    }
    for (size_t g = 0; g < choices.size(); ++g)
        eachCall(w, choices[g], [&](uint32_t k) { called(w.cands[k], fds[g]); });
    for (size_t r = byLength.size(); r-- > 0;) {
        const Candidate &c = w.cands[byLength[r]];
        if (!c.alive || c.usage == 0)
            continue;
        eachCall(w, c.body, [&](uint32_t k) { called(w.cands[k], c.fd); });
    }
}

// The commands of positions from, from + 1, ... with the calls chosen.
void encode(const Work &w, uint32_t from, const std::vector<int32_t> &choice, const std::vector<int> &biases,
            std::vector<uint8_t> &out)
{
    for (uint32_t j = 0; j < choice.size();) {
        if (choice[j] < 0) {
            const CffSpan &s = w.cmd[w.seq[from + j]];
            out.insert(out.end(), s.p, s.p + s.n);
            ++j;
            continue;
        }
        const Candidate &k = w.cands[uint32_t(choice[j])];
        putOperand(out, k.index - biases[size_t(k.set)]);
        out.push_back(k.set == 0 ? 29 : 10);
        j += k.length;
    }
}

std::vector<uint8_t> indexBytes(const std::vector<std::vector<uint8_t>> &items, bool *tooLarge)
{
    std::vector<uint8_t> out;
    if (items.empty())
        return out;
    uint64_t total = 1;
    for (const auto &b : items)
        total += b.size();
    if (total > 0xFFFFFFFFu) {
        *tooLarge = true;
        return out;
    }
    const int offSize = total < 0x100 ? 1 : total < 0x10000 ? 2 : total < 0x1000000 ? 3 : 4;
    out.reserve(3 + (items.size() + 1) * size_t(offSize) + size_t(total));
    out.push_back(uint8_t(items.size() >> 8));
    out.push_back(uint8_t(items.size()));
    out.push_back(uint8_t(offSize));
    uint32_t off = 1;
    auto put = [&](uint32_t v) {
        for (int k = offSize - 1; k >= 0; --k)
            out.push_back(uint8_t(v >> (8 * k)));
    };
    put(off);
    for (const auto &b : items) {
        off += uint32_t(b.size());
        put(off);
    }
    for (const auto &b : items)
        out.insert(out.end(), b.begin(), b.end());
    return out;
}

struct SetOrder {
    std::vector<std::vector<uint32_t>> members; // per INDEX: candidate numbers, most used first
};

// Puts the live candidates into their INDEXes, most used first, at most
// maxCount each (the rest die), and prices each call by its operand.
void assign(Work &w, uint32_t fdCount, uint32_t maxCount, SetOrder *order)
{
    order->members.assign(fdCount + 1, {});
    for (uint32_t c = 0; c < w.cands.size(); ++c) {
        Candidate &k = w.cands[c];
        if (!k.alive)
            continue;
        if (fdCount == 1) {
            k.set = -1; // decided below
            order->members[1].push_back(c);
        } else {
            k.set = k.fd >= 0 ? 1 + k.fd : 0;
            order->members[size_t(k.set)].push_back(c);
        }
    }
    auto byUse = [&](uint32_t a, uint32_t b) {
        const Candidate &x = w.cands[a], &y = w.cands[b];
        if (x.usage != y.usage)
            return x.usage > y.usage;
        return a < b;
    };
    if (fdCount == 1) {
        // A name-keyed font has one FD: its calls alternate between the
        // local and the global INDEX, so that twice as many take one-byte
        // operands.
        std::vector<uint32_t> all;
        all.swap(order->members[1]);
        std::sort(all.begin(), all.end(), byUse);
        for (size_t r = 0; r < all.size(); ++r) {
            const int set = r % 2 ? 0 : 1;
            w.cands[all[r]].set = set;
            order->members[size_t(set)].push_back(all[r]);
        }
    }
    for (auto &list : order->members) {
        std::sort(list.begin(), list.end(), byUse);
        if (list.size() > maxCount) {
            for (size_t r = maxCount; r < list.size(); ++r)
                w.cands[list[r]].alive = false;
            list.resize(maxCount);
        }
        const int bias = cffSubrBias(uint32_t(list.size()));
        for (size_t r = 0; r < list.size(); ++r) {
            Candidate &k = w.cands[list[r]];
            k.index = int(r);
            k.cost = operandLength(int64_t(r) - bias) + 1;
        }
    }
}

int subroutinize(const CffFlat *glyphs, const uint8_t *fds, uint32_t glyphCount, uint32_t fdCount,
                 uint32_t maxCount, CffSubrResult *out)
{
    Work w;
    // Commands by their bytes.
    std::unordered_map<std::string_view, uint32_t> ids;
    size_t total = 0;
    for (uint32_t g = 0; g < glyphCount; ++g)
        total += glyphs[g].ends.size() + 1;
    if (total >= 0xFFFFFFF0u)
        return cffsErrTooLarge;
    w.seq.reserve(total);
    w.glyphStart.reserve(glyphCount + 1);
    ids.reserve(total / 4 + 16);
    for (uint32_t g = 0; g < glyphCount; ++g) {
        const CffFlat &f = glyphs[g];
        w.glyphStart.push_back(uint32_t(w.seq.size()));
        uint32_t at = f.widthLength;
        for (uint32_t e : f.ends) {
            const std::string_view key(reinterpret_cast<const char *>(f.bytes.data()) + at, e - at);
            auto [it, added] = ids.emplace(key, uint32_t(w.cmd.size()));
            if (added) {
                w.cmd.push_back(CffSpan{f.bytes.data() + at, e - at});
                w.bytesOf.push_back(e - at);
            }
            w.seq.push_back(it->second);
            at = e;
        }
        w.seq.push_back(0); // the separator, numbered below
    }
    w.glyphStart.push_back(uint32_t(w.seq.size()));
    const uint32_t commands = uint32_t(w.cmd.size());
    for (uint32_t g = 0; g < glyphCount; ++g) {
        w.seq[w.glyphStart[g + 1] - 1] = commands + g;
        w.bytesOf.push_back(0);
    }
    const uint32_t n = uint32_t(w.seq.size());

    // Repeats: the intervals of the suffix array over the longest common
    // prefixes, each the longest sequence its occurrences share.
    const std::vector<uint32_t> sa = suffixArray(w.seq, commands + glyphCount);
    std::vector<uint32_t> lcp(n, 0);
    {
        std::vector<uint32_t> inv(n);
        for (uint32_t i = 0; i < n; ++i)
            inv[sa[i]] = i;
        uint32_t h = 0;
        for (uint32_t i = 0; i < n; ++i) {
            if (inv[i] == 0) {
                h = 0;
                continue;
            }
            const uint32_t j = sa[inv[i] - 1];
            while (i + h < n && j + h < n && w.seq[i + h] == w.seq[j + h] && w.seq[i + h] < commands)
                ++h;
            lcp[inv[i]] = h;
            if (h)
                --h;
        }
    }
    std::vector<uint64_t> prefix(n + 1, 0);
    for (uint32_t i = 0; i < n; ++i)
        prefix[i + 1] = prefix[i] + w.bytesOf[w.seq[i]];
    struct Interval {
        uint32_t lcp, lb;
    };
    struct Found {
        uint32_t lb, rb, length;
        int64_t saving;
    };
    std::vector<Found> found;
    auto report = [&](uint32_t length, uint32_t lb, uint32_t rb) {
        const uint32_t at = sa[lb];
        const uint64_t bytes = prefix[at + length] - prefix[at];
        const int64_t uses = int64_t(rb - lb + 1);
        const int64_t saving = uses * (int64_t(bytes) - 2) - int64_t(bytes) - 3;
        if (saving > 0 && bytes > 2 && bytes < CFF_SUBR_MAX_CHARSTRING)
            found.push_back(Found{lb, rb, length, saving});
    };
    std::vector<Interval> stack{{0, 0}};
    for (uint32_t i = 1; i <= n; ++i) {
        const uint32_t l = i < n ? lcp[i] : 0;
        uint32_t lb = i - 1;
        while (l < stack.back().lcp) {
            const Interval top = stack.back();
            stack.pop_back();
            report(top.lcp, top.lb, i - 1);
            lb = top.lb;
        }
        if (l > stack.back().lcp)
            stack.push_back(Interval{l, lb});
    }
    // The most saving first, within a budget of occurrences.
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return a.saving != b.saving ? a.saving > b.saving : a.lb < b.lb;
    });
    const uint64_t budget = std::max<uint64_t>(uint64_t(n) * 4, 1u << 20);
    uint64_t taken = 0;
    size_t keep = 0;
    while (keep < found.size() && taken + (found[keep].rb - found[keep].lb + 1) <= budget) {
        taken += found[keep].rb - found[keep].lb + 1;
        ++keep;
    }
    found.resize(keep);
    w.cands.reserve(found.size());
    for (const Found &f : found) {
        const uint32_t at = sa[f.lb];
        const uint32_t bytes = uint32_t(prefix[at + f.length] - prefix[at]);
        w.cands.push_back(Candidate{at, f.length, bytes, 0, -1, 2, true, false, 0, 0, 1, bytes + 1, {}});
        // A glyph's last command is its endchar: a sequence ending there
        // needs no return, and ends the glyph wherever it is called.
        w.cands.back().endsGlyph = w.seq[at + f.length] >= commands;
    }
    w.atStart.assign(n + 1, 0);
    for (const Found &f : found)
        for (uint32_t k = f.lb; k <= f.rb; ++k)
            ++w.atStart[sa[k] + 1];
    for (uint32_t i = 0; i < n; ++i)
        w.atStart[i + 1] += w.atStart[i];
    w.atCand.resize(taken);
    {
        std::vector<uint32_t> fill(w.atStart.begin(), w.atStart.end() - 1);
        for (uint32_t c = 0; c < found.size(); ++c)
            for (uint32_t k = found[c].lb; k <= found[c].rb; ++k)
                w.atCand[fill[sa[k]]++] = c;
    }
    found.clear();
    found.shrink_to_fit();

    // Rounds of parsing every glyph and every candidate's body, dropping
    // what does not pay for its body, and pricing calls by the index they
    // would get.
    std::vector<uint32_t> byLength(w.cands.size());
    for (uint32_t k = 0; k < byLength.size(); ++k)
        byLength[k] = k;
    std::stable_sort(byLength.begin(), byLength.end(),
                     [&](uint32_t a, uint32_t b) { return w.cands[a].length < w.cands[b].length; });
    std::vector<uint32_t> best;
    std::vector<std::vector<int32_t>> choices(glyphCount);
    SetOrder order;
    // Bodies call nothing until the set is chosen: then each body is
    // parsed with the shorter ones chosen, which only makes it smaller.
    // (Nesting while choosing lets a long sequence take the calls of the
    // short ones it holds, and both go for too few calls each.)
    bool nested = false;
    auto parseAll = [&]() {
        if (nested) {
            parseBodies(w, byLength, best);
        } else {
            for (Candidate &c : w.cands) {
                c.body.assign(c.alive ? c.length : 0, -1);
                c.bodyCost = c.bytes + (c.endsGlyph ? 0 : 1);
                c.depth = 1;
            }
        }
        for (uint32_t g = 0; g < glyphCount; ++g)
            parseRange(w, w.glyphStart[g], w.glyphStart[g + 1] - 1 - w.glyphStart[g], -1, CFF_SUBR_MAX_DEPTH, best,
                       choices[g]);
        countCalls(w, byLength, choices, fds);
    };
    for (int round = 0; round < 6; ++round) {
        parseAll();
        bool changed = false;
        for (Candidate &c : w.cands) {
            if (!c.alive)
                continue;
            // Each caller would otherwise write the body as parsed, itself
            // calling what it calls; the INDEX takes an offset more.
            const int64_t inlined = int64_t(c.bodyCost) - (c.endsGlyph ? 0 : 1);
            const int64_t saving = int64_t(c.usage) * (inlined - c.cost) - int64_t(c.bodyCost) - 3;
            if (c.usage < 2 || saving <= 0) {
                c.alive = false;
                c.body.clear();
                changed = true;
            }
        }
        assign(w, fdCount, maxCount, &order);
        if (!changed && round > 1)
            break;
    }

    // The final parse with the prices of the indexes assigned; subroutines
    // nothing calls then are left out and the rest numbered again. In a
    // CID-keyed font each goes where its final callers say (a local one
    // reached from another FD would run that FD's), which may overfill an
    // INDEX: the least used then go and the parse runs again.
    // Bodies call only what the glyphs call anyway, which costs no body more.
    parseAll();
    for (Candidate &c : w.cands)
        c.alive = c.alive && c.usage > 0;
    nested = true;
    for (int pass = 0;; ++pass) {
        parseAll();
        // A body's call of a sequence that nothing else calls costs more
        // than the sequence in place.
        // (The last passes drop nothing, so that every call parsed stays.)
        bool dropped = false;
        for (Candidate &c : w.cands)
            if (pass < 4 && c.alive && c.usage == 1) {
                c.alive = false;
                dropped = true;
            }
        if (dropped)
            continue;
        if (fdCount == 1)
            break;
        bool over = false;
        for (auto &list : order.members)
            list.clear();
        for (uint32_t k = 0; k < w.cands.size(); ++k) {
            Candidate &c = w.cands[k];
            if (!c.alive || c.usage == 0)
                continue;
            c.set = c.fd >= 0 ? 1 + c.fd : 0;
            order.members[size_t(c.set)].push_back(k);
        }
        for (auto &list : order.members) {
            std::sort(list.begin(), list.end(), [&](uint32_t a, uint32_t b) {
                return w.cands[a].usage != w.cands[b].usage ? w.cands[a].usage > w.cands[b].usage : a < b;
            });
            over = over || list.size() > maxCount;
        }
        if (!over)
            break;
        if (pass == 8)
            return cffsErrTooLarge;
        assign(w, fdCount, maxCount, &order);
    }
    std::vector<int> biases(fdCount + 1);
    for (size_t set = 0; set < order.members.size(); ++set) {
        auto &list = order.members[set];
        list.erase(std::remove_if(list.begin(), list.end(), [&](uint32_t c) { return w.cands[c].usage == 0; }),
                   list.end());
        for (size_t r = 0; r < list.size(); ++r)
            w.cands[list[r]].index = int(r);
        biases[set] = cffSubrBias(uint32_t(list.size()));
    }
    std::vector<std::vector<std::vector<uint8_t>>> bodies(fdCount + 1);
    for (size_t set = 0; set < order.members.size(); ++set)
        for (uint32_t k : order.members[set]) {
            const Candidate &c = w.cands[k];
            std::vector<uint8_t> body;
            body.reserve(c.bodyCost);
            encode(w, c.at, c.body, biases, body);
            if (!c.endsGlyph)
                body.push_back(11);
            bodies[set].push_back(std::move(body));
        }
    bool tooLarge = false;
    out->global = indexBytes(bodies[0], &tooLarge);
    out->globalCount = uint32_t(bodies[0].size());
    out->locals.assign(fdCount, {});
    out->localCounts.assign(fdCount, 0);
    for (uint32_t fd = 0; fd < fdCount; ++fd) {
        out->locals[fd] = indexBytes(bodies[fd + 1], &tooLarge);
        out->localCounts[fd] = uint32_t(bodies[fd + 1].size());
    }
    if (tooLarge)
        return cffsErrTooLarge;
    out->ends.reserve(glyphCount);
    for (uint32_t g = 0; g < glyphCount; ++g) {
        const CffFlat &f = glyphs[g];
        out->charstrings.insert(out->charstrings.end(), f.bytes.begin(), f.bytes.begin() + f.widthLength);
        encode(w, w.glyphStart[g], choices[g], biases, out->charstrings);
        out->ends.push_back(uint32_t(out->charstrings.size()));
    }
    return 0;
}

} // namespace

int cffSubroutinize(const CffFlat *glyphs, const uint8_t *fds, uint32_t glyphCount, uint32_t fdCount,
                    uint32_t maxCount, CffSubrResult *out)
{
    *out = CffSubrResult{};
    if (!glyphs || !fds || fdCount == 0 || fdCount > 256)
        return cffsErrBadCharstring;
    for (uint32_t g = 0; g < glyphCount; ++g)
        if (fds[g] >= fdCount)
            return cffsErrBadCharstring;
    maxCount = std::min(maxCount, CFF_SUBR_MAX_COUNT);
    try {
        int status = 0;
        if (glyphCount < 2 || maxCount == 0) {
            // No subroutines: the charstrings as flattened.
            out->locals.assign(fdCount, {});
            out->localCounts.assign(fdCount, 0);
            for (uint32_t g = 0; g < glyphCount; ++g) {
                out->charstrings.insert(out->charstrings.end(), glyphs[g].bytes.begin(), glyphs[g].bytes.end());
                out->ends.push_back(uint32_t(out->charstrings.size()));
            }
        } else {
            status = subroutinize(glyphs, fds, glyphCount, fdCount, maxCount, out);
        }
        if (status)
            *out = CffSubrResult{};
        return status;
    } catch (const std::bad_alloc &) {
        *out = CffSubrResult{};
        return cffsErrNoMemory;
    }
}
