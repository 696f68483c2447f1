// The interpolation back-end over every glyph pair of DejaVuSans and
// DejaVuSans-Bold, beside fontTools' varLib.interpolatable: where fontTools
// finds a pair compatible the back-end agrees and the blend at 0.5 is the
// point-wise mean; where fontTools reports only a wrong start point or
// contour order, preparation makes nearly every pair compatible. Both sides
// see the same cubic outlines with components drawn in place: fontTools
// counts a run of quadratic arcs as one segment whatever its length.
#include "interpolationfixtures.h"

#include "interpolationdrivers.h"
#include "realfonts.h"
#include "rwbcontours.h"
#include "rwbconvert.h"
#include "wholefonts.h"

#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <thread>

namespace {

const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Per glyph name both fonts have: its index in each and the kinds of
// problem fontTools finds ("-" for none).
const char *kProblems = R"PY(
from fontTools.ttLib import TTFont
from fontTools.pens.basePen import BasePen
from fontTools.varLib.interpolatable import test
# Both sides see the same outlines: components drawn in place and each
# quadratic arc raised to one cubic, as the back-end's records hold them.
class Cubic(BasePen):
    def __init__(self, glyphset, out):
        super().__init__(glyphset)
        self.out = out
    def _moveTo(self, p): self.out.moveTo(p)
    def _lineTo(self, p): self.out.lineTo(p)
    def _curveToOne(self, a, b, c): self.out.curveTo(a, b, c)
    def _closePath(self): self.out.closePath()
    def _endPath(self): self.out.endPath()
class Glyph:
    def __init__(self, glyphset, name): self.glyphset, self.name = glyphset, name
    def draw(self, pen, **kw): self.glyphset[self.name].draw(Cubic(self.glyphset, pen))
class Glyphs(dict):
    def __init__(self, font):
        gs = font.getGlyphSet()
        super().__init__((n, Glyph(gs, n)) for n in font.getGlyphOrder())
a, b = (TTFont(l.strip()) for l in open('fonts.txt'))
names = [n for n in a.getGlyphOrder() if n in set(b.getGlyphOrder())]
# Every step-th glyph of both (step.txt).
names = names[::int(open('step.txt').read())]
problems = test([Glyphs(a), Glyphs(b)], glyphs=names, names=['a', 'b'])
for n in names:
    kinds = sorted(set(p['type'] for p in problems.get(n, [])))
    print(n, a.getGlyphID(n), b.getGlyphID(n), ','.join(kinds) or '-')
)PY";

// A glyph's outline as BE points, quadratic arcs raised to cubic ones
// exactly: 12 first, 13 on-curve, 14 control, each contour closed on its
// first point.
struct Collect {
    Points *out;
    FT_Vector last;
};

int moveTo(const FT_Vector *to, void *user)
{
    auto *c = static_cast<Collect *>(user);
    c->out->add(12, float(to->x), float(to->y));
    c->last = *to;
    return 0;
}

int lineTo(const FT_Vector *to, void *user)
{
    auto *c = static_cast<Collect *>(user);
    c->out->add(13, float(to->x), float(to->y));
    c->last = *to;
    return 0;
}

int conicTo(const FT_Vector *control, const FT_Vector *to, void *user)
{
    auto *c = static_cast<Collect *>(user);
    const double qx = double(control->x), qy = double(control->y);
    c->out->add(14, float(c->last.x + 2.0 / 3 * (qx - c->last.x)), float(c->last.y + 2.0 / 3 * (qy - c->last.y)));
    c->out->add(14, float(to->x + 2.0 / 3 * (qx - to->x)), float(to->y + 2.0 / 3 * (qy - to->y)));
    c->out->add(13, float(to->x), float(to->y));
    c->last = *to;
    return 0;
}

int cubicTo(const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *to, void *user)
{
    auto *c = static_cast<Collect *>(user);
    c->out->add(14, float(c1->x), float(c1->y));
    c->out->add(14, float(c2->x), float(c2->y));
    c->out->add(13, float(to->x), float(to->y));
    c->last = *to;
    return 0;
}

struct Glyphs {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    explicit Glyphs(const char *path)
    {
        if (FT_Init_FreeType(&lib) == 0)
            FT_New_Face(lib, path, 0, &face);
    }
    ~Glyphs()
    {
        if (face)
            FT_Done_Face(face);
        if (lib)
            FT_Done_FreeType(lib);
    }
    // The record of glyph g on its font's origin, or null for an empty glyph.
    RecordPtr record(int g) const
    {
        RecordPtr none(nullptr, [](RwbCharacter *) {});
        if (!face || FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_points == 0)
            return none;
        Points p;
        Collect c{&p, {0, 0}};
        const FT_Outline_Funcs funcs{moveTo, lineTo, conicTo, cubicTo, 0, 0};
        if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &c) != 0)
            return none;
        RecordPtr r = beRecord(p);
        float xmin = p.x[0];
        for (float x : p.x)
            xmin = std::min(xmin, x);
        rwb_set_number_and_widths(r.get(), g, double(face->glyph->metrics.horiAdvance), xmin);
        return r;
    }
};

struct Pair {
    std::string name;
    int a, b;
    std::string problems;
};

std::vector<Pair> fontToolsPairs(int step)
{
    std::vector<Pair> pairs;
    std::istringstream in(runPython(kProblems, {{"fonts.txt", std::string(kDejaVuSans) + "\n" + kDejaVuSansBold + "\n"},
                                                {"step.txt", std::to_string(step)}}));
    Pair p;
    while (in >> p.name >> p.a >> p.b >> p.problems)
        pairs.push_back(p);
    return pairs;
}

TEST(InterpolationFonts, TheBackEndAgreesWithFontToolsOnDejaVuSansAgainstItsBold)
{
    // Every fourth glyph unless whole fonts are asked for.
    const int step = kyvSampleStep(1, 4);
    const std::vector<Pair> pairs = fontToolsPairs(step);
    ASSERT_GT(pairs.size(), size_t(5000 / step));
    Glyphs regular(kDejaVuSans), bold(kDejaVuSansBold);
    ASSERT_TRUE(regular.face && bold.face);
    int compatible = 0, agreed = 0, blended = 0, reordered = 0, mended = 0;
    std::vector<std::string> disagreements, unmended;
    for (const Pair &p : pairs) {
        RecordPtr a = regular.record(p.a), b = bold.record(p.b);
        if (!a || !b)
            continue;
        if (p.problems == "-") {
            ++compatible;
            if (rwb_interpol_compatible(a.get(), b.get()) != 1) {
                disagreements.push_back(p.name);
                continue;
            }
            ++agreed;
            // Mode 0 anchors nothing: the blend is the mean on the target's origin.
            RecordPtr t = newRecord();
            rwb_set_format(t.get(), RWB_FORMAT_BE);
            const float half = 0.5f, zero = 0;
            const unsigned mode = 0;
            const float sa = rwb_get_xmin(a.get()) - float(rwb_get_lsb(a.get()));
            const float sb = rwb_get_xmin(b.get()) - float(rwb_get_lsb(b.get()));
            const float st = rwb_get_xmin(t.get()) - float(rwb_get_lsb(t.get()));
            if (rwb_interpolate(t.get(), a.get(), b.get(), &half, &half, &zero, &zero, &mode) != 0)
                continue;
            const int n = rwb_get_point_count(a.get());
            bool mean = rwb_get_point_count(t.get()) == n;
            for (int i = 0; mean && i < n; ++i)
                mean = std::abs(t->x[i] - ((a->x[i] + st - sa) + (b->x[i] + st - sb)) / 2) <= 0.01f &&
                       std::abs(t->y[i] - (a->y[i] + b->y[i]) / 2) <= 0.01f;
            blended += mean;
            continue;
        }
        // Only the start point or the contour order differ: Complex mends it.
        std::istringstream kinds(p.problems);
        std::string kind;
        bool order = true;
        while (std::getline(kinds, kind, ','))
            order = order && (kind == "wrong_start_point" || kind == "contour_order");
        if (!order)
            continue;
        ++reordered;
        testing::internal::CaptureStdout();
        const bool ok = rwb_interpol_prepare(a.get(), b.get()) == 0 && rwb_interpol_compatible(a.get(), b.get()) == 1;
        testing::internal::GetCapturedStdout();
        if (ok)
            ++mended;
        else
            unmended.push_back(p.name);
    }
    std::string names;
    for (const std::string &n : disagreements)
        names += " " + n;
    std::string left;
    for (const std::string &n : unmended)
        left += " " + n;
    std::printf("compatible for fontTools %d, agreed %d, mean within 0.01 %d; start point or order only %d, "
                "compatible after preparation %d, not:%s\n",
                compatible, agreed, blended, reordered, mended, left.c_str());
    ASSERT_GT(compatible, 2000 / step);
    EXPECT_GE(agreed * 100, compatible * 99) << names;
    EXPECT_EQ(blended, agreed);
    EXPECT_GT(reordered, 0);
    // Eight contours (currency, uni0257, uni02A3, uni1554-uni1556, uni2268,
    // uni2269) keep point types that no start point lines up.
    EXPECT_GE(mended * 100, reordered * 98) << left;
}

// The prepared ZR points of each pair as polygons, one contour after the
// other, checked by fontTools for what a point-for-point blend needs: the
// same contours in the same order, the same points, starts that correspond.
// Input: per glyph a line "name n" and then each record's contours, a
// line of "x,y" pairs each.
const char *kPolygonProblems = R"PY(
from fontTools.varLib.interpolatable import test
class Polygons:
    def __init__(self, contours): self.contours = contours
    def draw(self, pen):
        for c in self.contours:
            pen.moveTo(c[0])
            for p in c[1:]: pen.lineTo(p)
            pen.closePath()
a, b, names = {}, {}, []
lines = iter(open('polygons.txt').read().splitlines())
for head in lines:
    name, n = head.split()
    names.append(name)
    for side in (a, b):
        side[name] = Polygons([[tuple(map(float, p.split(','))) for p in next(lines).split()]
                               for _ in range(int(n))])
problems = test([a, b], glyphs=names, names=['a', 'b'])
for n in names:
    kinds = sorted(set(p['type'] for p in problems.get(n, [])))
    print(n, ','.join(kinds) or '-')
)PY";

TEST(InterpolationFonts, ZrPairsOfDejaVuSansAndItsBoldPreparedAsFontToolsMatchesThem)
{
    // The pairs that fontTools finds compatible or out only by start point
    // or contour order, each glyph taken to ZR on its own, so that the two
    // sides differ in their points as well.
    const int step = kyvSampleStep(1, 8);
    const std::vector<Pair> pairs = fontToolsPairs(step);
    ASSERT_GT(pairs.size(), size_t(5000 / step));
    Glyphs regular(kDejaVuSans), bold(kDejaVuSansBold);
    ASSERT_TRUE(regular.face && bold.face);
    int tried = 0, differed = 0, prepared = 0, mended = 0;
    std::string unprepared, polygons;
    for (const Pair &p : pairs) {
        bool order = true;
        std::istringstream kinds(p.problems);
        for (std::string kind; std::getline(kinds, kind, ',');)
            order = order && (kind == "-" || kind == "wrong_start_point" || kind == "contour_order");
        RecordPtr a = regular.record(p.a), b = bold.record(p.b);
        if (!order || !a || !b)
            continue;
        if (rwb_convert(a.get(), rwb_get_unit(a.get(), 15000), RWB_FORMAT_ZR) != 0 ||
            rwb_convert(b.get(), rwb_get_unit(b.get(), 15000), RWB_FORMAT_ZR) != 0)
            continue;
        ++tried;
        const bool differs = rwb_interpol_compatible(a.get(), b.get()) == 0;
        differed += differs;
        testing::internal::CaptureStdout();
        const bool ok = rwb_interpol_prepare(a.get(), b.get()) == 0;
        testing::internal::GetCapturedStdout();
        if (!ok) {
            unprepared += " " + p.name;
            continue;
        }
        ++prepared;
        mended += differs;
        const int contours = rwbContourTotal(a->contours);
        std::ostringstream text;
        text << p.name << " " << contours << "\n";
        for (const RwbCharacter *r : {a.get(), b.get()})
            for (int k = 1; k <= contours; ++k) {
                int first = 0, last = 0;
                khead_range(&k, r->contours, &first, &last);
                // The closing point repeats the start.
                for (int i = first; i < last; ++i)
                    text << (i > first ? " " : "") << r->x[i - 1] << "," << r->y[i - 1];
                text << "\n";
            }
        polygons += text.str();
    }
    std::istringstream answers(runPython(kPolygonProblems, {{"polygons.txt", polygons}}));
    int matched = 0;
    std::string mismatched;
    for (std::string name, kinds; answers >> name >> kinds;) {
        if (kinds == "-")
            ++matched;
        else
            mismatched += " " + name + "(" + kinds + ")";
    }
    std::printf("ZR pairs %d, of them not compatible as converted %d (compatible after preparation %d), "
                "prepared %d, matched for fontTools %d; not prepared:%s; not matched:%s\n",
                tried, differed, mended, prepared, matched, unprepared.c_str(), mismatched.c_str());
    ASSERT_GT(tried, 2000 / step);
    EXPECT_GT(differed * 20, tried);
    // The bold's counters run close to the outer contours: their nesting
    // holds only when the curve points count as points on the outline.
    EXPECT_GE(mended * 100, differed * 85);
    EXPECT_GE(prepared * 100, tried * 98) << unprepared;
    // What fontTools still finds is mostly the contour order and start
    // points that the BE road leaves as well (two like contours side by
    // side, as in the dieresis, keep their order).
    EXPECT_GE(matched * 100, prepared * 88) << mismatched;
}

// What preparing the pair of glyph name made: the answer, then both
// records' points (bits) and contour tables; empty for a missing glyph.
std::string preparedBits(const Glyphs &regular, const Glyphs &bold, const char *name)
{
    const int ga = int(FT_Get_Name_Index(regular.face, name)), gb = int(FT_Get_Name_Index(bold.face, name));
    RecordPtr a = regular.record(ga), b = bold.record(gb);
    if (ga == 0 || gb == 0 || !a || !b)
        return "";
    std::string out(1, char('0' + rwb_interpol_prepare(a.get(), b.get())));
    auto put = [&](const void *data, size_t bytes) { out.append(static_cast<const char *>(data), bytes); };
    for (const RwbCharacter *r : {a.get(), b.get()}) {
        const int n = rwb_get_point_count(r), words = 2 + 6 * rwbContourTotal(r->contours);
        put(&n, sizeof n);
        put(r->types, sizeof(int16_t) * size_t(n));
        put(r->x, sizeof(float) * size_t(n));
        put(r->y, sizeof(float) * size_t(n));
        put(r->contours, sizeof(int16_t) * size_t(words));
    }
    return out;
}

TEST(InterpolationFonts, PairsPreparedAfterOthersComeOutAsPreparedAlone)
{
    // Accented letters repeat their base letter's contours, and what the
    // preparation keeps from one pair serves the next: each pair prepared
    // in a row of such pairs gives the bits it gives prepared alone, in a
    // thread of its own that keeps nothing from before.
    Glyphs regular(kDejaVuSans), bold(kDejaVuSansBold);
    ASSERT_TRUE(regular.face && bold.face);
    const char *names[] = {"a", "aacute", "agrave", "adieresis", "a", "o", "odieresis",
                           "ohungarumlaut", "C", "Ccedilla", "B", "uni0181", "Aring", "n",
                           "ntilde", "nacute", "ncaron", "alpha", "alphatonos"};
    testing::internal::CaptureStdout();
    std::vector<std::string> inRow, alone;
    std::thread([&] {
        for (const char *name : names)
            inRow.push_back(preparedBits(regular, bold, name));
    }).join();
    for (const char *name : names)
        std::thread([&] { alone.push_back(preparedBits(regular, bold, name)); }).join();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(inRow.size(), alone.size());
    for (size_t i = 0; i < alone.size(); ++i) {
        EXPECT_FALSE(alone[i].empty()) << names[i];
        EXPECT_TRUE(inRow[i] == alone[i]) << names[i];
    }
}

} // namespace
