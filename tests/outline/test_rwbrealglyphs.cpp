// Records built from real TrueType glyphs as FreeType reads them: the
// header box, contour ranges and serialised form checked against FreeType's
// own outline.
#include <gtest/gtest.h>

#include "outlinerecords.h"
#include "realfonts.h"
#include "rwbheader.h"
#include "rwbqueries.h"
#include "rwbserial.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <string>
#include <vector>

namespace {

// A QQ record of the outline: each contour starts with type 12, off-curve
// points are 14, and a closing point repeats the start.
void fillRecord(RwbCharacter *rec, const FT_Outline &o, int gid, double width, double lsb)
{
    // Converts FreeType's contour-by-contour outline into three parallel arrays. The shared index
    // start moves from contour to contour, so the inner loop sees one contour at a time.
    std::vector<int16_t> types;
    std::vector<float> xs, ys;
    int start = 0;
    for (int c = 0; c < o.n_contours; ++c) {
        for (int i = start; i <= o.contours[c]; ++i) {
            // A contour's first point gets RWB_FIRST whatever its tag says. For the others, bit 0
            // of the FreeType tag is set on an on-curve point and decides between corner and
            // curve.
            types.push_back(i == start ? RWB_FIRST : (o.tags[i] & 1) ? RWB_CORNER : RWB_CURVE);
            xs.push_back(float(o.points[i].x));
            ys.push_back(float(o.points[i].y));
        }
        // The closing point makes each contour one entry longer than in FreeType, so the record
        // ends up with n_points + n_contours points.
        types.push_back(RWB_CORNER);
        xs.push_back(float(o.points[start].x));
        ys.push_back(float(o.points[start].y));
        // contours[c] is the index of a last point, not a length, so the next contour begins one
        // after it.
        start = o.contours[c] + 1;
    }
    rwb_set_flags(rec, RWB_FORMAT_QQ);
    rwb_set_metrics(rec, gid, width, lsb, 0, 0);
    rwb_set_points(rec, int(types.size()), types.data(), xs.data(), ys.data());
}

TEST(RwbRealGlyphs, HeaderAndContoursMatchFreeType)
{
    const std::string fonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", kLiberationMono};
    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    Record rec = newRecord();
    Record back = newRecord();
    int checked = 0;
    for (const std::string &path : fonts) {
        FT_Face face = nullptr;
        // A font that cannot be opened is skipped, but as one font gives at most 300 glyphs, the
        // final check for more than 300 still needs both.
        if (FT_New_Face(lib, path.c_str(), 0, &face) != 0)
            continue;
        const int glyphs = face->num_glyphs < 300 ? int(face->num_glyphs) : 300;
        for (int gid = 0; gid < glyphs; ++gid) {
            // Unscaled loading keeps whole font units, which float holds exactly, so the box can
            // be compared with EXPECT_EQ.
            if (FT_Load_Glyph(face, FT_UInt(gid), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
                continue;
            const FT_Outline &o = face->glyph->outline;
            if (o.n_contours <= 0)
                continue;
            SCOPED_TRACE(path + " glyph " + std::to_string(gid));
            const double width = double(face->glyph->metrics.horiAdvance);
            fillRecord(rec.get(), o, gid, width, 0);
            ASSERT_EQ(rwb_get_status(rec.get()), 0);
            FT_BBox box;
            // The control box spans off-curve points too, so the record's box must cover its
            // stored points, not just the drawn curve.
            FT_Outline_Get_CBox(&o, &box);
            EXPECT_EQ(rwb_get_xmin(rec.get()), float(box.xMin));
            EXPECT_EQ(rwb_get_xmax(rec.get()), float(box.xMax));
            EXPECT_EQ(rwb_get_ymin(rec.get()), float(box.yMin));
            EXPECT_EQ(rwb_get_ymax(rec.get()), float(box.yMax));
            EXPECT_EQ(rwb_get_rsb(rec.get()), float(width - double(box.xMax - box.xMin)));
            ASSERT_EQ(rwb_get_contour_count(rec.get()), o.n_contours);
            int start = 0;
            for (int c = 0; c < o.n_contours; ++c) {
                const int first = start + c; // one closing point per earlier contour
                // With contours ending at outline points 3 and 7, the record ranges are 0 to 4 and
                // 5 to 9.
                const int last = o.contours[c] + c + 1;
                int from = -1, to = -1, closed = 0;
                ASSERT_EQ(rwb_get_contour_range(rec.get(), c, &from, &to, &closed), 0);
                EXPECT_EQ(from, first);
                EXPECT_EQ(to, last);
                EXPECT_EQ(closed, 1);
                EXPECT_EQ(rwb_contour_of_point(rec.get(), last), c);
                start = o.contours[c] + 1;
            }

            unsigned size = 0;
            rwb_serialize(rec.get(), 1, nullptr, &size);
            // The head takes 52 bytes and each point 10: two for the type and four for each
            // coordinate.
            EXPECT_EQ(size, 52u + 10u * unsigned(o.n_points + o.n_contours));
            std::vector<char> bytes(size);
            ASSERT_EQ(rwb_serialize(rec.get(), 1, bytes.data(), &size), 0);
            ASSERT_EQ(rwb_deserialize(back.get(), bytes.data(), &size), 0);
            EXPECT_EQ(rwb_compare(back.get(), rec.get(), 1), 0);
            // The stored head carries no box, so the reader has to derive it from the points
            // again.
            EXPECT_EQ(rwb_get_xmax(back.get()), float(box.xMax));
            EXPECT_EQ(rwb_get_contour_count(back.get()), o.n_contours);
            ++checked;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    EXPECT_GT(checked, 300);
}

} // namespace
