/*
 * Writes outlines of three classes to byte blocks and clipboard items, reads them back and checks
 * that points, selection and class survive and that bad input is refused whole. A block holds a
 * 4-byte record length, the record, a 4-byte selection length and the selection. The size argument
 * runs both ways: the caller passes the bytes available and the call leaves the bytes used, or 0
 * on failure. The bytes that the damage and clipboard tests start from come from blockOf, and
 * kKinds lets a test loop over the classes.
 */
#include "qzovclipboard.h"
#include "qzovoutline.h"

#include "rwbcharacter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Two closed corner contours: valid in each of the three formats.
const float kX[] = {0, 300, 300, 0, 0, 100, 100, 200, 200, 100};
const float kY[] = {0, 0, 300, 300, 0, 100, 200, 200, 100, 100};
const short kTypes[] = {12, 13, 13, 13, 13, 12, 13, 13, 13, 13};
constexpr int kN = 10;

// The shift moves x only, so two outlines of one shape can be told apart: with 70 the first point
// lies at 70 instead of 0. It is added to a copy, which leaves the shared kX as it is.
template <class T> std::unique_ptr<QZOVOutline> make(int unit = 1000, float shift = 0)
{
    std::vector<float> x(kX, kX + kN);
    for (float &v : x)
        v += shift;
    return std::make_unique<T>(kN, x.data(), kY, kTypes, nullptr, 600, 10, 900, 20, unit);
}

// Works in two passes: with a null buffer writeData reports the bytes it needs, then a second call
// fills a buffer of that size. Both calls must report the same count, or the block would end in
// unwritten bytes.
std::vector<char> blockOf(const QZOVOutline &o)
{
    unsigned size = 0;
    o.writeData(nullptr, &size);
    std::vector<char> b(size);
    unsigned written = size;
    o.writeData(b.data(), &written);
    EXPECT_EQ(written, size);
    return b;
}

std::vector<float> xs(const QZOVOutline &o)
{
    return std::vector<float>(o.xArray(), o.xArray() + o.pointCount());
}

typedef std::unique_ptr<QZOVOutline> (*Maker)(int, float);

struct Kind {
    const char *name;
    Maker make;
    int format;
};

const Kind kKinds[] = {
    {"QuadraticSplineOutline", make<QZOVQSplineOutline>, 1},
    {"BezierOutline", make<QZOVBezierOutline>, 2},
    {"OstrelOutline", make<QZOVOstrelOutline>, 3},
};

} // namespace

TEST(OutlineData, RoundTripsKeepPointsSelectionAndClass)
{
    for (const Kind &k : kKinds) {
        auto o = k.make(1000, 0);
        // Points 5 to 9 are exactly the second contour, so the range stays the same even if it is
        // widened to whole contours.
        QZOVOutlineSelection sel(5, 9, QZOVOutlineSelection::Contours);
        sel.setCurrent(7);
        o->setSelection(sel);
        const std::vector<char> b = blockOf(*o);
        unsigned l;
        memcpy(&l, b.data(), 4);
        EXPECT_EQ(b.size(), l + 8 + 16) << k.name; // one range, mode and current

        unsigned size = unsigned(b.size());
        std::unique_ptr<QZOVOutline> back(QZOVOutline::fromData(b.data(), &size));
        ASSERT_TRUE(back) << k.name;
        EXPECT_EQ(size, b.size());
        EXPECT_EQ(back->format(), k.format) << k.name;
        EXPECT_EQ(xs(*back), xs(*o)) << k.name;
        EXPECT_EQ(back->selection(), o->selection()) << k.name;
        EXPECT_EQ(back->selection().mode(), 2);
        EXPECT_EQ(back->selection().current(), 7u);

        // Read into an outline of another unit size: it keeps its own.
        auto reader = k.make(2048, 55);
        size = unsigned(b.size());
        reader->readData(b.data(), &size);
        EXPECT_EQ(size, b.size()) << k.name;
        EXPECT_EQ(xs(*reader), xs(*o)) << k.name;
        EXPECT_EQ(reader->unitSize(), 2048) << k.name;
        EXPECT_EQ(reader->selection().current(), 7u);
    }
}

TEST(OutlineData, SizesOneByteShort)
{
    auto o = make<QZOVBezierOutline>();
    const std::vector<char> b = blockOf(*o);
    // The 'x' filling shows that a buffer one byte too small is left alone, with no partial block
    // in it.
    std::vector<char> room(b.size() - 1, 'x');
    unsigned size = unsigned(room.size());
    o->writeData(room.data(), &size);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(std::string(room.begin(), room.end()), std::string(room.size(), 'x'));

    size = unsigned(b.size() - 1);
    EXPECT_EQ(QZOVOutline::fromData(b.data(), &size), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST(OutlineData, DamagedBlocksReadNothing)
{
    auto source = make<QZOVQSplineOutline>();
    source->setSelection(QZOVOutlineSelection(1, 3, QZOVOutlineSelection::Points));
    const std::vector<char> b = blockOf(*source);
    // One reader serves all the cases, so a partial read in one would still show in later
    // comparisons. Its x values lie 70 to the right of the source's, so a block taken by mistake
    // changes them.
    auto reader = make<QZOVQSplineOutline>(1000, 70);
    const std::vector<float> before = xs(*reader);

    std::vector<std::pair<std::string, std::vector<char>>> cases;
    // Cutting 9 bytes leaves 7 of the selection's 16, behind a complete record and selection
    // length.
    for (size_t cut : {size_t(0), size_t(3), size_t(4), size_t(30), b.size() / 2, b.size() - 9, b.size() - 1})
        cases.push_back({"cut at " + std::to_string(cut), std::vector<char>(b.begin(), b.begin() + long(cut))});
    auto patched = [&](size_t at, uint32_t v) {
        std::vector<char> c = b;
        memcpy(c.data() + at, &v, 4);
        return c;
    };
    unsigned l;
    memcpy(&l, b.data(), 4);
    // A bounds check that added in 32 bits would wrap here: 0xFFFFFFF0 + 24 gives 8, which looks
    // small enough to fit.
    cases.push_back({"record length past the end", patched(0, 0xFFFFFFF0u)});
    cases.push_back({"record length one short", patched(0, l - 1)});
    // The selection length stands at 4 + l, behind the 4-byte record length and the l bytes of the
    // record.
    cases.push_back({"selection length past the end", patched(4 + l, 0xFFFFFFFFu)});
    cases.push_back({"selection length 4", patched(4 + l, 4)});
    cases.push_back({"point count past the record", patched(4, 0x7FFFFFFF)});
    for (const auto &[what, block] : cases) {
        unsigned size = unsigned(block.size());
        EXPECT_EQ(QZOVOutline::fromData(block.empty() ? nullptr : block.data(), &size), nullptr) << what;
        EXPECT_EQ(size, 0u) << what;
        size = unsigned(block.size());
        reader->readData(block.empty() ? nullptr : block.data(), &size);
        EXPECT_EQ(size, 0u) << what;
        EXPECT_EQ(xs(*reader), before) << what;
    }
    // A cubic block is not read into a quadratic outline.
    const std::vector<char> cubic = blockOf(*make<QZOVBezierOutline>());
    unsigned size = unsigned(cubic.size());
    reader->readData(cubic.data(), &size);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(xs(*reader), before);
}

TEST(OutlineData, ClipboardItems)
{
    for (const Kind &k : kKinds) {
        auto o = k.make(1000, 0);
        QZOVClipboard item;
        // A block of another name is already there, and copyToClipboard has to replace it, so the
        // count is 1 and not 2.
        item.setBlock("old", 3, "Other");
        o->copyToClipboard(&item);
        ASSERT_EQ(item.blockCount(), 1) << k.name;
        EXPECT_STREQ(item.lastName(), k.name);
        std::unique_ptr<QZOVOutline> back(QZOVOutline::fromClipboard(&item));
        ASSERT_TRUE(back) << k.name;
        EXPECT_EQ(back->format(), k.format);
        EXPECT_EQ(xs(*back), xs(*o));
    }
    // The class follows the record, not the name.
    QZOVClipboard renamed;
    const std::vector<char> zr = blockOf(*make<QZOVOstrelOutline>());
    renamed.setBlock(zr.data(), int(zr.size()), "BezierOutline");
    std::unique_ptr<QZOVOutline> o(QZOVOutline::fromClipboard(&renamed));
    ASSERT_TRUE(o);
    EXPECT_EQ(o->format(), 3);

    QZOVClipboard unknown, empty;
    unknown.setBlock(zr.data(), int(zr.size()), "UnknownOutline");
    EXPECT_EQ(QZOVOutline::fromClipboard(&unknown), nullptr);
    EXPECT_EQ(QZOVOutline::fromClipboard(&empty), nullptr);
    EXPECT_EQ(QZOVOutline::fromClipboard(nullptr), nullptr);
}

TEST(OutlineData, FormatNamesThatPaste)
{
    struct Case {
        const char *name;
        bool pastes;
    } cases[] = {{"QuadraticSplineOutline", true}, {"BezierOutline", true}, {"OstrelOutline", true},
                 {"UnknownOutline", false},        {"bezieroutline", false}, {"", false},
                 {nullptr, false}};
    for (const Kind &k : kKinds) {
        // The answer does not depend on the outline's own class: each of the three accepts all
        // three names, and case matters.
        auto o = k.make(1000, 0);
        for (const Case &c : cases)
            EXPECT_EQ(o->matchesFormatName(c.name), c.pastes) << k.name << " " << (c.name ? c.name : "null");
    }
}
