#include "fontcopies.h"
#include "nodefixtures.h"
#include "qzovffotf.h"
#include "qzovoutline.h"
#include "realfonts.h"
#include "rwbcharacter.h"
#include "sfntglyf.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_FONT_FORMATS_H
#include FT_OUTLINE_H

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char *kCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const char *kLiberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

struct Face {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    Face(const QString &path, int index)
    {
        EXPECT_EQ(FT_Init_FreeType(&lib), 0);
        EXPECT_EQ(FT_New_Face(lib, QFile::encodeName(path).constData(), index, &face), 0);
    }
    ~Face()
    {
        if (face)
            FT_Done_Face(face);
        FT_Done_FreeType(lib);
    }
    bool cff() const { return std::strcmp(FT_Get_Font_Format(face), "CFF") == 0; }
    long advance(int glyph, bool vertical) const
    {
        FT_Fixed a = 0;
        FT_Get_Advance(face, FT_UInt(glyph), FT_LOAD_NO_SCALE | (vertical ? FT_LOAD_VERTICAL_LAYOUT : 0), &a);
        return long(a);
    }
};

struct P {
    float x, y;
    int type;
    bool operator==(const P &o) const { return x == o.x && y == o.y && type == o.type; }
};

std::ostream &operator<<(std::ostream &os, const P &p)
{
    return os << "(" << p.x << "," << p.y << ":" << p.type << ")";
}

// FreeType's unscaled outline as the outline objects hold it: each contour
// starts with type 12 and ends on its first point again (even where its last
// point already lies there); quadratic contours
// show the on-curve point between two control points; moved by dx.
std::vector<P> freeTypePoints(FT_Face face, int glyph, bool quadratic, float dx)
{
    std::vector<P> out;
    if (FT_Load_Glyph(face, FT_UInt(glyph), FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP))
        return out;
    const FT_Outline &o = face->glyph->outline;
    int first = 0;
    for (int c = 0; c < o.n_contours; ++c) {
        const int last = o.contours[c];
        std::vector<int> seq;
        for (int i = first; i <= last; ++i)
            seq.push_back(i);
        seq.push_back(first);
        for (size_t k = 0; k < seq.size(); ++k) {
            const int i = seq[k];
            const bool on = FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_ON;
            if (quadratic && k > 0 && !on && FT_CURVE_TAG(o.tags[seq[k - 1]]) != FT_CURVE_TAG_ON) {
                const FT_Vector &p = o.points[seq[k - 1]];
                out.push_back({(float(p.x) + float(o.points[i].x)) / 2 + dx, (float(p.y) + float(o.points[i].y)) / 2,
                               13});
            }
            out.push_back({float(o.points[i].x) + dx, float(o.points[i].y), k == 0 ? 12 : (on ? 13 : 14)});
        }
        first = last + 1;
    }
    return out;
}

std::vector<P> outlinePoints(const QZOVOutline &o)
{
    std::vector<P> out;
    for (int i = 0; i < o.pointCount(); ++i)
        out.push_back({o.xArray()[i], o.yArray()[i], o.pointTypes()[i]});
    return out;
}

// How far FreeType moves a TrueType glyph off its file coordinates: by its
// left side bearing minus xMin, or by those of the component whose metrics a
// composite glyph uses.
double freeTypeShift(QZOVffOTF &file, int g, int depth = 0)
{
    const std::string item = "/OTF/glyf/List#" + std::to_string(g);
    if (depth < 8 && file.intValue((item + "/numberOfContours").c_str()) < 0) {
        const int parts = file.intValue((item + "/glyphData/numberOfParts").c_str());
        for (int k = 0; k < parts; ++k) {
            const std::string part = item + "/glyphData/Components#" + std::to_string(k);
            if (file.intValue((part + "/flags").c_str()) & 0x0200)
                return freeTypeShift(file, file.intValue((part + "/glyphindex").c_str()), depth + 1);
        }
    }
    const int lsb = file.intValue(("/OTF/hmtx/List#" + std::to_string(g) + "/leftSideBearing").c_str());
    return lsb - file.intValue((item + "/xMin").c_str());
}

// Counts, names, metrics and outline points of one font against FreeType,
// every stride-th glyph. Messages of the font file are kept off the test's
// output; the differences found are reported after.
void compareWithFreeType(const QString &path, int member, int fontIndex, int stride)
{
    SCOPED_TRACE(path.toStdString() + " member " + std::to_string(member));
    std::vector<std::string> problems;
    {
        StdoutCapture quiet;
        QZOVffOTF file(path);
        Face ft(path, member);
        if (!ft.face)
            return ADD_FAILURE() << "FreeType cannot open it";
        const int glyphs = int(ft.face->num_glyphs), em = ft.face->units_per_EM;
        if (file.glyphCount(fontIndex) != glyphs)
            problems.push_back("glyph count " + std::to_string(file.glyphCount(fontIndex)));
        const bool cff = ft.cff(), vertical = FT_HAS_VERTICAL(ft.face);
        std::vector<int> sample;
        for (int g = 0; g < glyphs; g += stride)
            sample.push_back(g);
        if (sample.back() != glyphs - 1)
            sample.push_back(glyphs - 1);
        for (int g : sample) {
            if (problems.size() >= 8)
                break;
            auto check = [&problems, g](bool ok, const std::string &what) {
                if (!ok)
                    problems.push_back("glyph " + std::to_string(g) + ": " + what);
            };
            double m[8] = {};
            file.glyphMetrics(fontIndex, g, &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7]);
            std::unique_ptr<QZOVOutline> outline(file.outline(fontIndex, g, em, em, 1.0, 1.0, 0));
            if (FT_HAS_GLYPH_NAMES(ft.face)) {
                char name[128] = {};
                FT_Get_Glyph_Name(ft.face, FT_UInt(g), name, sizeof name);
                check(file.glyphName(ZOVGid(uint32_t(g)), fontIndex).toStdString() == name, "name");
            }
            const long advance = ft.advance(g, false);
            check(m[0] + m[6] - m[4] + m[1] == advance, "horizontal metrics");
            check(vertical ? m[2] + m[7] - m[5] + m[3] == ft.advance(g, true) : m[2] == 0 && m[3] == 0,
                  "vertical metrics");
            if (!outline) {
                check(false, "no outline");
                continue;
            }
            check(outline->format() == (cff ? 2 : 1), "outline class");
            check(outline->advanceWidth() == advance && outline->leftSideBearing() == m[0], "outline metrics");
            // The outline keeps the file's coordinates.
            const float dx = cff ? 0.0f : float(-freeTypeShift(file, g));
            const std::vector<P> expected = freeTypePoints(ft.face, g, !cff, dx), got = outlinePoints(*outline);
            if (got != expected) {
                std::ostringstream os;
                os << "outline of " << got.size() << " points, FreeType " << expected.size();
                for (size_t k = 0; k < got.size() && k < expected.size(); ++k)
                    if (!(got[k] == expected[k])) {
                        os << "; point " << k << " " << got[k] << " against " << expected[k];
                        break;
                    }
                check(false, os.str());
            }
            // Composite boxes are the headers' own; simple ones are within the
            // unit the fonts round them to.
            const std::string contours = "/OTF/glyf/List#" + std::to_string(g) + "/numberOfContours";
            if (!cff && ft.face->glyph->outline.n_points > 0 && file.intValue(contours.c_str()) > 0) {
                FT_BBox b{};
                FT_Outline_Get_CBox(&ft.face->glyph->outline, &b);
                check(std::abs(m[4] - (b.xMin + dx)) <= 1 && std::abs(m[5] - b.yMin) <= 1
                          && std::abs(m[6] - (b.xMax + dx)) <= 1 && std::abs(m[7] - b.yMax) <= 1,
                      "box");
            }
        }
    }
    for (const std::string &p : problems)
        ADD_FAILURE() << p;
}

// One test per font keeps each within a few seconds.
class FontInterfaceOutlinesOfFont : public testing::TestWithParam<std::string>
{
};

TEST_P(FontInterfaceOutlinesOfFont, EveryGlyphEqualsFreeType)
{
    compareWithFreeType(QString::fromStdString(GetParam()), 0, 0, 1);
}

INSTANTIATE_TEST_SUITE_P(RealFonts, FontInterfaceOutlinesOfFont, testing::ValuesIn(realFonts()),
                         [](const testing::TestParamInfo<std::string> &info) {
                             std::string name = info.param.substr(info.param.rfind('/') + 1);
                             for (char &c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(FontInterfaceOutlines, CjkCollectionMembersEqualFreeType)
{
    if (!QFile::exists(QString::fromLatin1(kCjk)))
        GTEST_SKIP() << "no " << kCjk;
    Face probe(QString::fromLatin1(kCjk), -1);
    const int members = int(probe.face->num_faces);
    ASSERT_GT(members, 1);
    for (int n = 0; n < members; ++n)
        compareWithFreeType(QString::fromLatin1(kCjk), n, n, 997);
}

} // namespace
