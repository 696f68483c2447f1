// Every glyph of real CFF fonts read by our reader against fontTools'
// decompiled charstrings drawn through a pen: same points within half a
// unit, same widths, names or CIDs and FD indices.
#include "cfffixtures.h"
#include "cffreaderprobe.h"
#include "wholefonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

// Runs fontTools in a child Python process and the project's own CFF reader over the same fonts,
// then compares the two records glyph by glyph. The child's text output becomes Expected records,
// while callbacks collect the reader's output into a Reading that is reused from one glyph to the
// next. Both sides keep a path as a list of operator letters plus a flat list of absolute
// coordinates, so shape and points can be compared separately. Differences come back as strings,
// and a font passes when that list is empty.
const char *const kFreeSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";
const char *const kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// One line per glyph (every step-th, argv 3): gid, name, FD, width, then
// M/L/C with absolute points. Accented glyphs are drawn with their
// components in place.
const char *const kDump = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.basePen import AbstractPen
from fontTools.pens.transformPen import TransformPen
f = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]), lazy=True)
step = int(sys.argv[3]) if len(sys.argv) > 3 else 1
top = f['CFF '].cff.topDictIndex[0]
cs = top.CharStrings
class P(AbstractPen):
    def __init__(s): s.t = []
    def moveTo(s, p): s.t.append('M %r %r' % p)
    def lineTo(s, p): s.t.append('L %r %r' % p)
    def curveTo(s, *ps): s.t.append('C ' + ' '.join('%r %r' % p for p in ps))
    def closePath(s): pass
    def endPath(s): pass
    def addComponent(s, g, t): cs[g].draw(TransformPen(s, t))
out = []
for gid, name in enumerate(top.charset):
    if gid % step:
        continue
    c, fd = cs.getItemAndSelector(name)
    p = P()
    c.draw(p)
    out.append('%d %s %d %r %s' % (gid, name, fd or 0, c.width, ' '.join(p.t)))
sys.stdout.write('\n'.join(out) + '\n')
)PY";

struct Expected {
    int gid = 0;
    std::string name;
    int fd = 0;
    double width = 0;
    std::vector<std::string> ops; // "M", "L", "C" followed by their numbers
    // Absolute coordinates of all the ops in one run: an M or L owns two of them and a C six, so
    // the ops M L C go with 10 values.
    std::vector<double> values;
};

std::vector<Expected> fontToolsGlyphs(const std::string &path, int face, int step = 1)
{
    // The script reaches the shell through an environment variable, which spares escaping its
    // quotes. The double quotes keep its newlines, and the single quotes around the path mean that
    // a path must not contain one itself.
    const std::string cmd = "/usr/bin/python3 -c \"$KYV_DUMP\" '" + path + "' " + std::to_string(face) + " "
                            + std::to_string(step);
    // Must come before popen, since the child gets its copy of the environment when it starts.
    setenv("KYV_DUMP", kDump, 1);
    std::vector<Expected> out;
    FILE *pipe = popen(cmd.c_str(), "r");
    if (!pipe)
        return out;
    std::string text;
    char buffer[1 << 16];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    // A script that fails part way may have printed some glyphs already; dropping them all leaves
    // an empty list that the callers' size assertions reject.
    if (pclose(pipe) != 0)
        return {};
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        Expected e;
        in >> e.gid >> e.name >> e.fd >> e.width;
        std::string tok;
        // The name has been taken off the line already, so a glyph called M or C cannot be
        // mistaken for an operator here.
        while (in >> tok) {
            if (tok == "M" || tok == "L" || tok == "C")
                e.ops.push_back(tok);
            else
                e.values.push_back(std::strtod(tok.c_str(), nullptr));
        }
        out.push_back(std::move(e));
    }
    return out;
}

// Our reading of one glyph in the same terms.
struct Reading {
    // A shallow copy: the name pointer inside still refers to text held elsewhere, so it is
    // compared straight after the glyph is read.
    CffGlyphInfo info{};
    double width = 0;
    std::vector<std::string> ops;
    std::vector<double> values;
};

CffGlyphCallbacks readingCallbacks(Reading *r)
{
    // Zeroed first, so callbacks not assigned below are null. The lambdas capture nothing and
    // reach the Reading through direct_ctx, which means it has to outlive any use of the returned
    // struct.
    CffGlyphCallbacks cb{};
    cb.direct_ctx = r;
    cb.beg = [](CffGlyphCallbacks *c, CffGlyphInfo *info) {
        auto *r = static_cast<Reading *>(c->direct_ctx);
        r->info = *info;
        r->ops.clear();
        r->values.clear();
        return int(CFF_GLYPH_CONTINUE);
    };
    cb.width = [](CffGlyphCallbacks *c, float w) { static_cast<Reading *>(c->direct_ctx)->width = w; };
    cb.move = [](CffGlyphCallbacks *c, float x, float y) {
        auto *r = static_cast<Reading *>(c->direct_ctx);
        r->ops.emplace_back("M");
        r->values.insert(r->values.end(), {x, y});
    };
    cb.line = [](CffGlyphCallbacks *c, float x, float y) {
        auto *r = static_cast<Reading *>(c->direct_ctx);
        r->ops.emplace_back("L");
        r->values.insert(r->values.end(), {x, y});
    };
    cb.curve = [](CffGlyphCallbacks *c, float x1, float y1, float x2, float y2, float x3, float y3) {
        auto *r = static_cast<Reading *>(c->direct_ctx);
        r->ops.emplace_back("C");
        r->values.insert(r->values.end(), {x1, y1, x2, y2, x3, y3});
    };
    return cb;
}

std::string describe(const Reading &r)
{
    std::string s;
    size_t v = 0;
    char buf[32];
    for (const std::string &op : r.ops) {
        s += op;
        for (int k = 0, n = op == "C" ? 6 : 2; k < n && v < r.values.size(); ++k) {
            std::snprintf(buf, sizeof buf, " %g", r.values[v++]);
            s += buf;
        }
        s += ' ';
    }
    return s;
}

// fontTools' name of a CID-keyed glyph.
std::string cidName(unsigned cid)
{
    // fontTools calls CID 0 .notdef instead of numbering it; CID 34 becomes cid00034.
    if (cid == 0)
        return ".notdef";
    char buf[16];
    std::snprintf(buf, sizeof buf, "cid%05u", cid);
    return buf;
}

// Mismatching glyphs, each described, at most a few.
std::vector<std::string> compareFont(const Bytes &cff, const std::vector<Expected> &expected, bool cid,
                                     long glyphs)
{
    std::vector<std::string> faults;
    CffProbe probe(cff);
    if (probe.status != 0)
        return {std::string("begin: ") + cffReaderErrStr(probe.status)};
    if (probe.top->sup.nGlyphs != glyphs)
        return {"glyph count " + std::to_string(probe.top->sup.nGlyphs)};
    Reading r;
    CffGlyphCallbacks cb = readingCallbacks(&r);
    for (size_t i = 0; i < expected.size() && faults.size() < 5; ++i) {
        const Expected &e = expected[i];
        const int g = e.gid;
        const int rc = cffReaderGetGlyphByTag(probe.reader, uint16_t(g), &cb);
        std::string why;
        // The first difference found is the one reported. Coordinates are compared last, after the
        // list sizes are known to match, which keeps the index into r.values in range; value 5 of
        // a path is reported as point 2, since 5 / 2 rounds down.
        if (rc != 0)
            why = cffReaderErrStr(rc);
        else if (cid ? (!(r.info.flags & CFF_GLYPH_CID) || cidName(r.info.cid) != e.name)
                     : (!r.info.gname.ptr || e.name != r.info.gname.ptr))
            why = "name or CID";
        else if (int(r.info.iFD) != e.fd)
            why = "FD " + std::to_string(r.info.iFD);
        else if (std::fabs(r.width - e.width) > 0.5)
            why = "width " + std::to_string(r.width);
        else if (r.ops != e.ops || r.values.size() != e.values.size())
            why = "path shape";
        else
            for (size_t k = 0; k < e.values.size() && why.empty(); ++k)
                if (std::fabs(r.values[k] - e.values[k]) > 0.5)
                    why = "point " + std::to_string(k / 2);
        if (!why.empty())
            faults.push_back("glyph " + std::to_string(g) + " " + e.name + ": " + why + ": " + describe(r));
    }
    return faults;
}

} // namespace

TEST(CffReaderFonts, FreeSerifEqualsFontTools)
{
    // With a step of 1 the list has a record for each glyph, so its size doubles as the glyph
    // count expected of the reader.
    const std::vector<Expected> expected = fontToolsGlyphs(kFreeSerif, 0);
    ASSERT_GT(expected.size(), 1000u);
    const Bytes cff = cffTableOf(readFileBytes(kFreeSerif));
    ASSERT_FALSE(cff.empty());
    EXPECT_EQ(compareFont(cff, expected, false, long(expected.size())), std::vector<std::string>{});
}

// The members share one 'CFF ' table: fontTools reads it once, every
// member's table must be those bytes, and our reader reading them must give
// the same glyphs (the reader is deterministic, so once is every member).
// Every seventh glyph of the 65,535 unless whole fonts are asked for.
TEST(CffReaderFonts, EveryNotoSansCjkMemberEqualsFontTools)
{
    const Bytes file = readFileBytes(kNotoCjk);
    ASSERT_FALSE(file.empty());
    // In a TrueType collection header the number of member fonts follows the four-byte tag and the
    // four-byte version, hence offset 8.
    const uint32_t members = fileU32(file, 8);
    ASSERT_GT(members, 1u);
    const Bytes first = cffTableOf(file, 0);
    for (uint32_t m = 1; m < members; ++m)
        ASSERT_EQ(cffTableOf(file, m), first) << "member " << m;
    const int step = kyvSampleStep(1, 7);
    const std::vector<Expected> expected = fontToolsGlyphs(kNotoCjk, 0, step);
    // Rounded up because glyph 0 is sampled too: with a step of 7, 65541 / 7 gives 9363 glyphs,
    // the last being 65534.
    ASSERT_EQ(expected.size(), size_t((65535 + step - 1) / step));
    EXPECT_EQ(compareFont(first, expected, true, 65535), std::vector<std::string>{});
}
