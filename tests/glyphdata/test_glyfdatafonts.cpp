// Glyph data of real fonts against fontTools: every simple glyph of DejaVu
// Sans and Liberation Sans written by glyf_build_for_record from the record
// the repository draws, decoded by fontTools to the record's contours,
// points and on-curve flags (x moved onto the left side bearing); and every
// stored glyph of DejaVu Sans drawn by glyf_draw_simple to fontTools' points
// with the implied ones, its components' transforms equal to fontTools'.
#include "glyfbuild.h"
#include "glyfdraw.h"
#include "glyfsave.h"
#include "uglglyfoutline.h"

#include "pythonrun.h"
#include "rwbcharacter.h"
#include "rwbpath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

struct TempDir {
    std::string path;
    TempDir()
    {
        char pattern[] = "/tmp/glyfdataXXXXXX";
        path = mkdtemp(pattern) ? pattern : "/tmp";
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string file(const char *name) const { return path + "/" + name; }
};

struct Font {
    SfntFont *font = nullptr;
    UGLRepository *r = nullptr;
    LocaTable loca{};
    SfntTableEntry *glyf = nullptr;
    explicit Font(const char *path)
    {
        if (SfntRead(&font, path))
            return;
        SfntTableEntry *l = nullptr, *head = nullptr;
        SfntFindTable(font, SfntStringToTag("glyf"), &glyf);
        SfntFindTable(font, SfntStringToTag("loca"), &l);
        SfntFindTable(font, SfntStringToTag("head"), &head);
        const int format = int16_t(glyfsave::get16(head->data + 50));
        uglExtIntGlyfData(glyf->data, glyf->length, l->data, l->length, format, glyfsave::get16(head->data + 18), &r);
        SfntExtIntLoca(&loca, l->data, l->length, int16_t(format), glyf->length);
    }
    ~Font()
    {
        SfntFreeLoca(&loca);
        uglDelete(&r);
        SfntClose(&font);
    }
};

int rounded(float v)
{
    return int(v >= 0 ? std::floor(v + 0.5f) : std::ceil(v - 0.5f));
}

const char *const kDecode = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._g_l_y_f import Glyph
font = TTFont(sys.argv[1])
table = font['glyf']
blob = open(sys.argv[2], 'rb').read()
bad = checked = ours = theirs = 0
first = ''
for line in open(sys.argv[3]):
    gid, at, length, ends, xs, ys, ons = line.split('|')
    data = blob[int(at):int(at) + int(length)]
    g = Glyph(data)
    g.expand(table)
    coords = list(g.coordinates)
    want = (list(map(int, ends.split())), list(map(int, xs.split())), list(map(int, ys.split())),
            [int(c) for c in ons.split()])
    got = (list(g.endPtsOfContours), [c[0] for c in coords], [c[1] for c in coords], [f & 1 for f in g.flags])
    checked += 1
    if got != want or g.program.getBytecode():
        bad += 1
        if not first:
            first = gid
    ours += len(data)
    theirs += len(g.compile(table, recalcBBoxes=False))
print('checked %d bad %d %s bytes %d fonttools %d' % (checked, bad, first, ours, theirs))
)PY";

} // namespace

TEST(GlyfDataFonts, RecordsWrittenAsDescriptionsDecodeToTheirPoints)
{
    TempDir dir;
    for (const char *path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"}) {
        SCOPED_TRACE(path);
        Font f(path);
        ASSERT_TRUE(f.r);
        std::ofstream blob(dir.file("blob.bin"), std::ios::binary), want(dir.file("want.txt"));
        size_t at = 0, written = 0;
        for (uint32_t n = 0; n + 1 < f.loca.count; ++n) {
            uint32_t length = 0;
            const uint8_t *stored = ttGlyphData(f.glyf->data, f.glyf->length, f.loca.offsets, f.loca.count, n, &length);
            if (!stored || int16_t(glyfsave::get16(stored)) <= 0)
                continue;
            RwbCharacter *rec = uglGetOutline(f.r, int(n), 0);
            ASSERT_TRUE(rec) << n;
            uint8_t *bytes = nullptr;
            uint32_t size = 0;
            ASSERT_EQ(glyf_build_for_record(rec, &bytes, &size), 0) << n;
            // The record's points as the description holds them: per
            // contour the closing point, then the second to the one before.
            std::string ends, xs, ys, ons;
            const int shift = rounded(float(rec->header[9])) - rounded(rec->header[12]);
            int count = 0;
            for (int i = 0; i < rec->pointCount;) {
                int e = i + 1;
                while (e < rec->pointCount && rec->types[e] != 12)
                    ++e;
                const int last = e - 1;
                if (last > i) {
                    for (int k = i; k < last; ++k) {
                        const int p = k == i ? last : k;
                        xs += std::to_string(rounded(rec->x[p]) + shift) + " ";
                        ys += std::to_string(rounded(rec->y[p])) + " ";
                        ons += rec->types[p] == 14 ? "0 " : "1 ";
                        ++count;
                    }
                    ends += std::to_string(count - 1) + " ";
                }
                i = e;
            }
            blob.write(reinterpret_cast<const char *>(bytes), std::streamsize(size));
            want << n << '|' << at << '|' << size << '|' << ends << '|' << xs << '|' << ys << '|' << ons << '\n';
            at += size;
            ++written;
            std::free(bytes);
            uglReleaseOutline(f.r, int(n), &rec);
        }
        blob.close();
        want.close();
        const std::string result = runPython(kDecode, {path, dir.file("blob.bin"), dir.file("want.txt")});
        std::printf("%s: %s\n", path, result.c_str());
        EXPECT_EQ(result.substr(0, result.find(" bytes")),
                  "checked " + std::to_string(written) + " bad 0 ");
    }
}

namespace {

// fontTools' points of every glyph as FreeType draws them: implied
// midpoints between two off-curve points, an off-curve start moved to the
// last point (on-curve) or the midpoint of the last and first; composites
// as their components' transforms. The counts of glyphs with two off-curve
// points in a row and of contours starting off-curve come first.
const char *const kDrawn = R"PY(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
table = font['glyf']
pairs = offstart = offglyphs = 0
bad = 0
first = ''
lines = {}
for line in open(sys.argv[2]):
    gid, kind, rest = line.rstrip('\n').split('|', 2)
    lines[int(gid)] = (kind, rest)
def fmt(v):
    return ('%g' % v)
for gid, name in enumerate(font.getGlyphOrder()):
    g = table[name]
    if g.isComposite():
        want = ' '.join('%s %s %s %s %s %s' % tuple(map(fmt, (
            c.transform[0][0] if hasattr(c, 'transform') else 1,
            c.transform[0][1] if hasattr(c, 'transform') else 0,
            c.transform[1][0] if hasattr(c, 'transform') else 0,
            c.transform[1][1] if hasattr(c, 'transform') else 1, c.x, c.y))) for c in g.components)
        kind = 'c'
    elif g.numberOfContours > 0:
        coords, ends, flags = g.getCoordinates(table)
        start = 0
        out = []
        twice = False
        for end in ends:
            pts = [(coords[i][0], coords[i][1], flags[i] & 1) for i in range(start, end + 1)]
            start = end + 1
            for i in range(len(pts)):
                if not pts[i][2] and not pts[i - 1][2] and len(pts) > 1:
                    twice = True
            if not pts[0][2]:
                offstart += 1
                if pts[-1][2]:
                    s = pts[-1]
                    seq = pts[:-1]
                else:
                    s = ((pts[-1][0] + pts[0][0]) / 2, (pts[-1][1] + pts[0][1]) / 2, 1)
                    seq = pts
            else:
                s = pts[0]
                seq = pts[1:]
            drawn = [(s[0], s[1], 12)]
            prev = s
            for p in seq:
                if not p[2] and not prev[2]:
                    drawn.append(((prev[0] + p[0]) / 2, (prev[1] + p[1]) / 2, 13))
                drawn.append((p[0], p[1], 13 if p[2] else 14))
                prev = p
            drawn.append((s[0], s[1], 13))
            out += drawn
        if twice:
            pairs += 1
        if any(not flags[i] & 1 for i in [0] + [e + 1 for e in ends[:-1]]):
            offglyphs += 1
        want = ' '.join('%s %s %d' % (fmt(x), fmt(y), t) for x, y, t in out)
        kind = 's'
    else:
        continue
    got = lines.get(gid)
    if got != (kind, want):
        bad += 1
        if not first:
            first = '%d %s' % (gid, name)
print('pairs %d offstart %d in %d bad %d %s' % (pairs, offstart, offglyphs, bad, first))
)PY";

std::string number(double v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

} // namespace

TEST(GlyfDataFonts, StoredGlyphsDrawAsFreeTypeDrawsThem)
{
    TempDir dir;
    const char *path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    Font f(path);
    ASSERT_TRUE(f.r);
    std::ofstream out(dir.file("drawn.txt"));
    for (uint32_t n = 0; n + 1 < f.loca.count; ++n) {
        uint32_t length = 0;
        const uint8_t *stored = ttGlyphData(f.glyf->data, f.glyf->length, f.loca.offsets, f.loca.count, n, &length);
        if (!stored)
            continue;
        GlyfGlyph g{};
        ASSERT_EQ(SfntExtIntGlyf(&g, stored, length), 0) << n;
        std::string line;
        if (const GlyfComposite *c = glyfComposite(&g)) {
            for (uint16_t k = 0; k < c->componentCount; ++k) {
                double v[6];
                glyf_component_transform(&c->components[k], &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
                for (double d : v)
                    line += (line.empty() ? "" : " ") + number(d);
            }
            out << n << "|c|" << line << '\n';
        } else if (glyfSimple(&g)) {
            RwbCharacter *rec = rwb_new();
            rwb_path_begin(rec);
            glyf_draw_simple(rec, &g);
            rwb_path_end(rec);
            for (int i = 0; i < rec->pointCount; ++i)
                line += (i ? " " : "") + number(rec->x[i]) + " " + number(rec->y[i]) + " " +
                        std::to_string(rec->types[i]);
            rwb_delete(&rec);
            out << n << "|s|" << line << '\n';
        }
        SfntFreeGlyf(&g);
    }
    out.close();
    const std::string result = runPython(kDrawn, {path, dir.file("drawn.txt")});
    EXPECT_EQ(result, "pairs 1669 offstart 572 in 327 bad 0");
}

namespace {

struct P {
    float x, y;
    bool on;
};

// Closed contours of a point list (12 starts a contour; its last point
// repeats the first and is left out).
std::vector<std::vector<P>> contoursOf(const int16_t *types, const float *x, const float *y, int n)
{
    std::vector<std::vector<P>> out;
    for (int i = 0; i < n; ++i) {
        if (types[i] == 12 || out.empty())
            out.emplace_back();
        out.back().push_back({x[i], y[i], types[i] != 14});
    }
    // The closing point tells whether the first lies on the curve.
    for (auto &c : out)
        if (c.size() > 1) {
            c.front().on = c.back().on;
            c.pop_back();
        }
    return out;
}

// The same cycle from some start, within half a unit (scaled components).
bool sameCycle(const std::vector<P> &a, const std::vector<P> &b)
{
    if (a.size() != b.size())
        return false;
    const size_t n = a.size();
    for (size_t s = 0; s < n; ++s) {
        bool same = true;
        for (size_t i = 0; i < n && same; ++i) {
            const P &p = a[i], &q = b[(i + s) % n];
            same = p.on == q.on && std::fabs(p.x - q.x) <= 0.5f && std::fabs(p.y - q.y) <= 0.5f;
        }
        if (same)
            return true;
    }
    return n == 0;
}

} // namespace

// The outline the repository hands out (drawn through glyf_draw_simple and
// the component transforms) is the outline of the point loader the glyph
// display reads, only with off-curve starts moved to an on-curve point.
TEST(GlyfDataFonts, DrawnOutlinesKeepTheLoadersOutline)
{
    for (const char *path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"}) {
        SCOPED_TRACE(path);
        Font f(path);
        ASSERT_TRUE(f.r);
        int differ = 0, offStarts = 0;
        std::vector<float> x(20000), y(20000);
        std::vector<int16_t> types(20000);
        for (uint32_t n = 0; n < uglGetGlyphCount(f.r); ++n) {
            RwbCharacter *drawn = rwb_new();
            ASSERT_EQ(uglRwbDrawGlyfDataGlyph(f.r, int(n), drawn), 0) << n;
            int count = 0;
            ASSERT_EQ(uglGlyfGlyphPoints(f.r, int(n), 20000, &count, x.data(), y.data(), types.data()), 0) << n;
            const auto a = contoursOf(drawn->types, drawn->x, drawn->y, drawn->pointCount);
            const auto b = contoursOf(types.data(), x.data(), y.data(), count);
            bool same = a.size() == b.size();
            for (size_t c = 0; c < a.size() && same; ++c) {
                same = sameCycle(a[c], b[c]);
                offStarts += !b[c].empty() && !b[c][0].on;
                EXPECT_TRUE(a[c].empty() || a[c][0].on) << n << " contour " << c;
            }
            differ += !same;
            if (!same && differ < 4)
                ADD_FAILURE() << "glyph " << n;
            rwb_delete(&drawn);
        }
        EXPECT_EQ(differ, 0);
        if (std::string(path).find("DejaVu") != std::string::npos)
            EXPECT_GT(offStarts, 572) << "components repeat some";
    }
}

namespace {

// The points of glyph n of written 'glyf' and 'loca' bytes as FreeType
// draws them, and whether it has instructions.
struct WrittenGlyph {
    std::vector<std::vector<P>> contours;
    int instructions = -1;
};

WrittenGlyph writtenGlyph(UGLRepository *r, uint32_t flags, int n)
{
    WrittenGlyph w;
    uint8_t *g = nullptr, *l = nullptr;
    uint32_t gl = 0, ll = 0;
    int format = 0, units = 0;
    testing::internal::CaptureStdout();
    const SfntStatus rc = uglIntExtGlyfData(r, flags, &g, &gl, &l, &ll, &format, &units);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0);
    UGLRepository *back = nullptr;
    if (rc == 0 && uglExtIntGlyfData(g, gl, l, ll, format, units, &back) == 0) {
        RwbCharacter *rec = rwb_new();
        if (uglRwbDrawGlyfDataGlyph(back, n, rec) == 0)
            w.contours = contoursOf(rec->types, rec->x, rec->y, rec->pointCount);
        rwb_delete(&rec);
        w.instructions = uglGlyphHasInstructions(back, n);
    }
    uglDelete(&back);
    std::free(g);
    std::free(l);
    return w;
}

} // namespace

// An edited glyph is written by the encoder of unhinted glyphs unless it is
// to be autohinted; autohinted, it gets its program and keeps its outline
// (implied points written as points, contours in the hinter's order).
TEST(GlyfDataFonts, EditedGlyphsKeepTheirOutlineWithAndWithoutAutohinting)
{
    Font f("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(f.r);
    for (const int n : {43 /* H */, 50 /* O */, 68 /* a */}) {
        SCOPED_TRACE(n);
        RwbCharacter *rec = uglGetOutline(f.r, n, 0);
        ASSERT_TRUE(rec);
        const auto edited = contoursOf(rec->types, rec->x, rec->y, rec->pointCount);
        ASSERT_EQ(uglIndexSetRwb(f.r, n, rec, 1), 0);
        const WrittenGlyph plain = writtenGlyph(f.r, 0, n);
        // Marked for autohinting, it alone is hinted.
        rwb_set_mark(rec, 1);
        ASSERT_EQ(uglIndexSetRwb(f.r, n, rec, 1), 0);
        uglReleaseOutline(f.r, n, &rec);
        const WrittenGlyph hinted = writtenGlyph(f.r, 0, n);
        EXPECT_EQ(plain.instructions, 0);
        EXPECT_EQ(hinted.instructions, 1);
        for (const WrittenGlyph *w : {&plain, &hinted}) {
            ASSERT_EQ(w->contours.size(), edited.size());
            for (const auto &c : edited) {
                bool found = false;
                for (const auto &d : w->contours)
                    found = found || sameCycle(c, d);
                EXPECT_TRUE(found);
            }
        }
    }
}
