// The stem-adjust back-end: the encodings of the three kinds of value and
// the statuses of refused values, records and formats (all leaving the
// points as they were), and on FreeSerif's cubic "l" and "H" vertical
// straight stems 20 units wider while the crossbar keeps its height.
#include "interpolationfixtures.h"
#include "realfonts.h"
#include "rwbcharacter.h"
#include "rwbcontours.h"
#include "rwbselect.h"
#include "stemadjustdriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Every contour of the record flagged as unselected: the back-end then
// adjusts them all.
void selectNone(RwbCharacter *rec)
{
    int contours = 0, points = 0;
    contourcount(rec->contours, &contours, &points);
    const std::vector<int32_t> flags(size_t(std::max(contours, 1)), 0);
    rwb_set_selection(rec, flags.data(), 32);
}

RecordPtr record(const Points &p, int format)
{
    RecordPtr r = beRecord(p);
    rwb_set_format(r.get(), format);
    int n = p.count(), status = 0;
    fkhzr_(rwb_get_types(r.get()), rwb_get_x(r.get()), rwb_get_y(r.get()), &n, r->contours, &r->contourCapacity,
           &status);
    return r;
}

std::vector<float> coordinates(RwbCharacter *rec)
{
    const int n = rwb_get_point_count(rec);
    std::vector<float> out(rwb_get_x(rec), rwb_get_x(rec) + n);
    out.insert(out.end(), rwb_get_y(rec), rwb_get_y(rec) + n);
    return out;
}

// Where the outline's edges (control polygon; the stems are straight)
// cross the line at v, along y (horizontal == true) or x, sorted.
std::vector<float> section(RwbCharacter *rec, float v, bool horizontal)
{
    const int n = rwb_get_point_count(rec);
    const int16_t *t = rwb_get_types(rec);
    const float *x = rwb_get_x(rec), *y = rwb_get_y(rec);
    std::vector<float> hits;
    for (int i = 0; i + 1 < n; ++i) {
        if (t[i + 1] == 12)
            continue;
        const float a = horizontal ? y[i] : x[i], b = horizontal ? y[i + 1] : x[i + 1];
        if ((a < v) == (b < v))
            continue;
        const float s = (v - a) / (b - a);
        hits.push_back(horizontal ? x[i] + s * (x[i + 1] - x[i]) : y[i] + s * (y[i + 1] - y[i]));
    }
    std::sort(hits.begin(), hits.end());
    return hits;
}

} // namespace

TEST(StemAdjust, ValuesAreEncodedInDisjointRanges)
{
    struct Case {
        int mode;
        float value, encoded;
    } cases[] = {{0, 1.1f, 1.1f}, {0, 0.5f, 0.5f}, {1, 20, -20}, {1, 14999, -14999}, {2, -20, -30020},
                 {2, 20, -29980}};
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(stemadjust_encode(c.mode, c.value), c.encoded) << c.mode << " " << c.value;
}

TEST(StemAdjust, RefusedValuesRecordsAndFormatsLeaveThePoints)
{
    Points p;
    p.polygon({{100, 0}, {300, 0}, {300, 700}, {100, 700}});
    struct Case {
        const char *what;
        int type;
        int32_t value; // in vstraight of the kind's group; the others 0
        int format;
        bool flags;
        int status;
    } cases[] = {
        {"relative 0 %: no change", 0, 0, RWB_FORMAT_ZR, true, 0},
        {"absolute 0 everywhere", 1, 0, RWB_FORMAT_ZR, true, 10},
        {"fixed 0 everywhere", 2, 0, RWB_FORMAT_ZR, true, 10},
        {"relative -150 %: a negative factor", 0, -15000, RWB_FORMAT_ZR, true, 10},
        {"fixed -20", 2, -20, RWB_FORMAT_ZR, true, 10},
        {"absolute 15000", 1, 15000, RWB_FORMAT_ZR, true, 10},
        {"absolute -15000", 1, -15000, RWB_FORMAT_ZR, true, 10},
        {"fixed 15000", 2, 15000, RWB_FORMAT_ZR, true, 10},
        {"a kind beyond fixed", 3, 20, RWB_FORMAT_ZR, true, 101},
        {"a QQ outline", 1, 20, RWB_FORMAT_QQ, true, 101},
        {"no selection flags", 1, 20, RWB_FORMAT_ZR, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RecordPtr r = record(p, c.format);
        if (c.flags)
            selectNone(r.get());
        const std::vector<float> before = coordinates(r.get());
        StemAdjustParam param;
        stem_adjust_param_clear(&param);
        param.type = c.type;
        if (c.type == 0)
            param.rel.vstraight = c.value;
        else if (c.type == 1)
            param.abs.vstraight = c.value;
        else
            param.fix.vstraight = c.value;
        EXPECT_EQ(rwb_stem_adjust(r.get(), &param), c.status);
        EXPECT_EQ(coordinates(r.get()), before);
    }
    EXPECT_EQ(rwb_stem_adjust(nullptr, nullptr), 101);
}

TEST(StemAdjust, AbsoluteTwentyWidensFreeSerifVerticalStems)
{
    struct Case {
        unsigned long code;
        double stemAt;  // height of the stem section, share of the glyph's height
        int stems;
    } cases[] = {{'l', 0.5, 1}, {'H', 0.25, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(char(c.code));
        Points p;
        ASSERT_TRUE(loadBe(kFreeSerif, c.code, p));
        RecordPtr r = record(p, RWB_FORMAT_BE);
        selectNone(r.get());
        const float ymin = *std::min_element(p.y.begin(), p.y.end());
        const float ymax = *std::max_element(p.y.begin(), p.y.end());
        const float h = float(ymin + c.stemAt * (ymax - ymin));
        const std::vector<float> before = section(r.get(), h, true);
        ASSERT_EQ(before.size(), size_t(2 * c.stems));
        const float xmin = *std::min_element(p.x.begin(), p.x.end());
        const float xmax = *std::max_element(p.x.begin(), p.x.end());
        const std::vector<float> barBefore = section(r.get(), (xmin + xmax) / 2, false);

        StemAdjustParam param;
        stem_adjust_param_clear(&param);
        param.type = 1;
        param.abs.vstraight = 20;
        ASSERT_EQ(rwb_stem_adjust(r.get(), &param), 0);
        const std::vector<float> after = section(r.get(), h, true);
        ASSERT_EQ(after.size(), before.size());
        for (int s = 0; s < c.stems; ++s)
            EXPECT_NEAR(after[size_t(2 * s + 1)] - after[size_t(2 * s)],
                        before[size_t(2 * s + 1)] - before[size_t(2 * s)] + 20, 1)
                << "stem " << s;
        if (c.code == 'H') {
            const std::vector<float> bar = section(r.get(), (xmin + xmax) / 2, false);
            ASSERT_EQ(bar.size(), barBefore.size());
            ASSERT_EQ(bar.size(), 2u);
            EXPECT_NEAR(bar[1] - bar[0], barBefore[1] - barBefore[0], 1) << "the crossbar is a horizontal stem";
        }
        // End points come from the rounded contour points; control points
        // are fitted to them and need not be whole.
        const int16_t *t = rwb_get_types(r.get());
        for (int i = 0; i < rwb_get_point_count(r.get()); ++i)
            if (t[i] != 14) {
                EXPECT_EQ(rwb_get_x(r.get())[i], std::round(rwb_get_x(r.get())[i])) << i;
                EXPECT_EQ(rwb_get_y(r.get())[i], std::round(rwb_get_y(r.get())[i])) << i;
            }
    }
}

TEST(StemAdjust, ContourPointsComeBackWholeAndUnselectedContoursLast)
{
    // Two bars; only the second is selected.
    Points p;
    p.polygon({{100, 0}, {300.4f, 0}, {300.4f, 700}, {100, 700}});
    p.polygon({{500, 0}, {650, 0}, {650, 700}, {500, 700}});
    RecordPtr r = record(p, RWB_FORMAT_ZR);
    const int32_t flags[2] = {0, 1};
    rwb_set_selection(r.get(), flags, 32);
    StemAdjustParam param;
    stem_adjust_param_clear(&param);
    param.type = 1;
    param.abs.vstraight = 20;
    ASSERT_EQ(rwb_stem_adjust(r.get(), &param), 0);
    ASSERT_EQ(rwb_get_point_count(r.get()), p.count());
    const float *x = rwb_get_x(r.get());
    // The selected bar first, wider; the other after it as it was.
    const float *xa = x, *xb = x + 5;
    EXPECT_NEAR(*std::max_element(xa, xa + 5) - *std::min_element(xa, xa + 5), 170, 1);
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(xb[i], p.x[size_t(i)]);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(xa[i], std::round(xa[i]));
}
