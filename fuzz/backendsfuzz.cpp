// Feeds any bytes to the glyph function back-ends as the outline tools call
// them: a record of any format and unit size, points and types as a
// damaged or hostile glyph may hold them, a selection, and each entry's
// parameters. A back-end must refuse what it cannot do with a status.
#include "backendsfuzz.h"

#include "channelizedriver.h"
#include "construct.h"
#include "contouringdrivers.h"
#include "digitizedriver.h"
#include "guidelinedrivers.h"
#include "cornerrounding.h"
#include "hiddenlinesdriver.h"
#include "idiscondriver.h"
#include "improvedriver.h"
#include "interpolationdrivers.h"
#include "merge.h"
#include "mirrorfold.h"
#include "roundingdrivers.h"
#include "stemadjustdriver.h"
#include "tdiscondriver.h"
#include "xdiscondriver.h"
#include "rwbcharacter.h"
#include "rwbcontourorder.h"
#include "rwbguidelines.h"
#include "rwbheader.h"
#include "rwbselect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Enough for shapes that cut and join, few enough that the hidden-lines
// core stays within the entry's time budget.
constexpr int kMaxPoints = 160;

struct Reader {
    const uint8_t *p;
    size_t n;
    uint8_t byte() { return n ? (--n, *p++) : 0; }
    int16_t word()
    {
        const int hi = byte();
        return int16_t((hi << 8) | byte());
    }
    float coordinate()
    {
        // Mostly a glyph's range, now and then far out or fractional.
        const uint8_t kind = byte();
        const float v = word();
        return kind < 200 ? v : kind < 240 ? v / 7.0f : v * 1000.0f;
    }
};

struct Record {
    RwbCharacter *r = nullptr;
    explicit Record(RwbCharacter *rec) : r(rec) {}
    ~Record() { rwb_delete(&r); }
    Record(const Record &) = delete;
    Record &operator=(const Record &) = delete;
};

// The record fits its arrays, and holds no kernel's temporary mark (types
// above 100) where the input had none: an input that brings such types
// in has them shifted by the kernels' own mark arithmetic, as any type of
// theirs. A bitmap record's arrays hold its image, not types.
bool sound(RwbCharacter *r, const std::vector<int16_t> &input)
{
    const int n = rwb_get_point_count(r);
    if (n < 0 || n > rwb_get_point_capacity(r))
        return false;
    const int format = rwb_get_flags(r) & RWB_FORMAT_MASK;
    if (format != RWB_FORMAT_ZR && format != RWB_FORMAT_BE && format != RWB_FORMAT_QQ)
        return true;
    if (std::any_of(input.begin(), input.end(), [](int16_t t) { return t > 100; }))
        return true;
    const int16_t *t = n > 0 ? rwb_get_types(r) : nullptr;
    for (int i = 0; i < n; ++i)
        if (t[i] > 100 && t[i] < 1000)
            return false;
    return true;
}

} // namespace

int fuzzBackends(const uint8_t *data, size_t size)
{
    Reader in{data, size};
    static const int kFormats[] = {1, 2, 4, 5, 0, 3};
    const int format = kFormats[in.byte() % 6];
    const int unitPick = in.byte();
    const int unit = unitPick < 200 ? 1000 + unitPick * 20 : int(in.word());
    const int n = in.byte() % (kMaxPoints + 1);
    std::vector<int16_t> types(static_cast<size_t>(n));
    std::vector<float> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    static const int16_t kTypes[] = {12, 13, 14, 15, 13, 14, 0};
    for (int i = 0; i < n; ++i) {
        const uint8_t t = in.byte();
        types[size_t(i)] = t < 250 ? kTypes[t % 7] : int16_t(in.word());
        x[size_t(i)] = in.coordinate();
        y[size_t(i)] = in.coordinate();
    }
    if (n > 0 && in.byte() < 230)
        types[0] = 12;
    std::vector<int32_t> flags(static_cast<size_t>(n));
    const uint8_t selectionKind = in.byte();
    for (int i = 0; i < n; ++i)
        flags[size_t(i)] = selectionKind < 128 ? 1 : (in.byte() & 1);

    Record base(rwb_new());
    if (!base.r)
        return 0;
    rwb_set_unit(base.r, unit);
    if (n > 0)
        rwb_set_points(base.r, n, types.data(), x.data(), y.data());
    rwb_set_format(base.r, format);
    rwb_update_header(base.r, 0, 1);
    rwb_resize_points(base.r, 1, 4 * n + 64);

    int run = 0;
    auto copy = [&](int selectionMode) {
        RwbCharacter *c = rwb_clone(base.r);
        if (c && selectionMode == RWB_SELECT_POINTS && n > 0)
            rwb_set_selection(c, flags.data(), RWB_SELECT_POINTS);
        return c;
    };

    {
        Record r(copy(RWB_SELECT_POINTS));
        const int32_t mode = int32_t(in.byte() % 14);
        rwb_mirror_or_fold(r.r, &mode);
        if (r.r && !sound(r.r, types))
            return -2;
        ++run;
    }
    {
        Record r(copy(RWB_SELECT_POINTS));
        // The input's bytes are taken in turn, one a statement: the operands of one expression
        // are read in an order the compiler chooses.
        const long selector = long(in.byte() % 5);
        const long mode = selector - (in.byte() > 250 ? 7 : 0);
        rwb_hidden_lines(r.r, mode);
        if (r.r && !sound(r.r, types))
            return -2;
        ++run;
    }
    {
        Record r(copy(RWB_SELECT_POINTS));
        rwb_contour_sequence(r.r, int(in.byte() % 8) - 1);
        if (r.r && !sound(r.r, types))
            return -2;
        ++run;
    }
    {
        Record r(copy(-1));
        ConstructParam p;
        constructparam_defaults(&p);
        p.shape = int(in.byte() % 8);
        p.poly = int(int8_t(in.byte()));
        p.star = int(int8_t(in.byte()));
        p.x1 = in.coordinate();
        p.y1 = in.coordinate();
        p.x2 = in.coordinate();
        p.y2 = in.coordinate();
        p.constrained = in.byte() & 1;
        rwb_construct(r.r, &p);
        if (r.r && !sound(r.r, types))
            return -2;
        ++run;
    }
    {
        Record r(copy(RWB_SELECT_POINTS));
        RoundingParam p;
        p.outroc = p.outric = float(in.byte()) * 4;
        p.innroc = p.innric = float(in.byte()) * 4;
        rwb_rounding(r.r, flags.empty() ? nullptr : flags.data(), &p);
        if (r.r && !sound(r.r, types))
            return -2;
        ++run;
    }
    {
        Record r(copy(-1));
        CN_PARAM p = CN_PARAM::defaults();
        const float scale = in.byte() < 240 ? 1.0f : 1000.0f;
        p.contour1x = float(int8_t(in.byte())) * 4 * scale;
        p.contour1y = float(int8_t(in.byte())) * 4 * scale;
        p.contour2x = float(int8_t(in.byte())) * 2;
        p.contour2y = float(int8_t(in.byte())) * 2;
        p.factor_x = float(in.byte()) / 64;
        p.factor_y = float(in.byte()) / 64;
        cn_param_set_flags(&p, in.byte() & 31);
        // One flag per contour, from the point flags of each contour's start;
        // room for as many contours as there are points, whatever the record
        // makes of the types.
        std::vector<int32_t> contours(static_cast<size_t>(n) + 1, 0);
        for (int i = 0, c = 0; i < n; ++i)
            if (types[size_t(i)] == 12)
                contours[size_t(c++)] = flags[size_t(i)];
        rwb_contouring(r.r, unit, &p, contours.data());
        if (r.r && !sound(r.r, types))
            return -2;
        ++run;
    }
    {
        Record r(copy(-1));
        if (r.r) {
            // As the tool hands the record's arrays over.
            const uint8_t pick = in.byte();
            const float tolerance = pick < 240 ? float(pick) : float(int16_t(in.word())) * 100;
            const float angle = float(int8_t(in.byte())) / 40;
            int count = rwb_get_point_count(r.r);
            const int format = rwb_get_flags(r.r) & RWB_FORMAT_MASK;
            std::vector<int32_t> selection(static_cast<size_t>(count) + 1, 0);
            for (int i = 0; i < count && i < n; ++i)
                selection[size_t(i)] = flags[size_t(i)];
            if (count > 0)
                pivra_channelize(format, rwb_get_header(r.r), rwb_get_contours(r.r), &count, rwb_get_types(r.r),
                                 rwb_get_x(r.r), rwb_get_y(r.r), rwb_get_point_capacity(r.r), &tolerance, &angle,
                                 selection.data());
            if (count != rwb_get_point_count(r.r) || !sound(r.r, types))
                return -2;
        }
        ++run;
    }
    {
        // A second glyph merged into the first, as the merge tool hands
        // them over: of any format and unit, into a record with or without
        // room to spare.
        const int sourceFormat = kFormats[in.byte() % 6];
        const int sourcePick = in.byte();
        const int sourceUnit = sourcePick < 200 ? 1000 + sourcePick * 20 : int(in.word());
        const int m = in.byte() % (kMaxPoints / 2 + 1);
        std::vector<int16_t> st(static_cast<size_t>(m));
        std::vector<float> sx(static_cast<size_t>(m)), sy(static_cast<size_t>(m));
        for (int i = 0; i < m; ++i) {
            const uint8_t t = in.byte();
            st[size_t(i)] = t < 250 ? kTypes[t % 7] : int16_t(in.word());
            sx[size_t(i)] = in.coordinate();
            sy[size_t(i)] = in.coordinate();
        }
        if (m > 0 && in.byte() < 230)
            st[0] = 12;
        Record source(rwb_new());
        Record r(copy(-1));
        if (!source.r || !r.r)
            return run;
        rwb_set_unit(source.r, sourceUnit);
        if (m > 0)
            rwb_set_points(source.r, m, st.data(), sx.data(), sy.data());
        rwb_set_format(source.r, sourceFormat);
        rwb_update_header(source.r, 0, 1);
        rwb_set_lsb(source.r, in.coordinate());
        rwb_set_width(source.r, in.coordinate());
        rwb_set_lsb(r.r, in.coordinate());
        rwb_set_width(r.r, in.coordinate());
        const unsigned mode = in.byte() % 10;
        float xpos = -1234, ypos = -1234;
        if (in.byte() >= 30) {
            xpos = in.coordinate();
            ypos = in.coordinate();
        }
        const int keep = in.byte() & 1;
        const float yoff = in.coordinate();
        const uint8_t anglePick = in.byte();
        const double angle = anglePick == 255 ? 3.0 : double(int8_t(anglePick)) / 100;
        if (in.byte() & 1)
            rwb_resize_points(r.r, 3, rwb_get_point_count(r.r));
        const int before = rwb_get_point_count(r.r);
        const std::vector<float> bx(r.r->x, r.r->x + std::max(before, 0));
        const int status = rwb_merge(r.r, source.r, &mode, &xpos, &ypos, &keep, &yoff, &angle);
        std::vector<int16_t> both = types;
        both.insert(both.end(), st.begin(), st.end());
        if (!sound(r.r, both))
            return -2;
        // A refusal leaves the target as it was.
        if (status != 0 && (rwb_get_point_count(r.r) != before || !std::equal(bx.begin(), bx.end(), r.r->x)))
            return -2;
        ++run;
    }
    // The disconnectors' blocks each read the bytes after the merge block,
    // so that an input made for one of them keeps meaning that one.
    const Reader tail = in;
    {
        Reader t = tail;
        // The T-disconnector as its tool hands the arrays over: a click,
        // an overlap, and the selection of the points or none at all.
        Record r(copy(-1));
        if (!r.r)
            return run;
        const float cx = t.coordinate(), cy = t.coordinate();
        const int overlap = int(int8_t(t.byte())) * 8;
        const uint8_t pick = t.byte();
        int count = rwb_get_point_count(r.r);
        std::vector<int32_t> selection(static_cast<size_t>(std::max(count, 0)) + 1, 0);
        for (int i = 0; i < count && i < n && pick >= 64; ++i)
            selection[size_t(i)] = pick >= 192 ? flags[size_t(i)] : (t.byte() < 8);
        // The kernel: mostly the tool's straight-line one, else the curve
        // one with a share, the straight one without overlap, or none.
        const uint8_t kernel = t.byte();
        const int selector = kernel < 128   ? 4424 // the tool's
                             : kernel < 224 ? 8192 + (kernel * 37) % 1200
                             : kernel < 248 ? 328
                                            : (kernel - 240) * 4096 + 328;
        const std::vector<float> bx(r.r->x, r.r->x + std::max(count, 0));
        const std::vector<int16_t> bt(r.r->types, r.r->types + std::max(count, 0));
        const int before = count;
        const int status = count > 0
                               ? tdisconnector_selecting(selector, rwb_get_flags(r.r) & RWB_FORMAT_MASK, &cx, &cy,
                                                         &count, rwb_get_types(r.r), rwb_get_x(r.r), rwb_get_y(r.r),
                                                         rwb_get_point_capacity(r.r), selection.data(), overlap, unit)
                               : 1;
        if (status < 0 || status > 2 || count < 0 || count > rwb_get_point_capacity(r.r))
            return -2;
        rwb_set_point_count(r.r, count);
        if (!sound(r.r, types))
            return -2;
        // A refusal leaves the outline as it was.
        if (status != 0 && (count != before || !std::equal(bx.begin(), bx.end(), r.r->x)
                            || !std::equal(bt.begin(), bt.end(), r.r->types)))
            return -2;
        ++run;
    }
    {
        Reader t = tail;
        // An I-cut as the tool hands it over: a cut mode (now and then none
        // of the three), a line or a click near a guideline, an overlap.
        Record r(copy(-1));
        if (!r.r)
            return run;
        const uint8_t modePick = t.byte();
        const int mode = modePick < 250 ? 1 + modePick % 3 : int(modePick) - 250;
        const int overlap = int(int16_t(t.word()));
        const float x1 = t.coordinate(), y1 = t.coordinate(), x2 = t.coordinate(), y2 = t.coordinate();
        const float offset = t.coordinate(), guide = t.coordinate();
        ZovGuidelines guides{};
        guidelines_defaults(&guides);
        if (t.byte() & 1)
            guidelines_add_vertical(&guides, guide);
        else
            guidelines_add_horizontal(&guides, guide);
        bool bad = false;
        const int format = rwb_get_flags(r.r) & RWB_FORMAT_MASK;
        int count = rwb_get_point_count(r.r);
        const int capacity = rwb_get_point_capacity(r.r);
        if (count > 0 && (format == RWB_FORMAT_ZR || format == RWB_FORMAT_BE || format == RWB_FORMAT_QQ)) {
            std::vector<int32_t> selection(static_cast<size_t>(count), 0);
            for (int i = 0; i < count && i < n; ++i)
                selection[size_t(i)] = flags[size_t(i)];
            const std::vector<float> bx(r.r->x, r.r->x + count), by(r.r->y, r.r->y + count);
            const int before = count;
            const int status = pivra_idisconnector(format, mode, &guides, &offset, &x1, &y1, &x2, &y2, &overlap,
                                                   &count, &capacity, rwb_get_types(r.r), rwb_get_x(r.r),
                                                   rwb_get_y(r.r), selection.data(), unit);
            if (count < 0 || count > capacity)
                bad = true;
            // A refusal leaves the outline as it was, bit for bit.
            if (status != 0
                && (count != before || std::memcmp(bx.data(), r.r->x, bx.size() * sizeof(float)) != 0
                    || std::memcmp(by.data(), r.r->y, by.size() * sizeof(float)) != 0))
                bad = true;
            if (!bad) {
                rwb_set_point_count(r.r, count);
                bad = !sound(r.r, types);
            }
        }
        guidelines_clear(&guides);
        if (bad)
            return -2;
        ++run;
    }
    {
        Reader t = tail;
        // The X-disconnector as its tool hands the arrays over: a marked
        // point, the selection or none, and room to spare or none.
        Record r(copy(-1));
        if (r.r) {
            const float mx0 = t.coordinate(), my0 = t.coordinate();
            const uint8_t pick = t.byte();
            if (t.byte() & 1)
                rwb_resize_points(r.r, 3, rwb_get_point_count(r.r));
            int count = rwb_get_point_count(r.r);
            const int before = count;
            const int format = rwb_get_flags(r.r) & RWB_FORMAT_MASK;
            std::vector<int32_t> selection(static_cast<size_t>(count) + 1, 0);
            for (int i = 0; i < count && i < n; ++i)
                selection[size_t(i)] = (pick & 1) ? flags[size_t(i)] : 0;
            const std::vector<float> bx(r.r->x, r.r->x + std::max(count, 0)),
                by(r.r->y, r.r->y + std::max(count, 0));
            float mx = mx0, my = my0;
            int status = 0;
            if (count > 0)
                status = pivra_xdisconnector(format, &count, rwb_get_types(r.r), rwb_get_x(r.r), rwb_get_y(r.r),
                                             rwb_get_point_capacity(r.r), &mx, &my, selection.data(),
                                             rwb_get_unit(r.r, 15000));
            if (status < 0 || status > 2 || mx != mx0 || my != my0 || count < 0
                || count > rwb_get_point_capacity(r.r))
                return -2;
            // A refusal leaves the outline as it was, bit for bit.
            if (status != 0
                && (count != before || !std::equal(bx.begin(), bx.end(), r.r->x)
                    || !std::equal(by.begin(), by.end(), r.r->y)))
                return -2;
            rwb_set_point_count(r.r, count);
            if (!sound(r.r, types))
                return -2;
        }
        ++run;
    }
    {
        Reader t = tail;
        // The selected points onto guidelines of every kind, the crossing
        // table now and then overfull, and the tangents at two points of
        // whatever arrays the record holds.
        Record r(copy(RWB_SELECT_POINTS));
        ZovGuidelines set;
        std::memset(&set, 0, sizeof set);
        guidelines_defaults(&set);
        const int lines = t.byte() % 9;
        for (int g = 0; g < lines; ++g) {
            const uint8_t kind = t.byte();
            const float a = t.coordinate(), b = t.coordinate();
            if (kind % 4 == 0)
                guidelines_add_horizontal(&set, b);
            else if (kind % 4 == 1)
                guidelines_add_vertical(&set, a);
            else if (kind % 4 == 2) {
                const float c = t.coordinate();
                guidelines_add_diagonal(&set, a, b, c, t.coordinate());
            } else {
                const float t1y = float(int8_t(t.byte())) / 64;
                const float t1x = float(int8_t(t.byte())) / 64;
                const float x2 = t.coordinate(), y2 = t.coordinate();
                const float t2y = float(int8_t(t.byte())) / 64;
                guidelines_add_parabolic(&set, a, b, t1y, t1x, x2, y2, t2y, float(int8_t(t.byte())) / 64);
            }
        }
        if (t.byte() > 250)
            for (int g = 0; g < 30; ++g) {
                guidelines_add_horizontal(&set, float(g * 7));
                guidelines_add_vertical(&set, float(g * 11));
            }
        for (int32_t &w : set.horizontalLines)
            w = t.byte() < 128 ? GUIDELINE_UNSET : int32_t(t.word());
        ZovGlAdjustParam p;
        gladjust_defaults(&p);
        p.mode = int(t.byte() % 7);
        p.includeFontLines = t.byte() & 1;
        p.group = int(t.byte() % 4);
        if (t.byte() & 1) {
            p.referenceX = t.coordinate();
            p.referenceY = t.coordinate();
        }
        const int before = r.r ? rwb_get_point_count(r.r) : 0;
        const std::vector<int16_t> bt(r.r ? r.r->types : nullptr, r.r ? r.r->types + std::max(before, 0) : nullptr);
        rwb_gl_adjust(r.r, &set, &p);
        if (r.r) {
            // Points move; none is added, dropped or relabelled.
            if (rwb_get_point_count(r.r) != before || !std::equal(bt.begin(), bt.end(), r.r->types))
                return -2;
            const int first = int(t.byte()) - 8, second = int(t.byte()) - 8;
            float d[4];
            rwb_guideline_tangents(before, r.r->types, r.r->x, r.r->y, rwb_get_contours(r.r), first, second, &d[0],
                                   &d[1], &d[2], &d[3]);
        }
        guidelines_clear(&set);
        ++run;
    }
    {
        Reader t = tail;
        // Digitizing clicks of every code, near and far, with snap
        // distances from none to any and one that is no number: a click
        // that reports no change changes no point, and none leaves the
        // path open.
        Record r(copy(-1));
        if (!r.r)
            return run;
        const uint32_t pathBits = RWB_PATH_OPEN | RWB_CONTOUR_OPEN | RWB_AUTO_CLOSE | RWB_PATH_BLOCKED;
        const int clicks = t.byte() % 17;
        for (int k = 0; k < clicks; ++k) {
            const int kind = t.byte() % 8;
            const float cx = t.coordinate(), cy = t.coordinate();
            const uint8_t pick = t.byte();
            const float snap = pick < 240  ? float(pick * pick) / 4
                               : pick < 255 ? float(pick) * 1e6f
                                            : std::numeric_limits<float>::quiet_NaN();
            const int before = rwb_get_point_count(r.r);
            const std::vector<int16_t> bt(r.r->types, r.r->types + std::max(before, 0));
            const std::vector<float> bx(r.r->x, r.r->x + std::max(before, 0)), by(r.r->y, r.r->y + std::max(before, 0));
            const int change = rwb_digitize(r.r, kind, cx, cy, snap);
            if (change < 0 || (r.r->flags & pathBits) != 0 || !sound(r.r, types))
                return -2;
            if (change == 0
                && (rwb_get_point_count(r.r) != before || !std::equal(bt.begin(), bt.end(), r.r->types)
                    || (before > 0
                        && (std::memcmp(bx.data(), r.r->x, bx.size() * sizeof(float)) != 0
                            || std::memcmp(by.data(), r.r->y, by.size() * sizeof(float)) != 0))))
                return -2;
        }
        ++run;
    }
    {
        Reader t = tail;
        // The improve back-end as its tools hand the arrays over: any of the
        // switches, either mode, thresholds at their defaults or anywhere,
        // a right-click, and room to spare or none.
        Record r(copy(-1));
        if (r.r) {
            ImproveParam p;
            improve_param_init(&p);
            int32_t *const switches[] = {&p.extr_pnt_correction, &p.tiny_contours, &p.aligned_lines,
                                         &p.double_points, &p.double_contours, &p.channelize,
                                         &p.inflections, &p.fit_conic, &p.sequence_of_contours,
                                         &p.overlaps, &p.open_contours, &p.start_point_correction,
                                         &p.single_tangent_points, &p.tangent_continuity};
            const int low = t.byte();
            const int mask = low | (t.byte() << 8);
            for (int k = 0; k < 14; ++k)
                *switches[k] = (mask >> k) & 1;
            p.mode = t.byte() & 1;
            float *const thresholds[] = {&p.maxshiftext, &p.maxareatiny, &p.maxdevalign, &p.maxdistdblp,
                                         &p.maxdistdblc, &p.chantol,     &p.mindeviflct, &p.fitctol};
            if (t.byte() >= 128)
                for (float *v : thresholds)
                    *v = t.byte() < 250 ? float(t.byte()) / 4 : float(t.word()) * 10;
            p.clickx = t.coordinate();
            p.clicky = t.coordinate();
            if (t.byte() & 1)
                rwb_resize_points(r.r, 3, rwb_get_point_count(r.r));
            int count = rwb_get_point_count(r.r), capacity = rwb_get_point_capacity(r.r);
            const int before = capacity;
            const int format = rwb_get_flags(r.r) & RWB_FORMAT_MASK;
            std::vector<int32_t> selection(static_cast<size_t>(std::max(capacity, 0)) + 1, 0);
            for (int i = 0; i < count && i < n; ++i)
                selection[size_t(i)] = flags[size_t(i)];
            std::vector<float> mx(1000), my(1000);
            std::vector<int32_t> mc(1000);
            MarkerList markers{mx.data(), my.data(), mc.data(), 1000, 0};
            if (count > 0)
                pivra_improver(format, rwb_get_header(r.r), &count, rwb_get_types(r.r), rwb_get_x(r.r),
                               rwb_get_y(r.r), &capacity, rwb_get_contours(r.r), rwb_get_contour_capacity(r.r),
                               selection.data(), &p, float(unit), &markers);
            if (count < 0 || count > capacity || capacity != before || markers.count < 0 || markers.count > 1000)
                return -2;
            rwb_set_point_count(r.r, count);
            if (!sound(r.r, types))
                return -2;
        }
        ++run;
    }
    {
        Reader t = tail;
        t.byte();
        // Interpolation as the tool drives it: a second source of the same
        // points moved (or one point fewer), prepared or not, blended into
        // a third record with factors and offsets anywhere and any mode.
        Record a(copy(-1)), b(copy(-1)), target(copy(-1));
        if (a.r && b.r && target.r) {
            const int shrink = t.byte() & 1;
            if (shrink && rwb_get_point_count(b.r) > 0)
                rwb_set_point_count(b.r, rwb_get_point_count(b.r) - 1);
            float *bx = rwb_get_x(b.r), *by = rwb_get_y(b.r);
            for (int i = 0; i < rwb_get_point_count(b.r); ++i) {
                bx[i] += float(int8_t(t.byte()));
                by[i] += float(int8_t(t.byte()));
            }
            if (t.byte() & 1)
                rwb_interpol_prepare(a.r, b.r);
            rwb_interpol_compatible(a.r, b.r);
            const float fx = t.coordinate() / 100, fy = t.coordinate() / 100;
            const float dx = t.coordinate(), dy = t.coordinate();
            const unsigned mode = t.byte() % 8;
            rwb_interpolate(target.r, a.r, b.r, &fx, &fy, &dx, &dy, &mode);
            if (!sound(target.r, types) || !sound(a.r, types) || !sound(b.r, types))
                return -2;
        }
        ++run;
    }
    {
        Reader t = tail;
        t.byte();
        t.byte();
        // Stem adjustment of every contour or of those flagged, with a kind
        // (one beyond the three) and values near zero, anywhere or beyond
        // the bounds.
        Record r(copy(-1));
        if (r.r) {
            std::vector<int32_t> contours(static_cast<size_t>(n) + 1, 0);
            for (int i = 0, c = 0; i < n; ++i)
                if (types[size_t(i)] == 12)
                    contours[size_t(c++)] = flags[size_t(i)];
            rwb_set_selection(r.r, contours.data(), RWB_SELECT_CONTOURS);
            StemAdjustParam p;
            stem_adjust_param_clear(&p);
            p.type = t.byte() % 4;
            int32_t *const values[] = {&p.rel.hstraight, &p.rel.vstraight, &p.rel.hcurve, &p.rel.vcurve,
                                       &p.rel.dstraight, &p.abs.hstraight, &p.abs.vstraight, &p.abs.hcurve,
                                       &p.abs.vcurve,    &p.abs.dstraight, &p.fix.hstraight, &p.fix.vstraight,
                                       &p.fix.hcurve,    &p.fix.vcurve,    &p.fix.dstraight};
            for (int32_t *v : values) {
                const uint8_t k = t.byte();
                *v = k < 200 ? int32_t(int8_t(t.byte())) * 4 : int32_t(int16_t(t.word()));
            }
            const int before = rwb_get_point_count(r.r);
            rwb_stem_adjust(r.r, &p);
            if (rwb_get_point_count(r.r) != before || !sound(r.r, types))
                return -2;
        }
        ++run;
    }
    return run;
}

#ifdef KYV_BACKENDS_FUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (fuzzBackends(data, size) == -2)
        __builtin_trap();
    return 0;
}
#endif
