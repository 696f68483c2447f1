// The debug test font files: testwritezrc and testwritec read back through
// the file layer, the X-disconnector's switch and the rounding wrappers'
// debug level 99, each run in a folder of its own.
#include "dachar.h"
#include "dafile.h"
#include "dapack.h"
#include "roundingdrivers.h"
#include "rwbcharacter.h"
#include "rwbheader.h"
#include "testwrites.h"
#include "xdiscondriver.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A scratch folder made current for one test and removed after it.
struct InScratch {
    // dir stays empty when no folder could be made; previous is where the destructor goes back to.
    std::string dir, previous;
    InScratch()
    {
        char cwd[PATH_MAX];
        previous = getcwd(cwd, sizeof cwd) ? cwd : ".";
        char name[] = "/tmp/kyv-testwrites-XXXXXX";
        // mkdtemp replaces the six X's in place, so name has to be a writable array and not a
        // pointer to a literal.
        if (mkdtemp(name))
            dir = name;
        EXPECT_FALSE(dir.empty());
        EXPECT_EQ(chdir(dir.c_str()), 0);
    }
    ~InScratch()
    {
        // The process steps out of the folder before it is removed, so the next test does not
        // start in a deleted directory.
        EXPECT_EQ(chdir(previous.c_str()), 0);
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    // A relative name is looked up in the current folder, so the answer concerns the scratch
    // folder only while an InScratch is alive.
    static bool exists(const char *file) { return access(file, F_OK) == 0; }
};

// A status other than 0 means the rest must not be relied on: after a failed open the points are
// empty, after a failed read they still have their full working length. The tests therefore check
// status first.
struct Stored {
    int status = -1;
    std::vector<int16_t> header;
    std::vector<int16_t> t;
    std::vector<float> x, y;
};

// One character of a be, zr or qq file as the file layer reads it.
Stored readCharacter(const char *file, const char *type, int number)
{
    Stored s;
    std::string name = file;
    // The name is handed over as a field of fixed width, filled up with blanks; a name longer than
    // ZR_NAME_FIELD would be cut.
    name.resize(ZR_NAME_FIELD, ' ');
    s.header.assign(300000, 0);
    const int capacity = int(s.header.size());
    int slot = 0;
    // Searches downwards and stops at the first free slot, so the highest free one is taken; slot
    // stays 0 when none is free.
    for (int k = ZR_SLOTS; k >= 1 && !slot; --k)
        if (zr_slot_is_free(k))
            slot = k;
    char kind = 's';
    int st = 0;
    // The file layer takes its arguments by address, so even the two action codes need variables.
    const int readOnly = 4, close = 5;
    zrfile_control(&readOnly, &slot, name.c_str(), s.header.data(), &capacity, &kind, &st);
    if (st) {
        s.status = st;
        return s;
    }
    std::vector<float> h(ZR_HEADER_FLOATS, 0);
    std::vector<int16_t> a(60000, 0), b(70000, 0);
    const int acap = int(a.size()), bcap = int(b.size());
    // Goes in as the length of the three point arrays and comes back as the number of points read,
    // to which they are cut below.
    int np = 30000;
    s.t.assign(size_t(np), 0);
    s.x.assign(size_t(np), 0);
    s.y.assign(size_t(np), 0);
    if (std::strcmp(type, "zr") == 0) {
        zrchar_io("READ", &slot, &number, &kind, "ZR", s.header.data(), &capacity, h.data(), a.data(), &acap,
                  b.data(), &bcap, s.t.data(), s.x.data(), s.y.data(), &np, &st);
    } else {
        const int limit = 0;
        bechar_io("READ", &slot, &number, &kind, s.header.data(), &capacity, h.data(), a.data(), &acap, b.data(),
                  &bcap, s.t.data(), s.x.data(), s.y.data(), &np, type, &limit, &st);
    }
    // The read's status is kept before closing, and the close reports into a variable of its own,
    // so it cannot hide a failed read.
    s.status = st;
    if (!st) {
        s.t.resize(size_t(np));
        s.x.resize(size_t(np));
        s.y.resize(size_t(np));
    }
    int closed = 0;
    zrfile_control(&close, &slot, name.c_str(), s.header.data(), &capacity, &kind, &closed);
    return s;
}

// Captures cannot be nested, so write must not call printedBy itself. A failing expectation inside
// write prints to the same stream and so ends up in the returned text too.
std::string printedBy(const std::function<void()> &write)
{
    testing::internal::CaptureStdout();
    write();
    return testing::internal::GetCapturedStdout();
}

} // namespace

TEST(TestWrites, TheZrWriterCreatesItsFileAndAppendsUnderTheNextNumber)
{
    InScratch scratch;
    // A 113 mark is stored as the corner 13 it marks.
    const std::vector<int16_t> t = {12, 113, 13, 13, 13};
    const std::vector<float> x = {0, 100, 100, 0, 0}, y = {0, 0, 100, 100, 0};
    const int n = int(t.size()), five = 5, append = -1;
    EXPECT_EQ(printedBy([&] { EXPECT_EQ(testwritezrc("t.zr", &five, &n, t.data(), x.data(), y.data()), 0); }),
              "testwritezrc: writing char 5 into t.zr\n");
    const Stored first = readCharacter("t.zr", "zr", 5);
    ASSERT_EQ(first.status, 0);
    EXPECT_EQ(first.t, (std::vector<int16_t>{12, 13, 13, 13, 13}));
    EXPECT_EQ(first.x, x);
    EXPECT_EQ(first.y, y);
    // The fresh header: the test file's name and the two unit words.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&first.header[3]), 12), "testwrite.zr");
    EXPECT_EQ(first.header[59], 15000);
    EXPECT_EQ(first.header[60], 15000);

    const std::string appended =
        printedBy([&] { EXPECT_EQ(testwritezrc("t.zr", &append, &n, t.data(), x.data(), y.data()), 0); });
    // rfind from position 0 can match only at the very start, which makes this a prefix test; the
    // number that follows is chosen by the writer and read out below.
    EXPECT_EQ(appended.rfind("testwritezrc: writing char -1 into t.zr\ntestwritezrc: append - written char ", 0), 0u)
        << appended;
    // "written char " is 13 characters long, so the pointer lands on the first digit, and atoi
    // stops at whatever follows the number.
    const int number = std::atoi(appended.c_str() + appended.find("written char ") + 13);
    EXPECT_NE(number, 5);
    EXPECT_GT(number, 0);
    EXPECT_EQ(readCharacter("t.zr", "zr", number).x, x);
    // Appending must leave the character written earlier readable in the same file.
    EXPECT_EQ(readCharacter("t.zr", "zr", 5).status, 0);

    const std::string failed = printedBy(
        [&] { EXPECT_NE(testwritezrc("no-such-folder/t.zr", &five, &n, t.data(), x.data(), y.data()), 0); });
    EXPECT_EQ(failed.rfind("testwritezrc: writing char 5 into no-such-folder/t.zr\n testwrite: error rws oeffnen mit 2: ", 0),
              0u)
        << failed;
}

TEST(TestWrites, TheGeneralWriterTakesTheFileTypeFromItsSuffix)
{
    InScratch scratch;
    const std::vector<int16_t> t = {12, 14, 14, 13, 13};
    const std::vector<float> x = {0, 30, 70, 100, 0}, y = {0, 90, 90, 0, 0};
    const int n = int(t.size()), number = 65;
    const float width = 600, lsb = 20;
    for (const char *file : {"c.be", "c.zr"}) {
        SCOPED_TRACE(file);
        // Unlike testwritezrc, this writer is expected to print nothing on success.
        EXPECT_EQ(printedBy([&] { EXPECT_EQ(testwritec(file, &number, &n, t.data(), x.data(), y.data(), &width, &lsb), 0); }),
                  "");
        // The text after the last dot, "be" or "zr", also picks the reading branch in
        // readCharacter.
        const Stored s = readCharacter(file, std::strrchr(file, '.') + 1, number);
        ASSERT_EQ(s.status, 0);
        EXPECT_EQ(s.t, t);
        EXPECT_EQ(s.x, x);
    }
}

// An X of one QQ contour, taken apart: with the switch on, the points before
// and after the conversion to BE are left in xdiscon.zr as characters 1 and 2.
TEST(TestWrites, TheXDisconnectorsSwitchWritesItsQqSteps)
{
    InScratch scratch;
    const std::vector<std::pair<float, float>> p = {{40, 50}, {0, 90},   {10, 100}, {50, 60},
                                                    {90, 100}, {100, 90}, {60, 50}, {100, 10},
                                                    {90, 0},  {50, 40},  {10, 0},   {0, 10}, {40, 50}};
    // Off has to come first: both rounds share one folder, and an xdiscon.zr left by the on round
    // would make the check for its absence fail.
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        // The outline is built anew in each round because the call changes the arrays and the
        // count in place.
        std::vector<int16_t> t;
        std::vector<float> x, y;
        for (size_t i = 0; i < p.size(); ++i) {
            t.push_back(i == 0 ? 12 : 13);
            x.push_back(p[i].first);
            y.push_back(p[i].second);
        }
        // The arrays need room beyond the 13 points, since taking the X apart adds points on the
        // way.
        const int capacity = 200;
        t.resize(capacity, 0);
        x.resize(capacity, 0);
        y.resize(capacity, 0);
        int n = int(p.size());
        float mx = 50, my = 50;
        // The switch outlives the call, so its former setting is kept and put back for other
        // tests.
        const bool before = pivra_xdisconnector_test_writes(on);
        const std::string out = printedBy(
            [&] { EXPECT_EQ(pivra_xdisconnector(4, &n, t.data(), x.data(), y.data(), capacity, &mx, &my, nullptr, 15000), 0); });
        pivra_xdisconnector_test_writes(before);
        EXPECT_EQ(InScratch::exists("xdiscon.zr"), on);
        if (!on) {
            EXPECT_EQ(out.find("testwritezrc"), std::string::npos);
            continue;
        }
        EXPECT_NE(out.find("testwritezrc: writing char 1 into xdiscon.zr\n"), std::string::npos) << out;
        EXPECT_NE(out.find("testwritezrc: writing char 2 into xdiscon.zr\n"), std::string::npos) << out;
        const Stored qq = readCharacter("xdiscon.zr", "zr", 1), be = readCharacter("xdiscon.zr", "zr", 2);
        ASSERT_EQ(qq.status, 0);
        ASSERT_EQ(be.status, 0);
        EXPECT_EQ(qq.t.size(), p.size());
        EXPECT_EQ(be.t.size(), p.size());
        // The outline has straight edges only, so the conversion to BE has no curves to change and
        // must keep the point count and the coordinates.
        for (size_t i = 0; i < p.size(); ++i) {
            EXPECT_EQ(qq.x[i], p[i].first) << i;
            EXPECT_EQ(be.y[i], p[i].second) << i;
        }
    }
}

// Level 99 leaves the four steps of each wrapper in the current folder and
// rounds exactly as level 0 does.
TEST(TestWrites, TheRoundingWrappersWriteTheirStepsAtDebugLevel99)
{
    struct RecordDeleter {
        // rwb_delete wants the address of a pointer; r is the deleter's own copy, so the
        // unique_ptr is not touched.
        void operator()(RwbCharacter *r) const { rwb_delete(&r); }
    };
    using Record = std::unique_ptr<RwbCharacter, RecordDeleter>;
    // Builds a fresh record on every call, so two calls with one format give equal, independent
    // starting points.
    const auto square = [](int format) {
        Record r(rwb_new());
        const std::vector<int16_t> t = {12, 13, 13, 13, 13};
        const std::vector<float> x = {0, 1000, 1000, 0, 0}, y = {0, 0, 1000, 1000, 0};
        rwb_set_points(r.get(), 5, t.data(), x.data(), y.data());
        rwb_set_format(r.get(), format);
        rwb_set_number_and_widths(r.get(), 65, 1200, 100);
        rwb_update_header(r.get(), 0, 1);
        return r;
    };
    // The files are listed in the order of the steps: the input in its own format, the same as ZR,
    // the rounded ZR, and the result converted back.
    const struct {
        int format;
        int (*wrapper)(RwbCharacter *, const int32_t *, const RoundingParam *, int);
        const char *files[4];
        const char *types[4];
    } cases[] = {
        {RWB_FORMAT_BE, lgron1be, {"beold.be", "zrold.zr", "zrnew.zr", "benew.be"}, {"be", "zr", "zr", "be"}},
        {RWB_FORMAT_QQ, lgron1qq, {"qqold.qq", "zrold.zr", "zrnew.zr", "qqnew.qq"}, {"qq", "zr", "zr", "qq"}},
    };
    const RoundingParam param;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.files[0]);
        // Each case needs its own folder: both write zrold.zr and zrnew.zr, and leftovers from the
        // first would fail the second's check that level 0 writes nothing.
        InScratch scratch;
        // The wrapper rounds its record in place, so each level gets a copy of its own.
        Record plain = square(c.format), debugged = square(c.format);
        ASSERT_EQ(c.wrapper(plain.get(), nullptr, &param, 0), 0);
        for (const char *f : c.files)
            EXPECT_FALSE(InScratch::exists(f)) << f;
        ASSERT_EQ(c.wrapper(debugged.get(), nullptr, &param, 99), 0);
        const int n = rwb_get_point_count(plain.get());
        // The counts must agree before the loop, which indexes both records up to n.
        ASSERT_EQ(rwb_get_point_count(debugged.get()), n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(plain->x[i], debugged->x[i]) << i;
        for (int k = 0; k < 4; ++k) {
            // 65 is the number that square gives its record, and the steps are filed under it.
            const Stored s = readCharacter(c.files[k], c.types[k], 65);
            EXPECT_EQ(s.status, 0) << c.files[k];
            EXPECT_GT(s.t.size(), 3u) << c.files[k];
        }
        // The first is the square as handed in, the last the rounded result
        // (the file keeps whole units).
        EXPECT_EQ(readCharacter(c.files[0], c.types[0], 65).x, (std::vector<float>{0, 1000, 1000, 0, 0}));
        const Stored last = readCharacter(c.files[3], c.types[3], 65);
        ASSERT_EQ(last.x.size(), size_t(n));
        // Rounded coordinates may carry fractions in memory: 99.6 stored as 100 would differ by
        // 0.4, within the half unit allowed.
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(last.x[size_t(i)], plain->x[i], 0.5) << i;
    }
}
