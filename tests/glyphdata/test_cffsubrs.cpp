// Subroutines found for CFF charstrings: flattening refuses what a reader
// would refuse, the pieces found keep hint masks and flexes whole, go
// global when several FDs call them, nest no deeper than Type 2 allows,
// and a font written with them reads back in fontTools with every glyph's
// program as it was.
#include "cffcharstrings.h"
#include "testpaths.h"

#include "cffbuild.h"
#include "cffsubrs.h"
#include "cffwriter.h"
#include "pythonrun.h"
#include "uglrepository.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using cfftest::charstring;

// Turns charstrings written as text into bytes, runs them through the flattening and
// subroutine-finding functions, and checks the results by expanding them again. Small cases go
// straight to those functions; their subroutines are verified by checkRoundTrip, which flattens
// the output against the INDEXes produced and measures call depth with depthOf. Larger cases build
// a complete font, write it through the repository or the writer, and let fontTools compare source
// and result from temporary files. Spans passed to the functions borrow their memory, so the byte
// vectors behind them have to stay alive during the call.
std::vector<CffSpan> spans(const std::vector<Bytes> &items)
{
    std::vector<CffSpan> out;
    for (const Bytes &b : items)
        out.push_back(CffSpan{b.data(), uint32_t(b.size())});
    return out;
}

int flatten(const std::string &glyph, const std::vector<std::string> &subrs, const std::vector<std::string> &gsubrs,
            CffFlat *out)
{
    // These vectors own the bytes that the spans below point into. Position 0 of either list is
    // called as -107, because with fewer than 1240 subroutines the bias is 107.
    std::vector<Bytes> s, g;
    for (const std::string &t : subrs)
        s.push_back(charstring(t));
    for (const std::string &t : gsubrs)
        g.push_back(charstring(t));
    const Bytes cs = charstring(glyph);
    const std::vector<CffSpan> ls = spans(s), gs = spans(g);
    return cffFlattenCharstring(cs.data(), uint32_t(cs.size()), gs.data(), uint32_t(gs.size()), ls.data(),
                                uint32_t(ls.size()), out);
}

// A chain of count subroutines, each calling the next, the last drawing.
std::vector<std::string> chain(int count, int callsEach, const std::string &last)
{
    std::vector<std::string> out;
    // Subroutine i calls i + 1, written less the bias of 107: chain(3, 1, X) gives "-106 callsubr
    // return", "-105 callsubr return" and "X return". With two calls in each body the work doubles
    // per level, so ten levels run the last body 2^9 = 512 times.
    for (int i = 0; i < count - 1; ++i) {
        std::string body;
        for (int k = 0; k < callsEach; ++k)
            body += std::to_string(i + 1 - 107) + " callsubr ";
        out.push_back(body + "return");
    }
    out.push_back(last + " return");
    return out;
}

std::string repeat(const std::string &t, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += t + " ";
    return out;
}

TEST(CffSubrs, FlatteningStatuses)
{
    // Nine stems need a mask of two bytes, one bit per stem, so hintmask:ff80 is complete in the
    // cases below and hintmask:ff is cut short.
    const std::string nine = repeat("1 2 hstem", 9);
    struct Case {
        const char *what;
        std::string glyph;
        std::vector<std::string> subrs, gsubrs;
        // The refusals are told apart: ten levels of chain with two calls each stay within the
        // depth limit, yet expand to 512 * 20 = 10240 lines and fail on length instead.
        int status;
        std::string flat; // on success
        // Bytes taken by the width at the front of the flat charstring, 0 without one. The width
        // is the extra operand before the first stem or move: rmoveto takes two numbers, so in
        // "300 10 20 rmoveto" the 300 is the width.
        uint32_t widthLength;
    } cases[] = {
        {"calls replaced by their bodies", "10 20 rmoveto -107 callsubr -107 callgsubr endchar",
         {"5 5 rlineto return"}, {"6 6 rlineto"}, cffsSuccess, "10 20 rmoveto 5 5 rlineto 6 6 rlineto endchar", 0},
        {"the width apart", "300 10 20 rmoveto endchar", {}, {}, cffsSuccess, "300 10 20 rmoveto endchar", 3},
        {"a mask after implicit vertical stems", "300 1 2 hstemhm 3 4 hintmask:c0 5 6 rmoveto endchar", {}, {},
         cffsSuccess, "300 1 2 hstemhm 3 4 hintmask:c0 5 6 rmoveto endchar", 3},
        {"a mask of nine stems in a subroutine", nine + "-107 callsubr endchar", {"hintmask:ff80 return"}, {},
         cffsSuccess, nine + "hintmask:ff80 endchar", 0},
        {"depth 10", "-107 callsubr endchar", chain(10, 1, "5 5 rlineto"), {}, cffsSuccess, "5 5 rlineto endchar", 0},
        {"depth 11 refused", "-107 callsubr endchar", chain(11, 1, "5 5 rlineto"), {}, cffsErrTooDeep, "", 0},
        {"recursion", "-107 callsubr endchar", {"-107 callsubr return"}, {}, cffsErrTooDeep, "", 0},
        {"a missing subroutine", "-106 callsubr endchar", {"return"}, {}, cffsErrMissingSubr, "", 0},
        {"a missing global subroutine", "-107 callgsubr endchar", {"return"}, {}, cffsErrMissingSubr, "", 0},
        {"an overlong expansion", "-107 callsubr endchar", chain(10, 2, repeat("100 100 rlineto", 20)), {},
         cffsErrTooLong, "", 0},
        {"a truncated mask", nine + "hintmask:ff", {}, {}, cffsErrBadCharstring, "", 0},
        {"no endchar", "10 20 rmoveto", {}, {}, cffsErrBadCharstring, "", 0},
        {"a call without its number", "callsubr endchar", {"return"}, {}, cffsErrBadCharstring, "", 0},
        {"arithmetic", "1 2 add 3 rmoveto endchar", {}, {}, cffsErrUnsupported, "", 0},
        {"a computed call number", "-107.5 callsubr endchar", {"return"}, {}, cffsErrUnsupported, "", 0},
        {"a stack over 48", repeat("1", 49) + "rlineto endchar", {}, {}, cffsErrBadCharstring, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CffFlat f;
        ASSERT_EQ(flatten(c.glyph, c.subrs, c.gsubrs, &f), c.status);
        if (c.status)
            continue;
        EXPECT_EQ(f.bytes, charstring(c.flat));
        EXPECT_EQ(f.widthLength, c.widthLength);
        ASSERT_FALSE(f.ends.empty());
        EXPECT_EQ(f.ends.back(), f.bytes.size());
    }
}

TEST(CffSubrs, BiasFollowsTheCount)
{
    const struct {
        uint32_t count;
        // A call stores the subroutine's position minus this bias, so reader and writer must
        // derive the same one from the count. The pairs sit on either side of both switches, at
        // 1240 and 33900, and at the ends 0 and 65535, the largest count an INDEX's two-byte field
        // holds.
        int bias;
    } cases[] = {{0, 107}, {1239, 107}, {1240, 1131}, {33899, 1131}, {33900, 32768}, {65535, 32768}};
    for (const auto &c : cases)
        EXPECT_EQ(cffSubrBias(c.count), c.bias) << c.count;
}

// The deepest call chain of a charstring (0 without calls); -1 when a call
// misses its subroutine. No masks in these glyphs.
int depthOf(const uint8_t *p, size_t n, const CffSubrResult &r, uint32_t fd, int depth = 0)
{
    int deepest = depth;
    // The number decoded most recently. A call takes its operand from the top of the stack, which
    // here is the number written directly before it.
    int last = 0;
    for (size_t i = 0; i < n;) {
        const int b = p[i];
        if (b == 28) {
            // The cast to int16_t restores the sign of the two-byte form: FF 95 is 65429 unsigned
            // and -107 signed.
            last = int16_t(uint16_t(p[i + 1] << 8 | p[i + 2]));
            i += 3;
        } else if (b >= 32 && b <= 246) {
            // One-byte numbers run from -107 (byte 32) to 107 (byte 246).
            last = b - 139;
            ++i;
        } else if (b >= 247 && b <= 250) {
            // Two bytes for 108 to 1131: 247 0 gives 108, and 250 255 gives 3 * 256 + 255 + 108 =
            // 1131. The next branch mirrors this for -108 to -1131.
            last = (b - 247) * 256 + p[i + 1] + 108;
            i += 2;
        } else if (b >= 251 && b <= 254) {
            last = -(b - 251) * 256 - p[i + 1] - 108;
            i += 2;
        } else if (b == 10 || b == 29) {
            // Operator 29 calls a global subroutine and 10 a local one, and local ones belong to
            // the glyph's FD. Using another FD's list could find a different body under the same
            // number.
            const std::vector<uint8_t> &index = b == 29 ? r.global : r.locals[fd];
            const uint32_t count = b == 29 ? r.globalCount : r.localCounts[fd];
            const int k = last + cffSubrBias(count);
            // Checked before the INDEX is touched: it keeps the offset lookups in bounds and also
            // covers an INDEX with count 0, which has no offset size to read.
            if (k < 0 || uint32_t(k) >= count)
                return -1;
            const int size = index[2];
            // Offsets are big-endian, size bytes wide, and start after the two-byte count and the
            // size byte. There are count + 1 of them, so off(k + 1) is valid for the last
            // subroutine too.
            auto off = [&](int j) {
                uint32_t v = 0;
                for (int q = 0; q < size; ++q)
                    v = v << 8 | index[size_t(3 + j * size + q)];
                return v;
            };
            // INDEX offsets count from 1, hence the base lies one byte before the data. With one
            // element and one-byte offsets it is 3 + 2 - 1 = 4, and offset 1 leads to byte 5, the
            // first data byte.
            const size_t base = 3 + size_t(count + 1) * size_t(size) - 1;
            const int d = depthOf(index.data() + base + off(k), off(k + 1) - off(k), r, fd, depth + 1);
            if (d < 0)
                return -1;
            deepest = std::max(deepest, d);
            ++i;
        } else {
            // Byte 12 introduces a two-byte operator, whose second byte would otherwise be decoded
            // separately; for flex that byte is 35 and would read as the number -104.
            i += b == 12 ? 2 : 1;
        }
    }
    return deepest;
}

struct Piece {
    std::string text;
    uint8_t fd;
};

// Every glyph of the result flattens against its subroutines to the bytes
// it was given; the deepest call chain.
int checkRoundTrip(const std::vector<CffFlat> &flats, const std::vector<uint8_t> &fds, const CffSubrResult &r)
{
    auto elements = [](const std::vector<uint8_t> &index, uint32_t count) {
        std::vector<CffSpan> out;
        // An empty INDEX ends after its count, so there is no offset size at byte 2 to read.
        if (count == 0)
            return out;
        const int size = index[2];
        auto off = [&](uint32_t j) {
            uint32_t v = 0;
            for (int q = 0; q < size; ++q)
                v = v << 8 | index[size_t(3 + j * uint32_t(size) + uint32_t(q))];
            return v;
        };
        const size_t base = 3 + size_t(count + 1) * size_t(size) - 1;
        for (uint32_t j = 0; j < count; ++j)
            out.push_back(CffSpan{index.data() + base + off(j), off(j + 1) - off(j)});
        return out;
    };
    const std::vector<CffSpan> global = elements(r.global, r.globalCount);
    int deepest = 0;
    for (size_t g = 0; g < flats.size(); ++g) {
        const std::vector<CffSpan> local = elements(r.locals[fds[g]], r.localCounts[fds[g]]);
        // ends holds running totals: glyph g occupies the bytes from the previous glyph's end up
        // to its own, and glyph 0 starts at 0.
        const uint32_t a = g ? r.ends[g - 1] : 0;
        CffFlat back;
        EXPECT_EQ(cffFlattenCharstring(r.charstrings.data() + a, r.ends[g] - a, global.data(),
                                       uint32_t(global.size()), local.data(), uint32_t(local.size()), &back),
                  0)
            << g;
        EXPECT_EQ(back.bytes, flats[g].bytes) << g;
        deepest = std::max(deepest, depthOf(r.charstrings.data() + a, r.ends[g] - a, r, fds[g]));
    }
    return deepest;
}

std::string distinctLines(int from, int n)
{
    std::string out;
    // distinctLines(100, 2) gives "100 200 rlineto 101 202 rlineto". No line repeats within a run,
    // so a shared piece has to come from another run over the same numbers.
    for (int i = 0; i < n; ++i)
        out += std::to_string(from + i) + " " + std::to_string(2 * (from + i)) + " rlineto ";
    return out;
}

TEST(CffSubrs, SubroutinesFound)
{
    const std::string shared = distinctLines(100, 5), fd0only = distinctLines(200, 5);
    const std::string flexed = "1 2 3 4 5 6 7 8 9 10 11 12 50 flex ";
    struct Case {
        const char *what;
        std::vector<Piece> glyphs;
        uint32_t fdCount;
        uint32_t global;              // CID-keyed: global and local counts
        std::vector<uint32_t> locals; // name-keyed: at least locals[0] in all
    } cases[] = {
        {"a sequence of two FDs goes global, one of a single FD local",
         {{"0 0 rmoveto " + shared + "endchar", 0},
          {"1 1 rmoveto " + shared + "endchar", 1},
          {"2 2 rmoveto " + fd0only + "endchar", 0},
          {"3 3 rmoveto " + fd0only + "endchar", 0}},
         2,
         1,
         {1, 0}},
        {"a hint mask ending the shared sequence stays with its bytes",
         {{"1 2 hstemhm 3 4 hstemhm " + shared + "hintmask:80 0 0 rmoveto endchar", 0},
          {"1 2 hstemhm 3 4 hstemhm " + shared + "hintmask:40 0 0 rmoveto endchar", 0},
          {"1 2 hstemhm 3 4 hstemhm " + shared + "hintmask:40 9 9 rmoveto endchar", 0}},
         1,
         0,
         {1}},
        {"a flex inside shared sequences is taken whole",
         {{"0 0 rmoveto " + distinctLines(300, 3) + flexed + "7 hlineto endchar", 0},
          {"1 1 rmoveto " + distinctLines(300, 3) + flexed + "8 hlineto endchar", 0},
          {"2 2 rmoveto " + flexed + distinctLines(300, 3) + "endchar", 0}},
         1,
         0,
         {1}},
        {"a font of one glyph gets none", {{"0 0 rmoveto " + shared + shared + shared + "endchar", 0}}, 1, 0, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CffFlat> flats(c.glyphs.size());
        std::vector<uint8_t> fds;
        for (size_t g = 0; g < c.glyphs.size(); ++g) {
            ASSERT_EQ(flatten(c.glyphs[g].text, {}, {}, &flats[g]), 0) << g;
            fds.push_back(c.glyphs[g].fd);
        }
        CffSubrResult r;
        ASSERT_EQ(cffSubroutinize(flats.data(), fds.data(), uint32_t(flats.size()), c.fdCount, CFF_SUBR_MAX_COUNT,
                                  &r),
                  0);
        // Exact counts are required when there are several FDs. With one FD a subroutine serves
        // the same glyphs from either INDEX, so the sum of both is checked instead.
        if (c.fdCount > 1) {
            EXPECT_EQ(r.globalCount, c.global);
            EXPECT_EQ(r.localCounts, c.locals);
        } else if (c.locals[0] == 0) {
            EXPECT_EQ(r.globalCount + r.localCounts[0], 0u);
        } else {
            EXPECT_GE(r.globalCount + r.localCounts[0], c.locals[0]);
        }
        EXPECT_LE(checkRoundTrip(flats, fds, r), 1);
    }
}

// Prefixes of one run of distinct lines, each the start of two glyphs of
// its own: every prefix would call the one before, thirteen deep.
TEST(CffSubrs, NestingStopsAtTheDepthLimit)
{
    std::vector<CffFlat> flats;
    for (int k = 1; k <= 13; ++k)
        for (int copy = 0; copy < 2; ++copy) {
            std::string text;
            for (int i = 0; i < (1 << k); ++i)
                text += std::to_string(200 + i) + " hlineto ";
            // The closing number differs in all 26 glyphs, since 2 * k + copy never repeats: 20002
            // and 20003 for k = 1, 20004 and 20005 for k = 2. The two copies of a run thus part
            // right after it.
            text += std::to_string(20000 + 2 * k + copy) + " vlineto endchar";
            flats.emplace_back();
            ASSERT_EQ(flatten(text, {}, {}, &flats.back()), 0);
        }
    const std::vector<uint8_t> fds(flats.size(), 0);
    CffSubrResult r;
    ASSERT_EQ(cffSubroutinize(flats.data(), fds.data(), uint32_t(flats.size()), 1, CFF_SUBR_MAX_COUNT, &r), 0);
    // Equality matters here: a smaller depth would mean that nesting stopped early, a larger one
    // that a reader could refuse the font.
    EXPECT_EQ(checkRoundTrip(flats, fds, r), CFF_SUBR_MAX_DEPTH);
}

// A CID-keyed font written with subroutines, read by fontTools: the
// subroutine counts and, for every glyph, the program with the calls
// replaced as the original's (argv source, written).
const char *const kFontToolsPrograms = R"PY(
import sys
from io import BytesIO
from fontTools.cffLib import CFFFontSet
def load(path):
    s = CFFFontSet()
    s.decompile(BytesIO(open(path, 'rb').read()), None)
    return s.topDictIndex[0]
def bias(n):
    return 107 if n < 1240 else 1131 if n < 33900 else 32768
deepest = 0
def flat(cs, out, subrs, gsubrs, depth=0):
    global deepest
    deepest = max(deepest, depth)
    cs.decompile()
    for t in cs.program:
        if t in ('callsubr', 'callgsubr'):
            s = subrs if t == 'callsubr' else gsubrs
            if flat(s[out.pop() + bias(len(s))], out, subrs, gsubrs, depth + 1):
                return True
        elif t == 'return':
            return False
        else:
            out.append(t)
            if t == 'endchar':
                return True
    return False
a, b = load(sys.argv[1]), load(sys.argv[2])
out = []
for name in a.charset:
    ca, cb = a.CharStrings[name], b.CharStrings[name]
    fa, fb = [], []
    flat(ca, fa, getattr(ca.private, 'Subrs', None) or [], ca.globalSubrs or [])
    flat(cb, fb, getattr(cb.private, 'Subrs', None) or [], cb.globalSubrs or [])
    if fa != fb:
        out.append('%s differs' % name)
fds = b.FDArray if hasattr(b, 'FDArray') else []
out.append('global %d local %s deepest %d' % (len(b.GlobalSubrs),
           ','.join(str(len(getattr(fd.Private, 'Subrs', None) or [])) for fd in fds), deepest))
print('\n'.join(out))
)PY";

std::string writeTemp(const std::vector<uint8_t> &bytes, const char *name)
{
    // The process id keeps test processes running side by side from overwriting each other's
    // files. Callers remove the file themselves.
    const std::string path = std::string(KYV_TEST_CONFIG) + "/" + name + "-" + std::to_string(getpid()) + ".cff";
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

// Pieces shared by glyphs of both FDs, so that all go global, in numbers
// at the edges where the bias changes: each piece is
// four distinct lines, met once in an FD 0 glyph and twice in FD 1 glyphs,
// never next to the same piece twice.
TEST(CffSubrs, GlobalCountsAtTheBiasEdges)
{
    for (const uint32_t count : {1239u, 1240u, 33899u, 33900u}) {
        SCOPED_TRACE(count);
        cfftest::FontSpec spec;
        spec.cid = true;
        spec.fdCount = 2;
        spec.glyphs = {"endchar"};
        // The first entry is the FDSelect format byte, the second the FD of glyph 0. The list
        // therefore stays one longer than glyphs as both grow below.
        spec.fdSelect = {0, 0};
        auto piece = [](uint32_t p) {
            std::string t;
            for (uint32_t k = 0; k < 4; ++k) {
                // Each line of a piece gets its own v, and the pair of remainder and quotient by
                // 1000 identifies it: piece 250 starts at v = 1000, which gives "108 109 rlineto".
                const uint32_t v = 4 * p + k;
                t += std::to_string(108 + v % 1000) + " " + std::to_string(108 + v / 1000) + " rlineto ";
            }
            return t;
        };
        const uint32_t perGlyph = 60;
        for (uint32_t copy = 0; copy < 3; ++copy) {
            // Orders: as numbered, backwards, and by a stride of 11.
            std::vector<uint32_t> order(count);
            // All three are permutations, so a piece occurs once per copy. The stride works
            // because 11 divides none of the four counts; a multiple of 11 would repeat some
            // pieces and drop others. Changing the order changes a piece's neighbours, which keeps
            // longer runs from being shared.
            for (uint32_t i = 0; i < count; ++i)
                order[i] = copy == 0 ? i : copy == 1 ? count - 1 - i : uint32_t((uint64_t(i) * 11) % count);
            for (uint32_t at = 0; at < count; at += perGlyph) {
                std::string text = std::to_string(copy) + " " + std::to_string(at) + " rmoveto ";
                // The last glyph of a copy may be short: 1239 pieces make 20 full glyphs and one
                // of 39.
                for (uint32_t i = at; i < std::min(count, at + perGlyph); ++i)
                    text += piece(order[i]);
                spec.glyphs.push_back(text + "endchar");
                spec.fdSelect.push_back(copy == 0 ? 0 : 1);
            }
        }
        const std::vector<uint8_t> source = cfftest::buildFont(spec).bytes;
        UGLRepository *r = nullptr;
        ASSERT_EQ(uglExtIntCff(source.data(), uint32_t(source.size()), &r), 0);
        uint8_t *bytes = nullptr;
        uint32_t length = 0;
        ASSERT_EQ(uglIntExtCff(r, UGL_OP_SUBROUTINIZE, &bytes, &length), 0);
        uglDelete(&r);
        const std::vector<uint8_t> written(bytes, bytes + length);
        std::free(bytes);
        EXPECT_LT(written.size(), source.size());
        const std::string a = writeTemp(source, "subrs-source"), b = writeTemp(written, "subrs-written");
        // From 33900 on an INDEX would need the bias 32768: one piece
        // fewer is called.
        EXPECT_EQ(runPython(kFontToolsPrograms, {a, b}),
                  "global " + std::to_string(std::min(count, CFF_SUBR_MAX_COUNT)) + " local 0,0 deepest 1");
        std::remove(a.c_str());
        std::remove(b.c_str());
    }
}

// The charstrings and subroutines of two bare CFF files as fontTools reads
// them, undecoded (argv a, b): "same" or the first difference.
const char *const kSameBytes = R"PY(
import sys
from io import BytesIO
from fontTools.cffLib import CFFFontSet
def load(path):
    s = CFFFontSet()
    s.decompile(BytesIO(open(path, 'rb').read()), None)
    return s.topDictIndex[0]
a, b = load(sys.argv[1]), load(sys.argv[2])
ia, ib = a.CharStrings.charStringsIndex, b.CharStrings.charStringsIndex
if len(ia) != len(ib):
    print('glyph counts differ')
    sys.exit(0)
for k in range(len(ia)):
    if ia[k].bytecode != ib[k].bytecode:
        print('glyph %d differs' % k)
        sys.exit(0)
for name, x, y in (('global', a.GlobalSubrs, b.GlobalSubrs), ('local', a.Private.Subrs, b.Private.Subrs)):
    if len(x) != len(y) or any(x[k].bytecode != y[k].bytecode for k in range(len(x))):
        print('%s subroutines differ' % name)
        sys.exit(0)
print('same')
)PY";

// Kept charstrings that cannot be flattened: the writer finds no
// subroutines, says why, and writes every charstring and subroutine as it
// came, beside glyphs that would otherwise share theirs.
TEST(CffSubrs, UnflattenableFontIsWrittenAsItCame)
{
    const std::string shared = distinctLines(100, 6);
    const struct {
        const char *what;
        std::string glyph;
        std::vector<std::string> subrs;
        // The status of the search for subroutines, not of the write, which has to succeed in all
        // these cases. In the first, -105 means position 2 while the font has one subroutine; in
        // the second, -106 is position 1, which calls itself.
        int status;
    } cases[] = {
        {"a call of a missing subroutine", "0 0 rmoveto -105 callsubr endchar", {"5 5 rlineto return"},
         cffsErrMissingSubr},
        {"recursion", "0 0 rmoveto -106 callsubr endchar", {"5 5 rlineto return", "-106 callsubr return"},
         cffsErrTooDeep},
        {"an overlong expansion", "0 0 rmoveto -107 callsubr endchar", chain(10, 2, repeat("100 100 rlineto", 20)),
         cffsErrTooLong},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        cfftest::FontSpec spec;
        spec.glyphs = {"endchar", "1 1 rmoveto " + shared + "-107 callsubr endchar",
                       "2 2 rmoveto " + shared + "-107 callsubr endchar", "3 3 rmoveto " + shared + "endchar",
                       c.glyph};
        spec.subrs = c.subrs;
        spec.gsubrs = {"7 7 rlineto return"};
        spec.sids = {4, 3, 2, 1}; // a charset of its own, which fontTools finds in the file
        const std::vector<uint8_t> source = cfftest::buildFont(spec).bytes;
        CffBuildContext *ctx = nullptr;
        ASSERT_EQ(cffBuildOpen(source.data(), uint32_t(source.size()), &ctx), 0);
        CffWriter *w = cffBuildWriter(ctx);
        // The calls nest: the set encloses the font, and the source's subroutines are handed over
        // before the first glyph is copied, since copied charstrings still contain calls to them.
        ASSERT_EQ(cffWriterBeginSet(w, CFF_WRITE_BASE | CFF_WRITE_SUBRIZE), 0);
        ASSERT_EQ(cffWriterBeginFont(w), 0);
        const float dflt = float(spec.defaultWidth), nominal = float(spec.nominalWidth);
        ASSERT_EQ(cffWriterKeepSubroutines(w, source.data(), uint32_t(source.size()), &dflt, &nominal, 1), 0);
        for (uint32_t g = 0; g < spec.glyphs.size(); ++g) {
            CffGlyphInfo info{};
            info.tag = uint16_t(g);
            info.gname = CffString{const_cast<char *>(cffBuildNameOfGlyph(ctx, int(g))), -1};
            info.encoding = CffSupCode{nullptr, -1};
            ASSERT_EQ(cffWriterCopySourceGlyph(w, &info, g, 0), 0) << g;
        }
        ASSERT_EQ(cffWriterEndFont(w, ctx->top), 0);
        // Read after the font is ended and separately from its return value: ending the font
        // succeeds although no subroutines could be found.
        EXPECT_EQ(cffWriterSubroutineStatus(w), c.status);
        ASSERT_EQ(cffWriterEndSet(w), 0);
        CffMemStream *out = cffBuildOutputStream(ctx);
        const uint32_t size = cffMemStreamSize(out);
        const uint8_t *borrowed = nullptr;
        uint8_t *buffer = nullptr;
        uint32_t length = 0;
        // Detaching hands the buffer over to the test, which copies it, frees it and then closes
        // the context.
        cffMemStreamDetach(out, &borrowed, &buffer, &length);
        const std::vector<uint8_t> written(buffer, buffer + (size ? length : 0));
        std::free(buffer);
        cffBuildClose(&ctx);
        ASSERT_FALSE(written.empty());
        const std::string a = writeTemp(source, "subrs-bad-source"), b = writeTemp(written, "subrs-bad-written");
        EXPECT_EQ(runPython(kSameBytes, {a, b}), "same");
        std::remove(a.c_str());
        std::remove(b.c_str());
    }
}

// Fewer subroutines allowed than the font would have: the INDEX holds no
// more, and every glyph still reads as before.
TEST(CffSubrs, ALimitGivesFewerSubroutines)
{
    // Three pieces, each in two glyphs: a name-keyed font's calls go to
    // the local and the global INDEX by turns.
    std::vector<CffFlat> flats;
    for (int piece = 0; piece < 3; ++piece)
        for (int copy = 0; copy < 2; ++copy) {
            flats.emplace_back();
            // The two copies of a piece differ in their rmoveto and share the lines after it; the
            // pieces themselves start at 100, 200 and 300 and have no line in common.
            ASSERT_EQ(flatten(std::to_string(piece) + " " + std::to_string(copy) + " rmoveto "
                                  + distinctLines(100 * (piece + 1), 5) + "endchar",
                              {}, {}, &flats.back()),
                      0);
        }
    const std::vector<uint8_t> fds(flats.size(), 0);
    const struct {
        // limit applies to the local and the global INDEX separately, total to both together. A
        // limit of 1 thus allows 2, and with 5 the three pieces all fit.
        uint32_t limit, total;
    } cases[] = {{0, 0}, {1, 2}, {5, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.limit);
        CffSubrResult r;
        ASSERT_EQ(cffSubroutinize(flats.data(), fds.data(), uint32_t(flats.size()), 1, c.limit, &r), 0);
        EXPECT_LE(r.globalCount, c.limit);
        EXPECT_LE(r.localCounts[0], c.limit);
        EXPECT_EQ(r.globalCount + r.localCounts[0], c.total);
        // The depth returned is of no interest here; the comparisons inside still verify each
        // glyph, including under limit 0, where nothing is called.
        checkRoundTrip(flats, fds, r);
    }
}

} // namespace
