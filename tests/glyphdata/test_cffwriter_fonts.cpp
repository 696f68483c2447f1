// Real CFF fonts written whole through the repository's CFF writer and put
// back into the font in place of their 'CFF ' table: fontTools reads the
// same charset, encoding, FDSelect, DICT values, outlines and widths,
// ots-sanitize passes, and FreeType draws every glyph as before. An edited
// glyph reaches both with its new outline while every other stays.
#include "cfffixtures.h"
#include "wholefonts.h"
#include "testpaths.h"

#include "cffbuild.h"
#include "cffwriter.h"
#include "rwbcharacter.h"
#include "rwbheader.h"
#include "rwbpath.h"
#include "sfntfile.h"
#include "sfntnum.h"
#include "ttcfile.h"
#include "uglrepository.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Frees what a test made on every way out of it: a failed assertion returns
// early, and a leak report would hide the failure it follows.
template <typename T>
struct Held {
    T **p;
    void (*release)(T **);
    ~Held() { release(p); }
};

void freeBytes(uint8_t **b)
{
    std::free(*b);
    *b = nullptr;
}

const char *const kFreeSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";
const char *const kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const char *const kFreeSans = "/usr/share/fonts/opentype/freefont/FreeSans.otf";
const char *const kFreeMono = "/usr/share/fonts/opentype/freefont/FreeMono.otf";

// Compares the 'CFF ' tables of two fonts: argv orig, face, new, glyph step,
// and glyphs whose outline may differ (comma list, "-" none). One line per
// difference, then "done".
const char *const kCompare = R"PY(
import struct
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import RecordingPen
a = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]), lazy=True)
b = TTFont(sys.argv[3], lazy=True)
step = int(sys.argv[4])
changed = set(int(x) for x in sys.argv[5].split(',')) if sys.argv[5] != '-' else set()
out = []
# DICT reals are kept in single precision: compare them so.
def f32(v):
    if isinstance(v, float):
        return struct.unpack('f', struct.pack('f', v))[0]
    if isinstance(v, (list, tuple)):
        return [f32(x) for x in v]
    return v
ta = a['CFF '].cff.topDictIndex[0]
tb = b['CFF '].cff.topDictIndex[0]
if a['CFF '].cff.fontNames != b['CFF '].cff.fontNames:
    out.append('font names %r %r' % (a['CFF '].cff.fontNames, b['CFF '].cff.fontNames))
skip = {'charset', 'Encoding', 'CharStrings', 'Private', 'FDArray', 'FDSelect', 'FontMatrix'}
for k in sorted(set(ta.rawDict) | set(tb.rawDict)):
    if k not in skip and f32(getattr(ta, k, None)) != f32(getattr(tb, k, None)):
        out.append('top %s %r %r' % (k, getattr(ta, k, None), getattr(tb, k, None)))
if f32(list(ta.FontMatrix)) != f32(list(tb.FontMatrix)):
    out.append('FontMatrix %r %r' % (ta.FontMatrix, tb.FontMatrix))
if ta.charset != tb.charset:
    out.append('charset differs')
if not hasattr(ta, 'ROS'):
    ea, eb = ta.Encoding, tb.Encoding
    if ea != eb:
        out.append('encoding %r %r' % (ea if isinstance(ea, str) else 'custom', eb if isinstance(eb, str) else 'custom'))
def privs(t):
    if hasattr(t, 'FDArray'):
        return [(getattr(fd, 'FontName', None), fd.Private, getattr(fd, 'FontMatrix', [0.001, 0, 0, 0.001, 0, 0])) for fd in t.FDArray]
    return [(None, t.Private, None)]
pa, pb = privs(ta), privs(tb)
if len(pa) != len(pb):
    out.append('FD count %d %d' % (len(pa), len(pb)))
for i, (x, y) in enumerate(zip(pa, pb)):
    if x[0] != y[0] or f32(list(x[2] or [])) != f32(list(y[2] or [])):
        out.append('FD %d name or matrix %r %r' % (i, x, y))
    for k in sorted(set(x[1].rawDict) | set(y[1].rawDict)):
        if k in ('Subrs', 'defaultWidthX', 'nominalWidthX'):
            continue
        if f32(getattr(x[1], k, None)) != f32(getattr(y[1], k, None)):
            out.append('FD %d %s %r %r' % (i, k, getattr(x[1], k, None), getattr(y[1], k, None)))
ca, cb = ta.CharStrings, tb.CharStrings
order = ta.charset
if hasattr(ta, 'ROS') and list(ta.FDSelect.gidArray) != list(tb.FDSelect.gidArray):
    out.append('FDSelect differs')
def drawn(cs, name):
    p = RecordingPen()
    g = cs[name]
    g.draw(p)
    return g.width, p.value
for gid in list(range(0, len(order), step)) + sorted(changed):
    if gid >= len(order) or gid >= len(tb.charset):
        continue
    wa, va = drawn(ca, order[gid])
    wb, vb = drawn(cb, tb.charset[gid])
    same = abs(wa - wb) <= 0.5 and len(va) == len(vb)
    for (oa, xa), (ob, xb) in zip(va, vb):
        if not same:
            break
        same = oa == ob and len(xa) == len(xb) and all(abs(p[0] - q[0]) <= 0.5 and abs(p[1] - q[1]) <= 0.5 for p, q in zip(xa, xb))
    if same == (gid in changed):
        out.append('glyph %d %s %s' % (gid, order[gid], 'unchanged' if same else 'differs'))
    if len(out) > 20:
        break
out.append('done')
sys.stdout.write('\n'.join(out) + '\n')
)PY";

std::vector<std::string> runLines(const std::string &cmd)
{
    std::vector<std::string> lines;
    FILE *pipe = popen(cmd.c_str(), "r");
    if (!pipe)
        return {"cannot run"};
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    const int rc = pclose(pipe);
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    if (rc != 0)
        lines.push_back("exit status " + std::to_string(rc));
    return lines;
}

std::vector<std::string> fontToolsDifferences(const std::string &orig, int face, const std::string &written,
                                              int step, const std::string &changed)
{
    setenv("KYV_COMPARE", kCompare, 1);
    std::vector<std::string> lines = runLines("/usr/bin/python3 -c \"$KYV_COMPARE\" '" + orig + "' "
                                              + std::to_string(face) + " '" + written + "' " + std::to_string(step)
                                              + " " + changed + " 2>&1");
    if (!lines.empty() && lines.back() == "done")
        lines.pop_back();
    else
        lines.push_back("no verdict");
    return lines;
}

// The font file of one face, read by the sfnt library; the member of a
// collection is written out as a single font.
struct Face {
    TTCFont *ttc = nullptr;
    SfntFont *single = nullptr;
    SfntFont *font = nullptr;

    Face(const char *path, int member)
    {
        if (std::strstr(path, ".ttc")) {
            if (TTCRead(&ttc, path) == 0 && uint32_t(member) < ttc->header->numFonts)
                font = ttc->header->fonts[member];
        } else if (SfntRead(&single, path) == 0) {
            font = single;
        }
    }
    ~Face()
    {
        SfntClose(&single);
        TTCClose(&ttc);
    }

    SfntTableEntry *cff()
    {
        SfntTableEntry *e = nullptr;
        return font && SfntFindTable(font, SfntStringToTag("CFF "), &e) ? e : nullptr;
    }

    // Writes the font with these bytes (padded to 4) as its 'CFF ' table.
    bool writeWith(const uint8_t *bytes, uint32_t length, const std::string &path)
    {
        SfntTableEntry *e = cff();
        if (!e || length % 4)
            return false;
        auto *copy = static_cast<uint8_t *>(std::malloc(length));
        std::memcpy(copy, bytes, length);
        SfntFreeTableData(font, &e->data);
        e->data = copy;
        e->length = length;
        return SfntWrite(font, path.c_str()) == 0;
    }
};

std::string tempPath(const char *name)
{
    return std::string(KYV_TEST_CONFIG) + "/" + name + "-" + std::to_string(getpid()) + ".otf";
}

// Hands a repository's 'glyf' and 'loca' to the font in place of its own and
// sets the loca format in 'head'. 'glyf' comes back unpadded; the table
// blocks hold their padding.
void putGlyfLoca(SfntFont *font, SfntTableEntry *glyf, SfntTableEntry *loca, SfntTableEntry *head, uint8_t *g,
                 uint32_t gl, uint8_t *l, uint32_t ll, int format)
{
    auto padded = [](uint8_t *bytes, uint32_t length) {
        auto *p = static_cast<uint8_t *>(std::calloc(1, (length + 3) & ~3u));
        std::memcpy(p, bytes, length);
        std::free(bytes);
        return p;
    };
    SfntFreeTableData(font, &glyf->data);
    glyf->data = padded(g, gl);
    glyf->length = gl;
    SfntFreeTableData(font, &loca->data);
    loca->data = padded(l, ll);
    loca->length = ll;
    head->data[50] = 0;
    head->data[51] = uint8_t(format);
}

// Every glyph of two fonts as FreeType loads them unscaled: the glyphs
// whose outline or advance differs, at most a few, and how many glyphs.
struct FtDiff {
    long glyphs = -1;
    std::vector<int> differing;
};

FtDiff freeTypeDifferences(const char *a, int faceA, const std::string &b, int step = 1, int also = -1)
{
    FtDiff d;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return d;
    FT_Face fa = nullptr, fb = nullptr;
    if (FT_New_Face(lib, a, faceA, &fa) == 0 && FT_New_Face(lib, b.c_str(), 0, &fb) == 0
        && fa->num_glyphs == fb->num_glyphs) {
        d.glyphs = fa->num_glyphs;
        // Every step-th glyph, and glyph also on the way.
        for (long g = 0, next = 0; g < fa->num_glyphs && d.differing.size() < 8; g = next) {
            next = g < also && g + step > also ? also : g + step;
            const int ra = FT_Load_Glyph(fa, FT_UInt(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
            const int rb = FT_Load_Glyph(fb, FT_UInt(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
            bool same = ra == rb;
            if (same && ra == 0) {
                const FT_Outline &oa = fa->glyph->outline, &ob = fb->glyph->outline;
                same = oa.n_points == ob.n_points && oa.n_contours == ob.n_contours
                       && fa->glyph->metrics.horiAdvance == fb->glyph->metrics.horiAdvance;
                for (int k = 0; same && k < oa.n_points; ++k)
                    same = std::labs(oa.points[k].x - ob.points[k].x) <= 1 && std::labs(oa.points[k].y - ob.points[k].y) <= 1
                           && oa.tags[k] == ob.tags[k];
                for (int k = 0; same && k < oa.n_contours; ++k)
                    same = oa.contours[k] == ob.contours[k];
            }
            if (!same)
                d.differing.push_back(int(g));
        }
    }
    if (fa)
        FT_Done_Face(fa);
    if (fb)
        FT_Done_Face(fb);
    FT_Done_FreeType(lib);
    return d;
}

bool otsPasses(const std::string &path)
{
    return std::system(("ots-sanitize '" + path + "' /dev/null >/dev/null 2>&1").c_str()) == 0;
}

struct Case {
    const char *path;
    int face;
    int fontToolsStep; // every glyph for 1; a sample otherwise (KYV_WHOLE_FONTS=1 takes every glyph where a test allows)
};

class CffWriterFonts : public testing::TestWithParam<Case> {};

// Written unchanged: every reader sees the font it saw before.
TEST_P(CffWriterFonts, UnchangedFontReadsTheSame)
{
    const Case c = GetParam();
    Face face(c.path, c.face);
    SfntTableEntry *e = face.cff();
    ASSERT_NE(e, nullptr);
    UGLRepository *r = nullptr;
    const Held<UGLRepository> heldRepo{&r, uglDelete};
    ASSERT_EQ(uglExtIntCff(e->data, e->length, &r), 0);
    uint8_t *bytes = nullptr;
    const Held<uint8_t> heldBytes{&bytes, freeBytes};
    uint32_t length = 0;
    ASSERT_EQ(uglIntExtCff(r, 0, &bytes, &length), 0);
    EXPECT_EQ(length % 4, 0u);
    const std::string out = tempPath("cffwriter-unchanged");
    ASSERT_TRUE(face.writeWith(bytes, length, out));
    freeBytes(&bytes);
    uglDelete(&r);

    EXPECT_EQ(fontToolsDifferences(c.path, c.face, out, c.fontToolsStep, "-"), std::vector<std::string>{});
    EXPECT_TRUE(otsPasses(out));
    const FtDiff ft = freeTypeDifferences(c.path, c.face, out);
    EXPECT_GT(ft.glyphs, 1000);
    EXPECT_EQ(ft.differing, std::vector<int>{});
    std::remove(out.c_str());
}

// One glyph edited: its new outline reaches both readers, every other
// glyph stays as it was.
TEST_P(CffWriterFonts, EditedGlyphReachesTheFont)
{
    const Case c = GetParam();
    Face face(c.path, c.face);
    SfntTableEntry *e = face.cff();
    ASSERT_NE(e, nullptr);
    UGLRepository *r = nullptr;
    const Held<UGLRepository> heldRepo{&r, uglDelete};
    ASSERT_EQ(uglExtIntCff(e->data, e->length, &r), 0);
    const int gid = int(uglGetGlyphCount(r) / 3);
    RwbCharacter *outline = uglGetOutline(r, gid, 0);
    ASSERT_NE(outline, nullptr);
    ASSERT_GT(rwb_get_point_count(outline), 3);
    RwbCharacter *edited = rwb_clone(outline);
    uglReleaseOutline(r, gid, &outline);
    // Every point 40 units up: a new outline, the same width.
    for (int i = 0; i < edited->pointCount; ++i)
        edited->y[i] += 40;
    rwb_update_header(edited, 0, 0);
    ASSERT_EQ(uglIndexSetRwb(r, gid, edited, 1), 0);
    rwb_delete(&edited);
    uint8_t *bytes = nullptr;
    const Held<uint8_t> heldBytes{&bytes, freeBytes};
    uint32_t length = 0;
    ASSERT_EQ(uglIntExtCff(r, 0, &bytes, &length), 0);
    const std::string out = tempPath("cffwriter-edited");
    ASSERT_TRUE(face.writeWith(bytes, length, out));
    freeBytes(&bytes);
    uglDelete(&r);

    EXPECT_EQ(fontToolsDifferences(c.path, c.face, out, c.fontToolsStep * 7, std::to_string(gid)),
              std::vector<std::string>{});
    // The whole font was compared unchanged; here a sample and the glyph.
    const FtDiff ft = freeTypeDifferences(c.path, c.face, out, c.fontToolsStep, gid);
    EXPECT_EQ(ft.differing, std::vector<int>{gid});
    std::remove(out.c_str());
}

// Compares the programs of two CFF fonts: argv orig, face, new, and the
// glyphs edited (comma list). Every other glyph keeps its charstring bytes
// and decompiles to the same program; an edited glyph calls no subroutine
// and keeps its width; the global and local subroutines, the Private DICTs
// (widths included), charset and FDSelect are those read. One line per
// difference, then "done".
const char *const kPrograms = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import RecordingPen
a = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]), lazy=True)
b = TTFont(sys.argv[3], lazy=True)
edited = set(int(x) for x in sys.argv[4].split(','))
step = int(sys.argv[5]) if len(sys.argv) > 5 else 1
out = []
ca, cb = a['CFF '].cff, b['CFF '].cff
ta, tb = ca.topDictIndex[0], cb.topDictIndex[0]
ga, gb = ca.GlobalSubrs, cb.GlobalSubrs
if [ga[i].bytecode for i in range(len(ga))] != [gb[i].bytecode for i in range(len(gb))]:
    out.append('global subroutines differ')
def privs(t):
    return [fd.Private for fd in t.FDArray] if hasattr(t, 'FDArray') else [t.Private]
pa, pb = privs(ta), privs(tb)
for i, (x, y) in enumerate(zip(pa, pb)):
    for k in sorted(set(x.rawDict) | set(y.rawDict)):
        if k == 'Subrs':
            sa, sb = getattr(x, 'Subrs', None), getattr(y, 'Subrs', None)
            if (sa is None) != (sb is None) or (sa is not None and [sa[j].bytecode for j in range(len(sa))] != [sb[j].bytecode for j in range(len(sb))]):
                out.append('FD %d local subroutines differ' % i)
        elif getattr(x, k, None) != getattr(y, k, None):
            out.append('FD %d %s %r %r' % (i, k, getattr(x, k, None), getattr(y, k, None)))
if len(pa) != len(pb):
    out.append('FD count %d %d' % (len(pa), len(pb)))
if ta.charset != tb.charset:
    out.append('charset differs')
if hasattr(ta, 'FDSelect') and list(ta.FDSelect.gidArray) != list(tb.FDSelect.gidArray):
    out.append('FDSelect differs')
ia, ib = ta.CharStrings.charStringsIndex, tb.CharStrings.charStringsIndex
if len(ia) != len(ib):
    out.append('glyph count %d %d' % (len(ia), len(ib)))
for gid in range(min(len(ia), len(ib))):
    x, y = ia[gid], ib[gid]
    if gid in edited:
        y.decompile()
        names = [t for t in y.program if isinstance(t, str)]
        if 'callsubr' in names or 'callgsubr' in names:
            out.append('glyph %d calls a subroutine' % gid)
        # The width is known once the program has run.
        ca_g = ta.CharStrings[ta.charset[gid]]
        cb_g = tb.CharStrings[tb.charset[gid]]
        ca_g.draw(RecordingPen())
        cb_g.draw(RecordingPen())
        if ca_g.width != cb_g.width:
            out.append('glyph %d width %r %r' % (gid, ca_g.width, cb_g.width))
        continue
    if x.bytecode != y.bytecode:
        out.append('glyph %d bytes differ' % gid)
    elif gid % step == 0:
        x.decompile()
        y.decompile()
        if x.program != y.program:
            out.append('glyph %d program differs' % gid)
    if len(out) > 20:
        break
out.append('done')
sys.stdout.write('\n'.join(out) + '\n')
)PY";

// FreeType's unscaled box of a glyph: xMin, yMin, xMax, yMax; empty when it
// does not load.
std::vector<long> freeTypeBox(const std::string &path, int face, int glyph)
{
    std::vector<long> box;
    FT_Library lib = nullptr;
    FT_Face f = nullptr;
    if (FT_Init_FreeType(&lib) == 0 && FT_New_Face(lib, path.c_str(), face, &f) == 0
        && FT_Load_Glyph(f, FT_UInt(glyph), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
        FT_BBox b;
        FT_Outline_Get_CBox(&f->glyph->outline, &b);
        box = {b.xMin, b.yMin, b.xMax, b.yMax};
    }
    if (f)
        FT_Done_Face(f);
    if (lib)
        FT_Done_FreeType(lib);
    return box;
}

// Two glyphs edited (in a CID-keyed font, of different FDs): only their
// charstrings are new; every other program, subroutine and Private DICT is
// the font's own, byte for byte, and FreeType draws the edited glyphs moved.
TEST_P(CffWriterFonts, EditKeepsEveryOtherProgram)
{
    const Case c = GetParam();
    Face face(c.path, c.face);
    SfntTableEntry *e = face.cff();
    ASSERT_NE(e, nullptr);
    UGLRepository *r = nullptr;
    const Held<UGLRepository> heldRepo{&r, uglDelete};
    ASSERT_EQ(uglExtIntCff(e->data, e->length, &r), 0);
    // Advances and side bearings as 'hmtx' gives them to the repository.
    uglSetDefaultMetrics(r, 0x1);
    const int count = int(uglGetGlyphCount(r));
    std::vector<int> gids = {count / 3};
    int fd0 = -1;
    uglGetGlyphInfo(r, gids[0], nullptr, nullptr, nullptr, nullptr, &fd0, nullptr, nullptr, nullptr, nullptr,
                    nullptr);
    for (int g = count / 3 + 1; g < count && gids.size() < 2; ++g) {
        int fd = -1;
        uglGetGlyphInfo(r, g, nullptr, nullptr, nullptr, nullptr, &fd, nullptr, nullptr, nullptr, nullptr, nullptr);
        RwbCharacter *o = uglGetOutline(r, g, 0);
        const bool drawn = o && rwb_get_point_count(o) > 3;
        uglReleaseOutline(r, g, &o);
        if (drawn && (fd != fd0 || uglGetTargetType(r) != UGL_TARGET_CID))
            gids.push_back(g);
    }
    ASSERT_EQ(gids.size(), 2u);
    std::string list;
    for (const int g : gids) {
        RwbCharacter *outline = uglGetOutline(r, g, 0);
        ASSERT_NE(outline, nullptr);
        RwbCharacter *edited = rwb_clone(outline);
        uglReleaseOutline(r, g, &outline);
        for (int i = 0; i < edited->pointCount; ++i)
            edited->y[i] += 40;
        rwb_update_header(edited, 0, 0);
        ASSERT_EQ(uglIndexSetRwb(r, g, edited, 1), 0);
        rwb_delete(&edited);
        list += (list.empty() ? "" : ",") + std::to_string(g);
    }
    uint8_t *bytes = nullptr;
    const Held<uint8_t> heldBytes{&bytes, freeBytes};
    uint32_t length = 0;
    ASSERT_EQ(uglIntExtCff(r, 0, &bytes, &length), 0);
    EXPECT_EQ(length % 4, 0u);
    const std::string out = tempPath("cffwriter-programs");
    ASSERT_TRUE(face.writeWith(bytes, length, out));
    freeBytes(&bytes);
    uglDelete(&r);

    setenv("KYV_PROGRAMS", kPrograms, 1);
    std::vector<std::string> lines = runLines("/usr/bin/python3 -c \"$KYV_PROGRAMS\" '" + std::string(c.path) + "' "
                                              + std::to_string(c.face) + " '" + out + "' " + list + " "
                                              + std::to_string(kyvSampleStep(1, c.fontToolsStep)) + " 2>&1");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "done");
    lines.pop_back();
    EXPECT_EQ(lines, std::vector<std::string>{});
    const FtDiff ft = freeTypeDifferences(c.path, c.face, out, 1);
    EXPECT_EQ(ft.differing, gids);
    for (const int g : gids) {
        std::vector<long> want = freeTypeBox(c.path, c.face, g);
        ASSERT_EQ(want.size(), 4u);
        want[1] += 40;
        want[3] += 40;
        EXPECT_EQ(freeTypeBox(out, 0, g), want) << g;
    }
    EXPECT_TRUE(otsPasses(out));
    std::remove(out.c_str());
}

INSTANTIATE_TEST_SUITE_P(Fonts, CffWriterFonts,
                         testing::Values(Case{kFreeSerif, 0, 1}, Case{kNotoCjk, 0, 41}),
                         [](const testing::TestParamInfo<Case> &i) {
                             return std::string(i.param.face == 0 && std::strstr(i.param.path, "CJK") ? "NotoCjk"
                                                                                                      : "FreeSerif");
                         });

// Two fonts' charstrings with every call replaced by what it reaches:
// argv orig, face, new, glyph step, the glyph drawn anew. One line per
// glyph whose flattened program (width and hints included) or pen points
// differ, then the sizes of the two 'CFF ' tables and "done".
const char *const kFlattened = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import RecordingPen
a = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]), lazy=True)
b = TTFont(sys.argv[3], lazy=True)
step, drawn = int(sys.argv[4]), int(sys.argv[5])
def bias(n):
    return 107 if n < 1240 else 1131 if n < 33900 else 32768
def flat(cs, out, subrs, gsubrs, depth=0):
    for t in cs.program:
        if t in ('callsubr', 'callgsubr'):
            s = subrs if t == 'callsubr' else gsubrs
            assert depth < 10
            if flat(s[out.pop() + bias(len(s))], out, subrs, gsubrs, depth + 1):
                return True
        elif t == 'return':
            return False
        else:
            out.append(t)
            if t == 'endchar':
                return True
    return False
ta, tb = a['CFF '].cff.topDictIndex[0], b['CFF '].cff.topDictIndex[0]
order = a.getGlyphOrder()
out = []
for gid in list(range(0, len(order), step)) + [drawn]:
    ca, cb = ta.CharStrings[order[gid]], tb.CharStrings[b.getGlyphOrder()[gid]]
    pa, pb = RecordingPen(), RecordingPen()
    ca.draw(pa)
    cb.draw(pb)
    if pa.value != pb.value or ca.width != cb.width:
        out.append('glyph %d draws differently' % gid)
    fa, fb = [], []
    flat(ca, fa, getattr(ca.private, 'Subrs', None) or [], ca.globalSubrs or [])
    flat(cb, fb, getattr(cb.private, 'Subrs', None) or [], cb.globalSubrs or [])
    if gid != drawn and fa != fb:
        out.append('glyph %d program differs' % gid)
out.append('sizes %d %d' % (len(a.reader['CFF ']), len(b.reader['CFF '])))
out.append('done')
sys.stdout.write('\n'.join(out) + '\n')
)PY";

// A font rebuilt with subroutines found anew (a glyph renamed, or in a
// CID-keyed font one glyph moved to another FD and so drawn anew): its
// 'CFF ' table is within 5 % of the original's, every glyph flattens to the
// program it had and draws the same points with fontTools and FreeType,
// and ots-sanitize passes.
class CffSubroutinizedFonts : public testing::TestWithParam<Case> {};

TEST_P(CffSubroutinizedFonts, RebuildKeepsSizeAndPrograms)
{
    const Case c = GetParam();
    Face face(c.path, c.face);
    SfntTableEntry *e = face.cff();
    ASSERT_NE(e, nullptr);
    UGLRepository *r = nullptr;
    ASSERT_EQ(uglExtIntCff(e->data, e->length, &r), 0);
    const int count = int(uglGetGlyphCount(r));
    const bool cid = uglGetTargetType(r) == UGL_TARGET_CID;
    int drawn = count / 2;
    if (cid) {
        int fd = -1;
        uglGetGlyphInfo(r, drawn, nullptr, nullptr, nullptr, nullptr, &fd, nullptr, nullptr, nullptr, nullptr,
                        nullptr);
        uglSetGlyphNameAndFD(r, drawn, nullptr, fd == 0 ? 1 : 0);
    } else {
        uglSetGlyphNameAndFD(r, drawn, "renamed", -1);
    }
    uint8_t *bytes = nullptr;
    uint32_t length = 0;
    // The CJK font's own subroutines save more than those found, which the
    // writer would keep: the test makes it take those found.
    cffWriterSetKeepFoundSubroutines(1);
    const SfntStatus written = uglIntExtCff(r, UGL_OP_SUBROUTINIZE, &bytes, &length);
    cffWriterSetKeepFoundSubroutines(0);
    ASSERT_EQ(written, 0);
    uglDelete(&r);
    EXPECT_LE(double(length), double(e->length) * 1.05) << length << " against " << e->length;
    const int step = kyvSampleStep(1, c.fontToolsStep);
    const std::string out = tempPath("cffwriter-subrs");
    ASSERT_TRUE(face.writeWith(bytes, length, out));
    std::free(bytes);

    setenv("KYV_FLATTENED", kFlattened, 1);
    std::vector<std::string> lines = runLines("/usr/bin/python3 -c \"$KYV_FLATTENED\" '" + std::string(c.path)
                                              + "' " + std::to_string(c.face) + " '" + out + "' "
                                              + std::to_string(step) + " " + std::to_string(drawn)
                                              + " 2>&1");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "done");
    std::printf("%s\n", lines[lines.size() - 2].c_str());
    lines.resize(lines.size() - 2);
    EXPECT_EQ(lines, std::vector<std::string>{});
    EXPECT_EQ(runLines("ots-sanitize '" + out + "' /dev/null 2>&1 | grep -v -e '^WARNING' -e 'sanitized successfully' | head -3"),
              std::vector<std::string>{});
    const FtDiff ft = freeTypeDifferences(c.path, c.face, out, 1, drawn);
    EXPECT_GT(ft.glyphs, 200);
    EXPECT_EQ(ft.differing, std::vector<int>{});
    std::remove(out.c_str());
}

INSTANTIATE_TEST_SUITE_P(Fonts, CffSubroutinizedFonts,
                         testing::Values(Case{kFreeSerif, 0, 3}, Case{kFreeSans, 0, 3}, Case{kFreeMono, 0, 3},
                                         Case{kNotoCjk, 0, 41}),
                         [](const testing::TestParamInfo<Case> &i) {
                             const std::string p = i.param.path;
                             return p.find("CJK") != std::string::npos ? std::string("NotoCjk")
                                                                       : p.substr(p.rfind('/') + 1, p.size() - p.rfind('/') - 5);
                         });

} // namespace

namespace {

// fontTools' recalculation of a written font: maxp's maxima and head's box
// for 'glyf' fonts, the charstrings' box for CFF fonts.
const char *const kRecalc = R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
if 'glyf' in f:
    f['maxp'].recalc(f)
    m, h = f['maxp'], f['head']
    print(m.maxPoints, m.maxContours, m.maxCompositePoints, m.maxCompositeContours, m.maxComponentElements,
          m.maxComponentDepth, h.xMin, h.yMin, h.xMax, h.yMax)
else:
    t = f['CFF '].cff.topDictIndex[0]
    t.recalcFontBBox()
    print(*t.FontBBox)
)PY";

std::vector<long> recalc(const std::string &path)
{
    setenv("KYV_RECALC", kRecalc, 1);
    const std::vector<std::string> lines = runLines("/usr/bin/python3 -c \"$KYV_RECALC\" '" + path + "'");
    std::vector<long> out;
    if (lines.size() != 1)
        return out;
    char *p = const_cast<char *>(lines[0].c_str());
    for (char *end = p;; p = end) {
        const long v = std::strtol(p, &end, 10);
        if (end == p)
            break;
        out.push_back(v);
    }
    return out;
}

// Glyph g's outline twice over, the copy moved by (dx, dy): new maxima and
// a new box.
void doubleGlyph(UGLRepository *r, int g, float dx, float dy)
{
    RwbCharacter *outline = uglGetOutline(r, g, 0);
    const int n = rwb_get_point_count(outline);
    std::vector<int16_t> types(outline->types, outline->types + n);
    std::vector<float> x(outline->x, outline->x + n), y(outline->y, outline->y + n);
    for (int i = 0; i < n; ++i) {
        types.push_back(outline->types[i]);
        x.push_back(outline->x[i] + dx);
        y.push_back(outline->y[i] + dy);
    }
    RwbCharacter *edited = rwb_clone(outline);
    uglReleaseOutline(r, g, &outline);
    rwb_set_points(edited, 2 * n, types.data(), x.data(), y.data());
    rwb_update_header(edited, 0, 1);
    EXPECT_EQ(uglIndexSetRwb(r, g, edited, 1), 0);
    rwb_delete(&edited);
}

} // namespace

// After an edit the scan's maxima and box are what fontTools recalculates
// from the written font.
TEST(CffWriterFontsStatistics, MaximaAndBoxEqualFontToolsRecalc)
{
    {
        Face face("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0);
        SfntTableEntry *glyf = nullptr, *loca = nullptr, *head = nullptr;
        ASSERT_TRUE(SfntFindTable(face.font, SfntStringToTag("glyf"), &glyf));
        ASSERT_TRUE(SfntFindTable(face.font, SfntStringToTag("loca"), &loca));
        ASSERT_TRUE(SfntFindTable(face.font, SfntStringToTag("head"), &head));
        UGLRepository *r = nullptr;
        const Held<UGLRepository> heldRepo{&r, uglDelete};
        ASSERT_EQ(uglExtIntGlyfData(glyf->data, glyf->length, loca->data, loca->length,
                                    (head->data[50] << 8) | head->data[51], 2048, &r),
                  0);
        doubleGlyph(r, 36, 2500, 300);
        uint8_t *g = nullptr, *l = nullptr;
        uint32_t gl = 0, ll = 0;
        int format = -1, unit = 0;
        ASSERT_EQ(uglIntExtGlyfData(r, 0, &g, &gl, &l, &ll, &format, &unit), 0);
        int32_t values[25], gids[25];
        ASSERT_EQ(uglEvalGlyphMetrics(r, 0, values, gids), 0);
        uglDelete(&r);
        putGlyfLoca(face.font, glyf, loca, head, g, gl, l, ll, format);
        const std::string out = tempPath("statistics-glyf");
        ASSERT_EQ(SfntWrite(face.font, out.c_str()), 0);
        const std::vector<long> want = recalc(out);
        ASSERT_EQ(want.size(), 10u);
        const int rows[] = {UGL_STAT_MAX_POINTS, UGL_STAT_MAX_CONTOURS, UGL_STAT_MAX_COMPOSITE_POINTS,
                            UGL_STAT_MAX_COMPOSITE_CONTOURS, UGL_STAT_MAX_COMPONENTS,
                            UGL_STAT_MAX_COMPONENT_RECURSION, UGL_STAT_XMIN, UGL_STAT_YMIN, UGL_STAT_XMAX,
                            UGL_STAT_YMAX};
        for (size_t k = 0; k < std::size(rows); ++k)
            EXPECT_EQ(values[rows[k]], want[k]) << maxp_stats_name(rows[k]);
        // uni1F0A sets Alpha, a composite of A, 396 units to the right: its
        // box follows the edit of A.
        EXPECT_EQ(gids[UGL_STAT_XMAX], 2564);
        std::remove(out.c_str());
    }
    {
        Face face(kFreeSerif, 0);
        SfntTableEntry *e = face.cff();
        UGLRepository *r = nullptr;
        const Held<UGLRepository> heldRepo{&r, uglDelete};
        ASSERT_EQ(uglExtIntCff(e->data, e->length, &r), 0);
        doubleGlyph(r, 40, 1800, 1500);
        uint8_t *bytes = nullptr;
        const Held<uint8_t> heldBytes{&bytes, freeBytes};
        uint32_t length = 0;
        ASSERT_EQ(uglIntExtCff(r, 0, &bytes, &length), 0);
        int32_t values[25], gids[25];
        ASSERT_EQ(uglEvalGlyphMetrics(r, 0, values, gids), 0);
        uglDelete(&r);
        const std::string out = tempPath("statistics-cff");
        ASSERT_TRUE(face.writeWith(bytes, length, out));
        freeBytes(&bytes);
        const std::vector<long> want = recalc(out);
        ASSERT_EQ(want.size(), 4u);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(values[UGL_STAT_XMIN + k], want[size_t(k)]) << maxp_stats_name(UGL_STAT_XMIN + k);
        EXPECT_EQ(gids[UGL_STAT_YMAX], 40);
        std::remove(out.c_str());
    }
}

namespace {

// The box a scan of every glyph gives.
std::vector<int> scannedBox(UGLRepository *r)
{
    int32_t values[25], gids[25];
    EXPECT_EQ(uglEvalGlyphMetrics(r, 0, values, gids), 0);
    return {values[UGL_STAT_XMIN], values[UGL_STAT_YMIN], values[UGL_STAT_XMAX], values[UGL_STAT_YMAX]};
}

// Glyph g moved by (dx, dy).
void moveGlyph(UGLRepository *r, int g, float dx, float dy)
{
    RwbCharacter *outline = uglGetOutline(r, g, 0);
    RwbCharacter *edited = rwb_clone(outline);
    uglReleaseOutline(r, g, &outline);
    for (int i = 0; i < edited->pointCount; ++i) {
        edited->x[i] += dx;
        edited->y[i] += dy;
    }
    rwb_update_header(edited, 0, 1);
    EXPECT_EQ(uglIndexSetRwb(r, g, edited, 1), 0);
    rwb_delete(&edited);
}

} // namespace

// The font box from the stored box and the edited glyphs is the box a scan
// of every glyph gives, and when an edited glyph leaves a side it held only
// the scan can tell.
TEST(CffWriterFontsStatistics, FontBoxFollowsTheEditedGlyphs)
{
    Face face(kFreeSerif, 0);
    SfntTableEntry *e = face.cff();
    ASSERT_NE(e, nullptr);
    UGLRepository *r = nullptr;
    const Held<UGLRepository> heldRepo{&r, uglDelete};
    ASSERT_EQ(uglExtIntCff(e->data, e->length, &r), 0);
    uglSetDefaultMetrics(r, 0x1);
    const std::vector<int> stored = scannedBox(r);
    int32_t values[25], gids[25];
    ASSERT_EQ(uglEvalGlyphMetrics(r, 0, values, gids), 0);
    const int top = gids[UGL_STAT_YMAX];
    ASSERT_GE(top, 0);
    struct Case {
        const char *what;
        int glyph;
        float dx, dy;
        int rc;
    };
    const Case cases[] = {
        {"inside", 40, 0, 10, 0},
        {"past the top", 40, 0, 3000, 0},
        {"past the left", 41, -4000, 0, 0},
        {"the top glyph lowered", top, 0, -300, 1},
        {"the top glyph raised", top, 0, 300, 0},
    };
    for (const Case &c : cases) {
        moveGlyph(r, c.glyph, c.dx, c.dy);
        int box[4] = {stored[0], stored[1], stored[2], stored[3]};
        EXPECT_EQ(uglUpdateCffFontBox(r, box), c.rc) << c.what;
        if (c.rc == 0)
            EXPECT_EQ(std::vector<int>(box, box + 4), scannedBox(r)) << c.what;
        else
            EXPECT_EQ(std::vector<int>(box, box + 4), stored) << c.what;
        EXPECT_EQ(uglIndexRevertGlyph(r, c.glyph), 0) << c.what;
    }
    uglDelete(&r);
}

namespace {

// Per glyph name (argv 3 on, comma list): "name points same" when the
// glyph's points and on-curve flags in both fonts are equal, else the two
// point counts.
const char *const kPoints = R"PY(
import sys
from fontTools.ttLib import TTFont
a, b = TTFont(sys.argv[1]), TTFont(sys.argv[2])
ga, gb = a['glyf'], b['glyf']
for name in sys.argv[3].split(','):
    ca, ea, fa = ga[name].getCoordinates(ga)
    cb, eb, fb = gb[name].getCoordinates(gb)
    same = list(ca) == list(cb) and list(ea) == list(eb) and [f & 1 for f in fa] == [f & 1 for f in fb]
    print(name, 'same' if same else '%d %d' % (len(ca), len(cb)))
)PY";

} // namespace

// A point of a TrueType glyph moved and moved back: the glyph is written
// with the points it was read with, its implied on-curve points implied
// again and its own on-curve midpoints kept, so the point numbers hold.
TEST(GlyfWriteFonts, NoOpEditKeepsThePoints)
{
    const char *const path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    Face face(path, 0);
    SfntTableEntry *glyf = nullptr, *loca = nullptr, *head = nullptr;
    ASSERT_TRUE(SfntFindTable(face.font, SfntStringToTag("glyf"), &glyf));
    ASSERT_TRUE(SfntFindTable(face.font, SfntStringToTag("loca"), &loca));
    ASSERT_TRUE(SfntFindTable(face.font, SfntStringToTag("head"), &head));
    UGLRepository *r = nullptr;
    const Held<UGLRepository> heldRepo{&r, uglDelete};
    ASSERT_EQ(uglExtIntGlyfData(glyf->data, glyf->length, loca->data, loca->length,
                                (head->data[50] << 8) | head->data[51], 2048, &r),
              0);
    // 'R' has implied points only; the others also on-curve midpoints of
    // their own (5 in "percent").
    const struct {
        const char *name;
        int gid;
    } glyphs[] = {{"R", 53}, {"percent", 8}, {"O", 50}, {"zero", 19}, {"eight", 27}};
    std::string names;
    for (const auto &g : glyphs) {
        RwbCharacter *outline = uglGetOutline(r, g.gid, 0);
        ASSERT_NE(outline, nullptr) << g.name;
        RwbCharacter *edited = rwb_clone(outline);
        uglReleaseOutline(r, g.gid, &outline);
        edited->x[1] += 30;
        edited->x[1] -= 30;
        ASSERT_EQ(uglIndexSetRwb(r, g.gid, edited, 1), 0) << g.name;
        rwb_delete(&edited);
        names += (names.empty() ? "" : ",") + std::string(g.name);
    }
    uint8_t *gb = nullptr, *lb = nullptr;
    uint32_t gl = 0, ll = 0;
    int format = -1, unit = 0;
    ASSERT_EQ(uglIntExtGlyfData(r, 0, &gb, &gl, &lb, &ll, &format, &unit), 0);
    uglDelete(&r);
    putGlyfLoca(face.font, glyf, loca, head, gb, gl, lb, ll, format);
    const std::string out = tempPath("glyf-points");
    ASSERT_EQ(SfntWrite(face.font, out.c_str()), 0);
    setenv("KYV_POINTS", kPoints, 1);
    const std::vector<std::string> lines =
        runLines("/usr/bin/python3 -c \"$KYV_POINTS\" '" + std::string(path) + "' '" + out + "' " + names + " 2>&1");
    std::vector<std::string> want;
    for (const auto &g : glyphs)
        want.push_back(std::string(g.name) + " same");
    EXPECT_EQ(lines, want);
    std::remove(out.c_str());
}
