#include "wholefonts.h"
#include "fontbytes.h"
#include "fontcopies.h"
#include "nodefixtures.h"
#include "outlinesampling.h"
#include "qzovfflist.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovoutline.h"
#include "realfonts.h"
#include "sharedfontfiles.h"
#include "rwbcharacter.h"
#include "rwbconvert.h"
#include "rwbqueries.h"
#include "tangentpoints.h"
#include "sfntglyf.h"
#include "sfntnum.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_FONT_FORMATS_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <utility>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char *kCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const char *kLiberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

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

// Tangent points of a cubic outline compared as FreeType's on-curve points.
std::vector<P> foldTangents(std::vector<P> points, int *tangents)
{
    std::vector<int> types;
    for (const P &p : points)
        types.push_back(p.type);
    *tangents += foldTangentPoints(types.data(), int(types.size()));
    for (size_t k = 0; k < points.size(); ++k)
        points[k].type = types[k];
    return points;
}

std::vector<P> outlinePoints(const QZOVOutline &o)
{
    std::vector<P> out;
    for (int i = 0; i < o.pointCount(); ++i)
        out.push_back({o.xArray()[i], o.yArray()[i], o.pointTypes()[i]});
    return out;
}

// The glyph headers and left side bearings of a single TrueType font, read
// straight from its bytes: walking the node tree for them glyph by glyph
// cost more than the comparison itself.
class GlyfHeaders
{
public:
    explicit GlyfHeaders(const QString &path)
    {
        auto tables = tablesOf(readAll(path));
        m_glyf = tables[tag("glyf")];
        m_loca = tables[tag("loca")];
        m_hmtx = tables[tag("hmtx")];
        const QByteArray head = tables[tag("head")], hhea = tables[tag("hhea")];
        m_longLoca = head.size() >= 54 && be16(head, 50) == 1;
        m_hMetrics = hhea.size() >= 36 ? be16(hhea, 34) : 0;
    }
    // The glyph's data, empty for an empty glyph or one outside the font.
    QByteArray glyph(int g) const
    {
        const qsizetype step = m_longLoca ? 4 : 2;
        if (g < 0 || (g + 2) * step > m_loca.size())
            return {};
        const auto at = [&](int i) { return m_longLoca ? qsizetype(be32(m_loca, i * 4)) : qsizetype(be16(m_loca, i * 2)) * 2; };
        const qsizetype from = at(g), to = at(g + 1);
        return to > from && to <= m_glyf.size() ? m_glyf.mid(from, to - from) : QByteArray();
    }
    int contours(int g) const
    {
        const QByteArray data = glyph(g);
        return data.size() >= 10 ? int16_t(be16(data, 0)) : 0;
    }
    int xMin(int g) const
    {
        const QByteArray data = glyph(g);
        return data.size() >= 10 ? int16_t(be16(data, 2)) : 0;
    }
    int leftSideBearing(int g) const
    {
        const qsizetype at = g < m_hMetrics ? 4 * qsizetype(g) + 2 : 4 * qsizetype(m_hMetrics) + 2 * qsizetype(g - m_hMetrics);
        return at + 2 <= m_hmtx.size() ? int16_t(be16(m_hmtx, at)) : 0;
    }
    // The component whose metrics composite g takes (USE_MY_METRICS), or -1.
    int metricsComponent(int g) const
    {
        const QByteArray data = glyph(g);
        qsizetype at = 10;
        while (at + 4 <= data.size()) {
            const uint16_t flags = be16(data, at), index = be16(data, at + 2);
            if (flags & 0x0200)
                return index;
            at += 4 + ((flags & 0x0001) ? 4 : 2) + ((flags & 0x0008) ? 2 : (flags & 0x0040) ? 4 : (flags & 0x0080) ? 8 : 0);
            if (!(flags & 0x0020))
                break;
        }
        return -1;
    }

private:
    static uint32_t tag(const char *t) { return uint32_t(uint8_t(t[0])) << 24 | uint8_t(t[1]) << 16 | uint8_t(t[2]) << 8 | uint8_t(t[3]); }
    QByteArray m_glyf, m_loca, m_hmtx;
    bool m_longLoca = false;
    int m_hMetrics = 0;
};

// How far FreeType moves a TrueType glyph off its file coordinates: by its
// left side bearing minus xMin, or by those of the component whose metrics a
// composite glyph uses.
double freeTypeShift(const GlyfHeaders &glyf, int g, int depth = 0)
{
    if (depth < 8 && glyf.contours(g) < 0) {
        const int part = glyf.metricsComponent(g);
        if (part >= 0)
            return freeTypeShift(glyf, part, depth + 1);
    }
    return glyf.leftSideBearing(g) - glyf.xMin(g);
}

// Counts, names, metrics and outline points of one font against FreeType,
// every stride-th glyph. Messages of the font file are kept off the test's
// output; the differences found are reported after.
void compareWithFreeType(QZOVffOTF &file, const QString &path, int member, int fontIndex, int stride,
                         const std::vector<int> &skip = {})
{
    SCOPED_TRACE(path.toStdString() + " member " + std::to_string(member));
    std::vector<std::string> problems;
    {
        StdoutCapture quiet;
        Face ft(path, member);
        if (!ft.face)
            return ADD_FAILURE() << "FreeType cannot open it";
        const int glyphs = int(ft.face->num_glyphs), em = ft.face->units_per_EM;
        if (file.glyphCount(fontIndex) != glyphs)
            problems.push_back("glyph count " + std::to_string(file.glyphCount(fontIndex)));
        const bool cff = ft.cff(), vertical = FT_HAS_VERTICAL(ft.face);
        const GlyfHeaders glyf(cff ? QString() : path);
        int tangents = 0;
        std::vector<int> sample;
        for (int g = 0; g < glyphs; g += stride)
            if (std::find(skip.begin(), skip.end(), g) == skip.end())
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
            const float dx = cff ? 0.0f : float(-freeTypeShift(glyf, g));
            const std::vector<P> expected = freeTypePoints(ft.face, g, !cff, dx);
            const std::vector<P> got = cff ? foldTangents(outlinePoints(*outline), &tangents) : outlinePoints(*outline);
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
            // unit the fonts round them to. A CFF glyph's box is its curves'
            // extremes, out to whole units.
            if (ft.face->glyph->outline.n_points > 0 && (cff || glyf.contours(g) > 0)) {
                FT_BBox b{};
                if (cff)
                    FT_Outline_Get_BBox(&ft.face->glyph->outline, &b);
                else
                    FT_Outline_Get_CBox(&ft.face->glyph->outline, &b);
                check(std::abs(m[4] - (b.xMin + dx)) <= 1 && std::abs(m[5] - b.yMin) <= 1
                          && std::abs(m[6] - (b.xMax + dx)) <= 1 && std::abs(m[7] - b.yMax) <= 1,
                      "box");
            }
        }
        if (cff && sample.size() > 20 && tangents == 0)
            problems.push_back("no smooth join marked as a tangent point");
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
    const QString path = QString::fromStdString(GetParam());
    QZOVffOTF *file;
    {
        StdoutCapture quiet;
        file = &sharedFontFile(GetParam(), 0);
    }
    compareWithFreeType(*file, path, 0, 0, 1);
}

INSTANTIATE_TEST_SUITE_P(RealFonts, FontInterfaceOutlinesOfFont, testing::ValuesIn(realFonts()),
                         [](const testing::TestParamInfo<std::string> &info) {
                             std::string name = info.param.substr(info.param.rfind('/') + 1);
                             for (char &c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// What the viewers paint and the tools convert, held against the curves
// FreeType draws for the same glyph: the outline, the cubic painting copy of
// a quadratic one, and the conversions, each within the largest distance
// per 1000 units that its path allows. The first glyph past its limit
// fails its case.
//
// The figures: both fits measure a sample's deviation to first order (the
// curve's implicit equation over its gradient), which on the outer side of
// a bend tighter than the distance counts little more than half of it, so
// a fitted piece lies within twice its tolerance. BE to QQ fits 16 samples
// of each cubic within 25 units of the 15000 body (1.7, so 3.3). ZR to BE
// fits within 15 units of the body (1.0, so 2.0) to the spline through the
// curve points that BE to ZR places by turn, not by distance; that spline
// strays most where a long, nearly straight S bend gets its one curve point
// at the inflection (6.5 on FreeSerif's glyph 5172). ZR to QQ fits within
// 15 units of the record's own unit (7.3 at 2048); through the ZR curve
// points every glyph of DejaVu Sans stays within 9.
struct ConversionPath {
    const char *name;
    std::vector<int> formats; // converted through, after the font's own
    double per1000;
};

const char *const kPaintingCopy = "painting copy";

struct ConversionCase {
    const char *font;
    int member;
    int stride; // every stride-th glyph, the last one always among them
    int block; // of the glyphs taken, those whose ordinal modulo kConversionBlocks is block
};

// Each font runs as a few blocks of glyphs spread over the whole font, so
// that the test shards share the work.
constexpr int kConversionBlocks = 4;

class FontInterfaceConversions : public testing::TestWithParam<ConversionCase>
{
};

TEST_P(FontInterfaceConversions, PaintingCopyAndConversionsFollowFreeType)
{
    using namespace outlinesampling;
    const ConversionCase font = GetParam();
    const QString path = QString::fromLatin1(font.font);
    QZOVffOTF *file;
    {
        StdoutCapture quiet;
        file = &sharedFontFile(font.font, 0);
    }
    Face ft(path, font.member);
    ASSERT_TRUE(ft.face);
    const bool cff = ft.cff();
    const int glyphs = int(ft.face->num_glyphs), em = ft.face->units_per_EM;
    const GlyfHeaders glyf(cff ? QString() : path);
    const std::vector<ConversionPath> paths = cff
        ? std::vector<ConversionPath>{{"outline", {}, 0.01}, {"BE to QQ", {RWB_FORMAT_QQ}, 2 * 25.0 / 15},
                                      {"BE to ZR to BE", {RWB_FORMAT_ZR, RWB_FORMAT_BE}, 7.0}}
        : std::vector<ConversionPath>{{"outline", {}, 0.01}, {kPaintingCopy, {}, 0.01},
                                      {"QQ to BE", {RWB_FORMAT_BE}, 0.01},
                                      {"QQ to ZR to QQ", {RWB_FORMAT_ZR, RWB_FORMAT_QQ}, 9.0}};
    // The CJK member's 65535 glyphs take minutes under the sanitizers: a
    // stride of them in the run, KYV_EVERY_GLYPH=1 asks for all, for a
    // check by hand. The other fonts run whole with KYV_WHOLE_FONTS=1,
    // every other glyph otherwise.
    const int stride = qEnvironmentVariableIntValue("KYV_EVERY_GLYPH") ? 1
        : kyvWholeFonts() || font.stride > 1                          ? font.stride
                                                                       : 2;
    RwbCharacter *work = rwb_new();
    Workspace space;
    std::vector<double> worst(paths.size(), 0.0);
    int compared = 0, taken = 0;
    std::string failure;
    // The font file's messages and the ZR to QQ converter's report of its
    // grid on every call stay off the test's output.
    auto quiet = std::make_unique<StdoutCapture>();
    for (int g = 0; g < glyphs && failure.empty(); ++g) {
        if (g % stride != 0 && g != glyphs - 1)
            continue;
        if (taken++ % kConversionBlocks != font.block)
            continue;
        if (FT_Load_Glyph(ft.face, FT_UInt(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP))
            continue;
        const FT_Outline &drawn = ft.face->glyph->outline;
        const double dx = cff ? 0.0 : -freeTypeShift(glyf, g);
        std::unique_ptr<QZOVOutline> outline(file->outline(font.member, g, em, em, 1.0, 1.0, 0));
        if (!outline) {
            failure = "glyph " + std::to_string(g) + ": no outline";
            break;
        }
        ++compared;
        for (size_t k = 0; k < paths.size() && failure.empty(); ++k) {
            const ConversionPath &c = paths[k];
            const RwbCharacter *rec = outline->rwbCharacter();
            if (c.name == kPaintingCopy) {
                rec = outline->bezierCharacter();
            } else if (!c.formats.empty()) {
                rwb_copy(work, outline->rwbCharacter());
                int status = 0;
                for (int f : c.formats)
                    if (!status)
                        status = rwb_convert(work, em, f);
                if (status) {
                    failure = "glyph " + std::to_string(g) + ": " + c.name + " failed with status " + std::to_string(status);
                    break;
                }
                rec = work;
            }
            if (!rec) {
                failure = "glyph " + std::to_string(g) + ": no " + c.name;
                break;
            }
            const Deviation d = compareSamples([&](Outline &o) { sampleFreeType(drawn, dx, cff, o); },
                                               [rec](Outline &o) { sampleRecord(rec, o); }, space);
            const double limit = c.per1000 * em / 1000.0;
            worst[k] = std::max(worst[k], d.distance);
            std::ostringstream os;
            os << "glyph " << g << ": " << c.name;
            // A thin or small glyph may differ by more than 0.5 % within the
            // tolerance; then its outline may not have moved by more than a
            // quarter of the tolerance on average.
            if (!d.sameContours)
                os << " changed its contours";
            else if (d.distance > limit)
                os << " lies " << d.distance << " units off (limit " << limit << ")";
            else if (d.area >= 0.5 && d.offset > limit / 4)
                os << " differs in area by " << d.area << " %, " << d.offset << " units on average";
            else
                continue;
            failure = os.str();
        }
    }
    rwb_delete(&work);
    quiet.reset();
    std::printf("%s member %d, block %d: %d glyphs", font.font, font.member, font.block, compared);
    for (size_t k = 0; k < paths.size(); ++k)
        std::printf(", %s worst %.3f", paths[k].name, worst[k]);
    std::printf("\n");
    EXPECT_EQ(failure, "");
    EXPECT_GT(compared, 500);
}

std::vector<ConversionCase> conversionCases()
{
    std::vector<ConversionCase> cases;
    for (int block = 0; block < kConversionBlocks; ++block) {
        cases.push_back({kDejaVuSans, 0, 1, block});
        cases.push_back({"/usr/share/fonts/opentype/freefont/FreeSerif.otf", 0, 1, block});
        cases.push_back({kCjk, 0, 16, block});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(RealFonts, FontInterfaceConversions, testing::ValuesIn(conversionCases()),
                         [](const testing::TestParamInfo<ConversionCase> &info) {
                             const std::string p = info.param.font;
                             const std::string font = p.find("DejaVu") != std::string::npos ? "DejaVuSans"
                                 : p.find("FreeSerif") != std::string::npos                 ? "FreeSerif"
                                                                                            : "NotoSansCjkMember0";
                             return font + "Block" + std::to_string(info.param.block);
                         });

TEST(FontInterfaceOutlines, CjkCollectionMembersEqualFreeType)
{
    if (!QFile::exists(QString::fromLatin1(kCjk)))
        GTEST_SKIP() << "no " << kCjk;
    Face probe(QString::fromLatin1(kCjk), -1);
    const int members = int(probe.face->num_faces);
    ASSERT_GT(members, 1);
    const QString path = QString::fromLatin1(kCjk);
    std::unique_ptr<QZOVffOTF> file;
    {
        StdoutCapture quiet;
        file = std::make_unique<QZOVffOTF>(path);
    }
    ASSERT_EQ(file->fontCount(), members);
    // Every glyph of ten 65535-glyph members would take minutes under the
    // sanitizers: a stride of glyphs, the last one always among them.
    // KYV_EVERY_GLYPH=1 asks for all of them, for a check by hand.
    const int stride = qEnvironmentVariableIntValue("KYV_EVERY_GLYPH") ? 1 : 997;
    for (int n = 0; n < members; ++n)
        compareWithFreeType(*file, path, n, n, stride);
}

} // namespace

namespace {

const uint32_t kGlyf = 0x676C7966, kLoca = 0x6C6F6361, kHead = 0x68656164;

uint32_t u32(const QByteArray &b, int at)
{
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8
        | uint8_t(b[at + 3]);
}

void setU32(QByteArray &b, int at, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        b[at + k] = char((v >> (24 - 8 * k)) & 0xFF);
}

// The font's glyph offsets, whichever 'loca' format it has.
std::vector<uint32_t> glyphOffsets(const QString &path)
{
    const QByteArray head = tableOf(path, kHead), loca = tableOf(path, kLoca);
    const bool longFormat = head[51] == 1;
    std::vector<uint32_t> out;
    for (int at = 0; at + (longFormat ? 4 : 2) <= loca.size(); at += longFormat ? 4 : 2)
        out.push_back(longFormat ? u32(loca, at) : 2u * (uint32_t(uint8_t(loca[at])) << 8 | uint8_t(loca[at + 1])));
    return out;
}

// A copy of source in which glyph g's bytes are replaced (long 'loca').
QString withGlyph(const QTemporaryDir &dir, const char *source, int g, const QByteArray &bytes)
{
    const QString src = QString::fromLatin1(source);
    const QByteArray glyf = tableOf(src, kGlyf);
    const std::vector<uint32_t> offsets = glyphOffsets(src);
    QByteArray newGlyf, loca;
    for (size_t k = 0; k + 1 < offsets.size(); ++k) {
        loca.resize(loca.size() + 4);
        setU32(loca, loca.size() - 4, uint32_t(newGlyf.size()));
        newGlyf += int(k) == g ? bytes : glyf.mid(int(offsets[k]), int(offsets[k + 1] - offsets[k]));
        if (newGlyf.size() & 1)
            newGlyf += '\0';
    }
    loca.resize(loca.size() + 4);
    setU32(loca, loca.size() - 4, uint32_t(newGlyf.size()));
    QByteArray head = tableOf(src, kHead);
    head[50] = 0;
    head[51] = 1;
    const QString a = fontWithTable(dir, source, "a.ttf", kGlyf, newGlyf);
    const QString b = fontWithTable(dir, QFile::encodeName(a).constData(), "b.ttf", kLoca, loca);
    return fontWithTable(dir, QFile::encodeName(b).constData(), "glyph.ttf", kHead, head);
}

QByteArray glyphBytes(const char *source, int g)
{
    const QString src = QString::fromLatin1(source);
    const std::vector<uint32_t> offsets = glyphOffsets(src);
    return tableOf(src, kGlyf).mid(int(offsets[g]), int(offsets[g + 1] - offsets[g]));
}

std::vector<std::vector<P>> freeTypeGlyphs(const QString &path, std::vector<long> *advances)
{
    Face ft(path, 0);
    std::vector<std::vector<P>> out;
    for (int g = 0; g < int(ft.face->num_glyphs); ++g) {
        out.push_back(freeTypePoints(ft.face, g, true, 0));
        advances->push_back(ft.advance(g, false));
    }
    return out;
}

// A triangle with one control point, its first point repeated at the end.
const float kX[] = {50, 450, 450, 250, 50};
const float kY[] = {0, 0, 300, 700, 0};
const short kTypes[] = {12, 13, 14, 13, 13};
const std::vector<P> kEdited = {{50, 0, 12}, {450, 0, 13}, {450, 300, 14}, {250, 700, 13}, {50, 0, 13}};

// An edited glyph is shown before the save, written into 'glyf' and 'loca'
// on it (twice, the second time over the rebuilt table), and FreeType then
// sees the new outline and advance and every other glyph as before.
TEST(FontInterfaceOutlines, EditedTrueTypeGlyphIsSavedBesideUnchangedGlyphs)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kLiberationSans);
    std::vector<long> advances;
    const std::vector<std::vector<P>> before = freeTypeGlyphs(path, &advances);
    // Glyphs that no composite glyph takes as a component.
    const int edited[] = {41, 62};
    {
        StdoutCapture quiet;
        QZOVffOTF file(path);
        for (int g : edited) {
            QZOVQSplineOutline o(5, kX, kY, kTypes, nullptr, 777, 50, 0, 0, 2048);
            ASSERT_TRUE(file.setOutline(0, g, &o));
            EXPECT_EQ(file.glyphChanged(0, g, 0), g);
            EXPECT_EQ(file.glyphVersionCurrent(0, g), -1);
            EXPECT_EQ(file.glyphFlags(0, g) & 0x3, 0x3);
            std::unique_ptr<QZOVOutline> shown(file.outline(0, g, 2048, 2048, 1, 1, 0));
            ASSERT_TRUE(shown);
            EXPECT_EQ(outlinePoints(*shown), kEdited);
            EXPECT_EQ(shown->advanceWidth(), 777);
            // The glyph of the first round is saved data by now.
            EXPECT_EQ(file.glyphChanged(0, -1, 1), g);
            EXPECT_EQ(file.glyphChanged(0, -1, -1), g);
            EXPECT_EQ(file.glyphChanged(0, g, 1), -1);
            file.storeChildren();
            ASSERT_EQ(file.lastSaveStatus(), 0);
            EXPECT_EQ(file.glyphChanged(0, -1, 1), -1);
            EXPECT_EQ(file.glyphVersionCurrent(0, g), file.glyphVersionOriginal(0, g));
        }
    }
    std::vector<long> after;
    const std::vector<std::vector<P>> saved = freeTypeGlyphs(path, &after);
    ASSERT_EQ(saved.size(), before.size());
    for (size_t g = 0; g < saved.size(); ++g) {
        const bool isEdited = int(g) == edited[0] || int(g) == edited[1];
        EXPECT_EQ(saved[g], isEdited ? kEdited : before[g]) << g;
        EXPECT_EQ(after[g], isEdited ? 777 : advances[g]) << g;
    }
    EXPECT_TRUE(otsAccepts(path));
}

// Revert restores outline and metrics from the file as saved; a save then
// gives FreeType the original glyphs.
TEST(FontInterfaceOutlines, RevertRestoresTheSavedGlyph)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kLiberationSans);
    std::vector<long> advances;
    const std::vector<std::vector<P>> before = freeTypeGlyphs(path, &advances);
    const int g = 36;
    {
        StdoutCapture quiet;
        QZOVffOTF file(path);
        std::unique_ptr<QZOVOutline> original(file.outline(0, g, 2048, 2048, 1, 1, 0));
        ASSERT_TRUE(original);
        double lsb = 0;
        file.glyphMetrics(0, g, &lsb, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        QZOVQSplineOutline o(5, kX, kY, kTypes, nullptr, 777, 50, 0, 0, 2048);
        ASSERT_TRUE(file.setOutline(0, g, &o));
        ASSERT_TRUE(file.revertGlyph(0, g));
        EXPECT_EQ(file.glyphChanged(0, -1, 1), -1);
        EXPECT_EQ(file.glyphFlags(0, g) & 0x2, 0);
        std::unique_ptr<QZOVOutline> reverted(file.outline(0, g, 2048, 2048, 1, 1, 0));
        ASSERT_TRUE(reverted);
        EXPECT_EQ(outlinePoints(*reverted), outlinePoints(*original));
        EXPECT_EQ(reverted->advanceWidth(), advances[g]);
        EXPECT_EQ(reverted->leftSideBearing(), lsb);
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0);
    }
    std::vector<long> after;
    EXPECT_EQ(freeTypeGlyphs(path, &after), before);
    EXPECT_EQ(after, advances);
}

// Glyphs outside the font, a damaged glyph, a glyph beyond the point buffer
// and a damaged 'loca': no outline, the interface's failure states and an
// "[ERROR] " line, never a crash.
TEST(FontInterfaceOutlines, BadInputGivesFailureStatesAndMessages)
{
    QTemporaryDir dir;
    {
        StdoutCapture out;
        QZOVffOTF file(QString::fromLatin1(kLiberationSans));
        const int glyphs = file.glyphCount(0);
        QZOVQSplineOutline o(5, kX, kY, kTypes, nullptr, 777, 50, 0, 0, 2048);
        const struct {
            int fontIndex, glyph;
        } cases[] = {{0, -1}, {0, glyphs}, {0, 1 << 30}, {1, 5}, {-1, 5}};
        for (const auto &c : cases) {
            EXPECT_EQ(file.outline(c.fontIndex, c.glyph, 2048, 2048, 1, 1, 0), nullptr);
            EXPECT_FALSE(file.setOutline(c.fontIndex, c.glyph, &o));
            EXPECT_EQ(file.glyphFlags(c.fontIndex, c.glyph), 0);
            EXPECT_EQ(file.glyphChanged(c.fontIndex, c.glyph, 0), -1);
            EXPECT_EQ(file.glyphHints(c.fontIndex, c.glyph), nullptr);
        }
        EXPECT_FALSE(file.revertGlyph(0, glyphs));
        EXPECT_FALSE(file.isChanged());
        const std::string text = out.take();
        EXPECT_NE(text.find("[ERROR] QZOVffOTF::setOutline(fontindex=0,charindex=" + std::to_string(glyphs)
                            + ",outline) failed."),
                  std::string::npos);
        EXPECT_NE(text.find("[ERROR] Failed to revert newly created glyph " + std::to_string(glyphs)
                            + " missing in saved file."),
                  std::string::npos);
    }

    // A simple glyph whose point count reaches past its bytes, and a
    // composite of 3000 copies of glyph 36, beyond the 30000-point buffer.
    QByteArray damaged = glyphBytes(kLiberationSans, 36);
    damaged[10] = char(0x13);
    QByteArray huge(10, '\0');
    huge[0] = huge[1] = char(0xFF);
    for (int k = 0; k < 3000; ++k)
        huge += QByteArray::fromHex(k < 2999 ? "00230024" : "00030024") + QByteArray(4, '\0');
    const struct {
        const char *what;
        QByteArray bytes;
        const char *message;
    } glyphCases[] = {
        {"damaged", damaged,
         "[ERROR] Glyph 40 of the 'glyf' table cannot be read: its data cannot be decoded: contour 1 ends at point 20, "
         "not after the end of the contour before it. Its outline is empty, and it is saved as read."},
        {"too large", huge, "[ERROR] Glyph 40 has more than 30000 outline points; its outline is not taken."},
    };
    for (const auto &c : glyphCases) {
        SCOPED_TRACE(c.what);
        const QString path = withGlyph(dir, kLiberationSans, 40, c.bytes);
        StdoutCapture out;
        QZOVffOTF file(path);
        EXPECT_EQ(file.outline(0, 40, 2048, 2048, 1, 1, 0), nullptr);
        std::unique_ptr<QZOVOutline> other(file.outline(0, 36, 2048, 2048, 1, 1, 0));
        EXPECT_TRUE(other);
        const std::string text = out.take();
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
    }

    // A 'loca' offset raised past the next one: the glyph it starts has no
    // outline; the one it ends reads (its bytes come first), and so do the
    // others, which take edits.
    QByteArray loca = tableOf(QString::fromLatin1(kLiberationSans), kLoca);
    loca[2 * 41] = char(0x7F);
    const QString path = fontWithTable(dir, kLiberationSans, "loca.ttf", kLoca, loca);
    StdoutCapture out;
    QZOVffOTF file(path);
    QZOVQSplineOutline o(5, kX, kY, kTypes, nullptr, 777, 50, 0, 0, 2048);
    EXPECT_EQ(std::unique_ptr<QZOVOutline>(file.outline(0, 41, 2048, 2048, 1, 1, 0)), nullptr);
    for (int g : {0, 36, 40, 42})
        EXPECT_TRUE(std::unique_ptr<QZOVOutline>(file.outline(0, g, 2048, 2048, 1, 1, 0))) << g;
    EXPECT_TRUE(file.setOutline(0, 36, &o));
    const std::string text = out.take();
    EXPECT_NE(text.find("[ERROR] Glyph 41 of the 'glyf' table cannot be read: its 'loca' offsets run backwards "
                        "(65468, then "),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("error code 7006"), std::string::npos);
}

// An edited CFF outline is taken and handed out until it is reverted.
TEST(FontInterfaceOutlines, EditedCffOutlineIsTakenUntilReverted)
{
    StdoutCapture out;
    QZOVffOTF file(QString::fromLatin1(kFreeSerif));
    std::unique_ptr<QZOVOutline> before(file.outline(0, 36, 1000, 1000, 1, 1, 0));
    ASSERT_TRUE(before);
    QZOVBezierOutline o(5, kX, kY, kTypes, nullptr, 777, 50, 0, 0, 1000);
    ASSERT_TRUE(file.setOutline(0, 36, &o));
    EXPECT_TRUE(file.isChanged());
    EXPECT_EQ(file.glyphChanged(0, -1, 1), 36);
    std::unique_ptr<QZOVOutline> edited(file.outline(0, 36, 1000, 1000, 1, 1, 0));
    ASSERT_TRUE(edited);
    EXPECT_NE(outlinePoints(*edited), outlinePoints(*before));
    ASSERT_TRUE(file.revertGlyph(0, 36));
    EXPECT_EQ(file.glyphChanged(0, -1, 1), -1);
    std::unique_ptr<QZOVOutline> after(file.outline(0, 36, 1000, 1000, 1, 1, 0));
    ASSERT_TRUE(after);
    EXPECT_EQ(outlinePoints(*after), outlinePoints(*before));
    EXPECT_EQ(out.take().find("[ERROR] "), std::string::npos);
}

// Glyphs from the font follow the pixel size and factors as a rendering
// would; an edited outline is handed out as stored, with its mark.
TEST(FontInterfaceOutlines, OutlineScaleAndMark)
{
    QZOVffOTF file(QString::fromLatin1(kLiberationSans));
    const int g = 41;
    std::unique_ptr<QZOVOutline> unit(file.outline(0, g, 2048, 2048, 1, 1, 0));
    ASSERT_TRUE(unit);
    const struct {
        int w, h;
        double xf, yf, sx, sy;
    } cases[] = {{1024, 1024, 1, 1, 0.5, 0.5}, {0, 0, 1, 1, 1, 1}, {2048, 0, 2, 0.5, 2, 0.5}, {512, 1024, 1, 1, 0.25, 0.5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        std::unique_ptr<QZOVOutline> o(file.outline(0, g, c.w, c.h, c.xf, c.yf, 0));
        ASSERT_TRUE(o);
        ASSERT_EQ(o->pointCount(), unit->pointCount());
        for (int i = 0; i < o->pointCount(); ++i) {
            EXPECT_FLOAT_EQ(o->xArray()[i], float(unit->xArray()[i] * c.sx));
            EXPECT_FLOAT_EQ(o->yArray()[i], float(unit->yArray()[i] * c.sy));
        }
        if (c.h > 0)
            EXPECT_EQ(o->unitSize(), int(c.h * c.yf));
    }
    EXPECT_EQ(file.glyphFlags(0, g), 0x1);
    QZOVQSplineOutline edited(5, kX, kY, kTypes, nullptr, 777, 50, 0, 0, 2048);
    rwb_set_mark(edited.rwbCharacter(), 1);
    ASSERT_TRUE(file.setOutline(0, g, &edited));
    EXPECT_EQ(file.glyphFlags(0, g), 0x7);
    std::unique_ptr<QZOVOutline> shown(file.outline(0, g, 1024, 1024, 1, 1, 0));
    ASSERT_TRUE(shown);
    EXPECT_EQ(outlinePoints(*shown), kEdited);
    EXPECT_TRUE(rwb_get_mark(shown->rwbCharacter()));
}

// A point beyond the 16 bits of 'glyf' cannot be written: the save stops
// with a message, the file on disk stays as it was and the edit is kept.
TEST(FontInterfaceOutlines, EditBeyondTheGlyphFormatIsNotSaved)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kLiberationSans);
    const QByteArray before = tableOf(path, kGlyf);
    StdoutCapture out;
    QZOVffOTF file(path);
    const float x[] = {50, 40000, 450, 50};
    const float y[] = {0, 0, 300, 0};
    const short types[] = {12, 13, 13, 13};
    QZOVQSplineOutline o(4, x, y, types, nullptr, 777, 50, 0, 0, 2048);
    ASSERT_TRUE(file.setOutline(0, 41, &o));
    file.storeChildren();
    EXPECT_NE(file.lastSaveStatus(), 0);
    EXPECT_EQ(tableOf(path, kGlyf), before);
    EXPECT_EQ(file.glyphChanged(0, -1, 1), 41);
    const std::string text = out.take();
    EXPECT_NE(text.find("[ERROR] Intern to extern conversion of 'glyf' and 'loca' tables failed with error code 7006."), std::string::npos) << text;
}

// An edit reaches the file even when nothing read the glyph table before.
TEST(FontInterfaceOutlines, EditIsSavedWithoutBeingShown)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kLiberationSans);
    {
        StdoutCapture quiet;
        QZOVffOTF file(path);
        QZOVQSplineOutline o(5, kX, kY, kTypes, nullptr, 777, 50, 0, 0, 2048);
        ASSERT_TRUE(file.setOutline(0, 41, &o));
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0);
    }
    Face ft(path, 0);
    EXPECT_EQ(freeTypePoints(ft.face, 41, true, 0), kEdited);
    EXPECT_EQ(ft.advance(41, false), 777);
}

// Component questions reach the font's glyph repository: FreeType's
// sub-glyphs of each composite are components of it, not the other way.
TEST(FontInterfaceOutlines, ComponentsAnswerAsFreeTypesSubGlyphs)
{
    StdoutCapture quiet;
    QZOVffOTF file(QString::fromLatin1(kDejaVuSans));
    QZOVffOTFMainNode *font = file.fontNode(0);
    Face ft(QString::fromLatin1(kDejaVuSans), 0);
    int composites = 0;
    for (int g = 0; g < int(ft.face->num_glyphs) && composites < 40; ++g) {
        if (FT_Load_Glyph(ft.face, FT_UInt(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE)
            || ft.face->glyph->format != FT_GLYPH_FORMAT_COMPOSITE)
            continue;
        ++composites;
        for (FT_UInt k = 0; k < ft.face->glyph->num_subglyphs; ++k) {
            FT_Int part = 0, a1 = 0, a2 = 0;
            FT_UInt flags = 0;
            FT_Matrix m{};
            ASSERT_EQ(FT_Get_SubGlyph_Info(ft.face->glyph, k, &part, &flags, &a1, &a2, &m), 0);
            EXPECT_TRUE(QZOVffOTF::isComponentOf(font, g, part)) << g << " " << part;
            EXPECT_FALSE(QZOVffOTF::isComponentOf(font, part, g)) << part << " " << g;
        }
    }
    EXPECT_EQ(composites, 40);
    const int count = file.glyphCount(0);
    EXPECT_FALSE(QZOVffOTF::isComponentOf(font, count, 0));
    EXPECT_FALSE(QZOVffOTF::isComponentOf(font, -1, 0));
    QZOVffOTF cff(QString::fromLatin1(kFreeSerif));
    EXPECT_NE(QZOVffOTF::glyphRepositoryOf(cff.fontNode(0)), nullptr);
    EXPECT_FALSE(QZOVffOTF::isComponentOf(cff.fontNode(0), 1, 0));
}

// The painting copy is built with its contour ranges only and analysed when
// handed out; by then its table must be the one a full conversion gives,
// senses and nesting included.
TEST(FontInterfaceOutlines, PaintingCopyHandedOutHasTheFullConversionsTable)
{
    StdoutCapture quiet;
    QZOVffOTF file(QString::fromLatin1(kDejaVuSans));
    const int em = int(file.unitsPerEm(0));
    const int glyphs = file.glyphCount(0);
    ASSERT_GT(glyphs, 6000);
    RwbCharacter *work = rwb_new();
    int nested = 0;
    for (int g = 0; g < glyphs; ++g) {
        std::unique_ptr<QZOVOutline> o(file.outline(0, g, em, em, 1.0, 1.0, 0));
        ASSERT_TRUE(o) << g;
        // Painting reads the copy's points first, as a viewer does.
        const int points = o->bezierPointCount();
        ASSERT_EQ(rwb_copy(work, o->rwbCharacter()), 0) << g;
        ASSERT_EQ(rwb_qqtobe(work, em), 0) << g;
        const RwbCharacter *copy = o->bezierCharacter();
        ASSERT_EQ(points, rwb_get_point_count(work)) << g;
        const int words = 6 * rwb_get_contour_count(work) + 2;
        ASSERT_EQ(rwb_get_contour_count(copy), rwb_get_contour_count(work)) << g;
        ASSERT_TRUE(std::equal(copy->contours, copy->contours + words, work->contours)) << g;
        for (int c = 0; c < rwb_get_contour_count(work); ++c)
            nested += work->contours[2 + 6 * c + 3] > 0;
    }
    rwb_delete(&work);
    // 'o', 'a', 'e' and the like: the comparison covered nesting words.
    EXPECT_GT(nested, 1000);
}

} // namespace

namespace {

// A font of four simple glyphs (3, 4, 5 and 6 points; glyphs 1 and 2 with
// 10 and 30 instruction bytes), a 'prep' of the given size, and 'maxp'
// maxima that are wrong: maxPoints 1, maxSizeOfInstructions 1,
// maxStackElements 2.
QString instructedFont(const QTemporaryDir &dir, int prep)
{
    const char *script = R"(
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.ttLib import newTable
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphCoordinates
from fontTools.ttLib.tables import ttProgram
def glyph(n, instructions):
    g = Glyph()
    g.numberOfContours = 1
    g.coordinates = GlyphCoordinates([(i * 10, (i % 2) * 100) for i in range(n)])
    g.flags = bytearray([1] * n)
    g.endPtsOfContours = [n - 1]
    g.program = ttProgram.Program()
    g.program.fromBytecode(bytes([0x4B] * instructions))
    return g
glyphs = {'.notdef': glyph(3, 0), 'a': glyph(4, 10), 'b': glyph(5, 30), 'c': glyph(6, 0)}
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(list(glyphs))
fb.setupCharacterMap({0x61: 'a', 0x62: 'b', 0x63: 'c'})
fb.setupGlyf(glyphs)
fb.setupHorizontalMetrics({n: (500, 0) for n in glyphs})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({'familyName': 'Maxima', 'styleName': 'Regular'})
fb.setupOS2()
fb.setupPost()
fb.setupMaxp()
if int(sys.argv[2]):
    fb.font['prep'] = newTable('prep')
    fb.font['prep'].program = ttProgram.Program()
    fb.font['prep'].program.fromBytecode(bytes([0x4B] * int(sys.argv[2])))
m = fb.font['maxp']
m.maxPoints, m.maxSizeOfInstructions, m.maxStackElements = 1, 1, 2
fb.font.recalcBBoxes = False
fb.save(sys.argv[1])
)";
    const QString scriptPath = dir.filePath("maxima.py"), path = dir.filePath("maxima.ttf");
    QFile f(scriptPath);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(script);
    f.close();
    const std::string cmd = "/usr/bin/python3 '" + QFile::encodeName(scriptPath).toStdString() + "' '"
                            + QFile::encodeName(path).toStdString() + "' " + std::to_string(prep);
    return std::system(cmd.c_str()) == 0 ? path : QString();
}

// fontTools' reading of a font: maxp's maxPoints, maxSizeOfInstructions and
// maxStackElements, then the largest glyph point count and instruction size.
std::vector<int> fontToolsMaxima(const QString &path)
{
    const std::string cmd = "/usr/bin/python3 -c \"import sys\n"
                            "from fontTools.ttLib import TTFont\n"
                            "f = TTFont(sys.argv[1])\n"
                            "m, g = f['maxp'], f['glyf']\n"
                            "gs = [g[n] for n in f.getGlyphOrder()]\n"
                            "p = max(len(x.coordinates) for x in gs if x.numberOfContours > 0)\n"
                            "i = max(len(x.program.getBytecode()) for x in gs if hasattr(x, 'program'))\n"
                            "print(m.maxPoints, m.maxSizeOfInstructions, m.maxStackElements, p, i)\" '"
                            + QFile::encodeName(path).toStdString() + "' 2>/dev/null";
    std::vector<int> out;
    if (FILE *pipe = popen(cmd.c_str(), "r")) {
        int v = 0;
        while (std::fscanf(pipe, "%d", &v) == 1)
            out.push_back(v);
        pclose(pipe);
    }
    return out;
}

} // namespace

// A save with edited glyphs sets maxPoints and, when a glyph holds the most
// instructions, maxSizeOfInstructions (and maxStackElements below it) to
// what the glyphs written have; a larger 'prep' leaves the instruction
// maxima alone; a save without edits leaves all three.
TEST(FontInterfaceOutlines, SavedGlyphsSetTheMaximaFontToolsReads)
{
    const struct {
        const char *what;
        int prep, edited;
        std::vector<int> maxima; // maxPoints, maxSizeOfInstructions, maxStackElements, then the glyphs' own
    } cases[] = {
        {"the largest program edited away", 0, 2, {6, 10, 10, 6, 10}},
        {"the most points edited away", 0, 3, {5, 30, 30, 5, 30}},
        {"'prep' larger than every glyph program", 100, 3, {5, 1, 2, 5, 30}},
        {"no edit", 0, -1, {1, 1, 2, 6, 30}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = instructedFont(dir, c.prep);
        ASSERT_FALSE(path.isEmpty());
        {
            StdoutCapture quiet;
            QZOVffOTF file(path);
            if (c.edited >= 0) {
                QZOVQSplineOutline o(5, kX, kY, kTypes, nullptr, 500, 50, 0, 0, 1000);
                ASSERT_TRUE(file.setOutline(0, c.edited, &o));
            }
            file.storeChildren();
            ASSERT_EQ(file.lastSaveStatus(), 0);
        }
        EXPECT_EQ(fontToolsMaxima(path), c.maxima);
        EXPECT_TRUE(otsAccepts(path));
    }
}

namespace {

// DejaVu Sans with one thing damaged, written as its own file.
QString damagedDejaVu(const QTemporaryDir &dir, const char *name, const std::function<void(QByteArray &, QByteArray &)> &damage)
{
    QByteArray glyf = tableOf(QString::fromLatin1(kDejaVuSans), SfntStringToTag("glyf"));
    QByteArray loca = tableOf(QString::fromLatin1(kDejaVuSans), SfntStringToTag("loca"));
    damage(glyf, loca);
    const QString withGlyf = fontWithTable(dir, kDejaVuSans, "glyf.ttf", SfntStringToTag("glyf"), glyf);
    return fontWithTable(dir, QFile::encodeName(withGlyf).constData(), name, SfntStringToTag("loca"), loca);
}

// The glyph descriptions of a font by its 'loca' entries, empty where an
// entry is out of order or out of range.
std::vector<QByteArray> glyphsOfFile(const QString &path)
{
    const QByteArray head = tableOf(path, SfntStringToTag("head")), loca = tableOf(path, SfntStringToTag("loca"));
    const QByteArray glyf = tableOf(path, SfntStringToTag("glyf"));
    const bool isLong = be16(head, 50) == 1;
    std::vector<uint32_t> o;
    for (int at = 0; at + (isLong ? 4 : 2) <= loca.size(); at += isLong ? 4 : 2)
        o.push_back(isLong ? be32(loca, at) : 2u * be16(loca, at));
    std::vector<QByteArray> out;
    for (size_t g = 0; g + 1 < o.size(); ++g)
        out.push_back(o[g + 1] >= o[g] && o[g + 1] <= uint32_t(glyf.size()) ? glyf.mid(int(o[g]), int(o[g + 1] - o[g]))
                                                                              : QByteArray());
    return out;
}

void setLong(QByteArray &loca, int entry, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        loca[4 * entry + i] = char(uint8_t(v >> (24 - 8 * i)));
}

} // namespace

// One damaged glyph entry spoils its glyphs alone: a 'loca' offset past
// the table (the two glyphs it bounds), one that runs backwards (the glyph
// it ends), or a glyph whose counts run past its bytes. Each is named with
// its cause; every other glyph is drawn as FreeType draws it, and a save
// writes the glyphs without bytes empty and every other glyph as read.
TEST(FontInterfaceDamagedGlyphs, OnlyTheDamagedGlyphsFail)
{
    const int k = 401, broken = 1006, edited = 1001;
    const struct {
        const char *name;
        std::function<void(QByteArray &, QByteArray &)> damage;
        std::vector<int> failing;
        std::vector<std::string> said;
        std::vector<int> savedEmpty;
        int stride;
        // Glyphs running on over the data of the glyphs after them, saved
        // with their data alone: that of the sound glyph at their start.
        std::vector<std::pair<int, int>> trimmed = {};
    } cases[] = {
        {"offset past the table", [&](QByteArray &glyf, QByteArray &loca) { setLong(loca, k, uint32_t(glyf.size()) + 1000); },
         {k - 1, k},
         {"[ERROR] Glyph 400 of the 'glyf' table cannot be read: its 'loca' entry ends at 558508, past the end of the "
          "'glyf' table (557508 bytes). Its outline is empty, and it is saved empty.",
          "[ERROR] Glyph 401 of the 'glyf' table cannot be read: its 'loca' offset 558508 lies past the end of the "
          "'glyf' table (557508 bytes)."},
         {k - 1, k}, 1},
        {"offsets backwards", [&](QByteArray &, QByteArray &loca) { setLong(loca, k, be32(loca, 4 * (k - 2))); },
         {k - 1},
         {"[ERROR] Glyph 400 of the 'glyf' table cannot be read: its 'loca' offsets run backwards"},
         {k - 1}, 5, {{k, k - 2}}},
        {"counts past the bytes",
         [&](QByteArray &glyf, QByteArray &loca) {
             const uint32_t at = be32(loca, 4 * broken);
             glyf[int(at) + 12] = char(0x7F);
             glyf[int(at) + 13] = char(0xFF);
         },
         {broken},
         {"[ERROR] Glyph 1006 of the 'glyf' table cannot be read: its data cannot be decoded: the flags of its 32768 "
          "points run past the glyph's",
          "Its outline is empty, and it is saved as read."},
         {}, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = damagedDejaVu(dir, "damaged.ttf", c.damage);
        const std::vector<QByteArray> before = glyphsOfFile(path);
        {
            QZOVffOTF file(path);
            std::string log;
            std::vector<int> points;
            {
                StdoutCapture out;
                for (int g : c.failing) {
                    std::unique_ptr<QZOVOutline> outline(file.outline(0, g, 2048, 2048, 1.0, 1.0, 0));
                    points.push_back(outline ? outline->pointCount() : -1);
                }
                // The glyph list shown at it says why, once more.
                if (auto *list = qobject_cast<QZOVffList *>(file.findNode("/OTF/glyf/List")))
                    list->selectItem(c.failing[0]);
                log = out.take();
            }
            // They have no outline, and were named once, in words.
            EXPECT_EQ(points, std::vector<int>(c.failing.size(), -1));
            for (const std::string &line : c.said)
                EXPECT_NE(log.find(line), std::string::npos) << log;
            EXPECT_NE(log.find("[ERROR] Glyph " + std::to_string(c.failing[0]) + " of the 'glyf' table cannot be read: "
                               "its "),
                      log.rfind("[ERROR] Glyph " + std::to_string(c.failing[0]) + " of the 'glyf' table cannot be read: "
                                "its "))
                << log;
            EXPECT_EQ(log.find("7006"), std::string::npos) << log;
            compareWithFreeType(file, path, 0, 0, c.stride, c.failing);
            // A save writes them: one glyph edited.
            StdoutCapture out;
            const float x[] = {50, 450, 450, 250, 50}, y[] = {0, 0, 300, 700, 0};
            const short types[] = {12, 13, 14, 13, 13};
            QZOVQSplineOutline o(5, x, y, types, nullptr, 777, 50, 0, 0, 2048);
            ASSERT_TRUE(file.setOutline(0, edited, &o));
            file.storeChildren();
            const int saved = file.lastSaveStatus();
            log = out.take();
            EXPECT_EQ(saved, 0) << log;
            for (int g : c.savedEmpty)
                EXPECT_NE(log.find("[WARNING] Glyph " + std::to_string(g) + " of the 'glyf' table was saved empty: its "
                                   "'loca' "),
                          std::string::npos)
                    << log;
            for (const auto &t : c.trimmed)
                EXPECT_NE(log.find("[WARNING] Glyph " + std::to_string(t.first) + " of the 'glyf' table was saved trimmed to "
                                   "its data: its 'loca' "),
                          std::string::npos)
                    << log;
        }
        const std::vector<QByteArray> after = glyphsOfFile(path), sound = glyphsOfFile(QString::fromLatin1(kDejaVuSans));
        ASSERT_EQ(after.size(), before.size());
        for (int g = 0; g < int(after.size()); ++g) {
            const auto trimmed = std::find_if(c.trimmed.begin(), c.trimmed.end(), [g](auto t) { return t.first == g; });
            if (g == edited)
                continue;
            const bool empty = std::find(c.savedEmpty.begin(), c.savedEmpty.end(), g) != c.savedEmpty.end();
            EXPECT_EQ(after[size_t(g)], empty                         ? QByteArray()
                                        : trimmed != c.trimmed.end() ? sound[size_t(trimmed->second)]
                                                                      : before[size_t(g)])
                << g;
        }
        if (!c.savedEmpty.empty())
            EXPECT_TRUE(otsAccepts(path));
    }
}
