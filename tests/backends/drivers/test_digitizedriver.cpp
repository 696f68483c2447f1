// Digitizing click by click: the clicks of each format and what they leave
// in the record, as a table worked out by hand; clicks that cannot add a
// point leaving the record as it was; a BE contour drawn with the clicks
// of a list of pen commands, read back as fontTools' RecordingPen records
// the same commands.
#include "digitizedriver.h"
#include "hlrecordglyphs.h"
#include "pythonrun.h"
#include "rwbcharacter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Replays mouse clicks through rwb_digitize on outline records and checks the return value,
// points, flags and status that result. The first test starts from a fresh record made by
// emptyRecord and keeps clicking on that same record, so a click's expected result depends on the
// ones before it. The next two start from ready-made points and look at what a refused or accepted
// click does to them. The last test turns pen commands into clicks, reads the record back as text
// with penCommands, and compares that with what recordingPen gets from a Python process fed the
// same commands.
constexpr float kSnap = 25; // five units

// One click and its expected return value. The tables use kind 1 for left, 2 for middle, 3 for
// right, and 4, 5 and 6 for the same buttons with Control. A result of 0 means nothing changed and
// 1 means a change; the three clicks that build a BE curve return 3 instead.
struct Click {
    int kind;
    float x, y;
    int result;
    // The limit is a squared distance, which is why 25 means five units. A click at 3, 4 from a
    // start at 0, 0 gives 9 + 16 = 25 and is expected to close, so the limit itself still counts.
    // Cases that pass 0 keep such a point off the start, and 30 lets a later click pull it in.
    float snap = kSnap;
};

// The expected types, x and y run in parallel, one entry per point left after the last click, and
// must have equal lengths because the check indexes all three by the length of types.
struct Case {
    const char *name;
    int format;
    std::vector<Click> clicks;
    std::vector<int16_t> types;
    std::vector<float> x, y;
};

// The returned HlRecord owns the record from rwb_new, so callers pass r.get() and never free it
// themselves.
HlRecord emptyRecord(int format)
{
    HlRecord r(rwb_new());
    rwb_set_unit(r.get(), 1000);
    rwb_set_format(r.get(), format);
    return r;
}

// Path state that must not outlive a click. The bits are tested together as one mask, so a single
// one left set fails the check.
constexpr uint32_t kPathBits = RWB_PATH_OPEN | RWB_CONTOUR_OPEN | RWB_AUTO_CLOSE | RWB_PATH_BLOCKED;

} // namespace

TEST(Digitize, ClicksOfEachFormat)
{
    // The handles of the smoothed joins keep their lengths.
    const float h = std::sqrt(900.0f + 2500.0f), l1 = std::sqrt(900.0f + 14400.0f), l2 = std::sqrt(5000.0f);
    // Smoothing turns a handle onto the line beyond the join and keeps its length. From 100, 0 the
    // handle at 130, 50 is h = sqrt(30² + 50²), about 58.3, long, and after a horizontal line it
    // lands at 100 + h, 0. In the case that smooths both joins, l2 is the length from 100, 100 to
    // 50, 150, and l1 that from the start to -30, 120. For QQ, the off-curve points 100, 100 and
    // 0, 100 imply 50, 100, which appears as a point of its own once the contour closes.
    const Case cases[] = {
        {"ZR: a middle click on an empty record adds nothing, a left click starts a contour",
         RWB_FORMAT_ZR, {{2, 10, 10, 0}, {1, 0, 0, 1}}, {12}, {0}, {0}},
        {"ZR: Control+middle appends the start again; a closed contour takes no more points until a left click",
         RWB_FORMAT_ZR,
         {{1, 0, 0, 1}, {2, 100, 0, 1}, {2, 100, 100, 1}, {2, 0, 100, 1}, {5, 9, 9, 1}, {5, 9, 9, 0},
          {2, 50, 50, 0}, {1, 200, 0, 1}},
         {12, 13, 13, 13, 13, 12}, {0, 100, 100, 0, 0, 200}, {0, 0, 100, 100, 0, 0}},
        {"ZR: a fourth point within the snap distance lands on the start and closes",
         RWB_FORMAT_ZR, {{1, 0, 0, 1}, {2, 100, 0, 1}, {2, 100, 100, 1}, {2, 3, 4, 1}, {5, 0, 0, 0}},
         {12, 13, 13, 13}, {0, 100, 100, 0}, {0, 0, 100, 0}},
        {"ZR: the snap waits for four points", RWB_FORMAT_ZR, {{1, 0, 0, 1}, {2, 1, 1, 1}, {2, 0, 1, 1}},
         {12, 13, 13}, {0, 1, 0}, {0, 1, 1}},
        {"ZR: Control+middle that snaps moves the last point: one change",
         RWB_FORMAT_ZR, {{1, 0, 0, 1}, {2, 100, 0, 1}, {2, 100, 100, 1}, {2, 3, 4, 1, 0}, {5, 0, 0, 1, 30}},
         {12, 13, 13, 13}, {0, 100, 100, 0}, {0, 0, 100, 0}},
        {"ZR: right and Control+left give curve and tangent points; Control+right and other codes nothing",
         RWB_FORMAT_ZR, {{1, 0, 0, 1}, {3, 50, 80, 1}, {4, 100, 0, 1}, {6, 10, 10, 0}, {0, 10, 10, 0}, {7, 10, 10, 0}},
         {12, 14, 15}, {0, 50, 100}, {0, 80, 0}},
        {"BE: a right click leaves a pending cubic, the next clicks place its second handle and its end",
         RWB_FORMAT_BE,
         {{1, 0, 0, 1}, {3, 30, 60, 3}, {2, 70, 60, 3}, {2, 100, 0, 3}, {2, 100, -50, 1}, {5, 0, 0, 1}},
         {12, 14, 14, 13, 13, 13}, {0, 30, 70, 100, 100, 0}, {0, 60, 60, 0, -50, 0}},
        {"BE: a right click that ends a curve smooths the join before it",
         RWB_FORMAT_BE, {{1, 0, 0, 1}, {2, 100, 0, 1}, {3, 130, 50, 3}, {2, 130, 100, 3}, {3, 100, 150, 3}},
         {12, 15, 14, 14, 13}, {0, 100, 100 + h, 130, 100}, {0, 0, 0, 100, 150}},
        {"BE: Control+left appends an on-curve point and smooths the curve end before it",
         RWB_FORMAT_BE, {{1, 0, 0, 1}, {3, 50, 50, 3}, {2, 100, 50, 3}, {2, 100, 0, 3}, {4, 150, 0, 1}},
         {12, 14, 14, 15, 13}, {0, 50, 50, 100, 150}, {0, 50, 0, 0, 0}},
        {"BE: a right click that ends a curve and closes the contour smooths both joins",
         RWB_FORMAT_BE,
         {{1, 0, 0, 1}, {2, 100, 0, 1}, {2, 100, 100, 1}, {3, 50, 150, 3}, {2, -30, 120, 3}, {3, 1, 2, 3}},
         {12, 13, 15, 14, 14, 15}, {0, 100, 100, 100, -l1, 0}, {0, 0, 100, 100 + l2, 0, 0}},
        {"BE: a curve end within the snap distance closes the contour",
         RWB_FORMAT_BE, {{1, 0, 0, 1}, {2, 100, 0, 1}, {3, 100, 80, 3}, {2, 0, 80, 3}, {2, 2, 1, 3}, {5, 0, 0, 0}},
         {12, 13, 14, 14, 13}, {0, 100, 100, 0, 0}, {0, 0, 80, 80, 0}},
        {"QQ: on- and off-curve points; Control+left refused; Control+middle closes and makes the implied point explicit",
         RWB_FORMAT_QQ,
         {{1, 0, 0, 1}, {2, 100, 0, 1}, {3, 100, 100, 1}, {3, 0, 100, 1}, {4, 50, 50, 0}, {5, 0, 0, 1}},
         {12, 13, 14, 13, 14, 13}, {0, 100, 100, 50, 0, 0}, {0, 0, 100, 100, 100, 0}},
        {"QQ: Control+middle that snaps moves the last point: a change",
         RWB_FORMAT_QQ, {{1, 0, 0, 1}, {2, 100, 0, 1}, {2, 100, 100, 1}, {2, 3, 4, 1, 0}, {5, 0, 0, 1, 30}},
         {12, 13, 13, 13}, {0, 100, 100, 0}, {0, 0, 100, 0}},
        {"bitmap records take no clicks", RWB_FORMAT_BITMAP, {{1, 0, 0, 0}, {2, 10, 0, 0}}, {}, {}, {}},
        {"records without a format take no clicks", RWB_FORMAT_UNSET, {{1, 0, 0, 0}}, {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HlRecord r = emptyRecord(c.format);
        // Capturing starts before the first click and ends after the last, so the text compared
        // below is whatever the whole case printed.
        testing::internal::CaptureStdout();
        for (size_t k = 0; k < c.clicks.size(); ++k) {
            const Click &click = c.clicks[k];
            SCOPED_TRACE(k);
            // A trailing Control+middle that returns 0 is how several cases prove that the click
            // before it already closed the contour.
            EXPECT_EQ(rwb_digitize(r.get(), click.kind, click.x, click.y, click.snap), click.result);
            EXPECT_EQ(rwb_get_status(r.get()), 0);
            EXPECT_EQ(r->flags & kPathBits, 0u) << "the path stays open after the click";
        }
        const std::string out = testing::internal::GetCapturedStdout();
        // The expected message hangs on the case name: only a QQ case whose name contains
        // "Control+left" may print. Renaming that case, or using those words in another QQ case,
        // changes what is expected here.
        EXPECT_EQ(out, c.format == RWB_FORMAT_QQ && std::strstr(c.name, "Control+left")
                           ? "qq tangent points not yet supported\n"
                           : "");
        // Asserted rather than expected, because the loop below indexes the record's arrays up to
        // the expected count. A failure here ends the whole test, not just this case.
        ASSERT_EQ(rwb_get_point_count(r.get()), int(c.types.size()));
        for (size_t i = 0; i < c.types.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(r->types[i], c.types[i]);
            EXPECT_NEAR(r->x[i], c.x[i], 1e-3);
            EXPECT_NEAR(r->y[i], c.y[i], 1e-3);
        }
        // Cases that expect no points skip this block, since min_element and max_element on an
        // empty vector return the end, which must not be dereferenced.
        if (!c.types.empty()) {
            // The header and the contour table follow every click.
            EXPECT_EQ(rwb_get_header(r.get())[RWB_H_POINT_COUNT], float(c.types.size()));
            // The extents cover handles as well as on-curve points: where both joins are smoothed,
            // the smallest x is the handle at -l1 and the largest y the one at 100 + l2. They are
            // compared exactly, unlike the coordinates above.
            EXPECT_EQ(rwb_get_xmin(r.get()), *std::min_element(c.x.begin(), c.x.end()));
            EXPECT_EQ(rwb_get_ymax(r.get()), *std::max_element(c.y.begin(), c.y.end()));
        }
    }
}

// A click with no contour to take its point, or a position that is no
// number, changes nothing: not the points, not the status (a set status
// would make every copy of the glyph's outline invalid), not the path
// state. Far positions are points like any other.
TEST(Digitize, ClicksThatAddNothingLeaveTheRecordAsItWas)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A single click on a prepared outline. With closed set, the outline gets a fifth point back
    // on its start; without it, the contour still accepts points.
    struct Bad {
        const char *name;
        int format;
        bool closed;
        int kind;
        float x, y, snap;
        int result;
    };
    // The last two rows are the counterpart of the refusals and expect 1. A comparison with a NaN
    // limit is false, so that snap closes nothing, yet the click's own position is finite and its
    // point is added.
    const Bad cases[] = {
        {"ZR middle after a closed contour", RWB_FORMAT_ZR, true, 2, 50, 50, kSnap, 0},
        {"ZR right after a closed contour", RWB_FORMAT_ZR, true, 3, 50, 50, kSnap, 0},
        {"ZR Control+middle with nothing open", RWB_FORMAT_ZR, true, 5, 50, 50, kSnap, 0},
        {"BE middle after a closed contour", RWB_FORMAT_BE, true, 2, 50, 50, kSnap, 0},
        {"BE right after a closed contour", RWB_FORMAT_BE, true, 3, 50, 50, kSnap, 0},
        {"BE Control+left after a closed contour", RWB_FORMAT_BE, true, 4, 50, 50, kSnap, 0},
        {"QQ middle after a closed contour", RWB_FORMAT_QQ, true, 2, 50, 50, kSnap, 0},
        {"QQ Control+middle with nothing open", RWB_FORMAT_QQ, true, 5, 50, 50, kSnap, 0},
        {"a position that is no number", RWB_FORMAT_ZR, false, 2, nan, 50, kSnap, 0},
        {"an infinite position", RWB_FORMAT_BE, false, 1, 0, inf, kSnap, 0},
        {"BE Control+right", RWB_FORMAT_BE, false, 6, 50, 50, kSnap, 0},
        {"a snap that is no number closes nothing", RWB_FORMAT_ZR, false, 2, 1e6f, 1e6f, nan, 1},
        {"a far click is a point", RWB_FORMAT_BE, false, 2, -3e7f, 4e7f, kSnap, 1},
    };
    for (const Bad &c : cases) {
        SCOPED_TRACE(c.name);
        // Three sides of a square, closed or not.
        std::vector<int16_t> t = {12, 13, 13, 13};
        std::vector<float> x = {0, 100, 100, 0}, y = {0, 0, 100, 100};
        if (c.closed) {
            t.push_back(13);
            x.push_back(0);
            y.push_back(0);
        }
        HlRecord r = hlRecordOf(c.format, 1000, t, x, y);
        // Set before the clone is taken, so that the record and its copy start from the same
        // status and the later check for 0 has a known baseline.
        r->status = 0;
        HlRecord before(rwb_clone(r.get()));
        const uint32_t flags = r->flags;
        EXPECT_EQ(rwb_digitize(r.get(), c.kind, c.x, c.y, c.snap), c.result);
        EXPECT_EQ(r->flags, flags);
        EXPECT_EQ(r->status, 0);
        if (c.result == 0) {
            // A refused click must leave the record equal to the clone taken before it, which
            // covers more than the point count.
            EXPECT_EQ(rwb_compare(r.get(), before.get(), 1), 0);
        } else {
            // The new point sits at index t.size(), that is 4 for the open square, and the
            // asserted count makes reading it valid. Its position must match the click exactly,
            // with no rounding even at -3e7, 4e7.
            ASSERT_EQ(rwb_get_point_count(r.get()), int(t.size()) + 1);
            EXPECT_EQ(r->x[t.size()], c.x);
            EXPECT_EQ(r->y[t.size()], c.y);
        }
    }
}

// Points that belong to no contour (no start among them) are kept: a left
// click starts a contour after them instead of beginning afresh.
TEST(Digitize, PointsWithoutAContourStartAreKept)
{
    // All three points are type 13, so no contour start exists. The middle click is refused for
    // want of one, while the left click appends its start at index 3 and leaves the earlier points
    // in place.
    HlRecord r = hlRecordOf(RWB_FORMAT_ZR, 1000, {13, 13, 13}, {0, 10, 20}, {0, 10, 0});
    EXPECT_EQ(rwb_digitize(r.get(), 2, 5, 5, kSnap), 0);
    ASSERT_EQ(rwb_get_point_count(r.get()), 3);
    EXPECT_EQ(rwb_digitize(r.get(), 1, 50, 50, kSnap), 1);
    ASSERT_EQ(rwb_get_point_count(r.get()), 4);
    EXPECT_EQ(r->x[2], 20);
    EXPECT_EQ(r->types[3], RWB_FIRST);
    // A null record is accepted and reported as no change.
    EXPECT_EQ(rwb_digitize(nullptr, 1, 0, 0, kSnap), 0);
}

namespace {

// Reads pen commands, one a line ("moveTo x y", "lineTo x y", "curveTo x1
// y1 x2 y2 x3 y3", "closePath"), draws them into a RecordingPen and prints
// its value in the same form.
const char *kRecordingPen = R"PY(
import sys
from fontTools.pens.recordingPen import RecordingPen
pen = RecordingPen()
for row in sys.stdin:
    f = row.split()
    if not f:
        continue
    v = [float(a) for a in f[1:]]
    pts = [(v[i], v[i + 1]) for i in range(0, len(v), 2)]
    getattr(pen, f[0])(*pts)
for op, pts in pen.value:
    print(" ".join([op] + ["%g %g" % p for p in pts]))
)PY";

// Runs kRecordingPen on the commands and returns what it prints. If the input file can't be made
// or written, the text "no input" comes back, which fails the caller's check for a leading
// "moveTo".
std::string recordingPen(const std::string &commands)
{
    // A writable array, because mkstemp replaces the X characters in place with the name it
    // picked.
    char path[] = "/tmp/kyv-digitize-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return "no input";
    if (write(fd, commands.data(), commands.size()) != ssize_t(commands.size())) {
        close(fd);
        return "no input";
    }
    close(fd);
    // The script reads standard input, so a line put in front of it reopens sys.stdin from the
    // file named as the first argument. The file may only be removed once runPython has returned.
    const std::string out = runPython(std::string("import sys; sys.stdin = open(sys.argv[1])\n") + kRecordingPen,
                                      {path});
    std::remove(path);
    return out;
}

// The record's contours as pen commands: a closing line back to the start
// is the closePath itself.
std::string penCommands(const RwbCharacter *r)
{
    // The default stream format gives six significant digits, the same as the script's %g, so
    // 400.5 and 100 come out as identical text on both sides.
    std::ostringstream out;
    const int n = r->pointCount;
    for (int s = 0; s < n;) {
        // Finds the next contour start, or the end of the points. Beginning at s + 1 makes the
        // outer loop advance even for a contour of a single point.
        int e = s + 1;
        while (e < n && r->types[e] != RWB_FIRST)
            ++e;
        const int last = e - 1;
        // Exact equality is enough, since snapping and Control+middle put the last point on the
        // start itself. Requiring last > s keeps a lone start from counting as closed.
        const bool closed = last > s && r->x[last] == r->x[s] && r->y[last] == r->y[s];
        out << "moveTo " << r->x[s] << ' ' << r->y[s] << '\n';
        for (int i = s + 1; i <= last;) {
            // A cubic takes two handles and an end, so all three must lie within the contour;
            // otherwise the point is written as a line.
            if (r->types[i] == RWB_CURVE && i + 2 <= last) {
                out << "curveTo " << r->x[i] << ' ' << r->y[i] << ' ' << r->x[i + 1] << ' ' << r->y[i + 1] << ' '
                    << r->x[i + 2] << ' ' << r->y[i + 2] << '\n';
                i += 3;
            } else {
                // Only a straight closing segment is dropped. A curve that ends on the start is
                // written in full by the branch above, and closePath still follows it.
                if (!(closed && i == last))
                    out << "lineTo " << r->x[i] << ' ' << r->y[i] << '\n';
                ++i;
            }
        }
        out << (closed ? "closePath\n" : "endPath\n");
        s = e;
    }
    std::string text = out.str();
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

} // namespace

TEST(Digitize, BeContourMatchesTheRecordingPenOfItsCommands)
{
    struct Contour {
        const char *name;
        const char *commands;
    };
    // Each command becomes clicks: moveTo a left click, lineTo a middle
    // click, curveTo a right click on the first handle and middle clicks on
    // the second and on the end, closePath a Control+middle click (none
    // when a curve end closed the contour by snapping).
    const Contour contours[] = {
        {"lines and a curve, closed by Control+middle",
         "moveTo 100 0\nlineTo 400.5 0\ncurveTo 500 100 500 250 400.5 350\nlineTo 100 350\nclosePath"},
        {"a curve end that snaps onto the start",
         "moveTo 0 0\nlineTo 300 0\ncurveTo 300 200 100 300 0 0\nclosePath"},
        {"two curves in a row, then an open contour",
         "moveTo 0 0\ncurveTo 0 100 50 150 150 150\ncurveTo 250 150 300 100 300 0\nclosePath\n"
         "moveTo 1000 0\nlineTo 1200 50\nendPath"},
    };
    for (const Contour &c : contours) {
        SCOPED_TRACE(c.name);
        HlRecord r = emptyRecord(RWB_FORMAT_BE);
        std::istringstream in(c.commands);
        std::string op;
        float lastX = 0, lastY = 0, startX = 0, startY = 0;
        // An endPath matches no branch and makes no click, leaving the contour open for
        // penCommands to report as such. A further moveTo starts a second contour in the same
        // record.
        while (in >> op) {
            if (op == "moveTo") {
                in >> startX >> startY;
                EXPECT_EQ(rwb_digitize(r.get(), 1, startX, startY, kSnap), 1);
                lastX = startX;
                lastY = startY;
            } else if (op == "lineTo") {
                in >> lastX >> lastY;
                EXPECT_EQ(rwb_digitize(r.get(), 2, lastX, lastY, kSnap), 1);
            } else if (op == "curveTo") {
                float v[6];
                for (float &f : v)
                    in >> f;
                EXPECT_EQ(rwb_digitize(r.get(), 3, v[0], v[1], kSnap), 3);
                EXPECT_EQ(rwb_digitize(r.get(), 2, v[2], v[3], kSnap), 3);
                // The end is placed with a middle click because a right click there would smooth
                // the join and turn handles away from the positions in the command.
                EXPECT_EQ(rwb_digitize(r.get(), 2, v[4], v[5], kSnap), 3);
                lastX = v[4];
                lastY = v[5];
            } else if (op == "closePath") {
                // The start and the last end are parsed from equal text, so they compare equal
                // exactly when a curve came back to the start. That curve end has already closed
                // the contour, and Control+middle then finds nothing open and returns 0; after 300
                // 0 in the last contour it returns 1.
                const bool snapped = lastX == startX && lastY == startY;
                EXPECT_EQ(rwb_digitize(r.get(), 5, lastX, lastY, kSnap), snapped ? 0 : 1);
            }
        }
        const std::string oracle = recordingPen(c.commands);
        // rfind with position 0 matches only at the very beginning, so this tests for a prefix. It
        // stops on an error text instead of comparing the record with it.
        ASSERT_EQ(oracle.rfind("moveTo", 0), 0u) << oracle;
        EXPECT_EQ(penCommands(r.get()), oracle);
    }
}
