// The interpolation back-end on real glyphs: a regular and a bold glyph of
// FreeSerif made point-compatible and accepted by fontTools'
// varLib.interpolatable, and the blend at 0.5 as the point-wise mean.
#include "interpolationfixtures.h"

#include "interpolationdrivers.h"
#include "realfonts.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

const char *kFreeSerifBold = "/usr/share/fonts/opentype/freefont/FreeSerifBold.otf";

// Writes one line of type, x and y per point, which build() in kInterpolatable splits back into
// three floats. There 12 opens a contour, 14 is held back as a control point and another type ends
// a segment: a curve when two controls are waiting, otherwise a line.
std::string pointText(const RwbCharacter *r)
{
    std::ostringstream s;
    for (int i = 0; i < rwb_get_point_count(r); ++i)
        s << r->types[i] << " " << r->x[i] << " " << r->y[i] << "\n";
    return s.str();
}

// Two one-glyph CFF fonts from the point lists, then the interpolatable check.
const char *kInterpolatable = R"PY(
import subprocess, sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
def build(src, dst):
    pts = [tuple(map(float, l.split())) for l in open(src) if l.strip()]
    pen = T2CharStringPen(600, None)
    controls, start, open_ = [], None, False
    for t, x, y in pts:
        t = int(t)
        if t == 12:
            if open_: pen.closePath()
            pen.moveTo((x, y)); start = (x, y); open_ = True; controls = []
        elif t == 14:
            controls.append((x, y))
        else:
            if len(controls) == 2: pen.curveTo(controls[0], controls[1], (x, y))
            elif (x, y) != start: pen.lineTo((x, y))
            controls = []
    if open_: pen.closePath()
    fb = FontBuilder(1000, isTTF=False)
    fb.setupGlyphOrder([".notdef", "g"])
    fb.setupCharacterMap({0x67: "g"})
    empty = T2CharStringPen(600, None).getCharString()
    fb.setupCFF("T", {"FullName": "T"}, {".notdef": empty, "g": pen.getCharString()}, {})
    fb.setupHorizontalMetrics({".notdef": (600, 0), "g": (600, 0)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "T", "styleName": dst})
    fb.setupOS2(); fb.setupPost()
    fb.save(dst + ".otf")
build("a.txt", "a"); build("b.txt", "b")
r = subprocess.run([sys.executable, "-m", "fontTools.varLib.interpolatable", "a.otf", "b.otf"],
                   capture_output=True, text=True)
print("status", r.returncode)
print(r.stdout)
)PY";

// compatibleBefore is the answer expected for the pair as loaded; after preparation both cases
// must be compatible.
struct GlyphCase {
    unsigned long code;
    bool compatibleBefore;
};

class FreeSerifPair : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(FreeSerifPair, PreparedGlyphsInterpolate)
{
    Points pr, pb;
    ASSERT_TRUE(loadBe(kFreeSerif, GetParam().code, pr));
    ASSERT_TRUE(loadBe(kFreeSerifBold, GetParam().code, pb));
    RecordPtr a = beRecord(pr), b = beRecord(pb);
    // This has to be asked before rwb_interpol_prepare, which changes both records in place; from
    // there on a and b hold the prepared points.
    EXPECT_EQ(rwb_interpol_compatible(a.get(), b.get()), GetParam().compatibleBefore ? 1 : 0);
    ASSERT_EQ(rwb_interpol_prepare(a.get(), b.get()), 0);
    ASSERT_EQ(rwb_interpol_compatible(a.get(), b.get()), 1);

    // The script prints the exit status of the interpolatable run followed by its report, so a
    // failure here shows what fontTools objected to.
    const std::string out =
        runPython(kInterpolatable, {{"a.txt", pointText(a.get())}, {"b.txt", pointText(b.get())}});
    EXPECT_NE(out.find("status 0"), std::string::npos) << out;

    // Factor 0.5: the point-wise mean (both records share their origin).
    RecordPtr t = newRecord();
    rwb_set_format(t.get(), RWB_FORMAT_BE);
    const float half = 0.5f, zero = 0;
    const unsigned mode = 0;
    // The distance from a record's x values to its drawing position, where the left edge lies at
    // the bearing: with xmin 50 and bearing 20 it is 30, and x = 50 is drawn at 20. st is taken
    // before rwb_interpolate writes to t.
    const float sa = rwb_get_xmin(a.get()) - float(rwb_get_lsb(a.get()));
    const float sb = rwb_get_xmin(b.get()) - float(rwb_get_lsb(b.get()));
    const float st = rwb_get_xmin(t.get()) - float(rwb_get_lsb(t.get()));
    ASSERT_EQ(rwb_interpolate(t.get(), a.get(), b.get(), &half, &half, &zero, &zero, &mode), 0);
    const int n = rwb_get_point_count(a.get());
    ASSERT_EQ(rwb_get_point_count(t.get()), n);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(t->types[i], a->types[i]);
        // Each source is moved from its own origin to the target's before averaging. With x 100
        // and 120, sa 10, sb 20 and st 0 the mean is (90 + 100) / 2 = 95. The y values need no
        // such shift.
        EXPECT_NEAR(t->x[i], ((a->x[i] + st - sa) + (b->x[i] + st - sb)) / 2, 1e-3);
        EXPECT_NEAR(t->y[i], (a->y[i] + b->y[i]) / 2, 1e-3);
    }
}

// 'o' goes through preparation already compatible and must stay so; 'D' becomes compatible only
// through it.
INSTANTIATE_TEST_SUITE_P(Glyphs, FreeSerifPair,
                         ::testing::Values(GlyphCase{'o', true}, GlyphCase{'D', false}));

} // namespace
