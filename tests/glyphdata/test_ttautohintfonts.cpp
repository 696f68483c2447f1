// Real fonts saved with autohinting: DejaVu Sans and Liberation Sans saved
// without their instructions, then with every glyph autohinted, read by
// ots-sanitize, fontTools (every program disassembled) and FreeType (every
// glyph loaded pedantically at 9 to 24 ppem with the version 35
// interpreter), with the hinted lines, stems and heights measured beside
// ttfautohint's hinting of the same font.
#include "glyfsave.h"

#include "pythonrun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Owns a scratch directory for one test: the constructor makes it and the destructor removes it
// with all it holds, also when an ASSERT returns early. Keep a single object per directory, since
// a copy's destructor would delete the files the other still uses.
struct TempDir {
    std::string path;
    TempDir()
    {
        // mkdtemp writes the chosen name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/ttautohintXXXXXX";
        path = mkdtemp(pattern) ? pattern : "/tmp";
    }
    // The quotes make the path one shell word, and the files inside need no removal of their own.
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string file(const char *name) const { return path + "/" + name; }
};

// Takes its four paths in the order of the argv line and prints one line per measurement, which
// the test finds by its opening words; changing a wording here means changing it there.
// FREETYPE_PROPERTIES is set before freetype is imported because the library reads it when it
// starts. Hinted coordinates are in 64ths of a pixel. program_moves replays the stack of a glyph
// program without executing its moves: the leading pushes fill the stack, then each opcode pops
// its operands, so the point numbers it collects stay right only while every opcode the hinter
// writes is handled with its true pop count.
const char *const kOracle = R"PY(
import os, subprocess, sys
os.environ['FREETYPE_PROPERTIES'] = 'truetype:interpreter-version=35'
import freetype
from fontTools.ttLib import TTFont

stripped, hinted, original, reference = sys.argv[1:5]
out = []
for path in (stripped, hinted):
    r = subprocess.run(['ots-sanitize', path], capture_output=True, text=True)
    out.append('ots %d' % r.returncode)

font = TTFont(hinted)
plain = TTFont(stripped)
glyf = font['glyf']
programs = bad = 0
for name in font.getGlyphOrder():
    g = glyf[name]
    if g.isComposite() or not hasattr(g, 'program'):
        continue
    if len(g.program.getBytecode()):
        programs += 1
        try:
            g.program.getAssembly()
        except Exception:
            bad += 1
out.append('programs %d undisassembled %d' % (programs, bad))
out.append('stripped programs %d' % sum(1 for n in plain.getGlyphOrder()
    if not plain['glyf'][n].isComposite() and hasattr(plain['glyf'][n], 'program')
    and len(plain['glyf'][n].program.getBytecode())))

# The outlines: the hinted font's glyphs hold the stripped font's
# outlines, as FreeType draws them (implied points explicit, contours in any
# order, each from any start); a written midpoint rounds half away from 0.
import math
def half_away(v):
    return math.floor(v + 0.5) if v >= 0 else math.ceil(v - 0.5)
def cycles(f, name):
    coords, ends, flags = f['glyf'][name].getCoordinates(f['glyf'])
    out, start = [], 0
    for end in ends:
        pts = [(coords[i][0], coords[i][1], flags[i] & 1) for i in range(start, end + 1)]
        start = end + 1
        full = []
        for i, p in enumerate(pts):
            q = pts[i - 1]
            if not p[2] and not q[2]:
                full.append((half_away((p[0] + q[0]) / 2), half_away((p[1] + q[1]) / 2), 1))
            full.append(p)
        full = [(float(x), float(y), o) for x, y, o in full]
        out.append(min(tuple(full[k:] + full[:k]) for k in range(len(full))) if full else ())
    return sorted(out)
moved = 0
for name in font.getGlyphOrder():
    if cycles(font, name) != cycles(plain, name):
        moved += 1
out.append('outlines moved %d' % moved)
# The points as numbered: the glyphs whose contours no longer end where they ended, each
# because an implied point the program names became a point of its own.
ends = [name for name in font.getGlyphOrder() if not plain['glyf'][name].isComposite() and
        getattr(plain['glyf'][name], 'endPtsOfContours', []) != getattr(glyf[name], 'endPtsOfContours', [])]
out.append('contour ends changed %d %s' % (len(ends), ' '.join(ends[:20])))

flags = freetype.FT_LOAD_PEDANTIC | freetype.FT_LOAD_NO_BITMAP | freetype.FT_LOAD_NO_AUTOHINT
face = freetype.Face(hinted)
errors = 0
first = ''
for ppem in range(9, 25):
    face.set_pixel_sizes(0, ppem)
    for g in range(face.num_glyphs):
        try:
            face.load_glyph(g, flags)
        except freetype.FT_Exception as e:
            errors += 1
            if not first:
                first = '%d@%d %s' % (g, ppem, e)
out.append('freetype errors %d %s' % (errors, first))

def hinted_points(f, ch):
    f.load_glyph(f.get_char_index(ord(ch)), flags)
    return list(f.glyph.outline.points)

# The glyph program read back: which points it anchors on each axis
# (MDAP[rnd], MIAP[rnd] and the ALIGNRP after them) and which point pairs
# it links as stems (SRP0, then MDRP or MIRP that set rp0).
def program_moves(ch):
    code = list(glyf[font.getBestCmap()[ord(ch)]].program.getBytecode())
    stack, i = [], 0
    while i < len(code) and (code[i] in (0x40, 0x41) or 0xB0 <= code[i] <= 0xBF):
        op = code[i]
        if op in (0x40, 0x41):
            n, i, word = code[i + 1], i + 2, op == 0x41
        else:
            n, i, word = (op & 7) + 1, i + 1, op >= 0xB8
        for k in range(n):
            if word:
                v = code[i] << 8 | code[i + 1]
                stack.append(v - 65536 if v > 32767 else v)
                i += 2
            else:
                stack.append(code[i])
                i += 1
    axis, loop, rp0, last = 0, 1, None, None
    anchored, stems = [], []
    pops = {0x1A: 1, 0x1F: 1, 0x1E: 1, 0x11: 1, 0x12: 1, 0x13: 1, 0x14: 1}
    for op in code[i:]:
        if op == 0x00:
            axis = 1
        elif op == 0x17:
            loop = stack.pop()
        elif op in (0x2E, 0x2F):
            p = stack.pop()
            rp0, last = p, op
            if op == 0x2F:
                anchored.append((axis, p))
        elif op == 0x3F:
            p = stack.pop(); stack.pop()
            rp0, last = p, op
            anchored.append((axis, p))
        elif op == 0x3C:
            for k in range(loop):
                p = stack.pop()
                if last in (0x2F, 0x3F):
                    anchored.append((axis, p))
            loop = 1
        elif op == 0x39:
            for k in range(loop):
                stack.pop()
            loop = 1
        elif op == 0x10:
            rp0 = stack.pop()
        elif 0xC0 <= op <= 0xDF or 0xE0 <= op <= 0xFF:
            p = stack.pop()
            if op >= 0xE0:
                stack.pop()
            if op & 0x10:
                stems.append((axis, rp0, p))
                rp0 = p
            last = op
        elif op in pops:
            for k in range(pops[op]):
                stack.pop()
    return anchored, stems

theirs = freetype.Face(reference)
offgrid = thin = spread = far = 0
detail = []
for ppem in range(11, 21):
    face.set_pixel_sizes(0, ppem)
    theirs.set_pixel_sizes(0, ppem)
    for ch in 'HETl':
        fit = hinted_points(face, ch)
        anchored, stems = program_moves(ch)
        for axis, p in anchored:
            if fit[p][axis] % 64:
                offgrid += 1
                detail.append('%s@%d point %d axis %d at %d' % (ch, ppem, p, axis, fit[p][axis]))
        for axis, r, p in stems:
            if abs(fit[p][axis] - fit[r][axis]) < 64:
                thin += 1
                detail.append('%s@%d stem %d-%d axis %d' % (ch, ppem, r, p, axis))
    for group in ('HEI', 'xzv'):
        tops = [max(y for x, y in hinted_points(face, ch)) for ch in group]
        if len(set(tops)) != 1:
            spread += 1
            detail.append('%s@%d tops %s' % (group, ppem, tops))
        ref = [max(y for x, y in hinted_points(theirs, ch)) for ch in group]
        if abs(tops[0] - ref[0]) > 64:
            far += 1
            detail.append('%s@%d ttfautohint %s' % (group, ppem, ref))
# The tops and bottoms of round glyphs on whole pixels, as the flat ones.
round_off = []
for ppem in range(10, 21):
    face.set_pixel_sizes(0, ppem)
    for ch in 'oeOCS038':
        ys = [y for x, y in hinted_points(face, ch)]
        for y in (max(ys), min(ys)):
            if y % 64:
                round_off.append('%s@%d %d' % (ch, ppem, y))
out.append('round tops and bottoms between pixels %d %s' % (len(round_off), ' '.join(round_off[:10])))
out.append('off grid %d thin %d spread %d far %d' % (offgrid, thin, spread, far))
out.append('\n'.join(detail[:40]))
print('\n'.join(out))
)PY";

// Cuts one measurement out of the oracle's output, from the first place where start occurs up to
// the newline. The match need not begin a line, so the order of output counts: "programs" finds
// the programs line only because it is printed before "stripped programs". On the last line find
// gives npos, and substr then stops at the end of the text. A missing measurement gives an empty
// string, which fails an EXPECT_EQ but passes an EXPECT_NE.
std::string line(const std::string &text, const std::string &start)
{
    const size_t at = text.find(start);
    if (at == std::string::npos)
        return "";
    return text.substr(at, text.find('\n', at) - at);
}

} // namespace

// Each font is saved twice in a chain: the first save drops the instructions and the second reads
// that result and autohints it. Programs found in the hinted file therefore come from the
// autohinter, and the stripped file is the baseline for its outlines.
TEST(TtAutohintFonts, SavedFontsPassOtsFontToolsAndFreeType)
{
    TempDir dir;
    const std::string reference = dir.file("ttfautohint.ttf");
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The reference is made once, from DejaVu Sans only, and serves both rounds of the loop. The
    // test needs the ttfautohint program on the path and ends here if it fails.
    ASSERT_EQ(std::system(("ttfautohint '" + dejavu + "' '" + reference + "' 2>/dev/null").c_str()), 0);
    for (const char *font : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"}) {
        SCOPED_TRACE(font);
        // Both rounds use the same two names, so the second font overwrites the files of the
        // first.
        const std::string stripped = dir.file("stripped.ttf"), hinted = dir.file("hinted.ttf");
        // The saves report on standard output, and the capture collects that text for the trace
        // check below. It is closed before the return codes are asserted, so a failing ASSERT
        // cannot leave the capture open.
        testing::internal::CaptureStdout();
        const glyfsave::Result plain = glyfsave::save(font, stripped, UGL_OP_NO_HINTS);
        // Reads the file written by the save above, so the two cannot change places.
        const glyfsave::Result hint = glyfsave::save(stripped, hinted, UGL_OP_AUTOHINT);
        const std::string trace = testing::internal::GetCapturedStdout();
        ASSERT_EQ(plain.rc, 0) << plain.why;
        ASSERT_EQ(hint.rc, 0) << hint.why;
        // Shows that the autohinter was really entered. One capture spans both saves, so this does
        // not tell which of them printed the line.
        EXPECT_NE(trace.find("autohintqq(0) was called"), std::string::npos);
        const std::string result = runPython(kOracle, {stripped, hinted, font, reference});
        // Adds the whole oracle output to every failure below, including up to 40 lines that name
        // the glyph, size and point at fault.
        SCOPED_TRACE(result);
        EXPECT_EQ(line(result, "ots"), "ots 0");
        // The exit codes are printed for the stripped file first and the hinted one next, so two
        // adjacent zeros mean that ots-sanitize accepted both.
        EXPECT_NE(result.find("ots 0\nots 0"), std::string::npos);
        // Guards against a save that hints nothing, which would pass the error counts trivially.
        // An absent line would pass here too, but the next check catches it.
        EXPECT_NE(line(result, "programs"), "programs 0 undisassembled 0");
        EXPECT_NE(result.find("undisassembled 0"), std::string::npos);
        EXPECT_EQ(line(result, "stripped programs"), "stripped programs 0");
        // The space after the 0 belongs to the format: the first error follows it and is empty
        // when there is none.
        EXPECT_EQ(line(result, "freetype errors"), "freetype errors 0 ");
        // Implied points are made explicit in both fonts before the comparison, so a midpoint that
        // became a written point does not count as a move. Midpoints are rounded alike on both
        // sides: 3.5 becomes 4 and -3.5 becomes -4.
        EXPECT_EQ(line(result, "outlines moved"), "outlines moved 0");
        // An implied point named on one axis stands for itself only where no control of it lies
        // level with it on that axis: in DejaVu Sans, 15 glyphs. Every other glyph keeps its
        // points as numbered, which the composites built on it address.
        EXPECT_EQ(line(result, "contour ends changed"),
                  std::string(font) == dejavu
                      ? "contour ends changed 15 uni03D0 uni058A uni2101 uni26A3 uni26A4 uni27C6 uni2AB7 uni2AB8 "
                        "uniA722 uniA723 u1F603 u1F606 u1F607 u1F60E u1F616"
                      : "contour ends changed 0 ");
        // Looks at the highest and lowest point of each of o e O C S 0 3 8 at 10 to 20 ppem. A top
        // at 704 is 11 whole pixels and passes; one at 710 leaves 6 and would be listed.
        EXPECT_EQ(line(result, "round tops"), "round tops and bottoms between pixels 0 ");
        // Only DejaVu Sans is held to these, as the reference was made from it. In order they
        // count anchored points off the pixel grid, stems narrower than 64 (one pixel), letter
        // groups whose tops differ, and groups whose top lies more than 64 from ttfautohint's. A
        // distance of exactly one pixel still passes.
        if (std::string(font) == dejavu)
            EXPECT_EQ(line(result, "off grid"), "off grid 0 thin 0 spread 0 far 0");
        // Printed on success as well, so the measurements can be read from a passing run.
        std::printf("%s\n", result.c_str());
    }
}
