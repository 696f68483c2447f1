// The interpolation bench's reader writes a glyph's points straight into
// the record; its walk over the outline must give the points, bit for bit,
// that FreeType's decomposition hands the reader's callbacks.
#include "../../../bench/interpolationrecords.h"

#include "realfonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using interpolationrecords::Points;

// The callbacks' points of an outline; false when FreeType refuses it.
bool decomposed(const FT_Outline &o, Points &p)
{
    // Starting from an empty list keeps points of an earlier outline out of the count.
    p = Points{};
    // The two zeros are FreeType's shift and delta: coordinates reach the callbacks unscaled.
    const FT_Outline_Funcs funcs{interpolationrecords::moveTo, interpolationrecords::lineTo,
                                 interpolationrecords::conicTo, interpolationrecords::cubicTo, 0, 0};
    return FT_Outline_Decompose(const_cast<FT_Outline *>(&o), &funcs, &p) == 0;
}

// The walk's points against the callbacks', as bits; the walk may decline,
// never differ.
void expectSameWalk(const FT_Outline &o, const std::string &what, bool mustWalk)
{
    // A conic arc gives at most three points, two controls and an end; each contour adds its start
    // and closing point, and one last slot stays free for the overrun check. Three points in one
    // contour make 9 + 2 + 1 = 12.
    const size_t room = 3 * size_t(o.n_points) + 2 * size_t(o.n_contours) + 1;
    // The filler -7 is no point type, so a type written past the count shows up.
    std::vector<int16_t> t(room, -7);
    std::vector<float> x(room, -7), y(room, -7);
    int n = -1;
    const bool walked = interpolationrecords::walkConics(o, t.data(), x.data(), y.data(), &n);
    if (mustWalk)
        ASSERT_TRUE(walked) << what;
    if (!walked)
        return;
    Points p;
    ASSERT_TRUE(decomposed(o, p)) << what;
    // A count left at -1 turns into a huge size_t and fails here, before the loop uses it.
    ASSERT_EQ(size_t(n), p.t.size()) << what;
    ASSERT_LE(size_t(n), room - 1) << what;
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(t[size_t(i)], p.t[size_t(i)]) << what << " point " << i;
        // Comparing bytes also tells -0.0 from 0.0, which == would take as equal.
        ASSERT_EQ(0, std::memcmp(&x[size_t(i)], &p.x[size_t(i)], sizeof(float))) << what << " point " << i;
        ASSERT_EQ(0, std::memcmp(&y[size_t(i)], &p.y[size_t(i)], sizeof(float))) << what << " point " << i;
    }
    // Nothing written past the count.
    EXPECT_EQ(t[size_t(n)], -7) << what;
}

struct Shape {
    const char *what;
    std::vector<FT_Vector> points;
    std::vector<char> tags; // 1 on, 0 conic, 2 cubic
    // Index of each contour's last point, inclusive: {2, 5} means points 0 to 2 and 3 to 5.
    std::vector<short> ends;
    bool walks;
};

// The outline only points into the shape's vectors, so s must outlive it and the vectors must not
// be resized meanwhile.
FT_Outline outlineOf(Shape &s)
{
    FT_Outline o{};
    o.n_points = short(s.points.size());
    o.n_contours = short(s.ends.size());
    o.points = s.points.data();
    o.tags = s.tags.data();
    o.contours = s.ends.data();
    return o;
}

TEST(InterpolationRecords, WalkGivesTheDecomposedPointsOfEveryKindOfContour)
{
    // In the conic run the controls at x -3 and -6 meet at -9 / 2 = -4, where a shift would give
    // -5. A contour that begins with a conic point starts at its last point if that is on the
    // curve, otherwise midway between first and last. The final three shapes must be declined: a
    // cubic tag, ends that decrease, and an end of 3 with points 0 to 2.
    std::vector<Shape> shapes = {
        {"lines", {{0, 0}, {100, 0}, {100, 100}}, {1, 1, 1}, {2}, true},
        {"conic between on points", {{0, 0}, {50, 77}, {100, 0}}, {1, 0, 1}, {2}, true},
        // Two conics meet at their middle, an odd negative sum truncated
        // towards zero as FreeType's integer halving does.
        {"conic run", {{0, 0}, {-3, 10}, {-6, 11}, {20, -1}}, {1, 0, 0, 0}, {3}, true},
        {"first conic, last on", {{10, 40}, {40, 40}, {0, 0}}, {0, 1, 1}, {2}, true},
        {"first and last conic", {{11, 40}, {40, 40}, {-5, 1}}, {0, 1, 0}, {2}, true},
        {"all conic", {{-1, -1}, {-3, 7}, {9, 4}}, {0, 0, 0}, {2}, true},
        {"single conic point", {{5, -7}}, {0}, {0}, true},
        {"single on point", {{5, -7}}, {1}, {0}, true},
        {"several contours", {{0, 0}, {10, 0}, {10, 10}, {3, 3}, {5, 9}, {7, 1}}, {1, 1, 1, 0, 1, 0}, {2, 5}, true},
        {"thirds that do not round evenly", {{1, 2}, {1000001, 3}, {7, 999999}}, {1, 0, 1}, {0, 2}, true},
        {"cubic", {{0, 0}, {1, 5}, {4, 5}, {5, 0}}, {1, 2, 2, 1}, {3}, false},
        {"end before start", {{0, 0}, {1, 5}, {4, 5}}, {1, 1, 1}, {2, 1}, false},
        {"end past the points", {{0, 0}, {1, 5}, {4, 5}}, {1, 1, 1}, {3}, false},
    };
    for (Shape &s : shapes) {
        const FT_Outline o = outlineOf(s);
        const size_t room = 3 * s.points.size() + 2 * s.ends.size() + 1;
        std::vector<int16_t> t(room);
        std::vector<float> x(room), y(room);
        int n = 0;
        // expectSameWalk accepts a refusal and cannot notice an outline walked against
        // expectation, so the answer itself is checked here in both directions.
        EXPECT_EQ(interpolationrecords::walkConics(o, t.data(), x.data(), y.data(), &n), s.walks) << s.what;
        expectSameWalk(o, s.what, s.walks);
    }
}

TEST(InterpolationRecords, WalkGivesTheDecomposedPointsOfEveryGlyphOfRealFonts)
{
    int fonts = 0;
    for (const char *path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                             "/usr/share/fonts/truetype/liberation/LiberationSerif-Italic.ttf"}) {
        FT_Library lib = nullptr;
        FT_Face face = nullptr;
        // lib is still null if the library failed to start; if only the font failed to open, the
        // library has to be released before going on.
        if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, path, 0, &face) != 0) {
            if (lib)
                FT_Done_FreeType(lib);
            continue;
        }
        ++fonts;
        for (FT_Long g = 0; g < face->num_glyphs; ++g) {
            if (FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0 ||
                face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
                continue;
            // TrueType glyphs hold lines and conics only, so the walk may decline none of them,
            // not even one without points.
            expectSameWalk(face->glyph->outline, std::string(path) + " glyph " + std::to_string(g), true);
            // A fatal assertion in the helper returns from the helper alone. Leaving the glyph
            // loop here still releases the face and the library below.
            if (testing::Test::HasFatalFailure())
                break;
            // The record holds the same points as the callbacks gave.
            RwbCharacter *r = interpolationrecords::recordOf(face, unsigned(g));
            Points p;
            ASSERT_TRUE(decomposed(face->glyph->outline, p));
            // A record is missing exactly when the glyph has no points, as for a space.
            ASSERT_EQ(r != nullptr, face->glyph->outline.n_points > 0);
            if (r) {
                ASSERT_EQ(rwb_get_point_count(r), int(p.t.size()));
                EXPECT_EQ(0, std::memcmp(r->types, p.t.data(), p.t.size() * sizeof(int16_t)));
                EXPECT_EQ(0, std::memcmp(r->x, p.x.data(), p.x.size() * sizeof(float)));
                EXPECT_EQ(0, std::memcmp(r->y, p.y.data(), p.y.size() * sizeof(float)));
            }
            // recordOf hands out a raw pointer, so each round has to release its own record.
            rwb_delete(&r);
        }
        FT_Done_Face(face);
        FT_Done_FreeType(lib);
    }
    // A missing font is passed over, but with none of them opened the test would have compared
    // nothing, so it reports a skip instead of a pass.
    if (fonts == 0)
        GTEST_SKIP() << "no font of fonts-dejavu-core or fonts-liberation installed";
}

} // namespace
