#include "ftoutlinepath.h"
#include "outlinerecords.h"
#include "rwbcontours.h"
#include "rwbserial.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// What FreeType's own outline says of a glyph, taken from its points and
// tags without the decomposition that fills the record.
struct FreeTypeMeasure {
    int contours = 0;
    int points = 0; // as drawn: every point and a closing one
    FT_BBox box{};
    std::vector<double> areas; // signed area of each contour's point polygon
};

FreeTypeMeasure measure(const FT_Outline &o)
{
    FreeTypeMeasure m;
    m.contours = o.n_contours;
    FT_Outline_Get_CBox(&o, &m.box);
    int first = 0;
    for (int c = 0; c < o.n_contours; ++c) {
        const int last = o.contours[c], n = last - first + 1;
        double area = 0;
        for (int k = first; k <= last; ++k) {
            const int next = k == last ? first : k + 1;
            area += double(o.points[k].x) * o.points[next].y - double(o.points[next].x) * o.points[k].y;
        }
        // Every contour repeats its first point as its closing point: the
        // cubic one as the end of its closing segment, the quadratic one in
        // the file's order.
        m.points += n + 1;
        m.areas.push_back(area / 2);
        first = last + 1;
    }
    return m;
}

double recordArea(const RwbCharacter *rec, int first, int last)
{
    double area = 0;
    for (int k = first; k < last; ++k)
        area += double(rec->x[k - 1]) * rec->y[k] - double(rec->x[k]) * rec->y[k - 1];
    area += double(rec->x[last - 1]) * rec->y[first - 1] - double(rec->x[first - 1]) * rec->y[last - 1];
    return area / 2;
}

struct FontCase {
    const char *path;
    int format;
};

// Fills a record with every glyph of the font, checks it against FreeType's
// outline and round-trips it through its serialised form.
void checkEveryGlyph(const FontCase &font)
{
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, font.path, 0, &face), 0) << font.path;
    Record rec = newRecord(), back = newRecord();
    std::vector<char> block;
    int withContours = 0;
    for (FT_UInt g = 0; g < FT_UInt(face->num_glyphs); ++g) {
        SCOPED_TRACE(g);
        const bool filled = ftFillRecord(face, g, rec.get());
        EXPECT_TRUE(filled);
        const FreeTypeMeasure m = measure(face->glyph->outline);
        int contours = -1, covered = -1;
        contourcount(rec->contours, &contours, &covered);
        EXPECT_EQ(contours, m.contours);
        EXPECT_EQ(rwb_get_point_count(rec.get()), m.points);
        EXPECT_EQ(covered, m.points);
        EXPECT_EQ(rwb_get_xmin(rec.get()), float(m.box.xMin));
        EXPECT_EQ(rwb_get_xmax(rec.get()), float(m.box.xMax));
        EXPECT_EQ(rwb_get_ymin(rec.get()), float(m.box.yMin));
        EXPECT_EQ(rwb_get_ymax(rec.get()), float(m.box.yMax));
        EXPECT_EQ(rwb_get_width(rec.get()), double(face->glyph->metrics.horiAdvance));
        for (int c = 1; c <= std::min(contours, m.contours); ++c) {
            int sense = 0, nesting = 0, first = 0, last = 0, status = -1;
            zr4poi(rec->contours, &c, &sense, &nesting, &first, &last, &status);
            const double area = m.areas[size_t(c - 1)];
            EXPECT_EQ(recordArea(rec.get(), first, last), area) << "contour " << c;
            // A one-point contour has no sense of rotation.
            EXPECT_EQ(sense, last == first ? 0 : area < 0 ? -1 : 1) << "contour " << c;
        }
        EXPECT_EQ(rwb_kxytype(rec.get()), font.format);
        withContours += m.contours > 0;

        unsigned size = 0;
        EXPECT_EQ(rwb_serialize(rec.get(), 1, nullptr, &size), 0);
        block.resize(size);
        EXPECT_EQ(rwb_serialize(rec.get(), 1, block.data(), &size), 0);
        EXPECT_EQ(rwb_deserialize(back.get(), block.data(), &size), 0);
        EXPECT_EQ(rwb_compare(rec.get(), back.get(), 1), 0);
        EXPECT_EQ(rwb_kxytype(back.get()), rwb_kxytype(rec.get()));
        if (::testing::Test::HasFailure())
            break; // one glyph's report is enough
    }
    EXPECT_GT(withContours, 1000);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

} // namespace

TEST(RealGlyphs, DejaVuSansQuadraticOutlines)
{
    checkEveryGlyph({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", RWB_FORMAT_QQ});
}

TEST(RealGlyphs, FreeSerifCubicOutlines)
{
    checkEveryGlyph({"/usr/share/fonts/opentype/freefont/FreeSerif.otf", RWB_FORMAT_BE});
}
